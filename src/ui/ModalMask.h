#pragma once

#include <QWidget>

// The panel that covers a whole form while a dialog is shown over it: a black veil of the
// chosen opacity that swallows every mouse event, so nothing under it can be clicked.
class TModalMask : public QWidget {
    Q_OBJECT
public:
    explicit TModalMask(QWidget *parent = nullptr);

    // 0 (clear, but still catching the mouse) .. 1 (black).
    double Opacity() const { return m_opacity; }
    void SetOpacity(double opacity);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    double m_opacity = 0.1;
};
