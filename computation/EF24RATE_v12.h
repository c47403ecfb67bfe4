#pragma once

// The F24 debts and instalments mask (mask 86): the archive's debts of the current person, their
// split into up to ten instalments with due dates and interest from an instalment plan, and the
// state of the forms the instalments are already in. Debts handed over by the programs are mostly
// read-only; the user's own can be typed in. The mask works on the person's archive: it runs with
// the current return's key set to the plain tax code.

#include "framework/LibGlobals.h"

// The mask's event callback.
qint32 HandleEventDebitiF24(quint32 Msg, qint32 wParam, qint32 lParam, THandleEventParams& Params);

// Recomputes every debt of the current person without showing the mask. False when it could not
// run (reported).
bool RicalcolaMascheraDebitiF24();
// Shows the mask on the current person's debts, as the hand-over wrote them.
bool ApriMascheraDebitiF24();

// The steps of the callback, on the current mask's fields.
void ImpostaSezioniMaschera();
// Fills the tax code's fields from the tax-code table: Codice's row, or the one the user picks in
// the list of debt codes when Codice is empty. The reference form is renewed when Rinnova is set
// or the form field is empty.
void Tabella_CT_versamenti(const QString& Codice, bool Rinnova);
void LeggiTipologiaImposta();
void AggiornaPianoRate();
void CaricaPianoRate(int NumeroRate);
void CalcoloRateDebitiF24();
void RipresaStatoDeleghe();
// 2 refuses the save of a debt equal to another of the person's; 0 otherwise.
int CheckInputMaschera();
// 3 cancels the deletion of a debt whose forms are blocked; 0 otherwise, after its forms and the
// references to them are removed.
int ControlloCancellazioneDebitoF24();
// The copy Elemento of a debt loses its amounts, due dates and forms.
void PuliscoCampiDuplicato(int Elemento);
