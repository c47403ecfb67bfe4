// Record A of the supply: from the active intermediary's row, or a fictitious one.

#include "database/definizioni/LibResUtils.h"
#include "database/sessione/LibDB.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibGlobals.h"
#include "taxpayers/LibAnagraficaUnica.h"
#include "telematic/LibCreaTelematico.h"
#include "telematic/LibIntermediari.h"

namespace {

// The column's value comes back as trimmed text, with an empty string handed over as the default,
// so the tests on it below need only isEmpty().
QString CampoIntermediario(TDataSet* Riga, const char* Nome) {
    return TestoValore(GetValoreCampo(Riga, QString::fromLatin1(Nome), QString())).trimmed();
}

// The length must match exactly, because a shorter number would leave its meaning in a fixed-width
// field open: with Lunghezza 5, "00187" passes while "187" and "0018A" do not.
bool SoloCifre(const QString& Testo, int Lunghezza) {
    if (Testo.size() != Lunghezza)
        return false;
    for (const QChar c : Testo)
        if (!c.isDigit())
            return false;
    return true;
}

} // namespace

bool TCreaTelematico::ScrivoRecordA(const QString& IdDich, TipoRecordA Tipo) {
    // The print target has no supply, hence no header: answering true lets the caller go on with
    // its returns.
    if (FTarget != TELEMATICO)
        return true;
    // The intermediary is loaded only when none is active yet, then tested again below, since the
    // load may find no row at all.
    if (!IntermediarioAttivo().Presente())
        CaricaIntermediarioAttivo({});
    const TIntermediarioAttivo& a = IntermediarioAttivo();
    if (!a.Presente()) {
        // A header without a supplier would be refused by the agency: the run stops here, and its
        // caller says why.
        Interrompi(QStringLiteral("Nessun intermediario attivo"));
        return false;
    }
    // The active intermediary supplies just the key here; the address, birth and company columns
    // used below are read from its row.
    const TQueryAperta q(EseguiQuery(QStringLiteral("select * ") + SQLFrom(GetNomeTabellaDaIdRes(IdResIntermediari)) +
                                     SQLWhere(SQLConfrontoStr(QStringLiteral("key1"), 0, a.Key))));
    if (!q || q->IsEmpty()) {
        Interrompi(QStringLiteral("Intermediario non leggibile: ") + a.Key);
        return false;
    }
    q->First();
    const auto c = [&](const char* Nome) { return CampoIntermediario(q, Nome); };
    // A numeric field whose value is not made of its digits keeps its zeros, and the user is told.
    const auto numero = [&](int Start, int Lung, const char* Nome, const QString& Valore) {
        // An empty value is no mistake and gives zeros silently. A CAP of "187" fails the
        // five-digit test, so its field gets zeros and the warning reads "<key> cap: 187".
        if (Valore.isEmpty() || SoloCifre(Valore, Lung))
            ScrivoBufferN(Start, Lung, Valore);
        else {
            ScrivoBufferN(Start, Lung, {});
            FAvvisi << a.Key + u' ' + QLatin1String(Nome) + QStringLiteral(": ") + Valore;
        }
    };
    PulisciBuffer();
    ScrivoBufferA(1, 1, QStringLiteral("A"));
    ScrivoBufferA(16, 5, IdDich);
    const QString tipo = c("tipo_utent");
    ScrivoBufferN(21, 2, tipo == QLatin1String("99") ? QStringLiteral("10") : tipo);
    ScrivoBufferA(23, 16, c("key1"));
    // The fields of this block touch one another, so the start positions must agree with the
    // widths: 440 plus 40 gives 480, plus 2 gives 482, plus 35 gives 517, and the five digits of
    // the CAP end at 521, just before the zeros at 522.
    const auto caf = [&](int Comune, int Prov, int Indirizzo, int Cap, int LungComune) {
        ScrivoBufferA(Comune, LungComune, c("comunecaf"));
        ScrivoBufferA(Prov, 2, c("provcaf"));
        ScrivoBufferA(Indirizzo, 35, c("indirizzoc"));
        numero(Cap, 5, "capcaf", c("capcaf"));
    };
    if (Tipo == L730) {
        caf(39, 79, 81, 116, 40);
    } else if (Tipo == FULL) {
        // A filled "nome" marks a person, an empty one a company. Each branch also writes zeros in
        // the numeric fields that belong to the other, which would otherwise stay blank.
        if (!c("nome").isEmpty()) {
            ScrivoBufferA(39, 24, c("cognome"));
            ScrivoBufferA(63, 20, c("nome"));
            ScrivoBufferA(83, 1, c("sesso"));
            // A date the column could not read as one (a row from outside) leaves the zeros.
            const QVariant nascita = GetValoreCampo(q, QStringLiteral("datadinasc"), QVariant());
            const QString testo = TestoValore(nascita).trimmed();
            const QDate data = nascita.typeId() == QMetaType::QDate
                                   ? nascita.toDate()
                                   : QDate::fromString(testo, QStringLiteral("dd/MM/yyyy"));
            // A date of 5 March 1970 is written as "05031970". A null column leaves zeros without
            // a warning, while text such as "31/02/1970" is no valid date and, being ten
            // characters long, gives zeros and a warning.
            if (data.isValid())
                ScrivoBufferN(84, 8, data.toString(QStringLiteral("ddMMyyyy")));
            else
                numero(84, 8, "datadinasc", nascita.isNull() ? QString() : testo.isEmpty() ? QStringLiteral("data non valida") : testo);
            ScrivoBufferA(92, 40, c("comunenasc"));
            ScrivoBufferA(132, 2, c("provincian"));
            ScrivoBufferA(134, 40, c("comune"));
            ScrivoBufferA(174, 2, c("prov"));
            ScrivoBufferA(176, 35, c("indirizzo"));
            numero(211, 5, "cap", c("cap"));
            ScrivoBufferN(353, 5, {});
            ScrivoBufferN(435, 5, {});
        } else {
            ScrivoBufferN(84, 8, {});
            ScrivoBufferN(211, 5, {});
            ScrivoBufferA(216, 60, c("cognome"));
            ScrivoBufferA(276, 40, c("comunel"));
            ScrivoBufferA(316, 2, c("provl"));
            ScrivoBufferA(318, 35, c("indirizzol"));
            numero(353, 5, "capl", c("capl"));
            ScrivoBufferA(358, 40, c("comune"));
            ScrivoBufferA(398, 2, c("prov"));
            ScrivoBufferA(400, 35, c("indirizzo"));
            numero(435, 5, "cap", c("cap"));
        }
        caf(440, 480, 482, 517, 40);
    }
    ScrivoBufferN(522, 8, {});
    ScrivoBufferA(530, 100, c("spazio_ute"));
    ScrivoRecordHd();
    return true;
}

// Unlike ScrivoRecordA this neither looks at the target nor stops the run: without a tax code or a
// registry card, positions 21-38 simply stay blank.
void TCreaTelematico::ScrivoRecordA_Fittizio(const QString& IdDich) {
    PulisciBuffer();
    ScrivoBufferA(1, 1, QStringLiteral("A"));
    ScrivoBufferA(16, 5, IdDich);
    const QString codice = PrgConf.CurrDich.CodFiscReale;
    bool trovata = false;
    // The card itself is not used; the call only establishes whether the registry knows this
    // taxpayer.
    if (!codice.isEmpty())
        LeggiAnagraficaUnica(codice, trovata);
    if (trovata) {
        ScrivoBufferN(21, 2, QStringLiteral("01"));
        ScrivoBufferA(23, 16, codice);
    }
    ScrivoBufferN(522, 8, {});
    ScrivoRecordHd();
}
