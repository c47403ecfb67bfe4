#pragma once

// The page "Porting gestionale" without any widget: the registry of subjects of the management
// product, kept in its Firebird archives, carried into the installation product. The user names
// the archives' server and data folder, loads the company archives, ticks some and exports their
// subjects into #OMN_ANA and its workbook for review (the subjects without a usable tax code go to
// a PDF report instead); the reviewed workbook is then converted and imported by the porting
// utility.
//
// Every routine works on the porting window's state (TTrascoDati: the running operation, the
// "Interrompi" flag, the status texts) and on the page's own state (TPortingGestionale); the
// window copies what they hold onto its widgets and back. Questions and the folder picker go
// through the answerer.

#include "imports/LibTrascoDati.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class TVirtualTable;

// One row of the archive list.
struct TArchivioGestionale {
    bool Selezione = false; // column "Selezione": unticked when loaded
    QString Codice;         // "Codice": the company's code (empty for a file found in a folder)
    QString Azienda;        // "Azienda": the company's name (the file name for a file found)
    QString Modulo;         // "Modulo": the management product's module
    QString Archivio;       // "Archivio": the archive file, relative to the data folder
    QString Elaborate;      // "Elaborate": "Anagrafiche: n" after an export
};

// The state of the page.
struct TPortingGestionale {
    // "Nome server:": the archives' Firebird server ("Localhost": the embedded engine).
    QString NomeServer;
    // "Percorso dati:": the folder of the archives, with a trailing "/", or empty.
    QString PercorsoDati;
    QList<TArchivioGestionale> Archivi;
    // The focused row of the archive list, -1 for none.
    int ArchivioCorrente = -1;
    // The caption over the page ("LabelInfoPortingGestionale").
    QString LabelInfo = QStringLiteral("Porting gestionale");
    // The bar of "Carica archivi", "Seleziona tutto", "Deseleziona tutti" and the export buttons
    // is enabled; cleared while an export or an import runs.
    bool SelezioneAbilitata = true;
    // The list takes edits of its cells; cleared while an export runs.
    bool SelezioneCelle = true;
    // The report lines of the export running ("Report"): the rejected subjects.
    QStringList Report;
    // The report file the last export wrote; empty when it had no rejects.
    QString FileReport;
};

// The management product's settings in the user's registry file: the server name (value
// "NomeServer") and the data folder (value "Dati").
inline constexpr const char* ChiaveConfigurazioneGestionale = "\\Software\\Db Soft Informatica Srl\\NewEra\\1.0\\Configurazione";
inline constexpr const char* ChiavePercorsiGestionale = "\\Software\\Db Soft Informatica Srl\\NewEra\\1.0\\Percorsi";

// The values the page shows when the window opens: the registry's server ("Localhost" for an empty
// value or "LocalServer") and data folder.
void InizializzaPortingGestionale(TPortingGestionale& Stato);

// "Nome server:" buttons: 0 "Modifica nome server" asks the name (OK with a text sets it), 1 "Carica
// nome server preimpostato" loads the registry's. A name holding control characters is refused
// with a message naming it; while an operation runs, "Attendere completamento operazioni".
void EditServerGestionalePropertiesButtonClick(TTrascoDati& Dati, TPortingGestionale& Stato, int Pulsante);
// Typing in "Nome server:": the text becomes the value at once.
void EditServerGestionalePropertiesChange(TPortingGestionale& Stato, const QString& Testo);
// "Percorso dati:" buttons: 0 "Seleziona percorso dati" (the folder picker), 1 "Carica percorso dati
// preimpostato" (the registry's); then "Carica archivi" runs. Refused while an operation runs.
void EditArchiviGestionalePropertiesButtonClick(TTrascoDati& Dati, TPortingGestionale& Stato, int Pulsante);
// Typing in "Percorso dati:": the text becomes the value at once.
void EditArchiviGestionalePropertiesChange(TPortingGestionale& Stato, const QString& Testo);

// "Carica archivi": the companies of "DatiComuni.gdb" (table ditte) or, when it is not usable, the
// company archives among the ".gdb" files of a folder the user picks (which becomes the data
// folder). "Totale aziende: n" in panel 0.
void ButtonCaricaArchiviGestionaleClick(TTrascoDati& Dati, TPortingGestionale& Stato);

// "Seleziona tutto" (true) and "Deseleziona tutti" (false).
void SelDeselArchivi(TPortingGestionale& Stato, bool Valore);

// "Avvia esportazione": the ticked archives' subjects into #OMN_ANA and its workbook omn-ana.xlsx
// in the porting folder; rejects in Dirs.Porting + "ReportGestionale_<yyyymmddhhnnss>.pdf", opened
// by the desktop when the export was not stopped. #OMN_ANA exists only while it runs.
void ButtonAvviaEsportazioneClick(TTrascoDati& Dati, TPortingGestionale& Stato);

// Reads the archive of the focused row into Tabella (the layout of #OMN_ANA) and writes
// "Anagrafiche: n" in its column "Elaborate"; the rejects go to Stato.Report.
void ElaboraAzienda(TTrascoDati& Dati, TPortingGestionale& Stato, TVirtualTable* Tabella);
// The two readers of the archive connected (ArchivioFirebird) for the focused row: the rows read
// are added to Totale.
void ElaboraAziendaAnagraficaSocieta(TTrascoDati& Dati, TPortingGestionale& Stato, TVirtualTable* Tabella, int& Totale);
void ElaboraAziendaAnagrafica(TTrascoDati& Dati, TPortingGestionale& Stato, TVirtualTable* Tabella, int& Totale);

// "Visualizza file di esportazione": opens the workbook with the desktop, whether it exists or not.
void ButtonViewFileXlsClick();

// "Avvia importazione": converts the reviewed workbook into the text file omn-ana and runs the
// utility's registry import on the installation folder, holding "Lock_Trasco_Dati".
void ButtonAvviaImportazioneClick(TTrascoDati& Dati, TPortingGestionale& Stato);

// The mapping of one source row, without any archive: the reader, and the row's value of a column
// (Data: the column is a date, wanted as yyyymmdd or empty text).
enum class TLettoreGestionale { AnagraficaSocieta, Anagrafica };
using TValoreSorgente = std::function<QString(const QString& NomeCampo, bool Data)>;
struct TSoggettoGestionale {
    // The tax code after the completion is 16 or 11 ASCII letters and digits.
    bool Portabile = false;
    // The #OMN_ANA columns set: index in CampiOmnAna() and value, cut to the column's width.
    QList<QPair<int, QString>> Colonne;
    // The report lines of a rejected subject.
    QStringList Report;
    // The value set for a column (layout name), empty when not set.
    QString Colonna(const QString& Nome) const;
};
TSoggettoGestionale MappaSoggettoGestionale(TLettoreGestionale Lettore, const TValoreSorgente& Valore);
