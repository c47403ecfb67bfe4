// Record B of this model on both engines: the zero fields, the frontispiece's choices, the
// taxpayer's, signer's and intermediary's blocks, the section boxes, the return's key against the
// real code, and the values refused naming the field.

#include "database/definizioni/LibResUtils.h"
#include "database/sessione/LibDBValori.h"
#include "program/Y317Prg.h"
#include "sections/QuadroFrontespizio.h"
#include "shell/LibStatoQuadri.h"
#include "telematic/MakeZOV_2025.h"
#include "tests/support/AnagraficaTest.h"
#include "tests/support/CompilazioneUtente.h"
#include "tests/support/RecordTelematicoTest.h"

#include <QFile>
#include <gtest/gtest.h>

namespace test_make_zov_2025 {

const QString Reale = QStringLiteral("RSSMRA45C12F205C");
const QString Erede = QStringLiteral("BNCLGU70A01F205X");

#define ASSERT_TRUE_OR_EMPTY(c)                                                                                         \
    if (!(c)) {                                                                                                         \
        ADD_FAILURE() << #c;                                                                                            \
        return {};                                                                                                      \
    }

class TestMakeZOV2025 : public TAnagraficaTest {
protected:
    void Prepara() override {
        ASSERT_NO_FATAL_FAILURE(TAnagraficaTest::Prepara());
        ASSERT_NO_FATAL_FAILURE(RendiCorrente(Reale));
        ImpostaPartitaIvaProduttore(QStringLiteral("12345678903"));
        // The property and debts' tables, which the frontispiece reads for its boxes.
        ASSERT_TRUE(InstallaTabelleImmobili()) << MessaggiMostrati();
        ASSERT_TRUE(UniDB->CreaTabella(28, {}, {}, false, true)) << MessaggiMostrati();
        ASSERT_TRUE(EseguiSQL(QStringLiteral("delete from ") + TabellaFrontespizio));
        ASSERT_NO_FATAL_FAILURE(CaricaTabella(QStringLiteral("tbgen_cfdati15"), ComuniDiProva));
        ASSERT_NO_FATAL_FAILURE(InserisciScheda(Reale, {{"cogn_rag_s", "ROSSI"}, {"nome", "MARIO"}, {"sesso", "M"},
                                                        {"datanascit", "12/03/1945"}}));
        ASSERT_NO_FATAL_FAILURE(InserisciAltriDati(Reale, {{"codcom3112", "F205"}}));
        ASSERT_NO_FATAL_FAILURE(InserisciScheda(Erede, {{"cogn_rag_s", "BIANCHI"}, {"nome", "LUIGI"},
                                                        {"comune_r", "MILANO"}, {"cap_r", "20121"}, {"ind_r", "VIA ROMA 1"},
                                                        {"comune_df", "MILANO"}, {"cap_df", "20121"}, {"ind_df", "VIA ROMA 1"}}));
        RisponditoreTest().Azzera();
    }
    void Riordina() override {
        PrgConf.Copyright.PartitaIva.clear();
        TAnagraficaTest::Riordina();
    }

    // What a case puts in the frontispiece: the fields typed in its mask, the status text of the
    // sections filled (which ticks the mask's boxes when it opens), and record B's fields that
    // the mask has no box for, which only a return imported from another program carries
    // (written here as it leaves them).
    struct TFrontespizio {
        QList<std::pair<int, QString>> Campi;
        TValori Importati{};
        QString StatoSQ{};
    };
    // Record B of the return Chiave with that frontispiece (no row: Riga false), as the print
    // target leaves it; empty when the return was refused (Errore says why).
    QByteArray RecordB(const QString& Chiave, const TFrontespizio& Fr, bool Riga = true) {
        ASSERT_TRUE_OR_EMPTY(EseguiSQL(QStringLiteral("delete from ") + TabellaFrontespizio));
        if (Riga) {
            PrgConf.CurrDich.CodFiscReale = Chiave.section(u'_', 0, 0);
            PrgConf.CurrDich.CodFiscEsteso = Chiave;
            if (!Fr.StatoSQ.isEmpty())
                ASSERT_TRUE_OR_EMPTY(ScriviStatusSQ(Chiave, Fr.StatoSQ));
            compilazione_utente::TFrontespizioUtente Dati;
            Dati.Campi = Fr.Campi;
            ASSERT_TRUE_OR_EMPTY(compilazione_utente::CompilaFrontespizio(Dati));
            QStringList Colonne;
            QVariantList Valori;
            for (const auto& [c, v] : Fr.Importati) {
                Colonne << c;
                Valori << v;
            }
            if (!Colonne.isEmpty())
                ASSERT_TRUE_OR_EMPTY(
                    UpdateValoreCampo(TabellaFrontespizio, QStringLiteral("key1"), Chiave, Colonne, Valori));
        }
        MakeZOV_2025 w(QString(), STAMPA);
        Errore.clear();
        try {
            w.IniziaDichiarazione(Chiave);
            w.ScrivoRecordB();
            w.ConcludiDichiarazione();
            NonStampabili = w.NonStampabili();
        } catch (const EValoreTelematico& e) {
            Errore = e.Message();
            return {};
        }
        QFile f(PrgConf.Dirs.Temp + Chiave + QStringLiteral(".B"));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray b = f.readAll();
        f.close();
        f.remove();
        return b;
    }
    QString Errore;
    QStringList NonStampabili;
};

ZOV_SU_ENTRAMBI_I_MOTORI(TestMakeZOV2025);

// One table of frontispieces and what each writes.
TEST_P(TestMakeZOV2025, RecordB) {
    // No frontispiece row: "B", the 131 zero fields (311 zeros) and blanks.
    const QByteArray Vuoto = RecordB(Reale, {}, false);
    ASSERT_EQ(Vuoto.size(), 1900);
    EXPECT_EQ(Vuoto[0], 'B');
    EXPECT_EQ(Vuoto.count('0'), 311);
    EXPECT_EQ(Vuoto.count(' '), 1900 - 3 - 1 - 311);
    EXPECT_TRUE(CampiRecord(Vuoto, {{2, 16, ""}, {705, 11, "00000000000"}, {1864, 15, QByteArray(15, '0')}, {1879, 1, ""}, {1880, 5, "00000"}}));

    const QByteArray Vuote14(14, '0');
    // The status text of a return whose RC and RN are filled.
    QString RCeRN(99, u'V');
    RCeRN[7 - 1] = RCeRN[19 - 1] = u'C';
    const auto Firmatario = [](const QString& Codice, const char* Carica) {
        return QList<std::pair<int, QString>>{{130, Codice}, {131, QString::fromLatin1(Carica)}};
    };
    const struct {
        const char* Nome;
        TFrontespizio Fr;
        QList<TCampoRecord> Campi;
    } Casi[] = {
        {"chiesa 10", {{{147, "10"}}}, {{688, 15, "000000000100000"}}},
        {"chiesa vuota", {}, {{688, 15, "000000000000001"}}},
        {"cinque per mille vuoto", {}, {{704, 1, "0"}, {752, 1, "0"}, {778, 1, "1"}}},
        {"cinque per mille 5",
         {{{1153, "5"}}, {{"fir5mille", "X"}}},
         {{704, 1, "0"}, {752, 1, "1"}, {753, 1, "0"}, {778, 1, "0"}}},
        {"cinque per mille 2",
         {{{1153, "2"}}, {{"fir5mille", "X"}, {"piva5mille", "01234567897"}}},
         {{704, 12, "000000000000"}, {716, 12, "101234567897"}, {778, 1, "0"}}},
        {"italiana 3", {{}, {{"italiana", "3"}}}, {{1182, 2, "11"}}},
        {"italiana 2", {{}, {{"italiana", "2"}}}, {{1182, 2, "01"}}},
        {"due per mille S48", {{{1421, "S48"}}}, {{780, 5, "S4801"}}},
        {"due per mille vuoto", {}, {{780, 5, "   10"}}},
        // The boxes follow the sections' rows, whatever the stored states and boxes say.
        {"stati di RC e RN senza righe", {{}, {}, RCeRN}, {{989, 1, "0"}, {999, 1, "0"}, {987, 1, "0"}}},
        {"casella 2 di un'altra procedura senza RN", {{}, {{"qc_rn", "2"}}}, {{999, 1, "0"}}},
        {"caselle di un'integrativa", {{{120, "1"}}, {{"qc_rn", "X"}, {"qc_rc", "2"}}}, {{989, 1, "2"}, {999, 1, "1"}}},
        {"stato civile 6",
         {Firmatario(Erede, "5") + QList<std::pair<int, QString>>{{109, "6"}}},
         {{347, 1, "6"}}},
        {"stato civile 7",
         {Firmatario(Erede, "5") + QList<std::pair<int, QString>>{{109, "7"}}},
         {{347, 1, "7"}}},
        {"stato civile 8",
         {Firmatario(Erede, "5") + QList<std::pair<int, QString>>{{109, "8"}}},
         {{347, 1, "8"}}},
        {"casi particolari 2 senza data",
         {{}, {{"casipart_2", "X"}}},
         {{499, 8, "00000000"}, {507, 2, "01"}}},
        {"senza casi particolari", {{}, {{"casipart_1", "X"}}}, {{507, 2, "00"}}},
        {"stato civile 2", {{{109, "2"}}}, {{347, 1, "0"}}},
        {"contribuente",
         {},
         {{107, 24, "ROSSI"},
          {131, 20, "MARIO"},
          {338, 8, "12031945"},
          {346, 1, "M"},
          {515, 40, "MILANO"},
          {557, 4, "F205"},
          // The municipality of 1 January for the advance is written only when it is another one.
          {565, 50, ""}}},
        {"erede carica 11",
         {Firmatario(Erede, "11")},
         {{1430, 16, Erede.toLatin1()},
          {1446, 2, "11"},
          {1467, 7, "BIANCHI"},
          {1562, 6, "MILANO"},
          {1604, 5, "20121"},
          {1609, 10, "VIA ROMA 1"}}},
        {"erede carica 5 all'estero",
         {Firmatario(Erede, "5"), {{"rapp_ester", "X"}}},
         {{1446, 2, "05"}, {1562, 6, "MILANO"}, {1604, 5, "20121"}, {1673, 1, "1"}}},
        {"erede carica 5", {Firmatario(Erede, "5")}, {{1562, 42, ""}, {1604, 5, "00000"}, {1609, 35, ""}}},
        {"erede sconosciuto", {Firmatario("XXXXXX00X00X000X", "11")}, {{1430, 16, ""}, {1446, 2, "00"}}},
        {"intestazione",
         {},
         {{1, 1, "B"},
          {2, 16, Reale.toLatin1()},
          {18, 11, "00000001001"},
          {54, 20, "ROSSI"},
          {74, 16, "12345678903"}}},
    };
    for (const auto& c : Casi) {
        const QByteArray b = RecordB(Reale, c.Fr);
        EXPECT_TRUE(CampiRecord(b, c.Campi)) << c.Nome << ": " << Errore.toStdString();
    }

    // A further return: its own row, the real code at 2.
    ASSERT_NO_FATAL_FAILURE(InserisciScheda(QStringLiteral("12345678901"), {{"cogn_rag_s", "SOCIETA"}}));
    for (const QString& Chiave : QStringList{Reale + QStringLiteral("_2"), QStringLiteral("12345678901_2")}) {
        const QByteArray b = RecordB(Chiave, {{{147, "3"}}});
        EXPECT_TRUE(CampiRecord(b, {{2, 16, Chiave.section(u'_', 0, 0).toLatin1()}, {690, 1, "1"}})) << Chiave.toStdString();
    }
}

// An integrative return of every kind the frontispiece has keeps in record B the section boxes the
// user ticked in its mask (RC and RN here, though the return holds neither), and only those.
TEST_P(TestMakeZOV2025, CaselleDiOgniIntegrativa) {
    const struct {
        const char* Tipo;
        int IdMask;
        const char* Valore;
    } Tipi[] = {{"integrativa", frIntegrativa, "1"},
                {"integrativa art. 2, comma 8-ter", frIntegrativa8Ter, "X"},
                {"integrativa a favore", frIntegrativaFavore, "X"}};
    for (const auto& t : Tipi) {
        const QByteArray b = RecordB(Reale, {{{t.IdMask, QLatin1String(t.Valore)}, {156, "X"}, {159, "X"}}});
        EXPECT_TRUE(CampiRecord(b, {{989, 1, "1"}, {999, 1, "1"}, {987, 2, "00"}, {1001, 1, "0"}}))
            << t.Tipo << ": " << Errore.toStdString() << " "
            << RigheQuery(QStringLiteral("select integrativa, integr8ter, integrvar, qc_rc, qc_rn from ") +
                          TabellaFrontespizio)
                   .join(u'/')
                   .toStdString();
    }
}

// Values the layout cannot hold refuse the return, naming the field.
TEST_P(TestMakeZOV2025, ValoriRifiutati) {
    const struct {
        TFrontespizio Fr;
        const char* Campo;
    } Casi[] = {
        {{{{1153, "1"}}, {{"piva5mille", "1234567"}}}, "piva5mille"},
        {{{}, {{"casipart_2", "X"}, {"cfsocdich", "123"}}}, ""},
        {{{{130, Erede}, {131, "5"}}, {{"cfsocdich", "123"}}}, "cfsocdich"},
    };
    for (const auto& c : Casi) {
        const QByteArray b = RecordB(Reale, c.Fr);
        if (*c.Campo) {
            EXPECT_TRUE(b.isEmpty()) << c.Campo;
            EXPECT_TRUE(Errore.contains(QLatin1String(c.Campo))) << Errore.toStdString();
        } else {
            EXPECT_EQ(b.size(), 1900) << Errore.toStdString();
        }
    }
    // A character without a byte in the supply, in the registry card: a supply refuses the return
    // naming the field and the character whole with its code point, also where the field's end
    // would part it; the model print prints "?" in its place and names it.
    const struct {
        const char* Colonna;
        QString Valore;
        QString Nome;
        int Posizione;
        QByteArray Stampato;
    } Caratteri[] = {
        {"luogonasci", QStringLiteral("€"), QStringLiteral("Luogonascita: \"€\" (U+20AC)"), 296, "?"},
        {"prov_nasci", QStringLiteral("M\U0001F600"),
         QStringLiteral("Prov_nascita: \"\U0001F600\" (U+1F600)"), 336, "M?"},
    };
    for (const auto& c : Caratteri) {
        SCOPED_TRACE(c.Colonna);
        ASSERT_TRUE(EseguiSQL(QStringLiteral("update ") + TabellaScheda +
                              QStringLiteral(" set luogonasci = \"ROMA\", prov_nasci = \"RM\"")));
        ASSERT_TRUE(UpdateValoreCampo(TabellaScheda, QStringLiteral("key1"), Reale,
                                      {QLatin1String(c.Colonna)}, {c.Valore}));
        EXPECT_TRUE(CampiRecord(RecordB(Reale, {}), {{c.Posizione, int(c.Stampato.size()), c.Stampato}}))
            << Errore.toStdString();
        EXPECT_EQ(NonStampabili, QStringList{QStringLiteral("campo ") + c.Nome});
        MakeZOV_2025 w(Cartella.Percorso(QStringLiteral("RPF25.TEL")), TELEMATICO);
        w.IniziaDichiarazione(Reale);
        try {
            w.ScrivoRecordB();
            ADD_FAILURE() << "scritto";
        } catch (const EValoreTelematico& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("campo ") +
                                       QString(c.Nome).replace(
                                           QStringLiteral(": "),
                                           QStringLiteral(": carattere non ammesso nel file telematico: ")));
        }
    }
}

// The two signatures of record B apart: the taxpayer's at 1038, the intermediary's at 1701, each
// from its own box of the frontispiece.
TEST_P(TestMakeZOV2025, FirmeDelContribuenteEDellIntermediario) {
    const QList<std::pair<int, QString>> Intermediario = {{137, Erede}, {139, QStringLiteral("10/06/2025")}};
    const auto ConFirma = [&] { return Intermediario + QList<std::pair<int, QString>>{{194, QStringLiteral("X")}}; };
    const struct {
        const char* Nome;
        TFrontespizio Fr;
        const char* Contribuente;
        const char* DellIntermediario;
    } Casi[] = {
        {"solo il contribuente", {Intermediario, {{"firmaint", ""}}}, "1", "0"},
        {"solo l'intermediario", {ConFirma(), {{"firmadich", ""}}}, "0", "1"},
        {"entrambi", {ConFirma()}, "1", "1"},
        {"nessuno", {Intermediario, {{"firmaint", ""}, {"firmadich", ""}}}, "0", "0"},
    };
    for (const auto& c : Casi) {
        const QByteArray b = RecordB(Reale, c.Fr);
        EXPECT_TRUE(CampiRecord(b, {{1674, 16, Erede.toLatin1()}, {1038, 1, c.Contribuente}, {1701, 1, c.DellIntermediario}}))
            << c.Nome << ": " << Errore.toStdString();
    }
}

} // namespace test_make_zov_2025
