#pragma once

#include "platform/JsonOutline.h"

#include <QByteArray>
#include <QString>

enum class TNotificationType {
    Critical = 0,
    Severe = 1,
    Error = 2,
    Warning = 3,
    Information = 4,
    ErrorPopup = 5,
    InformationPopUp = 6,
    Confirmation = 7
};

// Outcome of a server request: the server's envelope, or what the client made of the answer.
// Two severity fields: `Notification` is the number as the server sent it, `NotificationType`
// the one every caller reads; `SetEnums` copies the first into the second.
class TServerResult {
public:
    QString ConfirmationMessage;
    QString Message;
    TNotificationType NotificationType = TNotificationType::Critical;
    int Notification = 0;
    int StatusCode = 0;
    // The answer did not arrive whole and readable (the connection broke, a time-out, a server
    // failure, an empty or misshapen body): whether the server did the work is not known.
    // A clear answer (success, or an envelope that refuses) leaves it false.
    bool OutcomeUnknown = false;

    bool HasError() const;
    bool HasMessage() const;
    void SetEnums();
    void SetNotificationType(TNotificationType type);

    // Reads the server's envelope by member name ("message", "confirmationMessage",
    // "notification", compared without regard to case). Returns false when the text is not
    // a JSON object.
    // `outline`: the body's outline when the caller has it already.
    static bool FromJson(const QByteArray &body, TServerResult *result, const jsonoutline::Outline *outline = nullptr);

    // A local refusal travels as a result too.
    static TServerResult MakeError(const QString &message, TNotificationType type = TNotificationType::Error);
};

// The facts of one HTTP exchange that decide its result.
struct TResponseFacts {
    bool Cancelled = false;
    int HttpStatus = 200;
    QByteArray Body;
    // The outline of Body when the caller has read it already (null: read when needed).
    const jsonoutline::Outline *Outline = nullptr;
};

// The result rules: cancelled gives -1 and Critical; 401 gives ErrorPopup with the server's
// texts; a body with a "notification" member is the server's envelope; any other answer is
// Information on 200 and Error otherwise; an unreadable envelope is Information on 200 and
// Error with -1 otherwise.
TServerResult BuildServerResult(const TResponseFacts &response);

// Dutch text for an HTTP error status that came without the server's own message.
QString HttpStatusText(int status);

// A number outside the known severities is treated as an error.
TNotificationType NotificationTypeFromNumber(int number);
QString NotificationTypeName(TNotificationType type);
