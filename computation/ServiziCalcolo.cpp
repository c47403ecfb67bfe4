#include "computation/ServiziCalcolo.h"

#include "computation/DEBITI.h"
#include "computation/F24pass_2025.h"
#include "computation/LibTabelleImmobiliIrpef.h"
#include "computation/Y317RN.h"
#include "computation/icicalcoloirpef.h"
#include "computation/y317CalcoloCampione.h"
#include "computation/y317QuotaEsenteRC.h"
#include "computation/y317passaggioF24.h"
#include "program/Y317Servizi.h"

void RegistraServiziCalcolo() {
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
    RegistraServiziRN();
    s.AbbattimentoReddito = [](const QString& Codice, double& Abbattimento) {
        TTabCampione campione;
        if (!LetturaRedditiCampione(campione))
            return false;
        Abbattimento = AbbattimentoReddito(campione, Codice);
        return true;
    };
    s.RipresaTributoF24 = [](const QString& Key1, const QString& CodiceTributo, int Anno, double& Importo) {
        const std::optional<double> usato = TributoF24Utilizzato(Key1, CodiceTributo, Anno);
        if (usato)
            Importo = *usato;
        return usato.has_value();
    };
}
