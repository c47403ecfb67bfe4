/*
 * Writes the porting tables, whose names start with #, to text files, and carries the #OMN_ANA
 * registry out to a workbook and from a workbook back to a text file. Rows bound for text go one
 * at a time through a common line builder, which pads, cuts or refuses values, into a save file
 * that takes its name on confirmation. The property run first lets the user thin out its tables,
 * so it changes the data it then exports. A TTrascoDati passed down the calls shows the progress
 * and holds the stop flag. The layout list gives column order, widths and names to both the header
 * check and the converted line. Steps answer false on failure or stop, and the runs chain them so
 * that false ends the rest.
 */
#include "imports/LibTrascoForm.h"

#include "database/sessione/LibDB.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibEccezioni.h"
#include "framework/LibFileXLS.h"
#include "framework/LibGlobals.h"
#include "framework/LibUtils.h"
#include "framework/LibUtilsFile.h"
#include "framework/LibUtilsMessaggi.h"
#include "masks/LibSelectForm.h"
#include "platform/Cp1252.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <xlsxwriter.h>

namespace {

const QString DataNascita = QStringLiteral("DataNascita");
const QString CodiceFiscale = QStringLiteral("CodiceFiscale");
// Progress and the interruption test come every so many rows, not on every row.
constexpr int PassoAvanzamento = 50;
// How many cut values a message lists by row and column; the rest are counted.
constexpr int MassimoTroncateElencate = 20;

QString Minuscolo(const QString& NomeTabella) {
    return NomeTabella.trimmed().toLower();
}

// A text file of the porting being written: its lines go to a provisional name until Conferma, and
// the values cut to their width are told once at the end.
class TFileTrasco {
public:
    // NomeFile is the file being written, while Origine is the one named when a value is refused:
    // for a conversion that is the workbook, where the user can find the row. Nomi needs an entry
    // for every value passed to Scrivi, because the column index is used on it unchecked.
    TFileTrasco(QString Tabella, const QString& NomeFile, QString Origine, QList<int> Larghezze, QStringList Nomi,
                QString Separatore)
        : FTabella(std::move(Tabella)), FOrigine(std::move(Origine)), FLarghezze(std::move(Larghezze)),
          FNomi(std::move(Nomi)), FSeparatore(std::move(Separatore)), FFile(NomeFile) {
        // QSaveFile writes to a temporary file beside the target, so the target name does not
        // appear before commit.
        if (!FFile.open(QIODevice::WriteOnly))
            RaiseEccezione(QStringLiteral("Impossibile creare il file ") + NomeFile + QStringLiteral(": ") +
                           FFile.errorString());
    }
    // Writes the line of row Riga; false, after the message naming table, row and column, when a
    // value would break the file's layout (the file is then never written).
    bool Scrivi(int Riga, const QStringList& Valori) {
        // The index in NonAmmessa and those in Troncate are positions in Valori, and so also
        // positions in FNomi.
        const TRigaTrasco r = CostruisciRigaTrasco(Valori, FLarghezze, FSeparatore);
        if (r.NonAmmessa >= 0) {
            ViewMessaggio({QStringLiteral("Il valore contiene un a capo") +
                               (FSeparatore.isEmpty() ? QString()
                                                      : QStringLiteral(" o il separatore \"") + FSeparatore + u'"') +
                               QStringLiteral(": il file non è stato scritto."),
                           QStringLiteral("Nome tabella: ") + FTabella, QStringLiteral("Riga: ") + QString::number(Riga),
                           QStringLiteral("Colonna: ") + FNomi[r.NonAmmessa], QStringLiteral("Nome file: ") + FOrigine});
            return false;
        }
        // A cut value does not stop the writing: it is noted here and told by Conferma. The total
        // keeps growing after the list is full, so that the message can give the number left out.
        for (int c : r.Troncate) {
            if (FTroncate.size() < MassimoTroncateElencate)
                FTroncate << QStringLiteral("Riga ") + QString::number(Riga) + QStringLiteral(", colonna ") + FNomi[c];
            ++FTotaleTroncate;
        }
        // The result of write is not looked at here because QSaveFile remembers a failed write and
        // makes commit fail later.
        FFile.write(r.Testo);
        return true;
    }
    // Gives the complete file its name, then tells the cut values; raises when it cannot be written.
    void Conferma() {
        if (!FFile.commit())
            RaiseEccezione(QStringLiteral("Impossibile scrivere il file ") + FFile.fileName() + QStringLiteral(": ") +
                           FFile.errorString());
        if (FTotaleTroncate == 0)
            return;
        QStringList m{QStringLiteral("Valori più lunghi della colonna, troncati alla sua larghezza: ") +
                          QString::number(FTotaleTroncate),
                      QStringLiteral("Nome tabella: ") + FTabella, QStringLiteral("Nome file: ") + FFile.fileName()};
        m << FTroncate;
        // With 25 cut values the first 20 are listed and the last line reads "... e altri 5".
        if (FTotaleTroncate > FTroncate.size())
            m << QStringLiteral("... e altri ") + QString::number(FTotaleTroncate - FTroncate.size());
        ViewMessaggio(m);
    }

private:
    QString FTabella, FOrigine;
    QList<int> FLarghezze;
    QStringList FNomi;
    QString FSeparatore;
    // Destroyed without a commit, QSaveFile discards what was written. The early returns and
    // exceptions of the callers rely on this to leave no partial file.
    QSaveFile FFile;
    QStringList FTroncate;
    int FTotaleTroncate = 0;
};

// A test point every PassoAvanzamento rows: the progress shown, the events run; true when the
// user asked to stop.
bool Interrotto(TTrascoDati& Dati, int Riga, const std::function<QString()>& Avanzamento) {
    // Rows are counted from 1, so the first test point is row 50, then 100; a table of 49 rows has
    // none. Avanzamento is a function so that its text is built at the test points and not for
    // every row.
    if (Riga % PassoAvanzamento != 0)
        return false;
    Dati.ImpostaPannello(1, Avanzamento());
    // The events must run before the flag is read, since a click on the stop command is handled
    // among them.
    Dati.ElaboraMessaggi();
    return Dati.Interrompi;
}

// An existing file is deleted first, unless another program holds it and the user gave up
// waiting, or it cannot be deleted (told).
enum class TLiberaFile { Libero, InUso, NonEliminato };
// InUso and NonEliminato are kept apart for the text export, which goes on after the first and
// fails after the second. The other callers treat both as a reason to give up.
TLiberaFile LiberaFile(const QString& NomeFile) {
    if (!QFileInfo::exists(NomeFile))
        return TLiberaFile::Libero;
    if (VerificaFileInUso(NomeFile))
        return TLiberaFile::InUso;
    QFile f(NomeFile);
    // On Windows a read-only file cannot be removed, so the owner's write permission is added
    // first. Its result is not tested, since remove reports the failure if the file still resists.
    f.setPermissions(f.permissions() | QFileDevice::WriteOwner);
    if (f.remove())
        return TLiberaFile::Libero;
    ViewMessaggio({QStringLiteral("Impossibile eliminare il file: ") + NomeFile, f.errorString()});
    return TLiberaFile::NonEliminato;
}

// The layout's spelling of a column name the database may give in another case.
QString NomeLayout(const QString& Nome) {
    // A name that is not in the layout comes back unchanged, so an additional database column
    // keeps its own spelling.
    for (const TCampoOmnAna& c : CampiOmnAna())
        if (c.Nome.compare(Nome, Qt::CaseInsensitive) == 0)
            return c.Nome;
    return Nome;
}

// A date of the workbook (dd/mm/yyyy, or the day number a spreadsheet made of it) as ddmmyyyy,
// the form the porting utility reads in the converted line; any other text keeps only its digits.
QString DataDaFoglio(const TRigheXLS& Libro, int Colonna, const QString& Testo) {
    if (Testo.isEmpty())
        return Testo;
    QString Data = Testo;
    bool Numero = false;
    Testo.toInt(&Numero);
    // The text "33238" is not a date but is a whole number of at most six characters, so the cell
    // is read again as a date. The length limit keeps eight digits such as 31121990 from being
    // taken for a day number.
    if (!IsValidDateStr(Testo) && Numero && Testo.size() <= 6)
        Data = Libro.ReadDate(Colonna, {});
    // Data is tested again because the second reading may not give a valid date either; in that
    // case the original text is used, not the result of ReadDate.
    if (IsValidDateStr(Data))
        Data = NormalizzaData(Data);
    else
        Data = Testo;
    // Dropping whatever is not a digit removes the slashes: 31/12/1990 becomes 31121990, which
    // fits the eight characters of the column.
    return KeepCharsInSet(Data, TCharSet(u"0123456789"));
}

// The names of layout columns 2 to 94: the workbook's header.
QStringList NomiFoglio() {
    QStringList n;
    // Starting at 1 leaves out Filler1, which the workbook does not hold. Sheet column 1 is
    // therefore CodiceFiscale, and sheet column c is the layout entry with zero-based index c.
    for (qsizetype i = 1; i < CampiOmnAna().size(); ++i)
        n << CampiOmnAna()[i].Nome;
    return n;
}

// The workbook the conversion reads: the .xlsx written by the export, or the .xls the user saved
// after reviewing it, the newer when both are there; empty when neither is.
QString LibroDaConvertire(const QString& NomeTabella) {
    const QFileInfo xlsx(NomeFileXlsTrasco(NomeTabella));
    const QFileInfo xls(NomeFileTrasco(NomeTabella) + QStringLiteral(".xls"));
    // With equal modification times the .xlsx is taken, since the .xls must be strictly newer.
    if (xlsx.exists() && xls.exists())
        return xls.lastModified() > xlsx.lastModified() ? xls.filePath() : xlsx.filePath();
    if (xlsx.exists())
        return xlsx.filePath();
    return xls.exists() ? xls.filePath() : QString();
}

// Columns past the layout would be dropped without a word: the sheet is refused instead.
bool ColonneInPiu(const TRigheXLS& Libro, const QString& Tabella, int Foglio) {
    // The layout has 94 columns and the sheet lacks the first, so 93 are accepted and the 94th is
    // refused.
    if (Libro.GetColCount() <= CampiOmnAna().size() - 1)
        return false;
    ViewMessaggio({QStringLiteral("Formato file xls non valido."), QStringLiteral("Il foglio ha più colonne del formato tabella."),
                   QStringLiteral("Nome tabella: ") + Tabella,
                   QStringLiteral("Numero colonne: ") + QString::number(Libro.GetColCount()),
                   QStringLiteral("Numero foglio: ") + QString::number(Foglio)});
    return true;
}

// Row 1 of every sheet holds the layout's names (letter case aside); false after the message.
// Totale gathers the rows the sheets declare, for the progress.
bool VerificaIntestazioni(TRigheXLS& Libro, const QString& Tabella, int& Totale) {
    // Sheets are checked one after the other before any row is converted, so a wrong header on the
    // last sheet stops the run before the output file is opened. The check ends at the first name
    // that differs and tells that one.
    const QStringList Nomi = NomiFoglio();
    Totale = 0;
    for (int f = 1; f <= Libro.GetSheetCount(); ++f) {
        Libro.SetActiveSheet(f);
        Totale += Libro.GetRowCount();
        // The first row delivered must really be row 1. An empty sheet, or one whose first row is
        // missing, leaves Intestazione false; the names then compare as empty and the sheet is
        // refused at column 1.
        const bool Intestazione = Libro.ProssimaRiga() && Libro.Riga() == 1;
        for (int c = 1; c <= Nomi.size(); ++c) {
            // Sheet columns count from 1 and the list from 0, hence c - 1.
            if ((Intestazione ? Libro.ReadText(c) : QString()).compare(Nomi[c - 1], Qt::CaseInsensitive) == 0)
                continue;
            ViewMessaggio({QStringLiteral("Formato file xls non valido."),
                           QStringLiteral("Il nome dei campi non corrisponde al formato tabella."),
                           QStringLiteral("Nome tabella: ") + Tabella, QStringLiteral("Nome campo: ") + Nomi[c - 1],
                           QStringLiteral("Posizione campo: ") + QString::number(c),
                           QStringLiteral("Numero foglio: ") + QString::number(f)});
            return false;
        }
        if (ColonneInPiu(Libro, Tabella, f))
            return false;
    }
    return true;
}

// Possessi links tax codes to properties and Proprieta holds the properties. The user picks tax
// codes from the first, and for those left unticked the rows are deleted from both tables, so a
// later export finds what remains. Nome is the caller's name for the error report.
bool FiltroProprieta(TTrascoDati& Dati, const QString& Possessi, const QString& Proprieta, const QString& Nome) {
    TTabellaVirtualeAperta Scelta;
    TQueryAperta Q;
    // Clears both progress lines on the way out and hands back the result, so that every exit can
    // be written as return Fine(...).
    auto Fine = [&Dati](bool Esito) {
        Dati.ImpostaPannello(0, {});
        Dati.ImpostaPannello(1, {});
        Dati.ElaboraMessaggi();
        return Esito;
    };
    try {
        // A missing table counts as failure, and in the property run this also stops the exports
        // that follow.
        if (!UniDB->EsisteTabella(Possessi, false))
            return Fine(false);
        // The distinct clause gives one row for each tax code, however many properties it has.
        Q = TQueryAperta(EseguiQuery(QStringLiteral("select distinct CodiceFiscale from ") + Possessi +
                                     QStringLiteral(" order by codicefiscale asc")));
        if (!Q)
            return Fine(false);
        Scelta = TTabellaVirtualeAperta(
            ViewSelectForm(QStringLiteral("Nome tabella: ") + Possessi.toUpper(), {}, {}, {}, Q, {}, false));
        // The selection now lives in Scelta, so the query on Possessi is closed before rows are
        // deleted from that table.
        Q.Chiudi();
        if (!Scelta)
            return Fine(false);
        Dati.ImpostaPannello(0, QStringLiteral("Filtro terreni in corso..."));
        // The filter is switched off so that the count and the loop take in the whole selection
        // table, including rows a filter would hide; an unticked code that went unseen would keep
        // its records.
        Scelta->SetFiltered(false);
        const int n = Scelta->RecordCount();
        int i = 0;
        for (Scelta->First(); !Scelta->Eof(); Scelta->Next()) {
            ++i;
            // Ticked codes stay, and the loop body below deals with the others. The counter i has
            // already advanced, so the progress counts codes examined, not codes deleted.
            if (Scelta->FieldByName(QLatin1String(CampoSelezione))->AsBoolean())
                continue;
            const QString Codice = Scelta->FieldByName(CodiceFiscale)->AsString();
            // The tax code comes from the data: it reaches the statement only as a bound value.
            TQueryAperta Immobili(EseguiQuery(QStringLiteral("select codicefiscale, codimmobile from ") + Possessi +
                                              QStringLiteral(" where codicefiscale = ") + Letterale(Codice) +
                                              QStringLiteral(" order by codimmobile asc")));
            if (!Immobili)
                return Fine(false);
            // The properties go before the ownership rows, because those rows are the source of
            // the property codes: deleted first, they would leave nothing to tell which properties
            // to remove.
            for (Immobili->First(); !Immobili->Eof(); Immobili->Next()) {
                const QVariant Codimmobile = Immobili->FieldByName(QStringLiteral("codimmobile"))->Valore();
                Dati.ImpostaPannello(1, QString::number(i) + QStringLiteral(" di ") + QString::number(n) +
                                            QStringLiteral(" (") + Codimmobile.toString() + QLatin1Char(')'));
                Dati.ElaboraMessaggi();
                if (!EliminaRecords(Proprieta, QStringLiteral("codimmobile"), Codimmobile))
                    return Fine(false);
            }
            // The cursor reads from Possessi, so it is closed before the rows of that same table
            // are deleted.
            Immobili.Chiudi();
            if (!EliminaRecords(Possessi, QStringLiteral("codicefiscale"), Codice))
                return Fine(false);
        }
        return Fine(true);
    } catch (...) {
        SegnalaEccezione(Nome);
        return Fine(false);
    }
}

// Exports the tables in order; false at the first that fails or after "Interrompi".
bool EsportaTabelle(TTrascoDati& Dati, const QStringList& Tabelle, const QString& Separatore) {
    // The flag is tested again after each table, because a stop asked for after the last test
    // point of a table would otherwise go unnoticed. A table skipped because its file is in use
    // answers true and does not end the loop.
    for (const QString& t : Tabelle)
        if (!EsportaTabellaTrascoDVToFile(Dati, t, Separatore) || Dati.Interrompi)
            return false;
    return true;
}

// A run: the porting files of every run go first, then the run's own steps.
bool Run(const QString& Nome, const std::function<bool()>& Passi) {
    // The deletion is inside the try as well, so that an exception there is reported under the
    // run's name and turned into false.
    try {
        EliminaFileEsportazione();
        return Passi();
    } catch (...) {
        SegnalaEccezione(Nome);
        return false;
    }
}

} // namespace

// The order and widths here are the record format itself: inserting, moving or resizing an entry
// shifts every later column of the converted line and changes the header expected in the workbook.
// The list is built at the first call and shared afterwards, so the returned reference stays
// valid.
const QList<TCampoOmnAna>& CampiOmnAna() {
    static const QList<TCampoOmnAna> Campi = [] {
        const QList<QPair<const char*, int>> Colonne{
            {"Filler1", 3},           {"CodiceFiscale", 16},     {"Subcodice", 1},          {"CodiceDitta", 12},
            {"PartitaIva", 11},       {"TipoSoggetto", 1},       {"Statistico1", 3},        {"Statistico2", 3},
            {"Statistico3", 3},       {"PosizioneArchivio", 10}, {"RagioneSociale", 60},    {"DenominaSociale", 60},
            {"StatoEstero", 25},      {"CodiceStato", 3},        {"IdentificativoEstero", 20}, {"Email", 50},
            {"Cognome", 20},          {"Nome", 20},              {"Sesso", 1},              {"DataNascita", 8},
            {"CodComNascita", 4},     {"ComuneNascita", 28},     {"ProvNascita", 2},        {"DataVarResidenza", 8},
            {"Cittadinanza", 3},      {"CodComResidenza", 4},    {"ComuneResidenza", 28},   {"CapResidenza", 5},
            {"ProvResidenza", 2},     {"IndirizzoResidenza", 30}, {"PrefTelefono1", 4},     {"Telefono1", 11},
            {"PrefTelefono2", 4},     {"Telefono2", 11},         {"PrefFax", 4},            {"Fax", 11},
            {"Telex", 22},            {"CategoriaIVS", 1},       {"PosizioneSSN", 20},      {"CodiceAziendaINPS", 13},
            {"Qualifica", 2},         {"StatoCivile", 1},        {"CodiceFiscaleConiuge", 16}, {"CognomeNomeConiuge", 30},
            {"DataLimCap", 8},        {"StatoMinore", 1},        {"CodiceSedeINPS", 4},     {"DescriSedeINPS", 40},
            {"SL_CodCom", 4},         {"SL_Comune", 28},         {"SL_Provincia", 2},       {"SL_Indirizzo", 30},
            {"SL_Cap", 5},            {"SL_PrefTelefono1", 4},   {"SL_Telefono1", 11},      {"SL_PrefTelefono2", 4},
            {"SL_Telefono2", 11},     {"SL_PrefFax", 4},         {"SL_Fax", 11},            {"SL_Telex", 22},
            {"DF_CodCom", 4},         {"DF_Comune", 28},         {"DF_Provincia", 2},       {"DF_Indirizzo", 30},
            {"DF_Cap", 5},            {"DF_PrefTelefono1", 4},   {"DF_Telefono1", 11},      {"DF_PrefTelefono2", 4},
            {"DF_Telefono2", 11},     {"DF_PrefFax", 4},         {"DF_Fax", 11},            {"DF_Telex", 22},
            {"IC_CodCom", 4},         {"IC_Comune", 28},         {"IC_Provincia", 2},       {"IC_Indirizzo", 30},
            {"IC_Cap", 5},            {"IC_PrefTelefono1", 4},   {"IC_Telefono1", 11},      {"IC_PrefTelefono2", 4},
            {"IC_Telefono2", 11},     {"IC_PrefFax", 4},         {"IC_Fax", 11},            {"IC_Chiedere", 30},
            {"Note1", 76},            {"Note2", 76},             {"Note3", 76},             {"Note4", 76},
            {"TipoDitta", 1},         {"CodiceRegione", 2},      {"DataVarDatiAnagra", 8},  {"CessataAttivita", 1},
            {"CodiceISO", 2},         {"PI_Estero", 12}};
        QList<TCampoOmnAna> l;
        // Positions count from 1 and grow by the widths: Filler1 takes 1 to 3, CodiceFiscale
        // starts at 4 and Subcodice at 20. The last column, PI_Estero, starts at 1382, which makes
        // a line of 1393 characters before its line end.
        int Posizione = 1;
        for (const auto& [Nome, Larghezza] : Colonne) {
            l.append({QString::fromLatin1(Nome), Posizione, Larghezza});
            Posizione += Larghezza;
        }
        return l;
    }();
    return Campi;
}

// The names drive the deletion of the porting files, so a table left out of this list keeps its
// old file when a run starts. The export runs pass the separator themselves, so a change to one
// here must be repeated there.
const QList<TTabellaPorting>& TabellePorting() {
    static const QList<TTabellaPorting> Tabelle{
        {QStringLiteral("#OMN_ANA"), {}},  {QStringLiteral("#OMN_DATI"), {}}, {QStringLiteral("#OMN_SEDE"), {}},
        {QStringLiteral("#OMN_ATTI"), {}}, {QStringLiteral("#OMN_SOCI"), {}}, {QStringLiteral("#OMN_PART"), {}},
        {QStringLiteral("#OMN_DASO"), {}}, {QStringLiteral("#VER_ANA"), {}},  {QStringLiteral("#VER_CRE"), {}},
        {QStringLiteral("#TER"), QStringLiteral(";")},    {QStringLiteral("#POSTER"), QStringLiteral(";")},
        {QStringLiteral("#FAB"), QStringLiteral(";")},    {QStringLiteral("#POSFAB"), QStringLiteral(";")}};
    return Tabelle;
}

// For "#OMN_ANA" the result is omn-ana in the porting folder, without extension. The name is
// normalised here too, so callers may pass it in any letter case, with or without the leading #.
QString NomeFileTrasco(const QString& NomeTabella) {
    QString Nome = Minuscolo(NomeTabella);
    while (Nome.startsWith(QLatin1Char('#')))
        Nome.remove(0, 1);
    Nome.replace(QLatin1Char('_'), QLatin1Char('-'));
    // Only the name is lower case: the folder is a path of this system, where case matters.
    return QDir(PrgConf.Dirs.Porting).filePath(Nome);
}

QString NomeFileXlsTrasco(const QString& NomeTabella) {
    return NomeFileTrasco(NomeTabella) + QStringLiteral(".xlsx");
}

// Builds one line without touching any file. With values "AB" and "C", widths 3 and 0 and
// separator ";", it gives "AB ;C;" plus the line end: the separator also follows the last value.
// At the first value that cannot be written it returns with NonAmmessa set and no text.
TRigaTrasco CostruisciRigaTrasco(const QStringList& Valori, const QList<int>& Larghezze, const QString& Separatore) {
    TRigaTrasco r;
    QString Riga;
    for (qsizetype i = 0; i < Valori.size(); ++i) {
        QString v = Valori[i];
        // The test comes before the cut, so a line break or separator is refused even in the part
        // beyond the width. With an empty separator it must be skipped, because every string
        // contains the empty one.
        if (v.contains(QLatin1Char('\r')) || v.contains(QLatin1Char('\n')) ||
            (!Separatore.isEmpty() && v.contains(Separatore))) {
            r.NonAmmessa = int(i);
            return r;
        }
        // Zero means a column of free width, written as it is; a column without an entry in
        // Larghezze is treated the same way.
        const int w = i < Larghezze.size() ? Larghezze[i] : 0;
        if (w > 0) {
            if (v.size() > w) {
                v.truncate(w);
                r.Troncate << int(i);
            }
            // leftJustified fills with blanks up to the width and does not shorten a longer text,
            // which is why the cut is made above.
            Riga += v.leftJustified(w, QLatin1Char(' '));
        } else {
            Riga += v;
        }
        Riga += Separatore;
    }
    // The widths are applied to the Unicode text, before it is encoded. The line end is written
    // out as CR and LF because the file is opened without text mode, so Qt adds none.
    r.Testo = CodificaCp1252(Riga) + "\r\n";
    return r;
}

void EliminaFileEsportazione() {
    // The results are ignored: a file may well be missing, and one that resists deletion is met
    // again by LiberaFile when its table is exported. Workbooks are not touched, since these names
    // have no extension.
    for (const TTabellaPorting& t : TabellePorting())
        QFile::remove(NomeFileTrasco(t.Nome));
}

// False means a failure or a stop, and in both cases no new file is left, while the previous one
// has already been deleted.
bool EsportaTabellaTrascoDVToFile(TTrascoDati& Dati, const QString& NomeTabella, const QString& Separatore) {
    const QString Tabella = Minuscolo(NomeTabella);
    const QString NomeFile = NomeFileTrasco(Tabella);
    auto Fine = [&Dati](bool Esito) {
        Dati.ImpostaPannello(1, {});
        return Esito;
    };
    try {
        // A file the user left to the program that holds it is skipped: the run goes on.
        if (const TLiberaFile l = LiberaFile(NomeFile); l != TLiberaFile::Libero)
            return l == TLiberaFile::InUso;
        const QString InCorso = QStringLiteral("Esportazione ") + Tabella + QStringLiteral(" in corso...");
        Dati.ImpostaPannello(1, InCorso);
        Dati.ElaboraMessaggi();
        TQueryAperta Q;
        QList<int> Larghezze;
        QStringList Nomi;
        // A table that does not exist gives an empty file.
        if (UniDB->EsisteTabella(Tabella, false)) {
            Q = TQueryAperta(EseguiQuery(QStringLiteral("select * from ") + Tabella));
            if (!Q)
                return Fine(false);
            for (const TDefCampo& d : Q->DefinizioniCampi()) {
                // String fields take their declared size as the fixed width. The others get 0 and
                // are written at the length of their text.
                Larghezze << (d.Tipo == tdStringa ? d.Size : 0);
                Nomi << d.Nome;
            }
        }
        TFileTrasco File(Tabella, NomeFile, NomeFile, Larghezze, Nomi, Separatore);
        if (Q) {
            const int n = Q->RecordCount();
            QStringList Valori;
            int i = 0;
            for (Q->First(); !Q->Eof(); Q->Next()) {
                ++i;
                // Returning here destroys File without Conferma, so the rows written so far are
                // discarded.
                if (Interrotto(Dati, i, [&]() -> QString { return InCorso + QString::number(i) + QStringLiteral(" di ") + QString::number(n); }))
                    return Fine(false);
                Valori.clear();
                // Values are taken in the order of the field definitions, the same order in which
                // Larghezze and Nomi were filled.
                for (int c = 0; c < Nomi.size(); ++c)
                    Valori << Q->ValoreCorrente(c).toString();
                if (!File.Scrivi(i, Valori))
                    return Fine(false);
            }
        }
        Dati.ImpostaPannello(1, QStringLiteral("Esportazione ") + Tabella + QStringLiteral(" completata"));
        Dati.ElaboraMessaggi();
        // The progress line is cleared before Conferma, which may open the message about cut
        // values. If the commit raises, the handler below still turns the outcome into false.
        Fine(true);
        File.Conferma();
        return true;
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("EsportaTabellaTrascoDVToFile"),
                                  {QStringLiteral("Nome tabella: ") + Tabella, QStringLiteral("Nome file: ") + NomeFile});
        return Fine(false);
    }
}

bool EsportaTabellaTrascoDVToExcel(TTrascoDati& Dati, const QString& NomeTabella, int RecordPerFoglio) {
    const QString Tabella = Minuscolo(NomeTabella);
    const QString NomeFile = NomeFileXlsTrasco(Tabella);
    // libxlsxwriter writes the file when the workbook closes: it is written under this name and
    // renamed only when whole, so a stopped export saves nothing.
    const QString Provvisorio = NomeFile + QStringLiteral(".parziale");
    lxw_workbook* Libro = nullptr;
    // The workbook is closed first because closing is what writes the file: removed earlier, the
    // provisional file would appear again. The exchange empties the pointer, so a workbook already
    // closed and freed is not closed a second time.
    auto Fine = [&](bool Esito) {
        if (Libro)
            workbook_close(std::exchange(Libro, nullptr));
        if (!Esito)
            QFile::remove(Provvisorio);
        Dati.ImpostaPannello(1, {});
        Dati.ElaboraMessaggi();
        return Esito;
    };
    try {
        // Unlike the text export, a file still in use ends the work here with false. Nothing has
        // been created yet, so Fine is not needed.
        if (LiberaFile(NomeFile) != TLiberaFile::Libero)
            return false;
        const QString InCorso = QStringLiteral("Esportazione ") + Tabella + QStringLiteral(" in corso...");
        Dati.ImpostaPannello(1, InCorso);
        Dati.ElaboraMessaggi();
        // Here a missing table is told and counts as failure, while the text export writes an
        // empty file for it.
        if (!UniDB->EsisteTabella(Tabella, false)) {
            ViewMessaggio({QStringLiteral("Tabella non trovata: ") + Tabella});
            return Fine(false);
        }
        TQueryAperta Q(EseguiQuery(QStringLiteral("select * from ") + Tabella +
                                   QStringLiteral(" order by codicefiscale asc")));
        if (!Q)
            return Fine(false);
        QStringList Nomi;
        // Stays at -1 when the table has no DataNascita; the loops below start at 1, so no column
        // is then treated as a date.
        int ColonnaData = -1;
        for (const TDefCampo& d : Q->DefinizioniCampi()) {
            if (d.Nome.compare(DataNascita, Qt::CaseInsensitive) == 0)
                ColonnaData = int(Nomi.size());
            Nomi << NomeLayout(d.Nome);
        }
        QFile::remove(Provvisorio);
        const QByteArray Cartella = QFile::encodeName(QDir::tempPath());
        // Rows go straight to disk: a registry of 100,000 records never sits whole in memory.
        lxw_workbook_options Opzioni{};
        // In this mode libxlsxwriter flushes a row once a later one is begun, so cells must be
        // written in ascending row order. The header is therefore written as soon as a sheet is
        // added, before its records.
        Opzioni.constant_memory = LXW_TRUE;
        Opzioni.tmpdir = const_cast<char*>(Cartella.constData());
        Libro = workbook_new_opt(QFile::encodeName(Provvisorio).constData(), &Opzioni);
        if (!Libro)
            RaiseEccezione(QStringLiteral("Impossibile creare la cartella di lavoro."));
        lxw_worksheet* Foglio = nullptr;
        // Foglio is captured by reference, so after NuovoFoglio the same function writes to the
        // new sheet. Empty values create no cell.
        auto Scrivi = [&Foglio](int Riga, int Colonna, const QString& Testo) {
            if (Testo.isEmpty())
                return;
            // Values are written as text cells, so a postcode such as 00100 keeps its leading
            // zeros. The row and column count from 0, which is why the error message adds 1.
            const lxw_error e = worksheet_write_string(Foglio, lxw_row_t(Riga), lxw_col_t(Colonna),
                                                       Testo.toUtf8().constData(), nullptr);
            if (e != LXW_NO_ERROR)
                RaiseEccezione(QStringLiteral("Riga ") + QString::number(Riga + 1) + QStringLiteral(", colonna ") +
                               QString::number(Colonna + 1) + QStringLiteral(": ") +
                               QString::fromUtf8(lxw_strerror(e)));
        };
        auto NuovoFoglio = [&] {
            Foglio = workbook_add_worksheet(Libro, nullptr);
            if (!Foglio)
                RaiseEccezione(QStringLiteral("Impossibile aggiungere un foglio."));
            // The table's first column is left out, so field c goes to sheet column c - 1, in the
            // header and in the records alike. The import counts on this shift.
            for (int c = 1; c < Nomi.size(); ++c)
                Scrivi(0, c - 1, Nomi[c]);
        };
        NuovoFoglio();
        const int n = Q->RecordCount();
        int Riga = 1;
        int i = 0;
        for (Q->First(); !Q->Eof(); Q->Next()) {
            ++i;
            // With RecordPerFoglio at 3, records 1 and 2 go on the first sheet, record 3 opens the
            // second and record 6 the third. Zero or a negative value keeps everything on one
            // sheet, and the test for it also prevents a division by zero.
            if (RecordPerFoglio > 0 && i % RecordPerFoglio == 0) {
                Dati.ElaboraMessaggi();
                if (Dati.Interrompi)
                    return Fine(false);
                NuovoFoglio();
                Riga = 1;
            }
            if (Interrotto(Dati, i, [&]() -> QString { return InCorso + QString::number(i) + QStringLiteral(" di ") + QString::number(n); }))
                return Fine(false);
            for (int c = 1; c < Nomi.size(); ++c) {
                QString v = Q->ValoreCorrente(c).toString();
                // A stored yyyymmdd value such as 19901231 is turned into a date before it is
                // written. A blank one holds no date to convert and goes through as it is.
                if (c == ColonnaData && !v.trimmed().isEmpty())
                    v = NormalizzaData(YYYYMMDDToDate(v));
                Scrivi(Riga, c - 1, v);
            }
            ++Riga;
        }
        Q.Chiudi();
        Dati.ImpostaPannello(1, QStringLiteral("Creazione file ") + NomeFile + QStringLiteral(" in corso..."));
        Dati.ElaboraMessaggi();
        // This is where the file is completed, so the error is checked here. The pointer is
        // emptied before the check, so that Fine, reached through the handler, does not close the
        // freed workbook again.
        const lxw_error e = workbook_close(std::exchange(Libro, nullptr));
        if (e != LXW_NO_ERROR)
            RaiseEccezione(QString::fromUtf8(lxw_strerror(e)));
        // QFile::rename does not overwrite an existing file; the way was cleared by LiberaFile at
        // the start. If it fails, the handler ends in Fine(false), which removes the provisional
        // file.
        if (!QFile::rename(Provvisorio, NomeFile))
            RaiseEccezione(QStringLiteral("Impossibile rinominare ") + Provvisorio);
        Dati.ImpostaPannello(1, QStringLiteral("Esportazione ") + Tabella + QStringLiteral(" completata"));
        return Fine(true);
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("EsportaTabellaTrascoDVToExcel"),
                                  {QStringLiteral("Nome tabella: ") + Tabella, QStringLiteral("Nome file: ") + NomeFile});
        return Fine(false);
    }
}

bool ExcelToTrascoDV(TTrascoDati& Dati, const QString& NomeTabella) {
    const QString Tabella = Minuscolo(NomeTabella);
    const QString NomeFile = NomeFileTrasco(Tabella);
    auto Fine = [&Dati](bool Esito) {
        Dati.ImpostaPannello(1, {});
        Dati.ElaboraMessaggi();
        return Esito;
    };
    try {
        const QString NomeLibro = LibroDaConvertire(Tabella);
        if (NomeLibro.isEmpty()) {
            ViewMessaggio({QStringLiteral("File non trovato."), NomeFileXlsTrasco(Tabella)});
            return false;
        }
        // The old text file is deleted before the workbook is tested, so giving up on a workbook
        // in use leaves no text file behind.
        if (LiberaFile(NomeFile) != TLiberaFile::Libero || VerificaFileInUso(NomeLibro))
            return false;
        Dati.ImpostaPannello(1, QStringLiteral("Conversione ") + NomeLibro + QStringLiteral(" in corso..."));
        Dati.ElaboraMessaggi();
        // Read row by row: a registry of 100,000 records never sits whole in memory.
        TRigheXLS Libro(NomeLibro);
        int Totale = 0;
        if (!VerificaIntestazioni(Libro, Tabella, Totale))
            return Fine(false);
        QList<int> Larghezze;
        QStringList Nomi;
        for (const TCampoOmnAna& c : CampiOmnAna()) {
            Larghezze << c.Larghezza;
            Nomi << c.Nome;
        }
        // DataNascita is the twentieth layout name, so its index is 19. Its sheet column, counted
        // from 1 and without Filler1, is 19 as well, so the index can be compared directly with c
        // below.
        const int ColonnaData = int(Nomi.indexOf(DataNascita));
        TFileTrasco File(Tabella, NomeFile, NomeLibro, Larghezze, Nomi, {});
        QStringList Valori;
        int j = 0;
        const int m = Libro.GetSheetCount();
        for (int k = 1; k <= m; ++k) {
            // The header check has moved the reader through the sheets, so each one is selected
            // again before its rows are read.
            Libro.SetActiveSheet(k);
            while (Libro.ProssimaRiga()) {
                const int r = Libro.Riga();
                // Row 1, the names, was checked above.
                if (r == 1)
                    continue;
                // j runs across all the sheets and serves the progress, while r is the row within
                // the current sheet, the number shown to the user when a value is refused.
                ++j;
                if (Interrotto(Dati, j, [&]() -> QString {
                        return QStringLiteral("Conversione ") + Tabella + QStringLiteral("Pagina: ") + QString::number(k) +
                               QStringLiteral(" di ") + QString::number(m) + QStringLiteral(" - ") + QString::number(j) +
                               QStringLiteral(" di ") + QString::number(Totale) + QStringLiteral(" in corso... - ");
                    }))
                    return Fine(false);
                // The test is repeated on the data rows because the header check looked at the
                // column count when just the first row had been read.
                if (ColonneInPiu(Libro, Tabella, k))
                    return Fine(false);
                // A row without a tax code is skipped silently, even if other cells are filled. It
                // has already been counted in j.
                if (Libro.ReadText(1).isEmpty())
                    continue;
                // The empty first value stands for Filler1, which the sheet lacks, and is padded
                // to three blanks. Without it every value would be written with the width of the
                // column before its own.
                Valori = {QString()};
                for (int c = 1; c < Nomi.size(); ++c) {
                    const QString v = Libro.ReadText(c);
                    Valori << (c == ColonnaData ? DataDaFoglio(Libro, c, v) : v);
                }
                if (!File.Scrivi(r, Valori))
                    return Fine(false);
            }
        }
        Dati.ImpostaPannello(1, QStringLiteral("Conversione ") + Tabella + QStringLiteral(" completata"));
        Dati.ElaboraMessaggi();
        // The progress is closed before Conferma for the same reason as in the table export: a
        // message may follow.
        Fine(true);
        File.Conferma();
        return true;
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("ExcelToTrascoDV"),
                                  {QStringLiteral("Nome tabella: ") + Tabella, QStringLiteral("Nome file: ") + NomeFile});
        return Fine(false);
    }
}

bool FiltroTerreni(TTrascoDati& Dati) {
    return FiltroProprieta(Dati, QStringLiteral("#POSTER"), QStringLiteral("#TER"), QStringLiteral("FiltroTerreni"));
}

bool FiltroImmobili(TTrascoDati& Dati) {
    return FiltroProprieta(Dati, QStringLiteral("#POSFAB"), QStringLiteral("#FAB"), QStringLiteral("FiltroImmobili"));
}

// With no separator the columns are told apart by their fixed widths alone. The run stops at the
// first table that fails, and the files already completed stay.
bool EsportaTrascoAnagraficaDVToFile(TTrascoDati& Dati) {
    return Run(QStringLiteral("EsportaTrascoAnagraficaDVToFile"), [&Dati] {
        return EsportaTabelle(Dati,
                              {QStringLiteral("#OMN_ANA"), QStringLiteral("#OMN_DATI"), QStringLiteral("#OMN_SEDE"),
                               QStringLiteral("#OMN_ATTI"), QStringLiteral("#OMN_SOCI"), QStringLiteral("#OMN_PART"),
                               QStringLiteral("#OMN_DASO")},
                              {});
    });
}

bool EsportaTrascoF24DVToFile(TTrascoDati& Dati) {
    return Run(QStringLiteral("EsportaTrascoF24DVToFile"), [&Dati] {
        return EsportaTabelle(Dati, {QStringLiteral("#VER_ANA"), QStringLiteral("#VER_CRE")}, {});
    });
}

// The order matters: a filter deletes rows from the tables, so it must finish before they are
// exported. Giving up at the second selection ends the run with the files of #TER and #POSTER
// already written. Capturing Separatore by reference is valid because Run calls the steps before
// it returns.
bool EsportaTrascoImmobiliDVToFile(TTrascoDati& Dati) {
    const QString Separatore = QStringLiteral(";");
    return Run(QStringLiteral("EsportaTrascoImmobiliDVToFile"), [&] {
        return FiltroTerreni(Dati) &&
               EsportaTabelle(Dati, {QStringLiteral("#TER"), QStringLiteral("#POSTER")}, Separatore) &&
               FiltroImmobili(Dati) &&
               EsportaTabelle(Dati, {QStringLiteral("#FAB"), QStringLiteral("#POSFAB")}, Separatore);
    });
}

// Does not go through Run, so the existing text files stay in place. A stop asked for at the very
// end still gives false, although the workbook has by then been saved.
bool EsportaTrascoAnagraficaDVToExcel(TTrascoDati& Dati) {
    try {
        return EsportaTabellaTrascoDVToExcel(Dati, QStringLiteral("#OMN_ANA")) && !Dati.Interrompi;
    } catch (...) {
        SegnalaEccezione(QStringLiteral("EsportaTrascoAnagraficaDVToExcel"));
        return false;
    }
}

// Run is not used here either: of the porting files, just the one for #OMN_ANA is replaced.
bool ExcelToAnagraficaGestionaleDV(TTrascoDati& Dati) {
    try {
        return ExcelToTrascoDV(Dati, QStringLiteral("#OMN_ANA")) && !Dati.Interrompi;
    } catch (...) {
        SegnalaEccezione(QStringLiteral("ExcelToAnagraficaGestionaleDV"));
        return false;
    }
}
