/*
 * Lays out the window and ties its widgets to the TAggiornamentoControlli object that does the
 * work. Clicks go to that object as direct calls, and its signals come back to rewrite the tree
 * rows, the status label and the caption of the update button. A tree item and a row of Righe()
 * are matched by index alone, so the item order must stay that of the vector. The focused row
 * travels both ways: the tree reports it through SetRigaCorrente, and RigaAttivata moves the tree
 * to it and refreshes the detail.
 */
#include "shell/LibAggCtrlTelemForm.h"

#include "framework/LibControlli.h"
#include "framework/LibDesktop.h"
#include "framework/LibGlobals.h"
#include "framework/LibUtilsFile.h"
#include "shell/LibAggCtrlTelem.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Kept as a constant because the caption is set twice: when the button is built and again when an
// update ends and "Interrompi" must go.
const QString CaptionAggiorna = QStringLiteral("Aggiorna");

QToolButton* NuovoComando(QWidget* Padre, QLayout* Layout, const QString& Nome, const QString& Testo) {
    auto* b = new QToolButton(Padre);
    b->setObjectName(Nome);
    b->setText(Testo);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    Layout->addWidget(b);
    return b;
}

// Returns the inner layout, not the group box, so that the caller can pass it straight to
// NuovoComando.
QHBoxLayout* NuovoGruppo(QWidget* Padre, QLayout* Barra, const QString& Titolo) {
    auto* g = new QGroupBox(Titolo, Padre);
    auto* l = new QHBoxLayout(g);
    Barra->addWidget(g);
    return l;
}

// One panel of read-only fields, in the order of TDettaglioControllo.
QGroupBox* NuovoPannello(QWidget* Padre, const QString& Titolo, QList<QLineEdit*>& Campi) {
    auto* g = new QGroupBox(Titolo, Padre);
    auto* l = new QFormLayout(g);
    // Seven labels give seven fields in Campi. MostraDettaglio fills them by position, so a label
    // added or moved here needs the same change in its list of values.
    for (const char* etichetta : {"Descrizione:", "Classe:", "Classe di controllo:", "Nome file Jar:", "Data pubb.:",
                                  "Versione:", "Data ver.:"}) {
        auto* campo = new QLineEdit(g);
        campo->setReadOnly(true);
        l->addRow(QString::fromUtf8(etichetta), campo);
        Campi << campo;
    }
    return g;
}

void MostraDettaglio(const QList<QLineEdit*>& Campi, const TDettaglioControllo& D) {
    const QStringList valori{D.Descrizione, D.Classe,    D.ClasseControllo, D.NomeFileJar,
                             D.DataPubb,    D.Versione, D.DataVer};
    // QStringList::value gives an empty string past the end, so a field without a value is blanked
    // and does not keep old text.
    for (int i = 0; i < Campi.size(); ++i)
        Campi[i]->setText(valori.value(i));
}

} // namespace

// The worker is a child of the dialog and is destroyed with it, so the lambdas below can hold its
// bare pointer.
TAggCtrlTelemForm::TAggCtrlTelemForm(TDataSet* TabellaControlli, QWidget* Parent)
    : QDialog(Parent), Aggiornamento(new TAggiornamentoControlli(TabellaControlli, this)) {
    setObjectName(QStringLiteral("AggCtrlTelemForm"));
    setWindowTitle(QStringLiteral("Aggiornamento controlli telematici"));
    auto* l = new QVBoxLayout(this);

    auto* barra = new QHBoxLayout;
    l->addLayout(barra);
    QHBoxLayout* g = NuovoGruppo(this, barra, QStringLiteral("Aggiornamenti"));
    ButtonVerifica = NuovoComando(this, g, QStringLiteral("ButtonVerifica"), QStringLiteral("Verifica"));
    ButtonAggiorna = NuovoComando(this, g, QStringLiteral("ButtonAggiorna"), CaptionAggiorna);
    g = NuovoGruppo(this, barra, QStringLiteral("Altro"));
    ButtonApriFileControlli =
        NuovoComando(this, g, QStringLiteral("ButtonApriFileControlli"), QStringLiteral("Apri file controlli"));
    ButtonApriFileIndice = NuovoComando(this, g, QStringLiteral("ApriFileIndice"), QStringLiteral("Apri file indice"));
    ButtonElimina = NuovoComando(this, g, QStringLiteral("ButtonElimina"), QStringLiteral("Elimina controllo"));
    ButtonOpenFolder =
        NuovoComando(this, g, QStringLiteral("ButtonOpenFolder"), QStringLiteral("Apri cartella controlli"));
    ButtonReset = NuovoComando(this, g, QStringLiteral("ButtonReset"), QStringLiteral("Riscarica controlli"));
    ButtonReset->setToolTip(QStringLiteral("Riscarica tutti i controlli"));
    barra->addStretch();

    auto* elenco = new QGroupBox(QStringLiteral("Elenco controlli telematici"), this);
    auto* le = new QVBoxLayout(elenco);
    TreeListTelematici = new QTreeWidget(elenco);
    TreeListTelematici->setObjectName(QStringLiteral("TreeListTelematici"));
    TreeListTelematici->setHeaderLabels({QStringLiteral("Codice"), QStringLiteral("Descrizione"),
                                         QStringLiteral("Da aggiornare"), QStringLiteral("Stato")});
    // No column narrower than its title.
    for (int c = 0; c < TreeListTelematici->columnCount(); ++c)
        TreeListTelematici->header()->resizeSection(c, qMax(TreeListTelematici->header()->sectionSize(c), TreeListTelematici->header()->sectionSizeHint(c)));
    TreeListTelematici->setRootIsDecorated(false);
    // Sorting must stay off: AggiornaRiga and the focus handler take an item's position as its
    // index in Righe(), and a sorted tree would show one module's data on another's row.
    TreeListTelematici->setSortingEnabled(false);
    TreeListTelematici->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeListTelematici->header()->setStretchLastSection(true);
    le->addWidget(TreeListTelematici);
    l->addWidget(elenco, 1);

    auto* dettaglio = new QGroupBox(QStringLiteral("Dettaglio controllo telematico"), this);
    auto* ld = new QHBoxLayout(dettaglio);
    ld->addWidget(NuovoPannello(dettaglio, QStringLiteral("Locale"), CampiLocale));
    ld->addWidget(NuovoPannello(dettaglio, QStringLiteral("Disponibile"), CampiDisponibile));
    l->addWidget(dettaglio);

    LabelStato = new QLabel(this);
    LabelStato->setObjectName(QStringLiteral("LabelStato"));
    l->addWidget(LabelStato);
    resize(900, 600);
    AdattaFormAMainForm(this, true, true);

    TAggiornamentoControlli* a = Aggiornamento;
    connect(a, &TAggiornamentoControlli::ElencoCambiato, this, &TAggCtrlTelemForm::SincronizzaElenco);
    connect(a, &TAggiornamentoControlli::RigaCambiata, this, &TAggCtrlTelemForm::AggiornaRiga);
    // Moving the current item fires currentItemChanged, which calls SetRigaCorrente in turn;
    // setting the item that is already current fires nothing, which ends the round trip. The
    // detail is refreshed explicitly because the row may be unchanged while its data is new.
    connect(a, &TAggiornamentoControlli::RigaAttivata, this, [this](int Riga) {
        TreeListTelematici->setCurrentItem(TreeListTelematici->topLevelItem(Riga));
        AggiornaDettaglio();
    });
    connect(a, &TAggiornamentoControlli::TestoStato, LabelStato, &QLabel::setText);
    // Only the look of the button changes here. Its click stays connected to
    // AggiornaControlliTelematici, which starts an update when idle and asks whether to stop it
    // when one is running.
    connect(a, &TAggiornamentoControlli::OccupatoCambiato, this, [this](bool Occupato) {
        ButtonAggiorna->setText(Occupato ? QStringLiteral("Interrompi") : CaptionAggiorna);
        ButtonAggiorna->setProperty("tag", Occupato ? 1 : 0);
    });
    connect(TreeListTelematici, &QTreeWidget::currentItemChanged, this,
            &TAggCtrlTelemForm::TreeListTelematiciFocusedNodeChanged);
    connect(ButtonVerifica, &QToolButton::clicked, a, &TAggiornamentoControlli::LoadInfo);
    connect(ButtonAggiorna, &QToolButton::clicked, a, &TAggiornamentoControlli::AggiornaControlliTelematici);
    connect(ButtonReset, &QToolButton::clicked, a, &TAggiornamentoControlli::ResetControlliTelematici);
    connect(ButtonElimina, &QToolButton::clicked, a, &TAggiornamentoControlli::EliminaControllo);
    // The file name is read at the click, not at connection time, because it is not yet known when
    // the window is built.
    connect(ButtonApriFileControlli, &QToolButton::clicked, this, [a] { ApriFile(a->NomeFileControlli); });
    connect(ButtonApriFileIndice, &QToolButton::clicked, this, [a] { ApriFile(a->NomeFileIndice); });
    connect(ButtonOpenFolder, &QToolButton::clicked, this, [] { ApriFile(PrgConf.Dirs.ControlliTelematici); });
}

// Escape and the title bar's close button both arrive here through QDialog. While an update runs
// the base method is not called, so the window stays open whatever the user answers, and has to be
// closed again once the update has ended.
void TAggCtrlTelemForm::reject() {
    if (Aggiornamento->Occupato())
        Aggiornamento->AggiornaControlliTelematici();
    else
        QDialog::reject();
}

void TAggCtrlTelemForm::showEvent(QShowEvent* Evento) {
    QDialog::showEvent(Evento);
    // A show event comes again whenever the window is hidden and shown, so the flag limits the
    // automatic load to the first one.
    if (!FMostrata) {
        FMostrata = true;
        // The zero timer runs LoadInfo from the event loop after this handler has returned, so the
        // window does not wait for the lists before it appears. With the worker as context the
        // call is dropped if the worker is destroyed first.
        QTimer::singleShot(0, Aggiornamento, &TAggiornamentoControlli::LoadInfo);
    }
}

// Brings the number of items to the number of rows, then rewrites their texts. Items are reused,
// not rebuilt, so the selection and scroll position are not lost at each refresh: with 12 items
// and 10 rows, the last two are deleted and the first ten rewritten.
void TAggCtrlTelemForm::SincronizzaElenco() {
    const int righe = int(Aggiornamento->Righe().size());
    // takeTopLevelItem hands ownership to the caller, hence the delete.
    while (TreeListTelematici->topLevelItemCount() > righe)
        delete TreeListTelematici->takeTopLevelItem(TreeListTelematici->topLevelItemCount() - 1);
    while (TreeListTelematici->topLevelItemCount() < righe)
        TreeListTelematici->addTopLevelItem(new QTreeWidgetItem);
    for (int r = 0; r < righe; ++r)
        AggiornaRiga(r);
}

void TAggCtrlTelemForm::AggiornaRiga(int Riga) {
    // topLevelItem gives null for an index outside the tree, so a change told for a row that has
    // no item yet is ignored; SincronizzaElenco writes its text when it adds the item.
    QTreeWidgetItem* voce = TreeListTelematici->topLevelItem(Riga);
    if (!voce)
        return;
    const TRigaControllo& r = Aggiornamento->Righe()[size_t(Riga)];
    voce->setText(0, r.Codice);
    voce->setText(1, r.Descrizione);
    voce->setText(2, r.DaAggiornare ? QStringLiteral("Si") : QString());
    voce->setText(3, r.Stato);
    TreeListTelematici->viewport()->update();
}

void TAggCtrlTelemForm::TreeListTelematiciFocusedNodeChanged() {
    // With no current item the index is -1, the value that RigaCorrente uses for no focused row.
    Aggiornamento->SetRigaCorrente(TreeListTelematici->indexOfTopLevelItem(TreeListTelematici->currentItem()));
}

void TAggCtrlTelemForm::AggiornaDettaglio() {
    // Both structures start empty, so whatever the worker leaves unset clears its field on screen.
    TDettaglioControllo locale;
    TDettaglioControllo disponibile;
    Aggiornamento->AggiornaDettaglio(locale, disponibile);
    MostraDettaglio(CampiLocale, locale);
    MostraDettaglio(CampiDisponibile, disponibile);
}
