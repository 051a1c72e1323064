// The main window's rules without widgets: tab visibility, the first show tab, what results
// tell the cashier, banner lines, key routing, show documents, the error report.

#include "sales/MainWindowRules.h"
#include "support/TestSupport.h"

#include "core/uTranslatorHelp.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

using T = TLeftTab;

// Returns flags with only the given tabs set, at their LeftTabIndex; for example
// flags({T::History}) sets one entry, and naming a tab twice sets it once.
TLeftTabFlags flags(std::initializer_list<TLeftTab> tabs)
{
    TLeftTabFlags out{};
    for (TLeftTab tab : tabs)
        out[LeftTabIndex(tab)] = true;
    return out;
}

// All entries set, the default for HasFrame: every frame exists.
TLeftTabFlags allFrames()
{
    TLeftTabFlags out{};
    out.fill(true);
    return out;
}

// ---- tab security --------------------------------------------------------------------------

struct SecurityCase {
    const char *name;
    TTabSecurityInput input;
    TLeftTabFlags visible;
    bool activateHoreca;
};
// Lets gtest print a failing case by its name.
void PrintTo(const SecurityCase &c, std::ostream *os) { *os << c.name; }

// The positional arguments follow the order of the fields below; frames defaults to every frame
// present.
TTabSecurityInput input(bool schedule, bool matrix, bool roommap, bool bar, int type, bool noVisitorData,
                        TLeftTabFlags frames = allFrames())
{
    TTabSecurityInput i;
    i.HasScheduleView = schedule;
    i.HasMatrixInSaleScreen = matrix;
    i.HasRoommap = roommap;
    i.HasBarRegisterModule = bar;
    i.TilloraType = type;
    i.UserCannotAccessVisitorData = noVisitorData;
    i.HasFrame = frames;
    return i;
}

class TabSecurityTest : public ::testing::TestWithParam<SecurityCase> {};

// Every tab index up to LeftTabCount is compared, naming the tab on a mismatch, and then the shop
// activation flag.
TEST_P(TabSecurityTest, OptionsRightsAndFramesDecide)
{
    const SecurityCase &c = GetParam();
    const TTabSecurity security = LeftTabSecurity(c.input);
    for (int i = 0; i < LeftTabCount; ++i)
        EXPECT_EQ(security.Visible[i], c.visible[i]) << LeftTabName(LeftTabAt(i)).toStdString();
    EXPECT_EQ(security.ActivateHorecaRetail, c.activateHoreca);
}

// Type 0 shows everything but the shop. Type 1 with the bar module shows only shop and history and
// activates the shop, but without its frames only history remains and nothing is activated. Type 1
// without the module acts like type 0. Type 2 shows the shop without activating it, type 3 never
// does. The visitor right removes Collectors and Visitor. Without frames no tab shows, whatever
// the options.
INSTANTIATE_TEST_SUITE_P(
    Cases, TabSecurityTest,
    ::testing::Values(
        SecurityCase{"EverythingButTheShop", input(true, true, true, false, 0, false),
                     flags({T::Matrix, T::List, T::Schedule, T::Roommap, T::Products, T::Collectors, T::Visitor, T::History}),
                     false},
        SecurityCase{"HospitalityTillWithBarModule", input(true, true, true, true, 1, false),
                     flags({T::HorecaRetail, T::History}), true},
        SecurityCase{"HospitalityTillWithoutItsFrames", input(true, true, true, true, 1, false, flags({T::History})),
                     flags({T::History}), false},
        SecurityCase{"HospitalityTillWithoutBarModule", input(true, true, true, false, 1, false),
                     flags({T::Matrix, T::List, T::Schedule, T::Roommap, T::Products, T::Collectors, T::Visitor, T::History}),
                     false},
        SecurityCase{"MixedTillShowsTheShop", input(false, false, false, true, 2, false),
                     flags({T::List, T::HorecaRetail, T::Products, T::Collectors, T::Visitor, T::History}), false},
        SecurityCase{"TillTypeThreeHasNoShop", input(false, false, false, true, 3, false),
                     flags({T::List, T::Products, T::Collectors, T::Visitor, T::History}), false},
        SecurityCase{"NoVisitorData", input(true, false, false, false, 0, true),
                     flags({T::List, T::Schedule, T::Products, T::History}), false},
        SecurityCase{"NoFramesNoTabs", input(true, true, true, true, 2, false, TLeftTabFlags{}), TLeftTabFlags{}, false}),
    [](const ::testing::TestParamInfo<SecurityCase> &info) { return testsupport::caseName(info.index, info.param.name); });

struct DefaultTabCase {
    const char *name;
    int type;
    bool matrix;
    TLeftTabFlags visible;
    std::optional<TLeftTab> expected;
};
void PrintTo(const DefaultTabCase &c, std::ostream *os) { *os << c.name; }

class DefaultProgramTabTest : public ::testing::TestWithParam<DefaultTabCase> {};

// Type 1 with the shop visible gets the shop; otherwise Matrix when the matrix option is set and
// Matrix is visible, then List. With only History visible that tab is chosen, and with nothing
// visible the result is empty.
TEST_P(DefaultProgramTabTest, FirstShowTabIsAlwaysAVisibleOne)
{
    const DefaultTabCase &c = GetParam();
    EXPECT_EQ(DefaultProgramTab(c.type, c.matrix, c.visible), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DefaultProgramTabTest,
    ::testing::Values(DefaultTabCase{"HospitalityTill", 1, true, flags({T::HorecaRetail, T::History}), T::HorecaRetail},
                      DefaultTabCase{"Matrix", 0, true, flags({T::Matrix, T::List}), T::Matrix},
                      DefaultTabCase{"ListWithoutMatrix", 0, false, flags({T::Matrix, T::List}), T::List},
                      DefaultTabCase{"HospitalityTillWithoutShopTab", 1, true, flags({T::Matrix, T::List}), T::Matrix},
                      DefaultTabCase{"OnlyHistory", 1, false, flags({T::History}), T::History},
                      DefaultTabCase{"Nothing", 0, true, TLeftTabFlags{}, std::nullopt}),
    [](const ::testing::TestParamInfo<DefaultTabCase> &info) { return testsupport::caseName(info.index, info.param.name); });

// ---- the window's halves ----------------------------------------------------------------------

TEST(WindowHalves, RightHalfStartsTenFurtherAndIsTenNarrower)
{
    // The left half is width / 2, the right half starts 10 further and is 10 narrower, never below
    // 0. For 1448: 724, 734, 714. For 1449 integer division still gives 724. For 12: 6, 16, and 6
    // − 10 clamped to 0.
    struct Case {
        int width;
        TWindowHalves halves;
    };
    const Case cases[] = {
        {1448, {724, 734, 714}},
        {1449, {724, 734, 714}},  // an odd pixel stays unused at the right edge
        {800, {400, 410, 390}},
        {12, {6, 16, 0}},          // never a negative width
        {0, {0, 10, 0}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(WindowHalves(c.width), c.halves) << c.width;
}

// ---- results and banner lines ----------------------------------------------------------------

TEST(ServerResultNotifications, UnauthorisedAndCancelledReadAsFixedTexts)
{
    // A 401 maps to the fixed login text with a full stop whatever the server said, and keeps the
    // ErrorPopup type.
    TServerResult unauthorised;
    unauthorised.StatusCode = 401;
    unauthorised.Message = QStringLiteral("Invalid token");
    unauthorised.NotificationType = TNotificationType::ErrorPopup;
    EXPECT_EQ(ServerResultNotifications(unauthorised),
              (QList<TResultNotification>{{QStringLiteral("De login gegevens zijn niet correct."), TNotificationType::ErrorPopup}}));

    // Status -1 reads as the generic connection text with the code appended.
    TServerResult cancelled;
    cancelled.StatusCode = -1;
    cancelled.NotificationType = TNotificationType::Critical;
    EXPECT_EQ(ServerResultNotifications(cancelled).front().Text,
              QStringLiteral("Een algemene verbindingsprobleem heeft zich voorgedaan. Response code: -1"));
}

TEST(ServerResultNotifications, ConfirmationFollowsTheMessageAsAPopUp)
{
    // A confirmation is added after the message as a second entry of type InformationPopUp.
    TServerResult result;
    result.StatusCode = 200;
    result.Message = QStringLiteral("Opgeslagen");
    result.ConfirmationMessage = QStringLiteral("Wilt u doorgaan?");
    result.NotificationType = TNotificationType::Information;
    EXPECT_EQ(ServerResultNotifications(result),
              (QList<TResultNotification>{{QStringLiteral("Opgeslagen"), TNotificationType::Information},
                                          {QStringLiteral("Wilt u doorgaan?"), TNotificationType::InformationPopUp}}));
}

// CR LF becomes one space, a lone LF is removed ("a\nb" gives "ab."), the text is trimmed, and a
// full stop is added only when it does not already end in one.
TEST(BannerRules, LineIsOneTrimmedSentence)
{
    EXPECT_EQ(BannerText(QStringLiteral("Eerste regel\r\ntweede regel")), QStringLiteral("Eerste regel tweede regel."));
    EXPECT_EQ(BannerText(QStringLiteral("  Klaar.  ")), QStringLiteral("Klaar."));
    EXPECT_EQ(BannerText(QStringLiteral("a\nb")), QStringLiteral("ab."));
}

TEST(BannerRules, GiftCardTextsAreHiddenOnlyInLanMode)
{
    // The match ignores case (SHAREDLOGIC) and suppresses only when the second argument is true.
    EXPECT_TRUE(BannerSuppressed(QStringLiteral("Fout in SHAREDLOGIC.GiftCards."), true));
    EXPECT_FALSE(BannerSuppressed(QStringLiteral("Fout in SHAREDLOGIC.GiftCards."), false));
    EXPECT_FALSE(BannerSuppressed(QStringLiteral("Andere fout."), true));
}

TEST(BannerRules, InformationFollowsTheStyleOthersKeepTheirColour)
{
    // Information gets white when the third argument is true and black when it is false; other
    // types keep the colour they carry.
    EXPECT_EQ(BannerTextColor(TNotificationType::Information, 0xFF123456, true), 0xFFFFFFFFu);
    EXPECT_EQ(BannerTextColor(TNotificationType::Information, 0xFF123456, false), 0xFF000000u);
    EXPECT_EQ(BannerTextColor(TNotificationType::Warning, 0xFF123456, true), 0xFF123456u);
}

// ---- keys ----------------------------------------------------------------------------------

TEST(KeyRules, SearchAndFilterBoxesByNameInAnyCase)
{
    // A name passes only when it starts with "tbSearch" or "tbFilter" in any case. "xtbSearch"
    // fails on the prefix, "tbSearc" is too short, and the empty name fails.
    for (const char *name : {"tbSearch", "TBSEARCHEDIT", "tbsearchVisitor", "tbFilterGenre", "TbFiLtEr"})
        EXPECT_TRUE(KeepsOwnTyping(QString::fromLatin1(name))) << name;
    for (const char *name : {"", "GridShowList", "edtSearch", "xtbSearch", "tbSearc"})
        EXPECT_FALSE(KeepsOwnTyping(QString::fromLatin1(name))) << name;
}

TEST(KeyRules, LettersAndDecimalDigitsAreRedirected)
{
    // Letters outside ASCII and a non-Latin decimal digit count as well.
    for (QChar c : QStringLiteral("aZ09éß٣"))
        EXPECT_TRUE(IsRedirectedCharacter(c)) << int(c.unicode());
    // Space, signs, punctuation, tab, CR and a superscript digit are not redirected.
    for (QChar c : QStringLiteral(" +-.,\t\r²"))
        EXPECT_FALSE(IsRedirectedCharacter(c)) << int(c.unicode());
}

TEST(KeyRules, ForwardedVirtualKeysMapToQtKeys)
{
    EXPECT_EQ(QtKeyFromVirtualKey(0x72), int(Qt::Key_F3));
    EXPECT_EQ(QtKeyFromVirtualKey(0x7B), int(Qt::Key_F12));
    EXPECT_EQ(QtKeyFromVirtualKey(0x41), int(Qt::Key_A));
    EXPECT_EQ(QtKeyFromVirtualKey(0x6B), int(Qt::Key_Plus));
    EXPECT_TRUE(IsKeypadVirtualKey(0x6B));
    EXPECT_FALSE(IsKeypadVirtualKey(0x41));
    // An unmapped code gives 0.
    EXPECT_EQ(QtKeyFromVirtualKey(0x10), 0);
    // Every key from F3 to F11 has a tab; F12 has none.
    for (int key = Qt::Key_F3; key <= Qt::Key_F11; ++key)
        EXPECT_TRUE(TabForFunctionKey(key).has_value());
    EXPECT_EQ(TabForFunctionKey(Qt::Key_F5), TLeftTab::Roommap);
    EXPECT_FALSE(TabForFunctionKey(Qt::Key_F12).has_value());
}

// ---- show documents ------------------------------------------------------------------------

TEST(ShowDocumentRules, OnlyDocumentTypesOnTheListGetAnExtension)
{
    EXPECT_EQ(ShowDocumentExtension(QStringLiteral("application/pdf")), QStringLiteral(".pdf"));
    // Case and parameters after ";" are ignored.
    EXPECT_EQ(ShowDocumentExtension(QStringLiteral("Application/PDF; charset=binary")), QStringLiteral(".pdf"));
    EXPECT_EQ(ShowDocumentExtension(QStringLiteral("image/jpeg")), QStringLiteral(".jpg"));
    // Types off the list, path-like types, the empty string and a bare prefix get no extension.
    for (const char *type : {"text/html", "application/x-msdownload", "application/pdf/../../x", "", "application/"})
        EXPECT_FALSE(ShowDocumentExtension(QString::fromLatin1(type)).has_value()) << type;
}

// ---- texts ---------------------------------------------------------------------------------

TEST(MainWindowTexts, TitleAndCapacityHint)
{
    EXPECT_EQ(MainTitleText(QStringLiteral("Kassa Foyer"), QStringLiteral("Kees")),
              QStringLiteral("Kassa: Kassa Foyer - Gebruiker: Kees"));
    // Both flags set put the bracketed legend and a blank line in front and add " (gereserveerd)"
    // before " (in transactie)".
    EXPECT_EQ(CapacityHintText(false, false),
              Translate(TLangRes::TooltipExplainTotalGeneric) + QStringLiteral(" (in transactie)"));
    EXPECT_EQ(CapacityHintText(true, true), QStringLiteral("[-uitgegaan | externe kaarten | gescand]\n\n") +
                                                Translate(TLangRes::TooltipExplainTotalGeneric) +
                                                QStringLiteral(" (gereserveerd) (in transactie)"));
}

TEST(ErrorReport, HeadCarriesVersionLoginAndSystemWithHtmlBreaks)
{
    // CR LF inside the login text becomes "</br>", the parts are joined with ", ", and the two
    // numbers appear as "6.1".
    const QString report = ErrorReportText(QStringLiteral("v3.2.16 (x)"), QStringLiteral("Member: DEMO\r\nTill: 18"),
                                           QStringLiteral("Debian"), 6, 1, QStringLiteral("body"));
    EXPECT_EQ(report, QStringLiteral("v3.2.16 (x), Member: DEMO</br>Till: 18, </br></br>OS: Debian, build: 6.1</br></br>body"));
}

TEST(ErrorReport, RequestBodyIsPrintableAsciiJson)
{
    // Non-ASCII and control characters are escaped, yet parsing the JSON gives back the exact
    // text.
    const QByteArray body = ErrorReportRequestBody(QStringLiteral("Fout é\n\t\"x\""));
    for (char c : body)
        EXPECT_TRUE(c >= 32 && c < 127) << int(c);
    EXPECT_EQ(QJsonDocument::fromJson(body).object().value(QStringLiteral("msgBody")).toString(),
              QStringLiteral("Fout é\n\t\"x\""));
}

TEST(ErrorReport, BusyRequestNeedsNoRestartNotice)
{
    // The busy text is found regardless of case and of the text around it.
    EXPECT_FALSE(ErrorReportNeedsRestartNotice(QStringLiteral("x: Cannot request because request is BUSY. y")));
    EXPECT_TRUE(ErrorReportNeedsRestartNotice(QStringLiteral("Exception: timeout")));
}

// A fault of the server is mailed, but a restart would not mend it; the server's own body
// after "RESPONSE:" never decides.
TEST(ErrorReport, AFaultOfTheServerNeedsNoRestartNotice)
{
    // Server faults, unreadable answers and fill type errors need no restart notice, while
    // bad_alloc does. In the last case "HTTP 500" appears only after "RESPONSE:", so the unsent
    // request before it decides, and a notice is needed.
    const struct {
        const char *line;
        bool notice;
    } cases[] = {
        {"ERROR request: Request: shows, Exception: Fout op de server (HTTP 500 Status).\r\nRESPONSE: kapot", false},
        {"ERROR request: Request: genres, unreadable answer: JSON: unterminated string at offset 12\r\nRESPONSE: {", false},
        {"ERROR fill of TableGenres from context.genres: veld 'Id': een tekst waar een getal hoort", false},
        {"ERROR request: Request: shows, fill: std::bad_alloc\r\nRESPONSE: {}", true},
        {"ERROR request: Request: shows, Exception: De aanvraag is niet verzonden\r\nRESPONSE: "
         ", Exception: Fout op de server (HTTP 500)",
         true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(ErrorReportNeedsRestartNotice(QString::fromUtf8(c.line)), c.notice);
    }
}

} // namespace
