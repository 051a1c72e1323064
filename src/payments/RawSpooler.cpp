/*
 * Holds one process-wide raw spooler, built lazily as a TCupsSpooler on first use unless
 * setRawSpooler replaced it.
 */
#include "payments/RawSpooler.h"

#include "payments/CupsSpooler.h"

namespace {
std::shared_ptr<TRawSpooler> &current()
{
    static std::shared_ptr<TRawSpooler> spooler;
    return spooler;
}
} // namespace

TRawSpooler &rawSpooler()
{
    if (!current())
        current() = std::make_shared<TCupsSpooler>();
    return *current();
}

// A null spooler makes the next rawSpooler() call build the default again.
void setRawSpooler(std::shared_ptr<TRawSpooler> spooler)
{
    current() = std::move(spooler);
}
