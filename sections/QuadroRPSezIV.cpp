/*
 * Works out how much of one energy-saving expense is admitted and which percentage column receives
 * the year's instalment, and keeps the codes typed for it consistent with each other. The chain in
 * CatenaRPSezIV links the code fields, and entering, leaving, clicking or closing one of them
 * reruns the cascade from that field. Calcolo reads the codes back from the mask, takes the
 * ceiling from Massimale, the divisor from NumeroRate and the columns from ColonneRata, then
 * writes the amounts. Nothing is kept between calls: the mask fields are the store. The save check
 * looks the codes up in the combination table and applies the limits on years by kind of work.
 */
#include "sections/QuadroRPSezIV.h"

#include "masks/LibMaskFormCampi.h"
#include "sections/CascataCodici.h"
#include "sections/LibModuloQuadro.h"

#include <QHash>
#include <algorithm>
#include <array>
#include <limits>
#include <optional>

namespace LocaliQuadroRPSezIV {
using namespace CampiRPSezIV;

namespace {

constexpr int IdResRPSezIV = 74;
const QString TabellaCodici = QStringLiteral("tbgen_2025_eseziv");
const QString SiglaZOV = QStringLiteral("ZOV");
// Stands for "no ceiling": Calcolo takes the smaller of the expense and this figure, so it has to
// stay above any amount that can be typed.
constexpr double SenzaMassimale = 99999999;

// The codes jump from 16 to 30. Superbonus tests 30 to 33 as one block, and Massimale, ColonneRata
// and TipoNonPrevisto name the others one by one or by range, so a new kind has to be added to
// those functions as well as here.
const QList<std::pair<QString, QString>>& Tipi() {
    static const QList<std::pair<QString, QString>> t = {
        {"1", "Interventi di riqualificazione energetica di edifici esistenti"},
        {"2", "Interventi sull’involucro degli edifici esistenti"},
        {"3", "Installazione di pannelli solari"},
        {"4", "Sostituzione di impianti di climatizzazione invernale"},
        {"5", "Acquisto e posa in opera di schermature solari"},
        {"6", "Acquisto e posa in opera di impianti di climatizzazione invernale a biomasse"},
        {"7", "Acquisto, installazione e messa in opera di dispositivi multimediali per controllo da remoto"},
        {"8", "Interventi sull’involucro di parti comuni degli edifici condominiali esistenti"},
        {"9", "Interventi di riqualificazione energetica di parti comuni degli edifici condominiali esistenti"},
        {"10", "Interventi sulle parti comuni di edifici di riqualificazione energetica e misure antisismiche con "
               "passaggio ad una classe di rischio inferiore"},
        {"11", "Interventi sulle parti comuni di edifici di riqualificazione energetica e misure antisismiche con "
               "passaggio a due classi di rischio inferiore"},
        {"12", "Acquisto e posa in opera di finestre comprensive di infissi"},
        {"13", "Acquisto e posa in opera di caldaie a condensazione"},
        {"14", "Acquisto e posa in opera di micro-cogeneratori"},
        {"15", "Bonus facciate"},
        {"16", "Acquisto, installazione e messa in opera di dispositivi multimediali per controllo da remoto con "
               "limite spesa"},
        {"30", "Intervento di isolamento termico che interessano l’involucro dell’edificio con un’incidenza "
               "superiore al 25% effettuati sugli edifici unifamiliari o per le unità immobiliari in edifici "
               "plurifamiliari"},
        {"31", "Intervento di isolamento termico che interessano l’involucro dell’edificio con un’incidenza "
               "superiore al 25% effettuati su unità immobiliari facenti parte di condomini"},
        {"32", "Interventi sulle parti comuni degli edifici per la sostituzione degli impianti di climatizzazione "
               "invernale esistenti"},
        {"33", "Interventi sugli edifici unifamiliari o sulle unità immobiliari in edifici plurifamiliari per la "
               "sostituzione degli impianti di climatizzazione invernale esistenti"},
    };
    return t;
}
const QHash<QString, QString>& DescrizioniCaso() {
    static const QHash<QString, QString> d = {
        {"1", "nel caso di spese sostenute per lavori iniziati tra il 2009 e il 2023 e ancora in corso nel 2024"},
        {"2", "nel caso in cui le spese sostenute in anni precedenti al 2024 riguardino un immobile ereditato, "
              "acquistato o ricevuto in donazione nell’anno 2024"},
        {"3", "se ricorrono contemporaneamente le condizioni di cui ai codici 1 e 2 (lavori che proseguono in più "
              "anni ed immobile ereditato, acquistato o ricevuto in donazione)"}};
    return d;
}
// These three choices are the texts that Massimale, NumeroRate and ColonneRata compare with; a
// further choice would get no ceiling from the table in MassimaliScelta until a branch is added
// for it.
const QHash<QString, QString>& DescrizioniPercentuale() {
    static const QHash<QString, QString> d = {{"0", "applica la detrazione spettante in base alla compilazione"},
                                              {"1", "applica la detrazione del 110 per cento"},
                                              {"2", "applica la detrazione del 70 e 90 per cento"}};
    return d;
}

QString S(int IdMask) {
    return GetMaskString(IdMask).trimmed();
}
double F(int IdMask) {
    return GetMaskFloat(IdMask);
}
bool Superbonus(int TipoLavoro) {
    return Compreso(TipoLavoro, 30, 33);
}

// ---- Ceilings of the admitted expense ----
// The kinds of work whose ceiling follows the percentage choice, and whether the higher ceiling
// is ticked: by choice "0", "1" and "2" (before 2024 and from 2024), not ticked / ticked. A year
// rule of the kind, when it holds, decides first.
struct TMassimaliScelta {
    QList<int> Tipi;
    // First and last year of the kind's own rule. A row without such a rule holds 0 and -1, an
    // empty range that matches no year, so its RegolaImporto of 0 is never used.
    int RegolaDa, RegolaA;
    double RegolaImporto;
    double Zero;
    std::array<double, 2> Uno, DuePrima, DueDopo;
};
// The lowest integer as the start of a range makes the rule hold for any year up to its end, an
// unreadable or zero year included.
constexpr int Sempre = std::numeric_limits<int>::min();
const QList<TMassimaliScelta>& MassimaliScelta() {
    // A kind of work must appear in one row at most, because Massimale stops at the first row that
    // contains it. In each pair the first figure is for the box not ticked and the second for the
    // box ticked.
    static const QList<TMassimaliScelta> m = {
        {{2, 3}, Sempre, 2012, 109091, 92308, {54545, 81817}, {66667, 100000}, {85714, 128571}},
        {{4}, Sempre, 2012, 54545, 46154, {27273, 40909}, {33333, 49999}, {42857, 64286}},
        {{5}, 2015, 2017, 92308, 120000, {54545, 81817}, {66667, 100000}, {85714, 128571}},
        {{6}, 2015, 2017, 46154, 60000, {27273, 40909}, {33333, 49999}, {42857, 64286}},
        {{12}, 0, -1, 0, 120000, {54545, 81817}, {66667, 100000}, {85714, 128571}},
        {{13}, 0, -1, 0, 60000, {27273, 40909}, {33333, 49999}, {42857, 64286}},
        {{14}, 0, -1, 0, 153846, {90909, 136363}, {111111, 166666}, {142857, 214286}},
        {{16}, 0, -1, 0, 23077, {13636, 20454}, {16667, 25000}, {21429, 32144}},
    };
    return m;
}

std::optional<double> Massimale(int TipoLavoro, int AnnoSpesa, const QString& Scelta, bool Spuntata) {
    // The kinds with a ceiling of their own are settled first; the rest go through the table. For
    // example kind 4 in 2023 with choice "2" and the box ticked skips the rule that ends in 2012
    // and gives 49999, while the same work in 2024 gives 64286.
    if (TipoLavoro == 1)
        return AnnoSpesa < 2013 ? 181818 : 153846;
    if (UnoDi(TipoLavoro, {7, 8, 9, 10, 11, 15, 31, 32}))
        return SenzaMassimale;
    if (TipoLavoro == 30)
        return Spuntata ? 75000 : 50000;
    if (TipoLavoro == 33)
        return Spuntata ? 45000 : 30000;
    for (const TMassimaliScelta& m : MassimaliScelta()) {
        if (!m.Tipi.contains(TipoLavoro))
            continue;
        if (Compreso(AnnoSpesa, m.RegolaDa, m.RegolaA))
            return m.RegolaImporto;
        const size_t i = Spuntata ? 1 : 0;
        if (Scelta == u"0")
            return m.Zero;
        if (Scelta == u"1")
            return m.Uno[i];
        if (Scelta == u"2")
            return AnnoSpesa < 2024 ? m.DuePrima[i] : m.DueDopo[i];
        // The kind is known but the percentage choice is still blank or is not one of the three.
        // Returning no value, rather than 0, lets Calcolo keep the admitted expense already in the
        // field.
        return std::nullopt;
    }
    return std::nullopt;
}

int NumeroRate(int TipoLavoro, int AnnoSpesa, const QString& Scelta) {
    // The tests go from the earliest year on and the first that holds decides; whatever matches
    // none is split over ten. An admitted 8000 of 2023 with choice "2" and a blank Opzione gives
    // four instalments of 2000, and with Opzione filled in ten of 800.
    const bool superbonus = Superbonus(TipoLavoro);
    if (UnoDi(AnnoSpesa, {2020, 2021}) && (Scelta == u"1" || superbonus))
        return 5;
    // For 2022 the four instalments apply just when the instalment number typed is "3"; with
    // another number the expense falls through to the tests below.
    if (AnnoSpesa == 2022 && (Scelta == u"1" || superbonus) && S(NumeroRata) == u"3")
        return 4;
    if (AnnoSpesa == 2022 && TipoLavoro == 7 && Scelta == u"1")
        return 4;
    if (AnnoSpesa == 2023 && (Scelta == u"1" || Scelta == u"2" || superbonus) && S(Opzione).isEmpty())
        return 4;
    return 10;
}

QList<int> ColonneRata(int TipoLavoro, int AnnoSpesa, const QString& Scelta) {
    // The tests are independent, not alternatives, so the list can come out empty or hold more
    // than one column, and Calcolo writes the full instalment to each column listed. Kind 4 of
    // 2019 with choice "0" gives Rata65, whereas kind 5 of the same year and choice gives Rata50.
    const bool zero = Scelta == u"0", uno = Scelta == u"1", due = Scelta == u"2";
    QList<int> c;
    if (Compreso(AnnoSpesa, 2018, 2024) && UnoDi(TipoLavoro, {5, 6, 12, 13}) && zero)
        c << Rata50;
    // The year compared as text: an empty year counts as before 2013.
    if (S(CampiRPSezIV::Anno) < QStringLiteral("2013"))
        c << Rata55;
    if (AnnoSpesa == 2022 && TipoLavoro == 15)
        c << Rata60;
    // From 2015 to 2017 kinds 1 to 7 land here whatever the percentage choice; from 2018 on choice
    // "0" is required, and kinds 5, 6, 12 and 13 go to Rata50 instead.
    if ((Compreso(AnnoSpesa, 2015, 2017) && Compreso(TipoLavoro, 1, 7)) || (Compreso(AnnoSpesa, 2018, 2024) && UnoDi(TipoLavoro, {1, 2, 3, 4, 7, 14, 16}) && zero))
        c << Rata65;
    if (TipoLavoro == 8 || (AnnoSpesa == 2024 && (UnoDi(TipoLavoro, {2, 3, 4, 5, 6, 12, 13, 14, 16}) || Superbonus(TipoLavoro)) && due))
        c << Rata70;
    if (TipoLavoro == 9)
        c << Rata75;
    if (TipoLavoro == 10)
        c << Rata80;
    if (TipoLavoro == 11)
        c << Rata85;
    if ((UnoDi(AnnoSpesa, {2020, 2021}) && TipoLavoro == 15) || (AnnoSpesa == 2023 && due))
        c << Rata90;
    // Kinds 30 to 33 reach this column in 2020, 2021 and 2022 even with the choice blank; in 2023
    // and 2024 they need choice "1", as the other kinds do in all five years.
    if ((Compreso(AnnoSpesa, 2020, 2024) && (Compreso(TipoLavoro, 2, 7) || UnoDi(TipoLavoro, {12, 13, 14, 16}) || Superbonus(TipoLavoro)) && uno) ||
        (Compreso(AnnoSpesa, 2020, 2022) && Superbonus(TipoLavoro)))
        c << Rata110;
    return c;
}

void Calcolo() {
    const int tipo = CodiceNumerico(Tipo), anno = CodiceNumerico(Anno);
    const QString scelta = S(Percentuale);
    // With a blank year, or when Massimale has no answer, the admitted expense is left as it
    // stands and the instalment is worked out on it. A negative expense is admitted as 0.
    if (!S(Anno).isEmpty()) {
        if (const std::optional<double> m = Massimale(tipo, anno, scelta, !S(Maggiorato).isEmpty())) {
            const double spesa = F(SpesaSostenuta);
            ScriviImporto(SpesaAmmessa, spesa < 0 ? 0 : std::min(spesa, *m));
        }
    }
    // All the percentage columns are emptied before the instalment is written. Without this a
    // change of year, kind or choice would leave the old amount in its former column, and RN,
    // which sums the columns, would count it twice.
    for (const int id : {Rata50, Rata55, Rata65, Rata70, Rata75, Rata80, Rata85, Rata90, Rata110, Rata60})
        ScriviImporto(id, 0);
    // Read back from the mask and not from the computation above, so that the figure also holds
    // when the block above did not write it.
    const double ammessa = F(SpesaAmmessa);
    double rata = 0;
    if (S(RateRideterminate).isEmpty()) {
        rata = ammessa / NumeroRate(tipo, anno, scelta);
    } else {
        // The instalments redetermined: those already taken at the first split, then the rest over ten.
        const double k = 2024 - anno - CodiceNumerico(NumeroRata) + 1;
        const double rate = F(RateRideterminate);
        // A number of instalments that reads as zero would divide by zero; here it makes the old
        // instalment 0, and the whole admitted expense is then spread over ten.
        const double q = rate > 0 ? ammessa / rate : 0;
        // Example: 10000 admitted for 2018, instalment number 3 and five instalments at first. k
        // is 2024 - 2018 - 3 + 1 = 4, q is 2000, so 8000 counts as already taken and the remaining
        // 2000 gives 200 a year.
        rata = (ammessa - k * q) / 10;
    }
    for (const int colonna : ColonneRata(tipo, anno, scelta))
        ScriviImporto(colonna, rata);
}

// ---- Save check ----
// How many of the rules on the years a kind of work was allowed in refuse it: each is one line.
int TipoNonPrevisto(int TipoLavoro, int AnnoSpesa, const QString& TestoAnno) {
    // The five rules look at kinds of work that do not overlap, so as they stand the count is 0 or
    // 1. Kind 12 with year 2016, for instance, meets just the rule on years before 2018.
    const bool regole[] = {TestoAnno == u"2014" && UnoDi(TipoLavoro, {5, 6}), UnoDi(AnnoSpesa, {2015, 2022, 2024}) && TipoLavoro == 7,
                           UnoDi(AnnoSpesa, {2015, 2016}) && UnoDi(TipoLavoro, {8, 9}), AnnoSpesa < 2018 && Compreso(TipoLavoro, 10, 14),
                           AnnoSpesa < 2020 && (UnoDi(TipoLavoro, {15, 16}) || Superbonus(TipoLavoro))};
    return int(std::count(std::begin(regole), std::end(regole), true));
}

QString CodiceOZero(int IdMask) {
    // The lookup in the combination table needs a value for each of its columns, so a blank code
    // is searched as "0".
    return S(IdMask).isEmpty() ? QStringLiteral("0") : S(IdMask);
}

bool CombinazioneValida() {
    // Without a year there is no row to look for, so the combination passes only if the codes that
    // depend on the year are blank too.
    if (S(Anno).isEmpty())
        return S(CasoParticolare).isEmpty() && S(AnnoRideterminazione).isEmpty() && S(RateRideterminate).isEmpty() &&
               S(NumeroRata).isEmpty();
    // The kind of work and the percentage choice are not part of this search; the years allowed
    // for a kind are checked by TipoNonPrevisto.
    return EsisteCombinazione(TabellaCodici, {{QStringLiteral("key1"), S(Anno)},
                                              {QStringLiteral("casoparticolare"), CodiceOZero(CasoParticolare)},
                                              {QStringLiteral("annoridet"), CodiceOZero(AnnoRideterminazione)},
                                              {QStringLiteral("ridetrate"), CodiceOZero(RateRideterminate)},
                                              {QStringLiteral("numerorata"), CodiceOZero(NumeroRata)}});
}

int ControlloSalvataggio() {
    // The checks do not stop at the first failure: the messages are gathered and shown together,
    // and what Mostra returns becomes the result of the save check. A missing kind of work is a
    // notice, while the other findings are errors.
    TTestiControllo t;
    if (S(Tipo).isEmpty())
        t.Avviso(QStringLiteral("Non è stato compilato il campo \"Tipo intervento\""));
    if (S(Anno).isEmpty())
        t.Errore(QStringLiteral("Non è stato compilato il campo \"Anno\""));
    if (F(SpesaSostenuta) == 0)
        t.Errore(QStringLiteral("Indicare l'importo sostenuto"));
    // Needs both fields, otherwise a blank year would count as a year before 2018 and add a
    // second, misleading message to the one on the missing year.
    if (!S(Anno).isEmpty() && !S(Tipo).isEmpty())
        for (int i = TipoNonPrevisto(CodiceNumerico(Tipo), CodiceNumerico(Anno), S(Anno)); i > 0; --i)
            t.Errore(QStringLiteral("Tipo intervento non previsto per l'anno selezionato"));
    if (!CombinazioneValida())
        t.Errore(QStringLiteral("La combinazione dei dati inseriti non è corretta"));
    return t.Mostra();
}

// ---- Field handler ----
bool CampoDellaCascata(int IdMask) {
    // Maggiorato is the last link of the chain and no other link depends on it, so a change to it
    // needs no new cascade and it is not listed here.
    return UnoDi(IdMask, {Tipo, Anno, CasoParticolare, RateRideterminate, NumeroRata, AnnoRideterminazione, Percentuale});
}

int GestioneCampo(int IdMask, int, TFaseCampo Fase) {
    if (!CampoDellaCascata(IdMask) || (Fase != fcIngresso && Fase != fcUscita && Fase != fcClick))
        return 0;
    // The list of kinds is cleared and refilled at each entry, since adding without clearing would
    // double the items. It is done before the cascade runs on the field.
    if (IdMask == Tipo && Fase == fcIngresso) {
        ClearMaskItemsComboBox(Tipo);
        for (const auto& [codice, descrizione] : Tipi())
            AddMaskItemComboBox(Tipo, codice, descrizione);
    }
    EseguiCascata(CatenaRPSezIV(), IdMask);
    return 0;
}

void Chiusura(int IdMask) {
    if (CampoDellaCascata(IdMask))
        EseguiCascata(CatenaRPSezIV(), IdMask);
}

TDescrittoreQuadro CreaDescrittore() {
    TDescrittoreQuadro d;
    d.IdRes = IdResRPSezIV;
    // Every other model code marks section 13.
    d.Varianti = {{SiglaZOV, QStringLiteral("25.4.10"), {19}, 0}, {QString(), QStringLiteral("25.4.10"), {13}, 0}};
    d.NumeroDispatcher = 2109;
    d.Routine.GestioneCampo = GestioneCampo;
    d.Routine.Chiusura = Chiusura;
    // After a pick-up the cascade starts from the year, one of the two fields the chain restarts
    // from, so that the codes below it are checked again.
    d.Routine.Ripresa = [] { EseguiCascata(CatenaRPSezIV(), Anno); };
    d.Routine.Calcolo = Calcolo;
    d.Routine.ControlloSalvataggio = ControlloSalvataggio;
    return d;
}

} // namespace
} // namespace LocaliQuadroRPSezIV

const TCatenaCascata& CatenaRPSezIV() {
    using namespace LocaliQuadroRPSezIV;
    // Built on the first call and kept until the program ends, so the reference handed out stays
    // valid. The links hold the addresses of the description tables, which is sound because those
    // are static too.
    static const TCatenaCascata c = [] {
        TCatenaCascata k;
        k.Tabella = TabellaCodici;
        k.CampoAnno = Anno;
        k.Base << std::pair{Tipo, QStringLiteral("tipointerv")};
        k.RipartonoDallAnno = {Tipo, Anno};
        // Order matters: each link names as its conditions all the links before it, so a code is
        // looked up with the earlier ones already settled. A new link has to be added to the
        // condition list of those that follow it.
        k.Anelli = {
            {CasoParticolare, QStringLiteral("casoparticolare"), raAssesta, true, {}, &DescrizioniCaso()},
            {AnnoRideterminazione, QStringLiteral("annoridet"), raAssesta, true, {CasoParticolare}},
            {RateRideterminate, QStringLiteral("ridetrate"), raAssesta, true, {CasoParticolare, AnnoRideterminazione}},
            {Percentuale, QStringLiteral("detraz110"), raAssesta, false,
             {CasoParticolare, AnnoRideterminazione, RateRideterminate}, &DescrizioniPercentuale()},
            {NumeroRata, QStringLiteral("numerorata"), raAssesta, true,
             {CasoParticolare, AnnoRideterminazione, RateRideterminate, Percentuale}},
            {Maggiorato, QStringLiteral("maggsisma"), raCasella, false,
             {CasoParticolare, AnnoRideterminazione, RateRideterminate, Percentuale, NumeroRata}},
        };
        return k;
    }();
    return c;
}

const TDescrittoreQuadro& DescrittoreQuadroRPSezIV() {
    using namespace LocaliQuadroRPSezIV;
    static const TDescrittoreQuadro d = CreaDescrittore();
    return d;
}

bool ApriQuadroRPSezIV() {
    return ApriQuadro(DescrittoreQuadroRPSezIV());
}
