/*
 * Builds the parts shared by the maintenance windows: a dialog with a bar, a log and two status
 * texts, helpers for check lists, and the two-code window built on that dialog. TFormManutenzione
 * starts with an empty bar, which derived windows fill from left to right, and lends its log and
 * panels to a run through the callbacks of Uscita. TFormDueCodici passes those callbacks to its
 * FManutenzione and calls the one operation it was constructed with. The list helpers depend on
 * each other through column 0, which holds the check state.
 */
#include "taxpayers/LibFormManutenzione.h"

#include "database/definizioni/LibResUtils.h"
#include "framework/LibDesktop.h"
#include "shell/LibServiziEsterni.h"

#include <QAction>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

TFormManutenzione::TFormManutenzione(const QString& Caption, const QString& Nome, QWidget* Parent)
    : QDialog(Parent) {
    setObjectName(Nome);
    setWindowTitle(Caption);
    auto* l = new QVBoxLayout(this);
    Barra = new QHBoxLayout;
    l->addLayout(Barra);
    MemoResult = new QPlainTextEdit(this);
    // Blocks typing only; appendPlainText still adds the lines of a run.
    MemoResult->setReadOnly(true);
    l->addWidget(MemoResult, 1);
    dxRibbonStatusBar1 = new QStatusBar(this);
    Pannello1 = new QLabel(dxRibbonStatusBar1);
    Pannello2 = new QLabel(dxRibbonStatusBar1);
    dxRibbonStatusBar1->addWidget(Pannello1, 1);
    dxRibbonStatusBar1->addWidget(Pannello2);
    l->addWidget(dxRibbonStatusBar1);
    resize(760, 480);
}

// The callbacks capture this window, so whoever holds them must not outlive it. They repaint
// directly because a run that does not return to the event loop would otherwise show its lines
// only at the end.
TUscitaManutenzione TFormManutenzione::Uscita() {
    return {[this](const QString& Riga) {
                MemoResult->appendPlainText(Riga);
                MemoResult->repaint();
            },
            [this](const QString& Testo1, const QString& Testo2) {
                Pannello1->setText(Testo1);
                Pannello2->setText(Testo2);
                dxRibbonStatusBar1->repaint();
            }};
}

// Adds a field of at most 20 characters with its action drawn inside the right edge. The callback
// is copied into the connection and receives the field itself, so one function can serve several
// fields.
QLineEdit* TFormManutenzione::AggiungiCampoCodice(const QString& Etichetta, const QString& Hint,
                                                  const std::function<void(QLineEdit*)>& Pulsante) {
    auto* e = new QLineEdit(this);
    e->setMaxLength(20);
    auto* etichetta = new QLabel(Etichetta, this);
    etichetta->setBuddy(e);
    QAction* a = e->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::TrailingPosition);
    a->setToolTip(Hint);
    connect(a, &QAction::triggered, this, [e, Pulsante] { Pulsante(e); });
    Barra->addWidget(etichetta);
    Barra->addWidget(e);
    return e;
}

QPushButton* TFormManutenzione::AggiungiPulsante(const QString& Caption, const QString& Hint) {
    auto* b = new QPushButton(Caption, this);
    b->setToolTip(Hint);
    // Keeps Enter in a code field from pressing the button and starting a run.
    b->setAutoDefault(false);
    Barra->addWidget(b);
    return b;
}

// Lets the user pick a card from the table with resource id 0. Without that table, or when the
// grid returns no choice, the field keeps its text and the result is false.
bool ScegliDaAnagrafica(QLineEdit* Campo) {
    const QString Tabella = EsisteIdRes(0) ? GetNomeTabellaDaIdRes(0) : QString();
    if (Tabella.isEmpty())
        return false;
    TGrigliaSelezione g;
    g.SQL = QStringLiteral("select key1,part_iva,cogn_rag_s,nome from ") + Tabella;
    g.Caption = QStringLiteral("Elenco anagrafiche");
    g.CampoChiave = QStringLiteral("key1");
    g.ValoreIniziale = Campo->text().trimmed();
    g.IdResDidascalie = 0;
    QString Scelta;
    if (!ServiziEsterni().ViewDBGridFormBySQLDefWidth(g, Scelta) || Scelta.isEmpty())
        return false;
    // setText does not emit editingFinished, so a caller that shows data about the code has to
    // refresh it on true.
    Campo->setText(Scelta);
    return true;
}

void CalcolaInCampo(QLineEdit* Campo) {
    QString Codice;
    if (ServiziEsterni().CreaCodFiscDaForm(Codice) && !Codice.isEmpty())
        Campo->setText(Codice);
}

QTreeWidget* CreaLista(QWidget* Parent, const QStringList& Colonne) {
    auto* t = new QTreeWidget(Parent);
    t->setColumnCount(int(Colonne.size()));
    t->setHeaderLabels(Colonne);
    t->setRootIsDecorated(false);
    t->setUniformRowHeights(true);
    // Each column as wide as its texts, descriptions whole: a narrow list scrolls sideways
    // rather than cut them.
    t->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // A stretched last column would ignore the width of its contents and fill the window.
    t->header()->setStretchLastSection(false);
    return t;
}

// The row is appended to the list, which owns it. The box appears only once a check state is
// stored; a row added without Spunta has none and counts as unchecked in RigheSpuntate. Storing
// the state emits itemChanged, so block the list's signals when adding many rows.
QTreeWidgetItem* AggiungiRiga(QTreeWidget* Lista, const QStringList& Testi, bool Spunta) {
    auto* r = new QTreeWidgetItem(Lista, Testi);
    if (Spunta) {
        r->setFlags(r->flags() | Qt::ItemIsUserCheckable);
        r->setCheckState(0, Qt::Unchecked);
    }
    return r;
}

// Emits itemChanged for each row whose state really changes. A row that had no box gets one.
void ImpostaSpunte(QTreeWidget* Lista, bool Spuntata) {
    for (int i = 0; i < Lista->topLevelItemCount(); ++i)
        Lista->topLevelItem(i)->setCheckState(0, Spuntata ? Qt::Checked : Qt::Unchecked);
}

// Returns the ticked rows from top to bottom. The pointers still belong to the list and are
// dangling after it is cleared.
QList<QTreeWidgetItem*> RigheSpuntate(const QTreeWidget* Lista) {
    QList<QTreeWidgetItem*> Righe;
    for (int i = 0; i < Lista->topLevelItemCount(); ++i)
        if (Lista->topLevelItem(i)->checkState(0) == Qt::Checked)
            Righe << Lista->topLevelItem(i);
    return Righe;
}

// The base class is constructed first, so the memo and panels that Uscita refers to already exist
// when FManutenzione receives it.
TFormDueCodici::TFormDueCodici(const TTesti& Testi, TAzione Azione, QWidget* Parent)
    : TFormManutenzione(Testi.Caption, Testi.Nome, Parent), FManutenzione(Uscita()), FAzione(Azione) {
    EditPrimo = AggiungiCampoCodice(Testi.EtichettaPrimo, QStringLiteral("Elenco anagrafiche"), [this](QLineEdit* e) {
        if (ScegliDaAnagrafica(e))
            AggiornaLabel();
    });
    EditSecondo = AggiungiCampoCodice(Testi.EtichettaSecondo, Testi.HintSecondo, CalcolaInCampo);
    ButtonElabora = AggiungiPulsante(Testi.Pulsante);
    LabelInfoDich = new QLabel(this);
    // Index 1 puts the label between the bar (0) and the memo, which moves to 2. The cast holds
    // because the base constructor installs a QVBoxLayout.
    static_cast<QVBoxLayout*>(layout())->insertWidget(1, LabelInfoDich);
    // Fires on Enter or when the field loses focus, not at each key, so the card is not looked up
    // for half-typed codes.
    connect(EditPrimo, &QLineEdit::editingFinished, this, &TFormDueCodici::AggiornaLabel);
    connect(ButtonElabora, &QPushButton::clicked, this, &TFormDueCodici::Elabora);
}

void TFormDueCodici::AggiornaLabel() {
    LabelInfoDich->setText(AggiornaLabelInfoDich(EditPrimo->text()));
}

// Calls the operation chosen at construction through its member pointer. On false,
// CampoDaCorreggere tells which field gets the focus; any other value leaves it where it is.
void TFormDueCodici::Elabora() {
    if ((FManutenzione.*FAzione)(EditPrimo->text(), EditSecondo->text()))
        return;
    if (FManutenzione.CampoDaCorreggere() == fcPrimo)
        EditPrimo->setFocus();
    else if (FManutenzione.CampoDaCorreggere() == fcSecondo)
        EditSecondo->setFocus();
}
