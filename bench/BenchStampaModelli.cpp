// The model print, on each engine:
// - the instalment schedule of the summary page over 200,000 F24 debt rows of 20,000 taxpayers:
//   StampaPianoRate for 2,000 of them (two statements each: the plan, the debts) against one
//   grouped statement per taxpayer, prepared once on a plain connection, giving the same sums per
//   due date; and the statements the whole summary sends for a return with rows and one without
//   (counted: the same number);
// - 100 returns of 30 pages each from a stand-in writer's records through the layouts, against
//   the page layer filling the same pages with the same values without layouts: pages per second
//   and the peak memory;
// - the employee return (summary, frontispiece, RC, RN, RV and RX on the shipped pages, from the
//   records a stand-in writer leaves): pages per second over 100 returns (goal: at least 10 on
//   one core), and the peak memory of a print of 1,000 returns.
// PostgreSQL runs when ZOV_PG_HOST names a server.

#include "bench/BenchModello.h"
#include "bench/BenchStampe.h"
#include "database/definizioni/LibFileTabelle.h"
#include "database/definizioni/LibResUtils.h"
#include "database/definizioni/LibTabelleGenerali.h"
#include "documents/LibPrnPDFForm.h"
#include "documents/ServiziDocumenti.h"
#include "framework/LibPagineBase.h"
#include "program/Y317Servizi.h"
#include "program/y317selezionemodelli.h"
#include "program/y317sriepilogo.h"
#include "platform/IniFile.h"
#include "telematic/LibPdfDaTelematico.h"
#include "telematic/ServiziTelematico.h"
#include "tests/support/PercorsiBuild.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QSqlQuery>

namespace {

constexpr int Contribuenti = 20000;
constexpr int RighePerContribuente = 10;
constexpr int Campione = 2000;
constexpr int Dichiarazioni = 100;
constexpr int PaginePerDichiarazione = 30;
constexpr int CampiPerPagina = 10;
const QString IndiceRiepilogo = QStringLiteral("RIEPILOGO-TEST.INF");

QString Popola(TMotoreDB Motore, TAmbienteMotore& a);

TAmbientiModello<> Ambienti(QStringLiteral("modelli"), Popola);

// The debts: ten rows per taxpayer, each due on the plan's first three dates.
QString Popola(TMotoreDB Motore, TAmbienteMotore& a) {
    PrgConf.AppInfo.Sigla = QStringLiteral("ZOV");
    PrgConf.Dirs.Temp = CartellaStampe();
    if (!AvviaModello(Motore, Ambienti.NomeDatabase(Motore), {"/model/", "/tests/data/program/"}))
        return QStringLiteral("database di prova non disponibile");
    if (!InstallaIndice(IndiceRiepilogo))
        return QStringLiteral("indice di prova non disponibile");
    if (!CreaTabelle({0, 500, 3, 14, 19, 28, 36, 37, 86}))
        return QStringLiteral("tabelle di prova non create");
    if (!CaricaTabellaGenerale(PercorsoSorgenti("/model/tables/tbgen_f24_2025_rtupf.csv")))
        return QStringLiteral("piani di rateazione non caricati");
    if (QString Errore = Ambienti.ApriConnessioneDiretta(Motore, a); !Errore.isEmpty())
        return Errore;
    const QSqlDatabase Db = QSqlDatabase::database(a.NomeConnessioneDiretta, false);
    if (!Riempi(Db,
                QStringLiteral("insert into ") + GetNomeTabellaDaIdRes(86) +
                    QStringLiteral(" (key1, key2, provenienz, scad1, rata1, scad2, rata2, int_2n, scad3, rata3, int_3n) "
                                   "values (?, ?, '1', ?, 100, ?, 50, 0.17, ?, 50, 0.33)"),
                Contribuenti * RighePerContribuente,
                [](int r) {
                    return QVariantList{Codice(r / RighePerContribuente), r % RighePerContribuente + 1,
                                        QDate(2025, 6, 30), QDate(2025, 7, 16), QDate(2025, 8, 20)};
                }) ||
        !Riempi(Db, QStringLiteral("insert into ") + GetNomeTabellaDaIdRes(3) + QStringLiteral(" (key1) values (?)"),
                Dichiarazioni, [](int r) { return QVariantList{Codice(r)}; }) ||
        !Riempi(Db, QStringLiteral("insert into ") + GetNomeTabellaDaIdRes(28) + QStringLiteral(" (key1, flag, x1irpef) values (?, 1, 1000)"),
                1, [](int r) { return QVariantList{Codice(r)}; }))
        return QStringLiteral("righe di prova non scritte");
    return {};
}

// The page layer left out: the values written are only looked at.
void SenzaPagine(const std::function<void(const QString& Campo, const QString& Valore)>& Scritto) {
    TServiziProgramma& s = ServiziProgramma();
    s.fastInitpagepdf = [](const QString&, const QString&, int, bool) { return true; };
    s.FastDonePagePdf = [](const QString&, int, bool) { return true; };
    s.FastScrivodatopdf = [Scritto](const QString& Campo, const QString& Valore, bool, quint8, int, bool, quint8) {
        Scritto(Campo, Valore);
        return true;
    };
}

void PianoRate(benchmark::State& Stato) {
    if (!Ambienti.Prepara(Stato))
        return;
    QString Capitale;
    SenzaPagine([&](const QString& Campo, const QString& Valore) {
        if (Campo == QStringLiteral("200"))
            Capitale = Valore;
    });
    for (auto _ : Stato)
        for (int i = 0; i < Campione; ++i)
            StampaPianoRate(Codice(i * (Contribuenti / Campione)), QStringLiteral("1"), QStringLiteral("1"), 7);
    if (Capitale != QStringLiteral("1000,00"))
        Stato.SkipWithError(QString(QStringLiteral("rate non trovate: ") + Capitale).toStdString().c_str());
    Stato.SetItemsProcessed(Stato.iterations() * Campione);
    // The statements of one schedule.
    Stato.counters["istruzioni"] = double(IstruzioniInviate(
        [] { StampaPianoRate(Codice(0), QStringLiteral("1"), QStringLiteral("1"), 7); }));
    RipristinaServiziProgramma();
}

// One grouped statement per taxpayer on the plain connection: the capital and interest of each
// due date, summed over the seven instalment columns.
void PianoRateRiferimento(benchmark::State& Stato) {
    const TAmbienteMotore* a = Ambienti.Prepara(Stato);
    if (!a)
        return;
    const QString Tabella = GetNomeTabellaDaIdRes(86);
    QStringList Parti;
    for (int j = 1; j <= 7; ++j)
        Parti << QStringLiteral("select scad%1 as d, rata%1 as c, %2 as i from %3 where key1 = ? and provenienz = ?")
                     .arg(j)
                     .arg(j == 1 ? QStringLiteral("0") : QStringLiteral("int_%1n").arg(j))
                     .arg(Tabella);
    QSqlQuery q(QSqlDatabase::database(a->NomeConnessioneDiretta, false));
    if (!q.prepare(QStringLiteral("select d, sum(c), sum(i) from (") + Parti.join(QStringLiteral(" union all ")) +
                   QStringLiteral(") t group by d"))) {
        Stato.SkipWithError("istruzione non preparata");
        return;
    }
    double Capitale = 0;
    for (auto _ : Stato)
        for (int i = 0; i < Campione; ++i) {
            for (int j = 0; j < 7; ++j) {
                q.bindValue(2 * j, Codice(i * (Contribuenti / Campione)));
                q.bindValue(2 * j + 1, QStringLiteral("1"));
            }
            if (!q.exec()) {
                Stato.SkipWithError("lettura non riuscita");
                return;
            }
            Capitale = 0;
            while (q.next())
                if (!q.value(0).isNull())
                    Capitale += q.value(1).toDouble() + q.value(2).toDouble();
        }
    benchmark::DoNotOptimize(Capitale);
    Stato.SetItemsProcessed(Stato.iterations() * Campione);
}

// The statements of the whole summary, for a return with a Debiti row and one without.
void IstruzioniRiepilogo(benchmark::State& Stato) {
    if (!Ambienti.Prepara(Stato))
        return;
    SenzaPagine([](const QString&, const QString&) {});
    qint64 Con = 0, Senza = 0;
    for (auto _ : Stato) {
        for (const int i : {0, 1}) {
            PrgConf.CurrDich.CodFiscReale = PrgConf.CurrDich.CodFiscEsteso = Codice(i);
            (i == 0 ? Con : Senza) = IstruzioniInviate([i] { StampaRiepilogo(Codice(i), 1); });
        }
    }
    Stato.counters["istruzioni_con_righe"] = double(Con);
    Stato.counters["istruzioni_senza_righe"] = double(Senza);
    if (Con != Senza)
        Stato.SkipWithError("istruzioni diverse tra le dichiarazioni");
    RipristinaServiziProgramma();
}

// ---- The model print ----

// A base page of ten fields besides the tax code and the module, named as RB's, and the layout
// that fills them from ten items.
bool PreparaPagina() {
    static const bool Pronta = [] {
        QString Layout = QStringLiteral("[Pagina di prova]\nCF=40;60;160;14;CF\nNMOD=480;60;40;14;Mod.\n");
        QString Dpd = QStringLiteral("[CF]\nTipo Record=2\nTipo Campo=1\nNome Campo PDF=CF\nTest=S\n"
                                     "[NMOD]\nTipo Record=2\nTipo Campo=1\nNome Campo PDF=NMOD\nTest=S\n");
        for (int f = 1; f <= CampiPerPagina; ++f) {
            Layout += QStringLiteral("F%1=40;%2;300;14;Campo %1\n").arg(f).arg(100 + 30 * f);
            Dpd += QStringLiteral("[RB0010%1]\nTipo Record=0\nPos Tipo=C\nTipo Campo=1\nNome Campo PDF=F%2\n")
                       .arg(f, 2, 10, QLatin1Char('0'))
                       .arg(f);
        }
        QFile l(CartellaStampe() + QStringLiteral("pagina.layout")), d(CartellaStampe() + QStringLiteral("ZOV-2025-rb.DPD"));
        if (!l.open(QIODevice::WriteOnly) || !d.open(QIODevice::WriteOnly))
            return false;
        l.write(Layout.toLatin1());
        d.write(Dpd.toLatin1());
        l.close();
        d.close();
        QString Errore;
        return GeneraPaginaBase(l.fileName(), CartellaStampe() + QStringLiteral("zov-2025-rb.pdf"),
                                CartellaStampe() + QStringLiteral("zov-2025-rb.ini"), Errore);
    }();
    PrgConf.Dirs.Temp = CartellaStampe();
    return Pronta;
}

// The page, its field placement and its layout stored as the model's, in place of the shipped
// ones: the print takes them from the file tables.
bool MemorizzaPagina() {
    for (const QString& Nome : {QStringLiteral("ZOV-2025-rb.DPD"), QStringLiteral("zov-2025-rb.pdf"),
                               QStringLiteral("zov-2025-rb.ini")}) {
        QFile f(CartellaStampe() + Nome);
        if (!f.open(QIODevice::ReadOnly) ||
            !AggiornaFileTabella(GetNomeTabellaFile(Nome), Nome.toLower(), TestoFileDaByte(f.readAll()),
                                 QStringLiteral("20900101000000")))
            return false;
    }
    return true;
}

QString ValoreCampo(int Modulo, int Campo) {
    return QStringLiteral("VALORE %1 %2").arg(Modulo).arg(Campo);
}

// The items of the 30 modules, as the writer leaves them.
const QByteArray& RecordC() {
    static const QByteArray c = [] {
        QByteArray r;
        for (int m = 1; m <= PaginePerDichiarazione; ++m)
            for (int f = 1; f <= CampiPerPagina; ++f)
                r += QStringLiteral("%1|RB0010%2%3|\r\n").arg(m).arg(f, 2, 10, QLatin1Char('0')).arg(ValoreCampo(m, f)).toLatin1();
        return r;
    }();
    return c;
}

// The print's services with the supply writer stood in by records made beforehand: the print's
// own work is what is timed. RecordB gives a return's record B, RecordC its item lines.
void ScrittoreConRecordFissi(QByteArray (*RecordB)(const QString& Key), const QByteArray& (*RecordC)()) {
    RegistraServiziDocumenti();
    RegistraServiziTelematico();
    TServiziProgramma& s = ServiziProgramma();
    s.CreaTelematicoStampa = [](const QString&) { return true; };
    s.DeallocaTelematicoStampa = [] { return true; };
    s.GeneraTelematicoupf = [RecordB, RecordC](const QString& Key, bool, bool) {
        const QByteArray RigheB = RecordB(Key), RigheC = RecordC();
        QFile b(CartellaStampe() + Key + QStringLiteral(".B")), c(CartellaStampe() + Key + QStringLiteral(".C"));
        return b.open(QIODevice::WriteOnly) && b.write(RigheB) == RigheB.size() && RigheB.size() == 1900 &&
               c.open(QIODevice::WriteOnly) && c.write(RigheC) == RigheC.size();
    };
}

struct TStampate {
    qint64 Pagine = 0;
    double Picco = 0; // MB
};

// Each iteration prints returns 0 to Quante - 1 into one merged document, as "Stampa modelli" does:
// the pages printed over every iteration and the highest memory peak of one.
TStampate StampaDichiarazioni(benchmark::State& Stato, int Quante) {
    TStampate r;
    for (auto _ : Stato) {
        AzzeraPiccoMemoria();
        InitPdfTotale();
        for (int i = 0; i < Quante; ++i) {
            PrgConf.CurrDich.CodFiscReale = PrgConf.CurrDich.CodFiscEsteso = Codice(i);
            GeneraStampaZOV2025(Codice(i), false, false);
            r.Pagine += ContatorePagine;
        }
        DonePdfTotale(false);
        r.Picco = std::max(r.Picco, PiccoMemoriaMB());
    }
    return r;
}

void Risultato(benchmark::State& Stato, double Picco) {
    const double Pagine = double(Stato.iterations()) * Dichiarazioni * PaginePerDichiarazione;
    Stato.SetItemsProcessed(int64_t(Pagine));
    Stato.counters["pagine/s"] = benchmark::Counter(Pagine, benchmark::Counter::kIsRate);
    Stato.counters["picco_MB"] = Picco;
}

void StampaModelli(benchmark::State& Stato) {
    if (!Ambienti.Prepara(Stato))
        return;
    if (!PreparaPagina() || !MemorizzaPagina()) {
        Stato.SkipWithError("pagina base non generata");
        return;
    }
    ScrittoreConRecordFissi([](const QString&) { return QByteArray(1900, ' '); }, RecordC);
    ModelliSelezionati = QStringLiteral("RB#");
    const double Picco = StampaDichiarazioni(Stato, Dichiarazioni).Picco;
    if (!QFile::exists(CartellaStampe() + Codice(Dichiarazioni - 1) + QStringLiteral("-ZOV-2025.PDF")))
        Stato.SkipWithError("documento non prodotto");
    Risultato(Stato, Picco);
    RipristinaServiziProgramma();
}

// The same pages with the same values, written by the page layer directly.
void StampaModelliSenzaLayout(benchmark::State& Stato) {
    if (!PreparaPagina()) {
        Stato.SkipWithError("pagina base non generata");
        return;
    }
    double Picco = 0;
    for (auto _ : Stato) {
        AzzeraPiccoMemoria();
        InitPdfTotale();
        for (int i = 0; i < Dichiarazioni; ++i) {
            QString Uscita;
            FastInizializzaPdf(QStringLiteral("ZOV"), Codice(i), QStringLiteral("diretto"), false, 0, Uscita);
            for (int m = 1; m <= PaginePerDichiarazione; ++m) {
                fastInitpagepdf(QStringLiteral("zov-2025-rb.pdf"), QStringLiteral("Produttore"), m, true);
                FastScrivodatopdf(QStringLiteral("CF"), Codice(i), false, 0, 10, false, 0);
                FastScrivodatopdf(QStringLiteral("NMOD"), QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0')), false, 1,
                                  10, false, 0);
                for (int f = 1; f <= CampiPerPagina; ++f)
                    FastScrivodatopdf(QStringLiteral("F%1").arg(f), ValoreCampo(m, f), false, 0, 10, false, 0);
                FastDonePagePdf(Uscita, m, false);
            }
            FastGeneraMostraPdf(Uscita, Codice(i) + QStringLiteral("|||"));
        }
        DonePdfTotale(false);
        Picco = std::max(Picco, PiccoMemoriaMB());
    }
    Risultato(Stato, Picco);
}

// ---- The employee return on the shipped pages ----

// The model files as the build put them beside the program, base pages included.
QString CartellaModelloSpedito() {
    return QFileInfo(EseguibileProgramma()).path() + QStringLiteral("/model/");
}

// The items of the first fields of each page's layout (as an employee return fills RC, RN, RV
// and RX), and its record B: tax code, surname and name, birth data.
const QByteArray& RecordDipendente() {
    static const QByteArray c = [] {
        QByteArray r;
        const std::pair<const char*, int> Pagine[] = {
            {"zov-2025-rc-cr.DPD", 9}, {"ZOV-2025-RN.DPD", 20}, {"ZOV-2025-RV.DPD", 5}, {"zov-2025-rx.DPD", 6}};
        for (const auto& [Layout, Voci] : Pagine) {
            const TIniFile Ini(CartellaModelloSpedito() + QLatin1String(Layout));
            int n = 0;
            for (const TIniFile::TSezione& v : Ini.Sezioni())
                if (v.ReadInteger(QStringLiteral("Tipo Record"), -1) == 0 && n++ < Voci)
                    r += QStringLiteral("1|%1%2|\r\n").arg(v.Nome).arg(1000 + 37 * n, 16, 10, QLatin1Char('0')).toLatin1();
        }
        return r;
    }();
    return c;
}
QByteArray RecordBDipendente(const QString& CodFisc) {
    QByteArray b(1900, ' ');
    const auto Metti = [&b](int Pos, const QByteArray& v) { b.replace(Pos - 1, v.size(), v); };
    Metti(1, "B");
    Metti(2, CodFisc.toLatin1());
    Metti(107, "ROSSI");
    Metti(131, "MARIO");
    Metti(296, "MILANO");
    Metti(336, "MI");
    Metti(338, "12031945");
    Metti(346, "M");
    return b;
}

// The shipped layouts and pages in the work folder (the file tables hold none of them).
bool PreparaPagineSpedite() {
    static const bool Pronte = [] {
        const QDir Modello(CartellaModelloSpedito());
        for (const QString& f :
             Modello.entryList({QStringLiteral("*.DPD"), QStringLiteral("*.pdf"), QStringLiteral("*.ini")}, QDir::Files)) {
            if (f.startsWith(QStringLiteral("zov-2025-rb"), Qt::CaseInsensitive))
                continue; // the 30-page print keeps its own RB
            QFile::remove(CartellaStampe() + f);
            if (!QFile::copy(Modello.filePath(f), CartellaStampe() + f))
                return false;
        }
        return true;
    }();
    PrgConf.Dirs.Temp = CartellaStampe();
    return Pronte;
}

void StampaDipendente(benchmark::State& Stato, int Quante) {
    if (!Ambienti.Prepara(Stato))
        return;
    if (!PreparaPagineSpedite()) {
        Stato.SkipWithError("pagine del modello non trovate");
        return;
    }
    ScrittoreConRecordFissi(RecordBDipendente, RecordDipendente);
    ModelliSelezionati = QStringLiteral("FR#RN#RV#RC#RX#**#");
    PrgConf.Dirs.Documenti = CartellaStampe();
    const auto [Pagine, Picco] = StampaDichiarazioni(Stato, Quante);
    if (Pagine != qint64(Stato.iterations()) * Quante * 6)
        Stato.SkipWithError(QStringLiteral("pagine stampate: %1").arg(Pagine).toStdString().c_str());
    Stato.SetItemsProcessed(Pagine);
    Stato.counters["pagine/s"] = benchmark::Counter(double(Pagine), benchmark::Counter::kIsRate);
    Stato.counters["pagine_per_dichiarazione"] = double(Pagine) / double(Stato.iterations()) / Quante;
    Stato.counters["picco_MB"] = Picco;
    RipristinaServiziProgramma();
}

} // namespace

BENCHMARK_CAPTURE(StampaDipendente, cento, 100)->Arg(mdSQLite)->Arg(mdPostgreSQL)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK_CAPTURE(StampaDipendente, mille, 1000)->Arg(mdSQLite)->Arg(mdPostgreSQL)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(PianoRate)->Arg(mdSQLite)->Arg(mdPostgreSQL)->Unit(benchmark::kMillisecond);
BENCHMARK(PianoRateRiferimento)->Arg(mdSQLite)->Arg(mdPostgreSQL)->Unit(benchmark::kMillisecond);
BENCHMARK(IstruzioniRiepilogo)->Arg(mdSQLite)->Arg(mdPostgreSQL)->Iterations(1);
BENCHMARK(StampaModelli)->Arg(mdSQLite)->Arg(mdPostgreSQL)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(StampaModelliSenzaLayout)->Unit(benchmark::kSecond)->Iterations(1);

int main(int argc, char** argv) {
    return EseguiBenchmark(argc, argv, [] { Ambienti.Chiudi(); });
}
