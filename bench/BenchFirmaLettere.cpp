// The signatures, the sending product's archive and the engagement letters, on each engine:
// - FirmaDichiarazione over 10,000 returns of a 10,000-row frontispiece (the batch runner's key
//   locks are bench_batchform's) against the same update prepared once on a plain connection;
// - the archive's scan of 2,000 receipts of 5 documents each (files read, register row and five
//   key99 per receipt, in one transaction each) against the same keyed updates prepared once and
//   run in the same transactions;
// - 200 letters through the page layer against the page layer filling the same nine fields of
//   the same page directly.
// Counters: statements per return, statements planned as a read of a whole table. PostgreSQL
// runs when ZOV_PG_HOST names a server.

#include "bench/BenchModello.h"
#include "bench/BenchSezioni.h"
#include "bench/BenchStampe.h"
#include "database/definizioni/LibResUtils.h"
#include "documents/LibPrnPDFForm.h"
#include "documents/ServiziDocumenti.h"
#include "framework/LibPagineBase.h"
#include "framework/LibUtilsFile.h"
#include "program/Y317Servizi.h"
#include "telematic/LibComandiTelematico.h"
#include "telematic/LibFirmaLettere.h"
#include "telematic/LibRegistroTelematico.h"
#include "telematic/LibSendora.h"

#include <QDir>
#include <QFile>

namespace {

constexpr int Dichiarazioni = 10000;
constexpr int Ricevute = 2000;
constexpr int DocumentiPerRicevuta = 5;
constexpr int Lettere = 200;
const QString Intermediario = QStringLiteral("BNCLRA70A41F205X");
const QString PaginaLettera = QStringLiteral("2025-letteraimpegno-red");

QString NomeFile(int f) {
    return QStringLiteral("1012_%1_ZOV.tel").arg(f, 4, 10, QLatin1Char('0'));
}

// One 2502-byte record with the fields given (1-based positions).
QByteArray Record(std::initializer_list<std::pair<int, QByteArray>> Campi) {
    QByteArray r(2502, ' ');
    for (const auto& [Posizione, Valore] : Campi)
        r.replace(Posizione - 1, Valore.size(), Valore);
    return r;
}

// The archive of the year: receipt f accepts the five returns of file f.
bool ScriviArchivio() {
    const QString Sendora = Cartella().filePath(QStringLiteral("sendora/"));
    const QString Archivio = Sendora + QStringLiteral("archivi/pvxarc-1/2025/");
    if (!QDir().mkpath(Archivio) ||
        !WriteRegString(HKEY_LOCAL_MACHINE, QStringLiteral("\\SOFTWARE\\AutoSetupInfo\\PVXQUIB"),
                        QStringLiteral("programpath"), Sendora, false))
        return false;
    for (int f = 0; f < Ricevute; ++f) {
        QFile r(Archivio + QStringLiteral("ricevuta%1.rel").arg(f));
        if (!r.open(QIODevice::WriteOnly))
            return false;
        r.write(Record({{1, "25071510301234567"},
                        {18, "P"},
                        {28, "RPF25"},
                        {39, "202507151030"},
                        {53, "20250716"},
                        {524, NomeFile(f).toLatin1()}}));
        for (int d = 0; d < DocumentiPerRicevuta; ++d)
            r.write(Record({{1, "25071510301234567"},
                            {18, "R"},
                            {33, QByteArray::number(d + 1).rightJustified(6, '0')},
                            {39, Codice(f * DocumentiPerRicevuta + d).toLatin1()}}));
        if (r.error() != QFileDevice::NoError)
            return false;
    }
    return CartellaArchivioSendora() == Archivio;
}

// The page of the letter in the folder the page layer reads first.
bool PreparaPaginaLettera() {
    static const bool Pronta = [] {
        QString Errore;
        return GeneraPaginaBase(PercorsoSorgenti("/model/pdf/2025-letteraimpegno-red.layout"),
                                CartellaStampe() + PaginaLettera + QStringLiteral(".pdf"),
                                CartellaStampe() + PaginaLettera + QStringLiteral(".ini"), Errore);
    }();
    PrgConf.Dirs.Temp = CartellaStampe();
    return Pronta;
}

QString Popola(TMotoreDB Motore, TAmbienteMotore& a);
TAmbientiModello<> Ambienti(QStringLiteral("firmalettere"), Popola);

// 10,000 returns committed to the intermediary (every other one with a date), their registry cards
// and the intermediary's; 2,000 files in the register with five returns each; the archive.
QString Popola(TMotoreDB Motore, TAmbienteMotore& a) {
    ImpostaUtente();
    PrgConf.AppInfo.SiglaTel = QStringLiteral("RPF25");
    PrgConf.AppInfo.Titolo = QStringLiteral("Persone Fisiche - 2025");
    PrgConf.Dirs.Configs.Configs = Cartella().filePath(QStringLiteral("config/"));
    QDir().mkpath(PrgConf.Dirs.Configs.Configs);
    if (!AvviaModello(Motore, Ambienti.NomeDatabase(Motore)) || !CreaResInfoList(QStringLiteral("ZOV-2025.INF")))
        return QStringLiteral("database di prova non disponibile");
    if (!CreaTabelle({0, 3, IdResRegistroTelematici, IdResRegistroDichiarazioni}))
        return QStringLiteral("tabelle del modello non create");
    if (QString Errore = Ambienti.ApriConnessioneDiretta(Motore, a); !Errore.isEmpty())
        return Errore;
    const QSqlDatabase Db = QSqlDatabase::database(a.NomeConnessioneDiretta, false);
    if (!Riempi(Db,
                QStringLiteral("insert into ") + GetNomeTabellaDaIdRes(3) +
                    QStringLiteral(" (key1, cfintermed, dataimpegno, impegno) values (?, ?, ?, '1')"),
                Dichiarazioni,
                [](int r) {
                    return QVariantList{Codice(r), Intermediario,
                                        r % 2 ? QVariant(QMetaType(QMetaType::QDate)) : QVariant(QDate(2025, 5, 2))};
                }) ||
        !Riempi(Db,
                QStringLiteral("insert into ") + GetNomeTabellaDaIdRes(0) +
                    QStringLiteral(" (key1, cogn_rag_s, nome) values (?, 'ROSSI', 'MARIO')"),
                Dichiarazioni, [](int r) { return QVariantList{r == 0 ? Intermediario : Codice(r)}; }) ||
        !Riempi(Db,
                QStringLiteral("insert into ") + GetNomeTabellaDaIdRes(IdResRegistroTelematici) +
                    QStringLiteral(" (key1, key2, nomefile, stcontroll) values ('ZOV', ?, ?, 'CONTROLLATO')"),
                Ricevute, [](int r) { return QVariantList{r + 1, NomeFile(r)}; }) ||
        !Riempi(Db,
                QStringLiteral("insert into ") + GetNomeTabellaDaIdRes(IdResRegistroDichiarazioni) +
                    QStringLiteral(" (key1, key2, codfisc) values (?, ?, ?)"),
                Dichiarazioni, [](int r) {
                    return QVariantList{NomeFile(r / DocumentiPerRicevuta), Codice(r), Codice(r)};
                }))
        return QStringLiteral("righe di prova non scritte");
    return ScriviArchivio() ? QString() : QStringLiteral("archivio delle ricevute non scritto");
}

// Argument 1: 0 FirmaDichiarazione per return, 1 its statement prepared once.
void Firma(benchmark::State& Stato) {
    TAmbienteMotore* a = Ambienti.Prepara(Stato);
    if (!a)
        return;
    QSqlDatabase Db = QSqlDatabase::database(a->NomeConnessioneDiretta, false);
    const std::vector<QList<TInviata>> Inviate =
        OsservaIstruzioni(1, [](int) { return FirmaDichiarazione(Codice(0), false, false) == 0; });
    if (Inviate.empty() || Inviate.front().size() != 1) {
        Stato.SkipWithError("firma non osservata");
        return;
    }
    const TInviata& Firma = Inviate.front().front();
    if (Stato.range(1) == 0) {
        for (auto _ : Stato)
            for (int i = 0; i < Dichiarazioni; ++i)
                FirmaDichiarazione(Codice(i), false, false);
    } else {
        QSqlQuery q(Db);
        if (!q.prepare(Firma.Testo)) {
            Stato.SkipWithError("istruzione non preparata");
            return;
        }
        for (auto _ : Stato)
            for (int i = 0; i < Dichiarazioni; ++i) {
                QVariantList v = Firma.Valori;
                v.back() = Codice(i);
                for (int k = 0; k < v.size(); ++k)
                    q.bindValue(k, v[k]);
                if (!q.exec()) {
                    Stato.SkipWithError("firma non scritta");
                    return;
                }
            }
    }
    if (QSqlQuery c(Db); !c.exec(QStringLiteral("select count(*) from ") + GetNomeTabellaDaIdRes(3) +
                                 QStringLiteral(" where firmadich = 'X' and firmaint = 'X'")) ||
                         !c.next() || c.value(0).toInt() != Dichiarazioni / 2)
        Stato.SkipWithError("firme non scritte");
    Stato.SetItemsProcessed(Stato.iterations() * Dichiarazioni);
    Stato.counters["istruzioni"] = double(Inviate.front().size());
    Stato.counters["letture_intere"] = LetturaIntera(Db, TMotoreDB(Stato.range(0)), Firma) ? 1 : 0;
}

// Argument 1: 0 the archive's scan, 1 its keyed updates prepared once.
void ScansioneArchivio(benchmark::State& Stato) {
    TAmbienteMotore* a = Ambienti.Prepara(Stato);
    if (!a)
        return;
    QSqlDatabase Db = QSqlDatabase::database(a->NomeConnessioneDiretta, false);
    // Each pass finds the register as a first download does: without the receipts' values, which
    // a row already holding them would not be written again.
    const QString Azzera = QStringLiteral("update ") + GetNomeTabellaDaIdRes(IdResRegistroTelematici) +
                           QStringLiteral(" set dtinvio = null, dtricevuta = null, protocollo = null, stato = null");
    const auto azzera = [&] {
        Stato.PauseTiming();
        QSqlQuery(Db).exec(Azzera);
        Stato.ResumeTiming();
    };
    QSqlQuery(Db).exec(Azzera);
    const std::vector<QList<TInviata>> Inviate =
        OsservaIstruzioni(1, [](int) { return ScansioneArchivioSendora().isEmpty(); });
    if (Inviate.empty()) {
        Stato.SkipWithError("archivio non elaborato");
        return;
    }
    const qsizetype Tutte = Inviate.front().size();
    // The replay commits where the scan does: each receipt's updates in a transaction of their
    // own, begun by the session's "begin".
    std::vector<QList<TInviata>> PerRicevuta;
    for (const TInviata& i : std::as_const(Inviate.front()))
        if (i.Testo.startsWith(QLatin1String("begin")))
            PerRicevuta.emplace_back();
        else if (i.Testo.startsWith(QLatin1String("update ")) && !PerRicevuta.empty())
            PerRicevuta.back() << i;
    if (PerRicevuta.size() != Ricevute || IstruzioniPerDichiarazione(PerRicevuta) != 1 + DocumentiPerRicevuta) {
        Stato.SkipWithError("aggiornamenti diversi dal previsto");
        return;
    }
    if (Stato.range(1) == 0) {
        for (auto _ : Stato) {
            azzera();
            if (!ScansioneArchivioSendora().isEmpty()) {
                Stato.SkipWithError("archivio non elaborato");
                return;
            }
        }
    } else {
        TRipetizione Ripetizione(Db, PerRicevuta);
        for (auto _ : Stato) {
            azzera();
            if (!Ripetizione.Esegui())
                break;
        }
        if (!Ripetizione.Errore().isEmpty())
            Stato.SkipWithError(Ripetizione.Errore().toStdString().c_str());
    }
    Stato.SetItemsProcessed(Stato.iterations() * Ricevute);
    Stato.counters["istruzioni_per_ricevuta"] = double(Tutte) / Ricevute;
}

// The nine fields of the letter of return i, as the letter writes them.
void CampiLettera(int i) {
    FastScrivodatopdf(QStringLiteral("1"), PrgConf.AppInfo.Titolo, false, 2, 10, false, 0);
    FastScrivodatopdf(QStringLiteral("2"), QStringLiteral("2025"), false, 2, 10, false, 0);
    FastScrivodatopdf(QStringLiteral("4"), Intermediario, false, 0, 10, false, 0);
    FastScrivodatopdf(QStringLiteral("3"), QStringLiteral("ROSSI MARIO"), false, 0, 10, false, 0);
    FastScrivodatopdf(QStringLiteral("5"), QStringLiteral("X"), false, 2, 10, false, 0);
    FastScrivodatopdf(QStringLiteral("6"), QString(), false, 2, 10, false, 0);
    FastScrivodatopdf(QStringLiteral("7"), QStringLiteral("ROSSI MARIO"), false, 0, 10, false, 0);
    FastScrivodatopdf(QStringLiteral("8"), Codice(i), false, 0, 10, false, 0);
    FastScrivodatopdf(QStringLiteral("9"), i % 2 ? QString() : QStringLiteral("02/05/2025"), false, 2, 10, false, 0);
}

// Argument 1: 0 LetteraImpegno per return, 1 the page layer filling the same fields directly.
void LettereImpegno(benchmark::State& Stato) {
    if (!Ambienti.Prepara(Stato))
        return;
    if (!PreparaPaginaLettera()) {
        Stato.SkipWithError("pagina della lettera non generata");
        return;
    }
    RegistraServiziDocumenti();
    const bool Programma = Stato.range(1) == 0;
    for (auto _ : Stato) {
        InitPdfTotale();
        for (int i = 0; i < Lettere; ++i) {
            PrgConf.CurrDich.CodFiscReale = PrgConf.CurrDich.CodFiscEsteso = Codice(i);
            if (Programma) {
                LetteraImpegno(Codice(i), false, false);
                continue;
            }
            QString Uscita;
            FastInizializzaPdf(QStringLiteral("ZOV"), Codice(i), QStringLiteral("Impegno"), false, 0, Uscita);
            fastInitpagepdf(PaginaLettera + QStringLiteral(".pdf"), QStringLiteral(" "), 1, true);
            CampiLettera(i);
            FastDonePagePdf(Uscita, 1, false);
            FastGeneraMostraPdf(Uscita, Codice(i) + QStringLiteral("|||"));
        }
        DonePdfTotale(false);
    }
    if (!QDir(CartellaStampe()).entryList({Codice(Lettere - 1) + QStringLiteral("*Impegno*")}).size())
        Stato.SkipWithError("lettera non prodotta");
    Stato.SetItemsProcessed(Stato.iterations() * Lettere);
    RipristinaServiziProgramma();
}

} // namespace

BENCHMARK(Firma)->Apply(SuiMotoriConRiferimento)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(ScansioneArchivio)->Apply(SuiMotoriConRiferimento)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(LettereImpegno)->Apply(SuiMotoriConRiferimento)->UseRealTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return EseguiBenchmark(argc, argv, [] { Ambienti.Chiudi(); });
}
