/*
 * Evaluates a parsed filter tree against one row of stored values. parse hands the text to
 * parseTree and wraps the resulting root Node, so the tree exists before any matches call. matches
 * pairs the row's value array with the case flag in a Context, and evaluate walks the tree
 * recursively. Along the way it turns field slots into Values through fromStored and hands
 * comparisons, arithmetic, LIKE and functions to their helpers. The final Value is reduced to true
 * or false by truthy. Null passes through arithmetic and functions, and any comparison with a null
 * or incomparable pair yields false.
 */
#include "platform/FilterExpression.h"

#include "platform/FilterExpressionTree.h"
#include "platform/MemTableValues.h"
#include "platform/ServerDateTime.h"

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <optional>

namespace filterexpression {

namespace {


// Converts by the field's declared type, not by the variant's own type, so a String field always
// yields text even if the variant holds a number. A stored null becomes Value::null before any
// conversion is tried.
Value fromStored(const QVariant &stored, FieldType type)
{
    if (storedIsNull(stored))
        return Value::null();
    switch (type) {
    case FieldType::Integer: return Value::integer(stored.toInt());
    case FieldType::LargeInt: return Value::integer(stored.toLongLong());
    case FieldType::Boolean: return Value::boolean(stored.toBool());
    case FieldType::Float: return Value::real(stored.toDouble());
    case FieldType::Currency: return Value::currency(stored.value<Currency>());
    case FieldType::DateTime: return Value::date(stored.toDateTime());
    case FieldType::String:
    case FieldType::Memo:
    case FieldType::Json: return Value::text(stored.toString());
    }
    return Value::null();
}

// Text form used by concatenation, LIKE, the string functions and the text fallback of
// comparisons. Dates use one fixed pattern so they line up with server date texts, and doubles use
// the shortest form that reads back the same, e.g. 0.1 gives "0.1" rather than
// "0.10000000000000001".
QString textOf(const Value &v)
{
    switch (v.type) {
    case Value::Null: return {};
    case Value::Bool: return v.b ? QStringLiteral("True") : QStringLiteral("False");
    case Value::Int: return QString::number(v.i);
    case Value::Double: return QString::number(v.d, 'g', QLocale::FloatingPointShortest);
    case Value::Cur: return v.c.toPlainText();
    case Value::Str: return v.s;
    case Value::Date: return v.dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    return {};
}

// Only numbers and Booleans can be true; text, dates and null are false, so a filter that ends in
// a bare text field matches no row.
bool truthy(const Value &v)
{
    switch (v.type) {
    case Value::Bool: return v.b;
    case Value::Int: return v.i != 0;
    case Value::Double: return v.d != 0;
    case Value::Cur: return !v.c.isZero();
    default: return false;
    }
}

// Surrounding white space is ignored: "  12.5 " gives 12.5, while "12abc" or an empty text gives
// no number.
std::optional<double> numberFromText(const QString &text)
{
    bool ok = false;
    const double d = text.trimmed().toDouble(&ok);
    return ok ? std::optional<double>(d) : std::nullopt;
}

// Numeric literals arrive from the parser with an exact decimal attached (exactCurrency), so a
// literal 0.1 is compared as the decimal 0.1 and not through the double closest to it. Other
// integers are whole units, other doubles go through fromDouble, texts are parsed, and anything
// unreadable gives no amount.
std::optional<Currency> toCurrency(const Value &v)
{
    switch (v.type) {
    case Value::Cur: return v.c;
    case Value::Bool: return Currency::fromUnits(v.b ? 1 : 0);
    case Value::Int: return v.exactCurrency ? std::optional<Currency>(v.c) : Currency::fromUnits(1).times(v.i);
    case Value::Double: return v.exactCurrency ? std::optional<Currency>(v.c) : Currency::fromDouble(v.d);
    case Value::Str: return Currency::parse(v.s);
    default: return std::nullopt;
    }
}

// Text literals carry a date already parsed by the parser (hasDate); texts that come from fields
// are parsed again on every call.
std::optional<QDateTime> toDate(const Value &v)
{
    if (v.type == Value::Date)
        return v.dt;
    if (v.type == Value::Str) {
        if (v.hasDate)
            return v.dt;
        const QDateTime parsed = parseServerDateTime(v.s);
        if (parsed.isValid())
            return parsed;
    }
    return std::nullopt;
}

// Built on operator< alone, so two NaNs would read as equal; compareValues screens NaN out before
// calling it with doubles.
template <typename T>
int threeWay(const T &a, const T &b) { return a < b ? -1 : (b < a ? 1 : 0); }

// Null or incomparable: no answer, which every comparison treats as false.
std::optional<int> compareValues(const Value &a, const Value &b, bool caseInsensitive)
{
    if (a.isNull() || b.isNull())
        return std::nullopt;
    // Currency takes precedence over every other type, Date comes next, so "Amount = '12.50'"
    // parses the text as an amount and "Stamp > '2024-01-01 00:00:00'" parses it as a date.
    if (a.type == Value::Cur || b.type == Value::Cur) {
        const auto ca = toCurrency(a), cb = toCurrency(b);
        if (!ca || !cb)
            return std::nullopt;
        return threeWay(ca->raw(), cb->raw());
    }
    if (a.type == Value::Date || b.type == Value::Date) {
        const auto da = toDate(a), db = toDate(b);
        if (!da || !db)
            return std::nullopt;
        return memtablevalues::compareWallClock(*da, *db);
    }
    if (a.type == Value::Str && b.type == Value::Str) {
        const int c = QString::compare(a.s, b.s, caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
        return threeWay(c, 0);
    }
    // Text against a number or Boolean: the text is first tried as true/false (only against a
    // Boolean), then as a number, so '10' against 9 compares 10 with 9 and not "10" with "9". When
    // the text is no number, both sides fall back to text, so 'abc' against 5 compares "abc" with
    // "5".
    if (a.type == Value::Str || b.type == Value::Str) {
        const Value &text = a.type == Value::Str ? a : b;
        const Value &other = a.type == Value::Str ? b : a;
        std::optional<double> number;
        if (other.type == Value::Bool) {
            const QString t = text.s.trimmed();
            if (t.compare(u"true", Qt::CaseInsensitive) == 0)
                number = 1;
            else if (t.compare(u"false", Qt::CaseInsensitive) == 0)
                number = 0;
        }
        if (!number)
            number = numberFromText(text.s);
        if (!number) {
            const int c = QString::compare(textOf(a), textOf(b), caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
            return threeWay(c, 0);
        }
        // The original operand order is kept so that "<" and ">" keep their sense whichever side
        // holds the text.
        const double o = other.type == Value::Double ? other.d : double(other.type == Value::Bool ? other.b : other.i);
        return a.type == Value::Str ? threeWay(*number, o) : threeWay(o, *number);
    }
    // Numbers, with Booleans as 1/0.
    if (a.type != Value::Double && b.type != Value::Double) {
        // Two integers stay in qint64, so values above 2^53 that a double would merge, such as
        // 2^53 and 2^53 + 1, still compare unequal.
        const qint64 ia = a.type == Value::Bool ? qint64(a.b) : a.i;
        const qint64 ib = b.type == Value::Bool ? qint64(b.b) : b.i;
        return threeWay(ia, ib);
    }
    const double da = a.type == Value::Double ? a.d : double(a.type == Value::Bool ? a.b : a.i);
    const double db = b.type == Value::Double ? b.d : double(b.type == Value::Bool ? b.b : b.i);
    // NaN has no order; returning no answer makes every comparison with it false.
    if (std::isnan(da) || std::isnan(db))
        return std::nullopt;
    return threeWay(da, db);
}

// a / b rounded half away from zero, as an amount; null when it leaves Currency's range.
Value currencyQuotient(__int128 a, __int128 b)
{
    // The operands are raw Currency values already carrying the scale, and __int128 holds their
    // product without overflow. Halves round away from zero on the magnitudes: 7 / 2 gives 3
    // remainder 1, 1 * 2 >= 2 so 4, and the sign is applied after, so -7 / 2 gives -4.
    const bool negative = (a < 0) != (b < 0);
    const __int128 ma = a < 0 ? -a : a, mb = b < 0 ? -b : b;
    __int128 q = ma / mb;
    if ((ma % mb) * 2 >= mb)
        ++q;
    if (negative)
        q = -q;
    if (q < Currency::min().raw() || q > Currency::max().raw())
        return Value::null();
    return Value::currency(Currency::fromRaw(int64_t(q)));
}

// An overflow gives null, which every comparison treats as false, rather than a wrapped
// number that could match anything.
Value checkedCurrency(std::optional<Currency> c)
{
    return c ? Value::currency(*c) : Value::null();
}

// Any op other than '+' or '-' multiplies; an overflow yields null rather than a wrapped value.
Value checkedInteger(char op, qint64 a, qint64 b)
{
    qint64 r = 0;
    bool overflowed = false;
    switch (op) {
    case '+': overflowed = __builtin_add_overflow(a, b, &r); break;
    case '-': overflowed = __builtin_sub_overflow(a, b, &r); break;
    default: overflowed = __builtin_mul_overflow(a, b, &r); break;
    }
    return overflowed ? Value::null() : Value::integer(r);
}

// Checks run in order: null wins, then '+' with any text concatenates (so '2' + 3 is "23", not 5),
// then dates give null, then money stays exact, and only then are the operands read as plain
// numbers.
Value arithmetic(char op, const Value &a, const Value &b)
{
    if (a.isNull() || b.isNull())
        return Value::null();
    if (op == '+' && (a.type == Value::Str || b.type == Value::Str))
        return Value::text(textOf(a) + textOf(b));
    if (a.type == Value::Date || b.type == Value::Date)
        return Value::null();
    if (a.type == Value::Cur || b.type == Value::Cur) {
        // Money stays exact: the other operand is read as an exact amount.
        const auto ca = toCurrency(a), cb = toCurrency(b);
        if (!ca || !cb)
            return Value::null();
        switch (op) {
        case '+': return checkedCurrency(ca->plus(*cb));
        case '-': return checkedCurrency(ca->minus(*cb));
        // The product of two raw amounts carries the scale twice, so it is divided by Scale once,
        // with rounding.
        case '*': return currencyQuotient(__int128(ca->raw()) * cb->raw(), Currency::Scale);
        default:
            if (cb->isZero())
                return Value::null();
            // The dividend is scaled up first so that the quotient keeps one scale.
            return currencyQuotient(__int128(ca->raw()) * Currency::Scale, cb->raw());
        }
    }
    // A Boolean becomes 0 or 1 and a text becomes a double, so '3' * 2 gives the real 6.0; a text
    // that is no number makes the whole result null.
    auto asNumber = [](const Value &v) -> std::optional<Value> {
        if (v.type == Value::Bool)
            return Value::integer(v.b);
        if (v.type == Value::Str) {
            const auto d = numberFromText(v.s);
            return d ? std::optional<Value>(Value::real(*d)) : std::nullopt;
        }
        return v;
    };
    const auto na = asNumber(a), nb = asNumber(b);
    if (!na || !nb)
        return Value::null();
    // Division is left to the double branch even for two integers, so 7 / 2 gives 3.5.
    if (na->type == Value::Int && nb->type == Value::Int && op != '/') {
        return checkedInteger(op, na->i, nb->i);
    }
    const double da = na->type == Value::Int ? double(na->i) : na->d;
    const double db = nb->type == Value::Int ? double(nb->i) : nb->d;
    switch (op) {
    case '+': return Value::real(da + db);
    case '-': return Value::real(da - db);
    case '*': return Value::real(da * db);
    // Division by zero yields null instead of an infinity.
    default: return db == 0 ? Value::null() : Value::real(da / db);
    }
}

// A '%' matches any run of characters and '_' exactly one, with no escape character. starP and
// starT remember the last '%' and where it began; on a mismatch the '%' takes one more character
// and matching resumes after it. Tracing 'a%c' on "abcc": the first c matches too early, the end
// of the pattern meets a text character, the '%' then absorbs "bc" and the last c matches.
bool likeMatch(const QString &text, const QString &pattern, bool caseInsensitive)
{
    auto same = [caseInsensitive](QChar a, QChar b) {
        return a == b || (caseInsensitive && a.toCaseFolded() == b.toCaseFolded());
    };
    qsizetype t = 0, p = 0, starP = -1, starT = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == u'%') {
            starP = p++;
            starT = t;
        } else if (p < pattern.size() && (pattern[p] == u'_' || same(pattern[p], text[t]))) {
            ++p;
            ++t;
        } else if (starP >= 0) {
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    // Once the text is used up, trailing '%' signs match the empty rest.
    while (p < pattern.size() && pattern[p] == u'%')
        ++p;
    return p == pattern.size();
}


// ---------------------------------------------------------------- evaluation

struct Context {
    // One stored value per field, indexed by the field positions the parser resolved.
    const QVariant *values;
    bool caseInsensitive;
};

Value evaluate(const Node &node, const Context &ctx);

bool compareHolds(Node::Cmp cmp, int c)
{
    switch (cmp) {
    case Node::Eq: return c == 0;
    case Node::Ne: return c != 0;
    case Node::Lt: return c < 0;
    case Node::Le: return c <= 0;
    case Node::Gt: return c > 0;
    case Node::Ge: return c >= 0;
    }
    return false;
}

// A SUBSTRING position or length: whole, and held well inside qint64 so the arithmetic on
// it cannot overflow (no text comes near the bounds).
std::optional<qint64> position(const Value &v)
{
    constexpr qint64 bound = qint64(1) << 53;
    switch (v.type) {
    case Value::Bool: return qint64(v.b);
    case Value::Int: return std::clamp(v.i, -bound, bound);
    case Value::Double:
        if (std::isnan(v.d))
            return std::nullopt;
        return qint64(std::clamp(std::trunc(v.d), double(-bound), double(bound)));
    default: return std::nullopt;
    }
}

Value evaluateFunction(const Node &node, const Context &ctx)
{
    // Arguments are evaluated lazily, so those after the first non-null one are never evaluated.
    if (node.func == Node::Coalesce) {
        for (const auto &kid : node.kids) {
            Value v = evaluate(*kid, ctx);
            if (!v.isNull())
                return v;
        }
        return Value::null();
    }
    // Every other function reads its first argument as text and yields null for a null argument;
    // the parser's argument counts guarantee kids[0], and kids[1] for SUBSTRING.
    const Value arg = evaluate(*node.kids[0], ctx);
    if (arg.isNull())
        return Value::null();
    const QString text = textOf(arg);
    switch (node.func) {
    case Node::Upper: return Value::text(text.toUpper());
    case Node::Lower: return Value::text(text.toLower());
    case Node::Trim: return Value::text(text.trimmed());
    case Node::LTrim: {
        qsizetype i = 0;
        while (i < text.size() && text[i].isSpace())
            ++i;
        return Value::text(text.mid(i));
    }
    case Node::RTrim: {
        qsizetype n = text.size();
        while (n > 0 && text[n - 1].isSpace())
            --n;
        return Value::text(text.left(n));
    }
    // QString::size counts UTF-16 code units, so a character outside the Basic Multilingual Plane
    // counts as 2.
    case Node::Length: return Value::integer(text.size());
    case Node::Substring: {
        const auto from0 = position(evaluate(*node.kids[1], ctx));
        if (!from0)
            return Value::null();
        qint64 from = *from0;
        qint64 length = text.size();
        if (node.kids.size() > 2) {
            const auto len = position(evaluate(*node.kids[2], ctx));
            if (!len)
                return Value::null();
            length = *len;
        }
        // SUBSTRING('abcdef', 0, 3): from 0 shortens the length to 3 + (0 - 1) = 2 and moves from
        // to 1, giving "ab".
        if (from < 1) {
            length += from - 1;   // positions before the first character count, as in SQL
            from = 1;
        }
        if (length <= 0)
            return Value::text(QString());
        // mid gives an empty text when from lies past the end.
        return Value::text(text.mid(from - 1, length));
    }
    case Node::Coalesce: break;
    }
    return Value::null();
}

Value evaluate(const Node &node, const Context &ctx)
{
    switch (node.kind) {
    case Node::Literal:
        return node.literal;
    case Node::Field:
        return fromStored(ctx.values[node.field], node.fieldType);
    case Node::Not:
        return Value::boolean(!truthy(evaluate(*node.kids[0], ctx)));
    // AND and OR stop at the first kid that decides the result, and every kid passes through
    // truthy, so a null operand counts as false.
    case Node::And:
        for (const auto &kid : node.kids)
            if (!truthy(evaluate(*kid, ctx)))
                return Value::boolean(false);
        return Value::boolean(true);
    case Node::Or:
        for (const auto &kid : node.kids)
            if (truthy(evaluate(*kid, ctx)))
                return Value::boolean(true);
        return Value::boolean(false);
    case Node::Negate: {
        Value v = evaluate(*node.kids[0], ctx);
        switch (v.type) {
        // Done as 0 - i through checkedInteger so that negating the smallest qint64 gives null
        // instead of overflowing.
        case Value::Int: return checkedInteger('-', 0, v.i);
        case Value::Bool: return Value::integer(-qint64(v.b));
        case Value::Double: return Value::real(-v.d);
        case Value::Cur: return checkedCurrency(v.c.negated());
        case Value::Str: {
            const auto d = numberFromText(v.s);
            return d ? Value::real(-*d) : Value::null();
        }
        default: return Value::null();
        }
    }
    case Node::Compare: {
        const auto c = compareValues(evaluate(*node.kids[0], ctx), evaluate(*node.kids[1], ctx), ctx.caseInsensitive);
        return Value::boolean(c && compareHolds(node.cmp, *c));
    }
    case Node::Arith:
        return arithmetic(node.op, evaluate(*node.kids[0], ctx), evaluate(*node.kids[1], ctx));
    case Node::Concat: {
        const Value a = evaluate(*node.kids[0], ctx), b = evaluate(*node.kids[1], ctx);
        if (a.isNull() || b.isNull())
            return Value::null();
        return Value::text(textOf(a) + textOf(b));
    }
    case Node::Like: {
        const Value a = evaluate(*node.kids[0], ctx), pattern = evaluate(*node.kids[1], ctx);
        if (a.isNull() || pattern.isNull())
            return Value::boolean(false);
        // The flag flips the match for NOT LIKE, but a null operand stays false even under NOT
        // LIKE.
        return Value::boolean(likeMatch(textOf(a), textOf(pattern), ctx.caseInsensitive) != node.negated);
    }
    case Node::In: {
        const Value a = evaluate(*node.kids[0], ctx);
        if (a.isNull())
            return Value::boolean(false);
        bool found = false;
        // kids[0] is the tested value and the rest are the list; the loop stops at the first equal
        // item. A null tested value is false for both IN and NOT IN.
        for (size_t k = 1; k < node.kids.size() && !found; ++k) {
            const auto c = compareValues(a, evaluate(*node.kids[k], ctx), ctx.caseInsensitive);
            found = c && *c == 0;
        }
        return Value::boolean(found != node.negated);
    }
    case Node::IsNull:
        return Value::boolean(evaluate(*node.kids[0], ctx).isNull() != node.negated);
    case Node::Function:
        return evaluateFunction(node, ctx);
    }
    return Value::null();
}

} // namespace

} // namespace filterexpression

using namespace filterexpression;

// The destructor is defined here, where Node is a complete type, as std::unique_ptr requires for
// destroying it.
FilterExpression::FilterExpression(std::unique_ptr<Node> root) : m_root(std::move(root)) {}
FilterExpression::~FilterExpression() = default;

std::unique_ptr<FilterExpression> FilterExpression::parse(const QString &text, const QList<FieldDef> &fields,
                                                          QString *error)
{
    // A local message always gives parseTree somewhere to write, and it is copied out only when
    // the caller passed a pointer.
    QString message;
    NodePtr root = parseTree(text, fields, &message);
    if (!root) {
        if (error)
            *error = message;
        return nullptr;
    }
    return std::unique_ptr<FilterExpression>(new FilterExpression(std::move(root)));
}

bool FilterExpression::matches(const QVariant *values, bool caseInsensitive) const
{
    // Each call evaluates the whole tree afresh, with no state kept between rows.
    return truthy(evaluate(*m_root, Context{values, caseInsensitive}));
}
