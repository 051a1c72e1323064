/*
 * Turns login options and rights, forwarded keys, server results, banner text, content types and
 * widths into plain values that the main window applies; nothing here touches a widget or keeps
 * state beyond a static lookup table. Each left tab's texts are read from a fixed table by the
 * tab's enum value, so the table must stay in the enum's order. LeftTabSecurity yields the visible
 * flags that DefaultProgramTab then chooses from. A forwarded key goes through QtKeyFromVirtualKey
 * first, and the Qt key it gives can then go to TabForFunctionKey.
 */
#include "sales/MainWindowRules.h"

#include "core/RestLogLines.h"
#include "core/uTranslatorHelp.h"
#include "platform/OrderedJson.h"

#include <QHash>
#include <QtGlobal>

namespace {

// One row per tab: the object name, the caption on the strip and the hint with its function key,
// all as Latin-1 literals that the accessors turn into QString.
struct TLeftTabText {
    const char *Name;
    const char *Caption;
    const char *Hint;
};

// In tab order.
constexpr TLeftTabText LeftTabTexts[LeftTabCount] = {
    {"TabItemMatrix", "Matrix", "Programmamatrix (F3)"},
    {"TabItemList", "Programma", "Programmalijst (F4)"},
    {"TabItemSchedule", "Schema", "Programmaschema (F10)"},
    {"TabItemRoommap", "Zaal", "Zaalplattegrond (F5)"},
    {"TabItemHorecaRetail", "Shop", "Shop Kassa (F11)"},
    {"TabItemProducts", "Producten", "Producten (F6)"},
    {"TabItemCollectors", "Afhalen", "Afhalen (F7)"},
    {"TabItemVisitor", "Bezoeker", "Bezoeker (F8)"},
    {"TabItemHistory", "Geschiedenis", "Kassa geschiedenis (F9)"},
};

// Writes one tab's slot; a later call for the same tab overrides an earlier one, and
// LeftTabSecurity relies on that order.
void show(TLeftTabFlags &flags, TLeftTab tab, bool visible)
{
    flags[LeftTabIndex(tab)] = visible;
}

} // namespace

// The enum value is the table index, so a tab added to the enum needs its row at the same place in
// LeftTabTexts.
QString LeftTabName(TLeftTab tab)
{
    return QString::fromLatin1(LeftTabTexts[LeftTabIndex(tab)].Name);
}

QString LeftTabHint(TLeftTab tab)
{
    return QString::fromLatin1(LeftTabTexts[LeftTabIndex(tab)].Hint);
}

QString LeftTabCaption(TLeftTab tab)
{
    return QString::fromLatin1(LeftTabTexts[LeftTabIndex(tab)].Caption);
}

// Starts from all visible and applies the rules in order. With the bar module and TilloraType 1,
// every tab is cleared, History comes back and HorecaRetail is shown again below. With type 2,
// HorecaRetail joins the other tabs. Without the module, HorecaRetail stays hidden whatever the
// type.
TTabSecurity LeftTabSecurity(const TTabSecurityInput &input)
{
    TTabSecurity out;
    out.Visible.fill(true);
    show(out.Visible, TLeftTab::Schedule, input.HasScheduleView);
    show(out.Visible, TLeftTab::Matrix, input.HasMatrixInSaleScreen);
    show(out.Visible, TLeftTab::Roommap, input.HasRoommap);
    show(out.Visible, TLeftTab::HorecaRetail, false);
    if (input.HasBarRegisterModule) {
        if (input.TilloraType == 1) {
            out.Visible.fill(false);
            show(out.Visible, TLeftTab::History, true);
            out.ActivateHorecaRetail = true;
        }
        show(out.Visible, TLeftTab::HorecaRetail, input.TilloraType == 1 || input.TilloraType == 2);
    }
    // Runs after the hospitality branch, so the user's right hides Visitor and Collectors on every
    // kind of till.
    if (input.UserCannotAccessVisitorData) {
        show(out.Visible, TLeftTab::Visitor, false);
        show(out.Visible, TLeftTab::Collectors, false);
    }
    // The frame mask comes last, so no earlier rule can bring back a tab that has no frame.
    for (int i = 0; i < LeftTabCount; ++i)
        out.Visible[i] = out.Visible[i] && input.HasFrame[i];
    // Activation is dropped when the hospitality tab ended hidden, for example because it has no
    // frame.
    out.ActivateHorecaRetail = out.ActivateHorecaRetail && out.Visible[LeftTabIndex(TLeftTab::HorecaRetail)];
    return out;
}

std::optional<TLeftTab> DefaultProgramTab(int tilloraType, bool hasMatrixInSaleScreen, const TLeftTabFlags &visible)
{
    // Preferences in priority order; List is always the last preference.
    QList<TLeftTab> choices;
    if (tilloraType == 1)
        choices.append(TLeftTab::HorecaRetail);
    if (hasMatrixInSaleScreen)
        choices.append(TLeftTab::Matrix);
    choices.append(TLeftTab::List);
    for (TLeftTab tab : choices) {
        if (visible[LeftTabIndex(tab)])
            return tab;
    }
    // With no visible preference, the first visible tab in tab order is taken: if only History is
    // visible, the result is History.
    for (int i = 0; i < LeftTabCount; ++i) {
        if (visible[i])
            return LeftTabAt(i);
    }
    return std::nullopt;
}

bool IsProgramTab(TLeftTab tab)
{
    return tab == TLeftTab::Matrix || tab == TLeftTab::List || tab == TLeftTab::Schedule
        || tab == TLeftTab::HorecaRetail;
}

int QtKeyFromVirtualKey(quint16 virtualKey)
{
    // F1 to F24 are consecutive codes, so an offset maps them: 0x72 gives Key_F1 + 2, which is
    // Key_F3.
    if (virtualKey >= 0x70 && virtualKey <= 0x87)  // VK_F1 .. VK_F24
        return Qt::Key_F1 + (virtualKey - 0x70);
    if ((virtualKey >= 0x30 && virtualKey <= 0x39) || (virtualKey >= 0x41 && virtualKey <= 0x5A))
        return virtualKey;  // digits and letters share their codes
    switch (virtualKey) {
    case 0x0D: return Qt::Key_Return;
    case 0x1B: return Qt::Key_Escape;
    case 0x6B: return Qt::Key_Plus;   // VK_ADD
    case 0x6D: return Qt::Key_Minus;  // VK_SUBTRACT
    default: return 0;
    }
}

bool IsKeypadVirtualKey(quint16 virtualKey)
{
    // Only the two keys that QtKeyFromVirtualKey maps from the keypad count; the caller adds the
    // keypad modifier for them.
    return virtualKey == 0x6B || virtualKey == 0x6D;
}

std::optional<TLeftTab> TabForFunctionKey(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_F3: return TLeftTab::Matrix;
    case Qt::Key_F4: return TLeftTab::List;
    case Qt::Key_F5: return TLeftTab::Roommap;
    case Qt::Key_F6: return TLeftTab::Products;
    case Qt::Key_F7: return TLeftTab::Collectors;
    case Qt::Key_F8: return TLeftTab::Visitor;
    case Qt::Key_F9: return TLeftTab::History;
    case Qt::Key_F10: return TLeftTab::Schedule;
    case Qt::Key_F11: return TLeftTab::HorecaRetail;
    default: return std::nullopt;
    }
}

// The result gives one or two entries. The first keeps the result's own type, even when its text
// is replaced for 401 or -1. The -1 text still shows the code itself.
QList<TResultNotification> ServerResultNotifications(const TServerResult &result)
{
    QString text = result.Message;
    if (result.StatusCode == 401)
        text = QStringLiteral("De login gegevens zijn niet correct.");
    else if (result.StatusCode == -1)
        text = QStringLiteral("Een algemene verbindingsprobleem heeft zich voorgedaan. Response code: %1")
                   .arg(result.StatusCode);
    QList<TResultNotification> out{{text, result.NotificationType}};
    if (!result.ConfirmationMessage.isEmpty())
        out.append({result.ConfirmationMessage, TNotificationType::InformationPopUp});
    return out;
}

// "Saved\r\nOK " becomes "Saved \nOK ", then "Saved OK " and "Saved OK", and ends as "Saved OK.".
// An empty text becomes ".".
QString BannerText(const QString &text)
{
    QString line = text;
    line.replace(QLatin1Char('\r'), QLatin1Char(' '));
    line.remove(QLatin1Char('\n'));
    line = line.trimmed();
    if (!line.endsWith(QLatin1Char('.')))
        line += QLatin1Char('.');
    return line;
}

bool BannerSuppressed(const QString &text, bool useLan)
{
    // Lowering the text makes the match ignore letter case; outside LAN mode nothing is
    // suppressed.
    return useLan && text.toLower().contains(QLatin1String("sharedlogic.giftcards"));
}

quint32 BannerTextColor(TNotificationType type, quint32 itemFrontColor, bool darkStyle)
{
    // Every type other than Information keeps the item's front colour; the two fixed colours are
    // opaque ARGB.
    if (type != TNotificationType::Information)
        return itemFrontColor;
    return darkStyle ? 0xFFFFFFFFu : 0xFF000000u;
}

bool IsRedirectedCharacter(QChar character)
{
    // Only letters and decimal digits qualify, so spaces, punctuation and other number kinds such
    // as superscripts stay where they are typed.
    return character.isLetter() || character.category() == QChar::Number_DecimalDigit;
}

bool KeepsOwnTyping(const QString &objectName)
{
    const QString name = objectName.toLower();
    return name.startsWith(QLatin1String("tbsearch")) || name.startsWith(QLatin1String("tbfilter"));
}

std::optional<QString> ShowDocumentExtension(const QString &contentType)
{
    // Documents only: nothing a browser or shell would run (HTML, scripts, executables).
    static const QHash<QString, QString> known = {
        {QStringLiteral("application/pdf"), QStringLiteral(".pdf")},
        {QStringLiteral("text/plain"), QStringLiteral(".txt")},
        {QStringLiteral("application/rtf"), QStringLiteral(".rtf")},
        {QStringLiteral("text/rtf"), QStringLiteral(".rtf")},
        {QStringLiteral("application/msword"), QStringLiteral(".doc")},
        {QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document"),
         QStringLiteral(".docx")},
        {QStringLiteral("application/vnd.ms-excel"), QStringLiteral(".xls")},
        {QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"), QStringLiteral(".xlsx")},
        {QStringLiteral("application/vnd.ms-powerpoint"), QStringLiteral(".ppt")},
        {QStringLiteral("application/vnd.openxmlformats-officedocument.presentationml.presentation"),
         QStringLiteral(".pptx")},
        {QStringLiteral("application/vnd.oasis.opendocument.text"), QStringLiteral(".odt")},
        {QStringLiteral("application/vnd.oasis.opendocument.spreadsheet"), QStringLiteral(".ods")},
        {QStringLiteral("image/jpeg"), QStringLiteral(".jpg")},
        {QStringLiteral("image/png"), QStringLiteral(".png")},
        {QStringLiteral("image/gif"), QStringLiteral(".gif")},
    };
    // "application/pdf; charset=binary": parameters do not change the kind of document.
    const QString type = contentType.section(QLatin1Char(';'), 0, 0).trimmed().toLower();
    // Looks up the normalised type; an unknown or empty type gives nullopt, and the caller then
    // has no extension to store the document under.
    const auto found = known.constFind(type);
    if (found == known.constEnd())
        return std::nullopt;
    return *found;
}

// Width 801 gives a left half of 400, a right half starting at 410 with width 390. A negative
// width gives 0 for both widths and 10 for the right start.
TWindowHalves WindowHalves(int containerWidth)
{
    TWindowHalves halves;
    halves.LeftWidth = qMax(0, containerWidth / 2);
    halves.RightLeft = halves.LeftWidth + 10;
    halves.RightWidth = qMax(0, halves.LeftWidth - 10);
    return halves;
}

// Stored 700 on a page of 1000: qMin gives 500, and ClampCartWidth keeps 500 because 500 is still
// left for the rest.
int AppliedCartWidth(int storedWidth, int pageWidth)
{
    // Never more than half the page, so the ticket types keep at least the cart's width.
    return ClampCartWidth(qMin(storedWidth, pageWidth / 2), pageWidth);
}

// The 150 of room is applied after the 200 minimum, so it wins: on a page of 300 the cart gets
// 150.
int ClampCartWidth(int cartWidth, int pageWidth)
{
    int width = qMax(cartWidth, 200);
    if (pageWidth - width < 150)
        width = pageWidth - 150;
    return width;
}

// An optional bracketed scan explanation followed by a blank line comes first. The generic total
// text follows, then the optional reservations remark, then the busy-with-transaction remark,
// which is always added.
QString CapacityHintText(bool hasExitAndExternalScan, bool hasReservations)
{
    QString text;
    if (hasExitAndExternalScan)
        text = QStringLiteral("[") + Translate(TLangRes::ToolTipScanExplain) + QStringLiteral("]\n\n");
    text += Translate(TLangRes::TooltipExplainTotalGeneric);
    if (hasReservations)
        text += QStringLiteral(" (") + Translate(TLangRes::TooltipReservations) + QStringLiteral(")");
    text += QStringLiteral(" (") + Translate(TLangRes::ToolTipBusyWithTransaction) + QStringLiteral(")");
    return text;
}

QString MainTitleText(const QString &tillName, const QString &userName)
{
    return Translate(TLangRes::Tillora) + QStringLiteral(": ") + tillName + QStringLiteral(" - ")
        + Translate(TLangRes::User) + QStringLiteral(": ") + userName;
}

QString ErrorReportText(const QString &versionText, const QString &sessionInfo, const QString &osName, int osMajor,
                        int osMinor, const QString &body)
{
    // The leading CRLF pair turns into two "</br>" below, which puts the OS part on its own line
    // within the head.
    const QString os = QStringLiteral("\r\n\r\n") + QStringLiteral("OS: %1, build: %2.%3").arg(osName).arg(osMajor).arg(osMinor);
    QString head = QStringLiteral("%1, %2, %3</br></br>").arg(versionText, sessionInfo, os);
    // Only the head is converted; the body keeps its own line breaks.
    head.replace(QStringLiteral("\r\n"), QStringLiteral("</br>"));
    return head + body;
}

QByteArray ErrorReportRequestBody(const QString &report)
{
    // The report is the single field of the body.
    OrderedJson body;
    body["msgBody"] = toStd(report);
    return toJsonBody(body);
}

bool ErrorReportNeedsRestartNotice(const QString &body)
{
    // A failure or a misshapen answer of the server is reported all the same, but a restart
    // mends nothing: the cashier already reads what went wrong in the request's result.
    return !body.toLower().contains(QLatin1String("cannot request because request is busy."))
        && !RestLogLineIsServerFault(body);
}
