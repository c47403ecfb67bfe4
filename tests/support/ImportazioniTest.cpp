/*
 * Builds a small set of tables for import tests: it writes definition files to disk, loads them
 * together with the model's, and creates the tables from what was loaded. Prepara depends on its
 * order: folders and file tables first, then definitions and their index, the load, the list made
 * from the index, and the tables last. The row helpers take a table number and look up its name at
 * each call.
 */
#include "tests/support/ImportazioniTest.h"
#include "tests/support/CaricamentoCartelle.h"

#include "database/definizioni/LibFileTabelle.h"
#include "database/definizioni/LibResUtils.h"
#include "database/definizioni/LibTabelleSistema.h"
#include "database/lock/LibLockUtils.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibGlobals.h"
#include "imports/LibFileImportati.h"
#include "platform/Ambiente.h"
#include "platform/Cp1252.h"
#include "program/Y317Servizi.h"
#include "platform/IniFile.h"
#include "tests/support/PercorsiBuild.h"
#include "tests/support/TestSupport.h"

#include <QDir>

namespace {

// Each table as "name:letter:length" columns; every one ends with the three columns of a return.
struct TTabellaProva {
    int IdRes;
    const char* Nome;
    const char* Colonne;
};
const TTabellaProva Tabelle[] = {
    {3, "imp_fr", "key1:A:20 key3:S:0 cognome:A:30 nome:A:20 statosq:A:100 relazsq:A:100 key20:A:1 key21:A:20 key22:A:30"},
    {10, "imp_q10", "key1:A:20 importo:N:0 note:A:10"},
    {14, "imp_re", "key1:A:20 key3:S:0 re001001:A:10 re002001:N:0"},
    {22, "imp_q22", "key1:A:20 key2:S:0 key3:S:0 descr:A:30 importo:N:0 data:D:0"},
    {23, "imp_q23", "key1:A:20 importo:N:0"},
    {27, "imp_rf", "key1:A:20 rf001001:A:10 rf002001:N:0"},
    {32, "imp_rg", "key1:A:20 rg001001:A:10"},
    {34, "imp_rs", "key1:A:20 key2:S:0 rs001001:A:30 rs002001:N:0"},
    {50, "imp_terreni", "key1:A:20 key2:S:0 reddito:N:0"},
    {51, "imp_fabbricati", "key1:A:20 key2:S:0 rendita:N:0"},
};

// Turns one entry of Tabelle into an INI definition with a section for each column, numbered from
// 1 in the order written. In imp_fr, "key3:S:0" comes second and gives section key3 with Posizione
// 2, TipoCampo S and LenCampo 0. The return's own three columns are added here and take the last
// positions: in imp_q23, which lists two columns, newstatus gets 3.
void ScriviDefinizione(const QString& Percorso, const TTabellaProva& t) {
    TIniFile Ini;
    Ini.WriteString(QStringLiteral("globale"), QStringLiteral("FileDBF"), QLatin1String(t.Nome));
    Ini.WriteString(QStringLiteral("globale"), QStringLiteral("Titolo"), QLatin1String(t.Nome));
    int Posizione = 0;
    // The leading space matters: without it the last listed column and newstatus would run
    // together and split wrongly.
    const QString Colonne = QLatin1String(t.Colonne) + QStringLiteral(" newstatus:A:10 ultmoddate:A:12 username:A:30");
    for (const QString& c : Colonne.split(u' ')) {
        const QStringList p = c.split(u':');
        Ini.WriteInteger(p[0], QStringLiteral("Posizione"), ++Posizione);
        Ini.WriteString(p[0], QStringLiteral("TipoCampo"), p[1]);
        Ini.WriteInteger(p[0], QStringLiteral("LenCampo"), p[2].toInt());
    }
    ASSERT_TRUE(Ini.SalvaSuFile(Percorso));
}

} // namespace

// The join only separates the lines, so the last CR LF is added by hand. An empty list therefore
// gives a single blank line.
QByteArray TestoAscii(const QStringList& Righe) {
    return CodificaCp1252(Righe.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

// The reset comes first, since it would wipe the values set below. The clock is fixed at 6 May
// 2025, 07:08:09, and stays so until someone releases it, as Riordina does for the fixture.
void ImpostaProgrammaImportazioni(const QString& Radice) {
    AzzeraPrgConf();
    PrgConf.AppInfo.Sigla = QStringLiteral("ZOV");
    PrgConf.AppInfo.Titolo = QStringLiteral("Persone Fisiche - 2025");
    PrgConf.AppInfo.UserName = QStringLiteral("mario");
    PrgConf.SelDich.IdRes = 3;
    PrgConf.SelDich.LabelCaption = QStringLiteral("Codice fiscale");
    PrgConf.CurrDich.NomeCampoCognome = QStringLiteral("cognome");
    PrgConf.CurrDich.NomeCampoNome = QStringLiteral("nome");
    FissaAdesso(QDateTime(QDate(2025, 5, 6), QTime(7, 8, 9)));
    const QDir r(Radice);
    // The folders keep their trailing slash because file names are appended to them directly, as
    // in Importa + File.
    PrgConf.Dirs.ImportaDati = r.filePath(QStringLiteral("importa/"));
    PrgConf.Dirs.Temp = r.filePath(QStringLiteral("temp/"));
    PrgConf.Dirs.Ombrisca = r.filePath(QStringLiteral("ombrisca/"));
    PrgConf.Dirs.Morvelant = r.filePath(QStringLiteral("morvelant/"));
    for (const QString& d : {PrgConf.Dirs.ImportaDati, PrgConf.Dirs.Temp, PrgConf.Dirs.Ombrisca, PrgConf.Dirs.Morvelant})
        QDir().mkpath(d);
}

void ModelloImportazioni::Prepara() {
    ImpostaProgrammaImportazioni(Cartella.Percorso());
    const QString Importa = PrgConf.Dirs.ImportaDati;
    Temp = PrgConf.Dirs.Temp;
    Ombrisca = PrgConf.Dirs.Ombrisca;
    Morvelant = PrgConf.Dirs.Morvelant;
    for (const char* t : {"tbl_file_inf", "tbl_file_res", "tbl_file_msk", "tbl_file_gen"})
        ASSERT_TRUE(CreaFileTabella(QLatin1String(t)));
    // The model's definitions come in with the load below, alongside these.
    TIniFile Indice;
    // Each table gets a definition file and an index section named by its number: section "3"
    // holds FileRes=imp_fr.res. The wrapper is needed because a fatal assertion inside
    // ScriviDefinizione returns from that function alone.
    for (const TTabellaProva& t : Tabelle) {
        const QString File = QLatin1String(t.Nome) + QStringLiteral(".res");
        Indice.WriteString(QString::number(t.IdRes), QStringLiteral("FileRes"), File);
        ASSERT_NO_FATAL_FAILURE(ScriviDefinizione(Importa + File, t));
    }
    ASSERT_TRUE(Indice.SalvaSuFile(Importa + QStringLiteral("imp.inf")));
    ASSERT_TRUE(FissaUltimaModifica(Importa));
    ASSERT_TRUE(InitLocks(NomeDatabase()));
    ASSERT_TRUE(CaricaCartelle({PercorsoSorgenti("/model/")}, Importa))
        << TestiDialoghi().join(u'\n').toStdString();
    ASSERT_TRUE(CreaResInfoList(QStringLiteral("imp.inf")));
    // 99 and 500 share their tables; the last one records what of a folder's files is in.
    for (int IdRes : {0, 98, IdResFileImportati})
        ASSERT_TRUE(UniDB->CreaTabella(IdRes, {}, {}, false, false)) << IdRes;
    for (const TTabellaProva& t : Tabelle)
        ASSERT_TRUE(UniDB->CreaTabella(t.IdRes, {}, {}, false, false)) << t.IdRes;
    // Clears the dialogs that the setup may have caused, so that a test sees only its own.
    RisponditoreTest().Azzera();
}

// The service slot is global and may hold a lambda with a pointer to this fixture, so it is
// emptied before the test object goes away. The clock is global too and would otherwise stay fixed
// for later tests.
void ModelloImportazioni::Riordina() {
    ServiziProgramma().TerreniSenzaTipoImu = {};
    FreeResInfoList();
    DoneLocks();
    FissaAdesso(std::nullopt);
}

// The lambda holds its own copy of Terreni, so the caller's may be temporary. A return absent from
// it gets an empty list and still counts as answered; repeated questions are recorded each time.
void ModelloImportazioni::SimulaTerreniSenzaTipo(const QHash<QString, QStringList>& Terreni) {
    ServiziProgramma().TerreniSenzaTipoImu = [this, Terreni](const QString& CodFisc, QStringList& Righe) {
        TerreniChiesti << CodFisc;
        Righe = Terreni.value(CodFisc);
        return true;
    };
}

QString ModelloImportazioni::Tabella(int IdRes) {
    return GetNomeTabellaDaIdRes(IdRes);
}

// A failed insert ends only this helper; a test that must stop there wraps the call in
// ASSERT_NO_FATAL_FAILURE.
void ModelloImportazioni::Riga(int IdRes, const QStringList& Campi, const QVariantList& Valori) {
    ASSERT_TRUE(InsertValoreCampo(Tabella(IdRes), Campi, Valori));
}

// With key2 in the table, the row returned is the one with the lowest key2: of rows 1 and 2, row
// 1. The marker text keeps a missing row distinct from an empty value.
QString ModelloImportazioni::Valore(int IdRes, const QString& Key1, const QString& Campo) {
    const QString Ordine = EsisteCampo(Tabella(IdRes), {QStringLiteral("key2")}) ? QStringLiteral(" order by key2") : QString();
    const QStringList r = RigheQuery(QStringLiteral("select ") + Campo + QStringLiteral(" from ") + Tabella(IdRes) +
                                     QStringLiteral(" where key1 = \"") + Key1 + u'"' + Ordine);
    return r.isEmpty() ? QStringLiteral("<nessuna riga>") : r.front();
}

int ModelloImportazioni::NumeroRighe(int IdRes, const QString& Key1) {
    return int(RigheQuery(QStringLiteral("select key1 from ") + Tabella(IdRes) + QStringLiteral(" where key1 = \"") +
                          Key1 + u'"')
                   .size());
}

// The sort makes the result comparable with a fixed list. key2 is named only where it exists,
// since the query would fail on an unknown column.
QStringList ModelloImportazioni::Righe(int IdRes) {
    const bool ConKey2 = EsisteCampo(Tabella(IdRes), {QStringLiteral("key2")});
    return RigheTabella(Tabella(IdRes), ConKey2 ? QStringLiteral("key1, key2") : QStringLiteral("key1"), true);
}

// Creates the parent folders first, so a test can name a path in a folder that does not exist yet.
void ModelloImportazioni::File(const QString& Percorso, const QByteArray& Dati) const {
    QDir().mkpath(QFileInfo(Percorso).absolutePath());
    ScriviFileTest(Percorso, Dati);
}

// fromLatin1 turns each byte into the character with the same code, so no byte is lost or rejected
// on the way in.
void ModelloImportazioni::MemorizzaMappa(const QString& Nome, const QByteArray& Testo) {
    ASSERT_TRUE(AggiornaFileTabella(GetNomeTabellaFile(Nome), Nome, QString::fromLatin1(Testo),
                                    QStringLiteral("20991231000000")));
}
