/*
 * Drives the porting of subjects from a Firebird management product end to end, from the archive
 * list to the hand-over to the import utility, by calling the page's button handlers directly. A
 * table of source rows checks the mapping alone, one fixture checks the page without the target
 * database, and the other repeats export and import on the target engines. The usual path is to
 * load the list, tick archives, export through #OMN_ANA to a workbook, then convert that workbook
 * to the text file the utility reads. Handlers finish within the call, so dialog answers must be
 * queued before the click that uses them. The configuration and the Firebird connection are
 * global, and the fixtures put them back after a test.
 */
#include "tests/support/DatabaseTest.h"
#include "tests/support/FirebirdTest.h"
#include "tests/support/LockPeerClient.h"
#include "tests/support/PdfTest.h"
#include "tests/support/PercorsiBuild.h"

#include "database/lock/LibLockForm.h"
#include "database/lock/LibLockUtils.h"
#include "framework/LibDesktop.h"
#include "framework/LibFileXLS.h"
#include "framework/LibGlobals.h"
#include "framework/LibUtilsFile.h"
#include "imports/LibFirebird.h"
#include "imports/LibPortingGestionale.h"
#include "imports/LibTrascoForm.h"
#include "imports/LibUtilitaPorting.h"
#include "platform/Risponditore.h"
#include "shell/LibOperazioni.h"
#include "shell/LibSemaforo.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <gtest/gtest.h>

namespace {

// The dialog texts seen so far, one per line, appended to failed checks so that the log shows what
// the page told the user.
QString MessaggiGestionale() {
    return TestiDialoghi().join(QLatin1Char('\n'));
}

// The management product's archives, made once by isql-fb from the script of the test data:
// the common archive with three companies, three company archives and one of another product.
// They live as long as the test program, made once for all its suites.
class ArchiviGestionale {
public:
    // An existing Cartella means an earlier suite has already been here, so the second suite
    // reuses the archives. Success is not reported by a return value: the fixtures read Mancante
    // and Errore before they rely on the archives.
    static void Crea() {
        if (Cartella)
            return;
        // The folder is made before the check for Firebird, because Dati() dereferences it and
        // Pagina calls Dati() even in tests that open no archive.
        Cartella = std::make_unique<TCartellaTest>();
        Errore.clear();
        Mancante = FirebirdMancante();
        if (!Mancante.isEmpty())
            return;
        ImpostaCartelleFirebird();
        // The folder has to exist before isql creates databases in it.
        QDir().mkpath(Dati());
        QByteArray Script = LeggiFileTest(PercorsoSorgenti("/tests/data/imports/archivi-gestionale.sql"));
        // The script is a template, since the temporary folder is known only at run time.
        // encodeName gives the path in the bytes the file system uses, which matters if it holds
        // accented letters.
        Script.replace("@CARTELLA@", QFile::encodeName(Dati()));
        const QString NomeScript = Cartella->Percorso(QStringLiteral("archivi.sql"));
        ScriviFileTest(NomeScript, Script);
        Errore = EseguiScriptIsql(NomeScript, Dati() + QStringLiteral("altro.gdb"));
    }
    // Closes the shared connection but keeps the folder, so that a later suite's Crea finds the
    // archives still there.
    static void Chiudi() { ArchivioFirebird.Disconnetti(); }
    // The folder of the archives, with its trailing "/".
    static QString Dati() { return Cartella->Percorso(QStringLiteral("dati/")); }
    // A folder of the test holding copies of these archives under other names.
    static QString CopiaIn(const TCartellaTest& Dir, const QString& Nome, const QList<QPair<QString, QString>>& File) {
        const QString c = Dir.Percorso(Nome) + QLatin1Char('/');
        QDir().mkpath(c);
        // An empty source name asks for a file that is no archive: 4096 bytes of "x" under the
        // wanted name. A real source is copied, and a failed copy is reported with the name of the
        // copy while the loop goes on.
        for (const auto& [Origine, Copia] : File)
            if (Origine.isEmpty())
                ScriviFileTest(c + Copia, QByteArray(4096, 'x'));
            else
                EXPECT_TRUE(QFile::copy(Dati() + Origine, c + Copia)) << Copia.toStdString();
        return c;
    }

    // Also the mark that Crea has already run; it is not reset between suites.
    static inline std::unique_ptr<TCartellaTest> Cartella;
    // Mancante names the Firebird piece that was not found and makes tests skip. Errore is the
    // outcome of the script and makes them fail, so a broken script is not taken for a machine
    // without Firebird.
    static inline QString Mancante, Errore;
};

// The page's state and the window's, the porting folder in the test's own folder.
struct Pagina {
    // Overwrites the porting folder in the global configuration, which the fixture restores after
    // the test. A test that wants another porting folder must set it after building this object.
    // Crea must have run first, because Dati() needs its folder.
    explicit Pagina(const TCartellaTest& Dir) {
        PrgConf.Dirs.Porting = Dir.Percorso(QStringLiteral("Porting/"));
        QDir().mkpath(PrgConf.Dirs.Porting);
        Stato.NomeServer = QStringLiteral("Localhost");
        Stato.PercorsoDati = ArchiviGestionale::Dati();
    }
    // Every new text of status panel Indice, in order.
    void RegistraPannello(int Indice) {
        // Replaces any earlier update callback. It captures this object, which must therefore stay
        // in place while the callback can run. Only a text equal to the last one recorded is
        // dropped: the sequence A, A, B, A is kept as A, B, A.
        Dati.Aggiorna = [this, Indice] {
            if (Avanzamenti.isEmpty() || Avanzamenti.last() != Dati.Pannelli[size_t(Indice)])
                Avanzamenti << Dati.Pannelli[size_t(Indice)];
        };
    }
    // The archive list as "code|company|module|archive|processed", ticks apart.
    QStringList Righe() const {
        // The last part stays empty until an export fills it, so a freshly loaded row ends in "|",
        // as in "001|ALFA SNC|Contabilita|ditta1.gdb|".
        QStringList r;
        for (const TArchivioGestionale& a : Stato.Archivi)
            r << QStringList{a.Codice, a.Azienda, a.Modulo, a.Archivio, a.Elaborate}.join(QLatin1Char('|'));
        return r;
    }
    TTrascoDati Dati;
    TPortingGestionale Stato;
    // Stays empty unless RegistraPannello has been called.
    QStringList Avanzamenti;
};

// ---------------------------------------------------------------------------------------------
// The mapping of one source row, from a table of rows.

struct CasoMappatura {
    // Shown by SCOPED_TRACE, so a failed check names its case.
    const char* Nome;
    TLettoreGestionale Lettore;
    // Source field to its text. A field left out reads as empty, so a case lists just the fields
    // that matter to it.
    QHash<QString, QString> Sorgente;
    bool Portabile;
    QHash<QString, QString> Attese;  // #OMN_ANA columns ("" where it must stay empty)
    // The whole list of report lines, in order; an accepted row must give none.
    QStringList Report;
};

// Runs the mapping with a lambda in place of a database row. A case passes when the verdict, the
// listed columns and the report lines agree, and each text produced fits the width declared for
// its column.
TEST(TestMappaturaGestionale, RigheDelleDueTabelle) {
    // Five times the 60 characters that the expected company name keeps, so the cut must take
    // place.
    const QString Lungo(300, QLatin1Char('A'));
    // The cases pin down how person and company are told apart. In the company table "persona"
    // decides: "t" is a person, "F" or a missing value a company. In the other table the code
    // decides: 16 characters fill surname and name, 11 digits the company name. A missing tax code
    // is taken from the VAT number, trimmed: " 12345678901 " gives "12345678901" in both columns.
    // TipoSoggetto tells the source table, 6 for the company table and 7 for the other.
    const QList<CasoMappatura> Casi{
        {"societa, persona: il codice fiscale dalla partita IVA", TLettoreGestionale::AnagraficaSocieta,
         {{"codicefiscale", ""}, {"partitaiva", " 12345678901 "}, {"persona", "t"}, {"ragionesoc1", "ROSSI"},
          {"ragionesoc2", "MARIO"}, {"datanascitapf", "19800115"}, {"citta", "ROMA"}, {"statocivile", "1"},
          {"emailxagenziaentrate", "r@pec.it"}, {"telperagenziaentrate", "0612"}},
         true,
         {{"CodiceFiscale", "12345678901"}, {"PartitaIva", "12345678901"}, {"TipoSoggetto", "6"}, {"Cognome", "ROSSI"},
          {"Nome", "MARIO"}, {"DataNascita", "19800115"}, {"ComuneResidenza", "ROMA"}, {"StatoCivile", "1"},
          {"Email", "r@pec.it"}, {"Telefono1", "0612"}, {"RagioneSociale", ""}, {"SL_Comune", ""}},
         {}},
        {"societa, azienda: ragione sociale e sedi", TLettoreGestionale::AnagraficaSocieta,
         {{"codicefiscale", ""}, {"partitaiva", "12345678901"}, {"persona", "F"}, {"ragionesoc1", "ALFA SRL"},
          {"ragionesoc2", "UNO"}, {"citta", "MILANO"}, {"cap", "20100"}, {"telperagenziaentrate", "02"},
          {"faxperagenziaentrate", "03"}, {"statoresidenza", "ITALIA"}},
         true,
         {{"CodiceFiscale", "12345678901"}, {"PartitaIva", "12345678901"}, {"TipoSoggetto", "6"},
          {"RagioneSociale", "ALFA SRL UNO"}, {"DenominaSociale", "ALFA SRL UNO"}, {"SL_Comune", "MILANO"},
          {"DF_Comune", "MILANO"}, {"SL_Cap", "20100"}, {"DF_Cap", "20100"}, {"SL_Telefono1", "02"},
          {"DF_Fax", "03"}, {"StatoEstero", "ITALIA"}, {"Cognome", ""}, {"ComuneResidenza", ""}},
         {}},
        {"societa, persona mancante e nome lungo: azienda, testo tagliato", TLettoreGestionale::AnagraficaSocieta,
         {{"codicefiscale", "98765432109"}, {"ragionesoc1", Lungo}},
         true,
         {{"PartitaIva", "98765432109"}, {"RagioneSociale", Lungo.left(60)}, {"DenominaSociale", Lungo.left(60)}},
         {}},
        {"anagrafica, 16 caratteri: persona, seconda e-mail", TLettoreGestionale::Anagrafica,
         {{"codicefiscale", "VRDGPP80A01H501X"}, {"email", ""}, {"email2", "v@x.it"}, {"ragionesociale", "VERDI"},
          {"ragionesociale2", "GIUSEPPE"}, {"codiceiso", "IT"}, {"telefono", "011"}, {"statoestero", "FR"}},
         true,
         {{"CodiceFiscale", "VRDGPP80A01H501X"}, {"PartitaIva", ""}, {"TipoSoggetto", "7"}, {"Email", "v@x.it"},
          {"Cognome", "VERDI"}, {"Nome", "GIUSEPPE"}, {"CodiceISO", "IT"}, {"Telefono1", "011"},
          {"CodiceStato", "FR"}, {"RagioneSociale", ""}},
         {}},
        {"anagrafica, 11 cifre: azienda, partita IVA dal codice, prima e-mail", TLettoreGestionale::Anagrafica,
         {{"codicefiscale", "01234567890"}, {"email", "g@x.it"}, {"email2", "no@x.it"}, {"ragionesociale", "GAMMA"},
          {"ragionesociale2", "SRL"}, {"telefono", "081"}, {"citta", "NAPOLI"}},
         true,
         {{"CodiceFiscale", "01234567890"}, {"PartitaIva", "01234567890"}, {"TipoSoggetto", "7"}, {"Email", "g@x.it"},
          {"RagioneSociale", "GAMMA SRL"}, {"SL_Telefono1", "081"}, {"DF_Comune", "NAPOLI"}, {"Cognome", ""}},
         {}},
        {"anagrafica, solo partita IVA", TLettoreGestionale::Anagrafica,
         {{"partitaiva", "01234567890"}},
         true,
         {{"CodiceFiscale", "01234567890"}, {"PartitaIva", "01234567890"}},
         {}},
        {"societa, codice con uno spazio: scartato, riga vuota dopo", TLettoreGestionale::AnagraficaSocieta,
         {{"codicefiscale", "RSSMRA80 01H501U"}, {"ragionesoc1", "SCARTO"}, {"ragionesoc2", "UNO"},
          {"indirizzo", "VIA X"}, {"cap", "00100"}, {"citta", "ROMA"}},
         false,
         {},
         {"   RSSMRA80 01H501U; RSSMRA80 01H501U; SCARTO; UNO; VIA X; 00100; ROMA", ""}},
        {"anagrafica, lettera accentata: scartato", TLettoreGestionale::Anagrafica,
         {{"codice", "C3"}, {"codicefiscale", QStringLiteral("0123456789À")}, {"ragionesociale", "ACCENTO"},
          {"indirizzo", "VIA Y"}, {"cap", "80100"}, {"citta", "NAPOLI"}},
         false,
         {},
         {QStringLiteral("   0123456789À; ; C3; ACCENTO; VIA Y; 80100; NAPOLI")}},
        {"anagrafica, nessun codice: scartato", TLettoreGestionale::Anagrafica, {{"codice", "C9"}}, false, {},
         {"   ; ; C9; ; ; ; "}},
        {"anagrafica, 11 caratteri con segno: scartato", TLettoreGestionale::Anagrafica,
         {{"codicefiscale", "12345-78901"}}, false, {}, {"   12345-78901; 12345-78901; ; ; ; ; "}},
    };
    // Checks inside the loop are non-fatal, so one wrong case does not hide the next ones.
    for (const CasoMappatura& c : Casi) {
        SCOPED_TRACE(c.Nome);
        // The reader's second argument is ignored here; the text comes straight from the case's
        // table.
        const TSoggettoGestionale s =
            MappaSoggettoGestionale(c.Lettore, [&c](const QString& Campo, bool) { return c.Sorgente.value(Campo); });
        EXPECT_EQ(s.Portabile, c.Portabile);
        // Looks up just the columns named by the case. An entry with "" is a real check: it
        // proves, for instance, that a person leaves RagioneSociale empty.
        for (auto a = c.Attese.cbegin(); a != c.Attese.cend(); ++a)
            EXPECT_EQ(s.Colonna(a.key()), a.value()) << a.key().toStdString();
        EXPECT_EQ(s.Report, c.Report);
        // A rejected row must leave no half-filled columns behind, only its report lines.
        if (!c.Portabile) {
            EXPECT_TRUE(s.Colonne.isEmpty());
        }
        // Every value fits its column.
        for (const auto& [Colonna, Testo] : s.Colonne)
            EXPECT_LE(Testo.size(), CampiOmnAna()[Colonna].Larghezza) << CampiOmnAna()[Colonna].Nome.toStdString();
    }
}

// ---------------------------------------------------------------------------------------------
// The page without a database: values of the edits and the loading of the archive list.

class TestPaginaGestionale : public testing::Test {
protected:
    // Both fixtures call Crea; the first to run pays for making the archives.
    static void SetUpTestSuite() { ArchiviGestionale::Crea(); }
    static void TearDownTestSuite() { ArchiviGestionale::Chiudi(); }
    void SetUp() override {
        // The whole configuration is copied, because the tests change folders in it that the rest
        // of the program reads.
        Salvato = PrgConf;
        PrgConf.Dirs.Configs.Configs = Dir.Percorso(QStringLiteral("Configs/"));
        // Drops answers still queued and dialogs recorded by an earlier test, which would
        // otherwise satisfy or upset the checks of this one.
        RisponditoreTest().Azzera();
    }
    void TearDown() override {
        // The connection is a global object: a test that stopped halfway could leave it open on an
        // archive for the next one.
        ArchivioFirebird.Disconnetti();
        PrgConf = Salvato;
    }
    void RichiedeArchivi() {
        if (!ArchiviGestionale::Mancante.isEmpty())
            GTEST_SKIP() << "Manca " << ArchiviGestionale::Mancante.toStdString();
        // A failed assertion returns from this helper alone, so callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE to end their own body too.
        ASSERT_TRUE(ArchiviGestionale::Errore.isEmpty()) << ArchiviGestionale::Errore.toStdString();
    }
    // Writes through the program's own registry function, the same store that the page's handlers
    // read from.
    static void Registro(const char* Chiave, const QString& Nome, const QString& Valore) {
        ASSERT_TRUE(WriteRegString(HKEY_CURRENT_USER, QLatin1String(Chiave), Nome, Valore, false));
    }

    // GoogleTest builds a new fixture object for each test, so folders and files made here are not
    // shared between tests.
    TCartellaTest Dir;
    TPrgConf Salvato;
};

// The registry's values when the window opens and behind the buttons; typing sets the value.
TEST_F(TestPaginaGestionale, ServerEPercorsoDalRegistro) {
    // The page starts with the archives' folder as its data path, so the empty path expected below
    // shows that the initialization overwrites it when the registry holds no value.
    Pagina p(Dir);
    InizializzaPortingGestionale(p.Stato);
    EXPECT_EQ(p.Stato.NomeServer, QStringLiteral("Localhost"));
    EXPECT_EQ(p.Stato.PercorsoDati, QString());

    // Two values are adjusted on reading: the name "localserver" becomes "Localhost", and
    // "/srv/newera/dati" gains the trailing "/" that file names are later appended to.
    Registro(ChiaveConfigurazioneGestionale, QStringLiteral("NomeServer"), QStringLiteral("localserver"));
    Registro(ChiavePercorsiGestionale, QStringLiteral("Dati"), QStringLiteral("/srv/newera/dati"));
    InizializzaPortingGestionale(p.Stato);
    EXPECT_EQ(p.Stato.NomeServer, QStringLiteral("Localhost"));
    EXPECT_EQ(p.Stato.PercorsoDati, QStringLiteral("/srv/newera/dati/"));

    Registro(ChiaveConfigurazioneGestionale, QStringLiteral("NomeServer"), QStringLiteral("server-ditta"));
    // Button 1 takes the name from the registry, button 0 opens the input window.
    EditServerGestionalePropertiesButtonClick(p.Dati, p.Stato, 1);
    EXPECT_EQ(p.Stato.NomeServer, QStringLiteral("server-ditta"));

    // "Modifica nome server": OK with a text sets it, Annulla or an empty text keep the old one.
    auto Risposta = [](const QString& Testo, int Risultato) {
        // Queues a function that plays the user in the next window. The cast is unchecked, so that
        // window must be the input form. The window must propose the current name, "server-ditta",
        // which holds for all three uses below because the first two answers leave the name as it
        // was.
        RisponditoreTest().AccodaFinestra([Testo, Risultato](QDialog& f) {
            auto& d = static_cast<TInputMessaggioForm&>(f);
            EXPECT_EQ(d.LabelContenuto->text(), QStringLiteral("Inserire nome server o indirizzo TCP/IP"));
            EXPECT_EQ(d.EditInput->currentText(), QStringLiteral("server-ditta"));
            d.EditInput->setCurrentText(Testo);
            return Risultato;
        });
    };
    // Result 2 is the cancel button and 1 is OK. The first answer therefore carries a good text
    // that must be ignored, and the second confirms an empty one.
    Risposta(QStringLiteral("127.0.0.1"), 2);
    EditServerGestionalePropertiesButtonClick(p.Dati, p.Stato, 0);
    EXPECT_EQ(p.Stato.NomeServer, QStringLiteral("server-ditta"));
    Risposta(QString(), 1);
    EditServerGestionalePropertiesButtonClick(p.Dati, p.Stato, 0);
    EXPECT_EQ(p.Stato.NomeServer, QStringLiteral("server-ditta"));
    Risposta(QStringLiteral("127.0.0.1"), 1);
    EditServerGestionalePropertiesButtonClick(p.Dati, p.Stato, 0);
    EXPECT_EQ(p.Stato.NomeServer, QStringLiteral("127.0.0.1"));

    // Typed values are taken as they stand: "/x" gets no trailing "/" here, since that is added
    // when the archives are loaded.
    EditServerGestionalePropertiesChange(p.Stato, QStringLiteral("altro"));
    EditArchiviGestionalePropertiesChange(p.Stato, QStringLiteral("/x"));
    EXPECT_EQ(p.Stato.NomeServer, QStringLiteral("altro"));
    EXPECT_EQ(p.Stato.PercorsoDati, QStringLiteral("/x"));
    EXPECT_TRUE(TestiDialoghi().isEmpty()) << MessaggiGestionale().toStdString();
}

// A server name of control characters is refused wherever it comes from, with its value shown,
// and no archive is opened.
TEST_F(TestPaginaGestionale, NomeServerConCaratteriDiControllo) {
    Pagina p(Dir);
    // The control characters are joined as separate QChar values. Inside one literal, the escape
    // \x02 followed by "cmd" would take the "c" as a further hexadecimal digit.
    const QString Cattivo = QStringLiteral("srv") + QChar(1) + QChar(2) + QStringLiteral("cmd");
    Registro(ChiaveConfigurazioneGestionale, QStringLiteral("NomeServer"), Cattivo);
    // First route, the registry: the bad value is refused and the previous name stays.
    EditServerGestionalePropertiesButtonClick(p.Dati, p.Stato, 1);
    EXPECT_EQ(p.Stato.NomeServer, QStringLiteral("Localhost"));
    // The dialog shows the control characters in readable form. The doubled backslashes are C++
    // escapes, so the text looked for holds a backslash, "x01", a backslash and "x02".
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Nome server: srv\\x01\\x02cmd"))) << MessaggiGestionale().toStdString();

    // Empties the recorded dialogs, so that the next check cannot be met by the refusal above.
    RisponditoreTest().Azzera();
    // Second route, typing: by the time the archives are to be loaded the name must have been
    // refused.
    EditServerGestionalePropertiesChange(p.Stato, Cattivo);
    ButtonCaricaArchiviGestionaleClick(p.Dati, p.Stato);
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Nome server non valido"))) << MessaggiGestionale().toStdString();
    // When the common archive does not open, the page asks for a folder. No such request shows
    // that loading stopped before it tried any archive.
    EXPECT_TRUE(RisponditoreTest().ScelteChieste().isEmpty());
    EXPECT_FALSE(p.Dati.OperazioneInCorso);
}

// The common archive's companies, by name; "Seleziona tutto" and "Deseleziona tutti".
TEST_F(TestPaginaGestionale, CaricamentoDaDatiComuni) {
    ASSERT_NO_FATAL_FAILURE(RichiedeArchivi());
    Pagina p(Dir);
    // Takes away the trailing "/", so that the comparison with Dati() further on proves that
    // loading puts it back.
    p.Stato.PercorsoDati.chop(1);
    ButtonCaricaArchiviGestionaleClick(p.Dati, p.Stato);
    EXPECT_EQ(p.Righe(), (QStringList{QStringLiteral("001|ALFA SNC|Contabilita|ditta1.gdb|"),
                                      QStringLiteral("002|BETA SPA|Paghe|ditta2.gdb|"),
                                      QStringLiteral("003|ZETA SRL|Contabilita|ditta3.gdb|")}));
    EXPECT_EQ(p.Dati.Pannelli[0], QStringLiteral("Totale aziende: 3"));
    EXPECT_EQ(p.Dati.Pannelli[1], QString());
    EXPECT_EQ(p.Stato.PercorsoDati, ArchiviGestionale::Dati());
    // The first row becomes the current one; an empty list gives -1 instead.
    EXPECT_EQ(p.Stato.ArchivioCorrente, 0);
    EXPECT_FALSE(p.Dati.OperazioneInCorso);
    // The connection is needed only while the list is read and must not stay open behind the page.
    EXPECT_FALSE(ArchivioFirebird.Connesso());
    EXPECT_TRUE(TestiDialoghi().isEmpty()) << MessaggiGestionale().toStdString();

    // Ticking comes first and unticking second, so each pass has to change the rows.
    for (bool Valore : {true, false}) {
        SelDeselArchivi(p.Stato, Valore);
        for (const TArchivioGestionale& a : p.Stato.Archivi)
            EXPECT_EQ(a.Selezione, Valore);
    }

    // A second start while loading is refused; so is a new data folder.
    p.Dati.OperazioneInCorso = true;
    // Loading runs to its end inside the call, so the busy flag is set by hand to imitate a click
    // that comes in the middle of it.
    ButtonCaricaArchiviGestionaleClick(p.Dati, p.Stato);
    // A folder is queued on purpose: if the refusal failed, the picker would use it and the data
    // path would change.
    RisponditoreTest().AccodaFile(Dir.Percorso());
    EditArchiviGestionalePropertiesButtonClick(p.Dati, p.Stato, 0);
    EditServerGestionalePropertiesButtonClick(p.Dati, p.Stato, 1);
    EXPECT_EQ(p.Stato.NomeServer, QStringLiteral("Localhost"));
    EXPECT_EQ(p.Stato.Archivi.size(), 3);
    EXPECT_EQ(p.Stato.PercorsoDati, ArchiviGestionale::Dati());
    EXPECT_TRUE(RisponditoreTest().ScelteChieste().isEmpty());
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Attendere completamento operazioni")));
}

// Without the common archive the user picks a folder: its ".gdb" files are counted, the company
// archives listed and the folder becomes the data folder.
TEST_F(TestPaginaGestionale, CaricamentoDaCartella) {
    ASSERT_NO_FATAL_FAILURE(RichiedeArchivi());
    // Five names end in ".gdb", one of them in capitals, and "note.txt" is a real archive under
    // another extension. "c3.gdb" is a copy of the other product's archive: it opens but is not a
    // company archive.
    const QString Cartella =
        ArchiviGestionale::CopiaIn(Dir, QStringLiteral("cartella"),
                                   {{"ditta1.gdb", "a1.gdb"}, {"ditta2.gdb", "b2.gdb"}, {"altro.gdb", "c3.gdb"},
                                    {"ditta3.gdb", "d4.GDB"}, {"ditta2.gdb", "e5.gdb"}, {"ditta1.gdb", "note.txt"}});
    Pagina p(Dir);
    p.Stato.PercorsoDati = Dir.Percorso(QStringLiteral("vuota/"));
    p.RegistraPannello(1);
    // Two folders for two pickers. The first answers the choice of the data folder; that folder
    // holds no common archive, so the page asks again for the folder of the archives.
    RisponditoreTest().AccodaFile(Cartella);
    RisponditoreTest().AccodaFile(Cartella);
    EditArchiviGestionalePropertiesButtonClick(p.Dati, p.Stato, 0);
    // The data folder was picked first, then the archives' folder after the common archive failed.
    EXPECT_EQ(RisponditoreTest().ScelteChieste(),
              (QStringList{QStringLiteral("Selezione percorso dati gestionale"),
                           QStringLiteral("Selezione percorso dati archivi gestionale")}));
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("DatiComuni.gdb"))) << MessaggiGestionale().toStdString();
    QStringList Attese;
    const QStringList Nomi{"a1.gdb", "b2.gdb", "c3.gdb", "d4.GDB", "e5.gdb"};
    // Builds the progress texts from "...1 di 5 - a1.gdb" to "...5 di 5 - e5.gdb". "c3.gdb" is
    // among them, because progress follows the files examined and not those listed.
    for (int k = 1; k <= 5; ++k)
        Attese << QStringLiteral("Caricamento aziende in corso...%1 di 5 - %2").arg(k).arg(Nomi[k - 1]);
    // Starts at the first progress text, so panel texts shown before it do not matter, but the
    // five must follow one another with nothing in between.
    EXPECT_EQ(p.Avanzamenti.mid(p.Avanzamenti.indexOf(Attese[0]), 5), Attese);
    // Without the common archive there is no code, company name or module, so the file name stands
    // in for the company. Four rows are listed against a total of five, because "c3.gdb" is
    // counted but left out.
    EXPECT_EQ(p.Righe(), (QStringList{QStringLiteral("|a1.gdb||a1.gdb|"), QStringLiteral("|b2.gdb||b2.gdb|"),
                                      QStringLiteral("|d4.GDB||d4.GDB|"), QStringLiteral("|e5.gdb||e5.gdb|")}));
    EXPECT_EQ(p.Dati.Pannelli[0], QStringLiteral("Totale aziende: 5"));
    EXPECT_EQ(p.Dati.Pannelli[1], QString());
    EXPECT_EQ(p.Stato.PercorsoDati, Cartella);
    EXPECT_FALSE(p.Dati.OperazioneInCorso);
}

// Entries named like an archive that cannot be read (a folder, a link to nothing) are named in one
// warning, each with its cause, and not listed.
TEST_F(TestPaginaGestionale, ArchiviCheNonSiPossonoLeggere) {
    const QString Cartella = Dir.Percorso(QStringLiteral("cartella/"));
    ASSERT_TRUE(QDir().mkpath(Cartella + QStringLiteral("x.gdb")));
    // The link's target is not created, so the entry exists in the folder while opening it cannot
    // succeed.
    ASSERT_TRUE(QFile::link(Cartella + QStringLiteral("manca.gdb"), Cartella + QStringLiteral("y.gdb")));
    Pagina p(Dir);
    p.Stato.PercorsoDati = Dir.Percorso(QStringLiteral("vuota/"));
    // One folder is enough here: this button tries the present data path at once, and the picker
    // opens just after the common archive has failed.
    RisponditoreTest().AccodaFile(Cartella);
    ButtonCaricaArchiviGestionaleClick(p.Dati, p.Stato);
    // Both entries must stand in the same text, in name order and separated by line breaks, so two
    // separate warnings would not pass.
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Gli archivi indicati non possono essere letti e non sono stati "
                                               "elencati:\r\n\r\nImpossibile leggere il file ") +
                                Cartella + QStringLiteral("x.gdb: è una cartella\r\nImpossibile leggere il file ") +
                                Cartella + QStringLiteral("y.gdb: è un collegamento a un file che non esiste")))
        << MessaggiGestionale().toStdString();
    EXPECT_TRUE(p.Stato.Archivi.isEmpty());
    // Unlike an archive of another product, an entry that cannot be read is left out of the total
    // as well.
    EXPECT_EQ(p.Dati.Pannelli[0], QStringLiteral("Totale aziende: 0"));
}

// A file that does not open asks whether to stop: "No" goes on, "Si" ends the loading there.
TEST_F(TestPaginaGestionale, ArchivioCheNonSiApre) {
    ASSERT_NO_FATAL_FAILURE(RichiedeArchivi());
    const QString Cartella = ArchiviGestionale::CopiaIn(
        Dir, QStringLiteral("cartella"), {{"ditta1.gdb", "a1.gdb"}, {"", "b2.gdb"}, {"ditta2.gdb", "c3.gdb"}});
    // The same three files with the two answers. "No" skips "b2.gdb": "a1.gdb" and "c3.gdb" are
    // listed and the total is 3. "Si" stops at "b2.gdb": "a1.gdb" stays in the list and the total
    // panel shows 0.
    for (const auto& [Risposta, Righe, Totale] :
         {std::tuple{RispostaNo, 2, QStringLiteral("Totale aziende: 3")}, std::tuple{RispostaSi, 1, QStringLiteral("Totale aziende: 0")}}) {
        SCOPED_TRACE(Risposta);
        RisponditoreTest().Azzera();
        Pagina p(Dir);
        p.Stato.PercorsoDati = Dir.Percorso(QStringLiteral("vuota/"));
        RisponditoreTest().AccodaFile(Cartella);
        // Answers are used up in the order in which the dialogs appear. One dialog more or less
        // before the question would shift them, and the question would get the wrong answer.
        RisponditoreTest().AccodaRisultato(1);        // the common archive's report
        RisponditoreTest().AccodaRisultato(1);        // b2.gdb's report
        RisponditoreTest().AccodaRisultato(Risposta); // "Interrompere l'operazione corrente?"
        ButtonCaricaArchiviGestionaleClick(p.Dati, p.Stato);
        EXPECT_TRUE(DialogoMostrato(QStringLiteral("Il file non è un archivio Firebird: ") + Cartella +
                                    QStringLiteral("b2.gdb")))
            << MessaggiGestionale().toStdString();
        EXPECT_TRUE(DialogoMostrato(QStringLiteral("Interrompere l'operazione corrente?")));
        EXPECT_EQ(p.Stato.Archivi.size(), Righe);
        EXPECT_EQ(p.Dati.Pannelli[0], Totale);
        EXPECT_FALSE(p.Dati.OperazioneInCorso);
        // The connection must be closed on both ways out, including the one that leaves the loop
        // early.
        EXPECT_FALSE(ArchivioFirebird.Connesso());
    }

    // Cancelling the picker lists nothing.
    RisponditoreTest().Azzera();
    Pagina p(Dir);
    p.Stato.PercorsoDati = Dir.Percorso(QStringLiteral("vuota/"));
    // No folder has been queued, so the picker comes back as if cancelled.
    ButtonCaricaArchiviGestionaleClick(p.Dati, p.Stato);
    EXPECT_TRUE(p.Stato.Archivi.isEmpty());
    EXPECT_EQ(p.Dati.Pannelli[0], QStringLiteral("Totale aziende: 0"));
    EXPECT_EQ(p.Stato.ArchivioCorrente, -1);
}

// ---------------------------------------------------------------------------------------------
// Export and import, on each engine.

class TestPortingGestionale : public DatabaseTest {
protected:
    static void SetUpTestSuite() { ArchiviGestionale::Crea(); }
    static void TearDownTestSuite() { ArchiviGestionale::Chiudi(); }
    // Runs before the test body, once per engine; the archives themselves are shared and are not
    // made again.
    void Prepara() override {
        Salvato = PrgConf;
        PrgConf.Dirs.Configs.Configs = Dir.Percorso(QStringLiteral("Configs/"));
        if (!ArchiviGestionale::Mancante.isEmpty())
            GTEST_SKIP() << "Manca " << ArchiviGestionale::Mancante.toStdString();
        ASSERT_TRUE(ArchiviGestionale::Errore.isEmpty()) << ArchiviGestionale::Errore.toStdString();
    }
    // Undoes what a test changed, also when it stopped at a failed assertion.
    void Riordina() override {
        ArchivioFirebird.Disconnetti();
        // The flag is set only by the import test, after its locks have started. The other tests
        // have no locks or semaphore file to close.
        if (LocksAttivi) {
            DoneLocks();
            ChiudiFileSemaforo();
            InterfacciaPronta = false;
        }
        // Restored last, because the semaphore's file name belongs to this configuration and the
        // steps above still work with the test's value.
        PrgConf = Salvato;
    }
    // The page with the common archive's three companies loaded, those of Spunte ticked.
    void Carica(Pagina& p, const QList<int>& Spunte) {
        // Rows come in order of company name, so the indices in Spunte mean 0 for ditta1, 1 for
        // ditta2 and 2 for ditta3.
        ButtonCaricaArchiviGestionaleClick(p.Dati, p.Stato);
        // Stops before the loop indexes a list that is too short. Callers wrap this helper, since
        // the assertion ends only the helper itself.
        ASSERT_EQ(p.Stato.Archivi.size(), 3) << MessaggiGestionale().toStdString();
        for (int i : Spunte)
            p.Stato.Archivi[i].Selezione = true;
    }
    // The workbook's rows as "tax code|VAT number|surname|company name" (columns 1, 4, 16, 10).
    static QStringList Libro() {
        QStringList r;
        const QString Nome = NomeFileXlsTrasco(QStringLiteral("#OMN_ANA"));
        // A missing workbook gives one recognisable row, so that it cannot be mistaken for a
        // workbook without subjects, which gives an empty list.
        if (!QFileInfo::exists(Nome))
            return {QStringLiteral("(nessun file)")};
        TFileXLS l(Nome);
        l.SetActiveSheet(1);
        // Rows count from 1 and the first holds the headings, so subjects begin at row 2.
        for (int i = 2; i <= l.GetRowCount(); ++i)
            r << QStringList{l.ReadText(i, 1), l.ReadText(i, 4), l.ReadText(i, 16), l.ReadText(i, 10)}.join(u'|');
        return r;
    }
    static bool TabellaPresente() { return UniDB->EsisteTabella(QStringLiteral("#OMN_ANA"), false); }
    // Found by pattern, because the middle of the name is chosen by the export and not known to
    // the test.
    static QStringList Report() {
        return QDir(PrgConf.Dirs.Porting).entryList({QStringLiteral("ReportGestionale_*.pdf")}, QDir::Files);
    }

    TCartellaTest Dir;
    TPrgConf Salvato;
    // Set only once InitLocks has succeeded, so that Riordina knows whether there is something to
    // close.
    bool LocksAttivi = false;
};

// The ticked archives' subjects in #OMN_ANA and the workbook, the rejects in a report opened by
// the desktop; #OMN_ANA gone at the end.
TEST_P(TestPortingGestionale, EsportazioneConScarti) {
    Pagina p(Dir);
    // ditta1 holds the rows that are rejected and ditta2 has none; ditta3 stays unticked to show
    // that it is left out.
    ASSERT_NO_FATAL_FAILURE(Carica(p, {0, 1}));
    QStringList OmnAna;
    // The table is dropped before the click returns, so its content has to be copied while the
    // export runs. The panel text announcing the export of #omn_ana marks the moment when it is
    // filled, and the check for an empty list keeps the first copy.
    p.Dati.Aggiorna = [&] {
        if (OmnAna.isEmpty() && p.Dati.Pannelli[1].startsWith(QLatin1String("Esportazione #omn_ana")))
            OmnAna = RigheQuery(QStringLiteral("select codicefiscale, partitaiva, tiposoggetto, cognome, nome, "
                                               "ragionesociale, email, datanascita, sl_comune, comuneresidenza "
                                               "from #OMN_ANA order by codicefiscale"));
    };
    // Collects the files handed to the desktop, and so must exist before the click.
    TAperture Aperture;
    // The report's time has whole seconds. A start at 10:00:05.700 could be printed as 10:00:05,
    // which is earlier; taking off one second gives 10:00:04.700 and the comparison holds.
    const QDateTime Inizio = QDateTime::currentDateTime().addSecs(-1);
    ButtonAvviaEsportazioneClick(p.Dati, p.Stato);
    const QString A60(60, QLatin1Char('A'));
    // Subjects of both ticked archives, sorted by tax code. The rows 22222222222 and
    // NREGNN70C03A662Y come from ditta2, the other six from ditta1.
    EXPECT_EQ(OmnAna, (QStringList{
                          "01234567890|01234567890|7|||GAMMA SRL|gamma@x.it||NAPOLI|",
                          "12345678901|12345678901|6|ROSSI|MARIO||rossi@pec.it|19800115||ROMA",
                          "12345678902|12345678902|6|||ALFA SRL UNIPERSONALE|alfa@pec.it||MILANO|",
                          "22222222222|22222222222|6|||BETA SPA|||BARI|",
                          "98765432109|98765432109|6|||" + A60 + "||||",
                          "BNCLRA90B41F205Z||7|" + QString(20, u'B') + "||||||",
                          "NREGNN70C03A662Y||7|NERI||||||BARI",
                          "VRDGPP80A01H501X||7|VERDI|GIUSEPPE||verdi@x.it|19800115||TORINO",
                      }))
        << MessaggiGestionale().toStdString();
    // ditta3 was not ticked: its subject is not there.
    EXPECT_EQ(Libro().size(), 8);
    // The VAT number of ditta3's subject, which was not to be exported.
    EXPECT_FALSE(Libro().join(u'\n').contains(QLatin1String("33333333333")));
    // The count is of the rows read, not of those exported: ditta1 gives 8, of which 6 reach the
    // table and 2 the report.
    EXPECT_EQ(p.Stato.Archivi[0].Elaborate, QStringLiteral("Anagrafiche: 8"));
    EXPECT_EQ(p.Stato.Archivi[1].Elaborate, QStringLiteral("Anagrafiche: 2"));
    EXPECT_EQ(p.Stato.Archivi[2].Elaborate, QString());
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Operazione di esportazione completata"))) << MessaggiGestionale().toStdString();

    // Fatal, because the next line takes the first element.
    ASSERT_EQ(Report().size(), 1);
    const QString File = PrgConf.Dirs.Porting + Report()[0];
    EXPECT_EQ(p.Stato.FileReport, File);
    // Compares the whole list: the report was opened once, and nothing else was.
    EXPECT_EQ(Aperture.Percorsi, QStringList{File});
    const QString Testo = TestoPdf(File);
    const QString Intestazione = QStringLiteral("Le seguenti anagrafiche non verranno riportate: ");
    // The first line under the page number.
    QString Prima;
    // Skips blank lines and the page number to reach the heading, which carries the time of the
    // export.
    for (const QString& r : Testo.split(u'\n'))
        if (!r.trimmed().isEmpty() && !r.trimmed().startsWith(QLatin1String("Pagina "))) {
            Prima = r.trimmed();
            break;
        }
    // The time is cut out after the heading's length, which makes sense only if the heading is
    // really there.
    ASSERT_TRUE(Prima.startsWith(Intestazione)) << Testo.toStdString();
    const QDateTime Data = QDateTime::fromString(Prima.mid(Intestazione.size()), QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    EXPECT_TRUE(Data >= Inizio && Data <= QDateTime::currentDateTime()) << Testo.toStdString();
    // The archive's heading must come before its rejects, and a second one must follow the first,
    // as the search from the end shows.
    const qsizetype Azienda = Testo.indexOf(QLatin1String("Azienda: ditta1.gdb"));
    EXPECT_LT(Azienda, Testo.indexOf(QLatin1String("RSSMRA80 01H501U; RSSMRA80 01H501U; SCARTO; UNO; VIA X; 00100; ROMA")));
    EXPECT_LT(Azienda, Testo.lastIndexOf(QLatin1String("Azienda: ditta1.gdb")));
    EXPECT_TRUE(Testo.contains(QStringLiteral("0123456789À; ; C3; ACCENTO; VIA Y; 80100; NAPOLI")));
    // An archive without rejects must not get a heading of its own.
    EXPECT_FALSE(Testo.contains(QLatin1String("ditta2.gdb")));

    // From here on the page must be as before the export: working table dropped, controls enabled
    // again, label and panels reset.
    EXPECT_FALSE(TabellaPresente());
    EXPECT_FALSE(p.Dati.OperazioneInCorso);
    EXPECT_TRUE(p.Stato.SelezioneAbilitata);
    EXPECT_TRUE(p.Stato.SelezioneCelle);
    EXPECT_EQ(p.Stato.LabelInfo, QStringLiteral("Porting gestionale"));
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(p.Dati.Pannelli[size_t(i)], QString());
    EXPECT_FALSE(ArchivioFirebird.Connesso());

    // The list keeps its rows and ticks; "Visualizza file di esportazione" opens the workbook.
    EXPECT_TRUE(p.Stato.Archivi[0].Selezione);
    ButtonViewFileXlsClick();
    // Looks at the last path, since the report opened earlier is still in the list.
    EXPECT_EQ(Aperture.Percorsi.last(), NomeFileXlsTrasco(QStringLiteral("#OMN_ANA")));
}

// Without rejects no report is written nor opened; with nothing ticked the workbook has no rows.
TEST_P(TestPortingGestionale, EsportazioneSenzaScarti) {
    Pagina p(Dir);
    ASSERT_NO_FATAL_FAILURE(Carica(p, {1, 2}));
    TAperture Aperture;
    ButtonAvviaEsportazioneClick(p.Dati, p.Stato);
    // The rows follow the tax code and not the archives: ditta3's ZETA SRL stands between the two
    // subjects of ditta2. NERI has no VAT number, hence the empty second part.
    EXPECT_EQ(Libro(), (QStringList{"22222222222|22222222222||BETA SPA", "33333333333|33333333333||ZETA SRL",
                                    "NREGNN70C03A662Y||NERI|"}))
        << MessaggiGestionale().toStdString();
    EXPECT_TRUE(Report().isEmpty());
    EXPECT_TRUE(p.Stato.FileReport.isEmpty());
    EXPECT_TRUE(Aperture.Percorsi.isEmpty());
    EXPECT_EQ(p.Stato.Archivi[2].Elaborate, QStringLiteral("Anagrafiche: 1"));
    EXPECT_FALSE(TabellaPresente());

    // The workbook from the first export is still in the folder. An empty result therefore shows
    // that it was written again with no subjects, not that it was left alone.
    SelDeselArchivi(p.Stato, false);
    ButtonAvviaEsportazioneClick(p.Dati, p.Stato);
    EXPECT_EQ(Libro(), QStringList());
    EXPECT_FALSE(TabellaPresente());

    // An empty list: nothing to export.
    RisponditoreTest().Azzera();
    p.Stato.Archivi.clear();
    ButtonAvviaEsportazioneClick(p.Dati, p.Stato);
    // Exactly one dialog: the warning must not be followed by a message of completion.
    ASSERT_EQ(RisponditoreTest().Dialoghi().size(), 1u);
    EXPECT_EQ(RisponditoreTest().Dialoghi()[0].Testo, QStringLiteral("Nessun archivio presente"));
    EXPECT_EQ(RisponditoreTest().Dialoghi()[0].Icona, TIconaDialogo::Avviso);
}

// "Interrompi" while the second archive is read: the rows read so far are exported, the message
// says so and the report is not opened.
TEST_P(TestPortingGestionale, EsportazioneInterrotta) {
    Pagina p(Dir);
    ASSERT_NO_FATAL_FAILURE(Carica(p, {0, 1, 2}));
    // Presses the stop button from inside the export, at the progress text of the second archive.
    // The callback is the only chance, because the click returns when the export is over.
    p.Dati.Aggiorna = [&] {
        if (p.Dati.Pannelli[1].startsWith(QLatin1String("Azienda: 2 di 3")))
            p.Dati.Interrompere();
    };
    TAperture Aperture;
    ButtonAvviaEsportazioneClick(p.Dati, p.Stato);
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Operazione di esportazione interrotta dall'utente"))) << MessaggiGestionale().toStdString();
    EXPECT_FALSE(DialogoMostrato(QStringLiteral("Operazione di esportazione completata")));
    const QStringList Righe = Libro();
    // The 6 valid rows of ditta1, read in full before the stop; ditta2 had been announced but
    // gives none.
    EXPECT_EQ(Righe.size(), 6);
    EXPECT_FALSE(Righe.join(u'\n').contains(QLatin1String("2222222222")));
    // The rejects of ditta1 are still written to a report, though it is not opened after a stop.
    EXPECT_EQ(Report().size(), 1);
    EXPECT_TRUE(Aperture.Percorsi.isEmpty());
    EXPECT_FALSE(TabellaPresente());
    // The request to stop must be cleared, or the next operation would find it already set.
    EXPECT_FALSE(p.Dati.Interrompi);
    EXPECT_FALSE(p.Dati.OperazioneInCorso);
    EXPECT_EQ(p.Stato.Archivi[2].Elaborate, QString());
}

// A workbook that cannot be written is told with its cause and never called a success; the
// report that cannot be written either is told too, and nothing is opened.
TEST_P(TestPortingGestionale, EsportazioneNonRiuscita) {
    Pagina p(Dir);
    ASSERT_NO_FATAL_FAILURE(Carica(p, {0}));
    // An ordinary file is used as if it were a folder. Nothing can be created below it, so writing
    // fails on any account, even one with full rights.
    const QString File = Dir.Percorso(QStringLiteral("file"));
    ScriviFileTest(File, "x");
    // Changed after the page was built and loaded, since the page's constructor sets this folder
    // itself.
    PrgConf.Dirs.Porting = File + QStringLiteral("/Porting/");
    TAperture Aperture;
    ButtonAvviaEsportazioneClick(p.Dati, p.Stato);
    EXPECT_FALSE(DialogoMostrato(QStringLiteral("Operazione di esportazione completata"))) << MessaggiGestionale().toStdString();
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("EsportaTabellaTrascoDVToExcel"))) << MessaggiGestionale().toStdString();
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Impossibile scrivere il report delle anagrafiche non riportate.")));
    EXPECT_TRUE(Aperture.Percorsi.isEmpty());
    // The working table must be dropped on the failing path too.
    EXPECT_FALSE(TabellaPresente());
    EXPECT_FALSE(p.Dati.OperazioneInCorso);
    EXPECT_TRUE(p.Stato.SelezioneAbilitata);
}

// An archive name of the common archive that leads outside the data folder is refused before
// anything starts, and named.
TEST_P(TestPortingGestionale, ArchivioFuoriDallaCartellaDati) {
    Pagina p(Dir);
    ASSERT_NO_FATAL_FAILURE(Carica(p, {0, 1}));
    TAperture Aperture;
    const QString Fuori = Dir.Percorso(QStringLiteral("x.gdb"));
    // A real archive lies at the absolute path tried below, so refusal of that name cannot be put
    // down to a missing file.
    ASSERT_TRUE(QFile::copy(ArchiviGestionale::Dati() + QStringLiteral("ditta2.gdb"), Fuori));
    // Ways of leaving the folder: climbing with "..", an absolute path, climbing through a
    // subfolder, a backslash as separator and a drive letter. "sub/../../x.gdb" goes down one
    // level and up two, so it ends one level above the data folder.
    for (const QString& Archivio : {QStringLiteral("../../x.gdb"), Fuori, QStringLiteral("sub/../../x.gdb"),
                                    QStringLiteral("..\\x.gdb"), QStringLiteral("C:\\x.gdb")}) {
        SCOPED_TRACE(Archivio.toStdString());
        RisponditoreTest().Azzera();
        // Changed in the list already loaded, as if the common archive had held this name.
        p.Stato.Archivi[1].Archivio = Archivio;
        ButtonAvviaEsportazioneClick(p.Dati, p.Stato);
        EXPECT_TRUE(DialogoMostrato(QStringLiteral("Archivio non ammesso"))) << MessaggiGestionale().toStdString();
        EXPECT_TRUE(DialogoMostrato(QStringLiteral("Archivio: ") + Archivio));
        // The first archive is valid and comes earlier in the list, yet neither a workbook nor its
        // count may appear: the names are checked before any archive is exported.
        EXPECT_FALSE(QFileInfo::exists(NomeFileXlsTrasco(QStringLiteral("#OMN_ANA"))));
        EXPECT_EQ(p.Stato.Archivi[0].Elaborate, QString());
        EXPECT_FALSE(p.Dati.OperazioneInCorso);
    }
    // A name that climbs back within the folder stays inside: it is read.
    RisponditoreTest().Azzera();
    // One level down and one up again leads to "ditta2.gdb" in the data folder itself, so ".."
    // alone is no reason for refusal.
    p.Stato.Archivi[1].Archivio = QStringLiteral("sub/../ditta2.gdb");
    ButtonAvviaEsportazioneClick(p.Dati, p.Stato);
    EXPECT_EQ(p.Stato.Archivi[1].Elaborate, QStringLiteral("Anagrafiche: 2")) << MessaggiGestionale().toStdString();
}

// The import converts the reviewed workbook and hands the text file to the utility under the
// operation lock; a lock held elsewhere and given up starts nothing.
TEST_P(TestPortingGestionale, Importazione) {
    Pagina p(Dir);
    ASSERT_NO_FATAL_FAILURE(Carica(p, {1}));
    ButtonAvviaEsportazioneClick(p.Dati, p.Stato);
    // The import starts from this workbook, so there is no point in going on without it.
    ASSERT_TRUE(QFileInfo::exists(NomeFileXlsTrasco(QStringLiteral("#OMN_ANA")))) << MessaggiGestionale().toStdString();

    const QString Utilita = QCoreApplication::applicationDirPath() + QStringLiteral("/zov_stub_trascodv");
    // Points the import to a small test program beside this one, which takes the utility's place
    // and records how it was called.
    ASSERT_TRUE(WriteRegString(HKEY_LOCAL_MACHINE, QLatin1String(ChiaveRegistroPorting), QStringLiteral("Utilita"), Utilita, false));
    const QString Drive = Dir.Percorso(QStringLiteral("lurvina/"));
    QDir().mkpath(Drive + QStringLiteral("Quib-Std"));
    ScriviFileTest(Drive + QStringLiteral("Quib-Std/ServerConfig.ini"), "[Instance]\r\n");
    const QString Log = Dir.Percorso(QStringLiteral("argomenti.log"));
    // The test program is steered through environment variables, which a child process inherits.
    // This one names the file where it writes its arguments.
    qputenv("ZOV_STUB_REGISTRO", QFile::encodeName(Log));
    // The answer to the question about the drive: "OK|" followed by the folder prepared above,
    // which must come back in the import's arguments.
    qputenv("ZOV_STUB_ESITO", QFile::encodeName(QStringLiteral("OK|") + Drive));
    qputenv("ZOV_STUB_CODICE", "0");
    qputenv("ZOV_STUB_ATTESA", "0");
    // The destructor runs on each way out of the test, a failed assertion included, so the
    // variables do not reach programs started by later tests.
    struct Pulizia {
        ~Pulizia() {
            for (const char* v : {"ZOV_STUB_REGISTRO", "ZOV_STUB_ESITO", "ZOV_STUB_CODICE", "ZOV_STUB_ATTESA"})
                qunsetenv(v);
        }
    } p2;

    // Another workstation holds the porting's lock: the wait is shown, giving up starts nothing.
    PrgConf.AppInfo.UserName = QStringLiteral("utenteB");
    // This program acts as utenteB on pcB and the peer below as utenteA on pcA, so that the lock
    // belongs to somebody else.
    PrgConf.AppInfo.NomeComputer = QStringLiteral("pcB");
    // The peer is given the same semaphore file and database, without which the two would not see
    // each other's locks.
    PrgConf.FileSemaforo.NomeFile = Dir.Percorso(QStringLiteral("semaforo.txt"));
    InterfacciaPronta = true;
    ASSERT_TRUE(InitLocks(NomeDatabase()));
    // Set right after the start has succeeded, so that any later failure still closes the locks in
    // Riordina.
    LocksAttivi = true;
    TAperture Aperture;
    {
        TLockPeer Altra({Parametri().Server, Parametri().Username, Parametri().Password, NomeDatabase()},
                        QStringLiteral("utenteA"), QStringLiteral("pcA"), PrgConf.FileSemaforo.NomeFile);
        ASSERT_EQ(Altra.Comando(QStringLiteral("init")), 1);
        // The peer must own the lock before the click, or the import would find it free and start.
        ASSERT_EQ(Altra.Comando(QStringLiteral("start tbl LOCK_TRASCO_DATI Porting anagrafica")), lrPreso);
        RisponditoreTest().Azzera();
        bool Attesa = false;
        // Queues the user's behaviour in the waiting window: give up and confirm.
        RisponditoreTest().AccodaAttesa<TTentativiLock>([&](TTentativiLock& t) {
            Attesa = true;
            // The "Si" is queued before Interrompi is called, so that it is ready when the
            // confirmation is asked.
            RisponditoreTest().AccodaRisultato(RispostaSi);
            EXPECT_TRUE(t.Interrompi(TTentativi::RisultatoAbort));
        });
        ButtonAvviaImportazioneClick(p.Dati, p.Stato);
        // Without this check, a waiting window that did not open would pass unnoticed, since the
        // expectations inside the function would not run.
        EXPECT_TRUE(Attesa);
        EXPECT_FALSE(QFileInfo::exists(Log));
        // The text file is missing as well, which shows that the lock is taken before the workbook
        // is converted, not just before the utility starts.
        EXPECT_FALSE(QFileInfo::exists(NomeFileTrasco(QStringLiteral("#OMN_ANA"))));
        EXPECT_FALSE(p.Dati.OperazioneInCorso);
        EXPECT_TRUE(p.Stato.SelezioneAbilitata);
        // The peer gives the lock back, so the second click finds it free.
        EXPECT_EQ(Altra.Comando(QStringLiteral("end tbl LOCK_TRASCO_DATI")), 1);
    }

    RisponditoreTest().Azzera();
    ButtonAvviaImportazioneClick(p.Dati, p.Stato);
    // The log has one line for each run, with the arguments separated by tabs.
    const QByteArray Righe = LeggiFileTest(Log);
    const QStringList Esecuzioni = QString::fromUtf8(Righe).split(u'\n', Qt::SkipEmptyParts);
    // Two runs are expected: the first asks for the drive, the second imports. The assertion is
    // fatal because both lines are indexed below.
    ASSERT_EQ(Esecuzioni.size(), 2) << Righe.toStdString() << MessaggiGestionale().toStdString();
    EXPECT_TRUE(Esecuzioni[0].startsWith(QLatin1String("/RetDriveITSProc")));
    const QStringList Import = Esecuzioni[1].split(u'\t');
    EXPECT_EQ(Import.value(0), QStringLiteral("/ImportAnagrafica"));
    EXPECT_TRUE(Import.contains(QStringLiteral("/PathFileAna=") + PrgConf.Dirs.Porting));
    EXPECT_TRUE(Import.contains(QStringLiteral("/DriveLurvina=") + Drive));
    // The test made just "Quib-Std", so this folder must have been created in the course of the
    // import.
    EXPECT_TRUE(QFileInfo(Drive + QStringLiteral("Quib-Std/Velmor_cmd")).isDir());
    // The text file the utility reads: the one subject of each table of ditta2, in its layout.
    const QList<QByteArray> Testo = LeggiFileTest(NomeFileTrasco(QStringLiteral("#OMN_ANA"))).split('\n');
    // Two subjects give three pieces, because the text after the last line break counts as an
    // empty one.
    ASSERT_EQ(Testo.size(), 3);
    // The tax code starts at offset 3 and is 16 characters wide: 11 digits and 5 spaces of
    // padding. A VAT number that is not padded would shift the fields after it.
    EXPECT_EQ(Testo[0].mid(3, 16), QByteArray("22222222222     "));
    EXPECT_FALSE(p.Dati.OperazioneInCorso);
    EXPECT_TRUE(p.Stato.SelezioneAbilitata);
    EXPECT_EQ(p.Stato.LabelInfo, QStringLiteral("Porting gestionale"));
    // The lock is given back.
    EXPECT_TRUE(StartLockOperazione(QStringLiteral("Lock_Trasco_Dati"), {}, false));
    // Releases the lock taken by the check just above, so that none is held when Riordina closes
    // the locks.
    EXPECT_TRUE(EndLockOperazione(QStringLiteral("Lock_Trasco_Dati")));
    // The utility's log was shown.
    EXPECT_EQ(Aperture.Percorsi.size(), 1);
}

// Tests written with TEST_P run only once they are instantiated; this does so for the database
// engines.
ZOV_SU_ENTRAMBI_I_MOTORI(TestPortingGestionale);

} // namespace
