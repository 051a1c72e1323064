#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

// One counted payment row of a cash book, as the till sent it.
struct FakeCashBookPayment
{
    int paymentTypeId = 0;
    QString amount;              // decimal text, "12.50"
    QString theoreticalAmount;
};

// A till's cash count for a period. Amounts are kept as the decimal text the till sent.
struct FakeCashBook
{
    int id = 0;
    int tilloraId = 0;
    int accountId = 0;
    QDateTime datumVan;          // wall clock
    QDateTime datumTot;
    QString kasBegin = QStringLiteral("0.00");
    QString kasEind = QStringLiteral("0.00");
    QString kasBedrag = QStringLiteral("0.00");
    QString kasVerschilBegin = QStringLiteral("0.00");
    QString kasVerschilEind = QStringLiteral("0.00");
    QString kasVerschilSaldo = QStringLiteral("0.00");
    QString kasOmzet = QStringLiteral("0.00");
    QString theoretischeOmzet = QStringLiteral("0.00");
    QString notities;
    bool closed = false;
    QList<int> begin = QList<int>(12, 0);   // counts of 200 ... 0.05
    QList<int> end = QList<int>(12, 0);
    QList<FakeCashBookPayment> payments;
    // The "payments" form field exactly as it arrived, for tests that check the till's order.
    QByteArray paymentsJson;
};

// The count suffixes in the order of FakeCashBook::begin and ::end.
inline const QStringList &fakeCashCountSuffixes()
{
    static const QStringList suffixes = {QStringLiteral("200"), QStringLiteral("100"), QStringLiteral("50"),
                                         QStringLiteral("20"),  QStringLiteral("10"),  QStringLiteral("5"),
                                         QStringLiteral("2"),   QStringLiteral("1"),   QStringLiteral("050"),
                                         QStringLiteral("020"), QStringLiteral("010"), QStringLiteral("005")};
    return suffixes;
}
