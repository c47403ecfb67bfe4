#pragma once

// The program's only permanent window: the ribbon on which the framework, the common menu and the
// product place their commands, the status bar, the header and the taxpayer panel (selection
// boxes, section tree, side lists). Every user command becomes a product event through the
// window's dispatcher DoHandleEvent, which serves a few commands itself and passes every event to
// the handler in HandleEvent (the framework's AppHandleEvent once the runner installs it).

#include "framework/LibGlobals.h"
#include "framework/LibRibbon.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

// Private messages of the main window (the numbers of the original WM_USER + n).
inline constexpr quint32 WM_MAINFORM_MASKFORM_CHIUSA = 1125;     // WM_USER+101
inline constexpr quint32 WM_MAINFORM_MODIFICA_AU = 1127;         // WM_USER+103
inline constexpr quint32 WM_MAINFORM_DOPO_SHOW = 1130;           // WM_USER+106
inline constexpr quint32 WM_MAINFORM_CHIUDI = 1133;              // WM_USER+109
inline constexpr quint32 WM_MAINFORM_SKIN_FORM = 1134;           // WM_USER+110
inline constexpr quint32 WM_MAINFORM_RIAPRI_PANNELLO = 1136;     // WM_USER+112
inline constexpr quint32 WM_MAINFORM_APRI_STATO_QUADRI = 1139;   // WM_USER+115
inline constexpr quint32 WM_MAINFORM_APRI_QUADRO_COMANDO = 1140; // WM_USER+116
inline constexpr quint32 WM_MAINFORM_STATO_QUADRI = 1147;        // WM_USER+123

class TMainForm : public TRibbonForm {
    Q_OBJECT
public:
    TMainForm();
    ~TMainForm() override;

    // The window's event dispatcher: serves its own commands, then passes the event on through
    // HandleEvent. An exception is reported under "DoHandleEvent (TMainForm)" and gives -1.
    qint32 DoHandleEvent(quint32 Msg, qint32 wParam, qint32 lParam, THandleEventParams& Params);
    qint32 InviaEvento(quint32 Msg, qint32 wParam = 0, qint32 lParam = 0);
    THandleEventCallBack HandleEvent;
    // lParam of the menu event being served (the framework's commands read it).
    qint32 LParamMenuCorrente = 0;

    // A private message handled now (as the window procedure would) or posted to be handled once
    // the current handler has returned.
    void MessaggioPrivato(quint32 Numero, qint32 wParam = 0, qint32 lParam = 0);
    void PostaMessaggio(quint32 Numero, qint32 wParam = 0, qint32 lParam = 0);

    // The item-click event of the bar manager: the command entry of every ribbon item.
    void BarManagerMainFormClickItem(TBarItem* Item);
    // The application button "Compilazione" and the ribbon's tab change.
    void RibbonMainFormApplicationMenuClick();
    void RibbonMainFormTabChanged(TRibbonTab* Tab);
    void RibbonMainFormHelpButtonClick();
    // Ctrl+Shift+F11: asks a command code and sends it as a hidden command.
    void ComandoNascosto();
    // The Print Screen key, while the user's setting allows it: the whole screen as a picture in
    // the temporary folder, turned into a PDF that opens on the desktop. The PDF's name, empty when
    // nothing was made.
    QString StampaSchermo();

    // The taxpayer panel. Its behaviour belongs to the selection and section-tree units; these
    // are the entries the window and the runner call.
    bool ConvalidaDichiarante(bool Silenzioso, bool ChiediCreazione);
    bool ConvalidaGruppo(bool Silenzioso);
    void ApriDichiarante();
    void SelezionaDaAnagraficaUnica();
    void ApriGruppo();
    void ApriAnagraficaDichiarante();
    void ApriAltroDichiarante();
    void ApriAnagraficaGruppo();
    void ApriAltroGruppo();
    void MaskFormChiusa(qint32 IdRes, bool Ricalcolo);
    void InitSelezioneDichiarante();
    void InitSelezioneGruppo();
    void AggiornaLookupAnagraficaDichiarante();
    bool CaricaAlberoQuadri();
    void AggiornaInfoSQ();
    void MostraPannelloSQ();
    void NascondiPannelloSQ();
    void ChiudiPannelloSQ();
    void RiapriPannelloSQ(const QString& Testo, bool ApriLista);
    void ApriStatoQuadri();
    void ApriQuadroDaLineaComando();
    bool PannelloSQVisibile() const;

    // Ribbon parts.
    TRibbonTab* RibbonTabStatoQuadri;
    TRibbonToolbar* BarAU;
    TRibbonToolbar* BarGruppo;
    TRibbonToolbar* BarAvanzate;
    TRibbonToolbar* BarRintraccioImmobili;
    TBarItem* ButtonNuovaAU;
    TBarItem* ButtonElencoAU;
    TBarItem* ButtonApriAnagraficaUnicaDichiarante;
    TBarItem* ButtonApriAnagraficaUnicaAltroDichiarante;
    TBarItem* ButtonApriAnagraficaUnicaGruppo;
    TBarItem* ButtonApriAnagraficaUnicaAltroGruppo;
    QToolButton* ButtonQATSito;
    QToolButton* ButtonHelp;

    // Body.
    QLabel* LabelHeader;
    QWidget* PanelSQ;
    QLabel* LabelGruppo;
    QComboBox* EditGruppo;
    QToolButton* ButtonElencoGruppi;
    QLabel* LabelDichiarante;
    QComboBox* EditDich;
    QToolButton* ButtonElencoDich;
    QLabel* LabelSottoDich;
    QCheckBox* CheckVerificata;
    QPlainTextEdit* MemoAppunti;
    QTreeWidget* TreeListQuadri;
    QPushButton* ButtonComprimi;
    QPushButton* ButtonAggiornaStati;
    QPushButton* ButtonRimuoviFlag;
    QGroupBox* GruppoAltro;
    int ImmagineComprimi = 159; // 159: the tree is expanded ("Comprimi lista"); 158: collapsed

    // Whether the window has been closed: the program ends. A close while the start still runs
    // (its imports) stops what runs then, and no message loop begins after it.
    bool FinestraChiusa() const { return FChiusa; }

Q_SIGNALS:
    // The window was closed: the message loop ends.
    void Chiusa();

protected:
    void showEvent(QShowEvent* Event) override;
    // A window that is not maximized is moved and shrunk, frame included, into the screen's free area.
    void AdattaAlloSchermo();
    void closeEvent(QCloseEvent* Event) override;
    bool eventFilter(QObject* Oggetto, QEvent* Event) override;

private:
    void CreaRibbon();
    void CreaPannello();
    void ServiComandoStato(qint32 Comando, QPushButton* Bottone);
    void ApriQuadroDaAlbero(QTreeWidgetItem* Item);

    QString FCFAutoOpenSQ;
    // A taxpayer was selected when another tab closed the panel, or the start put the last one
    // into the box: opening the panel takes it again.
    bool FRiprendiDichiarante = false;
    bool FChiusa = false;
};

// The one main window; nullptr before CreateMainForm and after FreeMainForm.
extern TMainForm* MainForm;

void CreateMainForm();
void FreeMainForm();
void AggiornaLookupMainForm();
bool RicaricaAlberoQuadri();

// A button on the given toolbar, or on the main window's "Avanzate" toolbar when Bar is nullptr.
TBarItem* AddMainFormButton(TRibbonToolbar* Bar, const QString& Caption, qint32 Comando, const QString& Hint,
                            int ImageIndex, bool SenzaSeparatore, bool Abilitato, bool Piccolo,
                            quint8 GlyphLayout);
