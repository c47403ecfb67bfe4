#pragma once

// The link to the sending product: the user's credentials, the login, a supply handed to it from
// the register or right after a clean control run, and the sending dates it knows brought back
// into the register. Every call goes through ProdottoInvio(), so tests drive a double.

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
