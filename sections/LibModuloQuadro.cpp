#include "sections/LibModuloQuadro.h"

#include "database/sessione/LibDBValori.h"
#include "framework/LibEccezioni.h"
#include "framework/LibUtilsMessaggi.h"
#include "masks/LibDistinteForm.h"
#include "masks/LibMaskForm.h"
#include "masks/LibMaskFormCampi.h"
#include "program/Y317Servizi.h"
#include "taxpayers/LibAnagraficaUnica.h"
#include "taxpayers/LibDatiDichiarante.h"

std::function<std::optional<double>()> CalcoloAliquotaMedia;

const TVarianteQuadro& TDescrittoreQuadro::Variante() const {
    for (const TVarianteQuadro& v : Varianti)
        if (v.Sigla == PrgConf.AppInfo.Sigla)
            return v;
    return Varianti.front();
}

namespace LocaliLibModuloQuadro {
namespace {

// A failed ripresa leaves what it had written and skips the rest; a run the user stopped goes on
// unwinding.
void RipresaProtetta(const TRoutineQuadro& R) {
    try {
        R.Ripresa();
    } catch (const EAbort&) {
        throw;
    } catch (...) {
        SegnalaEccezione(QStringLiteral("doripresa"));
    }
}

// The saves of a computation without the window that its checks refused, counted over the run: a
// computation knows its own refusal by the count it started with, whatever it computed inside it.
int SalvataggiRifiutati = 0;

// A section computed without its window is saved only as its window's save saves it: what leaving
// a field refuses in the values it was given (a user typing them is refused there), then the
// section's own checks, each said in its own words. 2 refuses the save.
int ControlliSalvataggio(const TRoutineQuadro& R) {
    const QList<QStringList> rifiuti = ValoriRifiutatiMaschera();
    for (const QStringList& r : rifiuti)
        ViewMessaggio(r, {}, mtWarning);
    const int esito = !rifiuti.isEmpty() ? 2 : R.ControlloSalvataggio ? R.ControlloSalvataggio() : 0;
    if (esito == 2)
        ++SalvataggiRifiutati;
    return esito;
}

template <typename F, typename... A> void Esegui(const F& Routine, A... Argomenti) {
    if (Routine)
        Routine(Argomenti...);
}

// With the save's checks (ConControlli) for a section whose values came without its window.
qint32 InstradaEvento(const TDescrittoreQuadro& Q, quint32 Msg, qint32 wParam, qint32 lParam, bool ConControlli) {
    const TRoutineQuadro& r = Q.Routine;
    switch (Msg) {
    case MSG_INIT_MASK_FORM:
        Esegui(Q.AzzeraStato);
        Esegui(r.Init);
        return 0;
    case MSG_AFTER_INIT_MASK_FORM:
        Esegui(r.DopoInit);
        return 0;
    case MSG_ON_ENTER: case MSG_ON_EXIT: case MSG_ON_KEY_DOWN: case MSG_ON_CLICK_EDIT_BUTTON: case MSG_ON_CLICK:
        // The entering phase carries no parameter.
        return r.GestioneCampo ? r.GestioneCampo(wParam, Msg == MSG_ON_ENTER ? 0 : lParam, TFaseCampo(Msg - MSG_ON_ENTER))
                               : 0;
    case MSG_ON_CLOSEUP:
        Esegui(r.Chiusura, int(wParam));
        return 0;
    case MSG_ON_SAVE_DB:
        return r.ControlloSalvataggio ? r.ControlloSalvataggio() : 0;
    case MSG_ON_SAVE_DB_RICALCOLO:
        return ConControlli ? ControlliSalvataggio(r) : 0;
    case MSG_ON_DELETE_DB:
        Esegui(r.Cancellazione);
        return 0;
    case MSG_ON_AFTER_SAVE_DB:
        if (r.DopoScrittura && !r.DopoScrittura())
            return 2;
        return r.DopoSalvataggio ? r.DopoSalvataggio() : 0;
    case MSG_ON_AFTER_SAVE_DB_RICALCOLO:
        return r.DopoScrittura && !r.DopoScrittura() ? 2 : 0;
    case MSG_ON_QUADRO_VUOTO:
        return Q.Calcolato ? 1 : 0;
    case MSG_ON_AFTER_DELETE_DB:
        Esegui(r.DopoCancellazione);
        return 0;
    case MSG_ON_MENU:
        Esegui(r.Menu, int(wParam));
        return 0;
    case MSG_SETUP_CAMPI:
        Esegui(r.Setup);
        return 0;
    case MSG_DORIPRESA:
        if (r.Ripresa)
            RipresaProtetta(r);
        return 0;
    case MSG_CALCOLO:
        Esegui(r.Calcolo);
        return 0;
    default:
        return 0;
    }
}

// The business sections: the registry card must name the section.
bool ConsentitoDalCodiceQuadroImpresa(const QString& Codice) {
    const QString codiceCarta =
        GetAnagraficaUnica(PrgConf.CurrDich.CodFiscReale) ? AUdati.Cod_quadro : QString();
    if (codiceCarta == Codice)
        return true;
    // RG's own message has always ended without the closing quotation mark.
    QString testo = QStringLiteral("Per avere accesso al quadro compilare il campo \"codice quadro impresa\" in "
                                   "\"altri dati anagrafici");
    if (Codice != QLatin1String("RG"))
        testo += u'"';
    ViewMessaggioStr(testo, {}, mtWarning);
    return false;
}

} // namespace
} // namespace LocaliLibModuloQuadro

namespace LocaliLibModuloQuadro {
namespace {

THandleEventCallBack Callback(const TDescrittoreQuadro& Quadro, bool ConControlli) {
    return [&Quadro, ConControlli](quint32 Msg, qint32 wParam, qint32 lParam, THandleEventParams&) {
        return InstradaEvento(Quadro, Msg, wParam, lParam, ConControlli);
    };
}

// The taxpayer's rows recomputed and saved on a hidden mask; with ConControlli, each only where the
// window's save checks take it: false when they refused one.
bool Ricalcola(const TDescrittoreQuadro& Quadro, bool ConControlli) {
    const TVarianteQuadro& v = Quadro.Variante();
    const bool conVersione = Quadro.RicalcoloConVersione;
    const int rifiutati = SalvataggiRifiutati;
    return CreateMaskForm(Quadro.IdRes, {}, conVersione ? v.Versione : QString(), Callback(Quadro, ConControlli),
                          v.Dipendenze, conVersione ? v.IndiceIstruzioni : 0, 0, false, true) &&
           SalvataggiRifiutati == rifiutati;
}

} // namespace
} // namespace LocaliLibModuloQuadro

THandleEventCallBack CallbackQuadro(const TDescrittoreQuadro& Quadro) {
    return LocaliLibModuloQuadro::Callback(Quadro, false);
}

bool ApriQuadro(const TDescrittoreQuadro& Quadro) {
    using namespace LocaliLibModuloQuadro;
    if (!Quadro.CodiceQuadroImpresa.isEmpty() && !ConsentitoDalCodiceQuadroImpresa(Quadro.CodiceQuadroImpresa))
        return false;
    if (Quadro.PrePassi && !Quadro.PrePassi())
        return false;
    const TVarianteQuadro& v = Quadro.Variante();
    return CreateMaskForm(Quadro.IdRes, {}, v.Versione, CallbackQuadro(Quadro), v.Dipendenze, v.IndiceIstruzioni, 0,
                          true, false);
}

bool RicalcolaQuadro(const TDescrittoreQuadro& Quadro) {
    return LocaliLibModuloQuadro::Ricalcola(Quadro, false);
}

bool CalcolaQuadroScritto(const TDescrittoreQuadro& Quadro) {
    const TRoutineQuadro& r = Quadro.Routine;
    if (!r.Ripresa && !r.Calcolo && !r.DopoScrittura && !Quadro.SeguitoCalcolo)
        return true;
    if (Quadro.PrePassi && !Quadro.PrePassi())
        return false;
    return LocaliLibModuloQuadro::Ricalcola(Quadro, true) && (!Quadro.SeguitoCalcolo || Quadro.SeguitoCalcolo());
}

void AggiornaBottoniDistinte(const QList<int>& IdMask) {
    for (const int id : IdMask)
        AggiornaBottoneDistinta(id, QString::number(id), IdMaskCollegamentoDistinte);
}

bool SommaPerditeDichiarazione(const QStringList& Colonne, double& Totale) {
    constexpr int IdResPerdite = 4;
    Totale = 0;
    bool riuscito = false;
    const TQueryAperta q = RigheDichiarazione(IdResPerdite, Colonne, riuscito);
    if (q && q->RecordCount() > 0)
        for (const QString& c : Colonne)
            Totale += ValoreImporto(GetValoreCampo(q.get(), 1, c, 0));
    return riuscito;
}

bool RicalcolaRNPrima() {
    if (const auto& ricalcola = ServiziProgramma().RicalcolaQuadroRN)
        ricalcola();
    return true;
}

void AvvisoLimiteQuoteFamiliari(TMsgDlgType Tipo) {
    ViewMessaggio({QStringLiteral("Il Totale Quote Familiari non può essere superiore al 49%"),
                   QStringLiteral("Eccetto per le Imprese Coniugali,che possono raggiungere"),
                   QStringLiteral("il 50%.")},
                  {}, Tipo);
}

double ScriviImporto(int IdMask, double Valore) {
    SetMaskFloat(IdMask, Valore);
    return GetMaskFloat(IdMask);
}

int GestioneCampoDistinta(int IdMask, TFaseCampo Fase, const QString& Rigo, int Collegamento) {
    const QString rigo = Rigo.isEmpty() ? QString::number(IdMask) : Rigo;
    if (Fase == fcUscita && GetCountDistinte(rigo, Collegamento) > 0 &&
        GetTotaleDistinte(rigo, Collegamento) != GetMaskFloat(IdMask)) {
        ViewMessaggioStr(QStringLiteral("L'importo è diverso da quanto indicato nella distinta, modificare la distinta"),
                         {}, mtInformation);
        SetFocusMaskObj(IdMask);
    } else if (Fase == fcBottone) {
        ApriDistinta(IdMask, rigo, Collegamento);
    }
    return 0;
}

void TTestiControllo::Avviso(const QString& Testo) {
    FAvvisi += Testo + QStringLiteral("\n\r");
}

void TTestiControllo::Errore(const QString& Testo) {
    FErrori += Testo + QStringLiteral("\n\r");
}

int TTestiControllo::Mostra() const {
    if (!FAvvisi.isEmpty())
        ViewMessaggioStr(FAvvisi, {}, mtInformation);
    if (FErrori.isEmpty())
        return 0;
    ViewMessaggioStr(FErrori, {}, mtError);
    return 2;
}
