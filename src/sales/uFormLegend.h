#pragma once

// The room map's legend ("Legenda betaalwijzen"): the seat colours by state, and one swatch per
// payment type in the colour the payment view gives seats paid with it. Shown over the room
// map's form without a mask; only its OK button is shown.

#include "ui/uFormDialogBase.h"

#include <QList>
#include <QString>

class QVBoxLayout;
class QWidget;

class TfrmLegend : public TDialogBase {
    Q_OBJECT
public:
    explicit TfrmLegend(QWidget *parent = nullptr);

    struct TSwatch {
        QString Name;
        quint32 Color = 0;
    };
    // The fixed part, in the order the legend shows it.
    static QList<TSwatch> StandardSwatches();
    // One swatch per payment type (first to last), then the one for several payment types.
    static QList<TSwatch> PaymentTypeSwatches();

    QWidget *LayoutStandard = nullptr;
    QWidget *VertScrollBoxPaymentTypes = nullptr;
    // The rows of the payment part, as shown.
    QList<QWidget *> fPaymenTypeList;

protected:
    void showEvent(QShowEvent *event) override;

private:
    static QWidget *SwatchRow(const TSwatch &swatch, QWidget *parent);
    bool fFilled = false;
};
