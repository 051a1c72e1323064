#pragma once

// The printer choices of this computer: how tickets and how hospitality bills are printed.
// Every change is saved at once; "Test afdruk" sends the kind's test print through the print
// paths the till uses for real output.

#include "ui/uFrameBase.h"

#include <QList>

class QBoxLayout;
class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class TTLButton;

class TfrPrinters : public TframeBase {
    Q_OBJECT
public:
    explicit TfrPrinters(QWidget *parent = nullptr);

    void Init();
    void SavePrinterSettings();
    void SendTestPrint(int kind, const QString &printerName);

    QWidget *TicketSection = nullptr;
    QWidget *HorecaSection = nullptr;
    QList<TTLButton *> TicketButtons;  // one per kind, the kind in the property "tag"
    QList<TTLButton *> HorecaButtons;
    QWidget *TicketPrinterRow = nullptr;
    QWidget *TicketAddressRow = nullptr;
    QComboBox *cbTicketPrinter = nullptr;
    QLineEdit *edIpAddress = nullptr;
    QLineEdit *edIpPort = nullptr;
    TTLButton *btnTicketTest = nullptr;
    QWidget *HorecaPrinterRow = nullptr;
    QComboBox *cbHorecaPrinter = nullptr;
    TTLButton *btnHorecaTest = nullptr;
    TTLButton *btnTicketPin = nullptr;
    TTLButton *btnHorecaPin = nullptr;

    // Opens the PIN device choice (the "Pin" buttons); empty keeps those buttons hidden.
    std::function<void()> OnOpenPinTerminal;

    int TicketPrinterType() const { return fTicketPrinterType; }
    int HorecaPrinterType() const { return fHorecaPrinterType; }

    // As narrow as the wider section: a narrower room puts the sections one above the other
    // rather than cutting them.
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *BuildSection(const QString &heading, const QList<std::pair<int, QString>> &kinds, bool tickets);
    void Choose(bool tickets, int kind);

    QBoxLayout *fSections = nullptr;
    int fTicketPrinterType = 0;
    int fHorecaPrinterType = 0;
};
