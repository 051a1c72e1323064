#pragma once

// The painted room map: one widget inside the frame's scroll area that draws every seat and
// label of the model under one transform (scale, then the model's origin), and turns the mouse
// into the model's clicks, rubber band and hover. Seats are not widgets.

#include <QPointF>
#include <QRectF>
#include <QFont>
#include <QWidget>

#include "ui/PaintedText.h"

#include <functional>
#include <optional>

class TSeatmap;
struct TSeatLabel;

class TRoommapView : public QWidget, public IPaintsTexts {
    Q_OBJECT
public:
    explicit TRoommapView(TSeatmap *seatMap, QWidget *parent = nullptr);

    // Layout scale, both axes (the zoom slider's value).
    double Scale() const { return fScale; }
    void SetScale(double scale);
    // The seats or labels were rebuilt: new size, full repaint.
    void ModelChanged();
    // Suspends repaints and size changes while the seats are rebuilt (a load, a view change).
    void BeginUpdate();
    void EndUpdate();

    // The font of the seat numbers (model units): as large as lets the widest seat number stand
    // clear of its neighbours, one seat step apart, and not below the readable size on screen
    // at this zoom; none where no such size fits (the numbers are then left out).
    const std::optional<QFont> &SeatNumberFont() const { return fSeatNumberFont; }
    // The font of the row numbers likewise, in the room left of the first seat.
    const std::optional<QFont> &RowNumberFont() const { return fRowNumberFont; }

    // The row and seat numbers in sight, as the zoom writes them on screen.
    QList<TPaintedText> PaintedTexts() const override;

    QPointF ToModel(const QPointF &widgetPoint) const;
    QPointF ToWidget(const QPointF &modelPoint) const;
    QRect ToWidget(const QRectF &modelRect) const;

    // The rubber band while the mouse draws it (model coordinates).
    bool IsDrawing() const { return bMouseDrawing; }
    QRectF SelectionRect() const { return fSelRect; }

    // After a mouse-up that counts as a click, with the model point.
    std::function<void(const QPointF &point)> OnSeatClick;
    // The band's selection changed the model (the count follows through the model's event).
    std::function<void()> OnBandChanged;

    // A mouse-up this close to its mouse-down (screen pixels, both directions) is a click.
    static constexpr int ClickTolerance = 4;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    const std::optional<QFont> &FontOf(const TSeatLabel &label) const;
    void StopRubberBand();
    void WidenSweptArea(const QPointF &modelPoint);
    void UpdateSweptArea();

    TSeatmap *fSeatMap;
    double fScale = 1.0;
    QPointF fOrigin;            // the model point drawn at the widget's top left
    std::optional<QFont> fSeatNumberFont;
    std::optional<QFont> fRowNumberFont;
    int fUpdateDepth = 0;
    // Where a drag began (model and widget coordinates) and the area it swept.
    float XStart = 0;
    float YStart = 0;
    QPoint fPressPos;
    bool fPressed = false;
    float xMin = 2147483648.0f;
    float xMax = -1;
    float yMin = 2147483648.0f;
    float yMax = -1;
    QRectF fSelRect;
    bool bMouseDrawing = false;
};
