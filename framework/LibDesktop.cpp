/*
 * Gathers the desktop services the program's windows call: finding and placing windows, asking the
 * user for files and text, starting and ending programs, reading and writing files, exporting a
 * view to a workbook, and drawing identifiers. Functions about the main window start from
 * GetMainForm, which may give null, and those about running programs start from one scan of /proc.
 * Questions to the user go through Risponditore. Where exceptions are caught they are reported on
 * the spot and the caller gets a neutral value such as empty, false or 0, so a result must be
 * tested rather than an exception awaited. Window functions need a running QApplication.
 */
#include "framework/LibDesktop.h"

#include "framework/LibCartelle.h"
#include "framework/LibEccezioni.h"
#include "framework/LibUtils.h"
#include "framework/LibUtilsFile.h"
#include "framework/LibWaitForm.h"
#include "platform/IniFile.h"
#include "platform/NumeriC.h"
#include "platform/Processi.h"
#include "platform/Risponditore.h"
#include "platform/Zip.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QScreen>
#include <QStatusBar>
#include <QTableView>
#include <QThread>
#include <QTreeView>
#include <QVBoxLayout>

#include <csignal>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <xlsxwriter.h>

namespace {

// Adds the slash only when it is missing; an empty folder would become "/", the root, so callers
// pass a folder that is set.
QString ConSeparatoreDesktop(const QString& Cartella) {
    return Cartella.endsWith(QLatin1Char('/')) ? Cartella : Cartella + QLatin1Char('/');
}

QList<QLabel*> PannelliStatusBar(QMainWindow* Main) {
    // Looked up among the children because QMainWindow::statusBar() would create a bar when there
    // is none. The labels come in child order, which is what the Index of SetTextStatusBar counts;
    // labels nested deeper in the bar are left out.
    QStatusBar* bar = Main ? Main->findChild<QStatusBar*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    return bar ? bar->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly) : QList<QLabel*>();
}

int AltezzaStatusBar(QMainWindow* Main) {
    QStatusBar* bar = Main->findChild<QStatusBar*>(QString(), Qt::FindDirectChildrenOnly);
    // A hidden bar takes no room, so it counts as 0. Main must not be null here, unlike in
    // PannelliStatusBar.
    return bar && bar->isVisible() ? bar->height() : 0;
}

// ---------------------------------------------------------------------------------------------
// Processes of this user, read from /proc
// ---------------------------------------------------------------------------------------------

struct TProcesso {
    pid_t Pid;
    QString Nome;          // executable file name
    QString NomeArgomento; // file name of argv[0]
};

QList<TProcesso> ProcessiDellUtente() {
    QList<TProcesso> r;
    const uid_t io = ::geteuid();
    for (const QString& voce : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool ok = false;
        const pid_t pid = pid_t(voce.toInt(&ok));
        // Entries of /proc that are not numbers are not processes. Leaving out this process keeps
        // TerminaProgramma from signalling the caller itself, and GetNumeroProcessi from counting
        // it.
        if (!ok || pid == ::getpid())
            continue;
        struct stat st {};
        const QByteArray cartella = "/proc/" + voce.toLatin1();
        // The owner of the process folder is the process's effective user. A failed stat means the
        // process ended after the folder was listed, so it is passed over.
        if (::stat(cartella.constData(), &st) != 0 || st.st_uid != io)
            continue;
        TProcesso p{
            pid, QFileInfo(QFile::symLinkTarget(QString::fromLatin1(cartella + "/exe"))).fileName(), {}};
        // Linux appends this mark to the link once the executable was removed or replaced on disk.
        // Without the cut, a program still running after its file was updated would no longer
        // match its name.
        p.Nome.remove(QLatin1String(" (deleted)"));
        // The arguments in cmdline are separated by zero bytes: "/usr/bin/foo", zero, "-x" gives
        // "foo". The file is empty for kernel threads.
        QFile cmd(QString::fromLatin1(cartella + "/cmdline"));
        if (cmd.open(QIODevice::ReadOnly))
            p.NomeArgomento =
                QFileInfo(QString::fromLocal8Bit(cmd.readAll().split('\0').value(0))).fileName();
        if (p.Nome.isEmpty() && p.NomeArgomento.isEmpty())
            continue; // kernel threads and processes that ended meanwhile
        r << p;
    }
    return r;
}

bool StessoNome(const TProcesso& P, const QString& Nome, Qt::CaseSensitivity Cs) {
    // Either name is enough, since a program started through a link can carry in argv[0] a name
    // other than that of its executable.
    return P.Nome.compare(Nome, Cs) == 0 || P.NomeArgomento.compare(Nome, Cs) == 0;
}

// ---------------------------------------------------------------------------------------------
// Identifiers
// ---------------------------------------------------------------------------------------------

// Drawn from the process-wide generator (seeded once); identifiers already given in this run are
// drawn again, so two calls close together never yield the same one.
QString GeneraId(const char* Prefisso) {
    static std::mutex m;
    static std::set<QString> dati;
    // Held through the whole draw, so that two threads cannot both find the same identifier free.
    // The set is shared by the prefixes and grows until the program ends.
    std::lock_guard g(m);
    for (;;) {
        QString id = QLatin1String(Prefisso);
        // The bound is excluded, so each digit runs from 0 to 8 and a prefix has 9 to the 7th,
        // 4,782,969 identifiers.
        for (int i = 0; i < 7; ++i)
            id += QChar(u'0' + QRandomGenerator::global()->bounded(9));
        if (dati.insert(id).second)
            return id;
    }
}

// The instruction booklets by index; only this model's entries are named.
const char* const IstruzioniPdf[35] = {"",
                                       "",
                                       "",
                                       "",
                                       "",
                                       "",
                                       "",
                                       "",
                                       "",
                                       "",
                                       "ZOV-2025-istr-1.pdf",
                                       "ZOV-2025-istr-2.pdf",
                                       "ZOV-2025-istr-3.pdf",
                                       "ZOV-2025-indicatori.PDF",
                                       "",
                                       "",
                                       "",
                                       "",
                                       "",
                                       "",
                                       "",
                                       "",
                                       "",
                                       "",
                                       "",
                                       "",
                                       "",
                                       "",
                                       "",
                                       "",
                                       "",
                                       "",
                                       "",
                                       "",
                                       ""};

} // namespace

// ---------------------------------------------------------------------------------------------
// Main window and windows
// ---------------------------------------------------------------------------------------------

QMainWindow* GetMainForm() {
    // The object name decides, so another QMainWindow is passed over. Null until the main window
    // exists under that name; callers must test for it.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* m = qobject_cast<QMainWindow*>(w); m && m->objectName() == QLatin1String("MainForm"))
            return m;
    return nullptr;
}

void SetTextStatusBar(int Index, const QString& Testo, int Larghezza, int ImageIndex) {
    Q_UNUSED(ImageIndex);
    try {
        const QList<QLabel*> pannelli = PannelliStatusBar(GetMainForm());
        // Covers a missing main window or bar as well, because the list of panels is then empty.
        if (Index < 0 || Index >= pannelli.size())
            return;
        QLabel* p = pannelli[Index];
        // An empty text collapses the panel, so the bar shows no gap; the next text that is not
        // empty shows it again.
        if (Testo.isEmpty()) {
            p->clear();
            p->setFixedWidth(0);
            p->hide();
            return;
        }
        p->show();
        p->setText(Testo);
        // Without a given width the panel fits its text plus 5 pixels: a text of 80 pixels makes
        // it 85 wide.
        p->setFixedWidth(Larghezza > 0 ? Larghezza : p->fontMetrics().horizontalAdvance(Testo) + 5);
        // Painted at once, so that the text is seen even when the caller goes on working without
        // returning to the event loop.
        p->repaint();
    } catch (...) {
        SegnalaEccezione(QStringLiteral("SetTextStatusBar"));
    }
}

void AdattaFormAMainForm(QWidget* Form, bool AdattaAltezza, bool AdattaLarghezza) {
    if (!Form)
        return;
    QMainWindow* main = GetMainForm();
    if (!main)
        return;
    // A direction that is not asked for keeps its present position and size.
    QRect g = Form->geometry();
    const int ribbon = main->menuWidget() ? main->menuWidget()->height() : 0;
    const int barra = AltezzaStatusBar(main);
    if (AdattaLarghezza) {
        // Moving the left edge leaves the right one in place and so changes the width; the width
        // must therefore be set after it. A main window 1000 pixels wide gives left 30 and width
        // 940.
        g.setLeft(30);
        g.setWidth(main->width() - 60);
    }
    if (AdattaAltezza) {
        // With a main window 800 high, a ribbon of 120 and a bar of 25, the top is 125 and the
        // height 625: the form ends at 750, 25 pixels above the status bar.
        g.moveTop(ribbon + 5);
        g.setHeight(main->height() - ribbon - 30 - barra);
    }
    Form->setGeometry(g);
}

QString GetIntestazioneMainForm() {
    QMainWindow* main = GetMainForm();
    QLabel* l = main ? main->findChild<QLabel*>(QStringLiteral("LabelHeader")) : nullptr;
    return l ? l->text() : QString();
}

void PortaInPrimoPiano(QWidget* Wnd) {
    if (Wnd) {
        // Raising changes the stacking order and activating asks for the keyboard focus; neither
        // does the other's part.
        Wnd->raise();
        Wnd->activateWindow();
    }
}

void CentraFinestra(QWidget* Wnd) {
    if (!Wnd)
        return;
    // Picks the screen the user is working on: that of the active window, else that of the main
    // window, else the primary one. The window is centred on that screen, not on the reference
    // window.
    QWidget* rif = QApplication::activeWindow() ? QApplication::activeWindow() : GetMainForm();
    QScreen* s = rif && rif->screen() ? rif->screen() : QGuiApplication::primaryScreen();
    if (!s)
        return;
    const QRect area = s->availableGeometry();
    const QSize dim = Wnd->frameSize();
    // Half of the free width goes to the left, but a third of the free height goes above, so the
    // window sits a little high. On an area of 1920 x 1080 at the origin, a window of 720 x 480
    // lands at 600, 200.
    Wnd->move(area.left() + (area.width() - dim.width()) / 2,
              area.top() + (area.height() - dim.height()) / 3);
}

QString GetClasseFinestra(const QWidget* Wnd) {
    // The name is the one Qt's meta-object knows: a class without Q_OBJECT shows its nearest base
    // that has it. It is cut to 260 characters.
    return Wnd ? QString::fromLatin1(Wnd->metaObject()->className()).left(260) : QString();
}

QString GetNomeExeDaFinestra(const QWidget* Wnd) {
    // Widgets belong to this process, so the answer is its own executable whichever window is
    // passed; a null one gives an empty name.
    return Wnd ? QFileInfo(QCoreApplication::applicationFilePath()).fileName() : QString();
}

QWidget* CercaFinestra(const QString& Titolo, int Tentativi, const QString& Classe) {
    // Searches this application's top-level windows, hidden ones included. The title matches when
    // its first 255 characters contain Titolo, with case counting; an empty Titolo fits any title.
    // With no attempts the answer is null without a search.
    for (int i = 0; i < Tentativi; ++i) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->windowTitle().left(255).contains(Titolo) &&
                (Classe.isEmpty() || GetClasseFinestra(w).compare(Classe, Qt::CaseInsensitive) == 0))
                return w;
        // Each vain attempt sleeps 100 ms, so 20 attempts take about 2 seconds. The events are run
        // afterwards so that a window being opened can appear; their handlers may run in the
        // middle of the caller's work.
        QThread::msleep(100);
        QCoreApplication::processEvents();
    }
    return nullptr;
}

QWidget* CercaFinestraDaExe(const QString& NomeExe) {
    // Only this program's own windows can be returned, so any other name gives null. NomeExe is
    // compared whole and must be a bare file name.
    if (QFileInfo(QCoreApplication::applicationFilePath()).fileName().compare(NomeExe, Qt::CaseInsensitive) !=
        0)
        return nullptr;
    const QWidgetList w = QApplication::topLevelWidgets();
    return w.isEmpty() ? nullptr : w.first();
}

int GetDPIVideo() {
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? qRound(s->logicalDotsPerInchX()) : -1;
}

int GetAltezzaCarattereIcone() {
    // The size in pixels is returned negated: a font of 13 pixels gives -13.
    return -QFontInfo(QApplication::font()).pixelSize();
}

// ---------------------------------------------------------------------------------------------
// Pickers and dialogs
// ---------------------------------------------------------------------------------------------

QString GetSelDirectory(const QString& Cartella, const QString& Titolo) {
    try {
        QString r = Risponditore().SceltaCartella(Titolo, Cartella).trimmed();
        // A cancelled choice and a path that is no folder give the same empty answer.
        if (r.isEmpty() || !QFileInfo(r).isDir())
            return {};
        // Surplus slashes go before one is put back: "/a/b//" becomes "/a/b/". The size test keeps
        // the root "/" from being emptied.
        while (r.size() > 1 && r.endsWith(QLatin1Char('/')))
            r.chop(1);
        return ConSeparatoreDesktop(r);
    } catch (...) {
        SegnalaEccezione(QStringLiteral("GetSelDirectory"));
        return {};
    }
}

QString GetSelFile(const QString& Titolo) {
    try {
        TRichiestaFile f;
        f.Titolo = Titolo;
        const QString r = Risponditore().SceltaFile(f);
        // Cancelling, a missing file and a folder all come back as an empty name, so a name that
        // is returned was an existing file at that moment.
        return !r.isEmpty() && QFileInfo(r).isFile() ? r : QString();
    } catch (...) {
        SegnalaEccezione(QStringLiteral("GetSelFile"));
        return {};
    }
}

QString GetSelFileFilter(const QString& Filtro, const QString& Titolo, const QString& CartellaIniziale) {
    try {
        TRichiestaFile f;
        f.Titolo = Titolo;
        f.Filtro = Filtro;
        f.Cartella = CartellaIniziale;
        const QString r = Risponditore().SceltaFile(f);
        return !r.isEmpty() && QFileInfo(r).isFile() ? r : QString();
    } catch (...) {
        SegnalaEccezione(QStringLiteral("GetSelFileFilter"));
        return {};
    }
}

TInputMessaggioForm::TInputMessaggioForm(QWidget* Parent) : QDialog(Parent) {
    setObjectName(QStringLiteral("InputMessaggioForm"));
    LabelIstruzione = new QLabel(this);
    LabelContenuto = new QLabel(this);
    LabelContenuto->setWordWrap(true);
    EditInput = new QComboBox(this);
    EditInput->setEditable(true);
    LabelPiede = new QLabel(this);
    auto* l = new QVBoxLayout(this);
    l->addWidget(LabelIstruzione);
    l->addWidget(LabelContenuto);
    l->addWidget(EditInput);
    l->addWidget(LabelPiede);
    // The row for the buttons must stay the last item of the layout: ViewInputMessaggio finds it
    // by that position and casts it without a check.
    l->addLayout(new QHBoxLayout);
}

int ViewInputMessaggio(const QString& Contenuto, const QString& Titolo, QString& Testo, quint8 TipoInput,
                       const QStringList& Voci, quint8 Tipo, const QList<int>& Pulsanti, int PulsanteDefault,
                       const QStringList& Didascalie, const QString& Piede) {
    Q_UNUSED(TipoInput);
    // The two tables run in parallel and are indexed by the button code, 0 to 9: code 3 is
    // labelled "&Annulla" and returns 2, code 0 is "&Si" and returns 6. An entry added to one
    // needs its partner in the other, and the range tests below must follow.
    static const char* const didascalie[] = {"&Si",      "&No",     "&OK",    "&Annulla",   "A&bort",
                                             "&Riprova", "&Ignora", "&Tutti", "No a tutti", "Si a tutti"};
    static const int risultati[] = {6, 7, 1, 2, 3, 4, 5, 12, 13, 14};
    try {
        TInputMessaggioForm f(QApplication::activeWindow());
        f.setWindowTitle(Titolo.isEmpty() ? PrgConf.AppInfo.Titolo : Titolo);
        f.LabelIstruzione->setText(Tipo <= 3 ? IntestazioneTipoMessaggio(TMsgDlgType(Tipo)) : QString());
        // Without a heading or a footer the window shows no empty line in their place.
        f.LabelIstruzione->setHidden(f.LabelIstruzione->text().isEmpty());
        f.LabelContenuto->setText(Contenuto);
        f.EditInput->addItems(Voci);
        f.EditInput->setCurrentText(Testo);
        f.LabelPiede->setText(Piede);
        f.LabelPiede->setHidden(Piede.isEmpty());
        auto* riga = static_cast<QHBoxLayout*>(f.layout()->itemAt(f.layout()->count() - 1)->layout());
        for (int codice : Pulsanti) {
            if (codice < 0 || codice > 9)
                continue;
            // Counts the buttons made so far, so captions go to the valid codes in order: with
            // codes 12 and 0 and the caption "Vai", code 12 is skipped and button 0 is labelled
            // "Vai".
            const int i = int(f.Pulsanti.size());
            auto* b = new QPushButton(
                i < Didascalie.size() ? Didascalie[i] : QString::fromLatin1(didascalie[codice]), &f);
            const int risultato = risultati[codice];
            // The result is captured by value because it changes at each turn of the loop; the
            // dialog can be captured by reference since it outlives its buttons.
            QObject::connect(b, &QPushButton::clicked, &f, [&f, risultato] { f.done(risultato); });
            // PulsanteDefault is a button code, not a position in the row.
            b->setDefault(codice == PulsanteDefault);
            riga->addWidget(b);
            f.Pulsanti << b;
        }
        const int r = Risponditore().EseguiFinestra(f);
        // Testo is written only when the result belongs to one of the buttons asked for. Any other
        // way out returns 0 and leaves the caller's text as it was.
        for (int codice : Pulsanti)
            if (codice >= 0 && codice <= 9 && risultati[codice] == r) {
                Testo = f.EditInput->currentText();
                return r;
            }
        return 0;
    } catch (...) {
        SegnalaEccezione(QStringLiteral("ViewInputMessaggio"));
        return 0;
    }
}

TNoteForm::TNoteForm(QWidget* Parent) : QDialog(Parent) {
    setObjectName(QStringLiteral("NoteForm"));
    setWindowTitle(QStringLiteral("Appunti"));
    MemoDich = new QPlainTextEdit(this);
    MemoDich->setLineWrapMode(QPlainTextEdit::NoWrap);
    auto* l = new QVBoxLayout(this);
    l->addWidget(new QLabel(QStringLiteral("Azioni"), this));
    l->addWidget(MemoDich);
    resize(708, 545);
    // Comes after the resize, since centring works from the size the window has at that moment.
    CentraFinestra(this);
}

QString OpenNoteForm(const QString& Testo) {
    try {
        TNoteForm f(QApplication::activeWindow());
        f.MemoDich->setPlainText(Testo);
        Risponditore().EseguiFinestra(f);
        // The text is taken whatever way the window was closed, so there is no cancelling: edits
        // come back in every case but an exception, which returns the text passed in.
        return f.MemoDich->toPlainText();
    } catch (...) {
        ViewMessaggioStr(QStringLiteral("NoteForm"), QString(), mtInformation);
        return Testo;
    }
}

// ---------------------------------------------------------------------------------------------
// Programs and processes
// ---------------------------------------------------------------------------------------------

bool RunPrgAndWait(const QString& NomeFile, const QString& Parametri, int Millisecondi, int ShowWindow) {
    Q_UNUSED(ShowWindow);
    // Owned by the application until it ends, so a program that outlives the wait keeps running.
    auto* p = new QProcess(qApp);
    // Connected before the start, so that the end of even a very short program is not missed. From
    // then on the object may vanish once events run, and must not be used after this function
    // returns.
    QObject::connect(p, &QProcess::finished, p, &QObject::deleteLater);
    p->setWorkingDirectory(QFileInfo(NomeFile).absolutePath());
    // The program's output goes to this program's own channels, so nobody has to read it and it
    // cannot stall on a full pipe.
    p->setProcessChannelMode(QProcess::ForwardedChannels);
    p->start(NomeFile, DividiRigaComando(Parametri));
    if (!p->waitForStarted(-1)) {
        ViewMessaggio({QStringLiteral("Impossibile eseguire il programma"),
                       QStringLiteral("Applicazione: ") + NomeFile,
                       QStringLiteral("Errore: ") + p->errorString()},
                      QString(), mtError);
        // QProcess does not emit finished for a program that never started, so the deletion
        // connected above would not come.
        delete p;
        return false;
    }
    QString errore;
    // A negative wait counts as 0, whereas QProcess itself would take -1 as waiting without limit.
    if (!p->waitForFinished(std::max(Millisecondi, 0))) {
        // The state tells a failed wait from one that ran out of time. The error text is copied
        // here, before the message is shown, while the object surely exists.
        if (p->state() == QProcess::NotRunning)
            errore = QStringLiteral("Errore: WAIT_FAILED (") + p->errorString() + QLatin1Char(')');
        else
            errore = QStringLiteral("Errore: WAIT_TIMEOUT");
    }
    if (!errore.isEmpty()) {
        ViewMessaggio({QStringLiteral("Impossibile creare il processo"),
                       QStringLiteral("Applicazione: ") + NomeFile, errore},
                      QString(), mtError);
        return false;
    }
    // True means that the program ended within the wait; its exit code is not looked at.
    return true;
}

bool ShellExecuteAndWait(QWidget* Wnd, const QString& NomeFile, const QString& Parametri, int ShowCmd) {
    Q_UNUSED(Wnd);
    Q_UNUSED(ShowCmd);
    const QFileInfo fi(NomeFile);
    QProcess p;
    // An executable file is run with its parameters. Anything else is a document: it goes to the
    // desktop's default program through xdg-open, and Parametri is not used.
    if (fi.isFile() && fi.isExecutable())
        p.start(fi.absoluteFilePath(), DividiRigaComando(Parametri));
    else
        p.start(QStringLiteral("xdg-open"), {fi.absoluteFilePath()});
    if (!fi.exists() || !p.waitForStarted(-1)) {
        ViewMessaggio({QStringLiteral("Impossibile eseguire il programma"),
                       QStringLiteral("Applicazione: ") + NomeFile,
                       QStringLiteral("Errore: ") +
                           (fi.exists() ? p.errorString() : QStringLiteral("File non trovato"))},
                      QString(), mtError);
        return false;
    }
    // No time limit, and the calling thread is blocked meanwhile. For a document the wait is for
    // xdg-open itself. The exit code does not change the answer.
    p.waitForFinished(-1);
    return true;
}

bool TerminaProgramma(const QString& NomeExe) {
    const QString nome = QFileInfo(NomeExe).fileName();
    bool ok = true;
    QList<pid_t> chiesti;
    for (const TProcesso& p : ProcessiDellUtente())
        if (StessoNome(p, nome, Qt::CaseSensitive)) {
            // First a polite request, so the program can close its files. ESRCH means it ended
            // between the scan and the signal, which is the outcome wanted and no failure; a
            // refusal makes the answer false, but the other processes are still handled. With no
            // match at all the answer is true.
            if (::kill(p.Pid, SIGTERM) == 0)
                chiesti << p.Pid;
            else if (errno != ESRCH)
                ok = false;
        }
    // Those that did not close at once are forced to end.
    for (int i = 0; i < 10 && !chiesti.isEmpty(); ++i) {
        // Ten rounds with a pause of 10 ms give the programs about 100 ms to close; the loop stops
        // as soon as none is left.
        chiesti.removeIf([](pid_t p) { return !ProcessoVivo(p); });
        if (!chiesti.isEmpty())
            QThread::msleep(10);
    }
    // Whatever is left did not react to SIGTERM; SIGKILL cannot be caught or ignored.
    for (pid_t p : chiesti)
        if (::kill(p, SIGKILL) != 0 && errno != ESRCH)
            ok = false;
    return ok;
}

bool IsProgrammaAttivo(const QString& NomeExe) {
    // NomeExe is compared as given and with case counting, so it must be a bare file name. The
    // second test drops a process that ended after the scan.
    for (const TProcesso& p : ProcessiDellUtente())
        if (StessoNome(p, NomeExe, Qt::CaseSensitive) && ProcessoVivo(p.Pid))
            return true;
    return false;
}

int GetNumeroProcessi(const QString& NomeExe) {
    int n = 0;
    // Takes the file name out of a path and ignores case. This process is not in the scan: with
    // two other copies running the answer is 2.
    for (const TProcesso& p : ProcessiDellUtente())
        if (StessoNome(p, QFileInfo(NomeExe).fileName(), Qt::CaseInsensitive) && ProcessoVivo(p.Pid))
            ++n;
    return n;
}

QString GetProgrammaAssociato(const QString& NomeFile) {
    const QString estensione = QFileInfo(NomeFile).suffix();
    if (estensione.isEmpty())
        return {};
    // Two steps, as in the Windows registry: the extension's key names a class, and the class's
    // key holds the command that opens it. Either one missing gives an empty answer.
    const QString classe =
        ReadRegString(HKEY_CLASSES_ROOT, QLatin1Char('.') + estensione, QString(), QString(), true);
    if (classe.isEmpty())
        return {};
    QString comando = ReadRegString(HKEY_CLASSES_ROOT, classe + QStringLiteral("\\Shell\\Open\\Command"),
                                    QString(), QString(), true);
    // The quoted command "C:\App\Reader.exe" "%1" loses its quotes and outer blanks here. Its last
    // dot then starts ".exe", cut at the first blank, and the text up to the end of that extension
    // is returned: C:\App\Reader.exe.
    comando.replace(QLatin1Char('"'), QLatin1Char(' '));
    comando = comando.trimmed();
    // Cut right after the program's own extension: the text from the last '.' up to its first blank.
    const qsizetype punto = comando.lastIndexOf(QLatin1Char('.'));
    if (punto < 0)
        return {};
    QString ext = comando.mid(punto);
    if (const qsizetype blank = ext.indexOf(QLatin1Char(' ')); blank >= 0)
        ext.truncate(blank);
    const qsizetype p = comando.indexOf(ext, 0, Qt::CaseInsensitive);
    return comando.left(p + ext.size());
}

// ---------------------------------------------------------------------------------------------
// Files
// ---------------------------------------------------------------------------------------------

bool GetInfoBuild(const QString& NomeFile, TBuildWord& Build) {
    // Zeroed first, so on a false answer the caller finds four zeros and no earlier version.
    Build = {};
    const QStringList parti = GetInfoBuild(NomeFile).split(QLatin1Char('.'));
    if (parti.size() != 4)
        return false;
    Build = {quint16(parti[0].toUInt()), quint16(parti[1].toUInt()), quint16(parti[2].toUInt()),
             quint16(parti[3].toUInt())};
    return true;
}

QDateTime GetDataUltimaModifica(const QString& NomeFile) {
    try {
        const QFileInfo fi(NomeFile);
        // A missing file is an error that gets reported here; GetDataFile answers the same case
        // silently with an invalid date.
        if (!fi.exists())
            RaiseEccezione(QStringLiteral("File non trovato"), QStringLiteral("GetDataUltimaModifica"));
        return fi.lastModified().toLocalTime();
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("GetDataUltimaModifica"),
                                  {QStringLiteral("Nome file: ") + NomeFile});
        return {};
    }
}

QDateTime GetDataFile(const QString& NomeFile) {
    const QFileInfo fi(NomeFile);
    return fi.exists() ? fi.lastModified().toLocalTime() : QDateTime();
}

QStringList GetListaFile(const QString& Maschera) {
    const QFileInfo fi(Maschera);
    return VociCartella(fi.path(), {fi.fileName()});
}

bool AnsiStringToFile(const QString& NomeFile, const QByteArray& Dati) {
    try {
        if (VerificaFileInUso(NomeFile))
            return false;
        // QSaveFile writes to a temporary file and puts it in place at commit. If a step fails, an
        // existing file keeps its old content. The commit must come last, once the number of bytes
        // written is confirmed.
        QSaveFile f(NomeFile);
        if (!f.open(QIODevice::WriteOnly) || f.write(Dati) != Dati.size() || !f.commit())
            RaiseEccezione(f.errorString(), QStringLiteral("AnsiStringToFile"));
        return true;
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("AnsiStringToFile"),
                                  {QStringLiteral("NomeFile: ") + NomeFile});
        return false;
    }
}

QByteArray FileToAnsiString(const QString& NomeFile) {
    try {
        // An empty answer stands for a file in use, a failed read and an empty file alike; of
        // these, the failed read is reported.
        if (IsFileInUse(NomeFile))
            return {};
        QFile f(NomeFile);
        if (!f.open(QIODevice::ReadOnly))
            RaiseEccezione(f.errorString(), QStringLiteral("FileToAnsiString"));
        return f.readAll();
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("FileToAnsiString"),
                                  {QStringLiteral("NomeFile: ") + NomeFile});
        return {};
    }
}

void SetMemIniFile(TIniFile* IniFile, const QString& Testo) {
    try {
        if (IniFile)
            IniFile->CaricaDaTesto(Testo);
    } catch (...) {
        SegnalaEccezione(QStringLiteral("SetMemIniFile"));
    }
}

bool DecomprimiFile(const QString& NomeFileZip, const QString& Cartella) {
    ImpostaCursore(Qt::WaitCursor);
    try {
        QString errore;
        if (!EstraiZip(NomeFileZip, Cartella, errore))
            RaiseEccezione(errore, QStringLiteral("DecomprimiFile"));
        RipristinaCursore();
        return true;
    } catch (...) {
        // The cursor is restored on both ways out, and here before the report, so that the message
        // does not appear under a waiting cursor.
        RipristinaCursore();
        SegnalaEccezioneParametri(
            QStringLiteral("DecomprimiFile"),
            {QStringLiteral("Nome file: ") + NomeFileZip, QStringLiteral("Nome cartella: ") + Cartella});
        return false;
    }
}

// ---------------------------------------------------------------------------------------------
// Documents and printers
// ---------------------------------------------------------------------------------------------

QString GetFileIstruzioniPdf(quint8 Indice) {
    // The bound is the size of the table and must follow it. An empty entry means no booklet, so
    // the folder is never returned by itself.
    if (Indice >= 35 || !*IstruzioniPdf[Indice])
        return {};
    return PrgConf.Dirs.PdfManuali + QLatin1String(IstruzioniPdf[Indice]);
}

QString GetFilePdfAggiuntivo(quint8 Indice) {
    Q_UNUSED(Indice);
    return {};
}

bool ColonnaNascosta(const QAbstractItemView* Vista, int Colonna) {
    if (auto* t = qobject_cast<const QTableView*>(Vista))
        return t->isColumnHidden(Colonna);
    if (auto* t = qobject_cast<const QTreeView*>(Vista))
        return t->isColumnHidden(Colonna);
    // Other kinds of view have no column hiding to ask about, so their columns count as visible.
    return false;
}

namespace {

// Rows in display order, children right after their parent (the whole tree expanded).
void RigheModello(const QAbstractItemModel* Modello, const QModelIndex& Padre, QList<QModelIndex>& Righe) {
    for (int r = 0; r < Modello->rowCount(Padre); ++r) {
        // Column 0 stands for the whole row and carries its children. With A holding a1 and a2,
        // followed by B, the order is A, a1, a2, B. A model that loads its rows on demand gives
        // those loaded so far.
        const QModelIndex i = Modello->index(r, 0, Padre);
        Righe << i;
        if (Modello->hasChildren(i))
            RigheModello(Modello, i, Righe);
    }
}

// The formats the cells take: amounts with thousands and two decimals, dates as the program shows
// them (the workbook's own date values, so that they sort and compute).
struct TFormatiCelle {
    // The formats belong to the workbook, which frees them when it is closed; they must not be
    // used after that, nor with another workbook.
    explicit TFormatiCelle(lxw_workbook* Libro)
        : Importo(workbook_add_format(Libro)), Data(workbook_add_format(Libro)), DataOra(workbook_add_format(Libro)) {
        format_set_num_format(Importo, "#,##0.00");
        format_set_num_format(Data, "dd/mm/yyyy");
        format_set_num_format(DataOra, "dd/mm/yyyy hh:mm");
    }
    lxw_format* Importo;
    lxw_format* Data;
    lxw_format* DataOra;
};

lxw_datetime DataExcel(const QDate& Data, const QTime& Ora = QTime(0, 0)) {
    return {Data.year(), Data.month(), Data.day(), Ora.hour(), Ora.minute(), double(Ora.second())};
}

lxw_error ScriviCella(lxw_worksheet* Foglio, lxw_row_t Riga, lxw_col_t Colonna, const QModelIndex& Cella,
                      const TFormatiCelle& Formati) {
    const QVariant memorizzato = Cella.data(RuoloValoreEsportato);
    // The value stored for export wins over the displayed text, so an amount reaches the sheet as
    // a number rather than as a formatted string. Without one, the display value is used.
    const QVariant Valore = memorizzato.isValid() && !memorizzato.isNull() ? memorizzato : Cella.data();
    switch (Valore.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        // Whole numbers take no format, so codes and counts stay without decimals: 1234 remains
        // 1234, while the double 1234.5 below is shown with thousands and two decimals.
        return worksheet_write_number(Foglio, Riga, Colonna, Valore.toDouble(), nullptr);
    case QMetaType::Double:
    case QMetaType::Float:
        return worksheet_write_number(Foglio, Riga, Colonna, Valore.toDouble(), Formati.Importo);
    case QMetaType::QDate: {
        // An invalid date leaves the cell empty and is no error; an error code here would stop the
        // whole export.
        if (!Valore.toDate().isValid())
            return LXW_NO_ERROR;
        lxw_datetime d = DataExcel(Valore.toDate());
        return worksheet_write_datetime(Foglio, Riga, Colonna, &d, Formati.Data);
    }
    case QMetaType::QDateTime: {
        const QDateTime t = Valore.toDateTime();
        if (!t.isValid())
            return LXW_NO_ERROR;
        lxw_datetime d = DataExcel(t.date(), t.time());
        return worksheet_write_datetime(Foglio, Riga, Colonna, &d, Formati.DataOra);
    }
    default:
        // Empty values write no cell. The rest goes in as text, so a string of digits keeps its
        // leading zeros.
        if (!Valore.isValid() || Valore.toString().isEmpty())
            return LXW_NO_ERROR;
        return worksheet_write_string(Foglio, Riga, Colonna, Valore.toString().toUtf8().constData(), nullptr);
    }
}

} // namespace

bool EsportaVistaInXLSX(const QAbstractItemView* Vista, const QString& NomeFile, QString& Errore,
                        bool TutteLeRighe) {
    Errore.clear();
    const QAbstractItemModel* m = Vista ? Vista->model() : nullptr;
    if (!m) {
        Errore = QStringLiteral("Nessun dato da esportare");
        return false;
    }
    // Held for its scope: it lives until after workbook_close, where libxlsxwriter turns the
    // numbers into the text of the file.
    const TNumeriC NumeriC;
    const QByteArray nome = QFile::encodeName(NomeFile);
    lxw_workbook* libro = workbook_new(nome.constData());
    if (!libro) {
        Errore = QStringLiteral("Impossibile creare il file");
        return false;
    }
    lxw_worksheet* foglio = workbook_add_worksheet(libro, nullptr);
    lxw_format* grassetto = workbook_add_format(libro);
    format_set_bold(grassetto);
    const TFormatiCelle formati(libro);
    // Model columns to export, in model order whatever the order on screen. The position in the
    // list is the column in the sheet: with column 1 of three hidden, sheet columns 0 and 1 hold
    // model columns 0 and 2.
    QList<int> colonne;
    for (int c = 0; c < m->columnCount(); ++c)
        if (!ColonnaNascosta(Vista, c))
            colonne << c;
    lxw_error e = LXW_NO_ERROR;
    for (qsizetype i = 0; i < colonne.size() && e == LXW_NO_ERROR; ++i)
        e = worksheet_write_string(foglio, 0, lxw_col_t(i),
                                   m->headerData(colonne[i], Qt::Horizontal).toString().toUtf8().constData(),
                                   grassetto);
    QList<QModelIndex> righe;
    RigheModello(m, QModelIndex(), righe);
    if (!TutteLeRighe) {
        const QItemSelectionModel* selezione = Vista->selectionModel();
        // A row counts as selected when the whole of it is, not a single cell. A view without a
        // selection model leaves the headings alone in the sheet.
        righe.removeIf([&](const QModelIndex& i) {
            return !selezione || !selezione->isRowSelected(i.row(), i.parent());
        });
    }
    for (qsizetype r = 0; r < righe.size() && e == LXW_NO_ERROR; ++r)
        for (qsizetype i = 0; i < colonne.size() && e == LXW_NO_ERROR; ++i)
            e = ScriviCella(foglio, lxw_row_t(r + 1), lxw_col_t(i), righe[r].siblingAtColumn(colonne[i]), formati);
    // Called after a failure too, because closing is what frees the workbook. The first error is
    // the one kept, since it explains the others.
    const lxw_error chiusura = workbook_close(libro);
    if (e == LXW_NO_ERROR)
        e = chiusura;
    if (e != LXW_NO_ERROR) {
        Errore = QString::fromUtf8(lxw_strerror(e));
        // Removes what closing may have written, so that a failed export leaves no partial
        // workbook.
        QFile::remove(NomeFile);
        return false;
    }
    return true;
}

void EsprtaInXLS(QAbstractItemView* Vista, const QString& NomeFile, bool TutteLeRighe) {
    // Declared outside the try so that the report in the catch can name the file; it first holds
    // the suggested name and then the user's choice.
    QString nome = NomeFile.isEmpty() ? QStringLiteral("Esporta.xlsx") : NomeFile;
    try {
        TRichiestaFile r;
        r.Cartella = PrgConf.Dirs.Documenti;
        r.NomeFile = nome;
        r.Filtro = QStringLiteral("Microsoft Excel (*.xlsx)|*.xlsx");
        r.Salva = true;
        nome = Risponditore().SceltaFile(r);
        if (nome.isEmpty())
            return;
        if (QFileInfo(nome).suffix().isEmpty())
            nome += QStringLiteral(".xlsx");
        if (QFileInfo::exists(nome))
            SafeDeleteFile(nome);
        TWaitForm* attesa =
            CreateWaitForm(QStringLiteral("Esportazione dati in formato Microsoft Excel in corso..."));
        SetTextWaitForm(attesa, 2, QStringLiteral("Nome file XLS: ") + nome);
        QString errore;
        const bool ok = EsportaVistaInXLSX(Vista, nome, errore, TutteLeRighe);
        // The wait window is closed before the result is judged, so it does not stay open behind
        // the error report or the question.
        FreeWaitForm(attesa);
        if (!ok)
            RaiseEccezione(errore, QStringLiteral("EsprtaInXLS"));
        if (ViewQueryMessaggioStr(QStringLiteral("Vuoi aprire il file: ") + nome, QString(), mtConfirmation,
                                  {mbYes, mbNo}, mbYes) == mrYes)
            ApriDocumentoSalvato(nome);
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("EsprtaInXLS"), {QStringLiteral("Nome file: ") + nome});
    }
}

void CopiaTestoNegliAppunti(const QString& Testo) {
    if (QClipboard* c = QGuiApplication::clipboard()) {
        c->clear();
        c->setText(Testo);
    }
}

QString GetStampantePredefinita(const QString& Default) {
    // With no printer installed there is nothing to ask about, and the caller's default is
    // returned.
    if (QPrinterInfo::availablePrinterNames().isEmpty())
        return Default;
    const QString nome = QPrinterInfo::defaultPrinterName();
    // Keeps the part before the first comma: "Ufficio,raw" gives "Ufficio", and a name without a
    // comma stays whole.
    return nome.left(nome.indexOf(QLatin1Char(',')) < 0 ? nome.size() : nome.indexOf(QLatin1Char(',')));
}

bool IsDuplexSupportato() {
    if (QPrinterInfo::availablePrinterNames().isEmpty())
        return false;
    const QList<QPrinter::DuplexMode> m = QPrinterInfo::defaultPrinter().supportedDuplexModes();
    // One mode is enough: long side, short side or automatic.
    return m.contains(QPrinter::DuplexLongSide) || m.contains(QPrinter::DuplexShortSide) ||
           m.contains(QPrinter::DuplexAuto);
}

bool IsStampaFronteRetro() {
    // Needs a default printer that can print on both sides and is also set to do so.
    return IsDuplexSupportato() && QPrinterInfo::defaultPrinter().defaultDuplexMode() != QPrinter::DuplexNone;
}

// ---------------------------------------------------------------------------------------------
// Data and identifiers
// ---------------------------------------------------------------------------------------------

QString FormattaDataOraCompatta(bool ConMillisecondi, const QDateTime& DataOra) {
    // Capital MM is the month and small mm the minutes. 5 March 2025, 14:30:07.042 gives
    // "20250305143007", or "20250305143007042" with milliseconds; the fixed width makes the texts
    // sort by time.
    return DataOra.toString(ConMillisecondi ? QStringLiteral("yyyyMMddHHmmsszzz")
                                            : QStringLiteral("yyyyMMddHHmmss"));
}

QString GeneraIdTerreno() {
    return GeneraId("TE");
}

QString GeneraIdFabbricato() {
    return GeneraId("FB");
}

int GetIndiceApplicazione(const QString& Sigla) {
    const QList<TApplicazione>& a = ElencoApplicazioni();
    // Positions count from 1, leaving 0 for an unknown Sigla; users of the index must subtract 1
    // before reading the list, as GetIdApplicazione does.
    for (qsizetype i = 0; i < a.size(); ++i)
        if (Sigla.compare(QLatin1String(a[i].Sigla), Qt::CaseInsensitive) == 0)
            return int(i + 1);
    return 0;
}

int GetIndiceApplicazioneDaId(int Numero) {
    const QList<TApplicazione>& a = ElencoApplicazioni();
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i].Numero == Numero)
            return int(i + 1);
    return 0;
}

int GetIdApplicazione(const QString& Sigla) {
    const int i = GetIndiceApplicazione(Sigla);
    // The test comes before the subtraction, because an unknown Sigla would otherwise read the
    // list at -1.
    return i > 0 ? ElencoApplicazioni()[i - 1].Numero : 0;
}

int GetIdApplicazioneCaf(const QString& Sigla) {
    const int i = GetIndiceApplicazione(Sigla);
    return i > 0 ? ElencoApplicazioni()[i - 1].IdCaf : 0;
}

void RegistraCodiciPrg(const QStringList& Codici) {
    Q_UNUSED(Codici);
}

void AggiornaTabelleDaInternet() {}
