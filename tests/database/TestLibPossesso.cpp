// The one check every write of a return's rows passes, on both engines: another workstation holds
// a taxpayer, and every way this workstation's session writes rows of its returns (a statement
// naming the return, a dataset's row, the field-value routines, a statement that does not say
// which returns it writes) is refused before it is sent, naming the holder, while the rows of other
// taxpayers and of tables outside the returns are written as ever.

#include "database/lock/LibLockUtils.h"
#include "database/lock/LibPossesso.h"
#include "database/sessione/LibDB.h"
#include "database/sessione/LibDBValori.h"
#include "tests/support/MaschereTest.h"

#include <gtest/gtest.h>

namespace {

class TestPossesso : public TSessioneMaschereTest {
protected:
    static inline const QString Verdi = QStringLiteral("VRDLGU75B02F205X");
    // What a refused write says first, for the return Chiave held by the other workstation.
    static QString Rifiuto(const QString& Chiave) {
        return QStringLiteral("La dichiarazione ") + Chiave + QStringLiteral(" è ora in uso da bianchi sul computer pc-altro (");
    }
};

ZOV_SU_ENTRAMBI_I_MOTORI(TestPossesso);

TEST_P(TestPossesso, NessunaScritturaDiUnaDichiarazioneInUsoAltrove) {
    Riga(14, {QStringLiteral("testo")}, {QStringLiteral("suo")});
    Riga(14, {QStringLiteral("key1"), QStringLiteral("testo")}, {Verdi, QStringLiteral("altro")});
    auto b = AltraPostazione();
    ASSERT_EQ(b->Comando(QStringLiteral("seleziona ") + CodFisc), lrPreso);
    const QString t = Tabella(14);
    const QString registro = Tabella(0);
    ASSERT_EQ(ColonnaDichiarazione(t), QStringLiteral("key1"));
    ASSERT_EQ(ColonnaDichiarazione(registro), QStringLiteral("key1"));
    EXPECT_EQ(ColonnaDichiarazione(Tabella(160)), QString());
    const QStringList prima = StatoDatabase(NomeDatabase());

    struct TScrittura {
        const char* Come;
        QString Chiave; // the return it names
        std::function<bool()> Scrivi;
    };
    const QString estesa = CodFisc + QStringLiteral("_2");
    const auto riga = [&](const QString& Chiave) {
        TTabellaAperta q(UniDB->ApriTabella(t, {}, false, false, false, true));
        q->SetFiltroSQL(QStringLiteral("key1 = '") + Chiave + u'\'');
        q->Open();
        q->Edit();
        q->FieldByName(QStringLiteral("testo"))->SetAsString(QStringLiteral("scritto"));
        q->Post();
        return true;
    };
    const TScrittura scritture[] = {
        {"un'istruzione che la nomina", CodFisc,
         [&] { return EseguiSQL(QStringLiteral("update ") + t + QStringLiteral(" set testo = \"x\" where key1 = \"") + CodFisc + u'"'); }},
        {"una dichiarazione successiva della stessa persona", estesa,
         [&] { return InsertValoreCampo(t, {QStringLiteral("key1"), QStringLiteral("testo")}, {estesa, QStringLiteral("x")}); }},
        {"la riga di un dataset", CodFisc, [&] { return riga(CodFisc); }},
        {"la scheda anagrafica", CodFisc,
         [&] { return SetValoreCampo(registro, {QStringLiteral("key1")}, {CodFisc}, {QStringLiteral("cogn_rag_s")}, {QStringLiteral("ROSSI")}, 2); }},
        {"la cancellazione dei suoi elementi", CodFisc, [&] { return EliminaRecords(Tabella(11), QStringLiteral("key1"), CodFisc); }},
    };
    for (const TScrittura& s : scritture) {
        SCOPED_TRACE(s.Come);
        RisponditoreTest().Azzera();
        bool scritto = true;
        try {
            scritto = s.Scrivi();
        } catch (const EUniError& e) {
            scritto = false;
            EXPECT_EQ(e.Tipo(), tePossessoNegato);
            EXPECT_TRUE(e.RigheCausa().value(0).startsWith(Rifiuto(s.Chiave)))
                << e.Messaggio().toStdString();
        }
        EXPECT_FALSE(scritto);
        if (TestiDialoghi().size() > 0) {
            EXPECT_TRUE(DialogoMostrato(Rifiuto(s.Chiave)))
                << MessaggiMostrati();
        }
        EXPECT_EQ(StatoDatabase(NomeDatabase()), prima);
    }
    // Another taxpayer's rows and a table outside the returns are written as ever; so is a write that
    // does not say which returns it writes, where its writer names them.
    RisponditoreTest().Azzera();
    EXPECT_TRUE(EseguiSQL(QStringLiteral("update ") + t + QStringLiteral(" set testo = \"mio\" where key1 = \"") + Verdi + u'"'));
    EXPECT_TRUE(InsertValoreCampo(Tabella(160), {QStringLiteral("key1"), QStringLiteral("descr")}, {QStringLiteral("COD1"), QStringLiteral("x")}));
    {
        const TScritturaDichiarazioni scrittura({Verdi});
        ASSERT_TRUE(scrittura.Concessa());
        EXPECT_TRUE(EseguiSQL(QStringLiteral("update ") + t + QStringLiteral(" set numero = 5 where testo = \"mio\"")));
    }
    EXPECT_TRUE(TestiDialoghi().isEmpty()) << MessaggiMostrati();
    EXPECT_EQ(RigheQuery(QStringLiteral("select key1, testo, numero from ") + t + QStringLiteral(" order by key1")),
              (QStringList{CodFisc + QStringLiteral("|suo|0"), Verdi + QStringLiteral("|mio|5")}));
    // A writer naming the return is refused before it writes, and told who holds it.
    const TScritturaDichiarazioni negata({estesa});
    EXPECT_FALSE(negata.Concessa());
    EXPECT_TRUE(negata.Titolare().startsWith(QStringLiteral("bianchi sul computer pc-altro (")));
    EXPECT_TRUE(negata.Rifiuto().value(0).startsWith(Rifiuto(estesa)));
    // Let go by the other workstation, the return is this one's to write.
    ASSERT_EQ(b->Comando(QStringLiteral("end share ") + CodFisc), 1);
    EXPECT_TRUE(EseguiSQL(QStringLiteral("update ") + t + QStringLiteral(" set testo = \"ora\" where key1 = \"") + CodFisc + u'"'));
}

} // namespace
