/*
 * Turns the text lines of two lists into records, finds a record by supply code, and works out
 * where the lists and module files are kept on disk. A line is split into key and value pairs,
 * which the two readers copy into a cleared record and then test for the required fields; the
 * searches run those readers line by line until one fits. File names taken from addresses or
 * callers pass a plain-name test before they are joined to the modules folder. The folder comes
 * from one shared settings object, read again at each call.
 */
#include "framework/LibControlliTelematici.h"

#include "framework/LibAggiornamento.h"
#include "framework/LibGlobals.h"
#include "framework/LibInternet.h"
#include "framework/LibUtils.h"
#include "framework/LibUtilsFile.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>

namespace {

const QString SezioneGlobale = QStringLiteral("Globale");

// The "key:value" items of a list line, keys in lower case; an item whose key is "https" is the
// second address of a bracketed pair and is returned under "link2".
QHash<QString, QString> VociRiga(const QString& Riga) {
    QString testo = Riga;
    testo.remove(QRegularExpression(QStringLiteral("[\"\\[\\]{}]")));
    QHash<QString, QString> voci;
    for (const QString& voce : testo.split(QLatin1Char(','))) {
        // Split at the first colon, so that the colon inside an address stays in the value.
        const qsizetype p = voce.indexOf(QLatin1Char(':'));
        if (p < 0)
            continue;
        const QString chiave = voce.left(p).trimmed().toLower();
        const QString valore = voce.mid(p + 1).trimmed();
        // With the brackets gone, "link:[https:X,https:Y]" splits into "link:https:X" and
        // "https:Y". The second piece has lost its key, so its scheme is taken for one and is put
        // back in front of the value here.
        if (chiave == QLatin1String("https"))
            voci.insert(QStringLiteral("link2"), chiave + u':' + valore);
        else
            voci.insert(chiave, valore);
    }
    return voci;
}

// The file name of an address, when it can name a file of the control-modules folder.
QString NomeJarDaLink(const QString& Link) {
    const QString nome = GetNomeFileDaURL(Link);
    return IsNomeFileSemplice(nome) ? nome : QString();
}

// The first usable line with that code (ignoring case); an empty record when none has it.
template <typename TRecord>
bool CercaRiga(const QString& Codice, const QStringList& Righe, TRecord& Record,
               bool (*Leggi)(const QString&, TRecord&)) {
    // Leggi overwrites the record at each line, usable or not, so after a vain search it holds the
    // last line read and must be cleared below.
    for (const QString& riga : Righe)
        if (Leggi(riga, Record) && Record.CodiceFornitura.compare(Codice, Qt::CaseInsensitive) == 0)
            return true;
    Record = {};
    return false;
}

} // namespace

QString IndirizzoGestioneControlli() {
    return IndirizzoSuServerAggiornamenti(QString::fromLatin1(PercorsoGestioneControlli));
}

QString LinkControlli(const TIniFile& Gestione) {
    return Gestione.ReadString(SezioneGlobale, QStringLiteral("LinkControlli")).trimmed();
}

QString LinkIndice(const TIniFile& Gestione) {
    return Gestione.ReadString(SezioneGlobale, QStringLiteral("LinkIndice")).trimmed();
}

QStringList ControlliDaEscludere(const TIniFile& Gestione) {
    return Gestione.ReadSection(QStringLiteral("ControlliDaEscludere"));
}

bool ControlloEscluso(const QString& Codice, const QStringList& DaEscludere) {
    // Blanks are trimmed from the code alone; the entries of the list are compared as they stand.
    return DaEscludere.contains(Codice.trimmed(), Qt::CaseInsensitive);
}

QString SHA256Controllo(const TIniFile& Gestione, const QString& NomeFileJar) {
    return NomeFileJar.isEmpty() ? QString()
                                 : Gestione.ReadString(QStringLiteral("SHA256"), NomeFileJar).trimmed();
}

QString NomeFileElenco(const QString& Link) {
    const QString nome = GetNomeFileDaURL(Link);
    if (!IsNomeFileSemplice(nome))
        return {};
    // The extension is replaced from the last dot: "a.b.php" becomes "a.b.txt". A dot in first
    // place is no extension, so ".cfg" becomes ".cfg.txt".
    const qsizetype punto = nome.lastIndexOf(QLatin1Char('.'));
    return CartellaControlliTelematici() + (punto > 0 ? nome.left(punto) : nome) + QStringLiteral(".txt");
}

QString CartellaControlliTelematici() {
    const QString c = ImpostazioniControlliTelematici().PathControlliTelematici.trimmed();
    // The default folder is returned as it stands and callers append a file name directly, so it
    // must already end with '/'.
    if (c.isEmpty())
        return PrgConf.Dirs.ControlliTelematici;
    return c.endsWith(u'/') ? c : c + u'/';
}

QStringList RigheComeOttenereControlli() {
    QStringList r{QStringLiteral("I moduli di controllo si installano con \"Aggiorna Controlli\" (scheda Telematico, "
                                 "gruppo Telematici), che li scarica dal server degli aggiornamenti.")};
    // Where the server is named is the installation's business, not the user's: the user is told
    // who sets it and where that is described.
    if (IndirizzoGestioneControlli().isEmpty())
        r << QStringLiteral("Nessun server degli aggiornamenti è impostato per questa installazione: chiederlo a chi "
                            "ha installato il programma.");
    r << QStringLiteral("I moduli di controllo sono cercati nella cartella: ") + CartellaControlliTelematici();
    return r;
}

QString PercorsoControllo(const QString& NomeFileJar) {
    return IsNomeFileSemplice(NomeFileJar) ? CartellaControlliTelematici() + NomeFileJar : QString();
}

QStringList NomiJar(const QString& NomeJar) {
    QStringList nomi;
    SplitTextToArray(NomeJar, nomi, 1, QStringLiteral(";"));
    // Empty names go, so that a catalogue entry with a missing first or second jar yields just the
    // one that is there.
    nomi.removeAll(QString());
    return nomi;
}

QString UnisciNomiJar(const QString& Jar1, const QString& Jar2) {
    return Jar2.isEmpty() ? Jar1 : Jar1 + u';' + Jar2;
}

bool CheckValidFileJar(const QString& NomeFile) {
    QFile f(NomeFile);
    if (!f.exists() || f.size() == 0)
        return false;
    QByteArray inizio;
    if (f.open(QIODevice::ReadOnly))
        inizio = f.read(2);
    // Reached by a file that did not open and by one of a single byte; both show the message,
    // while a missing file was answered silently above.
    if (inizio.size() < 2) {
        ViewMessaggio({QStringLiteral("Impossibile leggere il file: ") + NomeFile}, QStringLiteral("CheckValidFileJar"),
                      mtInformation);
        return false;
    }
    return inizio == "PK";
}

bool VerificaFileElenco(const QStringList& Elenco) {
    // Lines are not trimmed here: an empty line, or a blank after the closing brace, makes the
    // whole list invalid.
    return std::all_of(Elenco.begin(), Elenco.end(), [](const QString& r) {
        return r.startsWith(QLatin1Char('{')) && r.endsWith(QLatin1Char('}'));
    });
}

bool LeggiRecordControllo(const QString& Riga, TRecordControllo& Record) {
    const QHash<QString, QString> v = VociRiga(Riga);
    // Cleared first, so a caller that reuses one record for many lines sees no field of an earlier
    // line.
    Record = {};
    Record.CodiceFornitura = v.value(QStringLiteral("codicefornitura"));
    Record.Descrizione = v.value(QStringLiteral("descrizione"));
    Record.Link1 = v.value(QStringLiteral("link"));
    Record.Link2 = v.value(QStringLiteral("link2"));
    Record.MainControllo = v.value(QStringLiteral("maincontrollo"));
    Record.MainDiagnostico = v.value(QStringLiteral("maindiagnostico"));
    Record.NomeFileJar1 = NomeJarDaLink(Record.Link1);
    Record.NomeFileJar2 = NomeJarDaLink(Record.Link2);
    // The second address and the two main names are optional. The fields stay filled even when the
    // answer is false.
    return !Record.CodiceFornitura.isEmpty() && !Record.Descrizione.isEmpty() && !Record.NomeFileJar1.isEmpty();
}

bool LeggiRecordIndice(const QString& Riga, TRecordIndice& Record) {
    const QHash<QString, QString> v = VociRiga(Riga);
    Record = {};
    Record.CodiceFornitura = v.value(QStringLiteral("codicefornitura"));
    Record.DataPubblicazione = NormalizzaDataIndice(v.value(QStringLiteral("datapubblicazione")));
    // hhmmss: the catalogue keeps the date and the time in 14 characters.
    Record.OraPubblicazione =
        KeepCharsInSet(v.value(QStringLiteral("orapubblicazione")), TCharSet(u"0123456789")).left(6);
    Record.Link1 = v.value(QStringLiteral("link"));
    Record.Link2 = v.value(QStringLiteral("link2"));
    Record.Versione = v.value(QStringLiteral("versione"));
    Record.DataVersione = NormalizzaDataIndice(v.value(QStringLiteral("dataversione")));
    Record.NomeFileJar1 = NomeJarDaLink(Record.Link1);
    Record.NomeFileJar2 = NomeJarDaLink(Record.Link2);
    // Version and its date are not required, so a line whose DataVersione does not read is still
    // usable.
    return !Record.CodiceFornitura.isEmpty() && !Record.DataPubblicazione.isEmpty() &&
           !Record.OraPubblicazione.isEmpty() && !Record.NomeFileJar1.isEmpty();
}

QString NormalizzaDataIndice(const QString& Testo) {
    QString data = Testo.trimmed();
    // "5/3/2025" is read as a date, put in the program's own form and ends as "20250305". A date
    // that does not read returns before the conversion, and LeggiRecordIndice then refuses the
    // line if it was the publication date.
    if (data.contains(QLatin1Char('/'))) {
        data = FormatoData(TestoInData(data));
        if (data.isEmpty())
            return {};
    }
    return DateToYYYYMMDD(data);
}

bool CercaRecordIndice(const QString& Codice, const QStringList& Indice, TRecordIndice& Record) {
    return CercaRiga(Codice, Indice, Record, LeggiRecordIndice);
}

bool GetRecordControllo(const QString& Codice, const QStringList& Elenco, TRecordControllo& Record) {
    return CercaRiga(Codice, Elenco, Record, LeggiRecordControllo);
}

TImpostazioniControlliTelematici& ImpostazioniControlliTelematici() {
    // One instance for the whole program, built at the first call. It is handed out by reference,
    // so a change is seen by the next CartellaControlliTelematici; nothing here locks it against
    // other threads.
    static TImpostazioniControlliTelematici i;
    return i;
}
