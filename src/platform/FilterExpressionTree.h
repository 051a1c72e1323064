#pragma once

// Internal to FilterExpression: the parsed tree and the values it evaluates to.

#include "platform/Currency.h"
#include "platform/FilterExpression.h"

#include <QDateTime>
#include <algorithm>
#include <memory>
#include <vector>

namespace filterexpression {

// What evaluating a node gives: a literal, a field's stored value or a computed result.
struct Value {
    enum Type : quint8 { Null, Bool, Int, Double, Cur, Str, Date };
    Type type = Null;
    bool b = false;
    qint64 i = 0;
    double d = 0;
    Currency c;
    bool exactCurrency = false;     // a numeric literal's exact decimal, for Currency comparisons
    QString s;
    QDateTime dt;
    bool hasDate = false;           // a text that reads as a server date-time

    static Value null() { return {}; }
    static Value boolean(bool v) { Value r; r.type = Bool; r.b = v; return r; }
    static Value integer(qint64 v) { Value r; r.type = Int; r.i = v; return r; }
    static Value real(double v) { Value r; r.type = Double; r.d = v; return r; }
    static Value currency(Currency v) { Value r; r.type = Cur; r.c = v; return r; }
    static Value text(QString v) { Value r; r.type = Str; r.s = std::move(v); return r; }
    static Value date(QDateTime v) { Value r; r.type = Date; r.dt = std::move(v); return r; }

    bool isNull() const { return type == Null; }
    bool isNumeric() const { return type == Bool || type == Int || type == Double; }
};

} // namespace filterexpression

struct FilterExpression::Node {
    enum Kind { Literal, Field, Not, Negate, And, Or, Compare, Arith, Concat, Like, In, IsNull, Function };
    enum Cmp { Eq, Ne, Lt, Le, Gt, Ge };
    enum Func { Upper, Lower, Trim, LTrim, RTrim, Substring, Length, Coalesce };

    Kind kind = Literal;
    filterexpression::Value literal;
    int field = -1;
    FieldType fieldType = FieldType::String;
    Cmp cmp = Eq;
    char op = '+';
    bool negated = false;       // NOT LIKE, NOT IN, IS NOT NULL
    Func func = Upper;
    std::vector<std::unique_ptr<Node>> kids;     // AND and OR hold a whole chain, not a pair
    int depth = 1;                               // levels below and including this node

    void add(std::unique_ptr<Node> kid)
    {
        depth = std::max(depth, kid->depth + 1);
        kids.push_back(std::move(kid));
    }

    static std::unique_ptr<Node> make(Kind kind)
    {
        auto node = std::make_unique<Node>();
        node->kind = kind;
        return node;
    }
};

namespace filterexpression {

using Node = FilterExpression::Node;
using NodePtr = std::unique_ptr<Node>;

// Null on a syntax error or an unknown field or function, with a message naming the
// position (1-based).
NodePtr parseTree(const QString &text, const QList<FieldDef> &fields, QString *error);

} // namespace filterexpression
