#include "tests/support/TestSupport.h"
#include "tests/support/PercorsiBuild.h"

#include <QCryptographicHash>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <grp.h>
#include <memory>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <zip.h>

TRisponditoreScritto& RisponditoreTest() {
    return static_cast<TRisponditoreScritto&>(Risponditore());
}

TCartellaTest::TCartellaTest() : TCartellaTest(QDir::tempPath()) {}

TCartellaTest::TCartellaTest(const QString& Dentro) : FDir(Dentro + QLatin1String("/zovtest-XXXXXX")) {}

QString TCartellaTest::Percorso(const QString& Nome) const {
    return Nome.isEmpty() ? FDir.path() : FDir.filePath(Nome);
}

std::optional<TUtenteNobody> UtenteNobody() {
    const passwd* pw = ::getpwnam("nobody");
    if (!pw)
        return std::nullopt;
    return TUtenteNobody{pw->pw_uid, pw->pw_gid};
}

bool RaggiungibileDaNobody(const QString& Percorso, int Modo) {
    const std::optional<TUtenteNobody> u = UtenteNobody();
    if (!u)
        return false;
    const QByteArray percorso = QFile::encodeName(Percorso);
    const pid_t figlio = ::fork();
    if (figlio == 0) {
        // Only system calls in the child of a program with threads.
        if (::setgroups(0, nullptr) != 0 || ::setgid(u->Gruppo) != 0 || ::setuid(u->Utente) != 0)
            ::_exit(2);
        ::_exit(::access(percorso.constData(), Modo) == 0 ? 0 : 1);
    }
    int stato = 0;
    return figlio > 0 && ::waitpid(figlio, &stato, 0) == figlio && WIFEXITED(stato) && WEXITSTATUS(stato) == 0;
}

QString CartellaPerNobody() {
    static std::unique_ptr<QTemporaryDir> cartella;
    static const QString percorso = [] {
        if (!UtenteNobody())
            return QString();
        for (const QString& base : {QDir::tempPath(), QStringLiteral("/tmp"), QStringLiteral("/var/tmp"),
                                    QStringLiteral("/dev/shm")}) {
            auto d = std::make_unique<QTemporaryDir>(base + QStringLiteral("/zovtest-XXXXXX"));
            if (!d->isValid() ||
                !QFile::setPermissions(d->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                      QFileDevice::ExeOwner | QFileDevice::ExeGroup |
                                                      QFileDevice::ExeOther) ||
                !RaggiungibileDaNobody(d->path(), X_OK))
                continue;
            cartella = std::move(d);
            return cartella->path();
        }
        return QString();
    }();
    return percorso;
}

QByteArray LeggiFileTest(const QString& NomeFile) {
    QFile f(NomeFile);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void ScriviFileTest(const QString& NomeFile, const QByteArray& Dati) {
    QFile f(NomeFile);
    if (!f.open(QIODevice::WriteOnly) || f.write(Dati) != Dati.size())
        ADD_FAILURE() << "file not written: " << NomeFile.toStdString();
}

QString PercorsoDatiTest(const QString& Relativo) {
    return PercorsoSorgenti("/tests/data/") + Relativo;
}

int AttendiChiusura(QDialog& Finestra, int Millisecondi) {
    int risultato = -1;
    const QMetaObject::Connection c =
        QObject::connect(&Finestra, &QDialog::finished, [&](int Risultato) { risultato = Risultato; });
    AttendiSegnale(&Finestra, &QDialog::finished, Millisecondi);
    QObject::disconnect(c);
    return risultato;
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
    QDesktopServices::setUrlHandler(FSchema, this, "Apri");
}

TAperture::~TAperture() {
    QDesktopServices::unsetUrlHandler(FSchema);
}

void TAperture::Apri(const QUrl& Url) {
    Percorsi << Url.toLocalFile();
    Indirizzi << Url;
}
