/*
 * Describes business income in simplified accounting to the machinery that the business sections
 * share. CalcolaComponenti adds up positive and negative components and writes their difference to
 * Risultato; CalcolaRedditoAttivita later corrects RedditoConcordato with one of two adjustments,
 * chosen by its sign. Both are stored as callbacks in the static description, from which QuadroRG
 * builds the descriptor used to open and to recompute. Values pass between the steps through the
 * mask fields, so subtotals are written before the totals that read them.
 */
#include "sections/QuadroRG.h"

#include "masks/LibMaskFormCampi.h"
#include "sections/LibListeRFRG.h"
#include "sections/LibQuadriImpresa.h"

#include <algorithm>
#include <iterator>

namespace LocaliQuadroRG {
using namespace CampiRG;
using namespace CampiImpresa;

namespace {

double F(int IdMask) {
    return GetMaskFloat(IdMask);
}

double S(int IdMask, double Valore) {
    return ScriviImporto(IdMask, Valore);
}

double SommaImporti(const QList<std::pair<int, int>>& Righe) {
    double s = 0;
    for (const auto& r : Righe)
        s += F(r.second);
    return s;
}

// The amount follows its code directly, except for 8160 and 8164, where it is two further on. That
// makes 8 + 2 + 9 = 19 pairs.
QList<std::pair<int, int>> RighePositive() {
    QList<std::pair<int, int>> r;
    for (int c = 8143; c <= 8157; c += 2)
        r << std::pair{c, c + 1};
    r << std::pair{8160, 8162} << std::pair{8164, 8166};
    for (int c = 9143; c <= 9159; c += 2)
        r << std::pair{c, c + 1};
    return r;
}

// 23 pairs from 8243/8244 to 8287/8288 and nine from 9243/9244 to 9259/9260.
QList<std::pair<int, int>> RigheNegative() {
    QList<std::pair<int, int>> r;
    for (int c = 8243; c <= 8287; c += 2)
        r << std::pair{c, c + 1};
    for (int c = 9243; c <= 9259; c += 2)
        r << std::pair{c, c + 1};
    return r;
}

const TQuadroImpresa& DescrizioneRG();

// Steps from the components to 962.
void CalcolaComponenti() {
    const TQuadroImpresa& q = DescrizioneRG();
    // Revenue cannot stay below MinimoRicavi: with a minimum of 30000, 25000 becomes 30000 and
    // 35000 is kept.
    if (F(MinimoRicavi) >= F(Ricavi))
        S(Ricavi, F(MinimoRicavi));
    S(Totale120, F(Positivo118) + F(Positivo1120));
    // The second RS column is at least the first, and only the second enters the positive total.
    if (F(DaRSColonna1) > F(DaRSColonna2))
        S(DaRSColonna2, F(DaRSColonna1));
    S(AltriPositivi, SommaImporti(q.RigheAumenti));
    S(TotalePositivi, F(Ricavi) + F(Positivo117) + F(Totale120) + F(DaRSColonna2) + F(Positivo122) + F(AltriPositivi));
    S(AltriNegativi, SommaImporti(q.RigheDiminuzioni));
    S(Totale141, F(1141) + F(1142) + F(1144) + F(1146) + F(1148) + F(1150) + F(1152));
    S(Totale128, F(1274) + F(1276) + F(1278));
    double negativi = 0;
    // 128, 139 and 141 are the subtotals just written. Their parts are left out here, otherwise
    // they would be deducted twice.
    for (const int c : {128, 130, 131, 132, 133, 134, 135, 139, 141})
        negativi += F(c);
    S(TotaleNegativi, negativi);
    S(Risultato, F(TotalePositivi) - F(TotaleNegativi));
}

// 144 goes against a positive result, 145 against a negative one, at most the loss.
void CalcolaRedditoAttivita(double Abbattimento) {
    const double reddito = F(RedditoConcordato);
    // A negative 144 is cleared as well, since subtracting it would raise the income.
    if (reddito < 0 || F(Rettifica144) < 0)
        S(Rettifica144, 0);
    if (reddito > 0)
        S(Rettifica145, 0);
    // With a loss of 1000, a 145 of 1500 is cut to 1000, which brings the loss to zero and no
    // further.
    if (F(Rettifica145) > -reddito)
        S(Rettifica145, -reddito);
    // This check has to come after the cap. With an income of 5000, 145 has just been cleared, yet
    // 0 > -5000 holds and the cap writes -5000 into it; here it returns to 0.
    if (F(Rettifica145) < 0)
        S(Rettifica145, 0);
    // An income of 5000 with 800 in 144 gives 4200 before the reduction. Zero income takes the
    // second branch, where 145 is already 0.
    S(RedditoAttivita, (reddito > 0 ? reddito - F(Rettifica144) : reddito + F(Rettifica145)) - Abbattimento);
}

// While NonCompilare is ticked, the fields in Bloccati answer 1 on entry and cannot be filled in.
int GestioneCampoRG(int IdMask, TFaseCampo Fase) {
    if (Fase == fcIngresso && std::find(std::begin(Bloccati), std::end(Bloccati), IdMask) != std::end(Bloccati))
        return GetMaskString(NonCompilare).isEmpty() ? 0 : 1;
    // Ticking the box also zeroes those fields, so no earlier amount stays behind the lock.
    // Clearing the box does not bring the old amounts back.
    if (Fase == fcClick && IdMask == NonCompilare && !GetMaskString(NonCompilare).isEmpty())
        for (const int c : Bloccati)
            S(c, 0);
    return 0;
}

const TQuadroImpresa& DescrizioneRG() {
    // The static is filled once, on the first call. CalcolaComponenti asks for it again at each
    // run, which works only because the initialiser stores the callback without running it.
    static const TQuadroImpresa q = [] {
        TQuadroImpresa d;
        d.Sigla = QStringLiteral("RG");
        d.CodiceAbbattimento = QStringLiteral("11");
        d.ColonnePerdite = QStringLiteral("g");
        d.SezioneModuliSuccessivi = 10;
        d.CampiNascosti = {1118, IdMaskCollegamentoDistinte};
        d.TitolareAllInit = true;
        d.AttivitaSempre = true;
        d.Familiari = QuoteFamiliari;
        d.Titolare = QuotaTitolare;
        d.RipreseRS = {{CasellaRS, {{DaRSColonna1, QStringLiteral("rs003001")}, {DaRSColonna2, QStringLiteral("rs003002")}}}};
        d.CPB3A = CPB3A;
        d.CPB3B = CPB3B;
        d.CPBImporto = CPBImporto;
        d.CPBCodice = CPBCodice;
        d.CPBUlteriore = CPBUlteriore;
        d.Reddito = RedditoConcordato;
        d.MinimoLimitatoPrima = true;
        d.RedditoCP = RedditoAttivita;
        d.Sottratto = Rettifica144;
        d.Aggiunto = Rettifica145;
        d.LimiteCP = LimiteCP;
        d.RiduzioneT = RiduzioneCP;
        d.RiduzioneP = RiduzioneCP;
        d.Base = BaseFamiliari;
        d.QuotaFamiliari = QuotaFamiliari;
        d.Restituiti = {Restituito1644, Restituito1646};
        d.RestituitoMaiNegativo = Restituito1644;
        d.RedditoRidotto = RedditoRidotto;
        d.Perdite = PerditePregresse;
        d.PerditeColonna1 = PerditeColonna1;
        d.PerditeColonna2 = PerditeColonna2;
        d.TestoPerdite = QStringLiteral("RG35 non può essere inferiore alla somma delle colonne 1-2");
        d.RedditoNetto = RedditoNetto;
        d.BaseCFC = RedditoRidotto;
        d.ListaCFC = ListaCFCQuadroRG;
        d.ListaAumenti = ListaAltriComponentiPositivi;
        d.ListaDiminuzioni = ListaAltriComponentiNegativi;
        // These lists also feed the sums of CalcolaComponenti, so the pairs must keep the amount
        // field second.
        d.RigheAumenti = RighePositive();
        d.RigheDiminuzioni = RigheNegative();
        d.CampiCalcolati = {120, 126, 128, 139, 141, 164, 166, 170, 192, 194, 196, 198, 200, 202, 1164, 1196};
        d.CalcolaComponenti = CalcolaComponenti;
        d.CalcolaRedditoAttivita = CalcolaRedditoAttivita;
        d.GestioneCampoSezione = GestioneCampoRG;
        return d;
    }();
    return q;
}

} // namespace
} // namespace LocaliQuadroRG

const TDescrittoreQuadro& QuadroRG() {
    using namespace LocaliQuadroRG;
    // One descriptor serves both entries below, so opening and recomputing follow the same rules.
    static const TDescrittoreQuadro d = CreaQuadroImpresa(DescrizioneRG(), 32, QStringLiteral("25.4.4"), 116);
    return d;
}

bool ApriQuadroRG() {
    return ApriQuadro(QuadroRG());
}

bool RicalcolaQuadroRG() {
    return RicalcolaQuadro(QuadroRG());
}
