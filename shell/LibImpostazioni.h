#pragma once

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

class TDataSet;
struct TDBParams;

inline constexpr const char* TabellaImpostazioni = "tbl_impostazioni_2025";
inline constexpr const char* TabellaImpostazioniAnnoPrecedente = "tbl_impostazioni_2024";

// Scope numbers and the key1 text of each.
enum TScopoImpostazione : quint8 {
    siGlobale = 0,
    siUtente = 1,
    siApplicazione = 2,
    siApplicazioneUtente = 3
};

// The most recent taxpayers kept in the settings.
inline constexpr int MaxDocumentiRecenti = 30;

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
// applies (UtenteServerPredefinito, PasswordServerPredefinita).
bool CaricaParametriDatabase(TDBParams& Params);
bool SalvaParametriDatabase(const TDBParams& Params);
// The default login, from the machine's settings "Software\Quorvane\Database":
// "UtentePredefinito" (default "sa") and "PasswordPredefinita" (default the environment variable
// ZOV_PASSWORD_SERVER_PREDEFINITA, else empty: the program carries no password of its own).
QString UtenteServerPredefinito();
QString PasswordServerPredefinita();

// Creates this year's settings file from last year's when it does not exist.
bool CaricaImpostazioniDaDiscoAnnoPrecedente();
// The carry-over, then the workstation options.
bool CaricaImpostazioniDaDisco();
bool SalvaImpostazioniSuDisco();
