#pragma once

#include <QDialog>

class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;

// The suggestions window: the user's free notes for the maker, kept in Suggerimenti.FileName, with
// the same actions as the message memo window.
class TSuggForm : public QDialog {
    Q_OBJECT
public:
    explicit TSuggForm(QWidget* Parent = nullptr);

    QLabel* LabelCaption; // "Testo suggerimenti"
    QPlainTextEdit* cxMemo1;
    QStatusBar* StatusBar;
    QLabel* PanelStato; // the first panel: "Modificato"
    QGroupBox* GroupAzioni;
    QPushButton* ButtonSalvaSuFile;
    QPushButton* ButtonStampa;
    QPushButton* ButtonPDF;
    QPushButton* ButtonEMail;
    QPushButton* ButtonAssistenza;

    bool Modificato = false;

    // Loads the suggestions file (when it exists) and starts unmodified.
    void Carica();
    // Writes the memo to the suggestions file; false when it cannot be written.
    bool Salva();
    // The PDF beside the suggestions file.
    static QString NomeFilePdf();

    void SalvaSuFile(); // "Salva": writes and clears the modified state
    void Stampa();
    void Pdf();
    void EMail();
    void AssistenzaOnline();

    // With unsaved changes asks whether to save: false keeps the window open.
    bool PuoChiudere();

    void done(int Risultato) override;

protected:
    void closeEvent(QCloseEvent* Evento) override;

private:
    bool FCaricamento = false;
    bool FChiusuraConfermata = false;
};

// Opens the suggestions window modally (caption "Suggerimenti") and frees it afterwards.
void ApriSuggForm();
