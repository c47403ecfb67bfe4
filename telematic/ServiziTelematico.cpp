/*
 * Connects the telematic functions to the program through two shared tables of callbacks, one for
 * external services and the common menu, one for the program's own services.
 * RegistraServiziTelematico fills them and registers the element writers;
 * RipristinaServiziTelematico undoes this. The model print keeps state between calls:
 * CreaTelematicoStampa builds a writer and makes it the current one, and DeallocaTelematicoStampa
 * closes and frees it.
 */
#include "telematic/ServiziTelematico.h"

#include "framework/LibEccezioni.h"
#include "framework/LibUtilsMessaggi.h"
#include "program/Y317Servizi.h"
#include "shell/LibAggCtrlTelem.h"
#include "shell/LibServiziEsterni.h"
#include "telematic/GeneraTelematicoupf.h"
#include "telematic/LibAcquisizioneRicevute.h"
#include "telematic/LibComandiTelematico.h"
#include "telematic/LibFornituraRegistrata.h"
#include "telematic/LibFirmaLettere.h"
#include "telematic/LibIntermediari.h"
#include "telematic/LibPdfDaTelematico.h"
#include "telematic/LibProdottoInvio.h"
#include "telematic/LibRegTelForm.h"
#include "telematic/LibRicevute.h"
#include "telematic/LibSendora.h"
#include "telematic/LibStampaTelematico.h"
#include "telematic/LibVisualizzatoreTelematico.h"
#include "telematic/ScrittoriImmobili.h"
#include "telematic/ScrittoriRP.h"
#include "telematic/ScrittoriACRR.h"
#include "telematic/ScrittoriRHRS.h"
#include "telematic/ScrittoriRUDI.h"
#include "telematic/LibUnisciTelematici.h"

#include <memory>

namespace {

// The writer of the model print, from CreaTelematicoStampa to DeallocaTelematicoStampa.
std::unique_ptr<MakeZOV_2025>& ScrittoreStampa() {
    // Owned by this function's static and returned by reference, so callers can replace or reset
    // it. It is empty while no print is open.
    static std::unique_ptr<MakeZOV_2025> w;
    return w;
}

void LiberaScrittoreStampa() {
    // The current writer is a plain pointer, so it is cleared before the object it points to is
    // destroyed. The comparison leaves another writer in place if that is the current one.
    if (ScrittoreCorrente() == ScrittoreStampa().get())
        ImpostaScrittoreCorrente(nullptr);
    ScrittoreStampa().reset();
}

// The common menu's commands of the telematic file.
void RegistraComandiTelematico(QHash<qint32, std::function<void()>>& Comandi) {
    // Inserting an existing number in a QHash replaces its command, so registering twice does not
    // double the entries.
    Comandi.insert(9700, [] { ApriMascheraIntermediario(); });
    Comandi.insert(9701, [] { SelezionaIntermediario(); });
    Comandi.insert(9702, [] { RegistroTelematico(); });
    Comandi.insert(9703, [] { OpenDisplayTelematicoForm(); });
    Comandi.insert(9709, [] { FirmaAutomatica(); });
    Comandi.insert(9710, [] { StampaLettereImpegno(); });
    Comandi.insert(9711, [] { StampaFileTelematico(); });
    Comandi.insert(9712, [] { OpenFormInvii(); });
    Comandi.insert(9715, [] { AcquisisciRicevute(); });
    Comandi.insert(9728, [] { PrelevaRicevuteSendora(); });
    Comandi.insert(9729, [] { LoginSendora(); });
    Comandi.insert(9730, [] { AvviaSendora(); });
    Comandi.insert(9740, [] { OpenAggiornamentoControlliTelematiciForm(); });
    Comandi.insert(9878, [] { UnisciFileTelematici(); });
}

} // namespace

void RegistraServiziTelematico() {
    TServiziEsterni& e = ServiziEsterni();
    RegistraComandiTelematico(e.ComandiMenuComune);
    e.PathSendora = [] { return GetPathSendora(); };
    e.VersioneSendora = [] { return GetVersioneSendora(); };
    TServiziProgramma& s = ServiziProgramma();
    s.createlematicoupf = createlematicoupf;
    s.createlematicoupf_solo_rw = createlematicoupf_solo_rw;
    s.createlematicoDV = createlematicoDV;
    s.verificatramitetelematicoupf = verificatramitetelematicoupf;
    // The function's result is not used; the callback answers true once the call returns.
    s.SistemaFornitureInterrotte = [] {
        SistemaFornitureInterrotte();
        return true;
    };
    s.CreaTelematicoStampa = [](const QString& StringaElaborazione) {
        // A print still open is freed first, so at most one print writer exists.
        LiberaScrittoreStampa();
        try {
            // If the constructor throws, the assignment does not take place and the holder stays
            // empty. Only EFornituraTelematica becomes a message and false; other exceptions go on
            // to the caller.
            ScrittoreStampa() = std::make_unique<MakeZOV_2025>(QStringLiteral("UPFPRM"), STAMPA);
        } catch (const EFornituraTelematica& e) {
            ViewMessaggio({QStringLiteral("Stampa modelli non disponibile:"), e.Message()}, QStringLiteral("Errore"),
                          mtError);
            return false;
        }
        // Set before the writer becomes current, so whoever reaches it that way finds the text in
        // place.
        ScrittoreStampa()->StringaElaborazione = StringaElaborazione;
        ImpostaScrittoreCorrente(ScrittoreStampa().get());
        return true;
    };
    s.GeneraTelematicoupf = [](const QString& Key, bool Checked, bool DocuWare) {
        // The function returns a number where 0 means success, while the service answers true for
        // success: 0 gives true, 1 gives false.
        return GeneraTelematicoupf(Key, Checked, DocuWare) == 0;
    };
    s.DeallocaTelematicoStampa = [] {
        // The result must be taken before the writer is freed. With no print open, Dealloca is not
        // called and the answer is true.
        const bool Riuscita = !ScrittoreStampa() || ScrittoreStampa()->Dealloca(true);
        LiberaScrittoreStampa();
        return Riuscita;
    };
    s.MaxModello = [](const QString& CodFisc, const QString& Estensione, int& Moduli) {
        // The count goes back through the reference parameter; the returned true does not depend
        // on it.
        Moduli = MaxModello(CodFisc, Estensione);
        return true;
    };
    s.GeneraPdfDaTelematico = [](const QString& CodFisc, const QString& Layout, const QString& ModelloPdf,
                                 const QString& NomeUscita, const QString& Produttore, int Modulo) {
        GeneraPdfDaTelematico(CodFisc, Layout, ModelloPdf, NomeUscita, Produttore, Modulo);
        return true;
    };
    s.ImpostaContatorePagine = [](int Pagina) {
        ContatorePagine = Pagina;
        return true;
    };
    RegistraScrittoriImmobili();
    RegistraScrittoriRP();
    RegistraScrittoriACRR();
    RegistraScrittoriRHRS();
    RegistraScrittoriRUDI();
}

void RipristinaServiziTelematico() {
    // The print writer goes first, while the services and element writers are still registered.
    LiberaScrittoreStampa();
    RipristinaServiziEsterni();
    RipristinaServiziProgramma();
    AzzeraScrittoriElementi();
}
