#pragma once

// The porting window ("Porting", main-window command 50104): a ribbon of four tabs over the
// pages "Installazione", "Porting fiscali", "Porting gestionale" and "Altro", and a status bar of
// four panels. The operations run on the widget-free state (TTrascoDati, TPortingGestionale);
// the window only copies that state onto its widgets at every test point, and the check boxes of
// the archive list back.

#include "imports/LibPortingGestionale.h"
#include "imports/LibTrascoDati.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QStackedWidget;
class QTreeWidget;
class TBarItem;
class TBarManager;
class TRibbon;
class TRibbonTab;

// The window's handlers that need no widget.

// "Attendere completamento operazioni" while an operation runs; true when the window may close.
bool FormCloseQuery(const TTrascoDati& Dati);
// "Interrompi": while an operation runs, asks "Interrompere l'operazione corrente?" and stops it
// on "Si"; with nothing running sets the flag without asking (the next operation clears it).
void ButtonInterrompiTrascoClick(TTrascoDati& Dati);
// "Apri cartella di porting": the porting folder in the desktop's file browser.
void ButtonOpenPortingClick();
// "Crea Database" and "Elimina Database": nothing is defined for them, and they say so.
void ButtonCreaDatabaseClick();
void ButtonEliminaDatabaseClick();
// The page of a ribbon tab, by the tab's name (any case): 0 "RibbonTabInstallazione",
// 1 "RibbonTabVareduz", 2 "RibbonTabGestionale", 3 "RibbonTabAltro"; -1 for any other name.
int PaginaDaTab(const QString& NomeTab);
// "Avvia" of the tab "Installazione": runs the installation and gives the lines of the memo (what
// it wrote and what this platform does not do); none when it did not run.
QStringList AvviaInstallazione(TTrascoDati& Dati);

class TTrascoForm : public QDialog {
    Q_OBJECT
public:
    explicit TTrascoForm(QWidget* Parent = nullptr);
    ~TTrascoForm() override;

    TTrascoDati Dati;
    TPortingGestionale Gestionale;

    TBarManager* BarManagerTrasco = nullptr;
    TRibbon* RibbonTrasco = nullptr;
    TRibbonTab* RibbonTabInstallazione = nullptr;
    TRibbonTab* RibbonTabVareduz = nullptr;
    TRibbonTab* RibbonTabGestionale = nullptr;
    TRibbonTab* RibbonTabAltro = nullptr;
    QStackedWidget* PageControlTrasco = nullptr;
    // The status bar's panels.
    std::array<QLabel*, 4> Pannelli{};

    // "Installazione"
    TBarItem* CheckBoxUnitaGiaPresente = nullptr;
    QComboBox* ComboBoxUnitaDiRete = nullptr;
    QLabel* LabelInfoInstallazione = nullptr;
    QPlainTextEdit* MemoInstallazione = nullptr;
    // "Porting fiscali"
    QLabel* LabelInfoPortingVareduz = nullptr;
    QTreeWidget* TreeListTrascoVareduz = nullptr;
    TBarItem* ButtonInterrompiTrasco = nullptr;
    // "Porting gestionale"
    QLineEdit* EditServerGestionale = nullptr;
    QLineEdit* EditArchiviGestionale = nullptr;
    QLabel* LabelInfoPortingGestionale = nullptr;
    QTreeWidget* TreeListTrascoGestionale = nullptr;
    // The page's buttons that its operations disable while they run.
    QList<TBarItem*> PulsantiGestionale;
    // "Altro"
    QTreeWidget* TreeListAltro = nullptr;
    QLabel* LabelAltro = nullptr;

    void FormCreate();
    void FormShow();
    void RibbonTrascoTabChanged(TRibbonTab* Tab);
    // Every way of closing (the title bar's button, Esc) ends here: refused while an operation runs.
    void reject() override;

protected:
    void showEvent(QShowEvent* Evento) override;

private:
    void CreaInstallazione();
    void CreaPortingFiscali();
    void CreaPortingGestionale();
    void CreaAltro();
    // A button of a ribbon group that runs Azione when clicked.
    TBarItem* Pulsante(QObject* Gruppo, const QString& Nome, const QString& Caption, const QString& Hint,
                       const std::function<void()>& Azione);
    // Copies the state onto the widgets (the state's hook, run at every test point).
    void Mostra();
    void MostraRighe();
    void MostraArchivi();
    // Runs a routine of the management page with the list's ticks copied into its state first.
    void Gestionale_(const std::function<void()>& Routine);

    bool FMostrata = false;
};

// Creates the window on the tab "Installazione", with no installation folder, the drive list
// disabled and empty, shows it modally and frees it.
void OpenTrascoForm();
