#include "Envelope.h"

#include "JsonRowWriter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <algorithm>
#include <array>

namespace {

const std::array<QLatin1String, 5> envelopeMembers = {
    QLatin1String("hasMessage"), QLatin1String("confirmationMessage"), QLatin1String("hasError"),
    QLatin1String("notification"), QLatin1String("message")};

// QJsonDocument only writes whole documents; wrapping the value in an array and peeling the
// brackets off reuses Qt's escaping for any value, strings included.
QByteArray jsonText(const QJsonValue &value)
{
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

// A member name written as it stands: printable ASCII that needs no escape, short.
constexpr qsizetype PlainNameMax = 64;
bool isPlainName(const QString &name)
{
    if (name.size() > PlainNameMax)
        return false;
    return std::all_of(name.begin(), name.end(), [](QChar c) {
        return c.unicode() >= 0x20 && c.unicode() < 0x7f && c != u'"' && c != u'\\';
    });
}

// A whole number kept as one (not a double that happens to be whole, which Qt writes as 1e+06).
bool isStoredInteger(const QJsonValue &value)
{
    return value.isDouble() && value.toVariant().typeId() == QMetaType::LongLong;
}

// A flat object of texts, flags and whole numbers under plain names, written straight into the
// answer as QJsonDocument writes it: a list of thousands of products went to Qt one object at a
// time. False, with nothing written, for any other object.
bool appendPlainObject(QByteArray &out, const QJsonObject &object)
{
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QJsonValue value = it.value();
        if (!isPlainName(it.key()) || !(value.isString() || value.isBool() || isStoredInteger(value)))
            return false;
    }
    JsonRowWriter json(out);
    json.beginObject();
    char name[PlainNameMax];
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QString key = it.key();
        for (qsizetype i = 0; i < key.size(); ++i)
            name[i] = char(key.at(i).unicode());
        const QLatin1StringView plainName(name, key.size());
        const QJsonValue value = it.value();
        if (value.isString())
            json.member(plainName, value.toString());
        else if (value.isBool())
            json.member(plainName, value.toBool());
        else
            json.member(plainName, value.toInteger());
    }
    json.endObject();
    return true;
}

// Compact JSON of a value, as QJsonDocument writes it. Lists and objects holding lists or
// objects are written part by part: QJsonDocument::toJson of a large document grows its text
// one exact step per object, copying it over and over (an order of hundreds of lines took
// milliseconds). Objects of plain values go to Qt whole.
void appendValue(QByteArray &out, const QJsonValue &value)
{
    if (value.isArray()) {
        const QJsonArray array = value.toArray();
        out += '[';
        for (qsizetype i = 0; i < array.size(); ++i) {
            if (i > 0)
                out += ',';
            appendValue(out, array.at(i));
        }
        out += ']';
        return;
    }
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        const bool nested = std::any_of(object.begin(), object.end(),
                                        [](const auto &member) { return member.isArray() || member.isObject(); });
        if (!nested) {
            if (!appendPlainObject(out, object))
                out += QJsonDocument(object).toJson(QJsonDocument::Compact);
            return;
        }
        out += '{';
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (it != object.begin())
                out += ',';
            out += jsonText(it.key());
            out += ':';
            appendValue(out, it.value());
        }
        out += '}';
        return;
    }
    out += jsonText(value);
}

void appendMember(QByteArray &out, const QString &name, const QJsonValue &value)
{
    if (out.size() > 1)
        out += ',';
    out += jsonText(name);
    out += ':';
    appendValue(out, value);
}

} // namespace

bool Envelope::isErrorNotification(int notification)
{
    return notification == Notification::Critical || notification == Notification::Severe
        || notification == Notification::Error || notification == Notification::ErrorPopup;
}

QByteArray Envelope::toJson(const QJsonObject &data, const QList<WrittenMember> &written) const
{
    // Room for the members written already and the rest: a long answer grown step by step
    // touches fresh memory at every step. A member that writes itself makes its own room.
    qsizetype expected = 1024;
    for (const WrittenMember &member : written)
        expected += member.json.size();
    QByteArray out;
    out.reserve(expected);
    out += '{';
    appendMember(out, envelopeMembers[0], hasMessage());
    appendMember(out, envelopeMembers[1], confirmationMessage);
    appendMember(out, envelopeMembers[2], hasError());
    appendMember(out, envelopeMembers[3], notification);
    appendMember(out, envelopeMembers[4], message);
    auto shadowsEnvelope = [](const QString &name) {
        return std::find(envelopeMembers.begin(), envelopeMembers.end(), name) != envelopeMembers.end();
    };
    // QJsonObject keeps its members sorted by name; the written ones are merged in that order
    // and stand for a data member of the same name.
    QList<const WrittenMember *> pending;
    for (const WrittenMember &member : written) {
        if (!shadowsEnvelope(member.name))
            pending.append(&member);
    }
    std::sort(pending.begin(), pending.end(),
              [](const WrittenMember *a, const WrittenMember *b) { return a->name < b->name; });
    auto next = pending.cbegin();
    auto appendWritten = [&out](const WrittenMember &member) {
        out += ',';
        out += jsonText(member.name);
        out += ':';
        if (member.write)
            member.write(out);
        else
            out += member.json;
    };
    for (auto it = data.begin(); it != data.end(); ++it) {
        bool replaced = false;
        for (; next != pending.cend() && (*next)->name <= it.key(); ++next) {
            replaced = replaced || (*next)->name == it.key();
            appendWritten(**next);
        }
        if (!replaced && !shadowsEnvelope(it.key()))
            appendMember(out, it.key(), it.value());
    }
    for (; next != pending.cend(); ++next)
        appendWritten(**next);
    out += '}';
    return out;
}
