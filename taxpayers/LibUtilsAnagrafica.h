#pragma once

// Small routines on registry data and registry-like codes for the prints and the sections: the
// preparer line, the stamp of a definitive print, the refusal of a VAT number where a personal
// tax code is required and an amount text with two decimals.

#include <QString>

// "Elaborato da: " (with ConPrefisso) and the upper-case name of the preparer's registry card
// (the setting "CodFiscElaboratoDa"); empty without the setting or the card. The three middle
// arguments are the prints' and are not used.
void GetElaboratoDa(bool ConPrefisso, const QString& Riservato1, const QString& Riservato2, int Riservato3,
                    QString& Risultato);

// In a definitive print of a verified return, writes Valore into the frontispiece row of CodFisc
// (the return's key, suffix included): key97 when Primo, else key98.
void MemorizzaTarga(const QString& CodFisc, bool Primo, const QString& Valore);

// True, with the message, for a code of 11 characters: a VAT number where a tax code is required.
bool VerificaCodiceNonPartitaIva(const QString& Codice);

// An amount's text with two decimals ("12" -> "12,00", "12.5" -> "12,50"); a text that reads as 0
// (or not as a number) gives an empty result; more decimals stay as they are.
void FormattaImportoNonZero(const QString& Testo, QString& Risultato);

// The real tax code, surname or company name and first name of the return Chiave (its key, a
// further return's "_<n>" included), each followed by "|" (the first name only for a 16-character
// code: an 11-character one is a company). The names are those of the central registry's card, or,
// where there is no card or it names nobody, those of the return's own taxpayer row (the
// frontispiece); "<code>|||" when neither holds them or a read failed (the failure reported).
void GetDatiAnagraficiPdf(const QString& Chiave, QString& Testo);
