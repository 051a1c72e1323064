/*
 * Edits a cash book: counts of each cash denomination at begin and end, the cash float, counted
 * against recorded turnover per payment type, notes and an "afgedragen" flag. CustomShow sets the
 * book id, fills the till list from dmMain and shows the dialog. LoadData then chains asynchronous
 * steps: the book (or a blank new record), the accounts, the recorded turnover for the chosen till
 * and period, and finally FinishLoad; LoadFailed ends the chain at any failing step. Each edit
 * writes into TableCashbook and calls RecalcAll, which computes the totals with RecalcCashBook,
 * writes them into the book and the payment rows, and refreshes the labels. fLoadingPaymentTypes
 * keeps those writes from triggering RecalcAll again. DoOk checks Refusal, then SaveCashBook
 * commits pending input and posts headers plus a JSON payments body.
 */
#include "payments/uFormCashBook.h"

#include "core/Helpers.h"
#include "core/MessageBoxService.h"
#include "core/OrderRules.h"
#include "core/RestClientMain.h"
#include "ui/PrinterChoice.h"
#include "ui/TLComponents.h"
#include "ui/WidgetHelpers.h"
#include "core/VeltrixRest.h"
#include "core/uDmMain.h"
#include "payments/CashBookPrint.h"
#include "payments/CashBookTables.h"
#include "payments/uFormCashBookGrid.h"
#include "platform/Clock.h"
#include "platform/ServerDateTime.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPrinter>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {

// Creates an adapter parented to `source` and points it at the response element named `root` and
// at `target`. This lets one REST load of the book also feed a sub-table.
TVXRESTResponseDataSetAdapter *feed(TVXRestFDMemTable *source, MemTable *target, const char *root)
{
    auto *adapter = new TVXRESTResponseDataSetAdapter(source);
    adapter->RootElement = QString::fromLatin1(root);
    adapter->Dataset = target;
    adapter->SetVXRestFDMemTable(source);
    return adapter;
}

// An in-memory table with the given fields, owned by `parent`.
MemTable *tableWith(const QString &name, const QList<FieldDef> &fields, QObject *parent)
{
    auto *table = new MemTable(name, parent);
    for (const FieldDef &def : fields)
        table->addField(def.name, def.type, def.size);
    return table;
}

QLabel *amountLabel(QWidget *parent, const char *name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setMinimumWidth(80);
    return label;
}

QString amountText(Currency amount)
{
    return amount.toDisplayText();
}

QString denominationText(const TCashDenomination &denomination)
{
    return denomination.Value.toDisplayText();
}

} // namespace

TfrmCashBook::TfrmCashBook(QWidget *parent) : TDialogBase(parent)
{
    setObjectName(QStringLiteral("frmCashBook"));
    SetCaption(QStringLiteral("Kasboek"));
    resize(1000, 740);

    RestClient *client = mainRestClient();
    TableCashbook = new TVXRestFDMemTable(QStringLiteral("TableCashbook"), this);
    TableCashbook->Configure(CashBookDesign(), client);
    // Defaults for the float and for every begin and end count. A newly appended record then holds
    // numbers that RecalcAll and ShowBook can read.
    TableCashbook->setFieldDefault(QStringLiteral("kasBedrag"), QVariant::fromValue(Currency()));
    for (const bool begin : {true, false}) {
        for (int i = 0; i < CashDenominationCount; ++i)
            TableCashbook->setFieldDefault(CashCountField(begin, i), 0);
    }
    TableAccount = tableWith(QStringLiteral("TableAccount"), CashBookAccountFields(), this);
    TableTillora = tableWith(QStringLiteral("TableTillora"), CashBookTillFields(), this);
    TablecashBookOrderPaymentTypes =
        tableWith(QStringLiteral("TablecashBookOrderPaymentTypes"), CashBookPaymentTypeFields(), this);
    // The book's response carries the manager account, the till and the stored per-type amounts.
    // Each goes into its own table, which SetPeriodControls, SelectAccount and FillPaymentRows
    // read.
    feed(TableCashbook, TableAccount, "bedrijfsleider");
    feed(TableCashbook, TableTillora, "tillora");
    feed(TableCashbook, TablecashBookOrderPaymentTypes, "cashBookOrderPaymentTypes");

    TableAccounts = new TVXRestFDMemTable(QStringLiteral("TableAccounts"), this);
    TableAccounts->Configure(AccountsDesign(), client);
    TableTilloras = new MemTable(QStringLiteral("TableTilloras"), this);
    TablePaymentTypesDone = new TVXRestFDMemTable(QStringLiteral("TablePaymentTypesDone"), this);
    TablePaymentTypesDone->Configure(OrderedPaymentTypesDesign(), client);
    // The grid's working table: TheoOmzet is the recorded turnover, OmzetKas the counted amount,
    // and Verschil is OmzetKas minus TheoOmzet.
    TablePaymentTypes = tableWith(QStringLiteral("TablePaymentTypes"),
                                  {{QStringLiteral("id"), FieldType::Integer},
                                   {QStringLiteral("name"), FieldType::String, 250},
                                   {QStringLiteral("TheoOmzet"), FieldType::Currency},
                                   {QStringLiteral("OmzetKas"), FieldType::Currency},
                                   {QStringLiteral("Verschil"), FieldType::Currency},
                                   {QStringLiteral("isInCurrentKassa"), FieldType::Boolean},
                                   {QStringLiteral("sortOrder"), FieldType::Integer}},
                                  this);
    tableReqSaveCashbook = new TVXRestFDMemTable(QStringLiteral("tableReqSaveCashbook"), this);
    tableReqSaveCashbook->Configure(SaveCashbookDesign(), client);

    // A counted amount typed into the grid recomputes every total, but not the rows the
    // recomputation itself writes.
    TablePaymentTypes->setAfterPostHandler([this](MemTable &) {
        if (!fLoadingPaymentTypes)
            RecalcAll();
    });

    auto *scroll = new QScrollArea(LayoutContent);
    scroll->setObjectName(QStringLiteral("ScrollCashBook"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *outer = new QVBoxLayout(LayoutContent);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);
    auto *content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("LayoutCashBook"));
    scroll->setWidget(content);
    auto *columns = new QHBoxLayout(content);
    columns->setContentsMargins(10, 10, 10, 10);
    columns->setSpacing(20);
    auto *left = new QWidget(content);
    auto *right = new QWidget(content);
    columns->addWidget(left);
    columns->addWidget(right, 1);
    BuildCountsPanel(left);
    BuildRightPanel(right);

    // The printer lives as long as the dialog. The print callback is guarded because the dialog
    // may close while the print dialog is open.
    fPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
    PointAtSystemPrinter(*fPrinter);
    connect(btnPrint, &QAbstractButton::clicked, this, [this] {
        QPointer<TfrmCashBook> self(this);
        printDialogRunner()(this, fPrinter.get(), [self] {
            if (self)
                self->Print();
        });
    });
}

TfrmCashBook::~TfrmCashBook() = default;

void TfrmCashBook::BuildCountsPanel(QWidget *panel)
{
    // Row 0 holds the Begin and Eind headers. Each denomination then takes one row (value, begin
    // count, begin subtotal, end count, end subtotal), and the totals follow below.
    auto *grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(3);
    grid->addWidget(new QLabel(QStringLiteral("Begin"), panel), 0, 1, 1, 2, Qt::AlignCenter);
    grid->addWidget(new QLabel(QStringLiteral("Eind"), panel), 0, 3, 1, 2, Qt::AlignCenter);
    // One validator is shared by every count edit. With a maximum length of 3 a count is 0 to 999,
    // and an empty field reads as 0 through toInt.
    auto *digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,3}")), panel);
    for (int i = 0; i < CashDenominationCount; ++i) {
        const TCashDenomination &denomination = CashDenominations()[std::size_t(i)];
        const QString suffix = QString::fromLatin1(denomination.Suffix);
        auto *label = new QLabel(denominationText(denomination), panel);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(label, i + 1, 0);
        for (const bool begin : {true, false}) {
            auto *edit = new QLineEdit(panel);
            edit->setObjectName((begin ? QStringLiteral("edtBegin") : QStringLiteral("edtEind")) + suffix);
            edit->setValidator(digits);
            edit->setMaxLength(3);
            edit->setFixedWidth(60);
            edit->setAlignment(Qt::AlignRight);
            // The dialog filters the edit's events to select all on entry and to move with Up,
            // Down and Enter.
            edit->installEventFilter(this);
            QLabel *subtotal = amountLabel(panel, begin ? "lblBeginSubtotal" : "lblEindSubtotal");
            subtotal->setObjectName(subtotal->objectName() + suffix);
            grid->addWidget(edit, i + 1, begin ? 1 : 3);
            grid->addWidget(subtotal, i + 1, begin ? 2 : 4);
            (begin ? edtBegin : edtEnd)[std::size_t(i)] = edit;
            (begin ? lblBeginSubtotal : lblEndSubtotal)[std::size_t(i)] = subtotal;
            // textEdited fires only on user input, so ShowBook's setText does not write counts
            // back into the record.
            connect(edit, &QLineEdit::textEdited, this, [this, begin, i] { CountEdited(begin, i); });
        }
    }
    // Totals start on the first row after the last denomination.
    int row = CashDenominationCount + 1;
    lblBegin = amountLabel(panel, "lblBegin");
    lblEind = amountLabel(panel, "lblEind");
    grid->addWidget(new QLabel(QStringLiteral("Totaal"), panel), row, 0);
    grid->addWidget(lblBegin, row, 2);
    grid->addWidget(lblEind, row, 4);
    ++row;
    lblKasOmzet = amountLabel(panel, "lblKasOmzet");
    grid->addWidget(new QLabel(QStringLiteral("Kas omzet"), panel), row, 0, 1, 3);
    grid->addWidget(lblKasOmzet, row, 4);
    ++row;
    edtKasBedrag = new QLineEdit(panel);
    edtKasBedrag->setObjectName(QStringLiteral("edtKasBedrag"));
    edtKasBedrag->setAlignment(Qt::AlignRight);
    edtKasBedrag->installEventFilter(this);
    grid->addWidget(new QLabel(QStringLiteral("Kasbedrag:"), panel), row, 0, 1, 3);
    grid->addWidget(edtKasBedrag, row, 4);
    ++row;
    lblKasVerschilBegin = amountLabel(panel, "lblKasVerschilBegin");
    grid->addWidget(new QLabel(QStringLiteral("Kasverschil begin:"), panel), row, 0, 1, 3);
    grid->addWidget(lblKasVerschilBegin, row, 4);
    grid->setRowStretch(row + 1, 1);
}

void TfrmCashBook::BuildRightPanel(QWidget *panel)
{
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);

    auto *choices = new QGridLayout;
    cbKassa = new QComboBox(panel);
    cbKassa->setObjectName(QStringLiteral("cbKassa"));
    cbMedewerker = new QComboBox(panel);
    cbMedewerker->setObjectName(QStringLiteral("cbMedewerker"));
    dtFrom = new QDateEdit(panel);
    dtFrom->setObjectName(QStringLiteral("dtFrom"));
    tmFrom = new QTimeEdit(panel);
    tmFrom->setObjectName(QStringLiteral("tmFrom"));
    dtTo = new QDateEdit(panel);
    dtTo->setObjectName(QStringLiteral("dtTo"));
    tmTo = new QTimeEdit(panel);
    tmTo->setObjectName(QStringLiteral("tmTo"));
    for (QDateEdit *date : {dtFrom, dtTo}) {
        date->setCalendarPopup(true);
        date->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
    }
    for (QTimeEdit *time : {tmFrom, tmTo})
        time->setDisplayFormat(QStringLiteral("HH:mm"));
    choices->addWidget(new QLabel(QStringLiteral("Kassa"), panel), 0, 0);
    choices->addWidget(cbKassa, 0, 1, 1, 2);
    choices->addWidget(new QLabel(QStringLiteral("Medewerker"), panel), 1, 0);
    choices->addWidget(cbMedewerker, 1, 1, 1, 2);
    choices->addWidget(new QLabel(QStringLiteral("Van"), panel), 2, 0);
    choices->addWidget(dtFrom, 2, 1);
    choices->addWidget(tmFrom, 2, 2);
    choices->addWidget(new QLabel(QStringLiteral("Tot"), panel), 3, 0);
    choices->addWidget(dtTo, 3, 1);
    choices->addWidget(tmTo, 3, 2);
    choices->setColumnStretch(1, 1);
    column->addLayout(choices);

    auto *toggles = new QHBoxLayout;
    btnOwnPaymentTypes = new TTLButton(QStringLiteral("Eigen betaalwijzen"), TTLButtonType::btNormalButton, panel);
    btnOwnPaymentTypes->setObjectName(QStringLiteral("btnOwnPaymentTypes"));
    btnAllPaymentTypes = new TTLButton(QStringLiteral("Alle betaalwijzen"), TTLButtonType::btNormalButton, panel);
    btnAllPaymentTypes->setObjectName(QStringLiteral("btnAllPaymentTypes"));
    for (TTLButton *button : {btnOwnPaymentTypes, btnAllPaymentTypes}) {
        button->setCheckable(true);
        // Auto-exclusive makes the two buttons act as one radio choice between own and all payment
        // types.
        button->setAutoExclusive(true);
    }
    btnOwnPaymentTypes->setChecked(true);
    for (TTLButton *button : {btnOwnPaymentTypes, btnAllPaymentTypes})
        FitButtonToText(button);
    btnRefresh = new TTLButton(QStringLiteral("Vernieuwen"), TTLButtonType::btNormalButton, panel);
    btnRefresh->setObjectName(QStringLiteral("btnRefresh"));
    btnPrint = new TTLButton(QStringLiteral("Afdrukken"), TTLButtonType::btNormalButton, panel);
    btnPrint->setObjectName(QStringLiteral("btnPrint"));
    toggles->addWidget(btnOwnPaymentTypes);
    toggles->addWidget(btnAllPaymentTypes);
    toggles->addStretch();
    column->addLayout(toggles);
    // Print and refresh stand at the left of the bottom bar, away from the counting.
    QHBoxLayout *bottomBar = TLButtonBottomBar1->ContentLayout();
    // Both are inserted at position 0, so Print ends up leftmost with Refresh right after it.
    bottomBar->insertWidget(0, btnRefresh);
    bottomBar->insertWidget(0, btnPrint);
    connect(btnOwnPaymentTypes, &QAbstractButton::clicked, this, [this] { SwitchPaymentTypes(true); });
    connect(btnAllPaymentTypes, &QAbstractButton::clicked, this, [this] { SwitchPaymentTypes(false); });
    connect(btnRefresh, &QAbstractButton::clicked, this, [this] { StartLoadData(); });
    // The recorded turnover belongs to a till and a period: another choice asks for it again.
    connect(cbKassa, &QComboBox::activated, this, [this] { ReloadTurnover(); });
    // A change of date or time reloads the turnover once editing of that picker is finished.
    for (QAbstractSpinBox *picker : std::initializer_list<QAbstractSpinBox *>{dtFrom, tmFrom, dtTo, tmTo})
        connect(picker, &QAbstractSpinBox::editingFinished, this, [this] { ReloadTurnover(); });

    GridPaymentTypes = new TCashBookPaymentGrid(panel);
    GridPaymentTypes->setObjectName(QStringLiteral("GridPaymentTypes"));
    GridPaymentTypes->verticalHeader()->setDefaultSectionSize(36);
    GridPaymentTypes->verticalHeader()->hide();
    GridPaymentTypes->setMinimumHeight(180);
    // The grid shows TablePaymentTypes through this model; a counted amount typed into the grid
    // posts to that table and so reaches the after-post handler.
    fPaymentModel = new TCashBookPaymentModel(TablePaymentTypes, this);
    GridPaymentTypes->setModel(fPaymentModel);
    column->addWidget(GridPaymentTypes, 1);

    auto *totals = new QGridLayout;
    lblOmzet = amountLabel(panel, "lblOmzet");
    totals->addWidget(new QLabel(QStringLiteral("Omzet:"), panel), 0, 0);
    totals->addWidget(lblOmzet, 0, 1);
    LayoutTheoOmzet = new QWidget(panel);
    auto *theo = new QHBoxLayout(LayoutTheoOmzet);
    theo->setContentsMargins(0, 0, 0, 0);
    lblTheoOmzet = amountLabel(LayoutTheoOmzet, "lblTheoOmzet");
    theo->addWidget(new QLabel(QStringLiteral("Theoretische omzet:"), LayoutTheoOmzet));
    theo->addStretch();
    theo->addWidget(lblTheoOmzet);
    totals->addWidget(LayoutTheoOmzet, 1, 0, 1, 2);
    LayoutKasVerschilEind = new QWidget(panel);
    auto *difference = new QHBoxLayout(LayoutKasVerschilEind);
    difference->setContentsMargins(0, 0, 0, 0);
    lblKasVerschilEind = amountLabel(LayoutKasVerschilEind, "lblKasVerschilEind");
    difference->addWidget(new QLabel(QStringLiteral("Kasverschil eind:"), LayoutKasVerschilEind));
    difference->addStretch();
    difference->addWidget(lblKasVerschilEind);
    totals->addWidget(LayoutKasVerschilEind, 2, 0, 1, 2);
    column->addLayout(totals);
    // Theoretical turnover and the end difference are shown only with this right; Printout follows
    // the same visibility.
    const bool showTurnover = IsInRole(TRolls::KasOpmaakShowOmzet);
    LayoutTheoOmzet->setVisible(showTurnover);
    LayoutKasVerschilEind->setVisible(showTurnover);

    column->addWidget(new QLabel(QStringLiteral("Notities"), panel));
    MemoNotities = new QPlainTextEdit(panel);
    MemoNotities->setObjectName(QStringLiteral("MemoNotities"));
    MemoNotities->setMaximumHeight(70);
    MemoNotities->installEventFilter(this);
    column->addWidget(MemoNotities);
    auto *bottom = new QHBoxLayout;
    cbAfgedragen = new QCheckBox(QStringLiteral("Afgedragen"), panel);
    cbAfgedragen->setObjectName(QStringLiteral("cbAfgedragen"));
    lblPrintStamp = new QLabel(panel);
    lblPrintStamp->setObjectName(QStringLiteral("lblPrintStamp"));
    lblPrintStamp->hide();
    bottom->addWidget(cbAfgedragen);
    bottom->addStretch();
    bottom->addWidget(lblPrintStamp);
    column->addLayout(bottom);
    lblLoadError = new QLabel(panel);
    lblLoadError->setObjectName(QStringLiteral("lblLoadError"));
    lblLoadError->setWordWrap(true);
    lblLoadError->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(GetAlertColor()).name()));
    lblLoadError->hide();
    column->addWidget(lblLoadError);
}

// ---- Loading ------------------------------------------------------------------------------

void TfrmCashBook::CustomShow(int CashBookId)
{
    Id = CashBookId;
    // The tills are copied and sorted by sortOrder only when dmMain's table is open; otherwise the
    // local copy keeps its earlier contents.
    if (dmMain && dmMain->TableTilloras && dmMain->TableTilloras->isActive()) {
        TableTilloras->copyFrom(*dmMain->TableTilloras);
        TableTilloras->setIndexFieldNames(QStringLiteral("sortOrder"));
    }
    cbKassa->clear();
    // Each entry carries the till id as its data, which ChosenTillId and SetPeriodControls use.
    for (int row = 0; row < TableTilloras->recordCount(); ++row)
        cbKassa->addItem(TableTilloras->valueAt(row, QStringLiteral("name")).toString(),
                         TableTilloras->valueAt(row, QStringLiteral("id")));
    btnYes->setEnabled(IsInRole(TRolls::KasOpmaakSluiten));
    // For an existing book the record is usually not loaded yet, so SetPeriodControls returns
    // early; LoadAccounts' callback calls it again.
    SetPeriodControls();
    // On a small screen the book scrolls inside the host rather than standing out of it.
    if (parentWidget())
        resize(size().boundedTo(parentWidget()->size()));
    show();
}

int TfrmCashBook::OwnTillId() const
{
    // 0 when there is no dmMain or no current till, the same rule the book-back dialog uses.
    if (!dmMain || DataSetIsEmpty(dmMain->TableTilloras))
        return 0;
    return dmMain->TableTilloras->asInteger(QStringLiteral("id"));
}

int TfrmCashBook::ChosenTillId() const
{
    // 0 when nothing is selected in the till list.
    return cbKassa->currentIndex() >= 0 ? cbKassa->currentData().toInt() : 0;
}

void TfrmCashBook::SetPeriodControls()
{
    // Till and employee can be chosen only with the right to make a book for another till;
    // ApplyEditRights may switch them off afterwards.
    const bool otherTills = IsInRole(TRolls::KasOpmaakVoorAndereKassaMaken);
    cbKassa->setEnabled(otherTills);
    cbMedewerker->setEnabled(otherTills);
    int tillId = OwnTillId();
    QDateTime from;
    QDateTime to;
    // A new book may take any period, starting from the business day around now. A stored book
    // keeps the period and till it was saved with, and its pickers are locked.
    if (IsNew()) {
        for (QWidget *picker : std::initializer_list<QWidget *>{dtFrom, tmFrom, dtTo, tmTo})
            picker->setEnabled(true);
        GetBusinessDayRange(Clock::now(), &from, &to);
    } else {
        for (QWidget *picker : std::initializer_list<QWidget *>{dtFrom, tmFrom, dtTo, tmTo})
            picker->setEnabled(false);
        // Before the book has arrived nothing is set, but the pickers are already locked.
        if (DataSetIsEmpty(TableCashbook))
            return;
        from = TableCashbook->asDateTime(QStringLiteral("datumVan"));
        to = TableCashbook->asDateTime(QStringLiteral("datumTot"));
        if (!DataSetIsEmpty(TableTillora))
            tillId = TableTillora->asInteger(QStringLiteral("id"));
    }
    dtFrom->setDate(from.date());
    tmFrom->setTime(from.time());
    dtTo->setDate(to.date());
    tmTo->setTime(to.time());
    // A till that is not in the list leaves the current selection unchanged.
    const int index = cbKassa->findData(tillId);
    if (index >= 0)
        cbKassa->setCurrentIndex(index);
}

void TfrmCashBook::ReadPeriod()
{
    // Seconds are dropped: a picker showing 09:30:45 gives 09:30:00, so the queried period runs on
    // whole minutes.
    fFromDateTime = serverWallClock(dtFrom->date(), QTime(tmFrom->time().hour(), tmFrom->time().minute()));
    fToDateTime = serverWallClock(dtTo->date(), QTime(tmTo->time().hour(), tmTo->time().minute()));
}

void TfrmCashBook::LoadData()
{
    // Any message from an earlier failed load is cleared before a new attempt.
    lblLoadError->hide();
    QPointer<TfrmCashBook> self(this);
    // The steps after the book: accounts, then period controls, then the recorded turnover, then
    // FinishLoad. Each step runs only if the previous one succeeded, and each checks that the
    // dialog still exists.
    auto afterBook = [self] {
        if (!self)
            return;
        self->LoadAccounts([self] {
            if (!self)
                return;
            self->SetPeriodControls();
            self->LoadOrderPaymentTypesDone([self] {
                if (self)
                    self->FinishLoad();
            });
        });
    };
    // A refresh keeps what the cashier typed: only the lists and the turnover come again.
    if (fBookLoaded) {
        afterBook();
        return;
    }
    // A new book gets one posted record with the field defaults, so every later read and
    // SetCashbookValue has a row to work on.
    if (IsNew()) {
        TableCashbook->open();
        TableCashbook->append();
        TableCashbook->post();
        fBookLoaded = true;
        ShowBook();
        afterBook();
        return;
    }
    // An existing book is fetched by id; the adapters fill the account, till and stored-payment
    // tables from the same answer.
    TableCashbook->RestRequestParams().SetValue(QStringLiteral("id"), Id);
    if (RestClient *client = mainRestClient())
        TableCashbook->RestRequest().Client = client;
    TableCashbook->RestRequestExecuteAsync([self, afterBook](const TServerResult &result) {
        if (!self)
            return;
        // An answer without a book row counts as a failure, just like an error.
        if (result.HasError() || DataSetIsEmpty(self->TableCashbook)) {
            self->LoadFailed(result);
            return;
        }
        self->fBookLoaded = true;
        // A book that is closed for editing makes ApplyEditRights lock every input and Refusal
        // reject saving.
        self->fClosedForEdit = self->TableCashbook->asBoolean(QStringLiteral("closedForEdit"));
        // A float of the server's with more than two decimals is taken in whole cents.
        const Currency kasBedrag = self->TableCashbook->asCurrency(QStringLiteral("kasBedrag"));
        if (kasBedrag != kasBedrag.roundedToCents())
            self->SetCashbookValue(QStringLiteral("kasBedrag"), QVariant::fromValue(kasBedrag.roundedToCents()));
        self->ShowBook();
        afterBook();
    });
}

void TfrmCashBook::LoadAccounts(std::function<void()> Done)
{
    // Accounts from an earlier load refill the list at once, so it is not empty while the request
    // runs.
    if (!DataSetIsEmpty(TableAccounts))
        SelectAccount();
    if (RestClient *client = mainRestClient())
        TableAccounts->RestRequest().Client = client;
    QPointer<TfrmCashBook> self(this);
    TableAccounts->RestRequestExecuteAsync([self, Done = std::move(Done)](const TServerResult &result) {
        if (!self)
            return;
        if (result.HasError()) {
            self->LoadFailed(result);
            return;
        }
        // Accounts are sorted by name before the list is rebuilt, so the list order follows the
        // names.
        self->TableAccounts->setIndexFieldNames(QStringLiteral("name"));
        self->SelectAccount();
        Done();
    });
}

void TfrmCashBook::SelectAccount()
{
    // The employee picked before the refill is kept. Only when there was none does a new book take
    // dmMain's account and a stored book take its own account.
    const QVariant chosen = cbMedewerker->currentData();
    cbMedewerker->clear();
    for (int row = 0; row < TableAccounts->recordCount(); ++row)
        cbMedewerker->addItem(TableAccounts->valueAt(row, QStringLiteral("name")).toString(),
                              TableAccounts->valueAt(row, QStringLiteral("id")));
    int accountId = 0;
    if (chosen.isValid())
        accountId = chosen.toInt();
    else if (IsNew())
        accountId = dmMain && !DataSetIsEmpty(dmMain->TableAccount) ? dmMain->TableAccount->asInteger(QStringLiteral("id")) : 0;
    else if (!DataSetIsEmpty(TableAccount))
        accountId = TableAccount->asInteger(QStringLiteral("id"));
    // An id not in the list gives index -1, which leaves no employee selected; Refusal then blocks
    // saving.
    cbMedewerker->setCurrentIndex(cbMedewerker->findData(accountId));
}

void TfrmCashBook::LoadOrderPaymentTypesDone(std::function<void()> Done)
{
    ReadPeriod();
    // The turnover is asked for the pickers' period and the selected till, so it follows the
    // current choice rather than the stored book.
    TRestParams &params = TablePaymentTypesDone->RestRequestParams();
    params.SetValue(QStringLiteral("fromDateTime"), formatServerDateTime(fFromDateTime));
    params.SetValue(QStringLiteral("toDateTime"), formatServerDateTime(fToDateTime));
    params.SetValue(QStringLiteral("tilloraIdPayments"), ChosenTillId());
    if (RestClient *client = mainRestClient())
        TablePaymentTypesDone->RestRequest().Client = client;
    QPointer<TfrmCashBook> self(this);
    TablePaymentTypesDone->RestRequestExecuteAsync([self, Done = std::move(Done)](const TServerResult &result) {
        if (!self)
            return;
        // On an error Done is not called; LoadFailed then hides the mask that ReloadTurnover
        // showed.
        if (result.HasError()) {
            // The rows stay as they were; the dialog no longer waits for them.
            self->LoadFailed(result);
            return;
        }
        self->FillPaymentRows();
        Done();
    });
}

void TfrmCashBook::FillPaymentRows()
{
    // What the cashier already counted survives a switch between own and all types.
    QHash<int, Currency> counted;
    // Counted amounts are remembered by payment-type id before the table is rebuilt.
    for (int row = 0; row < TablePaymentTypes->recordCount(); ++row)
        counted.insert(TablePaymentTypes->valueAt(row, QStringLiteral("id")).toInt(),
                       TablePaymentTypes->valueAt(row, QStringLiteral("OmzetKas")).value<Currency>());
    const bool firstFill = !TablePaymentTypes->isActive();
    // On a refill the cash row is not carried over. Its amount comes from the book's stored
    // payments (zero for a new book), and RecalcAll then writes back whatever RecalcCashBook gives
    // it.
    if (!firstFill)
        counted.remove(CashPaymentTypeId);

    // While the rows are appended the flag keeps each post from running RecalcAll; a single
    // RecalcAll follows at the end.
    fLoadingPaymentTypes = true;
    TablePaymentTypes->disableControls();
    TablePaymentTypes->close();
    TablePaymentTypes->open();
    // Types of the current till come first (descending on the boolean), then the others, each
    // group in sortOrder.
    TablePaymentTypes->setIndexFieldNames(QStringLiteral("isInCurrentKassa:D;sortOrder"));
    if (dmMain && dmMain->TablePaymentTypes && dmMain->TablePaymentTypes->isActive()) {
        MemTable *types = dmMain->TablePaymentTypes;
        // dmMain's filter is lifted so every type is seen, then restored with its previous state.
        const bool wasFiltered = types->filtered();
        types->disableControls();
        types->setFiltered(false);
        for (int row = 0; row < types->recordCount(); ++row) {
            const int id = types->valueAt(row, QStringLiteral("id")).toInt();
            const bool own = types->valueAt(row, QStringLiteral("isInCurrentKassa")).toBool();
            // Id 0 and future types are never listed; in own mode types of other tills are skipped
            // as well.
            if (id == 0 || PaymentIsInFutureType(id) || (fOwnPaymentTypes && !own))
                continue;
            Currency amount;
            // An amount counted in this dialog wins. Otherwise a stored book's saved amount is
            // used, rounded to cents, and otherwise the amount is zero.
            if (counted.contains(id)) {
                amount = counted.value(id);
            } else if (!IsNew()) {
                const int found = TablecashBookOrderPaymentTypes->findRow({QStringLiteral("paymentTypeId")}, {id});
                if (found >= 0)
                    amount = TablecashBookOrderPaymentTypes->valueAt(found, QStringLiteral("amount"))
                                 .value<Currency>()
                                 .roundedToCents();
            }
            // The recorded turnover is zero for a type the period query did not return.
            const int done = TablePaymentTypesDone->findRow({QStringLiteral("paymentTypeId")}, {id});
            const Currency theo = done >= 0 ? TablePaymentTypesDone->valueAt(done, QStringLiteral("amount"))
                                                  .value<Currency>()
                                                  .roundedToCents()
                                            : Currency();
            TablePaymentTypes->append();
            TablePaymentTypes->setValue(QStringLiteral("id"), id);
            TablePaymentTypes->setValue(QStringLiteral("name"), types->valueAt(row, QStringLiteral("name")));
            TablePaymentTypes->setValue(QStringLiteral("TheoOmzet"), QVariant::fromValue(theo));
            TablePaymentTypes->setValue(QStringLiteral("OmzetKas"), QVariant::fromValue(amount));
            // For example, 100.00 counted against 95.50 recorded gives a difference of 4.50; a
            // negative value means less was counted than recorded.
            TablePaymentTypes->setValue(QStringLiteral("Verschil"), QVariant::fromValue(amount - theo));
            TablePaymentTypes->setValue(QStringLiteral("isInCurrentKassa"), own);
            TablePaymentTypes->setValue(QStringLiteral("sortOrder"), types->valueAt(row, QStringLiteral("sortOrder")));
            TablePaymentTypes->post();
        }
        types->setFiltered(wasFiltered);
        types->enableControls();
    }
    TablePaymentTypes->first();
    TablePaymentTypes->enableControls();
    fLoadingPaymentTypes = false;
    RecalcAll();
}

void TfrmCashBook::FinishLoad()
{
    // Refusal allows saving only after this flag is set, so a partial load cannot be saved.
    fLoaded = true;
    TDialogBase::LoadData();
    // ApplyEditRights comes after the base LoadData, the same order LoadFailed uses for the Yes
    // button.
    ApplyEditRights();
}

void TfrmCashBook::LoadFailed(const TServerResult &result)
{
    // The reason stands in the dialog (it also reached the notifications); Cancel and Escape
    // work again, OK stays off since the book is not whole.
    const QString reason = result.Message.isEmpty() ? QStringLiteral("onbekende fout") : result.Message;
    fLoaded = false;
    lblLoadError->setText(QStringLiteral("Laden niet gelukt: ") + reason);
    lblLoadError->show();
    // The turnover mask is hidden here, since the Done callback that would hide it never runs
    // after a failure.
    HideFormModalMask();
    TDialogBase::LoadData();
    btnYes->setEnabled(false);
}

void TfrmCashBook::ApplyEditRights()
{
    // Only a book that is closed for editing locks the inputs; otherwise the till and employee
    // lists keep the state SetPeriodControls gave them.
    const bool editable = !fClosedForEdit;
    btnYes->setEnabled(editable && IsInRole(TRolls::KasOpmaakSluiten));
    for (QLineEdit *edit : edtBegin)
        edit->setReadOnly(!editable);
    for (QLineEdit *edit : edtEnd)
        edit->setReadOnly(!editable);
    edtKasBedrag->setReadOnly(!editable);
    MemoNotities->setReadOnly(!editable);
    cbAfgedragen->setEnabled(editable);
    // The grid model refuses edits once this is set.
    fPaymentModel->ReadOnly = !editable;
    if (!editable) {
        cbKassa->setEnabled(false);
        cbMedewerker->setEnabled(false);
    }
}

// ---- Display and editing ------------------------------------------------------------------

void TfrmCashBook::ShowBook()
{
    // Nothing is shown before the record exists; otherwise each count, the float, the notes and
    // the closed flag are copied into their controls.
    if (DataSetIsEmpty(TableCashbook))
        return;
    for (int i = 0; i < CashDenominationCount; ++i) {
        edtBegin[std::size_t(i)]->setText(QString::number(TableCashbook->asInteger(CashCountField(true, i))));
        edtEnd[std::size_t(i)]->setText(QString::number(TableCashbook->asInteger(CashCountField(false, i))));
    }
    edtKasBedrag->setText(TableCashbook->asCurrency(QStringLiteral("kasBedrag")).toDutchNumberText());
    MemoNotities->setPlainText(TableCashbook->asString(QStringLiteral("notities")));
    cbAfgedragen->setChecked(TableCashbook->asBoolean(QStringLiteral("closedForEdit")));
}

void TfrmCashBook::SetCashbookValue(const QString &field, const QVariant &value)
{
    // Does nothing before the book is loaded. It starts an edit only from Browse and posts after
    // every single value.
    if (DataSetIsEmpty(TableCashbook))
        return;
    if (TableCashbook->state() == DataSetState::Browse)
        TableCashbook->edit();
    TableCashbook->setValue(field, value);
    TableCashbook->post();
}

void TfrmCashBook::CountEdited(bool begin, int index)
{
    QLineEdit *edit = (begin ? edtBegin : edtEnd)[std::size_t(index)];
    // An emptied field is stored as 0, because toInt returns 0 for empty text.
    SetCashbookValue(CashCountField(begin, index), edit->text().toInt());
    RecalcAll();
}

void TfrmCashBook::MoveCountFocus(QLineEdit *from, int step)
{
    // Focus runs down all begin counts and then all end counts. Down on the last begin field moves
    // to the first end field, and movement stops at either end of the list.
    QList<QLineEdit *> order;
    for (QLineEdit *edit : edtBegin)
        order.append(edit);
    for (QLineEdit *edit : edtEnd)
        order.append(edit);
    const int at = int(order.indexOf(from));
    const int next = at + step;
    if (at >= 0 && next >= 0 && next < order.size())
        order.at(next)->setFocus();
}

bool TfrmCashBook::eventFilter(QObject *watched, QEvent *event)
{
    auto *edit = qobject_cast<QLineEdit *>(watched);
    const bool isCount = edit && (std::find(edtBegin.begin(), edtBegin.end(), edit) != edtBegin.end()
                                  || std::find(edtEnd.begin(), edtEnd.end(), edit) != edtEnd.end());
    if (isCount) {
        // Queued, so select-all runs after the edit has handled the focus or click itself.
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::MouseButtonRelease)
            QMetaObject::invokeMethod(edit, &QLineEdit::selectAll, Qt::QueuedConnection);
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Down || key == Qt::Key_Return || key == Qt::Key_Enter) {
                MoveCountFocus(edit, 1);
                // Returning true consumes the key, so the edit does not process it as well.
                return true;
            }
            if (key == Qt::Key_Up) {
                MoveCountFocus(edit, -1);
                return true;
            }
        }
    }
    if (watched == edtKasBedrag) {
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::MouseButtonRelease)
            QMetaObject::invokeMethod(edtKasBedrag, &QLineEdit::selectAll, Qt::QueuedConnection);
        if (event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            // A typed point becomes a comma, the decimal sign that toDutchNumberText shows.
            if (key->text() == QStringLiteral(".")) {
                edtKasBedrag->insert(QStringLiteral(","));
                return true;
            }
        }
        // Leaving the float field commits it, which also recomputes the totals.
        if (event->type() == QEvent::FocusOut)
            CommitKasBedrag();
    }
    // Notes are stored when focus leaves the memo, but only while the book is editable.
    if (watched == MemoNotities && event->type() == QEvent::FocusOut && !MemoNotities->isReadOnly())
        SetCashbookValue(QStringLiteral("notities"), MemoNotities->toPlainText());
    return TDialogBase::eventFilter(watched, event);
}

void TfrmCashBook::CommitKasBedrag()
{
    if (edtKasBedrag->isReadOnly() || DataSetIsEmpty(TableCashbook))
        return;
    bool ok = false;
    const QString text = edtKasBedrag->text().trimmed();
    // Whole cents, once, as typed: the float saved and the difference computed from it agree.
    const Currency typed = text.isEmpty() ? Currency() : StrToCurrAsSingle(text, &ok).roundedToCents();
    // A text that is no amount changes nothing: the float stays what it was.
    const Currency amount = ok || text.isEmpty() ? typed : TableCashbook->asCurrency(QStringLiteral("kasBedrag"));
    // The record is touched only when the amount differs. Either way the text is rewritten, so an
    // invalid entry shows the old amount again.
    if (amount != TableCashbook->asCurrency(QStringLiteral("kasBedrag")))
        SetCashbookValue(QStringLiteral("kasBedrag"), QVariant::fromValue(amount));
    edtKasBedrag->setText(amount.toDutchNumberText());
    RecalcAll();
}

QList<TCashBookPaymentRow> TfrmCashBook::PaymentRows() const
{
    // Rows are taken in table order. RecalcAll relies on row i of this list being record i + 1 of
    // the table.
    QList<TCashBookPaymentRow> rows;
    for (int row = 0; row < TablePaymentTypes->recordCount(); ++row) {
        TCashBookPaymentRow item;
        item.Id = TablePaymentTypes->valueAt(row, QStringLiteral("id")).toInt();
        item.TheoOmzet = TablePaymentTypes->valueAt(row, QStringLiteral("TheoOmzet")).value<Currency>();
        item.OmzetKas = TablePaymentTypes->valueAt(row, QStringLiteral("OmzetKas")).value<Currency>();
        rows.append(item);
    }
    return rows;
}

void TfrmCashBook::RecalcAll()
{
    // Before the book is loaded there is nothing to compute.
    if (DataSetIsEmpty(TableCashbook))
        return;
    TCashCounts begin{};
    TCashCounts end{};
    for (int i = 0; i < CashDenominationCount; ++i) {
        begin[std::size_t(i)] = TableCashbook->asInteger(CashCountField(true, i));
        end[std::size_t(i)] = TableCashbook->asInteger(CashCountField(false, i));
    }
    QList<TCashBookPaymentRow> rows = PaymentRows();
    fTotals = RecalcCashBook(begin, end, TableCashbook->asCurrency(QStringLiteral("kasBedrag")), rows);

    // The computed totals are stored in the book, so SaveCashBook and a later ShowTotals see them.
    if (TableCashbook->state() == DataSetState::Browse)
        TableCashbook->edit();
    auto set = [this](const char *field, Currency value) {
        TableCashbook->setValue(QString::fromLatin1(field), QVariant::fromValue(value));
    };
    set("kasBegin", fTotals.KasBegin);
    set("kasEind", fTotals.KasEind);
    set("kasVerschilSaldo", fTotals.KasVerschilSaldo);
    set("kasVerschilBegin", fTotals.KasVerschilBegin);
    set("kasOmzet", fTotals.KasOmzet);
    set("theoretischeOmzet", fTotals.TheoretischeOmzet);
    set("kasVerschilEind", fTotals.KasVerschilEind);
    TableCashbook->post();

    // Writing rows back would fire the after-post handler and call RecalcAll again; the flag stops
    // that.
    fLoadingPaymentTypes = true;
    // The current row is remembered so the grid's position survives the row writes.
    const Bookmark position = TablePaymentTypes->bookmark();
    for (int row = 0; row < rows.size(); ++row) {
        const TCashBookPaymentRow &item = rows.at(row);
        const bool cashChanged =
            TablePaymentTypes->valueAt(row, QStringLiteral("OmzetKas")).value<Currency>() != item.OmzetKas;
        const bool differenceChanged =
            TablePaymentTypes->valueAt(row, QStringLiteral("Verschil")).value<Currency>() != item.Verschil();
        // Rows whose amount and difference already match are left alone, so nothing is posted
        // needlessly.
        if (!cashChanged && !differenceChanged)
            continue;
        // RecNo is 1-based: list row 0 is record 1.
        TablePaymentTypes->setRecNo(row + 1);
        // A row that cannot be edited or posted ends the write-back; a failed post is cancelled
        // first.
        if (!TablePaymentTypes->edit())
            break;
        TablePaymentTypes->setValue(QStringLiteral("OmzetKas"), QVariant::fromValue(item.OmzetKas));
        TablePaymentTypes->setValue(QStringLiteral("Verschil"), QVariant::fromValue(item.Verschil()));
        if (!TablePaymentTypes->post()) {
            TablePaymentTypes->cancel();
            break;
        }
    }
    if (position.isValid())
        TablePaymentTypes->gotoBookmark(position);
    fLoadingPaymentTypes = false;
    ShowTotals();
}

void TfrmCashBook::ShowTotals()
{
    for (int i = 0; i < CashDenominationCount; ++i) {
        // Each subtotal is computed from the stored count: an empty field stored as 0 shows a zero
        // subtotal.
        lblBeginSubtotal[std::size_t(i)]->setText(
            amountText(CashRowSubtotal(i, TableCashbook->asInteger(CashCountField(true, i)))));
        lblEndSubtotal[std::size_t(i)]->setText(
            amountText(CashRowSubtotal(i, TableCashbook->asInteger(CashCountField(false, i)))));
    }
    lblBegin->setText(amountText(fTotals.KasBegin));
    lblEind->setText(amountText(fTotals.KasEind));
    lblKasOmzet->setText(amountText(fTotals.KasVerschilSaldo));
    lblKasVerschilBegin->setText(amountText(fTotals.KasVerschilBegin));
    lblOmzet->setText(amountText(fTotals.KasOmzet));
    lblTheoOmzet->setText(amountText(fTotals.TheoretischeOmzet));
    lblKasVerschilEind->setText(amountText(fTotals.KasVerschilEind));
    // A negative end difference is shown in the alert colour; any other value clears the style.
    lblKasVerschilEind->setStyleSheet(
        fTotals.KasVerschilEind < Currency()
            ? QStringLiteral("color: %1;").arg(QColor::fromRgba(GetAlertColor()).name())
            : QString());
}

void TfrmCashBook::SwitchPaymentTypes(bool own)
{
    fOwnPaymentTypes = own;
    ReloadTurnover();
}

void TfrmCashBook::ReloadTurnover()
{
    // Ignored while a load is running, since that load asks for the turnover itself.
    if (IsLoadDataBusy())
        return;
    ShowFormModalMask(TModalMaskOpacityMode::mmNormal);
    QPointer<TfrmCashBook> self(this);
    LoadOrderPaymentTypesDone([self] {
        if (!self)
            return;
        self->HideFormModalMask();
    });
}

// ---- Saving -------------------------------------------------------------------------------

QString TfrmCashBook::Refusal() const
{
    // The first failing rule is returned; an empty text means saving is allowed.
    if (!IsInRole(TRolls::KasOpmaakSluiten))
        return QStringLiteral("U heeft geen rechten om een kasboek op te slaan.");
    if (!fLoaded)
        return QStringLiteral("Het kasboek is niet volledig geladen.");
    if (fClosedForEdit)
        return QStringLiteral("Dit kasboek is afgedragen en kan niet meer worden gewijzigd.");
    // A book for a till other than the one in use needs its own right, checked again because the
    // list may have changed since it was enabled.
    if (ChosenTillId() != OwnTillId() && !IsInRole(TRolls::KasOpmaakVoorAndereKassaMaken))
        return QStringLiteral("U heeft geen rechten om een kasboek voor een andere kassa te maken.");
    if (cbMedewerker->currentIndex() < 0)
        return QStringLiteral("Kies eerst een medewerker.");
    return {};
}

void TfrmCashBook::DoOk()
{
    // Clicks during a load or a running save are ignored, so a book is never saved twice at once.
    if (IsLoadDataBusy() || tableReqSaveCashbook->IsBusy())
        return;
    // The button follows the rights, and the rights are checked again here, when it counts.
    const QString refusal = Refusal();
    if (!refusal.isEmpty()) {
        ShowSimpleMessage(refusal);
        return;
    }
    QPointer<TfrmCashBook> self(this);
    SaveCashBook([self](bool saved, const QString &message) {
        if (!self)
            return;
        // A failed save keeps the dialog open with everything typed in it.
        if (!saved) {
            ShowPlatformMessage(self, TMessageBoxKind::Critical, QString(), QStringLiteral("Bewaren niet gelukt: ") + message);
            return;
        }
        if (self->OnOk)
            self->OnOk();
        self->close();
    });
}

void TfrmCashBook::SaveCashBook(std::function<void(bool saved, const QString &message)> SavedSuccesfull)
{
    // The OK button takes no focus, so what is still being typed is taken in here.
    GridPaymentTypes->CommitPendingEdit();
    // A grid row still being edited is posted; the after-post handler then recomputes the totals.
    if (TablePaymentTypes->state() != DataSetState::Browse)
        TablePaymentTypes->post();
    CommitKasBedrag();
    SetCashbookValue(QStringLiteral("notities"), MemoNotities->toPlainText());
    // The totals are recomputed after all input is taken in, so the saved totals match the saved
    // counts.
    RecalcAll();
    ReadPeriod();

    TCashBookSave save;
    // -1 marks a new book for the save headers.
    save.Id = IsNew() ? -1 : Id;
    save.AccountId = cbMedewerker->currentData().toInt();
    save.TilloraId = ChosenTillId();
    // A stored book keeps its saved period; only a new book takes the pickers' period.
    save.DatumVan = IsNew() ? fFromDateTime : TableCashbook->asDateTime(QStringLiteral("datumVan"));
    save.DatumTot = IsNew() ? fToDateTime : TableCashbook->asDateTime(QStringLiteral("datumTot"));
    save.Totals = fTotals;
    save.Notities = MemoNotities->toPlainText();
    save.KasBedrag = TableCashbook->asCurrency(QStringLiteral("kasBedrag"));
    for (int i = 0; i < CashDenominationCount; ++i) {
        save.Begin[std::size_t(i)] = TableCashbook->asInteger(CashCountField(true, i));
        save.End[std::size_t(i)] = TableCashbook->asInteger(CashCountField(false, i));
    }
    save.Closed = cbAfgedragen->isChecked();

    TVXRestRequest &request = tableReqSaveCashbook->RestRequest();
    // Parameters are cleared so no header from an earlier save attempt remains.
    request.Params.Clear();
    for (const TCashBookHeader &header : CashBookSaveHeaders(save))
        request.Params.Add(header.Name, TRestParamKind::HttpHeader, header.Value).DoNotEncode = header.DoNotEncode;
    // Payment rows go as a single form field holding JSON, matching the form-encoded content type
    // set below.
    request.Params.Add(QStringLiteral("payments"), TRestParamKind::Body,
                       QString::fromUtf8(FormFieldBody(QStringLiteral("payments"), BuildPaymentsJson(PaymentRows()))));
    request.ContentType = QStringLiteral("application/x-www-form-urlencoded");
    if (RestClient *client = mainRestClient())
        request.Client = client;

    ShowBusyMask(true, QString());
    QPointer<TfrmCashBook> self(this);
    tableReqSaveCashbook->RestRequestExecuteAsync([self, SavedSuccesfull = std::move(SavedSuccesfull)](
                                                      const TServerResult &result) {
        if (!self)
            return;
        self->HideBusyMask();
        // Success means the answer has no error; the message is passed on for the failure dialog.
        SavedSuccesfull(!result.HasError(), result.Message);
    });
}

// ---- Printing -----------------------------------------------------------------------------

void TfrmCashBook::Print()
{
    // The same stamp appears in the dialog and on the printout.
    const QString stamp = Clock::now().toString(QStringLiteral("dd-MM-yyyy HH:mm"));
    lblPrintStamp->setText(QStringLiteral("Afgedrukt: ") + stamp);
    lblPrintStamp->show();
    // A result of 0 is reported as a printer that could not be opened.
    if (PaintPrintLines(*fPrinter, CashBookPrintLines(Printout(stamp))) == 0)
        ShowSimpleMessage(QStringLiteral("Afdrukken niet gelukt: de printer kon niet worden geopend."));
}

TCashBookPrintout TfrmCashBook::Printout(const QString &stamp) const
{
    // The printout is built from the displayed texts, so paper and screen show the same values and
    // formatting.
    TCashBookPrintout book;
    book.Title = Caption();
    const QString period = QStringLiteral("%1 %2 t/m %3 %4")
                               .arg(dtFrom->text(), tmFrom->text(), dtTo->text(), tmTo->text());
    book.Heading = {{QStringLiteral("Kassa"), cbKassa->currentText()},
                    {QStringLiteral("Medewerker"), cbMedewerker->currentText()},
                    {QStringLiteral("Periode"), period},
                    {QStringLiteral("Afgedragen"), cbAfgedragen->isChecked() ? QStringLiteral("Ja") : QStringLiteral("Nee")},
                    {QStringLiteral("Afgedrukt"), stamp}};
    for (int i = 0; i < CashDenominationCount; ++i) {
        const auto at = std::size_t(i);
        book.Counts.append({denominationText(CashDenominations()[at]), edtBegin[at]->text(), lblBeginSubtotal[at]->text(),
                            edtEnd[at]->text(), lblEndSubtotal[at]->text()});
    }
    book.BeginTotal = lblBegin->text();
    book.EndTotal = lblEind->text();
    book.DrawerTotals = {{QStringLiteral("Kas omzet"), lblKasOmzet->text()},
                         {QStringLiteral("Kasbedrag:"), edtKasBedrag->text()},
                         {QStringLiteral("Kasverschil begin:"), lblKasVerschilBegin->text()}};
    QAbstractItemModel *model = GridPaymentTypes->model();
    // Columns are found by field name, so the order of the grid's columns does not affect the
    // printout.
    const QList<int> columns{fPaymentModel->columnOfField(QStringLiteral("name")),
                             fPaymentModel->columnOfField(QStringLiteral("TheoOmzet")),
                             fPaymentModel->columnOfField(QStringLiteral("OmzetKas")),
                             fPaymentModel->columnOfField(QStringLiteral("Verschil"))};
    for (int column : columns)
        book.PaymentHeaders.append(model->headerData(column, Qt::Horizontal).toString());
    for (int row = 0; row < model->rowCount(); ++row) {
        QStringList texts;
        for (int column : columns)
            texts.append(model->index(row, column).data().toString());
        book.Payments.append({texts[0], texts[1], texts[2], texts[3]});
    }
    book.PaymentTotals = {{QStringLiteral("Omzet:"), lblOmzet->text()}};
    // Visibility is checked relative to the dialog, so the right-dependent lines are printed
    // exactly when the dialog would show them.
    if (LayoutTheoOmzet->isVisibleTo(this))
        book.PaymentTotals.append({QStringLiteral("Theoretische omzet:"), lblTheoOmzet->text()});
    if (LayoutKasVerschilEind->isVisibleTo(this))
        book.PaymentTotals.append({QStringLiteral("Kasverschil eind:"), lblKasVerschilEind->text()});
    book.Notes = MemoNotities->toPlainText();
    return book;
}
