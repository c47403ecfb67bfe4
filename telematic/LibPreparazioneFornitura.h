#pragma once

// What a supply run settles before it writes: the returns that the active intermediary may send
// (into the temporary table "#Selezione") and the name of the supply file.

#include <QString>

inline const QString TabellaSelezione = QStringLiteral("#Selezione");

// The rule of a supplier type: the column of the returns' table that must hold the active
// intermediary's key and the line that explains it; an empty column for a type without a rule.
struct TRegolaFornitore {
    QString Colonna;
    QString Spiegazione;
};
TRegolaFornitore RegolaFornitore(const QString& Tipo);

// Fills "#Selezione" with the columns CampiSelezione (comma-separated), key5 and the return's
// intermediary (ColonnaIntermediario) of the verified returns that the active intermediary may
// send, after showing the rules it used; the number of returns selected. None selected is said,
// naming the rule that left them all out. 0, after saying why, without an active intermediary or
// for a supplier type without a rule; -1 when the returns could not be read (the cause said).
int SelezionaDichiarazioniIntermediario(const QString& CampiSelezione);

// The name proposed for the next supply file of the model: ddmm_NNNN_<Suffisso>.tel; empty when
// the register could not be read (the cause said).
QString PropostaNomeFileTelematico(const QString& Suffisso);

// Proposes, asks and checks the name of a supply file in the folder of files not yet checked
// (Nuovo: asking before a checked file of that name is replaced); NomeFile is the full path, empty
// when the user gave up. The typed name must be a plain file name, not yet registered. Nothing is
// created: the supply takes the name only once written whole, replacing a file already there
// under it only when the user agreed (Sostituisci).
void NomeFileTelematico(bool Nuovo, const QString& Suffisso, QString& NomeFile, bool& Sostituisci);
