// The taxpayer panel of the main window: the window's entries for the selection, the section
// tree and the panel's opening and closing, served by the panel unit (LibSelezione) on the
// window's own widgets.

#include "framework/LibDesktop.h"
#include "framework/LibRibbon.h"
#include "shell/LibMainForm.h"
#include "shell/LibProcedureInstallate.h"
#include "shell/LibSelezione.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <utility>

namespace {

const QString NomePannello = QStringLiteral("PannelloSQ");

// A widget placed in the layout of another one's parent, right after it.
template <typename T> T* AggiungiDopo(QWidget* Vicino, T* Nuovo) {
    if (auto* l = qobject_cast<QBoxLayout*>(Vicino->parentWidget()->layout()))
        l->insertWidget(l->indexOf(Vicino) + 1, Nuovo);
    return Nuovo;
}

TLegendaQuadri CreaLegenda(QTreeWidget* Albero) {
    TLegendaQuadri legenda;
    auto* riga = new QWidget(Albero->parentWidget());
    auto* l = new QHBoxLayout(riga);
    l->setContentsMargins(0, 0, 0, 0);
    for (QLabel** label : {&legenda.Vuoti, &legenda.Compilati, &legenda.DaRivedere, &legenda.DaRicalcolare,
                           &legenda.AnnoPrecedente}) {
        *label = new QLabel(riga);
        l->addWidget(*label);
    }
    l->addStretch();
    AggiungiDopo(Albero, riga);
    AzzeraLegendaQuadri(legenda);
    return legenda;
}

// "Programmi installati" in the quick-access toolbar: the gallery is read again each time it opens.
void CreaProceduteInstallate(TMainForm& Form, TPannelloSQ& Pannello) {
    auto* bottone = new QToolButton(Form.Ribbon());
    bottone->setText(QStringLiteral("Programmi installati"));
    bottone->setToolTip(QStringLiteral("Elenco procedure installate"));
    bottone->setPopupMode(QToolButton::InstantPopup);
    bottone->setAutoRaise(true);
    auto* menu = new QMenu(bottone);
    bottone->setMenu(menu);
    QObject::connect(menu, &QMenu::aboutToShow, menu, [&Form, &Pannello, menu] {
        menu->clear();
        for (const TGruppoProcedure& g : AggiornaProceduteInstallate()) {
            menu->addSection(g.Intestazione);
            for (const TProceduraInstallata& v : g.Voci) {
                // The program's name as the user knows it; its code only when the file names none.
                QAction* a = menu->addAction(v.Descrizione.isEmpty() ? v.Sigla : v.Descrizione);
                a->setToolTip(v.Percorso);
                a->setStatusTip(v.Sigla);
                a->setCheckable(v.Selezionata);
                a->setChecked(v.Selezionata);
                a->setEnabled(v.Abilitata);
                QObject::connect(a, &QAction::triggered, menu, [&Form, &Pannello, v] {
                    TSelezioneSQ& s = Pannello.Selezione();
                    const QString codice =
                        Form.PannelloSQVisibile()
                            ? (PrgConf.SelGruppo.Visibile ? s.TestoGruppo()
                                                          : s.ConvDenomToCodFisc(s.TestoDich()))
                            : QString();
                    RunProceduraInstallata(v, ParametriProceduraInstallata(codice, quint64(Form.winId())));
                });
            }
        }
    });
    Form.Ribbon()->AggiungiAccessoRapido(bottone);
}

// A click on the "Appunti" caption opens the larger note editor.
class TClicAppunti : public QObject {
public:
    TClicAppunti(QObject* Parent, TPannelloSQ& Pannello) : QObject(Parent), FPannello(Pannello) {}

protected:
    bool eventFilter(QObject* Oggetto, QEvent* Evento) override {
        if (Evento->type() == QEvent::MouseButtonRelease)
            FPannello.Selezione().ApriAppunti();
        return QObject::eventFilter(Oggetto, Evento);
    }

private:
    TPannelloSQ& FPannello;
};

} // namespace

// The panel's logic lives in one child of the window, made on first use.
static TPannelloSQ& Pannello(TMainForm& Form) {
    if (auto* p = Form.findChild<TPannelloSQ*>(NomePannello, Qt::FindDirectChildrenOnly))
        return *p;
    TWidgetPannelloSQ w;
    w.PanelSQ = Form.PanelSQ;
    w.LabelHeader = Form.LabelHeader;
    w.EditGruppo = Form.EditGruppo;
    w.EditDich = Form.EditDich;
    w.LabelSottoDich = Form.LabelSottoDich;
    w.CheckVerificata = Form.CheckVerificata;
    w.LabelVerificata = AggiungiDopo(Form.CheckVerificata, new QLabel(Form.CheckVerificata->parentWidget()));
    w.LabelVerificataDa = AggiungiDopo(w.LabelVerificata, new QLabel(Form.CheckVerificata->parentWidget()));
    w.MemoAppunti = Form.MemoAppunti;
    w.TreeListQuadri = Form.TreeListQuadri;
    w.Legenda = CreaLegenda(Form.TreeListQuadri);
    w.ApriConDoppioClic = false; // the window wires the tree to ApriQuadroDaAlbero
    Form.TreeListQuadri->setColumnCount(3);
    Form.TreeListQuadri->setHeaderLabels(
        {QStringLiteral("Dettaglio quadri"), QStringLiteral("Elementi"), {}});
    Form.TreeListQuadri->setColumnWidth(colDescrizione, 270);
    // As wide as its title or its largest count, whichever is wider: never cut to "Element".
    Form.TreeListQuadri->header()->setSectionResizeMode(colElementi, QHeaderView::ResizeToContents);
    Form.TreeListQuadri->setColumnWidth(colTabella, 24);

    auto* p = new TPannelloSQ(
        w,
        [&Form](quint32 Msg, qint32 wParam, qint32 lParam) { return Form.InviaEvento(Msg, wParam, lParam); },
        &Form);
    p->setObjectName(NomePannello);
    // While a mask is open the ribbon and the panel stay in sight, disabled: a message shown while
    // the mask loads ("Quadro di sola consultazione") has the window as the user left it behind it,
    // not a ribbon without its groups or an empty window.
    p->NascondiPannello = [&Form] {
        Form.Ribbon()->setEnabled(false);
        Form.PanelSQ->setEnabled(false);
        ShowStatusBarMain(false);
    };
    p->MostraPannello = [&Form] {
        Form.Ribbon()->setEnabled(true);
        Form.PanelSQ->setEnabled(true);
        Form.MostraPannelloSQ();
    };

    auto* recenti = AggiungiDopo(Form.LabelSottoDich, new QToolButton(Form.LabelSottoDich->parentWidget()));
    recenti->setText(QStringLiteral("Dichiaranti recenti"));
    QObject::connect(recenti, &QToolButton::clicked, p, [p] { p->Selezione().ApriDichiarantiRecenti(); });
    // The row's button lists the rows of the section of the focused line.
    QObject::connect(Form.TreeListQuadri, &QTreeWidget::itemClicked, p,
                     [p](QTreeWidgetItem* Nodo, int Colonna) {
                         if (Colonna == colTabella)
                             p->ApriMaskFormByNodeElementi(Nodo);
                     });
    CreaProceduteInstallate(Form, *p);
    for (QLabel* l : Form.MemoAppunti->parentWidget()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        if (l->text() == QLatin1String("Appunti")) {
            l->setCursor(Qt::PointingHandCursor);
            l->installEventFilter(new TClicAppunti(l, *p));
        }
    p->Selezione().Recenti().InitDichiarantiRecenti();
    // The recent taxpayers go back into the settings when the window goes.
    QObject::connect(&Form, &QObject::destroyed, p,
                     [p] { p->Selezione().Recenti().DoneDichiarantiRecenti(); });
    return *p;
}

static TSelezioneSQ& Selezione(TMainForm& Form) {
    return Pannello(Form).Selezione();
}

bool TMainForm::ConvalidaDichiarante(bool Silenzioso, bool ChiediCreazione) {
    return Selezione(*this).ConvalidaDichiarante(Silenzioso, ChiediCreazione);
}

bool TMainForm::ConvalidaGruppo(bool Silenzioso) {
    return Selezione(*this).ConvalidaGruppo(Silenzioso);
}

void TMainForm::ApriDichiarante() {
    Selezione(*this).ApriDichiarante();
}

void TMainForm::SelezionaDaAnagraficaUnica() {
    Selezione(*this).SelezionaDaAnagraficaUnica();
}

void TMainForm::ApriGruppo() {
    Selezione(*this).ApriGruppo();
}

void TMainForm::ApriAnagraficaDichiarante() {
    Selezione(*this).ApriAnagraficaDichiarante();
}

void TMainForm::ApriAltroDichiarante() {
    Selezione(*this).ApriAltroDichiarante();
}

void TMainForm::ApriAnagraficaGruppo() {
    Selezione(*this).ApriAnagraficaGruppo();
}

void TMainForm::ApriAltroGruppo() {
    Selezione(*this).ApriAltroGruppo();
}

void TMainForm::MaskFormChiusa(qint32 IdRes, bool Ricalcolo) {
    Selezione(*this).MaskFormChiusa(IdRes, Ricalcolo);
}

void TMainForm::InitSelezioneDichiarante() {
    LabelDichiarante->setText(PrgConf.SelDich.LabelCaption);
    if (!PrgConf.SelDich.CaptionButton.isEmpty())
        ButtonElencoDich->setText(PrgConf.SelDich.CaptionButton);
    ButtonElencoDich->setVisible(!PrgConf.SelDich.DisabilitaListaCampi);
    Pannello(*this).InitSelezioneDichiarante();
}

void TMainForm::InitSelezioneGruppo() {
    LabelGruppo->setText(PrgConf.SelGruppo.LabelCaption);
    if (!PrgConf.SelGruppo.CaptionButton.isEmpty())
        ButtonElencoGruppi->setText(PrgConf.SelGruppo.CaptionButton);
    for (QWidget* w : std::initializer_list<QWidget*>{LabelGruppo, EditGruppo, ButtonElencoGruppi})
        w->setVisible(PrgConf.SelGruppo.Visibile);
    ButtonElencoGruppi->setEnabled(PrgConf.SelGruppo.Visibile);
    // A product without groups shows no group commands: they would only say that no group is chosen.
    if (!PrgConf.SelGruppo.LabelCaption.isEmpty())
        BarGruppo->SetCaption(PrgConf.SelGruppo.LabelCaption);
    BarGruppo->setVisible(PrgConf.SelGruppo.Visibile);
    for (TBarItem* b : {ButtonApriAnagraficaUnicaGruppo, ButtonApriAnagraficaUnicaAltroGruppo})
        b->setVisible(PrgConf.SelGruppo.Visibile);
    Pannello(*this).InitSelezioneGruppo();
}

void TMainForm::AggiornaLookupAnagraficaDichiarante() {
    Selezione(*this).AggiornaLookupAnagraficaDichiarante();
}

bool TMainForm::CaricaAlberoQuadri() {
    return Pannello(*this).CaricaAlberoQuadri();
}

void TMainForm::ApriQuadroDaAlbero(QTreeWidgetItem* Item) {
    Pannello(*this).ApriQuadroDaNodo(Item);
}

void TMainForm::AggiornaInfoSQ() {
    Selezione(*this).AggiornaInfoSQ();
}

bool TMainForm::PannelloSQVisibile() const {
    return !PanelSQ->isHidden();
}

void TMainForm::MostraPannelloSQ() {
    // Opening the panel lets leaving the taxpayer box validate it again.
    if (auto* p = findChild<TPannelloSQ*>(NomePannello, Qt::FindDirectChildrenOnly))
        p->Selezione().AzzeraSkipEventEditDich();
    ShowStatusBarMain(false);
    LabelHeader->setVisible(true);
    PanelSQ->setVisible(true);
    if (PrgConf.CommandLine.ApriQuadro != 0)
        PostaMessaggio(WM_MAINFORM_APRI_QUADRO_COMANDO);
}

void TMainForm::NascondiPannelloSQ() {
    // The legend lives in the panel; its captions go back to their plain texts.
    if (auto* p = findChild<TPannelloSQ*>(NomePannello, Qt::FindDirectChildrenOnly))
        p->AzzeraLegenda();
    PanelSQ->setVisible(false);
    LabelHeader->setVisible(false);
}

void TMainForm::ChiudiPannelloSQ() {
    TSelezioneSQ& s = Selezione(*this);
    if (!s.TestoDich().isEmpty())
        PrgConf.Impostazioni.ApplicazioneUtente.UltimoCF = s.ConvDenomToCodFisc(s.TestoDich());
    if (!s.TestoGruppo().isEmpty())
        PrgConf.Impostazioni.ApplicazioneUtente.UltimoGruppo = s.TestoGruppo();
    s.ChiudiDichiarante();
    s.AzzeraDichiarante();
    NascondiPannelloSQ();
    ShowStatusBarMain(true);
}

void TMainForm::RiapriPannelloSQ(const QString& Testo, bool ApriLista) {
    ChiudiPannelloSQ();
    EditDich->setEditText(Testo.section(QLatin1Char(' '), 0, 0));
    MessaggioPrivato(WM_MAINFORM_APRI_STATO_QUADRI);
    QApplication::processEvents();
    if (ApriLista)
        ApriDichiarante();
}

void TMainForm::ApriStatoQuadri() {
    BarAvanzate->setVisible(!BarAvanzate->Links().isEmpty());
    RibbonTabStatoQuadri->SetVisibile(true);
    {
        const QSignalBlocker b(Ribbon());
        Ribbon()->SetActiveTab(RibbonTabStatoQuadri);
    }
    Ribbon()->ApplicationButton()->setVisible(false);
    TreeListQuadri->clearSelection();
    // Groups after the first open one by one while the last group still shows.
    const int gruppi = TreeListQuadri->topLevelItemCount();
    for (int g = 1; g < gruppi; ++g) {
        QTreeWidgetItem* gruppo = TreeListQuadri->topLevelItem(g);
        gruppo->setExpanded(true);
        const QRect ultimo = TreeListQuadri->visualItemRect(TreeListQuadri->topLevelItem(gruppi - 1));
        if (!TreeListQuadri->viewport()->rect().contains(ultimo)) {
            gruppo->setExpanded(false);
            break;
        }
    }
    if (PannelloSQVisibile()) {
        PanelSQ->raise();
    } else {
        MostraPannelloSQ();
        if (PrgConf.SelGruppo.Visibile && EditGruppo->currentText().trimmed().isEmpty()) {
            EditGruppo->setFocus();
        } else {
            EditDich->setFocus();
            // The taxpayer the box was left with is replaced by what the user types.
            if (QLineEdit* edit = EditDich->lineEdit())
                edit->selectAll();
        }
        // Back from another tab, or at start on the last taxpayer of the previous session, the
        // taxpayer the box holds is taken again, silently: the tree, the verified mark and the
        // header show it as they do for a taxpayer chosen.
        if (std::exchange(FRiprendiDichiarante, false))
            Selezione(*this).RiprendiDichiarante();
    }
}

void TMainForm::ApriQuadroDaLineaComando() {
    const qint32 quadro = PrgConf.CommandLine.ApriQuadro;
    PrgConf.CommandLine.ApriQuadro = 0;
    if (!ConvalidaDichiarante(false, true))
        return;
    for (int g = 0; g < TreeListQuadri->topLevelItemCount(); ++g) {
        QTreeWidgetItem* gruppo = TreeListQuadri->topLevelItem(g);
        for (int i = 0; i < gruppo->childCount(); ++i)
            if (IdResNodo(gruppo->child(i)) == quadro) {
                TreeListQuadri->setFocus();
                TreeListQuadri->setCurrentItem(gruppo->child(i));
                ApriQuadroDaAlbero(gruppo->child(i));
                return;
            }
    }
}
