#pragma once

// The work of the batch window without the window: the rows of a table within a key range held in
// memory with a tick each, and the run that makes each ticked row's taxpayer the current one while
// the caller's step runs on it. The window (LibBatchForm) shows what the signals tell and passes
// the user's actions here; batch mode and the tests drive it directly.
//
// No text the user types reaches SQL: the range limits are bound values, or numbers read from
// digits only when the range column is numeric.

#include "framework/LibGlobals.h"
#include "platform/Risponditore.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

class TVirtualTable;

// Where the rows come from and how each one is processed.
struct TParametriBatch {
    // Exactly one step is used, BatchEvent when set.
    TBatchEventCallBack BatchEvent;
    TBatchEventParamsCallBack BatchEventParams;
    TArrayOfPointer Data;
    // The key is a taxpayer code, possibly with "_" and a suffix.
    bool Key1IsCodFisc = false;
    // Captions of the first columns (at most NumeroMassimoColonne are used).
    TArrayOfString NomeColonna;
    // The table listed; empty: the taxpayer table of the current selection (PrgConf.SelDich.IdRes)
    // with its key, the range column and the configured surname and name columns.
    QString NomeTabella;
    // The column the range applies to.
    QString NomeCampo;
    // The range column is numeric: the limits take digits only.
    bool TipoCampoInteger = false;
    // The window's caption, also the information of each row's key lock.
    QString Caption;
    // A key lock is taken for each row while its step runs.
    bool EnableLock = false;
};

class TElaborazioneBatch : public QObject {
    Q_OBJECT
public:
    static constexpr int NumeroMassimoColonne = 8;
    // The tick column of the in-memory table.
    static constexpr const char* CampoSelezione = "camposelezione";

    explicit TElaborazioneBatch(TParametriBatch Parametri, QObject* Parent = nullptr);
    ~TElaborazioneBatch() override;

    const TParametriBatch& Parametri() const { return FParametri; }
    bool ModalitaDichiaranti() const { return FParametri.NomeTabella.isEmpty(); }
    // The table listed (the taxpayer table in taxpayer mode).
    QString Tabella() const;

    // The in-memory rows (nullptr before the first load); during a run it stands on the row whose
    // step runs.
    TVirtualTable* TV() const { return FTV.get(); }
    int NumeroRighe() const;
    // The fields shown: the first ones of the table, or in taxpayer mode its four columns. The
    // taxpayer's surname and name columns (PrgConf.CurrDich), when the table has them, come right
    // after the key, so that two returns of people of the same name are told apart.
    int NumeroCampi() const;
    // The caption of each field shown.
    QStringList Didascalie() const;
    // A field's text in a row (0-based), without moving the table's position.
    QString Testo(int Riga, int Campo) const;

    // The limits "Da:" and "A:". A typed text is taken only when it fits the limit's mask ("[0-9]"
    // or "[a-zA-Z0-9]" characters, or nothing); the limit is then marked modified.
    const QString& Da() const { return FDa; }
    const QString& A() const { return FA; }
    bool ImpostaDa(const QString& Testo);
    bool ImpostaA(const QString& Testo);
    bool LimiteValido(const QString& Testo) const;
    // The regular expression of the limits' mask.
    QString MascheraLimiti() const;
    bool DaModificato = false;
    bool AModificato = false;

    // The option boxes. The main one and the archive one are handed to each step; the other two
    // are settings that the steps read, written at once (PrgConf.ProtocolloEntratel,
    // PrgConf.Definitiva).
    bool Principale = false;
    bool Documentale = false;
    void ImpostaEntratel(bool Valore);
    void ImpostaDefinitiva(bool Valore);
    // The boxes as they start: the main one ticked for an archiving text ("rch", as in
    // "&Archivia"), the archive and Entratel ones clear, Definitiva ticked.
    void ImpostaOpzioniIniziali(const QString& TestoPrincipale);
    static bool TestoArchiviazione(const QString& TestoPrincipale);

    // The opening: the limits take the lowest and the highest value of the range column and the
    // rows are loaded unticked; throws when the range cannot be read. "Reimposta limiti" too.
    void AssegnaMinMax();
    // Loads the rows between the limits (every one ticked when asked); false (reported) when they
    // cannot be read, keeping the rows loaded before.
    bool CreateBatchQuery(bool SelezionaTutti);
    // Every row ticked or cleared.
    void SelDeselTutti(bool Seleziona);
    bool Spuntata(int Riga) const;
    void ImpostaSpunta(int Riga, bool Valore);
    int NumeroSpuntate() const;

    // The pick lists of the two limits ("Anagrafica"): the chosen key becomes the limit, the other
    // limit follows when it would leave the range empty, and the rows are loaded ticked. False when
    // nothing was chosen.
    bool ScegliDa();
    bool ScegliA();

    // The run. Nothing happens without rows or while a run goes (esNessunaRiga). Otherwise every
    // ticked row in order becomes the current taxpayer and its step runs; a row whose key lock is
    // refused is left out (not processed) and listed at the end. The steps' plain messages do not
    // stop the run: they are listed together when it ends, each under its row (questions, windows
    // and waits are shown as they come). PrgConf.CurrDich is restored afterwards whatever happens.
    // The result: esNessunoElaborato when no row was processed ("Nessun identificativo elaborato"
    // was said), otherwise esOk, or esAnnullato when a step answered -1 or failed or the user
    // stopped the run.
    enum TEsito { esNessunaRiga, esNessunoElaborato, esOk, esAnnullato };
    TEsito Elabora();
    // Calls the step; its failure is reported and answers -1.
    int CallBatchEvent(const QString& Key, bool Checked, bool DocuWare);
    bool InElaborazione() const { return FInElaborazione; }
    // Asks "Ripredere l'esecuzione?"; "Fine" stops the run before its next row (for good) and
    // answers true.
    bool ChiediInterruzione();
    bool InterrompiElabora() const { return FInterrompiElabora; }
    // Rows processed by the last run, and the keys it left out because they were in use.
    int Elaborati() const { return FElaborati; }
    const QStringList& ChiaviEscluse() const { return FChiaviEscluse; }
    // The plain messages of the last run's steps, each with the row it was about.
    const QList<TAvvisoRaccolto>& Avvisi() const { return FAvvisi; }

Q_SIGNALS:
    // The rows were loaded again (the grid is bound anew).
    void RigheCaricate();
    void SpunteCambiate();
    void LimitiCambiati();
    void InElaborazioneCambiato(bool InElaborazione);
    // A row's step is about to run (Numero: 1-based among all rows).
    void RigaInElaborazione(int Riga, const QString& Chiave);

private:
    QString CampoChiave() const;
    // "(column >= Da) and (column <= A)" bound; a side is left out for an empty numeric limit and
    // when ConA is false.
    QString CondizioneIntervallo(bool ConA) const;
    QString Confronto(int Operatore, const QString& Limite) const;
    QString SelectRighe(const QString& Condizione) const;
    bool ScegliLimite(bool Inizio);
    bool Scegli(const QString& Caption, const QString& Condizione, const QString& Iniziale, QString& Scelta);
    // Primo comes before Secondo in the range column's order.
    bool Minore(const QString& Primo, const QString& Secondo) const;
    QStringList CampiDichiaranti() const;
    bool ImpostaLimite(QString& Limite, bool& Modificato, const QString& Testo);
    void ScriviSpunta(int Riga, bool Valore);
    // False when the run must stop.
    bool ElaboraRiga(int Riga);
    // The key lock of a row: its real code when the key is a taxpayer code.
    QString ChiaveLock(int Riga) const;
    // Before row Riga runs, when it is not in the block of keys held: the keys of the next ticked
    // rows from Riga on are taken in one go, those of the rows done released in the same go.
    void PrendiBloccoLock(int Riga);
    // Every key the block holds, released at the end of the run however it ends.
    void RilasciaBloccoLock();
    // The ticked rows whose keys a block takes at most.
    static constexpr int RighePerBloccoLock = 8;
    void ImpostaInElaborazione(bool Valore);
    // The rows left out as in use; a run that processed none says so in the same message. Answers
    // whether it said anything.
    bool SegnalaEscluse() const;
    // The row as the end of a run names it: its key, then its taxpayer's surname and name when the
    // table has them.
    QString DescrizioneRiga() const;
    // The run's messages in one list, grouped by row, under the count of the rows processed.
    // Answers whether it said anything.
    bool MostraAvvisi() const;

    TParametriBatch FParametri;
    TParamsEventBatchForm FParamsEvent;
    std::unique_ptr<TVirtualTable> FTV;
    int FIndiceSelezione = -1;
    QString FDa, FA;
    bool FInElaborazione = false;
    bool FInterrompiElabora = false;
    int FElaborati = 0;
    QStringList FChiaviEscluse;
    QList<TAvvisoRaccolto> FAvvisi;
    // The row whose step runs, as its messages name it.
    QString FRigaCorrente;
    // The keys the block holds (as the lock manager names them) and the last row it covers.
    QStringList FLockBlocco;
    int FFineBloccoLock = -1;
};
