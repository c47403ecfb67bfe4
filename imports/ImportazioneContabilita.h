#pragma once

// The start-up import of the exchange files that the accounting product leaves in its folder
// (PrgConf.Dirs.Ombrisca): each return file with its registry companions (one unit), its sections
// then computed as their windows' saves compute them, then the VAT files of the taxpayers that
// have a frontispiece. Every entry named like such a file is looked at, whatever its kind: a unit
// with an entry that cannot be read stays whole where it is, nothing of it imported, named with
// the cause. A file is deleted once imported; a taxpayer with a verified return, or one another
// workstation holds, is left out and stays in the folder alone: its file is replaced whole, in
// one step, by one holding only what was not brought in (the return file, emptied, beside its
// companions when only cards stay), so that nothing brought in is ever written again from it, to
// be imported at a later start once the mark is taken away or the other workstation has let it
// go; what failed is written into "Non importati/" beside it. All are named in the one message
// shown at the end, so that nothing is lost or left silently.

#include "framework/LibUtilsMessaggi.h"
#include "imports/KRipresaAscii.h"

#include <QString>
#include <QStringList>
#include <optional>

// Adds a part to a closing message, a blank line between two parts.
void AggiungiParte(QStringList& Messaggio, const QStringList& Parte);
// The part of a start-up import's closing message that names the returns imported whose sections
// could not all be computed, from their lines; empty for none.
QStringList ParteNonCalcolati(const QStringList& NonCalcolati);
// The part of an import's closing message that names the returns imported whose sections were all
// computed but whose computations warned of something, with the warnings; empty for none. Nothing
// of them is left to recalculate.
QStringList ParteAvvisi(const QStringList& Avvisi);

// The heading of an import's closing message: Titolo, then what the run leaves to the user (the
// verified returns it left out, the sections to recalculate, the returns other workstations held)
// when it leaves something.
QString TitoloChiusura(const QString& Titolo, bool Escluse, bool DaRicalcolare, bool InUso = false);

// Shows an import's closing message, its first line the title: in a message box while it is short,
// in the scrollable memo window when it is long (a run of many returns), never a box taller than
// the screen. Dettagli: the engine's or system's own words, under the box's details or at the
// memo's end.
void MostraChiusura(const QStringList& Righe, TMsgDlgType Tipo, const QString& Dettagli = {});

// The folder's entries "*.<Estensione>" (extension in any case), whatever their kind (a folder,
// a link to nothing, a file without read rights is listed, to be named with its cause), in name
// order.
QStringList FileDaImportare(const QString& Cartella, const QString& Estensione);

// The files of one start-up import that were not imported, and the message that lists them.
class TFileNonImportati {
public:
    // Moves the file into "<its folder>/Non importati/" (replacing an older copy there) and lists
    // it where it now is with the lines of its cause; a file that cannot be moved stays where it
    // is, and is listed there.
    void MettiDaParte(const QString& NomeFile, const QStringList& Causa);
    // Writes Parte, what of the file was not brought in for an error, whole into "<its
    // folder>/Non importati/" under its name, listed with the lines of its cause; then, with
    // EliminaOriginale, the file goes (nothing else of it stays). A part that cannot be written
    // leaves the file as it is, said so.
    void MettiDaParte(const QString& NomeFile, const QStringList& Causa, const QByteArray& Parte,
                      bool EliminaOriginale);
    // Deletes a file that was imported; one that cannot be deleted is emptied, and listed.
    void Elimina(const QString& NomeFile);
    // Leaves a file whose taxpayers were left out where it is, holding only them (Resto's
    // DaRiprovare, written whole in one step unless the file is Intero; without Resto the file is
    // one taxpayer's and stays whole), listed with the lines that count and name them: verified
    // ones (Verificate) or ones another workstation holds (InUso), to be imported at a later start.
    void Lascia(const QString& NomeFile, const QStringList& Escluse, bool Verificate, bool InUso,
                const std::optional<TRipresaAscii::TResto>& Resto = std::nullopt);
    // The files of one unit (File) left where they are, nothing of them imported, because those
    // the lines Cause name cannot be read.
    void NonLeggibili(const QStringList& File, const QStringList& Cause);
    // The message's lines; empty when every file went well. The files left are counted with
    // those imported.
    QStringList Righe() const;

private:
    // Deletes a file whose content is in (or set apart); one that cannot be deleted is emptied.
    void Rimuovi(const QString& NomeFile);

    QStringList FRighe;
    QStringList FLasciati;
    QStringList FNonLeggibili;
    int FImportati = 0;
    int FNumeroLasciati = 0;
    bool FVerificate = false;
    bool FInUso = false;
};

// The folder name where files that could not be imported are kept.
inline constexpr const char* CartellaNonImportati = "Non importati";

// The whole start-up import; false when a file was not imported (and said so).
bool ImportazioneFromContabilita();
// The frontispiece table has a row keyed Key.
bool EsisteFrontespizio(const QString& Key);
