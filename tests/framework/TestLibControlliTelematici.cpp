/*
 * Pins down how brace-delimited lines of text become control and index records, and which
 * addresses, file names and jar files are accepted along the way. The reading cases pass literal
 * lines to functions that fill a record owned by the caller and return false when the line cannot
 * be used. Some cases reuse one record on purpose, so that values left by an earlier read would
 * show up. Settings come from INI text loaded in memory. The folder case depends on the global
 * PrgConf and resets it before and after, while the jar case works on real files and on the
 * dialogs recorded by the test responder.
 */
#include "framework/LibControlliTelematici.h"
#include "framework/LibGlobals.h"
#include "tests/framework/FixtureFramework.h"

#include <gtest/gtest.h>

namespace {

TEST(ElencoControlli, ValiditaDelleRighe) {
    const QString buona = QStringLiteral("{\"CodiceFornitura\":\"RPF25\"}");
    struct TCaso {
        QStringList Righe;
        bool Valido;
    };
    // The check is strict at both ends of each line: a single blank before the opening brace or
    // after the closing one makes the whole list invalid, and so does one empty line after a good
    // one. A list with no lines at all is valid.
    const QList<TCaso> casi = {
        {{}, true},
        {{buona, buona}, true},
        {{buona, QString()}, false},               // an empty line
        {{QStringLiteral(" ") + buona}, false},    // indented
        {{buona + QStringLiteral(" ")}, false},    // a blank after the closing brace
        {{QStringLiteral("<html>404</html>")}, false},
    };
    for (const TCaso& c : casi)
        EXPECT_EQ(VerificaFileElenco(c.Righe), c.Valido) << c.Righe.join(u'|').toStdString();
}

TEST(ElencoControlli, RigaDelControlloConDueIndirizzi) {
    TRecordControllo c;
    // The first key is written in lower case, so key names must match without regard to case. The
    // comma inside the quoted description still ends the value, while the comma inside the square
    // brackets separates the two addresses.
    ASSERT_TRUE(LeggiRecordControllo(
        QStringLiteral("{\"codicefornitura\":\"RPF25\",\"Descrizione\":\"Redditi PF, quadri\",\"Link\":["
                       "\"https://agenzia.example/ctrl/a.jar\",\"https://agenzia.example/ctrl/b.jar\"],"
                       "\"MainControllo\":\"it.ctrl.Main\",\"MainDiagnostico\":\"it.ctrl.Diag\"}"),
        c));
    EXPECT_EQ(c.CodiceFornitura, QStringLiteral("RPF25"));
    EXPECT_EQ(c.Descrizione, QStringLiteral("Redditi PF")); // cut at the comma
    EXPECT_EQ(c.Link1, QStringLiteral("https://agenzia.example/ctrl/a.jar"));
    EXPECT_EQ(c.Link2, QStringLiteral("https://agenzia.example/ctrl/b.jar"));
    EXPECT_EQ(c.NomeFileJar1, QStringLiteral("a.jar"));
    EXPECT_EQ(c.NomeFileJar2, QStringLiteral("b.jar"));
    EXPECT_EQ(c.MainControllo, QStringLiteral("it.ctrl.Main"));
    EXPECT_EQ(c.MainDiagnostico, QStringLiteral("it.ctrl.Diag"));

    // A second address over plain http is lost.
    ASSERT_TRUE(LeggiRecordControllo(QStringLiteral("{CodiceFornitura:X,Descrizione:D,Link:[https://h/a.jar,"
                                                    "http://h/b.jar]}"),
                                     c));
    // The record still held b.jar from the first read, so the empty second link and file name also
    // prove that a new read clears the old values. This line has no quotes around keys or values
    // and is read all the same.
    EXPECT_EQ(c.Link1, QStringLiteral("https://h/a.jar"));
    EXPECT_TRUE(c.Link2.isEmpty());
    EXPECT_TRUE(c.NomeFileJar2.isEmpty());
}

TEST(ElencoControlli, RigheNonUtilizzabili) {
    // The first three lines each leave out one required field: the code, the description and the
    // link in turn. The last two have all three fields, but their address ends in ".." or in a
    // slash, which gives no usable file name.
    TRecordControllo c;
    for (const char* riga : {"{Descrizione:D,Link:https://h/a.jar}", "{CodiceFornitura:X,Link:https://h/a.jar}",
                             "{CodiceFornitura:X,Descrizione:D}",
                             // an address that names no plain file of the folder
                             "{CodiceFornitura:X,Descrizione:D,Link:https://h/..}",
                             "{CodiceFornitura:X,Descrizione:D,Link:https://h/}"})
        EXPECT_FALSE(LeggiRecordControllo(QString::fromLatin1(riga), c)) << riga;
    TRecordIndice i;
    EXPECT_FALSE(LeggiRecordIndice(QStringLiteral("{CodiceFornitura:X,DataPubblicazione:31/02/2025,"
                                                  "OraPubblicazione:10:00:00,Link:https://h/a.jar}"),
                                   i));
    // Here the date is good and only the publication time is absent, so the time is required too.
    EXPECT_FALSE(LeggiRecordIndice(QStringLiteral("{CodiceFornitura:X,DataPubblicazione:01022025,Link:https://h/a.jar}"), i));
}

TEST(IndiceControlli, DateEOra) {
    // Dates are day first and come out as year, month, day: "1/2/2025" is padded to 20250201, the
    // same result as the eight digits 01022025. A day that does not exist, such as 31 February,
    // gives an empty string, as empty input does.
    const std::pair<const char*, const char*> date[] = {
        {"1/2/2025", "20250201"}, {"01/02/2025", "20250201"}, {"01022025", "20250201"},
        {"31/02/2025", ""},       {"", ""},
    };
    for (const auto& [testo, atteso] : date)
        EXPECT_EQ(NormalizzaDataIndice(QString::fromLatin1(testo)), QString::fromLatin1(atteso)) << testo;

    TRecordIndice i;
    ASSERT_TRUE(LeggiRecordIndice(QStringLiteral("{\"CodiceFornitura\":\"RPF25\",\"DataPubblicazione\":\"1/2/2025\","
                                                 "\"OraPubblicazione\":\"10:30:15\",\"Versione\":\"10\","
                                                 "\"DataVersione\":\"28/01/2025\",\"Link\":\"https://h/a.jar\"}"),
                                  i));
    EXPECT_EQ(i.DataPubblicazione, QStringLiteral("20250201"));
    // The colons are dropped, so 10:30:15 becomes 103015, and the version date goes through the
    // same day-first conversion as the publication date.
    EXPECT_EQ(i.OraPubblicazione, QStringLiteral("103015"));
    EXPECT_EQ(i.DataVersione, QStringLiteral("20250128"));
    EXPECT_EQ(i.Versione, QStringLiteral("10"));
    EXPECT_EQ(i.NomeFileJar1, QStringLiteral("a.jar"));
}

TEST(IndiceControlli, RicercaSenzaMaiuscoleENienteDiUnAltroControllo) {
    const QStringList indice = {
        QStringLiteral("{CodiceFornitura:RPF25,DataPubblicazione:01022025,OraPubblicazione:100000,"
                       "Link:https://h/pf.jar,Versione:3}"),
        QStringLiteral("{CodiceFornitura:IVA25,DataPubblicazione:02022025,OraPubblicazione:110000,"
                       "Link:https://h/iva.jar,Versione:7}"),
    };
    TRecordIndice i;
    // The lower-case code must find the first line and stop there: version 3 belongs to RPF25,
    // version 7 to IVA25.
    ASSERT_TRUE(CercaRecordIndice(QStringLiteral("rpf25"), indice, i));
    EXPECT_EQ(i.Versione, QStringLiteral("3"));
    // Not in the index: the record says nothing, not what the last line read left in it.
    EXPECT_FALSE(CercaRecordIndice(QStringLiteral("SC25"), indice, i));
    EXPECT_TRUE(i.CodiceFornitura.isEmpty());
    EXPECT_TRUE(i.Versione.isEmpty());
    EXPECT_TRUE(i.DataPubblicazione.isEmpty());
}

TEST(GestioneControlli, CodiciEsclusiEImpronte) {
    TIniFile g;
    // Under ControlliDaEscludere the key names are what count: "rpf25" has an empty value and
    // "Sc25" an arbitrary one, yet both codes are excluded. The blanks around ABCDEF are there to
    // show that the fingerprint comes back trimmed.
    g.CaricaDaTesto(QStringLiteral("[Globale]\r\nLinkControlli=https://h/elenco.json\r\nLinkIndice=https://h/"
                                   "indice.json\r\n[ControlliDaEscludere]\r\nrpf25=\r\nSc25=qualsiasi\r\n"
                                   "[SHA256]\r\na.jar= ABCDEF \r\n"));
    EXPECT_EQ(LinkControlli(g), QStringLiteral("https://h/elenco.json"));
    EXPECT_EQ(LinkIndice(g), QStringLiteral("https://h/indice.json"));
    const QStringList esclusi = ControlliDaEscludere(g);
    EXPECT_TRUE(ControlloEscluso(QStringLiteral("RPF25"), esclusi));
    EXPECT_TRUE(ControlloEscluso(QStringLiteral("sc25"), esclusi));
    EXPECT_FALSE(ControlloEscluso(QStringLiteral("IVA25"), esclusi));
    // The file name is looked up without regard to case, and a jar with no entry gives an empty
    // string.
    EXPECT_EQ(SHA256Controllo(g, QStringLiteral("A.JAR")), QStringLiteral("ABCDEF"));
    EXPECT_TRUE(SHA256Controllo(g, QStringLiteral("b.jar")).isEmpty());
}

TEST(FileControlli, NomiECartella) {
    AzzeraPrgConf();
    // The folder carries its own trailing slash, and the expected paths contain exactly one.
    PrgConf.Dirs.ControlliTelematici = QStringLiteral("/dati/Controlli/");
    // The last part of the address gives the local name. Its extension is replaced by .txt, or
    // .txt is added when there is none.
    EXPECT_EQ(NomeFileElenco(QStringLiteral("https://h/a/elenco.json")), QStringLiteral("/dati/Controlli/elenco.txt"));
    EXPECT_EQ(NomeFileElenco(QStringLiteral("https://h/a/elenco")), QStringLiteral("/dati/Controlli/elenco.txt"));
    EXPECT_TRUE(NomeFileElenco(QStringLiteral("https://h/a/..")).isEmpty());
    EXPECT_EQ(PercorsoControllo(QStringLiteral("a.jar")), QStringLiteral("/dati/Controlli/a.jar"));
    // A name that would climb out of the folder gives an empty path instead of a cleaned-up one,
    // so callers have to check for empty.
    EXPECT_TRUE(PercorsoControllo(QStringLiteral("../a.jar")).isEmpty());
    EXPECT_TRUE(PercorsoControllo(QString()).isEmpty());
    EXPECT_EQ(NomiJar(QStringLiteral("a.jar;b.jar")), (QStringList{QStringLiteral("a.jar"), QStringLiteral("b.jar")}));
    EXPECT_EQ(NomiJar(QStringLiteral("a.jar")), QStringList{QStringLiteral("a.jar")});
    EXPECT_TRUE(NomiJar(QString()).isEmpty());
    // With no second jar no separator is written; otherwise NomiJar could not split the joined
    // text back into the same names.
    EXPECT_EQ(UnisciNomiJar(QStringLiteral("a.jar"), QString()), QStringLiteral("a.jar"));
    EXPECT_EQ(UnisciNomiJar(QStringLiteral("a.jar"), QStringLiteral("b.jar")), QStringLiteral("a.jar;b.jar"));
    AzzeraPrgConf();
}

TEST(FileControlli, JarValido) {
    TCartellaTest c;
    RisponditoreTest().Azzera();
    EXPECT_FALSE(CheckValidFileJar(c.Percorso(QStringLiteral("manca.jar"))));
    ScriviFile(c.Percorso(QStringLiteral("vuoto.jar")), QByteArray());
    EXPECT_FALSE(CheckValidFileJar(c.Percorso(QStringLiteral("vuoto.jar"))));
    // A missing or empty file is refused without a dialog. The one-byte file below is refused with
    // a dialog, which is why the recorder was cleared at the start and is counted here.
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty());
    ScriviFile(c.Percorso(QStringLiteral("uno.jar")), "P");
    EXPECT_FALSE(CheckValidFileJar(c.Percorso(QStringLiteral("uno.jar"))));
    ASSERT_EQ(RisponditoreTest().Dialoghi().size(), 1u);
    EXPECT_EQ(RisponditoreTest().Dialoghi()[0].Titolo, QStringLiteral("CheckValidFileJar"));
    // The length is given explicitly: four signature bytes, five letters and the closing zero make
    // 10. The HTML text below is longer than one byte but does not begin with the signature, so it
    // is refused.
    ScriviFile(c.Percorso(QStringLiteral("zip.jar")), QByteArray("PK\x03\x04resto", 10));
    EXPECT_TRUE(CheckValidFileJar(c.Percorso(QStringLiteral("zip.jar"))));
    ScriviFile(c.Percorso(QStringLiteral("html.jar")), "<html>");
    EXPECT_FALSE(CheckValidFileJar(c.Percorso(QStringLiteral("html.jar"))));
}

} // namespace
