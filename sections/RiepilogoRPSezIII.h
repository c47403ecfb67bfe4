#pragma once

// The summary print of section RP III (command 500 of its mask): the return's instalments by
// percentage, one row per element and percentage, on the base page "2025-3641.pdf" through the
// routine table's page layer. Forty rows fit a page; further rows go on further copies of the
// page, and the ten columns' totals on the last one.

#include <QString>

inline constexpr int RigheRiepilogoRPSezIII = 40;

void StampaRiepilogoRPSezIII();
// The tax code as it may name a file: letters, digits, "_" and "-" only.
QString NomeFilePdfSicuro(const QString& Testo);
