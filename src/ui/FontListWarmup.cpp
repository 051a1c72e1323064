#include "ui/FontListWarmup.h"

#include <QFontDatabase>
#include <QThreadPool>

void ReadFontListInBackground()
{
    // Every function of the font database takes its lock and reads the list first.
    QThreadPool::globalInstance()->start([] { QFontDatabase::families(); });
}
