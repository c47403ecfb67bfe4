#pragma once

// The routines with which section modules work on the current mask (MaskFormCorrente, the
// innermost one open) without ever seeing it: they address fields by their number (IdMask) and
// answer a neutral value (0, empty, nil, false, -1) when no mask is open, so that the same
// computation runs inside a mask and outside it.
//
// The number 15 is the element selector of the mask (the element number, or the code of a
// table outside the return) for the value, text and focus routines. Routines with an error flag
// show an internal-error message when it is true and the mask has no field with the number.
//
// A value written here is normalised by the field's input type as a typed one is when the field
// is left; it runs neither the enter nor the exit handler (no events 60, 61, 92) and marks the
// mask modified.

#include "masks/LibMaskCtrls.h"

#include <QList>
#include <QString>
#include <QStringList>

class TDataSet;
class TMaskForm;
class TMaskObj;
class TEditButton;

// ---- Fields ----
// The field, or nullptr: the field that last had the focus first, then the first in definition
// order.
TMaskObj* GetMaskObj(int IdMask, bool Errore = true);
bool EsisteMaskObj(int IdMask);
// The number of the first field of that column, ignoring case; -1 when none.
int GetIdMaskDaNomeCampo(const QString& NomeCampo);
int GetMaskIdRes();
bool IsEditModeInserimento();
bool GetMaskRicalcolo();
// The current mask's saves refused for good, because a list of its return was refused for Motivo
// (another workstation holds the return), which the list has said: the mask turns read-only
// (TMaskForm::NegaSalvataggio) with no message of its own.
void NegaSalvataggioMaschera(const QStringList& Motivo);
// TMaskForm::ValoriRifiutati of the current mask, field by field in the mask's order; none without
// a mask.
QList<QStringList> ValoriRifiutatiMaschera();
bool GetMaskCalcoloManuale();

// ---- Values ----
// 15: the selector as a number; while recalculating, the element being recalculated when the
// selector reads 0.
int GetMaskInteger(int IdMask, bool Errore = true);
// No special number.
double GetMaskFloat(int IdMask, bool Errore = true);
QString GetMaskString(int IdMask, bool Errore = true);
void SetMaskInteger(int IdMask, int Valore, bool Errore = true);
void SetMaskFloat(int IdMask, double Valore, bool Errore = true);
void SetMaskString(int IdMask, const QString& Valore, bool Errore = true);
void SetMaskStringFields(const QList<int>& IdMask, const QString& Valore, bool Errore = true);
// Empties every field numbered Primo to Ultimo.
void ClearMaskFieldsRange(int Primo, int Ultimo, bool Errore = true);

// ---- Ranges ----
void SetMaskIntRange(int IdMask, int Min, int Max, bool Errore = true);
void SetMaskFloatRange(int IdMask, double Min, double Max, bool Errore = true);
void SetMaskStringRange(int IdMask, const QString& Min, const QString& Max, bool Errore = true);

// ---- Pick lists ----
void AddMaskItemComboBox(int IdMask, const QString& Valore, const QString& Descrizione, bool Errore = true);
// Fills each field's list with the rows of an open query.
void AddItemComboBox(const QList<int>& IdMask, TDataSet* Query, const QString& CampoValore,
                     const QString& CampoDescrizione, bool Errore = true);
void AddItemComboBoxSQL(const QList<int>& IdMask, const QString& SQL, const QString& CampoValore,
                        const QString& CampoDescrizione, bool Errore = true);
void ClearMaskItemsComboBox(int IdMask, bool Errore = true);
void ClearMaskItemsComboBoxList(const QList<int>& IdMask, bool Errore = true);
int GetMaskCountComboBox(int IdMask, bool Errore = true);
// Indice from 1.
QString GetMaskValoreComboBox(int IdMask, int Indice, const QString& Default, bool Errore = true);
void SetMaskDescrizioneComboBox(int IdMask, int Indice, const QString& Descrizione, bool Errore = true);
bool EsisteMaskValoreInComboBox(int IdMask, const QString& Valore, bool Errore = true);

// ---- State ----
// A disabled field is read-only too.
void EnableMaskFields(const QList<int>& IdMask, bool Abilitato);
void EnableMaskField(int IdMask, bool Abilitato);
void SetMaskVisible(const QList<int>& IdMask, bool Visibile, bool Errore = true);
void SetMaskVisibleRange(int Primo, int Ultimo, bool Visibile, bool Errore = true);
void SetMaskObbligatorio(const QList<int>& IdMask, bool Obbligatorio, bool Errore = true);
void RimuoviMaskObbligatori();
// Each field gets its own copy of the dataset's rows to check typed values against (nullptr
// removes the check).
void AssignMaskTabellaDiControllo(const QList<int>& IdMask, TDataSet* DataSet, const QString& Campo,
                                  bool Errore = true);
void ViewMaskTabellaDiControllo(int IdMask, bool Errore = true);

// ---- Focus ----
bool CanFocusMaskObj(int IdMask, bool Errore = true);
// A field of a collapsed section expands it first; one of a hidden section takes no focus.
void SetFocusMaskObj(int IdMask, bool Errore = true);

// ---- Edit buttons ----
TEditButton* AddMaskEditButton(int IdMask, quint16 Key, int ImageIndex, const QString& Hint, bool Errore = true,
                               const QString& Keyword = {}, const QString& Caption = {}, bool Trasparente = true);
// Always -1.
int SetMaskImageEditButton(int IdMask, int ImageIndex, int Indice);
// The first button with that keyword, from 0; -1 when none.
int GetMaskEditButtonIndex(int IdMask, const QString& Keyword);

// ---- Information lines ----
void DisplayInfoMask(bool Svuota, const QString& Testo);
void DisplayInfoMaskLines(bool Svuota, const QStringList& Righe);
// Selects the first line whose text before its first "-" is the key (ignoring case).
void FocusDisplayInfoMask(const QString& Chiave);

// ---- Sections ----
// A label on the section's panel; Top counts from 42 above the panel. Allineamento: 0 left (the
// width follows the text), 1 right, 2 centred; Width -1 keeps the text's width.
TMaskLabel* AddLabelSezione(int Sezione, int Left, int Top, const QString& Testo, int FontSize,
                            int Allineamento, int Width, TColore FontColor);
// The same on layout line Riga (from 1) of the section.
TMaskLabel* AddLabelSezioneRiga(int Sezione, int Left, int Riga, const QString& Testo, int FontSize,
                                int Allineamento, int Width, TColore FontColor);
// A label added above shows another text (nothing for nullptr); a left-aligned one follows its width.
void SetMaskLabelCaption(TMaskLabel* Label, const QString& Testo);
// The state of a section as SetStatoSezioni takes it: collapsed, visible, title shown, in this
// order, each a flag of its own kind, so that two of them swapped, or bare Booleans, do not build.
enum TCompressioneSezione : quint8 { csEspansa, csCompressa };
enum TVisibilitaSezione : quint8 { vsNascosta, vsVisibile };
enum TTitoloSezione : quint8 { tsTitoloNascosto, tsTitoloVisibile };
// A change of visibility also recomputes the scroll range of the sections.
void SetStatoSezioni(const QList<int>& Sezioni, TCompressioneSezione Compressione, TVisibilitaSezione Visibilita,
                     TTitoloSezione Titolo);
bool IsSezioniVisibili(const QList<int>& Sezioni);
bool IsSezioniCompresse(const QList<int>& Sezioni);

// ---- Command buttons (codes of TBottoneMaskForm) ----
void AbilitaBottoniMaskForm(const QList<int>& Codici, bool Abilitato);
void MostraBottoniMaskForm(const QList<int>& Codici, bool Visibile);
void AggiornaBarreMaskForm();
bool IsBottoneAbilitato(int Codice);
bool IsBottoneVisibile(int Codice);

// A command of the section on the bar "Avanzate" of the current mask: its click sends MSG_ON_MENU
// with IdMenu as wParam; TMaskForm::SetStatoBottoneMenu shows, hides, enables or disables it.
// Nothing when no mask is open.
void AggiungiComandoMaskForm(int IdMenu, const QString& Caption, const QString& Hint = {}, int Immagine = -1);

// Saves the current row and reloads it without closing the mask.
bool SalvaMaskForm();

// ---- Central registry ----
// Links a text field to the registry: the n-th column fills the n-th destination field. 15
// links the mask's own key.
void AssignIdMaskToAnagrUnica(int IdMask, const QStringList& NomeCampiAU, const QList<int>& IdMaskDest);
void AssignIdMaskExtToAnagrUnica(const QStringList& NomeCampiAU, const QList<int>& IdMaskDest);

bool GetDescrizioneDaTipoInput(int TipoInput, const QString& Valore, const QString& Default, QString& Descrizione);

// Frees the mask and clears the reference when the mask still exists; else does nothing.
void LiberaMaskFormSeAperta(TMaskForm*& Form);
