#include "tests/support/AnagraficaTest.h"

#include "database/definizioni/LibResUtils.h"
#include "database/definizioni/LibTabelleGenerali.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibGlobals.h"
#include "taxpayers/LibAnagraficaUnica.h"

#include <QFile>

void TAnagraficaTest::Prepara() {
    ASSERT_NO_FATAL_FAILURE(TModelloTest::Prepara());
    ASSERT_TRUE(CaricaModello()) << MessaggiMostrati();
    // The trace table keeps the date of the copy each general table was loaded from.
    for (const int idRes : {0, 500, 3, 495})
        ASSERT_TRUE(UniDB->CreaTabella(idRes, {}, {}, false, true)) << MessaggiMostrati();
    TabellaScheda = GetNomeTabellaDaIdRes(0);
    TabellaAltriDati = GetNomeTabellaDaIdRes(500);
    TabellaFrontespizio = GetNomeTabellaDaIdRes(3);
    RisponditoreTest().Azzera();
}

void TAnagraficaTest::Riordina() {
    AUdati = TAUdati();
    TModelloTest::Riordina();
    AzzeraPrgConf();
}

void TAnagraficaTest::Inserisci(const QString& Tabella, const TValori& Valori) {
    QStringList nomi;
    QVariantList valori;
    for (const auto& [nome, valore] : Valori) {
        nomi << nome;
        valori << valore;
    }
    ASSERT_TRUE(InsertValoreCampo(Tabella, nomi, valori)) << Tabella.toStdString();
}

void TAnagraficaTest::InserisciScheda(const QString& Key1, const TValori& Valori) {
    Inserisci(GetNomeTabellaDaIdRes(0), TValori{{QStringLiteral("key1"), Key1}} + Valori);
}

void TAnagraficaTest::InserisciAltriDati(const QString& Key1, const TValori& Valori) {
    Inserisci(GetNomeTabellaDaIdRes(500), TValori{{QStringLiteral("key1"), Key1}} + Valori);
}

void TAnagraficaTest::InserisciFrontespizio(const QString& Key1, const TValori& Valori) {
    Inserisci(GetNomeTabellaDaIdRes(3), TValori{{QStringLiteral("key1"), Key1}} + Valori);
}

void TAnagraficaTest::CaricaTabella(const QString& Tabella, const QByteArray& ColonneERighe) {
    const QString file = Cartella.Percorso(Tabella + QStringLiteral(".csv"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("# UTF-8\n" + ColonneERighe);
    f.close();
    // Each copy later than the one loaded before, so that it replaces it.
    static int copie = 0;
    ASSERT_TRUE(f.open(QIODevice::Append));
    ASSERT_TRUE(f.setFileTime(QDateTime(QDate(2090, 1, 1), QTime()).addSecs(++copie),
                              QFileDevice::FileModificationTime));
    f.close();
    ASSERT_TRUE(CaricaTabellaGenerale(file)) << MessaggiMostrati();
}

void TAnagraficaTest::CaricaTabellaSpedita(const QString& Tabella) {
    ASSERT_TRUE(CaricaTabellaGenerale(QStringLiteral(ZOV_SOURCE_DIR "/model/tables/") + Tabella +
                                      QStringLiteral(".csv")))
        << MessaggiMostrati();
}
