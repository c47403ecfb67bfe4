#include "framework/LibFileIntero.h"

#include "framework/LibEccezioni.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString Parziale = QStringLiteral(".parziale-");

// A provisional file nobody has written for this long belongs to a process that died.
constexpr qint64 SecondiAbbandono = 24 * 60 * 60;

QByteArray Nativo(const QString& Percorso) {
    return QFile::encodeName(Percorso);
}

// The provisional files that processes which died left in the folder go. Their age is read
// against the system's clock, as the file system wrote it, never against the program's.
void RimuoviAbbandonati(const QDir& Cartella) {
    const QDateTime Limite = QDateTime::currentDateTimeUtc().addSecs(-SecondiAbbandono);
    const QFileInfoList Trovati = Cartella.entryInfoList({u'.' + QStringLiteral("*") + Parziale + u'*'},
                                                         QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& f : Trovati)
        if (f.lastModified().toUTC() < Limite)
            QFile::remove(f.filePath());
}

// Whether this process may give a file without a name one (through its descriptor's link).
bool NomeDaDescrittore() {
    static const bool Disponibile = QFileInfo(QStringLiteral("/proc/self/fd")).isDir();
    return Disponibile;
}

QByteArray LinkDescrittore(int Descrittore) {
    return "/proc/self/fd/" + QByteArray::number(Descrittore);
}

} // namespace

TFileIntero::TFileIntero(QString Nome, TNome Modo) : FNome(std::move(Nome)), FModo(Modo) {
    const QFileInfo Info(FNome);
    const QDir Cartella = Info.absoluteDir();
    RimuoviAbbandonati(Cartella);
    if (!FileInteroSempreConNome && NomeDaDescrittore()) {
        FDescrittore =
            ::open(Nativo(Cartella.absolutePath()).constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
        // A file system that cannot keep a file without a name says so: the provisional name then.
        if (FDescrittore < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            Fallisci(QStringLiteral("Impossibile creare il file "), errno);
    }
    if (FDescrittore < 0)
        FDescrittore = ApriProvvisorio(FProvvisorio);
    Passo("aperto");
}

TFileIntero::~TFileIntero() {
    if (FDescrittore >= 0)
        ::close(FDescrittore);
    if (!FConcluso && !FProvvisorio.isEmpty())
        ::unlink(Nativo(FProvvisorio).constData());
}

QString TFileIntero::NomeProvvisorio() const {
    const QFileInfo Info(FNome);
    static constexpr char Lettere[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString Coda;
    for (int i = 0; i < 8; ++i)
        Coda += QLatin1Char(Lettere[QRandomGenerator::global()->bounded(int(sizeof(Lettere) - 1))]);
    return Info.absoluteDir().filePath(u'.' + Info.fileName() + Parziale + Coda);
}

int TFileIntero::ApriProvvisorio(QString& Provvisorio) const {
    for (;;) {
        Provvisorio = NomeProvvisorio();
        const int d = ::open(Nativo(Provvisorio).constData(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0666);
        if (d >= 0)
            return d;
        if (errno != EEXIST) {
            const int Errore = errno;
            Provvisorio.clear();
            Fallisci(QStringLiteral("Impossibile creare il file "), Errore);
        }
    }
}

void TFileIntero::Fallisci(const QString& Azione, int Errore) const {
    throw ECausaNota({Azione + FNome + QStringLiteral(": ") + DescrizioneErroreSistema(Errore)},
                     DettaglioErroreSistema(Errore));
}

void TFileIntero::Passo(const char* Nome) const {
    if (PassoFileIntero)
        PassoFileIntero(Nome);
}

void TFileIntero::Scrivi(QByteArrayView Dati) {
    const char* p = Dati.data();
    qint64 Resto = Dati.size();
    while (Resto > 0) {
        const ssize_t n = ::write(FDescrittore, p, size_t(Resto));
        if (n < 0 && errno == EINTR)
            continue;
        // A short write is the disk filling: the next one says why.
        if (n <= 0)
            Fallisci(QStringLiteral("Impossibile scrivere il file "), n < 0 ? errno : ENOSPC);
        p += n;
        Resto -= n;
        FScritti += n;
    }
    Passo("scrittura");
}

void TFileIntero::Svuota() {
    if (::ftruncate(FDescrittore, 0) != 0 || ::lseek(FDescrittore, 0, SEEK_SET) != 0)
        Fallisci(QStringLiteral("Impossibile scrivere il file "), errno);
    FScritti = 0;
}

qint64 TFileIntero::Leggi(qint64 Posizione, char* Dati, qint64 Lunghezza) const {
    qint64 Letti = 0;
    while (Letti < Lunghezza) {
        const ssize_t n = ::pread(FDescrittore, Dati + Letti, size_t(Lunghezza - Letti), Posizione + Letti);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            Fallisci(QStringLiteral("Impossibile rileggere il file "), errno);
        if (n == 0)
            break;
        Letti += n;
    }
    return Letti;
}

void TFileIntero::Concludi(const TControllo& Controllo) {
    // A disk that takes the writes into its cache may still refuse them here.
    if (::fsync(FDescrittore) != 0)
        Fallisci(QStringLiteral("Impossibile scrivere il file "), errno);
    Passo("su disco");
    struct stat Stato;
    if (::fstat(FDescrittore, &Stato) != 0)
        Fallisci(QStringLiteral("Impossibile rileggere il file "), errno);
    QString Causa;
    if (qint64(Stato.st_size) != FScritti)
        Causa = QString::number(qint64(Stato.st_size)) + QStringLiteral(" byte sul disco su ") +
                QString::number(FScritti) + QStringLiteral(" scritti");
    else if (Controllo)
        Causa = Controllo(*this);
    if (!Causa.isEmpty())
        throw ECausaNota({QStringLiteral("Il file ") + FNome +
                          QStringLiteral(" non è stato scritto per intero: ") + Causa});
    Passo("controllato");
    Nomina();
    FConcluso = true;
    ::close(FDescrittore);
    FDescrittore = -1;
    // The folder's entry to the disk as well: a power cut then keeps the name given.
    if (const int Cartella =
            ::open(Nativo(QFileInfo(FNome).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        Cartella >= 0) {
        ::fsync(Cartella);
        ::close(Cartella);
    }
    Passo("nominato");
}

void TFileIntero::Nomina() {
    const QByteArray Nome = Nativo(FNome);
    const QString Azione = QStringLiteral("Impossibile dare il nome al file ");
    if (FProvvisorio.isEmpty()) {
        // Without a name yet: a link made only where no file has the name.
        if (FModo == SoloSeLibero) {
            if (::linkat(AT_FDCWD, LinkDescrittore(FDescrittore).constData(), AT_FDCWD, Nome.constData(),
                         AT_SYMLINK_FOLLOW) != 0)
                Fallisci(Azione, errno);
            return;
        }
        // A file to replace goes in one step: the new one first takes a name of its own beside it.
        QString Provvisorio;
        for (;;) {
            Provvisorio = NomeProvvisorio();
            if (::linkat(AT_FDCWD, LinkDescrittore(FDescrittore).constData(), AT_FDCWD,
                         Nativo(Provvisorio).constData(), AT_SYMLINK_FOLLOW) == 0)
                break;
            if (errno != EEXIST)
                Fallisci(Azione, errno);
        }
        FProvvisorio = Provvisorio;
        Passo("nome provvisorio");
    }
    const QByteArray Da = Nativo(FProvvisorio);
    if (FModo == Sostituisce) {
        if (::rename(Da.constData(), Nome.constData()) != 0)
            Fallisci(Azione, errno);
        return;
    }
    if (::renameat2(AT_FDCWD, Da.constData(), AT_FDCWD, Nome.constData(), RENAME_NOREPLACE) == 0)
        return;
    // A file system that cannot rename so (a network one) still makes a second name only where
    // none is; the provisional one then goes.
    if (errno != EINVAL || ::link(Da.constData(), Nome.constData()) != 0)
        Fallisci(Azione, errno);
    ::unlink(Da.constData());
}

QStringList CopieProvvisorie(const QString& Nome) {
    const QFileInfo Info(Nome);
    const QString Prefisso = u'.' + Info.fileName() + Parziale;
    const QDir Cartella = Info.absoluteDir();
    if (!Cartella.exists())
        return {};
    if (!Cartella.isReadable())
        throw ECausaNota({QStringLiteral("Impossibile leggere la cartella ") + Cartella.absolutePath()});
    // Compared by name, not as a pattern: a file's name may hold "[" or "*".
    QStringList Copie;
    for (const QString& n :
         Cartella.entryList({u'.' + QStringLiteral("*") + Parziale + u'*'}, QDir::Files | QDir::Hidden | QDir::System))
        if (n.startsWith(Prefisso) && n.size() > Prefisso.size())
            Copie << Cartella.filePath(n);
    return Copie;
}

void CopiaFileIntero(const QString& Da, const QString& A, TFileIntero::TNome Modo,
                     const TFileIntero::TControllo& Controllo) {
    QFile Origine(Da);
    const auto NonLetto = [&] {
        throw ECausaNota({QStringLiteral("Impossibile leggere il file ") + Da + QStringLiteral(": ") +
                          Origine.errorString()});
    };
    if (!Origine.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        NonLetto();
    TFileIntero Copia(A, Modo);
    QByteArray Blocco(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 n = Origine.read(Blocco.data(), Blocco.size());
        if (n < 0)
            NonLetto();
        if (n == 0)
            break;
        Copia.Scrivi(QByteArrayView(Blocco.constData(), n));
    }
    if (Copia.Scritti() != Origine.size())
        throw ECausaNota(
            {QStringLiteral("Il file ") + Da + QStringLiteral(" è cambiato durante la copia in ") + A});
    Copia.Concludi(Controllo);
}

bool CopiaFileNuovo(const QString& Da, const QString& A, QString& Errore) {
    try {
        CopiaFileIntero(Da, A, TFileIntero::Sostituisce);
        return true;
    } catch (const ECausaNota& e) {
        Errore = e.Righe().join(u' ');
        return false;
    }
}
