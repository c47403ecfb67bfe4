/*
 * Builds a modal message window from a request and turns the user's click into a number. The
 * constructor lays out the window from top to bottom: heading and text, toggle and detail area,
 * check box, buttons, footer. A label, toggle or check box whose text is empty is still created
 * but hidden, so the accessors read it without a null test. A button closes the dialog through
 * done() with its own code. The answerer runs this window when the request asks for a task dialog
 * and hands the other requests to the Qt answerer it owns.
 */
#include "framework/LibTaskDialogForm.h"

#include "framework/LibSchermo.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The value for no icon leaves the switch and returns SP_CustomBase, which names no picture; the
// constructor tests for that case first and creates no icon label.
QStyle::StandardPixmap PixmapIcona(TIconaDialogo Icona) {
    switch (Icona) {
    case TIconaDialogo::Avviso:
        return QStyle::SP_MessageBoxWarning;
    case TIconaDialogo::Errore:
        return QStyle::SP_MessageBoxCritical;
    case TIconaDialogo::Informazione:
        return QStyle::SP_MessageBoxInformation;
    case TIconaDialogo::Domanda:
        return QStyle::SP_MessageBoxQuestion;
    case TIconaDialogo::Nessuna:
        break;
    }
    return QStyle::SP_CustomBase;
}

const QString PiuInformazioni = QStringLiteral("Più informazioni");
// Beyond this width a line of the text wraps.
constexpr int LarghezzaMassimaTesto = 600;
const QString MenoInformazioni = QStringLiteral("Meno informazioni");

} // namespace

// The request is read during construction alone: the widgets and FTestoEspandibile keep what later
// calls need, so it need not outlive this call.
TTaskDialogForm::TTaskDialogForm(const TRichiestaDialogo& r, QWidget* Parent)
    : QDialog(Parent), FTestoEspandibile(r.Dettagli) {
    setWindowTitle(r.Titolo);
    // The flags are set before the window is first shown, because changing them on a visible
    // window hides it.
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* principale = new QVBoxLayout(this);

    auto* testata = new QHBoxLayout;
    if (r.Icona != TIconaDialogo::Nessuna) {
        auto* icona = new QLabel(this);
        icona->setPixmap(style()->standardIcon(PixmapIcona(r.Icona)).pixmap(32, 32));
        icona->setAlignment(Qt::AlignTop);
        testata->addWidget(icona);
    }
    auto* testi = new QVBoxLayout;
    FIntestazione = new QLabel(r.Intestazione, this);
    QFont grassetto = FIntestazione->font();
    grassetto.setBold(true);
    grassetto.setPointSizeF(grassetto.pointSizeF() * 1.2);
    FIntestazione->setFont(grassetto);
    // A hidden widget takes no room in the layout, so an absent heading leaves no gap.
    FIntestazione->setVisible(!r.Intestazione.isEmpty());
    testi->addWidget(FIntestazione);
    FContenuto = new QLabel(r.Testo, this);
    // Plain text keeps a "<" or a tag in the message as typed; the label would otherwise guess
    // whether the text is rich.
    FContenuto->setTextFormat(Qt::PlainText);
    FContenuto->setWordWrap(true);
    FContenuto->setTextInteractionFlags(Qt::TextSelectableByMouse);
    testi->addWidget(FContenuto);
    testata->addLayout(testi, 1);
    principale->addLayout(testata);

    FEspandi = new QPushButton(PiuInformazioni, this);
    FEspandi->setFlat(true);
    // The first button in the focus chain: as a dialog's button it would take Enter while it has
    // the focus, and Enter is the default button's.
    FEspandi->setAutoDefault(false);
    FEspandi->setVisible(!FTestoEspandibile.isEmpty());
    FDettaglio = new QPlainTextEdit(FTestoEspandibile, this);
    FDettaglio->setReadOnly(true);
    FDettaglio->setVisible(false);
    // The toggle asks the detail area itself for its state, so there is no separate flag to keep
    // in step.
    connect(FEspandi, &QPushButton::clicked, this, [this] { EspandiDettaglio(!DettaglioEspanso()); });
    principale->addWidget(FEspandi, 0, Qt::AlignLeft);
    principale->addWidget(FDettaglio);

    FCasella = new QCheckBox(r.TestoCasella, this);
    FCasella->setVisible(!r.TestoCasella.isEmpty());
    principale->addWidget(FCasella);

    auto* pulsanti = new QHBoxLayout;
    pulsanti->addStretch(1);
    for (qsizetype i = 0; i < r.Pulsanti.size(); ++i) {
        auto* p = new QPushButton(r.Pulsanti[i], this);
        // With autoDefault on, a focused button would take over Enter from the default button
        // chosen below.
        p->setAutoDefault(false);
        // The code is captured by value, since i is gone when the click arrives. The third button
        // has i = 2 and answers 102, so the custom codes cannot meet 0 or 1.
        const int risultato = 100 + int(i);
        connect(p, &QPushButton::clicked, this, [this, risultato] { done(risultato); });
        pulsanti->addWidget(p);
        FPulsanti << p;
    }
    if (r.PulsanteOk) {
        FOk = new QPushButton(QStringLiteral("OK"), this);
        connect(FOk, &QPushButton::clicked, this, [this] { done(1); });
        pulsanti->addWidget(FOk);
    }
    // PulsantePredefinito is a position in FPulsanti counted from 0, not an answer code. A
    // negative or too large value selects OK when that button exists, and otherwise no default is
    // set.
    if (r.PulsantePredefinito >= 0 && r.PulsantePredefinito < FPulsanti.size())
        FPulsanti[r.PulsantePredefinito]->setDefault(true);
    else if (FOk)
        FOk->setDefault(true);
    principale->addLayout(pulsanti);

    FPie = new QLabel(r.PieDiPagina, this);
    FPie->setTextFormat(Qt::PlainText);
    FPie->setWordWrap(true);
    FPie->setVisible(!r.PieDiPagina.isEmpty());
    principale->addWidget(FPie);

    // A wrapped text would size itself narrow and tall: the text keeps the width of its longest line
    // (wrapping beyond a limit), and the window the width its title needs beside the title bar's
    // buttons. The window is then exactly as large as its content, as a message box is.
    const QFontMetrics metriche = FContenuto->fontMetrics();
    // The longest line is measured in pixels with the label's own font. The loop variable r hides
    // the request inside the loop.
    int riga = 0;
    for (const QString& r : r.Testo.split(QLatin1Char('\n')))
        riga = std::max(riga, metriche.horizontalAdvance(r.trimmed()));
    // A text 350 pixels wide gets a minimum of 351, the extra pixel keeping the line from wrapping
    // at its exact width. One of 900 pixels gets 600, or 525 on a screen 700 pixels wide.
    const int limite = std::min(LarghezzaMassimaTesto, screen()->availableGeometry().width() * 3 / 4);
    FContenuto->setMinimumWidth(std::min(riga + 1, limite));
    // The layout adds its margins around the spacer, so they are taken off here: a title needing
    // 400 pixels with margins of 9 and 9 gives a spacer of 382.
    const int titolo = std::min(LarghezzaTitolo(r.Titolo), screen()->availableGeometry().width()) -
                       principale->contentsMargins().left() - principale->contentsMargins().right();
    principale->addItem(new QSpacerItem(titolo, 0, QSizePolicy::Fixed, QSizePolicy::Fixed));
    // The layout now holds the window at its size hint, so the user cannot resize it and it
    // follows the detail area when that opens or closes.
    principale->setSizeConstraint(QLayout::SetFixedSize);
}

QString TTaskDialogForm::Contenuto() const {
    return FContenuto->text();
}
QString TTaskDialogForm::Intestazione() const {
    return FIntestazione->text();
}
QString TTaskDialogForm::PieDiPagina() const {
    return FPie->text();
}
QString TTaskDialogForm::TestoEspandibile() const {
    return FTestoEspandibile;
}
// isHidden() tells whether this widget itself was hidden. isVisible() would also be false while
// the dialog has not been shown yet.
bool TTaskDialogForm::DettaglioEspanso() const {
    return !FDettaglio->isHidden();
}
QString TTaskDialogForm::CaptionEspansione() const {
    return FEspandi->text();
}

// The visibility and the caption change together here; hiding FDettaglio elsewhere would leave the
// wrong caption on the toggle.
void TTaskDialogForm::EspandiDettaglio(bool Espanso) {
    FDettaglio->setVisible(Espanso);
    FEspandi->setText(Espanso ? MenoInformazioni : PiuInformazioni);
    adjustSize();
}

bool TTaskDialogForm::CasellaVisibile() const {
    return !FCasella->isHidden();
}
// A tick set through ImpostaCasella on a hidden box does not count: the user was never offered the
// choice.
bool TTaskDialogForm::CasellaSpuntata() const {
    return CasellaVisibile() && FCasella->isChecked();
}
void TTaskDialogForm::ImpostaCasella(bool Spuntata) {
    FCasella->setChecked(Spuntata);
}

namespace {

class TRisponditoreTaskDialog : public TRisponditore {
public:
    TRispostaDialogo Dialogo(const TRichiestaDialogo& r) override {
        if (!r.TaskDialog)
            return FQt->Dialogo(r);
        // The form lives on the stack until the return, so the check box can still be read after
        // exec() has closed the window.
        TTaskDialogForm f(r, FinestraPadreDialoghi());
        TRispostaDialogo risposta;
        // exec() gives the value passed to done(): 1 for OK, 100 and up for the custom buttons, 0
        // when the dialog is rejected.
        risposta.Risultato = f.exec();
        risposta.CasellaSpuntata = f.CasellaSpuntata();
        return risposta;
    }
    std::optional<QString> Input(const TRichiestaInput& r) override { return FQt->Input(r); }
    QString SceltaFile(const TRichiestaFile& r) override { return FQt->SceltaFile(r); }
    QString SceltaCartella(const QString& t, const QString& c) override { return FQt->SceltaCartella(t, c); }
    int EseguiFinestra(QDialog& f) override { return FQt->EseguiFinestra(f); }
    bool Interattivo() const override { return true; }

private:
    // Created with this object and owned by it; the overrides above use it without a null test.
    std::unique_ptr<TRisponditore> FQt = CreaRisponditoreQt();
};

} // namespace

std::unique_ptr<TRisponditore> CreaRisponditoreTaskDialog() {
    return std::make_unique<TRisponditoreTaskDialog>();
}
