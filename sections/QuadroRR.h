#pragma once

// Section RR: the INPS contributions. Section I (IdRes 37, one row per person of a craft or trade
// business, the taxpayer's own row first) works out the contributions on the minimal income and
// above it, the credits, the next year's two advances and the INPS code lines; sections II and
// III (IdRes 33) those of the separate management. Both computations are plain arithmetic on the
// mask's values, kept apart from the mask so that every case can be shown without a window.

#include <QString>
#include <QStringList>

struct TDescrittoreQuadro;

inline constexpr int IdResRRSez1 = 37;
inline constexpr int IdResRRSez2e3 = 33;

// The fields of section I by their IdMask.
namespace CampiRR1 {
inline constexpr int Gestione = 101;
inline constexpr int AttivitaParticolare = 102;
inline constexpr int CodiceFiscale = 200;
inline constexpr int Commerciante = 201;
inline constexpr int CodelineSaldo = 202;
inline constexpr int Reddito = 203;
inline constexpr int RedditoSostitutivo = 2036;
inline constexpr int MeseDal = 204;
inline constexpr int MeseAl = 205;
inline constexpr int MassimaleFisso = 206;
inline constexpr int Riduzione = 207;
inline constexpr int RiduzioneDal = 208;
inline constexpr int RiduzioneAl = 209;
inline constexpr int CodiceSoggetto = 210;
inline constexpr int RedditoMinimale = 211;
inline constexpr int ContributiMinimale = 212;
inline constexpr int Maternita = 213;
inline constexpr int AggiuntaMinimale = 214;
inline constexpr int DeduzioneMinimale1 = 215;
inline constexpr int DeduzioneMinimale2 = 216;
inline constexpr int CreditoDisponibile = 217;
inline constexpr int CreditoUtilizzato = 218;
inline constexpr int CreditoResiduo = 1218;
inline constexpr int DebitoMinimale = 219;
inline constexpr int CreditoMinimale = 220;
inline constexpr int QuotaCreditoMinimale = 221;
inline constexpr int RestoCreditoMinimale = 222;
inline constexpr int RedditoEccedente = 223;
inline constexpr int ContributiEccedente = 224;
inline constexpr int AggiuntaEccedente = 225;
inline constexpr int DeduzioneEccedente1 = 226;
inline constexpr int DeduzioneEccedente2 = 228;
inline constexpr int CreditoPrecedente = 229;
inline constexpr int CreditoCompensato = 230;
inline constexpr int CreditoPrecedenteResiduo = 1230;
inline constexpr int DebitoEccedente = 231;
inline constexpr int SaldoF24 = 1231;
inline constexpr int CreditoEccedente = 232;
inline constexpr int AggiuntaCredito = 1233;
inline constexpr int CreditoParte1 = 233;
inline constexpr int CreditoParte2 = 234;
inline constexpr int AccontiBloccati = 238;
inline constexpr int SecondeAliquote = 240;
inline constexpr int Acconti = 241;
inline constexpr int PrimoAcconto = 242;
inline constexpr int SecondoAcconto = 243;
inline constexpr int CodelineAcconti = 247;
inline constexpr int Posizione = 1204;
} // namespace CampiRR1

// The fields of sections II and III by their IdMask.
namespace CampiRR23 {
inline constexpr int TipoReddito[5] = {101, 103, 105, 107, 109};
inline constexpr int ImportoReddito[5] = {102, 104, 106, 108, 110};
inline constexpr int BasiBloccate = 634;
inline constexpr int Base = 706;
inline constexpr int MeseDal = 707;
inline constexpr int MeseAl = 708;
inline constexpr int Aliquota = 709;
inline constexpr int Contributi = 710;
inline constexpr int Confronto = 711;
inline constexpr int Motivo = 712;
inline constexpr int Deduzione = 715;
inline constexpr int ContributiNetti = 612;
inline constexpr int CopiaConfronto = 613;
inline constexpr int Debito = 616;
inline constexpr int Credito = 617;
inline constexpr int Credito2 = 1617;
inline constexpr int Credito3 = 2617;
inline constexpr int BaseAcconti = 618;
inline constexpr int AliquotaAcconti = 619;
inline constexpr int Acconti = 620;
inline constexpr int PrimaRataBloccata = 626;
inline constexpr int PrimaRata = 627;
inline constexpr int SecondaRataBloccata = 628;
inline constexpr int SecondaRata = 629;
inline constexpr int Reddito3 = 6152;
inline constexpr int Deduzione3 = 6154;
inline constexpr int Base3 = 6156;
inline constexpr int MetaBase3 = 6158;
inline constexpr int Codice3 = 6164;
inline constexpr int Contributi3 = 6166;
inline constexpr int DeduzioneContributi3 = 6168;
inline constexpr int Debito3 = 6170;
inline constexpr int Credito3Col1 = 6172;
inline constexpr int Credito3Col2 = 6174;
inline constexpr int Credito3Col3 = 6176;
inline constexpr int TotaleContributi = 6180;
inline constexpr int TotaleDebiti = 6182;
inline constexpr int TotaleCrediti = 6184;
inline constexpr int BaseAcconti3 = 750;
inline constexpr int MetaBaseAcconti3 = 760;
inline constexpr int CodiceAcconti3 = 770;
inline constexpr int Acconti3 = 780;
inline constexpr int PrimaRata3Bloccata = 790;
inline constexpr int PrimaRata3 = 800;
inline constexpr int SecondaRata3Bloccata = 810;
inline constexpr int SecondaRata3 = 820;
} // namespace CampiRR23

// ---- Section I ----

// The values of one row of section I that the computation reads and writes: amounts in euro as
// stored (cents), codes and boxes as texts.
struct TRRSez1 {
    QString Gestione, AttivitaParticolare, Commerciante, MeseDal, MeseAl, MassimaleFisso, Riduzione,
        RiduzioneDal, RiduzioneAl, AccontiBloccati, SecondeAliquote;
    double Reddito = 0, RedditoSostitutivo = 0;
    double RedditoMinimale = 0, ContributiMinimale = 0, Maternita = 0, AggiuntaMinimale = 0,
           DeduzioneMinimale1 = 0, DeduzioneMinimale2 = 0, CreditoDisponibile = 0, CreditoUtilizzato = 0,
           CreditoResiduo = 0, DebitoMinimale = 0, CreditoMinimale = 0, QuotaCreditoMinimale = 0,
           RestoCreditoMinimale = 0;
    double RedditoEccedente = 0, ContributiEccedente = 0, AggiuntaEccedente = 0, DeduzioneEccedente1 = 0,
           DeduzioneEccedente2 = 0, CreditoPrecedente = 0, CreditoCompensato = 0,
           CreditoPrecedenteResiduo = 0, DebitoEccedente = 0, CreditoEccedente = 0, AggiuntaCredito = 0,
           CreditoParte1 = 0, CreditoParte2 = 0;
    double Acconti = 0, PrimoAcconto = 0, SecondoAcconto = 0;
    // Fields 211 to 222 emptied (a special activity owes no minimal contributions).
    bool MinimaleVuoto = false;
};

// The month counts of the contribution period: total T (at least 1), reduction R and ordinary O
// (both at least 0). A month that is not 1 to 12 counts as none.
struct TMesiRR {
    int Totali = 1;
    int Riduzione = 0;
    int Ordinari = 1;
};
TMesiRR CalcolaMesiRR(const QString& Dal, const QString& Al, const QString& RiduzioneDal,
                      const QString& RiduzioneAl);

// What the computation used besides the row: the months, the two rates in percent, the balance's
// maximum and bracket limit, and the advances' two rates as fractions.
struct TEsitoRRSez1 {
    TRRSez1 Riga;
    TMesiRR Mesi;
    double Aliquota1 = 0, Aliquota2 = 0;
    double Massimale = 0, LimiteScaglione = 0;
    double AliquotaAcconto1 = 0, AliquotaAcconto2 = 0;
    // False when 238 stopped the computation before the advances.
    bool AccontiCalcolati = false;
};

// The computation of a row, each amount rounded to cents as the field stores it before a later
// step reads it. Amounts that are not finite numbers count as 0.
TEsitoRRSez1 CalcolaRRSez1(const TRRSez1& Valori);

// ---- Sections II and III ----

struct TRRSez2e3 {
    QString Tipo[5];
    double Importo[5] = {};
    QString BasiBloccate, Aliquota, AliquotaAcconti, PrimaRataBloccata, SecondaRataBloccata, Codice3,
        CodiceAcconti3, PrimaRata3Bloccata, SecondaRata3Bloccata;
    double Base = 0, Contributi = 0, Confronto = 0, Deduzione = 0, ContributiNetti = 0, CopiaConfronto = 0,
           Debito = 0, Credito = 0;
    double BaseAcconti = 0, Acconti = 0, PrimaRata = 0, SecondaRata = 0;
    double Reddito3 = 0, Deduzione3 = 0, Base3 = 0, MetaBase3 = 0, Contributi3 = 0, DeduzioneContributi3 = 0,
           DebitoSez3 = 0, CreditoSez3 = 0;
    double TotaleContributi = 0, TotaleDebiti = 0, TotaleCrediti = 0;
    double BaseAcconti3 = 0, MetaBaseAcconti3 = 0, Acconti3 = 0, PrimaRata3 = 0, SecondaRata3 = 0;
};

// The base S: the incomes whose type is not a share under another fund ("5A" to "5D").
double BaseRRSez2(const TRRSez2e3& Valori);
// The computation of sections II and III, each amount rounded to cents as stored.
TRRSez2e3 CalcolaRRSez2e3(const TRRSez2e3& Valori);
// The texts of the save check: a credit line whose column 1 differs from columns 2 and 3, compared
// in cents.
QStringList ControlliRRSez2e3(double RR8Colonna1, double RR8Colonna2, double RR8Colonna3, double RR11Colonna1,
                              double RR11Colonna2, double RR11Colonna3);

const TDescrittoreQuadro& QuadroRRSez1();
const TDescrittoreQuadro& QuadroRRSez2();
bool ApriQuadroRRSez1();
bool ApriQuadroRRSez2();
