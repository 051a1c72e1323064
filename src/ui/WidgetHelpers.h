#pragma once

#include <functional>

class QWidget;

// Calls proc for every child widget, depth first (children before their parent), then for the
// widget itself; nothing for a null widget.
void ForEachControl(QWidget *control, const std::function<void(QWidget *)> &proc);

// Lets a widget take whatever width its layout gives it (undoes a fixed width, such as the
// one a TTLButton starts with).
void FreeWidth(QWidget *widget);
