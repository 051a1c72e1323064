#pragma once

// The ticket types panel of the sale screen: one large button per ticket type of the current
// show (with the number already in the order and a delete button), the count box for the next
// add, and the pickers for rank, capacity group and ticket category.

#include "ui/MainWindowFrames.h"
#include "sales/TicketPanelRules.h"

#include <QFontMetrics>
#include <QFrame>
#include <QPointer>
#include <QToolButton>
#include <QWidget>

class MemTable;
class QButtonGroup;
class QLabel;
class TElidedLabel;
class QScrollArea;
class QSpinBox;
class QToolButton;
class QVBoxLayout;
class TTLGrid;
class TTLToolbar;
struct TTicketTypeRoom;

// A popup of the panel: a raised child frame under the button that toggles it, so it never
// needs a window of its own nor a nested event loop. Its keys follow the popups' rule
// (TPopupKeys).
class TPanelPopup : public QFrame {
    Q_OBJECT
public:
    explicit TPanelPopup(const QString &name, QWidget *host);
    QVBoxLayout *Body() const { return m_body; }
    void OpenUnder(QWidget *anchor);
    void Toggle(QWidget *anchor);

private:
    QVBoxLayout *m_body = nullptr;
};

// A column of exclusive buttons, one per row of a dataset; the rank and capacity-group popups.
class TFrameButtonList : public QWidget {
    Q_OBJECT
public:
    explicit TFrameButtonList(const QString &groupName, QWidget *parent = nullptr);

    std::function<void(int key)> OnButtonSelect;
    MemTable *DataSet = nullptr;
    QString KeyField;
    QString TextField;

    // Rebuilds the buttons from the dataset (keeping them when they show its rows already); the
    // first is pressed.
    void Reset();
    // Draws the remembered pressed button as pressed again.
    void DoSelectButton();
    void SetTitle(const QString &text);

    QList<QToolButton *> Buttons() const { return fBtnList; }
    QToolButton *ButtonPressed() const { return fButtonPressed; }

private:
    void btnButtonClick(QToolButton *button);
    bool ButtonsShowTheDataSet() const;

    QPointer<QToolButton> fButtonPressed;
    QList<QToolButton *> fBtnList;
    QButtonGroup *m_group = nullptr;
    QWidget *LayoutTitle = nullptr;
    QLabel *lblTitle = nullptr;
    QVBoxLayout *m_column = nullptr;
};

// One ticket type: the add button with title, price and count badge, and the delete button.
class TFrameTicketType : public QFrame {
    Q_OBJECT
public:
    explicit TFrameTicketType(QWidget *parent = nullptr);

    QToolButton *btnAddTicketTypes = nullptr;
    TElidedLabel *lblTitle = nullptr;
    // Cut only when even the whole button is too narrow for it, the whole price in its hint.
    TElidedLabel *lblCurrency = nullptr;
    QFrame *PanelPrice = nullptr;
    QLabel *lblCount = nullptr;
    QToolButton *btnDeleteTicketType = nullptr;
    // Ticket type id and Prio, carried by both buttons.
    int Tag = 0;
    int TagFloat = 0;
    // The order's count of this type the badge shows; the delete button acts from 1 on.
    int DetailCount = 0;
    // The badge with the count (hidden below 1).
    void ShowCount(int count);
    // The name's width in the smallest size the button writes it in.
    int NameWidthAtSmallest() const;
    // The least width that holds the name over two lines in that size, no word broken.
    int NameLeastWidthOverTwoLines() const;
    // `owner`'s font in that smallest size, and its measure.
    static QFont SmallestTitleFont(const QWidget *owner);
    static QFontMetrics SmallestTitleMetrics(const QWidget *owner);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void PlaceCountBadge();
    void FitTitleLines();

    struct TNameMeasure {
        QString Name;
        QFont Font;
        int Width = -1;
        int TwoLineWidth = 0;
        int LineSpacing = 0;
    };
    const TNameMeasure &NameMeasure() const;
    mutable TNameMeasure fNameMeasure;
};

class TFrameTicketTypes : public QWidget, public ITicketTypesFrame {
    Q_OBJECT
public:
    explicit TFrameTicketTypes(QWidget *parent = nullptr);
    ~TFrameTicketTypes() override;

    QWidget *Widget() override { return this; }

    // ITicketTypesFrame
    void ShowTicketsCategory() override;
    void HideTicketsCategory() override;
    void Reset(bool isHardReset) override;
    int AmountTickets() const override;
    void SetAmountTickets(int Amount) override;
    void AddAmountTickets(int Amount) override;
    void InitCategoryMode(bool isTickets) override;
    void BindTicketTypes() override;
    // The row of category, rank, capacity-group and count buttons.
    void SetToolbarVisible(bool visible) override;

    void SetCategoryOfTicketTypeId(int TicketTypeId) override;
    void SetCategoryMode(TCategoryMode mode);
    // The mode chosen; the column gives way to the popup while the panel is too narrow for it.
    TCategoryMode CategoryMode() const { return fCategoryMode; }
    TCategoryMode ShownCategoryMode() const { return fShownCategoryMode; }
    void DoSetFocus();
    // Set by the main window by counter mode; the panel itself does not read it.
    bool HasDeleteButton = false;
    void SetHasDeleteButton(bool hasDeleteButton) override { HasDeleteButton = hasDeleteButton; }

    // What tests and the main window look at.
    QList<TFrameTicketType *> TicketTypeButtons() const { return fTicketTypeList; }
    int CurrentRankId() const { return fCurrentRankId; }
    QToolButton *RanksButton() const { return btnRanks; }
    QToolButton *CapacityGroupButton() const { return BtnCapacityGroup; }
    QToolButton *CategoryButton() const { return BtnCategory; }
    QToolButton *CountButton() const { return btnCount; }
    QSpinBox *AmountBox() const { return spUserAmount; }
    TFrameButtonList *RankList() const { return fFrameRanks; }
    TFrameButtonList *CapacityGroupList() const { return fFrameCapacityGroups; }
    TTLGrid *CategoriesGrid() const { return GridTicketTypeCategories; }
    QWidget *CategoriesLayout() const { return LayoutGridTicketTypeCategories; }
    TTLToolbar *Toolbar() const { return LayoutToolbar; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildToolbar(QVBoxLayout *root);
    void BuildCountPopup();
    void ClearTicketTypes();
    void DoBindTicketTypes();
    void AddTicketTypeButton(const TTicketTypeButtonFace &face);
    void ShowTicketTypeCount(TFrameTicketType *button, int detailCount);
    // Draws the last clicked type pressed, with the focus, as a newly built list would.
    void SelectLastTicketType();
    void TicketTypeClick(TFrameTicketType *button);
    void btnDeleteTicketTypesClick(TFrameTicketType *button);
    void InitRankButton();
    void InitCapacityGroupButton();
    void RankSelected(int rankId);
    void CapacityGroupSelected(int groupId);
    void GridTicketTypeCategoriesCellClick(int column, int row);
    void PlaceCategories(TCategoryMode mode);
    // Places the categories as the panel's width allows the chosen mode.
    void FitCategoriesToWidth();
    // The width the categories' column asks for its widest category whole.
    int CategoriesNeed() const;
    TTicketTypeRoom TicketTypeRoom() const;
    void CloseCountPopup();
    // Shows or hides a picker of the toolbar; the toolbar then decides again what fits.
    void SetPickerVisible(QToolButton *picker, bool visible);
    void ShowAmountOnCountButton();
    bool MemberHas(const char *option) const;

    TFrameButtonList *fFrameRanks = nullptr;
    TFrameButtonList *fFrameCapacityGroups = nullptr;
    QList<TFrameTicketType *> fTicketTypeList;
    QList<TTicketTypeButtonFace> fShownFaces;  // what fTicketTypeList shows, button by button
    int fLastPrioId = 0;
    int fLastTicketTypeIdSelected = 0;
    int fLastScrollPosition = 0;
    int fCurrentRankId = 0;
    TCategoryMode fCategoryMode = TCategoryMode::TCatModeNone;
    TCategoryMode fShownCategoryMode = TCategoryMode::TCatModeNone;

    TTLToolbar *LayoutToolbar = nullptr;
    QToolButton *BtnCategory = nullptr;
    QToolButton *btnRanks = nullptr;
    QToolButton *BtnCapacityGroup = nullptr;
    QToolButton *btnCount = nullptr;
    TPanelPopup *PopupCategory = nullptr;
    TPanelPopup *PopupRanks = nullptr;
    TPanelPopup *PopupCapacityGroups = nullptr;
    TPanelPopup *PopupCount = nullptr;
    // The width the member's categories give the count box; FitAmountBox keeps it in the column.
    int fAmountBoxWidth = 0;
    void FitAmountBox();
    QSpinBox *spUserAmount = nullptr;
    QToolButton *btnUp = nullptr;
    QToolButton *btnDown = nullptr;
    QToolButton *btnCountOk = nullptr;
    QWidget *LayoutGridTicketTypeCategories = nullptr;
    TTLGrid *GridTicketTypeCategories = nullptr;
    QWidget *m_body = nullptr;
    QScrollArea *ScrollBoxTicketTypes = nullptr;
    QVBoxLayout *m_ticketTypeColumn = nullptr;
    QButtonGroup *m_ticketTypeGroup = nullptr;
};
