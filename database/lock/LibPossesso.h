#pragma once

// Who may write the rows of a return: the one check that every write of them passes, whichever
// window, list, recalculation or run sends it. The rows of a return, and a person's registry card,
// are written by the workstation that holds the person's key lock or, while nobody holds it, by
// one that never held it (a program alone on its database, a run that takes no lock); never by
// one from which another workstation took it, nor while another holds it.
//
// InitLocks hands this check every statement that writes rows on the session's connection
// (GuardiaScritture). The statement says which returns it writes (ValoriColonnaScritta): each is
// checked, and a write of one that another workstation holds throws EUniError(tePossessoNegato),
// whose lines say who holds it now, before anything is sent. A statement that does not say (rows
// copied from a query, a condition on other columns) is its writer's to guard: a writer that knows
// the returns it writes names them with a TScritturaDichiarazioni. Within a scope or a transaction
// each return is looked up once.

#include <QString>
#include <QStringList>
#include <optional>

// The column naming the return, or the person, a row of the table belongs to: key1 in the sections'
// tables of the model's index (not the system's, IsIdResDiSistema), the general tables' own
// (DefinizioniGenerali), and those added by AggiungiTabellaDichiarazione; empty for any other table.
QString ColonnaDichiarazione(const QString& Tabella);
// The table of definition IdRes of another index (the property archive's, the F24 archive's) whose
// rows belong to the person its column Colonna names, for as long as the program runs.
void AggiungiTabellaDichiarazione(const QString& NomeFileInf, int IdRes, const QString& Colonna);

// Who keeps this workstation from writing the return or the card Chiave (a return's key, "_N" and
// all, or a code): empty when nobody does; nullopt when the check was given up (TitolareLockChiave).
std::optional<QString> TitolareDichiarazione(const QString& Chiave);
// What a write of the return Chiave that Titolare holds is refused with.
QStringList RifiutoPossesso(const QString& Chiave, const QString& Titolare);

// A write of the returns Chiavi, from its check to its end: the check is made once, now, and for as
// long as the scope lives the statements writing them are sent without a look at the lock list,
// among them those that do not say which return they write. Scopes nest; a return written within one that it does not name is checked at its
// first statement. A refused scope lets nothing through that the check would not.
class TScritturaDichiarazioni {
public:
    explicit TScritturaDichiarazioni(const QStringList& Chiavi);
    ~TScritturaDichiarazioni();
    TScritturaDichiarazioni(const TScritturaDichiarazioni&) = delete;
    TScritturaDichiarazioni& operator=(const TScritturaDichiarazioni&) = delete;
    // Whether this workstation may write every return named.
    bool Concessa() const { return FRifiuto.isEmpty(); }
    // Why not, as the user is told (RifiutoPossesso; the lock list that could not be read).
    const QStringList& Rifiuto() const { return FRifiuto; }
    // Who holds the return refused; empty when the lock list could not be read (the user was
    // asked whether to try again, and gave up).
    const QString& Titolare() const { return FTitolare; }

private:
    QStringList FRifiuto;
    QString FTitolare;
};

// Installs the check on the session's writes, with its look at the lock list sent as each of the
// session's transactions starts, or removes them (InitLocks, DoneLocks).
void AttivaGuardiaDichiarazioni(bool Attiva);
