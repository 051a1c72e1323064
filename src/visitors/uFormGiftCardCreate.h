#pragma once

#include "core/uCommon.h"
#include "ui/uFormDialogBase.h"

class QComboBox;
class QLabel;
class QLineEdit;

// Creates a new wallet card of one of the member's card types with a generated code, and
// hands the code back to the card sale with TNewVXWalletMessage.
class TformGiftCardCreate : public TDialogBase {
    Q_OBJECT
public:
    explicit TformGiftCardCreate(QWidget *parent = nullptr);
    ~TformGiftCardCreate() override;

    QComboBox *cbCardTypes = nullptr;
    QLineEdit *tbCode = nullptr;        // read-only
    TTLButton *btnRefresh = nullptr;
    QLabel *lblHint = nullptr;          // "Minimaal 12 karakters"

    void CustomShow(TGiftCardKind kind);
    void GenerateCode();
    bool LengthCodeOk() const;
    void DoOk() override;
    void LoadData() override;

private:
    void CardTypeChosen(int index);
    void RemoveTypeFilter();

    TGiftCardKind fGiftcardKind = TGiftCardKind::None;
    bool fCreating = false;
};
