// The exchange folder's round trip on both engines: the returns an export writes, erased here and
// imported back from the folder, are every table's rows as they were, the property archive's and
// the F24 archive's included; the returns not exported are never touched.

#include "tests/support/AnagraficaTest.h"

#include "database/definizioni/LibResUtils.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibCodiceFiscale.h"
#include "framework/LibGlobals.h"
#include "imports/LibImportDichForm.h"
#include "program/Y317Prg.h"
#include "taxpayers/LibEsportaDich.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

const QString A = QStringLiteral("RSSMRA45C12F205C");
const QString A2 = A + QStringLiteral("_2");
// Worked out from the personal data, so that the code agrees with the NERI CARLO inserted below.
// This is the return left out of the export: its rows must survive both the deletion and the
// import.
const QString C = CreaCodiceFiscale(u"NERI", u"CARLO", u"M", u"03/04/1960", u"F205", false);
constexpr int IdResRC = 7, IdResDeleghe = 85, IdResRPIIIA = 71, IdResFornitori = 201, IdResDistinte = 497,
              IdResAppunti = 498;

class TestEsportaImportaDich : public TAnagraficaTest {
protected:
    // Builds the starting rows in an order that matters: tables first, then their names, then the
    // data. ASSERT_NO_FATAL_FAILURE is needed because a failed ASSERT inside a helper leaves only
    // the helper, and this method would otherwise carry on with half the data.
    void Prepara() override {
        ASSERT_NO_FATAL_FAILURE(TAnagraficaTest::Prepara());
        ASSERT_TRUE(InstallaTabelleImmobili()) << MessaggiMostrati();
        ASSERT_TRUE(InstallaTabelleF24()) << MessaggiMostrati();
        ASSERT_NO_FATAL_FAILURE(
            CreaTabelleMancanti({IdResRC, IdResDeleghe, IdResRPIIIA, IdResFornitori, IdResDistinte, IdResAppunti}));
        PrgConf.SelDich.IdRes = 3;
        PrgConf.CurrDich.NomeCampoCognome = QStringLiteral("cognome");
        PrgConf.CurrDich.NomeCampoNome = QStringLiteral("nome");
        PrgConf.AppInfo.Sigla = QStringLiteral("ZOV");
        // The inserts below address these tables by position, from 3 for IdResRC to 11 for
        // IdResAppunti, so a new table belongs at the end. The same number can mean different
        // tables: 3 taken with the F24 resource file is not the return's front page.
        Tabelle = {TabellaFrontespizio,
                   TabellaScheda,
                   TabellaAltriDati,
                   GetNomeTabellaDaIdRes(IdResRC),
                   GetNomeTabellaDaIdRes(IdResDeleghe),
                   GetNomeTabellaDaIdRes(IdResFabbricati, 0, QString::fromLatin1(NomeFileResImmobili)),
                   GetNomeTabellaDaIdRes(IdResTerreni, 0, QString::fromLatin1(NomeFileResImmobili)),
                   GetNomeTabellaDaIdRes(3, 0, QString::fromLatin1(NomeFileResF24)),
                   GetNomeTabellaDaIdRes(75, 0, QString::fromLatin1(NomeFileResF24)),
                   GetNomeTabellaDaIdRes(IdResRPIIIA),
                   GetNomeTabellaDaIdRes(IdResDistinte),
                   GetNomeTabellaDaIdRes(IdResAppunti)};
        // An empty name would give broken SQL in Contenuto and in the test's deletions, so it is
        // stopped here with the whole list shown.
        for (const QString& t : std::as_const(Tabelle))
            ASSERT_FALSE(t.isEmpty()) << Tabelle.join(u',').toStdString();

        ASSERT_NO_FATAL_FAILURE(InserisciFrontespizio(A, {{"cognome", "ROSSI"}, {"nome", "MARIO"}}));
        ASSERT_NO_FATAL_FAILURE(InserisciFrontespizio(A2, {{"cognome", "ROSSI"}, {"nome", "MARIO"}}));
        ASSERT_NO_FATAL_FAILURE(InserisciFrontespizio(C, {{"cognome", "NERI"}, {"nome", "CARLO"}}));
        // A2 gets neither of these rows: they are entered once per person, under the key without
        // suffix.
        for (const QString& k : {A, C}) {
            ASSERT_NO_FATAL_FAILURE(InserisciScheda(k, {{"cogn_rag_s", k == A ? "ROSSI" : "NERI"}}));
            ASSERT_NO_FATAL_FAILURE(InserisciAltriDati(k, {}));
        }
        // A's rows carry "2" and A2's carries "1" in the same column, so rows brought back under
        // the wrong return would show in the comparison.
        for (int n = 1; n <= 3; ++n)
            ASSERT_NO_FATAL_FAILURE(Inserisci(Tabelle[3], {{"key1", A}, {"key2", QString::number(n)}, {"rc001001", "2"}}));
        ASSERT_NO_FATAL_FAILURE(Inserisci(Tabelle[3], {{"key1", A2}, {"key2", "1"}, {"rc001001", "1"}}));
        ASSERT_NO_FATAL_FAILURE(Inserisci(Tabelle[3], {{"key1", C}, {"key2", "1"}}));
        // The ampersand and angle brackets are markup in XML, the format of the exchanged files,
        // and must come back as plain text.
        ASSERT_NO_FATAL_FAILURE(Inserisci(Tabelle[4], {{"key1", A}, {"key2", "1"}, {"identif", "DELEGA & <1>"}}));
        // Buildings go to A and land to A2, so the property archive has rows to restore for both
        // exported returns.
        for (int n = 1; n <= 2; ++n)
            ASSERT_NO_FATAL_FAILURE(Inserisci(Tabelle[5], {{"key1", A}, {"key2", QString::number(n)},
                                                           {"idfabbrica", QStringLiteral("FB000000%1").arg(n)}}));
        ASSERT_NO_FATAL_FAILURE(Inserisci(Tabelle[6], {{"key1", A2}, {"key2", "1"}, {"idterreno", "TE0000001"}}));
        ASSERT_NO_FATAL_FAILURE(Inserisci(Tabelle[7], {{"key1", A}, {"cognome", "ROSSI"}}));
        ASSERT_NO_FATAL_FAILURE(Inserisci(Tabelle[8], {{"key1", A}, {"key2", "1"}, {"anno", "2024"}}));
        ASSERT_NO_FATAL_FAILURE(Inserisci(Tabelle[8], {{"key1", C}, {"key2", "1"}, {"anno", "2023"}}));
        // A note with a form feed and one with the mark the files use for such characters.
        ASSERT_NO_FATAL_FAILURE(Inserisci(Tabelle[9], {{"key1", A}, {"key2", "1"}, {"anno", "2022"},
                                                       {"note", QStringLiteral("prima\fdopo\x01\uE000\uE001")}}));
        // A key2 that is not a number: it has to travel as text.
        ASSERT_NO_FATAL_FAILURE(Inserisci(Tabelle[10], {{"key1", A}, {"key2", "E8"}}));
        // Like the form feed above, a vertical tab is not a character XML 1.0 admits, so it cannot
        // be written to the file as it is.
        ASSERT_NO_FATAL_FAILURE(Inserisci(Tabelle[11], {{"key1", A}, {"descriz", "Telefonare\vprima di maggio"}}));
        // An intermediary whose code is the taxpayer's: the office's data, not the return's.
        Fornitori = GetNomeTabellaDaIdRes(IdResFornitori);
        // Kept out of Tabelle on purpose: the test neither deletes this row nor finds it in
        // Contenuto, and compares its table separately.
        ASSERT_NO_FATAL_FAILURE(Inserisci(Fornitori, {{"key1", A}, {"nome", "MARIO"}}));
        RisponditoreTest().Azzera();
    }

    // Every row of the tables, each table's rows by key, each value as the program's text.
    QStringList Contenuto() const {
        QStringList Righe;
        for (const QString& t : Tabelle) {
            // Ordering by key makes two readings comparable whatever order the engine returns rows
            // in. Some tables may lack key2, and naming it there would make the query fail.
            const bool ConKey2 = EsisteCampo(t, {QStringLiteral("key2")});
            const TQueryAperta Q(EseguiQuery(QStringLiteral("select * from ") + t + QStringLiteral(" order by key1") +
                                             (ConKey2 ? QStringLiteral(", key2") : QString())));
            // A table that cannot be read replaces the whole result with a single line, which then
            // fails the minimum of 15 rows.
            if (!Q)
                return {t + QStringLiteral(": illeggibile")};
            for (Q->First(); !Q->Eof(); Q->Next()) {
                QStringList r{t};
                // A null is written as "<null>" and an empty text as nothing after the equals
                // sign, so an import that turned one into the other would be noticed.
                for (int i = 0; i < Q->FieldCount(); ++i)
                    r << Q->Fields(i)->FieldName() + u'=' +
                             (Q->Fields(i)->IsNull() ? QStringLiteral("<null>") : TestoValore(Q->Fields(i)->Value()));
                Righe << r.join(u'|');
            }
        }
        return Righe;
    }

    // Filled by Prepara in a fixed order, which the inserts rely on.
    QStringList Tabelle;
    QString Fornitori;
};

ZOV_SU_ENTRAMBI_I_MOTORI(TestEsportaImportaDich);

TEST_P(TestEsportaImportaDich, LaCartellaEsportataReimportataRidaLeRighe) {
    const QStringList Prima = Contenuto();
    // Guards against comparing two nearly empty readings at the end. Prepara makes 22 inserts, so
    // 15 leaves some margin.
    ASSERT_GE(Prima.size(), 15) << Prima.join(u'\n').toStdString();

    TCartellaTest Dir;
    // The final slash is needed, as file names are appended directly to this path.
    const QString Scambio = Dir.Percorso(QStringLiteral("scambio/"));
    ASSERT_TRUE(QDir().mkpath(Scambio));
    PrgConf.Dirs.ImpExpDich = Scambio;
    TEsportazioneDichiaranti Esportazione;
    ASSERT_EQ(Esportazione.ButtonEsportaClick({A, A2}, {}), TEsportazioneDichiaranti::edCompletata) << MessaggiMostrati();
    // The intermediary's code equals A, so choosing tables by matching key alone would have
    // exported it.
    EXPECT_FALSE(QFileInfo::exists(Scambio + TEsportazioneDichiaranti::PrefissoFile() + Fornitori + ".xml"));
    const QStringList FornitoriPrima = RigheQuery("select * from " + Fornitori);

    // Erases the two exported returns from each table, front pages and cards included, and leaves
    // C's rows where they are.
    for (const QString& t : std::as_const(Tabelle))
        ASSERT_TRUE(EseguiSQL(QStringLiteral("delete from ") + t + QStringLiteral(" where key1 in (") + Letterale(A) +
                              QStringLiteral(", ") + Letterale(A2) + u')'));
    // Without this check, a deletion that did nothing would let the final comparison pass even if
    // the import did nothing either.
    ASSERT_NE(Contenuto(), Prima);

    RisponditoreTest().Azzera();
    TImportazioneDichiaranti Importazione;
    // The folder is set before LoadDichiaranti, which builds the list from what it finds there.
    Importazione.ImpostaCartella(Scambio);
    ASSERT_TRUE(Importazione.LoadDichiaranti()) << MessaggiMostrati();
    QStringList Elencati;
    // Each entry is both noted and checked. The list must hold A and A2 alone, which also proves
    // that C never reached the folder.
    for (int i = 0; i < Importazione.Elenco.Totale(); ++i) {
        Elencati << Importazione.Elenco.Voci()[i].CodFisc;
        Importazione.Elenco.Seleziona(i, true);
    }
    EXPECT_EQ(Elencati, (QStringList{A, A2}));
    ASSERT_TRUE(Importazione.ImportaDichiaranti()) << MessaggiMostrati();
    EXPECT_EQ(Importazione.TabelleScartate(), QStringList{});
    EXPECT_EQ(RigheQuery("select * from " + Fornitori), FornitoriPrima);

    // One comparison covers both promises: the erased rows are back with equal values, and C's
    // rows have not changed.
    const QStringList Dopo = Contenuto();
    EXPECT_EQ(Dopo, Prima) << "prima:\n" << Prima.join(u'\n').toStdString() << "\ndopo:\n" << Dopo.join(u'\n').toStdString();
}

} // namespace
