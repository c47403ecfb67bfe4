/*
 * Lists, renumbers and deletes the numbered rows ("elements") that a taxpayer's return keeps in
 * the tables of its sections, where key1 holds the code and key2 the element number. The check
 * loads the tables and the taxpayers into its fields, then walks the codes and table names its
 * caller passes and has each table compacted. The deletion goes from sections with rows, to the
 * rows of one section, to the removal of chosen numbers followed by a compaction. Both take the
 * taxpayer's exclusive key lock before they change rows, and both poll an optional stop callback
 * between steps.
 */
#include "taxpayers/LibManutenzioneElementi.h"

#include "database/definizioni/LibResUtils.h"
#include "database/sessione/LibDBNomiCampi.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibEccezioni.h"
#include "framework/LibGlobals.h"
#include "framework/LibUtilsFile.h"
#include "framework/LibUtilsMessaggi.h"
#include "shell/LibStatoQuadri.h"
#include "taxpayers/LibManutenzioneCodFisc.h"
#include "taxpayers/LibSqlManutenzione.h"

#include <QDateTime>

namespace {

const QString OperazioneInterrotta = QStringLiteral("Operazione interrotta");
const QString OperazioneCompletata = QStringLiteral("Operazione completata");

// The code enters the SQL through Letterale, while table names are joined in as they are; hence
// the NomeIdentificatoreValido checks in the methods that take a table name.
QString CondizioneKey1(const QString& Codice) {
    return QString(CampoKey1) + QStringLiteral(" = ") + Letterale(Codice);
}

// The callback is optional: when it is not set, a run can't be stopped and goes on to its end.
bool Fermato(const TAvanzamentoElementi& Avanzamento) {
    return Avanzamento.Interrotto && Avanzamento.Interrotto();
}

void Passo(const TAvanzamentoElementi& Avanzamento, const QString& Testo, int Percentuale) {
    if (Avanzamento.Passo)
        Avanzamento.Passo(Testo, Percentuale);
}

} // namespace

// Gives an empty list while ResInfoList is null. The title is read from the definition and may be
// empty; the table name is what the later queries use.
QList<TTabellaElementi> TabelleElementi() {
    QList<TTabellaElementi> Tabelle;
    const int n = ResInfoList ? int(ResInfoList->size()) : 0;
    for (int IdRes = 3; IdRes < n; ++IdRes)
        if (EsisteIdRes(IdRes) && IsQuadroAdElementi(IdRes))
            Tabelle << TTabellaElementi{IdRes, ReadStringRes(IdRes, QStringLiteral("globale"), QStringLiteral("Titolo"), {}),
                                        GetNomeTabellaDaIdRes(IdRes, 2)};
    return Tabelle;
}

// For example "202403051407" becomes "05/03/2024 14:07". A text that doesn't parse is shown
// trimmed but otherwise unchanged, so an unusual stamp stays visible and an empty one stays empty.
QString TestoUltimaModifica(const QString& UltModDate) {
    const QDateTime t = QDateTime::fromString(UltModDate.trimmed(), QStringLiteral("yyyyMMddHHmm"));
    return t.isValid() ? t.toString(QStringLiteral("dd/MM/yyyy HH:mm")) : UltModDate.trimmed();
}

// True only for "Fine" (mbAbort). Every other answer counts as resuming, and "Riprendi" is also
// the default button.
bool RichiestaFine() {
    return ViewQueryMessaggioRigheEtichette({QStringLiteral("Riprendere l'esecuzione?")}, {}, mtWarning,
                                            {mbRetry, mbAbort}, mbRetry,
                                            {QStringLiteral("Riprendi"), QStringLiteral("Fine")}) == mrAbort;
}

// ---------------------------------------------------------------------------------------------
// Element check

bool TControlloElementi::BuildListView() {
    Tabelle = TabelleElementi();
    Dichiaranti.clear();
    const QString Tabella = GetNomeTabellaDaIdRes(PrgConf.SelDich.IdRes);
    const QString Cognome = PrgConf.CurrDich.NomeCampoCognome, Nome = PrgConf.CurrDich.NomeCampoNome;
    QStringList Campi{QString(CampoKey1)};
    // The surname and name fields may be unassigned. They are then left out of the select, and the
    // reading loop below repeats the same test so that it never asks the query for a column it
    // didn't select.
    for (const QString& c : {Cognome, Nome})
        if (!c.isEmpty())
            Campi << c;
    try {
        // The name is joined into the SQL, so it is checked first. Throwing here sends a bad name
        // to the same catch as a failed read, which reports it and returns false.
        if (!NomeIdentificatoreValido(Tabella))
            throw EUniError(QStringLiteral("Tabella dei dichiaranti non assegnata"));
        const TQueryAperta Q(EseguiQuery(SQLSelect(Campi) + SQLFrom(Tabella) + SQLOrderBy({QString(CampoKey1)})));
        if (!Q)
            return false;
        // Rows are appended as they are read, so after a failure Dichiaranti may hold only the
        // first part of the list; callers have to look at the result.
        for (Q->First(); !Q->Eof(); Q->Next())
            Dichiaranti << TDichiarante{Q->FieldByName(CampoKey1)->AsString(),
                                        Cognome.isEmpty() ? QString() : Q->FieldByName(Cognome)->AsString(),
                                        Nome.isEmpty() ? QString() : Q->FieldByName(Nome)->AsString()};
        return true;
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("BuildListView"), {QStringLiteral("Nome tabella: ") + Tabella});
        return false;
    }
}

// Returns false only when the run was stopped. Codes skipped as in use and tables that couldn't be
// compacted still give true, and are found in InUso and NonRicompattati, which are emptied at each
// start.
bool TControlloElementi::Elabora(const QStringList& Codici, const QStringList& NomiTabelle,
                                 const TAvanzamentoElementi& Avanzamento) {
    NonRicompattati.clear();
    InUso.clear();
    bool Interrotto = false;
    int i = 0, Controllati = 0, Ricompattati = 0;
    for (const QString& Codice : Codici) {
        if ((Interrotto = Fermato(Avanzamento)))
            break;
        // The position counts from one and advances for skipped codes too, so progress keeps
        // moving past them.
        const int Percentuale = PercentualeSuTotale(Codici.size(), ++i);
        Passo(Avanzamento, QStringLiteral("Codice fiscale: ") + Codice, Percentuale);
        // Rows are never renumbered under a mask that shows them: the return selected here, or
        // the person's returns open at another workstation, are left and named.
        if (EstraiCodFiscReale(Codice).compare(PrgConf.CurrDich.CodFiscReale, Qt::CaseInsensitive) == 0) {
            InUso << Codice + QStringLiteral(": selezionato in questa postazione");
            continue;
        }
        // Lives for one turn of the loop: the lock covers all the tables of this code and is
        // released before the next code is tried.
        const TChiaviBloccate Chiave({Codice}, QStringLiteral("Controllo elementi (") + Codice + u')');
        if (!Chiave.Prese()) {
            InUso << Codice + QStringLiteral(": in uso da un altro utente");
            continue;
        }
        for (const QString& Tabella : NomiTabelle) {
            if ((Interrotto = Fermato(Avanzamento)))
                break;
            Passo(Avanzamento, QStringLiteral("Quadro: ") + TitoloTabella(Tabella), Percentuale);
            // Reset for each table, since it is added to the total below as 0 or 1: the total
            // counts tables renumbered, not rows.
            bool Rinumerati = false;
            if (!RicompattaElementi(Tabella, Codice, {}, {}, &Rinumerati))
                NonRicompattati << Codice + QStringLiteral(" - ") + TitoloTabella(Tabella);
            Ricompattati += Rinumerati;
        }
        // Leaves before the count, so a return stopped halfway isn't reported as checked. With
        // five codes, one selected here and one locked elsewhere, a full run says "3 su 5".
        if (Interrotto)
            break;
        ++Controllati;
    }
    // What was done, counted: a run that found everything in order says so too.
    QStringList Chiusura{Interrotto ? OperazioneInterrotta : OperazioneCompletata,
                         QStringLiteral("Dichiaranti controllati: %1 su %2").arg(Controllati).arg(Codici.size()),
                         QStringLiteral("Quadri con elementi ricompattati: %1").arg(Ricompattati)};
    for (const QString& f : std::as_const(InUso))
        Chiusura << QStringLiteral("Dichiarante non controllato: ") + f;
    for (const QString& f : std::as_const(NonRicompattati))
        Chiusura << QStringLiteral("Elementi non ricompattati: ") + f;
    ViewMessaggio(Chiusura, {}, NonRicompattati.isEmpty() && InUso.isEmpty() ? mtInformation : mtWarning);
    return !Interrotto;
}

// ---------------------------------------------------------------------------------------------
// Element deletion

QList<TCancellaElementi::TQuadro> TCancellaElementi::BuildListQuadri(const QString& CodiceDato) {
    QList<TQuadro> Quadri;
    const QString Codice = CodiceDato.trimmed();
    if (Codice.isEmpty())
        return Quadri;
    // Declared outside the try so that the catch can name the table being read when the failure
    // came.
    QString Tabella;
    try {
        for (const TTabellaElementi& t : TabelleElementi()) {
            Tabella = t.Nome;
            // One query gives both the row count and the latest change. The stamps are
            // fixed-width, year first, so the greatest is also the most recent.
            const QStringList Riga = LeggiRiga(QStringLiteral("select count(*), max(") + QString(CampoUltModDate) +
                                               QStringLiteral(") from ") + t.Nome + QStringLiteral(" where ") +
                                               CondizioneKey1(Codice));
            if (Riga.value(0).toLongLong() > 0)
                Quadri << TQuadro{t.Titolo, t.Nome, TestoUltimaModifica(Riga.value(1))};
        }
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("BuildListQuadri"), {QStringLiteral("Nome tabella: ") + Tabella});
    }
    // After a failed read this holds the sections found before it, not an empty list.
    return Quadri;
}

QList<TCancellaElementi::TRigaElemento> TCancellaElementi::BuildListElem(const QString& Tabella,
                                                                         const QString& CodiceDato) {
    QList<TRigaElemento> Righe;
    const QString Codice = CodiceDato.trimmed();
    if (Codice.isEmpty() || !NomeIdentificatoreValido(Tabella))
        return Righe;
    try {
        const TQueryAperta Q(EseguiQuery(QStringLiteral("select key1,key2,ultmoddate,username from ") + Tabella +
                                         QStringLiteral(" where ") + CondizioneKey1(Codice) +
                                         QStringLiteral(" order by key2 asc")));
        if (!Q)
            return Righe;
        for (Q->First(); !Q->Eof(); Q->Next())
            Righe << TRigaElemento{Q->FieldByName(CampoKey2)->AsInteger(),
                                   TestoUltimaModifica(Q->FieldByName(CampoUltModDate)->AsString()),
                                   Q->FieldByName(CampoUserName)->AsString()};
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("BuildListElem"), {QStringLiteral("Nome tabella: ") + Tabella});
    }
    return Righe;
}

// Numeri are key2 values as they stand before the run. Returns ceNulla when nothing was deleted,
// whether through a refusal or a failure.
TCancellaElementi::TEsito TCancellaElementi::Elimina(const QString& Tabella, const QString& CodiceDato,
                                                     const QList<int>& Numeri,
                                                     const TAvanzamentoElementi& Avanzamento) {
    const QString Codice = CodiceDato.trimmed();
    if (Codice.isEmpty() || !NomeIdentificatoreValido(Tabella))
        return ceNulla;
    if (Numeri.isEmpty()) {
        ViewMessaggio({QStringLiteral("Nessun elemento selezionato!")}, {}, mtInformation);
        return ceNulla;
    }
    // The order matters: a taxpayer selected here is refused before any administrator login is
    // asked for.
    if (!DichiarantiNonSelezionati({Codice}) || !AccessoAmministratore())
        return ceNulla;
    // Taken before the transaction opens and held until the method returns, so the rows stay
    // locked through both the deletes and the renumbering.
    const TChiaviBloccate Chiave({Codice}, QStringLiteral("Cancella elementi (") + Codice + u')');
    if (!Chiave.Prese())
        return ceNulla;
    bool Interrotto = false;
    QString Motivo;
    bool Riuscita = false;
    try {
        Riuscita = UniDB->InTransazione([&] {
            int i = 0;
            for (const int n : Numeri) {
                // A stop only ends the deletes. The compaction below still runs and the
                // transaction still succeeds, so the elements already removed stay removed and the
                // result is ceInterrotta.
                if ((Interrotto = Fermato(Avanzamento)))
                    break;
                // Counts from zero, unlike the check's progress: four elements pass 0, 1, 2 and 3,
                // and 100 is left for the compaction step.
                Passo(Avanzamento, QStringLiteral("Elemento n: ") + QString::number(n),
                      PercentualeSuTotale(Numeri.size(), i++));
                EseguiIstruzione(QStringLiteral("delete from ") + Tabella + QStringLiteral(" where ") +
                                 CondizioneKey1(Codice) + QStringLiteral(" and key2 = ") + QString::number(n));
            }
            Passo(Avanzamento, QStringLiteral("Ricompatta elementi"), 100);
            // Must come after the last delete. With elements 1 to 5 and 2 and 4 chosen, closing
            // the gap after the first delete would turn 4 into 3, and the second delete would hit
            // the former 5.
            if (RicompattaElementi(Tabella, Codice))
                return true;
            // A refused compaction fails the whole run, deletes included, so that no gap is left
            // in the numbering. Motivo carries the reason out of the lambda to the message below.
            Motivo = QStringLiteral("Elementi non ricompattati: ") + Codice + QStringLiteral(" - ") + Tabella;
            return false;
        });
    } catch (const Exception& e) {
        Motivo = e.Message();
    }
    if (!Riuscita) {
        ViewMessaggio({QStringLiteral("Operazione annullata: nessun elemento eliminato"), Motivo}, {}, mtError);
        return ceNulla;
    }
    ViewMessaggio({Interrotto ? OperazioneInterrotta : OperazioneCompletata}, {}, mtInformation);
    return Interrotto ? ceInterrotta : ceCompletata;
}
