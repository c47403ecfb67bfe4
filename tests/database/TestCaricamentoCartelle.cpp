#include "tests/support/CaricamentoCartelle.h"
#include "tests/support/ModelloTest.h"

#include "database/sessione/LibDB.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

// The fixtures' load from memory must leave what the real load leaves, or every test standing on
// it would run on a database the program never makes.
class TestCaricamentoCartelle : public TModelloTest {
protected:
    void Prepara() override {
        ASSERT_NO_FATAL_FAILURE(TModelloTest::Prepara());
        Sorgente = Cartella.Percorso(QStringLiteral("sorgente/"));
        QDir().mkpath(Sorgente);
        ScriviFileTest(Sorgente + QStringLiteral("base.res"), "[globale]\r\nFileDBF=base\r\n");
        ScriviFileTest(Sorgente + QStringLiteral("leggimi.txt"), "solo per chi installa");
    }

    // Empties the file tables and the import folder, puts the fixture's own files back in it (a
    // definition, a text the load deletes, a file it leaves alone) and loads the source folder
    // with them; answers the rows stored and the files left with their times.
    QStringList Carica(const QByteArray& Indice) {
        for (const char* t : {"tbl_file_inf", "tbl_file_res", "tbl_file_msk", "tbl_file_gen"})
            EXPECT_TRUE(EseguiSQL(QStringLiteral("delete from ") + QLatin1String(t)));
        for (const QString& nome : QDir(CartellaImporta).entryList(QDir::Files))
            QFile::remove(CartellaImporta + nome);
        ScriviFileTest(CartellaImporta + QStringLiteral("mio.inf"), Indice);
        ScriviFileTest(CartellaImporta + QStringLiteral("note.txt"), "appunti");
        ScriviFileTest(CartellaImporta + QStringLiteral("dati.csv"), "a;b\r\n");
        EXPECT_TRUE(FissaUltimaModifica(CartellaImporta));
        EXPECT_TRUE(CaricaCartelle({Sorgente}, CartellaImporta)) << MessaggiMostrati();
        QStringList esito;
        for (const char* t : {"tbl_file_inf", "tbl_file_res", "tbl_file_msk", "tbl_file_gen"})
            esito += RigheTabella(QLatin1String(t), QStringLiteral("key1"), true);
        for (const QFileInfo& f : QDir(CartellaImporta).entryInfoList(QDir::Files, QDir::Name))
            esito << f.fileName() + u' ' + f.lastModified().toString(Qt::ISODateWithMs) + u' ' +
                         QString::fromLatin1(LeggiFileTest(f.absoluteFilePath()));
        return esito;
    }

    QString Sorgente;
};

TEST_P(TestCaricamentoCartelle, DallaMemoriaComeDavveroEUnFileCambiatoSiCaricaDiNuovo) {
    const QString rigaIndice =
        QStringLiteral("key1=mio.inf|testofile=[1]\r\nFileRes=%1\r\n|ultmod=20250101000000");
    const QStringList vero = Carica("[1]\r\nFileRes=base.res\r\n");
    EXPECT_TRUE(vero.contains(rigaIndice.arg(QStringLiteral("base.res")))) << vero.join(u'\n').toStdString();
    EXPECT_EQ(vero.last(), QStringLiteral("dati.csv 2025-01-01T00:00:00.000 a;b\r\n"));
    EXPECT_EQ(Carica("[1]\r\nFileRes=base.res\r\n"), vero);

    // Same name, size and time: only the contents tell the two apart.
    const QStringList cambiato = Carica("[1]\r\nFileRes=mio1.res\r\n");
    EXPECT_TRUE(cambiato.contains(rigaIndice.arg(QStringLiteral("mio1.res"))))
        << cambiato.join(u'\n').toStdString();
}

ZOV_SU_ENTRAMBI_I_MOTORI(TestCaricamentoCartelle);
