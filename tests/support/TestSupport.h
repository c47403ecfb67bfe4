#pragma once

#include "platform/Risponditore.h"

#include <QEventLoop>
#include <QList>
#include <QObject>
#include <QString>
#include <QTemporaryDir>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <ostream>

class QDialog;
class QTextEdit;

// Readable failure messages for Qt values.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

// The scripted answerer every test runs with; the test main installs it before the first test.
TRisponditoreScritto& RisponditoreTest();
// What the answerer returns for the first and second button of a question ("&Si", "&No").
inline constexpr int RispostaSi = 100;
inline constexpr int RispostaNo = 101;
// What it returns for a question closed with Esc or the window's close button, without a button.
inline constexpr int RispostaEsc = 0;

// A folder of the test's own, removed at the end of the test.
class TCartellaTest {
public:
    TCartellaTest();
    QString Percorso(const QString& Nome = {}) const;

private:
    QTemporaryDir FDir;
};

// A file's bytes; empty when it cannot be read.
QByteArray LeggiFileTest(const QString& NomeFile);
// Writes the bytes over the file; the test fails when it cannot be written.
void ScriviFileTest(const QString& NomeFile, const QByteArray& Dati);

// Test data shipped in tests/data (and the public data sets beside the project).
QString PercorsoDatiTest(const QString& Relativo);

// The text of one member of a ZIP archive (an XLSX workbook's sheet or strings); empty when the
// archive or the member cannot be read.
QByteArray VoceZip(const QString& NomeFile, const char* Voce);

// SHA-256 of the bytes in lower-case hexadecimal, as update files publish it.
QByteArray Sha256(const QByteArray& Dati);

// Runs the events until the object emits the signal (at most Millisecondi); true when it did.
template <typename TOggetto, typename TSegnale>
bool AttendiSegnale(TOggetto* Oggetto, TSegnale Segnale, int Millisecondi = 20000) {
    QEventLoop ciclo;
    bool arrivato = false;
    QObject::connect(Oggetto, Segnale, &ciclo, [&] {
        arrivato = true;
        ciclo.quit();
    });
    QTimer::singleShot(Millisecondi, &ciclo, &QEventLoop::quit);
    ciclo.exec();
    return arrivato;
}
// Runs the events until the window closes (at most Millisecondi); its result, -1 when it stayed open.
int AttendiChiusura(QDialog& Finestra, int Millisecondi = 20000);

// The lines of a log window's text, each marked by its colour and bullet: "V• " green bulleted,
// "R• " red bulleted, "G• " grey bulleted, "R " red, "G " grey, "  " others.
QStringList RigheLog(const QTextEdit& Testo);

// Takes the place of the desktop for one kind of address (local files unless told) while it lives:
// what the program asked the desktop to open.
class TAperture : public QObject {
    Q_OBJECT
public:
    explicit TAperture(QString Schema = QStringLiteral("file"));
    ~TAperture() override;
    QStringList Percorsi; // local files, as paths
    QList<QUrl> Indirizzi;
public Q_SLOTS:
    void Apri(const QUrl& Url);

private:
    QString FSchema;
};
