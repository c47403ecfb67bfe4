#include "imports/ImportazioneContabilita.h"

#include "framework/LibEccezioni.h"
#include "framework/LibFileIntero.h"
#include "framework/LibGlobals.h"
#include "framework/LibMsgMemoForm.h"
#include "framework/LibUtilsFile.h"
#include "framework/LibVer.h"
#include "imports/ImportazioneAvvio.h"
#include "imports/KRipresaAscii.h"
#include "imports/LibFileImportati.h"
#include "shell/LibServiziEsterni.h"
#include "shell/LibStatoQuadri.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <functional>
#include <optional>
#include <tuple>

namespace {

const QString EstensioneIva = QStringLiteral("IVA");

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
// file that cannot be read is left whole where it is, named with the cause; otherwise it is read
// whole under its lock, and each file keeps in the folder only the taxpayers (and cards) left out
// as verified or as held by another workstation, to be imported at a later start, never those
// brought in; what was refused goes into "Non importati/"; a file nothing of which is left is
// deleted, the return file last: the companions are read only beside it, and a run ended in
// between finds them again with it. The return file of a unit whose companions keep something
// stays too (empty when none of its taxpayers does). A run the user stops between two taxpayers
// keeps in the return file those not reached, and its companions whole. What an imported file
// left to complete (its land parcels without their kind) goes into DaCompletare.
void ImportaUnita(TFileNonImportati& Esito, QStringList& DaCompletare, TEsitoQuadriScritti& Calcolo,
                  TRipresaAscii& Ripresa, const QString& NomeFile, bool ConCompagni, TAvanzamentoAvvio& Avanzamento) {
    const QStringList Unita = ConCompagni ? FileDellUnita(NomeFile) : QStringList{NomeFile};
    const std::unique_ptr<TUnitaLetta> Letta = Esito.LeggiUnita(Unita);
    if (!Letta)
        return;
    QList<TFileUnita> File;
    Avanzamento.Fase(ConCompagni ? QStringLiteral("Dichiarazioni") : QStringLiteral("Dati IVA"));
    File << EsitoFile(NomeFile, Ripresa.RipresaDaAscii(NomeFile, 2, true, Letta.get()), Ripresa);
    // The cards of the taxpayers a stop did not reach wait for them.
    const bool Interrotta = Ripresa.Interrotta();
    QStringList CompagniInAttesa;
    if (ConCompagni)
        for (const auto& [Estensione, IdRes, Fase] :
             {std::tuple{QStringLiteral("aun"), 0, QStringLiteral("Anagrafica centrale")},
              {QStringLiteral("au2"), 500, QStringLiteral("Altri dati anagrafici")}})
            if (const QString Compagno = FileCompagno(NomeFile, Estensione); !Compagno.isEmpty()) {
                if (Interrotta) {
                    CompagniInAttesa << Compagno;
                    continue;
                }
                Avanzamento.Fase(Fase);
                File << EsitoFile(Compagno, Ripresa.RipresaDaAsciiPerAU(Compagno, IdRes, Letta.get()), Ripresa);
            }
    // Once the cards are in too: the computations read them. After a stop they are not run, and the
    // returns written are left "Da ricalcolare".
    Avanzamento.Fase(QStringLiteral("Calcolo dei quadri"));
    Calcolo.Aggiungi(Ripresa.CalcolaQuadriImportati());
    const bool Verificate = !Ripresa.Escluse().Vuota();
    const bool InUso = !Ripresa.InUso().Vuota();
    bool Resta = false;
    for (const TFileUnita& f : std::as_const(File))
        Resta = Resta || !f.Resto.DaRiprovare.isEmpty();
    for (auto i = File.crbegin(); i != File.crend(); ++i) {
        const TFileUnita& f = *i;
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
                Esito.MettiDaParte(f.Nome, f.Errore, f.Resto.NonImportate, !Lasciato, f.Resto.Impronta);
            if (!Lasciato)
                continue;
        }
        if (Interrotta && f.Nome == NomeFile) {
            Esito.Interrotto(f.Nome, f.Resto);
            for (const QString& c : std::as_const(CompagniInAttesa))
                Esito.Interrotto(c, std::nullopt);
        }
        else if (Lasciato)
            Esito.Lascia(f.Nome, f.Conteggi, Verificate, InUso, f.Resto);
        else {
            Esito.Elimina(f.Nome, f.Resto.Impronta);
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
                                     bool EliminaOriginale, const QString& Impronta) {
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
        Rimuovi(NomeFile, Impronta);
}

void TFileNonImportati::Rimuovi(const QString& NomeFile, const QString& Impronta) {
    if (QFile::remove(NomeFile) || !QFileInfo(NomeFile).isFile()) {
        Dimentica(NomeFile, Impronta);
        return;
    }
    // A file that cannot be deleted is emptied: nothing of it may come in again.
    const QString Errore = ScriviIntero(NomeFile, {});
    if (Errore.isEmpty())
        Dimentica(NomeFile, Impronta);
    FRighe << NomeFile
           << (Errore.isEmpty() ? QStringLiteral("    importato, ma non è stato possibile eliminarlo dalla cartella: è "
                                                 "stato svuotato")
                                : QStringLiteral("    importato, ma non è stato possibile né eliminarlo dalla cartella né "
                                                 "svuotarlo: ") +
                                      Errore);
}

void TFileNonImportati::Dimentica(const QString& NomeFile, const QString& Impronta) {
    if (Impronta.isEmpty())
        return;
    if (const QString Errore = DimenticaFile(Impronta); !Errore.isEmpty())
        FRegistrazioni << NomeFile + QStringLiteral(": ") + Errore;
}

void TFileNonImportati::Elimina(const QString& NomeFile, const QString& Impronta) {
    ++FImportati;
    Rimuovi(NomeFile, Impronta);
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
    Riscrivi(NomeFile, *Resto, FLasciati);
}

void TFileNonImportati::Interrotto(const QString& NomeFile, const std::optional<TRipresaAscii::TResto>& Resto) {
    FInterrotti << NomeFile;
    if (Resto)
        Riscrivi(NomeFile, *Resto, FInterrotti);
}

void TFileNonImportati::Riscrivi(const QString& NomeFile, const TRipresaAscii::TResto& Resto, QStringList& Righe) {
    // Rewritten whole only when something of it was brought in or set apart: a file replaced in
    // one step, never one half written.
    if (Resto.Intero)
        return;
    if (const QString Errore = ScriviIntero(NomeFile, Resto.DaRiprovare); !Errore.isEmpty())
        Righe << QStringLiteral("    ATTENZIONE: non è stato possibile togliere dal file i dati importati, che vi "
                                "restano registrati come importati e non saranno importati di nuovo: ") +
                     Errore;
    else
        Dimentica(NomeFile, Resto.Impronta);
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

std::unique_ptr<TUnitaLetta> TFileNonImportati::LeggiUnita(const QStringList& Unita) {
    QStringList Cause;
    for (const QString& f : Unita)
        if (const QString Causa = CausaFileNonLeggibile(f); !Causa.isEmpty())
            Cause << QStringLiteral("Impossibile leggere il file ") + f + QStringLiteral(": ") + Causa;
    if (!Cause.isEmpty()) {
        NonLeggibili(Unita, Cause);
        return nullptr;
    }
    std::unique_ptr<TUnitaLetta> Letta;
    try {
        Letta = std::make_unique<TUnitaLetta>(Unita);
    } catch (const ECausaNota& e) {
        NonLeggibili(Unita, e.Righe());
        return nullptr;
    }
    switch (Letta->Esito()) {
    case TUnitaLetta::TEsito::Letta:
        return Letta;
    case TUnitaLetta::TEsito::Andata:
        // Imported whole by the run that held it meanwhile, which tells of it.
        return nullptr;
    case TUnitaLetta::TEsito::NonPresa:
        for (const QString& f : Unita)
            FRinviati << f + QStringLiteral(": ") + Letta->Causa();
        return nullptr;
    }
    return nullptr;
}

void TFileNonImportati::Pulisci(const QString& Cartella, const QStringList& Filtri) {
    if (const QString Errore = PulisciFileImportati(Cartella, Filtri); !Errore.isEmpty())
        FRegistrazioni << Cartella + QStringLiteral(": ") + Errore;
}

QStringList TFileNonImportati::Righe() const {
    QStringList Righe;
    // Each part: its heading, a blank line and its files; none when it has no file.
    const auto Parte = [&Righe](const QStringList& Intestazione, const QStringList& File) {
        if (!File.isEmpty())
            AggiungiParte(Righe, Intestazione + QStringList{QString()} + File);
    };
    Parte({QStringLiteral("Importazione interrotta: i file indicati restano nella cartella con i dati non ancora "
                          "importati, che saranno importati al prossimo avvio:")},
          FInterrotti);
    Parte({QStringLiteral("I file/s indicati non possono essere letti: nulla è stato importato dei loro dichiaranti, "
                          "né dagli altri file degli stessi dichiaranti, e restano tutti nella cartella:")},
          FNonLeggibili);
    Parte({QStringLiteral("I file/s indicati non sono stati importati per errore e sono stati spostati nella "
                          "cartella \"") +
           QLatin1String(CartellaNonImportati) + QStringLiteral("\":")},
          FRighe);
    Parte({IntestazioneLasciati(FVerificate, FInUso), QString(),
           QStringLiteral("File importati: ") + QString::number(FImportati),
           QStringLiteral("File lasciati nella cartella: ") + QString::number(FNumeroLasciati)},
          FLasciati);
    Parte({QStringLiteral("I file/s indicati non sono stati importati e restano nella cartella, per essere importati "
                          "a un prossimo avvio:")},
          FRinviati);
    Parte({QStringLiteral("Non è stato possibile cancellare dal database la registrazione dei dati importati dai "
                          "file/s indicati (non riguarda nessun altro file):")},
          FRegistrazioni);
    return Righe;
}

bool EsisteFrontespizio(const QString& Key) {
    return EsisteDichiarante(Key, IdResFrontespizio);
}

bool ImportazioneFromContabilita() {
    const QString Cartella = GetDirOmbrisca();
    if (Cartella.isEmpty() || !QDir(Cartella).exists() || ChiusuraAllAvvio())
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
    const QStringList Iva = ConFileIva() ? FileDaImportare(Cartella, EstensioneIva) : QStringList();
    std::optional<TAvanzamentoAvvio> Avanzamento;
    if (!Dichiarazioni.isEmpty() || !Iva.isEmpty()) {
        Avanzamento.emplace(Dichiarazioni.size() + Iva.size());
        Ripresa.Avanzamento = [&](int Percentuale) { Avanzamento->Percentuale(Percentuale); };
        Ripresa.Interruzione = [&] { return Avanzamento->Interrotta(); };
    }
    // Once the user stops the run, the units not begun stay whole for the next start; the VAT files
    // wait for the returns, of which they may be.
    bool Fermata = false;
    for (qsizetype i = 0; i < Dichiarazioni.size() + Iva.size(); ++i) {
        const bool DiIva = i >= Dichiarazioni.size();
        const QString& f = DiIva ? Iva[i - Dichiarazioni.size()] : Dichiarazioni[i];
        Fermata = Fermata || Avanzamento->Interrotta();
        if (Fermata) {
            for (const QString& Resta : DiIva ? QStringList{f} : FileDellUnita(f))
                Esito.Interrotto(Resta, std::nullopt);
            continue;
        }
        Avanzamento->File(i, f);
        if (DiIva && !EsisteFrontespizio(QFileInfo(f).completeBaseName()))
            SenzaFrontespizio << f;
        else
            ImportaUnita(Esito, DaCompletare, Calcolo, Ripresa, f, !DiIva, *Avanzamento);
    }
    Esito.Pulisci(Cartella, {QStringLiteral("*.") + EstensioneDichiarazioni(), QStringLiteral("*.aun"),
                             QStringLiteral("*.au2"), QStringLiteral("*.") + EstensioneIva});
    Avanzamento.reset();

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
