#include "app/ServiziSottosistemi.h"
#include "framework/LibCartelle.h"
#include "framework/LibTaskDialogForm.h"
#include "shell/LibRunner.h"
#include "platform/Risponditore.h"
#include "program/Y317Prg.h"

#include <QApplication>
#include <cstdio>

ZOV_VERSIONE_FILE("25.1.0.0");

// The product's program block: the answerer that shows task dialogs (in batch mode one that logs
// what it would have asked and takes the default), the subsystems above the program module in
// its routine table, then the product's start.
int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zov"));
    if (IsModalitaBatch(QCoreApplication::arguments().mid(1)))
        ImpostaRisponditore(CreaRisponditoreBatch(
            [](const QString& Testo) { std::fprintf(stderr, "%s\n", Testo.toLocal8Bit().constData()); }));
    else
        ImpostaRisponditore(CreaRisponditoreTaskDialog());
    RegistraServiziSottosistemi();
    return Start() ? 0 : 1;
}
