/*
 * Builds a dialog that only shows a centred placeholder label in its content area; the constructor
 * sets its caption, size and that label, and nothing else runs.
 */
#include "sales/uFormBatchActions.h"

#include <QLabel>
#include <QVBoxLayout>

TfrmBatchActions::TfrmBatchActions(QWidget *parent)
    : TDialogBase(parent)
{
    setObjectName(QStringLiteral("frmBatchActions"));
    SetCaption(QStringLiteral("Batch bewerkingen op niet afgehaalde transacties."));
    resize(560, 260);
    auto *layout = new QVBoxLayout(LayoutContent);
    lblMessage = new QLabel(QStringLiteral("Binnenkort beschikbaar."), LayoutContent);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    lblMessage->setAlignment(Qt::AlignCenter);
    layout->addWidget(lblMessage);
}
