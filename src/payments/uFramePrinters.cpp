/*
 * Builds two button sections, one for how tickets are printed and one for hospitality bills. Each
 * section holds an exclusive set of checkable kind buttons, a printer drop-down and a test button,
 * and the ticket section also has an address and port pair. A click on a kind goes through Choose,
 * which stores the kind, saves every field and reruns Init. Init reads the settings table back and
 * lets PrinterSectionsFor decide which button is pressed and which rows show, so the settings
 * table is the state the view is rebuilt from. A save before any Init would write the empty combos
 * and edits over the stored names and address.
 */
#include "payments/uFramePrinters.h"

#include "core/Helpers.h"
#include "core/MessageBoxService.h"
#include "core/VeltrixRest.h"
#include "core/uDataHelper.h"
#include "core/uDmHelper.h"
#include "core/uDmMain.h"
#include "payments/AdyenTerminalPrint.h"
#include "payments/PrintOutput.h"
#include "payments/PrinterSettingsRules.h"
#include "payments/RawSpooler.h"
#include "platform/MemTable.h"
#include "ui/TLComponents.h"
#include "ui/WidgetHelpers.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Null unless the helper module and its settings table exist and the table is active, so every
// reader below falls back to empty text or zero instead of touching a closed table.
MemTable *Settings()
{
    return dmHelper && dmHelper->TableSettings && dmHelper->TableSettings->isActive() ? dmHelper->TableSettings
                                                                                      : nullptr;
}

// Empty text when no settings table is available.
QString SettingText(const QString &name)
{
    MemTable *settings = Settings();
    return settings ? settings->asString(name) : QString();
}

// Empty when the table is null or has no rows, so callers may pass null for an absent module.
QString MainText(MemTable *table, const QString &field)
{
    return table && !DataSetIsEmpty(table) ? table->asString(field) : QString();
}

// False when the main module or its member table is missing or empty; this decides whether the
// hospitality section is shown at all.
bool MemberHasBarRegister()
{
    return dmMain && dmMain->TableMember && !DataSetIsEmpty(dmMain->TableMember)
        && dmMain->TableMember->asBoolean(QStringLiteral("HasBarRegisterModule"));
}

// findText gives -1 for a title that is not listed, so an unknown or empty stored name leaves the
// combo with no selection, and SavePrinterSettings then stores an empty name for it.
void SelectTitle(QComboBox *combo, const QString &title)
{
    combo->setCurrentIndex(combo->findText(title, Qt::MatchExactly));
}

} // namespace

// Both sections are built once here; which kind is pressed and which rows show is set only by
// Init.
TfrPrinters::TfrPrinters(QWidget *parent)
    : TframeBase(parent)
{
    setObjectName(QStringLiteral("frPrinters"));
    // A QBoxLayout whose direction can change, so resizeEvent can turn it from side by side to
    // stacked.
    fSections = new QBoxLayout(QBoxLayout::LeftToRight, this);
    // Each pair maps a PrinterKind to its button text: six kinds for tickets and three for
    // hospitality bills.
    TicketSection = BuildSection(QStringLiteral("Deze kassa print kaarten via een:"),
                                 {{PrinterKind::None, QStringLiteral("Deze kassa heeft geen ticket printer")},
                                  {PrinterKind::RegularETickets, QStringLiteral("Een reguliere printer (E-Tickets)")},
                                  {PrinterKind::ReceiptTickets,
                                   QStringLiteral("Bonnenprinter (Meestal een Epson of een Citizen) ")},
                                  {PrinterKind::BocaNetwork, QStringLiteral("Boca printer via het netwerk")},
                                  {PrinterKind::BocaUsb, QStringLiteral("Boca via USB aangesloten")},
                                  {PrinterKind::TerminalTickets, QStringLiteral("Bonnenprinter van Adyen pin terminal")}},
                                 true);
    HorecaSection = BuildSection(QStringLiteral("Deze kassa print horeca bonnen via een:"),
                                 {{PrinterKind::None, QStringLiteral("Deze kassa heeft geen horeca/retail printer")},
                                  {PrinterKind::ReceiptBills,
                                   QStringLiteral("Bonnenprinter (Meestal een Epson of een Citizen) ")},
                                  {PrinterKind::TerminalBills, QStringLiteral("Bonnenprinter van Adyen pin terminal")}},
                                 false);
    // AlignTop keeps the shorter section at the top instead of centring it next to the taller one.
    fSections->addWidget(TicketSection, 0, Qt::AlignTop);
    fSections->addWidget(HorecaSection, 0, Qt::AlignTop);
    // The stretch takes the spare room in either direction, so the sections keep their hinted
    // size.
    fSections->addStretch();
}

void TfrPrinters::resizeEvent(QResizeEvent *event)
{
    TframeBase::resizeEvent(event);
    // The choices are long texts read whole: side by side where they fit, else one section
    // above the other.
    const QMargins margins = fSections->contentsMargins();
    // Worked example: with sections hinting 400 and 300 wide, spacing 6 and margins of 9 on each
    // side, 724 is needed, so a width of 723 stacks the sections and 724 puts them side by side.
    const int sideBySide = TicketSection->sizeHint().width() + HorecaSection->sizeHint().width()
        + fSections->spacing() + margins.left() + margins.right();
    const auto direction = width() >= sideBySide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    // The direction is set only on a real switch, so an ordinary resize does not trigger a new
    // layout pass.
    if (fSections->direction() != direction)
        fSections->setDirection(direction);
}

QSize TfrPrinters::minimumSizeHint() const
{
    const QMargins margins = fSections->contentsMargins();
    // The width is the wider section's minimum plus the margins, not the sum of both, because
    // below the sum resizeEvent stacks the sections; the height comes from the layout in its
    // current direction.
    const int widest = std::max(TicketSection->minimumSizeHint().width(), HorecaSection->minimumSizeHint().width());
    return {widest + margins.left() + margins.right(), fSections->totalMinimumSize().height()};
}

// Builds one section as a column: the heading, one checkable button per kind, the printer row, the
// address row for tickets, then the test button. It fills the ticket or the hospitality member
// fields, chosen only by tickets.
QWidget *TfrPrinters::BuildSection(const QString &heading, const QList<std::pair<int, QString>> &kinds, bool tickets)
{
    auto *section = new QWidget(this);
    section->setObjectName(tickets ? QStringLiteral("TicketSection") : QStringLiteral("HorecaSection"));
    auto *column = new QVBoxLayout(section);
    auto *title = new QLabel(heading, section);
    title->setWordWrap(true);
    column->addWidget(title);
    auto *group = new QButtonGroup(section);
    // In an exclusive group, pressing one kind releases the others, so a section shows at most one
    // pressed kind until Init sets the checks from the settings.
    group->setExclusive(true);
    for (const auto &[kind, text] : kinds) {
        auto *button = new TTLButton(text, TTLButtonType::tlPlainType, section);
        button->setCheckable(true);
        // The kind travels on the button as the property "tag", which Init reads back to set the
        // checks and to enable the terminal kinds.
        button->setProperty("tag", kind);
        button->setMinimumHeight(44);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The button is polished first so ButtonTextWidth measures it with its style applied; the
        // minimum width then keeps the long text from being cut.
        button->ensurePolished();
        button->setMinimumWidth(ButtonTextWidth(button));
        group->addButton(button);
        // The init-capture copies the kind out of the structured binding, so each button's lambda
        // keeps its own value after the loop moves on.
        connect(button, &QAbstractButton::clicked, this, [this, tickets, kind = kind] { Choose(tickets, kind); });
        // The two terminal kinds share a row with a Pin button, and the kind button takes the
        // spare width through stretch factor 1.
        if (kind == PrinterKind::TerminalTickets || kind == PrinterKind::TerminalBills) {
            // The terminal's button carries the way to choose the terminal.
            auto *line = new QHBoxLayout();
            line->addWidget(button, 1);
            auto *pin = new TTLButton(QStringLiteral("Pin"), TTLButtonType::btNormalButton, section);
            pin->setObjectName(tickets ? QStringLiteral("btnTicketPin") : QStringLiteral("btnHorecaPin"));
            // The callback is read at click time, so it may be set after construction; Init hides
            // these buttons while it is empty.
            connect(pin, &QAbstractButton::clicked, this, [this] {
                if (OnOpenPinTerminal)
                    OnOpenPinTerminal();
            });
            line->addWidget(pin);
            column->addLayout(line);
            (tickets ? btnTicketPin : btnHorecaPin) = pin;
        } else {
            column->addWidget(button);
        }
        (tickets ? TicketButtons : HorecaButtons).append(button);
    }

    // The label and combo sit in one widget so Init can show or hide them together.
    auto *printerRow = new QWidget(section);
    auto *printerLine = new QHBoxLayout(printerRow);
    printerLine->setContentsMargins(0, 0, 0, 0);
    printerLine->addWidget(new QLabel(QStringLiteral("Selecteer printer:"), printerRow));
    auto *combo = new QComboBox(printerRow);
    combo->setMinimumWidth(220);
    printerLine->addWidget(combo, 1);
    column->addWidget(printerRow);
    // Closing the drop-down is the choice.
    connect(combo, &QComboBox::activated, this, [this] { SavePrinterSettings(); });

    auto *test = new TTLButton(QStringLiteral("Test afdruk"), TTLButtonType::btNormalButton, section);
    if (tickets) {
        TicketPrinterRow = printerRow;
        cbTicketPrinter = combo;
        // Only the ticket section has the address and port row, which the network printer route
        // reads.
        TicketAddressRow = new QWidget(section);
        auto *addressLine = new QHBoxLayout(TicketAddressRow);
        addressLine->setContentsMargins(0, 0, 0, 0);
        edIpAddress = new QLineEdit(TicketAddressRow);
        edIpAddress->setPlaceholderText(QStringLiteral("IP adres"));
        edIpPort = new QLineEdit(TicketAddressRow);
        edIpPort->setPlaceholderText(QStringLiteral("Poort"));
        edIpPort->setMaximumWidth(90);
        addressLine->addWidget(edIpAddress, 1);
        addressLine->addWidget(edIpPort);
        column->addWidget(TicketAddressRow);
        // editingFinished fires on Return or when focus leaves the field, so each edit is saved
        // once the field is left, not on every keystroke.
        for (QLineEdit *edit : {edIpAddress, edIpPort})
            connect(edit, &QLineEdit::editingFinished, this, [this] { SavePrinterSettings(); });
        // The test lambdas read the current kind field and the saved printer name rather than the
        // combo text, so a test uses what was last saved.
        btnTicketTest = test;
        connect(test, &QAbstractButton::clicked, this,
                [this] { SendTestPrint(fTicketPrinterType, SettingText(QStringLiteral("PrinterTicketName"))); });
    } else {
        HorecaPrinterRow = printerRow;
        cbHorecaPrinter = combo;
        btnHorecaTest = test;
        connect(test, &QAbstractButton::clicked, this,
                [this] { SendTestPrint(fHorecaPrinterType, SettingText(QStringLiteral("PrinterHorecaName"))); });
    }
    column->addWidget(test);
    column->addStretch();
    return section;
}

// Brings the whole view in line with the settings table and the main module. Init runs again after
// every kind choice, so it must stay repeatable: combos are cleared before they are filled, and
// every button's check is set.
void TfrPrinters::Init()
{
    // Terminal kind buttons are enabled only when the main module reports an external PIN
    // terminal; without the main module they are disabled.
    const bool hasTerminal = dmMain && dmMain->HasExternalPinTerminal();
    for (TTLButton *button : TicketButtons + HorecaButtons) {
        const int kind = button->property("tag").toInt();
        if (kind == PrinterKind::TerminalTickets || kind == PrinterKind::TerminalBills)
            button->setEnabled(hasTerminal);
    }
    for (TTLButton *pin : {btnTicketPin, btnHorecaPin})
        pin->setVisible(bool(OnOpenPinTerminal));
    HorecaSection->setVisible(MemberHasBarRegister());

    // Without a settings table both edits are emptied and both kinds become 0.
    MemTable *settings = Settings();
    edIpAddress->setText(settings ? settings->asString(QStringLiteral("PrinterIpAddress")) : QString());
    edIpPort->setText(settings ? settings->asString(QStringLiteral("PrinterIpPort")) : QString());
    fTicketPrinterType = settings ? settings->asInteger(QStringLiteral("PrinterTicketTypeId")) : 0;
    fHorecaPrinterType = settings ? settings->asInteger(QStringLiteral("PrinterHorecaTypeId")) : 0;

    // PrinterSectionsFor turns the two stored kinds into the pressed kind per section and the rows
    // and test buttons that apply, so those rules live outside this frame.
    const TPrinterSectionsView view = PrinterSectionsFor(fTicketPrinterType, fHorecaPrinterType);
    for (TTLButton *button : TicketButtons)
        button->setChecked(button->property("tag").toInt() == view.TicketPressedKind);
    for (TTLButton *button : HorecaButtons)
        button->setChecked(button->property("tag").toInt() == view.HorecaPressedKind);
    TicketPrinterRow->setVisible(view.TicketPrinterRow);
    TicketAddressRow->setVisible(view.TicketAddressRow);
    btnTicketTest->setEnabled(view.TicketTestEnabled);
    HorecaPrinterRow->setVisible(view.HorecaPrinterRow);
    btnHorecaTest->setEnabled(view.HorecaTestEnabled);

    QStringList titles;
    QString error;
    // The lists are replaced only when the spooler returns at least one title; on an error or an
    // empty list the previous entries stay and the error text is not shown.
    if (rawSpooler().PrinterTitles(&titles, &error) && !titles.isEmpty()) {
        for (QComboBox *combo : {cbTicketPrinter, cbHorecaPrinter}) {
            combo->clear();
            combo->addItems(titles);
        }
    }
    // The selection comes after filling, because a title can only be selected once it is in the
    // list.
    SelectTitle(cbTicketPrinter, SettingText(QStringLiteral("PrinterTicketName")));
    SelectTitle(cbHorecaPrinter, SettingText(QStringLiteral("PrinterHorecaName")));
}

// The kind is stored before saving so the save writes it, and Init then redraws both sections from
// what was saved.
void TfrPrinters::Choose(bool tickets, int kind)
{
    (tickets ? fTicketPrinterType : fHorecaPrinterType) = kind;
    SavePrinterSettings();
    Init();
}

void TfrPrinters::SavePrinterSettings()
{
    // Writes all six fields from the current kinds, combos and edits. With no active settings
    // table, or when edit() fails, nothing is written and nothing is reported.
    MemTable *settings = Settings();
    if (!settings || !settings->edit())
        return;
    settings->setValue(QStringLiteral("PrinterTicketTypeId"), fTicketPrinterType);
    settings->setValue(QStringLiteral("PrinterHorecaTypeId"), fHorecaPrinterType);
    // A combo with no selection (index -1) stores an empty name.
    settings->setValue(QStringLiteral("PrinterTicketName"), cbTicketPrinter->currentIndex() >= 0 ? cbTicketPrinter->currentText() : QString());
    settings->setValue(QStringLiteral("PrinterHorecaName"), cbHorecaPrinter->currentIndex() >= 0 ? cbHorecaPrinter->currentText() : QString());
    settings->setValue(QStringLiteral("PrinterIpAddress"), edIpAddress->text());
    settings->setValue(QStringLiteral("PrinterIpPort"), edIpPort->text());
    // post ends the row edit before the helper module's SaveSettings runs.
    settings->post();
    dmHelper->SaveSettings();
}

void TfrPrinters::SendTestPrint(int kind, const QString &printerName)
{
    // TestPrintRouteFor maps the kind to a route, and each route reports its own failure.
    switch (TestPrintRouteFor(kind)) {
    case TTestPrintRoute::Terminal:
        // The result arrives through the callback, which raises a notification on success as well
        // as on failure; the terminal id and the API key are trimmed as they are read.
        SendPrintHorecaToAdyen(
            QStringLiteral("t"), MainText(dmMain ? dmMain->TableTilloras : nullptr, QStringLiteral("name")),
            SettingText(QStringLiteral("ExternalPinUID")).trimmed(),
            [](const TAdyenResult &result) {
                if (result.ResultOk)
                    SendNotification(QStringLiteral("Klaar met printen van test bon."), TNotificationType::Information);
                else
                    SendNotification(QStringLiteral("Er was een probleem met het versturen van de bon. \r\n\r\n") + result.msg,
                                     TNotificationType::ErrorPopup);
            },
            TerminalTestPrintLine(), MainText(dmMain ? dmMain->TableMember : nullptr, QStringLiteral("AdyenApiKey")).trimmed());
        return;
    case TTestPrintRoute::NetworkPrinter: {
        int count = 0;
        // Address and port come from the saved settings, not from the edits; count is filled by
        // the call and not used here.
        const TNetworkPrintResult sent = SendPrintTicketsToNetworkPrinter(
            BocaTestPrintText(), &count, SettingText(QStringLiteral("PrinterIpAddress")),
            SettingText(QStringLiteral("PrinterIpPort")));
        if (!sent.Ok)
            ShowPlatformMessage(this, TMessageBoxKind::Critical, QStringLiteral("Keuze printer"),
                                NetworkPrintFailureText(sent));
        return;
    }
    case TTestPrintRoute::InstalledPrinter: {
        QString message;
        // The kind is passed along with the printer name, and only a failure is shown, with the
        // message the call filled in.
        if (!SendTestPrintToPrinter(kind, printerName, &message))
            ShowPlatformMessage(this, TMessageBoxKind::Critical, QStringLiteral("Keuze printer"),
                                QStringLiteral("Print fout: ") + message);
        return;
    }
    }
}
