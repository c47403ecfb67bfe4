#include "tests/support/TestSupport.h"

#include <QDir>

TRisponditoreScritto& RisponditoreTest() {
    return static_cast<TRisponditoreScritto&>(Risponditore());
}

TCartellaTest::TCartellaTest() : FDir(QDir::tempPath() + QLatin1String("/zovtest-XXXXXX")) {}

QString TCartellaTest::Percorso(const QString& Nome) const {
    return Nome.isEmpty() ? FDir.path() : FDir.filePath(Nome);
}

QString PercorsoDatiTest(const QString& Relativo) {
    return QStringLiteral(ZOV_SOURCE_DIR "/tests/data/") + Relativo;
}
