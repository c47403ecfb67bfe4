// Record A of a supply from the active intermediary (each variant, a person and a company), the
// fictitious one, and the run without an intermediary, on both engines.

#include "telematic/MakeZOV_2025.h"
#include "tests/support/RecordTelematicoTest.h"
#include "tests/telematic/TelematicoTest.h"

#include <QFile>

namespace test_record_a {

class TestRecordA : public TTelematicoTest {
protected:
    void Prepara() override {
        ASSERT_NO_FATAL_FAILURE(TTelematicoTest::Prepara());
        ImpostaPartitaIvaProduttore(QStringLiteral("12345678903"));
        Risultato = Cartella.Percorso(QStringLiteral("RPF25.TEL"));
        InserisciIntermediario(Proprio, {{"tipo_utent", "99"}, {"cognome", "ROSSI"}, {"nome", "MARIO"},
                                         {"sesso", "M"}, {"datadinasc", "12/03/1945"}, {"comunenasc", "MILANO"},
                                         {"provincian", "MI"}, {"comune", "TORINO"}, {"prov", "TO"},
                                         {"indirizzo", "VIA ROMA 1"}, {"cap", "10121"}, {"comunecaf", "MILANO"},
                                         {"provcaf", "MI"}, {"indirizzoc", "VIA CAF 2"}, {"capcaf", "20121"},
                                         {"spazio_ute", "SPAZIO UTENTE"}});
        InserisciIntermediario(Societa, {{"tipo_utent", "10"}, {"cognome", QString(60, u'S')},
                                         {"comune", "TORINO"}, {"prov", "TO"}, {"indirizzo", "VIA PO 3"},
                                         {"cap", "10123"}, {"comunel", "ROMA"}, {"provl", "RM"},
                                         {"indirizzol", "VIA SEDE 4"}, {"capl", "00184"}});
        RisponditoreTest().Azzera();
    }
    void Riordina() override {
        PrgConf.Copyright.PartitaIva.clear();
        TTelematicoTest::Riordina();
    }

    // Record A of a supply that holds nothing else; empty when the run stopped.
    QByteArray RecordA(const std::function<void(MakeZOV_2025&)>& Scrivi) {
        MakeZOV_2025 w(Risultato, TELEMATICO);
        Scrivi(w);
        Avvisi = w.Avvisi();
        if (!w.Dealloca(true)) {
            Errore = w.Errore();
            return {};
        }
        QFile f(Risultato);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return RecordDelFile(f.readAll(), 1);
    }
    QByteArray RecordA(const QString& Key, TipoRecordA Tipo) {
        AzzeraIntermediarioAttivo();
        EXPECT_TRUE(CaricaIntermediarioAttivo(Key));
        return RecordA([Tipo](MakeZOV_2025& w) { EXPECT_TRUE(w.ScrivoRecordA(QStringLiteral("RPF25"), Tipo)); });
    }
    static QByteArray Spazi(int n) { return QByteArray(n, ' '); }

    const QString Societa = QStringLiteral("01234567890");
    QString Risultato, Errore;
    QStringList Avvisi;
};

ZOV_SU_ENTRAMBI_I_MOTORI(TestRecordA);

TEST_P(TestRecordA, VariantiDalRecordDellIntermediario) {
    const QByteArray testa = "A" + Spazi(14) + "RPF25";
    // LIGHT: a stored "99" written "10", nothing between the code and the zeros.
    EXPECT_TRUE(CampiRecord(RecordA(Proprio, LIGHT), {{1, 20, testa}, {21, 2, "10"}, {23, 16, Proprio.toLatin1()},
                                                       {39, 483, {}}, {522, 8, "00000000"},
                                                       {530, 100, "SPAZIO UTENTE"}, {630, 1268, {}}}));
    // FULL for a person.
    EXPECT_TRUE(CampiRecord(RecordA(Proprio, FULL),
                            {{21, 2, "10"}, {39, 24, "ROSSI"}, {63, 20, "MARIO"}, {83, 1, "M"}, {84, 8, "12031945"},
                             {92, 40, "MILANO"}, {132, 2, "MI"}, {134, 40, "TORINO"}, {174, 2, "TO"},
                             {176, 35, "VIA ROMA 1"}, {211, 5, "10121"}, {216, 137, {}}, {353, 5, "00000"},
                             {358, 77, {}}, {435, 5, "00000"}, {440, 40, "MILANO"}, {480, 2, "MI"},
                             {482, 35, "VIA CAF 2"}, {517, 5, "20121"}, {522, 8, "00000000"}}));
    // FULL for a company: the name fills its 60 characters.
    EXPECT_TRUE(CampiRecord(RecordA(Societa, FULL),
                            {{21, 2, "10"}, {23, 16, "01234567890"}, {39, 45, {}}, {84, 8, "00000000"},
                             {92, 119, {}}, {211, 5, "00000"}, {216, 60, QByteArray(60, 'S')}, {276, 40, "ROMA"},
                             {316, 2, "RM"}, {318, 35, "VIA SEDE 4"}, {353, 5, "00184"}, {358, 40, "TORINO"},
                             {398, 2, "TO"}, {400, 35, "VIA PO 3"}, {435, 5, "10123"}, {440, 77, {}},
                             {517, 5, "00000"}}));
    // L730: the CAF office only.
    EXPECT_TRUE(CampiRecord(RecordA(Proprio, L730), {{39, 40, "MILANO"}, {79, 2, "MI"}, {81, 35, "VIA CAF 2"},
                                                      {116, 5, "20121"}, {121, 401, {}}, {522, 8, "00000000"}}));
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
    EXPECT_TRUE(Avvisi.isEmpty());

    // A CAP that is not five digits leaves its zeros and is named with the intermediary's key.
    ASSERT_TRUE(EseguiSQL(QStringLiteral("update ") + TabellaIntermediari + QStringLiteral(" set cap = \"2012a\"")));
    EXPECT_TRUE(CampiRecord(RecordA(Proprio, FULL), {{211, 5, "00000"}}));
    EXPECT_EQ(Avvisi, QStringList{Proprio + QStringLiteral(" cap: 2012a")});

    // A birth date that is no date, in a row written from outside: the zeros (the database layer
    // reads it as no date at all, so there is nothing to name).
    if (!IsPostgreSQL()) {
        ASSERT_TRUE(EseguiSQL(QStringLiteral("update ") + TabellaIntermediari +
                              QStringLiteral(" set cap = \"10121\", datadinasc = \"1/2/80\"")));
        EXPECT_TRUE(CampiRecord(RecordA(Proprio, FULL), {{84, 8, "00000000"}, {211, 5, "10121"}}));
    }
}

TEST_P(TestRecordA, SenzaIntermediarioEFittizio) {
    // No intermediary active: the first of the table.
    EXPECT_TRUE(CampiRecord(RecordA([](MakeZOV_2025& w) { EXPECT_TRUE(w.ScrivoRecordA(QStringLiteral("RPF25"), LIGHT)); }),
                            {{23, 16, "01234567890"}}));
    EXPECT_EQ(IntermediarioAttivo().Key, Societa);

    // None at all: the run stops, no header without a supplier is written.
    ASSERT_TRUE(EseguiSQL(QStringLiteral("delete from ") + TabellaIntermediari));
    AzzeraIntermediarioAttivo();
    RisponditoreTest().Azzera();
    ASSERT_TRUE(QFile::remove(Risultato));
    EXPECT_EQ(RecordA([](MakeZOV_2025& w) { EXPECT_FALSE(w.ScrivoRecordA(QStringLiteral("RPF25"), LIGHT)); }),
              QByteArray());
    EXPECT_EQ(Errore, QStringLiteral("Nessun intermediario attivo"));
    // The writer says nothing itself: its caller says the cause once.
    EXPECT_EQ(TestiDialoghi(), QStringList());
    EXPECT_FALSE(QFile::exists(Risultato));

    // Fictitious: the current taxpayer with a registry card is the supplier "01"; without one,
    // nothing.
    InserisciScheda(Proprio, {{"cogn_rag_s", "ROSSI"}});
    const auto fittizio = [](MakeZOV_2025& w) { w.ScrivoRecordA_Fittizio(QStringLiteral("RPF25")); };
    EXPECT_TRUE(CampiRecord(RecordA(fittizio), {{1, 1, "A"}, {16, 5, "RPF25"}, {21, 2, "01"},
                                                {23, 16, Proprio.toLatin1()}, {39, 483, {}}, {522, 8, "00000000"},
                                                {530, 100, {}}}));
    PrgConf.CurrDich.CodFiscReale = Cliente;
    EXPECT_TRUE(CampiRecord(RecordA(fittizio), {{16, 5, "RPF25"}, {21, 18, {}}, {522, 8, "00000000"}}));
}

} // namespace test_record_a
