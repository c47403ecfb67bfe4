/*
 * Lets the user edit one company's data in a tabbed dialog, while the values and rules stay in
 * Dati. The widgets are not bound to the data: a change of type or of a person's code runs
 * LeggiGriglie to bring the typed text into Dati, then one Dati method, then Mostra to redraw.
 * Without the first step Mostra would put old values over the typing. FMostrando is raised while
 * Mostra writes, so that the signals it causes are not taken for the user's. The page builders
 * must run before Mostra, which writes to widgets on each page.
 */
#include "taxpayers/LibDatiSocietaForm.h"

#include "database/definizioni/LibResUtils.h"
#include "database/sessione/LibDB.h"
#include "framework/LibDesktop.h"
#include "framework/LibGlobals.h"
#include "framework/LibUtilsFile.h"
#include "masks/LibDBGridForm.h"
#include "shell/LibServiziEsterni.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The limit also cuts text set by code, so it must fit the longest value shown: 10 holds a date
// such as "01/01/1900".
QLineEdit* Edit(QWidget* Parent, int Lunghezza) {
    auto* e = new QLineEdit(Parent);
    e->setMaxLength(Lunghezza);
    return e;
}

// A button's id is its position in Voci, and that number is what TDatiSocieta keeps: "S.r.l." is
// second, so TipoSocieta is 1. Reordering the captions would change the meaning of the stored
// numbers.
QButtonGroup* Radio(QWidget* Parent, QLayout* Layout, const QStringList& Voci) {
    auto* g = new QButtonGroup(Parent);
    for (int i = 0; i < Voci.size(); ++i) {
        auto* b = new QRadioButton(Voci[i], Parent);
        g->addButton(b, i);
        Layout->addWidget(b);
    }
    return g;
}

// Setting a button by code does not emit idClicked, so Mostra can call this without starting the
// type handlers. An Id without a button, such as ControlloContabile at -1, clears the group.
void Seleziona(QButtonGroup* Gruppo, int Id) {
    if (QAbstractButton* b = Gruppo->button(Id)) {
        b->setChecked(true);
        return;
    }
    // No choice: every button off.
    Gruppo->setExclusive(false);
    // An exclusive group does not let its checked button be switched off, so the rule is lifted
    // for the loop and restored after it.
    for (QAbstractButton* b : Gruppo->buttons())
        b->setChecked(false);
    Gruppo->setExclusive(true);
}

// A cell that was never written has no item and reads as empty text.
QString Testo(const QTableWidget* g, int Riga, int Colonna) {
    const QTableWidgetItem* i = g->item(Riga, Colonna);
    return i ? i->text() : QString();
}

// The cell's own item is kept and rewritten: a grid redrawn from a cell's change signal must not
// delete the item whose edit is still being committed.
void Scrivi(QTableWidget* g, int Riga, int Colonna, const QString& Valore, bool Modificabile) {
    QTableWidgetItem* i = g->item(Riga, Colonna);
    if (!i) {
        i = new QTableWidgetItem;
        // The table owns the item from here on.
        g->setItem(Riga, Colonna, i);
    }
    i->setText(Valore);
    // Only the editable bit changes, the other flags stay. Writing text or flags can make the
    // table emit cellChanged, which is why Mostra raises FMostrando first.
    i->setFlags(Modificabile ? i->flags() | Qt::ItemIsEditable : i->flags() & ~Qt::ItemIsEditable);
}

// A choice from a general table in the browse grid: the first column of the chosen row.
QString ScegliDaTabella(const QString& Tabella, const QString& Caption) {
    // Empty text stands for a table that could not be had, one without fields, or a grid that
    // returned false; the callers then leave their field as it was.
    const TTabellaAperta t(LockTabella(Tabella));
    if (!t || t->FieldCount() == 0)
        return {};
    if (!ViewDBGridFormDefWidth(t, t->NomiCampi(), t->NomiCampi(), Caption, {}, {}, -1))
        return {};
    return t->Fields(0)->AsString();
}

// A registry card chosen in the browse grid "Anagrafica": its code and name.
bool ScegliAnagrafica(QString& Codice, QString& Denominazione) {
    // Codice and Denominazione are written only on success, so a false return leaves the caller's
    // strings alone. The code comes from key1, not from part_iva, which is there to be seen in the
    // grid.
    const QString Tabella = GetNomeTabellaDaIdRes(0);
    if (Tabella.isEmpty())
        return false;
    const TQueryAperta q(EseguiQuery(SQLSelect({QStringLiteral("key1"), QStringLiteral("part_iva"),
                                                QStringLiteral("cogn_rag_s"), QStringLiteral("nome")}) +
                                     SQLFrom(Tabella) + SQLOrderBy({QStringLiteral("cogn_rag_s")})));
    if (!q || !ViewDBGridFormDefWidth(q, q->NomiCampi(), q->NomiCampi(), QStringLiteral("Anagrafica"),
                                      QStringLiteral("key1"), {}, 0))
        return false;
    Codice = q->FieldByName(QStringLiteral("key1"))->AsString();
    Denominazione = q->FieldByName(QStringLiteral("cogn_rag_s"))->AsString();
    return true;
}

} // namespace

TFormInfoSocieta::TFormInfoSocieta(QWidget* Parent) : QDialog(Parent) {
    setObjectName(QStringLiteral("FormInfoSocieta"));
    setWindowTitle(QStringLiteral("Dati Società"));
    Pagine = new QTabWidget(this);
    TabSheetInfo = CreaInfo();
    Pagine->addTab(TabSheetInfo, QStringLiteral("Info &anagrafiche"));
    Pagine->addTab(CreaAmministrazione(), QStringLiteral("A&mministrazione"));
    Pagine->addTab(CreaControllo(), QStringLiteral("&Controllo"));
    // Built even when it is not offered, because Mostra sets ButtonGenera in either case. Without
    // a tab the page is still a child of the dialog, so it is hidden to keep it from being drawn
    // over the rest.
    TabSheetStampe = CreaStampe();
    // The corporate documents belong to the company model only.
    if (PrgConf.AppInfo.Sigla == QLatin1String("MOD"))
        Pagine->addTab(TabSheetStampe, QStringLiteral("Moduli &Stampe"));
    else
        TabSheetStampe->hide();
    ButtonSalva = new QPushButton(QStringLiteral("Salva"), this);
    auto* l = new QVBoxLayout(this);
    l->addWidget(Pagine);
    l->addWidget(ButtonSalva, 0, Qt::AlignRight);
    // The line edits reach Dati only through LeggiGriglie, so it must run before the save. The
    // result is not used because SalvaFileSocieta tells the user of a failure itself.
    connect(ButtonSalva, &QPushButton::clicked, this, [this] {
        LeggiGriglie();
        Dati.SalvaFileSocieta();
    });
    Pagine->setCurrentWidget(TabSheetInfo);
    Mostra();
}

QWidget* TFormInfoSocieta::CreaInfo() {
    auto* w = new QWidget(this);
    // A person's code is taken whole, so that it is refused for what it is.
    EditCF = Edit(w, 16);
    EditDenominazione = Edit(w, 200);
    EditSedeLegale = Edit(w, 200);
    // Name and office are for display: they come from Dati, and LeggiGriglie does not read them
    // back.
    EditDenominazione->setEnabled(false);
    EditSedeLegale->setEnabled(false);
    auto* Elenco = new QPushButton(QStringLiteral("..."), w);
    auto* Scheda = new QPushButton(QStringLiteral("Scheda"), w);
    auto* Apri = new QPushButton(QStringLiteral("Apri"), w);
    auto* RigaCF = new QHBoxLayout;
    RigaCF->addWidget(EditCF);
    for (QPushButton* b : {Elenco, Scheda, Apri})
        RigaCF->addWidget(b);

    auto* Rea = new QGroupBox(QStringLiteral("R.e.a."), w);
    EditSedeRea = Edit(Rea, 2);
    EditNumeroRea = Edit(Rea, 16);
    auto* Province = new QPushButton(QStringLiteral("..."), Rea);
    auto* lr = new QHBoxLayout(Rea);
    lr->addWidget(EditSedeRea);
    lr->addWidget(Province);
    lr->addWidget(EditNumeroRea);
    auto* Registro = new QGroupBox(QStringLiteral("Registro Imprese"), w);
    EditRegImprese = Edit(Registro, 5);
    EditRegImpreseNumero = Edit(Registro, 16);
    auto* Tribunali = new QPushButton(QStringLiteral("..."), Registro);
    auto* lg = new QHBoxLayout(Registro);
    lg->addWidget(EditRegImprese);
    lg->addWidget(Tribunali);
    lg->addWidget(EditRegImpreseNumero);
    // textEdited comes from the user's typing and not from setText, so the handler's own setText
    // does not call it again.
    for (QLineEdit* e : {EditCF, EditSedeRea, EditNumeroRea, EditRegImprese, EditRegImpreseNumero})
        connect(e, &QLineEdit::textEdited, e, [e](const QString& t) { e->setText(t.toUpper()); });

    auto* Info = new QGroupBox(QStringLiteral("Info Società"), w);
    CheckBoxUnipersonale = new QCheckBox(QStringLiteral("Unipersonale"), Info);
    // The governance date stays hidden, as the company model has it.
    LMDCalendarEditGovernance = Edit(Info, 10);
    LMDCalendarEditGovernance->hide();
    (new QHBoxLayout(Info))->addWidget(CheckBoxUnipersonale);
    auto* Tipo = new QGroupBox(QStringLiteral("Tipo Società"), w);
    RadioGroupSottoTipoSocieta =
        Radio(Tipo, new QHBoxLayout(Tipo),
              {QStringLiteral("S.p.A."), QStringLiteral("S.r.l."), QStringLiteral("S.a.s."), QStringLiteral("S.n.c.")});
    GroupBoxAzioniQuote = new QGroupBox(w);
    // The table has the ten rows of an S.p.A. from the start; Mostra hides those the company type
    // does not use. Row 0 holds the captions, so the widget's own headers are hidden.
    AdvGridAzioniQuote = new QTableWidget(TDatiSocieta::RigheAzioniSpa, TDatiSocieta::ColonneAzioni, GroupBoxAzioniQuote);
    AdvGridAzioniQuote->horizontalHeader()->hide();
    AdvGridAzioniQuote->verticalHeader()->hide();
    for (int c = 0; c < TDatiSocieta::ColonneAzioni; ++c)
        AdvGridAzioniQuote->setColumnWidth(c, QList<int>{133, 60, 100, 100}[c]);
    AdvGridAzioniQuote->setRowHeight(0, 35);
    (new QVBoxLayout(GroupBoxAzioniQuote))->addWidget(AdvGridAzioniQuote);

    auto* f = new QFormLayout(w);
    f->addRow(QStringLiteral("Codice fiscale"), RigaCF);
    f->addRow(QStringLiteral("Denominazione"), EditDenominazione);
    f->addRow(QStringLiteral("Sede legale"), EditSedeLegale);
    f->addRow(Rea);
    f->addRow(Registro);
    f->addRow(Info);
    f->addRow(Tipo);
    f->addRow(GroupBoxAzioniQuote);

    // textChanged also fires for a code set by the list button, so a chosen company goes through
    // the same check as a typed one. editingFinished comes on Enter or when the focus leaves, and
    // only then may a wrong code be refused with a message.
    connect(EditCF, &QLineEdit::textChanged, this, [this] { CodiceCambiato(false); });
    connect(EditCF, &QLineEdit::editingFinished, this, [this] { CodiceCambiato(true); });
    connect(Elenco, &QPushButton::clicked, this, [this] {
        QString Codice, Nome;
        if (!EditCF->isEnabled() || !ScegliAnagrafica(Codice, Nome))
            return;
        // The name goes into Dati before the code is set, because setText runs CodiceCambiato at
        // once and its Mostra shows whatever Dati holds by then.
        Dati.Denominazione = Nome;
        EditCF->setText(Codice);
    });
    // ViewAUFormByCF is a hook that may be unset; the click then does nothing.
    connect(Scheda, &QPushButton::clicked, this, [this] {
        if (ServiziEsterni().ViewAUFormByCF)
            ServiziEsterni().ViewAUFormByCF(EditCF->text(), true);
    });
    connect(Apri, &QPushButton::clicked, this, [this] { ApriFileSocieta(); });
    // The chosen value goes into the widget and reaches Dati at the next LeggiGriglie. An empty
    // choice leaves the field alone.
    connect(Province, &QPushButton::clicked, this, [this] {
        if (const QString v = ScegliDaTabella(QStringLiteral("tbgen_2009_prov2reg"), QStringLiteral("Provincie"));
            !v.isEmpty())
            EditSedeRea->setText(v.left(2));
    });
    connect(Tribunali, &QPushButton::clicked, this, [this] {
        if (const QString v = ScegliDaTabella(QStringLiteral("tbgen_2005_cct"), QStringLiteral("Tribunali & CCIA"));
            !v.isEmpty())
            EditRegImprese->setText(v.left(5));
    });
    connect(RadioGroupSottoTipoSocieta, &QButtonGroup::idClicked, this, [this](int Id) {
        LeggiGriglie();
        Dati.CambiaTipoSocieta(Id);
        Mostra();
    });
    // DigitaAzioni takes the cell first, since LeggiGriglie does not read this grid; then the
    // totals are worked out and everything is redrawn. A typed "1234,5" is thus kept in the file's
    // form and comes back as "1.234,50", while a refused text is replaced by the value the cell
    // held before.
    connect(AdvGridAzioniQuote, &QTableWidget::cellChanged, this, [this](int Riga, int Colonna) {
        if (FMostrando)
            return;
        Dati.DigitaAzioni(Riga, Colonna, Testo(AdvGridAzioniQuote, Riga, Colonna));
        LeggiGriglie();
        Dati.CalcolaTotaliAzioni();
        Mostra();
    });
    return w;
}

// Grid rows are one behind the rows in Dati, where row 0 is the header: grid row 0 is Righe[1],
// hence the Riga + 1 in the handlers. The table starts without rows and Mostra sizes it.
QTableWidget* TFormInfoSocieta::CreaGrigliaCariche(TGrigliaCariche Griglia) {
    auto* g = new QTableWidget(0, 2, this);
    g->setHorizontalHeaderLabels({QStringLiteral("Informazioni"), QStringLiteral("Codice fiscale")});
    g->horizontalHeader()->setStretchLastSection(true);
    // Mostra and LeggiGriglie go through all the slots of GriglieCariche without a null check, so
    // a new TGrigliaCariche value also needs its grid made by one of the page builders.
    GriglieCariche[Griglia] = g;
    // Only the code column acts. The name column is not editable and is filled from Dati.
    connect(g, &QTableWidget::cellChanged, this, [this, g, Griglia](int Riga, int Colonna) {
        if (FMostrando || Colonna != 1)
            return;
        LeggiGriglie();
        Dati.AggiornaNomeCarica(Griglia, Testo(g, Riga, 1).trimmed().toUpper(), Riga + 1);
        Mostra();
    });
    connect(g, &QTableWidget::cellDoubleClicked, this, [this, Griglia](int Riga, int Colonna) {
        QString Codice, Nome;
        if (Colonna != 1 || !ScegliAnagrafica(Codice, Nome))
            return;
        // LeggiGriglie must come before the chosen code is handed over: run afterwards, it would
        // write the cell's old text over that row's code in Dati.
        LeggiGriglie();
        Dati.AggiornaNomeCarica(Griglia, Codice, Riga + 1);
        Mostra();
    });
    return g;
}

QWidget* TFormInfoSocieta::CreaAmministrazione() {
    auto* w = new QWidget(this);
    LMDCalendarScadenzaMandatoAmministrazione = Edit(w, 10);
    auto* Tipo = new QGroupBox(QStringLiteral("Tipo amministrazione"), w);
    RadioGroupTipoAmministrazione =
        Radio(Tipo, new QHBoxLayout(Tipo),
              {QStringLiteral("Amministratore unico"), QStringLiteral("C.d.A."), QStringLiteral("Liquidatore")});
    // Has no title yet because it depends on the type of administration; Mostra sets it from
    // CaptionAmm1. The two groups after it are shown for "C.d.A." only.
    GroupAmm1 = new QGroupBox(w);
    GroupAmm2 = new QGroupBox(QStringLiteral("Consigliere delegato"), w);
    GroupAmm3 = new QGroupBox(QStringLiteral("Consigliere"), w);
    (new QVBoxLayout(GroupAmm1))->addWidget(CreaGrigliaCariche(gcPresidente));
    (new QVBoxLayout(GroupAmm2))->addWidget(CreaGrigliaCariche(gcDelegato));
    (new QVBoxLayout(GroupAmm3))->addWidget(CreaGrigliaCariche(gcConsiglieri));
    auto* f = new QFormLayout(w);
    f->addRow(QStringLiteral("Scadenza mandato"), LMDCalendarScadenzaMandatoAmministrazione);
    f->addRow(Tipo);
    f->addRow(GroupAmm1);
    f->addRow(GroupAmm2);
    f->addRow(GroupAmm3);
    connect(RadioGroupTipoAmministrazione, &QButtonGroup::idClicked, this, [this](int Id) {
        LeggiGriglie();
        Dati.CambiaTipoAmministrazione(Id);
        Mostra();
    });
    return w;
}

QWidget* TFormInfoSocieta::CreaControllo() {
    auto* w = new QWidget(this);
    auto* Collegio = new QGroupBox(QStringLiteral("Collegio Sindacale"), w);
    LMDCalendarEditScadenzaCollegio = Edit(Collegio, 10);
    auto* Controllo = new QGroupBox(QStringLiteral("Controllo Contabile effettuato da:"), Collegio);
    RadioGroupControlloContabile =
        Radio(Controllo, new QHBoxLayout(Controllo),
              {QStringLiteral("Collegio sindacale"), QStringLiteral("Società di revisione"),
               QStringLiteral("Revisore contabile")});
    auto* lc = new QFormLayout(Collegio);
    lc->addRow(QStringLiteral("Scadenza mandato"), LMDCalendarEditScadenzaCollegio);
    lc->addRow(Controllo);
    // The order here is the order on the page; the captions are UTF-8 bytes and are converted as
    // such.
    const struct {
        TGrigliaCariche Griglia;
        const char* Caption;
    } Gruppi[] = {{gcPresidenteCollegio, "Presidente Collegio Sindacale"},
                  {gcSindaciEffettivi, "Sindaci Effettivi"},
                  {gcSindaciSupplenti, "Sindaci Supplenti"}};
    for (const auto& g : Gruppi) {
        auto* b = new QGroupBox(QString::fromUtf8(g.Caption), Collegio);
        (new QVBoxLayout(b))->addWidget(CreaGrigliaCariche(g.Griglia));
        lc->addRow(b);
    }
    // Mostra hides this group when the choice is 0, "Collegio sindacale". It stays visible for the
    // other two choices and also for -1, when nothing is chosen.
    GroupBoxControlloContabile = new QGroupBox(QStringLiteral("Controllo Contabile"), w);
    LMDCalendarEditScadenzaControlloContabile = Edit(GroupBoxControlloContabile, 10);
    auto* lk = new QFormLayout(GroupBoxControlloContabile);
    lk->addRow(QStringLiteral("Scadenza mandato"), LMDCalendarEditScadenzaControlloContabile);
    lk->addRow(CreaGrigliaCariche(gcControlloContabile));
    auto* l = new QVBoxLayout(w);
    l->addWidget(Collegio);
    l->addWidget(GroupBoxControlloContabile);
    connect(RadioGroupControlloContabile, &QButtonGroup::idClicked, this, [this](int Id) {
        LeggiGriglie();
        Dati.CambiaControlloContabile(Id);
        Mostra();
    });
    return w;
}

QWidget* TFormInfoSocieta::CreaStampe() {
    auto* w = new QWidget(this);
    auto* Gruppo = new QGroupBox(w);
    auto* lg = new QVBoxLayout(Gruppo);
    GruppoDocumenti = new QButtonGroup(Gruppo);
    QString Corrente;
    for (const TModelloDocumento& m : ModelliDocumento()) {
        // A heading is added whenever Gruppo differs from the one before, so documents of one
        // group must stand together in ModelliDocumento or their heading would appear twice.
        if (m.Gruppo != Corrente)
            lg->addWidget(new QLabel(Corrente = m.Gruppo, Gruppo));
        auto* b = new QRadioButton(m.Scelta, Gruppo);
        b->setToolTip(QString::number(m.Numero));
        // The id is the document's own number rather than its position, so checkedId can be passed
        // straight to Genera.
        GruppoDocumenti->addButton(b, m.Numero);
        lg->addWidget(b);
    }
    // This text is more than display: the master button builds its file name from it. The button
    // therefore stays off until a choice has replaced the prompt with a master's name.
    Labelnomedocumento = new QLabel(QStringLiteral("... selezionare il documento richiesto ..."), w);
    ButtonGenera = new QPushButton(QStringLiteral("&Genera"), w);
    ButtonModifica = new QPushButton(QStringLiteral("Modifica &Master"), w);
    ButtonGenera->setEnabled(false);
    ButtonModifica->setEnabled(false);
    auto* l = new QVBoxLayout(w);
    l->addWidget(Gruppo);
    auto* r = new QHBoxLayout;
    r->addWidget(new QLabel(QStringLiteral("Nome documento master: "), w));
    r->addWidget(Labelnomedocumento, 1);
    l->addLayout(r);
    auto* b = new QHBoxLayout;
    b->addWidget(ButtonGenera);
    b->addWidget(ButtonModifica);
    l->addLayout(b);
    connect(GruppoDocumenti, &QButtonGroup::idClicked, this, [this](int Numero) {
        for (const TModelloDocumento& m : ModelliDocumento())
            if (m.Numero == Numero)
                Labelnomedocumento->setText(m.Master);
        ButtonModifica->setEnabled(true);
    });
    // Folder and name are joined without a separator, so Dirs.Extra must end with one.
    connect(ButtonModifica, &QPushButton::clicked, this,
            [this] { ApriFile(PrgConf.Dirs.Extra + Labelnomedocumento->text() + QStringLiteral(".docx")); });
    // Genera works from Dati, so typed values are read first and enter the document even if they
    // were not saved. An empty result opens nothing, as the failure has already been told.
    connect(ButtonGenera, &QPushButton::clicked, this, [this] {
        LeggiGriglie();
        if (const QString Documento = Dati.Genera(GruppoDocumenti->checkedId()); !Documento.isEmpty())
            ApriDocumentoSalvato(Documento);
    });
    return w;
}

// Called for changes of the text and on leaving the field. Mostra itself sets and may disable
// EditCF, which can raise the same signals; the first test stops that from starting a second
// check.
void TFormInfoSocieta::CodiceCambiato(bool FocusLasciato) {
    if (FMostrando || !EditCF->isEnabled())
        return;
    // A refused code stays in the field, said once, for the user to mend: the focus is not held
    // there, where leaving again would bring nothing new.
    const bool Valido = Dati.DigitaCodice(EditCF->text(), FocusLasciato);
    // Mostra writes Dati.CF back into the field while the user is still typing, so DigitaCodice
    // has to keep the typed text there even when it does not accept it.
    Mostra();
    if (Valido)
        EditSedeRea->setFocus();
}

void TFormInfoSocieta::ApriFileSocieta() {
    const QString File = GetSelFileFilter(QStringLiteral("File società|*.Soc"), QStringLiteral("Apri file società..."),
                                          PrgConf.Dirs.Extra);
    if (File.isEmpty())
        return;
    // While the code is still open, what was typed is dropped before the load; a locked company's
    // code is kept.
    if (EditCF->isEnabled())
        Dati.CF.clear();
    Dati.CaricaFileSocieta(File);
    // The code read from the file is checked as a typed one before anything can be saved.
    Dati.ValidaCodiceSocieta();
    // Runs whatever the check returned, so that fields and buttons show the state it left,
    // SalvaAbilitato included.
    Mostra();
}

// The share grid's cells are taken one by one as they are typed (DigitaAzioni).
void TFormInfoSocieta::LeggiGriglie() {
    // Row 0 of Dati is the header and is skipped, so r is paired with grid row r - 1. The second
    // bound stops at the grid's end when Dati has more rows than are drawn. Only codes are read,
    // trimmed and in capitals; names stay as Dati has them.
    for (int g = 0; g < gcNumeroGriglie; ++g)
        for (int r = 1; r < Dati.Cariche[g].RowCount() && r - 1 < GriglieCariche[g]->rowCount(); ++r)
            Dati.Cariche[g].Righe[r].second = Testo(GriglieCariche[g], r - 1, 1).trimmed().toUpper();
    // Company code, types and governance date are not read here: the first two reach Dati through
    // their own handlers, and the date's field is hidden.
    Dati.SedeRea = EditSedeRea->text();
    Dati.NumeroRea = EditNumeroRea->text();
    Dati.RegImprese = EditRegImprese->text();
    Dati.RegImpreseNumero = EditRegImpreseNumero->text();
    Dati.Unipersonale = CheckBoxUnipersonale->isChecked();
    Dati.ScadenzaAmministrazione = LMDCalendarScadenzaMandatoAmministrazione->text();
    Dati.ScadenzaCollegio = LMDCalendarEditScadenzaCollegio->text();
    Dati.ScadenzaControllo = LMDCalendarEditScadenzaControlloContabile->text();
}

// Redraws the window from Dati, so any typing not yet read into Dati is lost. No return may be
// added between raising and lowering FMostrando, or the change handlers would stay deaf.
void TFormInfoSocieta::Mostra() {
    FMostrando = true;
    EditCF->setText(Dati.CF);
    EditCF->setEnabled(!Dati.CFBloccato);
    EditDenominazione->setText(Dati.Denominazione);
    EditSedeLegale->setText(Dati.SedeLegale);
    EditSedeRea->setText(Dati.SedeRea);
    EditNumeroRea->setText(Dati.NumeroRea);
    EditRegImprese->setText(Dati.RegImprese);
    EditRegImpreseNumero->setText(Dati.RegImpreseNumero);
    CheckBoxUnipersonale->setChecked(Dati.Unipersonale);
    LMDCalendarEditGovernance->setText(Dati.Governance);
    LMDCalendarEditGovernance->setEnabled(Dati.GovernanceAbilitata());
    Seleziona(RadioGroupSottoTipoSocieta, Dati.TipoSocieta);
    GroupBoxAzioniQuote->setTitle(Dati.CaptionAzioniQuote());
    for (int r = 0; r < TDatiSocieta::RigheAzioniSpa; ++r) {
        // The user may write in rows 1 to 8 of "Numero" and "Nominale", columns 1 and 2. Captions,
        // the "Totale" column and the "TOTALE" row are locked.
        for (int c = 0; c < TDatiSocieta::ColonneAzioni; ++c)
            Scrivi(AdvGridAzioniQuote, r, c, Dati.AzioniMostrate(r, c), r > 0 && r < TDatiSocieta::RigaTotale && c > 0 && c < 3);
        // With an S.r.l. RigheAzioni gives 2, so rows 2 to 9 are hidden, though they are still
        // filled.
        AdvGridAzioniQuote->setRowHidden(r, r >= Dati.RigheAzioni());
    }
    LMDCalendarScadenzaMandatoAmministrazione->setText(Dati.ScadenzaAmministrazione);
    Seleziona(RadioGroupTipoAmministrazione, Dati.TipoAmministrazione);
    GroupAmm1->setTitle(Dati.CaptionAmm1());
    GroupAmm2->setVisible(Dati.AmministratoriVisibili());
    GroupAmm3->setVisible(Dati.AmministratoriVisibili());
    LMDCalendarEditScadenzaCollegio->setText(Dati.ScadenzaCollegio);
    Seleziona(RadioGroupControlloContabile, Dati.ControlloContabile);
    GroupBoxControlloContabile->setVisible(Dati.ControlloContabileVisibile());
    GroupBoxControlloContabile->setTitle(Dati.CaptionControlloContabile());
    LMDCalendarEditScadenzaControlloContabile->setText(Dati.ScadenzaControllo);
    for (int g = 0; g < gcNumeroGriglie; ++g) {
        QTableWidget* t = GriglieCariche[g];
        const auto& Righe = Dati.Cariche[g].Righe;
        // Righe must keep its header row: a list of four entries gives three grid rows. While the
        // count is unchanged the existing items survive, as an edit in progress needs.
        t->setRowCount(int(Righe.size()) - 1);
        for (int r = 1; r < Righe.size(); ++r) {
            Scrivi(t, r - 1, 0, Righe[r].first, false);
            Scrivi(t, r - 1, 1, Righe[r].second, true);
        }
    }
    // Saving and generating hang on the same flag, so neither is offered until Dati allows it.
    ButtonSalva->setEnabled(Dati.SalvaAbilitato);
    ButtonGenera->setEnabled(Dati.SalvaAbilitato);
    FMostrando = false;
}
