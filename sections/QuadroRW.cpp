/*
 * Works out the taxes on assets held abroad (IVAFE, IVIE and the crypto-asset tax) module by
 * module, then sums them into totals, balances and advances kept on element 1 of the return.
 * Ripresa first reads the nets of the other elements into Stato; Calcolo then reads the modules
 * from the mask, passes them through CalcolaModuloRW, writes back what changed and, on element 1,
 * shows the totals. After a save, a deletion or a recalculation, AggiornaTotaliSuPrimoElemento
 * derives the same totals again from the stored rows. Both paths go through CalcolaTotaliRW, so
 * mask and table follow one rule. The three taxes keep the order IVAFE, IVIE, crypto in the arrays
 * here, and code that indexes them relies on it.
 */
#include "sections/QuadroRW.h"

#include "database/definizioni/LibFileTabelle.h"
#include "database/definizioni/LibResUtils.h"
#include "database/sessione/LibDB.h"
#include "framework/LibEccezioni.h"
#include "framework/LibImporti.h"
#include "framework/LibUtilsMessaggi.h"
#include "masks/LibMaskFormCampi.h"
#include "program/Y317Prg.h"
#include "sections/ElenchiCodici.h"
#include "sections/LibModuloQuadro.h"
#include "taxpayers/LibDatiDichiarante.h"

#include <algorithm>
#include <cmath>

namespace LocaliQuadroRW {
using namespace CampoRW;

namespace {

constexpr int IdResRX = 36;
constexpr int IdResDebiti = 28;
// Also the cap on the days entered: 366 days become 365, so the fraction of the year never exceeds
// 1.
constexpr int GiorniAnno = 365;
constexpr int MesiAnno = 12;
// Below this balance a current account bears no IVAFE.
constexpr double GiacenzaMinima = 5000;
// The cadastral value of a foreign building is raised by this percentage; an IVIE within the
// threshold is not due.
constexpr double RivalutazioneCatastale = 1.06;
// Compared with the tax on the whole building, before the share and the months are applied;
// exactly 200 is still not due.
constexpr double SogliaIVIE = 200;
// This rate and the three below are percentages, divided by 100 where they are used: 0.4 means 4
// per thousand.
constexpr double AliquotaIVIEAbitazione = 0.4;
constexpr double AliquotaIVAFE = 0.2;
constexpr double AliquotaIVAFEMaggiorata = 0.4;
constexpr double AliquotaCripto = 0.2;
const QString SiglaZOV = QStringLiteral("ZOV");

// The columns of the three nets of module n, and of the totals of row 1 by tax.
QString ColonnaModulo(int Modulo, int Colonna) {
    // The column is padded to two digits: module 1, column 30 gives rw0130, and row 6, column 2
    // gives rw0602. The module is not padded, so the pattern holds for single-digit numbers.
    return QStringLiteral("rw0%1%2").arg(Modulo).arg(Colonna, 2, 10, QLatin1Char('0'));
}
// Same order as the totals: IVAFE, IVIE, crypto. SommeNette returns its sums in this order and the
// callers index them by position.
constexpr int ColonneNette[3] = {30, 32, 34};

// In SQL a null in an addition makes the whole result null, so one empty module would otherwise
// wipe out the sum of its row.
QString Valorizzata(const QString& Colonna) {
    return QLatin1String("coalesce(") + Colonna + QLatin1String(", 0)");
}

// Inside a sum over all the rows of the return this yields the value of element 1 alone, because
// the other rows add 0. That lets one query return both totals and single values.
QString DelPrimoElemento(const QString& Espressione) {
    return QLatin1String("case when key2 = 1 then ") + Espressione + QLatin1String(" else 0 end");
}

// Per tax, the sum of its nets over the five modules of a row.
QStringList SommeNette() {
    // Modules count from 1 in the column names, while Basi and the loops over the mask count from
    // 0.
    QStringList somme;
    for (const int colonna : ColonneNette) {
        QStringList moduli;
        for (int n = 1; n <= NumeroModuli; ++n)
            moduli << Valorizzata(ColonnaModulo(n, colonna));
        somme << moduli.join(QLatin1String(" + "));
    }
    return somme;
}
// Rows of the totals in the table, parallel to CampiTotali. Column 1 of a row is the field at
// offset 0, column 2 the one at offset 1, up to column 6 at offset 5: total, excess, added amount,
// advances, debit, credit.
constexpr int RighiTotali[3] = {6, 7, 8};
const int CampiTotali[3] = {TotaliIVAFE, TotaliIVIE, TotaliCripto};

constexpr TCodiceElenco ElencoPossesso[] = {
    {"1", "proprietà"}, {"2", "usufrutto"}, {"3", "nuda proprietà"}, {"4", "altro diritto reale"}};
constexpr TCodiceElenco ElencoPossessoENC[] = {
    {"1", "proprietà"}, {"2", "usufrutto"}, {"3", "nuda proprietà"}, {"4", "altro diritto reale"}, {"5", "trust"}};
constexpr TCodiceElenco ElencoContribuenteZOV[] = {
    {"1", "soggetto delegato al prelievo o alla movimentazione del conto corrente"},
    {"2", "titolare effettivo delle attività detenute per il tramite di soggetti esteri"}};
constexpr TCodiceElenco ElencoContribuenteTitolare[] = {{"X", "titolare effettivo"}};
// The code chosen here decides the calculation in CalcolaModuloRW: 1 is a fixed amount, 2 to 14
// and 20 a percentage by days, 15 and 19 a tax by months, 21 the crypto-asset tax. Codes 16 to 18
// have no formula there.
constexpr TCodiceElenco ElencoBeni[] = {
    {"1", "Conti correnti e depositi esteri"},
    {"2", "Partecipazioni al capitale o al patrimonio di società non residenti"},
    {"3", "Obbligazioni estere e titoli similari"},
    {"4", "Titoli non rappresentativi di merce e certificati di massa emessi da non residenti"},
    {"5", "Valute estere da depositi e conti correnti"},
    {"6", "Titoli pubblici italiani emessi all'estero"},
    {"7", "Contratti di natura finanziaria stipulati con controparti non residenti"},
    {"8", "Polizze di assicurazione sulla vita e di capitalizzazione"},
    {"9", "Contratti derivati e altri rapporti finanziari conclusi al di fuori del territorio dello stato"},
    {"10", "Metalli preziosi allo stato grezzo o monetato detenuti all'estero"},
    {"11", "Partecipazioni patrimonio di trust, fondazioni o altre entità giuridichediverse dalle società"},
    {"12", "Forme di previdenza gestite da soggetti esteri"},
    {"13", "Altri strumenti finanziari anche di natura non partecipativa"},
    {"14", "Altre attività estere di natura finanziaria"},
    {"15", "Beni immobili"},
    {"16", "Beni mobili registrati"},
    {"17", "Opere d'arte e gioielli"},
    {"18", "Altri beni patrimoniali"},
    {"19", "Immobile estero adibito ad abitazione principale"},
    {"20", "Conto deposito titoli all'estero"},
    {"21", "Cripto-attività"}};
constexpr TCodiceElenco ElencoCriteri[] = {
    {"1", "valore di mercato"}, {"2", "valore nominale"}, {"3", "valore di rimborso"}, {"4", "costo d'acquisto"},
    {"5", "valore catastale"},
    {"6", "valore dichiarato nella dichiarazione di successione o in altri atti"}};
constexpr TCodiceElenco ElencoQuadri[] = {
    {"1", "compilazione quadro rl"},
    {"2", "compilazione quadro rm"},
    {"3", "compilazione quadro rt"},
    {"4", "compilazione contemporanea di due o tre quadri tra rl, rm e rt"},
    {"5", "nel caso in cui i redditi relativi ai prodotti finanziari verranno percepiti in un successivo periodo "
          "d’imposta ovvero se i predetti prodotti finanziari sono infruttiferi. in questo caso è opportuno che "
          "gli interessati acquisiscano dagli intermediari esteri documenti o attestazioni da cui risulti tale "
          "circostanza "}};

// What the section keeps between the events of one mask: the other elements' nets (read by the
// ripresa of element 1; none when that read failed, and the totals are then left as stored) and
// the advance percentages of the crypto-asset tax.
struct TStatoRW {
    std::optional<std::array<double, 3>> AltriElementi;
    std::optional<std::pair<double, double>> Percentuali;
} Stato;

bool Pieno(int IdMask) {
    return !GetMaskString(IdMask).trimmed().isEmpty();
}

// A number of 0 counts as the first element too, so the totals are also worked out while the
// number is not set.
bool EPrimoElemento() {
    return GetMaskInteger(Elemento) <= 1;
}

// Read once and kept in Stato until AzzeraStato clears it. The values 40 and 60 are what remains
// if DeterminaPercentualiAcconto leaves its arguments untouched.
std::pair<double, double> PercentualiAcconto() {
    if (!Stato.Percentuali) {
        double prima = 40, seconda = 60;
        DeterminaPercentualiAcconto(prima, seconda);
        Stato.Percentuali = std::pair{prima, seconda};
    }
    return *Stato.Percentuali;
}

// ---- Calcolo ----

std::optional<int> LeggiIntero(int IdMask) {
    // Blank and 0 are kept apart, so that a field cleared by the calculation can be written back
    // as blank and not as 0.
    if (GetMaskString(IdMask).trimmed().isEmpty())
        return std::nullopt;
    return GetMaskInteger(IdMask);
}

// The module's amounts, by their offset from the module's first field.
constexpr std::pair<int, double TModuloRW::*> ImportiModulo[] = {
    {Quota, &TModuloRW::Quota},
    {Valore, &TModuloRW::Valore},
    {ValoreMassimo, &TModuloRW::ValoreMassimo},
    {Credito, &TModuloRW::Credito},
    {DetrazioneIVIE, &TModuloRW::DetrazioneIVIE},
    {ImportoTitolare, &TModuloRW::ImportoTitolare},
    {IVAFE, &TModuloRW::IVAFE},
    {IVAFENetta, &TModuloRW::IVAFENetta},
    {IVIE, &TModuloRW::IVIE},
    {IVIENetta, &TModuloRW::IVIENetta},
    {Cripto, &TModuloRW::Cripto},
    {CriptoNetta, &TModuloRW::CriptoNetta}};

// N counts from 0. Most fields sit at a fixed offset from the module's base, but the higher-rate
// flag has an id of its own for each module, taken from the AliquotaMaggiorata array.
TModuloRW LeggiModulo(int N) {
    const int b = Basi[N];
    TModuloRW m;
    m.TipoContribuente = GetMaskString(b + TipoContribuente);
    m.Codice = GetMaskString(b + CodiceBene);
    for (const auto& [scarto, importo] : ImportiModulo)
        m.*importo = GetMaskFloat(b + scarto);
    m.Giorni = LeggiIntero(b + Giorni);
    m.Mesi = LeggiIntero(b + Mesi);
    m.SoloMonitoraggio = Pieno(b + SoloMonitoraggio);
    m.AliquotaMaggiorata = Pieno(AliquotaMaggiorata[N]);
    return m;
}

// Touches the field only on a change: 400 days cut to 365 are written as 365, a value that was
// reset is written as an empty string.
void ScriviIntero(int IdMask, const std::optional<int>& Prima, const std::optional<int>& Dopo) {
    if (Prima == Dopo)
        return;
    if (Dopo)
        SetMaskInteger(IdMask, *Dopo);
    else
        SetMaskString(IdMask, QString());
}

// Writes what the calcolo changed; answers the module as its fields stored it (cents).
TModuloRW ScriviModulo(int N, const TModuloRW& Prima, const TModuloRW& Dopo) {
    const int b = Basi[N];
    // Amounts that did not change keep the value just read from the mask; those that did are
    // replaced below by what ScriviImporto answers.
    TModuloRW scritto = Dopo;
    for (const auto& [scarto, importo] : ImportiModulo)
        if (Prima.*importo != Dopo.*importo)
            scritto.*importo = ScriviImporto(b + scarto, Dopo.*importo);
    ScriviIntero(b + Giorni, Prima.Giorni, Dopo.Giorni);
    ScriviIntero(b + Mesi, Prima.Mesi, Dopo.Mesi);
    return scritto;
}

// Writes only derived amounts. The fields at offsets 1 to 3 (excess, added amount, advances) are
// inputs of the totals and are left alone.
void ScriviTotali(const TTotaliRW& T) {
    for (int i = 0; i < 3; ++i) {
        const TImpostaRW& imposta = T.Imposte[i];
        ScriviImporto(CampiTotali[i], imposta.Totale);
        ScriviImporto(CampiTotali[i] + 4, imposta.Debito);
        ScriviImporto(CampiTotali[i] + 5, imposta.Credito);
    }
    ScriviImporto(PrimoAcconto, T.PrimoAcconto);
    ScriviImporto(SecondoAcconto, T.SecondoAcconto);
}

void Calcolo() {
    const QString sigla = PrgConf.AppInfo.Sigla;
    std::array<double, 3> nette{};
    for (int n = 0; n < NumeroModuli; ++n) {
        const TModuloRW prima = LeggiModulo(n);
        // The nets are summed from the module as stored, not from the unrounded result, so the
        // total agrees with the amounts shown in the rows.
        const TModuloRW m = ScriviModulo(n, prima, CalcolaModuloRW(prima, sigla));
        nette[0] += m.IVAFENetta;
        nette[1] += m.IVIENetta;
        nette[2] += m.CriptoNetta;
    }
    // The modules above are calculated for every element, the totals for the first alone. Without
    // the other elements' nets a total would cover this element only, so none is written.
    if (!EPrimoElemento() || !Stato.AltriElementi)
        return;
    TTotaliRW t;
    for (int i = 0; i < 3; ++i) {
        TImpostaRW& imposta = t.Imposte[i];
        // Element 1 comes from the mask, with changes not yet saved, and the rest from the table
        // as Ripresa read it.
        imposta.Totale = nette[i] + (*Stato.AltriElementi)[i];
        imposta.Eccedenza = GetMaskFloat(CampiTotali[i] + 1);
        imposta.Aggiunto = GetMaskFloat(CampiTotali[i] + 2);
        imposta.Acconti = GetMaskFloat(CampiTotali[i] + 3);
    }
    const bool conAcconti = sigla == SiglaZOV;
    // Outside ZOV the zeros are mere placeholders: CalcolaTotaliRW does not look at them when
    // conAcconti is false.
    const auto [prima, seconda] = conAcconti ? PercentualiAcconto() : std::pair{0.0, 0.0};
    ScriviTotali(CalcolaTotaliRW(t, conAcconti, prima, seconda));
}

// ---- Ripresa ----

// The sum of a column over this return's rows of last year's table of IdRes; none when last
// year's archive or that table is not there (the field then keeps what it holds).
std::optional<double> SommaAnnoPrecedente(int IdRes, const QString& Colonna) {
    if (NomeFileResAnnoPrecedente.isEmpty() || !EsisteFileTabella(NomeFileResAnnoPrecedente))
        return std::nullopt;
    const QString tabella = GetNomeTabellaDaIdRes(IdRes, 0, NomeFileResAnnoPrecedente);
    if (tabella.isEmpty() || !UniDB || !UniDB->EsisteTabella(tabella, false))
        return std::nullopt;
    return ImportoFinito(GetSommaCampoDichiarante(tabella, Colonna));
}

// The excess fields are replaced whenever last year's sum can be read. The advances are filled
// only while they are 0, so an amount already entered survives. Nothing is carried over here for
// the crypto-asset tax.
void RiprendiAnnoPrecedente() {
    if (const auto s = SommaAnnoPrecedente(IdResRX, QStringLiteral("rx026005")))
        ScriviImporto(TotaliIVAFE + 1, *s);
    if (const auto s = SommaAnnoPrecedente(IdResRX, QStringLiteral("rx025005")))
        ScriviImporto(TotaliIVIE + 1, *s);
    const auto acconti = [](int IdMask, const char* Primo, const char* Secondo) {
        if (GetMaskFloat(IdMask) != 0)
            return;
        const auto a = SommaAnnoPrecedente(IdResDebiti, QLatin1String(Primo));
        const auto b = SommaAnnoPrecedente(IdResDebiti, QLatin1String(Secondo));
        // Both instalments must be readable; with only one of them the field would show a partial
        // sum, so it is left as it is.
        if (a && b)
            ScriviImporto(IdMask, *a + *b);
    };
    acconti(TotaliIVIE + 3, "x1ivie", "x2ivie");
    acconti(TotaliIVAFE + 3, "x1ivafe", "x2ivafe");
}

void Ripresa() {
    if (!EPrimoElemento())
        return;
    // Cleared before the read, so that a failed query leaves no value and Calcolo skips the totals
    // instead of using old sums.
    Stato.AltriElementi.reset();
    QList<double> s;
    // Element 1 is left out of this sum because Calcolo adds its modules from the mask; including
    // it would count them twice.
    if (SommeDichiarazione(IdResRW, SommeNette(), s, SQLConfrontoInt(QStringLiteral("key2"), 1, 1)))
        Stato.AltriElementi = std::array<double, 3>{ImportoFinito(s[0]), ImportoFinito(s[1]), ImportoFinito(s[2])};
    if (PrgConf.AppInfo.Sigla == SiglaZOV) {
        RiprendiAnnoPrecedente();
        // The result is dropped on purpose: the call fills Stato.Percentuali, and Calcolo then
        // finds the percentages ready.
        PercentualiAcconto();
    }
}

// ---- Field handler and save ----

int GestioneCampo(int IdMask, int Param, TFaseCampo Fase) {
    Q_UNUSED(Param);
    if (Fase != fcIngresso)
        return 0;
    const QString sigla = PrgConf.AppInfo.Sigla;
    // A field is recognised by its distance from a module's base. When the distance matches no
    // case the next base is tried, so the ids must be laid out so that a field of one module never
    // falls on a listed offset of another.
    for (const int b : Basi) {
        switch (IdMask - b) {
        case TitoloPossesso:
            if (sigla == QLatin1String("ENC"))
                CaricaElencoCodici(IdMask, ElencoPossessoENC);
            else
                CaricaElencoCodici(IdMask, ElencoPossesso);
            return 0;
        case TipoContribuente:
            if (sigla == SiglaZOV)
                CaricaElencoCodici(IdMask, ElencoContribuenteZOV);
            else if (sigla == QLatin1String("USP") || sigla == QLatin1String("ENC"))
                CaricaElencoCodici(IdMask, ElencoContribuenteTitolare);
            else
                CaricaElencoCodici(IdMask, {});
            return 0;
        case CodiceBene:
            CaricaElencoCodici(IdMask, ElencoBeni);
            return 0;
        case Criterio:
            CaricaElencoCodici(IdMask, ElencoCriteri);
            return 0;
        case QuadriCompilati:
            CaricaElencoCodici(IdMask, ElencoQuadri);
            return 0;
        case DetrazioneIVIE:
            return sigla == QLatin1String("ENC") ? 1 : 0;
        default:
            break;
        }
    }
    return 0;
}

// Codes whose tax depends on the days held. It must stay in step with the formulas in
// CalcolaModuloRW, where missing days count as 0 and give no tax.
bool ConGiorni(int Codice) {
    return (Codice >= 1 && Codice <= 14) || Codice == 20 || Codice == 21;
}

// Codes taxed by months of possession; CalcolaModuloRW also uses this to clear the months of any
// other code.
bool ConMesi(int Codice) {
    return Codice == 15 || Codice == 19;
}

// Warnings only: the element is saved all the same.
int ControlloSalvataggio() {
    const auto avvisa = [](int Modulo, const char* Cosa) {
        ViewMessaggioStr(QStringLiteral("Attenzione: Rigo ") + QString::number(Modulo) + QStringLiteral(" - Indicare i ") +
                             QLatin1String(Cosa),
                         {}, mtInformation);
    };
    // A blank or non-numeric code converts to 0, which neither test accepts, so an empty module
    // raises no warning.
    for (int n = 0; n < NumeroModuli; ++n)
        if (GetMaskInteger(Basi[n] + Giorni) == 0 && ConGiorni(GetMaskString(Basi[n] + CodiceBene).trimmed().toInt()))
            avvisa(n + 1, "giorni");
    for (int n = 0; n < NumeroModuli; ++n)
        if (GetMaskInteger(Basi[n] + Mesi) == 0 && ConMesi(GetMaskString(Basi[n] + CodiceBene).trimmed().toInt()))
            avvisa(n + 1, "mesi");
    return 0;
}

TDescrittoreQuadro CreaQuadroRW() {
    TDescrittoreQuadro q;
    q.IdRes = IdResRW;
    const QString versione = QStringLiteral("25.3.20");
    q.Varianti = {{QString(), versione, {}, 0},
                  {SiglaZOV, versione, {}, 11},
                  {QStringLiteral("ENC"), versione, {}, 18},
                  {QStringLiteral("USP"), versione, {}, 14}};
    q.NumeroDispatcher = 403;
    // Drops the cached nets and percentages, so that those of one return are not reused for
    // another.
    q.AzzeraStato = [] { Stato = {}; };
    q.Routine.GestioneCampo = GestioneCampo;
    q.Routine.Ripresa = Ripresa;
    q.Routine.Calcolo = Calcolo;
    q.Routine.ControlloSalvataggio = ControlloSalvataggio;
    // The totals are written in the save's transaction: a failure takes the save back with it.
    q.Routine.DopoSalvataggio = [] { return AggiornaTotaliSuPrimoElemento() ? 0 : 2; };
    // This step and the one after a deletion run outside a save, so they open their own
    // transaction. After a deletion the totals must be rebuilt because the removed element's nets
    // were part of them.
    q.SeguitoCalcolo = [] { return UniDB->InTransazione(AggiornaTotaliSuPrimoElemento); };
    q.Routine.DopoCancellazione = [] { UniDB->InTransazione(AggiornaTotaliSuPrimoElemento); };
    return q;
}

} // namespace
} // namespace LocaliQuadroRW

// Amount for a full year and a full share; CalcolaModuloRW scales it by share and days.
double ImportoFissoContoCorrente(const QString& Sigla) {
    using namespace LocaliQuadroRW;
    return Sigla == SiglaZOV ? 34.2 : 100;
}

// Works on its own copy and touches neither mask nor database. The order of the steps matters:
// first the periods are cleaned, then come IVAFE, the credit, IVIE, the monitoring-only reset and
// last the crypto-asset tax.
TModuloRW CalcolaModuloRW(TModuloRW M, const QString& Sigla) {
    using namespace LocaliQuadroRW;
    for (double* v : {&M.Quota, &M.Valore, &M.ValoreMassimo, &M.Credito, &M.DetrazioneIVIE, &M.ImportoTitolare,
                      &M.IVAFE, &M.IVAFENetta, &M.IVIE, &M.IVIENetta, &M.Cripto, &M.CriptoNetta})
        *v = ImportoFinito(*v);
    // The owner's amount is kept only for type 2 or X; for any other type, blank included, it is
    // set to 0.
    const QString tipo = M.TipoContribuente.trimmed();
    if (tipo.toInt() != 2 && tipo != QLatin1String("X"))
        M.ImportoTitolare = 0;
    const QString testoCodice = M.Codice.trimmed();
    const int c = testoCodice.toInt();
    if (M.Mesi.value_or(0) > 0 && !ConMesi(c))
        M.Mesi.reset();
    if (M.Giorni.value_or(0) > 0 && c >= 15 && c <= 19)
        M.Giorni.reset();
    // Days and months exclude each other. Days were already cleared above for codes 15 to 19, so
    // this cannot strike a building; run earlier, it would wipe the months of a building that had
    // stray days and leave its IVIE at 0.
    if (M.Giorni.value_or(0) > 0) {
        M.Mesi.reset();
        M.IVIE = 0;
        M.DetrazioneIVIE = 0;
        M.IVIENetta = 0;
    }
    if (M.Giorni && *M.Giorni > GiorniAnno)
        M.Giorni = GiorniAnno;
    if (M.Mesi && *M.Mesi > MesiAnno)
        M.Mesi = MesiAnno;

    const double q = M.Quota / 100;
    // Missing days or months give a fraction of 0, hence no tax, rather than a full year.
    const double frazioneGiorni = double(M.Giorni.value_or(0)) / GiorniAnno;
    const double frazioneMesi = double(M.Mesi.value_or(0)) / MesiAnno;
    const double aliquota = M.AliquotaMaggiorata ? AliquotaIVAFEMaggiorata : AliquotaIVAFE;
    // The threshold looks at the whole balance, not at the share, and exactly 5000 gives 0. With
    // sigla ZOV, balance 6000, share 50 and 73 days: 0.5 * 34.2 * 0.2 = 3.42. For the percentage
    // codes, 10000 at share 50 for 365 days at 0.2 percent gives 10.
    if (testoCodice == QLatin1String("1"))
        M.IVAFE = M.Valore > GiacenzaMinima ? q * ImportoFissoContoCorrente(Sigla) * frazioneGiorni : 0;
    else if ((c >= 2 && c <= 14) || c == 20)
        M.IVAFE = M.Valore * q * frazioneGiorni * aliquota / 100;
    // The credit goes against the three taxes as they stood before the IVIE and crypto-asset ones
    // are worked out again.
    M.Credito = std::min(M.Credito, M.IVAFE + M.IVIE + M.Cripto);
    // The credit is capped at the sum of the three taxes and so can exceed IVAFE alone. With IVAFE
    // 20, IVIE 50 and credit 60 the difference is -40, and the floor makes it 0.
    M.IVAFENetta = std::max(M.IVAFE - M.Credito, 0.0);
    if (c == 15) {
        // The constant acts as a rate of 1.06 percent. A value of 20000 gives 212, above the
        // threshold; at share 50 for 6 months the tax is 53. A value of 18000 gives 190.8 and no
        // tax, whatever the share.
        const double g = M.Valore * RivalutazioneCatastale / 100;
        M.IVIE = g > SogliaIVIE ? g * q * frazioneMesi : 0;
    } else if (c == 19) {
        // No threshold applies to this code: 100000 at full share for 12 months gives 400.
        M.IVIE = M.Valore * AliquotaIVIEAbitazione / 100 * q * frazioneMesi;
    }
    // Credit and deduction both come off, and what exceeds the tax is lost: 400 less 50 and 200
    // leaves 150, while 200 less 50 and 200 gives 0.
    M.IVIENetta = std::max(M.IVIE - M.Credito - M.DetrazioneIVIE, 0.0);
    // Comes after the IVAFE and IVIE formulas so as to override them, and before the crypto-asset
    // one: with the days reset, code 21 below works out to 0 as well.
    if (M.SoloMonitoraggio) {
        M.ValoreMassimo = M.Credito = M.DetrazioneIVIE = M.ImportoTitolare = 0;
        M.IVAFE = M.IVAFENetta = M.IVIE = M.IVIENetta = 0;
        M.Giorni.reset();
        M.Mesi.reset();
    }
    // A value of 10000 at full share for 365 days gives 20. Days above 365 were already cut, so
    // the fraction stays within one year.
    if (c == 21)
        M.Cripto = M.Valore * q * double(M.Giorni.value_or(0)) / GiorniAnno * AliquotaCripto / 100;
    M.CriptoNetta = std::max(M.Cripto - M.Credito, 0.0);
    return M;
}

TTotaliRW CalcolaTotaliRW(TTotaliRW T, bool ConAcconti, double PercPrima, double PercSeconda) {
    for (TImpostaRW& i : T.Imposte) {
        // Total less excess, plus the added amount, less advances: 300 - 50 + 0 - 100 is a debit
        // of 150, while 100 - 50 + 0 - 100 is a credit of 50. At least one of the two results is
        // always 0.
        const double saldo =
            ImportoFinito(i.Totale) - ImportoFinito(i.Eccedenza) + ImportoFinito(i.Aggiunto) - ImportoFinito(i.Acconti);
        i.Debito = saldo >= 0 ? saldo : 0;
        i.Credito = saldo >= 0 ? 0 : -saldo;
    }
    // Reset first, so that advances from an earlier calculation do not survive when the condition
    // below fails.
    T.PrimoAcconto = T.SecondoAcconto = 0;
    const TImpostaRW& cripto = T.Imposte[2];
    if (ConAcconti && cripto.Credito == 0)
        CalcolaRateAcconto(T.PrimoAcconto, T.SecondoAcconto, 100, PercPrima, PercSeconda, cripto.Debito);
    return T;
}

bool AggiornaTotaliSuPrimoElemento() {
    using namespace LocaliQuadroRW;
    try {
        // One read: every element's nets, and the first element's own amounts and presence.
        QStringList espressioni = SommeNette();
        for (const int rigo : RighiTotali)
            for (const int colonna : {2, 3, 4})
                espressioni << DelPrimoElemento(Valorizzata(ColonnaModulo(rigo, colonna)));
        // Sums to 0 when the return has no element 1, which tells a missing element from one whose
        // amounts are all 0.
        espressioni << DelPrimoElemento(QStringLiteral("1"));
        QList<double> s;
        // The results come back by position: 0 to 2 the nets by tax, 3 to 11 columns 2 to 4 of
        // rows 6, 7 and 8, and 12 the presence of element 1. An expression added before the last
        // one shifts the indexes used below.
        if (!SommeDichiarazione(IdResRW, espressioni, s))
            return false;
        // With no first element there is no row to hold the totals; that is not a failure, so a
        // save is not undone for it.
        if (s[12] == 0)
            return true;
        TTotaliRW t;
        // For IVIE, i = 1, this takes s[1] as the total and s[6], s[7], s[8] as excess, added
        // amount and advances. The braces rely on the order in which TImpostaRW declares its
        // members.
        for (int i = 0; i < 3; ++i)
            t.Imposte[i] = {s[i], s[3 + 3 * i], s[4 + 3 * i], s[5 + 3 * i]};
        const bool conAcconti = PrgConf.AppInfo.Sigla == SiglaZOV;
        const auto [prima, seconda] = conAcconti ? PercentualiAcconto() : std::pair{0.0, 0.0};
        t = CalcolaTotaliRW(t, conAcconti, prima, seconda);

        // QString::number writes a decimal point whatever the locale, so the amount can go into
        // the SQL text; a decimal comma would break the list of assignments.
        const auto valore = [](double Importo) { return QString::number(RoundAmount(1, Importo), 'f', 2); };
        QStringList assegnazioni;
        for (int i = 0; i < 3; ++i) {
            const TImpostaRW& imposta = t.Imposte[i];
            // Only the derived columns 1, 5 and 6 are assigned; columns 2 to 4 were read as inputs
            // and stay as stored.
            assegnazioni << ColonnaModulo(RighiTotali[i], 1) + QStringLiteral(" = ") + valore(imposta.Totale)
                         << ColonnaModulo(RighiTotali[i], 5) + QStringLiteral(" = ") + valore(imposta.Debito)
                         << ColonnaModulo(RighiTotali[i], 6) + QStringLiteral(" = ") + valore(imposta.Credito);
        }
        assegnazioni << QStringLiteral("rw081acconto = ") + valore(t.PrimoAcconto)
                     << QStringLiteral("rw082acconto = ") + valore(t.SecondoAcconto);
        const QString tabella = GetNomeTabellaDaIdRes(IdResRW);
        // Limited to element 1 of the current return. A false answer makes the hook after a save
        // return 2, which takes the save back.
        return EseguiSQL(QStringLiteral("update ") + tabella + QStringLiteral(" set ") +
                         assegnazioni.join(QStringLiteral(", ")) + u' ' +
                         SQLWhere(SQLConfrontoStr(QStringLiteral("key1"), 0, PrgConf.CurrDich.CodFiscEsteso)) +
                         SQLAnd(SQLConfrontoInt(QStringLiteral("key2"), 0, 1)));
    } catch (const EAbort&) {
        // An abort goes on to the caller unreported; the handler below would turn it into an
        // ordinary failure.
        throw;
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("AggiornaTotaliSuPrimoElemento"),
                                  {QStringLiteral("Key1: ") + PrgConf.CurrDich.CodFiscEsteso});
        return false;
    }
}

const TDescrittoreQuadro& QuadroRW() {
    using namespace LocaliQuadroRW;
    // Built on the first call and kept for the life of the program, so the reference handed out
    // stays valid.
    static const TDescrittoreQuadro quadro = CreaQuadroRW();
    return quadro;
}

bool ApriQuadroRW() {
    return ApriQuadro(QuadroRW());
}
