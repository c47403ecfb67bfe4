/*
 * Turns command numbers into actions and builds the menus that send them, along with several
 * start-up tasks on the shared PrgConf and its files. The number ties the two sides together: the
 * menu functions attach it to an item, and EseguiComandoFramework maps it back to a form, a
 * document, a theme or an application. Items that open something chosen at run time keep their
 * target in Descrizione. InstallaComandiFramework has to run before commands sent through
 * ComandiFramework can arrive here.
 */
#include "shell/LibComandi.h"

#include "database/sessione/LibDB.h"
#include "framework/LibAggiornamento.h"
#include "framework/LibDesktop.h"
#include "framework/LibEccezioni.h"
#include "framework/LibGlobals.h"
#include "framework/LibInternet.h"
#include "framework/LibLoginForm.h"
#include "framework/LibSuggForm.h"
#include "framework/LibUtils.h"
#include "framework/LibUtilsFile.h"
#include "framework/LibVer.h"
#include "platform/Ambiente.h"
#include "platform/IniFile.h"
#include "shell/LibCheckUpgrade.h"
#include "shell/LibConfigForm.h"
#include "shell/LibImpostazioni.h"
#include "shell/LibMainForm.h"
#include "shell/LibSemaforo.h"
#include "shell/LibSkin.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// Theme commands form two ranges, one ending at 50318 and one from 50326 to 50333. Numbers 50319
// to 50325 belong to neither and are ignored.
constexpr qint32 CMD_PRIMO_TEMA_2010 = 50326;
constexpr qint32 CMD_ULTIMO_TEMA = 50333;
constexpr qint32 CMD_ULTIMO_TEMA_2007 = 50318;
// Both ends are included, which leaves room for 51 entries; an item numbered beyond 50450 would
// not be opened.
constexpr qint32 CMD_PRIMA_VOCE_APPS = 50400;
constexpr qint32 CMD_ULTIMA_VOCE_APPS = 50450;
constexpr int ImmagineCartella = 4;

// The documents of commands 50200 to 50202, in the manuals folder.
const char* const DocumentiInformativi[] = {"EntratelIntegrazionePennaro.pdf", "EntratelBrochurePennaro.pdf",
                                            "EntratelBrochureSostitutiva.pdf"};

// The "Tema" drop-down: caption and command, in menu order.
const struct {
    // Menu order is not command order: "Express style", 50329, stands after 50333. The theme is
    // chosen by the command, so entries can be moved without changing what they select.
    const char* Caption;
    qint32 Comando;
} VociTema[] = {{"Blu", 50301},
                {"Nero", 50302},
                {"Argento", 50303},
                {"Caramel", 50304},
                {"Imaginary", 50305},
                {"Lilian", 50306},
                {"Money Twins", 50307},
                {"Office 2007 Nero", 50308},
                {"Office 2007 Blu", 50309},
                {"Office 2007 Argento", 50310},
                {"Office 2007 Green", 50311},
                {"Office 2007 Pink", 50312},
                {"Coffee", 50313},
                {"Glass Oceans", 50314},
                {"Liquid Sky", 50315},
                {"London Liquid Sky", 50316},
                {"Mac", 50317},
                {"Stardust", 50318},
                {"Office 2010 Nero", 50326},
                {"Office 2010 Blu", 50327},
                {"Office 2010 Argento", 50328},
                {"Office 2013 Grigio scuro", 50331},
                {"Office 2013 Grigio chiaro", 50332},
                {"Office 2013 Bianco", 50333},
                {"Express style", 50329},
                {"VS 2010", 50330}};

// Groups of the applications menu: title and the row numbers of the applications table.
const struct {
    // The numbers are matched with Numero of the applications table, and their position here
    // becomes the entry's key in the menu file: in "Altre procedure" row 1 gets key 1 and row 10
    // gets key 2.
    const char* Titolo;
    QList<int> Righe;
} GruppiApplicazioni[] = {
    {"Dichiarativi", {2, 3, 4, 5, 6, 7, 8, 9}},
    {"Altre procedure", {1, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25}}};

// Null until the main window exists; the callers pass it on as it is.
TBarManager* ManagerPrincipale() {
    return MainForm ? MainForm->BarManager() : nullptr;
}

} // namespace

// One wording for functions that this program does not offer; Nome opens the sentence.
void FunzioneNonDisponibile(const QString& Nome) {
    ViewMessaggio({Nome + QStringLiteral(": funzione non disponibile in questa versione del programma.")}, {},
                  mtInformation);
}

// Single commands are settled in the switch, ranges after it, and an unknown number does nothing.
// lParam matters only to the settings form.
void EseguiComandoFramework(qint32 Comando, qint32 lParam) {
    switch (Comando) {
    case CMD_IMPOSTAZIONI:
        OpenConfigForm(lParam);
        return;
    case CMD_RICERCA_AGGIORNAMENTI:
        CheckUpgrade();
        return;
    case CMD_CARTELLA_AGGIORNAMENTI:
        RunShellExecute(PrgConf.Dirs.Aggiornamenti, true, QStringLiteral("open"), {}, {}, 1);
        return;
    case CMD_RESPONSABILITA:
        CreaResponsabilitaForm(false);
        return;
    case CMD_SUGGERIMENTI:
        ApriSuggForm();
        return;
    case 50200:
    case 50201:
    case 50202:
        // The three case labels keep the index between 0 and 2; another document needs both a
        // label and an entry in the array.
        ApriFile(PrgConf.Dirs.PdfManuali + QString::fromLatin1(DocumentiInformativi[Comando - 50200]));
        return;
    case 50203:
        MakeEmail(PrgConf.Support.EMailMarketing, QStringLiteral("Richiesta informazioni SENDORA - 2025"), {},
                  {QString(),
                   QStringLiteral("Oggetto: Richiesta informazioni Sendora / Conservazione Sostitutiva"),
                   QString(), QString()});
        return;
    default:
        break;
    }
    if ((Comando >= CMD_PRIMO_TEMA && Comando <= CMD_ULTIMO_TEMA_2007) ||
        (Comando >= CMD_PRIMO_TEMA_2010 && Comando <= CMD_ULTIMO_TEMA))
        SetSkinGlb(Comando - CMD_PRIMO_TEMA);
    else if (Comando >= CMD_PRIMA_VOCE_APPS && Comando <= CMD_ULTIMA_VOCE_APPS)
        ApriVoceMenuApps(Comando);
}

void InstallaComandiFramework() {
    // MainForm is read at each call, not captured, so the handler can be installed before the
    // window exists and picks up the parameter of the menu in use at that moment. Without a window
    // the parameter is 0.
    ComandiFramework = [](qint32 Comando) {
        EseguiComandoFramework(Comando, MainForm ? MainForm->LParamMenuCorrente : 0);
    };
}

// The item's Descrizione holds what to open. A command with no item, or an item with nothing to
// open, is passed over in silence.
void ApriVoceMenuApps(qint32 Comando) {
    const TBarItem* voce = TrovaBarItem(ManagerPrincipale(), Comando);
    if (voce && !voce->Descrizione.isEmpty())
        ApriFile(voce->Descrizione);
}

// Does more than its name says: besides the title it sets the system folders and records the first
// use, the build and the update file's name in the configuration.
void ImpostaCaptionMainForm() {
    if (MainForm)
        MainForm->setWindowTitle(PrgConf.AppInfo.Titolo);
    // The title names the program in the main window alone: set as the application's display
    // name, the window manager would append it to every window's title.
    // The print-screen key is read by the main window itself from the user's settings.
    // The system folders of this platform in place of those of the original one.
    TPrgConfSysInfo& s = PrgConf.SysInfo;
    s.ProgramFilesDirectory = QStringLiteral("/usr/");
    s.SystemDirectory = QStringLiteral("/usr/bin/");
    s.WindowsDirectory = QStringLiteral("/etc/");
    // Qt gives the folder without a closing slash, which is added to match the three above.
    s.CommonDirectory =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QLatin1Char('/');
    QString primaVolta;
    LeggiFileConfigurazione(1, QStringLiteral("Globale"), QStringLiteral("FirstTime"), primaVolta, {});
    // Written once: later starts find a date and leave it, whereas the build below is replaced at
    // each start.
    if (primaVolta.isEmpty())
        ScriviFileConfigurazione(1, QStringLiteral("Globale"), QStringLiteral("FirstTime"),
                                 Oggi().toString(QStringLiteral("dd/MM/yyyy")));
    ScriviFileConfigurazione(1, QStringLiteral("Globale"), QStringLiteral("Versione"), PrgConf.AppInfo.Build);
    // The search ignores case but the text is cut from the address as written: "x/SetA.ini" stores
    // "SetA.ini". The first "set" found counts, wherever it stands, and without one the stored
    // News stays as it was.
    const int pos = PrgConf.UpgradeInfo.UrlFileIni.toLower().indexOf(QLatin1String("set"));
    if (pos >= 0)
        ScriviFileConfigurazione(1, QStringLiteral("Globale"), QStringLiteral("News"),
                                 PrgConf.UpgradeInfo.UrlFileIni.mid(pos));
}

void CreaMenuStrumenti() {
    TRibbonTab* tab = AddRibbonTab(QStringLiteral("Strumenti"), true, ManagerPrincipale());
    TRibbonToolbar* g = AddRibbonGroup(tab, QStringLiteral("Impostazioni"), true);
    AddBarButton(g, QStringLiteral("Modifica"), CMD_IMPOSTAZIONI, 9, true, false, false, 2, {});
    // The same two conditions under which CheckUpgrade does any work, so the group is not shown
    // when its search button would do nothing.
    if (!PrgConf.UpgradeInfo.Disabled && !PrgConf.UpgradeInfo.UrlFileIni.isEmpty()) {
        g = AddRibbonGroup(tab, QStringLiteral("Aggiornamenti"), true);
        AddBarButton(g, QStringLiteral("Ricerca"), CMD_RICERCA_AGGIORNAMENTI, 24, true, false, false, 2, {});
        AddBarButton(g, QStringLiteral("Apri cartella"), CMD_CARTELLA_AGGIORNAMENTI, ImmagineCartella, true,
                     false, false, 2, {});
    }
    g = AddRibbonGroup(tab, QStringLiteral("Aspetto"), true);
    TBarItem* tema = AddBarSubItem(g, QStringLiteral("Tema"), CMD_TEMA, 125, true, false, {});
    for (const auto& v : VociTema)
        AddBarButton(tema, QString::fromUtf8(v.Caption), v.Comando, -1, true, true, true, 2, {});
    // Comes last, once the theme items exist to be marked.
    SegnaTemaCorrente();
}

// The name depends on the program's Sigla and on the year: "ABC" leads to "/dwl/video/ABC_video_",
// then the year and ".txt". The result can be empty, which AddMenuVideo takes as no list.
QString IndirizzoListaVideo() {
    return IndirizzoSuServerAggiornamenti(QStringLiteral("/dwl/video/") + PrgConf.AppInfo.Sigla +
                                          QStringLiteral("_video_") + QString::fromLatin1(AnnoApplicazione) +
                                          QStringLiteral(".txt"));
}

// The menu is an extra: each missing piece (address, connection, text, sections, Home tab) ends
// the work without a message.
void AddMenuVideo() {
    try {
        const QString indirizzo = IndirizzoListaVideo();
        // The server of the list answers, rather than a public site: nothing else is contacted.
        if (indirizzo.isEmpty() || !VerificaConnessioneInternet(indirizzo))
            return;
        const QString testo = HTTPReadString(indirizzo);
        if (testo.isEmpty())
            return;
        const auto ini = StringToMemIniFile(testo);
        const QStringList sezioni = ini ? ini->ReadSections() : QStringList();
        TRibbonTab* home = TrovaRibbonTab(QStringLiteral("Home"), ManagerPrincipale());
        // Tested before the group is added, so that an empty "Formazione" group does not appear.
        if (sezioni.isEmpty() || !home)
            return;
        TRibbonToolbar* g = AddRibbonGroup(home, QStringLiteral("Formazione"), true);
        TBarItem* video = AddBarSubItem(g, QStringLiteral("Video"), 0, 100, true, false, {});
        for (int i = 0; i < sezioni.size(); ++i) {
            // The command follows the section's position in the list, so the same video can have
            // another number once the list changes.
            TBarItem* b = AddBarButton(video, ini->ReadString(sezioni[i], QStringLiteral("caption")),
                                       CMD_PRIMO_VIDEO + i, -1, true, true, true, 2,
                                       ini->ReadString(sezioni[i], QStringLiteral("descrizione")));
            if (b)
                b->Descrizione = ini->ReadString(sezioni[i], QStringLiteral("link"));
        }
    } catch (...) {
        SegnalaEccezione(QStringLiteral("AddMenuVideo"));
    }
}

// Rewrites the applications menu file when it is older than the running program. The semaphore is
// held from before the date is read until after saving, so that two workstations do not rebuild
// the file together.
void AggiornaFileMenuApp() {
    const QString nomeFile = PrgConf.Apps.FileNameMenu;
    try {
        if (!StartSemaforo(QStringLiteral("Lettura file: ") + nomeFile))
            return;
        // Declared only after the semaphore was obtained; its destructor gives it back on the
        // early return and on an exception too.
        struct TRilascio {
            ~TRilascio() { EndSemaforo(); }
        } rilascio;
        const QDate dataExe = QDate::fromString(PrgConf.AppInfo.UltimaModifica, QStringLiteral("dd/MM/yyyy"));
        TIniFile ini(nomeFile);
        const QDate scritta =
            QDate::fromString(ini.ReadString(QStringLiteral("$Globale"), QStringLiteral("DataUltModExe")),
                              QStringLiteral("dd/MM/yyyy"));
        // With a program dated the 10th, a file marked the 9th is rewritten, while one marked the
        // 10th or 11th stays: an older program does not undo a newer one's list. If the program's
        // own date cannot be read, a validly dated file stands.
        if (scritta.isValid() && (!dataExe.isValid() || scritta >= dataExe))
            return;
        // Emptied first, so that applications and groups dropped from the tables do not linger in
        // the file.
        ini.Clear();
        ini.WriteString(QStringLiteral("$Globale"), QStringLiteral("DataUltModExe"),
                        PrgConf.AppInfo.UltimaModifica);
        ini.WriteString(QStringLiteral("$Globale"), QStringLiteral("ExeName"), PrgConf.AppInfo.ExeName);
        // The outer loops fix the order and the inner one finds the application. A row number
        // missing from the table writes nothing and leaves a gap in the keys. The asterisk sets
        // group sections apart from the application sections below.
        for (const auto& g : GruppiApplicazioni)
            for (int i = 0; i < g.Righe.size(); ++i)
                for (const TApplicazione& a : ElencoApplicazioni())
                    if (a.Numero == g.Righe[i])
                        ini.WriteString(QStringLiteral("*") + QString::fromUtf8(g.Titolo),
                                        QString::number(i + 1), QString::fromLatin1(a.Sigla));
        // Each application gets its section, including one that no group lists.
        for (const TApplicazione& a : ElencoApplicazioni()) {
            const QString sezione = QString::fromLatin1(a.Sigla);
            ini.WriteString(sezione, QStringLiteral("Descr"), QString::fromUtf8(a.Titolo));
            ini.WriteString(sezione, QStringLiteral("ExeName"), QString::fromLatin1(a.NomeProgramma));
        }
        ini.Salva();
    } catch (...) {
        SegnalaEccezione(QStringLiteral("AggiornaFileMenuApp"));
    }
}

// Fills the shared record from fixed text alone, replacing what it held; telephone and fax share a
// single string.
void ImpostaCopyright() {
    TPrgConfCopyright& c = PrgConf.Copyright;
    c.CompanyName = QStringLiteral("Velmor");
    c.Azienda = QStringLiteral("Velmor Software S.r.l.");
    c.Indirizzo = QStringLiteral("Via dei Tigli, 12");
    c.Citta = QStringLiteral("40100 - Bologna (BO)");
    c.Telefono = QStringLiteral("Tel. 051 0000000 - Fax: 051 0000001");
    c.Email = QStringLiteral("E-mail: assistenza@velmor.example");
    c.Sito = QStringLiteral("https://www.velmor.example");
}

// Suggests extra backup folders until one is set or the user declines. The reminder is only
// switched off here, not on again, so removing the folders later does not bring it back by itself.
void SuggerimentoPercorsiBackup() {
    TPrgConfImpostazioni& imp = PrgConf.Impostazioni;
    if (!imp.ApplicazioneUtente.RicordaInfoBackup)
        return;
    // The four paths are numbered from 1, and a single one filled in is enough to end the
    // reminder.
    for (int i = 1; i <= 4; ++i)
        if (!imp.Globale.PathBackupSupp[i].isEmpty()) {
            imp.ApplicazioneUtente.RicordaInfoBackup = false;
            return;
        }
    // The folder as it is: on Linux its case is part of the name.
    const QString cartella = UniDB ? UniDB->GetDirectoryBackup() : QString();
    const bool nonRicordare = ViewMessaggio(
        {QStringLiteral("Per una migliore pianificazione dei backup"),
         QStringLiteral("si consiglia di inserire dei percorsi supplementari di backup."), QString(),
         QStringLiteral("Per inserirli aprire ") + PaginaImpostazioni(QStringLiteral("Backup e ripristino")) + u'.',
         QString(),
         QStringLiteral(
             "Suggerimento: sceglierli su un altro disco o cartella di rete, non in quella attuale: ") +
             cartella,
         QString()},
        {}, mtWarning, false, {}, QStringLiteral("Non ricordarmelo più"));
    if (nonRicordare)
        imp.ApplicazioneUtente.RicordaInfoBackup = false;
}
