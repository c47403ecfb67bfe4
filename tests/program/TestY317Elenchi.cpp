// The program's three lists: the IRPEF quotas of the current return's land, and the balances and
// the advance payments of every return, shown in the browse grid, on both engines.

#include "database/sessione/LibDB.h"
#include "masks/LibFinestraDBGrid.h"
#include "program/Y317Elenchi.h"
#include "program/Y317Prg.h"
#include "computation/ServiziCalcolo.h"
#include "program/Y317Servizi.h"
#include "sections/AddizionaleComunale.h"
#include "sections/ServiziQuadri.h"
#include "tests/support/ProgrammaTest.h"
#include "tests/support/QuadriTest.h"

#include <QAbstractItemModel>
#include <QDialog>
#include <QTableView>
#include <gtest/gtest.h>

namespace {

// What a grid window showed.
struct TGrigliaMostrata {
    QString Caption;
    QStringList Didascalie;
    QList<int> Larghezze;
    QStringList Righe; // cells joined by '|'
};

// The next grid window is read into Griglia and closed.
void LeggiGriglia(TGrigliaMostrata& Griglia) {
    RisponditoreTest().AccodaFinestra([&Griglia](QDialog& d) {
        auto& f = dynamic_cast<TFinestraDBGrid&>(d);
        Griglia.Caption = f.Form().Caption;
        for (const TColonnaGriglia& c : f.Form().Colonne()) {
            Griglia.Didascalie << c.Caption;
            Griglia.Larghezze << c.Larghezza;
        }
        const QAbstractItemModel* m = f.TableView->model();
        for (int r = 0; r < m->rowCount(); ++r) {
            QStringList celle;
            for (int c = 0; c < m->columnCount(); ++c)
                celle << m->data(m->index(r, c)).toString();
            Griglia.Righe << celle.join(u'|');
        }
        return 0;
    });
}

class TestElenchiProgramma : public TProgrammaTest {
protected:
    void LeggiGriglia() { ::LeggiGriglia(Griglia); }
    // The land table the builder makes: the 18 columns of the list, rows of the return Key1 with
    // their element numbers.
    static void TabellaTerreni(const QList<std::pair<QString, int>>& Righe) {
        TUniDB::TListaCampiDef campi{{QStringLiteral("key1"), TUniDB::tcText, 20}};
        for (const QString& c : ColonneTerreni)
            campi.append({c, c == QStringLiteral("key2") ? TUniDB::tcInteger : TUniDB::tcText, 10});
        ASSERT_TRUE(UniDB->CreaTabella(QStringLiteral("#terreniirpef"), campi));
        for (const auto& [key1, key2] : Righe)
            ASSERT_TRUE(EseguiSQL(QStringLiteral("insert into #terreniirpef (key1, key2, titolo) values (") +
                                  Letterale(key1) + u',' + QString::number(key2) + QStringLiteral(", \"t") +
                                  QString::number(key2) + QStringLiteral("\")")));
    }

    TGrigliaMostrata Griglia;
    static inline const QStringList ColonneTerreni = {
        "key2",       "valoredom",   "titolo",    "valoreagr",   "ggpossesso", "possesso",
        "canonefitt", "condizione",  "continuaz", "esenteimu",   "coltivdir",  "quotadom",
        "quotacan",   "quotadomiap", "quotaagr",  "quotaagriap", "domnonsogg", "agrnonsogg"};
};

ZOV_SU_ENTRAMBI_I_MOTORI(TestElenchiProgramma);

} // namespace

// Section-tree entry 110: the builder makes the land table, the list shows the current return's
// rows by element, every column 13 wide, and the table is dropped afterwards.
TEST_P(TestElenchiProgramma, ElencoTerreniDellaDichiarazioneCorrente) {
    AzioniServizi[QStringLiteral("GeneraTabellaImmobiliIrpef")] = [] {
        TabellaTerreni({{Estesa, 3}, {CodFisc, 1}, {Estesa, 1}, {CodFisc, 2}, {Estesa, 2}});
    };
    LeggiGriglia();
    OpenMaskByNumber(110);
    EXPECT_EQ(Chiamate, QStringList{QStringLiteral("GeneraTabellaImmobiliIrpef(0, #terreniirpef)")});
    EXPECT_EQ(Griglia.Caption, QStringLiteral("Riepilogo"));
    ASSERT_EQ(Griglia.Didascalie.size(), 18);
    EXPECT_EQ(Griglia.Didascalie.first(), QStringLiteral("Elemento"));
    EXPECT_EQ(Griglia.Didascalie.last(), QStringLiteral("Quota agrario non soggetta"));
    EXPECT_EQ(Griglia.Larghezze, QList<int>(18, 13));
    QStringList elementi;
    for (const QString& r : Griglia.Righe)
        elementi << r.section(u'|', 0, 0) + u'|' + r.section(u'|', 2, 2);
    EXPECT_EQ(elementi, QStringList({"1|t1", "2|t2", "3|t3"}));
    EXPECT_FALSE(UniDB->EsisteTabella(QStringLiteral("#terreniirpef"), false));

    // A table without rows of the return: the grid says it is empty.
    RisponditoreTest().Azzera();
    Chiamate.clear();
    AzioniServizi[QStringLiteral("GeneraTabellaImmobiliIrpef")] = [] { TabellaTerreni({{CodFisc, 1}}); };
    OpenMaskByNumber(110);
    EXPECT_EQ(TestiDialoghi(), QStringList{QStringLiteral("Tabella vuota")});
    EXPECT_FALSE(UniDB->EsisteTabella(QStringLiteral("#terreniirpef"), false));

    // A table that could not be built: no query, no window.
    RisponditoreTest().Azzera();
    AzioniServizi.clear();
    EsitiServizi[QStringLiteral("GeneraTabellaImmobiliIrpef")] = false;
    {
        TRegistroSQL registro;
        OpenMaskByNumber(111);
        EXPECT_TRUE(registro.Testi.isEmpty());
    }
    EXPECT_EQ(Chiamate.last(), QStringLiteral("GeneraTabellaImmobiliIrpef(1, #fabbricatiirpef)"));
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty());
    EXPECT_TRUE(RisponditoreTest().FinestreMostrate().isEmpty());
}

// A return key with quotes is a value: the list shows that return's rows only.
TEST_P(TestElenchiProgramma, ChiaveConVirgoletteEUnValore) {
    const QString ostile = QStringLiteral("x\" or \"1\"=\"1");
    AzioniServizi[QStringLiteral("GeneraTabellaImmobiliIrpef")] = [&] { TabellaTerreni({{ostile, 4}, {Estesa, 1}, {CodFisc, 2}}); };
    PrgConf.CurrDich.CodFiscEsteso = ostile;
    LeggiGriglia();
    OpenMaskByNumber(110);
    ASSERT_EQ(Griglia.Righe.size(), 1);
    EXPECT_TRUE(Griglia.Righe[0].startsWith(QStringLiteral("4|")));
}

// Columns and captions that do not pair up show nothing.
TEST_P(TestElenchiProgramma, ColonneEDidascalieDiversiNonMostranoNulla) {
    TabellaTerreni({{Estesa, 1}});
    QStringList didascalie(17, QStringLiteral("x"));
    TRegistroSQL registro;
    ApriElencoImmobiliIrpef(QStringLiteral("#terreniirpef"), ColonneTerreni, didascalie);
    ApriElencoImmobiliIrpef(QString(), ColonneTerreni, didascalie << QStringLiteral("x"));
    ApriElencoImmobiliIrpef(QStringLiteral("#terreniirpef"), {}, {});
    EXPECT_TRUE(registro.Testi.isEmpty());
    EXPECT_TRUE(RisponditoreTest().FinestreMostrate().isEmpty());
}

// Every return by surname without regard to case, with empty cells where it has no Debiti row;
// no window at all without returns.
TEST_P(TestElenchiProgramma, RiepilogoAccontiDiOgniDichiarazione) {
    ASSERT_TRUE(EseguiSQL(QStringLiteral("delete from ") + Tabella(3)));
    const struct {
        const char* Key1;
        const char* Cognome;
        const char* Irpef1;
    } dichiarazioni[] = {{"BNCLCU90E45L219J", "bianchi", "120"}, {"RSSMRA80A01H501U", "Rossi", nullptr},
                         {"BTALRA70A41F205Z", "Abate", "75"}};
    for (const auto& d : dichiarazioni) {
        Riga(3, {QStringLiteral("key1"), QStringLiteral("cognome"), QStringLiteral("nome")},
             {QLatin1String(d.Key1), QLatin1String(d.Cognome), QStringLiteral("N")});
        if (d.Irpef1)
            Riga(IdResDebiti, {QStringLiteral("key1"), QStringLiteral("x1irpef")},
                 {QLatin1String(d.Key1), QString::fromLatin1(d.Irpef1).toInt()});
    }
    LeggiGriglia();
    Evento(MSG_ON_MENU, 301);
    // The grid writes every caption with one capital letter.
    EXPECT_EQ(Griglia.Caption, QStringLiteral("Riepilogo acconti"));
    EXPECT_EQ(Griglia.Didascalie,
              QStringList({"Codice fiscale", "Cognome", "Nome", "Irpef 1°", "Irpef 2°", "Add.com.", "Ivs 1°", "Ivs 2°",
                           "Gest. sep. 1°", "Gest. sep. 2°", "Lm 1°", "Lm 2°", "Cedolare 1°", "Cedolare 2°"}));
    ASSERT_EQ(Griglia.Righe.size(), 3);
    EXPECT_TRUE(Griglia.Righe[0].startsWith(QStringLiteral("BTALRA70A41F205Z|Abate|N|75")));
    EXPECT_TRUE(Griglia.Righe[1].startsWith(QStringLiteral("BNCLCU90E45L219J|bianchi|N|120")));
    EXPECT_EQ(Griglia.Righe[2], QStringLiteral("RSSMRA80A01H501U|Rossi|N") + QString(11, u'|'));

    ASSERT_TRUE(EseguiSQL(QStringLiteral("delete from ") + Tabella(3)));
    RisponditoreTest().Azzera();
    Evento(MSG_ON_MENU, 301);
    Evento(MSG_ON_MENU, 1301);
    EXPECT_TRUE(RisponditoreTest().FinestreMostrate().isEmpty());
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty());
}

// The balances list on the shipped model: "Ricalcolo" of a new return (frontispiece, RC and RP
// rows only, RN and RV never opened) computes RN and RV and writes their balances where the list
// reads them; the list is reached from its ribbon command.
class TestSaldiPrincipali : public TQuadriTest {
protected:
    void Prepara() override {
        ASSERT_NO_FATAL_FAILURE(TQuadriTest::Prepara());
        ASSERT_TRUE(InstallaTabelleImmobili()) << MessaggiMostrati();
        RegistraServiziCalcolo();
        RegistraServiziQuadri();
        ASSERT_NO_FATAL_FAILURE(CaricaTabellaSpedita(QLatin1String(TabellaAddizionaliComunali)));
        ASSERT_NO_FATAL_FAILURE(CaricaTabellaSpedita(QLatin1String(TabellaScaglioniComunali)));
        ASSERT_NO_FATAL_FAILURE(InserisciAltriDati(Reale, {{"cod_region", "10"}, {"codcom3112", "F205"},
                                                           {"com0101ac", "F205"}}));
        // Employment income of 30000 for the whole year, nothing withheld.
        ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResRC, {{"key2", "1"}, {"rc001001", "2"}, {"rc001002", "1"},
                                                        {"rc001003", "30000"}, {"rc005002", "30000"},
                                                        {"rc006001", "365"}}));
        ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResRP, {{"key2", "1"}, {"e1_sp", "1000"}}));
        // The person's other return has a list row of its own.
        ASSERT_NO_FATAL_FAILURE(InserisciFrontespizio(Estesa, {{"cognome", "ROSSI"}, {"nome", "MARIO"}}));
        RisponditoreTest().Azzera();
    }
    void Riordina() override {
        RipristinaServiziProgramma();
        TQuadriTest::Riordina();
    }
    static bool RigaPresente(int IdRes) {
        return !RigheQuery("select key1 from " + Tabella(IdRes) + " where key1 = " + Letterale(QStringLiteral("RSSMRA45C12F205C")))
                    .isEmpty();
    }

    static constexpr int IdResRC = 7, IdResRP = 11, IdResRV = 17, IdResRN = 19;
    TGrigliaMostrata Griglia;
};

ZOV_SU_ENTRAMBI_I_MOTORI(TestSaldiPrincipali);

TEST_P(TestSaldiPrincipali, RicalcoloScriveISaldiCheLaListaMostra) {
    ASSERT_FALSE(RigaPresente(IdResRN));
    ASSERT_FALSE(RigaPresente(IdResRV));
    EXPECT_TRUE(RicalcoloGenerale()) << MessaggiMostrati();
    ASSERT_TRUE(RigaPresente(IdResRN)) << "RN computed without being opened";
    ASSERT_TRUE(RigaPresente(IdResRV)) << "RV computed without being opened";
    const double lorda = ValoreRiga(IdResRN, Reale, 150), debito = ValoreRiga(IdResRN, Reale, 202);
    const double regionale = ValoreRiga(IdResRV, Reale, 110), comunale = ValoreRiga(IdResRV, Reale, 121);
    EXPECT_EQ(lorda, 7140);
    EXPECT_GT(debito, 0);
    EXPECT_GT(regionale, 0);
    EXPECT_GT(comunale, 0);

    // The ribbon's "Saldi principali" button sends its command to the program.
    LeggiGriglia(Griglia);
    THandleEventParams parametri{};
    OnProgramEvent(MSG_ON_MENU, 1301, 0, parametri);
    EXPECT_TRUE(Griglia.Caption.endsWith(QStringLiteral("Riepilogo saldi principali"))) << Griglia.Caption.toStdString();
    EXPECT_EQ(Griglia.Didascalie, QStringList({"Codice fiscale", "Cognome", "Nome", "Irpef", "Add.regionale",
                                               "Add.comunale", "Ivs", "Gest.separata"}));
    ASSERT_EQ(Griglia.Righe.size(), 2);
    // The two returns of the same person differ by their codes.
    const QStringList riga =
        Griglia.Righe.filter(Reale + QStringLiteral("|ROSSI|MARIO|") + QString::number(debito)).value(0).split(u'|');
    ASSERT_EQ(riga.size(), 8) << Griglia.Righe.join(u'\n').toStdString();
    EXPECT_EQ(riga[3].toDouble(), debito);
    EXPECT_EQ(riga[4].toDouble(), regionale);
    EXPECT_EQ(riga[5].toDouble(), comunale);
    // The other return, never recomputed, has no balances.
    EXPECT_TRUE(Griglia.Righe.contains(Estesa + QStringLiteral("|ROSSI|MARIO|||||"))) << Griglia.Righe.join(u'\n').toStdString();
}
