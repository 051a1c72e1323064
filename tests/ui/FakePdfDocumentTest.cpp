// The invoices and e-tickets the fake server hands out are documents the till's PDF engine
// reads: one page with the lines in it, also lines with the characters PDF strings escape.

#include "FakePdf.h"

#include <QBuffer>
#include <QPdfDocument>
#include <QPdfSelection>
#include <gtest/gtest.h>

TEST(FakePdfDocument, TheEngineReadsItsPageAndLines)
{
    QByteArray bytes = fakePdfDocument(QStringLiteral("Factuur"), {QStringLiteral("2 x Hamlet (Volwassene)  65.00"),
                                                                 QStringLiteral("Pad C:\\kassa")});
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    ASSERT_EQ(document.status(), QPdfDocument::Status::Ready);
    ASSERT_EQ(document.pageCount(), 1);
    const QString text = document.getAllText(0).text();
    EXPECT_TRUE(text.contains(QStringLiteral("Factuur"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Hamlet (Volwassene)"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("C:\\kassa"))) << text.toStdString();
}
