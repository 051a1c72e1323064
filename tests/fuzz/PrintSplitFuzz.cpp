// The server's ticket text cut at the "<p>" markers for the spooler and the network printer:
// as many markers out as tickets counted, the Boca form is stable when cut again, and the
// code page conversion takes every text.

#include "FuzzSupport.h"
#include "payments/PrintOutput.h"
#include "platform/Cp1252.h"

namespace {

int markers(const QString &text)
{
    return int(text.count(QStringLiteral("<p>"), Qt::CaseInsensitive));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString detail = fuzz::hex(data, size);

    int tickets = -1;
    const QString boca = NormaliseBocaTickets(text, &tickets);
    FUZZ_CHECK(tickets >= 0 && markers(boca) == tickets, detail);
    FUZZ_CHECK(tickets == 0 ? boca.isEmpty() : boca.endsWith(QLatin1String("<p>")), detail);
    int again = -1;
    FUZZ_CHECK(NormaliseBocaTickets(boca, &again) == boca && again == tickets, detail);

    int pieces = -1;
    const QString network = JoinNetworkTickets(text, &pieces);
    FUZZ_CHECK(pieces >= tickets && markers(network) == pieces, detail);
    FUZZ_CHECK(pieces == 0 ? network.isEmpty() : network.endsWith(QLatin1String("<p>")), detail);

    const QByteArray bytes = ToWindows1252(boca);
    FUZZ_CHECK(bytes.size() <= boca.size(), detail);
    FUZZ_CHECK(int(bytes.count("<p>")) + int(bytes.count("<P>")) >= tickets, detail);
    return 0;
}
