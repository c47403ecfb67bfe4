/*
 * Creates tables whose columns are fixed in code, maintains indexes and constraints across the
 * database and answers questions about the session. The creation routines pass their column lists
 * to one common routine, which leaves an existing table alone. The maintenance routines walk the
 * session's table list and report on the splash or a wait window; the constraint check hands a
 * table to a second routine that copies, empties and reloads it under a lock. The closing group
 * forwards to UniDB and gives a neutral answer when no session is connected.
 */
#include "database/definizioni/LibTabelleSistema.h"

#include "database/definizioni/LibFileTabelle.h"
#include "database/definizioni/LibResUtils.h"
#include "database/lock/LibLockUtils.h"
#include "database/sessione/LibDBNomiCampi.h"
#include "framework/LibDesktop.h"
#include "framework/LibEccezioni.h"
#include "framework/LibGlobals.h"
#include "framework/LibMsgMemoForm.h"
#include "framework/LibSplashForm.h"
#include "framework/LibUtils.h"
#include "framework/LibWaitForm.h"
#include "platform/Ambiente.h"

#include <QCoreApplication>
#include <cmath>

namespace {

const QString TBL_ELENCOIMM = QStringLiteral("tbl_elencoimm");

bool ConnessoSistema() {
    return UniDB && UniDB->Connesso();
}

TCampoDef Testo(QLatin1String Nome, int Lunghezza) {
    return {Nome, tcText, Lunghezza};
}
// The size of 0 stands for a type without a length; it matters because ConfrontaListaCampi
// compares sizes for these types too.
TCampoDef Campo(QLatin1String Nome, TTipoCampo Tipo) {
    return {Nome, Tipo, 0};
}
TCampoDef Testo(const char* Nome, int Lunghezza) {
    return Testo(QLatin1String(Nome), Lunghezza);
}
TCampoDef Campo(const char* Nome, TTipoCampo Tipo) {
    return Campo(QLatin1String(Nome), Tipo);
}

QString CondizioneKey1(const QString& Key1) {
    return SQLWhere(SQLConfrontoStr(CampoKey1, 0, Key1));
}

// Progress text into the splash description when the splash window is up, else into the wait window.
void MostraVincoli(TWaitForm* Attesa, const QString& Testo) {
    if (Attesa)
        SetTextWaitForm(Attesa, 1, Testo);
    else
        SetSplashFormDescr(Testo);
}

} // namespace

// An existing table gives true at once, without a look at its columns, so a column added to one of
// the lists below does not reach databases that already have the table; that takes a rebuild such
// as RistrutturaTabella. NomeRoutine is the caller's name for the error report.
bool CreaTabellaDiSistema(const QString& NomeTabella, TListaCampiDef Campi, const QString& NomeRoutine) {
    if (!ConnessoSistema())
        return false;
    try {
        if (UniDB->EsisteTabella(NomeTabella, false))
            return true;
        SetSplashFormDescr(QStringLiteral("Creazione tabella: ") + NomeTabella +
                           QStringLiteral(" in corso.."));
        const bool ok = UniDB->CreaTabella(NomeTabella, Campi) && UniDB->CreaIndice(NomeTabella);
        SetSplashFormDescr(QString());
        return ok;
    } catch (...) {
        SegnalaEccezione(NomeRoutine, QStringLiteral("Nome tabella: ") + NomeTabella);
    }
    return false;
}

bool CreaTabellaVersioneApplicazione() {
    return CreaTabellaDiSistema(QStringLiteral("tbl_app_version"),
                                {Testo(CampoKey1, 20), Testo(CampoAnno, 10), Testo(CampoBuild, 30),
                                 Campo(CampoFirstRun, tcDate), Testo(CampoUserName, 30),
                                 Testo(CampoComputer, 30), Testo("reserved", 50)},
                                QStringLiteral("CreaTabellaVersioneApplicazione"));
}

namespace {

const QString TabellaImpostazioni = QStringLiteral("tbl_impostazioni_2025");

} // namespace

// Names are compared without regard to case, and an empty result means that the table has no
// title.
QString TitoloTabellaDiSistema(const QString& NomeTabella) {
    return NomeTabella.compare(TabellaImpostazioni, Qt::CaseInsensitive) == 0 ? QStringLiteral("Impostazioni del programma")
                                                                              : QString();
}

bool CreaTabellaImpostazioni() {
    return CreaTabellaDiSistema(TabellaImpostazioni,
                                {Testo(CampoKey1, 20), Campo(CampoKey2, tcInteger), Testo("applicazione", 20),
                                 Testo("utente", 30), Testo("identificativo", 80), Campo("valore", tcMemo),
                                 Testo("info", 50), Testo("reserved", 50)},
                                QStringLiteral("CreaTabellaImpostazioni"));
}

bool CreaTabellaInfoPC() {
    return CreaTabellaDiSistema(QStringLiteral("tbl_info_pc"),
                                {Testo(CampoKey1, 30), Testo(CampoKey2, 18), Testo("versione", 1),
                                 Testo("info", 200), Testo("reserved", 50), Testo(CampoUltMod, 18)},
                                QStringLiteral("CreaTabellaInfoPC"));
}

bool CreaTabellaElencoImmobili() {
    return CreaTabellaDiSistema(TBL_ELENCOIMM,
                                {Testo(CampoKey1, 20), Campo(CampoFileXML, tcMemo), Testo(CampoUltMod, 18)},
                                QStringLiteral("CreaTabellaElencoImmobili"));
}

// Adds or updates the row of Key1 when DataOra is later than the date stored there. True also
// covers the case where nothing was written because the stored row is as recent or newer.
bool AggiornaTabellaElencoImmobili(const QString& Key1, const QString& FileXML, const QString& DataOra) {
    try {
        const TTabellaAperta t(LockTabella(TBL_ELENCOIMM));
        if (!t)
            return false;
        const bool trovato = t->Locate(CampoKey1, Key1);
        const QString memorizzata = trovato ? t->FieldByName(CampoUltMod)->AsString() : QString();
        // The dates are compared as text, so DataOra needs a form that sorts by time. A missing
        // key counts as an empty date: a non-empty DataOra then wins and the row is added, while
        // an empty one writes nothing.
        if (DataOra > memorizzata) {
            if (trovato) {
                t->Edit();
            } else {
                t->Append();
                t->FieldByName(CampoKey1)->SetValue(Key1);
            }
            t->FieldByName(CampoFileXML)->SetValue(FileXML);
            t->FieldByName(CampoUltMod)->SetValue(DataOra);
            t->Post();
        }
        return true;
    } catch (...) {
        SegnalaEccezione(QStringLiteral("AggiornaTabellaElencoImmobili"));
        return false;
    }
}

// An empty result can mean no row for the key, an empty field or a failed query;
// EsisteElencoImmobili tells the first two apart.
QString GetFileXMLElencoImmobili(const QString& Key1) {
    const TQueryAperta q(
        EseguiQuery(SQLSelect({CampoFileXML}) + SQLFrom(TBL_ELENCOIMM) + CondizioneKey1(Key1)));
    return q && !q->IsEmpty() ? q->FieldByName(CampoFileXML)->AsString() : QString();
}

// A failed query gives false as well, so false does not prove that the key is absent.
bool EsisteElencoImmobili(const QString& Key1) {
    const TQueryAperta q(EseguiQuery(QStringLiteral("select count(*) as totale ") + SQLFrom(TBL_ELENCOIMM) +
                                     CondizioneKey1(Key1)));
    return q && !q->IsEmpty() && q->FieldByName(QStringLiteral("totale"))->AsInteger() > 0;
}

// Gives an index to tables that lack one, in two passes. The first follows the definition files
// and builds the index from them; the second walks the whole table list and builds one from the
// table name alone. The order matters: tables that already have an index are skipped, so running
// the general pass first would keep the indexes of the definitions from being built.
bool VerificaIndici() {
    if (!ConnessoSistema())
        return false;
    const QString db = UniDB->Database();
    TWaitForm* attesa =
        CreateWaitForm(QStringLiteral("Verifica indici database ") + db + QStringLiteral(" in corso..."));
    std::unique_ptr<QStringList> tabelle;
    bool risultato = false;
    try {
        if (const TQueryAperta q(
                EseguiQuery(SQLSelect({CampoKey1}) + SQLFrom(QLatin1String(TabellaFileRes))));
            q) {
            SetTextWaitForm(attesa, 2,
                            QStringLiteral("Creazione indici database ") + db +
                                QStringLiteral(" in corso..."));
            SetTextWaitForm(attesa, 3, QString());
            SetTextWaitForm(attesa, 4, QString());
            const int n = q->RecordCount();
            int pos = 0;
            for (q->First(); !q->Eof(); q->Next()) {
                const QString file = q->FieldByName(CampoKey1)->AsString();
                SetTextWaitForm(attesa, 3, QStringLiteral("Nome file res: ") + file);
                SetTextWaitForm(attesa, 4,
                                QString::number(++pos) + QStringLiteral(" di ") + QString::number(n));
                const QString tabella = GetNomeTabellaDaFileRes(file);
                if (!tabella.isEmpty() && UniDB->EsisteTabella(tabella, false) &&
                    !UniDB->EsisteIndice(tabella))
                    UniDB->CreaIndiceDaFileRes(file);
            }
            tabelle = GetListaTabelle(QString(), false);
            if (tabelle) {
                for (int i = 0; i < tabelle->size(); ++i) {
                    SetTextWaitForm(attesa, 3, QStringLiteral("Tabella: ") + tabelle->at(i));
                    SetTextWaitForm(attesa, 4,
                                    QString::number(i + 1) + QStringLiteral(" di ") +
                                        QString::number(tabelle->size()));
                    if (!UniDB->EsisteIndice(tabelle->at(i)))
                        UniDB->CreaIndice(tabelle->at(i));
                }
                // Says that both passes ran to the end; the results of the single index creations
                // are not part of it.
                risultato = true;
            }
        }
    } catch (...) {
        risultato = false;
        SegnalaEccezione(QStringLiteral("VerificaIndici"));
    }
    FreeWaitForm(attesa);
    return risultato;
}

// Rebuilds the indexes table by table and stops at the first failure. An empty list counts as
// success, a list that cannot be read as failure.
bool RebuildIndici() {
    if (!ConnessoSistema())
        return false;
    TWaitForm* attesa = CreateWaitForm(QStringLiteral("Rebuild indici database ") + UniDB->Database() +
                                       QStringLiteral(" in corso..."));
    bool risultato = false;
    try {
        const std::unique_ptr<QStringList> tabelle = GetListaTabelle(QString(), false);
        if (tabelle) {
            risultato = true;
            for (int i = 0; risultato && i < tabelle->size(); ++i) {
                // Events are let through at tables 0, 10, 20 and so on, so that the window can
                // repaint during a long run. Other handlers of the program may run here too,
                // between one table and the next.
                if (i % 10 == 0)
                    QCoreApplication::processEvents();
                SetTextWaitForm(attesa, 2, QStringLiteral("Tabella: ") + tabelle->at(i));
                SetTextWaitForm(attesa, 3,
                                QString::number(i) + QStringLiteral(" di ") +
                                    QString::number(tabelle->size()));
                risultato = UniDB->RebuildIndice(tabelle->at(i));
            }
        }
    } catch (...) {
        risultato = false;
        SegnalaEccezione(QStringLiteral("RebuildIndici"));
    }
    FreeWaitForm(attesa);
    return risultato;
}

// Looks for tables without constraints, creates these and has the rows reloaded by
// RistrutturaVincoliTabella. It has no connection test of its own: without a session
// GetListaTabelle gives null and the routine ends before a window is opened.
void VerificaVincoliTabelle() {
    QString corrente;
    TWaitForm* attesa = nullptr;
    try {
        const std::unique_ptr<QStringList> tabelle = GetListaTabelle(QString(), false);
        if (!tabelle)
            return;
        if (!IsSplashFormActive())
            attesa = CreateWaitForm(QStringLiteral("VerificaVincoliTabelle"));
        QStringList ristrutturate;
        const int n = tabelle->size();
        for (int i = 0; i < n; ++i) {
            corrente = tabelle->at(i);
            const QString avanzamento = QStringLiteral("Analisi vincoli tabella in corso.. ") +
                                        QString::number(i) + QStringLiteral(" di ") + QString::number(n);
            // With 120 tables the text is refreshed at 0, 50 and 100, besides the updates around a
            // repair.
            if (i % 50 == 0)
                MostraVincoli(attesa, avanzamento);
            int vincoli = 0;
            // Both tests are needed: when the count cannot be read, a vincoli still at 0 would
            // look like a table without constraints.
            if (UniDB->GetNumeroVincoliTabella(corrente, vincoli) && vincoli < 1) {
                ristrutturate.append(corrente);
                MostraVincoli(attesa, avanzamento + QLatin1Char(' ') +
                                          QStringLiteral("(Ristrutturazione tabella: ") + corrente +
                                          QLatin1Char(')'));
                // The reload follows the creation because its purpose is to put the rows back with
                // the constraints in place.
                if (UniDB->CreaVincoliTabella(corrente))
                    RistrutturaVincoliTabella(corrente);
                MostraVincoli(attesa, avanzamento);
                // The reload writes its percentage in the splash footer, which is cleared here
                // before the next table.
                SetSplashFormFooter(QString());
            }
        }
        if (!ristrutturate.isEmpty()) {
            ristrutturate.prepend(QStringLiteral("Lista tabelle ristrutturate"));
            ViewMsgMemo(ristrutturate, QStringLiteral("Attenzione"));
        }
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("VerificaVincoliTabelle"),
                                  {QStringLiteral("Nome tabella: ") + corrente});
    }
    FreeWaitForm(attesa);
    SetSplashFormDescr(QString());
}

// Empties a table and imports its own rows again. The rows are read, the table is copied to a
// backup, the two counts must match, and then the exchange takes place in one transaction. The
// named lock comes first, and failing to get it ends the routine with nothing changed.
bool RistrutturaVincoliTabella(const QString& NomeTabella) {
    if (!ConnessoSistema())
        return false;
    if (!StartLockNomeTabella(NomeTabella, QStringLiteral("Ristrutturazione vincoli tabella"), false))
        return false;
    // From here the code must reach SetLocksAttivi(true) and EndLockNomeTabella at the end; a
    // return inside the try would leave the program's locks off and the table locked.
    SetLocksAttivi(false);
    bool risultato = false;
    try {
        // This dataset is the source of the import, so it must be opened before the table is
        // emptied and still hold its rows afterwards.
        const TQueryAperta righe(EseguiQuery(QStringLiteral("select * from ") + NomeTabella));
        const QString backup = QStringLiteral("_bck_") + FormattaDataOraCompatta(true, Adesso());
        if (righe && UniDB->CopiaTabella(NomeTabella, backup)) {
            const TQueryAperta conta(EseguiQuery(QStringLiteral("select count(*) as totale from ") + backup));
            // -1 stands for a count that could not be read; it matches no real number of rows, so
            // the table is then left untouched.
            const int copiate =
                conta && !conta->IsEmpty() ? conta->FieldByName(QStringLiteral("totale"))->AsInteger() : -1;
            if (copiate != righe->RecordCount()) {
                ViewMessaggio({QStringLiteral("Funzione: RistrutturaVincoliTabella"),
                               QStringLiteral("Copia tabella non andata a buon fine"),
                               QStringLiteral("Numero records differenti"),
                               QStringLiteral("Nome tabella: ") + NomeTabella},
                              QString(), mtInformation);
            } else {
                const TProgressCallBack avanzamento = [](const QString& Testo, int Posizione, int Massimo) {
                    // Massimo is tested first to avoid a division by zero. Position 2 of 3 gives
                    // 66.67, shown as 67%.
                    SetSplashFormFooter(Massimo > 0
                                            ? Testo + QLatin1Char(' ') +
                                                  QString::number(std::lround(100.0 * Posizione / Massimo)) +
                                                  QLatin1Char('%')
                                            : Testo);
                    return 0;
                };
                // Emptied and reloaded in one transaction: a reload that fails leaves the rows.
                risultato = UniDB->InTransazione([&] {
                    return SvuotaTabella(NomeTabella, 0) &&
                           UniDB->ImportaTabella(NomeTabella, righe, avanzamento);
                });
                if (!risultato)
                    ViewMessaggioStr(QStringLiteral("Impossibile ristrutturare vincoli tabella: ") +
                                         NomeTabella,
                                     QString(), mtInformation);
                // The backup is dropped in either outcome, since by then the rows are reloaded or
                // still in place.
                UniDB->EliminaTabella(backup);
            }
        }
    } catch (...) {
        risultato = false;
        SegnalaEccezioneParametri(QStringLiteral("RistrutturaVincoliTabella"),
                                  {QStringLiteral("Nome tabella: ") + NomeTabella});
    }
    // Outside the try, so that the locks come back and the table is released after an exception
    // too.
    SetLocksAttivi(true);
    EndLockNomeTabella(NomeTabella);
    return risultato;
}

// vacuum is refused inside an open transaction, so this must not be called between
// InizioTransazione and its end.
bool CompattaDatabase() {
    if (!ConnessoSistema())
        return false;
    // Both engines give the free pages back with the same statement.
    return EseguiSQL(QStringLiteral("vacuum"), {}, QString(), true);
}

// The lists are compared position by position, so the same fields in another order differ. Names
// ignore case: KEY1 and key1, both text of 20, match, while sizes 20 and 30 do not.
bool ConfrontaListaCampi(const TListaCampiDef& Lista1, const TListaCampiDef& Lista2) {
    if (Lista1.size() != Lista2.size())
        return false;
    for (qsizetype i = 0; i < Lista1.size(); ++i)
        if (Lista1[i].Nome.compare(Lista2[i].Nome, Qt::CaseInsensitive) != 0 ||
            Lista1[i].Tipo != Lista2[i].Tipo || Lista1[i].Size != Lista2[i].Size)
            return false;
    return true;
}

QString GetNomeServer() {
    return ConnessoSistema() ? UniDB->Server() : QString();
}
QString GetAuthentication() {
    return ConnessoSistema() ? UniDB->Authentication() : QString();
}
QString GetNomeUtenteDB() {
    return ConnessoSistema() ? UniDB->Utente() : QString();
}
QString GetPasswordDB() {
    return ConnessoSistema() ? UniDB->Password() : QString();
}

// Null means no session, which callers must test for before using the list; an empty list is a
// different answer. The caller owns the result.
std::unique_ptr<QStringList> GetListaTabelle(const QString& NomeDatabase, bool Ordinata) {
    if (!ConnessoSistema())
        return nullptr;
    return UniDB->GetListaTabelle(NomeDatabase, Ordinata);
}

TTipoCampo GetTipoCampo(const QString& NomeTabella, const QString& NomeCampo) {
    return ConnessoSistema() ? UniDB->GetTipoCampo(NomeTabella, NomeCampo) : tcUnknown;
}

QString GetNomeIstanza() {
    return ConnessoSistema() ? UniDB->GetNomeIstanza() : QString();
}
// Without a session the result is an invalid QDateTime and not the local time, so callers should
// check isValid before comparing it.
QDateTime GetDataOraServer() {
    return ConnessoSistema() ? UniDB->GetDataOraServer() : QDateTime();
}

// The session's list is put in a new object so that null can stand for no connection, as in
// GetListaTabelle.
std::unique_ptr<QStringList> GetListaDatabase() {
    return ConnessoSistema() ? std::make_unique<QStringList>(UniDB->GetListaDatabase()) : nullptr;
}

bool AggiungiCampoTabellaVirtuale(TDataSet* DataSet, const QString& NomeCampo, TTipoCampo TipoCampo,
                                  int Len) {
    return ConnessoSistema() && UniDB->AggiungiCampoTabellaVirtuale(DataSet, NomeCampo, TipoCampo, Len);
}

// False covers both a missing session and a filter that the session did not apply.
bool FilterSQL(TDataSet* DataSet, const QString& Filtro) {
    return ConnessoSistema() && UniDB->FilterSQL(DataSet, Filtro);
}

// 0 is also the answer without a session, so it does not prove that the file is empty.
double GetSizeDatabaseFile(const QString& NomeDatabase, const QString& NomeFile) {
    return ConnessoSistema() ? UniDB->GetSizeDatabaseFile(NomeDatabase, NomeFile) : 0;
}
