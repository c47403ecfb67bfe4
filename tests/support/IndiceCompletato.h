#pragma once

// A test bed's index, shared by the test beds and the benchmarks (which do not link the test
// support library): the model's index "ZOV-2025.INF" completed with the entries of a fixture index
// that it does not hold yet (a shipped entry wins).

#include "database/definizioni/LibFileTabelle.h"
#include "platform/IniFile.h"

#include <QString>
#include <memory>

// The model's index completed with the sections of the stored fixture index Indice; nullptr when
// either cannot be read.
inline std::unique_ptr<TIniFile> IndiceCompletato(const QString& Indice) {
    std::unique_ptr<TIniFile> indice = FileTabellaToMemIni(QStringLiteral("ZOV-2025.INF"));
    const std::unique_ptr<TIniFile> fixture = FileTabellaToMemIni(Indice);
    if (!indice || !fixture)
        return nullptr;
    for (const QString& idRes : fixture->ReadSections())
        if (!indice->SectionExists(idRes))
            indice->WriteString(idRes, QStringLiteral("FileRes"), fixture->ReadString(idRes, QStringLiteral("FileRes")));
    return indice;
}
