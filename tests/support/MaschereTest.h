#pragma once

// The mask engine's database fixture: the repository's model and the masks' own test files
// (tests/data/masks) stored, and the test index "MASCHERE-TEST.INF" loaded: IdRes 10 a single-row
// section with one field of every input type and a three-page layout, 11 a section of repeated
// rows (key1, key2, a, b, c, d), 150 a system table without a layout.

#include "tests/support/ModelloTest.h"

#include <QList>
#include <QStringList>

class TMaschereTest : public TModelloTest {
protected:
    void Prepara() override;
    void Riordina() override;

    // Creates a table with text columns of the given lengths and fills it with the rows.
    static void CreaTabellaTesto(const QString& Tabella, const QList<std::pair<QString, int>>& Colonne,
                                 const QList<QStringList>& Righe);
    // The general tables and registry rows that the descriptions of coded fields read.
    static void CreaTabelleCodici();
};
