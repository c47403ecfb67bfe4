#include "sections/QuadroRS.h"

#include "sections/PassaggioQuadroH.h"

#include "database/definizioni/LibFileTabelle.h"
#include "database/definizioni/LibResUtils.h"
#include "database/sessione/LibDBNomiCampi.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibEccezioni.h"
#include "framework/LibImporti.h"
#include "framework/LibUtilsMessaggi.h"
#include "masks/LibMaskCtrls.h"
#include "masks/LibMaskFormCampi.h"
#include "sections/LibListeRS.h"
#include "sections/LibModuloQuadro.h"
#include "taxpayers/LibAnagraficaUnica.h"
#include "taxpayers/LibDatiDichiarante.h"
#include "taxpayers/LibLookupMaschere.h"

#include <algorithm>
#include <optional>

namespace LocaliQuadroRS {
using namespace CampiRS;

namespace {

constexpr int IdResRS = 34;
constexpr int IdResPerdite = 4;
constexpr int IdResRN = 19;
constexpr int IdResRF = 27;
constexpr int IdResRD = 30;
constexpr int IdResRG = 32;
constexpr int IdResTotaliRH = 26;

const QString QuadroRF = QStringLiteral("RF");
const QString QuadroRG = QStringLiteral("RG");

// What the ripresa finds for the calcolo. Every ripresa starts from nothing, a refused one
// included, and the frame puts the whole state back when a mask of the section starts: the
// calcolo never works with another taxpayer's figures, nor with those of an earlier ripresa.
struct TRipresaRS {
    // The flagged ACE amounts of RD, RF, RG and the RH totals.
    double TotaleACE = 0;
    double LimiteRN = 0;
    // Sums over the return's other elements (key2 > 1).
    double ACERicevutaAltri = 0, ACE1Altri = 0, ACE2Altri = 0, AnnoPrecedenteAltri = 0;
    // The quotas of the other elements that refer to the same section.
    double AltreQuote = 0;
    // The family members' total share of the RF or RG row; none while no such row was read.
    std::optional<double> TotaleQuoteImpresa;
};

struct TStatoRS {
    // The ripresa reads other tables only once the init routine has made the mask's label.
    bool Inizializzata = false;
    TMaskLabel* Etichetta = nullptr;
    TRipresaRS Ripresa;
} Stato;

double F(int IdMask) {
    return GetMaskFloat(IdMask);
}

double S(int IdMask, double Valore) {
    return ScriviImporto(IdMask, Valore);
}

QString Testo(int IdMask) {
    return GetMaskString(IdMask).trimmed();
}

int ElementoCorrente() {
    return GetMaskInteger(Elemento);
}

void Init() {
    Stato.Etichetta = AddLabelSezione(3, 250, 50, QStringLiteral("*"), 11, 0, -1, clBlu);
    for (const TRigaZFU& r : RigheZFU)
        AddMaskEditButton(r.Codice, 119, ImmagineBottone, QStringLiteral("Elenco"));
    SetMaskVisibleRange(Nascosto, Nascosto, false);
    Stato.Inizializzata = true;
}

// The ACE amount of the return's first row of a section, when that row's ACE box is ticked.
double ACESezione(int IdRes, const QString& Colonna) {
    QVariantList v;
    if (!PrimaRigaDichiarazione(IdRes, {QStringLiteral("flag_ace"), Colonna}, v) || v.isEmpty() ||
        v[0].toString().trimmed().isEmpty())
        return 0;
    return ValoreImporto(v[1]);
}

// Last year's ACE excess of this return, when last year's definitions are stored; false when it
// cannot be known.
bool ACEAnnoPrecedenteLetta(double& Importo) {
    if (!EsisteFileTabella(QStringLiteral("zov-2024-rs.res")))
        return false;
    const QString tabella = GetNomeTabellaDaIdRes(IdResRS, 0, QStringLiteral("zov-2024.inf"));
    // A table defined but not made last year holds nothing to take over: no report.
    if (tabella.isEmpty() || !NomeIdentificatoreValido(tabella) || !UniDB->EsisteTabella(tabella, false))
        return false;
    const QVariant somma = EseguiSQLSumCampo(tabella, QStringLiteral("rs037011"),
                                             SQLConfrontoStr(CampoKey1, 0, PrgConf.CurrDich.CodFiscEsteso), QVariant());
    if (!somma.isValid())
        return false;
    Importo = ValoreImporto(somma);
    return true;
}

// The losses of previous years of this return, positive, the reportable ones never below those
// of the year; false when they cannot be read (no row reads as none).
bool RipresaPerdite() {
    QVariantList v;
    if (!PrimaRigaDichiarazione(IdResPerdite, {QStringLiteral("rf_p_xx"), QStringLiteral("in_f_xx"),
                                               QStringLiteral("rf_i_xx")},
                                v))
        return false;
    const int campi[] = {PerditeRF, PerditeIn, PerditeRiportabili};
    for (int i = 0; i < 3; ++i)
        S(campi[i], std::abs(ValoreImporto(v.value(i))));
    if (F(PerditeRiportabili) < F(PerditeIn))
        S(PerditeIn, F(PerditeRiportabili));
    return true;
}

// The business figures of the section field 900 names: its first row's income, withholdings and
// family members' total share, and the label that shows that share.
void RipresaImpresa(const QString& Quadro) {
    if (Quadro == QuadroRF)
        SetMaskString(Regime, QStringLiteral("1"));
    else if (Quadro == QuadroRG)
        SetMaskString(Regime, QStringLiteral("3"));
    else
        return;
    QVariantList v;
    if (!PrimaRigaDichiarazione(Quadro == QuadroRF ? IdResRF : IdResRG,
                                {Quadro == QuadroRF ? QStringLiteral("f43_2") : QStringLiteral("tot"),
                                 QStringLiteral("f61_4t_05"), QStringLiteral("tot_famili")},
                                v))
        return;
    if (v.isEmpty()) {
        ViewMessaggioStr(QStringLiteral("Elemento di collegamento non trovato!!"), {}, mtWarning);
        return;
    }
    S(RedditoDaRipartire, ValoreImporto(v[0]));
    S(RitenuteDaRipartire, ValoreImporto(v[1]));
    Stato.Ripresa.TotaleQuoteImpresa = ValoreImporto(v[2]);
    SetMaskLabelCaption(Stato.Etichetta, QStringLiteral("Quote dei Familiari indicate nel quadro: ") + Quadro +
                                             QStringLiteral(" = ") + FloatToStr(*Stato.Ripresa.TotaleQuoteImpresa));
}

void EseguiRipresa() {
    TRipresaRS& r = Stato.Ripresa;
    r = {};
    if (!Stato.Inizializzata)
        return;
    SetMaskLabelCaption(Stato.Etichetta, QStringLiteral("*"));
    if (Testo(QuadroRiferimento) == QLatin1String("CM"))
        SetMaskString(QuadroRiferimento, QStringLiteral("LM"));
    if (!Testo(BloccoRipresa).isEmpty()) {
        ViewMessaggioStr(QStringLiteral("La ripresa è stata bloccata dall'utente"), {}, mtWarning);
        return;
    }
    r.TotaleACE = ACESezione(IdResRD, QStringLiteral("rd017001")) + ACESezione(IdResRF, QStringLiteral("f52_2")) +
                      ACESezione(IdResRG, QStringLiteral("g36_2")) + ACESezione(IdResTotaliRH, QStringLiteral("ace"));
    double annoPrecedente = 0;
    if (F(ACEAnnoPrecedente) == 0 && ElementoCorrente() == 1 && ACEAnnoPrecedenteLetta(annoPrecedente) &&
        Testo(ModificaACE).isEmpty())
        S(ACEAnnoPrecedente, annoPrecedente);
    QList<double> somme;
    if (SommeDichiarazione(IdResRN, {QStringLiteral("n1_4")}, somme))
        r.LimiteRN = somme.value(0);
    if (!SommeDichiarazione(IdResRS,
                            {QStringLiteral("rs037006"), QStringLiteral("ace1"), QStringLiteral("ace2"),
                             QStringLiteral("rs037_7_13")},
                            somme, SQLConfrontoInt(CampoKey2, 3, 1)))
        return;
    r.ACERicevutaAltri = somme[0];
    r.ACE1Altri = somme[1];
    r.ACE2Altri = somme[2];
    r.AnnoPrecedenteAltri = somme[3];
    if (!SommeDichiarazione(IdResRS, {QStringLiteral("possesso1"), QStringLiteral("possesso2")}, somme,
                            SQLConfrontoStr(QStringLiteral("quadrodico"), 0, Testo(QuadroRiferimento)) +
                                SQLAnd(SQLConfrontoInt(CampoKey2, 1, ElementoCorrente()))))
        return;
    r.AltreQuote = somme[0] + somme[1];
    if (ElementoCorrente() == 1 && !RipresaPerdite())
        return;
    if (!Testo(QuadroRiferimento).isEmpty())
        RipresaImpresa(Testo(QuadroRiferimento));
}

// The ripresa reports its own failures: it also runs when field 900 or 902 is left, outside the
// frame's guard.
void Ripresa() {
    try {
        EseguiRipresa();
    } catch (const EAbort&) {
        throw;
    } catch (...) {
        SegnalaEccezione(QStringLiteral("doripresaquadrorf"));
    }
}

void QuoteFamiliare(const TFamiliare& M) {
    if (F(M.Quota) <= 0) {
        for (const int c : {M.QuotaReddito, M.QuotaRitenute, M.ACE})
            S(c, 0);
        return;
    }
    S(M.QuotaReddito, CalcolaPercentuale(F(RedditoDaRipartire), F(M.Quota)));
    S(M.QuotaRitenute, CalcolaPercentuale(F(RitenuteDaRipartire), F(M.Quota)));
}

// The rows 1008-1012 and 2008-2012: a, b, c used, d used within what is left, e the rest.
void RigaUtilizzo(int A) {
    const int b = A + 1, c = A + 2, d = A + 3, e = A + 4;
    S(c, std::min(F(c), F(A)));
    if (F(d) > F(A) + F(b) - F(c))
        S(d, F(A) + F(b) - F(c));
    S(e, F(A) + F(b) - (F(d) + F(c)));
}

void CalcoloACE() {
    const TRipresaRS& r = Stato.Ripresa;
    if (ElementoCorrente() == 1) {
        S(ACETotale, F(ACERicevuta) + r.ACERicevutaAltri + F(ACEAnnoPrecedente) + r.AnnoPrecedenteAltri);
        S(ACEAttribuita, F(Familiare1.ACE) + r.ACE1Altri + r.ACE2Altri + F(Familiare2.ACE));
        S(RedditoACE, std::max(0.0, r.TotaleACE));
    }
    const double disponibile = F(ACETotale) - F(ACEAttribuita);
    S(ACEUtilizzata, r.LimiteRN < 0 ? 0 : std::min(disponibile, r.LimiteRN));
    S(ACEUtilizzata, std::min(F(ACEUtilizzata), F(RedditoACE)));
    if (Testo(CedenteACE).isEmpty())
        S(ACERicevuta, 0);
    const bool modificata = !Testo(ModificaACE).isEmpty();
    if (F(ACEDichiarata) != disponibile && !modificata)
        S(ACEDichiarata, disponibile);
    S(ACEResidua, disponibile - F(ACEUtilizzata));
    if (!modificata)
        S(DifferenzaACE, std::max(0.0, F(ACEDichiarata) - disponibile));
}

void CalcoloZFU() {
    for (const TRigaZFU& r : RigheZFU)
        if (!Testo(r.NonSpettante).isEmpty()) {
            S(r.Dipendenti, 0);
            S(r.Reddito, 0);
        }
    double esenzioni = 0, redditi = 0;
    for (const TRigaZFU& r : RigheZFU) {
        S(r.Esenzione, std::min(F(r.Esenzione), std::min(F(r.Reddito), F(r.Dipendenti) * 5000 + 100000)));
        esenzioni += F(r.Esenzione);
        redditi += F(r.Reddito);
    }
    S(TotaleEsenzioniZFU, esenzioni);
    S(TotaleRedditiZFU, redditi);
    for (const TRigaZFU& r : RigheZFU) {
        S(r.Quota, F(r.Esenzione) > 0 ? F(r.Esenzione) / F(TotaleEsenzioniZFU) * F(TotaleRedditiZFU) : 0);
        S(r.Residuo, std::max(0.0, F(r.Importo) - F(r.Quota)));
    }
}

void Calcolo() {
    S(402, std::min(F(402), F(400)));
    S(403, std::min(F(403), F(401)));
    QuoteFamiliare(Familiare1);
    QuoteFamiliare(Familiare2);
    const TRipresaRS& r = Stato.Ripresa;
    if (r.TotaleQuoteImpresa && F(Familiare1.Quota) + r.AltreQuote + F(Familiare2.Quota) > *r.TotaleQuoteImpresa)
        ViewMessaggioStr(QStringLiteral("Il totale quote inserite nei quadri RS è maggiore di quanto indicato nel quadro: ") +
                             Testo(QuadroRiferimento),
                         {}, mtInformation);
    S(Familiare1.DiCui, std::min(F(Familiare1.DiCui), F(Familiare1.QuotaRitenute)));
    S(Familiare2.DiCui, std::min(F(Familiare2.DiCui), F(Familiare2.QuotaRitenute)));
    if (F(PerditeIn) > F(PerditeRiportabili))
        S(PerditeRiportabili, F(PerditeIn));
    if (!Testo(1000).isEmpty())
        S(1006, 0);
    RigaUtilizzo(1008);
    RigaUtilizzo(2008);
    S(3630, F(3616) + F(3618) + F(3620) - F(3622) - F(3624) - F(3626) - F(3628));
    CalcoloACE();
    S(221, std::max(0.0, F(213) - F(217)));
    S(222, std::max(0.0, F(214) - F(218)));
    S(226, std::min(F(226), F(234) * 0.5 / 100));
    S(230, std::min(F(230), F(234) * 5 / 100));
    double totale7410 = F(7400);
    for (int c = 7402; c <= 7409; ++c)
        totale7410 += F(c);
    S(7410, totale7410);
    double totale7420 = 0;
    for (int c = 7412; c <= 7419; ++c)
        totale7420 += F(c);
    S(7420, totale7420);
    CalcoloZFU();
    S(3250, F(3234) + F(3240));
    S(3254, F(3250) + F(3252) - F(Familiare1.Sottratto) - F(Familiare2.Sottratto));
    for (const int c : {4244, 4254, 4268, 4278, 4292, 4302, 4316, 4326, 4340, 4350})
        S(c, F(c - 6) + F(c - 4) - F(c - 2));
}

// Field 900's list: the sections a quota may refer to and the registry card's business section.
void ElencoQuadriRiferimento() {
    CaricaElencoCodici(QuadroRiferimento, ListaQuadriRiferimentoRS);
    if (GetAnagraficaUnica(PrgConf.CurrDich.CodFiscReale) && !AUdati.Cod_quadro.trimmed().isEmpty())
        AddMaskItemComboBox(QuadroRiferimento, AUdati.Cod_quadro.trimmed(), QString());
}

bool CampoCalcolato(int IdMask) {
    for (const int c : {Familiare1.QuotaReddito, Familiare1.QuotaRitenute, Familiare2.QuotaReddito,
                        Familiare2.QuotaRitenute, PerditeRF, PerditeIn, PerditeRiportabili})
        if (c == IdMask)
            return true;
    return false;
}

bool CodiceZFU(int IdMask) {
    return std::any_of(std::begin(RigheZFU), std::end(RigheZFU), [&](const TRigaZFU& r) { return r.Codice == IdMask; });
}

int Ingresso(int IdMask) {
    if (CampoCalcolato(IdMask))
        return 1;
    switch (IdMask) {
    case ACERicevuta:
        return Testo(CedenteACE).isEmpty() ? 1 : 0;
    case QuadroRiferimento:
        ElencoQuadriRiferimento();
        return 0;
    case 4002:
    case 4006:
        SetMaskStringRange(IdMask, QStringLiteral("01/01/2024"), QStringLiteral("31/12/2024"));
        return 0;
    default:
        if (const auto elenco = ElencoCampoRS(IdMask); !elenco.empty())
            CaricaElencoCodici(IdMask, elenco);
        return 0;
    }
}

int GestioneCampo(int IdMask, int Param, TFaseCampo Fase) {
    Q_UNUSED(Param);
    if (Fase == fcIngresso)
        return Ingresso(IdMask);
    if (Fase == fcBottone && CodiceZFU(IdMask)) {
        VediTabella(QStringLiteral("tbgen_2025_zfu"), QStringLiteral("Elenco"), IdMask, 1, 0);
        return 0;
    }
    if (Fase != fcUscita)
        return 0;
    switch (IdMask) {
    case Familiare1.Quota:
    case Familiare2.Quota:
        if (F(Familiare1.Quota) + F(Familiare2.Quota) > 50)
            AvvisoLimiteQuoteFamiliari(mtInformation);
        return 0;
    case QuadroRiferimento:
        if (Testo(QuadroRiferimento).isEmpty())
            ViewMessaggioStr(QStringLiteral("Non è stato indicato nessun quadro di riferimento"), {}, mtWarning);
        Ripresa();
        return 0;
    case BloccoRipresa:
        Ripresa();
        return 0;
    default:
        return 0;
    }
}

TDescrittoreQuadro CreaQuadroRS() {
    TDescrittoreQuadro q;
    q.IdRes = IdResRS;
    q.Varianti = {{QStringLiteral("ZOV"), QStringLiteral("25.4.3"), {19, -IdResRS}, 12}};
    q.NumeroDispatcher = 118;
    // The ACE limit is read from RN: it must be that of the current data.
    q.PrePassi = RicalcolaRNPrima;
    q.AzzeraStato = [] { Stato = {}; };
    q.Routine.Init = Init;
    q.Routine.Ripresa = Ripresa;
    q.Routine.Calcolo = Calcolo;
    q.Routine.GestioneCampo = GestioneCampo;
    // The family members' returns take their part before the element is written.
    q.Routine.ControlloSalvataggio = [] {
        PassaggioQuadroH();
        return 0;
    };
    return q;
}

} // namespace
} // namespace LocaliQuadroRS

const TDescrittoreQuadro& QuadroRS() {
    using namespace LocaliQuadroRS;
    static const TDescrittoreQuadro quadro = CreaQuadroRS();
    return quadro;
}

bool ApriQuadroRS() {
    return ApriQuadro(QuadroRS());
}
