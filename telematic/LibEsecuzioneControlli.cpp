/*
 * Decides whether a written supply passes the external Java control modules, then hands it over
 * for sending. EseguiControlliTelematici finds the module for the supply code, compares its jars
 * with their recorded digests, clears earlier outputs and runs two processes in turn: the control
 * class receives the supply and the .DGN and .DCM names, the display class the .DGN, and the .WRI
 * report is then read. The verdict is 1 for passed, 0 for rejected and -1 for none. The supply's
 * base name inside PrgConf.Dirs.TelematiciTemp ties these outputs together, and
 * InviaConDesktopTelematico relies on the same name to find the .DCM.
 */
#include "telematic/LibEsecuzioneControlli.h"

#include "database/definizioni/LibResUtils.h"
#include "database/lock/LibTentativiForm.h"
#include "database/sessione/LibDB.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibControlliTelematici.h"
#include "framework/LibFileIntero.h"
#include "framework/LibGlobals.h"
#include "framework/LibInternet.h"
#include "framework/LibStampaPdf.h"
#include "framework/LibUtilsFile.h"
#include "framework/LibUtilsMessaggi.h"
#include "framework/LibVer.h"
#include "platform/Ambiente.h"
#include "platform/Risponditore.h"
#include "platform/Tentativi.h"
#include "shell/LibAggCtrlTelem.h"
#include "telematic/LibFornituraRegistrata.h"
#include "telematic/LibProdottoInvio.h"
#include "telematic/LibRegistroTelematico.h"
#include "telematic/LibSendora.h"
#include "telematic/LibTelemBuffer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

namespace {

// This name goes first on the class path and is also the key under which the digest is looked up,
// so it must match the name recorded in "impronte" exactly.
const QString SuppTelem = QStringLiteral("SuppTelem.jar");
// Java's options: the heap the modules need.
const QStringList OpzioniJava{QStringLiteral("-Xms30M"), QStringLiteral("-Xmx800M")};
constexpr int IntervalloAttesaMs = 200;

void ErroreControlli(const QStringList& Righe, const QString& Dettagli = {}) {
    if (Dettagli.isEmpty())
        ViewMessaggio(Righe, QStringLiteral("Errore"), mtError);
    else
        ViewMessaggioDettagli(Righe, Dettagli, mtError);
}

// A class name as Java writes it: anything else (an option, a path) would change what Java does.
bool NomeClasseValido(const QString& Classe) {
    // The whole text must be identifiers joined by dots: "it.prova.Main" matches, while an empty
    // text, "-version" and "a/b" do not. Being static, the expression is built once.
    static const QRegularExpression Forma(
        QStringLiteral("^[A-Za-z_$][A-Za-z0-9_$]*(\\.[A-Za-z_$][A-Za-z0-9_$]*)*$"));
    return Forma.match(Classe).hasMatch();
}

// "a.jar=<hex>;b.jar=<hex>" by name.
QHash<QString, QString> LeggiImpronte(const QString& Testo) {
    QHash<QString, QString> Impronte;
    // Skipping empty parts tolerates a trailing semicolon. An entry without a name or without "="
    // is dropped, and a name given twice keeps its last digest.
    for (const QString& v : Testo.split(u';', Qt::SkipEmptyParts)) {
        const qsizetype Uguale = v.indexOf(u'=');
        if (Uguale > 0)
            Impronte.insert(v.left(Uguale).trimmed(), v.mid(Uguale + 1).trimmed());
    }
    return Impronte;
}

// SuppTelem.jar's digest when the code's row does not record it: the row that installed it.
QString ImprontaSuppTelem() {
    const QString Tabella = GetNomeTabellaDaIdRes(IdResControlliTelematici, 0);
    if (Tabella.isEmpty())
        return {};
    // The LIKE only narrows the rows down. The text is parsed again below because the name could
    // also be the tail of a longer jar name, and the first row with a non-empty digest under the
    // exact name is used.
    const TQueryAperta q(EseguiQuery(QStringLiteral("select impronte ") + SQLFrom(Tabella) +
                                     SQLWhere(SQLLike(QStringLiteral("impronte"), 1, SuppTelem + u'='))));
    if (!q)
        return {};
    for (q->First(); !q->Eof(); q->Next())
        if (const QString h = LeggiImpronte(TestoValore(GetValoreCampo(q, QStringLiteral("impronte"), QString())))
                                  .value(SuppTelem);
            !h.isEmpty())
            return h;
    return {};
}

// The class path's jars (absolute), each checked against its recorded digest; empty, after saying
// which jar and why, when one is missing, unrecorded or different.
QStringList ClassPathVerificato(const TProgrammaControllo& p) {
    const QString Cartella = CartellaControlliTelematici();
    QHash<QString, QString> Impronte = LeggiImpronte(p.Impronte);
    // A digest in the code's own row takes precedence. The fallback may insert an empty one, which
    // the loop below then reports as not recorded.
    if (!Impronte.contains(SuppTelem))
        Impronte.insert(SuppTelem, ImprontaSuppTelem());
    QStringList Jar{SuppTelem};
    Jar << NomiJar(p.NomeJar);
    QStringList Percorsi;
    for (const QString& j : std::as_const(Jar)) {
        const QString Percorso = Cartella + j;
        QString Difetto;
        // The name is tested before the file is touched, so that it stays inside the folder. A
        // colon is refused because the paths are later joined with colons, and "a:b.jar" would
        // become two class path entries.
        if (!IsNomeFileSemplice(j) || j.contains(u':'))
            Difetto = QStringLiteral("nome del file non valido");
        else if (!QFileInfo(Percorso).isFile())
            Difetto = QStringLiteral("file mancante");
        else if (Impronte.value(j).isEmpty())
            Difetto = QStringLiteral("impronta SHA-256 non registrata all'installazione");
        else if (!VerificaSHA256File(Percorso, Impronte.value(j)))
            Difetto = QStringLiteral("impronta SHA-256 diversa da quella registrata all'installazione");
        if (!Difetto.isEmpty()) {
            ErroreControlli(
                {QStringLiteral("Controllo telematico non eseguito: il modulo di controllo non è integro."),
                 QStringLiteral("File: ") + Percorso, Difetto,
                 QStringLiteral("Aggiornare i controlli telematici.")});
            // One faulty jar empties the whole list, even when earlier ones passed, so the caller
            // cannot start Java on part of the class path.
            return {};
        }
        Percorsi << Percorso;
    }
    return Percorsi;
}

// Single quotes keep the shell from interpreting spaces, "$" and the like. A quote inside the word
// has to close the string, add an escaped quote and reopen it: l'uno becomes 'l'\''uno'.
QString VirgolettaShell(const QString& Parola) {
    QString q = Parola;
    q.replace(u'\'', QStringLiteral("'\\''"));
    return u'\'' + q + u'\'';
}

// One Java run as a wait: each attempt looks whether the process has ended; the time limit and
// the user's "Interrompi" end it.
class TEsecuzioneJava : public TTentativi {
public:
    // These outcomes share a switch with TTentativi::RisultatoOttenuto in EseguiJava, so their
    // values must stay different from it.
    static constexpr int RisultatoTempoScaduto = 4;
    static constexpr int RisultatoNonAvviato = 5;

    TEsecuzioneJava(const QString& Programma, const QStringList& Argomenti, const QString& Cartella)
        : TTentativi(QStringLiteral("EsecuzioneControlli"), QStringLiteral("Eseguo controllo"), IntervalloAttesaMs) {
        Didascalia = QStringLiteral("Eseguo controllo");
        FProcesso.setProgram(Programma);
        FProcesso.setArguments(Argomenti);
        FProcesso.setWorkingDirectory(Cartella);
        // Standard output is thrown away; the error output stays readable, and Messaggi takes its
        // text from there.
        FProcesso.setStandardOutputFile(QProcess::nullDevice());
        FInizio = Adesso();
        // A setting of zero or less counts as one minute, and 10 gives 600000 ms. The conversion
        // to qint64 comes before the multiplications, since an int would overflow from about 35800
        // minutes on.
        FLimiteMs = qint64(std::max(1, ImpostazioniControlliTelematici().TempoMassimoControlli)) * 60 * 1000;
    }
    // Whatever way the wait ended, a process still running is stopped before its QProcess member
    // is destroyed.
    ~TEsecuzioneJava() override { Ferma(); }

    // Starts the process and waits for its end; the wait's outcome.
    int Esegui() {
        FProcesso.start();
        // A program that cannot be launched is told apart here, before any wait window is needed,
        // and EseguiJava then shows the system's own error text.
        if (!FProcesso.waitForStarted(30000))
            return RisultatoNonAvviato;
        return Risponditore().EseguiAttesa(*this);
    }
    const QProcess& Processo() const { return FProcesso; }
    // The end of what the module wrote to its error output.
    QString Messaggi() { return QString::fromLocal8Bit(FProcesso.readAllStandardError().right(4000)); }

    std::unique_ptr<QDialog> CreaFinestra() override { return std::make_unique<TTentativiForm>(*this); }

protected:
    bool Riprova() override {
        // The end of the process is tested before the time limit, so a run that finishes just at
        // the limit still counts as finished. The 50 ms wait also lets QProcess notice the end
        // when no event loop does it.
        if (FProcesso.state() == QProcess::NotRunning || FProcesso.waitForFinished(50))
            return true;
        // The process is stopped first and the wait concluded after, with an outcome of its own,
        // so the message can name the time limit rather than an interruption by the user.
        if (FInizio.msecsTo(Adesso()) > FLimiteMs) {
            Ferma();
            Concludi(RisultatoTempoScaduto);
        }
        return false;
    }
    // Closing the wait is always allowed, but it takes the process with it: otherwise Java would
    // go on writing outputs that nobody is waiting for.
    bool ConsentiChiusura(int) override {
        Ferma();
        return true;
    }

private:
    void Ferma() {
        if (FProcesso.state() != QProcess::NotRunning) {
            // kill gives Java no chance to tidy up, so its outputs may be incomplete. The wait
            // that follows, five seconds at most, lets the process really end before the object
            // goes away.
            FProcesso.kill();
            FProcesso.waitForFinished(5000);
        }
    }

    QProcess FProcesso;
    QDateTime FInizio;
    qint64 FLimiteMs = 0;
};

// Runs one command; its exit code, or nothing after saying why it did not end by itself.
std::optional<int> EseguiJava(const QStringList& Comando, const QString& Cartella) {
    // The first word is the program and the others are passed as separate arguments with no shell
    // between, so paths with spaces need no quoting here.
    TEsecuzioneJava e(Comando.first(), Comando.mid(1), Cartella);
    const int Esito = e.Esegui();
    const QString Riga = QStringLiteral("Comando: ") + Comando.join(u' ');
    switch (Esito) {
    case TTentativi::RisultatoOttenuto:
        // An exit code has a meaning only after a normal exit; a crash is reported with the last
        // error output instead. A non-zero code is still returned, because the caller judges it by
        // the files written.
        if (e.Processo().exitStatus() == QProcess::NormalExit)
            return e.Processo().exitCode();
        ErroreControlli({QStringLiteral("Il programma di controllo si è interrotto in modo anomalo."), Riga},
                        e.Messaggi());
        return std::nullopt;
    case TEsecuzioneJava::RisultatoNonAvviato:
        ErroreControlli({QStringLiteral("Impossibile eseguire il programma"), Comando.first(),
                         e.Processo().errorString()});
        return std::nullopt;
    case TEsecuzioneJava::RisultatoTempoScaduto:
        ErroreControlli({QStringLiteral("Il programma di controllo non è terminato entro ") +
                             QString::number(ImpostazioniControlliTelematici().TempoMassimoControlli) +
                             QStringLiteral(" minuti ed è stato fermato."),
                         Riga, QStringLiteral("Impostazione: TempoMassimoControlli")});
        return std::nullopt;
    // What remains is a wait closed without a result, as when the user interrupts it: a warning,
    // not an error.
    default:
        ViewMessaggio({QStringLiteral("Controllo telematico interrotto.")}, QStringLiteral("Attenzione"), mtWarning);
        return std::nullopt;
    }
}

// The report's lines (byte-order mark or Windows-1252); nothing when it cannot be read.
std::optional<QStringList> RigheReport(const QString& NomeReport) {
    QFile f(NomeReport);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    QString Testo = TestoDaByte(f.readAll());
    // Dropping the carriage returns first makes CR LF and LF reports split alike. A report that is
    // empty or holds nothing but line ends then loses all its lines and counts as unreadable.
    Testo.remove(u'\r');
    QStringList Righe = Testo.split(u'\n');
    while (!Righe.isEmpty() && Righe.last().isEmpty())
        Righe.removeLast();
    if (Righe.isEmpty())
        return std::nullopt;
    return Righe;
}

// Only the last extension is cut: "prova.1.txt" gives "prova.1" in the temporary folder. The
// folder is joined without a separator, so its setting must end with one. Supplies with the same
// base name share their outputs.
QString NomeSenzaEstensione(const QString& NomeFile) {
    return PrgConf.Dirs.TelematiciTemp + QFileInfo(NomeFile).completeBaseName();
}

// The run's old outputs, which a failed run would leave to be read as its own.
bool EliminaUscite(const QString& Nome) {
    for (const char* e : {".DGN", ".DCM", ".WRI", "_LogSchema.xml"}) {
        const QString f = Nome + QLatin1String(e);
        // A missing file is fine; one that exists and cannot be removed stops the check, because
        // its content could be taken for the new run's.
        if (QFileInfo::exists(f) && !QFile::remove(f)) {
            ErroreControlli({QStringLiteral("Controllo telematico non eseguito:"),
                             QStringLiteral("impossibile eliminare il file del controllo precedente ") + f});
            return false;
        }
    }
    return true;
}

// For these two models the minimum number of records is not required, and the schema log and the
// checked XML file are opened for the user.
bool ModelloXml() {
    return PrgConf.AppInfo.Sigla == QLatin1String("730") || PrgConf.AppInfo.Sigla == QLatin1String("IRP");
}

} // namespace

bool LetturaProgrammaControllo(const QString& CodiceFornitura, TProgrammaControllo& Programma) {
    // The result is cleared first, so a false answer leaves no data of an earlier code in it.
    Programma = {};
    const QString Tabella = GetNomeTabellaDaIdRes(IdResControlliTelematici, 0);
    if (Tabella.isEmpty() || !UniDB || !UniDB->EsisteTabella(Tabella, false))
        return false;
    const TQueryAperta q(EseguiQuery(QStringLiteral("select * ") + SQLFrom(Tabella) +
                                     SQLWhere(SQLConfrontoStr(QStringLiteral("key1"), 0, CodiceFornitura))));
    // Exactly one row is accepted: with none there is no module, and with two it would be unclear
    // which jars and classes belong to the code.
    if (!q || q->RecordCount() != 1)
        return false;
    q->First();
    const auto Testo = [&](const char* Campo) {
        return TestoValore(GetValoreCampo(q, QString::fromLatin1(Campo), QString())).trimmed();
    };
    // The values are assigned by position, so their order must follow the order of the fields in
    // TProgrammaControllo.
    Programma = {Testo("nomejar"), Testo("classecontrollo"), Testo("classevisualizza"), Testo("impronte")};
    return true;
}

bool ControlliTelematiciAttivi() {
    return PrgConf.Impostazioni.Globale.ControlloTelematico;
}

QString ProgrammaJava() {
    const auto Eseguibile = [](const QString& f) {
        const QFileInfo i(f);
        return i.isFile() && i.isExecutable() ? i.absoluteFilePath() : QString();
    };
    const QString Impostato = ImpostazioniControlliTelematici().PercorsoJava.trimmed();
    // A path set by the user is final: when it is not an executable file the answer is empty, and
    // neither JAVA_HOME nor GetPathJava is tried. A folder is searched for "java" directly inside
    // it, so it has to be the bin folder.
    if (!Impostato.isEmpty())
        return QFileInfo(Impostato).isDir() ? Eseguibile(QDir(Impostato).filePath(QStringLiteral("java")))
                                            : Eseguibile(Impostato);
    // An unusable JAVA_HOME, by contrast, does not end the search, which goes on to GetPathJava.
    if (const QString Home = QProcessEnvironment::systemEnvironment().value(QStringLiteral("JAVA_HOME"));
        !Home.isEmpty())
        if (const QString j = Eseguibile(QDir(Home).filePath(QStringLiteral("bin/java"))); !j.isEmpty())
            return j;
    const QString Cartella = GetPathJava();
    return Cartella.isEmpty() ? QString() : Eseguibile(Cartella + QStringLiteral("java"));
}

// The script holds the same commands that EseguiJava starts directly, one quoted line each, and
// can repeat the check by hand. The check itself does not run it.
bool ScriviEseguiBat(const QString& Cartella, const QList<QStringList>& Comandi) {
    QByteArray Testo("#!/bin/sh\n");
    for (const QStringList& c : Comandi) {
        QStringList Parole;
        for (const QString& p : c)
            Parole << VirgolettaShell(p);
        Testo += Parole.join(u' ').toUtf8() + '\n';
    }
    const QString Nome = QDir(Cartella).filePath(QStringLiteral("ESEGUI.sh"));
    try {
        TFileIntero f(Nome, TFileIntero::Sostituisce);
        f.Scrivi(Testo);
        f.Concludi();
    } catch (const Exception& e) {
        ViewMessaggio({e.Message()}, QStringLiteral("Attenzione"), mtWarning);
        return false;
    }
    // The permission is set once the file has its final name, and for the owner alone.
    if (!QFile::setPermissions(Nome,
                               QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)) {
        ViewMessaggio({QStringLiteral("Impossibile rendere eseguibile il file ") + Nome},
                      QStringLiteral("Attenzione"), mtWarning);
        return false;
    }
    return true;
}

int EsitoControlliGenerico(const QString& NomeReport) {
    const auto Righe = RigheReport(NomeReport);
    if (!Righe)
        return -1;
    bool ConEsito = false;
    for (const QString& r : *Righe) {
        const QString Minuscola = r.toLower();
        // One line reporting errors settles the verdict at once, whatever the other lines say. The
        // comparison is in lower case but needs the exact spacing around the colon.
        if (Minuscola.contains(QLatin1String("esito dei controlli : rilevati errori")))
            return 0;
        ConEsito = ConEsito || Minuscola.contains(QLatin1String("esito dei controlli"));
    }
    // A report cut short says nothing of the supply: no verdict.
    return ConEsito ? 1 : -1;
}

int EsitoControlliF24(const QString& NomeReport) {
    const auto Righe = RigheReport(NomeReport);
    if (!Righe)
        return -1;
    const auto Contiene = [](const QString& r, const char* t) {
        return r.contains(QLatin1String(t), Qt::CaseInsensitive);
    };
    for (const QString& r : *Righe) {
        // The count is read from the two characters at index 38, where " 0" means none: " 3" on a
        // line of rejected items gives 0 as verdict. A line too short to reach that column does
        // not count as zero.
        const bool Zero = r.mid(38, 2) == QLatin1String(" 0");
        if ((Contiene(r, "scartate per errori bloccanti:") || Contiene(r, "scartate per non rispondenza")) && !Zero)
            return 0;
        // Here zero is the bad sign: a report that processed no declaration has accepted nothing.
        if (Contiene(r, "Totale dichiarazioni elaborate") && Zero)
            return 0;
        if (Contiene(r, "MOTIVI DI SCARTO") || Contiene(r, "errori bloccanti.") || Contiene(r, "Messaggio di errore:"))
            return 0;
    }
    return 1;
}

// The F24 report has its own wording and needs its own reading. The PDF is made from any non-empty
// report, whatever the verdict, so a rejected supply can be read too; a missing file has size 0
// and is skipped.
int EsitoControlli(const QString& NomeReport, const QString& CodiceFornitura) {
    const int Esito = CodiceFornitura == QLatin1String("F24A0") ? EsitoControlliF24(NomeReport)
                                                                  : EsitoControlliGenerico(NomeReport);
    if (QFileInfo(NomeReport).size() > 0)
        ConvertTextFileToPDF(NomeReport, QDir(PrgConf.Dirs.Temp).filePath(QStringLiteral("Controlli.PDF")), 11, false,
                             true, false);
    return Esito;
}

int EseguiControlliTelematici(const QString& NomeFile, const QString& CodiceFornitura) {
    // With the check switched off the answer is 1, as for a passed supply, and no Java is needed.
    // The caller has to tell the two cases apart when it calls FileControllatoProntoInvio.
    if (!ControlliTelematiciAttivi())
        return 1;
    if (NomeFile.isEmpty())
        return 0;
    const QFileInfo File(NomeFile);
    // The division counts whole records: a header and a trailer alone give 2, so there is nothing
    // to check and the answer is 0 without a message. XML files are not made of such records and
    // are exempt.
    if (File.size() / LunghezzaRecord <= 2 && !ModelloXml() && File.suffix() != QLatin1String("XML"))
        return 0;
    const QString Java = ProgrammaJava();
    if (Java.isEmpty()) {
        ErroreControlli(
            {QStringLiteral("Controllo telematico non eseguito: Java non trovato."),
             QStringLiteral("Indicare il programma Java nell'impostazione \"PercorsoJava\" (Impostazioni - "
                            "Generale), oppure impostare JAVA_HOME.")});
        return -1;
    }
    TProgrammaControllo p;
    if (!LetturaProgrammaControllo(CodiceFornitura, p)) {
        ViewMessaggio(QStringList{QStringLiteral("Programma di controllo non trovato"), QStringLiteral("Versione 2025"),
                                  QStringLiteral("Nessun modulo di controllo installato per la fornitura ") +
                                      CodiceFornitura + u'.'} +
                          RigheComeOttenereControlli(),
                      QStringLiteral("Attenzione"), mtWarning);
        return -1;
    }
    // Both names are tested before either process starts, since each stands on the command line
    // where Java would read a leading "-" as an option.
    if (!NomeClasseValido(p.ClasseControllo) || !NomeClasseValido(p.ClasseVisualizza)) {
        ErroreControlli(
            {QStringLiteral("Controllo telematico non eseguito: classe del modulo di controllo non valida."),
             QStringLiteral("Codice fornitura: ") + CodiceFornitura});
        return -1;
    }
    const QStringList Jar = ClassPathVerificato(p);
    if (Jar.isEmpty())
        return -1;
    const QString Nome = NomeSenzaEstensione(NomeFile);
    // The modules write their outputs into the folder of files not yet checked, which the messages
    // name: made here when the settings moved it since the start.
    if (!QDir().mkpath(PrgConf.Dirs.TelematiciTemp)) {
        ErroreControlli({QStringLiteral("Controllo telematico non eseguito: impossibile creare la cartella"),
                         PrgConf.Dirs.TelematiciTemp});
        return -1;
    }
    // This must come before the first run: the test on the .DGN below takes its existence as proof
    // that this run wrote it.
    if (!EliminaUscite(Nome))
        return -1;
    const QString ClassPath = Jar.join(u':');
    const QString Cartella = CartellaControlliTelematici();
    const QStringList Controllo = QStringList{Java} + OpzioniJava +
                                  QStringList{QStringLiteral("-cp"), ClassPath, p.ClasseControllo,
                                              File.absoluteFilePath(), Nome + QStringLiteral(".DGN"),
                                              Nome + QStringLiteral(".DCM")};
    const QStringList Report = QStringList{Java} + OpzioniJava +
                               QStringList{QStringLiteral("-cp"), ClassPath, p.ClasseVisualizza,
                                           Nome + QStringLiteral(".DGN")};
    // The answer is ignored on purpose of the flow: a script that could not be written gives a
    // warning, and the check goes on without it.
    ScriviEseguiBat(Cartella, {Controllo, Report});

    const std::optional<int> UscitaControllo = EseguiJava(Controllo, Cartella);
    if (!UscitaControllo)
        return -1;
    // A non-zero code alone is not fatal, because the module may still have written a diagnostic
    // worth reading. A zero code without a .DGN is caught later, when the report is missing.
    if (*UscitaControllo != 0 && !QFileInfo::exists(Nome + QStringLiteral(".DGN"))) {
        ErroreControlli({QStringLiteral("Il programma di controllo è terminato con il codice ") +
                             QString::number(*UscitaControllo) +
                             QStringLiteral(" senza scrivere il diagnostico."),
                         QStringLiteral("Nome File: ") + File.fileName()});
        return -1;
    }
    const std::optional<int> UscitaReport = EseguiJava(Report, Cartella);
    if (!UscitaReport)
        return -1;
    const QString Wri = Nome + QStringLiteral(".WRI");
    // A report program may end with a non-zero code and still write its report: the report's
    // verdict is what counts.
    if (!QFileInfo::exists(Wri)) {
        QStringList Righe{QStringLiteral("File diagnostico non trovato"),
                          QStringLiteral("Nome File: ") + QFileInfo(Nome).fileName() + QStringLiteral(".WRI"),
                          QString(),
                          QStringLiteral("Il file è stato generato nella cartella:"),
                          PrgConf.Dirs.TelematiciTemp,
                          QString(),
                          QStringLiteral("Per accedere alla cartella in modo veloce andare sul menu"),
                          QStringLiteral("Telematici - Apri cartella \"file NON controllati\"")};
        if (*UscitaReport != 0)
            Righe.prepend(QStringLiteral("Il programma di visualizzazione è terminato con il codice ") +
                          QString::number(*UscitaReport) + u'.');
        ErroreControlli(Righe);
        return -1;
    }
    const int Esito = EsitoControlli(Wri, CodiceFornitura);
    // A report without a verdict is explained here, and the negative value still goes back to the
    // caller at the end, after the schema log has been opened.
    if (Esito < 0) {
        QStringList Righe{QStringLiteral("Il report dei controlli non riporta l'esito dei controlli."),
                          QStringLiteral("Nome File: ") + Wri};
        if (*UscitaReport != 0)
            Righe << QStringLiteral("Il programma di visualizzazione è terminato con il codice ") +
                         QString::number(*UscitaReport) + u'.';
        ErroreControlli(Righe);
    }
    if (ModelloXml() && QFileInfo::exists(Nome + QStringLiteral("_LogSchema.xml")))
        ApriDocumentoSalvato(Nome + QStringLiteral("_LogSchema.xml"));
    return Esito;
}

namespace {

// A checked file copied whole into its folder (made when missing), in place of an older one only
// once the copy is complete; the cause when it was not.
QString CopiaFileControllato(const QString& Da, const QString& A) {
    // The target folder is derived from the full target name, so the same function serves both the
    // checked files and Desktop Telematico's own folder.
    const QString Cartella = QFileInfo(A).path();
    if (!QDir().mkpath(Cartella))
        return QStringLiteral("Impossibile creare la cartella ") + Cartella;
    // The exception is turned into a text because both callers show the cause in a message of
    // their own; an empty text means success.
    try {
        CopiaFileIntero(Da, A, TFileIntero::Sostituisce);
    } catch (const Exception& e) {
        return e.Message();
    }
    return {};
}

} // namespace

bool FileControllatoProntoInvio(const QString& NomeFile, bool Controllato) {
    if (NomeFile.isEmpty())
        return false;
    // The file keeps its name and changes only its folder; the folder setting must end with a
    // separator, as nothing is inserted between the two.
    const QString Destinazione = PrgConf.Dirs.Telematici + QFileInfo(NomeFile).fileName();
    // Copied whole first, in place of an older checked file the user agreed to replace: the
    // original goes only when the checked copy is in place.
    if (const QString Causa = SpostaFornituraControllata(NomeFile, Destinazione, Controllato,
                                                         [&] { return CopiaFileControllato(NomeFile, Destinazione); });
        !Causa.isEmpty()) {
        ErroreControlli(
            {QStringLiteral("Impossibile spostare il file ") + (Controllato ? QStringLiteral("controllato ") : QString()) +
                 QStringLiteral("nella cartella dei file controllati:"),
             Destinazione, Causa, QStringLiteral("Il file resta in: ") + NomeFile});
        return false;
    }
    if (ModelloXml() && QFileInfo(Destinazione).suffix().toUpper() == QLatin1String("XML"))
        ApriDocumentoSalvato(Destinazione);
    // Where no check ran (the check is switched off) the file is not called checked.
    const QString Pronto = Controllato
                               ? QStringLiteral("Il file elaborato è stato controllato ed è pronto per l'invio")
                               : QStringLiteral("Il file elaborato è pronto per l'invio e non è stato controllato "
                                                "(\"Controllo telematico\" è disattivato)");
    if (!GetPathSendora().isEmpty()) {
        // The buttons are told apart by position: mbYes carries the label for Desktop Telematico
        // and mbNo the one for Sendora. Any other answer sends nothing, yet the result is still
        // true because the file is already in place.
        const int r = ViewQueryMessaggioRigheEtichette(
            {Pronto + QStringLiteral(". Utilizzare Desktop Telematico o Velmor Sendora? ")},
            QStringLiteral("Attenzione"), mtConfirmation, {mbYes, mbNo}, mbYes,
            {QStringLiteral("Desktop Telematico"), QStringLiteral("Velmor Sendora")});
        if (r == mrYes)
            InviaConDesktopTelematico(NomeFile);
        else if (r == mrNo)
            InviaConSendora(Destinazione);
        return true;
    }
    // Without Sendora the only choice is whether to start Desktop Telematico. The original name
    // can be passed even after the move, because only its base name is used to find the .DCM.
    if (ViewQueryMessaggioRighe({Pronto + u'!',
                                 QStringLiteral("rispondendo SI sarà avviato Desktop telematico per l'invio ")},
                                QStringLiteral("Attenzione"), mtConfirmation, {mbYes, mbNo}, mbYes) == mrYes)
        InviaConDesktopTelematico(NomeFile);
    return true;
}

void InviaConDesktopTelematico(const QString& NomeFile) {
    QString Utente, Percorso;
    // Without a Desktop Telematico path the function ends here, before looking for any file.
    if (!GetPathDaDesktopTelematico(Utente, Percorso) || Percorso.isEmpty())
        return;
    const QString Nome = NomeSenzaEstensione(NomeFile);
    // The check asks for ".DCM" in capitals, but the lower-case name is tried first; on a file
    // system that distinguishes case these are two different files. The copy is given the
    // lower-case extension in either case.
    QString Origine = Nome + QStringLiteral(".dcm");
    if (!QFileInfo::exists(Origine))
        Origine = Nome + QStringLiteral(".DCM");
    const QString Cartella = QDir(Percorso).filePath(QStringLiteral("entratel/documenti/controllati"));
    const QString Destinazione = QDir(Cartella).filePath(QFileInfo(Nome).fileName() + QStringLiteral(".dcm"));
    if (!QFileInfo::exists(Origine)) {
        ErroreControlli({QStringLiteral("File controllato non trovato: ") + Origine});
        return;
    }
    // The program is started only after the copy has succeeded, so that it finds the complete file
    // in its folder of checked documents.
    if (const QString Causa = CopiaFileControllato(Origine, Destinazione); !Causa.isEmpty()) {
        ErroreControlli({QStringLiteral("Impossibile copiare il file controllato per Desktop Telematico:"),
                         Destinazione, Causa});
        return;
    }
    AvviaDesktopTelematico();
}

void InviaConSendora(const QString& NomeFile) {
    // The installation is tested again because this function can be called without going through
    // FileControllatoProntoInvio, which asks about Sendora only when it has a path.
    if (GetPathSendora().isEmpty()) {
        ViewMessaggio({QStringLiteral("Sendora non trovato o non installato correttamente.")},
                      QStringLiteral("Informazione"), mtInformation);
        return;
    }
    // Only the file name is passed on, without its folder.
    InviaInSendora(QFileInfo(NomeFile).fileName());
}
