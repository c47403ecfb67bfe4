#pragma once

#include <QDialog>
#include <QStringList>

class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// The message memo window: a long message (an exception report, a list of check results) in a
// read-only memo, with actions to print it, save it to a text file, turn it into a PDF or reach
// the remote-assistance page, and "Chiudi", the default button.
class TMsgMemoForm : public QDialog {
    Q_OBJECT
public:
    explicit TMsgMemoForm(QWidget* Parent = nullptr);

    QLabel* LabelHeader;
    QPlainTextEdit* cxMemo1;
    QGroupBox* GroupAzioni; // "Azioni"
    QPushButton* ButtonStampa;
    QPushButton* ButtonSalva;
    QPushButton* ButtonPDF;
    QPushButton* ButtonEMail;
    QPushButton* ButtonAssitenzaOnline;
    QPushButton* ButtonChiudi;

    QStringList Righe() const;

    // Dirs.Temp + "Messaggio.pdf" and Dirs.Temp + "Errore.txt".
    static QString NomeFilePdf();
    static QString NomeFileTesto();

    // Writes the PDF of the memo (an old file is replaced); false when it cannot be created.
    bool CreaPdf() const;
    // Writes the memo's lines to the temporary text file; false when it cannot be written.
    bool ScriviFileTesto() const;

    void Stampa();
    void Pdf();
    void SalvaSuFile();
    void EMail();
    void AssistenzaOnline();

protected:
    void showEvent(QShowEvent* Evento) override;
    void changeEvent(QEvent* Evento) override;
};

// Shows the lines (joined with CR LF) in the memo window, with the program title as caption and
// Intestazione as header, in "Courier New" when asked. Before the interface is ready or after the
// message loop has ended, a plain warning box shows the same text with Intestazione as caption.
void ViewMsgMemo(const QStringList& Righe, const QString& Intestazione, bool CourierNew = false);
// Nothing for a null list; otherwise ViewMsgMemo with its lines.
void ViewMsgMemoList(const QStringList* Lista, const QString& Intestazione, bool CourierNew = false);

// Writes the lines as a Windows-1252 text file with CR LF line ends, replacing an old file. On
// failure the system's reason goes to Errore (when given).
bool ScriviRigheFileTesto(const QStringList& Righe, const QString& NomeFile, QString* Errore = nullptr);
// Reads the lines of such a file; empty when it is missing.
QStringList LeggiRigheFileTesto(const QString& NomeFile);
