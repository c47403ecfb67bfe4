#pragma once

// Control-module updates: the local copy of the revenue agency's Java control modules in the
// control-modules folder and their catalogue (the control table, IdRes 493), kept current from the
// agency's list of modules and index of published versions named by the management file on the
// update server.
//
// A module is installed only when every file of it arrived whole, is a jar and carries the SHA-256
// that the management file publishes for it (section "SHA256", key the file name); only then are
// its files swapped in and its catalogue row written, so that a failed or refused download leaves
// the installed module as it was. The modules themselves are run by the telematic subsystem.

#include "framework/LibControlliTelematici.h"
#include "platform/IniFile.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <vector>

class TDataSet;

inline constexpr int IdResControlliTelematici = 493;
inline constexpr const char* LockAggCtrlTelem = "Lock_Agg_Ctrl_Telem";

// Whether module C needs an update, given its index record I (empty when the index does not know
// it) and the catalogue: no row for it, a newer publication, version date or version (versions by
// their numbers), a file missing from the folder, or (ControllaDimensioni) a file whose size
// differs from the size the server announces.
bool ControlloDaAggiornare(const TRecordControllo& C, const TRecordIndice& I, TDataSet* Tabella,
                           bool ControllaDimensioni);

// The quiet check at start-up: asks whether to update when a module needs it. Does nothing without
// the telematic supply code, the control table or an update server.
void CheckAggiornamentoControlliTelematici();
// The window "Aggiornamento controlli telematici", under the operation lock and a table lock.
void OpenAggiornamentoControlliTelematiciForm();

// One row of the list "Elenco controlli telematici".
struct TRigaControllo {
    QString Codice;
    QString Descrizione;
    bool DaAggiornare = false; // shown as "Si"
    QString Stato;
};

// One panel of the detail of a module ("Locale" from the catalogue, "Disponibile" from the lists).
struct TDettaglioControllo {
    QString Descrizione;
    QString Classe;
    QString ClasseControllo;
    QString NomeFileJar;
    QString DataPubb;
    QString Versione;
    QString DataVer;
};

// The work of the window, without the window: the lists, the rows and the update itself. The
// window shows what the signals tell; tests drive it directly.
class TAggiornamentoControlli : public QObject {
    Q_OBJECT
public:
    // TabellaControlli: the open control table (the window holds it under a table lock).
    explicit TAggiornamentoControlli(TDataSet* TabellaControlli, QObject* Parent = nullptr);

    TDataSet* TabellaControlli;
    TIniFile FileGestione;
    QStringList FileControlli;
    QStringList FileIndice;
    QStringList FileDaEscludere;
    QString NomeFileControlli;
    QString NomeFileIndice;
    bool Interrompi = false;
    int CountInterrompi = 0;
    int PrevProgress = -1;

    const std::vector<TRigaControllo>& Righe() const { return FRighe; }
    // The focused row, -1 when none.
    int RigaCorrente() const { return FRigaCorrente; }
    void SetRigaCorrente(int Riga);
    // The busy flag: an update is running.
    bool Occupato() const { return FOccupato; }

    // "Verifica" (and the opening): the lists again and the rows with what needs an update.
    void LoadInfo();
    // "Aggiorna": every row marked "Si"; while an update runs, asks whether to stop it.
    void AggiornaControlliTelematici();
    // "Riscarica controlli": empties the catalogue and the folder's jar files, after asking.
    void ResetControlliTelematici();
    // "Elimina controllo": the focused module's files, after asking (its catalogue row stays).
    void EliminaControllo();
    // The two panels of the focused row.
    void AggiornaDettaglio(TDettaglioControllo& Locale, TDettaglioControllo& Disponibile);
    // Progress of a module's download into the focused row; -1 stops it when asked to.
    int ProgressoDownloadControllo(const QString& NomeFile, qint64 Ricevuti, qint64 Totale);

Q_SIGNALS:
    void ElencoCambiato();
    void RigaCambiata(int Riga);
    void RigaAttivata(int Riga);
    void TestoStato(const QString& Testo);
    void OccupatoCambiato(bool Occupato);

private:
    enum class TEsito { Aggiornato, NonDisponibile, ImprontaNonValida, Fermato };
    enum class TElenco { Valido, NonValido, NonScaricato };
    // The management file and the two lists; false when there is nothing to list.
    bool CaricaElenchi();
    // One list downloaded again, with its status text; an invalid one is said and emptied.
    TElenco CaricaElenco(const QString& Link, QString& NomeFile, QStringList& Righe);
    // False (after saying so) while an update runs.
    bool Libero() const;
    TEsito AggiornaControllo(int Riga, const TRecordControllo& C);
    // Deletes the files of the module's catalogue row that its new installation does not use.
    void EliminaDatiDaEscludere(const QString& Codice, const QStringList& NomiNuovi);
    // The row with the digests of the files just verified ("a.jar=<hex>;b.jar=<hex>"): the only
    // files the control run will start.
    bool ScriviRigaCatalogo(const TRecordControllo& C, const TRecordIndice& I, const QString& NomeJar,
                            const QString& Impronte);
    void ImpostaStato(int Riga, const QString& Testo);
    void ImpostaOccupato(bool Valore);
    // Lets pending events run; true when the user asked to stop.
    bool Interrotto();

    std::vector<TRigaControllo> FRighe;
    int FRigaCorrente = -1;
    bool FOccupato = false;
};
