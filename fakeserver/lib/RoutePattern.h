#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

// A resource path such as "barcode/{barcode}": literal segments compare without regard to
// case (the till spells its resources inconsistently, "Loginmember" next to "ShowStatus"),
// and each {name} placeholder takes exactly one segment.
class RoutePattern
{
public:
    explicit RoutePattern(const QString &pattern);

    // Splits a path into decoded segments. Empty segments are dropped, so "/shows",
    // "shows/" and "//shows" are the same resource. An encoded "/" (%2F) stays inside
    // its segment, so a barcode may contain one.
    static QStringList segmentsOfEncodedPath(const QString &encodedPath);
    static QStringList segmentsOf(const QString &decodedPath);

    // The placeholder values when the segments fit the pattern.
    std::optional<QHash<QString, QString>> match(const QStringList &segments) const;

    // Literal segments outnumber placeholders in a more specific pattern: "shows/active"
    // is preferred over "shows/{id}".
    int literalCount() const { return m_literalCount; }
    QString text() const { return m_text; }
    bool sameShape(const RoutePattern &other) const;

private:
    struct Segment
    {
        QString literal;      // empty for a placeholder
        QString placeholder;  // empty for a literal
    };
    QString m_text;
    QList<Segment> m_segments;
    int m_literalCount = 0;
};
