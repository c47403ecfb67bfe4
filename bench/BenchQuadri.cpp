// Sections RC, RT and RP on the shipped definitions and layouts. RC: its calcolo in a hidden recompute
// of 200 returns with three elements each, on each engine, against the same reads and writes sent
// as plain prepared QSqlQuery on a connection of its own; counters: the time per return and the
// statements per return (the same for every return: a constant of the section); wall-clock time,
// as the server's share is spent outside this process. RT: its calcolo after a field is left (one
// iteration), on its mask shown in the window (offscreen) and on the mask without controls,
// against the same arithmetic on a plain array. RP: RN's recompute of a return of 1, 10 and 40
// elements (time and statements per element: the other elements are read once per recompute, so
// both stay flat), the mortgage list's computation over 200 rows, and its save of 200 rows against
// the same rows inserted by a plain prepared statement in one transaction. RP III: its recompute of
// a return of 1 and 50 elements (statements per element beyond the first: a constant), against the
// very statements it sent replayed as plain prepared QSqlQuery; the cascade after leaving the year
// on the shipped table of valid combinations (statements: at most 7). RF, on the sections' test
// bed (the model and the fixtures of the tables it does not ship: losses, CP, RS): its recompute of
// a return of 1 and of 5 modules, each with its 71 coded rows of other variations filled
// (statements per module beyond the first: a constant), against the very statements it sent
// replayed as plain prepared QSqlQuery over RF's rows as the program read them, with RF's table
// held as the program holds it; and one return's chain after a save of its losses (RE, RF, RG, RH
// section 3, RD and LM recomputed in this order; statements of the chain). RX and LM: their
// recompute of 200 returns, each with a row in every source the two read (DI with three codes),
// against the very statements they sent replayed as plain prepared QSqlQuery over the section's
// rows as the program read them (statements per return: a constant of the section; reads the
// engine plans as a read of a whole table: none). CE and RR I: the calcolo after a field is left,
// on the mask without controls, against the same arithmetic in plain memory (statements per field
// exit: none). RW: the totals written onto the first element after a save, on a return of 50
// elements (statements: one summed read and one keyed update), against the very two statements
// replayed prepared; its calcolo after a field is left, on the mask without controls, against the
// same arithmetic on plain values. TR: its ripresa on a return with 5 RF modules (statements
// stated), against the very reads replayed prepared. RU: the check tables of its code fields as its
// opening gives them, with a code table of 2,000 rows (reads of the table: one), against one plain
// prepared read of the same statement and six copies in memory of its rows; the whole opening, for
// scale; element 1's ripresa over 100 elements (reads of the section: one), against the very
// statements replayed prepared. FC: its calcolo after a field is left, on the mask without
// controls, against the same arithmetic on a plain array. PostgreSQL runs when ZOV_PG_HOST names a
// server.

#include "bench/BenchComune.h"
#include "bench/BenchModello.h"
#include "bench/BenchSezioni.h"
#include "database/definizioni/LibTabelleGenerali.h"
#include "database/definizioni/LibFileTabelle.h"
#include "database/definizioni/LibResUtils.h"
#include "database/lock/LibLockUtils.h"
#include "masks/LibMaskForm.h"
#include "masks/LibMaskFormCampi.h"
#include "masks/LibMaskFormVista.h"
#include "sections/LibModuloQuadro.h"
#include "sections/Addistinta_mutui.h"
#include "sections/LibListeRFRG.h"
#include "sections/LibQuadriImpresa.h"
#include "sections/QuadroCE.h"
#include "sections/QuadroFC.h"
#include "sections/QuadroLM.h"
#include "sections/QuadroRC.h"
#include "sections/QuadroRR.h"
#include "sections/QuadroRX.h"
#include "sections/QuadroPerdite.h"
#include "sections/QuadroRD.h"
#include "sections/QuadroRE.h"
#include "sections/QuadroRF.h"
#include "sections/QuadroRG.h"
#include "sections/QuadroRH.h"
#include "sections/QuadroRS.h"
#include "sections/QuadroRU.h"
#include "sections/PassaggioQuadroH.h"
#include "sections/QuadroRP.h"
#include "sections/QuadroRPSezIII.h"
#include "sections/QuadroRT.h"
#include "sections/QuadroRW.h"
#include "sections/QuadroTR.h"
#include "tests/support/PercorsiBuild.h"

#include <QDialog>
#include <QFile>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <memory>
#include <tuple>

namespace {

constexpr int Dichiarazioni = 200;
constexpr int ElementiRC = 3;

QString Codice(int i) {
    return QStringLiteral("RSSMRA80A01H%1U").arg(i, 3, 10, QLatin1Char('0'));
}

struct TAmbiente : TAmbienteMotore {
    QString Frontespizio, RC, RT, RP, Mutui, RPSezIII;
};

constexpr int IdResRP = 11;
// The RP returns: one per size, each element with two coded lines, the mortgage interest and
// line RP26.
const int ElementiRP[] = {1, 10, 40};
QString CodiceRP(int Elementi) {
    return QStringLiteral("RSSMRA80A01H9%1U").arg(Elementi, 2, 10, QLatin1Char('0'));
}

// The frontispiece row of a return of each size in Elementi, and its elements through the insert
// InsertElementi, which Lega binds for the return's code and an element's number.
bool RiempiElementi(const TAmbiente& a, const QList<int>& Elementi, const QString& InsertElementi,
                    const std::function<QString(int)>& CodiceDi,
                    const std::function<void(QSqlQuery&, const QString&, int)>& Lega) {
    QSqlDatabase db = QSqlDatabase::database(a.NomeConnessioneDiretta, false);
    QSqlQuery fr(db), el(db);
    if (!fr.prepare("insert into " + a.Frontespizio + " (key1) values (?)") || !el.prepare(InsertElementi))
        return false;
    db.transaction();
    for (const int n : Elementi) {
        fr.addBindValue(CodiceDi(n));
        if (!fr.exec())
            return false;
        for (int e = 1; e <= n; ++e) {
            Lega(el, CodiceDi(n), e);
            if (!el.exec())
                return false;
        }
    }
    return db.commit();
}

bool RiempiRP(const TAmbiente& a) {
    return RiempiElementi(a, {std::begin(ElementiRP), std::end(ElementiRP)},
                          "insert into " + a.RP +
                              " (key1, key2, e1_sp, e7_1_sp, e8_1, e8_sp, e9_1, e9_sp, e26casella, e26_sp, e34_2, key42) "
                              "values (?, ?, 300, 2000, '12', 500, '36', 600, '6', 1000, 50, ?)",
                          CodiceRP, [](QSqlQuery& q, const QString& Codice, int e) {
                              q.addBindValue(Codice);
                              q.addBindValue(e);
                              q.addBindValue(QStringLiteral("2025010110101%1").arg(e, 4, 10, QLatin1Char('0')));
                          });
}

// Each element of RC: a line of employment income, performance bonuses with their options and
// tips, and in element 1 the days.
bool RiempiDichiarazioni(const TAmbiente& a) {
    QSqlDatabase db = QSqlDatabase::database(a.NomeConnessioneDiretta, false);
    QSqlQuery fr(db), rc(db);
    if (!fr.prepare("insert into " + a.Frontespizio + " (key1, statosq, relazsq) values (?, ?, ?)") ||
        !rc.prepare("insert into " + a.RC +
                    " (key1, key2, rc001001, rc001002, rc001003, rc006001, rc004001, rc004002, rc004003, rc004004, "
                    "rc004005, rc004007, rc016001_24, rc016002_24, rc016006_24, rc010001_cu) "
                    "values (?, ?, '2', '1', 30000, ?, '1', 500, 300, 50, 2000, 'X', 10000, 3000, 'X', 4000)"))
        return false;
    const QString stato = QString(19 - 1, u' ') + QStringLiteral("C");
    db.transaction();
    for (int i = 0; i < Dichiarazioni; ++i) {
        fr.addBindValue(Codice(i));
        fr.addBindValue(stato);
        fr.addBindValue(QString());
        if (!fr.exec())
            return false;
        for (int e = 1; e <= ElementiRC; ++e) {
            rc.addBindValue(Codice(i));
            rc.addBindValue(e);
            rc.addBindValue(e == 1 ? 365 : 0);
            if (!rc.exec())
                return false;
        }
    }
    return db.commit();
}

constexpr int IdResRPSezIII = 71;
// The RP III returns: one of 1 element and one of 50, each element an expense of 2024 without
// code, whose instalment goes to the 50% column.
const int ElementiRPSezIII[] = {1, 50};
QString CodiceRPSezIII(int Elementi) {
    return QStringLiteral("RSSMRA80A01H8%1U").arg(Elementi, 2, 10, QLatin1Char('0'));
}

bool RiempiRPSezIII(const TAmbiente& a) {
    return RiempiElementi(a, {std::begin(ElementiRPSezIII), std::end(ElementiRPSezIII)},
                          "insert into " + a.RPSezIII +
                              " (key1, key2, anno, periodo06, istruzioni, rateizzato_ap, rata10, importo_sost, "
                              "nimmobile, dc_nimmob, dc_codcom) values (?, ?, '2024', '', '', '', '1', 120000, ?, ?, 'F205')",
                          CodiceRPSezIII, [](QSqlQuery& q, const QString& Codice, int e) {
                              q.addBindValue(Codice);
                              q.addBindValue(e);
                              q.addBindValue(QString::number(e));
                              q.addBindValue(QString::number(e));
                          });
}

QString Popola(TMotoreDB Motore, TAmbiente& a);
bool RiempiRWTR(const TAmbiente& a);
bool RiempiRUFC(const TAmbiente& a);
// The business sections' environments, on the sections' test bed: one set at a time owns the
// program's globals (definitions, locks), as one engine at a time does.
void ChiudiImpresa();

TAmbientiModello<TAmbiente> Ambienti(QStringLiteral("quadri"), Popola);

// The model stored and loaded as the program's start stores it.
QString Popola(TMotoreDB Motore, TAmbiente& a) {
    ChiudiImpresa();
    UniDB = a.Sessione.get();
    ImpostaUtente();
    if (!AvviaModello(Motore, Ambienti.NomeDatabase(Motore)) || !CreaResInfoList(QStringLiteral("ZOV-2025.INF")))
        return QStringLiteral("database di prova non disponibile");
    // RW and TR with the sections they read: RF, RG, RN, and those of the advance percentages.
    if (!CreaTabelle({0, 3, IdResRC, IdResRT, IdResRP, IdResDistinteMutui, 16, 72, IdResRPSezIII, IdResRW, IdResTR, 19,
                      27, 32, 26, 34, 9, 30, 14, IdResRU, IdResFC, IdResDistinte}))
        return QStringLiteral("sezioni non create");
    a.Frontespizio = GetNomeTabellaDaIdRes(3);
    a.RC = GetNomeTabellaDaIdRes(IdResRC);
    a.RT = GetNomeTabellaDaIdRes(IdResRT);
    a.RP = GetNomeTabellaDaIdRes(IdResRP);
    a.Mutui = GetNomeTabellaDaIdRes(IdResDistinteMutui);
    a.RPSezIII = GetNomeTabellaDaIdRes(IdResRPSezIII);
    if (!CaricaTabellaGenerale(PercorsoSorgenti("/model/tables/tbgen_2025_eseziii.csv")))
        return QStringLiteral("tabella delle combinazioni non caricata");
    if (QString Errore = Ambienti.ApriConnessioneDiretta(Motore, a); !Errore.isEmpty())
        return Errore;
    if (!RiempiDichiarazioni(a) || !RiempiRP(a) || !RiempiRPSezIII(a) || !RiempiRWTR(a) || !RiempiRUFC(a))
        return QStringLiteral("righe di prova non scritte");
    return {};
}

// Every run changes an amount of each element, as a recomputation after a change does: a row
// written with the values it holds costs no update.
int Giro = 0;

bool CambiaImporti(const TAmbiente& a) {
    ++Giro;
    QSqlQuery q(QSqlDatabase::database(a.NomeConnessioneDiretta, false));
    // 902 moves 909 of every element, 103 the total of element 1.
    return q.exec("update " + a.RC + " set rc001003 = " + QString::number(30000 + Giro) +
                  ", rc004002 = " + QString::number(400 + Giro % 200));
}

bool RicalcolaRC(int i) {
    PrgConf.CurrDich.CodFiscEsteso = PrgConf.CurrDich.CodFiscReale = Codice(i);
    return RicalcolaQuadro(QuadroRC());
}

// The statements of each return's recompute after a change, counted outside the measurement: -1
// unless every return sends as many. A return's first recompute also writes its dependency marks,
// and the run's first reads the section's layout, which the program keeps from then on: each return
// is recomputed once before it is counted, as the measured passes find it.
qint64 IstruzioniPerDichiarazione(const TAmbiente& a) {
    for (int i = 0; i < Dichiarazioni; ++i)
        if (!RicalcolaRC(i))
            return -1;
    if (!CambiaImporti(a))
        return -1;
    QList<qint64> conteggi;
    for (int i = 0; i < Dichiarazioni; ++i)
        conteggi << IstruzioniInviate([i] { RicalcolaRC(i); });
    return std::all_of(conteggi.begin(), conteggi.end(), [&](qint64 c) { return c == conteggi.first(); })
               ? conteggi.first()
               : -1;
}

void RicalcoloConLaMaschera(benchmark::State& State, const TAmbiente& a) {
    const qint64 istruzioni = IstruzioniPerDichiarazione(a);
    if (istruzioni < 0) {
        State.SkipWithError("le dichiarazioni mandano numeri diversi di istruzioni");
        return;
    }
    for (auto _ : State) {
        State.PauseTiming();
        const bool cambiati = CambiaImporti(a);
        State.ResumeTiming();
        for (int i = 0; cambiati && i < Dichiarazioni; ++i)
            if (!RicalcolaRC(i)) {
                State.SkipWithError("ricalcolo non riuscito");
                return;
            }
        if (!cambiati) {
            State.SkipWithError("importi non cambiati");
            return;
        }
    }
    State.counters["s_per_dichiarazione"] =
        benchmark::Counter(Dichiarazioni, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    State.counters["istruzioni_per_dichiarazione"] = double(istruzioni);
}

// The recompute's reads and writes by hand: the number of elements and the registry card, then for
// each element its row read, its results computed and written with the row's status; the
// dependency marks read and written on the frontispiece.
class TRicalcoloPreparato {
public:
    explicit TRicalcoloPreparato(const TAmbiente& a)
        : FDb(QSqlDatabase::database(a.NomeConnessioneDiretta, false)), FElementi(FDb), FScheda(FDb), FLeggi(FDb),
          FScrivi(FDb), FStato(FDb), FMarca(FDb) {
        FPronto = FElementi.prepare("select max(key2) from " + a.RC + " where key1 = ?") &&
                  FScheda.prepare("select * from " + GetNomeTabellaDaIdRes(0) + " where key1 = ?") &&
                  FLeggi.prepare("select * from " + a.RC + " where key1 = ? and key2 = ?") &&
                  FScrivi.prepare("update " + a.RC +
                                  " set rc004008 = ?, rc004009 = ?, rc004010 = ?, rc004011 = ?, rc016010_24 = ?, "
                                  "rc016011_24 = ?, rc016012_24 = ?, rc016013_24 = ?, rc016basesost_24 = ?, "
                                  "rc005002 = ?, rc009001 = ?, rc010001 = ?, ultmoddate = ?, username = ? "
                                  "where key1 = ? and key2 = ?") &&
                  FStato.prepare("select statosq, relazsq from " + a.Frontespizio + " where key1 = ?") &&
                  FMarca.prepare("update " + a.Frontespizio + " set relazsq = ?, ultmoddate = ?, username = ? "
                                                              "where key1 = ?");
    }
    bool Pronto() const { return FPronto; }

    bool Ricalcola(const QString& Key1) {
        FElementi.addBindValue(Key1);
        FScheda.addBindValue(Key1);
        if (!FElementi.exec() || !FElementi.next() || !FScheda.exec())
            return false;
        const int elementi = FElementi.value(0).toInt();
        for (int e = 1; e <= elementi; ++e)
            if (!RicalcolaElemento(Key1, e))
                return false;
        FStato.addBindValue(Key1);
        if (!FStato.exec() || !FStato.next())
            return false;
        QString relazsq = FStato.value(1).toString().leftJustified(IdResRC, u' ');
        relazsq[IdResRC - 1] = u'V';
        FMarca.addBindValue(relazsq);
        FMarca.addBindValue(QStringLiteral("202503011015"));
        FMarca.addBindValue(QStringLiteral("rossi"));
        FMarca.addBindValue(Key1);
        return FMarca.exec();
    }

private:
    double Importo(const char* Colonna) const { return FLeggi.value(QLatin1String(Colonna)).toDouble(); }
    bool Barrato(const char* Colonna) const { return !FLeggi.value(QLatin1String(Colonna)).toString().trimmed().isEmpty(); }

    bool RicalcolaElemento(const QString& Key1, int Elemento) {
        FLeggi.addBindValue(Key1);
        FLeggi.addBindValue(Elemento);
        if (!FLeggi.exec() || !FLeggi.next())
            return false;
        const TRisultatoPremiRisultato p = CalcolaPremiRisultato(
            {FLeggi.value(QStringLiteral("rc004001")).toString().trimmed(), Importo("rc004002"), Importo("rc004003"),
             Importo("rc004004"), Importo("rc004005"), Importo("rc004012"), Barrato("rc004006"),
             Barrato("rc004007"), Barrato("rc004013")});
        const TRisultatoSecondaAgevolazione m = CalcolaSecondaAgevolazione(
            {Importo("rc016001_24"), Importo("rc016002_24"), Importo("rc016003_24"), Importo("rc016004_24"),
             Barrato("rc016005_24"), Barrato("rc016006_24"), Barrato("rc016007_24")});
        const double totale = Importo("rc001003") + Importo("rc002003") + Importo("rc003003");
        for (const double v : {p.c908, p.c909, p.c910, p.c911, m.c2470, m.c2480, m.c2490, m.c2500, m.c2510,
                               Elemento == 1 ? totale : Importo("rc005002"),
                               Importo("rc007002") + Importo("rc008002"), Importo("rc010001_cu") + p.c911})
            FScrivi.addBindValue(v);
        FScrivi.addBindValue(QStringLiteral("202503011015"));
        FScrivi.addBindValue(QStringLiteral("rossi"));
        FScrivi.addBindValue(Key1);
        FScrivi.addBindValue(Elemento);
        return FScrivi.exec();
    }

    QSqlDatabase FDb;
    QSqlQuery FElementi, FScheda, FLeggi, FScrivi, FStato, FMarca;
    bool FPronto = false;
};

void QueryPreparate(benchmark::State& State, const TAmbiente& a) {
    TRicalcoloPreparato ricalcolo(a);
    if (!ricalcolo.Pronto()) {
        State.SkipWithError("istruzioni non preparate");
        return;
    }
    for (auto _ : State) {
        State.PauseTiming();
        const bool cambiati = CambiaImporti(a);
        State.ResumeTiming();
        for (int i = 0; cambiati && i < Dichiarazioni; ++i)
            if (!ricalcolo.Ricalcola(Codice(i))) {
                State.SkipWithError("ricalcolo non riuscito");
                return;
            }
        if (!cambiati) {
            State.SkipWithError("importi non cambiati");
            return;
        }
    }
    State.counters["s_per_dichiarazione"] =
        benchmark::Counter(Dichiarazioni, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Argument 1: 0 the section's recompute, 1 the same reads and writes as plain prepared queries.
void RicalcoloRC(benchmark::State& State) {
    const TAmbiente* a = Ambienti.Prepara(State);
    if (!a)
        return;
    if (State.range(1) == 1)
        QueryPreparate(State, *a);
    else
        RicalcoloConLaMaschera(State, *a);
}

// A mask's view that makes no controls: what the mask costs without the widgets. Its modal run is
// the measurement.
class TVistaSenzaControlli : public TVistaMaskForm {
public:
    TVistaSenzaControlli(TMaskForm& Form, std::function<void()> Modale) : FForm(Form), FModale(std::move(Modale)) {}
    void CreaControlli() override {}
    void EseguiModale() override { FModale(); }
    void Chiudi() override {}
    void RichiediChiusura() override {}
    bool PuoRicevereFocus(TControlloMaschera, const TMaskObj*) const override { return false; }
    bool ImpostaFocus(TControlloMaschera, TMaskObj*) override { return false; }
    bool HaFocus(TControlloMaschera) const override { return false; }
    void FocusSuccessivo() override {}
    void FocusPrecedente() override {}
    void Aggiorna() override {}
    void AggiornaAreaSezioni() override {}
    void ScorriSezioni(int) override {}
    void VaiASezione(int) override {}
    bool EsportaPdf(const QString&, const TExportPDFOptions&, const std::function<void(const QString&)>&) override {
        return false;
    }
    void PostaMessaggio(quint32 Numero, qint32 wParam, qint32 lParam) override {
        FForm.MessaggioPrivato(Numero, wParam, lParam);
    }

private:
    TMaskForm& FForm;
    std::function<void()> FModale;
};

// RT's calcolo after field 103 was left, on the mask of the first return: the value changes every
// time, as typing does. ConFinestra: the mask shown in its window (offscreen), else without
// controls.
void CalcoloRTMaschera(benchmark::State& State, bool ConFinestra) {
    bool eseguito = false;
    const auto misura = [&] {
        eseguito = true;
        int n = 0;
        for (auto _ : State) {
            SetMaskFloat(103, 1000 + n++ % 100);
            MaskFormCorrente->DoHandleEvent(MSG_CALCOLO, 103);
        }
        benchmark::DoNotOptimize(GetMaskFloat(182));
    };
    auto risponditore = std::make_unique<TRisponditoreScritto>();
    if (ConFinestra) {
        CreaVistaMaskForm = [](TMaskForm& Form) { return std::make_unique<TFinestraMaskForm>(Form); };
        risponditore->AccodaFinestra([&](QDialog&) {
            misura();
            return int(QDialog::Rejected);
        });
    } else {
        CreaVistaMaskForm = [&](TMaskForm& Form) { return std::make_unique<TVistaSenzaControlli>(Form, misura); };
    }
    auto precedente = ImpostaRisponditore(std::move(risponditore));
    PrgConf.CurrDich.CodFiscEsteso = PrgConf.CurrDich.CodFiscReale = Codice(0);
    const bool aperta = ApriQuadroRT();
    ImpostaRisponditore(std::move(precedente));
    CreaVistaMaskForm = nullptr;
    if (!aperta || !eseguito)
        State.SkipWithError("maschera non aperta");
}

// The same arithmetic on a plain array of the mask's values.
void CalcoloRTArray(benchmark::State& State) {
    TValoriRT v;
    int n = 0;
    for (auto _ : State) {
        v[103] = 1000 + n++ % 100;
        const TValoriRT r = CalcolaQuadroRT(v);
        benchmark::DoNotOptimize(r[182]);
    }
}

// Argument 1: 0 on the mask in its window, 2 on the mask without controls, 1 on a plain array.
void CalcoloRT(benchmark::State& State) {
    if (!Ambienti.Prepara(State))
        return;
    if (State.range(1) == 1)
        CalcoloRTArray(State);
    else
        CalcoloRTMaschera(State, State.range(1) == 0);
}

// ---- RP ----

// Every run changes an amount of each element of the RP returns, as a change before RN's
// recompute does.
bool CambiaRP(const TAmbiente& a) {
    ++Giro;
    QSqlQuery q(QSqlDatabase::database(a.NomeConnessioneDiretta, false));
    return q.exec("update " + a.RP + " set e8_sp = " + QString::number(500 + Giro % 200));
}

bool RicalcolaRP(int Elementi) {
    PrgConf.CurrDich.CodFiscEsteso = PrgConf.CurrDich.CodFiscReale = CodiceRP(Elementi);
    return RicalcolaQuadroRP(9999999, 0, 40000, 0, 6000);
}

// Argument 1: the elements of the return. Counters: the time per element and the statements per
// element beyond those of the one-element return (the recompute's fixed reads: the other elements,
// the registry card, RM; then per element its save).
void RicalcoloRP(benchmark::State& State) {
    const TAmbiente* a = Ambienti.Prepara(State);
    if (!a)
        return;
    const int elementi = int(State.range(1));
    if (!CambiaRP(*a))
        return State.SkipWithError("importi non cambiati");
    const qint64 uno = IstruzioniInviate([] { RicalcolaRP(1); });
    if (!CambiaRP(*a))
        return State.SkipWithError("importi non cambiati");
    const qint64 tutte = IstruzioniInviate([elementi] { RicalcolaRP(elementi); });
    for (auto _ : State) {
        State.PauseTiming();
        const bool cambiati = CambiaRP(*a);
        State.ResumeTiming();
        if (!cambiati || !RicalcolaRP(elementi))
            return State.SkipWithError("ricalcolo non riuscito");
    }
    State.counters["s_per_elemento"] =
        benchmark::Counter(elementi, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    State.counters["istruzioni_ricalcolo"] = double(tutte);
    State.counters["istruzioni_per_elemento_oltre_il_primo"] =
        elementi > 1 ? double(tutte - uno) / double(elementi - 1) : 0.0;
}

// ---- RP III ----

// Every run changes the expense of each element, as a change before RN's recompute does.
bool CambiaRPSezIII(const TAmbiente& a) {
    ++Giro;
    QSqlQuery q(QSqlDatabase::database(a.NomeConnessioneDiretta, false));
    return q.exec("update " + a.RPSezIII + " set importo_sost = " + QString::number(100000 + Giro % 200));
}

bool RicalcolaRPSezIII(int Elementi) {
    PrgConf.CurrDich.CodFiscEsteso = PrgConf.CurrDich.CodFiscReale = CodiceRPSezIII(Elementi);
    return RicalcolaQuadroRPSezIII();
}

// Argument 1: the elements; argument 2: 0 the section's recompute, 1 the statements it sent
// replayed as plain prepared queries. Counters: the time per element, the statements of the
// recompute and those per element beyond the first.
void RicalcoloRPSezIII(benchmark::State& State) {
    const TAmbiente* a = Ambienti.Prepara(State);
    if (!a)
        return;
    const int elementi = int(State.range(1));
    if (!CambiaRPSezIII(*a))
        return State.SkipWithError("importi non cambiati");
    const qint64 uno = IstruzioniInviate([] { RicalcolaRPSezIII(1); });
    if (!CambiaRPSezIII(*a))
        return State.SkipWithError("importi non cambiati");
    const std::vector<QList<TInviata>> inviate =
        OsservaIstruzioni(1, [elementi](int) { return RicalcolaRPSezIII(elementi); });
    if (inviate.empty())
        return State.SkipWithError("ricalcolo non riuscito");
    const qint64 tutte = inviate.front().size();
    TRipetizione ripetizione(QSqlDatabase::database(a->NomeConnessioneDiretta, false), inviate);
    for (auto _ : State) {
        State.PauseTiming();
        const bool cambiati = CambiaRPSezIII(*a);
        State.ResumeTiming();
        const bool riuscito = State.range(2) == 1 ? ripetizione.Esegui() : RicalcolaRPSezIII(elementi);
        if (!cambiati || !riuscito)
            return State.SkipWithError("ricalcolo non riuscito");
    }
    State.counters["s_per_elemento"] =
        benchmark::Counter(elementi, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    State.counters["istruzioni_ricalcolo"] = double(tutte);
    State.counters["istruzioni_per_elemento_oltre_il_primo"] =
        elementi > 1 ? double(tutte - uno) / double(elementi - 1) : 0.0;
}

// The cascade after the year is left, on element 1 of the 50-element return, without controls;
// the year alternates between two the table lists. Counter: the statements of one cascade.
void CascataAnnoRPSezIII(benchmark::State& State) {
    if (!Ambienti.Prepara(State))
        return;
    qint64 istruzioni = -1;
    bool eseguito = false;
    const auto misura = [&] {
        eseguito = true;
        using namespace CampiRPSezIII;
        istruzioni = IstruzioniInviate([] { MaskFormCorrente->DoHandleEvent(MSG_ON_CLOSEUP, Anno); });
        int n = 0;
        for (auto _ : State) {
            SetMaskString(Anno, n++ % 2 ? QStringLiteral("2024") : QStringLiteral("2023"));
            MaskFormCorrente->DoHandleEvent(MSG_ON_CLOSEUP, Anno);
        }
    };
    CreaVistaMaskForm = [&](TMaskForm& Form) { return std::make_unique<TVistaSenzaControlli>(Form, misura); };
    PrgConf.CurrDich.CodFiscEsteso = PrgConf.CurrDich.CodFiscReale = CodiceRPSezIII(50);
    const bool aperta = ApriQuadroRPSezIII();
    CreaVistaMaskForm = nullptr;
    if (!aperta || !eseguito)
        return State.SkipWithError("maschera non aperta");
    State.counters["istruzioni"] = double(istruzioni);
}

// ---- RF and the losses chain ----

struct TAmbienteImpresa : TAmbienteMotore {
    QString RF;
};

// The RF returns: one of 1 module and one of 5; the chain's return has RE, 5 modules of RF, one of
// RG, RH section 3, RD, LM, and its losses of previous years.
const int ModuliRF[] = {1, 5};
QString CodiceRF(int Moduli) {
    return QStringLiteral("RSSMRA80A01H7%1U").arg(Moduli, 2, 10, QLatin1Char('0'));
}
const QString CodiceCatena = QStringLiteral("RSSMRA80A01H600U");

// RF's coded rows of other variations (code field, amount field): 33 up, then 38 down.
QList<std::pair<int, int>> RigheCodificateRF() {
    QList<std::pair<int, int>> r;
    for (const auto& [da, a, passo, importo] : {std::tuple{8143, 8177, 2, 1}, std::tuple{8180, 8200, 4, 2},
                                                std::tuple{9143, 9159, 2, 1}, std::tuple{8243, 8275, 2, 1},
                                                std::tuple{8278, 8322, 4, 2}, std::tuple{9243, 9259, 2, 1}})
        for (int c = da; c <= a; c += passo)
            r << std::pair{c, c + importo};
    return r;
}

// A row of the table of IdRes for the return Key1 (and module Modulo when it is above 0) with the
// values by field, written on the plain connection.
bool ScriviRiga(const TAmbienteImpresa& a, int IdRes, const QString& Key1, int Modulo,
                const QList<std::pair<int, QVariant>>& Valori) {
    QStringList colonne = {QStringLiteral("key1")};
    QVariantList valori = {Key1};
    if (Modulo > 0) {
        colonne << QStringLiteral("key2");
        valori << Modulo;
    }
    for (const auto& [idMask, v] : Valori) {
        const QString c = ColonnaDelCampo(IdRes, idMask);
        if (c.isEmpty())
            return false;
        colonne << c;
        valori << v;
    }
    QStringList segni;
    for (qsizetype i = 0; i < colonne.size(); ++i)
        segni << QStringLiteral("?");
    return Riempi(QSqlDatabase::database(a.NomeConnessioneDiretta, false),
                  "insert into " + GetNomeTabellaDaIdRes(IdRes) + " (" + colonne.join(u',') + ") values (" +
                      segni.join(u',') + ")",
                  1, [&](int) { return valori; });
}

// The modules of RF of a return: the activity's code, a profit, each coded row with the first code
// of its list and an amount.
bool ScriviModuliRF(const TAmbienteImpresa& a, const QString& Key1, int Moduli) {
    const QList<std::pair<int, int>> righe = RigheCodificateRF();
    for (int m = 1; m <= Moduli; ++m) {
        QList<std::pair<int, QVariant>> valori = {{CampiImpresa::Attivita, QStringLiteral("471100")},
                                                  {CampiRF::Utile, 100000}};
        for (int r = 0; r < righe.size(); ++r) {
            const bool aumento = r < 33;
            valori << std::pair{righe[r].first,
                                QString::fromUtf8((aumento ? ListaAltreVariazioniAumento : ListaAltreVariazioniDiminuzione)
                                                      .front()
                                                      .Codice)}
                   << std::pair{righe[r].second, 100 + r};
        }
        if (!ScriviRiga(a, 27, Key1, m, valori))
            return false;
    }
    return true;
}

bool ScriviFrontespizio(const TAmbienteImpresa& a, const QString& Key1) {
    return Riempi(QSqlDatabase::database(a.NomeConnessioneDiretta, false),
                  "insert into " + GetNomeTabellaDaIdRes(3) + " (key1, cognome, nome) values (?, 'ROSSI', 'MARIO')", 1,
                  [&](int) { return QVariantList{Key1}; });
}

bool RiempiImpresa(const TAmbienteImpresa& a) {
    for (const int n : ModuliRF)
        if (!ScriviFrontespizio(a, CodiceRF(n)) || !ScriviModuliRF(a, CodiceRF(n), n))
            return false;
    QSqlQuery perdite(QSqlDatabase::database(a.NomeConnessioneDiretta, false));
    return ScriviFrontespizio(a, CodiceCatena) && ScriviModuliRF(a, CodiceCatena, 5) &&
           ScriviRiga(a, IdResRE, CodiceCatena, 0, {{reCompensi, 40000}}) &&
           ScriviRiga(a, 32, CodiceCatena, 1, {{CampiImpresa::Attivita, QStringLiteral("471100")}, {CampiRG::Ricavi, 50000}}) &&
           ScriviRiga(a, 30, CodiceCatena, 0, {{CampiRD::Attivita, QStringLiteral("011100")}, {CampiRD::AltriImporti, 10000}}) &&
           ScriviRiga(a, 26, CodiceCatena, 0, {{CampiRH::PerditeLimitate, 100}}) &&
           ScriviRiga(a, IdResLM, CodiceCatena, 1,
                      {{CampoLM::PerditeForfetario1, QStringLiteral("X")}, {CampoLM::Coefficiente(0), QStringLiteral("78")},
                       {CampoLM::RicaviForfetario(0), 10000}}) &&
           perdite.exec("insert into " + GetNomeTabellaDaIdRes(4) +
                        " (key1, util_e_07, util_f_02, util_g_02, util_d_02, util_h_07, util_cm_02) values ('" +
                        CodiceCatena + "', 100, 100, 100, 100, 100, 100)");
}

// RH's returns, RS's holder with the two family members, the RX and LM returns (below, with their
// runs).
bool RiempiRH(const TAmbienteImpresa& a);
bool RiempiPassaggio(const TAmbienteImpresa& a);
bool RiempiRXLM(const TAmbienteImpresa& a);
QString PopolaImpresa(TMotoreDB Motore, TAmbienteImpresa& a);

TAmbientiModello<TAmbienteImpresa> AmbientiImpresa(QStringLiteral("quadriimpresa"), PopolaImpresa);

void ChiudiImpresa() {
    AmbientiImpresa.Chiudi();
}

QString PopolaImpresa(TMotoreDB Motore, TAmbienteImpresa& a) {
    Ambienti.Chiudi();
    UniDB = a.Sessione.get();
    ImpostaUtente();
    if (!AvviaModello(Motore, AmbientiImpresa.NomeDatabase(Motore), {"/model/", "/tests/data/sections/"}) ||
        !CreaSezioni())
        return QStringLiteral("database di prova non disponibile");
    a.RF = GetNomeTabellaDaIdRes(27);
    if (QString Errore = AmbientiImpresa.ApriConnessioneDiretta(Motore, a); !Errore.isEmpty())
        return Errore;
    if (RigheCodificateRF().size() != 71 || !RiempiImpresa(a) || !RiempiRH(a) || !RiempiPassaggio(a) ||
        !RiempiRXLM(a))
        return QStringLiteral("righe di prova non scritte");
    return {};
}

// Every run changes the profit of each module, as a recomputation after a change does: a row
// written with the values it holds costs no update.
bool CambiaRF(const TAmbienteImpresa& a) {
    ++Giro;
    QSqlQuery q(QSqlDatabase::database(a.NomeConnessioneDiretta, false));
    return q.exec("update " + a.RF + " set " + ColonnaDelCampo(27, CampiRF::Utile) + " = " + QString::number(100000 + Giro % 200));
}

bool RicalcolaRF(const QString& Key1) {
    PrgConf.CurrDich.CodFiscEsteso = PrgConf.CurrDich.CodFiscReale = Key1;
    return RicalcolaQuadroRF();
}

// Argument 1: the modules; argument 2: 0 the section's recompute, 1 the statements it sent
// replayed as plain prepared queries over RF's rows as the program read them (put back before each
// pass, outside the measurement), with RF's table held through the lock manager as the program's
// recompute holds it. Counters: the time per module, the statements of the recompute and those per
// module beyond the first, the rows a pass wrote.
void RicalcoloRF(benchmark::State& State) {
    const TAmbienteImpresa* a = AmbientiImpresa.Prepara(State);
    if (!a)
        return;
    const int moduli = int(State.range(1));
    if (!CambiaRF(*a))
        return State.SkipWithError("importi non cambiati");
    const qint64 uno = IstruzioniInviate([] { RicalcolaRF(CodiceRF(1)); });
    TRigheLette lette(QSqlDatabase::database(a->NomeConnessioneDiretta, false), TMotoreDB(State.range(0)), a->RF,
                      {QStringLiteral("key1"), QStringLiteral("key2")});
    if (!CambiaRF(*a) || !lette.Copia())
        return State.SkipWithError("importi non cambiati");
    std::vector<QList<TInviata>> inviate =
        OsservaIstruzioni(1, [moduli](int) { return RicalcolaRF(CodiceRF(moduli)); });
    if (inviate.empty())
        return State.SkipWithError("ricalcolo non riuscito");
    const qint64 tutte = inviate.front().size();
    if (State.range(2) == 0) {
        MisuraRicalcoli(State, [a] { return CambiaRF(*a); }, [moduli] { return RicalcolaRF(CodiceRF(moduli)); });
    } else {
        TRipetizione ripetizione(QSqlDatabase::database(a->NomeConnessioneDiretta, false), inviate);
        const std::function<bool()> tieni = [a] { return StartLockNomeTabella(a->RF, {}, false); };
        const std::function<void()> lascia = [a] { EndLockNomeTabella(a->RF); };
        MisuraRicalcoli(State, [&] { return lette.Ripristina(inviate); },
                        [&] { return ripetizione.Esegui(tieni, lascia); });
        if (!ripetizione.Errore().isEmpty())
            return State.SkipWithError(
                QString(QStringLiteral("istruzione diretta non riuscita: ") + ripetizione.Errore()).toStdString().c_str());
        State.counters["righe_scritte_per_passo"] = lette.Cambiate();
    }
    State.counters["s_per_modulo"] =
        benchmark::Counter(moduli, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    State.counters["istruzioni_ricalcolo"] = double(tutte);
    State.counters["istruzioni_per_modulo_oltre_il_primo"] = moduli > 1 ? double(tutte - uno) / double(moduli - 1) : 0.0;
}

// A save of the return's losses changes each section's loss; the losses mask's chain then
// recomputes RE, RF, RG, RH section 3, RD and LM, in this order.
bool CambiaPerdite(const TAmbienteImpresa& a) {
    ++Giro;
    const QString v = QString::number(100 + Giro % 200);
    QSqlQuery q(QSqlDatabase::database(a.NomeConnessioneDiretta, false));
    return q.exec("update " + GetNomeTabellaDaIdRes(4) + " set util_e_07 = " + v + ", util_f_02 = " + v +
                  ", util_g_02 = " + v + ", util_d_02 = " + v + ", util_h_07 = " + v + ", util_cm_02 = " + v);
}

bool CatenaPerdite() {
    PrgConf.CurrDich.CodFiscEsteso = PrgConf.CurrDich.CodFiscReale = CodiceCatena;
    return RicalcolaQuadriDaPerdite();
}

// Counter: the statements of one chain.
void CatenaPerditePrecedenti(benchmark::State& State) {
    const TAmbienteImpresa* a = AmbientiImpresa.Prepara(State);
    if (!a)
        return;
    if (!CambiaPerdite(*a))
        return State.SkipWithError("perdite non cambiate");
    const qint64 istruzioni = IstruzioniInviate([] { CatenaPerdite(); });
    MisuraRicalcoli(State, [a] { return CambiaPerdite(*a); }, CatenaPerdite);
    State.counters["istruzioni"] = double(istruzioni);
}

// ---- RH's totals and RS's hand-over to the family members ----

// The RH returns: one with 200 participations in each list, one with a single one in each.
const int RigheRH[] = {1, 200};
QString CodiceRH(int Righe) {
    return QStringLiteral("RSSMRA80A01H8%1U").arg(Righe % 100, 2, 10, QLatin1Char('0'));
}
const QStringList ColonneRH = {"key1", "key2", "tipo", "c4", "c5", "c8", "c9", "c10", "c12", "c13", "c13a",
                               "c14", "c15", "c16"};
const QStringList ColonneRH2 = {"key1", "key2", "c4", "c5", "c8", "c9", "c10", "c11", "c12", "c13", "c14",
                                "c14a", "c15", "c16", "c17"};

// Rows of every type, some losses told apart, one in ten a special row.
bool ScriviListeRH(const TAmbienteImpresa& a, const QString& Key1, int Righe) {
    const QSqlDatabase db = QSqlDatabase::database(a.NomeConnessioneDiretta, false);
    const auto segni = [](int n) { return QStringList(n, QStringLiteral("?")).join(u','); };
    const auto speciale = [](int i) { return i % 10 == 9 ? 50 + i : 0; };
    return Riempi(db, "insert into " + GetNomeTabellaDaIdRes(25) + " (" + ColonneRH.join(u',') + ") values (" +
                          segni(ColonneRH.size()) + ")",
                  Righe,
                  [&](int i) {
                      return QVariantList{Key1, i + 1, QString::number(1 + i % 8), 1000 - 9 * i,
                                          i % 5 == 0 ? QStringLiteral("X") : QString(), i % 3, 10, 5, 1, 2,
                                          QString(), speciale(i), speciale(i) / 2, speciale(i) / 3};
                  }) &&
           Riempi(db, "insert into " + GetNomeTabellaDaIdRes(22) + " (" + ColonneRH2.join(u',') + ") values (" +
                          segni(ColonneRH2.size()) + ")",
                  Righe, [&](int i) {
                      return QVariantList{Key1, i + 1, 800 - 9 * i, i % 4 == 0 ? QStringLiteral("X") : QString(),
                                          i % 3, 10, 5, 4, 1, 2, 3, QString(), speciale(i), speciale(i) / 2,
                                          speciale(i) / 3};
                  });
}

bool RiempiRH(const TAmbienteImpresa& a) {
    for (const int n : RigheRH)
        if (!ScriviFrontespizio(a, CodiceRH(n)) || !ScriviListeRH(a, CodiceRH(n), n) ||
            !ScriviRiga(a, 26, CodiceRH(n), 0, {{CampiRH::PerditeLimitate, 100}}) ||
            !Riempi(QSqlDatabase::database(a.NomeConnessioneDiretta, false),
                    "insert into " + GetNomeTabellaDaIdRes(4) + " (key1, util_hh_07, util_h_07) values (?, 30, 20)", 1,
                    [&](int) { return QVariantList{CodiceRH(n)}; }))
            return false;
    return true;
}

// Every run changes a participation's share, as the losses mask's save is followed by a change.
// The change before each pass: made by the plain connection when the program reads, by the
// program's session when the plain connection reads, so that each reader finds rows another
// connection has just changed, as a recompute does.
QString TestoCambiaRH() {
    ++Giro;
    return "update " + GetNomeTabellaDaIdRes(25) + " set c4 = " + QString::number(5000 + Giro % 200) + " where key2 = 1";
}

bool CambiaRH(const TAmbienteImpresa& a) {
    QSqlQuery q(QSqlDatabase::database(a.NomeConnessioneDiretta, false));
    return q.exec(TestoCambiaRH());
}

bool RicalcolaRH(int Righe) {
    PrgConf.CurrDich.CodFiscEsteso = PrgConf.CurrDich.CodFiscReale = CodiceRH(Righe);
    return RicalcolaQuadroRHSez3();
}

// Argument 1: the rows of each list; argument 2: 0 the totals' recompute, 1 the rows of both lists
// read with plain prepared QSqlQuery (every column the totals read, by the return's key). Counters:
// the statements of a recompute of these rows and of one of a row in each list (the same: both
// lists are read once).
void RicalcoloRHSez3(benchmark::State& State) {
    const TAmbienteImpresa* a = AmbientiImpresa.Prepara(State);
    if (!a)
        return;
    const int righe = int(State.range(1));
    if (!CambiaRH(*a))
        return State.SkipWithError("importi non cambiati");
    const qint64 una = IstruzioniInviate([] { RicalcolaRH(1); });
    const qint64 tutte = IstruzioniInviate([righe] { RicalcolaRH(righe); });
    if (State.range(2) == 0) {
        MisuraRicalcoli(State, [a] { return CambiaRH(*a); }, [righe] { return RicalcolaRH(righe); });
    } else {
        QSqlDatabase db = QSqlDatabase::database(a->NomeConnessioneDiretta, false);
        QSqlQuery lista(db), lista2(db);
        lista.setForwardOnly(true);
        lista2.setForwardOnly(true);
        if (!lista.prepare("select " + ColonneRH.mid(2).join(u',') + " from " + GetNomeTabellaDaIdRes(25) +
                           " where key1 = ? order by key2") ||
            !lista2.prepare("select " + ColonneRH2.mid(2).join(u',') + " from " + GetNomeTabellaDaIdRes(22) +
                            " where key1 = ? order by key2"))
            return State.SkipWithError("istruzioni non preparate");
        MisuraRicalcoli(State, [] { return EseguiSQL(TestoCambiaRH()); }, [&] {
            for (QSqlQuery* q : {&lista, &lista2}) {
                q->addBindValue(CodiceRH(righe));
                if (!q->exec())
                    return false;
                const int colonne = q->record().count();
                while (q->next())
                    for (int c = 0; c < colonne; ++c)
                        benchmark::DoNotOptimize(q->value(c));
            }
            return true;
        });
    }
    State.counters["istruzioni"] = double(tutte);
    State.counters["istruzioni_una_riga"] = double(una);
}

// RS's hand-over: a holder whose element 1 names two family members, both with a return.
constexpr int IdResRS = 34;
const QString CodiceTitolare = QStringLiteral("RSSMRA80A01H900U");
const QString CodiciFamiliari[] = {QStringLiteral("BNCGNN80A01H900X"), QStringLiteral("VRDLCU80A01H900Y")};

bool RiempiPassaggio(const TAmbienteImpresa& a) {
    using namespace CampiRS;
    for (const QString& m : CodiciFamiliari)
        if (!ScriviFrontespizio(a, m))
            return false;
    QList<std::pair<int, QVariant>> valori = {{Regime, QStringLiteral("1")}};
    for (int i = 0; i < 2; ++i) {
        const TFamiliare& f = i == 0 ? Familiare1 : Familiare2;
        valori << std::pair{f.CodiceFiscale, CodiciFamiliari[i]} << std::pair{f.Quota, 20 + i}
               << std::pair{f.QuotaReddito, 3000 + i} << std::pair{f.QuotaRitenute, 300} << std::pair{f.ACE, 100};
    }
    return ScriviFrontespizio(a, CodiceTitolare) && ScriviRiga(a, IdResRS, CodiceTitolare, 1, valori);
}

// The hand-over of a save of that element, each replacing the members' rows of the previous one;
// manual time: the hand-over alone, inside the save of a hidden mask of RS. Counter: its
// statements.
void PassaggioFamiliari(benchmark::State& State) {
    if (!AmbientiImpresa.Prepara(State))
        return;
    PrgConf.CurrDich.CodFiscEsteso = PrgConf.CurrDich.CodFiscReale = CodiceTitolare;
    qint64 istruzioni = -1;
    double secondi = 0;
    const THandleEventCallBack salva = [&](quint32 Msg, qint32, qint32, THandleEventParams&) {
        if (Msg != MSG_ON_SAVE_DB_RICALCOLO)
            return 0;
        QElapsedTimer t;
        t.start();
        if (istruzioni < 0)
            istruzioni = IstruzioniInviate(PassaggioQuadroH);
        else
            PassaggioQuadroH();
        secondi = double(t.nsecsElapsed()) / 1e9;
        return 0;
    };
    const auto passaggio = [&] { return CreateMaskForm(IdResRS, {}, {}, salva, {}, 0, 0, false, true); };
    if (!passaggio())
        return State.SkipWithError("maschera non aperta");
    for (auto _ : State) {
        if (!passaggio())
            return State.SkipWithError("maschera non aperta");
        State.SetIterationTime(secondi);
    }
    State.counters["istruzioni"] = double(istruzioni);
}

// ---- RX and LM over 200 returns, CE's and RR I's calcolo ----

// The RX and LM returns: each with a row in every source the two recomputes read.
QString CodiceRXLM(int i) {
    return QStringLiteral("RSSMRA80A01L%1U").arg(i, 3, 10, QLatin1Char('0'));
}

// A source's row of each return: its columns and their values (key2 1 where the table has
// repeated rows). DI has three, of the codes whose payments RX1, RX2 and RX4 subtract. RW is not
// shipped: RX's lines 25 to 27 read nothing.
struct TFonteDichiarazione {
    int IdRes;
    const char* Colonne;
    const char* Valori;
};
const TFonteDichiarazione FontiRXLM[] = {
    {3, "cognome, nome, eventi2002", "'ROSSI', 'MARIO', ''"},
    {IdResRNSaldo, "n40, n41_2, n23, n28_2", "1000, 1150, 10, 5"},
    {23, "q4, q5, q29_2", "10, 20, 30"},
    {17, "v7, v8, v15", "100, 30, 50"},
    {28, "rb011011", "500"},
    {7, "rc004010, rc016010_24", "30, 20"},
    {16, "rm032003, rm008006, rm062005", "15, 5, 25"},
    {73, "rt64, rt90", "40, 35"},
    {IdResLM, "impresa, cm4, cm5, cm15, lm_901, lm_908, lm_910", "'X', 20000, 5000, 80, 'X', '78', 10000"},
    {48, "cp001005, cp00105a", "100, 70"},
    {34, "rs00610a, rs19_10", "30, 10"},
    {84, "di001001, di001003", "'4001', 20"},
    {84, "di001001, di001003", "'3801', 15"},
    {84, "di001001, di001003", "'1842', 25"},
    {42, "cr7_1, cr11_5_10, cr8_1", "100, 200, 300"},
    {IdResCE, "ce026001", "40"},
    {26, "h22", "5"},
    {27, "f55_2q_06", "7"},
    {32, "f61_2q_06", "8"},
    {15, "l4_08_6", "9"},
    {4, "util_cm_02", "100"},
    {IdResRX, "lm_sez1", "''"},
    {IdResRRSez1, "r2_5, r2_6", "'01', '12'"},
};
constexpr int DichiarazioniRXLM = 200;

// The rows of every source, then the tables' statistics: a database in use has them (PostgreSQL's
// autovacuum gathers them), one measured right after its fill may not yet, and its plans would
// depend on when the measurement started.
bool RiempiRXLM(const TAmbienteImpresa& a) {
    const QSqlDatabase db = QSqlDatabase::database(a.NomeConnessioneDiretta, false);
    QHash<int, int> righe;
    for (const TFonteDichiarazione& f : FontiRXLM) {
        const QString tabella = GetNomeTabellaDaIdRes(f.IdRes);
        const bool ripetute = db.record(tabella).contains(QStringLiteral("key2"));
        const int riga = ++righe[f.IdRes];
        if (!Riempi(db,
                    "insert into " + tabella + " (key1" + (ripetute ? QStringLiteral(", key2") : QString()) + ", " +
                        QLatin1String(f.Colonne) + ") values (?" +
                        (ripetute ? QStringLiteral(", ") + QString::number(riga) : QString()) + ", " +
                        QLatin1String(f.Valori) + ")",
                    DichiarazioniRXLM, [](int i) { return QVariantList{CodiceRXLM(i)}; }))
            return false;
    }
    // The registry card, with the birth date LM's ripresa reads (a date: bound, in each engine's form).
    if (!Riempi(db,
                "insert into " + GetNomeTabellaDaIdRes(0) +
                    " (key1, cogn_rag_s, nome, datanascit) values (?, 'ROSSI', 'MARIO', ?)",
                DichiarazioniRXLM, [](int i) { return QVariantList{CodiceRXLM(i), QDate(1980, 1, 1)}; }))
        return false;
    QSqlQuery statistiche(db);
    for (const int idRes : righe.keys() << 0)
        if (!statistiche.exec("analyze " + GetNomeTabellaDaIdRes(idRes)))
            return false;
    return true;
}

// A recompute measured over the 200 returns, and the amount each pass changes first so that the
// recompute has rows to write: RN's IRPEF for RX, LM's own revenue for LM.
struct TRicalcoloDichiarazioni {
    int IdRes;
    bool (*Ricalcola)();
    int IdResCambiato;
    const char* ColonnaCambiata;
    int Base;
};
const TRicalcoloDichiarazioni RicalcoliRXLM[] = {
    {IdResRX, RicalcolaQuadroRX, IdResRNSaldo, "n40", 1000},
    {IdResLM, RicalcolaQuadroLM, IdResLM, "cm4", 20000},
};

bool CambiaFonte(const TAmbienteImpresa& a, const TRicalcoloDichiarazioni& R) {
    ++Giro;
    QSqlQuery q(QSqlDatabase::database(a.NomeConnessioneDiretta, false));
    return q.exec("update " + GetNomeTabellaDaIdRes(R.IdResCambiato) + " set " + QLatin1String(R.ColonnaCambiata) +
                  " = " + QString::number(R.Base + Giro % 200) + " where key1 like 'RSSMRA80A01L%'");
}

bool RicalcolaDichiarazione(const TRicalcoloDichiarazioni& R, int i) {
    PrgConf.CurrDich.CodFiscEsteso = PrgConf.CurrDich.CodFiscReale = CodiceRXLM(i);
    return R.Ricalcola();
}

bool RicalcolaDichiarazioni(const TRicalcoloDichiarazioni& R) {
    for (int i = 0; i < DichiarazioniRXLM; ++i)
        if (!RicalcolaDichiarazione(R, i))
            return false;
    return true;
}

// How many of the return's reads the engine plans as a read of a whole table. PostgreSQL rightly
// scans a table of 200 rows that fits in a page or two: told to avoid scans, it still plans one
// only for a read that no index of the table can serve, the read that grows with the table.
int LettureIntere(const TAmbienteImpresa& a, TMotoreDB Motore, const QList<TInviata>& Inviate) {
    const QSqlDatabase db = QSqlDatabase::database(a.NomeConnessioneDiretta, false);
    QSqlQuery impostazione(db);
    if (Motore == mdPostgreSQL && !impostazione.exec(QStringLiteral("set enable_seqscan = off")))
        return -1;
    int intere = 0;
    for (const TInviata& i : Inviate)
        if (i.Testo.trimmed().startsWith(QLatin1String("select"), Qt::CaseInsensitive))
            intere += LetturaIntera(db, Motore, i) ? 1 : 0;
    if (Motore == mdPostgreSQL && !impostazione.exec(QStringLiteral("reset enable_seqscan")))
        return -1;
    return intere;
}

// Argument 1: 0 RX, 1 LM; argument 2: 0 the section's recompute of the 200 returns, 1 the
// statements it sent replayed as plain prepared queries over the section's rows as the program
// read them (put back before each pass, outside the measurement), with the section's table held
// through the lock manager around each return as the program's recompute holds it. Counters: the
// time per return, the statements per return (-1 unless every return sends as many), the reads
// planned as a read of a whole table, the rows a replayed pass wrote.
void RicalcoloDichiarazioni(benchmark::State& State) {
    const TAmbienteImpresa* a = AmbientiImpresa.Prepara(State);
    if (!a)
        return;
    const TRicalcoloDichiarazioni& r = RicalcoliRXLM[State.range(1)];
    const QString tabella = GetNomeTabellaDaIdRes(r.IdRes);
    TRigheLette lette(QSqlDatabase::database(a->NomeConnessioneDiretta, false), TMotoreDB(State.range(0)), tabella,
                      {QStringLiteral("key1"), QStringLiteral("key2")});
    // A first pass writes what the rows lack; the observed one changes them as every later one.
    if (!CambiaFonte(*a, r) || !RicalcolaDichiarazioni(r) || !CambiaFonte(*a, r) || !lette.Copia())
        return State.SkipWithError("ricalcolo non riuscito");
    std::vector<QList<TInviata>> inviate =
        OsservaIstruzioni(DichiarazioniRXLM, [&r](int i) { return RicalcolaDichiarazione(r, i); });
    if (inviate.empty())
        return State.SkipWithError("ricalcolo non riuscito");
    if (State.range(2) == 0) {
        MisuraRicalcoli(State, [a, &r] { return CambiaFonte(*a, r); }, [&r] { return RicalcolaDichiarazioni(r); });
    } else {
        TRipetizione ripetizione(QSqlDatabase::database(a->NomeConnessioneDiretta, false), inviate);
        const std::function<bool()> tieni = [&tabella] { return StartLockNomeTabella(tabella, {}, false); };
        const std::function<void()> lascia = [&tabella] { EndLockNomeTabella(tabella); };
        MisuraRicalcoli(State, [&] { return lette.Ripristina(inviate); },
                        [&] { return ripetizione.Esegui(tieni, lascia); });
        if (!ripetizione.Errore().isEmpty())
            return State.SkipWithError(
                QString(QStringLiteral("istruzione diretta non riuscita: ") + ripetizione.Errore()).toStdString().c_str());
        State.counters["righe_scritte_per_passo"] = lette.Cambiate();
    }
    State.counters["s_per_dichiarazione"] = benchmark::Counter(
        DichiarazioniRXLM, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    State.counters["istruzioni_per_dichiarazione"] = double(IstruzioniPerDichiarazione(inviate));
    State.counters["letture_intere"] = LettureIntere(*a, TMotoreDB(State.range(0)), inviate.front());
}

// A section's calcolo after a field is left, on the mask of the return Key1 without controls: the
// value changes every time, as typing does. Counter: the statements of one field exit (none may be
// sent).
void CalcoloUscitaCampo(benchmark::State& State, const QString& Key1, bool (*Apri)(), int IdMask, double Base) {
    bool eseguito = false;
    qint64 istruzioni = -1;
    const auto misura = [&] {
        eseguito = true;
        istruzioni = IstruzioniInviate([&] {
            SetMaskFloat(IdMask, Base - 1);
            MaskFormCorrente->DoHandleEvent(MSG_CALCOLO, IdMask);
        });
        int n = 0;
        for (auto _ : State) {
            SetMaskFloat(IdMask, Base + n++ % 100);
            MaskFormCorrente->DoHandleEvent(MSG_CALCOLO, IdMask);
        }
    };
    CreaVistaMaskForm = [&](TMaskForm& Form) { return std::make_unique<TVistaSenzaControlli>(Form, misura); };
    PrgConf.CurrDich.CodFiscEsteso = PrgConf.CurrDich.CodFiscReale = Key1;
    const bool aperta = Apri();
    CreaVistaMaskForm = nullptr;
    if (!aperta || !eseguito)
        return State.SkipWithError("maschera non aperta");
    State.counters["istruzioni_per_uscita"] = double(istruzioni);
}

// The same arithmetic on the section's values held in plain memory: CE's every field the
// computation reads or writes, RR I's row.
void CalcoloCEArray(benchmark::State& State) {
    TValoriCE v = CalcolaCE({});
    v[CampoCE::Rigo(1, 5)] = 40000;
    v[CampoCE::Rigo(1, 6)] = 9000;
    int n = 0;
    for (auto _ : State) {
        v[CampoCE::Rigo(1, 3)] = 10000 + n++ % 100;
        const TValoriCE r = CalcolaCE(v);
        benchmark::DoNotOptimize(r.at(CampoCE::CreditoTotale));
    }
}

void CalcoloRR1Array(benchmark::State& State) {
    TRRSez1 r;
    r.MeseDal = QStringLiteral("01");
    r.MeseAl = QStringLiteral("12");
    int n = 0;
    for (auto _ : State) {
        r.Reddito = 30000 + n++ % 100;
        const TEsitoRRSez1 e = CalcolaRRSez1(r);
        benchmark::DoNotOptimize(e.Riga.Acconti);
    }
}

// Argument 1: 0 CE after 103 (line 1's income) is left, 1 RR I after 203 (the income); argument
// 2: 0 on the mask without controls, 1 on plain memory.
void CalcoloCERR1(benchmark::State& State) {
    if (!AmbientiImpresa.Prepara(State))
        return;
    const bool ce = State.range(1) == 0;
    if (State.range(2) == 1)
        return ce ? CalcoloCEArray(State) : CalcoloRR1Array(State);
    if (ce)
        CalcoloUscitaCampo(State, CodiceRXLM(0), ApriQuadroCE, CampoCE::Rigo(1, 3), 10000);
    else
        CalcoloUscitaCampo(State, CodiceRXLM(0), ApriQuadroRRSez1, CampiRR1::Reddito, 30000);
}

constexpr int RigheMutui = 200;
const QString ChiaveMutui = QStringLiteral("20250101101010000");

void RiempiLista(TDistinteMutuiForm& L) {
    for (int i = 0; i < RigheMutui; ++i) {
        L.Nuova();
        L.ImpostaCella(i, cmDescrizione, QStringLiteral("Mutuo %1").arg(i));
        L.ImpostaCella(i, cmCostoImmobile, QString::number(100000 + i));
        L.ImpostaCella(i, cmInteressi, QStringLiteral("2000,50"));
        L.ImpostaCella(i, cmImportoMutuo, QStringLiteral("150000"));
        L.ImpostaCella(i, cmPossesso, QStringLiteral("50"));
    }
}

// The computation of the deductible column and the total over 200 rows.
void InteressiMutui(benchmark::State& State) {
    if (!Ambienti.Prepara(State))
        return;
    PrgConf.CurrDich.CodFiscEsteso = PrgConf.CurrDich.CodFiscReale = CodiceRP(1);
    TDistinteMutuiForm l(121, QStringLiteral("E7"), 225, ChiaveMutui, 4000, true);
    RiempiLista(l);
    for (auto _ : State) {
        l.AggiornaInteressi();
        benchmark::DoNotOptimize(l.Totale());
    }
}

// Argument 1: 0 the list's save of 200 rows, 1 the same delete and inserts as one plain prepared
// statement in one transaction.
void SalvaMutui(benchmark::State& State) {
    const TAmbiente* a = Ambienti.Prepara(State);
    if (!a)
        return;
    PrgConf.CurrDich.CodFiscEsteso = PrgConf.CurrDich.CodFiscReale = CodiceRP(1);
    TDistinteMutuiForm l(121, QStringLiteral("E7"), 225, ChiaveMutui, 4000, true);
    RiempiLista(l);
    if (State.range(1) == 0) {
        for (auto _ : State)
            if (!l.SalvaDistinteMutui())
                return State.SkipWithError("lista non salvata");
        return;
    }
    QSqlDatabase db = QSqlDatabase::database(a->NomeConnessioneDiretta, false);
    QSqlQuery cancella(db), inserisci(db);
    if (!cancella.prepare("delete from " + a->Mutui + " where key1 = ? and key2 = ? and key42 = ?") ||
        !inserisci.prepare("insert into " + a->Mutui +
                           " (key1, key2, key42, descriz, costoimm, interessi, impmutuo, percpossesso, importo) "
                           "values (?, ?, ?, ?, ?, ?, ?, ?, ?)"))
        return State.SkipWithError("istruzioni non preparate");
    const QString key1 = CodiceRP(1), key2 = QStringLiteral("E7");
    for (auto _ : State) {
        db.transaction();
        cancella.addBindValue(key1);
        cancella.addBindValue(key2);
        cancella.addBindValue(ChiaveMutui);
        bool ok = cancella.exec();
        for (const TRigaMutuo& r : l.Righe()) {
            for (const QVariant& v : {QVariant(key1), QVariant(key2), QVariant(ChiaveMutui), QVariant(r.Descrizione),
                                      QVariant(r.CostoImmobile), QVariant(r.Interessi), QVariant(r.ImportoMutuo),
                                      QVariant(r.Possesso), QVariant(r.Deducibile)})
                inserisci.addBindValue(v);
            ok = ok && inserisci.exec();
        }
        if (!db.commit() || !ok)
            return State.SkipWithError("righe non scritte");
    }
}

// ---- RW and TR ----

// The RW return: 50 elements, each with securities in module 1 and a building in module 2. The TR
// return: 5 RF modules with an exit-tax pair and another pair each, 3 TR elements, an RN row.
constexpr int ElementiRW = 50;
constexpr int ModuliRFTR = 5;
constexpr int ElementiTR = 3;
const QString CodiceRW = QStringLiteral("RSSMRA80A01H801W");
const QString CodiceTR = QStringLiteral("RSSMRA80A01H802W");

bool RiempiRWTR(const TAmbiente& a) {
    QSqlDatabase db = QSqlDatabase::database(a.NomeConnessioneDiretta, false);
    QSqlQuery fr(db), rw(db), rf(db), tr(db), rn(db);
    if (!fr.prepare("insert into " + a.Frontespizio + " (key1, statosq, relazsq) values (?, '', '')") ||
        !rw.prepare("insert into " + GetNomeTabellaDaIdRes(IdResRW) +
                    " (key1, key2, rw0103, rw0105, rw0108, rw0110, rw0129, rw0130, rw0203, rw0205, rw0208, rw0211, "
                    "rw0231, rw0232) values (?, ?, '3', 100, ?, 365, ?, ?, '15', 100, 20000, 6, 106, 106)") ||
        !rf.prepare("insert into " + GetNomeTabellaDaIdRes(27) +
                    " (key1, key2, f25_1c_08, f25_1i_08, f25_9c_15, f25_9i_15) values (?, ?, '39', 1000, '41', 50)") ||
        !tr.prepare("insert into " + GetNomeTabellaDaIdRes(IdResTR) +
                    " (key1, key2, tr001001, tr001002, tr001003, tr002001, tr002002, tr002003) "
                    "values (?, ?, 1000, 600, '1', 400, 100, '2')") ||
        !rn.prepare("insert into " + GetNomeTabellaDaIdRes(19) + " (key1, n26, n1_4) values (?, 12000, 48000)"))
        return false;
    db.transaction();
    bool ok = true;
    for (const QString& c : {CodiceRW, CodiceTR}) {
        fr.addBindValue(c);
        ok = ok && fr.exec();
    }
    for (int e = 1; ok && e <= ElementiRW; ++e) {
        const double valore = 50000 + e;
        for (const QVariant& v : {QVariant(CodiceRW), QVariant(e), QVariant(valore), QVariant(valore * 0.002),
                                  QVariant(valore * 0.002)})
            rw.addBindValue(v);
        ok = rw.exec();
    }
    for (int m = 1; ok && m <= ModuliRFTR; ++m) {
        rf.addBindValue(CodiceTR);
        rf.addBindValue(m);
        ok = rf.exec();
    }
    for (int e = 1; ok && e <= ElementiTR; ++e) {
        tr.addBindValue(CodiceTR);
        tr.addBindValue(e);
        ok = tr.exec();
    }
    rn.addBindValue(CodiceTR);
    ok = ok && rn.exec();
    return db.commit() && ok;
}

// The reference of a run: the statements the program sent, replayed prepared in each iteration.
void MisuraRiferimento(benchmark::State& State, const TAmbiente& a, const std::vector<QList<TInviata>>& Inviate) {
    TRipetizione riferimento(QSqlDatabase::database(a.NomeConnessioneDiretta, false), Inviate);
    MisuraRipetizione(State, riferimento);
}

// Runs Misura inside the section's mask, opened on Key1 without controls.
bool NellaMaschera(const QString& Key1, const std::function<bool()>& Apri, const std::function<void()>& Misura) {
    bool eseguito = false;
    CreaVistaMaskForm = [&](TMaskForm& Form) {
        return std::make_unique<TVistaSenzaControlli>(Form, [&] {
            eseguito = true;
            Misura();
        });
    };
    auto precedente = ImpostaRisponditore(std::make_unique<TRisponditoreScritto>());
    PrgConf.CurrDich.CodFiscEsteso = PrgConf.CurrDich.CodFiscReale = Key1;
    const bool aperta = Apri();
    ImpostaRisponditore(std::move(precedente));
    CreaVistaMaskForm = nullptr;
    return aperta && eseguito;
}

// RW's totals after a save, on the return of 50 elements: the program's summed read and keyed
// update (percorso 0) against the very two statements replayed prepared (percorso 1).
void TotaliRW(benchmark::State& State) {
    const TAmbiente* a = Ambienti.Prepara(State);
    if (!a)
        return;
    PrgConf.CurrDich.CodFiscEsteso = PrgConf.CurrDich.CodFiscReale = CodiceRW;
    // The advance percentages are read once per mask, at its first element's ripresa.
    if (!AggiornaTotaliSuPrimoElemento())
        return State.SkipWithError("totali non scritti");
    const std::vector<QList<TInviata>> inviate =
        OsservaIstruzioni(1, [](int) { return AggiornaTotaliSuPrimoElemento(); });
    if (inviate.empty())
        return State.SkipWithError("totali non scritti");
    State.counters["istruzioni"] = double(inviate.front().size());
    if (State.range(1) == 0) {
        for (auto _ : State)
            if (!AggiornaTotaliSuPrimoElemento())
                return State.SkipWithError("totali non scritti");
        return;
    }
    MisuraRiferimento(State, *a, inviate);
}

// RW's calcolo after the value of module 1 was left, on the first element's mask without controls
// (percorso 0), against the same arithmetic on plain values (percorso 1).
void CalcoloRW(benchmark::State& State) {
    if (!Ambienti.Prepara(State))
        return;
    const int campo = CampoRW::Basi[0] + CampoRW::Valore;
    if (State.range(1) == 1) {
        std::array<TModuloRW, CampoRW::NumeroModuli> moduli{};
        for (TModuloRW& m : moduli) {
            m.Codice = QStringLiteral("3");
            m.Quota = 100;
            m.Giorni = 365;
        }
        int n = 0;
        for (auto _ : State) {
            moduli[0].Valore = 50000 + n++ % 100;
            TTotaliRW t;
            for (const TModuloRW& m : moduli) {
                const TModuloRW r = CalcolaModuloRW(m, QStringLiteral("ZOV"));
                t.Imposte[0].Totale += r.IVAFENetta;
                t.Imposte[1].Totale += r.IVIENetta;
                t.Imposte[2].Totale += r.CriptoNetta;
            }
            benchmark::DoNotOptimize(CalcolaTotaliRW(t, true, 40, 60));
        }
        return;
    }
    const bool misurato = NellaMaschera(CodiceRW, ApriQuadroRW, [&] {
        int n = 0;
        for (auto _ : State) {
            SetMaskFloat(campo, 50000 + n++ % 100);
            MaskFormCorrente->DoHandleEvent(MSG_CALCOLO, campo);
        }
        benchmark::DoNotOptimize(GetMaskFloat(CampoRW::TotaliIVAFE));
    });
    if (!misurato)
        State.SkipWithError("maschera non aperta");
}

// A section's ripresa on the mask of Key1 (percorso 0), its statements stated, against the very
// reads replayed prepared (percorso 1). The statements of one ripresa; none when the mask did not
// open.
QList<TInviata> MisuraRipresa(benchmark::State& State, const TAmbiente& a, const QString& Key1, bool (*Apri)()) {
    std::vector<QList<TInviata>> inviate;
    const bool misurato = NellaMaschera(Key1, Apri, [&] {
        inviate = OsservaIstruzioni(1, [](int) { return MaskFormCorrente->DoHandleEvent(MSG_DORIPRESA, 0) == 0; });
        if (State.range(1) == 0)
            for (auto _ : State)
                MaskFormCorrente->DoHandleEvent(MSG_DORIPRESA, 0);
    });
    if (!misurato || inviate.empty()) {
        State.SkipWithError("maschera non aperta");
        return {};
    }
    State.counters["istruzioni"] = double(inviate.front().size());
    if (State.range(1) == 1)
        MisuraRiferimento(State, a, inviate);
    return inviate.front();
}

// TR's ripresa on the return with 5 RF modules.
void RipresaTR(benchmark::State& State) {
    if (const TAmbiente* a = Ambienti.Prepara(State))
        MisuraRipresa(State, *a, CodiceTR, ApriQuadroTR);
}

// ---- RU and FC ----

// The RU return: 100 elements, each a credit of a summed code with a "23" pair on lines 523 and
// 527; the credit codes' table: 2,000 codes. The FC return: its frontispiece (the section's row is
// the mask's new one).
constexpr int ElementiRU = 100;
constexpr int CodiciCreditoRU = 2000;
const QString CodiceRU = QStringLiteral("RSSMRA80A01H803W");
const QString CodiceFC = QStringLiteral("RSSMRA80A01H804W");

// The codes as the program loads a general table, from a file of the run's folder, each with a
// description as long as the instructions' wordings.
bool RiempiCodiciRU() {
    const QString file = Cartella().filePath(TabellaCodiciRU + QStringLiteral(".csv"));
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QByteArray testo = "# UTF-8\nkey1:A:4;descriz:A:250\n";
    for (int i = 0; i < CodiciCreditoRU; ++i)
        testo += QStringLiteral("%1;Credito d'imposta di prova numero %1 - art. %2 del decreto di prova\n")
                     .arg(i, 4, 10, QLatin1Char('0'))
                     .arg(i % 97)
                     .toUtf8();
    return f.write(testo) == testo.size() && f.flush() && CaricaTabellaGenerale(file);
}

bool RiempiRUFC(const TAmbiente& a) {
    QSqlDatabase db = QSqlDatabase::database(a.NomeConnessioneDiretta, false);
    return RiempiCodiciRU() &&
           Riempi(db, "insert into " + a.Frontespizio + " (key1, statosq, relazsq) values (?, '', '')", 2,
                  [](int i) { return QVariantList{i == 0 ? CodiceRU : CodiceFC}; }) &&
           Riempi(db,
                  "insert into " + GetNomeTabellaDaIdRes(IdResRU) +
                      " (key1, key2, ru001001, ru002001, ru003001, ru005003, ru523002, ru523004, ru527001, ru527003) "
                      "values (?, ?, '02', ?, 10, 5, '23', 50, '23', 30)",
                  ElementiRU, [](int e) { return QVariantList{CodiceRU, e + 1, 1000 + e}; });
}

// The code fields' check tables as RU's opening gives them, on the mask of the RU return without
// controls (percorso 0): one read of the 2,000 codes; against one plain prepared read of the same
// statement, every value of every row kept, and six copies in memory of the rows kept (percorso 1);
// the whole opening, for scale (percorso 2). Counter: the reads of the code table the check tables
// take (one).
void AperturaRU(benchmark::State& State) {
    const TAmbiente* a = Ambienti.Prepara(State);
    if (!a)
        return;
    if (State.range(1) == 2) {
        for (auto _ : State)
            if (!NellaMaschera(CodiceRU, ApriQuadroRU, [] {}))
                return State.SkipWithError("maschera non aperta");
        return;
    }
    std::vector<QList<TInviata>> inviate;
    const bool misurato = NellaMaschera(CodiceRU, ApriQuadroRU, [&] {
        inviate = OsservaIstruzioni(1, [](int) {
            SelezionaCodiceTributo();
            return true;
        });
        if (State.range(1) == 0)
            for (auto _ : State)
                SelezionaCodiceTributo();
    });
    QList<TInviata> letture;
    for (const TInviata& i : inviate.empty() ? QList<TInviata>() : inviate.front())
        if (NominaUnaTabella(i.Testo, {TabellaCodiciRU}, QStringLiteral(" from ")))
            letture << i;
    if (!misurato || letture.isEmpty())
        return State.SkipWithError("maschera non aperta");
    State.counters["letture_tabella"] = double(letture.size());
    if (State.range(1) == 0)
        return;
    QSqlQuery q(QSqlDatabase::database(a->NomeConnessioneDiretta, false));
    q.setForwardOnly(true);
    if (!q.prepare(letture.front().Testo))
        return State.SkipWithError("lettura non preparata");
    for (auto _ : State) {
        if (!q.exec())
            return State.SkipWithError("lettura non riuscita");
        const int colonne = q.record().count();
        std::vector<QVector<QVariant>> righe;
        while (q.next()) {
            QVector<QVariant> riga(colonne);
            for (int c = 0; c < colonne; ++c)
                riga[c] = q.value(c);
            righe.push_back(std::move(riga));
        }
        for (int copia = 0; copia < 6; ++copia) {
            std::vector<QVector<QVariant>> copiate = righe;
            benchmark::DoNotOptimize(copiate.data());
        }
    }
}

// Element 1's ripresa on the RU return of 100 elements. Counter: the statements that read RU's
// table (the other elements' sums: one).
void RipresaRU(benchmark::State& State) {
    const TAmbiente* a = Ambienti.Prepara(State);
    if (!a)
        return;
    const QList<TInviata> inviate = MisuraRipresa(State, *a, CodiceRU, ApriQuadroRU);
    if (!inviate.isEmpty())
        State.counters["letture_elementi"] = double(std::ranges::count_if(inviate, [](const TInviata& i) {
            return NominaUnaTabella(i.Testo, {GetNomeTabellaDaIdRes(IdResRU)}, QStringLiteral(" from "));
        }));
}

// FC's calcolo after the company's result (118) is left, on the mask without controls (percorso
// 0), against the same arithmetic on a plain array (percorso 1).
void CalcoloFC(benchmark::State& State) {
    if (!Ambienti.Prepara(State))
        return;
    if (State.range(1) == 0)
        return CalcoloUscitaCampo(State, CodiceFC, ApriQuadroFC, 118, 10000);
    TValoriFC v{};
    int n = 0;
    for (auto _ : State) {
        v[118] = 10000 + n++ % 100;
        const TValoriFC r = CalcolaFC(v);
        benchmark::DoNotOptimize(r);
    }
}

// One engine at a time owns the program's globals: every run of SQLite first, then PostgreSQL's;
// on each engine the business sections' runs come last, on their own test bed.
void RegistraMisure() {
    for (const TMotoreDB motore : {mdSQLite, mdPostgreSQL}) {
        ConRiferimento(benchmark::RegisterBenchmark("CalcoloRT", CalcoloRT), motore, {0, 2, 1})
            ->Unit(benchmark::kMicrosecond);
        ConRiferimento(benchmark::RegisterBenchmark("RicalcoloRC", RicalcoloRC), motore)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
        auto* rp = benchmark::RegisterBenchmark("RicalcoloRP", RicalcoloRP)->ArgNames({"motore", "elementi"});
        for (const int n : ElementiRP)
            rp->Args({motore, n});
        rp->UseRealTime()->Unit(benchmark::kMillisecond);
        auto* rp3 = benchmark::RegisterBenchmark("RicalcoloRPSezIII", RicalcoloRPSezIII)
                         ->ArgNames({"motore", "elementi", "percorso"});
        for (const int n : ElementiRPSezIII)
            rp3->Args({motore, n, 0})->Args({motore, n, 1});
        rp3->UseRealTime()->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("CascataAnnoRPSezIII", CascataAnnoRPSezIII)
            ->ArgNames({"motore"})
            ->Args({motore})
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("InteressiMutui", InteressiMutui)
            ->ArgNames({"motore"})
            ->Args({motore})
            ->Unit(benchmark::kMicrosecond);
        ConRiferimento(benchmark::RegisterBenchmark("SalvaMutui", SalvaMutui), motore)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
        using TMisura = void (*)(benchmark::State&);
        for (const auto& [nome, misura] : {std::pair<const char*, TMisura>{"TotaliRW", TotaliRW},
                                           std::pair<const char*, TMisura>{"RipresaTR", RipresaTR},
                                           std::pair<const char*, TMisura>{"RipresaRU", RipresaRU}})
            ConRiferimento(benchmark::RegisterBenchmark(nome, misura), motore)->UseRealTime()->Unit(benchmark::kMicrosecond);
        ConRiferimento(benchmark::RegisterBenchmark("AperturaRU", AperturaRU), motore, {0, 1, 2})
            ->UseRealTime()
            ->Unit(benchmark::kMicrosecond);
        for (const auto& [nome, misura] : {std::pair<const char*, TMisura>{"CalcoloRW", CalcoloRW},
                                           std::pair<const char*, TMisura>{"CalcoloFC", CalcoloFC}})
            ConRiferimento(benchmark::RegisterBenchmark(nome, misura), motore)->Unit(benchmark::kMicrosecond);
        auto* rf = benchmark::RegisterBenchmark("RicalcoloRF", RicalcoloRF)->ArgNames({"motore", "moduli", "percorso"});
        for (const int n : ModuliRF)
            rf->Args({motore, n, 0})->Args({motore, n, 1});
        rf->UseRealTime()->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("CatenaPerditePrecedenti", CatenaPerditePrecedenti)
            ->ArgNames({"motore"})
            ->Args({motore})
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
        auto* rh = benchmark::RegisterBenchmark("RicalcoloRHSez3", RicalcoloRHSez3)->ArgNames({"motore", "righe", "percorso"});
        for (const int n : RigheRH)
            rh->Args({motore, n, 0})->Args({motore, n, 1});
        rh->UseRealTime()->Unit(benchmark::kMillisecond);
        auto* rx = benchmark::RegisterBenchmark("RicalcoloRXLM", RicalcoloDichiarazioni)
                       ->ArgNames({"motore", "quadro", "percorso"});
        for (const int q : {0, 1})
            rx->Args({motore, q, 0})->Args({motore, q, 1});
        rx->UseRealTime()->Unit(benchmark::kMillisecond);
        auto* uscita = benchmark::RegisterBenchmark("CalcoloCERR1", CalcoloCERR1)
                           ->ArgNames({"motore", "quadro", "percorso"});
        for (const int q : {0, 1})
            uscita->Args({motore, q, 0})->Args({motore, q, 1});
        uscita->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("PassaggioQuadroH", PassaggioFamiliari)
            ->ArgNames({"motore"})
            ->Args({motore})
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
}

} // namespace

int main(int argc, char** argv) {
    RegistraMisure();
    return EseguiBenchmark(argc, argv, [] {
        Ambienti.Chiudi();
        ChiudiImpresa();
    });
}
