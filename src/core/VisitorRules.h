#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// The rules about a visitor and the visitor's passes, free of tables.

// A pass without end date is expired only by its status (0: blocked); a dated pass is expired
// once its end lies behind us, and otherwise also by its status.
bool PassIsExpired(bool noExpirationDate, const QDateTime &validTo, int pasStatus, const QDateTime &now);
// "<title> [onbeperkt]" for a valid pass without end date; "<title> tot <end date>" otherwise.
QString PassDisplayText(const QString &title, bool isExpired, bool noExpirationDate, const QDateTime &validTo);

// Whether a scanned value is the barcode of a pass: never an e-mail address (an "@") nor a
// value without a digit; otherwise it starts with one of the known prefixes, compared without
// regard to case (an empty prefix matches every value).
bool StartsWithPassPrefix(const QString &value, const QStringList &prefixes);

// "<first name> <infix last name>", without blanks at either end or a double blank for a part
// that is missing.
QString VisitorNameComplete(const QString &firstname, const QString &infix, const QString &lastname);

// A column of the visitor as the screens show it.
struct TVisitorColumn {
    QString FieldName;
    QString Label;
};
// The visitor's fields that screens, logs and reports may show, with their Dutch labels. The
// password and the bank account are not among them: they stay with the server's record.
const QList<TVisitorColumn> &VisitorDisplayColumns();
// The fields of a visitor that are never shown or written to a log.
bool IsVisitorSecretField(const QString &fieldName);
