/*
 * A start window with one centred label that shows the member, till and user names after each
 * successful-login message. StartLogin clears the label and opens the login form as a modal
 * sub-form. The subscription made in the constructor then fills the label from the main data
 * module's tables, and the destructor removes it.
 */
#include "app/StartHost.h"

#include "core/uCommon.h"
#include "core/uDmMain.h"
#include "core/VeltrixRest.h"
#include "core/uFormLogin.h"
#include "platform/MemTable.h"
#include "platform/TMsg.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

QString currentValue(MemTable *table, const QString &field)
{
    // A null, closed or empty table gives an empty name instead of reading a field, so the label
    // shows blanks for it.
    return table && table->isActive() && !table->isEmpty() ? table->asString(field) : QString();
}

} // namespace

TfrmStartHost::TfrmStartHost(QWidget *parent)
    : TFormBase(parent)
{
    setObjectName(QStringLiteral("TfrmStartHost"));
    SetCaption(QStringLiteral("Veltrix"));
    resize(1280, 800);

    auto *layout = new QVBoxLayout(pnlBase);
    layout->setContentsMargins(24, 24, 24, 24);
    lblLoggedInAs = new QLabel(pnlBase);
    lblLoggedInAs->setObjectName(QStringLiteral("lblLoggedInAs"));
    lblLoggedInAs->setProperty("role", QStringLiteral("title"));
    lblLoggedInAs->setAlignment(Qt::AlignCenter);
    layout->addWidget(lblLoggedInAs, 1);

    fLoginSubscription = TMsg::Subscribe<TLoginSuccesFullMessage>([this](const TLoginSuccesFullMessage &) {
        ShowLoggedInAs();
    });
}

TfrmStartHost::~TfrmStartHost()
{
    TMsg::Unsubscribe<TLoginSuccesFullMessage>(fLoginSubscription);
}

void TfrmStartHost::StartLogin()
{
    lblLoggedInAs->clear();
    auto *login = CreateModalSubForm<TformLogin>(this);
    login->show();
}

void TfrmStartHost::ShowLoggedInAs()
{
    // Without the main data module the label keeps its text, which is empty after StartLogin.
    if (!dmMain)
        return;
    const QString member = currentValue(dmMain->TableMember, QStringLiteral("Name"));
    const QString till = currentValue(dmMain->TableTilloras, QStringLiteral("name"));
    const QString user = currentValue(dmMain->TableAccount, QStringLiteral("name"));
    lblLoggedInAs->setText(QStringLiteral("Aangemeld bij %1 op kassa %2 als %3").arg(member, till, user));
}
