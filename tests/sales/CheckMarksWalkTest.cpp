// The check marks of the order panel against the order they stand for, through the whole main
// window as the program builds it: after every click of a line's check mark, every
// "(De)selecteer alles", every "Selecteer" of the first lines in the action menu, every
// reopening of the order and every add, each bound line's check button shows what the order
// table holds for every row the line stands for, and the totals count the lines the screen
// shows checked. A change of marks alone makes no line anew. On a sale at the counter, a paid
// order and a bill of the bar (a merged product line among its lines).

#include "MainWindowFixture.h"

#include "DemoCollection.h"
#include "core/Helpers.h"
#include "hospitality/uFormHorecaRetailChecks.h"
#include "hospitality/uFrameHorecaRetailCheck.h"
#include "hospitality/uFrameHorecaRetailRight.h"
#include "sales/uFormMainSaleLayout.h"
#include "sales/uFrameOrderDetailActions.h"
#include "sales/uFrameOrderItems.h"
#include "sales/uFrameOrderItemsRows.h"
#include "sales/uFrameTicketTypes.h"

#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <random>

using testsupport::waitUntil;

namespace salestest {
namespace {

enum class TScene { CounterSale, PaidOrder, BarBill };

enum class TStepKind {
    Click,          // the check mark of the line at Arg (in the panel's order, wrapping)
    ClickUnchecked, // the check mark of the first line shown unchecked
    ClickMerged,    // the check mark of the first product line that stands for several rows
    ToggleAll,      // "(De)selecteer alles"
    FirstN,         // the action menu's "Selecteer" with Arg lines
    Reopen,         // the order loaded again as the cashier does it
    Add,            // one more ticket from the ticket types panel
};

struct TStep {
    TStepKind Kind;
    int Arg = 0;
};

QString stepName(const TStep &step)
{
    switch (step.Kind) {
    case TStepKind::Click: return QStringLiteral("click %1").arg(step.Arg);
    case TStepKind::ClickUnchecked: return QStringLiteral("click an unchecked line");
    case TStepKind::ClickMerged: return QStringLiteral("click the merged line");
    case TStepKind::ToggleAll: return QStringLiteral("(de)select all");
    case TStepKind::FirstN: return QStringLiteral("select the first %1").arg(step.Arg);
    case TStepKind::Reopen: return QStringLiteral("reopen");
    case TStepKind::Add: return QStringLiteral("add");
    }
    return {};
}

struct TMarksCase {
    const char *name;
    TScene scene;
    QList<TStep> steps;
};

void PrintTo(const TMarksCase &c, std::ostream *os) { *os << c.name; }

class CheckMarksTest : public MainWindowFixture {
protected:
    TNoCamera noCamera;

    void start(TScene scene)
    {
        fScene = scene;
        registerEverySubsystem();
        setting(QStringLiteral("HasShownPrintWizard"), true);
        createWindow();
        window->resize(1448, 776);
        if (scene == TScene::BarBill)
            login(20, QStringLiteral("bar"));
        else
            login();
        for (TSimpleTextDialog *dialog : messageDialogs())
            dialog->close();
        testsupport::processDeferredDeletes();
        // The bar starts with an empty bill: the steps open one from "Rekeningen".
        switch (scene) {
        case TScene::CounterSale:
            loadEveningShow();
            for (int i = 0; i < 3; ++i)
                add();
            break;
        case TScene::PaidOrder:
            reopen();
            break;
        case TScene::BarBill:
            break;
        }
    }

    TframeOrderItems *panel() const { return window->findChild<TframeOrderItems *>(); }
    TSaleScreenControls &sale() const { return *window->SaleScreen(); }

    void waitIdle()
    {
        ASSERT_TRUE(waitUntil([&] { return !window->IsBusyMaskShown() && !module->ReqAddOrderItem->IsBusy(); }));
    }

    // The check buttons of the bound lines, ticket lines first.
    QList<QPushButton *> checkButtons() const
    {
        QList<QPushButton *> buttons;
        for (TFrameOrderItemTicketDetail *line : panel()->TicketDetails)
            buttons.append(line->btnSelect);
        for (TFrameOrderItemProductDetail *line : panel()->ProductDetails)
            buttons.append(line->btnSelect);
        return buttons;
    }

    QList<QPointer<QWidget>> lineFrames() const
    {
        QList<QPointer<QWidget>> frames;
        for (TFrameOrderItemTicketDetail *line : panel()->TicketDetails)
            frames.append(line);
        for (TFrameOrderItemProductDetail *line : panel()->ProductDetails)
            frames.append(line);
        return frames;
    }

    void click(QAbstractButton *button)
    {
        // A line frame shows once the panel's bind has laid it out, which a busy machine defers.
        // The click goes where the cashier's would, to whatever the window shows at the
        // button's centre: a button a list has scrolled out of sight is scrolled to first.
        ASSERT_TRUE(waitUntil([&] { return button->isVisible(); })) << button->objectName().toStdString();
        testsupport::scrollIntoSight(button);
        ASSERT_TRUE(waitUntil([&] { return testsupport::clickReaches(button); }))
            << button->objectName().toStdString() << " is covered";
        QTest::mouseClick(button, Qt::LeftButton);
        waitIdle();
    }

    void add()
    {
        auto *types = frameOf<TFrameTicketTypes>(TMainFrameKind::TicketTypes);
        ASSERT_NE(types, nullptr);
        TFrameTicketType *ticket = nullptr;
        for (TFrameTicketType *type : types->TicketTypeButtons()) {
            if (type->TagFloat == 1 && type->btnAddTicketTypes->isEnabled()) {
                ticket = type;
                break;
            }
        }
        ASSERT_NE(ticket, nullptr) << "a ticket of the evening show is on sale";
        const int before = module->TableOrderDetails->isActive() ? module->TableOrderDetails->recordCount() : 0;
        click(ticket->btnAddTicketTypes);
        ASSERT_EQ(module->TableOrderDetails->recordCount(), before + 1);
    }

    // The paid order by its number in the search box; the bar's bill from "Rekeningen".
    void reopen()
    {
        if (fScene == TScene::PaidOrder) {
            window->tbSearch->setText(QString::number(DemoCollectionIds::PaidOrderId));
            QTest::keyClick(window->tbSearch, Qt::Key_Return);
            ASSERT_TRUE(waitUntil([&] {
                return module->CurrentOrderId() == DemoCollectionIds::PaidOrderId && !window->IsBusyMaskShown();
            }));
            return;
        }
        ASSERT_EQ(fScene, TScene::BarBill);
        int billOrderId = 0;
        for (const FakeHorecaCheck &check : server->state().horeca.checks) {
            if (check.lastName == QLatin1String("Jansen"))
                billOrderId = check.orderId;
        }
        ASSERT_GT(billOrderId, 0);
        auto *right = window->findChild<TFrameHorecaRetailRight *>();
        ASSERT_NE(right, nullptr);
        click(right->btnOpenChecks);
        auto *bills = window->findChild<TFormHorecaRetailChecks *>();
        ASSERT_NE(bills, nullptr);
        ASSERT_TRUE(waitUntil([&] { return !bills->IsLoadDataBusy(); }));
        // The bill was opened by another user.
        click(bills->btnAllAccount);
        TFrameHorecaRetailCheck *card = nullptr;
        for (TFrameHorecaRetailCheck *shown : bills->Cards()) {
            if (shown->TransactionId == billOrderId)
                card = shown;
        }
        ASSERT_NE(card, nullptr);
        click(card->btnGotoOrder);
        ASSERT_TRUE(waitUntil([&] { return module->CurrentOrderId() == billOrderId && !window->IsBusyMaskShown(); }));
        testsupport::processDeferredDeletes();
    }

    void firstN(int count)
    {
        ASSERT_TRUE(sale().btnOrderDetailActions->isEnabled());
        click(sale().btnOrderDetailActions);
        auto *actions = window->findChild<TframeOrderDetailActions *>();
        ASSERT_NE(actions, nullptr);
        actions->spNumberTickets->setValue(count);
        click(actions->btnSelect);
        click(actions->btnCloseActions);
    }

    bool firstNAvailable() const { return sale().btnOrderDetailActions->isEnabled(); }

    void run(const TStep &step)
    {
        const QList<QPushButton *> buttons = checkButtons();
        switch (step.Kind) {
        case TStepKind::Click:
            ASSERT_FALSE(buttons.isEmpty());
            click(buttons.at(step.Arg % buttons.size()));
            break;
        case TStepKind::ClickUnchecked: {
            const auto unchecked = std::find_if(buttons.begin(), buttons.end(),
                                                [](QPushButton *b) { return b->isEnabled() && !b->isChecked(); });
            ASSERT_NE(unchecked, buttons.end());
            click(*unchecked);
            break;
        }
        case TStepKind::ClickMerged: {
            const QList<TFrameOrderItemProductDetail *> products = panel()->ProductDetails;
            const auto merged = std::find_if(products.begin(), products.end(),
                                             [](TFrameOrderItemProductDetail *p) { return p->OrderItemIds.size() > 1; });
            ASSERT_NE(merged, products.end());
            click((*merged)->btnSelect);
            break;
        }
        case TStepKind::ToggleAll:
            ASSERT_TRUE(sale().btnSelectAll->isEnabled());
            click(sale().btnSelectAll);
            break;
        case TStepKind::FirstN:
            firstN(step.Arg);
            break;
        case TStepKind::Reopen:
            reopen();
            break;
        case TStepKind::Add:
            add();
            break;
        }
    }

    // Every row of the order is shown by exactly one bound line, whose check button shows the
    // row's mark; the totals count the rows the screen shows checked.
    void expectScreenShowsTheOrder()
    {
        MemTable *lines = module->TableOrderDetails;
        QHash<int, bool> marks;
        for (int row = 0; !DataSetIsEmpty(lines) && row < lines->recordCount(); ++row)
            marks.insert(lines->valueAt(row, QStringLiteral("OrderItemId")).toInt(),
                         lines->valueAt(row, QStringLiteral("IsChecked")).toBool());
        QHash<int, int> shownBy;
        int shownSelected = 0;
        auto compare = [&](QPushButton *button, bool frameMark, const QList<int> &ids) {
            EXPECT_EQ(frameMark, button->isChecked());
            for (int id : ids) {
                ++shownBy[id];
                EXPECT_EQ(button->isChecked(), marks.value(id)) << "line " << id;
                if (button->isChecked() && button->isEnabled())
                    ++shownSelected;
            }
        };
        for (TFrameOrderItemTicketDetail *line : panel()->TicketDetails)
            compare(line->btnSelect, line->fIsCheck, line->Line().OrderItemIds);
        for (TFrameOrderItemProductDetail *line : panel()->ProductDetails)
            compare(line->btnSelect, line->fIsCheck, line->OrderItemIds);
        for (auto it = marks.cbegin(); it != marks.cend(); ++it)
            EXPECT_EQ(shownBy.value(it.key()), 1) << "line " << it.key() << " is shown once";
        EXPECT_EQ(module->CurrentCountSelectedOrderDetails, shownSelected) << "the totals count what the screen shows";
    }

    // Runs the steps, comparing the screen with the order after each; stops at the first fault.
    void walk(const QList<TStep> &steps)
    {
        expectScreenShowsTheOrder();
        QStringList done;
        for (const TStep &step : steps) {
            done.append(stepName(step));
            SCOPED_TRACE(done.join(QStringLiteral(", ")).toStdString());
            const QList<QPointer<QWidget>> before = lineFrames();
            run(step);
            if (HasFailure())
                return;
            expectScreenShowsTheOrder();
            const bool marksOnly = step.Kind != TStepKind::Reopen && step.Kind != TStepKind::Add;
            if (marksOnly) {
                EXPECT_EQ(lineFrames(), before) << "a change of marks makes no line anew";
            }
            if (HasFailure())
                return;
        }
    }

    TScene fScene = TScene::CounterSale;
};

class CheckMarksCaseTest : public CheckMarksTest, public ::testing::WithParamInterface<TMarksCase> {};

TEST_P(CheckMarksCaseTest, EveryLineShowsTheMarkTheOrderHolds)
{
    start(GetParam().scene);
    walk(GetParam().steps);
}

using K = TStepKind;

// In each sequence a line is given the other mark by hand and then, by "(De)selecteer alles" or
// "Selecteer", the mark it was shown with when its frame was made: the frame is kept, and it
// must show the order's mark rather than the one the click left on it.
INSTANTIATE_TEST_SUITE_P(
    Sequences, CheckMarksCaseTest,
    ::testing::Values(
        // "(De)selecteer alles" released, a ticket added: unchecked by hand, then all selected.
        TMarksCase{"CounterClickThenSelectAll", TScene::CounterSale,
                   {{K::ToggleAll}, {K::Add}, {K::Click, 0}, {K::ToggleAll}}},
        // One line left checked by "Selecteer"; another checked by hand, then all deselected.
        TMarksCase{"PaidDeselectAllAfterACheckByHand", TScene::PaidOrder,
                   {{K::FirstN, 1}, {K::ClickUnchecked}, {K::ToggleAll}}},
        TMarksCase{"PaidFirstLinesAfterAnUncheckByHand", TScene::PaidOrder,
                   {{K::Click, 0}, {K::FirstN, 3}, {K::Click, 2}, {K::FirstN, 1}, {K::ClickUnchecked}, {K::FirstN, 2}}},
        // A bill opened from "Rekeningen" while "(De)selecteer alles" is released.
        TMarksCase{"BarBillClickThenSelectAll", TScene::BarBill,
                   {{K::ToggleAll}, {K::Reopen}, {K::Click, 0}, {K::ToggleAll}}},
        TMarksCase{"BarBillMergedLineThenSelectAll", TScene::BarBill,
                   {{K::ToggleAll}, {K::Reopen}, {K::ClickMerged}, {K::ToggleAll}}},
        // The merged line unchecked and checked again, the bill opened anew, then all deselected.
        TMarksCase{"BarBillMergedLineThenDeselectAll", TScene::BarBill,
                   {{K::Reopen}, {K::ClickMerged}, {K::ClickMerged}, {K::ToggleAll}, {K::Reopen}, {K::ClickMerged},
                    {K::ToggleAll}, {K::ToggleAll}}}),
    [](const ::testing::TestParamInfo<TMarksCase> &info) { return std::string(info.param.name); });

// A seeded walk of the steps a cashier takes, in any order.
class CheckMarksWalkTest : public CheckMarksTest, public ::testing::WithParamInterface<TScene> {};

TEST_P(CheckMarksWalkTest, ASeededWalkKeepsEveryMarkAsTheOrderHoldsIt)
{
    start(GetParam());
    std::mt19937 random(59u + unsigned(GetParam()));
    QList<TStep> steps;
    if (GetParam() == TScene::BarBill)
        steps.append({K::Reopen});
    int lines = GetParam() == TScene::CounterSale ? 3 : 4;
    while (steps.size() < 60) {
        const int pick = int(random() % 10);
        if (pick < 5) {
            steps.append({K::Click, int(random() % 16)});
        } else if (pick < 7) {
            steps.append({K::ToggleAll});
        } else if (pick < 8 && GetParam() == TScene::PaidOrder) {
            steps.append({K::FirstN, 1 + int(random() % (lines + 1))});
        } else if (pick < 9 && GetParam() == TScene::CounterSale && lines < 8) {
            steps.append({K::Add});
            ++lines;
        } else if (pick == 9 && GetParam() != TScene::CounterSale) {
            steps.append({K::Reopen});
        }
    }
    walk(steps);
}

INSTANTIATE_TEST_SUITE_P(Scenes, CheckMarksWalkTest,
                         ::testing::Values(TScene::CounterSale, TScene::PaidOrder, TScene::BarBill),
                         [](const ::testing::TestParamInfo<TScene> &info) {
                             switch (info.param) {
                             case TScene::CounterSale: return std::string("CounterSale");
                             case TScene::PaidOrder: return std::string("PaidOrder");
                             case TScene::BarBill: return std::string("BarBill");
                             }
                             return std::string();
                         });

} // namespace
} // namespace salestest
