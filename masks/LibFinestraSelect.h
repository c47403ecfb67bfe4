#pragma once

// The window of the multi-select grid: it shows a TSelectForm and hands it the user's ticks,
// searches and commands.

#include "masks/LibSelectForm.h"

#include <QDialog>
#include <QList>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TFinestraSelect : public QDialog, public TVistaSelectForm {
    Q_OBJECT
public:
    explicit TFinestraSelect(TSelectForm& Form, QWidget* Parent = nullptr);
    ~TFinestraSelect() override;

    TSelectForm& Form() const { return FForm; }

    QPushButton* ButtonSelezionaTutti;
    QPushButton* ButtonDeselezionaTutti;
    QComboBox* EditColonna;
    QLineEdit* EditTesto;
    QPushButton* ButtonConferma;
    QPushButton* ButtonAnnulla;
    QGroupBox* GroupBoxHeader;
    QLabel* LabelHeader;
    QLabel* LabelSubHeader;
    TTabellaDataSet* Grid;
    QList<QLabel*> StatusBar; // three panels

    // TVistaSelectForm
    void RigheCambiate() override;
    void SpunteCambiate() override;
    void StatusBarCambiata() override;

protected:
    void showEvent(QShowEvent* Evento) override;

private:
    TSelectForm& FForm;
    TModelloDataSet* FModello;
};
