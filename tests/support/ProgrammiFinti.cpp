/*
 * Puts shell scripts in place of real commands by pointing PATH at a temporary folder for the
 * object's lifetime. Crea writes a script that logs its arguments with separators, and Esecuzioni
 * splits that log back into one list for each run. PATH belongs to the whole process, so objects
 * that overlap must end in reverse order of creation.
 */
#include "tests/support/ProgrammiFinti.h"

#include <QFile>

TProgrammiFinti::TProgrammiFinti() : FPath(qgetenv("PATH")) {
    qputenv("PATH", FCartella.path().toLocal8Bit());
}

TProgrammiFinti::~TProgrammiFinti() {
    qputenv("PATH", FPath);
}

void TProgrammiFinti::Crea(const QString& Nome, int Esito, const QString& Rifiuta) {
    const QString Script = FCartella.filePath(Nome);
    const QByteArray Log = FCartella.filePath(Nome + QStringLiteral(".log")).toLocal8Bit();
    // Each argument ends with NUL, each run with a record separator (arguments may hold newlines);
    // printf is the shell's own.
    QByteArray Testo = "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\" >> '" + Log +
                       "'; done\nprintf '\\036' >> '" + Log + "'\n";
    // The check follows the logging, so a refused run is recorded too. The quotes in the pattern
    // make a * inside Rifiuta match literally.
    if (!Rifiuta.isEmpty())
        Testo += "for last; do :; done\ncase \"$last\" in *'" + Rifiuta.toLocal8Bit() +
                 "'*) echo rifiutato >&2; exit 1;; esac\n";
    Testo += "exit " + QByteArray::number(Esito) + "\n";
    QFile f(Script);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(Testo);
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QList<QStringList> TProgrammiFinti::Esecuzioni(const QString& Nome) const {
    QFile f(FCartella.filePath(Nome + QStringLiteral(".log")));
    QList<QStringList> r;
    // The script's first run creates the log, so a command never called gives an empty list.
    if (!f.open(QIODevice::ReadOnly))
        return r;
    // Octal 036 is 0x1e. A run with a and b splits into "a", "b" and an empty tail; a run without
    // arguments gives an empty list.
    QList<QByteArray> Corse = f.readAll().split('\x1e');
    Corse.removeLast(); // what follows the last run's end
    for (const QByteArray& Corsa : std::as_const(Corse)) {
        QList<QByteArray> Argomenti = Corsa.split('\0');
        Argomenti.removeLast(); // what follows the last argument's end
        QStringList v;
        for (const QByteArray& a : std::as_const(Argomenti))
            v << QString::fromUtf8(a);
        r << v;
    }
    return r;
}
