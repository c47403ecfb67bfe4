#pragma once

// The mask information window ("Informazioni MaskForm"): every field object of the current mask
// with its definition and state, the chosen field's control outlined on the mask, further details
// of it, and a field to jump to. It changes nothing but the outline of one control at a time.

#include "masks/LibMaskCtrls.h"

#include <QDialog>
#include <QString>
#include <QStringList>

class QLabel;
class QPlainTextEdit;
class QTreeWidget;
class TMaskForm;
class TMaskObj;

// The name of an input type as the mask's information shows it ("NONE", "STRINGA", ...); empty
// for a value that has none.
QString NomeTipoInputMaschera(int TipoInput);
// The SQL column type of a definition's type letter ("varchar", "decimal(15,5)", ...; "Unknown"
// for a letter of no type).
QString TipoCampoSQL(QChar Lettera);
// "Visibile" or "Nascosto", followed by "-Sola lettura", "-Disabilitato" and "-Obbligatorio" as
// they apply.
QString StatoCampo(const TMaskObj& Campo);
// The lines of a field's link to the central registry: the flag and, when linked, the registry
// columns and the fields they fill (each followed by an empty line when Spaziate).
QStringList RigheLinkAnagrafica(const TMaskObj& Campo, bool Spaziate);

class TInfoMaskForm : public QDialog {
    Q_OBJECT
public:
    explicit TInfoMaskForm(TMaskForm& Form, QWidget* Parent = nullptr);
    ~TInfoMaskForm() override;

    QLabel* LabelIdRes;
    QLabel* LabelNomeFileRes;
    QLabel* LabelNomeTabella;
    QTreeWidget* TreeListInfo;
    QPlainTextEdit* MemoInfo;

    // The field chosen by a double click; 0 until then.
    int ExitIdMask = 0;
    // The field outlined now.
    int CurrIdMask = 0;

    // Fills the list (on the window's private message 1130, once it shows).
    void LoadInfo();
    void done(int Risultato) override;

protected:
    void showEvent(QShowEvent* Evento) override;

private:
    void RigaCambiata();
    void ShowExtraInfo(const TMaskObj& Campo);
    // Gives the outlined control its own border back.
    void RipristinaBordo();
    TMaskObj* CampoDellaRiga() const;

    TMaskForm& FForm;
    TColore OldBorderColor = -1;
    bool FCaricata = false;
};

// Shows the window on the current mask and answers the IdMask chosen: 0 when closed without a
// choice, -1 on a failure (reported under "OpenInfoMaskForm").
int OpenInfoMaskForm();
