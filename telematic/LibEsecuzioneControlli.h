#pragma once

// The revenue agency's control modules run on a freshly written supply: the Java check class
// writes the diagnostic (<name>.DGN) and the checked supply (<name>.DCM), the report class turns
// the diagnostic into a readable report (<name>.WRI), whose text gives the verdict. A clean supply
// is then moved to the folder of checked files and offered for sending.
//
// The modules are downloaded code: no jar of the class path runs unless its SHA-256 is the one
// recorded when it was installed (column "impronte" of the control table). Java starts from an
// argument vector, never a shell, in the control folder, with the run's old outputs deleted first,
// its exit codes read, a time limit and the user's "Interrompi". "ESEGUI.sh" beside the jars holds
// the same two commands, so that the user may repeat the run by hand; the program never runs it.

#include <QString>
#include <QStringList>

// The row of a supply code in the control table.
struct TProgrammaControllo {
    QString NomeJar;          // "a.jar" or "a.jar;b.jar"
    QString ClasseControllo;  // checks a supply
    QString ClasseVisualizza; // turns the diagnostic into the report
    QString Impronte;         // "a.jar=<sha-256>;b.jar=<sha-256>"
};

// The code's row when the table has exactly one; false otherwise (or when it cannot be read).
bool LetturaProgrammaControllo(const QString& CodiceFornitura, TProgrammaControllo& Programma);

// The control setting: off, a supply counts as passed without any check.
bool ControlliTelematiciAttivi();
// The Java program: the setting PercorsoJava (the program, or a folder holding "java"), else
// $JAVA_HOME/bin/java, else "java" on the search path; empty when none can be run.
QString ProgrammaJava();

// "ESEGUI.sh" in Cartella: the commands, every word quoted, mode 0700; false when it cannot be
// written.
bool ScriviEseguiBat(const QString& Cartella, const QList<QStringList>& Comandi);

// The verdict of a report: 1 no errors, 0 errors, -1 no verdict (a report without its outcome
// line, an empty or unreadable one). The supply code "F24A0" reads the F24 report's lines.
int EsitoControlli(const QString& NomeReport, const QString& CodiceFornitura);
int EsitoControlliGenerico(const QString& NomeReport);
int EsitoControlliF24(const QString& NomeReport);

// Runs the control modules on NomeFile: 1 passed (or controls switched off), 0 errors found or
// nothing to check (at most records A and Z), -1 when the control did not run or gave no verdict
// (said why). The clean report is shown as "Controlli.PDF" in the temporary folder.
int EseguiControlliTelematici(const QString& NomeFile, const QString& CodiceFornitura);

// The checked supply moved into the folder of checked files (its register row "CONTROLLATO" when
// Controllato; a supply that passed without a check stays "DA CONTROLLARE"), then offered for
// sending. A supply that cannot be moved stays where it is and nothing is recorded (said why);
// false then.
bool FileControllatoProntoInvio(const QString& NomeFile, bool Controllato = true);
// "<name>.dcm" into the chosen Desktop Telematico user's "entratel/documenti/controllati/", then
// the program started.
void InviaConDesktopTelematico(const QString& NomeFile);
// The checked supply handed to the sending product.
void InviaConSendora(const QString& NomeFile);
