// What the property masks share, on both engines: new identifiers never met in the return this
// year or last, the renewal of a duplicated one, the choice of a main parcel and the checks of
// its field, the delete of a main parcel with continuations, and last year's IMU recoveries.

#include "imu/icifabbr.h"

#include "database/sessione/LibDB.h"
#include "database/sessione/LibDBValori.h"
#include "imu/ServiziImu.h"
#include "imu/iciterreni.h"
#include "masks/LibFinestraDBGrid.h"
#include "shell/LibServiziEsterni.h"
#include "masks/LibMaskFormCampi.h"
#include "program/Y317Prg.h"
#include "tests/support/TerreniTest.h"

#include <QRegularExpression>

#include <QSet>

using namespace CampiTerreni;

class TestIciFabbr : public TTerreniTest {
protected:
    static QString Terreni2024() { return NomeTabellaImmobiliPrecedente(TabellaTerreni()); }
    static QString Testo(const QString& Key1, int Elemento, const QString& Colonna) {
        return Valore(Key1, Elemento, Colonna).toString().trimmed();
    }
    // The next grid "Elenco": the values of its first two columns, and the row whose key2 is
    // Scelta confirmed (none: closed without a choice).
    static void Griglia(QList<QStringList>& Mostrate, const QString& Scelta) {
        RisponditoreTest().AccodaFinestra([&Mostrate, Scelta](QDialog& d) {
            auto& f = dynamic_cast<TFinestraDBGrid&>(d);
            TDataSet* q = f.Form().DataSet();
            for (q->First(); !q->Eof(); q->Next())
                Mostrate << QStringList{q->Fields(0)->AsString().trimmed(), q->Fields(1)->AsString().trimmed()};
            if (Scelta.isEmpty())
                return int(QDialog::Rejected);
            f.Form().LocateValue(QStringLiteral("key2"), Scelta);
            return int(QDialog::Accepted);
        });
    }
};

TEST_P(TestIciFabbr, NewIdentifiersAreNeverOnesOfTheReturnThisYearOrLast) {
    QSet<QString> memorizzati;
    for (int i = 1; i <= 30; ++i) {
        const QString id = QStringLiteral("TE%1").arg(i * 7919 % 10000000, 7, 10, QLatin1Char('0')).replace(u'9', u'8');
        memorizzati.insert(id);
        Terreno(Reale, i, {{"idterreno", id}}, i % 2 ? Terreni() : Terreni2024());
    }
    QSet<QString> nuovi;
    for (int i = 0; i < 1000; ++i) {
        const QString id = NuovoIdImmobile(TabellaTerreni(), Reale);
        ASSERT_TRUE(QRegularExpression(QStringLiteral("^TE[0-8]{7}$")).match(id).hasMatch()) << id.toStdString();
        EXPECT_FALSE(memorizzati.contains(id));
        nuovi.insert(id);
    }
    EXPECT_EQ(nuovi.size(), 1000);
    EXPECT_EQ(ContaIdUnivoco(*memorizzati.cbegin(), false, Estesa), 0);
}

// A duplicated parcel gets a new identifier where its source keeps the old one; copied into
// another return, where the identifier is new, it keeps it.
TEST_P(TestIciFabbr, ADuplicateInTheSameReturnGetsANewIdentifier) {
    ASSERT_NO_FATAL_FAILURE(InserisciFrontespizio(Estesa, {{"cognome", "ROSSI"}, {"nome", "MARIO"}}));
    Terreno(Reale, 1, {{"idterreno", "TE1111111"}, {"codicecomu", "F205"}, {"soggirpef", "X"}, {"titolo", "1"},
                       {"valoredom", "100"}, {"ggpossesso", "365"}, {"possesso", "100"}});
    const auto griglia = ServiziEsterni().ViewDBGridFormBySQLDefWidth;
    ServiziEsterni().ViewDBGridFormBySQLDefWidth = [this](const TGrigliaSelezione&, QString& Scelta) {
        Scelta = Estesa;
        return true;
    };
    RisponditoreTest().AccodaRisultato(RispostaSi);
    RisponditoreTest().AccodaRisultato(RispostaNo);
    EXPECT_TRUE(Apri([](TMaskForm& F, TVistaMaskFormTest& V) {
        F.Duplica();
        V.DigitaSelezione(QStringLiteral("1"));
        F.Duplica();
    }));
    ServiziEsterni().ViewDBGridFormBySQLDefWidth = griglia;
    EXPECT_EQ(Testo(Reale, 1, QStringLiteral("idterreno")), QStringLiteral("TE1111111"));
    const QString copia = Testo(Reale, 2, QStringLiteral("idterreno"));
    EXPECT_TRUE(copia.startsWith(QStringLiteral("TE")) && copia != QStringLiteral("TE1111111")) << copia.toStdString();
    EXPECT_EQ(ContaIdUnivoco(copia, false, Reale), 1);
    EXPECT_EQ(Testo(Estesa, 1, QStringLiteral("idterreno")), QStringLiteral("TE1111111"));
}

// The list offers the return's main parcels but the one edited; the chosen one's values come
// over, the identifier stays, "NO" to the IMU question empties the flag, and the label names the
// main parcel's element. A typed identifier is refused.
TEST_P(TestIciFabbr, AContinuationIsChosenFromTheListOnly) {
    Terreno(Reale, 1, {{"idterreno", "TE1111111"}, {"idcontinua", "TE3333333"}, {"continuaz", "X"}});
    Terreno(Reale, 2, {{"idterreno", "TE2222222"}, {"codicecomu", "H501"}, {"soggici", "X"}});
    Terreno(Reale, 3, {{"idterreno", "TE3333333"}, {"codicecomu", "F205"}, {"valoredom", "120,5"},
                       {"soggici", "X"}, {"foglio", "12"}});
    Terreno(Estesa, 1, {{"idterreno", "TE4444444"}});
    QList<QStringList> mostrate;
    Griglia(mostrate, QStringLiteral("3"));
    RisponditoreTest().AccodaRisultato(RispostaSi);
    RisponditoreTest().AccodaRisultato(RispostaNo);
    EXPECT_TRUE(Apri([&](TMaskForm& F, TVistaMaskFormTest& V) {
        V.DigitaSelezione(QStringLiteral("2"));
        ASSERT_TRUE(V.ImpostaFocus(cmCampo, GetMaskObj(Principale)));
        F.DoHandleEvent(MSG_ON_CLICK_EDIT_BUTTON, Principale, 0);
        EXPECT_EQ(GetMaskString(Principale), QStringLiteral("TE3333333"));
        EXPECT_EQ(GetMaskString(Identificativo), QStringLiteral("TE2222222"));
        EXPECT_EQ(GetMaskString(Comune), QStringLiteral("F205"));
        EXPECT_DOUBLE_EQ(GetMaskFloat(Dominicale), 120.5);
        EXPECT_EQ(GetMaskString(Foglio), QStringLiteral("12"));
        EXPECT_EQ(GetMaskString(SoggettoImu), QString());
        EXPECT_TRUE(Etichette(F).contains(QStringLiteral("Terreno N.: 3"))) << Etichette(F).join(u'|').toStdString();
        V.Esci();
        EXPECT_EQ(GetMaskString(Continuazione), QStringLiteral("X"));
        // Typed by hand: an identifier of the return is put back, one of no parcel is cleared.
        ASSERT_TRUE(V.Digita(Principale, QStringLiteral("TE1111111")));
        V.Esci();
        EXPECT_EQ(GetMaskString(Principale), QStringLiteral("TE3333333"));
        ASSERT_TRUE(V.Digita(Principale, QStringLiteral("TE4444444")));
        V.Esci();
        EXPECT_EQ(GetMaskString(Principale), QString());
        EXPECT_EQ(GetMaskString(Continuazione), QString());
        F.SetQuadroModificato(false);
    }));
    EXPECT_EQ(mostrate, QList<QStringList>({{"3", "TE3333333"}}));
    const QStringList testi = Testi();
    ASSERT_EQ(testi.size(), 4) << MessaggiMostrati();
    EXPECT_TRUE(testi[0].startsWith(QStringLiteral("Attenzione: verranno ripresi tutti i dati dal terreno principale")));
    EXPECT_TRUE(testi[1].contains(QStringLiteral("è soggetto anche ad IMU")));
    EXPECT_EQ(testi[2], QStringLiteral("Non è possibile inserire l'identificativo manualmente, selezionare il terreno dall'elenco"));
    EXPECT_EQ(testi[3], QStringLiteral("Identificativo inesistente"));
}

// Deleting a main parcel asks first whether its continuations should become main parcels;
// "No" deletes nothing, a parcel without continuations asks nothing.
TEST_P(TestIciFabbr, DeletingAMainParcelFreesItsContinuations) {
    const auto prepara = [&] {
        ASSERT_TRUE(EseguiSQL("delete from " + Terreni()));
        Terreno(Reale, 1, {{"idterreno", "TE1111111"}});
        Terreno(Reale, 2, {{"idterreno", "TE2222222"}, {"idcontinua", "TE1111111"}, {"continuaz", "X"}});
        Terreno(Reale, 3, {{"idterreno", "TE3333333"}, {"idcontinua", "TE1111111"}, {"continuaz", "X"}});
        Terreno(Estesa, 1, {{"idterreno", "TE4444444"}, {"idcontinua", "TE1111111"}, {"continuaz", "X"}});
        Terreno(Reale, 4, {{"idterreno", "TE5555555"}});
    };
    const auto cancella = [&](const QString& Elemento) {
        EXPECT_TRUE(Apri([&](TMaskForm& F, TVistaMaskFormTest& V) {
            V.DigitaSelezione(Elemento);
            F.CancellaElemento();
        }));
    };
    const auto conta = [&](const QString& Condizione) {
        const TQueryAperta q(EseguiQuery("select key2 from " + Terreni() + " where " + Condizione));
        return q ? q->RecordCount() : -1;
    };
    ASSERT_NO_FATAL_FAILURE(prepara());
    RisponditoreTest().Azzera();
    RisponditoreTest().AccodaRisultato(RispostaSi);
    RisponditoreTest().AccodaRisultato(RispostaNo);
    cancella(QStringLiteral("1"));
    EXPECT_EQ(conta("idterreno = \"TE1111111\""), 1);
    ASSERT_EQ(Testi().size(), 2) << MessaggiMostrati();
    EXPECT_EQ(RisponditoreTest().Dialoghi()[1].Testo.count(u'\n'), 7);

    RisponditoreTest().Azzera();
    RisponditoreTest().AccodaRisultato(RispostaSi);
    RisponditoreTest().AccodaRisultato(RispostaSi);
    cancella(QStringLiteral("1"));
    EXPECT_EQ(conta("idterreno = \"TE1111111\""), 0);
    EXPECT_EQ(conta("key1 = \"" + Reale + "\" and (idcontinua <> \"\" or continuaz <> \"\")"), 0);
    // Another return's parcel that names the same identifier is not this return's continuation.
    EXPECT_EQ(conta("key1 = \"" + Estesa + "\" and idcontinua = \"TE1111111\""), 1);

    RisponditoreTest().Azzera();
    RisponditoreTest().AccodaRisultato(RispostaSi);
    cancella(QStringLiteral("3"));
    EXPECT_EQ(conta("idterreno = \"TE5555555\""), 0);
    EXPECT_EQ(Testi().size(), 1) << MessaggiMostrati();
}

// Half of last year's tax of the same parcel as this year's first instalment, to the cent: one
// row subject to IMU gives its totals, third instalment included, one not subject gives 0, two
// let the user choose; a first instalment typed by hand is left alone.
TEST_P(TestIciFabbr, LastYearsTaxGivesTheFirstInstalment) {
    const TValori riga = {{"idterreno", "TE1111111"}, {"accstato", "0"}, {"sdostato", "0"}, {"acccomune", "60,25"},
                          {"sdocomune", "50"},        {"sdocom_as", "10"}, {"soggici", "X"}};
    Terreno(Reale, 1, riga, Terreni2024());
    Terreno(Reale, 1, {{"idterreno", "TE1111111"}, {"codicecomu", "F205"}, {"soggici", "X"}});
    const auto ripresa = [&](double& Stato, double& Comune, bool Manuale = false) {
        EXPECT_TRUE(Apri([&](TMaskForm& F, TVistaMaskFormTest&) {
            if (Manuale) {
                SetMaskString(AccontoManuale, QStringLiteral("X"));
                SetMaskFloat(AccontoComune, 5);
            }
            SetMaskString(RipresaAcconto, QStringLiteral("X"));
            F.DoHandleEvent(MSG_ON_CLICK, RipresaAcconto, 0);
            Stato = GetMaskFloat(AccontoStato);
            Comune = GetMaskFloat(AccontoComune);
            F.SetQuadroModificato(false);
        }));
    };
    double stato = -1;
    double comune = -1;
    ripresa(stato, comune);
    EXPECT_EQ(stato, 0);
    EXPECT_DOUBLE_EQ(comune, 60.13);
    ripresa(stato, comune, true);
    EXPECT_EQ(comune, 5);

    ASSERT_TRUE(EseguiSQL("update " + Terreni2024() + " set soggici = \"\""));
    ripresa(stato, comune);
    EXPECT_EQ(comune, 0);

    ASSERT_TRUE(EseguiSQL("update " + Terreni2024() + " set soggici = \"X\""));
    Terreno(Reale, 2, Con(riga, {{"acccomune", "100"}}), Terreni2024());
    QList<QStringList> mostrate;
    Griglia(mostrate, QStringLiteral("2"));
    ripresa(stato, comune);
    EXPECT_EQ(mostrate.size(), 2);
    EXPECT_EQ(comune, 80);

    // A building's totals count the State's third instalment too.
    const QString fabbricati2024 = NomeTabellaImmobiliPrecedente(TabellaFabbricati());
    Terreno(Reale, 1, {{"idfabbrica", "FB1111111"}, {"accstato", "10"}, {"sdostato", "20"}, {"sdosta_as", "5"},
                       {"acc1comune", "30"}, {"sdocomune", "40"}, {"sdocom_as", "7"}, {"soggici", "X"}},
            fabbricati2024);
    double totaleComune = -1;
    double totaleStato = -1;
    EXPECT_TRUE(RipresaImuFabbricato(Reale, QStringLiteral("FB1111111"), false, totaleComune, totaleStato));
    EXPECT_DOUBLE_EQ(totaleStato, 35);
    EXPECT_DOUBLE_EQ(totaleComune, 77);

    // The recovery of non-commercial bodies does nothing on this model.
    EXPECT_FALSE(RipresaImuEncTerreno(Reale, QStringLiteral("TE1111111"), true, totaleComune, totaleStato));
    EXPECT_EQ(totaleComune, 0);
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();

    // Without last year's archive nothing is taken, and the user is told why.
    ASSERT_TRUE(UniDB->EliminaTabella(Terreni2024()));
    EXPECT_FALSE(RipresaImuTerreno(Reale, QStringLiteral("TE1111111"), true, totaleComune, totaleStato));
    ASSERT_EQ(Testi().size(), 1);
    EXPECT_EQ(Testi()[0], QStringLiteral("Archivio IMU 2024 non presente"));
}

ZOV_SU_ENTRAMBI_I_MOTORI(TestIciFabbr);
