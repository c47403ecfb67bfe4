/*
 * Copies the rows of an old table into a new one that exists and is still empty, moving a progress
 * window along. The entry routine checks the tables, then TCopia opens both and copies row by row
 * inside one transaction. TCopia keeps the keys of the row in hand, so that a report can name it.
 * A refused row is reported and skipped, an EAbort passes through to the caller, and other
 * failures end the copy with a report.
 */
#include "database/tabelle/LibTrasco.h"

#include "database/sessione/LibDB.h"
#include "database/sessione/LibDBNomiCampi.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibEccezioni.h"
#include "framework/LibSplashForm.h"
#include "framework/LibWaitForm.h"

#include <QLabel>
#include <QProgressBar>
#include <memory>

namespace {

const QString Funzione = QStringLiteral("Trascofileaggiungendouncampo");
const QString NonAssegnato = QStringLiteral("Non assegnato");

// Rows of the table; -1 when they cannot be counted (a table that cannot be read is no empty one).
int ContaRigheTrasco(const QString& Tabella) {
    return EseguiSQLCount(Tabella, QStringLiteral("*"), {}, -1).toInt();
}

class TCopia {
public:
    TCopia(const QString& Old, const QString& New) : FOld(Old), FNew(New) {}

    void Esegui() {
        TQueryAperta vecchia(EseguiQuery(SQLSelect({}) + SQLFrom(FOld)));
        if (!vecchia || vecchia->IsEmpty())
            return;
        TQueryAperta nuova(EseguiQuery(SQLSelect({}) + SQLFrom(FNew)));
        if (!nuova)
            return;
        const TFinestraTrasco finestra(FOld, FNew, vecchia->RecordCount());
        // The second key is optional: without its column FKey2 stays a null string, which Dettagli
        // shows as not assigned.
        const bool conElemento = vecchia->FindField(CampoKey2) != nullptr;
        UniDB->InTransazione([&] {
            int p = 0;
            for (vecchia->First(); !vecchia->Eof(); vecchia->Next()) {
                finestra.Riga(++p);
                // The keys are set before the copy, so a failure in CopiaRiga is reported with its
                // own row and not the previous one.
                FKey1 = vecchia->Fields(0)->AsString();
                FKey2 = conElemento ? vecchia->FieldByName(CampoKey2)->AsString() : QString();
                CopiaRiga(vecchia, nuova);
            }
            return true;
        });
    }

    QStringList Dettagli(const QString& EtichettaElemento) const {
        return {QStringLiteral("Nome tabella old: ") + FOld, QStringLiteral("Nome tabella new: ") + FNew,
                QStringLiteral("Nome campo key1: ") + (FKey1.isNull() ? NonAssegnato : FKey1),
                EtichettaElemento + (FKey2.isNull() ? NonAssegnato : FKey2)};
    }

private:
    // A row the new table refuses is reported and left out; the copy goes on.
    void CopiaRiga(TDataSet* Vecchia, TDataSet* Nuova) const {
        try {
            AccodaCopiaRecord(Vecchia, Nuova);
            Nuova->Post();
        } catch (const EAbort&) {
            // Caught ahead of the general handler, which would otherwise report the abort as a
            // refused row and go on copying.
            throw;
        } catch (...) {
            // A failed Post can leave the new row pending; it is cancelled so that the next row
            // starts from a clean state.
            if (Nuova->State() == dsInserimento)
                Nuova->Cancel();
            SegnalaEccezioneParametri(Funzione, QStringList{QStringLiteral("Questo record non verrà importato")} +
                                                    Dettagli(QStringLiteral("Nome campo elemento: ")));
        }
    }

    QString FOld, FNew;
    QString FKey1, FKey2;
};

} // namespace

// The progress moves every 50 rows, as every long copy of the program does.
constexpr int PassoAvanzamentoTrasco = 50;

TFinestraTrasco::TFinestraTrasco(const QString& NomeTabellaOld, const QString& NomeTabellaNew, int Righe)
    : FFinestra(std::make_unique<TSplashTrasco>()) {
    FFinestra->LMDLabel1->setText(NomeTabellaNew.toLower());
    FFinestra->LMDLabel2->setText(NomeTabellaOld.toLower());
    FFinestra->ProgressBar1->setRange(0, Righe);
    PosizionaFinestra(*FFinestra);
    MostraFinestraNonModale(*FFinestra);
}

// Defined where TSplashTrasco is a complete type, which unique_ptr needs to delete the window.
TFinestraTrasco::~TFinestraTrasco() = default;

void TFinestraTrasco::Riga(int Posizione) const {
    if (Posizione % PassoAvanzamentoTrasco != 0)
        return;
    FFinestra->ProgressBar1->setValue(Posizione);
    // Paints at once, since the copy loop does not return to the event loop between rows. With 120
    // rows the bar moves at 50 and 100.
    FFinestra->ProgressBar1->repaint();
}

void Trascofileaggiungendouncampo(const QString& NomeTabellaOld, const QString& NomeTabellaNew) {
    // The session is tested first because the other checks use it. Comparing with 0 turns away
    // both a table that has rows and one that cannot be counted (-1).
    if (!SessioneConnessa() || !UniDB->EsisteTabella(NomeTabellaOld, false) ||
        !UniDB->EsisteTabella(NomeTabellaNew, false) || ContaRigheTrasco(NomeTabellaNew) != 0)
        return;
    // Declared outside the try so that the handler can still read the keys reached when the copy
    // failed.
    TCopia copia(NomeTabellaOld, NomeTabellaNew);
    try {
        copia.Esegui();
    } catch (const EAbort&) {
        throw;
    } catch (...) {
        SegnalaEccezioneParametri(Funzione, copia.Dettagli(QStringLiteral("Nome campo key2: ")));
    }
}
