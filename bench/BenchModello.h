#pragma once

// The program's start as the benchmarks on the shipped model repeat it for each engine: the run's
// import folder, the locks, the definition tables, the model's files and the system tables; the
// office's user; a test bed's index and tables; the engines, one at a time owning the program.

#include "bench/BenchComune.h"
#include "database/definizioni/LibFileTabelle.h"
#include "database/definizioni/LibResUtils.h"
#include "database/lock/LibLockUtils.h"
#include "tests/support/IndiceCompletato.h"
#include "tests/support/PercorsiBuild.h"

#include <algorithm>
#include <initializer_list>
#include <memory>

// The lock manager on the database NomeDatabase and the tables the model's files are stored in:
// what a copy of the model files asks first.
inline bool PreparaTabelleFile(const QString& NomeDatabase) {
    if (!InitLocks(NomeDatabase))
        return false;
    for (const char* Tabella : {TabellaFileInf, TabellaFileRes, TabellaFileMsk, TabellaFileGen})
        if (!CreaFileTabella(QLatin1String(Tabella)))
            return false;
    return true;
}

// The column of the table of IdRes that field IdMask is bound to; empty when none is.
inline QString ColonnaDelCampo(int IdRes, int IdMask) {
    const TResInfo* res = GetResInfo(IdRes, 0);
    for (int i = 1; res && i < res->SectionCount(); ++i)
        if (res->MemIniFile->ReadInteger(res->GetSection(i), QStringLiteral("IdMask"), 0) == IdMask)
            return res->GetSection(i);
    return {};
}

// Folders are given from the source root; the model's own comes first, the test definitions a
// benchmark adds after it.
inline bool AvviaModello(TMotoreDB Motore, const QString& NomeDatabase,
                         std::initializer_list<const char*> Cartelle = {"/model/"}) {
    PrgConf.Dirs.ImportaDati = Cartella().filePath(QStringLiteral("importa%1/").arg(int(Motore)));
    if (!PreparaTabelleFile(NomeDatabase))
        return false;
    for (const char* Origine : Cartelle)
        if (!CopiaFileModello(PercorsoSorgenti(Origine), PrgConf.Dirs.ImportaDati))
            return false;
    return CreaTabelleDiSistema();
}

// The office's user the returns are worked by: "rossi" at "pc-prova", on the model "ZOV", choosing
// among the frontispiece's returns.
inline void ImpostaUtente() {
    PrgConf.AppInfo.Sigla = QStringLiteral("ZOV");
    PrgConf.AppInfo.UserName = QStringLiteral("rossi");
    PrgConf.AppInfo.NomeComputer = QStringLiteral("pc-prova");
    PrgConf.SelDich.IdRes = 3;
}

// A test bed's completed index stored in place of the fixture's own, as the test beds store it,
// and its definitions loaded; nullptr when it cannot be.
inline std::unique_ptr<TIniFile> InstallaIndice(const QString& Indice) {
    std::unique_ptr<TIniFile> indice = IndiceCompletato(Indice);
    if (!indice ||
        !AggiornaFileTabella(GetNomeTabellaFile(Indice), Indice.toLower(), indice->Testo(),
                             QStringLiteral("20900101000000")) ||
        !CreaResInfoList(Indice))
        return nullptr;
    return indice;
}

// The tables of the sections IdRes, made empty.
inline bool CreaTabelle(const QList<int>& IdRes) {
    return std::all_of(IdRes.begin(), IdRes.end(), [](int i) { return UniDB->CreaTabella(i, {}, {}, false, true); });
}

// The engines of a program on the shipped model. One engine at a time owns the program's globals
// (definitions, locks): the set-up of one first lets go of the other, and letting go of an engine
// frees, after what Congeda lets go of, its definitions and its locks.
template <typename A = TAmbienteMotore> class TAmbientiModello : public TAmbientiMotori<A> {
public:
    TAmbientiModello(QString Nome, typename TAmbientiMotori<A>::TPopola Popola, std::function<void(A&)> Congeda = {})
        : TAmbientiMotori<A>(
              std::move(Nome),
              [this, Popola = std::move(Popola)](TMotoreDB Motore, A& a) {
                  this->Chiudi(Motore == mdSQLite ? mdPostgreSQL : mdSQLite);
                  UniDB = a.Sessione.get();
                  return Popola(Motore, a);
              },
              [Congeda = std::move(Congeda)](A& a) {
                  if (Congeda)
                      Congeda(a);
                  FreeResInfoList();
                  DoneLocks();
              }) {}
};
