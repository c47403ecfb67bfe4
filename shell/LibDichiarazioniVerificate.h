#pragma once

// A verified return ("Verificata" ticked) is read only for every way that brings data into the
// returns: the exchange and telematic files (from their window and from the folders read at start),
// the XML folder, last year's take-over, the porting from workbooks, a copy into it, the property
// search and the batches. Each way leaves the taxpayer of a verified return out whole, writes
// nothing of it, and its closing message names it with the reason and what to do, with the counts of
// what it brought in and left out. A mark that cannot be read stops the way: it never lets it
// write.

#include "database/lock/LibPossesso.h"

#include <QString>
#include <QStringList>
#include <optional>

// What a way does to the returns it writes, which the line of a return it left out names as what
// taking the mark away allows: an import brings data in, a way that runs once (last year's
// take-over) cannot bring them later (the user types them), a copy ("Duplica") copies into the
// return, a batch updates it.
enum class TViaVerificata { Importazione, UnaVolta, Copia, Aggiornamento };
// What a closing message says of a return left out: its key, why and what to do.
QString RigaDichiarazioneVerificata(const QString& Chiave, TViaVerificata Via = TViaVerificata::Importazione);
// The count of the returns a way left out, as its closing message says it.
QString ConteggioDichiarazioniEscluse(qsizetype Numero);

// Whether the return Chiave (its key, "_N" and all) is verified. Raises ECausaNota, the engine's
// words in its details, when its mark cannot be read.
bool DichiarazioneVerificata(const QString& Chiave);

// Whether a way that writes the one return Chiave may write it: when the return is verified, or
// its mark cannot be read, the user is told under Intestazione (what was not done) and the answer
// is false.
bool DichiarazioneScrivibile(const QString& Chiave, const QString& Intestazione,
                             TViaVerificata Via = TViaVerificata::Importazione);

// Asks for the write of the return Chiave, which Scrittura then holds while the return is written:
// when another workstation holds it, or the lock list cannot be read, the user is told under
// Intestazione (what was not done) with who holds it, and the answer is false.
bool DichiarazionePresa(std::optional<TScritturaDichiarazioni>& Scrittura, const QString& Chiave,
                        const QString& Intestazione);

// The condition, in the program's SQL text, that holds for the rows whose return the column
// Colonna names ("v.key1") when that return is not verified: for the ways that write many returns
// by one statement, which the engine then keeps off the verified ones.
QString CondizioneNonVerificata(const QString& Colonna);
// The verified returns that the table's rows name (by key1), of the rows for which Condizione
// (on the alias "v", in the program's SQL text) holds when given, in order. Raises as
// DichiarazioneVerificata.
QStringList DichiarazioniVerificateNellaTabella(const QString& Tabella, const QString& Condizione = {});

// The returns a way left out because they are verified, each once, for its closing message.
class TDichiarazioniEscluse {
public:
    // Whether the way must leave the return Chiave out: true, and recorded, when it is verified.
    // Raises as DichiarazioneVerificata.
    bool Esclusa(const QString& Chiave);
    void Aggiungi(const QStringList& Chiavi);
    void Azzera() { FChiavi.clear(); }
    bool Contiene(const QString& Chiave) const;
    const QStringList& Chiavi() const { return FChiavi; }
    bool Vuota() const { return FChiavi.isEmpty(); }
    qsizetype Numero() const { return FChiavi.size(); }
    // The line of each return left out (RigaDichiarazioneVerificata).
    QStringList Righe(TViaVerificata Via = TViaVerificata::Importazione) const;

private:
    QStringList FChiavi;
};

// The count of the taxpayers a way left out because another workstation holds them, as its closing
// message says it.
QString ConteggioDichiarazioniInUso(qsizetype Numero);

// The taxpayers a way that brings data into the returns left out because another workstation holds
// one of their returns: each is asked for before anything of it is written, and one held elsewhere
// is left out whole, named with its holder, while the way goes on with the next.
class TDichiarazioniInUso {
public:
    // Asks for the write of the returns Chiavi of one taxpayer (named in the message by its first
    // key): Scrittura then holds it while the taxpayer is written. True, with the taxpayer recorded
    // and its holder named, when another workstation holds one of them: nothing of it may be
    // written. Raises ECausaNota when the lock list could not be read: the write cannot be known to
    // be this workstation's.
    bool Esclusa(std::optional<TScritturaDichiarazioni>& Scrittura, const QStringList& Chiavi);
    void Azzera() {
        FRighe.clear();
        FNumero = 0;
    }
    bool Vuota() const { return FNumero == 0; }
    qsizetype Numero() const { return FNumero; }
    // "Dichiarante ... non importato." and who holds it now, for each taxpayer left out.
    const QStringList& Righe() const { return FRighe; }

private:
    QStringList FRighe;
    qsizetype FNumero = 0;
};
