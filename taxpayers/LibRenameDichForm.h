#pragma once

// The window "Sostituzione dichiarante": a taxpayer's code replaced by a new one wherever it is
// stored.

#include "taxpayers/LibFormManutenzione.h"

class TRenameDichForm : public TFormDueCodici {
    Q_OBJECT
public:
    explicit TRenameDichForm(QWidget* Parent = nullptr);
};

void RenameDichForm();
