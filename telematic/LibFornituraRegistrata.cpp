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
#include <cerrno>
#include <cstdio>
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
// folder; its path, or the cause in Causa. Its name carries the process too: a write of it stopped
// before it took that name leaves a provisional copy that only its name can tell.
QString ScriviNota(const TNota& n, QString& Causa) {
    const QDir Cartella(PrgConf.Dirs.Telematici);
    const QString Nota = Cartella.filePath(PrefissoNota + MarcaProcessoFile() + u' ' +
                                           QUuid::createUuid().toString(QUuid::WithoutBraces));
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

// A settling that could not be done, said with its cause; its note stays for the next start.
void NonSistemata(const QString& Titolo, const QString& Causa) {
    ViewMessaggio({Titolo, Causa}, QStringLiteral("Errore"), mtError);
}

QString SpostamentoNonConcluso(const QString& Nome) {
    return Nome + QStringLiteral(": spostamento tra i file controllati non concluso.");
}

// The copies of File that a write stopped before the file took its name left hidden beside it,
// under a provisional name (LibFileIntero); nullopt when its folder could not be read (said under
// Titolo).
std::optional<QStringList> Provvisorie(const QString& Titolo, const QString& File) {
    try {
        return CopieProvvisorie(File);
    } catch (const ECausaNota& e) {
        NonSistemata(Titolo, e.Righe().join(u' '));
        return std::nullopt;
    }
}

// Removes those copies, which are not the file; the words that name them for the message ("; la
// copia provvisoria ... è stata eliminata"), or nullopt when one could not be removed (said under
// Titolo).
std::optional<QString> RimuoviProvvisorie(const QString& Titolo, const QStringList& Copie) {
    QString Eliminate;
    for (const QString& c : Copie) {
        if (!QFile::remove(c)) {
            NonSistemata(Titolo, QStringLiteral("Impossibile eliminare la copia provvisoria ") + QDir::toNativeSeparators(c));
            return std::nullopt;
        }
        Eliminate += QStringLiteral("; la copia provvisoria ") + QFileInfo(c).fileName() +
                     QStringLiteral(" nella cartella ") + CartellaDi(c) + QStringLiteral(" è stata eliminata");
    }
    return Eliminate;
}

// Settles the file of a run that ended before its note went: what became of it, or empty when the
// register could not be read or written (said), so that the note stays for the next start.
QString SistemaRegistrazione(const QString& File) {
    const QString Nome = QFileInfo(File).fileName();
    const std::optional<bool> Registrato = EsisteFileNelRegistroTelematici(File);
    if (!Registrato)
        return {};
    // What a write of the file stopped before it took its name left beside it is never the file.
    const QString Titolo = Nome + QStringLiteral(": generazione interrotta non sistemata.");
    const std::optional<QStringList> Copie = Provvisorie(Titolo, File);
    if (!Copie)
        return {};
    const std::optional<QString> Eliminate = RimuoviProvvisorie(Titolo, *Copie);
    if (!Eliminate)
        return {};
    if (!*Registrato)
        return Nome +
               QStringLiteral(
                   ": la generazione si era fermata prima della registrazione; nessun file è stato creato") +
               *Eliminate + u'.';
    if (QFileInfo::exists(File))
        return Nome + QStringLiteral(": il file è completo e registrato, nella cartella ") + CartellaDi(File) +
               *Eliminate + u'.';
    if (!EliminaRegistrazione(File))
        return {};
    return Nome + QStringLiteral(": il file non era stato scritto; la sua riga è stata tolta dal registro "
                                 "dei file telematici") +
           *Eliminate + u'.';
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
    bool Copia = QFileInfo::exists(n.Controllato);
    TConfronto Confronto = Copia && Originale ? Confronta(n.File, n.Controllato) : TConfronto::Diversa;
    std::optional<QStringList> Altre = Provvisorie(SpostamentoNonConcluso(Nome), n.Controllato);
    if (!Altre)
        return {};
    // A copy made whole that its run stopped before giving it its name, which it held under a
    // provisional one, is the checked file as one under the name is: it takes the name the move
    // gave it, and the move is finished.
    if (Originale && Confronto != TConfronto::Uguale)
        for (const QString& p : std::as_const(*Altre)) {
            if (Confronta(n.File, p) != TConfronto::Uguale)
                continue;
            if (::rename(QFile::encodeName(p).constData(), QFile::encodeName(n.Controllato).constData()) != 0) {
                NonSistemata(SpostamentoNonConcluso(Nome),
                             QStringLiteral("Impossibile dare il nome ") + QDir::toNativeSeparators(n.Controllato) +
                                 QStringLiteral(" alla copia controllata ") + QDir::toNativeSeparators(p) +
                                 QStringLiteral(": ") + DescrizioneErroreSistema(errno));
                return {};
            }
            Altre->removeOne(p);
            Copia = true;
            Confronto = TConfronto::Uguale;
            break;
        }
    // The others were never the checked file: they go.
    const std::optional<QString> Eliminate = RimuoviProvvisorie(SpostamentoNonConcluso(Nome), *Altre);
    if (!Eliminate)
        return {};
    // The copy takes its name only whole: a copy equal to the original is the checked file.
    if (Copia && (!Originale || Confronto == TConfronto::Uguale)) {
        if (const QString Causa = RimuoviOriginale(n); !Causa.isEmpty()) {
            NonSistemata(SpostamentoNonConcluso(Nome), Causa);
            return {};
        }
        if (!RegistraControllo(n))
            return {};
        // A file moved without a check (the check switched off) is not called checked.
        return Nome +
               (n.Verificato ? QStringLiteral(": il file controllato è nella cartella ")
                             : QStringLiteral(": il file, pronto per l'invio e non controllato, è nella cartella ")) +
               CartellaDi(n.Controllato) +
               (Originale ? QStringLiteral("; la copia rimasta tra i file non controllati è stata eliminata")
                          : QString()) +
               *Eliminate + u'.';
    }
    // A copy cut short is never sent: it goes, and the original stays to be checked again. Another
    // file under the copy's name (an older checked file the move was to replace) is not ours to remove.
    QString Troncata;
    if (Confronto == TConfronto::Troncata) {
        if (!QFile::remove(n.Controllato)) {
            NonSistemata(SpostamentoNonConcluso(Nome), QStringLiteral("Impossibile eliminare la copia incompleta ") +
                                                           QDir::toNativeSeparators(n.Controllato));
            return {};
        }
        Troncata = QStringLiteral("; la copia incompleta nella cartella ") + CartellaDi(n.Controllato) +
                   QStringLiteral(" è stata eliminata");
    }
    if (Originale)
        return Nome + QStringLiteral(": lo spostamento tra i file controllati non era stato eseguito; il file "
                                     "resta nella cartella ") +
               CartellaDi(n.File) + Troncata + *Eliminate + u'.';
    return Nome + QStringLiteral(": il file non si trova né nella cartella ") + CartellaDi(n.File) +
           QStringLiteral(" né nella cartella ") + CartellaDi(n.Controllato) + *Eliminate + u'.';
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
    // A note whose write stopped before it took its name is only a provisional copy of it: its run
    // had begun nothing. The copy of a run of this machine that has ended goes.
    const QString PrefissoProvvisoria = u'.' + PrefissoNota;
    for (const QString& n : Cartella.entryList({PrefissoProvvisoria + u'*'}, QDir::Files | QDir::Hidden | QDir::System))
        if (ProcessoDellaMarcaTerminato(n.mid(PrefissoProvvisoria.size()).section(u' ', 0, 0)))
            QFile::remove(Cartella.filePath(n));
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
