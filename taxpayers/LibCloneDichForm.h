#pragma once

// The window "Duplica dichiarante": every row of a taxpayer's code copied under a code that does
// not exist yet.

#include "taxpayers/LibFormManutenzione.h"

class TCloneDichForm : public TFormDueCodici {
    Q_OBJECT
public:
    explicit TCloneDichForm(QWidget* Parent = nullptr);
};

void CloneDichForm();
