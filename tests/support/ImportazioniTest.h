#pragma once

// The small return model of the import suites, on each engine: the frontispiece (3, with key3
// and the status texts), single sections 10, 14 (RE), 23, 27 (RF), 32 (RG), repeated sections 22
// and 34 (RS), the property tables 50 and 51, and the registry tables of the repository's model
// (0, 98 and 500). The program's folders (temporary, accounting and exchange folders) lie in the
// test's own folder; the program is "ZOV".

#include "tests/support/DatabaseTest.h"

#include <QHash>
#include <QStringList>
#include <QVariant>

// The lines as an exchange file holds them: Windows-1252, CR LF.
QByteArray TestoAscii(const QStringList& Righe);

// The program's settings as the import suites have them, its folders (temporary, import,
// accounting and exchange) made under Radice: in a suite's process, and in one it starts.
void ImpostaProgrammaImportazioni(const QString& Radice);

class ModelloImportazioni : public DatabaseTest {
protected:
    void Prepara() override;
    void Riordina() override;

    static QString Tabella(int IdRes);
    static void Riga(int IdRes, const QStringList& Campi, const QVariantList& Valori);
    // The value of a column of the return's (first) row, as text; "<nessuna riga>" without one.
    static QString Valore(int IdRes, const QString& Key1, const QString& Campo);
    static int NumeroRighe(int IdRes, const QString& Key1);
    // Every row of the table as "column=value|...", ordered by key1 (and key2).
    static QStringList Righe(int IdRes);
    // Writes a file of the test (Windows-1252 text when given as text).
    void File(const QString& Percorso, const QByteArray& Dati) const;
    // Stores a field map in the database's file table, in place of the model's own.
    static void MemorizzaMappa(const QString& Nome, const QByteArray& Testo);
    // The check of the land parcels written (the property layer's, not linked here) answering
    // for each return the lines Terreni holds for it, the returns asked kept in TerreniChiesti.
    void SimulaTerreniSenzaTipo(const QHash<QString, QStringList>& Terreni);

    TCartellaTest Cartella;
    QStringList TerreniChiesti;
    QString Ombrisca, Morvelant, Temp;
};
