#pragma once

// The sale screen's own controls on the main window's right page: the current-show line with
// the capacity grid, the cart toolbar's buttons, the hot payment buttons, the option toggles
// and the book-back, commit and collect buttons with their count badges. Built once into the
// containers the main window already has; owned by the window. The operations that drive
// them are TfrmMain's (uFormMainSale.cpp).

#include <QObject>

#include <functional>

class QBoxLayout;

class QButtonGroup;
class QFrame;
class QLabel;
class QVariantAnimation;
class QWidget;
class TControlLinesLayout;
class TTLButton;
class TTLGrid;
class TfrmMain;

class TSaleScreenControls : public QObject {
    Q_OBJECT
public:
    explicit TSaleScreenControls(TfrmMain *window);

    // --- LayoutRightTop and the capacity grid
    TTLButton *btnInfo = nullptr;              // "Meer informatie over dit event"
    QLabel *lblCurrentShow = nullptr;
    TTLButton *btnEditCapacity = nullptr;      // "Verander capaciteitenschema"
    TTLButton *btnRefreshCapactity = nullptr;  // "Ververs de capaciteiten en de kaartsoorten"
    TTLGrid *GridCapacities = nullptr;
    QFrame *PopupCapacityHint = nullptr;       // fades in while the mouse is over the grid
    // The 0.2 s linear height animation of LayoutSummaryAndCapacity and the height it aims at.
    QVariantAnimation *CapacityAreaAnimation = nullptr;
    int CapacityAreaTargetHeight = 0;
    // The capacity view's columns the grid was last bound to ("name:1" shown, "name:0" hidden).
    QStringList CapacityColumnsBound;

    // --- cart toolbar
    TTLButton *btnSelectAll = nullptr;          // stays pressed; "(De)selecteer alles"
    TTLButton *btnDeleteOrderItems = nullptr;   // "Verwijder de selectie"
    TTLButton *btnOrderDetailActions = nullptr; // "Actie menu"
    TTLButton *BtnOrderNote = nullptr;          // "Memo voor deze transactie"
    TTLButton *btnExpandCard = nullptr;         // "In- en uitklappen"

    // --- payment area (pnlGroupPaymentButtons)
    QWidget *LayoutPaymentButtons = nullptr;
    TTLButton *btnPayment1 = nullptr;
    TTLButton *btnPayment2 = nullptr;
    TTLButton *btnPaymentMore = nullptr;        // "Meer"
    QButtonGroup *PaymentTypeGroupSelection = nullptr;
    QWidget *LayoutOptionButtons = nullptr;
    TTLButton *cbPrint = nullptr;               // "Print"
    TTLButton *cbSendMail = nullptr;            // "E-mail"
    TTLButton *btnLangETicket = nullptr;        // "L"
    TTLButton *cbTest = nullptr;                // "Test"
    TTLButton *cbPrintAddress = nullptr;        // "Adres"
    QFrame *PopupEMailLangSelection = nullptr;
    QButtonGroup *emailLangSel = nullptr;       // tags 0 to 4 as button ids
    TTLButton *btnEmailDutch = nullptr;         // "Nederlands" (0)
    TTLButton *btnEmailEnglish = nullptr;       // "Engels" (1)
    TTLButton *btnEmailGerman = nullptr;        // "Duits" (2)
    TTLButton *btnEmailFrench = nullptr;        // "Frans" (3)
    TTLButton *btnEmailSpanish = nullptr;       // "Spaans" (4)
    QWidget *PanelButtonsPayment = nullptr;
    TTLButton *btnBookBackOrderItems = nullptr; // "Terugboeken"
    QLabel *lblBookbackCount = nullptr;
    TTLButton *btnCommitOrder = nullptr;        // "Betaald"
    QLabel *lblCount = nullptr;                 // the badge PanelPrice
    TTLButton *btnDoTakePartialOrder = nullptr; // "Afhalen"
    QLabel *lblPartialOrder = nullptr;

    // The badge of each button: the count label is the badge.
    QLabel *PanelPrice() const { return lblCount; }
    // A language other than Dutch is offered for e-tickets (the member's choice, applied at
    // the start of work): only then is there a language to pick.
    bool LanguageChoiceOffered() const;

    // The hot buttons and the toggles on one line while all their captions fit the row, else
    // the toggles on a line of their own; buttons narrower than their size class where needed.
    // True when the number of lines changed (the payment area's heights follow it).
    bool ArrangePaymentRow();
    // The cart toolbar keeps selecting and deleting in sight; in a narrow cart its other
    // buttons wait in its drop-down. `change` shows or hides buttons of it while they all
    // stand in the row.
    void FitCartToolbar(const std::function<void()> &change = {});
    int PaymentRowLines() const { return fPaymentRowLines; }
    // The lines "Terugboeken", "Afhalen" and "Betaald" take: a second one where the panel is too
    // narrow for all three whole.
    int CommitButtonLines() const { return fCommitButtonLines; }

private:
    void BuildRightTop(TfrmMain *window);
    void BuildCartToolbar(TfrmMain *window);
    void BuildPaymentArea(TfrmMain *window);
    void BuildEmailLanguagePopup(TfrmMain *window);

    TfrmMain *fWindow = nullptr;
    QWidget *fPaymentRow = nullptr;
    QBoxLayout *fPaymentRowBox = nullptr;
    int fPaymentRowLines = 1;
    TControlLinesLayout *fCommitButtonsBox = nullptr;
    int fCommitButtonLines = 1;
    bool fArrangingPaymentRow = false;
};
