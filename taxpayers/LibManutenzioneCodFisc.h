#pragma once

// A taxpayer's code across the whole database: replaced wherever it is stored ("Rinomina"),
// its rows copied under a new code ("Duplica"), its rows found and deleted ("Cerca", "Elimina").
// The tables are those of the database's catalogue, not of the definition index, so that tables
// of other models and years kept in the same database follow too.
//
// Each run is one transaction: a failure at any table undoes every table and the memo says which
// table failed and why. A run holds the exclusive key lock of every real code it touches, so that
// no workstation has that taxpayer selected or a mask of it open meanwhile. A real code carries
// its further returns ("<code>_<n>"): a rename moves them to the new code, a deletion takes them
// too after a question; a code given with "_<n>" acts on that return only. A copy is a return of
// its own: its sections are computed for it as their windows' saves compute them.
//
// TManutenzioneCodFisc holds no widget: the windows copy the fields into it, and it writes its
// memo lines and status texts through TUscitaManutenzione.

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// What a run shows while it works: one memo line, and the texts of the two status panels.
struct TUscitaManutenzione {
    std::function<void(const QString& Riga)> Memo;
    std::function<void(const QString& Pannello1, const QString& Pannello2)> Stato;
};

// One table of the catalogue as the runs see it.
struct TTabellaCodici {
    QString Nome;
    QStringList Colonne;
    // Text columns of 11 characters or more, or of no length: where a code may be stored.
    QStringList Candidate;
    // The table's key1 is a text column: a table of returns or registry cards.
    bool Key1Testo = false;
    // The length of key1's text; 0 for none.
    int LunghezzaKey1 = 0;
    // Whether key1 can hold the code: a key shorter than the code (a general table's code of four
    // characters) holds none of its rows, and the server refuses to compare the code with it.
    bool ChiaveDi(const QString& Codice) const {
        return Key1Testo && (LunghezzaKey1 <= 0 || Codice.size() <= LunghezzaKey1);
    }
};

// Which field a refused click puts the focus on.
enum TCampoCodice { fcNessuno, fcPrimo, fcSecondo };

class TManutenzioneCodFisc {
public:
    explicit TManutenzioneCodFisc(TUscitaManutenzione Uscita);

    // The click of "Rinomina" and of "Duplica": checks in order, confirmation, guards, then the
    // run. True when the run completed. "Duplica" onto a code another workstation holds is not
    // made, and names the return and its holder.
    bool Rinomina(const QString& Vecchio, const QString& Nuovo);
    bool Duplica(const QString& Origine, const QString& Destinazione);
    // The clicks of the deletion window.
    bool Cerca(const QString& Codice);
    bool Elimina(const QString& Codice);
    // The field a refusal asks to mend.
    TCampoCodice CampoDaCorreggere() const { return FCampo; }

    // The tables of the catalogue; a name that cannot reach SQL is left out and named in the memo.
    // Empty when the catalogue cannot be read (said in the memo).
    std::optional<QList<TTabellaCodici>> LeggiTabelle();
    // Rows of the table keyed by Codice (with its further returns when asked); empty when the
    // table has no text key1. Throws on a failed read.
    int EsisteCodFiscKey1(const TTabellaCodici& Tabella, const QString& Codice, bool ConUlteriori);
    // The tables holding Codice as a key, each written to the memo; empty when a read failed.
    std::optional<QStringList> LoopEsisteCodFisc(const QList<TTabellaCodici>& Tabelle, const QString& Codice,
                                                 bool ConUlteriori, bool Conteggi);
    // The runs themselves, each in one transaction; true when every table was done.
    bool LoopRenameCodFisc(const QList<TTabellaCodici>& Tabelle, const QString& Vecchio, const QString& Nuovo);
    bool LoopCloneCodFisc(const QList<TTabellaCodici>& Tabelle, const QString& Origine,
                          const QString& Destinazione);
    bool LoopDeleteCodFisc(const QList<TTabellaCodici>& Tabelle, const QString& Codice, bool ConUlteriori);

private:
    // One table of a run; throws with the engine's reason.
    void RenameCodFisc(const TTabellaCodici& Tabella, const QString& Vecchio, const QString& Nuovo,
                       bool ConUlteriori);
    void CloneCodFisc(const TTabellaCodici& Tabella, const QString& Origine, const QString& Destinazione);
    // Runs Passo over every table in one transaction, with the progress texts; on a failure the
    // memo names the table and the reason, and every table is undone.
    bool InTransazione(const QList<TTabellaCodici>& Tabelle,
                       const std::function<QString(int i, int n, const QString& Tabella)>& Avanzamento,
                       const std::function<void(const TTabellaCodici& Tabella)>& Passo);
    // The checks shared by rename and duplicate; Testi holds the messages of the variant.
    struct TTestiValidazione;
    bool Valida(const QString& Primo, const QString& Secondo, const TTestiValidazione& Testi);
    // The click of rename or duplicate: checks, guards, existence of the second code, the run.
    bool DueCodici(const QString& Primo, const QString& Secondo, const TTestiValidazione& Testi);
    // The new code is a key nowhere (with its further returns); said in the memo and a message.
    bool NuovoLibero(const QList<TTabellaCodici>& Tabelle, const QString& Codice);
    // The further returns of a real code, from every table keyed by text; empty on a failed read.
    std::optional<QStringList> UlterioriDichiarazioni(const QList<TTabellaCodici>& Tabelle,
                                                      const QString& Codice);
    // The memo's heading of a run (the title, the codes) and its status text.
    void Intestazione(const QString& Titolo, const QStringList& Codici);
    void Memo(const QString& Riga) const;
    void Stato(const QString& Pannello1, const QString& Pannello2 = {}) const;

    TUscitaManutenzione FUscita;
    TCampoCodice FCampo = fcNessuno;
};

// The information label of a code: VAT number, surname and name of its registry card, joined by
// blanks; empty when the code has no card.
QString AggiornaLabelInfoDich(const QString& CodFisc);

// ---- Guards shared by the maintenance windows that write ----

// While an administrator exists, only an administrator's account login lets the operation go on
// ("Operazione riservata agli amministratori"); with no accounts it goes on at once. False also
// when the accounts cannot be read.
bool AccessoAmministratore();
// False, after saying so, when the taxpayer selected in this program is one of Codici (their real
// codes compared).
bool DichiarantiNonSelezionati(const QStringList& Codici);

// The exclusive key locks of the real codes of Codici, held while the object lives. Taking them
// waits in the lock window while another workstation holds one; giving up leaves none taken.
class TChiaviBloccate {
public:
    TChiaviBloccate(const QStringList& Codici, const QString& Info);
    ~TChiaviBloccate();
    TChiaviBloccate(const TChiaviBloccate&) = delete;
    TChiaviBloccate& operator=(const TChiaviBloccate&) = delete;
    bool Prese() const { return FPrese; }

private:
    QStringList FChiavi;
    bool FPrese = false;
};
