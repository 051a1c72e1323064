#include "ui/WidgetHelpers.h"

#include "ui/TLComponents.h"
#include "ui/TextLines.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QGraphicsOpacityEffect>
#include <QHash>
#include <QLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QVariantAnimation>
#include <QScreen>
#include <QScrollArea>
#include <QSequentialAnimationGroup>
#include <QStyle>
#include <QWidget>

#include <algorithm>
#include <cmath>

void ForEachControl(QWidget *control, const std::function<void(QWidget *)> &proc)
{
    if (!control)
        return;
    for (QWidget *child : control->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        ForEachControl(child, proc);
    proc(control);
}

void FreeWidth(QWidget *widget)
{
    widget->setMinimumWidth(0);
    widget->setMaximumWidth(QWIDGETSIZE_MAX);
}

namespace {

// Counts the layout requests delivered while it is installed on the application.
class LayoutRequestCounter : public QObject {
public:
    int delivered = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::LayoutRequest)
            ++delivered;
        return false;
    }
};

} // namespace

void SettlePendingLayouts()
{
    QCoreApplication *application = QCoreApplication::instance();
    if (!application)
        return;
    LayoutRequestCounter counter;
    application->installEventFilter(&counter);
    // Each level posts the next level's request while it is activated; a bound keeps a layout
    // that keeps asking (one that never settles) from holding the window.
    constexpr int MaxLevels = 32;
    for (int level = 0; level < MaxLevels; ++level) {
        counter.delivered = 0;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        if (counter.delivered == 0)
            break;
    }
    application->removeEventFilter(&counter);
}

int ButtonTextWidth(const QAbstractButton *button)
{
    // The style's frame and margins around a tool button's caption.
    constexpr int Padding = 24;
    int width = button->fontMetrics().horizontalAdvance(button->text()) + Padding;
    if (!button->icon().isNull() && !button->text().isEmpty())
        width += button->iconSize().width() + 4;
    return width;
}

void FitButtonToText(TTLButton *button)
{
    // The caption is measured in the style's font.
    button->ensurePolished();
    const int needed = ButtonTextWidth(button);
    if (needed <= button->width())
        return;
    for (TTLButtonType type : {TTLButtonType::btNormalButton, TTLButtonType::btLargeButton, TTLButtonType::btExtraLargeButton}) {
        if (TTLButton::SizeForType(type, button->size()).width() >= needed) {
            button->setTLButtonType(type);
            return;
        }
    }
    button->setTLButtonType(TTLButtonType::tlPlainType);
    button->setFixedWidth(needed);
}

void MoveToLine(QWidget *control, QWidget *line, int index)
{
    if (control->parentWidget() == line)
        return;
    const bool shown = !control->isHidden();
    control->parentWidget()->layout()->removeWidget(control);
    static_cast<QBoxLayout *>(line->layout())->insertWidget(index, control);
    control->setVisible(shown);
}

QRect PlaceLeftOf(const QRect &anchor, int top, const QSize &size, const QRect &bounds)
{
    const int x = std::max(bounds.left(), anchor.left() - size.width());
    const int y = std::max(bounds.top(), std::min(top, bounds.bottom() + 1 - size.height()));
    return {QPoint(x, y), size};
}

QRect PlaceUnder(const QRect &anchor, const QSize &size, const QRect &bounds)
{
    const QSize shown = size.boundedTo(bounds.size());
    const int x = std::max(bounds.left(), std::min(anchor.left(), bounds.right() + 1 - shown.width()));
    int y = anchor.bottom() + 1;
    if (y + shown.height() > bounds.bottom() + 1)
        y = anchor.top() - shown.height() >= bounds.top() ? anchor.top() - shown.height()
                                                          : bounds.bottom() + 1 - shown.height();
    return {QPoint(x, y), shown};
}

QRect CentreWithin(const QRect &area, const QSize &size, const QSize &minimum)
{
    const QSize shown = size.boundedTo(area.size()).expandedTo(minimum);
    return {QPoint(area.left() + std::max(0, (area.width() - shown.width()) / 2),
                   area.top() + std::max(0, (area.height() - shown.height()) / 2)),
            shown};
}

namespace {

// The room between the parts of a platform dialog when its screen is too short for the room
// its own layouts leave: the parts move together, none is cut.
constexpr int TightSpacing = 2;
constexpr int TightMargin = 4;

// Moves the parts of `dialog` closer together when the screen's room is lower than the height
// its layouts need ("Opties >>" of the print dialog adds its tabs below the printer).
void tightenToHeight(QWidget *dialog, int height)
{
    if (!dialog->layout() || dialog->minimumSizeHint().height() <= height)
        return;
    for (QLayout *layout : dialog->findChildren<QLayout *>()) {
        layout->setSpacing(std::min(layout->spacing(), TightSpacing));
        const QMargins m = layout->contentsMargins();
        layout->setContentsMargins(std::min(m.left(), TightMargin), std::min(m.top(), TightMargin),
                                   std::min(m.right(), TightMargin), std::min(m.bottom(), TightMargin));
        layout->invalidate();
    }
    dialog->layout()->activate();
}

// Fits the dialog it watches at its first show (its buttons, its size) and keeps it on its
// screen whenever it grows or shrinks.
class TPlatformDialogFit : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *dialog = static_cast<QWidget *>(watched);
        if (event->type() == QEvent::Show && !fShown) {
            fShown = true;
            sizeButtons(dialog);
            keepOnScreen(dialog);
        } else if (event->type() == QEvent::Resize && fShown && dialog->isVisible() && !fPlacing) {
            // The dialog's own layout grows it where it stands; it is placed once it has.
            QMetaObject::invokeMethod(this, [this, dialog] { keepOnScreen(dialog); }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    static void sizeButtons(QWidget *dialog)
    {
        for (QAbstractButton *button : dialog->findChildren<QAbstractButton *>()) {
            button->ensurePolished();
            // The dialog makes a button its default only after this (in its own show), and the
            // style writes the default button bold: each button is given the room of its
            // caption in bold, and a little more for the gap the style leaves after an icon.
            QFont bold = button->font();
            bold.setBold(true);
            const int boldExtra = QFontMetrics(bold).size(Qt::TextShowMnemonic, button->text()).width()
                - button->fontMetrics().size(Qt::TextShowMnemonic, button->text()).width();
            button->setMinimumWidth(std::max(button->minimumWidth(), button->sizeHint().width() + std::max(0, boldExtra) + (button->icon().isNull() ? 0 : 8)));
        }
        if (QLayout *layout = dialog->layout()) {
            layout->invalidate();
            layout->activate();
        }
    }

    void keepOnScreen(QWidget *dialog)
    {
        if (const QScreen *screen = dialog->screen()) {
            fPlacing = true;
            KeepDialogWithin(dialog, screen->availableGeometry());
            fPlacing = false;
        }
    }

    bool fShown = false;
    bool fPlacing = false;
};

} // namespace

void KeepDialogWithin(QWidget *dialog, const QRect &area)
{
    // The window's frame (its title bar) stands inside the area too.
    const QRect frame = dialog->frameGeometry();
    const QRect inner = dialog->geometry();
    const QRect room = area.marginsRemoved(QMargins(inner.left() - frame.left(), inner.top() - frame.top(),
                                                    frame.right() - inner.right(), frame.bottom() - inner.bottom()));
    tightenToHeight(dialog, room.height());
    const QSize size = dialog->sizeHint().expandedTo(dialog->minimumSizeHint()).expandedTo(dialog->size()).boundedTo(room.size());
    const QRect at(inner.topLeft(), size);
    const QRect placed = room.contains(at) ? at : CentreWithin(room, size, dialog->minimumSize());
    if (placed != inner)
        dialog->setGeometry(placed);
}

void FitPlatformDialogWhenShown(QWidget *dialog)
{
    dialog->installEventFilter(new TPlatformDialogFit(dialog));
}

int LargestFittingStep(int steps, const std::function<bool(int)> &fits)
{
    if (fits(0))
        return 0;
    if (steps <= 0 || !fits(steps))
        return -1;
    // fits(low) is false, fits(high) true: halve the range between them.
    int low = 0;
    int high = steps;
    while (high - low > 1) {
        const int middle = (low + high) / 2;
        (fits(middle) ? high : low) = middle;
    }
    return high;
}

namespace {

// The widths of texts in fonts, measured once: a panel of many buttons lays its names out again
// at every resize, and most of them in the fonts and rooms it measured before.
int TextAdvance(const QFont &font, const QString &text)
{
    static QHash<QString, int> measured;
    const QString key = font.key() + QChar(0x1f) + text;
    if (const auto found = measured.constFind(key); found != measured.cend())
        return *found;
    if (measured.size() > 20000)
        measured.clear();
    const int width = QFontMetrics(font).horizontalAdvance(text);
    measured.insert(key, width);
    return width;
}

// A text is made smaller by half points: the sizes from `own` down to `smallest` are steps
// 0..HalfPointSteps, and step `step` is written in SizeAtStep.
constexpr qreal HalfPoint = 0.5;

int HalfPointSteps(qreal own, qreal smallest)
{
    return std::max(0, int(std::floor((own - smallest) / HalfPoint + 1e-6)));
}

QFont SizeAtStep(QFont font, qreal own, int step)
{
    font.setPointSizeF(own - HalfPoint * step);
    return font;
}

} // namespace

QFont FontFittingText(QFont font, const QString &text, int room, qreal smallestPointSize)
{
    const qreal own = font.pointSizeF();
    if (own <= 0)
        return font;
    // Half points down, to the smallest size: the largest size that holds the text, found by
    // halving the range of sizes (a text grows with its size), or the smallest when none does.
    const int steps = HalfPointSteps(own, smallestPointSize);
    const int step = LargestFittingStep(steps, [&](int at) { return TextAdvance(SizeAtStep(font, own, at), text) <= room; });
    return SizeAtStep(font, own, step < 0 ? steps : step);
}

TElidedLabel::TElidedLabel(QWidget *parent)
    : TElidedLabel(QString(), parent)
{
}

TElidedLabel::TElidedLabel(const QString &text, QWidget *parent)
    : QLabel(parent)
{
    setSizePolicy(QSizePolicy::Ignored, sizePolicy().verticalPolicy());
    SetFullText(text);
}

void TElidedLabel::SetFullText(const QString &text)
{
    setText(text);
    UpdateHint();
    updateGeometry();
}

void TElidedLabel::SetOwnHint(const QString &hint)
{
    fOwnHint = hint;
    UpdateHint();
}

QRect TElidedLabel::TextRoom() const
{
    const int inset = margin();
    return contentsRect().adjusted(inset, inset, -inset, -inset);
}

void TElidedLabel::SetShrinkToFit(qreal smallestPointSize)
{
    fSmallestPointSize = smallestPointSize;
    UpdateHint();
    update();
}

void TElidedLabel::SetMostLines(int lines)
{
    if (fMostLines == std::max(1, lines))
        return;
    fMostLines = std::max(1, lines);
    UpdateHint();
    updateGeometry();
    update();
}

void TElidedLabel::SetWholeUpTo(int width)
{
    if (fWholeUpTo == width)
        return;
    fWholeUpTo = std::max(0, width);
    // An ignored width would leave the least width unasked.
    setSizePolicy(fWholeUpTo > 0 ? QSizePolicy::Preferred : QSizePolicy::Ignored, sizePolicy().verticalPolicy());
    updateGeometry();
}

const TElidedLabel::TFit &TElidedLabel::Fit() const
{
    const QRect textRoom = TextRoom();
    const int room = textRoom.width();
    if (fFit.Room == room && fFit.RoomHeight == textRoom.height() && fFit.MostLines == fMostLines
        && fFit.WordWrap == wordWrap() && fFit.SmallestPointSize == fSmallestPointSize && fFit.Text == text()
        && fFit.Font == font())
        return fFit;
    fFit.Text = text();
    fFit.Room = room;
    fFit.RoomHeight = textRoom.height();
    fFit.MostLines = fMostLines;
    fFit.Font = font();
    fFit.SmallestPointSize = fSmallestPointSize;
    fFit.WordWrap = wordWrap();
    fFit.Shown = fSmallestPointSize <= 0 || fFit.WordWrap ? fFit.Font
                                                          : FontFittingText(fFit.Font, fFit.Text, room, fSmallestPointSize);
    fFit.Lines = QStringList{fFit.Text};
    fFit.Elided = !fFit.WordWrap && TextAdvance(fFit.Shown, fFit.Text) > room;
    if (fFit.Elided && fMostLines > 1 && fSmallestPointSize > 0) {
        // Over more lines, in the largest size whose lines the label holds.
        // The largest size is found by halving the range of sizes, as a smaller size never
        // needs more lines.
        const qreal own = fFit.Font.pointSizeF();
        const auto linesAt = [&](int step) { return BreakIntoLines(fFit.Text, SizeAtStep(fFit.Font, own, step), textRoom.size()); };
        const int step = LargestFittingStep(HalfPointSteps(own, fSmallestPointSize), [&](int at) {
            const TTextLines lines = linesAt(at);
            return !lines.elided && lines.lines.size() <= fMostLines;
        });
        if (step >= 0) {
            fFit.Shown = SizeAtStep(fFit.Font, own, step);
            fFit.Lines = linesAt(step).lines;
            fFit.Elided = false;
        }
    }
    return fFit;
}

QStringList TElidedLabel::ShownLines() const
{
    return Fit().Lines;
}

int TElidedLabel::LeastWidth() const
{
    // Layouts ask for it often; it changes only with the text, the font or the fitting.
    if (fLeast.Width >= 0 && fLeast.Text == text() && fLeast.Font == font() && fLeast.SmallestPointSize == fSmallestPointSize
        && fLeast.MostLines == fMostLines)
        return fLeast.Width;
    fLeast = {text(), font(), fSmallestPointSize, fMostLines, MeasureLeastWidth()};
    return fLeast.Width;
}

int TElidedLabel::MeasureLeastWidth() const
{
    QFont smallest = font();
    if (fSmallestPointSize > 0)
        smallest.setPointSizeF(std::min(smallest.pointSizeF(), fSmallestPointSize));
    return LeastWidthOverLines(text(), smallest, fMostLines);
}

QFont TElidedLabel::ShownFont() const
{
    return Fit().Shown;
}

bool TElidedLabel::IsElided() const
{
    return Fit().Elided;
}

QSize TElidedLabel::minimumSizeHint() const
{
    if (wordWrap())
        return QLabel::minimumSizeHint();
    if (fMostLines <= 1)
        return {std::min(sizeHint().width(), fWholeUpTo), QLabel::minimumSizeHint().height()};
    const QMargins margins = contentsMargins();
    return {LeastWidth() + margins.left() + margins.right() + 2 * margin(), QLabel::minimumSizeHint().height()};
}

QSize TElidedLabel::sizeHint() const
{
    const QMargins margins = contentsMargins();
    return {fontMetrics().horizontalAdvance(text()) + margins.left() + margins.right() + 2 * margin(),
            QLabel::sizeHint().height()};
}

void TElidedLabel::paintEvent(QPaintEvent *event)
{
    // A text changed through setText reaches here without a call of ours: the hint follows.
    UpdateHint();
    const TFit &fit = Fit();
    if (!fit.Elided && fit.Shown == font() && fit.Lines.size() <= 1)
        return QLabel::paintEvent(event);
    const QFont shownFont = fit.Shown;
    QPainter painter(this);
    drawFrame(&painter);
    painter.setFont(shownFont);
    const QRect room = TextRoom();
    const QString shown = fit.Lines.size() > 1
        ? fit.Lines.join(QLatin1Char('\n'))
        : painter.fontMetrics().elidedText(text(), Qt::ElideRight, std::max(0, room.width()));
    style()->drawItemText(&painter, room, int(QStyle::visualAlignment(layoutDirection(), alignment())), palette(),
                          isEnabled(), shown, foregroundRole());
}

void TElidedLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    UpdateHint();
}

void TElidedLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        UpdateHint();
}

void TElidedLabel::UpdateHint()
{
    // A label never given a size has no room to fit its text in yet; the size it gets (its
    // resize, or its first paint) sets the hint then. Fitting a text to a default size tries
    // font after font for nothing.
    if (fOwnHint.isEmpty() && !testAttribute(Qt::WA_Resized) && !isVisible())
        return;
    const QString hint = !fOwnHint.isEmpty() ? fOwnHint : IsElided() ? text() : QString();
    if (toolTip() != hint)
        setToolTip(hint);
}

int FieldWidthForText(const QLineEdit *field, const QString &text)
{
    // A field asks for seventeen characters with its frame and margins around them; a focused
    // field's frame may be drawn thicker.
    constexpr int FocusFrame = 4;
    const QFontMetrics metrics = field->fontMetrics();
    const int chrome = field->sizeHint().width() - 17 * metrics.horizontalAdvance(QLatin1Char('x'));
    return metrics.horizontalAdvance(text) + chrome + FocusFrame;
}

namespace {

// Sets its field's least width for the hint once the field is styled, and again when its style
// or font changes: a width measured before the style's padding came would fall short.
class TFieldHintWidth : public QObject {
public:
    TFieldHintWidth(QLineEdit *field, int yieldsTo) : QObject(field), m_field(field), m_yieldsTo(yieldsTo)
    {
        field->installEventFilter(this);
        if (yieldsTo > 0 && field->parentWidget())
            field->parentWidget()->installEventFilter(this);
        Fit();
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (watched == m_field
            && (type == QEvent::Polish || type == QEvent::StyleChange || type == QEvent::FontChange || type == QEvent::Show))
            Fit();
        if (watched != m_field && (type == QEvent::Resize || type == QEvent::LayoutRequest))
            Fit();
        return false;
    }

private:
    void Fit()
    {
        int width = FieldWidthForText(m_field, m_field->placeholderText());
        const QWidget *row = m_field->parentWidget();
        if (m_yieldsTo > 0 && row && row->layout()) {
            // What the row's other controls need at the least, with the gaps between them.
            const QLayout *layout = row->layout();
            const QMargins margins = layout->contentsMargins();
            int others = margins.left() + margins.right();
            for (int i = 0; i < layout->count(); ++i) {
                QLayoutItem *item = layout->itemAt(i);
                if (item->widget() == m_field || (item->widget() && item->isEmpty()))
                    continue;
                others += item->minimumSize().width() + std::max(0, layout->spacing());
            }
            width = std::clamp(row->width() - others, m_yieldsTo, width);
        }
        if (m_field->minimumWidth() != width)
            m_field->setMinimumWidth(width);
    }

    QLineEdit *m_field;
    int m_yieldsTo;
};

} // namespace

void KeepFieldHintWhole(QLineEdit *field, int yieldsTo)
{
    new TFieldHintWidth(field, yieldsTo);
}

QScrollArea *NewVerticalScrollArea(QWidget *parent, const QString &objectName)
{
    auto *scroll = new QScrollArea(parent);
    if (!objectName.isEmpty())
        scroll->setObjectName(objectName);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return scroll;
}

void FadeInWidget(QWidget *widget, int durationMs, int delayMs)
{
    if (!widget)
        return;
    // A fade still running ends first: the new effect replaces (and deletes) the one it drives,
    // and its end would take the new effect away.
    static const QString fadeName = QStringLiteral("FadeIn");
    if (auto *running = widget->findChild<QSequentialAnimationGroup *>(fadeName, Qt::FindDirectChildrenOnly)) {
        running->setObjectName(QString());
        running->stop();
    }
    auto *effect = new QGraphicsOpacityEffect(widget);
    effect->setOpacity(0.0);
    widget->setGraphicsEffect(effect);
    auto *sequence = new QSequentialAnimationGroup(widget);
    sequence->setObjectName(fadeName);
    if (delayMs > 0)
        sequence->addPause(delayMs);
    // The fade drives the effect through a guard, not as its target: the widget deletes its
    // effect before its children, and an animation whose target went first complains.
    auto *fade = new QVariantAnimation(sequence);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    fade->setDuration(durationMs);
    QObject::connect(fade, &QVariantAnimation::valueChanged, effect,
                     [effect = QPointer<QGraphicsOpacityEffect>(effect)](const QVariant &opacity) {
                         if (effect)
                             effect->setOpacity(opacity.toReal());
                     });
    sequence->addAnimation(fade);
    // An opacity effect costs a repaint of the whole widget each frame: drop it once opaque.
    QObject::connect(sequence, &QAbstractAnimation::finished, widget, [widget] { widget->setGraphicsEffect(nullptr); });
    sequence->start(QAbstractAnimation::DeleteWhenStopped);
}
