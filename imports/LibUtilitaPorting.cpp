/*
 * Runs the external porting utility as a child process and turns its outcome files into results.
 * Importa serves the three imports and GetDriveInstallazioneDaDLL asks for the installation
 * folder; both check the utility with VerificaFileTrasco, name an outcome file in the porting
 * folder, wait in EseguiUtilita and read the answer with LeggiEsito. An import succeeds only if
 * the outcome file exists and is readable, its first line is not "0" and the process ended
 * normally. FiglioInCorso tracks the running child, so that a new run ends one still alive before
 * starting its own.
 */
#include "imports/LibUtilitaPorting.h"

#include "framework/LibDesktop.h"
#include "framework/LibEccezioni.h"
#include "framework/LibGlobals.h"
#include "framework/LibUtilsFile.h"
#include "framework/LibUtilsMessaggi.h"
#include "platform/Ambiente.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>

namespace {

// The codes of the five telematic supplies and the type each is imported as, unless the settings
// say otherwise.
const QStringList CodiciTelematici{QStringLiteral("RPF18"), QStringLiteral("RSP18"), QStringLiteral("RSC18"),
                                   QStringLiteral("RNC18"), QStringLiteral("77018")};
// Matched by index with CodiciTelematici, so both lists must change together. The codes at 2 and
// 3, RSC18 and RNC18, share the type IMPTEL760.
const QStringList TipiTelematici{QStringLiteral("IMPTEL740"), QStringLiteral("IMPTEL750"), QStringLiteral("IMPTEL760"),
                                 QStringLiteral("IMPTEL760"), QStringLiteral("IMPTEL770")};
// How long the utility may take to start.
constexpr int AttesaAvvioPorting = 10000;
// An outcome file is a few lines: a larger one is not the utility's answer.
constexpr qint64 MassimoEsito = 1024 * 1024;

// The trimming turns a value of blanks into an empty one, which VerificaFileTrasco then treats as
// no utility configured.
QString Impostazione(const QString& Nome, const QString& Default) {
    return ReadRegString(HKEY_LOCAL_MACHINE, QLatin1String(ChiaveRegistroPorting), Nome, Default, false).trimmed();
}

// Only "/" counts as a final separator. An empty folder becomes "/", the root, so callers must
// rule out an empty one first.
QString ConBarraPorting(const QString& Cartella) {
    return Cartella.endsWith(QLatin1Char('/')) ? Cartella : Cartella + QLatin1Char('/');
}

// A file of the porting folder named by the run and the moment.
QString FileDiPorting(const QString& Prefisso) {
    // The prefix carries the meaning: it keeps the outcome and the log of one run apart even when
    // both are named at the same moment.
    return QDir(PrgConf.Dirs.Porting).filePath(Prefisso + FormattaDataOraCompatta(true, Adesso()) +
                                               QStringLiteral(".txt"));
}

// How a run of the utility ended.
struct TEsecuzione {
    // Starts as NonAvviata, so the early return after a failed start needs no assignment. Normale
    // and Codice are filled in only for Terminata.
    enum { Terminata, Interrotta, NonAvviata } Fine = NonAvviata;
    bool Normale = false; // exit status 0 without a crash
    QString Codice;       // what the anomaly message says of the exit
};

// The process this program started and has not seen end: a run ends it before starting its own.
QPointer<QProcess> FiglioInCorso;

void TerminaFiglio(QProcess& p) {
    if (p.state() == QProcess::NotRunning)
        return;
    p.kill();
    // kill() does not wait for the end, so this does, for at most 5 seconds, to keep two utilities
    // from working on the folder together. The limit stops a child that does not die from blocking
    // the program for good.
    p.waitForFinished(5000);
}

// Runs the utility with the arguments and waits for its end, calling Passo once a second with the
// events running; "Interrompi" ends it.
TEsecuzione EseguiUtilita(TTrascoDati& Dati, const QStringList& Argomenti, const std::function<void()>& Passo) {
    TEsecuzione e;
    // The pointer goes back to null by itself when the QProcess it watches is destroyed. It is
    // therefore set here only if an earlier call is still waiting further up the stack, which can
    // happen because events run during the wait.
    if (FiglioInCorso)
        TerminaFiglio(*FiglioInCorso);
    QProcess p;
    p.setProgram(UtilitaPorting());
    p.setArguments(Argomenti);
    p.setWorkingDirectory(PrgConf.Dirs.Porting);
    // The child's output goes to this program's own output streams and is not collected here; the
    // answer is read from the outcome file.
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start();
    if (!p.waitForStarted(AttesaAvvioPorting)) {
        ViewMessaggio({QStringLiteral("Impossibile avviare l'utilità di porting: ") + p.program(), p.errorString()});
        return e;
    }
    // Recorded only after a successful start, so a process that never ran is not taken for a child
    // to end.
    FiglioInCorso = &p;
    // A false result is reported as an interruption. p is local: if the child is still running
    // when the function returns, QProcess's destructor kills it.
    if (!Dati.AttendiProcesso(p, Passo)) {
        e.Fine = TEsecuzione::Interrotta;
        return e;
    }
    e.Fine = TEsecuzione::Terminata;
    // Both tests are needed, because after a crash the exit code has no meaning; for the same
    // reason the text below gives the code only for a normal exit.
    e.Normale = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    e.Codice = p.exitStatus() == QProcess::NormalExit ? QStringLiteral("codice ") + QString::number(p.exitCode())
                                                      : QStringLiteral("chiusura forzata");
    return e;
}

// Mancante is returned without a message, since each caller words it in its own way. For NonValido
// the user has already been told, so callers just stop.
enum class TLetturaEsito { Letto, Mancante, NonValido };

// The lines of an outcome file; a file too large or not text is told and not read.
TLetturaEsito LeggiEsito(const QString& NomeFile, QStringList& Righe) {
    // Cleared first, so no lines of an earlier reading are left when the result is not Letto.
    Righe.clear();
    QFile f(NomeFile);
    if (!f.exists())
        return TLetturaEsito::Mancante;
    // Checked before opening, so an oversized file is never loaded into memory. A file of exactly
    // 1048576 bytes is still accepted.
    if (f.size() > MassimoEsito) {
        ViewMessaggio({QStringLiteral("File di esito dell'utilità di porting non valido: troppo grande."),
                       QStringLiteral("File: ") + NomeFile});
        return TLetturaEsito::NonValido;
    }
    if (!f.open(QIODevice::ReadOnly)) {
        ViewMessaggio({QStringLiteral("Impossibile leggere il file di esito dell'utilità di porting."),
                       QStringLiteral("File: ") + NomeFile, f.errorString()});
        return TLetturaEsito::NonValido;
    }
    const QByteArray Dati = f.readAll();
    // A zero byte is taken as the sign of a binary file.
    if (Dati.contains('\0')) {
        ViewMessaggio({QStringLiteral("File di esito dell'utilità di porting non valido: non è un file di testo."),
                       QStringLiteral("File: ") + NomeFile});
        return TLetturaEsito::NonValido;
    }
    // Only the empty lines at the end are dropped; those before them stay, because callers read
    // lines by position. "1", CR LF, "x", CR LF splits into three parts and leaves two; an empty
    // file splits into one empty part and leaves none.
    Righe = TestoDaByte(Dati).split(QStringLiteral("\r\n"));
    while (!Righe.isEmpty() && Righe.last().isEmpty())
        Righe.removeLast();
    return TLetturaEsito::Letto;
}

// One of the three imports, named after what it imports ("anagrafica", "telematico", "immobili").
struct TImportazione {
    // Derives the names from the object: "immobili" gives the switch "ImportImmobili", and mid(6)
    // removes "Import" from it to give "ImportaImmobiliDaDLL". Funzione reads Switch, so Switch
    // must stay declared before it: members are initialised in the order of declaration.
    TImportazione(const QString& Oggetto, QStringList SwitchDati)
        : Nome(Oggetto), Switch(QStringLiteral("Import") + Oggetto.left(1).toUpper() + Oggetto.mid(1)),
          Funzione(QStringLiteral("Importa") + Switch.mid(6) + QStringLiteral("DaDLL")), Dati(std::move(SwitchDati)) {}
    QString Nome;
    QString Switch;   // "ImportAnagrafica", ...
    QString Funzione; // for the exception report: "ImportaAnagraficaDaDLL", ...
    QStringList Dati; // the switches naming what to import
    QStringList Coda; // switches after the installation folder
    // Stays -1 for the other two imports, and Importa passes it to ImpostaNota all the same.
    int Riga = -1;    // the run list's row of a telematic import
    // Empty except for a telematic import; Importa uses that to decide whether its messages carry
    // the file and the parameters.
    QString FileTelematico;
};

// Performs one import from start to end and gives true only for a completed one. The progress text
// of panel 1 is cleared on each way out, including the exception.
bool Importa(TTrascoDati& Dati, const TImportazione& i, const QString& Drive) {
    const QString Attesa = QStringLiteral("Attendere importazione ") + i.Nome + QStringLiteral(" in corso");
    try {
        Dati.ImpostaPannello(1, Attesa + QStringLiteral("..."));
        Dati.ElaboraMessaggi();
        // VerificaFileTrasco has already told the user what is wrong, so only the panel is left to
        // clear.
        if (!VerificaFileTrasco()) {
            Dati.ImpostaPannello(1, {});
            return false;
        }
        const QString Esito = FileDiPorting(QStringLiteral("Out_") + i.Switch + QLatin1Char('_'));
        const QString Log = FileDiPorting(QStringLiteral("Log_") + i.Switch + QLatin1Char('_'));
        // Order: the import's switch, its data, the two files, the folder, then Coda. The
        // arguments travel as a list, so a path with blanks needs no quotes; the joined text in
        // Dettagli is for reading only.
        const QStringList Argomenti = QStringList{QLatin1Char('/') + i.Switch} + i.Dati +
                                      QStringList{QStringLiteral("/NomeFileOut=") + Esito,
                                                  QStringLiteral("/NomeFileLog=") + Log,
                                                  QStringLiteral("/DriveLurvina=") + Drive} +
                                      i.Coda;
        // What a failed telematic import adds to its message.
        QStringList Dettagli;
        if (!i.FileTelematico.isEmpty())
            Dettagli << QStringLiteral("File telematico: ") + i.FileTelematico << QString()
                     << QStringLiteral("Parametri: ") + Argomenti.join(QLatin1Char(' '));
        // Declared outside the step and captured by reference, because each call lengthens the
        // dots left by the previous one.
        QString Puntini;
        const TEsecuzione e = EseguiUtilita(Dati, Argomenti, [&] {
            Puntini = AvanzaPuntini(Puntini);
            Dati.ImpostaPannello(1, Attesa + Puntini);
            Dati.ImpostaNota(i.Riga, QStringLiteral("importazione ") + i.Nome + QStringLiteral(" in corso") + Puntini);
        });
        Dati.ImpostaPannello(1, {});
        Dati.ElaboraMessaggi();
        // Neither case needs another message: a failed start was reported by EseguiUtilita, and an
        // interruption was the user's choice.
        if (e.Fine != TEsecuzione::Terminata)
            return false;
        QStringList Righe;
        switch (LeggiEsito(Esito, Righe)) {
        case TLetturaEsito::Mancante:
            ViewMessaggio(QStringList{QStringLiteral("Impossibile avviare il processo di importazione ") + i.Nome,
                                      QStringLiteral("File non trovato: ") + Esito} +
                          Dettagli);
            return false;
        case TLetturaEsito::NonValido:
            return false;
        case TLetturaEsito::Letto:
            break;
        }
        // A first line "0" means the utility itself reports failure. This comes before the exit
        // status, so the user sees the utility's own explanation, opened from the outcome file,
        // instead of a bare exit code.
        if (!Righe.isEmpty() && Righe.first().trimmed() == QLatin1String("0")) {
            if (!i.FileTelematico.isEmpty())
                ViewMessaggio(QStringList{QStringLiteral("Errore in fase di importazione telematico")} + Dettagli);
            ApriDocumentoSalvato(Esito);
            return false;
        }
        // An empty outcome also comes from a utility that crashed before writing it: only a normal
        // exit makes it a success.
        if (!e.Normale) {
            ViewMessaggio(QStringList{QStringLiteral("L'utilità di porting è terminata in modo anomalo (") + e.Codice +
                                      QLatin1Char(')')} +
                          Dettagli);
            return false;
        }
        Dati.ImpostaNota(i.Riga, QStringLiteral("Importazione completata"));
        // The log is opened after a success and only if the utility wrote one; its absence does
        // not change the result.
        if (QFileInfo::exists(Log))
            ApriDocumentoSalvato(Log);
        return true;
    } catch (...) {
        // The exception may have skipped the normal clearing above, which would leave the waiting
        // text on the status bar.
        Dati.ImpostaPannello(1, {});
        SegnalaEccezione(i.Funzione);
        return false;
    }
}

} // namespace

QString UtilitaPorting() {
    return Impostazione(QStringLiteral("Utilita"), {});
}

// The index runs from 0 to 4. With no setting, index 0 gives the file "RPF182025" in the porting
// folder. Outside the range value() returns an empty default instead of failing.
QString FileTelematicoPorting(int Indice) {
    const QString Codice =
        Impostazione(QStringLiteral("Telematico") + QString::number(Indice), CodiciTelematici.value(Indice));
    return QDir(PrgConf.Dirs.Porting).filePath(Codice + QStringLiteral("2025"));
}

QString TipoFileTelematicoPorting(int Indice) {
    return Impostazione(QStringLiteral("TipoTelematico") + QString::number(Indice), TipiTelematici.value(Indice));
}

// Takes the folder with or without its final "/": "/srv/a" and "/srv/a/" give the same path.
QString FileServerConfig(const QString& Drive) {
    return ConBarraPorting(Drive) + QStringLiteral("Quib-Std/ServerConfig.ini");
}

// Cycles from one to ten dots: nine become ten, and ten go back to one. An empty text gives the
// first dot.
QString AvanzaPuntini(const QString& Puntini) {
    return Puntini.size() >= 10 ? QStringLiteral(".") : Puntini + QLatin1Char('.');
}

// Checks and tells the user in one step, so callers only need to stop on false. A path that is
// missing, is a folder or is not executable fails in the same way; with no path configured the
// message has just its first line.
bool VerificaFileTrasco() {
    const QString Utilita = UtilitaPorting();
    const QFileInfo f(Utilita);
    if (!Utilita.isEmpty() && f.isFile() && f.isExecutable())
        return true;
    QStringList m{QStringLiteral("Utilità di porting non disponibile")};
    if (!Utilita.isEmpty())
        m << QStringLiteral("File non trovato: ") + Utilita;
    ViewMessaggio(m);
    return false;
}

// Asks the utility for the installation folder. Drive is empty on each failure, after a message
// unless the user interrupted the run, so callers test for empty. The folder comes back as the
// utility wrote it, trimmed but with no "/" added.
void GetDriveInstallazioneDaDLL(TTrascoDati& Dati, QString& Drive) {
    Drive.clear();
    try {
        Dati.ElaboraMessaggi();
        if (!VerificaFileTrasco())
            return;
        const QString Esito = FileDiPorting(QStringLiteral("Out_RetDriveITSProc_"));
        const TEsecuzione e =
            EseguiUtilita(Dati, {QStringLiteral("/RetDriveITSProc"), QStringLiteral("/NomeFileOut=") + Esito}, {});
        if (e.Fine != TEsecuzione::Terminata)
            return;
        QStringList Righe;
        switch (LeggiEsito(Esito, Righe)) {
        case TLetturaEsito::Mancante:
            ViewMessaggio({QStringLiteral("Funzione Dll: RetDriveITSProc"), QStringLiteral("File non trovato: ") + Esito});
            return;
        case TLetturaEsito::NonValido:
            return;
        case TLetturaEsito::Letto:
            break;
        }
        // The folder is on the second line; the first is not examined. value(1) gives an empty
        // text when there are fewer lines, which leads to the "non assegnato" message instead of
        // an access out of range.
        const QString Cartella = Righe.value(1).trimmed();
        if (Cartella.isEmpty())
            ViewMessaggio({QStringLiteral("Drive di installazione non assegnato (RetDriveITSProc)")});
        else if (!QFileInfo(ConBarraPorting(Cartella)).isDir())
            ViewMessaggio({QStringLiteral("Drive di installazione non trovato (RetDriveITSProc)"),
                           QStringLiteral("Drive: ") + Cartella});
        else
            Drive = Cartella;
    } catch (...) {
        Drive.clear();
        SegnalaEccezione(QStringLiteral("GetDriveInstallazioneDaDLL"));
    }
}

// Drive has three possible results: empty when no folder was found, "Errore" when the folder has
// no configuration file, otherwise the folder with its final "/". A caller has to rule out the
// first two before using it as a path.
void GetDriveInstallazioneVerificata(TTrascoDati& Dati, QString& Drive) {
    Drive.clear();
    // Tested here although the next routine tests it again: without the utility the user gets one
    // message and the lookup is not attempted.
    if (!VerificaFileTrasco())
        return;
    QString Cartella;
    GetDriveInstallazioneDaDLL(Dati, Cartella);
    if (Cartella.isEmpty())
        return;
    Cartella = ConBarraPorting(Cartella);
    const QString Configurazione = FileServerConfig(Cartella);
    if (QFileInfo::exists(Configurazione)) {
        Drive = Cartella;
        return;
    }
    ViewMessaggio({QStringLiteral("File non trovato."), Configurazione});
    Drive = QStringLiteral("Errore");
}

// Passes the whole porting folder, not the name of a file. Riga and FileTelematico keep their
// defaults, so the messages carry no telematic details.
bool ImportaAnagraficaDaDLL(TTrascoDati& Dati, const QString& Drive) {
    return Importa(Dati, {QStringLiteral("anagrafica"), {QStringLiteral("/PathFileAna=") + PrgConf.Dirs.Porting}}, Drive);
}

bool ImportaTelematicoDaDLL(TTrascoDati& Dati, const QString& Drive, int Indice, const QString& TipoFileTelematico) {
    TImportazione i(QStringLiteral("telematico"), {QStringLiteral("/NomeFileTelematico=") + FileTelematicoPorting(Indice)});
    i.FileTelematico = FileTelematicoPorting(Indice);
    i.Coda = {QStringLiteral("/TipoFileTelematico=") + TipoFileTelematico};
    // The row is added before looking for the file, so that a missing file also has a row to carry
    // its note.
    i.Riga = Dati.AggiungiRiga(QStringLiteral("Importazione telematico: ") + QFileInfo(i.FileTelematico).fileName());
    Dati.ElaboraMessaggi();
    // A missing supply is noted in the list and counts as success, so a caller that goes through
    // several supplies is not stopped by one that is absent.
    if (!QFileInfo::exists(i.FileTelematico)) {
        Dati.ImpostaNota(i.Riga, QStringLiteral("File telematico non trovato: ") + i.FileTelematico);
        return true;
    }
    return Importa(Dati, i, Drive);
}

// Here too the value is the porting folder, although the switch speaks of a file name.
bool ImportaImmobiliDaDLL(TTrascoDati& Dati, const QString& Drive) {
    return Importa(Dati, {QStringLiteral("immobili"), {QStringLiteral("/NomeFileImmobili=") + PrgConf.Dirs.Porting}}, Drive);
}

void ButtonVerificaPrerequisitiClick(TTrascoDati& Dati) {
    QString Drive;
    GetDriveInstallazioneVerificata(Dati, Drive);
    // The two results excluded here, empty and "Errore", need no further message from this
    // handler.
    if (!Drive.isEmpty() && Drive != QLatin1String("Errore"))
        ViewMessaggio({QStringLiteral("Unità di installazione Lurvina - Velmor: ") + Drive});
}

void OpenFileServerConfigClick(TTrascoDati& Dati) {
    QString Drive;
    // Uses the lookup that does not check for ServerConfig.ini, so a folder without the file still
    // reaches ApriFile; the message below is for the case where no folder was found.
    GetDriveInstallazioneDaDLL(Dati, Drive);
    if (Drive.isEmpty())
        ViewMessaggio({QStringLiteral("Impossibile trovare il file: \"ServerConfig.ini\"")});
    else
        ApriFile(FileServerConfig(Drive));
}
