// The barcode status service's answer and what the entrance shows of it: any body is read or
// refused (leaving the status as it was), and every result gives a text, colours and rows
// without empty values.

#include "FuzzSupport.h"
#include "payments/BarcodeStatus.h"
#include "payments/ScanResultRules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto [body, barcodeBytes] = fuzz::split(data, size);
    const QString barcode = QString::fromUtf8(barcodeBytes);
    const QString detail = fuzz::hex(data, size);

    TBarcodeStatus status;
    status.ProcessingResult = -7;
    if (!ReadBarcodeStatus(body, &status)) {
        FUZZ_CHECK(status.ProcessingResult == -7 && status.OutputForScanner.isEmpty(), detail);
        status = TBarcodeStatus();
    }
    const ScanResultRules::TScanResultDisplay display = ScanResultRules::DescribeResult(status);
    FUZZ_CHECK(!display.ScanResultMessage.isEmpty(), detail);
    (void)ScanResultRules::StatusColors(display.ColorClass);
    (void)ScanResultRules::StatusColors(status.ProcessingResult);
    for (const auto &row : ScanResultRules::DetailRows(status, barcode, ~0u))
        FUZZ_CHECK(!row.first.isEmpty() && !row.second.isEmpty(), detail);
    (void)ScanResultRules::IsMuseumCard(barcode, true);
    (void)ScanResultRules::ScanFailureText(status.ProcessingResult);
    (void)ScanResultRules::PassedOnVirtualKey(status.TicketInfo.TicketID);
    return 0;
}
