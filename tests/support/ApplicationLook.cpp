#include "support/ApplicationLook.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

namespace testsupport {

ApplicationLookKeeper::ApplicationLookKeeper()
    : m_styleSheet(qApp->styleSheet())
    , m_styleName(QApplication::style()->name())
    , m_font(QApplication::font())
    , m_palette(QApplication::palette())
{
}

void ApplicationLookKeeper::OnTestEnd(const ::testing::TestInfo &)
{
    Restore();
}

void ApplicationLookKeeper::Restore() const
{
    // The style sheet first: without one the application's style is its own again, and only
    // then does its name say which style it is.
    if (qApp->styleSheet() != m_styleSheet)
        qApp->setStyleSheet(m_styleSheet);
    if (m_styleSheet.isEmpty() && QApplication::style()->name() != m_styleName)
        QApplication::setStyle(QStyleFactory::create(m_styleName));
    if (QApplication::font() != m_font)
        QApplication::setFont(m_font);
    if (QApplication::palette() != m_palette)
        QApplication::setPalette(m_palette);
    if (QLocale() != m_locale)
        QLocale::setDefault(m_locale);
}

} // namespace testsupport
