/*
 * Holds the code lists behind the choices for a building's rent and IMU fields as constant tables,
 * and hands them out through small accessor functions. The list accessors return spans over the
 * tables themselves, so nothing is allocated or copied and a span stays valid for the life of the
 * program. The IMU special cases are the exception: they depend on the return type and the use, so
 * a filtered list is built for each call. The multiplier lookup keeps its own table, tied to the
 * multiplier groups by nothing but their codes.
 */
#include "imu/ElenchiFabbricati.h"

#include <QHash>

namespace LocaliElenchiFabbricati {
namespace {

// Not constexpr, because each entry owns a QStringList: the table is built during static
// initialization, so another file's static initializer must not count on it being ready. The codes
// have gaps (no 7, no 13), so an entry is found by its code and not by its position: index 6 holds
// "8". The second list restricts the offer: "6" goes to "ZOV" alone, "16" to "730" alone, "2" to
// every type.
const TCodiceTipi Utilizzi[] = {
    {{"1", "immobile utilizzato come abitazione principale."}, {"730", "ZOV"}},
    {{"2", "immobile tenuto a disposizione"}, {}},
    {{"3", "immobile locato in regime di libero mercato o patti in deroga"}, {}},
    {{"4", "immobile locato in regime legale di determinazione del canone (equo canone)"}, {}},
    {{"5", "pertinenza dell’abitazione principale (box, cantina, ecc.)"}, {"730", "ZOV"}},
    {{"6", "utilizzata in parte come abitazione principale e in parte per la propria attività"}, {"ZOV"}},
    {{"8", "situata in un comune ad alta tensione abitativa canone \"convenzionale\""}, {}},
    {{"9", "che non rientra negli altri casi."}, {}},
    {{"10", "abitazioni e pertinenze date in uso gratuito a un proprio familiare a condizione che lo stesso vi dimori abitualmente e ciò risulti dall’iscrizione anagrafica, ovvero unità in comproprietà utilizzate integralmente come abitazione principale di uno o più comproprietari diversi dal dichiarante"}, {"730", "ZOV"}},
    {{"11", "immobile in parte utilizzato come abitazione principale e in parte concesso in locazione in regime di libero mercato o “patti in deroga”"}, {"730", "ZOV"}},
    {{"12", "immobile in parte utilizzato come abitazione principale e in parte concesso in locazione a canone “concordato”, situato in uno dei comuni ad alta densità abitativa"}, {"730", "ZOV"}},
    {{"14", "immobile situato nella regione Abruzzo e concesso in locazione a soggetti residenti o stabilmente dimoranti nei territori colpiti dal sisma del 6 aprile 2009 le cui abitazioni principali siano state distrutte o dichiarate inagibili, secondo quanto previsto dall’art. 5 dell’ordinanza ministeriale n. 3813 del 29 settembre 2009"}, {}},
    {{"15", "immobile situato nella regione Abruzzo e concesso in comodato a soggetti residenti o stabilmente dimoranti nei territori colpiti dal sisma del 6 aprile 2009 le cui abitazioni principali siano state distrutte o dichiarate inagibili, secondo quanto previsto dall’art. 5 dell’ordinanza ministeriale n. 3813 del 29 settembre 2009"}, {}},
    {{"16", "reddito dei fabbricati attribuito da società semplice imponibile ai fini Irpef (fabbricati locati o con esenzione Imu)"}, {"730"}},
    {{"17", "reddito dei fabbricati attribuito da società semplice non imponibile ai fini Irpef (fabbricati non locati senza esenzione Imu)"}, {"730"}},
};

// There is no code "2", so position and code part ways from the second entry on.
constexpr TCodiceElenco CasiCanone[] = {
    {"1", "Fabbricati distrutti o inagibili a seguito di eventi sismici."},
    {"3", "Unità immobiliari inagibili per i quali è stata richiesta la revisione della rendita"},
    {"4", "Unità immobiliari per la quale non sono stati percepiti, in tutto o in parte, i canoni di locazione previsti dal contratto"},
    {"5", "se l’immobile è posseduto in comproprietà ed è dato in locazione soltanto da uno o più comproprietari ciascuno per la propria quota"},
    {"6", "se è stato rinegoziato l’importo del canone di locazione dell’immobile ad uso abitativo"},
    {"7", "se è stato rinegoziato l’importo del canone di locazione dell’immobile ad uso abitativo e non sono stati percepiti, in tutto o in parte, i canoni di locazione previsti dal contratto"},
    {"8", "se è stato rinegoziato l’importo del canone di locazione dell’immobile ad uso abitativo e l’immobile è posseduto in comproprietà ed è dato in locazione soltanto da uno o più comproprietari per la propria quota"},
};

// The codes do not follow the size of the share: "1" is 95 %, "2" 75 %, "3" 100 % and "4" 65 %.
// The percentage is here as text only; a computation has to map the code itself.
constexpr TCodiceElenco CodiciCanoneElenco[] = {
    {"1", "95% - Canone applicato all'95%"},
    {"2", "75% - Canone applicato al 75% - Per immobili della città di Venezia, Giudecca, Murano, Burano"},
    {"3", "100% - Canone applicato al 100%"},
    {"4", "65% - Canone applicato al 65% - Per immobili di interesse storico o artistico"},
};

constexpr TCodiceElenco Cedolare[] = {
    {"1", "nel caso di locazione ordinaria “Locazioni per finalità abitative e immobili classificati nella categoria catastale C/1 – Cedolare secca” e non rientrante nella classificazione delle locazioni brevi"},
    {"2", "nel caso di contratto di locazione a canone libero non superiore a 30 giorni o di immobile destinato alla locazione breve (articolo 1, comma 595, legge 30 dicembre 2020, n. 178), con tassazione al 21 per cento"},
    {"3", "nel caso di contratto di locazione a canone libero non superiore a 30 giorni o di immobile destinato alla locazione breve (articolo 1, comma 595, legge 30 dicembre 2020, n. 178), con tassazione al 26 per cento"},
};

// The text ties this option to uses 8 and 12, but the table does not enforce it.
constexpr TCodiceElenco Calamita[] = {
    {"1", "nel caso di contratti di locazione a canone “concordato”, con opzione per la cedolare secca, stipulati o nei comuni con popolazione fino a 10.000 abitanti per i quali è stato deliberato, nei cinque anni precedenti il 28 maggio 2014, lo stato di emergenza a seguito del verificarsi di eventi calamitosi o stipulati nei comuni interessati dagli eventi sismici del 2016 (art. 1, c. 1, D.L. n. 189/2016) in cui sia stata individuata una zona rossa (codice 8 o codice 12 nella colonna 2 dei righi da B1 a B6)"},
};

// "3" is also the beginning of five other codes, so a search must compare the whole code.
constexpr TCodiceElenco Serie[] = {
    {"3", ""},
    {"3A", ""},
    {"3B", ""},
    {"3P", ""},
    {"3T", ""},
    {"3X", ""},
    {"1T", ""},
};

// The codes are the keys MoltiplicatoreGruppo looks up, so a group added here needs its multiplier
// there too, or it yields 0. A10 and D5 stand apart from the rest of their letters: a D5 building
// belongs to group "2" with multiplier 80, not to group "3" with 65.
constexpr TCodiceElenco Gruppi[] = {
    {"0", "Fabbricati gruppo A e categorie C2, C6, C7"},
    {"1", "Fabbricati gruppo B e categorie C3, C4, C5"},
    {"2", "Fabbricati categorie A10 e D5"},
    {"3", "Fabbricati gruppo D"},
    {"4", "Fabbricati categoria C1"},
};

// These codes are not those of the use, though both are short numbers: the main home's
// appurtenance is use "5" but kind "2", while kind "5" is a building of an IRES taxpayer. One must
// be translated into the other, never copied.
constexpr TCodiceElenco TipiImu[] = {
    {"0", "Fabbricati per cui si applica l'aliquota di base"},
    {"1", "Abitazione principale"},
    {"2", "Pertinenza dell'abitazione principale"},
    {"3", "Fabbricati rurali ad uso strumentale"},
    {"4", "Fabbricati rurali iscritti al catasto terreni"},
    {"5", "Immobili posseduti dai soggetti passivi IRES"},
    {"6", "Immobili locati"},
    {"7", "Fabbricati costruiti e destinati dall’impresa costruttrice alla vendita ( beni merce )"},
    {"8", "Fabbricati delle cooperative edilizie a proprietà indivisa e degli IACP"},
    {"91", "Abitazione principale successiva alla prima con calcolo della detrazione base disabilitato"},
    {"92", "Pertinenza successiva alla prima con calcolo della detrazione base disabilitato"},
};

constexpr TCodiceElenco Versamenti[] = {
    {"0", "Versamento in due rate"},
};

// A building has one reduction code, so a combination needs an entry of its own: "6" joins the
// historic building of "1" with the agreed rent of "4".
constexpr TCodiceElenco Riduzioni[] = {
    {"1", "Immobile storico/inagibile"},
    {"2", "Immobile tipo \"D\" calcolato in base ai coefficienti annuali"},
    {"3", "Abitazione principale di cittadino non residente"},
    {"4", "Immobile locato a canone concordato"},
    {"5", "Immobile concesso in comodato d'uso a parenti"},
    {"6", "Immobile storico locato a canone concordato"},
};

// Kept apart from CasiImu because "1" is worded differently for this return type; a stored "1" is
// read together with the type.
constexpr TCodiceElenco CasiImuUsp[] = {
    {"1", "Fabbricato esente IMU ( in stampa verrà barrata la relativa casella )"},
};

// CasiParticolariImu picks "2" out of this table by its code: renumbering it would leave a main
// home with an empty list.
constexpr TCodiceElenco CasiImu[] = {
    {"1", "Fabbricato, diverso dall’abitazione principale e relative pertinenze, esente dall’Imu, ma assoggettato alle imposte sui redditi."},
    {"2", "abitazione principale e pertinenze per le quali è dovuta l’Imu, come nel caso di abitazione principale classificata nelle categorie catastali A/1, A/8 e A/9 (“abitazioni di lusso”)."},
    {"3", "immobile ad uso abitativo non locato, assoggettato ad Imu, situato nello stesso comune nel quale si trova l’immobile adibito ad abitazione principale"},
};

} // namespace
} // namespace LocaliElenchiFabbricati

std::span<const TCodiceTipi> UtilizziFabbricato() {
    using namespace LocaliElenchiFabbricati;
    // The array converts to a span that takes its length from the declaration, so an added entry
    // needs no count changed.
    return Utilizzi;
}
std::span<const TCodiceElenco> CasiParticolariCanone() {
    using namespace LocaliElenchiFabbricati;
    return CasiCanone;
}
std::span<const TCodiceElenco> CodiciCanone() {
    using namespace LocaliElenchiFabbricati;
    return CodiciCanoneElenco;
}
std::span<const TCodiceElenco> OpzioniCedolareSecca() {
    using namespace LocaliElenchiFabbricati;
    return Cedolare;
}
std::span<const TCodiceElenco> CanoniConcordatiCalamita() {
    using namespace LocaliElenchiFabbricati;
    return Calamita;
}
std::span<const TCodiceElenco> SerieContratto() {
    using namespace LocaliElenchiFabbricati;
    return Serie;
}
std::span<const TCodiceElenco> GruppiMoltiplicatore() {
    using namespace LocaliElenchiFabbricati;
    return Gruppi;
}
std::span<const TCodiceElenco> TipiFabbricatoImu() {
    using namespace LocaliElenchiFabbricati;
    return TipiImu;
}
std::span<const TCodiceElenco> ModalitaVersamento() {
    using namespace LocaliElenchiFabbricati;
    return Versamenti;
}
std::span<const TCodiceElenco> RiduzioniImponibile() {
    using namespace LocaliElenchiFabbricati;
    return Riduzioni;
}

// Returns a list of its own, unlike the span accessors, since its content varies with the
// arguments.
QList<TCodiceElenco> CasiParticolariImu(const QString& TipoDichiarazione, const QString& Utilizzo) {
    using namespace LocaliElenchiFabbricati;
    // Decided before the use is looked at, so the use has no effect for this type. The type is
    // compared exactly, without the trimming the use gets below.
    if (TipoDichiarazione == QLatin1String("USP"))
        return {std::begin(CasiImuUsp), std::end(CasiImuUsp)};
    QList<TCodiceElenco> casi;
    // Exempt and "same municipality as the main home" speak of a building that is not the main home.
    const bool abitazionePrincipale = Utilizzo.trimmed() == QLatin1String("1");
    // Use " 1 " leaves only "2"; use "5", "3" or an empty one keeps all three in table order.
    // Codes are plain ASCII, so a Latin-1 view compares them without a conversion; the texts hold
    // curly quotes and could not be read that way.
    for (const TCodiceElenco& c : CasiImu)
        if (!abitazionePrincipale || QLatin1String(c.Codice) == QLatin1String("2"))
            casi << c;
    return casi;
}

double MoltiplicatoreGruppo(const QString& Gruppo) {
    // Built once, at the first call, and only read afterwards.
    static const QHash<QString, double> moltiplicatori = {
        {QStringLiteral("0"), 160}, {QStringLiteral("1"), 140}, {QStringLiteral("2"), 80},
        {QStringLiteral("3"), 65},  {QStringLiteral("4"), 55}};
    // " 3 " gives 65. A category passed in place of its group, such as "A10", matches no key and
    // gives 0, which turns any product into 0 without an error.
    return moltiplicatori.value(Gruppo.trimmed(), 0);
}
