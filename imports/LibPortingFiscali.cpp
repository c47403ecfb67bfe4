/*
 * Runs the tax porting as ordered steps, where a step that returns false ends the run.
 * EseguiPorting is the frame around each run: it takes the busy flag and the operation lock, calls
 * the steps, gives both back and shows the outcome. Inside it EsportaImporta picks export, folder
 * lookup and import by mode, and InSequenza carries them out until one fails or Dati.Interrompi is
 * set. Telematic supplies come from outside programs, which GeneraTelematico starts and judges by
 * whether their file changed. The button table at the end ties these runs to the window.
 */
#include "imports/LibPortingFiscali.h"

#include "framework/LibEccezioni.h"
#include "framework/LibGlobals.h"
#include "framework/LibUtilsFile.h"
#include "framework/LibUtilsMessaggi.h"
#include "imports/LibTrascoForm.h"
#include "imports/LibUtilitaPorting.h"
#include "platform/Ambiente.h"
#include "shell/LibOperazioni.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

namespace {

// Indexes run from 0 to 4 and are appended to the setting names, as in "Telematico0" or
// "Programma4".
constexpr int NumeroTelematici = 5;
// How long a return program may take to start.
constexpr int AttesaAvvio = 10000;

const QString EtichettaPorting = QStringLiteral("Porting fiscali");
const QString EtichettaDrive = QStringLiteral("Porting fiscali su drive: ");

QString Impostazione(const QString& Nome) {
    return ReadRegString(HKEY_LOCAL_MACHINE, QLatin1String(ChiaveRegistroPorting), Nome, {}, false).trimmed();
}

// A telematic code names a file of the porting folder and travels as a switch's value: letters,
// digits, "_" and "-" only, so that it can neither leave the folder nor read as another switch.
bool CodiceValido(const QString& Codice) {
    // Built once. Empty text does not match, so VerificaImpostazioni tests for it first: a code
    // that is not set is accepted there.
    static const QRegularExpression Ammesso(QStringLiteral("^[A-Za-z0-9_-]+$"));
    return Ammesso.match(Codice).hasMatch();
}

// The porting settings a run relies on: the codes always, the return programs when it generates.
// One message names every wrong value; false then, and nothing is started.
bool VerificaImpostazioni(bool Programmi) {
    QStringList Errori;
    for (int i = 0; i < NumeroTelematici; ++i) {
        for (const QString& Nome : {QStringLiteral("Telematico"), QStringLiteral("TipoTelematico")}) {
            const QString Valore = Impostazione(Nome + QString::number(i));
            if (!Valore.isEmpty() && !CodiceValido(Valore))
                Errori << Nome + QString::number(i) + QStringLiteral(": codice non valido \"") + Valore + u'"';
        }
        // An import starts no return program, so PortingTelematici passes false for it and a wrong
        // program setting does not stop it.
        if (!Programmi)
            continue;
        const QFileInfo Programma(ProgrammaTelematico(i));
        const QString Nome = QStringLiteral("Programma") + QString::number(i) + QStringLiteral(": \"") +
                             Impostazione(QStringLiteral("Programma") + QString::number(i)) + u'"';
        // A program that is not set or not there is no error: GeneraTelematico notes it on its row
        // and the run goes on. What is refused is a path that exists but cannot be run.
        if (Programma.filePath().isEmpty() || !Programma.exists())
            continue;
        if (Programma.isDir())
            Errori << Nome + QStringLiteral(" è una cartella, non un programma");
        else if (!Programma.isExecutable())
            Errori << Nome + QStringLiteral(" non è un file eseguibile");
    }
    if (Errori.isEmpty())
        return true;
    ViewMessaggio(QStringList{QStringLiteral("Impostazioni del porting non valide (Registro.txt, sezione ") +
                              QLatin1String(ChiaveRegistroPorting).mid(1) + QStringLiteral("):")} +
                  Errori);
    return false;
}

// The frame of every run. Label: the run shows its steps over the run list (all but the F24 one).
bool EseguiPorting(TTrascoDati& Dati, const QString& Nome, bool Etichetta, const std::function<bool()>& Passi) {
    // Both refusals come before the state of the run is touched, so a refused run leaves the run
    // list as it was and shows no closing message.
    if (!NessunaOperazioneInCorso(Dati))
        return false;
    if (!StartLockOperazione(QLatin1String(LockTrascoDati), QStringLiteral("Trascodifica dati in corso..."), true))
        return false;
    Dati.OperazioneInCorso = true;
    Dati.Righe.clear();
    Dati.RigaCorrente = -1;
    if (Etichetta)
        Dati.LabelPortingFiscali = EtichettaPorting;
    // A stop left over from an earlier operation would make InSequenza end this run after its
    // first step.
    Dati.Interrompi = false;
    Dati.InterrompiAbilitato = true;
    Dati.ElaboraMessaggi();
    bool Completata = false;
    bool Eccezione = false;
    try {
        Completata = Passi();
    } catch (...) {
        // An exception counts as an interrupted run: Completata stays false, and the lock and the
        // flags are given back by the same lines as after a normal end.
        Eccezione = true;
    }
    EndLockOperazione(QLatin1String(LockTrascoDati));
    Dati.Interrompi = false;
    Dati.InterrompiAbilitato = false;
    if (Etichetta)
        Dati.LabelPortingFiscali = EtichettaPorting;
    Dati.ElaboraMessaggi();
    ViewMessaggio({QStringLiteral("Porting \"") + Nome + (Completata ? QStringLiteral("\" completata")
                                                                       : QStringLiteral("\" interrotta"))});
    // Cleared only after the closing message, so that no other operation of the window starts
    // while it is shown. A stop asked during the message is dropped too, and does not reach the
    // next run.
    Dati.OperazioneInCorso = false;
    Dati.Interrompi = false;
    if (Eccezione)
        SegnalaEccezione(QStringLiteral("Porting ") + Nome);
    return Completata;
}

// Steps in order, each run only when the one before it succeeded and nobody asked to stop.
bool InSequenza(TTrascoDati& Dati, const QList<std::function<bool()>>& Passi) {
    // The stop is tested after the last step too: asked while that step runs, it makes the whole
    // run count as interrupted even if the step succeeded.
    for (const auto& p : Passi)
        if (!p() || Dati.Interrompi)
            return false;
    return true;
}

// The verified installation folder, shown on the label; false when there is none.
bool LeggiDrive(TTrascoDati& Dati, QString& Drive, const QString& Etichetta = EtichettaDrive) {
    GetDriveInstallazioneVerificata(Dati, Drive);
    // Two answers mean that there is no usable folder: empty text and the word "Errore".
    if (Drive.isEmpty() || Drive == QLatin1String("Errore"))
        return false;
    Dati.LabelPortingFiscali = Etichetta + Drive;
    Dati.ElaboraMessaggi();
    return true;
}

bool GeneraTelematici(TTrascoDati& Dati, const QString& Parametri) {
    // Interrompi is not tested here because GeneraTelematico begins with that test. With only
    // program 2 installed, the other four indexes just add a row that says so, and the loop still
    // ends in true.
    for (int i = 0; i < NumeroTelematici; ++i)
        if (!GeneraTelematico(Dati, ProgrammaTelematico(i), Parametri, i))
            return false;
    return true;
}

bool ImportaTelematici(TTrascoDati& Dati, const QString& Drive) {
    for (int i = 0; i < NumeroTelematici; ++i)
        if (!ImportaTelematicoDaDLL(Dati, Drive, i, TipoFileTelematicoPorting(i)) || Dati.Interrompi)
            return false;
    return true;
}

// The export and the import of a kind of data, as the mode asks.
bool EsportaImporta(TTrascoDati& Dati, TModoPorting Modo, const std::function<bool()>& Esporta,
                    const std::function<bool(const QString& Drive)>& Importa) {
    // Filled by the folder step and read by the import step. The steps capture it by reference,
    // which holds because InSequenza calls them before this function returns.
    QString Drive;
    QList<std::function<bool()>> Passi;
    if (Modo != mpImporta)
        Passi << Esporta;
    // mpEsporta gives one step, mpImporta two and mpEsportaImporta three. The folder is looked up
    // just before the import, so an export alone needs none.
    if (Modo != mpEsporta)
        Passi << [&] { return LeggiDrive(Dati, Drive); } << [&] { return Importa(Drive); };
    return InSequenza(Dati, Passi);
}

// What the telematic file looked like before its program ran: a file that is still the same
// afterwards was not written by it, and would carry an earlier supply into the import.
struct TStatoFile {
    bool Esiste = false;
    qint64 Dimensione = 0;
    QDateTime Modifica;
    explicit TStatoFile(const QString& NomeFile) {
        // A missing file gives false, size 0 and an invalid time, so two snapshots of a missing
        // file are equal.
        const QFileInfo f(NomeFile);
        Esiste = f.isFile();
        Dimensione = f.size();
        Modifica = f.lastModified();
    }
    bool operator==(const TStatoFile&) const = default;
};

// The program is this program's own executable, under whatever name or link it is set.
bool ProprioEseguibile(const QFileInfo& Programma) {
    // canonicalFilePath resolves links and is empty for a file that does not exist; without the
    // test for empty, two unresolved paths would pass for the same program.
    const QString Percorso = Programma.canonicalFilePath();
    return !Percorso.isEmpty() && Percorso == QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
}

} // namespace

QString ProgrammaTelematico(int Indice) {
    const QString Valore = Impostazione(QStringLiteral("Programma") + QString::number(Indice));
    // Answered before the path is joined: joined with the program folder, an empty name would give
    // that folder itself, which exists. With "/opt/app" as that folder, "bin/x" gives
    // "/opt/app/bin/x".
    if (Valore.isEmpty())
        return {};
    return QDir::isAbsolutePath(Valore) ? Valore : QDir(PrgConf.Dirs.App).filePath(Valore);
}

// Adds a row, checks the program, takes a snapshot of the file, starts the program, waits, and
// compares with a second snapshot. The exit code is not read here: the changed file is what counts
// as success.
bool GeneraTelematico(TTrascoDati& Dati, const QString& FileProgramma, const QString& Parametri, int Indice) {
    Dati.ElaboraMessaggi();
    if (Dati.Interrompi)
        return false;
    const QFileInfo Programma(FileProgramma);
    const QString File = FileTelematicoPorting(Indice);
    const int Riga =
        Dati.AggiungiRiga(QStringLiteral("Generazione telematici: ") +
                          (FileProgramma.isEmpty() ? QFileInfo(File).fileName() : Programma.completeBaseName()));
    Dati.ElaboraMessaggi();
    auto Nota = [&](const QString& Testo) {
        Dati.ImpostaNota(Riga, Testo);
        Dati.ElaboraMessaggi();
    };
    if (FileProgramma.isEmpty() || !Programma.exists()) {
        Nota(QStringLiteral("Programma non installato"));
        return true;
    }
    if (ProprioEseguibile(Programma)) {
        const QString Testo = QStringLiteral("L'applicazione non può eseguire se stessa!");
        Nota(Testo);
        ViewMessaggio({QStringLiteral("Impossibile completare l'operazione."), Testo, FileProgramma});
        return true;
    }
    Nota(QStringLiteral("Elaborazione in corso..."));
    // Must come before the start: taken later, it could already hold the new file, which would
    // then look unchanged.
    const TStatoFile Prima(File);
    QProcess p;
    p.setProgram(Programma.absoluteFilePath());
    // Empty parts are dropped, so {} and " " both leave "/EXPODV=true" as the one argument. A
    // value with a blank inside cannot travel through Parametri, since it would be split.
    p.setArguments(Parametri.split(QLatin1Char(' '), Qt::SkipEmptyParts) << QStringLiteral("/EXPODV=true"));
    p.setWorkingDirectory(Programma.absolutePath());
    // What the program prints is not read: kept, it would fill memory while the window waits.
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    p.start();
    if (!p.waitForStarted(AttesaAvvio)) {
        const QString Testo = QStringLiteral("Impossibile avviare l'applicazione: ") + FileProgramma;
        Nota(Testo);
        ViewMessaggio({Testo, p.errorString()});
        return false;
    }
    if (!Dati.AttendiProcesso(p)) {
        Nota(QStringLiteral("Elaborazione interrotta"));
        return false;
    }
    const TStatoFile Dopo(File);
    // A file that was missing before and is there now also counts as changed, since Esiste
    // differs.
    if (Dopo.Esiste && !(Dopo == Prima)) {
        Nota(QStringLiteral("Generazione completata"));
        return true;
    }
    const QString Testo = (Dopo.Esiste ? QStringLiteral("File telematico non aggiornato: ")
                                       : QStringLiteral("File telematico non trovato: ")) +
                          File;
    Nota(Testo);
    ViewMessaggio({Testo});
    return false;
}

bool PortingAnagraficaETelematici(TTrascoDati& Dati) {
    return EseguiPorting(Dati, QStringLiteral("Anagrafica e Telematici"), true, [&Dati] {
        QString Drive;
        auto Etichetta = [&Dati](const QString& Testo) {
            Dati.LabelPortingFiscali = Testo;
            Dati.ElaboraMessaggi();
            return true;
        };
        // The settings come first, so a wrong code ends the run before a file is written. The
        // label steps return true and only take their place in the order. Both exports come before
        // the folder lookup: without an installation folder the files are written, yet the run
        // closes as interrupted.
        return InSequenza(
            Dati, {[&] { return VerificaImpostazioni(true); },
                   [&] { return Etichetta(QStringLiteral("Esportazione anagrafiche in corso...")); },
                   [&] { return EsportaTrascoAnagraficaDVToFile(Dati); },
                   [&] { return Etichetta(QStringLiteral("Esportazione telematici in corso...")); },
                   [&] { return GeneraTelematici(Dati, {}); },
                   [&] { return LeggiDrive(Dati, Drive, QStringLiteral("Porting fiscali in corso... su drive: ")); },
                   [&] { return ImportaAnagraficaDaDLL(Dati, Drive); }, [&] { return ImportaTelematici(Dati, Drive); }});
    });
}

bool PortingAnagrafica(TTrascoDati& Dati, TModoPorting Modo) {
    return EseguiPorting(Dati, QStringLiteral("Anagrafica"), true, [&] {
        return EsportaImporta(
            Dati, Modo, [&] { return EsportaTrascoAnagraficaDVToFile(Dati); },
            [&](const QString& Drive) { return ImportaAnagraficaDaDLL(Dati, Drive); });
    });
}

// With mpImporta nothing is done and the result is true; the button for that mode is in the table
// but not enabled.
bool PortingCreditiF24(TTrascoDati& Dati, TModoPorting Modo) {
    // The installation product takes no F24 credits: there is only the export.
    return EseguiPorting(Dati, QStringLiteral("Crediti F24"), false,
                         [&] { return Modo == mpImporta || EsportaTrascoF24DVToFile(Dati); });
}

bool PortingTelematici(TTrascoDati& Dati, TModoPorting Modo) {
    return EseguiPorting(Dati, QStringLiteral("Telematici"), true, [&] {
        // The && keeps both generation and import from starting after a wrong setting. The single
        // blank handed to GeneraTelematici ends up as no argument, just like the empty text of
        // PortingAnagraficaETelematici.
        return VerificaImpostazioni(Modo != mpImporta) &&
               EsportaImporta(
                   Dati, Modo, [&] { return GeneraTelematici(Dati, QStringLiteral(" ")); },
                   [&](const QString& Drive) { return ImportaTelematici(Dati, Drive); });
    });
}

bool PortingImmobili(TTrascoDati& Dati, TModoPorting Modo) {
    return EseguiPorting(Dati, QStringLiteral("Immobili"), true, [&] {
        // The caption stands without a folder during the export; LeggiDrive completes it before
        // the import.
        Dati.LabelPortingFiscali = EtichettaDrive;
        Dati.ElaboraMessaggi();
        return EsportaImporta(
            Dati, Modo, [&] { return EsportaTrascoImmobiliDVToFile(Dati); },
            [&](const QString& Drive) { return ImportaImmobiliDaDLL(Dati, Drive); });
    });
}

const QList<TPulsantePorting>& PulsantiPortingFiscali() {
    // Copies the function and the mode into the callable, which outlives this call because the
    // static table keeps it. PortingAnagraficaETelematici takes no mode and goes into the table
    // directly.
    auto Run = [](bool (*Porting)(TTrascoDati&, TModoPorting), TModoPorting Modo) {
        return [Porting, Modo](TTrascoDati& Dati) { return Porting(Dati, Modo); };
    };
    // Built at the first call; the reference returned stays valid afterwards. Five main buttons
    // come first, then four exports and four imports under "Avanzate".
    static const QList<TPulsantePorting> Pulsanti{
        {QStringLiteral("ButtonAvviaTrascoAnagraficaeTelematici"), QStringLiteral("Anagrafica e Telematici"),
         QStringLiteral("Avvia porting anagrafica e telematici"), false, true, PortingAnagraficaETelematici},
        {QStringLiteral("ButtonAvviaTrascoAnagrafica"), QStringLiteral("Anagrafica"),
         QStringLiteral("Avvia porting anagrafiche"), false, true, Run(PortingAnagrafica, mpEsportaImporta)},
        {QStringLiteral("ButtonAvviaTrascoTelematici"), QStringLiteral("Telematici"),
         QStringLiteral("Avvia porting telematici"), false, true, Run(PortingTelematici, mpEsportaImporta)},
        {QStringLiteral("ButtonAvviaTrascoF24"), QStringLiteral("F24"), QStringLiteral("Avvia porting F24"), false,
         true, Run(PortingCreditiF24, mpEsportaImporta)},
        {QStringLiteral("ButtonAvviaTrascoImmobili"), QStringLiteral("Immobili"), QStringLiteral("Avvia porting immobili"),
         false, true, Run(PortingImmobili, mpEsportaImporta)},
        {QStringLiteral("ButtonEsportaAnagrafica"), QStringLiteral("Esporta anagrafica"), {}, true, true,
         Run(PortingAnagrafica, mpEsporta)},
        {QStringLiteral("ButtonEsportaTelematici"), QStringLiteral("EsportaTelematici"), {}, true, true,
         Run(PortingTelematici, mpEsporta)},
        {QStringLiteral("ButtonEsportaF24"), QStringLiteral("Esporta F24"), {}, true, true,
         Run(PortingCreditiF24, mpEsporta)},
        {QStringLiteral("ButtonEsportaImmobili"), QStringLiteral("Esporta immobili"), {}, true, true,
         Run(PortingImmobili, mpEsporta)},
        {QStringLiteral("ButtonImportaAnagrafica"), QStringLiteral("Importa anagrafica"), {}, true, true,
         Run(PortingAnagrafica, mpImporta)},
        {QStringLiteral("ButtonImportaTelematici"), QStringLiteral("Importa telematici"), {}, true, true,
         Run(PortingTelematici, mpImporta)},
        {QStringLiteral("ButtonImportaF24"), QStringLiteral("Importa F24"), {}, true, false,
         Run(PortingCreditiF24, mpImporta)},
        {QStringLiteral("ButtonImportaImmobili"), QStringLiteral("Importa immobili"), {}, true, true,
         Run(PortingImmobili, mpImporta)},
    };
    return Pulsanti;
}
