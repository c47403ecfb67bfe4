/*
 * Turns the description of a business section into the routines of its descriptor, with the
 * amounts themselves kept in the fields of the current mask. Ripresa loads the losses and RS
 * amounts into fields and puts the ISA flags, the abatement and the CP amounts into Stato, which
 * Calcolo and the field handler then read. Calcolo is a fixed chain: each step reads fields
 * written by earlier ones, L passes from the arrangement to the reduced income, and P from there
 * to the net income. Stato is one object shared by the descriptors made here, so it has to be
 * reset when a mask starts.
 */
#include "sections/LibQuadriImpresa.h"

#include "computation/y317CalcoloCampione.h"
#include "database/definizioni/LibResUtils.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibImporti.h"
#include "framework/LibUtilsMessaggi.h"
#include "masks/LibMaskCtrls.h"
#include "masks/LibMaskFormCampi.h"
#include "sections/LibListeRFRG.h"
#include "shell/LibStatoQuadri.h"
#include "taxpayers/LibAnagraficaUnica.h"
#include "taxpayers/LibDatiDichiarante.h"

#include <algorithm>

namespace LocaliLibQuadriImpresa {
using namespace CampiImpresa;

namespace {

constexpr int IdResCP = 48;
constexpr int IdResRS = 34;

// What the ripresa finds for the field handler and the calcolo of the mask being shown.
struct TStatoImpresa {
    // Created by Init and written by Ripresa; the reset of the state sets it back to null, so Init
    // must run between the two.
    TMaskLabel* Etichetta = nullptr;
    bool ISA = false;
    bool Parametri = false;
    // Stays 0 on elements after the first, so that the abatement is counted once.
    double Abbattimento = 0;
    bool CP = false;
    double CP001003 = 0;
    double CP007004 = 0;
} Stato;

double F(int IdMask) {
    return GetMaskFloat(IdMask);
}

// The field keeps the rounded amount, so a later F of the same field reads that and not the value
// passed here.
double S(int IdMask, double Valore) {
    return ScriviImporto(IdMask, Valore);
}

double Somma(const QList<int>& Campi) {
    double s = 0;
    for (const int c : Campi)
        s += F(c);
    return s;
}

int Elemento() {
    return GetMaskInteger(CampiImpresa::Elemento);
}

void Init(const TQuadroImpresa& Q) {
    Stato.Etichetta = AddLabelSezione(1, 10, 65, QString(), 9, 0, -1, clBlu);
    SetStatoSezioni({2}, csEspansa, vsNascosta, tsTitoloVisibile);
    SetMaskVisible(Q.CampiNascosti, false);
    if (Q.TitolareAllInit)
        S(Q.Titolare, 100);
    AddMaskEditButton(ImportoDaISA, TastoBottoneCampo, ImmagineRipresa, QStringLiteral("Ripresa"));
    AddMaskEditButton(AliquotaMedia, TastoBottoneCampo, -1,
                      QStringLiteral("Calcolo Aliquota Media (dati ripresi da dichiarazione IVA)"));
}

// The registry is looked up first, and the activity code is written only when the lookup succeeds.
void Setup(const TQuadroImpresa& Q) {
    if (GetAnagraficaUnica(PrgConf.CurrDich.CodFiscReale) &&
        (Q.AttivitaSempre || GetMaskString(Attivita).isEmpty()))
        SetMaskString(Attivita, AUdati.Cod_attivita);
}

// The CP amounts of the return's own row; none without a row, so that another return's amounts
// never stay from an earlier load.
void LeggiCP() {
    Stato.CP = EsistonoImportiQuadroCP();
    QVariantList valori;
    // Zeroed before the read, so that a failed read or a missing row leaves 0. The values come
    // back in the order of the columns asked for, hence index 2 for cp007004.
    Stato.CP001003 = Stato.CP007004 = 0;
    if (PrimaRigaDichiarazione(IdResCP, {QStringLiteral("cp001003"), QStringLiteral("cp007001"),
                                         QStringLiteral("cp007004")},
                               valori) &&
        valori.size() == 3) {
        Stato.CP001003 = ValoreImporto(valori[0]);
        Stato.CP007004 = ValoreImporto(valori[2]);
    }
}

// The losses the losses mask assigns to this section, of the return's own row; false when the
// table cannot be read.
bool LeggiPerdite(const TQuadroImpresa& Q, double& Perdite) {
    // Builds fourteen names: for a section letter k they run from util_k_02 to util_k_07 and
    // util_k_xx, then from xxutil_k_2 to xxutil_k_7 and xxutil_k_x.
    const QString l = Q.ColonnePerdite;
    QStringList colonne;
    for (const char* anno : {"02", "03", "04", "05", "06", "07", "xx"})
        colonne << QStringLiteral("util_") + l + u'_' + QLatin1String(anno);
    for (const char* anno : {"2", "3", "4", "5", "6", "7", "x"})
        colonne << QStringLiteral("xxutil_") + l + u'_' + QLatin1String(anno);
    return SommaPerditeDichiarazione(colonne, Perdite);
}

void Ripresa(const TQuadroImpresa& Q) {
    SetStatoSezioni({Q.SezioneModuliSuccessivi}, csEspansa, Elemento() != 1 ? vsVisibile : vsNascosta,
                    tsTitoloVisibile);
    CosaHoBarratoParametriOStudiFRD(PrgConf.CurrDich.CodFiscReale, Stato.ISA, Stato.Parametri);
    SetMaskLabelCaption(Stato.Etichetta, Stato.ISA ? QStringLiteral("Il dichiarante ha barrato la casella \"ISA\" nel "
                                                                    "frontespizio")
                                                   : QStringLiteral(" "));
    Stato.Abbattimento = Elemento() == 1 ? AbbattimentoReddito(Q.CodiceAbbattimento) : 0;
    LeggiCP();
    // Cleared first: if the losses table cannot be read the field stays at 0, and the routine ends
    // before any RS amount is taken over.
    S(Q.Perdite, 0);
    double perdite = 0;
    if (!LeggiPerdite(Q, perdite))
        return;
    S(Q.Perdite, perdite);
    // Each unticked box lets its fields be overwritten from RS at every ripresa; a ticked one
    // keeps what they hold.
    for (const TRipresaRS& r : Q.RipreseRS)
        if (GetMaskString(r.Casella).isEmpty())
            for (const auto& [campo, colonna] : r.Campi)
                S(campo, recuperors(Q.Sigla, colonna));
}

// The family members' share leads: 30 gives the holder 70. A holder's share of 0 is read as a
// reset, which clears the family share and brings the holder back to 100.
void CalcolaQuote(const TQuadroImpresa& Q) {
    if (F(Q.Titolare) == 0)
        S(Q.Familiari, 0);
    S(Q.Titolare, 100 - F(Q.Familiari));
}

// The result after the amounts added and subtracted and the arrangement; its effect in 970.
// Answers L, the result without the arrangement.
double CalcolaConcordato(const TQuadroImpresa& Q) {
    S(TotaleAumenti, F(Aumento1) + F(Aumento2));
    S(TotaleRiduzioni, F(Riduzione1) + F(Riduzione2));
    // The minimum may not exceed the two increases: with 100 and 50, a minimum of 200 becomes 150.
    const auto limitaMinimo = [] {
        if (F(Minimo) > F(Aumento1) + F(Aumento2))
            S(Minimo, F(Aumento1) + F(Aumento2));
    };
    if (Q.MinimoLimitatoPrima)
        limitaMinimo();
    // L without the arrangement: 1000 + 150 - 300 = 850, raised to 900 by a minimum of 900.
    double l = F(Risultato) + F(TotaleAumenti) - F(TotaleRiduzioni);
    if (F(Minimo) != 0 && l < F(Minimo))
        l = F(Minimo);
    // Code 1 stands for column 3A, 2 for column 3B and 3 for both; empty and "0" count as no code.
    const QString codice = GetMaskString(Q.CPBCodice).trimmed();
    const bool codice13 = codice == QLatin1String("1") || codice == QLatin1String("3");
    const bool codice23 = codice == QLatin1String("2") || codice == QLatin1String("3");
    const bool codicePresente = !codice.isEmpty() && codice != QLatin1String("0");
    // Column 3A takes the place of the first increase when it is positive, or when the code names
    // it even if the column is 0. Column 3B does the same for the second increase, and the further
    // amount replaces the total reductions as soon as any code is present.
    const double h = F(Q.CPB3A) > 0 || codice13 ? F(Q.CPB3A) : F(Aumento1);
    const double g = F(Q.CPB3B) > 0 || codice23 ? F(Q.CPB3B) : F(Aumento2);
    const double f = F(Q.CPBUlteriore) > 0 || codicePresente ? F(Q.CPBUlteriore) : F(TotaleRiduzioni);
    const bool minimoOImporto = F(Minimo) != 0 || F(Q.CPBImporto) != 0;
    // E is the result with the arrangement. Its floor is the minimum plus the arrangement's
    // amount: 1000 + 150 - 300 = 850 becomes 900 with a minimum of 200 and an amount of 700.
    double e = F(Risultato) + h + g - f;
    if (minimoOImporto && F(Minimo) + F(Q.CPBImporto) > e)
        e = F(Minimo) + F(Q.CPBImporto);
    const bool concordato = F(Q.CPB3A) != 0 || F(Q.CPB3B) != 0 || F(Q.CPBImporto) != 0 || F(Q.CPBUlteriore) != 0 ||
                            codicePresente;
    S(Q.Reddito, concordato ? e : l);
    // The part of the reductions that the floor cancelled. With result 1000, increases 150,
    // reductions 300 and income raised from 850 to 900, it is 300 - (1150 - 900) = 50; it is 0
    // where the floor did not act. The income field must already be written, as it is read back
    // here.
    const double d = F(Minimo) > 0 ? F(TotaleRiduzioni) - (F(Risultato) + F(TotaleAumenti) - F(Q.Reddito)) : 0;
    const double c = minimoOImporto ? f - (F(Risultato) + h + g - F(Q.Reddito)) : 0;
    S(EffettoCPB, concordato ? c : d);
    // Limited at this point, the minimum has already served the steps above with its unlimited
    // value.
    if (!Q.MinimoLimitatoPrima)
        limitaMinimo();
    return l;
}

// The income after the family members' share and the reduction of 1106, and with CP amounts the
// floor of the arrangement; answers P, the part the losses are set against with CP amounts.
double CalcolaRedditoRidotto(const TQuadroImpresa& Q, double L) {
    double a = 0;
    if (Stato.CP) {
        S(Q.RedditoCP, GetSommaCampoDichiarante(GetNomeTabellaDaIdRes(IdResCP), QStringLiteral("cp007005")));
        // The subtraction stops at 0 but the abatement does not, so A can be negative: L 900,
        // Sottratto 1000, Aggiunto 50 and abatement 200 give -150.
        a = std::max(0.0, L - F(Q.Sottratto)) + F(Q.Aggiunto) - Stato.Abbattimento;
        // With A at 1000, a LimiteCP of 700 is cut to 500.
        if (a > 0 && F(Q.LimiteCP) > 0 && a / 2 < F(Q.LimiteCP))
            S(Q.LimiteCP, a / 2);
        if (a < 0 && F(Q.LimiteCP) != 0)
            S(Q.LimiteCP, a * 0.5);
    }
    if (Q.Base != Q.RedditoCP)
        S(Q.Base, F(Q.RedditoCP));
    S(Q.QuotaFamiliari, CalcolaPercentuale(F(Q.Familiari), F(Q.Base)));
    // Done before the sums of Restituiti below, which read the fields again.
    if (Q.RestituitoMaiNegativo && F(Q.RestituitoMaiNegativo) < 0)
        S(Q.RestituitoMaiNegativo, 0);
    const double coefficiente = CoefficienteRiduzioneReddito(GetMaskString(RiduzioneReddito).trimmed());
    // The given-back amounts are left out of the reduction by subtracting them before the
    // coefficient and adding them after. Base 1000, 100 not given back, family share 200, 50 given
    // back and coefficient 0.5 give 650 * 0.5 + 50 = 375. A base of 0 or less is not reduced.
    double r = F(Q.Base) - Somma(Q.NonRestituiti) - F(Q.QuotaFamiliari) - Somma(Q.Restituiti);
    if (F(Q.Base) > 0)
        r *= coefficiente;
    S(Q.RedditoRidotto, r + Somma(Q.Restituiti));
    // Without CP amounts P has no use: CalcolaRedditoNetto returns before writing anything from
    // it.
    if (!Stato.CP)
        return 0;
    // With CP amounts the highest of three values replaces the income just written, and the
    // coefficient plays no part. CP001003 500, CP007004 900, RiduzioneT 100 and a base less
    // deductions of 700 give the largest of 1400, 700 and 800, so 1400.
    double t = std::max(0.0, 2000 - Stato.CP001003) - F(Q.RiduzioneT);
    t = std::max({t, F(Q.Base) - Somma(Q.NonRestituiti) - F(Q.QuotaFamiliari), Stato.CP007004 - F(Q.RiduzioneT)});
    S(Q.RedditoRidotto, t);
    // With PDaAPositivo the amounts not given back are taken off A and the rest stops at 0;
    // otherwise A enters as it is, even negative.
    const double inizio = Q.PDaAPositivo ? std::max(0.0, a - Somma(Q.NonRestituiti)) : a;
    double p = inizio - F(Q.RiduzioneP) - Somma(Q.Restituiti);
    if (a > 0)
        p *= coefficiente;
    return p + Somma(Q.Restituiti);
}

void CalcolaRedditoNetto(const TQuadroImpresa& Q, double P) {
    if (F(Q.Perdite) < 0)
        S(Q.Perdite, 0);
    // Losses count against P only up to P itself: P 800 with losses of 300 leaves 500 for ImportoP
    // below.
    const double u = Stato.CP ? std::min(F(Q.Perdite), P) : 0;
    S(Q.RedditoNetto, std::max(F(Q.RedditoRidotto) - F(Q.Perdite), 0.0));
    if (!Stato.CP)
        return;
    // Losses cannot bring the net income under the CP floors: 1400 less 300 is 1100, but CP001003
    // at 500 keeps it at 1500.
    const double v = std::max({std::max(0.0, 2000 - Stato.CP001003), F(Q.RedditoRidotto) - F(Q.Perdite),
                               Stato.CP007004});
    S(Q.RedditoNetto, std::max(v, 0.0));
    // A filled CasellaP leaves ImportoP as it stands.
    if (GetMaskString(CasellaP).isEmpty())
        S(ImportoP, std::max(P > 0 ? P - u : 0, 0.0));
}

void CalcolaQuoteECFC(const TQuadroImpresa& Q) {
    for (const auto& [importo, quota] : Quote)
        S(quota, CalcolaPercentuale(F(Q.Titolare), F(importo)));
    // Only a negative sum is a loss, kept as a positive amount. A sum of -500 against a base of
    // 200 gives loss 500, used 200 and residual 300; a negative base uses none.
    double s = 0;
    for (const int c : ImportiCFC)
        s += F(c);
    S(PerditaCFC, s < 0 ? -s : 0);
    S(UtilizzataCFC, F(Q.BaseCFC) < 0 ? 0 : std::min(F(PerditaCFC), F(Q.BaseCFC)));
    S(ResiduaCFC, std::max(F(PerditaCFC) - F(UtilizzataCFC), 0.0));
}

// The order matters. The shares come first because later steps take percentages of them, and the
// components must set the result of the year before the arrangement starts from it. The activity's
// income follows the arrangement and precedes the reduced income, where the CP total may replace
// it.
void Calcolo(const TQuadroImpresa& Q) {
    CalcolaQuote(Q);
    S(ImpostaIVA, F(AliquotaMedia) * F(ImponibileIVA) / 100);
    Q.CalcolaComponenti();
    const double l = CalcolaConcordato(Q);
    Q.CalcolaRedditoAttivita(Stato.Abbattimento);
    const double p = CalcolaRedditoRidotto(Q, l);
    CalcolaRedditoNetto(Q, p);
    CalcolaQuoteECFC(Q);
}

// The ISA computation again, on the button of 1113. An answer of 0 is no result: what the field
// holds stays, as in RE.
void RipresaDaISA() {
    // Goes in as the amount of 1126 and is read again after the call as the second result.
    double secondo = F(ImportoPerISA);
    const double valore = CalcolaValoreDaISA(1, PrgConf.CurrDich.CodFiscReale, GetMaskString(Attivita), secondo);
    if (valore == 0)
        return;
    S(ImportoDaISA, std::max(0.0, valore));
    S(SecondoRisultatoISA, secondo);
}

// Matches the code field of a row, not its amount; an empty span tells Ingresso that the field has
// no such list.
std::span<const TCodiceElenco> ListaRigo(const TQuadroImpresa& Q, int IdMask) {
    for (const auto& r : Q.RigheAumenti)
        if (r.first == IdMask)
            return Q.ListaAumenti;
    for (const auto& r : Q.RigheDiminuzioni)
        if (r.first == IdMask)
            return Q.ListaDiminuzioni;
    return {};
}

int Ingresso(const TQuadroImpresa& Q, int IdMask) {
    if (Q.CampiCalcolati.contains(IdMask))
        return 1;
    if (const auto lista = ListaRigo(Q, IdMask); !lista.empty()) {
        CaricaElencoCodici(IdMask, lista);
        return 0;
    }
    if (IdMask == Q.CPBCodice) {
        CaricaElencoCodici(IdMask, ListaPartecipazioniCPB);
        return 0;
    }
    switch (IdMask) {
    case CausaEsclusione:
        CaricaElencoCodici(IdMask, ListaCauseEsclusioneISA);
        break;
    case RiduzioneReddito:
        CaricaElencoCodici(IdMask, ListaRiduzioneReddito);
        break;
    case Provenienza:
        CaricaElencoCodici(IdMask, ListaProvenienzaTrasparenza);
        break;
    case CodiceCFC:
        CaricaElencoCodici(IdMask, Q.ListaCFC);
        break;
    case ImportoDaISA:
        // With neither flag set the amount has no source, so it is cleared and the field made
        // read-only.
        if (!Stato.ISA && !Stato.Parametri) {
            S(ImportoDaISA, 0);
            return 1;
        }
        break;
    default:
        break;
    }
    return 0;
}

int GestioneCampo(const TQuadroImpresa& Q, int IdMask, TFaseCampo Fase) {
    // The section's own handler goes first, and an answer other than 0 ends the event here, so the
    // shared handling below is skipped.
    if (Q.GestioneCampoSezione) {
        const int r = Q.GestioneCampoSezione(IdMask, Fase);
        if (r != 0)
            return r;
    }
    if (Fase == fcIngresso)
        return Ingresso(Q, IdMask);
    // From 50 upwards the share is brought back to exactly 50, and the next calcolo gives the
    // holder the other 50.
    if (Fase == fcUscita && IdMask == Q.Familiari && F(Q.Familiari) >= 50) {
        AvvisoLimiteQuoteFamiliari(mtError);
        S(Q.Familiari, 50);
    } else if (Fase == fcUscita && IdMask == CausaEsclusione && Stato.ISA &&
               !GetMaskString(CausaEsclusione).isEmpty()) {
        ViewMessaggioStr(QStringLiteral("Attenzione: presenza contemporanea di causa di\n\resclusione e di casella "
                                        "\"ISA\" barrata nel frontespizio"),
                         {}, mtInformation);
    } else if (Fase == fcBottone && IdMask == ImportoDaISA) {
        RipresaDaISA();
    } else if (Fase == fcBottone && IdMask == AliquotaMedia && CalcoloAliquotaMedia) {
        // An empty answer leaves the rate already in the field.
        if (const std::optional<double> aliquota = CalcoloAliquotaMedia())
            S(AliquotaMedia, *aliquota);
    }
    return 0;
}

// A VAT amount of the average rate makes RS to be reviewed: the mark goes on this return's own
// frontispiece, never on the plain return beside a further one.
void SegnaRS() {
    if (F(ImpostaIVA) > 0)
        SegnaQuadriDaRivedere(PrgConf.CurrDich.CodFiscEsteso, {IdResRS});
}

int ControlloSalvataggio(const TQuadroImpresa& Q) {
    SegnaRS();
    // Both checks run before the answer is given, so one refused save can show both messages.
    int risultato = 0;
    if (GetMaskString(Attivita).trimmed().isEmpty()) {
        // A missing activity code refuses the save on the first element only; on later ones it is
        // just a warning.
        if (Elemento() == 1) {
            ViewMessaggio({QStringLiteral("Codice attività obbligatorio!!")}, {}, mtError);
            SetFocusMaskObj(Attivita);
            risultato = 2;
        } else {
            ViewMessaggio({QStringLiteral("Codice attività assente!!")}, {}, mtWarning);
        }
    }
    // The losses must cover their two columns: 120 against 100 + 50 refuses the save.
    if (F(Q.Perdite) < F(Q.PerditeColonna1) + F(Q.PerditeColonna2)) {
        ViewMessaggio({Q.TestoPerdite}, {}, mtError);
        risultato = 2;
    }
    return risultato;
}

} // namespace
} // namespace LocaliLibQuadriImpresa

TDescrittoreQuadro CreaQuadroImpresa(const TQuadroImpresa& Q, int IdRes, const QString& Versione,
                                     int NumeroDispatcher) {
    using namespace LocaliLibQuadriImpresa;
    TDescrittoreQuadro d;
    d.IdRes = IdRes;
    // The only variant, so it serves whatever the model code; a save marks sections 19 and 37 to
    // be recalculated.
    d.Varianti = {{QStringLiteral("ZOV"), Versione, {19, 37}, 12}};
    d.NumeroDispatcher = NumeroDispatcher;
    d.CodiceQuadroImpresa = Q.Sigla;
    d.AzzeraStato = [] { Stato = {}; };
    // The routines hold a reference to the description and no copy, which is why it has to outlive
    // them.
    d.Routine.Init = [&Q] { Init(Q); };
    d.Routine.Setup = [&Q] { Setup(Q); };
    d.Routine.Ripresa = [&Q] { Ripresa(Q); };
    d.Routine.Calcolo = [&Q] { Calcolo(Q); };
    d.Routine.GestioneCampo = [&Q](int IdMask, int, TFaseCampo Fase) { return GestioneCampo(Q, IdMask, Fase); };
    d.Routine.ControlloSalvataggio = [&Q] { return ControlloSalvataggio(Q); };
    // Deleting the section marks RS under the same condition as a save, while the VAT amount can
    // still be read from the mask.
    d.Routine.Cancellazione = SegnaRS;
    return d;
}
