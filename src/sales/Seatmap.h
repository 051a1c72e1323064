#pragma once

// The room map's seats without widgets: the seats of one show as the server lists them, their
// layout, colours and labels, and the rules of picking them by click and by rubber band. The
// frame (uFrameRoommap) loads the seats and draws this model; everything it decides lives here.

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class MemTable;

// The colour mode of the map; the view combo's index and the setting
// `RoommapTypeIndexSelection` hold it as its position in this order.
enum class TSeatColorType { Status, PaymentType, CapacityGroup };

// The seat colours (ARGB). The legend shows the same values.
namespace SeatColors {
inline constexpr quint32 Free = 0xFFFFFFFF;
inline constexpr quint32 Selected = 0xFF06A106;       // "Geselecteerd"
inline constexpr quint32 Blocked = 0xFF666666;        // "Geblokkeerd"
inline constexpr quint32 BlockedSelected = 0xFF313131;
inline constexpr quint32 OwnLock = 0xFF00FE00;        // "Zelf gelocked"
inline constexpr quint32 OtherLock = 0xFF0CD40C;      // "Ander gelocked"
inline constexpr quint32 Sold = 0xFFA10000;           // "Bezet"
inline constexpr quint32 Scanned = 0xFFFF0000;        // "Gescand"
inline constexpr quint32 SameOrder = 0xFFFE9800;      // "Zelfde transactie"
inline constexpr quint32 NoPaymentColors = 0xFFE6E6B8;
inline constexpr quint32 Transparent = 0x00FFFFFF;
} // namespace SeatColors

// The payment colour key of seats whose order was paid with more than one payment type, and
// of seats whose order names none (a reservation).
inline constexpr int SeveralPaymentTypesKey = -10;
inline constexpr int NoPaymentTypeKey = 7;

// Where seats and labels stand, in model coordinates (the view scales them).
namespace SeatLayout {
inline constexpr int Start = 30;
inline constexpr int Step = 18;
inline constexpr int Size = 15;
inline constexpr int RowLabelOffsetX = -40;
inline constexpr int RowLabelOffsetY = -2;
inline constexpr int ColumnLabelY = Start - 25;
} // namespace SeatLayout

// The rank colour table: 54 opaque colours given to the ranks in the order of their table.
quint32 RankPaletteColor(int index);
inline constexpr int RankPaletteSize = 54;

// The payment colour of a seat by the payment ids of its order (see SeveralPaymentTypesKey).
int PaymentColorKey(const QString &paymentIds);
quint32 PaymentColor(const QHash<int, quint32> &paymentColors, const QString &paymentIds);

class TSeatmap;

class TSeat {
public:
    explicit TSeat(const TSeatmap *map) : m_map(map) {}

    bool HotStatus() const { return fHotStatus; }
    // Recolours the seat.
    void SetHotStatus(bool hot);
    // Fill and border by status, hot state and the map's colour mode.
    void SetColor();

    // The drawn rectangle: fill and border (ARGB), both transparent white at creation.
    quint32 Fill = SeatColors::Transparent;
    quint32 Stroke = SeatColors::Transparent;

    QDateTime DateTimeLocked;
    quint32 id = 0;
    int RankId = 0;
    int OrderId = 0;
    int CapacityGroupId = 0;
    int X = 0;
    int Y = 0;
    int BasResult = 0;          // -10: booked without BAS
    QString Status;             // "0" free, "B" blocked, "L" locked, "1" sold, "i" scanned, "G"
    QString RowLabel;
    QString ColumnLabel;
    QString SectionName;
    QString Organisation;
    QString LastName;
    QString AccountName;
    QString PaymentIds;         // comma-separated payment type ids of the seat's order

    QRectF Rect() const { return QRectF(X, Y, SeatLayout::Size, SeatLayout::Size); }
    bool Contains(const QPointF &point) const { return Rect().contains(point); }
    // Free and blocked seats are the ones a rubber band picks and the block action moves.
    bool IsFreeOrBlocked() const { return Status == QLatin1String("0") || Status == QLatin1String("B"); }

private:
    const TSeatmap *m_map;
    bool fHotStatus = false;
};

// A row or column label of the map.
struct TSeatLabel {
    QPointF Position;   // top left, model coordinates
    QString Text;
    bool IsRowLabel = false;
};

class TSeatmap {
public:
    explicit TSeatmap(TSeatColorType colorType = TSeatColorType::Status);

    // The selection rectangle's size at the last evaluation of a rubber band.
    float _oldDeltaX = 0;
    float _oldDeltaY = 0;
    std::vector<std::unique_ptr<TSeat>> Seats;
    QList<TSeatLabel> Labels;
    std::function<void(TSeat *seat)> OnHoverSeat;
    std::function<void(TSeat *seat)> OnClickSeat;
    std::function<void(int count)> SelectedSeatCountChanged;

    // What every seat's colour depends on.
    TSeatColorType ColorType() const { return fColorType; }
    // Recolours every seat.
    void SetColorType(TSeatColorType colorType);
    // The order the till has open (-1: none); its locked seats show as the till's own.
    int OpenOrderId = -1;
    // Payment type id to colour, for the colour mode PaymentType.
    QHash<int, quint32> PaymentColors;
    quint32 RankColor(int rankId) const;

    // Frees seats and labels and gives the ranks (in their table's order) their colours.
    void ClearSeatmap(const QList<int> &rankIds);
    // Lays the seats of the server's table out (ordered on row, then column) and builds the
    // row and column labels. The table's cursor is kept.
    void BuildSeats(MemTable &tableSeats);
    // Appends one seat at the layout position; for building maps by hand (tests, benchmarks).
    TSeat *AddSeat();

    // A click at a point in model coordinates (see the rules in the implementation).
    void OnClick(const QPointF &point);
    // A mouse-down begins a new band: its first small moves must not count as a band.
    void BeginRubberBand();
    // The band's rectangle changed; controlKeyDown keeps the seats outside it.
    void MapSelect(const QRectF &rect, bool controlKeyDown);
    // The mouse is over a point; returns whether any seat changed colour.
    bool OnMouseOver(const QPointF &point);

    TSeat *SeatAt(const QPointF &point) const;
    int HotSeatCount() const;
    QList<TSeat *> HotSeats() const;
    // The ids of the hot seats in list order, joined with ","; empty when none.
    QString GetHotSeatIdsCsv() const;
    // The area the seats and labels cover, in model coordinates (origin included).
    QRectF Bounds() const;
    bool IsEmpty() const { return Seats.empty(); }
    // Clears every hot state without events (the actions' answers rebuild the map anyway).
    void ClearHotSeats();

private:
    void RecolorAll();
    void BuildColumnLabels();

    TSeatColorType fColorType;
    QHash<int, quint32> fRankColors;
    int fHoverOrderId = 0;
};
