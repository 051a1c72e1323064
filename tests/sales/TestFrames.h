/*
 * Provides fake subsystem frames for main-window tests, and a function that registers them all
 * with a TFrameFactory. Each fake is a QWidget that also implements one frame port through the
 * TestFrame template. Its overrides append "name.call" entries to a Journal owned by the test, and
 * a few keep small state, such as a count or a loaded flag, that later calls read back.
 * RegisterAllTestFrames installs one creator per frame kind, fifteen in all; each creation
 * increments the journal's counter for that kind before the frame is built. A test can therefore
 * check both how many frames of a kind the window made and which calls reached them in which
 * order. Every frame holds the journal by reference, so the journal must outlive all frames
 * created from it.
 */
#pragma once

// Stand-ins for the frames of the subsystems, registered with a test's own frame factory: each
// records the calls the main window makes on it in one shared journal, so a test sees what the
// window asked of which frame and in which order.

#include "ui/FrameFactory.h"
#include "ui/MainWindowFrames.h"

#include <QLineEdit>
#include <QStringList>
#include <QTableView>
#include <QVBoxLayout>
#include <QWidget>

#include <map>

namespace salestest {

// Shared by all fakes of one test: calls keeps every recorded entry in arrival order, and created
// counts factory creations per frame kind.
struct Journal {
    QStringList calls;
    // Indexed with operator[] on each creation, so a kind gets an entry starting from zero the
    // first time a frame of it is made; kinds never created have no entry.
    std::map<TMainFrameKind, int> created;
    void add(const QString &call) { calls.append(call); }
    // Counts exact matches only, so "X.Bind(3)" and "X.Bind" are separate entries; the result is
    // converted to int.
    int count(const QString &call) const { return int(calls.count(call)); }
};

// Combines a real QWidget, which the window can parent and lay out, with the port interface Port;
// each subclass overrides the port calls it records, and Widget() hands back this same object.
template <class Port>
class TestFrame : public QWidget, public Port {
public:
    TestFrame(const QString &name, Journal &journal, QWidget *parent)
        : QWidget(parent)
        , m_journal(journal)
        , m_name(name)
    {
        // The object name is the same string that note uses as the journal prefix.
        setObjectName(name);
    }
    QWidget *Widget() override { return this; }

protected:
    // Builds the entry from the frame's name, a dot and the call text: a frame named "X" recording
    // "Init" adds "X.Init".
    void note(const QString &what) { m_journal.add(m_name + QStringLiteral(".") + what); }
    // A reference, not a copy: every fake made through one registration writes into the one
    // journal given there.
    Journal &m_journal;
    QString m_name;
};

// Adds no recording of its own; only the widget and Widget() come from TestFrame.
class OrderDetailActionsFrame : public TestFrame<IOrderDetailActionsFrame> {
public:
    using TestFrame::TestFrame;
};

class OrderItemsFrame : public TestFrame<IOrderItemsFrame> {
public:
    using TestFrame::TestFrame;
    // Records the id passed, so Bind(7) appears as "name.Bind(7)".
    void Bind(int id) override { note(QStringLiteral("Bind(%1)").arg(id)); }
};

class ProductsFrame : public TestFrame<IProductsFrame> {
public:
    using TestFrame::TestFrame;
    void Start() override { note(QStringLiteral("Start")); }
    void Init() override { note(QStringLiteral("Init")); }
};

class TicketTypesFrame : public TestFrame<ITicketTypesFrame> {
public:
    using TestFrame::TestFrame;
    // Value the count box reports once NextAmounts is empty; starts at 1.
    int Amount = 1;
    // Counts the next reads give, one each, before Amount again: the box as the cashier
    // changes it between two adds.
    mutable QList<int> NextAmounts;
    void ShowTicketsCategory() override { note(QStringLiteral("ShowTicketsCategory")); }
    void HideTicketsCategory() override { note(QStringLiteral("HideTicketsCategory")); }
    void Reset(bool clear) override { note(QStringLiteral("Reset(%1)").arg(clear)); }
    // Reads take queued values front first, then fall back to Amount: with Amount 1 and
    // NextAmounts {3, 5}, three reads give 3, 5, 1. takeFirst works inside this const method
    // because NextAmounts is declared mutable.
    int AmountTickets() const override { return NextAmounts.isEmpty() ? Amount : NextAmounts.takeFirst(); }
    // Stores the count as given, with no bound, and records nothing in the journal.
    void SetAmountTickets(int count) override { Amount = count; }
    // Changes Amount by delta without bounds, so Amount 1 plus -1 gives 0, and records the signed
    // delta; queued NextAmounts are left alone.
    void AddAmountTickets(int delta) override
    {
        Amount += delta;
        note(QStringLiteral("AddAmountTickets(%1)").arg(delta));
    }
    void InitCategoryMode(bool isTicket) override { note(QStringLiteral("InitCategoryMode(%1)").arg(isTicket)); }
    void BindTicketTypes() override { note(QStringLiteral("BindTicketTypes")); }
    void SetCategoryOfTicketTypeId(int id) override { note(QStringLiteral("SetCategoryOfTicketTypeId(%1)").arg(id)); }
};

class ProgramListFrame : public TestFrame<IProgramListFrame> {
public:
    // Lays out a table view and three line edits, all children of this frame so they are deleted
    // with it; each gets a fixed object name by which it can be found.
    ProgramListFrame(const QString &name, Journal &journal, QWidget *parent)
        : TestFrame(name, journal, parent)
    {
        // A grid with the focus, as the programme list's show grid has it.
        auto *layout = new QVBoxLayout(this);
        Grid = new QTableView(this);
        Grid->setObjectName(QStringLiteral("GridShowList"));
        layout->addWidget(Grid);
        SearchBox = new QLineEdit(this);
        // The same object name is given to HorecaRetailFrame's search box.
        SearchBox->setObjectName(QStringLiteral("tbSearchEdit"));
        layout->addWidget(SearchBox);
        FilterBox = new QLineEdit(this);
        FilterBox->setObjectName(QStringLiteral("TBFilterGenre"));
        layout->addWidget(FilterBox);
        OtherBox = new QLineEdit(this);
        OtherBox->setObjectName(QStringLiteral("edtRemark"));
        layout->addWidget(OtherBox);
    }
    QTableView *Grid = nullptr;
    QLineEdit *SearchBox = nullptr;
    QLineEdit *FilterBox = nullptr;
    QLineEdit *OtherBox = nullptr;
    // Cleared by Restart and set by LoadAndBind; WasLoadedBefore reports it, so it is true only if
    // LoadAndBind ran after construction and after the last Restart.
    bool Loaded = false;
    void Restart() override
    {
        Loaded = false;
        note(QStringLiteral("Restart"));
    }
    void LoadAndBind() override
    {
        Loaded = true;
        note(QStringLiteral("LoadAndBind"));
    }
    bool WasLoadedBefore() const override { return Loaded; }
    // Records the call and then runs Finished at once, before returning; an empty std::function is
    // skipped rather than called.
    void GetAvailableSerialsAndTotals(std::function<void()> Finished) override
    {
        note(QStringLiteral("GetAvailableSerialsAndTotals"));
        if (Finished)
            Finished();
    }
};

class VisitorFrame : public TestFrame<IVisitorFrame> {
public:
    using TestFrame::TestFrame;
    void InitMember() override { note(QStringLiteral("InitMember")); }
    void Bind() override { note(QStringLiteral("Bind")); }
    // The bool argument is ignored; the entry is always "name.CloseCamera".
    void CloseCamera(bool) override { note(QStringLiteral("CloseCamera")); }
};

class CollectingFrame : public TestFrame<ICollectingFrame> {
public:
    using TestFrame::TestFrame;
    void DoSecurityInits() override { note(QStringLiteral("DoSecurityInits")); }
    void GetOrderDetailsForShow() override { note(QStringLiteral("GetOrderDetailsForShow")); }
};

class OrderHistoryFrame : public TestFrame<IOrderHistoryFrame> {
public:
    using TestFrame::TestFrame;
    void Init() override { note(QStringLiteral("Init")); }
    void Reset() override { note(QStringLiteral("Reset")); }
};

class VisitorSummaryFrame : public TestFrame<IVisitorSummaryFrame> {
public:
    using TestFrame::TestFrame;
    // Records the mode as its integer value.
    void SetMode(TVisitorSummaryMode mode) override { note(QStringLiteral("SetMode(%1)").arg(int(mode))); }
    // Does nothing and records nothing.
    void SetOwnerForm(TFormBase *) override {}
};

class OneDayFrame : public TestFrame<IOneDayFrame> {
public:
    using TestFrame::TestFrame;
    // Records the flag as a word: "Load(matrix)" for true and "Load(schedule)" for false.
    void Load(bool asMatrix) override { note(QStringLiteral("Load(%1)").arg(asMatrix ? "matrix" : "schedule")); }
    void Reset() override { note(QStringLiteral("Reset")); }
    void RefreshShow(int showId) override { note(QStringLiteral("RefreshShow(%1)").arg(showId)); }
};

class RoommapFrame : public TestFrame<IRoommapFrame> {
public:
    using TestFrame::TestFrame;
    // Always returns an empty string and records nothing.
    QString GetHotSeatIdsCsv() const override { return {}; }
    void InitSeatMap() override { note(QStringLiteral("InitSeatMap")); }
    void LoadSeatmap() override { note(QStringLiteral("LoadSeatmap")); }
    void ClearSeatMap() override { note(QStringLiteral("ClearSeatMap")); }
    void DetermineVisibilitySeatLockButton() override { note(QStringLiteral("DetermineVisibilitySeatLockButton")); }
};

class HorecaRetailFrame : public TestFrame<IHorecaRetailFrame> {
public:
    // Lays out a search line edit above a table view, both owned by the frame.
    HorecaRetailFrame(const QString &name, Journal &journal, QWidget *parent)
        : TestFrame(name, journal, parent)
    {
        auto *layout = new QVBoxLayout(this);
        Search = new QLineEdit(this);
        Search->setObjectName(QStringLiteral("tbSearchEdit"));
        layout->addWidget(Search);
        Products = new QTableView(this);
        layout->addWidget(Products);
    }
    QLineEdit *Search = nullptr;
    QTableView *Products = nullptr;
    void Bind() override { note(QStringLiteral("Bind")); }
    void Reset() override { note(QStringLiteral("Reset")); }
    // Returns the line edit built in the constructor, so text the window puts there is what
    // AddOrderWhenBarcode records.
    QLineEdit *SearchEdit() override { return Search; }
    // Records the search box's text as it is at the call: text "123" gives
    // "name.AddOrderWhenBarcode(123)".
    void AddOrderWhenBarcode() override { note(QStringLiteral("AddOrderWhenBarcode(") + Search->text() + QStringLiteral(")")); }
    // Always false, whatever the argument.
    bool VariablePriceAsBookPrice(int) override { return false; }
};

class HorecaRetailRightFrame : public TestFrame<IHorecaRetailRightFrame> {
public:
    using TestFrame::TestFrame;
    void Bind() override { note(QStringLiteral("Bind")); }
    void Reset() override { note(QStringLiteral("Reset")); }
};

class PinMonitorFrame : public TestFrame<IPinMonitor> {
public:
    using TestFrame::TestFrame;
    void StartMonitor() override { note(QStringLiteral("StartMonitor")); }
    void StopMonitor() override { note(QStringLiteral("StopMonitor")); }
};

// Like OrderDetailActionsFrame, it records nothing.
class PromoCodesFrame : public TestFrame<IPromoCodesFrame> {
public:
    using TestFrame::TestFrame;
};

// Registers a stand-in for every frame kind; each creation is counted in the journal.
inline void RegisterAllTestFrames(TFrameFactory &factory, Journal &journal)
{
    // Adapts a maker to the factory's creator signature. The creator captures journal by reference
    // and kind and make by value, so it stays usable after reg returns while the journal lives. On
    // each call it counts the creation, then builds the frame named MainFrameKindName(kind) under
    // the given parent.
    auto reg = [&factory, &journal](TMainFrameKind kind, auto make) {
        factory.RegisterFrame(kind, [&journal, kind, make](QWidget *parent) -> TMainFrame * {
            ++journal.created[kind];
            return make(MainFrameKindName(kind), journal, parent);
        });
    };
// Expands to a reg call whose maker news up cls with name, journal and parent and returns it as
// TMainFrame*; the parent becomes the new widget's Qt parent.
#define TEST_FRAME(kind, cls) \
    reg(TMainFrameKind::kind, [](const QString &n, Journal &j, QWidget *p) -> TMainFrame * { return new cls(n, j, p); })
    TEST_FRAME(OrderDetailActions, OrderDetailActionsFrame);
    TEST_FRAME(OrderItems, OrderItemsFrame);
    TEST_FRAME(Products, ProductsFrame);
    TEST_FRAME(TicketTypes, TicketTypesFrame);
    TEST_FRAME(ProgramList, ProgramListFrame);
    TEST_FRAME(Visitor, VisitorFrame);
    TEST_FRAME(Collecting, CollectingFrame);
    TEST_FRAME(OrderHistory, OrderHistoryFrame);
    TEST_FRAME(VisitorSummary, VisitorSummaryFrame);
    TEST_FRAME(OneDay, OneDayFrame);
    TEST_FRAME(Roommap, RoommapFrame);
    TEST_FRAME(HorecaRetail, HorecaRetailFrame);
    TEST_FRAME(HorecaRetailRight, HorecaRetailRightFrame);
    TEST_FRAME(PinMonitor, PinMonitorFrame);
    TEST_FRAME(PromoCodes, PromoCodesFrame);
#undef TEST_FRAME
}

} // namespace salestest
