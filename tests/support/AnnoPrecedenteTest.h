#pragma once

// Last year's archive beside this year's, small: an index of this year ("ZOV-2025.INF", with its
// frontispiece, IdRes 3, the taxpayer table: cognome, statosq, relazsq, the verified mark key20 to
// key22) and of last year ("ZOV-2024.INF", or the 730's "730-2024.INF") with the definitions and
// the empty tables the test names, the trace table and the central registry of the shipped model,
// the transfer maps stored as the program finds them. Two returns of one person: Reale and its
// further return Estesa, each with rows of its own.

#include "tests/support/ModelloTest.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class TAnnoPrecedenteTest : public TModelloTest {
protected:
    // A column of a test definition: name, TipoCampo letter (A, N, S, D, M), length of a text.
    struct TColonna {
        QString Nome;
        char Tipo = 'A';
        int Lunghezza = 0;
    };
    struct TDefinizione {
        int IdRes;
        QString Nome; // the definition is "<index prefix>-<Nome>.res", its table "<prefix>_<Nome>"
        QList<TColonna> Colonne;
    };

    void Prepara() override;
    void Riordina() override;

    // Stores the definitions and the index Indice (any earlier entries of it kept) and creates
    // their tables, empty; this year's index is loaded again.
    void Definisci(const QString& Indice, const QList<TDefinizione>& Definizioni);
    // The table of IdRes in the index ("ZOV-2025.INF", "ZOV-2024.INF", "730-2024.INF").
    static QString Tabella(const QString& Indice, int IdRes);
    // Rows of a table: the column names, then one list of texts per row (an empty text is no value).
    static void Righe(const QString& Tabella, const QStringList& Colonne, const QList<QStringList>& Valori);
    // The columns key1, key2 (when Elementi), the given ones, then newstatus, ultmoddate, username.
    static QList<TColonna> ConTracce(const QList<TColonna>& Colonne, bool Elementi);

    // The sections the take-over fills from last year, in both years: RN (19), RV (17), the debts
    // and advances (28), CR (42, this year), RW (92), and last year's RX (36), with the maps of
    // RN, RV, the debts and RW (every column by position, RN's shifted by its different columns).
    // RN: key1, n1 (N), d1 (D), t1 (A 16), then last year n42_2, n42_3, this year n35_a, n35_2_10,
    // n33_a; RV: v11_2_08, v4, v12; debts: x1irpef, x2irpef, magg_cpb, magg_cpb_forf, x1comun,
    // x1cedol, x2cedol, rb011006; CR: cr7_1, cr9_1; RW (elements): rw1 (A 10); each with the trace
    // columns last.
    void DefinisciQuadri();
    // The tables of the once-only take-overs, alike in both years: building renovation (71: rata10,
    // arr_nrata, iva_nrata, anno, arr_anno, iva_anno, maggsisma, giov_cas, pcc_cod, pcc_cf, the
    // amounts importo ... rata_70, note), family (72: gd001004, nfigli, gd00n004/005/010 of members
    // 2 and 3) and energy saving (74: anno, numerorata, opzione, imp_rata, note), with elements.
    static QList<TDefinizione> DefinizioniOneri();

    static inline const QString Corrente = QStringLiteral("ZOV-2025.INF");
    static inline const QString Precedente = QStringLiteral("ZOV-2024.INF");
    static inline const QString Precedente730 = QStringLiteral("730-2024.INF");
    const QString Reale = QStringLiteral("RSSMRA45C12F205C");
    const QString Estesa = QStringLiteral("RSSMRA45C12F205C_2");

private:
    QHash<QString, QString> FIndici;
};
