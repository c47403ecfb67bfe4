/*
 * Hands the debts and credits of the current return over to the F24 archive and logs each amount.
 * One TPassaggio serves one hand-over: Esegui reads the Debiti, RR, RW and RX sections in turn,
 * and the Passa methods turn their columns into calls of Debito and Credito, which write to the
 * archive, log and count. PassaDebiti has to run first, because it sets the instalment plan and
 * the RB11 balance that the later sections use. Amounts of 0 are handed over too, since that is
 * how an entry that no longer applies is removed. The run succeeds only when no amount was
 * refused.
 */
#include "computation/y317passaggioF24.h"

#include "computation/DEBITI.h"
#include "computation/EF24RATE_v12.h"
#include "computation/F24pass_2025.h"
#include "database/definizioni/LibResUtils.h"
#include "framework/LibEccezioni.h"
#include "framework/LibGlobals.h"
#include "framework/LibImporti.h"
#include "framework/LibLogForm.h"
#include "framework/LibUtilsMessaggi.h"
#include "platform/Ambiente.h"
#include "program/MinimiF24.h"
#include "taxpayers/LibAnagraficaUnica.h"
#include "taxpayers/LibDatiDichiarante.h"

#include <QColor>

#include <algorithm>
#include <optional>

namespace Localiy317passaggioF24 {
namespace {

constexpr int IdResRX = 36;
constexpr int IdResRR23 = 33;
constexpr int IdResRR1 = 37;
constexpr int IdResRW = 92;

// Green marks debts passed, grey the debts not due and the closing lines. Red serves both credits
// and failures, so only the text tells those two apart.
const QColor Grigio(Qt::gray);
const QColor Verde(0, 128, 0);
const QColor Rosso(Qt::red);
constexpr int Rientro = 10;

const QString AnnoSaldo = QStringLiteral("2024");
const QString AnnoAcconto = QStringLiteral("2025");
// Same layout as Periodo gives for a whole year: first month, last month, year.
const QString PeriodoAcconto = QStringLiteral("01122025");
// Also the value Sconosciuto looks for; an empty reference means that none applies and raises no
// warning.
const QString Ignoto = QStringLiteral("???");

// What the registry card gives the references: "???" for each code when it cannot be read.
struct TRiferimenti {
    QString SedeInps = Ignoto, Regione = Ignoto, ComuneSaldo = Ignoto, ComuneAcconto = Ignoto;
};

TRiferimenti LeggiRiferimenti() {
    TRiferimenti r;
    bool trovata = false;
    const TAUdati au = LeggiAnagraficaUnica(PrgConf.CurrDich.CodFiscReale, trovata);
    if (!trovata)
        return r;
    r.SedeInps = au.SedeInps;
    r.Regione = RegioneScheda(au);
    r.ComuneSaldo = au.Cod_com0101_saldo;
    // A blank advance municipality falls back on the balance one, so the advance of the municipal
    // surcharge still carries a code.
    r.ComuneAcconto = au.Cod_com0101_acconto.trimmed().isEmpty() ? au.Cod_com0101_saldo : au.Cod_com0101_acconto;
    return r;
}

// One row of a section as read: its columns by name.
class TRiga {
public:
    // Names and values are matched by position, and the row keeps its own copies, so it stays
    // usable after the query is gone.
    TRiga(const QStringList& Colonne, const QVariantList& Valori) : FColonne(Colonne), FValori(Valori) {}
    double N(const QString& Colonna) const { return ValoreImporto(V(Colonna)); }
    QString S(const QString& Colonna) const { return V(Colonna).toString().trimmed(); }

private:
    QVariant V(const QString& Colonna) const {
        // A name that was not among the columns read gives an invalid value and no error, so every
        // column used by a Passa method must also be in the list Esegui (or ColonneRX) asks for.
        const qsizetype i = FColonne.indexOf(Colonna);
        return i < 0 ? QVariant() : FValori.value(i);
    }
    QStringList FColonne;
    QVariantList FValori;
};

// A line of the log says what it hands over, a debt or a credit, before the label as the archive
// keeps it ("Credito RR sez.1 ..." already says it).
QString Voce(const QString& Genere, const QString& Etichetta) {
    // "RB11 - 1842" becomes "Debito RB11 - 1842", while a label that already starts with "Credito"
    // stays as it is when a credit is logged.
    return Etichetta.startsWith(Genere, Qt::CaseInsensitive) ? Etichetta : Genere + u' ' + Etichetta;
}

class TPassaggio {
public:
    // The registry card is read once here, so all amounts of one hand-over carry the same
    // references. Log may be null: the amounts are then passed without a trace.
    explicit TPassaggio(TLogForm* Log) : FLog(Log), FRif(LeggiRiferimenti()) {}

    bool Esegui();

private:
    // The rows of the return in the section of IdRes (every one, or the first only); none when the
    // model has no such section. Nothing, after a red line naming the table, when they cannot be read.
    std::optional<QList<TRiga>> Righe(int IdRes, const QStringList& Colonne, bool SoloPrima);

    void Riga(const QString& Testo, const QColor& Colore, bool Elenco) {
        if (FLog)
            FLog->AddText(Testo, Colore, Elenco, Rientro);
    }
    void Sconosciuto(const QString& Riferimento, const QString& Etichetta, double Valore) {
        if (Riferimento == Ignoto && Valore != 0)
            Riga(QStringLiteral("Dati anagrafici non trovati: riferimento \"???\" per ") + Etichetta, Rosso,
                 true);
    }

    // The line of an amount handed over, in its colour, counted with its kind; one the archive did
    // not take is counted apart and says so.
    void Esito(bool Passato, const QString& Testo, const QColor& Colore, double Valore, int& Numero, double& Totale) {
        // A refusal leaves the caller's counter and total untouched, and through FNonPassati it
        // makes Esegui return false.
        if (!Passato) {
            Riga(Testo + QStringLiteral(": non passato all'archivio F24"), Rosso, true);
            ++FNonPassati;
            FTotaleNonPassati += Valore;
            return;
        }
        Riga(Testo, Colore, true);
        ++Numero;
        Totale += Valore;
    }

    // Minimo is the code that SogliaMinimoF24 turns into the amount a debt has to exceed to be
    // due. Riferimento holds a region, a municipality or an INPS seat, depending on the tax.
    void Debito(int Tipo, const QString& Etichetta, double Valore, int Rate, int FlagRate, const QString& Periodo,
                quint8 Minimo, const QString& Riferimento = {}, const QString& Matricola = {});
    void Credito(const QString& Codice, const QString& Etichetta, double Valore, const QString& Matricola = {},
                 const QString& SedeInps = {}, const QString& Dal = {}, const QString& Al = {});

    void PassaDebiti(const TRiga& R);
    void PassaRRSezione1(const TRiga& R);
    void PassaRW(const TRiga& R);
    void PassaRRSezioni2e3(const TRiga& R);
    void PassaRX(const TRiga& R);

    // What the hand-over passed, for the closing lines: the number and the total of the debts and
    // of the credits other than 0, and of the debts not due.
    void Riepilogo();

    TLogForm* FLog;
    TRiferimenti FRif;
    // Esegui decides its result on FNonPassati alone; debts not due are kept apart so that they do
    // not make the run fail.
    int FDebiti = 0, FCrediti = 0, FNonPassati = 0, FNonDovuti = 0;
    double FTotaleDebiti = 0, FTotaleCrediti = 0, FTotaleNonPassati = 0, FTotaleNonDovuti = 0;
    // PassaDebiti sets these three for the sections after it. A return without a Debiti row keeps
    // the defaults: a single instalment, flag 0 and no RB11 balance.
    int FFlag = 0;
    int FRate = 1;
    double FSaldoRB11 = 0;
};

std::optional<QList<TRiga>> TPassaggio::Righe(int IdRes, const QStringList& Colonne, bool SoloPrima) {
    // RigheDichiarazione can give no query without having failed, so this flag and not the pointer
    // tells an unreadable table from a section with nothing to read.
    bool riuscito = true;
    const TQueryAperta q = RigheDichiarazione(IdRes, Colonne, riuscito);
    if (!riuscito) {
        Riga(QStringLiteral("Impossibile leggere la tabella ") + GetNomeTabellaDaIdRes(IdRes) +
                 QStringLiteral(": passaggio interrotto"),
             Rosso, false);
        return std::nullopt;
    }
    QList<TRiga> righe;
    if (!q)
        return righe;
    for (q->First(); !q->Eof(); q->Next()) {
        QVariantList v;
        // The values are copied out before the query moves on, because the rows are used after it
        // has been closed.
        for (int i = 0; i < Colonne.size(); ++i)
            v << q->Fields(i)->Value();
        righe << TRiga(Colonne, v);
        if (SoloPrima)
            break;
    }
    return righe;
}

// Builds the archive entry, hands it over and sorts the outcome into not due, passed or refused. A
// zero that was removed without trouble leaves no line in the log.
void TPassaggio::Debito(int Tipo, const QString& Etichetta, double Valore, int Rate, int FlagRate,
                        const QString& Periodo, quint8 Minimo, const QString& Riferimento, const QString& Matricola) {
    TDebitoF24 d;
    d.Key1 = PrgConf.CurrDich.CodFiscReale;
    d.Provenienza = QStringLiteral("1");
    // The return's year is 2025 for balances as well; the year the debt belongs to travels in
    // Periodo.
    d.AnnoDichiarazione = AnnoAcconto;
    d.TipoImposta = Tipo;
    d.FlagRate = FlagRate;
    d.NumeroRate = Rate;
    d.Importo = Valore;
    d.TipoMinimo = Minimo;
    d.Etichetta = Etichetta;
    d.Periodo = Periodo;
    // The field takes whatever reference the caller gives, so for RR debts it holds the INPS seat
    // and for the municipal surcharge the municipality.
    d.CodiceRegione = Riferimento;
    d.Percentuale = 100;
    d.Matricola = Matricola;
    // Looked at before passato, so a debt under the minimum is never reported as refused, whatever
    // the archive answered.
    bool nonDovuto = false;
    const bool passato = PassaDebito_V12_x2025(d, &nonDovuto);
    const QString testo = Voce(QStringLiteral("Debito"), Etichetta) + QStringLiteral(" - € ") + ImportoScritto(Valore) +
                          QStringLiteral(" - Anno in delega: ") + Periodo;
    if (nonDovuto) {
        // Nobody pays it: neither a debt passed nor one left to correct.
        Riga(testo + QStringLiteral(": non dovuto: non supera ") + ImportoScritto(SogliaMinimoF24(Minimo)) +
                 QStringLiteral(" €"),
             Grigio, true);
        ++FNonDovuti;
        FTotaleNonDovuti += Valore;
    } else if (Valore != 0) {
        Esito(passato, testo, Verde, Valore, FDebiti, FTotaleDebiti);
        // Follows the line of the amount, so in the log the warning stands right under the entry
        // it concerns.
        Sconosciuto(Riferimento, Etichetta, Valore);
    } else if (!passato) {
        // A zero that could not be cleared counts as a failure with amount 0, because an outdated
        // debt may still be in the archive. The closing lines can therefore show refused entries
        // with a total of 0.
        Esito(false,
              Voce(QStringLiteral("Debito"), Etichetta) + QStringLiteral(" a zero non tolto dall'archivio"),
              Verde, 0, FDebiti, FTotaleDebiti);
    }
}

// Counterpart of Debito for credits. There is no minimum to exceed here, so an amount other than 0
// is either passed or refused.
void TPassaggio::Credito(const QString& Codice, const QString& Etichetta, double Valore, const QString& Matricola,
                         const QString& SedeInps, const QString& Dal, const QString& Al) {
    TCreditoF24 c;
    c.Key1 = PrgConf.CurrDich.CodFiscReale;
    c.DataRiferimento = Adesso().date().toString(QStringLiteral("dd/MM/yyyy"));
    c.CodiceTributo = Codice;
    c.Anno = AnnoSaldo;
    c.Provenienza = QStringLiteral("1");
    c.Importo = Valore;
    c.DataMassima = QStringLiteral("31/12/2025");
    // Only the two surcharge credits carry a local reference, and both take the one of the balance
    // year. For the other codes Comune and Regione stay empty.
    if (Codice == QLatin1String("3844"))
        c.Comune = FRif.ComuneSaldo;
    else if (Codice == QLatin1String("3801"))
        c.Regione = FRif.Regione;
    c.SedeInps = SedeInps;
    c.Matricola = Matricola;
    c.PeriodoDal = Dal;
    c.PeriodoAl = Al;
    const bool passato = PassaCredito_V12_x2025(c);
    if (Valore != 0) {
        Esito(passato,
              Voce(QStringLiteral("Credito"), Etichetta) + QStringLiteral(" - € ") + ImportoScritto(Valore) +
                  (Matricola.isEmpty() ? QString() : QStringLiteral(" - Matricola: ") + Matricola),
              Rosso, Valore, FCrediti, FTotaleCrediti);
        for (const QString& riferimento : {c.Comune, c.Regione, c.SedeInps})
            Sconosciuto(riferimento, Etichetta, Valore);
    } else if (!passato) {
        Esito(false,
              Voce(QStringLiteral("Credito"), Etichetta) + QStringLiteral(" a zero non tolto dall'archivio"),
              Rosso, 0, FCrediti, FTotaleCrediti);
    }
}

// Besides passing its own amounts, this loads FFlag, FRate and FSaldoRB11, so it must come before
// the other sections.
void TPassaggio::PassaDebiti(const TRiga& R) {
    FFlag = int(R.N(QStringLiteral("flag")));
    // The section keeps at least one instalment; a row saved without one still passes in one.
    FRate = std::max(1, int(R.N(QStringLiteral("nrate"))));
    // Kept in a field because line RX4 uses the same tax type 63: PassaRX has to know that a
    // balance was already passed under it.
    FSaldoRB11 = R.N(QStringLiteral("rb011011"));
    const bool conCodici = R.S(QStringLiteral("man1_cm")) == QLatin1String("2") ||
                           R.S(QStringLiteral("man1_cm")) == QLatin1String("3");
    Debito(39, QStringLiteral("INTEG. IVA - ISA - 6494"), R.N(QStringLiteral("ivastudi")), FRate, FFlag, AnnoSaldo, 5);
    Debito(63, QStringLiteral("RB11 - 1842"), FSaldoRB11, FRate, FFlag, AnnoSaldo, 1);
    Debito(64, QStringLiteral("1° Acconto - Cedolare secca - 1840"), R.N(QStringLiteral("x1cedol")), FRate, FFlag,
           AnnoAcconto, 1);
    // Second advances go as one instalment with flag 9, here and in the other sections, whatever
    // plan was chosen for the rest.
    Debito(65, QStringLiteral("2° Acconto - Cedolare secca - 1841"), R.N(QStringLiteral("x2cedol")), 1, 9, AnnoAcconto, 1);
    // The flat-rate advances under one pair of tax types; the other pair gets 0.
    const double lm1 = R.N(QStringLiteral("x1_cm")), lm2 = R.N(QStringLiteral("x2_cm"));
    // With man1_cm at "2", types 78 and 79 get 0 and types 81 and 82 get the two amounts; with any
    // value other than "2" or "3" it is the reverse. Clearing the unused pair keeps an advance
    // from standing twice after man1_cm changes between two hand-overs.
    Debito(conCodici ? 78 : 81, QStringLiteral("1° acconto quadro LM"), 0, FRate, FFlag, AnnoAcconto, 4);
    Debito(conCodici ? 79 : 82, QStringLiteral("2° acconto quadro LM"), 0, 1, 9, AnnoAcconto, 4);
    Debito(conCodici ? 81 : 78, QStringLiteral("1° acconto quadro LM"), lm1, FRate, FFlag, AnnoAcconto, 4);
    Debito(conCodici ? 82 : 79, QStringLiteral("2° acconto quadro LM"), lm2, 1, 9, AnnoAcconto, 4);
    Debito(50, QStringLiteral("1° acconto irpef - 4033"), R.N(QStringLiteral("x1irpef")), FRate, FFlag, AnnoAcconto, 4);
    Debito(70, QStringLiteral("2° acconto irpef - 4034"), R.N(QStringLiteral("x2irpef")), 1, 9, AnnoAcconto, 4);
    // An advance, so it takes the municipality of the advance; the balance in line RX3 takes the
    // one of the balance.
    Debito(80, QStringLiteral("Acconto addizionale - 3843"), R.N(QStringLiteral("x1comun")), FRate, FFlag, AnnoAcconto,
           1, FRif.ComuneAcconto);
    Debito(74, QStringLiteral("1° acconto IVIE - 4044"), R.N(QStringLiteral("x1ivie")), FRate, FFlag, AnnoAcconto, 4);
    Debito(75, QStringLiteral("2° acconto IVIE - 4045"), R.N(QStringLiteral("x2ivie")), 1, 9, AnnoAcconto, 4);
    Debito(85, QStringLiteral("1° acconto IVAFE - 4047"), R.N(QStringLiteral("x1ivafe")), FRate, FFlag, AnnoAcconto, 4);
    Debito(86, QStringLiteral("2° acconto IVAFE - 4048"), R.N(QStringLiteral("x2ivafe")), 1, 9, AnnoAcconto, 4);
    Debito(26, QStringLiteral("1° acconto Tassa Etica - 4003"), R.N(QStringLiteral("x1etica")), FRate, FFlag,
           AnnoAcconto, 4);
    Debito(27, QStringLiteral("2° acconto Tassa Etica - 4004"), R.N(QStringLiteral("x2etica")), 1, 9, AnnoAcconto, 4);
}

// The months of a period, "01" and "12" when empty.
QString MeseDal(const QString& Mese) {
    return Mese.isEmpty() ? QStringLiteral("01") : Mese;
}
QString MeseAl(const QString& Mese) {
    return Mese.isEmpty() ? QStringLiteral("12") : Mese;
}
// From month "03" with no end month in 2024 this gives "03122024". The months are joined as
// stored, without padding.
QString Periodo(const QString& Dal, const QString& Al, const QString& Anno) {
    return MeseDal(Dal) + MeseAl(Al) + Anno;
}

// Handles one position of section I. An empty r2_commerc means craftsman and "X" means trader,
// which selects the tax types, the labels and the credit code.
void TPassaggio::PassaRRSezione1(const TRiga& R) {
    const QString marca = R.S(QStringLiteral("r2_commerc"));
    const QString dal = R.S(QStringLiteral("r2_5")), al = R.S(QStringLiteral("r2_6"));
    const QString saldo = Periodo(dal, al, AnnoSaldo);
    // Balance and credit go under the position's own number, the advances under the number in
    // matr_accon.
    const QString matricola = R.S(QStringLiteral("r2_2")), matricolaAcconti = R.S(QStringLiteral("matr_accon"));
    const bool artigiano = marca.isEmpty();
    if (artigiano || marca == QLatin1String("X")) {
        // The four tax types of a group: craftsman or trader, single or in instalments.
        const auto gruppo = [&](const int (&Tipi)[4], const QString (&Etichette)[4], double Valore, quint8 Minimo,
                                const QString& Periodo_, const QString& Matr) {
            // The arrays run craftsman, trader, craftsman in instalments, trader in instalments.
            // For a trader paying in 3 instalments scelto is 3 and altro is 1, so the balance goes
            // to type 7 and type 5 is cleared.
            const int singolo = artigiano ? 0 : 1, rateizzato = artigiano ? 2 : 3;
            const int scelto = FRate > 1 ? rateizzato : singolo, altro = FRate > 1 ? singolo : rateizzato;
            Debito(Tipi[scelto], Etichette[scelto], Valore, FRate > 1 ? FRate : 1, FFlag, Periodo_, Minimo, FRif.SedeInps,
                   Matr);
            // Without this 0, changing the plan from one payment to instalments would leave the
            // same debt in the archive under both types.
            Debito(Tipi[altro], Etichette[altro], 0, 1, FFlag, Periodo_, Minimo, FRif.SedeInps, Matr);
        };
        gruppo({4, 5, 6, 7},
               {QStringLiteral("RR sez.1 artigiano - AP "), QStringLiteral("RR sez.1 commerciante - CP"),
                QStringLiteral("RR sez.1 artigiano rateizzato - APR"),
                QStringLiteral("RR sez.1 commerciante rateizzato - CPR")},
               R.N(QStringLiteral("r2_32")), 0, saldo, matricola);
        gruppo({56, 57, 58, 59},
               {QStringLiteral("1° acconto RR sez.1 artigiano - AP"), QStringLiteral("1° acconto RR sez.1 commerciante - CP"),
                QStringLiteral("1° acconto RR sez.1 artigiano rateizzato - APR"),
                QStringLiteral("1° acconto RR sez.1 commerciante rateizzato - CPR")},
               R.N(QStringLiteral("r2_primara")), 4, PeriodoAcconto, matricolaAcconti);
    }
    if (artigiano)
        Debito(76, QStringLiteral("2° acconto RR sez.1 artigiano - AP"), R.N(QStringLiteral("r2_seconda")), 1, 9,
               PeriodoAcconto, 4, FRif.SedeInps, matricolaAcconti);
    else
        Debito(77, QStringLiteral("2° acconto RR sez.1 commerciante - CP"), R.N(QStringLiteral("r2_seconda")), 1, 9,
               PeriodoAcconto, 4, FRif.SedeInps, matricolaAcconti);
    // The RR section I credit's period: each month followed by the whole balance period.
    const QString dalCredito = MeseDal(dal) + saldo;
    // With months "03" and "10" the balance period is "03102024", so the credit runs from
    // "0303102024" to "1003102024".
    const QString alCredito = MeseAl(al) + saldo;
    if (artigiano)
        Credito(QStringLiteral("AP"), QStringLiteral("Credito RR sez.1 artigiano (extra minimale) - AP"),
                R.N(QStringLiteral("r2_33_17")), matricola, FRif.SedeInps, dalCredito, alCredito);
    else
        Credito(QStringLiteral("CP"), QStringLiteral("Credito RR sez.1 commerciante (extra minimale) - CP"),
                R.N(QStringLiteral("r2_33_17")), matricola, FRif.SedeInps, dalCredito, alCredito);
    // This credit is only announced: nothing is handed over and no failure is counted, so the run
    // can still succeed.
    if (R.N(QStringLiteral("r2_19_17")) > 0)
        Riga(QStringLiteral("Trovato credito AF/CF - il programma non lo passerà nel quadro crediti F24"), Rosso, true);
}

// The first advance follows the plan loaded by PassaDebiti, while the second goes in one payment.
void TPassaggio::PassaRW(const TRiga& R) {
    Debito(91, QStringLiteral("1° Acconto - RW8 - 1728"), R.N(QStringLiteral("rw081acconto")), FRate, FFlag,
           AnnoAcconto, 1);
    Debito(92, QStringLiteral("2° Acconto - RW8 - 1729"), R.N(QStringLiteral("rw082acconto")), 1, 9, AnnoAcconto, 1);
}

// Handles one row of sections II and III. For each kind of amount the type that applies gets the
// value and its alternatives get 0, so a change of fund or of plan does not leave the old entry
// beside the new one.
void TPassaggio::PassaRRSezioni2e3(const TRiga& R) {
    QString matricola = R.S(QStringLiteral("matricolai"));
    // The row's key stands in for a missing number, as in "#3", so that several rows without one
    // do not share the same entry.
    if (matricola.isEmpty())
        matricola = u'#' + QString::number(int(R.N(QStringLiteral("key2"))));
    const QString dal = R.S(QStringLiteral("r6_2_08")), al = R.S(QStringLiteral("r6_3_08"));
    const QString saldo = Periodo(dal, al, AnnoSaldo);
    // A group of four: with fund single (P10), with fund in instalments (P10R), without fund single
    // (PXX), without fund in instalments (PXXR). The mark "X" says without fund.
    struct TGruppo {
        int Tipi[4];
        const char* Etichette[4];
    };
    const auto gruppo = [&](const TGruppo& G, const QString& Marca, double Valore, quint8 Minimo, const QString& Per) {
        // A mark other than empty or "X" says nothing usable about the fund, so the whole group is
        // left alone, without even clearing it.
        if (!Marca.isEmpty() && Marca != QLatin1String("X"))
            return;
        // Mark "X" and 4 instalments give base 2 and scelto 3: in the first group below the amount
        // goes to type 11, and types 8, 10 and 9 are cleared. An empty mark and a single payment
        // give 0, which is type 8.
        const int base = Marca.isEmpty() ? 0 : 2;
        const int scelto = base + (FRate > 1 ? 1 : 0);
        for (int i = 0; i < 4; ++i)
            Debito(G.Tipi[i], QString::fromUtf8(G.Etichette[i]), i == scelto ? Valore : 0,
                   i == scelto && FRate > 1 ? FRate : 1, FFlag, Per, Minimo, FRif.SedeInps, matricola);
    };
    const QString privo = R.S(QStringLiteral("privodicas"));
    gruppo({{8, 10, 9, 11},
            {"RR sez.2 con cassa - P10", "RR sez.2 con cassa rateizzato - P10R", "RR sez.2 senza cassa - PXX",
             "RR sez.2 senza cassa rateizzato - PXXR"}},
           privo, R.N(QStringLiteral("r10")), 0, saldo);
    gruppo({{52, 54, 53, 55},
            {"1° acconto RR sez.2 con cassa - P10", "1° acconto RR sez.2 con cassa rateizzato - P10R",
             "1° acconto RR sez.2 senza cassa - PXX", "1° acconto RR sez.2 senza cassa rateizzato - PXXR"}},
           privo, R.N(QStringLiteral("primarata")), 4, PeriodoAcconto);
    const double seconda = R.N(QStringLiteral("secondarat"));
    // The type that does not apply is cleared first: with an empty mark 73 gets 0 here and 72 gets
    // the amount in the next call. The labels switch together with the types.
    Debito(privo.isEmpty() ? 73 : 72, privo.isEmpty() ? QStringLiteral("2° acconto RR sez.2 senza cassa - PXX")
                                                      : QStringLiteral("2° acconto RR sez.2 con cassa - P10"),
           0, 1, 9, PeriodoAcconto, 4, FRif.SedeInps, matricola);
    Debito(privo.isEmpty() ? 72 : 73, privo.isEmpty() ? QStringLiteral("2° acconto RR sez.2 con cassa - P10")
                                                      : QStringLiteral("2° acconto RR sez.2 senza cassa - PXX"),
           seconda, 1, 9, PeriodoAcconto, 4, FRif.SedeInps, matricola);
    const double credito = R.N(QStringLiteral("r11_2"));
    // The same pairing for the credit: the other code gets 0, then the right one gets the amount.
    // Here the period is just the two months, "01" and "12" when empty, unlike the longer texts of
    // section I.
    Credito(privo.isEmpty() ? QStringLiteral("PXX") : QStringLiteral("P10"),
            privo.isEmpty() ? QStringLiteral("Credito RR sez.2 senza cassa - PXX")
                            : QStringLiteral("Credito RR sez.2 con cassa - P10"),
            0, matricola, FRif.SedeInps, MeseDal(dal), MeseAl(al));
    Credito(privo.isEmpty() ? QStringLiteral("P10") : QStringLiteral("PXX"),
            privo.isEmpty() ? QStringLiteral("Credito RR sez.2 con cassa - P10")
                            : QStringLiteral("Credito RR sez.2 senza cassa - PXX"),
            credito, matricola, FRif.SedeInps, MeseDal(dal), MeseAl(al));
    // Translates the "E" of section III into the "X" that gruppo understands; any other content
    // counts as with fund, so the group is always handled.
    const QString sez3 = R.S(QStringLiteral("rr009007")) == QLatin1String("E") ? QStringLiteral("X") : QString();
    gruppo({{12, 22, 14, 24},
            {"RR sez.3 con cassa - P10", "RR sez.3 con cassa rateizzato - P10R", "RR sez.3 senza cassa - PXX",
             "RR sez.3 senza cassa rateizzato - PXXR"}},
           sez3, R.N(QStringLiteral("rr010001")), 0, saldo);
    // The advances follow their own column and not rr009007, so balance and advances of one row
    // may end up with different fund types.
    const QString aliquota = R.S(QStringLiteral("s3_aliquota")) == QLatin1String("E") ? QStringLiteral("X") : QString();
    gruppo({{34, 37, 36, 38},
            {"1° acconto RR sez.3 con cassa - P10", "1° acconto RR sez.3 con cassa rateizzato - P10R",
             "1° acconto RR sez.3 senza cassa - PXX", "1° acconto RR sez.3 senza cassa rateizzato - PXXR"}},
           aliquota, R.N(QStringLiteral("s3_rata1")), 4, PeriodoAcconto);
    const double seconda3 = R.N(QStringLiteral("s3_rata2"));
    const bool senza3 = !aliquota.isEmpty();
    // As in section II, the type that does not apply gets 0 first: 67 is the one without fund, 66
    // the one with it.
    Debito(senza3 ? 66 : 67, senza3 ? QStringLiteral("2° acconto RR sez.3 con cassa - P10")
                                    : QStringLiteral("2° acconto RR sez.3 senza cassa - PXX"),
           0, 1, 9, PeriodoAcconto, 4, FRif.SedeInps, matricola);
    Debito(senza3 ? 67 : 66, senza3 ? QStringLiteral("2° acconto RR sez.3 senza cassa - PXX")
                                    : QStringLiteral("2° acconto RR sez.3 con cassa - P10"),
           seconda3, 1, 9, PeriodoAcconto, 4, FRif.SedeInps, matricola);
}

// The lines of RX: their credit code and label (none without a credit), the debt's tax type and
// label, whether the debt goes in the plan's instalments, its period and reference.
struct TRigoRX {
    int Rigo;
    const char* Codice;
    const char* EtichettaCredito;
    int Tipo;
    // Null when the credit's label serves for the debt too. A line without a credit code must fill
    // it, or its debt would have no label.
    const char* EtichettaDebito;
    bool Rateizzabile;
    // Null for the plain balance year.
    const char* Periodo;
};
// PassaRX and ColonneRX both walk this table, so a line added here is read and passed without
// further changes, provided the section has its columns.
const TRigoRX RighiRX[] = {
    {1, "4001", "RX1 - IRPEF - 4001", 1, nullptr, true, nullptr},
    {2, "3801", "RX02 Addizionale regionale all'IRPEF - 3801", 2, nullptr, true, nullptr},
    {3, "3844", "RX03 Addizionale comunale all'IRPEF - 3844", 3, nullptr, true, nullptr},
    {4, "1842", "RX04 Cedolare secca (RB) - 1842", 63, nullptr, true, nullptr},
    {5, "1053", "RX05 Imposta sostitutiva premi di risultato (RC)", 13, nullptr, true, "122024"},
    {7, "1242", "RX07 Imposta sostitutiva di capitali estera (RM) - 1242", 19, nullptr, true, nullptr},
    {8, nullptr, nullptr, 20, "RX08 Imposta sostitutiva redditi di capitale - 1239", false, "122024"},
    {9, nullptr, nullptr, 18, "RX09 Imposta sostitutiva proventi da depositi a garanzia - 1245", false, "122024"},
    {10, "1714", "RX10 Imposta sostitutiva rivalutazione su TFR - 1714", 25, nullptr, true, nullptr},
    {12, "4200", "RX12 Acconto su redditi a tassazione separata - 4200", 21, nullptr, true, nullptr},
    {13, "1822", "RX13 Imposta sostitutiva riallineamento valori fiscali - 1822", 32, nullptr, false, nullptr},
    {14, "1684", "RX14 Addizionale bonus e stock option (RM) - 1684", 61, nullptr, true, nullptr},
    {15, "4722", "RX15 Imposta sostitutiva redditi partecipazione imprese estere (RM) - 4722", 31, nullptr, false, nullptr},
    {16, "4040", "RX16 Imposta pignoramento presso terzi (RM) - 4040", 45, nullptr, false, nullptr},
    {17, "1847", "RX17 Imposta noleggio occasionale imbarcazioni (RM) - 1847", 33, nullptr, true, nullptr},
    {20, "1100", "RX20 Imposte sostitutive (RT sez. I-II-VI) - 1100", 15, nullptr, true, nullptr},
    {25, "4041", "RX25 IVIE (RW) - 4041", 89, "IVIE - 4041", true, nullptr},
    {26, "4043", "RX26 IVAFE (RW) - 4043", 88, nullptr, true, nullptr},
    {27, "1727", "RX27 (RW08) - 1727", 90, "RX27  (RW08) - 1727", true, nullptr},
    {34, nullptr, nullptr, 17, "RX34 Imposta sostitutiva plusvalenze beni/azienda (RQ) - 2728", true, nullptr},
    {35, "1121", "RX35 Imposta sostitutiva conferimenti SIIQ/SIINQ (RQ) - 1121", 47, nullptr, false, nullptr},
    {36, "4005", "RX36 Tassa etica (RQ) - 4005", 49, nullptr, true, nullptr},
    {37, nullptr, nullptr, 46, "RX37 Imposta sostitutiva CPB art. 31-bis D.Lgs. 13/2024 - 4073", false, nullptr},
    {39, nullptr, nullptr, 43, "RX39 Imposta sostitutiva CPB art. 20-bis D.Lgs. 13/2024 - 4071", false, nullptr},
};
// Kept out of the table because its code and tax type depend on the LM sections filled in, not on
// the line alone.
constexpr int RigoRX31 = 31;

QString ColonnaRX(int Rigo, int Colonna) {
    return QStringLiteral("rx%1%2").arg(Rigo, 3, 10, QLatin1Char('0')).arg(Colonna, 3, 10, QLatin1Char('0'));
}

QStringList ColonneRX() {
    // Not amounts: PassaRX uses these two to choose the code of line RX31.
    QStringList c = {QStringLiteral("lm_sez1"), QStringLiteral("lm_sez3")};
    // A line without a credit code has no offset column.
    for (const TRigoRX& r : RighiRX) {
        c << ColonnaRX(r.Rigo, 1);
        if (r.Codice)
            c << ColonnaRX(r.Rigo, 5);
    }
    c << ColonnaRX(RigoRX31, 1) << ColonnaRX(RigoRX31, 5);
    return c;
}

// Passes both sides of each line, the credit before the debt, including zeros, so that a line
// emptied since the last hand-over is cleared in the archive.
void TPassaggio::PassaRX(const TRiga& R) {
    for (const TRigoRX& r : RighiRX) {
        if (r.Codice)
            Credito(QString::fromLatin1(r.Codice), QString::fromUtf8(r.EtichettaCredito), R.N(ColonnaRX(r.Rigo, 5)));
        const QString etichetta = QString::fromUtf8(r.EtichettaDebito ? r.EtichettaDebito : r.EtichettaCredito);
        const double debito = R.N(ColonnaRX(r.Rigo, 1));
        // RB11's balance passed from the Debiti row stands unless RX4 has one of its own: 0 here
        // would remove it.
        if (r.Tipo == 63 && !(debito > 0) && FSaldoRB11 > 0)
            continue;
        // Type 2 is the regional surcharge and type 3 the municipal one; the other lines need no
        // local reference.
        const QString riferimento = r.Tipo == 2 ? FRif.Regione : r.Tipo == 3 ? FRif.ComuneSaldo : QString();
        // A line that cannot be split goes in one payment but still carries the flag of the plan.
        Debito(r.Tipo, etichetta, debito, r.Rateizzabile ? FRate : 1, FFlag,
               r.Periodo ? QString::fromLatin1(r.Periodo) : AnnoSaldo, 1, riferimento);
    }
    // 1795 applies only with lm_sez1 filled and lm_sez3 empty; both filled, or both empty, give
    // 1792.
    const QString codice = !R.S(QStringLiteral("lm_sez1")).isEmpty() && R.S(QStringLiteral("lm_sez3")).isEmpty()
                               ? QStringLiteral("1795")
                               : QStringLiteral("1792");
    const bool nuovi = codice == QLatin1String("1795");
    const QString altro = nuovi ? QStringLiteral("1792") : QStringLiteral("1795");
    const QString etichetta = QStringLiteral("RX31 Imposta sostitutiva nuovi minimi/ contribuenti forfetari (LM) - ");
    // Only the code that does not apply is cleared: clearing the one that does before passing it
    // again would drop its credit, and the usages of it in open forms, at every hand-over.
    Credito(altro, etichetta + altro, 0);
    // Type 62 goes with code 1795 and type 28 with 1792, so this clears the type of the code that
    // does not apply and the last call fills the other.
    Debito(nuovi ? 28 : 62, etichetta + altro, 0, FRate, FFlag, AnnoSaldo, 1);
    Credito(codice, etichetta + codice, R.N(ColonnaRX(RigoRX31, 5)));
    Debito(nuovi ? 62 : 28, etichetta + codice, R.N(ColonnaRX(RigoRX31, 1)), FRate, FFlag, AnnoSaldo, 1);
}

// Each amount goes to the archive as soon as its row is handled, and no transaction is opened
// here. When a later section cannot be read the run stops with false, and what was already passed
// stays; repeating the run hands everything over again.
bool TPassaggio::Esegui() {
    if (FLog) {
        FLog->AddText(
            QStringLiteral("Passaggio dei debiti e dei crediti della dichiarazione all'archivio F24"));
        FLog->AddText({});
        FLog->AddText({});
    }
    const auto debiti = Righe(IdResDebiti,
                              {QStringLiteral("flag"), QStringLiteral("nrate"), QStringLiteral("ivastudi"),
                               QStringLiteral("rb011011"), QStringLiteral("x1cedol"), QStringLiteral("x2cedol"),
                               QStringLiteral("man1_cm"), QStringLiteral("x1_cm"), QStringLiteral("x2_cm"),
                               QStringLiteral("x1irpef"), QStringLiteral("x2irpef"), QStringLiteral("x1comun"),
                               QStringLiteral("x1ivie"), QStringLiteral("x2ivie"), QStringLiteral("x1ivafe"),
                               QStringLiteral("x2ivafe"), QStringLiteral("x1etica"), QStringLiteral("x2etica")},
                              true);
    if (!debiti)
        return false;
    // A missing Debiti row is only pointed out to the user: the other sections are still passed,
    // as single payments.
    if (debiti->isEmpty())
        ViewMessaggio({QStringLiteral("Attenzione il quadro \"Debiti\" non è stato registrato")}, {}, mtInformation);
    else
        PassaDebiti(debiti->first());

    // A return can hold several positions here, so all rows are read, as for sections II and III
    // below; Debiti, RW and RX are taken from their first row only.
    const auto rr1 = Righe(IdResRR1,
                           {QStringLiteral("r2_commerc"), QStringLiteral("r2_5"), QStringLiteral("r2_6"),
                            QStringLiteral("r2_2"), QStringLiteral("matr_accon"), QStringLiteral("r2_32"),
                            QStringLiteral("r2_primara"), QStringLiteral("r2_seconda"), QStringLiteral("r2_33_17"),
                            QStringLiteral("r2_19_17")},
                           false);
    if (!rr1)
        return false;
    for (const TRiga& r : *rr1)
        PassaRRSezione1(r);

    const auto rw = Righe(IdResRW, {QStringLiteral("rw081acconto"), QStringLiteral("rw082acconto")}, true);
    if (!rw)
        return false;
    for (const TRiga& r : *rw)
        PassaRW(r);

    const auto rr23 = Righe(IdResRR23,
                            {QStringLiteral("privodicas"), QStringLiteral("r6_2_08"), QStringLiteral("r6_3_08"),
                             QStringLiteral("matricolai"), QStringLiteral("key2"), QStringLiteral("r10"),
                             QStringLiteral("primarata"), QStringLiteral("secondarat"), QStringLiteral("r11_2"),
                             QStringLiteral("rr009007"), QStringLiteral("rr010001"), QStringLiteral("s3_aliquota"),
                             QStringLiteral("s3_rata1"), QStringLiteral("s3_rata2")},
                            false);
    if (!rr23)
        return false;
    for (const TRiga& r : *rr23)
        PassaRRSezioni2e3(r);

    // Must stay after the Debiti section: line RX4 relies on the RB11 balance stored there to
    // avoid clearing it.
    const auto rx = Righe(IdResRX, ColonneRX(), true);
    if (!rx)
        return false;
    for (const TRiga& r : *rx)
        PassaRX(r);

    Riepilogo();
    // Shown only on success; when something was refused Riepilogo has already closed the log with
    // the request to correct and repeat.
    if (FLog && FNonPassati == 0)
        FLog->AddText(QStringLiteral("Passaggio dati terminato... per continuare chiudere la finestra"), Grigio, false,
                      Rientro);
    return FNonPassati == 0;
}

void TPassaggio::Riepilogo() {
    if (!FLog)
        return;
    FLog->AddText({});
    FLog->AddText(QStringLiteral("Debiti passati all'archivio F24: ") + QString::number(FDebiti) +
                      QStringLiteral(", totale € ") + ImportoScritto(FTotaleDebiti),
                  Grigio, false, Rientro);
    FLog->AddText(QStringLiteral("Crediti passati all'archivio F24: ") + QString::number(FCrediti) +
                      QStringLiteral(", totale € ") + ImportoScritto(FTotaleCrediti),
                  Grigio, false, Rientro);
    if (FNonDovuti > 0)
        FLog->AddText(QStringLiteral("Debiti non dovuti (non superano il minimo di versamento): ") +
                          QString::number(FNonDovuti) + QStringLiteral(", totale € ") + ImportoScritto(FTotaleNonDovuti),
                      Grigio, false, Rientro);
    // Returns before the last line, because the window it announces is not opened after an
    // incomplete hand-over.
    if (FNonPassati > 0) {
        FLog->AddText(QStringLiteral("Importi non passati all'archivio F24: ") + QString::number(FNonPassati) +
                          QStringLiteral(", totale € ") + ImportoScritto(FTotaleNonPassati) +
                          QStringLiteral(". Passaggio dati non completato: correggere quanto indicato e ripeterlo."),
                      Rosso, false, Rientro);
        return;
    }
    FLog->AddText(QStringLiteral("Alla chiusura di questa finestra si apre \"Debiti F24 e piano rate\" con le "
                                 "righe passate, da cui si compongono le deleghe F24."),
                  Grigio, false, Rientro);
}

} // namespace
} // namespace Localiy317passaggioF24

bool PassaggioF24(TLogForm* Log) {
    using namespace Localiy317passaggioF24;
    // A new object for each run, so counters, plan and registry references never carry over from
    // an earlier return.
    TPassaggio p(Log);
    return p.Esegui();
}

bool EseguiPassaggioF24() {
    // Without a current return there is nothing to pass, and that is not reported as a failure.
    if (PrgConf.CurrDich.CodFiscReale.isEmpty())
        return true;
    // Set by the callback below, so it stays false if the hand-over does not get to its end.
    bool passato = false;
    CreateLogForm([&](TLogForm* Log) { passato = PassaggioF24(Log); }, false);
    // Done after an incomplete hand-over as well, since the amounts accepted before the failure
    // have already changed the archive.
    const bool ricalcolata = RicalcolaMascheraDebitiF24();
    // The debts just written are shown where the F24 forms are made of them.
    if (passato && ricalcolata)
        ApriMascheraDebitiF24();
    return ricalcolata && passato;
}
