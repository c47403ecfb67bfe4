/*
 * Replaces the Java runtime with a generated shell script, so that code launching it can be tested
 * through a real process. The constructor writes the script and hands it the log path and the
 * verdict through environment variables, which child processes inherit. These belong to the whole
 * process: a second live object would take over the first one's log and verdict, and destroying
 * either clears both.
 */
#include "tests/support/JavaFinto.h"

#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>

namespace {

// Both names are repeated inside the script text and must change together with it.
const char* const VariabileLog = "ZOV_JAVA_FINTO_LOG";
const char* const VariabileEsito = "ZOV_JAVA_FINTO_ESITO";

// The reports are written as the agency's modules write them: Windows-1252, CR LF.
const char* const Script = R"(#!/bin/sh
for a in "$@"; do printf '%s\0' "$a" >> "$ZOV_JAVA_FINTO_LOG"; done
printf '\n' >> "$ZOV_JAVA_FINTO_LOG"
while [ $# -gt 0 ]; do
  case "$1" in
    -cp) shift 2; break ;;
    *) shift ;;
  esac
done
classe="$1"; shift
case "$ZOV_JAVA_FINTO_ESITO" in
  "esce 1") exit 1 ;;
  "si blocca") exec sleep 600 ;;
esac
case "$classe" in
  *Visualizza*)
    wri="${1%.DGN}.WRI"
    case "$ZOV_JAVA_FINTO_ESITO" in
      pulito) printf 'Controllo della fornitura: attivit\340 terminata\r\nEsito dei controlli : nessun errore rilevato\r\n' > "$wri" ;;
      errori|"errori esce 1") printf 'Record B: codice fiscale errato (attivit\340)\r\nEsito dei controlli : rilevati errori\r\n' > "$wri" ;;
    esac
    [ "$ZOV_JAVA_FINTO_ESITO" = "errori esce 1" ] && exit 1 ;;
  *)
    printf 'diagnostico\r\n' > "$2"
    cp "$1" "$3" ;;
esac
exit 0
)";

// The words must match the script's case patterns. "nessun report" matches none on purpose: the
// report class then writes nothing and exits with 0.
const char* TestoEsito(TJavaFinto::TEsito e) {
    switch (e) {
    case TJavaFinto::Pulito:
        return "pulito";
    case TJavaFinto::Errori:
        return "errori";
    case TJavaFinto::ErroriEsce1:
        return "errori esce 1";
    case TJavaFinto::NessunReport:
        return "nessun report";
    case TJavaFinto::Esce1:
        return "esce 1";
    case TJavaFinto::SiBlocca:
        return "si blocca";
    }
    return "";
}

} // namespace

TJavaFinto::TJavaFinto() {
    ScriviFileTest(Programma(), Script);
    QFile(Programma()).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv(VariabileLog, FCartella.filePath(QStringLiteral("java.log")).toLocal8Bit());
    ImpostaEsito(Pulito);
}

TJavaFinto::~TJavaFinto() {
    qunsetenv(VariabileLog);
    qunsetenv(VariabileEsito);
}

QString TJavaFinto::Programma() const {
    return FCartella.filePath(QStringLiteral("java"));
}

void TJavaFinto::ImpostaEsito(TEsito Esito) {
    qputenv(VariabileEsito, TestoEsito(Esito));
}

// A run with "-cp" and "a.jar" is logged as both arguments, each followed by NUL, then a newline.
// Splitting at NUL gives three parts, the last one empty and dropped. A run without arguments
// leaves an empty line and is skipped.
QList<QStringList> TJavaFinto::Esecuzioni() const {
    QList<QStringList> e;
    const QByteArray Log = LeggiFileTest(FCartella.filePath(QStringLiteral("java.log")));
    for (const QByteArray& Riga : Log.split('\n')) {
        if (Riga.isEmpty())
            continue;
        QStringList Argomenti;
        for (const QByteArray& a : Riga.split('\0'))
            Argomenti << QString::fromLocal8Bit(a);
        Argomenti.removeLast(); // after the last NUL
        e << Argomenti;
    }
    return e;
}

// The name is part of the content, so jars with different names have different digests.
QString TJavaFinto::CreaJar(const QString& Cartella, const QString& Nome) {
    const QByteArray Dati = "PK\x03\x04" + Nome.toUtf8();
    QDir().mkpath(Cartella);
    ScriviFileTest(QDir(Cartella).filePath(Nome), Dati);
    return QString::fromLatin1(Sha256(Dati));
}
