// Files written whole under their name or not at all: a full disk for real, a name taken while
// the file was written, a content refused, a process killed at each step, and the provisional
// files that dead processes left.

#include "framework/LibEccezioni.h"
#include "framework/LibFileIntero.h"
#include "tests/support/DiscoPienoTest.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

// The two ways a file is made: without a name (the local file systems), or under the hidden
// provisional one (the file systems that cannot keep a file without a name).
class TestLibFileIntero : public testing::TestWithParam<bool> {
protected:
    void SetUp() override { FileInteroSempreConNome = GetParam(); }
    void TearDown() override {
        FileInteroSempreConNome = false;
        PassoFileIntero = nullptr;
    }

    // Every entry of the folder, hidden ones too.
    static QStringList Contenuto(const QString& Cartella) {
        return QDir(Cartella).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }
    // The cause of the failure of Azione; empty when it did not fail.
    static QString Causa(const std::function<void()>& Azione) {
        try {
            Azione();
        } catch (const ECausaNota& e) {
            return e.Message();
        }
        return {};
    }

    TCartellaTest Cartella;
};

INSTANTIATE_TEST_SUITE_P(Modi, TestLibFileIntero, testing::Bool(), [](const testing::TestParamInfo<bool>& i) {
    return i.param ? "ConNome" : "SenzaNome";
});

const QByteArray Dati = QByteArray(5700, 'x');

// On a full disk a write is refused naming the file and the cause, and nothing is left: neither
// a file under the name nor a provisional one. The same write, once space is freed, is whole.
TEST_P(TestLibFileIntero, DiscoPieno) {
    const QString Pieno = Cartella.Percorso(QStringLiteral("pieno"));
    TDiscoPieno Disco(Pieno);
    if (!Disco.Pronto())
        GTEST_SKIP() << Disco.Motivo().toStdString();
    const QString Nome = Pieno + QStringLiteral("/1012_0007_ZOV.tel");
    const QString Origine = Cartella.Percorso(QStringLiteral("origine.tel"));
    ScriviFileTest(Origine, Dati);
    const struct {
        const char* Modo;
        std::function<void()> Scrittura;
    } Casi[] = {
        {"scrittura",
         [&] {
             TFileIntero f(Nome, TFileIntero::SoloSeLibero);
             f.Scrivi(Dati);
             f.Concludi();
         }},
        {"copia", [&] { CopiaFileIntero(Origine, Nome, TFileIntero::SoloSeLibero); }},
    };
    for (const auto& c : Casi) {
        SCOPED_TRACE(c.Modo);
        EXPECT_EQ(Causa(c.Scrittura), QStringLiteral("Impossibile scrivere il file ") + Nome +
                                          QStringLiteral(": il disco è pieno"));
        EXPECT_EQ(Contenuto(Pieno), QStringList{QStringLiteral("riempimento")});
    }
    Disco.Libera();
    for (const auto& c : Casi) {
        SCOPED_TRACE(c.Modo);
        QFile::remove(Nome);
        EXPECT_EQ(Causa(c.Scrittura), QString());
        EXPECT_EQ(LeggiFileTest(Nome), Dati);
        EXPECT_EQ(Contenuto(Pieno), QStringList{QStringLiteral("1012_0007_ZOV.tel")});
    }
}

// A name is taken only while free when asked so: a file that got it while this one was written
// stays as it was and this one is dropped; asked to replace, the new file takes its place whole.
TEST_P(TestLibFileIntero, NomeSoloSeLibero) {
    const QString Nome = Cartella.Percorso(QStringLiteral("fornitura.tel"));
    for (const TFileIntero::TNome Modo : {TFileIntero::SoloSeLibero, TFileIntero::Sostituisce}) {
        SCOPED_TRACE(int(Modo));
        QFile::remove(Nome);
        TFileIntero f(Nome, Modo);
        f.Scrivi(Dati);
        ScriviFileTest(Nome, "dell'altro");
        const QString Esito = Causa([&] { f.Concludi(); });
        if (Modo == TFileIntero::SoloSeLibero) {
            EXPECT_EQ(Esito, QStringLiteral("Impossibile dare il nome al file ") + Nome +
                                 QStringLiteral(": esiste già un file con lo stesso nome"));
            EXPECT_EQ(LeggiFileTest(Nome), "dell'altro");
        } else {
            EXPECT_EQ(Esito, QString());
            EXPECT_EQ(LeggiFileTest(Nome), Dati);
        }
    }
    EXPECT_EQ(Contenuto(Cartella.Percorso()), QStringList{QStringLiteral("fornitura.tel")});
}

// The caller's check reads back what was written; its cause refuses the file, which is not named.
// Written again from empty, the file holds only the second writing.
TEST_P(TestLibFileIntero, ControlloRifiuta) {
    const QString Nome = Cartella.Percorso(QStringLiteral("fornitura.tel"));
    QByteArray Riletto;
    const auto Controllo = [&](const TFileIntero& f) {
        Riletto.resize(f.Scritti());
        Riletto.resize(f.Leggi(0, Riletto.data(), Riletto.size()));
        return Riletto.startsWith('A') ? QString() : QStringLiteral("manca il record di testa");
    };
    {
        TFileIntero f(Nome, TFileIntero::SoloSeLibero);
        f.Scrivi("Z");
        EXPECT_EQ(Causa([&] { f.Concludi(Controllo); }),
                  QStringLiteral("Il file ") + Nome +
                      QStringLiteral(" non è stato scritto per intero: manca il record di testa"));
    }
    EXPECT_TRUE(Contenuto(Cartella.Percorso()).isEmpty());
    TFileIntero f(Nome, TFileIntero::SoloSeLibero);
    f.Scrivi("Z");
    f.Svuota();
    f.Scrivi("AZ");
    EXPECT_EQ(Causa([&] { f.Concludi(Controllo); }), QString());
    EXPECT_EQ(Riletto, "AZ");
    EXPECT_EQ(LeggiFileTest(Nome), "AZ");
    // A source that cannot be read is named.
    EXPECT_TRUE(Causa([&] {
                    CopiaFileIntero(Cartella.Percorso(QStringLiteral("manca")), Nome,
                                    TFileIntero::Sostituisce);
                })
                    .startsWith(QStringLiteral("Impossibile leggere il file ") +
                                Cartella.Percorso(QStringLiteral("manca"))));
}

// A process killed at any step of the writing leaves the name free or the file whole under it.
// Without a name nothing else is left; a provisional file left behind stays hidden until a later
// file of that folder finds it untouched for a day (a younger one may be another workstation's).
TEST_P(TestLibFileIntero, ProcessoUccisoAOgniPasso) {
    const QString Nome = Cartella.Percorso(QStringLiteral("fornitura.tel"));
    const QByteArray Intero = Dati + Dati + Dati;
    for (const char* Passo : {"aperto", "scrittura", "su disco", "controllato", "nominato"}) {
        SCOPED_TRACE(Passo);
        QProcess Figlio;
        QProcessEnvironment Ambiente = QProcessEnvironment::systemEnvironment();
        Ambiente.insert(QStringLiteral("ZOV_FIGLIO_FILE"), Nome);
        Ambiente.insert(QStringLiteral("ZOV_FIGLIO_PASSO"), QString::fromLatin1(Passo));
        Ambiente.insert(QStringLiteral("ZOV_FIGLIO_CON_NOME"),
                        GetParam() ? QStringLiteral("1") : QStringLiteral("0"));
        Figlio.setProcessEnvironment(Ambiente);
        Figlio.start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--gtest_filter=TestLibFileInteroFiglio.ScriveFinoAlPasso")});
        ASSERT_TRUE(Figlio.waitForFinished(60000));
        const QByteArray Uscita = Figlio.readAllStandardOutput();
        ASSERT_EQ(Figlio.exitStatus(), QProcess::CrashExit) << Uscita.toStdString();
        ASSERT_TRUE(Uscita.contains(QByteArray(QByteArray("PASSO=") + Passo + '\n'))) << Uscita.toStdString();
        const bool Nominato = qstrcmp(Passo, "nominato") == 0;
        EXPECT_EQ(QFileInfo::exists(Nome), Nominato);
        if (Nominato) {
            EXPECT_EQ(LeggiFileTest(Nome), Intero);
        }
        QStringList Visibili = QDir(Cartella.Percorso()).entryList(QDir::Files);
        Visibili.removeAll(QStringLiteral("fornitura.tel"));
        EXPECT_TRUE(Visibili.isEmpty()) << Visibili.join(u',').toStdString();
        QStringList Resti = Contenuto(Cartella.Percorso());
        Resti.removeAll(QStringLiteral("fornitura.tel"));
        if (!GetParam()) {
            EXPECT_TRUE(Resti.isEmpty()) << Resti.join(u',').toStdString();
        }
        QFile::remove(Nome);
    }
    // The provisional files the killed processes left, and one of another workstation that is
    // being written now: only the abandoned ones go.
    QStringList Resti = Contenuto(Cartella.Percorso());
    const QString Vivo = QStringLiteral(".altro.tel.parziale-abcdefgh");
    ScriviFileTest(Cartella.Percorso(Vivo), "in corso");
    for (const QString& r : Resti) {
        QFile f(Cartella.Percorso(r));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(
            f.setFileTime(QDateTime::currentDateTimeUtc().addDays(-2), QFileDevice::FileModificationTime));
    }
    TFileIntero f(Cartella.Percorso(QStringLiteral("dopo.tel")), TFileIntero::SoloSeLibero);
    f.Scrivi(Dati);
    f.Concludi();
    EXPECT_EQ(Contenuto(Cartella.Percorso()), (QStringList{Vivo, QStringLiteral("dopo.tel")}));
}

// The process that ProcessoUccisoAOgniPasso kills: it writes the file in three parts and dies at
// the step it is told, as a crash would end it there.
TEST(TestLibFileInteroFiglio, ScriveFinoAlPasso) {
    const QString Nome = qEnvironmentVariable("ZOV_FIGLIO_FILE");
    if (Nome.isEmpty())
        GTEST_SKIP() << "solo come processo figlio di ProcessoUccisoAOgniPasso";
    const QByteArray Fermata = qgetenv("ZOV_FIGLIO_PASSO");
    FileInteroSempreConNome = qgetenv("ZOV_FIGLIO_CON_NOME") == "1";
    int Scritture = 0;
    PassoFileIntero = [&](const char* Passo) {
        // The second write: the file is there in part.
        if (Fermata == Passo && (Fermata != "scrittura" || ++Scritture == 2)) {
            std::printf("PASSO=%s\n", Passo);
            std::fflush(stdout);
            ::kill(::getpid(), SIGKILL);
        }
    };
    TFileIntero f(Nome, TFileIntero::SoloSeLibero);
    for (int i = 0; i < 3; ++i)
        f.Scrivi(Dati);
    f.Concludi();
    ::kill(::getpid(), SIGKILL);
}

} // namespace
