// The recomputations of a return that the program runs on its own: the general chain, the IRPEF
// of the land and buildings after their data changed, the follow-up of some masks, and the
// sections that a path other than their windows wrote.

#include "database/definizioni/LibResUtils.h"
#include "database/lock/LibLockUtils.h"
#include "database/lock/LibPossesso.h"
#include "database/sessione/LibDB.h"
#include "framework/LibGlobals.h"
#include "framework/LibMsgMemoForm.h"
#include "framework/LibUtilsMessaggi.h"
#include "masks/LibMaskForm.h"
#include "platform/Risponditore.h"
#include "program/ColonneFrontespizio.h"
#include "program/Y317Prg.h"
#include "program/Y317Servizi.h"
#include "shell/LibOperazioni.h"
#include "shell/LibDichiarazioniVerificate.h"
#include "shell/LibStatoQuadri.h"

#include <QScopedValueRollback>

#include <algorithm>

namespace {

using TPasso = std::function<bool()> TServiziProgramma::*;

struct TPassoRicalcolo {
    TPasso Passo;
    // The section the step recomputes, named by its title when it fails.
    int IdRes;
};

// Land and buildings feed RN, RN feeds the surcharges, RX and Debiti, and the frontispiece sums up.
const TPassoRicalcolo PassiRicalcoloGenerale[] = {
    {&TServiziProgramma::RicalcolaMascheraTerreni, 50}, {&TServiziProgramma::RicalcolaMascheraFabbricati, 51},
    {&TServiziProgramma::RicalcolaQuadroRN, 19},        {&TServiziProgramma::RicalcolaQuadroRV, 17},
    {&TServiziProgramma::RicalcolaQuadroRX, 36},        {&TServiziProgramma::RicalcolaQuadroDebiti, 28},
    {&TServiziProgramma::RicalcolaMascheraFrontespizio, 3},
};

// The sections the general recalculation computes whole from the others (the frontispiece, RN
// with its advances, RV, Debiti, RX): every section that feeds them marks them when it is saved.
constexpr int QuadriDellaCatena[] = {3, 17, 19, 20, 28, 36};

// The mark the land and building masks leave when they save rows of the return.
QString MarcaImmobiliVariati(const QString& CodFisc) {
    return CodFisc + QStringLiteral("-IMMOBILI-2025.RIC");
}

QString Titolo(int IdRes) {
    const QString titolo = ReadStringRes(IdRes, QStringLiteral("globale"), QStringLiteral("Titolo"), {});
    return titolo.isEmpty() ? QString::number(IdRes) : titolo;
}

// The titles of the sections of the return still marked to be recalculated.
QStringList QuadriDaRicalcolare(const QString& CodFisc) {
    const QString marche = ReadRelazioniQuadri(CodFisc);
    QStringList titoli;
    for (int i = 0; i < marche.size(); ++i)
        if (marche[i] == u'R')
            titoli << Titolo(i + 1);
    return titoli;
}

// The titles of the sections the steps recomputed, and of those whose step failed.
struct TEsitoRicalcolo {
    QStringList Ricalcolati, Falliti;
};

// Every step, with no condition between them: each reports its own failure and the next still
// runs. A step recomputes the rows its section holds for the return, so a section without rows
// (no land, no buildings) was left as it was; the sections recomputed are listed only when asked.
TEsitoRicalcolo EseguiPassiRicalcolo(const QString& CodFisc, bool ElencaRicalcolati) {
    TEsitoRicalcolo esito;
    for (const TPassoRicalcolo& p : PassiRicalcoloGenerale)
        if (!EseguiServizio(p.Passo))
            esito.Falliti << Titolo(p.IdRes);
        else if (ElencaRicalcolati && RigheDichiarante(CodFisc, p.IdRes).value_or(0) > 0)
            esito.Ricalcolati << Titolo(p.IdRes);
    return esito;
}

} // namespace

bool RicalcoloGenerale() {
    if (PrgConf.CurrDich.CodFiscEsteso.isEmpty())
        return false;
    return EseguiPassiRicalcolo(PrgConf.CurrDich.CodFiscEsteso, false).Falliti.isEmpty();
}

std::optional<QStringList> QuadriCalcolatiMancanti(const QString& CodFisc) {
    // RX carries the balances of RN and RV to the F24 hand-over and to the supply.
    constexpr int IdResRN = 19, IdResRX = 36;
    if (!EsisteIdRes(IdResRN) || !EsisteIdRes(IdResRX))
        return QStringList{};
    const std::optional<int> rn = RigheDichiarante(CodFisc, IdResRN);
    if (!rn)
        return std::nullopt;
    if (*rn == 0)
        return QStringList{};
    const std::optional<int> rx = RigheDichiarante(CodFisc, IdResRX);
    if (!rx)
        return std::nullopt;
    return *rx == 0 ? QStringList{Titolo(IdResRX)} : QStringList{};
}

std::optional<QStringList> FirmeMancantiDichiarazione(const QString& CodFisc) {
    const QString tabella = GetNomeTabellaDaIdRes(IdResFrontespizio);
    if (tabella.isEmpty() || CodFisc.isEmpty())
        return QStringList{};
    const TQueryAperta q(
        EseguiQuery(SQLSelect({ColonnaFirmaDichiarante, ColonnaIntermediario, ColonnaFirmaIntermediario}) +
                    SQLFrom(tabella) + SQLWhere(SQLConfrontoStr(QStringLiteral("key1"), 0, CodFisc))));
    if (!q)
        return std::nullopt;
    if (q->IsEmpty())
        return QStringList{};
    q->First();
    return FirmeMancanti(q->Fields(0)->AsString(), q->Fields(1)->AsString(), q->Fields(2)->AsString());
}

QString DichiarazioneSelezionata(const QString& Istruzione) {
    const QString codFisc = PrgConf.CurrDich.CodFiscEsteso;
    if (codFisc.isEmpty())
        ViewMessaggio({PrgConf.SelDich.LabelCaption + QStringLiteral(" non selezionato"), Istruzione}, {},
                      mtInformation);
    return codFisc;
}

void ComandoRicalcolo() {
    const QString codFisc =
        DichiarazioneSelezionata(QStringLiteral("Selezionare la dichiarazione da ricalcolare."));
    if (codFisc.isEmpty())
        return;
    // A verified return is read only: its sections are loaded and left as they are.
    const bool verificata = IsDichiarazioneVerificata(codFisc);
    const TEsitoRicalcolo esito = EseguiPassiRicalcolo(codFisc, !verificata);
    QStringList righe = {QStringLiteral("Ricalcolo terminato.")};
    if (verificata)
        righe << QStringLiteral("La dichiarazione è verificata: nessun quadro è stato modificato.");
    else if (!esito.Ricalcolati.isEmpty())
        righe << QStringLiteral("Quadri ricalcolati:") << esito.Ricalcolati;
    else if (esito.Falliti.isEmpty())
        righe << QStringLiteral("Nessun quadro ricalcolato: la dichiarazione non ha quadri da calcolare.");
    if (!esito.Falliti.isEmpty())
        righe << QStringLiteral("Non è stato possibile ricalcolare:") << esito.Falliti;
    // The sections a step could not bring up to date; after a clean run there are none.
    const QStringList marcati = QuadriDaRicalcolare(codFisc);
    if (!marcati.isEmpty())
        righe << QStringLiteral("Quadri ancora da ricalcolare:") << marcati;
    ViewMessaggio(righe, {}, esito.Falliti.isEmpty() ? mtInformation : mtWarning);
}

void ComandoRicalcoloRPSezIII() {
    constexpr int IdResRPSezIII = 71;
    const QString codFisc =
        DichiarazioneSelezionata(QStringLiteral("Selezionare la dichiarazione da ricalcolare."));
    if (codFisc.isEmpty())
        return;
    // A count that could not be read has been told by the database layer.
    const std::optional<int> spese = RigheDichiarante(codFisc, IdResRPSezIII);
    if (!spese)
        return;
    // Recomputing no row would show nothing at all: the user is told why.
    if (*spese == 0) {
        ViewMessaggio({QStringLiteral("Ricalcolo RP III-A/III-C: nulla da ricalcolare."),
                       QStringLiteral("La dichiarazione ") + codFisc + QStringLiteral(" non ha righe nel ") +
                           Titolo(IdResRPSezIII) + u'.'},
                      {}, mtInformation);
        return;
    }
    EseguiServizio(&TServiziProgramma::RicalcolaQuadroRPSezIII);
}

bool RicalcolaIrpefSeImmobiliVariati() {
    const QString codFisc = PrgConf.CurrDich.CodFiscEsteso;
    if (codFisc.isEmpty())
        return true;
    const QString marca = MarcaImmobiliVariati(codFisc);
    if (!EsisteTraceLog(marca))
        return true;
    bool riuscito = EseguiServizio(&TServiziProgramma::RicalcolaTerreniIrpef);
    riuscito = EseguiServizio(&TServiziProgramma::RicalcolaFabbricatiIrpef) && riuscito;
    riuscito = UpdateStatusSQ(0, codFisc) && riuscito;
    // The sections that follow RN, as the general recalculation orders them: all of them or none,
    // never an RN and Debiti that RV and RX do not match.
    riuscito = EseguiServizio(&TServiziProgramma::RicalcolaQuadroRN) && riuscito;
    riuscito = EseguiServizio(&TServiziProgramma::RicalcolaQuadroRV) && riuscito;
    riuscito = EseguiServizio(&TServiziProgramma::RicalcolaQuadroRX) && riuscito;
    riuscito = EseguiServizio(&TServiziProgramma::RicalcolaQuadroDebiti) && riuscito;
    // RN and its followers change nothing on a verified return: the mark stays, so that their totals are
    // brought up to date once the return can be written again; a failed step is retried the same way.
    if (riuscito && !IsDichiarazioneVerificata(codFisc))
        return CancellaTraceLog(marca);
    return riuscito;
}

bool RicalcolaImmobiliVariati() {
    if (PrgConf.CurrDich.CodFiscEsteso.isEmpty())
        return true;
    const bool irpef = RicalcolaIrpefSeImmobiliVariati();
    return EseguiServizio(&TServiziProgramma::RicalcolaSeImmobiliVariati, PrgConf.CurrDich.CodFiscEsteso) && irpef;
}

bool SeguitoChiusuraMaschera(int IdRes) {
    switch (IdRes) {
    case 7:
        return EseguiServizio(&TServiziProgramma::RicalcoloQuotaEsenteRC);
    case 50:
        return RicalcolaIrpefSeImmobiliVariati();
    case 51:
        return RicalcolaImmobiliVariati();
    default:
        return true;
    }
}

qint32 DopoChiusuraMaschera(qint32 IdRes) {
    SeguitoChiusuraMaschera(IdRes);
    return 0;
}

namespace {

// The return of CodFisc is the current one while the object lives, then the one before it again.
class TDichiarazioneCorrenteDurante {
public:
    explicit TDichiarazioneCorrenteDurante(const QString& CodFisc) : FPrecedente(PrgConf.CurrDich) {
        if (CodFisc.compare(FPrecedente.CodFiscEsteso, Qt::CaseInsensitive) == 0)
            return;
        PrgConf.CurrDich.CodFiscEsteso = CodFisc;
        PrgConf.CurrDich.CodFiscReale = EstraiCodFiscReale(CodFisc);
        PrgConf.CurrDich.Cognome.clear();
        PrgConf.CurrDich.Nome.clear();
        PrgConf.CurrDich.Elemento = 0;
        PrgConf.CurrDich.CodFiscConiuge.clear();
    }
    ~TDichiarazioneCorrenteDurante() { PrgConf.CurrDich = FPrecedente; }
    TDichiarazioneCorrenteDurante(const TDichiarazioneCorrenteDurante&) = delete;
    TDichiarazioneCorrenteDurante& operator=(const TDichiarazioneCorrenteDurante&) = delete;

private:
    const TPrgConfCurrDich FPrecedente;
};

// Each text said once, its lines indented under the return's heading.
QStringList RigheAvvisi(const QList<TAvvisoRaccolto>& Avvisi) {
    QStringList testi, righe;
    for (const TAvvisoRaccolto& a : Avvisi) {
        const QString testo = (a.Contesto.isEmpty() ? QString() : a.Contesto + QStringLiteral(": ")) +
                              a.Richiesta.Testo.trimmed();
        if (testi.contains(testo))
            continue;
        testi << testo;
        for (const QString& l : testo.split(u'\n'))
            if (!l.trimmed().isEmpty())
                righe << QStringLiteral("    ") + l.trimmed();
    }
    return righe;
}

} // namespace

bool CalcolaQuadroRiportato(int IdRes) {
    const QString tabella = GetNomeTabellaDaIdRes(IdRes);
    if (tabella.isEmpty() || !UniDB->EsisteTabella(tabella, false))
        return true;
    // A verified return took nothing over: it is left as it was verified.
    const TQueryAperta chiavi(EseguiQuery(QStringLiteral("select distinct key1 ") + SQLFrom(tabella) +
                                              SQLWhere(CondizioneNonVerificata(tabella + QStringLiteral(".key1"))) +
                                              SQLOrderBy({QStringLiteral("key1")}),
                                          false, {}, false));
    if (!chiavi)
        return false;
    TEsitoQuadriScritti esito;
    for (chiavi->First(); !chiavi->Eof(); chiavi->Next())
        esito.Aggiungi(CalcolaQuadriScritti(chiavi->Fields(0)->AsString().trimmed(), {IdRes}));
    if (esito.Vuoto())
        return true;
    QStringList righe;
    for (const auto& [titolo, parte] :
         {std::pair{QStringLiteral("Dati riportati con quadri non calcolati, segnati \"Da ricalcolare\":"),
                    &esito.NonCalcolati},
          std::pair{QStringLiteral("Avvisi del calcolo dei quadri riportati:"), &esito.Avvisi}})
        if (!parte->isEmpty())
            righe << (righe.isEmpty() ? QStringList{} : QStringList{QString()}) << titolo << QString() << *parte;
    ViewMsgMemoList(&righe, QStringLiteral("Attenzione"));
    return esito.NonCalcolati.isEmpty();
}

namespace {

bool DellaCatena(int IdRes) {
    return std::find(std::begin(QuadriDellaCatena), std::end(QuadriDellaCatena), IdRes) != std::end(QuadriDellaCatena);
}

// The sections whose computed rows the computation of IdRes reads.
QList<int> QuadriLetti(int IdRes) {
    QList<int> letti;
    if (ServizioDisponibile(ServiziProgramma().QuadriLettiDalCalcolo) &&
        !EseguiServizio(&TServiziProgramma::QuadriLettiDalCalcolo, IdRes, letti))
        letti.clear();
    return letti;
}

// The sections of Quadri that a path's computation computes, once each: not those the general
// recalculation computes whole; then, whatever the path wrote, the frontispiece, whose save signs
// the return and ticks the boxes of the sections filled (it reads them all: it comes last). A
// section comes after the sections its computation reads, as the user saves those first; the
// others by their number.
QList<int> QuadriDaCalcolare(const QList<int>& Quadri) {
    QList<int> scritti;
    for (const int q : Quadri)
        if (!scritti.contains(q) && !DellaCatena(q) && q != IdResFrontespizio)
            scritti << q;
    std::sort(scritti.begin(), scritti.end());
    QList<int> quadri, inCorso;
    const std::function<void(int)> aggiungi = [&](int q) {
        if (quadri.contains(q) || inCorso.contains(q))
            return;
        inCorso << q;
        for (const int letto : QuadriLetti(q))
            if (scritti.contains(letto))
                aggiungi(letto);
        quadri << q;
    };
    // One section has no order to keep.
    if (scritti.size() == 1)
        quadri = scritti;
    for (const int q : std::as_const(scritti))
        aggiungi(q);
    if (!Quadri.isEmpty())
        quadri << IdResFrontespizio;
    return quadri;
}

// The rows of the return in the section IdRes: a section in ConRighe holds some without asking.
std::optional<int> RigheNote(const QString& CodFisc, int IdRes, const QList<int>& ConRighe) {
    return ConRighe.contains(IdRes) ? std::optional<int>(1) : RigheDichiarante(CodFisc, IdRes);
}

// The frontispiece computed as its save computes it, on a return it holds a row for.
bool CalcolaFrontespizio(const QString& CodFisc, const QList<int>& ConRighe) {
    const std::optional<int> righe = RigheNote(CodFisc, IdResFrontespizio, ConRighe);
    return righe && (*righe == 0 || EseguiServizio(&TServiziProgramma::RicalcolaMascheraFrontespizio));
}

// A block of lines of the return, under its heading; nothing without lines.
QStringList BloccoDichiarante(const QString& CodFisc, const QStringList& Righe) {
    return Righe.isEmpty() ? QStringList{} : QStringList{QStringLiteral("Dichiarante: ") + CodFisc} + Righe;
}

} // namespace

TEsitoQuadriScritti CalcolaQuadriScritti(const QString& CodFisc, const QList<int>& Quadri) {
    return CalcolaQuadriScrittiConRighe(CodFisc, Quadri, {});
}

TEsitoQuadriScritti CalcolaQuadriScrittiConRighe(const QString& CodFisc, const QList<int>& Quadri,
                                                 const QList<int>& ConRighe) {
    if (CodFisc.isEmpty())
        return {};
    const QList<int> quadri = QuadriDaCalcolare(Quadri);
    // Without the libraries of the sections there is nothing that computes them.
    if (quadri.isEmpty() || !ServizioDisponibile(ServiziProgramma().CalcolaQuadroScritto))
        return {};
    // A verified return is read only: nothing of it is computed, and that is said, not passed over.
    if (IsDichiarazioneVerificata(CodFisc))
        return {BloccoDichiarante(CodFisc, {QStringLiteral("La dichiarazione è verificata: i quadri importati non sono "
                                                           "stati calcolati. Togliere la spunta \"Verificata\" ed "
                                                           "eseguire il ricalcolo.")}),
                {}};
    QList<int> falliti;
    QList<TAvvisoRaccolto> avvisi;
    // The section each message was said for, by its place among the messages.
    QList<int> avvisiDi;
    {
        const TDichiarazioneCorrenteDurante corrente(CodFisc);
        QString quadro;
        // The caller's window shows the run's progress; a hidden mask's own progress window would
        // open over it, once per section, and stay blank while the computation holds the screen.
        const QScopedValueRollback senzaAvanzamento(PrgConf.ShowProgressMaskForm, false);
        // Nobody need stay at the keyboard: what the computations say goes into the caller's message.
        const TRaccoltaAvvisi raccolta([&quadro] { return quadro; });
        const auto passo = [&](int q, const std::function<bool()>& Calcola) {
            quadro = Titolo(q);
            const bool riuscito = Calcola();
            while (avvisiDi.size() < raccolta.Avvisi().size())
                avvisiDi << q;
            if (!riuscito && !falliti.contains(q))
                falliti << q;
            return riuscito;
        };
        QList<int> calcolati;
        for (const int q : quadri) {
            if (q == IdResFrontespizio)
                continue;
            const std::optional<int> righe = RigheNote(CodFisc, q, ConRighe);
            if (righe && *righe == 0)
                continue;
            if (passo(q, [&] { return righe && EseguiServizio(&TServiziProgramma::CalcolaQuadroScritto, q); }))
                calcolati << q;
        }
        // What the program does when those windows close, once every section is computed.
        for (const int q : std::as_const(calcolati))
            passo(q, [q] { return SeguitoChiusuraMaschera(q); });
        if (quadri.contains(IdResFrontespizio))
            passo(IdResFrontespizio, [&] { return CalcolaFrontespizio(CodFisc, ConRighe); });
        avvisi = raccolta.Avvisi();
    }
    // What a section not computed said is why it was not; what one computed said is a warning.
    QList<TAvvisoRaccolto> rifiuti, segnalazioni;
    for (qsizetype i = 0; i < avvisi.size(); ++i)
        (falliti.contains(avvisiDi.value(i)) ? rifiuti : segnalazioni) << avvisi[i];
    QStringList nonCalcolati;
    if (!falliti.isEmpty()) {
        QStringList titoli;
        for (const int q : std::as_const(falliti))
            titoli << Titolo(q);
        nonCalcolati << QStringLiteral("Quadri non calcolati, restano da ricalcolare: ") + titoli.join(QStringLiteral(", "));
        // Never a computed-looking return: the sections stay red until they are computed.
        if (!SegnaQuadriDaRivedere(CodFisc, falliti))
            nonCalcolati << QStringLiteral("Non è stato possibile segnarli \"Da ricalcolare\" nello stato di compilazione.");
        nonCalcolati += RigheAvvisi(rifiuti);
    }
    return {BloccoDichiarante(CodFisc, nonCalcolati), BloccoDichiarante(CodFisc, RigheAvvisi(segnalazioni))};
}

// Each table locked once for the run: the lock store is the one place every workstation waits on.
// The locks are given back after the masks that took them are freed.
struct TSerieCalcoloQuadri::TParti {
    TSerieLockTabelle Lock;
    TSerieMaschereRicalcolo Maschere;
};

TSerieCalcoloQuadri::TSerieCalcoloQuadri() : FParti(std::make_unique<TParti>()) {}

TSerieCalcoloQuadri::~TSerieCalcoloQuadri() = default;

TEsitoQuadriScritti CalcolaQuadriScrittiInSerie(const QMap<QString, QList<int>>& Quadri,
                                        const std::function<bool(int Fatti, int Totale)>& Avanza) {
    const int totale = int(Quadri.size());
    // The returns' holders looked up once.
    const TSerieCalcoloQuadri serie;
    std::optional<TScritturaDichiarazioni> scrittura(std::in_place, Quadri.keys());
    // A return held by another workstation is refused by its own sections, each said as it is met.
    if (!scrittura->Concessa())
        scrittura.reset();
    // The returns held for the run are verified by no one meanwhile: their marks are read once.
    std::optional<TVerificheLette> verifiche;
    if (scrittura)
        verifiche.emplace(Quadri.keys());
    TEsitoQuadriScritti esito;
    int fatti = 0;
    for (auto i = Quadri.cbegin(); i != Quadri.cend(); ++i, ++fatti) {
        if (Avanza && !Avanza(fatti, totale)) {
            QStringList sospese;
            for (auto j = i; j != Quadri.cend(); ++j)
                if (const QList<int> quadri = QuadriDaCalcolare(j.value());
                    !quadri.isEmpty() && !IsDichiarazioneVerificata(j.key()))
                    sospese << (SegnaQuadriDaRivedere(j.key(), quadri)
                                    ? j.key()
                                    : j.key() + QStringLiteral(" (non è stato possibile segnarla \"Da ricalcolare\")"));
            if (!sospese.isEmpty())
                esito.Aggiungi({QStringList{QStringLiteral("Calcolo dei quadri interrotto: i quadri importati di "
                                                           "queste dichiarazioni non sono stati calcolati e restano "
                                                           "da ricalcolare:")} +
                                    sospese,
                                {}});
            return esito;
        }
        esito.Aggiungi(CalcolaQuadriScritti(i.key(), i.value()));
    }
    return esito;
}
