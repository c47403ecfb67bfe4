#pragma once

// Small desktop services: the main window's status bar and the placement of windows under its
// ribbon, folder and file pickers, the input dialog, the notes window, starting, waiting for and
// ending other programs, file dates and lists, whole-file reads and writes, ZIP extraction, the
// model's instruction PDFs, the clipboard and the default printer, the compact date-time stamp,
// parcel and building identifiers and the application list.
//
// The main window is the top-level QMainWindow named "MainForm": its menu widget is the ribbon,
// its status bar ("StatusBarMain") holds the panels as QLabel children in order, and its QLabel
// "LabelHeader" is the header. Windows of other programs cannot be reached on this platform: the
// window routines work on this program's own windows.

#include "framework/LibGlobals.h"

#include <QDateTime>
#include <QDialog>
#include <QString>
#include <QStringList>
#include <memory>

class QAbstractItemView;
class QPlainTextEdit;
class QLabel;
class QComboBox;
class QMainWindow;
class QWidget;
class TIniFile;

// ---------------------------------------------------------------------------------------------
// Main window and windows
// ---------------------------------------------------------------------------------------------

QMainWindow* GetMainForm();
void SetTextStatusBar(int Index, const QString& Testo, int Larghezza = 0, int ImageIndex = -1);
void AdattaFormAMainForm(QWidget* Form, bool AdattaAltezza, bool AdattaLarghezza);
QString GetIntestazioneMainForm();
void PortaInPrimoPiano(QWidget* Wnd);
// Centred horizontally, top at one third of the free height of the screen of the active window.
void CentraFinestra(QWidget* Wnd);
QString GetClasseFinestra(const QWidget* Wnd);
QString GetNomeExeDaFinestra(const QWidget* Wnd);
// The first top-level window whose title contains Titolo (and whose class is Classe, when given);
// up to Tentativi passes 100 ms apart.
QWidget* CercaFinestra(const QString& Titolo, int Tentativi, const QString& Classe = {});
QWidget* CercaFinestraDaExe(const QString& NomeExe);
int GetDPIVideo();
int GetAltezzaCarattereIcone();

// ---------------------------------------------------------------------------------------------
// Pickers and dialogs
// ---------------------------------------------------------------------------------------------

// The chosen folder with one trailing '/'; empty when cancelled or missing.
QString GetSelDirectory(const QString& Cartella, const QString& Titolo);
QString GetSelFile(const QString& Titolo);
QString GetSelFileFilter(const QString& Filtro, const QString& Titolo, const QString& CartellaIniziale);

// The input dialog: an editable line (a drop-down of Voci when given) and one button per code
// (0 "&Si" 6, 1 "&No" 7, 2 "&OK" 1, 3 "&Annulla" 2, 4 "A&bort" 3, 5 "&Riprova" 4, 6 "&Ignora" 5,
// 7 "&Tutti" 12, 8 "No a tutti" 13, 9 "Si a tutti" 14). Answers the pressed button's result (0
// when closed otherwise); Testo receives the input only when a button was pressed.
int ViewInputMessaggio(const QString& Contenuto, const QString& Titolo, QString& Testo, quint8 TipoInput,
                       const QStringList& Voci, quint8 Tipo, const QList<int>& Pulsanti, int PulsanteDefault,
                       const QStringList& Didascalie, const QString& Piede);

class TInputMessaggioForm : public QDialog {
    Q_OBJECT
public:
    explicit TInputMessaggioForm(QWidget* Parent = nullptr);
    QLabel* LabelIstruzione;
    QLabel* LabelContenuto;
    QComboBox* EditInput;
    QLabel* LabelPiede;
    QList<class QPushButton*> Pulsanti; // in order; each closes the dialog with its result
};

// The notes window ("Appunti").
class TNoteForm : public QDialog {
    Q_OBJECT
public:
    explicit TNoteForm(QWidget* Parent = nullptr);
    QPlainTextEdit* MemoDich;
};
// Opens the notes window on the text and answers the memo's text when it closes.
QString OpenNoteForm(const QString& Testo);

// ---------------------------------------------------------------------------------------------
// Programs and processes
// ---------------------------------------------------------------------------------------------

// Starts the program with the parameters in its own folder and waits up to Millisecondi for its
// end; false with a message when it cannot start or does not end in time (it keeps running).
bool RunPrgAndWait(const QString& NomeFile, const QString& Parametri, int Millisecondi, int ShowWindow);
// Opens the file with its default program and waits for that program's end.
bool ShellExecuteAndWait(QWidget* Wnd, const QString& NomeFile, const QString& Parametri, int ShowCmd);
// Ends the running processes of that executable name that belong to this user (asked to close,
// then forced); true when none runs or all ended. Other users' processes are never touched.
bool TerminaProgramma(const QString& NomeExe);
bool IsProgrammaAttivo(const QString& NomeExe);
// Processes of this user with that executable name (ignoring case).
int GetNumeroProcessi(const QString& NomeExe);
// The program registered for the file's extension ("Shell/Open/Command" of its class).
QString GetProgrammaAssociato(const QString& NomeFile);

// ---------------------------------------------------------------------------------------------
// Files
// ---------------------------------------------------------------------------------------------

bool GetInfoBuild(const QString& NomeFile, TBuildWord& Build);
// Last-write time in local time; invalid on failure (reported).
QDateTime GetDataUltimaModifica(const QString& NomeFile);
// Last modification; invalid when the file does not exist.
QDateTime GetDataFile(const QString& NomeFile);
// Full paths of every entry matching "folder/wildcard", whatever its kind (VociCartella): a
// caller that reads them refuses one that cannot be read as a file by its cause.
QStringList GetListaFile(const QString& Maschera);
// The bytes into the file unless it stays in use.
bool AnsiStringToFile(const QString& NomeFile, const QByteArray& Dati);
QByteArray FileToAnsiString(const QString& NomeFile);
void SetMemIniFile(TIniFile* IniFile, const QString& Testo);
// Creates the folder and extracts every entry of the archive into it; entries that would land
// outside the folder are refused.
bool DecomprimiFile(const QString& NomeFileZip, const QString& Cartella);

// ---------------------------------------------------------------------------------------------
// Documents and printers
// ---------------------------------------------------------------------------------------------

QString GetFileIstruzioniPdf(quint8 Indice);
// Whether a table or tree view hides its column Colonna (no other view hides one).
bool ColonnaNascosta(const QAbstractItemView* Vista, int Colonna);
// Exports the rows of a grid or tree list (every level expanded, hidden columns left out) to a
// workbook the user names, offering to open it: every row, or only the selected ones. Workbooks
// are written in the XLSX format: the default name is "Esporta.xlsx".
void EsprtaInXLS(QAbstractItemView* Vista, const QString& NomeFile = {}, bool TutteLeRighe = true);
// The role under which a model gives a cell's value for an export as it is stored: numbers as
// numbers, dates as dates. A model without it is exported as it is shown.
inline constexpr int RuoloValoreEsportato = Qt::UserRole + 0x45;
// The export itself: column captions, then one row per model row (or per selected row); false
// with the reason. Amounts (numbers with decimals) carry the amount format "#.##0,00", whole
// numbers none, dates the date format: the workbook computes with them.
bool EsportaVistaInXLSX(const QAbstractItemView* Vista, const QString& NomeFile, QString& Errore,
                        bool TutteLeRighe = true);
QString GetFilePdfAggiuntivo(quint8 Indice);
void CopiaTestoNegliAppunti(const QString& Testo);
QString GetStampantePredefinita(const QString& Default);
bool IsDuplexSupportato();
bool IsStampaFronteRetro();

// ---------------------------------------------------------------------------------------------
// Data and identifiers
// ---------------------------------------------------------------------------------------------

// yyyymmddhhnnss, with zzz appended on request.
QString FormattaDataOraCompatta(bool ConMillisecondi, const QDateTime& DataOra);
// "TE" / "FB" and 7 digits 0 to 8; never the same identifier twice in one run.
QString GeneraIdTerreno();
QString GeneraIdFabbricato();
int GetIndiceApplicazione(const QString& Sigla);
int GetIndiceApplicazioneDaId(int Numero);
int GetIdApplicazione(const QString& Sigla);
int GetIdApplicazioneCaf(const QString& Sigla);
void RegistraCodiciPrg(const QStringList& Codici);
void AggiornaTabelleDaInternet();
