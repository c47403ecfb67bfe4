#pragma once

// The mask window: a ribbon window that shows a TMaskForm and hands it what the user does. The
// ribbon holds the command buttons, the left panel the taxpayer's code, the selector, the review
// flags and the information list, the right the mask sections with one control per field, the
// bottom the status panels. Every key reaches the mask's FormKeyDown before the focused control;
// real focus changes run the fields' enter and exit rules; what the code writes is copied into
// the widgets with their signals blocked. The controls of a section are made when the section
// first comes into view.

#include "framework/LibRibbon.h"
#include "masks/LibMaskCtrlsQt.h"
#include "masks/LibMaskForm.h"

#include <QList>
#include <QPointer>
#include <QSet>
#include <array>
#include <vector>

class QCheckBox;
class QDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QScrollArea;
class QTreeWidget;
class TGruppoSezioneVista;
class TDropDownMaschera;

class TFinestraMaskForm : public TRibbonForm, public TVistaMaskForm, private TGestoreControlli {
    Q_OBJECT
public:
    explicit TFinestraMaskForm(TMaskForm& Form);
    ~TFinestraMaskForm() override;

    TMaskForm& Form() const { return FForm; }
    // The modal window while the mask is shown, else nullptr.
    QDialog* Finestra() const { return FFinestra; }

    // TVistaMaskForm
    void CreaControlli() override;
    void EseguiModale() override;
    void Chiudi() override;
    void RichiediChiusura() override;
    bool PuoRicevereFocus(TControlloMaschera Controllo, const TMaskObj* Campo) const override;
    bool ImpostaFocus(TControlloMaschera Controllo, TMaskObj* Campo) override;
    bool HaFocus(TControlloMaschera Controllo) const override;
    void FocusSuccessivo() override;
    void FocusPrecedente() override;
    void Aggiorna() override;
    void AggiornaAreaSezioni() override;
    void ScorriSezioni(int Pixel) override;
    void VaiASezione(int Indice) override;
    bool EsportaPdf(const QString& NomeFile, const TExportPDFOptions& Opzioni,
                    const std::function<void(const QString& Sezione)>& Avanzamento) override;
    void PostaMessaggio(quint32 Numero, qint32 wParam, qint32 lParam) override;

    // Makes the widgets show what the mask holds now (done after every handler of the window).
    void Sincronizza();
    // The control of a field, its section's controls made first; nullptr without one.
    TControlloCampo* ControlloCampo(int IdMask);
    // The panel of mask section N (from 1), or nullptr.
    TPannelloSezioneVista* PannelloSezione(int N) const;
    // The drop-down list or calendar shared by the fields, while one shows; else nullptr.
    QWidget* DropDownAperto() const;

    TRibbonTab* TabMaschera;
    TRibbonToolbar* BarComandi;
    TRibbonToolbar* BarOperazioni;
    TRibbonToolbar* BarAvanzate;
    TRibbonToolbar* BarRintraccioImmobili;
    TRibbonToolbar* BarNavigatore;
    // The command buttons, by their code.
    std::array<TBarItem*, NumeroBottoniMaskForm> Bottoni;
    // The items of the sections' commands on "Avanzate", in the order of the mask's commands.
    QList<TBarItem*> VociAvanzate;
    TBarItem* ButtonSezioni;
    TBarItem* ButtonNuovaRichiesta;
    TBarItem* ButtonAggiorna;
    TBarItem* ButtonAggiungi;
    QLabel* LabelHeader;
    QLabel* LabelInfoKey1;
    QLineEdit* EditInfoKey1;
    QLabel* LabelSelezione;
    QLineEdit* EditSelezione;
    QLabel* LabelElementi;
    QGroupBox* GruppoStatoCompilazione;
    QCheckBox* CheckBoxDaRivedere;
    QCheckBox* CheckBoxDisabilitaControlli;
    QTreeWidget* TreeListInfo;
    QScrollArea* ScrollBoxSezioni;
    std::array<QLabel*, 6> PannelliStato;

protected:
    bool eventFilter(QObject* Oggetto, QEvent* Evento) override;
    bool focusNextPrevChild(bool Avanti) override;
    void showEvent(QShowEvent* Evento) override;

private:
    friend class THostMaskForm;

    // TGestoreControlli
    void FocusEntrato(QWidget* Controllo, Qt::FocusReason Motivo) override;
    void FocusUscito(QWidget* Controllo, Qt::FocusReason Motivo) override;
    const TMaskObj* CampoAttivo() const override;
    void DopoEvento() override;
    void ApriDropDown(TMaskObj* Campo, QWidget* Controllo) override;
    void Esegui(const std::function<void()>& Azione) override;

    void CreaRibbon();
    void CreaPannelloSinistro(QWidget* Contenitore);
    void CreaBarraDiStato();
    TBarItem* AggiungiBottone(TRibbonToolbar* Barra, TBottoneMaskForm Codice, const QString& Caption,
                              const QString& Hint, int Immagine);
    void RiempiMenuSezioni();
    // The sections one under the other, as the mask shows, hides, expands and collapses them.
    void DisponiSezioni();
    // Makes the controls of the sections in view.
    void CostruisciInVista();
    void SincronizzaRibbon();
    // The items of "Avanzate" as the mask's commands are; true when the bar must be laid out again.
    bool SincronizzaComandiAvanzate();
    void SincronizzaPannelloSinistro();
    void SincronizzaInfo();

    // The kind of control a widget is for the mask, and its field.
    bool TipoControllo(const QWidget* Controllo, TControlloMaschera& Tipo, TMaskObj** Campo) const;
    QWidget* WidgetControllo(TControlloMaschera Controllo, TMaskObj* Campo);
    // The mask's rules for entering and leaving a control; false when it must keep the focus.
    void EntraIn(QWidget* Controllo);
    bool EsciDa(QWidget* Controllo);
    // Gives the widget Qt's focus without running the mask's rules again.
    void RendiFocus(QWidget* Controllo);
    // The fields in the order the focus visits them: by section, then line, then column.
    void OrdinaCampi();
    bool SpostaFocus(bool Avanti);
    // The closing question, then the window's end; false when it stays open.
    bool ChiudiSeConsentito();
    void Termina(int Risultato);

    TMaskForm& FForm;
    QDialog* FFinestra = nullptr;
    QWidget* FContenitoreSezioni = nullptr;
    std::vector<TGruppoSezioneVista*> FGruppi;
    std::vector<TMaskObj*> FOrdineCampi;
    TDropDownMaschera* FDropDown = nullptr;

    QWidget* FAttivo = nullptr;      // the control the mask has entered
    TMaskObj* FCampoAttivo = nullptr;
    QWidget* FRiporta = nullptr;     // refused to be left: the focus goes back to it
    // The fields whose text the rules of another field filled in for the user (the birth data from
    // the tax code), until they are next entered; entered by the keys or the mask, their whole text
    // is selected once the widgets show what the mask holds (FDaSelezionare), so that what the user
    // types next replaces it.
    QSet<const TMaskObj*> FRiempitiPerUtente;
    QPointer<QWidget> FDaSelezionare;
    TMaskObj* FCampoRicordato = nullptr; // the field left for the information list
    TMaskObj* FRitornoCampo = nullptr;   // the list was left: the focus goes back to that field
    bool FIgnoraFocus = false;
    int FOccupato = 0;
    bool FDaSincronizzare = false;
    bool FMostrata = false;
    bool FChiusa = false;
    const QEvent* FUltimoTasto = nullptr;
    QPointer<QWidget> FRicevitoreTasto;
    QList<quint32> FStatoSezioni;
    QList<TComandoMaskForm> FComandiMostrati;
};

// Makes CreateMaskForm show its masks in this window.
void InstallaFinestraMaskForm();
