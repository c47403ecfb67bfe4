/*
 * Turns a list file of produced PDFs into rows the user can check, then views, merges, prints or
 * mails them. TElencoPdf keeps the rows and the run settings and does the work in the calling
 * thread, reporting through Cambiato, Avanzamento and RigaCorrente. TPrnPDFForm writes the user's
 * choices straight into that object and redraws from its signals, so the row list stays the one
 * source of what is shown. A print run goes through Stampa, which either merges the checked files
 * and sends the result once, or sends them one by one. Before a merge for a double-sided printer,
 * odd page counts are made even on temporary copies, so the listed files stay untouched.
 */
#include "documents/PrnPDFForm.h"

#include "database/definizioni/LibResUtils.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibControlli.h"
#include "framework/LibDesktop.h"
#include "framework/LibEccezioni.h"
#include "framework/LibGlobals.h"
#include "framework/LibStampaPdf.h"
#include "framework/LibUtilsFile.h"
#include "framework/LibUtilsMessaggi.h"
#include "platform/Ambiente.h"
#include "platform/Cp1252.h"
#include "platform/Risponditore.h"
#include "platform/TiPelkQuickPDF.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The same text as the initial FIntestazione in the header; FineLavoro puts it back with the
// printer's name added.
const QString TitoloLista = QStringLiteral("Lista File PDF");
// Both a text for the user and a marker: NomeStampante returns it when there is no printer, and
// Stampa compares against it to refuse the run.
const QString NessunaStampante = QStringLiteral("Nessuna stampante trovata");

// How long lp may take to spool one file before the request counts as failed.
constexpr int AttesaLp = 120000;

} // namespace

// Nothing is stored here: each call of either function asks the desktop again.
TStampanti StampantiDelSistema() {
    return {[] { return GetStampantePredefinita({}); }, [] { return IsStampaFronteRetro(); }};
}

// Blocks the calling thread until lp ends or the wait of 120000 ms, two minutes, runs out. True
// means that lp accepted the request, not that the paper has come out.
bool StampaFileSuStampante(const QString& Stampante, const QString& NomeFile) {
    const QString Lp = QStandardPaths::findExecutable(QStringLiteral("lp"));
    if (Lp.isEmpty()) {
        ViewMessaggio({QStringLiteral("Il comando di stampa lp non è installato"),
                       QStringLiteral("Impossibile stampare il file ") + NomeFile},
                      QStringLiteral("Errore"), mtError);
        return false;
    }
    QProcess p;
    // lp's error text goes to the same channel as its output, so the single readAll below picks up
    // both for the message.
    p.setProcessChannelMode(QProcess::MergedChannels);
    // "--" ends the options: a file whose name starts with "-" is still a file.
    p.start(Lp, {QStringLiteral("-d"), Stampante, QStringLiteral("--"), NomeFile});
    // Filled by whichever step fails: the start, the wait, or lp's own exit. Only a normal exit
    // with code 0 returns before the message below.
    QString Causa;
    if (!p.waitForStarted())
        Causa = p.errorString();
    else if (!p.waitForFinished(AttesaLp)) {
        // After the kill the process must still be waited for, so that it has ended before the
        // QProcess object is destroyed.
        p.kill();
        p.waitForFinished();
        Causa = QStringLiteral("Il comando lp non ha risposto");
    } else if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        Causa = QString::fromLocal8Bit(p.readAll()).trimmed();
    else
        return true;
    ViewMessaggioDettagli({QStringLiteral("Impossibile stampare il file ") + NomeFile + QStringLiteral(" su ") +
                               Stampante,
                           QStringLiteral("Il comando lp ha risposto con il codice ") +
                               QString::number(p.exitCode())},
                          Causa);
    return false;
}

// A file of 3 pages is saved with 4; one of 4 pages is left as it is, without being saved again.
// The change is made in place, which is why FileDaUnire passes a copy and not the listed file.
bool AggiungiPaginaVuotaFronteRetro(const QString& NomeFile) {
    bool Riuscito = false;
    try {
        TiPelkQuickPDF* Engine = InizializzaLibreriaPDF();
        const int Id = CaricaDocumentoPDF(Engine, NomeFile, {});
        // Id 0 means nothing was loaded. The engine pointer itself may be null at this point, so
        // it is tested before its error text is read; the later branches run only with a loaded
        // document.
        if (Id == 0)
            RaiseEccezione(QStringLiteral("Impossibile leggere il file PDF: ") +
                           (Engine ? Engine->UltimoErrore() : QString()));
        if (Engine->PageCount() % 2 == 0)
            Riuscito = true;
        else if (Engine->NewPage() == 0)
            RaiseEccezione(QStringLiteral("Impossibile aggiungere la pagina: ") + Engine->UltimoErrore());
        else if (!SalvaDocumentoPDF(Id, NomeFile))
            RaiseEccezione(QStringLiteral("Impossibile salvare il file PDF: ") + Engine->UltimoErrore());
        else
            Riuscito = true;
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("AggiungiPaginaVuotaFronteRetro"),
                                  {QStringLiteral("Nome file: ") + NomeFile});
    }
    // Reached on success and after a caught failure alike, so the library taken at the top is
    // released on both paths. The engine's error texts are read before this, inside the try block.
    RilasciaLibreriaPDF();
    return Riuscito;
}

// ---------------------------------------------------------------------------------------------
// The rows and the work on them
// ---------------------------------------------------------------------------------------------

TElencoPdf::TElencoPdf(TStampanti Stampanti, QObject* Parent) : QObject(Parent), FStampanti(std::move(Stampanti)) {}

TElencoPdf::~TElencoPdf() = default;

// Rows are added to those already present, not put in their place: reading the same list twice
// would double it. CaricaLista guards against that.
bool TElencoPdf::CaricaListaFilePDF(const QString& NomeFile) {
    QFile f(NomeFile);
    if (!f.open(QIODevice::ReadOnly)) {
        ViewMessaggio({QStringLiteral("Impossibile leggere il file: ") + NomeFile, f.errorString()},
                      QStringLiteral("Errore"), mtError);
        return false;
    }
    // An empty file splits into one empty string, which is then removed: no rows, and the result
    // is still true.
    QStringList Linee = DecodificaCp1252(f.readAll()).split(u'\n');
    // The line end of the last line closes it: it opens no further line.
    if (!Linee.isEmpty() && Linee.last().isEmpty())
        Linee.removeLast();
    bool Valido = true;
    for (QString Linea : std::as_const(Linee)) {
        if (Linea.endsWith(u'\r'))
            Linea.chop(1);
        // Each cut takes the text before the next "|"; without one the column stays empty and
        // the whole rest goes on, so a line without any "|" is a path.
        const auto Taglia = [&Linea] {
            const qsizetype i = Linea.indexOf(u'|');
            if (i < 0)
                return QString();
            const QString Colonna = Linea.left(i);
            Linea.remove(0, i + 1);
            return Colonna;
        };
        // The order of the cuts is the order of the columns. "A|B|C|/tmp/x.pdf" fills all four;
        // "A|/tmp/x.pdf" gives the code A, empty surname and first name, and the path. A fourth
        // "|" would stay inside the path, since only three cuts are made.
        TRigaPdf r;
        r.CodiceFiscale = Taglia();
        r.Cognome = Taglia();
        r.Nome = Taglia();
        r.File = Linea;
        // A blank line between two others ends up here too, as does a line that closes with its
        // third "|".
        if (r.File.isEmpty()) {
            Valido = false;
            break;
        }
        FRighe << r;
    }
    // Sent once after the loop, and also when a line was invalid, so the rows read so far are on
    // screen before the error message opens.
    Q_EMIT Cambiato();
    if (!Valido)
        ViewMessaggio({QStringLiteral("Formato del file non valido"), NomeFile}, QStringLiteral("Errore"), mtError);
    return Valido;
}

// An index out of range, such as the -1 of an item not found, is ignored. An unchanged value sends
// no signal, which spares the window a full redraw.
void TElencoPdf::ImpostaStampa(int Riga, bool Valore) {
    if (Riga < 0 || Riga >= FRighe.size() || FRighe[Riga].Stampa == Valore)
        return;
    FRighe[Riga].Stampa = Valore;
    Q_EMIT Cambiato();
}

// One signal for the whole list, where calling ImpostaStampa row by row would redraw the window
// for each change.
void TElencoPdf::ImpostaSelezioneTutti(bool Valore) {
    for (TRigaPdf& r : FRighe)
        r.Stampa = Valore;
    Q_EMIT Cambiato();
}

// Counted afresh from the rows at each call, so there is no separate counter to keep in step.
int TElencoPdf::Selezionati() const {
    return int(std::count_if(FRighe.cbegin(), FRighe.cend(), [](const TRigaPdf& r) { return r.Stampa; }));
}

QString TElencoPdf::TestoTotale() const {
    return QStringLiteral("Totale: ") + QString::number(Totale());
}

QString TElencoPdf::TestoSelezionati() const {
    return QStringLiteral("Selezionati: ") + QString::number(Selezionati());
}

// A TStampanti without a Predefinita function counts as having no printer. The result is therefore
// never empty, and callers test for the marker text instead.
QString TElencoPdf::NomeStampante() const {
    const QString Nome = FStampanti.Predefinita ? FStampanti.Predefinita() : QString();
    return Nome.isEmpty() ? NessunaStampante : Nome;
}

QString TElencoPdf::GetDescrizioneStampantePredefinita() const {
    const bool FronteRetro = FStampanti.FronteRetro && FStampanti.FronteRetro();
    return (FronteRetro ? QStringLiteral("Stampante predefinita(modalità fronte/retro): ")
                        : QStringLiteral("Stampante predefinita: ")) +
           NomeStampante();
}

// The clock is read once, so date and time belong to the same instant even around midnight. At
// 14:07:09 the name ends in "_140709.pdf"; two merges within the same second get the same name,
// which is why CreaPDFUnico deletes before it writes.
QString TElencoPdf::GetNomeFilePDFUnico() const {
    const QDateTime Ora = Adesso();
    return QDir(PrgConf.Dirs.Temp)
        .filePath(QStringLiteral("FilePDFUnico_") + Ora.toString(QStringLiteral("ddMMyyyy")) + u'_' +
                  Ora.toString(QStringLiteral("HHmmss")) + QStringLiteral(".pdf"));
}

// Text and state are both set before the signal, because the window reads them back while handling
// it.
void TElencoPdf::ImpostaIntestazione(const QString& Testo, bool InCorso) {
    FIntestazione = Testo;
    FInCorso = InCorso;
    Q_EMIT Cambiato();
}

// Ends a run whatever its outcome: clearing the running state is what gives the window its normal
// cursor back.
void TElencoPdf::FineLavoro(const QString& Stampante) {
    ImpostaIntestazione(TitoloLista + QStringLiteral(" (Stampante predefinita: ") + Stampante + QStringLiteral(" )"),
                        false);
}

// Gives the path to merge for one row: the listed file itself for single-sided printing, otherwise
// an evened copy. An empty result means failure, already shown or logged, and the caller stops
// without a message of its own.
QString TElencoPdf::FileDaUnire(int Riga, const QString& CartellaCorsa, bool FronteRetro) {
    const QString& File = FRighe[Riga].File;
    if (!FronteRetro)
        return File;
    // Each row's copy in a folder of its own: two listed files of the same name stay apart.
    const QString Cartella = CartellaCorsa + u'/' + QString::number(Riga + 1);
    // Row 0 with "a.pdf" becomes "<run folder>/1/~a.pdf". QFile::copy does not overwrite, so the
    // target has to be new.
    const QString Copia = Cartella + QStringLiteral("/~") + QFileInfo(File).fileName();
    if (!QDir().mkpath(Cartella) || !QFile::copy(File, Copia)) {
        ViewMessaggio({QStringLiteral("Impossibile copiare il file ") + File, QStringLiteral("in ") + Copia},
                      QStringLiteral("Errore"), mtError);
        return {};
    }
    // The copy may be read-only like its source; the blank page must be saved into it.
    QFile::setPermissions(Copia, QFile::permissions(Copia) | QFileDevice::WriteOwner);
    return AggiungiPaginaVuotaFronteRetro(Copia) ? Copia : QString();
}

// Failures end in an empty name, with exceptions caught and logged here, so callers need only test
// for that. The header is left in its running state; VisualizzaPDFUnico and Stampa reset it
// through FineLavoro.
QString TElencoPdf::CreaPDFUnico() {
    const QString NomeFile = GetNomeFilePDFUnico();
    try {
        Q_EMIT Avanzamento(0, {});
        ImpostaIntestazione(TitoloLista + QStringLiteral(" (Attendere creazione file unico in corso... in ") +
                                PrgConf.Dirs.Temp + QStringLiteral(" )"),
                            true);
        // Read once for the run, so all files are treated alike even if the printer's setting
        // changes meanwhile.
        const bool FronteRetro = FStampanti.FronteRetro && FStampanti.FronteRetro();
        // Lets the window paint the new header before the copying and merging hold the thread.
        QCoreApplication::processEvents();
        // The copies of this run live apart from any other run's, and go with the folder.
        std::unique_ptr<QTemporaryDir> Corsa;
        // The folder object is declared outside this block because the list holds paths into it:
        // it must live until UnisciPDF has read them. Its destructor removes the folder on each
        // way out, early returns and exceptions included.
        if (FronteRetro) {
            Corsa = std::make_unique<QTemporaryDir>(QDir(PrgConf.Dirs.Temp).filePath(QStringLiteral("StampaPDF-XXXXXX")));
            if (!Corsa->isValid())
                RaiseEccezione(QStringLiteral("Impossibile creare la cartella temporanea: ") + Corsa->errorString());
        }
        QStringList Lista;
        for (int i = 0; i < FRighe.size(); ++i) {
            Q_EMIT RigaCorrente(i);
            // Measured over all the rows, checked or not, so the bar follows the position in the
            // list and not the number of files done.
            const int Percentuale = PercentualeSuTotale(FRighe.size(), i + 1);
            if (!FRighe[i].Stampa)
                continue;
            // Called once per row, however many copies are wanted; the loop below only repeats the
            // path.
            const QString File = FileDaUnire(i, Corsa ? Corsa->path() : QString(), FronteRetro);
            if (File.isEmpty())
                return {};
            for (int k = 1; k <= Copie; ++k) {
                Q_EMIT Avanzamento(Percentuale, QStringLiteral("Unione del file: ") + File + QStringLiteral("  copia(") +
                                                    QString::number(k) + u')');
                // Copies of one file stay together: with a and c checked and Copie at 2, the merge
                // order is a, a, c, c. On a double-sided printer a 3-page file goes in as 4 pages
                // each time, so each repetition starts on a new sheet.
                Lista << File;
            }
        }
        if (Lista.isEmpty()) {
            ViewMessaggio({QStringLiteral("Nessun file PDF selezionato")});
            return {};
        }
        if (!DeleteFileConAttesa(NomeFile, 1000))
            RaiseEccezione(QStringLiteral("Impossibile sostituire il file: ") + NomeFile);
        Q_EMIT Avanzamento(100, QStringLiteral("Creazione file unico: ") + NomeFile);
        // UnisciPDF says itself why a merge failed.
        return UnisciPDF(Lista, NomeFile, FronteRetro) ? NomeFile : QString();
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("CreaPDFUnico"), {NomeFile});
        return {};
    }
}

// The printer's name is taken before the work and used only for the closing header; nothing is
// printed here.
bool TElencoPdf::VisualizzaPDFUnico() {
    const QString Stampante = NomeStampante();
    const QString NomeFile = CreaPDFUnico();
    const bool Aperto = !NomeFile.isEmpty() && ApriDocumentoSalvato(NomeFile);
    FineLavoro(Stampante);
    return Aperto;
}

bool TElencoPdf::Stampa() {
    const QString Stampante = NomeStampante();
    Q_EMIT Avanzamento(0, {});
    bool Stampato = false;
    // With OpzioniStampa on, the file goes to the desktop's viewer, so a missing default printer
    // does not prevent the run.
    if (!OpzioniStampa && Stampante == NessunaStampante)
        ViewMessaggio({NessunaStampante, QStringLiteral("Impossibile stampare i file PDF")},
                      QStringLiteral("Errore"), mtError);
    else
        Stampato = CreaPdfUnico ? StampaFileUnico() : StampaFileSingoli();
    FineLavoro(Stampante);
    return Stampato;
}

// An empty name from CreaPDFUnico has already been explained to the user, so the run ends quietly.
bool TElencoPdf::StampaFileUnico() {
    const QString Stampante = NomeStampante();
    const QString NomeFile = CreaPDFUnico();
    if (NomeFile.isEmpty())
        return false;
    Q_EMIT Avanzamento(100, QStringLiteral("Stampa del file: ") + NomeFile);
    ImpostaIntestazione(TitoloLista + QStringLiteral(" (Attendere stampa in corso... su ") + Stampante +
                            QStringLiteral(" )"),
                        true);
    // The copies are inside the merged file: it is printed once.
    return OpzioniStampa ? ApriFile(NomeFile) : StampaFileSuStampante(Stampante, NomeFile);
}

// Sends the listed files as they are: no blank page is added here, since each request is a print
// job of its own. With Copie at 3 a file is sent three times in a row.
bool TElencoPdf::StampaFileSingoli() {
    const QString Stampante = NomeStampante();
    ImpostaIntestazione(TitoloLista + QStringLiteral(" (Attendere stampa in corso... su ") + Stampante +
                            QStringLiteral(" )"),
                        true);
    for (int i = 0; i < FRighe.size(); ++i) {
        Q_EMIT RigaCorrente(i);
        const int Percentuale = PercentualeSuTotale(FRighe.size(), i + 1);
        if (!FRighe[i].Stampa)
            continue;
        const QString& File = FRighe[i].File;
        for (int k = 1; k <= Copie; ++k) {
            Q_EMIT Avanzamento(Percentuale, QStringLiteral("Stampa del file: ") + File + QStringLiteral("  copia(") +
                                                QString::number(k) + u')');
            // A failed request stops the run: what follows would likely fail alike.
            if (!(OpzioniStampa ? ApriFile(File) : StampaFileSuStampante(Stampante, File)))
                return false;
        }
    }
    return true;
}

// A code "ABC_2" is looked up as "ABC"; one without "_" is used whole.
bool TElencoPdf::CreaEMail(int Riga) {
    if (Riga < 0 || Riga >= FRighe.size())
        return false;
    const TRigaPdf& r = FRighe[Riga];
    // The list carries the return's key; the registry knows the taxpayer by the code before "_".
    const QString Reale = r.CodiceFiscale.section(u'_', 0, 0);
    // Stays empty when the row has no code, as with a list line that is only a path; the e-mail is
    // then still created, without a recipient.
    QString Indirizzo;
    if (!Reale.isEmpty())
        Indirizzo = SQLGetValoreCampo(GetNomeTabellaDaIdRes(0), QStringLiteral("key1"), Reale,
                                      QStringLiteral("email"), QString(), false)
                        .toString()
                        .trimmed();
    return MakeEmail(Indirizzo, {}, r.File, {});
}

// ---------------------------------------------------------------------------------------------
// The window
// ---------------------------------------------------------------------------------------------

TPrnPDFForm::TPrnPDFForm(TElencoPdf& Elenco, const QString& NomeFileInfo, QWidget* Parent)
    : QDialog(Parent), FileInfo(NomeFileInfo), FElenco(Elenco) {
    // The window keeps a reference to the list object, which must outlive it. The controls take
    // their starting values from that object before any signal is connected, so setting them up
    // writes nothing back.
    setObjectName(QStringLiteral("TPrnPDFForm"));
    setWindowTitle(PrgConf.AppInfo.Titolo.isEmpty() ? QStringLiteral("Stampa dei file PDF") : PrgConf.AppInfo.Titolo);
    auto* Layout = new QVBoxLayout(this);
    LabelHeader = new QLabel(TitoloLista, this);
    QFont f = LabelHeader->font();
    f.setBold(true);
    LabelHeader->setFont(f);
    LabelHeaderDescr = new QLabel(this);
    Layout->addWidget(LabelHeader);
    Layout->addWidget(LabelHeaderDescr);

    auto* Barra = new QHBoxLayout;
    ButtonSelTutti = new QPushButton(QStringLiteral("Seleziona tutti"), this);
    ButtonDeselTutti = new QPushButton(QStringLiteral("Deseleziona tutti"), this);
    CheckBoxMerge = new QCheckBox(QStringLiteral("Crea PDF unico prima della stampa"), this);
    CheckBoxMerge->setChecked(FElenco.CreaPdfUnico);
    CheckBoxSelStampante = new QCheckBox(QStringLiteral("Opzioni di stampa per Acrobat Reader"), this);
    auto* EtichettaCopie = new QLabel(QStringLiteral("Numero copie:"), this);
    SpinCopie = new QSpinBox(this);
    // Holds the user's choice within the 1 to 99 that Copie allows.
    SpinCopie->setRange(1, 99);
    SpinCopie->setValue(FElenco.Copie);
    EtichettaCopie->setBuddy(SpinCopie);
    ButtonStampa = new QPushButton(QStringLiteral("Stampa"), this);
    ButtonViewPDF = new QPushButton(QStringLiteral("Visualizza PDF"), this);
    ButtonViewPDFUnico = new QPushButton(QStringLiteral("Visualizza PDF file unico"), this);
    ButtonCreaEMail = new QPushButton(QStringLiteral("Crea E-Mail"), this);
    ButtonApriCartella = new QPushButton(QStringLiteral("Apri cartella file PDF"), this);
    // The choices on one line and the actions on the next: on one line alone they would be wider
    // than a small screen.
    for (QWidget* w : std::initializer_list<QWidget*>{ButtonSelTutti, ButtonDeselTutti, CheckBoxMerge,
                                                      CheckBoxSelStampante, EtichettaCopie, SpinCopie})
        Barra->addWidget(w);
    Barra->addStretch();
    Layout->addLayout(Barra);
    auto* Azioni = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{ButtonStampa, ButtonViewPDF, ButtonViewPDFUnico,
                                                      ButtonCreaEMail, ButtonApriCartella})
        Azioni->addWidget(w);
    Azioni->addStretch();
    Layout->addLayout(Azioni);

    ListaFile = new QTreeWidget(this);
    ListaFile->setAccessibleName(QStringLiteral("Lista file PDF"));
    ListaFile->setRootIsDecorated(false);
    ListaFile->setHeaderLabels({QStringLiteral("Stampa"), QStringLiteral("Codice fiscale"),
                                QStringLiteral("Cognome / Denominazione"), QStringLiteral("Nome"),
                                QStringLiteral("File")});
    ListaFile->header()->setStretchLastSection(true);
    Layout->addWidget(ListaFile, 1);

    auto* Stato = new QStatusBar(this);
    Stato->setSizeGripEnabled(false);
    PannelloTotale = new QLabel(this);
    PannelloSelezionati = new QLabel(this);
    PannelloStampa = new QLabel(this);
    BarraAvanzamento = new QProgressBar(this);
    BarraAvanzamento->setRange(0, 100);
    for (QWidget* w : std::initializer_list<QWidget*>{PannelloTotale, PannelloSelezionati})
        Stato->addWidget(w);
    Stato->addWidget(PannelloStampa, 1);
    Stato->addPermanentWidget(BarraAvanzamento);
    Layout->addWidget(Stato);
    MostraAvanzamento(false);

    // These three act on the current row, and there is none yet; FocusCambiato enables them once a
    // row is current.
    ButtonViewPDF->setEnabled(false);
    ButtonCreaEMail->setEnabled(false);
    ButtonApriCartella->setEnabled(false);
    resize(900, 520);

    // itemChanged also fires when MostraRighe sets the checks from code. FAggiornando keeps those
    // changes from being taken for clicks, and column 0 is the only one with a check box.
    connect(ListaFile, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* Item, int Colonna) {
        if (!FAggiornando && Colonna == 0)
            FElenco.ImpostaStampa(ListaFile->indexOfTopLevelItem(Item), Item->checkState(0) == Qt::Checked);
    });
    connect(ListaFile, &QTreeWidget::currentItemChanged, this, &TPrnPDFForm::FocusCambiato);
    connect(ListaFile, &QTreeWidget::itemDoubleClicked, this, &TPrnPDFForm::VisualizzaPDFSelezionato);
    connect(ButtonSelTutti, &QPushButton::clicked, this, [this] { FElenco.ImpostaSelezioneTutti(true); });
    connect(ButtonDeselTutti, &QPushButton::clicked, this, [this] { FElenco.ImpostaSelezioneTutti(false); });
    connect(CheckBoxMerge, &QCheckBox::toggled, this, [this](bool v) {
        FElenco.CreaPdfUnico = v;
        ButtonViewPDFUnico->setEnabled(v);
    });
    connect(CheckBoxSelStampante, &QCheckBox::toggled, this, [this](bool v) { FElenco.OpzioniStampa = v; });
    connect(SpinCopie, &QSpinBox::valueChanged, this, [this](int v) { FElenco.Copie = v; });
    // The run is finished when Stampa returns, so the progress widgets can be hidden directly
    // after it.
    connect(ButtonStampa, &QPushButton::clicked, this, [this] {
        MostraAvanzamento(true);
        FElenco.Stampa();
        MostraAvanzamento(false);
    });
    connect(ButtonViewPDFUnico, &QPushButton::clicked, this, [this] {
        MostraAvanzamento(true);
        FElenco.VisualizzaPDFUnico();
        MostraAvanzamento(false);
    });
    connect(ButtonViewPDF, &QPushButton::clicked, this, &TPrnPDFForm::VisualizzaPDFSelezionato);
    connect(ButtonCreaEMail, &QPushButton::clicked, this, [this] {
        if (ButtonCreaEMail->isEnabled() && RigaFocalizzata() >= 0)
            FElenco.CreaEMail(RigaFocalizzata());
    });
    connect(ButtonApriCartella, &QPushButton::clicked, this, &TPrnPDFForm::ApriCartella);
    // The signal does not say what changed, so rows, counters and header are all brought up to
    // date; the counters are refreshed by MostraRighe.
    connect(&FElenco, &TElencoPdf::Cambiato, this, [this] {
        MostraRighe();
        AggiornaIntestazione();
    });
    connect(&FElenco, &TElencoPdf::Avanzamento, this, [this](int Percentuale, const QString& Testo) {
        BarraAvanzamento->setValue(Percentuale);
        PannelloStampa->setText(Testo);
    });
    // Moves the current row along with the work, which also triggers FocusCambiato. Skipped rows
    // are signalled too, so after a complete run the last row of the list is the current one.
    connect(&FElenco, &TElencoPdf::RigaCorrente, this, [this](int Riga) {
        if (QTreeWidgetItem* i = ListaFile->topLevelItem(Riga)) {
            ListaFile->setCurrentItem(i);
            ListaFile->scrollToItem(i);
        }
    });
    // Shows the header and zero counts while the list is still unread; the print button is
    // disabled by the same call.
    AggiornaIntestazione();
    AggiornaContatori();
    // The list is read once the window is on screen, so that a long one shows its progress.
    QTimer::singleShot(0, this, &TPrnPDFForm::CaricaLista);
}

// Runs only on an empty list, because reading appends. The result is not needed: a failure has
// already been shown, and rows read before a bad line remain usable.
void TPrnPDFForm::CaricaLista() {
    if (ListaFile->topLevelItemCount() > 0 || FElenco.Totale() > 0)
        return;
    FElenco.CaricaListaFilePDF(FileInfo);
    ListaFile->setFocus();
    // The rows are already in the widget, since Cambiato was handled during the reading. Making
    // the first one current enables the buttons that need a row.
    if (QTreeWidgetItem* Primo = ListaFile->topLevelItem(0))
        ListaFile->setCurrentItem(Primo);
}

// Existing items are reused, which keeps the current row and the scroll position through each
// update. Their texts are written only on creation, so this relies on rows being appended and
// never reordered or edited; only the check may change.
void TPrnPDFForm::MostraRighe() {
    FAggiornando = true;
    const QList<TRigaPdf>& Righe = FElenco.Righe();
    // Taking an item out of the tree hands its ownership to the caller, hence the delete.
    while (ListaFile->topLevelItemCount() > Righe.size())
        delete ListaFile->takeTopLevelItem(ListaFile->topLevelItemCount() - 1);
    for (int i = 0; i < Righe.size(); ++i) {
        QTreeWidgetItem* Item = ListaFile->topLevelItem(i);
        if (!Item) {
            // Creating the item with the tree as parent appends it at the end, which is position i
            // because the earlier rows already have theirs.
            Item = new QTreeWidgetItem(ListaFile, {QString(), Righe[i].CodiceFiscale, Righe[i].Cognome, Righe[i].Nome,
                                                   Righe[i].File});
            Item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        }
        Item->setCheckState(0, Righe[i].Stampa ? Qt::Checked : Qt::Unchecked);
    }
    // A tax code, a name, a file's name read whole.
    AllargaColonneAlContenuto(ListaFile);
    // Cleared only after the last change to the items; earlier, the remaining check updates would
    // go back into the list as user input.
    FAggiornando = false;
    AggiornaContatori();
}

void TPrnPDFForm::AggiornaContatori() {
    PannelloTotale->setText(FElenco.TestoTotale());
    PannelloSelezionati->setText(FElenco.TestoSelezionati());
    // Keeps a print from being started with no row checked.
    ButtonStampa->setEnabled(FElenco.Selezionati() > 0);
}

// The printer is asked for again at each update, so a new default appears with the next change of
// the list, not at once.
void TPrnPDFForm::AggiornaIntestazione() {
    LabelHeader->setText(FElenco.Intestazione());
    LabelHeaderDescr->setText(FElenco.GetDescrizioneStampantePredefinita());
    ButtonStampa->setToolTip(QStringLiteral("Stampa su ") + FElenco.NomeStampante());
    setCursor(FElenco.InCorso() ? Qt::BusyCursor : Qt::ArrowCursor);
}

// The old text is cleared both on showing and on hiding; the bar itself goes back to 0 through the
// first Avanzamento of the next run.
void TPrnPDFForm::MostraAvanzamento(bool Visibile) {
    PannelloStampa->clear();
    PannelloStampa->setVisible(Visibile);
    BarraAvanzamento->setVisible(Visibile);
}

// Gives -1 when no row is current, for instance with an empty list; callers test for it before
// indexing the rows.
int TPrnPDFForm::RigaFocalizzata() const {
    return ListaFile->currentItem() ? ListaFile->indexOfTopLevelItem(ListaFile->currentItem()) : -1;
}

void TPrnPDFForm::FocusCambiato() {
    const bool Riga = RigaFocalizzata() >= 0;
    for (QPushButton* b : {ButtonViewPDF, ButtonCreaEMail, ButtonApriCartella})
        b->setEnabled(Riga);
}

// Serves the button and the double click on a row, so the button's state is checked here as well.
void TPrnPDFForm::VisualizzaPDFSelezionato() {
    const int Riga = RigaFocalizzata();
    if (ButtonViewPDF->isEnabled() && Riga >= 0)
        ApriDocumentoSalvato(FElenco.Righe()[Riga].File);
}

// A relative path in the list is resolved against the program's current folder.
void TPrnPDFForm::ApriCartella() {
    const int Riga = RigaFocalizzata();
    if (Riga >= 0)
        ApriFile(QFileInfo(FElenco.Righe()[Riga].File).absolutePath());
}

bool ApriElencoPdf(const QString& NomeFileLista) {
    if (!QFileInfo(NomeFileLista).isFile()) {
        ViewMessaggio({QStringLiteral("File non trovato: ") + NomeFileLista});
        return false;
    }
    try {
        // Declared before the window so that it is destroyed after it: the window refers to this
        // object for as long as it exists.
        TElencoPdf Elenco;
        TPrnPDFForm Finestra(Elenco, NomeFileLista);
        // The true that follows says that the window was run, not that anything was printed.
        Risponditore().EseguiFinestra(Finestra);
        return true;
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("OpenPrnPDF"), {QStringLiteral("NomeFile: ") + NomeFileLista});
        return false;
    }
}
