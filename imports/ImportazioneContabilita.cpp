#include "imports/ImportazioneContabilita.h"

#include "framework/LibGlobals.h"
#include "framework/LibMsgMemoForm.h"
#include "framework/LibVer.h"
#include "imports/ImportazioneAvvio.h"
#include "imports/KRipresaAscii.h"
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

// The return files' extension: the model code, except for the program that names them otherwise.
QString EstensioneDichiarazioni() {
    const QString Sigla = PrgConf.AppInfo.Sigla.toUpper();
    return Sigla == QLatin1String("77O") ? QStringLiteral("77S") : Sigla;
}

bool ConFileIva() {
    const QString Sigla = PrgConf.AppInfo.Sigla.toUpper();
    return Sigla == QLatin1String("ZOV") || Sigla == QLatin1String("USP") || Sigla == QLatin1String("USC");
}

// Imports one file, then deletes it; a file whose taxpayer's return the run left out as verified
// (its own, or its companions') stays, and a failed import is set aside. A file whose import was
// stopped stays as it is, for the caller to name. What an imported file left to complete (its
// land parcels without their kind) goes into DaCompletare.
void ImportaEdElimina(TFileNonImportati& Esito, QStringList& DaCompletare, const QString& NomeFile,
                      const std::function<bool()>& Importa, const TRipresaAscii& Ripresa) {
    const bool Importato = Importa();
    if (Ripresa.Interrotta())
        return;
    if (!Importato) {
        Esito.MettiDaParte(NomeFile, Ripresa.Errore().mid(1));
        return;
    }
    if (!Ripresa.Escluse().Vuota() || !Ripresa.InUso().Vuota()) {
        // Its counts name the parcels too.
        Esito.Lascia(NomeFile, Ripresa.Conteggi(), !Ripresa.Escluse().Vuota(), !Ripresa.InUso().Vuota());
        return;
    }
    Esito.Elimina(NomeFile);
    AggiungiParte(DaCompletare, Ripresa.TerreniSenzaTipo());
}

// What the files left in the folder hold and what lets them be imported at a later start.
QString IntestazioneLasciati(bool Verificate, bool InUso) {
    if (!InUso)
        return QStringLiteral("I file/s indicati contengono dichiarazioni verificate, che non sono state importate: "
                              "restano nella cartella e saranno importati al prossimo avvio dopo aver tolto la spunta "
                              "\"Verificata\":");
    if (!Verificate)
        return QStringLiteral("I file/s indicati contengono dichiarazioni in uso da altre postazioni, che non sono "
                              "state importate: restano nella cartella e saranno importati al prossimo avvio:");
    return QStringLiteral("I file/s indicati contengono dichiarazioni verificate o in uso da altre postazioni, che non "
                          "sono state importate: restano nella cartella e saranno importati al prossimo avvio (le "
                          "verificate dopo aver tolto la spunta \"Verificata\"):");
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
        DaFare << QStringLiteral("dichiarazioni in uso da altre postazioni escluse");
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
    // QDir matches the name filter without regard to case: "A.zov" is a return file as "A.ZOV" is.
    const QDir d(Cartella);
    QStringList Nomi = d.entryList({QStringLiteral("*.") + Estensione}, QDir::Files);
    std::sort(Nomi.begin(), Nomi.end(), [](const QString& a, const QString& b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    QStringList Percorsi;
    for (const QString& n : std::as_const(Nomi))
        Percorsi << d.filePath(n);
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

void TFileNonImportati::Elimina(const QString& NomeFile) {
    ++FImportati;
    if (!QFile::remove(NomeFile) && QFile::exists(NomeFile))
        FRighe << NomeFile << QStringLiteral("    importato, ma non è stato possibile eliminarlo dalla cartella");
}

void TFileNonImportati::Lascia(const QString& NomeFile, const QStringList& Escluse, bool Verificate, bool InUso) {
    ++FNumeroLasciati;
    FVerificate = FVerificate || Verificate;
    FInUso = FInUso || InUso;
    FLasciati << NomeFile;
    for (const QString& r : Escluse)
        FLasciati << QStringLiteral("    ") + r;
}

QStringList TFileNonImportati::Righe() const {
    QStringList Righe;
    if (!FRighe.isEmpty())
        Righe = QStringList{QStringLiteral("I file/s indicati non sono stati importati per errore e sono stati spostati "
                                           "nella cartella \"") +
                                QLatin1String(CartellaNonImportati) + QStringLiteral("\":"),
                            QString()} +
                FRighe;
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
    // The files a stop left in the folder, for the next start.
    QStringList Rimasti;

    const QStringList Dichiarazioni = FileDaImportare(Cartella, EstensioneDichiarazioni());
    const QStringList Iva = ConFileIva() ? FileDaImportare(Cartella, QStringLiteral("IVA")) : QStringList();
    std::optional<TAvanzamentoAvvio> Avanzamento;
    if (!Dichiarazioni.isEmpty() || !Iva.isEmpty()) {
        Avanzamento.emplace(Dichiarazioni.size() + Iva.size());
        Ripresa.Avanzamento = [&](int Percentuale) { Avanzamento->Percentuale(Percentuale); };
        Ripresa.Interruzione = [&] { return Avanzamento->Interrotta(); };
    }
    // The return files from Da on stay, with their registry companions.
    const auto RestanoDa = [&](qsizetype Da) {
        for (const QString& f : Dichiarazioni.mid(Da)) {
            Rimasti << f;
            for (const QString& Estensione : {QStringLiteral("aun"), QStringLiteral("au2")})
                if (const QString Compagno = FileCompagno(f, Estensione); !Compagno.isEmpty())
                    Rimasti << Compagno;
        }
    };
    for (qsizetype i = 0; i < Dichiarazioni.size() && Rimasti.isEmpty(); ++i) {
        const QString& f = Dichiarazioni[i];
        if (Avanzamento->Interrotta()) {
            RestanoDa(i);
            break;
        }
        Avanzamento->File(i, f);
        Avanzamento->Fase(QStringLiteral("Dichiarazioni"));
        ImportaEdElimina(Esito, DaCompletare, f, [&] { return Ripresa.RipresaDaAscii(f, 2, true); }, Ripresa);
        // Stopped between two taxpayers: the file stays whole with its cards, and the returns it
        // wrote are computed, or left "Da ricalcolare", below.
        if (Ripresa.Interrotta())
            RestanoDa(i);
        for (const auto& [Estensione, IdRes, Fase] :
             {std::tuple{QStringLiteral("aun"), 0, QStringLiteral("Anagrafica centrale")},
              {QStringLiteral("au2"), 500, QStringLiteral("Altri dati anagrafici")}}) {
            const QString Compagno = FileCompagno(f, Estensione);
            if (Compagno.isEmpty() || !Rimasti.isEmpty())
                continue;
            Avanzamento->Fase(Fase);
            ImportaEdElimina(Esito, DaCompletare, Compagno,
                             [&, IdRes = IdRes] { return Ripresa.RipresaDaAsciiPerAU(Compagno, IdRes); }, Ripresa);
        }
        // Once the cards are in too: the computations read them.
        Avanzamento->Fase(QStringLiteral("Calcolo dei quadri"));
        Calcolo.Aggiungi(Ripresa.CalcolaQuadriImportati());
    }

    // The VAT files wait for the returns a stop left: they may be of those returns.
    if (!Rimasti.isEmpty())
        Rimasti += Iva;
    for (qsizetype i = 0; i < Iva.size() && Rimasti.isEmpty(); ++i) {
        const QString& f = Iva[i];
        if (Avanzamento->Interrotta()) {
            Rimasti += Iva.mid(i);
            break;
        }
        Avanzamento->File(Dichiarazioni.size() + i, f);
        if (!EsisteFrontespizio(QFileInfo(f).completeBaseName())) {
            SenzaFrontespizio << f;
            continue;
        }
        Avanzamento->Fase(QStringLiteral("Dati IVA"));
        ImportaEdElimina(Esito, DaCompletare, f, [&] { return Ripresa.RipresaDaAscii(f, 2, true); }, Ripresa);
        if (Ripresa.Interrotta())
            Rimasti += Iva.mid(i);
        Avanzamento->Fase(QStringLiteral("Calcolo dei quadri"));
        Calcolo.Aggiungi(Ripresa.CalcolaQuadriImportati());
    }
    Avanzamento.reset();

    QStringList Messaggio;
    if (SenzaFrontespizio.size() > Intestazione)
        Messaggio = SenzaFrontespizio;
    const QStringList Falliti = Esito.Righe();
    AggiungiParte(Messaggio, ParteInterrotta(Rimasti));
    AggiungiParte(Messaggio, Falliti);
    AggiungiParte(Messaggio, DaCompletare);
    AggiungiParte(Messaggio, ParteNonCalcolati(Calcolo.NonCalcolati));
    AggiungiParte(Messaggio, ParteAvvisi(Calcolo.Avvisi));
    if (!Messaggio.isEmpty())
        ViewMsgMemoList(&Messaggio, QStringLiteral("Attenzione"));
    return Falliti.isEmpty() && Calcolo.NonCalcolati.isEmpty() && Rimasti.isEmpty();
}
