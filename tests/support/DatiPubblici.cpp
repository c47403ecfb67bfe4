/*
 * Gives the path of the sample data sets and builds the Italian text, naming the folder searched
 * and the environment variable that selects another, with which a test explains why it was
 * skipped.
 */
#include "tests/support/DatiPubblici.h"

#include "tests/support/PercorsiBuild.h"
#include "tests/support/TestSupport.h"

QString CampioneDatiPubblici() {
    return PercorsoDatiTest(QStringLiteral("dati-pubblici"));
}

std::string DatiPubbliciNonTrovati(const QString& Cartella) {
    // Without a folder the build looked beside the project first.
    const QString cercata = Cartella.isEmpty() ? CartellaSorgenti() + QStringLiteral("/../shared/data") : Cartella;
    const QString motivo = QStringLiteral("dati pubblici completi non trovati in ") + cercata +
                           QStringLiteral(" (la variabile d'ambiente ZOV_DATI_PUBBLICI indica un'altra cartella)");
    return motivo.toStdString();
}
