/*
 * Turns the expenses typed in the section's mask into deductible amounts, totals them by group of
 * codes and checks them before a save. CreaDescrittore hands the routines to the section
 * framework: Ripresa loads into Stato what is known of the rest of the return, Calcolo reads the
 * typed fields and writes the admitted ones, GestioneCampo answers field events and
 * ControlloSalvataggio collects the errors and warnings. Several limits depend on income that RN
 * computes, so RicalcolaQuadroRP stores RN's five amounts in ValoriRN before it starts a
 * recompute, and Ripresa copies them only when they belong to the current return. While
 * FlagRNAcconti is set, the income-dependent results go to separate advance-payment fields and the
 * ordinary ones are left as they stand.
 */
#include "sections/QuadroRP.h"

#include "computation/Y317Formule.h"
#include "database/definizioni/LibResUtils.h"
#include "database/sessione/LibDB.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibCodiceFiscale.h"
#include "framework/LibEccezioni.h"
#include "framework/LibImporti.h"
#include "framework/LibUtils.h"
#include "framework/LibUtilsMessaggi.h"
#include "masks/LibDistinteForm.h"
#include "masks/LibMaskFormCampi.h"
#include "sections/Addistinta_mutui.h"
#include "sections/ElenchiCodici.h"
#include "sections/LibModuloQuadro.h"
#include "taxpayers/LibAnagraficaUnica.h"
#include "taxpayers/LibDatiDichiarante.h"
#include "taxpayers/LibUtilsAnagrafica.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <array>
#include <functional>
#include <optional>

namespace LocaliQuadroRP {
using namespace CampiRP;

namespace {

constexpr int IdResRP = 11;
constexpr int IdResFamiliari = 72;
// Equal to IdResRP, but looked up through another index, 730-2024.INF, in
// RipresaRigo4AnnoPrecedente. The two constants are independent: a change to the current section's
// number does not imply a change to this one.
constexpr int IdResPrecedente730 = 11;
constexpr int IdResProspetto730 = 13;
const QString Sigla730 = QStringLiteral("730");
const QString SiglaZOV = QStringLiteral("ZOV");

// The amounts of the calcolo (euro).
constexpr double Franchigia = FranchigiaSpeseSanitarie;
constexpr double MassimoFranchigia3 = 6197;
// The instalment threshold of the franchigia lines is the law's 15,493.71 (art. 15 c. 1 lett. c
// TUIR): whole-euro sums of 15,494 may be split.
constexpr double SogliaRate = 15493.71;
// The same figure as SogliaRate, written for the user. Nothing derives one from the other, so both
// must be changed together or the message will quote a threshold that the calcolo does not apply.
const QString TestoSogliaRate = QStringLiteral("15.493,71");
constexpr double MassimoRigo4 = 18076;
constexpr double MinimoRigo6 = 15366;
// The divisor is 4 whatever the instalment fields say. What the user picks in RateRigo4 or
// RateRigo5 is just tested for being empty or not: 8000 gives 2000 with code 1 as with code 3.
constexpr double NumeroRate = 4;
constexpr double LimiteInteressi = 4000;
constexpr double LimiteInteressiAltriImmobili = 2066;
constexpr double LimiteInteressiRecupero = 2582;
// Still a number that LimitaImporto compares with, so an amount above 9,999,999 would be cut. It
// also stands in for the land income as long as RN's amounts are not known, which keeps the limit
// of code 47 practically open.
constexpr double SenzaLimite = 9999999;
constexpr double LimiteRigo32 = 300000;
constexpr double LimiteRigo26Codici6e13 = 3615;
// The leasing of the main home (art. 15 c. 1 lett. i-sexies.1 TUIR): caps for contracts signed
// before the 35th birthday, and after it.
constexpr double CanoniGiovani = 8000, RiscattoGiovani = 20000, Canoni = 4000, Riscatto = 10000;
constexpr int EtaLeasing = 35;
// A cutoff earlier than the contract dates the mask accepts (from 2016). When the birth date
// cannot be read, every such contract counts as signed after the cutoff and takes the lower caps.
const QString DataLimiteNessuna = QStringLiteral("01/01/1900");
// The year the children's ages are taken in.
constexpr int AnnoRedditi = 2024;

// These texts identify a line's list together with ChiaveDistinte. Updating the button, counting,
// totalling and opening must all pass the same key, otherwise the button and the checks would look
// at a different list from the one the user fills in.
const QString ChiaveRigo1 = QStringLiteral("E1_2");
const QString ChiaveRigo7 = QStringLiteral("E7");
const QString ChiaveRigo21 = QStringLiteral("E21");
const QString ChiaveRigo22 = QStringLiteral("E22_2");
const QString ChiaveRigo25 = QStringLiteral("E25");

bool Modello730() {
    return PrgConf.AppInfo.Sigla == Sigla730;
}
// Not the plain opposite of Modello730. With a third code both are false: the message prefixes are
// empty, the expense lines in use stop at RP10 and the totals over the elements are skipped, while
// Ripresa still reads the N1 and RH amounts.
bool ModelloZOV() {
    return PrgConf.AppInfo.Sigla == SiglaZOV;
}

// ---- Lines RP8 to RP13 ----
struct TRigoSpesa {
    int Numero; // 8 to 13
    // Mask numbers, while the texts of the next line name the stored columns of the same three
    // values. The current element is read through the first, the other elements through the
    // second.
    int Codice, Spesa, Ammesso;
    QString ColonnaCodice, ColonnaSpesa, ColonnaAmmesso, Chiave;
};

const std::array<TRigoSpesa, 6>& RighiSpesa() {
    static const std::array<TRigoSpesa, 6> r = [] {
        std::array<TRigoSpesa, 6> a;
        for (int i = 0; i < 6; ++i) {
            const QString n = QString::number(8 + i);
            a[i] = {8 + i, CodiceRigo8 + 3 * i, SpesaRigo8 + 3 * i, AmmessoRigo8 + 3 * i, u'e' + n + u"_1",
                    u'e' + n + u"_sp", u'e' + n, u'E' + n};
        }
        return a;
    }();
    return r;
}

// The six lines' fields and columns, as the sums by code take them.
struct TCampiRighi {
    QList<int> Codici, Spese, Ammessi;
    QStringList ColonneCodici, ColonneSpese, ColonneAmmessi;
};
// The six lists are parallel: position i is the same line in each of them. LetturaTotaleCodice
// pairs a code with its amount by position alone, so an entry added to one list and not to the
// others would attribute amounts to the wrong code.
const TCampiRighi& CampiRighi() {
    static const TCampiRighi c = [] {
        TCampiRighi t;
        for (const TRigoSpesa& r : RighiSpesa()) {
            t.Codici << r.Codice;
            t.Spese << r.Spesa;
            t.Ammessi << r.Ammesso;
            t.ColonneCodici << r.ColonnaCodice;
            t.ColonneSpese << r.ColonnaSpesa;
            t.ColonneAmmessi << r.ColonnaAmmesso;
        }
        return t;
    }();
    return c;
}

// The codes whose line uses the mortgage list instead of the itemized list.
bool CodiceMutuo(const QString& Codice) {
    // The same four codes have a cap in LimiteMutui. This test chooses which list is counted,
    // totalled and shown on the button, while LimiteMutui chooses which window opens, so a code
    // added to one of them must be added to the other.
    return Codice == u"8" || Codice == u"9" || Codice == u"10" || Codice == u"11";
}

// ---- The other elements of the return, as stored ----
// The columns the sums over the other elements read, with the field each is bound to (the
// element being recomputed is followed from its fields). Codes and the leasing date are texts;
// every other column is an amount, kept as a number from the read to the sums.
struct TColonnaLetta {
    QString Colonna;
    // Lets SeguiElementoScritto refresh the row in memory from the mask without reading the
    // database again.
    int IdMask;
    bool Testo = false;
};
// A column has to be listed here before any sum over the other elements may use it. A missing one
// raises no error, because TRigaRP answers 0 for it: without e32_sp, for example, the check on the
// 300,000 limit would see the current element's amount alone.
const QList<TColonnaLetta>& ColonneLette() {
    static const QList<TColonnaLetta> c = [] {
        QList<TColonnaLetta> l;
        for (const TRigoSpesa& r : RighiSpesa())
            l << TColonnaLetta{r.ColonnaCodice, r.Codice, true} << TColonnaLetta{r.ColonnaSpesa, r.Spesa}
              << TColonnaLetta{r.ColonnaAmmesso, r.Ammesso};
        l << TColonnaLetta{QStringLiteral("e7_1"), InteressiMutuoAmmessi} << TColonnaLetta{QStringLiteral("e7"), InteressiDistintaAmmessi}
          << TColonnaLetta{QStringLiteral("e14_1"), DataLeasing, true} << TColonnaLetta{QStringLiteral("e14_3"), CanoniLeasingAmmessi}
          << TColonnaLetta{QStringLiteral("e14_4"), RiscattoLeasingAmmesso}
          << TColonnaLetta{QStringLiteral("e26casella"), CodiceRigo26, true} << TColonnaLetta{QStringLiteral("e26_sp"), SpesaRigo26}
          << TColonnaLetta{QStringLiteral("e26"), DeducibileRigo26} << TColonnaLetta{QStringLiteral("e83_1"), CodiceRigo83, true}
          << TColonnaLetta{QStringLiteral("e83"), AmmessoRigo83} << TColonnaLetta{QStringLiteral("e34_2"), ImportoRigo34}
          << TColonnaLetta{QStringLiteral("e80_5"), Detrazione30} << TColonnaLetta{QStringLiteral("e80_5a"), Detrazione50}
          << TColonnaLetta{QStringLiteral("e32_sp"), ImportoRigo32};
        return l;
    }();
    return c;
}

struct TRigaRP {
    int Elemento = 0;
    QHash<QString, QString> Testi;
    QHash<QString, double> Importi;
    // An unknown column gives an empty text, and an unknown amount gives 0, with no message. A
    // misspelt column name therefore looks just like an empty field.
    QString Testo(const QString& Colonna) const { return Testi.value(Colonna); }
    double Importo(const QString& Colonna) const { return Importi.value(Colonna); }
};

// A date column as the program writes dates ("dd/mm/yyyy"), whatever text the engine gives.
QString TestoData(const QString& Valore) {
    // The first ten characters are enough for a date with or without a time: 2018-05-20T00:00:00
    // becomes 20/05/2018. A text that does not parse as an ISO date, such as one already in
    // day-first form, comes back unchanged.
    const QDate d = QDate::fromString(Valore.left(10), Qt::ISODate);
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : Valore;
}

// RN's five amounts as the last recompute passed them, and the return they were passed for: they
// hold for that return only, never for another one opened afterwards.
struct TValoriRN {
    // Holds CodFiscEsteso at the moment RN passed the amounts. Ripresa compares it with the
    // current return before using any of them.
    QString Dichiarazione;
    double A = 0, B = 0, C = 0, D = 0, E = 0;
};
// Kept outside Stato on purpose of lifetime: AzzeraStato resets Stato as a whole, and the amounts
// RN passed must still be there when Ripresa runs afterwards.
TValoriRN ValoriRN;

// What the section knows of the return while one of its masks is open. The reads of the return
// (the other elements, the registry, RN, RH, RM) are made at each load of an element in the
// window, and once for a whole recompute, where each element written is followed in memory.
struct TStatoRP {
    // Set at the end of LetturaDichiarazione and dropped when the state is reset. During a
    // recompute it stops Ripresa from reading the return again for each element, which would
    // replace the rows that SeguiElementoScritto keeps up to date.
    bool Letto = false;
    QList<TRigaRP> Righe;
    QString DataLimiteLeasing = DataLimiteNessuna;
    bool NonResidente = false;
    double RedditoRM35 = 0;
    // Base of the 10 % cap on Entro10Rigo35 in CalcoloTotaliElementi. Stays 0 for model 730, where
    // it is not read.
    double TotaleN1_1_12 = 0;
    // Raises the land-income limit of code 47. Like the N1 total, it is not read for model 730.
    double SommaRH = 0;

    // Separates an income of 0 from an income not yet known. With 0 the share-based limits admit
    // nothing; when it is unknown they write nothing and leave the earlier amount in place.
    bool ValoriRNPresenti = false;
    double RedditoTerreniA = SenzaLimite, RedditoTerreniB = 0, RedditoComplessivo = 0, ImportoRN4 = 0,
           ImpostaLorda = 0;
    // When true, an ordinary calcolo leaves the advance-payment fields as they are instead of
    // setting them to zero.
    bool MantieniAcconti = false;
    // The leasing of the other elements, signed up to the cutoff date and after it.
    double CanoniEntro = 0, RiscattoEntro = 0, CanoniOltre = 0, RiscattoOltre = 0;
    // Filled just for the first element, the one that shows the totals over all of them. In any
    // other element they are 0 and CalcoloTotaliElementi does not use them.
    double AltriE34_2 = 0, AltriE80_5 = 0, AltriE80_5a = 0;
    // The code a line had when its code field was entered, compared on exit to tell whether the
    // user changed it. One value serves all six lines because each entry into a code field
    // overwrites it.
    QString CodiceIngresso;
};
TStatoRP Stato;

// ---- Field access ----
double F(int IdMask) {
    return GetMaskFloat(IdMask);
}
// Trimmed, so that a field holding nothing but spaces counts as empty in the many isEmpty tests.
QString S(int IdMask) {
    return GetMaskString(IdMask).trimmed();
}
// The result is treated by the callers as the value the field now holds: WPositivo tests its sign,
// and the veterinary rule goes on calculating with it.
double W(int IdMask, double Valore) {
    return ScriviImporto(IdMask, Valore);
}
// Writes x, and 0 when the stored value is below 0.
void WPositivo(int IdMask, double Valore) {
    if (W(IdMask, Valore) < 0)
        W(IdMask, 0);
}
int NumeroElemento() {
    // An element number of 0 or less counts as 1, so a mask without a number yet is handled as the
    // first element, the one that carries the totals.
    return std::max(GetMaskInteger(Elemento), 1);
}

// ---- Message prefixes ----
struct TPrefissi {
    QString Rigo1, Rigo6, Righi8_13, Leasing, Rigo22, Rigo26, Rigo32, Rigo34, Rigo80, Rigo83;
};
// The texts must follow the order of the members in TPrefissi. The range named for the expense
// lines matches UltimoRigoSpesa: up to 13 for ZOV and up to 10 for 730.
TPrefissi Prefissi() {
    if (ModelloZOV())
        return {"Rigo RP1", "Rigo RP6", "Rigo RP8 - RP13", "Rigo RP14", "Rigo RP22", "Rigo RP26", "Rigo RP32",
                "Rigo RP34", "Rigo RP80", "Rigo RP83"};
    if (Modello730())
        return {"Rigo E1", "Rigo E6", "Rigo E8 - E10", "Rigo E14", "Rigo E22", "Rigo E26", "Rigo E32",
                "Rigo E34", "Rigo E80", "Rigo E83"};
    return {};
}

// ---- Sums over the elements ----
QList<const TRigaRP*> AltriElementi() {
    // The pointers lead into Stato.Righe and hold only until that list changes.
    // SeguiElementoScritto can append to it, so a result must be used at once and not kept across
    // a calcolo.
    QList<const TRigaRP*> r;
    const int corrente = NumeroElemento();
    // The current element is left out because its values are taken from the mask, which may be
    // newer than the stored row. Counting the row as well would add the same expense twice.
    for (const TRigaRP& riga : std::as_const(Stato.Righe))
        if (riga.Elemento != corrente)
            r << &riga;
    return r;
}

struct TTotale {
    int Conteggio = 0;
    double Totale = 0;
};

// Counts a code and sums its amounts, first on the current element's lines, then on the others'.
// The others are added when AncheAltriElementi is true or when the current element has the code at
// most once. With code 12 on one line for 800 and in another element for 300 the result is 2 and
// 1100. With code 12 on two current lines for 800 and 500 it is 2 and 1300, without looking
// further unless asked.
TTotale LetturaTotaleCodice(const QString& Codice, bool AncheAltriElementi, const QList<int>& CampiCodice,
                            const QStringList& ColonneCodice, const QList<int>& CampiImporto,
                            const QStringList& ColonneImporto) {
    TTotale t;
    // An empty code would match each line left blank and report them all as duplicates.
    if (Codice.isEmpty())
        return t;
    // The loops below use one index across paired lists, so lists of different length would read
    // past an end.
    if (CampiCodice.size() != ColonneCodice.size() || CampiImporto.size() != CampiCodice.size() ||
        ColonneImporto.size() != ColonneCodice.size()) {
        ViewMessaggioStr(QStringLiteral("Elenco campi non corretto"));
        return t;
    }
    for (int i = 0; i < CampiCodice.size(); ++i)
        if (S(CampiCodice[i]) == Codice) {
            ++t.Conteggio;
            t.Totale += F(CampiImporto[i]);
        }
    if (t.Conteggio <= 1 || AncheAltriElementi)
        for (const TRigaRP* riga : AltriElementi())
            for (int i = 0; i < ColonneCodice.size(); ++i)
                if (riga->Testo(ColonneCodice[i]) == Codice) {
                    ++t.Conteggio;
                    t.Totale += riga->Importo(ColonneImporto[i]);
                }
    return t;
}

// Counterpart of LetturaTotaleCodice for a field that has no code. Zero and negative amounts are
// left out of both the count and the total, so a negative entry in one element cannot lower the
// sum.
TTotale LetturaTotaleCampo(int IdMask, const QString& Colonna) {
    TTotale t;
    if (F(IdMask) > 0) {
        ++t.Conteggio;
        t.Totale += F(IdMask);
    }
    for (const TRigaRP* riga : AltriElementi())
        if (riga->Importo(Colonna) > 0) {
            ++t.Conteggio;
            t.Totale += riga->Importo(Colonna);
        }
    return t;
}

// Σ code n over the six lines, of the admitted or of the spent amounts.
double SommaCodice(int Codice, bool Spese = false) {
    // Reads the fields as they stand at this moment. Within one pass over the lines, a line
    // further down still has the admitted amount of the previous calcolo, which matters for codes
    // that share a limit.
    const TCampiRighi& c = CampiRighi();
    return LetturaTotaleCodice(QString::number(Codice), false, c.Codici, c.ColonneCodici, Spese ? c.Spese : c.Ammessi,
                               Spese ? c.ColonneSpese : c.ColonneAmmessi)
        .Totale;
}

TTotale TotaleCodiceRigo26(const QString& Codice, bool AncheAltri, bool Spese) {
    // RP26 has a single coded line in each element, hence lists of one entry. Without AncheAltri
    // the other elements are still consulted, because the current one cannot hold the code more
    // than once.
    return LetturaTotaleCodice(Codice, AncheAltri, {CodiceRigo26}, {QStringLiteral("e26casella")},
                               {Spese ? SpesaRigo26 : DeducibileRigo26},
                               {Spese ? QStringLiteral("e26_sp") : QStringLiteral("e26")});
}

double InteressiAltriImmobili() {
    return LetturaTotaleCampo(InteressiMutuoAmmessi, QStringLiteral("e7_1")).Totale +
           LetturaTotaleCampo(InteressiDistintaAmmessi, QStringLiteral("e7")).Totale;
}

// ---- Limits ----
void LimitaImporto(int Sorgente, int Destinazione, double Minimo, double Massimo) {
    // Below the minimum nothing is admitted, and above the maximum the maximum is. With 30 and
    // 30000, as for code 62, a spend of 29 gives 0, 30 gives 30 and 40000 gives 30000. A minimum
    // of 0 also turns a negative amount into 0.
    const double v = F(Sorgente);
    W(Destinazione, v < Minimo ? 0 : v <= Massimo ? v : Massimo);
}

// What is left of a limit after the admitted amounts of another code that shares it.
double Residuo(double Limite, int CodiceCondiviso) {
    // Codes 10 and 46 share 2582, for example. With 2000 spent on code 10 and 1000 on code 46, the
    // first line gets 2000 and the second 582. At the next calcolo the first finds 2582 - 582 =
    // 2000 left, so the result does not move.
    const double s = SommaCodice(CodiceCondiviso);
    return s > Limite ? 0 : Limite - s;
}

// The limit of each expense code of lines RP8 to RP13: none (nothing written) where the code has
// no limit of its own or the income it depends on is not known; the minimum under which nothing
// is admitted.
struct TLimiteSpesa {
    // A function and not a number, because many limits depend on other fields or on RN's income
    // and must be worked out each time a line is calculated. The table that holds them is built
    // once.
    std::function<std::optional<double>()> Limite;
    double Minimo = 0;
};

std::function<std::optional<double>()> Fisso(double Limite) {
    return [Limite] { return std::optional<double>(Limite); };
}

std::optional<double> QuotaReddito(double Quota) {
    // An empty result makes ApplicaLimiteSpesa write nothing. Using the income of 0 that Stato has
    // by default would wipe an amount admitted earlier, when the income was known.
    if (!Stato.ValoriRNPresenti)
        return std::nullopt;
    return Quota * Stato.RedditoComplessivo;
}

// Maps an expense code to its limit. A code with no entry keeps whatever its admitted field holds,
// so a new code in the pick list needs a rule here if its spend is to reach the admitted amount.
const QHash<int, TLimiteSpesa>& LimitiSpesa() {
    static const QHash<int, TLimiteSpesa> t = [] {
        QHash<int, TLimiteSpesa> l;
        l[8] = {[]() -> std::optional<double> {
            const double p = InteressiAltriImmobili();
            return p > LimiteInteressiAltriImmobili ? 0 : LimiteInteressiAltriImmobili - p;
        }};
        l[9] = {Fisso(LimiteInteressiRecupero)};
        l[10] = {[] { return std::optional<double>(Residuo(LimiteInteressiRecupero, 46)); }};
        l[46] = {[] { return std::optional<double>(Residuo(LimiteInteressiRecupero, 10)); }};
        l[12] = {Fisso(800)};
        for (const int c : {13, 25, 26, 30, 31, 32, 35, 43, 44, 99})
            l[c] = {Fisso(SenzaLimite)};
        l[14] = {Fisso(1550)};
        l[15] = {Fisso(2100)};
        l[16] = {Fisso(210)};
        l[17] = {Fisso(1000)};
        l[18] = {Fisso(2633)};
        l[20] = {[] { return std::optional<double>(Residuo(2066, 61)); }};
        l[21] = {Fisso(1500)};
        l[22] = {Fisso(1300)};
        // With a total income of 40,000 codes 24 and 28 admit up to 12,000, and code 27 up to 800.
        l[24] = l[28] = {[] { return QuotaReddito(0.3); }};
        l[27] = {[] { return QuotaReddito(0.02); }};
        l[33] = {Fisso(632)};
        l[36] = {Fisso(530)};
        l[38] = {[] {
            // Looks at what was spent on code 36, not at what was admitted. A spend of 300 leaves
            // 450 of the shared 750. Above 530, the most code 36 can use, the rest is fixed at 750
            // - 530 = 220.
            const double s36 = SommaCodice(36, true);
            return std::optional<double>(s36 > 530 ? 220 : 750 - s36);
        }};
        l[39] = {[] {
            // The spend on code 36 counts up to its own cap of 530, while that on code 38 counts
            // in full. With 300 and 200 the limit is 1291 - 500 = 791. Once the two exceed 750 it
            // stays at 1291 - 750 = 541.
            const double s36 = std::min(SommaCodice(36, true), 530.0), s38 = SommaCodice(38, true);
            return std::optional<double>(s36 + s38 > 750 ? 541 : 1291 - s36 - s38);
        }};
        l[40] = {Fisso(250)};
        l[45] = {Fisso(1000)};
        // Codes 11 and 47 share the land-income limit (art. 15 c. 1 lett. b TUIR).
        l[47] = {[] {
            // With land incomes of 3000 and 1000, 500 from RH and 1200 admitted on code 11, the
            // limit is 3300. The floor at 0 matters when code 11 has already used more than the
            // sum of the incomes.
            return std::optional<double>(std::max(0.0, Stato.RedditoTerreniA + Stato.RedditoTerreniB +
                                                           Stato.SommaRH - SommaCodice(11)));
        }};
        l[61] = {[] {
            // The 30,000 is reduced by what code 20 has been admitted: 5000 there leaves 25,000
            // here.
            const double s = SommaCodice(20);
            return std::optional<double>(s >= 30000 ? 0 : 30000 - s);
        }};
        // The one entry with a minimum: a spend below 30 is not admitted at all.
        l[62] = {Fisso(30000), 30};
        l[71] = l[76] = {Fisso(30000)};
        return l;
    }();
    return t;
}

// Handles one line, reading its code and spend and writing the admitted amount to the field given.
// The destination is a parameter so that CalcoloRighiSpesa can send the same calculation to an
// advance-payment field.
void ApplicaLimiteSpesa(int CampoCodice, int CampoSpesa, int CampoAmmesso) {
    const QString codice = S(CampoCodice);
    if (codice == u"29") {
        // Veterinary expenses: the amount spent is capped first, then the franchigia goes.
        const double spesa = F(CampoSpesa) >= 550 ? W(CampoSpesa, 550) : F(CampoSpesa);
        W(CampoAmmesso, spesa >= Franchigia ? spesa - Franchigia : 0);
        return;
    }
    bool numero = false;
    // An empty or non-numeric code converts to 0, so the flag is tested before the rule found is
    // used.
    const auto regola = LimitiSpesa().constFind(codice.toInt(&numero));
    if (!numero || regola == LimitiSpesa().constEnd())
        return;
    if (const std::optional<double> limite = regola->Limite())
        LimitaImporto(CampoSpesa, CampoAmmesso, regola->Minimo, *limite);
}

// Covers the RP26 codes whose limit does not depend on income. Codes 7, 8 and 12 pass through
// without effect and are handled by LimitiRigo26DaReddito later in the calcolo.
void ApplicaLimiteOnereDeducibile(int CampoCodice, int CampoSpesa, int CampoAmmesso) {
    const QString codice = S(CampoCodice);
    if (codice == u"6")
        LimitaImporto(CampoSpesa, CampoAmmesso, 0, LimiteRigo26Codici6e13);
    else if (codice == u"13") {
        // Code 13 gets what code 6 leaves of 3615, counting the spend on code 6 in all the
        // elements: 2000 there leaves 1615, and more than 3615 leaves 0.
        const double t6 = TotaleCodiceRigo26(QStringLiteral("6"), true, true).Totale;
        LimitaImporto(CampoSpesa, CampoAmmesso, 0, t6 > LimiteRigo26Codici6e13 ? 0 : LimiteRigo26Codici6e13 - t6);
    } else if (codice == u"9" || codice == u"21")
        LimitaImporto(CampoSpesa, CampoAmmesso, 0, SenzaLimite);
}

// The RP26 codes capped by a share of the total income, into the field Destinazione.
void LimitiRigo26DaReddito(int Destinazione7, int Destinazione8, int Destinazione12) {
    // At most one destination is written, the one for the code on the line. The caller passes
    // DeducibileRigo26 three times for an ordinary calcolo, or three separate fields for the
    // advance payments. For code 8 an income of 100,000 gives a limit of 10,000, and one of
    // 800,000 stops at 70,000. It must not be called without RN's amounts, since an income of 0
    // would admit nothing.
    const QString codice = S(CodiceRigo26);
    const double c = Stato.RedditoComplessivo;
    if (codice == u"7")
        LimitaImporto(SpesaRigo26, Destinazione7, 0, 0.02 * c);
    else if (codice == u"8")
        LimitaImporto(SpesaRigo26, Destinazione8, 0, std::min(0.1 * c, 70000.0));
    else if (codice == u"12")
        LimitaImporto(SpesaRigo26, Destinazione12, 0, std::min(0.2 * c, 100000.0));
}

// ---- Groups of codes ----
enum TGruppo : quint8 { gNessuno, gPrimo, gSecondo, g62, g61, g71, g76, g81 };
// Decides which total receives a line's admitted amount. A code missing from the table falls into
// gNessuno and reaches none of the group totals, so each new entry of ElencoCodiciSpesa needs a
// place here as well.
TGruppo GruppoCodice(const QString& Codice) {
    static const QHash<QString, TGruppo> g = [] {
        QHash<QString, TGruppo> h;
        for (const int c : {8, 9, 10, 11, 20, 22, 24, 28, 32, 33, 46, 47, 99})
            h[QString::number(c)] = gPrimo;
        for (const int c : {12, 13, 14, 15, 16, 17, 18, 21, 25, 26, 27, 29, 30, 31, 35, 36, 38, 39, 40, 43, 44, 45})
            h[QString::number(c)] = gSecondo;
        h[QStringLiteral("62")] = g62;
        h[QStringLiteral("61")] = g61;
        h[QStringLiteral("71")] = g71;
        h[QStringLiteral("76")] = g76;
        h[QStringLiteral("81")] = g81;
        return h;
    }();
    return g.value(Codice, gNessuno);
}

// ---- Ripresa ----
// The last day on which a leasing contract counts as signed before the 35th birthday.
QString DataLimiteLeasing() {
    // The birth date is read from AUdati just after this lookup has succeeded. On failure the
    // early cutoff is returned instead.
    if (!GetAnagraficaUnica(PrgConf.CurrDich.CodFiscReale))
        return DataLimiteNessuna;
    const QDate nascita = QDate::fromString(AUdati.Datanascita.trimmed(), QStringLiteral("dd/MM/yyyy"));
    // The day before the 35th birthday: a birth on 15/06/1985 gives 14/06/2020. IsDataSuccessiva
    // is asked whether the contract is later than this day, so a contract signed on that very day
    // still has the higher caps.
    return nascita.isValid() ? nascita.addYears(EtaLeasing).addDays(-1).toString(QStringLiteral("dd/MM/yyyy"))
                             : DataLimiteNessuna;
}

// Reads in one query the columns the sums need, for all the elements of the return, the current
// one included. AltriElementi leaves the current one out when the sums are made.
void LeggiElementi() {
    QStringList colonne = {QStringLiteral("key2")};
    for (const TColonnaLetta& c : ColonneLette())
        colonne << c.Colonna;
    bool riuscito = true;
    const TQueryAperta q = RigheDichiarazione(IdResRP, colonne, riuscito);
    // Emptied before the query is tested, so a failed read leaves no rows from an earlier return
    // behind.
    Stato.Righe.clear();
    if (!q)
        return;
    for (q->First(); !q->Eof(); q->Next()) {
        TRigaRP r;
        r.Elemento = GetValoreCampo(q, QStringLiteral("key2"), 0, true, varInteger).toInt();
        for (const TColonnaLetta& c : ColonneLette()) {
            if (!c.Testo) {
                // Converted to a number once, here, so that the sums work with doubles and need no
                // conversion of their own.
                r.Importi.insert(c.Colonna, ValoreImporto(GetValoreCampo(q, c.Colonna, 0.0)));
                continue;
            }
            const QString v = GetValoreCampo(q, c.Colonna, QString(), true, varString).toString().trimmed();
            // The leasing date is brought to the day-first form of the cutoff date it is compared
            // with.
            r.Testi.insert(c.Colonna, c.IdMask == DataLeasing ? TestoData(v) : v);
        }
        Stato.Righe << r;
    }
}

// The element just computed, as it is about to be written: the next elements of the same
// recompute read it from here, with the same numbers the fields hold.
void SeguiElementoScritto() {
    const int numero = NumeroElemento();
    TRigaRP* riga = nullptr;
    for (TRigaRP& r : Stato.Righe)
        if (r.Elemento == numero)
            riga = &r;
    if (!riga) {
        // The row may not exist yet, as when the element was not among those read. The pointer is
        // taken after the append, because growing the list may move its items.
        Stato.Righe << TRigaRP{numero, {}, {}};
        riga = &Stato.Righe.last();
    }
    for (const TColonnaLetta& c : ColonneLette()) {
        if (c.Testo)
            riga->Testi.insert(c.Colonna, S(c.IdMask));
        else
            riga->Importi.insert(c.Colonna, F(c.IdMask));
    }
}

void LetturaDichiarazione() {
    // Gathers in one place the reads that Ripresa may skip during a recompute. The non-resident
    // rules apply to ZOV alone, so for any other model the flag is false whatever the registry
    // says.
    Stato.DataLimiteLeasing = DataLimiteLeasing();
    Stato.NonResidente = ModelloZOV() && IsContribuenteNonResidente();
    Stato.RedditoRM35 = GetRedditoRM35();
    if (!Modello730()) {
        Stato.TotaleN1_1_12 = recuperoN1_1_12();
        Stato.SommaRH = recuperoRHPartecipazioniBarrate();
    }
    LeggiElementi();
    // Set last, after all the reads have run.
    Stato.Letto = true;
}

void RipresaSpeseLeasingAltriElementi() {
    // Splits the leasing of the other elements by the cutoff date, because the two periods have
    // different caps. Reset first, since Ripresa runs again for each element and would otherwise
    // add to the sums of the previous one.
    Stato.CanoniEntro = Stato.RiscattoEntro = Stato.CanoniOltre = Stato.RiscattoOltre = 0;
    for (const TRigaRP* r : AltriElementi()) {
        const QString data = r->Testo(QStringLiteral("e14_1"));
        const double canoni = r->Importo(QStringLiteral("e14_3")), riscatto = r->Importo(QStringLiteral("e14_4"));
        // Without a date a row cannot be placed on either side of the cutoff, and without amounts
        // it uses no part of a cap.
        if (data.isEmpty() || (canoni == 0 && riscatto == 0))
            continue;
        if (IsDataSuccessiva(data, Stato.DataLimiteLeasing)) {
            Stato.CanoniOltre += canoni;
            Stato.RiscattoOltre += riscatto;
        } else {
            Stato.CanoniEntro += canoni;
            Stato.RiscattoEntro += riscatto;
        }
    }
}

void AggiornaBottoneRigo(const TRigoSpesa& R) {
    // The kind of list follows the line's current code, so the button has to be refreshed after
    // each change of code, as UscitaCodiceSpesa does.
    if (CodiceMutuo(S(R.Codice)))
        AggiornaBottoneDistintaMutui(R.Spesa, R.Chiave, ChiaveDistinte);
    else
        AggiornaBottoneDistinta(R.Spesa, R.Chiave, ChiaveDistinte);
}

int UltimoRigoSpesa() {
    return ModelloZOV() ? 13 : 10;
}

// Prepares Stato for the element being loaded, and Calcolo relies on it. The return is read first,
// then RN's amounts are copied, and last come the sums over the other elements, which need both
// the rows and the cutoff date from that read.
void Ripresa() {
    AggiornaBottoneDistinta(SpeseFranchigia2, ChiaveRigo1, ChiaveDistinte);
    AggiornaBottoneDistintaMutui(InteressiDistinta, ChiaveRigo7, ChiaveDistinte);
    for (const TRigoSpesa& r : RighiSpesa())
        if (r.Numero <= UltimoRigoSpesa())
            AggiornaBottoneRigo(r);
    AggiornaBottoneDistinta(ContributiRigo21, ChiaveRigo21, ChiaveDistinte);
    AggiornaBottoneDistinta(AssegnoRigo22, ChiaveRigo22, ChiaveDistinte);
    AggiornaBottoneDistinta(ImportoRigo25, ChiaveRigo25, ChiaveDistinte);

    // In the window each load reads the return afresh, as other sections may have changed it. In a
    // recompute the read happens once, and later elements see the rows that SeguiElementoScritto
    // has updated.
    if (!Stato.Letto || !GetMaskRicalcolo())
        LetturaDichiarazione();

    // Back to the values for an unknown income before any are copied, so amounts of a return
    // opened earlier cannot carry over to this one.
    Stato.RedditoTerreniA = SenzaLimite;
    Stato.RedditoTerreniB = Stato.RedditoComplessivo = Stato.ImportoRN4 = Stato.ImpostaLorda = 0;
    Stato.MantieniAcconti = false;
    Stato.ValoriRNPresenti = ValoriRN.Dichiarazione == PrgConf.CurrDich.CodFiscEsteso;
    if (Stato.ValoriRNPresenti) {
        Stato.RedditoTerreniA = ValoriRN.A;
        Stato.RedditoTerreniB = ValoriRN.B;
        Stato.RedditoComplessivo = ValoriRN.C;
        Stato.ImportoRN4 = ValoriRN.D;
        Stato.ImpostaLorda = ValoriRN.E;
    }
    // Advance-payment results are kept while RN is computing them and also whenever the RM35
    // income is above 0.
    Stato.MantieniAcconti = FlagRNAcconti || Stato.RedditoRM35 > 0;

    Stato.AltriE34_2 = Stato.AltriE80_5 = Stato.AltriE80_5a = 0;
    // The first element alone shows these totals. The amounts are those the other elements had
    // when stored, or when last computed in the same recompute.
    if (!Modello730() && NumeroElemento() == 1)
        for (const TRigaRP* r : AltriElementi())
            if (r->Elemento > 1) {
                Stato.AltriE34_2 += r->Importo(QStringLiteral("e34_2"));
                Stato.AltriE80_5 += r->Importo(QStringLiteral("e80_5"));
                Stato.AltriE80_5a += r->Importo(QStringLiteral("e80_5a"));
            }
    RipresaSpeseLeasingAltriElementi();
}

// ---- Calcolo ----
void CalcoloFranchigia() {
    // The cap replaces the typed amount in the mask, and the value read just below is already the
    // reduced one.
    if (F(SpeseFranchigia3) > MassimoFranchigia3)
        W(SpeseFranchigia3, MassimoFranchigia3);
    const double a1 = F(SpeseFranchigia1), a2 = F(SpeseFranchigia2), a3 = F(SpeseFranchigia3);
    // Set to zero before the early return, so that a total that has dropped under the franchigia
    // leaves no net amounts from the previous calcolo.
    W(NettoFranchigia2, 0);
    W(NettoFranchigia1, 0);
    W(NettoFranchigia3, 0);
    if (a1 + a2 + a3 <= Franchigia)
        return;
    // The franchigia is taken from the second amount first, then from the third, then from the
    // first; an amount it does not reach passes whole.
    double f = Franchigia;
    WPositivo(NettoFranchigia2, a2 - f);
    f -= a2;
    // The second amount has absorbed the whole franchigia, so the other two are due in full.
    if (f <= 0) {
        W(NettoFranchigia3, a3);
        W(NettoFranchigia1, a1);
        return;
    }
    WPositivo(NettoFranchigia3, a3 - f);
    f -= a3;
    if (f > 0)
        WPositivo(NettoFranchigia1, a1 - f);
    else
        W(NettoFranchigia1, a1);
}

// The franchigia lines' total, divided into instalments when the box asks it and the law allows.
double TotaleRate() {
    // Without the box the first net amount is left out of this total and the rest is not divided.
    // With the box all four amounts are added, and a sum above the threshold is divided by 4:
    // 16,000 gives 4000, while 15,000 stays whole. CalcoloFranchigia must have run first, as it
    // writes the net amounts read here.
    if (S(CasellaRate).isEmpty())
        return F(NettoFranchigia2) + F(NettoFranchigia3) + F(SpeseSenzaFranchigia);
    const double r = F(NettoFranchigia1) + F(NettoFranchigia2) + F(NettoFranchigia3) + F(SpeseSenzaFranchigia);
    return r > SogliaRate ? RoundAmount(0, r / NumeroRate) : r;
}

void CalcoloRate() {
    // The cap comes before the division: 20,000 is reduced to 18,076, and one instalment is 4519.
    // Dividing first would let 20,000 through as 5000.
    double v = std::min(F(SpeseRigo4), MassimoRigo4);
    if (!S(RateRigo4).isEmpty())
        v = RoundAmount(0, v / NumeroRate);
    WPositivo(AmmessoRigo4, v);
    double g = F(SpeseRigo5);
    if (!S(RateRigo5).isEmpty())
        g = RoundAmount(0, g / NumeroRate);
    WPositivo(AmmessoRigo5, g);
    // Below 15,366 nothing is admitted. From there on the amount is always divided by 4, with no
    // box to test: 16,000 gives 4000.
    const double s = F(SpeseRigo6) < MinimoRigo6 ? 0 : F(SpeseRigo6);
    W(RataRigo6, RoundAmount(0, s / NumeroRate));
}

void CalcoloInteressi() {
    // A negative amount typed admits nothing, nor widens the limit the other one shares.
    const double i1 = std::max(0.0, F(InteressiMutuo)), i2 = F(InteressiDistinta);
    W(InteressiMutuoAmmessi, std::min(i1, LimiteInteressi));
    WPositivo(InteressiDistintaAmmessi, i2 + i1 <= LimiteInteressi ? i2 : LimiteInteressi - i1);
}

// The lines RP8 to RP13; while RN computes its advance payments, the codes whose limit depends
// on the income go to the advance-payment fields instead.
void CalcoloRighiSpesa(double R) {
    // In an ordinary calcolo each line writes its own admitted field. The parameter R, the
    // franchigia lines' total, is needed just for the advance-payment total below.
    if (!FlagRNAcconti) {
        for (const TRigoSpesa& r : RighiSpesa())
            ApplicaLimiteSpesa(r.Codice, r.Spesa, r.Ammesso);
        if (!Stato.MantieniAcconti)
            W(AccontoTotale, 0);
        return;
    }
    static const QHash<QString, int> destinazioni = {{"11", AccontoCodice11}, {"15", AccontoCodice15},
                                                     {"24", AccontoCodice24}, {"27", AccontoCodice27},
                                                     {"28", AccontoCodice28}, {"47", AccontoCodice47}};
    // Cleared first because the loop writes a field only when its code is on a line. An amount
    // left by a code since removed would otherwise enter the total.
    for (const int id : destinazioni)
        W(id, 0);
    double altri = 0;
    for (const TRigoSpesa& r : RighiSpesa()) {
        const QString codice = S(r.Codice);
        // The line's own admitted field is not touched here, so the ordinary result survives the
        // advance-payment pass. When the rule writes nothing, the advance field stays at the 0
        // just set.
        if (const auto d = destinazioni.constFind(codice); d != destinazioni.constEnd())
            ApplicaLimiteSpesa(r.Codice, r.Spesa, *d);
        else if (codice != u"61" && codice != u"62")
            altri += F(r.Ammesso);
    }
    // Adds up the same lines as the first group's total, then the expense lines. Codes 61 and 62
    // were left out of altri above and so do not count here.
    double totale = F(AmmessoRigo4) + R + F(AmmessoRigo5) + F(RataRigo6) + F(InteressiMutuoAmmessi) +
                    F(InteressiDistintaAmmessi) + altri;
    for (const int id : destinazioni)
        totale += F(id);
    W(AccontoTotale, totale);
}

// The totals of the lines by group of codes: the first group is written at once, the others are
// written after the leasing (step 12).
struct TTotaliGruppi {
    double Secondo = 0, C62 = 0, C61 = 0, C71 = 0, C76 = 0, C81 = 0;
};
TTotaliGruppi CalcoloTotaliGruppi(double R) {
    W(TotalePrimoGruppo, F(AmmessoRigo4) + R + F(AmmessoRigo5) + F(RataRigo6) + F(InteressiMutuoAmmessi) +
                             F(InteressiDistintaAmmessi));
    TTotaliGruppi t;
    for (const TRigoSpesa& r : RighiSpesa()) {
        const double a = F(r.Ammesso);
        switch (GruppoCodice(S(r.Codice))) {
        case gPrimo: W(TotalePrimoGruppo, F(TotalePrimoGruppo) + a); break;
        case gSecondo: t.Secondo += a; break;
        case g62: t.C62 += a; break;
        case g61: t.C61 += a; break;
        case g71: t.C71 += a; break;
        case g76: t.C76 += a; break;
        case g81: t.C81 += a; break;
        case gNessuno: break;
        }
    }
    return t;
}

// The leasing of the main home, within the caps that the other elements have not used.
void CalcoloLeasing() {
    // An incomplete leasing row writes nothing. The admitted amounts are cleared when the user
    // empties the date, in GestioneCampo.
    if (S(DataLeasing).isEmpty() || (F(CanoniLeasing) == 0 && F(RiscattoLeasing) == 0))
        return;
    // Contracts up to the cutoff have the higher caps, reduced by what other elements admitted for
    // the same period. If 5000 is typed and others already have 4000, the sum passes 8000 and 4000
    // is admitted here.
    if (!IsDataSuccessiva(S(DataLeasing), Stato.DataLimiteLeasing)) {
        LimitaImporto(CanoniLeasing, CanoniLeasingAmmessi, 0, CanoniGiovani);
        LimitaImporto(RiscattoLeasing, RiscattoLeasingAmmesso, 0, RiscattoGiovani);
        if (F(CanoniLeasingAmmessi) + Stato.CanoniEntro > CanoniGiovani)
            W(CanoniLeasingAmmessi, std::max(0.0, CanoniGiovani - Stato.CanoniEntro));
        if (F(RiscattoLeasingAmmesso) + Stato.RiscattoEntro > RiscattoGiovani)
            W(RiscattoLeasingAmmesso, std::max(0.0, RiscattoGiovani - Stato.RiscattoEntro));
        return;
    }
    LimitaImporto(CanoniLeasing, CanoniLeasingAmmessi, 0, Canoni);
    LimitaImporto(RiscattoLeasing, RiscattoLeasingAmmesso, 0, Riscatto);
    // After the cutoff the lower cap is first reduced by the contracts of the earlier period, then
    // by those of the later one. With 1000 and 2000 in other elements, the 4000 becomes 3000 and
    // then leaves 1000 for this one.
    const double l1 = std::max(0.0, Canoni - Stato.CanoniEntro);
    if (F(CanoniLeasingAmmessi) + Stato.CanoniOltre > l1)
        W(CanoniLeasingAmmessi, std::max(0.0, l1 - Stato.CanoniOltre));
    const double l2 = std::max(0.0, Riscatto - Stato.RiscattoEntro);
    if (F(RiscattoLeasingAmmesso) + Stato.RiscattoOltre > l2)
        W(RiscattoLeasingAmmesso, std::max(0.0, l2 - Stato.RiscattoOltre));
}

// The "730" model's health-expense step: false when the prospect's row could not be read, which
// ends the calcolo.
bool Calcolo730() {
    // There is nothing to work out without a first amount, and with the instalment box ticked
    // TotaleRate already includes it. Both fields keep the 0 written by the caller.
    if (F(SpeseFranchigia1) == 0 || !S(CasellaRate).isEmpty())
        return true;
    const double d = std::max(0.0, RoundAmount(0, 0.19 * F(NettoFranchigia1)));
    // The order matters: the formula below takes position 0 as the starting amount and position 7
    // as the column that d is taken out of.
    static const QStringList colonne = {"pl016001", "pl021001", "pl022001", "pl024001", "pl025001",
                                        "pl026001", "pl027001", "pl028001", "pl029001", "pl030001",
                                        "pl031001", "pl037001", "pl038001"};
    bool riuscito = true;
    const TQueryAperta q = RigheDichiarazione(IdResProspetto730, colonne, riuscito);
    // A failed read is not the same as a prospect with no rows. An empty one goes on with n = 0
    // and admits the whole amount, whereas a failure stops the later steps.
    if (!riuscito)
        return false;
    double n = 0;
    if (q && !q->IsEmpty()) {
        q->First();
        const auto v = [&](int i) { return ValoreImporto(GetValoreCampo(q, colonne[i], 0.0)); };
        // The deduction d is taken out of column 7 before the subtraction, so n is what was left
        // before this expense. With 1000 in the first column, 1100 in column 7 and d = 190, n is
        // 1000 - 910 = 90.
        n = v(0) - v(1) - v(2) - v(3) - v(4) - v(5) - v(6) - (v(7) - d) - v(8) - v(9) - v(10) - v(11) - v(12);
    }
    // Nothing was left even before this expense, so the whole amount and its whole 19 % are
    // reported.
    if (n <= 0) {
        WPositivo(Importo730, F(NettoFranchigia1));
        W(Detrazione730, d);
        return true;
    }
    // With n = 90 and d = 190, x is -100: the part of the deduction that finds no room is 100, and
    // the expense it corresponds to is 100 / 0.19, about 526. When x is 0 or more everything fits
    // and both fields are 0.
    const double x = n - d;
    W(Importo730, x < 0 ? -x / 0.19 : 0);
    W(Detrazione730, x < 0 ? -x : 0);
    return true;
}

// The limits that depend on RN's income and tax; false when the calcolo must end here.
bool CalcoloLimitiReddito() {
    // The two passes write different fields. The ordinary one fills the deductible amounts, the
    // advance-payment one their separate copies, so the second can run with another income without
    // disturbing the first.
    if (!FlagRNAcconti) {
        if (Stato.ValoriRNPresenti)
            LimitiRigo26DaReddito(DeducibileRigo26, DeducibileRigo26, DeducibileRigo26);
        // Cleared for every model, because Calcolo730 returns early in some cases and relies on
        // finding 0 there.
        W(Importo730, 0);
        W(Detrazione730, 0);
        if (Modello730() && !Calcolo730())
            return false;
        if (Stato.ValoriRNPresenti && S(CodiceRigo83) == u"2")
            LimitaImporto(ImportoRigo83, AmmessoRigo83, 0, 0.3 * Stato.ImpostaLorda);
        if (!Stato.MantieniAcconti)
            for (const int id : {AccontoRigo26Codice7, AccontoRigo26Codice8, AccontoRigo26Codice12, AccontoRigo83Codice2})
                W(id, 0);
        return true;
    }
    if (!Stato.ValoriRNPresenti)
        return true;
    // Cleared before the limits are applied, because just the fields for the codes now on RP26 and
    // RP83 are written again.
    for (const int id : {AccontoRigo26Codice7, AccontoRigo26Codice8, AccontoRigo26Codice12, AccontoRigo83Codice2})
        W(id, 0);
    LimitiRigo26DaReddito(AccontoRigo26Codice7, AccontoRigo26Codice8, AccontoRigo26Codice12);
    if (S(CodiceRigo83) == u"2")
        LimitaImporto(ImportoRigo83, AccontoRigo83Codice2, 0, 0.3 * Stato.ImpostaLorda);
    return true;
}

// The totals over every element, kept in the first one.
void CalcoloTotaliElementi() {
    // Elements after the first have 0 in the totals, so that adding up the stored rows does not
    // count them more than once.
    const bool primo = NumeroElemento() == 1;
    W(TotaleRigo34, primo ? F(ImportoRigo34) + Stato.AltriE34_2 : 0);
    // The second amount is admitted up to 10 % of the N1 total: with 30,000 there, at most 3000.
    W(TotaleRigo35, primo ? F(PrimoRigo35) + std::min(F(Entro10Rigo35), 0.1 * Stato.TotaleN1_1_12) : 0);
    const QString tipo = S(TipoInvestimento), societa = S(TipoSocieta);
    if (tipo != u"4" && tipo != u"5") {
        // An investment of 10,000 gives 3000 at 30 % or 5000 at 50 %, and the other field is set
        // to 0 so that a change of kind leaves no old deduction. With types 4 and 5, or a kind not
        // listed, both stay as they are.
        if (societa == u"1" || societa == u"2" || societa == u"5") {
            W(Detrazione30, 0.3 * F(Investimento));
            W(Detrazione50, 0);
        } else if (societa == u"3" || societa == u"4") {
            W(Detrazione30, 0);
            W(Detrazione50, 0.5 * F(Investimento));
        }
    }
    W(Totale30, primo ? F(Detrazione30) + Stato.AltriE80_5 : 0);
    W(Totale50, primo ? F(Detrazione50) + Stato.AltriE80_5a : 0);
}

void CalcoloRigo83() {
    LimitaImporto(ImportoRigo81, AmmessoRigo81, 0, 6318);
    static const QHash<QString, double> massimi = {{"1", SenzaLimite}, {"3", 100}, {"4", 400}};
    // Code 2 is absent from the table because its cap depends on the gross tax, applied earlier in
    // CalcoloLimitiReddito. Any other code without an entry leaves the admitted amount alone.
    if (const auto m = massimi.constFind(S(CodiceRigo83)); m != massimi.constEnd())
        LimitaImporto(ImportoRigo83, AmmessoRigo83, 0, *m);
}

// Runs the steps in an order that the later ones depend on: the franchigia before the instalments,
// the mortgage interest before the expense lines whose code 8 reads it, and the lines before their
// group totals. Changing the order would make a step read results of the previous calcolo.
void Calcolo() {
    // Lines not available to a non-resident are emptied before anything is computed, so their
    // amounts enter no total. The ranges are by mask number, so the numbering between the two ends
    // matters.
    if (Stato.NonResidente) {
        ClearMaskFieldsRange(CasellaRate, RataRigo6);
        ClearMaskFieldsRange(ContributiRigo21, AmmessoRigo23);
        ClearMaskFieldsRange(ImportoRigo25, ImportoRigo25);
        ClearMaskFieldsRange(EsclusiRigo27, UltimoRigo30);
        ClearMaskFieldsRange(DataRigo32, DeduzioneRigo32);
        ClearMaskFieldsRange(CodiceFiscaleRigo34, UltimoRigo34);
    }
    CalcoloFranchigia();
    W(CopiaSenzaFranchigia, F(SpeseSenzaFranchigia));
    const double r = TotaleRate();
    CalcoloRate();
    CalcoloInteressi();
    CalcoloRighiSpesa(r);
    const TTotaliGruppi t = CalcoloTotaliGruppi(r);
    CalcoloLeasing();
    // Waits until here because the admitted leasing amounts belong to the second group.
    W(TotaleSecondoGruppo, F(CanoniLeasingAmmessi) + t.Secondo + F(RiscattoLeasingAmmesso));
    W(TotaleCodice62, t.C62);
    W(TotaleCodice61, t.C61);
    W(TotaleCodice71, t.C71);
    W(TotaleCodice76, t.C76);
    W(TotaleCodice81, t.C81);
    W(DeducibileRigo21, F(ContributiRigo21));
    LimitaImporto(SpesaRigo23, AmmessoRigo23, 0, 1549);
    LimitaImporto(SpesaRigo24, AmmessoRigo24, 0, 13428);
    // For codes 7, 8 and 12 nothing is written at this point; CalcoloLimitiReddito fills the same
    // field a few steps later.
    ApplicaLimiteOnereDeducibile(CodiceRigo26, SpesaRigo26, DeducibileRigo26);
    // A fifth of the price spread over 8 years, plus a fifth of the interest: 300,000 and 1000
    // give 7500 + 200 = 7700.
    W(DeduzioneRigo32, RoundAmount(0, F(ImportoRigo32) / 5 / 8 + F(InteressiRigo32) / 5));
    W(TotaleRigo33, F(PrimoRigo33) + F(SecondoRigo33));
    if (CalcoloLimitiReddito()) {
        CalcoloRigo83();
        if (ModelloZOV())
            CalcoloTotaliElementi();
    }
    // Last, so that the copy in memory holds the final fields. Outside a recompute it is not
    // needed, because the next load reads the return again.
    if (GetMaskRicalcolo())
        SeguiElementoScritto();
}

// ---- Pick lists ----
constexpr TCodiceElenco ElencoCodiciSpesa[] = {
    {"8", "Interessi per mutui ipotecari per acquisto altri immobili"},
    {"9", "Interessi per mutui contratti nel 1997 per recupero edilizio"},
    {"10", "Interessi per mutui ipotecari per costruzione abitazione principale stipulati fino al 31/12/2021"},
    {"11", "Interessi per prestiti o mutui agrari stipulati fino al 31/12/2021"},
    {"12", "Spese per istruzione diverse da quelle universitarie"},
    {"13", "Spese per istruzione universitaria"},
    {"14", "Spese funebri"},
    {"15", "Spese per addetti all’assistenza personale"},
    {"16", "Spese per attività sportive per ragazzi"},
    {"17", "Spese per intermediazione immobiliare"},
    {"18", "Spese per canoni di locazione sostenute da studenti universitari fuori sede"},
    {"20", "Erogazioni liberali a favore delle popolazioni colpite da calamità pubbliche o eventi straordinari"},
    {"21", "Erogazioni liberali alle società ed associazioni sportive dilettantistiche"},
    {"22", "Contributi associativi alle società di mutuo soccorso"},
    {"24", "Erogazioni liberali a favore della società di cultura Biennale di Venezia"},
    {"25", "Spese relative a beni soggetti a regime vincolistico"},
    {"26", "Erogazioni liberali per attività culturali ed artistiche"},
    {"27", "Erogazioni liberali a favore di enti operanti nello spettacolo"},
    {"28", "Erogazioni liberali a favore di fondazioni operanti nel settore musicale"},
    {"29", "Spese veterinarie"},
    {"30", "Spese sostenute per servizi di interpretariato dai soggetti riconosciuti sordi"},
    {"31", "Erogazioni liberali a favore degli istituti scolastici di ogni ordine e grado"},
    {"32", "Spese relative ai contributi versati per il riscatto degli anni di laurea dei familiari a carico"},
    {"33", "Spese per asili nido"},
    {"35", "Erogazioni liberali al fondo per l’ammortamento di titoli di Stato"},
    {"36", "Premi per assicurazioni sulla vita e contro gli infortuni"},
    {"38", "Premi per assicurazioni per tutela delle persone con disabilità grave"},
    {"39", "Premi per assicurazioni per rischio di non autosufficienza"},
    {"40", "Spese sostenute per l’acquisto degli abbonamento ai servizi di trasporto pubblico locale, regionale ed interregionale"},
    {"43", "Premi per assicurazioni per il rischio di eventi calamitosi"},
    {"44", "Spese per minori o maggiorenni con DSA"},
    {"45", "Spese per iscrizione annuale o abbonamento AFAM per ragazzi"},
    {"46", "Interessi per mutui ipotecari per costruzione abitazione principale stipulati dal 1° gennaio 2022"},
    {"47", "Interessi per prestiti o mutui agrari stipulati dal 1° gennaio 2022"},
    {"61", "Erogazioni liberali a favore delle Onlus"},
    {"62", "Erogazioni liberali a favore dei partiti politici"},
    {"71", "Erogazioni liberali in denaro o natura a favore delle ONLUS e APS"},
    {"76", "Erogazioni liberali in denaro o natura a favore delle organizzazione di volontariato (OV)"},
    {"81", "Premi per rischio eventi calamitosi per assicurazioni stipulate contestualmente alla cessione del credito d’imposta relativo agli interventi sisma bonus al 110% ad un’impresa di assicurazione"},
    {"99", "Altre spese detraibili"},
};

// Each code here also needs a limit, in ApplicaLimiteOnereDeducibile when it is a fixed amount or
// in LimitiRigo26DaReddito when it is a share of the income. Without one, the spend would never
// reach the deductible field.
constexpr TCodiceElenco ElencoCodiciRigo26[] = {
    {"6", "Contributi versati ai fondi integrativi al Servizio sanitario nazionale per un importo complessivo non superiore a euro 3.615,20"},
    {"7", "Contributi, le donazioni e le oblazioni erogate alle organizzazioni non governative (ONG) riconosciute idonee"},
    {"8", "Erogazioni liberali in denaro o in natura a favore di alcune fondazioni e associazioni riconosciute"},
    {"9", "Erogazioni liberali in denaro a favore di enti universitari, di ricerca pubblica e vigilati nonchè degli enti parco regionali e nazionali"},
    {"12", "Erogazioni liberali, le donazioni e gli altri atti a titolo gratuito a favore di trust o fondi speciali"},
    {"13", "Contributi versati direttamente dai pensionati, anche per i familiari non a carico, a casse di assistenza sanitaria aventi esclusivamente fini assistenziali"},
    {"21", "Altri oneri deducibili"},
};

// The number of the instalment, not how many there are. RipresaRigo4AnnoPrecedente moves it on by
// one, up to 4.
constexpr TCodiceElenco ElencoRate[] = {{"1", ""}, {"2", ""}, {"3", ""}, {"4", ""}};
constexpr TCodiceElenco ElencoNumeroRate[] = {{"2", ""}, {"3", ""}, {"4", ""}};
constexpr TCodiceElenco ElencoLeasing[] = {{"5", ""}, {"6", ""}, {"7", ""}, {"8", ""}, {"9", ""}};
constexpr TCodiceElenco ElencoLocazione[] = {
    {"1", "Detrazione per gli inquilini di alloggi adibiti ad abitazione principale"},
    {"2", "Detrazione per gli inquilini di alloggi adibiti ad abitazione principale locati con contratti in regime convenzionale"},
    {"4", "Detrazione per canoni di locazione spettante ai giovani per l’abitazione principale"},
};
// The first three types make the amount and the company kind compulsory at a save. For types 4 and
// 5 CalcoloTotaliElementi does not compute the deduction.
constexpr TCodiceElenco ElencoInvestimento[] = {
    {"1", "Investimento diretto"},
    {"2", "Investimento indiretto mediante un organismo di investimento collettivo del risparmio"},
    {"3", "Investimento indiretto effettuato mediante una società di capitali che investe prevalentemente in start-up innovative"},
    {"4", "Contribuenti che partecipano a società in nome collettivo o in accomandita semplice"},
    {"5", "Contribuenti che partecipano a società di persone per il tramite di società che abbiano optato per la trasparenza fiscale ai sensi dell’art. 116"},
};
// The code selects the rate in CalcoloTotaliElementi: 1, 2 and 5 give 30 %, 3 and 4 give 50 %.
constexpr TCodiceElenco ElencoSocieta[] = {
    {"1", "Investimenti in start up innovative"},
    {"2", "Investimenti in PMI innovativa di cui all’art. 4, comma 9, del decreto-legge 24 gennaio 2015, n. 3"},
    {"3", "Investimenti in start-up innovativa di cui all’art.38, comma 7 del decreto legge n. 34 del 2020;"},
    {"4", "Investimenti in PMI innovativa di cui all’art.38, comma 8 del decreto legge n. 34 del 2020"},
    {"5", "Investimenti in PMI innovativa, per l’eventuale importo dello stesso eccedente il limite di € 300.000 di cui all’art.38, comma 8, del decreto legge n. 34 del 2020"},
};
constexpr TCodiceElenco ElencoRigo83[] = {{"1", "Borsa di studio"}, {"2", "Donazioni all'ospedale Galliera di Genova"}};
constexpr TCodiceElenco ElencoCondizione26[] = {
    {"1", "contribuente con reddito complessivo uguale o inferiore a 2.840,51 euro al lordo degli oneri deducibili"},
    {"2", "figli di età non superiore a 24 anni con reddito complessivo uguale o inferiore a 4.000 euro al lordo degli oneri deducibili"},
};
constexpr TCodiceElenco ElencoTipoReddito[] = {
    {"1", "Redditi dominicali"}, {"2", "Redditi agrari"}, {"3", "Redditi da fabbricati"},
    {"4", "Redditi da lavoro dipendente e assimilati"}, {"5", "Redditi da pensione"},
    {"6", "Redditi diversi di cui al quadro RL"}, {"7", "Redditi a tassazione ordinaria di cui al quadro RM"},
    {"8", "Plusvalenze di natura finanziaria a tassazione ordinaria di cui al quadro RT"},
    {"9", "Redditi di lavoro autonomo di cui al quadro RE"},
    {"10", "Redditi diversi di impresa in contabilità ordinaria di cui al quadro RF"},
    {"11", "Redditi diversi di impresa in contabilità semplificata di cui al quadro RG"},
    {"12", "Redditi d’impresa forfetari di cui al quadro RD"},
    {"13", "Redditi prodotti in forma associata di cui al quadro RH"},
};

// ---- Field handler ----
const QString TestoDistintaDiversa =
    QStringLiteral("L'importo è diverso da quanto indicato nella distinta, modificare la distinta");
const QString TestoCodiceNonConsentito = QStringLiteral("Codice non consentito per contribuente residente all'estero");

const TRigoSpesa* RigoDelCampo(int IdMask) {
    for (const TRigoSpesa& r : RighiSpesa())
        if (IdMask == r.Codice || IdMask == r.Spesa || IdMask == r.Ammesso)
            return &r;
    return nullptr;
}

// The cap a line's mortgage list takes by the line's code, and whether in proportion to each row's
// share; nothing for a code whose line has the itemized list.
struct TLimiteMutui {
    // Passed unchanged to the list window and to the computation after a write, so both reach the
    // same deductible amounts.
    double Limite;
    bool DaRapportare;
};
std::optional<TLimiteMutui> LimiteMutui(const QString& Codice) {
    if (Codice == u"8")
        return TLimiteMutui{LimiteInteressiAltriImmobili, false};
    if (Codice == u"9" || Codice == u"10")
        return TLimiteMutui{LimiteInteressiRecupero, false};
    // The cap is the sum of the two land incomes, 4000 for 3000 and 1000. Until RN has passed its
    // amounts the first is SenzaLimite, so the list is in practice not capped.
    if (Codice == u"11")
        return TLimiteMutui{Stato.RedditoTerreniA + Stato.RedditoTerreniB, true};
    return std::nullopt;
}

// The element's mortgage lists (RP7's and those of the lines coded for one) computed as their
// windows compute them, with the caps their buttons pass: lists brought in with the element hold
// their deductible amounts too. False when one could not be written.
bool CalcolaDistinteMutui() {
    // The result of each list is combined with the call on the left of the &&, so a failure on one
    // line does not stop the lists after it from being computed.
    bool riuscito = CalcolaDistintaMutui(InteressiDistinta, ChiaveRigo7, true, LimiteInteressi, ChiaveDistinte);
    for (const TRigoSpesa& r : RighiSpesa())
        if (r.Numero <= UltimoRigoSpesa())
            if (const std::optional<TLimiteMutui> l = LimiteMutui(S(r.Codice)))
                riuscito = CalcolaDistintaMutui(r.Spesa, r.Chiave, l->DaRapportare, l->Limite, ChiaveDistinte) && riuscito;
    return riuscito;
}

// The rows of a line's list by its code: the mortgage list for codes 8 to 11, else the itemized one.
int RigheDistinta(const TRigoSpesa& R, const QString& Codice) {
    return CodiceMutuo(Codice) ? GetCountDistinteMutui(R.Chiave, ChiaveDistinte)
                               : GetCountDistinte(R.Chiave, ChiaveDistinte);
}
double TotaleDistinta(const TRigoSpesa& R, const QString& Codice) {
    return CodiceMutuo(Codice) ? GetTotaleDistinteMutui(R.Chiave, ChiaveDistinte)
                               : GetTotaleDistinte(R.Chiave, ChiaveDistinte);
}

// A date out of its range points the user to the field.
void VerificaIntervalloData(int IdMask, const QString& Inizio, const QString& Fine) {
    // Both ends are accepted, because each test asks for a date strictly outside. An invalid date
    // gets the same message as one out of range.
    const QString d = S(IdMask);
    if (IsValidDateStr(d) && !IsDataSuccessiva(Inizio, d) && !IsDataSuccessiva(d, Fine))
        return;
    ViewMessaggio({QStringLiteral("Attenzione: la data deve essere compresa tra ") + Inizio + QStringLiteral(" e ") + Fine},
                  {}, mtInformation);
    SetFocusMaskObj(IdMask);
}

// The duplicate check of a coded line: a code on more lines than it may be.
void SegnalaCodiceDoppio(const QString& Prefisso, int CampoCodice) {
    ViewMessaggioStr(Prefisso + QStringLiteral(": Presenza di un codice doppio."));
    SetFocusMaskObj(CampoCodice);
}

void UscitaCodiceSpesa(const TRigoSpesa& R) {
    // Runs when a code field is left. First comes the list of the old code, then the clearing of
    // lines without a code, then the duplicate check and last the rule for non-residents. The
    // duplicate check needs the new code still in the field, which is why the non-resident rule,
    // which may empty it, comes after.
    const QString codice = S(R.Codice);
    const QString vecchio = Stato.CodiceIngresso;
    if (!vecchio.isEmpty() && codice != vecchio) {
        // The list is looked up by the old code, because the new one may use the other kind of
        // list. The rows are not deleted here; the user is told to check them.
        if (RigheDistinta(R, vecchio) > 0) {
            ViewMessaggioStr(
                QStringLiteral("È stato modificato il codice onere. Verificare la distinta compilata per il codice: ") +
                vecchio);
            if (!codice.isEmpty() && RigheDistinta(R, codice) > 0)
                SetFocusMaskObj(R.Spesa);
        }
        // The button's picture depends on the kind of list, which may have changed with the code.
        AggiornaBottoneRigo(R);
    }
    // Covers all six lines and not only the one being left. A line without a code would otherwise
    // keep amounts that belong to no limit or group.
    for (const TRigoSpesa& r : RighiSpesa())
        if (S(r.Codice).isEmpty())
            SetMaskStringFields({r.Spesa, r.Ammesso}, QString());
    const TCampiRighi& c = CampiRighi();
    const TTotale t = LetturaTotaleCodice(codice, false, c.Codici, c.ColonneCodici, c.Ammessi, c.ColonneAmmessi);
    // Codes that may stand on several lines. For 12, 16 and 33 the number of lines is compared
    // with the number of dependants or children before a save.
    static const QStringList ripetibili = {"12", "14", "16", "33"};
    if (t.Conteggio > 1 && !ripetibili.contains(codice))
        SegnalaCodiceDoppio(Prefissi().Righi8_13, R.Codice);
    static const QStringList consentiti = {"11", "24", "25", "26", "27"};
    // A code of 0 is let through like an empty one. Any other code outside the list is erased and
    // the user is told why.
    if (Stato.NonResidente && !codice.isEmpty() && codice != u"0" && !consentiti.contains(codice)) {
        SetMaskString(R.Codice, QString());
        ViewMessaggioStr(TestoCodiceNonConsentito);
    }
}

// Serves the three fields of one line. The admitted field and a spend without a code answer 1 on
// entry, as other fields do when they are not to be filled in.
int GestioneRigoSpesa(const TRigoSpesa& R, int IdMask, TFaseCampo Fase) {
    if (IdMask == R.Ammesso)
        return Fase == fcIngresso ? 1 : 0;
    if (IdMask == R.Codice) {
        if (Fase == fcIngresso) {
            Stato.CodiceIngresso = S(R.Codice);
            CaricaElencoCodici(R.Codice, ElencoCodiciSpesa);
        } else if (Fase == fcUscita) {
            UscitaCodiceSpesa(R);
        }
        return 0;
    }
    const QString codice = S(R.Codice);
    switch (Fase) {
    case fcIngresso:
        return codice.isEmpty() ? 1 : 0;
    case fcUscita:
        // A list with rows has to add up to exactly the amount typed. With no rows the amount
        // stands alone and is not checked.
        if (RigheDistinta(R, codice) > 0 && TotaleDistinta(R, codice) != F(R.Spesa)) {
            ViewMessaggioStr(TestoDistintaDiversa);
            SetFocusMaskObj(R.Spesa);
        }
        // The admitted amount goes to 0 along with the spend, also for codes whose rule writes
        // nothing.
        if (F(R.Spesa) == 0)
            W(R.Ammesso, 0);
        return 0;
    case fcBottone:
        // LimiteMutui both chooses the window and supplies its cap. A code without a cap opens the
        // itemized list.
        if (const std::optional<TLimiteMutui> l = LimiteMutui(codice))
            ApriDistintaMutui(R.Spesa, R.Chiave, l->DaRapportare, l->Limite, ChiaveDistinte);
        else
            ApriDistinta(R.Spesa, R.Chiave, ChiaveDistinte);
        return 0;
    default:
        return 0;
    }
}

// The amount fields with an itemized list of their own line.
const QHash<int, QString>& CampiConDistinta() {
    static const QHash<int, QString> c = {{SpeseFranchigia2, ChiaveRigo1},
                                          {ContributiRigo21, ChiaveRigo21},
                                          {AssegnoRigo22, ChiaveRigo22},
                                          {ImportoRigo25, ChiaveRigo25}};
    return c;
}

// The computed fields: written by the calcolo only.
bool CampoCalcolato(int IdMask) {
    static const QSet<int> c = {NettoFranchigia1, NettoFranchigia2, NettoFranchigia3, CopiaSenzaFranchigia,
                                AmmessoRigo4, AmmessoRigo5, RataRigo6, InteressiMutuoAmmessi,
                                InteressiDistintaAmmessi, CanoniLeasingAmmessi, RiscattoLeasingAmmesso,
                                TotalePrimoGruppo, TotaleSecondoGruppo, TotaleCodice62, TotaleCodice61,
                                TotaleCodice71, TotaleCodice76, TotaleCodice81, DeducibileRigo21, AmmessoRigo23,
                                AmmessoRigo24, DeducibileRigo26, DeduzioneRigo32, TotaleRigo33, TotaleRigo34,
                                TotaleRigo35, Detrazione30, Detrazione50, Totale30, Totale50, AmmessoRigo81,
                                AmmessoRigo83, Importo730, Detrazione730, AccontoCodice11, AccontoCodice15,
                                AccontoCodice24, AccontoCodice27, AccontoCodice28, AccontoCodice47,
                                AccontoRigo26Codice7, AccontoRigo26Codice8, AccontoRigo26Codice12,
                                AccontoRigo83Codice2, AccontoTotale};
    return c.contains(IdMask);
}

// Model "730": last year's line 4 instalments taken again.
void RipresaRigo4AnnoPrecedente() {
    const QString indice = QStringLiteral("730-2024.INF");
    // No table for last year means there is nothing to take over, and the button then has no
    // effect.
    const QString tabella = GetNomeTabellaDaIdRes(IdResPrecedente730, 0, indice);
    if (tabella.isEmpty())
        return;
    const TQueryAperta q(EseguiQuery(SQLSelect({QStringLiteral("e4rate"), QStringLiteral("e4_sp")}) + SQLFrom(tabella) +
                                     SQLWhere(SQLConfrontoStr(QStringLiteral("key1"), 0, PrgConf.CurrDich.CodFiscEsteso)) +
                                     SQLOrderBy({QStringLiteral("key2")})));
    if (!q || q->IsEmpty())
        return;
    q->First();
    const int rate = GetValoreCampo(q, QStringLiteral("e4rate"), 0, true, varInteger).toInt();
    // An instalment 2 of last year becomes 3 now, with the same total spend. Instalment 4 was the
    // last one, and a value outside 1 to 3 has nothing to continue, so the fields are left alone.
    if (rate >= 1 && rate <= 3) {
        SetMaskString(RateRigo4, QString::number(rate + 1));
        W(SpeseRigo4, ValoreImporto(GetValoreCampo(q, QStringLiteral("e4_sp"), 0.0)));
    }
}

void UscitaCodiceRigo26() {
    if (S(CodiceRigo26).isEmpty())
        SetMaskStringFields({SpesaRigo26, DeducibileRigo26}, QString());
    // The count takes in the other elements, as this line exists once in each of them. The same
    // code in two elements is reported.
    if (TotaleCodiceRigo26(S(CodiceRigo26), false, false).Conteggio > 1)
        SegnalaCodiceDoppio(Prefissi().Rigo26, CodiceRigo26);
    static const QStringList vietati = {"6", "8", "9"};
    if (Stato.NonResidente && vietati.contains(S(CodiceRigo26))) {
        // Emptied after the duplicate check, which needs the code.
        SetMaskString(CodiceRigo26, QString());
        ViewMessaggioStr(TestoCodiceNonConsentito);
    }
}

void UscitaCodiceRigo83() {
    if (S(CodiceRigo83).isEmpty())
        SetMaskStringFields({ImportoRigo83, AmmessoRigo83}, QString());
    if (LetturaTotaleCodice(S(CodiceRigo83), false, {CodiceRigo83}, {QStringLiteral("e83_1")}, {AmmessoRigo83},
                            {QStringLiteral("e83")})
            .Conteggio > 1)
        SegnalaCodiceDoppio(Prefissi().Rigo83, CodiceRigo83);
}

// Tries the cases from the most specific: the six expense lines, the computed fields, the fields
// with an itemized list, then the switch. A field caught by an earlier case never reaches the
// switch, so a case added there for one of them would have no effect.
int GestioneCampo(int IdMask, int, TFaseCampo Fase) {
    if (const TRigoSpesa* r = RigoDelCampo(IdMask))
        return GestioneRigoSpesa(*r, IdMask, Fase);
    if (CampoCalcolato(IdMask))
        return Fase == fcIngresso ? 1 : 0;
    if (const auto d = CampiConDistinta().constFind(IdMask); d != CampiConDistinta().constEnd()) {
        // The total is compared only when the list has rows, so an amount typed without a list is
        // accepted.
        if (Fase == fcUscita && GetCountDistinte(*d, ChiaveDistinte) > 0 &&
            GetTotaleDistinte(*d, ChiaveDistinte) != F(IdMask)) {
            ViewMessaggioStr(TestoDistintaDiversa);
            SetFocusMaskObj(IdMask);
        } else if (Fase == fcBottone) {
            ApriDistinta(IdMask, *d, ChiaveDistinte);
        }
        return 0;
    }
    const bool ingresso = Fase == fcIngresso, uscita = Fase == fcUscita;
    switch (IdMask) {
    case RateRigo4:
    case RateRigo5:
        if (ingresso)
            CaricaElencoCodici(IdMask, ElencoRate);
        break;
    case SpeseRigo4:
        if (Fase == fcBottone && Modello730())
            RipresaRigo4AnnoPrecedente();
        break;
    case NumeroRateRigo6:
        if (ingresso)
            CaricaElencoCodici(IdMask, ElencoNumeroRate);
        else if (uscita && S(NumeroRateRigo6).isEmpty())
            W(SpeseRigo6, 0);
        break;
    case SpeseRigo6:
        // Without a number of instalments the amount is not open for entry, and on leaving the
        // number empty it is set to 0. The same pairing of a key field and its amount recurs in
        // the cases below.
        return ingresso && S(NumeroRateRigo6).isEmpty() ? 1 : 0;
    case InteressiDistinta:
        if (Fase == fcBottone)
            ApriDistintaMutui(InteressiDistinta, ChiaveRigo7, true, LimiteInteressi, ChiaveDistinte);
        break;
    case DataLeasing:
        if (uscita && !S(DataLeasing).isEmpty())
            VerificaIntervalloData(DataLeasing, QStringLiteral("01/01/2016"), QStringLiteral("31/12/2020"));
        else if (uscita) {
            // An empty date also clears the admitted amounts, because CalcoloLeasing returns early
            // in that case and would leave the old ones in place.
            SetMaskString(CodiceLeasing, QString());
            for (const int id : {CanoniLeasing, CanoniLeasingAmmessi, RiscattoLeasing, RiscattoLeasingAmmesso})
                W(id, 0);
        }
        break;
    case CodiceLeasing:
        if (ingresso && S(DataLeasing).isEmpty())
            return 1;
        if (ingresso)
            CaricaElencoCodici(IdMask, ElencoLeasing);
        break;
    case CanoniLeasing:
    case RiscattoLeasing:
        return ingresso && S(DataLeasing).isEmpty() ? 1 : 0;
    case CodiceFiscaleRigo22:
        if (uscita && !VerificaCodiceNonPartitaIva(S(IdMask)))
            ControllaCodiceFiscale(S(IdMask), {}, {}, false);
        else if (uscita)
            SetFocusMaskObj(IdMask);
        break;
    case CodiceRigo26:
        if (ingresso)
            CaricaElencoCodici(IdMask, ElencoCodiciRigo26);
        else if (uscita)
            UscitaCodiceRigo26();
        break;
    case SpesaRigo26:
        return ingresso && S(CodiceRigo26).isEmpty() ? 1 : 0;
    case DataRigo32:
        if (uscita && !S(DataRigo32).isEmpty())
            VerificaIntervalloData(DataRigo32, QStringLiteral("01/01/2014"), QStringLiteral("31/10/2018"));
        else if (uscita) {
            W(ImportoRigo32, 0);
            W(InteressiRigo32, 0);
        }
        break;
    case ImportoRigo32:
        if (ingresso && S(DataRigo32).isEmpty())
            return 1;
        if (ingresso)
            SetMaskFloatRange(ImportoRigo32, 0, LimiteRigo32);
        break;
    case InteressiRigo32:
        return ingresso && S(DataRigo32).isEmpty() ? 1 : 0;
    case CodiceLocazione:
        if (ingresso)
            CaricaElencoCodici(IdMask, ElencoLocazione);
        else if (uscita && S(CodiceLocazione) != u"4")
            SetMaskString(CanoneLocazione, QString());
        break;
    case GiorniLocazione:
    case GiorniRigo72:
        SetMaskIntRange(IdMask, 0, 365);
        break;
    case TipoInvestimento:
        if (ingresso)
            CaricaElencoCodici(IdMask, ElencoInvestimento);
        break;
    case TipoSocieta:
        if (ingresso)
            CaricaElencoCodici(IdMask, ElencoSocieta);
        break;
    case CodiceRigo83:
        if (ingresso)
            CaricaElencoCodici(IdMask, ElencoRigo83);
        else if (uscita)
            UscitaCodiceRigo83();
        break;
    case ImportoRigo83:
        return ingresso && S(CodiceRigo83).isEmpty() ? 1 : 0;
    case CondizioneRigo26:
        if (ingresso)
            CaricaElencoCodici(IdMask, ElencoCondizione26);
        break;
    case CanoneLocazione:
        return ingresso && S(CodiceLocazione) != u"4" ? 1 : 0;
    case TipoReddito:
        if (ingresso)
            CaricaElencoCodici(IdMask, ElencoTipoReddito);
        else if (uscita && S(TipoReddito).isEmpty())
            SetMaskString(ImportoReddito, QString());
        break;
    case ImportoReddito:
        return ingresso && S(TipoReddito).isEmpty() ? 1 : 0;
    default:
        break;
    }
    return 0;
}

// ---- Checks before a save ----
// The birth year a dependant's code holds (omocodia letters read as their digits); none when the
// code does not hold one.
std::optional<int> AnnoNascita(const QString& CodiceFiscale) {
    QString data, sesso, comune;
    // The length is tested first, so the 11-digit numbers of companies are not taken apart as
    // personal codes. The year is read from the last four characters of the extracted date.
    if (CodiceFiscale.size() < 16 || !ControllaCodiceFiscaleEstraiDati(CodiceFiscale, {}, {}, data, sesso, comune))
        return std::nullopt;
    bool ok = false;
    const int anno = data.right(4).toInt(&ok);
    return ok ? std::optional<int>(anno) : std::nullopt;
}

std::optional<int> Eta(const QString& CodiceFiscale) {
    const std::optional<int> anno = AnnoNascita(CodiceFiscale);
    // The age reached during the income year, whatever the month: someone born in 2022 counts as
    // 2, and someone born in December 2021 already as 3.
    return anno ? std::optional<int>(AnnoRedditi - *anno) : std::nullopt;
}

// The number of distinct tax codes among the dependants (and the taxpayer) that the mode counts:
// 0 every dependant with months, 1 and 3 children from 5 to 18, 2 children under 3; plus the
// foster children without a code.
int LetturaNumeroFigli(int Modo) {
    try {
        QStringList colonne = {QStringLiteral("key2"), QStringLiteral("nfigliaff")};
        for (int slot = 1; slot <= 5; ++slot) {
            // Column names are built from the slot: slot 3 reads gd003004 and gd003005, plus
            // gd003001. The 001 column is not requested for slot 1, so it must not be read there.
            const QString p = QStringLiteral("gd00") + QString::number(slot);
            colonne << p + u"004" << p + u"005";
            if (slot > 1)
                colonne << p + u"001";
        }
        bool riuscito = true;
        const TQueryAperta q = RigheDichiarazione(IdResFamiliari, colonne, riuscito);
        if (!q)
            return 0;
        // A set, because the same person can appear in several rows of the family table and must
        // count once.
        QSet<QString> codici;
        int affidati = 0;
        const auto testo = [&](const QString& c) {
            return GetValoreCampo(q, c, QString(), true, varString).toString().trimmed();
        };
        const auto tra = [](const QString& Codice, int Min, int Max) {
            const std::optional<int> e = Eta(Codice);
            return e && *e >= Min && *e <= Max;
        };
        const QString proprio = PrgConf.CurrDich.CodFiscReale;
        for (q->First(); !q->Eof(); q->Next()) {
            for (int slot = 1; slot <= 5; ++slot) {
                const QString p = QStringLiteral("gd00") + QString::number(slot);
                const QString codice = testo(p + u"004"), mesi = testo(p + u"005");
                if (Modo == 0 && !mesi.isEmpty())
                    codici.insert(codice);
                else if ((Modo == 1 || Modo == 3) && !codice.isEmpty() && tra(codice, 5, 18))
                    codici.insert(codice);
                else if (Modo == 2 && slot > 1 && (testo(p + u"001") == u"F" || testo(p + u"001") == u"D") &&
                         !mesi.isEmpty() && !codice.isEmpty() && tra(codice, 0, 2))
                    codici.insert(codice);
            }
            if (Modo == 0)
                codici.insert(proprio);
            else if ((Modo == 1 || Modo == 3) && tra(proprio, 5, 18))
                codici.insert(proprio);
            // The number of foster children is taken from the first element alone, so other
            // elements that carry a number of their own do not add to it.
            if (GetValoreCampo(q, QStringLiteral("key2"), 0, true, varInteger).toInt() == 1)
                affidati += testo(QStringLiteral("nfigliaff")).toInt();
        }
        return int(codici.size()) + affidati;
    } catch (...) {
        // On an exception the error is reported and the count is 0, so the caller warns as soon as
        // the code is on any line.
        SegnalaEccezioneParametri(QStringLiteral("LetturaNumeroFigli"), {QStringLiteral("Modo: ") + QString::number(Modo)});
        return 0;
    }
}

// A code on more lines than the taxpayer has children (or dependants) of the age it concerns.
void VerificaLimiteFigli(TTestiControllo& T, const char* Routine, int Modo, int Codice, const QString& Testo1,
                         const QString& Testo2) {
    try {
        const int n = LetturaNumeroFigli(Modo);
        const TCampiRighi& c = CampiRighi();
        // Asks for all the elements, because the lines of one expense may be spread over several.
        // Just the count matters: three lines with code 12 and two relatives give a warning,
        // whatever the amounts.
        const int conteggio = LetturaTotaleCodice(QString::number(Codice), true, c.Codici, c.ColonneCodici, c.Ammessi,
                                                  c.ColonneAmmessi)
                                  .Conteggio;
        if (conteggio > n)
            T.Avviso(Prefissi().Righi8_13 + Testo1 + Testo2 + QString::number(n));
    } catch (...) {
        SegnalaEccezione(QLatin1String(Routine));
    }
}

void VerificaLimiteMaterna(TTestiControllo& T) {
    VerificaLimiteFigli(T, "VerificaLimiteMaterna", 0, 12, QStringLiteral(": Il numero delle spese scolastiche è maggiore "),
                        QStringLiteral("del numero dei familiari: "));
}
void VerificaLimiteSpeseSportive(TTestiControllo& T) {
    // Mode 1 selects the same children as mode 3, used for code 45. The two can change apart if
    // the ages ever differ.
    VerificaLimiteFigli(T, "VerificaLimiteSpeseSportive", 1, 16, QStringLiteral(": Il numero delle spese sportive è maggiore "),
                        QStringLiteral("del numero dei figli tra 5 e 18 anni: "));
}
void VerificaLimiteAsiloNido(TTestiControllo& T) {
    VerificaLimiteFigli(T, "VerificaLimiteAsiloNido", 2, 33, QStringLiteral(": Il numero delle spese per asilo è maggiore "),
                        QStringLiteral("del numero dei figli minori di tre anni: "));
}
void VerificaLimiteMusica(TTestiControllo& T) {
    VerificaLimiteFigli(T, "VerificaLimiteMusica", 3, 45,
                        QStringLiteral(": Il numero delle spese per iscrizione AFAM è maggiore "),
                        QStringLiteral("del numero dei figli tra 5 e 18 anni: "));
}

void VerificaLimiteAbitazioniInLocazione(TTestiControllo& T) {
    try {
        const QString prefisso = Prefissi().Rigo32;
        if (!S(DataRigo32).isEmpty() && F(ImportoRigo32) == 0)
            T.Errore(prefisso + QStringLiteral(": è stata inserita una data di stipula del contratto senza specificare l'importo"));
        // The current element is taken from the mask and the others from their rows, so an amount
        // not yet saved counts too.
        double totale = F(ImportoRigo32);
        for (const TRigaRP* r : AltriElementi())
            totale += r->Importo(QStringLiteral("e32_sp"));
        if (totale > LimiteRigo32)
            T.Errore(prefisso +
                     QStringLiteral(": La somma degli importi indicati nella colonna 2 è maggiore del limite massimo di 300.000"));
    } catch (...) {
        SegnalaEccezione(QStringLiteral("VerificaLimiteAbitazioniInLocazione"));
    }
}

void VerificaCodiceSenzaImporto(TTestiControllo& T, int Tipo, const QString& Codice, double Spesa, double Ammesso) {
    if (Codice.isEmpty())
        return;
    const TPrefissi p = Prefissi();
    const QString prefisso = Tipo == 8 ? p.Righi8_13 : Tipo == 26 ? p.Rigo26 : p.Rigo83;
    // A missing spend is reported by itself, since a missing admitted amount would simply follow
    // from it.
    if (Spesa == 0) {
        T.Errore(prefisso + QStringLiteral(": Presenza di un codice senza importo sostenuto."));
        return;
    }
    if (Ammesso != 0)
        return;
    // For these codes an admitted amount of 0 is no error. Codes 24, 27 and 28, like 7, 8 and 12
    // in the next list, depend on the income and may have none until RN has been computed.
    static const QStringList senzaAmmesso8 = {"11", "15", "24", "27", "28"};
    static const QStringList senzaAmmesso26 = {"6", "7", "8", "12", "13"};
    if (Tipo == 8 && !senzaAmmesso8.contains(Codice))
        T.Errore(prefisso + QStringLiteral(": Presenza di un codice senza importo detraibile."));
    else if (Tipo == 26 && !senzaAmmesso26.contains(Codice))
        T.Errore(prefisso + QStringLiteral(": Presenza di un codice senza importo deducibile."));
    else if (Tipo == 83 && Codice != u"2")
        T.Errore(prefisso + QStringLiteral(": Presenza di un codice senza importo detraibile."));
}

void VerificaPrevidenzaComplementare(TTestiControllo& T) {
    const double limite = F(EsclusiRigo28) + F(DeducibileRigo28) > 5165 ? 7747 : 5165;
    if (F(EsclusiRigo27) + F(EsclusiRigo28) + F(EsclusiRigo29) + F(EsclusiRigo30) > limite)
        T.Avviso(QStringLiteral("La somma degli importi Esclusi dal sostituto per previdenza complementare è superiore "
                                "all'ammontare deducibile, verificare se ricorrono le condizioni per la compilazione "
                                "del quadro C - Casi particolari 3  per recuperare a tassazione l'onere dedotto in "
                                "misura eccedente"));
}

// A tax code and its amount go together.
void VerificaCodiceFiscaleImporto(TTestiControllo& T, const QString& Prefisso, int CampoCodice, int CampoImporto) {
    if (!S(CampoCodice).isEmpty() && F(CampoImporto) == 0)
        T.Errore(Prefisso + QStringLiteral(": Presenza del codice fiscale senza importo"));
    else if (S(CampoCodice).isEmpty() && F(CampoImporto) != 0)
        T.Errore(Prefisso + QStringLiteral(": Presenza dell'importo senza codice fiscale"));
}

// Gathers all the errors and warnings first and shows them together at the end, so the user sees
// the whole list at one time. Its result is what Mostra returns.
int ControlloSalvataggio() {
    // With a manual calcolo the amounts are the user's own, and none of the checks apply.
    if (GetMaskCalcoloManuale())
        return 0;
    TTestiControllo t;
    const TPrefissi p = Prefissi();
    if (!S(CasellaRate).isEmpty() &&
        F(NettoFranchigia1) + F(NettoFranchigia2) + F(NettoFranchigia3) + F(SpeseSenzaFranchigia) <= SogliaRate)
        t.Errore(p.Rigo1 + QStringLiteral(": Casella rate barrata con spese non superiori a ") + TestoSogliaRate);
    if (!S(NumeroRateRigo6).isEmpty() && F(SpeseRigo6) < MinimoRigo6)
        t.Errore(p.Rigo6 + QStringLiteral(": L'importo non può essere inferiore a ") + QString::number(MinimoRigo6));
    const double interessi = InteressiAltriImmobili(), codice8 = SommaCodice(8);
    const QString testoInteressi =
        p.Righi8_13 + QStringLiteral(": Somma interessi mutuo superiore ad euro 2.066. Verranno ricondotti al limite consentito");
    if (interessi > LimiteInteressiAltriImmobili && codice8 > 0)
        t.Avviso(testoInteressi);
    if (interessi > 0 && interessi <= LimiteInteressiAltriImmobili && LimiteInteressiAltriImmobili - interessi < codice8)
        t.Avviso(testoInteressi);
    const double t20 = SommaCodice(20), t61 = SommaCodice(61);
    if (t20 > 0 && t20 + t61 > 30000)
        t.Avviso(p.Righi8_13 + QStringLiteral(": Codici 20 e 61 somma superiore ad euro 30.000. Verranno ricondotti al limite consentito"));
    const double t36 = SommaCodice(36), t38 = SommaCodice(38), t39 = SommaCodice(39);
    if (t36 + t38 > 750)
        t.Avviso(p.Righi8_13 + QStringLiteral(": Codici 36 e 38 somma superiore ad euro 750. Verranno ricondotti al limite consentito"));
    if (t36 + t38 + t39 > 1291)
        t.Avviso(p.Righi8_13 +
                 QStringLiteral(": Codici 36, 38 e 39 somma superiore ad euro 1.291. Verranno ricondotti al limite consentito"));
    VerificaLimiteMaterna(t);
    VerificaLimiteSpeseSportive(t);
    VerificaLimiteAsiloNido(t);
    VerificaLimiteMusica(t);
    VerificaLimiteAbitazioniInLocazione(t);
    for (const TRigoSpesa& r : RighiSpesa())
        VerificaCodiceSenzaImporto(t, 8, S(r.Codice), F(r.Spesa), F(r.Ammesso));
    VerificaCodiceFiscaleImporto(t, p.Rigo22, CodiceFiscaleRigo22, AssegnoRigo22);
    VerificaCodiceSenzaImporto(t, 26, S(CodiceRigo26), F(SpesaRigo26), F(DeducibileRigo26));
    if (TotaleCodiceRigo26(QStringLiteral("6"), false, false).Totale +
            TotaleCodiceRigo26(QStringLiteral("13"), false, false).Totale >
        LimiteRigo26Codici6e13)
        t.Avviso(p.Rigo26 + QStringLiteral(": Codici 6 e 13 somma superiore ad euro 3.615. Verranno ricondotti al limite consentito"));
    if (NumeroElemento() == 1)
        VerificaPrevidenzaComplementare(t);
    VerificaCodiceFiscaleImporto(t, p.Rigo34, CodiceFiscaleRigo34, ImportoRigo34);
    const QString tipo = S(TipoInvestimento);
    // An empty company kind converts to 0, so missing and zero are caught by the same test.
    if ((tipo == u"1" || tipo == u"2" || tipo == u"3") && (F(Investimento) == 0 || S(TipoSocieta).toInt() == 0))
        t.Errore(p.Rigo80 + QStringLiteral(": Con codice 1 o 2 o 3 le colonne 3 e 4 sono obbligatorie"));
    if (F(DetrazioneRigo80) < F(InteressiRigo80))
        t.Errore(p.Rigo80 + QStringLiteral(": Interessi maggiori della detrazione"));
    VerificaCodiceSenzaImporto(t, 83, S(CodiceRigo83), F(ImportoRigo83), F(AmmessoRigo83));
    return t.Mostra();
}

// ---- Init and entries ----
void Init() {
    // An element is never duplicated: its lists and its key belong to it alone.
    AbilitaBottoniMaskForm({7}, false);
    SetStatoSezioni({3, 4}, csCompressa, vsVisibile, tsTitoloVisibile);
    // The button is added for every model, but GestioneCampo reacts to it for model 730 alone.
    AddMaskEditButton(SpeseRigo4, TastoBottoneCampo, ImmagineRipresa, QStringLiteral("Ripresa anno precedente"));
    // The empty-list picture is just the starting one; Ripresa replaces it when an element is
    // loaded, according to the rows found.
    for (const TRigoSpesa& r : RighiSpesa())
        if (r.Numero <= UltimoRigoSpesa())
            AddMaskEditButton(r.Spesa, TastoBottoneCampo, ImmagineDistintaVuota, QStringLiteral("Rigo ") + QString::number(r.Numero),
                              true, QStringLiteral("Distinta"));
    if (Modello730()) {
        QList<int> nascosti;
        // Mask numbers of the fields that model 730 does not show. Renumbering the mask would
        // require these ranges to be revised.
        for (int id = 132; id <= 140; ++id)
            nascosti << id;
        for (int id = 183; id <= 189; ++id)
            nascosti << id;
        nascosti << 195 << 196 << 198 << 199 << 200 << 201;
        SetMaskVisible(nascosti, false, false);
    } else {
        SetStatoSezioni({8}, csCompressa, vsNascosta, tsTitoloVisibile);
    }
    // Hidden from the user, yet passed to every list function as the field that ties the lists to
    // this element.
    SetMaskVisible({ChiaveDistinte}, false);
}

// Every model code but "730" reads the section's own layout.
bool ImpostaLayout() {
    if (!Modello730())
        SetFileMSKRes(IdResRP, FileMSKQuadroRP);
    return true;
}

// Builds the descriptor for both uses. The window and the recompute differ only in the version
// text of the ZOV variant, and all routines are shared, so a change to a routine affects both.
TDescrittoreQuadro CreaDescrittore(bool Ricalcolo) {
    TDescrittoreQuadro d;
    d.IdRes = IdResRP;
    d.Varianti = {{SiglaZOV, QString::fromLatin1(Ricalcolo ? "23.3.24" : "25.4.9"), {19}, 10},
                  {Sigla730, QStringLiteral("17.1.22"), {13}, 6}};
    d.NumeroDispatcher = 109;
    // The layout must be set before the mask is built from it, hence a preliminary step.
    // RicalcolaQuadroRP also calls it directly.
    d.PrePassi = ImpostaLayout;
    d.RicalcoloConVersione = true;
    d.Routine.Init = Init;
    d.Routine.GestioneCampo = GestioneCampo;
    d.Routine.Ripresa = Ripresa;
    d.Routine.Calcolo = Calcolo;
    d.Routine.ControlloSalvataggio = ControlloSalvataggio;
    d.Routine.DopoScrittura = CalcolaDistinteMutui;
    // Replaces the whole state with its defaults, Letto included, so the next Ripresa reads the
    // return again.
    d.AzzeraStato = [] { Stato = TStatoRP(); };
    return d;
}

const TDescrittoreQuadro& DescrittoreRicalcolo() {
    static const TDescrittoreQuadro d = CreaDescrittore(true);
    return d;
}

} // namespace
} // namespace LocaliQuadroRP

const TDescrittoreQuadro& DescrittoreQuadroRP() {
    using namespace LocaliQuadroRP;
    // Created at the first call and kept until the program ends, so the reference stays valid for
    // the callers.
    static const TDescrittoreQuadro d = CreaDescrittore(false);
    return d;
}

bool ApriQuadroRP() {
    return ApriQuadro(DescrittoreQuadroRP());
}

bool RicalcolaQuadroRP(double A, double B, double C, double D, double E) {
    using namespace LocaliQuadroRP;
    // Stored before the recompute starts, because Ripresa looks for them at each element. A and B
    // are the two land incomes, C the total income, D the RN4 amount and E the gross tax. All five
    // are doubles, so swapped arguments would compile without a warning.
    ValoriRN = {PrgConf.CurrDich.CodFiscEsteso, A, B, C, D, E};
    return ImpostaLayout() && RicalcolaQuadro(DescrittoreRicalcolo());
}
