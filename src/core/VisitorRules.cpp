/*
 * Stateless helpers for visitor and pass screens: pass expiry, the Dutch pass line, a prefix test
 * on typed values, the joined visitor name, column captions and the secret-field test.
 */
#include "core/VisitorRules.h"

#include "core/RestRedaction.h"

bool PassIsExpired(bool noExpirationDate, const QDateTime &validTo, int pasStatus, const QDateTime &now)
{
    // Without an expiry date only status 0 expires the pass; validTo is ignored even when it is
    // set.
    if (noExpirationDate)
        return pasStatus == 0;
    // A dated pass expires once now is past validTo, whatever its status; an invalid validTo falls
    // through to the status test.
    if (validTo.isValid() && now > validTo)
        return true;
    return pasStatus == 0;
}

QString PassDisplayText(const QString &title, bool isExpired, bool noExpirationDate, const QDateTime &validTo)
{
    // An expired pass without an expiry date still takes the "tot" form, with an empty date when
    // validTo is invalid.
    if (!isExpired && noExpirationDate)
        return QStringLiteral("%1 [onbeperkt]").arg(title);
    const QString until = validTo.isValid() ? validTo.toString(QStringLiteral("d-M-yyyy")) : QString();
    return QStringLiteral("%1 tot %2").arg(title, until);
}

bool StartsWithPassPrefix(const QString &value, const QStringList &prefixes)
{
    // Values containing "@" or no digit at all are rejected before any prefix is tried; prefixes
    // compare case-insensitively, so "ab12" matches the prefix "AB".
    if (value.isEmpty() || value.contains(u'@'))
        return false;
    bool hasDigit = false;
    for (const QChar c : value) {
        if (c >= u'0' && c <= u'9') {
            hasDigit = true;
            break;
        }
    }
    if (!hasDigit)
        return false;
    for (const QString &prefix : prefixes) {
        if (value.startsWith(prefix, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

QString VisitorNameComplete(const QString &firstname, const QString &infix, const QString &lastname)
{
    // Trimming after each join drops the blank a missing part leaves: ("Jan", "", "Vries") gives
    // "Jan Vries", and an empty first name gives just "Vries".
    const QString surname = (infix + u' ' + lastname).trimmed();
    return (firstname + u' ' + surname).trimmed();
}

const QList<TVisitorColumn> &VisitorDisplayColumns()
{
    // Gender and Gender2 both carry the caption "Geslacht", so a caption alone does not identify
    // one field.
    static const QList<TVisitorColumn> columns = {
        {QStringLiteral("DateModified"), QStringLiteral("Geupdate")},
        {QStringLiteral("Id"), QStringLiteral("Nummer")},
        {QStringLiteral("Email"), QStringLiteral("E-mail")},
        {QStringLiteral("OnMailingList"), QStringLiteral("Wil e-mail")},
        {QStringLiteral("Gender"), QStringLiteral("Geslacht")},
        {QStringLiteral("Gender2"), QStringLiteral("Geslacht")},
        {QStringLiteral("Organisation"), QStringLiteral("Organisatie")},
        {QStringLiteral("Initials"), QStringLiteral("Voorletters")},
        {QStringLiteral("Firstname"), QStringLiteral("Voornaam")},
        {QStringLiteral("Infix"), QStringLiteral("Tussenvoegsel")},
        {QStringLiteral("Lastname"), QStringLiteral("Achternaam")},
        {QStringLiteral("Street"), QStringLiteral("Straatnaam")},
        {QStringLiteral("Housenumber"), QStringLiteral("Huisnummer")},
        {QStringLiteral("Zipcode"), QStringLiteral("Postcode")},
        {QStringLiteral("City"), QStringLiteral("Plaats")},
        {QStringLiteral("Phonenumber1"), QStringLiteral("Telefoon")},
        {QStringLiteral("PhoneMobile"), QStringLiteral("Mobiel")},
        {QStringLiteral("Phonenumber2"), QStringLiteral("Telefoon 2")},
        {QStringLiteral("InNameOf"), QStringLiteral("In naam van")},
        {QStringLiteral("DateOfBirth"), QStringLiteral("Geboortedatum")},
        {QStringLiteral("Notes"), QStringLiteral("Memo")},
    };
    return columns;
}

bool IsVisitorSecretField(const QString &fieldName)
{
    // One list of secrets for the whole till: the visitor's password and bank account are on it.
    return IsSecretName(fieldName);
}
