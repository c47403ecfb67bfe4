#include "imports/RipresaTelematico.h"

#include "database/definizioni/LibFileTabelle.h"
#include "database/sessione/LibDB.h"
#include "framework/LibEccezioni.h"
#include "framework/LibGlobals.h"
#include "framework/LibMsgMemoForm.h"
#include "framework/LibUtilsMessaggi.h"
#include "framework/LibVer.h"
#include "framework/LibUtilsFile.h"
#include "imports/ImportazioneContabilita.h"
#include "imports/KRipresaAsciiScrittura.h"
#include "platform/Cp1252.h"
#include "program/Y317Prg.h"
#include "shell/LibDichiarazioniVerificate.h"
#include "shell/LibStatoQuadri.h"
#include "taxpayers/LibStatoCompilazione.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSet>

namespace {

// The detail record's 75 slots of an 8-character code and a 16-character value, from byte 90.
constexpr int InizioCaselle = 89;
constexpr int NumeroCaselle = 75;
constexpr int LunghezzaCodice = 8;
constexpr int LunghezzaCasella = 24;

// The four maps, applied in this order to every detail record, and the section each brings in.
struct TMappaQuadro {
    const char* NomeFile;
    int IdRes;
    const char* Quadro;
};
constexpr TMappaQuadro Mappe[] = {{"zov-2025-rs.def", 34, "RS"},
                                  {"zov-2025-rf.def", 27, "RF"},
                                  {"zov-2025-rg.def", 32, "RG"},
                                  {"zov-2025-re.def", 14, "RE"}};

// A detail field's code names its section in its first two letters ("RC001003": RC).
constexpr int LunghezzaQuadro = 2;

// The sections whose fields the records carry with a value and no map takes, in order.
QStringList QuadriSenzaMappa(const QList<QHash<QByteArray, QString>>& Records, const QList<TMappaDef>& MappeFile) {
    QSet<QByteArray> Mappati;
    for (const TMappaDef& m : MappeFile)
        for (const TVoceMappa& v : m.Voci)
            Mappati << v.CodiceRecord;
    QSet<QString> Portati, Lasciati;
    for (const QHash<QByteArray, QString>& r : Records)
        for (auto v = r.cbegin(); v != r.cend(); ++v)
            if (!v->isEmpty())
                (Mappati.contains(v.key()) ? Portati : Lasciati) << DecodificaCp1252(v.key().left(LunghezzaQuadro)).toUpper();
    QStringList Quadri(Lasciati.cbegin(), Lasciati.cend());
    Quadri.removeIf([&](const QString& q) { return Portati.contains(q); });
    Quadri.sort();
    return Quadri;
}

// The sections the maps bring in, as the closing message names them.
QString QuadriMappati() {
    QStringList Quadri;
    for (const TMappaQuadro& m : Mappe)
        Quadri << QLatin1String(m.Quadro);
    return Quadri.join(QStringLiteral(", "));
}

// The detail fields whose value is the activity code, the first one given winning.
const QStringList CodiciAttivita = {QStringLiteral("RE001001"), QStringLiteral("RG001001"),
                                    QStringLiteral("RF001001")};

QString SenzaSpazi(QString Testo) {
    Testo.remove(QLatin1Char(' '));
    return Testo.toUpper();
}

// "ddmmyyyy" as "dd/mm/yyyy"; empty stays empty.
QString DataRecord(const QString& Testo) {
    if (Testo.size() != 8)
        return Testo;
    return Testo.left(2) + u'/' + Testo.mid(2, 2) + u'/' + Testo.mid(4);
}

// A detail value as its column takes it: a date column's ddmmyyyy as "dd/mm/yyyy", eight zeros
// as no date.
QString ValoreDettaglio(const TCampoDef& Colonna, const QString& Testo) {
    if (Colonna.Tipo != tcDate || Testo.size() != 8)
        return Testo;
    for (const QChar c : Testo)
        if (!c.isDigit())
            return Testo;
    return Testo == QLatin1String("00000000") ? QString() : DataRecord(Testo);
}

// The value at the column by name, when the table has it.
void Imposta(TValoriRiga& Valori, const TTabellaImportazione& T, const QString& Colonna, const QString& Testo) {
    const int i = T.Indice(Colonna);
    if (i >= 0)
        Valori.append({i, TScrittoreImportazione::Converti(T.Colonne[i], Testo)});
}

QString TrovaInCartella(const QString& Cartella, const QString& Nome) {
    const QDir d(Cartella);
    for (const QString& n : d.entryList(QDir::Files))
        if (n.compare(Nome, Qt::CaseInsensitive) == 0)
            return d.filePath(n);
    return {};
}

} // namespace

QString CampoRecord(const QByteArray& Record, int Posizione, int Lunghezza) {
    const QString Testo = DecodificaCp1252(Record.mid(Posizione - 1, Lunghezza)).trimmed();
    for (const QChar c : Testo)
        if (c != QLatin1Char('0'))
            return Testo;
    return {};
}

QHash<QByteArray, QString> ValoriDelRecord(const QByteArray& Record) {
    QHash<QByteArray, QString> Valori;
    for (int i = 0; i < NumeroCaselle; ++i) {
        const int Inizio = InizioCaselle + i * LunghezzaCasella;
        if (Record.size() < Inizio + LunghezzaCasella)
            break;
        const QByteArray Codice = Record.mid(Inizio, LunghezzaCodice);
        if (Codice.trimmed().isEmpty())
            continue;
        // A continuation slot begins with "+"; the blanks that pad a slot are not text.
        QString Parte = DecodificaCp1252(Record.mid(Inizio + LunghezzaCodice, LunghezzaCasella - LunghezzaCodice));
        while (!Parte.isEmpty() && Parte.back() == QLatin1Char(' '))
            Parte.chop(1);
        Valori[Codice] += Parte;
    }
    for (QString& v : Valori)
        v = v.trimmed().remove(QLatin1Char('+'));
    return Valori;
}

QString CercaCodiceNelRecord(const QByteArray& Record, const QString& Codice) {
    return ValoriDelRecord(Record).value(CodificaCp1252(Codice));
}

TMappaDef LeggiMappaDef(const QByteArray& Testo, const QString& NomeFile, int IdRes) {
    TMappaDef Mappa{NomeFile, IdRes, {}, {}};
    int Numero = 0;
    const QString Righe = DecodificaCp1252(Testo);
    for (QStringView Riga : QStringView(Righe).split(QLatin1Char('\n'))) {
        ++Numero;
        if (Riga.endsWith(QLatin1Char('\r')))
            Riga.chop(1);
        if (Riga.size() < 8)
            continue;
        const QList<QStringView> Parti = Riga.split(QLatin1Char('|'));
        const QString Codice = Parti.value(0).toString();
        bool Ok = false;
        const int Colonna = Parti.value(1).trimmed().toInt(&Ok);
        if (!Ok)
            Mappa.Errori << QStringLiteral("Errore nella riga con id: ") + Codice + QStringLiteral(" nfile: ") +
                                NomeFile + QStringLiteral(" riga: ") + QString::number(Numero);
        else
            Mappa.Voci.append({Codice, Colonna, CodificaCp1252(Codice)});
    }
    return Mappa;
}

TMappaDef CaricaMappaDef(const QString& NomeFile, int IdRes) {
    const QString Temp = PrgConf.Dirs.Temp;
    QString Percorso = TrovaInCartella(Temp, NomeFile);
    if (Percorso.isEmpty() && FileTabellaToFile(NomeFile, QDir(Temp).filePath(NomeFile)))
        Percorso = TrovaInCartella(Temp, NomeFile);
    QFile f(Percorso);
    if (Percorso.isEmpty() || !f.open(QIODevice::ReadOnly))
        throw ECausaNota({QStringLiteral("Mappa ") + NomeFile + QStringLiteral(" non disponibile")}, f.errorString());
    return LeggiMappaDef(f.readAll(), NomeFile, IdRes);
}

void testconformitatelematico(qint64 Dimensione) {
    if (Dimensione % LunghezzaRecordTelematico != 0)
        throw ECausaNota({QStringLiteral("Lunghezza record errata")});
}

bool TRipresaTelematico::RipresaDaMorvelant(const QString& NomeFile, const QString& siglatel, const QString& cf) {
    Q_UNUSED(siglatel);
    FErrore.clear();
    FCalcolo = {};
    FQuadriNonImportati.clear();
    FEsclusa = false;
    FInUso.clear();
    if (NomeFile.isEmpty())
        return true;
    const std::optional<QStringList> Causa = CausaFallimento([&] { Importa(NomeFile, cf); }, FDettagli);
    if (!Causa)
        return true;
    FErrore = QStringList{QStringLiteral("File: ") + NomeFile} + *Causa;
    return false;
}

void TRipresaTelematico::Importa(const QString& NomeFile, const QString& cf) {
    const QByteArray Dati = LeggiFileIntero(NomeFile);
    testconformitatelematico(Dati.size());
    const qsizetype NumeroRecord = Dati.size() / LunghezzaRecordTelematico;
    if (NumeroRecord == 0)
        throw ECausaNota({QStringLiteral("Il file non contiene record")});

    // The frontispiece comes first: detail records before it belong to no known return.
    QByteArray Frontespizio;
    QList<QByteArray> Dettagli;
    for (qsizetype n = 0; n < NumeroRecord; ++n) {
        const QByteArray Record = Dati.mid(n * LunghezzaRecordTelematico, LunghezzaRecordTelematico);
        const QString Posizione = QStringLiteral(" (record ") + QString::number(n + 1) + u')';
        if (Record.front() == 'B' && Frontespizio.isEmpty())
            Frontespizio = Record;
        else if (Record.front() == 'C') {
            if (Frontespizio.isEmpty())
                throw ECausaNota({QStringLiteral("Un record C precede il record B del frontespizio") + Posizione});
            if (SenzaSpazi(CampoRecord(Record, 2, 16)) != SenzaSpazi(CampoRecord(Frontespizio, 2, 16)))
                throw ECausaNota({QStringLiteral("Il codice fiscale del record C non è quello del frontespizio") +
                                  Posizione});
            Dettagli << Record;
        }
    }
    if (Frontespizio.isEmpty())
        throw ECausaNota({QStringLiteral("Il file non contiene il record B del frontespizio")});
    const QString CodFisc = SenzaSpazi(CampoRecord(Frontespizio, 2, 16));
    if (CodFisc.compare(EstraiCodFiscReale(cf), Qt::CaseInsensitive) != 0)
        throw ECausaNota({QStringLiteral("Il codice fiscale del nome del file (") + cf +
                          QStringLiteral(") non è quello dei record (") + CodFisc + u')'});
    // A verified return is never written: the file waits for its mark to be taken away.
    if (DichiarazioneVerificata(cf)) {
        FEsclusa = true;
        return;
    }

    QList<TMappaDef> MappeFile;
    QStringList ErroriMappe;
    for (const TMappaQuadro& m : Mappe) {
        MappeFile << CaricaMappaDef(QLatin1String(m.NomeFile), m.IdRes);
        ErroriMappe += MappeFile.back().Errori;
    }
    if (!ErroriMappe.isEmpty())
        ViewMessaggio(ErroriMappe, {}, mtError);
    // Each record's codes read once, for the maps and for what they leave.
    QList<QHash<QByteArray, QString>> ValoriDettagli;
    for (const QByteArray& r : std::as_const(Dettagli))
        ValoriDettagli << ValoriDelRecord(r);

    // The activity code: the last value in the file of the first code given.
    QString Attivita;
    for (const QString& Codice : CodiciAttivita) {
        for (const QByteArray& r : std::as_const(Dettagli))
            if (const QString v = CercaCodiceNelRecord(r, Codice); !v.isEmpty())
                Attivita = v;
        if (!Attivita.isEmpty())
            break;
    }

    // The frontispiece always, the sections when the file has details.
    QList<int> Quadri{IdResFrontespizio};
    if (!Dettagli.isEmpty())
        for (const TMappaQuadro& m : Mappe)
            Quadri << m.IdRes;
    TScrittoreImportazione S(QString::fromLatin1(InfoLockRipresaTelematico));
    // A return another workstation holds is never written: the file waits for it to be let go.
    if (TDichiarazioniInUso InUso; !S.PrendiDichiarante({cf}, InUso)) {
        FInUso = InUso.Righe();
        return;
    }
    const bool Salvato = UniDB->InTransazione([&] {
        const TTabellaImportazione& T3 = S.Tabella(IdResFrontespizio);
        S.Blocca(T3);
        // A known return keeps its frontispiece and registry data: only its sections are written.
        if (!S.TrovaRiga(T3, cf)) {
            TValoriRiga Valori;
            Imposta(Valori, T3, QStringLiteral("key1"), cf);
            if (const int k = T3.Key3; k >= 0)
                Valori.append({k, S.NuovoKey3(T3)});
            Imposta(Valori, T3, QStringLiteral("cognome"), CampoRecord(Frontespizio, 107, 24));
            Imposta(Valori, T3, QStringLiteral("nome"), CampoRecord(Frontespizio, 131, 20));
            S.Inserisci(T3, Valori);
            SalvaAnagraficaDaTelematico(S, Frontespizio, CodFisc, Attivita);
        }
        for (const QHash<QByteArray, QString>& Valori : std::as_const(ValoriDettagli))
            for (const TMappaDef& m : std::as_const(MappeFile))
                ApplicaMappaDef(S, m, Valori, cf);
        // The compilation status is written with the rows: the frontispiece's also for a known
        // return.
        if (!UpdateStatusSQ(Quadri, cf, true))
            throw ECausaNota({QStringLiteral("Aggiornamento dello stato di compilazione non riuscito")});
        return true;
    });
    S.RilasciaBlocchi();
    if (!Salvato)
        throw ECausaNota({QStringLiteral("Salvataggio della dichiarazione non riuscito")});
    FQuadriNonImportati = QuadriSenzaMappa(ValoriDettagli, MappeFile);
    FCalcolo = CalcolaQuadriScritti(cf, Quadri);
}

void TRipresaTelematico::SalvaAnagraficaDaTelematico(TScrittoreImportazione& S, const QByteArray& Frontespizio,
                                                     const QString& CodFisc, const QString& Attivita) {
    const auto Scrivi = [&](int IdRes, const QList<QPair<QString, QString>>& Colonne) {
        const TTabellaImportazione& T = S.Tabella(IdRes);
        S.Blocca(T);
        const std::optional<QVariant> Trovata = S.TrovaRiga(T, CodFisc);
        TValoriRiga Valori;
        if (!Trovata)
            Imposta(Valori, T, QStringLiteral("key1"), CodFisc);
        for (const auto& [Colonna, Testo] : Colonne)
            Imposta(Valori, T, Colonna, Testo);
        if (Trovata)
            S.Aggiorna(T, CodFisc, *Trovata, Valori);
        else
            S.Inserisci(T, Valori);
    };
    QList<QPair<QString, QString>> Registro = {
        {QStringLiteral("cogn_rag_s"), CampoRecord(Frontespizio, 107, 24)},
        {QStringLiteral("nome"), CampoRecord(Frontespizio, 131, 20)},
        {QStringLiteral("luogonasci"), CampoRecord(Frontespizio, 296, 40)},
        {QStringLiteral("prov_nasci"), CampoRecord(Frontespizio, 336, 2)},
        {QStringLiteral("sesso"), CampoRecord(Frontespizio, 346, 1)},
        {QStringLiteral("part_iva"), CampoRecord(Frontespizio, 211, 11)},
    };
    // An unknown date of birth leaves the registry's one as it is.
    if (const QString Nascita = CampoRecord(Frontespizio, 338, 8); !Nascita.isEmpty())
        Registro.append({QStringLiteral("datanascit"), DataRecord(Nascita)});
    for (const char* Vuota : {"cf_estero", "res_estera", "ind_estera", "cod_estero", "cfrapprleg"})
        Registro.append({QLatin1String(Vuota), QString()});
    Scrivi(0, Registro);
    Scrivi(98, {{QStringLiteral("cod_att_"), Attivita},
                {QStringLiteral("cod_nat_gi"), QString()},
                {QStringLiteral("cod_region"), QString()}});
}

void TRipresaTelematico::ApplicaMappaDef(TScrittoreImportazione& S, const TMappaDef& Mappa,
                                         const QHash<QByteArray, QString>& Record, const QString& cf) {
    const TTabellaImportazione& T = S.Tabella(Mappa.IdRes);
    const int Key1 = T.Key1;
    const int Key2 = T.Key2;
    QMap<int, QVariant> PerColonna;
    for (const TVoceMappa& v : Mappa.Voci) {
        // A column number past the table's columns is a map of another layout: ignored.
        const int i = v.Colonna - 1;
        if (i < 0 || i >= T.Colonne.size() || i == Key1 || i == Key2)
            continue;
        const auto Valore = Record.constFind(v.CodiceRecord);
        if (Valore == Record.cend())
            continue;
        const QString Testo = ValoreDettaglio(T.Colonne[i], *Valore);
        if (Testo.isEmpty())
            continue;
        try {
            PerColonna.insert(i, TScrittoreImportazione::Converti(T.Colonne[i], Testo));
        } catch (const ECausaNota& e) {
            throw ECausaNota(QStringList{QStringLiteral("Campo ") + v.Codice + QStringLiteral(": \"") + *Valore + u'"'} +
                                 e.Righe(),
                             e.Dettagli());
        }
    }
    // A record that carries none of the map's codes adds no row.
    if (PerColonna.isEmpty())
        return;
    TValoriRiga Valori;
    for (auto i = PerColonna.cbegin(); i != PerColonna.cend(); ++i)
        Valori.append({i.key(), i.value()});
    S.Blocca(T);
    // The return's first row is written by an update, and added when the update finds none: every
    // record after the first finds it, and a look-up before each write cost a statement.
    const QString Primo = Key2 >= 0 ? QStringLiteral("1") : QString();
    const QVariant Chiave2 = Key2 >= 0 ? TScrittoreImportazione::Converti(T.Colonne[Key2], Primo) : QVariant();
    if (S.Aggiorna(T, cf, Chiave2, Valori) > 0)
        return;
    Imposta(Valori, T, QStringLiteral("key1"), cf);
    if (Key2 >= 0)
        Valori.append({Key2, Chiave2});
    if (const int k = T.Key3; k >= 0)
        if (const QVariant Key3 = S.Key3Frontespizio(cf); !ValoreVuoto(Key3))
            Valori.append({k, Key3});
    S.Inserisci(T, Valori);
}

bool KRipresaAscii::ImportazioneFromContabilita() {
    const QString Cartella = GetDirMorvelant();
    if (Cartella.isEmpty() || !QDir(Cartella).exists())
        return true;
    const QStringList File = FileDaImportare(Cartella, PrgConf.AppInfo.Sigla);
    if (File.isEmpty())
        return true;
    MostraFormAttesa(QStringLiteral("...Ripresa da Contabilità in corso..."));
    TFileNonImportati Esito;
    TRipresaTelematico Ripresa;
    // The returns whose sections could not all be computed after their import.
    TEsitoQuadriScritti Calcolo;
    // The files imported with sections no map brings in, each with those sections.
    QStringList Parziali;
    for (const QString& f : File) {
        // An entry that cannot be read stays where it is, named with its cause at every start.
        if (const QString Causa = CausaFileNonLeggibile(f); !Causa.isEmpty()) {
            Esito.NonLeggibili({f}, {QStringLiteral("Impossibile leggere il file ") + f + QStringLiteral(": ") + Causa});
            continue;
        }
        const QString Nome = QFileInfo(f).completeBaseName();
        const qsizetype Trattino = Nome.indexOf(QLatin1Char('_'));
        const QString cf = (Trattino < 0 ? Nome : Nome.mid(Trattino + 1)).toUpper();
        if (!Ripresa.RipresaDaMorvelant(f, PrgConf.AppInfo.Sigla, cf)) {
            Esito.MettiDaParte(f, Ripresa.Errore().mid(1));
        } else if (Ripresa.Esclusa()) {
            Esito.Lascia(f, {RigaDichiarazioneVerificata(cf)}, true, false);
        } else if (!Ripresa.InUso().isEmpty()) {
            Esito.Lascia(f, QStringList{ConteggioDichiarazioniInUso(1)} + Ripresa.InUso(), false, true);
        } else {
            Esito.Elimina(f);
            Calcolo.Aggiungi(Ripresa.Calcolo());
            if (!Ripresa.QuadriNonImportati().isEmpty())
                Parziali << f << QStringLiteral("    quadri non importati: ") +
                                     Ripresa.QuadriNonImportati().join(QStringLiteral(", "));
        }
    }
    ChiudiFormAttesa();
    QStringList Messaggio = Esito.Righe();
    const bool Completa = Messaggio.isEmpty() && Calcolo.NonCalcolati.isEmpty();
    if (!Parziali.isEmpty())
        AggiungiParte(Messaggio, QStringList{QStringLiteral("Dai file telematici indicati sono stati importati solo i "
                                                            "quadri ") +
                                                 QuadriMappati() +
                                                 QStringLiteral(": gli altri quadri non sono stati importati e i "
                                                                "file sono stati eliminati."),
                                             QString()} +
                                     Parziali);
    AggiungiParte(Messaggio, ParteNonCalcolati(Calcolo.NonCalcolati));
    AggiungiParte(Messaggio, ParteAvvisi(Calcolo.Avvisi));
    if (!Messaggio.isEmpty())
        ViewMsgMemoList(&Messaggio, QStringLiteral("Attenzione"));
    return Completa;
}
