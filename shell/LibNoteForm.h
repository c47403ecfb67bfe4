#pragma once

// The taxpayer's free-text note ("Appunti"): one row per taxpayer in the notes table (IdRes 498),
// key1 = the real tax code, the text in "descriz". The larger editor is OpenNoteForm (LibDesktop).

#include <QString>

inline constexpr int IdResAppunti = 498;

// The note of the taxpayer; empty without a tax code, without the notes table or without a row.
QString CaricaAppunti(const QString& CodFiscReale);
// Stores the trimmed text, editing the row or adding it; false without a tax code or table.
bool SalvaAppunti(const QString& CodFiscReale, const QString& Testo);
