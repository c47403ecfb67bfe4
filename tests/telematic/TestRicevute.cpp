// Receipt files: the header readers, the record lengths and header positions by supply code, the
// texts derived from the letters, and the windows "Stato invii" and "Dettaglio ricevute" over the
// fake Desktop Telematico folder.

#include "shell/LibMenuComune.h"
#include "telematic/LibAcquisizioneRicevute.h"
#include "telematic/LibRicevute.h"
#include "telematic/ServiziTelematico.h"
#include "tests/support/DatabaseTest.h"
#include "tests/support/TestSupport.h"
#include "tests/telematic/RicevuteTest.h"

#include <QLabel>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace test_ricevute {

using namespace ricevute_test;

class TestRicevute : public testing::Test {
protected:
    void SetUp() override {
        PrgConf.AppInfo.SiglaTel = QStringLiteral("RPF25");
        PrgConf.Impostazioni.SuDisco.PathDesktopTelematico.clear();
        RisponditoreTest().Azzera();
    }
    // The services a case registered would answer the next case, which counts on their absence.
    void TearDown() override {
        RipristinaServiziTelematico();
        PrgConf = Salvato;
    }

    QString File(const QString& Nome, const QByteArray& Dati) {
        const QString f = Cartella.Percorso(Nome);
        ScriviFileTest(f, Dati);
        return f;
    }
    // The rows of a list, "col0|col1|...", sorted (the file system gives no order).
    static QStringList Righe(const QTreeWidget* Lista) {
        QStringList r;
        for (int i = 0; i < Lista->topLevelItemCount(); ++i) {
            QStringList c;
            for (int k = 0; k < Lista->columnCount(); ++k)
                c << Lista->topLevelItem(i)->text(k);
            r << c.join(u'|');
        }
        r.sort();
        return r;
    }

    const TPrgConf Salvato = PrgConf;
    TCartellaTest Cartella;
};

// P at 18, RPF25 at 28, 20250715 at 39 and 1030 at 47 read as the lists show them; a file shorter
// than 2002 bytes reads empty fields; a file that cannot be opened is no empty receipt.
TEST_F(TestRicevute, LetturaIntestazione) {
    const struct {
        const char* Nome;
        QByteArray Dati;
        const char *DataOra, *Esito, *Codice, *Anno;
    } Casi[] = {
        {"accolta", Intestazione("f.tel") + Documento("R", "RSSMRA45C12F205C"), "15/07/2025-10:30", "ACCOLTO",
         "RPF25", "2025"},
        {"respinta", Intestazione("f.tel", "Z"), "15/07/2025-10:30", "RESPINTO", "RPF25", "2025"},
        {"lettera ignota", Intestazione("f.tel", "K", "SC250", "20240101"), "01/01/2024-10:30", "K", "SC250",
         "2024"},
        {"2002 byte", Intestazione("f.tel").left(2002), "15/07/2025-10:30", "ACCOLTO", "RPF25", "2025"},
        {"2001 byte", Intestazione("f.tel").left(2001), "", "", "", ""},
        {"vuota", {}, "", "", "", ""},
    };
    for (const auto& c : Casi) {
        SCOPED_TRACE(c.Nome);
        const QString f = File(QString::fromLatin1(c.Nome) + QStringLiteral(".rel"), c.Dati);
        QString DataOra, Esito, Codice, Anno;
        ASSERT_TRUE(LeggiDataOraEsitoRicevuta(f, DataOra, Esito));
        ASSERT_TRUE(LeggiCodiceFornituraRicevuta(f, Codice));
        ASSERT_TRUE(LeggiAnnoRicevuta(f, Anno));
        EXPECT_EQ(DataOra, QLatin1String(c.DataOra));
        EXPECT_EQ(Esito, QLatin1String(c.Esito));
        EXPECT_EQ(Codice, QLatin1String(c.Codice));
        EXPECT_EQ(Anno, QLatin1String(c.Anno));
    }
    QString DataOra = QStringLiteral("x"), Esito = QStringLiteral("x");
    EXPECT_FALSE(
        LeggiDataOraEsitoRicevuta(Cartella.Percorso(QStringLiteral("mancante.rel")), DataOra, Esito));
    EXPECT_TRUE(DataOra.isEmpty() && Esito.isEmpty());
    QString Errore;
    EXPECT_FALSE(LeggiIntestazioneRicevuta(Cartella.Percorso(), &Errore));
    EXPECT_FALSE(Errore.isEmpty());
}

// The record length by reader and program's code, and the header's positions of each variant
// (the other programs of the suite keep theirs).
TEST_F(TestRicevute, LunghezzeEVariantiPerCodice) {
    const struct {
        TLettoreRicevuta Lettore;
        const char* Codice;
        int Lunghezza;
    } Lunghezze[] = {
        {lrAcquisizione, "RPF25", 2502},  {lrAcquisizione, "F24A0", 2002},  {lrAcquisizione, "IRI12", 2002},
        {lrAcquisizione, "NSP00", 2002},  {lrAcquisizione, "I24A0", 2502},  {lrProdottoInvio, "I24A0", 2002},
        {lrProdottoInvio, "BIG00", 2002}, {lrProdottoInvio, "F24A0", 2502}, {lrProdottoInvio, "RPF25", 2502},
        {lrDettaglio, "NSP00", 2502},     {lrIntestazione, "RPF25", 2002},
    };
    for (const auto& c : Lunghezze)
        EXPECT_EQ(LunghezzaRecordRicevuta(c.Lettore, QLatin1String(c.Codice)), c.Lunghezza)
            << c.Lettore << ' ' << c.Codice;

    // The general header and the variants' header, each read by the programs' layouts.
    const QByteArray Generale = Intestazione("gen.tel");
    // The same with the bytes just outside the file name's 524-573 written: nothing of them is read.
    QByteArray Vicini = Generale;
    Vicini[522] = 'X';
    Vicini[573] = 'Y';
    const QByteArray Variante = RecordRicevuta({{1, 17, Protocollo},
                                                {18, 1, "P"},
                                                {28, 5, "IRI12"},
                                                {47, 8, "20240301"},
                                                {55, 4, "0915"},
                                                {69, 47, "iri.tel"}});
    const struct {
        const char* Sigla;
        const QByteArray& Record;
        const char *Nome, *DataInvio, *OraInvio, *DataRicevuta, *Anno;
        bool Registro;
    } Layout[] = {
        {"RPF25", Generale, "gen.tel", "15/07/2025", "10:30", "16/07/2025", "2025", true},
        {"RPF25", Vicini, "gen.tel", "15/07/2025", "10:30", "16/07/2025", "2025", true},
        {"IRI12", Variante, "iri.tel", "01/03/2024", "09:15", "01/03/2024", "2024", true},
        {"NSP00", Variante, "iri.tel", "01/03/2024", "09:15", "01/03/2024", "2024", true},
        {"F24A0", Variante, "", "01/03/2024", "", "01/03/2024", "2024", false},
        {"I24A0", Variante, "", "01/03/2024", "", "01/03/2024", "2024", false},
        {"BIG00", Variante, "", "01/03/2024", "", "01/03/2024", "2024", false},
    };
    for (const auto& c : Layout) {
        SCOPED_TRACE(c.Sigla);
        const TIntestazioneRicevuta h = IntestazioneRicevuta(c.Record, QLatin1String(c.Sigla));
        EXPECT_EQ(h.Protocollo, QString::fromLatin1(Protocollo));
        EXPECT_EQ(h.NomeFile, QLatin1String(c.Nome));
        EXPECT_EQ(h.DataInvio, QLatin1String(c.DataInvio));
        EXPECT_EQ(h.OraInvio, QLatin1String(c.OraInvio));
        EXPECT_EQ(h.DataRicevuta, QLatin1String(c.DataRicevuta));
        EXPECT_EQ(LayoutIntestazione(QLatin1String(c.Sigla)).Registro, c.Registro);
        PrgConf.AppInfo.SiglaTel = QLatin1String(c.Sigla);
        QString Anno;
        ASSERT_TRUE(LeggiAnnoRicevuta(File(QStringLiteral("r.rel"), c.Record), Anno));
        EXPECT_EQ(Anno, QLatin1String(c.Anno));
    }
    EXPECT_EQ(CodiceFornituraF24(QStringLiteral("I24A0")), QStringLiteral("F24A0"));
    EXPECT_EQ(CodiceFornituraF24(QStringLiteral("RPF25")), QString());
    EXPECT_EQ(EsitoDocumentoTesto(QStringLiteral("R")), QStringLiteral("DICHIARAZIONE ACCOLTA"));
    EXPECT_EQ(EsitoDocumentoTesto(QStringLiteral("Q")), QStringLiteral("DICHIARAZIONE RESPINTA"));
    EXPECT_EQ(EsitoDocumentoTesto(QStringLiteral("X")), QStringLiteral("X"));
    EXPECT_EQ(TestoProtocolloRicevuta(QString::fromLatin1(Protocollo), QStringLiteral("000012"), {},
                                      QStringLiteral("15/07/2025"), QStringLiteral("10:30")),
              QString::fromLatin1(Protocollo) + QStringLiteral(" - 000012  DEL: 15/07/2025-10:30"));
}

// "Stato invii" lists the ".rel" files of Desktop Telematico's receipts folder by their names in
// upper case, with outcome, code and date; folders and other files are left out. A double click
// opens the receipt's documents, only its whole records.
TEST_F(TestRicevute, StatoInviiEDettaglio) {
    TFormInvii Vuota;
    Vuota.FormShow();
    EXPECT_EQ(Vuota.AdvListView1->topLevelItemCount(), 0);
    EXPECT_TRUE(TestiDialoghi().isEmpty());

    InstallaDesktopTelematico(Cartella.Percorso(QStringLiteral("dt")),
                              Cartella.Percorso(QStringLiteral("dati")));
    const QString Ricevute = Cartella.Percorso(QStringLiteral("dt/documenti/ricevute")) + u'/';
    QDir().mkpath(Ricevute + QStringLiteral("x.rel"));
    QDir().mkpath(Cartella.Percorso(QStringLiteral("altrove")));
    ASSERT_TRUE(
        QFile::link(Cartella.Percorso(QStringLiteral("altrove")), Ricevute + QStringLiteral("y.rel")));
    ScriviFileTest(Ricevute + QStringLiteral("nota.txt"), "x");
    ScriviFileTest(Ricevute + QStringLiteral("vuota.rel"), {});
    const QByteArray Tre = Intestazione("1012_0007_ZOV.tel") + Documento("R", "RSSMRA45C12F205C") +
                           Documento("Q", "BNCLGU70A01F205X", "000002", "BIANCHI LUIGI") +
                           Documento("R", "VRDGNN80A01H501U", "000003", "VERDI GIANNI");
    ScriviFileTest(Ricevute + QStringLiteral("1012_0007_zov.rel"), Tre + QByteArray(1000, ' '));
    ScriviFileTest(Ricevute + QStringLiteral("Respinta.rel"), Intestazione("1012_0008_ZOV.tel", "Z"));

    TFormInvii f;
    f.FormShow();
    EXPECT_EQ(f.CartellaRicevute, Ricevute);
    EXPECT_EQ(f.CxHeader->text(), QStringLiteral("Stato invii"));
    EXPECT_EQ(Righe(f.AdvListView1),
              (QStringList{"1012_0007_ZOV.REL|ACCOLTO|RPF25|15/07/2025-10:30",
                           "RESPINTA.REL|RESPINTO|RPF25|15/07/2025-10:30", "VUOTA.REL|||"}));

    QStringList Dettaglio;
    RisponditoreTest().AccodaFinestra([&](QDialog& d) {
        auto* w = dynamic_cast<TFormDettaglioRicevute*>(&d);
        if (w && w->FormShow())
            Dettaglio = Righe(w->AdvListView1);
        return 0;
    });
    for (int i = 0; i < f.AdvListView1->topLevelItemCount(); ++i)
        if (f.AdvListView1->topLevelItem(i)->text(0) == QLatin1String("1012_0007_ZOV.REL"))
            f.AdvListView1->setCurrentItem(f.AdvListView1->topLevelItem(i));
    f.AdvListView1DblClick();
    EXPECT_EQ(Dettaglio,
              (QStringList{"BNCLGU70A01F205X|BIANCHI LUIGI" + QString(47, u' ') + "|DICHIARAZIONE RESPINTA",
                           "RSSMRA45C12F205C|ROSSI MARIO" + QString(49, u' ') + "|DICHIARAZIONE ACCOLTA",
                           "VRDGNN80A01H501U|VERDI GIANNI" + QString(48, u' ') + "|DICHIARAZIONE ACCOLTA"}));
}

// The command "Invii" opens the list; a receipt that disappeared before its detail is said so.
TEST_F(TestRicevute, ComandoEDettaglioIlleggibile) {
    RegistraServiziTelematico();
    bool Aperta = false;
    RisponditoreTest().AccodaFinestra([&](QDialog& d) {
        Aperta = dynamic_cast<TFormInvii*>(&d) != nullptr;
        return 0;
    });
    EseguiComandoMenuComune(9712);
    EXPECT_TRUE(Aperta);

    TFormDettaglioRicevute d(Cartella.Percorso(QStringLiteral("sparita.rel")));
    EXPECT_FALSE(d.FormShow());
    EXPECT_TRUE(TestiDialoghi().value(0).startsWith(QStringLiteral("Ricevuta non leggibile:")));
}

} // namespace test_ricevute
