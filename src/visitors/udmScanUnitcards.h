#pragma once

#include "core/ServerResult.h"
#include "core/uDmBase.h"

#include <functional>

class TVXRestFDMemTable;

// A small card look-up of its own, so a frame can ask balances without disturbing the card of
// the cards module's dialogs. It reads the card types of the cards module (`dmCards`) for the
// units of a unit card.
class TdmScanUnitCards : public TdmBase {
    Q_OBJECT
public:
    using TOnResult = std::function<void(const TServerResult &)>;

    explicit TdmScanUnitCards(QObject *parent = nullptr);

    // "GetGiftCardInfo": the card of the last successful look-up.
    TVXRestFDMemTable *TableCardInfo = nullptr;

    // Looks a wallet up by its code (trimmed) with the card type "3", the ordinal of a wallet;
    // a successful look-up gets its units from the card types. The completion gets a copy of
    // the server's texts and severity on success, the request's own result on an error. A
    // code with a control character is refused locally and sends nothing.
    void GetGiftCardInfo(const QString &Code, TOnResult OnGetGiftCardInfoFinished);
};
