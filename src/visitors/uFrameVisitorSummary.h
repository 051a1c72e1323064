#pragma once

#include "ui/MainWindowFrames.h"

#include <QPointer>
#include <QWidget>

class QGraphicsOpacityEffect;
class QLabel;
class QScrollArea;
class TFormBase;
class TFrameVisitorWalletsAndPasses;
class TTLButton;
class TVisitorSummaryVerticalLabel;

// The panel at the side of the main window that sums up the visitor of the current order:
// photo, name, e-mail, organisation and place, the visitor's wallets and passes, and buttons to
// unlink the visitor, to open the visitor's order history and to switch between the narrow
// docked bar and the full panel.
class TfrmVisitorSummary : public QWidget, public IVisitorSummaryFrame {
    Q_OBJECT
public:
    static constexpr int DockedWidth = 50;
    static constexpr int FullWidth = 200;
    static constexpr int PictureSize = 170;

    explicit TfrmVisitorSummary(QWidget *parent = nullptr);

    QWidget *Widget() override { return this; }
    void SetMode(TVisitorSummaryMode mode) override { SetVisitorSummaryModus(mode); }
    void SetOwnerForm(TFormBase *form) override { OwnerForm = form; }

    // Shows the loaded visitor in the mode; the same mode again shows the visitor again.
    void SetVisitorSummaryModus(TVisitorSummaryMode mode);
    TVisitorSummaryMode VisitorSummaryModus() const { return fVisitorSummaryModus; }
    void LoadProfilePicture();
    // The remove check: no order, or an order that is neither paid nor authorised.
    bool CanRemoveVisitor() const;
    void RemoveClick();
    void HistoryClick();

    QPointer<TFormBase> OwnerForm;

    QWidget *LayoutContent = nullptr;
    TTLButton *btnRemove = nullptr;     // "Koppel bezoeker los"
    TTLButton *btnDock = nullptr;       // "Dock"
    TTLButton *btnOpen = nullptr;       // "Open"
    TTLButton *btnClose = nullptr;      // "Sluiten"
    TTLButton *btnHistory = nullptr;    // "Bestel geschiedenis"
    QWidget *LayoutPicture = nullptr;
    QLabel *CirclePicture = nullptr;
    QLabel *PlaceholderPicture = nullptr;
    TVisitorSummaryVerticalLabel *lblVertical = nullptr;
    QWidget *LayoutInfo = nullptr;
    QLabel *lblName = nullptr;
    QLabel *lblEmail = nullptr;
    QLabel *lblOrganisation = nullptr;
    QLabel *lblPlace = nullptr;
    QScrollArea *ScrollPasses = nullptr;
    TFrameVisitorWalletsAndPasses *fFrameWalletsAndPasses = nullptr;

    int LastVisitorLoaded() const { return fLastVisitorLoaded; }
    bool HasImage() const { return fHasImage; }
    // The docked bar's text.
    QString VerticalText() const;

private:
    void ShowDocked();
    void ShowFull();
    void LayoutInformation();
    void FadeIn(QWidget *widget);
    void ShowPlaceholder();

    int fLastVisitorLoaded = 0;
    bool fHasImage = false;
    TVisitorSummaryMode fVisitorSummaryModus = TVisitorSummaryMode::vsmNone;
    // Raised by every picture request; a late answer of an earlier one is dropped.
    int fPictureRequest = 0;
};
