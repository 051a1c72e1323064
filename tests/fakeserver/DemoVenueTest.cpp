#include "DemoVenue.h"

#include <QSet>
#include <gtest/gtest.h>

// Later resources and the till's tests lean on these properties of the seed, not on its details.
TEST(DemoVenue, SeedsMemberTillsAndUsersWithDifferentRights)
{
    const FakeState venue = demoVenue();

    EXPECT_EQ(venue.member.code, QStringLiteral("DEMO"));
    EXPECT_FALSE(venue.member.password.isEmpty());
    EXPECT_FALSE(venue.member.bearerToken.isEmpty());
    ASSERT_NE(venue.till(18), nullptr);  // the till id the client sends before a till is chosen
    EXPECT_EQ(venue.till(999), nullptr);

    QSet<int> ids;
    QSet<QStringList> roleSets;
    for (const FakeUser &user : venue.users) {
        ids.insert(user.id);
        roleSets.insert(user.roles);
    }
    EXPECT_EQ(ids.size(), venue.users.size());
    EXPECT_EQ(roleSets.size(), venue.users.size());

    const FakeUser *cashier = venue.user(QStringLiteral("  KASSA "));
    ASSERT_NE(cashier, nullptr);
    EXPECT_TRUE(cashier->hasRole(QStringLiteral("sale")));
    EXPECT_FALSE(cashier->hasRole(QStringLiteral("Terugboeken")));
    const FakeUser *trainee = venue.user(QStringLiteral("stagiair"));
    ASSERT_NE(trainee, nullptr);
    EXPECT_FALSE(trainee->hasRole(QStringLiteral("Sale")));
}
