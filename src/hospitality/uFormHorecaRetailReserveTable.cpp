/*
 * Reserves tables for the current order in two pages on a stacked widget: a table plan with area
 * tabs, table cells and seat-count buttons, and a name page with guest fields and a memo. The
 * selection itself lives in fBooking; the form renders it and forwards touches, seat counts,
 * removals and the final save to it. LoadData fetches the table transactions asynchronously, then
 * picks the area and binds tabs, tables and names. OK first moves from the plan to the name page,
 * then saves, after a confirmation when the booking asks one. A detail drawer and a guest popup
 * float over the pages and are positioned by PlaceOverlays.
 */
#include "hospitality/uFormHorecaRetailReserveTable.h"

#include "core/VeltrixRest.h"
#include "core/Helpers.h"
#include "core/uDmMain.h"
#include "hospitality/HorecaSettings.h"
#include "hospitality/uDmHorecaRetail.h"
#include "hospitality/uFrameHorecaRetailCheck.h"
#include "hospitality/uFrameHorecaRetailReserveTableCell.h"
#include "hospitality/uFrameHorecaTableDetail.h"
#include "platform/MemTable.h"
#include "platform/TMsg.h"
#include "ui/TLComponents.h"
#include "ui/PopupKeys.h"

#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QScroller>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Fixed height of every table cell in the plan grid; the seat-count and "none" buttons use the
// second value.
constexpr int TableCellHeight = 100;
constexpr int GuestCountButtonHeight = 68;

// Builds a frameless, resizable scroll area that takes over content as its widget and scrolls by
// dragging, for touch screens.
QScrollArea *touchScrollArea(const char *name, QWidget *parent, QWidget *content)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setObjectName(QString::fromLatin1(name));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    QScroller::grabGesture(scroll->viewport(), QScroller::LeftMouseButtonGesture);
    scroll->setWidget(content);
    return scroll;
}

// The rows of the checks table that run on one table, oldest first.
QList<int> CheckRowsOfTable(const MemTable &checks, int tableId)
{
    // Rows whose TransactionId is zero or less are skipped, and an inactive table yields an empty
    // list.
    QList<int> rows;
    for (int row = 0; checks.isActive() && row < checks.recordCount(); ++row) {
        if (checks.valueAt(row, QStringLiteral("TableId")).toInt() == tableId
            && checks.valueAt(row, QStringLiteral("TransactionId")).toInt() > 0)
            rows.append(row);
    }
    // A stable sort keeps record order for equal stamps: rows 1 (10:30), 4 (10:30) and 7 (09:00)
    // come out as 7, 1, 4.
    std::stable_sort(rows.begin(), rows.end(), [&checks](int a, int b) {
        return checks.valueAt(a, QStringLiteral("OrderTimeDateStamp")).toDateTime()
               < checks.valueAt(b, QStringLiteral("OrderTimeDateStamp")).toDateTime();
    });
    return rows;
}

} // namespace

TfrmHorecaRetailReserveTable::TfrmHorecaRetailReserveTable(QWidget *parent)
    : TDialogBase(parent), fBooking(dmHorecaAndRetail)
{
    setObjectName(QStringLiteral("frmHorecaRetailReserveTable"));
    resize(1000, 680);
    auto *layout = new QVBoxLayout(LayoutContent);
    layout->setContentsMargins(0, 0, 0, 0);
    TabControlRoommap = new QStackedWidget(LayoutContent);
    TabControlRoommap->setObjectName(QStringLiteral("TabControlRoommap"));
    auto *tablesPage = new QWidget(TabControlRoommap);
    tablesPage->setObjectName(QStringLiteral("TabItemSelectTables"));
    auto *namePage = new QWidget(TabControlRoommap);
    namePage->setObjectName(QStringLiteral("TabNameEntry"));
    TabControlRoommap->addWidget(tablesPage);
    TabControlRoommap->addWidget(namePage);
    layout->addWidget(TabControlRoommap);
    BuildTablesPage(tablesPage);
    BuildNamePage(namePage);
    BuildPopup();

    // The status label goes first in the bottom bar and takes its spare width; it stays hidden
    // until UpdateSelectionStatus has text for it.
    lblStatus = new QLabel(TLButtonBottomBar1);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setWordWrap(true);
    // The label is only placed when the bar's layout is a box layout; otherwise it stays a child
    // of the bar outside any layout.
    if (auto *bar = qobject_cast<QBoxLayout *>(TLButtonBottomBar1->ContentLayout()))
        bar->insertWidget(0, lblStatus, 1);
    lblStatus->hide();

    // The handler holds a QPointer, so a message arriving after the form is gone does nothing.
    fOrderSubcribeId = TMsg::Subscribe<TOrderIsLoaded>([self = QPointer(this)](const TOrderIsLoaded &) {
        if (!self)
            return;
        // UpdateCurrentTransactionId and TakeOverVisitor each pass the other's value back to
        // SetBookingInHand unchanged, so after both run the booking holds the new order id and the
        // new visitor id.
        self->UpdateCurrentTransactionId();
        self->TakeOverVisitor();
        // The plan is rebuilt before names are applied so the names come from the booking as it
        // stands for the newly loaded order.
        self->BindTables();
        self->ApplyNamesOfBookingInHand();
        self->UpdateTitle();
    });

    // The form opens on the plan page with the "next" caption and with seat counts disabled until
    // a table is selected.
    btnYes->setText(fOrginalNextText);
    TabControlRoommap->setCurrentIndex(0);
    DisableGuestCount();
    btnYes->setEnabled(true);
    TakeOverVisitor();
    UpdateCurrentTransactionId();
    // The memo starts as the busy order's note; ApplyNamesOfBookingInHand may replace it once the
    // data is loaded.
    if (dmMain && dmMain->OrderIsBusy())
        MemoOrder->setPlainText(dmMain->TableOrder->asString(QStringLiteral("Note")));
    UpdateTitle();
}

TfrmHorecaRetailReserveTable::~TfrmHorecaRetailReserveTable()
{
    // Ends the subscription taken in the constructor, so the handler is no longer registered for
    // this form.
    TMsg::Unsubscribe<TOrderIsLoaded>(fOrderSubcribeId);
}

void TfrmHorecaRetailReserveTable::BuildTablesPage(QWidget *page)
{
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    TabControlArea = new QTabBar(page);
    TabControlArea->setObjectName(QStringLiteral("TabControlArea"));
    TabControlArea->setFixedHeight(35);
    TabControlArea->setExpanding(false);
    TabControlArea->setElideMode(Qt::ElideNone);
    TabControlArea->setUsesScrollButtons(true);
    pageLayout->addWidget(TabControlArea);
    // Index -1 means no tab is current. Otherwise the area id is stored as the last selected area,
    // which LoadData reads back on the next open, and the plan is rebuilt.
    connect(TabControlArea, &QTabBar::currentChanged, this, [this](int index) {
        if (index < 0)
            return;
        fCurrentAreaId = TabControlArea->tabData(index).toInt();
        StoreHorecaSetting(QStringLiteral("TableAreaIdLastSelected"), fCurrentAreaId);
        BindTables();
    });

    auto *body = new QHBoxLayout();
    pageLayout->addLayout(body, 1);
    fTablesContent = new QWidget();
    fTablesGrid = new QGridLayout(fTablesContent);
    fTablesGrid->setContentsMargins(0, 0, 0, 0);
    fTablesGrid->setSpacing(0);
    sbTables = touchScrollArea("sbTables", page, fTablesContent);
    body->addWidget(sbTables, 1);

    auto *column = new QWidget(page);
    column->setFixedWidth(190);
    auto *columnLayout = new QVBoxLayout(column);
    lblSelectedTable = new QLabel(QStringLiteral("Geen tafel geselecteerd"), column);
    lblSelectedTable->setObjectName(QStringLiteral("lblSelectedTable"));
    lblSelectedTable->setWordWrap(true);
    columnLayout->addWidget(lblSelectedTable);
    LayoutGuestCount = new QWidget(column);
    LayoutGuestCount->setObjectName(QStringLiteral("LayoutGuestCount"));
    fGuestGrid = new QGridLayout(LayoutGuestCount);
    fGuestGrid->setContentsMargins(0, 0, 0, 0);
    fGuestGrid->setSpacing(5);
    columnLayout->addWidget(touchScrollArea("sbGuestCount", column, LayoutGuestCount), 1);
    // Choosing "none" sets the seat count to 0: the table stays selected without a guest count,
    // and this button is shown checked for that count.
    btnNumberOfGuestNone = new QPushButton(QStringLiteral("Aantal gasten\nniet aangeven"), column);
    btnNumberOfGuestNone->setObjectName(QStringLiteral("btnNumberOfGuestNone"));
    btnNumberOfGuestNone->setToolTip(QStringLiteral("Aantal gasten niet aangeven"));
    btnNumberOfGuestNone->setCheckable(true);
    btnNumberOfGuestNone->setFixedHeight(GuestCountButtonHeight);
    connect(btnNumberOfGuestNone, &QPushButton::clicked, this, [this] { SeatCountChosen(0); });
    columnLayout->addWidget(btnNumberOfGuestNone);
    body->addWidget(column);

    // The drawer is a child of the plan page but not in its layout; PlaceOverlays pins it to the
    // page's right edge at full height, over the grid.
    MultiViewDetail = new QFrame(page);
    MultiViewDetail->setObjectName(QStringLiteral("MultiViewDetail"));
    MultiViewDetail->setFrameShape(QFrame::StyledPanel);
    MultiViewDetail->setAutoFillBackground(true);
    MultiViewDetail->setFixedWidth(319);
    auto *drawer = new QVBoxLayout(MultiViewDetail);
    auto *drawerTop = new QHBoxLayout();
    lblTableName = new QLabel(MultiViewDetail);
    lblTableName->setObjectName(QStringLiteral("lblTableName"));
    lblTableName->setWordWrap(true);
    auto *closeDrawer = new QPushButton(QStringLiteral("Sluiten"), MultiViewDetail);
    closeDrawer->setObjectName(QStringLiteral("TLBtnClose"));
    connect(closeDrawer, &QPushButton::clicked, MultiViewDetail, &QWidget::hide);
    drawerTop->addWidget(lblTableName, 1);
    drawerTop->addWidget(closeDrawer);
    drawer->addLayout(drawerTop);
    auto *details = new QWidget();
    fDetailsList = new QVBoxLayout(details);
    fDetailsList->addStretch();
    sbDetails = touchScrollArea("sbDetails", MultiViewDetail, details);
    drawer->addWidget(sbDetails, 1);
    MultiViewDetail->hide();
}

void TfrmHorecaRetailReserveTable::BuildNamePage(QWidget *page)
{
    auto *pageLayout = new QVBoxLayout(page);
    auto *toolbar = new QHBoxLayout();
    btnSeatsAndNameBack = new QPushButton(QStringLiteral("Terug naar tafels"), page);
    btnSeatsAndNameBack->setObjectName(QStringLiteral("btnSeatsAndNameBack"));
    btnClearNameValue = new QPushButton(QStringLiteral("Wissen"), page);
    btnClearNameValue->setObjectName(QStringLiteral("btnClearNameValue"));
    toolbar->addWidget(btnSeatsAndNameBack);
    toolbar->addStretch();
    toolbar->addWidget(btnClearNameValue);
    pageLayout->addLayout(toolbar);
    auto *form = new QFormLayout();
    // Each field gets a labelled row and retitles the dialog on every change, since the title is
    // built from the organisation, infix and last name.
    auto edit = [&](const char *name, const char *prompt) {
        auto *e = new QLineEdit(page);
        e->setObjectName(QString::fromLatin1(name));
        e->setPlaceholderText(QString::fromUtf8(prompt));
        e->setMinimumHeight(40);
        form->addRow(QString::fromUtf8(prompt), e);
        connect(e, &QLineEdit::textChanged, this, [this] { UpdateTitle(); });
        return e;
    };
    tbFirstName = edit("tbFirstName", "Voornaam");
    tbInfix = edit("tbInfix", "Tussenvoegsel");
    tbLastname = edit("tbLastname", "Achternaam");
    tbOrganisation = edit("tbOrganisation", "Organisatie");
    MemoOrder = new QPlainTextEdit(page);
    MemoOrder->setObjectName(QStringLiteral("MemoOrder"));
    MemoOrder->setPlaceholderText(QStringLiteral("Transactie memo"));
    form->addRow(QStringLiteral("Transactie memo"), MemoOrder);
    pageLayout->addLayout(form, 1);
    connect(btnSeatsAndNameBack, &QPushButton::clicked, this, [this] { GoBackToTables(); });
    connect(btnClearNameValue, &QPushButton::clicked, this, [this] { ClearGuestFields(); });
}

void TfrmHorecaRetailReserveTable::BuildPopup()
{
    // The popup is a child of the dialog itself, not of a page, so it can be centred over the
    // whole dialog.
    PopupChooseGuest = new QFrame(this);
    PopupChooseGuest->setObjectName(QStringLiteral("PopupChooseGuest"));
    PopupChooseGuest->setFrameShape(QFrame::StyledPanel);
    PopupChooseGuest->setAutoFillBackground(true);
    PopupChooseGuest->resize(499, 450);
    auto *layout = new QVBoxLayout(PopupChooseGuest);
    auto *header = new QHBoxLayout();
    auto *title = new QLabel(QStringLiteral("Nieuwe gast of bestaande boeking wijzigen?"), PopupChooseGuest);
    title->setWordWrap(true);
    auto *close = new QPushButton(QStringLiteral("Sluiten"), PopupChooseGuest);
    close->setObjectName(QStringLiteral("btnPopupClose"));
    header->addWidget(title, 1);
    header->addWidget(close);
    layout->addLayout(header);
    btnNewGuest = new QPushButton(QStringLiteral("Boek nieuwe gast op deze tafel"), PopupChooseGuest);
    btnNewGuest->setObjectName(QStringLiteral("btnNewGuest"));
    btnNewGuest->setMinimumHeight(50);
    layout->addWidget(btnNewGuest);
    auto *checks = new QWidget();
    fChecksList = new QVBoxLayout(checks);
    fChecksList->setSpacing(10);
    fChecksList->addStretch();
    layout->addWidget(touchScrollArea("VertScrollBoxChecks", PopupChooseGuest, checks), 1);
    btnCancel = new QPushButton(QStringLiteral("Annuleren"), PopupChooseGuest);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    layout->addWidget(btnCancel);
    PopupChooseGuest->hide();
    // Popup keys, the close button and Cancel all close with viaCancel true, which redraws the
    // touched cell; "new guest" closes without that redraw because SelectHotTable redraws the cell
    // itself.
    TPopupKeys::Install(PopupChooseGuest, [this] { CloseGuestPopup(true); });
    connect(close, &QPushButton::clicked, this, [this] { CloseGuestPopup(true); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { CloseGuestPopup(true); });
    connect(btnNewGuest, &QPushButton::clicked, this, [this] {
        CloseGuestPopup(false);
        SelectHotTable();
    });
}

void TfrmHorecaRetailReserveTable::resizeEvent(QResizeEvent *event)
{
    TDialogBase::resizeEvent(event);
    PlaceOverlays();
}

void TfrmHorecaRetailReserveTable::PlaceOverlays()
{
    QWidget *page = MultiViewDetail->parentWidget();
    MultiViewDetail->setGeometry(page->width() - MultiViewDetail->width(), 0, MultiViewDetail->width(), page->height());
    // The popup is at most 499 by 450 and shrinks to keep a 10-pixel margin: in a 480 by 400
    // dialog it becomes 460 by 380 at (10, 10).
    const QSize popup(qMin(499, width() - 20), qMin(450, height() - 20));
    PopupChooseGuest->setGeometry((width() - popup.width()) / 2, (height() - popup.height()) / 2, popup.width(),
                                  popup.height());
}

void TfrmHorecaRetailReserveTable::CustomShow()
{
    show();
}

// LoadData uses this table id to choose the area and to make the table the hot one.
void TfrmHorecaRetailReserveTable::CustomShowViaTableId(int TableId)
{
    fViaTableId = TableId;
    show();
}

bool TfrmHorecaRetailReserveTable::IsNamePage() const
{
    // Page 1 is the name page, added second in the constructor.
    return TabControlRoommap->currentIndex() == 1;
}

void TfrmHorecaRetailReserveTable::LoadData()
{
    // Without the data module only the base load runs and the plan stays empty.
    if (!dmHorecaAndRetail) {
        TDialogBase::LoadData();
        return;
    }
    QPointer<TfrmHorecaRetailReserveTable> self(this);
    dmHorecaAndRetail->LoadHorecaTableTransactions(
        [self] {
            if (!self)
                return;
            MemTable &areas = *dmHorecaAndRetail->TableShopAreas;
            const bool hasAreas = areas.isActive() && !areas.isEmpty();
            if (self->fViaTableId == 0) {
                // Example: a stored area 7 that no longer exists becomes 0 and then the first
                // area's Id; with no areas the stored value is kept.
                self->fCurrentAreaId = HorecaSetting(QStringLiteral("TableAreaIdLastSelected")).toInt();
                if (self->fCurrentAreaId > 0 && hasAreas && areas.findRow({QStringLiteral("Id")}, {self->fCurrentAreaId}) < 0)
                    self->fCurrentAreaId = 0;
                if (self->fCurrentAreaId <= 0 && hasAreas)
                    self->fCurrentAreaId = areas.valueAt(0, QStringLiteral("Id")).toInt();
            } else {
                MemTable &checks = *dmHorecaAndRetail->TableHorecaTableTransactions;
                // findRow gives the first check row on that table, and its area becomes the
                // current one.
                const int row = checks.isActive() ? checks.findRow({QStringLiteral("TableId")}, {self->fViaTableId}) : -1;
                if (row < 0) {
                    // The dialog still finishes loading, so the cashier can choose another table.
                    self->ShowSimpleMessage(QStringLiteral("Deze tafel is niet gevonden. Wellicht is deze verwijderd."));
                } else {
                    self->fCurrentAreaId = checks.valueAt(row, QStringLiteral("HorecaAreaId")).toInt();
                    // The booking's own table is the one in hand: its seat count is offered.
                    self->fHotTableId = self->fViaTableId;
                }
            }
            // Tabs are bound first because BindTables reads the tab bar's visibility and count to
            // choose the area; the base LoadData runs last, after which the caption is reset to
            // "next".
            self->BindAreas();
            self->BindTables();
            self->ApplyNamesOfBookingInHand();
            self->UpdateTitle();
            self->TDialogBase::LoadData();
            self->btnYes->setText(self->fOrginalNextText);
        },
        true);
}

void TfrmHorecaRetailReserveTable::BindAreas()
{
    // Signals are blocked so that clearing and refilling the tabs does not store a setting or
    // rebuild the plan once per tab.
    const QSignalBlocker blocker(TabControlArea);
    while (TabControlArea->count() > 0)
        TabControlArea->removeTab(0);
    MemTable &areas = *dmHorecaAndRetail->TableShopAreas;
    const int count = areas.isActive() ? areas.recordCount() : 0;
    // With zero or one area the bar is left empty and hidden, and BindTables then shows every
    // table.
    if (count <= 1) {
        TabControlArea->hide();
        return;
    }
    for (int row = 0; row < count; ++row) {
        const int id = areas.valueAt(row, QStringLiteral("Id")).toInt();
        const int index = TabControlArea->addTab(areas.valueAt(row, QStringLiteral("NameLabel")).toString());
        TabControlArea->setTabData(index, id);
        if (id == fCurrentAreaId)
            TabControlArea->setCurrentIndex(index);
    }
    TabControlArea->show();
}

void TfrmHorecaRetailReserveTable::BindTables()
{
    if (!dmHorecaAndRetail || !dmHorecaAndRetail->TableHorecaTableTransactions->isActive())
        return;
    // The scroll position is kept across the rebuild, and painting is paused so the grid is not
    // redrawn after each cell.
    const int scroll = sbTables->verticalScrollBar()->value();
    fTablesContent->setUpdatesEnabled(false);
    // Every cell is deleted and re-created on each bind, so cell pointers do not survive it; code
    // looks cells up again by id through TableButton.
    qDeleteAll(fTableButtonList);
    fTableButtonList.clear();
    fBooking.Rebuild();
    // With area tabs the plan shows the chosen area; without them every table.
    const int areaId = TabControlArea->isVisible() || TabControlArea->count() > 1 ? fCurrentAreaId : 0;
    const QList<const THorecaPlanTable *> tables = fBooking.TablesOfArea(areaId);
    // Cell i goes to row i / fColumns and column i % fColumns: with 4 columns the tenth cell (i =
    // 9) lands at row 2, column 1.
    fColumns = THorecaTableBooking::Columns(int(tables.size()));
    for (int i = 0; i < tables.size(); ++i) {
        const THorecaPlanTable &table = *tables.at(i);
        auto *cell = new TframeHorecaTableCell(fTablesContent);
        cell->TableId = table.TableId;
        cell->SeatCountMax = table.SeatCountMax;
        cell->SetIsBlocked(table.IsBlocked);
        cell->TableText = table.TableText;
        cell->OrganisationAndPersonName = table.OrganisationAndPersonName;
        cell->TotalTransactions = table.TotalTransactions;
        cell->TransactionId = table.TransactionId;
        for (const TGuest &guest : table.Guests)
            cell->AddGuest(guest);
        cell->OnMinus = [this](TframeHorecaTableCell *c) { OnCellMinus(c); };
        // The info button makes the table the hot one and opens the drawer with its checks.
        cell->OnInfo = [this](TframeHorecaTableCell *c) {
            fHotTableId = c->TableId;
            RenderTableReservationsInDetailPanel(c);
        };
        const int tableId = table.TableId;
        connect(cell->btnTable, &QPushButton::clicked, this, [this, tableId] { TableButtonTouched(tableId); });
        cell->setFixedHeight(TableCellHeight);
        fTablesGrid->addWidget(cell, i / fColumns, i % fColumns);
        fTableButtonList.append(cell);
        ShowCell(cell);
    }
    // An empty stretching row below the cells keeps them at the top of the scroll area.
    fTablesGrid->setRowStretch(fTablesGrid->rowCount(), 1);
    fTablesContent->setUpdatesEnabled(true);
    sbTables->verticalScrollBar()->setValue(scroll);
    // The seat choice is offered again only when the hot table is still selected in the rebuilt
    // booking.
    if (fHotTableId > 0 && fBooking.IsSelected(fHotTableId))
        ShowGuestCountChoice();
    else
        DisableGuestCount();
    UpdateSelectionStatus();
}

TframeHorecaTableCell *TfrmHorecaRetailReserveTable::TableButton(int tableId) const
{
    // Linear search over the current area's cells; a table outside the area gives nullptr, which
    // ShowCell ignores.
    for (TframeHorecaTableCell *cell : fTableButtonList) {
        if (cell->TableId == tableId)
            return cell;
    }
    return nullptr;
}

void TfrmHorecaRetailReserveTable::ShowCell(TframeHorecaTableCell *cell)
{
    // A negative seat count from the booking is shown as 0.
    if (cell)
        cell->ShowBooking(fBooking.IsSelected(cell->TableId), qMax(fBooking.SeatCountOf(cell->TableId), 0));
}

void TfrmHorecaRetailReserveTable::TableButtonTouched(int tableId)
{
    // With a paid order no table may change; the cell is redrawn from the booking to undo whatever
    // state the touch gave its button.
    if (dmMain && dmMain->OrderIsPayed()) {
        ShowTextMessage(QStringLiteral("Kan geen tafel vastleggen wanneer er een afgeronde transactie actief is."),
                        QString(), true, true, true);
        ShowCell(TableButton(tableId));
        return;
    }
    const THorecaPlanTable *table = fBooking.Table(tableId);
    if (!table)
        return;
    fHotTableId = tableId;
    // A free table, or any table while a visitor is loaded, is selected at once; a table that
    // already has a guest first asks whether to book a new guest or open an existing check.
    if (!table->HasGuest() || (dmMain && dmMain->VisitorIsLoaded()))
        SelectHotTable();
    else
        ChooseTableGuest();
}

void TfrmHorecaRetailReserveTable::SelectHotTable()
{
    // The booking decides the table's new state; seat counts are offered only when the table ends
    // up selected.
    fBooking.touch(fHotTableId);
    ShowCell(TableButton(fHotTableId));
    if (fBooking.IsSelected(fHotTableId))
        ShowGuestCountChoice();
    UpdateSelectionStatus();
}

void TfrmHorecaRetailReserveTable::ChooseTableGuest()
{
    // Until the cashier chooses, the touched button shows the booking as it is.
    ShowCell(TableButton(fHotTableId));
    // The popup's cards are rebuilt each time it opens, from the hot table's checks, oldest first.
    qDeleteAll(fListChecks);
    fListChecks.clear();
    MemTable &checks = *dmHorecaAndRetail->TableHorecaTableTransactions;
    for (int row : CheckRowsOfTable(checks, fHotTableId)) {
        auto *card = new TFrameHorecaRetailCheck(fChecksList->parentWidget());
        card->Bind(checks, row);
        // A locked order that blocks loading only shows its message and keeps the popup open.
        // Otherwise the popup closes without redrawing the cell and the order id is broadcast.
        card->GotoOrder = [this](int orderId) {
            if (dmMain && dmMain->LockedOrderBlocksLoadOf(orderId)) {
                ShowSimpleMessage(TdmMain::LockedOrderBlocksLoadText());
                return;
            }
            CloseGuestPopup(false);
            TMsg::Send(TOrderIdMessage{orderId});
        };
        fChecksList->insertWidget(fChecksList->count() - 1, card);
        fListChecks.append(card);
    }
    // The mask goes up first, then the popup is placed, shown and raised above the pages.
    ShowFormModalMask(TModalMaskOpacityMode::mmNormal);
    PlaceOverlays();
    PopupChooseGuest->show();
    PopupChooseGuest->raise();
}

void TfrmHorecaRetailReserveTable::CloseGuestPopup(bool viaCancel)
{
    PopupChooseGuest->hide();
    HideFormModalMask();
    // Only cancelling redraws the hot cell from the booking; the other paths draw it themselves.
    if (viaCancel)
        ShowCell(TableButton(fHotTableId));
}

void TfrmHorecaRetailReserveTable::ShowGuestCountChoice()
{
    const THorecaPlanTable *table = fBooking.Table(fHotTableId);
    if (!table || !fBooking.IsSelected(fHotTableId)) {
        DisableGuestCount();
        return;
    }
    lblSelectedTable->setText(table->TableText);
    const int current = fBooking.SeatCountOf(fHotTableId);
    // Seat buttons are rebuilt only when the table's maximum differs from the button count.
    // Example: a maximum of 5 gives buttons 1 to 5 in two columns, with 5 alone on row 2.
    if (fSeatButtons.size() != table->SeatCountMax) {
        qDeleteAll(fSeatButtons);
        fSeatButtons.clear();
        for (int i = 1; i <= table->SeatCountMax; ++i) {
            auto *button = new QPushButton(QString::number(i), LayoutGuestCount);
            button->setCheckable(true);
            button->setFixedHeight(GuestCountButtonHeight);
            button->setProperty("tag", i);
            QFont font = button->font();
            font.setBold(true);
            font.setPointSize(font.pointSize() + 2);
            button->setFont(font);
            connect(button, &QPushButton::clicked, this, [this, i] { SeatCountChosen(i); });
            fGuestGrid->addWidget(button, (i - 1) / 2, (i - 1) % 2);
            fSeatButtons.append(button);
        }
    }
    // The button whose tag equals the current count is checked; a count of 0 checks the "none"
    // button instead.
    for (QPushButton *button : std::as_const(fSeatButtons))
        button->setChecked(button->property("tag").toInt() == current);
    btnNumberOfGuestNone->setChecked(current == 0);
    LayoutGuestCount->setEnabled(true);
    btnNumberOfGuestNone->setEnabled(true);
}

void TfrmHorecaRetailReserveTable::DisableGuestCount()
{
    // Clears every check and disables the seat grid and "none" button, so nothing can be chosen
    // without a selected hot table.
    lblSelectedTable->setText(QStringLiteral("Geen tafel geselecteerd"));
    for (QPushButton *button : std::as_const(fSeatButtons))
        button->setChecked(false);
    btnNumberOfGuestNone->setChecked(false);
    LayoutGuestCount->setEnabled(false);
    btnNumberOfGuestNone->setEnabled(false);
}

void TfrmHorecaRetailReserveTable::SeatCountChosen(int count)
{
    // count is 0 from the "none" button, otherwise 1 to the table's maximum.
    fBooking.setCount(fHotTableId, count);
    ShowCell(TableButton(fHotTableId));
    ShowGuestCountChoice();
    UpdateSelectionStatus();
}

void TfrmHorecaRetailReserveTable::OnCellMinus(TframeHorecaTableCell *cell)
{
    fHotTableId = cell->TableId;
    // A non-negative count from the cell becomes the new seat count; a negative one removes the
    // table from the booking and unchecks its button.
    if (cell->PlusSeatCount() >= 0) {
        fBooking.setCount(cell->TableId, cell->PlusSeatCount());
        ShowGuestCountChoice();
    } else {
        fBooking.remove(cell->TableId);
        cell->btnTable->setChecked(false);
        DisableGuestCount();
    }
    UpdateSelectionStatus();
}

void TfrmHorecaRetailReserveTable::RenderTableReservationsInDetailPanel(TframeHorecaTableCell *cell)
{
    // The drawer's cards are rebuilt from the chosen table's checks, oldest first.
    qDeleteAll(fFrameHorecaTableDetailList);
    fFrameHorecaTableDetailList.clear();
    MemTable &checks = *dmHorecaAndRetail->TableHorecaTableTransactions;
    for (int row : CheckRowsOfTable(checks, cell->TableId)) {
        auto *card = new TframeHorecaTableDetail(fDetailsList->parentWidget());
        card->Bind(checks, row);
        fDetailsList->insertWidget(fDetailsList->count() - 1, card);
        fFrameHorecaTableDetailList.append(card);
    }
    lblTableName->setText(QStringLiteral("Alle gasten op: ") + cell->TableText);
    PlaceOverlays();
    MultiViewDetail->show();
    MultiViewDetail->raise();
}

void TfrmHorecaRetailReserveTable::UpdateSelectionStatus()
{
    const QString status = fBooking.StatusText();
    lblStatus->setText(status);
    // An empty status hides the label; OK stays enabled whatever the selection.
    lblStatus->setVisible(!status.isEmpty());
    btnYes->setEnabled(true);
}

void TfrmHorecaRetailReserveTable::UpdateTitle()
{
    SetCaption(THorecaTableBooking::Title(dmMain && dmMain->VisitorIsLoaded(), tbOrganisation->text(),
                                          tbInfix->text(), tbLastname->text()));
}

void TfrmHorecaRetailReserveTable::TakeOverVisitor()
{
    int visitorId = 0;
    // Without a loaded visitor the name fields keep their text and the visitor id becomes 0; the
    // booking's transaction id is passed back unchanged.
    if (dmMain && dmMain->VisitorIsLoaded()) {
        visitorId = dmMain->LoadedVisitorId();
        MemTable &visitor = *dmMain->TableVisitor;
        tbFirstName->setText(visitor.asString(QStringLiteral("Firstname")));
        tbLastname->setText(visitor.asString(QStringLiteral("Lastname")));
        tbInfix->setText(visitor.asString(QStringLiteral("Infix")));
        tbOrganisation->setText(visitor.asString(QStringLiteral("Organisation")));
    }
    fBooking.SetBookingInHand(fBooking.CurrentTransactionId(), visitorId);
}

void TfrmHorecaRetailReserveTable::UpdateCurrentTransactionId()
{
    // -1 stands for no busy order; the booking's visitor id is kept.
    const int orderId = dmMain && dmMain->OrderIsBusy() ? dmMain->CurrentOrderId() : -1;
    fBooking.SetBookingInHand(orderId, fBooking.CurrentVisitorId());
}

void TfrmHorecaRetailReserveTable::ApplyNamesOfBookingInHand()
{
    // A booking being changed shows its own names and memo; an order without a booking its
    // note. Nothing of another order stays behind to be saved over this one.
    if (const std::optional<THorecaGuestNames> names = fBooking.NamesOfBookingInHand()) {
        tbFirstName->setText(names->FirstName);
        tbInfix->setText(names->Infix);
        tbLastname->setText(names->LastName);
        tbOrganisation->setText(names->Organisation);
        MemoOrder->setPlainText(names->Memo);
        return;
    }
    // Without a booking in hand the name fields are left as they are and only the memo is
    // replaced, by the order's note or by empty text.
    MemoOrder->setPlainText(dmMain && dmMain->OrderIsBusy() ? dmMain->TableOrder->asString(QStringLiteral("Note"))
                                                            : QString());
}

void TfrmHorecaRetailReserveTable::ChangeTabToNameEntry()
{
    TabControlRoommap->setCurrentIndex(1);
    // The caption tells whether OK will change an existing booking or make a new one.
    btnYes->setText(fBooking.BookingWasEdit() ? fMutateBookingText : fOrginalOkText);
    UpdateTitle();
    tbFirstName->setFocus();
}

void TfrmHorecaRetailReserveTable::GoBackToTables()
{
    TabControlRoommap->setCurrentIndex(0);
    btnYes->setText(fOrginalNextText);
    UpdateSelectionStatus();
    UpdateTitle();
}

void TfrmHorecaRetailReserveTable::ClearGuestFields()
{
    // First name and infix keep their text; only the last name, organisation and memo are cleared.
    tbLastname->clear();
    tbOrganisation->clear();
    MemoOrder->clear();
}

THorecaGuestNames TfrmHorecaRetailReserveTable::EnteredNames() const
{
    // The values follow the member order of THorecaGuestNames: first name, infix, last name,
    // organisation, memo.
    return {tbFirstName->text(), tbInfix->text(), tbLastname->text(), tbOrganisation->text(), MemoOrder->toPlainText()};
}

void TfrmHorecaRetailReserveTable::DoOk()
{
    // On the plan page OK only moves to the name page; saving happens from the name page.
    if (!IsNamePage()) {
        ChangeTabToNameEntry();
        return;
    }
    // An empty question saves at once; otherwise the save runs only when the cashier confirms, and
    // declining does nothing.
    const QString question = fBooking.SaveQuestion();
    if (question.isEmpty()) {
        SaveTableReservation();
        return;
    }
    QPointer<TfrmHorecaRetailReserveTable> self(this);
    ShowTextMessage(question, QString(), false, false, true,
                    [self] {
                        if (self)
                            self->SaveTableReservation();
                    },
                    [] {});
}

void TfrmHorecaRetailReserveTable::SaveTableReservation()
{
    // The busy mask stays up until the server answers. An error shows its message and leaves the
    // dialog open; success closes it through the base OK.
    ShowBusyMask(true, QString());
    QPointer<TfrmHorecaRetailReserveTable> self(this);
    fBooking.save(EnteredNames(), [self](const TServerResult &result) {
        if (!self)
            return;
        self->HideBusyMask();
        if (result.HasError()) {
            self->ShowTextMessage(result.Message, QString(), false, false, true);
            return;
        }
        self->TDialogBase::DoOk();
    });
}

void TfrmHorecaRetailReserveTable::DoCancel()
{
    // Cancelling broadcasts an areas-loaded message before the base cancel closes the dialog.
    TMsg::Send(THorecaTableAreasLoaded{});
    TDialogBase::DoCancel();
}
