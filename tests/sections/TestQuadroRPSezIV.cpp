// Section RP IV on both engines: the shipped definition and table, the computation of an element in
// the window and read back as stored, the cascade by kind of work, the checks before a save. The
// return worked on is "…_2"; the person's first return holds an element no case may change.

#include "sections/QuadroRPSezIV.h"

#include "database/sessione/LibDB.h"
#include "masks/LibMaskForm.h"
#include "masks/LibMaskFormCampi.h"
#include "program/Y317Prg.h"
#include "program/Y317Servizi.h"
#include "sections/CascataCodici.h"
#include "sections/ServiziQuadri.h"
#include "tests/support/QuadriTest.h"
#include "tests/support/TestSupport.h"
#include "tests/support/VistaMaskFormTest.h"

using namespace CampiRPSezIV;

namespace {

constexpr int IdResRPSezIV = 74;
using TCampi = QList<std::pair<int, QString>>;

} // namespace

class TestQuadroRPSezIV : public TQuadriTest {
protected:
    void Prepara() override {
        ASSERT_NO_FATAL_FAILURE(TQuadriTest::Prepara());
        ASSERT_NO_FATAL_FAILURE(CaricaTabellaSpedita(QStringLiteral("tbgen_2025_eseziv")));
        ASSERT_NO_FATAL_FAILURE(InserisciFrontespizio(Estesa, {}));
        ASSERT_NO_FATAL_FAILURE(
            InserisciRiga(IdResRPSezIV, Reale, {{"key2", "1"}, {"intervento", "1"}, {"imp_rata", "55"}}));
        Dichiarazione(Estesa);
        RisponditoreTest().Azzera();
    }
    void PrimaIntatta() {
        EXPECT_EQ(RigheQuery("select key2, intervento, imp_rata from " + Tabella(IdResRPSezIV) +
                             " where key1 = " + Letterale(Reale)),
                  QStringList({QStringLiteral("1|1|55")}));
    }
    QStringList Righe() {
        return RigheTabella(Tabella(IdResRPSezIV) + " where key1 = " + Letterale(Estesa), "key2");
    }
    // Opens the section, sets the fields, computes and saves: whether the save went through, and
    // the fields read back as the mask holds them.
    bool Salva(const TCampi& Campi, const QList<int>& Letti, QList<double>* Valori = nullptr) {
        bool salvato = false;
        TVistaMaskFormTest::Accoda([&](TMaskForm& F, TVistaMaskFormTest&) {
            for (const auto& [idMask, valore] : Campi)
                SetMaskString(idMask, valore);
            F.DoHandleEvent(MSG_CALCOLO, 0);
            for (const int id : Letti)
                if (Valori)
                    *Valori << GetMaskFloat(id);
            salvato = F.SalvaMaschera(false, true);
        });
        EXPECT_TRUE(ApriQuadroRPSezIV()) << MessaggiMostrati();
        return salvato;
    }
};

// The dispatcher opens 2109 on the shipped layout; the columns RN reads are bound.
TEST_P(TestQuadroRPSezIV, TheDispatcherOpensTheShippedLayout) {
    RegistraServiziQuadri();
    int aperta = 0;
    TVistaMaskFormTest::Accoda([&](TMaskForm& F, TVistaMaskFormTest&) {
        aperta = F.CurrIdRes;
        EXPECT_EQ(F.VersioneQuadro, QStringLiteral("25.4.10"));
        EXPECT_TRUE(F.AvvisiLayout.isEmpty()) << F.AvvisiLayout.join(u'\n').toStdString();
    });
    OpenMaskByNumber(2109);
    EXPECT_EQ(aperta, IdResRPSezIV);
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
    for (const auto& [idMask, colonna] :
         {std::pair{Anno, "anno"}, {Rata50, "imp_rata_50"}, {Rata55, "imp_rata"}, {Rata65, "imp_rata_2"},
          {Rata70, "imp_rata_3"}, {Rata75, "imp_rata_4"}, {Rata80, "imp_rata_80"}, {Rata85, "imp_rata_85"},
          {Rata90, "imp_rata_90"}, {Rata110, "imp_rata_110"}, {Rata60, "imp_rata_60"}})
        EXPECT_EQ(Colonna(IdResRPSezIV, idMask), QLatin1String(colonna)) << idMask;
}

// The admitted expense by the ceilings of each kind of work, the instalment count and the column.
TEST_P(TestQuadroRPSezIV, TheComputationPlacesTheInstalment) {
    struct TCaso {
        const char* Nome;
        TCampi Campi;
        QList<std::pair<int, double>> Attesi;
    };
    const TCaso casi[] = {
        {"tipo 1 del 2012", {{Tipo, "1"}, {Anno, "2012"}, {SpesaSostenuta, "250000"}},
         {{SpesaAmmessa, 181818}, {Rata55, 18182}, {Rata65, 0}}},
        {"tipo 2 del 2024 al 70%", {{Tipo, "2"}, {Anno, "2024"}, {Percentuale, "2"}, {NumeroRata, "1"},
                                    {SpesaSostenuta, "100000"}},
         {{SpesaAmmessa, 85714}, {Rata70, 8571}}},
        {"tipo 4 del 2024 al 70%", {{Tipo, "4"}, {Anno, "2024"}, {Percentuale, "2"}, {NumeroRata, "1"},
                                    {SpesaSostenuta, "100000"}},
         {{SpesaAmmessa, 42857}, {Rata70, 4286}}},
        {"tipo 30 del 2021", {{Tipo, "30"}, {Anno, "2021"}, {Percentuale, "1"}, {NumeroRata, "4"},
                              {SpesaSostenuta, "40000"}},
         {{SpesaAmmessa, 40000}, {Rata110, 8000}}},
        {"tipo 12 del 2023", {{Tipo, "12"}, {Anno, "2023"}, {Percentuale, "1"}, {NumeroRata, "2"},
                              {SpesaSostenuta, "50000"}},
         {{SpesaAmmessa, 50000}, {Rata110, 12500}}},
        {"rideterminazione", {{Tipo, "30"}, {Anno, "2020"}, {AnnoRideterminazione, "2022"}, {RateRideterminate, "10"},
                              {Percentuale, "1"}, {NumeroRata, "3"}, {SpesaSostenuta, "10000"}},
         {{SpesaAmmessa, 10000}, {Rata110, 800}}},
        {"spesa negativa", {{Tipo, "2"}, {Anno, "2024"}, {Percentuale, "0"}, {NumeroRata, "1"}, {SpesaSostenuta, "-50"}},
         {{SpesaAmmessa, 0}, {Rata65, 0}}},
    };
    for (const TCaso& c : casi) {
        SCOPED_TRACE(c.Nome);
        QList<int> letti;
        for (const auto& a : c.Attesi)
            letti << a.first;
        QList<double> valori;
        Salva(c.Campi, letti, &valori);
        for (qsizetype i = 0; i < letti.size(); ++i)
            EXPECT_EQ(valori.value(i), c.Attesi[i].second) << letti[i];
    }
    PrimaIntatta();
}

// The save check: a kind of work not allowed in its year, no kind, no year, a combination the table
// does not hold.
TEST_P(TestQuadroRPSezIV, TheSaveCheck) {
    struct TCaso {
        const char* Nome;
        TCampi Campi;
        bool Salvato;
        QString Messaggio;
    };
    const TCaso casi[] = {
        {"tipo 7 del 2022", {{Tipo, "7"}, {Anno, "2022"}, {NumeroRata, "3"}, {SpesaSostenuta, "100"}}, false,
         "Tipo intervento non previsto per l'anno selezionato"},
        {"senza tipo", {{Anno, "2024"}, {NumeroRata, "1"}, {SpesaSostenuta, "100"}}, true,
         "Non è stato compilato il campo \"Tipo intervento\""},
        {"senza anno", {{Tipo, "1"}, {SpesaSostenuta, "100"}}, false, "Non è stato compilato il campo \"Anno\""},
        {"combinazione", {{Tipo, "1"}, {Anno, "2024"}, {NumeroRata, "7"}, {SpesaSostenuta, "100"}}, false,
         "La combinazione dei dati inseriti non è corretta"},
        {"rata ostile", {{Tipo, "1"}, {Anno, "2024"}, {NumeroRata, "1;"}, {SpesaSostenuta, "100"}}, false,
         "La combinazione dei dati inseriti non è corretta"},
    };
    for (const TCaso& c : casi) {
        SCOPED_TRACE(c.Nome);
        ASSERT_TRUE(EseguiSQL("delete from " + Tabella(IdResRPSezIV) + " where key1 = " + Letterale(Estesa)));
        RisponditoreTest().Azzera();
        EXPECT_EQ(Salva(c.Campi, {}), c.Salvato) << MessaggiMostrati();
        EXPECT_EQ(Righe().size(), c.Salvato ? 1 : 0);
        EXPECT_TRUE(DialogoMostrato(c.Messaggio)) << MessaggiMostrati();
    }
    PrimaIntatta();
}

// The cascade by kind of work on the shipped table: the years of the kind, the redetermination
// fields locked when the rows have none, the check box by its rows.
TEST_P(TestQuadroRPSezIV, TheCodesCascadeByKindOfWork) {
    TVistaMaskFormTest::Accoda([&](TMaskForm& F, TVistaMaskFormTest&) {
        F.DoHandleEvent(MSG_ON_ENTER, Tipo, 0);
        EXPECT_EQ(GetMaskCountComboBox(Tipo), 20);
        SetMaskString(Tipo, QStringLiteral("15"));
        F.DoHandleEvent(MSG_ON_EXIT, Tipo, 0);
        EXPECT_EQ(GetMaskValoreComboBox(Anno, 1, {}), QStringLiteral("2022"));
        EXPECT_EQ(GetMaskCountComboBox(Anno), 3);
        SetMaskString(Anno, QStringLiteral("2022"));
        F.DoHandleEvent(MSG_ON_EXIT, Anno, 0);
        EXPECT_TRUE(GetMaskObj(CasoParticolare)->Enabled());
        EXPECT_FALSE(GetMaskObj(AnnoRideterminazione)->Enabled());
        EXPECT_EQ(GetMaskString(Percentuale), QStringLiteral("0"));
        EXPECT_EQ(GetMaskString(NumeroRata), QStringLiteral("3"));
        EXPECT_FALSE(GetMaskObj(Maggiorato)->Enabled());
        // Superbonus works of 2024 with the higher ceiling.
        SetMaskString(Tipo, QStringLiteral("30"));
        F.DoHandleEvent(MSG_ON_EXIT, Tipo, 0);
        SetMaskString(Anno, QStringLiteral("2024"));
        F.DoHandleEvent(MSG_ON_EXIT, Anno, 0);
        EXPECT_EQ(GetMaskCountComboBox(Percentuale), 2);
        SetMaskString(Percentuale, QStringLiteral("1"));
        F.DoHandleEvent(MSG_ON_EXIT, Percentuale, 0);
        EXPECT_EQ(GetMaskString(NumeroRata), QStringLiteral("1"));
        EXPECT_TRUE(GetMaskObj(Maggiorato)->Enabled());
    });
    EXPECT_TRUE(ApriQuadroRPSezIV()) << MessaggiMostrati();
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
}

ZOV_SU_ENTRAMBI_I_MOTORI(TestQuadroRPSezIV);
