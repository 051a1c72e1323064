#pragma once

#include <QByteArray>
#include <QIcon>

// An icon drawn from SVG text at whatever size it is asked for, so the recoloured icon set
// never needs files on disk. A null icon for text that is no SVG.
QIcon SvgIcon(const QByteArray &svg);
