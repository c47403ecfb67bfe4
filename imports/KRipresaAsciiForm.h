#pragma once

// The window "Ripresa dati da file esterno" (common menu 9600): the user names an exchange file
// and imports it. The window only copies: TRipresaAscii does the work and says the outcome.

#include "imports/KRipresaAscii.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QToolButton;

class TFormAscii : public QDialog {
    Q_OBJECT
public:
    explicit TFormAscii(QWidget* Parent = nullptr);

    QLineEdit* LMDFileOpenEdit1 = nullptr;
    QPushButton* Button1 = nullptr;
    QLabel* cxLabel1 = nullptr;
    QProgressBar* cxProgressBar1 = nullptr;

    // The ellipsis of the file field: the file picker "File ASCII".
    void LMDFileOpenEdit1PropertiesButtonClick();
    // "&Importa"; while the import runs the same button is "Interrompi", which stops the
    // computation of the returns before the next one.
    void Button1Click();

protected:
    // Not closed while an import runs: "Interrompi" stops it.
    void reject() override;

private:
    // While the import runs only "Interrompi" answers.
    void ImpostaInCorso(bool InCorso);

    QToolButton* FSfoglia = nullptr;
    TRipresaAscii FRipresa;
    bool FInCorso = false;
    bool FInterrompi = false;
};

// Opens the window modally; it is gone when this returns.
void OpenFormAscii();
