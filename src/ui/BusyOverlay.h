#pragma once

#include "ui/ModalMask.h"

#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QWidget>

class QPainter;
class QTimer;

// A small turning arc: the busy overlay's sign of life.
class TBusySpinner : public QWidget {
    Q_OBJECT
public:
    explicit TBusySpinner(QWidget *parent = nullptr);
    void Start();
    void Stop();
    bool IsSpinning() const;
    QSize sizeHint() const override { return {40, 40}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QTimer *m_timer = nullptr;
    int m_angle = 0;
};

// The dark rounded box in the middle of the busy overlay. It is see-through, yet it makes
// nothing beneath it repaint when it appears or while its spinner turns: it paints over a
// picture of what the window showed beneath it when it appeared (`Freeze`). A box that moves,
// or a window whose picture cannot be read, paints see-through as any widget would.
class TBusyBox : public QFrame {
    Q_OBJECT
public:
    explicit TBusyBox(QWidget *parent = nullptr);

    // Takes the picture beneath the box from the window's last painted image; false when there
    // is none to take (a window not painted yet, or not painted into an image).
    bool Freeze();
    void Thaw();
    bool IsFrozen() const { return !m_beneath.isNull(); }

    // What the box shows behind `part` (one of its children), painted by that part first so the
    // part paints whole: a turn of the spinner then repaints the spinner alone.
    static void PaintBehind(QWidget *part, QPainter &painter);

protected:
    void paintEvent(QPaintEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    void PaintBackground(QPainter &painter) const;
    void PaintFill(QPainter &painter) const;
    void SetPaintedWhole(bool whole);

    QImage m_beneath;
    QPoint m_frozenAt;
    mutable QImage m_fill;
};

// The white text under the spinner; paints the box behind it (see TBusyBox::PaintBehind).
class TBusyText : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The overlay a form shows while it waits (`MaskBusy`): it catches the mouse over the whole
// form and, when asked, shows a dark rounded box (`RectangleMask`, 212 by 85) in the middle
// holding the spinner (`MaskAniIndicator`) and a white text (`lblMaskBusyText`) under it.
class TBusyMask : public TModalMask {
    Q_OBJECT
public:
    explicit TBusyMask(QWidget *parent = nullptr);

    TBusyBox *RectangleMask = nullptr;
    TBusySpinner *MaskAniIndicator = nullptr;
    TBusyText *lblMaskBusyText = nullptr;

    // Arranges the box for a new busy period (step 1 of showing the overlay).
    void Prepare(bool centeredBusyIndicator, const QString &busyText);
    // Hides the box, the spinner and the text.
    void Clear();

    // Busy: the overlay catches every mouse event over the form. Idle: the mouse passes
    // through. Showing or hiding a widget over the whole form repaints everything under it (a
    // full repaint of the window at every request); the overlay paints nothing of its own, so
    // once shown it stays shown and only stops catching the mouse.
    void Block();
    void Unblock();
    bool IsBlocking() const { return m_blocking; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void CentreRectangle();

    bool m_blocking = false;
};
