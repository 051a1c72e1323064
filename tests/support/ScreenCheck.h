#pragma once

#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

#include "ui/WidgetHelpers.h"

class QWidget;

namespace testsupport {

// What the cashier sees of the screen as it stands: every visible window and popup, each judged
// for three faults. A text wider than its room (a caption, a label, a tab, a combo box's entry,
// a grid's header or cell) or cut with "…" where the whole text is short enough for any sane
// layout; a control cut by the edge of the panel that holds it (a scrolling view's edge cuts
// nothing); two controls over each other, judged where the window shows them (the one drawn on
// top at the place they share), so a control under a dialog, its mask or a popup is not judged
// against it, nor a child against its parent; a window or popup not wholly on the screen; a text
// written smaller than a readable size to make it fit.
// Each fault names the screen, the widget's object path and class, and its text.
class ScreenCheck {
public:
    // `screen`: the room the screen has (QScreen::availableGeometry()).
    explicit ScreenCheck(QRect screen);

    // A text no wider than this is never cut with "…" (a label may cut a longer text, its whole
    // text in its hint).
    static constexpr int SaneRoom = ShortTextWidth;
    // No text the cashier reads is written smaller than this to make it fit.
    static constexpr qreal ReadablePointSize = 8;

    // The faults of everything shown now, each line starting with `screen`.
    QStringList Faults(const QString &screen) const;

    // "TfrmMain/TabControlMainLeft/…/btnX (TTLButton)": where a fault is.
    static QString PathOf(const QWidget *widget);

private:
    QRect fScreen;
};

// The offscreen platform's screen at `size` for the object's lifetime (its own 800 by 600
// after), so what places windows by the screen's room places them as on a screen of that size.
class ScreenOfSize {
public:
    explicit ScreenOfSize(QSize size);
    ~ScreenOfSize();
    ScreenOfSize(const ScreenOfSize &) = delete;
    ScreenOfSize &operator=(const ScreenOfSize &) = delete;

    QRect Available() const;

private:
    QRect fPrevious;
};

} // namespace testsupport
