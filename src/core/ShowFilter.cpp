/*
 * Starts a new filter at the current business day's start and ends it 120 months after now.
 */
#include "core/ShowFilter.h"

#include "core/Helpers.h"
#include "platform/Clock.h"

TShowFilter::TShowFilter()
{
    const QDateTime now = Clock::now();
    GetBusinessDayRange(now, &StartDateTime, nullptr);
    EndDateTime = now.addMonths(120);
}
