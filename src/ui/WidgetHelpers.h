#pragma once

#include <QLabel>
#include <QRect>
#include <QStringList>

#include <functional>

class QAbstractButton;
class QLineEdit;
class QScrollArea;
class QWidget;
class TTLButton;

// Calls proc for every child widget, depth first (children before their parent), then for the
// widget itself; nothing for a null widget.
void ForEachControl(QWidget *control, const std::function<void(QWidget *)> &proc);

// Lets a widget take whatever width its layout gives it (undoes a fixed width, such as the
// one a TTLButton starts with).
void FreeWidth(QWidget *widget);

// Activates every layout that waits for the event loop, level after level, until none waits:
// a change deep in nested layouts otherwise reaches the window one level per pass.
void SettlePendingLayouts();

// The width a button's caption (with its icon) needs to be read whole.
int ButtonTextWidth(const QAbstractButton *button);

// A button of the normal sizes whose caption does not fit takes the next larger size that holds
// it, or its own width when none does; a caption that fits leaves the size alone.
void FitButtonToText(TTLButton *button);

// The font made smaller by half points, down to `smallestPointSize`, until the text fits the
// room; the font itself when it fits or has no point size. The widths are measured once per
// font and text, and only a few sizes are tried (the range is halved).
QFont FontFittingText(QFont font, const QString &text, int room, qreal smallestPointSize);

// Of the steps 0..`steps` (0 the largest size, each next one smaller), the first at which `fits`
// holds, asking it about a few steps only (a thing that fits at one step fits at every later
// one); -1 when it does not fit even at the last.
int LargestFittingStep(int steps, const std::function<bool(int)> &fits);

// Moves `control` into the box layout of `line` at `index` unless it stands there already,
// keeping whether it was shown: a control that takes a line of its own where a row is narrow.
void MoveToLine(QWidget *control, QWidget *line, int index);

// Where a panel of `size` stands left of the column `anchor`, its top level with `top`, moved
// up as far as needed to stay inside `bounds`: a panel opened from a column that must leave the
// column itself in sight.
QRect PlaceLeftOf(const QRect &anchor, int top, const QSize &size, const QRect &bounds);

// Where a popup of `size` stands under `anchor` (both in screen coordinates) wholly inside
// `bounds` (the screen's room): at the anchor's left edge, moved left as far as needed; above the
// anchor when there is no room below it, else as low as `bounds` lets it.
QRect PlaceUnder(const QRect &anchor, const QSize &size, const QRect &bounds);

// `size` made no larger than `area` (but never below `minimum`) and centred in it.
QRect CentreWithin(const QRect &area, const QSize &size, const QSize &minimum);

// A dialog of the platform's own (Qt's print or file dialog) shown in the till's style and
// language: its buttons were sized before the style's padding, its bold default button and the
// Dutch captions reached them. When it shows, every button takes at least the width its
// caption asks, and the dialog the size its layout then asks, within its screen's room. Whenever
// it grows or shrinks later ("Opties >>") it stays wholly on its screen, its parts moved closer
// together where the screen is lower than they stand apart.
void FitPlatformDialogWhenShown(QWidget *dialog);

// `dialog` at the size its layout asks, within `area` (a screen's room), and wholly inside it:
// where it stands when it fits there, else in the middle; its parts moved closer together when
// the area is lower than they stand apart.
void KeepDialogWithin(QWidget *dialog, const QRect &area);

// A frameless view that scrolls its content up and down only: the content is as wide as the
// view. Set its content with setWidget.
QScrollArea *NewVerticalScrollArea(QWidget *parent, const QString &objectName = {});

// `widget` fades in over `durationMs` after `delayMs`, through an opacity effect that goes once
// it is opaque. A fade still running on it ends first, so a second fade never leaves the first
// driving an effect that is gone.
void FadeInWidget(QWidget *widget, int durationMs = 200, int delayMs = 200);

// The width a text field needs to show `text` whole: the text with the field's frame and
// margins.
int FieldWidthForText(const QLineEdit *field, const QString &text);
// A field at least as wide as its hint (what to type), kept so when the style or the font
// changes: the cashier reads the hint whole; what is typed beyond it scrolls in the field.
// With `yieldsTo` above 0 the field yields, down to that width, where its row has no room for
// the hint beside the least widths of the row's other controls (a crowded top bar).
void KeepFieldHintWhole(QLineEdit *field, int yieldsTo = 0);

// A text no wider than this reads whole wherever it stands: a label may cut only a longer one.
constexpr int ShortTextWidth = 160;

// A label of one line that shows as much of its text as its width allows, ending in "…", with
// the whole text in its hint while it is cut. Only the painting is cut: text() stays the whole
// text, so whoever reads the label reads what was set. Wrapping labels wrap instead.
class TElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit TElidedLabel(QWidget *parent = nullptr);
    explicit TElidedLabel(const QString &text, QWidget *parent = nullptr);

    QString FullText() const { return text(); }
    void SetFullText(const QString &text);
    // A hint of the label's own (say, the counts spelled out); it stands whether or not the text
    // is cut.
    void SetOwnHint(const QString &hint);
    bool IsElided() const;
    // A text too long for the label is first written smaller, down to `smallestPointSize`,
    // and cut only when it does not fit even then.
    void SetShrinkToFit(qreal smallestPointSize);
    // A text that does not fit one line even in the smallest size is written over up to
    // `lines` lines, as large as the label's height lets them be (never below the smallest
    // size), before anything is cut. The label asks for the width that holds the text whole
    // in the smallest size over that many lines, so a layout gives it at least that room.
    void SetMostLines(int lines);
    int MostLines() const { return fMostLines; }
    // The label asks for its whole text's width, up to `width`, as its least width: a layout
    // that cannot give it grows (or its scroll area scrolls) rather than cut a short text.
    void SetWholeUpTo(int width);
    // The lines the text is written in (one for a text that fits a line).
    QStringList ShownLines() const;
    // The font the text is written in.
    QFont ShownFont() const;

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // How the text fits: measured once for each text, room, font and smallest size, since a
    // paint asks for it several times and every measure shapes the whole text.
    struct TFit {
        QString Text;
        int Room = -1;
        int RoomHeight = -1;
        int MostLines = 1;
        QFont Font;
        qreal SmallestPointSize = 0;
        bool WordWrap = false;
        QFont Shown;
        QStringList Lines;
        bool Elided = false;
    };
    const TFit &Fit() const;
    QRect TextRoom() const;
    void UpdateHint();

    // The width that holds the text whole in the smallest size over the most lines.
    int LeastWidth() const;
    int MeasureLeastWidth() const;
    struct TLeast {
        QString Text;
        QFont Font;
        qreal SmallestPointSize = 0;
        int MostLines = 1;
        int Width = -1;
    };
    mutable TLeast fLeast;

    QString fOwnHint;
    qreal fSmallestPointSize = 0;
    int fMostLines = 1;
    int fWholeUpTo = 0;
    mutable TFit fFit;
};
