/*
 * Plays a mask's window without drawing one: queued scripts act as the user, and this object
 * itself remembers which control has the focus. A modal run takes the script at the front of the
 * queue, runs it on the mask and then closes what is still open. The typing helpers go through
 * ImpostaFocus first, so the mask's leaving and entering rules run before any text changes, and a
 * refusal stops the typing. The queue is shared by the windows, so scripts play in the order they
 * were queued.
 */
#include "tests/support/VistaMaskFormTest.h"

#include "masks/LibBldMaskForm.h"
#include "program/Y317Prg.h"

#include <deque>

namespace {

struct TCopioneInCoda {
    int Numero;
    TVistaMaskFormTest::TCopione Copione;
};

std::deque<TCopioneInCoda>& Copioni() {
    static std::deque<TCopioneInCoda> c;
    return c;
}

} // namespace

void TVistaMaskFormTest::Installa() {
    CreaVistaMaskForm = [](TMaskForm& Form) { return std::make_unique<TVistaMaskFormTest>(Form); };
}

void TVistaMaskFormTest::Disinstalla() {
    CreaVistaMaskForm = nullptr;
    Copioni().clear();
}

int TVistaMaskFormTest::Accoda(TCopione Copione) {
    // The count goes on after Disinstalla, so an old number cannot take back a script queued
    // later.
    static int Ultimo = 0;
    Copioni().push_back({++Ultimo, std::move(Copione)});
    return Ultimo;
}

void TVistaMaskFormTest::Ritira(int Numero) {
    std::erase_if(Copioni(), [Numero](const TCopioneInCoda& c) { return c.Numero == Numero; });
}

void TVistaMaskFormTest::EseguiModale() {
    if (!Copioni().empty()) {
        // Taken off the queue before it runs: a mask opened from inside the script then plays the
        // next one, not this one again.
        TCopione c = std::move(Copioni().front().Copione);
        Copioni().pop_front();
        if (c)
            c(Form, *this);
    }
    // The user closes what is still open; a window kept open closes with the test's script.
    if (!Chiusa && !ChiudiFinestra()) {
        Form.FormClose();
        Chiusa = true;
    }
}

bool TVistaMaskFormTest::ChiudiFinestra() {
    if (!Form.FormCloseQuery())
        return false;
    Form.FormClose();
    Chiusa = true;
    return true;
}

bool TVistaMaskFormTest::Focalizzabile(const TMaskObj* Campo) const {
    if (!Campo || !Campo->HaControllo() || Campo->TipoInput == 0 || !Campo->Visible() || !Campo->Enabled() ||
        CampiSenzaFocus.contains(Campo))
        return false;
    // A field in a collapsed or hidden section, or in one without a group, cannot take the focus.
    const TGruppoSezione* g = GetGruppoSezione(&Form, Campo->Sezione);
    return g && g->Visibile && g->Espanso;
}

bool TVistaMaskFormTest::PuoRicevereFocus(TControlloMaschera Controllo, const TMaskObj* Campo) const {
    switch (Controllo) {
    case cmCampo:
        return Focalizzabile(Campo);
    case cmSelezione:
        return Form.EditSelezione.Visibile;
    case cmInfoKey1:
        return Form.EditInfoKey1.Visibile;
    case cmInfo:
        return true;
    }
    return false;
}

bool TVistaMaskFormTest::HaFocus(TControlloMaschera Controllo) const {
    return FHaFocus && FFocus == Controllo;
}

bool TVistaMaskFormTest::ImpostaFocus(TControlloMaschera Controllo, TMaskObj* Campo) {
    if (!PuoRicevereFocus(Controllo, Campo))
        return false;
    // Asking for the focus where it already is succeeds without running the rules again; for a
    // field, the field must be the same too.
    if (FHaFocus && FFocus == Controllo && (Controllo != cmCampo || FCampo == Campo))
        return true;
    const bool aveva = FHaFocus;
    const TControlloMaschera vecchio = FFocus;
    TMaskObj* vecchioCampo = FCampo;
    // Cleared before the leaving rule runs. If the rule calls ImpostaFocus itself, that inner call
    // finds no control to leave and does not run the same rule twice, and the flag being set again
    // afterwards shows that the focus was moved.
    FHaFocus = false;
    // The control left runs its rules; one that refuses keeps the focus.
    if (aveva) {
        const bool lascia = vecchio == cmCampo ? vecchioCampo->HandleOnExit()
                            : vecchio == cmSelezione ? Form.EditSelezioneExit()
                                                     : true;
        if (!lascia) {
            FHaFocus = true;
            return false;
        }
        // The rules themselves moved the focus elsewhere.
        if (FHaFocus)
            return FFocus == Controllo && (Controllo != cmCampo || FCampo == Campo);
    }
    // The new state is in place before the entering rule, so a rule that asks HaFocus gets the
    // right answer.
    FFocus = Controllo;
    FCampo = Campo;
    FHaFocus = true;
    if (Controllo == cmCampo)
        Campo->HandleOnEnter();
    else if (Controllo == cmSelezione)
        Form.EditSelezioneEnter();
    return true;
}

void TVistaMaskFormTest::FocusSuccessivo() {
    const auto& campi = Form.MaskObjList();
    auto i = campi.begin();
    // With fields A, B, C and the focus on B, the search stops at B and the step of one starts the
    // walk at C. Without a focused field it starts at A.
    if (FHaFocus && FFocus == cmCampo)
        i = std::find_if(campi.begin(), campi.end(), [this](const auto& c) { return c.get() == FCampo; }) + 1;
    for (; i < campi.end(); ++i)
        if (Focalizzabile(i->get())) {
            ImpostaFocus(cmCampo, i->get());
            return;
        }
    // No field left to enter: the focus goes to the key control. If that one is hidden,
    // ImpostaFocus refuses and the focus stays where it was.
    ImpostaFocus(Form.TipoQuadro() == tqSingolo ? cmInfoKey1 : cmSelezione, nullptr);
}

void TVistaMaskFormTest::FocusPrecedente() {
    const auto& campi = Form.MaskObjList();
    // The same walk from the last field backwards; past the first field it ends on the same
    // controls as the forward one.
    auto i = campi.rbegin();
    if (FHaFocus && FFocus == cmCampo)
        i = std::find_if(campi.rbegin(), campi.rend(), [this](const auto& c) { return c.get() == FCampo; }) + 1;
    for (; i < campi.rend(); ++i)
        if (Focalizzabile(i->get())) {
            ImpostaFocus(cmCampo, i->get());
            return;
        }
    ImpostaFocus(Form.TipoQuadro() == tqSingolo ? cmInfoKey1 : cmSelezione, nullptr);
}

bool TVistaMaskFormTest::Digita(int IdMask, const QString& Testo) {
    TMaskObj* c = Form.TrovaMaskObj(IdMask);
    // A null field is refused by Focalizzabile, so c can be used below.
    if (!ImpostaFocus(cmCampo, c))
        return false;
    // A check box takes no text: "X" is the user ticking it, anything else clearing it. A
    // read-only box refuses it.
    if (c->ClasseControllo() == ccCheckBox) {
        const bool Spunta = Testo == QLatin1String("X");
        // True when the box already stands as asked: "X" on a ticked box gives true, "X" on an
        // empty one false.
        if (c->ReadOnly())
            return c->TestoControllo().isEmpty() != Spunta;
        if ((c->TestoControllo() == QLatin1String("X")) != Spunta)
            c->SpuntaCambiata(Spunta);
        return true;
    }
    c->TestoCambiato(Testo);
    return true;
}

void TVistaMaskFormTest::DigitaSelezione(const QString& Testo) {
    if (!ImpostaFocus(cmSelezione, nullptr))
        return;
    Form.EditSelezione.Testo = Testo;
    // Enter: a read-only mask validates the selector, an editable one moves on.
    quint16 invio = VK_RETURN;
    Form.EditSelezioneKeyDown(invio);
    FocusSuccessivo();
}

bool ApriESalvaQuadro(int Numero, const std::function<void(TVistaMaskFormTest&)>& Copione) {
    bool salvato = false;
    TVistaMaskFormTest::Accoda([&](TMaskForm& F, TVistaMaskFormTest& V) {
        if (Copione)
            Copione(V);
        // Leaves the field before saving, so its leaving rule has run on the text typed last.
        V.Esci();
        salvato = F.SalvaMaschera(false, true);
    });
    OpenMaskByNumber(Numero);
    return salvato;
}
