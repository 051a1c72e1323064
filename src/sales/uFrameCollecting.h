#pragma once

#include "ui/uFrameBase.h"
#include "ui/MainWindowFrames.h"
#include "sales/CollectingRules.h"

class QLabel;
class QVBoxLayout;
class QWidget;
class MemTable;
class TTLButton;
class TTLGrid;
class TVXRESTResponseDataSetAdapter;
class TVXRestFDMemTable;

// The order lines of the current show in three lists: tickets still to be collected, tickets
// collected, and the waiting list. A row click loads its order; three buttons drop all
// reservations, all waiting-list entries or all Cineville tickets not collected, each with
// one request to the server.
class TframeCollecting : public TframeBase, public ICollectingFrame {
    Q_OBJECT
public:
    explicit TframeCollecting(QWidget *parent = nullptr);

    QWidget *Widget() override { return this; }

    void DoSecurityInits() override;
    void GetOrderDetailsForShow() override;
    // Asks, then drops all reservations (true) or all waiting-list entries (false).
    void DropReservationOrWaitingList(bool isReservation);
    void DropCinevilleOrders();

    TTLButton *btnDropReservations = nullptr;
    TTLButton *btnDropWaitingList = nullptr;
    TTLButton *btnDropCinevilleorders = nullptr;
    TTLButton *btnRefresh = nullptr;
    QWidget *LayoutToBeCollected = nullptr;
    QWidget *LayoutCollected = nullptr;
    QWidget *LayoutWaitingList = nullptr;
    TTLGrid *GridTicketToBeTaken = nullptr;
    TTLGrid *GridTicketTaken = nullptr;
    TTLGrid *GridWaitingList = nullptr;

    TVXRestFDMemTable *TableCollecting = nullptr;
    TVXRESTResponseDataSetAdapter *DSOrderDetails = nullptr;
    MemTable *TableOrderDetails = nullptr;
    MemTable *TableTicketsToBeTaken = nullptr;
    MemTable *TableTicketsTaken = nullptr;
    MemTable *TableTicketsWaitingList = nullptr;

private:
    void BuildTables();
    void BuildLayout();
    QWidget *AddList(QVBoxLayout *column, const char *layoutName, const QString &heading, const char *gridName,
                     TTLGrid **grid);
    void LoadFinished(const TServerResult &result);
    void FillList(MemTable *list);
    void BindList(TTLGrid *grid, MemTable *list, bool withTicketTaken, bool alignDateRight);
    void ClearLists();
    void SendDrop(const QString &resource, const QList<QPair<QString, QString>> &headers);
    void DropFinished(int statusCode, const QString &errorText);
    // Whether the drop would take a line of the order on the till.
    bool DropTakesTillsOrder(CollectingRules::TDrop drop) const;
    // True (refused, the cashier told) when it would, and that order holds money that moved.
    bool RefuseDropOfTillsMovedMoney(CollectingRules::TDrop drop);
    void GridCellClick(TTLGrid *grid, int row);

    QVBoxLayout *fColumn = nullptr;
};
