// General tables from their CSV files on both engines: the shipped files load whole and once,
// a newer file replaces the table, and a damaged file is refused with its lines named while the
// table keeps its rows.

#include "database/definizioni/LibResUtils.h"
#include "tests/support/DatiPubblici.h"
#include "tests/support/PercorsiBuild.h"
#include "database/definizioni/LibTabelleGenerali.h"
#include "database/sessione/LibDBValori.h"
#include "tests/support/ModelloTest.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace {

const QString CartellaTabelle = PercorsoSorgenti("/model/tables/");

void Scrivi(const QString& NomeFile, const QByteArray& Dati, const QDateTime& Modificato) {
    QFile f(NomeFile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Dati);
    f.close();
    ASSERT_TRUE(f.open(QIODevice::Append));
    ASSERT_TRUE(f.setFileTime(Modificato, QFileDevice::FileModificationTime));
}

const QDateTime Ieri = QDateTime::currentDateTime().addDays(-1);

const QByteArray Regioni = "# UTF-8 - prova\n"
                           "key1:A:2;regione:A:20;quota:$;dal:D\n"
                           "01;ABRUZZO;0,5;01/01/2024\n"
                           "\"02\";\"VALLE D'AOSTA; \"\"VDA\"\"\";;\n";

} // namespace

class TestLibTabelleGenerali : public TModelloTest {
protected:
    void Prepara() override {
        ASSERT_NO_FATAL_FAILURE(TModelloTest::Prepara());
        ASSERT_TRUE(CaricaModello()) << MessaggiMostrati();
        // The trace table keeps the date of the copy each table was loaded from.
        ASSERT_TRUE(UniDB->CreaTabella(495, {}, {}, false, true));
        RisponditoreTest().Azzera();
    }
    QString File(const QString& Nome) const { return Cartella.Percorso(Nome); }
};

TEST_P(TestLibTabelleGenerali, ShippedTablesLoadWholeAndOnlyOnce) {
    ASSERT_TRUE(CaricaTabelleGenerali(CartellaTabelle)) << MessaggiMostrati();
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();

    EXPECT_EQ(GetNumeroRecords(QStringLiteral("tbgen_cfdati15")), 9860);
    EXPECT_EQ(RigheQuery("select comune, prov, cocre, zonepostal from tbgen_cfdati15 where key1 = \"H501\""),
              QStringList{QStringLiteral("ROMA|RM|08|X")});
    EXPECT_EQ(RigheQuery("select comune, datafineval from tbgen_cfdati15 where key1 = \"A042\""),
              QStringList{QStringLiteral("ACQUARICA DEL CAPO|14/05/2019")});
    EXPECT_EQ(RigheQuery("select comune, cap, datafineval from tbgen_cfdati15 where key1 = \"A074\"", true),
              QStringList{QStringLiteral("comune=AGLIÈ|cap=10011|datafineval=<null>")});
    EXPECT_EQ(RigheQuery("select count(*) from tbgen_cfdati15 where datafineval is null"),
              QStringList{QStringLiteral("7901")});
    EXPECT_EQ(RigheQuery("select aliquota, data_pubbl from tbgen_2014_addizionali2014 where key1 = \"C503\""),
              QStringList{QStringLiteral("0,8|23/12/2024")});
    // An exemption stated only in the text of a band, the published column being 0.
    EXPECT_EQ(RigheQuery("select esenzione from tbgen_2014_addizionali2013 where key1 = \"A061\""),
              QStringList{QStringLiteral("10000")});
    // Foreign states by cadastral code: the registry's state code and a birth abroad use them.
    EXPECT_EQ(GetNumeroRecords(QStringLiteral("tbgen_paesi")), 287);
    EXPECT_EQ(RigheQuery("select descr from tbgen_paesi where key1 = \"Z110\" or key1 = \"Z112\" order by key1"),
              (QStringList{QStringLiteral("FRANCIA"), QStringLiteral("GERMANIA")}));
    EXPECT_TRUE(UniDB->EsisteTabella(QStringLiteral("tbgen_ateco2025"), false));

    // A second start finds every table up to date and writes nothing.
    TRegistroSQL registro;
    ASSERT_TRUE(CaricaTabelleGenerali(CartellaTabelle));
    EXPECT_TRUE(registro.Scritture().isEmpty()) << registro.Scritture().join(u'\n').toStdString();
}

TEST_P(TestLibTabelleGenerali, ANewerFileReplacesTheRowsAnOlderOneDoesNot) {
    const QString f = File(QStringLiteral("TBGEN_Regioni.CSV"));
    ASSERT_NO_FATAL_FAILURE(Scrivi(f, Regioni, Ieri));
    ASSERT_TRUE(CaricaTabelleGenerali(Cartella.Percorso())) << MessaggiMostrati();
    EXPECT_EQ(RigheTabella("tbgen_regioni", "key1", true),
              (QStringList{QStringLiteral("key1=01|regione=ABRUZZO|quota=0,5|dal=01/01/2024"),
                           QStringLiteral("key1=02|regione=VALLE D'AOSTA; \"VDA\"|quota=0|dal=<null>")}));

    ASSERT_NO_FATAL_FAILURE(Scrivi(f, "# UTF-8\nkey1:A:2;regione:A:20\n03;BASILICATA\n", Ieri.addSecs(-3600)));
    ASSERT_TRUE(CaricaTabellaGenerale(f));
    EXPECT_EQ(GetNumeroRecords(QStringLiteral("tbgen_regioni")), 2);

    ASSERT_NO_FATAL_FAILURE(Scrivi(f, "# UTF-8\nkey1:A:2;regione:A:20\n03;BASILICATA\n", Ieri.addSecs(3600)));
    ASSERT_TRUE(CaricaTabellaGenerale(f));
    EXPECT_EQ(RigheTabella("tbgen_regioni", "key1"), QStringList{QStringLiteral("03|BASILICATA")});
}

TEST_P(TestLibTabelleGenerali, AWindows1252FileKeepsItsAccents) {
    const QString f = File(QStringLiteral("tbgen_comuni.csv"));
    ASSERT_NO_FATAL_FAILURE(Scrivi(f, "# Windows-1252\r\nkey1:A:4;comune:A:10\r\nA074;AGLI\xC8\r\n", Ieri));
    ASSERT_TRUE(CaricaTabellaGenerale(f)) << MessaggiMostrati();
    EXPECT_EQ(RigheTabella("tbgen_comuni", "key1"), QStringList{QStringLiteral("A074|AGLIÈ")});
}

// Each damaged file is refused whole: the message names the table, the file and the line, and
// the rows loaded before stay.
TEST_P(TestLibTabelleGenerali, ADamagedFileIsRefusedAndTheTableKeepsItsRows) {
    const QString f = File(QStringLiteral("tbgen_regioni.csv"));
    ASSERT_NO_FATAL_FAILURE(Scrivi(f, Regioni, Ieri));
    ASSERT_TRUE(CaricaTabellaGenerale(f));
    const QStringList prima = RigheTabella("tbgen_regioni", "key1");

    const struct {
        QByteArray Testo;
        const char* Riga;
    } casi[] = {
        {"key1:A:2\n01\n", "Riga 1: manca la codifica"},
        {"# Latin-1\nkey1:A:2\n01\n", "Riga 1: codifica non indicata"},
        {"# UTF-8\nkey1:A:2\n\xC8\n", "non è in UTF-8"},
        {"# UTF-8\n", "Manca la riga delle colonne"},
        {"# UTF-8\nkey1:X:2\n01\n", "Riga 2: colonna non valida: key1:X:2"},
        {"# UTF-8\nkey1:N:4\n1\n", "Riga 2: colonna non valida: key1:N:4"},
        {"# UTF-8\nkey1:A:2;KEY1:A:2\n01;01\n", "Riga 2: colonna non valida: KEY1:A:2"},
        {"# UTF-8\nkey1:A:2;x y:A:2\n01;01\n", "Riga 2: colonna non valida: x y:A:2"},
        {"# UTF-8\nkey1:A:2;regione:A:20\n01;\"ABRUZZO\n", "Riga 3: virgolette non chiuse"},
        {"# UTF-8\nkey1:A:2;regione:A:20\n01;AB\"RUZZO\n", "Riga 3: virgolette non chiuse"},
        {"# UTF-8\nkey1:A:2;regione:A:20\n01\n", "Riga 3: 1 valori invece di 2"},
        {"# UTF-8\nkey1:A:2;regione:A:20\n01;A;B\n", "Riga 3: 3 valori invece di 2"},
        {"# UTF-8\nkey1:A:2\n001\n", "Riga 3: key1: valore più lungo di 2 caratteri"},
        {"# UTF-8\nkey1:A:2;dal:D\n01;31/02/2024\n", "Riga 3: dal: data non valida"},
        {"# UTF-8\nkey1:A:2;quota:$\n01;0.5\n", "Riga 3: quota: numero non valido"},
        {"# UTF-8\nkey1:A:2;quota:$\n01;1234\n", "Riga 3: quota: numero non valido"},
        {"# UTF-8\nkey1:A:2;figli:S\n01;1,5\n", "Riga 3: figli: numero non valido"},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.Testo.toStdString());
        RisponditoreTest().Azzera();
        // Each damaged copy is newer than the loaded one, so that it is read.
        ASSERT_NO_FATAL_FAILURE(Scrivi(f, c.Testo, QDateTime::currentDateTime()));
        EXPECT_FALSE(CaricaTabellaGenerale(f));
        EXPECT_TRUE(DialogoMostrato(QStringLiteral("Tabella generale non caricata: tbgen_regioni")));
        EXPECT_TRUE(DialogoMostrato(QString::fromUtf8(c.Riga))) << MessaggiMostrati();
        EXPECT_EQ(RigheTabella("tbgen_regioni", "key1"), prima);
    }
}

TEST_P(TestLibTabelleGenerali, ManyBadLinesAreNamedUpToTen) {
    QByteArray testo = "# UTF-8\nkey1:A:2\n";
    for (int i = 0; i < 25; ++i)
        testo += "123\n";
    const QString f = File(QStringLiteral("tbgen_molte.csv"));
    ASSERT_NO_FATAL_FAILURE(Scrivi(f, testo, Ieri));
    EXPECT_FALSE(CaricaTabellaGenerale(f));
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Riga 12: key1")));
    EXPECT_FALSE(DialogoMostrato(QStringLiteral("Riga 13:")));
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("... e altre 15 righe non valide")));
    EXPECT_FALSE(UniDB->EsisteTabella(QStringLiteral("tbgen_molte"), false));
}

TEST_P(TestLibTabelleGenerali, OnlyGeneralTableFilesAreLoaded) {
    ASSERT_NO_FATAL_FAILURE(Scrivi(File(QStringLiteral("tbl_file_res.csv")), "# UTF-8\nkey1:A:2\n01\n", Ieri));
    ASSERT_NO_FATAL_FAILURE(Scrivi(File(QStringLiteral("tbgen_a-b.csv")), "# UTF-8\nkey1:A:2\n01\n", Ieri));
    EXPECT_FALSE(CaricaTabelleGenerali(Cartella.Percorso()));
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Nome tabella non valido: tbgen_a-b")));
    EXPECT_TRUE(UniDB->EsisteTabella(QStringLiteral("tbl_file_res"), false)); // the file table, untouched
    EXPECT_EQ(GetNumeroRecords(QStringLiteral("tbl_file_res")) > 1, true);
    EXPECT_FALSE(CaricaTabellaGenerale(File(QStringLiteral("tbgen_manca.csv"))));
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Impossibile leggere")));
}

ZOV_SU_ENTRAMBI_I_MOTORI(TestLibTabelleGenerali);

// The shipped tables are what the converter makes of the public data sets, never edited by hand;
// the few tables no public data set holds say "compilata a mano" on their first line.

namespace {

const QString Interprete = QStringLiteral("/usr/bin/python3");

// The files the converter writes from the data sets in the folder Dati, by name, in Uscita.
QStringList Converti(const QString& Dati, const TCartellaTest& Uscita) {
    QProcess convertitore;
    convertitore.start(Interprete, {PercorsoSorgenti("/scripts/tabelle-generali.py"), Dati, Uscita.Percorso()});
    EXPECT_TRUE(convertitore.waitForFinished(300000));
    EXPECT_EQ(convertitore.exitCode(), 0) << convertitore.readAllStandardError().toStdString();
    const QStringList convertiti = QDir(Uscita.Percorso()).entryList(QDir::Files, QDir::Name);
    QStringList spediti;
    for (const QString& nome : QDir(CartellaTabelle).entryList({QStringLiteral("*.csv"), QStringLiteral("SCARTI.txt")},
                                                               QDir::Files, QDir::Name))
        if (!LeggiFileTest(CartellaTabelle + nome).split('\n').front().contains("compilata a mano"))
            spediti << nome;
    EXPECT_EQ(convertiti, spediti);
    return convertiti;
}

QList<QByteArray> RigheDelFile(const QString& NomeFile) {
    return LeggiFileTest(NomeFile).split('\n');
}

} // namespace

// The whole data sets give the shipped files byte for byte.
TEST(TabelleGeneraliSpedite, AreTheConversionOfThePublicData) {
    const QString dati = CartellaDatiPubblici();
    if (!QFileInfo(dati + QStringLiteral("/anpr")).isDir())
        GTEST_SKIP() << DatiPubbliciNonTrovati(dati);
    if (!QFile::exists(Interprete))
        GTEST_SKIP() << "python3 non disponibile";
    TCartellaTest uscita;
    for (const QString& nome : Converti(dati, uscita)) {
        SCOPED_TRACE(nome.toStdString());
        EXPECT_TRUE(LeggiFileTest(uscita.Percorso(nome)) == LeggiFileTest(CartellaTabelle + nome));
    }
}

namespace {

// The lines of a file, without their ends; empty when it cannot be read.
QStringList RigheFile(const QString& NomeFile) {
    QFile f(NomeFile);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

// Every exemption text of a municipality whose published exempt amount is empty or 0 is either
// the one the shipped row took its exemption from or listed as not read: checked without the
// converter's own reading, by counting texts against the shipped rows and the list of rejects.
TEST(TabelleGeneraliSpedite, EveryExemptionTextIsReadOrListed) {
    const QString dati = CartellaDatiPubblici();
    if (dati.isEmpty() || !QFileInfo(dati + QStringLiteral("/mef")).isDir())
        GTEST_SKIP() << "dati pubblici non disponibili";
    const QStringList scarti = RigheFile(CartellaTabelle + QStringLiteral("SCARTI.txt"));
    ASSERT_FALSE(scarti.isEmpty());
    const struct {
        int Anno;
        const char* Tabella;
    } Tabelle[] = {{2024, "tbgen_2014_addizionali2013"}, {2025, "tbgen_2014_addizionali2014"}};
    for (const auto& t : Tabelle) {
        SCOPED_TRACE(t.Tabella);
        const QString tabella = QLatin1String(t.Tabella);
        // Shipped rows: code -> exemption (the sixth column).
        QHash<QString, QString> spedite;
        const QStringList righe = RigheFile(CartellaTabelle + tabella + QStringLiteral(".csv"));
        for (const QString& r : righe.mid(2))
            spedite.insert(r.section(u';', 0, 0), r.section(u';', 5, 5));
        ASSERT_FALSE(spedite.isEmpty());

        QMap<QString, int> attese, elencate;
        int lette = 0;
        const QStringList pubblicate =
            RigheFile(dati + QStringLiteral("/mef/Add_comunale_irpef%1.csv").arg(t.Anno));
        ASSERT_FALSE(pubblicate.isEmpty());
        const QStringList intestazione = pubblicate.first().split(u';');
        const qsizetype esente = intestazione.indexOf(QStringLiteral("IMPORTO_ESENTE"));
        ASSERT_GE(esente, 0);
        for (const QString& r : pubblicate.mid(1)) {
            const QStringList c = r.split(u';');
            const QString codice = c.value(0);
            if (!spedite.contains(codice) || !QStringList{QString(), QStringLiteral("0")}.contains(c.value(esente).trimmed()))
                continue;
            int testi = 0;
            for (qsizetype i = 0; i < c.size(); ++i)
                if (intestazione[i].startsWith(QStringLiteral("FASCIA")) &&
                    c[i].trimmed().startsWith(QStringLiteral("esenzion"), Qt::CaseInsensitive))
                    ++testi;
            // One text, at most, gave the shipped exemption; the others must be listed.
            const bool letta = !QStringList{QString(), QStringLiteral("0")}.contains(spedite[codice]);
            lette += letta ? 1 : 0;
            if (testi - (letta ? 1 : 0) > 0)
                attese[codice] = testi - (letta ? 1 : 0);
        }
        for (const QString& s : scarti)
            if (s.startsWith(tabella + u';') && s.section(u';', 2).startsWith(QStringLiteral("esenzione non letta")))
                ++elencate[s.section(u';', 1, 1)];
        EXPECT_EQ(elencate, attese);
        // Most thresholds are written in the one common form and are read.
        EXPECT_GT(lette, 100);
    }
}

} // namespace


// The sample shipped with the tests, in every clone: each row (and each line of the list of rows
// left out) that the converter makes of it is a line of the shipped file of the same name.
TEST(TabelleGeneraliSpedite, HoldTheConversionOfTheSample) {
    if (!QFile::exists(Interprete))
        GTEST_SKIP() << "python3 non disponibile";
    TCartellaTest uscita;
    int righe = 0;
    for (const QString& nome : Converti(CampioneDatiPubblici(), uscita)) {
        SCOPED_TRACE(nome.toStdString());
        const QList<QByteArray> spedite = RigheDelFile(CartellaTabelle + nome);
        for (const QByteArray& riga : RigheDelFile(uscita.Percorso(nome))) {
            EXPECT_TRUE(spedite.contains(riga)) << riga.toStdString();
            ++righe;
        }
    }
    // The sample's municipalities, surcharge rows and rows left out, beyond the files' headings.
    EXPECT_GT(righe, 100);
}
