// What section RS hands over to the family members' returns when it is saved, on the shipped
// definitions and on both engines: one transaction for every member or none, only into returns
// that exist, are not verified and are not held by another workstation, the rows of members no
// longer named removed, the members' compilation state marked.

#include "sections/PassaggioQuadroH.h"

#include "database/sessione/LibDBValori.h"
#include "masks/LibMaskForm.h"
#include "masks/LibMaskFormCampi.h"
#include "sections/QuadroRH.h"
#include "shell/LibOperazioni.h"
#include "shell/LibStatoQuadri.h"
#include "tests/support/LockPeerClient.h"
#include "tests/support/QuadriTest.h"

namespace {

constexpr int IdResRH = 25;
constexpr int IdResRS = 34;
using TCampi = QList<std::pair<int, QString>>;

const QString A = QStringLiteral("BNCGNN80A01H501X");
const QString B = QStringLiteral("VRDLCU80A01H501Y");
// A member whose return is not in the database.
const QString N = QStringLiteral("NRIMRC80A01H501Z");

// The member fields of RS: code, quota, share, withholdings, ACE; the regime.
constexpr int Codice1 = 500, Quota1 = 501, Reddito1 = 504, Ritenute1 = 507, ACE1 = 509;
constexpr int Codice2 = 600, Quota2 = 601, Reddito2 = 604, ACE2 = 609;
constexpr int Regime = 915;

} // namespace

class TestPassaggioQuadroH : public TQuadriTest {
protected:
    void Prepara() override {
        ASSERT_NO_FATAL_FAILURE(TQuadriTest::Prepara());
        for (const QString& m : {A, B}) {
            QString stato(LunghezzaStatoQuadri, QLatin1Char('V'));
            stato[26 - 1] = stato[19 - 1] = QLatin1Char('C');
            ASSERT_NO_FATAL_FAILURE(
                InserisciFrontespizio(m, {{"statosq", stato}, {"relazsq", QString(LunghezzaStatoQuadri, QLatin1Char('V'))}}));
            ASSERT_NO_FATAL_FAILURE(InserisciScheda(m, {{"cogn_rag_s", "BIANCHI"}}));
        }
    }
    // Saves element 1 of the holder's RS with the fields typed; the save hands over.
    void Salva(const TCampi& Campi) {
        TVistaMaskFormTest::Accoda([&](TMaskForm& F, TVistaMaskFormTest& V) {
            for (const auto& [id, valore] : Campi)
                ASSERT_TRUE(V.Digita(id, valore)) << id;
            EXPECT_TRUE(F.SalvaMaschera(false, true)) << MessaggiMostrati();
        });
        const THandleEventCallBack callback = [](quint32 Msg, qint32, qint32, THandleEventParams&) {
            if (Msg == MSG_ON_SAVE_DB)
                PassaggioQuadroH();
            return 0;
        };
        ASSERT_TRUE(CreateMaskForm(IdResRS, {}, QStringLiteral("25.4.3"), callback, {19}, 12, 0, true, false));
    }
    static TCampi Membro1(const QString& Codice, const QString& ACE = QStringLiteral("50")) {
        return {{Codice1, Codice}, {Quota1, "30"},   {Reddito1, "1000"},
                {Ritenute1, "100"}, {ACE1, ACE},     {Regime, "1"}};
    }
    // The member's RH rows: element, holder, type, quota, share, withholdings.
    QStringList RigheRH(const QString& Membro) const {
        return RigheQuery("select key2, cod_fisc_, tipo, quota, c4, c9 from " + Tabella(IdResRH) +
                          " where key1 = \"" + Membro + "\" order by key2");
    }
    QStringList ElementoRS(const QString& Membro) const {
        return RigheQuery("select rs037005, rs037006, quadrodico from " + Tabella(IdResRS) + " where key1 = \"" +
                          Membro + "\" and key2 = 1");
    }
    QString Riga(const QString& Holder, const QString& Resto = QStringLiteral("1|30|1000|100")) const {
        return QStringLiteral("1|") + Holder + u'|' + Resto;
    }
};

// Saving twice leaves one row; the member's RS element 1 keeps its other columns and takes the
// ACE amount, 0 when the amount is gone; the member's totals and RN are marked and its RH is
// compiled; the member's list is re-packed at its next opening.
TEST_P(TestPassaggioQuadroH, TheMemberGetsOneRowAndTheACEAmount) {
    ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResRS, A, {{"key2", "1"}, {"quadrodico", "RF"}, {"rs037006", "9"}}));
    ASSERT_NO_FATAL_FAILURE(Salva(Membro1(A)));
    ASSERT_NO_FATAL_FAILURE(Salva(Membro1(A)));
    EXPECT_EQ(RigheRH(A), QStringList{Riga(Reale)});
    EXPECT_EQ(ElementoRS(A), QStringList{Reale + QStringLiteral("|50|RF")});
    EXPECT_TRUE(EsisteTraceLog(MarcaRicompattaRH(A)));
    EXPECT_EQ(ReadRelazioniQuadri(A).mid(18, 1), QStringLiteral("R"));
    EXPECT_EQ(ReadRelazioniQuadri(A).mid(25, 1), QStringLiteral("R"));
    EXPECT_EQ(ReadStatusSQ(A).mid(24, 1), QStringLiteral("C"));
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();

    ASSERT_NO_FATAL_FAILURE(Salva({{ACE1, "0"}}));
    EXPECT_EQ(ElementoRS(A), QStringList{Reale + QStringLiteral("|0|RF")});
    EXPECT_EQ(RigheRH(A), QStringList{Riga(Reale)});
}

// A member replaced by another loses this holder's row and ACE amount; a member without a return
// gets nothing but loses what this holder gave it before; rows of other holders stay.
TEST_P(TestPassaggioQuadroH, ReplacedAndMissingMembersLoseTheirRows) {
    ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResRH, A, {{"key2", "1"}, {"cod_fisc_", "ALTRO"}, {"c4", "7"}}));
    ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResRH, N, {{"key2", "1"}, {"cod_fisc_", Reale}, {"c4", "7"}}));
    ASSERT_NO_FATAL_FAILURE(Salva(Membro1(A)));
    ASSERT_EQ(RigheRH(A).size(), 2);
    ASSERT_NO_FATAL_FAILURE(Salva(Membro1(B) + TCampi{{Codice2, N}, {Quota2, "10"}, {Reddito2, "5"}, {ACE2, "5"}}));
    EXPECT_EQ(RigheRH(A), QStringList{QStringLiteral("1|ALTRO||0|7|0")});
    EXPECT_EQ(ElementoRS(A), QStringList{Reale + QStringLiteral("|0|")});
    EXPECT_EQ(RigheRH(B), QStringList{Riga(Reale)});
    EXPECT_TRUE(RigheRH(N).isEmpty());
    EXPECT_TRUE(ElementoRS(N).isEmpty());
    EXPECT_TRUE(DialogoMostrato(N + QStringLiteral(": dichiarazione non presente"))) << MessaggiMostrati();
}

// A verified member, or one another workstation holds, is left as it is and named; the other
// member is written.
TEST_P(TestPassaggioQuadroH, VerifiedOrHeldMembersAreUntouched) {
    ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResRH, A, {{"key2", "1"}, {"cod_fisc_", Reale}, {"c4", "7"}}));
    ASSERT_TRUE(SetDichiarazioneVerificata(A, true, false));
    ASSERT_NO_FATAL_FAILURE(Salva(Membro1(A) + TCampi{{Codice2, B}, {Quota2, "10"}, {ACE2, "5"}}));
    EXPECT_EQ(RigheRH(A), QStringList{QStringLiteral("1|") + Reale + QStringLiteral("||0|7|0")});
    EXPECT_TRUE(ElementoRS(A).isEmpty());
    EXPECT_EQ(RigheRH(B), QStringList{Riga(Reale, QStringLiteral("1|10|0|0"))});
    EXPECT_TRUE(DialogoMostrato(A + QStringLiteral(": dichiarazione verificata"))) << MessaggiMostrati();

    ASSERT_TRUE(SetDichiarazioneVerificata(A, false, false));
    // Another workstation holds the member's return.
    TLockPeer altra({Parametri().Server, Parametri().Username, Parametri().Password, NomeDatabase()},
                    QStringLiteral("bianchi"), QStringLiteral("pc-altro"), PrgConf.FileSemaforo.NomeFile);
    ASSERT_EQ(altra.Comando(QStringLiteral("init")), 1);
    ASSERT_EQ(altra.Comando(QStringLiteral("start key ") + A + QStringLiteral(" Modifica")), 0);
    RisponditoreTest().Azzera();
    ASSERT_NO_FATAL_FAILURE(Salva(Membro1(A) + TCampi{{Codice2, {}}}));
    EXPECT_EQ(RigheRH(A), QStringList{QStringLiteral("1|") + Reale + QStringLiteral("||0|7|0")});
    EXPECT_FALSE(EsisteTraceLog(MarcaRicompattaRH(A)));
    EXPECT_TRUE(DialogoMostrato(A + QStringLiteral(": dichiarazione in uso su un'altra postazione")))
        << MessaggiMostrati();
    // B, no longer named, loses its row.
    EXPECT_TRUE(RigheRH(B).isEmpty());
    EXPECT_EQ(altra.Comando(QStringLiteral("end key ") + A), 1);
}

// A write refused in one member's return leaves every member as it was.
TEST_P(TestPassaggioQuadroH, ARefusedWriteChangesNoMember) {
    const QString rifiutato = QStringLiteral("FALLISCE");
    ASSERT_NO_FATAL_FAILURE(InserisciFrontespizio(rifiutato, {}));
    ASSERT_NO_FATAL_FAILURE(Salva(Membro1(A)));
    const QString statoA = ReadRelazioniQuadri(A);
    ASSERT_NO_FATAL_FAILURE(RifiutaInserimenti(Tabella(IdResRH), QStringLiteral("key1")));
    ASSERT_TRUE(CancellaTraceLog(MarcaRicompattaRH(A)));
    RisponditoreTest().Azzera();
    ASSERT_NO_FATAL_FAILURE(Salva(Membro1(A, QStringLiteral("70")) + TCampi{{Codice2, rifiutato}, {Quota2, "10"}}));
    EXPECT_FALSE(RisponditoreTest().Dialoghi().empty());
    EXPECT_EQ(RigheRH(A), QStringList{Riga(Reale)});
    EXPECT_EQ(ElementoRS(A), QStringList{Reale + QStringLiteral("|50|")});
    EXPECT_FALSE(EsisteTraceLog(MarcaRicompattaRH(A)));
    EXPECT_EQ(ReadRelazioniQuadri(A), statoA);
    EXPECT_TRUE(RigheRH(rifiutato).isEmpty());
}

// Hostile or impossible member codes reach no other return: bound as values, skipped or named.
TEST_P(TestPassaggioQuadroH, BadMemberCodesWriteNothingElsewhere) {
    const QString ostile = QStringLiteral("x\" or \"1\"=\"1");
    for (const QString& codice : {ostile, QString(), Reale, QStringLiteral("BNCGNN80A01H501XY"), Estesa}) {
        SCOPED_TRACE(codice.toStdString());
        RisponditoreTest().Azzera();
        ASSERT_NO_FATAL_FAILURE(Salva({{Codice1, codice}, {Quota1, "30"}, {ACE1, "5"}, {Codice2, {}}}));
        EXPECT_TRUE(RigheQuery("select key1 from " + Tabella(IdResRH)).isEmpty());
        EXPECT_EQ(RigheQuery("select key1 from " + Tabella(IdResRS) + " order by key1"), QStringList{Reale});
        if (!codice.isEmpty()) {
            EXPECT_TRUE(DialogoMostrato(QStringLiteral("Quadro RH dei familiari non aggiornato per:")))
                << MessaggiMostrati();
        }
    }
    EXPECT_EQ(ReadRelazioniQuadri(A).mid(18, 1), QStringLiteral("V"));
}

ZOV_SU_ENTRAMBI_I_MOTORI(TestPassaggioQuadroH);
