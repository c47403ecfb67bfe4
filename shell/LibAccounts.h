#pragma once

// User accounts: a short list of named accounts, administrators and standard users, kept in the
// table tbl_accounts of the shared database. They guard the accounts manager: while at least one
// administrator exists, only an administrator's login opens it.
//
// Names compare without regard to case. Passwords are 6 to 16 characters and compare without
// regard to case too: what is stored is only a salted PBKDF2 digest of the password in upper
// case, never anything that gives the password back.

#include <QString>
#include <QStringList>
#include <memory>

inline constexpr const char* TabellaAccounts = "tbl_accounts";
inline constexpr int LunghezzaMassimaNomeAccount = 20;
inline constexpr int LunghezzaMinimaPassword = 6;
inline constexpr int LunghezzaMassimaPassword = 16;
inline constexpr int LunghezzaMassimaDescrizioneAccount = 30;

enum TTipoAccount { taAmministratore = 0, taUtenteStandard = 1 };

// One account in memory; dates are "dd/mm/yyyy" or empty (no expiry).
struct TAccountData {
    QString NomeAccount;
    int Tipo = taAmministratore;
    QString DataScadenzaAccount;
    QString DataScadenzaPassword;
    int DisabilitaScadenzaPassword = 0; // 1: the password never expires
    int DirittiDiStampa = 0;            // 1: may print
    // A new password to store; empty keeps the stored one. GetAccount leaves it empty.
    QString Password;
    QString Descrizione;
    QString Info;
    QString Reserved;
};

// The table with its columns: created when missing; a table of other columns is rebuilt to them
// keeping its accounts. Every routine below calls VerificaTabellaAccounts first and answers its
// neutral result when the table cannot be made.
bool CreaTabellaAccounts();
bool VerificaTabellaAccounts();

// The number of administrators; -1 when it cannot be read (never taken for "none").
int GetNumeroAmministratori();
bool EsisteAccount(const QString& Nome);
// Reads the account (Password stays empty); false when there is none.
bool GetAccount(const QString& Nome, TAccountData& Account);
// 0 administrator, 1 standard user; -1 for no account or another value.
int GetTipoAccount(const QString& Nome);
// The password matches the account's; false for no account.
bool VerificaPasswordAccount(const QString& Nome, const QString& Password);
// Every name, trimmed, empty ones left out, in name order; null when they cannot be read.
std::unique_ptr<QStringList> GetListaAccounts();
// Every account in name order, read under the table's lock; false when the table cannot be read.
bool GetElencoAccounts(QList<TAccountData>& Elenco);
// A standard user whose expiry date is today or earlier, or cannot be read; administrators never
// expire, and an empty date is no expiry.
bool IsAccountScaduto(const QString& Nome);

// Writes the account, updating the row of its name or appending one. An administrator always may
// print and never expires; a password that never expires has no date. Refused (reported) for a
// name that is empty or too long, a type other than 0 and 1, a date that is not one, a password
// of the wrong length, and a new account without a password.
bool SalvaAccount(const TAccountData& Account);
// Refused when the new name is not valid or belongs to another account.
bool RinominaAccount(const QString& NomeVecchio, const QString& NomeNuovo);
bool CancellaAccount(const QString& Nome);

// The checks of the account login in their order; the message of the first that fails (and
// whether the password is the field to mend), an empty message when the login is accepted.
struct TEsitoLoginAccount {
    QString Messaggio;
    bool SuPassword = false;
};
TEsitoLoginAccount VerificaLoginAccount(const QString& Nome, const QString& Password);

// The stored form of a password: "pbkdf2-sha256$<iterations>$<salt>$<digest>" (Base64), of the
// password in upper case with a random salt of its own.
QString CalcolaDigestPassword(const QString& Password);
// The password matches a stored form; false for a form that cannot be read. Compared in
// constant time.
bool VerificaDigestPassword(const QString& Password, const QString& Digest);
