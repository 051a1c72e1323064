// The visitor edit frame's rules without widgets: the member's tabs, the field codes, the
// required-fields text, when an address is looked up, and the save's headers in order.

#include "visitors/VisitorEditRules.h"
#include "visitors/VisitorPhotoUpload.h"

#include <QImage>

#include <gtest/gtest.h>

// The three flags are Quick, Normal and Pass, in that order. Names are matched ignoring case and
// surrounding spaces, split on ';' or ','. An empty option shows all tabs and selects Quick. Names
// that match no tab show none and select Pass. In these cases the photo target is hidden exactly
// when Pass is shown and Quick is not.
TEST(VisitorEditRules, TheMembersTabsChooseTheFormsAndTheFirstVisibleOne)
{
    struct Case {
        const char *option;
        std::array<bool, 3> visible;
        TVisitorTab selected;
        bool hidePhotoTarget;
    };
    const QList<Case> cases = {
        {"NORMAAL;PAS", {false, true, true}, TVisitorTab::Normal, true},
        {"", {true, true, true}, TVisitorTab::Quick, false},
        {" snel , Normaal ", {true, true, false}, TVisitorTab::Quick, false},
        {"pas", {false, false, true}, TVisitorTab::Pass, true},
        {"Algemeen,Historie", {false, false, false}, TVisitorTab::Pass, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.option);
        const TVisitorTabsChoice choice = ChooseVisitorTabs(QString::fromLatin1(c.option));
        EXPECT_EQ(choice.Visible, c.visible);
        EXPECT_EQ(choice.Selected, c.selected);
        EXPECT_EQ(choice.HidePhotoTarget, c.hidePhotoTarget);
    }
}

TEST(VisitorEditRules, OnlyARowWithAnEditControlCanBeRequired)
{
    // Code "0" hides the row and is never required. Code "3" is required only when the row has an
    // edit control, and is still visible without one. Every other code, blank included, is visible
    // and optional.
    EXPECT_FALSE(VisitorFieldRule(QStringLiteral("0"), true).Visible);
    EXPECT_FALSE(VisitorFieldRule(QStringLiteral("0"), true).Required);
    EXPECT_TRUE(VisitorFieldRule(QStringLiteral("3"), true).Required);
    EXPECT_TRUE(VisitorFieldRule(QStringLiteral("3"), false).Visible);
    EXPECT_FALSE(VisitorFieldRule(QStringLiteral("3"), false).Required);
    for (const char *code : {"", "1", "2", "x"}) {
        EXPECT_TRUE(VisitorFieldRule(QString::fromLatin1(code), true).Visible) << code;
        EXPECT_FALSE(VisitorFieldRule(QString::fromLatin1(code), true).Required) << code;
    }
}

TEST(VisitorEditRules, TheRequiredFieldsTextListsEachMissingLabel)
{
    // No missing labels gives an empty string, not a bare heading. Each label follows the heading
    // on its own CRLF-ended " - " line.
    EXPECT_EQ(RequiredFieldsMessage({}), QString());
    EXPECT_EQ(RequiredFieldsMessage({QStringLiteral("Achternaam"), QStringLiteral("Geboortedatum")}),
              QStringLiteral("Verplicht(e) veld(en): \r\n - Achternaam\r\n - Geboortedatum\r\n"));
}

TEST(VisitorEditRules, AnAddressIsLookedUpOnlyWhileStreetAndCityAreEmpty)
{
    const QString pc = QStringLiteral("3811AB"), nr = QStringLiteral("4");
    // A look-up happens only when the first flag is set, postcode and number are non-blank, and
    // street and city are blank. Whitespace-only values count as blank, as the "  " city and " "
    // postcode show.
    EXPECT_TRUE(ShouldLookUpAddress(true, pc, nr, QString(), QStringLiteral("  ")));
    EXPECT_FALSE(ShouldLookUpAddress(false, pc, nr, QString(), QString()));
    EXPECT_FALSE(ShouldLookUpAddress(true, pc, nr, QStringLiteral("Dam"), QString()));
    EXPECT_FALSE(ShouldLookUpAddress(true, pc, nr, QString(), QStringLiteral("Utrecht")));
    EXPECT_FALSE(ShouldLookUpAddress(true, QStringLiteral(" "), nr, QString(), QString()));
    EXPECT_FALSE(ShouldLookUpAddress(true, pc, QString(), QString(), QString()));
}

TEST(VisitorEditRules, TheTwentyFiveHeadersComeInTheServersOrder)
{
    TVisitorUpdateInput input;
    input.Lastname = QStringLiteral("Bakker");
    input.IsLightUser = true;
    input.OnMailingList = true;
    input.Characteristics = StoredIdsAsHeader(QStringLiteral("[3, 5]"));
    input.DateOfBirth = QDateTime(QDate(1990, 4, 1), QTime(0, 0));
    // The names must match the server's order exactly: twenty-five of them, with lastname last.
    const QList<QPair<QString, QString>> headers = VisitorUpdateHeaders(input);
    QStringList names;
    for (const auto &header : headers)
        names << header.first;
    EXPECT_EQ(names.join(u' '),
              QStringLiteral("id organisation firstname email zipcode street housenumber city onMailingList gender "
                             "gender2 initials infix inNameOf phonenumber1 dateOfBirth password bankAccount notes "
                             "countryId IsLightUser characteristics interests phoneMobile lastname"));
    auto value = [&headers](const char *name) {
        for (const auto &header : headers) {
            if (header.first == QLatin1String(name))
                return header.second;
        }
        return QStringLiteral("<absent>");
    };
    // Values are text: an unset id and unset fields are empty, booleans are "True"/"False", and
    // the JSON id list "[3, 5]" becomes "3,5". The date is ISO with milliseconds and a Z suffix.
    EXPECT_EQ(value("id"), QString()) << "a new visitor has no id yet";
    EXPECT_EQ(value("gender2"), QString());
    EXPECT_EQ(value("countryId"), QString());
    EXPECT_EQ(value("IsLightUser"), QStringLiteral("True"));
    EXPECT_EQ(value("gender"), QStringLiteral("False"));
    EXPECT_EQ(value("onMailingList"), QStringLiteral("True"));
    EXPECT_EQ(value("characteristics"), QStringLiteral("3,5"));
    EXPECT_EQ(value("dateOfBirth"), QStringLiteral("1990-04-01T00:00:00.000Z"));
    EXPECT_EQ(value("password"), QString());
    // A null date becomes this fixed string, and text that is not JSON gives an empty id list.
    EXPECT_EQ(VisitorDateOfBirthHeader(QDateTime()), QStringLiteral("1899-12-30T00:00:00.000Z"));
    EXPECT_EQ(StoredIdsAsHeader(QStringLiteral("not json")), QString());
    // Notes are percent-encoded as UTF-8, with CR, LF, tab and space all escaped. Because notes
    // are also in the unencoded set, the client does not encode them a second time.
    EXPECT_EQ(VisitorNotesHeader(QStringLiteral("eerste\r\ntweede\tderde é")),
              QStringLiteral("eerste%0D%0Atweede%09derde%20%C3%A9"));
    EXPECT_TRUE(VisitorUpdateUnencodedHeaders().contains(QStringLiteral("notes"))) << "encoded once, not twice";
}

// An empty password header keeps the stored password; nothing the cashier did not type as a
// new password goes out in it.
TEST(VisitorEditRules, OnlyATypedPasswordIsSent)
{
    const struct {
        const char *typed;
        const char *sent;
    } cases[] = {{"", ""}, {"   ", ""}, {"\t", ""}, {"geheim", "geheim"}, {" met spatie ", " met spatie "}};
    for (const auto &c : cases) {
        TVisitorUpdateInput input;
        input.Id = 7;
        input.NewPassword = QString::fromUtf8(c.typed);
        QString sent = QStringLiteral("<absent>");
        for (const auto &[name, value] : VisitorUpdateHeaders(input)) {
            if (name == QLatin1String("password"))
                sent = value;
        }
        EXPECT_EQ(sent, QString::fromUtf8(c.sent)) << '"' << c.typed << '"';
    }
}

TEST(VisitorEditRules, ThePhotoFormHoldsOneJpegPart)
{
    // A 1 x 1 image does not count as a taken photo and encodes to nothing. A full-size image
    // encodes to a JPEG, which starts with FF D8 and decodes back to the same size.
    EXPECT_FALSE(VisitorPhotoTaken(QImage(1, 1, QImage::Format_RGB32)));
    EXPECT_TRUE(EncodeVisitorPhoto(QImage(1, 1, QImage::Format_RGB32)).isEmpty());
    QImage photo(VisitorPhotoWidth, VisitorPhotoHeight, QImage::Format_RGB32);
    photo.fill(Qt::red);
    const QByteArray jpeg = EncodeVisitorPhoto(photo);
    ASSERT_TRUE(jpeg.startsWith("\xFF\xD8"));
    EXPECT_EQ(QImage::fromData(jpeg, "JPEG").size(), QSize(VisitorPhotoWidth, VisitorPhotoHeight));

    const TVisitorImageForm form = BuildVisitorImageForm(jpeg);
    ASSERT_TRUE(form.ContentType.startsWith("multipart/form-data; boundary="));
    // The boundary is read from after the '=' in the content type. The body must open with its
    // delimiter, close with the closing delimiter, and hold one formFile part typed image/jpeg.
    const QByteArray boundary = form.ContentType.mid(form.ContentType.indexOf('=') + 1);
    EXPECT_TRUE(form.Body.startsWith("--" + boundary + "\r\n"));
    EXPECT_TRUE(form.Body.endsWith("\r\n--" + boundary + "--\r\n"));
    EXPECT_TRUE(form.Body.contains("name=\"formFile\""));
    EXPECT_TRUE(form.Body.contains("Content-Type: image/jpeg\r\n\r\n" + jpeg + "\r\n--"));
}
