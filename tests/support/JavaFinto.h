#pragma once

// A stand-in for the revenue agency's control modules: an executable "java" script in a folder of
// its own that appends its argument vector (each argument followed by NUL, the run by a newline)
// to a log and, by the class it is given and the verdict set in its environment, writes the
// outputs a module would: the check class <name>.DGN and <name>.DCM (a copy of the supply), the
// report class <name>.WRI in Windows-1252. A class whose name contains "Visualizza" is the report
// class. Its jars are small "PK" files whose SHA-256 the test records.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class TJavaFinto {
public:
    // The verdicts: a clean report, a report with errors, the same report from a report class that
    // then exits with status 1, no report at all, exit status 1 without writing anything, a process
    // that never ends by itself.
    enum TEsito { Pulito, Errori, ErroriEsce1, NessunReport, Esce1, SiBlocca };

    TJavaFinto();
    ~TJavaFinto();
    // The program to set as PercorsoJava.
    QString Programma() const;
    // Sets the verdict of the next runs.
    void ImpostaEsito(TEsito Esito);
    // The argument vectors logged so far, one per run, the program's own name left out.
    QList<QStringList> Esecuzioni() const;
    // A jar in the folder: "PK" and the name; its SHA-256 in lower-case hexadecimal.
    static QString CreaJar(const QString& Cartella, const QString& Nome);

private:
    QTemporaryDir FCartella;
};
