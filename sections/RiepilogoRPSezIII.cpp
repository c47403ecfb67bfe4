/*
 * Prints the instalments of the current return as a PDF, grouped by percentage and closed by a
 * line of totals. StampaRiepilogoRPSezIII starts the document, has LeggiRighe load the elements
 * into memory, and then writes them field by field through TPagine, which decides where a row goes
 * and when a new copy of the page begins. The calls to the PDF routines depend on their order:
 * initialise, open a page, write its fields, close it, generate. Once the document is started, a
 * failed read or an exception other than EAbort ends it through the generate call with empty
 * arguments.
 */
#include "sections/RiepilogoRPSezIII.h"

#include "database/definizioni/LibResUtils.h"
#include "database/sessione/LibDB.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibEccezioni.h"
#include "framework/LibGlobals.h"
#include "framework/LibUtils.h"
#include "program/Y317Servizi.h"
#include "sections/QuadroRPSezIII.h"
#include "taxpayers/LibAnagraficaUnica.h"
#include "taxpayers/LibDatiDichiarante.h"
#include "taxpayers/LibUtilsAnagrafica.h"

#include <array>

namespace LocaliRiepilogoRPSezIII {
namespace {

constexpr int IdResRPSezIII = 71;
// Three texts, the percentage, five codes and the amount make the ten fields of a row. Adding a
// column to either list below means changing this number and the base page too.
constexpr int CampiPerRiga = 10;
constexpr int PrimoCampoRighe = 2;
// 2 + 40 x 10 = 402, so the totals take fields 402 to 411, straight after the last row.
constexpr int PrimoCampoTotali = PrimoCampoRighe + RigheRiepilogoRPSezIII * CampiPerRiga;
const QString Suffisso = QStringLiteral("Riepilogo recupero patrimonio edilizio");

struct TPercentuale {
    const char* Colonna;
    int Valore;
};
// The order here is shared by the query's columns, TRiga::Importi, the printed groups and the
// totals, so an entry that moves here moves in all of them.
constexpr std::array<TPercentuale, 10> Percentuali = {{{"spetta60", 60}, {"spetta50", 50}, {"spetta65", 65},
                                                       {"spetta70", 70}, {"spetta75", 75}, {"spetta80", 80},
                                                       {"spetta85", 85}, {"spetta_verde", 36}, {"spetta90", 90},
                                                       {"spetta110", 110}}};
// The text columns of a printed row, before the percentage.
constexpr std::array<const char*, 3> ColonneTesto = {"anno", "periodo06", "cf"};
// ... and after it, before the amount.
constexpr std::array<const char*, 5> ColonneCodici = {"istruzioni", "rateizzato_ap", "maggsisma", "detraz110",
                                                      "rata10"};

void Scrivi(int Campo, const QString& Valore, quint8 Allineamento) {
    EseguiServizio(&TServiziProgramma::FastScrivodatopdf, QString::number(Campo), Valore, false, Allineamento, 10,
                   false, quint8(0));
}

// One element as read: its texts and its ten amounts.
struct TRiga {
    QStringList Testi;
    QStringList Codici;
    std::array<double, 10> Importi{};
};

// Riuscito tells a failed query from a return without elements, as the list is empty in both
// cases.
QList<TRiga> LeggiRighe(bool& Riuscito) {
    QStringList colonne;
    for (const char* c : ColonneTesto)
        colonne << QLatin1String(c);
    for (const char* c : ColonneCodici)
        colonne << QLatin1String(c);
    for (const TPercentuale& p : Percentuali)
        colonne << QLatin1String(p.Colonna);
    const TQueryAperta q(EseguiQuery(SQLSelect(colonne) + SQLFrom(GetNomeTabellaDaIdRes(IdResRPSezIII)) +
                                     SQLWhere(SQLConfrontoStr(QStringLiteral("key1"), 0, PrgConf.CurrDich.CodFiscEsteso)) +
                                     SQLOrderBy({QStringLiteral("key2")})));
    Riuscito = bool(q);
    QList<TRiga> righe;
    for (q ? q->First() : void(); q && !q->Eof(); q->Next()) {
        TRiga r;
        // Fields are taken by position, so the three loops must follow the order in which the
        // columns were queued above.
        int i = 0;
        for (size_t k = 0; k < ColonneTesto.size(); ++k)
            r.Testi << q->Fields(i++)->Value().toString().trimmed();
        for (size_t k = 0; k < ColonneCodici.size(); ++k)
            r.Codici << q->Fields(i++)->Value().toString().trimmed();
        for (double& v : r.Importi)
            v = ValoreImporto(q->Fields(i++)->Value());
        righe << r;
    }
    return righe;
}

// The page being filled: copy number and rows written on it.
class TPagine {
public:
    void Nuova() {
        ++FCopia;
        FRighe = 0;
        QString produttore;
        GetElaboratoDa(true, {}, {}, 0, produttore);
        EseguiServizio(&TServiziProgramma::fastInitpagepdf, PaginaBaseRiepilogoRPSezIII, produttore, FCopia, true);
        Scrivi(1, Intestazione(), 0);
    }
    // The first field of the next row, on a further copy of the page when this one is full.
    int ProssimaRiga() {
        // The page is changed only when a further row needs room, so exactly 40 rows stay on one
        // copy. Rows start at fields 2, 12 and so on up to 392, whose last field is 401. Nuova
        // must have been called once before.
        if (FRighe == RigheRiepilogoRPSezIII) {
            Chiudi();
            Nuova();
        }
        return PrimoCampoRighe + CampiPerRiga * FRighe++;
    }
    void Chiudi() { EseguiServizio(&TServiziProgramma::FastDonePagePdf, QString(), FCopia, false); }

private:
    static QString Intestazione() {
        const QString reale = PrgConf.CurrDich.CodFiscReale;
        // AUdati is used only after a successful lookup; otherwise the heading is the tax code
        // alone.
        if (!GetAnagraficaUnica(reale))
            return reale;
        return AUdati.Cognome_denominazione + u' ' + AUdati.Nome + u' ' + reale;
    }
    int FCopia = 0;
    int FRighe = 0;
};

} // namespace
} // namespace LocaliRiepilogoRPSezIII

// Other characters are dropped, not replaced: "AB/C 1" becomes "ABC1". Different texts can
// therefore give the same name, and the result can be empty.
QString NomeFilePdfSicuro(const QString& Testo) {
    QString r;
    for (const QChar c : Testo)
        if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'-')
            r += c;
    return r;
}

void StampaRiepilogoRPSezIII() {
    using namespace LocaliRiepilogoRPSezIII;
    QString nomeFile;
    try {
        if (!EseguiServizio(&TServiziProgramma::FastInizializzaPdf, PrgConf.AppInfo.Sigla,
                            NomeFilePdfSicuro(PrgConf.CurrDich.CodFiscEsteso), Suffisso, true, quint8(0), nomeFile))
            return;
        bool riuscito = false;
        const QList<TRiga> righe = LeggiRighe(riuscito);
        if (!riuscito) {
            // Nothing was read: the document ends without a file.
            EseguiServizio(&TServiziProgramma::FastGeneraMostraPdf, QString(), QString());
            return;
        }
        TPagine pagine;
        // Opened before the rows are looked at, so a return without elements still gets a page
        // with its heading and zero totals.
        pagine.Nuova();
        std::array<double, 10> totali{};
        // With the percentages outside and the elements inside, an element that has amounts at 50
        // and 65 is printed twice, once in each group.
        for (size_t p = 0; p < Percentuali.size(); ++p) {
            for (const TRiga& r : righe) {
                // Added before the test below, so a negative amount gets no row but still counts:
                // 100 and -20 print one row and a total of 80.
                totali[p] += r.Importi[p];
                if (r.Importi[p] <= 0)
                    continue;
                // The first row of a page puts its texts in fields 2 to 4, the percentage in 5,
                // the codes in 6 to 10 and the amount in 11.
                int campo = pagine.ProssimaRiga();
                for (const QString& t : r.Testi)
                    Scrivi(campo++, t, 0);
                Scrivi(campo++, QString::number(Percentuali[p].Valore), 0);
                for (int i = 0; i < r.Codici.size(); ++i)
                    Scrivi(campo++, r.Codici[i], i == r.Codici.size() - 1 ? 1 : 0);
                Scrivi(campo, FloatToStr(r.Importi[p]), 2);
            }
        }
        // Must come before Chiudi, while the last copy is still the page being written.
        for (size_t p = 0; p < totali.size(); ++p)
            Scrivi(PrimoCampoTotali + int(p), FloatToStr(totali[p]), 2);
        pagine.Chiudi();
        QString dati;
        GetDatiAnagraficiPdf(PrgConf.CurrDich.CodFiscEsteso, dati);
        EseguiServizio(&TServiziProgramma::FastGeneraMostraPdf, nomeFile, dati);
    } catch (const EAbort&) {
        // EAbort passes on to the caller without being reported. Its handler has to stand before
        // the catch-all, which would otherwise swallow it.
        throw;
    } catch (...) {
        SegnalaEccezione(QStringLiteral("StampaRiepilogoRPSezIII"));
        EseguiServizio(&TServiziProgramma::FastGeneraMostraPdf, QString(), QString());
    }
}
