/*
 * Fills the pick lists of the section and recomputes its amounts. On entry to a coded field
 * GestioneCampo loads the list that belongs to it; Calcolo copies the amount fields and the two
 * rate codes into a TValoriCP, passes it to CalcolaCP and writes back only the amounts that
 * changed. CalcolaCP does not touch the mask and keeps a fixed order: the increments and taxes of
 * both parts come first, because the net income, the floor and the difference of each part depend
 * on the increment.
 */
#include "sections/QuadroCP.h"

#include "framework/LibImporti.h"
#include "masks/LibMaskFormCampi.h"
#include "sections/ElenchiCodici.h"
#include "sections/LibModuloQuadro.h"

#include <algorithm>
#include <cmath>

namespace LocaliQuadroCP {
using namespace CampoCP;

namespace {

constexpr TCodiceElenco ElencoAliquote[] = {{"1", "10% art. 20 bis"}, {"2", "12% art. 20 bis"}, {"3", "15% art. 20 bis"},
                                            {"4", "3% art. 31 bis"},  {"5", "10% art. 31 bis"}};
// The cessation causes have no code "4".
constexpr TCodiceElenco ElencoCessazione[] = {
    {"1", "il contribuente ha modificato l’attività svolta nel corso del biennio concordatario rispetto a quella "
          "esercitata nel periodo d’imposta precedente il biennio stesso"},
    {"2", "il contribuente ha cessato l’attività"},
    {"3", "il dichiarante è risultato interessato da operazione di conferimento"},
    {"5", "il contribuente ha dichiarato ricavi di cui all’art. 85, comma 1, esclusi quelli di cui alle lettere c), "
          "d) ed e), del TUIR, o compensi di cui all’art. 54, comma 1, del medesimo testo unico di ammontare superiore "
          "al limite stabilito dal decreto di approvazione o revisione dei relativi ISA maggiorato del 50 per cento"},
    {"6", "il contribuente si sia trovato in presenza di circostanze eccezionali, individuate con decreto del "
          "Ministro dell’economia e delle finanze del 14 giugno 2024, che hanno determinano minori redditi effettivi o "
          "minori valori della produzione netta effettivi, eccedenti la misura del 30 per cento rispetto a quelli "
          "oggetto del concordato"},
    // The flat-rate regime is the one of law 190 of 23 December 2014.
    {"7", "il contribuente ha aderito al regime forfetario di cui all’art. 1, commi da 54 a 89, della legge 23 "
          "dicembre 2014, n. 190"},
};
constexpr TCodiceElenco ElencoDecadenza[] = {
    {"1", "a seguito di accertamento, nei periodi di imposta oggetto del concordato o in quello precedente, risulta "
          "l’esistenza di attività non dichiarate o l’inesistenza o l’indeducibilità di passività dichiarate, per un "
          "importo superiore al 30 per cento dei ricavi dichiarati, ovvero risultano commesse altre violazioni di non "
          "lieve entità"},
    {"2", "a seguito di modifica o integrazione della dichiarazione dei redditi ai sensi dell’art. 2, comma 8, del "
          "d.P.R. n. 322 del 1998, i dati e le informazioni dichiarate dal contribuente determinano una quantificazione "
          "diversa dei redditi o del valore della produzione netta rispetto a quelli in base ai quali è avvenuta "
          "l’accettazione della proposta di concordato"},
    {"3", "sono indicati, nella dichiarazione dei redditi, dati non corrispondenti a quelli comunicati ai fini della "
          "definizione della proposta di concordato"},
    {"4", "ricorre una delle ipotesi di cui all’art. 11 del decreto CPB ovvero vengono meno i requisiti di cui "
          "all’art. 10, comma 2, del medesimo decreto"},
    {"5", "è omesso il versamento delle somme dovute a seguito delle attività di cui all’art. 12, comma 2, decreto "
          "CPB"},
};
constexpr TCodiceElenco ElencoAnni[] = {{"2024", ""}};

// The rate of each code: of the art. 20 bis tax for codes 1 to 3, of the art. 31 bis one for 4 and 5.
struct TAliquotaCP {
    const char* Codice;
    double Aliquota;
    // Selects the target field in CalcolaParte: true sends the tax to Imposta31bis, false to
    // Imposta20bis.
    bool Art31bis;
};
// The codes must match those of ElencoAliquote, since a code missing here leaves both taxes at 0.
// The rate in the list's label is only text and has to be kept equal to Aliquota by hand.
constexpr TAliquotaCP Aliquote[] = {
    {"1", 0.10, false}, {"2", 0.12, false}, {"3", 0.15, false}, {"4", 0.03, true}, {"5", 0.10, true}};

// Ids 103 to 114 without the rate codes 106 and 112, then 121 to 142. Calcolo reads just these, so
// an amount that CalcolaCP uses has to be in this list, or it would start from 0 whatever the mask
// holds.
const QList<int>& CampiImporto() {
    static const QList<int> campi = [] {
        QList<int> c;
        for (int id = Concordato; id <= Imposta31bis + Parte2; ++id)
            if (id != CodiceAliquota && id != CodiceAliquota + Parte2)
                c << id;
        for (int id = Aggiunti1[0]; id <= Differenza2; ++id)
            c << id;
        return c;
    }();
    return campi;
}

double Euro(double Valore) {
    return RoundAmount(0, Valore);
}

// Increment and taxes of one part (Scarto 0 or Parte2).
void CalcolaParte(std::map<int, double>& V, int Scarto, const QString& Codice) {
    const auto c = [Scarto](int IdMask) { return IdMask + Scarto; };
    // An agreed income below the compared one gives no increment rather than a negative one:
    // 50,000 against 42,000 gives 8,000, while 42,000 against 50,000 gives 0.
    V[c(Incremento)] = V[c(Concordato)] > 0 ? Euro(std::max(V[c(Concordato)] - V[c(Confronto)], 0.0)) : 0;
    // Both taxes are cleared before the rate is looked up, so that changing the code from 2 to 4
    // moves the tax to the other field instead of leaving the old one behind.
    V[c(Imposta20bis)] = V[c(Imposta31bis)] = 0;
    // At most one code matches. With an increment of 8,000, code "2" puts 960 into Imposta20bis
    // and code "4" puts 240 into Imposta31bis.
    for (const TAliquotaCP& a : Aliquote)
        if (Codice.trimmed() == QLatin1String(a.Codice))
            V[c(a.Art31bis ? Imposta31bis : Imposta20bis)] = Euro(V[c(Incremento)] * a.Aliquota);
}

// The map is not const because operator[] inserts an id it does not find, with the value 0.
double Somma(std::map<int, double>& V, std::initializer_list<int> Campi) {
    double s = 0;
    for (const int id : Campi)
        s += V[id];
    return s;
}

// ---- Mask ----

void Calcolo() {
    TValoriCP prima;
    for (const int id : CampiImporto())
        prima.Importi[id] = GetMaskFloat(id);
    prima.Codice1 = GetMaskString(CodiceAliquota);
    prima.Codice2 = GetMaskString(CodiceAliquota + Parte2);
    // CalcolaCP works on its own copy, so prima still holds what the mask showed and serves for
    // the comparison below.
    const TValoriCP dopo = CalcolaCP(prima);
    for (const auto& [idMask, valore] : dopo.Importi)
        if (valore != prima.Importi[idMask])
            SetMaskFloat(idMask, valore);
}

int GestioneCampo(int IdMask, int Param, TFaseCampo Fase) {
    Q_UNUSED(Param);
    if (Fase != fcIngresso)
        return 0;
    switch (IdMask) {
    case CodiceAliquota:
    case CodiceAliquota + Parte2:
        CaricaElencoCodici(IdMask, ElencoAliquote);
        break;
    case Cessazione1:
    case Cessazione2:
        CaricaElencoCodici(IdMask, ElencoCessazione);
        break;
    case Decadenza1:
    case Decadenza2:
        CaricaElencoCodici(IdMask, ElencoDecadenza);
        break;
    case Anno1:
    case Anno2:
        CaricaElencoCodici(IdMask, ElencoAnni);
        break;
    default:
        break;
    }
    return 0;
}

TDescrittoreQuadro CreaQuadroCP() {
    TDescrittoreQuadro q;
    q.IdRes = IdResCP;
    q.Varianti = {{QStringLiteral("ZOV"), QStringLiteral("25.3.20"), {}, 12}};
    q.NumeroDispatcher = 148;
    q.Routine.GestioneCampo = GestioneCampo;
    q.Routine.Calcolo = Calcolo;
    return q;
}

} // namespace
} // namespace LocaliQuadroCP

TValoriCP CalcolaCP(TValoriCP Valori) {
    using namespace LocaliQuadroCP;
    auto& v = Valori.Importi;
    for (const int id : CampiImporto())
        v[id] = std::isfinite(v[id]) ? v[id] : 0;
    // The same routine serves both parts; for the second the ids are shifted by 6, so 103 becomes
    // 109.
    CalcolaParte(v, 0, Valori.Codice1);
    CalcolaParte(v, Parte2, Valori.Codice2);

    // Without an agreed income the net income keeps what the field holds (typed, or of the last
    // calculation).
    if (v[Concordato] > 0)
        v[Netto1] = v[Concordato] - v[Incremento];
    v[Rettifiche1] = Somma(v, {121, 122, 123, 124}) - Somma(v, {125, 126, 127, 128});
    double rilevante = 0;
    // With all four amounts at 0 the part counts as not filled in and the result stays 0. Without
    // this test an empty section would show the floor of 2,000.
    if (v[Netto1] != 0 || v[Rettifiche1] != 0 || v[Minimo1a] != 0 || v[Minimo1b] != 0) {
        rilevante = v[Netto1] + v[Rettifiche1];
        // Agreed 1,500 against 1,200 gives an increment of 300, a net income of 1,200 and a floor
        // of 1,700. Without adjustments or other minimums Rilevante1 becomes 1,700 and Differenza1
        // 500. An increment of 2,000 or more leaves no floor to apply.
        const double minimo = MinimoConcordatoCP - v[Incremento];
        if (minimo > 0 && minimo > rilevante)
            rilevante = minimo;
        // The two minimums count as one sum and are compared after the floor, so the higher of the
        // two limits prevails.
        if (v[Minimo1a] + v[Minimo1b] > rilevante)
            rilevante = v[Minimo1a] + v[Minimo1b];
    }
    v[Rilevante1] = Euro(rilevante);
    v[Differenza1] = Euro(std::max(v[Rilevante1] - (v[Netto1] + v[Rettifiche1]), 0.0));

    const double concordato2 = v[Concordato + Parte2];
    if (concordato2 > 0)
        v[Netto2] = concordato2 - v[Incremento + Parte2];
    v[Rettifiche2] = Somma(v, {135, 136}) - Somma(v, {137, 138});
    // The variable is reused and must start from 0 again. The second part has no counterpart of
    // Minimo1a and Minimo1b, so only its net income and adjustments tell whether it is filled in.
    rilevante = 0;
    if (v[Netto2] != 0 || v[Rettifiche2] != 0) {
        rilevante = v[Netto2] + v[Rettifiche2];
        const double minimo = MinimoConcordatoCP - v[Incremento + Parte2];
        if (minimo > 0 && minimo > rilevante)
            rilevante = minimo;
    }
    v[Rilevante2] = Euro(rilevante);
    v[Differenza2] = Euro(std::max(v[Rilevante2] - (v[Netto2] + v[Rettifiche2]), 0.0));
    return Valori;
}

const TDescrittoreQuadro& QuadroCP() {
    using namespace LocaliQuadroCP;
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const TDescrittoreQuadro quadro = CreaQuadroCP();
    return quadro;
}

bool ApriQuadroCP() {
    return ApriQuadro(QuadroCP());
}
