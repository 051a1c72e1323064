#pragma once

#include <QList>

// Controls of a row that wraps, in their order: each stands on the line it fits on beside the
// controls before it (with `spacing` between two), else it opens the next line; one wider than
// `room` stands alone on its line. A width of 0 is a hidden control: it takes no room and goes
// with the control before it. The answer is the line (from 0) of each control.
QList<int> LineOfEachControl(const QList<int> &widths, int spacing, int room);

#include <QLayout>

// A row of controls that wraps (LineOfEachControl): each control at the width it asks (a button
// its whole caption), a control the line has no room for on the next line; what a line leaves
// goes to its controls that grow (a search box, a stretch). The row is as high as its lines, so
// the panel below moves down rather than a control standing over another.
class TControlLinesLayout : public QLayout {
    Q_OBJECT
public:
    explicit TControlLinesLayout(QWidget *parent = nullptr);
    ~TControlLinesLayout() override;

    // Space that takes what its line leaves, as a box layout's stretch.
    void addStretch();

    void addItem(QLayoutItem *item) override;
    int count() const override { return int(fItems.size()); }
    QLayoutItem *itemAt(int index) const override { return fItems.value(index); }
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect &rect) override;
    // The lines its shown controls take at `width` (with the margins).
    int LineCount(int width) const;

private:
    // Places the items in `rect` (only measures unless `apply`); the height the lines take.
    int Arrange(const QRect &rect, bool apply) const;

    QList<QLayoutItem *> fItems;
};
