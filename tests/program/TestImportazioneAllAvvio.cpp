// The import of the accounting product's folder as the program starts, with a file of many returns:
// its window shows the file at hand with its count, a bar that moves and "Interrompi". "Interrompi"
// (answered "Fine"), or a close of the main window while the import runs, stops it between two
// returns: every return written is whole, computed or left "Da ricalcolare", the file stays in the
// folder and the next start brings in the rest. After a close the program ends, with no message
// loop waiting for a window already gone.

#include "framework/LibProgressForm.h"
#include "platform/Cp1252.h"
#include "shell/LibMainForm.h"
#include "tests/support/ImportazioneAvvioTest.h"
#include "tests/support/ProgrammaCompletoTest.h"

#include <QDir>
#include <QProgressBar>
#include <QTimer>
#include <gtest/gtest.h>
#include <optional>

namespace {

constexpr int Dichiaranti = 40;

// The n-th taxpayer's code: the same shape as a tax code, never a person's.
QString CodiceDichiarante(int n) {
    return QStringLiteral("RSSMRA80A01H%1X").arg(n, 3, 10, QLatin1Char('0'));
}

// The exchange file as the accounting product leaves it: each taxpayer's frontispiece and the
// income of an employee, and the companion with their registry cards, which the computation reads
// (so the returns are computed once the cards are in, after the writing).
void ScriviScambio(const QString& Cartella) {
    QStringList Dichiarazioni, Schede;
    for (int n = 0; n < Dichiaranti; ++n) {
        const QString Codice = CodiceDichiarante(n);
        Dichiarazioni << QStringLiteral("[3]") << QStringLiteral("key1=") + Codice
                      << QStringLiteral("cognome=ROSSI%1").arg(n) << QStringLiteral("nome=MARIO")
                      << QStringLiteral("[7]") << QStringLiteral("key1=") + Codice << QStringLiteral("key2=1")
                      << QStringLiteral("rc001001=2") << QStringLiteral("rc001002=1")
                      << QStringLiteral("rc001003=30000") << QStringLiteral("rc006001=365");
        Schede << QStringLiteral("[0]") << QStringLiteral("key1=") + Codice
               << QStringLiteral("cogn_rag_s=ROSSI%1").arg(n) << QStringLiteral("nome=MARIO");
    }
    ASSERT_TRUE(QDir().mkpath(Cartella));
    ScriviFileTest(Cartella + QStringLiteral("contabilita.ZOV"),
                   CodificaCp1252(Dichiarazioni.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
    ScriviFileTest(Cartella + QStringLiteral("contabilita.aun"),
                   CodificaCp1252(Schede.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
}

// What the user does while the bar moves.
enum class TFermata { Interrompi, Chiusura };

class TestImportazioneAllAvvio : public ProgrammaCompletoTest {
protected:
    // The start's import of the exchange file, stopped so once a quarter of its returns are
    // written; then the next start.
    void Ferma(TFermata Fermata);

    // Each taxpayer's return as the database holds it: "assente", "calcolata" (the frontispiece
    // computed and signed), "da ricalcolare" (a section marked so), or "incompleta".
    QStringList StatoDichiarazioni() {
        const QString Esito = ConSessioneDati([] {
            QStringList r;
            for (int n = 0; n < Dichiaranti; ++n) {
                const QStringList Fr =
                    RigheQuery(QStringLiteral("select firmadich, qc_rc, relazsq from zov_2025_fr "
                                              "where key1 = \"") +
                               CodiceDichiarante(n) + u'"');
                const QStringList Rc =
                    RigheQuery(QStringLiteral("select rc001003 from zov_2025_rc where key1 = \"") +
                               CodiceDichiarante(n) + u'"');
                if (Fr.isEmpty() && Rc.isEmpty())
                    r << QStringLiteral("assente");
                else if (Fr.size() != 1 || Rc.size() != 1)
                    r << QStringLiteral("incompleta");
                else if (Fr[0].startsWith(QStringLiteral("X|X|")))
                    r << QStringLiteral("calcolata");
                else if (Fr[0].section(u'|', 2).contains(u'R'))
                    r << QStringLiteral("da ricalcolare");
                else
                    r << QStringLiteral("incompleta: ") + Fr[0];
            }
            return r.join(u',');
        });
        return Esito.split(u',');
    }
};

void TestImportazioneAllAvvio::Ferma(TFermata Fermata) {
    const bool Chiusura = Fermata == TFermata::Chiusura;
    ASSERT_NO_FATAL_FAILURE(PartiDaUnAvvio());
    QString Cartella;
    // Stopped once a quarter of the returns is written.
    std::optional<TSondaImportazioneAvvio> Sonda;
    // Without its end, the program's loop would wait for a window already closed.
    QTimer Guardia;
    Guardia.setSingleShot(true);
    Guardia.setInterval(60000);
    QObject::connect(&Guardia, &QTimer::timeout, [] {
        ADD_FAILURE() << "il programma attende ancora la chiusura della finestra principale";
        Q_EMIT MainForm->Chiusa();
    });
    Registrazione.AlEvento = [&](quint32 Msg) {
        if (Msg != MSG_INIT_PRG)
            return;
        Cartella = PrgConf.Dirs.Ombrisca;
        ScriviScambio(Cartella);
        Sonda.emplace([](const TProgressForm& f) { return f.ProgressBar->value() >= 25; }, Chiusura);
        Guardia.start();
    };
    Registrazione.CicloDelProgramma = true;
    bool AbilitataNelCiclo = false;
    Registrazione.AlCiclo = [&] {
        AbilitataNelCiclo = MainForm->isEnabled();
        // The program's own loop runs until the window closes.
        QTimer::singleShot(0, MainForm, [] { MainForm->close(); });
    };
    Avvia({});
    Guardia.stop();
    Registrazione.AlEvento = nullptr;
    Registrazione.AlCiclo = nullptr;
    ASSERT_TRUE(Sonda && Sonda->Fermato) << "la finestra dell'importazione non si è vista";
    EXPECT_TRUE(Registrazione.Riuscito);
    EXPECT_EQ(Registrazione.CicloEseguito, !Chiusura) << "after a close the program ends";
    EXPECT_EQ(Sonda->Titoli, QStringList{QStringLiteral("File 1 di 1: contabilita.ZOV")});
    EXPECT_TRUE(Sonda->Interrompi);
    EXPECT_GE(Sonda->BarraMassima, 25);
    EXPECT_TRUE(Sonda->MainFormBloccata);
    EXPECT_EQ(AbilitataNelCiclo, !Chiusura) << "the main window takes commands again after the import";

    // Every return written is whole, computed or marked; the stop came before the last.
    const QStringList Stato = StatoDichiarazioni();
    EXPECT_EQ(Stato.filter(QStringLiteral("incompleta")), QStringList()) << Stato.join(u',').toStdString();
    EXPECT_GT(Stato.count(QStringLiteral("assente")), 0) << Stato.join(u',').toStdString();
    EXPECT_LT(Stato.count(QStringLiteral("assente")), Dichiaranti) << Stato.join(u',').toStdString();
    EXPECT_EQ(QDir(Cartella).entryList(QDir::Files, QDir::Name),
              (QStringList{QStringLiteral("contabilita.ZOV"), QStringLiteral("contabilita.aun")}));
    EXPECT_EQ(Sonda->Resoconto.mid(0, 4),
              (QStringList{QStringLiteral("Importazione interrotta: i file indicati restano nella cartella con i "
                                          "dati non ancora importati, che saranno importati al prossimo avvio:"),
                           QString(), Cartella + QStringLiteral("contabilita.ZOV"),
                           Cartella + QStringLiteral("contabilita.aun")}))
        << Sonda->Resoconto.join(u'\n').toStdString();
    // The file keeps only the taxpayers not brought in: nothing is written twice from it.
    const QString Rimasto = QString::fromLatin1(LeggiFileTest(Cartella + QStringLiteral("contabilita.ZOV")));
    for (int n = 0; n < Dichiaranti; ++n)
        EXPECT_EQ(Rimasto.contains(CodiceDichiarante(n)), Stato[n] == QLatin1String("assente")) << n;

    // The next start brings in the rest, each return computed; those written before the stop, whose
    // computation waited for their cards, stay marked.
    Sonda.reset();
    RisponditoreTest().Azzera();
    Registrazione.CicloDelProgramma = false;
    Avvia({});
    EXPECT_TRUE(Registrazione.CicloEseguito);
    QStringList Attese = Stato;
    Attese.replaceInStrings(QStringLiteral("assente"), QStringLiteral("calcolata"));
    EXPECT_EQ(StatoDichiarazioni(), Attese) << TestiDialoghi().join(u'\n').toStdString();
    EXPECT_EQ(QDir(Cartella).entryList(QDir::Files), QStringList());
}

TEST_P(TestImportazioneAllAvvio, InterrompiLasciaOgniDichiarazioneInteraEIlRestoAlProssimoAvvio) {
    Ferma(TFermata::Interrompi);
}

// The close reaches the program while the import runs (the import's window keeps the main window
// from its commands, never from its close).
TEST_P(TestImportazioneAllAvvio, LaChiusuraDellaFinestraFermaLImportazioneEIlProgrammaFinisce) {
    Ferma(TFermata::Chiusura);
}

ZOV_SU_ENTRAMBI_I_MOTORI(TestImportazioneAllAvvio);

} // namespace
