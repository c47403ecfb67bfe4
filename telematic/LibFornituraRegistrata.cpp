#include "telematic/LibFornituraRegistrata.h"

#include "framework/LibEccezioni.h"
#include "framework/LibGlobals.h"
#include "framework/LibUtilsMessaggi.h"
#include "platform/Processi.h"
#include "telematic/LibComandiTelematico.h"
#include "telematic/LibRegistroTelematico.h"
#include "telematic/LibUnisciTelematici.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <optional>

namespace {

// Hidden, so that no list of the folder's supplies shows it.
const QString PrefissoNota = QStringLiteral(".fornitura in corso ");
const QString ChiaveProcesso = QStringLiteral("Processo=");
const QString ChiaveFile = QStringLiteral("File=");

void Passo(const char* Nome) {
    if (PassoFornituraRegistrata)
        PassoFornituraRegistrata(Nome);
}

void ErroreFornitura(const QString& Causa) {
    ViewMessaggio({QStringLiteral("Generazione del file telematico non eseguita:"), Causa},
                  QStringLiteral("Errore"), mtError);
}

// The note of a run that is about to register NomeFinale, written whole; its path, or empty after
// saying why.
QString ScriviNota(const QString& NomeFinale) {
    const QDir Cartella(PrgConf.Dirs.Telematici);
    const QString Nota = Cartella.filePath(PrefissoNota + QUuid::createUuid().toString(QUuid::WithoutBraces));
    try {
        if (!Cartella.mkpath(QStringLiteral(".")))
            throw ECausaNota({QStringLiteral("Impossibile creare la cartella ") + Cartella.path()});
        TFileIntero f(Nota, TFileIntero::SoloSeLibero);
        f.Scrivi((ChiaveProcesso + ImprontaProcesso() + u'\n' + ChiaveFile + NomeFinale + u'\n').toUtf8());
        f.Concludi();
    } catch (const Exception& e) {
        ErroreFornitura(e.Message());
        return {};
    }
    return Nota;
}

// The file's register row and its returns, removed together.
bool EliminaRegistrazione(const QString& NomeFinale) {
    return EliminaDalRegistroTelematici(NomeFinale, [&] { return EliminaDichiarazioniRegistro(NomeFinale); });
}

struct TNota {
    QString Processo;
    QString File;
};

// What a note says; empty when it cannot be read or says no file.
std::optional<TNota> LeggiNota(const QString& Percorso) {
    QFile f(Percorso);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    TNota n;
    for (const QString& Riga : QString::fromUtf8(f.readAll()).split(u'\n')) {
        if (Riga.startsWith(ChiaveProcesso))
            n.Processo = Riga.mid(ChiaveProcesso.size());
        else if (Riga.startsWith(ChiaveFile))
            n.File = Riga.mid(ChiaveFile.size());
    }
    if (n.File.isEmpty())
        return std::nullopt;
    return n;
}

// Settles the file of a run that ended before its note went: what became of it, or empty when the
// register could not be read or written (said), so that the note stays for the next start.
QString Sistema(const QString& File) {
    const QString Nome = QFileInfo(File).fileName();
    const std::optional<bool> Registrato = EsisteFileNelRegistroTelematici(File);
    if (!Registrato)
        return {};
    if (!*Registrato)
        return Nome +
               QStringLiteral(
                   ": la generazione si era fermata prima della registrazione; nessun file è stato creato.");
    if (QFileInfo::exists(File))
        return Nome + QStringLiteral(": il file è completo e registrato, nella cartella ") +
               QDir::toNativeSeparators(QFileInfo(File).absolutePath()) + u'.';
    if (!EliminaRegistrazione(File))
        return {};
    return Nome + QStringLiteral(": il file non era stato scritto; la sua riga è stata tolta dal registro "
                                 "dei file telematici.");
}

} // namespace

bool RegistraENomina(const QString& Completo, const QString& NomeFinale, TFileIntero::TNome Modo,
                     const QStringList& Chiavi) {
    const QString Nota = ScriviNota(NomeFinale);
    if (Nota.isEmpty())
        return false;
    Passo("annotata");
    if (!MemorizzaRegistroTelematici(NomeFinale,
                                     [&] { return MemorizzaDichiarazioniRegistro(NomeFinale, Chiavi); })) {
        QFile::remove(Nota);
        // The register's own reason has been shown; the run says what became of the file.
        ErroreFornitura(QStringLiteral("Il registro dei file telematici non ha accettato la riga del file ") +
                        QFileInfo(NomeFinale).fileName() + QStringLiteral(": il file non è stato creato."));
        return false;
    }
    Passo("registrata");
    if (const QString Causa = CopiaFornitura(Completo, NomeFinale, Modo); !Causa.isEmpty()) {
        // Rows that could not be taken back keep the note: the next start takes them back.
        if (EliminaRegistrazione(NomeFinale))
            QFile::remove(Nota);
        ErroreFornitura(Causa);
        return false;
    }
    Passo("nominata");
    QFile::remove(Nota);
    return true;
}

void SistemaFornitureInterrotte() {
    const QDir Cartella(PrgConf.Dirs.Telematici);
    QStringList Sistemate;
    for (const QString& n :
         Cartella.entryList({PrefissoNota + u'*'}, QDir::Files | QDir::Hidden, QDir::Name)) {
        const QString Percorso = Cartella.filePath(n);
        // A note takes its name only whole: one that cannot be read is left as it is.
        const std::optional<TNota> Nota = LeggiNota(Percorso);
        if (!Nota || !ProcessoTerminato(Nota->Processo))
            continue;
        const QString Esito = Sistema(Nota->File);
        if (Esito.isEmpty())
            continue;
        QFile::remove(Percorso);
        Sistemate << Esito;
    }
    if (!Sistemate.isEmpty())
        ViewMessaggio(QStringList{QStringLiteral(
                          "Generazione di file telematici interrotta da una chiusura improvvisa del "
                          "programma:")} +
                          Sistemate,
                      QStringLiteral("Attenzione"), mtWarning);
}
