/*
 * Prints ticket text on the cloud terminal through a queue of runs kept in a function-local deque.
 * Only the front run prints: each item has its barcode taken out, is printed as a document, and
 * then its barcode is printed as a QR code. Each completion starts the next step, and after the
 * last item EndFirstRun closes the run. gPrintCounter follows the front run's counter, so bill and
 * test prints (SendPrintHorecaToAdyen) take their numbers from it. Those prints bypass the queue
 * and use their own short-lived terminal client.
 */
#include "payments/AdyenTerminalPrint.h"

#include "payments/uAdyenTerminalPayment.h"
#include "platform/Log.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QTimer>

#include <deque>
#include <memory>

namespace {

// Continues from the latest ticket run; bills and test prints take their number from it.
int gPrintCounter = 0;

// One ticket run: its own items, counter, prefix and terminal client, alive until it reports.
struct TTicketPrintRun {
    QStringList Items;
    int Counter = 0;
    QString Prefix;
    std::unique_ptr<TAdyenTerminalPayment> Terminal;
    TAdyenPrintFinished Finished;
    // Starts as success; Note replaces it only once, with the first failure.
    TAdyenResult Outcome{true, {}};

    void Note(const TAdyenResult &result)
    {
        if (!result.ResultOk && Outcome.ResultOk)
            Outcome = result;
    }
};

// Front element is the run that is printing; the others wait behind it in order of arrival.
std::deque<std::unique_ptr<TTicketPrintRun>> &runs()
{
    static std::deque<std::unique_ptr<TTicketPrintRun>> waiting;
    return waiting;
}

// Declared ahead because EndFirstRun schedules it and it calls PrintNextItem, which calls
// EndFirstRun.
void StartFirstRun();

void EndFirstRun()
{
    // The finishing run is always the front one, because only the front run ever prints.
    std::unique_ptr<TTicketPrintRun> run = std::move(runs().front());
    runs().pop_front();
    if (!runs().empty())
        QTimer::singleShot(0, QCoreApplication::instance(), [] { StartFirstRun(); });
    // The callback and the outcome are moved out first because the run, with its terminal client,
    // is destroyed before the callback is called.
    TAdyenPrintFinished finished = std::move(run->Finished);
    const TAdyenResult outcome = run->Outcome;
    run.reset();
    if (finished)
        finished(outcome);
}

void PrintNextItem(TTicketPrintRun *run)
{
    // Example: prefix "AbC12xy" with counter 0 gives "AbC12xyp0"; the QR id built after the
    // increment is "AbC12xyq1".
    const QString documentId = run->Prefix + QStringLiteral("p") + QString::number(run->Counter);
    QString item = run->Items.at(run->Counter);
    QString barcode;
    ExtractBarcode(item, barcode);
    ++run->Counter;
    gPrintCounter = run->Counter;
    // The raw run pointer stays valid because the run stays in the deque until EndFirstRun removes
    // it.
    run->Terminal->PrintOrder(documentId, {}, item, [run, barcode](const TAdyenResult &document) {
        run->Note(document);
        const QString qrId = run->Prefix + QStringLiteral("q") + QString::number(run->Counter);
        run->Terminal->PrintQRCode(qrId, barcode, [run](const TAdyenResult &qr) {
            run->Note(qr);
            // A failed print does not stop the run; every item is still printed, and the failure
            // only shows in Outcome.
            if (run->Counter < run->Items.size())
                PrintNextItem(run);
            else
                EndFirstRun();
        });
    });
}

void StartFirstRun()
{
    TTicketPrintRun *run = runs().front().get();
    // Each run gets a new prefix, and the shared counter restarts at 0 with it.
    run->Prefix = RandomCharacters(7, PrintServiceIdAlphabet());
    gPrintCounter = 0;
    PrintNextItem(run);
}

} // namespace

QString PrintServiceIdAlphabet()
{
    return QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890");
}

QString RandomCharacters(int Count, const QString &Alphabet)
{
    QString out;
    // An empty alphabet returns an empty string, whatever `Count` is.
    if (Alphabet.isEmpty())
        return out;
    for (int i = 0; i < Count; ++i)
        out += Alphabet.at(QRandomGenerator::global()->bounded(int(Alphabet.size())));
    return out;
}

void ExtractBarcode(QString &Item, QString &Barcode)
{
    Barcode.clear();
    const qsizetype open = Item.indexOf(QLatin1String("{!"));
    // Only a closing marker after the opening one closes it: a stray "!}" before it, or one
    // that shares its "!", would otherwise cut other characters out of the printed item.
    const qsizetype close = open < 0 ? -1 : Item.indexOf(QLatin1String("!}"), open + 2);
    // Example: "ab{!123!}cd" gives open 2 and close 7, so the barcode is "123". Removing close
    // first keeps the open index valid, and the item becomes "ab123cd".
    if (close < 0)
        return;
    // "{!!}" yields an empty barcode, but both markers are still removed.
    if (close > open + 2)
        Barcode = Item.mid(open + 2, close - open - 2);
    Item.remove(close, 2);
    Item.remove(open, 2);
}

QStringList TerminalTicketItems(const QString &Data)
{
    QString text = Data;
    text.remove(u'\n');
    text.remove(u'\r');
    text = text.trimmed();
    if (text.isEmpty())
        return {};
    // Empty parts are kept, so "a{||}" yields two items, "a" and "".
    return text.split(QStringLiteral("{||}"));
}

void SendPrintTicketsToAdyen(const QString &TilloraName, const QString &TerminalId, const QString &ApiKey,
                             const QString &Data, TAdyenPrintFinished OnFinished)
{
    const QStringList items = TerminalTicketItems(Data);
    if (items.isEmpty()) {
        Log::error(QStringLiteral("Terminal ticket print: nothing to print."));
        // Reported on a later event-loop turn, so the caller never sees the completion before the
        // call returns.
        QTimer::singleShot(0, QCoreApplication::instance(), [OnFinished] {
            if (OnFinished)
                OnFinished({false, {}});
        });
        return;
    }
    auto run = std::make_unique<TTicketPrintRun>();
    run->Items = items;
    run->Terminal = std::make_unique<TAdyenTerminalPayment>(ApiKey, TilloraName, TerminalId);
    run->Finished = std::move(OnFinished);
    runs().push_back(std::move(run));
    // Starts at once only when the queue was empty; otherwise EndFirstRun of the run ahead starts
    // it.
    if (runs().size() == 1)
        StartFirstRun();
}

void SendPrintHorecaToAdyen(const QString &ServiceIdSuffix, const QString &TilloraName, const QString &TerminalId,
                            TAdyenPrintFinished OnFinished, const QString &FormattedPrintLine, const QString &ApiKey)
{
    // Uses the counter before incrementing: after a run of three tickets, a bill is numbered 3 and
    // the next one 4.
    const QString serviceId =
        RandomCharacters(7, PrintServiceIdAlphabet()) + ServiceIdSuffix + QString::number(gPrintCounter);
    ++gPrintCounter;
    // The heap client deletes itself through deleteLater in its completion, after OnFinished has
    // run.
    auto *terminal = new TAdyenTerminalPayment(ApiKey, TilloraName, TerminalId);
    terminal->PrintOrder(serviceId, ServiceIdSuffix, FormattedPrintLine, [terminal, OnFinished](const TAdyenResult &result) {
        if (OnFinished)
            OnFinished(result);
        terminal->deleteLater();
    });
}
