#pragma once

// The list of promo codes applied to the order, inside the main window's promo-code popup.

#include "ui/MainWindowFrames.h"

#include <QWidget>

class TTLGrid;
class QLabel;
class QToolButton;

class TFramePromoCodes : public QWidget, public IPromoCodesFrame {
    Q_OBJECT
public:
    explicit TFramePromoCodes(QWidget *parent = nullptr);

    QWidget *Widget() override { return this; }
    // Binds the grid to the applied codes again (the table is reopened for every visitor).
    void Bind();

    QLabel *lblTitle = nullptr;
    QToolButton *btnClose = nullptr;
    TTLGrid *GridPromoCodes = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
};
