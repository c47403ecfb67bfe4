// The land-parcel mask on its shipped definition and layout, on both engines: the revaluation and
// the IMU as tables of cases, the mask opened from the section tree, a new parcel, the save
// checks, the rates lookups, the recompute of every parcel and the mark a save leaves for the
// return's IRPEF.

#include "imu/iciterreni.h"

#include "database/sessione/LibDB.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibUtils.h"
#include "imu/LibAliquoteImuForm.h"
#include "imu/LibFinestraAliquoteImu.h"
#include "imu/ServiziImu.h"
#include "imu/icifabbr.h"
#include "masks/LibMaskCtrlsQt.h"
#include "masks/LibMaskFormCampi.h"
#include "masks/LibMaskFormVista.h"
#include "masks/LibMaskObjs.h"
#include "platform/Ambiente.h"
#include "platform/Risponditore.h"
#include "program/Y317Prg.h"
#include "program/Y317Servizi.h"
#include "shell/LibOperazioni.h"
#include "taxpayers/LibDatiDichiarante.h"
#include "tests/support/MaschereTest.h"
#include "tests/support/TerreniTest.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>

using namespace CampiTerreni;

namespace {

TImuTerreno Imu(const char* Tipo, double Valore, double Aliquota, const char* Primo, const char* Secondo) {
    TImuTerreno i;
    i.CodiceComune = QStringLiteral("F205");
    i.SoggettoImu = QStringLiteral("X");
    i.TipoTerreno = QString::fromLatin1(Tipo);
    i.Valore = Valore;
    i.Possesso = 100;
    i.Aliquota = Aliquota;
    i.AliquotaBase = AliquotaBaseTerreni;
    i.MesiPrimo = QString::fromLatin1(Primo);
    i.MesiSecondo = QString::fromLatin1(Secondo);
    return i;
}

} // namespace

// Base, tax and instalments in cents; the first instalment is the tax of the first half-year
// rounded to the cent, the balance the rest.
TEST(CalcoloImuTerreno, GivesBaseTaxAndInstalmentsByMonthsAndKind) {
    const struct {
        const char* Caso;
        TImuTerreno Dati;
        double Imponibile, Imposta, AccontoComune, SaldoComune;
    } casi[] = {
        {"whole year", Imu("0", 100, 0.76, "6", "6"), 16875, 128.25, 64.13, 64.12},
        {"half a cent in each instalment", Imu("0", 200, 1.06, "6", "6"), 33750, 357.75, 178.88, 178.87},
        {"first half only", Imu("0", 100, 0.76, "6", "0"), 16875, 64.13, 64.13, 0},
        {"bought in March", Imu("0", 100, 0.76, "3", "6"), 16875, 96.19, 32.06, 64.13},
        {"bought in the second half", Imu("0", 100, 0.76, "0", "6"), 16875, 64.13, 0, 64.13},
        {"building area", Imu("2", 50000, 1.06, "6", "6"), 50000, 530, 265, 265},
        {"base in cents", Imu("0", 100.33, 0.76, "6", "6"), 16930.69, 128.67, 64.34, 64.33},
        {"no month", Imu("0", 100, 0.76, "0", "0"), 0, 0, 0, 0},
        {"months that are no months", Imu("0", 100, 0.76, "abc", "9"), 16875, 64.13, 0, 64.13},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.Caso);
        TImuTerreno dati = c.Dati;
        dati.ImpostaComune = 999; // a previous computation's tax
        const TImuTerreno r = CalcoloImuTerreno(dati);
        EXPECT_DOUBLE_EQ(r.Imponibile, c.Imponibile);
        EXPECT_DOUBLE_EQ(r.ImpostaComune, c.Imposta);
        EXPECT_DOUBLE_EQ(r.AccontoComune, c.AccontoComune);
        EXPECT_DOUBLE_EQ(r.SaldoComune, c.SaldoComune);
        EXPECT_EQ(r.ImpostaStato, 0);
        EXPECT_EQ(r.AccontoStato, 0);
        EXPECT_EQ(r.SaldoStato, 0);
    }
}

// Whatever the value, the share and the months, each amount is a whole number of cents and the
// two instalments add up to the year's tax.
TEST(CalcoloImuTerreno, TheInstalmentsAreCentsThatAddUpToTheTax) {
    const auto centesimi = [](double v) { return std::llround(v * 100); };
    for (const double valore : {1.0, 37.19, 100.33, 218.77, 999.99})
        for (const double possesso : {100.0, 33.33, 50.0})
            for (const char* primo : {"1", "3", "5", "6"}) {
                TImuTerreno i = Imu("0", valore, 1.06, primo, "6");
                i.Possesso = possesso;
                const TImuTerreno r = CalcoloImuTerreno(i);
                SCOPED_TRACE(testing::Message() << valore << " " << possesso << "% " << primo << " months");
                for (const double v : {r.Imponibile, r.ImpostaComune, r.AccontoComune, r.SaldoComune})
                    EXPECT_DOUBLE_EQ(v, centesimi(v) / 100.0);
                EXPECT_EQ(centesimi(r.AccontoComune) + centesimi(r.SaldoComune), centesimi(r.ImpostaComune));
            }
}

TEST(CalcoloImuTerreno, PlanExemptionsAndAmountsTypedByHand) {
    TImuTerreno piano = Imu("0", 100, 0.76, "6", "6");
    piano.Versamento = QStringLiteral("4");
    TImuTerreno r = CalcoloImuTerreno(piano);
    EXPECT_EQ(r.AccontoComune, 0);
    EXPECT_DOUBLE_EQ(r.SaldoComune, r.ImpostaComune);

    // The exempt keep their base: 100 x 1.25 x 75 for a direct farmer's land.
    TImuTerreno comuneEsente = Imu("0", 100, 0.76, "6", "6");
    comuneEsente.CodiceComune = QStringLiteral("E363");
    TImuTerreno dichiarato = Imu("0", 100, 0.76, "6", "6");
    dichiarato.Esenzione = QStringLiteral("1");
    for (const auto& [esente, imponibile] : {std::pair{Imu("1", 100, 0.76, "6", "6"), 9375.0}, std::pair{comuneEsente, 16875.0},
                                             std::pair{dichiarato, 16875.0}}) {
        r = CalcoloImuTerreno(esente);
        EXPECT_DOUBLE_EQ(r.Imponibile, imponibile);
        for (const double v : {r.AliquotaBase, r.Aliquota, r.ImpostaStato, r.ImpostaComune, r.AccontoStato,
                               r.AccontoComune, r.SaldoStato, r.SaldoComune, r.TerzaRataComune})
            EXPECT_EQ(v, 0);
    }
    // The municipalities' exemption is of farm land: a building area there pays.
    TImuTerreno area = Imu("2", 50000, 1.06, "6", "6");
    area.CodiceComune = QStringLiteral("E363");
    EXPECT_DOUBLE_EQ(CalcoloImuTerreno(area).ImpostaComune, 530);

    // A first instalment typed, or taken from last year, stays; the balance is the rest, never
    // below 0.
    const struct {
        const char* Caso;
        const char* Manuale;
        const char* Ripresa;
        double Acconto, Saldo;
    } acconti[] = {{"typed", "X", "", 100, 28.25},
                   {"taken from last year", "", "X", 60.01, 68.24},
                   {"above the tax", "X", "", 200, 0}};
    for (const auto& a : acconti) {
        TImuTerreno manuale = Imu("0", 100, 0.76, "6", "6");
        manuale.AccontoManuale = QString::fromLatin1(a.Manuale);
        manuale.RipresaAcconto = QString::fromLatin1(a.Ripresa);
        manuale.AccontoComune = a.Acconto;
        r = CalcoloImuTerreno(manuale);
        EXPECT_EQ(r.AccontoComune, a.Acconto) << a.Caso;
        EXPECT_DOUBLE_EQ(r.SaldoComune, a.Saldo) << a.Caso;
    }

    // A non-commercial body with a balance typed: the third instalment is what is left of 128.25.
    TImuTerreno enc = Imu("0", 100, 0.76, "6", "6");
    enc.TipoDichiarazione = QStringLiteral("ENC");
    enc.SaldoManuale = QStringLiteral("X");
    enc.SaldoComune = 20;
    r = CalcoloImuTerreno(enc);
    EXPECT_EQ(r.SaldoComune, 20);
    EXPECT_DOUBLE_EQ(r.TerzaRataComune, 44.12); // 128.25 - 64.13 - 20

    TImuTerreno senzaComune = Imu("0", 100, 0.76, "6", "6");
    senzaComune.CodiceComune.clear();
    EXPECT_EQ(CalcoloImuTerreno(senzaComune).ImpostaComune, 0);

    // Empty months of a parcel subject to IMU without dates are the whole half-year.
    r = CalcoloImuTerreno(Imu("0", 100, 0.76, "", ""));
    EXPECT_EQ(r.MesiPrimo, QStringLiteral("6"));
    EXPECT_EQ(r.MesiSecondo, QStringLiteral("6"));
}

TEST(CalcoloImuTerreno, HostileAmountsGiveFiniteResults) {
    for (const double valore : {-1e9, 1e12, std::numeric_limits<double>::infinity(), std::nan("")}) {
        TImuTerreno i = Imu("0", valore, 0.76, "6", "6");
        i.Possesso = 250;
        const TImuTerreno r = CalcoloImuTerreno(i);
        for (const double v : {r.Imponibile, r.ImpostaComune, r.AccontoComune, r.SaldoComune}) {
            EXPECT_TRUE(std::isfinite(v)) << valore;
            EXPECT_GE(v, 0) << valore;
        }
    }
    EXPECT_DOUBLE_EQ(CalcoloImuTerreno(Imu("0", 100, 0.76, "6", "6")).ImpostaComune,
                     [] { TImuTerreno i = Imu("0", 100, 0.76, "6", "6"); i.Possesso = 250; return CalcoloImuTerreno(i); }()
                         .ImpostaComune);
}

TEST(RivalutaRedditiTerreno, RevaluesByFarmerTitleAndCase) {
    const struct {
        const char* Caso;
        const char* Titolo;
        const char* CasoParticolare;
        const char* Coltivatore;
        double Dominicale, DominicaleRivalutato, Agrario, AgrarioRivalutato, Canone;
    } casi[] = {
        {"owner", "1", "", "", 100, 234, 50, 110.5, 0},
        {"direct farmer", "1", "", "X", 100, 180, 50, 85, 0},
        {"land given to the young", "1", "4", "", 100, 100, 50, 110.5, 0},
        {"land given to the young with a lost product", "7", "6", "", 100, 100, 50, 110.5, 0},
        {"tenant", "4", "", "", 0, 0, 50, 110.5, 0},
        {"partner of a simple company", "5", "", "", 101, 101, 50, 110.5, 0},
        {"leased under the legal regime", "2", "", "", 100, 234, 0, 0, 300},
        {"leased on the free market", "3", "", "", 100, 234, 0, 0, 0},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.Caso);
        TRedditiTerreno r;
        r.Dominicale = QString::fromLatin1(c.Titolo) == QLatin1String("5") ? 100.6 : 100;
        r.Agrario = 50;
        r.Canone = 300;
        r.Titolo = QString::fromLatin1(c.Titolo);
        r.CasoParticolare = QString::fromLatin1(c.CasoParticolare);
        r.ColtivatoreDiretto = QString::fromLatin1(c.Coltivatore);
        r = RivalutaRedditiTerreno(r);
        EXPECT_DOUBLE_EQ(r.DominicaleRivalutato, c.DominicaleRivalutato);
        EXPECT_DOUBLE_EQ(r.Agrario, c.Agrario);
        EXPECT_DOUBLE_EQ(r.AgrarioRivalutato, c.AgrarioRivalutato);
        EXPECT_DOUBLE_EQ(r.Canone, c.Canone);
    }
}

class TestIciTerreni : public TTerreniTest {
protected:
    static double Importo(const QString& Key1, int Elemento, const QString& Colonna) {
        return ValoreImporto(Valore(Key1, Elemento, Colonna));
    }
    static int Righe(const QString& Key1) {
        const TQueryAperta q(EseguiQuery("select key2 from " + Terreni() + " where key1 = \"" + Key1 + "\""));
        return q ? q->RecordCount() : -1;
    }
    struct TRigaAliquota {
        const char* Comune;
        const char* Codice;
        const char* Sub;
        const char* Aliquota;
    };
    static void Aliquote(std::initializer_list<TRigaAliquota> righe = {{"F205", "1", "", "0,76"},
                                                                      {"F205", "2", "001", "1,06"},
                                                                      {"F205", "2", "002", "0,96"},
                                                                      {"H501", "1", "", "0,5"}}) {
        const QString tabella = GetNomeTabellaDaIdRes(IdResAliquoteImu, 0, QString::fromLatin1(NomeFileResImmobili));
        int key2 = 0;
        for (const auto& r : righe)
            Inserisci(tabella, {{"key1", r.Comune}, {"key2", QString::number(++key2)}, {"tiporec", "A"},
                                {"a_codaliq", r.Codice}, {"a_subaliq", r.Sub}, {"a_aliquota", r.Aliquota},
                                {"a_descraliq", QStringLiteral("Aliquota ") + r.Codice}});
    }
    static QStringList Voci(int IdMask) {
        QStringList voci;
        for (int i = 1; i <= GetMaskCountComboBox(IdMask); ++i)
            voci << GetMaskValoreComboBox(IdMask, i, {});
        return voci;
    }
};

TEST_P(TestIciTerreni, TheTreeOpensTheShippedMask) {
    const TMascheraAperta aperta = ApriDalNumero(315);
    EXPECT_EQ(aperta.IdRes, IdResTerreni);
    EXPECT_EQ(aperta.Versione, QStringLiteral("16.2.6"));
    EXPECT_TRUE(aperta.Avvisi.isEmpty()) << aperta.Avvisi.join(u'\n').toStdString();
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
}

// A new parcel: the defaults, an identifier, the titles this model offers; typed values give the
// revalued incomes and the IMU, and the save writes them with the mark of the return.
TEST_P(TestIciTerreni, ANewParcelIsComputedAndSavedWithItsMark) {
    EXPECT_TRUE(Apri([&](TMaskForm& F, TVistaMaskFormTest& V) {
        F.NuovoElemento();
        EXPECT_EQ(GetMaskString(SoggettoIrpef), QStringLiteral("X"));
        EXPECT_EQ(GetMaskString(SoggettoImu), QStringLiteral("X"));
        EXPECT_EQ(GetMaskFloat(PossessoImu), 100);
        EXPECT_EQ(GetMaskString(MesiPrimo), QStringLiteral("6"));
        EXPECT_EQ(GetMaskString(MesiSecondo), QStringLiteral("6"));
        EXPECT_EQ(GetMaskString(CodiceAliquota), QStringLiteral("1"));
        EXPECT_DOUBLE_EQ(GetMaskFloat(AliquotaBase), 0.86);
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^TE[0-8]{7}$")).match(GetMaskString(Identificativo)).hasMatch());
        ASSERT_TRUE(V.ImpostaFocus(cmCampo, GetMaskObj(Titolo)));
        EXPECT_EQ(Voci(Titolo), QStringList({"1", "2", "3", "4", "7", "8", "9"}));
        SetMaskString(Titolo, QStringLiteral("1"));
        SetMaskString(Comune, QStringLiteral("F205"));
        SetMaskFloat(Dominicale, 100);
        SetMaskFloat(Agrario, 50);
        SetMaskInteger(Giorni, 365);
        SetMaskFloat(Possesso, 100);
        SetMaskString(TipoTerreno, QStringLiteral("0"));
        SetMaskFloat(ValoreImu, 100);
        SetMaskFloat(Aliquota, 0.76);
        F.DoHandleEvent(MSG_CALCOLO);
        EXPECT_DOUBLE_EQ(GetMaskFloat(DominicaleRivalutato), 234);
        EXPECT_DOUBLE_EQ(GetMaskFloat(AgrarioRivalutato), 110.5);
        EXPECT_DOUBLE_EQ(GetMaskFloat(AccontoComune), 64.13);
        EXPECT_TRUE(F.SalvaQuadro()) << MessaggiMostrati();
    }));
    EXPECT_DOUBLE_EQ(Importo(Reale, 1, QStringLiteral("impostadov")), 128.25);
    EXPECT_DOUBLE_EQ(Importo(Reale, 1, QStringLiteral("acccomune")), 64.13);
    EXPECT_DOUBLE_EQ(Importo(Reale, 1, QStringLiteral("redditodom")), 234);
    QString data;
    LeggiTraceLog(QStringLiteral("RSSMRA45C12F205C-IMMOBILI-2025.RIC"), data);
    EXPECT_EQ(data, FormatoData(Oggi()));
}

// Leaving a date fills the subject flags, the IRPEF days and the IMU months; a date past the
// return's deadline is pointed out and kept, a purchase after the sale changes nothing.
TEST_P(TestIciTerreni, LeavingADateFillsDaysAndMonths) {
    EXPECT_TRUE(Apri([&](TMaskForm& F, TVistaMaskFormTest& V) {
        F.NuovoElemento();
        ASSERT_TRUE(V.Digita(Cessione, QStringLiteral("17/05/2025")));
        V.Esci();
        EXPECT_EQ(GetMaskString(Giorni), QStringLiteral("365"));
        EXPECT_EQ(GetMaskString(SoggettoIrpef), QStringLiteral("X"));
        EXPECT_EQ(GetMaskString(MesiPrimo), QStringLiteral("5"));
        EXPECT_EQ(GetMaskString(MesiSecondo), QString());
        EXPECT_EQ(GetMaskString(SoggettoImu), QStringLiteral("X"));
        ASSERT_TRUE(V.Digita(Acquisto, QStringLiteral("15/05/2026")));
        V.Esci();
        EXPECT_EQ(GetMaskString(Acquisto), QStringLiteral("15/05/2026"));
        EXPECT_EQ(GetMaskString(MesiPrimo), QStringLiteral("5"));
        F.SetQuadroModificato(false);
    }));
    EXPECT_EQ(Testi(), QStringList({QStringLiteral("Attenzione: data maggiore dell'anno della dichiarazione"),
                                    QStringLiteral("Data acquisto più recente di data cessione")}));
}

// The IRPEF and IMU shares differing, the one left is offered to the other.
TEST_P(TestIciTerreni, TheSharesAreOfferedToFollowEachOther) {
    RisponditoreTest().AccodaRisultato(RispostaSi);
    RisponditoreTest().AccodaRisultato(RispostaNo);
    EXPECT_TRUE(Apri([&](TMaskForm& F, TVistaMaskFormTest& V) {
        F.NuovoElemento();
        ASSERT_TRUE(V.Digita(Possesso, QStringLiteral("50")));
        V.Esci();
        EXPECT_EQ(GetMaskFloat(PossessoImu), 50);
        ASSERT_TRUE(V.Digita(PossessoImu, QStringLiteral("25")));
        V.Esci();
        EXPECT_EQ(GetMaskFloat(Possesso), 50);
        F.SetQuadroModificato(false);
    }));
    ASSERT_EQ(Testi().size(), 2) << MessaggiMostrati();
    EXPECT_TRUE(Testi()[0].startsWith(QStringLiteral("La percentuale di possesso IMU è diversa da")));
}

// One message per save: the warnings, then the errors, which refuse it.
TEST_P(TestIciTerreni, TheSaveChecksGatherTheirMessages) {
    const QString avviso6 = QStringLiteral("Con il codice 6 il reddito agrario deve essere pari al valore");
    const QString errore49 = QStringLiteral("Percentuale errata con titolo utilizzo 6; il valore massimo ammesso è 49%.");
    const struct {
        const char* Caso;
        double Percentuale;
        bool Salvato;
        QStringList Attesi;
    } casi[] = {
        {"49 per cent", 49, true, {avviso6}},
        {"49.01 per cent", 49.01, false, {avviso6, errore49}},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.Caso);
        ASSERT_TRUE(EseguiSQL("delete from " + Terreni()));
        RisponditoreTest().Azzera();
        EXPECT_TRUE(Apri([&](TMaskForm& F, TVistaMaskFormTest&) {
            F.NuovoElemento();
            SetMaskString(Comune, QStringLiteral("F205"));
            SetMaskString(Titolo, QStringLiteral("6"));
            SetMaskString(TipoTerreno, QStringLiteral("0"));
            SetMaskFloat(Agrario, 50);
            SetMaskInteger(Giorni, 365);
            SetMaskFloat(Possesso, c.Percentuale);
            EXPECT_EQ(F.SalvaQuadro(), c.Salvato);
        }));
        EXPECT_EQ(Righe(Reale), c.Salvato ? 1 : 0);
        const QStringList testi = Testi();
        ASSERT_EQ(testi.size(), c.Attesi.size()) << MessaggiMostrati();
        for (qsizetype i = 0; i < testi.size(); ++i)
            EXPECT_TRUE(testi[i].contains(c.Attesi[i])) << testi[i].toStdString();
    }

    // Nothing typed: four errors in one message.
    RisponditoreTest().Azzera();
    EXPECT_TRUE(Apri([&](TMaskForm& F, TVistaMaskFormTest&) {
        F.NuovoElemento();
        SetMaskString(Identificativo, QString());
        SetMaskString(Titolo, QStringLiteral("1"));
        SetMaskInteger(Giorni, 10);
        SetMaskFloat(Possesso, 100);
        EXPECT_FALSE(F.SalvaQuadro());
    }));
    ASSERT_EQ(Testi().size(), 1) << MessaggiMostrati();
    EXPECT_EQ(Testi()[0], QStringLiteral("Identificativo univoco obbligatorio\n\rCodice Catastale comune obbligatorio\n\r"
                                         "Reddito agrario o dominicale obbligatorio.\n\r"
                                         "Indicare il \"Tipo terreno\" ai fini IMU.\n\r"));

    // A kind that is none of the list (as an import may store it) is refused the same way; a
    // parcel not subject to IMU needs none.
    for (const char* soggetto : {"X", ""}) {
        RisponditoreTest().Azzera();
        EXPECT_TRUE(Apri([&](TMaskForm& F, TVistaMaskFormTest&) {
            F.NuovoElemento();
            SetMaskString(Comune, QStringLiteral("F205"));
            SetMaskString(SoggettoIrpef, QString());
            SetMaskString(SoggettoImu, QString::fromLatin1(soggetto));
            SetMaskString(TipoTerreno, QStringLiteral("7"));
            EXPECT_EQ(F.SalvaQuadro(), !*soggetto) << soggetto;
        }));
        EXPECT_EQ(Testi(), *soggetto ? QStringList{QStringLiteral("\"Tipo terreno\" non valido ai fini IMU: 7.\n\r")}
                                     : QStringList{})
            << soggetto;
    }
}

// The days of a main parcel and its continuations add up, the stored row of the parcel on
// screen replaced by what it shows, only those subject to IRPEF counted: 200 and 200 are
// refused from either.
TEST_P(TestIciTerreni, TheDaysOfAParcelAndItsContinuationsAddUp) {
    const TValori comuni = {{"codicecomu", "F205"}, {"soggirpef", "X"}, {"titolo", "1"}, {"valoredom", "100"},
                            {"possesso", "50"}, {"ggpossesso", "200"}};
    Terreno(Reale, 1, Con(comuni, {{"idterreno", "TE1111111"}}));
    Terreno(Reale, 2, Con(comuni, {{"idterreno", "TE2222222"}, {"idcontinua", "TE1111111"}, {"continuaz", "X"}}));
    Terreno(Estesa, 1, Con(comuni, {{"idterreno", "TE3333333"}, {"idcontinua", "TE1111111"}, {"continuaz", "X"}}));
    Terreno(Reale, 3, Con(comuni, {{"idterreno", "TE4444444"}, {"idcontinua", "TE1111111"}, {"continuaz", "X"},
                                   {"soggirpef", ""}}));
    for (const int elemento : {1, 2}) {
        SCOPED_TRACE(elemento);
        RisponditoreTest().Azzera();
        EXPECT_TRUE(Apri([&](TMaskForm& F, TVistaMaskFormTest& V) {
            V.DigitaSelezione(QString::number(elemento));
            ASSERT_EQ(F.CurrKey2, elemento);
            EXPECT_EQ(TotaleGiorniPossessoTerreno(), 400);
            SetMaskInteger(Giorni, 100);
            EXPECT_EQ(TotaleGiorniPossessoTerreno(), 300);
            SetMaskString(SoggettoIrpef, QString());
            EXPECT_EQ(TotaleGiorniPossessoTerreno(), 200);
            SetMaskString(SoggettoIrpef, QStringLiteral("X"));
            SetMaskInteger(Giorni, 200);
            EXPECT_FALSE(F.SalvaQuadro());
            F.SetQuadroModificato(false);
        }));
        ASSERT_EQ(Testi().size(), 1) << MessaggiMostrati();
        EXPECT_EQ(Testi()[0], QStringLiteral("Il totale dei giorni di possesso ai fini IRPEF è maggiore di 365.\n\r"));
    }
}

TEST_P(TestIciTerreni, TheRatesTableGivesCodesSubCodesAndTheRate) {
    Aliquote();
    Terreno(Reale, 1, {{"idterreno", "TE1111111"}, {"codicecomu", "F205"}, {"soggici", "X"}, {"codaliq", "1"}});
    EXPECT_TRUE(Apri([&](TMaskForm& F, TVistaMaskFormTest& V) {
        ASSERT_TRUE(V.ImpostaFocus(cmCampo, GetMaskObj(CodiceAliquota)));
        EXPECT_EQ(Voci(CodiceAliquota), QStringList({"1"}));
        EXPECT_TRUE(GetMaskObj(CodiceAliquota)->ComboBoxDescrizione.value(0).endsWith(QStringLiteral("(0,76%)")));
        SetMaskString(SubCodiceAliquota, QStringLiteral("009"));
        V.Esci();
        EXPECT_DOUBLE_EQ(GetMaskFloat(Aliquota), 0.76);
        EXPECT_EQ(GetMaskString(SubCodiceAliquota), QString());
        EXPECT_EQ(CaricaSubCodiciAliquotaTerreni(), false);
        SetMaskString(CodiceAliquota, QStringLiteral("2"));
        EXPECT_TRUE(CaricaSubCodiciAliquotaTerreni());
        EXPECT_EQ(Voci(SubCodiceAliquota), QStringList({"001", "002"}));
        SetMaskString(SubCodiceAliquota, QStringLiteral("002"));
        LeggiAliquotaTerreni();
        EXPECT_DOUBLE_EQ(GetMaskFloat(Aliquota), 0.96);
        EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
        // A code the municipality has not: the warning, unless the parcel pays no IMU.
        SetMaskString(CodiceAliquota, QStringLiteral("7"));
        VerificaCodiciAliquotaTerreni();
        SetMaskString(SoggettoImu, QString());
        VerificaCodiciAliquotaTerreni();
        // A hostile municipality code is a value like any other.
        for (const QString& comune : {QStringLiteral("E36'3"), QStringLiteral("../x")}) {
            SetMaskString(Comune, comune);
            CaricaCodiciAliquotaTerreni();
            EXPECT_TRUE(Voci(CodiceAliquota).isEmpty());
        }
        F.SetQuadroModificato(false);
    }));
    ASSERT_EQ(Testi().size(), 1) << MessaggiMostrati();
    EXPECT_EQ(Testi()[0], QStringLiteral("Attenzione: codice e/o subcodice aliquota assenti in tabella aliquote"));
}

// The general recalculation's step: every parcel of the return recomputed with the rates of now,
// without a message and without a mark; the other return's parcels untouched.
TEST_P(TestIciTerreni, TheRecomputeTakesTheRatesOfNowAndLeavesNoMark) {
    Aliquote();
    const TValori riga = {{"codicecomu", "F205"}, {"soggici", "X"}, {"soggirpef", "X"}, {"titolo", "1"},
                          {"valoredom", "100"},   {"valorevena", "100"}, {"possesso1_", "100"}, {"tipoterreno", "0"},
                          {"mesi1sem", "6"},      {"mesi2sem", "6"},     {"codaliq", "1"},       {"aliqrid", "0,5"}};
    Terreno(Reale, 1, Con(riga, {{"idterreno", "TE1111111"}}));
    Terreno(Reale, 2, Con(riga, {{"idterreno", "TE2222222"}, {"codaliq", "7"}}));
    Terreno(Estesa, 1, Con(riga, {{"idterreno", "TE3333333"}}));
    ASSERT_TRUE(ServiziProgramma().RicalcolaMascheraTerreni());
    EXPECT_DOUBLE_EQ(Importo(Reale, 1, QStringLiteral("aliqrid")), 0.76);
    EXPECT_DOUBLE_EQ(Importo(Reale, 1, QStringLiteral("impostadov")), 128.25);
    EXPECT_DOUBLE_EQ(Importo(Reale, 1, QStringLiteral("redditodom")), 234);
    // No rate row: the rate stays as it was.
    EXPECT_DOUBLE_EQ(Importo(Reale, 2, QStringLiteral("aliqrid")), 0.5);
    EXPECT_EQ(Importo(Estesa, 1, QStringLiteral("impostadov")), 0);
    EXPECT_FALSE(EsisteTraceLog(MarcaRicalcoloImmobili(Reale)));
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
}

// A stored parcel subject to IMU without its kind (from an import or an older version): the
// recalculation command clears its IMU figures and says so naming the parcel; the
// parcel with its kind is computed; a batch run takes the warning down under its return.
TEST_P(TestIciTerreni, TheRecalculationSaysWhichParcelsLackTheirKind) {
    Aliquote({{"F205", "1", "", "1,06"}});
    for (const auto passo : {&TServiziProgramma::RicalcolaMascheraFabbricati, &TServiziProgramma::RicalcolaQuadroRN,
                             &TServiziProgramma::RicalcolaQuadroRV, &TServiziProgramma::RicalcolaQuadroRX,
                             &TServiziProgramma::RicalcolaQuadroDebiti, &TServiziProgramma::RicalcolaMascheraFrontespizio})
        ServiziProgramma().*passo = [] { return true; };
    const TValori riga = {{"codicecomu", "F205"}, {"soggici", "X"},     {"soggirpef", "X"},  {"titolo", "1"},
                          {"valoredom", "200"},   {"valorevena", "200"}, {"valoreagr", "150"}, {"possesso1_", "100"},
                          {"mesi1sem", "6"},      {"mesi2sem", "6"},     {"codaliq", "1"}};
    Terreno(Reale, 1, Con(riga, {{"idterreno", "TE1111111"}, {"tipoterreno", "0"}}));
    // Figures of an earlier computation that no longer hold.
    Terreno(Reale, 2, Con(riga, {{"idterreno", "TE2222222"}, {"imponimu", "100"}, {"impostadov", "50"},
                                 {"acccomune", "25"}, {"sdocomune", "25"}}));
    Terreno(Reale, 3, Con(riga, {{"idterreno", "TE3333333"}, {"codicecomu", "H501"}, {"tipoterreno", "7"}}));
    ComandoRicalcolo();
    EXPECT_DOUBLE_EQ(Importo(Reale, 1, QStringLiteral("impostadov")), 357.75);
    // No figure of the earlier computation survives (a blank amount is stored as 0, as any other).
    for (const int elemento : {2, 3})
        for (const char* colonna : {"imponimu", "impostadov", "acccomune", "sdocomune"})
            EXPECT_EQ(Importo(Reale, elemento, QString::fromLatin1(colonna)), 0) << elemento << colonna;
    const QStringList testi = Testi();
    ASSERT_EQ(testi.size(), 2) << MessaggiMostrati();
    EXPECT_EQ(testi[0].split(QRegularExpression(QStringLiteral("\r?\n"))), QStringList({"IMU non calcolata per i terreni di " + Reale + " senza un \"Tipo terreno\" valido:",
                                     "Terreno n. 2, comune F205: Indicare il \"Tipo terreno\" ai fini IMU.",
                                     "Terreno n. 3, comune H501: \"Tipo terreno\" non valido ai fini IMU: 7.",
                                     "Indicare il \"Tipo terreno\" nella maschera dei terreni e ripetere il ricalcolo."}));
    EXPECT_TRUE(testi[1].startsWith(QStringLiteral("Ricalcolo terminato."))) << testi[1].toStdString();

    RisponditoreTest().Azzera();
    const TRaccoltaAvvisi raccolta([] { return QStringLiteral("ROSSI MARIO"); });
    ASSERT_TRUE(ServiziProgramma().RicalcolaMascheraTerreni());
    ASSERT_EQ(raccolta.Avvisi().size(), 1);
    EXPECT_EQ(raccolta.Avvisi()[0].Contesto, QStringLiteral("ROSSI MARIO"));
    EXPECT_TRUE(raccolta.Avvisi()[0].Richiesta.Testo.contains(QStringLiteral("Terreno n. 2, comune F205")));
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
}

// The mark names the return saved: a further return of the same person marks itself, and
// closing the mask recomputes the IRPEF of the return's land, which clears it.
TEST_P(TestIciTerreni, ASaveMarksItsOwnReturnAndClosingRecomputesIt) {
    int ricalcoli = 0;
    ServiziProgramma().RicalcolaTerreniIrpef = [&] {
        ++ricalcoli;
        return true;
    };
    ASSERT_NO_FATAL_FAILURE(InserisciFrontespizio(Estesa, {{"cognome", "ROSSI"}, {"nome", "MARIO"}}));
    Dichiarazione(Estesa);
    const TValori riga = {{"idterreno", "TE1111111"}, {"codicecomu", "F205"}, {"soggirpef", "X"}, {"titolo", "1"},
                          {"valoredom", "100"}, {"ggpossesso", "365"}, {"possesso", "100"}};
    Terreno(Estesa, 1, riga);
    for (int volta = 0; volta < 2; ++volta)
        EXPECT_TRUE(Apri([](TMaskForm& F, TVistaMaskFormTest&) {
            SetMaskFloat(Dominicale, 200);
            EXPECT_TRUE(F.SalvaQuadro()) << MessaggiMostrati();
        }));
    const TQueryAperta marche(EseguiQuery(QStringLiteral("select key1, descriz from log_trace where key1 like \"%IMMOBILI%\"")));
    ASSERT_TRUE(marche);
    ASSERT_EQ(marche->RecordCount(), 1);
    EXPECT_EQ(GetValoreCampo(marche, QStringLiteral("key1"), QString()).toString(),
              QStringLiteral("RSSMRA45C12F205C_2-IMMOBILI-2025.RIC"));
    EXPECT_EQ(GetValoreCampo(marche, QStringLiteral("descriz"), QString()).toString(), FormatoData(Oggi()));
    THandleEventParams p;
    EXPECT_EQ(OnProgramEvent(MSG_AFTER_FREE_MASKFORM, IdResTerreni, 0, p), 0);
    EXPECT_EQ(ricalcoli, 1);
    EXPECT_FALSE(EsisteTraceLog(MarcaRicalcoloImmobili(Estesa)));
}

ZOV_SU_ENTRAMBI_I_MOTORI(TestIciTerreni);

// A parcel of a municipality the rates table lacks: a real click on "Modifica comuni IMU" opens the
// editor at once, from the municipality's own field or another one. The press leaves the focus in
// the field, so the field's warning about the codes the table lacks does not come first (on
// screen it took the button's release, and only a second click opened the editor).
TEST_P(TestIciTerreni, ModificaComuniSiApreAlPrimoClicSulComuneAssente) {
    Aliquote();
    Terreno(Reale, 1, {{"idterreno", "TE1111111"}, {"codicecomu", "L219"}, {"soggici", "X"}, {"codaliq", "1"}});
    InstallaFinestraMaskForm();
    const QString avviso = QStringLiteral("Attenzione: codice e/o subcodice aliquota assenti in tabella aliquote");
    for (const int campo : {int(Comune), int(Foglio)}) {
        SCOPED_TRACE(campo == Comune ? "from the municipality" : "from the sheet");
        RisponditoreTest().Azzera();
        int editor = 0;
        QStringList primaDellEditor;
        AccodaFinestraMaskForm([&](TFinestraMaskForm& f) {
            QWidget* partenza = f.ControlloCampo(campo)->Widget();
            partenza->setFocus(Qt::MouseFocusReason);
            QCoreApplication::processEvents();
            QToolButton* modifica = nullptr;
            for (QToolButton* b : f.window()->findChildren<QToolButton*>())
                if (b->toolTip() == QStringLiteral("Modifica comuni IMU"))
                    modifica = b;
            ASSERT_TRUE(modifica);
            RisponditoreTest().AccodaFinestra([&](QDialog& e) {
                primaDellEditor = Testi();
                editor += dynamic_cast<TAliquoteImuForm*>(&e) != nullptr;
                return 0;
            });
            QTest::mousePress(modifica, Qt::LeftButton);
            EXPECT_EQ(QApplication::focusWidget(), partenza) << "the press took the focus from the field";
            QTest::mouseRelease(modifica, Qt::LeftButton);
            QCoreApplication::processEvents();
            EXPECT_EQ(editor, 1) << "the first click did not open the editor";
            f.Form().SetQuadroModificato(false);
        });
        ApriMascheraTerreni();
        EXPECT_FALSE(primaDellEditor.contains(avviso)) << primaDellEditor.join(u'|').toStdString();
    }
}

// In the window, "Modifica comuni IMU" opens the rates editor on the parcel's municipality, also
// when the field left for it holds a rate code the municipality lacks: no warning comes before
// the editor or in its place.
TEST_P(TestIciTerreni, ModificaComuniApreLEditorPrimaDellAvviso) {
    Aliquote();
    const QString tabella = GetNomeTabellaDaIdRes(IdResAliquoteImu, 0, QString::fromLatin1(NomeFileResImmobili));
    Inserisci(tabella, {{"key1", "H501"}, {"key2", "10"}, {"tiporec", "C"}, {"comune", "ROMA"}});
    Inserisci(tabella, {{"key1", "F205"}, {"key2", "11"}, {"tiporec", "C"}, {"comune", "MILANO"}});
    Terreno(Reale, 1, {{"idterreno", "TE1111111"}, {"codicecomu", "F205"}, {"soggici", "X"}, {"codaliq", "1"}});
    InstallaFinestraMaskForm();
    const QString avviso = QStringLiteral("Attenzione: codice e/o subcodice aliquota assenti in tabella aliquote");
    QString comuneDellEditor;
    QStringList primaDellEditor;
    bool maschera = false;
    AccodaFinestraMaskForm([&](TFinestraMaskForm& f) {
        maschera = true;
        // The rate code the user has typed, still in its field.
        QWidget* codice = f.ControlloCampo(CodiceAliquota)->Widget();
        codice->setFocus(Qt::OtherFocusReason);
        QCoreApplication::processEvents();
        SetMaskString(CodiceAliquota, QStringLiteral("7"));
        QToolButton* modifica = nullptr;
        for (QToolButton* b : f.window()->findChildren<QToolButton*>())
            if (b->toolTip() == QStringLiteral("Modifica comuni IMU"))
                modifica = b;
        if (!modifica) {
            ADD_FAILURE() << "no button \"Modifica comuni IMU\"";
            return;
        }
        RisponditoreTest().AccodaFinestra([&](QDialog& e) {
            primaDellEditor = Testi();
            if (auto* editor = dynamic_cast<TAliquoteImuForm*>(&e)) {
                editor->Oggetto().LoadInfo(QString());
                comuneDellEditor = editor->Oggetto().Lista(laComuni).Testo(0);
            }
            return 0;
        });
        modifica->click();
        QCoreApplication::processEvents();
        f.Form().SetQuadroModificato(false);
    });
    ApriMascheraTerreni();
    ASSERT_TRUE(maschera) << MessaggiMostrati();
    EXPECT_EQ(comuneDellEditor, QStringLiteral("F205"));
    EXPECT_FALSE(primaDellEditor.contains(avviso)) << primaDellEditor.join(u'|').toStdString();
}

// A parcel typed on screen as a user types it: subject to IMU without its kind it is refused at
// the save naming the field; of farm land it owes 357,75, in two instalments of cents that add up
// to it, shown (and so printed) with two decimals.
TEST_P(TestIciTerreni, AParcelSubjectToImuNeedsItsKindAndPaysInCents) {
    Aliquote({{"F205", "1", "", "1,06"}});
    InstallaFinestraMaskForm();
    QStringList rifiuto;
    QHash<int, QString> mostrati;
    bool maschera = false;
    AccodaFinestraMaskForm([&](TFinestraMaskForm& f) {
        maschera = true;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
        const std::pair<int, const char*> campi[] = {
            {Comune, "F205"},  {Dominicale, "200"},   {Agrario, "150"},       {Titolo, "1"},
            {Giorni, "365"},   {Possesso, "100"},     {ValoreImu, "200"}};
        for (const auto& [idMask, testo] : campi)
            DigitaNelCampo(idMask, QString::fromLatin1(testo));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F10);
        rifiuto = Testi();
        DigitaNelCampo(TipoTerreno, QStringLiteral("0"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F10);
        for (const int idMask : {Imponibile, ImpostaComune, AccontoComune, SaldoComune})
            mostrati.insert(idMask, GetMaskObj(idMask)->TestoControllo());
    });
    ApriMascheraTerreni();
    ASSERT_TRUE(maschera) << MessaggiMostrati();
    ASSERT_EQ(rifiuto.size(), 1) << rifiuto.join(u'|').toStdString();
    EXPECT_EQ(rifiuto[0], QStringLiteral("Indicare il \"Tipo terreno\" ai fini IMU.\n\r"));
    EXPECT_EQ(Testi(), rifiuto) << MessaggiMostrati();
    EXPECT_DOUBLE_EQ(Importo(Reale, 1, QStringLiteral("imponimu")), 33750);
    EXPECT_DOUBLE_EQ(Importo(Reale, 1, QStringLiteral("impostadov")), 357.75);
    EXPECT_DOUBLE_EQ(Importo(Reale, 1, QStringLiteral("acccomune")), 178.88);
    EXPECT_DOUBLE_EQ(Importo(Reale, 1, QStringLiteral("sdocomune")), 178.87);
    EXPECT_EQ(mostrati.value(Imponibile), QStringLiteral("33.750,00"));
    EXPECT_EQ(mostrati.value(ImpostaComune), QStringLiteral("357,75"));
    EXPECT_EQ(mostrati.value(AccontoComune), QStringLiteral("178,88"));
    EXPECT_EQ(mostrati.value(SaldoComune), QStringLiteral("178,87"));
}
