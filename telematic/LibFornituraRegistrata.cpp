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
// A note of a move into the checked folder: where the checked copy goes, and whether its row is
// to be recorded as checked.
const QString ChiaveControllato = QStringLiteral("Controllato=");
const QString ChiaveVerificato = QStringLiteral("Verificato=");

void Passo(const char* Nome) {
    if (PassoFornituraRegistrata)
        PassoFornituraRegistrata(Nome);
}

void ErroreFornitura(const QString& Causa) {
    ViewMessaggio({QStringLiteral("Generazione del file telematico non eseguita:"), Causa},
                  QStringLiteral("Errore"), mtError);
}

struct TNota {
    QString Processo;
    // The supply file as the register knows it, in the folder of files not yet checked.
    QString File;
    // Only in the note of a move: the checked copy's path.
    QString Controllato;
    bool Verificato = false;
};

// The note of this process about to make or move the file of n, written whole in the telematic
// folder; its path, or the cause in Causa.
QString ScriviNota(const TNota& n, QString& Causa) {
    const QDir Cartella(PrgConf.Dirs.Telematici);
    const QString Nota = Cartella.filePath(PrefissoNota + QUuid::createUuid().toString(QUuid::WithoutBraces));
    QString Testo = ChiaveProcesso + ImprontaProcesso() + u'\n' + ChiaveFile + n.File + u'\n';
    if (!n.Controllato.isEmpty())
        Testo += ChiaveControllato + n.Controllato + u'\n' + ChiaveVerificato + (n.Verificato ? u'1' : u'0') + u'\n';
    try {
        if (!Cartella.mkpath(QStringLiteral(".")))
            throw ECausaNota({QStringLiteral("Impossibile creare la cartella ") + Cartella.path()});
        TFileIntero f(Nota, TFileIntero::SoloSeLibero);
        f.Scrivi(Testo.toUtf8());
        f.Concludi();
    } catch (const Exception& e) {
        Causa = e.Message();
        return {};
    }
    return Nota;
}

// The file's register row and its returns, removed together.
bool EliminaRegistrazione(const QString& NomeFinale) {
    return EliminaDalRegistroTelematici(NomeFinale, [&] { return EliminaDichiarazioniRegistro(NomeFinale); });
}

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
        else if (Riga.startsWith(ChiaveControllato))
            n.Controllato = Riga.mid(ChiaveControllato.size());
        else if (Riga.startsWith(ChiaveVerificato))
            n.Verificato = Riga.mid(ChiaveVerificato.size()) == QLatin1String("1");
    }
    if (n.File.isEmpty())
        return std::nullopt;
    return n;
}

QString CartellaDi(const QString& File) {
    return QDir::toNativeSeparators(QFileInfo(File).absolutePath());
}

// Settles the file of a run that ended before its note went: what became of it, or empty when the
// register could not be read or written (said), so that the note stays for the next start.
QString SistemaRegistrazione(const QString& File) {
    const QString Nome = QFileInfo(File).fileName();
    const std::optional<bool> Registrato = EsisteFileNelRegistroTelematici(File);
    if (!Registrato)
        return {};
    if (!*Registrato)
        return Nome +
               QStringLiteral(
                   ": la generazione si era fermata prima della registrazione; nessun file è stato creato.");
    if (QFileInfo::exists(File))
        return Nome + QStringLiteral(": il file è completo e registrato, nella cartella ") + CartellaDi(File) + u'.';
    if (!EliminaRegistrazione(File))
        return {};
    return Nome + QStringLiteral(": il file non era stato scritto; la sua riga è stata tolta dal registro "
                                 "dei file telematici.");
}

// What a copy holds against its original.
enum class TConfronto {
    Uguale,   // the same bytes
    Troncata, // the original's first bytes only: a copy cut short
    Diversa,  // another file, or one that cannot be read
};

TConfronto Confronta(const QString& Originale, const QString& Copia) {
    QFile Fo(Originale), Fc(Copia);
    if (!Fo.open(QIODevice::ReadOnly) || !Fc.open(QIODevice::ReadOnly) || Fc.size() > Fo.size())
        return TConfronto::Diversa;
    while (!Fc.atEnd()) {
        const QByteArray c = Fc.read(1 << 16);
        if (c.isEmpty() || Fo.read(c.size()) != c)
            return TConfronto::Diversa;
    }
    return Fc.size() == Fo.size() ? TConfronto::Uguale : TConfronto::Troncata;
}

// The checked copy in place, the original goes; the cause when it could not.
QString RimuoviOriginale(const TNota& n) {
    if (QFileInfo::exists(n.File) && !QFile::remove(n.File))
        return QStringLiteral("Impossibile eliminare il file non controllato ") + QDir::toNativeSeparators(n.File);
    return {};
}

// The moved file's row recorded as checked when it was; false when the register refused (said).
bool RegistraControllo(const TNota& n) {
    return !n.Verificato || MemorizzaDataControlloNelRegistroTelematici(n.File, StatoControllato);
}

// Settles the move of a run that ended before its note went: one sendable file of the supply
// left, and what became of it; empty when that could not be done (the note stays).
QString SistemaSpostamento(const TNota& n) {
    const QString Nome = QFileInfo(n.File).fileName();
    const bool Originale = QFileInfo::exists(n.File);
    const bool Copia = QFileInfo::exists(n.Controllato);
    const TConfronto Confronto = Copia && Originale ? Confronta(n.File, n.Controllato) : TConfronto::Diversa;
    // The copy takes its name only whole: a copy equal to the original is the checked file.
    if (Copia && (!Originale || Confronto == TConfronto::Uguale)) {
        if (const QString Causa = RimuoviOriginale(n); !Causa.isEmpty()) {
            ViewMessaggio({Nome + QStringLiteral(": spostamento tra i file controllati non concluso."), Causa},
                          QStringLiteral("Errore"), mtError);
            return {};
        }
        if (!RegistraControllo(n))
            return {};
        // A file moved without a check (the check switched off) is not called checked.
        return Nome +
               (n.Verificato ? QStringLiteral(": il file controllato è nella cartella ")
                             : QStringLiteral(": il file, pronto per l'invio e non controllato, è nella cartella ")) +
               CartellaDi(n.Controllato) +
               (Originale ? QStringLiteral("; la copia rimasta tra i file non controllati è stata eliminata.")
                          : QStringLiteral("."));
    }
    // A copy cut short is never sent: it goes, and the original stays to be checked again. Another
    // file under the copy's name (an older checked file the move was to replace) is not ours to remove.
    QString Troncata;
    if (Confronto == TConfronto::Troncata) {
        if (!QFile::remove(n.Controllato)) {
            ViewMessaggio({Nome + QStringLiteral(": spostamento tra i file controllati non concluso."),
                           QStringLiteral("Impossibile eliminare la copia incompleta ") +
                               QDir::toNativeSeparators(n.Controllato)},
                          QStringLiteral("Errore"), mtError);
            return {};
        }
        Troncata = QStringLiteral("; la copia incompleta nella cartella ") + CartellaDi(n.Controllato) +
                   QStringLiteral(" è stata eliminata");
    }
    if (Originale)
        return Nome + QStringLiteral(": lo spostamento tra i file controllati non era stato eseguito; il file "
                                     "resta nella cartella ") +
               CartellaDi(n.File) + Troncata + u'.';
    return Nome + QStringLiteral(": il file non si trova né nella cartella ") + CartellaDi(n.File) +
           QStringLiteral(" né nella cartella ") + CartellaDi(n.Controllato) + u'.';
}

} // namespace

bool RegistraENomina(const QString& Completo, const QString& NomeFinale, TFileIntero::TNome Modo,
                     const QStringList& Chiavi) {
    QString CausaNota;
    TNota n;
    n.File = NomeFinale;
    const QString Nota = ScriviNota(n, CausaNota);
    if (Nota.isEmpty()) {
        ErroreFornitura(CausaNota);
        return false;
    }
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

QString SpostaFornituraControllata(const QString& File, const QString& Controllato, bool Verificato,
                                   const std::function<QString()>& Copia) {
    const TNota n{{}, File, Controllato, Verificato};
    QString Causa;
    const QString Nota = ScriviNota(n, Causa);
    if (Nota.isEmpty())
        return Causa;
    Passo("spostamento annotato");
    if (Causa = Copia(); !Causa.isEmpty()) {
        QFile::remove(Nota);
        return Causa;
    }
    Passo("copia controllata");
    // An original left beside its copy, or a check the register did not record, keeps the note:
    // the next start finishes the move.
    if (Causa = RimuoviOriginale(n); !Causa.isEmpty())
        return Causa;
    Passo("spostata");
    if (RegistraControllo(n))
        QFile::remove(Nota);
    return {};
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
        const QString Esito =
            Nota->Controllato.isEmpty() ? SistemaRegistrazione(Nota->File) : SistemaSpostamento(*Nota);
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
