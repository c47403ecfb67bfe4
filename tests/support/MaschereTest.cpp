#include "tests/support/MaschereTest.h"

#include "database/definizioni/LibFileTabelle.h"
#include "database/definizioni/LibResUtils.h"
#include "database/sessione/LibDBValori.h"
#include "shell/LibServiziEsterni.h"

void TMaschereTest::Prepara() {
    ASSERT_NO_FATAL_FAILURE(TModelloTest::Prepara());
    ASSERT_TRUE(CopiaFileModello(QStringLiteral(ZOV_SOURCE_DIR "/model/"), CartellaImporta));
    ASSERT_TRUE(CopiaFileModello(PercorsoDatiTest(QStringLiteral("masks/")), CartellaImporta));
    ASSERT_TRUE(CreaTabelleDiSistema());
    ASSERT_TRUE(CreaResInfoList(QStringLiteral("MASCHERE-TEST.INF"))) << MessaggiMostrati();
    RisponditoreTest().Azzera();
}

void TMaschereTest::Riordina() {
    RipristinaServiziEsterni();
    TModelloTest::Riordina();
}

void TMaschereTest::CreaTabellaTesto(const QString& Tabella, const QList<std::pair<QString, int>>& Colonne,
                                     const QList<QStringList>& Righe) {
    TListaCampiDef campi;
    QStringList nomi;
    for (const auto& [nome, lunghezza] : Colonne) {
        campi.append({nome, tcText, lunghezza});
        nomi << nome;
    }
    ASSERT_TRUE(UniDB->CreaTabella(Tabella, campi));
    for (const QStringList& r : Righe) {
        QVariantList valori;
        for (const QString& v : r)
            valori << v;
        ASSERT_TRUE(InsertValoreCampo(Tabella, nomi, valori));
    }
}

void TMaschereTest::CreaTabelleCodici() {
    CreaTabellaTesto(QStringLiteral("tbgen_regioni"), {{QStringLiteral("key1"), 2}, {QStringLiteral("regione"), 40}},
                     {{QStringLiteral("01"), QStringLiteral("PIEMONTE")}, {QStringLiteral("02"), QStringLiteral("VALLE D'AOSTA")}});
    CreaTabellaTesto(QStringLiteral("tbgen_f24_codici_tributo"),
                     {{QStringLiteral("key1"), 4}, {QStringLiteral("descrizion"), 60}},
                     {{QStringLiteral("4001"), QStringLiteral("IRPEF SALDO")}});
    ASSERT_TRUE(UniDB->CreaTabella(0, {}, {}, false, false));
    const QString registro = GetNomeTabellaDaIdRes(0);
    const QStringList campi = {QStringLiteral("key1"), QStringLiteral("part_iva"), QStringLiteral("cogn_rag_s"),
                               QStringLiteral("nome")};
    // Two full tax codes, a short code, and a 15-character code that is 16 bytes long.
    for (const QVariantList& r : QList<QVariantList>{
             {QStringLiteral("RSSMRA80A01H501U"), QString(), QStringLiteral("ROSSI"), QStringLiteral("MARIO")},
             {QStringLiteral("VRDLGU75B02F205X"), QStringLiteral("01234567897"), QStringLiteral("VERDI"),
              QStringLiteral("LUIGI")},
             {QStringLiteral("09876543210"), QStringLiteral("09876543210"), QStringLiteral("BIANCHI SRL"), QString()},
             {QStringLiteral("ÈSSMRA80A01H501"), QString(), QStringLiteral("ÈSSE"), QStringLiteral("ANNA")}})
        ASSERT_TRUE(InsertValoreCampo(registro, campi, r));
}
