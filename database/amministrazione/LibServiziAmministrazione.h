#pragma once

// What the database administration windows ask of the layers above the database: the mask
// engine's grids, the shell's backup and import-folder loader, and the taxpayer subsystem's
// repair windows. Each layer puts its routines in when it starts; until it does, each service
// says that it is not available and gives a neutral result.

#include <QString>
#include <functional>

class TDataSet;
class TVirtualTable;

struct TServiziAmministrazione {
    // Mask engine: the browse grid over an open dataset, which the caller keeps and closes.
    std::function<void(TDataSet* DataSet, const QString& Caption)> ViewDBGridForm;
    // Mask engine: the browse grid over a read query (the program's text); true when the user
    // chose a row, with its value of CampoChiave in Scelta.
    std::function<bool(const QString& SQL, const QString& Caption, const QString& CampoChiave,
                       QString& Scelta)>
        ViewDBGridFormBySQL;
    // Mask engine: the multi-select grid; an in-memory copy of the rows with the Boolean column
    // "camposelezione" (closed by the caller with UnlockTabella), or nullptr when cancelled.
    std::function<TVirtualTable*(const QString& Caption, TDataSet* DataSet)> ViewSelectForm;
    // Mask engine: the text search on one field of an open dataset; the found row stays current.
    std::function<void(TDataSet* DataSet, const QString& NomeCampo, const QString& Descrizione)>
        ViewFindDBForm;
    // Shell: the server backup (mode 1: asked for by the user); true when it was made.
    std::function<bool(int Modo)> EseguiBackupGiornaliero;
    // Shell: the XML table files of the import folder loaded into their tables.
    std::function<void()> AggiornaTabelleDaImportaDati;
    // Taxpayers: the repair windows over every table ("Controllo elementi" without its question,
    // "Cancella elementi", the tax code's deletion, replacement and duplication) and the porting
    // of the spreadsheet files of a folder.
    std::function<void(bool Chiedi)> ControlloElementi;
    std::function<void()> CancellaElementi;
    std::function<void()> DeleteCodFiscForm;
    std::function<void()> RenameDichForm;
    std::function<void()> CloneDichForm;
    std::function<void(const QString& Cartella)> ImportazioneDaTelematico;
};

// The services in use; every member is set (to its "non disponibile" form until replaced).
TServiziAmministrazione& ServiziAmministrazione();
// Puts back the "non disponibile" forms (tests and shutdown).
void RipristinaServiziAmministrazione();
