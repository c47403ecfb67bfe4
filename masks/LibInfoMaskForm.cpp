/*
 * Lists the field objects of a mask in a tree, shows details of the selected one, outlines its
 * control in red on the mask and returns the field picked by a double click. OpenInfoMaskForm runs
 * the window on MaskFormCorrente; showing it queues LoadInfo, which fills the tree and selects a
 * row, and a change of row goes through RigaCambiata. CurrIdMask and OldBorderColor together
 * record what has to be undone on the mask, so the old outline is removed before a new one is
 * drawn and again when the window closes.
 */
#include "masks/LibInfoMaskForm.h"

#include "database/definizioni/LibResUtils.h"
#include "database/tabelle/LibDBTipiCampo.h"
#include "framework/LibDesktop.h"
#include "framework/LibEccezioni.h"
#include "framework/LibUtils.h"
#include "masks/LibBldMaskForm.h"
#include "masks/LibMaskForm.h"
#include "platform/Risponditore.h"

#include <QCoreApplication>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// clang-format off
const QHash<int, QString>& NomiTipiInput() {
    // Built on the first call and shared by the later ones. The numbers have gaps, 16 to 18 for
    // instance, and a lookup of one of those gives an empty name.
    static const QHash<int, QString> nomi = {
        {0, QStringLiteral("NONE")}, {1, QStringLiteral("STRINGA")}, {2, QStringLiteral("DOUBLE_0_MAX_NO_ARR")},
        {3, QStringLiteral("DOUBLE_MIN_MAX_NO_ARR")}, {4, QStringLiteral("DOUBLE_0_MAX_ARR")},
        {5, QStringLiteral("DOUBLE_MIN_MAX_ARR")}, {6, QStringLiteral("DECIMAL_0_100")}, {7, QStringLiteral("DATA")},
        {8, QStringLiteral("STRINGA NUMERICA")}, {9, QStringLiteral("INT_0_MAX")}, {10, QStringLiteral("INT_MIN_MAX")},
        {11, QStringLiteral("DATA_DAY")}, {12, QStringLiteral("CHECKBOX")}, {13, QStringLiteral("M_F")},
        {14, QStringLiteral("S_N")}, {15, QStringLiteral("MESI")}, {19, QStringLiteral("GG_MM")},
        {20, QStringLiteral("MM_AAAA")}, {23, QStringLiteral("COMBOBOX")},
        {24, QStringLiteral("DOUBLE_0_MAX_NO_ARR_NO_DEC")}, {25, QStringLiteral("DOUBLE_MIN_MAX_NO_ARR_NO_DEC")},
        {26, QStringLiteral("STRINGA_NUMERICA_DECIMAL")}, {50, QStringLiteral("DATA_AAAA_MM_GG")},
        {60, QStringLiteral("MEMO")}, {65, QStringLiteral("DBLOOKUP")}, {100, QStringLiteral("CODICI_ANAGRAFICA_UNICA")},
        {101, QStringLiteral("PARTITAIVA_ANAGRAFICA_UNICA")}, {102, QStringLiteral("REGIONI")},
        {103, QStringLiteral("CODICEATTIVITA")}, {104, QStringLiteral("ENTILOCALI")}, {105, QStringLiteral("PAESI")},
        {106, QStringLiteral("UFFICIOIVA")}, {107, QStringLiteral("CODICETRIBUTO")},
        {108, QStringLiteral("CAUSALIINPS")}, {109, QStringLiteral("NATURAGIURIDICA")}, {110, QStringLiteral("INAIL")},
        {111, QStringLiteral("INPDAI")}, {112, QStringLiteral("INPS")}, {113, QStringLiteral("TABB")},
        {114, QStringLiteral("TABCATASTALI")}, {115, QStringLiteral("ENTIPREVIDENZIALI")},
        {116, QStringLiteral("PROVINCE")}, {117, QStringLiteral("CAP")}, {118, QStringLiteral("CODICICARICA")},
        {119, QStringLiteral("UFFICILOCALI")}, {120, QStringLiteral("CODCATASTCOMUNE")},
        {121, QStringLiteral("CODICEFISCALE_ANAGRAFICA_UNICA")}, {122, QStringLiteral("CODICEATTIVITA2025")}};
    return nomi;
}
// clang-format on

enum TColonnaInfo { ciPosizione, ciIdMask, ciTipo, ciLunghezza, ciNome, ciTipoInput, ciTipoSQL, ciStato };

QString TestoBooleano(bool Valore) {
    return Valore ? QStringLiteral("True") : QStringLiteral("False");
}

// An empty list gives an empty string; 3 and 7 give "3, 7".
QString ElencoInfo(const QList<int>& Numeri) {
    QStringList t;
    for (int n : Numeri)
        t << QString::number(n);
    return t.join(QStringLiteral(", "));
}

} // namespace

QString NomeTipoInputMaschera(int TipoInput) {
    return NomiTipiInput().value(TipoInput);
}

QString TipoCampoSQL(QChar Lettera) {
    const TInfoTipoCampo* t = InfoTipoCampo(TipoCampoDaLettera(Lettera));
    if (!t)
        return QStringLiteral("Unknown");
    // A precision of 0 marks a type written without a size. Otherwise the scale is written even
    // when it is 0: precision 10 and scale 0 append "(10,0)".
    if (t->Precisione == 0)
        return t->TipoSQL;
    return t->TipoSQL + u'(' + QString::number(t->Precisione) + u',' + QString::number(t->Scala) + u')';
}

QString StatoCampo(const TMaskObj& Campo) {
    // The parts add up in a fixed order: a hidden, read-only, enabled and compulsory field gives
    // "Nascosto-Sola lettura-Obbligatorio".
    QString s = Campo.Visible() ? QStringLiteral("Visibile") : QStringLiteral("Nascosto");
    if (Campo.ReadOnly())
        s += QStringLiteral("-Sola lettura");
    if (!Campo.Enabled())
        s += QStringLiteral("-Disabilitato");
    if (Campo.Obbligatorio())
        s += QStringLiteral("-Obbligatorio");
    return s;
}

QStringList RigheLinkAnagrafica(const TMaskObj& Campo, bool Spaziate) {
    QStringList r;
    // The empty line follows a whole group, not each of its lines. A linked field gives groups of
    // 1, 2 and 2 lines, so 5 lines in all, or 8 when Spaziate; an unlinked one gives 1 or 2.
    const auto voce = [&r, Spaziate](const QStringList& Righe) {
        r << Righe;
        if (Spaziate)
            r << QString();
    };
    voce({QStringLiteral("Link anagr. unica: ") + TestoBooleano(Campo.LinkAnagrUnica)});
    if (Campo.LinkAnagrUnica) {
        voce({QStringLiteral("Nome campi anagr. unica:"), Campo.NomeCampiAU.join(QStringLiteral(", "))});
        voce({QStringLiteral("IdMaskDest: "), ElencoInfo(Campo.IdMaskDestAU)});
    }
    return r;
}

// ---------------------------------------------------------------------------------------------
// The window
// ---------------------------------------------------------------------------------------------

TInfoMaskForm::TInfoMaskForm(TMaskForm& Form, QWidget* Parent)
    : QDialog(Parent), LabelIdRes(new QLabel(this)), LabelNomeFileRes(new QLabel(this)),
      LabelNomeTabella(new QLabel(this)), TreeListInfo(new QTreeWidget(this)), MemoInfo(new QPlainTextEdit(this)),
      FForm(Form) {
    setObjectName(QStringLiteral("InfoMaskForm"));
    setWindowTitle(QStringLiteral("Informazioni MaskForm"));
    // The columns follow the order of TColonnaInfo, whose values index the cells when rows are
    // written and read back. A column added or moved here has to be changed there too.
    TreeListInfo->setColumnCount(8);
    TreeListInfo->setHeaderLabels({QStringLiteral("Posizione"), QStringLiteral("IdMask"), QStringLiteral("Tipo"),
                                   QStringLiteral("Lunghezza"), QStringLiteral("Nome"),
                                   QStringLiteral("Descrizione tipo input"), QStringLiteral("Tipo campo SQL"),
                                   QStringLiteral("Stato")});
    TreeListInfo->setRootIsDecorated(false);
    TreeListInfo->setUniformRowHeights(true);
    MemoInfo->setReadOnly(true);
    MemoInfo->setMaximumHeight(160);
    // Fitted into the main window when it shows; this without one.
    resize(900, 600);
    auto* l = new QVBoxLayout(this);
    l->addWidget(LabelIdRes);
    l->addWidget(LabelNomeFileRes);
    l->addWidget(LabelNomeTabella);
    l->addWidget(TreeListInfo, 1);
    l->addWidget(MemoInfo);
    // Reached by the user's moves and by the selection LoadInfo makes at its end.
    connect(TreeListInfo, &QTreeWidget::currentItemChanged, this, [this] { RigaCambiata(); });
    connect(TreeListInfo, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* Riga) {
        bool ok = false;
        const int id = Riga->text(ciIdMask).toInt(&ok);
        // An IdMask cell that does not read as a number gives -1, the same answer OpenInfoMaskForm
        // gives on a failure.
        ExitIdMask = ok ? id : -1;
        // Goes through the override below, so the outline is removed before the window closes.
        done(QDialog::Accepted);
    });
}

TInfoMaskForm::~TInfoMaskForm() {
    // Covers a window destroyed without passing through done; after done the state is already
    // cleared and the call returns at once. The mask must therefore outlive this window.
    RipristinaBordo();
}

void TInfoMaskForm::showEvent(QShowEvent* Evento) {
    QDialog::showEvent(Evento);
    AdattaFormAMainForm(this, true, true);
    // Queued, so that the load starts only after the show event has been handled. LoadInfo sets
    // FCaricata itself, and a later show then finds the list loaded.
    if (!FCaricata)
        QMetaObject::invokeMethod(this, &TInfoMaskForm::LoadInfo, Qt::QueuedConnection);
}

void TInfoMaskForm::done(int Risultato) {
    // QDialog's accept and reject both end in done, so this one place undoes the outline for
    // either way of closing.
    RipristinaBordo();
    QDialog::done(Risultato);
}

void TInfoMaskForm::LoadInfo() {
    // Set before the work starts: a load that fails is reported once and not tried again at the
    // next show.
    FCaricata = true;
    try {
        {
            TreeListInfo->setUpdatesEnabled(false);
            // Painting comes back at the end of the inner block, on an exception too, and so
            // before the events are processed below.
            const auto fine = qScopeGuard([this] { TreeListInfo->setUpdatesEnabled(true); });
            LabelIdRes->setText(QStringLiteral("IdRes: ") + QString::number(FForm.CurrIdRes));
            LabelNomeFileRes->setText(QStringLiteral("Nome file res: ") + GetNomeFileResDaIdRes(FForm.CurrIdRes, 0));
            LabelNomeTabella->setText(QStringLiteral("Nome tabella: ") + FForm.CurrNomeTabella);
            // Clearing and filling the tree must not reach RigaCambiata with rows that are going
            // away. The blocker ends with this block, because the selection made further down has
            // to signal.
            const QSignalBlocker blocco(TreeListInfo);
            TreeListInfo->clear();
            for (const auto& c : FForm.MaskObjList()) {
                const TResInfoData& d = c->ResInfoData();
                auto* riga = new QTreeWidgetItem(TreeListInfo);
                riga->setText(ciPosizione, QString::number(d.Posizione));
                riga->setText(ciIdMask, QString::number(d.IdMask));
                riga->setText(ciTipo, d.TipoCampo);
                riga->setText(ciLunghezza, QString::number(d.LenCampo));
                riga->setText(ciNome, d.NomeCampo);
                riga->setText(ciTipoInput, NomeTipoInputMaschera(c->TipoInput));
                riga->setText(ciTipoSQL, TipoCampoSQL(d.TipoCampo));
                riga->setText(ciStato, StatoCampo(*c));
            }
        }
        // Lets the filled list be painted before a row is selected and the mask is redrawn.
        QCoreApplication::processEvents();
        TreeListInfo->setFocus();
        // The first row is the fallback when the mask has no current field or that field is not
        // listed; with an empty list it is null and nothing is selected.
        QTreeWidgetItem* corrente = TreeListInfo->topLevelItem(0);
        if (FForm.CurrMaskObj) {
            // The whole cell has to match, so field 12 does not find 120. With several matches the
            // first is taken.
            const QList<QTreeWidgetItem*> trovate = TreeListInfo->findItems(
                QString::number(FForm.CurrMaskObj->IdMask()), Qt::MatchExactly, ciIdMask);
            if (!trovate.isEmpty())
                corrente = trovate.first();
        }
        if (corrente) {
            // The change of current row runs RigaCambiata, which draws the first outline and fills
            // the memo.
            TreeListInfo->setCurrentItem(corrente);
            TreeListInfo->scrollToItem(corrente);
        }
    } catch (...) {
        SegnalaEccezione(QStringLiteral("LoadInfo"));
    }
}

TMaskObj* TInfoMaskForm::CampoDellaRiga() const {
    const QTreeWidgetItem* riga = TreeListInfo->currentItem();
    bool ok = false;
    // Without a current row ok stays false, as it does for a text that is no number, and both
    // cases answer null. The field is looked up by its id each time; the row holds no pointer to
    // it.
    const int id = riga ? riga->text(ciIdMask).toInt(&ok) : 0;
    return ok ? FForm.TrovaMaskObj(id) : nullptr;
}

void TInfoMaskForm::RipristinaBordo() {
    // Both marks have to be clear for an early return: a selected button leaves CurrIdMask set
    // with no colour saved, and that still has to be reset.
    if (CurrIdMask == 0 && OldBorderColor == -1)
        return;
    if (TMaskObj* c = FForm.TrovaMaskObj(CurrIdMask); c && OldBorderColor != -1)
        c->SetColoreBordo(OldBorderColor);
    // With both marks cleared, a second call finds nothing to do.
    OldBorderColor = -1;
    CurrIdMask = 0;
    FForm.Aggiorna();
}

void TInfoMaskForm::RigaCambiata() {
    // Has to come before CurrIdMask and OldBorderColor are overwritten, or the previous field
    // would stay red with its own colour lost.
    RipristinaBordo();
    TMaskObj* c = CampoDellaRiga();
    if (!c)
        return;
    CurrIdMask = c->IdMask();
    // Only the mask's own editors and check boxes have a border to outline.
    const bool bordo = c->HaControllo() && c->ClasseControllo() != ccButton;
    // Read before the red is applied, otherwise red would be saved as the colour to restore. -1
    // stands for no colour saved.
    OldBorderColor = bordo ? c->ColoreBordo() : -1;
    if (bordo) {
        c->SetColoreBordo(clRosso);
        FForm.Aggiorna();
    }
    ShowExtraInfo(*c);
}

void TInfoMaskForm::ShowExtraInfo(const TMaskObj& Campo) {
    try {
        const TResInfoData& d = Campo.ResInfoData();
        // The section's group and its information may both be missing; the memo then shows an
        // empty pdf name and page 0.
        const TGruppoSezione* g = GetGruppoSezione(&FForm, Campo.Sezione);
        const TInfoSezione* info = g ? g->InfoSezione.get() : nullptr;
        QStringList r = RigheLinkAnagrafica(Campo, true);
        // The disabled flag is the reverse of Enabled: 0 for an enabled field, 1 for a disabled
        // one.
        r << QStringLiteral("Descrizione: ") + d.Descrizione << QString()
          << QStringLiteral("MaxViewChar: ") + QString::number(d.MaxViewChar) << QString()
          << QStringLiteral("Contabilità = ") + d.Contabilita
          << QStringLiteral("Disabilitato = ") + QString::number(Campo.Enabled() ? 0 : 1)
          << QStringLiteral("Disabilita dopo il primo = ") + QString::number(Campo.DisabilitaDopoIlPrimo ? 1 : 0)
          << QStringLiteral("Nome file pdf: ") + (info ? info->NomeFilePDF : QString())
          << QStringLiteral("Pagina pdf: ") + QString::number(info ? info->PaginaPDF : 0);
        MemoInfo->setPlainText(r.join(u'\n'));
    } catch (...) {
        // Reported under a name other than the method's, which matters when a report is traced
        // back to the code.
        SegnalaEccezione(QStringLiteral("ViewExtraInfo"));
    }
}

int OpenInfoMaskForm() {
    try {
        if (!MaskFormCorrente)
            return -1;
        TInfoMaskForm finestra(*MaskFormCorrente);
        // The dialog's own result is not needed: ExitIdMask stays 0 unless a double click sets it,
        // and it is read before the window goes out of scope.
        Risponditore().EseguiFinestra(finestra);
        return finestra.ExitIdMask;
    } catch (...) {
        SegnalaEccezione(QStringLiteral("OpenInfoMaskForm"));
        return -1;
    }
}
