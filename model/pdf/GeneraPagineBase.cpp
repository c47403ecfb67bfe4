// The build step that turns a layout of our base pages into the base PDF and its coordinates:
//   zov_pagine_base <layout> <pdf> <ini>
// It runs offscreen at build time; the files it writes ship with the model.

#include "framework/LibPagineBase.h"

#include <QGuiApplication>
#include <cstdio>

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    const QStringList a = QCoreApplication::arguments();
    if (a.size() != 4) {
        std::fprintf(stderr, "uso: zov_pagine_base <layout> <pdf> <ini>\n");
        return 2;
    }
    QString Errore;
    if (!GeneraPaginaBase(a[1], a[2], a[3], Errore)) {
        std::fprintf(stderr, "%s\n", Errore.toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
