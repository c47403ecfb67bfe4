// The control modules' run on both engines, with a stand-in for Java: the verdicts, the outputs of
// an earlier run, a module that fails, hangs or was tampered with, the command lines, and the
// hand-off of a clean supply to the checked folder and to Desktop Telematico.

#include "database/definizioni/LibResUtils.h"
#include "framework/LibVer.h"
#include "platform/Ambiente.h"
#include "platform/Tentativi.h"
#include "shell/LibAggCtrlTelem.h"
#include "platform/Processi.h"
#include "telematic/LibEsecuzioneControlli.h"
#include "telematic/LibFornituraRegistrata.h"
#include "telematic/LibRegistroTelematico.h"
#include "tests/support/JavaFinto.h"
#include "tests/support/TestSupport.h"
#include "tests/telematic/FornituraTest.h"
#include "tests/telematic/TelematicoTest.h"

#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

namespace test_esecuzione_controlli {

using namespace fornitura_test;

class TestEsecuzioneControlli : public TTelematicoTest {
protected:
    void Prepara() override {
        ASSERT_NO_FATAL_FAILURE(TTelematicoTest::Prepara());
        ASSERT_TRUE(UniDB->CreaTabella(IdResControlliTelematici, {}, {}, false, true)) << MessaggiMostrati();
        TPrgConfDirs& d = PrgConf.Dirs;
        d.Temp = Cartella.Percorso(QStringLiteral("temp")) + u'/';
        d.ControlliTelematici = Cartella.Percorso(QStringLiteral("controlli")) + u'/';
        QDir().mkpath(d.Temp);
        PrgConf.AppInfo.Sigla = QStringLiteral("ZOV");
        Fornitura = d.TelematiciTemp + QStringLiteral("1012_0007_ZOV.tel");
        ASSERT_NO_FATAL_FAILURE(Ripristina());
        Registra(QStringLiteral("ZOV"), QStringLiteral("7"), QFileInfo(Fornitura).fileName(),
                 {{"stcontroll", StatoDaControllare}});
    }
    // The settings, the installed module with its recorded digests and the supply of A, B and Z.
    void Ripristina() {
        ASSERT_NO_FATAL_FAILURE(InstallaControlli(Java));
        ScriviFileTest(Fornitura, Record('A') + Record('B', "RSSMRA45C12F205C") + Record('Z'));
    }

    // Runs the control with every wait driven to its end (Interrompi after Tentativi attempts when
    // given, the clock moved past the limit when Scadenza).
    int Controlla(std::optional<int> Interrompi = std::nullopt, bool Scadenza = false) {
        RisponditoreTest().Azzera();
        for (int i = 0; i < 2; ++i)
            RisponditoreTest().AccodaAttesa<TTentativi>([=](TTentativi& a) {
                for (int n = 0; !a.Esito() && n < 600; ++n) {
                    if (Interrompi && n == *Interrompi)
                        a.Interrompi(TTentativi::RisultatoAbort);
                    else if (Scadenza && n == 3)
                        FissaAdesso(Adesso().addSecs(11 * 60));
                    else
                        a.EseguiTentativo();
                }
            });
        const int r = EseguiControlliTelematici(Fornitura, QStringLiteral("RPF25"));
        FissaAdesso(QDateTime(QDate(2025, 12, 10), QTime(9, 0)));
        return r;
    }
    QString Uscita(const char* Estensione) const {
        return PrgConf.Dirs.TelematiciTemp + QStringLiteral("1012_0007_ZOV") + QLatin1String(Estensione);
    }
    QString Stato() const {
        return RigheQuery(QStringLiteral("select stcontroll from ") + TabellaRegistro).value(0);
    }

    TJavaFinto Java;
    TAperture Aperture;
    QString Fornitura;
};

ZOV_SU_ENTRAMBI_I_MOTORI(TestEsecuzioneControlli);

// Each verdict of the module, with the outputs of an earlier clean run beside the supply: only
// this run's outputs count.
TEST_P(TestEsecuzioneControlli, Esiti) {
    const struct {
        const char* Nome;
        TJavaFinto::TEsito Esito;
        int Atteso;
        int Esecuzioni;
        const char* Messaggio;
    } Casi[] = {
        {"pulito", TJavaFinto::Pulito, 1, 2, nullptr},
        {"errori", TJavaFinto::Errori, 0, 2, nullptr},
        {"errori, report che esce con 1", TJavaFinto::ErroriEsce1, 0, 2, nullptr},
        {"nessun report", TJavaFinto::NessunReport, -1, 2, "File diagnostico non trovato"},
        {"esce 1", TJavaFinto::Esce1, -1, 1, "terminato con il codice 1 senza scrivere il diagnostico"},
    };
    for (const auto& c : Casi) {
        SCOPED_TRACE(c.Nome);
        RisponditoreTest().Azzera();
        Aperture.Percorsi.clear();
        ScriviFileTest(Uscita(".WRI"), "Esito dei controlli : nessun errore rilevato\r\n");
        const qsizetype Prima = Java.Esecuzioni().size();
        Java.ImpostaEsito(c.Esito);
        EXPECT_EQ(Controlla(), c.Atteso);
        EXPECT_EQ(Java.Esecuzioni().size() - Prima, c.Esecuzioni);
        if (c.Messaggio) {
            ASSERT_FALSE(TestiDialoghi().isEmpty());
            EXPECT_TRUE(TestiDialoghi().last().contains(QLatin1String(c.Messaggio))) << TestiDialoghi().last().toStdString();
            EXPECT_FALSE(QFileInfo::exists(Uscita(".WRI")));
        } else {
            EXPECT_TRUE(TestiDialoghi().isEmpty()) << TestiDialoghi().join(u'\n').toStdString();
            // The report, in Windows-1252 with an accent, shown as a PDF.
            EXPECT_EQ(Aperture.Percorsi, QStringList{PrgConf.Dirs.Temp + QStringLiteral("Controlli.PDF")});
            EXPECT_TRUE(LeggiFileTest(PrgConf.Dirs.Temp + QStringLiteral("Controlli.PDF")).startsWith("%PDF"));
        }
    }
    // The nessun-report case names the folder to look in.
    Java.ImpostaEsito(TJavaFinto::NessunReport);
    RisponditoreTest().Azzera();
    Controlla();
    EXPECT_TRUE(TestiDialoghi().last().endsWith(QStringLiteral(
        "Il file è stato generato nella cartella:\r\n") + PrgConf.Dirs.TelematiciTemp +
        QStringLiteral("\r\n\r\nPer accedere alla cartella in modo veloce andare sul menu\r\n"
                       "Telematici - Apri cartella \"file NON controllati\"")));
}

// The argument vectors, the class path of checked jars in the control folder, absolute paths
// with blanks kept whole; ESEGUI.sh with the same commands quoted, never run.
TEST_P(TestEsecuzioneControlli, Comandi) {
    ASSERT_EQ(Controlla(), 1);
    const QString j = Java.Programma();
    const QString cp = PrgConf.Dirs.ControlliTelematici + QStringLiteral("SuppTelem.jar:") +
                       PrgConf.Dirs.ControlliTelematici + QStringLiteral("RPF25 mod.jar");
    const QStringList Controllo{"-Xms30M", "-Xmx800M", "-cp", cp, "it.finto.ControlloRPF25", Fornitura,
                                Uscita(".DGN"), Uscita(".DCM")};
    const QStringList Report{"-Xms30M", "-Xmx800M", "-cp", cp, "it.finto.VisualizzaRPF25", Uscita(".DGN")};
    EXPECT_EQ(Java.Esecuzioni(), (QList<QStringList>{Controllo, Report}));
    EXPECT_EQ(LeggiFileTest(Uscita(".DCM")), LeggiFileTest(Fornitura));
    const QString Bat = PrgConf.Dirs.ControlliTelematici + QStringLiteral("ESEGUI.sh");
    const auto Riga = [&](const QStringList& a) {
        QStringList q{u'\'' + j + u'\''};
        for (const QString& s : a)
            q << u'\'' + s + u'\'';
        return q.join(u' ');
    };
    EXPECT_EQ(QString::fromUtf8(LeggiFileTest(Bat)),
              QStringLiteral("#!/bin/sh\n") + Riga(Controllo) + u'\n' + Riga(Report) + u'\n');
    const QFileDevice::Permissions Altri = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                           QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    EXPECT_TRUE(QFileInfo(Bat).isExecutable());
    EXPECT_FALSE(QFileInfo(Bat).permissions() & Altri);
}

// Nothing is started without a verdict to give: controls off (passed), only records A and Z
// (nothing to check), no Java, an unrecorded or tampered jar, an unknown supply code, a class name
// that Java would read as an option.
TEST_P(TestEsecuzioneControlli, NienteAvviato) {
    const QString Tabella = GetNomeTabellaDaIdRes(IdResControlliTelematici);
    const struct {
        const char* Nome;
        std::function<void()> Prepara;
        int Atteso;
        const char* Messaggio;
    } Casi[] = {
        {"controlli disattivati", [] { PrgConf.Impostazioni.Globale.ControlloTelematico = false; }, 1, nullptr},
        {"solo A e Z", [&] { ScriviFileTest(Fornitura, Record('A') + Record('Z')); }, 0, nullptr},
        {"senza Java", [] { ImpostazioniControlliTelematici().PercorsoJava = QStringLiteral("/nessuno/java"); }, -1,
         "\"PercorsoJava\""},
        {"jar alterato",
         [] { ScriviFileTest(PrgConf.Dirs.ControlliTelematici + QStringLiteral("RPF25 mod.jar"), "PK altro"); }, -1,
         "impronta SHA-256 diversa"},
        {"impronta non registrata",
         [&] { ASSERT_TRUE(EseguiSQL(QStringLiteral("update ") + Tabella + QStringLiteral(" set impronte = \"\""))); },
         -1, "impronta SHA-256 non registrata"},
        {"codice sconosciuto",
         [&] { ASSERT_TRUE(EseguiSQL(QStringLiteral("update ") + Tabella + QStringLiteral(" set key1 = \"XX\""))); },
         -1, "Programma di controllo non trovato"},
        {"classe come opzione",
         [&] {
             ASSERT_TRUE(EseguiSQL(QStringLiteral("update ") + Tabella +
                                   QStringLiteral(" set classecontrollo = \"-XX:OnError=touch x\"")));
         },
         -1, "classe del modulo di controllo non valida"},
    };
    for (const auto& c : Casi) {
        SCOPED_TRACE(c.Nome);
        ASSERT_NO_FATAL_FAILURE(Ripristina());
        c.Prepara();
        EXPECT_EQ(EseguiControlliTelematici(Fornitura, QStringLiteral("RPF25")), c.Atteso);
        EXPECT_TRUE(Java.Esecuzioni().isEmpty());
        if (c.Messaggio) {
            EXPECT_TRUE(DialogoMostrato(QLatin1String(c.Messaggio))) << TestiDialoghi().join(u'\n').toStdString();
        }
    }
}

// Without the code's module the message says how to get it: the command that downloads it, who
// sets the update server when none is set (never a setting's internal name), and the folder where
// the modules are looked for, the setting's when one is given.
TEST_P(TestEsecuzioneControlli, ModuloMancanteDiceComeAverlo) {
    ASSERT_TRUE(EseguiSQL(QStringLiteral("delete from ") + GetNomeTabellaDaIdRes(IdResControlliTelematici)));
    const QString Comando = QStringLiteral(
        "Programma di controllo non trovato\r\nVersione 2025\r\nNessun modulo di controllo installato per la "
        "fornitura RPF25.\r\nI moduli di controllo si installano con \"Aggiorna Controlli\" (scheda Telematico, "
        "gruppo Telematici), che li scarica dal server degli aggiornamenti.\r\n");
    const QString SenzaServer = QStringLiteral(
        "Nessun server degli aggiornamenti è impostato per questa installazione: chiederlo a chi ha installato il "
        "programma.\r\n");
    const QString Salvato = PrgConf.UpgradeInfo.UrlFileIni;
    for (const QString& Server : {QString(), QStringLiteral("127.0.0.1:8080/uptxt/set-ZOV-25-qz.txt")})
        for (const QString& Impostata : {QString(), Cartella.Percorso(QStringLiteral("moduli"))}) {
            SCOPED_TRACE(QString(Server + u' ' + Impostata).toStdString());
            PrgConf.UpgradeInfo.UrlFileIni = Server;
            ImpostazioniControlliTelematici().PathControlliTelematici = Impostata;
            RisponditoreTest().Azzera();
            EXPECT_EQ(EseguiControlliTelematici(Fornitura, QStringLiteral("RPF25")), -1);
            EXPECT_EQ(TestiDialoghi(),
                      QStringList{Comando + (Server.isEmpty() ? SenzaServer : QString()) +
                                  QStringLiteral("I moduli di controllo sono cercati nella cartella: ") +
                                  (Impostata.isEmpty() ? PrgConf.Dirs.ControlliTelematici : Impostata + u'/')});
        }
    PrgConf.UpgradeInfo.UrlFileIni = Salvato;
    EXPECT_TRUE(Java.Esecuzioni().isEmpty());
}

// A module that never ends is stopped at the time limit, or by the user's "Interrompi".
TEST_P(TestEsecuzioneControlli, ModuloBloccato) {
    Java.ImpostaEsito(TJavaFinto::SiBlocca);
    EXPECT_EQ(Controlla(std::nullopt, true), -1);
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("non è terminato entro 10 minuti")));
    EXPECT_EQ(Java.Esecuzioni().size(), 1);
    EXPECT_EQ(Controlla(2), -1);
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Controllo telematico interrotto.")));
}

// The verdict of a report's text: the generic outcome line, a report cut short, and the F24
// columns 39-40.
TEST_P(TestEsecuzioneControlli, EsitoDelReport) {
    const QString Report = Cartella.Percorso(QStringLiteral("r.WRI"));
    const auto Riga = [](const char* Testo, const char* Colonne) -> QByteArray {
        return QByteArray(Testo).leftJustified(38, ' ') + Colonne + "\r\n";
    };
    const struct {
        QByteArray Testo;
        const char* Codice;
        int Atteso;
    } Casi[] = {
        {"Esito dei controlli : nessun errore rilevato\r\n", "RPF25", 1},
        {"Record B\r\nESITO DEI CONTROLLI : RILEVATI ERRORI\r\n", "RPF25", 0},
        {"Controllo della fornitura in corso: attivit\xe0\r\n", "RPF25", -1},
        {"", "RPF25", -1},
        {Riga("Scartate per errori bloccanti:", " 0"), "F24A0", 1},
        {Riga("Scartate per errori bloccanti:", "10"), "F24A0", 0},
        {Riga("Totale dichiarazioni elaborate", " 0"), "F24A0", 0},
        {"Messaggio di errore: x\r\n", "F24A0", 0},
    };
    for (const auto& c : Casi) {
        SCOPED_TRACE(c.Testo.toStdString());
        ScriviFileTest(Report, c.Testo);
        EXPECT_EQ(EsitoControlli(Report, QLatin1String(c.Codice)), c.Atteso);
    }
}

// A clean supply goes to the checked folder and its row becomes "CONTROLLATO" (a supply passed
// without a check stays "DA CONTROLLARE"); "Sì" hands the checked copy to the chosen Desktop
// Telematico user and starts the program. A checked folder that cannot be written keeps the supply
// where it is and records nothing.
TEST_P(TestEsecuzioneControlli, ConsegnaDelFileControllato) {
    const QString Dt = Cartella.Percorso(QStringLiteral("dt")) + u'/';
    const QString Dati = Cartella.Percorso(QStringLiteral("utente dt"));
    const QString Marca = Cartella.Percorso(QStringLiteral("avviato"));
    QDir().mkpath(Dt + QStringLiteral("DesktopTelematico/Logs"));
    ScriviFileTest(Dt + QStringLiteral("DesktopTelematico/Logs/rcp.log"),
                   "2025-12-10 desktopdb - user: mario " + Dati.toUtf8() + "\r\n");
    QDir().mkpath(Dati);
    const QString Avvio = Dt + QLatin1String(ProgrammaDesktopTelematico);
    ScriviFileTest(Avvio, "#!/bin/sh\ntouch '" + Marca.toUtf8() + "'\n");
    QFile(Avvio).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    PrgConf.Impostazioni.SuDisco.PathDesktopTelematico = Dt;

    // Unwritable checked folder.
    const QString Controllati = PrgConf.Dirs.Telematici;
    PrgConf.Dirs.Telematici = Fornitura + QStringLiteral("/sotto/");
    EXPECT_FALSE(FileControllatoProntoInvio(Fornitura));
    EXPECT_TRUE(QFileInfo::exists(Fornitura));
    EXPECT_EQ(Stato(), StatoDaControllare);
    PrgConf.Dirs.Telematici = Controllati;

    ASSERT_EQ(Controlla(), 1);
    RisponditoreTest().Azzera();
    RisponditoreTest().AccodaRisultato(RispostaSi);
    // The only user of Desktop Telematico, chosen.
    RisponditoreTest().AccodaFinestra([](QDialog& d) {
        auto* Utenti = d.findChild<QComboBox*>();
        EXPECT_TRUE(Utenti);
        if (Utenti)
            Utenti->setCurrentIndex(0);
        return 1;
    });
    EXPECT_TRUE(FileControllatoProntoInvio(Fornitura));
    EXPECT_FALSE(QFileInfo::exists(Fornitura));
    EXPECT_TRUE(QFileInfo::exists(Controllati + QStringLiteral("1012_0007_ZOV.tel")));
    EXPECT_EQ(Stato(), StatoControllato);
    EXPECT_EQ(LeggiFileTest(Dati + QStringLiteral("/entratel/documenti/controllati/1012_0007_ZOV.dcm")),
              LeggiFileTest(Uscita(".DCM")));
    for (int i = 0; i < 100 && !QFileInfo::exists(Marca); ++i)
        QThread::msleep(50);
    EXPECT_TRUE(QFileInfo::exists(Marca));
}

// A supply handed on with the check switched off is never called checked: neither in the closing
// question nor in what the next start says of a move a crash left half done. Where the check ran
// the words stay those of a checked file.
TEST_P(TestEsecuzioneControlli, LeParoleDellaFornituraDiconoSeIlControlloEStatoEseguito) {
    const struct {
        const char* Nome;
        bool Controllato;
        const char* Domanda;
        const char* Ripresa;
    } Casi[] = {
        {"controllo eseguito", true, "Il file elaborato è stato controllato ed è pronto per l'invio!",
         ": il file controllato è nella cartella "},
        {"controllo disattivato", false,
         "Il file elaborato è pronto per l'invio e non è stato controllato (\"Controllo telematico\" è "
         "disattivato)!",
         ": il file, pronto per l'invio e non controllato, è nella cartella "},
    };
    const QString Controllato = PrgConf.Dirs.Telematici + QFileInfo(Fornitura).fileName();
    for (const auto& c : Casi) {
        SCOPED_TRACE(c.Nome);
        ASSERT_NO_FATAL_FAILURE(Ripristina());
        QFile::remove(Controllato);
        RisponditoreTest().Azzera();
        RisponditoreTest().AccodaRisultato(RispostaNo);
        EXPECT_TRUE(FileControllatoProntoInvio(Fornitura, c.Controllato));
        ASSERT_FALSE(TestiDialoghi().isEmpty());
        EXPECT_EQ(TestiDialoghi().first().section(QStringLiteral("\r\n"), 0, 0), QString::fromUtf8(c.Domanda))
            << TestiDialoghi().first().toStdString();

        // A move stopped once its copy has its name, by a process that has ended since.
        ASSERT_NO_FATAL_FAILURE(Ripristina());
        QFile::remove(Controllato);
        struct TFermato {};
        PassoFornituraRegistrata = [](const char* Passo) {
            if (QLatin1String(Passo) == QLatin1String("copia controllata"))
                throw TFermato{};
        };
        FissaImprontaProcesso(ImprontaProcesso().section(u'.', 0, 0) + QStringLiteral(".1@") +
                              ImprontaProcesso().section(u'@', 1));
        EXPECT_THROW(SpostaFornituraControllata(Fornitura, Controllato, c.Controllato,
                                                [&] { return QFile::copy(Fornitura, Controllato) ? QString() : QStringLiteral("copia"); }),
                     TFermato);
        PassoFornituraRegistrata = nullptr;
        FissaImprontaProcesso(std::nullopt);
        RisponditoreTest().Azzera();
        SistemaFornitureInterrotte();
        ASSERT_EQ(TestiDialoghi().size(), 1) << MessaggiMostrati();
        EXPECT_TRUE(TestiDialoghi()[0].contains(QFileInfo(Fornitura).fileName() + QString::fromUtf8(c.Ripresa)))
            << TestiDialoghi()[0].toStdString();
        EXPECT_FALSE(QFileInfo::exists(Fornitura));
    }
}

// A move stopped before its copy was made, into the checked folder that holds an older checked file
// of the same name and the same length but other bytes: the next start takes that file for no copy
// of this one. The original stays, still to be checked, the older file stays as it was, and that
// the move was not done is said.
TEST_P(TestEsecuzioneControlli, UnAltroFileDellaStessaLunghezzaNonEPresoPerLaCopia) {
    const QString Controllato = PrgConf.Dirs.Telematici + QFileInfo(Fornitura).fileName();
    const QByteArray Originale = LeggiFileTest(Fornitura);
    QByteArray Vecchio = Originale;
    Vecchio[Vecchio.size() / 2] = Vecchio[Vecchio.size() / 2] == 'X' ? 'Y' : 'X';
    ASSERT_EQ(Vecchio.size(), Originale.size());
    ScriviFileTest(Controllato, Vecchio);
    struct TFermato {};
    PassoFornituraRegistrata = [](const char* Passo) {
        if (QLatin1String(Passo) == QLatin1String("spostamento annotato"))
            throw TFermato{};
    };
    // The note of a process that has ended since.
    FissaImprontaProcesso(ImprontaProcesso().section(u'.', 0, 0) + QStringLiteral(".1@") +
                          ImprontaProcesso().section(u'@', 1));
    EXPECT_THROW(SpostaFornituraControllata(Fornitura, Controllato, true, [] { return QString(); }), TFermato);
    PassoFornituraRegistrata = nullptr;
    FissaImprontaProcesso(std::nullopt);
    RisponditoreTest().Azzera();
    SistemaFornitureInterrotte();
    EXPECT_EQ(LeggiFileTest(Fornitura), Originale);
    EXPECT_EQ(LeggiFileTest(Controllato), Vecchio);
    EXPECT_EQ(Stato(), StatoDaControllare);
    EXPECT_TRUE(DialogoMostrato(QFileInfo(Fornitura).fileName() +
                                QStringLiteral(": lo spostamento tra i file controllati non era stato eseguito; il "
                                               "file resta nella cartella ")))
        << MessaggiMostrati();
}

// With a real Java: two tiny classes compiled and packed into the module's jar run through the same
// command lines and give the clean verdict. Skipped without javac and jar (CI installs
// openjdk-17-jdk-headless).
TEST_P(TestEsecuzioneControlli, ModuloJavaVero) {
    const QString Javac = QStandardPaths::findExecutable(QStringLiteral("javac"));
    const QString Jar = QStandardPaths::findExecutable(QStringLiteral("jar"));
    const QString JavaVero = QStandardPaths::findExecutable(QStringLiteral("java"));
    if (Javac.isEmpty() || Jar.isEmpty() || JavaVero.isEmpty())
        GTEST_SKIP() << "javac, jar o java non trovati";
    // Java does not care about the engine: once is enough.
    if (GetParam() != mdSQLite)
        GTEST_SKIP() << "eseguito solo su SQLite";
    const QString Sorgenti = Cartella.Percorso(QStringLiteral("java/it/prova"));
    QDir().mkpath(Sorgenti);
    ScriviFileTest(Sorgenti + QStringLiteral("/ControlloRPF25.java"), R"(package it.prova;
import java.nio.file.*;
public class ControlloRPF25 {
    public static void main(String[] a) throws Exception {
        Files.write(Paths.get(a[1]), "diagnostico\r\n".getBytes("windows-1252"));
        Files.copy(Paths.get(a[0]), Paths.get(a[2]), StandardCopyOption.REPLACE_EXISTING);
    }
})");
    ScriviFileTest(Sorgenti + QStringLiteral("/VisualizzaRPF25.java"), R"(package it.prova;
import java.nio.file.*;
public class VisualizzaRPF25 {
    public static void main(String[] a) throws Exception {
        String r = "Controllo terminato: attivit\u00e0 regolare\r\nEsito dei controlli : nessun errore rilevato\r\n";
        Files.write(Paths.get(a[0].replaceAll("\\.DGN$", ".WRI")), r.getBytes("windows-1252"));
    }
})");
    const QString Classi = Cartella.Percorso(QStringLiteral("classi"));
    const QString c = PrgConf.Dirs.ControlliTelematici;
    ASSERT_EQ(QProcess::execute(Javac, {QStringLiteral("-d"), Classi, Sorgenti + QStringLiteral("/ControlloRPF25.java"),
                                        Sorgenti + QStringLiteral("/VisualizzaRPF25.java")}),
              0);
    ASSERT_EQ(QProcess::execute(Jar, {QStringLiteral("cf"), c + QStringLiteral("RPF25 mod.jar"), QStringLiteral("-C"),
                                      Classi, QStringLiteral("it")}),
              0);
    ASSERT_EQ(QProcess::execute(Jar, {QStringLiteral("cf"), c + QStringLiteral("SuppTelem.jar"), QStringLiteral("-C"),
                                      Classi, QStringLiteral("it/prova/ControlloRPF25.class")}),
              0);
    const QString Tabella = GetNomeTabellaDaIdRes(IdResControlliTelematici);
    const QString Impronte = QStringLiteral("SuppTelem.jar=") + QString::fromLatin1(Sha256(LeggiFileTest(c + QStringLiteral("SuppTelem.jar")))) +
                             QStringLiteral(";RPF25 mod.jar=") + QString::fromLatin1(Sha256(LeggiFileTest(c + QStringLiteral("RPF25 mod.jar"))));
    ASSERT_TRUE(EseguiSQL(QStringLiteral("update ") + Tabella + QStringLiteral(" set impronte = \"") + Impronte +
                          QStringLiteral("\", classecontrollo = \"it.prova.ControlloRPF25\", classevisualizza = "
                                         "\"it.prova.VisualizzaRPF25\"")));
    ImpostazioniControlliTelematici().PercorsoJava = JavaVero;
    EXPECT_EQ(Controlla(), 1) << TestiDialoghi().join(u'\n').toStdString();
    EXPECT_EQ(LeggiFileTest(Uscita(".DCM")), LeggiFileTest(Fornitura));
}

} // namespace test_esecuzione_controlli
