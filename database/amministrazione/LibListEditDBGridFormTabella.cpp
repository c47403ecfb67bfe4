// The table maintenance window's commands on one table.

#include "database/amministrazione/LibEditDbGridForm.h"
#include "database/amministrazione/LibListEditDBGridForm.h"
#include "database/amministrazione/LibListEditDBGridFormComandi.h"
#include "database/amministrazione/LibServiziAmministrazione.h"
#include "database/backup/LibXMLTabelle.h"
#include "database/sessione/LibDBNomiCampi.h"
#include "database/sessione/LibDBValori.h"
#include "database/tabelle/LibDBTipiCampo.h"
#include "framework/LibEccezioni.h"
#include "framework/LibFileXLS.h"
#include "framework/LibMsgMemoForm.h"
#include "framework/LibUtilsFile.h"
#include "framework/LibUtilsMessaggi.h"

#include <QFileInfo>

namespace {

// A workbook's header rows stop at this column; its data rows do not.
constexpr int MassimoColonneIntestazione = 254;
// Import and workbook export both refresh their progress line at this interval, so a run of fewer
// than 50 rows shows no intermediate count.
constexpr int PassoAvanzamento = 50;

// A type without a description still gets a visible text, so the structure listing, the field
// picker and the workbook's second row never show a blank type.
QString TestoTipo(TTipoCampo Tipo) {
    const QString t = TestoTipoCampo(Tipo);
    return t.isEmpty() ? QStringLiteral("Tipo campo non trovato?") : t;
}

// Only mrYes counts as consent; any other result refuses the command.
bool Conferma(const QStringList& Righe) {
    return ViewQueryMessaggioRighe(Righe, {}, mtConfirmation, {mbYes, mbNo}, mbNo) == mrYes;
}

} // namespace

// The table name is joined into the SQL text because an identifier cannot be passed as a query
// parameter, so it goes through NomeTabellaValido first. The name as received serves only as the
// title and in the error report.
void VisualizzaTabella(const QString& NomeTabella) {
    try {
        QString Scelta;
        ServiziAmministrazione().ViewDBGridFormBySQL(
            QStringLiteral("select * from ") + NomeTabellaValido(NomeTabella), NomeTabella, {}, Scelta);
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("Visualizza"),
                                  {QStringLiteral("Nome tabella: ") + NomeTabella});
    }
}

void ModificaTabella(const QString& NomeTabella) {
    ViewEditDBGridForm(NomeTabella, {}, -1, NomeTabella);
}

bool SvuotaTabellaSelezionata(const QString& NomeTabella) {
    // The || keeps the order: SvuotaTabella runs only after a yes. A refusal and a failed emptying
    // both return false, so the caller cannot tell them apart.
    if (!Conferma(
            {QStringLiteral("Attenzione: la tabella ") + NomeTabella + QStringLiteral(" verrà svuotata"),
             QStringLiteral("Procedere con l'operazione?")}) ||
        !SvuotaTabella(NomeTabella, 0))
        return false;
    MessaggioCompletato(QStringLiteral("Svuota tabella"), {QStringLiteral("Nome tabella: ") + NomeTabella});
    return true;
}

bool EliminaTabellaSelezionata(const QString& NomeTabella) {
    // UniDB is tested before it is used, and only after the user has agreed. A refusal, a null
    // UniDB and a failed deletion all give the same false.
    if (!Conferma(
            {QStringLiteral("Attenzione: la tabella ") + NomeTabella + QStringLiteral(" verrà cancellata"),
             QStringLiteral("Procedere con l'operazione?")}) ||
        !UniDB || !UniDB->EliminaTabella(NomeTabella))
        return false;
    MessaggioCompletato(QStringLiteral("Elimina tabella"), {QStringLiteral("Nome tabella: ") + NomeTabella});
    return true;
}

void RicreaIndiceTabella(const QString& NomeTabella) {
    if (CreaIndice(NomeTabella))
        MessaggioCompletato(QStringLiteral("Ricrea indice"),
                            {QStringLiteral("Nome tabella: ") + NomeTabella});
}

void RebuildIndiceTabella(const QString& NomeTabella) {
    if (RebuildIndice(NomeTabella))
        MessaggioCompletato(QStringLiteral("Rebuild indice"),
                            {QStringLiteral("Nome tabella: ") + NomeTabella});
}

// Builds a text table by padding each part to a fixed width: 8 + 30 + 20 + 8 = 66 characters.
// Padding does not cut, so a 35-character name pushes its type and size five places to the right
// of the other rows. The columns line up only in a fixed-pitch font.
QStringList RigheStrutturaTabella(const QString& NomeTabella) {
    const auto Riga = [](const QString& Indice, const QString& Nome, const QString& Tipo, const QString& Size,
                         bool SizeADestra) -> QString {
        return Indice.leftJustified(8) + Nome.leftJustified(30) + Tipo.leftJustified(20) +
               (SizeADestra ? Size.rightJustified(8) : Size.leftJustified(8));
    };
    // The heading and the blank line under it are present even when the table has no fields, so
    // callers get at least two lines.
    QStringList Righe{Riga(QStringLiteral("Indice"), QStringLiteral("Nome"), QStringLiteral("Tipo"),
                           QStringLiteral("Size"), false),
                      QString()};
    const TListaCampiDef Campi = GetListaCampiTabella(NomeTabella);
    for (int i = 0; i < Campi.size(); ++i)
        Righe << Riga(QString::number(i + 1), Campi[i].Nome, TestoTipo(Campi[i].Tipo),
                      QString::number(Campi[i].Size), true);
    return Righe;
}

void VisualizzaStrutturaTabella(const QString& NomeTabella) {
    try {
        // RigheStrutturaTabella does not check the name itself, so the check is made here, inside
        // the try that reports its failure.
        ViewMsgMemo(RigheStrutturaTabella(NomeTabellaValido(NomeTabella)),
                    QStringLiteral("Struttura tabella"), true);
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("Visualizza struttura tabella"),
                                  {QStringLiteral("Nome tabella: ") + NomeTabella});
    }
}

// Exports either the whole table straight from its name or a hand-picked set of records, which
// goes through two virtual tables: one to tick in, one holding just the ticked rows.
void EsportaTabellaInXML(const QString& NomeTabella) {
    try {
        // The result is not used: the call matters for the exception it raises on a bad name,
        // before the name reaches the SQL text below.
        NomeTabellaValido(NomeTabella);
        const QString File = SceltaFileEsportazione(NomeTabella, QStringLiteral(".xml"));
        if (File.isEmpty())
            return;
        const int Modo =
            ViewQueryMessaggio(QStringLiteral("Seleziona la modalità di esportazione"), {}, mtConfirmation,
                               {mbYes, mbNo, mbCancel}, mbYes,
                               {QStringLiteral("Tutti i records"), QStringLiteral("Seleziona i records"),
                                QStringLiteral("Annulla")});
        // Stays false when the user cancels, so the command then ends without a completion
        // message.
        bool Scritto = false;
        if (Modo == mrYes) {
            // The wait notice lives only inside this branch and is gone before the completion
            // message appears. The other branch has none, because the user is busy choosing
            // records there.
            TAttesaComando Attesa(QStringLiteral("Esportazione tabella in formato xml"));
            Attesa.Riga(2, QStringLiteral("Nome tabella: ") + NomeTabella);
            Attesa.Riga(3, QStringLiteral("Destinazione: ") + File);
            Scritto = TabellaToXML(NomeTabella, File, true);
        } else if (Modo == mrNo) {
            const TQueryAperta Tabella(EseguiQuery(QStringLiteral(" select * from ") + NomeTabella));
            if (!Tabella)
                return;
            const TTabellaVirtualeAperta Scelta(
                SelezionaRecord(QStringLiteral("Nome tabella: ") + NomeTabella, Tabella));
            if (!Scelta)
                return;
            // Made from the query's own fields rather than from Scelta, so the file follows the
            // table's structure and not that of the picking table.
            const TTabellaVirtualeAperta Righe(CreaTabellaVirtualeDaDataSet(Tabella, true));
            if (!Righe)
                return;
            // If nothing is ticked the loop adds no row, yet DataSetToXML is still called on
            // Righe.
            for (Scelta->First(); !Scelta->Eof(); Scelta->Next())
                if (RecordSelezionato(Scelta)) {
                    // The appended copy stays pending until Post, which has to come before the
                    // next one is started.
                    AccodaCopiaRecord(Scelta, Righe);
                    Righe->Post();
                }
            Scritto = DataSetToXML(Righe, File, true);
        }
        if (Scritto)
            MessaggioCompletato(
                QStringLiteral("Esportazione tabella in formato XML"),
                {QStringLiteral("Nome tabella: ") + NomeTabella, QStringLiteral("Destinazione: ") + File});
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("Esporta in XML"),
                                  {QStringLiteral("Nome tabella: ") + NomeTabella});
    }
}

// Loads the file into memory, lets the user tick records, then writes them one at a time into the
// table. True means that the loop was reached and finished or stopped by the user, not that every
// record went in; the final message gives the number imported. Stopping halfway does not undo the
// records already posted.
bool ImportaTabellaDaXML(const QString& NomeTabella) {
    // Declared outside the try so that the handler can name the file; it is still empty if the
    // failure came before the choice.
    QString File;
    try {
        NomeTabellaValido(NomeTabella);
        File = SceltaFileXML();
        if (File.isEmpty())
            return false;
        // Yes means replace and No means append, so No does not refuse here. Only Cancel, or any
        // other result, leaves the table alone.
        const int Modo = ViewQueryMessaggioRighe(
            {QStringLiteral(
                 "Premendo \"Si\" i records già presenti nella tabella di destinazione verranno sostituiti "
                 "dai records presenti in XML."),
             QString(), QStringLiteral("Premendo \"No\" tutti i records presenti in XML,"),
             QStringLiteral("verranno accodati alla tabella di destinazione."), QString(),
             QStringLiteral("Procedere con l'operazione?")},
            {}, mtConfirmation, {mbYes, mbNo, mbCancel}, mbCancel);
        if (Modo != mrYes && Modo != mrNo)
            return false;
        const TTabellaVirtualeAperta Righe(XMLToTabellaVirtuale(File));
        if (!Righe)
            return false;
        const TTabellaVirtualeAperta Scelta(SelezionaRecord(QStringLiteral("Nome tabella: ") + File, Righe));
        if (!Scelta)
            return false;
        // Opened only after the records have been ticked, so the table is not held while the user
        // is choosing.
        const TTabellaAperta Tabella(LockTabella(NomeTabella));
        if (!Tabella)
            return false;
        // Replacing finds the table's row by its keys, without regard to case.
        QStringList Chiavi{CampoKey1};
        // The second key joins the match only when both sides have it. If the file lacks it, rows
        // are matched on CampoKey1 alone.
        if (Tabella->FindField(CampoKey2) && Scelta->FindField(CampoKey2))
            Chiavi << CampoKey2;
        // Taken from the loaded file rather than from the picking table. When replacing, a record
        // whose first field is blank is skipped.
        const QString PrimoCampo = Righe->Fields(0)->FieldName();
        TAttesaComando Attesa(QStringLiteral("Importazione tabella in formato xml"));
        // Counts every record offered, ticked or not, as Posizione does. With 120 records and 3
        // ticked, progress shows 50 and 100 out of 120, and the closing line shows 3 out of 120 if
        // all three go in.
        const int Totale = Scelta->RecordCount();
        int Posizione = 0;
        int Importati = 0;
        for (Scelta->First(); !Scelta->Eof(); Scelta->Next()) {
            if (++Posizione % PassoAvanzamento == 0)
                Attesa.Riga(2, TestoElemento(Posizione, Totale));
            if (!RecordSelezionato(Scelta))
                continue;
            // Applies to replacing only: when appending, a record with a blank first field is
            // still written. Skipped records raise no message and are not counted.
            if (Modo == mrYes && Scelta->FieldByName(PrimoCampo)->AsString().trimmed().isEmpty())
                continue;
            try {
                QVariantList Valori;
                // A key missing from the source yields a null value instead of being left out,
                // because Locate pairs Valori with Chiavi by position.
                for (const QString& Chiave : Chiavi)
                    Valori << (Scelta->FindField(Chiave) ? Scelta->FieldByName(Chiave)->Value() : QVariant());
                // Locate comes last since it needs CampoKey1 on both sides. When it finds a row,
                // the table stands on it and Edit opens that one; a record without a match is
                // appended even in replace mode.
                if (Modo == mrYes && Scelta->FindField(CampoKey1) && Tabella->FindField(CampoKey1) &&
                    Tabella->Locate(Chiavi, Valori, true))
                    Tabella->Edit();
                else
                    Tabella->Append();
                CopiaValoriRecord(Scelta, Tabella);
                Tabella->Post();
                ++Importati;
            } catch (...) {
                // Drops the half-written edit or append so that the next record starts from a
                // clean state. Unless the user then answers yes, the import goes on with the
                // following record; Importati is raised only after Post, so the failed one is not
                // counted.
                Tabella->Cancel();
                SegnalaEccezioneParametri(
                    QStringLiteral("ImportaXML"),
                    {QStringLiteral("Aggiungi record"), QStringLiteral("Nome file xml: ") + File});
                if (ViewQueryMessaggioStr(QStringLiteral("Annullare l'operazione di importazione?"), {},
                                          mtConfirmation, {mbYes, mbNo}, mbNo) == mrYes)
                    break;
            }
        }
        Attesa.Riga(2, TestoElemento(Importati, Totale));
        MessaggioCompletato(QStringLiteral("Importazione tabella in formato xml"),
                            {QStringLiteral("Nome tabella: ") + NomeTabella,
                             QStringLiteral("Nome file xml: ") + File,
                             QStringLiteral("Record importati: ") + QString::number(Importati)});
        return true;
    } catch (...) {
        SegnalaEccezioneParametri(
            QStringLiteral("ImportaXML"),
            {QStringLiteral("Nome tabella: ") + NomeTabella, QStringLiteral("Nome file xml: ") + File});
        return false;
    }
}

// The new table takes its name from the file, and both checks on that name come before the file is
// loaded, so a refusal costs no waiting.
bool CreaTabellaDaXML() {
    QString File;
    try {
        File = SceltaFileXML();
        if (File.isEmpty())
            return false;
        // Only the last suffix is dropped: "clienti.xml" gives "clienti", while "clienti.2.xml"
        // gives "clienti.2", which then has to pass the name check.
        const QString NomeTabella = QFileInfo(File).completeBaseName();
        // A leading # is refused even if the identifier check lets it through.
        if (!NomeIdentificatoreValido(NomeTabella) || NomeTabella.startsWith(u'#')) {
            ViewMessaggio({QStringLiteral("Impossibile creare una nuova tabella."),
                           QStringLiteral("Nome tabella non valido"),
                           QStringLiteral("Nome tabella: ") + NomeTabella,
                           QStringLiteral("Nome file xml: ") + File},
                          {}, mtInformation);
            return false;
        }
        if (UniDB->EsisteTabella(NomeTabella, false)) {
            ViewMessaggio({QStringLiteral("Impossibile creare una nuova tabella."),
                           QStringLiteral("Tabella già esistente"),
                           QStringLiteral("Nome tabella: ") + NomeTabella,
                           QStringLiteral("Nome file xml: ") + File},
                          {}, mtInformation);
            return false;
        }
        TAttesaComando Attesa(QStringLiteral("Crea nuova tabella da file in formato xml"));
        Attesa.Riga(2, QStringLiteral("Nome file xml: ") + File);
        Attesa.Riga(3, QStringLiteral("Caricamento file xml in corso..."));
        const TTabellaVirtualeAperta Righe(XMLToTabellaVirtuale(File));
        if (!Righe)
            return false;
        Attesa.Riga(3, QStringLiteral("Copia dati in corso..."));
        // This copy comes before CreaIndice because the index needs the table to be there. If it
        // fails, the function returns false without building the index or showing the completion
        // message.
        if (!CopiaDataSetInTabella(Righe, NomeTabella, batCopy))
            return false;
        Attesa.Riga(3, QStringLiteral("Creazione indice in corso..."));
        CreaIndice(NomeTabella);
        Attesa.Riga(3, QStringLiteral("Operazione completata"));
        MessaggioCompletato(QStringLiteral("Importazione nuova tabella in formato xml."),
                            {QString(), QStringLiteral("Nome tabella: ") + NomeTabella,
                             QStringLiteral("Nome file xml: ") + File});
        return true;
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("Crea nuova tabella da XML"),
                                  {QStringLiteral("Nome file xml: ") + File});
        return false;
    }
}

void EsportaStrutturaTabellaInXML(const QString& NomeTabella) {
    try {
        NomeTabellaValido(NomeTabella);
        const QString File = SceltaFileEsportazione(NomeTabella, QStringLiteral(".xml"));
        if (File.isEmpty())
            return;
        TAttesaComando Attesa(QStringLiteral("Esportazione struttura tabella in formato xml in corso..."));
        Attesa.Riga(2, QStringLiteral("Nome tabella: ") + NomeTabella);
        Attesa.Riga(3, QStringLiteral("Destinazione: ") + File);
        const TTabellaVirtualeAperta Struttura(CreaTabellaVirtualeDaTabella(NomeTabella, true));
        // The null test comes first because DataSetToXML would otherwise be handed no data. Either
        // failure ends the command without the completion message.
        if (!Struttura || !DataSetToXML(Struttura, File, true))
            return;
        MessaggioCompletato(
            QStringLiteral("Esportazione struttura tabella in formato XML"),
            {QStringLiteral("Nome tabella: ") + NomeTabella, QStringLiteral("Destinazione: ") + File});
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("Esporta struttura tabella in xml"),
                                  {QStringLiteral("Nome tabella: ") + NomeTabella});
    }
}

// Lists the fields in a small virtual table, lets the user tick some, then passes the chosen names
// to EsportaStrutturaTabella. The destination is asked for last, so giving up at the ticking step
// never opens the file dialog.
void EsportaStrutturaTabellaInExcel(const QString& NomeTabella, bool ConDati) {
    try {
        NomeTabellaValido(NomeTabella);
        const TListaCampiDef Campi = GetListaCampiTabella(NomeTabella);
        // The name column is 30 characters wide or as wide as the longest field name: a
        // 42-character name makes it 42, so every name fits and comes back whole as a field name.
        int Lunghezza = 30;
        for (const TCampoDef& c : Campi)
            Lunghezza = qMax(Lunghezza, int(c.Nome.size()));
        const QString NomeCampo = QStringLiteral("nome_campo");
        TListaCampiDef Colonne;
        TUniDB::AggiungiCampoListaCampi(Colonne, NomeCampo, tcText, Lunghezza);
        TUniDB::AggiungiCampoListaCampi(Colonne, QStringLiteral("tipo_campo"), tcText, 30);
        const TTabellaVirtualeAperta Elenco(CreaTabellaVirtuale(Colonne));
        if (!Elenco)
            return;
        // Positions 0 and 1 depend on the order in which the two columns were added to Colonne
        // above.
        for (const TCampoDef& c : Campi) {
            Elenco->Append();
            Elenco->Fields(0)->SetValue(c.Nome);
            Elenco->Fields(1)->SetValue(TestoTipo(c.Tipo));
            Elenco->Post();
        }
        const TTabellaVirtualeAperta Scelta(
            SelezionaRecord(QStringLiteral("Nome tabella: ") + NomeTabella, Elenco));
        if (!Scelta)
            return;
        // Ticked names are collected first, then missing keys are put in front. CampoKey2 is
        // handled before CampoKey1, so CampoKey1 ends up first: a lone "Nome" in a table with both
        // keys becomes CampoKey1, CampoKey2, "Nome". A key already ticked keeps its place and is
        // not repeated, whatever its case.
        QStringList Nomi;
        for (Scelta->First(); !Scelta->Eof(); Scelta->Next())
            if (RecordSelezionato(Scelta))
                Nomi << Scelta->FieldByName(NomeCampo)->AsString();
        // The keys lead, whether ticked or not.
        for (const QLatin1String Chiave : {CampoKey2, CampoKey1})
            if (TUniDB::EsisteCampo(Campi, {Chiave}) && !Nomi.contains(Chiave, Qt::CaseInsensitive))
                Nomi.prepend(Chiave);
        const QString File = SceltaFileEsportazione(NomeTabella, QStringLiteral(".xlsx"));
        if (File.isEmpty())
            return;
        if (EsportaStrutturaTabella(NomeTabella, File, ConDati, Nomi) &&
            ViewQueryMessaggioStr(QStringLiteral("Aprire il file: ") + File + u'?', {}, mtConfirmation,
                                  {mbYes, mbNo}, mbYes) == mrYes)
            ApriDocumentoSalvato(File);
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("EsportaStrutturaTabella"),
                                  {QStringLiteral("Nome tabella: ") + NomeTabella});
    }
}

// Writes names in row 1, types in row 2 and, if ConDati is set, the records from row 3 on. Errors
// are reported here and turned into false, so the caller offers to open the file only when it has
// been saved.
bool EsportaStrutturaTabella(const QString& NomeTabella, const QString& NomeFile, bool ConDati,
                             const QStringList& NomeCampi) {
    try {
        NomeTabellaValido(NomeTabella);
        // The old file is deleted before anything is read, so a later failure leaves no file at
        // that path. If it cannot be deleted, for instance because another program holds it open,
        // the export stops here.
        if (QFileInfo::exists(NomeFile) && !QFile::remove(NomeFile))
            RaiseEccezione(QStringLiteral("Impossibile eliminare il file: ") + NomeFile);
        TAttesaComando Attesa(QStringLiteral("Esportazione dati in formato Microsoft Excel in corso..."));
        Attesa.Riga(2, QStringLiteral("Nome tabella: ") + NomeTabella);
        Attesa.Riga(3, QStringLiteral("Nome file XLS: ") + NomeFile);
        TFileXLS Libro;
        int Colonna = 0;
        for (const TCampoDef& c : GetListaCampiTabella(NomeTabella)) {
            // Colonna counts the headings written, not the fields examined: ten chosen fields at
            // the end of a 300-field table all get their headings.
            if (Colonna >= MassimoColonneIntestazione)
                break;
            if (!NomeCampi.contains(c.Nome, Qt::CaseInsensitive))
                continue;
            ++Colonna;
            Libro.WriteText(1, Colonna, c.Nome);
            Libro.WriteText(2, Colonna, TestoTipo(c.Tipo));
        }
        // An empty field list would produce a select with no columns, so in that case only the
        // header stage runs.
        if (ConDati && !NomeCampi.isEmpty()) {
            // The names are joined into the SQL text as they are, so each one is checked and a
            // single bad name stops the export before the query runs.
            for (const QString& Nome : NomeCampi)
                if (!NomeIdentificatoreValido(Nome))
                    RaiseEccezione(QStringLiteral("Nome campo non valido: ") + Nome);
            const TQueryAperta Righe(EseguiQuery(QStringLiteral("select ") + NomeCampi.join(u',') +
                                                 QStringLiteral(" from ") + NomeTabella));
            if (!Righe)
                return false;
            const int Totale = Righe->RecordCount();
            // Starts on the last header row and is raised before each record, so the first record
            // lands in row 3 and Riga - 2 is the record's number: at row 52 the progress shows 50.
            int Riga = 2;
            for (Righe->First(); !Righe->Eof(); Righe->Next()) {
                ++Riga;
                // Columns follow the order of NomeCampi in the select, counted from 0 in the query
                // and from 1 in the sheet. Every value is written as text.
                for (int c = 0; c < Righe->FieldCount(); ++c)
                    Libro.WriteText(Riga, c + 1, Righe->Fields(c)->AsString());
                if ((Riga - 2) % PassoAvanzamento == 0)
                    Attesa.Riga(4, TestoElemento(Riga - 2, Totale));
            }
            // Brings the count to its end when the total is not a multiple of 50: with 120 records
            // the loop stops showing at 100.
            Attesa.Riga(4, TestoElemento(Totale, Totale));
        }
        Attesa.Riga(5, QStringLiteral("Creazione file XLS in corso..."));
        // The workbook is saved only here, once all rows are in; a failure raises and so reaches
        // the same report as the others.
        if (!Libro.Save(NomeFile))
            RaiseEccezione(QStringLiteral("Impossibile creare il file: ") + NomeFile);
        return true;
    } catch (...) {
        SegnalaEccezioneParametri(
            QStringLiteral("EsportaStrutturaTabella"),
            {QStringLiteral("Nome tabella: ") + NomeTabella, QStringLiteral("Nome file XLS: ") + NomeFile});
        return false;
    }
}
