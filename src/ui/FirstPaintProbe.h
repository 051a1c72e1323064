#pragma once

// A start-up probe for the start benchmark. When the environment names a report file in
// TILLORA_FIRST_PAINT_REPORT, the program writes to it the monotonic clock when the first frame
// with a widget of the watched class has reached the screen (its paint and the window's flush
// done), and its resident memory a moment later, when that first screen has settled. Without
// the variable nothing is installed and nothing is checked.
//
// The report is one line: "<frame shown monotonic ns> <VmRSS kB> <VmHWM kB>".

#include <QtGlobal>

// `watchedClass`: the class name (QObject::inherits) whose first paint counts.
void InstallFirstPaintProbe(const char *watchedClass);

// The clock of the report's first field (CLOCK_MONOTONIC, in ns): one clock for every process
// of the machine, so the program that started the till reads the report against its own start.
qint64 FirstPaintClockNs();
