#pragma once

#include "ui/uFormDialogBase.h"
#include "visitors/WalletsAndPassesRules.h"

#include <QList>

// Offers the three documents of a pass (authorisation form, pass, temporary pass), fetches the
// chosen one from the server as a PDF ("GetPassTemplate") and shows it in the PDF viewer.
class TPassPrinting : public TDialogBase {
    Q_OBJECT
public:
    explicit TPassPrinting(QWidget *parent = nullptr);

    int TempPassId = 0;
    QList<TTLButton *> TemplateButtons;   // in the order of PassTemplates()

    // Fetches one document; the viewer opens only for a whole answer with status 200.
    void GetDocument(const TPassTemplate &passTemplate);

private:
    QString fTitle;
};
