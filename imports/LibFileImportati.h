#pragma once

// The files that the start-up imports take from their folders and then replace by what they left
// out, or delete: the accounting folder's exchange files with their registry companions, the
// exchange folder's telematic files. What of each is in already is recorded in the database, so
// that nothing is ever written twice from one file.
//
// A file is known by its identity (ImprontaFile) and its modification time. Each taxpayer or
// registry card written from a file is recorded as in, by the file's identity and time and the
// line it begins at, in the transaction that writes it: a run ended between that write and the
// file's replacement (a process killed, a disk full) leaves the record beside the rows, and the
// next run over the same file, as it was, passes the taxpayer over and replaces the file as the
// ended run would have. A file written again in place, even with the same bytes, is another
// file; only the mark of a file imported whole (ModificaAscii), which this program writes over a
// file it is about to delete, leaves it the file it was. A file's records go once it is replaced
// or deleted; those of this workstation whose file is no longer in its folder go at the end of
// the next run there.
//
// One run at a time, on any workstation, works on a unit of files (a return file and its
// companions): the lock of its first file's identity is held from the reading to the replacement,
// and a run that waited for it reads the files again when another run changed them meanwhile.

#include "framework/LibUtilsFile.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

class TScrittoreImportazione;

// The table of the records.
inline constexpr int IdResFileImportati = 491;

// A file as a start-up import read it: its bytes, whole, with its attributes and identity then.
struct TFileLetto {
    QString Nome;
    QByteArray Dati;
    TAttributiFile Attributi;
    QString Impronta;
};

// The identity of a file read: the hash of its bytes with its inode, size and, where the file
// system keeps it, birth time. A file dropped later under the same name, even with the same
// bytes, is another file; the file itself, renamed or seen from another workstation, is the same.
// Its first three bytes are left out: they are those the mark overwrites.
QString ImprontaFile(const QByteArray& Dati, const TAttributiFile& Attributi);
// Reads the file whole with its identity; raises ECausaNota as LeggiFileIntero.
TFileLetto LeggiFileConImpronta(const QString& Nome);

// The files of one unit as a start-up import reads them: whole, under the lock of the first one's
// identity, held until the object goes.
class TUnitaLetta {
public:
    enum class TEsito {
        Letta,    // read, its lock held
        Andata,   // its first file went while the lock was waited for: another run imported it whole
        NonPresa, // its lock was not had: Causa() says why
    };
    // Reads the files (the first one the unit's) and takes the lock, waiting while another run
    // holds it as a table's lock is waited for; files changed meanwhile are read again. Raises
    // ECausaNota as LeggiFileIntero when one cannot be read.
    explicit TUnitaLetta(const QStringList& File);
    ~TUnitaLetta();
    TUnitaLetta(const TUnitaLetta&) = delete;
    TUnitaLetta& operator=(const TUnitaLetta&) = delete;

    TEsito Esito() const { return FEsito; }
    const QString& Causa() const { return FCausa; }
    // The file of that name as read; null when it is none of the unit's.
    const TFileLetto* File(const QString& Nome) const;

private:
    // Reads every file; true when they are as the files now are, once the lock is held.
    bool Leggi(const QStringList& File);
    void Rilascia();

    QList<TFileLetto> FFile;
    QString FChiave; // the lock held; empty for none
    TEsito FEsito = TEsito::NonPresa;
    QString FCausa;
};

// What of one file read is recorded as in: of the file as it was then, or marked since.
class TImportatiDalFile {
public:
    explicit TImportatiDalFile(const TFileLetto& File);
    const QString& Impronta() const { return FImpronta; }
    // Whether the part of the file that begins at line Riga (a taxpayer, a registry card) is in;
    // the records are read at the first question. Raises ECausaNota when they cannot be read.
    bool Importata(TScrittoreImportazione& S, int Riga);
    // Records that part (of the taxpayer or card Codice) as in: inside the transaction that writes
    // it, so that both are there or neither. Raises ECausaNota when it cannot be written.
    void Registra(TScrittoreImportazione& S, int Riga, const QString& Codice);

private:
    QString FNome;
    QString FImpronta;
    QString FModifica;
    bool FSegnato;
    std::optional<QSet<int>> FImportate;
};

// The file of identity Impronta was replaced or deleted: what was recorded of it goes. The cause
// when it could not (the records are harmless: no other file has that identity).
QString DimenticaFile(const QString& Impronta);
// At the end of a run over the folder: this workstation's records of the files of the folder
// (entries named as the patterns say) none of which has their identity now go. While an entry
// cannot be read, it may be one of them: nothing goes. The cause when they could not go.
QString PulisciFileImportati(const QString& Cartella, const QStringList& Filtri);
