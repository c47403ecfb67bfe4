/*
 * Builds small return definitions for two years, with their tables, so that tests can carry data
 * from one year's index to the other's. Column lists become definition text and a table at once,
 * and each index's text grows from call to call. Prepara must run first: it stores the general
 * definitions and defines the frontispiece. The sections and the column maps between the years
 * come after it, then the rows. Program-wide settings filled in here last until Riordina resets
 * them.
 */
#include "tests/support/AnnoPrecedenteTest.h"
#include "tests/support/PercorsiBuild.h"

#include "database/definizioni/LibResUtils.h"
#include "database/sessione/LibDB.h"
#include "database/sessione/LibDBValori.h"
#include "database/tabelle/LibDBTipiCampo.h"
#include "framework/LibGlobals.h"
#include "program/Y317Prg.h"

#include <QFileInfo>
#include <QSet>

namespace {

// "zov-2025" of "ZOV-2025.INF", "730-2024" of "730-2024.INF".
QString Prefisso(const QString& Indice) {
    return Indice.section(u'.', 0, 0).toLower();
}

QString NomeTabella(const QString& Indice, const QString& Nome) {
    // A dash becomes an underscore and a leading digit gets a "v" in front: "730-2024.INF" with
    // "rn" gives "v730_2024_rn", "ZOV-2025.INF" gives "zov_2025_rn". The index name must not begin
    // with a dot, since front() needs a non-empty prefix.
    QString p = Prefisso(Indice).replace(u'-', u'_');
    if (p.front().isDigit())
        p.prepend(u'v');
    return p + u'_' + Nome;
}

} // namespace

void TAnnoPrecedenteTest::Prepara() {
    ASSERT_NO_FATAL_FAILURE(TModelloTest::Prepara());
    // The program's general definitions, which every index loads beside its own, with their masks.
    QSet<QString> Generali;
    // Definitions may name the same file, so the set stores each one once. The mask's name is the
    // definition's with its last four characters, the extension, replaced; a file absent from the
    // model folder is skipped.
    for (const TDefinizioneGenerale& d : DefinizioniGenerali()) {
        const QString Res = QLatin1String(d.FileRes);
        for (const QString& f : QStringList{Res, Res.chopped(4) + QStringLiteral(".msk")})
            if (QFileInfo::exists(PercorsoSorgenti("/model/") + f) && !Generali.contains(f)) {
                Generali << f;
                ASSERT_NO_FATAL_FAILURE(
                    Memorizza(f, QString::fromLatin1(LeggiFileTest(PercorsoSorgenti("/model/") + f))));
            }
    }
    PrgConf.AppInfo.Sigla = QStringLiteral("ZOV");
    PrgConf.AppInfo.UserName = QStringLiteral("utente1");
    PrgConf.AppInfo.NomeComputer = QStringLiteral("pc-prova");
    // The semaphore file lives in the test's own folder.
    PrgConf.FileSemaforo.NomeFile = Cartella.Percorso(QStringLiteral("semaforo.txt"));
    // A global that outlives the test, which is why Riordina clears it.
    NomeFileResAnnoPrecedente = QStringLiteral("zov-2024.inf");
    // Every index of the program has its frontispiece, which keeps the sections' status and the
    // verified mark, and lists the taxpayers.
    ASSERT_NO_FATAL_FAILURE(Definisci(
        Corrente, {{3, QStringLiteral("fr"),
                    ConTracce({{QStringLiteral("cognome"), 'A', 30}, {QStringLiteral("statosq"), 'A', 100},
                               {QStringLiteral("relazsq"), 'A', 100}, {QStringLiteral("key20"), 'A', 1},
                               {QStringLiteral("key21"), 'A', 20}, {QStringLiteral("key22"), 'A', 30}},
                              false)}}));
    PrgConf.SelDich.IdRes = 3;
    // These two tables are created by number, so the definitions must be in memory already:
    // Definisci has just loaded them with the current index.
    for (int IdRes : {0, 495})
        ASSERT_TRUE(UniDB->CreaTabella(IdRes, {}, {}, false, false)) << MessaggiMostrati();
    RisponditoreTest().Azzera();
}

void TAnnoPrecedenteTest::Riordina() {
    NomeFileResAnnoPrecedente.clear();
    TModelloTest::Riordina();
    AzzeraPrgConf();
}

// Puts key1 first and the three trace columns last. With Elementi, key2 takes the second place and
// moves the given columns along by one: the first of them is column 3 instead of 2. The column
// maps in DefinisciQuadri count on these positions.
QList<TAnnoPrecedenteTest::TColonna> TAnnoPrecedenteTest::ConTracce(const QList<TColonna>& Colonne, bool Elementi) {
    QList<TColonna> r{{QStringLiteral("key1"), 'A', 20}};
    if (Elementi)
        r.append({QStringLiteral("key2"), 'S', 0});
    r += Colonne;
    r += QList<TColonna>{{QStringLiteral("newstatus"), 'A', 10},
                         {QStringLiteral("ultmoddate"), 'A', 12},
                         {QStringLiteral("username"), 'A', 30}};
    return r;
}

void TAnnoPrecedenteTest::Definisci(const QString& Indice, const QList<TDefinizione>& Definizioni) {
    // A reference to the text kept for this index: sections are appended to those of earlier
    // calls, so the frontispiece from Prepara remains when DefinisciQuadri adds its own.
    QString& indice = FIndici[Indice];
    for (const TDefinizione& d : Definizioni) {
        const QString res = Prefisso(Indice) + u'-' + d.Nome + QStringLiteral(".res");
        QString testo = QStringLiteral("[globale]\r\nFileDBF=") + NomeTabella(Indice, d.Nome) + QStringLiteral("\r\n");
        // Filled in the same loop as the text, so the table's columns keep the order and the types
        // the definition declares.
        TListaCampiDef campi;
        for (int i = 0; i < d.Colonne.size(); ++i) {
            const TColonna& c = d.Colonne[i];
            // Positions count from 1, while the list counts from 0.
            testo += QStringLiteral("\r\n[%1]\r\nPosizione=%2\r\nTipoCampo=%3\r\n").arg(c.Nome).arg(i + 1).arg(QLatin1Char(c.Tipo));
            if (c.Tipo == 'A' || c.Tipo == 'M')
                testo += QStringLiteral("LenCampo=%1\r\n").arg(c.Lunghezza);
            // Only an 'A' column passes its length on to the table; an 'M' column has one in the
            // definition text alone.
            campi.append({c.Nome, TipoCampoDaLettera(QLatin1Char(c.Tipo)), c.Tipo == 'A' ? c.Lunghezza : 0});
        }
        ASSERT_NO_FATAL_FAILURE(Memorizza(res, testo));
        indice += QStringLiteral("[%1]\r\nFileRes=%2\r\n\r\n").arg(d.IdRes).arg(res);
        const QString tabella = NomeTabella(Indice, d.Nome);
        // Defining a section again starts from an empty table, so rows have to be added after the
        // last definition of it.
        ASSERT_TRUE(UniDB->EliminaTabella(tabella));
        ASSERT_TRUE(UniDB->CreaTabella(tabella, campi)) << tabella.toStdString() << MessaggiMostrati();
    }
    // The index is stored whole, after the definition files its new sections name.
    ASSERT_NO_FATAL_FAILURE(Memorizza(Indice, indice));
    // Only the current index is held in memory, so it is read again to make the new sections
    // visible. Another index is just stored, and Tabella passes its name with each request.
    if (Indice == Corrente) {
        FreeResInfoList();
        ASSERT_TRUE(CreaResInfoList(Corrente)) << MessaggiMostrati();
    }
}

QString TAnnoPrecedenteTest::Tabella(const QString& Indice, int IdRes) {
    return Indice == Corrente ? GetNomeTabellaDaIdRes(IdRes) : GetNomeTabellaDaIdRes(IdRes, 0, Indice);
}

// Adds one row per list, pairing values with columns by place. An empty text leaves its column out
// of the insert: with columns key1, n1, d1 and an empty second value, only key1 and d1 are
// written. A short row omits the last columns, and values beyond the columns are ignored.
void TAnnoPrecedenteTest::Righe(const QString& Tabella, const QStringList& Colonne, const QList<QStringList>& Valori) {
    for (const QStringList& riga : Valori) {
        QStringList nomi;
        QVariantList valori;
        for (int i = 0; i < Colonne.size() && i < riga.size(); ++i)
            if (!riga[i].isEmpty()) {
                nomi << Colonne[i];
                valori << riga[i];
            }
        ASSERT_TRUE(InsertValoreCampo(Tabella, nomi, valori)) << Tabella.toStdString() << MessaggiMostrati();
    }
}

// Defines the sections in both years, sharing the column lists where the layouts agree, then
// stores the maps between their columns. Changing a list moves positions, so the numbers in the
// maps must change with it.
void TAnnoPrecedenteTest::DefinisciQuadri() {
    const QList<TColonna> rn = {{QStringLiteral("n1"), 'N'}, {QStringLiteral("d1"), 'D'}, {QStringLiteral("t1"), 'A', 16}};
    const QList<TColonna> rv = {{QStringLiteral("v11_2_08"), 'N'}, {QStringLiteral("v4"), 'N'}, {QStringLiteral("v12"), 'N'}};
    QList<TColonna> debiti;
    for (const char* c : {"x1irpef", "x2irpef", "magg_cpb", "magg_cpb_forf", "x1comun", "x1cedol", "x2cedol", "rb011006"})
        debiti.append({QLatin1String(c), 'N'});
    const QList<TColonna> rw = {{QStringLiteral("rw1"), 'A', 10}};
    ASSERT_NO_FATAL_FAILURE(Definisci(
        Corrente, {{19, QStringLiteral("rn"),
                    ConTracce(rn + QList<TColonna>{{QStringLiteral("n35_a"), 'N'}, {QStringLiteral("n35_2_10"), 'N'},
                                                   {QStringLiteral("n33_a"), 'N'}},
                              false)},
                   {17, QStringLiteral("rv"), ConTracce(rv, false)},
                   {28, QStringLiteral("debiti"), ConTracce(debiti, false)},
                   {42, QStringLiteral("cr"), ConTracce({{QStringLiteral("cr7_1"), 'N'}, {QStringLiteral("cr9_1"), 'N'}}, false)},
                   {92, QStringLiteral("rw"), ConTracce(rw, true)}}));
    ASSERT_NO_FATAL_FAILURE(Definisci(
        Precedente,
        {{19, QStringLiteral("rn"),
          ConTracce(rn + QList<TColonna>{{QStringLiteral("n42_2"), 'N'}, {QStringLiteral("n42_3"), 'N'}}, false)},
         {17, QStringLiteral("rv"), ConTracce(rv, false)},
         {28, QStringLiteral("debiti"), ConTracce(debiti, false)},
         {92, QStringLiteral("rw"), ConTracce(rw, true)},
         {36, QStringLiteral("rx"),
          {{QStringLiteral("key1"), 'A', 20}, {QStringLiteral("rx001005"), 'N'}, {QStringLiteral("rx002005"), 'N'},
           {QStringLiteral("rx003005"), 'N'}}}}));
    // One line per column that holds the same position in both years: identita(2) gives "1>" and
    // "2>".
    const auto identita = [](int Colonne) {
        QString m;
        for (int i = 1; i <= Colonne; ++i)
            m += QString::number(i) + QStringLiteral(">\r\n");
        return m;
    };
    // The first four columns match. The previous year then has two columns of its own and the
    // current year three, so the trace columns move from 7, 8, 9 to 8, 9, 10. The previous year's
    // columns 5 and 6 get no line.
    ASSERT_NO_FATAL_FAILURE(Memorizza(QStringLiteral("ZOV-2025-RN.TRC"), identita(4) + QStringLiteral("7>8\r\n8>9\r\n9>10\r\n")));
    ASSERT_NO_FATAL_FAILURE(Memorizza(QStringLiteral("ZOV-2025-RV.TRC"), identita(7)));
    // Twelve is key1, the eight amounts and the three trace columns.
    ASSERT_NO_FATAL_FAILURE(Memorizza(QStringLiteral("ZOV-2025-DEB.TRC"), identita(12)));
    ASSERT_NO_FATAL_FAILURE(Memorizza(QStringLiteral("RW-2025.TRC"), identita(6)));
}

// Only returns the definitions, creating nothing: they take effect once passed to Definisci. All
// three have the key2 column.
QList<TAnnoPrecedenteTest::TDefinizione> TAnnoPrecedenteTest::DefinizioniOneri() {
    QList<TColonna> rp3;
    for (const char* c : {"rata10", "arr_nrata", "iva_nrata"})
        rp3.append({QLatin1String(c), 'A', 2});
    for (const char* c : {"anno", "arr_anno", "iva_anno"})
        rp3.append({QLatin1String(c), 'A', 4});
    for (const char* c : {"maggsisma", "giov_cas", "pcc_cod"})
        rp3.append({QLatin1String(c), 'A', 1});
    rp3.append({QStringLiteral("pcc_cf"), 'A', 16});
    for (const char* c : {"importo", "arr_rata", "giov_spesa", "giov_rata", "iva_rata", "rata_50", "rata_70"})
        rp3.append({QLatin1String(c), 'N'});
    rp3.append({QStringLiteral("note"), 'M'});
    QList<TColonna> fam = {{"gd001004", 'A', 16}, {"nfigli", 'A', 2}};
    // Builds the names by number: for 2 they are gd002004, gd002005 and gd002010, with lengths 16,
    // 2 and 2.
    for (int n = 2; n <= 3; ++n)
        for (const auto& [colonna, lunghezza] : {std::pair{"004", 16}, std::pair{"005", 2}, std::pair{"010", 2}})
            fam.append({"gd00" + QString::number(n) + QLatin1String(colonna), 'A', lunghezza});
    const QList<TColonna> rp4 = {{"anno", 'A', 4}, {"numerorata", 'A', 2}, {"opzione", 'A', 1},
                                 {"imp_rata", 'N'}, {"note", 'M'}};
    return {{71, "rp3", ConTracce(rp3, true)}, {72, "familiari", ConTracce(fam, true)}, {74, "rp4", ConTracce(rp4, true)}};
}
