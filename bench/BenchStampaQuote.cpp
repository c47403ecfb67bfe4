// The page layer of the prints, on each engine where rows are read:
// - the quota print of 1,000 returns with 2 RS rows each (one participant a row, so 2 pages a
//   return) into one collection: pages per second and the peak memory of the run;
// - one filled page (21 fields: load the base, stamp, write, rename the fields, save) against
//   loading and saving the same base with qpdf alone;
// - 500 filled pages merged into one file against QPDFJob merging the same pages with their
//   fields not renamed;
// - one return with 10,000 RS rows: 10,000 pages in one document, its time and peak memory.
// PostgreSQL runs when ZOV_PG_HOST names a server.

#include "bench/BenchModello.h"
#include "bench/BenchStampe.h"
#include "database/definizioni/LibResUtils.h"
#include "documents/LibPrnPDFForm.h"
#include "documents/ServiziDocumenti.h"
#include "framework/LibPagineBase.h"
#include "platform/TiPelkQuickPDF.h"
#include "program/y317squote.h"

#include <QFile>
#include <QSqlQuery>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFJob.hh>
#include <qpdf/QPDFLogger.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <string>

namespace {

constexpr int Dichiarazioni = 1000;
constexpr int RighePerDichiarazione = 2;
constexpr int PagineUnite = 500;
constexpr int RigheDiUnaDichiarazione = 10000;
const QString Base = QStringLiteral("ZOV-2025-Quote");
const QString IndiceQuote = QStringLiteral("QUOTE-TEST.INF");

// The return with RigheDiUnaDichiarazione RS rows, after the holders and the participants.
QString CodiceGrande() {
    return Codice(Dichiarazioni * (RighePerDichiarazione + 1));
}

// Our base page, built once from the shipped layout into the temporary folder.
bool PreparaBase() {
    static const bool Pronta = [] {
        QString Errore;
        return GeneraPaginaBase(PercorsoSorgenti("/model/pdf/ZOV-2025-Quote.layout"), CartellaStampe() + Base + ".pdf",
                                CartellaStampe() + Base + ".ini", Errore);
    }();
    PrgConf.Dirs.Temp = CartellaStampe();
    return Pronta;
}


// Cards for the holders and the participants, a frontispiece row and two RS rows per return.
bool RiempiDichiarazioni(QSqlDatabase Db) {
    const QString Scheda = GetNomeTabellaDaIdRes(0), RS = GetNomeTabellaDaIdRes(34);
    QSqlQuery s(Db), r(Db);
    if (!s.prepare(QStringLiteral("insert into ") + Scheda +
                   QStringLiteral(" (key1, cogn_rag_s, nome, comune_la, prov_la, ind_la, cap_la) "
                                  "values (?, ?, 'NOME', 'MILANO', 'MI', 'VIA ROMA 1', '20121')")) ||
        !r.prepare(QStringLiteral("insert into ") + RS +
                   QStringLiteral(" (key1, key2, tipoh, cod_fisc_1, possesso1, quotadiff1, ritenutaa1, ritdicui1, ace1) "
                                  "values (?, ?, 'A', ?, 50, 1234.5, 300, 12, 7)")))
        return false;
    Db.transaction();
    for (int i = 0; i <= Dichiarazioni * (RighePerDichiarazione + 1); ++i) {
        s.bindValue(0, Codice(i));
        s.bindValue(1, QStringLiteral("COGNOME %1").arg(i));
        if (!s.exec())
            return false;
    }
    for (int i = 0; i < Dichiarazioni; ++i)
        for (int k = 1; k <= RighePerDichiarazione; ++k) {
            r.bindValue(0, Codice(i));
            r.bindValue(1, k);
            r.bindValue(2, Codice(Dichiarazioni + i * RighePerDichiarazione + k - 1));
            if (!r.exec())
                return false;
        }
    for (int k = 1; k <= RigheDiUnaDichiarazione; ++k) {
        r.bindValue(0, CodiceGrande());
        r.bindValue(1, k);
        r.bindValue(2, Codice(Dichiarazioni));
        if (!r.exec())
            return false;
    }
    return Db.commit();
}

QString Popola(TMotoreDB Motore, TAmbienteMotore& a);

TAmbientiModello<> Ambienti(QStringLiteral("quote"), Popola);

QString Popola(TMotoreDB Motore, TAmbienteMotore& a) {
    PrgConf.AppInfo.Sigla = QStringLiteral("ZOV");
    PrgConf.Impostazioni.Globale.DisabilitaSchedaAC = true;
    if (!AvviaModello(Motore, Ambienti.NomeDatabase(Motore), {"/model/", "/tests/data/program/"}))
        return QStringLiteral("database di prova non disponibile");
    if (!InstallaIndice(IndiceQuote))
        return QStringLiteral("indice di prova non disponibile");
    if (!CreaTabelle({0, 500, 3, 34}))
        return QStringLiteral("tabelle di prova non create");
    if (QString Errore = Ambienti.ApriConnessioneDiretta(Motore, a); !Errore.isEmpty())
        return Errore;
    if (!RiempiDichiarazioni(QSqlDatabase::database(a.NomeConnessioneDiretta, false)))
        return QStringLiteral("dichiarazioni di prova non scritte");
    return {};
}

// The output of the quota print for the return.
QString Documento(const QString& Codice) {
    return CartellaStampe() + Codice + QStringLiteral("-ZOV-Prospetto quot.PDF");
}

// The quota print of the returns into one collection, once per iteration: the pages a second and
// the peak memory of the run. False, the run skipped, when the engine or the base page is missing.
bool StampaInRaccolta(benchmark::State& Stato, const QStringList& Codici, int Pagine) {
    if (!Ambienti.Prepara(Stato))
        return false;
    if (!PreparaBase()) {
        Stato.SkipWithError("pagina base non generata");
        return false;
    }
    RegistraServiziDocumenti();
    double Picco = 0;
    for (auto _ : Stato) {
        QFile::remove(Documento(Codici.last()));
        AzzeraPiccoMemoria();
        InitPdfTotale();
        for (const QString& c : Codici) {
            PrgConf.CurrDich.CodFiscReale = PrgConf.CurrDich.CodFiscEsteso = c;
            StampaModelloQuote(c, false, false);
        }
        DonePdfTotale(false);
        Picco = std::max(Picco, PiccoMemoriaMB());
    }
    Stato.SetItemsProcessed(Stato.iterations() * Pagine);
    Stato.counters["pagine/s"] = benchmark::Counter(double(Stato.iterations()) * Pagine, benchmark::Counter::kIsRate);
    Stato.counters["picco_MB"] = Picco;
    return true;
}

void StampaQuote(benchmark::State& Stato) {
    QStringList Codici;
    for (int i = 0; i < Dichiarazioni; ++i)
        Codici << Codice(i);
    if (StampaInRaccolta(Stato, Codici, Dichiarazioni * RighePerDichiarazione) &&
        !QFile::exists(Documento(Codici.last())))
        Stato.SkipWithError("documento non prodotto");
}

// One return with 10,000 RS rows: one page a row, all in one document.
void DiecimilaRighe(benchmark::State& Stato) {
    if (!StampaInRaccolta(Stato, {CodiceGrande()}, RigheDiUnaDichiarazione))
        return;
    try {
        QPDF Pdf;
        Pdf.processFile(QFile::encodeName(Documento(CodiceGrande())).constData());
        if (QPDFPageDocumentHelper(Pdf).getAllPages().size() != RigheDiUnaDichiarazione)
            Stato.SkipWithError("pagine mancanti nel documento");
    } catch (const std::exception&) {
        Stato.SkipWithError("documento non prodotto");
    }
}

// One page of the quota print through the page layer: 21 fields written.
void PaginaCompilata(benchmark::State& Stato) {
    if (!PreparaBase()) {
        Stato.SkipWithError("pagina base non generata");
        return;
    }
    QString Uscita;
    FastInizializzaPdf(QStringLiteral("ZOV"), QStringLiteral("BENCH"), {}, false, 0, Uscita);
    for (auto _ : Stato) {
        fastInitpagepdf(Base + QStringLiteral(".pdf"), QStringLiteral("Elaborato da: STUDIO"), 1, true);
        for (int f = 1; f <= 21; ++f)
            FastScrivodatopdf(QString::number(f), QStringLiteral("VALORE %1").arg(f), false, f > 15 ? 2 : 0, 10, false, 0);
        FastDonePagePdf(Uscita, 1, true);
    }
    FastGeneraMostraPdf(QString(), QString());
    Stato.SetItemsProcessed(Stato.iterations());
}

// The same base loaded and saved by qpdf alone.
void PaginaSoloQpdf(benchmark::State& Stato) {
    if (!PreparaBase()) {
        Stato.SkipWithError("pagina base non generata");
        return;
    }
    const std::string Ingresso = QString(CartellaStampe() + Base + ".pdf").toStdString();
    const std::string Uscita = QString(CartellaStampe() + "solo-qpdf.pdf").toStdString();
    for (auto _ : Stato) {
        QPDF Pdf;
        Pdf.processFile(Ingresso.c_str());
        QPDFWriter w(Pdf, Uscita.c_str());
        w.write();
    }
    Stato.SetItemsProcessed(Stato.iterations());
}

// 500 filled pages, saved once by the page layer (fields renamed per copy) into one folder, and
// the same pages saved with their fields as the base names them into another.
bool PreparaPagineDaUnire(QStringList& Rinominate, QStringList& NonRinominate) {
    if (!PreparaBase())
        return false;
    const QString Cartelle[2] = {CartellaStampe() + "rinominate/", CartellaStampe() + "originali/"};
    for (const QString& c : Cartelle)
        QDir().mkpath(c);
    for (int p = 1; p <= PagineUnite; ++p) {
        for (int Rinomina = 0; Rinomina < 2; ++Rinomina) {
            TiPelkQuickPDF e;
            if (!e.LoadFromFile(CartellaStampe() + Base + ".pdf", {}))
                return false;
            e.SetOrigin(1);
            e.SelectFont(e.AddStandardFont(1));
            e.SetTextSize(10);
            for (int f = 1; f <= 21; ++f)
                e.DrawTextBox(40, 20.0 * f + 80, 100, 12, QStringLiteral("VALORE %1").arg(f), 0);
            if (Rinomina == 0)
                for (int i = 1; i <= e.FormFieldCount(); ++i)
                    e.SetFormFieldChildTitle(i, e.GetFormFieldTitle(i) + QStringLiteral("__%1").arg(p));
            const QString f = Cartelle[Rinomina] + QString::number(p) + QStringLiteral(".PDF");
            if (e.SaveToFile(f) != 1)
                return false;
            (Rinomina == 0 ? Rinominate : NonRinominate) << f;
        }
    }
    return true;
}

struct TPagineDaUnire {
    QStringList Rinominate, NonRinominate;
    bool Pronte = false;
};
TPagineDaUnire& PagineDaUnire() {
    static TPagineDaUnire p = [] {
        TPagineDaUnire r;
        r.Pronte = PreparaPagineDaUnire(r.Rinominate, r.NonRinominate);
        return r;
    }();
    return p;
}

void Unione(benchmark::State& Stato) {
    const TPagineDaUnire& p = PagineDaUnire();
    if (!p.Pronte) {
        Stato.SkipWithError("pagine non preparate");
        return;
    }
    TiPelkQuickPDF e;
    for (const QString& f : p.Rinominate)
        e.AddToFileList(QStringLiteral("fastpdf"), f);
    for (auto _ : Stato)
        if (e.MergeFileListFast(QStringLiteral("fastpdf"), CartellaStampe() + QStringLiteral("unito.pdf")) != 1)
            Stato.SkipWithError("unione non riuscita");
    Stato.SetItemsProcessed(Stato.iterations() * PagineUnite);
}

void UnioneSoloQpdf(benchmark::State& Stato) {
    const TPagineDaUnire& p = PagineDaUnire();
    if (!p.Pronte) {
        Stato.SkipWithError("pagine non preparate");
        return;
    }
    for (auto _ : Stato) {
        QPDFJob Job;
        auto Log = QPDFLogger::create();
        Log->setInfo(Log->discard());
        Log->setWarn(Log->discard());
        Job.setLogger(Log);
        auto c = Job.config();
        c->emptyInput();
        auto Pagine = c->pages();
        for (const QString& f : p.NonRinominate)
            Pagine->pageSpec(f.toStdString(), "1-z");
        Pagine->endPages();
        c->outputFile(QString(CartellaStampe() + QStringLiteral("unito-qpdf.pdf")).toStdString());
        c->checkConfiguration();
        Job.run();
    }
    Stato.SetItemsProcessed(Stato.iterations() * PagineUnite);
}

} // namespace

BENCHMARK(StampaQuote)->Arg(mdSQLite)->Arg(mdPostgreSQL)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(DiecimilaRighe)->Arg(mdSQLite)->Arg(mdPostgreSQL)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(PaginaCompilata)->Unit(benchmark::kMillisecond);
BENCHMARK(PaginaSoloQpdf)->Unit(benchmark::kMillisecond);
BENCHMARK(Unione)->Unit(benchmark::kMillisecond);
BENCHMARK(UnioneSoloQpdf)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return EseguiBenchmark(argc, argv, [] { Ambienti.Chiudi(); });
}
