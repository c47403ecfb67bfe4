/*
 * Shows a mask form as a Qt window: ribbon, left panel with selector and information list,
 * scrolling sections and status bar, all mirroring the state held by a TMaskForm. User actions run
 * through Esegui, which reports exceptions, keeps a busy count and, when the outermost call ends,
 * lets DopoEvento copy the form's state back into the widgets. Section controls are built late,
 * when they come near the visible part or something asks for them. Focus is tracked separately
 * from Qt's own, so that entry and exit rules run once per move and a field can refuse to be left.
 * EseguiModale places the window in a dialog for the run, and FChiusa marks the point after which
 * late events are ignored.
 */
#include "masks/LibMaskFormVista.h"

#include "framework/LibDesktop.h"
#include "framework/LibEccezioni.h"
#include "framework/LibSchermo.h"
#include "framework/LibStampaPdf.h"
#include "masks/LibBldMaskForm.h"
#include "masks/LibMaskObjs.h"
#include "platform/Ambiente.h"
#include "platform/Risponditore.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QHash>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QScrollArea>
#include <QScopeGuard>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyleOption>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Gives a row of a one-column list the height of its text wrapped within the column: a tree's own
// measure lays the text on one line.
class TDelegatoRigheACapo : public QStyledItemDelegate {
public:
    // Vista is both parent and source of the column width, so the delegate is destroyed with the
    // view it measures.
    explicit TDelegatoRigheACapo(QTreeView* Vista) : QStyledItemDelegate(Vista), FVista(Vista) {}
    QSize sizeHint(const QStyleOptionViewItem& Opzione, const QModelIndex& Indice) const override {
        // The style wraps within a valid rectangle only: its height does not bound the text's.
        QStyleOptionViewItem o = Opzione;
        o.rect = QRect(0, 0, FVista->columnWidth(Indice.column()), 1);
        return QStyledItemDelegate::sizeHint(o, Indice);
    }

private:
    // Not owned: the view owns this delegate through the parent link.
    QTreeView* FVista;
};


// Measures of the window, in pixels.
constexpr int LarghezzaStretta = 1020;
// EseguiModale takes this width unless the screen is narrower than SchermoStretto: a 1024 pixel
// screen gets 1020, a 1920 pixel one gets 1100.
constexpr int LarghezzaLarga = 1100;
constexpr int SchermoStretto = 1100;
// Wider than the panels by 20 pixels, which leaves room beside them for the vertical scroll bar.
constexpr int LarghezzaSezioni = 820;
constexpr int LarghezzaPannelli = 800;
constexpr int AltezzaTitoloSezione = 20;
constexpr int SpazioSezioni = 4;
// Sections this far below the visible part get their controls before they scroll into view.
constexpr int MargineCostruzione = 300;

// The height a window manager's frame adds to a window: the main window's, known once it is
// shown, and never less than the style's title bar.
int AltezzaCornice(const QWidget& Finestra) {
    // Before the main window is shown its frame and its content have the same height, so the
    // difference is 0 and the style's title bar decides.
    const int barra = Finestra.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &Finestra);
    const QWidget* p = GetMainForm();
    return p ? std::max(barra, p->frameGeometry().height() - p->height()) : barra;
}

// Dates as the field objects count them: days from 30/12/1899.
const QDate OrigineDateVista(1899, 12, 30);

} // namespace

// ---------------------------------------------------------------------------------------------
// The modal window that holds the mask window: its close button and Escape go through the
// mask's closing question.
// ---------------------------------------------------------------------------------------------

class THostMaskForm : public QDialog {
public:
    explicit THostMaskForm(TFinestraMaskForm& Finestra) : FFinestra(Finestra) {
        setObjectName(QStringLiteral("MaskForm"));
        setWindowFlags((windowFlags() | Qt::WindowMaximizeButtonHint) & ~Qt::WindowMinimizeButtonHint &
                       ~Qt::WindowContextHelpButtonHint);
    }
    // Escape and the default close path of a dialog both end in reject. Hiding the dialog here
    // would skip the mask's closing question, so the request goes to the mask, which calls done
    // itself if it agrees.
    void reject() override { FFinestra.RichiediChiusura(); }

protected:
    void closeEvent(QCloseEvent* Evento) override {
        // Termina sets FChiusa before it calls done, so a close event that arrives from then on is
        // accepted instead of asking the question a second time.
        if (FFinestra.FChiusa) {
            Evento->accept();
            return;
        }
        Evento->ignore();
        FFinestra.RichiediChiusura();
    }

private:
    TFinestraMaskForm& FFinestra;
};

// ---------------------------------------------------------------------------------------------
// One mask section: its caption bar (with the expand button and the buttons of the section) over
// its panel.
// ---------------------------------------------------------------------------------------------

class TGruppoSezioneVista : public QWidget {
public:
    // Gruppo is kept by reference and must outlive this widget. The panel becomes a child, so it
    // moves and dies with the section.
    TGruppoSezioneVista(TGruppoSezione& Gruppo, TPannelloSezioneVista* Pannello, QWidget* Parent)
        : QWidget(Parent), Gruppo(Gruppo), Pannello(Pannello) {
        Pannello->setParent(this);
        for (const TPulsanteIntestazione& p : Gruppo.PulsantiIntestazione) {
            auto* b = new QToolButton(this);
            b->setFocusPolicy(Qt::NoFocus);
            b->setAutoRaise(true);
            b->setIcon(style()->standardIcon(QStyle::SP_FileDialogInfoView));
            b->setToolTip(p.Hint);
            // The tag travels with the button as a property; CreaControlli reads it back on a
            // click to tell ApriIstruzioniModello which instructions to open.
            b->setProperty("tag", p.Tag);
            Pulsanti << b;
        }
    }

    int AltezzaTitolo() const { return Gruppo.TitoloVisibile ? AltezzaTitoloSezione : 0; }
    // A collapsed section is as tall as its caption. With the caption shown and a panel of 300
    // pixels the result is 320 expanded and 20 collapsed; the panel must therefore have its height
    // before the section is laid out, even if its controls do not exist yet.
    int Altezza() const { return AltezzaTitolo() + (Gruppo.Espanso ? Pannello->height() : 0); }

    // Places the section at Y in the container and its panel under the caption. Buttons run from
    // the right edge inwards: with a width of 800 the first sits at x 776, the second at 756, both
    // 18 pixels wide and one pixel below the top.
    void Disponi(int Y, int Larghezza) {
        setGeometry(0, Y, Larghezza, Altezza());
        Pannello->move(0, AltezzaTitolo());
        Pannello->setHidden(!Gruppo.Espanso);
        int x = Larghezza - 4;
        for (QToolButton* b : Pulsanti) {
            x -= AltezzaTitoloSezione;
            b->setGeometry(x, 1, AltezzaTitoloSezione - 2, AltezzaTitoloSezione - 2);
            b->setHidden(!Gruppo.TitoloVisibile);
        }
        // The arrow and the caption depend on flags of the section that may have changed while the
        // geometry stayed the same, so a repaint is asked for explicitly.
        update();
    }

    TGruppoSezione& Gruppo;
    TPannelloSezioneVista* Pannello;
    QList<QToolButton*> Pulsanti;
    std::function<void()> OnEspandi;

protected:
    void paintEvent(QPaintEvent*) override {
        if (!Gruppo.TitoloVisibile)
            return;
        QPainter p(this);
        const QRect titolo(0, 0, width(), AltezzaTitoloSezione);
        p.fillRect(titolo, palette().color(QPalette::Button));
        p.setPen(palette().color(QPalette::Mid));
        p.drawRect(titolo.adjusted(0, 0, -1, -1));
        // x is where the caption text starts. Without an arrow it stays 4; with one the arrow
        // covers 4 to 19 and the text starts at 23.
        int x = 4;
        if (Gruppo.PulsanteEspandi) {
            const QRect freccia(x, 2, AltezzaTitoloSezione - 4, AltezzaTitoloSezione - 4);
            QStyleOption o;
            o.rect = freccia;
            o.palette = palette();
            style()->drawPrimitive(Gruppo.Espanso ? QStyle::PE_IndicatorArrowDown : QStyle::PE_IndicatorArrowRight, &o,
                                   &p, this);
            x = freccia.right() + 4;
        }
        QFont f = font();
        f.setBold(true);
        p.setFont(f);
        p.setPen(palette().color(QPalette::ButtonText));
        p.drawText(QRect(x, 0, width() - x, AltezzaTitoloSezione), Qt::AlignLeft | Qt::AlignVCenter, Gruppo.Caption);
    }
    // The whole caption bar reacts, not just the arrow. The buttons on it are child widgets and
    // take their own clicks.
    void mousePressEvent(QMouseEvent* Evento) override {
        if (Gruppo.TitoloVisibile && Gruppo.PulsanteEspandi && Evento->position().y() < AltezzaTitoloSezione &&
            Evento->button() == Qt::LeftButton && OnEspandi)
            OnEspandi();
    }
};

// ---------------------------------------------------------------------------------------------
// The drop-down that the date and pick-list fields share: the list of values or the calendar,
// tagged with the field that opened it.
// ---------------------------------------------------------------------------------------------

class TDropDownMaschera : public QFrame {
public:
    // Both views are made once and live in the same frame; Apri shows the one that the field
    // needs. Gestore runs the field's handlers, so that their exceptions and the refresh after
    // them are dealt with as for other events.
    TDropDownMaschera(TGestoreControlli& Gestore, QWidget* Parent)
        : QFrame(Parent, Qt::Popup), Lista(new QTreeWidget(this)), Calendario(new QCalendarWidget(this)),
          FGestore(Gestore) {
        setObjectName(QStringLiteral("DropDownMaschera"));
        setFrameShape(QFrame::Box);
        auto* l = new QVBoxLayout(this);
        l->setContentsMargins(1, 1, 1, 1);
        l->addWidget(Lista);
        l->addWidget(Calendario);
        Lista->setRootIsDecorated(false);
        Lista->setColumnCount(2);
        Lista->installEventFilter(this);
        Calendario->installEventFilter(this);
        // One gesture may emit both itemClicked and itemActivated. The second call finds Campo
        // already null and runs nothing.
        connect(Lista, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* Riga) { ScegliRiga(Riga); });
        connect(Lista, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* Riga) { ScegliRiga(Riga); });
        connect(Calendario, &QCalendarWidget::activated, this, [this](QDate Data) {
            // Campo is taken and cleared before hide, because hideEvent reads a field still set
            // there as a drop-down closed without a choice.
            TMaskObj* c = Campo;
            Campo = nullptr;
            hide();
            if (c)
                FGestore.Esegui([c, Data] { c->ScegliDataDropDown(double(OrigineDateVista.daysTo(Data))); });
        });
    }

    // Opens the drop-down for a field: asks the field for its contents, fills the list or the
    // calendar, sizes the frame, then places it near the control and gives it the focus. The size
    // must be final before the position is worked out, as the choice between below and above
    // depends on the height.
    void Apri(TMaskObj& DelCampo, QWidget* Controllo) {
        Campo = &DelCampo;
        const bool data = DelCampo.DropDown() == ddCalendario;
        const TElencoDropDown e = DelCampo.HandleInitPopup();
        Lista->setVisible(!data);
        Calendario->setVisible(data);
        if (data) {
            const double giorni = DelCampo.AsFloat();
            // The field's value counts days from the origin, so 2 selects 1/1/1900, and the
            // conversion drops a fraction of a day. Zero or less counts as no date and opens the
            // calendar on today.
            Calendario->setSelectedDate(giorni > 0 ? OrigineDateVista.addDays(qint64(giorni)) : Oggi());
            resize(std::max(e.Larghezza, Calendario->sizeHint().width()), Calendario->sizeHint().height());
        } else {
            Lista->clear();
            Lista->setHeaderLabels({e.Colonna[0], e.Colonna[1]});
            Lista->setHeaderHidden(!e.Intestazioni);
            for (const QStringList& r : e.Righe) {
                auto* i = new QTreeWidgetItem(Lista, r);
                // A description wider than the screen shows whole in its tooltip.
                i->setToolTip(1, r.value(1).trimmed());
            }
            // The tree's measure of a column's entries is public on the view it derives from.
            const QAbstractItemView* vista = Lista;
            // The codes' column as wide as its codes and, where shown, its title.
            if (e.LarghezzaPrimaColonna > 0)
                Lista->setColumnWidth(0, std::max({e.LarghezzaPrimaColonna, vista->sizeHintForColumn(0),
                                                   Lista->fontMetrics().horizontalAdvance(u'W') * 3,
                                                   e.Intestazioni ? Lista->header()->sectionSizeHint(0) : 0}));
            // Without headings the list is reduced to its first column, and the widening below for
            // descriptions does not apply either.
            Lista->setColumnHidden(1, !e.Intestazioni);
            // A current row outside the list gives a null item, and the list then opens without a
            // highlighted row.
            if (QTreeWidgetItem* r = Lista->topLevelItem(e.RigaCorrente)) {
                Lista->setCurrentItem(r);
                Lista->scrollToItem(r);
            }
            // The list is as wide as its widest entry, so that entries that begin alike are told
            // apart, within the screen.
            int larghezza = e.Larghezza;
            if (e.Intestazioni)
                larghezza = std::max(larghezza, Lista->columnWidth(0) + vista->sizeHintForColumn(1) +
                                                    Lista->verticalScrollBar()->sizeHint().width() +
                                                    2 * Lista->frameWidth() + 2 * frameWidth());
            // Eight pixels are kept free of the screen's width: on a screen 1920 wide the list
            // stops at 1912.
            resize(std::min(larghezza, Controllo->screen()->availableGeometry().width() - 8), e.Altezza);
        }
        // QRect's bottom and right name the last pixel inside, hence the + 1 in the tests. On a
        // screen 1080 high, a list of 200 under a control that ends at 880 just fits; at 881 it
        // goes above the control, but not higher than the screen's top.
        const QRect schermo = Controllo->screen()->availableGeometry();
        const QPoint sotto = Controllo->mapToGlobal(QPoint(0, Controllo->height()));
        // Under the field, or over it where the screen ends first.
        const int y = sotto.y() + height() <= schermo.bottom() + 1
                          ? sotto.y()
                          : std::max(schermo.top(), Controllo->mapToGlobal(QPoint(0, 0)).y() - height());
        // Keeps 4 pixels free on the right: a list 500 wide on a screen of 1920 starts at 1416 at
        // the latest. The left edge of the screen wins if both limits cannot be met.
        move(std::max(schermo.left(), std::min(sotto.x(), schermo.right() + 1 - width() - 4)), y);
        show();
        if (data)
            Calendario->setFocus(Qt::PopupFocusReason);
        else
            Lista->setFocus(Qt::PopupFocusReason);
    }

    QTreeWidget* Lista;
    QCalendarWidget* Calendario;
    // The field that opened the drop-down, not owned. Non-null means that it still has to be told
    // how the drop-down ended; whoever tells it clears this first, so it hears of one outcome per
    // opening.
    TMaskObj* Campo = nullptr;

protected:
    bool eventFilter(QObject* Oggetto, QEvent* Evento) override {
        if (Evento->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(Evento)->key() == Qt::Key_Escape) {
            // hide leads to hideEvent, which tells the field. Returning true keeps the key from
            // going any further.
            hide();
            return true;
        }
        return QFrame::eventFilter(Oggetto, Evento);
    }
    // Closed without a choice (Escape, a click elsewhere): the field is told it closed.
    void hideEvent(QHideEvent* Evento) override {
        QFrame::hideEvent(Evento);
        if (TMaskObj* c = Campo) {
            // Cleared before the handler runs, so that a handler which opens the drop-down again
            // does not have its new field wiped afterwards.
            Campo = nullptr;
            FGestore.Esegui([c] { c->HandleCloseUp(); });
        }
    }

private:
    void ScegliRiga(QTreeWidgetItem* Riga) {
        TMaskObj* c = Campo;
        Campo = nullptr;
        hide();
        // The row's number is worked out while the capture is built, before the handler runs: a
        // handler that refills the list would destroy Riga.
        if (c && Riga)
            FGestore.Esegui([c, r = Lista->indexOfTopLevelItem(Riga)] { c->ScegliRigaDropDown(r); });
    }

    TGestoreControlli& FGestore;
};

// ---------------------------------------------------------------------------------------------
// Creation
// ---------------------------------------------------------------------------------------------

TFinestraMaskForm::TFinestraMaskForm(TMaskForm& Form) : FForm(Form) {
    // The parts are built in a fixed order: measures and panel width go into the form first, then
    // the ribbon, the left panel and the scroll box. The section controls are not made here but in
    // CreaControlli.
    setObjectName(QStringLiteral("MaskFormVista"));
    // Fields are placed with the measures of the fonts they are drawn in.
    FForm.ImpostaMisuraTesto(std::make_unique<TMisuraTestoQt>());
    FForm.LarghezzaPannelli = LarghezzaPannelli;
    CreaRibbon();
    auto* centro = new QWidget(this);
    auto* righe = new QHBoxLayout(centro);
    righe->setContentsMargins(4, 4, 4, 4);
    // Needs the horizontal layout already set on centro, to which it adds itself. Being added
    // before the scroll box puts it on the left.
    CreaPannelloSinistro(centro);
    ScrollBoxSezioni = new QScrollArea(centro);
    ScrollBoxSezioni->setObjectName(QStringLiteral("ScrollBoxSezioni"));
    ScrollBoxSezioni->setFixedWidth(LarghezzaSezioni);
    // The container keeps the size that DisponiSezioni gives it, and the scroll range follows from
    // that size; a resizable widget would be stretched to the viewport instead.
    ScrollBoxSezioni->setWidgetResizable(false);
    ScrollBoxSezioni->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // A click on a field's button or between the fields leaves the focus in the field: the scroll
    // box taking it would run the field's exit (a warning about its value) on the press, and the
    // release would then reach the button behind that warning, so the button did nothing.
    ScrollBoxSezioni->setFocusPolicy(Qt::NoFocus);
    FContenitoreSezioni = new QWidget;
    FContenitoreSezioni->setObjectName(QStringLiteral("LayoutSezioni"));
    ScrollBoxSezioni->setWidget(FContenitoreSezioni);
    righe->addWidget(ScrollBoxSezioni);
    setCentralWidget(centro);
    CreaBarraDiStato();
    // Scrolling is what brings unbuilt sections into range, so each change of the bar's value
    // looks for panels to build.
    connect(ScrollBoxSezioni->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { CostruisciInVista(); });
    // Buttons made with command number 0 have their own triggered connection and are passed over
    // here, so that one press does not run two actions.
    BarManager()->OnClickItem = [this](TBarItem* Item) {
        // Items of the sections' commands carry the command's number for their callback.
        if (Item->Comando() != 0)
            Esegui([this, IdMenu = Item->Comando()] { FForm.PremiComandoMenu(IdMenu); });
    };
}

TFinestraMaskForm::~TFinestraMaskForm() {
    // Focus changes during the teardown must not run field rules: FocusEntrato and FocusUscito
    // return at once on a closed window.
    FChiusa = true;
    qApp->removeEventFilter(this);
}

// Makes a ribbon button that sends its code to FForm.PremiBottone and records it in Bottoni under
// that code. SincronizzaRibbon walks the whole of Bottoni without testing for null, so a code
// added to TBottoneMaskForm needs its button made here before the first refresh.
TBarItem* TFinestraMaskForm::AggiungiBottone(TRibbonToolbar* Barra, TBottoneMaskForm Codice, const QString& Caption,
                                             const QString& Hint, int Immagine) {
    TBarItem* b = AddBarButton(Barra, Caption, 0, Immagine, true, true, true, 2, Hint);
    b->setObjectName(QStringLiteral("Bottone%1").arg(int(Codice)));
    connect(b, &QAction::triggered, this, [this, Codice] { Esegui([this, Codice] { FForm.PremiBottone(Codice); }); });
    Bottoni[Codice] = b;
    return b;
}

// Builds the ribbon's groups and buttons. The keys named in the hints are plain text and set no
// shortcut: key presses reach the form through eventFilter and FormKeyDown, so changing a hint
// does not change its key.
void TFinestraMaskForm::CreaRibbon() {
    TabMaschera = AddRibbonTab(QStringLiteral("Maschera"), true, BarManager());
    BarComandi = AddRibbonGroup(TabMaschera, QStringLiteral("Comandi"), true);
    BarOperazioni = AddRibbonGroup(TabMaschera, QStringLiteral("Operazioni"), true);
    BarAvanzate = AddRibbonGroup(TabMaschera, QStringLiteral("Avanzate"), false);
    BarRintraccioImmobili = AddRibbonGroup(TabMaschera, QStringLiteral("Rintraccio immobili"), false);
    BarNavigatore = AddRibbonGroup(TabMaschera, QStringLiteral("Navigatore"), true);
    AggiungiBottone(BarComandi, bmNuovo, QStringLiteral("Nuovo"), QStringLiteral("Nuovo (F2)"), 30);
    AggiungiBottone(BarComandi, bmElenco, QStringLiteral("Elenco"), QStringLiteral("Elenco (F8)"), 39);
    AggiungiBottone(BarComandi, bmPrecedente, QStringLiteral("Precedente"), QStringLiteral("Precedente (F5)"), 53);
    AggiungiBottone(BarComandi, bmSuccessivo, QStringLiteral("Successivo"), QStringLiteral("Successivo (F6)"), 54);
    AggiungiBottone(BarComandi, bmSalva, QStringLiteral("Salva "), QStringLiteral("Salva (F10)"), 43);
    AggiungiBottone(BarComandi, bmSalvaEdEsci, QStringLiteral("Salva ed esci"), QStringLiteral("Salva ed esci (F11)"), 45);
    AggiungiBottone(BarComandi, bmCancella, QStringLiteral("Cancella"), QStringLiteral("Cancella (F9)"), 41);
    AggiungiBottone(BarComandi, bmDuplica, QStringLiteral("Duplica"), QStringLiteral("Duplica (F7)"), 32);
    AggiungiBottone(BarComandi, bmElencoVariazioni, QStringLiteral("Elenco continuazioni"),
                    QStringLiteral("Elenco continuazioni"), 37);
    AggiungiBottone(BarOperazioni, bmIstruzioni, QStringLiteral("Istruzioni"), QStringLiteral("Istruzioni (F1)"), 65);
    AggiungiBottone(BarOperazioni, bmStampa, QStringLiteral("Stampa"), QStringLiteral("Stampa (F4)"), 33);
    AggiungiBottone(BarOperazioni, bmCalcolatrice, QStringLiteral("Calcolatrice"), QStringLiteral("Calcolatrice (F3)"),
                    18);
    AggiungiBottone(BarOperazioni, bmCreaCodFisc, QStringLiteral("Crea C.F."),
                    QStringLiteral("Crea codice fiscale (F12)"), 12);
    // These three act on the form directly and are not in Bottoni. They start without hints, which
    // SincronizzaRibbon fills in along with the group's caption.
    ButtonNuovaRichiesta = AddBarButton(BarRintraccioImmobili, QStringLiteral("Nuova richiesta"), 0, 30, true, true,
                                        true, 2, {});
    ButtonAggiorna = AddBarButton(BarRintraccioImmobili, QStringLiteral("Aggiorna"), 0, 59, true, true, true, 2, {});
    ButtonAggiungi = AddBarButton(BarRintraccioImmobili, QStringLiteral("Aggiungi"), 0, 31, true, true, true, 2, {});
    connect(ButtonNuovaRichiesta, &QAction::triggered, this, [this] { Esegui([this] { FForm.NuovaRichiestaRintraccio(); }); });
    connect(ButtonAggiorna, &QAction::triggered, this, [this] { Esegui([this] { FForm.AggiornaDaRintraccio(); }); });
    connect(ButtonAggiungi, &QAction::triggered, this, [this] { Esegui([this] { FForm.AggiungiDaRintraccio(); }); });
    ButtonSezioni = AddBarSubItem(BarNavigatore, QStringLiteral("Sezioni"), 0, 40, true, true, {});
    // The menu is filled each time it is about to open, so it lists the sections as the form
    // describes them at that moment.
    connect(ButtonSezioni->menu(), &QMenu::aboutToShow, this, [this] { RiempiMenuSezioni(); });
}

// Builds the left panel and links its controls to the form. It creates the widgets empty; their
// texts, visibility and states come later from SincronizzaPannelloSinistro and SincronizzaInfo.
void TFinestraMaskForm::CreaPannelloSinistro(QWidget* Contenitore) {
    auto* sinistra = new QWidget(Contenitore);
    sinistra->setObjectName(QStringLiteral("PannelloSinistro"));
    auto* l = new QVBoxLayout(sinistra);
    l->setContentsMargins(0, 0, 4, 0);
    LabelHeader = new QLabel(sinistra);
    LabelHeader->setWordWrap(true);
    QFont grassetto = LabelHeader->font();
    grassetto.setBold(true);
    LabelHeader->setFont(grassetto);
    LabelInfoKey1 = new QLabel(sinistra);
    EditInfoKey1 = new QLineEdit(sinistra);
    EditInfoKey1->setObjectName(QStringLiteral("EditInfoKey1"));
    EditInfoKey1->setReadOnly(true);
    LabelSelezione = new QLabel(sinistra);
    EditSelezione = new QLineEdit(sinistra);
    EditSelezione->setObjectName(QStringLiteral("EditSelezione"));
    LabelElementi = new QLabel(sinistra);
    GruppoStatoCompilazione = new QGroupBox(QStringLiteral("Stato di compilazione"), sinistra);
    CheckBoxDaRivedere = new QCheckBox(QStringLiteral("Quadro da rivedere"), GruppoStatoCompilazione);
    CheckBoxDisabilitaControlli = new QCheckBox(QStringLiteral("Disabilita controlli"), GruppoStatoCompilazione);
    auto* stato = new QVBoxLayout(GruppoStatoCompilazione);
    stato->addWidget(CheckBoxDaRivedere);
    stato->addWidget(CheckBoxDisabilitaControlli);
    TreeListInfo = new QTreeWidget(sinistra);
    TreeListInfo->setObjectName(QStringLiteral("TreeListInfo"));
    TreeListInfo->setColumnCount(1);
    TreeListInfo->setRootIsDecorated(false);
    TreeListInfo->setHeaderLabel(QStringLiteral("Info"));
    // A line reads whole, wrapped within the panel's width: a hint or a list's item cut short
    // tells the user nothing.
    TreeListInfo->setWordWrap(true);
    TreeListInfo->setUniformRowHeights(false);
    TreeListInfo->setTextElideMode(Qt::ElideNone);
    TreeListInfo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    TreeListInfo->header()->setSectionResizeMode(QHeaderView::Stretch);
    TreeListInfo->setItemDelegate(new TDelegatoRigheACapo(TreeListInfo));
    // A narrower or wider panel wraps its lines again.
    connect(TreeListInfo->header(), &QHeaderView::sectionResized, TreeListInfo, [this] { TreeListInfo->doItemsLayout(); });
    for (QWidget* w : {static_cast<QWidget*>(LabelHeader), static_cast<QWidget*>(LabelInfoKey1),
                       static_cast<QWidget*>(EditInfoKey1), static_cast<QWidget*>(LabelSelezione),
                       static_cast<QWidget*>(EditSelezione), static_cast<QWidget*>(LabelElementi),
                       static_cast<QWidget*>(GruppoStatoCompilazione)})
        l->addWidget(w);
    l->addWidget(TreeListInfo, 1);
    // Contenitore must already have a box layout, as the cast is unchecked. The stretch of 1 gives
    // this panel the width left over by the fixed scroll box.
    static_cast<QBoxLayout*>(Contenitore->layout())->addWidget(sinistra, 1);

    // textEdited and, below, clicked report what the user does and not changes made by code, so a
    // refresh that sets the text or the tick does not come back as user input. Capturing Testo by
    // reference works because Esegui runs the action before it returns.
    connect(EditSelezione, &QLineEdit::textEdited, this,
            [this](const QString& Testo) { Esegui([this, &Testo] { FForm.EditSelezione.Testo = Testo; }); });
    connect(CheckBoxDaRivedere, &QCheckBox::clicked, this,
            [this](bool Spuntata) { Esegui([this, Spuntata] { FForm.CheckBoxDaRivedereCambiata(Spuntata); }); });
    connect(CheckBoxDisabilitaControlli, &QCheckBox::clicked, this, [this](bool Spuntata) {
        Esegui([this, Spuntata] { FForm.CheckBoxDisabilitaControlliCambiata(Spuntata); });
    });
    connect(TreeListInfo, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* Riga) {
        Esegui([this, r = TreeListInfo->indexOfTopLevelItem(Riga)] { FForm.TreeListInfoDblClick(r); });
    });
}

void TFinestraMaskForm::CreaBarraDiStato() {
    // One minimum width per status panel, by position: a panel added to PannelliStato needs its
    // entry here. The third panel takes the spare width.
    static constexpr std::array<int, 6> larghezze = {90, 80, 260, 40, 220, 90};
    for (size_t i = 0; i < PannelliStato.size(); ++i) {
        PannelliStato[i] = new QLabel(statusBar());
        PannelliStato[i]->setMinimumWidth(larghezze[i]);
        statusBar()->addWidget(PannelliStato[i], i == 2 ? 1 : 0);
    }
}

// Creates one group widget for each section that has a panel, handing it the section's fields. The
// panels build their field controls later, in CostruisciInVista or on demand. Updates are switched
// off meanwhile, and the guard switches them on again even if something throws.
void TFinestraMaskForm::CreaControlli() {
    setUpdatesEnabled(false);
    const auto fine = qScopeGuard([this] { setUpdatesEnabled(true); });
    // Sections count from 1, so there is one list more than sections and list 0 stays empty. With
    // 3 sections a field of section 2 goes to campi[2], which the loop below reaches at i = 1.
    // Fields without a control, with input type 0 or with a section out of range are left out.
    std::vector<std::vector<TMaskObj*>> campi(FForm.LayoutSezioni.size() + 1);
    for (const auto& c : FForm.MaskObjList())
        if (c->HaControllo() && c->TipoInput != 0 && c->Sezione >= 1 && c->Sezione <= int(FForm.LayoutSezioni.size()))
            campi[size_t(c->Sezione)].push_back(c.get());
    for (size_t i = 0; i < FForm.LayoutSezioni.size(); ++i) {
        TGruppoSezione& g = *FForm.LayoutSezioni[i];
        if (!g.Pannello)
            continue;
        auto* pannello = new TPannelloSezioneVista(*g.Pannello, std::move(campi[i + 1]), *this, nullptr);
        pannello->OnTrascina = [this](int Spostamento) { ScorriSezioni(Spostamento); };
        auto* gruppo = new TGruppoSezioneVista(g, pannello, FContenitoreSezioni);
        // g refers to the section object itself, not to the loop's local, so it stays valid as
        // long as the form keeps its sections. DopoEvento refreshes at once; if a handler is
        // running it does nothing, and the refresh queued by AggiornaAreaSezioni redraws the
        // sections afterwards.
        gruppo->OnEspandi = [this, &g] {
            g.Espanso = !g.Espanso;
            AggiornaAreaSezioni();
            DopoEvento();
        };
        for (QToolButton* b : gruppo->Pulsanti)
            connect(b, &QToolButton::clicked, this, [this, b] {
                Esegui([this, b] { FForm.ApriIstruzioniModello(b->property("tag").toInt()); });
            });
        FGruppi.push_back(gruppo);
    }
    // Tab order first, then the layout, which ends by building the controls of the sections in
    // view.
    OrdinaCampi();
    DisponiSezioni();
}

// Rebuilds the order in which SpostaFocus walks the fields: by section, then top to bottom, then
// left to right. Fields at the same top of 40 with left 10 and 200 come before one at top 60.
// Hidden and disabled fields stay in the list, since whether they can be entered is tested at the
// moment of moving.
void TFinestraMaskForm::OrdinaCampi() {
    FOrdineCampi.clear();
    for (const auto& c : FForm.MaskObjList())
        if (c->HaControllo() && c->TipoInput != 0)
            FOrdineCampi.push_back(c.get());
    std::stable_sort(FOrdineCampi.begin(), FOrdineCampi.end(), [](const TMaskObj* a, const TMaskObj* b) {
        return std::tuple(a->Sezione, a->Geometria.top(), a->Geometria.left()) <
               std::tuple(b->Sezione, b->Geometria.top(), b->Geometria.left());
    });
}

// ---------------------------------------------------------------------------------------------
// Sections
// ---------------------------------------------------------------------------------------------

void TFinestraMaskForm::DisponiSezioni() {
    // Stacks the visible sections from the top and sizes the container to match. Heights of 320
    // and 20 give y positions 0 and 324 and a container 348 high, the gap after the last one
    // included.
    FStatoSezioni.clear();
    int y = 0;
    for (TGruppoSezioneVista* g : FGruppi) {
        const TGruppoSezione& d = g->Gruppo;
        // Packs the flags that affect the layout: visible is 1, expanded 2, caption shown 4, so a
        // visible collapsed section with its caption gives 5. Hidden sections are recorded too,
        // because Sincronizza compares a list built over all groups in the same order; the two
        // expressions must stay alike.
        FStatoSezioni << (quint32(d.Visibile) | quint32(d.Espanso) << 1 | quint32(d.TitoloVisibile) << 2);
        g->setHidden(!d.Visibile);
        if (!d.Visibile)
            continue;
        g->Disponi(y, LarghezzaPannelli);
        y += g->height() + SpazioSezioni;
    }
    // With no visible section the height is 1 rather than 0.
    FContenitoreSezioni->resize(LarghezzaPannelli, std::max(y, 1));
    // Moving or expanding sections can bring unbuilt ones into range without the scroll bar
    // changing its value.
    CostruisciInVista();
}

// Builds the panels that overlap the visible part or the margin below it. With the bar at 500 and
// a view 600 high the range ends at 1400: a section starting at 1300 is built, one starting at
// 1400 waits, and one that ends at 500 is passed over. Collapsed and hidden sections wait until
// they are opened.
void TFinestraMaskForm::CostruisciInVista() {
    const QScrollBar* barra = ScrollBoxSezioni->verticalScrollBar();
    // Before the first layout the viewport may have no useful height, and the scroll box's own
    // height stands in for it.
    const int altezza = ScrollBoxSezioni->viewport()->height() > 1 ? ScrollBoxSezioni->viewport()->height()
                                                                    : ScrollBoxSezioni->height();
    const int inizio = barra->value();
    const int fine = inizio + altezza + MargineCostruzione;
    for (TGruppoSezioneVista* g : FGruppi)
        if (g->Gruppo.Visibile && g->Gruppo.Espanso && !g->Pannello->Costruito() && g->y() < fine &&
            g->y() + g->height() > inizio)
            g->Pannello->Costruisci();
}

void TFinestraMaskForm::AggiornaAreaSezioni() {
    // Queues the refresh instead of laying out at once, so that several sections changed by one
    // handler are placed together.
    Aggiorna();
}

void TFinestraMaskForm::ScorriSezioni(int Pixel) {
    QScrollBar* barra = ScrollBoxSezioni->verticalScrollBar();
    // The scroll bar keeps the value within its range, so a drag beyond either end stops there.
    barra->setValue(barra->value() + Pixel);
}

void TFinestraMaskForm::VaiASezione(int Indice) {
    if (Indice < 0 || Indice >= int(FGruppi.size()))
        return;
    // Sections opened or closed since the last refresh have stale positions; the y read below is
    // right only after the layout has caught up.
    Sincronizza();
    ScrollBoxSezioni->verticalScrollBar()->setValue(FGruppi[size_t(Indice)]->y());
}

void TFinestraMaskForm::RiempiMenuSezioni() {
    ClearPopupMenu(ButtonSezioni);
    for (const auto& [indice, caption] : FForm.RiempiMenuSezioni()) {
        TBarItem* voce = AddBarButton(ButtonSezioni, caption, 0, -1, true, true, true, 2, caption);
        // The index is copied into a capture of its own, since the loop's binding ends with the
        // iteration while the menu item lives on.
        connect(voce, &QAction::triggered, this, [this, i = indice] { VaiASezione(i); });
    }
}

// Finds a panel by its section number, not by its position among the groups. Returns null for a
// section that has no panel.
TPannelloSezioneVista* TFinestraMaskForm::PannelloSezione(int N) const {
    for (TGruppoSezioneVista* g : FGruppi)
        if (g->Pannello->Pannello().Sezione == N)
            return g->Pannello;
    return nullptr;
}

// Returns the control of a field, building its section if it was not built yet; null if the mask
// has no such field or its section has no panel. A call can therefore create a whole section's
// controls.
TControlloCampo* TFinestraMaskForm::ControlloCampo(int IdMask) {
    const TMaskObj* c = FForm.TrovaMaskObj(IdMask);
    TPannelloSezioneVista* p = c ? PannelloSezione(c->Sezione) : nullptr;
    if (!p)
        return nullptr;
    p->Costruisci();
    return p->Controllo(c);
}

QWidget* TFinestraMaskForm::DropDownAperto() const {
    return FDropDown && FDropDown->isVisible() ? FDropDown : nullptr;
}

// Prints the visible sections to a PDF and reports each one by its caption. Panels not yet
// scrolled into view have no controls, so all are built first; the refresh that follows puts the
// form's values into them before they are printed.
bool TFinestraMaskForm::EsportaPdf(const QString& NomeFile, const TExportPDFOptions& Opzioni,
                                   const std::function<void(const QString& Sezione)>& Avanzamento) {
    for (TGruppoSezioneVista* g : FGruppi)
        g->Pannello->Costruisci();
    Sincronizza();
    TExportPDFOptions Stampa = Opzioni;
    Stampa.NomeFilePDF = NomeFile;
    QStringList titoli;
    for (TGruppoSezioneVista* g : FGruppi)
        if (g->Gruppo.Visibile) {
            Stampa.Component << g;
            // titoli runs parallel to Stampa.Component, so the index passed to the progress
            // callback finds the caption of the section being printed.
            titoli << g->Gruppo.Caption;
        }
    return ExportComponentToPDF(Stampa, Adesso(), [&](int i) {
        if (Avanzamento)
            Avanzamento(titoli.value(i));
    });
}

// ---------------------------------------------------------------------------------------------
// What the window shows
// ---------------------------------------------------------------------------------------------

void TFinestraMaskForm::Aggiorna() {
    // Merges requests: while one refresh is waiting, further calls add nothing. The flag is tested
    // again when the queued call arrives, because a direct Sincronizza in between clears it and
    // has already done the work.
    if (FDaSincronizzare)
        return;
    FDaSincronizzare = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (FDaSincronizzare)
                Sincronizza();
        },
        Qt::QueuedConnection);
}

void TFinestraMaskForm::DopoEvento() {
    // Inside nested handlers the form may be half changed, so the refresh waits for the outermost
    // Esegui, whose own call arrives here with the count back at 0.
    if (FOccupato != 0)
        return;
    Sincronizza();
    // The selection comes after the refresh because setting a new text would drop it. It is made
    // only if the control is still the active one, as a handler may have moved on since
    // ImpostaFocus asked for it.
    if (QWidget* w = FDaSelezionare) {
        FDaSelezionare = nullptr;
        if (auto* testo = qobject_cast<QLineEdit*>(w); testo && w == FAttivo)
            testo->selectAll();
    }
}

void TFinestraMaskForm::Sincronizza() {
    // Copies the form's state into the widgets. Values are compared before they are set, which
    // avoids needless repaints and keeps cursors and scroll positions. The flag is cleared first,
    // so that an Aggiorna called while this runs queues another refresh.
    FDaSincronizzare = false;
    if (FFinestra && FFinestra->windowTitle() != FForm.Caption)
        FFinestra->setWindowTitle(FForm.Caption);
    if (ScrollBoxSezioni->toolTip() != FForm.Hint)
        ScrollBoxSezioni->setToolTip(FForm.Hint);
    SincronizzaRibbon();
    SincronizzaPannelloSinistro();
    SincronizzaInfo();
    for (size_t i = 0; i < PannelliStato.size(); ++i)
        if (PannelliStato[i]->text() != FForm.PannelliStato[i])
            PannelliStato[i]->setText(FForm.PannelliStato[i]);
    QList<quint32> stato;
    for (TGruppoSezioneVista* g : FGruppi)
        stato << (quint32(g->Gruppo.Visibile) | quint32(g->Gruppo.Espanso) << 1 | quint32(g->Gruppo.TitoloVisibile) << 2);
    // The layout is redone only when a flag of some section changed. It must come before the loop
    // below, since it may build panels that then need their values shown.
    if (stato != FStatoSezioni)
        DisponiSezioni();
    for (TGruppoSezioneVista* g : FGruppi)
        if (g->Pannello->Costruito())
            g->Pannello->Mostra();
}

void TFinestraMaskForm::SincronizzaRibbon() {
    // Compares with isHidden rather than isVisible: a widget inside a window not yet shown is not
    // visible even when it is not hidden, and the test would then misread its state.
    const auto visibile = [](TRibbonToolbar* Barra, bool Visibile) {
        if (Barra->isHidden() == Visibile)
            Barra->setVisible(Visibile);
    };
    // Toolbars whose set of shown buttons changed, each listed once, so that a bar is rebuilt one
    // time however many of its buttons changed.
    QList<TRibbonToolbar*> daRifare;
    for (size_t i = 0; i < Bottoni.size(); ++i) {
        TBarItem* b = Bottoni[i];
        const TStatoComando& s = FForm.Bottoni[i];
        if (b->isEnabled() != s.Abilitato)
            b->setEnabled(s.Abilitato);
        if (b->isVisible() != s.Visibile) {
            b->setVisible(s.Visibile);
            // Depends on the order of TBottoneMaskForm and must agree with the bar that CreaRibbon
            // put each button on; a button moved between bars or a code inserted before bmDuplica
            // has to be reflected here.
            TRibbonToolbar* barra = i <= bmDuplica || i == bmElencoVariazioni ? BarComandi : BarOperazioni;
            if (!daRifare.contains(barra))
                daRifare << barra;
        }
    }
    if (SincronizzaComandiAvanzate())
        daRifare << BarAvanzate;
    for (TRibbonToolbar* t : daRifare)
        t->Ricostruisci();
    visibile(BarComandi, FForm.BarreVisibili[bbComandi]);
    visibile(BarOperazioni, FForm.BarreVisibili[bbOperazioni]);
    visibile(BarAvanzate, FForm.BarraAvanzateVisibile());
    visibile(BarNavigatore, FForm.BarreVisibili[bbNavigatore]);
    const TBarraRintraccio& r = FForm.BarraRintraccio;
    visibile(BarRintraccioImmobili, r.Visibile);
    // The caption stands for the whole state of the bar: the three hints are set again when it
    // changes.
    if (r.Visibile && BarRintraccioImmobili->Caption() != r.Caption) {
        BarRintraccioImmobili->SetCaption(r.Caption);
        ButtonNuovaRichiesta->setToolTip(r.Hint[0]);
        ButtonAggiorna->setToolTip(r.Hint[1]);
        ButtonAggiungi->setToolTip(r.Hint[2]);
    }
}

// Brings the left panel in line with the form. The two helpers touch a widget only where its text
// or visibility differs.
void TFinestraMaskForm::SincronizzaPannelloSinistro() {
    const auto testo = [](auto* Controllo, const QString& Testo) {
        if (Controllo->text() != Testo)
            Controllo->setText(Testo);
    };
    const auto visibile = [](QWidget* Controllo, bool Visibile) {
        if (Controllo->isHidden() == Visibile)
            Controllo->setHidden(!Visibile);
    };
    testo(LabelHeader, FForm.LabelHeader);
    visibile(LabelHeader, !FForm.LabelHeader.isEmpty());
    testo(LabelInfoKey1, FForm.EditInfoKey1.Caption);
    testo(EditInfoKey1, FForm.EditInfoKey1.Testo);
    visibile(LabelInfoKey1, FForm.EditInfoKey1.Visibile);
    visibile(EditInfoKey1, FForm.EditInfoKey1.Visibile);

    const TSelettore& s = FForm.EditSelezione;
    testo(LabelSelezione, s.Caption);
    visibile(LabelSelezione, s.Visibile);
    visibile(EditSelezione, s.Visibile);
    // The limit is set before the text further down, since the line edit cuts a text to the limit
    // in force. A limit of 0 or less becomes 1.
    if (EditSelezione->maxLength() != std::max(s.MaxLength, 1))
        EditSelezione->setMaxLength(std::max(s.MaxLength, 1));
    // An element number takes digits only; a code its own characters (the mask filters them).
    if (s.SoloCifre != (EditSelezione->validator() != nullptr))
        EditSelezione->setValidator(
            s.SoloCifre ? new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), EditSelezione)
                        : nullptr);
    if (EditSelezione->font().bold() != s.Grassetto) {
        QFont f = EditSelezione->font();
        f.setBold(s.Grassetto);
        EditSelezione->setFont(f);
    }
    if (EditSelezione->toolTip() != s.Hint)
        EditSelezione->setToolTip(s.Hint);
    // While the user types, the form already holds the same text through textEdited, so the field
    // is left alone and the cursor does not jump.
    if (EditSelezione->text() != s.Testo) {
        const QSignalBlocker blocco(EditSelezione);
        EditSelezione->setText(s.Testo);
    }
    testo(LabelElementi, FForm.LabelElementi.Caption.isEmpty() ? FForm.LabelElementi.Testo : FForm.LabelElementi.Caption);
    visibile(LabelElementi, FForm.LabelElementi.Visibile);

    visibile(GruppoStatoCompilazione, FForm.GruppoStatoCompilazioneVisibile);
    for (const auto& [casella, stato] : {std::pair{CheckBoxDaRivedere, &FForm.CheckBoxDaRivedere},
                                         std::pair{CheckBoxDisabilitaControlli, &FForm.CheckBoxDisabilitaControlli}}) {
        visibile(casella, stato->Visibile);
        if (casella->isEnabled() != stato->Abilitata)
            casella->setEnabled(stato->Abilitata);
        if (casella->isChecked() != stato->Spuntata) {
            const QSignalBlocker blocco(casella);
            casella->setChecked(stato->Spuntata);
        }
    }
}

void TFinestraMaskForm::SincronizzaInfo() {
    if (TreeListInfo->headerItem()->text(0) != FForm.CaptionInfo)
        TreeListInfo->setHeaderLabel(FForm.CaptionInfo);
    // One item per line of the mask, so that a line's number (the highlighted one, the one
    // double-clicked) names the same item here; a line of several rows shows them in its item.
    QStringList righe;
    // Line breaks inside a mask line become single newlines, which the item shows as rows; the
    // comparison below uses these converted texts.
    for (const QString& r : FForm.RigheInfo)
        righe << QString(r).replace(QLatin1String(CRLF), QStringLiteral("\n"));
    bool uguali = TreeListInfo->topLevelItemCount() == righe.size();
    for (int i = 0; uguali && i < righe.size(); ++i)
        uguali = TreeListInfo->topLevelItem(i)->text(0) == righe[i];
    // The list is rebuilt as a whole when the count or one text differs. Otherwise its items stay,
    // and with them the scroll position.
    if (!uguali) {
        const QSignalBlocker blocco(TreeListInfo);
        TreeListInfo->clear();
        for (const QString& r : righe)
            new QTreeWidgetItem(TreeListInfo, {r});
    }
    // A selected line outside the list, such as -1, gives a null item, and setting that as current
    // removes the highlight.
    QTreeWidgetItem* corrente = TreeListInfo->topLevelItem(FForm.RigaInfoSelezionata);
    if (TreeListInfo->currentItem() != corrente) {
        const QSignalBlocker blocco(TreeListInfo);
        TreeListInfo->setCurrentItem(corrente);
        if (corrente)
            TreeListInfo->scrollToItem(corrente);
    }
}

// Returns true when the toolbar has to be rebuilt: a command was added, its look changed or it was
// shown or hidden. A change of the enabled state alone is applied to the button and does not
// count.
bool TFinestraMaskForm::SincronizzaComandiAvanzate() {
    // Commands are only ever added, so the items follow them by position; each item is compared
    // with the command as it was last shown.
    const QList<TComandoMaskForm>& comandi = FForm.ComandiAvanzate;
    bool cambiata = false;
    while (VociAvanzate.size() < comandi.size()) {
        const TComandoMaskForm& c = comandi[VociAvanzate.size()];
        // The command's number goes into the button here; the click handler set in the constructor
        // reads it back through Comando.
        VociAvanzate << AddBarButton(BarAvanzate, c.Caption, c.IdMenu, c.Immagine, true, true, true, 2, c.Hint);
        // The enabled and visible states are not copied, so the loop below compares them with the
        // struct's defaults and applies them to the new button where they differ.
        FComandiMostrati << TComandoMaskForm{c.IdMenu, c.Caption, c.Hint, c.Immagine};
        cambiata = true;
    }
    for (qsizetype i = 0; i < comandi.size(); ++i) {
        TBarItem* v = VociAvanzate[i];
        const TComandoMaskForm& c = comandi[i];
        TComandoMaskForm& m = FComandiMostrati[i];
        if (m.Caption != c.Caption || m.Hint != c.Hint || m.Immagine != c.Immagine) {
            v->setText(c.Caption);
            v->setToolTip(c.Hint);
            v->SetImageIndex(c.Immagine);
            cambiata = true;
        }
        if (m.Abilitato != c.Abilitato)
            v->setEnabled(c.Abilitato);
        if (m.Visibile != c.Visibile) {
            v->setVisible(c.Visibile);
            cambiata = true;
        }
        m = c;
    }
    return cambiata;
}

// Delivers a message to the form from the event loop, after the code that posted it has returned.
// Whether the window is closed is tested on delivery, since it may close while the message waits.
void TFinestraMaskForm::PostaMessaggio(quint32 Numero, qint32 wParam, qint32 lParam) {
    QMetaObject::invokeMethod(
        this,
        [this, Numero, wParam, lParam] {
            if (!FChiusa)
                Esegui([this, Numero, wParam, lParam] { FForm.MessaggioPrivato(Numero, wParam, lParam); });
        },
        Qt::QueuedConnection);
}

// ---------------------------------------------------------------------------------------------
// Modal run and closing
// ---------------------------------------------------------------------------------------------

void TFinestraMaskForm::EseguiModale() {
    // The dialog lives on the stack and adopts this window for the run. Every way out must detach
    // it again with setParent(nullptr) before the dialog is destroyed, or the dialog would delete
    // this window as its child.
    THostMaskForm finestra(*this);
    finestra.setWindowTitle(FForm.Caption);
    auto* l = new QVBoxLayout(&finestra);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(this);
    show();
    // Under the main window's ribbon when there is one, else as tall as the screen allows with the
    // window manager's title bar above it: the frame is known only once the window is shown, and
    // the window keeps the size it is shown at.
    const QRect schermo = QGuiApplication::primaryScreen()->availableGeometry();
    const QWidget* principale = GetMainForm();
    const int libera = schermo.height() - AltezzaCornice(finestra);
    // With 1040 pixels available and a frame of 30 the dialog may be 1010 high; a main window 700
    // high brings that down to 700.
    const int altezza = std::min(libera, principale ? principale->height() : libera);
    finestra.resize(schermo.width() < SchermoStretto ? LarghezzaStretta : LarghezzaLarga, altezza);
    // Set before the dialog is shown, because showEvent does its first-time work only when it
    // finds the host here.
    FFinestra = &finestra;
    // Installed on the application, so that key presses meant for child controls pass through
    // eventFilter before the controls see them.
    qApp->installEventFilter(this);
    Sincronizza();
    try {
        Risponditore().EseguiFinestra(finestra);
    } catch (...) {
        // The same detaching as on the normal way out, done before the exception leaves and the
        // dialog goes away.
        qApp->removeEventFilter(this);
        FFinestra = nullptr;
        setParent(nullptr);
        throw;
    }
    qApp->removeEventFilter(this);
    if (FDropDown)
        FDropDown->hide();
    // A window that ended without closing (an answerer that shows nothing) closes now.
    if (!FChiusa) {
        FChiusa = true;
        FForm.FormClose();
    }
    FFinestra = nullptr;
    hide();
    setParent(nullptr);
}

void TFinestraMaskForm::showEvent(QShowEvent* Evento) {
    TRibbonForm::showEvent(Evento);
    // The first-time work runs once, and only inside the modal dialog. FMostrata is set before the
    // form's handler runs, so a second show event during it does not start the work again.
    if (FMostrata || !FFinestra)
        return;
    FMostrata = true;
    // Shown once at its size, frame included within the screen: the window does not change it.
    EntroLoSchermo(FFinestra);
    FFinestra->setFixedSize(FFinestra->size());
    Esegui([this] {
        FForm.FormShow();
        // FormShow may already have put the focus somewhere. If it did not, a form of type
        // tqSingolo starts on its key field.
        if (!FAttivo && FForm.TipoQuadro() == tqSingolo)
            ImpostaFocus(cmInfoKey1, nullptr);
    });
    // The viewport now has its real height, which may take in more sections than the estimate used
    // before the window was shown.
    CostruisciInVista();
}

void TFinestraMaskForm::Termina(int Risultato) {
    // Set before FormClose and done, so that focus changes and close events caused by the closing
    // itself run no rules and ask no question. FormClose therefore runs once, as the other callers
    // test the flag first.
    FChiusa = true;
    FForm.FormClose();
    if (FDropDown)
        FDropDown->hide();
    if (FFinestra)
        FFinestra->done(Risultato);
}

// Asks the form whether it may close and closes it if so. Returns true also when the window was
// closed already.
bool TFinestraMaskForm::ChiudiSeConsentito() {
    if (FChiusa)
        return true;
    // Stays false if FormCloseQuery throws: Esegui reports the exception and the window remains
    // open.
    bool consentito = false;
    Esegui([this, &consentito] { consentito = FForm.FormCloseQuery(); });
    // The question may itself have led to the closing; ending a second time would call FormClose
    // again.
    if (!consentito || FChiusa)
        return consentito;
    Termina(FForm.ExitResult);
    return true;
}

void TFinestraMaskForm::RichiediChiusura() {
    ChiudiSeConsentito();
}

void TFinestraMaskForm::Chiudi() {
    // Closes without asking. It is queued so that the handler that requested it finishes with the
    // window still in place, and the test on arrival lets repeated requests close once.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!FChiusa)
                Termina(FForm.ExitResult);
        },
        Qt::QueuedConnection);
}

// ---------------------------------------------------------------------------------------------
// Handlers and focus
// ---------------------------------------------------------------------------------------------

void TFinestraMaskForm::Esegui(const std::function<void()>& Azione) {
    // Runs an action of the form right away and refreshes the window after it. The count covers
    // nesting: while it is above 0 the refresh waits and eventFilter holds back keys. Exceptions
    // are reported and stop here, so the count is lowered after a failure too and none reaches
    // Qt's event loop.
    ++FOccupato;
    try {
        Azione();
    } catch (...) {
        SegnalaEccezione(QStringLiteral("TMaskForm"));
    }
    --FOccupato;
    DopoEvento();
}

const TMaskObj* TFinestraMaskForm::CampoAttivo() const {
    return FCampoAttivo;
}

void TFinestraMaskForm::ApriDropDown(TMaskObj* Campo, QWidget* Controllo) {
    // Made at the first use and then shared by all the fields, as Apri refills it each time.
    if (!FDropDown)
        FDropDown = new TDropDownMaschera(*this, this);
    FDropDown->Apri(*Campo, Controllo);
}

// Tells which of the mask's controls a widget is. When it returns false Tipo is left unset, but
// the field is null in that case, which SpostaFocus relies on when it ignores the result.
bool TFinestraMaskForm::TipoControllo(const QWidget* Controllo, TControlloMaschera& Tipo, TMaskObj** Campo) const {
    *Campo = nullptr;
    if (!Controllo)
        return false;
    if (Controllo == EditSelezione)
        Tipo = cmSelezione;
    else if (Controllo == EditInfoKey1)
        Tipo = cmInfoKey1;
    else if (Controllo == TreeListInfo)
        Tipo = cmInfo;
    else if (auto* c = dynamic_cast<const TControlloCampo*>(Controllo)) {
        Tipo = cmCampo;
        *Campo = &c->Campo();
    } else
        return false;
    return true;
}

// Returns the widget for a control, building the field's section if needed and scrolling it into
// view. Null when there is no field or no control for it.
QWidget* TFinestraMaskForm::WidgetControllo(TControlloMaschera Controllo, TMaskObj* Campo) {
    switch (Controllo) {
    case cmSelezione:
        return EditSelezione;
    case cmInfoKey1:
        return EditInfoKey1;
    case cmInfo:
        return TreeListInfo;
    case cmCampo:
        break;
    }
    TPannelloSezioneVista* p = Campo ? PannelloSezione(Campo->Sezione) : nullptr;
    if (!p)
        return nullptr;
    p->Costruisci();
    // The section just expanded or shown is laid out before its control takes the focus.
    Sincronizza();
    const TControlloCampo* c = p->Controllo(Campo);
    if (!c)
        return nullptr;
    ScrollBoxSezioni->ensureWidgetVisible(const_cast<TControlloCampo*>(c)->Widget(), 20, 40);
    return const_cast<TControlloCampo*>(c)->Widget();
}

// Decides from the form's state alone, without building anything, so SpostaFocus can test many
// fields cheaply. A field must have a control and a non-zero input type, be visible and enabled,
// and lie in a section that is visible and expanded.
bool TFinestraMaskForm::PuoRicevereFocus(TControlloMaschera Controllo, const TMaskObj* Campo) const {
    switch (Controllo) {
    case cmSelezione:
        return FForm.EditSelezione.Visibile;
    case cmInfoKey1:
        return FForm.EditInfoKey1.Visibile;
    case cmInfo:
        return true;
    case cmCampo:
        break;
    }
    if (!Campo || !Campo->HaControllo() || Campo->TipoInput == 0 || !Campo->Visible() || !Campo->Enabled())
        return false;
    const TGruppoSezione* g = GetGruppoSezione(&FForm, Campo->Sezione);
    return g && g->Visibile && g->Espanso;
}

bool TFinestraMaskForm::HaFocus(TControlloMaschera Controllo) const {
    // Answers from FAttivo, the control that the mask regards as entered. That control stays the
    // same while a dialog or a drop-down holds Qt's focus.
    TControlloMaschera tipo;
    TMaskObj* campo;
    return TipoControllo(FAttivo, tipo, &campo) && tipo == Controllo;
}

void TFinestraMaskForm::RendiFocus(QWidget* Controllo) {
    // Moves Qt's focus without running entry or exit rules. The earlier value is put back instead
    // of false, so that a call made inside another one does not switch the rules on too soon.
    const bool prima = FIgnoraFocus;
    FIgnoraFocus = true;
    Controllo->setFocus(Qt::OtherFocusReason);
    FIgnoraFocus = prima;
}

void TFinestraMaskForm::EntraIn(QWidget* Controllo) {
    TControlloMaschera tipo;
    TMaskObj* campo;
    if (!TipoControllo(Controllo, tipo, &campo))
        return;
    switch (tipo) {
    case cmCampo:
        // Set before the entry handler, which may ask the window for its active field.
        FCampoAttivo = campo;
        campo->HandleOnEnter();
        break;
    case cmSelezione:
        FForm.EditSelezioneEnter();
        break;
    case cmInfo:
        // Remembers the field the user was on; FocusUscito uses it to bring the focus back there
        // when the list is left.
        FCampoRicordato = FForm.CurrMaskObj;
        break;
    case cmInfoKey1:
        break;
    }
}

// Runs the exit rules of a control and returns whether it may be left. FAttivo is null while they
// run: if it is set when this returns true, the rules moved the focus themselves, and callers test
// for that before they enter their own target.
bool TFinestraMaskForm::EsciDa(QWidget* Controllo) {
    TControlloMaschera tipo;
    TMaskObj* campo;
    FAttivo = nullptr;
    if (!TipoControllo(Controllo, tipo, &campo))
        return true;
    bool lascia = true;
    if (tipo == cmCampo) {
        FCampoAttivo = nullptr;
        // The texts before the field's rules run, to tell which fields they fill in.
        QHash<const TMaskObj*, QString> prima;
        for (const auto& c : FForm.MaskObjList())
            if (c.get() != campo && c->HaControllo())
                prima.insert(c.get(), c->TestoControllo());
        lascia = campo->HandleOnExit();
        // A field whose text differs from the copy was filled by the rules just run. ImpostaFocus
        // selects its whole text when the user arrives there, so that typing replaces it.
        for (auto t = prima.cbegin(); t != prima.cend(); ++t)
            if (t.key()->TestoControllo() != t.value())
                FRiempitiPerUtente.insert(t.key());
        if (!lascia)
            FCampoAttivo = campo;
    } else if (tipo == cmSelezione) {
        lascia = FForm.EditSelezioneExit();
    }
    // A refused exit puts the control back as the active one, as if it had not been left.
    if (!lascia)
        FAttivo = Controllo;
    return lascia;
}

// Moves the focus to a control by code: leaves the old one with its rules, then enters the new
// one. Returns true only if the target ends up active, which a refused exit or a rule that moves
// the focus elsewhere prevents.
bool TFinestraMaskForm::ImpostaFocus(TControlloMaschera Controllo, TMaskObj* Campo) {
    if (!PuoRicevereFocus(Controllo, Campo))
        return false;
    QWidget* w = WidgetControllo(Controllo, Campo);
    if (!w)
        return false;
    // Already entered: just the keyboard focus is given back, and the entry rules do not run
    // again.
    if (w == FAttivo) {
        RendiFocus(w);
        return true;
    }
    bool riuscito = false;
    Esegui([&] {
        if (QWidget* vecchio = FAttivo) {
            if (!EsciDa(vecchio))
                return;
            // The rules of the control left moved the focus themselves.
            if (FAttivo) {
                riuscito = FAttivo == w;
                return;
            }
        }
        FAttivo = w;
        RendiFocus(w);
        EntraIn(w);
        // The entry handler may have sent the focus on to another control.
        riuscito = FAttivo == w;
        // remove tells whether the field was in the set and takes it out, so the selection is made
        // on the first visit after the filling.
        if (riuscito && Campo && FRiempitiPerUtente.remove(Campo))
            FDaSelezionare = w;
    });
    return riuscito;
}

// Goes to the next or previous field that can take the focus. From position 2 of 5 it tries 3 and
// 4 forwards, 1 and 0 backwards. Beyond the last or first field it goes to the key field or the
// selector; from there it starts again at the first or the last field.
bool TFinestraMaskForm::SpostaFocus(bool Avanti) {
    TControlloMaschera tipo;
    TMaskObj* campo = nullptr;
    TipoControllo(FAttivo, tipo, &campo);
    const auto n = qsizetype(FOrdineCampi.size());
    qsizetype i = Avanti ? 0 : n - 1;
    if (campo) {
        const auto p = std::find(FOrdineCampi.begin(), FOrdineCampi.end(), campo);
        i = (p - FOrdineCampi.begin()) + (Avanti ? 1 : -1);
    }
    for (; i >= 0 && i < n; i += Avanti ? 1 : -1)
        if (PuoRicevereFocus(cmCampo, FOrdineCampi[size_t(i)]))
            return ImpostaFocus(cmCampo, FOrdineCampi[size_t(i)]);
    return ImpostaFocus(FForm.TipoQuadro() == tqSingolo ? cmInfoKey1 : cmSelezione, nullptr);
}

void TFinestraMaskForm::FocusSuccessivo() {
    SpostaFocus(true);
}

void TFinestraMaskForm::FocusPrecedente() {
    SpostaFocus(false);
}

bool TFinestraMaskForm::focusNextPrevChild(bool Avanti) {
    TControlloMaschera tipo;
    TMaskObj* campo;
    // Tab moves between the fields in their order, the sections not yet made included.
    if (TipoControllo(FAttivo, tipo, &campo) && tipo != cmInfo) {
        Esegui([this, Avanti] { SpostaFocus(Avanti); });
        // True even when the move was refused: otherwise Qt would look for another widget and
        // leave the field in spite of its rules.
        return true;
    }
    return TRibbonForm::focusNextPrevChild(Avanti);
}

// Handles a focus gain reported by Qt. The tests run from cases that need no rules to the general
// one, and their order matters: a pending return to a control that refused to be left comes before
// everything else.
void TFinestraMaskForm::FocusEntrato(QWidget* Controllo, Qt::FocusReason Motivo) {
    if (FIgnoraFocus || FChiusa)
        return;
    // A control that refused to be left gets the focus back.
    if (QWidget* r = FRiporta) {
        if (Controllo == r)
            FRiporta = nullptr;
        else
            r->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (Controllo == FAttivo)
        return;
    // Back from a dialog or a drop-down: the control entered keeps the focus.
    if ((Motivo == Qt::ActiveWindowFocusReason || Motivo == Qt::PopupFocusReason) && FAttivo) {
        RendiFocus(FAttivo);
        return;
    }
    // Leaving the information list gives the focus back to the field it was entered from.
    if (TMaskObj* c = FRitornoCampo) {
        // Cleared before ImpostaFocus, which could otherwise lead back here with the return still
        // pending.
        FRitornoCampo = nullptr;
        if (PuoRicevereFocus(cmCampo, c)) {
            ImpostaFocus(cmCampo, c);
            return;
        }
    }
    Esegui([this, Controllo] {
        // The old control is usually left already by its focus-out event; it is still active here
        // if that event did not run its exit rules.
        if (QWidget* vecchio = FAttivo) {
            if (!EsciDa(vecchio)) {
                RendiFocus(vecchio);
                return;
            }
            if (FAttivo) {
                RendiFocus(FAttivo);
                return;
            }
        }
        TControlloMaschera tipo;
        TMaskObj* campo;
        // The check boxes of the left panel end here: they take the focus but have no entry rules
        // and do not become the active control.
        if (!TipoControllo(Controllo, tipo, &campo))
            return;
        FAttivo = Controllo;
        EntraIn(Controllo);
        // Clicked into: the cursor stays where the user put it.
        FRiempitiPerUtente.remove(campo);
    });
}

void TFinestraMaskForm::FocusUscito(QWidget* Controllo, Qt::FocusReason Motivo) {
    if (FIgnoraFocus || FChiusa || Controllo != FAttivo)
        return;
    // A dialog or a drop-down over the window: the control stays entered.
    if (Motivo == Qt::ActiveWindowFocusReason || Motivo == Qt::PopupFocusReason)
        return;
    Esegui([this, Controllo] {
        if (!EsciDa(Controllo)) {
            // Qt has already taken the focus away and it cannot be refused at this point. The
            // control is noted, and FocusEntrato sends the focus back when the next control
            // reports gaining it.
            FRiporta = Controllo;
            return;
        }
        // FCampoRicordato was noted when the list was entered; from here the next focus gain leads
        // to that field if it can still take it.
        if (Controllo == TreeListInfo && FCampoRicordato)
            FRitornoCampo = FCampoRicordato;
    });
}

// Sees the events of the whole application. It reports focus changes of the left panel's controls
// and offers key presses to the form before the focused control gets them. Returning true stops
// the key.
bool TFinestraMaskForm::eventFilter(QObject* Oggetto, QEvent* Evento) {
    const QEvent::Type tipo = Evento->type();
    if (tipo != QEvent::KeyPress && tipo != QEvent::FocusIn && tipo != QEvent::FocusOut)
        return TRibbonForm::eventFilter(Oggetto, Evento);
    if (tipo != QEvent::KeyPress) {
        // The left panel's controls; the fields' controls report their own focus.
        if (Oggetto == EditSelezione || Oggetto == EditInfoKey1 || Oggetto == TreeListInfo ||
            Oggetto == CheckBoxDaRivedere || Oggetto == CheckBoxDisabilitaControlli) {
            auto* w = static_cast<QWidget*>(Oggetto);
            const Qt::FocusReason motivo = static_cast<QFocusEvent*>(Evento)->reason();
            if (tipo == QEvent::FocusIn)
                FocusEntrato(w, motivo);
            else
                FocusUscito(w, motivo);
        }
        return false;
    }
    auto* w = qobject_cast<QWidget*>(Oggetto);
    // isAncestorOf stops at window borders, so keys pressed in the drop-down or in a dialog are
    // not taken here, even if this window is their parent.
    if (!w || FChiusa || !(w == this || isAncestorOf(w)))
        return false;
    // The same key passed on to the parents of the control that did not take it.
    if (Evento == FUltimoTasto && FRicevitoreTasto && w != FRicevitoreTasto && w->isAncestorOf(FRicevitoreTasto))
        return false;
    // The pointer is used for comparison only. A later press may reuse the same address, which is
    // why the test above also requires the receiver to be a parent of the first one.
    FUltimoTasto = Evento;
    FRicevitoreTasto = w;
    // While a handler runs (a question is open) the window takes no key.
    if (FOccupato > 0)
        return true;
    auto* tasto = static_cast<QKeyEvent*>(Evento);
    // Characters typed in the selector pass its filter first, also those without a key code of
    // their own (a minus sign).
    if (w == EditSelezione && !tasto->text().isEmpty() && tasto->text().front().isPrint()) {
        QChar c = tasto->text().front();
        // The form gets the character by reference and may reject or replace it. A replaced one is
        // inserted here and the original key is stopped; an unchanged one goes on to the line
        // edit. Printable keys typed in the selector do not reach FormKeyDown in either case.
        Esegui([this, &c] { FForm.EditSelezioneKeyPress(c); });
        if (c.isNull() || c == QChar(CarattereRifiutato))
            return true;
        if (c != tasto->text().front()) {
            EditSelezione->insert(QString(c));
            Esegui([this] { FForm.EditSelezione.Testo = EditSelezione->text(); });
            return true;
        }
        return false;
    }
    // A key with no virtual code is left to the control that has the focus.
    const quint16 vk = VirtualKey(*tasto);
    if (vk == 0)
        return false;
    bool consumato = false;
    // If the handler throws, consumato stays false and the key goes on to the control.
    Esegui([this, vk, tasto, &consumato] { consumato = FForm.FormKeyDown(vk, tasto->modifiers()); });
    return consumato;
}

void InstallaFinestraMaskForm() {
    // Registers the function that makes this window for a form, so code that uses
    // CreaVistaMaskForm does not need to know the class. It must run before the first mask asks
    // for its view.
    CreaVistaMaskForm = [](TMaskForm& Form) { return std::make_unique<TFinestraMaskForm>(Form); };
}
