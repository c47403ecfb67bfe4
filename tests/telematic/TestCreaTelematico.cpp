// The supply writer on both engines: items packed into detail records, the sort of the finished
// supply, record Z, the field maps read from the file tables with their errors, rows spread over
// modules, the returns refused for a value without a place, and the run that cannot go on.

#include "database/definizioni/LibFileTabelle.h"
#include "database/definizioni/LibResUtils.h"
#include "database/sessione/LibDB.h"
#include "telematic/GeneraTelematicoupf.h"
#include "telematic/MakeZOV_2025.h"
#include "tests/support/AnagraficaTest.h"
#include "tests/support/RecordTelematicoTest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace test_crea_telematico {

const QString Reale = QStringLiteral("RSSMRA45C12F205C");
const QString Secondo = QStringLiteral("BNCLGU70A01F205X");
const QString PartitaIvaDiProva = QStringLiteral("12345678903");

class TestCreaTelematico : public TAnagraficaTest {
protected:
    void Prepara() override {
        ASSERT_NO_FATAL_FAILURE(TAnagraficaTest::Prepara());
        ASSERT_NO_FATAL_FAILURE(RendiCorrente(Reale));
        ImpostaPartitaIvaProduttore(PartitaIvaDiProva);
        for (const int IdRes : {7, 19})
            ASSERT_TRUE(UniDB->CreaTabella(IdRes, {}, {}, false, true)) << MessaggiMostrati();
        for (const QString& k : {Reale, Secondo})
            ASSERT_NO_FATAL_FAILURE(InserisciScheda(k, {{"cogn_rag_s", "ROSSI"}}));
        for (const QString& k : QStringList{Secondo, Reale + QStringLiteral("_2")})
            ASSERT_NO_FATAL_FAILURE(InserisciFrontespizio(k, {}));
        TabellaRC = GetNomeTabellaDaIdRes(7);
        TabellaRN = GetNomeTabellaDaIdRes(19);
        Risultato = Cartella.Percorso(QStringLiteral("uscita/RPF25.TEL"));
        QDir().mkpath(QFileInfo(Risultato).path());
        RisponditoreTest().Azzera();
    }
    void Riordina() override {
        ImpostaScrittoreCorrente(nullptr);
        PrgConf.Copyright.PartitaIva.clear();
        TAnagraficaTest::Riordina();
    }

    // A supply: record A, what Corpo writes, finished; its bytes (empty when Dealloca failed).
    QByteArray Fornitura(const std::function<void(MakeZOV_2025&)>& Corpo, bool SettoElementi = true) {
        MakeZOV_2025 w(Risultato, TELEMATICO);
        w.ScrivoBufferA(1, 1, QStringLiteral("A"));
        w.ScrivoBufferA(16, 5, QStringLiteral("RPF25"));
        w.ScrivoRecordHd();
        Corpo(w);
        Cartelle << w.Cartella();
        if (!w.Dealloca(SettoElementi)) {
            Errore = w.Errore();
            return {};
        }
        QFile f(Risultato);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }
    // One return of key Chiave: record B when asked, then Voci items, item i in module Modulo(i).
    static void Dichiarazione(MakeZOV_2025& w, const QString& Chiave, int Voci,
                              const std::function<int(int)>& Modulo = [](int) { return 1; }, bool ConB = true) {
        w.IniziaDichiarazione(Chiave);
        if (ConB) {
            w.ScrivoRecordB();
        }
        for (int i = 0; i < Voci; ++i)
            w.Scrividettaglio(QString::number(Modulo(i)),
                              QStringLiteral("RN") + QString::number(i % 1000).rightJustified(3, u'0') + QStringLiteral("001"),
                              QString::number(i + 1), QStringLiteral("NU"), false);
        w.Tipo_Record = QStringLiteral("C");
        w.ScrivoGenerico();
        w.ConcludiDichiarazione();
    }
    // The records' types, tax codes (2-17 trimmed) and modules (18-25 and 26-28), one text each.
    static QStringList Sommario(const QByteArray& File) {
        QStringList s;
        for (int n = 1; n <= File.size() / 1900; ++n) {
            const QByteArray r = RecordDelFile(File, n);
            s << QString::fromLatin1(r.left(1) + ' ' + r.mid(1, 16).trimmed() + ' ' + r.mid(17, 8) + ' ' + r.mid(25, 3));
        }
        return s;
    }
    QString Voce(const QByteArray& Record, int Slot) const {
        return QString::fromLatin1(Record.mid(89 + (Slot - 1) * 24, 24));
    }

    QString TabellaRC, TabellaRN, Risultato, Errore;
    QStringList Cartelle;
};

ZOV_SU_ENTRAMBI_I_MOTORI(TestCreaTelematico);

// 75 items fill one record, the 76th opens a second of the same module, 150 make two; modules
// written 1, 2, 1 come out together in module order.
TEST_P(TestCreaTelematico, ImpacchettamentoDelleVoci) {
    const struct {
        const char* Nome;
        int Voci;
        std::function<int(int)> Modulo;
        QStringList Attesi;
    } Casi[] = {
        {"75 voci", 75, [](int) { return 1; }, {"B", "C 00000001 001"}},
        {"76 voci", 76, [](int) { return 1; }, {"B", "C 00000001 001", "C 00000001 001"}},
        {"150 voci", 150, [](int) { return 1; }, {"B", "C 00000001 001", "C 00000001 001"}},
        {"moduli 1, 2, 1", 3, [](int i) { return i == 1 ? 2 : 1; }, {"B", "C 00000001 001", "C 00000001 001", "C 00000002 002"}},
        {"modulo oltre 999", 1, [](int) { return 1234; }, {"B", "C 00001234 123"}},
    };
    for (const auto& c : Casi) {
        SCOPED_TRACE(c.Nome);
        const QByteArray f = Fornitura([&](MakeZOV_2025& w) { Dichiarazione(w, Reale, c.Voci, c.Modulo); });
        QStringList Attesi;
        for (const QString& a : c.Attesi)
            Attesi << (a == QStringLiteral("B") ? QStringLiteral("B ") + Reale + QStringLiteral(" 00000001 001")
                                                : a.left(2) + Reale + a.mid(1));
        const QStringList s = Sommario(f);
        ASSERT_GE(s.size(), 2);
        EXPECT_EQ(s.mid(1, s.size() - 2), Attesi);
        EXPECT_TRUE(CampiRecord(RecordDelFile(f, int(s.size())),
                                {{1, 1, "Z"}, {16, 9, "000000001"}, {25, 9, QByteArray::number(c.Attesi.size() - 1).rightJustified(9, '0')}}));
    }
    // The 76th item is the first of the second record; the modules 1, 2, 1 keep their order of
    // writing inside module 1.
    QByteArray f = Fornitura([&](MakeZOV_2025& w) { Dichiarazione(w, Reale, 76); });
    EXPECT_EQ(Voce(RecordDelFile(f, 4), 1), QStringLiteral("RN075001") + QStringLiteral("76").rightJustified(16));
    EXPECT_EQ(Voce(RecordDelFile(f, 4), 2), QString(24, u' '));
    f = Fornitura([&](MakeZOV_2025& w) { Dichiarazione(w, Reale, 3, [](int i) { return i == 1 ? 2 : 1; }); });
    EXPECT_EQ(Voce(RecordDelFile(f, 3), 1).right(1), QStringLiteral("1"));
    EXPECT_EQ(Voce(RecordDelFile(f, 4), 1).right(1), QStringLiteral("3"));
    EXPECT_EQ(Voce(RecordDelFile(f, 5), 1).right(1), QStringLiteral("2"));
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
}

// Record Z counts the records by type; a supply without returns is A and Z; without renumbering
// the placeholder stays.
TEST_P(TestCreaTelematico, RecordDiCodaEOrdinamento) {
    const QByteArray Vuota = Fornitura([](MakeZOV_2025&) {});
    ASSERT_EQ(Vuota.size(), 3800);
    EXPECT_TRUE(CampiRecord(RecordDelFile(Vuota, 2), {{1, 1, "Z"}, {2, 59, QByteArray(59, '0')}}));

    // Two returns of B and 3 C records each (151 items: 75 + 75 + 1).
    const QByteArray f = Fornitura([&](MakeZOV_2025& w) {
        Dichiarazione(w, Secondo, 151);
        Dichiarazione(w, Reale, 151);
    });
    ASSERT_EQ(f.size(), 10 * 1900);
    EXPECT_TRUE(CampiRecord(RecordDelFile(f, 10), {{1, 1, "Z"},
                                                   {2, 14, "00000000000000"},
                                                   {16, 9, "000000002"},
                                                   {25, 9, "000000006"},
                                                   {34, 27, QByteArray(27, '0')},
                                                   {61, 10, ""}}));
    EXPECT_EQ(RecordDelFile(f, 2).mid(1, 16), Secondo.toLatin1()) << "sorted by tax code";

    // Each type is counted at its own place: a return of one B, one P, two Q and three R records.
    const QByteArray PerTipo = Fornitura([&](MakeZOV_2025& w) {
        w.IniziaDichiarazione(Reale);
        w.ScrivoRecordB();
        for (const auto& [Tipo, Voci] : {std::pair<const char*, int>{"P", 1}, {"Q", 76}, {"R", 151}}) {
            for (int i = 0; i < Voci; ++i)
                w.Scrividettaglio(QStringLiteral("1"), QStringLiteral("RN001001"), QString::number(i + 1),
                                  QStringLiteral("NU"), false);
            w.Tipo_Record = QLatin1String(Tipo);
            w.ScrivoGenerico();
        }
        w.ConcludiDichiarazione();
    });
    ASSERT_EQ(PerTipo.size(), 9 * 1900);
    EXPECT_TRUE(CampiRecord(RecordDelFile(PerTipo, 9), {{16, 9, "000000001"},
                                                        {25, 9, "000000000"},
                                                        {34, 9, "000000001"},
                                                        {43, 9, "000000002"},
                                                        {52, 9, "000000003"}}));

    // Two returns of one person never interleave: each one's B and C records stay together, in the
    // order of their keys whatever the order of writing.
    const QByteArray Stessa = Fornitura([&](MakeZOV_2025& w) {
        Dichiarazione(w, Reale + QStringLiteral("_2"), 76);
        Dichiarazione(w, Reale, 1);
    });
    QStringList Tipi;
    for (int n = 1; n <= Stessa.size() / 1900; ++n) {
        const QByteArray r = RecordDelFile(Stessa, n);
        Tipi << QString(QLatin1Char(r[0])) + (r[0] == 'C' ? QString::fromLatin1(r.mid(89 + 8, 16)).trimmed() : QString());
    }
    EXPECT_EQ(Tipi, (QStringList{"A", "B", "C1", "B", "C1", "C76", "Z"}));
    EXPECT_EQ(RecordDelFile(Stessa, 4).mid(1, 16), Reale.toLatin1()) << "the real code at 2-17";

    const QByteArray Segnaposto = Fornitura([&](MakeZOV_2025& w) { Dichiarazione(w, Reale, 1); }, false);
    EXPECT_EQ(RecordDelFile(Segnaposto, 3).mid(25, 3), QByteArray("???"));
    for (const QString& c : Cartelle)
        EXPECT_FALSE(QFileInfo::exists(c)) << "the run's folder removed: " << c.toStdString();
}

// The detail header: "C", the real code, the module in 8 digits, "???", the user at 54 and the
// producer's partita IVA at 74.
TEST_P(TestCreaTelematico, IntestazioneDelDettaglio) {
    PrgConf.AppInfo.UserName = QStringLiteral("Mario.Rossi");
    const QByteArray f = Fornitura([&](MakeZOV_2025& w) {
        Dichiarazione(w, Reale + QStringLiteral("_2"), 1, [](int) { return 3; }, false);
    }, false);
    EXPECT_TRUE(CampiRecord(RecordDelFile(f, 2), {{1, 1, "C"},
                                                  {2, 16, Reale.toLatin1()},
                                                  {18, 8, "00000003"},
                                                  {26, 3, "???"},
                                                  {29, 25, ""},
                                                  {54, 20, "MARIO.ROSSI"},
                                                  {74, 16, PartitaIvaDiProva.toLatin1()},
                                                  {90, 24, "RN000001               1"}}));
    // A partita IVA that is not one, and a missing one, refuse a supply; the model print, which
    // never shows it, is made alike in both cases.
    for (const QString& PartitaIva : {QStringLiteral("12345678901"), QString()}) {
        SCOPED_TRACE(PartitaIva.toStdString());
        ImpostaPartitaIvaProduttore(PartitaIva);
        EXPECT_THROW({ MakeZOV_2025 w(Risultato, TELEMATICO); }, EFornituraTelematica);
        EXPECT_NO_THROW({ MakeZOV_2025 w(QString(), STAMPA); });
    }
}

// A text longer than one item goes on in pieces of 15 after "+", the last one shorter; an empty or
// "0" text writes nothing.
TEST_P(TestCreaTelematico, TestoLungoInPiuVoci) {
    const QByteArray f = Fornitura([&](MakeZOV_2025& w) {
        w.IniziaDichiarazione(Reale);
        w.ScrividettaglioSTR(QStringLiteral("1"), QStringLiteral("AC001001"),
                             QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd"));
        w.ScrividettaglioSTR(QStringLiteral("1"), QStringLiteral("AC001002"), QStringLiteral("0"));
        w.ScrividettaglioSTR(QStringLiteral("1"), QStringLiteral("AC001003"), QString());
        w.Tipo_Record = QStringLiteral("C");
        w.ScrivoGenerico();
        w.ConcludiDichiarazione();
    });
    ASSERT_EQ(f.size(), 3 * 1900);
    const QByteArray r = RecordDelFile(f, 2);
    EXPECT_EQ(Voce(r, 1), QStringLiteral("AC001001ABCDEFGHIJKLMNOP"));
    EXPECT_EQ(Voce(r, 2), QStringLiteral("AC001001+QRSTUVWXYZ01234"));
    EXPECT_EQ(Voce(r, 3), QStringLiteral("AC001001+56789abcd      "));
    EXPECT_EQ(Voce(r, 4), QString(24, u' '));
}

// A map from the file tables: its lines' errors shown once per run, short lines skipped, a column
// the table does not have named once; rows spread over modules by Crea_Dett_Elem.
TEST_P(TestCreaTelematico, MappeDallaTabellaDeiFile) {
    ASSERT_NO_FATAL_FAILURE(Memorizza(QStringLiteral("ZOV-2025-rp.DEF"),
                                      QStringLiteral("RC001001|4|AN|\r\n\r\nRC001003|abc|NU|\r\nxx\r\n"
                                                     "RC009001|999|NU|\r\nRC001003|7|NU|\r\n")));
    for (const QString& k : {Reale, Secondo})
        for (int e = 1; e <= 4; ++e)
            ASSERT_NO_FATAL_FAILURE(Inserisci(TabellaRC, {{"key1", k}, {"key2", QString::number(e)}, {"rc001001", QString::number(e)},
                                                          {"rc001003", QString::number(e * 100)}}));
    MakeZOV_2025 w(Risultato, STAMPA);
    for (const QString& k : {Reale, Secondo}) {
        w.IniziaDichiarazione(k);
        w.Crea_Dettaglio(QStringLiteral("ZOV-2025-rp"), TabellaRC, QStringLiteral("1"), 2);
        w.Crea_Dett_Elem(QStringLiteral("ZOV-2025-rp"), TabellaRC, 3, 5, 0);
        w.ScrivoGenerico();
        w.ConcludiDichiarazione();
    }
    EXPECT_EQ(TestiDialoghi(),
              (QStringList{QStringLiteral("Errore nella riga con id: RC001003 nfile: ZOV-2025-rp riga: 3"),
                           QStringLiteral("Numero campo non trovato: 999\r\nMappa ZOV-2025-rp, riga 5, campo RC009001, tabella ") + TabellaRC}))
        << "once per run, for two returns";
    QFile c(PrgConf.Dirs.Temp + Secondo + QStringLiteral(".C"));
    ASSERT_TRUE(c.open(QIODevice::ReadOnly));
    const QList<QByteArray> Righe = c.readAll().split('\n');
    EXPECT_EQ(Righe.mid(0, 2), (QList<QByteArray>{"1|RC0010012|\r", "1|RC001003             200|\r"}));
    EXPECT_EQ(Righe.mid(2, 8),
              (QList<QByteArray>{"001|RC0050011|\r", "001|RC005003             100|\r", "001|RC0060012|\r",
                                 "001|RC006003             200|\r", "001|RC0070013|\r", "001|RC007003             300|\r",
                                 "002|RC0050014|\r", "002|RC005003             400|\r"}))
        << "the 4th row: module 2, line 005";
}

// Two maps on one table share its read: the second, loaded after the first has read the return's
// rows, still finds its own columns, for that return and the next; the rows the maps read are the
// count a step's condition asks.
TEST_P(TestCreaTelematico, DueMappeSullaStessaTabella) {
    ASSERT_NO_FATAL_FAILURE(Memorizza(QStringLiteral("ZOV-prima.DEF"), QStringLiteral("RC001001|4|AN|\r\n")));
    ASSERT_NO_FATAL_FAILURE(Memorizza(QStringLiteral("ZOV-seconda.DEF"), QStringLiteral("RC001003|7|NU|\r\n")));
    for (const QString& k : {Reale, Secondo})
        for (int e = 1; e <= 2; ++e)
            ASSERT_NO_FATAL_FAILURE(Inserisci(TabellaRC, {{"key1", k}, {"key2", QString::number(e)},
                                                          {"rc001001", QString::number(e + (k == Reale ? 0 : 5))},
                                                          {"rc001003", QString::number(e * 100)}}));
    MakeZOV_2025 w(Risultato, STAMPA);
    EXPECT_EQ(w.RigheLette(TabellaRC), -1) << "no map reads the table yet";
    for (const QString& k : {Reale, Secondo}) {
        w.IniziaDichiarazione(k);
        EXPECT_EQ(w.Crea_DettaglioOgniRiga(QStringLiteral("ZOV-prima"), TabellaRC), 2);
        EXPECT_EQ(w.Crea_DettaglioOgniRiga(QStringLiteral("ZOV-seconda"), TabellaRC), 2);
        EXPECT_EQ(w.RigheLette(TabellaRC), 2);
        w.ScrivoGenerico();
        w.ConcludiDichiarazione();
    }
    QFile c(PrgConf.Dirs.Temp + Secondo + QStringLiteral(".C"));
    ASSERT_TRUE(c.open(QIODevice::ReadOnly));
    EXPECT_EQ(c.readAll().split('\n').mid(0, 4),
              (QList<QByteArray>{"1|RC0010016|\r", "2|RC0010017|\r", "1|RC001003             100|\r",
                                 "2|RC001003             200|\r"}));
}

// A number goes into the items as the database layer gives its text, whatever its size, sign or
// decimals: the whole numbers (most of a return's) are read by a shorter way to the same text.
TEST_P(TestCreaTelematico, NumeriComeIlTestoDelDatabase) {
    ASSERT_NO_FATAL_FAILURE(Memorizza(QStringLiteral("ZOV-numeri.DEF"), QStringLiteral("RC001003|7|AN|\r\n")));
    // Within the column's digits, none zero: one item line per value.
    const QStringList Valori{"-7", "1234.5", "100", "12345678", "-0.5", "1234567.25", "-99999"};
    for (qsizetype e = 0; e < Valori.size(); ++e)
        ASSERT_TRUE(EseguiSQL(QStringLiteral("insert into ") + TabellaRC + QStringLiteral(" (key1, key2, rc001003) values (") +
                              Letterale(Reale) + QStringLiteral(", ") + QString::number(e + 1) + QStringLiteral(", ") +
                              Valori[e] + u')'))
            << Valori[e].toStdString();
    QList<QByteArray> Attese;
    {
        TQueryAperta Q(EseguiQuery(QStringLiteral("select rc001003 from ") + TabellaRC +
                                   QStringLiteral(" where key1 = ") + Letterale(Reale) + QStringLiteral(" order by key2")));
        ASSERT_TRUE(Q);
        int Modulo = 0;
        for (Q->First(); !Q->Eof(); Q->Next())
            Attese << QByteArray::number(++Modulo) + "|RC001003" + Q->Fields(0)->AsString().left(16).toLatin1() + "|\r";
    }
    ASSERT_EQ(Attese.size(), Valori.size());
    MakeZOV_2025 w(Risultato, STAMPA);
    w.IniziaDichiarazione(Reale);
    EXPECT_EQ(w.Crea_DettaglioOgniRiga(QStringLiteral("ZOV-numeri"), TabellaRC), Valori.size());
    w.ScrivoGenerico();
    w.ConcludiDichiarazione();
    QFile c(PrgConf.Dirs.Temp + Reale + QStringLiteral(".C"));
    ASSERT_TRUE(c.open(QIODevice::ReadOnly));
    EXPECT_EQ(c.readAll().split('\n').mid(0, Attese.size()), Attese);
}

// A step's count of a table that no map reads comes with the reads ahead: each return its own
// rows, none for a return without; a map that comes after the count still finds its rows by key2;
// a missing table is no count (-1), left to the caller.
TEST_P(TestCreaTelematico, ConteggiConLeLettureInAnticipo) {
    ASSERT_NO_FATAL_FAILURE(Memorizza(QStringLiteral("ZOV-prima.DEF"), QStringLiteral("RC001001|4|AN|\r\n")));
    for (int e = 3; e >= 1; --e)
        ASSERT_NO_FATAL_FAILURE(Inserisci(TabellaRC, {{"key1", Reale}, {"key2", QString::number(e)},
                                                      {"rc001001", QString::number(e)}}));
    MakeZOV_2025 w(Risultato, STAMPA);
    w.PrevediDichiarazioni({Reale, Secondo});
    EXPECT_EQ(w.ContaRighe(QStringLiteral("tabella_assente")), -1);
    w.IniziaDichiarazione(Reale);
    EXPECT_EQ(w.ContaRighe(TabellaRC), 3);
    EXPECT_EQ(w.RigheLette(TabellaRC), -1) << "counted, not read by a map";
    w.Crea_Dettaglio(QStringLiteral("ZOV-prima"), TabellaRC, QStringLiteral("1"), 2);
    EXPECT_EQ(w.ContaRighe(TabellaRC), 3);
    w.ScrivoGenerico();
    w.ConcludiDichiarazione();
    w.IniziaDichiarazione(Secondo);
    EXPECT_EQ(w.ContaRighe(TabellaRC), 0);
    w.ConcludiDichiarazione();
    QFile c(PrgConf.Dirs.Temp + Reale + QStringLiteral(".C"));
    ASSERT_TRUE(c.open(QIODevice::ReadOnly));
    EXPECT_EQ(c.readAll().split('\n').front(), QByteArray("1|RC0010012|\r")) << "the row of key2 2";
}

// A table with no row at all is asked once for the run rather than once for each block of returns,
// and gives no rows to any of them; one with rows is still read block by block, each return
// getting its own.
TEST_P(TestCreaTelematico, TabellaSenzaRigheChiestaUnaVolta) {
    QStringList Previste;
    for (qsizetype i = 0; i <= MakeZOV_2025::DichiarazioniPerLettura; ++i)
        Previste << QStringLiteral("ALTRO%1").arg(i, 11, 10, QLatin1Char('0'));
    const QString& Ultima = Previste.back();
    for (const bool ConRighe : {false, true}) {
        SCOPED_TRACE(ConRighe ? "with rows" : "without rows");
        if (ConRighe) {
            ASSERT_NO_FATAL_FAILURE(Inserisci(TabellaRC, {{"key1", Ultima}, {"key2", "1"}, {"rc001001", "1"}}));
        }
        MakeZOV_2025 w(Risultato, STAMPA);
        w.PrevediDichiarazioni(Previste);
        TRegistroSQL Registro;
        int Righe = 0;
        for (const QString& k : Previste) {
            w.IniziaDichiarazione(k);
            const int Contate = w.ContaRighe(TabellaRC);
            EXPECT_EQ(Contate, ConRighe && k == Ultima ? 1 : 0) << k.toStdString();
            Righe += Contate;
            w.ConcludiDichiarazione();
        }
        EXPECT_EQ(Righe, ConRighe ? 1 : 0);
        const QStringList Letture = Registro.Testi.filter(TabellaRC, Qt::CaseInsensitive);
        EXPECT_EQ(Letture.size(), ConRighe ? 3 : 1) << Letture.join(u'\n').toStdString();
    }
}

// Returns foreseen by the run get their rows in blocks: each return still gets its own rows in key2
// order, whichever block it falls in, a return without rows gets none, one in lower case gets the
// row the engine matches, a return not foreseen is read alone, and a map loaded after a block was
// read finds its columns.
TEST_P(TestCreaTelematico, RigheLetteInAnticipo) {
    ASSERT_NO_FATAL_FAILURE(Memorizza(QStringLiteral("ZOV-prima.DEF"), QStringLiteral("RC001001|4|AN|\r\n")));
    ASSERT_NO_FATAL_FAILURE(Memorizza(QStringLiteral("ZOV-seconda.DEF"), QStringLiteral("RC001003|7|NU|\r\n")));
    const QString Vuota = QStringLiteral("VRDGNN80A01H501U"), Sola = Reale + QStringLiteral("_2");
    // Each return's rows written in reverse order of key2, interleaved with the others'.
    // One digit per value, as the column holds.
    const QHash<QString, int> Base{{Reale, 0}, {Secondo, 3}, {Sola, 6}};
    for (int e = 3; e >= 1; --e)
        for (const QString& k : {Reale, Secondo, Sola})
            ASSERT_NO_FATAL_FAILURE(Inserisci(TabellaRC, {{"key1", k}, {"key2", QString::number(e)},
                                                          {"rc001001", QString::number(Base[k] + e)},
                                                          {"rc001003", QString::number(e * 100)}}));
    // Secondo falls in the second block.
    QStringList Previste{Reale, Vuota};
    for (qsizetype i = Previste.size(); i < MakeZOV_2025::DichiarazioniPerLettura; ++i)
        Previste << QStringLiteral("ALTRO%1").arg(i, 11, 10, QLatin1Char('0'));
    Previste << Secondo;
    const auto Righe = [&](bool Prevedi) {
        MakeZOV_2025 w(Risultato, STAMPA);
        if (Prevedi)
            w.PrevediDichiarazioni(Previste);
        QMap<QString, QList<QByteArray>> Scritte;
        for (const QString& k : {Reale, Vuota, Secondo, Sola}) {
            w.IniziaDichiarazione(k);
            w.Crea_DettaglioOgniRiga(QStringLiteral("ZOV-prima"), TabellaRC);
            // The second map comes once the first return's block is read.
            if (k != Reale)
                w.Crea_DettaglioOgniRiga(QStringLiteral("ZOV-seconda"), TabellaRC);
            w.ScrivoGenerico();
            w.ConcludiDichiarazione();
            QFile c(PrgConf.Dirs.Temp + k + QStringLiteral(".C"));
            Scritte[k] = c.open(QIODevice::ReadOnly) ? c.readAll().split('\n') : QList<QByteArray>();
            c.close();
            c.remove();
        }
        return Scritte;
    };
    const auto Anticipo = Righe(true);
    EXPECT_EQ(Anticipo, Righe(false));
    EXPECT_EQ(Anticipo.value(Secondo).mid(0, 6),
              (QList<QByteArray>{"1|RC0010014|\r", "2|RC0010015|\r", "3|RC0010016|\r",
                                 "1|RC001003             100|\r", "2|RC001003             200|\r",
                                 "3|RC001003             300|\r"}));
    EXPECT_EQ(Anticipo.value(Reale).mid(0, 3),
              (QList<QByteArray>{"1|RC0010011|\r", "2|RC0010012|\r", "3|RC0010013|\r"}));
    EXPECT_TRUE(Anticipo.value(Vuota).join().trimmed().isEmpty()) << Anticipo.value(Vuota).join().toStdString();
    EXPECT_EQ(Anticipo.value(Sola).size(), 7) << "read alone: its three rows through both maps";
}

// A map missing from the file tables is named and the return still goes on; a key that would
// leave the work folder, a character without a byte and a control character refuse the return,
// naming it and the field, and nothing of it is written.
TEST_P(TestCreaTelematico, DichiarazioniRifiutate) {
    for (const int IdRes : {36, 20})
        ASSERT_TRUE(UniDB->CreaTabella(IdRes, {}, {}, false, true)) << MessaggiMostrati();
    ASSERT_NO_FATAL_FAILURE(Inserisci(GetNomeTabellaDaIdRes(36), {{"key1", Reale}, {"key2", "1"}, {"rx001001", "7"}}));
    // RX's map taken out of the file tables, as an installation that lacks it.
    ASSERT_TRUE(EseguiSQL(QStringLiteral("delete from ") + GetNomeTabellaFile(QStringLiteral("ZOV-2025-rX.DEF")) +
                          QStringLiteral(" where key1 = \"zov-2025-rx.def\"")));
    RisponditoreTest().Azzera();
    const QByteArray f = Fornitura([&](MakeZOV_2025& w) {
        ImpostaScrittoreCorrente(&w);
        w.StringaElaborazione = QStringLiteral("FR#");
        // Each refusal left to the run to list, with its cause.
        for (const QString& Chiave : {QStringLiteral("../X"), QStringLiteral("A/B"), Reale}) {
            PrgConf.CurrDich.CodFiscEsteso = Chiave;
            EXPECT_EQ(GeneraTelematicoupf(Chiave, false, false), Chiave == Reale ? 0 : 1) << Chiave.toStdString();
            EXPECT_EQ(w.CausaScarto().isEmpty(), Chiave == Reale) << Chiave.toStdString();
        }
        // A map the file tables do not hold: named once, for a return with rows; the run goes on.
        w.StringaElaborazione = QStringLiteral("RX#");
        PrgConf.CurrDich.CodFiscEsteso = Reale;
        EXPECT_EQ(GeneraTelematicoupf(Reale, false, false), 0);
        EXPECT_EQ(GeneraTelematicoupf(Reale, false, false), 0);
        for (const QString& Testo : {QStringLiteral("10 €"), QStringLiteral("a\tb")}) {
            w.IniziaDichiarazione(Secondo);
            w.ScrivoRecordB();
            EXPECT_THROW(w.Scrividettaglio(QStringLiteral("1"), QStringLiteral("RN001001"), Testo, QStringLiteral("AN"), false),
                         EValoreTelematico);
            w.ScartaDichiarazione();
        }
        ImpostaScrittoreCorrente(nullptr);
    });
    const QStringList Testi = TestiDialoghi();
    ASSERT_EQ(Testi.size(), 1) << MessaggiMostrati();
    EXPECT_TRUE(Testi[0].contains(QStringLiteral("File di configurazione Telematico non trovato: ZOV-2025-rX.DEF")))
        << Testi[0].toStdString();
    EXPECT_EQ(Sommario(f).size(), 3) << Sommario(f).join(u'\n').toStdString() << ": A, the return's B, Z";
    EXPECT_FALSE(f.contains(Secondo.toLatin1())) << "nothing of a refused return";

    // A value of a map with "€": that return is refused naming the field, the other one is whole.
    RisponditoreTest().Azzera();
    ASSERT_NO_FATAL_FAILURE(Memorizza(QStringLiteral("ZOV-2025-rN.DEF"), QStringLiteral("RN001001|3|NU|\r\nRN002001|2|AN|\r\n")));
    for (const char* Vuota : {"ZOV-2025-rN-debiti.DEF", "ZOV-2025-rN-acconti.DEF"})
        ASSERT_NO_FATAL_FAILURE(Memorizza(QLatin1String(Vuota), QString()));
    ASSERT_NO_FATAL_FAILURE(Inserisci(TabellaRN, {{"key1", Reale}, {"ra_1", "5"}, {"redditi_man", "X"}}));
    ASSERT_NO_FATAL_FAILURE(Inserisci(TabellaRN, {{"key1", Secondo}, {"ra_1", "5"}, {"redditi_man", "€"}}));
    const QByteArray g = Fornitura([&](MakeZOV_2025& w) {
        ImpostaScrittoreCorrente(&w);
        w.StringaElaborazione = QStringLiteral("RN#FR#");
        for (const QString& Chiave : {Secondo, Reale}) {
            PrgConf.CurrDich.CodFiscEsteso = Chiave;
            EXPECT_EQ(GeneraTelematicoupf(Chiave, false, false), Chiave == Reale ? 0 : 1);
            if (Chiave == Secondo) {
                EXPECT_TRUE(w.CausaScarto().contains(QStringLiteral("campo RN002001"))) << w.CausaScarto().toStdString();
            }
        }
        ImpostaScrittoreCorrente(nullptr);
    });
    EXPECT_TRUE(TestiDialoghi().isEmpty()) << MessaggiMostrati();
    EXPECT_FALSE(g.contains(Secondo.toLatin1()));
    EXPECT_TRUE(g.contains("RN001001               5RN002001X")) << "the other return whole";
}

// A temporary folder that cannot be written: the run does not start and says where and why; a
// run that stopped answers false from Dealloca and leaves no file behind.
TEST_P(TestCreaTelematico, CartellaNonScrivibile) {
    // A file where the folder should be: no user, not even the administrator, can write there.
    const QString Temp = PrgConf.Dirs.Temp;
    const QString Occupato = Cartella.Percorso(QStringLiteral("occupato"));
    QFile f(Occupato);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    PrgConf.Dirs.Temp = Occupato + QStringLiteral("/temp/");
    try {
        MakeZOV_2025 w(Risultato, TELEMATICO);
        ADD_FAILURE() << "created";
    } catch (const EFornituraTelematica& e) {
        EXPECT_TRUE(e.Message().contains(PrgConf.Dirs.Temp)) << e.Message().toStdString();
    }
    PrgConf.Dirs.Temp = Temp;

    // The result's folder cannot take the file: false, the cause named, nothing left.
    Risultato = Cartella.Percorso(QStringLiteral("manca/RPF25.TEL"));
    EXPECT_TRUE(Fornitura([&](MakeZOV_2025& w) { Dichiarazione(w, Reale, 3); }).isEmpty());
    EXPECT_TRUE(Errore.contains(Risultato)) << Errore.toStdString();
    EXPECT_FALSE(QFileInfo::exists(Risultato));
    for (const QString& c : Cartelle)
        EXPECT_FALSE(QFileInfo::exists(c)) << c.toStdString();
    // Without record A there is no supply.
    MakeZOV_2025 w(Risultato, TELEMATICO);
    EXPECT_FALSE(w.Dealloca(true));
    EXPECT_TRUE(w.Errore().contains(QStringLiteral("Record di testa"))) << w.Errore().toStdString();
}

} // namespace test_crea_telematico
