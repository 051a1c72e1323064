/*
 * Parses the barcode service's JSON answer into a freshly built TBarcodeStatus. Overloaded read
 * helpers overwrite a field only when the member exists with the matching JSON kind. Nested
 * objects are fetched with object(), which yields an empty object when the member is absent or not
 * an object, so their fields keep their defaults. The caller's status is written only after the
 * body has parsed as a JSON object.
 */
#include "payments/BarcodeStatus.h"

#include "platform/ServerDateTime.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Each reader leaves the default in place when the member is absent or of another kind.
void read(const QJsonObject &o, const char *name, QString &value)
{
    const QJsonValue v = o.value(QLatin1String(name));
    if (v.isString())
        value = v.toString();
}

void read(const QJsonObject &o, const char *name, bool &value)
{
    const QJsonValue v = o.value(QLatin1String(name));
    if (v.isBool())
        value = v.toBool();
}

void read(const QJsonObject &o, const char *name, int &value)
{
    const QJsonValue v = o.value(QLatin1String(name));
    // toInt(value) returns the current value for a number that is not a whole int, such as 3.5, so
    // the default is kept.
    if (v.isDouble())
        value = v.toInt(value);
}

void read(const QJsonObject &o, const char *name, QDateTime &value)
{
    const QJsonValue v = o.value(QLatin1String(name));
    if (!v.isString())
        return;
    // An unparsable date string leaves the default QDateTime in place.
    const QDateTime parsed = parseServerDateTime(v.toString());
    if (parsed.isValid())
        value = parsed;
}

QJsonObject object(const QJsonObject &o, const char *name)
{
    // A missing or non-object member yields an empty object, so every read from it keeps its
    // default.
    return o.value(QLatin1String(name)).toObject();
}

} // namespace

bool ReadBarcodeStatus(const QByteArray &body, TBarcodeStatus *status)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    // A syntax error, or valid JSON that is an array or a scalar, fails here before anything is
    // written.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    const QJsonObject root = document.object();
    // Filled locally and copied once at the end, so *status is never partly updated.
    TBarcodeStatus s;
    read(root, "OutputForScanner", s.OutputForScanner);
    read(root, "ProcessingResult", s.ProcessingResult);
    read(root, "ScanShowSummary", s.ScanShowSummary);

    const QJsonObject info = object(root, "TicketInfo");
    TTicketInfoClass &t = s.TicketInfo;
    const QJsonObject act = object(info, "Act");
    read(act, "DateEvent", t.Act.DateEvent);
    read(act, "DoorsClosed", t.Act.DoorsClosed);
    read(act, "DoorsOpen", t.Act.DoorsOpen);
    read(act, "IsFree", t.Act.IsFree);
    read(act, "Location", t.Act.Location);
    read(act, "Name", t.Act.Name);
    read(act, "ShowId", t.Act.ShowId);
    read(act, "TimeEvent", t.Act.TimeEvent);
    read(info, "Blacklist", t.Blacklist);
    read(info, "BuyerName", t.BuyerName);
    const QJsonObject card = object(info, "Card");
    read(card, "IsValidIndefinitely", t.Card.IsValidIndefinitely);
    read(card, "ValidFrom", t.Card.ValidFrom);
    read(card, "ValidTo", t.Card.ValidTo);
    read(info, "CardTypeName", t.CardTypeName);
    read(info, "IsCrewcardBarcodeScanned", t.IsCrewcardBarcodeScanned);
    read(info, "IsCrewcardScanAllowedForDeal", t.IsCrewcardScanAllowedForDeal);
    read(info, "IsCrewcardUsedForDeal", t.IsCrewcardUsedForDeal);
    read(info, "IsPaidFor", t.IsPaidFor);
    read(info, "IsScannerDeviceConfirmed", t.IsScannerDeviceConfirmed);
    read(info, "IsScannerLocationUsed", t.IsScannerLocationUsed);
    read(info, "IsTicketScanAllowedForDeal", t.IsTicketScanAllowedForDeal);
    read(info, "KassaDealId", t.KassaDealId);
    read(info, "ScanStatusCheckedIn", t.ScanStatusCheckedIn);
    read(info, "ScanTime", t.ScanTime);
    const QJsonObject seating = object(info, "Seating");
    read(seating, "Category", t.Seating.Category);
    read(seating, "Row", t.Seating.Row);
    read(seating, "Seat", t.Seating.Seat);
    read(seating, "SeatingPlanId", t.Seating.SeatingPlanId);
    read(seating, "Section", t.Seating.Section);
    read(info, "TicketID", t.TicketID);
    read(info, "TransactieId", t.TransactieId);
    read(info, "TicketTypeName", t.TicketTypeName);
    *status = s;
    return true;
}
