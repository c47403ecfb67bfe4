#pragma once

// The office's databases: listed, added, duplicated, deleted, and the running program switched
// to another one. Every database other than the default is brought up to date from the default
// when it is activated: its file tables, general tables and special tables replaced by the
// default's, optionally the registry cards it lacks added, its starting tables made, and the
// product told. A switch that fails leaves the program on the database it was on.
//
// The logic works without a window: the window (LibCambiaDatabaseForm) shows the list and the
// status the logic writes.

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;
class TUniConnection;

// The start's database ("Vareduz" unless the configuration names another); names of databases
// compare ignoring case.
QString DatabasePredefinito();

// The main window's caption for the database Nome: without any mark for the default, with
// " [ Database selezionato: <Nome> ]" otherwise.
QString FormattaCaption(const QString& Caption, const QString& NomeDatabase);

// Why a name cannot be a new database (the lines of the message); empty when it can, as far as
// the name itself goes.
QStringList MotivoNomeDatabaseNonValido(const QString& Nome);

struct TRigaDatabase {
    QString Nome;
    QString Descrizione;   // "Predefinito" for the default
    QString Stato;         // "Attivo" for the database in use
    // "non disponibile" where the engine keeps none; empty for a name not yet made a database
    QString DataCreazione;
};

class TCambioDatabase {
public:
    TCambioDatabase();
    ~TCambioDatabase();
    TCambioDatabase(const TCambioDatabase&) = delete;
    TCambioDatabase& operator=(const TCambioDatabase&) = delete;

    // What the window shows.
    const QList<TRigaDatabase>& Righe() const { return FRighe; }
    int Focus() const { return FFocus; }
    void SetFocus(int Riga) { FFocus = Riga >= 0 && Riga < FRighe.size() ? Riga : -1; }
    QString LabelDatabaseCorrente() const;
    // "Percorso dati corrente: " and where the databases lie: the folder of the embedded ones, or
    // the server as the settings name it.
    QString PercorsoDatiCorrente() const;
    // "Copia anagrafica centrale": the registry cards the target lacks are added to it.
    bool CopiaAnagraficaUnica = false;
    // Called after the list or the focus changed, and with the two status texts.
    std::function<void()> OnListaCambiata;
    std::function<void(const QString& S1, const QString& S2)> OnStatusBar;
    // The window whose caption names the database in use (the main window unless set).
    QWidget* FinestraPrincipale = nullptr;

    void CaricaListaDatabase();
    // The buttons: each asks what it needs and says how it ended.
    void Aggiungi();
    void Elimina();
    void Duplica();
    bool Attiva();
    // The names added to the list and not made yet: a database is made only by "Attiva".
    QStringList NonCreati() const;
    // Whether the window may close: names added and not made are lost with it, so the user is
    // asked first.
    bool ConfermaChiusura();

    bool ApplicaDatabase(const QString& NomeDatabase);
    // From the default database (read through Sorgente) into the database in use; false with the
    // cause.
    bool CopiaTabelleDiSistema(TUniConnection& Sorgente, QString& Causa);
    bool CopiaAnagrafica(TUniConnection& Sorgente, QString& Causa);
    void FormattaCaptionMainForm(const QString& NomeDatabase);
    void VisualizzaDatabaseAttivo(const QString& NomeDatabase);
    void WriteStatusBar(const QString& S1, const QString& S2);

private:
    // Asks a new name and checks it against the list and the server; empty when refused.
    QString ChiediNuovoNome(const QString& Domanda);
    void AggiungiRiga(const QString& Nome);
    int IndiceRiga(const QString& Nome) const;
    void RimuoviRiga(int Riga);
    void Avvisa();
    // Leaves the database in use for Nome (locks and connection); false with the cause.
    static bool Collega(const QString& Nome, QString& Causa);
    // After a failure once the old database was left: back on Precedente and the failure said.
    bool TornaAlPrecedente(const QString& Precedente, const QString& Causa);
    bool PreparaDatabase(QString& Causa);
    void SwitchRiuscito(const QString& NomeDatabase);

    QList<TRigaDatabase> FRighe;
    int FFocus = -1;
};

// The table creation's progress, written into the status bar of the window open (0: go on).
int ProgressoCreazioneTabelle(const QString& Testo, int Posizione, int Totale);

// "Selezione database" (command 9206); refused while a taxpayer is selected.
void CambiaDatabase();
