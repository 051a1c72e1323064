#pragma once

// Every server date is a local wall-clock time, and each local date Qt builds or converts asks
// the C library for the zone's rules. With TZ unset, the C library checks the system's zone
// file again on every such call (a file status per date: most of the cost of reading a long
// programme's dates); with TZ naming that same file, it reads it once. Call first thing in a
// program, before any thread starts. A TZ already set (empty included) is left as it is. The
// zone stays the system's; a change of the system's zone takes effect at the next start.
void PinSystemTimeZone();
