/*
 * Builds a ribbon out of plain Qt widgets. Each command is a TBarItem, a QAction registered with
 * its TBarManager; groups and sub-menus hold links to it, so a click in either place ends in the
 * manager's OnClickItem. A group does not patch its buttons when links or visibility change but
 * makes them anew in Ricostruisci. TRibbon keeps its tab list, tab bar and page stack in the same
 * order, so one index serves the three. The builder functions work from the outside in: tab,
 * group, then items, each needing the result of the one before.
 */
#include "framework/LibRibbon.h"

#include <QApplication>
#include <QBoxLayout>
#include <QHash>
#include <QLabel>
#include <QMenu>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QToolButton>

// The main window that AddRibbonTab, TrovaRibbonTab and ShowStatusBarMain fall back on. While it
// is null, the first two need a manager from their caller and the last does nothing.
TRibbonForm* RibbonFormPrincipale = nullptr;

namespace {

// The images of the program's image lists are ours to choose: the style's standard icons stand
// in for them, picked by number, so that buttons with an image show one. Each is loaded once per
// style: decoding them again for every window made its ribbon slow to build. The cache outlives
// the application on purpose, so that no image is freed after it.
QIcon IconaDaIndice(int Indice) {
    // A negative index means no image. Others wrap round at Numero, so index Numero shows the same
    // icon as 0 and a large index is never out of range.
    if (Indice < 0)
        return {};
    constexpr int Numero = QStyle::SP_MediaVolumeMuted + 1;
    static auto* caricate = new QHash<int, QIcon>;
    static const QStyle* stile = nullptr;
    QStyle* corrente = QApplication::style();
    // Icons drawn by one style do not fit another, so a change of style empties the cache. This
    // must come before the find below, whose iterator the clearing would invalidate.
    if (corrente != stile) {
        caricate->clear();
        stile = corrente;
    }
    const int n = Indice % Numero;
    auto i = caricate->find(n);
    // The title bar's menu icon is the toolkit's own logo, which tells the user nothing of a
    // command: a list's icon takes its place.
    const auto immagine = n == QStyle::SP_TitleBarMenuButton ? QStyle::SP_FileDialogContentsView
                                                             : static_cast<QStyle::StandardPixmap>(n);
    if (i == caricate->end())
        i = caricate->insert(n, corrente->standardIcon(immagine));
    return *i;
}

void Ridisegna(TBarManager* Manager) {
    if (!Manager)
        return;
    // Hidden items have no button at all in a group, so showing or hiding one means building the
    // groups again.
    for (TRibbonToolbar* t : Manager->Form()->findChildren<TRibbonToolbar*>())
        t->Ricostruisci();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Items

TBarItem::TBarItem(TTipoBarItem Tipo, TBarManager* Manager)
    : QAction(Manager), FTipo(Tipo), FManager(Manager) {
    // The command number lives in the action's data; 0 stands for no command set.
    setData(0);
    FManager->FItems.append(this);
    if (Tipo == tbiSottoMenu) {
        // The menu belongs to the form and not to the item, hence the delete in the destructor.
        // Other kinds of item have no menu, so links may be added only to a tbiSottoMenu.
        FMenu = new QMenu(Manager->Form());
        setMenu(FMenu);
    }
    // The handler is looked up at each click, so it may be set or changed after the items are
    // made.
    connect(this, &QAction::triggered, this, [this] {
        if (FManager->OnClickItem)
            FManager->OnClickItem(this);
    });
}

TBarItem::~TBarItem() {
    // While the manager is being destroyed it has already emptied its list and is deleting the
    // items itself.
    if (!FManager->FDistruzione)
        FManager->FItems.removeOne(this);
    delete FMenu;
}

qint32 TBarItem::Comando() const {
    return data().toInt();
}

void TBarItem::SetComando(qint32 Comando) {
    setData(Comando);
}

void TBarItem::SetImageIndex(int Indice) {
    FImageIndex = Indice;
    setIcon(IconaDaIndice(Indice));
}

void TBarItem::AggiungiLink(TBarItem* Item) {
    FLinks.append(Item);
    // No separator is put at the top of a menu. InizioGruppo is read here, once, so it must be set
    // before the item is linked.
    if (Item->InizioGruppo && FMenu->actions().size() > 0)
        FMenu->addSeparator();
    FMenu->addAction(Item);
}

void TBarItem::TogliLink(TBarItem* Item) {
    // Only the link goes; the item stays alive and registered with the manager.
    FLinks.removeOne(Item);
    FMenu->removeAction(Item);
}

TBarManager::TBarManager(QWidget* Form) : QObject(Form), FForm(Form) {}

TBarManager::~TBarManager() {
    // The items are deleted here and not left to QObject's clean-up of children, because their
    // destructors still read the manager's fields, which would be gone by then. The flag and the
    // copied list keep those destructors from changing the list being walked.
    FDistruzione = true;
    const QList<TBarItem*> items = FItems;
    FItems.clear();
    qDeleteAll(items);
}

void TBarManager::BeginUpdate() {
    ++FAggiornamenti;
}

void TBarManager::EndUpdate() {
    // Calls nest and only the outermost repaints: after two BeginUpdate the first EndUpdate leaves
    // 1 and the second reaches 0. An EndUpdate without its BeginUpdate is ignored.
    if (FAggiornamenti > 0 && --FAggiornamenti == 0)
        FForm->update();
}

// ---------------------------------------------------------------------------------------------
// Groups, tabs, ribbon

TRibbonToolbar::TRibbonToolbar(TRibbonTab* Tab, TBarManager* Manager)
    : QFrame(Tab), FTab(Tab), FManager(Manager), FContenuto(new QWidget(this)), FCaption(new QLabel(this)) {
    setFrameShape(QFrame::StyledPanel);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(4, 2, 4, 2);
    l->setSpacing(1);
    l->addWidget(FContenuto, 1);
    FCaption->setAlignment(Qt::AlignHCenter);
    l->addWidget(FCaption);
    // Ricostruisci casts this layout back to QHBoxLayout, so its type must not change alone.
    new QHBoxLayout(FContenuto);
    FContenuto->layout()->setContentsMargins(0, 0, 0, 0);
}

QString TRibbonToolbar::Caption() const {
    return FCaption->text();
}

void TRibbonToolbar::SetCaption(const QString& Caption) {
    FCaption->setText(Caption);
}

void TRibbonToolbar::AggiungiLink(TBarItem* Item) {
    FLinks.append(Item);
    Ricostruisci();
}

void TRibbonToolbar::TogliLink(TBarItem* Item) {
    // An item's destructor does not touch the links of a group, so an item must be taken out here
    // before it is deleted.
    FLinks.removeOne(Item);
    Ricostruisci();
}

namespace {

// The caption split at the blank nearest its middle; a single word as it is.
QString CaptionSuDueRighe(const QString& Caption) {
    const QString testo = Caption.trimmed();
    qsizetype migliore = -1;
    // Twice the position is compared with the length, which avoids halves. "Stampa elenco
    // pratiche" has 22 characters and blanks at 6 and 13: the distances are 10 and 4, so it breaks
    // after "elenco". On a tie the first blank stays.
    for (qsizetype i = 0; i < testo.size(); ++i)
        if (testo.at(i) == u' ' && (migliore < 0 || qAbs(testo.size() - 2 * i) < qAbs(testo.size() - 2 * migliore)))
            migliore = i;
    return migliore < 0 ? testo : testo.left(migliore) + u'\n' + testo.mid(migliore + 1);
}

} // namespace

// Large buttons and sub-menus stand side by side; consecutive small buttons stack in columns of
// three, as on a ribbon.
void TRibbonToolbar::Ricostruisci() {
    auto* riga = static_cast<QHBoxLayout*>(FContenuto->layout());
    // Deleting a layout does not delete the widgets it arranges, so the buttons of a column are
    // deleted one by one before the column. Separators and large buttons are widgets of the row
    // itself; for the stretch and the columns widget() is null and the delete does nothing.
    while (QLayoutItem* i = riga->takeAt(0)) {
        if (QLayout* sub = i->layout()) {
            while (QLayoutItem* j = sub->takeAt(0)) {
                delete j->widget();
                delete j;
            }
        }
        delete i->widget();
        delete i;
    }
    QVBoxLayout* colonna = nullptr;
    for (TBarItem* item : FLinks) {
        if (!item->isVisible())
            continue;
        // A separator needs something before it, so the first item shown never gets one. Ending
        // the column makes the small buttons after the line start a new one.
        if (item->InizioGruppo && riga->count() > 0) {
            auto* sep = new QFrame(FContenuto);
            sep->setFrameShape(QFrame::VLine);
            riga->addWidget(sep);
            colonna = nullptr;
        }
        auto* b = new QToolButton(FContenuto);
        // The button takes text, icon, tooltip and enabled state from the item and follows their
        // changes, so EnableBarItem needs no rebuilding.
        b->setDefaultAction(item);
        b->setAutoRaise(true);
        if (item->Tipo() == tbiSottoMenu)
            b->setPopupMode(QToolButton::InstantPopup);
        // Sub-menus count as large too.
        const bool grande = item->Tipo() != tbiBottone;
        if (grande) {
            b->setIconSize(QSize(32, 32));
            b->setToolButtonStyle(item->Stile == sbiCaptionEImmagine ? Qt::ToolButtonTextUnderIcon
                                                                     : Qt::ToolButtonTextOnly);
            // A caption of several words stands on two lines under its icon, as on a ribbon: a
            // crowded tab then has the room to show it whole. The button follows the item's text.
            if (item->Stile == sbiCaptionEImmagine) {
                const auto dueRighe = [b, item] { b->setText(CaptionSuDueRighe(item->text())); };
                dueRighe();
                // On a change of the item the button takes its text again on one line, so it must
                // be split again. With the button as context, the connection ends when a rebuild
                // deletes it.
                connect(item, &QAction::changed, b, dueRighe);
            }
            b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
            riga->addWidget(b);
            // Small buttons that follow must stand to the right of this one and not join a column
            // on its left.
            colonna = nullptr;
            continue;
        }
        b->setIconSize(QSize(16, 16));
        b->setToolButtonStyle(item->Stile == sbiCaptionEImmagine ? Qt::ToolButtonTextBesideIcon
                                                                 : Qt::ToolButtonTextOnly);
        // Five small buttons in a row give a column of three and one of two.
        if (!colonna || colonna->count() >= 3) {
            colonna = new QVBoxLayout;
            colonna->setSpacing(0);
            riga->addLayout(colonna);
        }
        colonna->addWidget(b, 0, Qt::AlignLeft);
    }
    // The stretch takes the spare width, so the buttons stay packed on the left.
    riga->addStretch();
}

TRibbonTab::TRibbonTab(TRibbon* Ribbon) : QWidget(Ribbon), FRibbon(Ribbon), FLayout(new QHBoxLayout(this)) {
    FLayout->setContentsMargins(2, 2, 2, 2);
    FLayout->addStretch();
}

void TRibbonTab::SetCaption(const QString& Caption) {
    FCaption = Caption;
    FRibbon->AggiornaTab(this);
}

void TRibbonTab::SetVisibile(bool Visibile) {
    FVisibile = Visibile;
    FRibbon->AggiornaTab(this);
}

TRibbonToolbar* TRibbonTab::AggiungiGruppo() {
    auto* t = new TRibbonToolbar(this, FRibbon->Manager());
    FGruppi.append(t);
    // The constructor put a stretch in the layout; going in just before it keeps the groups on the
    // left, in the order they are added.
    FLayout->insertWidget(FLayout->count() - 1, t);
    return t;
}

TRibbon::TRibbon(QWidget* Parent, TBarManager* Manager)
    : QWidget(Parent), FManager(Manager), FTabBar(new QTabBar(this)), FPagine(new QStackedWidget(this)),
      FApplicationButton(new QToolButton(this)), FTesta(new QHBoxLayout) {
    setObjectName(QStringLiteral("Ribbon"));
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    FTesta->setSpacing(0);
    FTesta->addWidget(FApplicationButton);
    FTesta->addWidget(FTabBar);
    FTesta->addStretch();
    l->addLayout(FTesta);
    l->addWidget(FPagine);
    // A fixed height keeps the window's content from moving when tabs with different groups are
    // chosen.
    FPagine->setFixedHeight(100);
    FTabBar->setDrawBase(false);
    connect(FApplicationButton, &QToolButton::clicked, this, &TRibbon::ApplicationMenuClick);
    // The page shown follows the tab bar through this handler, which is also the one place that
    // emits TabChanged. The bar reports -1 when it has no current tab.
    connect(FTabBar, &QTabBar::currentChanged, this, [this](int i) {
        if (i < 0 || i >= FTabs.size())
            return;
        FPagine->setCurrentIndex(i);
        Q_EMIT TabChanged(FTabs[i]);
    });
    SetAccento(QStringLiteral("blue"));
}

TRibbonTab* TRibbon::AggiungiTab() {
    auto* t = new TRibbonTab(this);
    FTabs.append(t);
    FPagine->addWidget(t);
    // The first tab added to an empty bar becomes current and would emit TabChanged for a tab that
    // has no caption yet. With the signal blocked the handler does not run, so the first page is
    // chosen by hand.
    const QSignalBlocker b(FTabBar);
    FTabBar->addTab(QString());
    if (FTabs.size() == 1)
        FPagine->setCurrentIndex(0);
    return t;
}

void TRibbon::AggiornaTab(TRibbonTab* Tab) {
    const int i = FTabs.indexOf(Tab);
    if (i < 0)
        return;
    FTabBar->setTabText(i, Tab->Caption());
    FTabBar->setTabVisible(i, Tab->Visibile());
    // A hidden active tab gives its place to the first visible one.
    if (!Tab->Visibile() && FTabBar->currentIndex() == i)
        for (int j = 0; j < FTabs.size(); ++j)
            if (FTabs[j]->Visibile()) {
                SetActiveTab(FTabs[j]);
                break;
            }
}

void TRibbon::AggiungiAccessoRapido(QWidget* Bottone) {
    FTesta->addWidget(Bottone);
}

TRibbonTab* TRibbon::ActiveTab() const {
    const int i = FTabBar->currentIndex();
    // The bar's current tab may be a hidden one, for instance when none is visible; that counts as
    // no active tab.
    return i >= 0 && i < FTabs.size() && FTabs[i]->Visibile() ? FTabs[i] : nullptr;
}

bool TRibbon::SetActiveTab(TRibbonTab* Tab) {
    const int i = FTabs.indexOf(Tab);
    // A null tab is not in the list, so the index test must come before the tab is read.
    if (i < 0 || !Tab->Visibile())
        return false;
    // The bar sends no signal when the index does not change, so the page is set directly and
    // TabChanged is not emitted. Otherwise the bar's signal does both.
    if (FTabBar->currentIndex() == i) {
        FPagine->setCurrentIndex(i);
        return true;
    }
    FTabBar->setCurrentIndex(i);
    return true;
}

bool TRibbon::ShowTabGroups() const {
    // isHidden tells what was asked for even before the window is on the screen, when isVisible
    // would still be false.
    return !FPagine->isHidden();
}

void TRibbon::SetShowTabGroups(bool Mostra) {
    FPagine->setHidden(!Mostra);
}

void TRibbon::SetAccento(const QString& Accento) {
    FAccento = Accento;
    // Any name but "green" and "orange" gives the blue, while FAccento keeps the name as it was
    // given.
    const QString colore = Accento == QLatin1String("green")    ? QStringLiteral("#3c8d2f")
                           : Accento == QLatin1String("orange") ? QStringLiteral("#d2691e")
                                                                : QStringLiteral("#2b579a");
    FApplicationButton->setStyleSheet(QStringLiteral("QToolButton { background: %1; color: white; "
                                                     "padding: 4px 12px; font-weight: bold; }")
                                          .arg(colore));
}

TRibbonForm::TRibbonForm(QWidget* Parent)
    : QMainWindow(Parent), FBarManager(new TBarManager(this)), FRibbon(new TRibbon(this, FBarManager)) {
    // The ribbon takes the place of the menu bar at the top of the window.
    setMenuWidget(FRibbon);
}

// ---------------------------------------------------------------------------------------------
// Builders

TRibbonTab* AddRibbonTab(const QString& Caption, bool Visibile, TBarManager* BarManager) {
    if (!BarManager && RibbonFormPrincipale)
        BarManager = RibbonFormPrincipale->BarManager();
    TRibbon* ribbon = BarManager ? TrovaRibbon(BarManager->Form()) : nullptr;
    if (!ribbon)
        return nullptr;
    // A tab with the same caption, whatever its case, is used again, so calling twice updates its
    // caption and visibility and adds no second tab.
    TRibbonTab* tab = TrovaRibbonTab(Caption, BarManager);
    if (!tab)
        tab = ribbon->AggiungiTab();
    tab->SetCaption(Caption);
    tab->SetVisibile(Visibile);
    return tab;
}

TRibbonToolbar* AddRibbonGroup(TRibbonTab* Tab, const QString& Caption, bool Visibile) {
    if (!Tab)
        return nullptr;
    // Unlike tabs, groups are not looked up first: each call adds a new one, even under the same
    // caption.
    TRibbonToolbar* t = Tab->AggiungiGruppo();
    t->SetCaption(Caption);
    t->setVisible(Visibile);
    return t;
}

namespace {

// Where a new item goes: a toolbar, or the links of a drop-down sub-menu (whose items are
// always small).
struct TPosto {
    // At most one of the two is set. When neither is, Manager() gives nullptr, which is how the
    // builders recognise a parent that cannot hold items.
    TRibbonToolbar* Toolbar = nullptr;
    TBarItem* Menu = nullptr;
    TBarManager* Manager() const { return Toolbar ? Toolbar->Manager() : Menu ? Menu->Manager() : nullptr; }
};

TPosto PostoDa(QObject* Parent) {
    TPosto p;
    // qobject_cast accepts null, so a null parent ends like a plain button given as parent: an
    // empty place.
    if (auto* t = qobject_cast<TRibbonToolbar*>(Parent))
        p.Toolbar = t;
    else if (auto* m = qobject_cast<TBarItem*>(Parent); m && m->Tipo() == tbiSottoMenu)
        p.Menu = m;
    return p;
}

void ImpostaComune(TBarItem* b, const QString& Caption, qint32 Comando, int ImageIndex, bool Abilitato,
                   bool SenzaSeparatore, const QString& Hint) {
    b->setText(Caption);
    b->setEnabled(Abilitato);
    b->SetImageIndex(ImageIndex);
    b->SetComando(Comando);
    // Without a hint the tooltip is left alone, and Qt then derives one from the item's text.
    if (!Hint.isEmpty())
        b->setToolTip(Hint);
    b->InizioGruppo = !SenzaSeparatore;
}

// The place must not be empty: callers check Manager() first. Linking to a group builds its
// buttons at once, so text, InizioGruppo and Stile must be set by then.
void Collega(const TPosto& p, TBarItem* b) {
    if (p.Toolbar)
        p.Toolbar->AggiungiLink(b);
    else
        p.Menu->AggiungiLink(b);
}

} // namespace

TBarItem* AddBarButton(QObject* Parent, const QString& Caption, qint32 Comando, int ImageIndex,
                       bool Abilitato, bool Piccolo, bool SenzaSeparatore, quint8 GlyphLayout,
                       const QString& Hint) {
    const TPosto p = PostoDa(Parent);
    if (!p.Manager())
        return nullptr;
    // Inside a menu the item is small whatever Piccolo says.
    auto* b = new TBarItem(Piccolo || p.Menu ? tbiBottone : tbiBottoneGrande, p.Manager());
    if (b->Tipo() == tbiBottoneGrande)
        b->GlyphLayout = GlyphLayout;
    ImpostaComune(b, Caption, Comando, ImageIndex, Abilitato, SenzaSeparatore, Hint);
    // The image is shown beside or under the text only when there are both a caption and an index
    // other than -1.
    b->Stile = !Caption.isEmpty() && ImageIndex != -1 ? sbiCaptionEImmagine : sbiStandard;
    Collega(p, b);
    return b;
}

TBarItem* AddBarSubItem(QObject* Parent, const QString& Caption, qint32 Comando, int ImageIndex,
                        bool Abilitato, bool SenzaSeparatore, const QString& Hint) {
    const TPosto p = PostoDa(Parent);
    if (!p.Manager())
        return nullptr;
    auto* b = new TBarItem(tbiSottoMenu, p.Manager());
    ImpostaComune(b, Caption, Comando, ImageIndex, Abilitato, SenzaSeparatore, Hint);
    b->Stile = !Caption.isEmpty() && ImageIndex != -1 ? sbiCaptionEImmagine : sbiStandard;
    Collega(p, b);
    return b;
}

void ClearPopupMenu(TBarItem* Menu) {
    if (!Menu || Menu->Tipo() != tbiSottoMenu)
        return;
    // Each turn unlinks the first item and then deletes it, so the menu never holds a deleted one.
    // The menu item itself stays and can be filled again.
    while (!Menu->Links().isEmpty()) {
        TBarItem* i = Menu->Links().first();
        Menu->TogliLink(i);
        delete i;
    }
}

bool EnableBarItem(TBarManager* BarManager, qint32 Comando, bool Abilita) {
    TBarItem* i = TrovaBarItem(BarManager, Comando);
    if (!i)
        return false;
    BarManager->BeginUpdate();
    // The answer is the state before the change, so a caller can put it back; false also means
    // that no item has this command.
    const bool prima = i->isEnabled();
    i->setEnabled(Abilita);
    BarManager->EndUpdate();
    return prima;
}

bool ShowBarItem(TBarManager* BarManager, qint32 Comando, bool Mostra) {
    TBarItem* i = TrovaBarItem(BarManager, Comando);
    if (!i)
        return false;
    BarManager->BeginUpdate();
    const bool prima = i->isVisible();
    i->setVisible(Mostra);
    BarManager->EndUpdate();
    // A change of visibility alone would not move the other buttons, so every group of the form is
    // rebuilt.
    Ridisegna(BarManager);
    return prima;
}

qint32 GetBarItemData(const TBarItem* Item) {
    // 0 stands both for a null item and for one without a command.
    return Item ? Item->Comando() : 0;
}

TBarItem* TrovaBarItem(TBarManager* BarManager, qint32 Comando) {
    if (!BarManager)
        return nullptr;
    // Goes through the items in the order they were made, so of several with the same command the
    // first is found and the others are not reached.
    for (TBarItem* i : BarManager->Items())
        if (i->Comando() == Comando)
            return i;
    return nullptr;
}

TRibbon* TrovaRibbon(QObject* Component) {
    // Looks through all levels below Component, but not at Component itself.
    return Component ? Component->findChild<TRibbon*>() : nullptr;
}

TRibbonTab* TrovaRibbonTab(const QString& Caption, TBarManager* BarManager) {
    if (!RibbonFormPrincipale && !BarManager)
        return nullptr;
    if (!BarManager)
        BarManager = RibbonFormPrincipale->BarManager();
    TRibbon* ribbon = TrovaRibbon(BarManager->Form());
    if (!ribbon)
        return nullptr;
    for (TRibbonTab* t : ribbon->Tabs())
        if (t->Caption().compare(Caption, Qt::CaseInsensitive) == 0)
            return t;
    return nullptr;
}

void ShowStatusBarMain(bool Visibile) {
    if (!RibbonFormPrincipale)
        return;
    // QMainWindow makes its status bar on the first call of statusBar(), so even a request to hide
    // it creates one.
    RibbonFormPrincipale->statusBar()->setVisible(Visibile);
    RibbonFormPrincipale->statusBar()->update();
}
