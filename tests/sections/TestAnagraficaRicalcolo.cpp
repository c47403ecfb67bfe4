// The taxpayer's name belongs to the registry card: "Ricalcolo" takes it from there into the
// frontispiece and never writes the card, so a new taxpayer made through the card and a surname
// corrected in the card both reach the frontispiece's row, the supply's record B and the printed
// frontispiece. On the employee's return, both engines, through the taxpayer box, the card's mask
// and the ribbon's command.

#include "database/definizioni/LibResUtils.h"
#include "database/sessione/LibDB.h"
#include "database/sessione/LibDBValori.h"
#include "masks/LibMaskForm.h"
#include "program/Y317Prg.h"
#include "shell/LibSelezione.h"
#include "shell/LibServiziEsterni.h"
#include "sections/QuadroFrontespizio.h"
#include "taxpayers/LibMaskAnagrafica.h"
#include "taxpayers/LibServiziAnagrafica.h"
#include "tests/support/FornituraDipendenteTest.h"
#include "tests/support/TestSupport.h"
#include "tests/support/VistaMaskFormTest.h"

#include <gtest/gtest.h>

namespace {

class TestAnagraficaRicalcolo : public TFornituraDipendenteTest {
protected:
    void Prepara() override {
        ASSERT_NO_FATAL_FAILURE(TFornituraDipendenteTest::Prepara());
        RegistraServiziAnagrafica();
    }
    void Riordina() override {
        RipristinaServiziEsterni();
        TFornituraDipendenteTest::Riordina();
    }

    // The card's mask of the current taxpayer: surname and name typed, "Salva ed esci".
    static void ScriviNellaScheda(const QString& Cognome, const QString& Nome) {
        TVistaMaskFormTest::Accoda([&](TMaskForm& F, TVistaMaskFormTest& V) {
            ASSERT_TRUE(V.Digita(caCognome, Cognome));
            ASSERT_TRUE(V.Digita(caNome, Nome));
            V.Esci();
            EXPECT_TRUE(F.SalvaMaschera(true, false)) << MessaggiMostrati();
        });
        EXPECT_TRUE(ServiziEsterni().ApriMaskAnagraficaUnica99()) << MessaggiMostrati();
    }

    QStringList Scheda() const {
        return RigheQuery(SQLSelect({QStringLiteral("cogn_rag_s"), QStringLiteral("nome")}) +
                          SQLFrom(GetNomeTabellaDaIdRes(0)) + SQLWhere(SQLConfrontoStr(QStringLiteral("key1"), 0, Reale)));
    }
    QStringList Frontespizio() const {
        return RigheQuery(SQLSelect({QStringLiteral("cognome"), QStringLiteral("nome")}) + SQLFrom(Tabella(3)) +
                          SQLWhere(SQLConfrontoStr(QStringLiteral("key1"), 0, Reale)));
    }
    // Surname and name as record B of the supply carries them.
    QString NomeRecordB() {
        const QByteArray File = Fornitura();
        for (qsizetype p = 0; p + 1900 <= File.size(); p += 1900)
            if (File[p] == 'B')
                return QString::fromLatin1(File.mid(p + PosizioneCognomeB - 1, 24)).trimmed() + u'|' +
                       QString::fromLatin1(File.mid(p + PosizioneCognomeB - 1 + 24, 20)).trimmed();
        return QStringLiteral("<nessun record B>");
    }
    // Surname and name as the printed frontispiece carries them.
    static QString NomeStampato() {
        const QStringList Stampati = CampiStampati(QStringLiteral("FR#"));
        const auto valore = [&](const QString& Campo) {
            for (const QString& s : Stampati)
                if (s.startsWith(Campo + u'='))
                    return s.mid(Campo.size() + 1);
            return QStringLiteral("<assente>");
        };
        return valore(QStringLiteral("COGNOME")) + u'|' + valore(QStringLiteral("NOME"));
    }
    // Every place the name is read from after "Ricalcolo".
    void NomeOvunque(const QString& CognomeENome) {
        EXPECT_EQ(Scheda(), QStringList{CognomeENome});
        EXPECT_EQ(Frontespizio(), QStringList{CognomeENome});
        EXPECT_EQ(NomeRecordB(), CognomeENome);
        EXPECT_EQ(NomeStampato(), CognomeENome);
    }

    static constexpr int PosizioneCognomeB = 107;
};

ZOV_SU_ENTRAMBI_I_MOTORI(TestAnagraficaRicalcolo);

// A code typed in the taxpayer box that the registry does not know: "Sì", the card filled in and
// "Salva ed esci", "Sì" to the return's creation and its frontispiece saved; then RC typed and
// "Ricalcolo".
TEST_P(TestAnagraficaRicalcolo, UnNuovoDichiaranteDallaSchedaTieneIlNomeDopoIlRicalcolo) {
    ASSERT_TRUE(EseguiSQL("delete from " + GetNomeTabellaDaIdRes(0) + " where key1 = " + Letterale(Reale)));
    ASSERT_TRUE(EseguiSQL("delete from " + Tabella(3) + " where key1 = " + Letterale(Reale)));
    PrgConf.CurrDich = {};
    PrgConf.CurrDich.NomeCampoCognome = QStringLiteral("cognome");
    PrgConf.CurrDich.NomeCampoNome = QStringLiteral("nome");
    TSelezioneSQ selezione{[](quint32 Msg, qint32 wParam, qint32 lParam) {
        THandleEventParams p{};
        return Msg == MSG_ON_NEW_DICH ? OnProgramEvent(Msg, wParam, lParam, p) : 0;
    }};
    RisponditoreTest().Azzera();
    RisponditoreTest().AccodaRisultato(RispostaSi); // "Continuare con la compilazione?"
    RisponditoreTest().AccodaRisultato(RispostaSi); // "Dichiarante non trovato, lo vuoi creare?"
    TVistaMaskFormTest::Accoda([](TMaskForm& F, TVistaMaskFormTest& V) {
        ASSERT_TRUE(V.Digita(caCognome, QStringLiteral("ROSSI")));
        ASSERT_TRUE(V.Digita(caNome, QStringLiteral("MARIO")));
        V.Esci();
        EXPECT_TRUE(F.SalvaMaschera(true, false)) << MessaggiMostrati();
    });
    TVistaMaskFormTest::Accoda([](TMaskForm& F, TVistaMaskFormTest&) {
        EXPECT_TRUE(F.SalvaMaschera(true, false)) << MessaggiMostrati();
    });
    selezione.ImpostaTestoDich(Reale);
    ASSERT_TRUE(selezione.ConvalidaDichiarante(false, true)) << MessaggiMostrati();
    ASSERT_EQ(PrgConf.CurrDich.CodFiscEsteso, Reale);
    ASSERT_NO_FATAL_FAILURE(DigitaRC("45"));

    ASSERT_NO_FATAL_FAILURE(RicalcoloRiuscito());
    NomeOvunque(QStringLiteral("ROSSI|MARIO"));
}

// A frontispiece row that holds no name yet (written by another program, or before the card was
// filled in): "Ricalcolo" fills it from the card and leaves the card as it was.
TEST_P(TestAnagraficaRicalcolo, IlRicalcoloPrendeIlNomeDallaSchedaSenzaScriverla) {
    ASSERT_TRUE(UpdateValoreCampo(Tabella(3), QStringLiteral("key1"), Reale,
                                  {QStringLiteral("cognome"), QStringLiteral("nome")}, {QString(), QString()}));
    ASSERT_NO_FATAL_FAILURE(DigitaRC("45"));
    ASSERT_NO_FATAL_FAILURE(RicalcoloRiuscito());
    NomeOvunque(QStringLiteral("ROSSI|MARIO"));
}

// The surname corrected in the card while the frontispiece's window still shows the old one: the
// frontispiece saved from its window does not put the old surname back, and "Ricalcolo" carries
// the new one everywhere.
TEST_P(TestAnagraficaRicalcolo, UnCognomeCorrettoNellaSchedaArrivaOvunque) {
    ASSERT_NO_FATAL_FAILURE(DigitaRC("45"));
    ApriESalva(100, [](TVistaMaskFormTest&) {
        EXPECT_EQ(GetMaskString(frCognome), QStringLiteral("ROSSI"));
        ASSERT_NO_FATAL_FAILURE(ScriviNellaScheda(QStringLiteral("ROSSINI"), QStringLiteral("MARIO")));
        EXPECT_EQ(GetMaskString(frCognome), QStringLiteral("ROSSI"));
        RisponditoreTest().AccodaRisultato(RispostaSi); // the signatures the mask offers
    });
    EXPECT_EQ(Scheda(), QStringList{"ROSSINI|MARIO"});

    ASSERT_NO_FATAL_FAILURE(RicalcoloRiuscito());
    NomeOvunque(QStringLiteral("ROSSINI|MARIO"));
}

} // namespace
