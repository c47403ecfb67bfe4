#include "telematic/ServiziTelematico.h"

#include "framework/LibEccezioni.h"
#include "framework/LibUtilsMessaggi.h"
#include "program/Y317Servizi.h"
#include "shell/LibAggCtrlTelem.h"
#include "shell/LibServiziEsterni.h"
#include "telematic/GeneraTelematicoupf.h"
#include "telematic/LibAcquisizioneRicevute.h"
#include "telematic/LibComandiTelematico.h"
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
    static std::unique_ptr<MakeZOV_2025> w;
    return w;
}

void LiberaScrittoreStampa() {
    if (ScrittoreCorrente() == ScrittoreStampa().get())
        ImpostaScrittoreCorrente(nullptr);
    ScrittoreStampa().reset();
}

// The common menu's commands of the telematic file; false for the numbers served elsewhere.
bool ComandoTelematico(qint32 Comando) {
    switch (Comando) {
    case 9700:
        ApriMascheraIntermediario();
        return true;
    case 9701:
        SelezionaIntermediario();
        return true;
    case 9702:
        RegistroTelematico();
        return true;
    case 9703:
        OpenDisplayTelematicoForm();
        return true;
    case 9709:
        FirmaAutomatica();
        return true;
    case 9710:
        StampaLettereImpegno();
        return true;
    case 9711:
        StampaFileTelematico();
        return true;
    case 9712:
        OpenFormInvii();
        return true;
    case 9715:
        AcquisisciRicevute();
        return true;
    case 9728:
        PrelevaRicevuteSendora();
        return true;
    case 9729:
        LoginSendora();
        return true;
    case 9730:
        AvviaSendora();
        return true;
    case 9740:
        OpenAggiornamentoControlliTelematiciForm();
        return true;
    case 9878:
        UnisciFileTelematici();
        return true;
    default:
        return false;
    }
}

} // namespace

void RegistraServiziTelematico() {
    TServiziEsterni& e = ServiziEsterni();
    e.ComandoTelematico = ComandoTelematico;
    e.PathSendora = [] { return GetPathSendora(); };
    e.VersioneSendora = [] { return GetVersioneSendora(); };
    TServiziProgramma& s = ServiziProgramma();
    s.createlematicoupf = createlematicoupf;
    s.createlematicoupf_solo_rw = createlematicoupf_solo_rw;
    s.createlematicoDV = createlematicoDV;
    s.verificatramitetelematicoupf = verificatramitetelematicoupf;
    s.CreaTelematicoStampa = [](const QString& StringaElaborazione) {
        LiberaScrittoreStampa();
        try {
            ScrittoreStampa() = std::make_unique<MakeZOV_2025>(QStringLiteral("UPFPRM"), STAMPA);
        } catch (const EFornituraTelematica& e) {
            ViewMessaggio({QStringLiteral("Stampa modelli non disponibile:"), e.Message()}, QStringLiteral("Errore"),
                          mtError);
            return false;
        }
        ScrittoreStampa()->StringaElaborazione = StringaElaborazione;
        ImpostaScrittoreCorrente(ScrittoreStampa().get());
        return true;
    };
    s.GeneraTelematicoupf = [](const QString& Key, bool Checked, bool DocuWare) {
        return GeneraTelematicoupf(Key, Checked, DocuWare) == 0;
    };
    s.DeallocaTelematicoStampa = [] {
        const bool Riuscita = !ScrittoreStampa() || ScrittoreStampa()->Dealloca(true);
        LiberaScrittoreStampa();
        return Riuscita;
    };
    s.MaxModello = [](const QString& CodFisc, const QString& Estensione, int& Moduli) {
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
