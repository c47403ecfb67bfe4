#pragma once

// What the print benchmarks share: the taxpayers' codes, the folder of the pages and of the
// produced files, and the peak memory of the process.

#include "bench/BenchComune.h"

#include <QDir>
#include <QString>
#include <fstream>
#include <string>

// The code of taxpayer i: "CF" and 14 digits.
inline QString Codice(int i) {
    return QStringLiteral("CF%1").arg(i, 14, 10, QLatin1Char('0'));
}

// The folder of the pages and of the produced files, in the run's folder.
inline QString CartellaStampe() {
    static const QString c = [] {
        const QString d = Cartella().filePath(QStringLiteral("temp/"));
        QDir().mkpath(d);
        return d;
    }();
    return c;
}

// The peak resident memory of the process in MB; AzzeraPiccoMemoria starts it anew.
inline double PiccoMemoriaMB() {
    std::ifstream f("/proc/self/status");
    std::string Riga;
    while (std::getline(f, Riga))
        if (Riga.rfind("VmHWM:", 0) == 0)
            return std::stod(Riga.substr(6)) / 1024.0;
    return 0;
}
inline void AzzeraPiccoMemoria() {
    std::ofstream("/proc/self/clear_refs") << "5";
}
