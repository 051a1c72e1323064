/*
 * Builds the products tab: a toolbar with up to four card-sale buttons and a word filter, a grid
 * bound to a private copy of the till's products, and a spare line under the toolbar that takes
 * the card buttons when the tab is too narrow for them. Init decides which card buttons show from
 * the member's options and, for the two wallet buttons, from card types loaded once through the
 * source handed in with SetWalletCardTypesSource. Start refreshes the copy and binds it. Typing
 * swaps the copy's filter for a word predicate and rebinds. A grid click stores the row's id in
 * CurrentShowId and its title in CurrentProductTitle, then calls OnSelectProduct.
 */
#include "sales/uFrameProducts.h"

#include "ui/TLComponents.h"
#include "ui/TLGrids.h"
#include "ui/WidgetHelpers.h"
#include "core/uCommon.h"
#include "core/VeltrixRest.h"
#include "core/uDmMain.h"
#include "platform/MemTable.h"
#include "platform/TMsg.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A function-local static, so the source exists on first use whether it is set before or after the
// frame is built. Until SetWalletCardTypesSource runs, both callbacks are empty, and Init then
// only updates the bar without touching the wallet buttons.
TWalletCardTypesSource &walletCardTypesSource()
{
    static TWalletCardTypesSource source;
    return source;
}

} // namespace

// Replaces the whole source. Init reads it again through walletCardTypesSource, also inside the
// load callback, so it sees a source set after the frame was made.
void SetWalletCardTypesSource(TWalletCardTypesSource source)
{
    walletCardTypesSource() = std::move(source);
}

// Every card button starts hidden, and so does the bar that holds them; Init shows the ones the
// member has. The frame filters the box's events so that Escape clears the filter.
TFrameProducts::TFrameProducts(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("TFrameProducts"));
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);

    auto *toolbar = new TTLToolbar(this);
    fToolbar = toolbar;
    toolbar->setObjectName(QStringLiteral("ToolbarProducts"));
    toolbar->setIsElastic(true);
    buttonBar = new QWidget(this);
    buttonBar->setObjectName(QStringLiteral("buttonBar"));
    auto *buttons = new QHBoxLayout(buttonBar);
    buttons->setContentsMargins(0, 0, 0, 0);
    // Each card button sends its own kind's message when clicked (see SendCardMessage).
    btnDutchCinema = CardButton(QStringLiteral("btnDutchCinema"), QStringLiteral("Nat. Bioscoopbon"), TCardButton::DutchCinema);
    btnMuseumCard = CardButton(QStringLiteral("btnMuseumCard"), QStringLiteral("Museum kaart"), TCardButton::MuseumCard);
    btnWalletAsWalletCard = CardButton(QStringLiteral("btnWalletAsWalletCard"), QStringLiteral("Cadeaubon opladen"),
                                       TCardButton::WalletAsWallet);
    btnWalletAsUnitCard = CardButton(QStringLiteral("btnWalletAsUnitCard"), QStringLiteral("Strippenkaart"),
                                     TCardButton::WalletAsUnit);
    for (QToolButton *button : {btnDutchCinema, btnMuseumCard, btnWalletAsWalletCard, btnWalletAsUnitCard}) {
        buttons->addWidget(button);
        button->hide();
    }
    buttonBar->hide();
    toolbar->AddControl(buttonBar);
    toolbar->AddStretch();
    tbFilterProducts = new QLineEdit(this);
    tbFilterProducts->setObjectName(QStringLiteral("tbFilterProducts"));
    tbFilterProducts->setPlaceholderText(QStringLiteral("Type je filter"));
    KeepFieldHintWhole(tbFilterProducts);
    tbFilterProducts->installEventFilter(this);
    toolbar->AddControl(tbFilterProducts);
    auto *clear = new QToolButton(this);
    clear->setObjectName(QStringLiteral("btnClearFilter"));
    clear->setText(QStringLiteral("X"));
    fClearFilter = clear;
    toolbar->AddControl(clear);
    root->addWidget(toolbar);
    // The card line holds only a trailing stretch. PlaceButtonBar inserts buttonBar at index 0,
    // ahead of that stretch, so the buttons sit at the left.
    fCardLine = new QWidget(this);
    fCardLine->setObjectName(QStringLiteral("CardLine"));
    auto *cardLine = new QHBoxLayout(fCardLine);
    cardLine->setContentsMargins(10, 0, 10, 4);
    cardLine->addStretch(1);
    fCardLine->hide();
    root->addWidget(fCardLine);

    GridProducts = new TTLGrid(this);
    GridProducts->setObjectName(QStringLiteral("GridProducts"));
    root->addWidget(GridProducts, 1);

    // A private table of id, title and walletTypeId. Filtering it never touches the data module's
    // product table, which Start copies into it.
    TableProductsShadow = new MemTable(QStringLiteral("TableProductsShadow"), this);
    TableProductsShadow->addField(QStringLiteral("id"), FieldType::Integer);
    TableProductsShadow->addField(QStringLiteral("title"), FieldType::String, 255);
    TableProductsShadow->addField(QStringLiteral("walletTypeId"), FieldType::Integer);
    // Until the cashier types, the wallet products stay out of the list (their sale goes
    // through the card buttons); a typed filter replaces this, and an emptied box shows all.
    TableProductsShadow->setFilterText(QStringLiteral("WalletTypeId = 0"));
    TableProductsShadow->setFiltered(true);

    // Every change of the text filters again and rebuilds the grid. An emptied box removes the
    // filter entirely, so the wallet products show as well.
    connect(tbFilterProducts, &QLineEdit::textChanged, this, [this](const QString &text) {
        SetProductFilter(text);
        BindProductsGrid();
    });
    connect(clear, &QToolButton::clicked, this, &TFrameProducts::ClearFilter);
    connect(GridProducts, &TTLGrid::CellClick, this, &TFrameProducts::GridProductsCellClick);
}

// A tool-size button has a fixed width. When ButtonTextWidth exceeds that width, the button
// switches to the plain type and is fixed to its text width. The kind is captured by value, so
// each button sends its own.
QToolButton *TFrameProducts::CardButton(const QString &name, const QString &text, TCardButton kind)
{
    auto *button = new TTLButton(text, TTLButtonType::btToolButtonMedium, this);
    button->setObjectName(name);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // A caption the tool size cannot hold gets the width it needs.
    if (ButtonTextWidth(button) > button->width()) {
        button->setTLButtonType(TTLButtonType::tlPlainType);
        button->setFixedWidth(ButtonTextWidth(button));
    }
    connect(button, &QToolButton::clicked, this, [this, kind] { SendCardMessage(kind); });
    return button;
}

// Escape in the filter box clears the filter and is swallowed, so it never reaches the parent
// widgets. Every other event passes on unchanged.
bool TFrameProducts::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == tbFilterProducts && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        ClearFilter();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// ------------------------------------------------------------------------------ card buttons

void TFrameProducts::Init()
{
    // Without card sale, all four buttons are hidden, and UpdateButtonBar then hides the bar with
    // them.
    if (!CardSaleAvailable) {
        for (QToolButton *button : {btnDutchCinema, btnMuseumCard, btnWalletAsWalletCard, btnWalletAsUnitCard})
            button->hide();
        UpdateButtonBar();
        return;
    }
    // The museum button needs both the option and a positive product id; a product id of 0 keeps
    // it hidden.
    MemTable *member = dmMain ? dmMain->TableMember : nullptr;
    btnDutchCinema->setVisible(MemberOptionOf(member, QStringLiteral("HasCardCinemaDutch")));
    btnMuseumCard->setVisible(MemberOptionOf(member, QStringLiteral("HasInterSolve"))
                              && MemberIntegerOf(member, QStringLiteral("MuseaCard_ProductId")) > 0);
    // Without the wallet option, both wallet buttons are hidden, whatever the card types hold.
    if (!MemberOptionOf(member, QStringLiteral("HasVeltrixWallet"))) {
        btnWalletAsWalletCard->hide();
        btnWalletAsUnitCard->hide();
        UpdateButtonBar();
        return;
    }
    // An open types table means they were loaded before, so no new request is made and the wallet
    // buttons keep their current visibility. A missing table or a missing loader also skips the
    // request.
    const TWalletCardTypesSource &source = walletCardTypesSource();
    MemTable *types = source.AvailableCardTypes ? source.AvailableCardTypes() : nullptr;
    // Loaded once per login: the cards module keeps the types until the full reset.
    if (!types || types->isActive() || !source.LoadWalletCardTypes) {
        UpdateButtonBar();
        return;
    }
    // The answer comes later. The QPointer turns the callback into a no-op if the frame was
    // destroyed in the meantime. The source is looked up again inside the callback rather than
    // captured.
    QPointer<TFrameProducts> self(this);
    source.LoadWalletCardTypes([self] {
        if (!self)
            return;
        const TWalletCardTypesSource &source = walletCardTypesSource();
        MemTable *types = source.AvailableCardTypes ? source.AvailableCardTypes() : nullptr;
        // Only a loaded, non-empty table can show wallet buttons. Each one shows only when
        // WalletButtonsFromCardTypes reports its kind, and neither is hidden here.
        if (types && types->isActive() && !types->isEmpty()) {
            const TWalletButtons buttons = WalletButtonsFromCardTypes(*types);
            if (buttons.WalletAsWallet)
                self->btnWalletAsWalletCard->show();
            if (buttons.WalletAsUnit)
                self->btnWalletAsUnitCard->show();
        }
        self->UpdateButtonBar();
    });
}

// The bar shows when at least one card button is not hidden. isHidden is used because isVisible
// would read false for every button inside a bar that is still hidden.
void TFrameProducts::UpdateButtonBar()
{
    bool any = false;
    for (QToolButton *button : {btnDutchCinema, btnMuseumCard, btnWalletAsWalletCard, btnWalletAsUnitCard})
        any = any || !button->isHidden();
    buttonBar->setVisible(any);
    PlaceButtonBar();
}

void TFrameProducts::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    PlaceButtonBar();
}

// oneLine is the width needed to keep everything on one toolbar row: the margins, the bar's hint,
// 120 px for the filter, the clear button and three gaps. Example: margins 10+10, bar 300, clear
// 30 and spacing 6 give 488. A 450 px frame then moves the bar to the card line, while a 500 px
// frame keeps it in the toolbar. A hidden bar always returns to the toolbar, and the card line
// hides.
void TFrameProducts::PlaceButtonBar()
{
    constexpr int LeastFilterWidth = 120;
    const QMargins margins = fToolbar->ContentLayout()->contentsMargins();
    // spacing() is -1 when the layout leaves spacing to the style; the max keeps that value from
    // shrinking the sum.
    const int spacing = std::max(0, fToolbar->ContentLayout()->spacing());
    const int oneLine = margins.left() + margins.right() + buttonBar->sizeHint().width() + LeastFilterWidth
                      + fClearFilter->sizeHint().width() + 3 * spacing;
    const bool own = !buttonBar->isHidden() && width() < oneLine;
    MoveToLine(buttonBar, own ? fCardLine : static_cast<QWidget *>(fToolbar), 0);
    fCardLine->setVisible(own);
}

// The member's cinema and museum show ids are read on every click rather than at Init. The message
// goes out through TMsg with the frame as its sender.
void TFrameProducts::SendCardMessage(TCardButton button)
{
    MemTable *member = dmMain ? dmMain->TableMember : nullptr;
    TMsg::Send(CardButtonMessage(button, MemberIntegerOf(member, QStringLiteral("CardCinemaShowId")),
                                 MemberIntegerOf(member, QStringLiteral("MuseaCard_ShowId"))),
               this);
}

// ---------------------------------------------------------------------------------- products

void TFrameProducts::Start()
{
    // Closing first drops the old rows. The copy is filled only when the data module's table is
    // open; otherwise the copy opens empty, so the grid still binds to an active table.
    TableProductsShadow->close();
    if (dmMain && dmMain->TableProducts()->isActive())
        TableProductsShadow->copyFrom(*dmMain->TableProducts(), false);
    else
        TableProductsShadow->open();
    BindProductsGrid();
}

void TFrameProducts::BindProductsGrid()
{
    // The whole bind is rebuilt on each call. Id comes first and title second, because the click
    // handler reads column 0 for the id and column 1 for the title.
    GridProducts->setFilterDropDown(false);
    TTLGridBindOptions options = AppSettingsBindOptions();
    options.MinColumnWidth = 50;
    options.StretchLastColumn = true;
    TTLGridField title;
    title.FieldName = QStringLiteral("title");
    title.DisplayLabel = QStringLiteral("Product");
    title.DisplayWidth = 150;
    TTLGridField id;
    id.FieldName = QStringLiteral("id");
    options.Fields = {id, title};
    GridProducts->BindGrid(TableProductsShadow, options);
    // The product id is what a click reads; the cashier needs no sight of it.
    GridProducts->SetFieldHidden(QStringLiteral("id"), true);
}

// The column is unused, so a click anywhere on a row picks that row. A cell that is not a strict
// integer is ignored, and nothing is selected.
void TFrameProducts::GridProductsCellClick(int column, int row)
{
    const std::optional<int> productId = StrictInteger(GridProducts->CellText(0, row));
    if (!productId)
        return;
    CurrentShowId = *productId;
    CurrentProductTitle = GridProducts->CellText(1, row);
    if (OnSelectProduct)
        OnSelectProduct();
}

// ------------------------------------------------------------------------------------ filter

void TFrameProducts::SetProductFilter(const QString &text)
{
    // ProductFilterWords splits the text into words. No words (an empty box, or only spaces)
    // removes every filter, so the grid shows all products, wallet products included.
    const QStringList words = ProductFilterWords(text);
    if (words.isEmpty()) {
        RemoveFilter();
        return;
    }
    // The typed words replace the whole filter, the start filter on wallet products included:
    // a product the cashier looks for by name is found whatever its wallet type. They are
    // matched as plain text, never spliced into a filter expression.
    TableProductsShadow->setFiltered(false);
    TableProductsShadow->setFilterText(QString());
    // Filtering is off while the text filter is emptied and the predicate swapped, then switched
    // on again with only the predicate in force.
    TableProductsShadow->setFilterPredicate(
        [words](const RecordView &record) { return ProductTitleMatches(record.asString(QStringLiteral("title")), words); });
    TableProductsShadow->setFiltered(true);
}

// Leaves the copy unfiltered, with no text and no predicate. The start filter on wallet products
// is not restored, so the list then shows wallet products too.
void TFrameProducts::RemoveFilter()
{
    TableProductsShadow->setFiltered(false);
    TableProductsShadow->setFilterText(QString());
    TableProductsShadow->setFilterPredicate({});
}

// Clearing the box fires textChanged, which removes the filter and rebinds once more, except when
// the box was already empty; the explicit RemoveFilter and bind cover that case. Focus returns to
// the box for the next search.
void TFrameProducts::ClearFilter()
{
    RemoveFilter();
    tbFilterProducts->clear();
    tbFilterProducts->setFocus();
    BindProductsGrid();
}
