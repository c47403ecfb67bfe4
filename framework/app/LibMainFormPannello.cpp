// The taxpayer panel of the main window in its simplest working form: the boxes take a tax code,
// the taxpayer is accepted when the frontispiece holds it, the section tree is read from the
// section file. The full selection (lists, lookups, groups, registry masks) replaces these
// routines in the taxpayer-selection unit.

#include "database/LibFileTabelle.h"
#include "framework/LibDesktop.h"
#include "framework/LibUtils.h"
#include "framework/app/LibComandi.h"
#include "framework/app/LibMainForm.h"
#include "framework/app/LibStatoQuadri.h"
#include "platform/IniFile.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// Highest line number tried in each section: keys Name1 to Name50 are looked up, so a line
// numbered 51 would not reach the tree.
constexpr int MaxRigheSezioneAlbero = 50;

} // namespace

// The typed code is trimmed and put in upper case before it is looked up. A refusal leaves
// PrgConf.CurrDich and the header on the taxpayer accepted before; Silenzioso suppresses only the
// warning, not the refusal.
bool TMainForm::ConvalidaDichiarante(bool Silenzioso, bool ChiediCreazione) {
    Q_UNUSED(ChiediCreazione);
    // A nested call, such as one made by a receiver of the event sent below, gets false at once,
    // even if the outer call goes on to accept the code.
    if (FConvalidaDichiaranteInCorso)
        return false;
    FConvalidaDichiaranteInCorso = true;
    // Lowers the flag on every way out, early returns and exceptions included; left raised, it
    // would make all later validations fail.
    struct TFine {
        bool& F;
        ~TFine() { F = false; }
    } fine{FConvalidaDichiaranteInCorso};
    const QString codice = EditDich->currentText().trimmed().toUpper();
    if (codice.isEmpty() || !EsisteDichiarante(codice, PrgConf.SelDich.IdRes)) {
        if (!Silenzioso)
            ViewMessaggio(
                {codice.isEmpty()
                     ? QString(QStringLiteral("Inserire il: ") + PrgConf.SelDich.LabelCaption)
                     : QString(PrgConf.SelDich.LabelCaption + QStringLiteral(" non trovato: ") + codice)},
                {}, mtWarning);
        return false;
    }
    // The event goes out only when the code changes, and after both fields are set, so its
    // receivers read the new taxpayer. Validating the same code again just refreshes the header
    // and status bar and returns true.
    if (PrgConf.CurrDich.CodFiscEsteso != codice) {
        PrgConf.CurrDich.CodFiscEsteso = codice;
        PrgConf.CurrDich.CodFiscReale = EstraiCodFiscReale(codice);
        InviaEvento(MSG_AFTER_CONVALIDA_DICHIARANTE, 0, 0);
    }
    LabelHeader->setText(codice);
    SetTextStatusBar(0, codice, 100);
    return true;
}

// Accepts whatever the box holds, even an empty text, which leaves no current group.
bool TMainForm::ConvalidaGruppo(bool Silenzioso) {
    Q_UNUSED(Silenzioso);
    PrgConf.CurrGruppo.Gruppo = EditGruppo->currentText().trimmed().toUpper();
    return true;
}

void TMainForm::ApriDichiarante() {
    FunzioneNonDisponibile(QStringLiteral("Elenco dichiaranti"));
}

void TMainForm::SelezionaDaAnagraficaUnica() {
    FunzioneNonDisponibile(QStringLiteral("Selezione da anagrafica unica"));
}

void TMainForm::ApriGruppo() {
    FunzioneNonDisponibile(QStringLiteral("Elenco gruppi"));
}

void TMainForm::ApriAnagraficaDichiarante() {
    FunzioneNonDisponibile(QStringLiteral("Anagrafica del dichiarante"));
}

void TMainForm::ApriAltroDichiarante() {
    FunzioneNonDisponibile(QStringLiteral("Altri dati del dichiarante"));
}

void TMainForm::ApriAnagraficaGruppo() {
    FunzioneNonDisponibile(QStringLiteral("Anagrafica del gruppo"));
}

void TMainForm::ApriAltroGruppo() {
    FunzioneNonDisponibile(QStringLiteral("Altri dati del gruppo"));
}

void TMainForm::MaskFormChiusa(qint32 IdRes, bool Ricalcolo) {
    Q_UNUSED(Ricalcolo);
    InviaEvento(MSG_AFTER_FREE_MASKFORM, IdRes, 0);
    AggiornaInfoSQ();
}

void TMainForm::InitSelezioneDichiarante() {
    LabelDichiarante->setText(PrgConf.SelDich.LabelCaption);
    EditDich->setEditText(PrgConf.SelDich.EditTextValue);
    ButtonElencoDich->setVisible(!PrgConf.SelDich.DisabilitaListaCampi);
}

void TMainForm::InitSelezioneGruppo() {
    LabelGruppo->setText(PrgConf.SelGruppo.LabelCaption);
    LabelGruppo->setVisible(PrgConf.SelGruppo.Visibile);
    EditGruppo->setVisible(PrgConf.SelGruppo.Visibile);
    ButtonElencoGruppi->setVisible(PrgConf.SelGruppo.Visibile);
    EditGruppo->setEditText(PrgConf.SelGruppo.EditTextValue);
}

void TMainForm::AggiornaLookupAnagraficaDichiarante() {}

// The section file: one section per group of return sections, with the keys Name, Descr, Value
// and IdRes followed by the line number.
bool TMainForm::CaricaAlberoQuadri() {
    // Cleared before the checks, so a missing or unreadable section file leaves an empty tree, not
    // the old one.
    TreeListQuadri->clear();
    if (PrgConf.NomeFileSQ.isEmpty())
        return false;
    const auto ini = FileTabellaToMemIni(PrgConf.NomeFileSQ);
    if (!ini)
        return false;
    for (const QString& sezione : ini->ReadSections()) {
        auto* gruppo = new QTreeWidgetItem(TreeListQuadri, {sezione});
        for (int i = 1; i <= MaxRigheSezioneAlbero; ++i) {
            const QString n = QString::number(i);
            const QString nome = ini->ReadString(sezione, QStringLiteral("Name") + n);
            // A gap in the numbering does not end the section: with Name1 and Name3 only, both
            // lines are added.
            if (nome.isEmpty())
                continue;
            auto* voce = new QTreeWidgetItem(gruppo, {nome + QStringLiteral(" - ") +
                                                      ini->ReadString(sezione, QStringLiteral("Descr") + n)});
            // The number drives both opening and status display. A missing or non-numeric IdRes
            // becomes 0, which both treat as no section.
            voce->setData(0, Qt::UserRole, ini->ReadString(sezione, QStringLiteral("IdRes") + n).toInt());
        }
    }
    TreeListQuadri->expandAll();
    return true;
}

void TMainForm::ApriQuadroDaAlbero(QTreeWidgetItem* Item) {
    // Group headings carry no number and give 0, so activating one neither validates the taxpayer
    // nor shows a warning.
    const int idRes = Item ? Item->data(0, Qt::UserRole).toInt() : 0;
    if (idRes > 0 && ConvalidaDichiarante(false, true))
        InviaEvento(MSG_OPEN_MASKFORM, idRes, 0);
}

void TMainForm::AggiornaInfoSQ() {
    if (PrgConf.CurrDich.CodFiscEsteso.isEmpty())
        return;
    const QString stato = ReadStatusSQ(PrgConf.CurrDich.CodFiscEsteso);
    for (int g = 0; g < TreeListQuadri->topLevelItemCount(); ++g) {
        QTreeWidgetItem* gruppo = TreeListQuadri->topLevelItem(g);
        for (int i = 0; i < gruppo->childCount(); ++i) {
            QTreeWidgetItem* voce = gruppo->child(i);
            const int idRes = voce->data(0, Qt::UserRole).toInt();
            // The status string holds one character per section, at position IdRes - 1: IdRes 3
            // shows stato[2], while with a string of 10 characters IdRes 11 shows blank.
            voce->setText(1, idRes > 0 && idRes <= stato.size() ? QString(stato[idRes - 1]) : QString());
        }
    }
}

bool TMainForm::PannelloSQVisibile() const {
    // isHidden tells whether the panel itself was hidden; isVisible would also be false while the
    // main window is not shown.
    return !PanelSQ->isHidden();
}

void TMainForm::MostraPannelloSQ() {
    PanelSQ->setVisible(true);
    if (PrgConf.CommandLine.ApriQuadro > 0)
        PostaMessaggio(WM_MAINFORM_APRI_QUADRO_COMANDO);
}

void TMainForm::NascondiPannelloSQ() {
    PanelSQ->setVisible(false);
}

void TMainForm::ChiudiPannelloSQ() {
    // A panel already hidden leaves UltimoCF as it was saved.
    if (!PannelloSQVisibile())
        return;
    PrgConf.Impostazioni.ApplicazioneUtente.UltimoCF = EditDich->currentText().trimmed();
    NascondiPannelloSQ();
}

void TMainForm::RiapriPannelloSQ(const QString& Testo, bool ApriLista) {
    if (!Testo.isEmpty())
        EditDich->setEditText(Testo);
    PostaMessaggio(WM_MAINFORM_APRI_STATO_QUADRI);
    if (ApriLista)
        ApriDichiarante();
}

void TMainForm::ApriStatoQuadri() {
    RibbonTabStatoQuadri->SetVisibile(true);
    Ribbon()->ApplicationButton()->setVisible(false);
    {
        // Keeps the ribbon's signals from reaching their receivers while the tab is changed from
        // code; they resume at the end of the block.
        const QSignalBlocker b(Ribbon());
        Ribbon()->SetActiveTab(RibbonTabStatoQuadri);
    }
    MostraPannelloSQ();
    // Silent, so opening the panel with an empty or unknown code gives no warning; the statuses
    // are then not read.
    if (ConvalidaDichiarante(true, false))
        AggiornaInfoSQ();
    EditDich->setFocus();
}

void TMainForm::ApriQuadroDaLineaComando() {
    const qint32 quadro = PrgConf.CommandLine.ApriQuadro;
    // Cleared before validating, so the request is used once: with 12, the event carries 12 if the
    // taxpayer is accepted, and a refusal is not retried when the panel is next shown.
    PrgConf.CommandLine.ApriQuadro = 0;
    if (quadro > 0 && ConvalidaDichiarante(false, false))
        InviaEvento(MSG_OPEN_MASKFORM, quadro, 0);
}
