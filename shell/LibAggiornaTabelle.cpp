#include "shell/LibAggiornaTabelle.h"

#include "database/backup/LibBDE.h"
#include "database/sessione/LibDBValori.h"
#include "database/definizioni/LibResUtils.h"
#include "database/definizioni/LibStruttura.h"
#include "database/backup/LibXMLTabelle.h"
#include "framework/LibDesktop.h"
#include "framework/LibEccezioni.h"
#include "framework/LibGlobals.h"
#include "framework/LibSplashForm.h"
#include "framework/LibUtils.h"
#include "framework/LibUtilsFile.h"
#include "shell/LibOperazioni.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <cstring>

namespace {

const QString LockImportaDati = QStringLiteral("Lock_Aggiorna_Tabelle_Da_Importa_Dati");

// The last-write time as 14 digits, so that text order is time order; empty when unreadable
// (after the message that names the file).
QString DataFile(const QString& NomeFile) {
    const QDateTime d = QFileInfo(NomeFile).lastModified();
    if (!d.isValid()) {
        ViewMessaggio({QStringLiteral("Impossibile leggere la data ultima modifica del file: ") + NomeFile,
                       QStringLiteral("Errore: ") + QString::fromLocal8Bit(std::strerror(errno))},
                      {}, mtInformation);
        return {};
    }
    return FormattaDataOraCompatta(false, d);
}

// The "*.xml" files of the folder in name order, whatever the case of the extension: files
// delivered as "Comuni.XML" are table files too.
QStringList FileXML(const QString& Cartella) {
    QStringList r;
    const QDir d(Cartella);
    for (const QString& n : d.entryList(QDir::Files, QDir::Name))
        if (QFileInfo(n).suffix().compare(QLatin1String("xml"), Qt::CaseInsensitive) == 0)
            r << d.filePath(n);
    return r;
}

void EliminaFile(const QString& NomeFile) {
    SafeSetFileAttributes(NomeFile, 0x20); // archive only: a read-only copy goes too
    SafeDeleteFile(NomeFile);
}

} // namespace

int ProgressoSplashCallBack(const QString& Descr, int Position, int Max) {
    if (Max > 0)
        SetSplashFormDescr(Descr + u' ' + QString::number(Position) + QStringLiteral(" di ") +
                           QString::number(Max));
    else if (Max == -1)
        SetSplashFormDescr(Descr + u' ' + QString::number(Position) + QStringLiteral(" elementi "));
    else
        SetSplashFormDescr(Descr);
    return 0;
}

bool AggiornaAnagraficaUnicaDaDBF() {
    const QString Tabella = GetNomeTabellaDaIdRes(0, 1);
    // Only a table known to be empty is filled from the old file.
    if (Tabella.isEmpty() || GetNumeroRecords(Tabella) != 0)
        return false;
    SetSplashProgress(QStringLiteral("Verifica aggiornamento dell'anagrafica centrale in corso... "), 0, 0);
    const QString File = PrgConf.OldDirs.Dati + QStringLiteral("au-2008.dbf");
    try {
        const TTabellaVirtualeAperta Seme(QueryDBFDaFile(File));
        if (!Seme)
            return false;
        if (Seme->RecordCount() == 0)
            return true;
        const QString Data = DataFile(FileDbf(File));
        if (Data.isEmpty())
            return false;
        const bool Risultato = AggiornaTabella(Tabella, Seme, Data, ProgressoSplashCallBack);
        SetSplashProgress(QStringLiteral("Aggiornamento dell'anagrafica centrale completato"), 0, 0);
        return Risultato;
    } catch (...) {
        SegnalaEccezione(QStringLiteral("AggiornaAnagraficaUnicaDaDBF"));
        return false;
    }
}

void AggiornaTabelleDaImportaDati() {
    bool Bloccato = false;
    try {
        SetSplashProgress(QStringLiteral("Verifica tabelle da aggiornare in corso... "), 0, 0);
        const QStringList Lista = FileXML(PrgConf.Dirs.ImportaDati);
        if (Lista.isEmpty())
            return;
        if (!StartLockOperazione(LockImportaDati, QStringLiteral("Aggiornamento tabelle da \"Importa Dati\""),
                                 true))
            return;
        Bloccato = true;
        const int n = int(Lista.size());
        for (int k = 1; k <= n; ++k) {
            const QString& File = Lista[k - 1];
            if (!QFileInfo::exists(File))
                continue;
            const QString Tabella = QFileInfo(File).completeBaseName().toLower();
            SetSplashProgress(QStringLiteral("Aggiornamento tabella: ") + Tabella, k, n);
            SetSplashFormFooter(QStringLiteral("Tabella: ") + QString::number(k) + QStringLiteral(" di ") +
                                QString::number(n));
            const QString Data = DataFile(File);
            if (Data.isEmpty())
                continue;
            if (!NomeIdentificatoreValido(Tabella) || Tabella.startsWith(u'#')) {
                // A file name that cannot be a table's stays where it is, with a word to the user.
                ViewMessaggio({QStringLiteral("Funzione: AggiornaTabelleDaImportaDati"),
                               QStringLiteral("Nome tabella non valido: ") + Tabella,
                               QStringLiteral("File: ") + File},
                              {}, mtInformation);
                continue;
            }
            if (UniDB->EsisteTabella(Tabella, false)) {
                QString Caricato;
                LeggiTraceLog(QStringLiteral("ImportaDati_") + Tabella, Caricato);
                if (!Caricato.isEmpty() && Caricato >= Data) {
                    EliminaFile(File); // this date was loaded already
                    continue;
                }
            }
            const TTabellaVirtualeAperta Dati(XMLToTabellaVirtuale(File, ProgressoSplashCallBack));
            if (!Dati)
                continue; // unreadable: the file stays for the next start
            const bool Aggiornata = AggiornaTabella(Tabella, Dati, Data, ProgressoSplashCallBack);
            // A failed load keeps its file, so that the next start tries again.
            if (Aggiornata)
                EliminaFile(File);
        }
        SetSplashProgress(QStringLiteral("Aggiornamento tabelle completata"), 0, 0);
        SetSplashFormFooter(QString());
    } catch (...) {
        SegnalaEccezione(QStringLiteral("AggiornaTabelleDaImportaDati"));
    }
    if (Bloccato)
        EndLockOperazione(LockImportaDati);
}
