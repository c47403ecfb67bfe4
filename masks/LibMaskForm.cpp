#include "masks/LibMaskForm.h"

#include "masks/LibBldMaskForm.h"

TMaskForm::TMaskForm() : FMisuraTesto(std::make_unique<TMisuraTestoFissa>()) {}

// The fields go first: they close their lookups while the panels they name still exist.
TMaskForm::~TMaskForm() {
    FMaskObjList.clear();
}

TMaskObj* TMaskForm::AggiungiMaskObj(std::unique_ptr<TMaskObj> Campo) {
    TMaskObj* c = Campo.get();
    FMaskObjList.push_back(std::move(Campo));
    if (FIndiceValido && !FIndiceIdMask.contains(c->IdMask()))
        FIndiceIdMask.insert(c->IdMask(), c);
    c->SetMaskForm(this);
    return c;
}

TMaskObj* TMaskForm::TrovaMaskObj(int IdMask) const {
    if (!FIndiceValido) {
        FIndiceIdMask.clear();
        for (const auto& c : FMaskObjList)
            if (!FIndiceIdMask.contains(c->IdMask()))
                FIndiceIdMask.insert(c->IdMask(), c.get());
        FIndiceValido = true;
    }
    return FIndiceIdMask.value(IdMask, nullptr);
}
