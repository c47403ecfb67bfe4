/*
 * Computes the section in three stages that meet in the shared Stato. Ripresa queries the return
 * and fills Stato with the RF and RG incomes and with the figures of the further elements. Calcolo
 * then copies the mask into a TValoriTR, lets CalcolaTR do the arithmetic on it and writes back
 * the amounts that changed. CalcolaTR touches neither mask nor database, so its result depends on
 * its arguments alone. CreaQuadroTR ties these routines to the descriptor through which the
 * section is opened.
 */
#include "sections/QuadroTR.h"

#include "computation/Y317RN.h"
#include "framework/LibUtils.h"
#include "masks/LibMaskFormCampi.h"
#include "sections/ElenchiCodici.h"
#include "sections/LibModuloQuadro.h"
#include "taxpayers/LibDatiDichiarante.h"
#include "framework/LibImporti.h"

#include <algorithm>
#include <cmath>

namespace LocaliQuadroTR {
using namespace CampoTR;

namespace {

constexpr int IdResRF = 27;
constexpr int IdResRG = 32;
constexpr int OperatoreMaggiore = 3;
constexpr double AliquotaSeparata = 0.2;

constexpr TCodiceElenco ElencoCodice1[] = {
    {"1", "se il reddito di colonna 2 concorre alla formazione del reddito complessivo (tassazione ordinaria)"},
    {"2", "se il reddito di colonna 1 non concorre alla formazione del reddito complessivo in quanto si è optato per "
          "la tassazione separata"},
};
constexpr TCodiceElenco ElencoCodice2[] = {
    {"1", "se il reddito di colonna 2 concorre alla formazione del reddito complessivo (tassazione ordinaria)"},
    {"2", "in caso di partecipazione ai sensi dell’art. 5 del TUIR, il reddito di colonna 1 non concorre alla "
          "formazione del reddito complessivo in quanto soggetta a tassazione separata "},
};

constexpr int CampiImporto[] = {Importo1, DiCui1, Importo2, DiCui2, Totale, AliquotaMediaBase, Separata,
                                ImpostaSeparata, BaseAliquotaMedia, AliquotaMedia, ImpostaAliquotaMedia,
                                Imposta, Sospesa, Dovuta};

// Written by Ripresa and read by Calcolo; AzzeraStato empties both optionals. While they are
// empty, Calcolo applies no minimum to Importo1 and leaves the totals alone.
TRipresaTR Stato;

// ---- Ripresa ----

// The sum, in one expression, of the amounts of the code/amount pairs whose code is Codice (blanks
// around the code do not count).
QString SommaCoppie(const QStringList& Coppie, int Codice) {
    QStringList termini;
    // For "108" and code 39 the term is: case when trim(f25_1c_08) = "39" then coalesce(f25_1i_08,
    // 0) else 0 end. A null amount thus counts as 0 instead of making the row's whole sum null.
    for (const QString& c : Coppie)
        termini << QLatin1String("case when trim(f25_") + c.left(1) + QLatin1String("c_") + c.mid(1) +
                       QLatin1String(") = \"") + QString::number(Codice) + QLatin1String("\" then coalesce(f25_") +
                       c.left(1) + QLatin1String("i_") + c.mid(1) + QLatin1String(", 0) else 0 end");
    return termini.join(QLatin1String(" + "));
}

// The pairs of the readers, as line digit and column: "108" is f25_1c_08 / f25_1i_08.
QStringList CoppieRF() {
    QStringList c;
    for (int d = 1; d <= 9; ++d)
        c << QString::number(d) + QLatin1String("08");
    for (int d = 1; d <= 9; ++d)
        c << QString::number(d) + QLatin1String("11");
    for (int d = 4; d <= 9; ++d)
        c << QString::number(d) + QLatin1String("14");
    c << QStringLiteral("915");
    return c;
}

QStringList CoppieRG() {
    QStringList c;
    for (int d = 1; d <= 9; ++d)
        c << QString::number(d) + QLatin1String("08");
    for (int d = 1; d <= 7; ++d)
        c << QString::number(d) + QLatin1String("11");
    return c;
}

// One failed read discards the other as well, since half a sum would pass for a valid minimum of
// Importo1.
std::optional<double> LeggiRFRG() {
    QList<double> rf, rg;
    if (!SommeDichiarazione(IdResRF, {SommaCoppie(CoppieRF(), CodiceTrasferimentoRF)}, rf) ||
        !SommeDichiarazione(IdResRG, {SommaCoppie(CoppieRG(), CodiceTrasferimentoRG)}, rg))
        return std::nullopt;
    return ImportoFinito(rf[0]) + ImportoFinito(rg[0]);
}

std::optional<TAltriElementiTR> LeggiAltriElementi() {
    // Yields the amount when its row has the given code and 0 otherwise, so one query can total
    // each code separately.
    const auto conCodice = [](const char* Codice, const char* ColonnaCodice, const char* Importo) -> QString {
        return QLatin1String("case when trim(") + QLatin1String(ColonnaCodice) + QLatin1String(") = \"") +
               QLatin1String(Codice) + QLatin1String("\" then coalesce(") + QLatin1String(Importo) +
               QLatin1String(", 0) else 0 end");
    };
    QList<double> s;
    // B1 and B2 take the whole amounts of code "2", as the first element's own do.
    if (!SommeDichiarazione(IdResTR,
                            {QStringLiteral("coalesce(tr001001, 0) + coalesce(tr002001, 0)"),
                             conCodice("1", "tr001003", "tr001002"), conCodice("1", "tr002003", "tr002002"),
                             conCodice("2", "tr001003", "tr001001"), conCodice("2", "tr002003", "tr002001")},
                            s, SQLConfrontoInt(QStringLiteral("key2"), OperatoreMaggiore, 1)))
        return std::nullopt;
    QVariantList rn;
    if (!PrimaRigaDichiarazione(IdResRNSaldo, {QStringLiteral("n26"), QStringLiteral("n1_4")}, rn))
        return std::nullopt;
    // The sums fill T, A1, A2, B1 and B2 by position, so the expressions above must stay in the
    // order of the struct's fields. The rate stays 0 unless RN gives both figures.
    TAltriElementiTR a{ImportoFinito(s[0]), ImportoFinito(s[1]), ImportoFinito(s[2]), ImportoFinito(s[3]), ImportoFinito(s[4])};
    if (rn.size() == 2)
        a.Aliquota = AliquotaMediaTR(ValoreImporto(rn[0]), ValoreImporto(rn[1]));
    return a;
}

void Ripresa() {
    Stato = {LeggiRFRG(), LeggiAltriElementi()};
}

// ---- Calcolo and field handler ----

void Calcolo() {
    TValoriTR prima;
    for (const int id : CampiImporto)
        prima.Importi[id] = GetMaskFloat(id);
    prima.Codice1 = GetMaskString(Codice1);
    prima.Codice2 = GetMaskString(Codice2);
    // An element number of 0 counts as the first element, like 1.
    const TValoriTR dopo = CalcolaTR(prima, Stato, GetMaskInteger(Elemento) <= 1);
    // CalcolaTR turns a non-finite amount into 0, and as NaN differs from every number, such a
    // field is rewritten too.
    for (const auto& [idMask, valore] : dopo.Importi)
        if (valore != prima.Importi[idMask])
            SetMaskFloat(idMask, valore);
    // The amounts are read back from the mask after the writes, so an Importo1 raised by the
    // calculation makes its code mandatory as well.
    SetMaskObbligatorio({Codice1}, GetMaskFloat(Importo1) > 0);
    SetMaskObbligatorio({Codice2, Stato2}, GetMaskFloat(Importo2) > 0);
}

int GestioneCampo(int IdMask, int Param, TFaseCampo Fase) {
    Q_UNUSED(Param);
    if (Fase != fcIngresso)
        return 0;
    if (IdMask == Codice1)
        CaricaElencoCodici(IdMask, ElencoCodice1);
    else if (IdMask == Codice2)
        CaricaElencoCodici(IdMask, ElencoCodice2);
    // On entry the result is 1 for fields 111 to 117 and 0 for the others, Dovuta (123) included.
    return IdMask >= Totale && IdMask <= ImpostaAliquotaMedia ? 1 : 0;
}

TDescrittoreQuadro CreaQuadroTR() {
    TDescrittoreQuadro q;
    q.IdRes = IdResTR;
    q.Varianti = {{QStringLiteral("ZOV"), QStringLiteral("14.4.4"), {IdResRNSaldo}, 10}};
    q.NumeroDispatcher = 119;
    // LeggiAltriElementi takes n26 and n1_4 from RN, so RN has to be up to date before the ripresa
    // reads them.
    q.PrePassi = RicalcolaRNPrima;
    q.AzzeraStato = [] { Stato = {}; };
    q.Routine.GestioneCampo = GestioneCampo;
    q.Routine.Ripresa = Ripresa;
    q.Routine.Calcolo = Calcolo;
    return q;
}

} // namespace
} // namespace LocaliQuadroTR

double AliquotaMediaTR(double Imposta, double Reddito) {
    if (!std::isfinite(Imposta) || !std::isfinite(Reddito) || Reddito <= 0)
        return 0;
    // 2000 on 3000 gives 66.6666..., cut to 66.666. The outer ImportoFinito covers a quotient that
    // overflows although both inputs are finite.
    return ImportoFinito(TruncateDecimals(3, Imposta / Reddito * 100));
}

TValoriTR CalcolaTR(TValoriTR V, const TRipresaTR& R, bool PrimoElemento) {
    using namespace LocaliQuadroTR;
    auto& v = V.Importi;
    // Indexing also creates a missing entry as 0, so the steps below find every amount present.
    for (const int id : CampiImporto)
        v[id] = ImportoFinito(v[id]);
    // S is only a minimum, so a larger amount is kept. The raise must come before the caps below:
    // with 500 raised to 800, a part of 600 survives, while capping first would cut it to 500.
    if (R.S && v[Importo1] < *R.S)
        v[Importo1] = *R.S;
    v[DiCui1] = std::min(v[DiCui1], v[Importo1]);
    v[DiCui2] = std::min(v[DiCui2], v[Importo2]);
    if (!PrimoElemento || !R.Altri)
        return V;
    const TAltriElementiTR& a = *R.Altri;
    // a.T covers only the elements with key2 above 1, so adding the first element from the mask
    // counts nothing twice.
    v[Totale] = v[Importo1] + v[Importo2] + a.T;
    const QString c1 = V.Codice1.trimmed(), c2 = V.Codice2.trimmed();
    double media = 0, separata = 0;
    // Code 1 sends only the DiCui part to the average rate, code 2 sends the whole amount to
    // separate taxation, and another code adds to neither. With an amount of 1000 and a part of
    // 400, code 1 gives media 400 and code 2 gives separata 1000.
    if (c1 == QLatin1String("1"))
        media += v[DiCui1];
    else if (c1 == QLatin1String("2"))
        separata += v[Importo1];
    if (c2 == QLatin1String("1"))
        media += v[DiCui2];
    else if (c2 == QLatin1String("2"))
        separata += v[Importo2];
    v[AliquotaMediaBase] = media + a.A1 + a.A2;
    v[Separata] = separata + a.B1 + a.B2;
    v[ImpostaSeparata] = v[Separata] * AliquotaSeparata;
    v[BaseAliquotaMedia] = v[AliquotaMediaBase];
    v[AliquotaMedia] = v[BaseAliquotaMedia] > 0 ? a.Aliquota : 0;
    // The rate is a percentage: 23.5 on a base of 400 gives 94.
    v[ImpostaAliquotaMedia] = v[AliquotaMedia] / 100 * v[BaseAliquotaMedia];
    // Imposta and Sospesa are taken as they stand in the mask; no step here derives them from the
    // two taxes above.
    v[Dovuta] = v[Imposta] > 0 ? v[Imposta] - v[Sospesa] : 0;
    return V;
}

const TDescrittoreQuadro& QuadroTR() {
    using namespace LocaliQuadroTR;
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    static const TDescrittoreQuadro quadro = CreaQuadroTR();
    return quadro;
}

bool ApriQuadroTR() {
    return ApriQuadro(QuadroTR());
}
