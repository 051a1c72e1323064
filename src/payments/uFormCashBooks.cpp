/*
 * Lists the cash books of a chosen period in a grid, and lets the user open, add or delete one.
 * The period is held in fDateFrom and fDateTo. The first show sets it to the last seven days. The
 * range popup, opened by the button or by a click on the period field, replaces it and reloads.
 * LoadData sends the period to the server through TableCashbooks, and its async answer clears a
 * placeholder result, binds the grid and decides whether Edit and Delete are allowed. The detail
 * form and the delete request both end by calling StartLoadData, so the list is reloaded after
 * each change.
 */
#include "payments/uFormCashBooks.h"

#include "core/Helpers.h"
#include "core/RestClientMain.h"
#include "ui/TLComponents.h"
#include "ui/WidgetHelpers.h"
#include "ui/PopupKeys.h"
#include "ui/TLGrids.h"
#include "core/VeltrixRest.h"
#include "ui/uDateRangePopup.h"
#include "ui/uSimpleTextDialog.h"
#include "payments/CashBookTables.h"
#include "payments/uFormCashBook.h"
#include "platform/Clock.h"
#include "platform/DutchDates.h"
#include "platform/RestClient.h"
#include "platform/ServerDateTime.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

TfrmCashBooks::TfrmCashBooks(QWidget *parent) : TDialogBase(parent)
{
    setObjectName(QStringLiteral("frmCashBooks"));
    SetCaption(QStringLiteral("Kasboeken"));
    resize(990, 600);

    // The table is configured here, before any grid exists; BindGrid binds the grid to it again
    // after each load.
    TableCashbooks = new TVXRestFDMemTable(QStringLiteral("TableCashbooks"), this);
    TableCashbooks->Configure(CashBooksDesign(), mainRestClient());

    auto *column = new QVBoxLayout(LayoutContent);
    column->setContentsMargins(10, 10, 10, 10);
    auto *bar = new QHBoxLayout;
    tbShowsRange = new QLineEdit(LayoutContent);
    tbShowsRange->setObjectName(QStringLiteral("tbShowsRange"));
    tbShowsRange->setReadOnly(true);
    tbShowsRange->setMinimumWidth(300);
    // With the event filter, a mouse release on this read-only field opens the range popup, just
    // as the "Verleden" button does.
    tbShowsRange->installEventFilter(this);
    btnPast = new TTLButton(QStringLiteral("Verleden"), TTLButtonType::btNormalButton, LayoutContent);
    btnPast->setObjectName(QStringLiteral("btnPast"));
    btnShowListRefresh = new TTLButton(QStringLiteral("Vernieuwen"), TTLButtonType::btNormalButton, LayoutContent);
    btnShowListRefresh->setObjectName(QStringLiteral("btnShowListRefresh"));
    btnAdd = new TTLButton(QStringLiteral("Toevoegen"), TTLButtonType::btNormalButton, LayoutContent);
    btnAdd->setObjectName(QStringLiteral("btnAdd"));
    btnEdit = new TTLButton(QStringLiteral("Wijzigen"), TTLButtonType::btNormalButton, LayoutContent);
    btnEdit->setObjectName(QStringLiteral("btnEdit"));
    btnDelete = new TTLButton(QStringLiteral("Verwijderen"), TTLButtonType::btNormalButton, LayoutContent);
    btnDelete->setObjectName(QStringLiteral("btnDelete"));
    bar->addWidget(tbShowsRange, 1);
    bar->addWidget(btnPast);
    bar->addWidget(btnShowListRefresh);
    column->addLayout(bar);
    // The book actions stand at the left of the bottom bar, so the list keeps its width.
    QHBoxLayout *bottom = TLButtonBottomBar1->ContentLayout();
    // Each insert goes to index 0, so the widget inserted last ends up leftmost and the bar reads
    // Add, Edit, Delete.
    bottom->insertWidget(0, btnDelete);
    bottom->insertWidget(0, btnEdit);
    bottom->insertWidget(0, btnAdd);

    lblLoadError = new QLabel(LayoutContent);
    lblLoadError->setObjectName(QStringLiteral("lblLoadError"));
    lblLoadError->setWordWrap(true);
    lblLoadError->hide();
    column->addWidget(lblLoadError);

    GridCashBooks = new TTLGrid(LayoutContent);
    GridCashBooks->setObjectName(QStringLiteral("GridCashBooks"));
    GridCashBooks->verticalHeader()->setDefaultSectionSize(36);
    column->addWidget(GridCashBooks, 1);

    // Delete is shown only with the KasOpmaakVerwijderen role; btnDeleteClick checks the same role
    // again before it acts.
    btnDelete->setVisible(IsInRole(TRolls::KasOpmaakVerwijderen));

    fControlHistoryDateRange = new TControlDateRange;
    // With the default month switched off, the control's range comes only from SetRange in
    // DoShowDateRange.
    fControlHistoryDateRange->UseDefaultLastMonth = false;
    PopupDateRange = new QFrame(this, Qt::Popup);
    PopupDateRange->setObjectName(QStringLiteral("PopupDateRange"));
    TPopupKeys::Install(PopupDateRange);
    // The range control is created without a parent and then placed in the popup frame, which owns
    // it from here on.
    fControlHistoryDateRange->setParent(PopupDateRange);

    connect(btnPast, &QAbstractButton::clicked, this, &TfrmCashBooks::DoShowDateRange);
    connect(btnShowListRefresh, &QAbstractButton::clicked, this, [this] { StartLoadData(); });
    connect(btnAdd, &QAbstractButton::clicked, this, [this] { OpenDetail(true); });
    connect(btnEdit, &QAbstractButton::clicked, this, [this] { OpenDetail(false); });
    connect(btnDelete, &QAbstractButton::clicked, this, &TfrmCashBooks::btnDeleteClick);
    connect(GridCashBooks, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        // A double-click follows the Edit button's state, which LoadData switches off for an empty
        // list, so a placeholder row never opens.
        if (!btnEdit->isEnabled())
            return;
        // The clicked row is selected first, so that CurrentCashBookId in OpenDetail reads this
        // book and not the one selected before.
        GridCashBooks->SelectRow(index.row());
        OpenDetail(false);
    });
}

QString TfrmCashBooks::PeriodText(const QDateTime &from, const QDateTime &to)
{
    const QString format = QStringLiteral("dddd d MMMM yyyy H:mm");
    return dutchDateTimeText(from, format) + QStringLiteral(" t/m ") + dutchDateTimeText(to, format);
}

void TfrmCashBooks::showEvent(QShowEvent *event)
{
    // fPeriodSet makes this block run on the first show only, so a dialog shown again keeps the
    // period the user picked.
    if (!fPeriodSet) {
        if (parentWidget())
            resize(size().boundedTo(parentWidget()->size()));
        fPeriodSet = true;
        const QDateTime now = Clock::now();
        // SetPeriod takes the end first: To is now and From is 168 × 3600 = 604800 seconds, seven
        // days, earlier.
        SetPeriod(now, now.addSecs(-168 * 3600));
        ShowPeriodText();
    }
    TDialogBase::showEvent(event);
}

bool TfrmCashBooks::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == tbShowsRange && event->type() == QEvent::MouseButtonRelease)
        DoShowDateRange();
    // The base result is returned, so the release still reaches the field itself.
    return TDialogBase::eventFilter(watched, event);
}

void TfrmCashBooks::SetPeriod(const QDateTime &To, const QDateTime &From)
{
    // CashBooksPeriod derives the stored pair from the two given moments; this is the only place
    // that writes fDateFrom and fDateTo.
    const auto [from, to] = CashBooksPeriod(To, From);
    fDateFrom = from;
    fDateTo = to;
}

void TfrmCashBooks::ShowPeriodText()
{
    tbShowsRange->setText(PeriodText(fDateFrom, fDateTo));
    // A period longer than the field is read whole in its hint.
    tbShowsRange->setToolTip(tbShowsRange->text());
}

void TfrmCashBooks::DoShowDateRange()
{
    // The popup opens on the dates of the current period; the times of day are not passed to it.
    fControlHistoryDateRange->SetRange(fDateFrom.date(), fDateTo.date());
    fControlHistoryDateRange->ShowInPopup(
        PopupDateRange, tbShowsRange,
        [this](const QString &text, QDate from, QDate to) {
            tbShowsRange->setText(text);
            // The popup yields dates only, so both ends get 12:00 to make full date-times;
            // ShowPeriodText then replaces the popup's text with the stored period.
            SetPeriod(QDateTime(to, QTime(12, 0)), QDateTime(from, QTime(12, 0)));
            ShowPeriodText();
            StartLoadData();
        },
        {});
}

void TfrmCashBooks::LoadData()
{
    TRestParams &params = TableCashbooks->RestRequestParams();
    // Each load sends the current period as server date-time strings in fromDateTime and
    // toDateTime.
    params.SetValue(QStringLiteral("fromDateTime"), formatServerDateTime(fDateFrom));
    params.SetValue(QStringLiteral("toDateTime"), formatServerDateTime(fDateTo));
    // When no main client is available, the request keeps the client it already had.
    if (RestClient *client = mainRestClient())
        TableCashbooks->RestRequest().Client = client;
    // Both buttons are switched on before the request; the answer callback sets their final state.
    btnEdit->setEnabled(true);
    btnDelete->setEnabled(true);
    lblLoadError->hide();
    // Through the QPointer, the callback can tell whether the dialog was destroyed before the
    // server replied, and then does nothing.
    QPointer<TfrmCashBooks> self(this);
    TableCashbooks->RestRequestExecuteAsync([self](const TServerResult &result) {
        if (!self)
            return;
        MemTable *books = self->TableCashbooks;
        // The server answers an empty period with one book whose id is 0.
        const bool empty = result.HasError() || DataSetIsEmpty(books)
            || (books->recordCount() == 1 && books->valueAt(0, QStringLiteral("id")).toInt() == 0);
        if (empty && books->isActive())
            books->emptyDataSet();
        // The rows are ordered on datumVan and the cursor goes to the first one before the grid is
        // bound, so the grid opens on that book.
        books->setIndexFieldNames(QStringLiteral("datumVan:D"));
        books->first();
        self->BindGrid();
        if (result.HasError()) {
            self->lblLoadError->setText(QStringLiteral("Kasboeken laden niet gelukt: ") + result.Message);
            self->lblLoadError->show();
        }
        // The base load runs before the button states are set, so the two lines after it decide
        // them.
        self->TDialogBase::LoadData();
        self->btnEdit->setEnabled(!empty);
        self->btnDelete->setEnabled(!empty);
    });
}

void TfrmCashBooks::BindGrid()
{
    const bool showTurnover = IsInRole(TRolls::KasOpmaakShowOmzet);
    TTLGridBindOptions options = AppSettingsBindOptions(QStringLiteral("id"));
    // Each column is built the same way; any field whose name begins with "datum" gets a date-time
    // format, which covers datumVan and datumTot.
    auto column = [](const char *field, const char *caption, int width, bool visible = true) {
        TTLGridField f;
        f.FieldName = QString::fromLatin1(field);
        f.DisplayLabel = QString::fromUtf8(caption);
        f.DisplayWidth = width;
        f.Visible = visible;
        if (f.FieldName.startsWith(QStringLiteral("datum")))
            f.DisplayFormat = QStringLiteral("d-M-yyyy HH:mm");
        return f;
    };
    options.Fields = {
        column("tilloraName", "Kassa", 140),
        column("closedForEdit", "Afgedragen", 90),
        column("datumVan", "Van", 140),
        column("datumTot", "Tot", 140),
        column("kasBegin", "Kas begin", 100),
        column("kasVerschilBegin", "Kas verschil begin", 130),
        column("kasEind", "Kas eind", 100),
        column("kasOmzet", "Kas omzet", 100),
        column("theoretischeOmzet", "Theo. omzet", 100, showTurnover),
        column("kasVerschilEind", "Kas verschil eind", 130, showTurnover),
    };
    GridCashBooks->BindGrid(TableCashbooks, options);
    // The turnover columns are marked not Visible in the options and are also hidden on the grid
    // itself.
    GridCashBooks->SetFieldHidden(QStringLiteral("theoretischeOmzet"), !showTurnover);
    GridCashBooks->SetFieldHidden(QStringLiteral("kasVerschilEind"), !showTurnover);
    // Selecting the first row lets Edit and Delete act on a book without a click first.
    if (GridCashBooks->RowCount() > 0)
        GridCashBooks->SelectRow(0);
    // Every caption and date reads whole: each column as wide as its widest text; the list
    // scrolls sideways where the dialog is narrower than its columns.
    for (const TTLGridField &field : std::as_const(options.Fields))
        if (field.Visible)
            GridCashBooks->FitColumnToText(GridCashBooks->ColumnOfCaption(field.DisplayLabel), 0);
}

int TfrmCashBooks::CurrentCashBookId() const
{
    // 0 stands for no book; OpenDetail and btnDeleteClick treat any id below 1 as none.
    if (DataSetIsEmpty(TableCashbooks))
        return 0;
    return TableCashbooks->asInteger(QStringLiteral("id"));
}

void TfrmCashBooks::OpenDetail(bool IsNew)
{
    // -1 asks the detail form for a new book; an existing book needs an id of 1 or more.
    const int id = IsNew ? -1 : CurrentCashBookId();
    if (!IsNew && id < 1)
        return;
    fCashBook = TFormBase::CreateModalSubForm<TfrmCashBook>(this);
    QPointer<TfrmCashBooks> self(this);
    // The list reloads whenever the detail form closes, saved or not, and only while this dialog
    // still exists.
    fCashBook->OnBeforeClose = [self] {
        if (self)
            self->StartLoadData();
    };
    fCashBook->CustomShow(id);
}

void TfrmCashBooks::btnDeleteClick()
{
    // The button is hidden without the right; the check stands here too, where it matters.
    if (!IsInRole(TRolls::KasOpmaakVerwijderen)) {
        ShowSimpleMessage(QStringLiteral("U heeft geen rechten om een kasboek te verwijderen."));
        return;
    }
    const int id = CurrentCashBookId();
    // Nothing to delete when the list is empty or shows only the placeholder id 0.
    if (id < 1)
        return;
    QPointer<TfrmCashBooks> self(this);
    ShowTextMessage(
        QStringLiteral("Dit kasboek zal worden verwijderd. Dit is een onherstelbare actie."), GetLang(TLangRes::AreYouSure),
        true, false, true,
        [self, id] {
            if (!self)
                return;
            RestClient *client = mainRestClient();
            if (!client)
                return;
            // The request is a POST to DeleteCashbook with the id as a parameter and an empty
            // body; the response is not inspected, and the list reloads either way.
            RestPlainRequestAsync(
                *client, "POST", client->resourceUrl(QStringLiteral("DeleteCashbook")), {{QStringLiteral("id"), QString::number(id)}}, QByteArray(),
                [self](const TPlainResponse &) {
                    if (self)
                        self->StartLoadData();
                },
                self);
        },
        [] {});
}
