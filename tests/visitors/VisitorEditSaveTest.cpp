// Saving a visitor through the edit module against the fake server: the headers in order, the
// photo upload after the update with the id the server gave, the shared client left as it
// was, and the address look-up.

#include "VisitorsFixture.h"

#include "VisitorEditResources.h"
#include "VisitorResources.h"
#include "core/RestClientMain.h"
#include "platform/RestClient.h"
#include "visitors/VisitorPhotoUpload.h"
#include "visitors/uDmVisitorEdit.h"

#include <QImage>

#include <tuple>

#include <gtest/gtest.h>

namespace {

class VisitorEditSaveTest : public visitorstest::VisitorsFixture {
protected:
    void SetUp() override
    {
        VisitorsFixture::SetUp();
        login();
        // The edit module is created after login. In TearDown it is destroyed before the fixture's
        // own teardown.
        edit = std::make_unique<TdmVisitorEdit>();
    }
    void TearDown() override
    {
        edit.reset();
        VisitorsFixture::TearDown();
    }

    // The first callback receives the visitor id and records how many SetVisitorImage requests the
    // server had seen at that moment, which lets a test prove the id arrives before any upload.
    // The second callback receives the outcome.
    TVisitorSaveOutcome save(const TVisitorUpdateInput &input, const QByteArray &photo, QList<QString> *steps = nullptr)
    {
        std::optional<TVisitorSaveOutcome> outcome;
        edit->VisitorUpdate(
            input, photo,
            [&](int id) {
                if (steps)
                    steps->append(QStringLiteral("id %1, uploads so far %2").arg(id).arg(requestCount("SetVisitorImage")));
            },
            [&](const TVisitorSaveOutcome &o) { outcome = o; });
        EXPECT_TRUE(testsupport::waitUntil([&] { return outcome.has_value(); }));
        // If waitUntil times out, a fixed fallback outcome is returned so the failed wait is
        // already reported and the caller still gets a value.
        return outcome.value_or(TVisitorSaveOutcome{true, false, 0});
    }

    static QByteArray photo()
    {
        QImage image(VisitorPhotoWidth, VisitorPhotoHeight, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        return EncodeVisitorPhoto(image);
    }

    std::unique_ptr<TdmVisitorEdit> edit;
};

} // namespace

TEST_F(VisitorEditSaveTest, WithoutAPhotoOnlyTheVisitorIsSent)
{
    TVisitorUpdateInput input;
    input.Lastname = QStringLiteral("Bakker");
    // The '&' in the e-mail and the CRLF in the notes must both reach the server intact. The raw
    // notes header shows the CRLF travelling as %0D%0A.
    input.Email = QStringLiteral("a&b@example.nl");
    input.Notes = QStringLiteral("regel een\r\nregel twee");
    const TVisitorSaveOutcome outcome = save(input, {});
    EXPECT_FALSE(outcome.Failed);
    EXPECT_TRUE(outcome.Sent);
    ASSERT_GT(outcome.VisitorId, 0);
    EXPECT_EQ(requestCount("UpdateVisitor"), 1);
    EXPECT_EQ(requestCount("SetVisitorImage"), 0);
    const FakeVisitor *visitor = findVisitor(server->state(), outcome.VisitorId);
    ASSERT_TRUE(visitor);
    EXPECT_EQ(visitor->email, input.Email);
    EXPECT_EQ(visitor->notes, input.Notes) << "the memo's line breaks travel encoded";
    EXPECT_EQ(server->requestsFor(QStringLiteral("UpdateVisitor")).last().rawHeader("notes"),
              QByteArray("regel%20een%0D%0Aregel%20twee"));

    // The headers leave in the server's order.
    const RecordedRequest sent = server->requestsFor(QStringLiteral("UpdateVisitor")).last();
    // The sent headers are filtered to the names VisitorUpdateHeaders yields. Extra transport
    // headers are ignored, so only the relative order is compared.
    QStringList order;
    for (const auto &[name, value] : VisitorUpdateHeaders(input))
        order << name;
    QStringList seen;
    for (const HttpHeader &header : sent.headers) {
        if (order.contains(QString::fromLatin1(header.first)))
            seen << QString::fromLatin1(header.first);
    }
    EXPECT_EQ(seen, order);
}

TEST_F(VisitorEditSaveTest, APhotoGoesUpAfterTheUpdateWithTheNewIdAndLeavesTheClientAsItWas)
{
    RestClient *client = mainRestClient();
    ASSERT_TRUE(client);
    // Content type and accept are recorded before the save. The upload changes Accept to
    // multipart/form-data, and both values must be restored afterwards.
    const QString contentType = client->contentType();
    const QString accept = client->accept();

    TVisitorUpdateInput input;
    input.Lastname = QStringLiteral("Visser");
    QList<QString> steps;
    const QByteArray jpeg = photo();
    const TVisitorSaveOutcome outcome = save(input, jpeg, &steps);
    ASSERT_FALSE(outcome.Failed);
    // The single step shows zero uploads when the id arrived, so the id came before the photo
    // upload. That upload then carries the new id and the extension "jpg".
    EXPECT_EQ(steps, QList<QString>{QStringLiteral("id %1, uploads so far 0").arg(outcome.VisitorId)});
    const QList<RecordedRequest> uploads = server->requestsFor(QStringLiteral("SetVisitorImage"));
    ASSERT_EQ(uploads.size(), 1);
    EXPECT_EQ(uploads.first().header(QStringLiteral("visitorId")), QString::number(outcome.VisitorId));
    EXPECT_EQ(uploads.first().header(QStringLiteral("extension")), QStringLiteral("jpg"));
    EXPECT_EQ(uploads.first().rawHeader("Accept"), QByteArray("multipart/form-data"));
    EXPECT_EQ(findVisitor(server->state(), outcome.VisitorId)->photoJpeg, jpeg);

    EXPECT_EQ(client->contentType(), contentType);
    EXPECT_EQ(client->accept(), accept);
}

TEST_F(VisitorEditSaveTest, AFailedUpdateSendsNoPhotoAndAFailedUploadStillNamesTheVisitor)
{
    TVisitorUpdateInput input;
    input.Lastname = QStringLiteral("Smit");
    // When the update answers 500, the id callback never runs and no upload is attempted.
    server->script500(QStringLiteral("UpdateVisitor"));
    QList<QString> steps;
    TVisitorSaveOutcome outcome = save(input, photo(), &steps);
    EXPECT_TRUE(outcome.Failed);
    EXPECT_TRUE(steps.isEmpty());
    EXPECT_EQ(requestCount("SetVisitorImage"), 0);

    // steps is not cleared here; it was empty after the first save, so size 1 means the id
    // callback ran once before the upload failed. The outcome still carries that id.
    server->script500(QStringLiteral("SetVisitorImage"));
    outcome = save(input, photo(), &steps);
    EXPECT_TRUE(outcome.Failed);
    EXPECT_EQ(steps.size(), 1) << "the id came before the upload failed";
    EXPECT_GT(outcome.VisitorId, 0);
}

TEST_F(VisitorEditSaveTest, TheLookUpReportsOnlyAnAddressThatCame)
{
    std::optional<std::tuple<bool, QString, QString>> answer;
    auto lookUp = [&](const char *postcode, const char *number) {
        // answer is reset before each call so the wait cannot be satisfied by the previous result.
        answer.reset();
        edit->AddressLookUp(QString::fromLatin1(postcode), QString::fromLatin1(number),
                            [&](bool found, const QString &city, const QString &street) { answer = {found, city, street}; });
        EXPECT_TRUE(testsupport::waitUntil([&] { return answer.has_value(); }));
    };
    lookUp("9711LM", "12");
    EXPECT_EQ(*answer, std::make_tuple(true, QStringLiteral("Groningen"), QStringLiteral("Grote Markt")));
    // An unknown postcode reports not found with empty city and street. Each look-up request
    // carries countryId "nl".
    lookUp("0000XX", "1");
    EXPECT_EQ(*answer, std::make_tuple(false, QString(), QString())) << "not the previous answer";
    EXPECT_EQ(server->requestsFor(QStringLiteral("AddressLookUp")).last().header(QStringLiteral("countryId")),
              QStringLiteral("nl"));
}
