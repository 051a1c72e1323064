#include "ui/WidgetHelpers.h"

#include <QWidget>

void ForEachControl(QWidget *control, const std::function<void(QWidget *)> &proc)
{
    if (!control)
        return;
    for (QWidget *child : control->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        ForEachControl(child, proc);
    proc(control);
}

void FreeWidth(QWidget *widget)
{
    widget->setMinimumWidth(0);
    widget->setMaximumWidth(QWIDGETSIZE_MAX);
}
