// Custom prints on each engine: 500 taxpayers, 10 sections of the shipped model, 20 fields of
// each ticked. The program's vertical grid (one statement per section for all the taxpayers,
// every value formatted by its field's input type) next to the same selects as plain statements
// on a connection of their own, over the same kind of temporary table of keys, and the same
// FormattaStringa calls on their values. Then a grid of 100,000 cells written as a workbook by
// the program next to libxlsxwriter writing the same texts directly. PostgreSQL runs when
// ZOV_PG_HOST names a server.

#include "bench/BenchComune.h"
#include "bench/BenchModello.h"
#include "database/definizioni/LibResUtils.h"
#include "database/sessione/LibDBNomiCampi.h"
#include "database/sessione/LibDBValori.h"
#include "taxpayers/LibStampePers.h"

#include <QDate>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <xlsxwriter.h>

namespace {

// Fills a model database, times two ways of turning its rows into texts, and separately times two
// ways of writing a grid to a workbook. Popola chooses the sections, writes one row per taxpayer
// in each of their tables, loads the print object and ticks its fields. Griglia then takes that
// environment from Ambienti and checks the size of what either path returns, so a short result
// becomes an error rather than a good time. Cartella needs no database: its grid is made in
// memory. The three sizes below drive both the filling and the expected counts, so they must
// change together with the data.
constexpr int Dichiaranti = 500;
constexpr int Quadri = 10;
constexpr int Campi = 20;

// Zero padding makes 16 characters of equal length, so text order is also numeric order: 7 gives
// STP0000000000007.
QString Codice(int i) {
    return QStringLiteral("STP%1").arg(i, 13, 10, QLatin1Char('0'));
}

// Campi and TipiInput run in parallel: TipiInput[k] is the input type of Campi[k]. ScegliQuadri
// fills the names only; ConKey2 and TipiInput stay false and empty until Popola has read the
// table's columns.
struct TQuadroScelto {
    int IdRes;
    QString Tabella;
    bool ConKey2;
    QStringList Campi;
    QList<int> TipiInput;
};

struct TAmbiente : TAmbienteMotore {
    std::unique_ptr<TStampePers> Stampe;
    QList<TQuadroScelto> Scelti;
};

// Popola puts key1 and key2 into its insert by itself, so a key counted among the chosen fields
// would be named twice in the statement.
bool ColonnaDiSistema(const QString& c) {
    static const QStringList Sistema{"key1", "key2", "key3", "newstatus", "ultmoddate", "username"};
    return Sistema.contains(c, Qt::CaseInsensitive);
}

// A value of the column's kind: what a return's row holds.
QVariant ValoreDi(const TCampoDef& c, int r) {
    switch (c.Tipo) {
    case tcText:
        // The text is cut to the column's width but keeps at least one character: row 123 in a
        // column of size 2 gives "T1", and a size of 0 gives "T".
        return QStringLiteral("T%1").arg(r).left(qMax(1, c.Size));
    case tcMemo:
        return QStringLiteral("nota %1").arg(r);
    case tcDate:
        return QDate(2024, 2, 29);
    case tcInteger:
        return r % 7;
    default:
        return QStringLiteral("%1.5").arg(r % 90);
    }
}

// The first sections of the model with a table and at least Campi fields of their own.
QList<TQuadroScelto> ScegliQuadri() {
    QList<TQuadroScelto> q;
    // The search starts after section 3, whose table Popola fills separately with the surnames,
    // and stops as soon as enough sections are found.
    for (int i = 4; i <= 97 && q.size() < Quadri; ++i) {
        const TResInfo* Res = EsisteIdRes(i) ? GetResInfo(i, 1) : nullptr;
        const QString Tabella = Res ? GetNomeTabellaDaIdRes(i) : QString();
        if (Tabella.isEmpty() || !NomeIdentificatoreValido(Tabella))
            continue;
        TQuadroScelto s{i, Tabella, false, {}, {}};
        for (int k = 1; k < Res->GetSectionCount() && s.Campi.size() < Campi; ++k)
            if (const QString c = Res->GetSection(k).toLower(); !ColonnaDiSistema(c))
                s.Campi << c;
        // The loop above stops at Campi names, so equality means "enough"; a section with fewer is
        // dropped, which keeps the cell count a plain product.
        if (s.Campi.size() == Campi)
            q << s;
    }
    return q;
}

// Declared ahead because Ambienti is built with Popola while Popola's body uses Ambienti.
QString Popola(TMotoreDB Motore, TAmbiente& a);
TAmbientiModello<TAmbiente> Ambienti(QStringLiteral("stampe_pers"), Popola, [](TAmbiente& a) { a.Stampe.reset(); });

// Returns an empty string on success, otherwise the reason for the failure. The order matters: the
// model gives the sections, the sections the tables, and the rows must be written before
// LoadDichiaranti reads them.
QString Popola(TMotoreDB Motore, TAmbiente& a) {
    if (!AvviaModello(Motore, Ambienti.NomeDatabase(Motore)) || !CreaResInfoList(QStringLiteral("ZOV-2025.INF")))
        return QStringLiteral("modello non caricato");
    ImpostaUtente();
    PrgConf.SelDich.View.ListaNomeCampi = QStringLiteral("cognome,key1");
    a.Scelti = ScegliQuadri();
    if (a.Scelti.size() != Quadri)
        return QStringLiteral("quadri del modello insufficienti");
    QList<int> IdRes{3};
    for (const TQuadroScelto& q : std::as_const(a.Scelti))
        IdRes << q.IdRes;
    if (!CreaTabelle(IdRes))
        return QStringLiteral("tabelle non create");
    if (const QString e = Ambienti.ApriConnessioneDiretta(Motore, a); !e.isEmpty())
        return e;
    QSqlDatabase Db = QSqlDatabase::database(a.NomeConnessioneDiretta, false);
    if (!Riempi(Db, QStringLiteral("insert into ") + GetNomeTabellaDaIdRes(3) + QStringLiteral(" (key1, cognome) values (?, ?)"),
                Dichiaranti, [](int r) { return QVariantList{Codice(r), QStringLiteral("COGNOME %1").arg(r)}; }))
        return QStringLiteral("frontespizi non scritti");
    for (TQuadroScelto& q : a.Scelti) {
        const TListaCampiDef Colonne = GetListaCampiTabella(q.Tabella);
        q.ConKey2 = EsisteCampoLista(Colonne, {QString(CampoKey2)});
        QStringList Nomi{QStringLiteral("key1")}, Segnaposti{QStringLiteral("?")};
        if (q.ConKey2) {
            Nomi << QStringLiteral("key2");
            Segnaposti << QStringLiteral("?");
        }
        QList<TCampoDef> Definizioni;
        for (const QString& c : std::as_const(q.Campi)) {
            // The names were lowercased by ScegliQuadri, so the match with the table's definition
            // ignores case.
            const auto d = std::find_if(Colonne.begin(), Colonne.end(),
                                        [&](const TCampoDef& x) { return x.Nome.compare(c, Qt::CaseInsensitive) == 0; });
            if (d == Colonne.end())
                return QStringLiteral("colonna assente: ") + q.Tabella + u'.' + c;
            // Definizioni, Nomi, Segnaposti and TipiInput grow together in the order of Campi; the
            // values are bound by position, so a skipped entry would shift the rest into the wrong
            // columns.
            Definizioni << *d;
            Nomi << c;
            Segnaposti << QStringLiteral("?");
            q.TipiInput << ReadIntegerRes(q.IdRes, c, QStringLiteral("TipoInput"), 0);
        }
        if (!Riempi(Db,
                    QStringLiteral("insert into ") + q.Tabella + u'(' + Nomi.join(u',') + QStringLiteral(") values (") +
                        Segnaposti.join(u',') + u')',
                    Dichiaranti, [&](int r) {
                        QVariantList v{Codice(r)};
                        // One row per taxpayer, numbered 1, even where the table could hold
                        // several: the expected counts in Griglia rely on it.
                        if (q.ConKey2)
                            v << 1;
                        for (const TCampoDef& d : std::as_const(Definizioni))
                            v << ValoreDi(d, r);
                        return v;
                    }))
            return QStringLiteral("righe non scritte: ") + q.Tabella;
    }
    a.Stampe = std::make_unique<TStampePers>();
    if (!a.Stampe->LoadDichiaranti() || a.Stampe->Righe.size() != Dichiaranti)
        return QStringLiteral("dichiaranti non letti");
    a.Stampe->SelDeselDich(true);
    for (const auto& Quadro : a.Stampe->Quadri) {
        const auto s = std::find_if(a.Scelti.begin(), a.Scelti.end(), [&](const TQuadroScelto& x) { return x.IdRes == Quadro->IdRes; });
        // Sections that were not chosen are unticked too, so whatever was ticked after loading
        // can't add rows to the grid.
        Quadro->Checked = s != a.Scelti.end();
        // Quadro->Checked is tested first because s is the end iterator when the section was not
        // chosen and must not be dereferenced.
        for (const auto& c : Quadro->ListaCampi)
            c->Checked = Quadro->Checked && s->Campi.contains(c->NomeCampo, Qt::CaseInsensitive);
    }
    return {};
}

// The reference: the keys in a temporary table of the program's column type, one select per
// section, each ticked value formatted as the grid formats it.
qsizetype GrigliaDiretta(TMotoreDB Motore, const TAmbiente& a) {
    QSqlDatabase Db = QSqlDatabase::database(a.NomeConnessioneDiretta, false);
    QSqlQuery q(Db);
    // The connection outlives an iteration, so the table of the previous one may still be there.
    // The schema prefix limits the drop to the temporary table; its name differs between the
    // engines.
    q.exec(QStringLiteral("drop table if exists ") +
           (Motore == mdPostgreSQL ? QStringLiteral("pg_temp.scelti") : QStringLiteral("temp.scelti")));
    q.exec(CreaDialetto(Motore)->AdattaDefinizione(Db, QStringLiteral("create temporary table scelti (key1 varchar(20))")));
    if (!Riempi(Db, QStringLiteral("insert into scelti values (?)"), Dichiaranti,
                [](int r) { return QVariantList{Codice(r)}; }))
        return -1;
    QStringList Testi;
    for (const TQuadroScelto& s : a.Scelti) {
        QSqlQuery Q(Db);
        Q.setForwardOnly(true);
        if (!Q.exec(QStringLiteral("select * from ") + s.Tabella +
                    QStringLiteral(" where key1 in (select key1 from scelti) order by key1") +
                    (s.ConKey2 ? QStringLiteral(",key2") : QString())))
            return -1;
        // Column positions are looked up once per section, not once per value; they follow
        // s.Campi, so k also indexes TipiInput.
        QList<int> Indici;
        const QSqlRecord r = Q.record();
        for (const QString& c : s.Campi)
            Indici << r.indexOf(c);
        while (Q.next())
            for (int k = 0; k < Indici.size(); ++k)
                Testi << FormattaStringa(s.TipiInput[k], TestoValore(Q.value(Indici[k]))).Testo;
    }
    return Testi.size();
}

// The first argument is the engine, the second the path: 0 the program's grid, 1 the plain
// statements.
void Griglia(benchmark::State& Stato) {
    TAmbiente* a = Ambienti.Prepara(Stato);
    if (!a)
        return;
    const TMotoreDB Motore = TMotoreDB(Stato.range(0));
    for (auto _ : Stato) {
        // The vertical grid: a caption row, then per taxpayer his row, per section a row and a
        // row per field.
        const qsizetype Celle = Stato.range(1) == 0 ? a->Stampe->ViewEsportaVert().Righe.size() - 1
                                                      : GrigliaDiretta(Motore, *a);
        // The program's grid has a row per field plus headings: 500 * (1 + 10 * 21) = 105,500. The
        // reference counts values alone: 500 * 10 * 20 = 100,000.
        const qsizetype Attese = Stato.range(1) == 0 ? Dichiaranti * (1 + Quadri * (1 + Campi)) : Dichiaranti * Quadri * Campi;
        if (Celle != Attese) {
            Stato.SkipWithError(("griglia incompleta: " + std::to_string(Celle)).c_str());
            break;
        }
    }
    Stato.SetLabel(std::string(Motore == mdSQLite ? "SQLite" : "PostgreSQL") +
                   (Stato.range(1) == 0 ? " ViewEsportaVert" : " QSqlQuery + FormattaStringa"));
    // Both paths are credited with the 100,000 values, without the heading rows, so their rates
    // compare directly.
    Stato.SetItemsProcessed(Stato.iterations() * Dichiaranti * Quadri * Campi);
    UniDB = nullptr;
}

constexpr int RigheCartella = 5000;
constexpr int ColonneCartella = 20;

// Row 0 holds the captions and the bound is inclusive, so the grid has 5,001 rows. Row 7, column 3
// reads "7.234,3"; the first three columns are aligned left, the others right.
TGriglia GrigliaDiProva() {
    TGriglia g;
    for (int r = 0; r <= RigheCartella; ++r)
        for (int c = 0; c < ColonneCartella; ++c)
            g.Scrivi(r, c, {r == 0 ? QStringLiteral("Colonna %1").arg(c) : QStringLiteral("%1.234,%2").arg(r).arg(c % 100),
                            r == 0, c >= 3 ? alDestra : alSinistra});
    return g;
}

// The grid's 100,000 cells (the captions' row aside) as a workbook.
void Cartella(benchmark::State& Stato) {
    const TGriglia g = GrigliaDiProva();
    // The leading :: reaches the shared folder function, which this benchmark's own name hides.
    const QString Nome = ::Cartella().filePath(QStringLiteral("stampe.xlsx"));
    const bool Programma = Stato.range(0) == 0;
    for (auto _ : Stato) {
        if (Programma) {
            if (!TStampePers::EsportaGriglia(g, Nome))
                Stato.SkipWithError("cartella non scritta");
            continue;
        }
        lxw_workbook* w = workbook_new(QFile::encodeName(Nome).constData());
        lxw_worksheet* s = workbook_add_worksheet(w, nullptr);
        // Skips the captions and moves each row up by one, so grid rows 1 to 5000 land on sheet
        // rows 0 to 4999.
        for (int r = 1; r < g.Righe.size(); ++r)
            for (int c = 0; c < g.Colonne; ++c)
                worksheet_write_string(s, lxw_row_t(r - 1), lxw_col_t(c), g.Righe[r][c].Testo.toUtf8().constData(), nullptr);
        // libxlsxwriter assembles the file and frees the workbook on closing, so this call belongs
        // inside the timed loop.
        if (workbook_close(w) != LXW_NO_ERROR)
            Stato.SkipWithError("cartella non scritta");
    }
    Stato.SetLabel(Programma ? "TStampePers::EsportaGriglia" : "libxlsxwriter");
    Stato.SetItemsProcessed(Stato.iterations() * RigheCartella * ColonneCartella);
}

} // namespace

BENCHMARK(Griglia)->Apply(SuiMotoriConRiferimento)->Unit(benchmark::kMillisecond);
BENCHMARK(Cartella)->ArgName("percorso")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return EseguiBenchmark(argc, argv, [] { Ambienti.Chiudi(); });
}
