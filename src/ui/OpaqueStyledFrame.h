#pragma once

#include <QFrame>

// A frame that its style gives a solid background (every frame of the till's style books) and
// that says so: the window paints nothing under it, and when a layout moves it (a line added
// above it) the window moves its pixels instead of painting it and what it uncovered anew. It
// paints that background itself, as the style would. A frame whose style leaves it see-through,
// or without a style sheet, paints as any frame does.
class TOpaqueStyledFrame : public QFrame {
    Q_OBJECT
public:
    using QFrame::QFrame;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void FollowStyle();
};
