// The visitors side of TdmMain: the visitor the order is for, with passes, wallet codes and
// photo, and the promo codes applied to the order.

#include "core/uDmMain.h"

#include "core/Helpers.h"
#include "core/PromoCodeRules.h"
#include "core/RestClientMain.h"
#include "core/VeltrixRest.h"
#include "core/VisitorRules.h"
#include "platform/RestClient.h"

#include <QPointer>
#include <QUrl>

#include <memory>

namespace {

// Tests point the application at another client: each call goes to the application's client
// of the moment.
RestClient *applicationClient(RestClient *ownClient)
{
    if (RestClient *client = mainRestClient())
        return client;
    return ownClient;
}

// Applies the code of one answer of a promo-code batch; false when the answer brought none
// (refused, unknown or expired code, lost connection, unreadable body). The server answers a
// code it does not know with an empty one (id and kenmerkId 0), one no longer valid with
// isValid false: neither is applied. A used code is: the order that used it is rebooked.
bool ApplyFetchedPromoCode(TdmMain &module, const TPlainResponse &response)
{
    if (response.StatusCode == 0)
        return false;
    TResponseFacts facts;
    facts.HttpStatus = response.StatusCode;
    facts.Body = response.Body;
    if (BuildServerResult(facts).HasError())
        return false;
    MemTable &table = *module.TableGetPromocode;
    if (!table.fillFromJson(response.Body, QStringLiteral("promoCodeModel")) || table.isEmpty())
        return false;
    const bool unknown = table.asInteger(QStringLiteral("id")) == 0 && table.asInteger(QStringLiteral("kenmerkId")) == 0;
    if (unknown || !table.asBoolean(QStringLiteral("isValid")))
        return false;
    module.AddActionCode();
    return true;
}

} // namespace

// ------------------------------------------------------------------------------ the visitor

int TdmMain::LoadedVisitorId() const
{
    if (DataSetIsEmpty(TableVisitor))
        return 0;
    return TableVisitor->asInteger(QStringLiteral("Id"));
}

QString TdmMain::GetNameComplete() const
{
    if (DataSetIsEmpty(TableVisitor))
        return {};
    return VisitorNameComplete(TableVisitor->asString(QStringLiteral("Firstname")),
                               TableVisitor->asString(QStringLiteral("Infix")),
                               TableVisitor->asString(QStringLiteral("Lastname")));
}

bool TdmMain::ValueStartsWithPassCode(const QString &value)
{
    if (!TableBarcodePreChars || !TableBarcodePreChars->isActive())
        return false;
    QStringList prefixes;
    for (int row = 0; row < TableBarcodePreChars->recordCount(); ++row)
        prefixes << TableBarcodePreChars->valueAt(row, QStringLiteral("barcodePreChars")).toString();
    return StartsWithPassPrefix(value, prefixes);
}

bool TdmMain::AccountCanEditCapacities()
{
    return MemberOption(QStringLiteral("HasContingenten")) && IsInRole(TRolls::ContigentenInKassaAanpassen);
}

void TdmMain::VisitorLoad(int visitorId, TOnResult OnFinished)
{
    RunVisitorRequest(QStringLiteral("GetVisitor"), QStringLiteral("visitorId"), QString::number(visitorId),
                      std::move(OnFinished));
}

void TdmMain::VisitorLoadByPassBarcode(const QString &barcode, TOnResult OnFinished)
{
    RunVisitorRequest(QStringLiteral("GetVisitorViaPasscode"), QStringLiteral("pascode"), barcode.trimmed(),
                      std::move(OnFinished));
}

void TdmMain::RunVisitorRequest(const QString &resource, const QString &header, const QString &value,
                                TOnResult OnFinished)
{
    TVXRestRequest &request = ReqVisitor->RestRequest();
    request.Params.Clear();
    request.Resource = resource;
    request.Params.Add(header, TRestParamKind::HttpHeader, value);
    // The server reads these two as a form post; set on this request alone, so the shared
    // client's content type never changes under another request.
    request.ContentType = QStringLiteral("application/x-www-form-urlencoded");
    request.Client = applicationClient(RESTClientMain);

    const QList<MemTable *> visitorTables = {TableVisitor, TableVisitorWallets, TableVisitorPasses};
    for (MemTable *table : visitorTables)
        table->disableControls();

    ReqVisitor->RestRequestExecuteAsync([this, visitorTables, OnFinished = std::move(OnFinished)](
                                            const TServerResult &result) {
        if (LoadedVisitorId() == 0 && TableVisitor->isActive())
            TableVisitor->emptyDataSet();
        // A refused or failed load leaves the loaded visitor as it was: the cashier sees why,
        // and an order never moves to another visitor (or to none) by a failure.
        if (!result.HasError()) {
            for (TVXRESTResponseDataSetAdapter *adapter : std::as_const(m_visitorAdapters)) {
                QString error;
                if (!adapter->UpdateDataSet(&error))
                    Log(QStringLiteral("Visitor load: ") + adapter->Dataset->name() + QStringLiteral(": ") + error,
                        LogLevel::Error);
            }
        }
        for (MemTable *table : visitorTables)
            table->enableControls();
        AutomaticallyDetermineTilloraMode();
        if (OnFinished)
            OnFinished(result);
    });
}

void TdmMain::VisitorLoadImage(std::function<void(bool received)> OnFinished)
{
    VisitorImageBytes.clear();
    if (DataSetIsEmpty(TableVisitor)) {
        if (OnFinished)
            OnFinished(false);
        return;
    }
    RestClient *client = applicationClient(RESTClientMain);
    const int visitorId = LoadedVisitorId();
    // The photo comes as JPEG; the accept header goes with this request alone.
    const QList<QPair<QString, QString>> headers = {{QStringLiteral("Accept"), QStringLiteral("image/jpg")},
                                                    {QStringLiteral("visitorId"), QString::number(visitorId)}};
    RestPlainRequestAsync(*client, "GET", client->resourceUrl(QStringLiteral("GetVisitorImage")), headers, {},
                          [this, visitorId, OnFinished = std::move(OnFinished)](const TPlainResponse &response) {
                              // Another visitor may have been loaded meanwhile: that one's
                              // photo is not this one.
                              const bool received = response.Ok() && LoadedVisitorId() == visitorId;
                              if (received)
                                  VisitorImageBytes = response.Body;
                              if (OnFinished)
                                  OnFinished(received);
                          },
                          this);
}

void TdmMain::CloseVisitorTables()
{
    TableVisitor->close();
    TableVisitorWallets->close();
    TableVisitorPasses->close();
    VisitorImageBytes.clear();
}

// ------------------------------------------------------------------------------ promo codes

void TdmMain::AddActionCode()
{
    if (DataSetIsEmpty(TableGetPromocode))
        return;
    if (!TablePromoCodes->isActive())
        TablePromoCodes->open();
    TablePromoCodes->disableControls();
    TablePromoCodes->append();
    TablePromoCodes->setValue(QStringLiteral("Id"), TableGetPromocode->asInteger(QStringLiteral("id")));
    TablePromoCodes->setValue(QStringLiteral("promotionalCodeId"),
                              TableGetPromocode->asInteger(QStringLiteral("promotionalCodeId")));
    TablePromoCodes->setValue(QStringLiteral("Name"), TableGetPromocode->asString(QStringLiteral("name")));
    TablePromoCodes->setValue(QStringLiteral("Code"), TableGetPromocode->asString(QStringLiteral("value")));
    TablePromoCodes->setValue(QStringLiteral("IsUnique"),
                              !TableGetPromocode->asBoolean(QStringLiteral("isGlobalPromoCode")));
    TablePromoCodes->setValue(QStringLiteral("TicketIds"), TableGetPromocode->asString(QStringLiteral("ticketTypeIds")));
    TablePromoCodes->setValue(QStringLiteral("KenmerkId"), TableGetPromocode->asInteger(QStringLiteral("kenmerkId")));
    TablePromoCodes->post();
    TablePromoCodes->enableControls();
}

QList<TAppliedPromoCode> TdmMain::AppliedPromoCodes() const
{
    QList<TAppliedPromoCode> codes;
    if (DataSetIsEmpty(TablePromoCodes))
        return codes;
    for (int row = 0; row < TablePromoCodes->recordCount(); ++row) {
        auto value = [&](const char *name) { return TablePromoCodes->valueAt(row, QString::fromLatin1(name)); };
        TAppliedPromoCode code;
        code.Id = value("Id").toInt();
        code.PromotionalCodeId = value("promotionalCodeId").toInt();
        code.Name = value("Name").toString();
        code.Code = value("Code").toString();
        code.IsUnique = value("IsUnique").toBool();
        code.TicketIds = value("TicketIds").toString();
        code.KenmerkId = value("KenmerkId").toInt();
        codes << code;
    }
    return codes;
}

QString TdmMain::GetActionCodes() const
{
    return ActionCodesJson(AppliedPromoCodes());
}

QString TdmMain::GetActionCodeKenmerkIds() const
{
    return ActionCodeKenmerkIds(AppliedPromoCodes());
}

void TdmMain::FetchCollectionOfActionCodes(const QString &codes, TOnResult OnFinished)
{
    // The codes are fetched one after the other, each answer applied before the next request
    // goes out, so the applied codes keep the order of the text.
    struct Batch {
        QStringList codes;
        qsizetype next = 0;
        QStringList failed;
        TOnResult finished;
        std::function<void()> step;
    };
    auto batch = std::make_shared<Batch>();
    batch->codes = SplitActionCodes(codes);
    batch->finished = std::move(OnFinished);

    QPointer<TdmMain> self(this);
    std::weak_ptr<Batch> weak = batch;
    batch->step = [self, weak] {
        const std::shared_ptr<Batch> b = weak.lock();
        if (!self || !b)
            return;
        if (b->next >= b->codes.size()) {
            TServerResult result;
            result.SetNotificationType(TNotificationType::Information);
            if (!b->failed.isEmpty()) {
                result = TServerResult::MakeError(QStringLiteral("De actiecode(s) %1 kon(den) niet worden opgehaald.")
                                                      .arg(b->failed.join(QStringLiteral(", "))));
                SendNotification(result.Message, TNotificationType::Error);
            }
            // The step holds the batch only weakly: the batch goes with the last answer.
            TOnResult finished = std::move(b->finished);
            if (finished)
                finished(result);
            return;
        }
        const QString code = b->codes.at(b->next++);
        RestClient *client = applicationClient(self->RESTClientMain);
        const QList<QPair<QString, QString>> headers = {
            {QStringLiteral("code"), code}};
        RestPlainRequestAsync(*client, "GET", client->resourceUrl(QStringLiteral("GetPromoCode")), headers, {},
                              [self, b, code](const TPlainResponse &response) {
                                  if (!self)
                                      return;
                                  if (!ApplyFetchedPromoCode(*self, response)) {
                                      b->failed << code;
                                      self->Log(QStringLiteral("Promo code batch: code %1 not applied (HTTP %2) %3")
                                                    .arg(code)
                                                    .arg(response.StatusCode)
                                                    .arg(response.ErrorText),
                                                LogLevel::Warning);
                                  }
                                  if (b->step)
                                      b->step();
                              },
                              self);
    };
    batch->step();
}

void TdmMain::RemovePromoCodeTicketTypes()
{
    // Ticket types that only a promo code brought into the list go with the codes.
    if (DataSetIsEmpty(TablePromoCodes) || !TableTicketTypes || !TableTicketTypes->isActive())
        return;
    QList<int> ids;
    for (const TAppliedPromoCode &code : AppliedPromoCodes())
        ids << PromoCodeTicketTypeIds(code.TicketIds);
    if (ids.isEmpty())
        return;
    TableTicketTypes->disableControls();
    const bool wasFiltered = TableTicketTypes->filtered();
    TableTicketTypes->setFiltered(false);
    for (const int id : std::as_const(ids)) {
        while (TableTicketTypes->locate(QStringLiteral("TicketTypeId"), id))
            TableTicketTypes->deleteRecord();
    }
    TableTicketTypes->setFiltered(wasFiltered);
    TableTicketTypes->enableControls();
}

void TdmMain::CloseVisitorRequests()
{
    ReqVisitor->close();
    TablePromoCodes->close();
    TableGetOrderPaymentTypes->close();
    TableOrderPaymenttypesDone->close();
}
