/*
 * Recomputes a chain of amounts and shares the outcome among participants, with pick lists, bounds
 * and warnings around it. The rows FC20 and FC31 are pairs of a code and an amount, and each
 * participant takes four consecutive fields: tax code, per cent and two results. Calcolo copies
 * the fields of CampiCalcolo into a TValoriFC, CalcolaFC works through them in one pass in which
 * later steps rely on earlier ones, and the changed values return to the mask.
 * ControlloSalvataggio looks at the pairs separately and only warns.
 */
#include "sections/QuadroFC.h"

#include "framework/LibCodiceFiscale.h"
#include "framework/LibUtilsMessaggi.h"
#include "masks/LibMaskFormCampi.h"
#include "sections/ElenchiCodici.h"
#include "sections/LibModuloQuadro.h"
#include "framework/LibImporti.h"

#include <QList>
#include <algorithm>
#include <cmath>

namespace LocaliQuadroFC {
using namespace CampoFC;

namespace {

// The codes have gaps, such as 2 and 9, so they are listed one by one. FC31 has a set of its own,
// in which 2 is present and 10 is not.
constexpr int Codici20[] = {1,  3,  4,  5,  6,  7,  8,  10, 11, 12, 13, 14, 15, 16, 17, 18, 24, 25, 29,
                            30, 31, 32, 33, 34, 35, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51,
                            52, 56, 57, 58, 59, 60, 62, 63, 65, 66, 67, 68, 69, 70, 71, 72, 99};
constexpr int Codici31[] = {1,  2,  3,  4,  5,  6,  7,  8,  11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21,
                            22, 24, 25, 27, 28, 29, 30, 31, 32, 33, 34, 37, 40, 41, 42, 46, 47, 48, 49,
                            50, 52, 53, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 65, 66, 67, 70, 71, 73,
                            74, 75, 76, 77, 78, 79, 80, 82, 83, 85, 86, 88, 89, 92, 93, 94, 97, 98, 99};

// The addends of 199. The fields 123, 128, 132 and 136 are here, but not the amounts that
// ImpostaLimiti uses as their minimums. 198 is itself a total, that of the FC20 amounts.
constexpr int AddendiAumento[] = {120, 121, 123, 124, 125, 126, 128, 129, 132, 133, 136, 138, 141, 142, 143, 198};
// The addends of 267, among them 266, the total of the FC31 amounts.
constexpr int AddendiDiminuzione[] = {200, 201, 204, 205, 206, 209, 210, 211, 266};
constexpr double QuotaCFC = 0.3;
constexpr double MassimoRange = 9999999;

constexpr TCodiceElenco Esimenti[] = {
    {"1", "in caso di mancata presentazione dell’istanza di interpello e sussistenza delle condizioni per la "
          "disapplicazione della disciplina CFC"},
    {"2", "in caso di presentazione dell’istanza di interpello, in assenza di risposta favorevole, e sussistenza "
          "delle condizioni per la disapplicazione della disciplina CFC"},
};
constexpr TCodiceElenco TipiControllo[] = {
    {"1", "il dichiarante dispone della maggioranza dei voti esercitabili nell’assemblea ordinaria della CFC"},
    {"2", "il dichiarante dispone di voti sufficienti per esercitare un’influenza dominante nell’assemblea "
          "ordinaria della CFC"},
    {"3", "il dichiarante esercita una influenza dominante in virtù di particolari vincoli contrattuali con la CFC"},
    {"4", "il dichiarante detiene oltre il 50% della partecipazione agli utili della CFC, direttamente o "
          "indirettamente, mediante una o più società controllate ai sensi dell’art. 2359 del c.c. o tramite "
          "società fiduciaria o interposta persona"},
};
// There is no code "5", so a code must not be taken for the position in the list.
constexpr TCodiceElenco ModiControllo[] = {
    {"1", "il controllo è esercitato tramite soggetti residenti (ai quali va imputato il reddito)"},
    {"2", "il controllo è esercitato tramite soggetti non residenti"},
    {"3", "il controllo è esercitato sia tramite soggetti residenti (ai quali va imputato il reddito) sia tramite "
          "soggetti non residenti"},
    {"4", "il controllo è esercitato tramite un soggetto non residente che ha una stabile organizzazione in Italia "
          "la quale possiede partecipazioni nella CFC"},
    {"6", "il controllo sulla CFC è esercitato da una persona fisica anche attraverso i voti spettanti ai familiari "
          "di cui all’art. 5, comma 5, del TUIR (dell’art.1, comma 3, del decreto n. 429 del 2001)"},
    {"7", "nei casi di controllo indiretto diversi da quelli sopra elencati"},
};
constexpr TCodiceElenco Opzione[] = {{"1", "Opzione"}};

// Codes sit at even offsets from the first one, each followed by its amount: offset 2 is the
// second code, offset 3 its amount.
bool CodiceDiRigo(int IdMask, int PrimoCodice) {
    return IdMask >= PrimoCodice && IdMask < PrimoCodice + 2 * CoppieRigo && (IdMask - PrimoCodice) % 2 == 0;
}

// True for the first field of each group of four and for the separate code. Init goes through the
// same fields, so the two must change together.
bool CodiceFiscaleCollegato(int IdMask) {
    return IdMask == AltroCodiceFiscale || (IdMask >= PrimoPartecipante &&
                                            IdMask < PrimoPartecipante + 4 * Partecipanti &&
                                            (IdMask - PrimoPartecipante) % 4 == 0);
}

void CaricaNumeri(int IdMask, std::span<const int> Codici) {
    ClearMaskItemsComboBox(IdMask);
    for (const int c : Codici)
        AddMaskItemComboBox(IdMask, QString::number(c), {});
}

void Init() {
    QList<int> codici = {AltroCodiceFiscale};
    for (int k = 0; k < Partecipanti; ++k)
        codici << PrimoPartecipante + 4 * k;
    for (const int id : codici)
        AssignIdMaskToAnagrUnica(id, {}, {});
}

// The bounds of the four fields that may not fall below other amounts of the section, and of the
// participants' shares.
void ImpostaLimiti(int IdMask) {
    // The minimum is read from the mask at each call, because the fields it depends on may have
    // changed. With 400 in 130 and 100 in 131, field 132 may not go below 500.
    double minimo = 0;
    switch (IdMask) {
    case 123: minimo = GetMaskFloat(122); break;
    case 128: minimo = GetMaskFloat(127); break;
    case 132: minimo = GetMaskFloat(130) + GetMaskFloat(131); break;
    case 136: minimo = GetMaskFloat(134) + GetMaskFloat(135); break;
    default:
        // A participant's share is a per cent.
        if (IdMask > PrimoPartecipante && IdMask < PrimoPartecipante + 4 * Partecipanti &&
            (IdMask - PrimoPartecipante) % 4 == 1)
            SetMaskFloatRange(IdMask, 0, 100);
        return;
    }
    SetMaskFloatRange(IdMask, minimo, MassimoRange);
}

int GestioneCampo(int IdMask, int, TFaseCampo Fase) {
    // Done in every phase and not only on entry, so that the bounds are also current when the
    // field is left.
    ImpostaLimiti(IdMask);
    if (Fase == fcIngresso) {
        switch (IdMask) {
        case 104: CaricaElencoCodici(IdMask, Esimenti); break;
        case 114: CaricaElencoCodici(IdMask, TipiControllo); break;
        case 115: CaricaElencoCodici(IdMask, ModiControllo); break;
        case 1062: CaricaElencoCodici(IdMask, Opzione); break;
        default:
            // Fields without a list arrive here too; neither test holds for them and nothing is
            // loaded.
            if (CodiceDiRigo(IdMask, PrimoCodiceFC20))
                CaricaNumeri(IdMask, Codici20);
            else if (CodiceDiRigo(IdMask, PrimoCodiceFC31))
                CaricaNumeri(IdMask, Codici31);
        }
    } else if (Fase == fcUscita && CodiceFiscaleCollegato(IdMask)) {
        // The code is pointed out when wrong, and kept as typed.
        ControllaCodiceFiscale(GetMaskString(IdMask).trimmed(), {}, {}, false);
    }
    return 0;
}

// Every amount field the calcolo reads or writes.
const QList<int>& CampiCalcolo() {
    // The list has to cover whatever CalcolaFC uses: a field left out would enter the calculation
    // without its mask value, and its result would not be shown.
    static const QList<int> campi = [] {
        QList<int> c;
        for (int id = 118; id <= 143; ++id)
            c << id;
        // Only the odd offsets are taken, since the even ones hold codes and not amounts.
        for (int k = 0; k < CoppieRigo; ++k)
            c << PrimoCodiceFC20 + 2 * k + 1 << PrimoCodiceFC31 + 2 * k + 1;
        for (int id = 198; id <= 211; ++id)
            c << id;
        for (int id = 266; id <= 276; ++id)
            c << id;
        for (int id = PrimoPartecipante; id < PrimoPartecipante + 4 * Partecipanti; ++id)
            if ((id - PrimoPartecipante) % 4)
                c << id;
        for (int id = 389; id <= 398; ++id)
            c << id;
        for (const int id : {3932, 3962, 3964, 3966, 3968, 3972, 3974, 3976, 3978, 3982, 3984, 3988, 3990})
            c << id;
        return c;
    }();
    return campi;
}

void Calcolo() {
    TValoriFC v;
    for (const int id : CampiCalcolo())
        v[id] = GetMaskFloat(id);
    const TValoriFC r = CalcolaFC(v);
    for (const int id : CampiCalcolo())
        if (r[id] != v[id])
            SetMaskFloat(id, r[id]);
}

int ControlloSalvataggio() {
    QList<TCoppiaIncompletaFC> incomplete;
    for (const auto& [rigo, primo] : {std::pair{20, PrimoCodiceFC20}, {31, PrimoCodiceFC31}}) {
        for (int k = 0; k < CoppieRigo; ++k) {
            // An amount without a code is reported only when above 0, a code without an amount
            // only when the amount is exactly 0. A pair with both parts empty is not reported.
            const bool codice = !GetMaskString(primo + 2 * k).trimmed().isEmpty();
            const double importo = GetMaskFloat(primo + 2 * k + 1);
            if (!codice && importo > 0)
                incomplete << TCoppiaIncompletaFC{rigo, true};
            else if (codice && importo == 0)
                incomplete << TCoppiaIncompletaFC{rigo, false};
        }
    }
    for (const QString& avviso : AvvisiCoppieFC(incomplete))
        ViewMessaggioStr(avviso, {}, mtWarning);
    // The result is 0 whatever was found, so the warnings are for information only.
    return 0;
}

TDescrittoreQuadro CreaQuadroFC() {
    TDescrittoreQuadro q;
    q.IdRes = IdResFC;
    q.Varianti = {{QStringLiteral("ZOV"), QStringLiteral("25.3.27"), {}, 16}};
    q.NumeroDispatcher = 112;
    q.Routine.Init = Init;
    q.Routine.GestioneCampo = GestioneCampo;
    q.Routine.Calcolo = Calcolo;
    q.Routine.ControlloSalvataggio = ControlloSalvataggio;
    return q;
}

} // namespace
} // namespace LocaliQuadroFC

std::span<const int> CodiciFC20() {
    using namespace LocaliQuadroFC;
    return Codici20;
}

std::span<const int> CodiciFC31() {
    using namespace LocaliQuadroFC;
    return Codici31;
}

TValoriFC CalcolaFC(const TValoriFC& Valori) {
    using namespace LocaliQuadroFC;
    TValoriFC v = Valori;
    for (double& valore : v.Campo)
        valore = ImportoFinito(valore);
    // 118 and 119 enter 268 with opposite signs and exclude each other; when both are filled, a
    // positive 118 prevails.
    if (v[118] > 0)
        v[119] = 0;
    double fc20 = 0, fc31 = 0;
    for (int k = 0; k < CoppieRigo; ++k) {
        fc20 += v[PrimoCodiceFC20 + 2 * k + 1];
        fc31 += v[PrimoCodiceFC31 + 2 * k + 1];
    }
    // 198 has to be stored before the loop, which reads it as one of the addends. The same holds
    // for 266 and the loop after it.
    v[198] = fc20;
    v[199] = 0;
    for (const int id : AddendiAumento)
        v[199] += v[id];
    v[266] = fc31;
    v[267] = 0;
    for (const int id : AddendiDiminuzione)
        v[267] += v[id];
    // With 10,000 in 118, 2,000 in 199 and 3,000 in 267, and nothing in 119, the result is 9,000.
    v[268] = v[118] - v[119] + v[199] - v[267];
    v[270] = ImportoPositivo(v[268] - v[269]);
    // 271 may use up to 80 per cent of 270, and 272 at most what 271 leaves. If 270 is 1,000 and
    // both fields hold 900, they become 800 and 200, and 274 ends at 0. The order matters, because
    // the second limit needs the first result.
    v[271] = std::min(v[271], 0.8 * v[270]);
    v[272] = std::min(v[272], v[270] - v[271]);
    v[273] = v[271] + v[272];
    v[274] = v[270] - v[273];
    // A negative 268 is shown here with its sign turned: -5,000 becomes 5,000.
    v[275] = v[268] < 0 ? -v[268] : 0;
    const double daRipartire = ImportoPositivo(v[274]);
    for (int k = 0; k < Partecipanti; ++k) {
        const int quota = PrimoPartecipante + 4 * k + 1;
        // The per cent is limited only for the calculation; the field itself keeps what was typed.
        // A share of 25 takes a quarter of 274 into the next field and a quarter of 276 into the
        // one after. Nothing here requires the shares to add up to 100.
        const double s = std::clamp(v[quota], 0.0, 100.0);
        v[quota + 1] = s * daRipartire / 100;
        v[quota + 2] = s * v[276] / 100;
    }
    // The part the two sums have in common. With 900 in 389 and 390 together and 600 in 391 and
    // 392, this is 600 and the excess of 300 goes to 3932; an excess the other way goes to 3982.
    v[393] = std::min(v[389] + v[390], v[391] + v[392]);
    v[3932] = ImportoPositivo(v[389] + v[390] - v[391] - v[392]);
    const double quota3966 = QuotaCFC * v[3966];
    // The amounts available, including 30 per cent of 3966, are used only as far as 3932 can
    // absorb them.
    v[3968] = ImportoPositivo(std::min(v[394] + v[395] + v[396] + v[3962] + v[3964] + quota3966, v[3932]));
    v[397] = ImportoPositivo(quota3966 - v[3968]);
    // What was used is charged first to the 30 per cent share, then to 394, 395, 396, 3962 and
    // 3964 in that order. With a share of 100, 50 in 394, 40 in 395 and 170 used, x starts at 70
    // and falls to 20 after 394, so 3972 keeps 20 of the 40. The next step makes x negative, and
    // the later amounts remain whole.
    double x = v[3968] - quota3966;
    const int imputati[] = {394, 395, 396, 3962};
    const int residui[] = {3972, 3974, 3976, 3978};
    const int importi[] = {395, 396, 3962, 3964};
    for (int n = 0; n < 4; ++n) {
        x -= v[imputati[n]];
        v[residui[n]] = ImportoPositivo(v[importi[n]] - ImportoPositivo(x));
    }
    v[398] = ImportoPositivo(v[3932] - v[3968]);
    v[3982] = ImportoPositivo(v[391] + v[392] - v[389] - v[390]);
    v[3990] = v[3984] - v[3988];
    // Comes last because it needs 398. It is not an addend of 199, so the totals above are not
    // affected; it becomes the minimum of 123 when ImpostaLimiti next runs for that field.
    v[122] = ImportoPositivo(v[398] - v[390]);
    return v;
}

QStringList AvvisiCoppieFC(std::span<const TCoppiaIncompletaFC> Coppie) {
    QStringList avvisi;
    // Each incomplete pair gives a message of its own, so two pairs with the same defect on one
    // row produce the same text twice.
    for (const TCoppiaIncompletaFC& c : Coppie)
        avvisi << QStringLiteral("Attenzione: nel rigo FC%1\n\r%2")
                      .arg(c.Rigo)
                      .arg(c.SenzaCodice ? QStringLiteral("è presente un importo in assenza del codice")
                                         : QStringLiteral("è presente un codice in assenza dell'importo"));
    return avvisi;
}

const TDescrittoreQuadro& QuadroFC() {
    using namespace LocaliQuadroFC;
    static const TDescrittoreQuadro quadro = CreaQuadroFC();
    return quadro;
}

bool ApriQuadroFC() {
    return ApriQuadro(QuadroFC());
}
