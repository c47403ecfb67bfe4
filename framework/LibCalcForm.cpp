/*
 * Builds the calculator window and carries its value back to the caller as text. Keypad and typing
 * both end in edtExpression; Calcola() hands that text to ValutaEspressione(), writes the value
 * into EditResult and records in FRisultatoValido whether it evaluated without error. Riporta() is
 * the one road to accept(), and OpenCalcForm() reads EditResult only after that.
 */
#include "framework/LibCalcForm.h"

#include "framework/LibInFixCalc.h"
#include "framework/LibUtils.h"
#include "platform/Risponditore.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The keypad, row by row.
const char* const Tastiera[5][4] = {{"1", "2", "3", "/"},
                                    {"4", "5", "6", "*"},
                                    {"7", "8", "9", "-"},
                                    {"0", ".", "=", "+"},
                                    {"Cancella", "(", ")", "Riporta"}};

// The evaluator's own syntax: decimal point, no grouping.
QString TestoEspressione(double Valore) {
    // The shortest digits that read back as the same number, so 0.1 stays "0.1".
    return QLocale::c().toString(Valore, 'g', QLocale::FloatingPointShortest);
}

} // namespace

TCalcForm::TCalcForm(QWidget* Parent)
    : QDialog(Parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("CalcForm"));
    setWindowTitle(QStringLiteral("Calcolatrice"));
    setFixedSize(243, 288);
    setAutoFillBackground(true);
    QPalette Tavolozza = palette();
    Tavolozza.setColor(QPalette::Window, QColor(0xEC, 0xE9, 0xD8)); // the framework's form colour
    setPalette(Tavolozza);

    auto* Layout = new QVBoxLayout(this);
    edtExpression = new QLineEdit(this);
    edtExpression->setObjectName(QStringLiteral("edtExpression"));
    edtExpression->setFixedWidth(218);
    EditResult = new QLabel(this);
    EditResult->setObjectName(QStringLiteral("EditResult"));
    EditResult->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    EditResult->setFrameShape(QFrame::Box);
    EditResult->setAutoFillBackground(true);
    QPalette Risultato = EditResult->palette();
    Risultato.setColor(QPalette::Window, QColor(0xF0, 0xF0, 0xF2));
    EditResult->setPalette(Risultato);
    EditResult->setFixedSize(218, 24);
    Layout->addWidget(edtExpression);
    Layout->addWidget(EditResult);

    auto* Griglia = new QGridLayout;
    for (int Riga = 0; Riga < 5; ++Riga) {
        for (int Colonna = 0; Colonna < 4; ++Colonna) {
            const QString Caption = QString::fromLatin1(Tastiera[Riga][Colonna]);
            auto* Pulsante = new QPushButton(Caption, this);
            Pulsante->setFixedSize(50, 28);
            // Enter must reach returnPressed and so Calcola(); an auto-default button could be
            // pressed by it too.
            Pulsante->setAutoDefault(false);
            // The focus stays in the expression, so typing can go on after a click.
            Pulsante->setFocusPolicy(Qt::NoFocus);
            Griglia->addWidget(Pulsante, Riga, Colonna);
            FTasti << Pulsante;
            // Three captions are commands; the others add themselves to the expression.
            if (Caption == u"=")
                connect(Pulsante, &QPushButton::clicked, this, &TCalcForm::Calcola);
            else if (Caption == u"Cancella")
                connect(Pulsante, &QPushButton::clicked, this, &TCalcForm::Cancella);
            else if (Caption == u"Riporta")
                connect(Pulsante, &QPushButton::clicked, this, &TCalcForm::Riporta);
            else
                connect(Pulsante, &QPushButton::clicked, this, [this, Caption] { AggiungiTesto(Caption); });
        }
    }
    Layout->addLayout(Griglia);
    // The same button that the grid holds, found by its caption: renaming it in Tastiera alone
    // would make this pointer null.
    BitBtn1 = Tasto(QStringLiteral("Riporta"));
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    connect(edtExpression, &QLineEdit::returnPressed, this, &TCalcForm::Calcola);
}

QPushButton* TCalcForm::Tasto(const QString& Caption) const {
    for (QPushButton* Pulsante : FTasti)
        if (Pulsante->text() == Caption)
            return Pulsante;
    return nullptr;
}

void TCalcForm::showEvent(QShowEvent* Evento) {
    QDialog::showEvent(Evento);
    edtExpression->setFocus();
}

void TCalcForm::AggiungiTesto(const QString& Testo) {
    // The text goes to the end, wherever the cursor is.
    edtExpression->setText(edtExpression->text() + Testo);
}

void TCalcForm::Calcola() {
    double Valore = 0;
    int PosizioneErrore = 0;
    ValutaEspressione(edtExpression->text(), Valore, PosizioneErrore);
    // As the keypad's "=" always did: the value reached is shown even when the scan stopped early.
    EditResult->setText(FloatToStr(Valore));
    // PosizioneErrore counts from 1, and 0 means no error: an error at 3 puts the cursor at 2,
    // just before the third character. The limit keeps a position past the end within the text.
    FRisultatoValido = PosizioneErrore == 0;
    if (!FRisultatoValido)
        edtExpression->setCursorPosition(qMin(PosizioneErrore - 1, int(edtExpression->text().size())));
}

void TCalcForm::Cancella() {
    edtExpression->clear();
    EditResult->clear();
    FRisultatoValido = false;
}

void TCalcForm::Riporta() {
    if (edtExpression->text().trimmed().isEmpty()) {
        // Nothing typed: the field gets 0, as from an empty calculator.
        EditResult->setText(FloatToStr(0));
        FRisultatoValido = true;
    } else if (EditResult->text().isEmpty() || !FRisultatoValido) {
        Calcola();
    }
    if (!FRisultatoValido) {
        // The value reached by a failed evaluation is wiped, and the next "Riporta" evaluates
        // again. Calcola() has already put the cursor at the error.
        EditResult->clear();
        edtExpression->setFocus();
        QApplication::beep();
        return;
    }
    accept();
}

void OpenCalcForm(const QString& Valore, bool Riporta, QString& Result) {
    // Cleared first, so that each early return leaves it empty. Valore and Result must therefore
    // be two different strings.
    Result.clear();
    TCalcForm Form;
    // With this button hidden no key accepts the window, so Result stays empty.
    Form.BitBtn1->setVisible(Riporta);
    const double Iniziale = StrToFloatDef(Valore.trimmed(), 0);
    if (Iniziale != 0)
        Form.edtExpression->setText(TestoEspressione(Iniziale));
    if (Risponditore().EseguiFinestra(Form) != QDialog::Accepted || !Form.RisultatoValido())
        return;
    // Taken from the text shown, so the caller gets the value as FloatToStr() wrote it, not the
    // double that was computed.
    Result = FloatToStr(StrToFloatDef(Form.EditResult->text(), 0));
}
