#pragma once

// The model print: the window in which the user ticks the sections to print, and the print of
// each return from its supply records (written by the telematic writer in its print target) into
// one PDF: the summary page first, then one page per module of each chosen section.

#include <QDialog>
#include <QString>

#include <span>

class QCheckBox;
class QLabel;
class QPushButton;

class TFormSelezioneModelli : public QDialog {
    Q_OBJECT
public:
    explicit TFormSelezioneModelli(QWidget* Parent = nullptr);

    // Opened by command 303: the print runs over a choice of returns in the batch window.
    bool E_stata_richiamata_da_menu = false;

    // "Redditi"
    QCheckBox* CheckBoxFrd;
    QCheckBox* CheckBoxRB;
    QCheckBox* CheckBoxRP;
    QCheckBox* CheckBoxRN;
    QCheckBox* CheckBoxRCCR;
    QCheckBox* CheckBoxRX;
    QCheckBox* CheckBoxRE;
    QCheckBox* CheckBoxRH;
    QCheckBox* CheckBoxRL;
    QCheckBox* CheckBoxRM;
    QCheckBox* CheckBoxRT;
    QCheckBox* CheckBoxRR;
    QCheckBox* CheckBoxRF;
    QCheckBox* CheckBoxRG;
    QCheckBox* CheckBoxRD;
    QCheckBox* CheckBoxRS;
    QCheckBox* CheckBoxRQ;
    QCheckBox* CheckBoxRU;
    QCheckBox* CheckBoxLM;
    QCheckBox* CheckBoxTR;
    QCheckBox* CheckBoxCE;
    QCheckBox* cxCheckBoxRiepilogo;
    QCheckBox* CheckBoxFamiliari;
    QCheckBox* CheckBoxScelte;
    QCheckBox* CheckBoxXSuScelte;
    QCheckBox* CheckBoxDI;
    QCheckBox* CheckBoxNR;
    QCheckBox* CheckBoxRV;
    QCheckBox* CheckBoxCP;
    // "Altri"
    QCheckBox* CheckBoxFC;
    QCheckBox* CheckBoxAC;
    QCheckBox* CheckBoxRW;
    // "IVA VO"
    QCheckBox* CheckBoxIVA_VO;

    QPushButton* Button1; // "&Seleziona Tutti"
    QPushButton* Button2; // "&Deseleziona Tutti"
    QPushButton* Button3; // "S&tampa"
    QPushButton* Button4; // "&Esci"
    QLabel* Label1;

    // Ticks every section (not "Stampa X su Scelte").
    void Button1Click();
    // Clears every box.
    void Button2Click();
    // Builds the choice and prints it; the window then closes with OK.
    void Button3Click();
    // "Stampa X su Scelte" goes with "Scelte": cleared with it, enabled only while it is ticked.
    void CheckBoxSceltePropertiesChange();
    void Label1Click();

private:
    // The section boxes, "Stampa X su Scelte" excluded.
    QList<QCheckBox*> Sezioni() const;
};

// The window while it is shown; nullptr otherwise.
extern TFormSelezioneModelli* FormSelezioneModelli;
// The last choice: codes of two or three letters, each followed by "#" ("FR#SC2#...**#").
extern QString ModelliSelezionati;

// The pages of the chosen sections, in print order: the section's code, its layout (".DPD"), its
// base page (".PDF"), and whether every module of the return gets one (else module 1 only). A page
// goes on in the further sheets "<layout>-2" on "<base>-2" and so on that the model holds.
struct TPaginaModello {
    const char* Codice;
    const char* Layout;
    const char* Base;
    bool TuttiIModuli;
};
std::span<const TPaginaModello> PagineModello();

// Shows the window; DaMenu: command 303 (a choice of returns), else the current return (998).
bool ApriSelezioneModelli(bool DaMenu);
// Whether the choice holds the code ("RB#").
bool ContieneModello(const QString& Codice);
// The print over the returns ticked in the batch window on NomeTabella; true when that window
// closed with OK. False, with nothing printed, when the writer is not available.
bool StampaModelliElenco(const QString& NomeTabella);
// The print of the current return into the documents folder, then shown; always false (the list
// of produced PDFs does not open).
bool StampaModelliCorrente();
// The batch step of one return (the current one): its document. Always 0, so that a batch goes on
// with the next return; a failure is reported with the return's key.
qint32 GeneraStampaZOV2025(const QString& Key, bool Checked, bool DocuWare);
