// The list of the lands and buildings that have continuations, on both engines: the main rows
// of the return only, once each; their continuations by element; the row the mask passes
// positioned on; the element chosen from either grid.

#include "documents/LibDBGridVariazImmobiliForm.h"

#include "database/definizioni/LibResUtils.h"
#include "documents/LibRintraccioImmobili.h"
#include "tests/support/TerreniTest.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QTableView>

namespace {

class TestVariazioniImmobili : public TTerreniTest {
protected:
    void Prepara() override {
        ASSERT_NO_FATAL_FAILURE(TTerreniTest::Prepara());
        RegistraServiziRintraccioImmobili();
        // Main rows 1 and 2 with continuations (3 and 5 of the first, 4 of the second), 6 without;
        // the further return holds a continuation of the same identifier, which is not ours.
        const struct {
            int Elemento;
            const char* Id;
            const char* Continua;
        } righe[] = {{1, "TE0000001", ""}, {2, "TE0000002", ""}, {5, "TE0000005", "TE0000001"},
                     {3, "TE0000003", "TE0000001"}, {4, "TE0000004", "TE0000002"}, {6, "TE0000006", ""}};
        for (const auto& r : righe)
            Terreno(Reale, r.Elemento, {{"idterreno", r.Id}, {"idcontinua", r.Continua}, {"foglio", "10"}});
        Terreno(Estesa, 1, {{"idterreno", "TE0000009"}, {"idcontinua", "TE0000006"}});
        RisponditoreTest().Azzera();
    }
    static QStringList Colonna(QTableView* Vista, int Colonna) {
        QStringList v;
        for (int r = 0; r < Vista->model()->rowCount(); ++r)
            v << Vista->model()->index(r, Colonna).data().toString();
        return v;
    }
    static QStringList Intestazioni(QTableView* Vista) {
        QStringList v;
        for (int c = 0; c < Vista->model()->columnCount(); ++c)
            v << Vista->model()->headerData(c, Qt::Horizontal).toString();
        return v;
    }
};

TEST_P(TestVariazioniImmobili, PrincipaliUnaVoltaEContinuazioniPerElemento) {
    TElencoVariazioniImmobili elenco(Reale, QStringLiteral("TE0000002"), Terreni(), IdResTerreni);
    EXPECT_EQ(elenco.ListaNomeCampi.join(u','), QStringLiteral("key2,idterreno,codicecomu,comuneloc_,foglio,numero,valoredom"));
    ASSERT_TRUE(elenco.LoadTreeListMaster()) << MessaggiMostrati();
    ASSERT_EQ(elenco.QMaster->RecordCount(), 2);
    // Opened from the continuation 4, whose main row the mask passes: positioned on that row.
    EXPECT_EQ(elenco.QMaster->RecNo(), 2);
    EXPECT_EQ(elenco.Caption, PrgConf.AppInfo.Titolo + QStringLiteral(" - Elenco terreni con continuazioni ") + Reale);
    elenco.AggiornaTreeListDetail(1);
    ASSERT_TRUE(elenco.QDetail);
    EXPECT_EQ(RigheQuery(QStringLiteral("select key2 from ") + Terreni() +
                         QStringLiteral(" where idcontinua = \"TE0000001\" and key1 = \"") + Reale + QStringLiteral("\" order by key2")),
              (QStringList{"3", "5"}));
    QStringList continuazioni;
    for (elenco.QDetail->First(); !elenco.QDetail->Eof(); elenco.QDetail->Next())
        continuazioni << elenco.QDetail->FieldByName(QStringLiteral("key2"))->AsString();
    EXPECT_EQ(continuazioni, (QStringList{"3", "5"}));
    EXPECT_EQ(elenco.Didascalia(QStringLiteral("KEY1")), QStringLiteral("Codice"));
    EXPECT_EQ(elenco.Didascalia(QStringLiteral("key2")), QStringLiteral("Elemento"));
    EXPECT_EQ(elenco.Didascalia(QStringLiteral("senza_descrizione")), QStringLiteral("Senza_descrizione"));

    // A definition without a detail list shows the same columns below.
    SetViewListaRes(IdResTerreni, QStringLiteral("key2,idterreno,foglio"), 0, {}, {});
    TElencoVariazioniImmobili senzaDetail(Reale, {}, Terreni(), IdResTerreni);
    EXPECT_EQ(senzaDetail.ListaNomeCampiDetail, senzaDetail.ListaNomeCampi);
    EXPECT_EQ(senzaDetail.ListaNomeCampi.join(u','), QStringLiteral("key2,idterreno,foglio"));
}

TEST_P(TestVariazioniImmobili, LaFinestraRestituisceLElementoScelto) {
    int elemento = 0;
    RisponditoreTest().AccodaFinestra([&](QDialog& D) {
        auto& f = dynamic_cast<TElencoVariazioniImmobiliForm&>(D);
        EXPECT_EQ(Colonna(f.TableViewMaster(), 0), (QStringList{"1", "2"}));
        EXPECT_EQ(Intestazioni(f.TableViewMaster()).first(), QStringLiteral("Elemento"));
        EXPECT_EQ(f.TableViewMaster()->currentIndex().row(), 0);
        EXPECT_EQ(Colonna(f.TableViewDetail(), 0), (QStringList{"3", "5"}));
        // Another main row shows its own continuations.
        f.TableViewMaster()->selectRow(1);
        EXPECT_EQ(Colonna(f.TableViewDetail(), 0), QStringList{"4"});
        f.TableViewMaster()->selectRow(0);
        f.ScegliRiga(f.TableViewDetail(), 1);
        return f.result();
    });
    ASSERT_TRUE(OpenElencoVariazioniImmobiliForm(Reale, QStringLiteral("TE0000001"), Terreni(), elemento, IdResTerreni))
        << MessaggiMostrati();
    EXPECT_EQ(elemento, 5);

    // "Annulla": no choice.
    RisponditoreTest().AccodaFinestra([](QDialog&) { return 2; });
    EXPECT_FALSE(OpenElencoVariazioniImmobiliForm(Reale, {}, Terreni(), elemento, IdResTerreni));
}

TEST_P(TestVariazioniImmobili, SenzaContinuazioniTabellaVuota) {
    int elemento = 0;
    EXPECT_FALSE(OpenElencoVariazioniImmobiliForm(QStringLiteral("BNCLRA90C03L219Y"), {}, Terreni(), elemento, IdResTerreni));
    EXPECT_EQ(TestiDialoghi(), QStringList{QStringLiteral("Tabella vuota")});
    EXPECT_TRUE(RisponditoreTest().FinestreMostrate().isEmpty());
    // A table that is neither of the two property tables.
    RisponditoreTest().Azzera();
    EXPECT_FALSE(OpenElencoVariazioniImmobiliForm(Reale, {}, Terreni(), elemento, 17));
    EXPECT_EQ(TestiDialoghi(), QStringList{QStringLiteral("IdRes Fabbricati o Terreni non trovata: 17")});
}

ZOV_SU_ENTRAMBI_I_MOTORI(TestVariazioniImmobili);

} // namespace
