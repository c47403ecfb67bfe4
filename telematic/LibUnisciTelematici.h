#pragma once

// Two supply files joined into one: every record of the first, and the detail records of the
// second whose taxpayer the first holds, sorted as a supply must be, under a new record Z. The
// command "Unione files telematici" joins two files the user names; the final phase of a supply
// run joins the returns with the records that the separate ISA program left for the ISA-flagged
// taxpayers in its transfer file.
//
// Each input is read once front to back, the records it gives kept in memory and sorted, then
// written into the result, never through a work file; a file whose size is not a whole number of
// records is refused before anything is read, and so is a result that would overwrite one of the
// inputs. As with the writer, the result takes its name only when it has
// been written whole.

#include "telematic/LibCreaTelematico.h"

#include <QSet>
#include <QString>
#include <QStringList>

class TUnisciTEL : public TCreaTelematico {
public:
    // Checks the two supplies (present, whole records, neither of them the result); a refusal is kept as the merge's error (Fallita(), Errore()) and nothing is read. Raises
    // EFornituraTelematica when the run's folder cannot be made. NomeFileTemp is not used: the
    // records are kept in memory.
    TUnisciTEL(const QString& NomeRisultato, const QString& NomeFileTemp, const QString& NomeFile1,
               const QString& NomeFile2);

    // Every record of the first file, then of the second only the detail records of the first
    // file's taxpayers: never its A, B or Z, and its Q, R, S and T only with ConsideroStudi. False,
    // with the cause in Errore(), when a file cannot be read.
    bool UnisciDisk(bool ConsideroStudi);

    // The record in the buffer: the first record A is the header; the other records go into the
    // result from where the reading kept them.
    void ScrivoRecordHd() override;
    // The trailer, counted from the merged records.
    void ScrivoRecordZ() override;

protected:
    // Both files read together, once each, their records merged as they come while they come in
    // order; else (a file out of order, or a first file that does not open with its record A)
    // kept in memory for the sort.
    bool ScrivoRecordInOrdine(const std::function<void(const char*)>& Scrivi,
                              const std::function<void()>& Riparti) override;

private:
    // Whether a record of the second file may join, by its type.
    bool DelSecondo(const char* r) const;
    // Both files read once into memory, the second's records kept only for the first's taxpayers;
    // the cause when one cannot be read.
    QString LeggiInMemoria();
    static QByteArray Codice(const char* r) {
        const TPostoRecord p = PostoRecord(r);
        return QByteArray(p.CodiceFiscale.data(), qsizetype(p.CodiceFiscale.size()));
    }

    QString FNomeFile1, FNomeFile2;
    QSet<QByteArray> FCodici; // the first file's taxpayers, as PostoRecord gives them
    bool FConTesta = false;
    bool FConsideroStudi = false;
    bool FInOrdine = false; // merged while the result is written (ScrivoRecordInOrdine)
};

// The ISA merge: a TUnisciTEL whose trailer is the one of this model's supply.
class TUnisci : public TUnisciTEL {
public:
    using TUnisciTEL::TUnisciTEL;
    void ScrivoRecordZ() override;
};

// The ISA program's transfer file: PrgConf.Dirs.ISA + "trasferito_isa_2025.txt".
QString NomeFileISA();
bool EsisteFileISA();
// The records of the taxpayer CodFisc (compared trimmed, ignoring case) copied from the transfer
// file into NomeFile; false when the file is missing, has none of them or cannot be read (said).
bool GetFileTelematicoISA2025(const QString& CodFisc, const QString& NomeFile);

// The supply Da copied whole under the name A, as Modo allows, and read back as a supply; the
// cause when it was not.
QString CopiaFornitura(const QString& Da, const QString& A, TFileIntero::TNome Modo);

// The final phase of a supply: NomeFinale from the work supply NomeLavoro and, for the taxpayers
// of ListaISA, their records of the transfer file ("ISATMP" beside NomeLavoro, sorted as a supply).
// Without ISA taxpayers a byte copy. Either way NomeFinale is written whole in its own folder and
// takes its name as Modo allows (TFileIntero). False, after saying why, when no final file was
// made: the transfer file missing, unreadable or without a record of any of them, a write that
// failed, or the name taken meanwhile.
bool generazionetelematico(const QString& NomeLavoro, const QString& NomeFinale, const QStringList& ListaISA,
                           TFileIntero::TNome Modo);

// The command "Unione files telematici" (9878) and its window.
bool ApriFormUnisciFiles(QString& NomeFile1, QString& NomeFile2, QString& NomeFinale);
void UnisciFileTelematici();
