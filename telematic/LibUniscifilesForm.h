#pragma once

// The window "Unione files telematici": the two supplies to join ("File d'origine:") and the
// result ("File finale:"), each typed or chosen with its browse button. "&Ok" acts only while the
// three names are given.

#include <QDialog>

class QLineEdit;
class QPushButton;

class TaduniscifilesForm : public QDialog {
    Q_OBJECT
public:
    explicit TaduniscifilesForm(QWidget* Parent = nullptr);

    QLineEdit* LMDFileOpenEdit1;
    QLineEdit* LMDFileOpenEdit2;
    QLineEdit* LMDFileOpenEdit3;
    QPushButton* ButtonOk;
    QPushButton* ButtonAnnulla;

    QString NomeFile1() const;
    QString NomeFile2() const;
    QString NomeFinale() const;

private:
    void Sfoglia(QLineEdit* Campo);
    void AggiornaOk();
};
