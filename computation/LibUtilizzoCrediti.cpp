/*
 * Removes from the F24 archive the current person's credit usages that belong to a given form, or
 * to forms that no longer exist. The sweep gathers the form identifiers from the usage rows, tests
 * each one and hands the missing ones to the single-form removal. Both work under the real tax
 * code and finish by compacting that person's rows.
 */
#include "computation/LibUtilizzoCrediti.h"

#include "computation/EF24Nomi.h"
#include "computation/F24pass_2025.h"
#include "database/sessione/LibDB.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibEccezioni.h"
#include "framework/LibGlobals.h"

namespace LocaliLibUtilizzoCrediti {
namespace {

constexpr int OpUguale = 0;

QString CondizionePersona() {
    return SQLConfrontoStr(QStringLiteral("key1"), OpUguale, PrgConf.CurrDich.CodFiscReale);
}

} // namespace
} // namespace LocaliLibUtilizzoCrediti

void PulisciUtilizzoCrediti_ByIDF24(const QString& IdF24) {
    using namespace LocaliLibUtilizzoCrediti;
    try {
        const QString tabella = NomeTabellaF24(IdResF24Utilizzi);
        if (tabella.isEmpty() || PrgConf.CurrDich.CodFiscReale.isEmpty())
            return;
        // An empty identifier deletes nothing, but the compaction below still runs.
        if (!IdF24.isEmpty())
            EseguiSQL(QStringLiteral("delete ") + SQLFrom(tabella) + SQLWhere(CondizionePersona()) +
                          SQLAnd(SQLConfrontoStr(QStringLiteral("id_f24"), OpUguale, IdF24)),
                      {tabella}, QStringLiteral("Elimina utilizzo crediti"));
        RicompattaElementi(tabella, PrgConf.CurrDich.CodFiscReale);
    } catch (const EAbort&) {
        throw;
    } catch (...) {
        SegnalaEccezione(QStringLiteral("PulisciUtilizzoCrediti_ByIDF24"));
    }
}

void EliminaUtilizzoCrediti_SenzaF24(QStringList* Log) {
    using namespace LocaliLibUtilizzoCrediti;
    const QString tabella = NomeTabellaF24(IdResF24Utilizzi);
    if (tabella.isEmpty() || PrgConf.CurrDich.CodFiscReale.isEmpty())
        return;
    if (Log)
        *Log << QStringLiteral("Elimino tutti gli utilizzi dei crediti dove (storico = \"\") e la F24 è stata eliminata");
    try {
        // Identifiers are gathered first, and the inner block destroys the query before rows of
        // the same table are deleted. With distinct, three usages of one form cost one check and
        // at most one delete.
        QStringList forme;
        {
            const TQueryAperta q(EseguiQuery(QStringLiteral("select distinct id_f24 ") + SQLFrom(tabella) +
                                             SQLWhere(CondizionePersona()) +
                                             SQLAnd(QStringLiteral("coalesce(storico, \"\") = \"\""))));
            if (q)
                for (q->First(); !q->Eof(); q->Next())
                    forme << q->Fields(0)->AsString();
        }
        // An empty identifier counts as existing, so usages tied to no form stay.
        for (const QString& id : forme)
            if (!Check_F24byID_Esiste(id))
                PulisciUtilizzoCrediti_ByIDF24(id);
    } catch (const EAbort&) {
        throw;
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("EliminaUtilizzoCrediti_SenzaF24"), {});
    }
    // Outside the try: it also runs after a reported failure, but not after EAbort, which leaves
    // the function.
    RicompattaElementi(tabella, PrgConf.CurrDich.CodFiscReale);
}
