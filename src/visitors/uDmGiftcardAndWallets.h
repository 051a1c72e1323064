#pragma once

#include "core/CardsModuleHook.h"
#include "core/ServerResult.h"
#include "core/uCommon.h"
#include "core/uDmBase.h"
#include "core/FieldDisplay.h"
#include "platform/Currency.h"

#include <QDateTime>
#include <QString>

#include <functional>

class MemTable;
class TVXRestFDMemTable;
class TVXRESTResponseDataSetAdapter;
struct TGiftCardInfo;
class TCardChecks;
struct TRestTableDesign;

// The till's link to the server's card services: wallets used as gift cards or as unit
// cards, the digital cinema voucher, Cineville passes and the InterSolve schemes. Looks cards
// up, saves and creates them, registers, validates and cancels visits and charges, and knows
// the order-line filter of each card kind. One instance lives for the whole run (`dmCards`).
//
// The organisation follows the roles: tables, filters and codes in uDmGiftcardAndWallets.cpp,
// the card requests in uDmGiftcardAndWalletsCards.cpp, the visit requests in
// uDmGiftcardAndWalletsVisits.cpp; the pure rules in CardRules.h.
//
// Every operation that goes to the server ends in its completion with the request's result;
// a code the module refuses locally (a control character in it) ends there too, as an Error
// result with a Dutch text, and nothing is sent.
class TdmCards : public TdmBase {
    Q_OBJECT
public:
    using TOnResult = std::function<void(const TServerResult &)>;
    using TOnVisitRegistered = std::function<void(const TServerResult &, const QString &VisitId)>;

    explicit TdmCards(QObject *parent = nullptr);
    ~TdmCards() override;

    // "GetAvailableCardTypes": the member's card types of one kind, in sortOrder order.
    TVXRestFDMemTable *TableAvailableCardTypes = nullptr;
    // "GetGiftCardInfo": the card of the last look-up or save; the dialogs read it after
    // their completions. TotalUnitsLeft and AmountPerUnit come from the card type.
    TVXRestFDMemTable *TableCardInfo = nullptr;
    // The vouchers of the looked-up card (filled from the same answer).
    MemTable *TableInterSolveVouchers = nullptr;
    // "SaveCard": the envelope of the last save or creation.
    TVXRestFDMemTable *TableSaveCard = nullptr;
    // "GetProductsOnWalletType": what can be put on a wallet type, in sortOrder order.
    TVXRestFDMemTable *TableProductsOnWalletType = nullptr;
    // "GetVisitor": the owner of the looked-up card.
    TVXRestFDMemTable *TableVisitor = nullptr;
    TVXRestFDMemTable *TableRegisterVisit = nullptr;
    TVXRestFDMemTable *TableValidateVisit = nullptr;
    TVXRestFDMemTable *TableCancelVisit = nullptr;
    TVXRestFDMemTable *TableCancelCharge = nullptr;

    // Loads the card types of a kind.
    void GetGiftCardTypes(TGiftCardKind GiftcardKind, TOnResult Result);
    // Looks a card up (code trimmed). On success with the member's wallets and the card types
    // loaded, the card's units, rechargeability and money per unit come from its type. With
    // LoadLocalVisitor the owner is loaded before the completion runs. A failed look-up leaves
    // TableCardInfo as it was.
    void GetGiftCardInfo(TGiftCardKind GiftcardKind, const QString &Code, bool LoadLocalVisitor,
                         TOnResult OnGetGiftCardInfoFinished);
    // Looks a card up for a payment row (the owner loaded too) and answers with the card and
    // its type among the loaded card types; a refusal or a message of the server fails it.
    void LookUpForPayment(TGiftCardKind GiftcardKind, const QString &Code, TCardLookupDone done);
    // Loads the owner of the card in TableCardInfo into TableVisitor; without an owner the
    // table is closed and OnFinished runs at once.
    void LoadVisitor(std::function<void()> OnFinished);
    // Writes the card of TableCardInfo back with the given code; "No card." without a card.
    void SaveCard(TGiftCardKind GiftcardKind, const QString &Code, TOnResult Result);
    // Creates a new card of a card type.
    void CreateCard(TGiftCardKind GiftcardKind, const QString &Code, int TypeId, const QDateTime &defaultValidUntil,
                    TOnResult Result);
    // The products that can be put on a wallet type.
    void GetProductsOnWalletType(int walletTypeId, TOnResult Result);

    // Registers a visit of a card for a show; Result gets the visit id of the answer.
    void RegisterVisit(TGiftCardKind GiftcardKind, const QString &barcode, int showId, TOnVisitRegistered Result);
    // Validates (and charges) a card for the current order. A status code other than 0 or 200
    // becomes an error with the server's description, except for museum cards.
    void ValidateVisit(TGiftCardKind GiftcardKind, const QString &barcode, const QString &voucherId, qint64 refpos,
                       Currency chargeAmount, bool NeedsActivation, TOnResult Result);
    void CancelVisit(TGiftCardKind GiftcardKind, const QString &barcode, int showId, const QString &visitId,
                     TOnResult Result);
    // Cancels a card charge; refPos travels in the header "orderId".
    void CancelCharge(TGiftCardKind GiftcardKind, const QString &barcode, const QString &refPos, TOnResult Result);

    // Units, rechargeability and money per unit of the card in `cardInfo` (a table with the
    // fields of TableCardInfo) from this module's card types; unchanged without them.
    void ApplyCardTypeTo(MemTable *cardInfo) const;
    // The card look-up's table design and calculated fields, for look-up tables of other
    // modules.
    static TRestTableDesign CardInfoDesign();
    static void SetCardInfoCalcFields(MemTable *cardInfo);
    // Whether the member uses wallets (the card types mean something only then).
    bool MemberHasVeltrixWallet() const;

    // Closes every table but the card types; with HardReset those too.
    void CloseAllTables(bool HardReset);

    // The filter over dmMain's order lines that picks the lines of a card kind.
    QString GetFilter(TGiftCardKind GiftCardKind) const;
    // The member's three museum-card ticket type ids joined by ",".
    QString GetMuseaCardTicketTypeIds() const;
    // A new card code for the current card type; empty without card types.
    QString GenerateCode() const;

    // The card steps the current order of dmMain still needs (see CardChecks.h); each asks
    // the tables afresh, so a card dialog's work shows at the next run of the commit chain.
    TCardChecks CurrentCardChecks() const;
    bool MemberHasExternalToChargeOrToRegister() const;
    bool MemberHasInterSolveCardsToRedeem() const;
    bool MemberHasMuseaCardsToRedeem() const;
    bool MemberHasBGLCardsToRedeem() const;
    bool MemberHasCinevilleAndNeedsToCharge() const;
    bool MemberHasWalletAndNeedsToValidateUnitCards() const;
    bool MemberHasWalletAndNeedsToChargeUnitCards() const;
    bool MemberHasDutchCinemaCardAndNeedsToChargeCard() const;
    bool MemberHasWalletAndNeedsToChargeWallet() const;
    // Writes the lines' card flags back to dmMain's order lines.
    bool ValidateRebookTicketsOnExternals(QString &errorMessage);

    // How the card's and its owner's shown fields display, for the grids and labels bound to
    // TableCardInfo and TableVisitor. Dates as the Dutch short day, day, short month and time
    // ("za 12 dec 20:30"); amounts carry no format of their own: a Currency field shows as
    // Currency's display text, always with two decimals ("€ 1.234,50"). An empty Label means
    // no screen gives the field a caption of its own.
    static const QList<TFieldDisplay> &CardFieldDisplays();
    static const QList<TFieldDisplay> &CardOwnerFieldDisplays();

private:
    void CreateTables();
    // The card of TableCardInfo as the save sends it.
    TGiftCardInfo CurrentCardInfo() const;
    void SendCard(TGiftCardKind GiftcardKind, const TGiftCardInfo &card, TOnResult Result);
    // Units, rechargeability and money per unit of the looked-up card from its type.
    void ApplyCardType();
    int MemberInteger(const QString &field) const;
    // Binds the table to the application's client of the moment (tests replace it).
    static void BindClient(TVXRestFDMemTable *table);
    // Refuses a value for a header before the request is queued; true when refused (the
    // completion has run).
    bool RefuseUnsafe(const QString &value, const QString &what, const TOnResult &Result, const QString &logLine);
    void RunVisitRequest(TVXRestFDMemTable *table, const QString &barcode, TOnResult Result);

    TVXRESTResponseDataSetAdapter *m_vouchersFromCardInfo = nullptr;
    TVXRESTResponseDataSetAdapter *m_cardInfoFromSave = nullptr;
};

// The cards module of the run; set by TdmCards's constructor, cleared by its destructor.
extern TdmCards *dmCards;
