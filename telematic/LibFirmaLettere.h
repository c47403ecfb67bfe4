#pragma once

// The signature flags and the engagement letters of many returns at once, through the batch
// window: "Firma dichiarazione" (9709) ticks the return's and the intermediary's flags,
// "Lettera Impegno" (9710) prints one letter per return that names an intermediary.

#include <QString>
#include <QtGlobal>

// Asks, then runs the batch window with FirmaDichiarazione over the taxpayers.
void FirmaAutomatica();
// Ticks the taxpayer's signature box of the return Key, and the intermediary's too when the date
// of the commitment is set, in one keyed update (the batch window holds the key's lock); a failure is
// reported and the run goes on.
qint32 FirmaDichiarazione(const QString& Key, bool Checked, bool DocuWare);

// Runs the batch window with LetteraImpegno between the start and the end of a produced-PDF list.
void StampaLettereImpegno();
// The letter of the return Key (the current taxpayer), named by the return's key so that a
// person's second return "…_2" has a letter of its own; none when the return names no
// intermediary. Checked archives it, DocuWare adds it to the document archive.
qint32 LetteraImpegno(const QString& Key, bool Checked, bool DocuWare);
