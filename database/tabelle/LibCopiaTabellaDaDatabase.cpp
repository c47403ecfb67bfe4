#include "database/tabelle/LibCopiaTabellaDaDatabase.h"

#include "database/dialetti/LibDBDialetto.h"
#include "database/sessione/LibDB.h"
#include "database/sessione/LibDBNomiCampi.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibEccezioni.h"

#include <QSet>

namespace {

void ControllaSessione() {
    if (!UniDB || !UniDB->Connesso())
        throw EUniError(QStringLiteral("Connessione al server non attiva"));
}

// Names reach SQL only when they could be a table or a database of the program.
void ControllaNome(const QString& Nome, const char* Cosa) {
    if (!NomeIdentificatoreValido(Nome) || Nome.startsWith(u'#'))
        throw EUniError(QStringLiteral("Nome ") + QLatin1String(Cosa) + QStringLiteral(" non valido: ") + Nome);
}

TUniConnection::TRisultato LeggiCopia(TUniConnection& c, const QString& SQL) {
    return c.Apri(AnalizzaTestoSQL(SQL).front());
}

int IndiceColonna(const QList<TDefCampo>& Colonne, const QString& Nome) {
    for (int i = 0; i < Colonne.size(); ++i)
        if (Colonne[i].Nome.compare(Nome, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// How the database compares key1 values: ignoring case.
QString ChiaveConfronto(const QVariant& Valore) {
    return Valore.toString().toCaseFolded();
}

// Writes the rows that Scrivi accepts into Tabella on the session's connection, the source
// columns Indici into the columns of the same names. Several rows go in one prepared statement:
// on an engine that sets a savepoint around each statement of a transaction, a row a statement
// would cost a savepoint and a round trip each.
template <typename F>
void Inserisci(const QString& Tabella, const QList<TDefCampo>& Colonne, const QList<int>& Indici,
               const QList<QVector<QVariant>>& Righe, F&& Scrivi) {
    constexpr int ValoriPerIstruzione = 500;
    const int RighePerIstruzione = qMax(1, ValoriPerIstruzione / int(qMax(qsizetype(1), Indici.size())));
    QStringList Nomi, Segnaposti;
    for (int i : Indici) {
        Nomi << Colonne[i].Nome;
        Segnaposti << QStringLiteral("?");
    }
    const QString Testa = QStringLiteral("insert into ") + Tabella + QStringLiteral(" (") +
                          Nomi.join(QStringLiteral(", ")) + QStringLiteral(") values ");
    const QString Riga = u'(' + Segnaposti.join(QStringLiteral(", ")) + u')';
    TUniConnection& c = *UniDB->Connessione();
    TTestoSQL Testo;
    int InAttesa = 0;
    const auto Invia = [&] {
        if (InAttesa == 0)
            return;
        QStringList Tutte;
        for (int r = 0; r < InAttesa; ++r)
            Tutte << Riga;
        Testo.Testo = Testa + Tutte.join(QStringLiteral(", "));
        c.EseguiPreparato(Testo);
        Testo.Parametri.clear();
        InAttesa = 0;
    };
    for (const QVector<QVariant>& Valori : Righe) {
        if (!Scrivi(Valori))
            continue;
        for (int i : Indici)
            Testo.Parametri << Valori[i];
        if (++InAttesa == RighePerIstruzione)
            Invia();
    }
    Invia();
}

QList<int> TutteLeColonne(const QList<TDefCampo>& Colonne) {
    QList<int> r;
    for (int i = 0; i < Colonne.size(); ++i)
        r << i;
    return r;
}

// Creates Tabella with the source's columns (and its standard index when the source has one)
// and loads every row.
void CreaECarica(TUniConnection& Sorgente, const QString& Tabella, const TUniConnection::TRisultato& Letto) {
    TVirtualTable Struttura;
    Struttura.CreaColonne(Letto.Colonne);
    if (!UniDB->CreaTabella(Tabella, &Struttura))
        throw EUniError(QStringLiteral("Creazione della tabella non riuscita: ") + Tabella);
    Inserisci(Tabella, Letto.Colonne, TutteLeColonne(Letto.Colonne), Letto.Righe, [](const auto&) { return true; });
    const QString& SelectIndici = Sorgente.Dialetto().Fatti().SelectIndici;
    const QString Indice = TUniDB::CreaNomeIndice(Tabella);
    for (const QVector<QVariant>& r : Sorgente.Apri({SelectIndici, {Tabella.toLower()}}).Righe)
        if (r.value(0).toString().compare(Indice, Qt::CaseInsensitive) == 0) {
            if (!UniDB->CreaIndice(Tabella))
                throw EUniError(QStringLiteral("Creazione dell'indice non riuscita: ") + Tabella);
            break;
        }
}

// The source's rows whose key1 the table lacks, in the columns the two share.
void AggiungiMancanti(const QString& Tabella, const TUniConnection::TRisultato& Letto) {
    const int Chiave = IndiceColonna(Letto.Colonne, CampoKey1);
    if (Chiave < 0)
        throw EUniError(QStringLiteral("La tabella ") + Tabella + QStringLiteral(" non ha la colonna key1"));
    TUniConnection& c = *UniDB->Connessione();
    const QList<TDefCampo> Destinazione =
        LeggiCopia(c, QStringLiteral("select * from ") + Tabella + QStringLiteral(" where 1=0")).Colonne;
    QList<int> Comuni;
    for (int i = 0; i < Letto.Colonne.size(); ++i)
        if (IndiceColonna(Destinazione, Letto.Colonne[i].Nome) >= 0)
            Comuni << i;
    QSet<QString> Presenti;
    for (const QVector<QVariant>& r : LeggiCopia(c, QStringLiteral("select key1 from ") + Tabella).Righe)
        Presenti.insert(ChiaveConfronto(r.value(0)));
    // A key that the source repeats is added once, as the table's own key allows.
    Inserisci(Tabella, Letto.Colonne, Comuni, Letto.Righe, [&](const QVector<QVariant>& Riga) {
        const QString k = ChiaveConfronto(Riga[Chiave]);
        if (Presenti.contains(k))
            return false;
        Presenti.insert(k);
        return true;
    });
}

} // namespace

std::unique_ptr<TUniConnection> ApriConnessioneDatabase(const QString& NomeDatabase) {
    ControllaSessione();
    ControllaNome(NomeDatabase, "database");
    auto c = std::make_unique<TUniConnection>(UniDB->Dialetto()->Nuovo());
    c->Connetti(UniDB->Server(), UniDB->Utente(), UniDB->Password(), NomeDatabase);
    return c;
}

QStringList ListaTabelleDatabase(TUniConnection& Sorgente) {
    QStringList r;
    for (const QVector<QVariant>& Riga :
         Sorgente.Apri({Sorgente.Dialetto().Fatti().SelectTabelle, {TabellaGlobali, TabellaPresenze}}).Righe)
        r << Riga.value(0).toString();
    return r;
}

bool EsisteTabellaDatabase(TUniConnection& Sorgente, const QString& Tabella) {
    QSqlDatabase Db = Sorgente.Db();
    return Sorgente.Dialetto().EsisteTabella(Db, Tabella);
}

bool CopiaTabellaDaDatabase(TUniConnection& Sorgente, const QString& Tabella, TModoCopiaTabella Modo,
                            QString& Errore) {
    Errore.clear();
    try {
        ControllaSessione();
        ControllaNome(Tabella, "tabella");
        if (!EsisteTabellaDatabase(Sorgente, Tabella))
            throw EUniError(QStringLiteral("Tabella ") + Tabella + QStringLiteral(" non trovata nel database ") +
                            Sorgente.Database());
        const TUniConnection::TRisultato Letto =
            LeggiCopia(Sorgente, QStringLiteral("select * from ") + Tabella);
        const bool Esiste = UniDB->EsisteTabella(Tabella, false);
        // The old table goes only together with the new rows coming in.
        const bool Ok = UniDB->InTransazione([&] {
            if (Modo == mcAggiungiMancanti && Esiste) {
                AggiungiMancanti(Tabella, Letto);
                return true;
            }
            if (Esiste && !UniDB->EliminaTabella(Tabella))
                throw EUniError(QStringLiteral("Eliminazione della tabella non riuscita: ") + Tabella);
            CreaECarica(Sorgente, Tabella, Letto);
            return true;
        });
        if (!Ok)
            Errore = QStringLiteral("Copia della tabella ") + Tabella + QStringLiteral(" non riuscita");
        return Ok;
    } catch (const EUniError& e) {
        Errore = e.Messaggio();
    } catch (const std::exception& e) {
        Errore = QString::fromLocal8Bit(e.what());
    }
    return false;
}

bool CopiaTabellaDaDatabase(const QString& Sorgente, const QString& Tabella, TModoCopiaTabella Modo) {
    QString Errore;
    try {
        const std::unique_ptr<TUniConnection> c = ApriConnessioneDatabase(Sorgente);
        if (CopiaTabellaDaDatabase(*c, Tabella, Modo, Errore))
            return true;
    } catch (const EUniError& e) {
        Errore = e.Messaggio();
    }
    Messaggio({QStringLiteral("CopiaTabellaDaDatabase"), QStringLiteral("Database: ") + Sorgente,
               QStringLiteral("Nome tabella: ") + Tabella, Errore},
              mtError);
    return false;
}

bool GetListaDatabaseProgramma(QList<TDatabaseProgramma>& Lista) {
    Lista.clear();
    try {
        ControllaSessione();
        const QString InUso = UniDB->GetNomeDatabase();
        const QStringList Nomi = UniDB->GetListaDatabase();
        if (Nomi.isEmpty())
            return false; // the database in use is always there: the server was not read
        const TDialettoDB& Dialetto = *UniDB->Dialetto();
        TUniConnection Sonda(Dialetto.Nuovo());
        Sonda.Connetti(UniDB->Server(), UniDB->Utente(), UniDB->Password());
        for (const QString& Nome : Nomi) {
            bool DelProgramma = Nome.compare(InUso, Qt::CaseInsensitive) == 0;
            if (!DelProgramma && NomeIdentificatoreValido(Nome)) {
                // A database this login cannot open is no archive the program can work on.
                try {
                    Sonda.ImpostaDatabase(Nome);
                    DelProgramma = EsisteTabellaDatabase(Sonda, TabellaVersioneApp);
                } catch (const EUniError&) {
                }
            }
            if (DelProgramma)
                Lista << TDatabaseProgramma{Nome, Dialetto.DataCreazioneDatabase(UniDB->Server(), Nome)};
        }
        return true;
    } catch (...) {
        Lista.clear();
        SegnalaEccezione(QStringLiteral("GetListaDatabaseProgramma"));
        return false;
    }
}

int NumeroSessioniDatabase(const QString& NomeDatabase) {
    try {
        const std::unique_ptr<TUniConnection> c = ApriConnessioneDatabase(NomeDatabase);
        const TDialettoDB& Dialetto = c->Dialetto();
        // The counting connection is one of the sessions it finds (where the engine keeps no list,
        // it registers itself to read it): it is taken off again.
        const QString Chiave = QStringLiteral("conteggio-") + QString::number(quintptr(c.get()));
        const int n = int(Dialetto.UtentiConnessi(*c, Chiave).size());
        Dialetto.RimuoviPresenza(*c, Chiave);
        return qMax(0, n - 1);
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("NumeroSessioniDatabase"),
                                  {QStringLiteral("Database: ") + NomeDatabase});
        return -1;
    }
}
