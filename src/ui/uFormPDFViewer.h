#pragma once

#include "core/PdfLinkPolicy.h"
#include "ui/uFormDialogBase.h"

#include <QBuffer>
#include <QByteArray>

#include <memory>

class QLabel;
class QPdfDocument;
class QPrinter;
class QScrollArea;
class TPdfPageView;
class TTLToolbar;
struct TPdfPrintPlan;

// The PDF viewer (e-tickets, invoices, pass documents): pages through the document, selects
// text to the clipboard, follows links, saves the document, and prints it through the print
// dialog, directly on the ticket printer of the settings, or hands it to the system's PDF
// program. Opened by TFormBase::ShowPDFDocument; every print path closes it when done.
class TFrmPdfViewer : public TDialogBase {
    Q_OBJECT
public:
    explicit TFrmPdfViewer(QWidget *parent = nullptr);
    ~TFrmPdfViewer() override;

    // Top bar
    TTLToolbar *ToolbarTop = nullptr;
    TTLButton *btnSaveAs = nullptr;      // "Save As"
    TTLButton *btnFirstPage = nullptr;
    TTLButton *btnPrevPage = nullptr;
    QLabel *lblPageIndicator = nullptr;  // "1 of 3"
    TTLButton *btnNextPage = nullptr;
    TTLButton *btnLastPage = nullptr;
    QScrollArea *ScrollBox = nullptr;
    TPdfPageView *PdfView = nullptr;
    // Bottom bar
    QLabel *lblDirectPrinter = nullptr;  // "Direct printer: <name>"
    TTLButton *btnPrint = nullptr;       // "Printen"
    TTLButton *btnPdfExtern = nullptr;   // "PDF Extern"
    TTLButton *btnDirectPrint = nullptr; // "Direct printen"

    qreal PixelsPerInch = 96;
    QString fDirectPrintername;
    TPdfRotation DefaultPrintRotation = TPdfRotation::None;

    // Sets the caption, reads the ticket printer of the settings, loads the document and shows
    // the viewer (also when the document cannot be loaded: the message then stands over it).
    void CustomShow(const QByteArray &doc, const QString &title, TPdfRotation defaultPrintRotation);

    QPdfDocument *Document() const { return fDocument; }
    bool IsDocumentActive() const;
    // 1-based, 0 when no document is shown.
    int CurrentPage() const;
    int PageCount() const;
    void GoToPage(int page);

    void FirstPage() { GoToPage(1); }
    void PrevPage() { GoToPage(CurrentPage() - 1); }
    void NextPage() { GoToPage(CurrentPage() + 1); }
    void LastPage() { GoToPage(PageCount()); }
    void SaveAs();
    void PrintWithDialog();
    void DirectPrint();
    void OpenExtern();
    // What a click on a link does (page, confirmed web address, or a refusal).
    void FollowLink(const TPdfPageLink &link);

private:
    bool LoadDocument(const QByteArray &doc);
    void PageChanged();
    void SetControlsEnabled(bool enabled);
    QString JobTitle() const;
    void RunPrintJob(QPrinter &printer, const TPdfPrintPlan &plan, const QString &doneText,
                     bool logDone);

    QPdfDocument *fDocument = nullptr;
    QBuffer fBuffer;
    QByteArray fBytes;
    std::unique_ptr<QPrinter> fDialogPrinter;
    bool fPrintDialogOpen = false; // the dialog works on fDialogPrinter until it answers
};
