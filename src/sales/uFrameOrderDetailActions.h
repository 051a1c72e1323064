#pragma once

// The cart's action menu: check a number of lines, set the checked tickets scanned, scannable
// again or back to be collected, and start a rebook of the checked tickets.

#include "core/VXClasses.h"
#include "ui/uFrameBase.h"
#include "ui/MainWindowFrames.h"

class QPushButton;
class QSpinBox;

class TframeOrderDetailActions : public TframeBase, public IOrderDetailActionsFrame {
    Q_OBJECT
public:
    explicit TframeOrderDetailActions(QWidget *parent = nullptr);

    QWidget *Widget() override { return this; }

    QSpinBox *spNumberTickets = nullptr;          // "Selecteer aantal kaarten:", 1 to 500
    QPushButton *btnSelect = nullptr;             // "Selecteer"
    QPushButton *btnSetScanned = nullptr;
    QPushButton *btnClearScanned = nullptr;
    QPushButton *btnClearTaken = nullptr;
    QPushButton *btnRebook = nullptr;             // "Geselecteerde kaarten omboeken"
    QPushButton *btnCloseActions = nullptr;

    // Runs each time the menu is shown: the count back to 1, the rebook button by the user's
    // right, the member's rebook payment type and the order's state.
    void Init() override;
    void SelectClick();
    void SetStatus(TTicketSetStatusType type);
    void RebookClick();

protected:
    void showEvent(QShowEvent *event) override;
};
