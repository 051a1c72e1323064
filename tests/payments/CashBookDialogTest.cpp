/*
 * Drives the cash-book list and the cash-book dialog against a fake server. It covers opening a
 * book, counting the drawer by denomination, typing counted amounts into the payment grid,
 * switching between own and all payment types and between tills, saving, refusals by rights or a
 * closed book, load and save errors, deleting from the list, printing to PDF and opening the list
 * through the frame factory. The helpers open a form as a modal sub-form of the host and wait
 * until its load is no longer busy, which every test needs before it reads a widget. Assertions
 * compare widget texts with the headers and stored state the fake server recorded. Loops over
 * cases close or delete each form and process deferred deletes before the next case, and put back
 * the server books, recording or scripts that a case changed.
 */
#include "CashBookFixture.h"

#include "DemoProgramme.h"
#include "FakeState.h"

#include "core/Helpers.h"
#include "ui/TLComponents.h"
#include "ui/TLGrids.h"
#include "ui/uSimpleTextDialog.h"
#include "payments/CashBookPrint.h"
#include "payments/PaymentsRegistrations.h"
#include "payments/uFormCashBook.h"
#include "payments/uFormCashBookGrid.h"
#include "payments/uFormCashBooks.h"
#include "platform/ServerDateTime.h"
#include "ui/FrameFactory.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPdfDocument>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QDir>
#include <QTest>

#include <optional>

#include <gtest/gtest.h>

namespace {

using testsupport::waitUntil;

// Formats as the server's date-time text, so raw request headers can be compared byte for byte
// with a period the test computes.
QByteArray formatDate(const QDateTime &dateTime)
{
    return formatServerDateTime(dateTime).toUtf8();
}

class CashBookDialog : public CashBookFixture {
protected:
    // Opens the list as a modal sub-form of the host; showing it starts the load, and the wait
    // must end before its grid is read.
    TfrmCashBooks *openList()
    {
        auto *list = TFormBase::CreateModalSubForm<TfrmCashBooks>(host->get());
        list->show();
        EXPECT_TRUE(waitUntil([list] { return !list->IsLoadDataBusy(); }));
        return list;
    }

    // CustomShow with -1 opens a new book, while a server id loads that book; callers read widgets
    // only once the load is no longer busy.
    TfrmCashBook *openBook(int id)
    {
        auto *book = TFormBase::CreateModalSubForm<TfrmCashBook>(host->get());
        book->CustomShow(id);
        EXPECT_TRUE(waitUntil([book] { return !book->IsLoadDataBusy(); }));
        return book;
    }

    // Selecting first makes the typed count replace what the field held instead of being appended
    // to it.
    static void typeCount(QLineEdit *edit, const char *count)
    {
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromLatin1(count));
    }

    // gridText uses this table row as the grid model's row, so the table and the model must list
    // the types in the same order.
    static int rowOfType(TfrmCashBook *book, int paymentTypeId)
    {
        return book->TablePaymentTypes->findRow({QStringLiteral("id")}, {paymentTypeId});
    }

    // Reads the display text of one cell; the model is cast to TCashBookPaymentModel only to find
    // the column of a field name.
    static QString gridText(TfrmCashBook *book, int paymentTypeId, const char *field)
    {
        QAbstractItemModel *model = book->GridPaymentTypes->model();
        auto *tableModel = static_cast<TCashBookPaymentModel *>(model);
        return model->data(model->index(rowOfType(book, paymentTypeId), tableModel->columnOfField(QString::fromLatin1(field))))
            .toString();
    }

    // Counts every recorded request for a resource since the last clearRecording.
    int requestsOf(const char *resource) const { return int(server->requestsFor(QString::fromLatin1(resource)).size()); }
};

TEST_F(CashBookDialog, ANewBookCountedAndSavedIsListedWithEveryHeaderAndThePaymentsInGridOrder)
{
    // Server turnover of 50.00 for payment type 2 and 40.00 for type 1; these become the
    // theoretical amounts checked in the grid and in the saved payments.
    recordTurnover(9101, 2, "50.00");
    recordTurnover(9102, 1, "40.00");
    TfrmCashBooks *list = openList();
    ASSERT_EQ(list->GridCashBooks->RowCount(), 2);  // the demo's closed and open book

    list->btnAdd->click();
    TfrmCashBook *book = list->CashBook();
    ASSERT_NE(book, nullptr);
    ASSERT_TRUE(waitUntil([book] { return !book->IsLoadDataBusy(); }));
    EXPECT_TRUE(book->btnYes->isEnabled());
    EXPECT_EQ(book->cbKassa->currentText(), QStringLiteral("Kassa Foyer"));
    EXPECT_EQ(book->cbMedewerker->currentText(), QStringLiteral("Mila Manager"));
    // A new book's period runs from 03:00 today to 03:00 tomorrow, and the turnover request uses
    // that start and the current till 18.
    EXPECT_EQ(book->FromDateTime(), QDateTime(QDate::currentDate(), QTime(3, 0)));
    EXPECT_EQ(book->ToDateTime(), QDateTime(QDate::currentDate().addDays(1), QTime(3, 0)));
    const RecordedRequest turnover = server->requestsFor(QStringLiteral("OrderedPaymentTypes")).last();
    EXPECT_EQ(turnover.rawHeader("fromDateTime"), formatDate(book->FromDateTime()));
    EXPECT_EQ(turnover.rawHeader("tilloraIdPayments"), QByteArray("18"));

    // Own till's types first, in their order; reservation and waiting list never.
    QList<int> ids;
    for (const TCashBookPaymentRow &row : book->PaymentRows())
        ids << row.Id;
    EXPECT_EQ(ids, (QList<int>{1, 2, 3, 4, 11, 12}));
    EXPECT_EQ(gridText(book, 2, "TheoOmzet"), Currency::fromUnits(50).toDisplayText());

    // Three of denomination 0 make € 600,00 and one of denomination 11 makes € 0,05, so the begin
    // total is € 600,05.
    typeCount(book->edtBegin[0], "3");
    typeCount(book->edtBegin[11], "1");
    EXPECT_EQ(book->lblBeginSubtotal[0]->text(), QStringLiteral("€ 600,00"));
    EXPECT_EQ(book->lblBeginSubtotal[11]->text(), QStringLiteral("€ 0,05"));
    EXPECT_EQ(book->lblBegin->text(), QStringLiteral("€ 600,05"));
    // The same drawer at the end: no cash turnover.
    typeCount(book->edtEnd[0], "3");
    typeCount(book->edtEnd[11], "1");
    // Equal begin and end counts give a cash turnover of zero, and the cash row's counted amount
    // follows it.
    EXPECT_EQ(book->lblKasOmzet->text(), QStringLiteral("€ 0,00"));
    EXPECT_EQ(book->PaymentRows().at(0).OmzetKas, Currency());
    // Then two 20 notes more: the cash row follows the drawer and cannot be typed over.
    typeCount(book->edtEnd[3], "2");
    EXPECT_EQ(book->PaymentRows().at(0).OmzetKas, Currency::fromUnits(40));
    QAbstractItemModel *model = book->GridPaymentTypes->model();
    // The cash row's counted column is read-only, since its value comes from the drawer count.
    EXPECT_FALSE(model->flags(model->index(0, static_cast<TCashBookPaymentModel *>(model)->columnOfField("OmzetKas")))
                 & Qt::ItemIsEditable);

    // The cashier counts 45.10 of PIN where the server recorded 50: a shortage, in the alert colour.
    const QModelIndex pin = model->index(rowOfType(book, 2), static_cast<TCashBookPaymentModel *>(model)->columnOfField("OmzetKas"));
    book->GridPaymentTypes->setCurrentIndex(pin);
    book->GridPaymentTypes->edit(pin);
    auto *editor = book->GridPaymentTypes->findChild<QLineEdit *>(QStringLiteral("edtOmzetKas"));
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("45.10"));
    // Applies the editor's text to the model without leaving the cell; the difference is 45.10
    // counted minus 50 recorded, which is € -4,90.
    book->GridPaymentTypes->CommitPendingEdit();
    EXPECT_EQ(gridText(book, 2, "Verschil"), QStringLiteral("€ -4,90"));
    EXPECT_EQ(book->lblKasVerschilEind->text(), QStringLiteral("€ -4,90"));
    EXPECT_TRUE(book->lblKasVerschilEind->styleSheet().contains(QColor::fromRgba(GetAlertColor()).name()));
    typeCount(book->edtEnd[5], "1");  // a note of 5 more in the drawer makes up for it
    // With the five, the cash row is 45 against 40 expected, +5.00, which together with PIN's
    // -4.90 leaves +0.10, no longer shown in the alert colour.
    EXPECT_FALSE(book->lblKasVerschilEind->styleSheet().contains(QColor::fromRgba(GetAlertColor()).name()));

    book->MemoNotities->setPlainText(QStringLiteral("Lade klemt\nbij de 20 %"));
    // OK is scripted for any message box, and the check after the save shows that none was raised.
    testsupport::ScriptedMessageBoxes boxes;
    boxes.Script({TMessageBoxAnswer::Ok});
    book->btnYes->click();
    // The list reloads after the save, so a third row shows the new book has arrived.
    ASSERT_TRUE(waitUntil([list] { return list->GridCashBooks->RowCount() == 3; }));
    EXPECT_TRUE(boxes.Shown().isEmpty());

    const RecordedRequest save = server->requestsFor(QStringLiteral("SaveCashbook")).last();
    // -1 marks a new book. kasEind is 600.05 plus the 45.00 of cash turnover, kasVerschilSaldo is
    // that 45.00, and kasVerschilEind sums the row differences: 5.00 - 4.90 = 0.10.
    EXPECT_EQ(save.rawHeader("id"), QByteArray("-1"));
    EXPECT_EQ(save.rawHeader("kasBegin"), QByteArray("600.05"));
    EXPECT_EQ(save.rawHeader("kasEind"), QByteArray("645.05"));
    EXPECT_EQ(save.rawHeader("kasVerschilSaldo"), QByteArray("45.00"));
    EXPECT_EQ(save.rawHeader("kasVerschilEind"), QByteArray("0.10"));
    EXPECT_EQ(save.rawHeader("AantalEind20"), QByteArray("2"));
    EXPECT_EQ(save.rawHeader("closed"), QByteArray("False"));
    // The notes travel percent-encoded in a header, so neither a line break nor a carriage return
    // appears raw, while the fake server stores the decoded text.
    EXPECT_FALSE(save.rawHeader("notities").contains('\n'));
    EXPECT_FALSE(save.rawHeader("notities").contains('\r'));

    const FakeCashBook &stored = server->state().cashBooks.last();
    EXPECT_EQ(stored.notities, QStringLiteral("Lade klemt\nbij de 20 %"));
    // A space becomes %20, the line break %0A and the percent sign %25.
    EXPECT_EQ(save.rawHeader("notities"), QByteArray("Lade%20klemt%0Abij%20de%2020%20%25"));
    EXPECT_EQ(stored.tilloraId, 18);
    EXPECT_EQ(stored.accountId, 1);
    // Payments are saved in grid order with counted and theoretical amounts; the cash row's 45 is
    // the drawer's turnover against the 40 recorded.
    EXPECT_EQ(stored.paymentsJson,
              QByteArray("[{\"PaymentTypeId\":1,\"Amount\":45,\"TheoreticalAmount\":40},"
                         "{\"PaymentTypeId\":2,\"Amount\":45.1,\"TheoreticalAmount\":50},"
                         "{\"PaymentTypeId\":3,\"Amount\":0,\"TheoreticalAmount\":0},"
                         "{\"PaymentTypeId\":4,\"Amount\":0,\"TheoreticalAmount\":0},"
                         "{\"PaymentTypeId\":11,\"Amount\":0,\"TheoreticalAmount\":0},"
                         "{\"PaymentTypeId\":12,\"Amount\":0,\"TheoreticalAmount\":0}]"));
}

// A cash refund made at this till is in its turnover: the drawer that paid it out counts right.
TEST_F(CashBookDialog, ACashRefundAtThisTillIsInTheDrawersExpectedCash)
{
    FakeState &state = server->state();
    const FakeShow *show = nullptr;
    // Keeps the last of today's shows in the grand hall. The sale below is committed at Kassa
    // Foyer and paid in full with payment type 1, the type of the cash row.
    for (const FakeShow &s : state.programme.shows) {
        if (s.start.date() == QDate::currentDate() && s.locationId == DemoIds::GrandHall)
            show = &s;
    }
    ASSERT_NE(show, nullptr);
    fakeorders::AddItem item;
    item.count = 1;
    item.ticketTypeId = show->id * 100 + 1;
    item.showId = show->id;
    int orderId = 0;
    ASSERT_EQ(fakeorders::addItem(state, item, &orderId), QString());
    const int price = state.programme.show(item.showId)->ticketType(item.ticketTypeId)->salePriceCents;
    fakeorders::Commit sale;
    sale.orderId = orderId;
    sale.tilloraName = QStringLiteral("Kassa Foyer");
    sale.orderItemIds = {fakeorders::linesOf(state, orderId).first()->orderItemId};
    sale.payments = {{1, price, 0, {}, {}}};
    int status = -1;
    ASSERT_EQ(fakeorders::commitOrder(state, sale, &status), QString());

    // The refund, as the till books it back: the loaded order, its line checked, cash.
    std::optional<TServerResult> loaded;
    // The order is loaded and its totals calculated before the book-back, which then runs at till
    // 18 with payment type 1.
    main->OrderLoad(orderId, [&](const TServerResult &r) { loaded = r; });
    ASSERT_TRUE(waitUntil([&] { return loaded.has_value(); }));
    main->OrderCalcTotals();
    std::optional<int> bookedBack;
    main->OrderBookback(18, 1, [&](const TServerResult &r, int id) {
        EXPECT_FALSE(r.HasError()) << r.Message.toStdString();
        bookedBack = id;
    }, false);
    ASSERT_TRUE(waitUntil([&] { return bookedBack.has_value(); }));
    // A positive id shows that the book-back was stored.
    ASSERT_GT(*bookedBack, 0);

    TfrmCashBooks *list = openList();
    list->btnAdd->click();
    TfrmCashBook *book = list->CashBook();
    ASSERT_NE(book, nullptr);
    ASSERT_TRUE(waitUntil([book] { return !book->IsLoadDataBusy(); }));
    // Sold and refunded in cash: nothing is expected in the drawer, and an untouched drawer is right.
    EXPECT_EQ(gridText(book, 1, "TheoOmzet"), Currency().toDisplayText());
    typeCount(book->edtBegin[0], "3");
    typeCount(book->edtEnd[0], "3");
    // Equal begin and end counts mean no cash turnover, so the difference from a theoretical zero
    // is zero too.
    EXPECT_EQ(gridText(book, 1, "Verschil"), Currency().toDisplayText());
}

TEST_F(CashBookDialog, AllPaymentTypesAddOtherTillsInGreyAndNothingCountedIsLost)
{
    // Type 14 is not among this till's own types and appears only when all payment types are
    // shown; type 2 is an own type.
    recordTurnover(9201, 14, "20.00");
    recordTurnover(9202, 2, "30.00");
    TfrmCashBook *book = openBook(-1);
    auto *model = static_cast<TCashBookPaymentModel *>(book->GridPaymentTypes->model());
    const int counted = model->columnOfField(QStringLiteral("OmzetKas"));
    // The counted PIN amount of 1250 cents is set straight in the model, so the checks below can
    // see that it survives each rebuild of the grid.
    ASSERT_TRUE(model->setData(model->index(rowOfType(book, 2), counted), QVariant::fromValue(Currency::fromCents(1250))));
    book->edtKasBedrag->selectAll();
    QTest::keyClicks(book->edtKasBedrag, QStringLiteral("150.5"));
    // The field shows the typed dot as a decimal comma.
    EXPECT_EQ(book->edtKasBedrag->text(), QStringLiteral("150,5"));

    auto ids = [book] {
        QList<int> list;
        for (const TCashBookPaymentRow &row : book->PaymentRows())
            list << row.Id;
        return list;
    };
    book->btnAllPaymentTypes->click();
    // Switching the set of payment types reloads behind the modal mask, so the rows are read only
    // once the mask is gone.
    ASSERT_TRUE(waitUntil([&] { return !book->IsFormModalMaskShown(); }));
    EXPECT_EQ(ids(), (QList<int>{1, 2, 3, 4, 11, 12, 14}));
    EXPECT_EQ(gridText(book, 14, "TheoOmzet"), QStringLiteral("€ 20,00"));
    const int other = rowOfType(book, 14);
    // A row of another till has a grey name, while its counted cell keeps a non-grey text and a
    // background colour of its own.
    EXPECT_EQ(model->data(model->index(other, model->columnOfField(QStringLiteral("name"))), Qt::ForegroundRole).value<QColor>(),
              QColor::fromRgba(GetGrayColor()));
    EXPECT_NE(model->data(model->index(other, counted), Qt::ForegroundRole).value<QColor>(), QColor::fromRgba(GetGrayColor()));
    EXPECT_EQ(model->data(model->index(other, counted), Qt::BackgroundRole).value<QColor>(), QColor::fromRgba(0xFFB0C4DE));
    EXPECT_EQ(gridText(book, 2, "OmzetKas"), QStringLiteral("€ 12,50"));

    book->btnOwnPaymentTypes->click();
    ASSERT_TRUE(waitUntil([&] { return !book->IsFormModalMaskShown(); }));
    EXPECT_EQ(ids(), (QList<int>{1, 2, 3, 4, 11, 12}));
    EXPECT_EQ(gridText(book, 2, "OmzetKas"), QStringLiteral("€ 12,50"));

    // Another till brings that till's turnover; the counted amounts stay.
    EXPECT_EQ(gridText(book, 2, "TheoOmzet"), QStringLiteral("€ 30,00"));
    // setCurrentIndex alone does not emit activated, which Qt sends only for a user's choice, so
    // the test emits it to start the reload for till 19.
    const int zaal = book->cbKassa->findData(19);
    book->cbKassa->setCurrentIndex(zaal);
    Q_EMIT book->cbKassa->activated(zaal);
    ASSERT_TRUE(waitUntil([&] { return !book->IsFormModalMaskShown(); }));
    EXPECT_EQ(server->requestsFor(QStringLiteral("OrderedPaymentTypes")).last().rawHeader("tilloraIdPayments"), QByteArray("19"));
    // Till 19 has no PIN turnover, yet the counted 12,50 survives the change of till.
    EXPECT_EQ(gridText(book, 2, "TheoOmzet"), QStringLiteral("€ 0,00"));
    EXPECT_EQ(gridText(book, 2, "OmzetKas"), QStringLiteral("€ 12,50"));

    // OK takes no focus: the float still being typed is saved all the same.
    book->btnYes->click();
    ASSERT_TRUE(waitUntil([&] { return server->state().cashBooks.size() == 3; }));
    const FakeCashBook &stored = server->state().cashBooks.last();
    // The drawer was never counted, so the begin difference is 0 minus the float, -150.50; only
    // the six own types are saved, and type 2 is second.
    EXPECT_EQ(stored.kasBedrag, QStringLiteral("150.50"));
    EXPECT_EQ(stored.kasVerschilBegin, QStringLiteral("-150.50"));
    ASSERT_EQ(stored.payments.size(), 6);
    EXPECT_EQ(stored.payments.at(1).amount, QStringLiteral("12.50"));
    EXPECT_EQ(stored.tilloraId, 19);
}

// Every amount of a cash book is whole cents, rounded once as it is typed: the counted amount
// and the float typed just before OK are saved rounded, and every figure sent is computed from
// the rounded amounts, so the saved book agrees with itself to the cent.
TEST_F(CashBookDialog, TypedAmountsAreSavedAsWholeCentsAndEveryFigureFollowsThem)
{
    recordTurnover(9301, 2, "50.00");
    // Each case types a float and a counted PIN amount with up to three decimals, and lists what
    // the save must then hold.
    struct Case {
        const char *floatTyped;
        const char *pinTyped;
        const char *kasBedrag;
        const char *kasVerschilBegin;
        const char *pinAmount;        // the counted PIN amount, as saved
        const char *pinJson;          // ... and in the "payments" field
        const char *kasOmzet;
        const char *kasVerschilEind;
    } const cases[] = {
        {"12,345", "10,005", "12.35", "-12.35", "10.01", "10.01", "10.01", "-39.99"},
        {"12,344", "10,004", "12.34", "-12.34", "10.00", "10", "10.00", "-40.00"},
        {"0,005", "49,995", "0.01", "-0.01", "50.00", "50", "50.00", "0.00"},
        {"1234,565", "0,004", "1234.57", "-1234.57", "0.00", "0", "0.00", "-50.00"},
        {"-0,005", "-10,005", "-0.01", "0.01", "-10.01", "-10.01", "-10.01", "-60.01"},
        {"7", "12,5", "7.00", "-7.00", "12.50", "12.5", "12.50", "-37.50"},
    };
    // Rounding is half away from zero: 12,345 saves 12.35, -0,005 saves -0.01 and 0,004 saves
    // 0.00. With no cash counted, the begin difference is minus the float and kasVerschilEind is
    // the PIN amount less 50.00, so 10.01 - 50 = -39.99. The JSON drops trailing zeros, writing
    // 10.00 as 10.
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.floatTyped) + " / " + c.pinTyped);
        // The count before this case's save, so the wait below ends on exactly one more stored
        // book.
        const qsizetype saved = server->state().cashBooks.size();
        TfrmCashBook *book = openBook(-1);
        auto *model = static_cast<TCashBookPaymentModel *>(book->GridPaymentTypes->model());
        const QModelIndex pin = model->index(rowOfType(book, 2), model->columnOfField(QStringLiteral("OmzetKas")));
        book->GridPaymentTypes->setCurrentIndex(pin);
        book->GridPaymentTypes->edit(pin);
        auto *editor = book->GridPaymentTypes->findChild<QLineEdit *>(QStringLiteral("edtOmzetKas"));
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, QString::fromLatin1(c.pinTyped));
        book->GridPaymentTypes->CommitPendingEdit();
        // The grid already shows the rounded amount once the edit is committed, before any save.
        EXPECT_EQ(gridText(book, 2, "OmzetKas"), Currency::parse(QString::fromLatin1(c.pinAmount))->toDisplayText());
        // The float is typed last and OK pressed at once, without leaving the field.
        book->edtKasBedrag->selectAll();
        QTest::keyClicks(book->edtKasBedrag, QString::fromLatin1(c.floatTyped));
        book->btnYes->click();
        ASSERT_TRUE(waitUntil([&] { return server->state().cashBooks.size() == saved + 1; }));

        const RecordedRequest save = server->requestsFor(QStringLiteral("SaveCashbook")).last();
        EXPECT_EQ(save.rawHeader("kasBedrag"), QByteArray(c.kasBedrag));
        EXPECT_EQ(save.rawHeader("kasVerschilBegin"), QByteArray(c.kasVerschilBegin));
        EXPECT_EQ(save.rawHeader("kasOmzet"), QByteArray(c.kasOmzet));
        EXPECT_EQ(save.rawHeader("theoretischeOmzet"), QByteArray("50.00"));
        EXPECT_EQ(save.rawHeader("kasVerschilEind"), QByteArray(c.kasVerschilEind));
        const FakeCashBook &stored = server->state().cashBooks.last();
        ASSERT_GE(stored.payments.size(), 2);
        EXPECT_EQ(stored.payments.at(1).paymentTypeId, 2);
        EXPECT_EQ(stored.payments.at(1).amount, QString::fromLatin1(c.pinAmount));
        EXPECT_TRUE(stored.paymentsJson.contains(QByteArray("{\"PaymentTypeId\":2,\"Amount\":") + c.pinJson
                                                 + ",\"TheoreticalAmount\":50}"))
            << stored.paymentsJson.toStdString();
    }
}

TEST_F(CashBookDialog, RightsAndAClosedBookDecideWhetherOkSaves)
{
    struct Case {
        const char *name;
        QStringList rights;
        int bookId;
        int chooseTill;      // 0: keep the till offered
        bool okEnabled;
        bool editable;
        const char *refusal; // empty: the save goes out
    };
    const QStringList noClosing = {QStringLiteral("Sale"), QStringLiteral("KasOpmaakShowOmzet")};
    const QStringList noOtherTill = {QStringLiteral("Sale"), QStringLiteral("KasOpmaakSluiten")};
    const QList<Case> cases = {
        {"an open book with every right", AllRights, 202, 0, true, true, ""},
        {"a closed book stays closed", AllRights, 201, 0, false, false, "afgedragen"},
        {"without the right to close, after loading too", noClosing, -1, 0, false, true, "geen rechten om een kasboek op te slaan"},
        {"another till without its right", noOtherTill, -1, 19, true, true, "andere kassa"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Rights are set before the book is opened, and the recording is cleared so the save count
        // covers this case only.
        setRights(c.rights);
        server->clearRecording();
        TfrmCashBook *book = openBook(c.bookId);
        EXPECT_EQ(book->btnYes->isEnabled(), c.okEnabled);
        EXPECT_EQ(!book->edtBegin[0]->isReadOnly(), c.editable);
        // The till box is enabled only with KasOpmaakVoorAndereKassaMaken on an editable book.
        EXPECT_EQ(book->cbKassa->isEnabled(), c.rights.contains(QStringLiteral("KasOpmaakVoorAndereKassaMaken")) && c.editable);
        if (c.chooseTill)
            book->cbKassa->setCurrentIndex(book->cbKassa->findData(c.chooseTill));
        QPointer<TfrmCashBook> alive(book);
        // DoOk is called directly rather than through the button, so a refusal is checked even
        // where OK is disabled.
        book->DoOk();
        if (QString::fromLatin1(c.refusal).isEmpty()) {
            // A successful save closes and deletes the book, which empties the QPointer.
            EXPECT_TRUE(waitUntil([&] { return !alive; }));
            EXPECT_EQ(requestsOf("SaveCashbook"), 1);
        } else {
            auto *message = book->findChild<TSimpleTextDialog *>();
            // The refusal appears as a TSimpleTextDialog child of the book, and no save request
            // goes out.
            ASSERT_NE(message, nullptr);
            EXPECT_TRUE(message->Text().contains(QString::fromLatin1(c.refusal))) << message->Text().toStdString();
            EXPECT_EQ(requestsOf("SaveCashbook"), 0);
            // A refused book stays open, so it is closed here before the next case.
            book->close();
        }
        testsupport::processDeferredDeletes();
    }
    // The closed book is as it was on the server.
    EXPECT_TRUE(server->state().cashBooks.first().closed);
}

TEST_F(CashBookDialog, ALoadErrorEndsTheWaitShowsTheReasonAndLetsTheCashierLeave)
{
    struct Case {
        const char *name;
        int bookId;
        const char *failing;  // resource scripted to fail; empty: none
        const char *reason;
    };
    // Book 999 is unknown to the fake server without any script, while the other cases make one
    // resource fail with the reason.
    const QList<Case> cases = {
        {"an unknown book", 999, "", "Kasboek niet gevonden."},
        {"no accounts", -1, "GetAccounts", "Geen medewerkers."},
        {"no turnover", 202, "OrderedPaymentTypes", "Omzet niet beschikbaar."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (*c.failing)
            server->scriptStatus(QString::fromLatin1(c.failing), 200, 2, QString::fromLatin1(c.reason));
        TfrmCashBook *book = openBook(c.bookId);
        EXPECT_FALSE(book->IsLoadDataBusy());
        EXPECT_FALSE(book->IsBusyMaskShown());
        EXPECT_TRUE(book->lblLoadError->isVisible());
        EXPECT_TRUE(book->lblLoadError->text().contains(QString::fromLatin1(c.reason))) << book->lblLoadError->text().toStdString();
        EXPECT_FALSE(book->btnYes->isEnabled());
        EXPECT_TRUE(book->btnNo->isEnabled());
        // Escape closes the form even after a load error.
        QTest::keyClick(book, Qt::Key_Escape);
        EXPECT_TRUE(book->IsClosing());
        testsupport::processDeferredDeletes();
        // Scripts are cleared so the next case fails only on its own resource.
        server->clearScripts();
    }
}

TEST_F(CashBookDialog, AFailedSaveSaysWhyAndKeepsWhatWasCounted)
{
    testsupport::ScriptedMessageBoxes boxes;
    boxes.Script({TMessageBoxAnswer::Ok});
    server->scriptStatus(QStringLiteral("SaveCashbook"), 200, 2, QStringLiteral("Periode overlapt een ander kasboek"));
    TfrmCashBook *book = openBook(-1);
    // Four of denomination 1 make € 400,00. The scripted refusal is shown after a fixed prefix,
    // the counts stay, and the demo's two books are still the only ones stored.
    typeCount(book->edtBegin[1], "4");
    QPointer<TfrmCashBook> alive(book);
    book->btnYes->click();
    ASSERT_TRUE(waitUntil([&] { return !boxes.Shown().isEmpty(); }));
    EXPECT_EQ(boxes.Shown().first().Text, QStringLiteral("Bewaren niet gelukt: Periode overlapt een ander kasboek"));
    ASSERT_TRUE(alive);
    EXPECT_FALSE(book->IsClosing());
    EXPECT_EQ(book->edtBegin[1]->text(), QStringLiteral("4"));
    EXPECT_EQ(book->lblBegin->text(), QStringLiteral("€ 400,00"));
    EXPECT_TRUE(server->state().cashBooks.size() == 2);
}

TEST_F(CashBookDialog, TheListEmptyAnswerRightsAndDelete)
{
    struct Case {
        const char *name;
        QStringList rights;
        bool emptyServer;
        int rows;
        bool editEnabled;
        bool deleteVisible;
        bool turnoverColumns;
    };
    const QStringList plain = {QStringLiteral("Sale")};
    const QList<Case> cases = {
        {"the server's empty answer", AllRights, true, 0, false, true, true},
        {"every right", AllRights, false, 2, true, true, true},
        {"no rights beyond selling", plain, false, 2, true, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        setRights(c.rights);
        // The server's books are kept and restored after each case, since the empty-answer case
        // clears them.
        const QList<FakeCashBook> kept = server->state().cashBooks;
        if (c.emptyServer)
            server->state().cashBooks.clear();
        TfrmCashBooks *list = openList();
        EXPECT_EQ(list->GridCashBooks->RowCount(), c.rows);
        // Edit and delete are disabled on an empty list; without the extra rights, delete and the
        // turnover columns are hidden.
        EXPECT_EQ(list->btnEdit->isEnabled(), c.editEnabled);
        EXPECT_EQ(list->btnDelete->isEnabled(), c.editEnabled);
        EXPECT_EQ(list->btnDelete->isVisible(), c.deleteVisible);
        EXPECT_EQ(list->GridCashBooks->ColumnOfCaption(QStringLiteral("Theo. omzet")) >= 0
                      && !list->GridCashBooks->isColumnHidden(list->GridCashBooks->ColumnOfCaption(QStringLiteral("Theo. omzet"))),
                  c.turnoverColumns);
        const RecordedRequest request = server->requestsFor(QStringLiteral("GetCashbooks")).last();
        // The list asks for the last seven days, from 03:00 a week ago to 03:00 tomorrow.
        EXPECT_EQ(request.rawHeader("fromDateTime"),
                  formatDate(QDateTime(QDate::currentDate().addDays(-7), QTime(3, 0))));
        EXPECT_EQ(request.rawHeader("toDateTime"), formatDate(QDateTime(QDate::currentDate().addDays(1), QTime(3, 0))));
        // Delete is checked on the press too, not only by hiding the button.
        server->clearRecording();
        list->btnDeleteClick();
        if (!c.deleteVisible) {
            EXPECT_EQ(requestsOf("DeleteCashbook"), 0);
        }
        list->close();
        testsupport::processDeferredDeletes();
        server->state().cashBooks = kept;
    }

    // The open book (newest first in the list) goes after the question is confirmed.
    setRights(AllRights);
    TfrmCashBooks *list = openList();
    list->GridCashBooks->SelectRow(0);
    // Row 0 must be book 202, the open book, so the question and the delete request are for it.
    ASSERT_EQ(list->TableCashbooks->asInteger(QStringLiteral("id")), 202);
    list->btnDeleteClick();
    auto *question = list->findChild<TSimpleTextDialog *>();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->Text(), QStringLiteral("Dit kasboek zal worden verwijderd. Dit is een onherstelbare actie."));
    question->btnYes->click();
    // Waits for the delete request, the end of the reload and the single row left.
    ASSERT_TRUE(waitUntil([&] { return requestsOf("DeleteCashbook") == 1 && !list->IsLoadDataBusy()
                                       && list->GridCashBooks->RowCount() == 1; }));
    // Id 202 is the one deleted, and only one book remains on the server.
    EXPECT_EQ(server->requestsFor(QStringLiteral("DeleteCashbook")).last().rawHeader("id"), QByteArray("202"));
    EXPECT_EQ(server->state().cashBooks.size(), 1);
}

TEST_F(CashBookDialog, ThePrintedPageHoldsTheWholeBookAndNoneOfTheDialogsButtons)
{
    // The print dialog is replaced by one that writes a PDF file and accepts at once; the previous
    // runner is put back right after the click.
    const QString pdf = QDir::current().filePath(QStringLiteral("cash-book-print-dialog.pdf"));
    TPrintDialogRunner previous = printDialogRunner();
    int dialogs = 0;
    printDialogRunner() = [&](QWidget *, QPrinter *printer, std::function<void()> accepted) {
        ++dialogs;
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        accepted();
    };
    TfrmCashBook *book = openBook(202);
    // A small dialog scrolled to its end prints the same whole book.
    book->resize(book->minimumSize());
    QCoreApplication::processEvents();
    if (auto *scroll = book->findChild<QScrollArea *>(QStringLiteral("ScrollCashBook")))
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    book->btnPrint->click();
    printDialogRunner() = previous;
    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(book->lblPrintStamp->isVisible());
    EXPECT_TRUE(book->lblPrintStamp->text().startsWith(QStringLiteral("Afgedrukt: ")));

    QPdfDocument document;
    ASSERT_EQ(document.load(pdf), QPdfDocument::Error::None);
    ASSERT_GE(document.pageCount(), 1);
    QString printed;
    for (int page = 0; page < document.pageCount(); ++page)
        printed += document.getAllText(page).text() + QLatin1Char('\n');
    // mid(11) drops the eleven characters of the "Afgedrukt: " prefix, leaving the stamp itself.
    QStringList expected{QStringLiteral("Kasboek"), book->cbKassa->currentText(), book->cbMedewerker->currentText(),
                         book->dtFrom->text(), book->dtTo->text(), book->lblBegin->text(), book->lblEind->text(),
                         book->lblKasOmzet->text(), book->lblKasVerschilBegin->text(), book->lblOmzet->text(),
                         book->lblPrintStamp->text().mid(11)};
    for (int i = 0; i < CashDenominationCount; ++i)
        expected << book->lblBeginSubtotal[std::size_t(i)]->text() << book->lblEndSubtotal[std::size_t(i)]->text();
    for (int row = 0; row < book->TablePaymentTypes->recordCount(); ++row)
        expected << book->TablePaymentTypes->valueAt(row, QStringLiteral("name")).toString();
    // At least one payment type must be listed, or the name checks above would test nothing.
    ASSERT_GT(book->TablePaymentTypes->recordCount(), 0);
    // The PDF engine may read a page back in pieces: texts are compared without their spaces.
    const auto withoutSpaces = [](QString text) { return text.remove(QRegularExpression(QStringLiteral("\\s"))); };
    const QString all = withoutSpaces(printed);
    for (const QString &text : expected) {
        EXPECT_FALSE(text.isEmpty());
        EXPECT_TRUE(all.contains(withoutSpaces(text))) << text.toStdString();
    }
    // Captions of the dialog's buttons must not appear on the printed page.
    for (const char *caption : {"Afdrukken", "Vernieuwen", "Annuleren", "Eigenbetaalwijzen"})
        EXPECT_FALSE(all.contains(QString::fromLatin1(caption))) << caption;
}

TEST_F(CashBookDialog, TheMenuEntryOpensTheList)
{
    // Opens the list as the CashBooks dialog kind through a factory of its own, which loads the
    // same two books.
    TFrameFactory factory;
    RegisterPaymentsFramesAndDialogs(factory);
    ASSERT_TRUE(factory.HasDialog(TMainDialogKind::CashBooks));
    TDialogRequest request;
    request.Host = host->get();
    QWidget *opened = factory.OpenDialog(TMainDialogKind::CashBooks, request);
    auto *list = qobject_cast<TfrmCashBooks *>(opened);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->Caption(), QStringLiteral("Kasboeken"));
    EXPECT_TRUE(waitUntil([list] { return !list->IsLoadDataBusy(); }));
    EXPECT_EQ(list->GridCashBooks->RowCount(), 2);
}

} // namespace
