#pragma once

// The program-wide configuration record, the product event protocol and the framework's other
// global data. The record holds plain values only; every unit reads and writes it directly on the
// main thread.

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

// ---------------------------------------------------------------------------------------------
// Configuration record
// ---------------------------------------------------------------------------------------------

// Version of the executable as four 16-bit words.
struct TBuildWord {
    quint16 Major = 0;
    quint16 Minor = 0;
    quint16 Release = 0;
    quint16 Build = 0;
    friend bool operator==(const TBuildWord&, const TBuildWord&) = default;
};

// Which tax codes the taxpayer list shows; tlNone counts as "not set".
enum TFiltroCF : quint8 { tlNone, tlAll, tlPersonaFisica, tlSocieta };

// Operating-system version as the start-up runner classifies it (ordinals 0 to 26).
enum TWinVersion : quint8 {
    wvUnknown,
    wvWin95,
    wvWin95OSR2,
    wvWin98,
    wvWin98SE,
    wvWinME,
    wvWinNT31,
    wvWinNT35,
    wvWinNT351,
    wvWinNT4,
    wvWin2000,
    wvWinXP,
    wvWin2003,
    wvWinXP64,
    wvWin2003R2,
    wvWinVista,
    wvWinServer2008,
    wvWin7,
    wvWinServer2008R2,
    wvWin8,
    wvWin8RT,
    wvWinServer2012,
    wvWin81,
    wvWin81RT,
    wvWinServer2012R2,
    wvWin10,
    wvWinServer2016
};

// The server login.
struct TDBParams {
    QString Istanza;
    QString Server; // machine and instance as the client uses them
    QString Database;
    bool LoginModificato = false;
    QString Authentication; // "auWindows" or "auServer"
    QString Username;
    QString Password; // clear in memory only
    bool SalvaPassword = false;
};

struct TPrgConfAppInfo {
    QString RootDrive;
    QString RootInst;
    QString RootBase;
    QString RootApp;
    QString RootRegistry;
    QString Sigla;
    qint32 IdApplicazione = 0;
    qint32 IdApplicazioneCaf = 0;
    QString Titolo;
    QString UserName;
    QString SiglaTel;
    qint32 ResRicevute = 0;
    bool DisabilitaPrivacy = false;
    bool SimulazioneOmbrisca = false;
    bool DisabilitaRelazioniDipendenza = false;
    bool DisabilitaMenu_Sistema = false;
    QString Build;
    TBuildWord BuildWord;
    QString UltimaModifica;
    TWinVersion WinWinVer = wvUnknown;
    QString WinWinVerStr;
    QString NomeComputer;
    QString IndirizzoIP;
    QString ExeName;
    quint32 ProcessID = 0;
    bool Windows64 = false;
};

struct TPrgConfigsPaths {
    QString Configs;
    QString AppConfig;
    QString UserConfig;
};

struct TPrgConfPathsEDoc {
    QString EDoc;
    QString Ricevute;
    QString Telematici;
};

struct TPrgConfPathsDocumentale {
    QString Documentale;
    TPrgConfPathsEDoc EDoc;
};

// Program folders; every one ends with '/'.
struct TPrgConfDirs {
    QString Base;
    QString App;
    QString Extra;
    QString PdfManuali;
    QString Help;
    QString MasterXLS;
    QString Documenti;
    QString DocumentiImmobili;
    QString ImpExpDich;
    QString Telematici;
    QString TelematiciTemp;
    QString Aggiornamenti;
    QString Ombrisca;
    QString Morvelant;
    QString Gerico;
    TPrgConfigsPaths Configs;
    TPrgConfPathsDocumentale Documentale;
    QString DatiPredefinita;
    QString Cli2Prof;
    QString ImportaDati;
    QString Porting;
    QString ControlliTelematici;
    QString Pratiche;
    QString Scambio;
    QString TelematiciValidi;
    QString TelematiciNonValidi;
    QString XBRL;
    QString ISA;
    QString Temp;
};

struct TPrgConfOldDirs {
    QString Dati;
    QString DatiComuni;
    QString Info;
    QString Msk;
    QString ModelliStampe;
    QString TelInfo;
    QString Trc;
};

struct TPrgConfSelGruppoView {
    QString ListaNomeCampi;
    QString NomeCampoIndice;
};

struct TPrgConfSelGruppo {
    qint32 IdRes = 0;
    QString LabelCaption;
    QString EditTextValue;
    QString NomeCampoLinkFRD;
    QString HintEditButton;
    QString CaptionButton;
    bool Visibile = false;
    TPrgConfSelGruppoView View;
};

// Bits of SelDich.View.Filtro: each adds a computed column to the taxpayer list.
enum TFiltroListaDich : quint8 {
    flStatoSQ = 1 << 0,    // statosq -> R__
    flRelazSQ = 1 << 1,    // relazsq -> C__
    flVerificata = 1 << 2, // key20 -> V__
    flKey98 = 1 << 3,      // key98 -> S__
    flKey97 = 1 << 4,      // key97 -> G__
    flKey99 = 1 << 5       // key99 -> E__
};
constexpr quint8 flTutti = 0x3F;

struct TPrgConfSelDichView {
    QString ListaNomeCampi;
    QString NomeCampoIndice;
    quint8 Filtro = 0; // set of TFiltroListaDich bits
};

struct TPrgConfSelDich {
    qint32 IdRes = 0;
    QString LabelCaption;
    QString EditTextValue;
    QString HintEditButton;
    QString CaptionButton;
    TFiltroCF FiltroCF = tlNone;
    TPrgConfSelDichView View;
    bool DisabilitaListaCampi = false;
};

struct TPrgConfCurrDich {
    QString CodFiscReale;
    QString CodFiscEsteso;
    QString Cognome;
    QString Nome;
    QString NomeCampoCognome;
    QString NomeCampoNome;
    qint32 Elemento = 0;
    QString CodFiscConiuge;
    friend bool operator==(const TPrgConfCurrDich&, const TPrgConfCurrDich&) = default;
};

struct TPrgConfCurrGruppo {
    QString Gruppo;
    QString Cognome;
};

struct TPrgConfSysInfo {
    QString ProgramFilesDirectory;
    QString SystemDirectory;
    QString WindowsDirectory;
    QString CommonDirectory;
};

struct TPrgConfImpostazioniGlobale {
    bool CheckUpgradeOnStart = false;
    bool DisabilitaSchedaAC = false;
    // The registry code of the office or person who prepares the returns (the prints' preparer line).
    QString CodFiscElaboratoDa;
    bool ControlloTelematico = false;
    bool StampaDataSuPdf = false;
    qint32 GiorniBackup = 0;
    bool BackupUscita = false;
    bool BackupDiTuttiIDatabase = false;
    // Indexed 1 to 4; element 0 is unused.
    QString PathBackupSupp[5];
    bool AbilitaGiorniBackupSupp[5] = {};
    qint32 GiorniBackupSupp[5] = {};
};

struct TPrgConfImpostazioniUtente {
    bool PrintScreen = false;
    bool BoldInput = false;
    bool VisualizzaNews = false;
    QString TestoEMail;
    qint32 CurrentSkin = 0;
    QString CurrentSkinName;
    bool RicordaPathBackupSupplementare = false;
};

struct TPrgConfImpostazioniF24 {
    bool DisabilitaINPS = false;
    bool AbilitaLog = false;
    bool ConsideraGiorni = false;
    qint32 GiorniDaConsiderare = 0;
    QString DataDaConsiderare;
    bool GenerazioneAutomatizzataMassiva = false;
    bool GenerazioneAutomatizzataSQ = false;
    bool DisabilitaAutoCompensazione = false;
};

struct TPrgConfImpostazioniApplicazione {
    TPrgConfImpostazioniF24 F24;
};

struct TPrgConfImpostazioniApplicazioneUtente {
    QString UltimoCF;
    QString UltimoGruppo;
    bool ChiediConfermaExitMaskForm = false;
    bool RicordaInfoBackup = false;
    QStringList DocumentiRecenti;
    QString NomeAccount;
};

struct TPrgConfImpostazioniSuDisco {
    bool EseguiBackup = false;
    QString PathDesktopTelematico;
    // A developer's workstation: the service tools open on it without the service unlock, and the
    // mask window offers its developer functions (test fill, help editor).
    bool Sviluppatore = false;
};

struct TPrgConfImpostazioni {
    QString NomeFileSuDisco;
    QString NomeFileSuDiscoAnnoPrecedente;
    TPrgConfImpostazioniGlobale Globale;
    TPrgConfImpostazioniUtente Utente;
    TPrgConfImpostazioniApplicazione Applicazione;
    TPrgConfImpostazioniApplicazioneUtente ApplicazioneUtente;
    TPrgConfImpostazioniSuDisco SuDisco;
    bool VisualizzaFlagDisabilitaControlli = false;
    bool DisabilitaControlloLimiti = false;
};

struct TPrgConfAppOptions {
    QString FileName;
};
struct TPrgConfUserOptions {
    QString FileName;
};
struct TPrgConfUpgradeInfo {
    bool Disabled = false;
    QString Build;
    QString UrlFileIni;
    QString UrlFileTab;
};
struct TPrgConfCopyright {
    QString CompanyName;
    QString Azienda;
    QString Indirizzo;
    QString Citta;
    QString Telefono;
    QString Email;
    QString Sito;
    // The software producer's partita IVA that every supply record carries at 74: the product's
    // configuration file, section "Prodotto"; empty when it is not set (nothing built in).
    QString PartitaIva;
};
struct TPrgConfTemp {
    QString CFModificaAU;
};
struct TPrgConfSupport {
    QString EMailMarketing;
    QString URLTicket;
};
struct TPrgConfLookupAU {
    QString NomeTabella;
};
struct TPrgConfSuggerimenti {
    QString FileName;
};
struct TPrgConfCustomKey {
    QString Value;
};
struct TPrgConfApps {
    QString FileName;
    QString FileNameMenu;
    QString FileNameVersioni;
};
struct TPrgConfWeb {
    QString UrlNews;
};
struct TPrgConfCommandLine {
    bool StartConBarraCF = false;
    bool ShowBoxPDF = false;
    qint32 ApriQuadro = 0;
    quint32 RunHandle = 0;
    bool ExpoDV = false;
};
struct TPrgConfDesktopControl {
    QString FileName;
    bool Disabilitato = false;
};
struct TProtocolloEntratel {
    bool StampaProtocollo = false;
};
struct TPrgConfDefinitiva {
    bool Valore = false;
};
// Parameters of a partner online service; kept, used by no routine.
struct TPrgConfSivraParam {
    QString UserId;
    QString NomeServer;
    bool CalcoloImu = false;
    bool AggiornaAliquote = false;
};
struct TPrgConfFileSemaforo {
    QString NomeFile;
    quint32 HandleFile = 0;
};
struct TPrgConfElencoVariazioniImmobili {
    qint32 IdResTerreni = 0;
    qint32 IdResFabbricati = 0;
};
struct TPrgConfRintraccioImmobili {
    qint32 IdResTerreni = 0;
    qint32 IdResFabbricati = 0;
};

struct TPrgConf {
    TPrgConfAppInfo AppInfo;
    TPrgConfDirs Dirs;
    TPrgConfOldDirs OldDirs;
    TPrgConfSelGruppo SelGruppo;
    TPrgConfSelDich SelDich;
    TPrgConfCurrDich CurrDich;
    TPrgConfCurrGruppo CurrGruppo;
    TPrgConfSysInfo SysInfo;
    TPrgConfImpostazioni Impostazioni;
    TPrgConfAppOptions AppOptions;
    TPrgConfUserOptions UserOptions;
    TPrgConfUpgradeInfo UpgradeInfo;
    TPrgConfCopyright Copyright;
    TPrgConfTemp Temp;
    TPrgConfSupport Support;
    TPrgConfLookupAU LookupAU;
    TPrgConfSuggerimenti Suggerimenti;
    TPrgConfCustomKey CustomKey;
    TPrgConfApps Apps;
    TPrgConfWeb Web;
    TPrgConfCommandLine CommandLine;
    TPrgConfDesktopControl DesktopControl;
    TProtocolloEntratel ProtocolloEntratel;
    TPrgConfDefinitiva Definitiva;
    TDBParams DBParams;
    TPrgConfSivraParam SivraParam;
    TPrgConfFileSemaforo FileSemaforo;
    TPrgConfElencoVariazioniImmobili ElencoVariazioniImmobili;
    TPrgConfRintraccioImmobili RintraccioImmobili;
    QString NomeFileRes;
    QString NomeFileSQ;
    QString NomeFileHelp;
    QString LastCommandBeforeExit;
    QString NomeFileEsterni;
    QString NomeFileLogServer;
    QString NomeFileLogEccezioni;
    QString NomeFileLog;
    QString NomeFileConfigs;
    bool GestioneVerificata = false;
    bool CheckCFInStatoQuadri = false;
    bool ShowSplashForm = false;
    qint32 DPI = 0;
    QString Key1Duplica;
    bool DisableCheckOldOS = false;
    QString OldNomeFileRes;
    QString NomeTabellaAUPerSivra;
    qint32 LastIdAnagraficaSivra = 0;
    QString LastCodFiscMaskForm;
    bool ShowProgressMaskForm = false;
    bool Disturba = false;
};

// The one configuration record of the process.
extern TPrgConf PrgConf;

// Every text empty, every number 0, every flag false: the first step of start-up, so that no
// value survives a restart of the runner.
void AzzeraPrgConf();

// The per-row step of the batch runner and what it is handed. A step answers -1 to stop the run
// and any other value to go on.
class TDataSet; // the database layer's dataset

// Opaque data of the caller, handed to every step untouched.
using TArrayOfPointer = QList<void*>;
using TArrayOfString = QStringList;

struct TParamsEventBatchForm {
    QString Key;                 // the row's key
    bool Checked = false;        // the main option box
    bool DocuWare = false;       // the document-archive option box
    TDataSet* DataSet = nullptr; // the runner's in-memory table, on the row being processed
    TArrayOfPointer Data;
};

using TBatchEventCallBack = std::function<qint32(const QString& Key, bool Checked, bool DocuWare)>;
using TBatchEventParamsCallBack = std::function<qint32(TParamsEventBatchForm& Params)>;

// The hint that the main window and the masks show for a field.
struct TUserHint {
    QString Caption;
    qint32 HintIconType = 0;
    QString HintInfo;
    qint32 HideTimeout = 0; // how long the hint stays, in milliseconds
};
extern TUserHint UserHint;

// Process-wide flags. Messages are task dialogs only while the interface is ready and the message
// loop has not ended; the forced-termination flag is set once by TerminaApplicazione.
extern bool InterfacciaPronta;
extern bool CicloMessaggiTerminato;
extern bool TerminazioneForzata;

// The return year and the previous one, as they appear in file and table names.
inline constexpr const char* AnnoApplicazione = "2025";
inline constexpr const char* AnnoPrecedente = "2024";

// The framework library date, shown in the about box and in exception reports.
inline constexpr const char* DataLibreria = "04.12.2023";

// The general definition files that the loader adds to every model's index, in this order:
// (IdRes, file, and for a table whose rows belong to a return or to a person, the column naming
// it: the registry cards, the notes, the itemized lists, the telematic register's returns).
struct TDefinizioneGenerale {
    qint32 IdRes;
    const char* FileRes;
    const char* ColonnaDichiarazione = nullptr;
};
const QList<TDefinizioneGenerale>& DefinizioniGenerali();

// File tables, compilation-status columns and keys, comparison operators of the SQL builders.
inline constexpr const char* TabellaFileInf = "tbl_file_inf";
inline constexpr const char* TabellaFileRes = "tbl_file_res";
inline constexpr const char* TabellaFileMsk = "tbl_file_msk";
inline constexpr const char* TabellaFileGen = "tbl_file_gen";
inline constexpr const char* CampoStatoSQ = "statosq";
inline constexpr const char* CampoRelazSQ = "relazsq";
inline constexpr const char* CampoKey20 = "key20";
inline constexpr const char* CampoKey98 = "key98";
inline constexpr const char* CampoKey97 = "key97";
inline constexpr const char* CampoKey99 = "key99";
inline constexpr const char* OperatoriConfronto[6] = {"=", "<>", "<", ">", "<=", ">="};
inline constexpr const char* CRLF = "\r\n";

// Limits of the mask engine's field checks.
inline constexpr qint32 MinIntero = -99999;
inline constexpr qint32 MaxIntero = 99999;
inline constexpr double MinImporto = -9999999999.0;
inline constexpr double MaxImporto = 9999999999.0;

// Sections and keys of the configuration file beside the program.
inline constexpr const char* CfgSezioneApp = "App";
inline constexpr const char* CfgSezioneCopyright = "Copyright";
inline constexpr const char* CfgSezioneUpgrade = "Upgrade";
inline constexpr const char* CfgSezioneProdotto = "Prodotto";
inline constexpr const char* CfgPartitaIva = "PartitaIva";
inline constexpr const char* CfgBaseDir = "BaseDir";
inline constexpr const char* CfgAppDir = "AppDir";
inline constexpr const char* CfgCompanyName = "CompanyName";
inline constexpr const char* CfgAzienda = "Azienda";
inline constexpr const char* CfgIndirizzo = "Indirizzo";
inline constexpr const char* CfgCitta = "Citta";
inline constexpr const char* CfgTelefono = "Telefono";
inline constexpr const char* CfgEmail = "Email";
inline constexpr const char* CfgSito = "Sito";
inline constexpr const char* CfgUrl = "Url";

// One row of the suite's applications table; this program finds its own row by Sigla.
struct TApplicazione {
    qint32 Numero;     // row number, 1 to 25
    const char* Sigla; // three-letter code
    const char* Titolo;
    const char* NomeProgramma; // executable name without extension
    qint32 IdCaf;              // application code
};
const QList<TApplicazione>& ElencoApplicazioni();

// ---------------------------------------------------------------------------------------------
// Product events
// ---------------------------------------------------------------------------------------------

// Senders pass a cleared local; no receiver reads it.
struct THandleEventParams {};

// One signature serves the product's hook, the main window's handler and every section's mask
// callback. For product events -1 refuses or stops the step; any other value goes on.
using THandleEventCallBack =
    std::function<qint32(quint32 Msg, qint32 wParam, qint32 lParam, THandleEventParams& Params)>;

inline constexpr quint32 MSG_INIT_APP = 1;
inline constexpr quint32 MSG_RUN_APP = 2;
inline constexpr quint32 MSG_DONE_APP = 3;
inline constexpr quint32 MSG_INIT_APP_BEFORE_BDE_START = 4;
inline constexpr quint32 MSG_INIT_VIEW_LISTA_NOME_CAMPI = 5;
inline constexpr quint32 MSG_BEFORE_READ_INF = 6; // no name in the event table
inline constexpr quint32 MSG_INIT_PRG = 10;
inline constexpr quint32 MSG_RUN_PRG = 11;
inline constexpr quint32 MSG_DONE_PRG = 12;
inline constexpr quint32 MSG_BEFORE_RUN_PRG = 13;
inline constexpr quint32 MSG_ON_TIMER = 14;
inline constexpr quint32 MSG_INIT_PRG_DATABASE = 20;
inline constexpr quint32 MSG_INIT_SQ_FORM = 50;
inline constexpr quint32 MSG_FREE_SQ_FORM = 51;
inline constexpr quint32 MSG_OPEN_SQ_FORM = 52;
inline constexpr quint32 MSG_CLOSE_SQ_FORM = 53;
inline constexpr quint32 MSG_INIT_MASK_FORM = 54;
inline constexpr quint32 MSG_FREE_MASK_FORM = 55;
inline constexpr quint32 MSG_AFTER_INIT_MASK_FORM = 56;
inline constexpr quint32 MSG_ON_ENTER = 60;
inline constexpr quint32 MSG_ON_EXIT = 61;
inline constexpr quint32 MSG_ON_KEY_DOWN = 62;
inline constexpr quint32 MSG_ON_CLICK_EDIT_BUTTON = 63;
inline constexpr quint32 MSG_ON_CLICK = 64;
inline constexpr quint32 MSG_ON_EXIT_EDIT_EXTERNAL = 65;
inline constexpr quint32 MSG_ON_ENTER_EDIT_EXTERNAL = 66;
inline constexpr quint32 MSG_ON_KEY_PRESS = 67;
inline constexpr quint32 MSG_ON_CLOSEUP = 69;
inline constexpr quint32 MSG_ON_NEW_DICH = 70;
inline constexpr quint32 MSG_ON_SAVE_DB_INIT_TRANSACTION = 71;
inline constexpr quint32 MSG_ON_SAVE_DB = 72;
inline constexpr quint32 MSG_ON_DELETE_DB = 73;
inline constexpr quint32 MSG_ON_SAVE_DB_RICALCOLO = 75;
inline constexpr quint32 MSG_ON_AFTER_SAVE_DB = 76;
inline constexpr quint32 MSG_ON_AFTER_SAVE_DB_RICALCOLO = 77;
inline constexpr quint32 MSG_ON_AFTER_DELETE_DB = 78;
inline constexpr quint32 MSG_ON_QUADRO_VUOTO = 79;
inline constexpr quint32 MSG_ON_MENU = 80;
inline constexpr quint32 MSG_SETUP_CAMPI = 90;
inline constexpr quint32 MSG_DORIPRESA = 91;
inline constexpr quint32 MSG_CALCOLO = 92;
inline constexpr quint32 MSG_REFRESH_SQ = 93;
inline constexpr quint32 MSG_OPEN_MASKFORM = 94;
inline constexpr quint32 MSG_MODIFICA_AU = 95;
inline constexpr quint32 MSG_BEFORE_CONVALIDA_DICHIARANTE = 96;
inline constexpr quint32 MSG_AFTER_CONVALIDA_DICHIARANTE = 97;
inline constexpr quint32 MSG_IF_ESEGUI_RICALCOLO = 98;
inline constexpr quint32 MSG_AFTER_FREE_MASKFORM = 99;
inline constexpr quint32 MSG_BEFORE_CONVALIDA_GRUPPO = 100;
inline constexpr quint32 MSG_AFTER_CONVALIDA_GRUPPO = 101;
inline constexpr quint32 MSG_DICHIARAZIONE_VERIFICATA = 130;
inline constexpr quint32 MSG_BEFORE_CREATE_FILE_DBF = 150;
inline constexpr quint32 MSG_AFTER_CREATE_FILE_DBF = 151;
inline constexpr quint32 MSG_BEFORE_RESTRUCTURE_FILE_DBF = 152;
inline constexpr quint32 MSG_AFTER_RESTRUCTURE_FILE_DBF = 153;
inline constexpr quint32 MSG_BEFORE_CHECK_FILE_DBF = 154;
inline constexpr quint32 MSG_AFTER_CHECK_FILE_DBF = 155;
inline constexpr quint32 MSG_BEFORE_DUPLICA_ELEMENTO = 156;
inline constexpr quint32 MSG_AFTER_DUPLICA_ELEMENTO = 157;
inline constexpr quint32 MSG_STATO_QUADRI = 158;
inline constexpr quint32 MSG_COMANDO_NASCOSTO = 160;
inline constexpr quint32 MSG_DISTURBA = 170;
inline constexpr quint32 MSG_INIZIO_IMPORTA_DA_TELEMATICO = 179;
inline constexpr quint32 MSG_IMPORTA_DA_TELEMATICO = 180;
inline constexpr quint32 MSG_FINE_IMPORTA_DA_TELEMATICO = 181;
inline constexpr quint32 MSG_BATCH = 200; // no name in the event table

// Field input types of the table definitions.
inline constexpr qint32 TIPO_INPUT_NONE = 0;
inline constexpr qint32 TIPO_INPUT_STRINGA = 1;
inline constexpr qint32 TIPO_INPUT_DOUBLE_0_MAX_NO_ARR = 2;
inline constexpr qint32 TIPO_INPUT_DOUBLE_MIN_MAX_NO_ARR = 3;
inline constexpr qint32 TIPO_INPUT_DOUBLE_0_MAX_ARR = 4;
inline constexpr qint32 TIPO_INPUT_DOUBLE_MIN_MAX_ARR = 5;
inline constexpr qint32 TIPO_INPUT_DECIMAL_0_100 = 6;
inline constexpr qint32 TIPO_INPUT_DATA = 7;
inline constexpr qint32 TIPO_INPUT_STRINGA_NUMERICA = 8;
inline constexpr qint32 TIPO_INPUT_INT_0_MAX = 9;
inline constexpr qint32 TIPO_INPUT_INT_MIN_MAX = 10;
inline constexpr qint32 TIPO_INPUT_DATA_DAY = 11;
inline constexpr qint32 TIPO_INPUT_CHECKBOX = 12;
inline constexpr qint32 TIPO_INPUT_M_F = 13;
inline constexpr qint32 TIPO_INPUT_S_N = 14;
inline constexpr qint32 TIPO_INPUT_MESI = 15;
inline constexpr qint32 TIPO_INPUT_N_DECIMALI = 16;
inline constexpr qint32 TIPO_INPUT_GG_MM = 19;
inline constexpr qint32 TIPO_INPUT_MM_AAAA = 20;
inline constexpr qint32 TIPO_INPUT_COMBOBOX = 23;
inline constexpr qint32 TIPO_INPUT_DOUBLE_0_MAX_NO_ARR_NO_DEC = 24;
inline constexpr qint32 TIPO_INPUT_DOUBLE_MIN_MAX_NO_ARR_NO_DEC = 25;
inline constexpr qint32 TIPO_INPUT_STRINGA_NUMERICA_DECIMAL = 26;
inline constexpr qint32 TIPO_INPUT_DATA_AAAA_MM_GG = 50;
inline constexpr qint32 TIPO_INPUT_MEMO = 60;
inline constexpr qint32 TIPO_INPUT_DBLOOKUP = 65;
inline constexpr qint32 TIPO_INPUT_CODICI_ANAGRAFICA_UNICA = 100;
inline constexpr qint32 TIPO_INPUT_PARTITAIVA_ANAGRAFICA_UNICA = 101;
inline constexpr qint32 TIPO_INPUT_REGIONI = 102;
inline constexpr qint32 TIPO_INPUT_CODICEATTIVITA = 103;
inline constexpr qint32 TIPO_INPUT_ENTILOCALI = 104;
inline constexpr qint32 TIPO_INPUT_PAESI = 105;
inline constexpr qint32 TIPO_INPUT_UFFICIOIVA = 106;
inline constexpr qint32 TIPO_INPUT_CODICETRIBUTO = 107;
inline constexpr qint32 TIPO_INPUT_CAUSALIINPS = 108;
inline constexpr qint32 TIPO_INPUT_NATURAGIURIDICA = 109;
inline constexpr qint32 TIPO_INPUT_INAIL = 110;
inline constexpr qint32 TIPO_INPUT_INPDAI = 111;
inline constexpr qint32 TIPO_INPUT_INPS = 112;
inline constexpr qint32 TIPO_INPUT_TABB = 113;
inline constexpr qint32 TIPO_INPUT_TABCATASTALI = 114;
inline constexpr qint32 TIPO_INPUT_ENTIPREVIDENZIALI = 115;
inline constexpr qint32 TIPO_INPUT_PROVINCE = 116;
inline constexpr qint32 TIPO_INPUT_CAP = 117;
inline constexpr qint32 TIPO_INPUT_CODICICARICA = 118;
inline constexpr qint32 TIPO_INPUT_UFFICILOCALI = 119;
inline constexpr qint32 TIPO_INPUT_CODCATASTCOMUNE = 120;
inline constexpr qint32 TIPO_INPUT_CODICEFISCALE_ANAGRAFICA_UNICA = 121;
inline constexpr qint32 TIPO_INPUT_CODICEATTIVITA2025 = 122;

// (code, name) pairs in code order.
struct TNomeCodice {
    qint32 Codice;
    const char* Nome;
};
const QList<TNomeCodice>& TabellaNomiMessaggi();  // 64 pairs
const QList<TNomeCodice>& TabellaNomiTipoInput(); // 49 pairs

// The event's or input type's name; the code in decimal when the table lacks it.
QString GetNomeMessaggio(qint32 Codice);
QString GetNomeTipoInput(qint32 Codice);

// The event variable through which every product event is sent (set to HookHandleEvent by the
// start-up runner; empty until then) and the slot that keeps the product's own hook.
extern THandleEventCallBack HandleEventApp;
extern THandleEventCallBack HandleEventProdotto;

// The latest product event sent through HookHandleEvent; Occupato is true while the product hook
// runs. Exception reports print it.
struct TUltimoEvento {
    quint32 Msg = 0;
    qint32 WParam = 0;
    qint32 LParam = 0;
    bool Occupato = false;
};
extern TUltimoEvento UltimoEvento;

// Records the event and calls the product's hook; an exception of the hook goes on to the sender.
// An event sent from inside the hook gives the outer event's record back when it returns.
qint32 HookHandleEvent(quint32 Msg, qint32 wParam, qint32 lParam, THandleEventParams& Params);

// The framework's own commands for MSG_ON_MENU (wParam = command number), served before the
// event goes on to the product; set by the unit that owns those commands.
extern std::function<void(qint32 Comando)> ComandiFramework;

// Serves the framework command of MSG_ON_MENU, then forwards every event through the event
// variable. Any exception is reported under "AppHandleEvent" and gives 0.
qint32 AppHandleEvent(quint32 Msg, qint32 wParam, qint32 lParam, THandleEventParams& Params);

// Sends an event through AppHandleEvent with cleared parameters.
qint32 InviaEventoApp(quint32 Msg, qint32 wParam = 0, qint32 lParam = 0);
