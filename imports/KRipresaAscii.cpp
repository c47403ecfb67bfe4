#include "imports/KRipresaAscii.h"

#include "database/sessione/LibDB.h"
#include "framework/LibEccezioni.h"
#include "framework/LibGlobals.h"
#include "framework/LibUtilsFile.h"
#include "framework/LibUtilsMessaggi.h"
#include "imports/KRipresaAsciiLettura.h"
#include "imports/KRipresaAsciiScrittura.h"
#include "shell/LibStatoQuadri.h"

#include <QDir>
#include <QMap>
#include <QSet>
#include <algorithm>
#include <QFile>
#include <QFileInfo>

namespace {

// The last IdRes whose rows an exchange file carries; sections above it are never read.
constexpr int UltimoQuadroAscii = 100;
const QString NessunCodice = QStringLiteral("00000000000");

QString UsernameImportazione() {
    return QStringLiteral("vlr-imp-ascii-") + PrgConf.AppInfo.Sigla;
}

// A field of an element: its value, upper case and trimmed as it is written, and its line.
struct TCampoAscii {
    QString Valore;
    int Riga = 0;
};

// The fields of an element by lower-case name, the first line of a name winning.
QHash<QString, TCampoAscii> CampiElemento(const TElementoAscii& Elemento) {
    QHash<QString, TCampoAscii> Campi;
    for (const TRigaAscii& r : Elemento.Campi) {
        const QString Nome = NomeRigaCampo(r.Testo).trimmed().toLower();
        if (!Campi.contains(Nome))
            Campi.insert(Nome, {ValoreRigaCampo(r.Testo).trimmed().toUpper(), r.Numero});
    }
    return Campi;
}

// The value as its column keeps it; a refusal names the field's line of the file too.
QVariant ConvertiCampo(const TCampoDef& Colonna, const QString& Valore, int Riga) {
    try {
        return TScrittoreImportazione::Converti(Colonna, Valore);
    } catch (const ECausaNota& e) {
        throw ECausaNota(QStringList{QStringLiteral("Riga: ") + QString::number(Riga)} + e.Righe(), e.Dettagli());
    }
}

QString Intestazione(int IdRes, int Riga) {
    return QStringLiteral("[") + QString::number(IdRes) + QStringLiteral("] (riga ") + QString::number(Riga) + u')';
}

} // namespace

QString FileCompagno(const QString& NomeFileAscii, const QString& Estensione) {
    const QFileInfo fi(NomeFileAscii);
    const QString Cercato = fi.completeBaseName() + u'.' + Estensione;
    const QDir Cartella = fi.absoluteDir();
    for (const QString& n : Cartella.entryList(QDir::Files))
        if (n.compare(Cercato, Qt::CaseInsensitive) == 0)
            return Cartella.filePath(n);
    return {};
}

void ModificaAscii(const QString& NomeAscii) {
    QFile f(NomeAscii);
    if (!f.open(QIODevice::ReadWrite) || !f.seek(0) || f.write("[#]", 3) != 3 || !f.flush())
        throw ECausaNota({QStringLiteral("Impossibile segnare come importato il file ") + NomeAscii},
                         f.errorString());
}

void TRipresaAscii::Avanza(int Totale, int Fatti) {
    if (Avanzamento)
        Avanzamento(PercentualeSuTotale(Totale, Fatti));
}

bool TRipresaAscii::Esegui(const QString& NomeFile, const std::function<void()>& Corpo) {
    FErrore.clear();
    FDichiarante.clear();
    FQuadro.clear();
    const std::optional<QStringList> Causa = CausaFallimento(Corpo, FDettagli);
    if (!Causa)
        return true;
    FErrore << QStringLiteral("File: ") + NomeFile;
    if (!FDichiarante.isEmpty())
        FErrore << QStringLiteral("Dichiarante: ") + FDichiarante;
    if (!FQuadro.isEmpty())
        FErrore << QStringLiteral("Quadro: ") + FQuadro;
    FErrore += *Causa;
    return false;
}

bool TRipresaAscii::RipresaDaAscii(const QString& NomefileAscii, int Tipo) {
    return Esegui(NomefileAscii, [&] {
        const QList<TBloccoDichiarante> Blocchi = BlocchiDichiaranti(LeggiFileAscii(NomefileAscii));
        // The tables' locks stay taken until the file is done, given back however it ends.
        TScrittoreImportazione S(QString::fromLatin1(InfoLockRipresaAscii));
        for (qsizetype i = 0; i < Blocchi.size(); ++i) {
            if (Tipo == 1)
                Avanza(int(Blocchi.size()), int(i));
            ScriviDichiarante(S, Blocchi[i]);
        }
        FDichiarante.clear();
        FQuadro.clear();
        if (Tipo == 2)
            ModificaAscii(NomefileAscii);
    });
}

void TRipresaAscii::ScriviDichiarante(TScrittoreImportazione& S, const TBloccoDichiarante& Blocco) {
    FDichiarante = Blocco.CodFisc;
    FQuadro = Intestazione(3, Blocco.Riga);
    if (Blocco.CodFisc.isEmpty())
        throw ECausaNota({QStringLiteral("Manca il codice fiscale del dichiarante dopo l'intestazione [3]")});
    FKey3.clear();
    // The tables in ascending IdRes, whatever their order in the file.
    QSet<int> Presenti;
    for (const TRigaAscii& r : Blocco.Righe)
        if (const int n = IdResIntestazione(r.Testo); n >= 3 && n <= UltimoQuadroAscii)
            Presenti << n;
    QList<int> Ordinati(Presenti.cbegin(), Presenti.cend());
    std::sort(Ordinati.begin(), Ordinati.end());
    // The compilation status is written with the rows, each section's for the return of its last
    // row: both are there, or neither.
    const bool Salvato = UniDB->InTransazione([&] {
        QMap<QString, QList<int>> Stati;
        for (const int n : std::as_const(Ordinati)) {
            QString Key1;
            for (const TElementoAscii& e : ElementiTabella(Blocco.Righe, n))
                Key1 = ScriviElemento(S, e);
            Stati[Key1] << n;
        }
        // The texts are written under the frontispiece's lock the run holds till its end.
        S.Blocca(S.Tabella(IdResFrontespizio));
        for (auto i = Stati.cbegin(); i != Stati.cend(); ++i)
            if (!UpdateStatusSQ(i.value(), i.key(), true))
                throw ECausaNota({QStringLiteral("Aggiornamento dello stato di compilazione non riuscito")});
        return true;
    });
    if (!Salvato)
        throw ECausaNota({QStringLiteral("Salvataggio dei dati del dichiarante non riuscito")});
}

QString TRipresaAscii::ScriviElemento(TScrittoreImportazione& S, const TElementoAscii& Elemento) {
    FQuadro = Intestazione(Elemento.IdRes, Elemento.Riga);
    const TTabellaImportazione& T = S.Tabella(Elemento.IdRes);
    const QHash<QString, TCampoAscii> Campi = CampiElemento(Elemento);
    const QString Key1 = Campi.value(QStringLiteral("key1")).Valore;
    if (Key1.isEmpty())
        throw ECausaNota({QStringLiteral("La riga del quadro non ha il campo key1")});
    const TCampoAscii CampoKey2 = Campi.value(QStringLiteral("key2"));
    const QString& Key2 = CampoKey2.Valore;
    S.Blocca(T);
    // The values the element writes into its row when the row is there (Trovata), or into a new one,
    // in the table's order.
    const auto ValoriElemento = [&](bool Trovata) {
        QList<std::pair<int, const TCampoAscii*>> Testi;
        Testi.reserve(Campi.size() + 1);
        for (auto c = Campi.cbegin(); c != Campi.cend(); ++c) {
            const int i = T.Indice(c.key());
            // username and key3 are the run's own; the keys found the row.
            if (i < 0 || c->Valore.isEmpty() || i == T.Username || i == T.Key3 ||
                (Trovata && (i == T.Key1 || i == T.Key2)))
                continue;
            Testi.append({i, &*c});
        }
        // A new row of a repeated section without key2 is its first.
        static const TCampoAscii Primo{QStringLiteral("1"), 0};
        if (!Trovata && T.Key2 >= 0 && Key2.isEmpty())
            Testi.append({T.Key2, &Primo});
        std::sort(Testi.begin(), Testi.end());
        TValoriRiga Valori;
        Valori.reserve(Testi.size() + 2);
        for (const auto& [i, Campo] : std::as_const(Testi))
            Valori.append({i, ConvertiCampo(T.Colonne[i], Campo->Valore, Campo->Riga)});
        if (T.Username >= 0)
            Valori.append({T.Username, UsernameImportazione()});
        // key3 numbers the taxpayer's returns: the file never sets it.
        if (T.Key3 >= 0 && !Trovata) {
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
    if (!T.HaKey2() || !Key2.isEmpty()) {
        const QVariant Chiave2 = T.HaKey2() ? ConvertiCampo(T.Colonne[T.Key2], Key2, CampoKey2.Riga) : QVariant();
        const TValoriRiga Valori = ValoriElemento(true);
        const bool Scritta = Valori.isEmpty() ? S.TrovaRiga(T, Key1, Key2).has_value() : S.Aggiorna(T, Key1, Chiave2, Valori) > 0;
        if (!Scritta)
            S.Inserisci(T, ValoriElemento(false));
        return Key1;
    }
    const std::optional<QVariant> Trovata = S.TrovaRiga(T, Key1, Key2);
    if (Trovata)
        S.Aggiorna(T, Key1, *Trovata, ValoriElemento(true));
    else
        S.Inserisci(T, ValoriElemento(false));
    return Key1;
}

bool TRipresaAscii::RipresaDaAsciiPerAU(const QString& FileName, int IdRes) {
    return Esegui(FileName, [&] {
        const TRigheAscii Righe = LeggiFileAscii(FileName);
        int Intestazioni = 0;
        for (const TRigaAscii& r : Righe)
            Intestazioni += IdResIntestazione(r.Testo) >= 0;
        const QList<TElementoAscii> Sezioni = SezioniRegistro(Righe, IdRes);
        TScrittoreImportazione S(QString::fromLatin1(InfoLockRipresaAscii));
        for (qsizetype k = 0; k < Sezioni.size(); ++k) {
            Avanza(Intestazioni, int(k));
            ScriviSezioneRegistro(S, Sezioni[k]);
        }
        FDichiarante.clear();
        FQuadro.clear();
    });
}

void TRipresaAscii::ScriviSezioneRegistro(TScrittoreImportazione& S, const TElementoAscii& Sezione) {
    FQuadro = Intestazione(Sezione.IdRes, Sezione.Riga);
    const TTabellaImportazione& T = S.Tabella(Sezione.IdRes);
    const QString Key1 = ValoreCampoAscii(Sezione.Campi, QStringLiteral("key1")).trimmed();
    FDichiarante = Key1;
    if (Key1.isEmpty())
        return;
    S.Blocca(T);
    const std::optional<QVariant> Trovata = S.TrovaRiga(T, Key1);
    if (!Trovata && Key1 == NessunCodice)
        return;
    // Every line names a column; a later line of the same column wins, and an empty value empties it.
    QMap<int, QVariant> PerColonna;
    for (const TRigaAscii& r : Sezione.Campi) {
        const int i = T.Indice(NomeRigaCampo(r.Testo).trimmed());
        if (i < 0 || (Trovata && i == T.Key1))
            continue;
        PerColonna.insert(i, ConvertiCampo(T.Colonne[i], ValoreRigaCampo(r.Testo).trimmed().toUpper(), r.Numero));
    }
    if (const int u = T.Username; u >= 0)
        PerColonna.insert(u, UsernameImportazione());
    TValoriRiga Valori;
    for (auto i = PerColonna.cbegin(); i != PerColonna.cend(); ++i)
        Valori.append({i.key(), i.value()});
    if (Trovata)
        S.Aggiorna(T, Key1, *Trovata, Valori);
    else
        S.Inserisci(T, Valori);
}

bool TRipresaAscii::Importa(const QString& NomeFile) {
    const QFileInfo fi(NomeFile);
    if (NomeFile.trimmed().isEmpty() || !fi.isFile()) {
        ViewMessaggio({QStringLiteral("File non trovato")}, {}, mtError);
        return false;
    }
    if (fi.suffix().toUpper() != PrgConf.AppInfo.Sigla.toUpper()) {
        ViewMessaggio({QStringLiteral("File non compatibile con l'applicazione")}, {}, mtError);
        return false;
    }
    const auto MostraFase = [this](const QString& Testo) {
        if (Fase)
            Fase(Testo);
    };
    MostraFase(QStringLiteral(" Elaborazione in corso: quadri               "));
    bool Ok = RipresaDaAscii(NomeFile, 1);
    if (Ok) {
        MostraFase(QStringLiteral(" Elaborazione in corso: anagrafica centrale  "));
        const QString Aun = FileCompagno(NomeFile, QStringLiteral("aun"));
        Ok = Aun.isEmpty() || RipresaDaAsciiPerAU(Aun, 0);
    }
    if (Ok) {
        MostraFase(QStringLiteral(" Elaborazione in corso: altri dati anagrafici"));
        const QString Au2 = FileCompagno(NomeFile, QStringLiteral("au2"));
        Ok = Au2.isEmpty() || RipresaDaAsciiPerAU(Au2, 500);
    }
    MostraFase({});
    if (Avanzamento)
        Avanzamento(0);
    if (Ok)
        ViewMessaggio({QStringLiteral("Elaborazione terminata")}, {}, mtInformation);
    else
        ViewMessaggioDettagli(QStringList{QStringLiteral("Importazione non completata")} + FErrore, FDettagli);
    return Ok;
}
