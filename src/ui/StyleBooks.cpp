/*
 * Applies a style book through dmHelper: it recolours the icons and sets the style sheet only when
 * a QApplication exists.
 */
#include "ui/StyleBooks.h"

#include "core/uDmHelper.h"

#include <QApplication>

void ApplyStyleBook(const TStyleBook &styleBook)
{
    if (!dmHelper)
        return;
    dmHelper->UpdateIconColors(styleBook);
    if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance()))
        app->setStyleSheet(dmHelper->StyleSheetText(styleBook));
}
