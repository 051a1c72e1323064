#pragma once

// What the visitor edit frame decides, without widgets: which entry forms (tabs) the member
// offers, how a form context rules one row, the text of missing required fields, when an
// address is looked up, and the headers that save a visitor.

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <array>

enum class TVisitorTab { Quick = 0, Normal = 1, Pass = 2 };

struct TVisitorTabsChoice {
    std::array<bool, 3> Visible{true, true, true};   // quick, normal, passes
    TVisitorTab Selected = TVisitorTab::Quick;
    // "pas" among the member's tabs hides the photo target frame until the camera starts.
    bool HidePhotoTarget = false;
};

// The member's option "VisitorTabs": empty keeps all three forms; otherwise its parts (split
// on "," and ";", trimmed, any case) "snel", "normaal" and "pas" show their form and the rest
// is ignored. The first visible form is selected, the passes form when none is visible.
TVisitorTabsChoice ChooseVisitorTabs(const QString &option);
TVisitorTab FirstVisibleTab(const std::array<bool, 3> &visible);

// How one row shows under its form context's code: "0" hides it; "3" makes it required, but
// only a row with an edit control can be required; anything else (also empty) is optional.
struct TVisitorFieldRule {
    bool Visible = true;
    bool Required = false;
};
TVisitorFieldRule VisitorFieldRule(const QString &code, bool hasEditControl);

// "Verplicht(e) veld(en): " CR LF and one " - <label>" CR LF per missing field; empty when
// nothing is missing.
QString RequiredFieldsMessage(const QStringList &missingLabels);

// The postal code is looked up only when the member has the lookup, postal code and house
// number hold text and street and city are both still empty (all trimmed).
bool ShouldLookUpAddress(bool memberHasLookup, const QString &postalCode, const QString &houseNumber,
                         const QString &street, const QString &city);

// The ids of a stored JSON array text ("[3, 5]") as the server reads them back ("3,5"); an
// unreadable text gives an empty one.
QString StoredIdsAsHeader(const QString &jsonArrayText);

// What one save of a visitor sends.
struct TVisitorUpdateInput {
    int Id = 0;                     // 0: a new visitor, sent as an empty id
    QString Organisation;
    QString Firstname;
    QString Email;
    QString Zipcode;
    QString Street;
    QString Housenumber;
    QString City;
    bool OnMailingList = false;
    bool Gender = false;            // true: man
    int Gender2 = 0;                // 0: none, sent empty
    QString Initials;
    QString Infix;
    QString InNameOf;
    QString Phonenumber1;
    QDateTime DateOfBirth;          // invalid: none
    // Only a password the cashier typed for this save; empty leaves the stored one alone.
    QString NewPassword;
    QString BankAccount;
    QString Notes;
    int CountryId = 0;              // 0: none, sent empty
    bool IsLightUser = false;
    QString Characteristics;        // "1,5"
    QString Interests;
    QString PhoneMobile;
    QString Lastname;
};

// The date of birth as the server reads it: the wall clock, "yyyy-MM-ddTHH:mm:ss.zzz" and "Z";
// no date is the zero date "1899-12-30T00:00:00.000Z".
QString VisitorDateOfBirthHeader(const QDateTime &dateOfBirth);

// The memo as a header can carry it, line breaks and all: URL-encoded (a line break travels as
// %0D%0A or %0A), so the header value itself holds no control character; the server decodes it.
QString VisitorNotesHeader(const QString &notes);

// The twenty-five headers of "UpdateVisitor", in the order the server lists them.
QList<QPair<QString, QString>> VisitorUpdateHeaders(const TVisitorUpdateInput &input);
// The headers that travel as they are (not URL-encoded).
QStringList VisitorUpdateUnencodedHeaders();
