#include "sections/QuadroFamiliari.h"

#include "framework/LibCodiceFiscale.h"
#include "framework/LibGlobals.h"
#include "framework/LibVer.h"
#include "masks/LibMaskFormCampi.h"
#include "sections/LibModuloQuadro.h"

#include <cmath>

namespace {

constexpr int MesiAnno = 12;

// The last two digits of a four-digit year text.
int DueCifre(const char* Anno) {
    return QByteArrayView(Anno).toInt() % 100;
}

double Arrotonda4(double Valore) {
    return std::round(Valore * 10000) / 10000;
}

// "0" for none, else the months on two digits.
QString TestoMesi(int Mesi) {
    return Mesi >= 1 && Mesi <= MesiAnno ? QStringLiteral("%1").arg(Mesi, 2, 10, QLatin1Char('0')) : QStringLiteral("0");
}

bool MesiValidi(int Mesi) {
    return Mesi >= 0 && Mesi <= MesiAnno;
}

bool Figlio(const QString& Relazione) {
    return Relazione == u"F" || Relazione == u"D";
}

// The children's coefficient: the share of the income below the ceiling, which rises by 15,000
// for each child over the first, cut (not rounded) to four decimals. No income gives 1 and a
// negative one more: both count 0, or a negative income would raise the deduction.
double CoefficienteFigli(double Reddito, int FigliMag21) {
    if (FigliMag21 <= 0)
        return 0;
    const double tetto = 95000.0 + 15000.0 * (FigliMag21 - 1);
    const double q = double(TroncaDecimali(4, (tetto - Reddito) / tetto));
    return q < 0 || q >= 1 ? 0 : q;
}

// The other dependants' coefficient, rounded to four decimals; 0 where the children's is.
double CoefficienteAltri(double Reddito) {
    const double q = (80000.0 - Reddito) / 80000.0;
    return q <= 0 || q >= 1 ? 0 : Arrotonda4(q);
}

// The whole amount added to the spouse deduction in the middle income bands.
double MaggiorazioneConiuge(double Reddito) {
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

std::optional<int> LeggiMesi(QStringView Testo) {
    const QStringView t = Testo.trimmed();
    if (t.isEmpty())
        return 0;
    if (t.size() > 2)
        return std::nullopt;
    for (QChar c : t)
        if (!c.isDigit() || c.unicode() > u'9')
            return std::nullopt;
    const int mesi = t.toInt();
    return MesiValidi(mesi) ? std::optional<int>(mesi) : std::nullopt;
}

std::optional<double> LeggiPercentuale(QStringView Testo) {
    QString t = Testo.trimmed().toString();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    if (t.isEmpty())
        return 0.0;
    bool ok = false;
    const double p = t.toDouble(&ok);
    return ok && p >= 0 && p <= 100 ? std::optional<double>(p) : std::nullopt;
}

QString CalcolaMesiOltre21Anni(QStringView CodiceFiscale) {
    const TNascitaCodiceFiscale nascita = LeggiNascitaCodiceFiscale(CodiceFiscale);
    if (nascita.Anno < 0)
        return TestoMesi(0);
    const int annoImposta = DueCifre(AnnoPrecedente);
    // Born in the year that turns 21 in the tax year: from the birth month on.
    const int anno21 = annoImposta - 21;
    int mesi = MesiAnno;
    if (nascita.Anno > anno21 && nascita.Anno <= annoImposta)
        mesi = 0;
    else if (nascita.Anno == anno21)
        mesi = std::min(MesiAnno + 1 - nascita.Mese, MesiAnno);
    return TestoMesi(mesi);
}

QString CalcolaMesiDallaNascita(QStringView CodiceFiscale) {
    if (CodiceFiscale.size() != 16)
        return TestoMesi(0);
    const TNascitaCodiceFiscale nascita = LeggiNascitaCodiceFiscale(CodiceFiscale);
    const bool natoNellAnno = nascita.Anno >= 0 && nascita.Anno + 1 == DueCifre(AnnoApplicazione);
    return TestoMesi(natoNellAnno ? MesiAnno + 1 - nascita.Mese : MesiAnno);
}

double CalcolaDetrazioneConiuge(int Mesi, double Reddito) {
    if (Mesi <= 0 || Mesi > MesiAnno || Reddito <= 0 || Reddito > 80000)
        return 0;
    const double mesi = Mesi;
    if (Reddito <= 15000)
        return (800 - 110 * Arrotonda4(Reddito / 15000)) * mesi / MesiAnno;
    if (Reddito <= 40000)
        return mesi * 690 / MesiAnno + MaggiorazioneConiuge(Reddito);
    const double q = Arrotonda4((80000 - Reddito) / 40000);
    return q > 0 ? 690 * q * mesi / MesiAnno : 0;
}

TDetrazioneRigo CalcolaDetrazioneFamiliare(const TRigoFamiliare& Rigo, double Reddito, int FigliMag21) {
    TDetrazioneRigo d;
    if (!MesiValidi(Rigo.Mesi) || !MesiValidi(Rigo.MesiMag21) || !(Rigo.Percentuale >= 0 && Rigo.Percentuale <= 100))
        return d;
    if (Rigo.Relazione == u"A") {
        d.Nominale = Rigo.Mesi / double(MesiAnno) * 750 * Rigo.Percentuale / 100;
        d.Altri = d.Nominale * CoefficienteAltri(Reddito);
        return d;
    }
    if (!Figlio(Rigo.Relazione))
        return d;
    const double q = CoefficienteFigli(Reddito, FigliMag21);
    if (!Rigo.ConiugeAssente) {
        d.Nominale = Rigo.Percentuale != 0 ? 950.0 * Rigo.MesiMag21 / MesiAnno * Rigo.Percentuale / 100 : 0;
        d.Figli = d.Nominale * q;
        return d;
    }
    // Without a spouse the child takes whichever is larger: its own deduction in full or the
    // spouse's for the same months.
    d.Nominale = 950.0 * Rigo.MesiMag21 / MesiAnno;
    d.Figli = std::max(d.Nominale * q, CalcolaDetrazioneConiuge(Rigo.MesiMag21, Reddito));
    return d;
}

// ---- The mask ----

namespace {

constexpr int PrimoRigo = 2;
constexpr int UltimoRigo = 5;
// The mask's command button that would copy an element: an element holds one spouse line.
constexpr int BottoneDuplica = 7;

QString Campo(int Rigo, TCampoRigo C) {
    return GetMaskString(IdMaskCampoRigo(Rigo, C));
}

int MesiCampo(int IdMask) {
    return LeggiMesi(GetMaskString(IdMask)).value_or(0);
}

int NumeroElemento() {
    return std::max(GetMaskInteger(IdMaskElemento), 1);
}

// A line's months are never more than the months since the birth its code gives.
void LimitaMesiAllaNascita(int Rigo) {
    const QString codice = Campo(Rigo, crCodFisc);
    if (codice.isEmpty())
        return;
    const QString dallaNascita = CalcolaMesiDallaNascita(codice);
    if (MesiCampo(IdMaskCampoRigo(Rigo, crMesi)) > LeggiMesi(dallaNascita).value_or(0))
        SetMaskString(IdMaskCampoRigo(Rigo, crMesi), dallaNascita);
}

// Code "C" only with a share of 0; the 100 % foster box only with a share of 100 or code "C".
void CoerenzaRigo(int Rigo) {
    const double percentuale = GetMaskFloat(IdMaskCampoRigo(Rigo, crPercentuale));
    if (!Campo(Rigo, crConiugeAssente).isEmpty() && percentuale != 0)
        SetMaskString(IdMaskCampoRigo(Rigo, crConiugeAssente), QString());
    if (percentuale != 100 && Campo(Rigo, crConiugeAssente) != u"C")
        SetMaskString(IdMaskCampoRigo(Rigo, crAffidamento), QString());
}

TRigoFamiliare RigoMaschera(int Rigo) {
    return {Campo(Rigo, crRelazione), MesiCampo(IdMaskCampoRigo(Rigo, crMesi)),
            MesiCampo(IdMaskCampoRigo(Rigo, crMesiMag21)), Campo(Rigo, crConiugeAssente) == u"C",
            GetMaskFloat(IdMaskCampoRigo(Rigo, crPercentuale))};
}

void CalcoloFamiliari() {
    if (NumeroElemento() > 1)
        ClearMaskFieldsRange(IdMaskConiuge, IdMaskMesiConiuge);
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
        const TDetrazioneRigo d = r.Relazione.isEmpty() ? TDetrazioneRigo{} : CalcolaDetrazioneFamiliare(r, reddito, figliMag21);
        SetMaskFloat(campo, d.Nominale);
        figli += d.Figli;
        altri += d.Altri;
    }
    SetMaskFloat(IdMaskDetrazioneAltri, altri);
    SetMaskFloat(IdMaskDetrazioneFigli, figli);
}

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
        d.Routine.Init = [] { AbilitaBottoniMaskForm({BottoneDuplica}, false); };
        d.Routine.Calcolo = CalcoloFamiliari;
        d.Routine.TransazioneSalvataggio = true;
        return d;
    }();
    return q;
}

} // namespace

bool ApriMascheraFamiliari() {
    return ApriQuadro(QuadroFamiliari());
}

bool RicalcolaMascheraFamiliari() {
    return RicalcolaQuadro(QuadroFamiliari());
}
