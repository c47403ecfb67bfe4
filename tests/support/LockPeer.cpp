// A second workstation for the lock tests: a separate process that takes and releases locks, the
// lock manager's semaphore and the semaphore file when the test tells it to. It reads one command
// per line on standard input and answers each with one line "= <result>" on standard output.
//
// Arguments: server user password database user-name computer-name semaphore-file
// Commands:
//   init                      InitLocks on the database            -> 1 / 0
//   start <kind> <item> <info...>   Start... method, 1000 ms        -> the method's result
//   end <kind> <item>         End... method, 1000 ms                -> 1 / 0
//   sem                       takes the lock manager's semaphore and keeps it -> 1 / 0
//   file                      takes the semaphore file and keeps it -> 1 / 0
//   endfile                   releases the semaphore file           -> 1
// <kind> is key, share, tbl or full; an item "-" stands for an empty one.

#include "database/sessione/LibDB.h"
#include "database/lock/LibLockUtils.h"
#include "framework/LibGlobals.h"
#include "shell/LibSemaforo.h"
#include "platform/Ambiente.h"
#include "platform/Risponditore.h"

#include <QApplication>
#include <QTextStream>
#include <cstdio>
#include <iostream>
#include <string>

namespace {

int Start(const QString& Tipo, const QString& Item, const QString& Info) {
    if (Tipo == QLatin1String("share"))
        return Locks->StartLockShareKey(Item, Info, 1000);
    if (Tipo == QLatin1String("tbl"))
        return Locks->StartLockTabella(Item, Info, 1000);
    if (Tipo == QLatin1String("full"))
        return Locks->StartLockFull(Info, 1000);
    return Locks->StartLockKey(Item, Info, 1000);
}

bool End(const QString& Tipo, const QString& Item) {
    if (Tipo == QLatin1String("share"))
        return Locks->EndLockShareKey(Item, 1000);
    if (Tipo == QLatin1String("tbl"))
        return Locks->EndLockTabella(Item, 1000);
    if (Tipo == QLatin1String("full"))
        return Locks->EndLockFull(1000);
    return Locks->EndLockKey(Item, 1000);
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ImpostaRisponditore(std::make_unique<TRisponditoreScritto>());
    const QStringList a = app.arguments();
    if (a.size() < 8) {
        std::cerr << "argomenti: server utente password database nome-utente computer file-semaforo\n";
        return 2;
    }
    PrgConf.AppInfo.UserName = a[5];
    PrgConf.AppInfo.NomeComputer = a[6];
    PrgConf.AppInfo.Sigla = QStringLiteral("ZOV");
    PrgConf.AppInfo.Titolo = QStringLiteral("Persone Fisiche - 2025");
    PrgConf.FileSemaforo.NomeFile = a[7];
    InterfacciaPronta = true;

    TDBParams parametri;
    parametri.Server = a[1];
    parametri.Username = a[2];
    parametri.Password = a[3];
    parametri.Database = a[4];
    parametri.Authentication = QStringLiteral("auServer");

    std::string riga;
    while (std::getline(std::cin, riga)) {
        const QStringList parti = QString::fromStdString(riga).split(QLatin1Char(' '));
        const QString comando = parti.value(0);
        const QString item = parti.value(2) == QLatin1String("-") ? QString() : parti.value(2);
        const QString info = parti.mid(3).join(QLatin1Char(' '));
        long long risultato = 0;
        if (comando == QLatin1String("init")) {
            UniDB = CreaConnessioneSQLServer(parametri);
            risultato = UniDB && ConnettiDatabase(parametri.Database) && InitLocks(parametri.Database);
        } else if (comando == QLatin1String("start")) {
            risultato = Start(parti.value(1), item, info);
        } else if (comando == QLatin1String("end")) {
            risultato = End(parti.value(1), item);
        } else if (comando == QLatin1String("sem")) {
            risultato = Locks->CreaSemaforo(1000);
        } else if (comando == QLatin1String("file")) {
            risultato = CreaFileSemaforo();
        } else if (comando == QLatin1String("endfile")) {
            ChiudiFileSemaforo();
            risultato = 1;
        } else if (comando == QLatin1String("quit")) {
            break;
        }
        std::cout << "= " << risultato << std::endl;
    }
    return 0;
}
