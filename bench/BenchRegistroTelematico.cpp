// The register of supply files and the preparation of a supply, on each engine. (1) The register
// window's rows: 20,000 rows of the model among 40,000 of two model codes, read by the window's
// model, against a plain prepared query reading the same columns into strings; and the window's
// first screen (rows read, the view drawn). (2) A file registered under the register's lock,
// against the same statements as plain prepared queries. (3) The 10,000 returns an intermediary
// may send selected into "#Selezione" (among 20,000), against a plain prepared query reading them.
// Counters: rows, statements per call, microseconds per call. PostgreSQL runs when ZOV_PG_HOST
// names a server.

#include "bench/BenchModello.h"
#include "bench/BenchSezioni.h"
#include "database/definizioni/LibResUtils.h"
#include "telematic/LibIntermediari.h"
#include "telematic/LibPreparazioneFornitura.h"
#include "telematic/LibRegTelForm.h"
#include "telematic/LibRegistroTelematico.h"

#include <QTreeView>

namespace {

constexpr int RigheModello = 20000;
constexpr int Dichiarazioni = 10000;
const QString Intermediario = QStringLiteral("RSSMRA45C12F205C");

QString Popola(TMotoreDB Motore, TAmbienteMotore& a);

TAmbientiModello<> Ambienti(QStringLiteral("registro"), Popola);

// The model's tables; the register with 20,000 rows of "ZOV" and as many of "ZSP"; 20,000
// returns, half of them verified returns of the intermediary's clients; the intermediary active.
QString Popola(TMotoreDB Motore, TAmbienteMotore& a) {
    ImpostaUtente();
    if (!AvviaModello(Motore, Ambienti.NomeDatabase(Motore)) || !CreaResInfoList(QStringLiteral("ZOV-2025.INF")))
        return QStringLiteral("database di prova non disponibile");
    if (!CreaTabelle({3, IdResIntermediari, IdResRegistroTelematici}))
        return QStringLiteral("tabelle del modello non create");
    if (QString Errore = Ambienti.ApriConnessioneDiretta(Motore, a); !Errore.isEmpty())
        return Errore;
    QSqlDatabase Db = QSqlDatabase::database(a.NomeConnessioneDiretta, false);
    Db.transaction();
    QSqlQuery q(Db);
    q.prepare(QStringLiteral("insert into ") + TabellaRegistroTelematici() +
              QStringLiteral(" (key1, key2, nomefile, intermed, dtcreazion, stcontroll, dtinvio, dtricevuta, "
                             "protocollo, stato) values (?, ?, ?, ?, '10/12/2025', 'CONTROLLATO', '', '', '', '')"));
    for (const char* Sigla : {"ZOV", "ZSP"})
        for (int i = 1; i <= RigheModello; ++i) {
            q.addBindValue(QString::fromLatin1(Sigla));
            q.addBindValue(i);
            q.addBindValue(QStringLiteral("1012_%1_%2.tel").arg(i, 4, 10, QLatin1Char('0')).arg(QLatin1String(Sigla)));
            q.addBindValue(Intermediario);
            if (!q.exec())
                return QStringLiteral("registro non scritto: ") + q.lastError().text();
        }
    q.prepare(QStringLiteral("insert into ") + GetNomeTabellaDaIdRes(3) +
              QStringLiteral(" (key1, cognome, nome, cfintermed, key20) values (?, 'ROSSI', 'MARIO', ?, ?)"));
    for (int i = 0; i < 2 * Dichiarazioni; ++i) {
        q.addBindValue(QStringLiteral("BNCLGU70A01%1").arg(i, 5, 10, QLatin1Char('0')));
        q.addBindValue(i % 2 == 0 ? Intermediario : QStringLiteral("VRDGNN80A01H501U"));
        q.addBindValue(QStringLiteral("X"));
        if (!q.exec())
            return QStringLiteral("dichiarazioni non scritte: ") + q.lastError().text();
    }
    q.prepare(QStringLiteral("insert into ") + GetNomeTabellaDaIdRes(IdResIntermediari) +
              QStringLiteral(" (key1, cognome, nome, tipo_utent) values (?, 'ROSSI', 'MARIO', '10')"));
    q.addBindValue(Intermediario);
    if (!q.exec())
        return QStringLiteral("intermediario non scritto: ") + q.lastError().text();
    Db.commit();
    return CaricaIntermediarioAttivo(Intermediario) ? QString() : QStringLiteral("intermediario non attivo");
}

// Argument 1: 0 the window's model, 1 a plain prepared query into strings.
void Registro(benchmark::State& State) {
    TAmbienteMotore* a = Ambienti.Prepara(State);
    if (!a)
        return;
    int righe = 0;
    if (State.range(1) == 0) {
        TModelloRegistroTelematico m;
        for (auto _ : State) {
            if (!m.Carica()) {
                State.SkipWithError("registro non letto");
                return;
            }
            righe = m.rowCount();
        }
    } else {
        QSqlQuery q(QSqlDatabase::database(a->NomeConnessioneDiretta, false));
        q.setForwardOnly(true);
        q.prepare(QStringLiteral("select key1, key2, nomefile, intermed, dtcreazion, stcontroll, dtinvio, dtricevuta, "
                                 "protocollo, stato from ") +
                  GetNomeTabellaDaIdRes(IdResRegistroTelematici) + QStringLiteral(" where key1 = ? order by key2"));
        for (auto _ : State) {
            q.addBindValue(QStringLiteral("ZOV"));
            if (!q.exec()) {
                State.SkipWithError("lettura diretta non riuscita");
                return;
            }
            std::vector<std::array<QString, 10>> r;
            while (q.next()) {
                std::array<QString, 10>& v = r.emplace_back();
                for (int c = 0; c < 10; ++c)
                    v[size_t(c)] = q.value(c).toString();
            }
            righe = int(r.size());
            benchmark::DoNotOptimize(r.data());
        }
    }
    State.counters["righe"] = righe;
}

// The window's first screen: the rows read and the view drawn.
void PrimaSchermata(benchmark::State& State) {
    if (!Ambienti.Prepara(State))
        return;
    for (auto _ : State) {
        TRegTelForm f(false);
        f.resize(1000, 600);
        f.LoadRegistroTelematico();
        benchmark::DoNotOptimize(f.TreeListReg->viewport()->grab());
    }
}

// Argument 1: 0 MemorizzaRegistroTelematici, 1 its statements as plain prepared queries. The row
// written is taken away after each call, outside the measurement's interest but inside its time
// on both paths alike.
void Memorizza(benchmark::State& State) {
    TAmbienteMotore* a = Ambienti.Prepara(State);
    if (!a)
        return;
    QSqlDatabase Db = QSqlDatabase::database(a->NomeConnessioneDiretta, false);
    const QString Cancella = QStringLiteral("delete from ") + GetNomeTabellaDaIdRes(IdResRegistroTelematici) +
                             QStringLiteral(" where nomefile = 'nuovo.tel'");
    const auto togli = [&] { QSqlQuery(Db).exec(Cancella); };
    const std::vector<QList<TInviata>> inviate =
        OsservaIstruzioni(1, [](int) { return MemorizzaRegistroTelematici(QStringLiteral("nuovo.tel")); });
    togli();
    if (inviate.empty()) {
        State.SkipWithError("istruzioni del programma non osservate");
        return;
    }
    if (State.range(1) == 0) {
        for (auto _ : State) {
            if (!MemorizzaRegistroTelematici(QStringLiteral("nuovo.tel"))) {
                State.SkipWithError("registrazione non riuscita");
                return;
            }
            togli();
        }
    } else {
        TRipetizione ripetizione(Db, inviate);
        for (auto _ : State)
            if (!ripetizione.Esegui({}, togli))
                break;
        if (!ripetizione.Errore().isEmpty())
            State.SkipWithError(ripetizione.Errore().toStdString().c_str());
    }
    State.counters["istruzioni"] = double(inviate.front().size());
}

// Argument 1: 0 SelezionaDichiarazioniIntermediario, 1 a plain prepared query reading the same rows.
void Selezione(benchmark::State& State) {
    TAmbienteMotore* a = Ambienti.Prepara(State);
    if (!a)
        return;
    const QString Campi = QStringLiteral("key1,cognome,nome");
    const std::vector<QList<TInviata>> inviate =
        OsservaIstruzioni(1, [&](int) { return SelezionaDichiarazioniIntermediario(Campi) == Dichiarazioni; });
    if (inviate.empty()) {
        State.SkipWithError("selezione non riuscita");
        return;
    }
    int selezionate = 0;
    if (State.range(1) == 0) {
        for (auto _ : State)
            selezionate = SelezionaDichiarazioniIntermediario(Campi);
    } else {
        QSqlQuery q(QSqlDatabase::database(a->NomeConnessioneDiretta, false));
        q.setForwardOnly(true);
        q.prepare(QStringLiteral("select key1, cognome, nome, cfintermed from ") + GetNomeTabellaDaIdRes(3) +
                  QStringLiteral(" where cfintermed = ? and key20 = 'X' and (key99 is null or key99 = '')"));
        for (auto _ : State) {
            q.addBindValue(Intermediario);
            if (!q.exec()) {
                State.SkipWithError("lettura diretta non riuscita");
                return;
            }
            selezionate = 0;
            while (q.next()) {
                for (int c = 0; c < 4; ++c)
                    benchmark::DoNotOptimize(q.value(c).toString());
                ++selezionate;
            }
        }
    }
    State.counters["selezionate"] = selezionate;
    State.counters["istruzioni"] = double(inviate.front().size());
}

} // namespace

BENCHMARK(Registro)->Apply(SuiMotoriConRiferimento)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(PrimaSchermata)->ArgNames({"motore"})->Arg(mdSQLite)->Arg(mdPostgreSQL)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Memorizza)->Apply(SuiMotoriConRiferimento)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(Selezione)->Apply(SuiMotoriConRiferimento)->UseRealTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return EseguiBenchmark(argc, argv, [] { Ambienti.Chiudi(); });
}
