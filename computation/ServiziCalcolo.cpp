/*
 * Fills the routine table that ServiziProgramma() hands out by reference, so that its users reach
 * the computation through function entries. The F24 archive's tables are listed first as rows of a
 * return, then the entries are assigned. Most are the routines themselves, while two lambdas turn
 * other result shapes into a yes or no with an out amount.
 */
#include "computation/ServiziCalcolo.h"

#include "computation/DEBITI.h"
#include "computation/EF24Nomi.h"
#include "computation/F24pass_2025.h"
#include "computation/LibTabelleImmobiliIrpef.h"
#include "computation/Y317RN.h"
#include "computation/icicalcoloirpef.h"
#include "computation/y317CalcoloCampione.h"
#include "computation/y317QuotaEsenteRC.h"
#include "computation/y317passaggioF24.h"
#include "database/lock/LibPossesso.h"
#include "program/Y317Prg.h"
#include "program/Y317Servizi.h"

void RegistraServiziCalcolo() {
    // The F24 archive's rows of a taxpayer are written only by who may write the taxpayer's return.
    for (const int IdRes : {IdResF24Contribuenti, IdResF24Crediti, IdResF24Utilizzi, IdResF24Deleghe, IdResF24Debiti})
        AggiungiTabellaDichiarazione(QString::fromLatin1(NomeFileResF24), IdRes, QStringLiteral("key1"));
    TServiziProgramma& s = ServiziProgramma();
    s.RicalcolaTerreniIrpef = RicalcolaTerreniIrpef;
    s.RicalcolaFabbricatiIrpef = RicalcolaFabbricatiIrpef;
    s.RicalcoloQuotaEsenteRC = RicalcoloQuotaEsenteRC;
    s.GeneraTabellaImmobiliIrpef = GeneraTabellaImmobiliIrpef;
    s.ScrivoRiferimentoAffitto = ScrivoRiferimentoAffitto;
    s.RicalcolaSeImmobiliVariati = RicalcolaSeImmobiliVariati;
    s.VerificaVersioneGestioneImmobili = VerificaVersioneGestioneImmobili;
    s.ApriQuadroDebiti = ApriQuadroDebiti;
    s.RicalcolaQuadroDebiti = RicalcolaQuadroDebiti;
    s.EseguiPassaggioF24 = EseguiPassaggioF24;
    // Adds the entries that open and recompute quadro RN to the same table.
    RegistraServiziRN();
    // False when the Campione data cannot be read; Abbattimento then keeps the caller's value.
    s.AbbattimentoReddito = [](const QString& Codice, double& Abbattimento) {
        TTabCampione campione;
        if (!LetturaRedditiCampione(campione))
            return false;
        Abbattimento = AbbattimentoReddito(campione, Codice);
        return true;
    };
    // Importo is written only when a value came back, so true with 0 differs from no value.
    s.RipresaTributoF24 = [](const QString& Key1, const QString& CodiceTributo, int Anno, double& Importo) {
        const std::optional<double> usato = TributoF24Utilizzato(Key1, CodiceTributo, Anno);
        if (usato)
            Importo = *usato;
        return usato.has_value();
    };
}
