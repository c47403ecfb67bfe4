#pragma once

// The F24 payment archive's vocabulary, shared by its writer, the debts mask and the sections
// that read it: the archive's definition index and the IdRes of its tables, the yearly names of
// the tax-type and instalment-plan tables, the pair of them a debt's provenance picks, and the
// archive's default year.

#include "program/Y317Prg.h"

#include <QString>

// The tables of the archive's definition index NomeFileResF24.
inline constexpr int IdResF24Contribuenti = 3;
inline constexpr int IdResF24Crediti = 75;
inline constexpr int IdResF24Utilizzi = 82;
inline constexpr int IdResF24Deleghe = 85;
inline constexpr int IdResF24Debiti = 86;
inline constexpr int IdResF24Codici = 204;

// The archive table of IdRes, resolved through the archive's index; empty when it names none.
QString NomeTabellaF24(int IdRes);

// The year the program starts with: its debts' default year and the names built at start.
inline constexpr const char* AnnoF24Modello = "2025";

// Sets the archive's default year (a four-digit year; anything else is refused, false).
bool InizializzaAnnoF24(const QString& Anno);
// The default year of a debt: 2025 unless InizializzaAnnoF24 set another.
int AnnoF24Predefinito();

// Rebuilds the twenty yearly names "tbgen_f24_" + Anno + suffix. A year that is not four digits
// builds no name (they all read empty afterwards, false): a name never carries outside text.
bool ImpostaNomiTabelleF24(const QString& Anno);
// The yearly name of a suffix ("_tdupf", "_rtsk"); empty for a suffix not in the list.
QString NomeTabellaAnnoF24(const QString& Suffisso);

// The tax-type and instalment-plan tables of the debt being worked on; empty when its
// provenance has none.
struct TNomiF24Correnti {
    QString TipologiaImposta;
    QString PianoRate;
};
extern TNomiF24Correnti NomiF24Correnti;

// Sets NomiF24Correnti for a debt of that provenance and year. Provenance 0 (a debt the user
// manages) and 45 to 56 leave them as they are (true). A year that is not four digits is
// reported ("Errore interno non recuperabile", "", "Determina Nomi F24") and leaves both empty:
// false, and the caller skips the row.
bool DeterminaNomiF24(int Provenienza, const QString& Anno);
// The same for the current mask's row: provenance from field 100, year from field 1100.
bool DeterminaNomiF24();

// The F24 section, reference form and minimum of a tax code in the tax-code table; false, with
// both texts empty and 0, when the code is not there or the table cannot be read (reported
// under "Get_CT_versamenti").
bool Get_CT_versamenti(const QString& CodiceTributo, QString& Sezione, QString& FormatoRata, double& Minimo);

// The plans of Tabella that are not reserved to the program, in the selection grid "Seleziona
// rate"; the chosen plan's code, description and number of instalments go into the fields
// IdMaskCodice, IdMaskDescrizione and IdMaskNumero of the current mask. A cancelled grid
// changes nothing.
void SelezionaPianoRate(const QString& Tabella, int IdMaskCodice, int IdMaskDescrizione, int IdMaskNumero);
