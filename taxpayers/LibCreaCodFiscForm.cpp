/*
 * Runs the tax-code calculator on the municipality list read from tbgen_cfdati15. A change to an
 * input reaches ElaboraCodiceFiscale, which rebuilds the code and switches ButtonSalva; a
 * municipality goes through AggiornaComune first, because the code is built from EditCodCat and
 * not from the box. Salva checks the result once more and accepts the window, and after that
 * CreaCodFiscForm copies the fields into Info. The query has to be open while the constructor
 * runs, since the rows are copied into the box's model there.
 */
#include "taxpayers/LibCreaCodFiscForm.h"

#include "database/sessione/LibDBNomiCampi.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibControlli.h"
#include "framework/LibEccezioni.h"
#include "framework/LibUtils.h"
#include "platform/Risponditore.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Columns of the municipality list as it is shown. The name comes first: a name typed on the box or
// its list is looked for in the first column when no row is chosen yet, and the user types names.
enum TColonnaComuni { ccDescrizione, ccProv, ccCodCat, ccCap, NumeroColonneComuni };

// A date typed as digits and "/": any other character typed is dropped.
class TEditData : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

protected:
    // Control characters pass through the isPrint test, and a key without text, such as an arrow,
    // passes because all_of is true on an empty string; without this Backspace and cursor movement
    // would be lost.
    void keyPressEvent(QKeyEvent* Evento) override {
        const QString t = Evento->text();
        const bool carattereDiData = std::all_of(t.cbegin(), t.cend(), [](QChar c) {
            return c == u'/' || (c >= u'0' && c <= u'9') || !c.isPrint();
        });
        if (carattereDiData)
            QLineEdit::keyPressEvent(Evento);
    }
};

QLineEdit* NuovoEdit(QWidget* Padre, const QString& Nome, bool SolaLettura) {
    auto* e = new QLineEdit(Padre);
    e->setObjectName(Nome);
    e->setReadOnly(SolaLettura);
    // Read-only edits get their text from the code, so the upper-case rule goes only on those the
    // user types in.
    if (!SolaLettura)
        ImpostaMaiuscole(e);
    return e;
}

// The municipality list in the columns the box shows: Comune, Prov., Cod.Cat., CAP.
QStandardItemModel* ModelloComuni(TDataSet* Comuni, QObject* Padre) {
    auto* m = new QStandardItemModel(0, NumeroColonneComuni, Padre);
    m->setHorizontalHeaderLabels({QStringLiteral("Comune"), QStringLiteral("Prov."), QStringLiteral("Cod.Cat."),
                                  QStringLiteral("CAP")});
    const auto testo = [Comuni](const char* Colonna) {
        return GetValoreCampo(Comuni, QLatin1String(Colonna), QString(), true, varString).toString();
    };
    // The cells of a row must follow the order of TColonnaComuni, by which AggiornaComune reads
    // them back. The model takes ownership of the items.
    for (Comuni->First(); !Comuni->Eof(); Comuni->Next())
        m->appendRow({new QStandardItem(testo("comune")), new QStandardItem(testo("prov")),
                      new QStandardItem(testo("key1")), new QStandardItem(testo("cap"))});
    return m;
}

QComboBox* NuovaListaComuni(TDataSet* Comuni, QWidget* Padre) {
    auto* box = new QComboBox(Padre);
    box->setObjectName(QStringLiteral("EditComuneNascita"));
    box->setModel(ModelloComuni(Comuni, box));
    // This column is also what currentText returns, and so what ends up in Info.ComuneDiNascita.
    box->setModelColumn(ccDescrizione);
    auto* vista = new QTableView(box);
    vista->setSelectionBehavior(QAbstractItemView::SelectRows);
    vista->verticalHeader()->hide();
    vista->horizontalHeader()->setStretchLastSection(true);
    vista->setMinimumWidth(420);
    box->setView(vista);
    // Setting a filled model makes its first row current; -1 undoes that, so no municipality
    // counts as chosen until the user picks one.
    box->setCurrentIndex(-1);
    return box;
}

} // namespace

TCreaCodFiscForm::TCreaCodFiscForm(TDataSet* Comuni, QWidget* Parent)
    : QDialog(Parent, Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("CreaCodFiscForm"));
    setWindowTitle(QStringLiteral("Crea codice fiscale"));
    auto* Layout = new QVBoxLayout(this);
    auto* Griglia = new QGridLayout;
    int riga = 0;
    // The row number advances after the control is placed, so label and control share a row and
    // the order of the calls is the order on screen.
    const auto aggiungi = [&](const QString& Etichetta, QWidget* Controllo) {
        Griglia->addWidget(new QLabel(Etichetta, this), riga, 0);
        Griglia->addWidget(Controllo, riga++, 1);
    };
    EditCognome = NuovoEdit(this, QStringLiteral("EditCognome"), false);
    aggiungi(QStringLiteral("Cognome:"), EditCognome);
    EditNome = NuovoEdit(this, QStringLiteral("EditNome"), false);
    aggiungi(QStringLiteral("Nome:"), EditNome);
    auto* Sesso = new QWidget(this);
    auto* LayoutSesso = new QHBoxLayout(Sesso);
    LayoutSesso->setContentsMargins(0, 0, 0, 0);
    RadioButtonM = new QRadioButton(QStringLiteral("M"), Sesso);
    RadioButtonM->setObjectName(QStringLiteral("RadioButtonM"));
    // Checked before the signals are connected, so it starts no calculation. The two buttons share
    // a parent and exclude each other, hence testing RadioButtonM is enough to know the sex.
    RadioButtonM->setChecked(true);
    RadioButtonF = new QRadioButton(QStringLiteral("F"), Sesso);
    RadioButtonF->setObjectName(QStringLiteral("RadioButtonF"));
    LayoutSesso->addWidget(RadioButtonM);
    LayoutSesso->addWidget(RadioButtonF);
    LayoutSesso->addStretch();
    aggiungi(QStringLiteral("Sesso:"), Sesso);
    EditDataNascita = new TEditData(this);
    EditDataNascita->setObjectName(QStringLiteral("EditDataNascita"));
    EditDataNascita->setPlaceholderText(QStringLiteral("gg/mm/aaaa"));
    // Ten characters are exactly gg/mm/aaaa with its separators.
    EditDataNascita->setMaxLength(10);
    aggiungi(QStringLiteral("Data di nascita:"), EditDataNascita);
    EditComuneNascita = NuovaListaComuni(Comuni, this);
    aggiungi(QStringLiteral("Comune di nascita:"), EditComuneNascita);
    EditCodCat = NuovoEdit(this, QStringLiteral("EditCodCat"), true);
    aggiungi(QStringLiteral("Cod.Cat.:"), EditCodCat);
    EditProv = NuovoEdit(this, QStringLiteral("EditProv"), true);
    aggiungi(QStringLiteral("Prov.:"), EditProv);
    EditCap = NuovoEdit(this, QStringLiteral("EditCap"), true);
    aggiungi(QStringLiteral("CAP:"), EditCap);
    EditCodFiscResult = NuovoEdit(this, QStringLiteral("EditCodFiscResult"), true);
    EditCodFiscResult->setAlignment(Qt::AlignCenter);
    aggiungi(QStringLiteral("Codice fiscale:"), EditCodFiscResult);
    Layout->addLayout(Griglia);

    auto* Pulsanti = new QHBoxLayout;
    ButtonSalva = NuovoPulsante(this, Pulsanti, QStringLiteral("ButtonSalva"), QStringLiteral("Salva"));
    ButtonSalva->setEnabled(false);
    ButtonChiudi = NuovoPulsante(this, Pulsanti, QStringLiteral("ButtonChiudi"), QStringLiteral("Chiudi"));
    Layout->addLayout(Pulsanti);

    // The signals are connected last, when every widget that ElaboraCodiceFiscale reads has been
    // created.
    for (QLineEdit* e : {EditCognome, EditNome, EditDataNascita})
        connect(e, &QLineEdit::textChanged, this, &TCreaCodFiscForm::ElaboraCodiceFiscale);
    // A date typed as digits only ("10031975") is shown as every date field shows it on leaving.
    connect(EditDataNascita, &QLineEdit::editingFinished, this, [this] {
        // "10031975" becomes "10/03/1975", and the changed text sets off a new calculation with
        // the same date. A date that is not valid stays as typed, for the user to correct.
        const QString data = DataNascita();
        if (IsValidDateStr(data))
            EditDataNascita->setText(data);
    });
    // A change of sex toggles both buttons, so the code is computed twice; the last pass finds
    // both settled.
    for (QRadioButton* b : {RadioButtonM, RadioButtonF})
        connect(b, &QRadioButton::toggled, this, &TCreaCodFiscForm::ElaboraCodiceFiscale);
    connect(EditComuneNascita, &QComboBox::currentIndexChanged, this, &TCreaCodFiscForm::AggiornaComune);
    connect(ButtonSalva, &QPushButton::clicked, this, &TCreaCodFiscForm::Salva);
    connect(ButtonChiudi, &QPushButton::clicked, this, &TCreaCodFiscForm::reject);
}

void TCreaCodFiscForm::AggiornaComune() {
    const int r = EditComuneNascita->currentIndex();
    const QAbstractItemModel* m = EditComuneNascita->model();
    // The index is -1 when no municipality is chosen: the three edits are then emptied, so nothing
    // of an earlier choice stays in the code.
    const auto valore = [&](int Colonna) { return r < 0 ? QString() : m->index(r, Colonna).data().toString(); };
    EditCodCat->setText(valore(ccCodCat));
    EditProv->setText(valore(ccProv));
    EditCap->setText(valore(ccCap));
    // EditCodCat is not connected to the calculation, so it is started here, once the new
    // cadastral code is in place.
    ElaboraCodiceFiscale();
}

void TCreaCodFiscForm::ElaboraCodiceFiscale() {
    // Accented letters count as their base letter before blanks, apostrophes and other signs go:
    // DÈ is coded from DE.
    const QString codice =
        CreaCodiceFiscale(LettereNominativo(EditCognome->text()), LettereNominativo(EditNome->text()),
                          RadioButtonM->isChecked() ? u"M" : u"F", DataNascita(), EditCodCat->text(), true);
    EditCodFiscResult->setText(codice);
    // The last argument keeps the check silent, since this runs at every keystroke; Salva repeats
    // it with false.
    ButtonSalva->setEnabled(ControllaCodiceFiscale(codice, {}, {}, true));
}

// The date as typed, read as every date field reads it: "10031975" is 10/03/1975.
QString TCreaCodFiscForm::DataNascita() const {
    return NormalizzaData(EditDataNascita->text());
}

void TCreaCodFiscForm::Salva() {
    // An empty code and one of a length other than 16 have messages of their own, so only whole
    // codes reach the check. Whenever a test fails the window stays open with its data.
    const QString codice = EditCodFiscResult->text();
    if (codice.isEmpty())
        ViewMessaggio({QStringLiteral("Codice fiscale non creato")}, {}, mtInformation);
    else if (codice.size() != 16)
        ViewMessaggio({QStringLiteral("Lunghezza codice fiscale non valida")}, {}, mtInformation);
    else if (ControllaCodiceFiscale(codice, {}, {}, false))
        accept();
}

// QDialog sends both Esc and the closing of the frame to this virtual method, so one override
// covers them together with ButtonChiudi.
void TCreaCodFiscForm::reject() {
    EditCodFiscResult->clear();
    QDialog::reject();
}

// Return and Enter move to the next control, as Tab does, where QDialog would click its default
// button.
void TCreaCodFiscForm::keyPressEvent(QKeyEvent* Evento) {
    if (Evento->key() == Qt::Key_Return || Evento->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(Evento);
}

bool CreaCodFiscForm(TInfoCodiceFiscale& Info) {
    Info = TInfoCodiceFiscale();
    bool salvato = false;
    try {
        // Sorting by key1 after the name gives municipalities of the same name a fixed order. The
        // query is declared outside the block of Form, so it outlives the window built on it.
        const TQueryAperta comuni(EseguiQuery(
            SQLSelect({CampoKey1, QStringLiteral("prov"), QStringLiteral("cap"), QStringLiteral("comune")}) +
            SQLFrom(QStringLiteral("tbgen_cfdati15")) + SQLOrderBy({QStringLiteral("comune"), CampoKey1})));
        if (comuni) {
            TCreaCodFiscForm Form(comuni);
            if (Risponditore().EseguiFinestra(Form) == QDialog::Accepted) {
                // Form is destroyed at the end of this block, so its edits are read now, after the
                // window has closed with OK.
                Info.CodiceFiscale = Form.EditCodFiscResult->text();
                Info.Cognome = Form.EditCognome->text();
                Info.Nome = Form.EditNome->text();
                Info.Sesso = Form.RadioButtonM->isChecked() ? QStringLiteral("M") : QStringLiteral("F");
                Info.DataDiNascita = Form.DataNascita();
                Info.ComuneDiNascita = Form.EditComuneNascita->currentText();
                Info.CodiceCatastale = Form.EditCodCat->text();
                Info.Provincia = Form.EditProv->text();
                Info.Cap = Form.EditCap->text();
                salvato = true;
            }
        }
    } catch (...) {
        SegnalaEccezione(QStringLiteral("CreaCodFiscForm"));
        // An exception during the copy can leave Info partly filled; the false result tells the
        // caller not to use it.
        salvato = false;
    }
    return salvato;
}

QString CreaCodFiscDaForm() {
    TInfoCodiceFiscale info;
    // The condition is evaluated first, so info is read after the calculator has filled it.
    return CreaCodFiscForm(info) ? info.CodiceFiscale : QString();
}
