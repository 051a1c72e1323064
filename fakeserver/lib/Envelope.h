#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>

// The answer envelope every ticketing-server resource shares. The till reads the envelope
// members by name, but the server writes them first and in a fixed order, and tests compare
// answers as text, so the envelope is composed by hand instead of through QJsonObject (which
// sorts its members).
namespace Notification {
enum Type : int {
    Critical = 0,
    Severe = 1,
    Error = 2,
    Warning = 3,
    Information = 4,
    ErrorPopup = 5,
    InformationPopUp = 6,
    Confirmation = 7,
};
} // namespace Notification

// A data member whose JSON text is written already (a long list, written row by row), or is
// written by `write` straight into the answer where it belongs, so that a list of hundreds of
// rows is not copied into the answer once more.
struct WrittenMember
{
    QString name;
    QByteArray json;
    std::function<void(QByteArray &out)> write = {};
};

struct Envelope
{
    int notification = Notification::Information;
    QString message;
    QString confirmationMessage;

    // The server flags these severities as errors; the popup variant of an error counts too.
    static bool isErrorNotification(int notification);

    bool hasError() const { return isErrorNotification(notification); }
    bool hasMessage() const { return !message.isEmpty() || !confirmationMessage.isEmpty(); }

    // Compact JSON text: "hasMessage", "confirmationMessage", "hasError", "notification",
    // "message", then the members of data in QJsonObject's order. A data member that bears an
    // envelope member's name is left out: the envelope is the server's own voice. The written
    // members take their place among data's by name, as if they were in it.
    QByteArray toJson(const QJsonObject &data = {}, const QList<WrittenMember> &written = {}) const;
};
