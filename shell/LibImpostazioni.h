#pragma once

#include <optional>

// The settings store. The program's options live in two places and are copied into
// PrgConf.Impostazioni, where every other unit reads them:
//  - the settings table of the shared database, one row per setting, in four scopes: the office
//    ("globale"), one user ("utente"), this return model ("applicazione") and one user in this
//    model ("applicazione_utente"); user names and keys that differ only in case share a row;
//  - the yearly settings file of the workstation (ini text): the server login (section
//    "Database") and two workstation options (section "Globale"). The file is readable by its
//    owner alone; the password is in it only when the user chose to save it, scrambled.
// Both are carried over from the previous year once. Every read or write of the settings file
// happens while this process holds the semaphore file.

#include <QString>
#include <QVariant>
#include <functional>
#include <vector>

class TDataSet;
struct TDBParams;

inline constexpr const char* TabellaImpostazioni = "tbl_impostazioni_2025";
inline constexpr const char* TabellaImpostazioniAnnoPrecedente = "tbl_impostazioni_2024";

// Where a setting is kept: the four scopes of the settings table (their numbers and key1 texts),
// the section "Globale" of the workstation's settings file, or memory alone (back to its default
// at each start).
enum TScopoImpostazione : quint8 {
    siGlobale = 0,
    siUtente = 1,
    siApplicazione = 2,
    siApplicazioneUtente = 3,
    siFileImpostazioni = 4,
    siMemoria = 5,
    // The machine's settings (Registro.txt, HKEY_LOCAL_MACHINE), read and written there at each
    // use, never copied into PrgConf: what the window saves is what the next service call reads.
    siRegistro = 6
};

// The machine's settings of the IMU rates service (Registro.txt).
inline constexpr const char* ChiaveServizioAliquoteImu = "Software\\Quorvane\\ServiziOnline\\AliquoteImu";

// The most recent taxpayers kept in the settings.
inline constexpr int MaxDocumentiRecenti = 30;

// ---------------------------------------------------------------------------------------------
// The settings, each declared once
//
// A declaration says where a setting is stored, under which name, of which kind, its default,
// which field of PrgConf holds it and how the settings window shows it. Loading, saving and the
// window's controls all come from the declarations: a new setting is one more declaration.

// The kinds of value: a flag (stored "True"/"False", "1"/"0" in the settings file), an integer,
// a text, or a list of texts (stored under the name followed by 1, 2, ... up to MassimoVoci).
enum class TTipoImpostazione : quint8 { Flag, Intero, Testo, Elenco };

// How the settings window shows a setting: a check box, two radio buttons (the setting true and
// false), a spin editor, a one-line editor, a read-only folder editor, a memo or a date editor.
enum class TFormaControllo : quint8 { Nessuno, Casella, Scelta, Numero, Riga, Cartella, Memo, Data };

struct TControlloImpostazione {
    TFormaControllo Forma = TFormaControllo::Nessuno;
    // The page or group of the window (its object name) and the control's place in its grid: the
    // caption's label (unless a check box or radio button carries it), the control over Colonne
    // columns, the label after it. A memo goes under its caption; the radio button of "false"
    // under that of "true".
    QString Contenitore{};
    int Riga = 0;
    int Colonna = 0;
    int Colonne = 1;
    QString Nome{}; // the control's object name
    QString Didascalia{};
    QString Dopo{};
    QString NomeFalso{}; // Scelta: the radio button of "false"
    QString DidascaliaFalso{};
    int Minimo = 0; // Numero: the range
    int Massimo = 0;
    QString Suggerimento{};
    // The check box or radio button (object name) whose tick enables the control and its labels.
    QString AbilitataDa{};
    // Shown, never changed by the window.
    bool SoloLettura = false;
    // A change reaches the setting at once, not only when the window is saved.
    bool Immediata = false;
    // A password: the one-line editor shows dots, never the text.
    bool Segreto = false;
};

struct TImpostazione {
    TScopoImpostazione Scopo{};
    QString Identificativo{}; // the row's "identificativo", the file's key
    TTipoImpostazione Tipo{};
    QVariant Predefinito{}; // taken when the stored value is missing, empty or not of the kind
    // The setting's value in PrgConf, and how a value read (or chosen in the window) gets there.
    std::function<QVariant()> Valore{};
    std::function<void(const QVariant&)> Imposta{};
    // The value as stored, when it differs from the value in memory.
    std::function<QVariant(const QVariant&)> InArchivio{};
    TControlloImpostazione Controllo{};
    int MassimoVoci = 0; // Elenco
};

// Every setting, in the order in which each scope loads and saves them.
const std::vector<TImpostazione>& Impostazioni();
// The value of a stored text: a text that does not read as the setting's kind gives its default.
QVariant ValoreImpostazione(const TImpostazione& Impostazione, const QString& Testo);

// Moves the dataset (the settings table or a query over it) to the setting's row, matching the
// scope's key columns without regard to case; false when there is none.
bool TrovaImpostazione(TDataSet* DataSet, quint8 Scopo, const QString& Nome);
// The setting's value, or Default when the row is missing or its value is empty.
QVariant LeggiImpostazione(TDataSet* Query, quint8 Scopo, const QString& Nome, const QVariant& Default);
// Edits the setting's row, or appends one, and posts it. Flags are stored "True"/"False".
void ScriviImpostazione(TDataSet* Tabella, quint8 Scopo, const QString& Nome, const QVariant& Valore);

// Copies last year's rows into an empty settings table (once); true also when there is nothing
// to copy.
bool CaricaImpostazioniAnnoPrecedente();

// Fill the fields of one scope from a query over the settings table, with the defaults.
void CaricaImpostazioniGlobale(TDataSet* Query);
void CaricaImpostazioniUtente(TDataSet* Query);
void CaricaImpostazioniApplicazione(TDataSet* Query);
void CaricaImpostazioniApplicazioneUtente(TDataSet* Query);
// Write the keys of one scope into the settings table open for writing.
void SalvaImpostazioniGlobale(TDataSet* Tabella);
void SalvaImpostazioniUtente(TDataSet* Tabella);
void SalvaImpostazioniApplicazione(TDataSet* Tabella);
void SalvaImpostazioniApplicazioneUtente(TDataSet* Tabella);

// The settings table exists in the current database.
bool EsisteTabellaImpostazioni();

// Load and save every scope; false (without a message) when the settings table is missing.
bool CaricaImpostazioni();
bool SalvaImpostazioni();

// The server login of the settings file. Without a login set by the user the default login
// applies (UtenteServerPredefinito, PasswordServerPredefinita). The settings file is the office's,
// read by every user who reaches its folder: a saved password is kept in the user's own registry
// file (readable by its owner alone, key "Software\Quorvane\Database") with the server and the
// login it was saved for, and given only to them. A saved password that cannot be read back is
// left empty.
bool CaricaParametriDatabase(TDBParams& Params);
bool SalvaParametriDatabase(const TDBParams& Params);
// The user has a saved password of the settings' login that cannot be read back (false too when
// the file cannot be read: the connection then says why it fails).
bool PasswordSalvataIlleggibile();
// A saved password as it is stored, and back: the scrambled bytes, two upper-case hexadecimal
// digits each. Nothing when the stored text gives no password a user could have typed.
QString PasswordSalvata(const QString& Password);
std::optional<QString> PasswordDaSalvata(const QString& Salvata);
// The default login, from the machine's settings "Software\Quorvane\Database":
// "UtentePredefinito" (default the name the server's engine assumes, as its own clients do: on
// PostgreSQL the user of the operating system; "sa" where the engine asks for no login) and
// "PasswordPredefinita" (default the environment variable ZOV_PASSWORD_SERVER_PREDEFINITA, else
// empty: the program carries no password of its own).
QString UtenteServerPredefinito(const QString& Server);
QString PasswordServerPredefinita();

// Creates this year's settings file from last year's when it does not exist.
bool CaricaImpostazioniDaDiscoAnnoPrecedente();
// The carry-over, then the workstation options. A file that cannot be read as settings is first
// kept aside under a dated name, with a message, and the start goes on with defaults; one this
// user may not read (another user's) is left as it is and the start stops, saying whose it is
// and what to do. Whether the
// workstation is a developer's (PrgConf.Impostazioni.SuDisco.Sviluppatore) comes from the machine's
// settings, PostazioneSviluppatore, not from this file.
bool CaricaImpostazioniDaDisco();
// The machine's registry file ("Registro.txt" of the configuration folder), key
// "Software\Quorvane\Sviluppo", value "Sviluppatore" = 1; off when it is missing.
bool PostazioneSviluppatore();
bool SalvaImpostazioniSuDisco();
