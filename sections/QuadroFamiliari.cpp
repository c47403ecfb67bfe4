/*
 * Works out the tax deductions for a taxpayer's dependants and runs the mask where they are
 * entered. Pure functions turn months, shares and the reference income into amounts; a second
 * layer reads the stored elements of a return, and the mask layer replaces the stored copy of the
 * element on screen with what is typed there. The ripresa must come before the calcolo: it takes
 * the income from RN, refreshes the child counts that set the children's ceiling, and leaves in
 * the shared state a flag that stops the calcolo when RN could not be read. On save the checks
 * first empty the lines without a relation, then test the rest. After the save the stored rows are
 * read again to compare foster children and the months claimed in other returns.
 */
#include "sections/QuadroFamiliari.h"

#include "database/definizioni/LibResUtils.h"
#include "database/sessione/LibDB.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibCodiceFiscale.h"
#include "framework/LibEccezioni.h"
#include "framework/LibGlobals.h"
#include "framework/LibUtilsMessaggi.h"
#include "framework/LibVer.h"
#include "masks/LibMaskForm.h"
#include "masks/LibMaskFormCampi.h"
#include "sections/LibModuloQuadro.h"
#include "taxpayers/LibAnagraficaUnica.h"
#include "taxpayers/LibDatiDichiarante.h"

#include <QDate>
#include <QSet>
#include <cmath>

namespace LocaliQuadroFamiliari {
namespace {

constexpr int MesiAnno = 12;

// The last two digits of a four-digit year text.
int DueCifre(const char* Anno) {
    // "2024" gives 24; a text that is no number converts to 0 and so gives 0.
    return QByteArrayView(Anno).toInt() % 100;
}

// Halves go away from zero: 2/3 becomes 0.6667.
double Arrotonda4(double Valore) {
    return std::round(Valore * 10000) / 10000;
}

// "0" for none, else the months on two digits.
QString TestoMesi(int Mesi) {
    // 3 gives "03", which LeggiMesi reads back as 3. A count outside 1 to 12, such as the 13 that
    // a missing birth month produces, also falls to "0".
    return Mesi >= 1 && Mesi <= MesiAnno ? QStringLiteral("%1").arg(Mesi, 2, 10, QLatin1Char('0')) : QStringLiteral("0");
}

// 0 is valid: it means no months, not an error.
bool MesiValidi(int Mesi) {
    return Mesi >= 0 && Mesi <= MesiAnno;
}

// The disabled child "D" counts as a child wherever "F" does; "A" does not. The match is exact, so
// the text must come without blanks.
bool Figlio(const QString& Relazione) {
    return Relazione == u"F" || Relazione == u"D";
}

// The children's coefficient: the share of the income below the ceiling, which rises by 15,000
// for each child over the first, cut (not rounded) to four decimals. No income gives 1 and a
// negative one more: both count 0, or a negative income would raise the deduction.
double CoefficienteFigli(double Reddito, int FigliMag21) {
    // Without a child over 21 there is no ceiling to work with: the formula below would lower it
    // to 80,000.
    if (FigliMag21 <= 0)
        return 0;
    // Two children raise the ceiling to 110,000; an income of 50,000 then gives 60,000 / 110,000 =
    // 0.54545, cut to 0.5454.
    const double tetto = 95000.0 + 15000.0 * (FigliMag21 - 1);
    const double q = double(TroncaDecimali(4, (tetto - Reddito) / tetto));
    // An income over the ceiling makes the quotient negative and gives 0. Since the test follows
    // the cut, an income of 1 gives 0.9999 and keeps its deduction; rounded, it would reach 1 and
    // lose it.
    return q < 0 || q >= 1 ? 0 : q;
}

// The other dependants' coefficient, rounded to four decimals; 0 where the children's is.
double CoefficienteAltri(double Reddito) {
    // An income of 30,000 gives 50,000 / 80,000 = 0.625.
    const double q = (80000.0 - Reddito) / 80000.0;
    // The limits are tested before the rounding, so a very small positive income may round up to a
    // full 1 and still count.
    return q <= 0 || q >= 1 ? 0 : Arrotonda4(q);
}

// The whole amount added to the spouse deduction in the middle income bands.
double MaggiorazioneConiuge(double Reddito) {
    // Each band is open below and closed above: 29,000 gives nothing, 29,200 still gives 10 and
    // 29,201 gives 20.
    if (Reddito > 29000 && Reddito <= 29200)
        return 10;
    if (Reddito > 29200 && Reddito <= 34700)
        return 20;
    if (Reddito > 34700 && Reddito <= 35000)
        return 30;
    if (Reddito > 35000 && Reddito <= 35100)
        return 20;
    if (Reddito > 35100 && Reddito <= 35200)
        return 10;
    return 0;
}

} // namespace
} // namespace LocaliQuadroFamiliari

// Three outcomes: blank is 0, a readable count from 0 to 12 is itself, and everything else is no
// value. The caller picks the fallback: most count an unreadable text as 0, while the check on the
// months over 21 counts it as 13 so that it is reported.
std::optional<int> LeggiMesi(QStringView Testo) {
    using namespace LocaliQuadroFamiliari;
    const QStringView t = Testo.trimmed();
    if (t.isEmpty())
        return 0;
    // Two characters are enough for 12, so "012" is refused too; the limit also keeps the
    // conversion below from overflowing.
    if (t.size() > 2)
        return std::nullopt;
    // isDigit also accepts digits of other scripts; the second test leaves just 0 to 9. Signs are
    // refused here as well.
    for (QChar c : t)
        if (!c.isDigit() || c.unicode() > u'9')
            return std::nullopt;
    const int mesi = t.toInt();
    // "13" to "99" get through the digit test and are refused here.
    return MesiValidi(mesi) ? std::optional<int>(mesi) : std::nullopt;
}

// Blank is 0, as for the months, so a caller that must tell a missing share from a zero one has to
// look at the text itself.
std::optional<double> LeggiPercentuale(QStringView Testo) {
    QString t = Testo.trimmed().toString();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    if (t.isEmpty())
        return 0.0;
    bool ok = false;
    const double p = t.toDouble(&ok);
    return ok && p >= 0 && p <= 100 ? std::optional<double>(p) : std::nullopt;
}

// Gives the months of the tax year in which the person is over 21, as mask text. A code without a
// readable birth year gives "0".
QString CalcolaMesiOltre21Anni(QStringView CodiceFiscale) {
    using namespace LocaliQuadroFamiliari;
    const TNascitaCodiceFiscale nascita = LeggiNascitaCodiceFiscale(CodiceFiscale);
    if (nascita.Anno < 0)
        return TestoMesi(0);
    // Years are compared on two digits, as the code carries them. With a tax year of 2023 this is
    // 23, and anno21 becomes 2.
    const int annoImposta = DueCifre(AnnoPrecedente);
    // Born in the year that turns 21 in the tax year: from the birth month on.
    const int anno21 = annoImposta - 21;
    // The full year is the starting value and stands for the birth years the two cases below do
    // not catch: those before anno21 and those above the tax year, which belong to the previous
    // century. With 23, both 01 and 85 give 12.
    int mesi = MesiAnno;
    // With 23, birth years 03 to 23 have not turned 21 yet and give no months.
    if (nascita.Anno > anno21 && nascita.Anno <= annoImposta)
        mesi = 0;
    else if (nascita.Anno == anno21)
        mesi = std::min(MesiAnno + 1 - nascita.Mese, MesiAnno);
    return TestoMesi(mesi);
}

// Gives the most months a person can have been dependent in the year before AnnoApplicazione.
// LimitaMesiAllaNascita uses it as a ceiling for the typed months.
QString CalcolaMesiDallaNascita(QStringView CodiceFiscale) {
    using namespace LocaliQuadroFamiliari;
    // A code of any other length allows no months, while one of 16 characters with an unreadable
    // year goes on and gets the full 12.
    if (CodiceFiscale.size() != 16)
        return TestoMesi(0);
    const TNascitaCodiceFiscale nascita = LeggiNascitaCodiceFiscale(CodiceFiscale);
    // With an application year of 2024 this is true for the birth year 23.
    const bool natoNellAnno = nascita.Anno >= 0 && nascita.Anno + 1 == DueCifre(AnnoApplicazione);
    // A birth in October leaves 13 - 10 = 3 months, "03". A month of 0 would make 13, which
    // TestoMesi turns into "0".
    return TestoMesi(natoNellAnno ? MesiAnno + 1 - nascita.Mese : MesiAnno);
}

// Three income bands, each with its own formula, all in proportion to the months. The child with
// code "C" uses it too, with its months over 21 in place of the spouse's.
double CalcolaDetrazioneConiuge(int Mesi, double Reddito) {
    using namespace LocaliQuadroFamiliari;
    // A zero or negative income gives no deduction, so a reference income that was raised to 0
    // yields nothing here.
    if (Mesi <= 0 || Mesi > MesiAnno || Reddito <= 0 || Reddito > 80000)
        return 0;
    const double mesi = Mesi;
    // An income of 7,500 for 12 months gives 800 - 110 * 0.5 = 745.
    if (Reddito <= 15000)
        return (800 - 110 * Arrotonda4(Reddito / 15000)) * mesi / MesiAnno;
    // The increase is not scaled by the months: an income of 30,000 for 6 months gives 345 + 20 =
    // 365.
    if (Reddito <= 40000)
        return mesi * 690 / MesiAnno + MaggiorazioneConiuge(Reddito);
    // From 690 at 40,000 the amount falls evenly to nothing at 80,000: an income of 60,000 gives
    // 0.5, so 345 for a full year.
    const double q = Arrotonda4((80000 - Reddito) / 40000);
    return q > 0 ? 690 * q * mesi / MesiAnno : 0;
}

// Returns the amount before the income is considered (Nominale) and the amount due after it, under
// Figli or Altri by relation. A line that cannot be valued returns the default result, so that one
// bad line does not spoil the totals.
TDetrazioneRigo CalcolaDetrazioneFamiliare(const TRigoFamiliare& Rigo, double Reddito, int FigliMag21) {
    using namespace LocaliQuadroFamiliari;
    TDetrazioneRigo d;
    // The share test is written as a negation so that a value that is not a number is refused too:
    // every comparison with it is false.
    if (!MesiValidi(Rigo.Mesi) || !MesiValidi(Rigo.MesiMag21) || !(Rigo.Percentuale >= 0 && Rigo.Percentuale <= 100))
        return d;
    // Another dependant is valued on the months of dependence, not on those over 21. 12 months at
    // 50 % give 375, and an income of 30,000 brings that to 375 * 0.625 = 234.375.
    if (Rigo.Relazione == u"A") {
        d.Nominale = Rigo.Mesi / double(MesiAnno) * 750 * Rigo.Percentuale / 100;
        d.Altri = d.Nominale * CoefficienteAltri(Reddito);
        return d;
    }
    if (!Figlio(Rigo.Relazione))
        return d;
    // One coefficient for the whole return: the ceiling depends on how many children are over 21,
    // not on the line being valued.
    const double q = CoefficienteFigli(Reddito, FigliMag21);
    if (!Rigo.ConiugeAssente) {
        // 6 months over 21 at 50 % give 950 / 2 * 0.5 = 237.50, before the coefficient.
        d.Nominale = Rigo.Percentuale != 0 ? 950.0 * Rigo.MesiMag21 / MesiAnno * Rigo.Percentuale / 100 : 0;
        d.Figli = d.Nominale * q;
        return d;
    }
    // Without a spouse the child takes whichever is larger: its own deduction in full or the
    // spouse's for the same months.
    d.Nominale = 950.0 * Rigo.MesiMag21 / MesiAnno;
    // For a single child, 12 months and an income of 40,000, the child's own deduction is 950 *
    // 0.5789 = 549.96 and the spouse's 690, so 690 is taken. Nominale keeps the 950, and the share
    // plays no part in this case.
    d.Figli = std::max(d.Nominale * q, CalcolaDetrazioneConiuge(Rigo.MesiMag21, Reddito));
    return d;
}

// ---- The dependants of a return as stored ----

namespace LocaliQuadroFamiliari {
namespace {

constexpr int PrimoRigo = 2;
constexpr int UltimoRigo = 5;
const QString SiglaZOV = QStringLiteral("ZOV");

bool Figlio(const TRigoElemento& Rigo) {
    return Figlio(Rigo.Relazione);
}

// Stored months that cannot be read count as none, so that counts and totals can go on.
int Mesi(const QString& Testo) {
    return LeggiMesi(Testo).value_or(0);
}

// The column of line Rigo (2 to 5) ending in Suffisso ("001" relation, "004" code, ...).
QString ColonnaRigo(int Rigo, const char* Suffisso) {
    return QStringLiteral("gd00") + QString::number(Rigo) + QLatin1String(Suffisso);
}

// The columns read for each line. LeggiElementiFamiliari selects exactly these and then reads them
// by name, so a new column has to be added both here and there.
const char* const SuffissiRigo[] = {"001", "004", "005", "a07", "b07", "008", "010"};

QString TabellaFamiliari() {
    return GetNomeTabellaDaIdRes(IdResFamiliari);
}

// A stored number as the mask would show it: empty for none.
QString TestoNumero(const QVariant& Valore) {
    // Keeping null as an empty text tells a missing share from a stored 0. The decimal point this
    // writes, as in "33.5", is accepted by LeggiPercentuale.
    return Valore.isNull() || Valore.toString().isEmpty() ? QString() : QString::number(Valore.toDouble());
}

// The trimming matters: codes and single letters are compared exactly afterwards, and a padded
// column would not match.
QString Testo(TDataSet* Q, const QString& Colonna) {
    return GetValoreCampo(Q, Colonna, QString(), true, varString).toString().trimmed();
}

} // namespace
} // namespace LocaliQuadroFamiliari

// A child repeated on several elements counts once, by its code. Children without a code cannot be
// matched, so they are left out of the first count, where the foster children stand for them, and
// count one per line in the second. One code on two elements plus a line without a code, all with
// months over 21, gives 1 and 2.
TConteggioFigli ContaFigli(const QList<TElementoFamiliari>& Elementi) {
    using namespace LocaliQuadroFamiliari;
    QSet<QString> figli, figliMag21;
    int senzaCodiceMag21 = 0;
    for (const TElementoFamiliari& e : Elementi)
        for (const TRigoElemento& r : e.Righi) {
            if (!Figlio(r))
                continue;
            if (!r.CodFisc.isEmpty())
                figli.insert(r.CodFisc);
            // From here on the line matters just for the ceiling, which rises with the children
            // who have months over 21.
            if (Mesi(r.MesiMag21) == 0)
                continue;
            if (r.CodFisc.isEmpty())
                ++senzaCodiceMag21;
            else
                figliMag21.insert(r.CodFisc);
        }
    return {int(figli.size()), int(figliMag21.size()) + senzaCodiceMag21};
}

// No value means the read failed; a return without dependants gives an empty list. Callers rely on
// the difference: failure skips their checks, an empty list does not.
std::optional<QList<TElementoFamiliari>> LeggiElementiFamiliari(const QString& Key1) {
    using namespace LocaliQuadroFamiliari;
    QStringList colonne = {QStringLiteral("key2"), QStringLiteral("gd001001"), QStringLiteral("gd001004"),
                           QStringLiteral("gd001005"), QStringLiteral("nfigliaff")};
    for (int rigo = PrimoRigo; rigo <= UltimoRigo; ++rigo)
        for (const char* suffisso : SuffissiRigo)
            colonne << ColonnaRigo(rigo, suffisso);
    // The order by key2 puts the lowest element first, and ControllaFamiliari takes the foster
    // children from the front of this list.
    const TQueryAperta q(EseguiQuery(SQLSelect(colonne) + SQLFrom(TabellaFamiliari()) +
                                     SQLWhere(SQLConfrontoStr(QStringLiteral("key1"), 0, Key1)) +
                                     SQLOrderBy({QStringLiteral("key2")})));
    if (!q)
        return std::nullopt;
    QList<TElementoFamiliari> elementi;
    for (q->First(); !q->Eof(); q->Next()) {
        TElementoFamiliari e;
        e.Key1 = Key1;
        e.Numero = GetValoreCampo(q, QStringLiteral("key2"), 0, true, varInteger).toInt();
        e.Coniuge = Testo(q, QStringLiteral("gd001001"));
        e.CodFiscConiuge = Testo(q, QStringLiteral("gd001004"));
        e.MesiConiuge = Testo(q, QStringLiteral("gd001005"));
        e.FigliAffido = Testo(q, QStringLiteral("nfigliaff"));
        for (int rigo = PrimoRigo; rigo <= UltimoRigo; ++rigo) {
            TRigoElemento& r = e.Righi[rigo - PrimoRigo];
            r.Relazione = Testo(q, ColonnaRigo(rigo, "001"));
            r.CodFisc = Testo(q, ColonnaRigo(rigo, "004"));
            r.Mesi = Testo(q, ColonnaRigo(rigo, "005"));
            // Read as a variant, with no default number, so that TestoNumero can still see a null.
            r.Percentuale = TestoNumero(GetValoreCampo(q, ColonnaRigo(rigo, "a07"), QVariant(), true, varVariant));
            r.ConiugeAssente = Testo(q, ColonnaRigo(rigo, "b07"));
            r.Affidamento = Testo(q, ColonnaRigo(rigo, "008"));
            r.MesiMag21 = Testo(q, ColonnaRigo(rigo, "010"));
        }
        elementi << e;
    }
    return elementi;
}

// Adds up the months claimed for one person over every return in the table, each line weighted by
// its share. Two returns with 12 months at 50 % make 12, which is allowed; 12 at 100 % and 12 at
// 50 % make 18.
std::optional<TMediaPonderata> LeggiMediaPonderata(const QString& CodFisc) {
    using namespace LocaliQuadroFamiliari;
    QStringList colonne = {QStringLiteral("key1")};
    QStringList condizioni;
    for (int rigo = PrimoRigo; rigo <= UltimoRigo; ++rigo) {
        colonne << ColonnaRigo(rigo, "004") << ColonnaRigo(rigo, "005") << ColonnaRigo(rigo, "a07")
                << ColonnaRigo(rigo, "b07");
        // The person may stand on any of the four lines, hence one condition for each, joined by
        // "or".
        condizioni << SQLConfrontoStr(ColonnaRigo(rigo, "004"), 0, CodFisc);
    }
    const TQueryAperta q(EseguiQuery(SQLSelect(colonne) + SQLFrom(TabellaFamiliari()) +
                                     SQLWhere(condizioni.join(QStringLiteral(" or "))) +
                                     SQLOrderBy({QStringLiteral("key1"), QStringLiteral("key2")})));
    if (!q)
        return std::nullopt;
    TMediaPonderata m;
    for (q->First(); !q->Eof(); q->Next()) {
        m.Dichiarazioni << Testo(q, QStringLiteral("key1"));
        for (int rigo = PrimoRigo; rigo <= UltimoRigo; ++rigo) {
            // A row is selected when one of its lines matches; the other lines belong to other
            // people and must not add their months.
            if (Testo(q, ColonnaRigo(rigo, "004")) != CodFisc)
                continue;
            const int mesi = Mesi(Testo(q, ColonnaRigo(rigo, "005")));
            const double quota = GetValoreCampo(q, ColonnaRigo(rigo, "a07"), 0.0, true, varDouble).toDouble();
            // A share outside 0 to 100 cannot be a part of the months: it adds nothing.
            const bool quotaValida = quota >= 0 && quota <= 100;
            // With code "C" the share is 0 by rule, so the months count in full instead of
            // vanishing.
            m.Mesi += Testo(q, ColonnaRigo(rigo, "b07")) == u"C" ? mesi : quotaValida ? mesi * quota / 100 : 0;
        }
    }
    return m;
}

// Informs and does not stop anything: it returns no result, and a failed read or a total within 12
// months passes in silence.
void ControllaMediaPonderata(const QString& CodFisc) {
    using namespace LocaliQuadroFamiliari;
    if (CodFisc.isEmpty())
        return;
    const std::optional<TMediaPonderata> m = LeggiMediaPonderata(CodFisc);
    if (!m || m->Mesi <= MesiAnno)
        return;
    const QString aCapo = QStringLiteral("\r\n");
    QString testo = QStringLiteral("Attenzione") + aCapo + aCapo + QStringLiteral("La media ponderata dei mesi a carico di: ") +
                    aCapo + CodFisc + aCapo + QStringLiteral("su tutte le dichiarazioni presenti ") + aCapo +
                    QStringLiteral("in archivio supera i 12 mesi. ") + aCapo +
                    QStringLiteral("Verificare il prospetto dei familiari delle seguenti dichiarazioni: ") + aCapo;
    for (const QString& key1 : m->Dichiarazioni)
        testo += aCapo + key1;
    ViewMessaggioStr(testo, {}, mtInformation);
}

// ---- The mask ----

namespace LocaliQuadroFamiliari {
namespace {

// The mask's command button that would copy an element: an element holds one spouse line.
constexpr int BottoneDuplica = 7;
const QString TabellaLavoro = QStringLiteral("#Familiari");

// What the ripresa found and the calcolo reads, started again for every mask.
struct TStatoFamiliari {
    // RN could not be read: the calcolo must not run on a reference income it did not take.
    bool RipresaFallita = false;
};
TStatoFamiliari Stato;

// The text comes as typed, blanks included; callers that test for emptiness trim it themselves.
QString Campo(int Rigo, TCampoRigo C) {
    return GetMaskString(IdMaskCampoRigo(Rigo, C));
}

int MesiCampo(int IdMask) {
    return LeggiMesi(GetMaskString(IdMask)).value_or(0);
}

// A number below 1 counts as the first element, the one that holds the spouse, the income and the
// foster children.
int NumeroElemento() {
    return std::max(GetMaskInteger(IdMaskElemento), 1);
}

// Gives the element on screen the same shape as a stored one, so that counts and checks treat both
// alike. Shares stay as typed and may carry a comma.
TElementoFamiliari ElementoMaschera() {
    TElementoFamiliari e;
    e.Key1 = PrgConf.CurrDich.CodFiscEsteso;
    e.Numero = NumeroElemento();
    e.Coniuge = GetMaskString(IdMaskConiuge).trimmed();
    e.CodFiscConiuge = GetMaskString(IdMaskCodFiscConiuge).trimmed();
    e.MesiConiuge = GetMaskString(IdMaskMesiConiuge).trimmed();
    e.FigliAffido = GetMaskString(IdMaskFigliAffido).trimmed();
    for (int rigo = PrimoRigo; rigo <= UltimoRigo; ++rigo) {
        TRigoElemento& r = e.Righi[rigo - PrimoRigo];
        r.Relazione = Campo(rigo, crRelazione).trimmed();
        r.CodFisc = Campo(rigo, crCodFisc).trimmed();
        r.Mesi = Campo(rigo, crMesi).trimmed();
        r.Percentuale = Campo(rigo, crPercentuale).trimmed();
        r.ConiugeAssente = Campo(rigo, crConiugeAssente).trimmed();
        r.Affidamento = Campo(rigo, crAffidamento).trimmed();
        r.MesiMag21 = Campo(rigo, crMesiMag21).trimmed();
    }
    return e;
}

// The return's stored elements other than the mask's, followed by the mask's.
std::optional<QList<TElementoFamiliari>> ElementiConMaschera() {
    std::optional<QList<TElementoFamiliari>> elementi = LeggiElementiFamiliari(PrgConf.CurrDich.CodFiscEsteso);
    if (!elementi)
        return std::nullopt;
    const int numero = NumeroElemento();
    // The stored copy of the element on screen goes out first: otherwise the edited lines would
    // count beside their old version. The mask's element is appended last, so this list is not in
    // number order and element 1 must be looked up by its number.
    elementi->removeIf([numero](const TElementoFamiliari& e) { return e.Numero == numero; });
    elementi->append(ElementoMaschera());
    return elementi;
}

// Fields 135 and 137 from the children of every element; 0 when the elements cannot be read.
void AggiornaConteggiFigli() {
    const std::optional<QList<TElementoFamiliari>> elementi = ElementiConMaschera();
    const TConteggioFigli n = elementi ? ContaFigli(*elementi) : TConteggioFigli{};
    // The foster children are kept in the first element.
    int affido = 0;
    if (elementi)
        for (const TElementoFamiliari& e : *elementi)
            if (e.Numero == 1)
                affido = e.FigliAffido.toInt();
    // Children with a code plus the foster children: two codes and one foster child give 3.
    SetMaskString(IdMaskNumeroFigli, QString::number(n.Figli + affido));
    // CalcoloFamiliari takes this count from the field to set the children's ceiling, so it has to
    // be refreshed before the calcolo.
    SetMaskString(IdMaskFigliMag21, QString::number(n.FigliMag21));
}

// The birth date a code gives (years up to the return's in the 2000s); none when it gives none.
QDate DataNascita(const QString& CodFisc) {
    const TNascitaCodiceFiscale n = LeggiNascitaCodiceFiscale(CodFisc);
    // A code can give a year without a usable month or day; no date is better than a wrong one,
    // since the dates decide who is the oldest child.
    if (n.Anno < 0 || n.Mese == 0 || n.Giorno < 0)
        return {};
    // With a return of 2024, year 24 becomes 2024 and 25 becomes 1925.
    const int anno = n.Anno + (n.Anno <= DueCifre(AnnoApplicazione) ? 2000 : 1900);
    // The code adds 40 to the day of a woman's birth: 45 is the 5th. A day the month does not have
    // gives an invalid date, which the caller must test.
    return QDate(anno, n.Mese, n.Giorno > 40 ? n.Giorno - 40 : n.Giorno);
}

// ---- Ripresa and calcolo ----

// The reference income from RN, less its deductible charges, plus the substitute-tax income of RS
// taxed ordinarily; with no RN row the field keeps its value. A failed read of RN stops here.
bool RipresaReddito() {
    const QString tabella = GetNomeTabellaDaIdRes(IdResRN());
    // Without a table name no query is run, and the null result takes the same way out as a failed
    // one.
    const TQueryAperta q(tabella.isEmpty() ? nullptr
                                           : EseguiQuery(SQLSelect({QStringLiteral("n1_1_12"), QStringLiteral("n2")}) +
                                                         SQLFrom(tabella) +
                                                         SQLWhere(SQLConfrontoStr(QStringLiteral("key1"), 0,
                                                                                  PrgConf.CurrDich.CodFiscEsteso))));
    if (!q) {
        if (tabella.isEmpty())
            ViewMessaggioStr(QStringLiteral("Quadro RN non disponibile: reddito di riferimento non ripreso"), {}, mtError);
        return false;
    }
    // No RN row is not a failure: the calcolo may run on the income already in the field.
    if (q->IsEmpty())
        return true;
    // The substitute-tax income of RS taxed ordinarily, net of its deducted part.
    const double rs = recuperoRS03710_12() - recuperoRS037022_23();
    const double reddito = GetValoreCampo(q, QStringLiteral("n1_1_12"), 0.0, true, varDouble).toDouble() + rs -
                           GetValoreCampo(q, QStringLiteral("n2"), 0.0, true, varDouble).toDouble();
    // A negative income is brought up to 0. With 30,000 of income, 2,000 from RS and 1,000 of
    // charges the field gets 31,000.
    SetMaskFloat(IdMaskReddito, std::max(reddito, 0.0));
    return true;
}

void RipresaFamiliari() {
    // RN is read for this one program code; elsewhere the flag stays false and the income in the
    // field is left alone.
    Stato.RipresaFallita = PrgConf.AppInfo.Sigla == SiglaZOV && !RipresaReddito();
    // After a failed read the counts are not touched either, so the mask keeps the values it had.
    if (!Stato.RipresaFallita)
        AggiornaConteggiFigli();
}

// A line's months are never more than the months since the birth its code gives.
void LimitaMesiAllaNascita(int Rigo) {
    // A child born in October of the year before the application year allows 3 months: a typed 12
    // becomes "03". A code that is not 16 characters long allows none and brings the months to
    // "0".
    const QString codice = Campo(Rigo, crCodFisc);
    if (codice.isEmpty())
        return;
    const QString dallaNascita = CalcolaMesiDallaNascita(codice);
    if (MesiCampo(IdMaskCampoRigo(Rigo, crMesi)) > LeggiMesi(dallaNascita).value_or(0))
        SetMaskString(IdMaskCampoRigo(Rigo, crMesi), dallaNascita);
}

// Code "C" only with a share of 0; the 100 % foster box only with a share of 100 or code "C".
void CoerenzaRigo(int Rigo) {
    // The order counts: the foster box is judged by the code left after the first step. A share of
    // 50 with code "C" loses the code, and then the box too.
    const double percentuale = GetMaskFloat(IdMaskCampoRigo(Rigo, crPercentuale));
    if (!Campo(Rigo, crConiugeAssente).isEmpty() && percentuale != 0)
        SetMaskString(IdMaskCampoRigo(Rigo, crConiugeAssente), QString());
    if (percentuale != 100 && Campo(Rigo, crConiugeAssente) != u"C")
        SetMaskString(IdMaskCampoRigo(Rigo, crAffidamento), QString());
}

// The values go in by position, and the two month counts are both integers: a change in the order
// of the fields of TRigoFamiliare would swap them without an error.
TRigoFamiliare RigoMaschera(int Rigo) {
    return {Campo(Rigo, crRelazione), MesiCampo(IdMaskCampoRigo(Rigo, crMesi)),
            MesiCampo(IdMaskCampoRigo(Rigo, crMesiMag21)), Campo(Rigo, crConiugeAssente) == u"C",
            GetMaskFloat(IdMaskCampoRigo(Rigo, crPercentuale))};
}

// Corrects the typed lines first, then values them from the fields, so a second run on the same
// input gives the same result.
void CalcoloFamiliari() {
    if (Stato.RipresaFallita)
        return;
    // The spouse belongs to the first element. Emptying the fields on the others before the
    // deduction is worked out makes it 0 there, so that it counts once per return.
    if (NumeroElemento() > 1)
        ClearMaskFieldsRange(IdMaskConiuge, IdMaskMesiConiuge);
    // A pass of its own, before any amount: RigoMaschera reads the fields again and must find the
    // corrected months and codes.
    for (int rigo = PrimoRigo; rigo <= UltimoRigo; ++rigo) {
        LimitaMesiAllaNascita(rigo);
        CoerenzaRigo(rigo);
    }
    const double reddito = GetMaskFloat(IdMaskReddito);
    SetMaskFloat(IdMaskDetrazioneConiuge, CalcolaDetrazioneConiuge(MesiCampo(IdMaskMesiConiuge), reddito));
    const int figliMag21 = GetMaskString(IdMaskFigliMag21).toInt();
    double figli = 0;
    double altri = 0;
    for (int rigo = PrimoRigo; rigo <= UltimoRigo; ++rigo) {
        const int campo = IdMaskDetrazioneRigo2 + rigo - PrimoRigo;
        const TRigoFamiliare r = RigoMaschera(rigo);
        // An empty line still writes its default amount, which wipes what an earlier calcolo left
        // in the field.
        const TDetrazioneRigo d = r.Relazione.isEmpty() ? TDetrazioneRigo{} : CalcolaDetrazioneFamiliare(r, reddito, figliMag21);
        // The line shows the amount before the income coefficient while the totals add the reduced
        // ones, so the lines do not add up to the totals.
        SetMaskFloat(campo, d.Nominale);
        figli += d.Figli;
        altri += d.Altri;
    }
    SetMaskFloat(IdMaskDetrazioneAltri, altri);
    SetMaskFloat(IdMaskDetrazioneFigli, figli);
}

// ---- Field handler ----

void ListaMesi(int IdMask) {
    // The lists are filled at each entry into a field; without the clearing the items would pile
    // up.
    ClearMaskItemsComboBox(IdMask);
    for (int mese = 1; mese <= MesiAnno; ++mese)
        AddMaskItemComboBox(IdMask, TestoMesi(mese), QString());
}

void ListaRelazioni(int IdMask, bool Altri) {
    ClearMaskItemsComboBox(IdMask);
    AddMaskItemComboBox(IdMask, QStringLiteral("F"), QStringLiteral("Figlio"));
    if (Altri)
        AddMaskItemComboBox(IdMask, QStringLiteral("A"), QStringLiteral("Altro"));
    AddMaskItemComboBox(IdMask, QStringLiteral("D"), QStringLiteral("Disabile"));
}

void ListaNumeroFigli(int IdMask) {
    ClearMaskItemsComboBox(IdMask);
    AddMaskItemComboBox(IdMask, QStringLiteral("0"), QStringLiteral("Nessun figlio"));
    AddMaskItemComboBox(IdMask, QStringLiteral("1"), QStringLiteral("1 figlio"));
    for (int n = 2; n <= 9; ++n)
        AddMaskItemComboBox(IdMask, QString::number(n), QStringLiteral("%1 figli").arg(n));
}

// Children's shares are one of the list; another dependant's any from 0 to 100.
void ListaPercentuale(int Rigo) {
    const int idMask = IdMaskCampoRigo(Rigo, crPercentuale);
    ClearMaskItemsComboBox(idMask);
    // The relation may have changed since the last visit, so the choice between list and range is
    // made anew at each entry.
    if (Figlio(Campo(Rigo, crRelazione))) {
        for (const char* p : {"0,0", "100", "50"})
            AddMaskItemComboBox(idMask, QLatin1String(p), QString());
    } else {
        SetMaskFloatRange(idMask, 0, 100);
    }
}

// The sex the day of a code gives: "M" for days 1 to 39, "F" above 40, none otherwise.
QString SessoCodice(const QString& CodFisc) {
    // Day 40 and a code without a readable day give no sex, and the comparison that uses it is
    // then skipped.
    const int giorno = LeggiNascitaCodiceFiscale(CodFisc).Giorno;
    return giorno >= 1 && giorno <= 39 ? QStringLiteral("M") : giorno > 40 ? QStringLiteral("F") : QString();
}

void ControllaSessoConiuge() {
    const QString sesso = SessoCodice(GetMaskString(IdMaskCodFiscConiuge).trimmed());
    // The taxpayer's sex is looked at after the registry lookup has succeeded; without it there is
    // nothing to compare. The message is a warning and does not refuse the code.
    if (!sesso.isEmpty() && GetAnagraficaUnica(PrgConf.CurrDich.CodFiscReale) && AUdati.Sesso == sesso)
        ViewMessaggioStr(QStringLiteral("Codice fiscale del coniuge e del dichiarante con lo stesso sesso."),
                         QStringLiteral("Attenzione"), mtWarning);
}

// A dependant's code may not give a birth in the return's own year.
void ControllaAnnoNascita(int IdMask) {
    const QString codice = GetMaskString(IdMask).trimmed();
    // A code whose birth year cannot be read does not match and passes without a message.
    if (!codice.isEmpty() && LeggiNascitaCodiceFiscale(codice).Anno == DueCifre(AnnoApplicazione)) {
        ViewMessaggioStr(QStringLiteral("Anno di nascita uguale all'anno solare"), {}, mtError);
        SetFocusMaskObj(IdMask);
    }
}

// A line's fields other than its relation are read-only while the relation is empty.
int RegolaRelazione(int Rigo) {
    // 1 makes the field read-only, 0 leaves it open: the value the field handler returns on entry.
    return Campo(Rigo, crRelazione).trimmed().isEmpty() ? 1 : 0;
}

// On entry it fills the field's list and says whether the field may be edited; on exit it empties
// or recounts what depends on the field. Other phases do nothing.
int GestioneCampoRigo(int Rigo, TCampoRigo C, TFaseCampo Fase) {
    const int idMask = IdMaskCampoRigo(Rigo, C);
    if (Fase == fcIngresso) {
        switch (C) {
        // The relation itself stays open in any case: it is the field that opens the rest of its
        // line.
        case crRelazione:
            ListaRelazioni(idMask, Rigo > PrimoRigo);
            return 0;
        case crMesi: case crMesiMag21:
            ListaMesi(idMask);
            return RegolaRelazione(Rigo);
        case crPercentuale:
            ListaPercentuale(Rigo);
            return RegolaRelazione(Rigo);
        case crConiugeAssente:
            ClearMaskItemsComboBox(idMask);
            AddMaskItemComboBox(idMask, QStringLiteral("C"), QStringLiteral("detrazione coniuge assente"));
            return RegolaRelazione(Rigo);
        case crAffidamento: {
            // The same condition as in CoerenzaRigo, so that the mask does not accept a tick the
            // calcolo would remove, with other dependants shut out as well. An unreadable share
            // gives no value and is not equal to 100.
            const bool ammesso = Campo(Rigo, crRelazione) != u"A" &&
                                 (LeggiPercentuale(Campo(Rigo, crPercentuale)) == 100.0 || Campo(Rigo, crConiugeAssente) == u"C");
            return ammesso ? RegolaRelazione(Rigo) : 1;
        }
        case crCodFisc:
            return RegolaRelazione(Rigo);
        }
        return 0;
    }
    if (Fase != fcUscita)
        return 0;
    if (C == crRelazione) {
        // A line without a relation is no child for ContaFigli, so the recount is right even
        // before the rest of the line is emptied.
        AggiornaConteggiFigli();
        // Empties everything between the code and the months over 21, which holds as long as the
        // fields of a line are numbered one after the other.
        if (Campo(Rigo, crRelazione).trimmed().isEmpty())
            ClearMaskFieldsRange(IdMaskCampoRigo(Rigo, crCodFisc), IdMaskCampoRigo(Rigo, crMesiMag21));
    } else if (C == crCodFisc) {
        // Checked as the registry card checks a code: the message says what is wrong at once.
        ControllaCodiceFiscale(Campo(Rigo, crCodFisc).trimmed(), {}, {}, false);
        ControllaAnnoNascita(idMask);
        // Children are counted by code, so a new or corrected code can change both counts.
        AggiornaConteggiFigli();
    }
    return 0;
}

int GestioneCampoFamiliari(int IdMask, int, TFaseCampo Fase) {
    if (IdMask >= IdMaskRelazioneRigo2 && IdMask < IdMaskCampoRigo(UltimoRigo + 1, crRelazione)) {
        const int scarto = IdMask - IdMaskRelazioneRigo2;
        return GestioneCampoRigo(PrimoRigo + scarto / CampiPerRigo, TCampoRigo(scarto % CampiPerRigo), Fase);
    }
    const bool coniugeAssente = GetMaskString(IdMaskConiuge).trimmed().isEmpty();
    switch (IdMask) {
    case IdMaskConiuge:
        // Unticking the spouse removes code and months, or the months would go on giving a
        // deduction.
        if (Fase == fcUscita && coniugeAssente)
            ClearMaskFieldsRange(IdMaskCodFiscConiuge, IdMaskMesiConiuge);
        return 0;
    case IdMaskCodFiscConiuge:
        // The sexes are compared for a code that passed its own check; one in error gets just that
        // message.
        if (Fase == fcUscita && !GetMaskString(IdMaskCodFiscConiuge).trimmed().isEmpty() &&
            ControllaCodiceFiscale(GetMaskString(IdMaskCodFiscConiuge).trimmed(), {}, {}, false))
            ControllaSessoConiuge();
        return Fase == fcIngresso && coniugeAssente ? 1 : 0;
    case IdMaskMesiConiuge:
        if (Fase != fcIngresso)
            return 0;
        ListaMesi(IdMaskMesiConiuge);
        return coniugeAssente ? 1 : 0;
    case IdMaskReddito:
        // The income is the same for the whole return and is editable on the first element alone.
        return Fase == fcIngresso && NumeroElemento() > 1 ? 1 : 0;
    // The foster children are an input of the recount. The other two fields are its results: what
    // is typed there is replaced on exit.
    case IdMaskNumeroFigli: case IdMaskFigliAffido: case IdMaskFigliMag21:
        if (Fase == fcIngresso)
            ListaNumeroFigli(IdMask);
        else if (Fase == fcUscita)
            AggiornaConteggiFigli();
        return 0;
    default:
        return 0;
    }
}

// ---- Checks before save ----

QString NomeRigo(int Rigo) {
    return QStringLiteral("Rigo ") + QString::number(Rigo);
}

// The decimals are dropped before the limit is applied, so 17.9 passes and 18 does not. A blank or
// zero share also passes here, since ControlliRighi reports it as missing.
bool PercentualeAltroAmmessa(const QString& Testo) {
    const std::optional<double> p = LeggiPercentuale(Testo);
    if (!p)
        return false;
    // Above 17 % a share divides the dependant among two to five people equally.
    if (std::trunc(*p) <= 17)
        return true;
    // These shares must match exactly: 33 and 34 pass, 33.5 does not.
    for (const double ammessa : {20.0, 25.0, 33.0, 34.0, 50.0, 100.0})
        if (*p == ammessa)
            return true;
    return false;
}

// A dependant's code that the registry card would refuse is no code of a person: the deduction
// would go to nobody. The error names the line and the code.
void ControllaCodiciFiscali(TTestiControllo& Testi) {
    const auto controlla = [&Testi](const QString& Rigo, const QString& Codice) {
        if (!ControllaCodiceFiscale(Codice, {}, {}, true))
            Testi.Errore(Rigo + QStringLiteral(": Codice fiscale errato (") + Codice + u')');
    };
    // Codes are tested where a dependant is declared: an unticked spouse or a line without a
    // relation is left out.
    if (!GetMaskString(IdMaskConiuge).trimmed().isEmpty())
        controlla(QStringLiteral("Rigo 1 (coniuge)"), GetMaskString(IdMaskCodFiscConiuge).trimmed());
    for (int rigo = PrimoRigo; rigo <= UltimoRigo; ++rigo)
        if (!Campo(rigo, crRelazione).trimmed().isEmpty())
            controlla(NomeRigo(rigo), Campo(rigo, crCodFisc).trimmed());
}

// Lines without relation emptied, then the checks of each line of the mask's element.
void ControlliRighi(TTestiControllo& Testi) {
    for (int rigo = PrimoRigo; rigo <= UltimoRigo; ++rigo) {
        const QString codice = Campo(rigo, crCodFisc).trimmed();
        // Unreadable months count as 13, more than any code can allow, and so raise the warning.
        // With a code that allows 8 months, a typed 12 raises it as well.
        const int mesiMag21 = LeggiMesi(Campo(rigo, crMesiMag21)).value_or(MesiAnno + 1);
        if (LeggiMesi(CalcolaMesiOltre21Anni(codice)).value_or(0) < mesiMag21)
            Testi.Avviso(NomeRigo(rigo) +
                         QStringLiteral(" : Mesi a carico 21 anni non coerenti rispetto a quanto previsto dal codice fiscale inserito."));
    }
    // The errors are gathered in flags over all the lines, so each message appears once however
    // many lines are wrong.
    bool mesiErrati = false;
    for (int rigo = PrimoRigo; rigo <= UltimoRigo; ++rigo) {
        if (Campo(rigo, crRelazione).trimmed().isEmpty()) {
            ClearMaskFieldsRange(IdMaskCampoRigo(rigo, crCodFisc), IdMaskCampoRigo(rigo, crMesiMag21));
            continue;
        }
        // Months that cannot be read count as missing.
        const int mesi = LeggiMesi(Campo(rigo, crMesi)).value_or(0);
        const std::optional<int> mesiMag21 = LeggiMesi(Campo(rigo, crMesiMag21));
        // The months over 21 are part of the months of dependence: 6 months with 8 over 21 is an
        // error, 8 with 6 is not.
        mesiErrati = mesiErrati || mesi == 0 || !mesiMag21 || mesi < *mesiMag21;
    }
    if (mesiErrati)
        Testi.Errore(QStringLiteral("Mesi a carico assenti o colonna 10 maggiore di colonna 5."));
    bool altriIncompleti = false;
    bool percentualeErrata = false;
    for (int rigo = PrimoRigo + 1; rigo <= UltimoRigo; ++rigo) {
        if (Campo(rigo, crRelazione) != u"A")
            continue;
        const QString percentuale = Campo(rigo, crPercentuale).trimmed();
        // A blank or zero share counts as missing. One that cannot be read becomes -1, is not
        // missing, and is reported by the percentage check instead.
        altriIncompleti = altriIncompleti || Campo(rigo, crCodFisc).trimmed().isEmpty() ||
                          LeggiPercentuale(percentuale).value_or(-1) == 0;
        percentualeErrata = percentualeErrata || !PercentualeAltroAmmessa(percentuale);
    }
    if (altriIncompleti)
        Testi.Errore(QStringLiteral("Altri familiari a carico: Codice fiscale e/o percentuali assenti."));
    if (percentualeErrata)
        Testi.Errore(QStringLiteral("Percentuale errata per altro familiare. Nel caso in cui il familiare è a carico fra più persone, "
                                    "la percentuale deve essere uguale tra i soggetti che ne hanno diritto."));
    const QString dichiarante = PrgConf.CurrDich.CodFiscReale.trimmed();
    bool codiceDichiarante = GetMaskString(IdMaskCodFiscConiuge).trimmed().compare(dichiarante, Qt::CaseInsensitive) == 0;
    for (int rigo = PrimoRigo; rigo <= UltimoRigo; ++rigo)
        codiceDichiarante = codiceDichiarante || Campo(rigo, crCodFisc).trimmed().compare(dichiarante, Qt::CaseInsensitive) == 0;
    // Without the second test an empty taxpayer's code would match every empty line and raise a
    // false error.
    if (codiceDichiarante && !dichiarante.isEmpty())
        Testi.Errore(QStringLiteral("Presenza di un familiare a carico con codice fiscale uguale a quello del dichiarante."));
    if (!GetMaskString(IdMaskConiuge).trimmed().isEmpty() && GetMaskString(IdMaskCodFiscConiuge).trimmed().isEmpty())
        Testi.Errore(QStringLiteral("Casella coniuge barrata e codice fiscale assente."));
}

// The spouse's months, the first child's months and lines over every element of the return.
void ControlliGlobali(const QList<TElementoFamiliari>& Elementi, TTestiControllo& Testi) {
    // Adds up over the whole return what a single element cannot show: a dependant whose situation
    // changed in the year is split among several elements.
    int mesiConiuge = 0, mesiPrimoFiglio = 0, primiFigli = 0, primiFigliC = 0, altriFigli = 0;
    for (const TElementoFamiliari& e : Elementi) {
        mesiConiuge += Mesi(e.MesiConiuge);
        for (int i = 0; i < int(e.Righi.size()); ++i) {
            const TRigoElemento& r = e.Righi[i];
            // A child with code "C" takes the place of the spouse, so its months use up the same
            // twelve: 8 months of spouse and 6 with code "C" make 14, an error.
            if (r.ConiugeAssente == u"C")
                mesiConiuge += Mesi(r.Mesi);
            if (i == 0 && !r.Relazione.isEmpty()) {
                mesiPrimoFiglio += Mesi(r.Mesi);
                ++primiFigli;
                primiFigliC += r.ConiugeAssente == u"C" ? 1 : 0;
            } else if (i > 0 && Figlio(r)) {
                ++altriFigli;
            }
        }
    }
    if (mesiConiuge > MesiAnno)
        Testi.Errore(QStringLiteral("Il numero dei mesi per detrazione coniuge a carico è superiore a 12."));
    if (mesiPrimoFiglio > MesiAnno)
        Testi.Errore(QStringLiteral("Primo figlio (F1) con mesi a carico maggiore di 12."));
    if (primiFigli == 0 && altriFigli > 0)
        Testi.Errore(QStringLiteral("Indicato figlio a carico senza indicazione di primo figlio."));
    // Either every first child's line has code "C" or none has; a mix is refused.
    if (primiFigliC > 0 && primiFigli != primiFigliC)
        Testi.Errore(QStringLiteral("Indicati più di un rigo primo figlio (F1) tra cui uno con detrazione a 'C'."));
}

// The oldest child with a code must be on a first child's line.
void ControllaPrimoFiglio(TTestiControllo& Testi) {
    // When the working table cannot be made this check is left out, and the save goes on with the
    // others.
    if (!CreaTemporaneaFamiliari(PrgConf.CurrDich.CodFiscEsteso, true, TabellaLavoro))
        return;
    {
        // Rows without a birth date last on both engines.
        const TQueryAperta q(EseguiQuery(QStringLiteral("select Figlio1 from ") + TabellaLavoro +
                                         QStringLiteral(" where Relazione in (\"F\", \"D\") and coalesce(CodFisc, \"\") <> \"\"") +
                                         QStringLiteral(" order by case when DataNasc is null then 1 else 0 end, DataNasc")));
        // The first row is the oldest child with a code; CreaTemporaneaFamiliari marks with "X"
        // the children taken from a first child's line.
        if (q && !q->IsEmpty() && Testo(q, QStringLiteral("Figlio1")) != u"X")
            Testi.Avviso(QStringLiteral("È presente un figlio più vecchio di quello indicato nel rigo per il primo figlio."));
    }
    // The inner block has ended the query by now, so the table is no longer being read when it is
    // dropped.
    UniDB->EliminaTabella(TabellaLavoro);
}

// The order matters: ControlliRighi empties the lines without a relation, and the later steps read
// the mask after that. All messages are collected and shown together at the end, and the result of
// showing them is the result of the check.
int ControlloSalvataggioFamiliari() {
    TTestiControllo testi;
    ControlliRighi(testi);
    ControllaCodiciFiscali(testi);
    // If the other elements cannot be read the totals would be incomplete, so these checks are
    // skipped.
    if (const std::optional<QList<TElementoFamiliari>> elementi = ElementiConMaschera())
        ControlliGlobali(*elementi, testi);
    ControllaPrimoFiglio(testi);
    const QString& sigla = PrgConf.AppInfo.Sigla;
    if (NumeroElemento() == 1 && (sigla == u"730" || sigla == SiglaZOV) && GetMaskString(IdMaskNumeroFigli).toInt() == 0 &&
        !Campo(PrimoRigo, crRelazione).trimmed().isEmpty())
        testi.Errore(QStringLiteral("Non è stato indicato il numero dei figli."));
    return testi.Mostra();
}

// Built at the first call and shared by every later one, so opening and recalculating work on the
// same routines.
const TDescrittoreQuadro& QuadroFamiliari() {
    static const TDescrittoreQuadro q = [] {
        TDescrittoreQuadro d;
        d.IdRes = IdResFamiliari;
        const QString versione = QStringLiteral("24.3.6");
        // The first variant serves every model code the others do not name.
        d.Varianti = {{QString(), versione, {13}, 0},
                      {QStringLiteral("ZOV"), versione, {19}, 0},
                      {QStringLiteral("CUD"), versione, {}, 0}};
        d.NumeroDispatcher = 108;
        // Clears the flag of the previous mask, or a failed RN read there would block the calcolo
        // here.
        d.AzzeraStato = [] { Stato = {}; };
        d.Routine.Init = [] { AbilitaBottoniMaskForm({BottoneDuplica}, false); };
        d.Routine.GestioneCampo = GestioneCampoFamiliari;
        d.Routine.Ripresa = RipresaFamiliari;
        d.Routine.Calcolo = CalcoloFamiliari;
        d.Routine.ControlloSalvataggio = ControlloSalvataggioFamiliari;
        // Runs once the rows are stored, because ControllaFamiliari reads the archive and not the
        // mask.
        d.Routine.DopoSalvataggio = [] { return ControllaFamiliari(); };
        return d;
    }();
    return q;
}

} // namespace
} // namespace LocaliQuadroFamiliari

// The foster children of the first element must match the children without a code: at least half
// of those dependent for part of the year, at most all of them.
int ControllaFamiliari() {
    using namespace LocaliQuadroFamiliari;
    const std::optional<QList<TElementoFamiliari>> elementi = LeggiElementiFamiliari(PrgConf.CurrDich.CodFiscEsteso);
    if (!elementi || elementi->isEmpty())
        return 0;
    // The front is the element with the lowest number, thanks to the order of the query.
    const int affido = elementi->front().FigliAffido.toInt();
    QSet<QString> controllati;
    int annoIntero = 0, parteAnno = 0;
    for (const TElementoFamiliari& e : *elementi)
        for (const TRigoElemento& r : e.Righi) {
            // A code found on several lines is checked once, so its message does not come up again
            // for each of them.
            if (!r.CodFisc.isEmpty() && !controllati.contains(r.CodFisc)) {
                controllati.insert(r.CodFisc);
                ControllaMediaPonderata(r.CodFisc);
            }
            // Children without a code are split by whether they were dependent for all 12 months
            // or fewer; unreadable months fall among the fewer.
            if (Figlio(r) && r.CodFisc.isEmpty())
                ++(Mesi(r.Mesi) == MesiAnno ? annoIntero : parteAnno);
        }
    // The half is rounded up: 3 children for part of the year need at least (3 + 1) / 2 = 2 foster
    // children. With one more for the whole year the most allowed is 4.
    if (affido < (parteAnno + 1) / 2 || affido > annoIntero + parteAnno) {
        ViewMessaggioStr(QStringLiteral("Numero figli in affido incoerente con figli senza codice fiscale"), {}, mtError);
        return 2;
    }
    return 0;
}

// Writes one row for the spouse and one for each filled line into a working table, which the
// caller has to drop. On failure it returns false, and an error while the rows are written also
// removes the table.
bool CreaTemporaneaFamiliari(const QString& Key1, bool ConMaschera, const QString& NomeTabella) {
    using namespace LocaliQuadroFamiliari;
    try {
        QList<TElementoFamiliari> elementi;
        // The mask's element goes in first so that the loop below can find its number at the front
        // of the list.
        if (ConMaschera)
            elementi << ElementoMaschera();
        const std::optional<QList<TElementoFamiliari>> archivio = LeggiElementiFamiliari(Key1);
        if (!archivio)
            return false;
        // The stored copy of the mask's element is skipped. Without the mask the list may be
        // empty, and the first condition keeps front() from being called on it.
        for (const TElementoFamiliari& e : *archivio)
            if (!ConMaschera || e.Numero != elementi.front().Numero)
                elementi << e;
        // A table left from an earlier run is removed first, or its rows would mix with the new
        // ones.
        if (!UniDB->EliminaTabella(NomeTabella) ||
            !CreaTabellaTemp(NomeTabella, {{QStringLiteral("Relazione"), tcText, 1}, {QStringLiteral("Figlio1"), tcText, 1},
                                           {QStringLiteral("CodFisc"), tcText, 16}, {QStringLiteral("Mesi"), tcText, 2},
                                           {QStringLiteral("Perc"), tcText, 6}, {QStringLiteral("PercCon"), tcText, 1},
                                           {QStringLiteral("DetrAff"), tcText, 1}, {QStringLiteral("DataNasc"), tcDate, 0},
                                           {QStringLiteral("MesiMagg21"), tcText, 2}}))
            return false;
        const QStringList colonne = {QStringLiteral("Relazione"), QStringLiteral("Figlio1"), QStringLiteral("CodFisc"),
                                     QStringLiteral("Mesi"),      QStringLiteral("Perc"),    QStringLiteral("PercCon"),
                                     QStringLiteral("DetrAff"),   QStringLiteral("DataNasc"), QStringLiteral("MesiMagg21")};
        const auto inserisci = [&](const QVariantList& Valori) {
            // A row that cannot be written raises an exception, which ends both loops at once and
            // leads to the cleanup below: a table with part of the rows would give wrong answers.
            if (!InsertValoreCampo(NomeTabella, colonne, Valori))
                RaiseEccezione(QStringLiteral("Riga non scritta in ") + NomeTabella);
        };
        for (const TElementoFamiliari& e : elementi) {
            // The spouse's row has relation "C" and no birth date; ControllaPrimoFiglio asks for
            // "F" and "D" and so does not see it.
            if (!e.Coniuge.isEmpty())
                inserisci({QStringLiteral("C"), QString(), e.CodFiscConiuge.left(16), e.MesiConiuge.left(2), QString(),
                           QString(), QString(), QVariant(), QString()});
            for (int i = 0; i < int(e.Righi.size()); ++i) {
                const TRigoElemento& r = e.Righi[i];
                if (r.Relazione.isEmpty())
                    continue;
                const QDate nascita = DataNascita(r.CodFisc);
                // The texts are cut to the widths declared for the columns. An invalid date is
                // written as null, which the query on the oldest child sorts last.
                inserisci({r.Relazione.left(1), i == 0 ? QStringLiteral("X") : QString(), r.CodFisc.left(16), r.Mesi.left(2),
                           r.Percentuale.left(6), r.ConiugeAssente.left(1), r.Affidamento.left(1),
                           nascita.isValid() ? QVariant(nascita) : QVariant(), r.MesiMag21.left(2)});
            }
        }
        return true;
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("CreaTemporaneaFamiliari"), {QStringLiteral("Nome tabella: ") + NomeTabella});
        // Drops what was written so far, so that nobody reads a half-filled table.
        UniDB->EliminaTabella(NomeTabella);
        return false;
    }
}

const TDescrittoreQuadro& DescrittoreQuadroFamiliari() {
    return LocaliQuadroFamiliari::QuadroFamiliari();
}

bool ApriMascheraFamiliari() {
    using namespace LocaliQuadroFamiliari;
    return ApriQuadro(QuadroFamiliari());
}

bool RicalcolaMascheraFamiliari() {
    using namespace LocaliQuadroFamiliari;
    return RicalcolaQuadro(QuadroFamiliari());
}
