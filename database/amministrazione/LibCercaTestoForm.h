#pragma once

// "Cerca testo": counts, table by table, the rows of the current database in which any column
// matches a text, and lists the tables that hold it.

#include "database/amministrazione/LibFormAmministrazione.h"

#include <QString>

class QButtonGroup;
class QLineEdit;
class QPlainTextEdit;

// How a column's value is to match the text: the numbers of the window's radio group.
enum TModoCercaTesto { ctIniziaPer = 0, ctFiniscePer = 1, ctContiene = 2 };

// The rows of the table in which any column, read as text and without regard to case, begins
// with, ends with or contains the text (its "%" and "_" still stand for any text and any
// character). 0 for an empty table, and 0 after a report when the table cannot be searched.
int EsisteTesto(const QString& NomeTabella, const QString& Testo, TModoCercaTesto Modo);

class TCercaTestoForm : public TFormAmministrazione {
    Q_OBJECT
public:
    explicit TCercaTestoForm(QWidget* Parent = nullptr);

    QButtonGroup* RadioGroupLike; // "Inizia per" 0, "Finisce per" 1, "Contiene" 2
    QLineEdit* EditTesto;
    QPushButton* ButtonCerca;
    QPushButton* ButtonPulisci;
    QPlainTextEdit* MemoResult;

    TModoCercaTesto Modo() const;
    int EsisteTesto(const QString& NomeTabella, const QString& Testo) const;
    // Searches every table of the current database, listing in the memo those that hold the text
    // with their count of rows; whether any does.
    bool LoopEsisteTesto(const QString& Testo);
    void ButtonCercaClick();
    void ButtonPulisciClick();

private:
    void AggiungiRiga(const QString& Riga);
};

void ApriCercaTestoForm();
