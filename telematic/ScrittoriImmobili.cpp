/*
 * Turns the return's land, buildings and debts into items of RA, RB and LC. The RA and RB writers
 * first build a working table, then read it through several selections, each run row by row
 * through a row writer that names only its place (lines per module, offset) and its table of
 * items. RB10 may take columns from RN instead of the buildings, while RB11 and LC read the debts'
 * row. The item tables also feed the list of columns read, so a change to one reaches both the
 * supply and that list.
 */
#include "telematic/ScrittoriImmobili.h"

#include "program/Y317Prg.h"
#include "program/Y317Servizi.h"
#include "telematic/GeneraTelematicoupf.h"
#include "telematic/LibTelemBuffer.h"

namespace {

constexpr int IdResRN = 19;
constexpr int IdResDebiti = 28;

const QString TerreniIrpef = QStringLiteral("#TerreniIrpef");
const QString FabbricatiIrpef = QStringLiteral("#FabbricatiIrpef");

// The working table of the return's land (Tipo 0) or buildings (1) for the time of one writer:
// dropped when the writer ends, also when it fails, so that no later return reads its rows.
class TTabellaImmobili {
public:
    // The table is each writer's first step, so a failed build throws before any item of the
    // section has been written.
    TTabellaImmobili(int Tipo, const QString& Nome) : FNome(Nome) {
        // A failed build is reported by the builder under "Generazione ...".
        if (!EseguiServizio(&TServiziProgramma::GeneraTabellaImmobiliIrpef, Tipo, FNome))
            throw EValoreTelematico(QStringLiteral("tabella dei ") +
                                    (Tipo == 0 ? QStringLiteral("terreni") : QStringLiteral("fabbricati")) +
                                    QStringLiteral(" non generata"));
    }
    // Without an open session (UniDB null) the drop is skipped.
    ~TTabellaImmobili() {
        if (UniDB)
            UniDB->EliminaTabella(FNome);
    }
    // A copy would drop the same table a second time, possibly while the other object's writer
    // still reads it, so copying is barred.
    TTabellaImmobili(const TTabellaImmobili&) = delete;
    TTabellaImmobili& operator=(const TTabellaImmobili&) = delete;
    const QString& Nome() const { return FNome; }

private:
    QString FNome;
};

// ---- RA

const TVoceElemento VociRA[] = {
    {"001", {"valoredom"}, "NU", ArrotondaEuro},
    {"002", {"titolo"}, "N"},
    {"003", {"valoreagr"}, "NU", ArrotondaEuro},
    {"004", {"ggpossesso"}, "N"},
    {"005", {"possesso"}, "$"},
    {"006", {"canonefitt"}, "NU"},
    {"007", {"condizione"}, "N"},
    {"008", {"continuaz"}, "CB"},
    {"009", {"esenteimu"}, "CB"},
    {"010", {"coltivdir"}, "CB"},
    {"011", {"quotadom", "quotacan"}, "NP", Somma},
    {"012", {"quotaagr"}, "NP"},
    {"013", {"domnonsogg", "agrnonsogg"}, "NP", Somma},
    {"014", {"quotadomiap"}, "NP"},
    {"015", {"quotaagriap"}, "NP"},
    {"016", {"vegetali"}, "CB"},
};

// The order is part of the contract: VociRA23 reads these sums by position from 1. Its column 011
// adds 1 and 2, so quotadom 100 and quotacan 50 give 150. A name inserted in the middle would
// shift every later total without any error.
const QStringList SommeRA = {QStringLiteral("quotadom"),   QStringLiteral("quotacan"),   QStringLiteral("quotaagr"),
                             QStringLiteral("domnonsogg"), QStringLiteral("agrnonsogg"), QStringLiteral("quotadomiap"),
                             QStringLiteral("quotaagriap")};
// The totals line over SommeRA's columns.
const TVoceElemento VociRA23[] = {
    {"011", {1, 2}, "NU", Somma},       {"012", {3}, "NU"}, {"013", {4, 5, 6, 7}, "NU", Somma},
    {"014", {6}, "NU"},                 {"015", {7}, "NU"},
};

// ---- RB

const TVoceElemento VociRB[] = {
    {"001", {"renditair"}, "NU", ArrotondaEuro},
    {"002", {"utilizzo"}, "N"},
    {"003", {"giorniposs"}, "N"},
    {"004", {"possesso"}, "$"},
    {"005", {"percded"}, "N1"},
    {"006", {"redd_effet"}, "NU"},
    {"007", {"dest_uniti"}, "N"},
    {"008", {"continuaz"}, "CB"},
    {"009", {"codicecomu"}, "AN"},
    {"011", {"cedsecca"}, "NP"},
    {"012", {"esenteimu"}, "N"},
    {"013", {"impirpef"}, "NU"},
    {"014", {"cedsecca21"}, "NU"},
    {"015", {"cedsecca19"}, "NU"},
    {"016", {"cedsecca26"}, "NU"},
    {"017", {"impabprns"}, "NU"},
    {"018", {"impnonsogg"}, "NU"},
    {"019", {"impabpr"}, "NU"},
    {"020", {"altridati"}, "NP"},
};

// RB10 columns 14-17 from the RN row, when the return has one.
const TVoceElemento VociRB10DaRN[] = {
    {"014", {"cedsec21"}, "NU"}, {"015", {"cedsec19"}, "NU"}, {"016", {"cedsec26"}, "NU"}, {"017", {"n50_1_13"}, "NU"},
};
// Read by position from the three RB10 tables below, which do not follow this order: column 018
// takes sum 2 (impnonsogg), column 014 takes sum 4 (cedsecca21). Add new names at the end, or
// renumber those tables.
const QStringList SommeRB = {QStringLiteral("impirpef"),   QStringLiteral("impnonsogg"), QStringLiteral("impabpr"),
                             QStringLiteral("cedsecca21"), QStringLiteral("cedsecca19"), QStringLiteral("cedsecca26"),
                             QStringLiteral("impabprns")};
// RB10 from SommeRB's columns: 13, then 14-17 only without an RN row, then 18 and 19.
const TVoceElemento VociRB10Imponibile[] = {{"013", {1}, "NU"}};
// The same four columns as VociRB10DaRN, from the buildings' own sums. The two tables are
// alternatives and must keep the same columns.
const TVoceElemento VociRB10Cedolare[] = {{"014", {4}, "NU"}, {"015", {5}, "NU"}, {"016", {6}, "NU"}, {"017", {7}, "NU"}};
const TVoceElemento VociRB10NonSoggetti[] = {{"018", {2}, "NU"}, {"019", {3}, "NU"}};

// The number in a source's name is not its column: column 004 reads rb011003, which also goes to
// LC1 column 001 through VociLC.
const TVoceElemento VociRB11[] = {
    {"001", {"rb011001"}, "NP"}, {"002", {"rb011002"}, "NP"}, {"003", {"rb011003_25"}, "NP"}, {"004", {"rb011003"}, "NP"},
};

// The contract's free texts go through the alphanumeric writer (no format).
const TVoceElemento VociRB21[] = {
    {"001", {"nordine"}, "NP"},      {"002", {"nmodello"}, "NP"}, {"003", {"dataregist"}, "D"},
    {"004", {"serie"}, nullptr},     {"A05", {"nregistr"}, nullptr}, {"B05", {"sottonum"}, nullptr},
    {"006", {"ufficio"}, nullptr},   {"007", {"codcontratto"}, nullptr}, {"008", {"contr30"}, "CB"},
    {"009", {"annocontr"}, "N4"},
};

const TVoceElemento VociRB24[] = {
    {"001", {"nordine_cin"}, "NP"}, {"002", {"nmodello_cin"}, "NP"}, {"003", {"codice_cin"}, nullptr},
};

// ---- LC

const TVoceElemento VociLC[] = {
    {"001", {"rb011003"}, "NP", Copia, 1},    {"002", {"rb011002_18"}, "NP", Copia, 1},
    {"003", {"rb011003_18"}, "NP", Copia, 1}, {"004", {"rb011004_18"}, "NP", Copia, 1},
    {"005", {"rb011005_18"}, "NP", Copia, 1}, {"006", {"rb011004"}, "NP", Copia, 1},
    {"007", {"rb011005"}, "NP", Copia, 1},    {"008", {"rb011006"}, "NP", Copia, 1},
    {"009", {"rb011007"}, "NP", Copia, 1},    {"010", {"rb011008"}, "NP", Copia, 1},
    {"011", {"rb011009"}, "NP", Copia, 1},    {"012", {"rb011011"}, "NP", Copia, 1},
    {"013", {"rb011012"}, "NP", Copia, 1},    {"001", {"acc1cedola"}, "NP", ArrotondaEuro, 2},
    {"002", {"acc2cedola"}, "NP", ArrotondaEuro, 2},
};

// A text column holding something.
QString NonVuoto(const char* Colonna) {
    // The name is put into the condition as it stands, so it must be a column name fixed in the
    // code. The parentheses keep the test one unit within a larger condition.
    return u'(' + QLatin1String(Colonna) + QStringLiteral(" <> \"\")");
}

// The single row of a table of the return without elements (RN, the debts).
TRigheSezione RigaUnica(int IdRes, const QString& Chiave) {
    // The last argument leaves out the order by key2. The result may have no row, so callers test
    // Quante() before Vai(1).
    return RigheSezione(TabellaSezione(IdRes), Chiave, {}, false);
}

} // namespace

void ScriviRigoRA(TCreaTelematico& w, TContatori& Contatori, TRigheSezione& Query, int NumeroRecord) {
    ScriviRigaSezione(w, Contatori, Query, NumeroRecord, "RA", 22, 0, VociRA);
}

void ScriviQuadroRA(TCreaTelematico& w) {
    const TTabellaImmobili Terreni(0, TerreniIrpef);
    // Declared after Terreni and therefore destroyed before it: the query object is gone by the
    // time the table is dropped.
    TRigheSezione Righe = RigheSezione(Terreni.Nome(), w.Chiave());
    ScriviRighe(w, Righe, ScriviRigoRA);
    // Module 1 is fixed however many modules the rows filled. Without rows the sums are 0 and the
    // line still goes to the item writer.
    ScriviVociRiga(w, "RA", {1, 23}, SommeSezione(Terreni.Nome(), w.Chiave(), SommeRA), VociRA23);
}

void ScriviRigoRB(TCreaTelematico& w, TContatori& Contatori, TRigheSezione& Query, int NumeroRecord) {
    ScriviRigaSezione(w, Contatori, Query, NumeroRecord, "RB", 9, 0, VociRB);
}

void ScriviRigoRB11(TCreaTelematico& w, const TRigaElemento& Riga) {
    ScriviVociRiga(w, "RB", {1, 11}, Riga, VociRB11);
}

void ScriviRigoRB21(TCreaTelematico& w, TContatori& Contatori, TRigheSezione& Query, int NumeroRecord) {
    ScriviRigaSezione(w, Contatori, Query, NumeroRecord, "RB", 1, 20, VociRB21);
}

void ScriviRigoRB24(TCreaTelematico& w, TContatori& Contatori, TRigheSezione& Query, int NumeroRecord) {
    ScriviRigaSezione(w, Contatori, Query, NumeroRecord, "RB", 2, 23, VociRB24);
}

// The buildings' table is read four times: for sums, rows, contracts and CIN codes. ScriviRighe
// restarts the counters for each selection, so a building without a contract uses up no RB21
// module, and the module of a contract is not that of its building's row.
void ScriviQuadroRB(TCreaTelematico& w) {
    const TTabellaImmobili Fabbricati(1, FabbricatiIrpef);
    const QString& Tabella = Fabbricati.Nome();
    const TPosto Totali{1, 10};
    // RN's columns whenever the return has an RN row, even empty ones.
    TRigheSezione Rn = RigaUnica(IdResRN, w.Chiave());
    const bool ConRN = Rn.Quante() > 0;
    // This changes the order of the items as well as their source: with an RN row 014-017 come
    // before 013, without one the columns run from 013 to 019.
    if (ConRN) {
        Rn.Vai(1);
        ScriviVociRiga(w, "RB", Totali, Rn, VociRB10DaRN);
    }
    const TRigaValori Somme = SommeSezione(Tabella, w.Chiave(), SommeRB);
    ScriviVociRiga(w, "RB", Totali, Somme, VociRB10Imponibile);
    // Without this test a return with an RN row would get columns 014-017 of RB10 twice under the
    // same field codes.
    if (!ConRN)
        ScriviVociRiga(w, "RB", Totali, Somme, VociRB10Cedolare);
    ScriviVociRiga(w, "RB", Totali, Somme, VociRB10NonSoggetti);

    TRigheSezione Righe = RigheSezione(Tabella, w.Chiave());
    ScriviRighe(w, Righe, ScriviRigoRB);
    TRigheSezione Debiti = RigaUnica(IdResDebiti, w.Chiave());
    if (Debiti.Quante() > 0) {
        Debiti.Vai(1);
        ScriviRigoRB11(w, Debiti);
    }
    TRigheSezione Contratti = RigheSezione(Tabella, w.Chiave(), NonVuoto("nordine"));
    ScriviRighe(w, Contratti, ScriviRigoRB21);
    TRigheSezione Cin = RigheSezione(Tabella, w.Chiave(), NonVuoto("nordine_cin"));
    ScriviRighe(w, Cin, ScriviRigoRB24);
}

void ScriviQuadroLC(TCreaTelematico& w) {
    TRigheSezione Debiti = RigaUnica(IdResDebiti, w.Chiave());
    if (Debiti.Quante() == 0)
        return;
    Debiti.Vai(1);
    // Only the module of this place counts, since each item of VociLC carries its own line. That
    // line also tells apart the two items of column 001: LC001001 and LC002001.
    ScriviVociRiga(w, "LC", {1, 1}, Debiti, VociLC);
}

void RegistraScrittoriImmobili() {
    // The writers are registered under a text, so renaming a function does not rename its step.
    // The lambda adapts the signature and adds the section's name to a refusal.
    RegistraScrittoreElementi(QStringLiteral("ScriviQuadroRA"), [](MakeZOV_2025& w) { EseguiSezione("RA", w, ScriviQuadroRA); });
    RegistraScrittoreElementi(QStringLiteral("ScriviQuadroRB"), [](MakeZOV_2025& w) { EseguiSezione("RB", w, ScriviQuadroRB); });
    RegistraScrittoreElementi(QStringLiteral("ScriviQuadroLC"), [](MakeZOV_2025& w) { EseguiSezione("LC", w, ScriviQuadroLC); });
}

// Named sources come from the item tables, so a new item is covered at once. Sums and filter
// columns are added separately, because the totals refer to sums by number. A name may occur
// twice, as quotadom does through VociRA and SommeRA.
QList<TColonneLette> ColonneLetteImmobili() {
    const char* Immobili = NomeFileResImmobili;
    return {
        {IdResTerreni, Immobili, NomiSorgenti({VociRA}) + SommeRA},
        {IdResFabbricati, Immobili,
         NomiSorgenti({VociRB, VociRB21, VociRB24}) + SommeRB + QStringList{QStringLiteral("nordine"), QStringLiteral("nordine_cin")}},
        {IdResRN, "", NomiSorgenti({VociRB10DaRN})},
        {IdResDebiti, "", NomiSorgenti({VociRB11, VociLC})},
    };
}
