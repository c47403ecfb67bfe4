/*
 * Builds read-only grids from SQL queries, along two paths. For land or buildings, a registered
 * service first fills a temporary table, a query narrowed to the current return feeds the grid,
 * and the table is then dropped. The two summaries need no temporary table: they share one join of
 * the frontispiece with the debts table and differ just in columns, captions and title. On both
 * paths captions are matched to columns by position, so a column list and its caption list must
 * change together.
 */
#include "program/Y317Elenchi.h"

#include "database/definizioni/LibResUtils.h"
#include "database/sessione/LibDB.h"
#include "framework/LibGlobals.h"
#include "masks/LibDBGridForm.h"
#include "program/Y317Servizi.h"

namespace {

// Section numbers, not table names: GetNomeTabellaDaIdRes turns them into the names that the join
// in RiepilogoDebiti uses.
constexpr int IdResFrontespizioElenchi = 3;
constexpr int IdResDebiti = 28;
constexpr int LarghezzaColonnaImmobili = 13;

// Order matters: the nth name here is shown under the nth entry of DidascalieTerreni, 18 in each.
// A length mismatch stops the list from opening, but two swapped entries go unnoticed and put
// figures under the wrong heading.
const QStringList ColonneTerreni = {
    "key2",       "valoredom", "titolo",   "valoreagr",  "ggpossesso", "possesso",
    "canonefitt", "condizione", "continuaz", "esenteimu", "coltivdir",  "quotadom",
    "quotacan",   "quotadomiap", "quotaagr", "quotaagriap", "domnonsogg", "agrnonsogg"};
const QStringList DidascalieTerreni = {"Elemento",
                                       "Reddito dominicale",
                                       "Titolo",
                                       "Reddito agrario",
                                       "GG Possesso",
                                       "% Possesso",
                                       "Canone",
                                       "Casi",
                                       "Continuazione",
                                       "IMU non dovuta",
                                       "Coltiv. diretto",
                                       "Quota dominicale",
                                       "Quota canone",
                                       "Quota dominicale IAP",
                                       "Quota agrario",
                                       "Quota agrario IAP",
                                       "Quota dominicale non soggetta",
                                       "Quota agrario non soggetta"};
// Paired by position with DidascalieFabbricati, 19 entries in each; a column added here needs its
// caption at the same place there.
const QStringList ColonneFabbricati = {
    "key2",       "renditair", "utilizzo",   "giorniposs", "possesso",   "percded",  "redd_effet",
    "dest_uniti", "continuaz", "codicecomu", "cedsecca",   "esenteimu",  "impirpef", "cedsecca21",
    "cedsecca19", "cedsecca26", "impabprns", "impnonsogg", "impabpr"};
const QStringList DidascalieFabbricati = {"Elemento",
                                          "Rendita",
                                          "Utilizzo",
                                          "GG Possesso",
                                          "% Possesso",
                                          "Codice canone",
                                          "Canone",
                                          "Casi",
                                          "Continuazione",
                                          "Cod. comune",
                                          "Cedolare secca",
                                          "Casi part. IMU",
                                          "Imponibile",
                                          "Cedolare 21%",
                                          "Cedolare 10%",
                                          "Cedolare 26%",
                                          "Ab.Pr.Soggetta a IMU",
                                          "Immobili non locati",
                                          "Ab.Pr.NON soggetta a IMU"};

// Every return of the frontispiece with its Debiti row, when it has one. Surnames compare without
// regard to case on both engines; the return's key orders equal surnames the same way each time.
void RiepilogoDebiti(const QString& Colonne, const QStringList& Didascalie, const QString& Caption) {
    // Colonne goes into the statement as it is, so callers must prefix each column with A
    // (frontispiece) or B (debts): key1 exists in both tables and would be ambiguous alone. The
    // left join keeps returns that have no debts row, with nulls in their B columns.
    const QString sql = QStringLiteral("select ") + Colonne + QStringLiteral(" FROM ") +
                        GetNomeTabellaDaIdRes(IdResFrontespizioElenchi) + QStringLiteral(" A ") +
                        QStringLiteral("LEFT JOIN ") + GetNomeTabellaDaIdRes(IdResDebiti) +
                        QStringLiteral(" B ON A.KEY1 = B.KEY1 ") +
                        QStringLiteral("ORDER BY A.cognome, A.key1");
    const TQueryAperta q(EseguiQuery(sql));
    // The query can come back null, so that is tested before IsEmpty.
    if (q && !q->IsEmpty())
        ViewDBGridFormDefWidth(q, {}, Didascalie, Caption, {}, {}, -1);
}

} // namespace

void ApriElencoImmobiliIrpef(const QString& NomeTabella, const QStringList& Colonne, const QStringList& Didascalie) {
    // The grid receives captions and widths as lists parallel to the columns, so unequal lengths
    // are refused before any query runs.
    if (NomeTabella.isEmpty() || Colonne.isEmpty() || Colonne.size() != Didascalie.size())
        return;
    // One equal width for each column: 18 entries of 13 for land, 19 for buildings.
    const QList<int> larghezze(Colonne.size(), LarghezzaColonnaImmobili);
    // The key1 condition keeps the rows to the current return, and key2, the element number, sets
    // their order.
    const TQueryAperta q(EseguiQuery(SQLSelect(Colonne) + SQLFrom(NomeTabella) +
                                     SQLWhere(SQLConfrontoStr(QStringLiteral("key1"), 0, PrgConf.CurrDich.CodFiscEsteso)) +
                                     SQLOrderBy({QStringLiteral("key2")})));
    // Unlike RiepilogoDebiti, an empty result still opens the grid; just a null query shows
    // nothing.
    if (q)
        ViewDBGridForm(q, {}, Didascalie, larghezze, QStringLiteral("Riepilogo"), {}, {}, -1);
}

void ElencoImmobiliIrpef(TTipoImmobili Tipo) {
    // Any value other than tiTerreni is handled as buildings.
    const bool terreni = Tipo == tiTerreni;
    const QString tabella = terreni ? QStringLiteral("#terreniirpef") : QStringLiteral("#fabbricatiirpef");
    // The service gets the kind as a number, 0 for land and 1 for buildings, together with the
    // table name, which must be the one queried and dropped below.
    if (!EseguiServizio(&TServiziProgramma::GeneraTabellaImmobiliIrpef, int(Tipo), tabella))
        return;
    ApriElencoImmobiliIrpef(tabella, terreni ? ColonneTerreni : ColonneFabbricati,
                            terreni ? DidascalieTerreni : DidascalieFabbricati);
    // The drop comes after ApriElencoImmobiliIrpef has returned, when its local query object is
    // already gone. The table names are fixed, so a table left behind would still be there at the
    // next opening of the same list.
    if (UniDB)
        UniDB->EliminaTabella(tabella);
}

// Both lists start with the return's code: two people of the same name are two rows that the
// names alone would not tell apart.
void RiepilogoSaldiPrincipali() {
    RiepilogoDebiti(QStringLiteral("A.key1, A.cognome, A.nome, B.rn, B.rvregional, B.rvcomunale,B.rrsez_1, B.rrsez_2 "),
                    {"Codice fiscale", "Cognome", "Nome", "Irpef", "Add.Regionale", "Add.Comunale", "Ivs", "Gest.Separata"},
                    QStringLiteral("Riepilogo saldi principali"));
}

// The 14 columns and 14 captions pair by position: the three identifying ones from A, then the
// amounts from B.
void RiepilogoAcconti() {
    RiepilogoDebiti(QStringLiteral("A.key1, A.cognome, A.nome, B.x1irpef, B.x2irpef, B.x1comun, B.x1ivs, B.x2ivs, "
                                   "B.x1_1013per, B.x2_1013per, B.x1_cm, B.x2_cm, B.x1cedol, B.x2cedol"),
                    {"Codice fiscale", "Cognome", "Nome", "Irpef 1°", "Irpef 2°", "Add.Com.", "Ivs 1°", "Ivs 2°",
                     "Gest. Sep. 1°", "Gest. Sep. 2°", "LM 1°", "LM 2°", "Cedolare 1°", "Cedolare 2°"},
                    QStringLiteral("Riepilogo acconti"));
}
