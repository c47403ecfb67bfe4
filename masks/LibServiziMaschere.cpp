/*
 * Puts this layer's grid, selection and search windows behind the function slots of two service
 * objects. The two functions in the unnamed namespace serve the external services, one from a
 * query and one from rows in memory, and give the choice back as text; the lambdas serve the
 * administration windows. Running InstallaServiziMaschere again just sets the same functions.
 */
#include "masks/LibServiziMaschere.h"

#include "database/amministrazione/LibServiziAmministrazione.h"
#include "database/definizioni/LibResUtils.h"
#include "database/sessione/LibDB.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibEccezioni.h"
#include "masks/LibDBGridForm.h"
#include "masks/LibFindDBForm.h"
#include "masks/LibSelectForm.h"
#include "shell/LibServiziEsterni.h"

namespace {

// The key field goes in twice, beside the starting value and beside the result, so both belong to
// the same field. Without a choice Scelta comes back empty.
bool GrigliaSQL(const TGrigliaSelezione& G, QString& Scelta) {
    QVariant risultato;
    const bool ok = ViewDBGridFormBySQLDefWidth(G.SQL, G.Campi, G.Didascalie, G.Caption, G.CampoChiave,
                                                G.ValoreIniziale, G.IdResDidascalie, G.CampoChiave, risultato,
                                                G.MessaggioVuota, G.CampoRaggruppamento);
    Scelta = ok ? TestoValore(risultato) : QString();
    return ok;
}

// Rows held in memory become an in-memory table of text columns named by G.Campi.
bool GrigliaRighe(const TGrigliaSelezione& G, const QList<QStringList>& Righe, QString& Scelta) {
    Scelta.clear();
    TListaCampiDef campi;
    for (int i = 0; i < G.Campi.size(); ++i) {
        // Starts at 1 so that a column of empty texts still gets a length; RM and MILANO give 6.
        // value(i) reads the missing cells of a short row as empty texts.
        int lunghezza = 1;
        for (const QStringList& r : Righe)
            lunghezza = qMax(lunghezza, int(r.value(i).size()));
        campi.append({G.Campi[i], tcText, lunghezza});
    }
    const TTabellaVirtualeAperta tabella(CreaTabellaVirtuale(campi));
    if (!tabella)
        return false;
    bool ok = false;
    try {
        for (const QStringList& r : Righe) {
            tabella->Append();
            for (int i = 0; i < G.Campi.size(); ++i)
                tabella->Fields(i)->SetValue(r.value(i));
            tabella->Post();
        }
        tabella->First();
        ok = ViewDBGridFormDefWidth(tabella, {}, G.Didascalie, G.Caption, G.CampoChiave, G.ValoreIniziale,
                                    G.IdResDidascalie, G.MessaggioVuota, G.CampoRaggruppamento);
        if (ok) {
            // The choice is read from the table's current row once the window has returned, so
            // nothing may move the table in between. An unknown key field falls back to the first
            // column.
            const TCampo* chiave = tabella->FindField(G.CampoChiave);
            Scelta = (chiave ? chiave : tabella->Fields(0))->AsString();
        }
    } catch (...) {
        SegnalaEccezione(QStringLiteral("ViewDBGridFormDefWidth"));
        // The exception may come after ok was set, while the choice is read, so ok is cleared
        // again.
        ok = false;
    }
    return ok;
}

} // namespace

void InstallaServiziMaschere() {
    ServiziEsterni().ViewDBGridFormBySQLDefWidth = GrigliaSQL;
    ServiziEsterni().ViewDBGridFormDefWidth = GrigliaRighe;

    // The table administration windows browse, pick from, tick and search any table: a table of
    // the model shows its columns as its definition describes them, any other under their own
    // names.
    TServiziAmministrazione& a = ServiziAmministrazione();
    a.ViewDBGridForm = [](TDataSet* DataSet, const QString& Caption) {
        ViewDBGridFormDefWidth(DataSet, {}, {}, Caption, {}, {}, -1);
    };
    a.ViewDBGridFormBySQL = [](const QString& SQL, const QString& Caption, const QString& CampoChiave,
                               QString& Scelta) {
        QVariant risultato;
        // A table's browse is captioned with the table's name.
        const bool ok = ViewDBGridFormBySQLDefWidth(SQL, {}, {}, Caption, CampoChiave, {}, GetIdResDaNomeTabella(Caption),
                                                    CampoChiave, risultato);
        Scelta = ok ? TestoValore(risultato) : QString();
        return ok;
    };
    a.ViewSelectForm = [](const QString& Caption, TDataSet* DataSet) {
        // The final true shows every field instead of the first 10. The copy returned belongs to
        // the caller of the service, who has to close it.
        return ViewSelectForm(Caption, {}, {}, {}, DataSet, {}, true);
    };
    a.ViewFindDBForm = [](TDataSet* DataSet, const QString& NomeCampo, const QString& Descrizione) {
        ViewFindDBForm(DataSet, NomeCampo, Descrizione);
    };
}
