#pragma once

// A logged-in till against the fake server with the reference tables loaded, for the day
// view and the capacity edit; the main window plays no part.

#include "DemoResources.h"
#include "core/AppConfig.h"
#include "core/VeltrixRest.h"
#include "core/uCommon.h"
#include "platform/TMsg.h"
#include "support/LoggedInTillFixture.h"
#include "support/TestSupport.h"

#include <QCoreApplication>

#include <optional>

class DayViewFixture : public testsupport::TillModulesFixture {
protected:
    void login(const QString &user)
    {
        loginMember();
        loginUser(user);
        preLoad();
    }
};
