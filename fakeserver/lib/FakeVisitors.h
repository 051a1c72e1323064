#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

// Visitors with their passes and wallet codes, promo codes and the payments registered for
// orders, as the fake server keeps them. Amounts are decimal texts ("12.50"), as the server
// writes them.

struct FakeVisitorPass
{
    int id = 0;
    QString title;
    QString barcode;
    bool noExpirationDate = false;
    QDateTime validFrom;       // wall clock
    QDateTime validTo;
    QString barcodePreChars;
    int pasStatus = 10;        // 0 blocked, 10 valid
    QString notes;
};

struct FakeWalletCode
{
    QString cardTypeName;
    QString code;
    bool isUnitCard = false;
    bool isWallet = false;
};

struct FakeVisitor
{
    int id = 0;
    QDateTime dateModified;
    QString email;
    bool onMailingList = false;
    bool gender = false;
    int gender2 = 0;           // 1 man, 2 woman, 3 other (the genders of "PreLoad")
    QString organisation;
    QString initials;
    QString firstname;
    QString infix;
    QString lastname;
    QString street;
    QString housenumber;
    QString zipcode;
    QString city;
    QString phonenumber1;
    QString phoneMobile;
    QString phonenumber2;
    QString inNameOf;
    QDate dateOfBirth;
    // Held by the server for the visitor's web account and refunds; the till must never
    // show or log them, so the demo carries values a test can look for.
    QString password;
    QString bankAccount;
    QString notes;
    int countryId = 1;
    bool hasTicketsToCollect = false;
    bool isLightUser = false;
    QString characteristics;   // characteristic ids as a JSON array text, "[1,5]"
    QString interests;
    QList<FakeVisitorPass> passes;
    QList<FakeWalletCode> walletCodes;
    QByteArray photoJpeg;      // empty: no photo
};

// An address the postal-code look-up ("AddressLookUp") knows.
struct FakeAddress
{
    QString postcode;          // "3811AB", without a blank
    QString houseNumber;       // empty: any house number of the postal code
    QString street;
    QString city;
    QString municipality;
    QString province;
};

struct FakePromoCode
{
    int id = 0;
    int promotionalCodeId = 0;
    QString value;             // what the cashier types
    QString name;
    int visitorId = 0;         // a personal code's visitor; 0 for everyone
    bool used = false;
    bool isValid = true;
    bool isPublished = true;
    bool isGlobalPromoCode = true;
    int kenmerkId = 0;         // the characteristic that unlocks the code's ticket types
    int codesPerVisitor = 0;
    QDateTime validFrom;
    QDateTime validTo;
    QString ticketTypeIds;     // JSON array text, "[100102,100103]"
    QString firstActivationMessage;
};

struct FakeOrderPayment
{
    int orderId = 0;
    int paymentTypeId = 0;
    QString amount;
    QString extraInfo;
    int externalTypeId = 0;
    QString externalRef1;
    QString externalRef2;
};
