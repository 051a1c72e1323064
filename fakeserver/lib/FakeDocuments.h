#pragma once

#include <QByteArray>
#include <QString>

// An error report the till mailed through "SendMail".
struct FakeMail
{
    QString subject;   // the "subject" header
    QString msgBody;   // the "msgBody" member of the JSON body
    QByteArray body;   // the request body as it arrived
};

// A document attached to a show ("GetShowMemo").
struct FakeDocument
{
    QByteArray contentType;
    QByteArray bytes;
};
