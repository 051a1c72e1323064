#pragma once

#include <QFont>
#include <QLocale>
#include <QPalette>
#include <QString>

#include <gtest/gtest.h>

namespace testsupport {

// Gives every widget test the application as the test program started it: after each test the
// application's style sheet, style, font, palette and default locale are put back. Forms set
// these on the whole application (the chosen style book, the main window's font and locale),
// so without this a test would measure and paint with what earlier tests left behind and pass
// or fail with the order the tests run in. A test that needs a look sets it up itself.
class ApplicationLookKeeper : public ::testing::EmptyTestEventListener {
public:
    // Takes the look the application has now as the one to put back.
    ApplicationLookKeeper();

    void OnTestEnd(const ::testing::TestInfo &) override;

    // Puts the look back; only what differs is set again (each change reaches every widget).
    void Restore() const;

private:
    QString m_styleSheet;
    QString m_styleName;
    QFont m_font;
    QPalette m_palette;
    QLocale m_locale;
};

} // namespace testsupport
