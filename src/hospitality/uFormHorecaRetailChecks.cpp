/*
 * Shows the open table checks as a scrolling list of cards, sorted by the chosen order, filtered
 * to the own or all accounts, and narrowed by a search text. It works directly on the shared
 * TableHorecaTableTransactions of dmHorecaAndRetail: it changes that table's index and filter, and
 * the destructor restores the index and removes the filter. LoadData fetches the transactions and
 * then Bind rebuilds every card from the filtered rows. Picking a card sends the order id and
 * closes the dialog, and a book-back message reloads the list. The sort and account choices are
 * kept in the hospitality settings.
 */
#include "hospitality/uFormHorecaRetailChecks.h"

#include "core/VeltrixRest.h"
#include "core/Helpers.h"
#include "core/uDmMain.h"
#include "hospitality/HorecaRetailRules.h"
#include "hospitality/HorecaSettings.h"
#include "hospitality/uDmHorecaRetail.h"
#include "hospitality/uFrameHorecaRetailCheck.h"
#include "platform/MemTable.h"
#include "platform/TMsg.h"
#include "ui/TLComponents.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QScroller>
#include <QVBoxLayout>

namespace {

// Null while the hospitality module does not exist; every caller checks for it.
MemTable *ChecksTable()
{
    return dmHorecaAndRetail ? dmHorecaAndRetail->TableHorecaTableTransactions : nullptr;
}

} // namespace

TFormHorecaRetailChecks::TFormHorecaRetailChecks(QWidget *parent) : TDialogBase(parent)
{
    setObjectName(QStringLiteral("FormHorecaRetailChecks"));
    SetCaption(QStringLiteral("Openstaande tafel rekeningen"));
    resize(1000, 680);
    btnYes->setText(QStringLiteral("Sluiten"));
    btnNo->hide();

    auto *layout = new QVBoxLayout(LayoutContent);
    auto *toolbar = new QHBoxLayout();
    cmbSorting = new QComboBox(LayoutContent);
    cmbSorting->setObjectName(QStringLiteral("cmbSorting"));
    cmbSorting->addItems({QStringLiteral("Standaard gesorteerd"), QStringLiteral("Tafel naam"),
                          QStringLiteral("Datum / tijd"), QStringLiteral("Bedrag"), QStringLiteral("Tafel zone")});
    tbSearchEdit = new QLineEdit(LayoutContent);
    tbSearchEdit->setObjectName(QStringLiteral("tbSearchEdit"));
    tbSearchEdit->setPlaceholderText(QStringLiteral("(Org)naam, E-mail"));
    tbSearchEdit->setMinimumWidth(160);
    btnClearShowSearchEdit = new QPushButton(QStringLiteral("✕"), LayoutContent);
    btnClearShowSearchEdit->setObjectName(QStringLiteral("btnClearShowSearchEdit"));
    btnClearShowSearchEdit->setToolTip(QStringLiteral("Zoektekst wissen"));
    btnDeleteEmptyOrderTable = new QPushButton(QStringLiteral("Verwijder lege boeking"), LayoutContent);
    btnDeleteEmptyOrderTable->setObjectName(QStringLiteral("btnDeleteEmptyOrderTable"));
    btnOwnAccount = new QPushButton(QStringLiteral("Deze gebruiker"), LayoutContent);
    btnOwnAccount->setObjectName(QStringLiteral("btnOwnAccount"));
    btnAllAccount = new QPushButton(QStringLiteral("Iedereen"), LayoutContent);
    btnAllAccount->setObjectName(QStringLiteral("btnAllAccount"));
    auto *accounts = new QButtonGroup(this);
    for (QPushButton *b : {btnOwnAccount, btnAllAccount}) {
        b->setCheckable(true);
        accounts->addButton(b);
    }
    btnShowListRefresh = new QPushButton(QStringLiteral("Vernieuwen"), LayoutContent);
    btnShowListRefresh->setObjectName(QStringLiteral("btnShowListRefresh"));
    // Sorting and search on one row, the actions on the next: at the window's minimum the
    // dialog is narrow and one row would cut the buttons' texts.
    toolbar->addWidget(cmbSorting);
    toolbar->addWidget(tbSearchEdit, 1);
    toolbar->addWidget(btnClearShowSearchEdit);
    layout->addLayout(toolbar);
    auto *actions = new QHBoxLayout();
    actions->addWidget(btnOwnAccount);
    actions->addWidget(btnAllAccount);
    actions->addStretch();
    actions->addWidget(btnDeleteEmptyOrderTable);
    actions->addWidget(btnShowListRefresh);
    layout->addLayout(actions);

    auto *cards = new QWidget();
    fCardList = new QVBoxLayout(cards);
    fCardList->setSpacing(10);
    fCardList->addStretch();
    lblNothingFound = new QLabel(QStringLiteral("Geen openstaande rekeningen gevonden."), cards);
    lblNothingFound->setObjectName(QStringLiteral("lblNothingFound"));
    lblNothingFound->setAlignment(Qt::AlignCenter);
    fCardList->insertWidget(0, lblNothingFound);
    VertScrollBoxChecks = new QScrollArea(LayoutContent);
    VertScrollBoxChecks->setObjectName(QStringLiteral("VertScrollBoxChecks"));
    VertScrollBoxChecks->setWidgetResizable(true);
    QScroller::grabGesture(VertScrollBoxChecks->viewport(), QScroller::LeftMouseButtonGesture);
    VertScrollBoxChecks->setWidget(cards);
    layout->addWidget(VertScrollBoxChecks, 1);

    lblNothingFound->hide();
    // The dialog re-sorts a table it does not own, so the original index is kept for the
    // destructor.
    if (MemTable *checks = ChecksTable())
        fOrginalIndexFields = checks->indexFieldNames();
    // The stored index is clamped to the five sort items 0 to 4. Because the signal is connected
    // only afterwards, restoring it neither stores it again nor runs Bind.
    cmbSorting->setCurrentIndex(qBound(0, HorecaSetting(QStringLiteral("TableChecksAllSortIndex")).toInt(), 4));
    ApplySorting();
    connect(cmbSorting, &QComboBox::currentIndexChanged, this, [this](int index) {
        StoreHorecaSetting(QStringLiteral("TableChecksAllSortIndex"), index);
        Bind();
    });
    (HorecaSetting(QStringLiteral("TableChecksAllAccounts")).toBool() ? btnAllAccount : btnOwnAccount)->setChecked(true);
    connect(accounts, &QButtonGroup::buttonClicked, this, [this] {
        StoreHorecaSetting(QStringLiteral("TableChecksAllAccounts"), btnAllAccount->isChecked());
        Bind();
    });
    connect(tbSearchEdit, &QLineEdit::textChanged, this, [this] { Bind(); });
    connect(btnClearShowSearchEdit, &QPushButton::clicked, this, [this] {
        tbSearchEdit->clear();
        tbSearchEdit->setFocus();
    });
    connect(btnShowListRefresh, &QPushButton::clicked, this, [this] { StartLoadData(); });
    connect(btnDeleteEmptyOrderTable, &QPushButton::clicked, this, [this] {
        // The scroll position is kept so that Bind returns to it after the book-back reload.
        fLastViewportPosition = VertScrollBoxChecks->verticalScrollBar()->value();
        TMsg::Send(TBookbackEmptyReservationMessage{});
    });
    // Right from the start: an empty booking may already be loaded.
    UpdateDeleteButton();

    // The message callbacks and the load callback can run after the dialog is gone. The QPointer
    // is null then and they do nothing.
    QPointer<TFormHorecaRetailChecks> self(this);
    fBookbackMessageId = TMsg::Subscribe<TBookbackMessage>([self](const TBookbackMessage &) {
        if (self)
            self->StartLoadData();
    });
    fOrderIsLoadedId = TMsg::Subscribe<TOrderIsLoaded>([self](const TOrderIsLoaded &) {
        if (!self)
            return;
        self->HideBusyMask();
        self->UpdateDeleteButton();
    });
}

TFormHorecaRetailChecks::~TFormHorecaRetailChecks()
{
    TMsg::Unsubscribe<TBookbackMessage>(fBookbackMessageId);
    TMsg::Unsubscribe<TOrderIsLoaded>(fOrderIsLoadedId);
    // The table outlives the dialog, so its sort order is restored and its filter removed.
    if (MemTable *checks = ChecksTable()) {
        checks->setIndexFieldNames(fOrginalIndexFields);
        checks->setFiltered(false);
        checks->setFilterPredicate({});
    }
}

void TFormHorecaRetailChecks::UpdateDeleteButton()
{
    // Only an order without lines can be booked back as an empty booking.
    btnDeleteEmptyOrderTable->setEnabled(dmMain && dmMain->OrderIsBusy() && dmMain->TableOrderDetails->isActive()
                                         && dmMain->TableOrderDetails->isEmpty());
}

void TFormHorecaRetailChecks::LoadData()
{
    if (!dmHorecaAndRetail) {
        TDialogBase::LoadData();
        return;
    }
    ShowBusyMask(true, QString());
    QPointer<TFormHorecaRetailChecks> self(this);
    // Loads the checks without areas and tables; the callback ends the busy mask and rebuilds the
    // cards.
    dmHorecaAndRetail->LoadHorecaTableTransactions(
        [self] {
            if (!self)
                return;
            self->HideBusyMask();
            self->Bind();
            self->TDialogBase::LoadData();
        },
        false);
}

void TFormHorecaRetailChecks::ApplySorting()
{
    MemTable *checks = ChecksTable();
    // OpenBillsSortIndexFields maps the combo index to index fields, which are set only when they
    // differ from the current ones.
    const QString fields = OpenBillsSortIndexFields(cmbSorting->currentIndex());
    if (checks && checks->indexFieldNames() != fields)
        checks->setIndexFieldNames(fields);
}

void TFormHorecaRetailChecks::ApplyFilter()
{
    MemTable *checks = ChecksTable();
    if (!checks)
        return;
    // The account is empty when all accounts are chosen, when there is no main module, or when the
    // account table is empty. With "own" still on, an empty account lets only checks with an empty
    // account name through.
    const QString account = btnAllAccount->isChecked() || !dmMain || DataSetIsEmpty(dmMain->TableAccount)
                                ? QString()
                                : dmMain->TableAccount->asString(QStringLiteral("name")).trimmed();
    const bool own = !btnAllAccount->isChecked();
    const QString search = tbSearchEdit->text();
    // The filter is turned off while its predicate is replaced, then back on.
    checks->setFiltered(false);
    // The texts are compared as plain text: "%", "_" and quotes are what they are.
    checks->setFilterPredicate([account, own, search](const RecordView &record) {
        // Rows without a running check (TransactionId 0) never show. The search text goes through
        // CheckMatchesOpenBillsFilter.
        return record.asInteger(QStringLiteral("TransactionId")) > 0
               && (!own || record.asString(QStringLiteral("AccountName")).compare(account, Qt::CaseInsensitive) == 0)
               && CheckMatchesOpenBillsFilter(record, QString(), search);
    });
    checks->setFiltered(true);
}

void TFormHorecaRetailChecks::Bind()
{
    MemTable *checks = ChecksTable();
    if (!checks)
        return;
    ApplySorting();
    ApplyFilter();
    // All old cards are deleted and rebuilt with screen updates off, so the list is not redrawn
    // for each card.
    setUpdatesEnabled(false);
    qDeleteAll(fListChecks);
    fListChecks.clear();
    lblNothingFound->hide();
    QPointer<TFormHorecaRetailChecks> self(this);
    for (int row = 0; checks->isActive() && row < checks->recordCount(); ++row) {
        auto *card = new TFrameHorecaRetailCheck(fCardList->parentWidget());
        card->Bind(*checks, row);
        card->GotoOrder = [self](int orderId) {
            if (self)
                self->GotoOrder(orderId);
        };
        // Each card goes before the trailing stretch, which stays last. The "nothing found" label
        // stays first.
        fCardList->insertWidget(fCardList->count() - 1, card);
        fListChecks.append(card);
    }
    setUpdatesEnabled(true);
    // With cards, the scroll position is restored. With none, only the "nothing found" label
    // shows.
    if (!fListChecks.isEmpty())
        VertScrollBoxChecks->verticalScrollBar()->setValue(fLastViewportPosition);
    else
        lblNothingFound->show();
}

void TFormHorecaRetailChecks::GotoOrder(int orderId)
{
    // An order that a locked order blocks is not loaded. The dialog shows why and stays open.
    if (dmMain && dmMain->LockedOrderBlocksLoadOf(orderId)) {
        ShowSimpleMessage(TdmMain::LockedOrderBlocksLoadText());
        return;
    }
    TMsg::Send(TOrderIdMessage{orderId});
    close();
}
