#pragma once

// The window that ends a batch of prints, "Stampa dei file PDF": one row per produced PDF (tax
// code, surname, first name, file), from which the checked files are viewed, printed (each n
// times, or merged into one file first, each completed to an even page count for a double-sided
// printer), merged and viewed, mailed to the taxpayer, and their folder opened. TElencoPdf holds
// the rows and runs the work without widgets; TPrnPDFForm only shows it.

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTreeWidget;
class QTreeWidgetItem;

struct TRigaPdf {
    bool Stampa = true;
    QString CodiceFiscale;
    QString Cognome;
    QString Nome;
    QString File;
};

// The printers as the list reaches them: the default one's name (empty when there is none) and
// whether it prints on both sides. The desktop's printers unless replaced (tests).
struct TStampanti {
    std::function<QString()> Predefinita;
    std::function<bool()> FronteRetro;
};
TStampanti StampantiDelSistema();

// Sends the file to the printer through "lp -d <printer> -- <file>" (an argument vector, no
// shell) and reads its exit status; false after a message naming the file and lp's own words.
bool StampaFileSuStampante(const QString& Stampante, const QString& NomeFile);

// Completes the file with a blank page the size of its last one when its page count is odd, saving
// it over itself; false (logged) when it cannot be read or saved.
bool AggiungiPaginaVuotaFronteRetro(const QString& NomeFile);

class TElencoPdf : public QObject {
    Q_OBJECT
public:
    explicit TElencoPdf(TStampanti Stampanti = StampantiDelSistema(), QObject* Parent = nullptr);
    ~TElencoPdf() override;

    // Reads the list file (Windows-1252, one "code|surname|name|path" line per file; a line
    // without "|" is a path). A line whose path is missing stops the reading with "Formato del
    // file non valido" and the list's name: the rows read before it stay. False then, and when the
    // file cannot be read.
    bool CaricaListaFilePDF(const QString& NomeFile);

    const QList<TRigaPdf>& Righe() const { return FRighe; }
    void ImpostaStampa(int Riga, bool Valore);
    void ImpostaSelezioneTutti(bool Valore);
    int Totale() const { return int(FRighe.size()); }
    int Selezionati() const;
    // "Totale: n" and "Selezionati: n", as the status bar shows them.
    QString TestoTotale() const;
    QString TestoSelezionati() const;

    int Copie = 1; // 1 to 99
    bool CreaPdfUnico = true;
    // The file goes to the desktop's PDF viewer, whose print dialog offers the printer's options.
    bool OpzioniStampa = false;

    // "Nessuna stampante trovata" when there is none.
    QString NomeStampante() const;
    // "Stampante predefinita(modalità fronte/retro): " or "Stampante predefinita: " + name.
    QString GetDescrizioneStampantePredefinita() const;
    // "FilePDFUnico_ddmmyyyy_hhnnss.pdf" in the temporary folder, at the program's clock.
    QString GetNomeFilePDFUnico() const;

    // The checked files, each Copie times, merged into one file; its name, empty when it could not
    // be made (said or logged). With a double-sided printer each file goes in as a copy with an
    // even page count, made in a folder of this run and gone after the merge.
    QString CreaPDFUnico();
    // Merges and opens the merged file.
    bool VisualizzaPDFUnico();
    // Prints the checked files: merged once, or each file Copie times in row order, stopping at
    // the first request that fails. False when nothing or not everything was printed.
    bool Stampa();
    bool StampaFileUnico();
    bool StampaFileSingoli();
    // A new e-mail to the registry address of the row's taxpayer, with the row's file attached.
    bool CreaEMail(int Riga);

    // What the header shows: the title line, and whether work runs (its picture).
    QString Intestazione() const { return FIntestazione; }
    bool InCorso() const { return FInCorso; }

Q_SIGNALS:
    // Progress of a merge or print: the percentage over the rows and the line of the status bar.
    void Avanzamento(int Percentuale, const QString& Testo);
    // The row being worked on, to show it.
    void RigaCorrente(int Riga);
    // Header, counters or checks changed.
    void Cambiato();

private:
    QString FileDaUnire(int Riga, const QString& CartellaCorsa, bool FronteRetro);
    void ImpostaIntestazione(const QString& Testo, bool InCorso);
    void FineLavoro(const QString& Stampante);

    TStampanti FStampanti;
    QList<TRigaPdf> FRighe;
    QString FIntestazione = QStringLiteral("Lista File PDF");
    bool FInCorso = false;
};

class TPrnPDFForm : public QDialog {
    Q_OBJECT
public:
    explicit TPrnPDFForm(TElencoPdf& Elenco, const QString& FileInfo, QWidget* Parent = nullptr);

    QString FileInfo;
    QLabel* LabelHeader;
    QLabel* LabelHeaderDescr;
    QTreeWidget* ListaFile;
    QPushButton* ButtonSelTutti;
    QPushButton* ButtonDeselTutti;
    QCheckBox* CheckBoxMerge;
    QCheckBox* CheckBoxSelStampante;
    QSpinBox* SpinCopie;
    QPushButton* ButtonStampa;
    QPushButton* ButtonViewPDF;
    QPushButton* ButtonViewPDFUnico;
    QPushButton* ButtonCreaEMail;
    QPushButton* ButtonApriCartella;
    QLabel* PannelloTotale;
    QLabel* PannelloSelezionati;
    QLabel* PannelloStampa;
    QProgressBar* BarraAvanzamento;

    // Loads the list into the rows (as the window does once shown).
    void CaricaLista();

private:
    void MostraRighe();
    void AggiornaContatori();
    void AggiornaIntestazione();
    void FocusCambiato();
    void MostraAvanzamento(bool Visibile);
    int RigaFocalizzata() const;
    void VisualizzaPDFSelezionato();
    void ApriCartella();

    TElencoPdf& FElenco;
    bool FAggiornando = false;
};

// The list window on the list file: false with "File non trovato: " + name when it is missing.
bool ApriElencoPdf(const QString& NomeFileLista);
