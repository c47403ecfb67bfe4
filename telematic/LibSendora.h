#pragma once

// The link to the sending product: the user's credentials, the login, a supply handed to it from
// the register or right after a clean control run, the sending dates it knows brought back into
// the register, and the receipts it downloads read from its archive. Every call goes through
// ProdottoInvio(), so tests drive a double.

#include <QDate>
#include <QString>
#include <QStringList>

// The supply type the product expects for a model code; empty for a code it is not told.
QString TipoFornituraSendora(const QString& Modello);
// The pieces of Testo between ";", the piece after the last ";" included.
QStringList SplitPuntoEVirgola(const QString& Testo);

// The credentials of the current user in "Sendora.txt" of the configuration folder: values as
// typed, in a file only its owner can read (a file readable by others is made private again and
// the user told). False, with both empty, when there are none or the file cannot be read.
bool LoadParametriDatabase(QString& Utente, QString& Password);
bool StoreParametriDatabase(const QString& Utente, const QString& Password);

// Creates the link (false, said, when the product cannot be driven on this machine).
bool ConnettiSendora();
bool LoginInterfacciaSendora(const QString& Utente, const QString& Password);

// Common menu 9729: the login dialog prefilled with the stored values; accepted values are stored
// when "Salva impostazioni" is ticked.
void LoginSendora();
// Hands the register's file Percorso to the product; the row is marked "ESPORTATO IN SENDORA" only
// when the product took it. False when nothing was handed over.
bool EsportaInSendora(const QString& Percorso);
// Hands the checked file NomeFile of the telematic folder to the product and asks it to send it.
bool InviaInSendora(const QString& NomeFile);
// The sending dates the product knows, for the active intermediary's files of the model that the
// register does not yet know as sent.
void SincronizzaForniture();

// The active intermediary's files of the model sent but without a receipt yet: their names
// without extension, each followed by ";" (empty when none), and their earliest and latest
// sending dates (invalid when none). A register that cannot be read is said and counts as none.
QString GetStringaTelematici();
QDate datainvioMinore();
QDate datainvioMaggiore();

// The product's receipts of the program's year: the folder registered for it + "archivi/pvxarc-1/
// <year>/"; empty when no folder is registered.
QString CartellaArchivioSendora();
// Reads one receipt of the archive and writes what it says (register row found by its exact
// name, each accepted return's key99 with the document's number at 33). Nothing is remembered: a
// later download writes it again. False, with the cause added to Errori, when nothing was written.
bool ElaboraFileRicevutaSendora(const QString& Percorso, QStringList* Errori = nullptr);
// Reads the archive and its sub-folders: the accepted receipts of the program's supplies of the
// year. The receipts left unwritten, "<file>: <cause>".
QStringList ScansioneArchivioSendora();
// Common menu 9728: the sending dates brought back, the product asked to download the receipts of
// the files sent, and its archive read.
void PrelevaRicevuteSendora();
