#include "imports/KRipresaAscii.h"

#include "database/sessione/LibDB.h"
#include "framework/LibEccezioni.h"
#include "framework/LibGlobals.h"
#include "framework/LibUtilsFile.h"
#include "framework/LibUtilsMessaggi.h"
#include "imports/ImportazioneContabilita.h"
#include "imports/KRipresaAsciiLettura.h"
#include "imports/KRipresaAsciiScrittura.h"
#include "program/Y317Prg.h"
#include "program/Y317Servizi.h"
#include "shell/LibInfoPC.h"
#include "shell/LibStatoQuadri.h"

#include <QDir>
#include <QMap>
#include <QScopeGuard>
#include <QSet>
#include <QVarLengthArray>
#include <algorithm>
#include <cerrno>
#include <limits>
#include <sys/stat.h>
#include <QFile>
#include <QFileInfo>

namespace {

// The last IdRes whose rows an exchange file carries; sections above it are never read.
constexpr int UltimoQuadroAscii = 100;
const QString NessunCodice = QStringLiteral("00000000000");
// How much of a line a message shows: a note may hold a megabyte.
constexpr int LunghezzaRigaMostrata = 80;

QString UsernameImportazione() {
    return QStringLiteral("vlr-imp-ascii-") + PrgConf.AppInfo.Sigla;
}

// A taxpayer's (or card's) own lines or values that cannot be taken: it is refused, the run goes on.
class ERifiuto : public ECausaNota {
public:
    using ECausaNota::ECausaNota;
};

[[noreturn]] void RifiutaRiga(const TRigaAscii& Riga, const QString& Causa) {
    QString Testo = Riga.Testo;
    if (Testo.size() > LunghezzaRigaMostrata)
        Testo = Testo.left(LunghezzaRigaMostrata) + QStringLiteral("…");
    throw ERifiuto({QStringLiteral("Riga ") + QString::number(Riga.Numero) + QStringLiteral(": \"") + Testo + u'"',
                    Causa});
}

// The file's last line without its line break: the file was cut short there.
void VerificaNonTroncata(const TRigaAscii& Riga) {
    if (Riga.Troncata)
        RifiutaRiga(Riga, QStringLiteral("Il file finisce a metà di questa riga, senza andare a capo: è incompleto"));
}

// The column a field line names: a line cut short, without "=" or with a name that is no column
// of the section's table cannot be read.
int ColonnaDellaRiga(const TTabellaImportazione& T, const TRigaAscii& Riga) {
    VerificaNonTroncata(Riga);
    if (!Riga.Testo.contains(u'='))
        RifiutaRiga(Riga, QStringLiteral("Manca il segno \"=\" fra il nome del campo e il valore"));
    const QString Nome = NomeRigaCampo(Riga.Testo).trimmed();
    if (Nome.isEmpty())
        RifiutaRiga(Riga, QStringLiteral("Manca il nome del campo prima del segno \"=\""));
    const int i = T.Indice(Nome);
    if (i < 0)
        RifiutaRiga(Riga, QStringLiteral("Il campo \"") + Nome + QStringLiteral("\" non esiste nel quadro"));
    return i;
}

// A field line's value, upper case and trimmed as it is written.
QString ValoreDellaRiga(const TRigaAscii& Riga) {
    return ValoreRigaCampo(Riga.Testo).trimmed().toUpper();
}

// The value (as ValoreDellaRiga gives it) as its column keeps it; a refusal names the field as the
// user knows it and its line.
QVariant ConvertiCampo(const TTabellaImportazione& T, int Colonna, const QString& Valore, const TRigaAscii& Riga) {
    const TCampoDef& c = T.Colonne[Colonna];
    try {
        return TScrittoreImportazione::Converti(c, Valore, [&] { return NomeCampoQuadro(T.IdRes, c.Nome); });
    } catch (const ECausaNota& e) {
        RifiutaRiga(Riga, e.Righe().join(u' '));
    }
}

QString Intestazione(int IdRes, int Riga) {
    return TitoloQuadro(IdRes) + QStringLiteral(" ([") + QString::number(IdRes) + QStringLiteral("] alla riga ") +
           QString::number(Riga) + u')';
}

// The words of a run's counts, as the units of its file are named: the two registry files say
// which cards they brought, the central registry's or its other data.
struct TParole {
    const char* Importati;
    const char* Rifiutati;
    const char* NonElaborati;
    const char* Esclusi;
    const char* InUso;
};
const TParole& Parole(int IdRes) {
    static constexpr TParole Dichiaranti = {
        "Dichiaranti importati: ", "Dichiaranti rifiutati: ", "Dichiaranti non elaborati: ",
        "Dichiaranti esclusi: ", "Dichiaranti in uso da altri programmi: "};
    static constexpr TParole Centrale = {
        "Anagrafiche centrali importate: ", "Anagrafiche centrali rifiutate: ",
        "Anagrafiche centrali non elaborate: ", "Anagrafiche centrali escluse: ",
        "Anagrafiche centrali in uso da altri programmi: "};
    static constexpr TParole AltriDati = {
        "Altri dati anagrafici importati: ", "Altri dati anagrafici rifiutati: ",
        "Altri dati anagrafici non elaborati: ", "Altri dati anagrafici esclusi: ",
        "Altri dati anagrafici in uso da altri programmi: "};
    return IdRes == 0 ? Centrale : IdRes == 500 ? AltriDati : Dichiaranti;
}

} // namespace

// A row of the file read and checked, ready to be written: its keys and its values by column.
struct TRipresaAscii::TElementoPronto {
    int IdRes = 0;
    int Riga = 0;
    QString Key1;
    QVariant Chiave1; // key1 as its column keeps it
    QString Key2;
    QVariant Chiave2; // key2 as its column keeps it; null without one
    // What the element writes into its row when the row is there, by column in the table's order:
    // the values it gives (an empty value leaves its column as it is) and the run's username; not
    // the keys, which find the row, nor key3, which the file never sets.
    TValoriRiga Valori;
};

QString FileCompagno(const QString& NomeFileAscii, const QString& Estensione) {
    const QFileInfo fi(NomeFileAscii);
    const QString Cercato = fi.completeBaseName() + u'.' + Estensione;
    // Compared by name, not by pattern: a base name may hold "[" or "*".
    for (const QString& v : VociCartella(fi.absolutePath(), {QStringLiteral("*.") + Estensione}))
        if (QFileInfo(v).fileName().compare(Cercato, Qt::CaseInsensitive) == 0)
            return v;
    return {};
}

QStringList FileDellUnita(const QString& NomeFileAscii) {
    QStringList File{NomeFileAscii};
    for (const QString& Estensione : {QStringLiteral("aun"), QStringLiteral("au2")})
        if (const QString c = FileCompagno(NomeFileAscii, Estensione); !c.isEmpty())
            File << c;
    return File;
}

QStringList VociNonLeggibili(const QString& NomeFileAscii) {
    QStringList Righe;
    for (const QString& f : FileDellUnita(NomeFileAscii))
        if (const QString Causa = CausaFileNonLeggibile(f); !Causa.isEmpty())
            Righe << QStringLiteral("Impossibile leggere il file ") + f + QStringLiteral(": ") + Causa;
    return Righe;
}

TRigheAscii TRipresaAscii::LeggiPerResto(const QString& NomeFile) {
    FLetti = LeggiFileIntero(NomeFile);
    FLetto = true;
    FParti = {{1, std::numeric_limits<int>::max(), TEsito::NonElaborato}};
    return RigheAscii(FLetti, NomeFile);
}

TRipresaAscii::TResto TRipresaAscii::Resto() const {
    TResto r;
    r.Letto = FLetto;
    if (!FLetto)
        return r;
    r.Letti = FLetti;
    // The file's lines as it holds them, each with its line break: numbered as RigheAscii numbers
    // them (one byte, one character).
    QList<QByteArrayView> Righe;
    for (qsizetype Inizio = 0; Inizio < FLetti.size();) {
        const qsizetype a = FLetti.indexOf('\n', Inizio);
        const qsizetype Fine = a < 0 ? FLetti.size() : a + 1;
        Righe << QByteArrayView(FLetti).sliced(Inizio, Fine - Inizio);
        Inizio = Fine;
    }
    for (const TParte& p : FParti) {
        QByteArray* Dove = nullptr;
        switch (p.Esito) {
        case TEsito::Escluso:
        case TEsito::InUso:
            Dove = &r.DaRiprovare;
            break;
        case TEsito::Rifiutato:
        case TEsito::NonElaborato:
            Dove = &r.NonImportate;
            break;
        case TEsito::Importato:
        case TEsito::Passato:
            break;
        }
        if (!Dove)
            continue;
        for (qsizetype n = p.Inizio; n <= p.Fine && n <= Righe.size(); ++n)
            Dove->append(Righe[n - 1]);
    }
    r.Intero = r.NonImportate.isEmpty() && r.DaRiprovare == FLetti;
    return r;
}

void ModificaAscii(const QString& NomeAscii) {
    QFile f(NomeAscii);
    if (!f.open(QIODevice::ReadWrite) || !f.seek(0) || f.write("[#]", 3) != 3 || !f.flush())
        throw ECausaNota({QStringLiteral("Impossibile segnare come importato il file ") + NomeAscii},
                         f.errorString());
}

void TRipresaAscii::Avanza(int Totale, int Fatti) const {
    if (Avanzamento)
        Avanzamento(PercentualeSuTotale(Totale, Fatti));
}

void TRipresaAscii::VerificaTerreni(const QSet<QString>& Key1) {
    QStringList Ordinate(Key1.cbegin(), Key1.cend());
    Ordinate.sort();
    for (const QString& k : std::as_const(Ordinate)) {
        QStringList Terreni;
        // A parcel an exchange file leaves without its kind has no IMU until the user gives one:
        // said here, not found later as a tax of 0. A failed read was reported by the routine.
        if (!EseguiServizio(&TServiziProgramma::TerreniSenzaTipoImu, k, Terreni) || Terreni.isEmpty())
            continue;
        if (!FTerreniSenzaTipo.isEmpty())
            FTerreniSenzaTipo << QString();
        FTerreniSenzaTipo += Terreni;
    }
}

void TRipresaAscii::Rifiuta(const QStringList& Causa) {
    ++FRifiutati;
    if (!FRifiuti.isEmpty())
        FRifiuti << QString();
    if (!FDichiarante.isEmpty())
        FRifiuti << QStringLiteral("Dichiarante: ") + FDichiarante;
    if (!FQuadro.isEmpty())
        FRifiuti << FQuadro;
    FRifiuti += Causa;
}

void TRipresaAscii::Escludi(const QString& Chiave) {
    ++FEsclusi;
    if (!Chiave.isEmpty())
        FRigheEscluse << RigaDichiarazioneVerificata(Chiave);
}

void TRipresaAscii::LasciaInUso(const QString& Codice, qsizetype NominatiPrima) {
    ++FNumeroInUso;
    FCodiciInUso << EstraiCodFiscReale(Codice).toUpper();
    FRigheInUso += FInUso.Righe().mid(NominatiPrima);
}

bool TRipresaAscii::Esegui(const QString& NomeFile, int IdRes, const std::function<void()>& Corpo) {
    const TParole& Unita = Parole(IdRes);
    FErrore.clear();
    FConteggi.clear();
    FRifiuti.clear();
    FRigheEscluse.clear();
    FRigheInUso.clear();
    FTerreniSenzaTipo.clear();
    FDichiarante.clear();
    FQuadro.clear();
    FTotale = FImportati = FRifiutati = FEsclusi = FNumeroInUso = 0;
    FInterrottaDopo.clear();
    FLetti.clear();
    FLetto = false;
    FParti.clear();
    const std::optional<QStringList> Causa = CausaFallimento(Corpo, FDettagli);
    FFermata = Causa.has_value();
    FConteggi << QLatin1String(Unita.Importati) + QString::number(FImportati);
    if (FEsclusi > 0)
        FConteggi << QLatin1String(Unita.Esclusi) + QString::number(FEsclusi);
    if (FNumeroInUso > 0)
        FConteggi << QLatin1String(Unita.InUso) + QString::number(FNumeroInUso);
    if (FRifiutati > 0)
        FConteggi << QLatin1String(Unita.Rifiutati) + QString::number(FRifiutati);
    if (const int Restanti = FTotale - FImportati - FRifiutati - FEsclusi - FNumeroInUso;
        (FFermata || Interrotta()) && Restanti > 0)
        FConteggi << QLatin1String(Unita.NonElaborati) + QString::number(Restanti);
    if (Interrotta())
        FConteggi << QStringLiteral("Importazione interrotta dall'utente dopo il dichiarante ") + FInterrottaDopo;
    FConteggi += FRigheEscluse;
    FConteggi += FRigheInUso;
    if (!FTerreniSenzaTipo.isEmpty())
        FConteggi << QString() << FTerreniSenzaTipo;
    FErrore << QStringLiteral("File: ") + NomeFile << FConteggi;
    if (!FRifiuti.isEmpty())
        FErrore << QString() << FRifiuti;
    if (Causa) {
        FErrore << QString() << QStringLiteral("L'importazione si è fermata qui:");
        if (!FDichiarante.isEmpty())
            FErrore << QStringLiteral("Dichiarante: ") + FDichiarante;
        if (!FQuadro.isEmpty())
            FErrore << FQuadro;
        FErrore += *Causa;
    }
    return !Causa && FRifiutati == 0;
}

bool TRipresaAscii::RipresaDaAscii(const QString& NomefileAscii, int Tipo, bool ConCalcolo) {
    FCodiciImportati.clear();
    FCodiciRifiutati.clear();
    FQuadriScritti.clear();
    FEscluse.Azzera();
    FInUso.Azzera();
    FCodiciInUso.clear();
    FCalcolati.clear();
    FCalcolo = {};
    FCalcoloConScrittura = ConCalcolo && FileCompagno(NomefileAscii, QStringLiteral("aun")).isEmpty() &&
                           FileCompagno(NomefileAscii, QStringLiteral("au2")).isEmpty();
    return Esegui(NomefileAscii, IdResFrontespizio, [&] {
        const QList<TBloccoDichiarante> Blocchi = BlocchiDichiaranti(LeggiPerResto(NomefileAscii));
        FTotale = int(Blocchi.size());
        // Each taxpayer's lines run to the next one's; those before the first are a taxpayer
        // marked imported.
        FParti.clear();
        if (!Blocchi.isEmpty() && Blocchi.front().Riga > 1)
            FParti.append({1, Blocchi.front().Riga - 1, TEsito::Passato});
        for (qsizetype i = 0; i < Blocchi.size(); ++i)
            FParti.append({Blocchi[i].Riga,
                           i + 1 < Blocchi.size() ? Blocchi[i + 1].Riga - 1 : std::numeric_limits<int>::max(),
                           TEsito::NonElaborato});
        const qsizetype PrimaParte = FParti.size() - Blocchi.size();
        // The computations' masks and table locks kept from one return to the next, the writer's
        // locks among them: made before the writer, given back after it.
        std::optional<TSerieCalcoloQuadri> Serie;
        if (FCalcoloConScrittura)
            Serie.emplace();
        // The tables' locks stay taken until the file is done, given back however it ends.
        TScrittoreImportazione S(QString::fromLatin1(InfoLockRipresaAscii));
        for (qsizetype i = 0; i < Blocchi.size(); ++i) {
            if (Tipo == 1)
                Avanza(int(Blocchi.size()), int(i));
            // "Interrompi" stops the run between two taxpayers: the one being written is whole.
            if (Tipo == 1 && i > 0 && Interruzione && Interruzione()) {
                FInterrottaDopo = Blocchi[i - 1].CodFisc;
                break;
            }
            const QString Reale = EstraiCodFiscReale(Blocchi[i].CodFisc);
            const TEsito Esito = ScriviDichiarante(S, Blocchi[i]);
            FParti[PrimaParte + i].Esito = Esito;
            switch (Esito) {
            case TEsito::Importato:
                ++FImportati;
                FCodiciImportati << Reale;
                break;
            case TEsito::Rifiutato:
                FCodiciRifiutati << Reale;
                break;
            case TEsito::Escluso:
            case TEsito::InUso:
            case TEsito::Passato:
            case TEsito::NonElaborato:
                break;
            }
        }
        if (Tipo == 1)
            Avanza(1, 1);
        FDichiarante.clear();
        FQuadro.clear();
        // A file with a return left out waits to be imported once its mark is taken away, or once
        // the other workstation lets it go.
        if (Tipo == 2 && FRifiutati == 0 && FEscluse.Vuota() && FInUso.Vuota())
            ModificaAscii(NomefileAscii);
    });
}

TRipresaAscii::TEsito TRipresaAscii::ScriviDichiarante(TScrittoreImportazione& S, const TBloccoDichiarante& Blocco) {
    FDichiarante = Blocco.CodFisc;
    FQuadro = Intestazione(3, Blocco.Riga);
    QList<TElementoPronto> Elementi;
    try {
        Elementi = LeggiDichiarante(S, Blocco);
    } catch (const ERifiuto& e) {
        Rifiuta(e.Righe());
        return TEsito::Rifiutato;
    }
    // Every return the taxpayer's rows name, each looked at once: one verified leaves them all out.
    QStringList Chiavi{Blocco.CodFisc};
    for (const TElementoPronto& e : std::as_const(Elementi))
        if (!Chiavi.contains(e.Key1, Qt::CaseInsensitive))
            Chiavi << e.Key1;
    FQuadro.clear();
    for (const QString& k : std::as_const(Chiavi))
        if (FEscluse.Esclusa(k)) {
            Escludi(k);
            return TEsito::Escluso;
        }
    // Held by another workstation: left out whole, its holder named, and the run goes on.
    if (const qsizetype Prima = FInUso.Righe().size(); !S.PrendiDichiarante(Chiavi, FInUso)) {
        LasciaInUso(Blocco.CodFisc, Prima);
        return TEsito::InUso;
    }
    FKey3.clear();
    // The sections of each return written so far by the run, this taxpayer's with them.
    QMap<QString, QList<int>> Scritti;
    for (const TElementoPronto& e : std::as_const(Elementi)) {
        auto q = Scritti.find(e.Key1);
        if (q == Scritti.end())
            q = Scritti.insert(e.Key1, FQuadriScritti.value(e.Key1));
        if (!q->contains(e.IdRes))
            *q << e.IdRes;
    }
    TEsitoQuadriScritti Calcolo;
    // The compilation status is written with the rows, each section's for the return of its last
    // row: both are there, or neither. So is the returns' computation, when the run makes it.
    const bool Salvato = UniDB->InTransazione([&] {
        QMap<QString, QList<int>> Stati;
        for (qsizetype i = 0; i < Elementi.size(); ++i) {
            const QString Key1 = ScriviElemento(S, Elementi[i]);
            if (i + 1 == Elementi.size() || Elementi[i + 1].IdRes != Elementi[i].IdRes)
                Stati[Key1] << Elementi[i].IdRes;
        }
        FQuadro.clear();
        // The texts are written under the frontispiece's lock the run holds till its end.
        S.Blocca(S.Tabella(IdResFrontespizio));
        for (auto i = Stati.cbegin(); i != Stati.cend(); ++i)
            if (!UpdateStatusSQ(i.value(), i.key(), true))
                throw ECausaNota({QStringLiteral("Aggiornamento dello stato di compilazione non riuscito")});
        if (!FCalcoloConScrittura)
            return true;
        // None of the returns is verified: each was looked at before it was taken, and is held.
        const TVerificheLette Marche(Scritti.keys(), {});
        // A section not computed is marked "Da ricalcolare" in the same transaction, beside the
        // rows as the file gave them. A failure that ended the transaction took the rows with it:
        // the taxpayer is then not imported, never said to be. The sections just written hold the
        // return's rows: they are not counted again.
        for (auto i = Scritti.cbegin(); i != Scritti.cend(); ++i)
            Calcolo.Aggiungi(CalcolaQuadriScrittiConRighe(i.key(), i.value(), Stati.value(i.key())));
        return UniDB->Connessione()->InTransaction();
    });
    S.RilasciaDichiarante();
    if (!Salvato)
        throw ECausaNota({QStringLiteral("Salvataggio dei dati del dichiarante non riuscito")});
    for (auto i = Scritti.cbegin(); i != Scritti.cend(); ++i) {
        FQuadriScritti.insert(i.key(), i.value());
        if (FCalcoloConScrittura)
            FCalcolati << i.key();
    }
    FCalcolo.Aggiungi(Calcolo);
    QSet<QString> ConTerreni;
    for (const TElementoPronto& e : std::as_const(Elementi))
        if (e.IdRes == IdResTerreni)
            ConTerreni << e.Key1;
    VerificaTerreni(ConTerreni);
    return TEsito::Importato;
}

QList<TRipresaAscii::TElementoPronto> TRipresaAscii::LeggiDichiarante(TScrittoreImportazione& S,
                                                                      const TBloccoDichiarante& Blocco) {
    if (Blocco.CodFisc.isEmpty())
        throw ERifiuto({QStringLiteral("Manca il codice fiscale del dichiarante dopo l'intestazione [3]")});
    // The tables in ascending IdRes, whatever their order in the file.
    QSet<int> Presenti;
    for (const TRigaAscii& r : Blocco.Righe)
        if (const int n = IdResIntestazione(r.Testo); n >= 3 && n <= UltimoQuadroAscii)
            Presenti << n;
    QList<int> Ordinati(Presenti.cbegin(), Presenti.cend());
    std::sort(Ordinati.begin(), Ordinati.end());
    QList<TElementoPronto> Elementi;
    for (const int n : std::as_const(Ordinati))
        for (const TElementoAscii& e : ElementiTabella(Blocco.Righe, n))
            Elementi << LeggiElemento(S, e);
    // A file cut short: its last taxpayer is not whole, whichever line the cut fell in.
    FQuadro.clear();
    VerificaNonTroncata(Blocco.Righe.back());
    return Elementi;
}

TRipresaAscii::TElementoPronto TRipresaAscii::LeggiElemento(TScrittoreImportazione& S, const TElementoAscii& Elemento) {
    FQuadro = Intestazione(Elemento.IdRes, Elemento.Riga);
    TElementoPronto e;
    e.IdRes = Elemento.IdRes;
    e.Riga = Elemento.Riga;
    const TTabellaImportazione& T = [&]() -> const TTabellaImportazione& {
        try {
            return S.Tabella(Elemento.IdRes);
        } catch (const ECausaNota& c) {
            throw ERifiuto(c.Righe(), c.Dettagli());
        }
    }();
    // The first line of a column wins.
    QVarLengthArray<int, 64> Lette;
    e.Valori.reserve(Elemento.Campi.size() + 1);
    for (const TRigaAscii& r : Elemento.Campi) {
        const int i = ColonnaDellaRiga(T, r);
        if (std::find(Lette.cbegin(), Lette.cend(), i) != Lette.cend())
            continue;
        Lette.append(i);
        if (i == T.Username || i == T.Key3)
            continue;
        const QString Valore = ValoreDellaRiga(r);
        if (i == T.Key1 || i == T.Key2) {
            (i == T.Key1 ? e.Key1 : e.Key2) = Valore;
            if (!Valore.isEmpty())
                (i == T.Key1 ? e.Chiave1 : e.Chiave2) = ConvertiCampo(T, i, Valore, r);
        } else if (!Valore.isEmpty()) {
            e.Valori.append({i, ConvertiCampo(T, i, Valore, r)});
        }
    }
    if (e.Key1.isEmpty())
        throw ERifiuto({QStringLiteral("La riga del quadro non ha il campo key1")});
    if (T.Username >= 0)
        e.Valori.append({T.Username, UsernameImportazione()});
    std::sort(e.Valori.begin(), e.Valori.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return e;
}

QString TRipresaAscii::ScriviElemento(TScrittoreImportazione& S, const TElementoPronto& Elemento) {
    FQuadro = Intestazione(Elemento.IdRes, Elemento.Riga);
    // Looked up again, not kept from the reading: the run's tables move as it learns new ones.
    const TTabellaImportazione& T = S.Tabella(Elemento.IdRes);
    const QString& Key1 = Elemento.Key1;
    S.Blocca(T);
    // The values of a new row: the element's with its keys, key2 "1" for a repeated section's row
    // the file gives none, and the frontispiece's number.
    const auto ValoriNuovaRiga = [&] {
        TValoriRiga Valori = Elemento.Valori;
        Valori.append({T.Key1, Elemento.Chiave1});
        if (T.Key2 >= 0)
            Valori.append({T.Key2, Elemento.Key2.isEmpty()
                                       ? TScrittoreImportazione::Converti(T.Colonne[T.Key2], QStringLiteral("1"))
                                       : Elemento.Chiave2});
        // key3 numbers the taxpayer's returns: the file never sets it.
        if (T.Key3 >= 0) {
            QVariant Key3;
            if (Elemento.IdRes == 3)
                FKey3.insert(Key1, Key3 = S.NuovoKey3(T));
            else if (const auto k = FKey3.constFind(Key1); k != FKey3.cend())
                Key3 = *k;
            else
                FKey3.insert(Key1, Key3 = S.Key3Frontespizio(Key1));
            if (!ValoreVuoto(Key3))
                Valori.append({T.Key3, Key3});
        }
        std::sort(Valori.begin(), Valori.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        return Valori;
    };
    // A row named by all its keys is written by an update, and added when the update finds none:
    // a look-up before each write cost a statement per element. A repeated section's element
    // without key2 writes the taxpayer's first row, which is looked up.
    if (!T.HaKey2() || !Elemento.Key2.isEmpty()) {
        const bool Scritta = Elemento.Valori.isEmpty() ? S.TrovaRiga(T, Key1, Elemento.Key2).has_value()
                                                       : S.Aggiorna(T, Key1, Elemento.Chiave2, Elemento.Valori) > 0;
        if (!Scritta)
            S.Inserisci(T, ValoriNuovaRiga());
        return Key1;
    }
    const std::optional<QVariant> Trovata = S.TrovaRiga(T, Key1, Elemento.Key2);
    if (Trovata)
        S.Aggiorna(T, Key1, *Trovata, Elemento.Valori);
    else
        S.Inserisci(T, ValoriNuovaRiga());
    return Key1;
}

TEsitoQuadriScritti TRipresaAscii::CalcolaQuadriImportati() {
    TEsitoQuadriScritti Esito = std::exchange(FCalcolo, {});
    QMap<QString, QList<int>> Restanti = FQuadriScritti;
    for (const QString& k : std::as_const(FCalcolati))
        Restanti.remove(k);
    if (!Restanti.isEmpty())
        Esito.Aggiungi(CalcolaQuadriScrittiInSerie(Restanti, [this](int Fatti, int Totale) {
            Avanza(Totale, Fatti);
            return !Interruzione || !Interruzione();
        }));
    return Esito;
}

bool TRipresaAscii::RipresaDaAsciiPerAU(const QString& FileName, int IdRes) {
    return Esegui(FileName, IdRes, [&] {
        const TRigheAscii Righe = LeggiPerResto(FileName);
        int Intestazioni = 0;
        for (const TRigaAscii& r : Righe)
            Intestazioni += IdResIntestazione(r.Testo) >= 0;
        const QList<TElementoAscii> Sezioni = SezioniRegistro(Righe, IdRes);
        FTotale = int(Sezioni.size());
        // Each card's lines run to the next card's; those before the first belong to none.
        FParti.clear();
        for (qsizetype k = 0; k < Sezioni.size(); ++k)
            FParti.append({Sezioni[k].Riga,
                           k + 1 < Sezioni.size() ? Sezioni[k + 1].Riga - 1 : std::numeric_limits<int>::max(),
                           TEsito::NonElaborato});
        TScrittoreImportazione S(QString::fromLatin1(InfoLockRipresaAscii));
        for (qsizetype k = 0; k < Sezioni.size(); ++k) {
            Avanza(Intestazioni, int(k));
            const TEsito Esito = ScriviSezioneRegistro(S, Sezioni[k]);
            FParti[k].Esito = Esito;
            if (Esito == TEsito::Importato)
                ++FImportati;
        }
        FDichiarante.clear();
        FQuadro.clear();
    });
}

bool TRipresaAscii::PersonaEsclusa(const QString& Codice) {
    const QString Reale = EstraiCodFiscReale(Codice);
    for (const QString& k : FEscluse.Chiavi())
        if (EstraiCodFiscReale(k).compare(Reale, Qt::CaseInsensitive) == 0)
            return true;
    // The person's own return written by this run was looked at then.
    if (FQuadriScritti.contains(Reale) || !FEscluse.Esclusa(Reale))
        return false;
    // Named here: no return of this run named the person.
    FRigheEscluse << RigaDichiarazioneVerificata(Reale);
    return true;
}

TRipresaAscii::TEsito TRipresaAscii::ScriviSezioneRegistro(TScrittoreImportazione& S, const TElementoAscii& Sezione) {
    FQuadro = Intestazione(Sezione.IdRes, Sezione.Riga);
    const TTabellaImportazione& T = S.Tabella(Sezione.IdRes);
    const QString Key1 = ValoreCampoAscii(Sezione.Campi, QStringLiteral("key1")).trimmed();
    FDichiarante = Key1;
    // Every line names a column; a later line of the same column wins, and an empty value empties
    // it. A name that is no column is passed over: the registry's layouts differ between programs.
    if (Key1.isEmpty())
        return TEsito::Passato;
    // A verified return reads its person's card: the card stays as the return was verified with.
    if (Key1 != NessunCodice && PersonaEsclusa(Key1)) {
        Escludi({});
        return TEsito::Escluso;
    }
    QMap<int, QVariant> PerColonna;
    try {
        if (!Sezione.Campi.isEmpty())
            VerificaNonTroncata(Sezione.Campi.back());
        // The card of a person whose returns were all refused would stand for no return.
        if (FCodiciRifiutati.contains(Key1) && !FCodiciImportati.contains(Key1))
            throw ERifiuto({QStringLiteral("Nessuna dichiarazione di questo codice fiscale è stata importata")});
        for (const TRigaAscii& r : Sezione.Campi)
            if (const int i = T.Indice(NomeRigaCampo(r.Testo).trimmed()); i >= 0)
                PerColonna.insert(i, ConvertiCampo(T, i, ValoreDellaRiga(r), r));
    } catch (const ERifiuto& e) {
        Rifiuta(e.Righe());
        return TEsito::Rifiutato;
    }
    if (Key1 != NessunCodice) {
        // The card of a person another workstation holds stays as it is: named once, with the
        // return this run left out for it, or here.
        if (FCodiciInUso.contains(Key1.toUpper())) {
            ++FNumeroInUso;
            return TEsito::InUso;
        }
        if (const qsizetype Prima = FInUso.Righe().size(); !S.PrendiDichiarante({Key1}, FInUso)) {
            LasciaInUso(Key1, Prima);
            return TEsito::InUso;
        }
    }
    const auto Rilascia = qScopeGuard([&S] { S.RilasciaDichiarante(); });
    S.Blocca(T);
    const std::optional<QVariant> Trovata = S.TrovaRiga(T, Key1);
    if (!Trovata && Key1 == NessunCodice)
        return TEsito::Passato;
    if (Trovata)
        PerColonna.remove(T.Key1);
    if (const int u = T.Username; u >= 0)
        PerColonna.insert(u, UsernameImportazione());
    TValoriRiga Valori;
    for (auto i = PerColonna.cbegin(); i != PerColonna.cend(); ++i)
        Valori.append({i.key(), i.value()});
    if (Trovata)
        S.Aggiorna(T, Key1, *Trovata, Valori);
    else
        S.Inserisci(T, Valori);
    return TEsito::Importato;
}

bool TRipresaAscii::Importa(const QString& NomeFile) {
    const QFileInfo fi(NomeFile);
    // A name that leads nowhere (nothing there, a link to nothing) is not found; anything else
    // there is the file chosen, and said for what it is when it cannot be read.
    struct stat Stato {};
    if (NomeFile.trimmed().isEmpty() ||
        (::stat(QFile::encodeName(NomeFile).constData(), &Stato) != 0 && errno == ENOENT)) {
        ViewMessaggio({QStringLiteral("File non trovato")}, {}, mtError);
        return false;
    }
    if (const QString Causa = CausaFileNonLeggibile(NomeFile); !Causa.isEmpty()) {
        ViewMessaggio({QStringLiteral("Impossibile leggere il file ") + NomeFile + QStringLiteral(": ") + Causa}, {},
                      mtError);
        return false;
    }
    if (fi.suffix().toUpper() != PrgConf.AppInfo.Sigla.toUpper()) {
        ViewMessaggio({QStringLiteral("File non compatibile con l'applicazione")}, {}, mtError);
        return false;
    }
    // The returns and their registry cards are one whole: one of them that cannot be read stops
    // the run before anything is written.
    if (const QStringList NonLeggibili = VociNonLeggibili(NomeFile); !NonLeggibili.isEmpty()) {
        MostraChiusura(QStringList{QStringLiteral("Importazione non completata")} + NonLeggibili +
                           QStringList{QString(), QStringLiteral("Nessun dato è stato importato: le dichiarazioni e le "
                                                                 "anagrafiche dei file indicati si importano insieme.")},
                       mtError);
        return false;
    }
    const auto MostraFase = [this](const QString& Testo) {
        if (Fase)
            Fase(Testo);
    };
    // Each phase's counts, or its whole account when something of it was not imported.
    QStringList Resoconto;
    QString Dettagli;
    bool Ok = true;
    const auto Fatto = [&](bool Riuscita) {
        if (!Resoconto.isEmpty())
            Resoconto << QString();
        Resoconto += Riuscita ? FConteggi : FErrore;
        if (!Riuscita && Dettagli.isEmpty())
            Dettagli = FDettagli;
        Ok = Ok && Riuscita;
        return !Fermata();
    };
    MostraFase(QStringLiteral(" Elaborazione in corso: quadri               "));
    bool Avanti = Fatto(RipresaDaAscii(NomeFile, 1, true)) && !Interrotta();
    const bool InterrottaScrittura = Interrotta();
    for (const auto& [Testo, Estensione, IdRes] :
         {std::tuple{" Elaborazione in corso: anagrafica centrale  ", "aun", 0},
          std::tuple{" Elaborazione in corso: altri dati anagrafici", "au2", 500}}) {
        if (!Avanti)
            break;
        MostraFase(QString::fromUtf8(Testo));
        const QString Compagno = FileCompagno(NomeFile, QLatin1String(Estensione));
        if (!Compagno.isEmpty())
            Avanti = Fatto(RipresaDaAsciiPerAU(Compagno, IdRes));
    }
    // The returns written are computed as their windows' saves would, whatever else went wrong.
    MostraFase(QStringLiteral(" Elaborazione in corso: calcolo dei quadri    "));
    const TEsitoQuadriScritti Calcolo = CalcolaQuadriImportati();
    const QStringList& NonCalcolati = Calcolo.NonCalcolati;
    // The bar ends full, however many returns there were to compute.
    Avanza(1, 1);
    MostraFase({});
    if (!NonCalcolati.isEmpty())
        Resoconto << QString() << NonCalcolati;
    // A warning leaves nothing to recalculate: said as one, apart.
    if (!Calcolo.Avvisi.isEmpty())
        Resoconto << QString() << ParteAvvisi(Calcolo.Avvisi);
    // The cards brought in are named under the taxpayer box as a typed card is.
    AggiornaTabellaLookupAnagraficaUnica();
    // A stop of the computation is said by its own lines; one of the writing, by the counts.
    const bool Fermata = InterrottaScrittura || (Interruzione && Interruzione());
    const bool Completa = FEscluse.Vuota() && FInUso.Vuota() && NonCalcolati.isEmpty() && !Fermata;
    if (!Ok)
        MostraChiusura(QStringList{QStringLiteral("Importazione non completata")} + Resoconto, mtError, Dettagli);
    else if (Fermata)
        MostraChiusura(QStringList{QStringLiteral("Elaborazione interrotta")} + Resoconto, mtWarning);
    else
        MostraChiusura(QStringList{TitoloChiusura(QStringLiteral("Elaborazione terminata"), !FEscluse.Vuota(),
                                                  !NonCalcolati.isEmpty(), !FInUso.Vuota())} +
                           Resoconto,
                       Completa ? mtInformation : mtWarning);
    return Ok && Completa;
}
