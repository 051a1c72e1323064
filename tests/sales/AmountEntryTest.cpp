// The number pad wherever the whole main window opens it, as the program builds the window:
// the amount editor of the payment dialog ("Bedrag wijzigen" and a click in the "Bedrag"
// column, a dialog over a dialog) and the price change of a product at the bar (over the window).
// The pad takes the keyboard with its amount selected the moment it shows, so a 7 typed on the
// keyboard (sent to the window, which hands it to the control with the focus) or on the pad's
// keys replaces the amount; a text that is no amount is refused with a message and the amount
// stays what it was until the cashier mends it.

#include "MainWindowFixture.h"

#include "core/NumberPadInput.h"
#include "hospitality/uFrameHorecaRetail.h"
#include "hospitality/uFrameHorecaRetailCell.h"
#include "hospitality/uFrameHorecaRetailMatrixCells.h"
#include "payments/uFormPaymentTypes.h"
#include "sales/uFormMainSaleLayout.h"
#include "sales/uFrameTicketTypes.h"
#include "ui/uFormNumberPad.h"

#include <QAbstractItemModel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using testsupport::waitUntil;

namespace salestest {
namespace {

enum class TPlace {
    PaymentEditButton,   // "Kies betaalwijze(n)", a PIN row, "Bedrag wijzigen"
    PaymentAmountColumn, // the same row's "Bedrag" cell
    BarPriceChange,      // a product whose price the manager may change, added at the bar
};

enum class TInput { Keyboard, Keypad };

struct TEntryCase {
    const char *name;
    TInput input;
    const char *typed;                // digits and ","
    std::optional<Currency> committed; // nothing: refused
};

void PrintTo(const TEntryCase &c, std::ostream *os) { *os << c.name; }

std::string placeName(TPlace place)
{
    switch (place) {
    case TPlace::PaymentEditButton: return "PaymentEditButton";
    case TPlace::PaymentAmountColumn: return "PaymentAmountColumn";
    case TPlace::BarPriceChange: return "BarPriceChange";
    }
    return {};
}

void PrintTo(TPlace place, std::ostream *os) { *os << placeName(place); }

constexpr int Cash = 1;
constexpr int Pin = 2;
constexpr int PilsId = 88001;

class AmountEntryTest : public MainWindowFixture,
                        public ::testing::WithParamInterface<std::tuple<TPlace, TEntryCase>> {
protected:
    TNoCamera noCamera;

    // A key as the keyboard sends it: to the window, which hands it to the focused control.
    void key(int code, char text = 0)
    {
        if (text)
            QTest::keyClick(window->windowHandle(), text);
        else
            QTest::keyClick(window->windowHandle(), Qt::Key(code));
    }

    void type(TfrmEditNumber *pad, TInput input, const QString &typed)
    {
        for (const QChar ch : typed) {
            if (input == TInput::Keyboard)
                key(0, ch.toLatin1());
            else if (ch.isDigit())
                clickWhenShown(pad->btnKeypad[ch.digitValue()]);
            else
                clickWhenShown(pad->btnKeypadCommaSep);
        }
    }

    void ok(TfrmEditNumber *pad, TInput input)
    {
        if (input == TInput::Keyboard)
            key(Qt::Key_Return);
        else
            clickWhenShown(pad->btnKeypadOK);
    }

    // Opens the pad at the place; the amount it starts with.
    Currency openPad(TPlace place)
    {
        if (place == TPlace::BarPriceChange) {
            startWholeWindow(20, QStringLiteral("manager"));
            auto *products = window->findChild<TFrameHorecaRetail *>();
            EXPECT_NE(products, nullptr);
            if (!products || !waitUntil([&] { return !products->CategoryButtons().isEmpty(); }))
                return {};
            if (!products->ActiveMatrix() || !products->ActiveMatrix()->ListMatrixCells.contains(PilsId))
                clickWhenShown(products->CategoryButtons().first());
            TframeHorecaRetailCell *pils =
                products->ActiveMatrix() ? products->ActiveMatrix()->ListMatrixCells.value(PilsId) : nullptr;
            EXPECT_NE(pils, nullptr);
            if (!pils)
                return {};
            clickWhenShown(pils->btnShopProductTemplate);
            EXPECT_TRUE(waitUntil([&] { return pad() != nullptr && !window->IsBusyMaskShown(); }));
            return Currency::fromCents(325);
        }

        startWholeWindow();
        loadEveningShow();
        auto *types = frameOf<TFrameTicketTypes>(TMainFrameKind::TicketTypes);
        TFrameTicketType *ticket = nullptr;
        for (TFrameTicketType *shown : types ? types->TicketTypeButtons() : QList<TFrameTicketType *>()) {
            if (!ticket && shown->btnAddTicketTypes->isEnabled())
                ticket = shown;
        }
        EXPECT_NE(ticket, nullptr);
        if (!ticket)
            return {};
        clickWhenShown(ticket->btnAddTicketTypes);
        EXPECT_TRUE(waitUntil([&] { return module->OrderStatus() == 3 && !window->IsBusyMaskShown(); }));
        module->OrderCalcTotals();
        orderTotal = module->CurrentSumSelectedOrderDetails;

        clickWhenShown(window->SaleScreen()->btnPaymentMore);
        payment = window->findChild<TfrmPaymentTypes *>();
        EXPECT_TRUE(payment);
        if (!payment || !waitUntil([&] { return !payment->IsLoadDataBusy(); }) || !payment->PaymentTypeButton(Pin))
            return {};
        clickWhenShown(payment->PaymentTypeButton(Pin));
        if (place == TPlace::PaymentEditButton) {
            clickWhenShown(payment->btnEditAmount);
        } else {
            QAbstractItemModel *rows = payment->DataGridOrderPayments->model();
            int amountColumn = -1;
            for (int column = 0; column < rows->columnCount(); ++column) {
                if (rows->headerData(column, Qt::Horizontal).toString() == QLatin1String("Bedrag"))
                    amountColumn = column;
            }
            EXPECT_GE(amountColumn, 0);
            const QRect cell = payment->DataGridOrderPayments->visualRect(rows->index(0, amountColumn));
            QTest::mouseClick(payment->DataGridOrderPayments->viewport(), Qt::LeftButton, {}, cell.center());
        }
        EXPECT_TRUE(waitUntil([&] { return pad() != nullptr; }));
        return orderTotal;
    }

    TfrmEditNumber *pad() const
    {
        const auto pads = testsupport::visibleChildren<TfrmEditNumber>(window);
        return pads.isEmpty() ? nullptr : pads.first();
    }

    // The amount the place holds now: the PIN row's, or the Pils line's price.
    Currency placeAmount(TPlace place) const
    {
        if (place == TPlace::BarPriceChange) {
            const int row = module->TableOrderDetails->findRow({QStringLiteral("TicketTypeId")}, {PilsId});
            return row < 0 ? Currency() : module->TableOrderDetails->valueAt(row, QStringLiteral("SalePrice")).value<Currency>();
        }
        const MemTable &rows = *module->TableOrderPaymentTypes;
        for (int row = 0; row < rows.recordCount(); ++row) {
            if (rows.valueAt(row, QStringLiteral("PaymentTypeId")).toInt() == Pin)
                return rows.valueAt(row, QStringLiteral("Amount")).value<Currency>();
        }
        return {};
    }

    // "type:amount" per payment row.
    QString paymentRows() const
    {
        QStringList texts;
        const MemTable &rows = *module->TableOrderPaymentTypes;
        for (int row = 0; row < rows.recordCount(); ++row)
            texts << rows.valueAt(row, QStringLiteral("PaymentTypeId")).toString() + u':'
                         + rows.valueAt(row, QStringLiteral("Amount")).value<Currency>().toInvariantText();
        return texts.join(QStringLiteral(" | "));
    }

    QPointer<TfrmPaymentTypes> payment;
    Currency orderTotal;
};

TEST_P(AmountEntryTest, TheTypedAmountIsTheAmount)
{
    const auto &[place, c] = GetParam();
    const Currency start = openPad(place);
    QPointer<TfrmEditNumber> numberPad = pad();
    ASSERT_TRUE(numberPad);
    ASSERT_FALSE(start.isZero());

    // Shown, the pad has the keyboard and its whole amount is selected.
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == numberPad->EditNumber; }))
        << "the focus is on " << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString()
                                                               : std::string("nothing"));
    const QString shown = numberPad->EditNumber->text();
    EXPECT_EQ(shown, start.toDutchNumberText());
    EXPECT_EQ(numberPad->EditNumber->selectedText(), shown);

    type(numberPad, c.input, QString::fromLatin1(c.typed));
    EXPECT_EQ(numberPad->EditNumber->text(), QString::fromLatin1(c.typed)) << "the first key replaced the amount";
    ok(numberPad, c.input);

    if (!c.committed) {
        // Refused with a message; nothing changed, the pad stays with what was typed.
        ASSERT_TRUE(numberPad);
        EXPECT_FALSE(numberPad->IsClosing());
        const auto messages = testsupport::visibleChildren<TSimpleTextDialog>(numberPad);
        ASSERT_EQ(messages.size(), 1);
        EXPECT_EQ(messages.first()->Text(), TNumberPadInput::PartOfACentText());
        EXPECT_EQ(placeAmount(place), start);
        // Read and closed, the keyboard is back in the amount: the cashier types it anew.
        clickWhenShown(messages.first()->btnYes);
        testsupport::processDeferredDeletes();
        ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == numberPad->EditNumber; }));
        key(0, '7');
        EXPECT_EQ(numberPad->EditNumber->text(), QStringLiteral("7")) << "the typed text was selected again";
        key(Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&] { return !numberPad || numberPad->IsClosing(); }));
        ASSERT_TRUE(waitUntil([&] { return !window->IsBusyMaskShown(); }));
        EXPECT_EQ(placeAmount(place), Currency::fromUnits(7));
        return;
    }

    ASSERT_TRUE(waitUntil([&] { return !numberPad || numberPad->IsClosing(); }));
    testsupport::processDeferredDeletes();
    ASSERT_TRUE(waitUntil([&] { return !window->IsBusyMaskShown(); }));
    EXPECT_EQ(placeAmount(place), *c.committed);
    if (place == TPlace::BarPriceChange)
        return;

    // The keyboard is back in the payment dialog, and the rest of the split goes on cash.
    ASSERT_TRUE(payment);
    QWidget *focused = QApplication::focusWidget();
    EXPECT_TRUE(focused && payment->isAncestorOf(focused)) << "the focus went back to the payment dialog";
    if (*c.committed < orderTotal) {
        clickWhenShown(payment->PaymentTypeButton(Cash));
        EXPECT_EQ(paymentRows(), QStringLiteral("2:%1 | 1:%2")
                                     .arg(c.committed->toInvariantText(), (orderTotal - *c.committed).toInvariantText()));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Places, AmountEntryTest,
    ::testing::Combine(
        ::testing::Values(TPlace::PaymentEditButton, TPlace::PaymentAmountColumn, TPlace::BarPriceChange),
        ::testing::Values(TEntryCase{"KeyboardSeven", TInput::Keyboard, "7", Currency::fromUnits(7)},
                          TEntryCase{"KeypadSeven", TInput::Keypad, "7", Currency::fromUnits(7)},
                          TEntryCase{"KeyboardDecimals", TInput::Keyboard, "2,5", Currency::fromCents(250)},
                          TEntryCase{"KeypadDecimals", TInput::Keypad, "1,25", Currency::fromCents(125)},
                          TEntryCase{"KeyboardPartOfACentRefused", TInput::Keyboard, "1,007", std::nullopt},
                          TEntryCase{"KeypadPartOfACentRefused", TInput::Keypad, "2,505", std::nullopt})),
    [](const auto &info) {
        return placeName(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
    });

} // namespace
} // namespace salestest
