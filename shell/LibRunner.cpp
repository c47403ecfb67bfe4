#include "shell/LibRunner.h"

#include "database/amministrazione/LibServiziAmministrazione.h"
#include "database/backup/LibBackup.h"
#include "database/definizioni/LibFileTabelle.h"
#include "database/definizioni/LibResUtils.h"
#include "database/definizioni/LibTabelleGenerali.h"
#include "database/definizioni/LibTabellePartenza.h"
#include "database/definizioni/LibTabelleSistema.h"
#include "database/lock/LibLockUtils.h"
#include "database/sessione/LibDB.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibAggiornamento.h"
#include "framework/LibCartelle.h"
#include "framework/LibCodiceFiscale.h"
#include "framework/LibDesktop.h"
#include "framework/LibEccezioni.h"
#include "framework/LibSchermo.h"
#include "framework/LibSplashForm.h"
#include "framework/LibUtils.h"
#include "framework/LibUtilsFile.h"
#include "framework/LibVer.h"
#include "platform/Ambiente.h"
#include "platform/IniFile.h"
#include "platform/Risponditore.h"
#include "shell/LibAggCtrlTelem.h"
#include "shell/LibAggiornaTabelle.h"
#include "shell/LibBackupGiornaliero.h"
#include "shell/LibCheckUpgrade.h"
#include "shell/LibComandi.h"
#include "shell/LibImpostazioni.h"
#include "shell/LibInfoPC.h"
#include "shell/LibLoginSQLForm.h"
#include "shell/LibMainForm.h"
#include "shell/LibSemaforo.h"
#include "shell/LibSkin.h"

#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLocale>
#include <QRandomGenerator>
#include <QScreen>
#include <QStandardPaths>
#include <QSysInfo>
#include <QToolButton>
#include <QTranslator>
#include <algorithm>
#include <unistd.h>
#include <vector>

namespace {

// Paths of the maker's services on the update host of the installation (none without a host);
// the configuration file beside the program empties them (a deployment without them).
const char* const PercorsoListaTabelle = "/uptxt/set-tab-v25.txt";

bool FUltimoDatabaseNuovo = false;
std::unique_ptr<QLocalServer> FIstanza;

QStringList Argomenti() {
    const TOpzioniRunner& o = OpzioniRunner();
    return o.Argomenti ? *o.Argomenti : QCoreApplication::arguments().mid(1);
}

QString Eseguibile() {
    const TOpzioniRunner& o = OpzioniRunner();
    return o.Eseguibile.isEmpty() ? QCoreApplication::applicationFilePath() : o.Eseguibile;
}

// A product event through the event variable (the hook wrapper).
qint32 EventoProdotto(quint32 Msg) {
    THandleEventParams params{};
    return HandleEventApp ? HandleEventApp(Msg, 0, 0, params) : 0;
}

void FermaSeTerminato() {
    if (TerminazioneForzata)
        throw EAbort(QStringLiteral("Operation aborted"));
}

[[noreturn]] void Errore(const QString& Testo) {
    throw Exception(Testo);
}

// Each step of the start begins here: a stop of the program asked for during an earlier step, where
// it could not unwind at once (a wait inside a dataset's close), ends the start now.
void Progresso(const QString& Testo, int Posizione) {
    FermaSeTerminato();
    SetSplashProgress(Testo, Posizione, 100);
}

} // namespace

// One running copy per user of one installed program: the executable's full path tells two
// installations (or two build trees) of the same program apart.
QString NomeIstanzaUnica() {
    const QFileInfo eseguibile(Eseguibile());
    const QByteArray percorso =
        QCryptographicHash::hash(eseguibile.absoluteFilePath().toUtf8(), QCryptographicHash::Sha256);
    // One copy per installation and data root: a copy on other data (another office's folder, a
    // test's own) is a program of its own.
    return QStringLiteral("zov-") + eseguibile.completeBaseName() + QLatin1Char('-') +
           QString::number(::geteuid()) + QLatin1Char('-') + QString::fromLatin1(percorso.toHex().left(12)) +
           QLatin1Char('-') + ImprontaCartellaDati();
}

namespace {

// The screen checks of the original look at the display settings of another system; here the
// screen's DPI is only recorded, and a small screen is told.
void CheckSchermo() {
    const QScreen* s = QGuiApplication::primaryScreen();
    PrgConf.DPI = s ? qRound(s->logicalDotsPerInchX()) : -1;
}

void CheckRisoluzioneSchermo() {
    const QScreen* s = QGuiApplication::primaryScreen();
    if (!s || (s->size().width() >= 1024 && s->size().height() > 600))
        return;
    ViewMessaggio({QStringLiteral("Questo programma è stato sviluppato per schermi con risoluzione minima di "
                                  "1024x768."),
                   QString(),
                   QStringLiteral("Con l'attuale risoluzione, il programma potrerebbe non visualizzare "
                                  "completamente tutte le informazioni.")},
                  {}, mtWarning);
}

void ImpostaApplicazione() {
    for (const TApplicazione& a : ElencoApplicazioni())
        if (QString::fromLatin1(a.Sigla) == PrgConf.AppInfo.Sigla) {
            PrgConf.AppInfo.IdApplicazione = a.Numero;
            PrgConf.AppInfo.IdApplicazioneCaf = a.IdCaf;
            return;
        }
}

void VerificaIdentita() {
    const TPrgConfAppInfo& a = PrgConf.AppInfo;
    if (a.RootBase.isEmpty())
        Errore(QStringLiteral("RootBase non assegnato"));
    if (a.RootApp.isEmpty())
        Errore(QStringLiteral("RootApp non assegnato"));
    if (a.Sigla.isEmpty())
        Errore(QStringLiteral("Sigla non assegnata"));
    if (a.Titolo.isEmpty())
        Errore(QStringLiteral("Titolo non assegnato"));
    if (PrgConf.NomeFileRes.isEmpty())
        Errore(QStringLiteral("Nome file res non assegnato"));
    if (PrgConf.NomeFileSQ.isEmpty())
        Errore(QStringLiteral("Nome file sq non assegnato"));
    if (a.Sigla.size() != 3)
        Errore(QStringLiteral("Lunghezza sigla <> 3"));
}

void VerificaSelezione() {
    const TPrgConf& p = PrgConf;
    if (p.SelDich.LabelCaption.isEmpty())
        Errore(QStringLiteral("PrgConf.SelDich.LabelCaption: non assegnato"));
    if (p.SelDich.IdRes == 0)
        Errore(QStringLiteral("PrgConf.SelDich.IdRes: non assegnato"));
    if (p.SelGruppo.Visibile) {
        if (p.SelGruppo.LabelCaption.isEmpty())
            Errore(QStringLiteral("PrgConf.SelGruppo.LabelCaption: non assegnato"));
        if (p.SelGruppo.NomeCampoLinkFRD.isEmpty())
            Errore(QStringLiteral("PrgConf.SelGruppo.NomeCampoLinkFRD: non assegnato"));
        if (p.SelGruppo.IdRes == 0)
            Errore(QStringLiteral("PrgConf.SelGruppo.IdRes: non assegnato"));
    }
    if (p.SelDich.View.ListaNomeCampi.isEmpty())
        Errore(QStringLiteral("PrgConf.SelDich.View.ListaNomeCampi: non assegnato"));
    if (p.SelDich.View.NomeCampoIndice.isEmpty())
        Errore(QStringLiteral("PrgConf.SelDich.View.NomeCampoIndice: non assegnato"));
    if (p.SelDich.FiltroCF == tlNone)
        Errore(QStringLiteral("PrgConf.SelDich.FiltroCF: non assegnato"));
    if (p.SelDich.View.Filtro == 0)
        Errore(QStringLiteral("PrgConf.SelDich.View.Filtro: non assegnato"));
}

// The daily backup at start-up, after the suggestion to add backup folders. What a backup stopped
// before its end left in the backup folder goes first, whether or not a backup is due today.
void BackupGiornaliero() {
    Progresso(QStringLiteral("Backup database in corso..."), 75);
    SuggerimentoPercorsiBackup();
    EliminaCopieBackupInterrotte(GetDirectoryBackup());
    EseguiBackupGiornaliero(0);
}

// The first creation of a database lasts from the start that found it missing to the end of that
// start: a mark in the settings folder, an empty file (which a full disk still takes), tells the
// next start that it was cut short.
QString MarcaCreazione(const QString& Database) {
    return PrgConf.Dirs.Configs.Configs + QStringLiteral("CreazioneInterrotta-") + Database.toLower() +
           QStringLiteral(".txt");
}

// At the exit, when asked and when no other session works on the database.
void EseguiBackupUscita() {
    if (PrgConf.Impostazioni.Globale.BackupUscita && UniDB &&
        GetNumeroUtentiConnessi(PrgConf.AppInfo.ExeName) == 1)
        EseguiBackupGiornaliero(2);
}

void CancellaCartellaTemp() {
    const QString temp = PrgConf.Dirs.Temp;
    if (temp.size() > 2 && QFileInfo(temp).isDir()) {
        try {
            CancellaCartella(temp);
        } catch (...) {
        }
    }
}

} // namespace

// The loop of the real program: until the main window is closed.
void CicloMessaggiPredefinito() {
    if (!MainForm)
        return;
    QEventLoop ciclo;
    QObject::connect(MainForm, &TMainForm::Chiusa, &ciclo, &QEventLoop::quit);
    ciclo.exec();
}

TOpzioniRunner& OpzioniRunner() {
    static TOpzioniRunner o;
    return o;
}

// ---------------------------------------------------------------------------------------------
// Steps

bool IsModalitaBatch(const QStringList& Argomenti) {
    for (const QString& a : Argomenti) {
        const QString s = a.toUpper();
        const int p = s.indexOf(QLatin1String("/EXPODV="));
        if (p >= 0 && s.mid(p + 8).compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void LeggiLineaComando(const QStringList& Argomenti) {
    TPrgConfCommandLine& c = PrgConf.CommandLine;
    // The taxpayer box takes at most a tax code; the value is cut to that length.
    constexpr int MaxLunghezzaBox = 16;
    const auto valore = [](const QString& s, int p, int n) { return s.mid(p + n); };
    const auto taglia = [](const QString& v) { return MaxLunghezzaBox > 0 ? v.left(MaxLunghezzaBox) : v; };
    for (const QString& a : Argomenti) {
        const QString s = a.toUpper();
        if (const int p = s.indexOf(QLatin1String("/CF=")); p >= 0) {
            PrgConf.SelDich.EditTextValue = taglia(valore(s, p, 4));
            c.StartConBarraCF = true;
            PrgConf.AppInfo.DisabilitaPrivacy = true;
        }
        if (const int p = s.indexOf(QLatin1String("/PI=")); p >= 0)
            PrgConf.SelDich.EditTextValue = taglia(valore(s, p, 4));
        if (const int p = s.indexOf(QLatin1String("/QUADRO=")); p >= 0 && c.StartConBarraCF)
            c.ApriQuadro = valore(s, p, 8).toInt();
        if (s.contains(QLatin1String("/SHOWBOXPDF")))
            c.ShowBoxPDF = true;
        if (const int p = s.indexOf(QLatin1String("/RUNHANDLE=")); p >= 0)
            c.RunHandle = valore(s, p, 11).toUInt();
        if (const int p = s.indexOf(QLatin1String("/EXPODV=")); p >= 0)
            c.ExpoDV = valore(s, p, 8).compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0;
    }
}

void InitInfoSistema() {
    TPrgConfAppInfo& a = PrgConf.AppInfo;
    const QFileInfo exe(Eseguibile());
    a.UserName = NomeUtenteSistema();
    a.NomeComputer = NomeComputerSistema();
    a.ProcessID = static_cast<quint32>(QCoreApplication::applicationPid());
    a.Windows64 = QSysInfo::WordSize == 64;
    a.WinWinVer = wvUnknown;
    a.WinWinVerStr = QSysInfo::prettyProductName();
    a.ExeName = exe.fileName();
    a.Build = GetInfoBuild(exe.absoluteFilePath());
    const QStringList parti = a.Build.split(QLatin1Char('.'));
    if (parti.size() == 4)
        a.BuildWord = {parti[0].toUShort(), parti[1].toUShort(), parti[2].toUShort(), parti[3].toUShort()};
    a.UltimaModifica = FormatoData(exe.lastModified().date());
    // Without a configuration file the data live in the user's data folder.
    a.RootDrive.clear();
    a.RootInst = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QLatin1Char('/');
    a.RootBase = QStringLiteral("Quorvane/");
    a.RootApp = QStringLiteral("Vareduz");
    a.Titolo.clear();
    PrgConf.NomeFileEsterni =
        exe.absolutePath() + QLatin1Char('/') + exe.completeBaseName() + QStringLiteral(".cfg");
}

namespace {

// What the configuration file beside the program may hold: each section with its keys.
struct TSezioneConfigurazione {
    const char* Nome;
    std::vector<const char*> Chiavi;
};
const TSezioneConfigurazione SezioniConfigurazione[] = {
    {CfgSezioneApp, {CfgBaseDir, CfgAppDir}},
    {CfgSezioneCopyright, {CfgCompanyName, CfgAzienda, CfgIndirizzo, CfgCitta, CfgTelefono, CfgEmail, CfgSito}},
    {CfgSezioneUpgrade, {CfgUrl}},
    {CfgSezioneProdotto, {CfgPartitaIva}},
};

const TSezioneConfigurazione* SezioneConfigurazione(const QString& Nome) {
    for (const TSezioneConfigurazione& s : SezioniConfigurazione)
        if (Nome.compare(QLatin1String(s.Nome), Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

bool StessaChiave(const QString& Chiave, const char* Nome) {
    return Chiave.compare(QLatin1String(Nome), Qt::CaseInsensitive) == 0;
}

// The faults that make the file unusable as a whole: a byte of another encoding in a UTF-8 file
// (read as Windows-1252, its accented folder would be another folder), a section or key the
// program does not know (a misspelt name would silently leave a setting out), a line without a
// key's name, and a folder named with nothing. Every fault found, in the file's order.
QStringList ErroriConfigurazione(const TIniFile& Ini) {
    QStringList Errori;
    if (const auto& b = Ini.ByteNonUtf8())
        Errori << QStringLiteral("riga %1: il byte 0x%2 non è UTF-8, mentre le altre lettere accentate del file "
                                 "sono scritte in UTF-8 (salvare il file in UTF-8)")
                      .arg(b->Riga)
                      .arg(QString::number(b->Byte, 16).toUpper().rightJustified(2, u'0'));
    for (const TIniFile::TSezione& s : Ini.Sezioni()) {
        const TSezioneConfigurazione* Nota = SezioneConfigurazione(s.Nome);
        const QString Sezione = QStringLiteral("sezione [") + s.Nome + u']';
        if (!Nota) {
            Errori << Sezione + QStringLiteral(" sconosciuta");
            continue;
        }
        for (const TIniFile::TVoce& v : s.Voci) {
            if (v.Chiave.isEmpty()) {
                Errori << Sezione + QStringLiteral(": riga senza nome di chiave (\"=") + v.Valore + u'"' + u')';
                continue;
            }
            const bool Conosciuta = std::any_of(Nota->Chiavi.begin(), Nota->Chiavi.end(),
                                                [&](const char* c) { return StessaChiave(v.Chiave, c); });
            if (!Conosciuta)
                Errori << Sezione + QStringLiteral(": chiave ") + v.Chiave + QStringLiteral(" sconosciuta");
            else if ((StessaChiave(v.Chiave, CfgBaseDir) || StessaChiave(v.Chiave, CfgAppDir)) &&
                     v.Valore.trimmed().isEmpty())
                Errori << Sezione + QStringLiteral(": chiave ") + v.Chiave +
                              QStringLiteral(" vuota (indicare la cartella, oppure togliere la riga)");
        }
    }
    return Errori;
}

} // namespace

void CaricaConfigurazione() {
    const QString nome = PrgConf.NomeFileEsterni;
    if (nome.isEmpty() || !QFileInfo::exists(nome))
        return;
    TIniFile ini;
    // A file that is there but cannot be read is not a missing one: the built-in folders and
    // addresses would silently stand in for its own. People write it by hand, with an editor
    // that may save UTF-8: an accented folder read as Windows-1252 would be another folder.
    if (!ini.CaricaDaFile(nome, true))
        throw ECausaNota({QStringLiteral("Il file di configurazione ") + nome + QStringLiteral(" non è leggibile."),
                          QStringLiteral("Controllare i permessi del file e riavviare il programma.")});
    // Checked whole before anything of it is taken: a faulty file changes nothing.
    if (const QStringList Errori = ErroriConfigurazione(ini); !Errori.isEmpty())
        throw ECausaNota(QStringList{QStringLiteral("Il file di configurazione ") + nome +
                                     QStringLiteral(" contiene errori:")} +
                         Errori +
                         QStringList{QStringLiteral("Correggere il file e riavviare il programma.")});
    const auto sezione = [&ini](const char* Nome) { return ini.SectionExists(QString::fromLatin1(Nome)); };
    const auto leggi = [&ini](const char* Sezione, const char* Chiave) {
        return ini.ReadString(QString::fromLatin1(Sezione), QString::fromLatin1(Chiave));
    };
    TPrgConfAppInfo& a = PrgConf.AppInfo;
    const QString base = leggi(CfgSezioneApp, CfgBaseDir);
    if (!base.isEmpty()) {
        // An absolute folder is a data root of its own (a shared folder of the office).
        const QString cartella = QDir::fromNativeSeparators(base);
        if (QDir::isAbsolutePath(cartella))
            a.RootInst.clear();
        a.RootBase = cartella.endsWith(QLatin1Char('/')) ? cartella : cartella + QLatin1Char('/');
    }
    const QString app = leggi(CfgSezioneApp, CfgAppDir);
    if (!app.isEmpty())
        a.RootApp = app;
    // The contact data, and the maker's addresses that go with them (news page, information
    // address, assistance page), are replaced only by a file that names its own contact data: a
    // file written for one setting (the producer's partita IVA) keeps the built-in ones.
    if (sezione(CfgSezioneCopyright)) {
        TPrgConfCopyright& c = PrgConf.Copyright;
        c.CompanyName = leggi(CfgSezioneCopyright, CfgCompanyName);
        c.Azienda = leggi(CfgSezioneCopyright, CfgAzienda);
        c.Indirizzo = leggi(CfgSezioneCopyright, CfgIndirizzo);
        c.Citta = leggi(CfgSezioneCopyright, CfgCitta);
        c.Telefono = leggi(CfgSezioneCopyright, CfgTelefono);
        c.Email = leggi(CfgSezioneCopyright, CfgEmail);
        c.Sito = leggi(CfgSezioneCopyright, CfgSito);
        PrgConf.Web.UrlNews.clear();
        PrgConf.Support.EMailMarketing.clear();
        PrgConf.Support.URLTicket.clear();
    }
    // Likewise the update addresses: only a file with the section "Upgrade" replaces them (an empty
    // address switches the update search off).
    if (sezione(CfgSezioneUpgrade)) {
        PrgConf.UpgradeInfo.UrlFileIni = leggi(CfgSezioneUpgrade, CfgUrl);
        PrgConf.UpgradeInfo.Disabled = PrgConf.UpgradeInfo.UrlFileIni.isEmpty();
        PrgConf.UpgradeInfo.UrlFileTab.clear();
    }
    if (sezione(CfgSezioneProdotto)) {
        PrgConf.Copyright.PartitaIva = leggi(CfgSezioneProdotto, CfgPartitaIva).trimmed();
        // Kept as written, so that the supply's refusal names it too; said now, when the person
        // who installed the program can still mend it before a supply is due.
        if (const QString Errore = ErrorePartitaIvaProduttore(); !Errore.isEmpty())
            ViewMessaggio({Errore, QStringLiteral("Nessuna fornitura telematica potrà essere generata finché "
                                                  "non sarà corretta.")},
                          {}, mtWarning);
    }
}

void ImpostaNomiFileConfigurazione() {
    TPrgConf& p = PrgConf;
    const QString configs = p.Dirs.Configs.Configs;
    const QString anno = QString::fromLatin1(AnnoApplicazione);
    p.AppInfo.RootRegistry = QStringLiteral("/Software/Quorvane/");
    p.Impostazioni.NomeFileSuDisco =
        configs + QStringLiteral("Impostazioni_") + anno + QStringLiteral(".txt");
    p.Impostazioni.NomeFileSuDiscoAnnoPrecedente = configs + QStringLiteral("Impostazioni_") +
                                                   QString::fromLatin1(AnnoPrecedente) +
                                                   QStringLiteral(".txt");
    p.AppOptions.FileName =
        p.Dirs.Configs.AppConfig + QFileInfo(Eseguibile()).completeBaseName() + QStringLiteral(".txt");
    p.UserOptions.FileName =
        p.Dirs.Configs.UserConfig + p.AppInfo.UserName + QLatin1Char('-') + anno + QStringLiteral(".txt");
    p.Suggerimenti.FileName = configs + QStringLiteral("Sugg-") + anno + QStringLiteral(".txt");
    p.Apps.FileName = configs + QStringLiteral("Apps-") + anno + QStringLiteral(".txt");
    p.Apps.FileNameMenu = configs + QStringLiteral("MenuApps-") + anno + QStringLiteral(".txt");
    p.Apps.FileNameVersioni = configs + QStringLiteral("Versioni-") + anno + QStringLiteral(".txt");
    p.NomeFileLogServer = configs + QStringLiteral("LogSrv.txt");
    p.NomeFileLogEccezioni = configs + QStringLiteral("ErrorLog_") + p.AppInfo.Sigla + QLatin1Char('_') +
                             anno + QStringLiteral(".txt");
    p.NomeFileLog =
        configs + QStringLiteral("Log_") + p.AppInfo.Sigla + QLatin1Char('_') + anno + QStringLiteral(".txt");
    p.NomeFileConfigs = configs + QStringLiteral("Config-") + anno + QStringLiteral(".txt");
    p.FileSemaforo.NomeFile = p.Dirs.App + QStringLiteral("semaforo.txt");
    p.CheckCFInStatoQuadri = true;
    p.ShowSplashForm = true;
    p.ShowProgressMaskForm = true;
    p.Impostazioni.Utente.CurrentSkin = -1;
}

// The original lists the database servers of the network; this program's own server is the
// embedded database in the installation's data folder, the one server such a search finds.
void CercaServerSQL() {
    Progresso(QStringLiteral("Attendere: ricerca server disponibili in corso..."), 0);
    const QString cartella = PrgConf.Dirs.App + QStringLiteral("Database/");
    if (QDir().mkpath(cartella))
        PrgConf.DBParams.Server = cartella;
}

bool CheckConnessioneAlServer() {
    try {
        TDBParams& db = PrgConf.DBParams;
        const auto Verificata = [&db] {
            Progresso(QStringLiteral("Connessione al server: ") + db.Server + QStringLiteral(" verificata"),
                      100);
            SetSplashFormFooter(QStringLiteral("Connesso al database: ") + db.Database);
        };
        bool trovato = false;
        if (db.Server.isEmpty()) {
            CercaServerSQL();
            trovato = !db.Server.isEmpty();
        }
        QString Errore;
        // A saved password that cannot be read back is not tried: it is asked again, saying why.
        const bool Illeggibile = !db.Server.isEmpty() && PasswordSalvataIlleggibile();
        if (!db.Server.isEmpty() && !Illeggibile) {
            Progresso(QStringLiteral("Attendere: tentativo di connessione al server ") + db.Server +
                          QStringLiteral(" in corso..."),
                      0);
            if (ProvaConnessioneServer(db, Errore)) {
                Verificata();
                if (trovato)
                    SalvaParametriDatabase(db);
                return true;
            }
        }
        const QString Fallita = QStringLiteral("Connessione al server ") + db.Server +
                                (Illeggibile ? QStringLiteral(" non tentata") : QStringLiteral(" fallita"));
        Progresso(Fallita, 0);
        SetSplashFormFooter(QString());
        const TCausaConnessione Causa =
            Illeggibile
                ? TCausaConnessione{QStringLiteral("La password salvata non può essere riletta: indicarla di nuovo."),
                                    true}
            : db.Server.isEmpty() ? TCausaConnessione{}
                                  : CausaConnessioneRifiutata(db.Server, Errore);
        // Without a screen (batch mode) no one could answer the login window: the message says why
        // the server refused and where the login is set.
        if (!Risponditore().Interattivo()) {
            QStringList Righe{Fallita};
            if (!Causa.Testo.isEmpty())
                Righe << QString() << Causa.Testo;
            Righe << QString();
            if (Causa.Accesso)
                Righe << QStringLiteral("Indicare l'utente e la password del server nella finestra \"Selezione del "
                                        "server\" (") +
                             PaginaImpostazioni(QStringLiteral("Connessione database")) +
                             QStringLiteral("), oppure nel file delle impostazioni: ") +
                             PrgConf.Impostazioni.NomeFileSuDisco;
            else
                Righe << QStringLiteral("Indicare il server nel file delle impostazioni: ") +
                             PrgConf.Impostazioni.NomeFileSuDisco;
            ViewMessaggioDettagli(Righe, Errore == Causa.Testo ? QString() : Errore, mtError);
            return false;
        }
        if (!LoginSQLServer(db,
                            Causa.Testo.isEmpty() ? Errore : Fallita + QStringLiteral(": ") + Causa.Testo))
            return false;
        SalvaParametriDatabase(db);
        Verificata();
        return true;
    } catch (...) {
        SegnalaEccezione(QStringLiteral("CheckConnessioneAlServer"));
        return false;
    }
}

bool ApplicazioneGiaAttiva() {
    const QString nome = NomeIstanzaUnica();
    if (FIstanza && FIstanza->isListening())
        return false; // this process is the running copy
    QLocalSocket prova;
    prova.connectToServer(nome);
    if (prova.waitForConnected(500)) {
        prova.write("avanti\n");
        prova.waitForBytesWritten(500);
        prova.disconnectFromServer();
        return true;
    }
    QLocalServer::removeServer(nome); // left by a copy that ended without closing it
    FIstanza = std::make_unique<QLocalServer>();
    FIstanza->setSocketOptions(QLocalServer::UserAccessOption);
    QObject::connect(FIstanza.get(), &QLocalServer::newConnection, [] {
        while (QLocalSocket* s = FIstanza->nextPendingConnection()) {
            QObject::connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
            if (MainForm) {
                if (MainForm->isMinimized())
                    MainForm->showNormal();
                MainForm->raise();
                MainForm->activateWindow();
            }
        }
    });
    FIstanza->listen(nome);
    return false;
}

void FineIstanzaUnica() {
    if (FIstanza)
        FIstanza->close();
    FIstanza.reset();
}

void TraduciResourceString() {
    // Installed once for the process: the translator stays with the application.
    static QTranslator* Traduzione = nullptr;
    if (Traduzione)
        return;
    auto* t = new QTranslator(qApp);
    if (t->load(QLocale(QLocale::Italian, QLocale::Italy), QStringLiteral("qt"), QStringLiteral("_"),
                QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(t);
        Traduzione = t;
        return;
    }
    // Without Debian's translations the program works on; only Qt's own texts stay English.
    delete t;
    qWarning("Traduzione italiana di Qt non trovata in %s (pacchetto qt6-translations-l10n)",
             qPrintable(QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
}

// ---------------------------------------------------------------------------------------------
// The runner

bool InitApplication() {
    try {
        AzzeraPrgConf();
        (void)QRandomGenerator::global();
        ImpostaFormatiNumeriDate();
        QApplication::setQuitOnLastWindowClosed(false);
        if (IsProgrammaAttivo(QStringLiteral("dbMonitor")) && InitDBMonitor())
            AbilitaDBMonitor(true);
        const bool batch = IsModalitaBatch(Argomenti());
        CheckSchermo();
        TraduciResourceString();
        // Every dialog, the start's first message included, is as wide as its own title needs.
        InstallaTitoliInteri();
        InterfacciaPronta = true;
        CicloMessaggiTerminato = false;
        ImpostaCopyright();
        InitInfoSistema();
        PrgConf.UpgradeInfo.Build = PrgConf.AppInfo.Build;
        PrgConf.UpgradeInfo.UrlFileTab = IndirizzoAggiornamenti(QString::fromLatin1(PercorsoListaTabelle));
        PrgConf.Web.UrlNews = IndirizzoAggiornamenti(QStringLiteral("/news/news.htm"));
        PrgConf.Support.EMailMarketing = QStringLiteral("info@velmor.example");
        PrgConf.Support.URLTicket = IndirizzoAggiornamenti(QStringLiteral("/assistenza/"));
        // Batch mode never waits on the network.
        ControlloAggiornamentiProgramma = batch ? std::function<void()>() : CheckUpgrade;
        PrgConf.ElencoVariazioniImmobili = {-1, -1};
        PrgConf.RintraccioImmobili = {-1, -1};
        if (EventoProdotto(MSG_INIT_APP) == -1)
            return false;
        ImpostaApplicazione();
        CaricaConfigurazione();
        if (ApplicazioneGiaAttiva())
            return false;
        VerificaIdentita();
        ImpostaCartelleProgramma();
        CreaCartelleProgramma();
        ImpostaNomiFileConfigurazione();
        const bool noSplash =
            Argomenti().join(QLatin1Char(' ')).toUpper().contains(QLatin1String("/NOSPLASH"));
        if (PrgConf.ShowSplashForm && !noSplash && !batch)
            MostraSplash();
        struct TChiudiSplash {
            ~TChiudiSplash() { ChiudiSplash(); }
        } chiudiSplash;

        Progresso(QStringLiteral("Check sistema operativo in corso..."), 0);
        Progresso(QStringLiteral("Attendere chiusura applicazione PNR"), 5);
        if (!batch)
            CheckRisoluzioneSchermo();
        Progresso(QStringLiteral("Caricamento opzioni in corso..."), 20);
        if (!CaricaImpostazioniDaDisco() || !CaricaParametriDatabase(PrgConf.DBParams))
            return false;
        Progresso(QStringLiteral("Check connessione al server in corso..."), 30);
        if (!CheckConnessioneAlServer())
            return false;
        const TDBParams& db = PrgConf.DBParams;
        Progresso(QStringLiteral("Connessione al server ") + db.Server + QStringLiteral(" in corso..."), 40);
        UniDB = CreaConnessioneSQLServer(db);
        if (!UniDB || !VerificaVersioneSQLServer())
            return false;
        Progresso(QStringLiteral("Creazione tabella locks"), 50);
        if (!InitLocks(db.Database))
            return false;
        Progresso(QStringLiteral("Verifica database: ") + db.Database, 60);
        const bool esisteva = EsisteDatabase(db.Database);
        const QString marca = MarcaCreazione(db.Database);
        // A first creation cut short (a stop, a full disk, a crash) is finished now, as a new one.
        const bool interrotta = esisteva && QFileInfo::exists(marca);
        if (!esisteva)
            QFile(marca).open(QIODevice::WriteOnly);
        FUltimoDatabaseNuovo = !esisteva || interrotta;
        if (!esisteva && !CreaDatabase(db.Database))
            return false;
        Progresso(QStringLiteral("Connessione al database: ") + db.Database, 70);
        if (!ConnettiDatabase(db.Database)) {
            // A damaged database left as it was leaves the program without one: said, not ended
            // in silence after the question.
            if (UniDB->DannoNonRipristinato())
                ViewMessaggio({QStringLiteral("Il database ") + db.Database.toLower() +
                               QStringLiteral(" è danneggiato e non è stato ripristinato: il programma si chiude.")},
                              {}, mtInformation);
            return false;
        }
        if (interrotta)
            ViewMessaggio({QStringLiteral("La creazione del database ") + db.Database +
                               QStringLiteral(" al primo avvio è stata interrotta prima della fine: viene "
                                              "completata ora."),
                           QString(), QStringLiteral("Se il disco era pieno, controllare che ci sia spazio nella cartella: ") +
                                          PrgConf.Dirs.App},
                          {}, mtInformation);
        if (!CreaTabellaImpostazioni() || !CaricaImpostazioni() || !SalvaImpostazioni() ||
            !SalvaImpostazioniSuDisco())
            return false;
        // An incomplete database is not backed up: its backup would stand for a sound one.
        if (!FUltimoDatabaseNuovo)
            BackupGiornaliero();
        Progresso(QStringLiteral("Creazione tabella versione applicazione in corso..."), 78);
        if (!CreaTabellaVersioneApplicazione() || !VerificaVersioneApplicazione())
            return false;
        Progresso(QStringLiteral("Creazione tabelle di sistema in corso..."), 80);
        if (!CreaTabelleDiSistema())
            return false;
        Progresso(QStringLiteral("Lettura file inf: ") + PrgConf.NomeFileRes, 85);
        if (EventoProdotto(MSG_BEFORE_READ_INF) == -1 || !CreaResInfoList(PrgConf.NomeFileRes))
            return false;
        EventoProdotto(MSG_INIT_VIEW_LISTA_NOME_CAMPI);
        Progresso(QStringLiteral("Creazione tabelle speciali in corso..."), 90);
        if (!CreaTabelleSpeciali())
            return false;
        CreaTabellaInfoPC();
        if (EventoProdotto(MSG_INIT_APP_BEFORE_BDE_START) == -1)
            return false;
        Progresso(QStringLiteral("Creazione tabelle di partenza in corso..."), 95);
        if (!CreaTabelleDiPartenza(true, nullptr))
            return false;
        Progresso(QStringLiteral("Verifica tabelle da importare in corso....."), 96);
        // A general table that cannot be loaded is reported; the program works on without it.
        CaricaTabelleGenerali({}, ProgressoSplashCallBack);
        AggiornaAnagraficaUnicaDaDBF();
        Progresso(QStringLiteral("Verifica tabelle da importare in corso....."), 98);
        AggiornaTabelleDaImportaDati();
        AggiornaTabellaLookupAnagraficaUnica();
        Progresso(QStringLiteral("Aggiorna tabelle da internet..."), 100);
        AggiornaFileMenuApp();
        if (FUltimoDatabaseNuovo)
            BackupGiornaliero();
        AggiornaInfoPC();
        FermaSeTerminato();
        QFile::remove(marca);
        ChiudiSplash();
        QCoreApplication::processEvents();
        return true;
    } catch (...) {
        ChiudiSplash();
        // A stop the user asked for is no failure to report: the start ends, as the shutdown follows.
        SegnalaEccezione(QStringLiteral("InitApplication"));
        return false;
    }
}

bool RunApplication() {
    try {
        if (EventoProdotto(MSG_RUN_APP) == -1)
            return false;
        CreateMainForm();
        SetSkinGlb(PrgConf.Impostazioni.Utente.CurrentSkin);
        if (EventoProdotto(MSG_INIT_PRG) == -1 || EventoProdotto(MSG_INIT_PRG_DATABASE) == -1)
            return false;
        VerificaSelezione();
        MainForm->HandleEvent = AppHandleEvent;
        InstallaComandiFramework();
        ServiziAmministrazione().EseguiBackupGiornaliero = EseguiBackupGiornaliero;
        ServiziAmministrazione().AggiornaTabelleDaImportaDati = AggiornaTabelleDaImportaDati;
        ImpostaCaptionMainForm();
        AggiornaInfoApplicazioni();
        CreaMenuStrumenti();
        const QStringList argomenti = Argomenti();
        // Batch mode never waits on the network.
        if (!IsModalitaBatch(argomenti))
            AddMenuVideo();
        LeggiLineaComando(argomenti);
        TPrgConf& p = PrgConf;
        if (!p.CommandLine.ExpoDV) {
            // The boxes take the last taxpayer and group as the window is shown, never after: once
            // the window is on the screen the user may be typing in them.
            if (p.SelDich.EditTextValue.isEmpty())
                p.SelDich.EditTextValue = p.Impostazioni.ApplicazioneUtente.UltimoCF;
            if (p.SelGruppo.EditTextValue.isEmpty())
                p.SelGruppo.EditTextValue = p.Impostazioni.ApplicazioneUtente.UltimoGruppo;
            MainForm->show();
            MainForm->raise();
            MainForm->activateWindow();
        }
        if (InviaEventoApp(MSG_BEFORE_RUN_PRG) == -1)
            return false;
        InviaEventoApp(MSG_INIT_SQ_FORM);
        InviaEventoApp(MSG_RUN_PRG);
        if (p.SelDich.DisabilitaListaCampi)
            MainForm->ButtonElencoDich->setVisible(false);
        // A batch run whose work the product refused ends as failed, after the usual shutdown.
        bool Eseguito = true;
        if (p.CommandLine.ExpoDV) {
            Eseguito = InviaEventoApp(MSG_BATCH) != -1;
        } else if (!MainForm->FinestraChiusa()) {
            // A main window closed while the start's imports ran stopped them: the program ends
            // with nothing more begun. The box already holds the taxpayer of the command line.
            if (p.CommandLine.StartConBarraCF && !p.SelDich.EditTextValue.isEmpty())
                MainForm->PostaMessaggio(WM_MAINFORM_APRI_STATO_QUADRI);
            CheckAggiornamentoControlliTelematici();
            const TOpzioniRunner& o = OpzioniRunner();
            if (o.CicloMessaggi)
                o.CicloMessaggi();
            else
                CicloMessaggiPredefinito();
        }
        SalvaImpostazioni();
        SalvaImpostazioniSuDisco();
        CicloMessaggiTerminato = true;
        InviaEventoApp(MSG_DONE_PRG);
        return Eseguito;
    } catch (...) {
        SegnalaEccezione(QStringLiteral("RunApplication"));
        return false;
    }
}

bool DoneApplication() {
    bool esito = true;
    try {
        EndSemaforo();
        EseguiBackupUscita();
        CicloMessaggiTerminato = true;
        InviaEventoApp(MSG_FREE_SQ_FORM);
        InviaEventoApp(MSG_DONE_APP);
        ChiudiSplash();
        FreeResInfoList();
        FreeMainForm();
        DoneLocks();
        FreeConnessioneSQLServer(UniDB);
        FreeDBMonitor();
        InterfacciaPronta = false;
        CancellaCartellaTemp();
    } catch (...) {
        SegnalaEccezione(QStringLiteral("DoneApplication"));
        esito = false;
    }
    DoneLocks();
    FineIstanzaUnica();
    return esito;
}

bool StartApplication(const THandleEventCallBack& HandleEvent) {
    if (!HandleEvent)
        return false;
    HandleEventProdotto = HandleEvent;
    HandleEventApp = HookHandleEvent;
    const bool Riuscito = InitApplication() && RunApplication();
    // A downloaded installer (PrgConf.LastCommandBeforeExit) is not started: the user was told
    // where it is and runs it after checking it.
    DoneApplication();
    return Riuscito;
}
