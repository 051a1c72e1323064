/*
 * Sets up three REST tables for editing a visitor and runs their requests. UpdateVisitor saves the
 * visitor's fields, SetVisitorImage uploads a JPEG photo, and AddressLookUp finds the city and
 * street for a postal code and house number. VisitorUpdate sends the fields as headers. Once the
 * answer carries a positive visitorId, it reports that id through IdAssigned and then either
 * finishes or chains UploadPhoto, which gives the final outcome. Each callback holds the module
 * through a QPointer and checks it before touching the module's tables.
 */
#include "visitors/uDmVisitorEdit.h"

#include "core/RestClientMain.h"
#include "core/TableDesignHelpers.h"
#include "core/VeltrixRest.h"
#include "visitors/VisitorPhotoUpload.h"

#include <QPointer>

namespace {

using namespace tabledesign;
using F = FieldType;

// Both POST answers carry these status fields, so they are appended to each design's own fields.
QList<FieldDef> envelopeFields()
{
    return {
        field("hasMessage", F::Boolean),
        field("confirmationMessage", F::String, 250),
        field("hasError", F::Boolean),
        field("notification", F::Integer),
        field("message", F::String, 250),
    };
}

TRestTableDesign updateVisitorDesign()
{
    TRestTableDesign d;
    d.Resource = QStringLiteral("UpdateVisitor");
    d.Method = "POST";
    // Every header of the update is declared from VisitorUpdateHeaders with an empty input, so the
    // design knows all header names in advance. Those also in the unencoded list get true as the
    // last TRestParam value.
    const QStringList unencoded = VisitorUpdateUnencodedHeaders();
    for (const QPair<QString, QString> &header : VisitorUpdateHeaders({})) {
        TRestParam param{header.first, QString(), TRestParamKind::HttpHeader, unencoded.contains(header.first)};
        d.Params.append(param);
    }
    // No root element: the answer itself is the one row.
    d.Fields = QList<FieldDef>{field("visitorId", F::Integer)} + envelopeFields();
    return d;
}

TRestTableDesign visitorImageDesign()
{
    TRestTableDesign d;
    d.Resource = QStringLiteral("SetVisitorImage");
    d.Method = "POST";
    d.Params = {header("visitorId"), header("extension")};
    d.Fields = envelopeFields();
    return d;
}

TRestTableDesign addressLookupDesign()
{
    TRestTableDesign d;
    d.Resource = QStringLiteral("AddressLookUp");
    d.Params = {header("postalcode"), header("houseNumber"), header("countryId")};
    d.RootElement = QStringLiteral("postalCodeLookupAddress");
    // All eleven address fields are strings of 250, the coordinates included.
    for (const char *name : {"city", "street", "houseNumber", "postcode", "municipality", "province", "addressType",
                             "rdX", "rdY", "latitude", "longitude"})
        d.Fields.append(field(name, F::String, 250));
    return d;
}

} // namespace

TdmVisitorEdit::TdmVisitorEdit(QObject *parent)
    : TdmBase(parent)
{
    // Each table gets this module as its parent and is configured on the main REST client.
    auto addRestTable = [this](const QString &name, const TRestTableDesign &tableDesign) {
        auto *table = new TVXRestFDMemTable(name, this);
        table->setObjectName(name);
        table->Configure(tableDesign, mainRestClient());
        return table;
    };
    ReqUpdateVisitor = addRestTable(QStringLiteral("ReqUpdateVisitor"), updateVisitorDesign());
    ReqUpdateVisitorImage = addRestTable(QStringLiteral("ReqUpdateVisitorImage"), visitorImageDesign());
    // Only this call expects another answer than JSON; it says so itself and leaves the
    // shared client's Accept and content type as they are.
    ReqUpdateVisitorImage->RestRequest().Accept = QStringLiteral("multipart/form-data");
    TableAddressLookup = addRestTable(QStringLiteral("TableAddressLookup"), addressLookupDesign());
    // Loaded is called only after all three tables exist.
    Loaded();
}

void TdmVisitorEdit::VisitorUpdate(const TVisitorUpdateInput &input, const QByteArray &photoJpeg,
                                   TIdAssigned IdAssigned, TSaveDone OnFinished)
{
    TRestParams &params = ReqUpdateVisitor->RestRequestParams();
    // The same header list that built the design now carries the input's values.
    for (const QPair<QString, QString> &header : VisitorUpdateHeaders(input))
        params.SetValue(header.first, header.second);
    QPointer<TdmVisitorEdit> self(this);
    ReqUpdateVisitor->RestRequestExecuteAsync(
        [self, photoJpeg, IdAssigned = std::move(IdAssigned), OnFinished = std::move(OnFinished)](const TServerResult &result) {
            // If the module is gone, neither IdAssigned nor OnFinished is called.
            if (!self)
                return;
            TVisitorSaveOutcome outcome;
            MemTable *answer = self->ReqUpdateVisitor;
            // The id is read only from a good, non-empty answer; anything else gives 0.
            const int visitorId = !result.HasError() && answer->isActive() && !answer->isEmpty()
                                      ? answer->asInteger(QStringLiteral("visitorId"))
                                      : 0;
            if (result.HasError() || visitorId <= 0) {
                // An answer without an id saved nothing the till can point at.
                outcome.Failed = true;
                if (OnFinished)
                    OnFinished(outcome);
                return;
            }
            // IdAssigned runs before the photo upload, so the caller learns the new id even when
            // the upload fails later.
            if (IdAssigned)
                IdAssigned(visitorId);
            if (photoJpeg.isEmpty()) {
                outcome.Sent = true;
                outcome.VisitorId = visitorId;
                if (OnFinished)
                    OnFinished(outcome);
                return;
            }
            // OnFinished passes on to the upload, which reports the final outcome.
            self->UploadPhoto(visitorId, photoJpeg, OnFinished);
        },
        true);
}

void TdmVisitorEdit::UploadPhoto(int visitorId, const QByteArray &photoJpeg, TSaveDone OnFinished)
{
    TVXRestRequest &request = ReqUpdateVisitorImage->RestRequest();
    request.Params.SetValue(QStringLiteral("visitorId"), visitorId);
    request.Params.SetValue(QStringLiteral("extension"), QStringLiteral("jpg"));
    const TVisitorImageForm form = BuildVisitorImageForm(photoJpeg);
    // The content type comes from the same form as the body, so the two match.
    request.ContentType = QString::fromLatin1(form.ContentType);
    request.RawBody = form.Body;
    QPointer<TdmVisitorEdit> self(this);
    ReqUpdateVisitorImage->RestRequestExecuteAsync(
        [self, visitorId, OnFinished = std::move(OnFinished)](const TServerResult &result) {
            // The body is cleared after the answer so the photo bytes do not stay on the table.
            // When the module is gone this step is skipped, but OnFinished still runs.
            if (self)
                self->ReqUpdateVisitorImage->RestRequest().RawBody.clear();
            TVisitorSaveOutcome outcome;
            // Sent and the id are reported even when the upload fails, because the visitor itself
            // was saved; only Failed tells that the photo went wrong.
            outcome.Sent = true;
            outcome.VisitorId = visitorId;
            outcome.Failed = result.HasError();
            if (OnFinished)
                OnFinished(outcome);
        },
        true);
}

void TdmVisitorEdit::AddressLookUp(const QString &postalCode, const QString &houseNumber, TAddressFound OnFinished)
{
    TRestParams &params = TableAddressLookup->RestRequestParams();
    params.SetValue(QStringLiteral("postalcode"), postalCode);
    params.SetValue(QStringLiteral("houseNumber"), houseNumber);
    // The country is fixed to nl.
    params.SetValue(QStringLiteral("countryId"), QStringLiteral("nl"));
    QPointer<TdmVisitorEdit> self(this);
    TableAddressLookup->RestRequestExecuteAsync(
        [self, OnFinished = std::move(OnFinished)](const TServerResult &result) {
            if (!self || !OnFinished)
                return;
            MemTable *table = self->TableAddressLookup;
            // A failed look-up leaves the previous answer in the table: it is not this one.
            if (result.HasError() || !table->isActive() || table->isEmpty()) {
                OnFinished(false, QString(), QString());
                return;
            }
            // Only the first row's city and street are handed on.
            table->first();
            OnFinished(true, table->asString(QStringLiteral("city")), table->asString(QStringLiteral("street")));
        },
        true);
}
