/*
 * Runs one piece of work behind a modal window that shows its progress. CreateLogForm builds the
 * window and publishes it in LogForm; once shown, showEvent queues EseguiLavoro, which calls the
 * callback on the window's own thread. The callback reports through the status, meter and text
 * methods while the event loop waits for it. FLavoroAvviato keeps the work to a single run,
 * whether it starts from the show or from a direct call.
 */
#include "framework/LibLogForm.h"

#include "framework/LibControlli.h"
#include "framework/LibEccezioni.h"
#include "framework/LibGlobals.h"
#include "platform/Risponditore.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextList>
#include <QTimer>
#include <QVBoxLayout>

TLogForm* LogForm = nullptr;

namespace {

QProgressBar* NuovaBarraLog(QWidget* Padre, QLayout* Layout, const QString& Nome) {
    auto* Barra = new QProgressBar(Padre);
    Barra->setObjectName(Nome);
    Barra->setRange(0, 100);
    Layout->addWidget(Barra);
    return Barra;
}

void ImpostaEtichetta(QLabel* Etichetta, const QString& Testo) {
    Etichetta->setText(Testo);
    // Draws at once: an ordinary update would wait for the event loop, which does not turn while
    // the work is running, and the user would see the text too late.
    Etichetta->repaint();
}

void ImpostaBarra(QProgressBar* Barra, int Valore) {
    if (Valore == 0) {
        Barra->hide();
        return;
    }
    Barra->setVisible(true);
    // Values outside the range are clamped: 130 fills the bar and -5 shows it empty, while only an
    // exact 0 hides it.
    Barra->setValue(qBound(0, Valore, 100));
    Barra->repaint();
}

} // namespace

TLogForm::TLogForm(QWidget* Parent) : QDialog(Parent) {
    setObjectName(QStringLiteral("LogForm"));
    auto* Layout = new QVBoxLayout(this);
    LabelCaption = NuovaEtichetta(this, Layout, QStringLiteral("LabelCaption"), QStringLiteral("Dettaglio"));
    ImpostaGrassetto(LabelCaption);
    cxLabel1 =
        NuovaEtichetta(this, Layout, QStringLiteral("cxLabel1"), QStringLiteral("Stato di avanzamento"));
    Label1 = NuovaEtichetta(this, Layout, QStringLiteral("Label1"));
    Label2 = NuovaEtichetta(this, Layout, QStringLiteral("Label2"));
    ProgressBar1 = NuovaBarraLog(this, Layout, QStringLiteral("ProgressBar1"));
    Label3 = NuovaEtichetta(this, Layout, QStringLiteral("Label3"));
    Label4 = NuovaEtichetta(this, Layout, QStringLiteral("Label4"));
    ProgressBar2 = NuovaBarraLog(this, Layout, QStringLiteral("ProgressBar2"));
    Label5 = NuovaEtichetta(this, Layout, QStringLiteral("Label5"));
    RichEdit1 = new QTextEdit(this);
    RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
    RichEdit1->setReadOnly(true);
    Layout->addWidget(RichEdit1, 1);
    auto* Pulsanti = new QHBoxLayout;
    Pulsanti->addStretch();
    ButtonChiudi = NuovoPulsante(this, Pulsanti, QStringLiteral("ButtonChiudi"), QStringLiteral("Chiudi"));
    // Stays disabled until EseguiLavoro has ended, well or badly, so that this button cannot close
    // the window under a callback still writing to it.
    ButtonChiudi->setEnabled(false);
    connect(ButtonChiudi, &QPushButton::clicked, this, &QDialog::accept);
    Layout->addLayout(Pulsanti);
    resize(560, 460);
    setWindowTitle(PrgConf.AppInfo.Titolo);
    Azzera();
}

void TLogForm::Azzera() {
    for (QLabel* Etichetta : {Label1, Label2, Label3, Label4, Label5})
        Etichetta->clear();
    ProgressBar1->hide();
    ProgressBar2->hide();
}

void TLogForm::StatusLabel1(const QString& Testo) {
    ImpostaEtichetta(Label1, Testo);
}
void TLogForm::StatusLabel2(const QString& Testo) {
    ImpostaEtichetta(Label2, Testo);
}
void TLogForm::StatusLabel3(const QString& Testo) {
    ImpostaEtichetta(Label3, Testo);
}
void TLogForm::StatusLabel4(const QString& Testo) {
    ImpostaEtichetta(Label4, Testo);
}
void TLogForm::StatusLabel5(const QString& Testo) {
    ImpostaEtichetta(Label5, Testo);
}
void TLogForm::StatusMeter1(int PercentValue) {
    ImpostaBarra(ProgressBar1, PercentValue);
}
void TLogForm::StatusMeter2(int PercentValue) {
    ImpostaBarra(ProgressBar2, PercentValue);
}

void TLogForm::AddText(const QString& Testo) {
    AddText(Testo, RichEdit1->palette().color(QPalette::Text), false, 0);
}

void TLogForm::AddText(const QString& Testo, const QColor& Colore, bool Elenco, int Rientro) {
    QTextCursor c(RichEdit1->document());
    c.movePosition(QTextCursor::End);
    QTextBlockFormat blocco;
    blocco.setAlignment(Qt::AlignLeft);
    blocco.setTextIndent(Rientro);
    QTextCharFormat carattere;
    carattere.setForeground(Colore);
    // The document starts with one empty block: the first line takes it.
    if (FRighe++ > 0)
        c.insertBlock(blocco, carattere);
    else {
        c.setBlockFormat(blocco);
        c.setBlockCharFormat(carattere);
    }
    // Consecutive bulleted lines share one list: the new block joins the list of the block before
    // it. After a plain line, or on the very first line, there is none to join and a new list
    // begins.
    if (Elenco) {
        QTextBlock precedente = c.block().previous();
        if (QTextList* lista = precedente.isValid() ? precedente.textList() : nullptr)
            lista->add(c.block());
        else
            c.createList(QTextListFormat::ListDisc);
    } else if (QTextList* lista = c.block().textList())
        lista->remove(c.block());
    c.insertText(Testo, carattere);
    RichEdit1->repaint();
}

void TLogForm::showEvent(QShowEvent* Evento) {
    QDialog::showEvent(Evento);
    // The work starts from the event loop, once the window is on screen.
    if (!FLavoroAvviato)
        QTimer::singleShot(0, this, [this] { EseguiLavoro(); });
}

bool TLogForm::EseguiLavoro() {
    // A further call, such as one from a second queued timer, does nothing and returns true,
    // whatever the first run gave.
    if (FLavoroAvviato)
        return true;
    // Must be set before the events are processed: they can include another queued start, which
    // would otherwise run the work a second time.
    FLavoroAvviato = true;
    // Lets the window paint itself before the callback takes over the thread.
    QCoreApplication::processEvents();
    if (CallBackFunction) {
        // The call usually comes from a timer, and an exception must not travel through Qt's event
        // loop.
        try {
            CallBackFunction(this);
        } catch (...) {
            // The window stays open on the failure: the user closes it once it is read.
            ButtonChiudi->setEnabled(true);
            SegnalaEccezione(QStringLiteral("LogFormCallBack"));
            // Leaving here skips Azzera and the automatic close, so the status lines still show
            // what the work last wrote.
            return false;
        }
    }
    ButtonChiudi->setEnabled(true);
    Azzera();
    QCoreApplication::processEvents();
    raise();
    if (AutoClose)
        done(QDialog::Accepted);
    return true;
}

void CreateLogForm(const TLogFormCallBack& CallBack, bool AutoClose) {
    // The work of one log window may open another: the outer window is put back in LogForm when
    // the inner one ends.
    TLogForm* Precedente = LogForm;
    TLogForm* Form = nullptr;
    try {
        Form = new TLogForm;
        Form->CallBackFunction = CallBack;
        Form->AutoClose = AutoClose;
        LogForm = Form;
        auto& R = Risponditore();
        if (R.Interattivo()) {
            R.EseguiFinestra(*Form);
        } else {
            // Nobody can see the window: run the work now; the answerer then closes what stays open.
            const bool Concluso = Form->EseguiLavoro();
            // Only work that ended normally with AutoClose needs no window at all. In the other
            // cases the window is handed over with its work already done, and showEvent does not
            // start it again.
            if (!Concluso || !AutoClose)
                R.EseguiFinestra(*Form);
        }
    } catch (...) {
        SegnalaEccezione(QStringLiteral("CreateLogForm"));
    }
    // Reached after a reported failure too. LogForm is restored before the delete, so it is not
    // left pointing at a freed window; if the constructor threw, Form is still null and the delete
    // does nothing.
    LogForm = Precedente;
    delete Form;
}
