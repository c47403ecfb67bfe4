// Section RE on the shipped definition and layout, on both engines and for both the plain return
// and a further return of the same person ("_2"): the totals and caps of the calcolo on stored
// rows, the two-year arrangement, the exemption share, the losses of previous years, the ISA field
// and its boxes, the rate from the calculator, the dependency marks of a save, input that is not
// as expected.

#include "sections/QuadroRE.h"
#include "sections/ServiziQuadri.h"

#include "database/sessione/LibDBValori.h"
#include "masks/LibDistinteForm.h"
#include "masks/LibMaskFormCampi.h"
#include "program/Y317Prg.h"
#include "tests/support/QuadriTest.h"

#include <optional>

namespace {

using TCampi = QList<std::pair<int, QString>>;

} // namespace

class TestQuadroRE : public TQuadriTest {
protected:
    // RE's row of the return Key1 from the fields' values.
    void InserisciRE(const QString& Key1, const TCampi& Campi) {
        TValori valori;
        for (const auto& [idMask, valore] : Campi)
            valori << std::pair{Colonna(IdResRE, idMask), valore};
        ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResRE, Key1, valori));
    }
    // The stored value of a field of RE's row of the return Key1 ("(nessuna)" without a row).
    QString Valore(const QString& Key1, int IdMask) {
        const QStringList r = RigheQuery(SQLSelect({Colonna(IdResRE, IdMask)}) + SQLFrom(Tabella(IdResRE)) +
                                         SQLWhere(SQLConfrontoStr(QStringLiteral("key1"), 0, Key1)));
        return r.isEmpty() ? QStringLiteral("(nessuna)") : r.first();
    }
    double Importo(const QString& Key1, int IdMask) { return Valore(Key1, IdMask).toDouble(); }
    QStringList RigaRE(const QString& Key1) {
        return RigheQuery(SQLSelect({}) + SQLFrom(Tabella(IdResRE)) +
                          SQLWhere(SQLConfrontoStr(QStringLiteral("key1"), 0, Key1)), true);
    }
    // The other return of the same person.
    QString Altra(const QString& Key1) const { return Key1 == Reale ? Estesa : Reale; }
    // Opens RE on the current return and plays the script in it.
    static bool Apri(TVistaMaskFormTest::TCopione Copione) {
        TVistaMaskFormTest::Accoda(std::move(Copione));
        return ApriQuadroRE();
    }
    void Riordina() override {
        CalcoloAliquotaMedia = nullptr;
        TQuadriTest::Riordina();
    }
};

// The calcolo on the stored row, recomputed without a window, for each return of the person: the
// other return's rows (the same RE input, losses and an arrangement of its own) change nothing
// and are not recomputed.
TEST_P(TestQuadroRE, TheRecomputeGivesTheTotalsCapsAndIncome) {
    const struct {
        const char* Caso;
        TCampi RE;
        TValori Perdite, CP, RL;
        TCampi Attesi;
    } casi[] = {
        {"hotel expenses capped at 2 % of the fees net of 1108",
         {{reCompensi, "40000"}, {reCompensiNonAnnotati, "10000"}, {reAlberghiere, "1500"}}, {}, {}, {},
         {{reTotaleCompensi, "50000"}, {reAlberghiere, "800"}, {reTotaleSpese, "800"}, {reDifferenza, "49200"}}},
        {"entertainment capped at 1 %",
         {{reCompensi, "40000"}, {reCompensiNonAnnotati, "10000"}, {reAlberghiere, "1500"},
          {reRappresentanza, "300"}, {reRappresentanzaAltre, "200"}}, {}, {}, {},
         {{reRappresentanzaDeducibili, "400"}}},
        {"entertainment under the cap",
         {{reCompensi, "40000"}, {reCompensiNonAnnotati, "10000"}, {reRappresentanza, "100"}}, {}, {}, {},
         {{reRappresentanzaDeducibili, "100"}}},
        {"training raised to what was spent, at most 10000",
         {{reFormazione, "12000"}}, {}, {}, {}, {{reFormazioneDeducibili, "10000"}, {reTotaleFormazione, "10000"}}},
        {"training raised to what was spent",
         {{reFormazione, "3000"}}, {}, {}, {}, {{reFormazioneDeducibili, "3000"}}},
        {"partial taxation at 30 %",
         {{reCompensi, "10000"}, {reRegimeParziale, "2"}}, {}, {}, {}, {{reDifferenza, "10000"}, {reReddito, "3000"}}},
        {"a loss is not reduced",
         {{reLocazione, "10000"}, {reRegimeParziale, "2"}}, {}, {}, {},
         {{reDifferenza, "-10000"}, {reReddito, "-10000"}, {reRedditoNetto, "-10000"}}},
        {"an arrangement row without amounts",
         {{reCompensi, "5000"}, {reLocazione, "1000"}}, {},
         {{"cp002002", "0"}, {"cp002003", "0"}, {"cp009002", "0"}, {"cp009003", "0"}, {"cp009004", "0"}}, {},
         {{reDifferenza, "4000"}, {reRedditoSenzaConcordato, "4000"}}},
        {"the arrangement fixes the difference",
         {{reCompensi, "5000"}, {reLocazione, "1000"}}, {}, {{"cp002002", "1"}, {"cp009003", "7000"}}, {},
         {{reDifferenza, "7000"}, {reReddito, "7000"}, {reRedditoSenzaConcordato, "4000"}}},
        {"the exemption's share is taken once",
         {{reCompensi, "30000"}, {reRedditiFranchigia, "20000"}}, {}, {}, {{"l29col1", "10000"}},
         {{reReddito, "20000"}, {reRedditoSenzaConcordato, "20000"}}},
        {"losses of previous years",
         {{reCompensi, "10000"}}, {{"util_e_07", "1000"}, {"xxutil_e_x", "500"}}, {}, {},
         {{rePerdite, "1500"}, {reReddito, "10000"}, {reRedditoNetto, "8500"}, {reRedditoSenzaConcordato, "8500"}}},
        {"the average VAT rate's amount",
         {{reImponibileAliquotaMedia, "10000"}, {reAliquotaMedia, "20,5"}}, {}, {}, {},
         {{reImportoAliquotaMedia, "2050"}}},
    };
    ASSERT_NO_FATAL_FAILURE(InserisciFrontespizio(Estesa, {{"cognome", "ROSSI"}}));
    for (const QString& chiave : {Reale, Estesa}) {
        for (const auto& c : casi) {
            SCOPED_TRACE(chiave.toStdString() + ": " + c.Caso);
            for (const int idRes : {IdResRE, 4, 15, 48})
                ASSERT_TRUE(EseguiSQL("delete from " + Tabella(idRes)));
            ASSERT_NO_FATAL_FAILURE(InserisciRE(chiave, c.RE));
            ASSERT_NO_FATAL_FAILURE(InserisciRE(Altra(chiave), c.RE));
            for (const auto& [idRes, valori] : {std::pair{4, c.Perdite}, {48, c.CP}, {15, c.RL}}) {
                if (!valori.isEmpty()) {
                    ASSERT_NO_FATAL_FAILURE(InserisciRiga(idRes, chiave, valori));
                }
            }
            ASSERT_NO_FATAL_FAILURE(InserisciRiga(4, Altra(chiave), {{"util_e_07", "900"}}));
            ASSERT_NO_FATAL_FAILURE(InserisciRiga(48, Altra(chiave), {{"cp002002", "1"}, {"cp009003", "99"}}));
            Dichiarazione(chiave);
            const QStringList altra = RigaRE(Altra(chiave));
            EXPECT_TRUE(RicalcolaQuadroRE()) << MessaggiMostrati();
            for (const auto& [idMask, atteso] : c.Attesi)
                EXPECT_EQ(Importo(chiave, idMask), atteso.toDouble()) << idMask;
            EXPECT_EQ(RigaRE(Altra(chiave)), altra) << "the other return was recomputed";
            EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
        }
    }
}

// Without an RE row the recompute runs nothing and writes nothing.
TEST_P(TestQuadroRE, TheRecomputeWithoutARowWritesNothing) {
    ASSERT_NO_FATAL_FAILURE(InserisciRE(Estesa, {{reCompensi, "100"}}));
    TRegistroSQL registro;
    EXPECT_TRUE(RicalcolaQuadroRE());
    EXPECT_TRUE(registro.Scritture().isEmpty()) << registro.Scritture().join(u'\n').toStdString();
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
}

// Saving RE marks RN (which has data) to be recalculated, leaves RR II-III (which has none) and
// clears RE's own mark; the other return's status is untouched.
TEST_P(TestQuadroRE, ASaveMarksItsDependants) {
    QString stato(100, u' ');
    stato[19 - 1] = u'C';
    stato[33 - 1] = u'V';
    QString relazioni(100, u' ');
    relazioni[14 - 1] = u'R';
    for (const QString& chiave : {Estesa, Reale}) {
        if (chiave == Estesa) {
            ASSERT_NO_FATAL_FAILURE(InserisciFrontespizio(Estesa, {{"cognome", "ROSSI"}}));
        }
        ASSERT_TRUE(UpdateValoreCampo(TabellaFrontespizio, QStringLiteral("key1"), chiave,
                                      {QStringLiteral("statosq"), QStringLiteral("relazsq")}, {stato, relazioni}));
    }
    Dichiarazione(Estesa);
    EXPECT_TRUE(Apri([](TMaskForm& F, TVistaMaskFormTest& V) {
        ASSERT_TRUE(V.Digita(reCompensi, QStringLiteral("1000")));
        V.Esci();
        EXPECT_TRUE(F.SalvaMaschera(false, true)) << MessaggiMostrati();
    }));
    const auto relazsq = [&](const QString& Chiave) {
        return RigheQuery(SQLSelect({QStringLiteral("relazsq")}) + SQLFrom(TabellaFrontespizio) +
                          SQLWhere(SQLConfrontoStr(QStringLiteral("key1"), 0, Chiave)))
            .value(0);
    };
    const QString dopo = relazsq(Estesa);
    ASSERT_GE(dopo.size(), 33);
    EXPECT_EQ(dopo[19 - 1], u'R');
    EXPECT_EQ(dopo[33 - 1], u'V');
    EXPECT_EQ(dopo[14 - 1], u'V');
    EXPECT_EQ(relazsq(Reale).trimmed(), relazioni.trimmed());
    EXPECT_EQ(Importo(Estesa, reTotaleCompensi), 1000);
}

// Without the ISA or parameters box, 1113 is cleared on entering, cannot be typed into and its
// button says so.
TEST_P(TestQuadroRE, TheISAAmountIsReadOnlyWithoutTheBoxes) {
    ASSERT_NO_FATAL_FAILURE(InserisciRE(Reale, {{reImportoDaISA, "500"}}));
    EXPECT_TRUE(Apri([](TMaskForm&, TVistaMaskFormTest& V) {
        EXPECT_EQ(GetMaskFloat(reImportoDaISA), 500);
        TMaskObj* campo = GetMaskObj(reImportoDaISA);
        V.ImpostaFocus(cmCampo, campo);
        EXPECT_TRUE(campo->ReadOnly());
        EXPECT_EQ(GetMaskFloat(reImportoDaISA), 0);
        campo->HandleOnEditButtonClick(0);
    }));
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Campo di sola lettura"))) << MessaggiMostrati();
}

// The boxes are those of the return the mask shows, also when no ripresa ran (a row kept in
// manual calculation, its checks switched back on in the window): opened after a return without
// them, a return with ISA keeps its amount, and "Ripresa" answering nothing leaves both ISA
// results as they were.
TEST_P(TestQuadroRE, TheISABoxesAreTheCurrentReturnsAndANullResultKeepsTheAmounts) {
    ASSERT_NO_FATAL_FAILURE(InserisciFrontespizio(Estesa, {{"key14", "X"}}));
    ASSERT_NO_FATAL_FAILURE(InserisciRE(Reale, {{reImportoDaISA, "300"}}));
    ASSERT_NO_FATAL_FAILURE(InserisciRE(Estesa, {{reImportoDaISA, "500"}, {reSecondoRisultatoISA, "40"}}));
    ASSERT_TRUE(EseguiSQL("update " + Tabella(IdResRE) + " set newstatus = \"M\""));
    EXPECT_TRUE(Apri({}));
    Dichiarazione(Estesa);
    EXPECT_TRUE(Apri([](TMaskForm& F, TVistaMaskFormTest& V) {
        // The user switches the checks back on: the field events reach the section again.
        F.CheckBoxDisabilitaControlliCambiata(false);
        TMaskObj* campo = GetMaskObj(reImportoDaISA);
        ASSERT_TRUE(V.ImpostaFocus(cmCampo, campo));
        EXPECT_FALSE(campo->ReadOnly());
        EXPECT_EQ(GetMaskFloat(reImportoDaISA), 500);
        campo->HandleOnEditButtonClick(0);
        EXPECT_EQ(GetMaskFloat(reImportoDaISA), 500);
        EXPECT_EQ(GetMaskFloat(reSecondoRisultatoISA), 40);
    }));
}

// The exclusion cause beside a ticked ISA box is pointed out on leaving the field.
TEST_P(TestQuadroRE, AnExclusionCauseWithTheISABoxIsPointedOut) {
    ASSERT_TRUE(EseguiSQL("update " + TabellaFrontespizio + " set key14 = \"X\""));
    EXPECT_TRUE(Apri([](TMaskForm&, TVistaMaskFormTest& V) {
        ASSERT_TRUE(V.Digita(reCausaEsclusione, QStringLiteral("1")));
        EXPECT_EQ(GetMaskCountComboBox(reCausaEsclusione), 14);
        V.Esci();
    }));
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Attenzione: presenza contemporanea di causa di\n\resclusione e di "
                                               "casella \"ISA\" barrata nel frontespizio")))
        << MessaggiMostrati();
}

// The calculator's button writes only a rate reported in this call.
TEST_P(TestQuadroRE, TheRateButtonWritesOnlyAReportedRate) {
    ASSERT_NO_FATAL_FAILURE(InserisciRE(Reale, {{reAliquotaMedia, "7"}}));
    std::optional<double> risposta;
    CalcoloAliquotaMedia = [&] { return risposta; };
    EXPECT_TRUE(Apri([&](TMaskForm&, TVistaMaskFormTest& V) {
        ASSERT_TRUE(V.Digita(reAliquotaMedia, QStringLiteral("7")));
        GetMaskObj(reAliquotaMedia)->HandleOnEditButtonClick(0);
        EXPECT_EQ(GetMaskFloat(reAliquotaMedia), 7);
        risposta = 20;
        GetMaskObj(reAliquotaMedia)->HandleOnEditButtonClick(0);
        EXPECT_EQ(GetMaskFloat(reAliquotaMedia), 20);
    }));
}

// Opened through the section tree's number; the shipped definition and layout build without a
// message, the computed fields read-only, the hidden ones hidden.
TEST_P(TestQuadroRE, TheDispatcherOpensTheSectionOnItsShippedLayout) {
    RegistraServiziQuadri();
    const struct {
        int Numero;
        int IdRes;
    } voci[] = {{114, IdResRE}};
    for (const auto& v : voci) {
        SCOPED_TRACE(v.Numero);
        const TMascheraAperta aperta = ApriDalNumero(v.Numero);
        EXPECT_EQ(aperta.IdRes, v.IdRes);
        EXPECT_TRUE(aperta.Avvisi.isEmpty()) << aperta.Avvisi.join(u'\n').toStdString();
        EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
    }
    EXPECT_TRUE(Apri([](TMaskForm&, TVistaMaskFormTest& V) {
        for (const int id : {reTotaleCompensi, reReddito, rePerdite, reRedditoNetto}) {
            V.Digita(id, QStringLiteral("1"));
            EXPECT_TRUE(GetMaskObj(id)->ReadOnly()) << id;
        }
        for (const int id : {int(reCompensiNonAnnotatiDiCui), int(reAlberghiereUlteriori), IdMaskCollegamentoDistinte,
                             int(reRedditoSenzaConcordato)})
            EXPECT_FALSE(GetMaskObj(id)->Visible()) << id;
    }));
}

// The bad input of a return: the losses and arrangement tables missing, a registry card without
// data: neutral values, and nothing written but RE's own row.
TEST_P(TestQuadroRE, MissingSourceTablesGiveNeutralValues) {
    ASSERT_NO_FATAL_FAILURE(InserisciRE(Reale, {{reCompensi, "5000"}, {reLocazione, "1000"}}));
    ASSERT_TRUE(EseguiSQL("drop table " + Tabella(4)));
    ASSERT_TRUE(EseguiSQL("drop table " + Tabella(48)));
    TRegistroSQL registro;
    EXPECT_TRUE(RicalcolaQuadroRE());
    EXPECT_EQ(Importo(Reale, reDifferenza), 4000);
    EXPECT_EQ(Importo(Reale, rePerdite), 0);
    EXPECT_EQ(Importo(Reale, reRedditoNetto), 4000);
    // RE's row, and the dependency marks on the frontispiece.
    for (const QString& s : registro.Scritture())
        EXPECT_TRUE(s.contains(Tabella(IdResRE), Qt::CaseInsensitive) ||
                    s.startsWith("update " + TabellaFrontespizio + " set \"relazsq\"", Qt::CaseInsensitive))
            << s.toStdString();
}

// Amounts typed that are no number count 0; a number in the program's notation is taken and
// rounded to whole euro.
TEST_P(TestQuadroRE, TypedAmountsThatAreNoNumbersCountZero) {
    EXPECT_TRUE(Apri([](TMaskForm&, TVistaMaskFormTest& V) {
        ASSERT_TRUE(V.Digita(reCompensi, QStringLiteral("abc")));
        V.Esci();
        EXPECT_EQ(GetMaskFloat(reTotaleCompensi), 0);
        ASSERT_TRUE(V.Digita(reCompensi, QStringLiteral("1.234,5")));
        V.Esci();
        EXPECT_EQ(GetMaskFloat(reTotaleCompensi), 1235);
    }));
}

// A field whose itemized list totals another amount is pointed out on leaving and keeps the focus.
TEST_P(TestQuadroRE, AnAmountUnlikeItsListIsPointedOut) {
    ASSERT_NO_FATAL_FAILURE(InserisciRE(Reale, {{reSpese20, "800"}, {IdMaskCollegamentoDistinte, "20250101120000"}}));
    ASSERT_NO_FATAL_FAILURE(Inserisci(GetNomeTabellaDaIdRes(IdResDistinte), {{"key1", Reale},
                                                                            {"key2", QString::number(reSpese20)},
                                                                            {"key42", "20250101120000"},
                                                                            {"descriz", "voce"},
                                                                            {"importo", "500"}}));
    EXPECT_TRUE(Apri([](TMaskForm& F, TVistaMaskFormTest& V) {
        ASSERT_TRUE(V.Digita(reSpese20, QStringLiteral("800")));
        V.Esci();
        EXPECT_EQ(F.CurrMaskObj, GetMaskObj(reSpese20));
    }));
    EXPECT_TRUE(DialogoMostrato(
        QStringLiteral("L'importo è diverso da quanto indicato nella distinta, modificare la distinta")))
        << MessaggiMostrati();
}

ZOV_SU_ENTRAMBI_I_MOTORI(TestQuadroRE);
