// FilterExpression: the tokenizer and the recursive-descent parser, one function per
// precedence level: OR < AND < NOT < comparison < + - || < * / < unary < primary.

#include "platform/FilterExpressionTree.h"

#include "platform/ServerDateTime.h"

namespace filterexpression {

namespace {

// Parsing and evaluating recurse once per level of nesting; this keeps the stack small
// whatever text a filter is given, far beyond what a real filter nests.
constexpr int MaxNesting = 128;

// ---------------------------------------------------------------- tokens

enum class Tok { End, Ident, Bracketed, String, DoubleQuoted, Number, Op, LParen, RParen, Comma };

// The tokenizer always ends the list with an End token, whose pos is one past the last character.
struct Token {
    Tok kind = Tok::End;
    QString text;
    int pos = 0;    // 1-based column, for messages
};

// QChar::isLetter accepts non-ASCII letters too, so field names such as "Größe" form one
// identifier; digits may follow the first character but not start it.
bool identStart(QChar c) { return c.isLetter() || c == u'_'; }
bool identPart(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

// Scans the text once from left to right and fills tokens, always appending a closing End. On the
// first bad character it writes a message with a 1-based position and returns false, leaving
// tokens incomplete.
bool tokenize(const QString &text, std::vector<Token> *tokens, QString *error)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    auto fail = [&](const QString &message, qsizetype at) {
        *error = QStringLiteral("%1 at position %2").arg(message).arg(at + 1);
        return false;
    };
    while (i < n) {
        const QChar c = text[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        Token tok;
        tok.pos = int(i + 1);
        if (identStart(c)) {
            const qsizetype start = i;
            while (i < n && identPart(text[i]))
                ++i;
            tok.kind = Tok::Ident;
            tok.text = text.mid(start, i - start);
        } else if (c.isDigit() || (c == u'.' && i + 1 < n && text[i + 1].isDigit())) {
            const qsizetype start = i;
            while (i < n && text[i].isDigit())
                ++i;
            if (i < n && text[i] == u'.') {
                ++i;
                while (i < n && text[i].isDigit())
                    ++i;
            }
            // The exponent is taken only when digits follow the e and its optional sign; otherwise
            // the e stays and the check below rejects it.
            if (i < n && (text[i] == u'e' || text[i] == u'E')) {
                qsizetype j = i + 1;
                if (j < n && (text[j] == u'+' || text[j] == u'-'))
                    ++j;
                if (j < n && text[j].isDigit()) {
                    i = j;
                    while (i < n && text[i].isDigit())
                        ++i;
                }
            }
            // A number that runs straight into a letter, digit or underscore is rejected, e.g.
            // "12abc" or "1e".
            if (i < n && identPart(text[i]))
                return fail(QStringLiteral("Malformed number"), start);
            tok.kind = Tok::Number;
            tok.text = text.mid(start, i - start);
        } else if (c == u'\'' || c == u'"') {
            // Quotes are escaped by doubling them.
            const qsizetype start = i++;
            QString value;
            bool closed = false;
            while (i < n) {
                if (text[i] == c) {
                    if (i + 1 < n && text[i + 1] == c) {
                        value += c;
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                value += text[i++];
            }
            if (!closed)
                return fail(QStringLiteral("Unterminated string"), start);
            tok.kind = c == u'\'' ? Tok::String : Tok::DoubleQuoted;
            tok.text = value;
        } else if (c == u'[') {
            const qsizetype start = i;
            const qsizetype close = text.indexOf(u']', i + 1);
            if (close < 0)
                return fail(QStringLiteral("Unterminated [field name]"), start);
            tok.kind = Tok::Bracketed;
            tok.text = text.mid(i + 1, close - i - 1).trimmed();
            i = close + 1;
        } else if (c == u'(') {
            tok.kind = Tok::LParen;
            ++i;
        } else if (c == u')') {
            tok.kind = Tok::RParen;
            ++i;
        } else if (c == u',') {
            tok.kind = Tok::Comma;
            ++i;
        } else {
            // Two-character operators are tried first, so "<=" is not split into "<" and "=".
            static const char *const ops[] = {"<>", "<=", ">=", "!=", "||", "=", "<", ">", "+", "-", "*", "/"};
            bool matched = false;
            for (const char *op : ops) {
                const QLatin1String opText(op);
                if (text.mid(i, opText.size()) == opText) {
                    tok.kind = Tok::Op;
                    tok.text = opText;
                    i += opText.size();
                    matched = true;
                    break;
                }
            }
            if (!matched)
                return fail(QStringLiteral("Unexpected character '%1'").arg(c), i);
        }
        tokens->push_back(std::move(tok));
    }
    Token end;
    end.pos = int(n + 1);
    tokens->push_back(end);
    return true;
}


// The argument bounds are checked after the closing parenthesis: IFNULL takes exactly two
// arguments, COALESCE one to 64, and SUBSTR and LEN are aliases of SUBSTRING and LENGTH.
struct FunctionInfo { const char *name; Node::Func func; int minArgs; int maxArgs; };
constexpr FunctionInfo functions[] = {
    {"UPPER", Node::Upper, 1, 1}, {"LOWER", Node::Lower, 1, 1}, {"TRIM", Node::Trim, 1, 1},
    {"LTRIM", Node::LTrim, 1, 1}, {"RTRIM", Node::RTrim, 1, 1}, {"SUBSTRING", Node::Substring, 2, 3},
    {"SUBSTR", Node::Substring, 2, 3}, {"LENGTH", Node::Length, 1, 1}, {"LEN", Node::Length, 1, 1},
    {"IFNULL", Node::Coalesce, 2, 2}, {"COALESCE", Node::Coalesce, 1, 64},
};

// Holds the token list, the read position, the recursion depth and the first error. Every parse
// function returns null on failure after recording the message through failAt, and each caller
// passes that null straight up.
class Parser {
public:
    Parser(std::vector<Token> tokens, const QList<FieldDef> &fields) : m_tokens(std::move(tokens)), m_fields(fields) {}

    // Tokens left over after a complete expression are an error, e.g. "a = 1 b" reports
    // "Unexpected 'b'".
    NodePtr parseAll(QString *error)
    {
        NodePtr root = parseOr();
        if (root && peek().kind != Tok::End)
            root = failAt(peek(), QStringLiteral("Unexpected '%1'").arg(describe(peek())));
        if (!root)
            *error = m_error;
        return root;
    }

private:
    // Positions past the end clamp to the last token, which is always End, so looking ahead never
    // reads out of range.
    const Token &peek(int ahead = 0) const
    {
        const size_t at = std::min(m_pos + size_t(ahead), m_tokens.size() - 1);
        return m_tokens[at];
    }
    // Never advances past End, so repeated takes at the end keep returning End; the returned
    // reference stays valid because m_tokens is never modified.
    const Token &take() { const Token &t = peek(); if (m_pos < m_tokens.size() - 1) ++m_pos; return t; }

    static QString describe(const Token &t)
    {
        switch (t.kind) {
        case Tok::End: return QStringLiteral("end of text");
        case Tok::LParen: return QStringLiteral("(");
        case Tok::RParen: return QStringLiteral(")");
        case Tok::Comma: return QStringLiteral(",");
        default: return t.text;
        }
    }

    // Only the first message is kept, since every enclosing level also fails on the way out; it
    // always returns null so callers can write "return failAt(...)".
    NodePtr failAt(const Token &t, const QString &message)
    {
        if (m_error.isEmpty())
            m_error = QStringLiteral("%1 at position %2").arg(message).arg(t.pos);
        return nullptr;
    }

    // Keywords match only identifier tokens, without regard to case, so a bracketed [And] or a
    // quoted "and" is never taken as a keyword.
    bool isKeyword(const Token &t, const char *word) const
    {
        return t.kind == Tok::Ident && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }
    bool isOp(const Token &t, const char *op) const { return t.kind == Tok::Op && t.text == QLatin1String(op); }

    // Null when the node nests too deeply to evaluate safely.
    NodePtr withinNesting(NodePtr node, const Token &at)
    {
        if (node && node->depth > MaxNesting)
            return failAt(at, QStringLiteral("Expression nested too deeply"));
        return node;
    }

    // Builds the node with both operands attached, then applies the depth limit at the operator's
    // token.
    NodePtr binary(Node::Kind kind, NodePtr left, NodePtr right, const Token &at)
    {
        auto node = Node::make(kind);
        node->add(std::move(left));
        node->add(std::move(right));
        return withinNesting(std::move(node), at);
    }

    // Counts the parser's own recursion: "((((" and "not not not" nest without building
    // a node per level.
    class Nesting {
    public:
        // The level rises for the object's scope and falls on every return path.
        explicit Nesting(int &level) : m_level(level) { ++m_level; }
        ~Nesting() { --m_level; }
        bool tooDeep() const { return m_level > MaxNesting; }
    private:
        int &m_level;
    };

    // One node for a whole chain of ORs or ANDs: a long generated list of alternatives
    // ("(Id = 1) or (Id = 2) or ...") stays flat.
    NodePtr parseChain(Node::Kind kind, const char *keyword, NodePtr (Parser::*operand)())
    {
        // A single operand is returned without a wrapping node; the depth limit is checked once
        // for the whole chain.
        NodePtr first = (this->*operand)();
        if (!first || !isKeyword(peek(), keyword))
            return first;
        auto node = Node::make(kind);
        node->add(std::move(first));
        while (isKeyword(peek(), keyword)) {
            take();
            NodePtr next = (this->*operand)();
            if (!next)
                return nullptr;
            node->add(std::move(next));
        }
        return withinNesting(std::move(node), peek());
    }

    NodePtr parseOr() { return parseChain(Node::Or, "OR", &Parser::parseAnd); }
    NodePtr parseAnd() { return parseChain(Node::And, "AND", &Parser::parseNot); }

    NodePtr parseNot()
    {
        // Parentheses come back here through parseOr, so each "(" raises the level as well as each
        // NOT.
        const Nesting nesting(m_nesting);
        if (nesting.tooDeep())
            return failAt(peek(), QStringLiteral("Expression nested too deeply"));
        if (isKeyword(peek(), "NOT")) {
            const Token at = take();
            NodePtr operand = parseNot();
            if (!operand)
                return nullptr;
            auto node = Node::make(Node::Not);
            node->add(std::move(operand));
            return withinNesting(std::move(node), at);
        }
        return parseComparison();
    }

    // At most one comparison per level: in "a = b = c" the second '=' is left over, and parseAll
    // rejects it.
    NodePtr parseComparison()
    {
        NodePtr left = parseAdditive();
        if (!left)
            return nullptr;
        const Token &t = peek();
        if (t.kind == Tok::Op) {
            static const std::pair<const char *, Node::Cmp> cmps[] = {
                {"=", Node::Eq}, {"<>", Node::Ne}, {"!=", Node::Ne}, {"<", Node::Lt},
                {"<=", Node::Le}, {">", Node::Gt}, {">=", Node::Ge}};
            for (const auto &[text, cmp] : cmps) {
                if (isOp(t, text)) {
                    const Token at = take();
                    NodePtr right = parseAdditive();
                    if (!right)
                        return nullptr;
                    auto node = binary(Node::Compare, std::move(left), std::move(right), at);
                    if (node)
                        node->cmp = cmp;
                    return node;
                }
            }
            return left;
        }
        if (isKeyword(t, "IS")) {
            const Token at = take();
            auto node = Node::make(Node::IsNull);
            if (isKeyword(peek(), "NOT")) {
                take();
                node->negated = true;
            }
            if (!isKeyword(peek(), "NULL"))
                return failAt(peek(), QStringLiteral("Expected NULL after IS"));
            take();
            node->add(std::move(left));
            return withinNesting(std::move(node), at);
        }
        bool negated = false;
        // NOT is consumed here only when LIKE or IN follows, so in other positions it stays for
        // parseAll to reject.
        if (isKeyword(t, "NOT") && (isKeyword(peek(1), "LIKE") || isKeyword(peek(1), "IN"))) {
            take();
            negated = true;
        }
        if (isKeyword(peek(), "LIKE")) {
            const Token at = take();
            NodePtr pattern = parseAdditive();
            if (!pattern)
                return nullptr;
            auto node = binary(Node::Like, std::move(left), std::move(pattern), at);
            if (node)
                node->negated = negated;
            return node;
        }
        if (isKeyword(peek(), "IN")) {
            const Token at = take();
            // The list needs at least one item; "in ()" fails when parseAdditive meets the ")".
            if (peek().kind != Tok::LParen)
                return failAt(peek(), QStringLiteral("Expected ( after IN"));
            take();
            auto node = Node::make(Node::In);
            node->negated = negated;
            node->add(std::move(left));
            do {
                NodePtr item = parseAdditive();
                if (!item)
                    return nullptr;
                node->add(std::move(item));
            } while (peek().kind == Tok::Comma && (take(), true));
            if (peek().kind != Tok::RParen)
                return failAt(peek(), QStringLiteral("Expected ) to close IN list"));
            take();
            return withinNesting(std::move(node), at);
        }
        return left;
    }

    NodePtr parseAdditive()
    {
        NodePtr left = parseMultiplicative();
        // The loop makes the operators left-associative: "a - b - c" is (a - b) - c. The node
        // keeps only the operator's first character.
        while (left && (isOp(peek(), "+") || isOp(peek(), "-") || isOp(peek(), "||"))) {
            const Token at = take();
            NodePtr right = parseMultiplicative();
            if (!right)
                return nullptr;
            if (at.text == u"||") {
                left = binary(Node::Concat, std::move(left), std::move(right), at);
            } else {
                left = binary(Node::Arith, std::move(left), std::move(right), at);
                if (left)
                    left->op = char(at.text[0].unicode());
            }
        }
        return left;
    }

    NodePtr parseMultiplicative()
    {
        NodePtr left = parseUnary();
        while (left && (isOp(peek(), "*") || isOp(peek(), "/"))) {
            const Token at = take();
            NodePtr right = parseUnary();
            if (!right)
                return nullptr;
            left = binary(Node::Arith, std::move(left), std::move(right), at);
            if (left)
                left->op = char(at.text[0].unicode());
        }
        return left;
    }

    NodePtr parseUnary()
    {
        // A unary plus returns its operand unchanged. The Nesting guard stops a long run of signs
        // from recursing without limit.
        if (isOp(peek(), "-") || isOp(peek(), "+")) {
            const Nesting nesting(m_nesting);
            if (nesting.tooDeep())
                return failAt(peek(), QStringLiteral("Expression nested too deeply"));
            const Token at = take();
            NodePtr operand = parseUnary();
            if (!operand || at.text != u"-")
                return operand;
            // A minus on a numeric literal is folded into it: i, d and the exact amount are all
            // negated, because evaluation reads whichever one the type selects. When the amount
            // cannot be negated, the literal drops its exact amount and falls back to the number.
            if (operand->kind == Node::Literal
                && (operand->literal.type == Value::Int || operand->literal.type == Value::Double)) {
                // A literal's digits are never negative, so the sign flips without overflow.
                Value &v = operand->literal;
                v.i = -v.i;
                v.d = -v.d;
                if (const auto c = v.c.negated())
                    v.c = *c;
                else
                    v.exactCurrency = false;
                return operand;
            }
            auto node = Node::make(Node::Negate);
            node->add(std::move(operand));
            return withinNesting(std::move(node), at);
        }
        return parsePrimary();
    }

    // Stores the field's index and declared type; fromStored uses the type to convert the row
    // value.
    NodePtr fieldNode(int field)
    {
        auto node = Node::make(Node::Field);
        node->field = field;
        node->fieldType = m_fields[field].type;
        return node;
    }

    // Returns the first field whose name matches without regard to case, or -1 when no field does.
    int fieldIndex(const QString &name) const
    {
        for (int i = 0; i < m_fields.size(); ++i)
            if (m_fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }

    static NodePtr literal(Value value)
    {
        auto node = Node::make(Node::Literal);
        node->literal = std::move(value);
        return node;
    }

    // The text stays a string value; a valid date, when it parses as one, is attached next to it.
    static NodePtr textLiteral(const QString &text)
    {
        Value v = Value::text(text);
        // Read once here, so a DateTime comparison does not parse the text for every row.
        const QDateTime dt = parseServerDateTime(text);
        if (dt.isValid()) {
            v.dt = dt;
            v.hasDate = true;
        }
        return literal(std::move(v));
    }

    NodePtr parsePrimary()
    {
        // The token is consumed first, so error positions refer to the token that did not fit.
        const Token t = take();
        switch (t.kind) {
        case Tok::Number: {
            Value v;
            bool ok = false;
            // A number without '.' or 'e' is tried as an integer; one too large for qint64 falls
            // back to a double, so 99999999999999999999 becomes a real literal.
            const bool integral = !t.text.contains(u'.') && !t.text.contains(u'e', Qt::CaseInsensitive);
            if (integral) {
                v = Value::integer(t.text.toLongLong(&ok));
            }
            if (!ok)
                v = Value::real(t.text.toDouble(&ok));
            if (!ok)
                return failAt(t, QStringLiteral("Malformed number '%1'").arg(t.text));
            // An exact decimal is attached whenever the digits parse as an amount, whatever the
            // numeric type; toCurrency reads it instead of the number.
            if (const auto exact = Currency::parse(t.text)) {
                v.c = *exact;
                v.exactCurrency = true;
            }
            return literal(std::move(v));
        }
        case Tok::String:
            return textLiteral(t.text);
        case Tok::DoubleQuoted: {
            // "Name" means the field when such a field exists and the string otherwise, so adding
            // a field can change what an existing filter compares against.
            const int field = fieldIndex(t.text);
            return field >= 0 ? fieldNode(field) : textLiteral(t.text);
        }
        case Tok::Bracketed: {
            const int field = fieldIndex(t.text);
            if (field < 0)
                return failAt(t, QStringLiteral("Unknown field '%1'").arg(t.text));
            return fieldNode(field);
        }
        case Tok::LParen: {
            // Parentheses produce no node of their own, only the inner expression; their depth is
            // counted in parseNot.
            NodePtr inner = parseOr();
            if (!inner)
                return nullptr;
            if (peek().kind != Tok::RParen)
                return failAt(peek(), QStringLiteral("Expected ) but found '%1'").arg(describe(peek())));
            take();
            return inner;
        }
        case Tok::Ident: {
            if (isKeyword(t, "TRUE") || isKeyword(t, "FALSE"))
                return literal(Value::boolean(isKeyword(t, "TRUE")));
            if (isKeyword(t, "NULL"))
                return literal(Value::null());
            // An identifier directly followed by "(" is always read as a function call, never as a
            // field.
            if (peek().kind == Tok::LParen)
                return parseFunction(t);
            // A reserved word in operand position is an error, e.g. "a = and".
            static const char *const reserved[] = {"AND", "OR", "NOT", "LIKE", "IS", "IN"};
            for (const char *word : reserved)
                if (isKeyword(t, word))
                    return failAt(t, QStringLiteral("Unexpected '%1'").arg(t.text));
            const int field = fieldIndex(t.text);
            if (field < 0)
                return failAt(t, QStringLiteral("Unknown field '%1'").arg(t.text));
            return fieldNode(field);
        }
        default:
            return failAt(t, QStringLiteral("Unexpected '%1'").arg(describe(t)));
        }
    }

    NodePtr parseFunction(const Token &name)
    {
        const FunctionInfo *info = nullptr;
        // Names are matched without regard to case, and each name in the table is distinct, so at
        // most one entry matches.
        for (const auto &f : functions)
            if (isKeyword(name, f.name))
                info = &f;
        if (!info)
            return failAt(name, QStringLiteral("Unknown function '%1'").arg(name.text));
        // parsePrimary only calls this after peeking the "(" that is consumed here.
        take();   // (
        auto node = Node::make(Node::Function);
        node->func = info->func;
        if (peek().kind != Tok::RParen) {
            do {
                // Each argument is a full expression, so "UPPER(a or b)" parses; an empty call
                // such as "LEN()" parses with no arguments and fails the count check below.
                NodePtr arg = parseOr();
                if (!arg)
                    return nullptr;
                node->add(std::move(arg));
            } while (peek().kind == Tok::Comma && (take(), true));
        }
        if (peek().kind != Tok::RParen)
            return failAt(peek(), QStringLiteral("Expected ) to close %1(").arg(name.text));
        take();
        const int count = int(node->kids.size());
        if (count < info->minArgs || count > info->maxArgs)
            return failAt(name, QStringLiteral("Wrong number of arguments for %1").arg(name.text));
        return withinNesting(std::move(node), name);
    }

    std::vector<Token> m_tokens;
    size_t m_pos = 0;
    int m_nesting = 0;
    // A reference: the field list must outlive the parser, which it does within parseTree.
    const QList<FieldDef> &m_fields;
    QString m_error;
};

} // namespace

NodePtr parseTree(const QString &text, const QList<FieldDef> &fields, QString *error)
{
    std::vector<Token> tokens;
    if (!tokenize(text, &tokens, error))
        return nullptr;
    // Only the End token was produced, i.e. the text was empty or white space.
    if (tokens.size() == 1) {
        *error = QStringLiteral("Empty filter expression");
        return nullptr;
    }
    Parser parser(std::move(tokens), fields);
    return parser.parseAll(error);
}

} // namespace filterexpression
