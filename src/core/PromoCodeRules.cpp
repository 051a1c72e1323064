/*
 * Turns the applied promotional codes into what the server reads: a JSON array of code objects and
 * a comma list of their KenmerkId values. It also reads code lists and ticket-id lists back from
 * text. Each function works on its argument alone.
 */
#include "core/PromoCodeRules.h"

#include "platform/OrderedJson.h"

#include <QRegularExpression>

namespace {

// The ticket ids as the server should read them: the parsed array when the text is one.
OrderedJson ticketTypeIdsValue(const QString &ticketIds)
{
    const std::string text = ticketIds.trimmed().toStdString();
    if (!text.empty() && text.front() == '[') {
        // Parsing without exceptions marks bad text as discarded. Then, or when the text is no
        // array, the untrimmed text goes out as a plain string: "[3,4]" becomes an array, "3,4"
        // the string "3,4".
        OrderedJson parsed = OrderedJson::parse(text, nullptr, false);
        if (!parsed.is_discarded() && parsed.is_array())
            return parsed;
    }
    return toStd(ticketIds);
}

} // namespace

QString ActionCodesJson(const QList<TAppliedPromoCode> &codes)
{
    // No codes give an empty string, not an empty array.
    if (codes.isEmpty())
        return {};
    OrderedJson array = OrderedJson::array();
    for (const TAppliedPromoCode &code : codes) {
        OrderedJson item = OrderedJson::object();
        item["Id"] = toStd(QString::number(code.Id));
        item["PromotionalCodeId"] = toStd(QString::number(code.PromotionalCodeId));
        item["Name"] = toStd(code.Name);
        item["Value"] = toStd(code.Code);
        item["IsGlobalPromoCode"] = !code.IsUnique;
        item["TicketTypeIds"] = ticketTypeIdsValue(code.TicketIds);
        item["KenmerkId"] = code.KenmerkId;
        array.push_back(std::move(item));
    }
    return QString::fromUtf8(toJsonBody(array));
}

QString ActionCodeKenmerkIds(const QList<TAppliedPromoCode> &codes)
{
    QStringList ids;
    for (const TAppliedPromoCode &code : codes)
        ids << QString::number(code.KenmerkId);
    return ids.join(u',');
}

QStringList SplitActionCodes(const QString &commaText)
{
    QStringList codes;
    const qsizetype length = commaText.size();
    qsizetype i = 0;
    // Commas and every character up to the blank, tabs and line ends included, separate codes, so
    // "A1,  B2" gives two codes.
    auto isSeparator = [](QChar c) { return c == u',' || c.unicode() <= u' '; };
    while (i < length) {
        while (i < length && isSeparator(commaText.at(i)))
            ++i;
        if (i >= length)
            break;
        QString code;
        if (commaText.at(i) == u'"') {
            ++i;
            while (i < length) {
                if (commaText.at(i) == u'"') {
                    // Inside quotes a doubled quote stands for one, and separators are kept: A1,
                    // "B,2" "C""3" gives A1, B,2 and C"3. A quote that is never closed takes the
                    // rest of the text.
                    if (i + 1 < length && commaText.at(i + 1) == u'"') {
                        code += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                code += commaText.at(i++);
            }
        } else {
            while (i < length && !isSeparator(commaText.at(i)))
                code += commaText.at(i++);
        }
        // An empty pair of quotes yields no code.
        if (!code.isEmpty())
            codes << code;
    }
    return codes;
}

QList<int> PromoCodeTicketTypeIds(const QString &ticketIds)
{
    QString text = ticketIds;
    text.remove(u'[');
    text.remove(u']');
    static const QRegularExpression separators(QStringLiteral("[,;]"));
    QList<int> ids;
    for (const QString &part : text.split(separators, Qt::SkipEmptyParts)) {
        bool ok = false;
        // Parts that are not whole numbers are dropped: "[3, x;5]" gives 3 and 5.
        const int id = part.trimmed().toInt(&ok);
        if (ok)
            ids << id;
    }
    return ids;
}
