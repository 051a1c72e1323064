/*
 * Drives the PDF viewer form and its helper functions through gtest. The fixture installs
 * FakePdfPlatform with setPdfViewerPlatform before any viewer opens, and TearDown restores the
 * previous platform. Under the fake, printing lands in a PDF file in a temporary folder, the print
 * and save dialogs answer from its fields, and hand-offs to the system are only recorded. Tests
 * open documents through the host form's ShowPDFDocument, click widgets with QTest, then check
 * widget state, collected notifications and output files. PrintedPages reads printed output back
 * by its page colours. Parameterised suites test the pure parts: rotation mapping, link policy,
 * word ranges and print plans.
 */
#include "PdfTestDocuments.h"
#include "core/ExternalDocument.h"
#include "core/PdfLinkPolicy.h"
#include "core/PdfPageLinks.h"
#include "ui/PdfPageView.h"
#include "ui/PdfPrinting.h"
#include "ui/PdfViewerPlatform.h"
#include "ui/TLComponents.h"
#include "core/uCommon.h"
#include "core/uDmHelper.h"
#include "ui/uFormPDFViewer.h"
#include "ui/uSimpleTextDialog.h"
#include "platform/Clock.h"
#include "platform/MemTable.h"
#include "platform/TMsg.h"
#include "support/TestSupport.h"
#include "support/WidgetTestSupport.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPdfDocument>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

using testsupport::HostForm;
using testsupport::processDeferredDeletes;

// The rotation by its degrees in test output (ADL finds it beside Qt's enum, in the global namespace).
void PrintTo(TPdfRotation rotation, std::ostream *os) { *os << PdfRotationDegrees(rotation) << " degrees"; }

namespace {

// Returns only the permission bits of path from POSIX stat, e.g. 0700 for an owner-only folder. A
// failed stat gives 0, so a missing file never matches an expected mode.
unsigned FileMode(const QString &path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    // The 0777 mask drops the file-type bits and the setuid, setgid and sticky bits, leaving just
    // the read, write and execute triplets.
    return info.st_mode & 0777;
}

// Prints to PDF files instead of printers, answers the dialogs as scripted and records what
// the viewer hands to the system.
class FakePdfPlatform final : public TPdfViewerPlatform {
public:
    // What PrinterNames reports as installed; tests fill it to simulate the till's printers.
    QStringList Printers;
    // Both SelectPrinter and AskPrintOptions send output here, so every print path writes this one
    // PDF file; SetUp points it into the test's temporary folder.
    QString OutputFile;
    // Stays empty unless SelectPrinter ran, which lets a test prove that direct printing never
    // picked a printer.
    QString SelectedPrinter;
    // The print dialog's answer.
    bool AcceptPrint = true;
    // Only a positive FromPage sets a page range; ToPage is read only in that case.
    int FromPage = 0; // 0: all pages
    int ToPage = 0;
    int Copies = 1;
    bool Collate = false;
    // -1 until AskPrintOptions runs, so a test can tell whether the print dialog was ever asked.
    int DialogPageCount = -1;
    // Handed as it stands to the save callback; the test chooses where Save As writes.
    QString SaveFileName;
    // Every URL passed to OpenWithSystem, in call order.
    QList<QUrl> Opened;

    QStringList PrinterNames() override { return Printers; }
    // Records the chosen name but still turns the printer into a PDF file writer, so a direct
    // print can be read back with PrintedPages.
    void SelectPrinter(QPrinter &printer, const QString &name) override
    {
        SelectedPrinter = name;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(OutputFile);
    }
    // Calls done before returning, so the viewer's continuation after the dialog runs inside the
    // same click. Tests can check output right after mouseClick.
    void AskPrintOptions(QPrinter &printer, QWidget *, int pageCount, std::function<void(bool)> done) override
    {
        DialogPageCount = pageCount;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(OutputFile);
        if (FromPage > 0) {
            printer.setPrintRange(QPrinter::PageRange);
            printer.setFromTo(FromPage, ToPage);
        }
        printer.setCopyCount(Copies);
        printer.setCollateCopies(Collate);
        done(AcceptPrint);
    }
    void AskSaveFileName(QWidget *, std::function<void(const QString &)> done) override { done(SaveFileName); }
    // Always reports success, so the viewer carries on as if the system had opened the URL.
    bool OpenWithSystem(const QUrl &url) override
    {
        Opened.append(url);
        return true;
    }
};

// The page colours of a printed PDF file, as indexes into PageColour.
QList<int> PrintedPages(const QString &file)
{
    QList<int> pages;
    QPdfDocument document;
    // A file that cannot load yields the single entry -1, which no expected page list contains.
    if (document.load(file) != QPdfDocument::Error::None)
        return {-1};
    for (int page = 0; page < document.pageCount(); ++page) {
        // Each page is rendered small and sampled at one pixel, which is enough because every page
        // of ColourPagesPdf is filled with one colour.
        const QColor seen = document.render(page, QSize(40, 56)).pixelColor(20, 10);
        int best = -1;
        int bestDistance = INT_MAX;
        // Only PageColour(0) to PageColour(4) are candidates, so page indexes beyond 4 can never
        // be reported.
        for (int i = 0; i < 5; ++i) {
            const QColor c = pdftest::PageColour(i);
            // Manhattan distance over RGB. For example, a sample equal to PageColour(1) gives
            // distance 0 for index 1.
            const int distance = qAbs(c.red() - seen.red()) + qAbs(c.green() - seen.green()) + qAbs(c.blue() - seen.blue());
            if (distance < bestDistance) {
                bestDistance = distance;
                best = i;
            }
        }
        // The nearest colour counts only when it lies within 60; anything further off, such as a
        // blank page, is reported as -1.
        pages.append(bestDistance < 60 ? best : -1);
    }
    return pages;
}

// Fixture for the viewer tests: a temporary folder, a TdmHelper on it, the fake platform,
// collected notifications and a host form that opens the viewers.
class PdfViewerTest : public ::testing::Test {
protected:
    // The order matters. The fake must be installed before the host form creates any viewer, and
    // the subscription must exist before a print can post its completion notification.
    void SetUp() override
    {
        // A fatal failure in SetUp skips the test body, so no test runs without a writable folder.
        ASSERT_TRUE(folder.isValid());
        helper = std::make_unique<TdmHelper>(folder.path());
        auto fake = std::make_unique<FakePdfPlatform>();
        // The raw pointer is kept before ownership moves into the platform slot; it stays valid
        // until TearDown swaps the previous platform back.
        platform = fake.get();
        platform->OutputFile = folder.filePath(QStringLiteral("printed.pdf"));
        previousPlatform = setPdfViewerPlatform(std::move(fake));
        notificationId = TMsg::Subscribe<TNotificationItem>(
            [this](const TNotificationItem &item) { notifications.append(item); });
        host = std::make_unique<HostForm>();
    }

    // Undoes SetUp in reverse. The host form and its viewers go first, so none can touch the fake
    // platform or post a notification after the unsubscribe and the restore.
    void TearDown() override
    {
        host.reset();
        TMsg::Unsubscribe<TNotificationItem>(notificationId);
        setPdfViewerPlatform(std::move(previousPlatform));
        helper.reset();
    }

    // Writes both ticket-printer settings in one edit/post. A fatal assertion here returns only
    // from this helper, not from the calling test.
    void SetTicketPrinter(const QString &name, int typeId)
    {
        MemTable *settings = helper->TableSettings;
        ASSERT_TRUE(settings->edit());
        ASSERT_TRUE(settings->setValue(QStringLiteral("PrinterTicketName"), name));
        ASSERT_TRUE(settings->setValue(QStringLiteral("PrinterTicketTypeId"), typeId));
        ASSERT_TRUE(settings->post());
    }

    // Opens the bytes with the caption "E-tickets" in the host form; the returned viewer is a
    // child widget of the host, as the first test checks.
    TFrmPdfViewer *Open(const QByteArray &bytes, TPdfRotation rotation = TPdfRotation::None)
    {
        return (*host)->ShowPDFDocument(bytes, QStringLiteral("E-tickets"), rotation);
    }

    // Maps the centre of a rectangle in page points (top-left origin) through the view's own
    // FromPagePoint, so a click lands on the same spot of the page in any rotation and scale.
    QPoint ViewPointOf(TFrmPdfViewer *viewer, const QRectF &pageRect)
    {
        return viewer->PdfView->FromPagePoint(pageRect.center()).toPoint();
    }

    QTemporaryDir folder;
    std::unique_ptr<TdmHelper> helper;
    FakePdfPlatform *platform = nullptr;
    std::unique_ptr<TPdfViewerPlatform> previousPlatform;
    std::unique_ptr<HostForm> host;
    int notificationId = 0;
    QList<TNotificationItem> notifications;
};

// --- Loading and paging ---------------------------------------------------------------------

TEST_F(PdfViewerTest, PagesThroughTheDocumentWithTheButtonsThatFit)
{
    TFrmPdfViewer *viewer = Open(pdftest::ColourPagesPdf(3));
    ASSERT_TRUE(viewer->isVisible());
    EXPECT_EQ(viewer->Caption(), QStringLiteral("E-tickets"));
    EXPECT_EQ(viewer->parentWidget(), host->get());
    EXPECT_TRUE((*host)->IsFormModalMaskShown());
    // The viewer shows only btnNo as its close button; btnYes stays hidden.
    EXPECT_FALSE(viewer->btnYes->isVisible());
    EXPECT_TRUE(viewer->btnNo->isVisible());

    // On the first page the first and previous buttons are disabled and the next and last buttons
    // are enabled.
    EXPECT_EQ(viewer->lblPageIndicator->text(), QStringLiteral("1 of 3"));
    EXPECT_TRUE(viewer->lblPageIndicator->isEnabled());
    EXPECT_FALSE(viewer->btnFirstPage->isEnabled());
    EXPECT_FALSE(viewer->btnPrevPage->isEnabled());
    EXPECT_TRUE(viewer->btnNextPage->isEnabled());
    EXPECT_TRUE(viewer->btnLastPage->isEnabled());
    EXPECT_TRUE(viewer->btnSaveAs->isEnabled());
    EXPECT_TRUE(viewer->btnPrint->isEnabled());
    EXPECT_TRUE(viewer->btnPdfExtern->isEnabled());
    // The page at 100 %.
    EXPECT_EQ(viewer->PdfView->size(),
              PdfViewSize(viewer->Document()->pagePointSize(0), TPdfRotation::None, viewer->PixelsPerInch));

    QTest::mouseClick(viewer->btnNextPage, Qt::LeftButton);
    EXPECT_EQ(viewer->lblPageIndicator->text(), QStringLiteral("2 of 3"));
    EXPECT_TRUE(viewer->btnFirstPage->isEnabled());
    EXPECT_TRUE(viewer->btnLastPage->isEnabled());
    QTest::mouseClick(viewer->btnLastPage, Qt::LeftButton);
    EXPECT_EQ(viewer->lblPageIndicator->text(), QStringLiteral("3 of 3"));
    EXPECT_FALSE(viewer->btnNextPage->isEnabled());
    EXPECT_FALSE(viewer->btnLastPage->isEnabled());
    QTest::mouseClick(viewer->btnPrevPage, Qt::LeftButton);
    // CurrentPage counts from 1, unlike the 0-based indexes of PageColour and PdfPageLinks.
    EXPECT_EQ(viewer->CurrentPage(), 2);
    QTest::mouseClick(viewer->btnFirstPage, Qt::LeftButton);
    EXPECT_EQ(viewer->CurrentPage(), 1);

    // What the view shows is the page's own picture.
    const QColor shown = viewer->PdfView->grab().toImage().pixelColor(10, 10);
    const QColor expected = pdftest::PageColour(0);
    // A summed channel tolerance of 30 allows for rendering and colour conversion without
    // accepting another page's colour.
    EXPECT_LT(qAbs(shown.red() - expected.red()) + qAbs(shown.green() - expected.green())
                  + qAbs(shown.blue() - expected.blue()),
              30);
}

TEST_F(PdfViewerTest, OnePageDocumentLeavesNothingToPage)
{
    TFrmPdfViewer *viewer = Open(pdftest::ColourPagesPdf(1));
    EXPECT_EQ(viewer->lblPageIndicator->text(), QStringLiteral("1 of 1"));
    // With a single page even the indicator is disabled, while printing stays available.
    EXPECT_FALSE(viewer->lblPageIndicator->isEnabled());
    for (QWidget *w : {viewer->btnFirstPage, viewer->btnPrevPage, viewer->btnNextPage, viewer->btnLastPage})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_TRUE(viewer->btnPrint->isEnabled());
}

TEST_F(PdfViewerTest, DocumentThatCannotLoadShowsTheReasonOverTheViewer)
{
    // The bytes begin with a PDF header but hold no valid document, so the failure comes from the
    // engine's load.
    TFrmPdfViewer *viewer = Open(QByteArray("%PDF-1.4 dit is geen pdf"));
    EXPECT_TRUE(viewer->isVisible());
    const auto messages = testsupport::visibleChildren<TSimpleTextDialog>(viewer);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages.first()->Text(), QStringLiteral("Fout bij laden PDF. Fout: Geen geldig PDF-document."));
    EXPECT_FALSE(viewer->IsDocumentActive());
    for (QWidget *w : {viewer->btnFirstPage, viewer->btnNextPage, viewer->btnSaveAs, viewer->btnPrint,
                       viewer->btnPdfExtern, viewer->btnDirectPrint})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    // Nothing to print: the print paths do nothing.
    viewer->PrintWithDialog();
    // DialogPageCount still at -1 proves that AskPrintOptions was never called.
    EXPECT_EQ(platform->DialogPageCount, -1);
    // The cashier can still close it.
    QTest::mouseClick(viewer->btnNo, Qt::LeftButton);
    EXPECT_TRUE(viewer->IsClosing());
}

// --- Rotation -------------------------------------------------------------------------------

class PdfRotationTest : public PdfViewerTest, public ::testing::WithParamInterface<TPdfRotation> {};

// The links page is 400 by 300 points, landscape. Turned by 90 or 270 degrees the view must be
// taller than wide, and otherwise wider than tall.
TEST_P(PdfRotationTest, ViewTurnsThePageAndMouseMappingFollows)
{
    const TPdfRotation rotation = GetParam();
    TFrmPdfViewer *viewer = Open(pdftest::LinksAndTextPdf(), rotation);
    const QSizeF page = pdftest::LinksPageSize();
    const QSize size = viewer->PdfView->size();
    if (rotation == TPdfRotation::Clockwise90 || rotation == TPdfRotation::Clockwise270)
        EXPECT_GT(size.height(), size.width());
    else
        EXPECT_GT(size.width(), size.height());

    // The red square of the page's top-left corner is where the mapping says it is.
    const QRectF square = PdfPageToViewRect(pdftest::RedSquareRect(), page, rotation, viewer->PixelsPerInch);
    const QImage shown = viewer->PdfView->grab().toImage();
    const QColor centre = shown.pixelColor(square.center().toPoint());
    // A strongly red, low-green pixel at the mapped centre shows that the rendering and
    // PdfPageToViewRect agree on where the square went.
    EXPECT_GT(centre.red(), 200);
    EXPECT_LT(centre.green(), 60);

    // Page to view and back must give the starting point again. The points include a corner,
    // points near the edges and fractional coordinates.
    for (const QPointF p : {QPointF(0, 0), QPointF(10, 250), QPointF(399, 1), QPointF(123.5, 77.25)}) {
        const QPointF back = PdfViewToPagePoint(PdfPageToViewPoint(p, page, rotation, viewer->PixelsPerInch), page,
                                                rotation, viewer->PixelsPerInch);
        EXPECT_NEAR(back.x(), p.x(), 1e-6);
        EXPECT_NEAR(back.y(), p.y(), 1e-6);
    }

    // Clicking the page link works in every rotation.
    QTest::mouseClick(viewer->PdfView, Qt::LeftButton, {}, ViewPointOf(viewer, pdftest::PageLinkRect()));
    // The page link leads to page 2 whatever the rotation.
    EXPECT_EQ(viewer->CurrentPage(), 2);
}

// Case names come from the degrees, e.g. Clockwise90 runs as R90.
INSTANTIATE_TEST_SUITE_P(Rotations, PdfRotationTest,
                         ::testing::Values(TPdfRotation::None, TPdfRotation::Clockwise90,
                                           TPdfRotation::Clockwise180, TPdfRotation::Clockwise270),
                         [](const auto &info) { return "R" + std::to_string(PdfRotationDegrees(info.param)); });

// --- Links ----------------------------------------------------------------------------------

TEST_F(PdfViewerTest, EngineReportsTheLinksOfAPage)
{
    QByteArray bytes = pdftest::LinksAndTextPdf();
    // The buffer is declared before the document, so it is destroyed after the document that reads
    // from it.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    const QList<TPdfPageLink> links = PdfPageLinks(&document, 0);
    ASSERT_EQ(links.size(), 5);
    // Finds a link by its centre, within a Manhattan distance under one point. With no match it
    // returns a default TPdfPageLink, so a missing link fails the comparisons below instead of
    // crashing.
    auto find = [&](const QRectF &rect) {
        for (const TPdfPageLink &l : links) {
            if ((l.Rect.center() - rect.center()).manhattanLength() < 1)
                return l;
        }
        return TPdfPageLink{};
    };
    EXPECT_EQ(find(pdftest::WebLinkRect()).Url, QUrl(QStringLiteral("http://example.com/info")));
    EXPECT_EQ(find(pdftest::FileLinkRect()).Url.scheme(), QStringLiteral("file"));
    // The launch action comes back as a file URL, which the policy then refuses.
    EXPECT_EQ(find(pdftest::LaunchLinkRect()).Url.scheme(), QStringLiteral("file"));
    // Page targets count from 0: the link to page 2 reports 1 and carries no URL.
    EXPECT_EQ(find(pdftest::PageLinkRect()).Page, 1);
    EXPECT_TRUE(find(pdftest::PageLinkRect()).Url.isEmpty());
    EXPECT_EQ(find(pdftest::ScriptLinkRect()).Url.scheme(), QStringLiteral("javascript"));
    EXPECT_TRUE(PdfPageLinks(&document, 1).isEmpty());
    // A page number past the end of the two-page document gives an empty list.
    EXPECT_TRUE(PdfPageLinks(&document, 7).isEmpty());
}

struct LinkCase {
    const char *name;
    TPdfPageLink link;
    TPdfLinkAction action;
};
// Lets gtest print a case by its name instead of dumping its bytes.
void PrintTo(const LinkCase &c, std::ostream *os) { *os << c.name; }

class PdfLinkPolicyTest : public ::testing::TestWithParam<LinkCase> {};

TEST_P(PdfLinkPolicyTest, OnlyWebAddressesMayLeaveTheTill)
{
    // With a page count of 2, page target 1 lies inside the document and 2 lies beyond it, as the
    // GoToPage and None cases below rely on.
    EXPECT_EQ(DecidePdfLink(GetParam().link, 2).Action, GetParam().action);
}

// A URL link with page -1, meaning no page target.
TPdfPageLink UrlLink(const char *url) { return {QRectF(0, 0, 1, 1), QUrl(QString::fromLatin1(url)), -1}; }

INSTANTIATE_TEST_SUITE_P(
    Links, PdfLinkPolicyTest,
    ::testing::Values(LinkCase{"Http", UrlLink("http://example.com/a"), TPdfLinkAction::OpenAfterConfirm},
                      LinkCase{"HttpsUpperCase", UrlLink("HTTPS://Example.com"), TPdfLinkAction::OpenAfterConfirm},
                      LinkCase{"HttpWithoutHost", UrlLink("http:///etc/passwd"), TPdfLinkAction::Refuse},
                      LinkCase{"File", UrlLink("file:///etc/passwd"), TPdfLinkAction::Refuse},
                      LinkCase{"RelativeProgram", UrlLink("xcalc"), TPdfLinkAction::Refuse},
                      LinkCase{"Mail", UrlLink("mailto:a@b.nl"), TPdfLinkAction::Refuse},
                      LinkCase{"Script", UrlLink("javascript:alert(1)"), TPdfLinkAction::Refuse},
                      LinkCase{"Smb", UrlLink("smb://server/share"), TPdfLinkAction::Refuse},
                      LinkCase{"PageInDocument", {QRectF(0, 0, 1, 1), QUrl(), 1}, TPdfLinkAction::GoToPage},
                      LinkCase{"PageBeyondDocument", {QRectF(0, 0, 1, 1), QUrl(), 2}, TPdfLinkAction::None},
                      LinkCase{"Nothing", {QRectF(0, 0, 1, 1), QUrl(), -1}, TPdfLinkAction::None}),
    [](const auto &info) { return testsupport::caseName(info.index, info.param.name); });

TEST_F(PdfViewerTest, WebLinkOpensOnlyAfterTheCashierConfirms)
{
    TFrmPdfViewer *viewer = Open(pdftest::LinksAndTextPdf());
    const QPoint link = ViewPointOf(viewer, pdftest::WebLinkRect());

    QTest::mouseClick(viewer->PdfView, Qt::LeftButton, {}, link);
    auto questions = testsupport::visibleChildren<TSimpleTextDialog>(viewer);
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions.first()->Text().contains(QStringLiteral("http://example.com/info")));
    EXPECT_TRUE(questions.first()->btnNo->isVisible());
    EXPECT_TRUE(platform->Opened.isEmpty());
    QTest::mouseClick(questions.first()->btnNo, Qt::LeftButton);
    EXPECT_TRUE(platform->Opened.isEmpty());
    // Lets the answered dialog's deferred deletion run, so the second click's dialog is the only
    // one found.
    processDeferredDeletes();

    QTest::mouseClick(viewer->PdfView, Qt::LeftButton, {}, link);
    questions = testsupport::visibleChildren<TSimpleTextDialog>(viewer);
    ASSERT_EQ(questions.size(), 1);
    QTest::mouseClick(questions.first()->btnYes, Qt::LeftButton);
    EXPECT_EQ(platform->Opened, QList<QUrl>{QUrl(QStringLiteral("http://example.com/info"))});
}

// The parameter indexes the rects array of the test below and the names in RefusedLinkName.
class PdfRefusedLinkTest : public PdfViewerTest, public ::testing::WithParamInterface<int> {};

TEST_P(PdfRefusedLinkTest, FileProgramAndScriptLinksAreRefused)
{
    const QRectF rects[] = {pdftest::FileLinkRect(), pdftest::LaunchLinkRect(), pdftest::ScriptLinkRect()};
    TFrmPdfViewer *viewer = Open(pdftest::LinksAndTextPdf());
    QTest::mouseClick(viewer->PdfView, Qt::LeftButton, {}, ViewPointOf(viewer, rects[GetParam()]));
    const auto messages = testsupport::visibleChildren<TSimpleTextDialog>(viewer);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first()->Text().startsWith(QStringLiteral("Deze link wordt niet geopend")));
    // A refusal offers only the Yes button.
    EXPECT_FALSE(messages.first()->btnNo->isVisible()) << "a refusal is no question";
    QTest::mouseClick(messages.first()->btnYes, Qt::LeftButton);
    EXPECT_TRUE(platform->Opened.isEmpty());
}

std::string RefusedLinkName(const ::testing::TestParamInfo<int> &info)
{
    static const char *const names[] = {"File", "Launch", "Script"};
    // The order must match the rects array in FileProgramAndScriptLinksAreRefused.
    return names[info.param];
}

INSTANTIATE_TEST_SUITE_P(Kinds, PdfRefusedLinkTest, ::testing::Values(0, 1, 2), RefusedLinkName);

// --- Text selection -------------------------------------------------------------------------

struct WordCase {
    const char *name;
    int index;
    TTextRange range;
};
void PrintTo(const WordCase &c, std::ostream *os) { *os << c.name; }

class WordRangeTest : public ::testing::TestWithParam<WordCase> {};

TEST_P(WordRangeTest, WordsAreAsciiLettersAndDigits)
{
    const QString text = QStringLiteral("Kaart-nummer ABC123 caf\u00e9 X");
    EXPECT_EQ(WordRangeAt(text, GetParam().index), GetParam().range);
}

// Ranges include both ends. In "Kaart-nummer ABC123 café X", index 21 ('a' of café) gives 20..22,
// because é is not an ASCII letter. A character that is no word character, such as the hyphen at
// 5, is a range by itself, and an index past the text gives -1..-1.
INSTANTIATE_TEST_SUITE_P(Words, WordRangeTest,
                         ::testing::Values(WordCase{"LeftOfHyphen", 2, {0, 4}}, WordCase{"RightOfHyphen", 8, {6, 11}},
                                           WordCase{"HyphenAlone", 5, {5, 5}}, WordCase{"LettersAndDigits", 15, {13, 18}},
                                           WordCase{"AccentEndsWord", 21, {20, 22}},
                                           WordCase{"AccentedLetterAlone", 23, {23, 23}},
                                           WordCase{"LastChar", 25, {25, 25}}, WordCase{"Outside", 99, {-1, -1}}),
                         [](const auto &info) { return testsupport::caseName(info.index, info.param.name); });

TEST_F(PdfViewerTest, DragSelectsTextToTheClipboardAndDoubleClickSelectsAWord)
{
    TFrmPdfViewer *viewer = Open(pdftest::LinksAndTextPdf());
    TPdfPageView *view = viewer->PdfView;
    const TPdfPageText &text = view->PageText();
    ASSERT_EQ(text.Text(), QStringLiteral("Kaart-nummer ABC123 caf\u00e9 X"));
    // Maps a character index to the view pixel at the centre of that character's box.
    auto at = [&](int index) { return view->FromPagePoint(text.CharBox(index).center()).toPoint(); };

    // Seeding the clipboard with other text proves that the release wrote it.
    QApplication::clipboard()->setText(QStringLiteral("oud"));
    // Press on index 6 and drag to 11: the selection covers "nummer" while the button is held, and
    // the release copies it.
    QTest::mousePress(view, Qt::LeftButton, {}, at(6));
    QTest::mouseMove(view, at(8));
    QTest::mouseMove(view, at(11));
    EXPECT_TRUE(view->Selecting);
    EXPECT_EQ(view->SelectionStart, 6);
    EXPECT_EQ(view->SelectionEnd, 11);
    QTest::mouseRelease(view, Qt::LeftButton, {}, at(11));
    EXPECT_FALSE(view->Selecting);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("nummer"));

    // Dragging backwards gives the same text in reading order.
    QTest::mousePress(view, Qt::LeftButton, {}, at(18));
    // Pressing on 18 and dragging back to 13 selects "ABC123".
    QTest::mouseMove(view, at(13));
    QTest::mouseRelease(view, Qt::LeftButton, {}, at(13));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("ABC123"));

    QTest::mouseDClick(view, Qt::LeftButton, {}, at(21));
    // Index 21 lies in "café", and the word stops before é, giving "caf".
    EXPECT_EQ(view->SelectedText(), QStringLiteral("caf"));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("ABC123")) << "a double click only selects";

    // The highlight lies over the selected characters.
    const QImage shown = view->grab().toImage();
    // Sampled a few pixels below the centre of character 20, which lies inside the double-clicked
    // word.
    const QColor highlighted = shown.pixelColor(at(20) + QPoint(0, 3));
    EXPECT_LT(highlighted.red(), 250) << "the white page is tinted where the selection is";

    QTest::mouseClick(viewer->btnNextPage, Qt::LeftButton);
    // Changing the page clears the selection to -1 at both ends.
    EXPECT_EQ(view->SelectionStart, -1);
    EXPECT_EQ(view->SelectionEnd, -1);
}

// --- Printing -------------------------------------------------------------------------------

struct PlanCase {
    const char *name;
    // from and to count pages from 1; 0 for both means the whole document.
    int from;
    int to;
    int copies;
    bool collate;
    // Whether the printer itself can make copies.
    bool printerCopies;
    // The pages sent, in order, with each copy written out.
    QList<int> pages;
    // The copy count left for the printer.
    int printerCopyCount;
};
void PrintTo(const PlanCase &c, std::ostream *os) { *os << c.name; }

class PrintPlanTest : public ::testing::TestWithParam<PlanCase> {};

TEST_P(PrintPlanTest, PagesAndCopiesInPrintOrder)
{
    const PlanCase &c = GetParam();
    // Always plans for a four-page document. For example, pages 2 to 3 with two collated copies
    // give {2, 3} with PrinterCopies 2 when the printer copies, and {2, 3, 2, 3} with 1 when it
    // cannot. Uncollated copies repeat each page: {2, 2, 3, 3}.
    const TPdfPrintPlan plan = PlanDialogPrint(c.from, c.to, 4, c.copies, c.collate, c.printerCopies);
    EXPECT_EQ(plan.Pages, c.pages);
    EXPECT_EQ(plan.PrinterCopies, c.printerCopyCount);
}

INSTANTIATE_TEST_SUITE_P(
    Plans, PrintPlanTest,
    ::testing::Values(PlanCase{"AllOnce", 0, 0, 1, false, true, {1, 2, 3, 4}, 1},
                      PlanCase{"RangeTwoCopiesUncollated", 2, 3, 2, false, true, {2, 2, 3, 3}, 1},
                      PlanCase{"RangeTwoCopiesCollatedByPrinter", 2, 3, 2, true, true, {2, 3}, 2},
                      PlanCase{"RangeTwoCopiesCollatedHere", 2, 3, 2, true, false, {2, 3, 2, 3}, 1},
                      PlanCase{"RangeBeyondDocumentCut", 3, 9, 1, false, true, {3, 4}, 1},
                      PlanCase{"ZeroCopiesIsOne", 1, 1, 0, false, true, {1}, 1}),
    [](const auto &info) { return testsupport::caseName(info.index, info.param.name); });

TEST(DirectPrinterName, FirstInstalledPrinterContainingTheNameIgnoringCase)
{
    const QStringList installed = {QStringLiteral("HP LaserJet 400"), QStringLiteral("Boca BIDI FGL 300 DPI"),
                                   QStringLiteral("Boca Lemur")};
    // Matching is a case-insensitive substring test, and the first match in list order wins.
    // "boca" fits both Boca printers and gives the first one.
    EXPECT_EQ(FindDirectPrinter(installed, QStringLiteral("boca")), QStringLiteral("Boca BIDI FGL 300 DPI"));
    EXPECT_EQ(FindDirectPrinter(installed, QStringLiteral("bidi fgl")), QStringLiteral("Boca BIDI FGL 300 DPI"));
    EXPECT_EQ(FindDirectPrinter(installed, QStringLiteral("Zebra")), QString());
    EXPECT_EQ(FindDirectPrinter(installed, QString()), QString()) << "no name is no printer";
}

TEST_F(PdfViewerTest, DialogPrintPrintsTheChosenPagesInOrderAndCloses)
{
    // A QPointer, so ASSERT_TRUE(viewer) can tell whether the viewer was already deleted after
    // printing.
    QPointer<TFrmPdfViewer> viewer = Open(pdftest::ColourPagesPdf(3));
    platform->FromPage = 2;
    platform->ToPage = 3;
    platform->Copies = 2;
    QTest::mouseClick(viewer->btnPrint, Qt::LeftButton);
    EXPECT_EQ(platform->DialogPageCount, 3);
    // Pages 2 and 3 twice, uncollated, come out as colour indexes 1, 1, 2, 2 because PrintedPages
    // counts from 0.
    EXPECT_EQ(PrintedPages(platform->OutputFile), (QList<int>{1, 1, 2, 2}));
    ASSERT_EQ(notifications.size(), 1);
    EXPECT_EQ(notifications.first().msg, QStringLiteral("Print opdracht klaar"));
    EXPECT_EQ(notifications.first().NotificationType, TNotificationType::Information);
    ASSERT_TRUE(viewer);
    EXPECT_TRUE(viewer->IsClosing());
    EXPECT_FALSE(viewer->IsBusyMaskShown());
    // After a finished print the viewer is closing, and both the busy mask and the host's modal
    // mask are gone.
    EXPECT_FALSE((*host)->IsFormModalMaskShown());
}

TEST_F(PdfViewerTest, CollatedCopiesReachAPrinterThatCannotCopyAsWholeSets)
{
    // The same range and copies as above, but collated; since the fake sends all output to a file,
    // the sets are repeated page by page.
    TFrmPdfViewer *viewer = Open(pdftest::ColourPagesPdf(3));
    platform->FromPage = 2;
    platform->ToPage = 3;
    platform->Copies = 2;
    platform->Collate = true;
    QTest::mouseClick(viewer->btnPrint, Qt::LeftButton);
    // A PDF file cannot hold copies itself, so the sets are repeated.
    EXPECT_EQ(PrintedPages(platform->OutputFile), (QList<int>{1, 2, 1, 2}));
}

TEST_F(PdfViewerTest, CancelledPrintDialogPrintsNothingAndKeepsTheViewer)
{
    TFrmPdfViewer *viewer = Open(pdftest::ColourPagesPdf(2));
    platform->AcceptPrint = false;
    QTest::mouseClick(viewer->btnPrint, Qt::LeftButton);
    // A cancelled dialog must not create the output file at all.
    EXPECT_FALSE(QFile::exists(platform->OutputFile));
    EXPECT_TRUE(notifications.isEmpty());
    EXPECT_FALSE(viewer->IsClosing());
}

TEST_F(PdfViewerTest, DirectPrintGoesToTheTicketPrinterOfTheSettings)
{
    // A ticket printer type of 1 is the setting under which direct printing is offered here.
    SetTicketPrinter(QStringLiteral("boca bidi"), 1);
    platform->Printers = {QStringLiteral("HP LaserJet 400"), QStringLiteral("Boca BIDI FGL 300 DPI")};
    TFrmPdfViewer *viewer = Open(pdftest::ColourPagesPdf(3));
    EXPECT_TRUE(viewer->btnDirectPrint->isVisible());
    EXPECT_TRUE(viewer->lblDirectPrinter->isVisible());
    // The label shows the setting's name as entered, not the installed printer it matches.
    EXPECT_EQ(viewer->lblDirectPrinter->text(), QStringLiteral("Direct printer: boca bidi"));

    QTest::mouseClick(viewer->btnDirectPrint, Qt::LeftButton);
    EXPECT_EQ(platform->SelectedPrinter, QStringLiteral("Boca BIDI FGL 300 DPI"));
    // Direct printing prints every page once, with no dialog.
    EXPECT_EQ(PrintedPages(platform->OutputFile), (QList<int>{0, 1, 2}));
    ASSERT_EQ(notifications.size(), 1);
    EXPECT_EQ(notifications.first().msg, QStringLiteral("Print opdracht klaar"));
    EXPECT_TRUE(viewer->IsClosing());
}

TEST_F(PdfViewerTest, MissingDirectPrinterIsReportedAndNothingPrints)
{
    SetTicketPrinter(QStringLiteral("Zebra"), 1);
    platform->Printers = {QStringLiteral("HP LaserJet 400")};
    TFrmPdfViewer *viewer = Open(pdftest::ColourPagesPdf(2));
    QTest::mouseClick(viewer->btnDirectPrint, Qt::LeftButton);
    const auto messages = testsupport::visibleChildren<TSimpleTextDialog>(viewer);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages.first()->Text(), QStringLiteral("Ingestelde printer niet gevonden: 'Zebra'. Ga in het menu naar "
                                                       "printers en selecteer een printer."));
    // No printer was selected and no file written; the viewer stays open.
    EXPECT_TRUE(platform->SelectedPrinter.isEmpty());
    EXPECT_FALSE(QFile::exists(platform->OutputFile));
    EXPECT_FALSE(viewer->IsClosing());
}

TEST_F(PdfViewerTest, OtherTicketPrinterKindsHideDirectPrint)
{
    // With a ticket printer type of 0 only the normal print button is offered.
    SetTicketPrinter(QStringLiteral("Boca"), 0);
    TFrmPdfViewer *viewer = Open(pdftest::ColourPagesPdf(1));
    EXPECT_FALSE(viewer->btnDirectPrint->isVisible());
    EXPECT_FALSE(viewer->lblDirectPrinter->isVisible());
    EXPECT_TRUE(viewer->btnPrint->isVisible());
}

// --- Save and hand-off ----------------------------------------------------------------------

TEST_F(PdfViewerTest, SaveAsWritesTheDocumentUnchanged)
{
    const QByteArray bytes = pdftest::ColourPagesPdf(2);
    TFrmPdfViewer *viewer = Open(bytes);
    platform->SaveFileName = folder.filePath(QStringLiteral("kopie.pdf"));
    QTest::mouseClick(viewer->btnSaveAs, Qt::LeftButton);
    QFile saved(platform->SaveFileName);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // Saved byte for byte as opened, and Save As leaves the viewer open.
    EXPECT_EQ(saved.readAll(), bytes);
    EXPECT_FALSE(viewer->IsClosing());
}

TEST_F(PdfViewerTest, PdfExternWritesAPrivateFileAndHandsItOn)
{
    // The fixed clock fixes the time stamp in the file name, so the second hand-off below happens
    // in the same second.
    ScopedFixedClock clock(QDateTime(QDate(2025, 3, 15), QTime(10, 11, 12)));
    const QByteArray first = pdftest::ColourPagesPdf(1);
    QPointer<TFrmPdfViewer> viewer = Open(first);
    QTest::mouseClick(viewer->btnPdfExtern, Qt::LeftButton);
    ASSERT_EQ(platform->Opened.size(), 1);
    const QString path = platform->Opened.first().toLocalFile();
    EXPECT_EQ(QFileInfo(path).fileName(), QStringLiteral("vx-doc-extern-pass-20250315-101112.pdf"));
    const QString dir = QFileInfo(path).absolutePath();
    // The file must sit in its own folder below the temporary path, never in the temporary folder
    // itself.
    EXPECT_NE(QDir(dir), QDir(QDir::tempPath())) << "never straight in the shared temporary folder";
    EXPECT_TRUE(dir.startsWith(QDir::tempPath()));
    // The folder is owner-only (0700) and the file owner read/write only (0600).
    EXPECT_EQ(FileMode(dir), 0700u);
    EXPECT_EQ(FileMode(path), 0600u);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), first);
    file.close();
    ASSERT_TRUE(viewer);
    EXPECT_TRUE(viewer->IsClosing());

    // The same second again: the same name, the earlier file replaced.
    const QByteArray second = pdftest::ColourPagesPdf(2);
    // The first viewer is closing; a new viewer hands off a two-page document under the same name.
    TFrmPdfViewer *again = Open(second);
    QTest::mouseClick(again->btnPdfExtern, Qt::LeftButton);
    ASSERT_EQ(platform->Opened.size(), 2);
    EXPECT_EQ(platform->Opened.at(1).toLocalFile(), path);
    // Reopening the same path shows the second document's bytes, so the earlier file was replaced,
    // not kept beside it.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), second);
}

TEST(ExternalDocument, OnlyPlainFileNamesAreWritten)
{
    // Names with a path part, the parent entry or nothing at all are rejected: no path comes back
    // and an error text is set.
    for (const QString &name : {QStringLiteral("../uit.pdf"), QStringLiteral("a/b.pdf"), QStringLiteral(".."),
                                QString()}) {
        QString error;
        EXPECT_TRUE(WriteExternalDocument("x", name, &error).isEmpty()) << name.toStdString();
        EXPECT_FALSE(error.isEmpty());
    }
    // A plain name is written straight into ExternalDocumentFolder.
    const QString written = WriteExternalDocument("x", QStringLiteral("vx-doc-extern-show.pdf"));
    EXPECT_EQ(QFileInfo(written).absolutePath(), QFileInfo(ExternalDocumentFolder()).absoluteFilePath());
}

} // namespace
