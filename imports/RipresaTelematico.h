#pragma once

// The import of the telematic-layout files that the maker's other programs leave in the exchange
// folder (PrgConf.Dirs.Morvelant), one return per file named "<prefix>_<tax code>.<model code>":
// records of 1900 bytes; the frontispiece record "B" creates a new taxpayer (frontispiece and
// central registry), every detail record "C" fills the first row of the sections RS, RF, RG and RE
// through field maps (".def" files: code|column number|format).
//
// A file is one return and one transaction: it is written whole or not at all, then its sections
// are computed as their windows' saves compute them. A file that fails is kept aside with its
// cause, never deleted; a file of a verified return is not imported and stays where it is. The
// sections of a file that no map covers are not brought in, and the one message at start says
// which.

#include "shell/LibServiziEsterni.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class TScrittoreImportazione;
struct TTabellaImportazione;
class TUnitaLetta;

inline constexpr int LunghezzaRecordTelematico = 1900;
inline constexpr const char* InfoLockRipresaTelematico = "Lock ripresa da telematico";

// A positional field of a record (1-based position and length): Windows-1252 text, trimmed;
// a field made only of "0" is empty.
QString CampoRecord(const QByteArray& Record, int Posizione, int Lunghezza);
// The value of a field code in a detail record: the values of every slot carrying exactly that
// code, in slot order, joined, trimmed and without "+" (a long text continues over slots).
QString CercaCodiceNelRecord(const QByteArray& Record, const QString& Codice);
// The values of every code of the record at once, by the code's bytes: a record is read once
// however many codes the maps ask of it.
QHash<QByteArray, QString> ValoriDelRecord(const QByteArray& Record);

// One field map: the (code, column number) pairs of its usable lines, and the messages of the
// lines whose column number is no number.
struct TVoceMappa {
    QString Codice;
    int Colonna = 0; // position of the column in the table, from 1
    // The code as a record's bytes carry it: looked up in every record, encoded once.
    QByteArray CodiceRecord;
};
struct TMappaDef {
    QString NomeFile;
    int IdRes = 0;
    QList<TVoceMappa> Voci;
    QStringList Errori;
};
// Parses a map's text; NomeFile names it in the messages.
TMappaDef LeggiMappaDef(const QByteArray& Testo, const QString& NomeFile, int IdRes);
// The map as the temporary folder holds it (name found without regard to case), written there
// from the database's file table first when missing. Raises ECausaNota when it cannot be had.
TMappaDef CaricaMappaDef(const QString& NomeFile, int IdRes);

class TRipresaTelematico {
public:
    // Imports the file as the return cf (the tax code of the file name, "_<n>" included) of the
    // model siglatel; true when it was written whole, or left out whole because the return is
    // verified (Esclusa) or another workstation holds it (InUso). Unita: the file as the start-up
    // import read it from its folder; the return is then recorded as in with its write
    // (TImportatiDalFile), and one so recorded by an earlier run over the same file, which ended
    // before deleting it, is not written again: only computed, as that run would have.
    bool RipresaDaMorvelant(const QString& NomeFile, const QString& siglatel, const QString& cf,
                            const TUnitaLetta* Unita = nullptr);
    // Whether the last file was left out, its return being verified.
    bool Esclusa() const { return FEsclusa; }
    // The lines that name the last file's taxpayer and its holder when another workstation holds
    // it, and the file was left out; empty otherwise.
    const QStringList& InUso() const { return FInUso; }
    // The sections the last file imported carries in its detail records that no map brings in
    // ("RC", "RN", ...), in order.
    const QStringList& QuadriNonImportati() const { return FQuadriNonImportati; }
    const QStringList& Errore() const { return FErrore; }
    const QString& DettagliErrore() const { return FDettagli; }
    // What the computation of the return just imported, as its windows' saves compute it, said:
    // the sections it could not compute (left "Da ricalcolare") and apart its warnings.
    const TEsitoQuadriScritti& Calcolo() const { return FCalcolo; }

private:
    void Importa(const QString& NomeFile, const QString& cf, const TUnitaLetta* Unita);
    void SalvaAnagraficaDaTelematico(TScrittoreImportazione& S, const QByteArray& Frontespizio,
                                     const QString& CodFisc, const QString& Attivita);
    void ApplicaMappaDef(TScrittoreImportazione& S, const TMappaDef& Mappa, const QHash<QByteArray, QString>& Record,
                         const QString& cf);

    QStringList FErrore;
    QString FDettagli;
    TEsitoQuadriScritti FCalcolo;
    QStringList FQuadriNonImportati;
    bool FEsclusa = false;
    QStringList FInUso;
};

// The size check of an open telematic file: raises ECausaNota "Lunghezza record errata" when its
// size is not a multiple of the record length.
void testconformitatelematico(qint64 Dimensione);

namespace KRipresaAscii {
// Every telematic file of the exchange folder, at start-up: imported, then deleted; one of a
// verified return left where it is, a failed one set aside, both listed, and the sections of the
// imported files that no map brings in named, in one message. False when a file was not imported
// or a return is left to be recalculated.
bool ImportazioneFromContabilita();
} // namespace KRipresaAscii
