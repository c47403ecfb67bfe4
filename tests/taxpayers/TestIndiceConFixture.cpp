// The fixture index's load gives the later tests of a process a copy of the database the first
// one built: a copy that differed from a fresh build would run every test standing on it on a
// database the program never makes, and a copy shared between tests would let one test's rows
// reach the next. On both engines.

#include "database/definizioni/LibFileTabelle.h"
#include "database/definizioni/LibResUtils.h"
#include "database/sessione/LibDB.h"
#include "platform/IniFile.h"
#include "tests/support/AnagraficaTest.h"
#include "tests/support/CaricamentoCartelle.h"

#include <QDir>
#include <QFile>
#include <QUuid>
#include <algorithm>

namespace {

// A fixture folder with files the load leaves in the import folder (tables and scripts of its
// own cases), and an index that takes every section from the model.
const QString Fixture = QStringLiteral("computation/");
const QString Indice = QStringLiteral("CALCOLO-TEST.INF");

// Whether the load created a table (the engine's own bookkeeping creates its tables "if not exists").
bool CreataUnaTabella(const TRegistroSQL& Registro) {
    return std::any_of(Registro.Testi.begin(), Registro.Testi.end(), [](const QString& t) {
        return t.startsWith(QLatin1String("create table "), Qt::CaseInsensitive) &&
               !t.startsWith(QLatin1String("create table if not exists"), Qt::CaseInsensitive);
    });
}

} // namespace

class TestIndiceConFixture : public TAnagraficaTest {
protected:
    // Everything a test can read of what the load leaves: the catalogue (columns, indexes), the
    // sequences, every row of every table, the files left in the import folder, the tables the
    // loaded index names.
    QStringList Stato() {
        QStringList stato = StatoDatabase(NomeDatabase());
        const std::optional<QList<TFileCartella>> file = LeggiFileCartella(CartellaImporta);
        EXPECT_TRUE(file);
        for (const TFileCartella& f : file.value_or(QList<TFileCartella>()))
            stato << f.Nome + u' ' + f.UltimaModifica.toString(Qt::ISODateWithMs) + u' ' + QString::fromLatin1(f.Dati);
        const std::unique_ptr<TIniFile> indice = FileTabellaToMemIni(Indice);
        EXPECT_TRUE(indice);
        for (const QString& idRes : indice ? indice->ReadSections() : QStringList())
            stato << idRes + u'=' + GetNomeTabellaDaIdRes(idRes.toInt());
        // A part that cannot be read would read the same on both sides.
        EXPECT_FALSE(stato.contains(QStringLiteral("(illeggibile)")));
        return stato;
    }

    // Back to the start the fixture left, kept under Partenza with the import folder's files.
    void TornaAllaPartenza() {
        ASSERT_NO_FATAL_FAILURE(RipristinaCopia(Partenza));
        ASSERT_TRUE(RimettiFileCartella(FilePartenza, CartellaImporta));
        FreeResInfoList();
        ASSERT_TRUE(CreaResInfoList(QStringLiteral("ZOV-2025.INF"))) << MessaggiMostrati();
    }

    // Every definition in memory: its section, file and text as the loader left it.
    static QStringList Definizioni() {
        QStringList r;
        if (!ResInfoList)
            return r;
        for (const auto& res : *ResInfoList)
            if (res)
                r << QString::number(res->IdRes) + u' ' + res->NomeFileRes + u'\n' + res->MemIniFile->Testo();
        return r;
    }

    const QString Partenza = QUuid::createUuid().toString();
    QList<TFileCartella> FilePartenza;
};

TEST_P(TestIndiceConFixture, UnaCopiaEUgualeAUnCaricamentoNuovoEOgniTestHaLaSua) {
    // A file of this case's own waiting in the import folder gives it a start no other case of the
    // process shares, so its first load builds the tables whatever case loaded the same fixture
    // before it.
    QFile proprio(QDir(CartellaImporta).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".txt")));
    ASSERT_TRUE(proprio.open(QIODevice::WriteOnly)) << proprio.fileName().toStdString();
    proprio.close();
    ASSERT_NO_FATAL_FAILURE(ConservaCopia(Partenza));
    const std::optional<QList<TFileCartella>> file = LeggiFileCartella(CartellaImporta);
    ASSERT_TRUE(file);
    FilePartenza = *file;

    QStringList nuovo;
    {
        const TRegistroSQL registro;
        ASSERT_NO_FATAL_FAILURE(CaricaIndiceConFixture(Fixture, Indice));
        ASSERT_TRUE(CreataUnaTabella(registro)) << "il primo caricamento del processo non ha creato le tabelle";
        nuovo = Stato();
    }
    ASSERT_GT(nuovo.size(), 50);

    for (int volta = 1; volta <= 2; ++volta) {
        SCOPED_TRACE(volta);
        ASSERT_NO_FATAL_FAILURE(TornaAllaPartenza());
        const TRegistroSQL registro;
        ASSERT_NO_FATAL_FAILURE(CaricaIndiceConFixture(Fixture, Indice));
        EXPECT_FALSE(CreataUnaTabella(registro)) << "la copia non è stata usata";
        EXPECT_EQ(Stato(), nuovo);
        // A row this test writes must not reach the next copy.
        ASSERT_NO_FATAL_FAILURE(InserisciScheda(QStringLiteral("RSSMRA45C12F205C"), {{"cogn_rag_s", "ROSSI"}}));
    }
}

// The fixture's set-up reads the model's index before the fixture's index is loaded: an index that
// adds no section to the model's, on definitions the load leaves as they were, keeps that list,
// the same a new reading makes.
TEST_P(TestIndiceConFixture, UnIndiceCheNonAggiungeSezioniTieneLeDefinizioniGiaLette) {
    ASSERT_NO_FATAL_FAILURE(ConservaCopia(Partenza));
    const std::optional<QList<TFileCartella>> file = LeggiFileCartella(CartellaImporta);
    ASSERT_TRUE(file);
    FilePartenza = *file;
    // The first load of the process keeps its copy; the one after reads it.
    ASSERT_NO_FATAL_FAILURE(CaricaIndiceConFixture(Fixture, Indice));
    ASSERT_NO_FATAL_FAILURE(RipristinaCopia(Partenza));
    ASSERT_TRUE(RimettiFileCartella(FilePartenza, CartellaImporta));
    ASSERT_TRUE(CaricaModello()) << MessaggiMostrati();
    const TResInfoList* letta = ResInfoList.get();

    const TRegistroSQL registro;
    ASSERT_NO_FATAL_FAILURE(CaricaIndiceConFixture(Fixture, Indice));
    ASSERT_FALSE(CreataUnaTabella(registro)) << "la copia non è stata usata";
    EXPECT_EQ(ResInfoList.get(), letta) << "definizioni lette di nuovo";
    const QStringList tenute = Definizioni();
    ASSERT_GT(tenute.size(), 40);
    FreeResInfoList();
    ASSERT_TRUE(CreaResInfoList(Indice)) << MessaggiMostrati();
    EXPECT_EQ(Definizioni(), tenute);
}

ZOV_SU_ENTRAMBI_I_MOTORI(TestIndiceConFixture);
