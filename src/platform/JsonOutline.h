#pragma once

// The top level of a JSON answer without building a document: one validating pass over the
// text says whether it is JSON at all, whether it is an object, and where each member's value
// lies. The envelope of a server answer and the presence of its roots are read from this; the
// data beneath them is left to the table fill, which reads straight from the text.

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringView>

namespace jsonoutline {

enum class Kind { Null, False, True, Number, String, Object, Array };

struct Member {
    QString name;
    Kind kind = Kind::Null;
    qsizetype begin = 0;    // the value's text in the body: [begin, end)
    qsizetype end = 0;
    bool repeated = false;  // the name occurs more than once; this is the last one, as in QJsonObject
};

struct Outline {
    bool valid = false;     // the whole text is JSON, as QJsonDocument::fromJson would accept it
    bool isObject = false;
    QString error;
    QList<Member> members;  // in the order of the text, one per name
    qsizetype begin = 0;    // the whole value's text: [begin, end) (of a valid text)
    qsizetype end = 0;

    // Exact name, as QJsonObject compares; null when absent.
    const Member *find(QStringView name) const;
};

// The outline of `body`, or of the object that lies at [begin, end) of it (offsets stay those
// of `body`): a member's value found in the outline of the body, which validated it whole, so
// its own containers are only skipped, not validated again.
Outline readOutline(const QByteArray &body);
Outline readOutline(const QByteArray &body, qsizetype begin, qsizetype end);

// The value of one member as QJsonDocument reads it. An object or array comes back empty: the
// outline is for the few scalars of an envelope, not for data.
QJsonValue scalarValue(const QByteArray &body, const Member &member);

} // namespace jsonoutline
