// The first batch run of a process, on each engine: "Prospetto quote Imp.Fam." over 100 returns
// (one RS participant each; 80 returns and every participant without a registry card), as a user
// runs it: the batch window on the shipped model's pages, the program's own dialogs (offscreen),
// and a stand-in user who ticks every row, presses "Elabora" and closes every other window the
// moment it is up. The figure is the first run of the process (Iterations(1)): run the program
// once per sample, against the same program built from another commit, alternately.
// PostgreSQL runs when ZOV_PG_HOST names a server.

#include "bench/BenchModello.h"
#include "bench/BenchStampe.h"
#include "database/definizioni/LibResUtils.h"
#include "documents/ServiziDocumenti.h"
#include "framework/LibGlobals.h"
#include "framework/LibTaskDialogForm.h"
#include "program/y317squote.h"
#include "taxpayers/LibBatchForm.h"

#include <QFileInfo>
#include <QPushButton>
#include <QTimer>

namespace {

constexpr int Dichiarazioni = 100;
constexpr int ConScheda = 20;

QString Popola(TMotoreDB Motore, TAmbienteMotore& a);
TAmbientiModello<> Ambienti(QStringLiteral("primacorsa"), Popola);

// The shipped model as the program installs it (its base pages built beside the program), the
// frontispiece, the registry and RS.
QString Popola(TMotoreDB Motore, TAmbienteMotore& a) {
    ImpostaUtente();
    PrgConf.AppInfo.Titolo = QStringLiteral("Persone Fisiche - 2025");
    PrgConf.Dirs.Temp = CartellaStampe();
    PrgConf.Dirs.Documenti = CartellaStampe();
    PrgConf.FileSemaforo.NomeFile = Cartella().filePath(QStringLiteral("semaforo.txt"));
    PrgConf.Dirs.ImportaDati = Cartella().filePath(QStringLiteral("importa%1/").arg(int(Motore)));
    if (!PreparaTabelleFile(Ambienti.NomeDatabase(Motore)) ||
        !CopiaFileModello(QFileInfo(EseguibileProgramma()).path() + QStringLiteral("/model/"), PrgConf.Dirs.ImportaDati) ||
        !CreaTabelleDiSistema() || !CreaResInfoList(QStringLiteral("ZOV-2025.INF")))
        return QStringLiteral("modello non installato");
    if (!CreaTabelle({0, 500, 3, 34}))
        return QStringLiteral("tabelle di prova non create");
    if (QString Errore = Ambienti.ApriConnessioneDiretta(Motore, a); !Errore.isEmpty())
        return Errore;
    const QSqlDatabase Db = QSqlDatabase::database(a.NomeConnessioneDiretta, false);
    if (!Riempi(Db,
                QStringLiteral("insert into ") + GetNomeTabellaDaIdRes(3) +
                    QStringLiteral(" (key1, cognome, nome) values (?, ?, 'MARIO')"),
                Dichiarazioni, [](int r) { return QVariantList{Codice(r), QStringLiteral("ROSSI %1").arg(r)}; }) ||
        !Riempi(Db, QStringLiteral("insert into ") + GetNomeTabellaDaIdRes(0) + QStringLiteral(" (key1, cogn_rag_s) values (?, ?)"),
                ConScheda, [](int r) { return QVariantList{Codice(r), QStringLiteral("ROSSI %1").arg(r)}; }) ||
        !Riempi(Db,
                QStringLiteral("insert into ") + GetNomeTabellaDaIdRes(34) +
                    QStringLiteral(" (key1, key2, tipoh, cod_fisc_1, possesso1, quotadiff1) values (?, 1, 'A', ?, 50, 1000)"),
                Dichiarazioni, [](int r) { return QVariantList{Codice(r), Codice(Dichiarazioni + r)}; }))
        return QStringLiteral("righe di prova non scritte: ") + ErroreRiempi();
    return {};
}

// The stand-in user: in the batch window, once its rows are in, ticks every row and presses
// "Elabora"; closes any other window as soon as it is the one on top, and counts it.
class TUtente : public QObject {
public:
    TUtente() {
        connect(&FOcchio, &QTimer::timeout, this, &TUtente::Guarda);
        FOcchio.start(0);
    }
    int Chiuse = 0;

private:
    void Guarda() {
        QWidget* Sopra = QApplication::activeModalWidget();
        if (auto* Batch = qobject_cast<TBatchForm*>(Sopra)) {
            // The rows come in once the window is up.
            if (!FAvviato && Batch->Elaborazione->NumeroRighe() > 0) {
                FAvviato = true;
                Batch->ButtonSelezionaTutti->click();
                // From the event loop, not from this timer's slot: a timer's slot is not run again
                // while it runs, and the run's own windows must be seen and closed.
                QTimer::singleShot(0, Batch->BtnElabora, &QPushButton::click);
            }
        } else if (auto* Finestra = qobject_cast<QDialog*>(Sopra)) {
            ++Chiuse;
            Finestra->reject();
        }
    }
    QTimer FOcchio;
    bool FAvviato = false;
};

void PrimaCorsa(benchmark::State& Stato) {
    if (!Ambienti.Prepara(Stato))
        return;
    RegistraServiziDocumenti();
    InterfacciaPronta = true;
    auto Precedente = ImpostaRisponditore(CreaRisponditoreTaskDialog());
    int Chiuse = 0;
    for (auto _ : Stato) {
        TUtente Utente;
        ApriStampaModelloQuote();
        Chiuse = Utente.Chiuse;
    }
    ImpostaRisponditore(std::move(Precedente));
    InterfacciaPronta = false;
    Stato.counters["finestre_chiuse"] = Chiuse;
    Stato.SetItemsProcessed(Stato.iterations() * Dichiarazioni);
}

} // namespace

BENCHMARK(PrimaCorsa)->Arg(mdSQLite)->Arg(mdPostgreSQL)->Unit(benchmark::kSecond)->Iterations(1);

int main(int argc, char** argv) {
    return EseguiBenchmark(argc, argv, [] { Ambienti.Chiudi(); });
}
