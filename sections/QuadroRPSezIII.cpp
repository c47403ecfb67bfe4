/*
 * Handles one element of the section for building-recovery expenses: it guides the typing,
 * computes the admitted expense and the yearly instalments, and checks the element at save. The
 * mask is the shared state, since the routines read and write its fields through the small access
 * functions and hand each other very little directly. Entering, leaving or clicking a field goes
 * through GestioneCampo, which opens or closes fields, clears alternatives and runs the chain of
 * linked codes. Calcolo clears its results first and then rebuilds them, because the totals are
 * made by adding. Checks that span several elements query the section's table for the current
 * return, and a descriptor hands all these routines to the framework.
 */
#include "sections/QuadroRPSezIII.h"

#include "database/definizioni/LibResUtils.h"
#include "database/sessione/LibDB.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibEccezioni.h"
#include "framework/LibImporti.h"
#include "framework/LibUtils.h"
#include "masks/LibMaskFormCampi.h"
#include "program/Y317Servizi.h"
#include "sections/CascataCodici.h"
#include "sections/LibModuloQuadro.h"
#include "sections/RiepilogoRPSezIII.h"
#include "shell/LibServiziEsterni.h"

#include <QSet>
#include <array>
#include <optional>

namespace LocaliQuadroRPSezIII {
using namespace CampiRPSezIII;

namespace {

// One id serves both the descriptor and Tabella(), so the queries on other elements read the table
// of the same section that the mask edits.
constexpr int IdResRPSezIII = 71;
const QString TabellaCodici = QStringLiteral("tbgen_2025_eseziii");
const QString SiglaZOV = QStringLiteral("ZOV");
// From this year on the property must be identified.
constexpr int AnnoDatiImmobile = 2011;
// The year that instalment numbers are counted back from: RataArredo subtracts the year of the
// expense from it, so 2024 is instalment 1.
constexpr int AnnoDichiarazione = 2025;
constexpr int TastoDatiCatastali = 119;
constexpr int ImmagineDatiCatastali = 84;
// The ceiling that works as none.
constexpr double SenzaMassimale = 9999000;

// ---- Descriptions of the codes drawn from the table ----
const QHash<QString, QString>& DescrizioniCodice() {
    // Static because CatenaRPSezIII keeps the address of this map: it must outlive the call that
    // returns it. The same holds for the three maps that follow.
    static const QHash<QString, QString> d = {
        {"4", "spese sostenute dal 1 gennaio 2014 al 31 dicembre 2016 per interventi relativi all’adozione di misure "
              "antisismiche su edifici ricadenti nelle zone sismiche ad alta pericolosità, riferite a costruzioni "
              "adibite ad abitazione principale o ad attività produttive"},
        {"5", "spese sostenute dal 2020 al 2024 per interventi relativi all’adozione di misure antisismiche su edifici "
              "ricadenti nelle zone sismiche ad alta pericolosità (detrazione del 50%) e nella zona sismica 3"},
        {"6", "spese sostenute dal 2020 al 2024 per interventi relativi all’adozione di misure antisismiche su edifici "
              "ricadenti nelle zone sismiche ad alta pericolosità e nella zona sismica 3, dalla cui adozione derivi "
              "una riduzione del rischio sismico che determini il passaggio ad una classe di rischio inferiore "
              "(detrazione del 70%)"},
        {"7", "spese sostenute dal 2020 al 2024 per interventi relativi all’adozione di misure antisismiche su edifici "
              "ricadenti nelle zone sismiche ad alta pericolosità e nella zona sismica 3, dalla cui adozione derivi "
              "una riduzione del rischio sismico che determini il passaggio a due classi di rischio inferiore "
              "(detrazione dell’80%)"},
        {"8", "spese sostenute dal 2020 al 2024 per interventi relativi all’adozione di misure antisismiche sulle parti "
              "comuni di edifici condominiali ricadenti nelle zone sismiche ad alta pericolosità e nella zona sismica "
              "3, dalla cui adozione derivi una riduzione del rischio sismico che determini il passaggio ad una "
              "classe di rischio inferiore (detrazione del 75%)"},
        {"9", "spese sostenute dal 2020 al 2024 per interventi relativi all’adozione di misure antisismiche sulle parti "
              "comuni di edifici condominiali ricadenti nelle zone sismiche ad alta pericolosità e nella zona sismica "
              "3, riferite a costruzioni adibite ad abitazione o ad attività produttive, dalla cui adozione derivi "
              "una riduzione del rischio sismico che determini il passaggio a due classi di rischio inferiore "
              "(detrazione dell’85%)"},
        {"10", "spese sostenute dal 2020 al 2024 per l’acquisto di unità immobiliari facenti parte di edifici "
               "ricostruiti ricadenti nelle zone classificate a rischio sismico 1 ai sensi dell’ordinanza del "
               "Presidente del Consiglio dei ministri n. 3519 del 28 aprile 2006, pubblicata nella Gazzetta Ufficiale "
               "n. 108 dell’11 maggio 2006, la cui ricostruzione ha comportato il passaggio ad una classe di rischio "
               "inferiore (detrazione del 75%)"},
        {"11", "spese sostenute dal 1° gennaio 2020 al 31 dicembre 2024 per l’acquisto di unità immobiliari facenti "
               "parte di edifici ricostruiti ricadenti nelle zone classificate a rischio sismico 1 ai sensi "
               "dell’ordinanza del Presidente del Consiglio dei ministri n. 3519 del 28 aprile 2006, pubblicata nella "
               "Gazzetta Ufficiale n. 108 dell’11 maggio 2006, la cui ricostruzione ha comportato il passaggio a due "
               "classi di rischio inferiore (detrazione dell’85%)"},
        {"12", "spese sostenute dal 1° gennaio 2018 al 31 dicembre 2024 per le spese di “sistemazione a verde” di aree "
               "scoperte private di edifici esistenti, unità immobiliari, pertinenze o recinzioni, impianti di "
               "irrigazione e realizzazione pozzi; realizzazione di coperture a verde e di giardini pensili "
               "(detrazione del 36%)"},
        {"13", "spese sostenute dal 1° gennaio 2018 al 31 dicembre 2024 per spese di “sistemazione a verde” sostenute "
               "per interventi effettuati sulle parti comuni esterne degli edifici condominiali"},
        {"15", "spese sostenute dal 1° gennaio 2020 al 31 dicembre 2022 per interventi finalizzati al recupero o "
               "restauro della facciata esterna degli edifici esistenti, di qualsiasi categoria catastale, compresi "
               "gli immobili strumentali"},
        {"16", "spese sostenute dal 1° luglio 2020 al 31 dicembre 2024 per l’installazione di impianti solari "
               "fotovoltaici connessi alla rete elettrica su edifici esistenti, eseguita congiuntamente a uno degli "
               "interventi “trainanti” di isolamento termico delle superfici opache (interventi indicati con i codici "
               "30, 31 nella sezione IV del quadro RP) o di sostituzione degli impianti di climatizzazione (interventi "
               "indicati con i codici 32 e 33 nella sezione IV del quadro RP) o antisismici in zona sismica 1, 2 e 3 "
               "che danno diritto alla percentuale di detrazione del Superbonus (codici da 5 a 11)"},
        {"17", "spese sostenute dal 1° luglio 2020 al 31 dicembre 2024 per l’installazione di sistemi di accumulo "
               "integrati negli impianti solari fotovoltaici agevolati se contestuale o successiva agli interventi di "
               "cui al codice 16"},
        {"18", "quota di spese corrispondente alla potenza fino a 20kW sostenute dal 1° luglio 2020 al 31 dicembre "
               "2024 per gli impianti a fonte rinnovabile gestiti da condomini che aderiscono alle configurazioni "
               "energetiche di cui all’articolo 42-bis del decreto-legge 30 dicembre 2019, n. 162, convertito, con "
               "modificazioni, dalla legge 28 febbraio 2020, n. 8"},
        {"19", "quota di spese corrispondente alla potenza eccedente i 20kW e fino a 200 kW sostenute dal 1° luglio "
               "2020 al 31 dicembre 2024 da parte dei condomini che aderiscono alle configurazioni energetiche di cui "
               "all’articolo 42-bis del decreto-legge 30 dicembre 2019, n. 162, convertito, con modificazioni, dalla "
               "legge 28 febbraio 2020, n. 8"},
        {"20", "spese sostenute dal 01° gennaio 2021 e fino al 31 dicembre 2024 per interventi di eliminazione delle "
               "barriere architettoniche previsti dall’articolo 16-bis, comma 1, lettera e), del testo unico di cui al "
               "decreto del Presidente della Repubblica 22 dicembre 1986, n. 917, anche ove effettuati in favore di "
               "persone di età superiore a sessantacinque anni, a condizione che siano eseguiti congiuntamente ad "
               "almeno uno degli interventi di cui agli interventi sismabonus (codici da 5 a 11) o agli interventi "
               "trainanti superbonus (codici 30, 31, 32 e 33 della sezione IV Spese per interventi finalizzati al "
               "risparmio energetico)"},
        {"21", "spese sostenute dal 1° gennaio 2022 al 31 dicembre 2024 per la realizzazione di interventi "
               "direttamente finalizzati al superamento e all’eliminazione di barriere architettoniche in edifici già "
               "esistenti. La detrazione spetta nella misura del 75 % delle spese sostenute nel limite di euro 50.000 "
               "per gli interventi effettuati su edifici unifamiliari o su unità immobiliari situate al’interno di "
               "edifici plurifamiliari che siano funzionalmente indipendenti e dispongano di uno o piu’ accessi "
               "autonomi dall’esterno"},
        {"22", "spese sostenute dal 1° gennaio 2022 al 31 dicembre 2024 per la realizzazione di interventi "
               "direttamente finalizzati al superamento e all’eliminazione di barriere architettoniche in edifici già "
               "esistenti. La detrazione spetta nella misura del 75 % delle spese sostenute nel limite di euro 40.000 "
               "moltiplicati per il numero delle unità immobiliari che compongono l’edificio, per gli edifici composti "
               "da 2 a 8 unità immobiliari oppure euro 30.000, moltiplicati per il numero delle unità immobiliari che "
               "compongono l’edificio, per gli edifici composti da piu’ di 8 unità immobiliari"},
    };
    return d;
}
const QHash<QString, QString>& DescrizioniCaso() {
    static const QHash<QString, QString> d = {
        {"1", "nel caso in cui le spese relative ad un singolo intervento siano state sostenute in più anni."},
        {"4", "nel caso di spese sostenute per l’acquisto o assegnazione di immobili che fanno parte di edifici "
              "ristrutturati"}};
    return d;
}
const QHash<QString, QString>& DescrizioniRateizzazione() {
    static const QHash<QString, QString> d = {
        {"4", "il contribuente, nell’anno 2024 ha ereditato, acquistato o ricevuto in donazione l’immobile da un "
              "soggetto che aveva ripartito la spesa, sostenuta in anni precedenti, in 10 rate"}};
    return d;
}
const QHash<QString, QString>& DescrizioniPercentuale() {
    static const QHash<QString, QString> d = {{"0", "applica la detrazione spettante in base alla compilazione"},
                                              {"1", "applica la detrazione del 110 per cento"},
                                              {"2", "applica la detrazione del 70 o 90 per cento"}};
    return d;
}

// ---- Field access ----
double F(int IdMask) {
    return GetMaskFloat(IdMask);
}
QString S(int IdMask) {
    // Trimmed, so a field that holds only blanks counts as empty in every test made through Vuoto.
    return GetMaskString(IdMask).trimmed();
}
double W(int IdMask, double Valore) {
    return ScriviImporto(IdMask, Valore);
}
int ElementoCorrente() {
    return GetMaskInteger(Elemento);
}
QString Tabella() {
    return GetNomeTabellaDaIdRes(IdResRPSezIII);
}
// The return's rows: a further return "…_2" has its own.
QString DellaDichiarazione() {
    return SQLConfrontoStr(QStringLiteral("key1"), 0, PrgConf.CurrDich.CodFiscEsteso);
}
// Writes target = source, 0 when below 0, never above the ceiling.
void CopiaLimitata(int Sorgente, int Destinazione, double Massimale) {
    // With a ceiling of 96000, an expense of 120000 is written as 96000, one of 40000 stays 40000
    // and one of -50 becomes 0.
    const double v = F(Sorgente);
    W(Destinazione, v < 0 ? 0 : std::min(v, Massimale));
}

// ---- The computation ----
enum TSpunta : quint8 { spQualsiasi, spNo, spSi };
// One ceiling of the admitted expense: the first row of the year's block whose conditions hold.
struct TMassimale {
    // Both ends belong to the range: 2022, 2022 is the single year 2022.
    int Da, A;
    // The codes it applies to; {0} is no code, empty is any code.
    QList<int> Codici;
    // Looks at the Maggiorato box: spNo wants it empty, spSi wants it ticked, spQualsiasi accepts
    // both.
    TSpunta Spunta;
    // Only with percentage choice "0".
    bool SoloSceltaZero;
    // The most that can be admitted. Calcolo hands it to CopiaLimitata, so it cuts the expense
    // before the division into instalments.
    double Importo;
};
// The order of the rows is part of the rule, because the first match wins. In each block of years
// the row without codes must stay last, or it would hide the rows after it. From 2020 on, a code
// without a row of its own, such as 22, ends there and gets SenzaMassimale; in the block 2015 to
// 2019 the last row gives 96000 instead.
const QList<TMassimale>& Massimali() {
    static const QList<TMassimale> m = {
        {2015, 2019, {13}, spQualsiasi, false, SenzaMassimale},
        {2015, 2019, {12}, spQualsiasi, false, 5000},
        {2015, 2019, {}, spQualsiasi, false, 96000},
        {2020, 2021, {0}, spNo, false, 96000},
        {2020, 2021, {5, 6, 7, 10, 11}, spNo, true, 96000},
        {2020, 2021, {5, 6, 7, 10, 11}, spQualsiasi, false, 144000},
        {2020, 2021, {12}, spNo, false, 5000},
        {2020, 2021, {16, 17}, spNo, false, 48000},
        {2020, 2021, {18, 19, 20}, spNo, false, 96000},
        {2020, 2021, {}, spQualsiasi, false, SenzaMassimale},
        {2022, 2022, {0}, spNo, false, 96000},
        {2022, 2022, {5, 6, 7, 10, 11}, spNo, false, 96000},
        {2022, 2022, {5, 6, 7, 10, 11}, spSi, false, 144000},
        {2022, 2022, {12}, spNo, false, 5000},
        {2022, 2022, {16, 17}, spNo, false, 48000},
        {2022, 2022, {18, 19, 20}, spNo, false, 96000},
        {2022, 2022, {21}, spNo, false, 50000},
        {2022, 2022, {}, spQualsiasi, false, SenzaMassimale},
        {2023, 2024, {0}, spNo, false, 96000},
        {2023, 2024, {5, 6, 7}, spNo, false, 96000},
        {2023, 2024, {5, 6, 7}, spSi, false, 144000},
        {2023, 2024, {10, 11}, spNo, false, 96000},
        {2023, 2024, {12}, spNo, false, 5000},
        {2023, 2024, {16, 17, 18}, spNo, false, 48000},
        {2023, 2024, {19, 20}, spNo, false, 96000},
        {2023, 2024, {21}, spNo, false, 50000},
        {2023, 2024, {}, spQualsiasi, false, SenzaMassimale},
    };
    return m;
}
// Walks the table from the top and stops at the first row that fits. For 2023, code 6 and the box
// ticked, the rows for code 0 and for the unticked 5, 6, 7 are passed over and the next gives
// 144000. A year outside 2015 to 2024 fits no row and gives nullopt, and Calcolo then writes no
// admitted expense.
std::optional<double> Massimale(int AnnoSpesa, int CodiceSpesa, bool Spuntata, const QString& Scelta) {
    for (const TMassimale& m : Massimali()) {
        if (!Compreso(AnnoSpesa, m.Da, m.A) || (!m.Codici.isEmpty() && !m.Codici.contains(CodiceSpesa)))
            continue;
        // An empty percentage choice is not "0", so a row with SoloSceltaZero is passed over until
        // the choice is filled in.
        if ((m.Spunta == spNo && Spuntata) || (m.Spunta == spSi && !Spuntata) || (m.SoloSceltaZero && Scelta != u"0"))
            continue;
        return m.Importo;
    }
    return std::nullopt;
}

// Starts from 10 and lets later conditions overwrite earlier ones, so the order of the tests
// matters: first the general rule by code, then the exceptions of the year of the expense. For
// 2022, code 6, choice "1" and instalment "3", the general rule sets 5 and the year's rule then
// sets 4. The result is 4, 5 or 10 and never 0, which Calcolo relies on when it divides.
int NumeroRate(int AnnoSpesa, int CodiceSpesa, const QString& Scelta, const QString& Rata, bool ConOpzione) {
    int n = 10;
    // Without an instalment number no special rule is tried and the expense is divided by 10.
    if (Rata.isEmpty())
        return n;
    const bool sisma = Compreso(CodiceSpesa, 5, 11);
    if (sisma || UnoDi(CodiceSpesa, {16, 17, 18, 19}))
        n = 5;
    if (CodiceSpesa == 20 && Scelta != u"0")
        n = 5;
    if (AnnoSpesa == 2022) {
        if (sisma && Scelta == u"1" && Rata == u"3")
            n = 4;
        if (sisma && Scelta == u"0")
            n = 5;
        if (UnoDi(CodiceSpesa, {16, 17, 18}) && Rata == u"3")
            n = 4;
        if (CodiceSpesa == 19 && Rata == u"3")
            n = 5;
        if (CodiceSpesa == 20 && Scelta == u"1" && Rata == u"3")
            n = 4;
        if (UnoDi(CodiceSpesa, {21, 22}))
            n = 5;
    } else if (AnnoSpesa == 2023) {
        if (Compreso(CodiceSpesa, 5, 9) && Scelta != u"0" && !ConOpzione)
            n = 4;
        if (Compreso(CodiceSpesa, 5, 9) && Scelta == u"0")
            n = 5;
        if (UnoDi(CodiceSpesa, {10, 11}))
            n = 5;
        if (UnoDi(CodiceSpesa, {16, 17, 18, 20}) && Scelta != u"0" && !ConOpzione)
            n = 4;
        if (UnoDi(CodiceSpesa, {21, 22}))
            n = 5;
    } else if (AnnoSpesa == 2024) {
        // Needed to undo the general rule above: code 6 arrives here with 5 and must leave with 10
        // when the expense is of 2024.
        n = 10;
    }
    return n;
}

// The percentage columns a year's instalment goes to.
QList<int> ColonneRata(int AnnoSpesa, int CodiceSpesa, const QString& Scelta) {
    // The conditions exclude each other, so one year, code and choice give one column at most.
    // Code 6 with choice "2" goes to Spetta90 for 2023 and to Spetta70 for 2024. When no condition
    // holds the list is empty, and the columns keep the 0 that Calcolo wrote at its start.
    const bool zero = Scelta == u"0", uno = Scelta == u"1", due = Scelta == u"2";
    // Codes 10 and 11 are left out on purpose of the conditions that use this flag: they have
    // their own test for 110 below, which also looks at the year.
    const bool superbonus = Compreso(CodiceSpesa, 5, 9) || UnoDi(CodiceSpesa, {16, 17, 18, 20});
    QList<int> c;
    if (AnnoSpesa == 2022 && CodiceSpesa == 15)
        c << Spetta60;
    if ((Compreso(AnnoSpesa, 2015, 2024) && CodiceSpesa == 0) || (CodiceSpesa == 5 && zero) || CodiceSpesa == 19 || (CodiceSpesa == 20 && zero))
        c << Spetta50;
    if (CodiceSpesa == 4 && UnoDi(AnnoSpesa, {2015, 2016}))
        c << Spetta65;
    if ((CodiceSpesa == 6 && zero) || (AnnoSpesa == 2024 && superbonus && due))
        c << Spetta70;
    if ((UnoDi(CodiceSpesa, {8, 10}) && zero) || UnoDi(CodiceSpesa, {21, 22}))
        c << Spetta75;
    if (CodiceSpesa == 7 && zero)
        c << Spetta80;
    if (UnoDi(CodiceSpesa, {9, 11}) && zero)
        c << Spetta85;
    if (UnoDi(CodiceSpesa, {12, 13}))
        c << SpettaVerde;
    if ((UnoDi(AnnoSpesa, {2020, 2021}) && CodiceSpesa == 15) || (AnnoSpesa == 2023 && superbonus && due))
        c << Spetta90;
    // The codes of the flag reach 110 in any year with choice "1", while 10 and 11 do so only for
    // expenses before 2023.
    if ((uno && superbonus) || (uno && UnoDi(CodiceSpesa, {10, 11}) && AnnoSpesa < 2023))
        c << Spetta110;
    return c;
}

// One group of other expenses, seven fields from Primo: code, year, expense, percentage code,
// instalment number, option flag, instalment.
struct TGruppo {
    int Primo;
    int Codice() const { return Primo; }
    // These offsets follow the order of the fields in the mask. Ingresso and ControlloSalvataggio
    // use the same distances as plain sums, such as PrimoGruppo + 1 for the year, so a moved field
    // has to be changed there too.
    int Anno() const { return Primo + 1; }
    int Spesa() const { return Primo + 2; }
    int Percentuale() const { return Primo + 3; }
    int NumeroRata() const { return Primo + 4; }
    int Opzione() const { return Primo + 5; }
    int Rata() const { return Primo + 6; }
};
// Both groups follow the same rules of calculation; only the list of codes offered on entering
// differs.
constexpr std::array<TGruppo, 2> Gruppi = {TGruppo{PrimoGruppo}, TGruppo{SecondoGruppo}};

// Finds the number of instalments from the code and, for codes 3 to 5, from the year as well. An
// expense of 2000 with code "3" in 2022 gives 500 when the instalment number is "3", and 200 when
// it is "2". Where no rule applies n stays 0 and the instalment field isn't written, so it keeps
// the 0 that Calcolo put there just before.
void CalcoloGruppo(const TGruppo& G) {
    const QString codice = S(G.Codice());
    const int anno = CodiceNumerico(G.Anno());
    int n = 0;
    if (codice == u"1")
        n = 5;
    else if (codice == u"2")
        n = 10;
    else if (codice == u"3" || codice == u"4" || codice == u"5") {
        // For 2020 only code "3" has a number of instalments here; codes "4" and "5" start from
        // 2021.
        if (anno == 2021 || (anno == 2020 && codice == u"3"))
            n = 5;
        else if (anno == 2022)
            n = S(G.NumeroRata()) == u"3" ? 4 : S(G.NumeroRata()) == u"2" ? 10 : 0;
        else if (anno == 2023)
            n = S(G.Opzione()).isEmpty() ? 4 : 10;
        else if (anno == 2024)
            n = 10;
    }
    // Guards the division: 0 stands for no rule found.
    if (n > 0)
        W(G.Rata(), F(G.Spesa()) / n);
}

// Adds to what the field already holds. The totals must therefore be at 0 when a calculation
// starts, or each recomputation would add the same instalments once more.
void Accumula(int IdMask, double Valore) {
    W(IdMask, F(IdMask) + Valore);
}

// The totals of the element by percentage. A group's instalment at 110% joins rata_110 whatever
// its year when its percentage code is "1", in either group: RN reads the totals only, so an
// instalment left out of them would never be deducted.
void CalcoloTotali() {
    for (const TGruppo& g : Gruppi) {
        const QString codice = S(g.Codice()), percentuale = S(g.Percentuale());
        const int anno = CodiceNumerico(g.Anno());
        const double rata = F(g.Rata());
        // Codes "1" and "2" join the 50% total whatever the year and the percentage code.
        if (codice == u"1" || codice == u"2")
            Accumula(Rata50, rata);
        // From here on only codes 3 to 5 remain; an empty group stops here too.
        if (codice != u"3" && codice != u"4" && codice != u"5")
            continue;
        // Before 2023 the percentage code isn't looked at. As an example, 3000 spent in 2024 with
        // code "4" and percentage "3" has an instalment of 300, which passes the first two tests
        // by and joins Rata70.
        if (anno < 2023 || percentuale == u"1")
            Accumula(Rata110, rata);
        else if (anno == 2023 && percentuale == u"2")
            Accumula(Rata90, rata);
        else if (anno == 2024 && percentuale == u"3")
            Accumula(Rata70, rata);
    }
    // Furniture, GiovaniRata and VAT join the 50% total, so their instalments must be written
    // before this function runs. The instalment of the main expense isn't added to these totals:
    // it stays in its own percentage column.
    Accumula(Rata50, F(ArredoRata) + F(GiovaniRata) + F(IvaRata));
}

// The ceiling belongs to the year of the expense, read here through the instalment number that
// RataArredo derives from it: 1 is 2024, 2 is 2023 and 4 is 2021. The other numbers, such as 3 for
// 2022, and an empty one have 10000.
double MassimaleArredo(const QString& Rata) {
    if (Rata == u"1")
        return 5000;
    if (Rata == u"2")
        return 8000;
    if (Rata == u"4")
        return 16000;
    return 10000;
}

// The steps depend on each other: the results are cleared, the expense is cut to its ceiling, the
// instalments are derived from the admitted amounts, and the totals come last because they read
// those instalments back from the mask.
void Calcolo() {
    // Both loops rely on the ids of the percentage columns and of the totals being consecutive.
    // Clearing every column also removes the instalment left in another column when the code or
    // the choice has changed.
    for (int id = Spetta60; id <= Spetta110; ++id)
        W(id, 0);
    for (int id = Rata50; id <= Rata70; ++id)
        W(id, 0);
    const int anno = CodiceNumerico(Anno), codice = CodiceNumerico(Codice);
    const QString scelta = S(Percentuale);
    if (const std::optional<double> m = Massimale(anno, codice, !S(Maggiorato).isEmpty(), scelta))
        CopiaLimitata(SpesaSostenuta, SpesaAmmessa, *m);
    // The property number is copied into a block only if that block holds data; otherwise the copy
    // is emptied. The copies are what tells an element that describes the property from one that
    // only mentions it: SQLAltriDatiImmobile and DopoSalvataggio look for them in the table.
    const QString immobile = S(NumeroImmobile);
    SetMaskString(CatastoNumero,
                  !S(CatastoCondominio).isEmpty() || !S(CatastoComune).isEmpty() ? immobile : QString());
    SetMaskString(AltriNumero, !S(AltriCondominio).isEmpty() || !S(DomandaData).isEmpty() ||
                                       !S(ConduttoreData).isEmpty() || !S(ConduttoreContratto).isEmpty()
                                   ? immobile
                                   : QString());
    // An expense of 100000 in 2023 with code 6, choice "2", the box empty, an instalment number
    // and no option is admitted for 96000 and divided by 4, so 24000 goes to Spetta90.
    const double rata = F(SpesaAmmessa) / NumeroRate(anno, codice, scelta, S(NumeroRata), !S(Opzione).isEmpty());
    for (const int colonna : ColonneRata(anno, codice, scelta))
        W(colonna, rata);
    // CalcoloGruppo writes only when it finds a number of instalments, so an old value would
    // survive a change of code or year without this.
    for (const TGruppo& g : Gruppi)
        W(g.Rata(), 0);
    for (const TGruppo& g : Gruppi)
        CalcoloGruppo(g);
    // Furniture bought in 2023 has instalment number 2 and a ceiling of 8000: 9000 spent is
    // admitted for 8000 and gives 800 a year.
    CopiaLimitata(ArredoSostenuta, ArredoAmmessa, MassimaleArredo(S(ArredoNumeroRata)));
    W(ArredoRata, F(ArredoAmmessa) / 10);
    CopiaLimitata(GiovaniSostenuta, GiovaniAmmessa, 16000);
    W(GiovaniRata, F(GiovaniAmmessa) / 10);
    W(IvaRata, RoundAmount(0, F(IvaPagata) / 10));
    CalcoloTotali();
}

// ---- The cadastral block ----
bool AnnoSenzaDatiImmobile() {
    // An empty year isn't an early year: 2010 gives true, 2011 gives false, and an empty field
    // gives false, so the property number stays open until a year says otherwise.
    const int anno = CodiceNumerico(Anno);
    return !S(Anno).isEmpty() && anno < AnnoDatiImmobile;
}

// The other elements of the return that hold data for the property of field 124.
QString SQLAltriDatiImmobile(const QStringList& Colonne) {
    // The last condition keeps only elements with a copied number in one of the two blocks, that
    // is, those with the property's data; an element that merely names the same property isn't
    // enough. The rows come from the table, so changes still unsaved in the mask aren't seen.
    return SQLSelect(Colonne) + SQLFrom(Tabella()) +
           SQLWhere(DellaDichiarazione() + SQLAnd(SQLConfrontoInt(QStringLiteral("key2"), 1, ElementoCorrente())) +
                    SQLAnd(SQLConfrontoStr(QStringLiteral("nimmobile"), 0, S(NumeroImmobile))) +
                    SQLAnd(QStringLiteral("(dc_nimmob <> \"\" or al_nimmob <> \"\")"))) +
           SQLOrderBy({QStringLiteral("key2")});
}

// True when another element holds the property's data; nullopt when the read failed.
std::optional<bool> DatiImmobileAltrove() {
    const TQueryAperta q(EseguiQuery(SQLAltriDatiImmobile({QStringLiteral("key2")})));
    if (!q)
        return std::nullopt;
    return !q->IsEmpty();
}

void StatoBloccoCatastale() {
    // Three outcomes matter: no number hides the block, data on another element clears and hides
    // it, and otherwise it is opened for typing. This keeps the data of a property on a single
    // element, with the others referring to it by number.
    const bool vuoto = S(NumeroImmobile).isEmpty();
    const std::optional<bool> altrove = vuoto ? std::optional<bool>(false) : DatiImmobileAltrove();
    // After a failed read nothing is known about the other elements, so the block is neither
    // cleared nor hidden and typed data isn't lost.
    if (!altrove)
        return;
    if (!vuoto && *altrove)
        ClearMaskFieldsRange(CatastoNumero, DomandaProvincia);
    if (vuoto || *altrove)
        SetStatoSezioni({SezioneDatiCatastali}, csCompressa, vsNascosta, tsTitoloVisibile);
    else
        SetStatoSezioni({SezioneDatiCatastali}, csEspansa, vsVisibile, tsTitoloVisibile);
}

// The edit button of 124: the other elements' data for the same property in a grid.
void MostraDatiCatastali() {
    try {
        // Columns and captions are matched by position, twenty of each: a column added here needs
        // its caption at the same place in the next list.
        static const QStringList colonne = {
            "key2",     "dc_nimmob", "dc_pesc",  "dc_codcom", "dc_terrurb", "dc_sezione",  "dc_foglio",
            "dc_partic1", "dc_partic2", "dc_subalt", "al_pesc", "c_data", "c_serie", "c_numero",
            "c_sotton", "c_ufficio", "c_contratto", "a_data", "a_numero", "a_provuff"};
        static const QStringList didascalie = {
            "Elemento", "N. immobile", "Condominio", "Cod. comune", "Terreni/Urbano", "Sezione", "Foglio",
            "Particella 1", "Particella 2", "Subalterno", "Altri - Condominio", "Conduttore - Data", "Serie", "Numero",
            "Sotton.", "Ufficio", "Cod. contratto", "Domanda - Data", "Numero", "Prov. ufficio"};
        const QString selezione = QStringLiteral("#Selezione");
        {
            // The rows are first copied into a temporary table and the grid reads that one. The
            // inner braces end the life of q before the grid opens.
            const TQueryAperta q(EseguiQuery(SQLAltriDatiImmobile(colonne)));
            if (!q || !CreaTabellaTempDaDataSet(q, selezione))
                return;
        }
        TGrigliaSelezione g;
        g.SQL = SQLSelect(colonne) + SQLFrom(selezione) + SQLOrderBy({QStringLiteral("key2")});
        g.Caption = QStringLiteral("Dati catastali");
        g.CampoChiave = QStringLiteral("key2");
        g.Campi = colonne;
        g.Didascalie = didascalie;
        QString scelta;
        // The grid comes from a service that may not be set, and in that case the button does
        // nothing.
        if (ServiziEsterni().ViewDBGridFormBySQLDefWidth)
            ServiziEsterni().ViewDBGridFormBySQLDefWidth(g, scelta);
    } catch (const EAbort&) {
        // EAbort has to go on to the caller, so it is caught before the general handler, which
        // would otherwise report it as an error and stop it here.
        throw;
    } catch (...) {
        SegnalaEccezione(QStringLiteral("DatiCatastaliEsistenti"));
    }
}

// ---- Field handler ----
// Pick lists filled on entering.
void ElencoAnni(int IdMask, int Da, int A) {
    // Lists are rebuilt at each entry into the field, so the old items go first or they would pile
    // up. The years run downwards with both ends included: 2024 and 2019 give six items.
    ClearMaskItemsComboBox(IdMask);
    for (int a = Da; a >= A; --a)
        AddMaskItemComboBox(IdMask, QString::number(a), {});
}
void Elenco(int IdMask, const QList<std::pair<QString, QString>>& Voci) {
    ClearMaskItemsComboBox(IdMask);
    for (const auto& [codice, descrizione] : Voci)
        AddMaskItemComboBox(IdMask, codice, descrizione);
}
// Shared by both groups; the first one puts its own code "1" in front. The codes are the texts
// that CalcoloGruppo and CalcoloTotali compare, so a new code needs a rule in both.
const QList<std::pair<QString, QString>> CodiciSecondoGruppo = {
    {"2", "Acquisto e posa in opera di strutture di ricarica dei veicoli alimentati ad energia elettrica"},
    {"3", "Acquisto e posa in opera di strutture di ricarica dei veicoli alimentati ad energia elettrica eseguite "
          "congiuntamente agli interventi superbonus"},
    {"4", "Acquisto e posa in opera di strutture di ricarica dei veicoli alimentati ad energia elettrica in edifici "
          "unifamiliari eseguite congiuntamente agli interventi superbonus"},
    {"5", "Acquisto e posa in opera di strutture di ricarica dei veicoli alimentati ad energia elettrica in edifici "
          "plurifamiliari o condomini eseguite congiuntamente agli interventi superbonus"}};
// CalcoloTotali ties these codes to the year: "2" counts for 2023 and "3" for 2024, while "1" goes
// to the 110% total in any year.
const QList<std::pair<QString, QString>> PercentualiGruppo = {{"1", "Applica la percentuale 110%"},
                                                              {"2", "Applica la percentuale 90%"},
                                                              {"3", "Applica la percentuale 70%"}};
// The instalment of the VAT on a dwelling by its year.
QString RataIva(const QString& AnnoIva) {
    // Counts like RataArredo, so 2023 is 2025 - 2023 = 2, but only for the three years that
    // Ingresso offers for this field. Another year gives an empty number, so a year added to that
    // list must be added here.
    return AnnoIva == u"2023"   ? QStringLiteral("2")
           : AnnoIva == u"2017" ? QStringLiteral("8")
           : AnnoIva == u"2016" ? QStringLiteral("9")
                                : QString();
}
QString RataArredo(const QString& AnnoArredo) {
    // The years offered run from 2024 to 2015 and so give the numbers 1 to 10, one for each of the
    // ten instalments Calcolo divides the expense into.
    return AnnoArredo.isEmpty() ? QString() : QString::number(AnnoDichiarazione - AnnoArredo.toInt());
}

// Lists the fields that Calcolo writes. They are closed to typing because the next calculation
// would overwrite the typed value; a new calculated field has to be added here as well.
bool CampoCalcolato(int IdMask) {
    return IdMask == SpesaAmmessa || Compreso(IdMask, Spetta60, Spetta110) || IdMask == CatastoNumero ||
           IdMask == AltriNumero || IdMask == Gruppi[0].Rata() || IdMask == Gruppi[1].Rata() ||
           UnoDi(IdMask, {ArredoAmmessa, ArredoRata, GiovaniAmmessa, GiovaniRata, IvaRata}) || Compreso(IdMask, Rata50, Rata70);
}

bool Vuoto(int IdMask) {
    return S(IdMask).isEmpty();
}

void Cascata(int IdMask) {
    EseguiCascata(CatenaRPSezIII(), IdMask);
}

// Read-only on entering: 1.
int Ingresso(int IdMask) {
    // Tested before the switch, so a calculated field stays closed whatever the state of the
    // others.
    if (CampoCalcolato(IdMask))
        return 1;
    switch (IdMask) {
    // The chain is run again on entering, since the fields it depends on may have changed after
    // this one was last left.
    case Anno: case Codice: case CasoParticolare: case Rateizzazione: case Maggiorato: case NumeroRata:
        Cascata(IdMask);
        return 0;
    case NumeroImmobile:
        // The number can't be typed for a year before 2011, when no property data is asked for.
        return AnnoSenzaDatiImmobile() ? 1 : 0;
    case CatastoCondominio: case AltriCondominio:
        return Vuoto(NumeroImmobile) ? 1 : 0;
    // The condominium box and the cadastral reference are alternatives: a ticked box closes the
    // municipality, and an empty municipality closes the rest of the reference.
    case CatastoComune:
        return Vuoto(NumeroImmobile) || !Vuoto(CatastoCondominio) ? 1 : 0;
    case CatastoTerreniUrbano:
        Elenco(IdMask, {{"T", "Immobile censito nel catasto Terreni"}, {"U", "Immobile censito nel catasto Edilizio Urbano"}});
        return Vuoto(CatastoComune) ? 1 : 0;
    // Open only with a property number and while the condominium box, the contract code and the
    // application date are all empty, because each of these takes the place of the registration
    // details.
    case ConduttoreData:
        return Vuoto(NumeroImmobile) || !Vuoto(AltriCondominio) || !Vuoto(ConduttoreContratto) || !Vuoto(DomandaData)
                   ? 1
                   : 0;
    case ConduttoreContratto:
        return Vuoto(ConduttoreData) ? 0 : 1;
    case DomandaData:
        return Vuoto(NumeroImmobile) || !Vuoto(AltriCondominio) || !Vuoto(ConduttoreData) ? 1 : 0;
    case DomandaNumero: case DomandaProvincia:
        return Vuoto(DomandaData) ? 1 : 0;
    case PrimoGruppo:
        Elenco(IdMask, QList<std::pair<QString, QString>>{{"1", "Riscatto di periodi non coperti da contribuzione"}} +
                           CodiciSecondoGruppo);
        return 0;
    case SecondoGruppo:
        Elenco(IdMask, CodiciSecondoGruppo);
        return 0;
    case PrimoGruppo + 1: case SecondoGruppo + 1:
        ElencoAnni(IdMask, 2024, 2019);
        return 0;
    case PrimoGruppo + 3: case SecondoGruppo + 3:
        Elenco(IdMask, PercentualiGruppo);
        return 0;
    // CalcoloGruppo tells these two numbers apart for an expense of 2022: "3" divides by 4 and "2"
    // divides by 10.
    case PrimoGruppo + 4: case SecondoGruppo + 4:
        Elenco(IdMask, {{"2", {}}, {"3", {}}});
        return 0;
    case ArredoAnno:
        ElencoAnni(IdMask, 2024, 2015);
        return 0;
    // The year determines the number, so the list offers just that one, and without a year the
    // field is closed.
    case ArredoNumeroRata:
        ClearMaskItemsComboBox(IdMask);
        if (!Vuoto(ArredoAnno))
            AddMaskItemComboBox(IdMask, RataArredo(S(ArredoAnno)), {});
        return Vuoto(ArredoAnno) ? 1 : 0;
    case ArredoSostenuta:
        return Vuoto(ArredoAnno) ? 1 : 0;
    case IvaAnno:
        Elenco(IdMask, {{"2023", {}}, {"2017", {}}, {"2016", {}}});
        return 0;
    case IvaNumeroRata:
        ClearMaskItemsComboBox(IdMask);
        if (!Vuoto(IvaAnno))
            AddMaskItemComboBox(IdMask, RataIva(S(IvaAnno)), {});
        return Vuoto(IvaAnno) ? 1 : 0;
    case IvaPagata:
        return Vuoto(IvaAnno) ? 1 : 0;
    default:
        break;
    }
    // The rest of the cadastral reference, up to the subordinate unit, depends on the
    // municipality. The first field after the municipality has a case of its own above because it
    // fills a pick list as well.
    if (Compreso(IdMask, CatastoTerreniUrbano + 1, CatastoSubalterno))
        return Vuoto(CatastoComune) ? 1 : 0;
    if (Compreso(IdMask, ConduttoreSerie, ConduttoreUfficio))
        return Vuoto(ConduttoreData) ? 1 : 0;
    return 0;
}

void Uscita(int IdMask) {
    switch (IdMask) {
    case Anno:
        // The year is at the head of the chain, so the codes are realigned first. Then an early
        // year removes the property number, and only after that is the state of the block decided,
        // since StatoBloccoCatastale reads that number.
        Cascata(Anno);
        if (AnnoSenzaDatiImmobile()) {
            SetMaskString(NumeroImmobile, {});
            ClearMaskFieldsRange(CatastoNumero, DomandaProvincia);
        }
        StatoBloccoCatastale();
        break;
    case Codice: case CasoParticolare: case Rateizzazione: case Maggiorato: case NumeroRata:
        Cascata(IdMask);
        break;
    case NumeroImmobile:
        // Data without a property number would belong to nothing, so the two blocks are emptied
        // together with it.
        if (Vuoto(NumeroImmobile))
            ClearMaskFieldsRange(CatastoNumero, DomandaProvincia);
        StatoBloccoCatastale();
        break;
    // The clearing on exit mirrors the closing of fields in Ingresso. Without it, an alternative
    // typed earlier would stay in the element, in fields the user can no longer enter.
    case CatastoCondominio:
        if (!Vuoto(CatastoCondominio))
            ClearMaskFieldsRange(CatastoComune, CatastoSubalterno);
        break;
    case CatastoComune:
        if (Vuoto(CatastoComune))
            ClearMaskFieldsRange(CatastoTerreniUrbano, CatastoSubalterno);
        break;
    case AltriCondominio:
        if (!Vuoto(AltriCondominio))
            ClearMaskFieldsRange(ConduttoreData, DomandaProvincia);
        break;
    // An empty date drops the details that depend on it. A filled date keeps them and drops the
    // alternatives after them, from the contract code to the end of the application data.
    case ConduttoreData:
        if (Vuoto(ConduttoreData))
            ClearMaskFieldsRange(ConduttoreSerie, ConduttoreUfficio);
        else
            ClearMaskFieldsRange(ConduttoreContratto, DomandaProvincia);
        break;
    // The reverse of the case above: an application date removes the whole tenant block, from the
    // registration date to the contract code.
    case DomandaData:
        if (Vuoto(DomandaData))
            ClearMaskFieldsRange(DomandaNumero, DomandaProvincia);
        else
            ClearMaskFieldsRange(ConduttoreData, ConduttoreContratto);
        break;
    // The instalment number always follows the year again on exit, even if another one was in the
    // field; without a year the number and the expense are both dropped.
    case ArredoAnno:
        if (Vuoto(ArredoAnno)) {
            SetMaskString(ArredoNumeroRata, {});
            SetMaskString(ArredoSostenuta, {});
        } else {
            SetMaskString(ArredoNumeroRata, RataArredo(S(ArredoAnno)));
        }
        break;
    case IvaAnno:
        if (Vuoto(IvaAnno)) {
            SetMaskString(IvaNumeroRata, {});
            SetMaskString(IvaPagata, {});
        } else {
            SetMaskString(IvaNumeroRata, RataIva(S(IvaAnno)));
        }
        break;
    default:
        break;
    }
}

int GestioneCampo(int IdMask, int, TFaseCampo Fase) {
    // Only the entry phase returns something other than 0, and there 1 makes the field read-only.
    // The button phase matters for the property number alone, where Init has placed the button.
    switch (Fase) {
    case fcIngresso:
        return Ingresso(IdMask);
    case fcUscita:
        Uscita(IdMask);
        return 0;
    case fcBottone:
        if (IdMask == NumeroImmobile)
            MostraDatiCatastali();
        return 0;
    case fcClick:
        if (UnoDi(IdMask, {Anno, Codice, CasoParticolare, Rateizzazione, Maggiorato, NumeroRata}))
            Cascata(IdMask);
        return 0;
    default:
        return 0;
    }
}

void Chiusura(int IdMask) {
    // The same fields as on a click apart from Maggiorato, which the chain treats as a box and not
    // as a list.
    if (UnoDi(IdMask, {Anno, Codice, CasoParticolare, Rateizzazione, NumeroRata}))
        Cascata(IdMask);
}

// ---- Checks ----
QString CodiceOZero(int IdMask) {
    // The table of combinations is searched with "0" where the mask leaves a code empty, so the
    // two forms have to be matched before the lookup.
    return Vuoto(IdMask) ? QStringLiteral("0") : S(IdMask);
}

// Without a year the other codes must be empty too, which lets an element with only furniture or
// VAT pass. With a year, the instalment number is required and the five values must form a row of
// the table of codes. There key1 is the year, while in the section's own table key1 identifies the
// return.
bool CombinazioneValida() {
    if (Vuoto(Anno))
        return Vuoto(Codice) && Vuoto(CasoParticolare) && Vuoto(Rateizzazione) && Vuoto(NumeroRata);
    return !Vuoto(NumeroRata) &&
           EsisteCombinazione(TabellaCodici, {{QStringLiteral("key1"), S(Anno)},
                                              {QStringLiteral("antisismico"), CodiceOZero(Codice)},
                                              {QStringLiteral("intervpart"), CodiceOZero(CasoParticolare)},
                                              {QStringLiteral("rateizzatoap"), CodiceOZero(Rateizzazione)},
                                              {QStringLiteral("numerorata"), S(NumeroRata)}});
}

// Check 9: the order numbers of the data already on another element.
void VerificaNumeriDoppi(TTestiControllo& T) {
    try {
        const QString dc = S(CatastoNumero), al = S(AltriNumero);
        if (dc.isEmpty() && al.isEmpty())
            return;
        const TQueryAperta q(EseguiQuery(
            SQLSelect({QStringLiteral("dc_nimmob"), QStringLiteral("al_nimmob")}) + SQLFrom(Tabella()) +
            SQLWhere(DellaDichiarazione() + SQLAnd(SQLConfrontoInt(QStringLiteral("key2"), 1, ElementoCorrente())))));
        if (!q)
            return;
        // Each number is compared with its own column, so the same property may have cadastral
        // data on one element and other data on another. Empty numbers never count as duplicates,
        // and several matching rows give a single message.
        bool doppioDc = false, doppioAl = false;
        for (q->First(); !q->Eof(); q->Next()) {
            doppioDc = doppioDc || (!dc.isEmpty() && q->Fields(0)->Value().toString().trimmed() == dc);
            doppioAl = doppioAl || (!al.isEmpty() && q->Fields(1)->Value().toString().trimmed() == al);
        }
        if (doppioDc)
            T.Errore(QStringLiteral("Dati catastali - Presenza di più righi con numero ordine immobile ") + dc);
        if (doppioAl)
            T.Errore(QStringLiteral("Altri dati - Presenza di più righi con numero ordine immobile ") + al);
    } catch (const EAbort&) {
        throw;
    } catch (...) {
        SegnalaEccezione(QStringLiteral("ControlliGlobali"));
    }
}

int ControlloSalvataggio() {
    // The messages are gathered in one object and shown together at the end, so the user sees
    // every problem at once; the result of Mostra is the outcome of the whole check.
    TTestiControllo t;
    // The element is accepted as filled if just one of its parts is: the main expense, either
    // group, furniture, GiovaniSostenuta or VAT.
    if (Vuoto(Anno) && Vuoto(PrimoGruppo + 1) && Vuoto(SecondoGruppo + 1) && Vuoto(ArredoAnno) &&
        Vuoto(GiovaniSostenuta) && Vuoto(IvaAnno))
        t.Errore(QStringLiteral("Non è stato compilato il campo \"Anno\""));
    if (S(Anno) == u"2024" && Vuoto(NumeroImmobile)) {
        t.Errore(QStringLiteral("A PARTIRE DAL 2011, PER LE SPESE SOSTENUTE "));
        t.Errore(QStringLiteral("È NECESSARIO INDICARE ANCHE I DATI "));
        t.Errore(QStringLiteral("IDENTIFICATIVI DELL'IMMOBILE"));
    }
    if (!CombinazioneValida())
        t.Errore(QStringLiteral("La combinazione dei dati inseriti non è corretta"));
    // A year without an instalment number gives two messages: the combination has already been
    // refused above, and this one names the field to fill in.
    if (!Vuoto(Anno)) {
        if (Vuoto(NumeroRata))
            t.Errore(QStringLiteral("Indicare il numero rata"));
        if (F(SpesaSostenuta) == 0)
            t.Errore(QStringLiteral("Indicare l'importo sostenuto"));
    }
    // These are the codes whose descriptions speak of common parts, condominiums or whole
    // buildings of several units, where the expense is tied to a further tax code.
    if (Compreso(CodiceNumerico(Anno), 2018, 2024) && UnoDi(CodiceNumerico(Codice), {8, 9, 13, 18, 19, 22}) && Vuoto(CodiceFiscale))
        t.Errore(QStringLiteral("Indicare il codice fiscale"));
    if (!Vuoto(CatastoComune)) {
        if (Vuoto(CatastoTerreniUrbano))
            t.Errore(QStringLiteral("Indicare il campo \"Terreni/Urbano\""));
        if (Vuoto(CatastoFoglio))
            t.Errore(QStringLiteral("Indicare il campo \"Foglio\""));
        if (Vuoto(CatastoParticella1)) {
            // A denominator makes sense only after its numerator, so it is looked at just when the
            // numerator is missing.
            t.Errore(QStringLiteral("Indicare il campo \"Particella/Numeratore\""));
            if (!Vuoto(CatastoParticella2))
                t.Errore(QStringLiteral("Presenza del campo \"Particella/Denominatore\" in assenza del \"Numeratore\""));
        }
    }
    if (!Vuoto(ConduttoreData)) {
        if (Vuoto(ConduttoreSerie))
            t.Errore(QStringLiteral("Indicare il campo \"Serie\""));
        if (Vuoto(ConduttoreNumero))
            t.Errore(QStringLiteral("Indicare il campo \"Numero\""));
        if (Vuoto(ConduttoreUfficio))
            t.Errore(QStringLiteral("Indicare il campo \"Codice ufficio\""));
    }
    if (!Vuoto(DomandaData)) {
        if (Vuoto(DomandaNumero))
            t.Errore(QStringLiteral("Indicare il campo \"Numero\""));
        if (Vuoto(DomandaProvincia))
            t.Errore(QStringLiteral("Indicare il campo \"Provincia ufficio\""));
    }
    VerificaNumeriDoppi(t);
    // Gaps in the furniture and VAT parts are recorded as warnings, unlike those of the main
    // expense, which are errors.
    if (!Vuoto(ArredoAnno)) {
        if (Vuoto(ArredoNumeroRata))
            t.Avviso(QStringLiteral("Spese arredo - non è stato compilato il Numero rata"));
        if (F(ArredoSostenuta) == 0)
            t.Avviso(QStringLiteral("Spese arredo - non è stata compilata la spesa sostenuta"));
    }
    if (!Vuoto(IvaAnno)) {
        if (Vuoto(IvaNumeroRata))
            t.Avviso(QStringLiteral("IVA per abitazione - non è stato compilato il Numero rata"));
        if (F(IvaPagata) == 0)
            t.Avviso(QStringLiteral("IVA per abitazione - non è stata compilata l'IVA pagata"));
    }
    return t.Mostra();
}

// After the save, in its transaction: the order numbers of the properties over the return's
// elements, read once.
int DopoSalvataggio() {
    try {
        const TQueryAperta q(EseguiQuery(SQLSelect({QStringLiteral("nimmobile"), QStringLiteral("dc_nimmob"),
                                                    QStringLiteral("al_nimmob")}) +
                                         SQLFrom(Tabella()) + SQLWhere(DellaDichiarazione()) +
                                         SQLOrderBy({QStringLiteral("key2")})));
        if (!q) {
            // The check could not run: the save is not confirmed without it.
            return 2;
        }
        // Text that is empty or not a number becomes 0, a value that the loop below skips.
        const auto numero = [&](int i) { return q->Fields(i)->Value().toString().trimmed().toInt(); };
        QList<int> immobili;
        // Holds the property numbers found in either block of any element. It may also contain 0
        // from empty fields, which does no harm because 0 is never looked up.
        QSet<int> conDati;
        for (q->First(); !q->Eof(); q->Next()) {
            immobili << numero(0);
            conDati << numero(1) << numero(2);
        }
        TTestiControllo t;
        bool progressivo = true, datiPresenti = true;
        // Follows the elements in their order and accepts the same number again or the next one,
        // starting from 1. The series 1, 1, 2, 3 is in order; 1, 3 is not, and neither is 1, 2, 1,
        // because a number already passed may not come back.
        int corrente = 0;
        for (const int n : std::as_const(immobili)) {
            if (n <= 0)
                continue;
            if (n != corrente) {
                if (n == corrente + 1)
                    corrente = n;
                else
                    progressivo = false;
            }
            // The data may be on any element, before or after this one, so the test needs the
            // complete set gathered by the first loop. With properties 1, 1, 2 and data only for
            // 1, the number 2 makes it fail.
            datiPresenti = datiPresenti && conDati.contains(n);
        }
        if (!progressivo)
            t.Avviso(QStringLiteral("Presenza di righi con numero ordine immobile non progressivo"));
        if (!datiPresenti)
            t.Errore(QStringLiteral("Presenza di righi con numero ordine immobile e assenza dei relativi dati catastali"));
        return t.Mostra();
    } catch (const EAbort&) {
        throw;
    } catch (...) {
        SegnalaEccezione(QStringLiteral("ControlliFinali"));
        // The same result as for a query that didn't open: a check that broke off counts as not
        // passed.
        return 2;
    }
}

void Ripresa() {
    // Starts from the year so that the whole chain is realigned with the codes just loaded; the
    // cadastral block then takes the state that fits the property number.
    Cascata(Anno);
    StatoBloccoCatastale();
}

void Init() {
    // The button raises the fcBottone phase for this field, which GestioneCampo turns into the
    // grid of the other elements' data.
    AddMaskEditButton(NumeroImmobile, TastoDatiCatastali, ImmagineDatiCatastali,
                      QStringLiteral("Visualizza dati catastali inseriti su altra spesa con stesso numero immobile"), true,
                      {}, QStringLiteral("Dati catastali"), false);
    AggiungiComandoMaskForm(ComandoRiepilogoRPSezIII, QStringLiteral("Riepilogo"),
                            QStringLiteral("Riepilogo recupero patrimonio edilizio"));
}

void Menu(int IdMenu) {
    // The command number is the one registered in Init; other commands are ignored.
    if (IdMenu == ComandoRiepilogoRPSezIII)
        StampaRiepilogoRPSezIII();
}

TDescrittoreQuadro CreaDescrittore() {
    TDescrittoreQuadro d;
    d.IdRes = IdResRPSezIII;
    // Every other model code marks section 13.
    d.Varianti = {{SiglaZOV, QStringLiteral("25.4.9"), {19}, 0}, {QString(), QStringLiteral("25.4.9"), {13}, 0}};
    d.NumeroDispatcher = 1109;
    // The functions above are local to this file, so the framework reaches them through these
    // pointers: a routine not assigned here is never called for the section.
    d.Routine.Init = Init;
    d.Routine.GestioneCampo = GestioneCampo;
    d.Routine.Chiusura = Chiusura;
    d.Routine.Ripresa = Ripresa;
    d.Routine.Calcolo = Calcolo;
    d.Routine.ControlloSalvataggio = ControlloSalvataggio;
    d.Routine.DopoSalvataggio = DopoSalvataggio;
    d.Routine.Menu = Menu;
    return d;
}

} // namespace
} // namespace LocaliQuadroRPSezIII

// Describes how the codes depend on each other. Each link names its field, its column in the table
// of codes and the earlier fields it depends on, so a link must come after those it names:
// Percentuale is last because it also needs Maggiorato. The first four columns are the ones
// CombinazioneValida searches, and the names must agree in both places.
const TCatenaCascata& CatenaRPSezIII() {
    using namespace LocaliQuadroRPSezIII;
    static const TCatenaCascata c = [] {
        TCatenaCascata k;
        k.Tabella = TabellaCodici;
        k.CampoAnno = Anno;
        // A change of year affects every link, since each one is looked up in the rows of that
        // year.
        k.RipartonoDallAnno = {Anno};
        k.Anelli = {
            {Codice, QStringLiteral("antisismico"), raAssesta, true, {}, &DescrizioniCodice()},
            {CasoParticolare, QStringLiteral("intervpart"), raAssesta, true, {Codice}, &DescrizioniCaso()},
            {Rateizzazione, QStringLiteral("rateizzatoap"), raAssesta, true, {Codice, CasoParticolare},
             &DescrizioniRateizzazione()},
            {NumeroRata, QStringLiteral("numerorata"), raElenco, false, {Codice, CasoParticolare, Rateizzazione}},
            {Maggiorato, QStringLiteral("maggsisma"), raCasella, false, {Codice, CasoParticolare, Rateizzazione}},
            {Percentuale, QStringLiteral("detraz110"), raAssesta, false,
             {Codice, CasoParticolare, Rateizzazione, Maggiorato}, &DescrizioniPercentuale()},
        };
        return k;
    }();
    return c;
}

const TDescrittoreQuadro& DescrittoreQuadroRPSezIII() {
    using namespace LocaliQuadroRPSezIII;
    // Built at the first call and then kept, so opening and recomputing work on the same
    // descriptor, and the reference returned stays valid.
    static const TDescrittoreQuadro d = CreaDescrittore();
    return d;
}

bool ApriQuadroRPSezIII() {
    return ApriQuadro(DescrittoreQuadroRPSezIII());
}

// Takes no amounts from other sections, because Calcolo works only from the fields of the element
// itself.
bool RicalcolaQuadroRPSezIII() {
    return RicalcolaQuadro(DescrittoreQuadroRPSezIII());
}
