/*
 * Splits route patterns and request paths into segments and matches them position by position,
 * collecting the placeholder values by name.
 */
#include "RoutePattern.h"

#include <QUrl>

RoutePattern::RoutePattern(const QString &pattern)
    : m_text(pattern)
{
    for (const QString &part : segmentsOf(pattern)) {
        // Only a braced part with a name inside becomes a placeholder, so "{}" stays a literal;
        // "barcode/{barcode}" gives one literal and one placeholder, literalCount 1.
        if (part.size() > 2 && part.startsWith(u'{') && part.endsWith(u'}')) {
            m_segments.append({{}, part.mid(1, part.size() - 2)});
        } else {
            m_segments.append({part, {}});
            ++m_literalCount;
        }
    }
}

QStringList RoutePattern::segmentsOfEncodedPath(const QString &encodedPath)
{
    QStringList segments;
    for (const QString &part : encodedPath.split(u'/', Qt::SkipEmptyParts))
        segments.append(QUrl::fromPercentEncoding(part.toUtf8()));
    return segments;
}

QStringList RoutePattern::segmentsOf(const QString &decodedPath)
{
    return decodedPath.split(u'/', Qt::SkipEmptyParts);
}

std::optional<QHash<QString, QString>> RoutePattern::match(const QStringList &segments) const
{
    // The segment counts must agree first, so a pattern never matches a longer or shorter path.
    if (segments.size() != m_segments.size())
        return std::nullopt;
    QHash<QString, QString> parameters;
    for (qsizetype i = 0; i < segments.size(); ++i) {
        const Segment &expected = m_segments.at(i);
        // A placeholder takes any segment text; a literal must compare equal to its segment or the
        // whole match fails.
        if (!expected.placeholder.isEmpty())
            parameters.insert(expected.placeholder, segments.at(i));
        else if (expected.literal != segments.at(i))
            return std::nullopt;
    }
    return parameters;
}

// Placeholder names are ignored: "shows/{id}" and "shows/{showId}" have the same shape, while
// "shows/{id}" and "shows/active" do not.
bool RoutePattern::sameShape(const RoutePattern &other) const
{
    if (m_segments.size() != other.m_segments.size())
        return false;
    for (qsizetype i = 0; i < m_segments.size(); ++i) {
        const Segment &a = m_segments.at(i);
        const Segment &b = other.m_segments.at(i);
        if (a.placeholder.isEmpty() != b.placeholder.isEmpty())
            return false;
        if (a.placeholder.isEmpty() && a.literal != b.literal)
            return false;
    }
    return true;
}
