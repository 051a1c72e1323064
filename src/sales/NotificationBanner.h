#pragma once

#include <QWidget>

class QFrame;
class QLabel;
class QPropertyAnimation;
class TSteppableTimer;

// The main window's notification banner (`LayoutNotifyContainer`): a rounded rectangle
// (`RectNotifyTitleContainer`) through which one line of text (`lblNotifyTitle`) slides in
// from the right, stays 8000 ms (`TimerNotify`) and slides out to the left. A new line
// replaces the one shown: the slide stops where it is, the new text slides in from there and
// the time-out starts again. The text is always plain text: a server's text is never read as
// markup.
class TNotificationBanner : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int labelMargin READ LabelMargin WRITE SetLabelMargin)
public:
    explicit TNotificationBanner(QWidget *parent = nullptr);

    static constexpr int SlideMs = 400;
    static constexpr int ShowMs = 8000;
    static constexpr int RectPadding = 10;
    static constexpr qreal LargestPointSize = 14;
    static constexpr qreal SmallestPointSize = 8;

    QFrame *RectNotifyTitleContainer = nullptr;
    QLabel *lblNotifyTitle = nullptr;
    QPropertyAnimation *faNotifyLabel = nullptr;
    TSteppableTimer *TimerNotify = nullptr;

    // Shows a line (already in its banner form) in the colours given as ARGB; a background
    // of 0 leaves the rectangle clear.
    void ShowLine(const QString &text, quint32 textColor, quint32 backColor);
    // Empties the banner and hides it, timer and slide stopped.
    void Clear();

    // The whole line. A line too long for the banner is written smaller and over more lines;
    // what does not fit even then is cut with "…" (IsElided), the whole line in the hint.
    QString Text() const;
    bool IsElided() const;
    // The height the banner takes to show its whole line, in its smallest size, at its present
    // width; 0 while no line stands in it. The bar that holds the banner grows to this height
    // while it is more than the bar's own: a refusal is read without a touch.
    int WholeLineHeight() const { return m_wholeLineHeight; }
    bool IsLineShown() const;
    bool IsSliding() const;

    // The label's left margin inside the rectangle: where the slide has brought the text.
    int LabelMargin() const { return m_labelMargin; }
    void SetLabelMargin(int margin);
    // Where the slide-in stops for the current text.
    int SlideInEnd() const;

    // Completes a running slide at once (the 0.4 s slide runs on the clock; tests skip it).
    void FinishSlide();

    // `TimerNotifyTimer`: the line has been shown long enough; it slides out.
    void TimerNotifyTimer();
    // `faNotifyLabelFinish`: after a slide-out the rectangle goes; after a slide-in nothing.
    void faNotifyLabelFinish();

signals:
    // WholeLineHeight changed.
    void WholeLineHeightChanged(int height);
    // The cashier touched a cut line: the whole line is to be shown.
    void WholeTextRequested(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    int TextWidth() const;
    void FitToRoom();
    void RefitToRectangle();
    QRect TextRoom() const;
    void PlaceLabel();
    void Slide(int to);
    void SetWholeLineHeight(int height);

    int m_labelMargin = 0;
    QString m_fullText;
    QSize m_textSize;
    QString m_textColor;
    bool m_elided = false;
    int m_wholeLineHeight = 0;
};
