// The check marks of the order panel against the order they stand for, through the whole main
// window as the program builds it: after every click of a line's check mark, every
// "(De)selecteer alles", every "Selecteer" of the first lines in the action menu, every
// reopening of the order and every add, each bound line's check button shows what the order
// table holds for every row the line stands for, and the totals count the lines the screen
// shows checked, and the panel shows what a bind of the order from scratch shows: rows whose
// marks come to agree merge into one product line at once. A line that only changed its mark
// keeps its frame. On a sale at the counter, a paid order and a bill of the bar (a merged product
// line among its lines).

#include "MainWindowFixture.h"

#include "DemoCollection.h"
#include "core/Helpers.h"
#include "hospitality/uFormHorecaRetailChecks.h"
#include "hospitality/uFrameHorecaRetail.h"
#include "hospitality/uFrameHorecaRetailCell.h"
#include "hospitality/uFrameHorecaRetailMatrixCells.h"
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
    ClickNewest,    // the check mark of the line of the newest row
    ClickMerged,    // the check mark of the first product line that stands for several rows
    ToggleAll,      // "(De)selecteer alles"
    FirstN,         // the action menu's "Selecteer" with Arg lines
    Reopen,         // the order loaded again as the cashier does it
    Add,            // one more ticket from the ticket types panel
    AddPils,        // one "Pils" from the bar's products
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
    case TStepKind::ClickNewest: return QStringLiteral("click the newest line");
    case TStepKind::ClickMerged: return QStringLiteral("click the merged line");
    case TStepKind::ToggleAll: return QStringLiteral("(de)select all");
    case TStepKind::FirstN: return QStringLiteral("select the first %1").arg(step.Arg);
    case TStepKind::Reopen: return QStringLiteral("reopen");
    case TStepKind::Add: return QStringLiteral("add");
    case TStepKind::AddPils: return QStringLiteral("+ Pils");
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
        if (scene == TScene::BarBill)
            startWholeWindow(20, QStringLiteral("bar"));
        else
            startWholeWindow();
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

    void click(QAbstractButton *button)
    {
        clickWhenShown(button);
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

    void addPils()
    {
        constexpr int PilsId = 88001;
        auto *products = window->findChild<TFrameHorecaRetail *>();
        ASSERT_NE(products, nullptr);
        ASSERT_TRUE(waitUntil([&] { return !products->CategoryButtons().isEmpty(); }));
        if (!products->ActiveMatrix() || !products->ActiveMatrix()->ListMatrixCells.contains(PilsId))
            click(products->CategoryButtons().first());
        ASSERT_NE(products->ActiveMatrix(), nullptr);
        TframeHorecaRetailCell *pils = products->ActiveMatrix()->ListMatrixCells.value(PilsId);
        ASSERT_NE(pils, nullptr);
        const int before = module->TableOrderDetails->isActive() ? module->TableOrderDetails->recordCount() : 0;
        click(pils->btnShopProductTemplate);
        ASSERT_TRUE(waitUntil([&] { return module->TableOrderDetails->recordCount() == before + 1; }));
        waitIdle();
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
        ASSERT_GT(openBarBillOf(QStringLiteral("Jansen"), [this](QAbstractButton *button) { click(button); }), 0);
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
        case TStepKind::ClickNewest: {
            QPushButton *newest = nullptr;
            int newestId = 0;
            for (const TShownLine &line : shownLines()) {
                for (int id : line.Line.OrderItemIds) {
                    if (id > newestId) {
                        newestId = id;
                        newest = line.Frame->findChild<QPushButton *>(QStringLiteral("btnSelect"));
                    }
                }
            }
            ASSERT_NE(newest, nullptr);
            click(newest);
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
        case TStepKind::AddPils:
            addPils();
            break;
        }
    }

    static std::string lineText(const TOrderPanelLine &line)
    {
        return QStringLiteral("%1 %2 %3 %4 [%5]")
            .arg(line.Count)
            .arg(line.Name, line.IsShopProductLine ? line.TotalText : line.PriceText,
                 line.IsChecked ? QStringLiteral("checked") : QStringLiteral("unchecked"))
            .arg(line.OrderItemId)
            .toStdString();
    }

    // The panel shows what a bind of the order from scratch shows: the same groups with the
    // same badges, and in each the same lines with the same texts and marks.
    void expectPanelIsAFreshBind()
    {
        QList<TOrderPanelGroup> fresh;
        if (module->HasOrderItems()) {
            ASSERT_TRUE(module->OpenOrderDetailsGrouped());
            fresh = BuildOrderPanelGroups(*module->vqOrderDetailsGrouped);
        }
        const QList<TFrameOrderItemTicket *> shown = panel()->fOrderItemList;
        ASSERT_EQ(shown.size(), fresh.size()) << "groups";
        for (qsizetype g = 0; g < shown.size(); ++g) {
            const TOrderPanelGroup &group = fresh.at(g);
            TFrameOrderItemTicket *frame = shown.at(g);
            EXPECT_EQ(frame->ShowId, group.ShowId);
            EXPECT_EQ(frame->lblCount->text(), QString::number(group.Count)) << "the badge of " << group.ShowId;
            QList<TOrderPanelLine> tickets;
            QList<TOrderPanelLine> products;
            for (const TOrderPanelLine &line : group.Lines)
                (line.IsShopProductLine ? products : tickets).append(line);
            std::string shownText;
            std::string freshText;
            for (TFrameOrderItemTicketDetail *line : frame->TicketLines)
                shownText += lineText(line->Line()) + "; ";
            for (TFrameOrderItemProductDetail *line : frame->ProductLines)
                shownText += lineText(line->Line()) + "; ";
            for (const QList<TOrderPanelLine> *lines : {&tickets, &products})
                for (const TOrderPanelLine &line : *lines)
                    freshText += lineText(line) + "; ";
            ASSERT_EQ(shownText, freshText) << "the lines of " << group.ShowId;
            for (qsizetype i = 0; i < tickets.size(); ++i) {
                EXPECT_TRUE(frame->TicketLines.at(i)->Line() == tickets.at(i)) << lineText(tickets.at(i));
                EXPECT_EQ(frame->TicketLines.at(i)->btnSelect->isChecked(), tickets.at(i).IsChecked);
            }
            for (qsizetype i = 0; i < products.size(); ++i) {
                const TFrameOrderItemProductDetail *line = frame->ProductLines.at(i);
                EXPECT_TRUE(line->Line() == products.at(i)) << lineText(products.at(i));
                EXPECT_EQ(line->OrderItemIds, products.at(i).OrderItemIds);
                EXPECT_EQ(line->lblCount->text(), QString::number(products.at(i).Count));
                EXPECT_EQ(line->lblTotal->text(), products.at(i).TotalText);
                EXPECT_EQ(line->btnSelect->isChecked(), products.at(i).IsChecked);
            }
        }
    }

    struct TShownLine {
        QPointer<QWidget> Frame;
        TOrderPanelLine Line;
    };

    QList<TShownLine> shownLines() const
    {
        QList<TShownLine> lines;
        for (TFrameOrderItemTicketDetail *line : panel()->TicketDetails)
            lines.append({line, line->Line()});
        for (TFrameOrderItemProductDetail *line : panel()->ProductDetails)
            lines.append({line, line->Line()});
        return lines;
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

    // Runs the steps, comparing the screen with the order and with a fresh bind after each;
    // stops at the first fault.
    void walk(const QList<TStep> &steps)
    {
        expectScreenShowsTheOrder();
        expectPanelIsAFreshBind();
        QStringList done;
        for (const TStep &step : steps) {
            done.append(stepName(step));
            SCOPED_TRACE(done.join(QStringLiteral(", ")).toStdString());
            const QList<TShownLine> before = shownLines();
            run(step);
            if (HasFailure())
                return;
            expectScreenShowsTheOrder();
            expectPanelIsAFreshBind();
            const bool marksOnly = step.Kind != TStepKind::Reopen && step.Kind != TStepKind::Add
                && step.Kind != TStepKind::AddPils;
            if (marksOnly) {
                for (const TShownLine &now : shownLines()) {
                    for (const TShownLine &then : before) {
                        if (then.Frame && then.Line.SameApartFromCheck(now.Line)) {
                            EXPECT_EQ(now.Frame, then.Frame) << "a change of its mark makes no line anew: "
                                                             << lineText(now.Line);
                        }
                    }
                }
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
                    {K::ToggleAll}, {K::ToggleAll}}},
        // Two rows of one product whose marks come to agree by a click show as one line "2 Pils".
        TMarksCase{"BarPilsMarksComeToAgree", TScene::BarBill,
                   {{K::AddPils}, {K::ClickNewest}, {K::AddPils}, {K::ClickUnchecked}}},
        TMarksCase{"BarPilsOnABillMarksComeToAgree", TScene::BarBill,
                   {{K::Reopen}, {K::AddPils}, {K::ClickNewest}, {K::AddPils}, {K::ClickUnchecked}, {K::ClickMerged}}}),
    [](const ::testing::TestParamInfo<TMarksCase> &info) { return std::string(info.param.name); });

// A seeded walk of the steps a cashier takes, in any order, on a scene with a seed.
class CheckMarksWalkTest : public CheckMarksTest,
                           public ::testing::WithParamInterface<std::tuple<TScene, unsigned>> {};

TEST_P(CheckMarksWalkTest, ASeededWalkKeepsEveryMarkAsTheOrderHoldsIt)
{
    const auto [scene, seed] = GetParam();
    start(scene);
    std::mt19937 random(seed + unsigned(scene));
    QList<TStep> steps;
    // The bar starts without a bill: the walk opens one from "Rekeningen" (a new bill of Pils
    // alone is a case of its own).
    if (scene == TScene::BarBill)
        steps.append({K::Reopen});
    int lines = scene == TScene::CounterSale ? 3 : 4;
    while (steps.size() < 60) {
        const int pick = int(random() % 10);
        if (pick < 5) {
            steps.append({K::Click, int(random() % 16)});
        } else if (pick < 7) {
            steps.append({K::ToggleAll});
        } else if (pick < 8 && scene == TScene::PaidOrder) {
            steps.append({K::FirstN, 1 + int(random() % (lines + 1))});
        } else if (pick < 9 && scene == TScene::CounterSale && lines < 8) {
            steps.append({K::Add});
            ++lines;
        } else if (pick < 9 && scene == TScene::BarBill && lines < 12) {
            // Pils on Pils: rows of one product whose marks may or may not agree.
            steps.append({K::AddPils});
            ++lines;
        } else if (pick == 9 && scene != TScene::CounterSale) {
            steps.append({K::Reopen});
        }
    }
    walk(steps);
}

INSTANTIATE_TEST_SUITE_P(Scenes, CheckMarksWalkTest,
                         ::testing::Combine(::testing::Values(TScene::CounterSale, TScene::PaidOrder, TScene::BarBill),
                                            ::testing::Range(59u, 79u)),
                         [](const ::testing::TestParamInfo<std::tuple<TScene, unsigned>> &info) {
                             const std::string seed = std::to_string(std::get<1>(info.param));
                             switch (std::get<0>(info.param)) {
                             case TScene::CounterSale: return "CounterSale" + seed;
                             case TScene::PaidOrder: return "PaidOrder" + seed;
                             case TScene::BarBill: return "BarBill" + seed;
                             }
                             return seed;
                         });

} // namespace
} // namespace salestest
