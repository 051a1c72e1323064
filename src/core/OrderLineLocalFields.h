#pragma once

// What the till knows of an order line that the server's lines do not carry: the check mark,
// the card flags and messages the card dialogs set (validated, charged, a charge whose outcome
// is unknown), and the card code and reference a dialog wrote before the server knew them.
// Every refill of the order lines from an answer (an added line, a voucher choice, a ticket
// type change, a delete, a book-back, a reload) replaces the rows; these values are taken
// before and put back by order-line id after, so a charged card never looks unvalidated or
// uncharged and is never charged again.

#include <QHash>
#include <QString>
#include <QStringList>
#include <QList>
#include <QVariant>

class MemTable;

class TOrderLineLocalFields {
public:
    // Fields the server never fills: the till's value always stands.
    static const QStringList &OwnFields();
    // Fields the server may fill: its value stands, an empty one is taken from the till.
    static const QStringList &SharedFields();

    // Remembers the values of every line of the table (all rows, whatever filter it has).
    void Take(const MemTable &lines);
    // Puts the remembered values back on the lines with the same OrderItemId; lines the
    // server added keep what the fill gave them. Returns the number of lines restored.
    int Restore(MemTable &lines) const;
    bool IsEmpty() const { return m_byId.isEmpty(); }

private:
    // Where a line's values stand in m_values, and the row's revision when they were taken: a
    // row that still has that revision still has those values, and is not looked at again.
    struct TTaken {
        quint64 Revision = 0;
        qsizetype First = 0;
    };
    // The kept fields the table has (own fields first), by name; values go by this order.
    QStringList m_names;
    int m_ownCount = 0;
    QHash<qint64, TTaken> m_byId;
    QVariantList m_values;      // m_names.size() per line
};
