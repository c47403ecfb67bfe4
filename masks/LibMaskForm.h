#pragma once

// The data-entry mask of one table definition, without its window: what the layout builder
// makes of the definition and its .msk layout (sections, labels, rules, field objects) and what
// every other part of the engine reads. A window shows it; recalculation uses it as it is.

#include "masks/LibMaskCtrls.h"
#include "masks/LibMaskObjs.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class TProgressForm;

class TMaskForm {
public:
    TMaskForm();
    ~TMaskForm();
    TMaskForm(const TMaskForm&) = delete;
    TMaskForm& operator=(const TMaskForm&) = delete;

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
    TMaskObj* TrovaMaskObj(int IdMask) const;
    // A field's number changed: the lookup is rebuilt on its next use.
    void IdMaskCambiati() { FIndiceValido = false; }

    // What the build met that is no error of the layout but is not as its author meant
    // (a field reached by two markers).
    QStringList AvvisiLayout;

    const TMisuraTesto& MisuraTesto() const { return *FMisuraTesto; }
    void ImpostaMisuraTesto(std::unique_ptr<TMisuraTesto> Misura) { FMisuraTesto = std::move(Misura); }

private:
    std::vector<std::unique_ptr<TMaskObj>> FMaskObjList;
    mutable QHash<int, TMaskObj*> FIndiceIdMask;
    mutable bool FIndiceValido = true;
    std::unique_ptr<TMisuraTesto> FMisuraTesto;
};
