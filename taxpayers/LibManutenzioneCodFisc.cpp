/*
 * Renames, duplicates, finds and deletes a taxpayer's code across the tables of the database. Each
 * entry method checks its input, reads the table catalogue with LeggiTabelle and hands it to a
 * loop that works table by table. The three that write first ask for confirmation, refuse a code
 * that is currently selected, require an administrator and lock the codes; only then do they read
 * the catalogue, so what they check cannot be changed by another holder of those locks. Their
 * changes run in one transaction over all tables. Progress goes to the callbacks in FUscita, and
 * the lists kept outside the tables are updated only after the transaction has succeeded.
 */
#include "taxpayers/LibManutenzioneCodFisc.h"

#include "database/definizioni/LibResUtils.h"
#include "database/definizioni/LibTabelleSistema.h"
#include "database/lock/LibLockUtils.h"
#include "database/lock/LibPossesso.h"
#include "database/sessione/LibDBNomiCampi.h"
#include "database/sessione/LibDBValori.h"
#include "database/tabelle/LibDBTipiCampo.h"
#include "framework/LibCodiceFiscale.h"
#include "framework/LibEccezioni.h"
#include "framework/LibGlobals.h"
#include "framework/LibUtilsMessaggi.h"
#include "shell/LibAccountLoginForm.h"
#include "shell/LibAccounts.h"
#include "shell/LibDichiarazioniVerificate.h"
#include "shell/LibRecenti.h"
#include "shell/LibSelezione.h"
#include "shell/LibServiziEsterni.h"
#include "shell/LibStatoQuadri.h"
#include "taxpayers/LibSqlManutenzione.h"

#include <QCoreApplication>

namespace {

// The text columns that can hold a code: the shortest code is a VAT number (11). A longer column
// holds one too (the property payments keep theirs in 30 characters, the supply register a
// return's key in 20), and a text without a length holds any.
constexpr int LunghezzaMinimaCodice = 11;

const QString OperazioneCompletataCodFisc = QStringLiteral("Operazione completata");
const QString OperazioneAnnullata = QStringLiteral("Operazione annullata: nessuna tabella modificata");

// Passed as the progress callback of the duplicate and the delete: table 3 of 40 reads "(3 di
// 40)".
QString ElaborazioneInCorso(int i, int n, const QString& Tabella) {
    return QStringLiteral("Elaborazione tabella: %1 (%2 di %3) in corso...").arg(Tabella).arg(i).arg(n);
}

// The underscore marks a further return: for a code C, "C" is real and "C_2" is not.
bool CodiceReale(const QString& Codice) {
    return !Codice.contains(u'_');
}

// The values of a real code's further returns ("<code>_<n>") in a column, found as typed whatever
// the code holds.
QString CondizioneUlteriori(const QString& Codice, const QString& Colonna = QString(CampoKey1)) {
    // The underscore belongs to the prefix, so for C this finds C_1 and C_2 but not C itself; the
    // exact key needs its own comparison.
    return SQLLike(Colonna, 0, Codice + u'_');
}

// Rows keyed by Codice, and by its further returns when asked.
QString CondizioneChiave(const QString& Codice, bool ConUlteriori) {
    // With the further returns the result is an "or" without outer parentheses. It is used as the
    // entire where clause; joining another condition with "and" would need parentheses around it.
    const QString Esatta = u'(' + QString(CampoKey1) + QStringLiteral(" = ") + Letterale(Codice) + u')';
    return ConUlteriori ? Esatta + QStringLiteral(" or ") + CondizioneUlteriori(Codice) : Esatta;
}

bool Conferma(const QStringList& Righe) {
    return ViewQueryMessaggioRighe(Righe, {}, mtConfirmation, {mbYes, mbNo}, mbYes) != mrNo;
}

void InformaCodFisc(const QStringList& Righe) {
    ViewMessaggio(Righe, {}, mtInformation);
}

} // namespace

// What tells the rename and the duplicate apart: their messages and their run.
struct TManutenzioneCodFisc::TTestiValidazione {
    // Rinomina and Duplica fill these members by position, so a member added or moved here must be
    // matched in both. InfoLock ends with an open parenthesis that DueCodici closes after the
    // first code.
    QString PrimoVuoto, SecondoVuoto, Coincidono, Domanda, InfoLock;
    // What a run whose second code another workstation holds says it did not do; empty: the run
    // waits for its lock.
    QString SecondoInUso;
    bool RigaVuota = false; // a blank memo line before the existence check
    // The loop DueCodici runs. It must return true only for a complete result, because the success
    // message follows from it.
    bool (TManutenzioneCodFisc::*Esecuzione)(const QList<TTabellaCodici>&, const QString&, const QString&) = nullptr;
};

TManutenzioneCodFisc::TManutenzioneCodFisc(TUscitaManutenzione Uscita) : FUscita(std::move(Uscita)) {}

// Either callback may be left unset; the run then goes on without that output.
void TManutenzioneCodFisc::Memo(const QString& Riga) const {
    if (FUscita.Memo)
        FUscita.Memo(Riga);
}

void TManutenzioneCodFisc::Stato(const QString& Pannello1, const QString& Pannello2) const {
    if (FUscita.Stato)
        FUscita.Stato(Pannello1, Pannello2);
}

// ---------------------------------------------------------------------------------------------
// The catalogue

std::optional<QList<TTabellaCodici>> TManutenzioneCodFisc::LeggiTabelle() {
    // An unreadable list gives nullopt and not an empty list: with no tables to search, the
    // existence check would find every code free.
    const std::unique_ptr<QStringList> Nomi = GetListaTabelle({}, false);
    if (!Nomi) {
        Memo(QStringLiteral("Elenco delle tabelle non leggibile"));
        return std::nullopt;
    }
    QList<TTabellaCodici> Tabelle;
    for (const QString& Nome : *Nomi) {
        // Table and column names are joined into the SQL as plain text, so only valid identifiers
        // get through.
        if (!NomeIdentificatoreValido(Nome)) {
            Memo(QStringLiteral("Tabella esclusa, nome non valido: ") + Nome);
            continue;
        }
        QList<TDefCampo> Campi;
        try {
            // Columns that cannot be read stop everything, unlike a bad name, which only excludes
            // its table with a memo line: going on would leave a table that may hold the code out
            // of the run unnoticed.
            Campi = LeggiColonne(Nome);
        } catch (const Exception& e) {
            Memo(QStringLiteral("Tabella: ") + Nome + QStringLiteral(" errore: ") + e.Message());
            return std::nullopt;
        }
        // A table without key1 keeps Key1Testo false.
        TTabellaCodici t{Nome, {}, {}, false};
        bool NomiValidi = true;
        for (const TDefCampo& c : Campi) {
            const bool Testo = TipoCampoDaDefinizione(c) == tcText;
            NomiValidi = NomiValidi && NomeIdentificatoreValido(c.Nome);
            t.Colonne << c.Nome;
            // A text column of 16 is a candidate, one of 10 is too short, and one with size 0
            // counts as unlimited. Candidates serve the rename; the other operations go by key1.
            if (Testo && (c.Size <= 0 || c.Size >= LunghezzaMinimaCodice))
                t.Candidate << c.Nome;
            // What the key column can hold, its type and its length, is recorded apart from the
            // candidates.
            if (c.Nome.compare(CampoKey1, Qt::CaseInsensitive) == 0) {
                t.Key1Testo = Testo;
                t.LunghezzaKey1 = c.Size;
            }
        }
        // One invalid column name excludes the whole table, because the duplicate has to list
        // every column in its statement.
        if (!NomiValidi || Campi.isEmpty()) {
            Memo(QStringLiteral("Tabella esclusa, nome di colonna non valido: ") + Nome);
            continue;
        }
        Tabelle << t;
    }
    return Tabelle;
}

int TManutenzioneCodFisc::EsisteCodFiscKey1(const TTabellaCodici& Tabella, const QString& Codice,
                                            bool ConUlteriori) {
    // A table whose key cannot hold this code counts as 0 rows without being queried.
    if (!Tabella.ChiaveDi(Codice))
        return 0;
    return int(LeggiConteggi(QStringLiteral("select count(*) from ") + Tabella.Nome + QStringLiteral(" where ") +
                             CondizioneChiave(Codice, ConUlteriori))
                   .value(0));
}

// Searches every table and returns the names of those that hold the code. Conteggi changes only
// the wording: Cerca shows row counts, while NuovoLibero reports the code as already present.
std::optional<QStringList> TManutenzioneCodFisc::LoopEsisteCodFisc(const QList<TTabellaCodici>& Tabelle,
                                                                   const QString& Codice, bool ConUlteriori,
                                                                   bool Conteggi) {
    QStringList Trovate;
    const int n = int(Tabelle.size());
    int i = 0;
    for (const TTabellaCodici& t : Tabelle) {
        ++i;
        if (Conteggi)
            Stato(QStringLiteral("Attendere: ricerca in corso... %1 di %2 tabella: ").arg(i).arg(n) + t.Nome);
        else
            Stato(QStringLiteral("Attendere: verifica esistenza codice fiscale: ") + t.Nome,
                  QStringLiteral("%1 di %2").arg(i).arg(n));
        int Righe = 0;
        try {
            // One failing table makes the whole search fail, since an incomplete search cannot
            // show that a code is absent.
            Righe = EsisteCodFiscKey1(t, Codice, ConUlteriori);
        } catch (const Exception& e) {
            Memo(QStringLiteral("Tabella: ") + t.Nome + QStringLiteral(" errore: ") + e.Message());
            // The status line is cleared on this way out as well as on the normal one.
            Stato({});
            return std::nullopt;
        }
        if (Righe <= 0)
            continue;
        Trovate << t.Nome;
        Memo(Conteggi ? QStringLiteral("Tabella: %1 (%2)").arg(t.Nome).arg(Righe)
                      : QStringLiteral("Codice fiscale già presente nella tabella: ") + t.Nome);
    }
    Stato({});
    return Trovate;
}

// Collects the keys of a code's further returns so that Elimina can name them before deleting;
// nullopt means the list could not be completed and the deletion must not go on.
std::optional<QStringList> TManutenzioneCodFisc::UlterioriDichiarazioni(const QList<TTabellaCodici>& Tabelle,
                                                                        const QString& Codice) {
    QStringList Chiavi;
    try {
        // "distinct" removes repetitions within a table and the contains test those between
        // tables: C_1 found in ten tables is listed once, whatever its case.
        for (const TTabellaCodici& t : Tabelle)
            if (t.ChiaveDi(Codice))
                for (const QString& k : LeggiValori(QStringLiteral("select distinct ") + QString(CampoKey1) +
                                                    QStringLiteral(" from ") + t.Nome + QStringLiteral(" where ") +
                                                    CondizioneUlteriori(Codice)))
                    if (!Chiavi.contains(k, Qt::CaseInsensitive))
                        Chiavi << k;
    } catch (const Exception& e) {
        Memo(QStringLiteral("Ricerca delle ulteriori dichiarazioni non riuscita: ") + e.Message());
        return std::nullopt;
    }
    // The order is that of text, so C_10 comes before C_2.
    Chiavi.sort(Qt::CaseInsensitive);
    return Chiavi;
}

// ---------------------------------------------------------------------------------------------
// Runs

bool TManutenzioneCodFisc::InTransazione(
    const QList<TTabellaCodici>& Tabelle,
    const std::function<QString(int i, int n, const QString& Tabella)>& Avanzamento,
    const std::function<void(const TTabellaCodici& Tabella)>& Passo) {
    // Kept outside the lambda so that the failing table and its reason are still known once the
    // transaction is over.
    QString Fallita, Motivo;
    const int n = int(Tabelle.size());
    bool Riuscita = false;
    try {
        // Without a database connection the run fails with no reason recorded.
        Riuscita = UniDB && UniDB->InTransazione([&] {
            int i = 0;
            for (const TTabellaCodici& t : Tabelle) {
                ++i;
                Stato(Avanzamento(i, n, t.Nome), QStringLiteral("%1 di %2").arg(i).arg(n));
                // The exception is caught inside the transaction body to note which table failed;
                // the false returned then tells the transaction not to keep the work of the tables
                // before it.
                try {
                    Passo(t);
                } catch (const Exception& e) {
                    Fallita = t.Nome;
                    Motivo = e.Message();
                    return false;
                }
            }
            // Reached only when every table has been processed.
            return true;
        });
    } catch (const Exception& e) {
        // Errors of the transaction itself arrive here, outside any table's step, so no table name
        // goes with them.
        Motivo = e.Message();
    }
    Stato({});
    if (Riuscita)
        return true;
    // The memo names the table when a step failed, gives the bare reason when the transaction did,
    // and otherwise only says that the operation was cancelled.
    if (!Fallita.isEmpty())
        Memo(QStringLiteral("Tabella: ") + Fallita + QStringLiteral(" errore: ") + Motivo);
    else if (!Motivo.isEmpty())
        Memo(QStringLiteral("Errore: ") + Motivo);
    Memo(OperazioneAnnullata);
    ViewMessaggio({OperazioneAnnullata,
                   Fallita.isEmpty() ? Motivo : QStringLiteral("Tabella: ") + Fallita + QStringLiteral(": ") + Motivo},
                  {}, mtError);
    return false;
}

void TManutenzioneCodFisc::RenameCodFisc(const TTabellaCodici& Tabella, const QString& Vecchio,
                                         const QString& Nuovo, bool ConUlteriori) {
    // Without candidate columns the select below would have an empty list.
    if (Tabella.Candidate.isEmpty())
        return;
    // Every column that holds the code, or the key of one of its further returns, whichever
    // column it is: the return's rows and every reference to them move together. One count per
    // column and kind, in one read: only what holds the code is rewritten.
    QStringList Conteggi, Condizioni;
    for (const QString& c : Tabella.Candidate) {
        // Each column contributes one case, or two with the further returns, and the order in
        // which they are appended fixes the positions read back below.
        QStringList Casi{c + QStringLiteral(" = ") + Letterale(Vecchio)};
        if (ConUlteriori)
            Casi << CondizioneUlteriori(Vecchio, c);
        for (const QString& Caso : std::as_const(Casi)) {
            Conteggi << QStringLiteral("count(case when ") + Caso + QStringLiteral(" then 1 end)");
            Condizioni << u'(' + Caso + u')';
        }
    }
    // The where clause keeps rows that match at least one case, and each count then tells its own
    // case apart. For columns key1 and cf with further returns the counts are: key1 exact, key1
    // further, cf exact, cf further.
    const QList<qint64> Righe = LeggiConteggi(QStringLiteral("select ") + Conteggi.join(QStringLiteral(", ")) +
                                              QStringLiteral(" from ") + Tabella.Nome + QStringLiteral(" where ") +
                                              Condizioni.join(QStringLiteral(" or ")));
    const auto Riga = [&](const QString& Campo, int Record) {
        Memo(QStringLiteral("Tabella: %1; Campo: %2; Record: %3").arg(Tabella.Nome, Campo.toLower()).arg(Record));
    };
    // Counts per column: with 2, column i has its exact count at i * 2 and its further returns at
    // i * 2 + 1, so column 1 uses positions 2 and 3.
    const int Passo = ConUlteriori ? 2 : 1;
    for (int i = 0; i < Tabella.Candidate.size(); ++i) {
        const QString& c = Tabella.Candidate[i];
        // The memo shows the rows the update reports, not the count read before it.
        if (Righe.value(i * Passo) > 0)
            Riga(c, EseguiIstruzione(QStringLiteral("update ") + Tabella.Nome + QStringLiteral(" set ") + c +
                                     QStringLiteral(" = ") + Letterale(Nuovo) + QStringLiteral(" where ") + c +
                                     QStringLiteral(" = ") + Letterale(Vecchio)));
        if (ConUlteriori && Righe.value(i * Passo + 1) > 0) {
            // "<old>_<n>" becomes "<new>_<n>": the new code followed by what came after the old one.
            const QString Resto = QStringLiteral("substr(%1, %2)").arg(c).arg(Vecchio.size() + 1);
            // substr counts from 1, so for an old code of 16 characters it starts at 17 and keeps
            // the underscore: "_2" follows the new code. The update above does not feed this one,
            // because Valida admits only a new code without an underscore.
            Riga(c + QStringLiteral(" (ulteriori dichiarazioni)"),
                 EseguiIstruzione(QStringLiteral("update ") + Tabella.Nome + QStringLiteral(" set ") + c +
                                  QStringLiteral(" = ") + Letterale(Nuovo) + QStringLiteral(" || ") + Resto +
                                  QStringLiteral(" where ") + CondizioneUlteriori(Vecchio, c)));
        }
    }
}

void TManutenzioneCodFisc::Intestazione(const QString& Titolo, const QStringList& Codici) {
    Memo({});
    Memo({});
    Memo(Titolo);
    Memo({});
    for (const QString& Riga : Codici)
        Memo(Riga);
    Stato(Titolo + QStringLiteral(" in corso..."));
    // Gives the window a chance to show the heading and the status before the long run occupies
    // the event loop.
    QCoreApplication::processEvents();
    Memo({});
}

bool TManutenzioneCodFisc::LoopRenameCodFisc(const QList<TTabellaCodici>& Tabelle, const QString& Vecchio,
                                             const QString& Nuovo) {
    Intestazione(QStringLiteral("Sostituzione codice fiscale"),
                 {QStringLiteral("Vecchio codice fiscale: ") + Vecchio, QStringLiteral("Nuovo codice fiscale: ") + Nuovo});
    // Renaming a real code takes its further returns along; renaming a single further return
    // changes that key alone.
    const bool Ulteriori = CodiceReale(Vecchio);
    if (!InTransazione(
            Tabelle, [](int, int, const QString& t) -> QString { return QStringLiteral("Elaborazione tabella: ") + t; },
            [&](const TTabellaCodici& t) { RenameCodFisc(t, Vecchio, Nuovo, Ulteriori); }))
        return false;
    // Comes after the transaction has succeeded, so that a cancelled rename does not replace the
    // code outside the tables.
    SostituisciDichiarante(Vecchio, Nuovo, Ulteriori);
    return true;
}

void TManutenzioneCodFisc::CloneCodFisc(const TTabellaCodici& Tabella, const QString& Origine,
                                        const QString& Destinazione) {
    // The source has to fit the key for there to be rows to read, and the destination for the
    // copies to be written.
    if (!Tabella.ChiaveDi(Origine) || !Tabella.ChiaveDi(Destinazione))
        return;
    // Every column copied as it is, key1 replaced by the destination; the statement's own count of
    // rows says whether the table held the source.
    QStringList Valori;
    // For columns key1, a and b the statement selects the destination literal, a and b, and
    // inserts them in the same order. Both lists are built from Colonne, which keeps each value
    // under its own column.
    for (const QString& c : Tabella.Colonne)
        Valori << (c.compare(CampoKey1, Qt::CaseInsensitive) == 0 ? Letterale(Destinazione) : c);
    // Only the exact key is copied, so the source's further returns are not duplicated. The
    // destination must have been found free beforehand, as DueCodici does through NuovoLibero.
    const int Righe = EseguiIstruzione(QStringLiteral("insert into ") + Tabella.Nome + QStringLiteral(" (") +
                                       Tabella.Colonne.join(QStringLiteral(", ")) + QStringLiteral(") select ") +
                                       Valori.join(QStringLiteral(", ")) + QStringLiteral(" from ") + Tabella.Nome +
                                       QStringLiteral(" where ") + CondizioneChiave(Origine, false));
    if (Righe > 0)
        Memo(QStringLiteral("Tabella: %1; Record: %2").arg(Tabella.Nome).arg(Righe));
}

bool TManutenzioneCodFisc::LoopCloneCodFisc(const QList<TTabellaCodici>& Tabelle, const QString& Origine,
                                            const QString& Destinazione) {
    Intestazione(QStringLiteral("Duplica codice fiscale"),
                 {QStringLiteral("Codice fiscale origine: ") + Origine,
                  QStringLiteral("Codice fiscale destinazione: ") + Destinazione});
    if (!InTransazione(Tabelle, ElaborazioneInCorso,
                       [&](const TTabellaCodici& t) { CloneCodFisc(t, Origine, Destinazione); }))
        return false;
    // The copy is a return of its own: its sections are computed for it as their windows' saves
    // compute them, and what could not be is said rather than the copy called complete.
    QStringList Nomi;
    for (const TTabellaCodici& t : Tabelle)
        Nomi << t.Nome;
    // Runs once the copy is stored and outside its transaction: a section that cannot be computed
    // leaves the duplicate in place and is only reported.
    const TEsitoQuadriScritti Calcolo = ServiziEsterni().CalcolaQuadriScritti(Destinazione, IdResDaNomiTabelle(Nomi));
    if (Calcolo.Vuoto())
        return true;
    // The memo gets both lists in full, whichever message follows.
    for (const QStringList* r : {&Calcolo.NonCalcolati, &Calcolo.Avvisi})
        for (const QString& l : *r)
            Memo(l);
    // A warning leaves nothing to recalculate: the copy is complete, and the warning said as one.
    if (Calcolo.NonCalcolati.isEmpty()) {
        ViewMessaggio(QStringList{QStringLiteral("Dichiarante duplicato, con avvisi del calcolo dei quadri:")} +
                          Calcolo.Avvisi,
                      {}, mtInformation);
        return true;
    }
    // The message puts the sections to recalculate first and adds the warnings below them, after a
    // blank line, when there are any.
    QStringList righe = QStringList{QStringLiteral("Dichiarante duplicato, ma con quadri da ricalcolare:")} +
                        Calcolo.NonCalcolati;
    if (!Calcolo.Avvisi.isEmpty())
        righe << QString() << QStringLiteral("Avvisi del calcolo dei quadri:") << Calcolo.Avvisi;
    ViewMessaggio(righe, {}, mtWarning);
    // The copy exists, but false keeps DueCodici from announcing a complete success.
    return false;
}

bool TManutenzioneCodFisc::LoopDeleteCodFisc(const QList<TTabellaCodici>& Tabelle, const QString& Codice,
                                             bool ConUlteriori) {
    Intestazione(QStringLiteral("Elimina codice fiscale"), {QStringLiteral("Codice fiscale da eliminare: ") + Codice});
    const bool Eliminato = InTransazione(
        Tabelle, ElaborazioneInCorso,
        [&](const TTabellaCodici& t) {
            // Only a table keyed by text holds returns; the statement's own count says whether
            // this one held the code.
            if (!t.ChiaveDi(Codice))
                return;
            // With ConUlteriori the code and its further returns go in the same statement; without
            // it only the exact key does.
            const int Righe = EseguiIstruzione(QStringLiteral("delete from ") + t.Nome + QStringLiteral(" where ") +
                                               CondizioneChiave(Codice, ConUlteriori));
            if (Righe > 0)
                Memo(QStringLiteral("Tabella: %1 elaborata (%2)").arg(t.Nome).arg(Righe));
        });
    // The entry among the recent taxpayers goes only when the rows are really gone.
    if (Eliminato)
        RimuoviDichiaranteRecente(Codice, ConUlteriori);
    return Eliminato;
}

// ---------------------------------------------------------------------------------------------
// The clicks

bool TManutenzioneCodFisc::Valida(const QString& Primo, const QString& Secondo, const TTestiValidazione& Testi) {
    // FCampo is set before the checks of each field, so after a refusal it tells which of the two
    // was being checked.
    FCampo = fcPrimo;
    if (Primo.isEmpty()) {
        InformaCodFisc({Testi.PrimoVuoto});
        return false;
    }
    FCampo = fcSecondo;
    if (Secondo.isEmpty()) {
        InformaCodFisc({Testi.SecondoVuoto});
        return false;
    }
    // The comparison ignores case: a code typed in other letters is no new code.
    if (Primo.compare(Secondo, Qt::CaseInsensitive) == 0) {
        InformaCodFisc({Testi.Coincidono});
        return false;
    }
    // Only the second code is checked for validity, so a rename can start from a wrong code in
    // order to correct it.
    if (!ControllaCodiceFiscale(Secondo, {}, {}, false))
        return false;
    // A new code is a person's or a company's own: its further returns follow from it.
    if (!CodiceReale(Secondo)) {
        InformaCodFisc({QStringLiteral(
            "Codice fiscale errato: indicare il codice senza \"_\" e numero della dichiarazione")});
        return false;
    }
    // From here on a false return no longer concerns a field: the input is valid and only the
    // user's answer is left.
    FCampo = fcNessuno;
    return Conferma({Testi.Domanda});
}

bool TManutenzioneCodFisc::NuovoLibero(const QList<TTabellaCodici>& Tabelle, const QString& Codice) {
    Stato(QStringLiteral("Attendere: verifica esistenza codice fiscale"));
    // Further returns are included: a remaining C_2 makes C taken, since a new C would otherwise
    // acquire a return that is not its own.
    const std::optional<QStringList> Trovate = LoopEsisteCodFisc(Tabelle, Codice, true, false);
    // A check that failed counts as a refusal, not as a free code.
    if (!Trovate) {
        ViewMessaggio({QStringLiteral("Impossibile completare l'operazione"),
                       QStringLiteral("Verifica esistenza del codice fiscale non riuscita")},
                      {}, mtError);
        return false;
    }
    if (Trovate->isEmpty())
        return true;
    const QString Riga = QStringLiteral("Codice fiscale: ") + Codice + QStringLiteral(" già presente in una o più tabella");
    Memo(Riga);
    InformaCodFisc({QStringLiteral("Impossibile completare l'operazione"), Riga});
    return false;
}

bool TManutenzioneCodFisc::DueCodici(const QString& PrimoDato, const QString& SecondoDato,
                                     const TTestiValidazione& Testi) {
    // Trimmed once here, so validation, locks and SQL all work on the same text.
    const QString Primo = PrimoDato.trimmed(), Secondo = SecondoDato.trimmed();
    // The order matters: the fields and the question come first, then the selected taxpayer, and
    // the administrator's login is asked for only when the rest allows the operation.
    if (!Valida(Primo, Secondo, Testi) || !DichiarantiNonSelezionati({Primo, Secondo}) || !AccessoAmministratore())
        return false;
    // A return another workstation holds is written by no way in: it is named, with its holder.
    std::optional<TScritturaDichiarazioni> Scrittura;
    // Applies to the duplicate, whose text is not empty; Scrittura is declared outside the
    // condition so that it lasts until the method returns.
    if (!Testi.SecondoInUso.isEmpty() && !DichiarazionePresa(Scrittura, Secondo, Testi.SecondoInUso))
        return false;
    // Held as a local object, so the locks cover the existence check and the run, and are released
    // on every return below.
    const TChiaviBloccate Chiavi({Primo, Secondo}, Testi.InfoLock + Primo + u')');
    if (!Chiavi.Prese())
        return false;
    const std::optional<QList<TTabellaCodici>> Tabelle = LeggiTabelle();
    if (!Tabelle)
        return false;
    if (Testi.RigaVuota)
        Memo({});
    // Evaluated left to right: the run starts only after the second code has been found free, and
    // the message of success needs both.
    if (!NuovoLibero(*Tabelle, Secondo) || !(this->*Testi.Esecuzione)(*Tabelle, Primo, Secondo))
        return false;
    Memo(OperazioneCompletataCodFisc);
    InformaCodFisc({QStringLiteral("Operazione completata con successo")});
    return true;
}

bool TManutenzioneCodFisc::Rinomina(const QString& Vecchio, const QString& Nuovo) {
    return DueCodici(Vecchio, Nuovo,
                     {QStringLiteral("Campo vecchio codice fiscale non assegnato"),
                      QStringLiteral("Campo nuovo codice fiscale non assegnato"),
                      QStringLiteral("Campo nuovo codice fiscale e vecchio codice fiscale non possono coincidere"),
                      QStringLiteral("Procedere con la sostituzione del codice fiscale?"),
                      QStringLiteral("Sostituzione codice fiscale in corso ("), {}, false,
                      &TManutenzioneCodFisc::LoopRenameCodFisc});
}

bool TManutenzioneCodFisc::Duplica(const QString& Origine, const QString& Destinazione) {
    return DueCodici(Origine, Destinazione,
                     {QStringLiteral("Campo origine codice fiscale non assegnato"),
                      QStringLiteral("Campo destinazione codice fiscale non assegnato"),
                      QStringLiteral("Campo origine codice fiscale e destinazione codice fiscale non possono coincidere"),
                      QStringLiteral("Procedere con la duplica del codice fiscale?"),
                      QStringLiteral("Duplica codice fiscale in corso ("), QStringLiteral("Duplica non effettuata"),
                      true,
                      &TManutenzioneCodFisc::LoopCloneCodFisc});
}

// Only reads, so it takes no locks and asks for no administrator.
bool TManutenzioneCodFisc::Cerca(const QString& CodiceDato) {
    const QString Codice = CodiceDato.trimmed();
    if (Codice.isEmpty()) {
        InformaCodFisc({QStringLiteral("Codice fiscale non assegnato")});
        return false;
    }
    Memo({});
    Memo(QStringLiteral("Verifica esistenza del codice fiscale: ") + Codice);
    const std::optional<QList<TTabellaCodici>> Tabelle = LeggiTabelle();
    // The search is for the exact key, with counts in the memo. An unreadable catalogue and a
    // failed search both end as nullopt and share the error below.
    const std::optional<QStringList> Trovate =
        Tabelle ? LoopEsisteCodFisc(*Tabelle, Codice, false, true) : std::nullopt;
    if (!Trovate) {
        ViewMessaggio({QStringLiteral("Ricerca del codice fiscale non riuscita: ") + Codice}, {}, mtError);
        return false;
    }
    if (!Trovate->isEmpty()) {
        InformaCodFisc(
            {QStringLiteral("Codice fiscale: ") + Codice + QStringLiteral(" presente in una o più tabella")});
        return true;
    }
    Memo(QStringLiteral("Codice fiscale: ") + Codice + QStringLiteral(" non trovato"));
    InformaCodFisc({QStringLiteral("Codice fiscale: non trovato")});
    return false;
}

bool TManutenzioneCodFisc::Elimina(const QString& CodiceDato) {
    const QString Codice = CodiceDato.trimmed();
    if (Codice.isEmpty()) {
        InformaCodFisc({QStringLiteral("Codice fiscale non assegnato")});
        return false;
    }
    if (!Conferma({QStringLiteral("Il codice fiscale selezionato verrà eliminato"),
                   QStringLiteral("Procedere con l'operazione?")}))
        return false;
    // Both guards come before the locks, so a login left waiting does not hold the code against
    // other workstations.
    if (!DichiarantiNonSelezionati({Codice}) || !AccessoAmministratore())
        return false;
    // The lock is on the real code, so deleting a single further return also keeps its owner's
    // code locked.
    const TChiaviBloccate Chiavi({Codice}, QStringLiteral("Elimina codice fiscale in corso (") + Codice +
                                               QStringLiteral(")"));
    if (!Chiavi.Prese())
        return false;
    const std::optional<QList<TTabellaCodici>> Tabelle = LeggiTabelle();
    if (!Tabelle)
        return false;
    // A person's further returns go with the person: none is left behind without its card.
    const bool Reale = CodiceReale(Codice);
    // Given a further return such as C_2, the search is skipped and only that key is deleted.
    if (Reale) {
        const std::optional<QStringList> Ulteriori = UlterioriDichiarazioni(*Tabelle, Codice);
        // Without the full list the user could not be told what would be lost, so the deletion
        // stops.
        if (!Ulteriori) {
            ViewMessaggio({OperazioneAnnullata}, {}, mtError);
            return false;
        }
        // A second question, asked only when there are further returns and naming each of them;
        // only an explicit Yes goes on.
        if (!Ulteriori->isEmpty() &&
            ViewQueryMessaggioRighe({QStringLiteral("Saranno eliminate anche le ulteriori dichiarazioni: ") +
                                         Ulteriori->join(QStringLiteral(", ")),
                                     QStringLiteral("Procedere con l'operazione?")},
                                    {}, mtConfirmation, {mbYes, mbNo}, mbYes) != mrYes)
            return false;
    }
    // Reale is passed on, so the rows deleted are of the same kinds as those the user was told
    // about.
    if (!LoopDeleteCodFisc(*Tabelle, Codice, Reale))
        return false;
    Memo(OperazioneCompletataCodFisc);
    InformaCodFisc({QStringLiteral("Operazione completata con successo")});
    return true;
}

// ---------------------------------------------------------------------------------------------
// Label and guards

QString AggiornaLabelInfoDich(const QString& CodFisc) {
    const QString Codice = CodFisc.trimmed();
    // An empty code, or no definition numbered 0, gives an empty label without a query.
    if (Codice.isEmpty() || !EsisteIdRes(0))
        return {};
    const QString Tabella = GetNomeTabellaDaIdRes(0);
    // One slot for each of the three columns requested, in the order in which they appear in the
    // label.
    QVariantList Valori(3);
    if (Tabella.isEmpty() || !GetValoreCampi(Tabella, QString(CampoKey1), Codice,
                                             {QStringLiteral("part_iva"), QStringLiteral("cogn_rag_s"),
                                              QStringLiteral("nome")},
                                             Valori))
        return {};
    QStringList Testi;
    for (const QVariant& v : Valori)
        Testi << TestoValore(v).trimmed();
    return Testi.join(u' ');
}

bool AccessoAmministratore() {
    // Three outcomes: 0 means no administrator exists and the operation is open to all, a negative
    // number means the accounts could not be read and it is refused, and a positive one requires a
    // login.
    const int Amministratori = GetNumeroAmministratori();
    if (Amministratori == 0)
        return true;
    if (Amministratori < 0) {
        ViewMessaggio({QStringLiteral("Impossibile leggere gli account: operazione non eseguita")}, {}, mtError);
        return false;
    }
    // An empty name means that no login took place, and the refusal needs no further message.
    const QString Nome = OpenAccountLoginForm(PrgConf.Impostazioni.ApplicazioneUtente.NomeAccount, false);
    if (Nome.isEmpty())
        return false;
    // A successful login is not enough: the account given may be of another type.
    if (GetTipoAccount(Nome) != taAmministratore) {
        InformaCodFisc({QStringLiteral("Operazione riservata agli amministratori")});
        return false;
    }
    return true;
}

bool DichiarantiNonSelezionati(const QStringList& Codici) {
    const QString Corrente = PrgConf.CurrDich.CodFiscReale;
    // With no taxpayer selected there is nothing that the operation could change under an open
    // window.
    if (Corrente.isEmpty())
        return true;
    // Each code is reduced by EstraiCodFiscReale before the comparison, because the selected
    // taxpayer is known here by its real code.
    for (const QString& c : Codici)
        if (EstraiCodFiscReale(c).compare(Corrente, Qt::CaseInsensitive) == 0) {
            InformaCodFisc(
                {QStringLiteral("Per effettuare questa operazione, chiudere prima lo stato quadri")});
            return false;
        }
    return true;
}

// Takes the locks of all the codes or of none; callers must test Prese before going on.
TChiaviBloccate::TChiaviBloccate(const QStringList& Codici, const QString& Info) {
    for (const QString& c : Codici) {
        // Upper case gives one lock name to a code typed in different letters, and codes that
        // reduce to the same real one are locked only once.
        const QString Reale = EstraiCodFiscReale(c.trimmed()).toUpper();
        if (Reale.isEmpty() || FChiavi.contains(Reale))
            continue;
        if (!StartLock(Reale, ltKey, Info, true)) {
            // The locks already taken are given back, and the list is emptied so that the
            // destructor does not release them a second time.
            for (const QString& k : std::as_const(FChiavi))
                EndLock(k, ltKey);
            FChiavi.clear();
            return;
        }
        FChiavi << Reale;
    }
    // Also reached when the codes were all blank, in which case no lock is held.
    FPrese = true;
}

// Releases what the constructor took, so the locks last exactly as long as the object's scope.
TChiaviBloccate::~TChiaviBloccate() {
    for (const QString& k : std::as_const(FChiavi))
        EndLock(k, ltKey);
}
