#include "Envelope.h"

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

void appendMember(QByteArray &out, const QString &name, const QJsonValue &value)
{
    if (out.size() > 1)
        out += ',';
    out += jsonText(name);
    out += ':';
    out += jsonText(value);
}

} // namespace

bool Envelope::isErrorNotification(int notification)
{
    return notification == Notification::Critical || notification == Notification::Severe
        || notification == Notification::Error || notification == Notification::ErrorPopup;
}

QByteArray Envelope::toJson(const QJsonObject &data) const
{
    QByteArray out("{");
    appendMember(out, envelopeMembers[0], hasMessage());
    appendMember(out, envelopeMembers[1], confirmationMessage);
    appendMember(out, envelopeMembers[2], hasError());
    appendMember(out, envelopeMembers[3], notification);
    appendMember(out, envelopeMembers[4], message);
    const bool anyShadowed = std::any_of(envelopeMembers.begin(), envelopeMembers.end(),
                                         [&data](QLatin1String member) { return data.contains(member); });
    if (!anyShadowed) {
        // The data members in one pass: wrapping each member's value on its own copies a large
        // answer (an order of hundreds of lines) over and over.
        if (!data.isEmpty()) {
            const QByteArray members = QJsonDocument(data).toJson(QJsonDocument::Compact);
            out += ',';
            out += QByteArrayView(members).sliced(1, members.size() - 2);
        }
        out += '}';
        return out;
    }
    for (auto it = data.begin(); it != data.end(); ++it) {
        const bool shadowsEnvelope = std::find(envelopeMembers.begin(), envelopeMembers.end(), it.key())
            != envelopeMembers.end();
        if (!shadowsEnvelope)
            appendMember(out, it.key(), it.value());
    }
    out += '}';
    return out;
}
