#include "computation/icicalcoloirpef.h"

#include "computation/LibTabelleImmobiliIrpef.h"
#include "computation/y317AggiornaRighe.h"
#include "database/definizioni/LibResUtils.h"
#include "database/sessione/LibDB.h"
#include "database/sessione/LibDBNomiCampi.h"
#include "framework/LibEccezioni.h"
#include "framework/LibImporti.h"
#include "framework/LibWaitForm.h"
#include "platform/Risponditore.h"
#include "program/Y317Prg.h"
#include "taxpayers/LibDatiDichiarante.h"

#include <QHash>
#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <tuple>

namespace Localiicicalcoloirpef {
namespace {

// Every rule divides by 365, leap year or not.
constexpr double GiorniAnno = 365;
constexpr double RivalutazioneDominicale = 1.8;
constexpr double RivalutazioneAgrario = 1.7;
constexpr double FattoreNonColtivatore = 1.3;
// The rent replaces the owner's income when it is below 80 % of it.
constexpr double SogliaAffitto = 0.8;
constexpr double RivalutazioneRendita = 1.05;
// From this many rows on, the run shows its progress, refreshed as often.
constexpr int RigheAttesa = 50;

const QString TabellaTerreni = QStringLiteral("#TerreniIrpef");
const QString TabellaFabbricati = QStringLiteral("#FabbricatiIrpef");

const QStringList ColonneTerreni = {"quotadom", "quotacan", "quotadomiap", "domnonsogg", "domxacc",
                                    "quotaagr", "quotaagriap", "agrnonsogg", "agrxacc"};
const QStringList ColonneFabbricati = {"quotairpef", "quotacan", "impirpef", "impabpr", "impabprns",
                                       "impnonsogg", "cedsecca21", "cedsecca19", "cedsecca26"};

// Amounts compare as the amount columns keep them, to five decimals: the binary rest of a
// product (0.8 x 1170 is not 936 in binary) must not decide which amount counts.
qint64 Centomillesimi(double Importo) {
    return std::llround(Importo * 1e5);
}
bool Maggiore(double A, double B) {
    return Centomillesimi(A) > Centomillesimi(B);
}
bool AlmenoPari(double A, double B) {
    return !Maggiore(B, A);
}

bool Barrato(const QString& Flag) {
    return Flag.trimmed().compare(QLatin1String("X"), Qt::CaseInsensitive) == 0;
}

double Fattore(const TCampiA& R) {
    return Barrato(R.ColtivDiretto) ? 1.0 : FattoreNonColtivatore;
}

// Special cases 0, 3 and 4 are taxed; 1, 2, 5, 6 and any other are not.
double Tassato(int Caso) {
    return Caso == 0 || Caso == 3 || Caso == 4 ? 1 : 0;
}

// A code or count read from a text or number column; 0 when it holds none.
int Intero(const QVariant& Valore) {
    const double v = ValoreImporto(Valore);
    return v >= INT_MIN && v <= INT_MAX ? int(v) : 0;
}

// The working table's rows in order, read once: a row at a time to Leggi, which receives the
// row's values by column name; Inizio tells whether the row starts a parcel or building.
using TLettoreRiga = std::function<QVariant(const char*)>;
bool LeggiTabellaLavoro(const QString& Tabella, const QString& TestoAttesa, const QString& TestoRiga,
                        const std::function<void(const TLettoreRiga&, bool Inizio)>& Leggi) {
    const TQueryAperta q(EseguiQuery(QStringLiteral("select * from ") + Tabella + QStringLiteral(" order by ") + CampoKey2));
    if (!q)
        return false;
    const int n = q->RecordCount();
    // Only where it can be shown: a silent run (a recompute of many returns) would build the
    // window's widgets for every return and never show them.
    TWaitForm* attesa = n >= RigheAttesa && Risponditore().Interattivo() ? CreateWaitForm(TestoAttesa) : nullptr;
    try {
        int numero = 0;
        for (q->First(); !q->Eof(); q->Next()) {
            if (attesa && ++numero % RigheAttesa == 0)
                SetTextWaitForm(attesa, 1, TestoRiga + QString::number(numero) + QStringLiteral(" di ") + QString::number(n));
            const TLettoreRiga valore = [&](const char* Nome) {
                const TCampo* c = q->FindField(QLatin1String(Nome));
                return c ? c->Value() : QVariant();
            };
            Leggi(valore, valore("continuaz").toString().trimmed().isEmpty());
        }
    } catch (...) {
        FreeWaitForm(attesa);
        throw;
    }
    FreeWaitForm(attesa);
    return true;
}

QVariantList Correnti(const TLettoreRiga& Valore, const QStringList& Colonne) {
    QVariantList v;
    for (const QString& c : Colonne)
        v << Valore(c.toLatin1().constData());
    return v;
}

// The table of IdRes in the property archive's index.
QString TabellaImmobili(int IdRes) {
    return GetNomeTabellaDaIdRes(IdRes, 0, QString::fromLatin1(NomeFileResImmobili));
}

// What tells the land run from the buildings run: the working table and its kind, the wait
// window's texts, the columns written and the routine named in reports.
struct TGenereImmobili {
    int Tipo;
    QString TabellaLavoro;
    QString TestoAttesa;
    QString TestoRiga;
    QStringList Colonne;
    QString Routine;
};

const TGenereImmobili Terreni = {ttiTerreni, TabellaTerreni, QStringLiteral("Inizializza terreni"),
                                 QStringLiteral("Elaborazione terreno: "), ColonneTerreni, QStringLiteral("TImpTer.Run")};
const TGenereImmobili Fabbricati = {ttiFabbricati, TabellaFabbricati, QStringLiteral("Inizializza fabbricati"),
                                    QStringLiteral("Elaborazione fabbricato: "), ColonneFabbricati,
                                    QStringLiteral("TImpFab.Run")};

// The one run of both: the property table NomeFile held (its lock waited for when another
// workstation has it), the working table built and read once, each row read by LeggiRiga into
// Righe and each parcel or building computed by Calcola when the next one starts (Calcola lists
// its writes in Scritture), then the rows whose stored values change written in one transaction.
// False when any step failed or the wait was given up.
template <typename TRiga>
bool EseguiRun(const TGenereImmobili& G, const QString& NomeFile, std::vector<TRiga>& Righe,
               TRiga (*LeggiRiga)(const TLettoreRiga&), const std::function<void()>& Calcola,
               const std::vector<TScritturaImmobile>& Scritture) {
    // The look-up of NomeFile reported a table it did not find; one it found the lock need not
    // look for again.
    if (NomeFile.isEmpty())
        return false;
    try {
        const TTabellaAperta tabella(LockTabella(NomeFile, {}, false, false, true, false));
        if (!tabella || !GeneraTabellaImmobiliIrpefDa(G.Tipo, G.TabellaLavoro, NomeFile))
            return false;
        QHash<int, QVariantList> correnti; // the stored values, by element
        const auto riga = [&](const TLettoreRiga& Valore, bool Inizio) {
            if (Inizio && !Righe.empty()) {
                Calcola();
                Righe.clear();
            }
            Righe.push_back(LeggiRiga(Valore));
            correnti.insert(Righe.back().Elemento, Correnti(Valore, G.Colonne));
        };
        if (!LeggiTabellaLavoro(G.TabellaLavoro, G.TestoAttesa, G.TestoRiga, riga))
            return false;
        if (!Righe.empty())
            Calcola();
        std::vector<TRigaDaAggiornare> righe;
        for (const TScritturaImmobile& w : Scritture)
            righe.push_back({w.Elemento, QList<double>(w.Valori.begin(), w.Valori.end()), correnti.value(w.Elemento)});
        return AggiornaRigheDichiarazione(NomeFile, G.Colonne, righe, G.Routine);
    } catch (const EAbort&) {
        throw;
    } catch (...) {
        SegnalaEccezione(G.Routine);
        return false;
    }
}

TCampiA LeggiTerreno(const TLettoreRiga& Valore) {
    TCampiA r;
    r.Elemento = Intero(Valore("key2orig"));
    r.ValoreDominicale = RoundAmount(0, ValoreImporto(Valore("valoredom")));
    r.Titolo = Intero(Valore("titolo"));
    r.ValoreAgrario = RoundAmount(0, ValoreImporto(Valore("valoreagr")));
    r.GGPossesso = qMax(0, Intero(Valore("ggpossesso")));
    r.PercPossesso = ImportoPositivo(ValoreImporto(Valore("possesso")));
    r.CanoneAffitto = ValoreImporto(Valore("canonefitt"));
    r.CasiParticolari = Intero(Valore("condizione"));
    r.ConduzAssociata = ImportoPositivo(ValoreImporto(Valore("conduz_ass")));
    r.EsenteIMU = Valore("esenteimu").toString();
    r.ColtivDiretto = Valore("coltivdir").toString();
    return r;
}

// The share of the contract's rent that counts by the rent code (TUIR art. 37 c. 4-bis): the
// building rows keep the contract's rent, which section RB prints beside the code.
double QuotaCanoneDaCodice(const QString& Codice) {
    const QString c = Codice.trimmed();
    if (c == QLatin1String("1"))
        return 0.95;
    if (c == QLatin1String("2"))
        return 0.75;
    if (c == QLatin1String("4"))
        return 0.65;
    return 1;
}

TCampiB LeggiFabbricato(const TLettoreRiga& Valore) {
    TCampiB r;
    r.Elemento = Intero(Valore("key2orig"));
    r.Rendita = RoundAmount(0, ValoreImporto(Valore("renditair")));
    r.Utilizzo = Intero(Valore("utilizzo"));
    r.GGPossesso = qMax(0, Intero(Valore("giorniposs")));
    r.PercPossesso = ImportoPositivo(ValoreImporto(Valore("possesso")));
    r.CanoneAffitto = ValoreImporto(Valore("redd_effet")) * QuotaCanoneDaCodice(Valore("percded").toString());
    r.CasiParticolari = Intero(Valore("dest_uniti"));
    r.CedolareSecca = Valore("cedsecca").toString();
    r.EsenteIMU = Valore("esenteimu").toString();
    r.ImmobileStorico = Valore("storico").toString();
    return r;
}

// Adds a parcel's or building's amount to the taxpayer's total, in whole euro.
void Accumula(double& Totale, double Importo) {
    Totale = RoundAmount(0, Totale + Importo);
}

// What a row keeps of its own, before the totals: nothing for land, the two quotas (unrounded)
// for buildings.
std::array<double, 0> ValoriPropri(const TCampiA&) {
    return {};
}
std::array<double, 2> ValoriPropri(const TCampiB& R) {
    return {R.QuotaRendita, R.QuotaAffitto};
}

// The writes of one parcel or building: each row's own values, then its totals in whole euro on
// its first row and 0 on the others, so that a column's sum over the return's rows is the
// return's total. Rows without an element number are not the table's and get none.
template <typename TRiga, size_t N>
void AggiungiScritture(const std::vector<TRiga>& Righe, const std::array<double, N>& Totali,
                       std::vector<TScritturaImmobile>& Scritture) {
    for (size_t i = 0; i < Righe.size(); ++i) {
        if (Righe[i].Elemento <= 0)
            continue;
        TScritturaImmobile s{Righe[i].Elemento, {}};
        const auto proprie = ValoriPropri(Righe[i]);
        constexpr size_t P = std::tuple_size_v<decltype(proprie)>;
        static_assert(P + N == std::tuple_size_v<decltype(s.Valori)>);
        std::copy(proprie.begin(), proprie.end(), s.Valori.begin());
        if (i == 0)
            for (size_t c = 0; c < N; ++c)
                s.Valori[P + c] = RoundAmount(0, Totali[c]);
        Scritture.push_back(s);
    }
}

} // namespace
} // namespace Localiicicalcoloirpef

// ---- Land ----

void CalcoloDominicale(TCampiA& R) {
    using namespace Localiicicalcoloirpef;
    const double f = Fattore(R);
    const double giorni = R.GGPossesso / GiorniAnno;
    double d = R.CasiParticolari == 4 ? giorni * (R.ValoreDominicale * f) * R.PercPossesso / 100
                                      : giorni * (RivalutazioneDominicale * f * R.ValoreDominicale) * R.PercPossesso / 100;
    const double a = R.Titolo == 2 && R.CanoneAffitto != 0 ? R.PercPossesso / 100 * R.CanoneAffitto : 0;
    double t = Maggiore(SogliaAffitto * d, a) && a > 0 ? a : d;
    if (R.Titolo == 4)
        t = d = 0;
    const double e = Tassato(R.CasiParticolari);
    const bool iap = Barrato(R.ColtivDiretto);
    R.TotaleDominicale = t * e;
    R.QuotaDominicale = iap ? 0 : d * e;
    R.QuotaDominicaleIAP = iap ? d * e : 0;
    R.Affitto = a;
    R.DominicaleNonSogg = 0;
    R.DominicaleAcconti = R.QuotaDominicale;
}

void CalcoloAgrario(TCampiA& R) {
    using namespace Localiicicalcoloirpef;
    const double f = Fattore(R);
    const double giorni = R.GGPossesso / GiorniAnno;
    const double quota = R.ConduzAssociata != 0 ? R.ConduzAssociata : R.PercPossesso;
    double g = giorni * (RivalutazioneAgrario * f * R.ValoreAgrario) * quota / 100;
    if (R.Titolo == 2 || R.Titolo == 3)
        g = 0;
    if (R.CasiParticolari == 3)
        g = RivalutazioneAgrario * f * R.ValoreAgrario;
    if (R.CasiParticolari == 4)
        g = giorni * (R.ValoreAgrario * f) * R.ConduzAssociata / 100;
    g *= Tassato(R.CasiParticolari);
    const bool iap = Barrato(R.ColtivDiretto);
    R.QuotaAgrario = R.TotaleAgrario = iap ? 0 : g;
    R.QuotaAgrarioIAP = iap ? g : 0;
    R.AgrarioNonSogg = 0;
    R.AgrarioAcconti = R.QuotaAgrario;
}

TTotaliParticella CalcoloParticella(std::vector<TCampiA>& Righe) {
    using namespace Localiicicalcoloirpef;
    double sd = 0, sa = 0, si = 0, sn = 0, sx = 0;
    TTotaliParticella t;
    for (TCampiA& r : Righe) {
        CalcoloDominicale(r);
        sd += r.QuotaDominicale;
        sa += r.Affitto;
        si += r.QuotaDominicaleIAP;
        sn += r.DominicaleNonSogg;
        sx += r.DominicaleAcconti;
        CalcoloAgrario(r);
        t.QuotaAgrario += r.QuotaAgrario;
        t.QuotaAgrarioIAP += r.QuotaAgrarioIAP;
        t.AgrarioNonSoggetto += r.AgrarioNonSogg;
        t.AgrarioAcconti += r.AgrarioAcconti;
    }
    // The parcel's sums decide, not each row's own comparison.
    const auto affittoMinore = [sa](double Quota) { return Maggiore(SogliaAffitto * Quota, sa) && sa > 0; };
    t.QuotaDominicale = affittoMinore(sd) ? 0 : sd;
    t.Affitto = affittoMinore(sd) ? sa : 0;
    t.QuotaDominicaleIAP = affittoMinore(si) ? sa : si;
    t.DominicaleNonSoggetto = affittoMinore(sn) ? sa : sn;
    t.DominicaleAcconti = affittoMinore(sx) ? sa : sx;
    return t;
}

TImpTer::TImpTer() : NomeFile(Localiicicalcoloirpef::TabellaImmobili(IdResTerreni)) {}

void TImpTer::Calcolo() {
    using namespace Localiicicalcoloirpef;
    const TTotaliParticella t = CalcoloParticella(CampiA);
    Accumula(Imp_Dominicale, t.QuotaDominicale + t.Affitto);
    Accumula(Imp_DominicaleIAP, t.QuotaDominicaleIAP);
    Accumula(Imp_DominicaleNonSoggetto, t.DominicaleNonSoggetto);
    Accumula(Imp_DominicaleAcconti, t.DominicaleAcconti);
    Accumula(Imp_Agrario, t.QuotaAgrario);
    Accumula(Imp_AgrarioIAP, t.QuotaAgrarioIAP);
    Accumula(Imp_AgrarioNonSoggetto, t.AgrarioNonSoggetto);
    Accumula(Imp_AgrarioAcconti, t.AgrarioAcconti);
    AggiungiScritture(CampiA,
                      std::array<double, 9>{t.QuotaDominicale, t.Affitto, t.QuotaDominicaleIAP, t.DominicaleNonSoggetto,
                                            t.DominicaleAcconti, t.QuotaAgrario, t.QuotaAgrarioIAP,
                                            t.AgrarioNonSoggetto, t.AgrarioAcconti},
                      Scritture);
}

bool TImpTer::Run() {
    using namespace Localiicicalcoloirpef;
    return EseguiRun(Terreni, NomeFile, CampiA, LeggiTerreno, [this] { Calcolo(); }, Scritture);
}

// ---- Buildings ----

void CalcoloFabbricato(TCampiB& R) {
    using namespace Localiicicalcoloirpef;
    R.QuotaAffitto = R.CasiParticolari == 5 || R.CasiParticolari == 8 ? R.CanoneAffitto
                                                                     : R.PercPossesso / 100 * R.CanoneAffitto;
    R.QuotaRendita = R.Utilizzo == 16 || R.Utilizzo == 17
                         ? R.Rendita
                         : R.GGPossesso / GiorniAnno * (RivalutazioneRendita * R.Rendita) * R.PercPossesso / 100;
}

namespace Localiicicalcoloirpef {
namespace {

// The use codes that take part in the rules.
constexpr int PrimoUtilizzo = 1;
constexpr int UltimoUtilizzo = 17;

// The sums of one use code.
struct TSommeUtilizzo {
    bool Presente = false;
    double RT = 0;  // cadastral rent counted as taxable
    double LO = 0;  // rent
    double AP = 0;  // main home not subject to IMU
    double APS = 0; // main home subject to IMU
    double NS = 0;  // not subject to IRPEF
    double RC = 0;  // cadastral rent under flat tax
    double LC = 0;  // rent under flat tax
    double RC3 = 0; // the same at flat-tax code "3"
    double LC3 = 0;
};

// Adds Q to the not-subject or taxable sum by the IMU case: empty not subject, "1"/"X" taxable,
// "3" half each; other cases nothing.
void PerEsenzioneIMU(TSommeUtilizzo& S, const QString& Imu, double Q) {
    if (Imu.isEmpty())
        S.NS += Q;
    else if (Imu == QLatin1String("1") || Imu.compare(QLatin1String("X"), Qt::CaseInsensitive) == 0)
        S.RT += Q;
    else if (Imu == QLatin1String("3")) {
        S.NS += Q / 2;
        S.RT += Q / 2;
    }
}

void AggiungiRiga(TSommeUtilizzo& S, const TCampiB& R) {
    const double qr = R.QuotaRendita;
    const double qa = R.QuotaAffitto;
    const QString imu = R.EsenteIMU.trimmed();
    const QString ced = R.CedolareSecca.trimmed();
    const auto cedolare = [&] {
        if (ced.isEmpty()) {
            S.RT += qr;
            S.LO += qa;
        } else if (ced == QLatin1String("1") || ced == QLatin1String("2")) {
            S.RC += qr;
            S.LC += qa;
        } else if (ced == QLatin1String("3")) {
            S.RC3 += qr;
            S.LC3 += qa;
        }
    };
    switch (R.Utilizzo) {
    case 1:
    case 5:
        if (imu.isEmpty())
            S.AP += qr;
        else if (imu == QLatin1String("2"))
            S.APS += qr;
        break;
    case 2:
        PerEsenzioneIMU(S, imu, 4.0 / 3.0 * qr);
        break;
    case 3:
    case 11:
    case 12:
        cedolare();
        break;
    case 4:
    case 8:
    case 14:
        if (!ced.isEmpty()) {
            S.RC += qr;
            S.LC += qa;
        } else if (R.Utilizzo == 4) {
            // The rent on both sides.
            S.RT += qa;
            S.LO += qa;
        } else {
            S.RT += qr;
            S.LO += qa;
        }
        break;
    case 6:
        if (imu.isEmpty()) {
            S.RT += qr / 2;
            S.AP += qr / 2;
        } else if (imu == QLatin1String("2")) {
            S.APS += qr / 2;
            S.NS += qr / 2;
        }
        break;
    case 9:
    case 10:
        if (R.CasiParticolari != 1)
            PerEsenzioneIMU(S, imu, qr);
        break;
    case 15:
        PerEsenzioneIMU(S, imu, 0.7 * qr);
        break;
    case 16:
        S.RT += qr;
        break;
    case 17:
        S.NS += qr;
        break;
    default:
        break;
    }
}

} // namespace
} // namespace Localiicicalcoloirpef

TTotaliFabbricato CalcoloEdificio(std::vector<TCampiB>& Righe) {
    using namespace Localiicicalcoloirpef;
    // Indexed by use code; codes outside 1..17 take no part.
    std::array<TSommeUtilizzo, UltimoUtilizzo + 1> s{};
    QString imuAbitazione; // the IMU case of the last row of code 11 or 12
    for (TCampiB& r : Righe) {
        if (r.Utilizzo == 0)
            break;
        CalcoloFabbricato(r);
        if (r.Utilizzo < PrimoUtilizzo || r.Utilizzo > UltimoUtilizzo)
            continue;
        s[r.Utilizzo].Presente = true;
        if (r.Utilizzo == 11 || r.Utilizzo == 12)
            imuAbitazione = r.EsenteIMU.trimmed();
        AggiungiRiga(s[r.Utilizzo], r);
    }
    TTotaliFabbricato t;
    const auto abitazione = [&](double Importo) {
        if (imuAbitazione.isEmpty())
            t.ImpAbitPrinc += Importo;
        else if (imuAbitazione == QLatin1String("2"))
            t.ImpAbitPrincNonSogg += Importo;
    };
    const auto presente = [&](std::initializer_list<int> Codici) {
        for (const int c : Codici)
            if (s[c].Presente)
                return true;
        return false;
    };
    const auto maggiore = [](double R, double L) { return AlmenoPari(R, L) ? R : L; };
    if (presente({1, 5})) {
        t.ImpAbitPrinc += s[1].AP + s[5].AP;
        t.ImpAbitPrincNonSogg += s[1].APS + s[5].APS;
    }
    if (presente({6})) {
        t.Imponibile += s[6].RT;
        t.ImpAbitPrinc += s[6].AP;
        t.ImpAbitPrincNonSogg += s[6].APS;
        t.ImpNonSoggetto += s[6].NS;
    }
    if (presente({11, 12})) {
        const double r = s[11].RT + s[12].RT;
        const double l = s[11].LO + s[12].LO;
        if (s[12].Presente) {
            if (AlmenoPari(r, l))
                abitazione(0.7 * s[12].RT + s[11].RT);
            else
                t.Imponibile += 0.7 * s[12].LO + s[11].LO;
        } else if (AlmenoPari(r, l)) {
            abitazione(r);
        } else {
            t.Imponibile += l;
        }
        if (AlmenoPari(s[11].RC, s[11].LC))
            abitazione(s[11].RC);
        else
            t.ImpCedSecca21 += s[11].LC;
        if (AlmenoPari(s[11].RC3, s[11].LC3))
            abitazione(s[11].RC3);
        else
            t.ImpCedSecca26 += s[11].LC3;
        if (AlmenoPari(s[12].RC, s[12].LC))
            abitazione(0.7 * s[12].RC);
        else
            t.ImpCedSecca10 += s[12].LC;
    }
    if (presente({2, 9, 10, 15})) {
        t.ImpNonSoggetto += s[2].NS + s[9].NS + s[10].NS + s[15].NS;
        t.Imponibile += s[2].RT + s[9].RT + s[10].RT + s[15].RT;
    }
    if (presente({3, 4, 8, 14})) {
        const double r = s[3].RT + s[4].RT + s[8].RT + s[14].RT;
        const double l = s[3].LO + s[4].LO + s[8].LO + s[14].LO;
        if (presente({8, 14}))
            t.Imponibile += AlmenoPari(r, l) ? 0.7 * (s[8].RT + s[14].RT) + s[3].RT + s[4].RT
                                   : 0.7 * (s[8].LO + s[14].LO) + s[3].LO + s[4].LO;
        else if (s[3].Presente)
            t.Imponibile += maggiore(r, l);
        else
            t.Imponibile += l == 0 ? r : l;
        t.ImpCedSecca21 += maggiore(s[3].RC + s[4].RC + s[14].RC, s[3].LC + s[4].LC + s[14].LC);
        t.ImpCedSecca26 += maggiore(s[3].RC3, s[3].LC3);
        t.ImpCedSecca10 += maggiore(s[8].RC, s[8].LC);
    }
    if (s[16].Presente)
        t.Imponibile += s[16].RT;
    if (s[17].Presente)
        t.ImpNonSoggetto += s[17].NS;
    return t;
}

TImpFab::TImpFab() : NomeFile(Localiicicalcoloirpef::TabellaImmobili(IdResFabbricati)) {}

void TImpFab::Calcolo() {
    using namespace Localiicicalcoloirpef;
    const TTotaliFabbricato t = CalcoloEdificio(CampiB);
    Accumula(Imponibile_Fabbricati, t.Imponibile);
    Accumula(Imponibile_AbitPrinc, t.ImpAbitPrinc);
    Accumula(Imponibile_AbitPrincNonSogg, t.ImpAbitPrincNonSogg);
    Accumula(Imponibile_NonSoggetto, t.ImpNonSoggetto);
    Accumula(Imponibile_Cedolare21, t.ImpCedSecca21);
    Accumula(Imponibile_Cedolare10, t.ImpCedSecca10);
    Accumula(Imponibile_Cedolare26, t.ImpCedSecca26);
    AggiungiScritture(CampiB,
                      std::array<double, 7>{t.Imponibile, t.ImpAbitPrinc, t.ImpAbitPrincNonSogg, t.ImpNonSoggetto,
                                            t.ImpCedSecca21, t.ImpCedSecca10, t.ImpCedSecca26},
                      Scritture);
}

bool TImpFab::Run() {
    using namespace Localiicicalcoloirpef;
    return EseguiRun(Fabbricati, NomeFile, CampiB, LeggiFabbricato, [this] { Calcolo(); }, Scritture);
}

bool RicalcolaTerreniIrpef() {
    TImpTer t;
    return t.Run();
}

bool RicalcolaFabbricatiIrpef() {
    TImpFab f;
    return f.Run();
}
