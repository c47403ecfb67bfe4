#pragma once

// What the program knows of each column type (TTipoCampo), in one table: the letter of a
// definition file, the column as the program writes it in SQL and its default, the field of an
// in-memory table, and how an XML table file declares it. Every routine that turns a column type
// into something else reads it here; the engine's own type names are the dialect's business.

#include "database/sessione/LibDBValori.h"

struct TInfoTipoCampo {
    TTipoCampo Tipo;
    QChar Lettera;           // TipoCampo of a definition (.res) file
    int LunghezzaFissa;      // LenCampo the definition loader writes; -1: the file gives it
    TTipoDatoCampo TipoDato; // the field of an in-memory table, and of a dataset read back
    int Precisione;          // digits of a decimal; 0 for the other types
    int Scala;               // decimals of a decimal
    QLatin1String TipoSQL;   // the column type in the program's SQL; a text's takes its length
    QLatin1String Default;   // the column's default literal; empty for none
    // The XML table file's schema: dt:type, rs:dbtype and dt:maxLength (empty: not written; a
    // text writes its own length), and whether rs:long is written.
    QLatin1String TipoXML;
    QLatin1String DbTypeXML;
    QLatin1String LunghezzaXML;
    bool LungoXML;
};

// Every column type but tcUnknown, in the order of TTipoCampo.
const QList<TInfoTipoCampo>& TipiCampo();
// The facts of a column type; nullptr for tcUnknown.
const TInfoTipoCampo* InfoTipoCampo(TTipoCampo Tipo);
// The column type of a definition file's letter; tcUnknown for any other letter.
TTipoCampo TipoCampoDaLettera(QChar Lettera);
// The column type of a dataset's field (its kind and, for a decimal, its scale); tcUnknown when
// no column type gives that field.
TTipoCampo TipoCampoDaDefinizione(const TDefCampo& Definizione);

// The field of an in-memory table for a column; its type is tdSconosciuto for tcUnknown.
TDefCampo DefinizioneCampo(const TCampoDef& Campo);
// The column type as the program's SQL names it, without a text's length ("varchar",
// "decimal(15,5)"); empty for tcUnknown.
QString TestoTipoCampo(TTipoCampo Tipo);
// The column's type and default in the program's SQL ("varchar(20) default ''"); a text without a
// length is a memo. Empty for tcUnknown.
QString TipoSQLCampo(const TCampoDef& Campo);
