/*
 * Builds one button per pass template. A click fetches that template's document for TempPassId as
 * a PDF through the main REST client and opens it in the PDF viewer with the template's title and
 * rotation. The pass id and the template number travel to the server as request headers, next to
 * the PDF accept header.
 */
#include "visitors/uFormPassPrinting.h"

#include "core/RestClientMain.h"
#include "core/VeltrixRest.h"
#include "platform/RestClient.h"
#include "ui/TLComponents.h"

#include <QPointer>
#include <QVBoxLayout>

TPassPrinting::TPassPrinting(QWidget *parent)
    : TDialogBase(parent)
{
    setObjectName(QStringLiteral("PassPrinting"));
    SetCaption(QStringLiteral("Pas printen"));
    btnYes->hide();
    auto *column = new QVBoxLayout(LayoutContent);
    for (const TPassTemplate &passTemplate : PassTemplates()) {
        auto *button = new TTLButton(passTemplate.ButtonText, TTLButtonType::btNormalButton, LayoutContent);
        button->setObjectName(QStringLiteral("btnTemplate%1").arg(passTemplate.Number));
        button->setMinimumWidth(260);
        // The template is captured by value, so each button keeps its own copy after the loop
        // ends.
        connect(button, &QAbstractButton::clicked, this, [this, passTemplate] { GetDocument(passTemplate); });
        column->addWidget(button);
        TemplateButtons.append(button);
    }
    column->addStretch(1);
}

void TPassPrinting::GetDocument(const TPassTemplate &passTemplate)
{
    RestClient *client = mainRestClient();
    // Without a main REST client the click does nothing and shows no message.
    if (!client)
        return;
    // Kept on the dialog because the callback reads the title only once the answer arrives.
    fTitle = passTemplate.ViewerTitle;
    // The PDF's accept header goes with this request alone; the client's own stays JSON.
    const QList<QPair<QString, QString>> headers = {
        {QStringLiteral("Accept"), QStringLiteral("application/pdf")},
        {QStringLiteral("passId"), QString::number(TempPassId)},
        {QStringLiteral("passTemplate"), QString::number(passTemplate.Number)}};
    ShowBusyMask(false, QString());
    QPointer<TPassPrinting> self(this);
    // Copied out so that the callback does not depend on the passed template reference outliving
    // the request.
    const TPdfRotation rotation = passTemplate.Rotation;
    RestPlainRequestAsync(
        *client, "GET", client->resourceUrl(QStringLiteral("GetPassTemplate")), headers, {},
        [self, rotation](const TPlainResponse &response) {
            // The dialog may have been closed while the request ran.
            if (!self)
                return;
            self->HideBusyMask();
            if (!response.Ok()) {
                self->Log(QStringLiteral("Pass document not shown: status %1 %2")
                              .arg(response.StatusCode)
                              .arg(response.ErrorText),
                          LogLevel::Warning);
                // The dialog stays open with its buttons: the cashier can ask again.
                self->ShowSimpleMessage(response.ConnectionFailure != TConnectionFailure::None
                                            ? response.ErrorText
                                            : QStringLiteral("Het document van deze pas kon niet worden opgehaald. "
                                                             "Probeer het opnieuw."));
                return;
            }
            // The response body is handed to the viewer as the PDF bytes.
            self->ShowPDFDocument(response.Body, self->fTitle, rotation);
        },
        this);
}
