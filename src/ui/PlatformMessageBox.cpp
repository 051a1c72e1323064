/*
 * Puts QMessageBox behind the message box service. InstallPlatformMessageBoxes registers a factory
 * for the service, and each Show builds a window-modal box from the request, opens it and returns
 * at once. The answer reaches the caller only through `done`, called from the box's finished
 * signal. The box deletes itself afterwards.
 */
#include "ui/PlatformMessageBox.h"

#include "core/MessageBoxService.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>

namespace {

class TPlatformMessageBoxService final : public TMessageBoxService {
public:
    void Show(QWidget *parent, const TMessageBoxRequest &request, TMessageBoxDone done) override
    {
        // A notice from the engine names no window: it stands over the one in use.
        auto *box = new QMessageBox(parent ? parent : QApplication::activeWindow());
        // The box owns itself: it is deleted after it closes, once finished has been handled.
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowTitle(request.Title);
        box->setText(request.Text);
        switch (request.Kind) {
        case TMessageBoxKind::Information: box->setIcon(QMessageBox::Information); break;
        case TMessageBoxKind::Warning: box->setIcon(QMessageBox::Warning); break;
        case TMessageBoxKind::Critical: box->setIcon(QMessageBox::Critical); break;
        case TMessageBoxKind::Question: box->setIcon(QMessageBox::Question); break;
        }
        // Only a question gets Yes and No; every other kind has a single Ok and always answers Ok.
        const bool question = request.Kind == TMessageBoxKind::Question;
        if (question) {
            box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            box->button(QMessageBox::Yes)->setText(QStringLiteral("Ja"));
            box->button(QMessageBox::No)->setText(QStringLiteral("Nee"));
            // No is both the default and the escape button, so Enter or Escape without a
            // deliberate choice declines.
            box->setDefaultButton(QMessageBox::No);
            box->setEscapeButton(QMessageBox::No);
        } else {
            box->setStandardButtons(QMessageBox::Ok);
        }
        // finished() comes once, whatever closed the box.
        QObject::connect(box, &QMessageBox::finished, box, [box, question, done](int) {
            TMessageBoxAnswer answer = TMessageBoxAnswer::Ok;
            // Any close other than a click on Yes counts as No.
            if (question)
                answer = box->clickedButton() == box->button(QMessageBox::Yes) ? TMessageBoxAnswer::Yes
                                                                               : TMessageBoxAnswer::No;
            if (done)
                done(answer);
        });
        box->open();
    }
};

} // namespace

void InstallPlatformMessageBoxes()
{
    SetPlatformMessageBoxFactory([] { return std::make_unique<TPlatformMessageBoxService>(); });
}
