/*
 * Returns the demo venue's login-time data as Qt JSON values and plain lists. Each builder
 * rebuilds its value from literals on every call, and nothing is shared between calls. The small
 * row helper turns name/value pairs into one JSON object for all the tables. Several ids match
 * across tables: the member options point at product 305 and payment type 11 of the pre-load.
 * Genre, series and time-slot ids equal those the demo programme gives its shows.
 */
#include "DemoLoginData.h"

namespace {

// Inserts the pairs in order. QJsonObject::insert replaces an existing key, so a repeated name
// keeps its last value, and the object holds its keys in sorted order whatever the input order.
QJsonObject row(std::initializer_list<QPair<QString, QJsonValue>> members)
{
    QJsonObject object;
    for (const auto &[name, value] : members)
        object.insert(name, value);
    return object;
}

} // namespace

QJsonObject demoMemberOptions()
{
    // AutomaticReservationProductId 305 is the Reserveringskosten product, and RebookPaymenttypeId
    // 11 is the Omboeken payment type of demoPreloadContext. paymentTicketWalletTypes maps wallet
    // type 1 to payment type 12 (Tegoed) and wallet type 2 to 3 (Cadeaubon). Those are the wallet
    // types of the Strippenkaart and Cadeaubon products. EndTimeOfPlayDay's clock time, 03:00, is
    // also where the demo cash books start and end their day. Of the two local servers, only the
    // second states a port.
    return row({
        {"HasRanks", true},
        {"HasReservations", true},
        {"HasSeries", true},
        {"HasPackages", true},
        {"HasWaitingList", true},
        {"HasBlackList", false},
        {"HasPassen", true},
        {"LoggedInTillora", ""},
        {"HasRoommap", true},
        {"HasActiveScanDeur", true},
        {"HasActiveScanKassa", true},
        {"HasMatrixInSaleScreen", true},
        {"HasVPNInListInSaleScreen", false},
        {"HasInvoices", true},
        {"AutomaticReservationProductId", 305},
        {"IsCinema", false},
        {"HasContingenten", true},
        {"MarkPrintedTicketsAsScanned", false},
        // Partner card schemes need outside services the demo does not have.
        {"HasCardCinemaDutch", false},
        {"CardCinemaProductId", 0},
        {"CardCinemaShowId", 0},
        {"CardCinemaPaymentTypeId", 0},
        {"VisitorTabs", "Snel;Normaal;Pas"},
        {"PrePittedPassWord", ""},
        {"CinevilleCardTicketTypeId", 0},
        {"HasCinevilleCard", false},
        {"HasExitAndExternalScan", true},
        {"HasReservationPopup", true},
        {"HasPostalCodeLookup", true},
        {"HasVeltrixWallet", true},
        {"CanDeactivateVeltrixWallet", true},
        {"EndTimeOfPlayDay", "2000-01-01T03:00:00.000Z"},
        {"UnCheckPrintCheckbox", false},
        {"HasCardCinemaIdFreeVersion", false},
        {"HasScheduleView", true},
        {"HasSimpleCapacityAndPrices", false},
        {"HasInterSolve", false},
        {"HasBarRegisterModule", true},
        {"BarRegisterDefaultShowId", 900},
        {"MuseaCard_A_TicketTypeId", 0},
        {"MuseaCard_B_TicketTypeId", 0},
        {"MuseaCard_C_TicketTypeId", 0},
        {"MuseaCard_ProductId", 0},
        {"MuseaCard_ShowId", 0},
        {"HasPromoCode", true},
        {"HasTicketCategories", true},
        {"UseNewGenderField", false},
        {"HasVariableProductPricing", true},
        {"interSolve_BGL_A_TicketTypeId", 0},
        {"englishLanguage", true},
        {"dutchLanguage", true},
        {"germanLanguage", true},
        {"spanishLanguage", true},
        {"frenchLanguage", true},
        {"HasAddressPrint", true},
        {"AllowTableBookingInHoreca", true},
        {"RebookPaymenttypeId", 11},
        // A real key never goes into demo data; the cloud terminal stays off.
        {"AdyenApiKey", ""},
        {"paymentTicketWalletTypes",
         QJsonArray{row({{"walletTypeId", 1}, {"paymentTypeId", 12}}),
                    row({{"walletTypeId", 2}, {"paymentTypeId", 3}})}},
        // Servers in the venue's own network, for selling on during an internet failure.
        {"localServers",
         QJsonArray{row({{"name", "Server Foyer"}, {"ipAddress", "192.168.10.5"}}),
                    row({{"name", "Server Kantoor"}, {"ipAddress", "192.168.10.6:8443"}})}},
    });
}

// The same fixed code on every call; no lookup behind it.
QString demoSuperUserMemberCode()
{
    return QStringLiteral("VELTRIX");
}

// Listed in the order 7, 12, 9, not sorted by id.
QJsonArray demoSuperUserMembers()
{
    return QJsonArray{
        row({{"Id", 7}, {"Name", "DEMO"}}),
        row({{"Id", 12}, {"Name", "PODIUM-ZUID"}}),
        row({{"Id", 9}, {"Name", "FILMHUIS-NOORD"}}),
    };
}

QJsonObject demoPreloadContext()
{
    // Each table is a JSON array under its root name. Key spelling (id or Id, name or Name,
    // sortorder or SortOrder) differs between tables, and each table keeps its own spelling.
    QJsonObject context;
    context.insert("barcodePreChars", QJsonArray{
        row({{"Id", 1}, {"barcodePreChars", "PAS"}}),
        row({{"Id", 2}, {"barcodePreChars", "9900"}}),
    });
    // Ids 301 to 305 are the product shows of demoProgramme. A non-zero walletTypeId ties
    // Cadeaubon to wallet type 2 and Strippenkaart to wallet type 1.
    context.insert("tilloraProducts", QJsonArray{
        row({{"id", 301}, {"title", "Koffie"}, {"walletTypeId", 0}}),
        row({{"id", 302}, {"title", "Programmaboekje"}, {"walletTypeId", 0}}),
        row({{"id", 303}, {"title", "Cadeaubon"}, {"walletTypeId", 2}}),
        row({{"id", 304}, {"title", "Strippenkaart"}, {"walletTypeId", 1}}),
        row({{"id", 305}, {"title", "Reserveringskosten"}, {"walletTypeId", 0}}),
    });
    // These ids are the genreId values of the programme's titles, e.g. 4 for Het Zwanenmeer and 5
    // for the children's shows.
    context.insert("genres", QJsonArray{
        row({{"id", 1}, {"name", "Toneel"}, {"sortorder", 1}}),
        row({{"id", 2}, {"name", "Muziek"}, {"sortorder", 2}}),
        row({{"id", 3}, {"name", "Cabaret"}, {"sortorder", 3}}),
        row({{"id", 4}, {"name", "Dans"}, {"sortorder", 4}}),
        row({{"id", 5}, {"name", "Jeugd"}, {"sortorder", 5}}),
    });
    context.insert("locations", QJsonArray{
        row({{"id", 1}, {"Name", "Grote Zaal"}, {"SortOrder", 1}}),
        row({{"id", 2}, {"Name", "Kleine Zaal"}, {"SortOrder", 2}}),
        row({{"id", 3}, {"Name", "Foyer"}, {"SortOrder", 3}}),
    });
    // Some types bring their own colour (one of them overrides a built-in colour), others
    // leave it to the till; 7 and 10 are the reservation and waiting-list types.
    context.insert("paymentTypes", QJsonArray{
        row({{"id", 1}, {"name", "Contant"}, {"color", "#2E7D32"}, {"isPersonDependent", false}, {"isInCurrentKassa", true}, {"sortOrder", 1}}),
        row({{"id", 2}, {"name", "PIN"}, {"color", ""}, {"isPersonDependent", false}, {"isInCurrentKassa", true}, {"sortOrder", 2}}),
        row({{"id", 3}, {"name", "Cadeaubon"}, {"color", ""}, {"isPersonDependent", false}, {"isInCurrentKassa", true}, {"sortOrder", 3}}),
        row({{"id", 4}, {"name", "Op rekening"}, {"color", ""}, {"isPersonDependent", true}, {"isInCurrentKassa", true}, {"sortOrder", 4}}),
        row({{"id", 7}, {"name", "Reservering"}, {"color", ""}, {"isPersonDependent", true}, {"isInCurrentKassa", true}, {"sortOrder", 7}}),
        row({{"id", 10}, {"name", "Wachtlijst"}, {"color", ""}, {"isPersonDependent", true}, {"isInCurrentKassa", true}, {"sortOrder", 10}}),
        row({{"id", 11}, {"name", "Omboeken"}, {"color", ""}, {"isPersonDependent", false}, {"isInCurrentKassa", true}, {"sortOrder", 11}}),
        row({{"id", 12}, {"name", "Tegoed"}, {"color", "#00AA00"}, {"isPersonDependent", true}, {"isInCurrentKassa", true}, {"sortOrder", 12}}),
        row({{"id", 14}, {"name", "Creditcard"}, {"color", ""}, {"isPersonDependent", false}, {"isInCurrentKassa", false}, {"sortOrder", 14}}),
    });
    // A tree by ParentId, where 0 marks a top-level entry. Toneel and Muziek (3 and 4) sit under
    // Interesses (2), and Order counts within each parent.
    context.insert("visitorCharacteristic", QJsonArray{
        row({{"Id", 1}, {"ParentId", 0}, {"Name", "Nieuwsbrief"}, {"DefaultOn", true}, {"Order", 1}}),
        row({{"Id", 2}, {"ParentId", 0}, {"Name", "Interesses"}, {"DefaultOn", false}, {"Order", 2}}),
        row({{"Id", 3}, {"ParentId", 2}, {"Name", "Toneel"}, {"DefaultOn", false}, {"Order", 1}}),
        row({{"Id", 4}, {"ParentId", 2}, {"Name", "Muziek"}, {"DefaultOn", false}, {"Order", 2}}),
        row({{"Id", 5}, {"ParentId", 0}, {"Name", "Vriend van het theater"}, {"DefaultOn", false}, {"Order", 3}}),
    });
    // Series 1 and 2 are the serieId values of the programme's theatre titles and of the Sunday
    // jazz in the foyer.
    context.insert("series", QJsonArray{
        row({{"Id", 1}, {"SortOrder", 1}, {"Name", "Theaterabonnement"}}),
        row({{"Id", 2}, {"SortOrder", 2}, {"Name", "Jazz op zondag"}}),
    });
    // The slot ids the programme sets: 1 for afternoon shows, 2 for evenings and 3 for the late
    // foyer set.
    context.insert("timeSlots", QJsonArray{
        row({{"Id", 1}, {"Name", "Middag"}, {"SortOrder", 1}}),
        row({{"Id", 2}, {"Name", "Avond"}, {"SortOrder", 2}}),
        row({{"Id", 3}, {"Name", "Nacht"}, {"SortOrder", 3}}),
    });
    context.insert("genders", QJsonArray{
        row({{"name", "Man"}, {"id", 1}}),
        row({{"name", "Vrouw"}, {"id", 2}}),
        row({{"name", "Anders"}, {"id", 3}}),
    });
    context.insert("capacityGroups", QJsonArray{
        row({{"id", 1}, {"color", "#1E88E5"}, {"Name", "Parterre"}}),
        row({{"id", 2}, {"color", "#8E24AA"}, {"Name", "Balkon"}}),
        row({{"id", 3}, {"color", "#F4511E"}, {"Name", "Rolstoelplaatsen"}}),
    });
    context.insert("passProducts", QJsonArray{
        row({{"passId", 1}, {"productId", 310}}),
        row({{"passId", 2}, {"productId", 311}}),
    });
    context.insert("externalPinTerminals", QJsonArray{
        row({{"Id", 1}, {"Name", "Pinautomaat Foyer"}, {"UID", "V400m-346123456"}}),
    });
    return context;
}

// Builds the three forms from one field list, so each form carries every field: the normal code,
// with the form's own changes laid over it.
QJsonObject demoVisitorFormContexts()
{
    // Every field of the visitor form, with the code the normal form gives it; the quick and
    // the passes form change a few.
    const QList<QPair<const char *, const char *>> normal = {
        {"gender", "1"}, {"initials", "1"}, {"firstName", "1"}, {"lastNamePrefix", "1"}, {"lastName", "3"},
        {"streetName", "1"}, {"houseNumber", "1"}, {"postalCode", "1"}, {"city", "1"}, {"phoneNumber", "1"},
        {"mobilePhoneNumber", "1"}, {"password", "1"}, {"newsletter", "1"}, {"characteristics", "1"},
        {"interests", "1"}, {"photo", "0"}, {"education", "0"}, {"dateOfBirth", "1"}, {"notes", "1"},
        {"bankAccount", "1"}, {"organisation", "1"}, {"email", "3"}, {"gender2", "0"},
    };
    // Looks up each field of normal in changes and falls back to its normal code, so a name in
    // changes that normal lacks is never written. For example, email is 3 in normal, but quick
    // overrides it, so tilloraSnel's email is "1".
    auto context = [&normal](const QHash<QString, QString> &changes) {
        QJsonObject object;
        for (const auto &[name, code] : normal) {
            const QString field = QString::fromLatin1(name);
            object.insert(field, changes.value(field, QString::fromLatin1(code)));
        }
        return object;
    };
    const QHash<QString, QString> quick = {
        {"initials", "0"}, {"lastNamePrefix", "1"}, {"streetName", "0"}, {"houseNumber", "0"}, {"postalCode", "0"},
        {"city", "0"}, {"mobilePhoneNumber", "0"}, {"password", "0"}, {"characteristics", "0"}, {"interests", "0"},
        {"dateOfBirth", "0"}, {"notes", "0"}, {"bankAccount", "0"}, {"organisation", "0"}, {"email", "1"},
    };
    const QHash<QString, QString> pass = {
        {"firstName", "3"}, {"dateOfBirth", "3"}, {"photo", "3"}, {"password", "0"}, {"bankAccount", "0"},
        {"characteristics", "0"}, {"interests", "0"}, {"email", "1"},
    };
    // An empty hash leaves the normal form exactly as listed.
    return QJsonObject{{"tilloraSnel", context(quick)}, {"tilloraNormal", context({})}, {"tilloraPas", context(pass)}};
}

// Four history lines, each dated from the given moment's date at a fixed clock time, so the dates
// move with the demo.
QList<FakeHistoryLine> demoOrderHistory(const QDateTime &now)
{
    const QDate today = now.date();
    // Local time from a day and a clock time.
    auto at = [](const QDate &day, int hour, int minute) { return QDateTime(day, QTime(hour, minute)); };
    QList<FakeHistoryLine> lines;
    // The first two lines share 7001 and the purchase moment, 14:12 three days back, for a show at
    // 20:15 yesterday.
    lines.append({1, 7001, 0, at(today.addDays(-3), 14, 12), QStringLiteral("Hamlet"), at(today.addDays(-1), 20, 15),
                  QStringLiteral("Volwassene"), 2, QStringLiteral("49.00"), QStringLiteral("PIN"), DemoHistoryVisitorId, 101,
                  QStringLiteral("Kees Kassa")});
    lines.append({2, 7001, 0, at(today.addDays(-3), 14, 12), QStringLiteral("Hamlet"), at(today.addDays(-1), 20, 15),
                  QStringLiteral("CJP"), 1, QStringLiteral("17.50"), QStringLiteral("PIN"), DemoHistoryVisitorId, 101,
                  QStringLiteral("Kees Kassa")});
    // Its third value is 2 where the others have 0, and it is paid with Reservering; the show lies
    // five days ahead.
    lines.append({3, 7002, 2, at(today.addDays(-2), 10, 40), QStringLiteral("Jazz op zondag: Trio Noord"),
                  at(today.addDays(5), 15, 0), QStringLiteral("Volwassene"), 2, QStringLiteral("36.00"),
                  QStringLiteral("Reservering"), DemoHistoryVisitorId, 102, QStringLiteral("Mila Manager")});
    // QDate::addMonths clamps to the target month's last day, so from the 31st three months back
    // can land on an earlier day number.
    lines.append({4, 6900, 0, at(today.addMonths(-3), 19, 5), QStringLiteral("De Notenkraker"),
                  at(today.addMonths(-3), 20, 0), QStringLiteral("Kind t/m 12"), 3, QStringLiteral("37.50"),
                  QStringLiteral("Contant"), DemoHistoryVisitorId, 95, QStringLiteral("Kees Kassa")});
    return lines;
}
