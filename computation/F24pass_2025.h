#pragma once

// The one writer of the F24 payment archive inside this program: it upserts one debt or one credit
// at a time (running the hand-over again updates the archive instead of duplicating it), protects
// what the archive's own program has put into blocked or paid forms, tells how much of a credit
// was already used, and removes forms and the references to them.
//
// The archive is the person's: the writers take the key their caller passes (the real tax code),
// the checks and removals the current return's real tax code, so that a further return of the
// same person ("…_2") meets the same rows. Every write is one keyed statement in a transaction
// while the table's lock is held.

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// The values of one debt, in the order the hand-over passes them.
struct TDebitoF24 {
    QString Key1;
    QString Provenienza;
    QString AnnoDichiarazione;
    int TipoImposta = 0;
    int FlagRate = 0;
    int NumeroRate = 0;
    QString CodiceTributo; // empty: the archive knows it from the tax type
    double Importo = 0;
    quint8 TipoMinimo = 0; // SogliaMinimoF24: 1 is 12.00, 2 and 3 10.33, others 0
    QString Etichetta;     // for the messages
    QString Periodo;
    QString CodiceRegione;
    int Percentuale = 0; // 0 stands for 100
    QString Matricola;
    QString IciRavvedimento, IciImmobiliVariati, IciAcconto, IciSaldo;
    int IciNumeroImmobili = 0;
    double IciDetrazione = 0;
    QString AccisePr, AcciseMese, AcciseId;
};

// The values of one credit, in the order the hand-over passes them.
struct TCreditoF24 {
    QString Key1;
    QString DataRiferimento;
    QString CodiceTributo;
    QString Anno;
    QString Provenienza;
    double Importo = 0;
    QString DataMassima;
    QString Comune, Regione, SedeInps, Matricola, PeriodoDal, PeriodoAl;
};

// Adds the taxpayer to the archive's taxpayers, with the names of the registry card, when absent.
// Throws when the archive's index names no table.
void Esiste_FRD(const QString& Key1);

// Upserts or deletes the debt; the archive's row of the same debt is found by one key (taxpayer,
// provenance, year, tax type, registration number, the tax code when given, the reference code for
// tax type 99). False when nothing was written because of a refusal or a failure (each shown).
// An amount that does not exceed the minimum of its kind (NonDovutoF24) is not kept, and a stored
// one is removed: NonDovuto, when given, then says so.
bool PassaDebito_V12_x2025(const TDebitoF24& Debito, bool* NonDovuto = nullptr);

// Upserts or deletes the credit (taxpayer, tax code, year, registration number), unless the part
// already used in blocked forms forbids it (a warning then, nothing written). False when a
// failure stopped it (shown).
bool PassaCredito_V12_x2025(const TCreditoF24& Credito);

// The part of the credit of a tax code and year already used, in paid forms and outside the
// archive; shown when positive. 0 when it cannot be read.
double RipresaTributoF24(const QString& Key1, const QString& CodiceTributo, int Anno);
// The same; none when the archive could not be read (the error shown).
std::optional<double> TributoF24Utilizzato(const QString& Key1, const QString& CodiceTributo, int Anno);

// The state of the current return's forms; an empty identifier is neither paid nor blocked, and
// exists. A failure is reported under the routine's name and reads false.
bool Check_F24byID_Pagato(const QString& Id);
bool Check_F24byID_Bloccato(const QString& Id);
bool Check_F24byID_Esiste(const QString& Id);

// The states of several forms read at once.
struct TStatiF24 {
    QStringList Pagate;
    QStringList Bloccate;
};
// False when the forms cannot be read (reported under NomeFunzione).
bool LeggiStatiF24(const QStringList& Id, TStatiF24& Stati, const QString& NomeFunzione);

// A form of the person's and its states.
struct TStatoForma {
    QString Identificativo;
    bool Bloccata = false;
    bool Pagata = false;
};

// Every form of the current person with its states, read at once: what a pass over all of the
// person's debts asks of each debt's forms in one read instead of one per debt. Identifiers
// compare without regard to case, as the engines compare them.
class TStatiFormePersona {
public:
    // False when the forms cannot be read (reported under NomeFunzione).
    bool Leggi(const QString& NomeFunzione);
    // What LeggiStatiF24 answers for Id from the forms read.
    TStatiF24 Di(const QStringList& Id) const;

private:
    QHash<QString, QList<TStatoForma>> FForme;
};

// Removals on the current return's archive rows; each reports its own failure and goes on.
// The form, unless historic or paid.
void RimuovoF24_byID(const QString& Id);
// The credit's usages that are not historic.
void RimuovoUtilizzoCrediti_byID(const QString& IdUnico);
// Clears, in every debt, the identifiers of forms that no longer exist; Progresso, when given,
// is told what runs.
void PuliscoStringa_IDf24_inRate(const std::function<void(const QString&)>& Progresso = {});
// The form, then every reference to it (debts' identifiers, usages of credits in it).
void RimuovoF24ERiferimenti(const QString& Id);
