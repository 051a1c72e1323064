/*
 * Pure functions behind the visitor edit frame. ChooseVisitorTabs parses the member's tab option
 * and picks the selected form through FirstVisibleTab. VisitorFieldRule and RequiredFieldsMessage
 * decide how rows show and what a save with missing fields says. VisitorUpdateHeaders turns one
 * TVisitorUpdateInput into the ordered header list of a save, with booleans as "True" or "False"
 * and ids of 0 or less as an empty text through two local helpers.
 */
#include "visitors/VisitorEditRules.h"

#include "core/Helpers.h"
#include "platform/ServerDateTime.h"

#include <QRegularExpression>
#include <QUrl>

namespace {

QString flagText(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

QString idText(int id)
{
    // A negative id is also sent as an empty text, not only 0.
    return id > 0 ? QString::number(id) : QString();
}

} // namespace

// Falls back to Pass even when the passes form is hidden too, so an option naming no known form
// still selects a tab.
TVisitorTab FirstVisibleTab(const std::array<bool, 3> &visible)
{
    if (visible[0])
        return TVisitorTab::Quick;
    if (visible[1])
        return TVisitorTab::Normal;
    return TVisitorTab::Pass;
}

TVisitorTabsChoice ChooseVisitorTabs(const QString &option)
{
    TVisitorTabsChoice choice;
    // A blank option keeps the default of all three forms visible.
    if (!option.trimmed().isEmpty()) {
        // Example: "Normaal; PAS" shows the normal and passes forms, selects Normal and hides the
        // photo target; "x" shows none and selects Pass.
        choice.Visible = {false, false, false};
        static const QRegularExpression separators(QStringLiteral("[,;]"));
        for (const QString &part : option.split(separators)) {
            const QString name = part.trimmed().toLower();
            if (name == QLatin1String("snel"))
                choice.Visible[0] = true;
            else if (name == QLatin1String("normaal"))
                choice.Visible[1] = true;
            else if (name == QLatin1String("pas")) {
                choice.Visible[2] = true;
                choice.HidePhotoTarget = true;
            }
        }
    }
    choice.Selected = FirstVisibleTab(choice.Visible);
    return choice;
}

TVisitorFieldRule VisitorFieldRule(const QString &code, bool hasEditControl)
{
    TVisitorFieldRule rule;
    // Only the exact text "0" hides a row, since the code is not trimmed.
    rule.Visible = code != QLatin1String("0");
    // A "3" row without an edit control stays visible but optional.
    rule.Required = hasEditControl && code == QLatin1String("3");
    return rule;
}

QString RequiredFieldsMessage(const QStringList &missingLabels)
{
    if (missingLabels.isEmpty())
        return QString();
    // Every line ends in CR LF, the last one included: {"Naam"} gives the heading line and then "
    // - Naam" CR LF.
    QString text = QStringLiteral("Verplicht(e) veld(en): \r\n");
    for (const QString &label : missingLabels)
        text += QStringLiteral(" - ") + label + QStringLiteral("\r\n");
    return text;
}

bool ShouldLookUpAddress(bool memberHasLookup, const QString &postalCode, const QString &houseNumber,
                         const QString &street, const QString &city)
{
    return memberHasLookup && !postalCode.trimmed().isEmpty() && !houseNumber.trimmed().isEmpty()
        && street.trimmed().isEmpty() && city.trimmed().isEmpty();
}

QString StoredIdsAsHeader(const QString &jsonArrayText)
{
    // An unreadable text leaves the list empty, so the header becomes an empty text.
    const std::optional<QList<int>> ids = JsonArrayToIntegerList(jsonArrayText);
    QStringList parts;
    if (ids) {
        for (int id : *ids)
            parts << QString::number(id);
    }
    return parts.join(QLatin1Char(','));
}

QString VisitorDateOfBirthHeader(const QDateTime &dateOfBirth)
{
    // An invalid date sends the fixed zero date, never an empty value.
    if (!dateOfBirth.isValid())
        return QStringLiteral("1899-12-30T00:00:00.000Z");
    return formatServerDateTime(dateOfBirth);
}

QString VisitorNotesHeader(const QString &notes)
{
    // toPercentEncoding encodes the text as UTF-8 and escapes every byte outside the unreserved
    // set, so the result is plain ASCII and fromLatin1 reads it unchanged.
    return QString::fromLatin1(QUrl::toPercentEncoding(notes));
}

QList<QPair<QString, QString>> VisitorUpdateHeaders(const TVisitorUpdateInput &v)
{
    // The list order is the order the headers are sent in. Gender goes as a flag but Gender2 as an
    // id, so a Gender2 of 0 is sent empty.
    return {
        {QStringLiteral("id"), idText(v.Id)},
        {QStringLiteral("organisation"), v.Organisation},
        {QStringLiteral("firstname"), v.Firstname},
        {QStringLiteral("email"), v.Email},
        {QStringLiteral("zipcode"), v.Zipcode},
        {QStringLiteral("street"), v.Street},
        {QStringLiteral("housenumber"), v.Housenumber},
        {QStringLiteral("city"), v.City},
        {QStringLiteral("onMailingList"), flagText(v.OnMailingList)},
        {QStringLiteral("gender"), flagText(v.Gender)},
        {QStringLiteral("gender2"), idText(v.Gender2)},
        {QStringLiteral("initials"), v.Initials},
        {QStringLiteral("infix"), v.Infix},
        {QStringLiteral("inNameOf"), v.InNameOf},
        {QStringLiteral("phonenumber1"), v.Phonenumber1},
        {QStringLiteral("dateOfBirth"), VisitorDateOfBirthHeader(v.DateOfBirth)},
        // Blank is "keep the stored password": a password of blanks only is no new password.
        {QStringLiteral("password"), v.NewPassword.trimmed().isEmpty() ? QString() : v.NewPassword},
        {QStringLiteral("bankAccount"), v.BankAccount},
        {QStringLiteral("notes"), VisitorNotesHeader(v.Notes)},
        {QStringLiteral("countryId"), idText(v.CountryId)},
        {QStringLiteral("IsLightUser"), flagText(v.IsLightUser)},
        {QStringLiteral("characteristics"), v.Characteristics},
        {QStringLiteral("interests"), v.Interests},
        {QStringLiteral("phoneMobile"), v.PhoneMobile},
        {QStringLiteral("lastname"), v.Lastname},
    };
}

// These names must match the keys in VisitorUpdateHeaders exactly, case included.
QStringList VisitorUpdateUnencodedHeaders()
{
    // The memo is encoded already (VisitorNotesHeader), so it is not encoded twice.
    return {QStringLiteral("dateOfBirth"), QStringLiteral("notes"), QStringLiteral("characteristics"),
            QStringLiteral("interests")};
}
