#include "tests/support/TestSupport.h"

#include <QCryptographicHash>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <utility>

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

int AttendiChiusura(QDialog& Finestra, int Millisecondi) {
    int risultato = -1;
    const QMetaObject::Connection c =
        QObject::connect(&Finestra, &QDialog::finished, [&](int Risultato) { risultato = Risultato; });
    AttendiSegnale(&Finestra, &QDialog::finished, Millisecondi);
    QObject::disconnect(c);
    return risultato;
}

QByteArray Sha256(const QByteArray& Dati) {
    return QCryptographicHash::hash(Dati, QCryptographicHash::Sha256).toHex();
}

TAperture::TAperture(QString Schema) : FSchema(std::move(Schema)) {
    QDesktopServices::setUrlHandler(FSchema, this, "Apri");
}

TAperture::~TAperture() {
    QDesktopServices::unsetUrlHandler(FSchema);
}

void TAperture::Apri(const QUrl& Url) {
    Percorsi << Url.toLocalFile();
    Indirizzi << Url;
}
