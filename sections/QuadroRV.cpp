/*
 * Computes the regional and municipal surcharges on income, with the municipal advance, from rows
 * of the return's other sections. RiprendiDatiRV empties Stato and fills it with the registry
 * card, the sums of the other sections and the RN columns, then settles the taxable base;
 * ComputeQuadroRV turns Stato and the user's fields into results. The mask itself carries
 * intermediate values: a step writes a field and later steps read it back through F, so the order
 * of the writes is part of the computation.
 */
#include "sections/QuadroRV.h"

#include "computation/DEBITI.h"
#include "computation/LibTabelleImmobiliIrpef.h"
#include "computation/y317QuotaEsenteRC.h"
#include "database/definizioni/LibFileTabelle.h"
#include "database/definizioni/LibResUtils.h"
#include "database/sessione/LibDB.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibEccezioni.h"
#include "framework/LibGlobals.h"
#include "framework/LibUtilsFile.h"
#include "framework/LibUtilsMessaggi.h"
#include "masks/LibMaskCtrls.h"
#include "masks/LibMaskFormCampi.h"
#include "program/Y317Prg.h"
#include "program/Y317Servizi.h"
#include "sections/AddizionaleComunale.h"
#include "sections/AddizionaleRegionale.h"
#include "sections/ElenchiCodici.h"
#include "sections/LibModuloQuadro.h"
#include "taxpayers/LibAnagraficaUnica.h"
#include "taxpayers/LibDatiDichiarante.h"
#include "taxpayers/LibMaskAnagrafica.h"

#include <QDate>
#include <QUrlQuery>
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <optional>

namespace LocaliQuadroRV {
using namespace CampoRV;

namespace {

constexpr int IdResRC = 7;
constexpr int IdResRL = 15;
constexpr int IdResFamiliariRV = 72;
constexpr int IdResRXPrecedente = 36;
constexpr int AnnoRedditi = 2024;
constexpr int AnnoAliquoteAcconto = 2025;
constexpr int AnnoCreditiCompensati = 2023;
// Below this amount of net tax no surcharge is due.
constexpr double MinimoImposta = 10.33;
constexpr double QuotaAcconto = 0.3;
constexpr int MostraNormale = 1;
constexpr quint16 TastoSitoAddizionali = 119;
const QString TabellaFabbricati = QStringLiteral("#fabbricatiirpef");

// The RN columns the section reads, of the return's RN row.
struct TValoriRN {
    double n1_4 = 0, n3 = 0, n5 = 0, n21 = 0, n22 = 0, n28_2 = 0, n29_1 = 0, l9 = 0, n2 = 0;
    double cedsec21 = 0, cedsec19 = 0, ra_1 = 0, rb_1 = 0, n1_1_12 = 0, cedsec26 = 0;
};
// One entry ties a column of the query to the member that receives it; LeggiRN uses the table both
// for the select list and for the copy, so a new column needs an entry here and a larger array
// size.
const std::array<std::pair<const char*, double TValoriRN::*>, 15> ColonneRN{{
    {"n1_4", &TValoriRN::n1_4},         {"n3", &TValoriRN::n3},         {"n5", &TValoriRN::n5},
    {"n21", &TValoriRN::n21},           {"n22", &TValoriRN::n22},       {"n28_2", &TValoriRN::n28_2},
    {"n29_1", &TValoriRN::n29_1},       {"l9", &TValoriRN::l9},         {"n2", &TValoriRN::n2},
    {"cedsec21", &TValoriRN::cedsec21}, {"cedsec19", &TValoriRN::cedsec19}, {"ra_1", &TValoriRN::ra_1},
    {"rb_1", &TValoriRN::rb_1},         {"n1_1_12", &TValoriRN::n1_1_12}, {"cedsec26", &TValoriRN::cedsec26},
}};

// What the ripresa gathers for the calcolo; reset by every ripresa.
struct TStatoRV {
    // The one member that outlives the reset in RiprendiDatiRV, which sets it before and puts it
    // back after.
    bool Concordato = false;
    bool SchedaTrovata = false;
    TAUdati Scheda;
    QString RegionCode;
    // Empty when the birth date is unreadable or the card is missing; no age is then handed to the
    // municipal computation, instead of an age of 0.
    std::optional<int> Eta;
    double RC11 = 0, RC12 = 0, RC13 = 0, RC15 = 0, RL27c2 = 0, RL27c4 = 0;
    int Children = 0;
    double Q = 0, CedRL1 = 0, CedRL2 = 0, LM38 = 0, D5 = 0, RC016 = 0, CPB = 0, H = 0;
    double E = 0, P = 0, U = 0, Uc = 0, O9 = 0;
    TValoriRN RN;
    double Base = 0, AltIncome = 0;
    // The municipality's rates, read by the first calcolo after each ripresa and kept for the
    // calcolo runs of the fields left: a municipality without rates is told once per load.
    std::optional<TTariffeComunali> Tariffe;
};

struct TEtichetteRV {
    // Null until InitRV creates the labels; MostraEtichetta skips a null one, so a ripresa that
    // runs without them goes through.
    std::array<TMaskLabel*, 3> Etichette{};
};

TStatoRV Stato;
TEtichetteRV Etichette;

double F(int IdMask) {
    return GetMaskFloat(IdMask);
}
bool Vuoto(int IdMask) {
    return GetMaskString(IdMask).trimmed().isEmpty();
}
double Valore(TDataSet* Q, const QString& Colonna) {
    return ValoreImporto(Q->FieldByName(Colonna)->Value());
}
// Whole cents make comparisons exact: 10.33 and 10.3299999 both give 1033.
qint64 Centesimi(double Importo) {
    return std::llround(Importo * 100);
}

// ---- Ripresa ----

// The birth year of the card; none when the card has no readable birth date.
std::optional<int> Eta(const TAUdati& Scheda) {
    const QDate nascita = QDate::fromString(Scheda.Datanascita.trimmed(), QStringLiteral("dd/MM/yyyy"));
    if (!nascita.isValid())
        return std::nullopt;
    // The age reached by the end of 2024, whatever the month: a birth on 31/12/1960 gives 64.
    return AnnoRedditi - nascita.year();
}

void LeggiScheda() {
    Stato.SchedaTrovata = GetAnagraficaUnica(PrgConf.CurrDich.CodFiscReale);
    if (!Stato.SchedaTrovata)
        return;
    // AUdati is shared by the program; the copy keeps this taxpayer's card for the later calcolo
    // runs.
    Stato.Scheda = AUdati;
    Stato.RegionCode = RegioneScheda(AUdati);
    Stato.Eta = Eta(AUdati);
}

// Column 001 (the type) or 003 (the amount) of RC line 1 to 3.
QString ColonnaRC(int Rigo, const char* Colonna) {
    return QStringLiteral("rc00") + QString::number(Rigo) + QLatin1String(Colonna);
}

// RC: the withheld surcharges, and the incomes the municipal exemptions compare by type of line.
bool LeggiRC() {
    QStringList colonne = {QStringLiteral("rc009001"), QStringLiteral("rc011001"), QStringLiteral("rc012001"),
                           QStringLiteral("rc013001"), QStringLiteral("rc015001")};
    for (int rigo = 1; rigo <= 3; ++rigo)
        colonne << ColonnaRC(rigo, "001") << ColonnaRC(rigo, "003");
    bool riuscito = false;
    const TQueryAperta q = RigheDichiarazione(IdResRC, colonne, riuscito);
    // Without a query the flag set by RigheDichiarazione tells whether the ripresa may go on.
    if (!q)
        return riuscito;
    // The amounts are added row by row onto Stato, which therefore has to start from 0.
    for (q->First(); !q->Eof(); q->Next()) {
        Stato.O9 += Valore(q, QStringLiteral("rc009001"));
        Stato.RC11 += Valore(q, QStringLiteral("rc011001"));
        Stato.RC12 += Valore(q, QStringLiteral("rc012001"));
        Stato.RC13 += Valore(q, QStringLiteral("rc013001"));
        Stato.RC15 += Valore(q, QStringLiteral("rc015001"));
        for (int rigo = 1; rigo <= 3; ++rigo) {
            const QString tipo = q->FieldByName(ColonnaRC(rigo, "001"))->AsString().trimmed();
            const double importo = Valore(q, ColonnaRC(rigo, "003"));
            // Types 1 and 7 share one total, but of type 7 only the part above MassimoTipo7
            // counts, taken line by line; types other than 1, 7, 2 and 4 are left out of these
            // totals.
            if (tipo == u"1")
                Stato.E += importo;
            else if (tipo == u"7")
                Stato.E += std::max(importo - MassimoTipo7, 0.0);
            else if (tipo == u"2")
                Stato.P += importo;
            else if (tipo == u"4")
                Stato.U += importo;
        }
    }
    // The limit applies to the total of type 4 and so stands after the loop: held line by line,
    // two lines could together pass MassimoTipo4. U keeps the full amount beside it.
    Stato.Uc = std::min(Stato.U, MassimoTipo4);
    return true;
}

// RL: the withheld surcharges over every row, lines 14 and 15 of the first.
bool LeggiRL() {
    bool riuscito = false;
    const TQueryAperta q = RigheDichiarazione(
        IdResRL, {QStringLiteral("l27col2"), QStringLiteral("l27col4"), QStringLiteral("l14_1"), QStringLiteral("l15_1")},
        riuscito);
    if (!q)
        return riuscito;
    for (q->First(); !q->Eof(); q->Next()) {
        if (q->RecNo() == 1)
            Stato.Q = Valore(q, QStringLiteral("l14_1")) + Valore(q, QStringLiteral("l15_1"));
        Stato.RL27c2 += Valore(q, QStringLiteral("l27col2"));
        Stato.RL27c4 += Valore(q, QStringLiteral("l27col4"));
    }
    return true;
}

bool LeggiFigli() {
    bool riuscito = false;
    const TQueryAperta q = RigheDichiarazione(IdResFamiliariRV, {QStringLiteral("nfigli")}, riuscito);
    if (q && !q->IsEmpty()) {
        // The first row decides; without a row the number of children stays 0.
        q->First();
        Stato.Children = q->FieldByName(QStringLiteral("nfigli"))->AsInteger();
    }
    return riuscito;
}

void LeggiTotaliAltriQuadri() {
    recuperoCedolareRL10(Stato.CedRL1, Stato.CedRL2);
    Stato.LM38 = recuperoLM38();
    Stato.D5 = recuperoRC005000_24();
    Stato.RC016 = recuperoRC016BaseSost_24();
    Stato.CPB = recuperoCP010006();
}

// The main residence's income of the return's buildings; 0 when their table cannot be built.
bool LeggiAbitazionePrincipale() {
    // No table is not a failed read: returning true lets LeggiRN still run.
    if (!GeneraTabellaImmobiliIrpef(1, TabellaFabbricati))
        return true;
    QVariantList somma{QVariant()};
    const bool letta = EseguiSQLSum(TabellaFabbricati, {QStringLiteral("impabpr")}, somma,
                                    SQLConfrontoStr(QStringLiteral("key1"), 0, PrgConf.CurrDich.CodFiscEsteso));
    Stato.H = ValoreImporto(somma.front());
    return letta;
}

bool LeggiRN() {
    QStringList colonne;
    for (const auto& [nome, campo] : ColonneRN)
        colonne << QLatin1String(nome);
    bool riuscito = false;
    const TQueryAperta q = RigheDichiarazione(IdResRN(), colonne, riuscito);
    if (q && !q->IsEmpty()) {
        q->First();
        for (const auto& [nome, campo] : ColonneRN)
            Stato.RN.*campo = Valore(q, QLatin1String(nome));
    }
    return riuscito;
}

void MostraEtichetta(int Indice, const QString& Testo) {
    if (Etichette.Etichette[Indice])
        SetMaskLabelCaption(Etichette.Etichette[Indice], Testo);
}

void RiprendiDatiRV() {
    Stato.Concordato = EsisteConcordatoPreventivo();
    RiprendiRXPrecedenti();
    RicalcolaAnagraficaAltro();
    const bool concordato = Stato.Concordato;
    // The readers add with +=, so without this reset a second ripresa would double the sums. It
    // also drops the rates, which the next calcolo reads again.
    Stato = TStatoRV();
    Stato.Concordato = concordato;
    LeggiScheda();
    // A read that fails ends the ripresa (its error shown): what follows stays 0.
    const std::function<bool()> letture[] = {LeggiRC, LeggiRL, LeggiFigli,
                                             [] { LeggiTotaliAltriQuadri(); return true; },
                                             LeggiAbitazionePrincipale, LeggiRN};
    // The loop stops but the method goes on: base, notice and labels are still set from what was
    // read. RN is read last, so after an earlier failure its columns are 0 and so is the base.
    for (const auto& lettura : letture)
        if (!lettura())
            break;

    const TValoriRN& rn = Stato.RN;
    Stato.Base = rn.n1_4 - rn.n2 - rn.n3;
    // Set only with Concordato, and held at 0: CPB = 5,000 with n2 + n3 = 6,000 gives 0, not
    // -1,000.
    if (Stato.Concordato)
        Stato.AltIncome = std::max(Stato.CPB - rn.n2 - rn.n3, 0.0);
    const double v = rn.n5 - rn.n21 - rn.n22 - rn.n28_2 - rn.n29_1;
    MostraEtichetta(0, QString());
    // The test is done in cents and is strict: a tax of 10.32 empties the base, one of 10.33
    // leaves it. The notice was blanked just before, so one from an earlier ripresa does not
    // linger.
    if (Centesimi(v) < Centesimi(MinimoImposta)) {
        MostraEtichetta(0, QStringLiteral("Contribuente non obbligato al pagamento dell'addizionale regionale e comunale"));
        Stato.Base = 0;
    }
    MostraEtichetta(1, QStringLiteral("Verifica assoggettamento: RN5 - RN22 - RN23 - RN29c2 - RN32c1 = ") +
                           QString::number(v, 'f', 2).replace(u'.', u','));
    QString regione = QStringLiteral("Codice regione: ") + Stato.RegionCode;
    if (Stato.RegionCode.isEmpty()) {
        regione = QStringLiteral("Codice regione non indicato: compilarlo in ") +
                  DoveAltriDati(QStringLiteral("Codice regione"));
        ViewMessaggioStr(regione, {}, mtInformation);
    }
    // Said only when the card exists; a missing card already shows up as a missing region code.
    if (Stato.SchedaTrovata && !Stato.Eta)
        regione += QStringLiteral(" - Data di nascita non indicata: nessuna esenzione per età");
    MostraEtichetta(2, regione);
}

// ---- Calcolo ----

// The inputs of the municipal surcharge for the balance or the advance.
TDatiAddizionaleComunale DatiComunali(bool Saldo) {
    const TValoriRN& rn = Stato.RN;
    TDatiAddizionaleComunale d;
    // Read from the mask, so the caller must have written the taxable amount of the balance or of
    // the advance before it asks for these data.
    d.TI = F(Saldo ? Imponibile : ImponibileAcconto);
    d.TOT = rn.n1_4;
    d.FT = rn.cedsec21 + rn.cedsec19 + rn.cedsec26 + Stato.CedRL1 + Stato.CedRL2;
    d.RC016 = Stato.RC016;
    d.LM38 = Stato.LM38;
    d.E = Stato.E;
    d.P = Stato.P;
    d.U = Stato.U;
    d.Uc = Stato.Uc;
    d.O9 = Stato.O9;
    d.D5 = Stato.D5;
    d.L9 = rn.l9;
    d.A = rn.ra_1;
    d.B = rn.rb_1;
    d.H = Stato.H;
    d.Q = Stato.Q;
    // The advance concerns the following year, when the taxpayer is one year older: 64 for the
    // balance becomes 65 for the advance.
    if (Stato.Eta)
        d.Eta = *Stato.Eta + (Saldo ? 0 : 1);
    d.REL = GetMaskString(Saldo ? Agevolazione : AgevolazioneAcconto).trimmed();
    d.Concordato = Stato.Concordato;
    d.AltIncome = Stato.AltIncome;
    d.CPB = Stato.CPB;
    return d;
}

// The rates of the balance and of the advance, read once for both when they go to the same
// municipality. Without a registry card nothing is looked up: the section already says the card
// is missing.
TTariffeComunali TariffeRV() {
    if (!Stato.SchedaTrovata)
        return {};
    const QString saldo = ComuneAddizionale(Stato.Scheda, true);
    const QString acconto = ComuneAddizionale(Stato.Scheda, false);
    if (saldo == acconto)
        return LeggiTariffeComunali(saldo);
    return {LeggiTariffaComunale(saldo, true), LeggiTariffaComunale(acconto, false)};
}

// The municipal surcharge of the balance or of the advance on its rates, its rate or bracket
// marker written; 0 without rates.
double CalcolaAddizionaleComunale(bool Saldo, const std::optional<TTariffaComunale>& Tariffa) {
    QString testo;
    double aliquota = 0;
    double risultato = 0;
    if (Tariffa)
        risultato = CalcolaSuTariffa(ComuneAddizionale(Stato.Scheda, Saldo), *Tariffa, DatiComunali(Saldo), testo,
                                     aliquota);
    const int campoAliquota = Saldo ? Aliquota : AliquotaAcconto;
    const int campoScaglioni = Saldo ? Scaglioni : ScaglioniAcconto;
    // Rate and bracket marker exclude each other: writing one blanks the other, so nothing from an
    // earlier run with another kind of rate remains.
    if (testo == TestoScaglioni) {
        SetMaskString(campoScaglioni, QStringLiteral("X"));
        SetMaskString(campoAliquota, QString());
    } else {
        SetMaskString(campoScaglioni, QString());
        SetMaskFloat(campoAliquota, aliquota);
    }
    return risultato;
}

// Due minus what was withheld and carried: a debit in the first field, a credit in the second.
void ScriviSaldo(double Saldo, int Debito, int Credito) {
    // One of the two fields is always 0: a balance of -120.50 writes 0 as debit and 120.50 as
    // credit.
    ScriviImporto(Debito, Saldo > 0 ? Saldo : 0);
    ScriviImporto(Credito, Saldo > 0 ? 0 : -Saldo);
}

void ComputeQuadroRV() {
    const TValoriRN& rn = Stato.RN;
    // The regional part works on the value that ScriviImporto hands back, not on Stato.Base
    // itself.
    const double imponibile = ScriviImporto(Imponibile, Stato.Base);
    // A text that is no number gives 0, the same as an empty field.
    const int casoParticolare = Vuoto(CasoParticolare) ? 0 : GetMaskString(CasoParticolare).trimmed().toInt();
    TDatiAddizionaleRegionale r;
    r.RegionCode = Stato.RegionCode;
    r.Concordato = Stato.Concordato;
    r.SpecialCase = casoParticolare;
    r.Children = Stato.Children;
    r.RC016 = Stato.RC016;
    r.LM38 = Stato.LM38;
    // The same sum as FT in DatiComunali; a change to one belongs in the other.
    r.FlatTaxIncomes = rn.cedsec21 + rn.cedsec19 + rn.cedsec26 + Stato.CedRL1 + Stato.CedRL2;
    r.DeductionIncome = rn.n1_1_12 - rn.n2;
    r.Taxable = imponibile;
    r.AltIncome = Stato.AltIncome;
    TFamiliariAddizionaleArchivio familiari(PrgConf.CurrDich.CodFiscEsteso);
    ScriviImporto(RegionaleDovuta, ComputeRegionalSurcharge(r, familiari));
    ScriviImporto(RegionaleTrattenuta, F(RegionaleDiCui) + Stato.RC11 + rn.l9 + Stato.RL27c2);
    // RegionaleMeno above 0 sets RegionalePiu to 0, and has to do so before the balance reads
    // both.
    if (F(RegionaleMeno) > 0)
        ScriviImporto(RegionalePiu, 0);
    // With 500 due, 300 withheld, 50 carried over and 20 of that already used, the balance is 500
    // - 300 - 50 + 20 = 170, a debit.
    ScriviSaldo(F(RegionaleDovuta) - F(RegionaleTrattenuta) - F(RegionaleEccedenza) + F(RegionaleCompensata) -
                    F(RegionaleMeno) + F(RegionalePiu),
                RegionaleDebito, RegionaleCredito);

    if (!Stato.Tariffe)
        Stato.Tariffe = TariffeRV();
    const TTariffeComunali& tariffe = *Stato.Tariffe;
    // Runs even when the tax is then set to 0 by an exemption, because it also writes the rate and
    // the bracket marker.
    ScriviImporto(ComunaleDovuta, CalcolaAddizionaleComunale(true, tariffe.Saldo));
    // Either field, if filled, overrides the computed tax; this stands before the balance, which
    // reads ComunaleDovuta back.
    if (!Vuoto(Agevolazione) || !Vuoto(ComunaleNonDovuta))
        ScriviImporto(ComunaleDovuta, 0);
    ScriviImporto(ComunaleRitenute, Stato.RC12 + Stato.RC13 + Stato.RL27c4);
    // Reads back the field just written, so these two lines cannot change places.
    ScriviImporto(ComunaleTrattenuta, F(ComunaleRitenute) + F(ComunaleUlteriori) + F(ComunaleDiCui));
    if (F(ComunaleMeno) > 0)
        ScriviImporto(ComunalePiu, 0);
    ScriviSaldo(F(ComunaleDovuta) - F(ComunaleTrattenuta) - F(ComunaleEccedenza) + F(ComunaleCompensata) -
                    F(ComunaleMeno) + F(ComunalePiu),
                ComunaleDebito, ComunaleCredito);

    // A filled ImponibileAccontoIndicato keeps the amount that is on the mask; otherwise the
    // advance takes the balance's. This comes first because DatiComunali(false) reads the field.
    if (Vuoto(ImponibileAccontoIndicato))
        ScriviImporto(ImponibileAcconto, F(Imponibile));
    // A surcharge of 200 on the advance's rates gives an advance of 60.
    ScriviImporto(Acconto, QuotaAcconto * CalcolaAddizionaleComunale(false, tariffe.Acconto));
    // The two cases differ: an exemption leaves the advance blank, AccontoNonDovuto writes 0 for
    // both rate and advance, and wins when both are filled.
    if (!Vuoto(AgevolazioneAcconto))
        SetMaskString(Acconto, QString());
    if (!Vuoto(AccontoNonDovuto)) {
        SetMaskFloat(AliquotaAcconto, 0);
        ScriviImporto(Acconto, 0);
    }
    ScriviImporto(AccontoTrattenuto, Stato.RC15);
    // Never below 0: an advance of 60 with 45 withheld and 20 paid gives 0, not -5.
    ScriviImporto(AccontoDaVersare, std::max(F(Acconto) - F(AccontoTrattenuto) - F(AccontoVersato), 0.0));
}

// ---- Mask ----

const TCodiceElenco CasiParticolari[] = {
    {"1", "Applica agevolazioni per casi particolari"},
    {"2", "Applica agevolazioni per se stessi"},
};
const TCodiceElenco Agevolazioni[] = {
    {"1", "se l’addizionale comunale non è dovuta perché il reddito risulta inferiore o uguale alla soglia di "
          "esenzione prevista in presenza della particolare condizione soggettiva del contribuente."},
    {"2", "nel caso di esenzione totale in presenza della particolare condizione soggettiva del contribuente non "
          "collegata al reddito."},
    {"3", "in presenza di altre agevolazioni"},
};

void InitRV() {
    const int tops[] = {60, 73, 86};
    // The index is the meaning used by MostraEtichetta: 0 the notice that nothing is due, 1 the
    // check of the net tax, 2 the region.
    for (int i = 0; i < 3; ++i)
        Etichette.Etichette[i] = AddLabelSezione(1, 10, tops[i], QString(), 9, 0, -1, clBlu);
    AddMaskEditButton(RegionaleCompensata, TastoBottoneCampo, ImmagineRipresa, QStringLiteral("Ripresa utilizzo credito"));
    AddMaskEditButton(ComunaleCompensata, TastoBottoneCampo, ImmagineRipresa, QStringLiteral("Ripresa utilizzo credito"));
    AddMaskEditButton(AliquotaAcconto, TastoSitoAddizionali, ImmagineBottone, QStringLiteral("Sito addizionali comunali"));
}

// Only warns: neither field is corrected.
void AvvisaDiCuiSuperiore(int DiCui, int Totale) {
    if (F(DiCui) > F(Totale))
        ViewMessaggio({QStringLiteral("ATTENZIONE: Il valore \"di cui\" è superiore all'importo indicato")}, {},
                      mtError);
}

// The special cases exist for regions 11 (code 1) and 21 (codes 1 and 2) only.
int CampoCasoParticolare() {
    // An empty or unreadable code gives 0 and falls among the regions without special cases: the
    // field is emptied and 1 is returned, as for the computed fields in GestioneCampoRV.
    const int regione = Stato.RegionCode.toInt();
    if (regione != 11 && regione != 21) {
        SetMaskString(CasoParticolare, QString());
        return 1;
    }
    // first(1) offers just code 1 for region 11; the list's order is therefore what ties a region
    // to its codes.
    CaricaElencoCodici(CasoParticolare, std::span(CasiParticolari).first(regione == 21 ? 2 : 1));
    return 0;
}

// The part of last year's surcharge credit already used in the F24 forms, through the computation's
// entry of the program's table (kept as it is when the archive cannot be read).
void RiprendiCreditoCompensato(int IdMask, const QString& CodiceTributo) {
    double importo = 0;
    if (EseguiServizio(&TServiziProgramma::RipresaTributoF24, PrgConf.CurrDich.CodFiscReale, CodiceTributo,
                       AnnoCreditiCompensati, importo))
        ScriviImporto(IdMask, importo);
}

void ApriSitoAddizionali() {
    if (!Stato.SchedaTrovata)
        return;
    // The municipality of the advance has precedence; that of the balance stands in when it is
    // blank.
    const QString comune = Stato.Scheda.Cod_com0101_acconto.trimmed().isEmpty()
                               ? Stato.Scheda.Cod_com0101_saldo.trimmed()
                               : Stato.Scheda.Cod_com0101_acconto.trimmed();
    const QUrl indirizzo = IndirizzoAliquoteComunali(comune, AnnoAliquoteAcconto);
    if (indirizzo.isEmpty()) {
        ViewMessaggioStr(QStringLiteral("Codice catastale del comune non valido: \"") + comune + u'"', {}, mtWarning);
        return;
    }
    ApriFileConModalita(indirizzo.toString(), MostraNormale);
}

int GestioneCampoRV(int IdMask, int, TFaseCampo Fase) {
    static const QList<int> calcolati = {Imponibile,      RegionaleDovuta, RegionaleDebito,    RegionaleCredito,
                                         Aliquota,        Scaglioni,       ComunaleDebito,     ComunaleCredito,
                                         AccontoTrattenuto, AccontoDaVersare, RegionaleTrattenuta, ComunaleTrattenuta};
    switch (Fase) {
    case fcIngresso:
        // Computed fields answer 1 at entry, before any list is loaded for them.
        if (calcolati.contains(IdMask))
            return 1;
        if (IdMask == AliquotaAcconto) {
            SetMaskFloatRange(AliquotaAcconto, 0, 2);
            DisplayInfoMask(true, QString());
        } else if (IdMask == CasoParticolare) {
            return CampoCasoParticolare();
        } else if (IdMask == Agevolazione || IdMask == AgevolazioneAcconto) {
            CaricaElencoCodici(IdMask, Agevolazioni);
        }
        return 0;
    case fcUscita:
        if (IdMask == RegionaleTrattenuta)
            AvvisaDiCuiSuperiore(RegionaleDiCui, RegionaleTrattenuta);
        else if (IdMask == ComunaleTrattenuta)
            AvvisaDiCuiSuperiore(ComunaleDiCui, ComunaleTrattenuta);
        else if (IdMask == RegionaleEccedenza)
            AvvisaDiCuiSuperiore(RegionaleEccedenzaDiCui, RegionaleEccedenza);
        else if (IdMask == ComunaleEccedenza)
            AvvisaDiCuiSuperiore(ComunaleEccedenzaDiCui, ComunaleEccedenza);
        return 0;
    case fcBottone:
        // Either button reads both carried amounts again, the regional and the municipal one.
        if (IdMask == RegionaleEccedenza || IdMask == ComunaleEccedenza)
            RiprendiRXPrecedenti();
        else if (IdMask == RegionaleCompensata)
            RiprendiCreditoCompensato(RegionaleCompensata, QStringLiteral("3801"));
        else if (IdMask == ComunaleCompensata)
            RiprendiCreditoCompensato(ComunaleCompensata, QStringLiteral("3844"));
        else if (IdMask == AliquotaAcconto)
            ApriSitoAddizionali();
        return 0;
    default:
        return 0;
    }
}

TDescrittoreQuadro DescrittoreRV() {
    TDescrittoreQuadro q;
    q.IdRes = IdResRV;
    q.Varianti = {{QStringLiteral("ZOV"), QStringLiteral("16.3.21"), {-IdResRV, 28, 36}, 10}};
    q.NumeroDispatcher = 123;
    q.Calcolato = true;
    q.Routine.Init = InitRV;
    q.Routine.GestioneCampo = GestioneCampoRV;
    q.Routine.Ripresa = RiprendiDatiRV;
    q.Routine.Calcolo = ComputeQuadroRV;
    // The two balances where the list of the main balances reads them.
    q.Routine.DopoScrittura = [] {
        // Each balance is passed as one signed amount: a debit is positive, a credit of 120.50
        // becomes -120.50.
        return ScriviSaldiDebiti({{QStringLiteral("rvregional"), F(RegionaleDebito) - F(RegionaleCredito)},
                                  {QStringLiteral("rvcomunale"), F(ComunaleDebito) - F(ComunaleCredito)}});
    };
    // The labels go with the state, so that MostraEtichetta holds no pointer to those of a mask
    // opened before.
    q.AzzeraStato = [] {
        Stato = TStatoRV();
        Etichette = TEtichetteRV();
    };
    return q;
}

QString HostAddizionali() {
    // The variable replaces the built-in host; unset or blank it has no effect.
    const QString host = qEnvironmentVariable("ZOV_HOST_ADDIZIONALI").trimmed();
    return host.isEmpty() ? QStringLiteral("https://www1.finanze.gov.it") : host;
}

} // namespace
} // namespace LocaliQuadroRV

QUrl IndirizzoAliquoteComunali(const QString& CodiceCatastale, int Anno) {
    using namespace LocaliQuadroRV;
    // Checked before the address is built, since the code becomes part of the query; a bad code
    // gives an empty QUrl, which ApriSitoAddizionali tests for its warning.
    if (!CodiceCatastaleValido(CodiceCatastale))
        return {};
    QUrl indirizzo(HostAddizionali() +
                   QStringLiteral("/finanze2/dipartimentopolitichefiscali/fiscalitalocale/addirpef_newDF/risultato.htm"));
    QUrlQuery parametri;
    parametri.setQueryItems({{QStringLiteral("anno"), QString::number(Anno)},
                             {QStringLiteral("lista"), QStringLiteral("0")},
                             {QStringLiteral("pagina"), QLatin1String("")},
                             {QStringLiteral("cm"), QLatin1String("")},
                             {QStringLiteral("pr"), QLatin1String("")},
                             {QStringLiteral("cc"), CodiceCatastale}});
    indirizzo.setQuery(parametri);
    return indirizzo;
}

// Fills both carried amounts from last year's archive. A missing archive, table or row leaves the
// fields as they are, so typed values survive; when a row exists it overwrites them. An error is
// reported and does not reach the caller, so the ripresa goes on.
void RiprendiRXPrecedenti() {
    using namespace LocaliQuadroRV;
    try {
        if (NomeFileResAnnoPrecedente.isEmpty() || !EsisteFileTabella(NomeFileResAnnoPrecedente))
            return;
        const QString tabella = GetNomeTabellaDaIdRes(IdResRXPrecedente, 0, NomeFileResAnnoPrecedente);
        if (tabella.isEmpty() || !UniDB->EsisteTabella(tabella, false))
            return;
        const TQueryAperta q(EseguiQuery(
            SQLSelect({QStringLiteral("key1"), QStringLiteral("rx002005"), QStringLiteral("rx003005")}) + SQLFrom(tabella) +
            SQLWhere(SQLConfrontoStr(QStringLiteral("key1"), 0, PrgConf.CurrDich.CodFiscEsteso))));
        if (!q || q->IsEmpty())
            return;
        q->First();
        ScriviImporto(RegionaleEccedenza, Valore(q, QStringLiteral("rx002005")));
        ScriviImporto(ComunaleEccedenza, Valore(q, QStringLiteral("rx003005")));
    } catch (...) {
        SegnalaEccezione(QStringLiteral("RiprendiRXPrecedenti"));
    }
}

const TDescrittoreQuadro& QuadroRV() {
    using namespace LocaliQuadroRV;
    static const TDescrittoreQuadro Quadro = DescrittoreRV();
    return Quadro;
}

bool ApriQuadroRV() {
    return ApriQuadro(QuadroRV());
}

// The row has to exist first: when it cannot be added, && skips the recalculation and the result
// is false.
bool RicalcolaQuadroRV() {
    // A new return is computed without its RV having been opened first.
    return AggiungiRigaDichiarazione(IdResRV) && RicalcolaQuadro(QuadroRV());
}
