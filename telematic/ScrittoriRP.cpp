/*
 * Fills the parts of quadro RP that a plain column copy cannot: amounts chosen by expense code,
 * values of the RN row, table rows packed into modules, and totals. Static tables pair an output
 * column with its sources, format and rule, and may fix the line and a percentage. ScriviRighe
 * drives a row writer over a section's rows; the writer takes the next place from the counters and
 * writes through such a table. The totals are sums read by position and written in module 1, so a
 * list of summed columns and the table reading it must keep the same order.
 */
#include "telematic/ScrittoriRP.h"

#include "telematic/GeneraTelematicoupf.h"
#include "telematic/LibMappeTelematico.h"


namespace {

// Section numbers, turned into table names by TabellaSezione.
constexpr int IdResRP = 11;
constexpr int IdResRNScrittoriRP = 19;
constexpr int IdResRPIII = 71;
constexpr int IdResRPIV = 74;

// ---- RP8-RP13, the totals of all RP rows, RN's values

// The amount spent when it is above 0: as it is for expense code "29", else the amount.
QString SpesaPerCodice(const TRigaElemento& Riga, const TVoceElemento& Voce) {
    // Sources go by position: 0 the amount spent, 1 the expense code, 2 the other amount. An entry
    // using this function must list the three in that order.
    const TSorgente* s = Voce.Sorgenti.begin();
    const QString Spesa = Riga.Testo(s[0]);
    // Nothing spent gives an empty text, whatever the third column holds.
    if (NumeroVoce(Spesa) <= 0)
        return {};
    // With 500 spent and 371 in the third column, code 29 gives 500 and code 12 gives 371.
    return Riga.Testo(s[1]).trimmed() == QStringLiteral("29") ? Spesa : Riga.Testo(s[2]);
}

// The last number fixes the line: six entries leave from one RP row and share column 002, so
// ScriviAltreSpeseRP passes a base line of 0.
const TVoceElemento VociAltreSpese[] = {
    {"002", {"e8_sp", "e8_1", "e8"}, "NP", SpesaPerCodice, 8},
    {"002", {"e9_sp", "e9_1", "e9"}, "NP", SpesaPerCodice, 9},
    {"002", {"e10_sp", "e10_1", "e10"}, "NP", SpesaPerCodice, 10},
    {"002", {"e11_sp", "e11_1", "e11"}, "NP", SpesaPerCodice, 11},
    {"002", {"e12_sp", "e12_1", "e12"}, "NP", SpesaPerCodice, 12},
    {"002", {"e13_sp", "e13_1", "e13"}, "NP", SpesaPerCodice, 13},
};

// VociTotaliRP reads these sums by their place, counted from 1: 1 is e32, 2 is e80_5, 3 is e80_5a.
// A name inserted in the middle would shift the later sums to other columns.
const QStringList SommeRP = {QStringLiteral("e32"), QStringLiteral("e80_5"), QStringLiteral("e80_5a")};
const TVoceElemento VociTotaliRP[] = {
    {"004", {1}, "NP", Copia, 32}, {"006", {2}, "NP", Copia, 80}, {"06A", {3}, "NP", Copia, 80},
};

// The entries fix their own line, 15 or 39, so one call on one RN row serves both.
const TVoceElemento VociRPDaRN[] = {
    {"002", {"p15_2_21"}, "NP", Copia, 15}, {"003", {"p15_3_21"}, "NP", Copia, 15},
    {"004", {"p15_4_21"}, "NP", Copia, 15}, {"005", {"p15_5_21"}, "NP", Copia, 15},
    {"006", {"p15_6_21"}, "NP", Copia, 15}, {"007", {"p15_7_21"}, "NP", Copia, 15},
    {"008", {"p15_8_21"}, "NP", Copia, 15}, {"001", {"p39_15"}, "NP", Copia, 39},
};

// ---- Section III

// The deduction bases by percentage, in the order of RP41 column 010 and of RP48 and RP49.
constexpr std::initializer_list<TSorgente> BasiDetrazione = {"spetta60", "spetta50", "spetta65",     "spetta70",
                                                               "spetta75", "spetta80", "spetta85",     "spetta_verde",
                                                               "spetta90", "spetta110"};

// The line comes from the counters, 41 to 47. For column 010 the order of BasiDetrazione decides
// which base is written when a row holds more than one.
const TVoceElemento VociRP41[] = {
    {"001", {"anno"}, "DA"},         {"002", {"periodo06"}, "N2"},     {"003", {"cf"}, "CF"},
    {"004", {"istruzioni"}, "N1"},   {"005", {"rateizzato_ap"}, "N1"}, {"006", {"maggsisma"}, "CB"},
    {"007", {"detraz110"}, "N1"},    {"008", {"rata10"}, "N"},         {"08A", {"opzione"}, "CB"},
    {"009", {"importo"}, "NP"},      {"010", BasiDetrazione, "NP", PrimoSopraZero},
    {"011", {"nimmobile"}, "N"},
};

// Read by their number in the table's column order.
const TVoceElemento VociRP51[] = {
    {"001", {25}, "NP"}, {"002", {26}, "CB"}, {"003", {27}, "AN"}, {"004", {28}, "AN"}, {"005", {29}, "AN"},
    {"006", {30}, "AN"}, {"A07", {31}, "AN"}, {"B07", {32}, "AN"}, {"008", {33}, "AN"},
};
// Carries on from the numbers of VociRP51: 34 is al_nimmob and 44 is a_provuff. A column inserted
// earlier in the table would make these entries read a neighbour, so numbers and names must change
// together.
const TVoceElemento VociRP53[] = {
    {"001", {34}, "NP"}, {"002", {35}, "CB"}, {"003", {36}, "DT"}, {"004", {37}, "AN"},
    {"A05", {38}, "AN"}, {"B05", {39}, "AN"}, {"006", {40}, "AN"}, {"007", {41}, "AN"},
    {"008", {42}, "DT"}, {"009", {43}, "AN"}, {"010", {44}, "AN"},
};
// The names the columns 25-44 hold in the model's table.
constexpr const char* NomiRP51RP53[] = {"dc_nimmob", "dc_pesc",   "dc_codcom", "dc_terrurb", "dc_sezione",
                                        "dc_foglio", "dc_partic1", "dc_partic2", "dc_subalt", "al_nimmob",
                                        "al_pesc",   "c_data",    "c_serie",   "c_numero",   "c_sotton",
                                        "c_ufficio", "c_contratto", "a_data",  "a_numero",   "a_provuff"};
// ColonneRP51RP53 counts on from here: 25 is dc_nimmob, and the twentieth name, a_provuff, is 25 +
// 19 = 44.
constexpr int PrimaColonnaRP51 = 25;

// Both halves of the line come from one table row: names ending in 1 fill columns 002-006, those
// ending in 2 columns 009-013.
const TVoceElemento VociRP56[] = {
    {"001", {"pcc_cod"}, "N1"},     {"002", {"pcc_anno1"}, "DA"},   {"003", {"pcc_spesa1"}, "NP"},
    {"004", {"pcc_perc1"}, "NP"},   {"005", {"pcc_nrata1"}, "NP"},  {"05A", {"pcc_opz1"}, "CB"},
    {"006", {"pcc_rata1"}, "NP"},   {"007", {"pcc_cf"}, "CF"},      {"008", {"pcc_cod2"}, "N1"},
    {"009", {"pcc_anno2"}, "DA"},   {"010", {"pcc_spesa2"}, "NP"},  {"011", {"pcc_perc2"}, "NP"},
    {"012", {"pcc_nrata2"}, "NP"},  {"12A", {"pcc_opz2"}, "CB"},    {"013", {"pcc_rata2"}, "NP"},
};

// Two rows share line 57: the first of a module in columns 1-3, the second in 4-6.
const TVoceElemento VociRP57Prima[] = {
    {"001", {"arr_nrata"}, "NP", Copia, 57}, {"002", {"arr_spesa"}, "NP", Copia, 57}, {"003", {"arr_rata"}, "NP", Copia, 57},
};
const TVoceElemento VociRP57Seconda[] = {
    {"004", {"arr_nrata"}, "NP", Copia, 57}, {"005", {"arr_spesa"}, "NP", Copia, 57}, {"006", {"arr_rata"}, "NP", Copia, 57},
};
const TVoceElemento VociRP58[] = {{"001", {"giov_cas"}, "CB"}, {"002", {"giov_spesa"}, "NP"}, {"003", {"giov_rata"}, "NP"}};
const TVoceElemento VociRP59[] = {{"001", {"iva_nrata"}, "NP"}, {"002", {"iva_sostenuto"}, "NP"}, {"003", {"iva_rata"}, "NP"}};

// The sums of section III: the ten bases, then the instalments of RP60.
const QStringList SommeRPIII = {
    QStringLiteral("spetta60"), QStringLiteral("spetta50"),     QStringLiteral("spetta65"), QStringLiteral("spetta70"),
    QStringLiteral("spetta75"), QStringLiteral("spetta80"),     QStringLiteral("spetta85"), QStringLiteral("spetta_verde"),
    QStringLiteral("spetta90"), QStringLiteral("spetta110"),    QStringLiteral("rata_50"),  QStringLiteral("rata_110"),
    QStringLiteral("rata_90"),  QStringLiteral("rata_70")};
// RP48 the ten sums of the bases, RP49 each times its percentage, RP60 the instalments.
const TVoceElemento VociRP48RP60[] = {
    {"001", {1}, "NU", Copia, 48},  {"002", {2}, "NU", Copia, 48},  {"003", {3}, "NU", Copia, 48},
    {"004", {4}, "NU", Copia, 48},  {"005", {5}, "NU", Copia, 48},  {"006", {6}, "NU", Copia, 48},
    {"007", {7}, "NU", Copia, 48},  {"008", {8}, "NU", Copia, 48},  {"009", {9}, "NU", Copia, 48},
    {"010", {10}, "NU", Copia, 48},
    {"001", {1}, "NU", PercentualeEuro, 49, 60},  {"002", {2}, "NU", PercentualeEuro, 49, 50},
    {"003", {3}, "NU", PercentualeEuro, 49, 65},  {"004", {4}, "NU", PercentualeEuro, 49, 70},
    {"005", {5}, "NU", PercentualeEuro, 49, 75},  {"006", {6}, "NU", PercentualeEuro, 49, 80},
    {"007", {7}, "NU", PercentualeEuro, 49, 85},  {"008", {8}, "NU", PercentualeEuro, 49, 36},
    {"009", {9}, "NU", PercentualeEuro, 49, 90},  {"010", {10}, "NU", PercentualeEuro, 49, 110},
    {"001", {11}, "NU", Copia, 60}, {"002", {12}, "NU", Copia, 60},
    {"003", {13}, "NU", Copia, 60}, {"004", {14}, "NU", Copia, 60},
};

// ---- Section IV

constexpr std::initializer_list<TSorgente> RateRPIV = {"imp_rata_50", "imp_rata",     "imp_rata_2",  "imp_rata_3",
                                                       "imp_rata_4",  "imp_rata_80",  "imp_rata_85", "imp_rata_90",
                                                       "imp_rata_110", "imp_rata_60"};

// The order of RateRPIV decides which instalment column 010 shows, and also which sum each number
// in VociRP65RP66 means.
const TVoceElemento VociRP61[] = {
    {"001", {"intervento"}, "N2"}, {"002", {"anno"}, "DA"},        {"004", {"casi"}, "N1"},
    {"005", {"rideterm"}, "N2"},   {"006", {"detraz110"}, "N1"},   {"007", {"numerorata"}, "NP"},
    {"07A", {"opzione"}, "CB"},    {"008", {"imp_spesa"}, "NP"},   {"009", {"maggsisma"}, "CB"},
    {"010", RateRPIV, "NP", PrimoSopraZero},
};
const TVoceElemento VociRP65RP66[] = {
    {"001", {1}, "NP", Copia, 65}, {"002", {2}, "NP", Copia, 65}, {"003", {3}, "NP", Copia, 65},
    {"004", {4}, "NP", Copia, 65}, {"005", {5}, "NP", Copia, 65}, {"006", {6}, "NP", Copia, 65},
    {"007", {7}, "NP", Copia, 65}, {"008", {8}, "NP", Copia, 65}, {"009", {9}, "NP", Copia, 65},
    {"010", {10}, "NP", Copia, 65},
    {"001", {1}, "NP", PercentualeEuro, 66, 50},  {"002", {2}, "NP", PercentualeEuro, 66, 55},
    {"003", {3}, "NP", PercentualeEuro, 66, 65},  {"004", {4}, "NP", PercentualeEuro, 66, 70},
    {"005", {5}, "NP", PercentualeEuro, 66, 75},  {"006", {6}, "NP", PercentualeEuro, 66, 80},
    {"007", {7}, "NP", PercentualeEuro, 66, 85},  {"008", {8}, "NP", PercentualeEuro, 66, 90},
    {"009", {9}, "NP", PercentualeEuro, 66, 110}, {"010", {10}, "NP", PercentualeEuro, 66, 60},
};

// Lets one list serve as the sources of an entry and as column names for a condition or a sum. The
// sources must be given by name, as only Nome is read.
QStringList Nomi(std::initializer_list<TSorgente> Sorgenti) {
    QStringList n;
    for (const TSorgente& s : Sorgenti)
        n << QLatin1String(s.Nome);
    return n;
}

// "(a <> 0 or b <> 0 ...)": a row where any of the amounts is other than 0.
QString QualcunoDiverso(const QStringList& Colonne, const char* Valore) {
    // In SQL a null compared with <> is not true, so a row whose amounts are all null is not
    // picked.
    QStringList c;
    for (const QString& n : Colonne)
        c << n + QStringLiteral(" <> ") + QLatin1String(Valore);
    // The brackets keep the alternatives together when the condition is joined to another one.
    return u'(' + c.join(QStringLiteral(" or ")) + u')';
}

// Every row of section III's table meeting Condizione through the row writer.
void RigheSezioneIII(TCreaTelematico& w, const QString& Tabella, const QString& Condizione, TScrittoreRiga Scrittore) {
    // The filter works in the read, so places are counted among the qualifying rows: if rows 2 and
    // 5 of the table qualify, they take the first and second place with no gap.
    TRigheSezione Righe = RigheSezione(Tabella, w.Chiave(), Condizione);
    ScriviRighe(w, Righe, Scrittore);
}

} // namespace

void ScriviAltreSpeseRP(TCreaTelematico& w, TContatori& Contatori, TRigheSezione& Query, int NumeroRecord) {
    ScriviRigaSezione(w, Contatori, Query, NumeroRecord, "RP", 1, 0, VociAltreSpese);
}

void ScriviSpeseRP(TCreaTelematico& w) {
    const QString Tabella = TabellaSezione(IdResRP);
    TRigheSezione Righe = RigheSezione(Tabella, w.Chiave());
    ScriviRighe(w, Righe, ScriviAltreSpeseRP);
    // In {1, 0} the first number is the module. The line can stay 0 because the entries of
    // VociTotaliRP name their own.
    ScriviVociRiga(w, "RP", {1, 0}, SommeSezione(Tabella, w.Chiave(), SommeRP), VociTotaliRP);
}

void ScriviTotaliRPDaRN(TCreaTelematico& w) {
    // RN is read with false, as a table without element order, and its first row supplies the
    // values.
    TRigheSezione Rn = RigheSezione(TabellaSezione(IdResRNScrittoriRP), w.Chiave(), {}, false);
    // Without an RN row there is nothing to move to, and RP15 and RP39 get no value from here.
    if (Rn.Quante() == 0)
        return;
    Rn.Vai(1);
    ScriviVociRiga(w, "RP", {1, 0}, Rn, VociRPDaRN);
}

void ScriviRigoRP41(TCreaTelematico& w, TContatori& Contatori, TRigheSezione& Query, int NumeroRecord) {
    ScriviRigaSezione(w, Contatori, Query, NumeroRecord, "RP", 7, 40, VociRP41);
}

void ScriviRigoRP51(TCreaTelematico& w, TContatori& Contatori, TRigheSezione& Query, int NumeroRecord) {
    ScriviRigaSezione(w, Contatori, Query, NumeroRecord, "RP", 2, 50, VociRP51);
}

void ScriviRigoRP53(TCreaTelematico& w, TContatori& Contatori, TRigheSezione& Query, int NumeroRecord) {
    ScriviRigaSezione(w, Contatori, Query, NumeroRecord, "RP", 1, 52, VociRP53);
}

void ScriviRigoRP56(TCreaTelematico& w, TContatori& Contatori, TRigheSezione& Query, int NumeroRecord) {
    ScriviRigaSezione(w, Contatori, Query, NumeroRecord, "RP", 1, 55, VociRP56);
}

void ScriviRigoRP57(TCreaTelematico& w, TContatori& Contatori, TRigheSezione& Query, int NumeroRecord) {
    // The entries depend on the place, so this writer does without ScriviRigaSezione and must move
    // to the row itself.
    Query.Vai(NumeroRecord);
    // Avanza must come before the test of ContatoreRiga, since it moves the counter: rows 1 and 2
    // give 1 and 2 in module 1, row 3 gives 1 again in module 2.
    const TPosto Posto = Contatori.Avanza(2, 56);
    if (Contatori.ContatoreRiga() == 1)
        ScriviVociRiga(w, "RP", Posto, Query, VociRP57Prima);
    else
        ScriviVociRiga(w, "RP", Posto, Query, VociRP57Seconda);
}

void ScriviRigoRP58(TCreaTelematico& w, TContatori& Contatori, TRigheSezione& Query, int NumeroRecord) {
    ScriviRigaSezione(w, Contatori, Query, NumeroRecord, "RP", 1, 57, VociRP58);
}

void ScriviRigoRP59(TCreaTelematico& w, TContatori& Contatori, TRigheSezione& Query, int NumeroRecord) {
    ScriviRigaSezione(w, Contatori, Query, NumeroRecord, "RP", 1, 58, VociRP59);
}

void ScriviSezioneIIIRP(TCreaTelematico& w) {
    // The table is read again for each group of lines because one row may feed several: with
    // spetta50 and dc_nimmob both filled it yields a line in RP41-RP47 and one in RP51-RP52, each
    // at its place within that group.
    const QString Tabella = TabellaSezione(IdResRPIII);
    RigheSezioneIII(w, Tabella, QualcunoDiverso(Nomi(BasiDetrazione), "0"), ScriviRigoRP41);
    RigheSezioneIII(w, Tabella, QStringLiteral("(dc_nimmob <> \"\")"), ScriviRigoRP51);
    RigheSezioneIII(w, Tabella, QStringLiteral("(al_nimmob <> \"\")"), ScriviRigoRP53);
    RigheSezioneIII(w, Tabella, QStringLiteral("(pcc_cod <> \"\" or pcc_cf <> \"\")"), ScriviRigoRP56);
    RigheSezioneIII(w, Tabella, QStringLiteral("(arr_spesa <> 0)"), ScriviRigoRP57);
    RigheSezioneIII(w, Tabella, QStringLiteral("(giov_spesa <> 0)"), ScriviRigoRP58);
    RigheSezioneIII(w, Tabella, QStringLiteral("(iva_sostenuto <> 0)"), ScriviRigoRP59);
    // The sums cover the return's whole section table, not one group above, and go to module 1
    // however many modules the rows took.
    ScriviVociRiga(w, "RP", {1, 0}, SommeSezione(Tabella, w.Chiave(), SommeRPIII), VociRP48RP60);
}

void ScriviRigoRP61(TCreaTelematico& w, TContatori& Contatori, TRigheSezione& Query, int NumeroRecord) {
    // The loop below reads Query without moving it, so it relies on this call leaving it on the
    // row.
    const TPosto Posto = ScriviRigaSezione(w, Contatori, Query, NumeroRecord, "RP", 4, 60, VociRP61);
    QStringList Rate;
    for (const TSorgente& s : RateRPIV)
        if (NumeroVoce(Query.Testo(s)) > 0)
            Rate << QLatin1String(s.Nome);
    // With imp_rata_50 at 100 and imp_rata_80 at 40, column 010 holds 100 and the warning lists
    // both names. RP65 sums by column, so the 40 still counts there.
    if (Rate.size() > 1)
        w.Avvisa(QStringLiteral("RP") + AddZeri(Posto.Riga, 3) + QStringLiteral("010 modulo ") +
                     QString::number(Posto.Modulo),
                 QStringLiteral("più rate indicate (") + Rate.join(QStringLiteral(", ")) +
                     QStringLiteral("), scritta solo la prima"));
}

void ScriviSezioneIVRP(TCreaTelematico& w) {
    const QString Tabella = TabellaSezione(IdResRPIV);
    TRigheSezione Righe = RigheSezione(Tabella, w.Chiave());
    ScriviRighe(w, Righe, ScriviRigoRP61);
    ScriviVociRiga(w, "RP", {1, 0}, SommeSezione(Tabella, w.Chiave(), Nomi(RateRPIV)), VociRP65RP66);
}

void RegistraScrittoriRP() {
    RegistraScrittoreElementi(QStringLiteral("ScriviSpeseRP"), [](MakeZOV_2025& w) { EseguiSezione("RP", w, ScriviSpeseRP); });
    RegistraScrittoreElementi(QStringLiteral("ScriviTotaliRPDaRN"),
                              [](MakeZOV_2025& w) { EseguiSezione("RP", w, ScriviTotaliRPDaRN); });
    RegistraScrittoreElementi(QStringLiteral("ScriviSezioneIIIRP"),
                              [](MakeZOV_2025& w) { EseguiSezione("RP", w, ScriviSezioneIIIRP); });
    RegistraScrittoreElementi(QStringLiteral("ScriviSezioneIVRP"),
                              [](MakeZOV_2025& w) { EseguiSezione("RP", w, ScriviSezioneIVRP); });
}

// A column newly read by name belongs here too. VociRP57Seconda is absent because it reads the
// columns of VociRP57Prima; dc_nimmob and al_nimmob are added because the conditions of
// ScriviSezioneIIIRP name them, while their lines are read by number.
QList<TColonneLette> ColonneLetteRP() {
    return {
        {IdResRP, "", NomiSorgenti({VociAltreSpese}) + SommeRP},
        {IdResRNScrittoriRP, "", NomiSorgenti({VociRPDaRN})},
        {IdResRPIII, "",
         NomiSorgenti({VociRP41, VociRP56, VociRP57Prima, VociRP58, VociRP59}) + SommeRPIII +
             QStringList{QStringLiteral("dc_nimmob"), QStringLiteral("al_nimmob"), QStringLiteral("pcc_cf")}},
        {IdResRPIV, "", NomiSorgenti({VociRP61})},
    };
}

QList<std::pair<int, QString>> ColonneRP51RP53() {
    QList<std::pair<int, QString>> c;
    int n = PrimaColonnaRP51;
    for (const char* Nome : NomiRP51RP53)
        c.append({n++, QLatin1String(Nome)});
    return c;
}
