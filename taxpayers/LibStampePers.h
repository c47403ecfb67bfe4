#pragma once

// Custom prints: chosen fields of chosen sections of chosen taxpayers laid out in one grid,
// vertical (a row per field) or horizontal (a row per section row), each value formatted by its
// field's input type, then written to a workbook or another document format. The grid is a plain
// model of cells; the wizard shows it.

#include "taxpayers/LibManutenzioneElementi.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

enum TAllineamento { alSinistra, alDestra, alCentro };

struct TTestoFormattato {
    QString Testo;
    TAllineamento Allineamento = alSinistra;
};

// The display text of a raw value (decimal comma, dates dd/mm/yyyy) by its field's input type.
TTestoFormattato FormattaStringa(int TipoInput, const QString& Testo);

struct TCella {
    QString Testo;
    bool Grassetto = false;
    TAllineamento Allineamento = alSinistra;
};

// Row 0 holds the captions; the column count is the widest row's.
struct TGriglia {
    QList<QList<TCella>> Righe;
    int Colonne = 0;
    // Sets a cell, widening the row and the grid as needed.
    void Scrivi(int Riga, int Colonna, const TCella& Cella);
};

class TStampePers {
public:
    // The database layer has its own TCampo (a dataset's field): these live inside the prints.
    class TQuadro;

    // One selectable field: a column of the section's table.
    struct TCampo {
        TQuadro* Quadro = nullptr;
        bool Checked = false;
        QString NomeCampo;
        QString DescrCampo;
    };

    // One selectable section; it owns its fields.
    class TQuadro {
    public:
        TQuadro(int IdRes, QString DescrQuadro) : IdRes(IdRes), DescrQuadro(std::move(DescrQuadro)) {}
        TQuadro(const TQuadro&) = delete;
        TQuadro& operator=(const TQuadro&) = delete;

        int IdRes;
        QString DescrQuadro;
        bool Checked = false;
        std::vector<std::unique_ptr<TCampo>> ListaCampi;
    };

    // The taxpayers' list (the selection table's columns of ListaNomeCampi, key1 first), the
    // sections of IdRes 3 to 99 that are defined, and their fields. False, with the lists empty,
    // when the taxpayers cannot be read (a column name that may not reach SQL is named).
    bool LoadDichiaranti();

    // Ticks every taxpayer; every section with all its fields; every field of a section.
    void SelDeselDich(bool Valore);
    void SelDeselQuadri(bool Valore);
    static void SelDeselCampi(TQuadro& Quadro, bool Valore);

    // The grid of the ticked taxpayers, sections and fields; a stop leaves the rows written.
    TGriglia ViewEsportaVert(const TAvanzamentoElementi& Avanzamento = {});
    TGriglia ViewEsportaHorz(const TAvanzamentoElementi& Avanzamento = {});

    // "Excel": the grid as the documents folder's "Export.xlsx", opened when written. False when
    // nothing was written (reported) or the export was stopped.
    static bool ButtonExcelClick(const TGriglia& Griglia, const TAvanzamentoElementi& Avanzamento = {});
    // "Personalizzata": the grid in the format of the file's extension (xlsx, odt, html, xml, pdf,
    // txt); rtf and dbf are not available. The data formats hold the rows without captions; the
    // documents (odt, html, pdf) have the title and the captions as the table's heading. Says
    // where the file went, or why nothing was written (false).
    static bool EsportaGriglia(const TGriglia& Griglia, const QString& NomeFile);

    // The taxpayers' list: column names and captions, the rows' values, the ticks.
    QStringList Colonne, Didascalie;
    QList<QStringList> Righe;
    QList<bool> Selezionati;
    std::vector<std::unique_ptr<TQuadro>> Quadri;

private:
    TGriglia CostruisciGriglia(bool Orizzontale, const TAvanzamentoElementi& Avanzamento);
};

// The wizard "Stampe personalizzate" (command 19906). False: every way out is a cancel.
bool ApriStampePersForm();
