#pragma once

// The ribbon of the program's windows and the small library that fills it at run time: tabs,
// groups (each a toolbar of its own), small and large buttons and drop-down sub-menus. Every
// command item carries its command number in its data; the bar manager owns the items in the
// order they were made and reports clicks, so that a window turns the number into a menu event.

#include <QAction>
#include <QFrame>
#include <QList>
#include <QMainWindow>
#include <QString>
#include <functional>

class QMenu;
class QStackedWidget;
class QTabBar;
class QToolButton;
class QBoxLayout;
class TBarManager;
class TRibbon;
class TRibbonTab;

enum TTipoBarItem { tbiBottone, tbiBottoneGrande, tbiSottoMenu };

// How a button paints: caption and image only when it has both, else the standard style.
enum TStileBarItem { sbiStandard, sbiCaptionEImmagine };

// One item of a bar manager: a small or large button, or a drop-down sub-menu whose links are
// further items. The command number is the action's data (0: no command).
class TBarItem : public QAction {
    Q_OBJECT
public:
    TBarItem(TTipoBarItem Tipo, TBarManager* Manager);
    ~TBarItem() override;

    TTipoBarItem Tipo() const { return FTipo; }
    TBarManager* Manager() const { return FManager; }
    qint32 Comando() const;
    void SetComando(qint32 Comando);
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int Indice);
    quint8 GlyphLayout = 2; // 0 left, 1 right, 2 top, 3 bottom
    TStileBarItem Stile = sbiStandard;
    bool InizioGruppo = false; // a separator stands before it
    QString Descrizione;       // a link or path kept with the item
    qint32 Tag = 0;
    // The items linked under a sub-menu, in order.
    const QList<TBarItem*>& Links() const { return FLinks; }
    void AggiungiLink(TBarItem* Item);
    void TogliLink(TBarItem* Item);

private:
    TTipoBarItem FTipo;
    TBarManager* FManager;
    int FImageIndex = -1;
    QList<TBarItem*> FLinks;
    QMenu* FMenu = nullptr;
};

// Owns the items of one window; items are searched in the order they were made.
class TBarManager : public QObject {
    Q_OBJECT
public:
    explicit TBarManager(QWidget* Form);
    // Frees its items before anything else of the window goes.
    ~TBarManager() override;
    QWidget* Form() const { return FForm; }
    const QList<TBarItem*>& Items() const { return FItems; }
    // The item-click event: the command entry of the window.
    std::function<void(TBarItem*)> OnClickItem;
    // Updates between these two calls repaint once at the end.
    void BeginUpdate();
    void EndUpdate();

private:
    friend class TBarItem;
    QWidget* FForm;
    QList<TBarItem*> FItems;
    int FAggiornamenti = 0;
    bool FDistruzione = false;
};

// A group of a tab: its caption under a row of buttons.
class TRibbonToolbar : public QFrame {
    Q_OBJECT
public:
    TRibbonToolbar(TRibbonTab* Tab, TBarManager* Manager);
    TBarManager* Manager() const { return FManager; }
    TRibbonTab* Tab() const { return FTab; }
    QString Caption() const;
    void SetCaption(const QString& Caption);
    const QList<TBarItem*>& Links() const { return FLinks; }
    void AggiungiLink(TBarItem* Item);
    void TogliLink(TBarItem* Item);
    // Lays the buttons out again after a change of items.
    void Ricostruisci();

private:
    TRibbonTab* FTab;
    TBarManager* FManager;
    QList<TBarItem*> FLinks;
    QWidget* FContenuto;
    class QLabel* FCaption;
};

class TRibbonTab : public QWidget {
    Q_OBJECT
public:
    explicit TRibbonTab(TRibbon* Ribbon);
    TRibbon* Ribbon() const { return FRibbon; }
    QString Caption() const { return FCaption; }
    void SetCaption(const QString& Caption);
    bool Visibile() const { return FVisibile; }
    void SetVisibile(bool Visibile);
    const QList<TRibbonToolbar*>& Gruppi() const { return FGruppi; }
    TRibbonToolbar* AggiungiGruppo();

private:
    TRibbon* FRibbon;
    QString FCaption;
    bool FVisibile = true;
    QList<TRibbonToolbar*> FGruppi;
    QBoxLayout* FLayout;
};

// The ribbon: an application button, the tab row and the groups of the active tab.
class TRibbon : public QWidget {
    Q_OBJECT
public:
    TRibbon(QWidget* Parent, TBarManager* Manager);
    TBarManager* Manager() const { return FManager; }
    const QList<TRibbonTab*>& Tabs() const { return FTabs; }
    TRibbonTab* AggiungiTab();
    TRibbonTab* ActiveTab() const;
    // False when the tab is hidden or not of this ribbon.
    bool SetActiveTab(TRibbonTab* Tab);
    QToolButton* ApplicationButton() const { return FApplicationButton; }
    // A button of the quick-access bar, at the right of the tab row.
    void AggiungiAccessoRapido(QWidget* Bottone);
    bool ShowTabGroups() const;
    void SetShowTabGroups(bool Mostra);
    // Colour accent of the tab row ("blue", "green", "orange").
    void SetAccento(const QString& Accento);
    QString Accento() const { return FAccento; }

Q_SIGNALS:
    void TabChanged(TRibbonTab* Tab);
    void ApplicationMenuClick();

private:
    friend class TRibbonTab;
    void AggiornaTab(TRibbonTab* Tab);
    TBarManager* FManager;
    QList<TRibbonTab*> FTabs;
    QTabBar* FTabBar;
    QStackedWidget* FPagine;
    QToolButton* FApplicationButton;
    QBoxLayout* FTesta;
    QString FAccento;
};

// A window with a ribbon on top: the main window and the masks derive from it.
class TRibbonForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TRibbonForm(QWidget* Parent = nullptr);
    TRibbon* Ribbon() const { return FRibbon; }
    TBarManager* BarManager() const { return FBarManager; }

private:
    TBarManager* FBarManager;
    TRibbon* FRibbon;
};

// The program's main window while it exists; the builders use its bar manager by default.
extern TRibbonForm* RibbonFormPrincipale;

// Builders. A parent that is missing or of the wrong kind gives nullptr (the "-1" of the
// original), and a builder given nullptr in turn builds nothing.
TRibbonTab* AddRibbonTab(const QString& Caption, bool Visibile, TBarManager* BarManager = nullptr);
TRibbonToolbar* AddRibbonGroup(TRibbonTab* Tab, const QString& Caption, bool Visibile);
// Parent: a toolbar (TRibbonToolbar) or a drop-down sub-menu (TBarItem of kind tbiSottoMenu).
TBarItem* AddBarButton(QObject* Parent, const QString& Caption, qint32 Comando, int ImageIndex,
                       bool Abilitato, bool Piccolo, bool SenzaSeparatore, quint8 GlyphLayout,
                       const QString& Hint);
TBarItem* AddBarSubItem(QObject* Parent, const QString& Caption, qint32 Comando, int ImageIndex,
                        bool Abilitato, bool SenzaSeparatore, const QString& Hint);
// Removes every item linked under the sub-menu.
void ClearPopupMenu(TBarItem* Menu);
bool EnableBarItem(TBarManager* BarManager, qint32 Comando, bool Abilita);
bool ShowBarItem(TBarManager* BarManager, qint32 Comando, bool Mostra);
qint32 GetBarItemData(const TBarItem* Item);
TBarItem* TrovaBarItem(TBarManager* BarManager, qint32 Comando);
TRibbon* TrovaRibbon(QObject* Component);
TRibbonTab* TrovaRibbonTab(const QString& Caption, TBarManager* BarManager = nullptr);
void ShowStatusBarMain(bool Visibile);
