#pragma once

// The data-entry mask of one table definition, without its window: what the layout builder makes
// of the definition and its .msk layout (sections, labels, rules, field objects), the row it
// shows and the protocol by which it loads, recomputes, saves, deletes and copies that row while
// it drives the section's callback with the mask events.
//
// A mask runs in one of two modes. In window mode CreateMaskForm gives it a view
// (TVistaMaskForm) that shows it modally; the mask reaches its window only through that view.
// In recalculation mode there is no view at all: the mask loads, recomputes and writes back the
// taxpayer's rows unattended. Everything the window shows (status panels, command buttons, the
// left panel, the information lines) is held here as data.
//
// Masks nest: MaskFormCorrente is the innermost one, on which the field routines of
// LibMaskFormCampi.h act; CreateMaskForm and the recalculation entries give the previous one
// back when they end.

#include "database/lock/LibPossesso.h"
#include "database/sessione/LibDB.h"
#include "framework/LibGlobals.h"
#include "masks/LibMaskCtrls.h"
#include "masks/LibMaskObjs.h"
#include "shell/LibServiziEsterni.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TChiusuraFinestra;
class TProgressForm;
class TMaskForm;

// One row per taxpayer; repeated rows numbered by key2; a table outside the return, by a code.
enum TTipoQuadro : quint8 { tqSingolo, tqElementi, tqFuoriSQ };
// The row shown does not exist yet, or does.
enum TEditMode : quint8 { emInserimento, emModifica };

// The command buttons, by the code through which sections and the window address them.
enum TBottoneMaskForm : quint8 {
    bmNuovo,
    bmElenco,
    bmPrecedente,
    bmSuccessivo,
    bmSalva,
    bmSalvaEdEsci,
    bmCancella,
    bmDuplica,
    bmIstruzioni,
    bmStampa,
    bmCalcolatrice,
    bmElencoVariazioni,
    bmCreaCodFisc
};
inline constexpr int NumeroBottoniMaskForm = 13;

// The command bars that hold the buttons.
enum TBarraMaskForm : quint8 { bbComandi, bbOperazioni, bbAvanzate, bbNavigatore };
inline constexpr int NumeroBarreMaskForm = 4;

// The controls that take the focus: a field, the element or code selector, the taxpayer's code,
// the information list beside the sections.
enum TControlloMaschera : quint8 { cmCampo, cmSelezione, cmInfoKey1, cmInfo };

// The private messages of a mask (the numbers of the original WM_USER + n).
inline constexpr quint32 WM_MASKFORM_DORIPRESA = 1126;      // WM_USER+102
inline constexpr quint32 WM_MASKFORM_PREMI_BOTTONE = 1176;  // WM_USER+152: wParam the button's code

struct TExportPDFOptions;

struct TStatoComando {
    bool Visibile = true;
    bool Abilitato = true;
};

// A command that a section adds to the bar "Avanzate" of its mask: a click sends MSG_ON_MENU with
// IdMenu as wParam to the section's callback, while the command is shown and enabled.
struct TComandoMaskForm {
    int IdMenu = 0;
    QString Caption;
    QString Hint;
    int Immagine = -1;
    bool Visibile = true;
    bool Abilitato = true;
};

// A check box of the left panel.
struct TCasellaStato {
    bool Visibile = true;
    bool Abilitata = true;
    bool Spuntata = false;
};

// A captioned text box of the left panel.
struct TCasellaTesto {
    QString Caption;
    QString Testo;
    bool Visibile = true;
};

// The selector: the element number, or the code of a table outside the return.
struct TSelettore : TCasellaTesto {
    int MaxLength = 5;
    bool SoloCifre = true;  // an element number; else a code
    bool Maiuscole = false; // letters typed become upper case
    bool Grassetto = false;
    QString Hint;
};

// The bar of the property search of the land and building masks, as the window shows it: its
// caption and the hints of "Nuova richiesta", "Aggiorna" and "Aggiungi".
struct TBarraRintraccio {
    bool Visibile = false;
    QString Caption;
    std::array<QString, 3> Hint;
};

// The window of a mask, as the mask sees it. The view reports focus changes to the mask (a
// field's HandleOnEnter and HandleOnExit, the selector's EditSelezioneEnter and
// EditSelezioneExit), hands every key to FormKeyDown before its controls see it, and closes
// through FormCloseQuery and FormClose.
class TVistaMaskForm {
public:
    virtual ~TVistaMaskForm() = default;
    // The mask has been built: the window makes its controls for what the builder placed.
    virtual void CreaControlli() = 0;
    // Shows the window modally; returns once it is closed.
    virtual void EseguiModale() = 0;
    // Closes the window once the current handler has returned.
    virtual void Chiudi() = 0;
    // The user asks to close the window: the closing question of FormCloseQuery applies.
    virtual void RichiediChiusura() = 0;
    virtual bool PuoRicevereFocus(TControlloMaschera Controllo, const TMaskObj* Campo) const = 0;
    // Moves the focus (the control left runs its leaving rules first); true when the control
    // has the focus afterwards.
    virtual bool ImpostaFocus(TControlloMaschera Controllo, TMaskObj* Campo) = 0;
    // Whether that kind of control has the focus now.
    virtual bool HaFocus(TControlloMaschera Controllo) const = 0;
    // The focus to the control after (before) the one that has it (the Enter and arrow keys).
    virtual void FocusSuccessivo() = 0;
    virtual void FocusPrecedente() = 0;
    // Something the window shows changed.
    virtual void Aggiorna() = 0;
    // A section was shown or hidden: the scroll range of the sections changes.
    virtual void AggiornaAreaSezioni() = 0;
    // Scrolls the sections by Pixel (down when positive), or so that the top of the mask section
    // Indice (from 0) is at the top.
    virtual void ScorriSezioni(int Pixel) = 0;
    virtual void VaiASezione(int Indice) = 0;
    // Draws the visible mask sections into a PDF file, naming each section to Avanzamento as it
    // goes; false when the file could not be written.
    virtual bool EsportaPdf(const QString& NomeFile, const TExportPDFOptions& Opzioni,
                            const std::function<void(const QString& Sezione)>& Avanzamento) = 0;
    // Sends a private message to the mask once the current handler has returned.
    virtual void PostaMessaggio(quint32 Numero, qint32 wParam, qint32 lParam) = 0;
};

class TMaskForm {
public:
    TMaskForm();
    // Sends MSG_FREE_MASK_FORM to the callback of a mask that ran, gives up being current and,
    // for the last window or a recalculation, tells the main window.
    ~TMaskForm();
    TMaskForm(const TMaskForm&) = delete;
    TMaskForm& operator=(const TMaskForm&) = delete;

    // ---- What the builder fills ----
    QString Caption;
    int CurrIdRes = -1;
    // Runs without a window: no help is read, no window is ever asked for.
    bool FRicalcolo = false;
    // Width of the section panels: the window gives its own before the build.
    int LarghezzaPannelli = 800;
    // The progress window of a build, when one is shown.
    TProgressForm* ProgressForm = nullptr;
    // One group per mask section, in layout order.
    std::vector<std::unique_ptr<TGruppoSezione>> LayoutSezioni;
    // The field objects: the definition's columns in order, then the layout's own fields.
    const std::vector<std::unique_ptr<TMaskObj>>& MaskObjList() const { return FMaskObjList; }
    TMaskObj* AggiungiMaskObj(std::unique_ptr<TMaskObj> Campo);
    // The first field with that number, or nullptr; never a message.
    TMaskObj* TrovaMaskObj(int IdMask) const {
        if (FIndiceValido && IdMask >= 0 && size_t(IdMask) < FIndiceIdMask.size())
            return FIndiceIdMask[size_t(IdMask)];
        return TrovaMaskObjIndice(IdMask);
    }
    // A field's number changed: the lookup is rebuilt on its next use.
    void IdMaskCambiati() { FIndiceValido = false; }
    // What the build met that is no error of the layout but is not as its author meant
    // (a field reached by two markers).
    QStringList AvvisiLayout;
    const TMisuraTesto& MisuraTesto() const { return *FMisuraTesto; }
    void ImpostaMisuraTesto(std::unique_ptr<TMisuraTesto> Misura) { FMisuraTesto = std::move(Misura); }

    // ---- The session of the mask ----
    TTipoQuadro TipoQuadro() const { return FTipoQuadro; }
    void SetTipoQuadro(TTipoQuadro Tipo) { FTipoQuadro = Tipo; }
    THandleEventCallBack HandleEvent;
    QString VersioneQuadro;
    QString CurrNomeTabella;
    QString NomeFileIstruzioni;
    QString NomeFileModello;
    QString CurrKey1;
    int CurrKey2 = 0;
    // The number a new element gets: the taxpayer's highest key2 + 1.
    int MaxInputElemento = 1;
    // The caller's dependants followed by minus the mask's own IdRes.
    QList<int> RelazioniDipendenze;
    bool FCompattaElementi = false;
    // Central-registry columns copied into the mask's own fields, keyed by the row's key1.
    QStringList NomeCampiAUExt;
    QList<int> IdMaskDestAUExt;
    // Some field holds a tax code: the "Crea C.F." button follows the focus.
    bool ShowButtonCreaCodFisc = false;
    bool FFlagCtrlF2 = false;
    bool StartInizializzata = false;
    bool ExitInProgress = false;
    int ExitResult = 0;
    TMaskObj* CurrMaskObj = nullptr;
    TMaskObj* PrevMaskObj = nullptr;

    void CreaRelazioniDipendenze(const QList<int>& RD, int AIdRes);
    // The marks a save or a deletion of the row writes: RelazioniDipendenze less the dependants
    // whose own mask runs further out on the same return. That section set this one going (RN
    // recomputes the dependants and RP, which RN reads) and takes up its values itself: marking
    // it would leave a return that no recalculation can ever make clean.
    QList<int> MarcheDipendenze() const;

    // Properties whose setters also change what the window shows.
    bool QuadroDaRivedere() const { return FQuadroDaRivedere; }
    void SetQuadroDaRivedere(bool Valore);
    bool QuadroModificato() const { return FQuadroModificato; }
    // True: the user changed what the window holds (typed, chose, ticked, or had a command fill
    // it); false: it holds what was read or saved.
    void SetQuadroModificato(bool Valore);
    // The section's own computations changed what the window holds: it is to be saved, though the
    // user changed nothing.
    void SegnaValoreCalcolato();
    TEditMode EditMode() const { return FEditMode; }
    void SetEditMode(TEditMode Valore);
    bool CalcoloManuale() const { return FCalcoloManuale; }
    void SetCalcoloManuale(bool Valore);
    bool QuadroSolaConsultazione() const { return FQuadroSolaConsultazione; }
    // Refuses every save from now on, saying why (Avvisa false: a list of the mask has said it): the
    // window keeps what was typed, read-only, to be copied until it is closed. A refusal already
    // made stands.
    void NegaSalvataggio(const QStringList& Motivo, bool Avvisa = true);
    void SetQuadroSolaConsultazione(bool Valore);
    // The user ticked or cleared a check box of the left panel.
    void CheckBoxDaRivedereCambiata(bool Spuntata);
    void CheckBoxDisabilitaControlliCambiata(bool Spuntata);

    // ---- Lifecycle and dispatch ----
    // Prepares the mask for the row in CurrKey1/CurrKey2 and loads it; in recalculation mode
    // also recomputes and writes it.
    void Start(const QString& ValoreSelezione, bool QuadroDiSolaConsultazione);
    // Every mask event goes through here. A callback's exception is reported with the mask's
    // state and gives 0.
    qint32 DoHandleEvent(quint32 Msg, qint32 wParam, qint32 lParam, THandleEventParams& Params);
    qint32 DoHandleEvent(quint32 Msg, qint32 wParam = 0, qint32 lParam = 0);
    // The lines that describe the mask's state in a report.
    QStringList GetStatusInfo(quint32 Msg, qint32 wParam, qint32 lParam) const;
    // A private message sent to the mask.
    void MessaggioPrivato(quint32 Numero, qint32 wParam = 0, qint32 lParam = 0);
    // In recalculation mode: a row could not be read or written (a refusal of the section is
    // no error).
    bool ErroreRicalcolo() const { return FErroreRicalcolo; }
    // A recalculation writes its rows under the table's lock, taken once for the run and given
    // back when the mask is freed. False when another workstation holds the table.
    bool BloccaTabellaRicalcolo();
    // A recompute's mask that serves the returns of a series one after another: its state as built
    // is taken once (MemorizzaStatoCostruito, before any event), and given back before each return
    // (RipristinaStatoCostruito), with nothing of the return before (its rows, its marks, its
    // check of the lock, what its section set up) and the start event to run again.
    // ConcludiRicalcolo ends a return's run as freeing the mask would: the section told, the
    // table's lock given back, the main window told of the recompute.
    void MemorizzaStatoCostruito();
    void RipristinaStatoCostruito();
    void ConcludiRicalcolo();

    // ---- The window ----
    TVistaMaskForm* Vista() const { return FVista.get(); }
    void SetVista(std::unique_ptr<TVistaMaskForm> Vista);
    bool SetFocusEditSelezione();
    bool SetFocusEditInfoKey1();
    // Focus to a field; false when it cannot take it (always without a window).
    bool SetFocusCampo(TMaskObj* Campo);
    // Closes the window once, with no question about unsaved changes.
    void ChiudiMaschera(int Risultato);
    // The window is about to close: may ask to save first. False keeps it open (also while a
    // save runs).
    bool FormCloseQuery();
    // The window has closed.
    void FormClose();
    // The section's state in its return's frontispiece, as the return's tree shows it; nothing to
    // write (true) for a recalculation, a read-only window, a system table or a return not made yet.
    bool AggiornaStatoQuadro();
    // Whether this window keeps its section's state in the frontispiece: not a recalculation, a
    // read-only window or a system table.
    bool TieneStatoQuadro() const;
    // The window shows: an empty registry mask presses "Nuovo" by itself (message 1176).
    void FormShow();

    // What the window shows. The bar "Avanzate" holds only what sections add to the window: its
    // flag says whether it may show (not in a read-only mask); the window shows it when it also
    // holds a visible item.
    std::array<TStatoComando, NumeroBottoniMaskForm> Bottoni;
    std::array<bool, NumeroBarreMaskForm> BarreVisibili = {true, true, true, true};
    // The commands sections added to the bar "Avanzate", in the order added.
    QList<TComandoMaskForm> ComandiAvanzate;
    // Whether the bar "Avanzate" shows: allowed, and holding a visible command.
    bool BarraAvanzateVisibile() const;
    TBarraRintraccio BarraRintraccio;
    // Status panels: 0 edit mode, 1 "Modificato", 2 state of the field, 4 last change, 5 version.
    std::array<QString, 6> PannelliStato;
    QString Hint;
    QString LabelHeader;
    TCasellaTesto EditInfoKey1;
    TSelettore EditSelezione;
    TCasellaTesto LabelElementi;
    TCasellaStato CheckBoxDaRivedere;
    TCasellaStato CheckBoxDisabilitaControlli;
    bool GruppoStatoCompilazioneVisibile = true;
    QString CaptionInfo = QStringLiteral("Info");
    QStringList RigheInfo;
    int RigaInfoSelezionata = -1;
    // The section's own writes to the information list (DisplayInfoMask): what a field's handler
    // shows on entering is not replaced by the field's own text.
    quint32 ScrittureInfo = 0;
    // Shows each command bar exactly when it holds a visible button.
    void AggiornaBarre();
    // Tells the window that what it shows changed.
    void Aggiorna() const;

    // ---- Load, save, delete and duplicate ----
    bool CaricaQuadro(bool Ricalcola);
    bool SalvaQuadro();
    bool SalvaMaschera(bool Esci, bool Ricalcola);
    bool CancellaElemento();
    bool ConfermaCancellazione();
    bool EliminaRecord();
    void Duplica();
    bool QuadroCompilato() const;
    bool ControllaCampiObbligatori();
    // What leaving each field a user could type into would refuse in the value it holds (its limits,
    // its list, its check table), as if the user visited every field: the section is asked on
    // entering each, as a visit asks it (it sets the field's limits and list then, or locks a
    // field no one may type into), and the field keeps its value whatever that visit wrote.
    QList<QStringList> ValoriRifiutati();
    // Makes every other mask window take up the values of the sections just saved.
    void AggiornaAltreMaschere();
    // The fields that mirror the central registry: filled from it on every load, a recalculation's
    // too; a save from the window writes back only those the user changed.
    void LeggiAnagrUnica();
    bool ScriviAnagrUnica();

    // ---- Elements and codes ----
    bool ConvalidaSelezione();
    bool ControllaSelezione();
    void NuovoElemento();
    void NavigaElemento(bool Avanti);
    void ApriElenco();
    void ElencoElementi();
    void ElencoCodici();
    void AbilitaCampiPrimoElemento();
    // The selector's handlers. EditSelezioneExit is false when the focus must stay in it.
    void EditSelezioneEnter();
    bool EditSelezioneExit();
    void EditSelezioneKeyDown(quint16& Key);
    void EditSelezioneKeyPress(QChar& Key);
    // "Elenco continuazioni" of the land and building masks.
    void ElencoVariazioni();

    // ---- Commands, keys and side functions ----
    // Which buttons the mask shows and enables, by its kind and state.
    void ImpostaBottoni();
    // Runs the command of the button (TBottoneMaskForm) when it is enabled.
    void PremiBottone(int Codice);
    // A key pressed anywhere in the window, before its control sees it (Key: a virtual-key
    // code). True when the window consumed it; a key that an edit button of the focused field
    // carries goes to the field.
    bool FormKeyDown(quint16 Key, Qt::KeyboardModifiers Shift);
    // The visible sections as a PDF kept in the documents folder (made when missing), opened when
    // done or, without a viewer, named with its folder; a second request while one runs is ignored.
    void PrintQuadro();
    // The print's file in the documents folder, named by section, element, return and time.
    QString NomeFileStampaQuadro() const;
    // The instructions of the current field's section (else of the mask), at their page; the
    // model instructions of a section.
    void ApriIstruzioni();
    void ApriIstruzioniModello(int Sezione);
    void CalcolatriceCampo(TMaskObj* Campo);
    void CreaCodiceFiscaleCampo(TMaskObj* Campo);
    // The fields linked to a registry key take the card's columns: the surname and the name
    // always, the others when Forza or when empty.
    void HandleIdMaskToAnagrUnica(TMaskObj* Campo, bool Forza);
    // The registry's list; the key chosen becomes the field's value.
    void HandleIdMaskTabellaAnagrUnica(TMaskObj* Campo);
    // The property search of the land and building masks.
    void NuovaRichiestaRintraccio();
    void AggiornaDaRintraccio();
    void AggiungiDaRintraccio();
    // A section's command on the bar "Avanzate". A command of a number already there is not added
    // again: its caption, hint and image are replaced, its state kept.
    void AggiungiComando(const TComandoMaskForm& Comando);
    // Shows or hides, enables or disables the section's command IdMenu.
    void SetStatoBottoneMenu(int IdMenu, bool Visibile, bool Abilitato);
    // The section's command IdMenu was clicked: MSG_ON_MENU to the section, when the command is
    // shown and enabled.
    void PremiComandoMenu(int IdMenu);
    // The visible mask sections (their index from 0 and caption), for the menu "Sezioni".
    QList<std::pair<int, QString>> RiempiMenuSezioni() const;

    // ---- Information list and developer functions ----
    // The developer view on or off: entering a field then lists its definition.
    void MostraInfoCampo();
    // A line of the information list double-clicked: the value of a pick list.
    void TreeListInfoDblClick(int Riga);
    // The mask information window; the field it returns gets the focus.
    void ApriInfoMaschera();
    // The help editor of the current field, stored into the help file and the file table.
    void CreaFileDiHelp();
    // Fills every field with a sample value and switches the checks off; saves nothing.
    void FillMaskObjs();

private:
    void CollegaEventiCampi();
    void OnEnterCampo(TMaskObj* Campo);
    void OnExitCampo(TMaskObj* Campo);
    void OnChangeCampo(TMaskObj* Campo);
    void OnEditButtonClickCampo(TMaskObj* Campo, int Indice);
    void ImpostaStatoCampo(const TMaskObj* Campo);
    // False when the definition of a table outside the return cannot be found.
    bool PreparaPannelloSinistro(const QString& ValoreSelezione);
    void MostraSolaConsultazione();
    void MostraInfo(const QStringList& Righe, const QString& Caption = QStringLiteral("Info"));
    // What the information list shows for a field entered: its definition in the developer view,
    // else its information text or, for a pick list, its values.
    void MostraInfoIngresso(TMaskObj* Campo);
    QStringList RigheSviluppatore(const TMaskObj& Campo) const;
    // The registry card of Chiave gives Colonne to the fields Destinazioni: the surname and the
    // name always, other columns when Forza or when the field is empty; an empty value never. The
    // fields are then in step with the card. Valori: the values read, in order. True when a field
    // changed.
    bool CopiaDaAnagrafica(const QString& Chiave, const QStringList& Colonne, const QList<int>& Destinazioni,
                           bool Forza, QStringList& Valori);
    // Every field that receives a registry column, of the mask's key or of a linked field.
    QList<int> CampiSpecchioAnagrafica() const;
    // The fields IdMask hold now what the registry holds (read from it, loaded, or written to it).
    void MemorizzaValoriAnagrafica(const QList<int>& IdMask);
    // Opens a PDF of the manuals folder at a page (0: plainly); names leaving the folder are refused.
    static void ApriPdfManuale(const QString& NomeFile, int Pagina);

    // A save stored the row, was refused by the section or the user, or failed.
    enum TEsitoSalva : quint8 { esSalvato, esRifiutato, esErrore };
    TEsitoSalva SalvaQuadroEsito();
    TEsitoSalva ScriviQuadro(bool InTransazione);

    void AssegnaValoriDefaultCampi();
    // The key lock that guards the mask's row: the return's real code, or outside the return the
    // code shown; empty for another person's registry card, which no return of this workstation is.
    QString ChiaveLockRecord() const;
    // What a save of this window writes, as a message that could not save it names it.
    QString DescrizioneSalvataggio() const;
    // Whether this workstation still holds what the mask writes: then Scrittura lets the save's
    // statements write it. A lock another workstation took refuses the save for good
    // (NegaSalvataggio). False also when the check was given up.
    bool VerificaPossesso(std::optional<TScritturaDichiarazioni>& Scrittura);
    // Keeps the row just read (nullptr: the table has none) for the save to compare with.
    void MemorizzaRigaLetta(const TDataSet* Riga);
    // Whether this program's session wrote the mask's table since the row was read.
    bool ScrittoDaQuestaSessione() const;
    // What another workstation did to the row since this mask read it, as the refusal says it;
    // empty when nothing, or when only this program's own session may have changed it.
    QStringList ModificaDiAltri(const TDataSet* Attuale) const;
    // Whether values typed and never saved may be left (the user is asked while a refused
    // window holds some).
    bool ConfermaAbbandonoValori();
    bool LeggiRecord();
    void CaricaCampi(TDataSet* DataSet);
    template <typename F> void PerOgniColonna(TDataSet* DataSet, F&& Copia) const;
    void LeggiCampi(TDataSet* DataSet);
    bool ScriviRecord();
    bool ScriviCampiEStato(TDataSet* DataSet);
    // Copies the mask's values into the row; whether a data column now reads otherwise.
    bool ScriviCampi(TDataSet* DataSet);
    void ScriviStato(TDataSet* DataSet) const;
    QString ChiaveRecord() const;
    QString SQLRecord(const QString& Chiave) const;
    // The key columns' condition of the mask's row, as SQLRecord selects it.
    QString CondizioneRecord(const QString& Chiave) const;
    // The mask's row as the table holds it now, with its row identifier; empty when the table
    // cannot be opened (reported), an exception when the read fails.
    TTabellaAperta RigaAttuale(const QString& Chiave) const;
    void AbilitaNavigazione();
    bool DuplicaSuDestinazione(const QString& Destinazione, int Nuovo);
    bool CopiaDistinte(TDataSet* Copia, const QString& Destinazione);

    // A row chosen from the list of elements or codes.
    struct TSceltaElenco {
        QString Valore;
        bool DellaSezione = false; // the section's own choice, emptied when this goes
        ~TSceltaElenco();
    };
    TGrigliaSelezione GrigliaElenco(const QString& Caption, const QString& Chiave, const QString& Valore,
                                    const QString& Condizione) const;
    static TGrigliaSelezione GrigliaElenco(int IdRes, const QString& Tabella, bool Sezione, const QString& Caption,
                                           const QString& Chiave, const QString& Valore, const QString& Condizione);
    TSceltaElenco SceltaElenco(const TGrigliaSelezione& Griglia);
    void MostraScelta();

    // The key lock of the code shown by a table outside the return: held while it is shown.
    bool BloccaCodice(const QString& Codice, const QString& Info);
    void SbloccaCodice();
    // Whether a recalculation that runs now holds the lock of the table.
    static bool TabellaInRicalcolo(const QString& NomeTabella);

    // Field numbers are small: most are found by position in a plain table, the few others
    // (negative or very large) by hash. A computation looks up every field it reads and writes on
    // each field left.
    void IndicizzaMaskObj(TMaskObj* Campo) const;
    TMaskObj* TrovaMaskObjIndice(int IdMask) const;
    std::vector<std::unique_ptr<TMaskObj>> FMaskObjList;
    mutable std::vector<TMaskObj*> FIndiceIdMask;
    mutable QHash<int, TMaskObj*> FIndiceAltriIdMask;
    mutable bool FIndiceValido = true;
    std::unique_ptr<TMisuraTesto> FMisuraTesto;
    std::unique_ptr<TVistaMaskForm> FVista;

    // The mirrored fields' values as last in step with the registry, by field: what a save compares
    // to find what the user changed.
    QHash<int, QString> FValoriAnagrafica;
    TTipoQuadro FTipoQuadro = tqSingolo;
    bool FQuadroDaRivedere = false;
    bool FQuadroModificato = false;
    // Part of what is to be saved is the user's own (SetQuadroModificato), not only computed.
    bool FValoriDigitati = false;
    TEditMode FEditMode = emInserimento;
    bool FCalcoloManuale = false;
    bool FQuadroSolaConsultazione = false;
    bool FInSalva = false;
    bool FInStampa = false;
    // In recalculation mode the marks of the dependants and the verified mark are the same for
    // every element of the run: written and read once.
    bool FMarcheScritte = false;
    // The last record written changed the section's data (a new row, or a value other than the
    // one it held): only such a save marks the dependants.
    bool FDatiCambiati = true;
    int FVerificata = -1;
    // A row of the recalculation could not be read or written.
    bool FErroreRicalcolo = false;
    // The last read found no row with the element number asked for.
    bool FElementoMancante = false;
    // The code whose key lock this mask holds (tables outside the return).
    QString FCodiceBloccato;
    bool FTabellaBloccata = false;
    // The window's closing, from FormClose until the main window has taken it back: a server out
    // of reach meanwhile is told once, at its end.
    std::shared_ptr<TChiusuraFinestra> FChiusura;
    // In recalculation mode the row loaded is the row written: the run holds the table's lock
    // from the load to the save.
    TTabellaAperta FRigaRicalcolo;
    // The session's count of writes into the table, and this process's hold of the return's lock
    // (PresaLockChiave), when that row was read.
    quint64 FScrittureAllaLettura = 0;
    quint64 FPresaAllaLettura = 0;
    // The row as this mask last read it, for the key FChiaveLetta: its columns' values, empty when
    // the table had none. Nullopt before a read.
    std::optional<QVariantList> FRigaLetta;
    QString FChiaveLetta;
    // Why the save under way is refused (another workstation changed the row), said once the
    // save's transaction is over; and, once said, why this window saves no more.
    QStringList FRifiuto;
    QStringList FSalvataggioNegato;
    // The window's last save could not be written (the database refused it, or could not be
    // reached), and was said: its closing writes nothing more of the return, so that the same
    // refusal is not met and said again.
    bool FScritturaNonRiuscita = false;
    // A recalculation checks the return's lock once for its run, and writes it from then on.
    std::optional<TScritturaDichiarazioni> FScritturaRicalcolo;
    struct TStatoCostruito;
    std::unique_ptr<TStatoCostruito> FStatoCostruito;
};

// The innermost mask: the one the field routines act on; nullptr when none is open.
extern TMaskForm* MaskFormCorrente;

// The masks that exist now; a mask with a view is a window.
const QList<TMaskForm*>& MaskFormEsistenti();
// The number of mask windows open; 0 when there is no main window.
int NumeroMaskFormAperte();

// Makes the window of a mask; set by the window's unit at start, empty until then (a mask
// then cannot be shown).
extern std::function<std::unique_ptr<TVistaMaskForm>(TMaskForm& Form)> CreaVistaMaskForm;

// Edits the table of IdRes in a window (or, with Ricalcolo, recomputes the taxpayer's rows of a
// section without one). True when the mask ran; false when it was refused or failed.
// ChiaviRicalcolo: the elements to recompute (empty: all). RelazioniDipendenze: the sections
// marked to be recalculated when this one is saved (a negative number clears that mark).
bool CreateMaskForm(int IdRes, const QList<int>& ChiaviRicalcolo, const QString& VersioneQuadro,
                    const THandleEventCallBack& HandleEvent, const QList<int>& RelazioniDipendenze,
                    quint8 IndiceIstruzioni = 0, quint8 Riservato = 0, bool CompattaElementi = true,
                    bool Ricalcolo = false, const QString& ValoreSelezione = {},
                    bool QuadroDiSolaConsultazione = false, quint8 IndiceModello = 0);
// The recalculation of a single-row section and of a section of repeated rows.
bool RicalcoloMaskForm(TTipoQuadro Tipo, int IdRes, const QString& VersioneQuadro,
                       const THandleEventCallBack& HandleEvent, const QList<int>& RelazioniDipendenze,
                       quint8 IndiceIstruzioni, quint8 Riservato, bool CompattaElementi,
                       const QString& ValoreSelezione, bool QuadroDiSolaConsultazione, quint8 IndiceModello);
bool RicalcoloQuadroAdElementi(TTipoQuadro Tipo, int IdRes, const QList<int>& ChiaviRicalcolo,
                               const QString& VersioneQuadro, const THandleEventCallBack& HandleEvent,
                               const QList<int>& RelazioniDipendenze, quint8 IndiceIstruzioni, quint8 Riservato,
                               bool CompattaElementi, const QString& ValoreSelezione,
                               bool QuadroDiSolaConsultazione, quint8 IndiceModello);

// A run of recomputes over many returns (the computation of an import): while it lives, the hidden
// mask of each section is built once, at its first recompute, and serves every return after it,
// given back its state as built before each (TMaskForm::RipristinaStatoCostruito). A recompute of a
// section whose mask is busy (one nested in its own computation) builds one of its own. Series do
// not nest: one made while another runs leaves the masks to that one.
class TSerieMaschereRicalcolo {
public:
    TSerieMaschereRicalcolo();
    ~TSerieMaschereRicalcolo();
    TSerieMaschereRicalcolo(const TSerieMaschereRicalcolo&) = delete;
    TSerieMaschereRicalcolo& operator=(const TSerieMaschereRicalcolo&) = delete;
    // The masks built in the run so far.
    int Costruite() const { return FCostruite; }

    // The active series' mask of IdRes, free and given back its state as built; nullptr when
    // there is none or it is busy.
    static TMaskForm* Prendi(int IdRes);
    // Whether the active series keeps a mask of IdRes built now: a series runs and has none yet.
    static bool Tiene(int IdRes);
    // A mask just built for the active series, before any event: its state as built taken, kept
    // and busy.
    static TMaskForm* Tieni(std::unique_ptr<TMaskForm> Form);
    // The run of a return on the mask is over: concluded, and free for the next.
    static void Rendi(TMaskForm* Form);

private:
    struct TVoce {
        std::unique_ptr<TMaskForm> Form;
        bool Occupata = false;
    };
    bool FAttiva;
    int FCostruite = 0;
    std::vector<TVoce> FMaschere;
};

// The central-registry masks (the registry and its other data, under both numbers).
bool IsIdResAnagraficaUnica(int IdRes);
// The taxpayer's highest element number in the table (0 without elements); -1 when it could not
// be read (reported).
int MassimoElemento(const QString& Tabella, const QString& Key1);
