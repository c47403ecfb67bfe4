// Start-up updates of reference tables from the import folder, and the first load of the central
// registry from the old dBASE archive, on both engines.

#include "database/backup/LibBDE.h"
#include "database/sessione/LibDBValori.h"
#include "database/definizioni/LibResUtils.h"
#include "database/backup/LibXMLTabelle.h"
#include "framework/LibGlobals.h"
#include "framework/LibSplashForm.h"
#include "shell/LibAggiornaTabelle.h"
#include "shell/LibOperazioni.h"
#include "tests/support/ModelloTest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <gtest/gtest.h>

namespace {

// A failed ASSERT here only leaves this helper, so the calling test goes on and fails at its later
// checks. QFile closes and flushes when it goes out of scope, so the data is on disk before the
// caller continues.
void Scrivi(const QString& NomeFile, const QByteArray& Dati) {
    QFile f(NomeFile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Dati);
}

// ReadWrite keeps the content already in the file, whereas WriteOnly would truncate it;
// setFileTime needs the file open.
void ImpostaData(const QString& NomeFile, const QDateTime& Data) {
    QFile f(NomeFile);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(Data, QFileDevice::FileModificationTime));
}

} // namespace

class TestLibAggiornaTabelle : public TModelloTest {
protected:
    void Prepara() override {
        ASSERT_NO_FATAL_FAILURE(TModelloTest::Prepara());
        ASSERT_TRUE(CaricaModello());
        ASSERT_TRUE(UniDB->CreaTabella(495, {}, {}, false, true));
        // Id 0 is the registry that the dBASE test looks up with GetNomeTabellaDaIdRes(0). It has
        // to start without rows, because the load from the archive leaves a filled registry alone.
        ASSERT_TRUE(UniDB->CreaTabella(0, {}, {}, false, true));
    }

    // Writes an XML table file of the municipalities with the given rows into the import folder.
    void FileComuni(const QString& Nome, const QList<QStringList>& Comuni, const QDateTime& Data) {
        // The result is ignored because normally no such table is left over from an earlier call.
        UniDB->EliminaTabella(QStringLiteral("sorgente"));
        ASSERT_TRUE(UniDB->CreaTabella(QStringLiteral("sorgente"), {{QStringLiteral("codice"), tcText, 4},
                                                                    {QStringLiteral("nome"), tcText, 40}}));
        for (const QStringList& c : Comuni)
            ASSERT_TRUE(InsertValoreCampo(QStringLiteral("sorgente"), {"codice", "nome"}, {c[0], c[1]}));
        const QString File = QDir(CartellaImporta).filePath(Nome);
        ASSERT_TRUE(TabellaToXML(QStringLiteral("sorgente"), File, true));
        ASSERT_TRUE(UniDB->EliminaTabella(QStringLiteral("sorgente")));
        // The date is set last, since writing the XML would replace it with the current time. The
        // loader decides by this date whether the file is new.
        ImpostaData(File, Data);
    }

    // Sorting by name lets the tests compare the whole list in a fixed order.
    QStringList FileImporta() const { return QDir(CartellaImporta).entryList(QDir::Files, QDir::Name); }
};

TEST_P(TestLibAggiornaTabelle, UnFileCaricaLaTabellaUnaVoltaPerData) {
    const QDateTime Primo(QDate(2025, 1, 10), QTime(8, 30));
    // The capital letter and upper-case extension are deliberate: the file must still load the
    // table comuni and leave its trace under the lower-case name.
    FileComuni(QStringLiteral("Comuni.XML"), {{"H501", "Roma"}, {"F205", "Milano"}}, Primo);
    AggiornaTabelleDaImportaDati();
    EXPECT_EQ(MessaggiMostrati(), "");
    EXPECT_EQ(RigheTabella(QStringLiteral("comuni"), QStringLiteral("codice")),
              (QStringList{QStringLiteral("F205|Milano"), QStringLiteral("H501|Roma")}));
    EXPECT_TRUE(FileImporta().isEmpty());
    QString Traccia;
    LeggiTraceLog(QStringLiteral("ImportaDati_comuni"), Traccia);
    // The trace holds the file's modification time as year to seconds: 10 January 2025, 08:30:00
    // becomes 20250110083000.
    EXPECT_EQ(Traccia, QStringLiteral("20250110083000"));

    // The same file again: removed without loading (the table keeps a local change).
    ASSERT_TRUE(
        EseguiSQL(QStringLiteral("update comuni set nome = \"Roma Capitale\" where codice = \"H501\"")));
    // This file has one row against the two in the table, so a reload would show as a count of 1
    // in the check below.
    FileComuni(QStringLiteral("comuni.xml"), {{"H501", "Roma"}}, Primo);
    AggiornaTabelleDaImportaDati();
    EXPECT_TRUE(FileImporta().isEmpty());
    EXPECT_EQ(RigheTabella(QStringLiteral("comuni"), QStringLiteral("codice")).size(), 2);

    // A newer file replaces the rows.
    FileComuni(QStringLiteral("comuni.xml"), {{"L219", "Torino"}}, Primo.addDays(1));
    AggiornaTabelleDaImportaDati();
    EXPECT_EQ(RigheTabella(QStringLiteral("comuni"), QStringLiteral("codice")),
              QStringList{QStringLiteral("L219|Torino")});
    EXPECT_TRUE(FileImporta().isEmpty());
    // Nothing in the folder: nothing happens, and the lock is free again.
    AggiornaTabelleDaImportaDati();
    EXPECT_TRUE(
        StartLockOperazione(QStringLiteral("Lock_Aggiorna_Tabelle_Da_Importa_Dati"), QString(), false));
    // The successful start above took the lock, so it is released here.
    EndLockOperazione(QStringLiteral("Lock_Aggiorna_Tabelle_Da_Importa_Dati"));
}

// A file whose load fails stays for the next start; the others are loaded and removed.
TEST_P(TestLibAggiornaTabelle, UnCaricamentoFallitoConservaIlFile) {
    const QDateTime Data(QDate(2025, 2, 1), QTime(9, 0));
    FileComuni(QStringLiteral("comuni.xml"), {{"H501", "Roma"}}, Data);
    // The unclosed tag makes this file unreadable as XML, a failure that comes earlier than the
    // one of select.xml.
    Scrivi(QDir(CartellaImporta).filePath(QStringLiteral("aliquote.xml")), "<xml>troncato");
    // A table name the engine refuses: the file reads, the load into the table fails.
    FileComuni(QStringLiteral("select.xml"), {{"X", "Y"}}, Data);
    AggiornaTabelleDaImportaDati();
    EXPECT_EQ(FileImporta(), (QStringList{QStringLiteral("aliquote.xml"), QStringLiteral("select.xml")}));
    EXPECT_EQ(RigheTabella(QStringLiteral("comuni"), QStringLiteral("codice")),
              QStringList{QStringLiteral("H501|Roma")});
    QString Traccia;
    LeggiTraceLog(QStringLiteral("ImportaDati_select"), Traccia);
    // A date recorded here would make the next start take the file as already loaded and remove it
    // without loading.
    EXPECT_TRUE(Traccia.isEmpty());
}

TEST_P(TestLibAggiornaTabelle, IlRegistroVuotoSiRiempieDalArchivioDBase) {
    // A dBASE III table with two registry rows and one whose key is empty.
    const QList<std::pair<QByteArray, int>> Campi = {{"KEY1", 16}, {"COGN_RAG_S", 20}, {"NOME", 10}};
    // The header takes 32 bytes, each field descriptor another 32 and the terminator one: 32 + 96
    // + 1 = 129. Zero filling also pads the field names and the high bytes of the numbers set
    // below.
    QByteArray b(32 + 32 * Campi.size() + 1, '\0');
    b[0] = 0x03;
    // The last-update date counts years from 1900, so these bytes mean 1 January 2008.
    b[1] = char(108), b[2] = 1, b[3] = 1;
    const QList<QByteArray> Record = {"RSSMRA80A01H501UROSSI               MARIO     ",
                                      "                NESSUNO             X         ",
                                      "VRDLGU70B02F205XVERDI               LUIGI     "};
    b[4] = char(Record.size());
    // The header length is a little-endian 16-bit number and only its low byte is set. It holds
    // 129 here, and more than six fields would exceed 255 and need the high byte too.
    b[8] = char(b.size());
    // The record length includes the deletion flag before the fields: 1 + 46 = 47. Each literal in
    // Record must therefore be exactly 46 characters, padded with blanks.
    b[10] = char(1 + 16 + 20 + 10);
    for (int i = 0; i < Campi.size(); ++i) {
        for (int k = 0; k < Campi[i].first.size(); ++k)
            b[32 + 32 * i + k] = Campi[i].first[k];
        // Within a descriptor, byte 11 is the type, C for text, and byte 16 the field length.
        b[32 + 32 * i + 11] = 'C';
        b[32 + 32 * i + 16] = char(Campi[i].second);
    }
    b[b.size() - 1] = 0x0D;
    // The leading blank is the deletion flag and marks the record as present.
    for (const QByteArray& r : Record)
        b += ' ' + r;
    b += '\x1A';
    // The final slash is needed because file names are appended directly to this path.
    PrgConf.OldDirs.Dati = Cartella.Percorso(QStringLiteral("dati/"));
    ASSERT_TRUE(QDir().mkpath(PrgConf.OldDirs.Dati));
    Scrivi(PrgConf.OldDirs.Dati + QStringLiteral("AU-2008.DBF"), b);

    // The name asked for differs from the file on disk in case and extension, yet the query must
    // find the DBF.
    TVirtualTable* v = QueryDBFDaFile(PrgConf.OldDirs.Dati + QStringLiteral("au-2008.txt"));
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->RecordCount(), 2); // the row without a key is left out
    EXPECT_EQ(v->NomiCampi(),
              (QStringList{QStringLiteral("key1"), QStringLiteral("cogn_rag_s"), QStringLiteral("nome")}));
    UnlockTabella(v);

    const QString Registro = GetNomeTabellaDaIdRes(0);
    ASSERT_TRUE(AggiornaAnagraficaUnicaDaDBF()) << MessaggiMostrati();
    EXPECT_EQ(GetNumeroRecords(Registro), 2);
    // The archive pads the name to ten characters, and the registry must hold it without the
    // padding.
    EXPECT_EQ(SQLGetValoreCampo(Registro, QStringLiteral("key1"), QStringLiteral("VRDLGU70B02F205X"),
                                QStringLiteral("nome"), QString())
                  .toString(),
              QStringLiteral("LUIGI"));
    // A registry with rows is left alone, whatever the archive holds.
    EXPECT_FALSE(AggiornaAnagraficaUnicaDaDBF());
    EXPECT_EQ(QueryDBFDaFile(Cartella.Percorso(QStringLiteral("manca.dbf"))), nullptr);
}

TEST(TestProgressoSplash, LaDescrizioneDipendeDalMassimo) {
    MostraSplash();
    ASSERT_NE(SplashForm, nullptr);
    // A positive maximum gives position and total, a negative one only the count, with a trailing
    // blank, and zero the bare description.
    const struct {
        int Posizione, Massimo;
        const char* Atteso;
    } Casi[] = {{5, 10, "Copia 5 di 10"}, {50, -1, "Copia 50 elementi "}, {7, 0, "Copia"}};
    for (const auto& c : Casi) {
        ProgressoSplashCallBack(QStringLiteral("Copia"), c.Posizione, c.Massimo);
        EXPECT_EQ(SplashForm->LabelDescr->text(), QString::fromUtf8(c.Atteso));
    }
    ChiudiSplash();
}

ZOV_SU_ENTRAMBI_I_MOTORI(TestLibAggiornaTabelle);
