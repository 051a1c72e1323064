#pragma once

// While TZ is unset, the C library looks at the zone file on disk at every conversion of a
// local time (each local QDateTime made or moved): a list of thousands of dates did that
// thousands of times. Naming the system's own zone file in TZ has the library read it once;
// the zone, and every wall clock read or written, stay as the system has them. Call first in
// main, before any thread starts. A TZ that is set already is left alone. True when TZ was set.
bool PinLocalZoneFile();
