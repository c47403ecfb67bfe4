/*
 * Keeps a section of credits consistent while it is filled in, and supplies three stored amounts
 * to other code. On entry Ingresso decides whether a column of the coded block is open for the
 * current credit code, and loads lists or ranges; on leaving, GestioneCampo empties the columns
 * ruled out by the code or by a competing column. Calcolo derives totals, shares and instalments
 * from the fields. The table ColonneCodificate drives both the entry check and the clearing, so
 * the two cannot disagree. recuperavaloriirpef stands apart: it reads the database and not the
 * mask.
 */
#include "sections/QuadroCR.h"

#include "computation/Y317RN.h"
#include "database/definizioni/LibResUtils.h"
#include "database/sessione/LibDB.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibEccezioni.h"
#include "masks/LibMaskFormCampi.h"
#include "sections/ElenchiCodici.h"
#include "sections/LibModuloQuadro.h"
#include "taxpayers/LibDatiDichiarante.h"

#include <algorithm>

namespace LocaliQuadroCR {
using namespace CampiCR;

namespace {

constexpr TCodiceElenco ElencoCrediti[] = {
    {"2", "Credito d’imposta Ape"},
    {"3", "Credito d’imposta sport bonus"},
    {"4", "Credito d’imposta bonifica ambientale"},
    {"9", "Credito d’imposta per sanificazione e acquisto dispositivi di protezione"},
    {"10", "Credito d’imposta per depuratori acqua e riduzione consumo di plastica"},
    {"11", "Credito d’imposta per social bonus"},
    {"12", "Credito d’imposta per attività fisica adattata"},
    {"13", "Credito d’imposta per installazione di sistemi di accumulo integrati in impianti di produzione elettrica "
           "alimentati da fonti rinnovabili"},
    {"14", "Credito d’imposta 30% per erogazioni liberali in favore delle fondazioni ITS Academy"},
    {"15", "Credito d’imposta 60% per erogazioni liberali in favore delle fondazioni ITS Academy"},
    {"16", "Credito d’imposta conciliazione e mediazione"},
    {"17", "Credito d’imposta per negoziazione e arbitrato"},
    {"18", "Credito d’imposta per contributo unificato"},
    {"21", "Credito d’imposta per riscatto di alloggi sociali"},
};

constexpr TCodiceElenco ElencoTotaleParziale[] = {{"1", "Totale"}, {"2", "Parziale"}};
constexpr TCodiceElenco ElencoNumeroRate[] = {{"5", "5 rate"}, {"10", "10 rate"}};
// ElencoRate below is a view of the first ten entries of this same array, so reordering or
// shortening it changes both lists.
constexpr TCodiceElenco ElencoQuote[] = {{"1", ""},  {"2", ""},  {"3", ""},  {"4", ""},  {"5", ""},  {"6", ""},
                                         {"7", ""},  {"8", ""},  {"9", ""},  {"10", ""}, {"11", ""}, {"12", ""},
                                         {"13", ""}, {"14", ""}, {"15", ""}, {"16", ""}};
// The instalments "1" to "10": the first ten shares.
constexpr std::span<const TCodiceElenco> ElencoRate(ElencoQuote, 10);

// A column of the coded block and the credit codes that open it. 1904 works the other way round:
// the codes close it.
struct TColonnaCodificata {
    int IdMask;
    // Compared with the field's text as it stands, without trimming, so the match has to be exact.
    QStringList Codici;
};
// Code "4", for example, opens 190, 1908, 1910 and 210 and leaves 200 closed. An empty code opens
// none of them.
const TColonnaCodificata ColonneCodificate[] = {
    {Colonna190, {"2", "4", "11", "14", "15", "16", "17", "18"}},
    {Colonna1908, {"4", "14", "15"}},
    {Colonna1910, {"4", "14", "15"}},
    {Colonna200, {"6", "8", "9", "10", "14", "15", "16", "17", "18"}},
    {Colonna210, {"3", "4", "9", "10", "11", "14", "15", "21"}},
};
const QStringList CodiciChiudono1904 = {"2", "11"};

double F(int IdMask) {
    return GetMaskFloat(IdMask);
}

// An empty or non-numeric text gives 0, which the tests in Calcolo treat as nothing chosen.
int Intero(int IdMask) {
    return GetMaskString(IdMask).trimmed().toInt();
}

// The pointer leads into the constant table and stays valid; nullptr tells Ingresso to go on with
// its other cases.
const TColonnaCodificata* ColonnaCodificata(int IdMask) {
    for (const TColonnaCodificata& c : ColonneCodificate)
        if (c.IdMask == IdMask)
            return &c;
    return nullptr;
}

void Calcolo() {
    ScriviImporto(PrimaCasaTotale, F(PrimaCasaCredito) + F(PrimaCasaResiduo) - F(PrimaCasaCompensato));
    ScriviImporto(CanoniTotale, F(CanoniSecondo) + F(CanoniPrimo));
    // A used amount above the available one leaves a residue of 0, not a negative one: 300 less
    // 500 gives 0.
    ScriviImporto(CreditoResiduo, std::max(F(CreditoDisponibile) - F(CreditoUtilizzato), 0.0));
    ScriviImporto(QuotaAnnua, F(ImportoQuote) / 20);
    // At most five yearly shares can be used. For 10,000 the share is 500 and the limit 2,500; a
    // higher amount is cut down to it.
    const double limite = F(ImportoQuote) / 20 * 5;
    if (F(QuotaUtilizzata) > limite)
        ScriviImporto(QuotaUtilizzata, limite);
    // For the first share, or when none is chosen, the used amount is forced to 0. This comes
    // after the limit, so it has the last word.
    if (Intero(NumeroQuota) < 2)
        ScriviImporto(QuotaUtilizzata, 0);
    // One filled field of the group is enough to make the number of instalments mandatory; once
    // all four are empty the obligation is lifted again.
    const bool rateObbligatorie = F(CreditoRate) > 0 || F(RataAnnua) > 0 || Intero(NumeroRataRimborso) > 0 ||
                                  !GetMaskString(RiferimentoRate).isEmpty();
    SetMaskObbligatorio({NumeroRateRimborso}, rateObbligatorie);
    const double rate = Intero(NumeroRateRimborso);
    // Without a chosen number the instalment keeps its value, and a division by zero is avoided.
    // 1,200 in 5 instalments gives 240 each.
    if (rate > 0)
        ScriviImporto(RataAnnua, F(CreditoRate) / rate);
}

// Leaving the code: the columns it does not open are emptied, 1904 when the code closes it.
void UscitaCodice() {
    const QString codice = GetMaskString(CodiceCredito);
    // Ingresso would no longer let the user reach an amount left in a closed column, so it is
    // removed here. Going from "4" to "2" empties 1908, 1910 and 210 but keeps 190. An empty code
    // empties all five columns and leaves 1904 alone.
    for (const TColonnaCodificata& c : ColonneCodificate)
        if (!c.Codici.contains(codice))
            ScriviImporto(c.IdMask, 0);
    if (CodiciChiudono1904.contains(codice))
        ScriviImporto(Colonna1904, 0);
}

int Ingresso(int IdMask) {
    const QString codice = GetMaskString(CodiceCredito);
    // The columns of the table are settled here: 0 lets the user in, 1 keeps the column closed.
    if (const TColonnaCodificata* c = ColonnaCodificata(IdMask))
        return c->Codici.contains(codice) ? 0 : 1;
    switch (IdMask) {
    case Colonna1904:
        return CodiciChiudono1904.contains(codice) ? 1 : 0;
    case CreditoUtilizzato:
        // Set again at each entry, because the available credit may have changed since the last
        // one.
        SetMaskFloatRange(CreditoUtilizzato, 0, F(CreditoDisponibile));
        break;
    case CodiceCredito:
        CaricaElencoCodici(IdMask, ElencoCrediti);
        break;
    case AnnoAnticipazione:
        CaricaComboIntervallo(AnnoAnticipazione, QStringLiteral("2024"), QStringLiteral("2007"));
        break;
    case TotaleParziale:
        CaricaElencoCodici(IdMask, ElencoTotaleParziale);
        break;
    case NumeroRateRimborso:
        CaricaElencoCodici(IdMask, ElencoNumeroRate);
        break;
    case NumeroQuota:
        CaricaElencoCodici(IdMask, ElencoQuote);
        break;
    case NumeroRataRimborso:
        CaricaElencoCodici(IdMask, ElencoRate);
        break;
    default:
        break;
    }
    return 0;
}

int GestioneCampo(int IdMask, int Param, TFaseCampo Fase) {
    Q_UNUSED(Param);
    if (Fase == fcIngresso)
        return Ingresso(IdMask);
    if (Fase != fcUscita)
        return 0;
    switch (IdMask) {
    case CodiceCredito:
        UscitaCodice();
        break;
    // 190 and 1904 exclude each other: the one typed last stays.
    case Colonna190:
        // Only an amount above 0 displaces the other column, so passing through an empty field
        // deletes nothing.
        if (F(Colonna190) > 0)
            ScriviImporto(Colonna1904, 0);
        break;
    case Colonna1904:
        if (F(Colonna1904) > 0)
            ScriviImporto(Colonna190, 0);
        break;
    default:
        break;
    }
    return 0;
}

TDescrittoreQuadro CreaQuadroCR() {
    TDescrittoreQuadro q;
    q.IdRes = 42;
    q.Varianti = {{QStringLiteral("ZOV"), QStringLiteral("25.3.27"), {19}, 10}};
    q.NumeroDispatcher = 104;
    // The credits are limited by RN's values: they must be those of the current data.
    q.PrePassi = RicalcolaRNPrima;
    q.Routine.Calcolo = Calcolo;
    q.Routine.GestioneCampo = GestioneCampo;
    return q;
}

} // namespace
} // namespace LocaliQuadroCR

const TDescrittoreQuadro& QuadroCR() {
    using namespace LocaliQuadroCR;
    static const TDescrittoreQuadro quadro = CreaQuadroCR();
    return quadro;
}

bool ApriQuadroCR() {
    return ApriQuadro(QuadroCR());
}

void recuperavaloriirpef(const QString& Anno, double& X, double& Y, double& Z) {
    // Set before anything is read, so that each early return below hands back -1 in all three. 0
    // could not be the marker, since it is a possible amount.
    X = Y = Z = -1;
    if (Anno != QLatin1String("2024"))
        return;
    try {
        const QString tabella = GetNomeTabellaDaIdRes(IdResRNSaldo);
        // The table is looked for first, so that a missing one ends quietly without a query being
        // tried.
        if (tabella.isEmpty() || !UniDB->EsisteTabella(tabella, false))
            return;
        bool riuscito = false;
        const QStringList colonne = {QStringLiteral("n1_1"), QStringLiteral("n1_2"), QStringLiteral("n1_4"),
                                     QStringLiteral("n5"), QStringLiteral("n26")};
        const TQueryAperta q = RigheDichiarazione(IdResRNSaldo, colonne, riuscito);
        if (!q || q->RecordCount() < 1)
            return;
        const auto valore = [&](const QString& c) { return ValoreImporto(GetValoreCampo(q.get(), 1, c, 0)); };
        X = valore(QStringLiteral("n1_1")) + valore(QStringLiteral("n1_4")) - valore(QStringLiteral("n1_2"));
        Y = valore(QStringLiteral("n5"));
        Z = valore(QStringLiteral("n26"));
    } catch (...) {
        // The exception is reported together with the year and goes no further, so the caller
        // needs no handler of its own.
        SegnalaEccezioneParametri(QStringLiteral("recuperavaloriirpef"), {QStringLiteral("Anno: ") + Anno});
    }
}
