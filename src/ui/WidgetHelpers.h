#pragma once

#include <functional>

class QWidget;

// Calls proc for every child widget, depth first (children before their parent), then for the
// widget itself; nothing for a null widget.
void ForEachControl(QWidget *control, const std::function<void(QWidget *)> &proc);
