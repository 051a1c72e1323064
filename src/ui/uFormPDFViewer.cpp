/*
 * Shows a PDF held in memory in a dialog and lets the cashier page through it, follow its links,
 * save it, print it or hand it to the system's viewer. CustomShow reads the direct-printer
 * settings and calls LoadDocument. LoadDocument keeps the bytes in fBytes and wraps them in
 * fBuffer, and the QPdfDocument reads from that buffer while the TPdfPageView draws the current
 * page inside the scroll area. The view's PageChanged signal drives PageChanged, which enables the
 * toolbar and bar buttons to match the page and the document state. Each action first checks
 * IsDocumentActive. Both print paths end in RunPrintJob, which closes the dialog, as a successful
 * OpenExtern does.
 */
#include "ui/uFormPDFViewer.h"

#include "core/ExternalDocument.h"
#include "core/Helpers.h"
#include "ui/PdfPageView.h"
#include "ui/PdfPrinting.h"
#include "ui/PdfViewerPlatform.h"
#include "ui/TLComponents.h"
#include "core/uDmHelper.h"
#include "platform/Clock.h"
#include "platform/MemTable.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPdfDocument>
#include <QPointer>
#include <QPrinter>
#include <QSaveFile>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// Creates a button with its object name only; placing it in a layout is left to the caller.
TTLButton *BarButton(const QString &text, const QString &name, TTLButtonType type, QWidget *parent)
{
    auto *button = new TTLButton(text, type, parent);
    button->setObjectName(name);
    return button;
}

// Turns a QPdfDocument error into the text that is logged and shown. None gives an empty text, and
// Unknown, like any value the switch does not list, gives the generic text.
QString PdfErrorText(QPdfDocument::Error error)
{
    switch (error) {
    case QPdfDocument::Error::None: return {};
    case QPdfDocument::Error::DataNotYetAvailable: return QStringLiteral("Het document is nog niet volledig ontvangen.");
    case QPdfDocument::Error::FileNotFound: return QStringLiteral("Document niet gevonden.");
    case QPdfDocument::Error::InvalidFileFormat: return QStringLiteral("Geen geldig PDF-document.");
    case QPdfDocument::Error::IncorrectPassword: return QStringLiteral("Password required or incorrect password");
    case QPdfDocument::Error::UnsupportedSecurityScheme: return QStringLiteral("Niet-ondersteunde beveiliging van het document.");
    case QPdfDocument::Error::Unknown: break;
    }
    return QStringLiteral("Onbekende fout.");
}

} // namespace

TFrmPdfViewer::TFrmPdfViewer(QWidget *parent)
    : TDialogBase(parent)
{
    setObjectName(QStringLiteral("TFrmPdfViewer"));
    // The dialog owns the document, and the destructor closes it before the buffer it reads from
    // goes away.
    fDocument = new QPdfDocument(this);
    // PixelsPerInch keeps its initial value when there is no primary screen or the screen reports
    // no positive DPI. The view scales pages with this value.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        if (screen->logicalDotsPerInch() > 0)
            PixelsPerInch = screen->logicalDotsPerInch();
    }

    auto *layout = new QVBoxLayout(LayoutContent);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    ToolbarTop = new TTLToolbar(LayoutContent);
    ToolbarTop->setObjectName(QStringLiteral("ToolbarTop"));
    ToolbarTop->ContentLayout()->setContentsMargins(10, 0, 10, 0);
    btnSaveAs = BarButton(QStringLiteral("Save As"), QStringLiteral("btnSaveAs"), TTLButtonType::btNormalButton, ToolbarTop);
    btnFirstPage = BarButton(QStringLiteral("|<"), QStringLiteral("btnFirstPage"), TTLButtonType::btToolButtonSmall, ToolbarTop);
    btnPrevPage = BarButton(QStringLiteral("<"), QStringLiteral("btnPrevPage"), TTLButtonType::btToolButtonSmall, ToolbarTop);
    lblPageIndicator = new QLabel(QStringLiteral("0 of 0"), ToolbarTop);
    lblPageIndicator->setObjectName(QStringLiteral("lblPageIndicator"));
    lblPageIndicator->setAlignment(Qt::AlignCenter);
    lblPageIndicator->setMinimumWidth(80);
    btnNextPage = BarButton(QStringLiteral(">"), QStringLiteral("btnNextPage"), TTLButtonType::btToolButtonSmall, ToolbarTop);
    btnLastPage = BarButton(QStringLiteral(">|"), QStringLiteral("btnLastPage"), TTLButtonType::btToolButtonSmall, ToolbarTop);
    ToolbarTop->AddControl(btnSaveAs);
    ToolbarTop->AddControl(btnFirstPage);
    ToolbarTop->AddControl(btnPrevPage);
    ToolbarTop->AddControl(lblPageIndicator);
    ToolbarTop->AddControl(btnNextPage);
    ToolbarTop->AddControl(btnLastPage);
    ToolbarTop->AddStretch();
    layout->addWidget(ToolbarTop);

    ScrollBox = new QScrollArea(LayoutContent);
    ScrollBox->setObjectName(QStringLiteral("ScrollBox"));
    ScrollBox->setAlignment(Qt::AlignCenter);
    // Not resizable: the page view keeps its own size, so a page larger than the window is
    // scrolled rather than shrunk.
    ScrollBox->setWidgetResizable(false);
    // Created without a parent because setWidget reparents it into the scroll area, which owns it
    // from then on.
    PdfView = new TPdfPageView;
    PdfView->SetDocument(fDocument);
    PdfView->SetPixelsPerInch(PixelsPerInch);
    ScrollBox->setWidget(PdfView);
    layout->addWidget(ScrollBox, 1);

    lblDirectPrinter = new QLabel(TLButtonBottomBar1);
    lblDirectPrinter->setObjectName(QStringLiteral("lblDirectPrinter"));
    lblDirectPrinter->setTextFormat(Qt::PlainText);
    btnPrint = BarButton(QStringLiteral("Printen"), QStringLiteral("btnPrint"), TTLButtonType::btNormalButton, TLButtonBottomBar1);
    btnPdfExtern = BarButton(QStringLiteral("PDF Extern"), QStringLiteral("btnPdfExtern"), TTLButtonType::btNormalButton,
                             TLButtonBottomBar1);
    btnDirectPrint = BarButton(QStringLiteral("Direct printen"), QStringLiteral("btnDirectPrint"),
                               TTLButtonType::btNormalButton, TLButtonBottomBar1);
    QHBoxLayout *bar = TLButtonBottomBar1->ContentLayout();
    bar->insertWidget(0, lblDirectPrinter);
    // After the label and the stretch: the print buttons, then cancel.
    const int cancelIndex = bar->indexOf(btnNo);
    // Each insert at the same index pushes the earlier ones right. With cancel at index n, the bar
    // ends as Printen at n, PDF Extern at n+1, Direct printen at n+2, and cancel at n+3.
    bar->insertWidget(cancelIndex, btnDirectPrint);
    bar->insertWidget(cancelIndex, btnPdfExtern);
    bar->insertWidget(cancelIndex, btnPrint);
    // The viewer has no OK. Cancel and the bar's own actions remain.
    btnYes->hide();

    connect(btnFirstPage, &QAbstractButton::clicked, this, &TFrmPdfViewer::FirstPage);
    connect(btnPrevPage, &QAbstractButton::clicked, this, &TFrmPdfViewer::PrevPage);
    connect(btnNextPage, &QAbstractButton::clicked, this, &TFrmPdfViewer::NextPage);
    connect(btnLastPage, &QAbstractButton::clicked, this, &TFrmPdfViewer::LastPage);
    connect(btnSaveAs, &QAbstractButton::clicked, this, &TFrmPdfViewer::SaveAs);
    connect(btnPrint, &QAbstractButton::clicked, this, &TFrmPdfViewer::PrintWithDialog);
    connect(btnDirectPrint, &QAbstractButton::clicked, this, &TFrmPdfViewer::DirectPrint);
    connect(btnPdfExtern, &QAbstractButton::clicked, this, &TFrmPdfViewer::OpenExtern);
    connect(PdfView, &TPdfPageView::PageChanged, this, &TFrmPdfViewer::PageChanged);
    connect(PdfView, &TPdfPageView::LinkClicked, this, &TFrmPdfViewer::FollowLink);

    resize(700, 800);
    // Runs once before any document is loaded. A new document's status is Null, so every control
    // starts disabled and the indicator reads "0 of 0".
    PageChanged();
}

TFrmPdfViewer::~TFrmPdfViewer()
{
    // The engine reads from the buffer until the document is closed.
    fDocument->close();
}

// Without dmHelper or its settings table, the printer name is empty and the direct-print label and
// button stay hidden. They show only when PrinterTicketTypeId is 1. The rotation is set before
// LoadDocument because LoadDocument passes DefaultPrintRotation to the view.
void TFrmPdfViewer::CustomShow(const QByteArray &doc, const QString &title, TPdfRotation defaultPrintRotation)
{
    SetCaption(title);
    const MemTable *settings = dmHelper ? dmHelper->TableSettings : nullptr;
    fDirectPrintername = settings ? settings->asString(QStringLiteral("PrinterTicketName")) : QString();
    const bool directPrinter = settings && settings->asInteger(QStringLiteral("PrinterTicketTypeId")) == 1;
    lblDirectPrinter->setText(QStringLiteral("Direct printer: ") + fDirectPrintername);
    lblDirectPrinter->setVisible(directPrinter);
    btnDirectPrint->setVisible(directPrinter);
    DefaultPrintRotation = defaultPrintRotation;
    LoadDocument(doc);
    show();
}

// The view is detached, and the document and buffer are closed, before fBuffer is refilled,
// because the open document reads from that buffer. fBytes keeps the data alive for the document,
// for SaveAs and for OpenExtern.
bool TFrmPdfViewer::LoadDocument(const QByteArray &doc)
{
    PdfView->ClearSelection();
    SetControlsEnabled(false);
    PdfView->setEnabled(false);
    PdfView->SetDocument(nullptr);
    fDocument->close();
    fBuffer.close();

    Log(QStringLiteral("Starting load PDF bytes length:") + QString::number(doc.size()), LogLevel::Warning);

    PdfView->SetRotation(DefaultPrintRotation);
    fBytes = doc;
    fBuffer.setData(fBytes);
    fBuffer.open(QIODevice::ReadOnly);
    fDocument->load(&fBuffer);
    // A password-protected document produces a message and one reload from the start of the buffer
    // with an empty password. If that reload is still not Ready, the failure is only logged, with
    // no second message, and the method returns false with the controls disabled.
    if (fDocument->error() == QPdfDocument::Error::IncorrectPassword) {
        ShowSimpleMessage(QStringLiteral("Geen ondersteuning voor passwords."));
        fDocument->close();
        fBuffer.seek(0);
        fDocument->setPassword(QString());
        fDocument->load(&fBuffer);
        if (fDocument->status() != QPdfDocument::Status::Ready) {
            Log(QStringLiteral("Fout:") + PdfErrorText(fDocument->error()), LogLevel::Error);
            PageChanged();
            return false;
        }
    }
    // Any other load failure is logged and shown. PageChanged then leaves every control disabled,
    // because the status is not Ready.
    if (fDocument->status() != QPdfDocument::Status::Ready) {
        const QString message = PdfErrorText(fDocument->error());
        Log(QStringLiteral("Fout:") + message, LogLevel::Error);
        ShowTextMessage(QStringLiteral("Fout bij laden PDF. Fout: ") + message);
        PageChanged();
        return false;
    }

    PdfView->SetDocument(fDocument);
    PdfView->setEnabled(true);
    PdfView->SetPage(0);
    // Pending events, apart from user input, run first so the scroll area takes the new page's
    // size before both bars return to the top left.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    ScrollBox->horizontalScrollBar()->setValue(0);
    ScrollBox->verticalScrollBar()->setValue(0);
    return true;
}

// Every action checks this first. It needs a Ready document with at least one page, and a page
// chosen in the view.
bool TFrmPdfViewer::IsDocumentActive() const
{
    return fDocument->status() == QPdfDocument::Status::Ready && fDocument->pageCount() > 0 && PdfView->Page() >= 0;
}

// The view counts pages from 0, while the dialog counts from 1: view page 2 is page 3. When no
// document is active, the result is 0.
int TFrmPdfViewer::CurrentPage() const
{
    return IsDocumentActive() ? PdfView->Page() + 1 : 0;
}

int TFrmPdfViewer::PageCount() const
{
    return fDocument->status() == QPdfDocument::Status::Ready ? fDocument->pageCount() : 0;
}

// Pages outside 1..PageCount are ignored, as is the page already shown. With 5 pages, GoToPage(6)
// does nothing and GoToPage(3) sets view page 2.
void TFrmPdfViewer::GoToPage(int page)
{
    if (!IsDocumentActive() || page < 1 || page > PageCount() || page == CurrentPage())
        return;
    PdfView->SetPage(page - 1);
}

// Covers every toolbar and bar control, the page indicator included. PageChanged then re-enables
// them one by one.
void TFrmPdfViewer::SetControlsEnabled(bool enabled)
{
    for (QWidget *w : {static_cast<QWidget *>(btnFirstPage), static_cast<QWidget *>(btnPrevPage),
                       static_cast<QWidget *>(lblPageIndicator), static_cast<QWidget *>(btnNextPage),
                       static_cast<QWidget *>(btnLastPage), static_cast<QWidget *>(btnSaveAs),
                       static_cast<QWidget *>(btnPrint), static_cast<QWidget *>(btnPdfExtern),
                       static_cast<QWidget *>(btnDirectPrint)})
        w->setEnabled(enabled);
}

// On page 1 of 3, First and Prev are off, Next and Last are on, and the indicator reads "1 of 3"
// and is enabled; with a single page the indicator is disabled. Without an active document the
// text is "0 of 0" only when nothing is loaded, and empty otherwise, for example after a failed
// load.
void TFrmPdfViewer::PageChanged()
{
    if (IsDocumentActive()) {
        const int page = CurrentPage();
        const int count = PageCount();
        btnFirstPage->setEnabled(page > 1);
        btnPrevPage->setEnabled(page > 1);
        lblPageIndicator->setEnabled(count > 1);
        lblPageIndicator->setText(QStringLiteral("%1 of %2").arg(page).arg(count));
        btnNextPage->setEnabled(page < count);
        btnLastPage->setEnabled(page < count);
        btnSaveAs->setEnabled(true);
        btnPrint->setEnabled(true);
        btnPdfExtern->setEnabled(true);
        btnDirectPrint->setEnabled(true);
    } else {
        SetControlsEnabled(false);
        lblPageIndicator->setText(fDocument->status() == QPdfDocument::Status::Null ? QStringLiteral("0 of 0")
                                                                                   : QString());
    }
}

// The job name is the PDF's own title, or the caption given to CustomShow when the title is empty.
QString TFrmPdfViewer::JobTitle() const
{
    const QString title = fDocument->metaData(QPdfDocument::MetaDataField::Title).toString();
    return title.isEmpty() ? Caption() : title;
}

// --- Links ----------------------------------------------------------------------------------

void TFrmPdfViewer::FollowLink(const TPdfPageLink &link)
{
    // DecidePdfLink receives the page count to judge internal targets. Its page is 0-based, hence
    // the +1, and GoToPage still ignores anything out of range.
    const TPdfLinkDecision decision = DecidePdfLink(link, PageCount());
    switch (decision.Action) {
    case TPdfLinkAction::None:
        return;
    case TPdfLinkAction::GoToPage:
        GoToPage(decision.Page + 1);
        return;
    case TPdfLinkAction::Refuse:
        // The log gets the full URL, while the message uses toDisplayString, which leaves out any
        // password in the URL.
        Log(QStringLiteral("PDF link refused: ") + decision.Url.toString(), LogLevel::Warning);
        ShowTextMessage(QStringLiteral("Deze link wordt niet geopend: alleen internetadressen (http en https) zijn "
                                       "toegestaan.<br>") + decision.Url.toDisplayString(),
                        QStringLiteral("Link geweigerd"), false, true, false);
        return;
    case TPdfLinkAction::OpenAfterConfirm: {
        const QUrl url = decision.Url;
        // The URL is captured by value, and only the confirming button ("Openen") opens it; the
        // other choice does nothing.
        ShowTextMessage(QStringLiteral("Deze link opent een internetpagina:<br>") + url.toDisplayString()
                            + QStringLiteral("<br>Wilt u deze pagina openen?"),
                        QStringLiteral("Link openen"), false, false, true,
                        [url] { pdfViewerPlatform().OpenWithSystem(url); }, [] {}, QStringLiteral("Openen"));
        return;
    }
    }
}

// --- Save, print, extern --------------------------------------------------------------------

void TFrmPdfViewer::SaveAs()
{
    if (!IsDocumentActive())
        return;
    // The file name arrives in a callback, possibly after the dialog is gone. A dead dialog or an
    // empty name, meaning a cancelled dialog, writes nothing.
    QPointer<TFrmPdfViewer> self(this);
    pdfViewerPlatform().AskSaveFileName(this, [self](const QString &fileName) {
        if (!self || fileName.isEmpty())
            return;
        // QSaveFile replaces the target only on commit. A failed open, a short write or a failed
        // commit leaves any existing file as it was, and the reason is shown.
        QSaveFile file(fileName);
        if (!file.open(QIODevice::WriteOnly) || file.write(self->fBytes) != self->fBytes.size() || !file.commit()) {
            self->ShowTextMessage(QStringLiteral("Het document kon niet worden opgeslagen: ") + file.errorString(),
                                  QStringLiteral("Opslaan mislukt"), false, true, false);
        }
    });
}

// Both print paths end here. The busy mask covers the job, and the callback handed to PrintPdfPlan
// processes events without taking user input. A failure is only logged: the notification and the
// close happen either way.
void TFrmPdfViewer::RunPrintJob(QPrinter &printer, const TPdfPrintPlan &plan, const QString &doneText, bool logDone)
{
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setDocName(JobTitle());
    ShowBusyMask(true, QString());
    const bool ok = PrintPdfPlan(*fDocument, printer, plan, DefaultPrintRotation, [] {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    if (!ok)
        Log(QStringLiteral("Printing failed"), LogLevel::Error);
    if (logDone)
        Log(QStringLiteral("Done printing page"), LogLevel::Info);
    HideBusyMask();
    SendNotification(doneText, TNotificationType::Information);
    close();
}

void TFrmPdfViewer::PrintWithDialog()
{
    if (!IsDocumentActive() || fPrintDialogOpen)
        return;
    // The printer is a member so that it outlives this call until the dialog's answer comes back.
    // fPrintDialogOpen ignores further clicks meanwhile.
    fDialogPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
    fPrintDialogOpen = true;
    QPointer<TFrmPdfViewer> self(this);
    pdfViewerPlatform().AskPrintOptions(*fDialogPrinter, this, PageCount(), [self](bool accepted) {
        if (!self)
            return;
        // The flag is cleared before the other checks, so after a cancelled dialog another one can
        // be opened.
        self->fPrintDialogOpen = false;
        if (!accepted || !self->IsDocumentActive() || self->IsClosing())
            return;
        QPrinter &printer = *self->fDialogPrinter;
        // Only an explicit page range passes its bounds; otherwise 0 and 0 go to PlanDialogPrint.
        // The copy count and collation go along with whether the printer makes copies itself.
        const bool range = printer.printRange() == QPrinter::PageRange;
        const TPdfPrintPlan plan = PlanDialogPrint(range ? printer.fromPage() : 0, range ? printer.toPage() : 0,
                                                   self->PageCount(), printer.copyCount(), printer.collateCopies(),
                                                   printer.supportsMultipleCopies());
        self->RunPrintJob(printer, plan, QStringLiteral("Print opdracht klaar."), true);
    });
}

void TFrmPdfViewer::DirectPrint()
{
    if (!IsDocumentActive())
        return;
    // An empty result means the configured printer is not installed. The message names it, nothing
    // is printed and the viewer stays open.
    const QString printerName = FindDirectPrinter(pdfViewerPlatform().PrinterNames(), fDirectPrintername);
    if (printerName.isEmpty()) {
        ShowSimpleMessage(QStringLiteral("Ingestelde printer niet gevonden: '%1'. Ga in het menu naar printers en "
                                         "selecteer een printer.")
                              .arg(fDirectPrintername));
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    pdfViewerPlatform().SelectPrinter(printer, printerName);
    // The direct print plan depends only on the page count, and this path writes no "done" log
    // line.
    RunPrintJob(printer, PlanDirectPrint(PageCount()), QStringLiteral("Print opdracht klaar"), false);
}

void TFrmPdfViewer::OpenExtern()
{
    if (!IsDocumentActive())
        return;
    QString error;
    // The file name is built from the current time. On failure the error is logged and shown and
    // the viewer stays open. On success the system opens the file and the dialog closes.
    const QString path = WriteExternalDocument(fBytes, ExternalPassFileName(Clock::now()), &error);
    if (path.isEmpty()) {
        Log(QStringLiteral("PDF Extern: ") + error, LogLevel::Error);
        ShowTextMessage(QStringLiteral("Het document kon niet worden doorgegeven: ") + error,
                        QStringLiteral("PDF Extern"), false, true, false);
        return;
    }
    pdfViewerPlatform().OpenWithSystem(QUrl::fromLocalFile(path));
    close();
}
