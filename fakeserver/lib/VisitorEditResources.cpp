/*
 * Handles the member-only routes that change visitors. UpdateVisitor builds or overwrites a
 * visitor in state.visitors from request headers, and SetVisitorImage stores a photo on an
 * existing visitor. AddressLookUp answers from state.addresses. SetVisitorImage relies on the two
 * exported helpers: parseMultipartForm splits the body into parts, and jpegSize reads the picture
 * size from the JPEG's frame header so the photo can be held to one fixed size. Every check ends
 * in a refused answer, and none of them changes the state.
 */
#include "VisitorEditResources.h"

#include "FakeServer.h"
#include "LoginResources.h"
#include "RequestReading.h"
#include "ServerDates.h"
#include "VisitorResources.h"

#include <QJsonObject>
#include <algorithm>
#include <QRegularExpression>

#include <optional>

namespace {

// SetVisitorImage takes only a JPEG that declares exactly this width and height.
constexpr int PhotoWidth = 414;
constexpr int PhotoHeight = 532;

// Returns a mutable pointer into state.visitors. It is only good until that list grows.
FakeVisitor *findVisitorToChange(FakeState &state, int visitorId)
{
    for (FakeVisitor &visitor : state.visitors) {
        if (visitor.id == visitorId)
            return &visitor;
    }
    return nullptr;
}

// New ids start at 501 when no visitor is above 500, and otherwise at one above the highest: ids
// 12 and 730 give 731.
int nextVisitorId(const FakeState &state)
{
    int last = 500;
    for (const FakeVisitor &visitor : state.visitors)
        last = std::max(last, visitor.id);
    return last + 1;
}

// Only the exact text "True" after trimming reads as true; "true" or "1" read as false.
bool isTrue(const FakeRequest &request, const char *name)
{
    return request.header(QString::fromLatin1(name)).trimmed() == QLatin1String("True");
}

// The server keeps id lists as a JSON array text.
QString idListAsStored(const QString &header)
{
    // Empty pieces are skipped and each other piece goes through toInt, so " 3, 7,,x" is stored as
    // "[3,7,0]" and an empty header as "[]".
    QStringList ids;
    for (const QString &part : header.split(u',', Qt::SkipEmptyParts))
        ids << QString::number(part.trimmed().toInt());
    return QLatin1Char('[') + ids.join(QLatin1Char(',')) + QLatin1Char(']');
}

FakeResponse updateVisitor(FakeState &state, const FakeRequest &request)
{
    const QString idText = request.header(QStringLiteral("id")).trimmed();
    const QString lastname = request.header(QStringLiteral("lastname")).trimmed();
    const QString email = request.header(QStringLiteral("email")).trimmed();
    // A visitor needs a last name or an email address; with neither, nothing is created or
    // changed.
    if (lastname.isEmpty() && email.isEmpty())
        return refused(QStringLiteral("Een bezoeker heeft een achternaam of een e-mailadres nodig."));

    FakeVisitor created;
    FakeVisitor *visitor = nullptr;
    // A new visitor is filled in as a local value and appended only at the end, so state.visitors
    // does not change while the pointer is in use.
    if (idText.isEmpty() || idText == QLatin1String("0")) {
        created.id = nextVisitorId(state);
        visitor = &created;
    } else {
        visitor = findVisitorToChange(state, idText.toInt());
        if (!visitor)
            return refused(QStringLiteral("Bezoeker %1 is niet gevonden.").arg(idText));
    }

    // The remaining fields are taken raw and untrimmed, unlike id, lastname and email, and each
    // one overwrites the stored value, with a missing header giving an empty value.
    auto text = [&request](const char *name) { return request.header(QString::fromLatin1(name)); };
    visitor->organisation = text("organisation");
    visitor->firstname = text("firstname");
    visitor->email = email;
    visitor->zipcode = text("zipcode");
    visitor->street = text("street");
    visitor->housenumber = text("housenumber");
    visitor->city = text("city");
    visitor->onMailingList = isTrue(request, "onMailingList");
    visitor->gender = isTrue(request, "gender");
    visitor->gender2 = text("gender2").toInt();
    visitor->initials = text("initials");
    visitor->infix = text("infix");
    visitor->inNameOf = text("inNameOf");
    visitor->phonenumber1 = text("phonenumber1");
    // The zero date is "no date of birth".
    const QDateTime born = parseServerDate(text("dateOfBirth"));
    // An unparseable date, or a year of 1900 or earlier, stores a null date, which visitorJson
    // writes as empty text.
    visitor->dateOfBirth = born.isValid() && born.date().year() > 1900 ? born.date() : QDate();
    // An empty password leaves the visitor's web password as it is.
    if (!text("password").isEmpty())
        visitor->password = text("password");
    visitor->bankAccount = text("bankAccount");
    visitor->notes = text("notes");
    visitor->countryId = text("countryId").toInt();
    visitor->isLightUser = isTrue(request, "IsLightUser");
    visitor->characteristics = idListAsStored(text("characteristics"));
    visitor->interests = idListAsStored(text("interests"));
    visitor->phoneMobile = text("phoneMobile");
    visitor->lastname = lastname;
    visitor->dateModified = QDateTime::currentDateTime();
    // The id is read before the append, so the answer also carries the freshly assigned id of a
    // new visitor.
    const int id = visitor->id;
    if (visitor == &created)
        state.visitors.append(created);
    return FakeResponse::envelope(Notification::Information, {}, {{"visitorId", id}});
}

// Checks run in order (visitor, extension, form, single formFile part, content type, exact size),
// and the first failure is refused with the stored photo left as it was.
FakeResponse setVisitorImage(FakeState &state, const FakeRequest &request)
{
    const std::optional<int> id = integerHeader(request, QStringLiteral("visitorId"));
    FakeVisitor *visitor = id ? findVisitorToChange(state, *id) : nullptr;
    if (!visitor)
        return refused(QStringLiteral("De bezoeker van de foto is niet gevonden."));
    if (request.header(QStringLiteral("extension")).trimmed().toLower() != QLatin1String("jpg"))
        return refused(QStringLiteral("Alleen een jpg-foto wordt aangenomen."));
    QList<FakeFormPart> parts;
    if (!parseMultipartForm(request.rawHeader("Content-Type"), request.body, &parts))
        return refused(QStringLiteral("Het formulier met de foto is onleesbaar."));
    if (parts.size() != 1 || parts.first().name != "formFile")
        return refused(QStringLiteral("Het formulier moet precies één deel formFile hebben."));
    const FakeFormPart &part = parts.first();
    if (part.contentType.trimmed().toLower() != "image/jpeg")
        return refused(QStringLiteral("De foto moet image/jpeg zijn."));
    const QSize size = jpegSize(part.data);
    if (size != QSize(PhotoWidth, PhotoHeight))
        return refused(QStringLiteral("De foto moet een JPEG van %1 x %2 zijn.").arg(PhotoWidth).arg(PhotoHeight));
    visitor->photoJpeg = part.data;
    return FakeResponse::envelope(Notification::Information);
}

FakeResponse addressLookUp(FakeState &state, const FakeRequest &request)
{
    // Spaces are removed and letters uppercased, so "1234 ab" matches a stored "1234AB".
    const QString postcode = request.header(QStringLiteral("postalcode")).remove(u' ').toUpper();
    const QString houseNumber = request.header(QStringLiteral("houseNumber")).trimmed();
    if (request.header(QStringLiteral("countryId")).trimmed().toLower() != QLatin1String("nl"))
        return refused(QStringLiteral("Adressen worden alleen in Nederland opgezocht."));
    for (const FakeAddress &address : state.addresses) {
        // A stored address without a house number matches any number. The first match in
        // state.addresses wins.
        if (address.postcode != postcode || (!address.houseNumber.isEmpty() && address.houseNumber != houseNumber))
            continue;
        // The house number echoes the request, and the coordinate fields are always empty.
        const QJsonObject found{
            {"city", address.city},
            {"street", address.street},
            {"houseNumber", houseNumber},
            {"postcode", address.postcode},
            {"municipality", address.municipality},
            {"province", address.province},
            {"addressType", QStringLiteral("building")},
            {"rdX", QString()},
            {"rdY", QString()},
            {"latitude", QString()},
            {"longitude", QString()},
        };
        return FakeResponse::envelope(Notification::Information, {}, {{"postalCodeLookupAddress", found}});
    }
    return refused(QStringLiteral("Geen adres gevonden bij postcode %1 en huisnummer %2.").arg(postcode, houseNumber));
}

// Finds name=value at the start of the header or right after a ';'. Because of that, looking up
// "name" does not pick up "filename=". A quoted value is returned without its quotes, and an
// unquoted one runs to the next ';' or whitespace: boundary="abc" gives abc.
QByteArray headerParameter(const QByteArray &header, const QByteArray &name)
{
    const QRegularExpression pattern(QStringLiteral("(?:^|;)\\s*%1=(\"([^\"]*)\"|[^;\\s]+)")
                                         .arg(QRegularExpression::escape(QString::fromLatin1(name))),
                                     QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(QString::fromLatin1(header));
    if (!match.hasMatch())
        return {};
    // Capture 2 is null when the unquoted alternative matched, so capture 1 is used as it stands.
    return (match.captured(2).isNull() ? match.captured(1) : match.captured(2)).toLatin1();
}

} // namespace

QSize jpegSize(const QByteArray &jpeg)
{
    const auto byte = [&jpeg](qsizetype at) { return quint8(jpeg.at(at)); };
    // A JPEG must start with the FF D8 start-of-image marker.
    if (jpeg.size() < 4 || byte(0) != 0xFF || byte(1) != 0xD8)
        return {};
    qsizetype at = 2;
    // Each step needs the FF, the marker byte and a two-byte big-endian length that counts itself.
    while (at + 4 <= jpeg.size()) {
        if (byte(at) != 0xFF)
            return {};
        const quint8 marker = byte(at + 1);
        // An FF that follows another FF is fill, so it is skipped one byte at a time.
        if (marker == 0xFF) {
            ++at;
            continue;
        }
        const int length = (byte(at + 2) << 8) | byte(at + 3);
        // C0 to CF are the start-of-frame markers, apart from C4, C8 and CC, which the JPEG
        // standard gives to other uses.
        const bool frameHeader = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frameHeader) {
            if (at + 9 > jpeg.size())
                return {};
            // The frame header holds a one-byte precision and then height before width, each as
            // two big-endian bytes.
            const int height = (byte(at + 5) << 8) | byte(at + 6);
            const int width = (byte(at + 7) << 8) | byte(at + 8);
            return QSize(width, height);
        }
        // A length below 2 would not move past the segment.
        if (length < 2)
            return {};
        // Skips the two marker bytes plus the segment, since the length already counts its own two
        // bytes.
        at += 2 + length;
    }
    return {};
}

bool parseMultipartForm(const QByteArray &contentType, const QByteArray &body, QList<FakeFormPart> *parts)
{
    // The list is cleared first, so a false answer may leave the parts that were read before the
    // failure.
    parts->clear();
    const QByteArray boundary = headerParameter(contentType, "boundary");
    if (boundary.isEmpty())
        return false;
    const QByteArray delimiter = "--" + boundary;
    qsizetype at = body.indexOf(delimiter);
    // The body must open with the delimiter; a preamble before it is refused.
    if (at != 0)
        return false;
    while (true) {
        at += delimiter.size();
        // A closing "--" ends the form, and a form that closes before any part counts as
        // unreadable.
        if (body.mid(at, 2) == "--")
            return !parts->isEmpty();
        if (body.mid(at, 2) != "\r\n")
            return false;
        at += 2;
        const qsizetype headersEnd = body.indexOf("\r\n\r\n", at);
        if (headersEnd < 0)
            return false;
        FakeFormPart part;
        // Header lines are split on '\n' and trimmed, which drops the '\r'. A line without a colon
        // fails the whole form.
        for (const QByteArray &line : body.mid(at, headersEnd - at).split('\n')) {
            const QByteArray trimmed = line.trimmed();
            const qsizetype colon = trimmed.indexOf(':');
            if (colon < 0)
                return false;
            const QByteArray name = trimmed.left(colon).trimmed().toLower();
            const QByteArray value = trimmed.mid(colon + 1).trimmed();
            if (name == "content-disposition") {
                part.name = headerParameter(value, "name");
                part.fileName = headerParameter(value, "filename");
            } else if (name == "content-type") {
                part.contentType = value;
            }
        }
        const qsizetype dataStart = headersEnd + 4;
        // The CRLF before the next delimiter belongs to the delimiter, not to the data.
        const qsizetype next = body.indexOf("\r\n" + delimiter, dataStart);
        if (next < 0)
            return false;
        part.data = body.mid(dataStart, next - dataStart);
        parts->append(part);
        // Leaves the position on the next delimiter, which the loop steps over before reading what
        // follows it.
        at = next + 2;
    }
}

void registerVisitorEditResources(FakeServer &server)
{
    using namespace routerules;
    // Each route goes through memberOnly, with the headers it takes listed in the brace list.
    server.route(QStringLiteral("POST"), QStringLiteral("UpdateVisitor"), memberOnly(server, updateVisitor),
                 {{integerOrEmpty("id"), text("organisation"), text("firstname"), text("email"), text("zipcode"),
                   text("street"), text("housenumber"), text("city"), flag("onMailingList"), flag("gender"),
                   integerOrEmpty("gender2"), text("initials"), text("infix"), text("inNameOf"), text("phonenumber1"),
                   raw(date("dateOfBirth")), text("password"), text("bankAccount"), text("notes"),
                   integerOrEmpty("countryId"), flag("IsLightUser"), raw(integerList("characteristics")),
                   raw(integerList("interests")), text("phoneMobile"), text("lastname")}});
    server.route(QStringLiteral("POST"), QStringLiteral("SetVisitorImage"), memberOnly(server, setVisitorImage),
                 {{integer("visitorId"), text("extension")}, "multipart/form-data"});
    server.route(QStringLiteral("GET"), QStringLiteral("AddressLookUp"), memberOnly(server, addressLookUp),
                 {{text("postalcode"), text("houseNumber"), text("countryId")}});
}
