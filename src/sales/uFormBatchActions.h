#pragma once

#include "ui/uFormDialogBase.h"

class QLabel;

// "Batch bewerkingen": operations on uncollected transactions, announced in the side menu and
// not offered yet.
class TfrmBatchActions : public TDialogBase {
    Q_OBJECT
public:
    explicit TfrmBatchActions(QWidget *parent = nullptr);

    QLabel *lblMessage = nullptr;
};
