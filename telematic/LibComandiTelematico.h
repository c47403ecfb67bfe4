#pragma once

// The supply commands: "Generazione" (304), "Telematico SOLO RW" (306), the batch supply of every
// verified return (event 200) and "Controllo Entratel" (1305).
//
// A run goes by phases, each answering whether it succeeded, and the next runs only after a
// success: the returns written into the work supply, the supply finished and sorted, the ISA
// records merged into the complete file, the register rows in one transaction, the file given its
// name (only whole, read back as a supply, and only once registered: LibFornituraRegistrata), the
// control modules. A phase that fails leaves no final file, no register row and no control run,
// and says why. A supply holds one
// return per person: a second return of the same tax code is left out, and so is a return whose
// values cannot go into the supply; both are listed at the end of the run.


#include <QHash>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

class MakeZOV_2025;

// The register's table of the returns each supply file holds (file name, return key, real code).
inline constexpr int IdResRegistroDichiarazioni = 492;

// One supply run: its folder, its writer, the ISA taxpayers and the returns it left out.
class TEsecuzioneFornitura {
public:
    // NomeFinale: the supply file to produce; SoloRW: the RW-only supply.
    TEsecuzioneFornitura(QString NomeFinale, bool SoloRW);
    ~TEsecuzioneFornitura();
    TEsecuzioneFornitura(const TEsecuzioneFornitura&) = delete;
    TEsecuzioneFornitura& operator=(const TEsecuzioneFornitura&) = delete;

    // The writer on the run's work supply with its record A (the intermediary's, or the
    // fictitious one); false after saying why.
    bool Inizia(bool RecordAFittizio);
    // The returns of the table's key1 through the batch runner (every one in batch mode); false
    // when the run was stopped or could not go on.
    bool ScriviDichiarazioni(const QString& Tabella);
    // The current return alone.
    bool ScriviDichiarazioneCorrente();
    // The work supply finished and the complete file (Completo) made from it with the ISA records,
    // in the run's folder; false after saying why, also when no return was written into it (the
    // returns left out said with it).
    bool Concludi();
    QString Completo() const;
    // The complete file copied whole under NomeFinale, in place of an earlier one: the runs that
    // register nothing. False, with no file, after saying why.
    bool Nomina() const;

    // The returns written, by key, and those left out, "<key>: <reason>".
    const QStringList& Chiavi() const { return FChiavi; }
    const QStringList& Escluse() const { return FEscluse; }
    const QStringList& ListaISA() const { return FListaISA; }
    // Shows the returns left out, if any, and what the returns' writers noted without leaving a
    // return out ("<key> <field>: <note>").
    void MostraEscluse() const;

    // The batch runner's step for one return.
    int Dichiarazione(const QString& Key);

private:
    QString FNomeFinale;
    bool FSoloRW;
    QTemporaryDir FCartella;
    std::unique_ptr<MakeZOV_2025> FScrittore;
    QStringList FChiavi, FEscluse, FListaISA;
    qsizetype FAvvisiRecordA = 0; // the writer's notes on record A, shown when it is written
    QStringList FAvvisi;          // the notes on the returns
    QHash<QString, QString> FPersone; // real tax code -> the key of its return in the supply
};

// Records the returns of the file in the register's table of returns (replacing any of an older
// file of that name); false after saying why.
bool MemorizzaDichiarazioniRegistro(const QString& NomeFile, const QStringList& Chiavi);
// Removes the file's returns from that table; false after saying why.
bool EliminaDichiarazioniRegistro(const QString& NomeFile);

// The commands; false when the command failed (it said why). A command the user ended answers
// true.
bool createlematicoupf();
bool createlematicoupf_solo_rw();
bool createlematicoDV();
bool verificatramitetelematicoupf();
