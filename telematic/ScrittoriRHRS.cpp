/*
 * Writes the RH rows, the totals of RL, RM and RC, and the RS names and municipalities. RH rows
 * are read by column number and placed by the section counters; each total is a sum over the
 * return's rows put on a fixed line of module 1. RS uses no counters: the row number is the
 * module, and values are looked up in the registry or the municipality data from codes in the row.
 * The position tables must change together with the RH item tables, as they state which column
 * each number means.
 */
#include "telematic/ScrittoriRHRS.h"

#include "telematic/GeneraTelematicoupf.h"
#include "telematic/MakeZOV_2025.h"

namespace {

constexpr int IdResRH1 = 25;
constexpr int IdResRH5 = 22;
constexpr int IdResRL = 15;
constexpr int IdResRM = 16;
constexpr int IdResRC = 7;
constexpr int IdResRS = 34;

// ---- RH, read by number

const TVoceElemento VociRH1[] = {
    {"001", {3}, nullptr}, {"002", {4}, "N1"},  {"003", {5}, "PC"},  {"004", {6}, "NU"},  {"005", {7}, "CB"},
    {"006", {8}, "CB"},    {"007", {9}, "CB"},  {"008", {10}, "NU"}, {"009", {11}, "NU"}, {"010", {12}, "NU"},
    {"011", {13}, "N1"},   {"012", {14}, "NU"}, {"013", {15}, "NP"}, {"13A", {16}, "CB"}, {"014", {17}, "NP"},
    {"015", {18}, "NP"},   {"016", {19}, "NP"},
};
// One entry for each number used in VociRH1. A column inserted in the table would make the writer
// read a neighbouring value, not a missing one, so the names here let the numbers be checked
// against the table's definition.
constexpr TColonnaPosizione PosizioniRH1[] = {
    {3, "cod_fisc_"}, {4, "tipo"}, {5, "quota"}, {6, "c4"},   {7, "c5"},   {8, "c6"},   {9, "c7"},
    {10, "cod_agevol"}, {11, "c8"}, {12, "c9"}, {13, "c10"}, {14, "c12"}, {15, "c13"}, {16, "c13a"},
    {17, "c14"}, {18, "c15"}, {19, "c16"},
};

// Column 000 carries row column 14 as column 14A does.
const TVoceElemento VociRH5[] = {
    {"000", {14}, "CB"},  {"001", {3}, nullptr}, {"003", {4}, "PC"},  {"004", {5}, "NU"},  {"005", {6}, "CB"},
    {"008", {7}, "NU"},   {"009", {8}, "NU"},    {"010", {9}, "NU"},  {"011", {10}, "NU"}, {"012", {11}, "NU"},
    {"013", {12}, "NU"},  {"014", {13}, "NU"},   {"14A", {14}, "CB"}, {"015", {15}, "NU"}, {"016", {16}, "NU"},
    {"017", {17}, "NU"},
};
// One entry fewer than VociRH5 has items, because position 14 feeds both 000 and 14A.
constexpr TColonnaPosizione PosizioniRH5[] = {
    {3, "cod_fisc_"}, {4, "c4"},   {5, "c5"},   {6, "cod_agevol"}, {7, "c8"},   {8, "c9"},   {9, "c10"},
    {10, "c11"},      {11, "c12"}, {12, "c13"}, {13, "c14"},       {14, "c14a"}, {15, "c15"}, {16, "c16"},
    {17, "c17"},
};

// ---- Totals

const QStringList SommeRL = {QStringLiteral("l1_2"),  QStringLiteral("l2_2"),  QStringLiteral("l1_3"),
                             QStringLiteral("l2_3"),  QStringLiteral("l16_1"), QStringLiteral("l16_2"),
                             QStringLiteral("l17_1"), QStringLiteral("l18_1")};
const TVoceElemento VociRL[] = {
    {"002", {1, 2}, "NU", Somma, 3}, {"003", {3, 4}, "NU", Somma, 3}, {"001", {5}, "NP", Copia, 18},
    {"002", {6}, "NP", Copia, 18},   {"001", {7}, "NP", Copia, 19},   {"001", {8}, "NP", Copia, 20},
};
const QStringList SommeRM = {QStringLiteral("rm022001"), QStringLiteral("rm022002")};
const TVoceElemento VociRM[] = {{"001", {1}, "NP", Copia, 22}, {"002", {2}, "NP", Copia, 22}};
const QStringList SommeRC = {QStringLiteral("rc009001")};
const TVoceElemento VociRC[] = {{"001", {1}, "NU", Copia, 9}};

// ---- RS: the row's tax codes and municipalities, by line.

struct TColonnaRS {
    int Linea;
    const char* Colonna;
};
// The tax codes of RS21 and RS22, the cadastral codes of RS41 and RS42.
constexpr TColonnaRS NomiRS[] = {{21, "cod_fisc_1"}, {22, "cod_fisc_2"}};
constexpr TColonnaRS ComuniRS[] = {{41, "rs038005"}, {42, "rs039005"}};
// A municipality's items from (name, province, CAP).
const TVoceElemento VociComuneRS[] = {{"003", {1}, nullptr}, {"004", {2}, nullptr}, {"007", {3}, "N5"}};

void ScriviTotali(TCreaTelematico& w, const char* Quadro, int IdRes, const QStringList& Somme,
                  std::span<const TVoceElemento> Voci) {
    ScriviVociRiga(w, Quadro, {1, 0}, SommeSezione(TabellaSezione(IdRes), w.Chiave(), Somme), Voci);
}

void ScriviSezioneRH(TCreaTelematico& w, int IdRes, TScrittoreRiga Scrittore) {
    TRigheSezione Righe = RigheSezione(TabellaSezione(IdRes), w.Chiave());
    ScriviRighe(w, Righe, Scrittore);
}

} // namespace

void ScriviRigoRH1(TCreaTelematico& w, TContatori& Contatori, TRigheSezione& Query, int NumeroRecord) {
    ScriviRigaSezione(w, Contatori, Query, NumeroRecord, "RH", 4, 0, VociRH1);
}

void ScriviRigoRH5(TCreaTelematico& w, TContatori& Contatori, TRigheSezione& Query, int NumeroRecord) {
    ScriviRigaSezione(w, Contatori, Query, NumeroRecord, "RH", 2, 4, VociRH5);
}

void ScriviSezioneRH1(TCreaTelematico& w) {
    ScriviSezioneRH(w, IdResRH1, ScriviRigoRH1);
}

void ScriviSezioneRH5(TCreaTelematico& w) {
    ScriviSezioneRH(w, IdResRH5, ScriviRigoRH5);
}

void ScriviTotaliRL(TCreaTelematico& w) {
    ScriviTotali(w, "RL", IdResRL, SommeRL, VociRL);
}

void ScriviTotaliRM(TCreaTelematico& w) {
    ScriviTotali(w, "RM", IdResRM, SommeRM, VociRM);
}

void ScriviTotaleRC(TCreaTelematico& w) {
    ScriviTotali(w, "RC", IdResRC, SommeRC, VociRC);
}

// Each row keeps its own module even when nothing is written for it: if row 2 has no codes, row 3
// still goes to module 3.
void ScriviQuadroRS(TCreaTelematico& w) {
    TRigheSezione Righe = RigheSezione(TabellaSezione(IdResRS), w.Chiave());
    // Kept outside the loop so that a tax code repeated across rows is read from the registry
    // once.
    TSchedeAnagrafiche Schede;
    for (int n = 1; n <= Righe.Quante(); ++n) {
        Righe.Vai(n);
        const QString Modulo = QString::number(n);
        for (const TColonnaRS& r : NomiRS) {
            const QString CodFisc = Righe.Testo(r.Colonna);
            if (CodFisc.trimmed().isEmpty())
                continue;
            const QString Codice = QStringLiteral("RS") + AddZeri(r.Linea, 3) + QStringLiteral("003");
            // A code missing from the registry does not fail the return: the name is left out and
            // the report gets the field and module.
            if (const TAUdati* s = Schede.Scheda(CodFisc))
                ScriviVoce(w, Modulo, Codice, s->Cognome_denominazione, nullptr);
            else
                AvvisaSchedaAssente(w, Codice + QStringLiteral(" modulo ") + Modulo, CodFisc);
        }
        for (const TColonnaRS& c : ComuniRS) {
            // Normalised before the test, so a code made only of spaces counts as empty and is
            // skipped.
            const QString Catastale = Righe.Testo(c.Colonna).trimmed().toUpper();
            if (Catastale.isEmpty())
                continue;
            // An unknown code leaves the three values empty, and the writer drops them.
            QString Comune, Cap, Provincia;
            // The lookup fills name, CAP, province, while VociComuneRS expects name, province,
            // CAP. All three are QString, so a mix-up would compile; the reordering happens in the
            // next call.
            LeggiDatiComune(Catastale, Comune, Cap, Provincia);
            ScriviVociRiga(w, "RS", {n, c.Linea}, TRigaValori({Comune, Provincia, Cap}), VociComuneRS);
        }
    }
}

void RegistraScrittoriRHRS() {
    // Both RH steps give the same section name, so a refusal in either reads "quadro RH".
    RegistraScrittoreElementi(QStringLiteral("ScriviSezioneRH1"), [](MakeZOV_2025& w) { EseguiSezione("RH", w, ScriviSezioneRH1); });
    RegistraScrittoreElementi(QStringLiteral("ScriviSezioneRH5"), [](MakeZOV_2025& w) { EseguiSezione("RH", w, ScriviSezioneRH5); });
    RegistraScrittoreElementi(QStringLiteral("ScriviTotaliRL"), [](MakeZOV_2025& w) { EseguiSezione("RL", w, ScriviTotaliRL); });
    RegistraScrittoreElementi(QStringLiteral("ScriviTotaliRM"), [](MakeZOV_2025& w) { EseguiSezione("RM", w, ScriviTotaliRM); });
    RegistraScrittoreElementi(QStringLiteral("ScriviTotaleRC"), [](MakeZOV_2025& w) { EseguiSezione("RC", w, ScriviTotaleRC); });
    RegistraScrittoreElementi(QStringLiteral("ScriviQuadroRS"), [](MakeZOV_2025& w) { EseguiSezione("RS", w, ScriviQuadroRS); });
}

QList<TColonneLette> ColonneLetteRHRS() {
    QStringList Rs;
    for (const TColonnaRS& r : NomiRS)
        Rs << QLatin1String(r.Colonna);
    for (const TColonnaRS& c : ComuniRS)
        Rs << QLatin1String(c.Colonna);
    // The two RH tables are absent because their columns are read by number; PosizioniLetteRHRS
    // covers them.
    return {{IdResRL, "", SommeRL}, {IdResRM, "", SommeRM}, {IdResRC, "", SommeRC}, {IdResRS, "", Rs}};
}

QList<TPosizioniLette> PosizioniLetteRHRS() {
    // The spans point to arrays that live as long as the program, so the result may outlast this
    // call.
    return {{IdResRH1, PosizioniRH1}, {IdResRH5, PosizioniRH5}};
}
