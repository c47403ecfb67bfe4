#include "database/definizioni/LibFileTabelle.h"

#include "database/definizioni/LibTabelleSistema.h"
#include "database/lock/LibLockUtils.h"
#include "database/sessione/LibDBNomiCampi.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibCartelle.h"
#include "framework/LibDesktop.h"
#include "framework/LibEccezioni.h"
#include "framework/LibFileIntero.h"
#include "framework/LibGlobals.h"
#include "framework/LibSplashForm.h"
#include "framework/LibUtils.h"
#include "platform/Ambiente.h"
#include "platform/Cp1252.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <optional>
#include <utility>

namespace {

const QString TBL_INF = QStringLiteral("tbl_file_inf");
const QString TBL_RES = QStringLiteral("tbl_file_res");
const QString TBL_MSK = QStringLiteral("tbl_file_msk");
const QString TBL_GEN = QStringLiteral("tbl_file_gen");
const QString LOCK_AGGIORNA = QStringLiteral("Lock_Aggiorna_File_Tabella");

// Windows-1252 decodes every byte to a character of its own, but byte 0 becomes U+0000, which a
// PostgreSQL text column refuses. It is stored as a private-use character that the code page
// never produces.
constexpr char16_t NUL_MEMORIZZATO = 0xF000;

QString SelectFile(const QString& NomeTabella, const QString& Colonne, const QString& Chiave) {
    return SQLSelect({Colonne}) + SQLFrom(NomeTabella) + SQLWhere(SQLConfrontoStr(CampoKey1, 0, Chiave));
}

// The last changes of the stored copies, read once per file table for a whole folder instead of
// once per file. A copy is only ever replaced by a newer one, so a value read earlier can only
// make a file look newer than it is, and the store checks again under the table's lock.
class TUltimeModifiche {
public:
    // Empty when the file is not stored; raises when the table cannot be read.
    QString Di(const QString& NomeTabella, const QString& Chiave) { return Tabella(NomeTabella).value(Chiave); }
    void Memorizzata(const QString& NomeTabella, const QString& Chiave, const QString& UltimaModifica) {
        Tabella(NomeTabella).insert(Chiave, UltimaModifica);
    }

private:
    QHash<QString, QString>& Tabella(const QString& NomeTabella) {
        auto t = FTabelle.find(NomeTabella);
        if (t != FTabelle.end())
            return *t;
        const TQueryAperta q(EseguiQuery(SQLSelect({CampoKey1, CampoUltMod}) + SQLFrom(NomeTabella)));
        if (!q)
            throw Exception(QStringLiteral("Lettura della tabella dei file non riuscita: ") + NomeTabella);
        QHash<QString, QString> letti;
        for (q->First(); !q->Eof(); q->Next())
            letti.insert(q->FieldByName(CampoKey1)->AsString(), q->FieldByName(CampoUltMod)->AsString());
        return *FTabelle.insert(NomeTabella, letti);
    }

    QHash<QString, QHash<QString, QString>> FTabelle;
};

QFileInfoList FileDellaMaschera(const QString& PathMaschera) {
    const QFileInfo fi(PathMaschera);
    return QDir(fi.path()).entryInfoList({fi.fileName()}, QDir::Files | QDir::Hidden,
                                         QDir::Name | QDir::IgnoreCase);
}

void EliminaFileSciolto(const QString& Percorso) {
    QFile::setPermissions(Percorso, QFile::permissions(Percorso) | QFileDevice::WriteOwner);
    QFile::remove(Percorso);
}

} // namespace

QString TestoFileDaByte(const QByteArray& Dati) {
    QString t = DecodificaCp1252(Dati);
    t.replace(QChar(u'\0'), QChar(NUL_MEMORIZZATO));
    return t;
}

QByteArray ByteDaTestoFile(const QString& Testo) {
    QString t = Testo;
    t.replace(QChar(NUL_MEMORIZZATO), QChar(u'\0'));
    return CodificaCp1252(t);
}

QString GetNomeTabellaFile(const QString& NomeFile) {
    const QString ext = QFileInfo(NomeFile).suffix().toLower();
    if (ext == QStringLiteral("inf"))
        return TBL_INF;
    if (ext == QStringLiteral("res"))
        return TBL_RES;
    if (ext == QStringLiteral("msk"))
        return TBL_MSK;
    return TBL_GEN;
}

bool IsFileTabella(const QString& NomeTabella) {
    for (const QString& t : {TBL_INF, TBL_RES, TBL_MSK, TBL_GEN})
        if (t.compare(NomeTabella, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool CreaFileTabella(const QString& NomeTabella) {
    return CreaTabellaDiSistema(NomeTabella,
                                {{CampoKey1, tcText, LUNGHEZZA_MAX_NOME_FILE},
                                 {CampoTestoFile, tcMemo, 0},
                                 {CampoUltMod, tcText, 18}},
                                QStringLiteral("CreaFileTabella"));
}

bool CreaTabelleDiSistema() {
    for (const QString& t : {TBL_INF, TBL_RES, TBL_MSK, TBL_GEN})
        if (!CreaFileTabella(t))
            return false;
    const QString cartella = PrgConf.Dirs.ImportaDati;
    // Without an import folder the masks below would name the current folder, whose files are
    // not ours to delete.
    if (cartella.isEmpty())
        return true;
    CopiaFileModello(CartellaModello(), cartella);
    const struct {
        const char* Maschera;
        const QString& Tabella;
    } caricamenti[] = {{"*.inf", TBL_INF}, {"*.res", TBL_RES}, {"*.msk", TBL_MSK}, {"*.pdf", TBL_GEN},
                       {"*.ini", TBL_GEN}, {"*.dpd", TBL_GEN}, {"*.def", TBL_GEN}, {"*.trc", TBL_GEN},
                       {"*.mdf", TBL_GEN}, {"*.doc", TBL_GEN}, {"*.xsd", TBL_GEN}, {"*.xls", TBL_GEN},
                       {"*.hfc", TBL_GEN}};
    for (const auto& c : caricamenti)
        if (!AggiornaFileTabella(c.Tabella, cartella + QLatin1String(c.Maschera)))
            return false;
    EliminoFileNonDiSistema(cartella + QStringLiteral("*.txt"));
    return true;
}

namespace {

// The one-file store. BloccaTabella takes the file table's lock for the row it changes; a caller
// that stores many files holds that lock itself, around all of them.
bool MemorizzaFile(const QString& NomeTabella, const QString& NomeFile, const QString& Testo,
                   const QString& UltimaModifica, bool BloccaTabella) {
    if (NomeFile.size() > LUNGHEZZA_MAX_NOME_FILE) {
        ViewMessaggio({QStringLiteral("Funzione: AggiornaFileTabella"),
                       QStringLiteral("Lunghezza nome file ") + NomeFile + QStringLiteral(" > di ") +
                           QString::number(LUNGHEZZA_MAX_NOME_FILE)},
                      QString(), mtInformation);
        return false;
    }
    QString memorizzata;
    try {
        const TQueryAperta q(EseguiQuery(SelectFile(NomeTabella, QStringLiteral("*"), NomeFile), BloccaTabella,
                                         QStringLiteral("aggiornamento file tabella: ") + NomeTabella +
                                             QStringLiteral(" - ") + NomeFile));
        if (!q)
            return false;
        if (!q->IsEmpty()) {
            memorizzata = q->FieldByName(CampoUltMod)->AsString();
            if (UltimaModifica > memorizzata) {
                q->Edit();
                q->FieldByName(CampoTestoFile)->SetValue(Testo);
                q->FieldByName(CampoUltMod)->SetValue(UltimaModifica);
                q->Post();
            }
        } else {
            q->Append();
            q->FieldByName(CampoKey1)->SetValue(NomeFile);
            q->FieldByName(CampoTestoFile)->SetValue(Testo);
            q->FieldByName(CampoUltMod)->SetValue(UltimaModifica);
            q->Post();
        }
        return true;
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("AggiornaFileTabella"),
                                  {QStringLiteral("Nome tabella: ") + NomeTabella,
                                   QStringLiteral("Nome file: ") + NomeFile,
                                   QStringLiteral("Ultima modifica file: ") + UltimaModifica,
                                   QStringLiteral("Ultima modifca tabella: ") + memorizzata});
    }
    return false;
}

// The file table's lock of a folder load, taken before its first store and kept to the end of
// the load: each lock and release is a write of the lock list that every workstation shares, two
// per file stored otherwise. The other workstations are kept out of the table all the same, from
// the first store to the last; a load with nothing to store takes no lock at all.
class TBloccoTabellaCaricamento {
public:
    TBloccoTabellaCaricamento(const QString& NomeTabella, const QString& PathMaschera)
        : FNomeTabella(NomeTabella),
          FInfo(QStringLiteral("aggiornamento file tabella: ") + NomeTabella + QStringLiteral(" - ") +
                QFileInfo(PathMaschera).fileName()) {}

    // True once the lock is held. A lock refused is asked for again at the next file, as the
    // store of each file would ask for its own.
    bool Prendi() {
        if (!FPreso)
            FPreso = StartLockNomeTabella(FNomeTabella, FInfo, false);
        return FPreso;
    }
    // At the end of the load, also after a failure. Not in a destructor: a release that cannot be
    // done may end the program through an exception.
    void Rilascia() {
        if (std::exchange(FPreso, false))
            EndLockNomeTabella(FNomeTabella);
    }

private:
    QString FNomeTabella;
    QString FInfo;
    bool FPreso = false;
};

} // namespace

bool AggiornaFileTabella(const QString& NomeTabella, const QString& NomeFile, const QString& Testo,
                         const QString& UltimaModifica) {
    return MemorizzaFile(NomeTabella, NomeFile, Testo, UltimaModifica, true);
}

// The splash says what is done in the user's words: the program's own files are brought up to
// date, never which table or file of its own keeps them.
bool AggiornaFileTabella(const QString& NomeTabella, const QString& PathMaschera) {
    SetSplashProgress(QStringLiteral("Verifica dei file del programma da aggiornare in corso... "), 0, 0);
    SetSplashFormDescr(QString());
    if (!StartLock(LOCK_AGGIORNA, ltTabella, QStringLiteral("Aggiornamento file tabella"), true))
        return false;
    bool risultato = false;
    QString corrente;
    TBloccoTabellaCaricamento blocco(NomeTabella, PathMaschera);
    try {
        TUltimeModifiche memorizzate;
        const QFileInfoList file = FileDellaMaschera(PathMaschera);
        for (int i = 0; i < file.size(); ++i) {
            const QFileInfo& fi = file[i];
            corrente = fi.absoluteFilePath();
            if (!fi.exists())
                continue;
            const QString chiave = fi.fileName().toLower();
            SetSplashFormDescr(QStringLiteral("Aggiornamento dei file del programma: ") +
                               QString::number(i + 1) + QStringLiteral(" di ") +
                               QString::number(file.size()));
            const QString ultMod = FormattaDataOraCompatta(false, fi.lastModified());
            if (ultMod > memorizzate.Di(NomeTabella, chiave)) {
                const bool memorizzato =
                    blocco.Prendi() &&
                    MemorizzaFile(NomeTabella, chiave, TestoFileDaByte(FileToAnsiString(corrente)), ultMod, false);
                // A newer file left unstored by a cause that may pass (its table held by another
                // workstation and the wait given up, a store that failed) stays for the next load:
                // deleted, it would be lost. One whose name no table holds goes, as the others do.
                if (!memorizzato && chiave.size() <= LUNGHEZZA_MAX_NOME_FILE)
                    continue;
                if (memorizzato)
                    memorizzate.Memorizzata(NomeTabella, chiave, ultMod);
            }
            EliminaFileSciolto(corrente);
        }
        if (!file.isEmpty())
            SetSplashProgress(QStringLiteral("Aggiornamento dei file del programma completato"), 0, 0);
        risultato = true;
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("AggiornaFileTabella"),
                                  {QStringLiteral("Nome tabella: ") + NomeTabella,
                                   QStringLiteral("Path: ") + PathMaschera,
                                   QStringLiteral("Nome file: ") + corrente});
    }
    blocco.Rilascia();
    EndLock(LOCK_AGGIORNA, ltTabella);
    SetSplashFormDescr(QString());
    SetSplashFormFooter(QString());
    return risultato;
}

void EliminoFileNonDiSistema(const QString& PathMaschera) {
    for (const QFileInfo& fi : FileDellaMaschera(PathMaschera))
        EliminaFileSciolto(fi.absoluteFilePath());
}

bool EsisteFileTabella(const QString& NomeFile) {
    const QString chiave = NomeFile.toLower();
    const TQueryAperta q(
        EseguiQuery(SelectFile(GetNomeTabellaFile(chiave),
                               QStringLiteral("count(") + CampoKey1 + QStringLiteral(") as totale"), chiave),
                    false, QString(), false));
    return q && !q->IsEmpty() && q->FieldByName(QStringLiteral("totale"))->AsInteger() > 0;
}

std::optional<QString> UltimaModificaFileTabella(const QString& NomeFile) {
    const QString chiave = QFileInfo(NomeFile).fileName().toLower();
    const TQueryAperta q(EseguiQuery(SelectFile(GetNomeTabellaFile(chiave), CampoUltMod, chiave)));
    if (!q)
        throw Exception(QStringLiteral("Lettura delle tabelle dei file non riuscita: ") + NomeFile);
    if (q->IsEmpty())
        return std::nullopt;
    return q->FieldByName(CampoUltMod)->AsString();
}

namespace {

// The stored text, nothing when the file is not stored; Letta false when the tables could not be
// read (the database layer has reported it).
std::optional<QString> LeggiTesto(const QString& NomeFile, bool& Letta) {
    const QString chiave = QFileInfo(NomeFile).fileName().toLower();
    const TQueryAperta q(EseguiQuery(SelectFile(GetNomeTabellaFile(chiave), CampoTestoFile, chiave)));
    Letta = q != nullptr;
    if (!q || q->IsEmpty())
        return std::nullopt;
    return q->FieldByName(CampoTestoFile)->AsString();
}

} // namespace

std::optional<QString> LeggiFileTabella(const QString& NomeFile) {
    bool letta = false;
    std::optional<QString> testo = LeggiTesto(NomeFile, letta);
    if (!letta)
        throw Exception(QStringLiteral("Lettura delle tabelle dei file non riuscita: ") + NomeFile);
    return testo;
}

std::optional<QString> TestoFileTabella(const QString& NomeFile) {
    bool letta = false;
    return LeggiTesto(NomeFile, letta);
}

QString FileTabellaToString(const QString& NomeFile) {
    return TestoFileTabella(NomeFile).value_or(QString());
}

std::unique_ptr<TIniFile> FileTabellaToMemIni(const QString& NomeFile) {
    try {
        auto ini = std::make_unique<TIniFile>();
        ini->CaricaDaTesto(FileTabellaToString(NomeFile));
        return ini;
    } catch (...) {
        SegnalaEccezione(QStringLiteral("FileTabellaToMemIni"),
                         QStringLiteral("Nome file tabella: ") + NomeFile);
    }
    return nullptr;
}

bool FileTabellaToFile(const QString& NomeFile, const QString& Destinazione) {
    try {
        const std::optional<QString> testo = TestoFileTabella(NomeFile);
        if (!testo) {
            ViewMessaggio({QStringLiteral("Funzione: FileTabellaToFile"),
                           QStringLiteral("File ") + NomeFile + QStringLiteral(" non trovato"),
                           QStringLiteral("Path: ") + Destinazione},
                          QString(), mtInformation);
            return false;
        }
        QString percorso = Destinazione;
        if (percorso.isEmpty())
            percorso = CartellaTemp() + NomeFile;
        else if (percorso.endsWith(QLatin1Char('/')))
            percorso += NomeFile;
        return AnsiStringToFile(percorso, ByteDaTestoFile(*testo));
    } catch (...) {
        SegnalaEccezioneParametri(
            QStringLiteral("FileTabellaToFile"),
            {QStringLiteral("Nome file tabella: ") + NomeFile, QStringLiteral("Path dest: ") + Destinazione});
    }
    return false;
}

namespace {

// Where an installation keeps the model: beside the program, or in the shared data of its prefix.
QStringList CartelleModelloPossibili() {
    const QString app = QCoreApplication::applicationDirPath();
    return {QDir::cleanPath(app + QStringLiteral("/model")) + QLatin1Char('/'),
            QDir::cleanPath(app + QStringLiteral("/../share/zov/model")) + QLatin1Char('/')};
}

} // namespace

QString CartellaModello() {
    for (const QString& c : CartelleModelloPossibili())
        if (QFileInfo(c).isDir())
            return c;
    return QString();
}

QStringList RigheFileModelloMancante(const QString& NomeFile) {
    const QString installata = CartellaModello();
    return {QStringLiteral("File non trovato: ") + NomeFile,
            QStringLiteral("Cercato tra i file del modello nel database, nella cartella di importazione ") +
                PrgConf.Dirs.ImportaDati +
                (installata.isEmpty()
                     ? QStringLiteral(
                           " e nella cartella del modello installata con il programma, che non esiste: ") +
                           CartelleModelloPossibili().join(QStringLiteral(" o "))
                     : QStringLiteral(" e nella cartella del modello installata con il programma: ") +
                           installata),
            QString(),
            QStringLiteral("Reinstallare il programma, oppure copiare i file del modello nella cartella di "
                           "importazione e riavviare il programma.")};
}

bool CopiaFileModello(const QString& CartellaOrigine, const QString& CartellaImporta) {
    if (CartellaOrigine.isEmpty() || CartellaImporta.isEmpty())
        return false;
    QDir().mkpath(CartellaImporta);
    bool ok = true;
    try {
        TUltimeModifiche memorizzate;
        for (const QFileInfo& fi : QDir(CartellaOrigine).entryInfoList(QDir::Files, QDir::Name)) {
            const QString chiave = fi.fileName().toLower();
            const QString ultMod = FormattaDataOraCompatta(false, fi.lastModified());
            if (ultMod <= memorizzate.Di(GetNomeTabellaFile(chiave), chiave))
                continue;
            const QString dest = CartellaImporta + fi.fileName();
            // The copy keeps the original's time: that is what decides whether it is newer.
            QFile copia(dest);
            QString errore;
            ok = CopiaFileNuovo(fi.absoluteFilePath(), dest, errore) && copia.open(QIODevice::Append) &&
                 copia.setFileTime(fi.lastModified(), QFileDevice::FileModificationTime) && ok;
        }
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("CopiaFileModello"),
                                  {QStringLiteral("Cartella modello: ") + CartellaOrigine});
        return false;
    }
    return ok;
}
