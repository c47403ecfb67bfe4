/*
 * Keeps the telematic control modules, which are jar files, in line with the lists published
 * online. CheckAggiornamentoControlliTelematici makes a quick comparison and offers the update
 * window, which OpenAggiornamentoControlliTelematiciForm runs under an operation lock and a table
 * lock. In TAggiornamentoControlli, LoadInfo downloads the lists and must fill the rows before
 * anything can be updated; AggiornaControlliTelematici then downloads the flagged modules, checks
 * their digests, swaps the files in and writes the catalogue row. Events are processed during the
 * work, so FOccupato keeps other operations out and Interrompi carries the user's request to stop.
 */
#include "shell/LibAggCtrlTelem.h"

#include "database/definizioni/LibResUtils.h"
#include "database/sessione/LibDB.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibAggiornamento.h"
#include "framework/LibControlliTelematici.h"
#include "framework/LibDesktop.h"
#include "framework/LibEccezioni.h"
#include "framework/LibGlobals.h"
#include "framework/LibInternet.h"
#include "framework/LibMsgMemoForm.h"
#include "framework/LibUtils.h"
#include "framework/LibUtilsFile.h"
#include "platform/Risponditore.h"
#include "shell/LibAggCtrlTelemForm.h"
#include "shell/LibOperazioni.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>

#include <filesystem>

namespace {

const QString TestoAttendere = QStringLiteral("Attendere completamento operazioni");
const QString TestoNonDisponibile = QStringLiteral("Download non disponibile: riprovare più tardi ");
const QString TestoImprontaNonValida =
    QStringLiteral("Impronta SHA-256 non corrispondente: controllo non aggiornato ");
const QString SuffissoNuovo = QStringLiteral(".nuovo");

// Fields are read as trimmed text, so that padding in a column does not weigh in the comparisons
// of dates and versions.
QString Campo(TDataSet* Tabella, const char* Nome) {
    return GetValoreCampo(Tabella, QString::fromLatin1(Nome), QString(), false, varString).toString().trimmed();
}

// A name for which PercorsoControllo gives no path counts as a missing file.
bool FileNellaCartella(const QString& NomeFileJar) {
    const QString percorso = PercorsoControllo(NomeFileJar);
    return !percorso.isEmpty() && QFileInfo::exists(percorso);
}

// The announced size of the address differs from the local file's (-1 when the file is missing);
// a server that announces none says nothing.
bool DimensioneDiversa(const QString& Link, const QString& NomeFileJar) {
    if (Link.isEmpty())
        return false;
    const qint64 remota = GetDimensioneFileURL(Link);
    // With 5000 announced and no local file, 5000 differs from -1 and the answer is true; with 0
    // announced it is false whatever is on disk.
    return remota != 0 && remota != GetDimensioneFile(PercorsoControllo(NomeFileJar));
}

// "yyyymmdd" followed by the time's digits, as "dd/mm/yyyy hh:mm:ss".
QString DataOraIndice(const QString& Testo) {
    if (Testo.isEmpty())
        return {};
    // The colons go in from the right, so that the first does not shift the place of the second:
    // "143005" becomes "1430:05" and then "14:30:05". A time of four digits, "1430", gets only the
    // one in the middle.
    QString ora = Testo.mid(8);
    if (ora.size() > 4)
        ora.insert(4, u':');
    if (ora.size() > 2)
        ora.insert(2, u':');
    return YYYYMMDDToDate(Testo.left(8)) + u' ' + ora;
}

// Deletes the local copy of a list, downloads it again and reads its lines; false when it could not
// be downloaded (the reason shown).
bool ScaricaElenco(const QString& Link, QString& NomeFile, QStringList& Righe) {
    Righe.clear();
    NomeFile = NomeFileElenco(Link);
    if (NomeFile.isEmpty()) {
        ViewMessaggio({QStringLiteral("Indirizzo non valido: ") + Link}, QString(), mtError);
        return false;
    }
    // The old copy goes first, so that a failed download cannot leave an earlier list to be read
    // as the current one.
    QFile::remove(NomeFile);
    if (!GetInetFileURL(Link, NomeFile, {}, {QStringLiteral("Sito: Controlli telematici - Agenzia delle Entrate")}))
        return false;
    Righe = LeggiRigheFileTesto(NomeFile);
    return true;
}

void MessaggioServerNonRaggiungibile() {
    ViewMessaggioStr(QStringLiteral("Server \"Agenzia Entrate\" non raggiungibile."), QString(), mtInformation);
}

// Only an explicit yes counts; any other way of closing the question is a no.
bool Conferma(const QStringList& Righe, TMsgDlgType Tipo) {
    return ViewQueryMessaggioRighe(Righe, QString(), Tipo, {mbYes, mbNo}, mbYes) == mrYes;
}

// A module file on its way in: downloaded beside its final name until the whole module is ready.
struct TFileControllo {
    QString Link;
    QString Jar;
    QString Nuovo; // the downloaded file not yet swapped in
};

// Whatever was downloaded and not swapped in is deleted at the end.
struct TFileNuovi {
    std::vector<TFileControllo> File;
    // Runs on every way out of the update, exceptions included. Nuovo is set before its download
    // starts, so a file left half written is removed too.
    ~TFileNuovi() {
        for (const TFileControllo& f : File)
            if (!f.Nuovo.isEmpty())
                QFile::remove(f.Nuovo);
    }
};

// Renames the new file over the old one in one step.
bool SostituisciFile(const QString& Nuovo, const QString& Destinazione) {
    // std::filesystem::rename replaces an existing destination, which QFile::rename refuses to do.
    // Both names lie in the same folder, so no copy between disks is involved. The form with the
    // error code reports a failure instead of throwing.
    std::error_code errore;
    std::filesystem::rename(QFile::encodeName(Nuovo).toStdString(), QFile::encodeName(Destinazione).toStdString(),
                            errore);
    if (!errore)
        return true;
    ViewMessaggio({QStringLiteral("Impossibile sostituire il file: ") + Destinazione,
                   QStringLiteral("Errore: ") + QString::fromLocal8Bit(errore.message())},
                  QString(), mtError);
    return false;
}

} // namespace

// The tests go from the cheap to the costly: catalogue row, dates and versions, files on disk, and
// last the sizes asked of the server. Locate also moves the table to the module's row, and the
// later reads of Campo depend on that position.
bool ControlloDaAggiornare(const TRecordControllo& C, const TRecordIndice& I, TDataSet* Tabella,
                           bool ControllaDimensioni) {
    if (!Tabella || !Tabella->Locate(QStringLiteral("key1"), C.CodiceFornitura))
        return true;
    // The comparison of the codes keeps out an index record that was not found. Dates compare
    // correctly as text because they begin with the year: "20240115" comes after "20231231".
    // Versions need ConfrontaVersioni, since as text "1.10" would come before "1.9".
    if (I.CodiceFornitura == C.CodiceFornitura &&
        (I.DataPubblicazione + I.OraPubblicazione > Campo(Tabella, "datapubblica") ||
         I.DataVersione > Campo(Tabella, "dataversione") ||
         ConfrontaVersioni(I.Versione, Campo(Tabella, "versione")) > 0))
        return true;
    // Both the files named by the list and those named by the catalogue row must be on disk; one
    // missing is enough to ask for the update.
    for (const QString& jar : {C.NomeFileJar1, C.NomeFileJar2})
        if (!jar.isEmpty() && !FileNellaCartella(jar))
            return true;
    for (const QString& jar : NomiJar(Campo(Tabella, "nomejar")))
        if (!FileNellaCartella(jar))
            return true;
    // The size checks put a question to the server for each address, so the quick check goes
    // without them.
    if (!ControllaDimensioni)
        return false;
    if (DimensioneDiversa(C.Link1, C.NomeFileJar1) || DimensioneDiversa(C.Link2, C.NomeFileJar2))
        return true;
    // Files of the index are compared only when they are already there.
    return (FileNellaCartella(I.NomeFileJar1) && DimensioneDiversa(I.Link1, I.NomeFileJar1)) ||
           (FileNellaCartella(I.NomeFileJar2) && DimensioneDiversa(I.Link2, I.NomeFileJar2));
}

// Answers only whether at least one module needs updating, so it stops at the first. Without a
// configured address, an open database or the catalogue table it returns without asking anything.
void CheckAggiornamentoControlliTelematici() {
    bool daAggiornare = false;
    try {
        const QString indirizzo = IndirizzoGestioneControlli();
        if (PrgConf.AppInfo.SiglaTel.isEmpty() || indirizzo.isEmpty() || !UniDB)
            return;
        const QString tabella = GetNomeTabellaDaIdRes(IdResControlliTelematici);
        if (tabella.isEmpty() || !UniDB->EsisteTabella(tabella, false))
            return;
        const TQueryAperta q(EseguiQuery(QStringLiteral("select * from ") + tabella));
        if (!q)
            return;
        TIniFile gestione;
        gestione.CaricaDaTesto(HTTPReadString(indirizzo, 5000));
        const QStringList esclusi = ControlliDaEscludere(gestione);
        QString nomeFile;
        QStringList elenco;
        QStringList indice;
        // Each step runs only if the one before succeeded, so the index is not downloaded when the
        // list of modules is missing or invalid. The local file name is not used afterwards, hence
        // the one variable for both.
        if (!LinkControlli(gestione).isEmpty() && !LinkIndice(gestione).isEmpty() &&
            ScaricaElenco(LinkControlli(gestione), nomeFile, elenco) && VerificaFileElenco(elenco) &&
            ScaricaElenco(LinkIndice(gestione), nomeFile, indice) && VerificaFileElenco(indice))
            for (const QString& riga : elenco) {
                TRecordControllo c;
                TRecordIndice i;
                if (!LeggiRecordControllo(riga, c) || ControlloEscluso(c.CodiceFornitura, esclusi))
                    continue;
                // The result can be ignored: ControlloDaAggiornare compares the codes and
                // disregards a record that is not this module's.
                CercaRecordIndice(c.CodiceFornitura, indice, i);
                // The assignment inside the condition is intended: the flag keeps the last answer
                // and ends the loop when it is true.
                if ((daAggiornare = ControlloDaAggiornare(c, i, q, false)))
                    break;
            }
    } catch (...) {
        SegnalaEccezione(QStringLiteral("CheckAggiornamentoControlliTelematici"));
        daAggiornare = false;
    }
    // Asked after the try block, where the query has gone out of scope, so that it is no longer
    // held when the window locks the same table.
    if (daAggiornare && Conferma({QStringLiteral("Attenzione: controlli telematici da aggiornare."), QString(),
                                  QStringLiteral("Procedere con l'aggiornamento?")},
                                 mtWarning))
        OpenAggiornamentoControlliTelematiciForm();
}

// The operation lock comes first and the table lock second, so that a second run is stopped before
// it touches the table.
void OpenAggiornamentoControlliTelematiciForm() {
    if (!StartLockOperazione(QString::fromLatin1(LockAggCtrlTelem),
                             QStringLiteral("Aggiornamento tabella controlli telematici"), true))
        return;
    TUniTable* tabella = nullptr;
    try {
        // A failed look-up of the table's name has already said why.
        const QString nome = GetNomeTabellaDaIdRes(IdResControlliTelematici, 1);
        if (!nome.isEmpty() && UniDB) {
            if (!UniDB->EsisteTabella(nome, false))
                ViewMessaggioStr(QStringLiteral("Tabella non trovata: ") + nome, QString(), mtInformation);
            else if ((tabella = LockTabella(nome))) {
                // The form lives only in this block: it is destroyed before the table it works on
                // is unlocked below.
                TAggCtrlTelemForm form(tabella, GetMainForm());
                Risponditore().EseguiFinestra(form);
            }
        }
    } catch (...) {
        SegnalaEccezione(QStringLiteral("OpenAggiornamentoControlliTelematiciForm"));
    }
    // Reached after an exception too; the locks are released in the reverse of the order in which
    // they were taken.
    UnlockTabella(tabella);
    EndLockOperazione(QString::fromLatin1(LockAggCtrlTelem));
}

// ---------------------------------------------------------------------------------------------
// The window's work

TAggiornamentoControlli::TAggiornamentoControlli(TDataSet* TabellaControlli, QObject* Parent)
    : QObject(Parent), TabellaControlli(TabellaControlli) {}

// -1 is accepted and means no current row. The signal is sent only for a real change, so selecting
// the same row again does not start another refresh.
void TAggiornamentoControlli::SetRigaCorrente(int Riga) {
    if (Riga == FRigaCorrente || Riga >= int(FRighe.size()))
        return;
    FRigaCorrente = Riga;
    Q_EMIT RigaAttivata(Riga);
}

// Riga must be an index of FRighe; it is not checked here.
void TAggiornamentoControlli::ImpostaStato(int Riga, const QString& Testo) {
    FRighe[size_t(Riga)].Stato = Testo;
    Q_EMIT RigaCambiata(Riga);
}

// Guards the operations that must not run during an update. The user is told why nothing happens,
// and the caller has only to return.
bool TAggiornamentoControlli::Libero() const {
    if (FOccupato)
        ViewMessaggioStr(TestoAttendere, QString(), mtInformation);
    return !FOccupato;
}

void TAggiornamentoControlli::ImpostaOccupato(bool Valore) {
    FOccupato = Valore;
    Q_EMIT OccupatoCambiato(Valore);
}

// Processing the events is what lets a click on the window set Interrompi while the update runs in
// the same thread. Any other slot can run here as well, so FOccupato must already be set when this
// is called.
bool TAggiornamentoControlli::Interrotto() {
    QCoreApplication::processEvents();
    return Interrompi;
}

// Keeps apart a list that could not be downloaded and one that arrived but is not valid, because
// CaricaElenchi tolerates the second for the index. An invalid list is emptied, so none of its
// lines is ever used.
TAggiornamentoControlli::TElenco TAggiornamentoControlli::CaricaElenco(const QString& Link, QString& NomeFile,
                                                                      QStringList& Righe) {
    Q_EMIT TestoStato(QStringLiteral("Download file \"") + QFileInfo(NomeFileElenco(Link)).fileName() +
                      QStringLiteral("\" in corso..."));
    if (!ScaricaElenco(Link, NomeFile, Righe))
        return TElenco::NonScaricato;
    if (VerificaFileElenco(Righe))
        return TElenco::Valido;
    MessaggioServerNonRaggiungibile();
    Righe.clear();
    return TElenco::NonValido;
}

// The management file must come first, since it holds the addresses of both lists, the exclusions
// and the digests used later by AggiornaControllo. The lists are cleared at the start, so a
// failure leaves no lines from an earlier load.
bool TAggiornamentoControlli::CaricaElenchi() {
    FileControlli.clear();
    FileIndice.clear();
    const QString indirizzo = IndirizzoGestioneControlli();
    // Without an update server there is nothing to ask: the user is told who sets it.
    if (indirizzo.isEmpty()) {
        ViewMessaggio(QStringList{QStringLiteral("Impossibile scaricare l'elenco dei moduli di controllo.")} +
                          RigheComeOttenereControlli(),
                      QString(), mtInformation);
        return false;
    }
    Q_EMIT TestoStato(QStringLiteral("Download file gestione controlli telematici in corso..."));
    FileGestione.CaricaDaTesto(HTTPReadString(indirizzo));
    const QString linkControlli = LinkControlli(FileGestione);
    const QString linkIndice = LinkIndice(FileGestione);
    if (linkControlli.isEmpty() || linkIndice.isEmpty()) {
        ViewMessaggio(QStringList{linkControlli.isEmpty()
                                      ? QStringLiteral("Url controlli telematici non trovato")
                                      : QStringLiteral("Url indice controlli telematici non trovato"),
                                  QStringLiteral("Impossibile scaricare il file: ") + indirizzo} +
                          RigheComeOttenereControlli(),
                      QString(), mtInformation);
        return false;
    }
    FileDaEscludere = ControlliDaEscludere(FileGestione);
    if (CaricaElenco(linkControlli, NomeFileControlli, FileControlli) != TElenco::Valido)
        return false;
    // Without a valid index the modules are still listed.
    if (CaricaElenco(linkIndice, NomeFileIndice, FileIndice) == TElenco::NonScaricato)
        return false;
    Q_EMIT TestoStato(QString());
    return true;
}

void TAggiornamentoControlli::LoadInfo() {
    if (!Libero())
        return;
    try {
        FRighe.clear();
        // Reset before the signal, so that whoever reacts to it does not find an index into the
        // rows just removed.
        FRigaCorrente = -1;
        Q_EMIT ElencoCambiato();
        if (CaricaElenchi()) {
            for (const QString& riga : std::as_const(FileControlli)) {
                TRecordControllo c;
                TRecordIndice i;
                if (!LeggiRecordControllo(riga, c) || ControlloEscluso(c.CodiceFornitura, FileDaEscludere))
                    continue;
                CercaRecordIndice(c.CodiceFornitura, FileIndice, i);
                // Here the sizes are compared too, which can take a request to the server for each
                // address. That is why the change is announced row by row: the list grows while
                // the check goes on.
                FRighe.push_back({c.CodiceFornitura, c.Descrizione, ControlloDaAggiornare(c, i, TabellaControlli, true),
                                  QString()});
                Q_EMIT ElencoCambiato();
            }
            // With no rows this passes -1, which is already the current value, so no signal is
            // sent.
            SetRigaCorrente(FRighe.empty() ? -1 : 0);
        }
    } catch (...) {
        SegnalaEccezione(QStringLiteral("LoadInfo"));
    }
    Q_EMIT TestoStato(QStringLiteral("Totale controlli: ") + QString::number(FRighe.size()));
}

// One command with three effects: it loads the list if there is none, starts the update, or, while
// an update is running, offers to stop it.
void TAggiornamentoControlli::AggiornaControlliTelematici() {
    if (FRighe.empty()) {
        LoadInfo();
        if (FRighe.empty())
            return;
    }
    // Reached when the command is given again while events are being processed by the running
    // update. It only sets the flag: the outer call sees it at its next check and stops by itself.
    if (FOccupato) {
        if (Conferma({QStringLiteral("Interrompere l'operazione corrente?")}, mtWarning))
            Interrompi = true;
        return;
    }
    // A request left from before must not stop the new run, and the busy flag has to be up before
    // the first events are processed.
    Interrompi = false;
    ImpostaOccupato(true);
    QCoreApplication::processEvents();
    try {
        for (int r = 0; r < int(FRighe.size()); ++r)
            ImpostaStato(r, QString());
        bool completato = true;
        // Only Fermato ends the loop. A module that is not available or fails its digest leaves
        // the reason in its row and the next one is tried.
        for (int r = 0; r < int(FRighe.size()) && completato; ++r) {
            SetRigaCorrente(r);
            TRecordControllo c;
            if (Interrotto())
                completato = false;
            else if (FRighe[size_t(r)].DaAggiornare && GetRecordControllo(FRighe[size_t(r)].Codice, FileControlli, c))
                completato = AggiornaControllo(r, c) != TEsito::Fermato;
        }
        if (completato)
            ViewMessaggioStr(QStringLiteral("Aggiornamento controlli telematici completato"), QString(),
                             mtInformation);
    } catch (...) {
        SegnalaEccezione(QStringLiteral("AggiornaControlliTelematici"));
    }
    // Outside the try block, so that the window becomes usable again after an exception too.
    Interrompi = false;
    ImpostaOccupato(false);
}

// Works in three stages: all files are downloaded and checked, then swapped in, then recorded in
// the catalogue. A failure in the first stage leaves the installed module untouched. When the
// index knows the module, its addresses and names are used in place of those of the list.
TAggiornamentoControlli::TEsito TAggiornamentoControlli::AggiornaControllo(int Riga, const TRecordControllo& C) {
    TRecordIndice I;
    const bool nellIndice = CercaRecordIndice(C.CodiceFornitura, FileIndice, I);
    TFileNuovi nuovi;
    nuovi.File.push_back({nellIndice ? I.Link1 : C.Link1, nellIndice ? I.NomeFileJar1 : C.NomeFileJar1, {}});
    const QString link2 = nellIndice ? I.Link2 : C.Link2;
    if (!link2.isEmpty())
        nuovi.File.push_back({link2, nellIndice ? I.NomeFileJar2 : C.NomeFileJar2, {}});
    QStringList nomi, impronte;
    for (const TFileControllo& f : nuovi.File) {
        nomi << f.Jar;
        // Each digest is kept with its file name, giving for two files
        // "a.jar=<digest>;b.jar=<digest>" in the same order as nomeJar.
        impronte << f.Jar + u'=' + SHA256Controllo(FileGestione, f.Jar).trimmed().toLower();
    }
    const QString nomeJar = nomi.join(u';');
    // Puts the reason in the row, followed by the file names, and hands back the outcome, so that
    // both are given in a single return.
    const auto esito = [&](TEsito Esito, const QString& Stato) {
        ImpostaStato(Riga, Stato + nomeJar);
        return Esito;
    };

    for (TFileControllo& f : nuovi.File) {
        const QString percorso = PercorsoControllo(f.Jar);
        const QString sha = SHA256Controllo(FileGestione, f.Jar);
        if (percorso.isEmpty())
            return esito(TEsito::NonDisponibile, TestoNonDisponibile);
        // Without a published digest the file could not be checked, so it is not even downloaded.
        if (sha.isEmpty())
            return esito(TEsito::ImprontaNonValida, TestoImprontaNonValida);
        if (VerificaSHA256File(percorso, sha))
            continue; // the published file is already there
        // The user may have selected another row in the meantime, and the progress is written to
        // the current one: it must be this module's before the download starts.
        SetRigaCorrente(Riga);
        if (Interrotto())
            return TEsito::Fermato;
        // The progress counters start again for each file; -1 lets even 0% be shown.
        PrevProgress = -1;
        CountInterrompi = 0;
        f.Nuovo = percorso + SuffissoNuovo;
        const bool scaricato = GetInetFileURL(f.Link, f.Nuovo, [&](const QString&, qint64 Ricevuti, qint64 Totale) {
            return ProgressoDownloadControllo(f.Jar, Ricevuti, Totale);
        });
        if (!scaricato) {
            // After a stop by the user there is nothing to ask. Otherwise a yes gives up this
            // module and goes on with the next, while any other answer ends the whole update.
            if (Interrompi || !Conferma({QStringLiteral("Impossibile effettuare il download del file:"), f.Link,
                                         QStringLiteral("Continuare con l'operazione")},
                                        mtConfirmation))
                return TEsito::Fermato;
            return esito(TEsito::NonDisponibile, TestoNonDisponibile);
        }
        // The check for a valid jar comes before the digest, so that something else sent in its
        // place is reported as not available and not as a wrong digest.
        if (!CheckValidFileJar(f.Nuovo))
            return esito(TEsito::NonDisponibile, TestoNonDisponibile);
        if (!VerificaSHA256File(f.Nuovo, sha))
            return esito(TEsito::ImprontaNonValida, TestoImprontaNonValida);
        if (Interrotto())
            return TEsito::Fermato;
    }
    // Every file of the module is there and checked: only now is the installed one replaced.
    for (TFileControllo& f : nuovi.File) {
        // Empty for a file that already matched its digest and was not downloaded: it stays where
        // it is.
        if (f.Nuovo.isEmpty())
            continue;
        if (!SostituisciFile(f.Nuovo, PercorsoControllo(f.Jar)))
            return esito(TEsito::NonDisponibile, TestoNonDisponibile);
        // The file now has its final name, so TFileNuovi has nothing left to delete for it.
        f.Nuovo.clear();
    }
    // Must come before the catalogue row is written, because the names of the old files are known
    // only from that row.
    EliminaDatiDaEscludere(C.CodiceFornitura, nomi);
    if (!ScriviRigaCatalogo(C, I, nomeJar, impronte.join(u';')))
        return TEsito::Fermato;
    // Cleared only once the row is written: if writing fails the module stays flagged and a later
    // run tries it again.
    FRighe[size_t(Riga)].DaAggiornare = false;
    return esito(TEsito::Aggiornato, QStringLiteral("Download completato "));
}

// Removes the files of the installed version that the new one no longer has. With "a1.jar;b.jar"
// in the row and "a2.jar;b.jar" arriving, only a1.jar is deleted.
void TAggiornamentoControlli::EliminaDatiDaEscludere(const QString& Codice, const QStringList& NomiNuovi) {
    if (!TabellaControlli->Locate(QStringLiteral("key1"), Codice))
        return;
    for (const QString& jar : NomiJar(Campo(TabellaControlli, "nomejar")))
        if (!NomiNuovi.contains(jar))
            if (const QString percorso = PercorsoControllo(jar); !percorso.isEmpty())
                QFile::remove(percorso);
}

bool TAggiornamentoControlli::ScriviRigaCatalogo(const TRecordControllo& C, const TRecordIndice& I,
                                                 const QString& NomeJar, const QString& Impronte) {
    TDataSet* t = TabellaControlli;
    try {
        if (t->Locate(QStringLiteral("key1"), C.CodiceFornitura))
            t->Edit();
        else
            t->Append();
        // Only what the index says of this very module goes into the row (I is empty otherwise).
        const QStringList campi{QStringLiteral("key1"),          QStringLiteral("descrizione"),
                                QStringLiteral("nomejar"),       QStringLiteral("classecontrollo"),
                                QStringLiteral("classevisualizza"), QStringLiteral("datapubblica"),
                                QStringLiteral("versione"),      QStringLiteral("dataversione"),
                                QStringLiteral("impronte")};
        // Paired with campi by position: an entry added to or moved in one list needs the same
        // change in the other.
        const QStringList testi{C.CodiceFornitura, C.Descrizione,     NomeJar,    C.MainControllo,
                                C.MainDiagnostico, I.DataPubblicazione + I.OraPubblicazione,
                                I.Versione,        I.DataVersione, Impronte};
        // The agency's texts are cut to their columns, so that a long one never stops the update.
        QVariantList valori;
        for (qsizetype i = 0; i < campi.size(); ++i) {
            const TCampo* campo = t->FindField(campi[i]);
            // A column of size 30 takes the first 30 characters; one that is not found or declares
            // no size gets the text whole.
            valori << (campo && campo->Size() > 0 ? testi[i].left(campo->Size()) : testi[i]);
        }
        // Cancel takes the table out of editing, so that the next Locate does not find a
        // half-filled row pending.
        if (!SetValoreCampo(t, campi, valori)) {
            t->Cancel();
            return false;
        }
        t->Post();
        return true;
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("AggiornaControlliTelematici"),
                                  {QStringLiteral("Codice fornitura: ") + C.CodiceFornitura});
        // Cancel may throw in its turn after a failed write. The first error has already been
        // reported, so the second is dropped and the caller still gets false.
        try {
            t->Cancel();
        } catch (...) {
        }
        return false;
    }
}

// Called by the download as data arrives: 0 lets it go on, -1 stops it.
int TAggiornamentoControlli::ProgressoDownloadControllo(const QString& NomeFile, qint64 Ricevuti, qint64 Totale) {
    const QString file = QStringLiteral("Download file: \"") + NomeFile + u'"';
    const int percentuale = PercentualeSuTotale(Totale, Ricevuti);
    // The row is rewritten only when the percentage grows, not at every block received. Negative
    // sizes are raised to 0, since converted to unsigned they would show as enormous numbers.
    if (percentuale > PrevProgress && FRigaCorrente >= 0) {
        PrevProgress = percentuale;
        ImpostaStato(FRigaCorrente, file + u' ' + QString::number(percentuale) + QStringLiteral("% - Dimensione: ") +
                                        FormatByteSize(quint64(qMax<qint64>(Totale, 0))) +
                                        QStringLiteral(" - Ricevuti: ") +
                                        FormatByteSize(quint64(qMax<qint64>(Ricevuti, 0))));
    }
    // Events are processed once every 500 calls, to keep the window responsive without slowing the
    // download; a request to stop is therefore noticed at the next of these points.
    if (++CountInterrompi < 500)
        return 0;
    CountInterrompi = 0;
    if (Interrotto() && FRigaCorrente >= 0) {
        ImpostaStato(FRigaCorrente, file + QStringLiteral(" Interrotto"));
        return -1;
    }
    return 0;
}

// Downloads nothing itself: with the catalogue and the files gone, LoadInfo flags every module it
// lists and the user starts the update. The table is emptied first, so that if this fails the
// files are still there.
void TAggiornamentoControlli::ResetControlliTelematici() {
    if (!Libero())
        return;
    try {
        if (!Conferma({QStringLiteral("Attenzione: verranno riscaricati tutti i controlli telematici."), QString(),
                       QStringLiteral("Procedere con l'operazione?")},
                      mtWarning))
            return;
        if (!SvuotaTabella(TabellaControlli, 0))
            return;
        for (const QString& f : GetListaFile(PrgConf.Dirs.ControlliTelematici + QStringLiteral("*.jar")))
            QFile::remove(f);
        LoadInfo();
    } catch (...) {
        SegnalaEccezione(QStringLiteral("ResetControlliTelematici"));
    }
}

void TAggiornamentoControlli::EliminaControllo() {
    if (!Libero() || FRigaCorrente < 0)
        return;
    // A copy, because LoadInfo below clears FRighe.
    const TRigaControllo riga = FRighe[size_t(FRigaCorrente)];
    if (!Conferma({QStringLiteral("Attenzione: il controllo "), riga.Descrizione, QStringLiteral("verrà cancellato."),
                   QStringLiteral("Procedere con l'operazione?")},
                  mtConfirmation))
        return;
    TRecordControllo c;
    if (GetRecordControllo(riga.Codice, FileControlli, c))
        for (const QString& jar : {c.NomeFileJar1, c.NomeFileJar2})
            if (const QString percorso = PercorsoControllo(jar); !percorso.isEmpty())
                QFile::remove(percorso);
    // The module is published still, so it comes back in the list, now flagged because its files
    // are missing.
    LoadInfo();
    QCoreApplication::processEvents();
}

// Both results are emptied first, so with no current row the window shows blanks and not the
// previous module's details.
void TAggiornamentoControlli::AggiornaDettaglio(TDettaglioControllo& Locale, TDettaglioControllo& Disponibile) {
    Locale = {};
    Disponibile = {};
    if (FRigaCorrente < 0)
        return;
    try {
        const QString codice = FRighe[size_t(FRigaCorrente)].Codice;
        TRecordControllo c;
        if (GetRecordControllo(codice, FileControlli, c))
            Disponibile = {c.Descrizione, c.MainDiagnostico, c.MainControllo,
                           UnisciNomiJar(c.NomeFileJar1, c.NomeFileJar2), {}, {}, {}};
        TRecordIndice i;
        // The index takes precedence over the list for the file names, as in AggiornaControllo,
        // and is the only source of dates and version; a module it does not know shows those
        // empty.
        if (CercaRecordIndice(codice, FileIndice, i)) {
            Disponibile.NomeFileJar = UnisciNomiJar(i.NomeFileJar1, i.NomeFileJar2);
            Disponibile.DataPubb = DataOraIndice(i.DataPubblicazione + i.OraPubblicazione);
            Disponibile.DataVer = YYYYMMDDToDate(i.DataVersione);
            Disponibile.Versione = i.Versione;
        }
        TDataSet* t = TabellaControlli;
        // The values are assigned by position, so their order must follow that of the fields in
        // TDettaglioControllo. With no catalogue row Locale stays empty.
        if (t && t->Locate(QStringLiteral("key1"), codice))
            Locale = {Campo(t, "descrizione"),
                      Campo(t, "classevisualizza"),
                      Campo(t, "classecontrollo"),
                      Campo(t, "nomejar"),
                      DataOraIndice(Campo(t, "datapubblica")),
                      Campo(t, "versione"),
                      YYYYMMDDToDate(Campo(t, "dataversione"))};
    } catch (...) {
        SegnalaEccezione(QStringLiteral("AggiornaDettaglio"));
    }
}
