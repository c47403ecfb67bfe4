// The field object without a database: values of every input type as typed or written, the
// checks on leaving a field, typing filters, state, buttons, pick lists and tooltips.

#include "framework/LibGlobals.h"
#include "framework/LibImporti.h"
#include "framework/LibUtils.h"
#include "masks/LibMaskObjs.h"
#include "tests/support/TestSupport.h"

#include <QDate>
#include <cmath>
#include <gtest/gtest.h>
#include <random>

namespace {

class TestMaskObj : public testing::Test {
protected:
    void SetUp() override { AzzeraPrgConf(); }
    void TearDown() override { AzzeraPrgConf(); }

    static std::unique_ptr<TMaskObj> Campo(int TipoInput, int LenCampo = 15, int ShortView = 0) {
        TResInfoData d;
        d.NomeCampo = QStringLiteral("campo");
        d.TipoInput = TipoInput;
        d.IdMask = 1;
        d.LenCampo = LenCampo;
        d.ShortView = ShortView;
        auto c = std::make_unique<TMaskObj>(d);
        c->CreateControl(nullptr, nullptr);
        return c;
    }
    // What a user does: enters the field, types the text, leaves it. False when the value was
    // sent back for correction.
    static bool Digita(TMaskObj& C, const QString& Testo) {
        C.HandleOnEnter();
        C.TestoCambiato(Testo);
        return C.HandleOnExit();
    }
    static QString UltimoMessaggio() {
        const auto& d = RisponditoreTest().Dialoghi();
        return d.empty() ? QString() : d.back().Testo;
    }
};

TEST_F(TestMaskObj, ValoriPerTipoDiInput) {
    struct TCaso {
        int Tipo;
        const char* Testo;
        bool Digitato; // typed and left, else written with AsString
        const char* Mostrato;
        double Numero;
        int ShortView = 0;
    };
    const TCaso casi[] = {
        {2, "1234,567", true, "1.234,57", 1234.57},
        {2, "1.234,565", false, "1.234,57", 1234.57},
        {4, "1234,567", true, "1.235,00", 1235},
        {4, "1234,567", true, "1235", 1235, 1},
        {5, "-1234,5", true, "-1.235,00", -1235},
        {24, "12,99", false, "12", 12},
        {25, "-1234,99", false, "-1.234", -1234},
        {3, "-1234,50", true, "-1.234,50", -1234.5},
        {6, "12,5", true, "12,50", 12.5},
        {26, "1234,5678", false, "1.234,5678", 1234.5678},
        {2, "0", true, "", 0},
        {9, "0", true, "", 0},
        {10, "-12", true, "-12", -12},
        {15, "3", true, "03", 3},
        {7, "010203", true, "01/02/2003", 37653},
        {7, "010226", true, "01/02/1926", 9529},
        {50, "01022025", false, "01/02/2025", 45689},
        {7, "31022025", false, "", 0},
        {19, "1805", true, "1805", 1805},
        {1, "  Testo libero  ", false, "Testo libero", 0},
        {8, "12a", true, "", 0},
    };
    for (const TCaso& c : casi) {
        auto f = Campo(c.Tipo, c.Tipo == 15 ? 2 : 15, c.ShortView);
        if (c.Digitato)
            EXPECT_TRUE(Digita(*f, QString::fromUtf8(c.Testo))) << c.Tipo << " " << c.Testo;
        else
            f->SetAsString(QString::fromUtf8(c.Testo));
        EXPECT_EQ(f->TestoControllo(), QString::fromUtf8(c.Mostrato)) << c.Tipo << " " << c.Testo;
        EXPECT_DOUBLE_EQ(f->AsFloat(), c.Numero) << c.Tipo << " " << c.Testo;
    }
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty());
}

// Amounts written by the program: rounded as the type requires, a decimal comma, a dot every three
// digits for 4 to 12 integer digits, none beyond.
TEST_F(TestMaskObj, ImportiScrittiDalProgramma) {
    struct TCaso {
        int Tipo;
        double Valore;
        const char* Mostrato;
    };
    const TCaso casi[] = {
        {3, 0.5, "0,50"},
        {3, 999.99, "999,99"},
        {3, 1000, "1.000,00"},
        {3, -1234.5, "-1.234,50"},
        {3, 12.345, "12,35"},
        {3, 0.004, ""},
        {3, -0.004, ""},
        {3, 497.2, "497,20"},
        {3, 123456789012.34, "123.456.789.012,34"},
        {3, 1234567890123.45, "1234567890123,45"},
        {3, 2e15, "2000000000000000,00"},
        {3, -2e15, "-2000000000000000,00"},
        {4, 1234.5, "1.235,00"},
        {4, -999.5, "-1.000,00"},
        {4, 0.49, ""},
        {24, -1234.99, "-1.234"},
        {24, 999, "999"},
        {24, 1000, "1.000"},
        {24, 123456789012345.0, "123456789012345"},
    };
    for (const TCaso& c : casi) {
        auto f = Campo(c.Tipo);
        f->SetAsFloat(c.Valore);
        EXPECT_EQ(f->TestoControllo(), QString::fromUtf8(c.Mostrato)) << c.Tipo << " " << c.Valore;
    }
}

// The digits of a written amount are made from its whole units; Qt's own fixed format of the
// rounded value, with the thousands dots, is the oracle, from a thousandth to 1e13 (beyond, a
// cent is below the 15 digits a double holds and the two formats may round its noise apart).
TEST_F(TestMaskObj, ImportiScrittiComeIlFormatoFissoDiQt) {
    const struct {
        int Tipo;
        int Decimali;
        std::function<double(double)> Arrotonda;
    } tipi[] = {
        {TIPO_INPUT_DOUBLE_MIN_MAX_NO_ARR, 2, [](double v) { return RoundAmount(1, v); }},
        {TIPO_INPUT_DOUBLE_MIN_MAX_ARR, 2, [](double v) { return RoundAmount(0, v); }},
        {TIPO_INPUT_DOUBLE_MIN_MAX_NO_ARR_NO_DEC, 0, [](double v) { return std::trunc(v); }},
    };
    std::mt19937_64 caso(1213);
    std::uniform_real_distribution<double> esponente(-3, 13);
    for (const auto& t : tipi) {
        auto f = Campo(t.Tipo);
        for (int i = 0; i < 5000; ++i) {
            const double grezzo = (caso() % 2 ? -1 : 1) * std::pow(10.0, esponente(caso));
            const double valore = i % 2 ? grezzo : RoundAmount(1, grezzo);
            const double v = t.Arrotonda(std::round(valore * 1e6) / 1e6);
            const QString atteso =
                v == 0 ? QString()
                       : FormatThousands(QString::number(v, 'f', t.Decimali).replace(QLatin1Char('.'), QLatin1Char(',')));
            f->SetAsFloat(valore);
            ASSERT_EQ(f->TestoControllo(), atteso) << t.Tipo << " " << qPrintable(QString::number(valore, 'g', 17));
        }
    }
}

// A field keeps the number its text reads as, and the one it was last written from, only while
// the text is the same: typed, written as a number or as text, read by another type, written in
// another view or over another colour, it always gives what its text says.
TEST_F(TestMaskObj, IlNumeroSegueIlTesto) {
    auto f = Campo(TIPO_INPUT_DOUBLE_MIN_MAX_NO_ARR);
    f->SetAsFloat(12.5);
    EXPECT_EQ(f->AsFloat(), 12.5);
    f->HandleOnEnter();
    f->TestoCambiato(QStringLiteral("13"));
    EXPECT_EQ(f->AsFloat(), 13); // still in the field
    ASSERT_TRUE(f->HandleOnExit());
    EXPECT_EQ(f->TestoControllo(), QStringLiteral("13,00"));
    // The value it was last written from, after typing, is written again.
    f->SetAsFloat(12.5);
    EXPECT_EQ(f->TestoControllo(), QStringLiteral("12,50"));
    EXPECT_EQ(f->AsFloat(), 12.5);
    f->SetAsString(QStringLiteral("1.000,25"));
    EXPECT_EQ(f->AsFloat(), 1000.25);
    f->ScriviTestoControllo(QStringLiteral("-7,5"));
    EXPECT_EQ(f->AsFloat(), -7.5);
    EXPECT_EQ(f->AsInteger(), -7);
    // Written twice over another colour: the same text, red again.
    f->SetAsFloat(-7.5);
    f->SetFontColor(ColoreRGB(0, 0, 255));
    f->SetAsFloat(-7.5);
    EXPECT_EQ(f->TestoControllo(), QStringLiteral("-7,50"));
    EXPECT_EQ(f->ColoreTesto(), clRosso);
    // Only a percentage may end in its "%": the same text reads as nothing in an amount.
    f->ScriviTestoControllo(QStringLiteral("12,5%"));
    EXPECT_EQ(f->AsFloat(), 0);
    f->TipoInput = TIPO_INPUT_DECIMAL_0_100;
    EXPECT_EQ(f->AsFloat(), 12.5);
    // Whole euros shown short: the same value is written in the new view.
    auto euro = Campo(TIPO_INPUT_DOUBLE_0_MAX_ARR);
    euro->SetAsFloat(1234.5);
    EXPECT_EQ(euro->TestoControllo(), QStringLiteral("1.235,00"));
    TResInfoData breve = euro->ResInfoData();
    breve.ShortView = 1;
    euro->SetResInfoData(breve);
    euro->SetAsFloat(1234.5);
    EXPECT_EQ(euro->TestoControllo(), QStringLiteral("1235"));
}

TEST_F(TestMaskObj, ImportoNegativoEModificaDelValore) {
    auto f = Campo(TIPO_INPUT_DOUBLE_MIN_MAX_NO_ARR);
    ASSERT_TRUE(Digita(*f, QStringLiteral("-1234,50")));
    EXPECT_EQ(f->ColoreTesto(), clRosso);
    EXPECT_EQ(f->AsString(), QStringLiteral("-1234,50"));
    EXPECT_EQ(f->AsInteger(), -1234);
    f->HandleOnEnter();
    EXPECT_EQ(f->TestoControllo(), QStringLiteral("-1234,5"));
    EXPECT_EQ(f->ColoreTesto(), clTestoFinestra);
    // A long amount is never cut to the column's length.
    auto corto = Campo(TIPO_INPUT_DOUBLE_0_MAX_NO_ARR, 6);
    corto->SetAsFloat(1234567.891);
    EXPECT_EQ(corto->TestoControllo(), QStringLiteral("1.234.567,89"));
}

// A value the field does not take is refused naming the field and what was typed; the field goes
// back to the value it was entered with, so that leaving it again (as a save does) takes that
// value without asking anew. Limits are written as the field writes its values.
TEST_F(TestMaskObj, LimitiConControlloObbligato) {
    int uscite = 0;
    auto f = Campo(TIPO_INPUT_DOUBLE_0_MAX_NO_ARR);
    f->OnExit = [&](TMaskObj*) { ++uscite; };
    ASSERT_TRUE(Digita(*f, QStringLiteral("250")));
    for (const char* testo : {"-5", "99999999999"}) {
        RisponditoreTest().Azzera();
        EXPECT_FALSE(Digita(*f, QString::fromLatin1(testo)));
        ASSERT_EQ(RisponditoreTest().Dialoghi().size(), 1u);
        EXPECT_EQ(UltimoMessaggio(), QStringLiteral("Valore fuori dai limiti nel campo campo: \"") +
                                         QString::fromLatin1(testo) +
                                         QStringLiteral("\".\r\nMin: 0,00\r\nMax: 9.999.999.999,00\r\n"
                                                        "Il campo torna al valore che aveva."));
        EXPECT_EQ(RisponditoreTest().Dialoghi().back().Icona, TIconaDialogo::Avviso);
        EXPECT_EQ(f->AsFloat(), 250);
        // Left again, as a save leaves the field: the value it holds is taken, without a word.
        EXPECT_TRUE(f->HandleOnExit());
        EXPECT_EQ(f->TestoControllo(), QStringLiteral("250,00"));
        EXPECT_EQ(RisponditoreTest().Dialoghi().size(), 1u);
    }
    EXPECT_EQ(uscite, 3);

    // Zero is never out of range.
    auto zero = Campo(TIPO_INPUT_DOUBLE_0_MAX_NO_ARR);
    zero->SetFloatRange(5, 10);
    EXPECT_TRUE(Digita(*zero, QStringLiteral("0")));

    // A value the field already held when entered stays, and must be corrected.
    auto tenuto = Campo(TIPO_INPUT_DOUBLE_0_MAX_NO_ARR);
    tenuto->SetAsFloat(50);
    tenuto->SetFloatRange(0, 10);
    tenuto->HandleOnEnter();
    EXPECT_FALSE(tenuto->HandleOnExit());
    EXPECT_EQ(
        UltimoMessaggio(),
        QStringLiteral("Valore fuori dai limiti nel campo campo: \"50\".\r\nMin: 0,00\r\nMax: 10,00"));
    EXPECT_EQ(tenuto->AsFloat(), 50);

    struct TCaso {
        int Tipo;
        const char* Testo;
        QString Prima; // the refusal's reason, before the field is named
        QString Dopo;  // its lines after the field's, each led by a line break
    };
    const QString oggi = FormatoData(QDate::currentDate());
    const TCaso rifiutati[] = {
        {TIPO_INPUT_DECIMAL_0_100, "150", QStringLiteral("Valore fuori dai limiti"),
         QStringLiteral("\r\nMin: 0,00\r\nMax: 100,00")},
        {TIPO_INPUT_DOUBLE_0_MAX_NO_ARR_NO_DEC, "-5", QStringLiteral("Valore fuori dai limiti"),
         QStringLiteral("\r\nMin: 0\r\nMax: 9.999.999.999")},
        {TIPO_INPUT_MESI, "13", QStringLiteral("Valore non presente nella lista"), {}},
        {TIPO_INPUT_DATA, "0102", QStringLiteral("Formato data non valido"),
         QStringLiteral("\r\nEs.: \r\n") + oggi + QStringLiteral(" - ") + QString(oggi).remove(u'/')},
        {TIPO_INPUT_DATA, "01011800", QStringLiteral("Data fuori dai limiti"),
         QStringLiteral("\r\nMin: 01/01/1900\r\nMax: 31/12/2099")},
        // The right form naming no day of the calendar is told apart from a wrong form.
        {TIPO_INPUT_DATA, "31/02/1982", QStringLiteral("Data inesistente"), {}},
        {TIPO_INPUT_DATA, "310282", QStringLiteral("Data inesistente"), {}},
        {TIPO_INPUT_GG_MM, "2902", QStringLiteral("Data inesistente"), {}},
        {TIPO_INPUT_GG_MM, "290", QStringLiteral("Formato data non valido"),
         QStringLiteral("\r\nEsempio: 1805")},
        {TIPO_INPUT_MM_AAAA, "132010", QStringLiteral("Data inesistente"), {}},
        {TIPO_INPUT_MM_AAAA, "1320", QStringLiteral("Formato data non valido"),
         QStringLiteral("\r\nEs.: 102010")},
        {TIPO_INPUT_INT_0_MAX, "-5", QStringLiteral("Valore fuori dai limiti"),
         QStringLiteral("\r\nMin: 0\r\nMax: 99999")},
    };
    for (const TCaso& c : rifiutati) {
        auto r = Campo(c.Tipo, c.Tipo == TIPO_INPUT_MESI ? 2 : 10);
        EXPECT_FALSE(Digita(*r, QString::fromUtf8(c.Testo))) << c.Tipo << " " << c.Testo;
        EXPECT_EQ(UltimoMessaggio(), c.Prima + QStringLiteral(" nel campo campo: \"") +
                                         QString::fromUtf8(c.Testo) + QStringLiteral("\".") + c.Dopo +
                                         QStringLiteral("\r\nIl campo torna al valore che aveva."))
            << c.Tipo;
        EXPECT_TRUE(r->TestoControllo().isEmpty()) << c.Tipo << " " << c.Testo;
    }
    // An empty day and month is left alone.
    EXPECT_TRUE(Digita(*Campo(TIPO_INPUT_GG_MM, 4), QString()));
}

// Letters typed into an amount are refused, not read as zero: the message names the field and the
// text, the field keeps the amount it held; a formatted amount with thousands' dots is read.
TEST_F(TestMaskObj, LettereInUnImportoRifiutate) {
    TResInfoData d;
    d.NomeCampo = QStringLiteral("rc001003");
    d.Descrizione = QStringLiteral("RC1 - Reddito di lavoro dipendente");
    d.TipoInput = TIPO_INPUT_DOUBLE_0_MAX_NO_ARR;
    d.IdMask = 1;
    d.LenCampo = 15;
    TMaskObj f(d);
    f.CreateControl(nullptr, nullptr);
    int uscite = 0;
    f.OnExit = [&](TMaskObj*) { ++uscite; };
    ASSERT_TRUE(Digita(f, QStringLiteral("6500")));
    for (const char* testo : {"3a2.0b00x", "abc", "12 euro"}) {
        RisponditoreTest().Azzera();
        EXPECT_FALSE(Digita(f, QString::fromUtf8(testo))) << testo;
        EXPECT_EQ(RisponditoreTest().Dialoghi().size(), 1u) << testo;
        EXPECT_TRUE(UltimoMessaggio().startsWith(QStringLiteral("Importo non valido nel campo RC1 - Reddito di lavoro dipendente: \"") +
                                                 QString::fromUtf8(testo) + u'"'))
            << UltimoMessaggio().toStdString();
        EXPECT_EQ(f.AsFloat(), 6500) << testo;
        EXPECT_EQ(uscite, 1) << testo;
    }
    RisponditoreTest().Azzera();
    EXPECT_TRUE(Digita(f, QStringLiteral("1.234,50")));
    EXPECT_EQ(f.AsFloat(), 1234.5);
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty());
}

// In every kind of number field a number is taken only in a shape an Italian writes it (typed or
// pasted: the text as a whole); any other text is refused naming the field and the text, the
// field keeps its 50, and the exit goes no further.
TEST_F(TestMaskObj, NumeriSoloNellaFormaCheSiScrive) {
    struct TCaso {
        int Tipo;
        const char* Testo;
        const char* Mostrato; // nullptr: refused
    };
    const TCaso casi[] = {
        {TIPO_INPUT_DOUBLE_0_MAX_NO_ARR, "1.234,5", "1.234,50"},
        {TIPO_INPUT_DOUBLE_0_MAX_NO_ARR, "2.50", nullptr},
        {TIPO_INPUT_DOUBLE_0_MAX_NO_ARR, "12,345,6", nullptr},
        {TIPO_INPUT_DOUBLE_0_MAX_NO_ARR, "12 345", nullptr},
        {TIPO_INPUT_DOUBLE_MIN_MAX_ARR, "-1.234,5", "-1.235,00"},
        {TIPO_INPUT_DOUBLE_MIN_MAX_ARR, "1.5", nullptr},
        {TIPO_INPUT_DOUBLE_0_MAX_NO_ARR_NO_DEC, "1.234", "1.234"},
        {TIPO_INPUT_DOUBLE_0_MAX_NO_ARR_NO_DEC, "12,99", "12"},
        {TIPO_INPUT_DOUBLE_0_MAX_NO_ARR_NO_DEC, "2.50", nullptr},
        {TIPO_INPUT_DOUBLE_0_MAX_NO_ARR_NO_DEC, "1e9", nullptr},
        {TIPO_INPUT_DECIMAL_0_100, "12,5%", "12,50"},
        {TIPO_INPUT_DECIMAL_0_100, "12.5", nullptr},
        {TIPO_INPUT_N_DECIMALI, "0,125", "0,125"},
        {TIPO_INPUT_N_DECIMALI, "0.125", nullptr},
        {TIPO_INPUT_STRINGA_NUMERICA_DECIMAL, "1.234,5678", "1.234,5678"},
        {TIPO_INPUT_STRINGA_NUMERICA_DECIMAL, "1,2,3", nullptr},
        {TIPO_INPUT_INT_0_MAX, "1.234", "1234"},
        {TIPO_INPUT_INT_0_MAX, "1,5", nullptr},
        {TIPO_INPUT_INT_MIN_MAX, "12a", nullptr},
    };
    for (const TCaso& c : casi) {
        SCOPED_TRACE(testing::Message() << c.Tipo << " " << c.Testo);
        auto f = Campo(c.Tipo);
        int uscite = 0;
        f->OnExit = [&](TMaskObj*) { ++uscite; };
        ASSERT_TRUE(Digita(*f, QStringLiteral("50")));
        RisponditoreTest().Azzera();
        EXPECT_EQ(Digita(*f, QString::fromUtf8(c.Testo)), c.Mostrato != nullptr);
        if (c.Mostrato) {
            EXPECT_EQ(f->TestoControllo(), QString::fromUtf8(c.Mostrato));
            EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << UltimoMessaggio().toStdString();
            EXPECT_EQ(uscite, 2);
            continue;
        }
        EXPECT_EQ(UltimoMessaggio(), (IsTipoInputImporto(c.Tipo) ? QStringLiteral("Importo") : QStringLiteral("Numero")) +
                                         QStringLiteral(" non valido nel campo campo: \"") + QString::fromUtf8(c.Testo) +
                                         QStringLiteral("\".\r\n") + FormaImportoDigitato(IsTipoInputImporto(c.Tipo)) +
                                         QStringLiteral("\r\nIl campo torna al valore che aveva."));
        EXPECT_EQ(f->AsFloat(), 50);
        EXPECT_EQ(uscite, 1);
    }
}

// A read-only amount is only read: entering it keeps the amount formatted as it is shown
// elsewhere, not the plain number an editable field is typed as.
TEST_F(TestMaskObj, ImportoInSolaLetturaFormattato) {
    auto f = Campo(TIPO_INPUT_DOUBLE_0_MAX_NO_ARR);
    f->SetAsFloat(6500);
    f->SetReadOnly(true);
    f->HandleOnEnter();
    EXPECT_EQ(f->TestoControllo(), QStringLiteral("6.500,00"));
    EXPECT_TRUE(f->HandleOnExit());
    EXPECT_EQ(f->TestoControllo(), QStringLiteral("6.500,00"));
    // Editable, it is typed as a plain number.
    f->SetReadOnly(false);
    f->HandleOnEnter();
    EXPECT_EQ(f->TestoControllo(), QStringLiteral("6500"));
    ASSERT_TRUE(f->HandleOnExit());
    // Made read-only for the visit by the section's own rule when entered (a computed amount): the
    // same.
    auto calcolato = Campo(TIPO_INPUT_DOUBLE_0_MAX_ARR);
    calcolato->SetAsFloat(500);
    calcolato->OnEnter = [](TMaskObj* Campo) { Campo->SetReadOnly(true); };
    calcolato->HandleOnEnter();
    EXPECT_EQ(calcolato->TestoControllo(), QStringLiteral("500,00"));
    EXPECT_TRUE(calcolato->HandleOnExit());
    EXPECT_EQ(calcolato->TestoControllo(), QStringLiteral("500,00"));
}

TEST_F(TestMaskObj, LimitiConContinuaOCorreggi) {
    PrgConf.Impostazioni.DisabilitaControlloLimiti = true;
    int uscite = 0;
    auto f = Campo(TIPO_INPUT_DECIMAL_0_100);
    f->OnExit = [&](TMaskObj*) { ++uscite; };
    RisponditoreTest().AccodaRisultato(101); // Correggi
    EXPECT_FALSE(Digita(*f, QStringLiteral("150")));
    const TRichiestaDialogo& d = RisponditoreTest().Dialoghi().back();
    EXPECT_EQ(d.Pulsanti, QStringList({"Continua", "Correggi"}));
    EXPECT_EQ(d.PulsantePredefinito, 0);
    EXPECT_EQ(d.Titolo, PrgConf.AppInfo.Titolo);
    EXPECT_EQ(
        d.Testo,
        QStringLiteral("Valore fuori dai limiti nel campo campo: \"150\".\r\nMin: 0,00\r\nMax: 100,00"));
    // "Correggi" leaves what was typed in the field, to be mended.
    EXPECT_EQ(f->AsFloat(), 150);
    EXPECT_EQ(uscite, 0);
    RisponditoreTest().AccodaRisultato(100); // Continua
    EXPECT_TRUE(Digita(*f, QStringLiteral("150")));
    RisponditoreTest().AccodaRisultato(0); // closed
    EXPECT_TRUE(Digita(*f, QStringLiteral("150")));
    EXPECT_EQ(f->TestoControllo(), QStringLiteral("150,00"));
    EXPECT_EQ(uscite, 2);
}

TEST_F(TestMaskObj, ListeEValoriInMinuscolo) {
    auto sn = Campo(TIPO_INPUT_S_N);
    sn->SetAsString(QStringLiteral("s"));
    EXPECT_TRUE(sn->EsisteValoreInComboBox(QStringLiteral("s")));
    EXPECT_EQ(sn->IndexValoreComboBox(QStringLiteral("s")), 1);
    // Held when entered, not typed: it stays, to be corrected.
    sn->HandleOnEnter();
    EXPECT_FALSE(sn->HandleOnExit());
    EXPECT_EQ(UltimoMessaggio(), QStringLiteral("Valore non presente nella lista nel campo campo: \"s\"."));
    EXPECT_EQ(sn->AsString(), QStringLiteral("s"));

    auto mesi = Campo(TIPO_INPUT_MESI, 2);
    EXPECT_EQ(mesi->GetCountComboBox(), 12);
    EXPECT_EQ(mesi->GetValoreComboBox(1, {}), QStringLiteral("01"));
    auto giorno = Campo(TIPO_INPUT_DATA_DAY, 10);
    giorno->SetAsString(QStringLiteral("01/01/2020"));
    giorno->AssignDefaultValues();
    EXPECT_EQ(giorno->AsString(), FormatoData(QDate::currentDate()));

    // Lists of other types stay empty.
    auto testo = Campo(TIPO_INPUT_STRINGA);
    testo->AddItemComboBox(QStringLiteral("A"), {});
    EXPECT_EQ(testo->GetCountComboBox(), 0);
    EXPECT_EQ(testo->GetValoreComboBox(1, QStringLiteral("nessuno")), QStringLiteral("nessuno"));
}

TEST_F(TestMaskObj, SuggerimentiEDropDown) {
    auto elenco = Campo(TIPO_INPUT_COMBOBOX, 5);
    QStringList attesi;
    for (int i = 1; i <= 20; ++i) {
        elenco->AddItemComboBox(QStringLiteral("V%1").arg(i), {});
        if (i <= 13)
            attesi << QStringLiteral("V%1").arg(i);
    }
    attesi << QStringLiteral("Altro..");
    TUserHint h;
    elenco->HandleShowHint(h);
    EXPECT_EQ(h.Caption, QStringLiteral("F8 Elenco valori"));
    EXPECT_EQ(h.HintInfo, attesi.join(QStringLiteral("\r\n")));
    const TElencoDropDown e = elenco->HandleInitPopup();
    EXPECT_FALSE(e.Intestazioni);
    EXPECT_EQ(e.Larghezza, 150);

    auto sesso = Campo(TIPO_INPUT_M_F);
    sesso->SetAsString(QStringLiteral("F"));
    sesso->HandleShowHint(h);
    EXPECT_EQ(h.Caption, QStringLiteral("Descrizione valore"));
    EXPECT_EQ(h.HintInfo, QStringLiteral("F: Femminile"));
    EXPECT_EQ(sesso->HandleInitPopup().RigaCorrente, 1);
    EXPECT_EQ(sesso->HandleInitPopup().Larghezza, 300);
    sesso->ScegliRigaDropDown(0);
    EXPECT_EQ(sesso->AsString(), QStringLiteral("M"));

    // F8 opens the calendar; the section never sees the key.
    int tasti = 0;
    auto data = Campo(TIPO_INPUT_DATA, 10);
    data->OnKeyDown = [&](TMaskObj*, quint16&, Qt::KeyboardModifiers) { ++tasti; };
    quint16 f8 = VK_F8;
    data->HandleOnKeyDown(f8, Qt::NoModifier);
    EXPECT_EQ(f8, 0);
    EXPECT_TRUE(data->DropDownAperto());
    EXPECT_EQ(tasti, 0);
    data->ScegliDataDropDown(45689);
    EXPECT_EQ(data->AsString(), QStringLiteral("01/02/2025"));
    EXPECT_FALSE(data->DropDownAperto());

    // Read-only and mandatory notes come before the text, each moving the caption before it into
    // the text; the field's help replaces it all and keeps the tooltip a second longer for each
    // space.
    auto obbligatorio = Campo(TIPO_INPUT_DATA, 10);
    obbligatorio->SetObbligatorio(true);
    obbligatorio->SetReadOnly(true);
    TUserHint n;
    obbligatorio->HandleShowHint(n);
    EXPECT_EQ(n.Caption, QStringLiteral("Informazione"));
    EXPECT_EQ(n.HintInfo, QStringLiteral("Campo obbligatorio\r\n\r\nInformazione\r\nCampo di sola lettura\r\n\r\nF8 Calendario"));
    obbligatorio->HelpCaption = QStringLiteral("Data");
    obbligatorio->HelpText = QStringLiteral("Data di nascita\r\nin cifre");
    TUserHint aiuto;
    obbligatorio->HandleShowHint(aiuto);
    EXPECT_EQ(aiuto.Caption, QStringLiteral("Data"));
    EXPECT_EQ(aiuto.HideTimeout, 3000);
}

TEST_F(TestMaskObj, TastiEIncolla) {
    struct TCaso {
        int Tipo;
        char16_t Tasto;
        char16_t Atteso;
    };
    const TCaso casi[] = {{TIPO_INPUT_DATA, u'a', 15},   {TIPO_INPUT_DATA, u'/', u'/'},
                          {TIPO_INPUT_GG_MM, u'/', 15},  {TIPO_INPUT_STRINGA_NUMERICA, u'7', u'7'},
                          {TIPO_INPUT_DOUBLE_0_MAX_NO_ARR_NO_DEC, u',', 15},
                          {TIPO_INPUT_DOUBLE_0_MAX_NO_ARR, u',', u','}, {TIPO_INPUT_STRINGA, 27, 0}};
    for (const TCaso& c : casi) {
        int chiamate = 0;
        auto f = Campo(c.Tipo);
        f->OnKeyPress = [&](TMaskObj*, QChar&) { ++chiamate; };
        QChar k(c.Tasto);
        f->HandleOnKeyPress(k);
        EXPECT_EQ(k, QChar(c.Atteso)) << c.Tipo;
        EXPECT_EQ(chiamate, c.Tasto == 27 ? 0 : 1) << c.Tipo;
    }
    // Pasted text: digits only for numeric text; dates and whole amounts keep their characters.
    int cambi = 0;
    auto numerico = Campo(TIPO_INPUT_STRINGA_NUMERICA);
    numerico->OnChange = [&](TMaskObj*) { ++cambi; };
    numerico->TestoCambiato(QStringLiteral("12a4"));
    EXPECT_EQ(numerico->TestoControllo(), QString());
    EXPECT_EQ(cambi, 0);
    numerico->TestoCambiato(QStringLiteral("1234"));
    EXPECT_EQ(cambi, 1);
    auto data = Campo(TIPO_INPUT_DATA, 10);
    data->TestoCambiato(QStringLiteral("01.02.2025"));
    EXPECT_EQ(data->TestoControllo(), QStringLiteral("01022025"));
}

TEST_F(TestMaskObj, StatoEPulsanti) {
    TResInfoData d;
    d.TipoInput = TIPO_INPUT_STRINGA;
    d.IdMask = 7;
    d.LenCampo = 10;
    d.Obbligatorio = true;
    TMaskObj senza(d);
    EXPECT_FALSE(senza.Obbligatorio()); // no control yet
    senza.SetVisible(false);
    EXPECT_FALSE(senza.Visible());

    TMaskObj f(d);
    f.CreateControl(nullptr, nullptr);
    f.Geometria = QRect(50, 10, 76, 19);
    EXPECT_TRUE(f.Obbligatorio()); // the definition's flag, once there is a control
    EXPECT_EQ(f.ColoreBordo(), ColoreRGB(255, 128, 128));
    EXPECT_TRUE(f.Visible());
    f.SetVisible(false);
    EXPECT_FALSE(f.Visible());
    f.SetVisible(true);

    int clic = -1;
    f.OnEditButtonClick = [&](TMaskObj*, int i) { clic = i; };
    TEditButton* b0 = f.AddEditButton(QStringLiteral("Uno"), 3, VK_F5, QStringLiteral("uno"), {}, true);
    TEditButton* b1 = f.AddEditButton(QStringLiteral("Due"), -1, VK_F8, {}, QStringLiteral("Vai"), false);
    EXPECT_EQ(b0->Geometria, QRect(127, 10, 19, 19));
    EXPECT_EQ(b1->Geometria, QRect(147, 10, 7 * 3 + 2 * 7 + 19, 19));
    EXPECT_TRUE(b1->ImmaginiVecchie);
    quint16 f8 = VK_F8;
    f.HandleOnKeyDown(f8, Qt::ShiftModifier);
    EXPECT_EQ(clic, 1);
    EXPECT_EQ(f8, 0);

    f.SetReadOnly(true);
    EXPECT_FALSE(b0->Enabled);
    EXPECT_EQ(f.ColoreSfondo(), ColoreRGB(214, 222, 223));
    clic = -1;
    f.HandleOnEditButtonClick(0);
    EXPECT_EQ(clic, -1);
    EXPECT_EQ(UltimoMessaggio(), QStringLiteral("Campo di sola lettura"));

    d.TipoInput = 66;
    d.Caption = QStringLiteral("Calcola");
    d.ImageSize = 24;
    d.ImageIndex = 5;
    TMaskObj pulsante(d);
    pulsante.CreateControl(nullptr, nullptr);
    EXPECT_EQ(pulsante.Geometria.size(), QSize(27 + 7 * 7 + 2 * 7, 27));
    pulsante.SetReadOnly(true);
    EXPECT_TRUE(pulsante.ReadOnly());
    EXPECT_FALSE(pulsante.Enabled());

    auto casella = Campo(TIPO_INPUT_CHECKBOX, 1);
    casella->SetAsString(QStringLiteral("X"));
    EXPECT_EQ(casella->AsInteger(), 1);
    casella->SetReadOnly(true);
    EXPECT_EQ(casella->AspettoCheckBox(), acPiatto);
}

} // namespace
