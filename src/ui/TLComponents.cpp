/*
 * Implements the till's buttons, bars and elastic containers. TTLButton gets its size from
 * SizeForType through ResizeToType. setText, SetCaptionReserve, setTLButtonType and font or style
 * changes run ResizeToType again. The caption room the style leaves decides whether the painted
 * caption is cut and whether the button sets its own tooltip. TTLBar is a fixed-height frame
 * around a horizontal layout. ElasticRealign fixes a control's size to its content.
 * TElasticSupport, a child of that control, filters events of the control and its widget children
 * to run it again, with a guard against re-entry.
 */
#include "ui/TLComponents.h"
#include "ui/WidgetHelpers.h"

#include <QChildEvent>
#include <algorithm>
#include <QEvent>
#include <QHBoxLayout>
#include <QLayout>
#include <QLineEdit>
#include <QStyleOptionToolButton>
#include <QStylePainter>

bool IsShownControl(const QWidget *control)
{
    // WA_WState_ExplicitShowHide is set only by an explicit show() or hide(). So only a child
    // hidden on purpose is left out. A hidden child that was never shown or hidden explicitly,
    // such as one in a window not yet shown, still counts.
    return !control->isHidden() || !control->testAttribute(Qt::WA_WState_ExplicitShowHide);
}

TTLButton *AddClearButtonInside(QLineEdit *field, const QString &objectName)
{
    auto *button = new TTLButton(QStringLiteral("X"), TTLButtonType::tlPlainType, field);
    button->setObjectName(objectName);
    button->setCursor(Qt::ArrowCursor);
    button->setFixedSize(34, 34);
    // The layout is installed on the field itself, and the stretch pushes the button to the
    // field's right end, 2 px from the edge.
    auto *inner = new QHBoxLayout(field);
    inner->setContentsMargins(0, 0, 2, 0);
    inner->addStretch(1);
    inner->addWidget(button);
    return button;
}

// ---------------------------------------------------------------------------------------
// TTLButton
// ---------------------------------------------------------------------------------------

TTLButton::TTLButton(QWidget *parent)
    : TTLButton(QString(), TTLButtonType::btNormalButton, parent)
{
}

TTLButton::TTLButton(const QString &text, TTLButtonType type, QWidget *parent)
    : QToolButton(parent)
    , fTLButtonType(type)
{
    setText(text);
    setFocusPolicy(Qt::NoFocus);
    // This matches fNewButtonWidth's starting 120. ResizeToType then replaces it for every type
    // that sets a width, so plain and image-above buttons keep 120.
    setFixedWidth(120);
    ResizeToType();
}

QSize TTLButton::SizeForType(TTLButtonType type, QSize own)
{
    // The plain sizes fix both dimensions, the tool sizes fix only the width, and image-above
    // fixes only the height. For example, btToolButtonMedium on a 50-high button gives 60x50.
    switch (type) {
    case TTLButtonType::btNormalButton:
        return {120, 40};
    case TTLButtonType::btLargeButton:
        return {180, 40};
    case TTLButtonType::btExtraLargeButton:
        return {240, 40};
    case TTLButtonType::btToolButtonSmall:
        return {40, own.height()};
    case TTLButtonType::btToolButtonMedium:
        return {60, own.height()};
    case TTLButtonType::btToolButtonLarge:
        return {80, own.height()};
    case TTLButtonType::btToolButtonExtraLarge:
        return {100, own.height()};
    case TTLButtonType::btToolButtonXExtraLarge:
        return {160, own.height()};
    case TTLButtonType::tlPlainType:
        return own;
    case TTLButtonType::tlImageAboveNormal:
        return {own.width(), 75};
    }
    // Reached only for a value outside the enum's listed members.
    return own;
}

void TTLButton::setTLButtonType(TTLButtonType type)
{
    fTLButtonType = type;
    ResizeToType();
}

void TTLButton::ResizeToType()
{
    if (fTLButtonType == TTLButtonType::tlImageAboveNormal)
        setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    const QSize target = SizeForType(fTLButtonType, size());
    const bool typeSetsHeight = fTLButtonType == TTLButtonType::btNormalButton
        || fTLButtonType == TTLButtonType::btLargeButton || fTLButtonType == TTLButtonType::btExtraLargeButton
        || fTLButtonType == TTLButtonType::tlImageAboveNormal;
    // This also runs when the height matches but is not yet fixed (minimum differs from maximum),
    // so the height ends up locked.
    if (typeSetsHeight && (target.height() != height() || minimumHeight() != maximumHeight()))
        setFixedHeight(target.height());
    const bool typeSetsWidth = fTLButtonType != TTLButtonType::tlPlainType
        && fTLButtonType != TTLButtonType::tlImageAboveNormal;
    // Plain and image-above buttons keep their width; NewButtonWidth just records it.
    if (!typeSetsWidth) {
        fNewButtonWidth = width();
        return;
    }

    // A button of the plain sizes is never narrower than its whole caption; one that grows with
    // its layout (an expanding width) takes that as its least width.
    const int wanted = TakesCaptionWidth() ? std::max(target.width(), CaptionFitWidth()) : target.width();
    // An expanding button is only held at its least width. It returns before the width is fixed,
    // so the layout can still widen it.
    if (TakesCaptionWidth() && sizePolicy().horizontalPolicy() == QSizePolicy::Expanding) {
        fNewButtonWidth = wanted;
        setMinimumWidth(wanted);
        setMaximumWidth(QWIDGETSIZE_MAX);
        return;
    }
    const bool widthChanges = wanted != width();
    fNewButtonWidth = wanted;
    // Without animation, without a change, or while hidden, the new width simply applies.
    if (!fUseAnimation || !widthChanges || !isVisible()) {
        setFixedWidth(wanted);
        return;
    }
    // A button that changes size mid-screen fades in at its new size rather than jumping.
    setFixedWidth(wanted);
    FadeInWidget(this, 400, 0);
}

int TTLButton::CaptionRoom() const
{
    QStyleOptionToolButton option;
    initStyleOption(&option);
    // What the style puts around a caption: frame, padding, and an icon beside it.
    const int around = style()->sizeFromContents(QStyle::CT_ToolButton, &option, QSize(0, height()), this).width();
    int room = width() - around - fCaptionReserve;
    if (!icon().isNull() && toolButtonStyle() == Qt::ToolButtonTextBesideIcon)
        room -= iconSize().width() + 4;
    return room;
}

namespace {

// A caption may run over more than one line; its widest line is what has to fit.
int CaptionWidth(const QFontMetrics &metrics, const QString &caption)
{
    int widest = 0;
    for (const QString &line : caption.split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

} // namespace

void TTLButton::SetCaptionReserve(int right)
{
    // The new value is clamped at 0 after this check, so a negative value still passes it when the
    // reserve is 0.
    if (fCaptionReserve == right)
        return;
    fCaptionReserve = std::max(0, right);
    if (TakesCaptionWidth())
        ResizeToType();
    UpdateCaptionHint();
    update();
}

bool TTLButton::IsCaptionElided() const
{
    // An empty caption never counts as cut.
    return !text().isEmpty() && CaptionWidth(fontMetrics(), text()) > CaptionRoom();
}

int TTLButton::CaptionFitWidth() const
{
    // Width less room is everything around the caption. For example, width 120 and room 100 with a
    // 130-wide caption give 150, where room equals caption width.
    return width() - CaptionRoom() + CaptionWidth(fontMetrics(), text());
}

void TTLButton::UpdateCaptionHint()
{
    // A non-empty tooltip other than the one this button last set belongs to the owner and is left
    // alone.
    const bool ownHint = !toolTip().isEmpty() && toolTip() != fCaptionHint;
    if (ownHint)
        return;
    const QString hint = IsCaptionElided() ? text() : QString();
    // Remembering the set hint lets the next call tell it apart from an owner's hint. The tooltip
    // is cleared once the caption fits again.
    fCaptionHint = hint;
    if (toolTip() != hint)
        setToolTip(hint);
}

bool TTLButton::TakesCaptionWidth() const
{
    return fTLButtonType == TTLButtonType::btNormalButton || fTLButtonType == TTLButtonType::btLargeButton
        || fTLButtonType == TTLButtonType::btExtraLargeButton;
}

void TTLButton::setText(const QString &text)
{
    QToolButton::setText(text);
    if (TakesCaptionWidth())
        ResizeToType();
    UpdateCaptionHint();
}

bool TTLButton::event(QEvent *event)
{
    // The hint is asked for: it tells the caption as it is now.
    if (event->type() == QEvent::ToolTip)
        UpdateCaptionHint();
    return QToolButton::event(event);
}

void TTLButton::paintEvent(QPaintEvent *event)
{
    // A caption changed through setText reaches here without a call of ours: the hint follows.
    UpdateCaptionHint();
    // With nothing cut and no reserve, the style paints the button unchanged.
    if (!IsCaptionElided() && fCaptionReserve == 0)
        return QToolButton::paintEvent(event);
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    if (IsCaptionElided()) {
        QStringList lines = text().split(QLatin1Char('\n'));
        for (QString &line : lines)
            line = fontMetrics().elidedText(line, Qt::ElideRight, std::max(0, CaptionRoom()));
        option.text = lines.join(QLatin1Char('\n'));
    }
    if (fCaptionReserve == 0)
        return painter.drawComplexControl(QStyle::CC_ToolButton, option);
    // The button's face over its whole rect, its caption in the room left of the reserve.
    QStyleOptionToolButton face = option;
    face.text.clear();
    face.icon = QIcon();
    // First the face alone over the whole rect. Then the label, holding icon and text, goes into
    // the rect less the reserve at the right.
    painter.drawComplexControl(QStyle::CC_ToolButton, face);
    option.rect = rect().adjusted(0, 0, -fCaptionReserve, 0);
    painter.drawControl(QStyle::CE_ToolButtonLabel, option);
}

void TTLButton::resizeEvent(QResizeEvent *event)
{
    QToolButton::resizeEvent(event);
    UpdateCaptionHint();
}

void TTLButton::changeEvent(QEvent *event)
{
    QToolButton::changeEvent(event);
    // A font or style change alters both the caption's width and the room around it.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        if (TakesCaptionWidth())
            ResizeToType();
        UpdateCaptionHint();
    }
}

// ---------------------------------------------------------------------------------------
// Bars
// ---------------------------------------------------------------------------------------

TTLBar::TTLBar(int height, QWidget *parent)
    : QFrame(parent)
{
    setFixedHeight(height);
    // A bar never forces its window wider: a dialog keeps the size its content asks for, and
    // what does not fit a toolbar is the responsive mode's business.
    setMinimumWidth(1);
    // Margins and spacing of 10 on all sides.
    fLayout = new QHBoxLayout(this);
    fLayout->setContentsMargins(10, 10, 10, 10);
    fLayout->setSpacing(10);
}

void TTLBar::AddControl(QWidget *control, int stretch, Qt::Alignment alignment)
{
    fLayout->addWidget(control, stretch, alignment);
}

void TTLBar::AddStretch(int stretch) { fLayout->addStretch(stretch); }

void TTLBar::AddSpacing(int size) { fLayout->addSpacing(size); }

TTLButtonBottomBar::TTLButtonBottomBar(QWidget *parent)
    : TTLBar(60, parent)
{
}

// ---------------------------------------------------------------------------------------
// Elastic controls
// ---------------------------------------------------------------------------------------

QSize ElasticContentSize(const QWidget *control)
{
    const QMargins margins = control->contentsMargins();
    // A control with a layout takes the layout's preferred size plus its margins. Otherwise it
    // takes the union of its shown, non-window widget children.
    if (QLayout *layout = control->layout())
        return layout->sizeHint().grownBy(margins);
    QRect bounds;
    for (QObject *child : control->children()) {
        auto *widget = qobject_cast<QWidget *>(child);
        if (!widget || widget->isWindow() || !IsShownControl(widget))
            continue;
        bounds = bounds.united(widget->geometry());
    }
    // Only the box's own size counts, not its offset. For example, children at (20,0,50,30) and
    // (100,10,40,30) unite to 120x40. With margins of 5 the result is 130x50. Without children
    // only the margins remain.
    return QSize(bounds.width() + margins.left() + margins.right(),
                 bounds.height() + margins.top() + margins.bottom());
}

void ElasticRealign(QWidget *control, TElasticAlign align)
{
    const QSize size = ElasticContentSize(control);
    const bool heldAtTopOrBottom = align == TElasticAlign::Top || align == TElasticAlign::Bottom;
    const bool heldAtSide = align == TElasticAlign::Left || align == TElasticAlign::Right;
    // Top and Bottom leave the width to the host, Left and Right the height, and None sets both.
    // Each is set only when it differs.
    if (!heldAtTopOrBottom && control->width() != size.width())
        control->setFixedWidth(size.width());
    if (!heldAtSide && control->height() != size.height())
        control->setFixedHeight(size.height());
}

TElasticSupport::TElasticSupport(QWidget *control)
    : QObject(control)
    , m_control(control)
{
    // Parented to the control, the support is deleted with it. It watches the control's own
    // events.
    control->installEventFilter(this);
}

void TElasticSupport::setIsElastic(bool on)
{
    if (fIsElastic == on)
        return;
    fIsElastic = on;
    // Turning it on also watches the children that already exist. Turning it off leaves the
    // filters in place, and Realign then does nothing.
    if (on)
        for (QObject *child : m_control->children())
            if (child->isWidgetType())
                child->installEventFilter(this);
    Realign();
}

void TElasticSupport::setElasticAlign(TElasticAlign align)
{
    fAlign = align;
    Realign();
}

void TElasticSupport::Realign()
{
    if (!fIsElastic || fRealigning)
        return;
    // Resizing the control sends events that come back through this filter. The flag keeps those
    // from starting a nested realign.
    fRealigning = true;
    ElasticRealign(m_control, fAlign);
    fRealigning = false;
}

bool TElasticSupport::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_control) {
        switch (event->type()) {
        case QEvent::ChildAdded:
            // A widget child added later is watched too, so its moves, resizes and visibility
            // changes realign the control.
            if (auto *child = static_cast<QChildEvent *>(event)->child(); child && child->isWidgetType())
                child->installEventFilter(this);
            Realign();
            break;
        case QEvent::ChildRemoved:
        case QEvent::LayoutRequest:
            Realign();
            break;
        default:
            break;
        }
    } else if (watched->parent() == m_control) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::ShowToParent:
        case QEvent::HideToParent:
            Realign();
            break;
        default:
            break;
        }
    }
    // Events are only observed, never consumed.
    return false;
}

TElasticLayout::TElasticLayout(QWidget *parent)
    : QWidget(parent)
    , fElastic(new TElasticSupport(this))
{
}

TElasticPanel::TElasticPanel(QWidget *parent)
    : QFrame(parent)
    , fElastic(new TElasticSupport(this))
{
}
