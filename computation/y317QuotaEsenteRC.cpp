/*
 * Computes the exempt quotas of the RC section and stores them on the current return's rows.
 * RicalcoloQuotaEsenteRC locks the table and reads the inputs and the stored quotas in one query;
 * it then gathers the Campione abatement and the share of the 15000 franchise, passes everything
 * to the pure function CalcolaQuoteEsentiRC and hands the result to AggiornaRigheDichiarazione.
 * The lock must last until that write, because changed rows are recognised by comparison with the
 * values read at the start.
 */
#include "computation/y317QuotaEsenteRC.h"

#include "computation/y317AggiornaRighe.h"
#include "computation/y317CalcoloCampione.h"
#include "database/definizioni/LibResUtils.h"
#include "database/sessione/LibDB.h"
#include "database/sessione/LibDBNomiCampi.h"
#include "framework/LibEccezioni.h"
#include "framework/LibGlobals.h"
#include "taxpayers/LibDatiDichiarante.h"

namespace Localiy317QuotaEsenteRC {
namespace {

constexpr int IdResRC = 7;
// The tips' thresholds: 1000 alone, 2000 with the amounts of column 2.
constexpr double SogliaMance = 1000;
constexpr double SogliaManceConColonna2 = 2000;

// Same order as TQuoteEsentiRC::Valori, whose results are matched to these names by position.
const QStringList ColonneQuote = {"rc005000", "rc005000_18", "rc005001", "rc005002",
                                  "rc005000_24", "rc017003_25", "rc017004_25"};
// The reading loop takes these by position, from v(0) to v(13), and finds the stored quotas right
// after them; a name inserted here shifts both.
const QStringList ColonneLette = {"key2",        "rc001001",    "rc001003",    "rc002001",    "rc002003",
                                  "rc003001",    "rc003003",    "rc005000_16", "rc004008",    "rc004009",
                                  "rc016010_24", "rc016011_24", "rc017001_25", "rc017002_25"};

} // namespace
} // namespace Localiy317QuotaEsenteRC

TQuoteEsentiRC CalcolaQuoteEsentiRC(const std::vector<TRigaRC>& Righe, double AbbattimentoPensioni,
                                    double EsenzioneTipo9, double QuotaFranchigiaRC) {
    using namespace Localiy317QuotaEsenteRC;
    double a = 0, p3 = 0, p4 = 0, p7 = 0, s16 = 0, s8 = 0, s9 = 0, s10 = 0, s11 = 0;
    double f1 = 0, f2 = 0, f1Bassi = 0, f2Bassi = 0, f1Alti = 0;
    for (const TRigaRC& r : Righe) {
        for (int i = 0; i < 3; ++i) {
            a += r.Importo[i];
            p3 += r.Tipo[i] == 3 ? r.Importo[i] : 0;
            p4 += r.Tipo[i] == 4 ? r.Importo[i] : 0;
            p7 += r.Tipo[i] == 7 ? r.Importo[i] : 0;
        }
        s16 += r.S16;
        s8 += r.S8;
        s9 += r.S9;
        s10 += r.S10;
        s11 += r.S11;
        f1 += r.F1;
        f2 += r.F2;
        // These limits are tested row by row, while the threshold further down is applied to the
        // sum of all rows.
        f1Bassi += r.F1 <= SogliaMance ? r.F1 : 0;
        f2Bassi += r.F2 <= SogliaManceConColonna2 ? r.F2 : 0;
        f1Alti += r.F1 > SogliaMance ? r.F1 : 0;
    }
    TQuoteEsentiRC q;
    q.Q4 = qMin(p4, MassimoTipo4);
    // Type-7 income of 1500 with an abatement of 300 gives 1000 + 300 = 1300.
    q.Q18 = (p7 >= MassimoTipo7 ? MassimoTipo7 : p7) + AbbattimentoPensioni;
    q.P3 = p3;
    q.Q24 = EsenzioneTipo9 + QuotaFranchigiaRC;
    const double soglia = f2 == 0 ? SogliaMance : SogliaManceConColonna2;
    // X and Y exclude each other. F1 of 1200 and F2 of 300 make 1500, within 2000, so Y is 1200
    // and is taken off Z; two F1 rows of 800 and 500 without F2 pass 1000, so X is 1300 and is
    // added to Z.
    if (f1 + f2 > soglia) {
        q.X = soglia == SogliaMance ? f1Bassi : f1Bassi + f2Bassi;
        q.Y = 0;
    } else {
        q.X = 0;
        q.Y = soglia == SogliaManceConColonna2 ? f1Alti : 0;
    }
    // Deductions larger than the income give 0, never a negative net income.
    q.Z = qMax(0.0, a + s8 - s9 + s10 - s11 - q.Q4 - s16 - q.Q18 - q.Q24 + q.X - q.Y);
    return q;
}

bool RicalcoloQuotaEsenteRC() {
    using namespace Localiy317QuotaEsenteRC;
    try {
        const QString tabella = GetNomeTabellaDaIdRes(IdResRC);
        if (tabella.isEmpty() || PrgConf.CurrDich.CodFiscEsteso.isEmpty())
            return true;
        // The table is held from the read to the write: nobody changes the rows in between. The
        // lock does not look for the table first: the read reports one that is not there.
        const TTabellaAperta blocco(LockTabella(tabella, {}, false, false, true, false));
        if (!blocco)
            return false;
        bool riuscito = true;
        std::vector<TRigaRC> righe;
        std::vector<TRigaDaAggiornare> scritture;
        {
            const TQueryAperta q = RigheDichiarazione(IdResRC, ColonneLette + ColonneQuote, riuscito);
            if (!riuscito)
                return false;
            // Without rows there is nothing to store, and front() below needs at least one.
            if (!q || q->IsEmpty())
                return true;
            for (q->First(); !q->Eof(); q->Next()) {
                const auto v = [&](int i) { return ValoreImporto(q->Fields(i)->Value()); };
                TRigaRC r;
                for (int i = 0; i < 3; ++i) {
                    r.Tipo[i] = int(v(1 + 2 * i));
                    r.Importo[i] = v(2 + 2 * i);
                }
                r.S16 = v(7);
                r.S8 = v(8);
                r.S9 = v(9);
                r.S10 = v(10);
                r.S11 = v(11);
                r.F1 = v(12);
                r.F2 = v(13);
                righe.push_back(r);
                // Starting every row at 0 clears quotas left on a row that is no longer the first.
                TRigaDaAggiornare s{int(v(0)), QList<double>(ColonneQuote.size(), 0.0), {}};
                for (int i = 0; i < ColonneQuote.size(); ++i)
                    s.Correnti << q->Fields(ColonneLette.size() + i)->Value();
                scritture.push_back(s);
            }
        }
        TTabCampione campione;
        if (!LetturaRedditiCampione(campione))
            return false;
        // The incomes of types 8 (under the 15000 exemption) and 9 come from the rows just read.
        double tipo8 = 0, tipo9 = 0, redditiRL = 0, redditiRE = 0;
        for (const TRigaRC& r : righe)
            for (int i = 0; i < 3; ++i) {
                tipo8 += r.Tipo[i] == 8 ? r.Importo[i] : 0;
                tipo9 += r.Tipo[i] == 9 ? r.Importo[i] : 0;
            }
        LeggiRedditiFranchigiaRLRE(redditiRL, redditiRE);
        // Code "5" adds the abatements of both pension categories; type-9 income counts up to
        // MassimoRCTipo9.
        const TQuoteEsentiRC quote =
            CalcolaQuoteEsentiRC(righe, AbbattimentoReddito(campione, QStringLiteral("5")), qMin(tipo9, MassimoRCTipo9),
                                 CalcolaQuoteFranchigia15000(tipo8, redditiRL, redditiRE).RC);
        // The return's figures on its first row, 0 on the others.
        scritture.front().Valori = quote.Valori();
        return AggiornaRigheDichiarazione(tabella, ColonneQuote, scritture, QStringLiteral("RicalcoloQuotaEsenteRC"));
    } catch (const EAbort&) {
        // An abort passes through unreported, so callers may get an exception instead of false.
        throw;
    } catch (...) {
        SegnalaEccezione(QStringLiteral("RicalcoloQuotaEsenteRC"));
        return false;
    }
}
