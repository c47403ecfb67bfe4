#include "tests/support/FileTelematicoTest.h"
#include "tests/support/ImportazioneAvvioTest.h"
#include "tests/support/ImportazioniTest.h"
#include "tests/support/ListaLockTest.h"

#include "framework/LibProgressForm.h"
#include "imports/RipresaTelematico.h"
#include "shell/LibStatoQuadri.h"

#include <QLabel>

#include <QDir>
#include <gtest/gtest.h>

namespace {

const QString CFTel = QStringLiteral("RSSMRA80A01H501U");
const QString VERDITel = QStringLiteral("VRDGPP85M10F205V");

// The four maps: RS with a line whose column is no number and one past the table's columns.
const QByteArray MappaRS = "RS001001|3|AN\r\nRS001001|x|NP\r\nRS002001|4|NU\r\nRS003001|99|NU\r\ncorta\r\n";
const QByteArray MappaRF = "RF001001|2|AN\r\nRF002001|3|NU\r\n";
const QByteArray MappaRG = "RG001001|2|AN\r\n";
const QByteArray MappaRE = "RE001001|3|AN\r\nRE002001|4|NU\r\n";

TFrontespizioProva Rossi(const QString& CodFisc = CFTel) {
    return {CodFisc, QStringLiteral("ROSSI"), QStringLiteral("MARIO")};
}

class TestRipresaTelematico : public ModelloImportazioni {
protected:
    void Prepara() override {
        ASSERT_NO_FATAL_FAILURE(ModelloImportazioni::Prepara());
        // The model ships the maps in upper case; the import asks for them in lower case.
        ASSERT_NO_FATAL_FAILURE(MemorizzaMappa("ZOV-2025-RS.DEF", MappaRS));
        ASSERT_NO_FATAL_FAILURE(MemorizzaMappa("ZOV-2025-RG.DEF", MappaRG));
        ASSERT_NO_FATAL_FAILURE(MemorizzaMappa("ZOV-2025-RE.DEF", MappaRE));
        File(Temp + "ZOV-2025-RF.DEF", MappaRF);
    }
    void Metti(const QString& Nome, const QByteArray& Dati) { File(Morvelant + Nome, Dati); }
    QStringList Rimasti(const QString& Sotto = {}) const {
        return QDir(Morvelant + Sotto).entryList(QDir::Files, QDir::Name);
    }
    static QByteArray Dettaglio(const QString& CodFisc) {
        return RecordC(CodFisc, {{"RS001001", "ABC"}, {"RS001001", "+DEF"}, {"RS001001", "+GHI"},
                                 {"RS002001", "1500"}, {"RF001001", "111111"}, {"RE001001", "692000"}});
    }
};

TEST(TestRecordTelematico, CodiciECampiDelRecord) {
    const QByteArray r = RecordC(CFTel, {{"RS001001", "ABC"}, {"RF001001", "X"}, {"RS001001", "+DEF"},
                                      {"RS001001", "+GHI"}, {"RS00100", "NO"}});
    EXPECT_EQ(CercaCodiceNelRecord(r, "RS001001"), "ABCDEFGHI");
    EXPECT_EQ(CercaCodiceNelRecord(r, "RF001001"), "X");
    EXPECT_EQ(CercaCodiceNelRecord(r, "RG001001"), "");
    EXPECT_EQ(CampoRecord(RecordB({CFTel, "ROSSI", "MARIO", "00000000"}), 338, 8), "") << "all zeros is empty";
    EXPECT_EQ(CampoRecord(RecordB(Rossi()), 107, 24), "ROSSI");
    const TMappaDef m = LeggiMappaDef(MappaRS, "zov-2025-rs.def", 34);
    ASSERT_EQ(m.Voci.size(), 3);
    EXPECT_EQ(m.Voci[1].Codice, "RS002001");
    EXPECT_EQ(m.Errori, QStringList{"Errore nella riga con id: RS001001 nfile: zov-2025-rs.def riga: 2"});
}

// An employee's file: only the sections the maps cover come in; the one warning at start names,
// under each file, the sections it carried that were not brought in, and says that the file is
// gone. A file of mapped sections alone is not named.
TEST_P(TestRipresaTelematico, QuadriSenzaMappaDettiAllAvvio) {
    Metti("RPF_" + CFTel + ".ZOV",
          FileTelematicoProva(Rossi(), {RecordC(CFTel, {{"RC001003", "30000"}, {"RC001002", "1"}, {"RE001001", "692000"}}),
                                        RecordC(CFTel, {{"RP001001", "150"}, {"RN001001", "29999"}, {"RX001001", ""}})}));
    Metti("RPF_" + VERDITel + ".ZOV", FileTelematicoProva({VERDITel, "VERDI", "GIUSEPPE"}, {Dettaglio(VERDITel)}));
    EXPECT_TRUE(KRipresaAscii::ImportazioneFromContabilita()) << "both files were imported";
    EXPECT_EQ(RisponditoreTest().Dialoghi().size(), 3u) << "one warning at the end";
    EXPECT_TRUE(Rimasti().isEmpty());
    EXPECT_EQ(Valore(14, CFTel, "re001001"), "692000") << "the mapped section comes in";
    // After the fixture's map's own error, said for each file.
    ASSERT_FALSE(TestiDialoghi().isEmpty());
    EXPECT_EQ(TestiDialoghi().last(),
              QString{"Dai file telematici indicati sono stati importati solo i quadri RS, RF, RG, RE: gli altri "
                          "quadri non sono stati importati e i file sono stati eliminati.\r\n\r\n" +
                          Morvelant + "RPF_" + CFTel + ".ZOV\r\n    quadri non importati: RC, RN, RP"});
}

// A new taxpayer: frontispiece, registry and the first rows of the four sections.
TEST_P(TestRipresaTelematico, NuovoDichiarante) {
    Metti("RPF_" + CFTel + ".ZOV",
          FileTelematicoProva(Rossi(), {Dettaglio(CFTel), RecordC(CFTel, {{"RG001001", "RGVAL"}, {"RE002001", "250"}})}));
    EXPECT_TRUE(KRipresaAscii::ImportazioneFromContabilita());
    EXPECT_TRUE(Rimasti().isEmpty());
    EXPECT_EQ(Valore(3, CFTel, "key3"), "1");
    EXPECT_EQ(Valore(3, CFTel, "cognome"), "ROSSI");
    EXPECT_EQ(Valore(0, CFTel, "nome"), "MARIO");
    EXPECT_EQ(Valore(0, CFTel, "datanascit"), "15/01/1980");
    EXPECT_EQ(Valore(0, CFTel, "luogonasci"), "ROMA");
    EXPECT_EQ(Valore(0, CFTel, "prov_nasci"), "RM");
    EXPECT_EQ(Valore(98, CFTel, "cod_att_"), "692000") << "RE before RF";
    EXPECT_EQ(Valore(34, CFTel, "rs001001"), "ABCDEFGHI");
    EXPECT_EQ(Valore(34, CFTel, "rs002001"), "1500");
    EXPECT_EQ(Valore(34, CFTel, "key2"), "1");
    EXPECT_EQ(Valore(27, CFTel, "rf001001"), "111111") << "the map found in the temporary folder";
    EXPECT_EQ(Valore(32, CFTel, "rg001001"), "RGVAL");
    EXPECT_EQ(Valore(14, CFTel, "re002001"), "250");
    EXPECT_EQ(Valore(14, CFTel, "key3"), "1");
    EXPECT_EQ(ReadStatusSQ(CFTel).mid(33, 1), "C");
    EXPECT_EQ(TestiDialoghi(), QStringList{"Errore nella riga con id: RS001001 nfile: zov-2025-rs.def riga: 2"});
}

// The frontispiece's lock is held until the return is stored: the status write inside its
// transaction does not give it back.
TEST_P(TestRipresaTelematico, LockDelFrontespizioFinoAlSalvataggio) {
    Metti("RPF_" + CFTel + ".ZOV", FileTelematicoProva(Rossi(), {Dettaglio(CFTel)}));
    QList<bool> Bloccata;
    NotificaMainForm = [&](quint32, qint32, qint32) { Bloccata << TabellaBloccata(Tabella(3)); };
    const bool Ok = KRipresaAscii::ImportazioneFromContabilita();
    NotificaMainForm = nullptr;
    EXPECT_TRUE(Ok);
    EXPECT_EQ(Bloccata, QList<bool>{true});
    EXPECT_FALSE(TabellaBloccata(Tabella(3)));
    EXPECT_EQ(ReadStatusSQ(CFTel).mid(33, 1), "C");
}

// A known return: only its sections; a further return "_2" of the person; a verified one deleted
// untouched; an unknown date of birth leaves the registry's.
TEST_P(TestRipresaTelematico, DichiarantiGiaPresenti) {
    Riga(3, {"key1", "cognome", "statosq"}, {CFTel, "ROSSI ANTONIO", QString(100, 'V')});
    Riga(0, {"key1", "cogn_rag_s"}, {CFTel, "ROSSI ANTONIO"});
    Riga(3, {"key1", "key20"}, {VERDITel, "X"});
    const QString Bianchi = QStringLiteral("BNCLCU90E45L219J"); // a registry card without a return
    Riga(0, {"key1", "datanascit", "sesso"}, QVariantList{Bianchi, QDate(1970, 1, 1), "F"});
    Metti("RPF_" + CFTel + ".ZOV", FileTelematicoProva(Rossi(), {Dettaglio(CFTel)}));
    Metti("RPF_" + VERDITel + ".ZOV", FileTelematicoProva({VERDITel, "VERDI", "GIUSEPPE"}, {Dettaglio(VERDITel)}));
    Metti("RPF_" + Bianchi + ".ZOV", FileTelematicoProva({Bianchi, "BIANCHI", "LUCIA", "00000000", "ROMA", "RM", "M"}, {}));
    EXPECT_FALSE(KRipresaAscii::ImportazioneFromContabilita()) << "the verified return's file is not imported";
    EXPECT_EQ(Rimasti(), QStringList{"RPF_" + VERDITel + ".ZOV"}) << "it waits for the mark to be taken away";
    EXPECT_TRUE(TestiDialoghi().join(u'\n').contains("RPF_" + VERDITel + ".ZOV\r\n    Dichiarante " + VERDITel +
                                                      ": verificata: togliere la spunta per importare"))
        << TestiDialoghi().join(u'\n').toStdString();
    EXPECT_EQ(Valore(3, CFTel, "cognome"), "ROSSI ANTONIO") << "frontispiece kept";
    EXPECT_EQ(Valore(0, CFTel, "cogn_rag_s"), "ROSSI ANTONIO") << "registry kept";
    EXPECT_EQ(Valore(34, CFTel, "rs001001"), "ABCDEFGHI");
    EXPECT_EQ(ReadStatusSQ(CFTel).mid(33, 1), "C") << "status refreshed";
    EXPECT_EQ(NumeroRighe(34, VERDITel), 0) << "a verified return is not imported";
    EXPECT_EQ(Valore(0, Bianchi, "datanascit"), "01/01/1970");
    EXPECT_EQ(Valore(0, Bianchi, "sesso"), "M");
    EXPECT_EQ(Valore(3, Bianchi, "key3"), "1");

    ASSERT_TRUE(SetDichiarazioneVerificata(VERDITel, false, true));
    Metti("RPF_" + CFTel + "_2.ZOV", FileTelematicoProva(Rossi(), {RecordC(CFTel, {{"RS002001", "7"}})}));
    RisponditoreTest().Azzera();
    EXPECT_TRUE(KRipresaAscii::ImportazioneFromContabilita()) << TestiDialoghi().join(u'\n').toStdString();
    EXPECT_TRUE(Rimasti().isEmpty());
    EXPECT_EQ(NumeroRighe(34, VERDITel), 1) << "imported once its mark is taken away";
    EXPECT_EQ(Valore(34, CFTel + "_2", "rs002001"), "7") << "the further return's own rows";
    EXPECT_EQ(Valore(3, CFTel + "_2", "key3"), "2");
    EXPECT_EQ(NumeroRighe(34, CFTel), 1);
    EXPECT_EQ(Valore(34, CFTel, "rs002001"), "1500");
}

// Files that cannot be imported are set aside, named with their cause; nothing of them is written.
TEST_P(TestRipresaTelematico, FileMessiDaParte) {
    const QByteArray Buono = FileTelematicoProva(Rossi(), {Dettaglio(CFTel)});
    struct TCaso {
        const char* Nome;
        QByteArray Dati;
        const char* Causa;
    };
    const QList<TCaso> Casi = {
        {"lunghezza", Buono + "x", "Lunghezza record errata"},
        {"vuoto", {}, "non contiene record"},
        {"solo Z", RecordZ(), "record B"},
        {"C prima di B", RecordA() + Dettaglio(CFTel) + RecordB(Rossi()) + RecordZ(), "precede il record B"},
        {"codice del nome", FileTelematicoProva(Rossi(VERDITel), {Dettaglio(VERDITel)}), "non è quello dei record"},
        {"importo non numerico", FileTelematicoProva(Rossi(), {RecordC(CFTel, {{"RS002001", "MILLE"}})}), "MILLE"},
    };
    for (const TCaso& c : Casi) {
        SCOPED_TRACE(c.Nome);
        RisponditoreTest().Azzera();
        const QString Nome = "RPF_" + CFTel + ".ZOV";
        Metti(Nome, c.Dati);
        EXPECT_FALSE(KRipresaAscii::ImportazioneFromContabilita());
        EXPECT_TRUE(Rimasti().isEmpty());
        EXPECT_EQ(Rimasti("Non importati"), QStringList{Nome});
        EXPECT_TRUE(DialogoMostrato(Morvelant + "Non importati/" + Nome));
        EXPECT_FALSE(DialogoMostrato(Morvelant + Nome)) << "named where it was";
        EXPECT_TRUE(DialogoMostrato(QString::fromUtf8(c.Causa))) << TestiDialoghi().join(u'\n').toStdString();
        EXPECT_EQ(NumeroRighe(3, CFTel), 0);
        EXPECT_EQ(NumeroRighe(34, CFTel), 0);
        EXPECT_EQ(NumeroRighe(0, CFTel), 0);
    }
}

// The window of the import at start names the file at hand with its count and offers "Interrompi":
// answered "Fine" while the second of three files is imported, that one is imported whole and the
// third stays in the folder for the next start, named in the closing message.
TEST_P(TestRipresaTelematico, InterrompiLasciaIFileSeguentiAlProssimoAvvio) {
    const QString Bianchi = QStringLiteral("BNCLCU90E45L219J");
    const QStringList Codici{Bianchi, CFTel, VERDITel};
    for (const QString& c : Codici)
        Metti("RPF_" + c + ".ZOV", FileTelematicoProva({c, "COGNOME", "NOME"}, {Dettaglio(c)}));
    TSondaImportazioneAvvio Sonda([](const TProgressForm& f) { return f.LabelTitolo->text().startsWith("File 2 di 3"); },
                                  false);
    EXPECT_FALSE(KRipresaAscii::ImportazioneFromContabilita());
    ASSERT_TRUE(Sonda.Fermato);
    EXPECT_TRUE(Sonda.Interrompi);
    EXPECT_EQ(Sonda.Titoli, (QStringList{"File 1 di 3: RPF_" + Bianchi + ".ZOV", "File 2 di 3: RPF_" + CFTel + ".ZOV"}));
    EXPECT_EQ(Rimasti(), QStringList{"RPF_" + VERDITel + ".ZOV"});
    for (const QString& c : {Bianchi, CFTel})
        EXPECT_EQ(Valore(34, c, "rs001001"), "ABCDEFGHI") << c.toStdString();
    EXPECT_EQ(NumeroRighe(3, VERDITel), 0);
    EXPECT_TRUE(DialogoMostrato("Importazione interrotta: i file indicati restano nella cartella con i dati non ancora "
                                "importati, che saranno importati al prossimo avvio:\r\n\r\n" +
                                Morvelant + "RPF_" + VERDITel + ".ZOV"))
        << TestiDialoghi().join(u'\n').toStdString();
}

ZOV_SU_ENTRAMBI_I_MOTORI(TestRipresaTelematico);

} // namespace
