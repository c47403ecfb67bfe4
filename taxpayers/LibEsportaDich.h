#pragma once

// Export of chosen returns to XML table files: one "<year><model>@<table>.xml" per table of this
// year holding rows of the chosen taxpayers, plus the registry cards of them and of the persons
// their returns name. The import of returns reads such a folder back. The object holds no
// widget: the window shows its list and passes the ticked codes; progress and the stop request
// go through callbacks.

#include "database/sessione/LibDBValori.h"
#include "taxpayers/LibManutenzioneElementi.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

class TEsportazioneDichiaranti {
public:
    struct TDichiarante {
        QString Codice, Cognome, Nome;
    };
    enum TEsito { edNulla, edCompletata, edInterrotta, edFallita };

    // The files' prefix: "2025" + the model's code + "@".
    static QString PrefissoFile();

    // The taxpayers of the selection table whose real code has a registry card, by surname; the
    // others are listed in Mancanti and shown in the memo window. False when a table cannot be
    // read (reported).
    bool LoadDichiaranti();
    // "Esporta": checks the folder, exports Codici (the ticked keys), saves the folder setting and
    // writes the trace row whatever the outcome. The closing text is shown when the export ran.
    TEsito ButtonEsportaClick(const QStringList& Codici, const TAvanzamentoElementi& Avanzamento);

    QList<TDichiarante> Dichiaranti;
    QStringList Mancanti;
    // Catalogue tables left out because their name may not reach SQL, from the last export.
    QStringList TabelleScartate;

private:
    TEsito Esporta(const QString& Cartella, const QStringList& Codici, const TAvanzamentoElementi& Avanzamento);
    bool TabellaDaEsportare(const QString& Tabella, const TListaCampiDef& Campi) const;
    QString NomeTabellaAU, NomeTabellaAUAltro;
    // The office's own tables among the general ones, never a return's (lower case).
    QSet<QString> TabelleUfficio;
};

// The general tables that hold each return's own rows (its notes, its itemized lists): an export
// writes them with the return and the import of returns takes them back. The other general tables
// (intermediaries, banks, images, the telematic registers, the trace) are the office's own.
QStringList TabelleGeneraliDellaDichiarazione();

// The registry codes an export gathers, each once whatever its case, in the order met.
struct TCodiciAU {
    QStringList Codici;
    void Aggiungi(const QString& Codice);

private:
    QSet<QString> Visti;
};

// The columns of a table (of columns Campi) that may name a registry code: its text columns of 11
// to 20 characters, key1 and newstatus aside.
QStringList ColonneCodiciAU(const TListaCampiDef& Campi);
// The registry codes the dataset's current row names in Colonne: the values that are a valid tax
// code or VAT number, added to Codici.
void GetCodFiscAU(TDataSet& Riga, const QStringList& Colonne, TCodiciAU& Codici);
// The chosen returns' rows (those in "#esporta_dich") of a table of columns Campi written to its
// file in Cartella, the registry codes they name gathered in Codici in the same read; no rows, no
// file. False when the rows cannot be read or the file written (reported).
bool EsportaTabella(const QString& Tabella, const TListaCampiDef& Campi, const QString& Cartella, TCodiciAU& Codici);
// The registry cards of the gathered codes (in "#esporta_au"), main and other data.
bool GoEsportaAU(const QString& NomeTabellaAU, const QString& Cartella);
bool GoEsportaAUAltro(const QString& NomeTabellaAUAltro, const QString& Cartella);

// The window "Esportazione dichiaranti" (command 9406). True once it has been shown.
bool Esportazione();
