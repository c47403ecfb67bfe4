/*
 * Shows a list of text lines in a modal-style dialog and passes the same lines on to a printer, a
 * PDF or a text file. ViewMsgMemo fills the memo and runs the window, or falls back to a plain
 * message box when the task-dialog mode is off. The actions read the text back from the memo
 * through Righe, write it to a fixed file in the temporary folder, then print, open or copy that
 * file. That folder is checked before a write, so a failure there ends the action early. Two free
 * functions write and read such line files in Windows-1252.
 */
#include "framework/LibMsgMemoForm.h"

#include "framework/LibCartelle.h"
#include "framework/LibControlli.h"
#include "framework/LibEccezioni.h"
#include "framework/LibFileIntero.h"
#include "framework/LibGlobals.h"
#include "framework/LibStampaPdf.h"
#include "framework/LibUtils.h"
#include "framework/LibUtilsFile.h"
#include "platform/Ambiente.h"
#include "platform/Cp1252.h"
#include "platform/Risponditore.h"

#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTextOption>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString HintAssistenza = QStringLiteral("Clicca qui per inviare un ticket al servizio assistenza");

QString StampantePredefinita() {
    const QString Nome = QPrinterInfo::defaultPrinterName();
    return Nome.isEmpty() ? QStringLiteral("Nessuna stampante trovata") : Nome;
}

void MostraInformazione(const QStringList& Righe) {
    ViewMessaggio(Righe, QString(), mtInformation);
}

// The temporary folder the window's files go to, or false once it has said why there is none.
bool CartellaTempPronta(const QString& Funzione) {
    // CartellaTemp is called just for its outcome: a throw becomes false, so callers can chain
    // this check with &&. SegnalaEccezione runs inside the handler, while the exception is still
    // the current one.
    try {
        CartellaTemp();
        return true;
    } catch (...) {
        SegnalaEccezione(Funzione);
        return false;
    }
}

} // namespace

bool ScriviRigheFileTesto(const QStringList& Righe, const QString& NomeFile, QString* Errore) {
    QFile File(NomeFile);
    // Reads the error text at the moment of failure, so it must run before another operation on
    // File changes it.
    auto Fallito = [&] {
        if (Errore)
            *Errore = File.errorString();
        return false;
    };
    // The old file goes before the new one is opened; one that can't be removed stops the write
    // here. After this step the old content is gone, even if the open or the write then fails.
    if (File.exists() && !File.remove())
        return Fallito();
    // Opened without the Text flag: on Windows that flag would turn the "\n" of the explicit
    // "\r\n" into another CR LF pair.
    if (!File.open(QIODevice::WriteOnly))
        return Fallito();
    QByteArray Dati;
    // The last line gets its CR LF too, so {"a", "b"} becomes "a\r\nb\r\n" and an empty list gives
    // an empty file.
    for (const QString& Riga : Righe)
        Dati += CodificaCp1252(Riga) + "\r\n";
    // A short count is a failure as much as the -1 of a write error.
    if (File.write(Dati) != Dati.size())
        return Fallito();
    return true;
}

QStringList LeggiRigheFileTesto(const QString& NomeFile) {
    QFile File(NomeFile);
    if (!File.open(QIODevice::ReadOnly))
        return {};
    QString Testo = DecodificaCp1252(File.readAll());
    Testo.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Drops just the end of the last line, which would otherwise read as an extra empty one.
    // "a\r\n\r\n" becomes "a\n" and gives {"a", ""}, so a blank line at the end survives.
    if (Testo.endsWith(u'\n'))
        Testo.chop(1);
    // Splitting an empty string would give a list with one empty line, hence the test. A file
    // holding a single CR LF also reads as no lines.
    return Testo.isEmpty() ? QStringList() : Testo.split(u'\n');
}

TMsgMemoForm::TMsgMemoForm(QWidget* Parent) : QDialog(Parent) {
    setObjectName(QStringLiteral("MsgMemoForm"));
    auto* Layout = new QVBoxLayout(this);
    LabelHeader = new QLabel(QStringLiteral("Dettaglio messaggio"), this);
    LabelHeader->setObjectName(QStringLiteral("LabelHeader"));
    ImpostaGrassetto(LabelHeader);
    cxMemo1 = new QPlainTextEdit(this);
    cxMemo1->setObjectName(QStringLiteral("cxMemo1"));
    cxMemo1->setReadOnly(true);
    // A report's lines (a folder's path, a long heading) wrap within the window: none needs the
    // horizontal scroll bar to be read. Wrapping only shows them so: the lines stay as given.
    cxMemo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    cxMemo1->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);

    GroupAzioni = new QGroupBox(QStringLiteral("Azioni"), this);
    auto* Azioni = new QHBoxLayout(GroupAzioni);
    ButtonStampa =
        NuovoPulsante(GroupAzioni, Azioni, QStringLiteral("ButtonStampa"), QStringLiteral("Stampa"));
    ButtonSalva =
        NuovoPulsante(GroupAzioni, Azioni, QStringLiteral("ButtonSalva"), QStringLiteral("Salva su file"));
    ButtonPDF = NuovoPulsante(GroupAzioni, Azioni, QStringLiteral("ButtonPDF"), QStringLiteral("PDF"));
    ButtonEMail = NuovoPulsante(GroupAzioni, Azioni, QStringLiteral("ButtonEMail"), QStringLiteral("E-Mail"));
    ButtonAssitenzaOnline = NuovoPulsante(GroupAzioni, Azioni, QStringLiteral("ButtonAssitenzaOnline"),
                                          QStringLiteral("Assistenza online"));
    ButtonAssitenzaOnline->setToolTip(HintAssistenza);
    Azioni->addStretch();
    // A window that only shows text closes by a button of its own, not only by Esc or the frame.
    auto* Basso = new QHBoxLayout;
    Basso->addWidget(GroupAzioni, 1);
    ButtonChiudi = NuovoPulsante(this, Basso, QStringLiteral("ButtonChiudi"), QStringLiteral("Chiudi"));
    ButtonChiudi->setDefault(true);

    Layout->addWidget(LabelHeader);
    // The memo alone has a stretch factor, so it takes the extra height when the window grows.
    Layout->addWidget(cxMemo1, 1);
    Layout->addLayout(Basso);
    resize(720, 520);

    connect(ButtonStampa, &QPushButton::clicked, this, &TMsgMemoForm::Stampa);
    connect(ButtonSalva, &QPushButton::clicked, this, &TMsgMemoForm::SalvaSuFile);
    connect(ButtonPDF, &QPushButton::clicked, this, &TMsgMemoForm::Pdf);
    connect(ButtonEMail, &QPushButton::clicked, this, &TMsgMemoForm::EMail);
    connect(ButtonAssitenzaOnline, &QPushButton::clicked, this, &TMsgMemoForm::AssistenzaOnline);
    connect(ButtonChiudi, &QPushButton::clicked, this, &QDialog::accept);
}

// Splits at the memo's paragraph ends, not where the display wraps, so a long line stays whole in
// the files.
QStringList TMsgMemoForm::Righe() const {
    const QString Testo = cxMemo1->toPlainText();
    return Testo.isEmpty() ? QStringList() : Testo.split(u'\n');
}

// The name is appended as it is, so Dirs.Temp must already end with a separator. It is also fixed:
// windows open at the same time would share the file.
QString TMsgMemoForm::NomeFilePdf() {
    return PrgConf.Dirs.Temp + QStringLiteral("Messaggio.pdf");
}
QString TMsgMemoForm::NomeFileTesto() {
    return PrgConf.Dirs.Temp + QStringLiteral("Errore.txt");
}

// The folder check must stay on the left of &&: when it fails, nothing tries to write.
bool TMsgMemoForm::CreaPdf() const {
    return CartellaTempPronta(QStringLiteral("CreaPdf")) && CreaPdfTesto(Righe(), NomeFilePdf(), Adesso());
}

bool TMsgMemoForm::ScriviFileTesto() const {
    return CartellaTempPronta(QStringLiteral("ScriviFileTesto")) &&
           ScriviRigheFileTesto(Righe(), NomeFileTesto());
}

// The printer's name is looked up at each show rather than at construction, so the hint follows a
// changed default. The zero timer waits for the event loop, and having the form as its context
// drops the call if the form is destroyed first.
void TMsgMemoForm::showEvent(QShowEvent* Evento) {
    QDialog::showEvent(Evento);
    ButtonStampa->setToolTip(QStringLiteral("Stampa su ") + StampantePredefinita());
    // Once on screen, the window comes before the application's others.
    QTimer::singleShot(0, this, [this] {
        raise();
        activateWindow();
    });
}

void TMsgMemoForm::changeEvent(QEvent* Evento) {
    QDialog::changeEvent(Evento);
    // The event comes both on gaining and on losing activation; only the gain may raise the
    // window.
    if (Evento->type() == QEvent::ActivationChange && isActiveWindow())
        raise();
}

void TMsgMemoForm::Stampa() {
    if (CreaPdf())
        StampaFile(NomeFilePdf());
}

void TMsgMemoForm::Pdf() {
    if (CreaPdf())
        ApriDocumentoSalvato(NomeFilePdf());
}

void TMsgMemoForm::SalvaSuFile() {
    // The text is first written to the temporary file, and the user's choice is then a copy of it.
    // A cancelled choice therefore leaves that file in place.
    const QString Origine = NomeFileTesto();
    if (!ScriviFileTesto()) {
        MostraInformazione({QStringLiteral("Impossibile cancellare il file."),
                            QStringLiteral("Nome file: ") + Origine, QFile(Origine).errorString()});
        return;
    }
    TRichiestaFile Richiesta;
    Richiesta.Cartella = PrgConf.Dirs.App;
    Richiesta.NomeFile = QFileInfo(Origine).fileName();
    Richiesta.Filtro = QStringLiteral("File di testo (*.txt)|*.txt");
    Richiesta.Salva = true;
    QString Destinazione = Risponditore().SceltaFile(Richiesta);
    if (Destinazione.isEmpty())
        return;
    // A name typed without an extension gets one: "report" becomes "report.txt", while
    // "report.log" stays as typed.
    if (QFileInfo(Destinazione).suffix().isEmpty())
        Destinazione += QStringLiteral(".txt");
    if (QFileInfo(Destinazione).absoluteFilePath() == QFileInfo(Origine).absoluteFilePath())
        return; // already there
    if (QString Errore; !CopiaFileNuovo(Origine, Destinazione, Errore))
        MostraInformazione({QStringLiteral("Impossibile effettuare la copia del file."),
                            QStringLiteral("Nome file origine: ") + Origine,
                            QStringLiteral("Nome file destinazione: ") + Destinazione, Errore});
}

void TMsgMemoForm::EMail() {
    ScriviFileTesto();
}

void TMsgMemoForm::AssistenzaOnline() {
    ApriFile(PrgConf.Support.URLTicket);
}

void ViewMsgMemo(const QStringList& Righe, const QString& Intestazione, bool CourierNew) {
    const QString Testo = Righe.join(QStringLiteral("\r\n"));
    if (!ModalitaTaskDialog()) {
        TRichiestaDialogo Richiesta;
        Richiesta.TaskDialog = false;
        Richiesta.Titolo = Intestazione;
        Richiesta.Testo = Testo;
        Richiesta.Icona = TIconaDialogo::Avviso;
        Richiesta.PulsanteOk = true;
        Risponditore().Dialogo(Richiesta);
        return;
    }
    // The form lives on the stack and is destroyed when this function returns, so no pointer to it
    // may be kept.
    TMsgMemoForm Form;
    Form.setWindowTitle(PrgConf.AppInfo.Titolo);
    Form.LabelHeader->setText(Intestazione);
    if (CourierNew)
        Form.cxMemo1->setFont(
            FontMonospazio(QStringLiteral("Courier New"), Form.cxMemo1->font().pointSizeF()));
    // Joined with the same "\n" that Righe splits at. An element that itself contains a line break
    // comes back as two lines: {"a\nb"} reads as {"a", "b"}.
    Form.cxMemo1->setPlainText(Righe.join(u'\n'));
    // Keys typed before the window appeared must not act on it.
    SvuotaCodaTastiera();
    Risponditore().EseguiFinestra(Form);
}

void ViewMsgMemoList(const QStringList* Lista, const QString& Intestazione, bool CourierNew) {
    if (Lista)
        ViewMsgMemo(*Lista, Intestazione, CourierNew);
}
