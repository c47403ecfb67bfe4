// The dispatcher from the section tree's numbers to the sections, the product's ribbon commands
// and the ribbon that carries them.

#include "framework/LibDesktop.h"
#include "framework/LibGlobals.h"
#include "framework/LibRibbon.h"
#include "framework/LibUtilsFile.h"
#include "framework/LibUtilsMessaggi.h"
#include "program/Y317Elenchi.h"
#include "program/Y317Prg.h"
#include "program/Y317Servizi.h"
#include "program/y317selezionemodelli.h"
#include "shell/LibAlberoQuadri.h"
#include "shell/LibComandi.h"
#include "shell/LibMainForm.h"
#include "shell/LibMenuComune.h"
#include "shell/LibServiziEsterni.h"
#include "shell/LibStatoQuadri.h"
#include "taxpayers/LibDatiDichiarante.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace {

using TApriQuadro = std::function<bool()> TServiziProgramma::*;

// A section opened without a return-type box to check.
constexpr quint8 SenzaFlag = 0xFF;

const struct {
    qint32 Numero;
    TApriQuadro Apri;
    quint8 Flag;
} QuadriPerNumero[] = {
    {100, &TServiziProgramma::ApriMascheraFrontespizio, SenzaFlag},
    {104, &TServiziProgramma::ApriQuadroCR, SenzaFlag},
    {108, &TServiziProgramma::ApriMascheraFamiliari, SenzaFlag},
    {109, &TServiziProgramma::ApriQuadroRP, SenzaFlag},
    {112, &TServiziProgramma::ApriQuadroFC, SenzaFlag},
    {113, &TServiziProgramma::ApriQuadroRD, SenzaFlag},
    {114, &TServiziProgramma::ApriQuadroRE, SenzaFlag},
    {115, &TServiziProgramma::ApriQuadroRF, SenzaFlag},
    {116, &TServiziProgramma::ApriQuadroRG, SenzaFlag},
    {117, &TServiziProgramma::ApriQuadroRH, SenzaFlag},
    {118, &TServiziProgramma::ApriQuadroRS, SenzaFlag},
    {119, &TServiziProgramma::ApriQuadroTR, SenzaFlag},
    {120, &TServiziProgramma::ApriQuadroRQ, SenzaFlag},
    {121, &TServiziProgramma::ApriQuadroDI, SenzaFlag},
    {122, &TServiziProgramma::ApriQuadroRN, SenzaFlag},
    {123, &TServiziProgramma::ApriQuadroRV, SenzaFlag},
    {124, &TServiziProgramma::ApriQuadroNR, SenzaFlag},
    {125, &TServiziProgramma::ApriQuadroRL, SenzaFlag},
    {126, &TServiziProgramma::ApriQuadroRU, SenzaFlag},
    {127, &TServiziProgramma::ApriQuadroRM, SenzaFlag},
    {128, &TServiziProgramma::ApriQuadroRT, SenzaFlag},
    {129, &TServiziProgramma::ApriMascheraPerdite, SenzaFlag},
    {137, &TServiziProgramma::ApriQuadroLM, SenzaFlag},
    {148, &TServiziProgramma::ApriQuadroCP, SenzaFlag},
    {150, &TServiziProgramma::ApriQuadroRRSez1, SenzaFlag},
    {151, &TServiziProgramma::ApriQuadroRRSez2, SenzaFlag},
    {217, &TServiziProgramma::ApriQuadroRHSez3, SenzaFlag},
    {315, &TServiziProgramma::ApriMascheraTerreni, SenzaFlag},
    {316, &TServiziProgramma::ApriMascheraFabbricati, SenzaFlag},
    {317, &TServiziProgramma::ApriQuadroRHSez2, SenzaFlag},
    {403, &TServiziProgramma::ApriQuadroRW, ffRW},
    {405, &TServiziProgramma::ApriQuadroCE, SenzaFlag},
    {406, &TServiziProgramma::ApriQuadroRC, SenzaFlag},
    {408, &TServiziProgramma::ApriQuadroRX, SenzaFlag},
    {409, &TServiziProgramma::ApriQuadroDebiti, SenzaFlag},
    {410, &TServiziProgramma::ApriQuadroAC, ffAC},
    {411, &TServiziProgramma::ApriQuadroACDettaglio, ffAC},
    {412, &TServiziProgramma::ApriMascheraPrevidenzaComplementare, SenzaFlag},
    {414, &TServiziProgramma::ApriQuadroRNAcconti, SenzaFlag},
    {900, &TServiziProgramma::ApriQuadroVO, ffVO},
    {1109, &TServiziProgramma::ApriQuadroRPSezIII, SenzaFlag},
    {2109, &TServiziProgramma::ApriQuadroRPSezIV, SenzaFlag},
};

// The credit for foreign income depends on the total income of RN: the user is reminded before CR.
void AvvisoQuadroCR() {
    ViewMessaggio({QStringLiteral("Attenzione ai fini di poter calcolare correttamente il"),
                   QStringLiteral("credito d'imposta relativo ai redditi prodotti all'estero"),
                   QStringLiteral("effettuare i calcoli solo dopo aver determinato il "),
                   QStringLiteral("reddito complessivo del quadro RN")},
                  PrgConf.AppInfo.Titolo, mtInformation);
}


// "Passaggio F24": the return is recomputed with its verified mark cleared (a verified return's
// sections are read only), its results handed over, and the mark put back only when it was set and
// every step succeeded: a failure never ends as a verified return.
// Only a verified return is handed over: the user is told how to verify it.
void PassaggioF24() {
    const QString codFisc =
        DichiarazioneSelezionata(QStringLiteral("Selezionare la dichiarazione da passare all'F24."));
    if (codFisc.isEmpty())
        return;
    if (!ServizioDisponibile(ServiziProgramma().EseguiPassaggioF24)) {
        EseguiServizio(&TServiziProgramma::EseguiPassaggioF24);
        return;
    }
    if (!IsDichiarazioneVerificata(codFisc)) {
        ViewMessaggio({QStringLiteral("La dichiarazione non è verificata: il passaggio all'F24 non è stato eseguito."),
                       QStringLiteral("Eseguire il \"Ricalcolo\", controllare i quadri e spuntare la casella "
                                      "\"Verificata\" del dichiarante.")},
                      {}, mtInformation);
        return;
    }
    if (!SetDichiarazioneVerificata(codFisc, false, false))
        return;
    const bool ricalcolata = RicalcoloGenerale();
    // Debts not all computed are never handed over: the F24 forms made of them would lack the
    // rest, with nothing to say so.
    const std::optional<QStringList> mancanti = QuadriCalcolatiMancanti(codFisc);
    if (!ricalcolata || !mancanti || !mancanti->isEmpty()) {
        QStringList righe{QStringLiteral("Passaggio all'F24 non eseguito: i debiti della dichiarazione non sono "
                                         "stati calcolati tutti.")};
        if (!ricalcolata)
            righe << QStringLiteral("Il ricalcolo della dichiarazione non è riuscito.");
        if (mancanti && !mancanti->isEmpty())
            righe << QStringLiteral("Quadri non calcolati:") << *mancanti;
        righe << QStringLiteral("Correggere quanto segnalato e ripetere il \"Passaggio F24\".");
        ViewMessaggio(righe, {}, mtWarning);
        return;
    }
    if (EseguiServizio(&TServiziProgramma::EseguiPassaggioF24))
        SetDichiarazioneVerificata(codFisc, true, false);
}

// The news manual is installed apart from the program: without it the user is told so, not that a
// file cannot be opened. A folder that cannot be searched says nothing either way: the opener's
// own message tells why.
void ApriNovita() {
    const QString manuale = PrgConf.Dirs.PdfManuali + QStringLiteral("qz-ZOV-2025.pdf");
    const QFileInfo cartella(PrgConf.Dirs.PdfManuali);
    const bool assente = !QFileInfo::exists(manuale) && (!cartella.exists() || cartella.isExecutable());
    if (assente) {
        ViewMessaggio({QStringLiteral("Il manuale \"Novità\" non è installato."),
                       QStringLiteral("Manca il file: ") + QDir::toNativeSeparators(manuale)},
                      {}, mtInformation);
        return;
    }
    ApriFile(manuale);
}

void AvvisoSoloRW() {
    ViewMessaggio({QStringLiteral("Nella funzione VIENE GENERATO UN FILE TELEMATICO CONTENENTE SOLO IL QUADRO RW")},
                  PrgConf.AppInfo.Titolo, mtInformation);
}

const struct {
    qint32 Comando;
    void (*Esegui)();
} ComandiProgramma[] = {
    {101, [] { ApriFile(GetFileIstruzioniPdf(10)); }},
    {102, [] { ApriFile(GetFileIstruzioniPdf(11)); }},
    {103, [] { ApriFile(GetFileIstruzioniPdf(12)); }},
    {201, ApriNovita},
    {202, ComandoRicalcolo},
    {203, PassaggioF24},
    {205, ComandoRicalcoloRPSezIII},
    {301, RiepilogoAcconti},
    {303, [] { ApriSelezioneModelli(true); }},
    {304, [] { EseguiServizio(&TServiziProgramma::createlematicoupf); }},
    {306,
     [] {
         AvvisoSoloRW();
         EseguiServizio(&TServiziProgramma::createlematicoupf_solo_rw);
     }},
    {998, [] { ApriSelezioneModelli(false); }},
    {1301, RiepilogoSaldiPrincipali},
    {1303, [] { EseguiServizio(&TServiziProgramma::ApriStampaModelloQuote); }},
    {1305, [] { EseguiServizio(&TServiziProgramma::verificatramitetelematicoupf); }},
};

constexpr qint32 ComandoPassaggioF24 = 203;

// A large button with its image above the caption, enabled, not starting a group.
TBarItem* Bottone(QObject* Bar, const QString& Caption, qint32 Comando, int Immagine) {
    return AddBarButton(Bar, Caption, Comando, Immagine, true, false, true, 2, {});
}

TRibbonToolbar* Gruppo(const QString& Caption) {
    return AddRibbonGroup(TabMenuComune, Caption, true);
}

} // namespace

void OpenMaskByNumber(qint32 Numero) {
    if (Numero == 110 || Numero == 111) {
        ElencoImmobiliIrpef(Numero == 110 ? tiTerreni : tiFabbricati);
        return;
    }
    // The registry's own masks, through the slots the registry fills.
    if (Numero == 997) {
        ServiziEsterni().ApriMaskAnagraficaAltro();
        return;
    }
    if (Numero == 999) {
        ServiziEsterni().ApriMaskAnagraficaUnica99();
        return;
    }
    for (const auto& q : QuadriPerNumero) {
        if (q.Numero != Numero)
            continue;
        if (q.Flag != SenzaFlag && !CheckFlagFrontespizio(q.Flag, true))
            return;
        if (!ServizioDisponibile(ServiziProgramma().*q.Apri)) {
            // The user knows a section by its caption in the section tree, not by its number.
            const QString caption = CaptionQuadro(Numero);
            FunzioneNonDisponibile(QStringLiteral("Apertura del quadro ") +
                                   (caption.isEmpty() ? QString::number(Numero) : caption));
            return;
        }
        if (Numero == 104)
            AvvisoQuadroCR();
        EseguiServizio(q.Apri);
        return;
    }
}

void ExecuteMenuCommand(qint32 Comando) {
    for (const auto& c : ComandiProgramma)
        if (c.Comando == Comando) {
            c.Esegui();
            return;
        }
}

QList<qint32> ComandiProgrammaServiti() {
    QList<qint32> r;
    for (const auto& c : ComandiProgramma)
        r << c.Comando;
    std::sort(r.begin(), r.end());
    return r;
}

void CreaGruppoDocumentazione(TRibbonToolbar* Bar) {
    Bottone(Bar, QStringLiteral("Novità"), 201, 107);
    TBarItem* istruzioni =
        AddBarSubItem(Gruppo(QStringLiteral("Istruzioni Modelli")), QStringLiteral("Istruzioni"), 0, 41, true, true, {});
    Bottone(istruzioni, QStringLiteral("Redditi fascicolo 1"), 101, 41);
    Bottone(istruzioni, QStringLiteral("Redditi fascicolo 2"), 102, 41);
    Bottone(istruzioni, QStringLiteral("Redditi fascicolo 3"), 103, 41);
}

void CreaMenuProgramma() {
    TabMenuComune = AddRibbonTab(QStringLiteral("Home"), true);
    CreaGruppoDocumentazione(Gruppo(QStringLiteral("Documentazione")));
    CreaMenuStampe();
    TRibbonToolbar* modelli = Gruppo(QStringLiteral("Modelli"));
    Bottone(modelli, QStringLiteral("Modelli Vareduz"), 303, 106);
    Bottone(modelli, QStringLiteral("Prospetto quote Imp.Fam."), 1303, 106);
    TRibbonToolbar* riepiloghi = Gruppo(QStringLiteral("Riepiloghi"));
    Bottone(riepiloghi, QStringLiteral("Acconti"), 301, 70);
    // The main balances had no button: a list a user cannot reach is not there for them.
    Bottone(riepiloghi, QStringLiteral("Saldi principali"), 1301, 70);
    CreaMenuTelematico();
    TRibbonToolbar* telematico = Gruppo(QStringLiteral("Telematico"));
    Bottone(telematico, QStringLiteral("Generazione"), 304, 82);
    Bottone(telematico, QStringLiteral("Telematico SOLO RW"), 306, 82);
    CreaMenuArchivi();
}

void CreaBottoniRicalcolo() {
    const struct {
        const char* Caption;
        qint32 Comando;
        int Immagine;
        const char* Hint;
    } bottoni[] = {
        {"Ricalcolo RP III-A/III-C", 205, 52, "Ricalcolo"},
        {"Ricalcolo", 202, 52, "Ricalcolo"},
        {"Passaggio F24", ComandoPassaggioF24, 227, "Passaggio"},
        {"Controllo Entratel", 1305, 2, ""},
        {"Stampa modelli", 998, 106, ""},
    };
    for (const auto& b : bottoni)
        AddMainFormButton(nullptr, QString::fromUtf8(b.Caption), b.Comando, QString::fromUtf8(b.Hint), b.Immagine,
                          true, true, false, 2);
    AbilitaBottonePassaggioF24();
}

bool AbilitaBottonePassaggioF24() {
    TBarManager* manager = RibbonFormPrincipale ? RibbonFormPrincipale->BarManager() : nullptr;
    if (!manager)
        return false;
    return EnableBarItem(manager, ComandoPassaggioF24, !PrgConf.CurrDich.CodFiscEsteso.isEmpty());
}
