/*
 * Gives the tests common ground: the scripted answerer in use, files on disk, and results turned
 * into values that are easy to compare. The functions mostly stand alone; the state that outlasts
 * a call is the remembered answerer and the URL handler a TAperture registers for its lifetime.
 * Failed reads give an empty value, while a failed write marks the test as failed.
 */
#include "tests/support/TestSupport.h"
#include "tests/support/PercorsiBuild.h"

#include <QCryptographicHash>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextList>
#include <gtest/gtest.h>
#include <utility>
#include <zip.h>

TRisponditoreScritto& RisponditoreTest() {
    // The one the test main installed, taken at its first use (before the first test), or the
    // scripted one a test put in its place; a batch run puts an answerer of its own in front of
    // them while it collects the steps' messages.
    static TRisponditoreScritto& Installato = static_cast<TRisponditoreScritto&>(Risponditore());
    // Asked anew at each call, so a scripted answerer put in place later is found; one of another
    // type falls back to the remembered one.
    if (auto* Corrente = dynamic_cast<TRisponditoreScritto*>(&Risponditore()))
        return *Corrente;
    return Installato;
}

TCartellaTest::TCartellaTest() : FDir(QDir::tempPath() + QLatin1String("/zovtest-XXXXXX")) {}

QString TCartellaTest::Percorso(const QString& Nome) const {
    return Nome.isEmpty() ? FDir.path() : FDir.filePath(Nome);
}

QByteArray LeggiFileTest(const QString& NomeFile) {
    QFile f(NomeFile);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces what the file held. A short write counts as a failure too, but the test goes on after
// it.
void ScriviFileTest(const QString& NomeFile, const QByteArray& Dati) {
    QFile f(NomeFile);
    if (!f.open(QIODevice::WriteOnly) || f.write(Dati) != Dati.size())
        ADD_FAILURE() << "file not written: " << NomeFile.toStdString();
}

QString PercorsoDatiTest(const QString& Relativo) {
    return PercorsoSorgenti("/tests/data/") + Relativo;
}

int AttendiChiusura(QDialog& Finestra, int Millisecondi) {
    // Stays -1 when the dialog does not finish in time, distinct from Rejected (0) and Accepted
    // (1).
    int risultato = -1;
    const QMetaObject::Connection c =
        QObject::connect(&Finestra, &QDialog::finished, [&](int Risultato) { risultato = Risultato; });
    AttendiSegnale(&Finestra, &QDialog::finished, Millisecondi);
    // The lambda writes to a local of this function, so it must not outlive the call as the dialog
    // may.
    QObject::disconnect(c);
    return risultato;
}

QStringList RigheLog(const QTextEdit& Testo) {
    QStringList righe;
    for (QTextBlock b = Testo.document()->begin(); b.isValid(); b = b.next()) {
        // The colour must match exactly; others give a blank mark. A green list item "Fatto"
        // becomes "V• Fatto", an uncoloured plain line gets two spaces in front.
        const QColor c = b.charFormat().foreground().color();
        QString segno = c == QColor(0, 128, 0) ? QStringLiteral("V") : c == QColor(Qt::red) ? QStringLiteral("R")
                        : c == QColor(Qt::gray) ? QStringLiteral("G") : QStringLiteral(" ");
        segno += b.textList() ? QStringLiteral("• ") : QStringLiteral(" ");
        righe << segno + b.text();
    }
    return righe;
}

QByteArray VoceZip(const QString& NomeFile, const char* Voce) {
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(NomeFile).constData(), ZIP_RDONLY, &err);
    if (!z)
        return {};
    QByteArray r;
    if (zip_file_t* f = zip_fopen(z, Voce, 0)) {
        char buf[4096];
        zip_int64_t n;
        // Zero is the end and a negative count an error; both stop the loop, so an error keeps the
        // bytes read so far.
        while ((n = zip_fread(f, buf, sizeof buf)) > 0)
            r.append(buf, n);
        zip_fclose(f);
    }
    zip_discard(z);
    return r;
}

QByteArray Sha256(const QByteArray& Dati) {
    return QCryptographicHash::hash(Dati, QCryptographicHash::Sha256).toHex();
}

TAperture::TAperture(QString Schema) : FSchema(std::move(Schema)) {
    // Qt calls the slot by this name at run time, so renaming Apri means changing the string too.
    QDesktopServices::setUrlHandler(FSchema, this, "Apri");
}

TAperture::~TAperture() {
    QDesktopServices::unsetUrlHandler(FSchema);
}

void TAperture::Apri(const QUrl& Url) {
    // Empty for a URL that is not a local file; the whole address is kept in Indirizzi.
    Percorsi << Url.toLocalFile();
    Indirizzi << Url;
}
