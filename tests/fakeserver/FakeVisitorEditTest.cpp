// The fake server's visitor edit resources: a save creates a visitor once and then updates
// it, keeps the stored password when none is sent, reads the photo's multipart form as strictly
// as the server, and looks up the demo postal codes.

#include "RawClientFixture.h"

#include "DemoResources.h"
#include "VisitorEditResources.h"
#include "VisitorResources.h"

#include <QBuffer>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The server refuses a request it read with an error envelope; one it cannot read with 400.
bool accepted(const HttpAnswer &answer)
{
    // A request counts as accepted only when it came back 200 and the envelope's hasError is not
    // true. A 200 whose body is not a JSON object gives an empty object from parsed, so it also
    // counts as accepted.
    return answer.status == 200 && !parsed(answer).value(QStringLiteral("hasError")).toBool();
}

// Paints a solid image of the given pixel size and encodes it as JPEG at quality 90 into memory
// through a QBuffer. The photo test checks the pixel size, not the picture.
QByteArray jpegOf(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    return bytes;
}

// Builds a one-part multipart body framed by the fixed boundary XyZ, with a fixed file name. The
// part name, content type and data vary, so each photo case can break one thing the server checks.
QByteArray formOf(const QByteArray &partName, const QByteArray &contentType, const QByteArray &data)
{
    return "--XyZ\r\nContent-Disposition: form-data; name=\"" + partName + "\"; filename=\"formFile.jpg\"\r\n"
           "Content-Type: " + contentType + "\r\n\r\n" + data + "\r\n--XyZ--\r\n";
}

class FakeVisitorEdit : public RawClientFixture {
protected:
    void SetUp() override
    {
        // The server must be running before the demo resources are registered on it.
        RawClientFixture::SetUp();
        registerDemoResources(server);
    }

    // Every visitor field travels as a header. Email and notes are percent-encoded (%40, %0D%0A),
    // and the create test expects them stored decoded. Characteristics "3,5" is sent as is. An
    // empty id asks for a new visitor, and the default empty password asks to keep the stored one.
    QList<HttpHeader> visitorHeaders(const QByteArray &id, const QByteArray &lastname,
                                     const QByteArray &password = QByteArray("")) const
    {
        return {{"Authorization", "Bearer " + server.state().member.bearerToken.toUtf8()},
                {"id", id}, {"organisation", ""}, {"firstname", "Sanne"}, {"email", "sanne%40example.nl"},
                {"zipcode", "3811AB"}, {"street", "Stadsring"}, {"housenumber", "4"}, {"city", "Amersfoort"},
                {"onMailingList", "True"}, {"gender", "False"}, {"gender2", ""}, {"initials", "S."},
                {"infix", ""}, {"inNameOf", ""}, {"phonenumber1", ""}, {"dateOfBirth", "1899-12-30T00:00:00.000Z"},
                {"password", password}, {"bankAccount", ""}, {"notes", "eerste%0D%0Aregel"}, {"countryId", ""},
                {"IsLightUser", "True"}, {"characteristics", "3,5"}, {"interests", ""}, {"phoneMobile", ""},
                {"lastname", lastname}};
    }

    // Saves travel only in headers, so the POST has an empty body.
    HttpAnswer update(const QList<HttpHeader> &headers) { return send({"POST", QStringLiteral("UpdateVisitor"), headers, {}}); }

    // The default content type names the boundary that formOf writes. Cases pass another one to
    // break that match.
    HttpAnswer upload(int visitorId, const QByteArray &body, const QByteArray &contentType = "multipart/form-data; boundary=XyZ")
    {
        return send({"POST", QStringLiteral("SetVisitorImage"),
                     {{"Authorization", "Bearer " + server.state().member.bearerToken.toUtf8()},
                      {"visitorId", QByteArray::number(visitorId)}, {"extension", "jpg"}, {"Content-Type", contentType}},
                     body});
    }

    // Postal code and house number go as headers, with the country fixed to nl.
    HttpAnswer lookUp(const QByteArray &postcode, const QByteArray &houseNumber)
    {
        return get(QStringLiteral("AddressLookUp"),
                   {{"Authorization", "Bearer " + server.state().member.bearerToken.toUtf8()},
                    {"postalcode", postcode}, {"houseNumber", houseNumber}, {"countryId", "nl"}});
    }
};

} // namespace

TEST_F(FakeVisitorEdit, ANewVisitorIsCreatedOnceThenUpdatedUnderItsId)
{
    // The count is taken first, so the test does not depend on how many visitors the demo data
    // holds.
    const int before = int(server.state().visitors.size());
    const HttpAnswer created = update(visitorHeaders("", "Bakker", "geheim"));
    ASSERT_TRUE(accepted(created)) << created.body.toStdString();
    // The new id comes back in the answer's visitorId and must be positive.
    const int id = parsed(created).value(QStringLiteral("visitorId")).toInt();
    ASSERT_GT(id, 0);
    EXPECT_EQ(int(server.state().visitors.size()), before + 1);
    const FakeVisitor *visitor = findVisitor(server.state(), id);
    ASSERT_TRUE(visitor);
    EXPECT_EQ(visitor->lastname, QStringLiteral("Bakker"));
    EXPECT_EQ(visitor->email, QStringLiteral("sanne@example.nl"));
    EXPECT_EQ(visitor->notes, QStringLiteral("eerste\r\nregel"));
    // The comma list "3,5" is stored in brackets as "[3,5]".
    EXPECT_EQ(visitor->characteristics, QStringLiteral("[3,5]"));
    EXPECT_TRUE(visitor->isLightUser);
    // The date sent, 1899-12-30 at midnight UTC, is expected to be stored as no date at all.
    EXPECT_FALSE(visitor->dateOfBirth.isValid());
    EXPECT_EQ(visitor->password, QStringLiteral("geheim"));

    // Same id, no password, and a last name with an encoded space. The save must update the
    // visitor, so the count stays at before + 1.
    const HttpAnswer updated = update(visitorHeaders(QByteArray::number(id), "Bakker-de%20Wit"));
    ASSERT_TRUE(accepted(updated)) << updated.body.toStdString();
    EXPECT_EQ(parsed(updated).value(QStringLiteral("visitorId")).toInt(), id);
    EXPECT_EQ(int(server.state().visitors.size()), before + 1);
    visitor = findVisitor(server.state(), id);
    EXPECT_EQ(visitor->lastname, QStringLiteral("Bakker-de Wit"));
    EXPECT_EQ(visitor->password, QStringLiteral("geheim")) << "an empty password leaves the stored one";

    // An id the server does not know is refused rather than created.
    EXPECT_FALSE(accepted(update(visitorHeaders("999999", "Bakker"))));
    // Clears both the last name and the email, which together are refused.
    QList<HttpHeader> nameless = visitorHeaders("", "");
    for (HttpHeader &h : nameless) {
        if (h.first == "email")
            h.second = "";
    }
    EXPECT_FALSE(accepted(update(nameless))) << "neither a last name nor an e-mail address";
}

TEST_F(FakeVisitorEdit, TheListsAndTheDateTravelAsTheyAre)
{
    QList<HttpHeader> headers = visitorHeaders("", "Bakker");
    for (HttpHeader &h : headers) {
        if (h.first == "characteristics")
            h.second = "3%2C5";
    }
    // A percent-encoded comma in characteristics is rejected with status 400, not with an error
    // envelope.
    const HttpAnswer refused = update(headers);
    EXPECT_EQ(refused.status, 400);
    EXPECT_EQ(parsed(refused).value(QStringLiteral("message")).toString().toStdString(),
              "De header characteristics hoort niet URL-gecodeerd te zijn.");
}

TEST_F(FakeVisitorEdit, ThePhotoIsOneJpegPartOfThePassportSize)
{
    const int id = 502;
    const QByteArray good = jpegOf(414, 532);
    // 414 by 532 is the size the server takes, checked here before the cases rely on it.
    EXPECT_EQ(jpegSize(good), QSize(414, 532));

    struct Case {
        const char *what;
        QByteArray body;
        QByteArray contentType;
        bool accepted;
    };
    // Each refused case breaks one thing: pixel size, part name, part content type, the data, the
    // boundary or the multipart framing. The one valid case comes last.
    const QList<Case> cases = {
        {"a wrong size", formOf("formFile", "image/jpeg", jpegOf(400, 532)), "multipart/form-data; boundary=XyZ", false},
        {"another part name", formOf("file", "image/jpeg", good), "multipart/form-data; boundary=XyZ", false},
        {"another content type", formOf("formFile", "image/png", good), "multipart/form-data; boundary=XyZ", false},
        {"no JPEG at all", formOf("formFile", "image/jpeg", "not a picture"), "multipart/form-data; boundary=XyZ", false},
        {"another boundary", formOf("formFile", "image/jpeg", good), "multipart/form-data; boundary=Other", false},
        {"no form", good, "image/jpeg", false},
        {"the passport photo", formOf("formFile", "image/jpeg", good), "multipart/form-data; boundary=XyZ", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const HttpAnswer answer = upload(id, c.body, c.contentType);
        EXPECT_EQ(accepted(answer), c.accepted) << answer.body.toStdString();
    }
    // The stored photo is exactly the JPEG part's bytes, without the multipart framing around
    // them.
    EXPECT_EQ(findVisitor(server.state(), id)->photoJpeg, good);
    // An upload for an unknown visitor is refused.
    EXPECT_FALSE(accepted(upload(999999, formOf("formFile", "image/jpeg", good))));
}

TEST_F(FakeVisitorEdit, TheDemoPostalCodesAreKnown)
{
    const HttpAnswer found = lookUp("3811AB", "4");
    ASSERT_TRUE(accepted(found));
    const QJsonObject address = parsed(found).value(QStringLiteral("postalCodeLookupAddress")).toObject();
    EXPECT_EQ(address.value(QStringLiteral("street")).toString(), QStringLiteral("Stadsring"));
    EXPECT_EQ(address.value(QStringLiteral("city")).toString(), QStringLiteral("Amersfoort"));
    // A postcode with an encoded space still resolves, here to Amsterdam.
    EXPECT_EQ(parsed(lookUp("1012%20JS", "1")).value(QStringLiteral("postalCodeLookupAddress")).toObject()
                  .value(QStringLiteral("city")).toString(),
              QStringLiteral("Amsterdam"));
    // The lookup needs both values to match: a known postcode with another house number is
    // refused.
    EXPECT_FALSE(accepted(lookUp("1012JS", "2")));
    EXPECT_FALSE(accepted(lookUp("0000XX", "1")));
}
