/*
 * Turns the columns of a query's answer into field definitions. fieldFromAlias reads a type
 * written into the column name, inferredField falls back to the values of one column, and
 * makeNamesUnique then renames clashes in the finished list. Type words are looked up without
 * regard to case in one fixed table, and only a String keeps a size from the alias.
 */
#include "platform/SqlResultFields.h"

#include <QRegularExpression>
#include <QSet>
#include <limits>

namespace sqlresultfields {

namespace {

constexpr int DefaultStringSize = 255;

std::optional<FieldType> typeFromWord(const QString &word)
{
    static const QHash<QString, FieldType> types = {
        {QStringLiteral("INT"), FieldType::Integer},       {QStringLiteral("INTEGER"), FieldType::Integer},
        {QStringLiteral("SMALLINT"), FieldType::Integer},  {QStringLiteral("BIGINT"), FieldType::LargeInt},
        {QStringLiteral("INT64"), FieldType::LargeInt},    {QStringLiteral("LARGEINT"), FieldType::LargeInt},
        {QStringLiteral("DOUBLE"), FieldType::Float},      {QStringLiteral("FLOAT"), FieldType::Float},
        {QStringLiteral("REAL"), FieldType::Float},        {QStringLiteral("CURRENCY"), FieldType::Currency},
        {QStringLiteral("MONEY"), FieldType::Currency},    {QStringLiteral("VARCHAR"), FieldType::String},
        {QStringLiteral("NVARCHAR"), FieldType::String},   {QStringLiteral("CHAR"), FieldType::String},
        {QStringLiteral("STRING"), FieldType::String},     {QStringLiteral("TEXT"), FieldType::Memo},
        {QStringLiteral("MEMO"), FieldType::Memo},         {QStringLiteral("JSON"), FieldType::Json},
        {QStringLiteral("BOOLEAN"), FieldType::Boolean},   {QStringLiteral("BOOL"), FieldType::Boolean},
        {QStringLiteral("DATETIME"), FieldType::DateTime}, {QStringLiteral("TIMESTAMP"), FieldType::DateTime},
    };
    // The word is upper-cased first, so "nvarchar" and "NVarChar" both give String.
    const auto it = types.constFind(word.toUpper());
    return it == types.constEnd() ? std::nullopt : std::optional<FieldType>(*it);
}

} // namespace

std::optional<FieldDef> fieldFromAlias(const QString &columnName)
{
    // The last "::" splits, so a name may itself hold "::" as long as a known type follows.
    const qsizetype split = columnName.lastIndexOf(QLatin1String("::"));
    // No "::" gives -1 and one at the very start gives 0; both leave no name, so neither is an
    // alias.
    if (split <= 0)
        return std::nullopt;
    // After the "::": a word, then optionally one size in brackets with an optional second number
    // that is dropped, so "VARCHAR(20, 2)" keeps 20; spaces are allowed around each part.
    static const QRegularExpression typePattern(
        QStringLiteral(R"(^\s*([A-Za-z][A-Za-z0-9_]*)\s*(?:\(\s*(\d+)\s*(?:,\s*\d+\s*)?\))?\s*$)"));
    const QRegularExpressionMatch match = typePattern.match(QStringView(columnName).mid(split + 2));
    if (!match.hasMatch())
        return std::nullopt;
    const std::optional<FieldType> type = typeFromWord(match.captured(1));
    const QString name = columnName.left(split).trimmed();
    if (!type || name.isEmpty())
        return std::nullopt;
    FieldDef field;
    field.name = name;
    field.type = *type;
    if (*type == FieldType::String)
        field.size = match.hasCaptured(2) ? match.captured(2).toInt() : DefaultStringSize;
    return field;
}

FieldDef inferredField(const QString &name, const std::vector<QVariantList> &rows, int column)
{
    FieldDef field;
    field.name = name;
    field.type = FieldType::String;
    field.size = DefaultStringSize;
    std::optional<int> firstClass;
    bool fitsInt = true;
    qsizetype longestText = 0;
    for (const QVariantList &row : rows) {
        const QVariant &value = row.at(column);
        // Invalid values are skipped, so the first non-null value decides the column's class.
        if (!value.isValid())
            continue;
        if (!firstClass)
            firstClass = value.typeId();
        if (value.typeId() == QMetaType::LongLong) {
            const qint64 integer = value.toLongLong();
            // A single value outside int's range, say 3000000000, turns a whole integer column
            // into LargeInt.
            fitsInt = fitsInt && integer >= std::numeric_limits<int>::min() && integer <= std::numeric_limits<int>::max();
        } else if (value.typeId() == QMetaType::QString) {
            longestText = std::max(longestText, value.toString().size());
        }
    }
    if (!firstClass)
        return field;
    switch (*firstClass) {
    case QMetaType::LongLong:
        field.type = fitsInt ? FieldType::Integer : FieldType::LargeInt;
        field.size = 0;
        break;
    case QMetaType::Double:
        field.type = FieldType::Float;
        field.size = 0;
        break;
    // Text and any other first class stay a String of 255 unless some text is longer: a
    // 300-character text makes a Memo.
    default:
        if (longestText > DefaultStringSize) {
            field.type = FieldType::Memo;
            field.size = 0;
        }
        break;
    }
    return field;
}

void makeNamesUnique(QList<FieldDef> &fields)
{
    QSet<QString> taken;
    for (FieldDef &field : fields) {
        QString candidate = field.name;
        // Case-folded keys make "ID" clash with "Id"; a third "Id" tries "Id_1", finds it taken,
        // and takes "Id_2".
        for (int suffix = 1; taken.contains(candidate.toCaseFolded()); ++suffix)
            candidate = field.name + QLatin1Char('_') + QString::number(suffix);
        field.name = candidate;
        taken.insert(candidate.toCaseFolded());
    }
}

} // namespace sqlresultfields
