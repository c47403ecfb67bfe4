/*
 * Exports the chosen taxpayers' rows, one XML file per table, together with the registry rows of
 * the people and companies those rows mention. The codes go into a temporary selection table, each
 * suitable table is read once against it, and the tax codes met in its text columns are collected
 * on the way. These codes make a second selection, from which the two registry tables are written
 * last. All files are first written to a temporary folder inside the destination and replace the
 * earlier export at the end, so a stop midway leaves that export in place. LoadDichiaranti
 * prepares the list to choose from, and ButtonEsportaClick checks the folder and starts the run.
 */
#include "taxpayers/LibEsportaDich.h"

#include "database/backup/LibXMLTabelle.h"
#include "database/definizioni/LibFileTabelle.h"
#include "database/definizioni/LibResUtils.h"
#include "database/definizioni/LibTabelleSistema.h"
#include "database/sessione/LibDBNomiCampi.h"
#include "framework/LibCodiceFiscale.h"
#include "framework/LibDesktop.h"
#include "framework/LibEccezioni.h"
#include "framework/LibGlobals.h"
#include "framework/LibMsgMemoForm.h"
#include "framework/LibUtilsFile.h"
#include "framework/LibUtilsMessaggi.h"
#include "platform/Ambiente.h"
#include "masks/LibDistinteForm.h"
#include "shell/LibImpostazioni.h"
#include "shell/LibNoteForm.h"
#include "shell/LibOperazioni.h"
#include "shell/LibStatoQuadri.h"
#include "taxpayers/LibSqlManutenzione.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

namespace {

// The leading "#" matters twice: it marks the session's temporary tables, and it makes the loop in
// Esporta skip these two selections.
const QString TabellaDich = QStringLiteral("#esporta_dich");
const QString TabellaAU = QStringLiteral("#esporta_au");

// The rows of a table that belong to the codes of a selection table, in key order.
QString SelectScelti(const QString& Campi, const QString& Tabella, const QString& Selezione,
                     const TListaCampiDef& Colonne) {
    QString Ordine = QString(CampoKey1);
    if (EsisteCampoLista(Colonne, {QString(CampoKey2)}))
        Ordine += u',' + QString(CampoKey2);
    return QStringLiteral("select ") + Campi + QStringLiteral(" from ") + Tabella + QStringLiteral(" where key1 in (select key1 from ") +
           Selezione + QStringLiteral(") order by ") + Ordine;
}

// A selection table of codes, each once: a list of any length never reaches the engine's limit
// on an expression's depth, as a condition of one equality per code would.
void CreaSelezione(const QString& Nome, const QStringList& Codici) {
    // A failure is thrown and not returned, so the catch of Esporta reports it and ends the run.
    if (!CreaTabellaTemp(Nome, {TCampoDef{QString(CampoKey1), tcText, 20}}))
        throw EUniError(QStringLiteral("Impossibile creare la tabella temporanea ") + Nome);
    QSet<QString> Visti;
    QList<QStringList> Righe;
    for (const QString& c : Codici)
        if (!Visti.contains(c.toUpper())) {
            Visti.insert(c.toUpper());
            Righe << QStringList{c};
        }
    InserisciRighe(Nome, {QString(CampoKey1)}, Righe);
}

// A tax code or a VAT number, checked without messages; the checker's blanks-are-valid and
// "#..." rules do not make a code of a value.
bool CodiceAnagrafico(const QString& Valore) {
    // The length picks the check: 16 characters for a tax code, 11 for a VAT number. An empty
    // value or one of another length is refused before either checker could accept it under its
    // own rules.
    if (Valore.size() == 16)
        return ControllaCodiceFiscale(Valore, {}, {}, true);
    return Valore.size() == 11 && ControllaPartitaIva(Valore, true);
}

QString NomeFile(const QString& Cartella, const QString& Tabella) {
    return Cartella + TEsportazioneDichiaranti::PrefissoFile() + Tabella + QStringLiteral(".xml");
}

// The rows of a selection in a table written to its file (no rows, no file) in one read;
// PerRiga, when given, sees each row written.
bool ScriviScelti(const QString& Tabella, const TListaCampiDef& Campi, const QString& Selezione, const QString& Cartella,
                  const std::function<void(TDataSet&)>& PerRiga = {}) {
    const TQueryAperta Q(EseguiQuery(SelectScelti(QStringLiteral("*"), Tabella, Selezione, Campi)));
    if (!Q)
        return false;
    Q->First();
    // An empty selection counts as success, since most tables may well hold nothing for the chosen
    // codes; false means that the query or the writing failed.
    return Q->Eof() || DataSetToXML(static_cast<TDataSet*>(Q), NomeFile(Cartella, Tabella), true, PerRiga);
}

QString DescrizioneTabella(const QString& Tabella) {
    return QStringLiteral("Tabella: ") + TitoloTabella(Tabella);
}

bool FermatoEsporta(const TAvanzamentoElementi& Avanzamento) {
    // The callback is optional: an empty std::function is tested first, because calling it would
    // throw, and then means "not stopped".
    return Avanzamento.Interrotto && Avanzamento.Interrotto();
}

// The files of the folder that an export replaces: their name begins with the prefix.
QStringList FilePrefissati(const QDir& Cartella) {
    QStringList Nomi;
    // Other XML files in the folder, such as an export with a different prefix, aren't listed and
    // so stay where they are.
    for (const QString& n : Cartella.entryList({QStringLiteral("*.xml")}, QDir::Files | QDir::Hidden))
        if (n.startsWith(TEsportazioneDichiaranti::PrefissoFile(), Qt::CaseInsensitive))
            Nomi << n;
    return Nomi;
}

// Moves the named files from one folder to another; on a failure the ones moved go back and
// the reason is given.
bool Sposta(const QStringList& Nomi, const QDir& Da, const QDir& A, QString& Motivo) {
    QStringList Spostati;
    for (const QString& n : Nomi) {
        // QFile::rename doesn't overwrite: it fails if the target name exists. The target folder
        // must therefore be free of these names before the call.
        if (!QFile::rename(Da.filePath(n), A.filePath(n))) {
            Motivo = QStringLiteral("Impossibile spostare il file: ") + Da.filePath(n);
            // If the third of three files fails, the first two are moved back, and the caller sees
            // one failed move with its reason.
            for (const QString& s : std::as_const(Spostati))
                QFile::rename(A.filePath(s), Da.filePath(s));
            return false;
        }
        Spostati << n;
    }
    return true;
}

// The new files take the place of the earlier export's: the old ones go aside into the run's
// folder, the new ones in; a failure on either side puts the folder back as it was.
bool SostituisciFile(const QDir& Cartella, const QDir& Lavoro, QString& Motivo) {
    const QString NomeVecchi = QStringLiteral("precedenti");
    // The old files go into a subfolder of the run's folder, so they can't clash with the new
    // files of the same names waiting there.
    if (!Lavoro.mkdir(NomeVecchi)) {
        Motivo = QStringLiteral("Impossibile creare la cartella: ") + Lavoro.filePath(NomeVecchi);
        return false;
    }
    const QDir Vecchi(Lavoro.filePath(NomeVecchi));
    const QStringList Precedenti = FilePrefissati(Cartella);
    // The old files must leave first, as the new ones bear the same names. On failure nothing is
    // left to undo here, because Sposta has already returned what it moved.
    if (!Sposta(Precedenti, Cartella, Vecchi, Motivo))
        return false;
    if (!Sposta(FilePrefissati(Lavoro), Lavoro, Cartella, Motivo)) {
        QString Ignorato;
        // By now Sposta has taken the new files out again, so the names are free for the old ones.
        // The separate string keeps Motivo at the first failure, the one the user has to read.
        Sposta(Precedenti, Vecchi, Cartella, Ignorato);
        return false;
    }
    return true;
}

} // namespace

QString TEsportazioneDichiaranti::PrefissoFile() {
    return QStringLiteral("2025") + PrgConf.AppInfo.Sigla + u'@';
}

// Splits the taxpayers into those with a registry card and those without, who are shown in a
// message and can't be exported. It returns true only after the whole table has been read; after
// an error the two lists may hold part of the rows.
bool TEsportazioneDichiaranti::LoadDichiaranti() {
    Dichiaranti.clear();
    Mancanti.clear();
    const QString Tabella = GetNomeTabellaDaIdRes(PrgConf.SelDich.IdRes);
    const QString Cognome = PrgConf.CurrDich.NomeCampoCognome, Nome = PrgConf.CurrDich.NomeCampoNome;
    bool Letti = false;
    try {
        const QString Registro = GetNomeTabellaDaIdRes(0, 2);
        QStringList Campi{QString(CampoKey1), Cognome};
        if (!Nome.isEmpty())
            Campi << Nome;
        // The field names come from the configuration and become part of the SQL text, where they
        // can't be passed as parameters, so each must be a valid identifier.
        for (const QString& c : std::as_const(Campi))
            if (!NomeIdentificatoreValido(c))
                throw EUniError(QStringLiteral("Campo non valido: ") + c);
        if (!NomeIdentificatoreValido(Tabella))
            throw EUniError(QStringLiteral("Tabella dei dichiaranti non assegnata"));
        // The registry's keys are read once into a set, trimmed and in upper case, so each
        // taxpayer costs a lookup and not a query.
        QSet<QString> Schede;
        for (const QString& k : LeggiValori(QStringLiteral("select key1 from ") + Registro))
            Schede.insert(k.trimmed().toUpper());
        const TQueryAperta Q(EseguiQuery(SQLSelect(Campi) + SQLFrom(Tabella) + SQLOrderBy({Cognome})));
        if (!Q)
            return false;
        for (Q->First(); !Q->Eof(); Q->Next()) {
            // The first name is optional: without a configured field it isn't selected, and asking
            // the row for it would fail.
            const TDichiarante d{Q->FieldByName(CampoKey1)->AsString().trimmed(), Q->FieldByName(Cognome)->AsString(),
                                 Nome.isEmpty() ? QString() : Q->FieldByName(Nome)->AsString()};
            // A further return "X_2" belongs to the person of X: its card is X's.
            if (Schede.contains(EstraiCodFiscReale(d.Codice).toUpper()))
                Dichiaranti << d;
            else
                Mancanti << d.Codice.leftJustified(18) + QStringLiteral(" (") + d.Cognome +
                                (Nome.isEmpty() ? QString() : u' ' + d.Nome) + u')';
        }
        Letti = true;
    } catch (...) {
        SegnalaEccezione(QStringLiteral("LoadDichiaranti"));
    }
    if (!Mancanti.isEmpty()) {
        QStringList Righe{QStringLiteral("I seguenti codici fiscali non saranno elaborati in quanto non presenti in "
                                         "ANAGRAFICA CENTRALE"),
                          QString()};
        Righe << Mancanti;
        ViewMsgMemoList(&Righe, QStringLiteral("Attenzione"));
    }
    return Letti;
}

// Checks the destination, runs the export and records it. The early returns save nothing; once
// Esporta has been called, the settings and the trace are written whatever its result, since it
// turns its exceptions into edFallita.
TEsportazioneDichiaranti::TEsito TEsportazioneDichiaranti::ButtonEsportaClick(const QStringList& Codici,
                                                                             const TAvanzamentoElementi& Avanzamento) {
    QString Cartella = PrgConf.Dirs.ImpExpDich;
    if (Cartella.trimmed().isEmpty()) {
        ViewMessaggio({QStringLiteral("Percorso non assegnato")}, {}, mtInformation);
        return edNulla;
    }
    // The file names are appended directly to this text: without the slash, "/dati/exp" would give
    // "/dati/exp2025..." beside the folder instead of inside it.
    if (!Cartella.endsWith(u'/'))
        Cartella += u'/';
    if (!QFileInfo(Cartella).isDir()) {
        ViewMessaggio({QStringLiteral("Percorso non trovato")}, {}, mtInformation);
        return edNulla;
    }
    PrgConf.Dirs.ImpExpDich = Cartella;
    const TEsito Esito = Esporta(Cartella, Codici, Avanzamento);
    SalvaImpostazioni();
    ScriviTraceLog(QStringLiteral("EsportaDich_") + FormattaDataOraCompatta(false, Adesso()),
                   PrgConf.AppInfo.Sigla + u'_' + PrgConf.AppInfo.UserName + u'_' + PrgConf.AppInfo.NomeComputer);
    return Esito;
}

// The general tables that hold data of the return itself. Esporta keeps them out of the office's
// set, so they are exported like the other tables; one without a name is left out.
QStringList TabelleGeneraliDellaDichiarazione() {
    QStringList Tabelle;
    for (const int IdRes : {IdResDistinte, IdResAppunti})
        if (const QString t = GetNomeTabellaDaIdRes(IdRes); !t.isEmpty())
            Tabelle << t;
    return Tabelle;
}

// Decides by name and structure whether a table takes part in the main loop. The two registry
// tables are refused because they are written at the end from the collected codes. It reads
// NomeTabellaAU, NomeTabellaAUAltro and TabelleUfficio, so Esporta must fill them first.
bool TEsportazioneDichiaranti::TabellaDaEsportare(const QString& Tabella, const TListaCampiDef& Campi) const {
    if (Tabella.compare(NomeTabellaAU, Qt::CaseInsensitive) == 0 ||
        Tabella.compare(NomeTabellaAUAltro, Qt::CaseInsensitive) == 0 || IsFileTabella(Tabella) ||
        TabelleUfficio.contains(Tabella.toLower()))
        return false;
    // Tables of earlier years are left out by the year in their name: "redditi2023" is refused,
    // while "redditi2025" and "redditi" go on. A name with "2025" passes even if it also contains
    // an earlier year.
    if (!Tabella.contains(QStringLiteral("2025")))
        for (int Anno = 2024; Anno >= 2002; --Anno)
            if (Tabella.contains(QString::number(Anno)))
                return false;
    for (const TCampoDef& c : Campi)
        if (c.Nome.compare(QString(CampoKey1), Qt::CaseInsensitive) == 0)
            return c.Tipo == tcText;
    return false;
}

// Runs the whole export. The order is binding: first the table names the filter needs, then the
// selection of the taxpayers, the main loop that collects codes, the registry tables and lastly
// the exchange of files.
TEsportazioneDichiaranti::TEsito TEsportazioneDichiaranti::Esporta(const QString& Cartella, const QStringList& Codici,
                                                                   const TAvanzamentoElementi& Avanzamento) {
    TabelleScartate.clear();
    QString Tabella;
    try {
        NomeTabellaAU = GetNomeTabellaDaIdRes(0, 2);
        NomeTabellaAUAltro = GetNomeTabellaDaIdRes(500, 2);
        TabelleUfficio.clear();
        const QStringList DellaDichiarazione = TabelleGeneraliDellaDichiarazione();
        for (const TDefinizioneGenerale& d : DefinizioniGenerali())
            if (const QString t = GetNomeTabellaDaIdRes(d.IdRes); !t.isEmpty() && !DellaDichiarazione.contains(t, Qt::CaseInsensitive))
                TabelleUfficio.insert(t.toLower());
        const std::unique_ptr<QStringList> Tabelle = GetListaTabelle(GetNomeDatabase(), false);
        if (!Tabelle)
            return edFallita;
        if (Codici.isEmpty()) {
            ViewMessaggio({QStringLiteral("Nessun dichiarante selezionato")}, {}, mtInformation);
            return edNulla;
        }
        // The run writes into a folder of its own: the export folder changes only once every
        // file is complete, and a stop or a failure leaves it as it was.
        QTemporaryDir Lavoro(Cartella + QStringLiteral(".esportazione-XXXXXX"));
        if (!Lavoro.isValid()) {
            ViewMessaggio({QStringLiteral("Impossibile scrivere nella cartella: ") + Cartella, Lavoro.errorString()}, {},
                          mtError);
            return edFallita;
        }
        const QString CartellaLavoro = Lavoro.path() + u'/';
        CreaSelezione(TabellaDich, Codici);
        TCodiciAU CodiciAU;
        for (const QString& c : Codici)
            CodiciAU.Aggiungi(EstraiCodFiscReale(c));
        bool Interrotto = false;
        int i = 0;
        for (const QString& Nome : *Tabelle) {
            ++i;
            // The stop is checked between tables, so a table already begun is written to its end.
            if ((Interrotto = FermatoEsporta(Avanzamento)))
                break;
            Tabella = Nome;
            if (Avanzamento.Passo)
                Avanzamento.Passo(DescrizioneTabella(Tabella), PercentualeSuTotale(Tabelle->size(), i));
            // The session's own temporary tables are not the office's data.
            if (Tabella.startsWith(u'#'))
                continue;
            // The name goes unquoted into the SQL text. A table refused here doesn't end the run
            // but is named in the closing message.
            if (!NomeIdentificatoreValido(Tabella)) {
                TabelleScartate << Tabella;
                continue;
            }
            const TListaCampiDef Campi = GetListaCampiTabella(Tabella);
            if (!TabellaDaEsportare(Tabella, Campi))
                continue;
            // One failed table ends the run before the exchange of files, since a partial set must
            // not replace a complete one.
            if (!EsportaTabella(Tabella, Campi, CartellaLavoro, CodiciAU))
                return edFallita;
        }
        // An error from here on must not be reported under the name of the loop's last table.
        Tabella.clear();
        if (!Interrotto) {
            // Possible only now: each table of the loop may have added codes, and a selection made
            // earlier would miss the cards of the people found later.
            CreaSelezione(TabellaAU, CodiciAU.Codici);
            if (Avanzamento.Passo)
                Avanzamento.Passo(DescrizioneTabella(NomeTabellaAU), 100);
            GoEsportaAU(NomeTabellaAU, CartellaLavoro);
            GoEsportaAUAltro(NomeTabellaAUAltro, CartellaLavoro);
            QString Motivo;
            if (!SostituisciFile(QDir(Cartella), QDir(CartellaLavoro), Motivo)) {
                ViewMessaggio({QStringLiteral("Esportazione non riuscita: la cartella è rimasta com'era"), Motivo}, {},
                              mtError);
                return edFallita;
            }
        }
        QStringList Chiusura{Interrotto ? QStringLiteral("Operazione interrotta") : QStringLiteral("Operazione completata")};
        // What the export wrote and where, for the user to find it.
        if (!Interrotto)
            Chiusura << QStringLiteral("Dichiaranti esportati: ") + QString::number(Codici.size())
                     << QStringLiteral("Cartella: ") + QDir::toNativeSeparators(Cartella);
        for (const QString& t : std::as_const(TabelleScartate))
            Chiusura << QStringLiteral("Tabella non esportata (nome non valido): ") + t;
        ViewMessaggio(Chiusura, {}, mtInformation);
        return Interrotto ? edInterrotta : edCompletata;
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("Esporta"), {QStringLiteral("Directory destinazione: ") + Cartella,
                                                              QStringLiteral("Nome tabella: ") + Tabella});
        return edFallita;
    }
}

// Keeps the codes in order of arrival, each once regardless of case; Visti holds the upper-case
// form for the comparison and Codici the first spelling.
void TCodiciAU::Aggiungi(const QString& Codice) {
    const QString Chiave = Codice.toUpper();
    if (Visti.contains(Chiave))
        return;
    Visti.insert(Chiave);
    Codici << Codice;
}

// Picks the columns that could hold a code: text from 11 characters, the length of a VAT number,
// up to 20. A 10-character column is too short and a 50-character one is taken as free text. key1
// is left out, as the taxpayers' codes are already in the list; compare() gives 0 on equality, so
// a non-zero result means another name.
QStringList ColonneCodiciAU(const TListaCampiDef& Campi) {
    QStringList Colonne;
    for (const TCampoDef& c : Campi)
        if (c.Tipo == tcText && c.Size >= 11 && c.Size <= 20 && c.Nome.compare(QString(CampoKey1), Qt::CaseInsensitive) &&
            c.Nome.compare(QStringLiteral("newstatus"), Qt::CaseInsensitive) && NomeIdentificatoreValido(c.Nome))
            Colonne << c.Nome;
    return Colonne;
}

// The width of a column is just a hint, so each value is checked as well: an 11-character text
// that fails the VAT check adds nothing. Trimming comes first, because padding would change the
// length the check relies on.
void GetCodFiscAU(TDataSet& Riga, const QStringList& Colonne, TCodiciAU& Codici) {
    for (const QString& c : Colonne) {
        const QString v = Riga.FieldByName(c)->AsString().trimmed().toUpper();
        if (CodiceAnagrafico(v))
            Codici.Aggiungi(v);
    }
}

// Writes the table and collects its codes in the same pass, so no second query is needed. The
// selection of the taxpayers must already exist. False, also after an exception reported here,
// makes Esporta give up the run.
bool EsportaTabella(const QString& Tabella, const TListaCampiDef& Campi, const QString& Cartella, TCodiciAU& Codici) {
    try {
        const QStringList Colonne = ColonneCodiciAU(Campi);
        return ScriviScelti(Tabella, Campi, TabellaDich, Cartella, [&](TDataSet& Riga) { GetCodFiscAU(Riga, Colonne, Codici); });
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("EsportaTabella"), {QStringLiteral("Nome tabella: ") + Tabella});
        return false;
    }
}

// Writes the registry cards whose key is among the collected codes, so the second selection must
// have been created before. No row callback is passed: codes found inside the cards don't widen
// the selection.
bool GoEsportaAU(const QString& NomeTabellaAU, const QString& Cartella) {
    try {
        return ScriviScelti(NomeTabellaAU, GetListaCampiTabella(NomeTabellaAU), TabellaAU, Cartella);
    } catch (...) {
        SegnalaEccezione(QStringLiteral("GoEsportaAU"));
        return false;
    }
}

// Uses the same selection on the other registry table; a code without a row there simply adds
// nothing, and with no rows at all no file is made.
bool GoEsportaAUAltro(const QString& NomeTabellaAUAltro, const QString& Cartella) {
    try {
        return ScriviScelti(NomeTabellaAUAltro, GetListaCampiTabella(NomeTabellaAUAltro), TabellaAU, Cartella);
    } catch (...) {
        SegnalaEccezione(QStringLiteral("GoEsportaAUAltro"));
        return false;
    }
}
