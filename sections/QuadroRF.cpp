/*
 * Describes business income in ordinary accounting to the machinery that the business sections
 * share. DescrizioneRF fills one static TQuadroImpresa with field numbers, coded rows and
 * callbacks, and QuadroRF turns it into the descriptor used both to open and to recompute the
 * section. CalcolaVariazioni works from the result of the year to Risultato, and a second callback
 * goes from RedditoConcordato to RedditoAttivita. The mask is the state they share: steps write
 * with S and later ones read back with F, so a partial total has to be written before the sum that
 * reads it.
 */
#include "sections/QuadroRF.h"

#include "framework/LibUtilsMessaggi.h"
#include "masks/LibMaskFormCampi.h"
#include "sections/LibListeRFRG.h"
#include "sections/LibQuadriImpresa.h"
#include "taxpayers/LibDatiDichiarante.h"

namespace LocaliQuadroRF {
using namespace CampiRF;
using namespace CampiImpresa;

namespace {

// The coded rows of other increases and decreases: code field, amount field.
QList<std::pair<int, int>> Righe(int Dispari1, int Ultimo1, int Passo4Da, int Passo4A, int Dispari2) {
    // Three runs are joined: codes two apart with the amount right after, codes four apart with
    // the amount two after, and nine more like the first. Righe(8143, 8177, 8180, 8200, 9143)
    // gives 18 + 6 + 9 = 33 pairs, from 8143/8144 through 8180/8182 to 9159/9160.
    QList<std::pair<int, int>> r;
    for (int c = Dispari1; c <= Ultimo1; c += 2)
        r << std::pair{c, c + 1};
    for (int c = Passo4Da; c <= Passo4A; c += 4)
        r << std::pair{c, c + 2};
    for (int c = Dispari2; c <= Dispari2 + 16; c += 2)
        r << std::pair{c, c + 1};
    return r;
}

double F(int IdMask) {
    return GetMaskFloat(IdMask);
}

double S(int IdMask, double Valore) {
    return ScriviImporto(IdMask, Valore);
}

// Adds the amount fields only; the code beside an amount is not read.
double SommaImporti(const QList<std::pair<int, int>>& Righe) {
    double s = 0;
    for (const auto& r : Righe)
        s += F(r.second);
    return s;
}

// Declared ahead because the two need each other: CalcolaVariazioni reads its rows from the
// description, and the description holds CalcolaVariazioni as a callback.
const TQuadroImpresa& DescrizioneRF();

// Steps from the result of the year to 962: the variations up and down.
void CalcolaVariazioni() {
    const TQuadroImpresa& q = DescrizioneRF();
    // A profit excludes a loss; with both filled, Risultato would take the loss off the profit.
    if (F(Utile) > 0)
        S(Perdita, 0);
    S(Totale127, F(Aumento125) + F(Aumento1127));
    S(AltriAumenti, SommaImporti(q.RigheAumenti));
    S(Totale129, F(Aumento5128) + F(Aumento1129));
    S(Totale1139, F(Aumento138) + F(Aumento139));
    // 136 may exceed its two minimums together but not fall below them: with 300 and 200 there,
    // 400 becomes 500 and 600 stays.
    if (F(Aumento136) < F(Minimo12131) + F(Minimo12133))
        S(Aumento136, F(Minimo12131) + F(Minimo12133));
    double aumenti = F(AltriAumenti);
    // 127, 129 and 1139 stand for the pairs summed into them above. Their parts (125, 1127, 5128,
    // 1129, 138, 139) must stay out of this list or they would count twice.
    for (const int c : {120, 121, 123, 124, 127, 128, 129, 130, 1130, 131, 132, 134, 135, 136, 137, 1139, 140, 141})
        aumenti += F(c);
    S(TotaleVariazioniAumento, aumenti);
    S(AltreDiminuzioni, SommaImporti(q.RigheDiminuzioni));
    // The decreases that have a minimum are raised first, because the sum below reads them.
    if (F(Diminuzione4152) < F(Minimo152))
        S(Diminuzione4152, F(Minimo152));
    if (F(Minimo3150) > F(Diminuzione1150))
        S(Diminuzione1150, F(Minimo3150));
    if (F(Minimo3106) > F(Diminuzione2150))
        S(Diminuzione2150, F(Minimo3106));
    S(Totale159, F(158) + F(1158) + F(1160) + F(1162) + F(1164) + F(1166));
    double diminuzioni = F(AltreDiminuzioni);
    for (const int c : {145, 147, 1147, 149, 4152, 150, 151, 1150, 2150, 2151, 154, 159})
        diminuzioni += F(c);
    S(TotaleVariazioniDiminuzione, diminuzioni);
    S(Risultato, F(Utile) - F(Perdita) + F(AltroRisultato) + F(TotaleVariazioniAumento) -
                     F(TotaleVariazioniDiminuzione));
}

// On entry, 1 keeps the user from typing in the field and 0 leaves it editable.
int GestioneCampoRF(int IdMask, TFaseCampo Fase) {
    // An amount brought over from RS stays locked while its box is empty and opens once the box is
    // ticked.
    const auto daRS = [&](int Casella) {
        DisplayInfoMask(true, QStringLiteral("Importo recuperato dal quadro RS (casella RF)"));
        return GetMaskString(Casella).isEmpty() ? 1 : 0;
    };
    if (Fase == fcIngresso) {
        switch (IdMask) {
        case DaRS3Colonna2:
            return daRS(CasellaRS3);
        case DaRS2Colonna2:
            return daRS(CasellaRS2);
        case CasellaRS3:
        case CasellaRS2:
            DisplayInfoMask(true, QStringLiteral("Barrare la casella per modificare l'importo riportato"));
            return 0;
        case PerditePregresse:
            DisplayInfoMask(true, QStringLiteral("Importo riportato dal prospetto perdite"));
            return 1;
        default:
            return 0;
        }
    }
    if (Fase != fcUscita)
        return 0;
    switch (IdMask) {
    // 132 and 1130 are held to their minimums here, on leaving the field, and not in
    // CalcolaVariazioni.
    case Aumento132:
        if (F(Minimo12132) > F(Aumento132))
            S(Aumento132, F(Minimo12132));
        break;
    case Aumento1130:
        if (F(Minimo1313) > F(Aumento1130))
            S(Aumento1130, F(Minimo1313));
        break;
    case Aumento135:
        ControllaCampoDiCui({DiCui1135, DiCui2135}, Aumento135);
        break;
    default:
        break;
    }
    return 0;
}

const TQuadroImpresa& DescrizioneRF() {
    // Built on the first call and kept for the whole run. The initialiser must only store
    // CalcolaVariazioni, not call it, since that would re-enter this function before q exists.
    static const TQuadroImpresa q = [] {
        TQuadroImpresa d;
        d.Sigla = QStringLiteral("RF");
        d.CodiceAbbattimento = QStringLiteral("10");
        d.ColonnePerdite = QStringLiteral("f");
        d.SezioneModuliSuccessivi = 9;
        d.CampiNascosti = {2126};
        d.Familiari = QuoteFamiliari;
        d.Titolare = QuotaTitolare;
        d.RipreseRS = {{CasellaRS3, {{DaRS3Colonna1, QStringLiteral("rs003001")}, {DaRS3Colonna2, QStringLiteral("rs003002")}}},
                       {CasellaRS2, {{DaRS2Colonna1, QStringLiteral("rs002001")}, {DaRS2Colonna2, QStringLiteral("rs002002")}}}};
        d.CPB3A = CPB3A;
        d.CPB3B = CPB3B;
        d.CPBImporto = CPBImporto;
        d.CPBCodice = CPBCodice;
        d.CPBUlteriore = CPBUlteriore;
        d.Reddito = RedditoConcordato;
        d.RedditoCP = RedditoAttivita;
        d.Sottratto = Sottratto163;
        d.Aggiunto = Aggiunto164;
        d.LimiteCP = LimiteCP;
        d.RiduzioneT = RiduzioneCP;
        d.RiduzioneP = LimiteCP;
        d.PDaAPositivo = true;
        d.Base = RedditoAttivita;
        d.QuotaFamiliari = QuotaFamiliari;
        d.NonRestituiti = {Sottratto1664};
        d.Restituiti = {Restituito1794, Restituito1796};
        d.RedditoRidotto = RedditoRidotto;
        d.Perdite = PerditePregresse;
        d.PerditeColonna1 = PerditeColonna1;
        d.PerditeColonna2 = PerditeColonna2;
        d.TestoPerdite = QStringLiteral("RF100 non può essere inferiore alla somma delle colonne 1-2");
        d.RedditoNetto = RedditoNetto;
        d.BaseCFC = RedditoNetto;
        d.ListaCFC = ListaCFCQuadroRF;
        d.ListaAumenti = ListaAltreVariazioniAumento;
        d.ListaDiminuzioni = ListaAltreVariazioniDiminuzione;
        // CalcolaVariazioni sums these same rows, so a range changed here changes the totals too.
        d.RigheAumenti = Righe(8143, 8177, 8180, 8200, 9143);
        d.RigheDiminuzioni = Righe(8243, 8275, 8278, 8322, 9243);
        d.CampiCalcolati = {127, 129, 143, 144, 156, 159, 160, 162, 166, 179, 181, 188, 192, 194, 196, 198, 200,
                            202, 962, 966, 969, 970, 1192, 1196};
        d.CalcolaComponenti = CalcolaVariazioni;
        d.CalcolaRedditoAttivita = [](double Abbattimento) {
            // Not held at zero, so a loss stays negative: 50000 - 2000 + 500 - 1000 gives 47500.
            S(RedditoAttivita, F(RedditoConcordato) - F(Sottratto163) + F(Aggiunto164) - Abbattimento);
        };
        d.GestioneCampoSezione = GestioneCampoRF;
        return d;
    }();
    return q;
}

} // namespace
} // namespace LocaliQuadroRF

const TDescrittoreQuadro& QuadroRF() {
    using namespace LocaliQuadroRF;
    static const TDescrittoreQuadro d = CreaQuadroImpresa(DescrizioneRF(), 27, QStringLiteral("25.4.7"), 115);
    return d;
}

bool ApriQuadroRF() {
    return ApriQuadro(QuadroRF());
}

bool RicalcolaQuadroRF() {
    return RicalcolaQuadro(QuadroRF());
}
