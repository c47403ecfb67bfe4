// The central-registry reader on each engine: 10,000 GetAnagraficaUnica over 20,000 cards with
// their other data, against the reader's two statements as plain prepared QSqlQuery reading the
// same columns. PostgreSQL runs when ZOV_PG_HOST names a server.

#include "bench/BenchComune.h"
#include "tests/support/PercorsiBuild.h"
#include "database/definizioni/LibFileTabelle.h"
#include "database/definizioni/LibResUtils.h"
#include "database/lock/LibLockUtils.h"
#include "database/sessione/LibDBValori.h"
#include "taxpayers/LibAnagraficaUnica.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// Both reading loops ask for the key of card i * 2, so the highest one is 19998. Keep this at
// least twice NumeroLetture, or the last lookups find no card and the run reports an error.
constexpr int NumeroSchede = 20000;
constexpr int NumeroLetture = 10000;

struct TAmbiente : TAmbienteMotore {
    QString Scheda, AltriDati;
};

// Pads the number to 14 digits after "CF", so Codice(42) gives the 16 characters CF00000000000042.
// The filling and both readers build their keys here, which is what makes them match.
QString Codice(int i) {
    return QStringLiteral("CF%1").arg(i, 14, 10, QLatin1Char('0'));
}

// 20,000 cards, persons and companies, and their other data, written in one transaction.
bool RiempiRegistro(QSqlDatabase Db, const QString& Scheda, const QString& AltriDati) {
    // Both statements sit on the same connection, so the single transaction below covers the two
    // tables together.
    QSqlQuery s(Db), a(Db);
    if (!s.prepare(QStringLiteral("insert into ") + Scheda +
                   QStringLiteral(" (key1, cogn_rag_s, nome, datanascit, sesso, telefono, codcom, cap_r, comune_r, "
                                  "prov_r, ind_r, tipo_r, indirizz_r, n_civico_r, cap_la, cap_sl, comune_sl) "
                                  "values (?, ?, ?, ?, 'M', '06 123456', 'H501', '00118', 'ROMA', 'RM', "
                                  "'VIA APPIA 1', 'VIA', 'APPIA', '1', '00100', '00144', 'ROMA')")) ||
        !a.prepare(QStringLiteral("insert into ") + AltriDati +
                   QStringLiteral(" (key1, codcom3112, com0101ac, cod_region, cod_att_) "
                                  "values (?, 'H501', ?, '08', '691000')")))
        return false;
    Db.transaction();
    for (int i = 0; i < NumeroSchede; ++i) {
        s.bindValue(0, Codice(i));
        s.bindValue(1, QStringLiteral("COGNOME %1").arg(i));
        // A null QString is bound as SQL NULL: cards 0, 10, 20 and so on have no nome. As only
        // even cards are read, that is one read in five.
        s.bindValue(2, i % 10 == 0 ? QString() : QStringLiteral("NOME"));
        // The dates run from 12 March 1945 to 31 October 1969, then repeat: card 9000 has the date
        // of card 0.
        s.bindValue(3, QDate(1945, 3, 12).addDays(i % 9000));
        a.bindValue(0, Codice(i));
        a.bindValue(1, i % 2 ? QStringLiteral("F205") : QString());
        if (!s.exec() || !a.exec())
            return false;
    }
    return Db.commit();
}

// The shipped model stored, the registry's two tables, and a plain connection beside the session
// that fills them.
QString Popola(TMotoreDB Motore, TAmbiente& a);

// Popola is declared ahead because this object takes it as an argument while its body uses this
// object. The lambda undoes CreaResInfoList and InitLocks, in reverse order.
TAmbientiMotori<TAmbiente> Ambienti(QStringLiteral("au"), Popola, [](TAmbiente&) {
    FreeResInfoList();
    DoneLocks();
});

QString Popola(TMotoreDB Motore, TAmbiente& a) {
    PrgConf.Dirs.ImportaDati = Cartella().filePath(QStringLiteral("importa%1/").arg(int(Motore)));
    PrgConf.Impostazioni.Globale.DisabilitaSchedaAC = true;
    // The chain stops at the first step that fails, so the order counts: the definitions are
    // loaded before the two registry tables, 0 and 500, are created from them.
    if (!InitLocks(Ambienti.NomeDatabase(Motore)) ||
        !CreaFileTabella(QLatin1String(TabellaFileInf)) || !CreaFileTabella(QLatin1String(TabellaFileRes)) ||
        !CreaFileTabella(QLatin1String(TabellaFileMsk)) || !CreaFileTabella(QLatin1String(TabellaFileGen)) ||
        !CopiaFileModello(PercorsoSorgenti("/model/"), PrgConf.Dirs.ImportaDati) ||
        !CreaTabelleDiSistema() || !CreaResInfoList(QStringLiteral("ZOV-2025.INF")) ||
        !UniDB->CreaTabella(0, {}, {}, false, true) || !UniDB->CreaTabella(500, {}, {}, false, true))
        return QStringLiteral("database di prova non disponibile");
    // The names come from the loaded definitions, so these calls must follow CreaResInfoList.
    a.Scheda = GetNomeTabellaDaIdRes(0);
    a.AltriDati = GetNomeTabellaDaIdRes(500);
    if (QString Errore = Ambienti.ApriConnessioneDiretta(Motore, a); !Errore.isEmpty())
        return Errore;
    if (!RiempiRegistro(QSqlDatabase::database(a.NomeConnessioneDiretta, false), a.Scheda, a.AltriDati))
        return QStringLiteral("registro di prova non scritto");
    return {};
}

void Lettura(benchmark::State& Stato) {
    TAmbiente* a = Ambienti.Prepara(Stato);
    if (!a)
        return;
    for (auto _ : Stato)
        for (int i = 0; i < NumeroLetture; ++i)
            if (!GetAnagraficaUnica(Codice(i * 2)) || AUdati.Cod_regione.isEmpty())
                Stato.SkipWithError("scheda non letta");
    Stato.SetItemsProcessed(Stato.iterations() * NumeroLetture);
}

// Every column of the row as text, as the reader turns them.
void LeggiRiga(QSqlQuery& q, benchmark::State& Stato) {
    if (!q.exec() || !q.next()) {
        Stato.SkipWithError(q.lastError().text().toStdString().c_str());
        return;
    }
    const int n = q.record().count();
    // The converted text is otherwise unused; DoNotOptimize stops the compiler from dropping it.
    for (int c = 0; c < n; ++c)
        benchmark::DoNotOptimize(q.value(c).toString());
    // Releases the result set, so the statement can be bound and executed again for the next key.
    q.finish();
}

void LetturaDiretta(benchmark::State& Stato) {
    TAmbiente* a = Ambienti.Prepara(Stato);
    if (!a)
        return;
    const QSqlDatabase db = QSqlDatabase::database(a->NomeConnessioneDiretta, false);
    QSqlQuery s(db), o(db);
    s.setForwardOnly(true);
    o.setForwardOnly(true);
    // Prepared once, outside the timed loop, so the measure holds only binding, execution and
    // fetching.
    s.prepare(QStringLiteral("select * from ") + a->Scheda + QStringLiteral(" where key1 = ?"));
    o.prepare(QStringLiteral("select * from ") + a->AltriDati + QStringLiteral(" where key1 = ?"));
    for (auto _ : Stato)
        for (int i = 0; i < NumeroLetture; ++i) {
            s.bindValue(0, Codice(i * 2));
            o.bindValue(0, Codice(i * 2));
            LeggiRiga(s, Stato);
            LeggiRiga(o, Stato);
        }
    // One item is one card, though it takes two queries here, so the rate compares directly with
    // that of Lettura.
    Stato.SetItemsProcessed(Stato.iterations() * NumeroLetture);
}

} // namespace

BENCHMARK(Lettura)->Arg(mdSQLite)->Arg(mdPostgreSQL)->Unit(benchmark::kMillisecond);
BENCHMARK(LetturaDiretta)->Arg(mdSQLite)->Arg(mdPostgreSQL)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return EseguiBenchmark(argc, argv, [] {
        Ambienti.Chiudi();
    });
}
