#include "tests/support/ImportazioniTest.h"

#include "framework/LibDesktop.h"
#include "imports/ImportazioneContabilita.h"
#include "imports/ServiziImportazioni.h"
#include "platform/Cp1252.h"
#include "program/Y317Servizi.h"
#include "shell/LibStatoQuadri.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

const QString A = QStringLiteral("RSSMRA80A01H501U");
const QString B = QStringLiteral("VRDGPP85M10F205V");
const QString C = QStringLiteral("BNCLCU90E45L219J");
const QString D = QStringLiteral("NREDNC70A01F205D");
const QString E = QStringLiteral("GLLFNC75B02F205E");

class TestImportazioneContabilita : public ModelloImportazioni {
protected:
    void Metti(const QString& Nome, const QStringList& Righe) { File(Ombrisca + Nome, TestoAscii(Righe)); }
    QStringList Rimasti(const QString& Cartella) const {
        return QDir(Cartella).entryList(QDir::Files, QDir::Name);
    }
    QString Memo() const { return TestiDialoghi().join(u'\n'); }
};

// The folder after a start: imported files gone, a verified return's files left untouched in the
// folder and named with what to do, a failed file set aside and named with its cause, a VAT file
// without frontispiece left and listed.
TEST_P(TestImportazioneContabilita, CartellaDopoLAvvio) {
    Riga(3, {"key1", "cognome", "key20"}, {B, "VERDI", "X"});
    Riga(0, {"key1", "cogn_rag_s"}, {B, "VERDI"});
    Riga(3, {"key1", "cognome"}, {E, "GALLI"});
    Metti(A + ".ZOV", {"[3]", "key1=" + A, "cognome=rossi"});
    Metti(B + ".zov", {"[3]", "key1=" + B, "cognome=cambiato"});
    Metti(B + ".aun", {"[0]", "key1=" + B, "cogn_rag_s=cambiato"});
    Metti(B + ".au2", {"[500]", "key1=" + B, "cod_att_=1"});
    Metti(C + ".Zov", {"[3]", "key1=" + C, "[10]", "key1=" + C, "importo=1,2,3"});
    Metti(D + ".IVA", {"[3]", "key1=" + D, "[10]", "key1=" + D, "importo=5"});
    Metti(E + ".iva", {"[3]", "key1=" + E, "[10]", "key1=" + E, "importo=9"});

    RegistraServiziImportazioni();
    EXPECT_FALSE(ServiziProgramma().ImportazioneFromContabilita()) << "a file was not imported";
    RipristinaServiziProgramma();

    EXPECT_EQ(Rimasti(Ombrisca), (QStringList{D + ".IVA", B + ".au2", B + ".aun", B + ".zov"}));
    EXPECT_EQ(Rimasti(Ombrisca + "Non importati"), QStringList{C + ".Zov"});
    EXPECT_EQ(Valore(3, A, "cognome"), "ROSSI");
    EXPECT_EQ(Valore(3, B, "cognome"), "VERDI") << "a verified return is left alone";
    EXPECT_EQ(Valore(0, B, "cogn_rag_s"), "VERDI");
    EXPECT_EQ(NumeroRighe(500, B), 0);
    EXPECT_EQ(NumeroRighe(3, C), 0);
    EXPECT_EQ(NumeroRighe(3, D), 0);
    EXPECT_EQ(Valore(10, E, "importo"), "9");
    const QString m = Memo();
    EXPECT_TRUE(m.contains("I file/s indicati non sono stati importati per assenza del frontespizio\r\n\r\n" +
                           Ombrisca + D + ".IVA"))
        << m.toStdString();
    // Named where it now is, never where it was.
    EXPECT_TRUE(m.contains(Ombrisca + "Non importati/" + C + ".Zov")) << m.toStdString();
    EXPECT_FALSE(m.contains(Ombrisca + C + ".Zov")) << m.toStdString();
    EXPECT_TRUE(m.contains("1,2,3")) << m.toStdString();
    EXPECT_TRUE(m.contains(Ombrisca + B + ".zov\r\n    Dichiaranti importati: 0\r\n    Dichiaranti esclusi: 1\r\n"
                           "    Dichiarante " + B + ": verificata: togliere la spunta per importare"))
        << m.toStdString();
    EXPECT_TRUE(m.contains("File importati: 2\r\nFile lasciati nella cartella: 3")) << m.toStdString();
    EXPECT_EQ(RisponditoreTest().Dialoghi().size(), 1u) << "one message at the end";

    // The VAT file and the verified return's files stay and are listed again at the next start,
    // until the VAT file's taxpayer exists and the return's mark is taken away.
    RisponditoreTest().Azzera();
    EXPECT_FALSE(ImportazioneFromContabilita());
    EXPECT_TRUE(Memo().contains(D + ".IVA"));
    EXPECT_TRUE(Memo().contains(B + ".zov"));
    Riga(3, {"key1"}, {D});
    ASSERT_TRUE(SetDichiarazioneVerificata(B, false, true));
    RisponditoreTest().Azzera();
    EXPECT_TRUE(ImportazioneFromContabilita());
    EXPECT_TRUE(Rimasti(Ombrisca).isEmpty());
    EXPECT_EQ(Valore(10, D, "importo"), "5");
    EXPECT_EQ(Valore(3, B, "cognome"), "CAMBIATO");
    EXPECT_EQ(Valore(0, B, "cogn_rag_s"), "CAMBIATO");
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << Memo().toStdString();
}

TEST_P(TestImportazioneContabilita, SoloDichiarazioniOCartellaAssente) {
    Metti(A + ".zov", {"[3]", "key1=" + A});
    Metti(B + ".ZOV", {"[3]", "key1=" + B});
    EXPECT_TRUE(ImportazioneFromContabilita());
    EXPECT_TRUE(Rimasti(Ombrisca).isEmpty());
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << "no list without VAT files left";
    EXPECT_EQ(Valore(3, A, "key3"), "1") << "files in name order";
    EXPECT_EQ(Valore(3, B, "key3"), "2");

    Metti(C + ".zov", {"[3]", "key1=" + C});
    for (const QString& Cartella : {QString(), Cartella.Percorso("non-esiste/")}) {
        PrgConf.Dirs.Ombrisca = Cartella;
        EXPECT_TRUE(ImportazioneFromContabilita());
    }
    EXPECT_EQ(Rimasti(Ombrisca), QStringList{C + ".zov"});
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty());
}

// The land parcels left without their kind for IMU by the files imported are listed in the one
// message at the end, after the files not imported.
TEST_P(TestImportazioneContabilita, ITerreniSenzaTipoNelMessaggioFinale) {
    const QStringList Terreni = {"IMU non calcolata per i terreni di " + A + " senza un \"Tipo terreno\" valido:",
                                 "Terreno n. 1, comune F205: Indicare il \"Tipo terreno\" ai fini IMU."};
    SimulaTerreniSenzaTipo({{A, Terreni}});
    Metti(A + ".zov", {"[3]", "key1=" + A, "[50]", "key1=" + A, "key2=1", "reddito=200"});
    Metti(B + ".zov", {"[3]", "key1=" + B, "[50]", "key1=" + B, "key2=1", "reddito=100"});
    Metti(C + ".zov", {"[3]", "key1=" + C, "[10]", "key1=" + C, "importo=1,2,3"});
    EXPECT_FALSE(ImportazioneFromContabilita());
    EXPECT_EQ(TerreniChiesti, (QStringList{A, B}));
    ASSERT_EQ(RisponditoreTest().Dialoghi().size(), 1u) << Memo().toStdString();
    EXPECT_TRUE(Memo().endsWith(QStringLiteral("\r\n\r\n") + Terreni.join(QStringLiteral("\r\n")))) << Memo().toStdString();
    EXPECT_TRUE(Memo().indexOf(C) < Memo().indexOf(Terreni[0])) << Memo().toStdString();
}

// The file search takes the extension in any case, as the folders of Windows programs hold them.
TEST(TestRicercaFile, EstensioneInQualsiasiMaiuscolo) {
    TCartellaTest Cartella;
    for (const char* n : {"b.ZOV", "a.zov", "c.Zov", "d.zov.bak", "e.txt"})
        ScriviFileTest(Cartella.Percorso(QLatin1String(n)), "x");
    const QString c = Cartella.Percorso();
    EXPECT_EQ(FileDaImportare(c, "ZOV"), (QStringList{c + "/a.zov", c + "/b.ZOV", c + "/c.Zov"}));
    QStringList Lista = GetListaFile(c + "/*.ZOV");
    Lista.sort();
    EXPECT_EQ(Lista, (QStringList{c + "/a.zov", c + "/b.ZOV", c + "/c.Zov"}));
}

ZOV_SU_ENTRAMBI_I_MOTORI(TestImportazioneContabilita);

} // namespace
