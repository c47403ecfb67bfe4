#pragma once

// The window of a mask as a test plays it: the focus moves between the mask's controls as a
// user moves it (the control left runs its leaving rules, the one reached its entering rules),
// and the modal run plays the script the test queued for that window, then closes it as a user
// would unless the mask closed itself.

#include "masks/LibMaskForm.h"

#include <QHash>
#include <QSet>
#include <functional>

class TVistaMaskFormTest : public TVistaMaskForm {
public:
    using TCopione = std::function<void(TMaskForm& Form, TVistaMaskFormTest& Vista)>;

    explicit TVistaMaskFormTest(TMaskForm& Form) : Form(Form) {}

    // Makes CreateMaskForm show its masks through this view; every window opened plays the next
    // script queued (none: it just closes). Disinstalla empties the queue. Accoda answers the
    // script's number, for Ritira to take it back when no window played it: a script left over
    // would play in the next test's window, writing to what it captured long gone.
    static void Installa();
    static void Disinstalla();
    static int Accoda(TCopione Copione);
    static void Ritira(int Numero);

    void CreaControlli() override {}
    void EseguiModale() override;
    void Chiudi() override { ChiusuraRichiesta = true; }
    void RichiediChiusura() override { ChiudiFinestra(); }
    bool PuoRicevereFocus(TControlloMaschera Controllo, const TMaskObj* Campo) const override;
    bool ImpostaFocus(TControlloMaschera Controllo, TMaskObj* Campo) override;
    bool HaFocus(TControlloMaschera Controllo) const override;
    // The field that has the focus; nullptr when another control or none has it.
    const TMaskObj* CampoConFocus() const { return FHaFocus && FFocus == cmCampo ? FCampo : nullptr; }
    void FocusSuccessivo() override;
    void FocusPrecedente() override;
    void Aggiorna() override { ++Aggiornamenti; }
    void AggiornaAreaSezioni() override { ++AreeSezioniAggiornate; }
    void ScorriSezioni(int Pixel) override { Scorrimento += Pixel; }
    void VaiASezione(int Indice) override { SezioneInVista = Indice; }
    // A test's window draws nothing.
    bool EsportaPdf(const QString&, const TExportPDFOptions&, const std::function<void(const QString&)>&) override {
        return false;
    }
    // Posted messages reach the mask at once: a test has no message loop to wait for.
    void PostaMessaggio(quint32 Numero, qint32 wParam, qint32 lParam) override {
        Form.MessaggioPrivato(Numero, wParam, lParam);
    }

    // What a user does. Digita enters the field, types the text and stays in it (a check box is
    // ticked by "X" and cleared by any other text; false when it is read-only and would change);
    // Esci moves on.
    bool Digita(int IdMask, const QString& Testo);
    void Esci() { FocusSuccessivo(); }
    // Types a number or a code into the selector and presses Enter.
    void DigitaSelezione(const QString& Testo);
    // The window's close button: true when the window closed.
    bool ChiudiFinestra();

    TMaskForm& Form;
    bool ChiusuraRichiesta = false;
    bool Chiusa = false;
    int Aggiornamenti = 0;
    int AreeSezioniAggiornate = 0;
    int Scorrimento = 0;
    int SezioneInVista = -1;
    // Controls that refuse the focus (a field of a hidden section, a disabled one).
    QSet<const TMaskObj*> CampiSenzaFocus;

private:
    bool Focalizzabile(const TMaskObj* Campo) const;
    TControlloMaschera FFocus = cmInfoKey1;
    TMaskObj* FCampo = nullptr;
    bool FHaFocus = false;
};

// Opens the section numbered Numero from the section tree, plays Copione in its window, leaves the
// field the cursor is in and saves the section as the user does: whether it was saved.
bool ApriESalvaQuadro(int Numero, const std::function<void(TVistaMaskFormTest&)>& Copione = {});
