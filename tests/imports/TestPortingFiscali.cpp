#include "tests/imports/PortingFiscaliTest.h"

#include "imports/LibPortingFiscali.h"
#include "imports/LibTrascoFormVista.h"
#include "tests/support/LockPeerClient.h"

#include <QElapsedTimer>
#include <QTimer>

#include <cerrno>
#include <csignal>

namespace {

class TestPortingFiscali : public TPortingFiscaliTest {
protected:
    QString Telematico(int Indice) const { return FileTelematicoPorting(Indice); }
    // A return program that writes its supply into the porting folder (or not) and ends.
    void ProgrammaCheScrive(int Indice, bool Scrive, bool Relativo = false) {
        QByteArray Corpo = "printf '%s\\n' \"$@\" > \"" + QFile::encodeName(Dir.Percorso(QStringLiteral("parametri.txt"))) + "\"\n";
        if (Scrive)
            Corpo += "printf 'RPF' > \"" + QFile::encodeName(Telematico(Indice)) + "\"\n";
        Programma(Indice, Corpo, true, Relativo);
    }
};

ZOV_SU_ENTRAMBI_I_MOTORI(TestPortingFiscali);

// Each run and mode takes its steps in order, and ends with its closing message.
TEST_P(TestPortingFiscali, PassiDelleEsecuzioni) {
    struct Caso {
        const char* Nome;
        std::function<bool(TTrascoDati&)> Esegui;
        QStringList Passi;
        const char* Chiusura;
    };
    const QString Esporta = QStringLiteral("esporta #OMN_ANA");
    const QString Drive = QStringLiteral("/RetDriveITSProc");
    const QList<Caso> Casi{
        {"Anagrafica 0", [](TTrascoDati& d) { return PortingAnagrafica(d, mpEsporta); }, {Esporta},
         "Porting \"Anagrafica\" completata"},
        {"Anagrafica 1", [](TTrascoDati& d) { return PortingAnagrafica(d, mpImporta); },
         {Drive, QStringLiteral("/ImportAnagrafica")}, "Porting \"Anagrafica\" completata"},
        {"Anagrafica 2", [](TTrascoDati& d) { return PortingAnagrafica(d, mpEsportaImporta); },
         {Esporta, Drive, QStringLiteral("/ImportAnagrafica")}, "Porting \"Anagrafica\" completata"},
        {"F24 2", [](TTrascoDati& d) { return PortingCreditiF24(d, mpEsportaImporta); },
         {QStringLiteral("esporta #VER_ANA")}, "Porting \"Crediti F24\" completata"},
        {"F24 1", [](TTrascoDati& d) { return PortingCreditiF24(d, mpImporta); }, {},
         "Porting \"Crediti F24\" completata"},
        {"Immobili 1", [](TTrascoDati& d) { return PortingImmobili(d, mpImporta); },
         {Drive, QStringLiteral("/ImportImmobili")}, "Porting \"Immobili\" completata"},
    };
    for (const Caso& c : Casi) {
        SCOPED_TRACE(c.Nome);
        QDir(PrgConf.Dirs.Porting).removeRecursively();
        QDir().mkpath(PrgConf.Dirs.Porting);
        QFile::remove(Dir.Percorso(QStringLiteral("argomenti.log")));
        RisponditoreTest().Azzera();
        EXPECT_EQ(c.Esegui(Dati), QString::fromLatin1(c.Chiusura).endsWith(QLatin1String("completata")));
        EXPECT_EQ(Passi(), c.Passi);
        EXPECT_EQ(TestiDialoghi(), QStringList{QString::fromLatin1(c.Chiusura)});
        EXPECT_FALSE(Dati.OperazioneInCorso);
        EXPECT_FALSE(Dati.InterrompiAbilitato);
        EXPECT_EQ(Dati.LabelPortingFiscali, QStringLiteral("Porting fiscali"));
    }
    // The F24 credits have no import: its item is there, disabled.
    for (const TPulsantePorting& b : PulsantiPortingFiscali())
        EXPECT_EQ(b.Abilitato, b.Nome != QLatin1String("ButtonImportaF24")) << b.Nome.toStdString();
}

// With no return program set, each is noted as not installed and the run goes on: the drive, then
// the five imports, each noting the supply it did not find.
TEST_P(TestPortingFiscali, TelematiciSenzaProgrammi) {
    EXPECT_TRUE(PortingTelematici(Dati, mpEsportaImporta));
    QStringList Attese;
    for (int i = 0; i < 5; ++i)
        Attese << QStringLiteral("Generazione telematici: ") + QFileInfo(Telematico(i)).fileName() +
                      QStringLiteral("|Programma non installato");
    for (int i = 0; i < 5; ++i)
        Attese << QStringLiteral("Importazione telematico: ") + QFileInfo(Telematico(i)).fileName() +
                      QStringLiteral("|File telematico non trovato: ") + Telematico(i);
    EXPECT_EQ(Righe(), Attese);
    EXPECT_EQ(Passi(), QStringList{QStringLiteral("/RetDriveITSProc")});
    EXPECT_EQ(TestiDialoghi(), QStringList{QStringLiteral("Porting \"Telematici\" completata")});
}

// A return program writes its supply, or not: only a file it wrote counts; otherwise the run stops.
TEST_P(TestPortingFiscali, GenerazioneDelTelematico) {
    ProgrammaCheScrive(0, true, true);
    EXPECT_TRUE(PortingTelematici(Dati, mpEsporta));
    EXPECT_EQ(Righe().value(0), QStringLiteral("Generazione telematici: prog0|Generazione completata"));
    EXPECT_EQ(Righe().size(), 5);
    // The switch alone: the blank parameters of the run are no argument.
    EXPECT_EQ(LeggiFileTest(Dir.Percorso(QStringLiteral("parametri.txt"))), QByteArray("/EXPODV=true\n"));
    EXPECT_EQ(TestiDialoghi(), QStringList{QStringLiteral("Porting \"Telematici\" completata")});

    // The supply of an earlier run is still there, untouched: it is no supply of this run.
    for (const auto& [Esiste, Nota] :
         {std::pair{false, QStringLiteral("File telematico non trovato: ")},
          std::pair{true, QStringLiteral("File telematico non aggiornato: ")}}) {
        RisponditoreTest().Azzera();
        QFile::remove(Telematico(0));
        if (Esiste)
            ScriviFileTest(Telematico(0), "vecchio");
        ProgrammaCheScrive(0, false);
        EXPECT_FALSE(PortingTelematici(Dati, mpEsporta));
        EXPECT_EQ(Righe(), QStringList{QStringLiteral("Generazione telematici: prog0|") + Nota + Telematico(0)});
        EXPECT_EQ(TestiDialoghi(),
                  (QStringList{Nota + Telematico(0), QStringLiteral("Porting \"Telematici\" interrotta")}));
    }
}

// A program that cannot start stops the run, named in its row and in the message.
TEST_P(TestPortingFiscali, ProgrammaCheNonParte) {
    const QString Rotto = PrgConf.Dirs.App + QStringLiteral("rotto");
    ScriviFileTest(Rotto, QByteArray("\x7f" "ELF non un programma", 21));
    ASSERT_TRUE(QFile::setPermissions(Rotto, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    Imposta(QStringLiteral("Programma0"), Rotto);
    EXPECT_FALSE(PortingTelematici(Dati, mpEsportaImporta));
    const QString Testo = QStringLiteral("Impossibile avviare l'applicazione: ") + Rotto;
    EXPECT_EQ(Righe(), QStringList{QStringLiteral("Generazione telematici: rotto|") + Testo});
    EXPECT_TRUE(DialogoMostrato(Testo));
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Porting \"Telematici\" interrotta")));
    EXPECT_TRUE(Passi().isEmpty());
}

// The program set is this program, also through a link: it is not started, the run goes on.
TEST_P(TestPortingFiscali, NonEsegueSeStesso) {
    const QString Collegamento = PrgConf.Dirs.App + QStringLiteral("collegamento");
    ASSERT_TRUE(QFile::link(QCoreApplication::applicationFilePath(), Collegamento));
    for (const QString& p : {QCoreApplication::applicationFilePath(), Collegamento}) {
        RisponditoreTest().Azzera();
        Imposta(QStringLiteral("Programma0"), p);
        EXPECT_TRUE(PortingTelematici(Dati, mpEsporta));
        EXPECT_EQ(Dati.Righe.value(0).Note, QStringLiteral("L'applicazione non può eseguire se stessa!"));
        EXPECT_TRUE(DialogoMostrato(QStringLiteral("Impossibile completare l'operazione.\r\nL'applicazione non può "
                                                   "eseguire se stessa!\r\n") + p));
        EXPECT_TRUE(DialogoMostrato(QStringLiteral("Porting \"Telematici\" completata")));
    }
}

// Settings that name a folder, a file that cannot run, or a code that would leave the porting
// folder are refused by name before anything starts.
TEST_P(TestPortingFiscali, ImpostazioniNonValide) {
    struct Caso {
        QString Valore;
        QString Messaggio;
        std::function<void()> Imposta;
    };
    const QList<Caso> Casi{
        {QStringLiteral("cartella"), QStringLiteral("Programma1: \"") + PrgConf.Dirs.App + QStringLiteral("sub\" è una cartella"),
         [&] {
             QDir().mkpath(PrgConf.Dirs.App + QStringLiteral("sub"));
             Imposta(QStringLiteral("Programma1"), PrgConf.Dirs.App + QStringLiteral("sub"));
         }},
        {QStringLiteral("non eseguibile"), QStringLiteral("Programma2: \"") + PrgConf.Dirs.App + QStringLiteral("prog2.sh\" non è un file eseguibile"),
         [&] { Programma(2, "exit 0\n", false); }},
        {QStringLiteral("codice"), QStringLiteral("Telematico3: codice non valido \"../../x\""),
         [&] { Imposta(QStringLiteral("Telematico3"), QStringLiteral("../../x")); }},
        {QStringLiteral("tipo"), QStringLiteral("TipoTelematico4: codice non valido \"IMPTEL770 /Altro\""),
         [&] { Imposta(QStringLiteral("TipoTelematico4"), QStringLiteral("IMPTEL770 /Altro")); }},
    };
    ProgrammaCheScrive(0, true);
    for (const Caso& c : Casi) {
        SCOPED_TRACE(c.Valore.toStdString());
        c.Imposta();
        for (auto Esegui : {std::function<bool()>([&] { return PortingTelematici(Dati, mpEsportaImporta); }),
                            std::function<bool()>([&] { return PortingAnagraficaETelematici(Dati); })}) {
            RisponditoreTest().Azzera();
            EXPECT_FALSE(Esegui());
            EXPECT_TRUE(DialogoMostrato(c.Messaggio)) << TestiDialoghi().join(QLatin1Char('\n')).toStdString();
            EXPECT_TRUE(Dati.Righe.isEmpty());
            EXPECT_TRUE(Passi().isEmpty());
            EXPECT_FALSE(QFileInfo::exists(Telematico(0)));
        }
        // Put back, so that each case shows its own value.
        for (const QString& n : {QStringLiteral("Programma1"), QStringLiteral("Programma2"),
                                 QStringLiteral("Telematico3"), QStringLiteral("TipoTelematico4")})
            Imposta(n, {});
    }
}

// A program that hangs: the window lives on (a timer of the test fires), a second start and a
// close are refused, and "Interrompi" ends that program within a second, and the run with it.
TEST_P(TestPortingFiscali, ProgrammaBloccatoEInterrompi) {
    const QString FilePid = Dir.Percorso(QStringLiteral("pid.txt"));
    Programma(0, "echo $$ > \"" + QFile::encodeName(FilePid) + "\"\nexec sleep 1000\n");
    EXPECT_TRUE(Dati.InterrompiAbilitato);
    int Scatti = 0;
    QTimer Orologio;
    QObject::connect(&Orologio, &QTimer::timeout, [&] { ++Scatti; });
    Orologio.start(50);
    QElapsedTimer DalClic;
    qint64 Pid = 0;
    QTimer Prova;
    Prova.setInterval(50);
    QObject::connect(&Prova, &QTimer::timeout, [&] {
        if (Dati.Righe.value(0).Note != QLatin1String("Elaborazione in corso...") || !QFileInfo::exists(FilePid))
            return;
        Pid = LeggiFileTest(FilePid).trimmed().toLongLong();
        if (Pid <= 0)
            return;
        Prova.stop();
        EXPECT_TRUE(Dati.InterrompiAbilitato);
        EXPECT_FALSE(PortingAnagrafica(Dati, mpEsporta));
        EXPECT_FALSE(FormCloseQuery(Dati));
        EXPECT_EQ(TestiDialoghi(), QStringList(2, QStringLiteral("Attendere completamento operazioni")));
        EXPECT_EQ(Dati.Righe.size(), 1);
        RisponditoreTest().AccodaRisultato(RispostaSi);
        DalClic.start();
        ButtonInterrompiTrascoClick(Dati);
    });
    Prova.start();
    const int ScattiPrima = Scatti;
    EXPECT_FALSE(PortingTelematici(Dati, mpEsportaImporta));
    ASSERT_TRUE(DalClic.isValid());
    EXPECT_LT(DalClic.elapsed(), 1100);
    EXPECT_GT(Scatti, ScattiPrima);
    // The program is gone (and reaped).
    ASSERT_GT(Pid, 0);
    EXPECT_EQ(::kill(pid_t(Pid), 0), -1);
    EXPECT_EQ(errno, ESRCH);
    EXPECT_EQ(Righe(), QStringList{QStringLiteral("Generazione telematici: prog0|Elaborazione interrotta")});
    EXPECT_TRUE(Passi().isEmpty());
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Interrompere l'operazione corrente?")));
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Porting \"Telematici\" interrotta")));
    EXPECT_FALSE(Dati.InterrompiAbilitato);
    EXPECT_FALSE(Dati.OperazioneInCorso);
    EXPECT_FALSE(Dati.Interrompi);
    EXPECT_TRUE(FormCloseQuery(Dati));
}

// Another workstation holds "Lock_Trasco_Dati": its wait is shown, and giving up ends the click
// with no message and nothing done.
TEST_P(TestPortingFiscali, LockDiUnAltraPostazione) {
    TLockPeer Altra({Parametri().Server, Parametri().Username, Parametri().Password, NomeDatabase()},
                    QStringLiteral("utenteA"), QStringLiteral("pcA"), PrgConf.FileSemaforo.NomeFile);
    ASSERT_EQ(Altra.Comando(QStringLiteral("init")), 1);
    ASSERT_EQ(Altra.Comando(QStringLiteral("start tbl Lock_Trasco_Dati Trascodifica dati in corso...")), lrPreso);
    EXPECT_FALSE(PortingAnagrafica(Dati, mpEsportaImporta));
    EXPECT_EQ(RisponditoreTest().FinestreMostrate().size(), 1);
    EXPECT_TRUE(TestiDialoghi().isEmpty()) << TestiDialoghi().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(Passi().isEmpty());
    EXPECT_FALSE(Dati.OperazioneInCorso);

    // Once released, the run takes it.
    ASSERT_EQ(Altra.Comando(QStringLiteral("end tbl Lock_Trasco_Dati")), 1);
    EXPECT_TRUE(PortingAnagrafica(Dati, mpEsporta));
}

// "Interrompi" with nothing running asks nothing; the next run clears it and completes.
TEST_P(TestPortingFiscali, InterrompiSenzaOperazioni) {
    ButtonInterrompiTrascoClick(Dati);
    EXPECT_TRUE(TestiDialoghi().isEmpty());
    EXPECT_TRUE(Dati.Interrompi);
    EXPECT_TRUE(PortingAnagrafica(Dati, mpEsporta));
    EXPECT_EQ(TestiDialoghi(), QStringList{QStringLiteral("Porting \"Anagrafica\" completata")});
}

} // namespace
