#include "computation/y317CalcoloCampione.h"

#include "framework/LibEccezioni.h"
#include "framework/LibImporti.h"
#include "taxpayers/LibDatiDichiarante.h"

#include <numeric>

namespace Localiy317CalcoloCampione {
namespace {

constexpr int IdResRC = 7;
constexpr int IdResRP = 11;
constexpr int IdResRL = 15;

constexpr double QuotaAbbattimento = 0.3;
constexpr double AbbattimentoMinimo = 26000;
// The amateur-sports allowance that the Campione share is taken of.
constexpr double FranchigiaAttSport = 30658;
// The line code of Campione income in RC and RL.
constexpr int CodiceCampione = 5;

// A code read from a text or number column: the integer it holds, -1 when it holds none.
int Codice(const QVariant& Valore) {
    bool ok = false;
    const int c = Valore.toString().trimmed().toInt(&ok);
    return ok ? c : -1;
}

// RP's category codes and the eligible amount each feeds; code 6 is RL's, taken apart.
constexpr struct {
    int Codice;
    TCategoriaCampione Categoria;
} CategorieRP[] = {{1, ccDom},   {2, ccAgr},   {3, ccFabbr}, {7, ccRM},  {8, ccRT},
                   {9, ccRE},    {10, ccRF},   {11, ccRG},   {12, ccRD}, {13, ccRH}};
constexpr int CodiceRPRedditiRL = 6;

// The codes of AbbattimentoReddito and the categories each sums.
struct TCodiceAbbattimento {
    const char* Codice;
    TCategoriaCampione Prima;
    TCategoriaCampione Seconda; // ccNumeroCategorie: none
};
constexpr TCodiceAbbattimento CodiciAbbattimento[] = {
    {"1", ccDom, ccNumeroCategorie},  {"2", ccAgr, ccNumeroCategorie},   {"3", ccFabbr, ccNumeroCategorie},
    {"4", ccLavDipInd, ccLavDipDet},  {"5", ccPens, ccPensOrf},          {"6", ccRL, ccNumeroCategorie},
    {"7", ccRM, ccNumeroCategorie},   {"8", ccRT, ccNumeroCategorie},    {"9", ccRE, ccNumeroCategorie},
    {"10", ccRF, ccNumeroCategorie},  {"11", ccRG, ccNumeroCategorie},   {"12", ccRD, ccNumeroCategorie},
    {"13", ccRH, ccNumeroCategorie}};

// RP: the land, building and section incomes by category code. Rows of one code add up (the
// order in which the engine returns them must not decide). Returns RL's amount (code 6).
bool LeggiRP(TTabCampione& C, double& RedditiRL) {
    bool riuscito = true;
    const TQueryAperta q = RigheDichiarazione(IdResRP, {QStringLiteral("e90_1"), QStringLiteral("e90")}, riuscito);
    if (!q)
        return riuscito;
    for (q->First(); !q->Eof(); q->Next()) {
        const int codice = Codice(q->Fields(0)->Value());
        const double importo = ValoreImporto(q->Fields(1)->Value());
        if (codice == CodiceRPRedditiRL)
            RedditiRL += importo;
        for (const auto& c : CategorieRP)
            if (c.Codice == codice)
                C.Agevolabile[c.Categoria] += importo;
    }
    return true;
}

// RC: employment and pension incomes of lines 1 to 3, spouse allowances and assimilated incomes
// of lines 7 and 8, each when its code is Campione's.
bool LeggiRC(TTabCampione& C) {
    QStringList colonne;
    for (const char* r : {"rc001", "rc002", "rc003"})
        for (const char* c : {"001", "002", "003", "004_19"})
            colonne << QLatin1String(r) + QLatin1String(c);
    for (const char* r : {"rc007", "rc008"})
        for (const char* c : {"001", "002", "003"})
            colonne << QLatin1String(r) + QLatin1String(c);
    bool riuscito = true;
    const TQueryAperta q = RigheDichiarazione(IdResRC, colonne, riuscito);
    if (!q)
        return riuscito;
    for (q->First(); !q->Eof(); q->Next()) {
        const auto valore = [&](int i) { return q->Fields(i)->Value(); };
        for (int r = 0; r < 3; ++r) {
            const int base = r * 4;
            if (Codice(valore(base + 3)) != CodiceCampione)
                continue;
            const int tipo = Codice(valore(base));
            const int contratto = Codice(valore(base + 1));
            const double importo = ValoreImporto(valore(base + 2));
            if (tipo == 2 && contratto == 1)
                C.Agevolabile[ccLavDipInd] += importo;
            else if (tipo == 2 && contratto == 2)
                C.Agevolabile[ccLavDipDet] += importo;
            else if (tipo == 1)
                C.Agevolabile[ccPens] += importo;
            else if (tipo == 7)
                C.Agevolabile[ccPensOrf] += importo;
        }
        for (int r = 0; r < 2; ++r) {
            const int base = 12 + r * 3;
            if (Codice(valore(base + 2)) != CodiceCampione)
                continue;
            const bool coniuge = !valore(base).toString().trimmed().isEmpty();
            C.Agevolabile[coniuge ? ccAssCon : ccAssimil] += ValoreImporto(valore(base + 1));
        }
    }
    return true;
}

// RL: the amateur-sports compensation (its first row) less the share of the allowance that falls
// on Campione, and the other incomes of every row whose code is Campione's; then RL's own income
// is what RP gives it less both, never below 0.
bool LeggiRL(TTabCampione& C, double RedditiRL) {
    const QStringList colonne = {"l21col2", "l21col4", "l13_cod", "l13_1", "l14_cod", "l14_1", "l15_cod",
                                 "l15_1",   "l25_cod", "e29",     "l26_cod", "e30",   "l27_cod", "e31"};
    bool riuscito = true;
    const TQueryAperta q = RigheDichiarazione(IdResRL, colonne, riuscito);
    if (!riuscito)
        return false;
    double attSport = 0;
    if (q && !q->IsEmpty()) {
        const auto valore = [&](int i) { return q->Fields(i)->Value(); };
        q->First();
        const double dilettanti = ValoreImporto(valore(0));
        attSport = ValoreImporto(valore(1));
        const double totale = dilettanti + attSport;
        C.QuotaCampione = totale > 0 ? RoundAmount(0, attSport / totale * FranchigiaAttSport) : 0;
        C.Agevolabile[ccAttSport] = qMax(0.0, attSport - C.QuotaCampione);
        for (; !q->Eof(); q->Next())
            for (int i = 2; i < colonne.size(); i += 2) {
                const int codice = Codice(valore(i));
                // Line 14 counts code 7 as well.
                if (codice == CodiceCampione || (colonne[i] == QLatin1String("l14_cod") && codice == 7))
                    C.Agevolabile[ccAltri] += ValoreImporto(valore(i + 1));
            }
    }
    C.Agevolabile[ccRL] = qMax(0.0, RedditiRL - attSport - C.Agevolabile[ccAltri]);
    return true;
}

double Somma(const TTabCampione& C, std::initializer_list<TCategoriaCampione> Categorie) {
    double s = 0;
    for (const TCategoriaCampione c : Categorie)
        s += C.Abbattimento[c];
    return s;
}

} // namespace
} // namespace Localiy317CalcoloCampione

void CalcolaAbbattimentiCampione(TTabCampione& C) {
    using namespace Localiy317CalcoloCampione;
    C.AgevolabileTot = std::accumulate(C.Agevolabile.begin(), C.Agevolabile.end(), 0.0);
    for (int c = 0; c < ccNumeroCategorie; ++c)
        C.Abbattimento[c] = RoundAmount(0, C.Agevolabile[c] * QuotaAbbattimento);
    C.AbbattimentoTot = std::accumulate(C.Abbattimento.begin(), C.Abbattimento.end(), 0.0);
    // Without a positive eligible total there is nothing to spread the 26000 over.
    if (C.AbbattimentoTot <= 0 || C.AbbattimentoTot >= AbbattimentoMinimo || C.AgevolabileTot <= 0)
        return;
    for (int c = 0; c < ccNumeroCategorie; ++c) {
        const double quota = C.Agevolabile[c] / C.AgevolabileTot * AbbattimentoMinimo;
        C.Abbattimento[c] = RoundAmount(0, C.Agevolabile[c] < quota ? C.Agevolabile[c] : quota);
    }
}

bool LetturaRedditiCampione(TTabCampione& Campione) {
    using namespace Localiy317CalcoloCampione;
    Campione = {};
    try {
        TTabCampione c;
        double redditiRL = 0;
        if (!LeggiRP(c, redditiRL) || !LeggiRC(c) || !LeggiRL(c, redditiRL))
            return false;
        CalcolaAbbattimentiCampione(c);
        Campione = c;
        return true;
    } catch (...) {
        SegnalaEccezione(QStringLiteral("LetturaRedditiCampione"));
        return false;
    }
}

double AbbattimentoReddito(const TTabCampione& C, const QString& Codice) {
    using namespace Localiy317CalcoloCampione;
    for (const TCodiceAbbattimento& a : CodiciAbbattimento)
        if (Codice == QLatin1String(a.Codice))
            return C.Abbattimento[a.Prima] + (a.Seconda == ccNumeroCategorie ? 0 : C.Abbattimento[a.Seconda]);
    return 0;
}

double AbbattimentoImpostaNetta(const TTabCampione& C) {
    return C.AgevolabileTot - (std::accumulate(C.Abbattimento.begin(), C.Abbattimento.end(), 0.0) -
                               C.Abbattimento[ccAttSport]);
}

double AbbattimentoDifferenza(const TTabCampione& C) {
    using namespace Localiy317CalcoloCampione;
    return Somma(C, {ccDom, ccAgr, ccFabbr, ccAssCon, ccAssimil, ccRL, ccAltri, ccRM, ccRT, ccRE, ccRH});
}

double AbbattimentoReddito(const QString& Codice) {
    TTabCampione c;
    return LetturaRedditiCampione(c) ? AbbattimentoReddito(c, Codice) : 0;
}

double AbbattimentoImpostaNetta() {
    TTabCampione c;
    return LetturaRedditiCampione(c) ? AbbattimentoImpostaNetta(c) : 0;
}

double AbbattimentoDifferenza() {
    TTabCampione c;
    return LetturaRedditiCampione(c) ? AbbattimentoDifferenza(c) : 0;
}
