#pragma once

#include <QList>

// Controls of a row that wraps, in their order: each stands on the line it fits on beside the
// controls before it (with `spacing` between two), else it opens the next line; one wider than
// `room` stands alone on its line. A width of 0 is a hidden control: it takes no room and goes
// with the control before it. The answer is the line (from 0) of each control.
QList<int> LineOfEachControl(const QList<int> &widths, int spacing, int room);
