/*
 * Shows the IMU rates editor as a dialog of four lists, a four-page panel, a button bar and a
 * status bar, while FOggetto holds the data and does the work. User signals go to FOggetto, which
 * calls back the view methods at the end, and these copy its state into the widgets. FAggiornando
 * is raised during those copies, so that the signals they cause are not taken for user input. The
 * widgets must all exist before the first refresh, and the table is read only after the first
 * show. OpenAliquoteImuForm checks the table, sets the names and the starting municipality, then
 * runs the dialog.
 */
#include "imu/LibFinestraAliquoteImu.h"

#include "database/definizioni/LibResUtils.h"
#include "framework/LibDesktop.h"
#include "framework/LibEccezioni.h"
#include "framework/LibGlobals.h"
#include "framework/LibUtilsMessaggi.h"
#include "imu/LibAliquoteImu.h"
#include "platform/Risponditore.h"
#include "program/Y317Prg.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TAliquoteImuForm::TAliquoteImuForm(QWidget* Parent) : QDialog(Parent), FOggetto(this) {
    setWindowTitle(QStringLiteral("Manutenzione tabella IMU 2025"));
    auto* layout = new QVBoxLayout(this);
    CreaBarra(layout);

    // Indexed by TListaAliquoteImu, so the titles must keep the order of that enum.
    static const char* const gruppi[] = {"Elenco comuni", "Elenco aliquote", "Elenco detrazioni",
                                         "Elenco documenti"};
    // The boxes are kept aside because their places differ from the enum's order: municipalities
    // and documents go left, rates and deductions right.
    std::array<QGroupBox*, 4> riquadri{};
    for (const TListaAliquoteImu l : {laComuni, laAliquote, laDetrazioni, laDocumenti}) {
        auto* albero = new QTreeWidget;
        albero->setRootIsDecorated(false);
        albero->setEditTriggers(QAbstractItemView::NoEditTriggers);
        albero->setHeaderLabels(FOggetto.Lista(l).Didascalie);
        // Lets Qt measure one row instead of each, which keeps a long list quick; it holds only
        // while the rows are equally tall.
        albero->setUniformRowHeights(true);
        albero->installEventFilter(this);
        // The row number reported is the item's top-level index, which matches the index in Righe
        // because ListaCambiata adds the items in that order. A lost current item is reported as
        // -1.
        connect(albero, &QTreeWidget::currentItemChanged, this, [this, l, albero](QTreeWidgetItem* Item) {
            if (!FAggiornando)
                FOggetto.ImpostaRigaCorrente(l, Item ? albero->indexOfTopLevelItem(Item) : -1);
        });
        // A click on the row that is already current emits no currentItemChanged, so this reports
        // it and lets the panel return to that row's record. A click on another row arrives
        // through both signals, with the same row number.
        connect(albero, &QTreeWidget::itemClicked, this, [this, l, albero](QTreeWidgetItem* Item) {
            if (!FAggiornando)
                FOggetto.ImpostaRigaCorrente(l, albero->indexOfTopLevelItem(Item));
        });
        FAlberi[l] = albero;
        riquadri[l] = new QGroupBox(QString::fromLatin1(gruppi[l]));
        (new QVBoxLayout(riquadri[l]))->addWidget(albero);
    }
    auto* sinistra = new QSplitter(Qt::Vertical);
    sinistra->addWidget(riquadri[laComuni]);
    sinistra->addWidget(riquadri[laDocumenti]);
    auto* destra = new QSplitter(Qt::Vertical);
    destra->addWidget(riquadri[laAliquote]);
    destra->addWidget(riquadri[laDetrazioni]);
    auto* centro = new QSplitter(Qt::Horizontal);
    centro->addWidget(sinistra);
    centro->addWidget(destra);
    layout->addWidget(centro, 1);

    FPannello = new QGroupBox;
    // The pages are added in the order of TPaginaAliquoteImu, since PannelloCambiato uses the enum
    // value as the stack index: paDetrazione is 2 and selects the third page.
    FPagine = new QStackedWidget;
    for (const TPaginaAliquoteImu p : {paComune, paAliquota, paDetrazione, paDocumento})
        FPagine->addWidget(CreaPagina(p));
    // The page's fields scroll inside the panel, so that the window keeps the height it is given
    // under the main window's ribbon, on a small screen too.
    auto* campi = new QScrollArea;
    campi->setObjectName(QStringLiteral("ScrollCampi"));
    campi->setWidgetResizable(true);
    campi->setFrameShape(QFrame::NoFrame);
    campi->setWidget(FPagine);
    (new QVBoxLayout(FPannello))->addWidget(campi);
    layout->addWidget(FPannello, 1);

    FBarraStato = new QStatusBar;
    FBarraStato->setSizeGripEnabled(false);
    layout->addWidget(FBarraStato);
    // The object's starting status and values were set without notifying anyone, so the first
    // refresh is made by hand. It has to come after the bar, the pages and the status bar are
    // built, because both methods use their pointers.
    StatoCambiato();
    PannelloCambiato();
    AdattaFormAMainForm(this, true, true);
}

TAliquoteImuForm::~TAliquoteImuForm() {
    // The widgets go while the object still lives, and their last signals (a date edit losing the
    // focus, a tree losing its current row) are not reported to it.
    FAggiornando = true;
    // Left to the base class, the children would be deleted after FOggetto, which their signal
    // handlers use. Only direct children are listed: a deeper search would also return widgets
    // that their own parents have already deleted by the time the loop reaches them.
    qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
}

void TAliquoteImuForm::CreaBarra(QVBoxLayout* Layout) {
    auto* pulsantiera = new QWidget;
    auto* barra = new QHBoxLayout(pulsantiera);
    barra->setContentsMargins(QMargins());
    // Builds one group of buttons over its caption and returns the caption's label. Each button
    // carries a pointer to a TAliquoteImu method without arguments, so a new action needs only
    // another pair in the list. Only the labels of the first and third groups are kept, as
    // PannelloCambiato rewrites those two. The buttons and labels get their parent widget when the
    // group's layout joins the bar.
    const auto gruppo = [&](const QString& Didascalia, const QList<std::pair<const char*, void (TAliquoteImu::*)()>>& Pulsanti) {
        auto* riquadro = new QVBoxLayout;
        auto* pulsanti = new QHBoxLayout;
        for (const auto& [testo, azione] : Pulsanti) {
            auto* p = new QToolButton;
            p->setText(QString::fromUtf8(testo));
            p->setFocusPolicy(Qt::NoFocus); // the lists keep the focus that decides the panel
            connect(p, &QToolButton::clicked, this, [this, azione] { (FOggetto.*azione)(); });
            pulsanti->addWidget(p);
            FPulsanti << p;
        }
        auto* etichetta = new QLabel(Didascalia);
        etichetta->setAlignment(Qt::AlignHCenter);
        riquadro->addLayout(pulsanti);
        riquadro->addWidget(etichetta);
        barra->addLayout(riquadro);
        return etichetta;
    };
    FDidascaliaAzioni = gruppo(QStringLiteral("Azioni"), {{"Nuovo", &TAliquoteImu::Nuovo},
                                                           {"Salva", &TAliquoteImu::Salva},
                                                           {"Elimina", &TAliquoteImu::Elimina}});
    gruppo(QStringLiteral("Tabella aliquote imu"), {{"Aggiorna tutti", &TAliquoteImu::AggiornaTutti},
                                                    {"Aggiorna selezionato", &TAliquoteImu::AggiornaSelezionato}});
    FDidascaliaTrova = gruppo(QStringLiteral("Trova immobili"), {{"Terreni", &TAliquoteImu::TrovaTerreni},
                                                                 {"Fabbricati", &TAliquoteImu::TrovaFabbricati}});
    gruppo(QStringLiteral("delibere immobili"), {{"Sito Web MEF", &TAliquoteImu::SitoWebMef}});
    gruppo(QStringLiteral("report"), {{"Apri cartella", &TAliquoteImu::ApriCartella}});
    barra->addStretch();
    // The buttons scroll sideways inside the bar, so that the window fits a screen narrower than
    // the row of its buttons.
    FBarra = new QScrollArea;
    FBarra->setObjectName(QStringLiteral("ScrollBarra"));
    FBarra->setWidgetResizable(true);
    FBarra->setFrameShape(QFrame::NoFrame);
    // The height is fixed to fit the content, so only sideways scrolling is needed.
    FBarra->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FBarra->setWidget(pulsantiera);
    FBarra->installEventFilter(this);
    AdattaAltezzaBarra();
    Layout->addWidget(FBarra);
}

void TAliquoteImuForm::AdattaAltezzaBarra() {
    // As tall as its buttons and their captions, plus the scroll bar when the row is cut.
    const QWidget* pulsantiera = FBarra->widget();
    // The resizable content shrinks to its minimum width before the area scrolls, so the minimum
    // is compared, not the preferred width. With a minimum of 900 in a bar 800 wide, the scroll
    // bar's height is added; at 1000 it is not. Setting the height may cause another resize, but
    // the test depends on width alone, so the second pass gives the same height and the sequence
    // ends.
    const bool tagliata = pulsantiera->minimumSizeHint().width() > FBarra->width();
    FBarra->setFixedHeight(pulsantiera->sizeHint().height() +
                           (tagliata ? FBarra->horizontalScrollBar()->sizeHint().height() : 0));
}

// Goes through all the fields and builds those of the requested page, so their order in the enum
// is their order on the form. Each field belongs to one page, hence the four calls from the
// constructor together fill FControlli completely.
QWidget* TAliquoteImuForm::CreaPagina(TPaginaAliquoteImu Pagina) {
    auto* pagina = new QWidget;
    auto* form = new QFormLayout(pagina);
    for (int i = 0; i < caNumeroCampi; ++i) {
        const auto campo = TCampoAliquoteImu(i);
        const TDefCampoAliquoteImu& d = DefCampo(campo);
        if (d.Pagina != Pagina)
            continue;
        QWidget* controllo = nullptr;
        if (d.Tipo == tcoFlag) {
            auto* c = new QCheckBox;
            connect(c, &QCheckBox::toggled, this, [this, campo](bool Spuntato) {
                if (!FAggiornando)
                    FOggetto.ImpostaValore(campo, Spuntato ? QStringLiteral("X") : QString());
            });
            controllo = c;
        } else if (d.Tipo == tcoScelta) {
            auto* c = new QComboBox;
            c->addItems(d.Voci);
            // Index -1 means no item is selected and is stored as an empty value.
            connect(c, &QComboBox::currentIndexChanged, this, [this, campo, c](int Indice) {
                if (!FAggiornando)
                    FOggetto.ImpostaValore(campo, Indice >= 0 ? c->itemText(Indice) : QString());
            });
            controllo = c;
        } else {
            auto* e = new QLineEdit;
            e->setReadOnly(d.Tipo == tcoSoloLettura);
            // 0 stands for no limit here, whereas setMaxLength(0) would let no character in.
            if (d.Lunghezza > 0)
                e->setMaxLength(d.Lunghezza);
            // The filter sees key presses only, so values written by MostraValore do not pass
            // through it.
            if (d.Tasti != ttTutti)
                e->installEventFilter(this);
            connect(e, &QLineEdit::textChanged, this, [this, campo](const QString& Testo) {
                if (!FAggiornando)
                    FOggetto.ImpostaValore(campo, Testo);
            });
            // Emitted on Enter and on losing the focus, so a date is checked when the user has
            // finished with it, not at each character as textChanged would do.
            if (d.Tasti == ttData)
                connect(e, &QLineEdit::editingFinished, this, [this, campo] {
                    if (!FAggiornando)
                        FOggetto.EsciDaData(campo);
                });
            if (d.Tipo == tcoPulsante)
                connect(e->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::TrailingPosition),
                        &QAction::triggered, this, [this] { FOggetto.SelezioneComune(); });
            controllo = e;
        }
        if (campo == caComuneStato)
            controllo->setToolTip(QStringLiteral("Se lo stato è \"non validato\", significa che i dati inseriti non "
                                                 "sono aggiornati, in quanto presenti delibere/regolamenti non "
                                                 "ancora assegnati"));
        controllo->setObjectName(QString::fromLatin1(d.Colonna));
        FControlli[campo] = controllo;
        form->addRow(QString::fromUtf8(d.Etichetta), controllo);
    }
    return pagina;
}

// Finds a button by its exact text, the first one if several share it; null when there is none.
QToolButton* TAliquoteImuForm::Pulsante(const QString& Didascalia) const {
    for (QToolButton* p : FPulsanti)
        if (p->text() == Didascalia)
            return p;
    return nullptr;
}

// A window can be shown more than once, for instance after being hidden, and FCaricato keeps the
// later shows from loading again and losing what is being edited.
void TAliquoteImuForm::showEvent(QShowEvent* Evento) {
    QDialog::showEvent(Evento);
    if (FCaricato)
        return;
    FCaricato = true;
    // The table is read once the window is on screen, so that its progress can be seen.
    QTimer::singleShot(0, this, [this] { FOggetto.LoadInfo(QString()); });
}

// Returning true swallows the event, false lets the widget have it. Three jobs share the filter:
// the bar's height on resize, the record of which list has the focus, and the keys allowed in
// lists and edits.
bool TAliquoteImuForm::eventFilter(QObject* Oggetto, QEvent* Evento) {
    if (Oggetto == FBarra && Evento->type() == QEvent::Resize) {
        AdattaAltezzaBarra();
    } else if (Evento->type() == QEvent::FocusIn) {
        for (const TListaAliquoteImu l : {laComuni, laAliquote, laDetrazioni, laDocumenti})
            if (Oggetto == FAlberi[l])
                FOggetto.ImpostaListaConFocus(l);
    } else if (Evento->type() == QEvent::KeyPress) {
        const auto* tasto = static_cast<QKeyEvent*>(Evento);
        const QString testo = tasto->text();
        // Keys that produce no text, such as the arrows, pass at once, as do Backspace and both
        // Enter keys, so the tests below concern typed characters only.
        if (testo.isEmpty() || tasto->key() == Qt::Key_Backspace || tasto->key() == Qt::Key_Return ||
            tasto->key() == Qt::Key_Enter)
            return false;
        // The documents' list has no incremental search.
        if (Oggetto == FAlberi[laDocumenti])
            return true;
        // One refused character swallows the whole key press: in a ttData edit "7" and "/" get
        // through, "a" does not. The other three lists match no control here and go on to the base
        // class, so their incremental search works.
        for (int i = 0; i < caNumeroCampi; ++i)
            if (Oggetto == FControlli[i]) {
                for (const QChar c : testo)
                    if (!TastoAccettato(DefCampo(TCampoAliquoteImu(i)).Tasti, c))
                        return true;
                return false;
            }
    }
    return QDialog::eventFilter(Oggetto, Evento);
}

void TAliquoteImuForm::ListaCambiata(TListaAliquoteImu Lista) {
    const TListaDati& dati = FOggetto.Lista(Lista);
    QTreeWidget* albero = FAlberi[Lista];
    // Clearing and refilling can change the current item, which would reach the object as a row
    // chosen by the user. The previous value is put back rather than false, so that a refresh
    // nested in another one does not lift the outer guard.
    const bool prima = std::exchange(FAggiornando, true);
    albero->setUpdatesEnabled(false);
    albero->clear();
    QList<QTreeWidgetItem*> voci;
    voci.reserve(dati.Righe.size());
    // Only the leading visible columns go into the item; the hidden ones stay in Righe, reached
    // through the row number.
    for (const QStringList& r : dati.Righe)
        voci << new QTreeWidgetItem(r.mid(0, dati.ColonneVisibili));
    albero->addTopLevelItems(voci);
    albero->setUpdatesEnabled(true);
    FAggiornando = prima;
    RigaCorrenteCambiata(Lista);
}

void TAliquoteImuForm::RigaCorrenteCambiata(TListaAliquoteImu Lista) {
    QTreeWidget* albero = FAlberi[Lista];
    const bool prima = std::exchange(FAggiornando, true);
    // With Corrente at -1, or past the end, topLevelItem gives null, and setting a null current
    // item leaves the list with no row focused.
    QTreeWidgetItem* voce = albero->topLevelItem(FOggetto.Lista(Lista).Corrente);
    albero->setCurrentItem(voce);
    if (voce)
        albero->scrollToItem(voce);
    FAggiornando = prima;
}

// Called with FAggiornando raised, so a text missing from a fixed list shows no selection while
// the object keeps its own value.
void TAliquoteImuForm::MostraValore(TCampoAliquoteImu Campo) {
    const QString& v = FOggetto.Valore(Campo);
    QWidget* w = FControlli[Campo];
    if (auto* c = qobject_cast<QCheckBox*>(w)) {
        c->setChecked(!v.isEmpty());
    } else if (auto* c = qobject_cast<QComboBox*>(w)) {
        c->setCurrentIndex(c->findText(v));
    } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
        // Setting the same text again would move the cursor to the end and drop the selection and
        // the undo history.
        if (e->text() != v)
            e->setText(v);
    }
}

void TAliquoteImuForm::PannelloCambiato() {
    const bool prima = std::exchange(FAggiornando, true);
    // Refreshes the controls of all four pages, not just the active one, so no page shows old
    // values when it comes to the front.
    for (int i = 0; i < caNumeroCampi; ++i)
        MostraValore(TCampoAliquoteImu(i));
    FPagine->setCurrentIndex(FOggetto.PaginaAttiva());
    FPannello->setTitle(FOggetto.DidascaliaPannello());
    // While the object has no caption for the actions, both labels keep the texts given by
    // CreaBarra.
    if (!FOggetto.DidascaliaAzioni().isEmpty()) {
        FDidascaliaAzioni->setText(FOggetto.DidascaliaAzioni());
        FDidascaliaTrova->setText(FOggetto.DidascaliaTrova());
    }
    FAggiornando = prima;
}

void TAliquoteImuForm::StatoCambiato() {
    FBarraStato->showMessage(FOggetto.Stato());
    // Paints now, without waiting for the event loop, which does not run while a load is busy.
    FBarraStato->repaint();
}

void TAliquoteImuForm::FocusLista(TListaAliquoteImu Lista) {
    // The resulting FocusIn passes through eventFilter, which records the list as the focused one;
    // a list that already has the focus sends none.
    FAlberi[Lista]->setFocus();
}

void TAliquoteImuForm::FocusCampo(TCampoAliquoteImu Campo) {
    FControlli[Campo]->setFocus();
}

// Returns false when there is no database or table, or when an exception was caught and reported.
// True means that the window was run, not that anything was saved.
bool OpenAliquoteImuForm(const QString& CodiceComune) {
    const QString tabella = QString::fromLatin1(::NomeTabellaAliquoteImu);
    try {
        if (!UniDB || !UniDB->EsisteTabella(tabella, false)) {
            ViewMessaggio({QStringLiteral("Tabella non trovata: ") + tabella}, {}, mtInformation);
            return false;
        }
        TAliquoteImuForm finestra(GetMainForm());
        TAliquoteImu& o = finestra.Oggetto();
        o.NomeTabellaAliquoteImu = tabella;
        o.NomeTabellaAU = GetNomeTabellaDaIdRes(0);
        // A configured resource id wins when it is positive, otherwise the default is used: 0 for
        // the land table gives IdResTerreni, 12 gives 12.
        const auto tabellaImmobili = [](int IdRes, int Predefinito) {
            return GetNomeTabellaDaIdRes(IdRes > 0 ? IdRes : Predefinito, 0,
                                         QString::fromLatin1(NomeFileResImmobili));
        };
        o.NomeTabellaTerreni = tabellaImmobili(PrgConf.ElencoVariazioniImmobili.IdResTerreni, IdResTerreni);
        o.NomeTabellaFabbricati =
            tabellaImmobili(PrgConf.ElencoVariazioniImmobili.IdResFabbricati, IdResFabbricati);
        // Must be set before the window is shown, because the load started by showEvent passes an
        // empty code and relies on this one.
        o.CodiceComuneDiDefault = CodiceComune;
        Risponditore().EseguiFinestra(finestra);
        return true;
    } catch (...) {
        SegnalaEccezione(QStringLiteral("OpenAliquoteImuForm"));
        return false;
    }
}
