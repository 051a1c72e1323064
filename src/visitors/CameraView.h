#pragma once

#include <QImage>
#include <QWidget>

// The live picture of the visitor photo camera, drawn whole and centred, with the
// translucent target frame of the pass photo over its middle.
class TCameraView : public QWidget {
    Q_OBJECT
public:
    explicit TCameraView(QWidget *parent = nullptr);

    void SetFrame(const QImage &frame);
    void SetTargetSize(const QSizeF &size);
    void SetTargetVisible(bool visible);
    bool TargetVisible() const { return m_targetVisible; }
    // How the frame is drawn in this view, and the target frame in view coordinates.
    QTransform DisplayTransform() const;
    QRectF TargetRect() const;
    const QImage &Frame() const { return m_frame; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_frame;
    QSizeF m_targetSize;
    bool m_targetVisible = false;
};
