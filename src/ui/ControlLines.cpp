#include "ui/ControlLines.h"

QList<int> LineOfEachControl(const QList<int> &widths, int spacing, int room)
{
    QList<int> lines;
    lines.reserve(widths.size());
    int line = 0;
    int used = 0;
    for (const int width : widths) {
        if (width > 0) {
            const int needs = used > 0 ? used + spacing + width : width;
            if (used > 0 && needs > room) {
                ++line;
                used = width;
            } else {
                used = needs;
            }
        }
        lines << line;
    }
    return lines;
}
