#pragma once

class QWidget;

// Whether typed letters and digits belong to this control: a line edit, spin, date or time box
// or text memo that is not read-only, a combo box with an editor, or a grid that opens its
// cell editor on any key. Keys typed there stay there, whatever else listens to the keyboard.
bool TakesTypedText(const QWidget *control);

// Date, number and combo boxes change their value under the wheel only while they have the
// focus: over any other such box the wheel scrolls the form around it (or does nothing when
// no form scrolls), and it never gives the box the focus. Installed once for the application.
void InstallWheelGuard();
