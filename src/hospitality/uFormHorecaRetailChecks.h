#pragma once

#include "ui/uFormDialogBase.h"

#include <QList>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class TFrameHorecaRetailCheck;

// "Openstaande tafel rekeningen": the running checks of the bar's tables as cards, filtered by
// a search text and by user ("Deze gebruiker" / "Iedereen"), sorted by one of five keys.
// Touching a card loads its order and closes the dialog; "Verwijder lege boeking" books an
// empty table booking back. The checks table is shared with the table plan: the dialog
// restores its sorting and drops its filter when it closes.
class TFormHorecaRetailChecks : public TDialogBase {
    Q_OBJECT
public:
    explicit TFormHorecaRetailChecks(QWidget *parent = nullptr);
    ~TFormHorecaRetailChecks() override;

    void LoadData() override;
    void Bind();

    const QList<TFrameHorecaRetailCheck *> &Cards() const { return fListChecks; }

    QComboBox *cmbSorting = nullptr;
    QLineEdit *tbSearchEdit = nullptr;
    QPushButton *btnClearShowSearchEdit = nullptr;
    QPushButton *btnDeleteEmptyOrderTable = nullptr;
    QPushButton *btnOwnAccount = nullptr;
    QPushButton *btnAllAccount = nullptr;
    QPushButton *btnShowListRefresh = nullptr;
    QScrollArea *VertScrollBoxChecks = nullptr;
    QLabel *lblNothingFound = nullptr;

private:
    void ApplySorting();
    void ApplyFilter();
    void UpdateDeleteButton();
    void GotoOrder(int orderId);

    QString fOrginalIndexFields;
    int fLastViewportPosition = 0;
    int fBookbackMessageId = 0;
    int fOrderIsLoadedId = 0;
    QVBoxLayout *fCardList = nullptr;
    QList<TFrameHorecaRetailCheck *> fListChecks;
};
