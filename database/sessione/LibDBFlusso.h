#pragma once

// Reads whose rows come from the engine as their reader walks forward: the data-access layer's
// own business (the dialects, the connection and the datasets), never included elsewhere.

#include "database/sessione/LibDB.h"

// The rows of a read still open on the engine: those the reader has not reached are stepped from
// the statement when asked for, those it has passed are let go. A forward walk over 100,000 rows
// thus holds a few at a time; a reader that goes back, searches or edits has the dataset read
// every row first.
class TSorgenteFlusso : public TSorgenteRighe {
public:
    // Every row has been read: the engine's statement is released, the rows held are all there is.
    virtual bool Completo() const = 0;
    // Row Riga (0-based) is held, stepped from the engine when it was not read yet; false past
    // the last row and for a row let go. Throws EUniError when the engine fails mid-read.
    virtual bool Presente(int Riga) = 0;
    // The rows before Riga will not be asked for again: their memory may go.
    virtual void Rilascia(int Riga) = 0;
    // The first row still held: 0 until rows are let go.
    virtual int Primo() const = 0;
    // Reads every remaining row and holds it, releasing the engine's statement. Throws EUniError.
    virtual void Completa() = 0;
};

// A dialect whose reads may stay open on its connection while their readers walk them.
class TLettureAperte {
public:
    virtual ~TLettureAperte() = default;
    // Reads each open read to its end and releases its statement. Called before the connection
    // writes, defines or begins or ends a transaction: rows must not change under a read still
    // being stepped, and a write must not wait on the read lock of its own connection.
    virtual void CompletaLetture() = 0;
};
