#include "imports/ImportazioneContabilita.h"

#include "framework/LibEccezioni.h"
#include "framework/LibFileIntero.h"
#include "framework/LibGlobals.h"
#include "framework/LibMsgMemoForm.h"
#include "framework/LibUtilsFile.h"
#include "framework/LibVer.h"
#include "imports/KRipresaAscii.h"
#include "shell/LibServiziEsterni.h"
#include "shell/LibStatoQuadri.h"
#include "taxpayers/LibStatoCompilazione.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <functional>

namespace {

const QString TestoAttesa = QStringLiteral("...Ripresa da Contabilità in corso...");

// The return files' extension: the model code, except for the program that names them otherwise.
QString EstensioneDichiarazioni() {
    const QString Sigla = PrgConf.AppInfo.Sigla.toUpper();
    return Sigla == QLatin1String("77O") ? QStringLiteral("77S") : Sigla;
}

bool ConFileIva() {
    const QString Sigla = PrgConf.AppInfo.Sigla.toUpper();
    return Sigla == QLatin1String("ZOV") || Sigla == QLatin1String("USP") || Sigla == QLatin1String("USC");
}

// What one file of a unit left: the run's outcome on it, what of it was not brought in, its lines.
struct TFileUnita {
    QString Nome;
    bool Riuscita = false;
    TRipresaAscii::TResto Resto;
    QStringList Errore;
    QStringList Conteggi;
    QStringList TerreniSenzaTipo;
};

TFileUnita EsitoFile(const QString& NomeFile, bool Riuscita, const TRipresaAscii& Ripresa) {
    return {NomeFile, Riuscita, Ripresa.Resto(), Ripresa.Errore().mid(1), Ripresa.Conteggi(), Ripresa.TerreniSenzaTipo()};
}

// Imports one unit (a return file with its registry companions, or a VAT file): a unit with a
// file that cannot be read is left whole where it is, named with the cause; otherwise each file
// keeps in the folder only the taxpayers (and cards) left out as verified or as held by another
// workstation, to be imported at a later start, never those brought in; what was refused goes
// into "Non importati/"; a file nothing of which is left is deleted. The return file of a unit
// whose companions keep something stays too (empty when none of its taxpayers does): the
// companions are read only beside it. What an imported file left to complete (its land parcels
// without their kind) goes into DaCompletare.
void ImportaUnita(TFileNonImportati& Esito, QStringList& DaCompletare, TEsitoQuadriScritti& Calcolo,
                  TRipresaAscii& Ripresa, const QString& NomeFile, bool ConCompagni) {
    const QStringList Unita = ConCompagni ? FileDellUnita(NomeFile) : QStringList{NomeFile};
    QStringList NonLeggibili;
    for (const QString& f : Unita)
        if (const QString Causa = CausaFileNonLeggibile(f); !Causa.isEmpty())
            NonLeggibili << QStringLiteral("Impossibile leggere il file ") + f + QStringLiteral(": ") + Causa;
    if (!NonLeggibili.isEmpty()) {
        Esito.NonLeggibili(Unita, NonLeggibili);
        return;
    }
    QList<TFileUnita> File;
    File << EsitoFile(NomeFile, Ripresa.RipresaDaAscii(NomeFile, 2, true), Ripresa);
    if (ConCompagni)
        for (const auto& [Estensione, IdRes] : {std::pair{QStringLiteral("aun"), 0}, {QStringLiteral("au2"), 500}})
            if (const QString Compagno = FileCompagno(NomeFile, Estensione); !Compagno.isEmpty())
                File << EsitoFile(Compagno, Ripresa.RipresaDaAsciiPerAU(Compagno, IdRes), Ripresa);
    // Once the cards are in too: the computations read them.
    Calcolo.Aggiungi(Ripresa.CalcolaQuadriImportati());
    const bool Verificate = !Ripresa.Escluse().Vuota();
    const bool InUso = !Ripresa.InUso().Vuota();
    bool Resta = false;
    for (const TFileUnita& f : std::as_const(File))
        Resta = Resta || !f.Resto.DaRiprovare.isEmpty();
    for (const TFileUnita& f : std::as_const(File)) {
        // Not even read (it could not be by the time its turn came): set aside as it is.
        if (!f.Resto.Letto) {
            Esito.MettiDaParte(f.Nome, f.Errore);
            continue;
        }
        const bool Lasciato = !f.Resto.DaRiprovare.isEmpty() || (Resta && f.Nome == NomeFile);
        if (!f.Resto.NonImportate.isEmpty()) {
            // The whole file, when nothing of it was brought in nor stays: moved as it is.
            if (!Lasciato && f.Resto.NonImportate == f.Resto.Letti)
                Esito.MettiDaParte(f.Nome, f.Errore);
            else
                Esito.MettiDaParte(f.Nome, f.Errore, f.Resto.NonImportate, !Lasciato);
            if (!Lasciato)
                continue;
        }
        if (Lasciato)
            Esito.Lascia(f.Nome, f.Conteggi, Verificate, InUso, f.Resto);
        else {
            Esito.Elimina(f.Nome);
            AggiungiParte(DaCompletare, f.TerreniSenzaTipo);
        }
    }
}

// What the files left in the folder hold and what lets them be imported at a later start.
QString IntestazioneLasciati(bool Verificate, bool InUso) {
    const QString Restano = QStringLiteral(": nei file/s indicati restano soltanto i loro dati (i dichiaranti importati ne "
                                           "sono stati tolti), che saranno importati al prossimo avvio");
    if (!InUso)
        return QStringLiteral("Le dichiarazioni verificate non sono state importate") + Restano +
               QStringLiteral(" dopo aver tolto la spunta \"Verificata\":");
    if (!Verificate)
        return QStringLiteral("Le dichiarazioni in uso da altri programmi non sono state importate") + Restano +
               QStringLiteral(", quando non saranno più in uso:");
    return QStringLiteral("Le dichiarazioni verificate o in uso da altri programmi non sono state importate") + Restano +
           QStringLiteral(" (le verificate dopo aver tolto la spunta \"Verificata\", le altre quando non saranno più in "
                          "uso):");
}

// Writes the file whole under its name, replacing it; the cause when it could not be.
QString ScriviIntero(const QString& NomeFile, const QByteArray& Dati) {
    try {
        TFileIntero f(NomeFile, TFileIntero::Sostituisce);
        f.Scrivi(Dati);
        f.Concludi();
        return {};
    } catch (const ECausaNota& e) {
        return e.Righe().join(u' ');
    }
}

} // namespace

void AggiungiParte(QStringList& Messaggio, const QStringList& Parte) {
    if (!Parte.isEmpty() && !Messaggio.isEmpty())
        Messaggio << QString();
    Messaggio += Parte;
}

QStringList ParteNonCalcolati(const QStringList& NonCalcolati) {
    if (NonCalcolati.isEmpty())
        return {};
    return QStringList{QStringLiteral("Dichiarazioni importate con quadri non calcolati, segnati \"Da ricalcolare\":"),
                       QString()} +
           NonCalcolati;
}

QStringList ParteAvvisi(const QStringList& Avvisi) {
    if (Avvisi.isEmpty())
        return {};
    return QStringList{QStringLiteral("Avvisi del calcolo dei quadri importati:"), QString()} + Avvisi;
}

QString TitoloChiusura(const QString& Titolo, bool Escluse, bool DaRicalcolare, bool InUso) {
    QStringList DaFare;
    if (Escluse)
        DaFare << QStringLiteral("dichiarazioni verificate escluse");
    if (DaRicalcolare)
        DaFare << QStringLiteral("quadri da ricalcolare");
    if (InUso)
        DaFare << QStringLiteral("dichiarazioni in uso da altri programmi escluse");
    return DaFare.isEmpty() ? Titolo : Titolo + QStringLiteral(", con ") + DaFare.join(QStringLiteral(" e "));
}

void MostraChiusura(const QStringList& Righe, TMsgDlgType Tipo, const QString& Dettagli) {
    // As many lines as a message box shows whole on a small screen.
    constexpr qsizetype RigheMassimeMessaggio = 25;
    if (Righe.size() <= RigheMassimeMessaggio) {
        if (Dettagli.isEmpty())
            ViewMessaggio(Righe, {}, Tipo);
        else
            ViewMessaggioDettagli(Righe, Dettagli, Tipo);
        return;
    }
    QStringList Memo = Righe;
    if (!Dettagli.isEmpty())
        Memo << QString() << QStringLiteral("Più informazioni:") << Dettagli;
    ViewMsgMemo(Memo, Righe.front());
}

QStringList FileDaImportare(const QString& Cartella, const QString& Estensione) {
    // Every entry, whatever its kind: one that cannot be read is named, never passed over. The
    // name filter ignores case: "A.zov" is a return file as "A.ZOV" is.
    QStringList Percorsi = VociCartella(Cartella, {QStringLiteral("*.") + Estensione});
    std::sort(Percorsi.begin(), Percorsi.end(), [](const QString& a, const QString& b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    return Percorsi;
}

void TFileNonImportati::MettiDaParte(const QString& NomeFile, const QStringList& Causa) {
    const QFileInfo fi(NomeFile);
    const QString Cartella = fi.absoluteDir().filePath(QLatin1String(CartellaNonImportati));
    const QString Destinazione = Cartella + u'/' + fi.fileName();
    const bool Spostato = QDir().mkpath(Cartella) && (!QFile::exists(Destinazione) || QFile::remove(Destinazione)) &&
                          QFile::rename(NomeFile, Destinazione);
    // Named where the user finds it now.
    FRighe << (Spostato ? Destinazione : NomeFile);
    for (const QString& r : Causa)
        FRighe << QStringLiteral("    ") + r;
    if (!Spostato)
        FRighe << QStringLiteral("    (il file non è stato spostato in \"") + QLatin1String(CartellaNonImportati) +
                      QStringLiteral("\" ed è rimasto nella cartella)");
}

void TFileNonImportati::MettiDaParte(const QString& NomeFile, const QStringList& Causa, const QByteArray& Parte,
                                     bool EliminaOriginale) {
    const QFileInfo fi(NomeFile);
    const QString Cartella = fi.absoluteDir().filePath(QLatin1String(CartellaNonImportati));
    const QString Destinazione = Cartella + u'/' + fi.fileName();
    const QString Errore = QDir().mkpath(Cartella) ? ScriviIntero(Destinazione, Parte)
                                                    : QStringLiteral("impossibile creare la cartella ") + Cartella;
    FRighe << (Errore.isEmpty() ? Destinazione : NomeFile);
    for (const QString& r : Causa)
        FRighe << QStringLiteral("    ") + r;
    FRighe << QStringLiteral("    (vi sono soltanto i dati non importati; quelli importati ne sono stati tolti)");
    if (!Errore.isEmpty()) {
        // What was refused stays where it is, in the file left whole.
        FRighe << QStringLiteral("    (il file non è stato scritto in \"") + QLatin1String(CartellaNonImportati) +
                      QStringLiteral("\" ed è rimasto nella cartella: ") + Errore + u')';
        return;
    }
    if (EliminaOriginale)
        Rimuovi(NomeFile);
}

void TFileNonImportati::Rimuovi(const QString& NomeFile) {
    if (QFile::remove(NomeFile) || !QFileInfo(NomeFile).isFile())
        return;
    // A file that cannot be deleted is emptied: nothing of it may come in again.
    const QString Errore = ScriviIntero(NomeFile, {});
    FRighe << NomeFile
           << (Errore.isEmpty() ? QStringLiteral("    importato, ma non è stato possibile eliminarlo dalla cartella: è "
                                                 "stato svuotato")
                                : QStringLiteral("    importato, ma non è stato possibile né eliminarlo dalla cartella né "
                                                 "svuotarlo: ") +
                                      Errore);
}

void TFileNonImportati::Elimina(const QString& NomeFile) {
    ++FImportati;
    Rimuovi(NomeFile);
}

void TFileNonImportati::Lascia(const QString& NomeFile, const QStringList& Escluse, bool Verificate, bool InUso,
                               const std::optional<TRipresaAscii::TResto>& Resto) {
    ++FNumeroLasciati;
    FVerificate = FVerificate || Verificate;
    FInUso = FInUso || InUso;
    FLasciati << NomeFile;
    for (const QString& r : Escluse)
        FLasciati << QStringLiteral("    ") + r;
    if (!Resto)
        return;
    if (Resto->DaRiprovare.isEmpty())
        FLasciati << QStringLiteral("    (non vi resta alcun dichiarante: resta vuoto accanto ai file delle "
                                    "anagrafiche dello stesso nome, che si importano con esso)");
    // Rewritten whole only when something of it was brought in or set apart: a file replaced in
    // one step, never one half written.
    if (Resto->Intero)
        return;
    if (const QString Errore = ScriviIntero(NomeFile, Resto->DaRiprovare); !Errore.isEmpty())
        FLasciati << QStringLiteral("    ATTENZIONE: non è stato possibile togliere dal file i dati importati, che "
                                    "sarebbero importati di nuovo al prossimo avvio: ") +
                         Errore;
}

void TFileNonImportati::NonLeggibili(const QStringList& File, const QStringList& Cause) {
    FNonLeggibili += Cause;
    for (const QString& f : File) {
        bool Detto = false;
        for (const QString& c : Cause)
            Detto = Detto || c.startsWith(QStringLiteral("Impossibile leggere il file ") + f + QStringLiteral(": "));
        if (!Detto)
            FNonLeggibili << f + QStringLiteral(": non importato con i file dello stesso dichiarante");
    }
}

QStringList TFileNonImportati::Righe() const {
    QStringList Righe;
    if (!FNonLeggibili.isEmpty())
        Righe = QStringList{QStringLiteral("I file/s indicati non possono essere letti: nulla è stato importato dei loro "
                                           "dichiaranti, né dagli altri file degli stessi dichiaranti, e restano "
                                           "tutti nella cartella:"),
                            QString()} +
                FNonLeggibili;
    if (!FRighe.isEmpty())
        AggiungiParte(Righe,
                      QStringList{QStringLiteral("I file/s indicati non sono stati importati per errore e sono stati "
                                                 "spostati nella cartella \"") +
                                      QLatin1String(CartellaNonImportati) + QStringLiteral("\":"),
                                  QString()} +
                          FRighe);
    if (!FLasciati.isEmpty())
        AggiungiParte(Righe, QStringList{IntestazioneLasciati(FVerificate, FInUso), QString(), QStringLiteral("File importati: ") + QString::number(FImportati),
                                         QStringLiteral("File lasciati nella cartella: ") +
                                             QString::number(FNumeroLasciati),
                                         QString()} +
                                 FLasciati);
    return Righe;
}

bool EsisteFrontespizio(const QString& Key) {
    return EsisteDichiarante(Key, IdResFrontespizio);
}

bool ImportazioneFromContabilita() {
    const QString Cartella = GetDirOmbrisca();
    if (Cartella.isEmpty() || !QDir(Cartella).exists())
        return true;
    QStringList SenzaFrontespizio{
        QStringLiteral("I file/s indicati non sono stati importati per assenza del frontespizio"), QString()};
    const qsizetype Intestazione = SenzaFrontespizio.size();
    TFileNonImportati Esito;
    QStringList DaCompletare;
    // What the computation of the sections imported left: returns not computed whole, warnings.
    TEsitoQuadriScritti Calcolo;
    TRipresaAscii Ripresa;

    const QStringList Dichiarazioni = FileDaImportare(Cartella, EstensioneDichiarazioni());
    if (!Dichiarazioni.isEmpty()) {
        MostraFormAttesa(TestoAttesa);
        for (const QString& f : Dichiarazioni)
            ImportaUnita(Esito, DaCompletare, Calcolo, Ripresa, f, true);
        ChiudiFormAttesa();
    }

    if (ConFileIva()) {
        const QStringList Iva = FileDaImportare(Cartella, QStringLiteral("IVA"));
        if (!Iva.isEmpty()) {
            MostraFormAttesa(TestoAttesa);
            for (const QString& f : Iva) {
                if (EsisteFrontespizio(QFileInfo(f).completeBaseName()))
                    ImportaUnita(Esito, DaCompletare, Calcolo, Ripresa, f, false);
                else
                    SenzaFrontespizio << f;
            }
            ChiudiFormAttesa();
        }
    }

    QStringList Messaggio;
    if (SenzaFrontespizio.size() > Intestazione)
        Messaggio = SenzaFrontespizio;
    const QStringList Falliti = Esito.Righe();
    AggiungiParte(Messaggio, Falliti);
    AggiungiParte(Messaggio, DaCompletare);
    AggiungiParte(Messaggio, ParteNonCalcolati(Calcolo.NonCalcolati));
    AggiungiParte(Messaggio, ParteAvvisi(Calcolo.Avvisi));
    if (!Messaggio.isEmpty())
        ViewMsgMemoList(&Messaggio, QStringLiteral("Attenzione"));
    return Falliti.isEmpty() && Calcolo.NonCalcolati.isEmpty();
}
