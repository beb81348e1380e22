// The counts the database keeps beside the kills, checked against counting the kills.
#pragma once

#include "support/test_database.h"

// Fails the current test (naming `after`) unless every kept count equals what counting the
// kills gives, and no import has left its batch open, which would keep other writers' kills
// from being counted.
void ExpectCountsMatchKills(const TestDatabase& database, const char* after);
