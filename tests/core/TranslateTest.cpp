/*
 * Checks the translation lookup. Translate maps a TLangRes id to the text of the current language,
 * with Dutch as the starting language and English as the second table. TranslateFormat fills the
 * %s placeholders of a text in order, and LangResName gives each id's enumerator spelling. The
 * chosen language is state shared across calls, so every test here may switch it but the fixture
 * puts Dutch back afterwards.
 */
#include "core/LangTables.h"
#include "core/uTranslatorHelp.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

class TranslateTest : public ::testing::Test {
protected:
    // The language set by SetLanguage outlives a test, so a test that chose English would
    // otherwise change the results of every later test; the check at the start of
    // EnglishIsUsedOnlyWhileChosen relies on this reset.
    void TearDown() override { SetLanguage(TLanguage::Dutch); }
};

TEST_F(TranslateTest, LineBreakMarkersBecomeCrLf)
{
    // The stored line-break markers come back as CR LF pairs, here two of them, giving an empty
    // line between the two sentences.
    EXPECT_EQ(Translate(TLangRes::ExceptionreportingUserMessage),
              "Er is helaas een fout opgetreden. Er is hiervan automatisch een bericht verstuurd naar Veltrix. "
              "\r\n\r\nU moet de applicatie opnieuw opstarten om verder te gaan.");
}

struct DutchCase {
    TLangRes id;
    const char *text;
};

// gtest finds this overload by argument lookup and uses it to print a failing parameter, so the
// message names the id rather than dumping the struct's bytes.
void PrintTo(const DutchCase &c, std::ostream *os)
{
    *os << LangResName(c.id).toStdString();
}

class DutchTextTest : public TranslateTest, public ::testing::WithParamInterface<DutchCase> {};

TEST_P(DutchTextTest, IsTheTillsOwnText)
{
    // The expected text is read as UTF-8 so any accented character compares equal to the QString
    // from the table.
    EXPECT_EQ(Translate(GetParam().id), QString::fromUtf8(GetParam().text));
}

// The name generator gives each case its id's name as test name, which only works because every id
// has a distinct, non-empty name (checked in NamesAreTheIdsInOrderAndUnique); two cases share a
// text but not an id.
INSTANTIATE_TEST_SUITE_P(
    Translate, DutchTextTest,
    ::testing::Values(
        DutchCase{TLangRes::ValidationMemberLogin, "Member gegevens niet compleet ingevuld."},
        DutchCase{TLangRes::WarningChangingMembers, "Member gegevens niet compleet ingevuld."},
        DutchCase{TLangRes::ValidationUserLogin, "Gebruiker gegevens niet compleet ingevuld."},
        DutchCase{TLangRes::ChangeMember, "Verander de Member inlog"},
        DutchCase{TLangRes::NoRightToDoSellOrDoReservation, "De gebruiker heeft geen verkoop of reserverings rechten"},
        DutchCase{TLangRes::CheckUpdate, "Controleren voor een nieuwe update"},
        DutchCase{TLangRes::NoNewVersion, "Deze versie is actueel"},
        DutchCase{TLangRes::MaxNumberTickets, "U kunt maximaal %s kaarten/producten per transactie aanslaan."},
        DutchCase{TLangRes::CannotOrderAfter, "U kunt niet bestellen na"},
        DutchCase{TLangRes::ConfirmNotAllItemsAreSelected, "Niet alles is aangevinkt, deze zullen worden verwijderd."},
        DutchCase{TLangRes::VisitorRemoved, "Bezoeker losgekoppeld"},
        DutchCase{TLangRes::Tillora, "Kassa"},
        DutchCase{TLangRes::User, "Gebruiker"},
        DutchCase{TLangRes::All, "Alles"},
        DutchCase{TLangRes::Rank, "Rang"},
        DutchCase{TLangRes::Redeem, "Aanmelden"},
        DutchCase{TLangRes::UnRedeem, "Teruggeven"},
        DutchCase{TLangRes::Verleden, "Verleden"},
        DutchCase{TLangRes::Yes, "Ja"},
        DutchCase{TLangRes::No, "Nee"},
        // Ids without a line translate to nothing.
        DutchCase{TLangRes::Information, ""},
        DutchCase{TLangRes::AreYouSure, ""},
        DutchCase{TLangRes::TickettypeNotFound, ""},
        DutchCase{TLangRes::CardIsNotActivatedAndWillBeActivated, ""},
        DutchCase{TLangRes::AuthenticationError, ""},
        // The connection texts are read whenever the server cannot be reached.
        DutchCase{TLangRes::ServerConnectionError,
                  "Er kan geen verbinding met de server worden gemaakt. Controleer de netwerkverbinding en probeer het "
                  "opnieuw."},
        DutchCase{TLangRes::GenericConnectionError, "De verbinding met de server is verstoord. Probeer het opnieuw."}),
    [](const auto &info) { return LangResName(info.param.id).toStdString(); });

TEST_F(TranslateTest, BlockageTextKeepsItsPlaceHoldersAndFormatFillsThemInOrder)
{
    EXPECT_EQ(Translate(TLangRes::BlockagePrintingInMinutes),
              "Het is alleen mogelijk om kaartsoort '%s' voor '%s' %s minuten voor aanvang af te halen. Deselecteer "
              "het kaartje om eventuele andere kaarten wel af te te halen.");
    // Arguments replace the placeholders left to right: the first %s takes the ticket type, the
    // second the show, the third the minutes.
    EXPECT_EQ(TranslateFormat(TLangRes::BlockagePrintingInMinutes, {"Volwassene", "Hamlet", "30"}),
              "Het is alleen mogelijk om kaartsoort 'Volwassene' voor 'Hamlet' 30 minuten voor aanvang af te halen. "
              "Deselecteer het kaartje om eventuele andere kaarten wel af te te halen.");
    // An argument holding "%s" is not filled again.
    EXPECT_EQ(TranslateFormat(TLangRes::MaxNumberTickets, {"%s"}),
              "U kunt maximaal %s kaarten/producten per transactie aanslaan.");
}

// The three spot checks pin the first-named id, one with a trailing underscore and the last-named
// one.
TEST_F(TranslateTest, NamesAreTheIdsInOrderAndUnique)
{
    EXPECT_EQ(LangResName(TLangRes::WarningChangingMembers), "WarningChangingMembers");
    EXPECT_EQ(LangResName(TLangRes::Until_), "Until_");
    EXPECT_EQ(LangResName(TLangRes::GenericConnectionError), "GenericConnectionError");
    QSet<QString> names;
    // Walking 0 up to TLangResCount - 1 assumes the ids are numbered without gaps from zero; a set
    // as large as the count proves no two ids share a name.
    for (int i = 0; i < TLangResCount; ++i)
        names.insert(LangResName(static_cast<TLangRes>(i)));
    EXPECT_EQ(names.size(), TLangResCount);
    EXPECT_FALSE(names.contains(""));
}

// Every Dutch key must name a real id and also appear in the English table, so switching to
// English never loses a line that Dutch has; English keys missing from Dutch are not checked.
TEST_F(TranslateTest, TablesOnlyUseKnownKeysAndEnglishCoversDutch)
{
    QSet<QString> names;
    for (int i = 0; i < TLangResCount; ++i)
        names.insert(LangResName(static_cast<TLangRes>(i)));
    for (const QString &key : DutchLangTable().keys()) {
        EXPECT_TRUE(names.contains(key)) << key.toStdString();
        EXPECT_TRUE(EnglishLangTable().contains(key)) << key.toStdString();
    }
}

TEST_F(TranslateTest, EnglishIsUsedOnlyWhileChosen)
{
    EXPECT_EQ(CurrentLanguage(), TLanguage::Dutch);
    SetLanguage(TLanguage::English);
    EXPECT_EQ(Translate(TLangRes::Tillora), "Till");
    // The English message has its line-break markers replaced as well, so no raw "#13" remains.
    EXPECT_FALSE(Translate(TLangRes::ExceptionreportingUserMessage).contains("#13"));
    SetLanguage(TLanguage::Dutch);
    EXPECT_EQ(Translate(TLangRes::Tillora), "Kassa");
    // An unknown key gives an empty string, the same as an id without a line.
    EXPECT_EQ(TranslateKey("NoSuchKey"), "");
}

} // namespace
