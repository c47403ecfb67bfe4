#pragma once

// The public data sets the tests compare with: the sample shipped in tests/data, in the published
// folders and file names, runs everywhere; the whole data sets where they are found (see
// CartellaDatiPubblici).

#include <QString>
#include <string>

// The folder of the sample (anpr/, cap/, mef/).
QString CampioneDatiPubblici();

// Why a test of the whole data sets is skipped: the folder it looked in (Cartella, empty when the
// build found none), and how to name another one.
std::string DatiPubbliciNonTrovati(const QString& Cartella);
