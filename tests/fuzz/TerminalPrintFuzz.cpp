// What the terminal's printer gets from the server's print text: the ticket items, each
// item's barcode, and the request bodies. A body that is sent is strict JSON whose output
// texts are exactly the server's list; a text that is not such a list is never sent.

#include "FuzzSupport.h"
#include "payments/AdyenTerminalMessages.h"
#include "payments/AdyenTerminalPrint.h"
#include "platform/OrderedJson.h"

namespace {

// The text as it travels (UTF-8), so unpaired surrogates compare as what is sent.
QString sent(const QString &text)
{
    return QString::fromUtf8(text.toUtf8());
}

OrderedJson parseStrict(const QByteArray &body, const QString &detail)
{
    const OrderedJson json = OrderedJson::parse(body.toStdString(), nullptr, false);
    FUZZ_CHECK(!json.is_discarded(), detail + QStringLiteral(" -> ") + QString::fromUtf8(body));
    return json;
}

void checkItem(const QString &original, const QString &detail)
{
    QString item = original;
    QString barcode;
    ExtractBarcode(item, barcode);
    if (item == original) {
        FUZZ_CHECK(barcode.isEmpty(), detail);
        return;
    }
    // Only the two markers go; everything else, the barcode included, stays in its place.
    const qsizetype open = original.indexOf(QLatin1String("{!"));
    FUZZ_CHECK(open >= 0 && item.size() == original.size() - 4, detail);
    FUZZ_CHECK(item == original.left(open) + barcode + original.mid(open + 4 + barcode.size()), detail);
    FUZZ_CHECK(original.mid(open + 2 + barcode.size(), 2) == QLatin1String("!}"), detail);
    FUZZ_CHECK(!barcode.contains(QLatin1String("!}")), detail);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto [first, second] = fuzz::split(data, size);
    const QString text = QString::fromUtf8(first);
    const QString terminal = QString::fromUtf8(second);
    const QString detail = fuzz::hex(data, size);

    const QStringList items = TerminalTicketItems(text);
    for (const QString &item : items) {
        FUZZ_CHECK(!item.contains(u'\n') && !item.contains(u'\r'), detail);
        checkItem(item, detail);
    }
    checkItem(text, detail);

    const QString line = AdyenTerminalPrintLine(terminal, text);
    if (const std::optional<QByteArray> body = AdyenPrintBody(terminal, text, terminal, line)) {
        OrderedJson json = parseStrict(*body, detail);
        const OrderedJson list = parseStrict(QByteArray("[") + line.toUtf8() + "]", detail);
        const OrderedJson &printed = json["SaleToPOIRequest"]["PrintRequest"]["PrintOutput"]["OutputContent"]["OutputText"];
        FUZZ_CHECK(printed == list, detail);
        FUZZ_CHECK(json["SaleToPOIRequest"]["MessageHeader"]["ServiceID"] == sent(text).toStdString(), detail);
    }

    OrderedJson qr = parseStrict(AdyenQrCodeBody(text, terminal, terminal, text), detail);
    FUZZ_CHECK(qr["SaleToPOIRequest"]["PrintRequest"]["PrintOutput"]["OutputContent"]["OutputBarcode"]["BarcodeValue"]
                   == sent(text).toStdString(),
               detail);
    OrderedJson abort = parseStrict(AdyenAbortBody(text, terminal, text), detail);
    FUZZ_CHECK(abort["SaleToPOIRequest"]["MessageHeader"]["SaleID"] == sent(text).toStdString(), detail);
    return 0;
}
