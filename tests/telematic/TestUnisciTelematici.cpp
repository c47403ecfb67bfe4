// The merge of two supply files: what of the second file joins the first, the order and trailer
// of the result, the inputs it refuses, and the command with its window.

#include "framework/LibGlobals.h"
#include "telematic/LibUniscifilesForm.h"
#include "telematic/LibUnisciTelematici.h"
#include "tests/support/DatabaseTest.h"
#include "tests/support/TestSupport.h"
#include "tests/telematic/FornituraTest.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace test_unisci_telematici {

using namespace fornitura_test;

const QString X = QStringLiteral("RSSMRA45C12F205C");
const QString W = QStringLiteral("BNCLGU70A01F205X");

class TestUnisciTelematici : public TFileFornituraTest {
protected:
    // The merge of the two files; the result's records, or the refusal's cause.
    QStringList Unisci(const QByteArray& Primo, const QByteArray& Secondo, bool ConsideroStudi,
                       QString* Errore = nullptr) {
        const QString Risultato = Cartella.Percorso(QStringLiteral("finale.tel"));
        TUnisciTEL u(Risultato, {}, File(QStringLiteral("uno.tel"), Primo), File(QStringLiteral("due.tel"), Secondo));
        if (!u.UnisciDisk(ConsideroStudi) || !u.Dealloca(false)) {
            if (Errore)
                *Errore = u.Errore();
            return {};
        }
        return Sommario(LeggiFileTest(Risultato));
    }

    // The first file: X's return; the second: X's companion records and W's, with their own A, B, Z.
    const QByteArray Primo = Record('A', {}, 0, "primo") + Record('B', X.toLatin1()) + Record('C', X.toLatin1(), 1, "c1") +
                             Record('C', X.toLatin1(), 2, "c2") + Record('Z', {}, 0, "primo");
    const QByteArray Secondo = Record('A', {}, 0, "secondo") + Record('B', X.toLatin1(), 1, "b2") + Record('C', X.toLatin1(), 1, "d1") +
                               Record('Q', X.toLatin1(), 1, "q") + Record('R', X.toLatin1(), 1, "r") + Record('S', X.toLatin1(), 1, "s") +
                               Record('T', X.toLatin1(), 1, "t") + Record('C', W.toLatin1(), 1, "w") + Record('Z', {}, 0, "secondo");
};

// The second file's taxpayer absent from the first stays out, its A, B and Z never come, its
// studies only when asked; the first file's records all come; modules 26-28 as they were.
TEST_F(TestUnisciTelematici, CosaEntraNelRisultato) {
    EXPECT_EQ(Unisci(Primo, Secondo, false),
              (QStringList{"A primo", "B " + X + " 1 999", "C " + X + " 1 999 c1", "C " + X + " 1 999 d1",
                           "C " + X + " 2 999 c2", "Z B1 C3 P0 Q0 R0"}));
    EXPECT_EQ(Unisci(Primo, Secondo, true),
              (QStringList{"A primo", "B " + X + " 1 999", "C " + X + " 1 999 c1", "C " + X + " 1 999 d1",
                           "C " + X + " 2 999 c2", "Q " + X + " 1 999 q", "R " + X + " 1 999 r",
                           "S " + X + " 1 999 s", "T " + X + " 1 999 t", "Z B1 C3 P0 Q1 R1"}));
    // Two identical inputs: every detail record twice, next to each other.
    EXPECT_EQ(Unisci(Primo, Primo, false),
              (QStringList{"A primo", "B " + X + " 1 999", "C " + X + " 1 999 c1", "C " + X + " 1 999 c1",
                           "C " + X + " 2 999 c2", "C " + X + " 2 999 c2", "Z B1 C4 P0 Q0 R0"}));
}

// Inputs in the supply's order are merged as they are read, others are sorted first: the result is
// the same whichever way either file comes, a disorder found late included (the part already
// written is not left in the result twice). Taxpayers of the second file alone, before, between and
// after the first's, stay out; one whose records in the first file all come after the second's
// (V) joins.
TEST_F(TestUnisciTelematici, InOrdineOMeno) {
    const QByteArray M = "MRNLCU80A01H501Q", V = "VRDGNN80A01H501U", x = X.toLatin1(), w = W.toLatin1();
    const QByteArray A1 = Record('A', {}, 0, "primo"), Z1 = Record('Z', {}, 0, "primo");
    const QByteArray A2 = Record('A', {}, 0, "secondo"), Z2 = Record('Z', {}, 0, "secondo");
    const QByteArray Uno = Record('B', w) + Record('C', w, 1, "w1") + Record('C', w, 3, "w3") + Record('B', x) +
                           Record('C', x, 2, "c2") + Record('D', V, 1, "dv");
    const QByteArray Due = Record('C', "AAAAAA00A01A000A", 1, "prima") + Record('B', w) + Record('C', w, 2, "w2") +
                           Record('C', M, 1, "m") + Record('C', x.toLower(), 1, "x1") + Record('Q', x, 1, "q") +
                           Record('C', V, 1, "v");
    const QStringList Atteso{"A primo",
                             "B " + W + " 1 999",
                             "C " + W + " 1 999 w1",
                             "C " + W + " 2 999 w2",
                             "C " + W + " 3 999 w3",
                             "B " + X + " 1 999",
                             "C " + X.toLower() + " 1 999 x1",
                             "C " + X + " 2 999 c2",
                             "C " + QString::fromLatin1(V) + " 1 999 v",
                             "D " + QString::fromLatin1(V) + " 1 999 dv",
                             "Z B2 C6 P0 Q0 R0"};
    QStringList ConTardo = Atteso;
    ConTardo.insert(5, "C " + W + " 9 999 tardo");
    ConTardo.last() = "Z B2 C7 P0 Q0 R0";
    QStringList PrimoTardo = Atteso;
    PrimoTardo.insert(5, "C " + W + " 5 999 w5");
    PrimoTardo.last() = "Z B2 C7 P0 Q0 R0";
    // The second file backwards, record by record.
    QByteArray Rovescio;
    for (qsizetype p = Due.size() - 1900; p >= 0; p -= 1900)
        Rovescio += Due.mid(p, 1900);
    const struct {
        const char* Nome;
        QByteArray Primo, Secondo;
        QStringList Atteso;
    } Casi[] = {
        {"in ordine", A1 + Uno + Z1, A2 + Due + Z2, Atteso},
        {"il secondo al contrario", A1 + Uno + Z1, A2 + Rovescio + Z2, Atteso},
        {"il secondo fuori ordine in fondo", A1 + Uno + Z1, A2 + Due + Record('C', w, 9, "tardo") + Z2, ConTardo},
        {"il primo fuori ordine in fondo", A1 + Uno + Record('C', w, 5, "w5") + Z1, A2 + Due + Z2, PrimoTardo},
        {"il primo senza A in testa", Uno + A1 + Z1, A2 + Due + Z2, Atteso},
    };
    for (const auto& c : Casi) {
        SCOPED_TRACE(c.Nome);
        QString Errore;
        EXPECT_EQ(Unisci(c.Primo, c.Secondo, false, &Errore), c.Atteso);
        EXPECT_EQ(Errore, QString());
    }
    // A disorder found after more of the result than one write went out.
    QByteArray Lungo = A1 + Record('B', w);
    QStringList AttesoLungo{"A primo", "B " + W + " 1 999"};
    for (int m = 1; m <= 600; ++m) {
        Lungo += Record('C', w, m, "l");
        AttesoLungo << "C " + W + ' ' + QString::number(m) + " 999 l";
    }
    AttesoLungo << "C " + W + " 650 999 d" << "C " + W + " 700 999 u" << "Z B1 C602 P0 Q0 R0";
    EXPECT_EQ(Unisci(Lungo + Z1, A2 + Record('C', w, 700, "u") + Record('C', w, 650, "d") + Z2, false), AttesoLungo);
}

// A result that is one of the inputs, a missing input and a file that is not whole records are
// refused before anything is written; the inputs stay as they were.
TEST_F(TestUnisciTelematici, IngressiRifiutati) {
    const QString Uno = File(QStringLiteral("uno.tel"), Primo);
    const QString Due = File(QStringLiteral("due.tel"), Secondo);
    const QString Rotto = File(QStringLiteral("rotto.tel"), Primo.left(1900) + "x");
    const struct {
        const char* Nome;
        QString Risultato, Primo, Secondo;
        QString Causa;
    } Casi[] = {
        {"risultato uguale al primo", Uno, Uno, Due, "Il file finale non può essere uno dei file d'origine: " + Uno},
        {"risultato uguale al secondo per altra via", Cartella.Percorso("./due.tel"), Uno, Due,
         "Il file finale non può essere uno dei file d'origine: " + Cartella.Percorso("./due.tel")},
        {"primo mancante", Cartella.Percorso("r.tel"), Cartella.Percorso("no.tel"), Due,
         "Manca il file: " + Cartella.Percorso("no.tel")},
        {"1901 byte", Cartella.Percorso("r.tel"), Uno, Rotto,
         "Il file " + Rotto + " non è un file telematico: 1901 byte, non un multiplo di 1900"},
    };
    for (const auto& c : Casi) {
        SCOPED_TRACE(c.Nome);
        TUnisciTEL u(c.Risultato, {}, c.Primo, c.Secondo);
        EXPECT_FALSE(u.UnisciDisk(false));
        EXPECT_FALSE(u.Dealloca(false));
        EXPECT_EQ(u.Errore(), c.Causa);
        EXPECT_EQ(LeggiFileTest(Uno), Primo);
        EXPECT_EQ(LeggiFileTest(Due), Secondo);
        EXPECT_FALSE(QFileInfo::exists(Cartella.Percorso("r.tel")));
    }
}

// The command: the three names from its window, the merge without the studies, the outcome said;
// abandoning the window merges nothing.
TEST_F(TestUnisciTelematici, Comando) {
    const QString Uno = File(QStringLiteral("uno.tel"), Primo);
    const QString Due = File(QStringLiteral("due.tel"), Secondo);
    const QString Finale = Cartella.Percorso(QStringLiteral("unito con spazi e 'apici'.tel"));
    RisponditoreTest().AccodaFinestra([](QDialog& d) { return int(QDialog::Rejected); });
    UnisciFileTelematici();
    EXPECT_FALSE(QFileInfo::exists(Finale));

    RisponditoreTest().AccodaFinestra([&](QDialog& d) {
        auto& f = dynamic_cast<TaduniscifilesForm&>(d);
        EXPECT_EQ(f.LMDFileOpenEdit1->text(), PrgConf.Dirs.Telematici);
        f.LMDFileOpenEdit1->setText(Uno);
        f.LMDFileOpenEdit2->setText(Due);
        f.LMDFileOpenEdit3->clear();
        EXPECT_FALSE(f.ButtonOk->isEnabled());
        f.LMDFileOpenEdit3->setText(Finale);
        EXPECT_TRUE(f.ButtonOk->isEnabled());
        f.ButtonOk->click();
        return f.result();
    });
    UnisciFileTelematici();
    EXPECT_EQ(Sommario(LeggiFileTest(Finale)).size(), 6);
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Operazione completata")));
}

} // namespace test_unisci_telematici
