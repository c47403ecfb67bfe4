#include "framework/LibCartelle.h"

#include "framework/LibEccezioni.h"
#include "framework/LibGlobals.h"
#include "framework/LibPermessiFile.h"
#include "framework/LibUtils.h"
#include "framework/LibUtilsFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString Anno() {
    return QString::fromLatin1(AnnoApplicazione);
}

QString ConSeparatoreCartelle(const QString& Cartella) {
    return Cartella.endsWith(QLatin1Char('/')) ? Cartella : Cartella + QLatin1Char('/');
}

bool CreaConGenitori(const QString& Cartella) {
    return QDir().mkpath(Cartella) && QFileInfo(Cartella).isDir();
}

void MostraErroreCartella(const QString& Oggetto, const QString& Percorso) {
    const QString o = Oggetto.toLower();
    ViewMessaggio({QStringLiteral("Impossibile creare la directory ") + o,
                   QStringLiteral("Percorso: ") + Percorso, QString(),
                   QStringLiteral("Verificare il percorso ") + o + QStringLiteral(" alla voce di menu"),
                   QStringLiteral("Strumenti-Impostazioni-Modifica-\"Applicazione utente\""), QString(),
                   QStringLiteral("Attenzione il percorso ") + o +
                       QStringLiteral(" attuale verrà sostituito con quello predefinito"),
                   Oggetto == QLatin1String("Telematici") ? PrgConf.Dirs.Telematici : PrgConf.Dirs.Documenti},
                  QString(), mtError);
}

// The temporary folder must be a real folder of this user: a link or someone else's folder in a
// shared temporary area is refused rather than emptied or written.
void VerificaCartellaTemp(const QString& Cartella) {
    struct stat st {};
    const QByteArray nome = QFile::encodeName(Cartella);
    errno = 0;
    if (::lstat(nome.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        RaiseErroreSistemaRighe(
            errno ? errno : EPERM,
            {QStringLiteral("Directory temporanea non sicura"), QStringLiteral("Directory: ") + Cartella},
            QStringLiteral("CreaCartelleProgramma"));
    if ((st.st_mode & 0777) != 0700 && ::chmod(nome.constData(), 0700) != 0)
        RaiseErroreSistemaRighe(errno, {QStringLiteral("Directory: ") + Cartella},
                                QStringLiteral("CreaCartelleProgramma"));
}

// The nearest folder of the path that exists: the one a missing folder is made in.
QString CartellaEsistente(const QString& Percorso) {
    QString c = QDir::cleanPath(Percorso);
    while (!QFileInfo(c).isDir() && c != QFileInfo(c).path())
        c = QFileInfo(c).path();
    return c;
}

// What stands where a folder of the path must be made: the entry below the nearest folder that
// exists (Esistente), when it is there and is not a folder; empty otherwise.
QString FileAlPostoDellaCartella(const QString& Esistente, const QString& Cartella) {
    const QString Resto = QDir(Esistente).relativeFilePath(QDir::cleanPath(Cartella));
    const QFileInfo Primo(QDir(Esistente).filePath(Resto.section(u'/', 0, 0)));
    return Primo.exists() && !Primo.isDir() ? Primo.filePath() : QString();
}

// A program folder that is missing is made; one that cannot be made or written ends the start with
// a message that names the folder that refuses and the system's reason, or the file that stands
// where a folder of its path must be.
void CreaCartellaScrivibile(const QString& Cartella) {
    errno = 0;
    const bool creata =
        QFileInfo(Cartella).isDir() || (QDir().mkpath(Cartella) && QFileInfo(Cartella).isDir());
    int errore = creata ? 0 : (errno ? errno : ENOENT);
    const QString rifiuta = creata ? QDir::cleanPath(Cartella) : CartellaEsistente(Cartella);
    if (creata)
        errore = ErroreScrittura(Cartella);
    if (errore == 0)
        return;
    const QString altraCartella = QStringLiteral("indicare un'altra cartella dei dati nel file ") +
                                  PrgConf.NomeFileEsterni +
                                  QStringLiteral(" (sezione \"App\", chiave \"BaseDir\").");
    if (const QString file = creata ? QString() : FileAlPostoDellaCartella(rifiuta, Cartella); !file.isEmpty())
        throw ECausaNota({QStringLiteral("La cartella ") + Cartella + QStringLiteral(" non può essere creata: ") +
                              file + QStringLiteral(" è un file, non una cartella."),
                          QString(),
                          QStringLiteral("Spostare o rinominare il file ") + file + QStringLiteral(", oppure ") +
                              altraCartella},
                         DettaglioErroreSistema(errore));
    // Said as a file this user cannot write is: whose the folder is, its group and permissions.
    QStringList righe = CausaNonScrivibile(rifiuta, errore);
    if (rifiuta != QDir::cleanPath(Cartella))
        righe.insert(1, QStringLiteral("Il programma vi deve creare la cartella ") + Cartella);
    // Where the right is missing the cause says whom to ask; any other cause leaves only another folder.
    const bool permesso = errore == EACCES || errore == EPERM;
    righe << QString()
          << (permesso ? QString(QStringLiteral("Oppure ") + altraCartella)
                       : QString(altraCartella.at(0).toUpper() + altraCartella.mid(1)));
    throw ECausaNota(righe, DettaglioErroreSistema(errore));
}

[[noreturn]] void RaiseCartellaNonCreata(const QString& Uso, const QString& Cartella, int Errore) {
    throw ECausaNota({QStringLiteral("Impossibile creare la cartella ") + Uso + u' ' + Cartella +
                          QStringLiteral(": ") + DescrizioneErroreSistema(Errore) + u'.'},
                     DettaglioErroreSistema(Errore));
}

// Makes the temporary folder, with its parents, when it is missing: a folder of this user only; a
// link in its place goes, never what it points to. A folder that cannot be made is reported with
// its name and the system's reason.
void AssicuraCartellaTemp(const QString& Cartella) {
    const QByteArray nome = QFile::encodeName(QDir::cleanPath(Cartella));
    struct stat st {};
    if (::lstat(nome.constData(), &st) == 0) {
        if (!S_ISLNK(st.st_mode)) {
            VerificaCartellaTemp(Cartella);
            return;
        }
        ::unlink(nome.constData());
    }
    QDir().mkpath(QFileInfo(QDir::cleanPath(Cartella)).path());
    errno = 0;
    if (::mkdir(nome.constData(), 0700) != 0 && errno != EEXIST)
        RaiseCartellaNonCreata(QStringLiteral("temporanea"), Cartella, errno);
    VerificaCartellaTemp(Cartella);
}

void RinnovaCartellaTemp(const QString& Cartella) {
    struct stat st {};
    if (::lstat(QFile::encodeName(QDir::cleanPath(Cartella)).constData(), &st) == 0 && S_ISDIR(st.st_mode)) {
        VerificaCartellaTemp(Cartella);
        SafeRemoveDir(Cartella);
    }
    AssicuraCartellaTemp(Cartella);
}

} // namespace

void ImpostaCartelleProgramma() {
    TPrgConfDirs& d = PrgConf.Dirs;
    TPrgConfOldDirs& o = PrgConf.OldDirs;
    const TPrgConfAppInfo& a = PrgConf.AppInfo;
    d.Base = GetCartellaDati();
    d.App = d.Base + a.RootApp + QLatin1Char('/');
    const QString& app = d.App;
    d.PdfManuali = app + QStringLiteral("PdfManuali/");
    d.Extra = app + QStringLiteral("Extra/");
    d.Help = app + QStringLiteral("Help/");
    d.MasterXLS = app + QStringLiteral("MasterXLS/");
    o.ModelliStampe = app + QStringLiteral("Stampe/");
    d.Gerico = app + QStringLiteral("Extra/") + QStringLiteral("Gerico/");
    o.Dati = app + QStringLiteral("Dati/");
    d.Documenti = app + QStringLiteral("Documenti/") + a.Titolo + QLatin1Char('/');
    d.DocumentiImmobili = app + QStringLiteral("Documenti/Immobili/") + Anno() + QLatin1Char('/');
    d.Telematici = app + QStringLiteral("Telematici/") + a.Titolo + QLatin1Char('/');
    d.TelematiciTemp = d.Telematici + QStringLiteral("Telematici Non controllati/");
    d.Aggiornamenti = app + QStringLiteral("Aggiornamenti/");
    d.Ombrisca = app + QStringLiteral("Ombrisca/") + Anno() + QLatin1Char('/');
    d.Morvelant = app + QStringLiteral("Morvelant/") + Anno() + QLatin1Char('/');
    d.Configs.Configs = app + QStringLiteral("Configs/");
    d.Configs.AppConfig = app + QStringLiteral("Configs/") + a.Sigla + QLatin1Char('/');
    d.Configs.UserConfig =
        app + QStringLiteral("Configs/") + a.Sigla + QLatin1Char('/') + a.UserName + QLatin1Char('/');
    d.Documentale.Documentale = app + QStringLiteral("Documentale/");
    d.Documentale.EDoc.EDoc = app + QStringLiteral("Documentale/EDoc/");
    d.Documentale.EDoc.Telematici = app + QStringLiteral("Documentale/EDoc/Telematici/");
    d.Documentale.EDoc.Ricevute = app + QStringLiteral("Documentale/EDoc/Telematici/Ricevute/");
    d.DatiPredefinita = o.Dati;
    d.Cli2Prof = app + QStringLiteral("Cli2Prof/");
    d.ImportaDati = app + QStringLiteral("ImportaDati/");
    d.Porting = app + QStringLiteral("Porting/");
    d.ControlliTelematici = app + QStringLiteral("ControlliTelematici/");
    o.DatiComuni = app + QStringLiteral("DatiComuni/");
    o.Info = app + QStringLiteral("Info/");
    o.Msk = app + QStringLiteral("Msk/");
    o.TelInfo = app + QStringLiteral("TelInfo/");
    o.Trc = app + QStringLiteral("Trc/");
    // The system's temporary area is shared by all users here: the folder carries the user's id,
    // and the mark of the data root, since copies on other data run beside this one and each
    // empties its own folder at start and removes it at the end.
    QString temp = QDir::tempPath();
    while (temp.endsWith(QLatin1Char('/')))
        temp.chop(1);
    d.Temp = temp + QLatin1Char('/') + a.Sigla + Anno() + QLatin1Char('-') + ImprontaCartellaDati() +
             QLatin1Char('-') + QString::number(::geteuid()) + QLatin1Char('/');
    d.XBRL = d.Base + QStringLiteral("XBRL") + Anno() + QLatin1Char('/');
    d.ISA = app + QStringLiteral("ISA/");
}

void CreaCartelleProgramma() {
    const TPrgConfDirs& d = PrgConf.Dirs;
    // A data folder that is not there yet starts empty: said with its path before anything is
    // written there, so that a folder misnamed in the configuration (or misread) is seen at once,
    // not found later as an office's archive without its returns.
    if (!QFileInfo(d.App).isDir())
        ViewMessaggio(
            {QStringLiteral("Nuova cartella dei dati: ") + QDir::cleanPath(d.App),
             QStringLiteral("Il programma vi crea ora le sue cartelle e un database vuoto."), QString(),
             QStringLiteral(
                 "Se i dati sono in un'altra cartella, chiudere il programma e indicarla nel file ") +
                 PrgConf.NomeFileEsterni + QStringLiteral(" (sezione \"App\", chiave \"BaseDir\").")},
            QString(), mtInformation);
    for (const QString& c : {d.App,
                             PrgConf.OldDirs.Dati,
                             d.Documenti,
                             d.DocumentiImmobili,
                             d.Telematici,
                             d.TelematiciTemp,
                             d.Gerico,
                             d.Ombrisca,
                             d.Morvelant,
                             d.Configs.Configs,
                             d.Configs.AppConfig,
                             d.Configs.UserConfig,
                             d.Aggiornamenti,
                             d.Documentale.Documentale,
                             d.Documentale.EDoc.EDoc,
                             d.Documentale.EDoc.Telematici,
                             d.Documentale.EDoc.Ricevute,
                             d.Cli2Prof,
                             d.ImportaDati,
                             d.Porting,
                             d.ControlliTelematici})
        CreaCartellaScrivibile(c);
    if (d.Temp.size() <= 3)
        RaiseEccezione(QStringLiteral("Directory temporanea di windows, non valida."));
    RinnovaCartellaTemp(d.Temp);
    CreaCartellaSeManca(d.ISA);
}

QString GetCartellaDati() {
    const TPrgConfAppInfo& a = PrgConf.AppInfo;
    return a.RootDrive + a.RootInst + a.RootBase;
}

QString ImprontaCartellaDati() {
    const QString cartella = QDir::cleanPath(QFileInfo(GetCartellaDati()).absoluteFilePath());
    return QString::fromLatin1(
        QCryptographicHash::hash(cartella.toUtf8(), QCryptographicHash::Sha256).toHex().left(12));
}

void AssicuraCartella(const QString& Uso, const QString& Cartella) {
    errno = 0;
    if (!CreaConGenitori(Cartella))
        RaiseCartellaNonCreata(Uso, QDir::cleanPath(Cartella), errno ? errno : ENOENT);
}

QString CartellaTemp() {
    const QString& temp = PrgConf.Dirs.Temp;
    if (temp.size() <= 3)
        RaiseEccezione(QStringLiteral("Directory temporanea di windows, non valida."));
    AssicuraCartellaTemp(temp);
    return temp;
}

QString GetPathTelematiciPredefinito() {
    return PrgConf.Dirs.App + QStringLiteral("Telematici/") + PrgConf.AppInfo.Titolo + QLatin1Char('/');
}

QString GetPathDocumentiPredefinito() {
    return PrgConf.Dirs.App + QStringLiteral("Documenti/") + PrgConf.AppInfo.Titolo + QLatin1Char('/');
}

void ImpostaPathTelematiciPredefinito() {
    PrgConf.Dirs.Telematici = GetPathTelematiciPredefinito();
    PrgConf.Dirs.TelematiciTemp = PrgConf.Dirs.Telematici + QStringLiteral("Telematici Non controllati/");
    CreaCartellaSeManca(PrgConf.Dirs.Telematici);
    CreaCartellaSeManca(PrgConf.Dirs.TelematiciTemp);
}

void ImpostaPathDocumentiPredefinito() {
    PrgConf.Dirs.Documenti = GetPathDocumentiPredefinito();
    PrgConf.Dirs.DocumentiImmobili =
        PrgConf.Dirs.App + QStringLiteral("Documenti/Immobili/") + Anno() + QLatin1Char('/');
    CreaCartellaSeManca(PrgConf.Dirs.Documenti);
    CreaCartellaSeManca(PrgConf.Dirs.DocumentiImmobili);
}

namespace {

// The common steps of the two path setters: Principale and Secondaria receive the folders.
void ImpostaPathUtente(const QString& Cartella, const QString& Oggetto, QString& Principale,
                       QString& Secondaria, const QString& SottoCartella, void (*Predefinito)()) {
    if (Cartella.isEmpty()) {
        Predefinito();
        return;
    }
    if (Cartella.compare(Principale, Qt::CaseInsensitive) == 0)
        return;
    const QString cartella = ConSeparatoreCartelle(Cartella);
    const QString sotto = cartella + SottoCartella;
    for (const QString& c : {cartella, sotto})
        if (!CreaConGenitori(c)) {
            Predefinito();
            MostraErroreCartella(Oggetto, c);
            return;
        }
    Principale = cartella;
    Secondaria = sotto;
}

} // namespace

void ImpostaPathTelematici(const QString& Cartella) {
    ImpostaPathUtente(Cartella, QStringLiteral("Telematici"), PrgConf.Dirs.Telematici,
                      PrgConf.Dirs.TelematiciTemp, QStringLiteral("Telematici Non controllati/"),
                      &ImpostaPathTelematiciPredefinito);
}

void ImpostaPathDocumenti(const QString& Cartella) {
    ImpostaPathUtente(
        Cartella, QStringLiteral("Documenti"), PrgConf.Dirs.Documenti, PrgConf.Dirs.DocumentiImmobili,
        QStringLiteral("Documenti/Immobili/") + Anno() + QLatin1Char('/'), &ImpostaPathDocumentiPredefinito);
}

QString GetInfoBuild(const QString& NomeFile) {
    try {
        QFile f(NomeFile);
        if (!f.exists() || !f.open(QIODevice::ReadOnly))
            return {};
        static const QByteArray marcatore(MarcatoreVersioneFile);
        static const QRegularExpression versione(
            QStringLiteral("^(\\d{1,5})\\.(\\d{1,5})\\.(\\d{1,5})\\.(\\d{1,5})"));
        // Read in overlapping blocks so that a marker across two blocks is still found.
        QByteArray coda;
        while (!f.atEnd()) {
            const QByteArray blocco = coda + f.read(1 << 20);
            const qsizetype p = blocco.indexOf(marcatore);
            if (p >= 0) {
                QByteArray resto = blocco.mid(p + marcatore.size(), 32);
                if (resto.size() < 32)
                    resto += f.read(32);
                const QRegularExpressionMatch m = versione.match(QString::fromLatin1(resto));
                if (!m.hasMatch())
                    return {};
                QStringList parti;
                for (int i = 1; i <= 4; ++i) {
                    const uint n = m.captured(i).toUInt();
                    if (n > 65535)
                        return {};
                    parti << QString::number(n);
                }
                return parti.join(QLatin1Char('.'));
            }
            coda = blocco.right(marcatore.size() + 32);
        }
        return {};
    } catch (...) {
        SegnalaEccezione(QStringLiteral("GetInfoBuild"), NomeFile);
        return {};
    }
}
