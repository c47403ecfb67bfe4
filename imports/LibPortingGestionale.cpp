/*
 * Reads persons and companies from the management product's Firebird archives and turns them into
 * rows of one fixed layout. Loading fills Stato.Archivi from the common archive or, failing that,
 * from a picked folder. The export walks the ticked archives, maps each source row, gathers the
 * results in one in-memory table and passes them through a temporary table to a workbook, while
 * rejects go to a PDF report. The import is a separate step under the operation lock. Loading and
 * export share the single ArchivioFirebird connection, and the three hold the busy flag of Dati.
 */
#include "imports/LibPortingGestionale.h"

#include "database/sessione/LibDB.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibDesktop.h"
#include "framework/LibEccezioni.h"
#include "framework/LibGlobals.h"
#include "framework/LibStampaPdf.h"
#include "framework/LibUtils.h"
#include "framework/LibUtilsFile.h"
#include "framework/LibUtilsMessaggi.h"
#include "imports/LibFirebird.h"
#include "imports/LibTrascoForm.h"
#include "imports/LibUtilitaPorting.h"
#include "shell/LibOperazioni.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>

namespace {

// Names the temporary table and, through NomeFileXlsTrasco and NomeFileTrasco, the workbook and
// the file that the import looks for.
const QString TabellaOmnAna = QStringLiteral("#OMN_ANA");
const QString TitoloPagina = QStringLiteral("Porting gestionale");
// Must stay the same text as LockTrascoDati in imports/LibPortingFiscali.h: with different names
// this import and the tax runs would no longer exclude each other.
const QString LockTrasco = QStringLiteral("Lock_Trasco_Dati");
// The progress of a reader and its test of "Interrompi" come every so many rows.
constexpr int PassoSocieta = 10;
constexpr int PassoAnagrafica = 50;

// Empty text stays empty, because "/" alone would turn "no folder" into the root. A second call on
// the same path changes nothing.
QString ConBarra(const QString& Cartella) {
    return Cartella.isEmpty() || Cartella.endsWith(QLatin1Char('/')) ? Cartella : Cartella + QLatin1Char('/');
}

QString LeggiRegistro(const char* Chiave, const QString& Valore) {
    return ReadRegString(HKEY_CURRENT_USER, QLatin1String(Chiave), Valore, {}, false);
}

// The registry's server, "LocalServer" being the embedded engine's name there.
QString ServerPreimpostato() {
    // Only the comparison is trimmed: " localserver " becomes "Localhost", while another name
    // comes back just as it was read.
    const QString s = LeggiRegistro(ChiaveConfigurazioneGestionale, QStringLiteral("NomeServer"));
    return s.trimmed().compare(QLatin1String("LocalServer"), Qt::CaseInsensitive) == 0 ? QStringLiteral("Localhost") : s;
}

QString PercorsoPreimpostato() {
    return ConBarra(LeggiRegistro(ChiavePercorsiGestionale, QStringLiteral("Dati")));
}

// A text with its control characters written out, so that a message can name it.
QString Visibile(const QString& Testo) {
    // A tab, for example, is written as \x09.
    QString r;
    for (const QChar c : Testo)
        r += c.category() == QChar::Other_Control ? QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0')) : QString(c);
    return r;
}

// A server name reaches the Firebird client as it is: control characters are refused.
bool NomeServerAmmesso(const QString& Server) {
    // One message at the first control character found. Empty text has nothing to refuse and
    // passes, so a caller that needs a name tests for that itself.
    for (const QChar c : Server)
        if (c.category() == QChar::Other_Control) {
            ViewMessaggio({QStringLiteral("Nome server non valido: contiene caratteri di controllo."),
                           QStringLiteral("Nome server: ") + Visibile(Server)},
                          {}, mtWarning);
            return false;
        }
    return true;
}

// The archive of a row under the data folder. The name comes from the management product's own
// table: a name that would lead outside the folder (absolute, with a drive, or climbing with "..")
// is refused with a message naming it, and empty text is returned. The test is on the text alone:
// with a server the folder is a path of that machine.
QString PercorsoArchivio(const QString& Cartella, const QString& Archivio) {
    QString a = Archivio.trimmed();
    a.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // The tests below work on forward slashes with ".." resolved: "sub\..\a.gdb" becomes "a.gdb"
    // and is accepted, "sub\..\..\a.gdb" becomes "../a.gdb" and is refused.
    const QString Pulito = QDir::cleanPath(a);
    // The first "/" also catches network paths once their backslashes are turned, and ":" in
    // second place catches both "C:\a" and "C:a". In a relative path cleanPath leaves an
    // unresolved ".." only at the front, so looking there is enough; a file named "..a.gdb" still
    // passes.
    const bool Ammesso = !a.isEmpty() && !a.startsWith(QLatin1Char('/')) && !(a.size() > 1 && a.at(1) == QLatin1Char(':')) &&
                         Pulito != QLatin1String("..") && !Pulito.startsWith(QLatin1String("../"));
    // The cleaned name is returned, so that the path opened is the one that was tested.
    if (Ammesso)
        return ConBarra(Cartella) + Pulito;
    ViewMessaggio({QStringLiteral("Archivio non ammesso: deve trovarsi nella cartella dati."),
                   QStringLiteral("Archivio: ") + Visibile(Archivio), QStringLiteral("Percorso dati: ") + Cartella},
                  {}, mtWarning);
    return {};
}

bool RigaValida(const TPortingGestionale& Stato) {
    // ArchivioCorrente is -1 when no row is current, as after the list has been cleared.
    return Stato.ArchivioCorrente >= 0 && Stato.ArchivioCorrente < Stato.Archivi.size();
}

// ---------------------------------------------------------------------------------------------
// The mapping

int IndiceOmnAna(const QString& Nome) {
    const QList<TCampoOmnAna>& c = CampiOmnAna();
    for (qsizetype i = 0; i < c.size(); ++i)
        if (c[i].Nome == Nome)
            return int(i);
    // A name misspelt in the mapping ends here when the layouts are first built, instead of
    // silently losing a column.
    RaiseEccezione(QStringLiteral("Colonna non presente nel tracciato: ") + Nome);
    return -1;
}

// One source column copied to one or more #OMN_ANA columns.
struct TVoce {
    QString Sorgente;
    // True for a date column: LeggiTabella then reads it through GetValoreCampoData instead of as
    // plain text.
    bool Data;
    // Positions in CampiOmnAna, not names.
    QList<int> Colonne;
};
using TVoci = QList<TVoce>;

// Turns the column names into positions once, when a layout is built, so that mapping a row needs
// no search by name. "citta" with SL_Comune and DF_Comune gives one source and two positions.
TVoce Voce(const char* Sorgente, std::initializer_list<const char*> Colonne, bool Data = false) {
    TVoce v{QString::fromLatin1(Sorgente), Data, {}};
    for (const char* c : Colonne)
        v.Colonne << IndiceOmnAna(QString::fromLatin1(c));
    return v;
}

// The seat and the tax domicile of a company: the same address twice.
TVoci VociSede(const char* Telefono, const char* Fax) {
    // Telephone and fax have different column names in the two source tables and are therefore
    // passed in; the four address columns are named alike in both.
    return {Voce("citta", {"SL_Comune", "DF_Comune"}),         Voce("provincia", {"SL_Provincia", "DF_Provincia"}),
            Voce("indirizzo", {"SL_Indirizzo", "DF_Indirizzo"}), Voce("cap", {"SL_Cap", "DF_Cap"}),
            Voce(Telefono, {"SL_Telefono1", "DF_Telefono1"}),    Voce(Fax, {"SL_Fax", "DF_Fax"})};
}

// What each reader copies as it stands, for a person and for a company.
struct TTracciato {
    QString Tabella;
    QString TipoSoggetto;
    int Passo;
    // Comuni applies to every subject that is mapped; of the other two, exactly one is added to
    // it.
    TVoci Comuni, Persona, Societa;
    // The two parts of the name, joined for a company.
    QString Ragione1, Ragione2;
};

// Both layouts are built at the first call and then handed out by reference, since
// MappaSoggettoGestionale asks for one on every row.
const TTracciato& Tracciato(TLettoreGestionale Lettore) {
    static const TTracciato Societa{
        QStringLiteral("anagraficasocieta"),
        QStringLiteral("6"),
        PassoSocieta,
        {Voce("statoresidenza", {"StatoEstero"}), Voce("codstatoestero", {"CodiceStato"}),
         Voce("numeroivastatoestero", {"IdentificativoEstero"}), Voce("emailxagenziaentrate", {"Email"})},
        {Voce("ragionesoc1", {"Cognome"}), Voce("ragionesoc2", {"Nome"}), Voce("sesso", {"Sesso"}),
         Voce("datanascitapf", {"DataNascita"}, true), Voce("comunenascitapf", {"ComuneNascita"}),
         Voce("provnascitapf", {"ProvNascita"}), Voce("citta", {"ComuneResidenza"}), Voce("cap", {"CapResidenza"}),
         Voce("provincia", {"ProvResidenza"}), Voce("indirizzo", {"IndirizzoResidenza"}),
         Voce("telperagenziaentrate", {"Telefono1"}), Voce("faxperagenziaentrate", {"Fax"}),
         Voce("statocivile", {"StatoCivile"})},
        VociSede("telperagenziaentrate", "faxperagenziaentrate"),
        QStringLiteral("ragionesoc1"),
        QStringLiteral("ragionesoc2")};
    // The two name parts go to Cognome and Nome for a person. They are missing from the company
    // list because MappaSoggettoGestionale joins them there.
    static const TTracciato Anagrafica{
        QStringLiteral("anagrafica"),
        QStringLiteral("7"),
        PassoAnagrafica,
        {Voce("statoestero", {"CodiceStato"})},
        {Voce("ragionesociale", {"Cognome"}), Voce("ragionesociale2", {"Nome"}),
         Voce("datanascita", {"DataNascita"}, true), Voce("cittanascita", {"ComuneNascita"}),
         Voce("provincianascita", {"ProvNascita"}), Voce("citta", {"ComuneResidenza"}), Voce("cap", {"CapResidenza"}),
         Voce("provincia", {"ProvResidenza"}), Voce("indirizzo", {"IndirizzoResidenza"}),
         Voce("telefono", {"Telefono1"}), Voce("fax", {"Fax"}), Voce("codiceiso", {"CodiceISO"})},
        VociSede("telefono", "fax"),
        QStringLiteral("ragionesociale"),
        QStringLiteral("ragionesociale2")};
    return Lettore == TLettoreGestionale::AnagraficaSocieta ? Societa : Anagrafica;
}

// The installation product takes a tax code of 16 (person) or 11 (company) plain letters and
// digits only.
bool CodicePortabile(const QString& Codice) {
    // Tests length and characters, not the check digit. An empty code is refused, and so is an
    // 11-digit one with a two-letter country prefix, which makes 13 characters. isLetterOrNumber
    // alone would also accept accented letters, hence the limit at 0x7f.
    if (Codice.size() != 16 && Codice.size() != 11)
        return false;
    for (const QChar c : Codice)
        if (c.unicode() > 0x7f || !c.isLetterOrNumber())
            return false;
    return true;
}

// ---------------------------------------------------------------------------------------------
// The export

// Reads one table of the connected archive into Tabella; the rejects' lines go to the report
// under the archive's name.
void LeggiTabella(TTrascoDati& Dati, TPortingGestionale& Stato, TVirtualTable* Tabella, int& Totale,
                  TLettoreGestionale Lettore, const QString& Routine) {
    // Exceptions raised while reading end in this function and are reported under Routine, so
    // ElaboraAzienda still goes on to the second table after a failure in the first.
    const TTracciato& t = Tracciato(Lettore);
    const bool Societa = Lettore == TLettoreGestionale::AnagraficaSocieta;
    // Declared outside the try so that the catch can close the query too.
    std::unique_ptr<TQueryFirebird> Q;
    try {
        Q = ArchivioFirebird.EseguiQuery(QStringLiteral("select * from ") + t.Tabella +
                                             QStringLiteral(" order by codicefiscale asc"),
                                         false);
        if (Societa)
            Dati.ImpostaPannello(2, QStringLiteral("Tabella: ") + t.Tabella);
        if (!Q)
            return;
        // The driver does not tell the size of a result before it is read whole.
        int n = 0;
        // When the count cannot be had, n stays 0 and the rows are read all the same: only the
        // progress text and the total are affected.
        if (std::unique_ptr<TQueryFirebird> c =
                ArchivioFirebird.EseguiQuery(QStringLiteral("select count(*) from ") + t.Tabella, false);
            c && c->isValid())
            n = c->value(0).toInt();
        // Counts the rows of the table, rejects included, before they are read. Tables of 30 and
        // 120 rows give "Anagrafiche: 150" in ElaboraAzienda, even if a stop cuts the reading
        // short.
        Totale += n;
        const QString Archivio = RigaValida(Stato) ? Stato.Archivi[Stato.ArchivioCorrente].Archivio : QString();
        const QString Avanzamento = QStringLiteral("Tabella: ") + t.Tabella + QStringLiteral(" - ");
        const TQueryFirebird* q = Q.get();
        // The mapping asks the same few columns on every row: their positions are found once.
        QHash<QString, int> Posizioni;
        // Answers for the row the query stands on, so the mapping must be done before next(). A
        // negative position is remembered like the others and gives empty text, as a null value
        // does.
        const TValoreSorgente Valore = [q, &Posizioni](const QString& Campo, bool Data) {
            if (Data)
                return ArchivioFirebird.GetValoreCampoData(q, Campo, QString()).toString();
            auto p = Posizioni.constFind(Campo);
            if (p == Posizioni.cend())
                p = Posizioni.insert(Campo, q->IndiceCampo(Campo));
            return *p < 0 || q->isNull(*p) ? QString() : q->value(*p).toString();
        };
        // The archive's heading goes to the report at its first reject, so a table without rejects
        // adds no line. The flag belongs to this call, hence to one table of one archive.
        bool Intestato = false;
        int i = 0;
        for (; Q->isValid(); Q->next()) {
            // The first row is a test point too: a stop asked before this archive ends it at once.
            if (i++ % t.Passo == 0) {
                // i has already moved on here: with a step of 50 and 120 rows the panel shows 1,
                // 51 and 101, and the line after the loop shows 120.
                Dati.ImpostaPannello(2, Avanzamento + QString::number(i) + QStringLiteral(" di ") + QString::number(n));
                Dati.ElaboraMessaggi();
                if (Dati.Interrompi)
                    break;
            }
            const TSoggettoGestionale s = MappaSoggettoGestionale(Lettore, Valore);
            if (!s.Portabile) {
                if (!Intestato)
                    Stato.Report << QString() << QStringLiteral("Azienda: ") + Archivio;
                Intestato = true;
                Stato.Report << s.Report;
                continue;
            }
            // Colonne holds no empty values, so the columns it leaves out are simply not set on
            // the new row.
            Tabella->Append();
            for (const auto& [Colonna, Testo] : s.Colonne)
                Tabella->ImpostaValoreCorrente(Colonna, Testo);
            Tabella->Post();
        }
        Dati.ImpostaPannello(2, Avanzamento + QString::number(n) + QStringLiteral(" di ") + QString::number(n));
        ArchivioFirebird.ChiudiQuery(Q);
    } catch (...) {
        // Rows posted before the failure stay in Tabella and go into the export.
        ArchivioFirebird.ChiudiQuery(Q);
        SegnalaEccezione(Routine);
    }
}

// The ticked archives must all lie under the data folder before anything starts; the server name
// must be usable.
bool VerificaEsportazione(const TPortingGestionale& Stato) {
    if (!NomeServerAmmesso(Stato.NomeServer))
        return false;
    // Rows that are not ticked may hold a bad name without stopping the export. The first bad
    // ticked one ends the check, its message already shown by PercorsoArchivio.
    for (const TArchivioGestionale& a : Stato.Archivi)
        if (a.Selezione && PercorsoArchivio(Stato.PercorsoDati, a.Archivio).isEmpty())
            return false;
    return true;
}

// Every column is text, dates included. The order must stay that of CampiOmnAna, because
// LeggiTabella sets the values by position in that list.
TListaCampiDef ListaCampiOmnAna() {
    TListaCampiDef Campi;
    for (const TCampoOmnAna& c : CampiOmnAna())
        Campi.append({c.Nome, TUniDB::tcText, c.Larghezza});
    return CreaListaCampi(Campi);
}

// The rejects' report: heading and date in front of the lines; the file's name, empty when it
// could not be written (told).
QString ScriviReport(QStringList Righe) {
    // One moment serves the heading, the file name and the PDF, so the three agree even if writing
    // takes a while. Righe is a copy: the lines put in front do not reach Stato.Report.
    const QDateTime Adesso = QDateTime::currentDateTime();
    Righe.prepend(QString());
    Righe.prepend(QStringLiteral("Le seguenti anagrafiche non verranno riportate: ") +
                  Adesso.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")));
    // A folder that cannot be made shows in the failed write below, told with the file's name.
    QDir().mkpath(PrgConf.Dirs.Porting);
    const QString NomeFile = ConBarra(PrgConf.Dirs.Porting) + QStringLiteral("ReportGestionale_") +
                             FormattaDataOraCompatta(false, Adesso) + QStringLiteral(".pdf");
    if (CreaPdfTesto(Righe, NomeFile, Adesso))
        return NomeFile;
    ViewMessaggio({QStringLiteral("Impossibile scrivere il report delle anagrafiche non riportate."), NomeFile}, {},
                  mtWarning);
    return {};
}

// The rows read into #OMN_ANA and its workbook; true when the workbook was written whole.
bool ScriviEsportazione(TTrascoDati& Dati, TVirtualTable* Tabella, const TListaCampiDef& Campi) {
    if (!CreaTabellaTemp(TabellaOmnAna, Campi))
        return false;
    Dati.ImpostaPannello(1, QStringLiteral("Creazione tabella temporanea in corso..."));
    Dati.ImpostaPannello(2, {});
    Dati.ElaboraMessaggi();
    // The rows reach the workbook through #OMN_ANA, so the copy must come first; when it fails,
    // the && leaves the workbook unwritten.
    return CopiaDataSetInTabella(Tabella, TabellaOmnAna, TUniDB::batCopy) && EsportaTrascoAnagraficaDVToExcel(Dati);
}

// The end of every operation of the page, whichever way it ends.
void FineOperazione(TTrascoDati& Dati, TPortingGestionale& Stato) {
    // Panel 0 is left alone: it holds the number of archives from the last load, which this
    // operation has not changed.
    Dati.ImpostaPannello(1, {});
    Dati.ImpostaPannello(2, {});
    Dati.ImpostaPannello(3, {});
    Stato.SelezioneAbilitata = true;
    Stato.SelezioneCelle = true;
    Stato.LabelInfo = TitoloPagina;
    Dati.OperazioneInCorso = false;
    Dati.Interrompi = false;
    // Last, so that the refresh sees the selection enabled again and the busy flag cleared.
    if (Dati.Aggiorna)
        Dati.Aggiorna();
}

// ---------------------------------------------------------------------------------------------
// Loading

void AggiungiArchivio(TPortingGestionale& Stato, const QString& Codice, const QString& Azienda, const QString& Modulo,
                      const QString& Archivio) {
    // A row starts unticked; ElaboraAzienda later writes its outcome into Elaborate.
    Stato.Archivi.append({false, Codice, Azienda, Modulo, Archivio, {}});
}

// The companies of the common archive's table ditte; false when it cannot be read.
bool CaricaDaDatiComuni(TTrascoDati& Dati, TPortingGestionale& Stato) {
    // PercorsoDati already ends in "/", added by ButtonCaricaArchiviGestionaleClick before this
    // call. False sends that caller to the choice of a folder.
    if (!ArchivioFirebird.Connetti(Stato.NomeServer, Stato.PercorsoDati + QStringLiteral("DatiComuni.gdb")) ||
        !ArchivioFirebird.EsisteTabella(QStringLiteral("ditte"), false))
        return false;
    std::unique_ptr<TQueryFirebird> Q =
        ArchivioFirebird.EseguiQuery(QStringLiteral("select * from ditte order by ditta asc"), false);
    if (!Q)
        return false;
    // A table with no rows still ends in true: the list stays empty and no folder is asked for.
    for (; Q->isValid(); Q->next()) {
        auto Campo = [&](const char* Nome) {
            return ArchivioFirebird.GetValoreCampo(Q.get(), QString::fromLatin1(Nome), QString()).toString();
        };
        AggiungiArchivio(Stato, Campo("codice"), Campo("ditta"), Campo("nomemodulo"), Campo("archiviodati"));
    }
    ArchivioFirebird.ChiudiQuery(Q);
    Dati.ImpostaPannello(0, QStringLiteral("Totale aziende: ") + QString::number(Stato.Archivi.size()));
    return true;
}

// The company archives among the ".gdb" files of a folder the user picks, which becomes the data
// folder: the archives listed are then the ones read.
void CaricaDaCartella(TTrascoDati& Dati, TPortingGestionale& Stato) {
    const QString Cartella =
        GetSelDirectory(Stato.PercorsoDati, QStringLiteral("Selezione percorso dati archivi gestionale"));
    // A cancelled choice keeps the data folder and leaves the list empty, since the caller has
    // already cleared it.
    if (Cartella.isEmpty())
        return;
    Stato.PercorsoDati = ConBarra(Cartella);
    // Every entry named so, whatever its kind: one that cannot be read is named with its cause,
    // never passed over.
    QStringList File;
    QStringList NonLeggibili;
    for (const QString& v : VociCartella(Cartella, {QStringLiteral("*.gdb")})) {
        if (const QString Causa = CausaFileNonLeggibile(v); !Causa.isEmpty())
            NonLeggibili << QStringLiteral("Impossibile leggere il file ") + v + QStringLiteral(": ") + Causa;
        else
            File << QFileInfo(v).fileName();
    }
    // Fixes the order of the list, whatever order the folder's entries came in.
    File.sort(Qt::CaseInsensitive);
    // Runs when the function is left, by whichever return, so that the unreadable files are told
    // after a stop too. It refers to NonLeggibili, which is declared before it and so is destroyed
    // after it.
    const auto DiNonLeggibili = qScopeGuard([&] {
        if (!NonLeggibili.isEmpty())
            ViewMessaggio(QStringList{QStringLiteral("Gli archivi indicati non possono essere letti e non sono stati "
                                                     "elencati:"),
                                      QString()} +
                              NonLeggibili,
                          {}, mtWarning);
    });
    const int n = int(File.size());
    for (int k = 1; k <= n; ++k) {
        const QString& Nome = File[k - 1];
        Dati.ImpostaPannello(1, QStringLiteral("Caricamento aziende in corso...") + QString::number(k) +
                                    QStringLiteral(" di ") + QString::number(n) + QStringLiteral(" - ") + Nome);
        Dati.ElaboraMessaggi();
        // One archive that does not open need not end the load: the user is asked, with "No" as
        // the default, and the loop goes on to the next file.
        if (!ArchivioFirebird.Connetti(Stato.NomeServer, Stato.PercorsoDati + Nome)) {
            if (ViewQueryMessaggioStr(QStringLiteral("Interrompere l'operazione corrente?"), {}, mtConfirmation,
                                      {mbYes, mbNo}, mbNo) == mrYes)
                return;
            continue;
        }
        // A company archive is one that holds both tables the export reads. The shared connection
        // is closed straight after the test, before the next file needs it.
        const bool Azienda = ArchivioFirebird.EsisteTabella(QStringLiteral("anagraficasocieta"), true) &&
                             ArchivioFirebird.EsisteTabella(QStringLiteral("anagrafica"), true);
        ArchivioFirebird.Disconnetti();
        if (!Azienda)
            continue;
        Dati.ElaboraMessaggi();
        // A stop leaves out the archive just examined and keeps those already listed.
        if (Dati.Interrompi)
            return;
        // Only the file name is known here: it stands for the company too, while code and module
        // stay blank.
        AggiungiArchivio(Stato, {}, Nome, {}, Nome);
    }
    Dati.ImpostaPannello(0, QStringLiteral("Totale aziende: ") + QString::number(n));
}

} // namespace

// Empty text means that the column was not set; the mapping stores no empty values, so there is no
// second case to tell apart. The search stops at the first pair with that position.
QString TSoggettoGestionale::Colonna(const QString& Nome) const {
    const int i = IndiceOmnAna(Nome);
    for (const auto& [c, v] : Colonne)
        if (c == i)
            return v;
    return {};
}

// Reads the source only through Valore and touches neither the archive nor the window. The code
// decides first whether the subject is accepted; then come the fixed columns, the lists of the
// layout, and last the e-mail and the company name, which need a choice or a join.
TSoggettoGestionale MappaSoggettoGestionale(TLettoreGestionale Lettore, const TValoreSorgente& Valore) {
    const TTracciato& t = Tracciato(Lettore);
    const bool Societa = Lettore == TLettoreGestionale::AnagraficaSocieta;
    TSoggettoGestionale s;
    QString cf = Valore(QStringLiteral("codicefiscale"), false).trimmed();
    QString pi = Valore(QStringLiteral("partitaiva"), false).trimmed();
    // The two codes stand in for each other. In the plain registry "01234567890" without a VAT
    // number fills both, while a 16-character code leaves the VAT number empty; in the company
    // table either kind is copied. With both missing, cf stays empty and the subject is rejected.
    if (cf.isEmpty())
        cf = pi;
    // In the plain registry only a numeric code of a company stands for its VAT number too.
    if (pi.isEmpty() && (Societa || (cf.size() == 11 && IsNumericStr(cf))))
        pi = cf;
    s.Portabile = CodicePortabile(cf);
    auto Sorgente = [&Valore](const QString& Nome) { return Valore(Nome, false); };
    // A reject returns with its report lines and no columns, so LeggiTabella appends no row for
    // it.
    if (!s.Portabile) {
        const QString Sep = QStringLiteral("; ");
        s.Report << QStringLiteral("   ") + cf + Sep + pi + Sep +
                        (Societa ? Sorgente(t.Ragione1) + Sep + Sorgente(t.Ragione2)
                                 : Sorgente(QStringLiteral("codice")) + Sep + Sorgente(t.Ragione1)) +
                        Sep + Sorgente(QStringLiteral("indirizzo")) + Sep + Sorgente(QStringLiteral("cap")) + Sep +
                        Sorgente(QStringLiteral("citta"));
        if (Societa)
            s.Report << QString();
        return s;
    }
    // The company table has its own flag: "T" in either case is a person, everything else, empty
    // included, a company. In the plain registry the length decides: 16 is a person, and
    // CodicePortabile has left 11 as the only other length.
    const bool Persona = Societa ? Sorgente(QStringLiteral("persona")).trimmed().compare(QLatin1String("T"),
                                                                                          Qt::CaseInsensitive) == 0
                                 : cf.size() == 16;
    const QList<TCampoOmnAna>& Campi = CampiOmnAna();
    // Each value is cut to its column's width in characters, as the table and the text file keep it.
    auto Imposta = [&](int Colonna, const QString& Testo) {
        if (!Testo.isEmpty())
            s.Colonne.append({Colonna, Testo.left(Campi[Colonna].Larghezza)});
    };
    // These positions are looked up at the first accepted subject and kept for all later ones.
    static const int CodiceFiscale = IndiceOmnAna(QStringLiteral("CodiceFiscale"));
    static const int PartitaIva = IndiceOmnAna(QStringLiteral("PartitaIva"));
    static const int TipoSoggetto = IndiceOmnAna(QStringLiteral("TipoSoggetto"));
    static const int Email = IndiceOmnAna(QStringLiteral("Email"));
    static const int RagioneSociale = IndiceOmnAna(QStringLiteral("RagioneSociale"));
    static const int DenominaSociale = IndiceOmnAna(QStringLiteral("DenominaSociale"));
    Imposta(CodiceFiscale, cf);
    Imposta(PartitaIva, pi);
    Imposta(TipoSoggetto, t.TipoSoggetto);
    // The shared list first, then the one that fits the subject. A source with two positions is
    // read once and written twice: a company's "citta" fills both SL_Comune and DF_Comune.
    for (const TVoci* Voci : {&t.Comuni, Persona ? &t.Persona : &t.Societa})
        for (const TVoce& v : *Voci) {
            const QString Testo = Valore(v.Sorgente, v.Data);
            for (int c : v.Colonne)
                Imposta(c, Testo);
        }
    // The plain registry has two e-mail columns, and the second counts only when the first is
    // empty. The company table fills Email through its shared list instead.
    if (!Societa) {
        const QString Principale = Sorgente(QStringLiteral("email"));
        Imposta(Email, Principale.isEmpty() ? Sorgente(QStringLiteral("email2")) : Principale);
    }
    if (!Persona) {
        // The joined name goes into both columns; a person has Cognome and Nome from the layout
        // instead.
        const QString Nome = Sorgente(t.Ragione1) + QLatin1Char(' ') + Sorgente(t.Ragione2);
        Imposta(RagioneSociale, Nome);
        Imposta(DenominaSociale, Nome);
    }
    return s;
}

void InizializzaPortingGestionale(TPortingGestionale& Stato) {
    const QString Server = ServerPreimpostato();
    Stato.NomeServer = Server.trimmed().isEmpty() ? QStringLiteral("Localhost") : Server;
    // A refused name is told and then replaced, so that the page still starts with a usable
    // server.
    if (!NomeServerAmmesso(Stato.NomeServer))
        Stato.NomeServer = QStringLiteral("Localhost");
    Stato.PercorsoDati = PercorsoPreimpostato();
}

// Pulsante 0 asks for a name, starting from the present one; 1 goes back to the registry's; other
// values do nothing. A name that NomeServerAmmesso refuses leaves the old one in place.
void EditServerGestionalePropertiesButtonClick(TTrascoDati& Dati, TPortingGestionale& Stato, int Pulsante) {
    // The server is used by the operation running: it changes only once that has ended.
    if (!NessunaOperazioneInCorso(Dati))
        return;
    QString Nome;
    if (Pulsante == 0) {
        Nome = Stato.NomeServer;
        if (ViewInputMessaggio(QStringLiteral("Inserire nome server o indirizzo TCP/IP"), QStringLiteral("Nome server"),
                               Nome, 0, {}, 2, {2, 3}, 2, {}, {}) != mrOk ||
            Nome.isEmpty())
            return;
    } else if (Pulsante == 1) {
        Nome = ServerPreimpostato();
    } else {
        return;
    }
    if (NomeServerAmmesso(Nome))
        Stato.NomeServer = Nome;
}

// Takes the text as typed; it is tested when a load or an export starts.
void EditServerGestionalePropertiesChange(TPortingGestionale& Stato, const QString& Testo) {
    Stato.NomeServer = Testo;
}

void EditArchiviGestionalePropertiesButtonClick(TTrascoDati& Dati, TPortingGestionale& Stato, int Pulsante) {
    // The folder is used by the operation running: it changes only once that has ended.
    if (!NessunaOperazioneInCorso(Dati))
        return;
    if (Pulsante == 0) {
        const QString Cartella = GetSelDirectory(Stato.PercorsoDati, QStringLiteral("Selezione percorso dati gestionale"));
        if (!Cartella.isEmpty())
            Stato.PercorsoDati = ConBarra(Cartella);
    } else if (Pulsante == 1) {
        Stato.PercorsoDati = PercorsoPreimpostato();
    } else {
        return;
    }
    // Also reached when the folder choice was cancelled: the archives are then loaded again from
    // the unchanged folder. The busy flag is not set here, because the function called refuses to
    // start when it is already set and sets it itself.
    ButtonCaricaArchiviGestionaleClick(Dati, Stato);
}

// The text may lack its final "/": the load adds it, and the export joins its paths through
// ConBarra.
void EditArchiviGestionalePropertiesChange(TPortingGestionale& Stato, const QString& Testo) {
    Stato.PercorsoDati = Testo;
}

void ButtonCaricaArchiviGestionaleClick(TTrascoDati& Dati, TPortingGestionale& Stato) {
    if (!NessunaOperazioneInCorso(Dati) || !NomeServerAmmesso(Stato.NomeServer))
        return;
    Dati.ImpostaPannello(0, QStringLiteral("Totale aziende: 0"));
    // The loading functions join file names straight onto this path, so the "/" must be there
    // first.
    Stato.PercorsoDati = ConBarra(Stato.PercorsoDati);
    Stato.Archivi.clear();
    Stato.ArchivioCorrente = -1;
    Dati.OperazioneInCorso = true;
    Dati.Interrompi = false;
    try {
        // The folder choice is the fallback when DatiComuni.gdb or its table ditte cannot be read.
        // The connection is closed before it, because CaricaDaCartella opens the archives one
        // after another on the same ArchivioFirebird.
        if (!CaricaDaDatiComuni(Dati, Stato)) {
            ArchivioFirebird.Disconnetti();
            Stato.Archivi.clear();
            CaricaDaCartella(Dati, Stato);
        }
    } catch (...) {
        SegnalaEccezione(QStringLiteral("CaricaArchiviGestionale"));
    }
    // Reached after success, fallback and exception alike: the load leaves no connection open, and
    // the export connects again for each archive.
    ArchivioFirebird.Disconnetti();
    Stato.ArchivioCorrente = Stato.Archivi.isEmpty() ? -1 : 0;
    Dati.ImpostaPannello(1, {});
    Dati.OperazioneInCorso = false;
    Dati.Interrompi = false;
    if (Dati.Aggiorna)
        Dati.Aggiorna();
}

void SelDeselArchivi(TPortingGestionale& Stato, bool Valore) {
    for (TArchivioGestionale& a : Stato.Archivi)
        a.Selezione = Valore;
}

void ButtonAvviaEsportazioneClick(TTrascoDati& Dati, TPortingGestionale& Stato) {
    if (!NessunaOperazioneInCorso(Dati))
        return;
    if (Stato.Archivi.isEmpty()) {
        ViewMessaggioStr(QStringLiteral("Nessun archivio presente"), {}, mtWarning);
        return;
    }
    // The last check before the state changes: a refused start leaves the page as it was, while
    // from here on the operation ends through FineOperazione.
    if (!VerificaEsportazione(Stato))
        return;
    Stato.SelezioneCelle = false;
    Dati.OperazioneInCorso = true;
    Dati.Interrompi = false;
    Stato.LabelInfo = QStringLiteral("Esportazione anagrafica gestionale in corso...");
    Stato.SelezioneAbilitata = false;
    // Without this, the report of an earlier run could be opened as if it belonged to this one.
    Stato.FileReport.clear();
    Stato.Report.clear();
    try {
        const TListaCampiDef Campi = ListaCampiOmnAna();
        // One table gathers the rows of all the ticked archives, so that they end up in a single
        // workbook.
        TTabellaVirtualeAperta Tabella(CreaTabellaVirtuale(Campi));
        if (!Tabella)
            RaiseEccezione(QStringLiteral("Impossibile creare la tabella in memoria."));
        const int n = int(Stato.Archivi.size());
        for (int k = 0; k < n && !Dati.Interrompi; ++k) {
            // ElaboraAzienda and LeggiTabella take their archive from here and not from a
            // parameter, so it must be set before the call.
            Stato.ArchivioCorrente = k;
            if (!Stato.Archivi[k].Selezione)
                continue;
            // The count runs over the whole list, unticked rows included: the third of five shows
            // "3 di 5" even when it is the only one ticked.
            Dati.ImpostaPannello(1, QStringLiteral("Azienda: ") + QString::number(k + 1) + QStringLiteral(" di ") +
                                        QString::number(n) + QStringLiteral(" - ") + Stato.Archivi[k].Archivio);
            Dati.ElaboraMessaggi();
            ElaboraAzienda(Dati, Stato, Tabella);
            Dati.ImpostaPannello(3, QStringLiteral("Totale anagrafiche: ") + QString::number(Tabella->RecordCount()));
        }
        // A stop ends the reading only: the report and the workbook are still started with what
        // was read so far, and the message below then says that the export was interrupted.
        if (!Stato.Report.isEmpty())
            Stato.FileReport = ScriviReport(Stato.Report);
        const bool Scritto = ScriviEsportazione(Dati, Tabella, Campi);
        if (Dati.Interrompi) {
            ViewMessaggioStr(QStringLiteral("Operazione di esportazione interrotta dall'utente"));
        } else if (Scritto) {
            // A workbook that failed was already told with its cause: no success is claimed then.
            ViewMessaggioStr(QStringLiteral("Operazione di esportazione completata"), {}, mtInformation);
        }
        // Opened last, and not after a stop; FileReport keeps its path in either case.
        if (!Dati.Interrompi && !Stato.FileReport.isEmpty() && QFileInfo::exists(Stato.FileReport))
            ApriDocumentoSalvato(Stato.FileReport);
    } catch (...) {
        SegnalaEccezione(QStringLiteral("Avvia esportazione"));
    }
    ArchivioFirebird.Disconnetti();
    Stato.Report.clear();
    // The temporary table is just a passage to the workbook and is dropped after a failure too.
    // UniDB may be null, hence the test.
    if (UniDB)
        UniDB->EliminaTabella(TabellaOmnAna);
    FineOperazione(Dati, Stato);
}

void ElaboraAzienda(TTrascoDati& Dati, TPortingGestionale& Stato, TVirtualTable* Tabella) {
    if (!RigaValida(Stato))
        return;
    // Kept apart so that the outcome goes to the row the work began with, even if ArchivioCorrente
    // changes while the readers process window events.
    const int Riga = Stato.ArchivioCorrente;
    // Serves only the exception's message, with the archive's name as it stands in the list; the
    // path that is opened is the tested one below.
    const QString Database = ConBarra(Stato.PercorsoDati) + Stato.Archivi[Riga].Archivio;
    try {
        const QString Percorso = PercorsoArchivio(Stato.PercorsoDati, Stato.Archivi[Riga].Archivio);
        if (!Percorso.isEmpty() && ArchivioFirebird.Connetti(Stato.NomeServer, Percorso)) {
            // Both readers add to the same total. When the connection fails this block is skipped,
            // and Elaborate keeps the text it had.
            int Totale = 0;
            ElaboraAziendaAnagraficaSocieta(Dati, Stato, Tabella, Totale);
            ElaboraAziendaAnagrafica(Dati, Stato, Tabella, Totale);
            Stato.Archivi[Riga].Elaborate = QStringLiteral("Anagrafiche: ") + QString::number(Totale);
        }
        ArchivioFirebird.Disconnetti();
    } catch (...) {
        // The connection is closed on this way out too, so that the next archive starts without
        // one.
        ArchivioFirebird.Disconnetti();
        SegnalaEccezioneParametri(QStringLiteral("ElaboraAzienda"), {QStringLiteral("Nome archivio: ") + Database});
    }
}

// Differs from ElaboraAziendaAnagrafica only in the reader, which picks the layout, and in the
// name an exception is reported under.
void ElaboraAziendaAnagraficaSocieta(TTrascoDati& Dati, TPortingGestionale& Stato, TVirtualTable* Tabella, int& Totale) {
    LeggiTabella(Dati, Stato, Tabella, Totale, TLettoreGestionale::AnagraficaSocieta,
                 QStringLiteral("ElaboraAziendaAnagraficaSocieta"));
}

void ElaboraAziendaAnagrafica(TTrascoDati& Dati, TPortingGestionale& Stato, TVirtualTable* Tabella, int& Totale) {
    LeggiTabella(Dati, Stato, Tabella, Totale, TLettoreGestionale::Anagrafica, QStringLiteral("ElaboraAziendaAnagrafica"));
}

void ButtonViewFileXlsClick() {
    ApriFile(NomeFileXlsTrasco(TabellaOmnAna));
}

void ButtonAvviaImportazioneClick(TTrascoDati& Dati, TPortingGestionale& Stato) {
    if (!NessunaOperazioneInCorso(Dati))
        return;
    Dati.OperazioneInCorso = true;
    Stato.SelezioneAbilitata = false;
    // The porting folder is shared with the registry runs of every workstation: the conversion and
    // the import hold the same operation lock as they do.
    bool Lock = false;
    try {
        Lock = StartLockOperazione(LockTrasco, QStringLiteral("Importazione anagrafica gestionale"), true);
        // Each test guards the next: no conversion without the lock, and no import unless the
        // conversion succeeded and its file is there.
        if (Lock && ExcelToAnagraficaGestionaleDV(Dati) && QFileInfo::exists(NomeFileTrasco(TabellaOmnAna))) {
            QString Drive;
            GetDriveInstallazioneVerificata(Dati, Drive);
            // Without a usable folder the import is left out and the operation simply ends; the
            // lock is still released below.
            if (!Drive.isEmpty() && Drive != QLatin1String("Errore")) {
                CreaCartellaSeManca(ConBarra(Drive) + QStringLiteral("Quib-Std/Velmor_cmd/"));
                Stato.LabelInfo = QStringLiteral("Importazione anagrafica gestionale su drive: ") + Drive +
                                  QStringLiteral(" in corso...");
                Dati.ElaboraMessaggi();
                ImportaAnagraficaDaDLL(Dati, Drive);
            }
        }
    } catch (...) {
        SegnalaEccezione(QStringLiteral("Avvia importazione"));
    }
    // Released only when it was taken here, since it may belong to another workstation. Lock is
    // declared outside the try, so its value is still known after an exception.
    if (Lock)
        EndLockOperazione(LockTrasco);
    FineOperazione(Dati, Stato);
}
