/*
 * Maps the numeric id of a coded field of section RS to the pick list of codes that field accepts.
 * The lists are constant arrays of code and wording, and a table pairs each group of field ids
 * with one of them; the lookup scans that table and hands back a view of the array, or an empty
 * view when no row names the id. One list, that of the reference sections, stays outside the table
 * and is exported as a constant of its own. The views own nothing: they point at arrays with
 * static storage, so callers may keep them for the whole run.
 */
#include "sections/LibListeRS.h"

#include <algorithm>
#include <iterator>

namespace LocaliLibListeRS {
namespace {

// The field stores the code, so rewording an entry leaves saved values intact, while renumbering
// one changes what an already stored value means.
constexpr TCodiceElenco RegimeContabile[] = {
    {"1", "Contabilità Ordinaria"},
    {"2", "associazioni fra artisti e professionisti"},
    {"3", "contabilità semplificata"},
    {"4", "società semplici"},
};

// Fields 1000 and 2000 share this list through one table row, so an entry added here appears in
// both.
constexpr TCodiceElenco SoggettiTrasparenti[] = {
    {"1", "soggetto trasparente di cui all’art. 5 del Tuir"},
    {"2", "soggetto trasparente di cui all’art. 116 del Tuir"},
};

constexpr TCodiceElenco TipoNorma[] = {
    {"1", "Decreto Legge"},
    {"2", "Decreto Legislativo"},
    {"3", "Legge"},
    {"4", "Legge Regionale/Provinciale"},
    {"5", "Decreto del Presidente della Repubblica"},
};

// Codes are letters here and the entries follow the alphabetical order of their wording, not of
// the codes: "PA" comes before "CE".
constexpr TCodiceElenco FormaGiuridica[] = {
    {"AF", "Altre forme"},
    {"PA", "Associazione in partecipazione"},
    {"CE", "Comunione ereditaria"},
    {"IF", "Impresa familiare"},
    {"DI", "Impresa individuale"},
    {"PF", "Persona fisica"},
};

// "5" is an explicit answer, stored like the sizes, and so distinct from a field left blank.
constexpr TCodiceElenco DimensioneImpresa[] = {
    {"1", "Micro impresa"},
    {"2", "Piccola impresa"},
    {"3", "Media impresa"},
    {"4", "Grande impresa"},
    {"5", "Non classificabile"},
};

// Codes are not positions: there is no "2", so "3" is the second entry. Look an entry up by its
// code text, not by index.
constexpr TCodiceElenco Settore[] = {
    {"1", "GENERALE"},
    {"3", "SIEG"},
    {"4", "AGRICOLTURA"},
    {"5", "PESCA"},
};

// Nothing here ties this list to the "SIEG" entry of Settore: the lookup knows only the field id,
// so field 303 gets these entries whatever field 302 holds.
constexpr TCodiceElenco ServiziSIEG[] = {
    {"1", "Edilizia Sociale"},
    {"2", "Servizi di rete settore Energia"},
    {"3", "Servizi di telecomunicazioni compresa la banda larga"},
    {"4", "Servizi finanziari"},
    {"5", "Servizi postali"},
    {"6", "Trasporto terrestre passeggeri - Ferroviario"},
    {"7", "Trasporto marittimo"},
    {"8", "Trasporto Aereo"},
    {"9", "Servizi di radiodiffusione radiotelevisiva"},
    {"10", "Servizi di rete settore Acqua"},
    {"11", "Servizi di rete settore Gas"},
    {"12", "Trasporto terrestre passeggeri - Strada"},
    {"13", "Servizi sanitari o sociali"},
};

// The numbering jumps from "20" to "31", so the last entry sits at index 20 and its code cannot be
// worked out from its place.
constexpr TCodiceElenco TipoCosti[] = {
    {"1", "Materiali – Terreni"},
    {"2", "Materiali – Immobili"},
    {"3", "Materiali - Impianti/Macchinari/Attrezzature"},
    {"4", "Materiali - Progettazione/studi/consulenze"},
    {"5", "Immateriali – Licenze"},
    {"6", "Immateriali - Know-How"},
    {"7", "Immateriali - Conoscenze Tecniche Non Brevettate"},
    {"8", "Immateriali – Marchi"},
    {"9", "Immateriali - Diritti Di Brevetto"},
    {"10", "Costi di personale - Formazione Professionale"},
    {"11", "Costi di personale - Costo del personale"},
    {"12", "Materie prime, di consumo e merci"},
    {"13", "Servizi - Servizi professionali"},
    {"14", "Oneri diversi di gestione"},
    {"15", "Ammortamenti - Costo di strumenti e attrezzature"},
    {"16", "Ammortamenti - Costo dei fabbricati e dei terreni"},
    {"17", "Ammortamenti - Costi della ricerca contrattuale, delle conoscenze e dei brevetti acquisiti o ottenuti in licenza da fonti esterne alle normali condizioni di mercato"},
    {"18", "Costi generali - Spese generali"},
    {"19", "Oneri finanziari"},
    {"20", "Non individuabili secondo le definizioni di cui ai Regolamenti Comunitari"},
    {"31", "Servizi - Altri servizi"},
};

// The leading zero is part of the code: as text, "01" and "1" are different values, and a
// comparison with "1" finds nothing here.
constexpr TCodiceElenco ZoneZFU[] = {
    {"01", ""},
    {"02", ""},
    {"03", ""},
    {"04", ""},
    {"05", ""},
    {"06", ""},
    {"07", ""},
    {"08", ""},
    {"09", ""},
    {"10", ""},
    {"11", ""},
    {"12", ""},
    {"13", ""},
    {"14", ""},
};

constexpr TCodiceElenco Codici3084[] = {
    {"1", ""},
    {"2", ""},
    {"3", ""},
    {"4", ""},
};

// Shares the codes "1" to "3" with CodiciZES, though the two lists serve different fields; a
// stored "2" can be read only together with the id of its field.
constexpr TCodiceElenco ZES[] = {
    {"1", "ZES Abruzzo"},
    {"2", "ZES Calabria"},
    {"3", "ZES Campania"},
    {"4", "ZES Ionica Interregionale Puglia-Basilicata"},
    {"5", "ZES Adriatica Interregionale Puglia-Molise"},
    {"6", "ZES Sicilia Orientale"},
    {"7", "ZES Sicilia Occidentale"},
    {"8", "ZES Sardegna"},
};

constexpr TCodiceElenco CodiciZES[] = {
    {"1", ""},
    {"2", ""},
    {"3", ""},
};

constexpr TCodiceElenco CodiciAcconto[] = {
    {"1", "se il dichiarante cede il maggior acconto versato"},
    {"2", "nel caso in cui il dichiarante deve integrare l’acconto da versare"},
};

// The codes skip from "2" to "5". All five fields of the table row that uses this list get the
// same entries.
constexpr TCodiceElenco OperazioniRiallineamento[] = {
    {"1", "nel caso di trasferimento per causa morte o per atto gratuito di complesso unitario, ovvero nel caso di svolgimento dell’attività da parte dell’erede, qualora, a seguito della cessazione, entro cinque anni dall'apertura della successione, dell'esercizio in forma associata di arti e professioni da parte degli eredi, la predetta attività resti svolta da uno solo di essi"},
    {"2", "Altre operazioni che danno luogo a riallineamento"},
    {"5", ""},
    {"6", ""},
};

// The code is the year itself in four digits, so the stored value reads without the list. A
// further year needs an entry of its own, as nothing here derives the years.
constexpr TCodiceElenco Anni4810[] = {
    {"2020", ""},
    {"2021", ""},
    {"2022", ""},
    {"2023", ""},
    {"2024", ""},
};

// Having kept no electronic document is an answer with its own code, "2", not an empty field.
constexpr TCodiceElenco Conservazione[] = {
    {"1", "il contribuente nel periodo di riferimento, abbia conservato in modalità elettronica almeno un documento rilevante ai fini tributari"},
    {"2", "il contribuente nel periodo di riferimento, non abbia conservato in modalità elettronica alcun documento rilevante ai fini tributari (art. 5, comma 1, D.M. 17 giugno 2014)"},
};

// The wordings split the same kind of hotel by size. With five stars, 100 rooms or more fall under
// "A", 60 under "B" (26 to 99) and 25 under "C"; with four or three stars, 11 television sets fall
// under "C" and 10 under "D". "E" takes the establishments of the other letters that have at most
// one set.
constexpr TCodiceElenco CategorieCanone[] = {
    {"A", "CATEGORIA A (alberghi con 5 stelle e 5 stelle lusso con un numero di camere pari a o superiore a cento"},
    {"B", "CATEGORIA B (alberghi con 5 stelle e 5 stelle lusso con un numero di camere inferiore a cento e superiore a venticinque; residence turistico-alberghieri con 4 stelle; villaggi turistici e campeggi con 4 stelle; esercizi pubblici di lusso e navi di lusso"},
    {"C", "CATEGORIA C (alberghi con 5 stelle e 5 stelle lusso con un numero di camere pari o inferiore a venticinque; alberghi con 4 e 3 stelle e pensioni con 3 stelle con un numero di televisori superiore a dieci; residence turistico-alberghieri con 3 stelle; villaggi turistici e campeggi con 3 stelle; esercizi pubblici di prima e seconda categoria; sportelli bancari"},
    {"D", "CATEGORIA D (alberghi con 4 e 3 stelle e pensioni con 3 stelle con un numero di televisori pari o inferiore a dieci; alberghi, pensioni e locande con 2 e 1 stella; residenze turistiche alberghiere e villaggi turistici con 2 stelle; campeggi con 2 e 1 stella; affittacamere; esercizi pubblici di terza e quarta categoria; altre navi; aerei in servizio pubblico; ospedali; cliniche e case di cura; uffici"},
    {"E", "CATEGORIA E (strutture ricettive – alberghi, motels, villaggi-albergo, residenze turistico-alberghiere, ecc. DPCM 13/09/2002 – di cui alle lettere A), B), C) e D) con un numero di televisori non superiore ad uno; circoli ;associazioni; sedi di partiti politici; istituti religiosi; studi professionali; botteghe; negozi e assimilati; mense aziendali; scuole, istituti scolastici non esenti dal canone ai sensi della legge 2 dicembre 1951, n 1571, come modificata dalla legge del 28 dicembre 1989, n. 421;"},
};

// The kinds of state aid: the wording of the codes not available here is left out (the code
// alone), never guessed.
constexpr TCodiceElenco AiutiDiStato[] = {
    {"3", "Deduzione/detrazione IRPEF/IRES per investimenti in Start-Up innovative"},
    {"4", ""},
    {"5", ""},
    {"10", ""},
    {"11", ""},
    {"13", ""},
    {"14", ""},
    {"15", ""},
    {"16", ""},
    {"17", ""},
    {"19", ""},
    {"20", ""},
    {"22", ""},
    {"23", ""},
    {"25", "Riduzione dell’imposta sui redditi prodotti nelle ZES"},
    {"27", ""},
    {"28", ""},
    {"29", ""},
    {"30", ""},
    {"31", ""},
    {"32", ""},
    {"33", ""},
    {"34", ""},
    {"35", ""},
    {"36", ""},
    {"37", ""},
    {"38", ""},
    {"39", ""},
    {"40", ""},
    {"43", ""},
    {"45", ""},
    {"46", ""},
    {"47", ""},
    {"49", ""},
    {"51", "Credito d’imposta Investimenti beni strumentali nel Mezzogiorno"},
    {"53", ""},
    {"55", ""},
    {"56", ""},
    {"58", ""},
    {"59", ""},
    {"71", ""},
    {"74", ""},
    {"83", ""},
    {"84", ""},
    {"87", ""},
    {"88", ""},
    {"89", ""},
    {"90", ""},
    {"91", ""},
    {"999", "Altri aiuti di Stato o aiuti de minimis diversi da quelli sopra elencati"},
};

// Has no row in ElenchiCampi, so ElencoCampoRS does not return it; it is reached through
// ListaQuadriRiferimentoRS.
constexpr TCodiceElenco QuadriRiferimento[] = {{"RA", ""}, {"RD", ""}, {"RE", ""}, {"RH", ""}};

// One row of the lookup table: the field ids that share a list, and the list.
struct TElencoCampi {
    // Aggregate initialization zeroes the unnamed slots, so {915} becomes 915, 0, 0, 0, 0. The row
    // of OperazioniRiallineamento fills all five; a sixth id there would not compile until the
    // array is enlarged.
    int Campi[5]; // the rest 0
    // A view, not a copy: it must refer to an array that outlives the table, as the constants
    // above do.
    std::span<const TCodiceElenco> Elenco;
};

// Each id stands in one row only. Keep it so: the scan stops at the first match, and a second row
// with the same id would have no effect.
const TElencoCampi ElenchiCampi[] = {
    {{915}, RegimeContabile},
    {{1000, 2000}, SoggettiTrasparenti},
    {{288}, AiutiDiStato},
    {{291}, TipoNorma},
    {{299}, FormaGiuridica},
    {{300}, DimensioneImpresa},
    {{302}, Settore},
    {{303}, ServiziSIEG},
    {{313}, TipoCosti},
    {{587, 597, 2607, 2617}, ZoneZFU},
    {{3084}, Codici3084},
    {{3230, 3236, 4800}, ZES},
    {{3232, 3238}, CodiciZES},
    {{4001, 4005}, CodiciAcconto},
    {{4234, 4258, 4282, 4306, 4330}, OperazioniRiallineamento},
    {{4810}, Anni4810},
    {{5068}, Conservazione},
    {{8016, 8022}, CategorieCanone},
};

} // namespace
} // namespace LocaliLibListeRS

// A const at namespace scope is local to its source file by default; the extern declaration in the
// included header gives this one external linkage, so the include is needed for other files to
// link to it.
const std::span<const TCodiceElenco> ListaQuadriRiferimentoRS = LocaliLibListeRS::QuadriRiferimento;

// Scans the table row by row. For 3236 it passes the rows before {3230, 3236, 4800}, matches the
// second slot there and returns the eight entries of ZES.
std::span<const TCodiceElenco> ElencoCampoRS(int IdMask) {
    using namespace LocaliLibListeRS;
    // Zero is the filler of the unused slots: without this test it would match the padding of the
    // first row and return RegimeContabile.
    if (IdMask == 0)
        return {};
    // The search covers all five slots, padding included, which does no harm once zero has been
    // turned away.
    for (const TElencoCampi& e : ElenchiCampi)
        if (std::find(std::begin(e.Campi), std::end(e.Campi), IdMask) != std::end(e.Campi))
            return e.Elenco;
    // An id without a row, such as 900, ends here; callers must allow for an empty span before
    // reading a first entry.
    return {};
}
