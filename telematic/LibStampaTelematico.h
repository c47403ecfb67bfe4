#pragma once

// The raw listing of a supply file ("Stampa file"): every record with its positions, so that an
// operator can read a supply without a viewer. The listing is a text of lines at most 110
// characters wide, written afresh to "tel2pdf" in the temporary folder and turned into a PDF that
// opens at once.

#include <QByteArray>
#include <QList>
#include <QString>

// The record types printed position by position; every other type is printed as a detail record
// (its header, then four items a line).
bool RecordPosizionale(char Tipo);

// The listing lines of one 1900-byte record, carriage returns and line feeds as blanks.
QList<QByteArray> RigheStampaRecord(const QByteArray& Record);

// The listing of a supply file into the text file NomeTesto, replacing what it held. The file is
// checked first: a missing file says "File da elaborare non trovato", a size that is not a
// multiple of 1900 "Lunghezza Record non Conforme nel file!!", and neither writes anything.
class TStampaTEL {
public:
    TStampaTEL(const QString& NomeRisultato, const QString& NomeTesto);
    // Whether the listing was written.
    bool Scritta() const { return FScritta; }

private:
    bool FScritta = false;
};

// The standard open-file dialog: initial folder, title, filter ("Descrizione|*.ext"), the file
// chosen (empty when cancelled) and the proposed name. False when nothing was chosen.
bool ApriDialogoFile(const QString& Cartella, const QString& Titolo, const QString& Filtro, QString& NomeFile,
                     const QString& Proposto = {});

// The command "Stampa file" (9711): asks a supply file, lists it and opens the PDF
// "Telematico-<user>.pdf" of the documents folder. False when the listing or the PDF failed.
bool StampaFileTelematico();
