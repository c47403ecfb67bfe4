#pragma once

// The revenue agency's control modules, below the database: the management file on the update
// server, the agency's two lists (the control modules and the index of published versions) and
// their lines, and the checks of a downloaded module.
//
// List files hold one record per line, "{" to "}", of comma-separated "key:value" items; the
// characters " [ ] { } are dropped first, so a value may hold no comma.

#include "platform/IniFile.h"

#include <QString>
#include <QStringList>

// The settings of the modules' run on this workstation: the Java program (empty: JAVA_HOME, then
// the search path), the folder of their jars (empty: PrgConf.Dirs.ControlliTelematici) and the
// longest a module may take, in minutes.
struct TImpostazioniControlliTelematici {
    QString PercorsoJava;
    QString PathControlliTelematici;
    qint32 TempoMassimoControlli = 10;
};
TImpostazioniControlliTelematici& ImpostazioniControlliTelematici();

// One line of the list of control modules.
struct TRecordControllo {
    QString CodiceFornitura;
    QString Descrizione;
    QString Link1;
    QString Link2;
    QString MainControllo;
    QString MainDiagnostico;
    QString NomeFileJar1;
    QString NomeFileJar2;
};

// One line of the index of published versions; dates "yyyymmdd", the time its digits only.
struct TRecordIndice {
    QString CodiceFornitura;
    QString DataPubblicazione;
    QString OraPubblicazione;
    QString Link1;
    QString Link2;
    QString Versione;
    QString DataVersione;
    QString NomeFileJar1;
    QString NomeFileJar2;
};

// The management file on the update server, and what it names.
inline constexpr const char* PercorsoGestioneControlli = "/uptxt/GestioneControlliTelematici.txt";
inline constexpr const char* NomeFileGestioneControlli = "GestioneControlliTelematici.txt";
// The management file's address; empty when no update server is configured.
QString IndirizzoGestioneControlli();
QString LinkControlli(const TIniFile& Gestione);
QString LinkIndice(const TIniFile& Gestione);
// The supply codes listed under "ControlliDaEscludere" (the key names).
QStringList ControlliDaEscludere(const TIniFile& Gestione);
bool ControlloEscluso(const QString& Codice, const QStringList& DaEscludere);
// The SHA-256 published for a module file (section "SHA256", key the file name); empty when none.
QString SHA256Controllo(const TIniFile& Gestione, const QString& NomeFileJar);

// The folder of the modules' jars (with '/'): the setting PathControlliTelematici, else
// PrgConf.Dirs.ControlliTelematici. The update installs them there and the control run looks for
// them there.
QString CartellaControlliTelematici();
// What a user without control modules is told to do: the command that downloads them, who sets
// the update server when none is set, and the folder where the modules are looked for.
QStringList RigheComeOttenereControlli();

// Where a list of that address is kept: the control-modules folder, the address's file name with
// the extension ".txt". Empty when the address ends in no plain file name.
QString NomeFileElenco(const QString& Link);
// The path of a module file in the control-modules folder; empty for a name that is not plain.
QString PercorsoControllo(const QString& NomeFileJar);
// The two names of a catalogue's "nomejar" ("a.jar" or "a.jar;b.jar"), empty ones left out.
QStringList NomiJar(const QString& NomeJar);
// "a.jar", or "a.jar;b.jar" when the second is not empty.
QString UnisciNomiJar(const QString& Jar1, const QString& Jar2);

// The file exists and begins with "PK" (a zip archive). A file that cannot be read shows the
// message "CheckValidFileJar"; an empty one answers false silently.
bool CheckValidFileJar(const QString& NomeFile);
// Every line begins with "{" and ends with "}"; an empty list is valid.
bool VerificaFileElenco(const QStringList& Elenco);
// The line's record; true when it is usable (code, description and first address; a first
// address that ends in no plain file name makes it unusable).
bool LeggiRecordControllo(const QString& Riga, TRecordControllo& Record);
// Likewise for the index (code, publication date and time, first address).
bool LeggiRecordIndice(const QString& Riga, TRecordIndice& Record);
// A date of the index as "yyyymmdd": "d/m/yyyy" read as a date, digits without "/" taken as
// ddmmyyyy; empty when a date with "/" does not read.
QString NormalizzaDataIndice(const QString& Testo);
// The first usable line with that code (ignoring case). When none has it, the record is empty.
bool CercaRecordIndice(const QString& Codice, const QStringList& Indice, TRecordIndice& Record);
bool GetRecordControllo(const QString& Codice, const QStringList& Elenco, TRecordControllo& Record);
