#pragma once

// Tickets and bills on the cloud terminal's receipt printer (printer kinds 6 and 7).
//
// Ticket text for the terminal holds one item per ticket, items separated by "{||}"; each item
// is a list of output-text objects and carries its ticket's barcode between "{!" and "!}". A
// ticket run prints, strictly one after the other, each item as a document and then its
// barcode as a QR code, with the service ids <prefix>p0, <prefix>q1, <prefix>p1, <prefix>q2 ...
// (one random prefix of 7 characters per run). Runs started while one is printing wait for it;
// each run keeps its own items, counter and prefix, so a bill or a test print in between never
// skips a ticket or changes the run's ids.
//
// Completions run on the main thread after the call has returned. A run reports success only
// when every document and QR print of it succeeded; the message is that of the first failure.

#include "payments/AdyenTerminalMessages.h"

#include <QString>

#include <functional>

using TAdyenPrintFinished = std::function<void(const TAdyenResult &)>;

// The characters of the random service id prefixes.
QString PrintServiceIdAlphabet();
// `Count` characters drawn uniformly from `Alphabet` (repeats allowed).
QString RandomCharacters(int Count, const QString &Alphabet);

// Takes the barcode between the first "{!" and the first "!}" after it out into `Barcode` and
// removes the two markers from `Item` (the barcode text stays in the printed item). An item
// without both markers in that order is left as it is and gives an empty barcode.
void ExtractBarcode(QString &Item, QString &Barcode);

// The ticket items of `Data`: line breaks removed (not replaced), trimmed, split on "{||}"
// (empty items stay). Empty when the text is empty.
QStringList TerminalTicketItems(const QString &Data);

// Prints the tickets of `Data` (the server's ticket text) on the terminal `TerminalId` of the
// till `TilloraName`. Empty text fails at once without a request.
void SendPrintTicketsToAdyen(const QString &TilloraName, const QString &TerminalId, const QString &ApiKey,
                             const QString &Data, TAdyenPrintFinished OnFinished);

// Prints one bill or test line: service id = a new random prefix + `ServiceIdSuffix` ("B" for a
// bill, "t" for a test print) + the print counter, which the latest ticket run restarted at 0
// and advanced with its tickets, and which every bill or test print advances by one.
// `OnFinished` may be empty.
void SendPrintHorecaToAdyen(const QString &ServiceIdSuffix, const QString &TilloraName, const QString &TerminalId,
                            TAdyenPrintFinished OnFinished, const QString &FormattedPrintLine, const QString &ApiKey);
