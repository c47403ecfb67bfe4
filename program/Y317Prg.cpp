#include "program/Y317Prg.h"
#include "program/Y317Servizi.h"

#include "database/definizioni/LibFileTabelle.h"
#include "database/definizioni/LibResUtils.h"
#include "database/sessione/LibDB.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibAggiornamento.h"
#include "framework/LibRibbon.h"
#include "framework/LibUtils.h"
#include "masks/LibMaskFormVista.h"
#include "masks/LibServiziMaschere.h"
#include "platform/Ambiente.h"
#include "platform/IniFile.h"
#include "shell/LibComandi.h"
#include "shell/LibInfoPC.h"
#include "shell/LibMenuComune.h"
#include "shell/LibOperazioni.h"
#include "shell/LibRunner.h"
#include "shell/LibServiziEsterni.h"
#include "shell/LibStatoQuadri.h"
#include "taxpayers/LibMaskAnagrafica.h"
#include "taxpayers/LibServiziAnagrafica.h"
#include "taxpayers/LibStatoCompilazione.h"

QString NomeFileResAnnoPrecedente;

namespace {

const char* const PercorsoFileAggiornamento = "/uptxt/set-ZOV-25-qz.txt";
const char* const TraceElementiLM = "-2025-LM-elementi";
constexpr int IdResLM = 9;

void MessaggioGestioneImmobili() {
    // Line breaks of this message are LF then CR, as the property procedure's own texts.
    const QString a = QStringLiteral("\n\r");
    ViewMessaggioStr(QStringLiteral("ATTENZIONE: ") + a + a +
                         QStringLiteral("prima di poter proseguire è necessario") + a +
                         QStringLiteral("aver installato ed ESEGUITO la procedura Gestione immobili"),
                     PrgConf.AppInfo.Titolo, mtInformation);
}

void ImpostaIdentita() {
    TPrgConf& p = PrgConf;
    p.SelDich.FiltroCF = tlPersonaFisica;
    p.AppInfo.Sigla = QStringLiteral("ZOV");
    p.AppInfo.Titolo = QStringLiteral("Persone Fisiche - 2025");
    p.AppInfo.SiglaTel = QStringLiteral("RPF25");
    p.AppInfo.ResRicevute = 202;
    p.NomeFileRes = QStringLiteral("ZOV-2025.INF");
    p.GestioneVerificata = true;
    NomeFileResAnnoPrecedente = QStringLiteral("zov-2024.inf");
    p.NomeFileSQ = QStringLiteral("ZOV-2025-SQ.MSK");
    p.UpgradeInfo.UrlFileIni = IndirizzoAggiornamenti(QString::fromLatin1(PercorsoFileAggiornamento));
    p.RintraccioImmobili = {IdResTerreni, IdResFabbricati};
    p.ElencoVariazioniImmobili = {IdResTerreni, IdResFabbricati};
}

void ImpostaSelettore() {
    TPrgConf& p = PrgConf;
    p.SelDich.LabelCaption = QStringLiteral("Dichiarante");
    p.CurrDich.NomeCampoCognome = QStringLiteral("cognome");
    p.CurrDich.NomeCampoNome = QStringLiteral("nome");
    p.SelDich.IdRes = 3;
    p.SelDich.HintEditButton = QStringLiteral("Anagrafica");
    p.SelDich.View.ListaNomeCampi = QStringLiteral("cognome,nome,key3,key1,key20,key21,key22");
    p.SelDich.View.NomeCampoIndice = QStringLiteral("key1");
    p.SelDich.View.Filtro = flTutti;
}

// Once per database: the element numbers of the LM rows are packed, and a trace row says so. The
// mark is checked again under the operation lock, so that two workstations starting together pack
// once, and written only after a pack that succeeded: a missing table or a failed pack is tried
// again at the next start.
void RicompattaLMUnaVolta() {
    const QString traccia = PrgConf.AppInfo.Sigla + QString::fromLatin1(TraceElementiLM);
    if (EsisteTraceLog(traccia))
        return;
    const QString tabella = GetNomeTabellaDaIdRes(IdResLM);
    if (tabella.isEmpty() || !UniDB || !UniDB->EsisteTabella(tabella, false))
        return;
    if (!StartLockOperazione(traccia, QStringLiteral("Ricompattazione elementi quadro LM"), true))
        return;
    try {
        if (!EsisteTraceLog(traccia) && RicompattaElementiTutti(tabella))
            ScriviTraceLog(traccia, FormatoData(Oggi()));
    } catch (...) {
        EndLockOperazione(traccia);
        throw;
    }
    EndLockOperazione(traccia);
}

void Ricompatta(qint32 IdRes) {
    const QString tabella = GetNomeTabellaDaIdRes(IdRes);
    if (!tabella.isEmpty())
        RicompattaElementiTutti(tabella);
}

// A table just created or imported: last year's registry data, the realignment of its rows, its
// compilation state for every taxpayer, the frontispiece's marks reset for the new year, then the
// rows taken over computed as the section's window computes them. False when the realignment
// failed (reported); a section that could not be computed is said and left "Da ricalcolare", and
// undoes nothing.
bool TrasferisciTabella(qint32 IdRes) {
    TrascoAnagraficaAltroAnnoPrecedente(IdRes);
    const bool Riallineata = EseguiServizio(&TServiziProgramma::Riallineodati, int(IdRes));
    RicostuisciStatusCompletoByIdFile(IdRes);
    ReimpostaStatoCompilazione(IdRes, {});
    if (Riallineata)
        CalcolaQuadroRiportato(IdRes);
    return Riallineata;
}

// A porting from workbooks begins: this year's once-only take-overs of family members and
// instalments are to run again, once, on the ported rows; their marks are cleared here, before the
// first table, so that no later table clears a mark the porting's own take-over has just written
// and copies its rows a second time. -1 when a mark could not be cleared: the porting is undone.
qint32 InizioImportazioneDaTelematico() {
    for (const char* Marca : {"fromfam25", "fromedi25", "fromene25"})
        if (!CancellaTraceLog(QString::fromLatin1(Marca)))
            return -1;
    return 0;
}

// A table ported from workbooks: -1 when a take-over failed, so that the porting is undone.
qint32 ImportaTabellaDaTelematico(qint32 IdRes) {
    try {
        const bool Oneri = EseguiServizio(&TServiziProgramma::TrascoOneriAnnoPrecedente);
        return TrasferisciTabella(IdRes) && Oneri ? 0 : -1;
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("ImportaTabellaDaTelematico"),
                                  {QStringLiteral("IdRes: ") + QString::number(IdRes)});
        return -1;
    }
}

// The property procedure's buildings table must exist, and its version must be the one this
// program reads; the version is checked also after a refusal, which it may add to.
qint32 PrimaDellePartenze() {
    qint32 r = 0;
    InstallaTabelleImmobili();
    InstallaTabelleF24();
    const QString tabella =
        GetNomeTabellaDaIdRes(IdResFabbricati, 0, QString::fromLatin1(NomeFileResImmobili));
    if (tabella.isEmpty() || !UniDB || !UniDB->EsisteTabella(tabella, false)) {
        MessaggioGestioneImmobili();
        r = -1;
    }
    if (!EseguiServizio(&TServiziProgramma::VerificaVersioneGestioneImmobili))
        r = -1;
    return r;
}

} // namespace

// The IMU payments per taxpayer and municipality, in the property archive's index.
constexpr int IdResVersamentiImu = 28;

bool InstallaTabelleImmobili() {
    return InstallaTabelleImmobili(QString::fromLatin1(NomeFileResImmobili),
                                   {IdResTerreni, IdResFabbricati, IdResAliquoteImu, IdResImmobiliD, IdResVersamentiImu}) &&
           InstallaTabelleImmobili(QString::fromLatin1(NomeFileResImmobiliPrecedente), {IdResTerreni, IdResFabbricati});
}

bool InstallaTabelleF24() {
    return InstallaTabelleImmobili(QString::fromLatin1(NomeFileResF24), {3, 75});
}

bool InstallaTabelleImmobili(const QString& Indice, const QList<int>& IdRes) {
    if (!UniDB || !EsisteFileTabella(Indice))
        return false;
    const auto inf = FileTabellaToMemIni(Indice);
    if (!inf)
        return false;
    for (const int idRes : IdRes) {
        const QString fileRes = inf->ReadString(QString::number(idRes), QStringLiteral("FileRes"));
        const auto res = fileRes.isEmpty() ? nullptr : CreaResInfo(fileRes, idRes, Indice);
        if (!res)
            return false;
        const QString tabella = res->GetNomeTabella();
        if (tabella.isEmpty())
            return false;
        if (UniDB->EsisteTabella(tabella, false))
            continue;
        TUniDB::TListaCampiDef campi = UniDB->GetListaCampiTabella(*res->MemIniFile);
        // The rows are always reached by taxpayer and element: without the index every reading
        // and writing of one taxpayer scans the whole office's rows.
        if (!UniDB->CreaTabella(tabella, campi) || !UniDB->CreaIndice(tabella))
            return false;
    }
    return true;
}

qint32 OnProgramEvent(quint32 Msg, qint32 wParam, qint32 lParam, THandleEventParams& Params) {
    Q_UNUSED(lParam);
    Q_UNUSED(Params);
    switch (Msg) {
    case MSG_INIT_APP:
        ImpostaIdentita();
        return 0;
    case MSG_BEFORE_READ_INF:
        // Without the property definitions' index the cause is the model, not the property procedure.
        if (!EsisteFileTabella(QString::fromLatin1(NomeFileResImmobili))) {
            ViewMessaggio(RigheFileModelloMancante(QString::fromLatin1(NomeFileResImmobili)),
                          PrgConf.AppInfo.Titolo, mtError);
            return -1;
        }
        return 0;
    case MSG_INIT_VIEW_LISTA_NOME_CAMPI:
        SetViewListaRes(
            IdResFabbricati,
            QStringLiteral("key2,soggirpef,soggici,categoriac,idfabbrica,idcontinua,codicecomu,indirizzo,"
                           "possesso1_,categoriac,rendita,fitto,partitacat,sezione,foglio,numero,"
                           "subalterno,notaricord"),
            1, {}, {});
        SetViewListaRes(IdResTerreni,
                        QStringLiteral("key2,soggirpef,soggici,idterreno,idcontinua,codicecomu,notaricord"),
                        1, {}, {});
        SetViewListaRes(11, QStringLiteral("key2"), 1, {}, {});
        return 0;
    case MSG_INIT_APP_BEFORE_BDE_START:
        return PrimaDellePartenze();
    case MSG_INIT_PRG:
        ImpostaSelettore();
        CreaMenuProgramma();
        EseguiServizio(&TServiziProgramma::TrascoOneriAnnoPrecedente);
        RicompattaLMUnaVolta();
        return 0;
    case MSG_BEFORE_RUN_PRG:
        EseguiServizio(&TServiziProgramma::SistemaFornitureInterrotte);
        EseguiServizio(&TServiziProgramma::KRipresaAsciiImportazioneFromContabilita);
        EseguiServizio(&TServiziProgramma::ImportazioneFromContabilita);
        // The cards the folders brought are named under the taxpayer box as a typed card is.
        AggiornaTabellaLookupAnagraficaUnica();
        return 0;
    case MSG_INIT_SQ_FORM:
        CreaBottoniRicalcolo();
        return 0;
    case MSG_ON_NEW_DICH:
        // A new return is made by the frontispiece; until it exists the user is told what could
        // not be done, and the selection leaves the taxpayer unselected.
        if (!ServizioDisponibile(ServiziProgramma().ApriMascheraFrontespizio))
            FunzioneNonDisponibile(QStringLiteral("Creazione della dichiarazione"));
        else
            EseguiServizio(&TServiziProgramma::ApriMascheraFrontespizio);
        return 0;
    case MSG_ON_MENU:
        ExecuteMenuCommand(wParam);
        EseguiComandoMenuComune(wParam);
        return 0;
    case MSG_OPEN_MASKFORM:
        RicalcolaImmobiliVariati();
        OpenMaskByNumber(wParam);
        return 0;
    case MSG_MODIFICA_AU:
        ApriMaskAnagraficaUnicaSelezione();
        return 0;
    case MSG_AFTER_CONVALIDA_DICHIARANTE:
        RicalcolaImmobiliVariati();
        AbilitaBottonePassaggioF24();
        return 0;
    case MSG_AFTER_FREE_MASKFORM:
        return DopoChiusuraMaschera(wParam);
    case MSG_DICHIARAZIONE_VERIFICATA:
        AbilitaBottonePassaggioF24();
        return 0;
    case MSG_AFTER_CREATE_FILE_DBF:
        TrasferisciTabella(wParam);
        if (wParam == 27 || wParam == 32 || wParam == 36)
            Ricompatta(wParam);
        return 0;
    case MSG_AFTER_RESTRUCTURE_FILE_DBF:
        if (wParam == 33)
            Ricompatta(wParam);
        return 0;
    case MSG_COMANDO_NASCOSTO:
        if (wParam == 19)
            EseguiServizio(&TServiziProgramma::RideterminaRataRPIIIA);
        return 0;
    case MSG_INIZIO_IMPORTA_DA_TELEMATICO:
        return InizioImportazioneDaTelematico();
    case MSG_IMPORTA_DA_TELEMATICO:
        return ImportaTabellaDaTelematico(wParam);
    case MSG_FINE_IMPORTA_DA_TELEMATICO:
        // The frontispiece sums the sections up: ported before them, it is computed again once
        // they are all in. What it could not compute is said and left "Da ricalcolare".
        CalcolaQuadroRiportato(IdResFrontespizio);
        return 0;
    case MSG_BATCH:
        // A batch run that could not write its file has failed: the process must say so.
        return EseguiServizio(&TServiziProgramma::createlematicoDV) ? 0 : -1;
    default:
        return 0;
    }
}

void InstallaServiziProdotto() {
    RegistraServiziAnagrafica();
    InstallaFinestraMaskForm();
    InstallaServiziMaschere();
    ServiziEsterni().QuadriNonCalcolati = QuadriCalcolatiMancanti;
    ServiziEsterni().FirmeMancanti = FirmeMancantiDichiarazione;
    ServiziEsterni().CalcolaQuadriScritti = CalcolaQuadriScritti;
    ServiziEsterni().CaselleQuadriDiscordanti = [](const QString& CodFisc) -> std::optional<QStringList> {
        QStringList discordanti;
        if (!EseguiServizio(&TServiziProgramma::CaselleQuadriDiscordanti, CodFisc, discordanti))
            return std::nullopt;
        return discordanti;
    };
}

bool Start() {
    InstallaServiziProdotto();
    return StartApplication(OnProgramEvent);
}
