#pragma once

// The frame that the database administration windows share: a row of captioned command groups
// at the top (the window's ribbon), the window's body under it and a status bar of text panels.

#include "framework/LibEccezioni.h"
#include "platform/Risponditore.h"

#include <QDialog>
#include <QList>
#include <QString>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

class TFormAmministrazione : public QDialog {
    Q_OBJECT
public:
    TFormAmministrazione(const QString& Caption, int PannelliStato, QWidget* Parent = nullptr);

    // The text of status panel Indice (from 0).
    QString TestoStato(int Indice) const;
    void SetTestoStato(int Indice, const QString& Testo);

protected:
    // A group of the ribbon, after the ones made before; its commands go in a row.
    QGroupBox* AggiungiGruppo(const QString& Caption);
    QPushButton* AggiungiPulsante(QGroupBox* Gruppo, const QString& Caption);
    // A radio group in the group's row, its items numbered from 0 in order, Scelta chosen; then
    // the caption of the text field that follows it and that field.
    QButtonGroup* AggiungiRadioGroup(QGroupBox* Gruppo, const QStringList& Voci, int Scelta,
                                     const QString& CaptionTesto, class QLineEdit* Testo);
    // Where the window puts its own widgets.
    QVBoxLayout* Corpo() const { return FCorpo; }

private:
    class TLayoutFlusso* FRibbon;
    QVBoxLayout* FCorpo;
    QList<QLabel*> FStato;
};

// A new window of the kind shown modally, then freed; a failure is reported under NomeRoutine.
template <class TForm>
void ApriFormAmministrazione(const QString& NomeRoutine) {
    try {
        TForm Form;
        Risponditore().EseguiFinestra(Form);
    } catch (...) {
        SegnalaEccezione(NomeRoutine);
    }
}
