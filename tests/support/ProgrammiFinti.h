#pragma once

// Stand-ins for desktop commands (lp, xdg-email): executable scripts in a folder of their own that
// append their argument vector to a log and end with the status the test chose. While the object
// lives that folder is the whole search path, so a command the test did not make is missing.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class TProgrammiFinti {
public:
    TProgrammiFinti();
    ~TProgrammiFinti();
    // A command of that name that logs its run and exits with Esito; with Rifiuta, it exits 1
    // instead when its last argument contains that text.
    void Crea(const QString& Nome, int Esito = 0, const QString& Rifiuta = {});
    // The argument vectors of the command's runs, in order, its own name left out.
    QList<QStringList> Esecuzioni(const QString& Nome) const;

private:
    QTemporaryDir FCartella;
    QByteArray FPath;
};
