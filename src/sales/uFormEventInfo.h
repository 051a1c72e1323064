#pragma once

#include "ui/uFormDialogBase.h"

#include <QList>
#include <QPair>

class QLabel;
class QScrollArea;
class TVXRestFDMemTable;

// The general information of the current show's event: one labelled row per value and the
// event's free text below them.
class TFrmEventInfo : public TDialogBase {
    Q_OBJECT
public:
    explicit TFrmEventInfo(QWidget *parent = nullptr);

    void LoadData() override;

    TVXRestFDMemTable *TableEventInfo = nullptr;
    QScrollArea *ScrollBoxText = nullptr;
    QLabel *lblText = nullptr;
    // The value label of a caption ("Titel:"), or null.
    QLabel *ValueLabel(const QString &caption) const;

    // "10 / 15 / 5": the minutes before the show, of the interval and after it.
    static QString VpnText(const QString &lengthPreShow, const QString &pause, const QString &lengthAfterShow);

private:
    void ShowValues();

    QList<QPair<QString, QLabel *>> fRows;   // caption, value label
};
