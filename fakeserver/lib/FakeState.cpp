/*
 * Finds a till by id, or a user by trimmed, case-insensitive name, returning a pointer into the
 * list or null.
 */
#include "FakeState.h"

const FakeTill *FakeState::till(int id) const
{
    for (const FakeTill &t : tills) {
        if (t.id == id)
            return &t;
    }
    return nullptr;
}

const FakeUser *FakeState::user(const QString &userName) const
{
    for (const FakeUser &u : users) {
        if (u.userName.compare(userName.trimmed(), Qt::CaseInsensitive) == 0)
            return &u;
    }
    return nullptr;
}
