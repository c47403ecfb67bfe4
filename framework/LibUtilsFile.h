#pragma once

// The framework's small system tasks: files held by other programs and the wait for them, safe
// file and folder operations with uniform error reports, registry values, documents and outside
// programs, text and ini files, folder walks, open windows, a stopwatch and the wait cursor.
//
// On this platform:
// - a file is "in use" when another open handle holds a lock on it (flock or a whole-file lock);
// - registry values live in ini files of the configuration folder: one for the machine
//   ("Registro.txt") and one per user ("Registro-" + user + ".txt"), one section per key path;
// - programs start from an argument vector, never through a shell; a command line is split into
//   arguments the way a shell would quote them, but nothing in it is interpreted.

#include "platform/Processi.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <functional>

class QImage;
class QWidget;

// ---------------------------------------------------------------------------------------------
// Files in use and deletion
// ---------------------------------------------------------------------------------------------

// The file exists and another handle holds a lock on it. A missing or unreadable file: false.
bool IsFileInUse(const QString& NomeFile);
// Asks "Riprova"/"Annulla" while the file stays in use (only while the interface is ready);
// answers whether it is still in use when the user stopped.
bool VerificaFileInUso(const QString& NomeFile, const QStringList& RigheExtra = {}, bool SoloNome = false);
// The wait window, when the file is in use and the interface is ready; whether it is still in use.
bool VerificaFileInUsoForm(const QString& NomeFile, const QStringList& RigheExtra = {});
// Shows the wait window; false when the file became free, true when the user gave up.
bool FileInUseWF(const QString& NomeFile, int Secondi = 1, const QStringList& Righe = {});
// Deletes the file, waiting for it when it is in use; true when it is gone.
bool DeleteFileConAttesa(const QString& NomeFile, int TimeOut = 0);

// ---------------------------------------------------------------------------------------------
// Safe file operations: they raise EOSError with two detail lines
// ---------------------------------------------------------------------------------------------

void SafeForceDirectories(const QString& Cartella);
void SafeDeleteFile(const QString& NomeFile);
// Attribute bits as the program stores them: 1 = read-only; the other bits are ignored here.
void SafeSetFileAttributes(const QString& NomeFile, quint32 Attributi);
void CreaCartellaSeManca(const QString& Cartella);
// Removes the folder with everything in it, sub-folders included: a link is removed as itself,
// never followed, and a file system mounted inside is not entered. The first thing that cannot be
// removed is reported, in the user's words with the system's reason; never raises.
void SafeRemoveDir(const QString& Cartella);
// The same, silently.
void CancellaCartella(const QString& Cartella);

// ---------------------------------------------------------------------------------------------
// Registry
// ---------------------------------------------------------------------------------------------

enum TChiaveRadice : quint32 {
    HKEY_CLASSES_ROOT = 0x80000000,
    HKEY_CURRENT_USER = 0x80000001,
    HKEY_LOCAL_MACHINE = 0x80000002,
};

// The ini file that holds the values of a root key ("" before the folders are set).
QString GetFileRegistro(TChiaveRadice Radice);
QString ReadRegString(TChiaveRadice Radice, const QString& Chiave, const QString& NomeValore,
                      const QString& Default, bool Vista64);
// Whether the key exists (as a section of the root's file, in the view a 32-bit program sees). A
// file that exists but cannot be read is reported under the routine's name and answers false.
bool ValueRegExists(TChiaveRadice Radice, const QString& Chiave);
// False when the value could not be stored (reported under the routine's name).
bool WriteRegString(TChiaveRadice Radice, const QString& Chiave, const QString& NomeValore,
                    const QString& Valore, bool Vista64);
bool WriteRegInteger(TChiaveRadice Radice, const QString& Chiave, const QString& NomeValore, qint32 Valore,
                     bool Vista64);

// ---------------------------------------------------------------------------------------------
// Documents and programs (show commands are accepted and ignored: the desktop decides)
// ---------------------------------------------------------------------------------------------

// "open" hands the file to the desktop's default application (an executable file is started with
// the parameters); "print" sends it to the default printer. False with the message when refused:
// an error naming what could not be opened or printed and why, or, for a file or folder that is
// there and that nothing on the desktop opens, an information naming it and its folder.
bool RunShellExecute(const QString& NomeFile, bool MostraErrori, const QString& Operazione,
                     const QString& Parametri, const QString& Cartella, int ShowCmd);
bool ApriFile(const QString& NomeFile, const QString& Parametri = {}, const QString& Cartella = {});
bool StampaFile(const QString& NomeFile);
bool ApriFileConModalita(const QString& NomeFile, int ShowCmd);
// Shows a document the program has just written and kept: when nothing on the desktop opens it,
// the message names the file and its folder (and why it was not shown), so that the user can open
// it another way. False when it was not shown.
bool ApriDocumentoSalvato(const QString& NomeFile);
// A new e-mail in the desktop's mail program, shown to the user for sending: to the address (lower
// case), with the subject ("Invio: " + the attachment's name when empty), the attachment, and the
// body lines framed by the user's e-mail text, the greeting and the confidentiality notice. It goes
// to xdg-email as an argument vector; an address that could pass for an option is left out. Without
// a mail program the user is told and the answer is false.
bool MakeEmail(const QString& Indirizzo, const QString& Oggetto, const QString& Allegato,
               const QStringList& Corpo);
// Starts the program with the parameters (split into arguments) and does not wait.
bool RunPrg(const QString& Programma, const QString& Parametri, int ShowCmd);
// Starts the command line (program and arguments); with Attendi, waits for its end and answers its
// exit code; 0 otherwise and when it cannot start (after the message).
int RunPrgExitCode(const QString& RigaComando, quint16 ShowCmd, bool Attendi);
// The command line as an argument vector: blanks separate, double quotes group, nothing else is
// special.
QStringList DividiRigaComando(const QString& RigaComando);

// ---------------------------------------------------------------------------------------------
// Text and ini files, folders
// ---------------------------------------------------------------------------------------------

// Text of a file's bytes: byte-order mark (UTF-8, UTF-16), else Windows-1252; lines joined by
// CR LF with CR LF after the last one.
QString TestoDaByte(const QByteArray& Dati);
QString ReadTextFile(const QString& NomeFile);
// Creates or empties the file for writing; raises on failure.
void RewriteFileTesto(QFile& File, const QString& NomeFile);
void CloseFileTesto(QFile& File);
// Writes one value and saves the file at once; false when it could not be saved.
bool WriteStringToIni(const QString& NomeFile, const QString& Sezione, const QString& Chiave,
                      const QString& Valore);
QString ReadStringToIni(const QString& NomeFile, const QString& Sezione, const QString& Chiave,
                        const QString& Default);
bool AppendSecondFile(const QString& NomeFileSrc, const QString& NomeFileDest);

// Called for each entry: the folder (with '/'), the entry, and the caller's two values.
using TScandisciCallBack =
    std::function<void(const QString& Cartella, const QFileInfo& Voce, qint64 Valore1, qint64 Valore2)>;
// Lists every entry of the pattern's folder; with Ricorsivo 1, sub-folders are scanned instead of
// being passed (links to folders are passed, never followed).
void ScandisciCartella(const QString& Maschera, quint8 Ricorsivo, const TScandisciCallBack& CallBack,
                       qint64 Valore1 = 0, qint64 Valore2 = 0);
// Size in bytes (64-bit), -1 when not found.
qint64 GetDimensioneFile(const QString& NomeFile);
// Every entry of the folder whose name matches one of the patterns (case ignored), whatever its
// kind, as full paths in name order: a way in lists all that the user put there, so that an entry
// it cannot read (a folder, a link to nothing or to itself, a FIFO, a file without read rights) is
// refused with its cause by CausaFileNonLeggibile, never passed over.
QStringList VociCartella(const QString& Cartella, const QStringList& Filtri);
// Why the entry cannot be read as a file, in the user's words ("è una cartella", "permesso
// negato", "è un collegamento a un file che non esiste", ...); empty when it is a regular file that
// opens for reading. Never waits: a FIFO is refused by its kind.
QString CausaFileNonLeggibile(const QString& NomeFile);
// The bytes of the file, read whole: the one way a way in reads a file it imports. Raises
// ECausaNota with the line "Impossibile leggere il file <NomeFile>: <cause>" (the cause as
// CausaFileNonLeggibile words it, or that of the read that failed), the system's words in its
// details. Never waits: a FIFO is refused by its kind.
QByteArray LeggiFileIntero(const QString& NomeFile);
// A plain file name: not empty, no folder part, no control characters and no leading dot (so
// neither "." nor ".."). A name taken from outside the program is joined to a folder only then.
bool IsNomeFileSemplice(const QString& Nome);

// ---------------------------------------------------------------------------------------------
// Windows, time and cursor
// ---------------------------------------------------------------------------------------------

// The first top-level window whose object name equals it (ignoring case); the active window for
// an empty name.
QWidget* GetFormDaNome(const QString& Nome);
bool IsFormAperta(const QWidget* Form);
void AvviaCronometro();
// "nn:ss.zzz" since AvviaCronometro; whole hours are dropped.
QString GetTempoTrascorso();
void ImpostaCursore(Qt::CursorShape Cursore);
void RipristinaCursore();
void SvuotaCodaTastiera();
void SvuotaCodaMouse();

// ---------------------------------------------------------------------------------------------
// Other
// ---------------------------------------------------------------------------------------------

// 100 / (total / part) rounded half to even; 0 when either is 0.
int PercentualeSuTotale(qint64 Totale, qint64 Parte);
// "$BBGGRR" hexadecimal or a colour name ("clRed", ...), as the program's colour numbers; -1 when
// empty or unknown.
qint32 GetColoreDaTesto(const QString& Testo);
// The whole primary screen, 24 bits per pixel.
void CatturaDesktop(QImage& Bitmap);
// The user is root or belongs to an administrators' group (sudo, wheel, admin).
bool IsUtenteAmministratore();
// GetUtenteProcesso, the account that owns a process, is declared in platform/Processi.h.
