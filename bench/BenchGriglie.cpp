// The browse grid over 10,000 taxpayers, on each engine: the rows read with EseguiQuery alone, the
// same rows shown in the grid's window offscreen (query, grid, window, first paint), and one
// keystroke in its search text (filter, rows read again by the view, paint). PostgreSQL runs when
// ZOV_PG_HOST names a server.

#include "bench/BenchComune.h"
#include "database/sessione/LibDBValori.h"
#include "masks/LibDBGridForm.h"
#include "masks/LibFinestraDBGrid.h"

#include <QComboBox>
#include <QLineEdit>

namespace {

constexpr int NumeroRighe = 10000;
const QString SQLElenco = QStringLiteral("select key1, cogn_rag_s, nome, g__, s__ from anagrafica order by cogn_rag_s");

// A database of 10,000 taxpayers.
QString Popola(TMotoreDB, TAmbienteMotore&) {
    // Works on the current session in UniDB and returns an empty text on success, otherwise the
    // error text.
    if (!EseguiSQL(QStringLiteral("create table anagrafica (key1 varchar(16), cogn_rag_s varchar(40), "
                                  "nome varchar(30), g__ varchar(1), s__ varchar(1))")))
        return QStringLiteral("tabella di prova non creata");
    UniDB->InTransazione([] {
        // 7919 has no factor in common with 10000, so each surname number occurs once and the
        // surname order differs from the key order: row 2 gets 5838. The key is CF plus 14 digits,
        // which fills its 16 characters.
        for (int i = 0; i < NumeroRighe; ++i)
            InsertValoreCampo(QStringLiteral("anagrafica"),
                              {QStringLiteral("key1"), QStringLiteral("cogn_rag_s"), QStringLiteral("nome"),
                               QStringLiteral("g__"), QStringLiteral("s__")},
                              {QStringLiteral("CF%1").arg(i, 14, 10, QLatin1Char('0')),
                               QStringLiteral("COGNOME %1").arg(i * 7919 % NumeroRighe), QStringLiteral("NOME %1").arg(i),
                               i % 3 ? QString() : QStringLiteral("X"), i % 5 ? QString() : QStringLiteral("X")});
        return true;
    });
    return {};
}

TAmbientiMotori<> Ambienti(QStringLiteral("griglie"), Popola);

// The benchmarks reach the database through UniDB, so they need to know only whether an
// environment is there, and return at once when it is not.
bool Prepara(benchmark::State& Stato) {
    return Ambienti.Prepara(Stato) != nullptr;
}

void LetturaRighe(benchmark::State& Stato) {
    if (!Prepara(Stato))
        return;
    for (auto _ : Stato) {
        TUniQuery* q = EseguiQuery(SQLElenco);
        if (!q || q->RecordCount() != NumeroRighe)
            Stato.SkipWithError("righe mancanti");
        ChiudiQuery(q);
    }
    // Leaves no session current, so the next benchmark must go through Prepara before any query.
    UniDB = nullptr;
}

void GrigliaMostrata(benchmark::State& Stato) {
    if (!Prepara(Stato))
        return;
    for (auto _ : Stato) {
        TUniQuery* q = EseguiQuery(SQLElenco);
        {
            // The key belongs to row 5000, whose surname is COGNOME 5000, so it is neither the
            // first nor the last row of the sorted list.
            const auto form = CreateDBGridForm(q, {}, {}, {}, QStringLiteral("Elenco"), QStringLiteral("key1"),
                                               QStringLiteral("CF00000000005000"), -1);
            // The window refers to the form and the form to the query, so the order of teardown
            // matters: FormClose, then the window and the form destroyed at the end of the block,
            // then the query closed.
            TFinestraDBGrid finestra(*form);
            finestra.show();
            // Handles the pending show and paint events inside the iteration, so they count in its
            // time.
            QCoreApplication::processEvents();
            if (finestra.TableView->model()->rowCount() != NumeroRighe)
                Stato.SkipWithError("righe mancanti");
            form->FormClose();
        }
        ChiudiQuery(q);
    }
    UniDB = nullptr;
}

void TastoRicerca(benchmark::State& Stato) {
    if (!Prepara(Stato))
        return;
    TUniQuery* q = EseguiQuery(SQLElenco);
    {
        const auto form = CreateDBGridForm(q, {}, {}, {}, QStringLiteral("Elenco"), {}, {}, -1);
        TFinestraDBGrid finestra(*form);
        finestra.show();
        // Set before the loop, like the first paint, so that neither is part of a keystroke's
        // time.
        finestra.EditColonna->setCurrentIndex(1);
        QCoreApplication::processEvents();
        // Each keystroke adds a letter to the text, or takes it away.
        const QString testi[] = {QStringLiteral("COGNOME 1"), QStringLiteral("COGNOME 12")};
        // Alternating the two texts makes each setText a real change; QLineEdit does not signal
        // textChanged when the text stays the same.
        int n = 0;
        for (auto _ : Stato) {
            finestra.EditTesto->setText(testi[n++ % 2]);
            QCoreApplication::processEvents();
        }
        form->FormClose();
    }
    ChiudiQuery(q);
    UniDB = nullptr;
}

} // namespace

BENCHMARK(LetturaRighe)->Arg(mdSQLite)->Arg(mdPostgreSQL)->Unit(benchmark::kMillisecond);
BENCHMARK(GrigliaMostrata)->Arg(mdSQLite)->Arg(mdPostgreSQL)->Unit(benchmark::kMillisecond);
BENCHMARK(TastoRicerca)->Arg(mdSQLite)->Arg(mdPostgreSQL)->Unit(benchmark::kMillisecond);

// Ambienti has static storage and would otherwise outlive main; the callback lets it be closed
// before main returns.
int main(int argc, char** argv) {
    return EseguiBenchmark(argc, argv, [] {
        Ambienti.Chiudi();
    });
}
