#pragma once

// Logins in the tests: the next window shown is the account login, answered with a name and a
// password and "Conferma".

#include <QString>

void AccodaLogin(const QString& Nome, const QString& Password);
