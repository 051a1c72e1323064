#pragma once

#include "ui/ModalMask.h"

#include <QFrame>
#include <QWidget>

class QLabel;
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

// The overlay a form shows while it waits (`MaskBusy`): it catches the mouse over the whole
// form and, when asked, shows a dark rounded box (`RectangleMask`, 212 by 85) in the middle
// holding the spinner (`MaskAniIndicator`) and a white text (`lblMaskBusyText`) under it.
class TBusyMask : public TModalMask {
    Q_OBJECT
public:
    explicit TBusyMask(QWidget *parent = nullptr);

    QFrame *RectangleMask = nullptr;
    TBusySpinner *MaskAniIndicator = nullptr;
    QLabel *lblMaskBusyText = nullptr;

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
