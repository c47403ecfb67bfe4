#include "imports/LibFileImportati.h"

#include "database/lock/LibLockUtils.h"
#include "framework/LibEccezioni.h"
#include "framework/LibGlobals.h"
#include "imports/KRipresaAsciiScrittura.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

namespace {

// How many times the files of a unit are read again when another run changed them while this one
// waited for their lock.
constexpr int LettureUnita = 3;

// What ModificaAscii writes over the first bytes of a file imported whole: only this program
// writes it, over a file it is about to delete.
constexpr QByteArrayView MarcaImportato = "[#]";

QString Prefisso() {
    return QStringLiteral("RIPRESA_");
}

// The lock of a unit: a key of the lock list, as a taxpayer's. Without a lock manager this process
// is the only one at work.
bool PrendiUnita(const QString& Chiave, const QString& NomeFile) {
    return !Locks || !Locks->Active() ||
           StartLock(Chiave, ltKey, QStringLiteral("Importazione in corso del file ") + NomeFile, true);
}

// This workstation as its records name it, cut to their column.
QString Computer(const TTabellaImportazione& T) {
    const int i = T.Indice(QStringLiteral("computer"));
    return i < 0 ? QString() : PrgConf.AppInfo.NomeComputer.left(T.Colonne[i].Size);
}

// The records' table as the run writes it. No table lock is taken on it: a file's records are
// written and deleted by the run that holds the file's unit, or once the file is gone.
const TTabellaImportazione& Tabella(TScrittoreImportazione& S) {
    return S.Tabella(IdResFileImportati);
}

QString Cause(const ECausaNota& e) {
    QStringList Righe = e.Righe();
    if (!e.Dettagli().isEmpty())
        Righe << e.Dettagli();
    return Righe.join(u' ');
}

} // namespace

QString ImprontaFile(const QByteArray& Dati, const TAttributiFile& Attributi) {
    QCryptographicHash h(QCryptographicHash::Sha256);
    for (const qint64 v : {qint64(Attributi.Inode), Attributi.Dimensione, Attributi.NascitaNs})
        h.addData(QByteArrayView(reinterpret_cast<const char*>(&v), sizeof v));
    h.addData(QByteArrayView(Dati).sliced(std::min<qsizetype>(3, Dati.size())));
    return QString::fromLatin1(h.result().toHex());
}

TFileLetto LeggiFileConImpronta(const QString& Nome) {
    TFileLetto f;
    f.Nome = Nome;
    f.Dati = LeggiFileIntero(Nome, &f.Attributi);
    f.Impronta = ImprontaFile(f.Dati, f.Attributi);
    return f;
}

TUnitaLetta::TUnitaLetta(const QStringList& File) {
    for (int Lettura = 1;; ++Lettura) {
        if (Leggi(File)) {
            FEsito = TEsito::Letta;
            return;
        }
        if (!FChiave.isEmpty() && FCausa.isEmpty()) {
            // Another run changed the files while this one waited: they are read again, unless the
            // first one went (that run imported it whole).
            Rilascia();
            if (!LeggiAttributiFile(File.front())) {
                FEsito = TEsito::Andata;
                return;
            }
            if (Lettura < LettureUnita)
                continue;
            FCausa = QStringLiteral("il file è cambiato a ogni lettura");
        }
        FEsito = TEsito::NonPresa;
        return;
    }
}

TUnitaLetta::~TUnitaLetta() {
    Rilascia();
}

bool TUnitaLetta::Leggi(const QStringList& File) {
    FFile.clear();
    for (const QString& f : File)
        FFile << LeggiFileConImpronta(f);
    FChiave = Prefisso() + FFile.front().Impronta;
    if (!PrendiUnita(FChiave, File.front())) {
        FChiave.clear();
        FCausa = QStringLiteral("un altro programma lo sta importando");
        return false;
    }
    for (const TFileLetto& f : std::as_const(FFile))
        if (LeggiAttributiFile(f.Nome) != f.Attributi)
            return false;
    return true;
}

void TUnitaLetta::Rilascia() {
    if (FChiave.isEmpty())
        return;
    if (Locks && Locks->Active())
        EndLock(FChiave, ltKey);
    FChiave.clear();
}

const TFileLetto* TUnitaLetta::File(const QString& Nome) const {
    for (const TFileLetto& f : FFile)
        if (f.Nome == Nome)
            return &f;
    return nullptr;
}

TImportatiDalFile::TImportatiDalFile(const TFileLetto& File)
    : FNome(File.Nome), FImpronta(File.Impronta), FModifica(QString::number(File.Attributi.ModificaNs)),
      FSegnato(File.Dati.startsWith(MarcaImportato)) {}

bool TImportatiDalFile::Importata(TScrittoreImportazione& S, int Riga) {
    if (!FImportate) {
        QSet<int> Righe;
        for (const QVector<QVariant>& r : S.Leggi(QStringLiteral("select key2, modifica from ") + Tabella(S).Nome +
                                                       QStringLiteral(" where key1 = ''"),
                                                   {FImpronta}))
            if (FSegnato || r.value(1).toString() == FModifica)
                Righe << r.value(0).toString().toInt();
        FImportate = std::move(Righe);
    }
    return FImportate->contains(Riga);
}

void TImportatiDalFile::Registra(TScrittoreImportazione& S, int Riga, const QString& Codice) {
    const TTabellaImportazione& T = Tabella(S);
    TValoriRiga Valori;
    // The code and the workstation only name the record: cut to their columns, never refused.
    const auto Imposta = [&](const char* Colonna, const QString& Valore) {
        if (const int i = T.Indice(QLatin1String(Colonna)); i >= 0)
            Valori.append({i, TScrittoreImportazione::Converti(
                                  T.Colonne[i], T.Colonne[i].Size > 0 ? Valore.left(T.Colonne[i].Size) : Valore)});
    };
    Imposta("key1", FImpronta);
    Imposta("key2", QString::number(Riga));
    Imposta("modifica", FModifica);
    Imposta("codice", Codice);
    Imposta("nomefile", FNome);
    Imposta("computer", Computer(T));
    S.Inserisci(T, Valori);
}

QString DimenticaFile(const QString& Impronta) {
    try {
        TScrittoreImportazione S({});
        S.Esegui(QStringLiteral("delete from ") + Tabella(S).Nome + QStringLiteral(" where key1 = ''"), {Impronta});
        return {};
    } catch (const ECausaNota& e) {
        return Cause(e);
    }
}

QString PulisciFileImportati(const QString& Cartella, const QStringList& Filtri) {
    try {
        TScrittoreImportazione S({});
        const TTabellaImportazione& T = Tabella(S);
        const QString Questa = QDir::cleanPath(QDir(Cartella).absolutePath());
        // Told apart here, not by the statement: an empty name may have been kept as null.
        QSet<QString> Registrate;
        for (const QVector<QVariant>& r :
             S.Leggi(QStringLiteral("select key1, nomefile, computer from ") + T.Nome, {}))
            if (r.value(2).toString() == Computer(T) &&
                QDir::cleanPath(QFileInfo(r.value(1).toString()).absolutePath()) == Questa)
                Registrate << r.value(0).toString();
        if (Registrate.isEmpty())
            return {};
        for (const QString& v : VociCartella(Cartella, Filtri)) {
            if (!CausaFileNonLeggibile(v).isEmpty())
                return {};
            Registrate.remove(LeggiFileConImpronta(v).Impronta);
        }
        for (const QString& Impronta : std::as_const(Registrate))
            S.Esegui(QStringLiteral("delete from ") + T.Nome + QStringLiteral(" where key1 = ''"), {Impronta});
        return {};
    } catch (const ECausaNota& e) {
        return Cause(e);
    }
}
