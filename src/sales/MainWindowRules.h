#pragma once

// The main window's rules that need no widgets: which left tabs a login may see, which show
// tab opens first, what a server result tells the cashier, how a banner line reads, where a
// typed key goes, which show documents may be opened, and the cart's remembered width.

#include "core/ServerResult.h"

#include <QChar>
#include <QList>
#include <QString>

#include <array>
#include <optional>

// The left tabs, in their order on the tab control.
enum class TLeftTab { Matrix, List, Schedule, Roommap, HorecaRetail, Products, Collectors, Visitor, History };
inline constexpr int LeftTabCount = 9;
using TLeftTabFlags = std::array<bool, LeftTabCount>;

inline int LeftTabIndex(TLeftTab tab) { return static_cast<int>(tab); }
inline TLeftTab LeftTabAt(int index) { return static_cast<TLeftTab>(index); }
// "TabItemMatrix", ...
QString LeftTabName(TLeftTab tab);
// The tab's hint with its function key: "Programmamatrix (F3)", ...
QString LeftTabHint(TLeftTab tab);
// The tab's caption on the tab strip.
QString LeftTabCaption(TLeftTab tab);

// What decides the visible left tabs at the start of work.
struct TTabSecurityInput {
    bool HasScheduleView = false;
    bool HasMatrixInSaleScreen = false;
    bool HasRoommap = false;
    bool HasBarRegisterModule = false;
    int TilloraType = 0;                       // 1: a pure hospitality till
    bool UserCannotAccessVisitorData = false;  // the user's right of that name
    TLeftTabFlags HasFrame{};                  // a frame stands on the tab
};

struct TTabSecurity {
    TLeftTabFlags Visible{};
    // The hospitality tab becomes the active tab (a pure hospitality till with its frame).
    bool ActivateHorecaRetail = false;
};

// The member's options and the user's rights decide; a tab without a frame always stays
// hidden, so the cashier never lands on an empty page.
TTabSecurity LeftTabSecurity(const TTabSecurityInput &input);

// The show tab that opens when none was opened before: the hospitality tab on a pure
// hospitality till, else the matrix when the member shows it, else the list. `visible` are the
// tabs of the login the choice is for. A choice whose tab is hidden falls through to the next,
// then to the first visible tab; nullopt when every tab is hidden.
std::optional<TLeftTab> DefaultProgramTab(int tilloraType, bool hasMatrixInSaleScreen, const TLeftTabFlags &visible);
// The tabs that remember themselves as the last show tab.
bool IsProgramTab(TLeftTab tab);

// A key forwarded on the bus (THotKeyMessage) carries a Windows virtual-key code; the
// window's key handling reads Qt key codes. Function keys, Enter, Escape, letters, digits and
// the keypad's "+" and "-" (as Qt::Key_Plus / Key_Minus) are mapped; others give 0.
int QtKeyFromVirtualKey(quint16 virtualKey);
// The keypad's "+" and "-" arrive with Qt::KeypadModifier; a forwarded key counts as keypad.
bool IsKeypadVirtualKey(quint16 virtualKey);

// F3 .. F11 switch to their tab.
std::optional<TLeftTab> TabForFunctionKey(int qtKey);

// A notification as the result broadcast makes it.
struct TResultNotification {
    QString Text;
    TNotificationType Type = TNotificationType::Information;
    friend bool operator==(const TResultNotification &, const TResultNotification &) = default;
};

// The result's text (a 401 always reads as the fixed login text, a -1 as the general
// connection problem), followed by its confirmation as an information pop-up.
QList<TResultNotification> ServerResultNotifications(const TServerResult &result);

// The banner's line: carriage returns become spaces, line feeds go, trimmed, "." at the end.
QString BannerText(const QString &text);
// In LAN mode the gift card service is unreachable; its complaints are not shown.
bool BannerSuppressed(const QString &text, bool useLan);
// The banner's text colour: Information is white in a dark style and black otherwise.
quint32 BannerTextColor(TNotificationType type, quint32 itemFrontColor, bool darkStyle);

// A letter or decimal digit that, typed outside a search or filter box, goes to the top
// search box (so a barcode scanner works without focus).
bool IsRedirectedCharacter(QChar character);
// A search or filter box keeps what is typed in it: its name starts with "tbsearch" or
// "tbfilter" in any letter case.
bool KeepsOwnTyping(const QString &objectName);

// The extension a show document is stored under, from the answer's content type. Only
// document types on the list are handed to another program.
std::optional<QString> ShowDocumentExtension(const QString &contentType);

// The window's two halves side by side: the left one takes half the width; the right one
// starts 10 to the right of it and is 10 narrower, so a gap of 10 parts them and the two end
// where the width ends.
struct TWindowHalves {
    int LeftWidth = 0;
    int RightLeft = 0;
    int RightWidth = 0;
    friend bool operator==(const TWindowHalves &, const TWindowHalves &) = default;
};
TWindowHalves WindowHalves(int containerWidth);

// The cart's width after the splitter was let go: at least 200, and at least 150 left for
// the rest of the page.
int ClampCartWidth(int cartWidth, int pageWidth);
// The remembered cart width as the sale screen applies it to a page of this width: at most
// half the page, then clamped as above.
int AppliedCartWidth(int storedWidth, int pageWidth);

// The capacity grid's hint text.
QString CapacityHintText(bool hasExitAndExternalScan, bool hasReservations);

// "Kassa: <till> - Gebruiker: <user>"
QString MainTitleText(const QString &tillName, const QString &userName);

// The error report: version, login information and operating system, then the body. Line
// breaks of the head become "</br>".
QString ErrorReportText(const QString &versionText, const QString &sessionInfo, const QString &osName,
                        int osMajor, int osMinor, const QString &body);
// {"msgBody": report} with every character outside printable ASCII escaped.
QByteArray ErrorReportRequestBody(const QString &report);
// A second request while one was running is harmless, and a fault of the server is not mended
// by a restart: no restart notice for either.
bool ErrorReportNeedsRestartNotice(const QString &body);
