#include "support/ScreenCheck.h"

#include "ui/PaintedText.h"
#include "ui/TLComponents.h"
#include "ui/TLGrids.h"
#include "ui/WidgetHelpers.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QSet>
#include <QSlider>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QStyleOptionTab>
#include <QListView>
#include <QStyleOptionViewItem>
#include <QTabBar>
#include <QTableView>
#include <QTextDocument>
#include <QToolButton>

#include <algorithm>

// The one call of the platform layer the check needs: the offscreen platform's screen has no
// size of its own to set, so the test tells the application the screen changed, as a platform
// does when a monitor is swapped. Exported by QtGui for its platform plugins.
class QWindowSystemInterface {
public:
    static void handleScreenGeometryChange(QScreen *screen, const QRect &newGeometry, const QRect &newAvailableGeometry);
};

namespace testsupport {

namespace {

// The room a push or tool button's frame and padding take of its width.
constexpr int ButtonPadding = 8;
// The room a grid's cell or header section leaves beside its text.
constexpr int CellPadding = 8;

QRect rectIn(const QWidget *widget, const QWidget *window)
{
    return {widget->mapTo(window, QPoint(0, 0)), widget->size()};
}

// "&Opslaan" as it is drawn.
QString shownText(QString text)
{
    text.replace(QLatin1String("&&"), QString(QChar(0x1)));
    text.remove(QLatin1Char('&'));
    text.replace(QChar(0x1), QLatin1Char('&'));
    return text;
}

int widestLine(const QFontMetrics &metrics, const QString &text)
{
    int widest = 0;
    for (const QString &line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

bool isControl(const QWidget *widget)
{
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        return !label->text().isEmpty() || !label->pixmap().isNull();
    if (qobject_cast<const QHeaderView *>(widget))
        return false;
    return qobject_cast<const QAbstractButton *>(widget) || qobject_cast<const QLineEdit *>(widget)
        || qobject_cast<const QComboBox *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget)
        || qobject_cast<const QTabBar *>(widget) || qobject_cast<const QAbstractItemView *>(widget)
        || qobject_cast<const QSlider *>(widget);
}

// The viewport of a scrolling view: what it cuts is scrolled out of sight, not cut.
bool isScrollViewport(const QWidget *widget)
{
    const auto *area = widget->parentWidget() ? qobject_cast<const QAbstractScrollArea *>(widget->parentWidget()) : nullptr;
    return area && area->viewport() == widget;
}

// Whether a scrolling view scrolls the `orientation` way: its own bar, or a shown bar of the
// same range beside it that drives it (a grid's bars outside its tiles).
bool scrolls(const QAbstractScrollArea *area, Qt::Orientation orientation)
{
    const bool horizontal = orientation == Qt::Horizontal;
    if ((horizontal ? area->horizontalScrollBarPolicy() : area->verticalScrollBarPolicy()) != Qt::ScrollBarAlwaysOff)
        return true;
    const QScrollBar *own = horizontal ? area->horizontalScrollBar() : area->verticalScrollBar();
    if (!area->parentWidget() || own->maximum() <= 0)
        return false;
    for (const QScrollBar *bar : area->parentWidget()->findChildren<QScrollBar *>(Qt::FindDirectChildrenOnly))
        if (bar->isVisible() && bar->orientation() == orientation && bar->maximum() == own->maximum())
            return true;
    return false;
}

// Whether `rect` reaches out of `panel`'s rect where the panel cannot scroll to it: a scrolling
// view's edge cuts nothing in a direction it scrolls, and cuts in one it does not.
bool reachesOut(const QWidget *panel, const QRect &panelRect, QRect rect)
{
    if (isScrollViewport(panel)) {
        const auto *area = static_cast<const QAbstractScrollArea *>(panel->parentWidget());
        if (scrolls(area, Qt::Horizontal)) {
            rect.setLeft(std::max(rect.left(), panelRect.left()));
            rect.setRight(std::min(rect.right(), panelRect.right()));
        }
        if (scrolls(area, Qt::Vertical)) {
            rect.setTop(std::max(rect.top(), panelRect.top()));
            rect.setBottom(std::min(rect.bottom(), panelRect.bottom()));
        }
    }
    return rect.isValid() && !panelRect.contains(rect);
}

struct Shown {
    const QWidget *widget = nullptr;
    QRect rect;                     // where it stands in its window
    QRect visible;                  // the part its ancestors let show
    const QWidget *cutBy = nullptr; // the panel whose edge cuts it (or cuts a panel it is in)
};

class Judge {
public:
    Judge(const QString &screen, QStringList &faults)
        : fScreen(screen)
        , fFaults(faults)
    {
    }

    void Fault(const QWidget *widget, const QString &text, const QString &what)
    {
        const QString line = QStringLiteral("%1: %2 \"%3\": %4").arg(fScreen, ScreenCheck::PathOf(widget), text, what);
        if (!fFaults.contains(line))
            fFaults.append(line);
    }

    void Needs(const QWidget *widget, const QString &text, int needed, int room)
    {
        if (needed > room)
            Fault(widget, text, QStringLiteral("needs %1 px, has %2").arg(needed).arg(room));
    }

    void CheckButton(const QAbstractButton *button)
    {
        const QString text = shownText(button->text());
        if (text.trimmed().isEmpty())
            return;
        if (const auto *own = qobject_cast<const TTLButton *>(button)) {
            if (own->IsCaptionElided())
                Fault(button, text, QStringLiteral("caption cut (needs %1 px, has %2)").arg(own->CaptionFitWidth()).arg(own->width()));
            return;
        }
        if (qobject_cast<const QCheckBox *>(button) || qobject_cast<const QRadioButton *>(button)) {
            Needs(button, text, button->sizeHint().width(), button->width());
            return;
        }
        if (const auto *tool = qobject_cast<const QToolButton *>(button); tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly)
            return;
        int needed = widestLine(button->fontMetrics(), text) + ButtonPadding;
        if (!button->icon().isNull()) {
            const auto *tool = qobject_cast<const QToolButton *>(button);
            if (!tool || tool->toolButtonStyle() == Qt::ToolButtonTextBesideIcon)
                needed += button->iconSize().width() + 4;
        }
        if (const auto *tool = qobject_cast<const QToolButton *>(button); tool && tool->menu()
            && tool->popupMode() != QToolButton::DelayedPopup)
            needed += button->style()->pixelMetric(QStyle::PM_MenuButtonIndicator, nullptr, button);
        Needs(button, text, needed, button->width());
    }

    void CheckLabel(const QLabel *label)
    {
        const QString text = label->text();
        if (text.isEmpty())
            return;
        const QFontMetrics metrics = label->fontMetrics();
        const int room = label->contentsRect().width() - 2 * label->margin() - std::max(0, label->indent());
        if (const auto *elided = qobject_cast<const TElidedLabel *>(label)) {
            if (!elided->IsElided())
                return;
            const int needed = QFontMetrics(elided->ShownFont()).horizontalAdvance(text);
            if (elided->MostLines() > 1)
                Fault(label, text, QStringLiteral("cut on %1 line(s) where it may take %2 (needs %3 px, has %4)")
                                       .arg(elided->ShownLines().size())
                                       .arg(elided->MostLines())
                                       .arg(needed)
                                       .arg(room));
            else if (needed <= ScreenCheck::SaneRoom)
                Fault(label, text, QStringLiteral("cut, needs %1 px, has %2").arg(needed).arg(room));
            else if (!label->toolTip().contains(text))
                Fault(label, text, QStringLiteral("cut without its whole text in its hint"));
            return;
        }
        const bool rich = label->textFormat() == Qt::RichText
            || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
        if (rich) {
            if (label->wordWrap())
                return;
            QTextDocument document;
            document.setDefaultFont(label->font());
            document.setDocumentMargin(0);
            document.setHtml(text);
            Needs(label, document.toPlainText(), int(document.idealWidth()), room);
            return;
        }
        if (label->wordWrap()) {
            for (const QString &word : text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
                Needs(label, word, metrics.horizontalAdvance(word), room);
            if (label->heightForWidth(label->width()) > label->height())
                Fault(label, text, QStringLiteral("its lines need %1 px of height, it has %2")
                                       .arg(label->heightForWidth(label->width()))
                                       .arg(label->height()));
            return;
        }
        Needs(label, text, widestLine(metrics, text), room);
        const int lines = int(text.count(QLatin1Char('\n'))) + 1;
        if (metrics.height() * lines > label->contentsRect().height() + 2)
            Fault(label, text, QStringLiteral("needs %1 px of height, has %2").arg(metrics.height() * lines).arg(label->contentsRect().height()));
    }

    void CheckTabs(const QTabBar *tabs)
    {
        // A strip that needs its arrows hides tabs the cashier must scroll to.
        int stripNeeds = 0;
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->isTabVisible(i))
                stripNeeds += tabNeeds(tabs, i);
        for (const QToolButton *arrow : tabs->findChildren<QToolButton *>(Qt::FindDirectChildrenOnly))
            if (arrow->isVisible()) {
                Fault(tabs, tabTexts(tabs), QStringLiteral("needs its arrows: the tabs need %1 px, it has %2").arg(stripNeeds).arg(tabs->width()));
                break;
            }
        for (int i = 0; i < tabs->count(); ++i) {
            if (!tabs->isTabVisible(i))
                continue;
            const QRect tab = tabs->tabRect(i);
            if (!tabs->rect().intersects(tab))
                continue; // scrolled out of the strip
            const QString text = shownText(tabs->tabText(i));
            int needed = tabs->fontMetrics().horizontalAdvance(text) + ButtonPadding;
            if (!tabs->tabIcon(i).isNull())
                needed += tabs->iconSize().width() + 4;
            Needs(tabs, text, needed, tab.width());
            // A tab the strip made narrower than it asks is painted with its text cut.
            if (!text.isEmpty() && tab.width() < tabNeeds(tabs, i))
                Fault(tabs, text, QStringLiteral("tab cut: needs %1 px, has %2").arg(tabNeeds(tabs, i)).arg(tab.width()));
        }
    }

    // The width a tab asks for its whole caption, as the style sizes a tab.
    static int tabNeeds(const QTabBar *tabs, int i)
    {
        QStyleOptionTab option;
        option.initFrom(tabs);
        option.shape = tabs->shape();
        option.text = tabs->tabText(i);
        const int space = tabs->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, &option, tabs);
        const int icon = tabs->tabIcon(i).isNull() ? 0 : tabs->iconSize().width() + 4;
        const QSize contents(tabs->fontMetrics().size(Qt::TextShowMnemonic, option.text).width() + icon + space,
                             tabs->fontMetrics().height());
        return tabs->style()->sizeFromContents(QStyle::CT_TabBarTab, &option, contents, tabs).width();
    }

    static QString tabTexts(const QTabBar *tabs)
    {
        QStringList texts;
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->isTabVisible(i))
                texts << shownText(tabs->tabText(i));
        return texts.join(QStringLiteral(", "));
    }

    // The whole text of a field against the room its frame, margins and the buttons inside it
    // leave: a field shows only part of a longer text, the rest scrolled away.
    void CheckLineEdit(const QLineEdit *edit)
    {
        const QString text = edit->text().isEmpty() ? edit->placeholderText() : edit->text();
        if (text.isEmpty() || edit->echoMode() != QLineEdit::Normal)
            return;
        QStyleOptionFrame option;
        option.initFrom(edit);
        option.rect = edit->rect();
        option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
        QRect room = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
        const QMargins margins = edit->textMargins();
        room.adjust(margins.left(), margins.top(), -margins.right(), -margins.bottom());
        // A button standing inside the field (its clear button) covers what lies under it.
        for (const QWidget *inside : edit->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (inside->isVisible() && inside->geometry().intersects(room) && inside->geometry().left() > room.center().x())
                room.setRight(std::min(room.right(), inside->geometry().left() - 1));
        // The field's own margin beside its text.
        constexpr int FieldTextMargin = 2;
        const int needed = edit->fontMetrics().horizontalAdvance(text);
        // As a label: a long text may give way with its whole text in the field's hint.
        if (needed > ScreenCheck::SaneRoom && edit->toolTip().contains(text))
            return;
        Needs(edit, text, needed, room.width() - 2 * FieldTextMargin);
    }

    // Each row a list or tree shows: its text in the font it is painted in, against the rect
    // the view paints it into (a table is judged by its columns).
    void CheckItemView(const QAbstractItemView *view)
    {
        const QAbstractItemModel *model = view->model();
        if (!model || qobject_cast<const QTableView *>(view))
            return;
        const QRect viewport = view->viewport()->rect();
        for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
            const auto *list = qobject_cast<const QListView *>(view);
            const QModelIndex index = model->index(row, list ? list->modelColumn() : 0, view->rootIndex());
            const QRect rect = view->visualRect(index);
            if (!rect.isValid() || !rect.intersects(viewport) || view->indexWidget(index))
                continue;
            const QString text = index.data().toString();
            if (text.isEmpty())
                continue;
            QStyleOptionViewItem option;
            option.initFrom(view);
            option.font = view->font();
            if (const QVariant font = index.data(Qt::FontRole); font.isValid())
                option.font = font.value<QFont>();
            option.fontMetrics = QFontMetrics(option.font);
            option.decorationSize = view->iconSize();
            option.features = QStyleOptionViewItem::HasDisplay;
            if (index.data(Qt::DecorationRole).isValid())
                option.features |= QStyleOptionViewItem::HasDecoration;
            option.text = text;
            const int needed = view->itemDelegateForIndex(index)->sizeHint(option, index).width();
            if (needed <= rect.width())
                continue;
            if (needed > ScreenCheck::SaneRoom && index.data(Qt::ToolTipRole).toString().contains(text))
                continue; // a long text cut, whole in its hint
            Fault(view, text, QStringLiteral("row %1 needs %2 px, has %3").arg(row).arg(needed).arg(rect.width()));
        }
    }

    void CheckCombo(const QComboBox *combo)
    {
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.editable = combo->isEditable();
        const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
        const QString text = combo->currentText();
        Needs(combo, text, combo->fontMetrics().horizontalAdvance(text), field.width());
    }

    void CheckTable(const QTableView *grid)
    {
        const QAbstractItemModel *model = grid->model();
        if (!model)
            return;
        const QHeaderView *header = grid->horizontalHeader();
        const QRect viewport = grid->viewport()->rect();
        const auto *own = qobject_cast<const TTLGridHeader *>(header);
        QFont bold = header->font();
        bold.setBold(true);
        for (int column = 0; column < model->columnCount(); ++column) {
            if (grid->isColumnHidden(column) || grid->columnWidth(column) == 0)
                continue;
            const int x = grid->columnViewportPosition(column);
            if (x + grid->columnWidth(column) <= 0 || x >= viewport.width())
                continue; // scrolled out of sight
            if (header->isVisible()) {
                const QString caption = model->headerData(column, Qt::Horizontal).toString();
                if (!caption.isEmpty())
                    Needs(header, caption,
                          QFontMetrics(bold).horizontalAdvance(caption) + 2 * CellPadding + (own ? own->filterButtonRoom(column) : 0),
                          header->sectionSize(header->visualIndex(column) >= 0 ? column : column));
            }
            const int first = std::max(0, grid->rowAt(0));
            int last = grid->rowAt(viewport.height() - 1);
            if (last < 0)
                last = model->rowCount() - 1;
            for (int row = first; row <= last; ++row) {
                if (grid->isRowHidden(row) || grid->columnSpan(row, column) > 1)
                    continue;
                const QModelIndex index = model->index(row, column);
                const QString text = index.data().toString();
                if (text.isEmpty() || index.data(Qt::DecorationRole).isValid())
                    continue;
                const QVariant font = index.data(Qt::FontRole);
                const QFontMetrics metrics(font.isValid() ? font.value<QFont>() : grid->font());
                const int needed = widestLine(metrics, text) + CellPadding;
                if (needed <= grid->columnWidth(column))
                    continue;
                if (needed > ScreenCheck::SaneRoom && index.data(Qt::ToolTipRole).toString().contains(text))
                    continue; // a long name cut, whole in its hint
                Fault(grid, text, QStringLiteral("cell of column %1 needs %2 px, has %3").arg(column).arg(needed).arg(grid->columnWidth(column)));
            }
        }
    }

    void CheckText(const QWidget *widget)
    {
        CheckReadableSize(widget);
        if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
            CheckButton(button);
        else if (const auto *label = qobject_cast<const QLabel *>(widget))
            CheckLabel(label);
        else if (const auto *tabs = qobject_cast<const QTabBar *>(widget))
            CheckTabs(tabs);
        else if (const auto *combo = qobject_cast<const QComboBox *>(widget))
            CheckCombo(combo);
        else if (const auto *grid = qobject_cast<const QTableView *>(widget))
            CheckTable(grid);
        else if (const auto *edit = qobject_cast<const QLineEdit *>(widget))
            CheckLineEdit(edit);
        else if (const auto *view = qobject_cast<const QAbstractItemView *>(widget))
            CheckItemView(view);
    }

    // A text written so small that it no longer reads at a glance, to make it fit.
    void CheckReadableSize(const QWidget *widget)
    {
        const QString text = TextOf(widget);
        if (text.trimmed().isEmpty())
            return;
        const auto *elided = qobject_cast<const TElidedLabel *>(widget);
        const QFont font = elided ? elided->ShownFont() : widget->font();
        if (font.pointSizeF() > 0 && font.pointSizeF() < ScreenCheck::ReadablePointSize)
            Fault(widget, text, QStringLiteral("written at %1 pt, below the readable %2 pt")
                                    .arg(font.pointSizeF())
                                    .arg(ScreenCheck::ReadablePointSize));
    }

    // The texts a widget paints itself, each as a label's text is judged: never written below
    // the readable size, a short one never cut, a longer one cut only with its whole text in
    // its hint.
    void CheckPaintedTexts(const QWidget *widget)
    {
        const auto *painter = dynamic_cast<const IPaintsTexts *>(widget);
        if (!painter)
            return;
        for (const TPaintedText &painted : painter->PaintedTexts()) {
            if (painted.Text.trimmed().isEmpty())
                continue;
            if (painted.Font.pointSizeF() > 0 && painted.Font.pointSizeF() < ScreenCheck::ReadablePointSize)
                Fault(widget, painted.Text, QStringLiteral("painted at %1 pt, below the readable %2 pt")
                                                .arg(painted.Font.pointSizeF())
                                                .arg(ScreenCheck::ReadablePointSize));
            if (!painted.Cut)
                continue;
            const int needed = QFontMetrics(painted.Font).horizontalAdvance(painted.Text);
            if (needed <= ScreenCheck::SaneRoom)
                Fault(widget, painted.Text, QStringLiteral("painted cut, needs %1 px, has %2").arg(needed).arg(painted.Rect.width()));
            else if (!painted.Hint.contains(painted.Text))
                Fault(widget, painted.Text, QStringLiteral("painted cut without its whole text in its hint"));
        }
    }

    QString TextOf(const QWidget *widget) const
    {
        if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
            return shownText(button->text());
        if (const auto *label = qobject_cast<const QLabel *>(widget))
            return label->text();
        if (const auto *combo = qobject_cast<const QComboBox *>(widget))
            return combo->currentText();
        if (const auto *edit = qobject_cast<const QLineEdit *>(widget))
            return edit->text().isEmpty() ? edit->placeholderText() : edit->text();
        return {};
    }

private:
    QString fScreen;
    QStringList &fFaults;
};


// Whether the layout of `layout` (or one nested in it) places `widget`.
bool places(const QLayout *layout, const QWidget *widget)
{
    for (int i = 0; layout && i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (item->widget() == widget || (item->layout() && places(item->layout(), widget)))
            return true;
    }
    return false;
}

// The panel a widget floats in over the screen beneath it: a form or dialog shown over the
// window, a popup or a badge its owner placed over a laid-out panel (a container its parent's
// layout does not place); the window itself for what is laid out in it.
const QWidget *layerOf(const QWidget *widget, const QWidget *window)
{
    for (const QWidget *at = widget; at && at != window; at = at->parentWidget()) {
        if (at->inherits("TFormBase"))
            return at;
        const QWidget *parent = at->parentWidget();
        const bool container = !qobject_cast<const QLabel *>(at) && !qobject_cast<const QAbstractButton *>(at);
        if (container && parent && parent->layout() && !places(parent->layout(), at))
            return at;
    }
    return window;
}

// Whether `a` is painted over `b` (neither holds the other): of the two children of their
// nearest common ancestor that lead to them, the one raised last.
bool paintedOver(const QWidget *a, const QWidget *b)
{
    const QWidget *common = a->parentWidget();
    while (common && !common->isAncestorOf(b))
        common = common->parentWidget();
    const auto childOn = [common](const QWidget *w) {
        while (w->parentWidget() != common)
            w = w->parentWidget();
        return w;
    };
    if (!common)
        return false;
    const QObjectList &order = common->children();
    return order.indexOf(childOn(a)) > order.indexOf(childOn(b));
}

// Where a label's text or a button's caption is painted, in the widget's own coordinates (an
// empty rect for a widget that paints no text of its own).
QRect textRectOf(const QWidget *widget)
{
    if (const auto *label = qobject_cast<const QLabel *>(widget)) {
        const QString text = label->text();
        const bool rich = label->textFormat() == Qt::RichText
            || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
        if (text.isEmpty() || rich)
            return {};
        const int inset = label->margin() + std::max(0, label->indent());
        const QRect room = label->contentsRect().adjusted(inset, label->margin(), -inset, -label->margin());
        const auto *elided = qobject_cast<const TElidedLabel *>(label);
        const QFontMetrics metrics(elided ? elided->ShownFont() : label->font());
        const QString shown = elided ? elided->ShownLines().join(QLatin1Char('\n')) : text;
        const QRect bounds = metrics.boundingRect(room, int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0), shown);
        return bounds & room;
    }
    const auto *button = qobject_cast<const QAbstractButton *>(widget);
    if (!button || qobject_cast<const QCheckBox *>(button) || qobject_cast<const QRadioButton *>(button))
        return {};
    const QString text = shownText(button->text());
    const auto *tool = qobject_cast<const QToolButton *>(button);
    // A tool button without an icon shows its caption whatever its style.
    if (text.trimmed().isEmpty() || (tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly && !button->icon().isNull()))
        return {};
    // A caption stands in the middle of its button, beside its icon.
    QRect room = button->rect().adjusted(4, 4, -4, -4);
    if (const auto *own = qobject_cast<const TTLButton *>(button))
        room.setRight(room.right() - own->CaptionReserve());
    if (!button->icon().isNull() && (!tool || tool->toolButtonStyle() == Qt::ToolButtonTextBesideIcon))
        room.setLeft(room.left() + button->iconSize().width() + 4);
    const QFontMetrics metrics = button->fontMetrics();
    const QSize size(widestLine(metrics, text), metrics.height() * int(text.count(QLatin1Char('\n')) + 1));
    return QStyle::alignedRect(button->layoutDirection(), Qt::AlignCenter, size.boundedTo(room.size()), room);
}

// Whether `over`, or a panel it lies in that does not hold `under`, lets a touch through.
bool passesTouch(const QWidget *over, const QWidget *under)
{
    for (const QWidget *at = over; at && !at->isAncestorOf(under); at = at->parentWidget())
        if (at->testAttribute(Qt::WA_TransparentForMouseEvents))
            return true;
    return false;
}

// Every control of one window: its text, whether a panel cuts it, and whether another stands
// over it where the window shows them both.
void checkWindow(const QWidget *window, Judge &judge)
{
    QList<Shown> controls;
    // Parents come before their children, so each widget's visible part is its parent's cut to
    // its own rect; what a scrolling view's edge hides is scrolled away, not cut.
    QHash<const QWidget *, Shown> shown;
    shown.insert(window, {window, window->rect(), window->rect(), nullptr});
    for (const QWidget *widget : window->findChildren<QWidget *>()) {
        if (widget->isWindow() || !widget->isVisible())
            continue;
        const auto parent = shown.constFind(widget->parentWidget());
        if (parent == shown.cend())
            continue;
        Shown item{widget, rectIn(widget, window), {}, nullptr};
        item.visible = item.rect & parent->visible;
        if (reachesOut(widget->parentWidget(), parent->rect, item.rect))
            item.cutBy = widget->parentWidget();
        else if (item.visible != item.rect && parent->cutBy) {
            // Cut where its panel is, by the same edge: not where a scrolling view beneath that
            // edge hides it.
            const auto cutter = shown.constFind(parent->cutBy);
            if (cutter != shown.cend() && reachesOut(parent->cutBy, cutter->rect, item.rect))
                item.cutBy = parent->cutBy;
        }
        shown.insert(widget, item);
        if (!item.visible.isEmpty())
            judge.CheckPaintedTexts(widget);
        // A tab strip's own scroll buttons are the strip's part, judged with it.
        const bool stripPart = qobject_cast<const QTabBar *>(widget->parentWidget());
        if (!item.visible.isEmpty() && isControl(widget) && !stripPart)
            controls.append(item);
    }
    // A control is judged cut once, where the cut begins: a control inside a cut control is
    // judged by that control's cut, and a control inside a cut panel (a dialog higher than the
    // window) by the panel's edge.
    QSet<const QWidget *> cut;
    auto insideCut = [&cut](const Shown &control) {
        for (const QWidget *at = control.widget->parentWidget(); at && at != control.cutBy; at = at->parentWidget())
            if (cut.contains(at))
                return true;
        return false;
    };
    for (const Shown &control : controls) {
        const bool cutHere = control.cutBy
            && (control.cutBy == control.widget->parentWidget() || control.visible != control.rect);
        if (cutHere && !insideCut(control)) {
            cut.insert(control.widget);
            judge.Fault(control.widget, judge.TextOf(control.widget),
                        QStringLiteral("cut by the edge of %1 (%2x%3 of %4x%5 shown)")
                            .arg(ScreenCheck::PathOf(control.cutBy))
                            .arg(control.visible.width())
                            .arg(control.visible.height())
                            .arg(control.rect.width())
                            .arg(control.rect.height()));
        }
        judge.CheckText(control.widget);
    }
    // A badge, a mark or a button over a text hides what it covers of the text: a control held
    // by a text's own button (a count on its caption), or drawn over a text beside it.
    for (const Shown &under : controls) {
        const QRect ownText = textRectOf(under.widget);
        if (ownText.isEmpty())
            continue;
        const QRect text = QRect(under.rect.topLeft() + ownText.topLeft(), ownText.size()) & under.visible;
        for (const Shown &over : controls) {
            if (over.widget == under.widget || over.widget->isAncestorOf(under.widget))
                continue;
            const QRect covered = over.visible & text;
            if (covered.isEmpty())
                continue;
            const bool held = under.widget->isAncestorOf(over.widget);
            if (!held) {
                if (!paintedOver(over.widget, under.widget))
                    continue;
                if (const QWidget *layer = layerOf(over.widget, window); layer != window && !layer->isAncestorOf(under.widget))
                    continue; // a popup or dialog over the screen
            }
            judge.Fault(under.widget, judge.TextOf(under.widget),
                        QStringLiteral("its text covered by %1 \"%2\" (%3x%4 px)")
                            .arg(ScreenCheck::PathOf(over.widget), judge.TextOf(over.widget))
                            .arg(covered.width())
                            .arg(covered.height()));
        }
    }
    for (qsizetype i = 0; i < controls.size(); ++i) {
        const Shown &a = controls[i];
        for (qsizetype j = i + 1; j < controls.size(); ++j) {
            const Shown &b = controls[j];
            const QRect shared = a.visible & b.visible;
            if (shared.isEmpty() || a.widget->isAncestorOf(b.widget) || b.widget->isAncestorOf(a.widget))
                continue;
            const bool aOnTop = paintedOver(a.widget, b.widget);
            const Shown &over = aOnTop ? a : b;
            const Shown &under = aOnTop ? b : a;
            // A text laid on a control, passing its touch to the control beneath, is the
            // control's caption.
            if (passesTouch(over.widget, under.widget))
                continue;
            // A small control set on a touch area (a button with no caption of its own, its
            // texts laid on it) that holds it whole: the minus on a product's tile.
            if (const auto *area = qobject_cast<const QAbstractButton *>(under.widget);
                area && area->text().isEmpty() && under.rect.contains(over.rect))
                continue;
            // A popup, a dialog or a badge stands over the screen beneath it on purpose.
            if (const QWidget *layer = layerOf(over.widget, window); layer != window && !layer->isAncestorOf(under.widget))
                continue;
            judge.Fault(under.widget, judge.TextOf(under.widget),
                        QStringLiteral("under %1 \"%2\" (%3x%4 px shared)")
                            .arg(ScreenCheck::PathOf(over.widget), judge.TextOf(over.widget))
                            .arg(shared.width())
                            .arg(shared.height()));
        }
    }
}

} // namespace

ScreenCheck::ScreenCheck(QRect screen)
    : fScreen(screen)
{
}

QString ScreenCheck::PathOf(const QWidget *widget)
{
    QStringList parts;
    for (const QWidget *at = widget; at; at = at->isWindow() ? nullptr : at->parentWidget()) {
        const QString name = at->objectName();
        parts.prepend(name.isEmpty() ? QString::fromLatin1(at->metaObject()->className()) : name);
    }
    return parts.join(QLatin1Char('/')) + QStringLiteral(" (") + QString::fromLatin1(widget->metaObject()->className())
        + QLatin1Char(')');
}

QStringList ScreenCheck::Faults(const QString &screen) const
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();
    QStringList faults;
    Judge judge(screen, faults);
    for (const QWidget *window : QApplication::topLevelWidgets()) {
        if (!window->isVisible() || window->inherits("QTipLabel"))
            continue;
        // The window's own rectangle: the offscreen platform reports a frame it never draws.
        const QRect shown(window->frameGeometry().topLeft(), window->size());
        if (!fScreen.contains(shown))
            judge.Fault(window, window->windowTitle(),
                        QStringLiteral("window at %1,%2 %3x%4 leaves the screen %5x%6")
                            .arg(shown.x())
                            .arg(shown.y())
                            .arg(shown.width())
                            .arg(shown.height())
                            .arg(fScreen.width())
                            .arg(fScreen.height()));
        checkWindow(window, judge);
    }
    return faults;
}

ScreenOfSize::ScreenOfSize(QSize size)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    fPrevious = screen->geometry();
    QWindowSystemInterface::handleScreenGeometryChange(screen, QRect(QPoint(0, 0), size), QRect(QPoint(0, 0), size));
    QCoreApplication::processEvents();
}

ScreenOfSize::~ScreenOfSize()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    QWindowSystemInterface::handleScreenGeometryChange(screen, fPrevious, fPrevious);
    QCoreApplication::processEvents();
}

QRect ScreenOfSize::Available() const
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

} // namespace testsupport
