#pragma once

// The taxpayer and group selection of the main window's taxpayer panel, together with the panel's
// section tree, verified-return mark, notes and recent taxpayers.
//
// The selection decides which return the whole program works on: it validates the typed or
// chosen taxpayer, holds it under a shared-key lock on its real tax code (a second workstation
// waits with "Identificativo già in uso dallo stato quadri"), fills PrgConf.CurrDich and
// PrgConf.CurrGruppo and tells the product through the events 93, 96, 97, 100 and 101.
//
// It comes in two parts, as every window of the program that edits values should:
//  - TSelezioneSQ is the selection without any widget. It holds what the panel shows as values
//    (the boxes' texts, the label under the taxpayer box, the header, the lookup rows, the
//    verified mark and the notes); its routines ask through the answerer, take and release the
//    lock, send the events, change the current taxpayer, and tell a view (TVistaSelezione) what
//    it has to show again. It runs and is tested without a window.
//  - TPannelloSQ is that view over the main window's widgets: it hands what the user types to
//    the selection, shows what the selection holds, and keeps what only widgets have (keys,
//    focus, the drop-down's model, the section tree and its legend).

#include "framework/LibGlobals.h"
#include "shell/LibAlberoQuadri.h"
#include "shell/LibRecenti.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QSortFilterProxyModel;
class QStandardItemModel;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

inline constexpr const char* InfoLockStatoQuadri = "Identificativo già in uso dallo stato quadri";

// Accepts the text for the kind of taxpayer the product takes: with tlPersonaFisica the part
// before the first "_" must have 16 characters, with tlSocieta 11; a text with "#" always passes.
// Otherwise "Tipo dichiarante incompatibile" (unless Silenzioso) and false.
bool VerificaTipoDichiarante(TFiltroCF FiltroCF, const QString& Testo, bool Silenzioso);

// The controls of the panel a routine hands the focus to.
enum class TControlloSelezione { Dichiarante, Gruppo, Albero };

// What the selection needs of whatever shows it. Every method does nothing unless replaced: the
// selection runs with no view at all.
class TVistaSelezione {
public:
    virtual ~TVistaSelezione() = default;
    // The boxes' texts, the label under the taxpayer box or the header have changed.
    virtual void TestiCambiati() {}
    // The lookup rows have been read again.
    virtual void LookupCambiato() {}
    virtual void VerificataCambiata() {}
    virtual void AppuntiCambiati() {}
    // The current taxpayer's section states have to be painted again.
    virtual void AggiornaStatiQuadri() {}
    // The captions of the sections whose letter in the status text Stato is "R" (to review).
    virtual QStringList QuadriDaRivedere(const QString& Stato) const { return {}; }
    // Runs Azione while the panel is hidden (a mask is open), then shows the panel again.
    virtual void ConPannelloNascosto(const std::function<void()>& Azione) { Azione(); }
    virtual void MostraPannelloSQ() {}
    virtual void Focus(TControlloSelezione Controllo) {}
    virtual void FocusSeLibero(TControlloSelezione Controllo) {}
    // Remembers the control that has the focus; the function returned gives the focus back to
    // it when no control has the focus then and it can take it.
    virtual std::function<void()> RicordaFocus() { return {}; }
    // Whether the taxpayer box takes input: without it the lists and the lookup are off.
    virtual bool DichiaranteModificabile() const { return true; }
};

// The verified-return mark of the current taxpayer.
struct TStatoVerificata {
    bool Verificata = false;
    QString Data;
    QString Utente;
};

class TSelezioneSQ {
public:
    // InviaEvento sends a product event (the main window's own dispatcher) and gives its answer.
    using TInviaEvento = std::function<qint32(quint32 Msg, qint32 wParam, qint32 lParam)>;
    explicit TSelezioneSQ(TInviaEvento InviaEvento, TVistaSelezione* Vista = nullptr);
    ~TSelezioneSQ();
    TSelezioneSQ(const TSelezioneSQ&) = delete;
    TSelezioneSQ& operator=(const TSelezioneSQ&) = delete;

    // The texts the panel shows.
    struct TTesti {
        QString Dich;               // the taxpayer box, as typed or as a routine set it
        QString Gruppo;             // the group box
        QString SuggerimentoGruppo; // the group box's hint: the group's name
        QString SottoDich;          // the label under the taxpayer box
        QString Intestazione;       // the header over the panel
    };
    const TTesti& Testi() const { return FTesti; }
    // The boxes as the user changes them; nothing is validated here.
    void ImpostaTestoDich(const QString& Testo);
    void ImpostaTestoGruppo(const QString& Testo);
    void ImpostaGruppo(const QString& Testo, const QString& Suggerimento);
    // Keys refused because the taxpayer box holds Massimo characters already: the user is told,
    // rather than the box stopping without a word in the middle of what is typed.
    void TestoDichTroppoLungo(int Massimo) const;
    // The taxpayer box trimmed and in upper case, the group box trimmed.
    QString TestoDich() const;
    QString TestoGruppo() const;

    bool ConvalidaDichiarante(bool Silenzioso, bool ChiediCreazione);
    // Vecchio replaced by Nuovo in the database (with ConUlteriori also its further returns): a
    // taxpayer box naming it names the new code, so that the next validation takes the renamed
    // return rather than offer to make one under a code that names nothing any more.
    void SeguiCodiceSostituito(const QString& Vecchio, const QString& Nuovo, bool ConUlteriori);
    // The taxpayer the box holds as the panel opens again (the one selected before another tab,
    // the last one of the previous session at start) is selected again without a word, so that
    // the panel shows its sections, its verified mark and its notes. One whose return is no longer
    // there (or cannot be read) is left in the box, never created anew.
    void RiprendiDichiarante();
    bool ConvalidaGruppo(bool Silenzioso);
    void ChiudiDichiarante();
    void AzzeraDichiarante();
    QString ConvCodFiscToDenom(const QString& CodFisc) const;
    QString ConvDenomToCodFisc(const QString& Denom) const;
    // The keys of the lookup rows named Nome (case and accents aside); when none is named so
    // whole, those whose name holds it.
    QStringList CodiciDaNome(const QString& Nome) const;
    void AggiornaLookupAnagraficaDichiarante();
    void AggiornaIntestazione();
    void AggiornaLabelDichiarante();
    // The box names the current return again when it names another or none; nothing without one.
    void MostraDichiarazioneCorrente();
    // The states and the header of the current taxpayer shown again.
    void AggiornaInfoSQ();

    // The lookup rows: key1, "denominazione" (surname, a blank, name from the central registry)
    // and the other list fields of the taxpayer table, in the order of IntestazioniLookup.
    struct TRigaLookup {
        QString Key1;
        QString Denominazione;
        QStringList Altri;
    };
    const QList<TRigaLookup>& RigheLookup() const { return FLookup; }
    // "Codice", "Cognome / Denominazione" and the captions of the other list fields.
    const QStringList& IntestazioniLookup() const { return FIntestazioniLookup; }

    // With Convalida, a box that names no return it can select says why and opens nothing.
    void ApriMaskForm(qint32 Valore, qint32 IdRes, const QString& CodFisc, bool Convalida, bool Nuovo);
    // A window closed: the product is told, and the box names the return that is still selected;
    // a computation closed (Ricalcolo) leaves the box as it is.
    void MaskFormChiusa(qint32 IdRes, bool Ricalcolo);
    void ApriAnagraficaDichiarante();
    void ApriAltroDichiarante();
    void ApriAnagraficaGruppo();
    void ApriAltroGruppo();

    // The lists.
    void ApriDichiarante();
    void SelezionaDaAnagraficaUnica();
    void ApriGruppo();
    void CreaCodiceFiscaleDichiarante();
    // Puts a recent taxpayer into the box and validates it.
    bool SelezionaRecente(const QString& Key1);
    // The "Dichiaranti recenti" list, newest first; the chosen one is validated.
    void ApriDichiarantiRecenti();
    // The SQL texts of the lists (the program's text: literals between double quotes).
    // Codici: only these taxpayers (all when empty).
    QString SQLElencoDichiaranti(const QStringList& Codici = {}) const;
    // The list of the taxpayers sharing the typed name, to pick one: the code picked, or empty.
    QString ScegliTraOmonimi(const QString& Nome, const QStringList& Codici);
    QString SQLAnagraficaUnica() const;
    QString SQLElencoGruppi() const;

    // The verified-return mark.
    const TStatoVerificata& Verificata() const { return FVerificata; }
    void LeggiStatoVerificata();
    // The user ticked (Spuntata) or cleared the mark.
    void CambiaStatoVerificata(bool Spuntata);
    bool CheckQuadriDaRivedere();

    // The notes of the current taxpayer.
    const QString& Appunti() const { return FAppunti; }
    void ImpostaAppunti(const QString& Testo);
    void CaricaAppunti();
    void SalvaAppunti();
    void PulisciAppunti();
    void ApriAppunti();

    TDichiarantiRecenti& Recenti() { return FRecenti; }
    // Set while a validation or a list runs: leaving the taxpayer box then validates nothing.
    bool SkipEventEditDich() const { return FSkipEventEditDich; }
    void AzzeraSkipEventEditDich() { FSkipEventEditDich = false; }

private:
    qint32 Evento(quint32 Msg, qint32 wParam = 0, qint32 lParam = 0) const;
    void ImpostaTesti(const TTesti& Testi);
    void AzzeraCorrente(bool AncheGruppo);
    void GruppoNonSelezionato();
    bool LockNonOttenuto();
    void MostraStatoVerificata(const TStatoVerificata& Stato);
    bool ValidaSceltaElenco(const QString& Key1, bool ChiediCreazione);
    QString CodiceDaTesto(const QString& Testo) const;

    TInviaEvento FInviaEvento;
    TVistaSelezione* FVista;
    TTesti FTesti;
    QList<TRigaLookup> FLookup;
    QStringList FIntestazioniLookup;
    TStatoVerificata FVerificata;
    QString FAppunti;
    // The notes as last read or written: notes that did not change are not written again, neither
    // over what another workstation wrote meanwhile nor as a save that failed.
    QString FAppuntiSalvati;
    TDichiarantiRecenti FRecenti;
    TPrgConfCurrDich FOldCurrDich;
    bool FOldCurrDichAttivo = false;
    bool FConvalidaDichiaranteInCorso = false;
    bool FSkipEventEditDich = false;
};

// A taxpayer's code replaced in the database: every selection alive, the last taxpayer the
// settings remember and every recent list take the new code.
void SostituisciDichiarante(const QString& Vecchio, const QString& Nuovo, bool ConUlteriori);

// The widgets of the panel; any of them but EditDich may be null.
struct TWidgetPannelloSQ {
    QWidget* PanelSQ = nullptr;
    QLabel* LabelHeader = nullptr;
    QComboBox* EditGruppo = nullptr;
    QComboBox* EditDich = nullptr;
    QLabel* LabelSottoDich = nullptr;
    QCheckBox* CheckVerificata = nullptr;
    QLabel* LabelVerificata = nullptr;
    QLabel* LabelVerificataDa = nullptr;
    QPlainTextEdit* MemoAppunti = nullptr;
    QTreeWidget* TreeListQuadri = nullptr;
    TLegendaQuadri Legenda;
    // A double click on a line opens its section (off when the window wires the tree itself).
    bool ApriConDoppioClic = true;
};

// The panel: the selection shown on the main window's widgets.
class TPannelloSQ : public QObject, public TVistaSelezione {
    Q_OBJECT
public:
    TPannelloSQ(const TWidgetPannelloSQ& Widget, TSelezioneSQ::TInviaEvento InviaEvento,
                QObject* Parent = nullptr);

    TSelezioneSQ& Selezione() { return FSelezione; }

    // Hiding and showing the panel around an open mask; the panel's own visibility unless replaced.
    std::function<void()> NascondiPannello;
    std::function<void()> MostraPannello;

    void InitSelezioneGruppo();
    void InitSelezioneDichiarante();

    // The section tree.
    bool CaricaAlberoQuadri();
    void ApriQuadroDaNodo(QTreeWidgetItem* Nodo);
    void ApriMaskFormByNodeElementi(QTreeWidgetItem* Nodo);
    // Puts the legend's five captions back and shows them.
    void AzzeraLegenda() { AzzeraLegendaQuadri(W.Legenda); }

    void CheckVerificataClick();

    QSortFilterProxyModel* ModelloLookupFiltrato() const { return FFiltro; }
    // The "contains" filter of the drop-down on denominazione, case and accents aside.
    void FiltraLookup(const QString& Testo);

    // The view of the selection.
    void TestiCambiati() override;
    void LookupCambiato() override;
    void VerificataCambiata() override;
    void AppuntiCambiati() override;
    void AggiornaStatiQuadri() override;
    QStringList QuadriDaRivedere(const QString& Stato) const override;
    void ConPannelloNascosto(const std::function<void()>& Azione) override;
    void MostraPannelloSQ() override { MostraPannello(); }
    void Focus(TControlloSelezione Controllo) override;
    void FocusSeLibero(TControlloSelezione Controllo) override;
    std::function<void()> RicordaFocus() override;
    bool DichiaranteModificabile() const override;

protected:
    bool eventFilter(QObject* Oggetto, QEvent* Evento) override;

private:
    bool FiltroEditDich(QEvent* Evento);
    // Runs Azione, a change of the drop-down's rows or filter, leaving the box as the user had it.
    void TestoDichFermo(const std::function<void()>& Azione);

    TWidgetPannelloSQ W;
    // The boxes' text fields, told apart in the filter by address alone: a field's last events
    // come while its box is already being destroyed.
    const QObject* FTestoDich = nullptr;
    const QObject* FTestoGruppo = nullptr;
    TSelezioneSQ FSelezione;
    // No click and no key has reached the taxpayer box since it took the focus (at start it has
    // it already): its next click is the first, which selects the code it holds.
    bool FPrimoClic = true;
    // The click being made is the first: its release selects the whole text, unless the click
    // dragged a selection of its own.
    bool FSelezionaAlRilascio = false;
    QStandardItemModel* FModelloLookup;
    QSortFilterProxyModel* FFiltro;
    QPointer<QWidget> FVistaLookup; // the drop-down's window
};
