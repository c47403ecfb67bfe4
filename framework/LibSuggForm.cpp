/*
 * Shows a modal editor for one plain-text notes file, whose path comes from
 * PrgConf.Suggerimenti.FileName. Carica fills the memo from that file and Salva writes it back;
 * the save, print, PDF and e-mail actions all call Salva first. Modificato records edits made
 * since the load or since SalvaSuFile last succeeded, and decides whether closing asks a question.
 * Both ways out, done and closeEvent, consult PuoChiudere, and FChiusuraConfermata lets one answer
 * serve for both.
 */
#include "framework/LibSuggForm.h"

#include "framework/LibControlli.h"
#include "framework/LibDesktop.h"
#include "framework/LibGlobals.h"
#include "framework/LibMsgMemoForm.h"
#include "framework/LibStampaPdf.h"
#include "framework/LibUtils.h"
#include "framework/LibUtilsFile.h"
#include "platform/Ambiente.h"
#include "platform/Risponditore.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace {

const QString Didascalia = QStringLiteral("Suggerimenti");

} // namespace

TSuggForm::TSuggForm(QWidget* Parent) : QDialog(Parent) {
    setObjectName(QStringLiteral("SuggForm"));
    setWindowTitle(Didascalia);
    auto* Layout = new QVBoxLayout(this);
    LabelCaption = new QLabel(QStringLiteral("Testo suggerimenti"), this);
    LabelCaption->setObjectName(QStringLiteral("LabelCaption"));
    cxMemo1 = new QPlainTextEdit(this);
    cxMemo1->setObjectName(QStringLiteral("cxMemo1"));

    GroupAzioni = new QGroupBox(QStringLiteral("Azioni"), this);
    auto* Azioni = new QHBoxLayout(GroupAzioni);
    ButtonSalvaSuFile =
        NuovoPulsante(GroupAzioni, Azioni, QStringLiteral("ButtonSalvaSuFile"), QStringLiteral("Salva"));
    ButtonStampa =
        NuovoPulsante(GroupAzioni, Azioni, QStringLiteral("ButtonStampa"), QStringLiteral("Stampa"));
    ButtonPDF = NuovoPulsante(GroupAzioni, Azioni, QStringLiteral("ButtonPDF"), QStringLiteral("PDF"));
    ButtonEMail = NuovoPulsante(GroupAzioni, Azioni, QStringLiteral("ButtonEMail"), QStringLiteral("E-Mail"));
    ButtonAssistenza = NuovoPulsante(GroupAzioni, Azioni, QStringLiteral("ButtonAssistenza"),
                                     QStringLiteral("Assistenza online"));
    ButtonAssistenza->setToolTip(QStringLiteral("Clicca qui per inviare un ticket al servizio assistenza"));
    Azioni->addStretch();

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setSizeGripEnabled(false);
    PanelStato = new QLabel(StatusBar);
    PanelStato->setObjectName(QStringLiteral("PanelStato"));
    StatusBar->addWidget(PanelStato);

    Layout->addWidget(LabelCaption);
    Layout->addWidget(cxMemo1, 1);
    Layout->addWidget(GroupAzioni);
    Layout->addWidget(StatusBar);
    resize(760, 520);

    // Only the first edit after a load or a save through the button changes the state; later ones
    // return early. FCaricamento keeps the text set by Carica from counting as an edit.
    connect(cxMemo1, &QPlainTextEdit::textChanged, this, [this] {
        if (FCaricamento || Modificato)
            return;
        Modificato = true;
        PanelStato->setText(QStringLiteral("Modificato"));
    });
    connect(ButtonSalvaSuFile, &QPushButton::clicked, this, &TSuggForm::SalvaSuFile);
    connect(ButtonStampa, &QPushButton::clicked, this, &TSuggForm::Stampa);
    connect(ButtonPDF, &QPushButton::clicked, this, &TSuggForm::Pdf);
    connect(ButtonEMail, &QPushButton::clicked, this, &TSuggForm::EMail);
    connect(ButtonAssistenza, &QPushButton::clicked, this, &TSuggForm::AssistenzaOnline);
}

void TSuggForm::Carica() {
    // setPlainText emits textChanged before it returns, so the flag must be up around it. When the
    // file does not exist the memo is left as it is.
    FCaricamento = true;
    if (QFileInfo::exists(PrgConf.Suggerimenti.FileName))
        cxMemo1->setPlainText(LeggiRigheFileTesto(PrgConf.Suggerimenti.FileName).join(u'\n'));
    FCaricamento = false;
    Modificato = false;
    PanelStato->clear();
}

bool TSuggForm::Salva() {
    const QString Testo = cxMemo1->toPlainText();
    QString Errore;
    // Splitting an empty string gives one empty line, not none, so an empty memo is passed as an
    // empty list. "a\nb" gives the two lines "a" and "b".
    if (ScriviRigheFileTesto(Testo.isEmpty() ? QStringList() : Testo.split(u'\n'),
                             PrgConf.Suggerimenti.FileName, &Errore))
        return true;
    // The notes stay marked as modified, so closing still offers to save them.
    ViewMessaggio({QStringLiteral("Impossibile salvare il file."),
                   QStringLiteral("Nome file: ") + PrgConf.Suggerimenti.FileName, Errore},
                  Didascalia, mtError);
    return false;
}

// completeBaseName drops only the last suffix: "note.v1.txt" becomes "note.v1.pdf" in the same
// folder.
QString TSuggForm::NomeFilePdf() {
    const QFileInfo File(PrgConf.Suggerimenti.FileName);
    return File.path() + u'/' + File.completeBaseName() + QStringLiteral(".pdf");
}

void TSuggForm::SalvaSuFile() {
    if (!Salva())
        return;
    // The state is cleared here and not in Salva, because the other actions also call Salva and
    // leave the notes marked.
    Modificato = false;
    PanelStato->clear();
}

void TSuggForm::Stampa() {
    // Printing saves the text but leaves it marked as modified.
    Salva();
    QPrinter Stampante;
    QPrintDialog Dialogo(&Stampante, this);
    if (Risponditore().EseguiFinestra(Dialogo) != QDialog::Accepted)
        return;
    cxMemo1->print(&Stampante);
}

void TSuggForm::Pdf() {
    Salva();
    const QString Testo = cxMemo1->toPlainText();
    // The PDF is built from the memo's text, not from the file just written, and is opened only
    // when CreaPdfTesto reports success.
    if (CreaPdfTesto(Testo.isEmpty() ? QStringList() : Testo.split(u'\n'), NomeFilePdf(), Adesso()))
        ApriDocumentoSalvato(NomeFilePdf());
}

void TSuggForm::EMail() {
    Salva();
}

void TSuggForm::AssistenzaOnline() {
    ApriFile(PrgConf.Support.URLTicket);
}

// Returns true at once when nothing was edited or when closing was already agreed. Otherwise it
// asks: cancelling, or a save that fails, gives false and leaves the flag down, so the next
// attempt asks again.
bool TSuggForm::PuoChiudere() {
    if (!Modificato || FChiusuraConfermata)
        return true;
    TRichiestaDialogo Richiesta;
    Richiesta.TaskDialog = ModalitaTaskDialog();
    Richiesta.Titolo = Didascalia;
    Richiesta.Intestazione = IntestazioneTipoMessaggio(mtConfirmation);
    Richiesta.Testo = QStringLiteral("Salvare i cambiamenti correnti?");
    Richiesta.Icona = TIconaDialogo::Domanda;
    Richiesta.Pulsanti = {QStringLiteral("&Si"), QStringLiteral("&No"), QStringLiteral("&Annulla")};
    Richiesta.PulsantePredefinito = 0;
    const int Risposta = Risponditore().Dialogo(Richiesta).Risultato;
    // The answers follow the order of Pulsanti, starting from 100: "&Si" is 100, "&No" 101 and
    // "&Annulla" 102. "&No" passes both tests and closes without writing.
    if (Risposta == 102) // "&Annulla"
        return false;
    if (Risposta == 100 && !Salva()) // "&Si", but the notes could not be written: keep them on screen
        return false;
    // Modificato stays true after either "&Si" or "&No", so this flag is what stops the question
    // from coming back while the window closes.
    FChiusuraConfermata = true;
    return true;
}

// QDialog routes accept, reject and the Esc key through here, so refusing to call the base method
// keeps the window open.
void TSuggForm::done(int Risultato) {
    if (PuoChiudere())
        QDialog::done(Risultato);
}

// The base closeEvent of a visible dialog calls reject, which reaches done and asks PuoChiudere a
// second time; the confirmed flag answers then.
void TSuggForm::closeEvent(QCloseEvent* Evento) {
    if (PuoChiudere())
        QDialog::closeEvent(Evento);
    else
        Evento->ignore();
}

void ApriSuggForm() {
    TSuggForm Form;
    // Placed in the main window's area under the ribbon.
    AdattaFormAMainForm(&Form, true, true);
    // Loading comes before the modal loop, so the user starts from the saved notes in the
    // unmodified state.
    Form.Carica();
    Risponditore().EseguiFinestra(Form);
}
