/*
 * Turns the stored rows of quadri AC and RR into telematic items. A section writer loads its rows
 * by the return's key, takes a module and line for a row from TContatoriGruppi, and passes the row
 * with a table of items to ScriviVociRiga, which builds the field codes and values. Suppliers are
 * tied to their condominium through an index in memory, section I's rows to their management code
 * through a sort. The cursor of a section has to stand on the right row before its items are
 * written, since values are read from the current row. The functions at the end register the
 * writers and declare the columns they depend on.
 */
#include "telematic/ScrittoriACRR.h"

#include "telematic/GeneraTelematicoupf.h"

#include <algorithm>

namespace {

// Resource numbers that TabellaSezione resolves to table names; it throws when the model has no
// table for one of them.
constexpr int IdResCondomini = 95;
constexpr int IdResFornitori = 96;
constexpr int IdResRR = 37;
constexpr int IdResRRTotali = 33;

// ---- AC

// The condominium's heading: the registry's code and name (1, 2), then its row's columns 5-14
// (3-12).
const TVoceElemento VociTestataAC[] = {
    {"001", {1}, nullptr, Copia, 1}, {"002", {2}, nullptr, Copia, 1},  {"001", {3}, nullptr, Copia, 2},
    {"002", {4}, nullptr, Copia, 2}, {"004", {5}, nullptr, Copia, 2},  {"005", {6}, nullptr, Copia, 2},
    {"A06", {7}, nullptr, Copia, 2}, {"B06", {8}, nullptr, Copia, 2},  {"007", {9}, nullptr, Copia, 2},
    {"001", {10}, "DT", Copia, 3},   {"002", {11}, nullptr, Copia, 3}, {"003", {12}, nullptr, Copia, 3},
};
// Numbers count from 1 over the table's own columns, because RigheSezione selects all of them. A
// column inserted in the definition shifts the later ones, and this list is what ties a number
// such as 5 to the name ac002001.
constexpr TColonnaPosizione PosizioniCondomini[] = {
    {3, "ac001001"}, {5, "ac002001"},  {6, "ac002002"},  {7, "ac002004"},  {8, "ac002005"}, {9, "ac002a06"},
    {10, "ac002b06"}, {11, "ac002007"}, {12, "ac003001"}, {13, "ac003002"}, {14, "ac003003"},
};
// Holds the condominium's code: suppliers are matched against it and the registry card is looked
// up with it.
constexpr int ColonnaCondominio = 3;
// These ten columns are appended after two registry values, so column 5 becomes value 3 and column
// 14 becomes value 12, the numbers VociTestataAC uses. Changing either bound shifts or drops
// heading items.
constexpr int PrimaColonnaTestata = 5, UltimaColonnaTestata = 14;

// A supplier's line: the registry's data (1-7, 9) and the row's column 5 (8).
const TVoceElemento VociFornitoreAC[] = {
    {"001", {1}, nullptr}, {"002", {2}, nullptr}, {"003", {3}, nullptr}, {"004", {4}, nullptr}, {"005", {5}, "D"},
    {"006", {6}, nullptr}, {"007", {7}, nullptr}, {"008", {8}, "NU"},    {"009", {9}, "N3"},
};
// ScriviFornitoreAC reads both columns by number; ac002012 is also the column that ScriviQuadroAC
// filters on by name.
constexpr TColonnaPosizione PosizioniFornitori[] = {{4, "ac002011"}, {5, "ac002012"}};
constexpr int ColonnaFornitore = 4, ColonnaImporto = 5;
const char* const Collegamento = "collegam";

// ---- RR

// Section I's heading, from the first row of each module.
const TVoceElemento VociTestataRR[] = {
    {"001", {3}, nullptr, Copia, 1}, {"002", {4}, "N", Copia, 1}, {"003", {5}, "NU", Copia, 1}, {"004", {6}, "CB", Copia, 1},
};
// A row's items; columns 9 and 22 are not written, and no item has the code 023.
const TVoceElemento VociRigoRR[] = {
    {"000", {7}, "N1"},   {"001", {8}, nullptr}, {"002", {10}, nullptr}, {"003", {11}, "NU"}, {"A03", {12}, "NU"},
    {"B03", {13}, "NU"},  {"C03", {14}, "NU"},   {"D03", {15}, "CB"},    {"004", {16}, "N"},  {"005", {17}, "N"},
    {"006", {18}, "CB"},  {"007", {19}, nullptr}, {"008", {20}, "N"},    {"009", {21}, "N"},  {"010", {23}, "NU"},
    {"011", {24}, "NU"},  {"012", {25}, "NU"},   {"013", {26}, "NU"},    {"014", {27}, "NU"}, {"015", {28}, "NU"},
    {"016", {29}, "NU"},  {"017", {30}, "NU"},   {"018", {31}, "NU"},    {"019", {32}, "NU"}, {"020", {33}, "NU"},
    {"021", {34}, "NU"},  {"022", {35}, "NU"},   {"024", {36}, "NU"},    {"025", {37}, "NU"}, {"026", {38}, "NU"},
    {"027", {39}, "NU"},  {"028", {40}, "NU"},   {"029", {41}, "NU"},    {"030", {42}, "NU"}, {"031", {43}, "NU"},
    {"032", {44}, "NU"},  {"033", {45}, "NU"},   {"034", {46}, "NU"},    {"035", {47}, "NU"}, {"036", {48}, "NU"},
};
// The names the definition keeps at columns 3-48 of section I.
constexpr TColonnaPosizione PosizioniRR[] = {
    {3, "r1"},          {4, "r1_2"},        {5, "rr001003"},    {6, "r2_commerc"},  {7, "rr002000"},
    {8, "rr002001"},    {9, "rr_acc_rid"},  {10, "rr002002"},   {11, "rr002003"},   {12, "rr00200a"},
    {13, "rr00200b"},   {14, "rr00200c"},   {15, "rr00200d"},   {16, "r2_5"},       {17, "r2_6"},
    {18, "rr002006"},   {19, "rr002007"},   {20, "rr002008"},   {21, "rr002009"},   {22, "rr_acc_blo"},
    {23, "rr002010"},   {24, "rr002011"},   {25, "rr002012"},   {26, "rr002013"},   {27, "rr002014"},
    {28, "rr002015"},   {29, "rr002016"},   {30, "rr002017"},   {31, "r2_18_17"},   {32, "r2_19_17"},
    {33, "r2_21"},      {34, "rr002021"},   {35, "rr002022"},   {36, "rr002024"},   {37, "rr002025"},
    {38, "rr002026"},   {39, "rr002027"},   {40, "rr002028"},   {41, "rr002029"},   {42, "r2_32_17"},
    {43, "r2_33_17"},   {44, "rr002032"},   {45, "r2_33"},      {46, "r2_34_2005"}, {47, "r2_primara"},
    {48, "r2_seconda"},
};
// The same column as number 3 of PosizioniRR, read here by name to form the groups.
const char* const CodiceGestione = "r1";

// RR4 over section I's rows, written in module 1 with its first row.
const QStringList SommeRR4 = {QStringLiteral("r2_21"),    QStringLiteral("r2_33"),    QStringLiteral("r2_34_2005"),
                              QStringLiteral("r2_18_17"), QStringLiteral("r2_32_17"), QStringLiteral("r2_19_17"),
                              QStringLiteral("r2_33_17")};
// Sources are positions in SommeRR4, so the two lists change together: RR004001 is r2_21 plus
// r2_33, RR004002 is r2_34_2005 alone, RR004003 is r2_18_17 plus r2_32_17.
const TVoceElemento VociRR4[] = {
    {"001", {1, 2}, "NU", Somma, 4}, {"002", {3}, "NU", Copia, 4}, {"003", {4, 5}, "NU", Somma, 4}, {"004", {6, 7}, "NU", Somma, 4},
};
// RR6-RR8 over sections II and III.
const QStringList SommeRRTotali = {QStringLiteral("r7_5"),  QStringLiteral("r7_6"),  QStringLiteral("r10"),
                                   QStringLiteral("r11_3"), QStringLiteral("r11_2"), QStringLiteral("r11_1")};
// Positions refer to SommeRRTotali, whose last three names run backwards: RR008001 takes r11_3,
// RR008002 r11_2 and RR008003 r11_1.
const TVoceElemento VociRRTotali[] = {
    {"001", {1}, "NP", Copia, 6}, {"002", {2}, "NP", Copia, 6}, {"001", {3}, "NP", Copia, 7},
    {"001", {4}, "NP", Copia, 8}, {"002", {5}, "NP", Copia, 8}, {"003", {6}, "NP", Copia, 8},
};

// A code as the database compares text: without regard to case; empty and null alike.
QString ChiaveTesto(const QString& Testo) {
    // Both sides of a comparison must pass through here: " ab1" and "AB1 " then give the same key.
    return Testo.trimmed().toUpper();
}

// The condominium's heading in the module its supplier opened; left out, and reported, when the
// registry does not hold the condominium.
void ScriviTestataAC(TCreaTelematico& w, int Modulo, TSchedeAnagrafiche& Schede, const TRigheSezione& Condominio) {
    const QString CodFisc = Condominio.Testo(ColonnaCondominio);
    const TAUdati* s = Schede.Scheda(CodFisc);
    if (!s) {
        AvvisaSchedaAssente(w, QStringLiteral("AC001001 modulo ") + QString::number(Modulo), CodFisc);
        return;
    }
    // The order is the contract with VociTestataAC, which finds these values by position.
    QVariantList Valori{s->Codice_Fiscale, s->Cognome_denominazione};
    for (int c = PrimaColonnaTestata; c <= UltimaColonnaTestata; ++c)
        Valori << Condominio.Testo(c);
    ScriviVociRiga(w, "AC", {Modulo, 0}, TRigaValori(std::move(Valori)), VociTestataAC);
}

} // namespace

// The next group's modules are counted from the last one used. If seven suppliers at six a module
// end in module 2, the next group opens module 3; a group that places no row uses up no module.
void TContatoriGruppi::NuovoGruppo() {
    FModuliPrima = FUltimo;
    FRighe.AzzeraContatoriModulo();
}

TPosto TContatoriGruppi::Avanza(int L, int Offset) {
    const TPosto p = FRighe.Avanza(L, Offset);
    FUltimo = FModuliPrima + p.Modulo;
    return {FUltimo, p.Riga};
}

// Moves the cursor of Fornitori and advances the counters by one line, so it is called once for a
// supplier, after NuovoGruppo has opened its condominium.
void ScriviFornitoreAC(TCreaTelematico& w, TContatoriGruppi& Contatori, TSchedeAnagrafiche& Schede,
                       TRigheSezione& Fornitori, int NumeroRecord) {
    Fornitori.Vai(NumeroRecord);
    // The line is the supplier's whether or not its data can be written.
    const TPosto Posto = Contatori.Avanza(6, 3);
    const QString CodFisc = Fornitori.Testo(ColonnaFornitore);
    const TAUdati* s = Schede.Scheda(CodFisc);
    if (!s) {
        AvvisaSchedaAssente(w, QStringLiteral("AC") + AddZeri(Posto.Riga, 3) + QStringLiteral("001 modulo ") +
                                   QString::number(Posto.Modulo),
                            CodFisc);
        return;
    }
    // Values 1 to 7 and 9 come from the card and value 8 from the row, in the order
    // VociFornitoreAC numbers them.
    const TRigaValori Riga({s->Codice_Fiscale, s->Cognome_denominazione, s->Nome, s->Sesso, s->Datanascita,
                            s->Luogonascita, s->Prov_nascita, Fornitori.Testo(ColonnaImporto), s->Cod_st_estero});
    ScriviVociRiga(w, "AC", Posto, Riga, VociFornitoreAC);
}

void ScriviQuadroAC(TCreaTelematico& w) {
    // The other sections are packed already: these items go into records of their own.
    w.PuliscoFileTemporaneo();
    TRigheSezione Condomini = RigheSezione(TabellaSezione(IdResCondomini), w.Chiave());
    // Every supplier worth a line, read once and handed to its condominium.
    TRigheSezione Fornitori = RigheSezione(TabellaSezione(IdResFornitori), w.Chiave(),
                                           QStringLiteral("(ac002012 > 0)"));
    // Maps a condominium's key to the row numbers of its suppliers, in reading order. Row numbers
    // are enough because the query stays open and Vai can return to them.
    QHash<QString, QList<int>> PerCondominio;
    for (int n = 1; n <= Fornitori.Quante(); ++n) {
        Fornitori.Vai(n);
        PerCondominio[ChiaveTesto(Fornitori.Testo(Collegamento))] << n;
    }
    TContatoriGruppi Contatori;
    TSchedeAnagrafiche Schede;
    for (int c = 1; c <= Condomini.Quante(); ++c) {
        Condomini.Vai(c);
        const QString Condominio = ChiaveTesto(Condomini.Testo(ColonnaCondominio));
        // Without its code a condominium names no supplier and has no heading.
        if (Condominio.isEmpty())
            continue;
        // Called before the suppliers are known to exist: a condominium without any writes
        // nothing, heading included, and leaves the module count as it was.
        Contatori.NuovoGruppo();
        for (const int n : PerCondominio.value(Condominio)) {
            ScriviFornitoreAC(w, Contatori, Schede, Fornitori, n);
            if (Contatori.ContatoreRiga() == 1) {
                Condomini.Vai(c);
                ScriviTestataAC(w, Contatori.ContatoreModulo(), Schede, Condomini);
            }
        }
    }
    // Packing comes last, once all the items of the quadro are in the work file emptied at the
    // start.
    w.Tipo_Record = QStringLiteral("C");
    w.ScrivoGenerico();
}

void ScriviRigoRR(TCreaTelematico& w, TContatoriGruppi& Contatori, TRigheSezione& Righe, int NumeroRecord) {
    Righe.Vai(NumeroRecord);
    const TPosto Posto = Contatori.Avanza(2, 1);
    if (Contatori.ContatoreRiga() == 1)
        ScriviVociRiga(w, "RR", Posto, Righe, VociTestataRR);
    ScriviVociRiga(w, "RR", Posto, Righe, VociRigoRR);
}

void ScriviRigheRR(TCreaTelematico& w) {
    const QString Tabella = TabellaSezione(IdResRR);
    // One read of the rows by element; the groups by code in the code's order (empty first), so
    // that the modules do not depend on the engine's order of a grouping.
    TRigheSezione Righe = RigheSezione(Tabella, w.Chiave());
    // Pairs of group key and row number: sorting them leaves the open query untouched, and the
    // number leads back to the row.
    QList<std::pair<QString, int>> Ordine;
    for (int n = 1; n <= Righe.Quante(); ++n) {
        Righe.Vai(n);
        Ordine.append({ChiaveTesto(Righe.Testo(CodiceGestione)), n});
    }
    // Without rows RR4 is not written either, and its sums are not asked of the database.
    if (Ordine.isEmpty())
        return;
    // The sort must be stable: rows with the same code keep the element order in which they were
    // read.
    std::stable_sort(Ordine.begin(), Ordine.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    ScriviVociRiga(w, "RR", {1, 0}, SommeSezione(Tabella, w.Chiave(), SommeRR4), VociRR4);
    TContatoriGruppi Contatori;
    for (qsizetype i = 0; i < Ordine.size(); ++i) {
        // A change of key starts a group, which works because equal keys are now adjacent. Keys A,
        // A, A, B fall in modules 1, 1, 2, 3.
        if (i == 0 || Ordine[i].first != Ordine[i - 1].first)
            Contatori.NuovoGruppo();
        ScriviRigoRR(w, Contatori, Righe, Ordine[i].second);
    }
}

void ScriviTotaliRR(TCreaTelematico& w) {
    const QString Tabella = TabellaSezione(IdResRRTotali);
    ScriviVociRiga(w, "RR", {1, 0}, SommeSezione(Tabella, w.Chiave(), SommeRRTotali), VociRRTotali);
}

// The writers run through EseguiSezione, so a refused value is reported with its quadro in front.
void RegistraScrittoriACRR() {
    RegistraScrittoreElementi(QStringLiteral("ScriviQuadroAC"), [](MakeZOV_2025& w) { EseguiSezione("AC", w, ScriviQuadroAC); });
    RegistraScrittoreElementi(QStringLiteral("ScriviRigheRR"), [](MakeZOV_2025& w) { EseguiSezione("RR", w, ScriviRigheRR); });
    RegistraScrittoreElementi(QStringLiteral("ScriviTotaliRR"), [](MakeZOV_2025& w) { EseguiSezione("RR", w, ScriviTotaliRR); });
}

// Has to follow the names used above: the supplier filter and link, the summed columns and the
// grouping code.
QList<TColonneLette> ColonneLetteACRR() {
    return {
        {IdResFornitori, "", {QLatin1String(Collegamento), QStringLiteral("ac002012")}},
        {IdResRR, "", SommeRR4 + QStringList{QLatin1String(CodiceGestione)}},
        {IdResRRTotali, "", SommeRRTotali},
    };
}

// Pairs the tables read by number with their position lists; the totals' table is missing because
// it is read by name alone.
QList<TPosizioniLette> PosizioniLetteACRR() {
    return {{IdResCondomini, PosizioniCondomini}, {IdResFornitori, PosizioniFornitori}, {IdResRR, PosizioniRR}};
}
