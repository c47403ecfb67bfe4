/*
 * Prepares file tables, folders, events and locks for tests that work on stored definitions, and
 * tells whether the list in memory is still the one read from the model. Loading stores the
 * folder, takes a fingerprint of the stored rows, reads the index into ResInfoList and notes the
 * addresses of its entries. DefinizioniDelModelloInMemoria later compares both marks with the
 * present state.
 */
#include "tests/support/ModelloTest.h"
#include "tests/support/CaricamentoCartelle.h"
#include "tests/support/PercorsiBuild.h"

#include "database/sessione/LibDB.h"
#include "database/definizioni/LibFileTabelle.h"
#include "database/lock/LibLockUtils.h"
#include "database/definizioni/LibResUtils.h"
#include "framework/LibGlobals.h"

#include <QDir>

void TModelloTest::Prepara() {
    ASSERT_NO_FATAL_FAILURE(PreparaSessione());
    for (const char* t : {"tbl_file_inf", "tbl_file_res", "tbl_file_msk", "tbl_file_gen"})
        ASSERT_TRUE(CreaFileTabella(QLatin1String(t)));
}

void TModelloTest::PreparaSessione() {
    CartellaImporta = Cartella.Percorso(QStringLiteral("importa/"));
    QDir().mkpath(CartellaImporta);
    QDir().mkpath(Cartella.Percorso(QStringLiteral("temp/")));
    PrgConf.Dirs.ImportaDati = CartellaImporta;
    PrgConf.Dirs.Temp = Cartella.Percorso(QStringLiteral("temp/"));
    // The handler holds a pointer to this fixture, which is why Riordina sets it back to nullptr.
    HandleEventApp = [this](quint32 Msg, qint32 wParam, qint32, THandleEventParams&) {
        Eventi.append({Msg, wParam});
        return 0;
    };
    ASSERT_TRUE(InitLocks(NomeDatabase()));
}

void TModelloTest::Riordina() {
    FreeResInfoList();
    DoneLocks();
    HandleEventApp = nullptr;
}

void TModelloTest::Memorizza(const QString& NomeFile, const QString& Testo, const QString& UltMod) {
    // Delete and store both use the name in lower case, so a copy given in another casing is
    // replaced as well.
    ASSERT_TRUE(EseguiSQL("delete from " + GetNomeTabellaFile(NomeFile) + " where key1 = \"" +
                          NomeFile.toLower() + "\""));
    ASSERT_TRUE(AggiornaFileTabella(GetNomeTabellaFile(NomeFile), NomeFile.toLower(), Testo, UltMod));
}

namespace {

// The entries of the definitions' list in memory, by address: a list read again has new ones.
std::vector<const void*> VociListaRes() {
    std::vector<const void*> voci;
    if (ResInfoList)
        for (const auto& r : *ResInfoList)
            voci.push_back(r.get());
    return voci;
}

} // namespace

bool TModelloTest::CaricaModello() {
    // Cleared first, so that after a failed load DefinizioniDelModelloInMemoria answers false.
    FDefinizioniDelModello.reset();
    if (!CaricaCartelle({PercorsoSorgenti("/model/")}, CartellaImporta))
        return false;
    return RicaricaIndiceDelModello(ImprontaDefinizioni());
}

bool TModelloTest::RicaricaIndiceDelModello(const std::optional<QString>& Definizioni) {
    FDefinizioniDelModello.reset();
    if (!CreaResInfoList(QStringLiteral("ZOV-2025.INF")))
        return false;
    // Addresses are taken only once the new list is built. When Definizioni is empty the load
    // still succeeds, but the check in memory stays false.
    FListaDelModello = VociListaRes();
    FDefinizioniDelModello = Definizioni;
    return true;
}

bool TModelloTest::DefinizioniDelModelloInMemoria() const {
    // The cheap tests come first, and the database is queried only when the list is unchanged.
    // Rows that cannot be read now give an empty value, which never equals the stored one.
    return ResInfoList && FDefinizioniDelModello && VociListaRes() == FListaDelModello &&
           ImprontaDefinizioni() == FDefinizioniDelModello;
}

std::optional<QString> TModelloTest::ImprontaDefinizioni() {
    QString impronta;
    // The first entry carries its own where clause, so the select below can add just the order to
    // either.
    for (const QString& tabella : {QStringLiteral("tbl_file_inf where key1 = \"zov-2025.inf\""),
                                   QStringLiteral("tbl_file_res")}) {
        const QStringList righe =
            RigheQuery(QStringLiteral("select key1, ultmod, length(testofile) from ") + tabella + QStringLiteral(" order by key1"));
        if (righe == QStringList{QStringLiteral("(illeggibile)")})
            return std::nullopt;
        impronta += u'|' + righe.join(u',');
    }
    return impronta;
}

bool TModelloTest::CambiaDefinizione(const QString& NomeFile, const QString& Testo) {
    // Each change later than every copy stored before.
    static int cambi = 0;
    // The prefix and ten digits make 14 characters, as in the default of Memorizza: the first
    // change gets 20900000000001, the second 20900000000002. The counter is shared by every test
    // of the process.
    const QString ultMod =
        QStringLiteral("2090") + QString::number(++cambi).rightJustified(10, QLatin1Char('0'));
    if (!AggiornaFileTabella(GetNomeTabellaFile(NomeFile), NomeFile.toLower(), Testo, ultMod))
        return false;
    FreeResInfoList();
    return CreaResInfoList(QStringLiteral("ZOV-2025.INF"));
}

std::string TModelloTest::MessaggiMostrati() {
    QStringList testi;
    for (const TRichiestaDialogo& d : RisponditoreTest().Dialoghi())
        testi << d.Testo;
    return testi.join(QStringLiteral("\n---\n")).toStdString();
}
