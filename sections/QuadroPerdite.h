#pragma once

// The losses of previous years (IdRes 4, one row per return): the professional losses and two
// blocks of business losses, each row with its available amount, the shares used against the
// sections' incomes and its residual. The sections RE, RF, RG, RH, RD and LM read their shares
// from this table, so that every save or deletion recomputes them. The clears, the residuals and
// the income checks are plain arithmetic on the mask's values, kept apart from the mask.

#include <QHash>
#include <QString>
#include <QStringList>

struct TDescrittoreQuadro;

inline constexpr int IdResPerdite = 4;

// One row of losses: its available amount (with a further one on the last rows), the row flag of
// block 2, the shares by section and the residual. A share a row does not have is 0.
struct TRigaPerdite {
    int Disponibile;
    int Ulteriore;
    int Flag;
    int RF, LM, RG, RH, RD, RE;
    int Residuo;
};

// The professional rows (the first one hidden), block 1 and block 2, each in row order.
const QList<TRigaPerdite>& RighePerditeProfessionali();
const QList<TRigaPerdite>& RighePerditeBlocco1();
const QList<TRigaPerdite>& RighePerditeBlocco2();

// The incomes of the sections as the ripresa found them (positive amounts, else 0), the LM loss and
// the LM flag that sends it to the last row of block 2.
struct TRedditiPerdite {
    double RE = 0, RF = 0, LM = 0, RG = 0, RD = 0, RHImpresa = 0, RHProfessionisti = 0;
    double PerditaLM = 0;
    QString FlagLM;
};

// The mask's amounts and row flags by IdMask (a field not given counts 0 or empty).
struct TValoriPerdite {
    QHash<int, double> Importi;
    QHash<int, QString> Flag;
    double operator[](int IdMask) const { return Importi.value(IdMask); }
};

// The calcolo: rows without an available amount cleared, the LM loss put on block 2, every
// residual, then the income checks. Answers the warnings, one line per failed check.
QStringList CalcolaPerdite(TValoriPerdite& Valori, const TRedditiPerdite& Redditi);

// Whether the field of block 2 is read-only for the row flags given: the business shares of a row
// whose flag is empty, the RE share of a row whose flag is ticked.
bool CampoPerditeBloccato(int IdMask, const TValoriPerdite& Valori);

// RE, RF, RG, RH section 3, RD and LM recomputed in this order, on hidden masks; false when any
// could not be, after one message naming them.
bool RicalcolaQuadriDaPerdite();

const TDescrittoreQuadro& MascheraPerdite();
bool ApriMascheraPerdite();
