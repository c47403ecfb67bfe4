#pragma once

#include <QString>

// ZIP archives through libzip. Extraction refuses every entry whose name would land outside the
// target folder (absolute names, ".." steps, links), so an archive can never write elsewhere.
// Returns false with the reason in Errore; entries already written stay in place.
bool EstraiZip(const QString& NomeFileZip, const QString& Cartella, QString& Errore);
