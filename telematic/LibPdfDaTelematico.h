#pragma once

// The ministerial model printed from the supply records. Writing a return in the print target
// leaves per-taxpayer scratch files in the work folder (PrgConf.Dirs.Temp), named by the tax code
// and one letter, found ignoring case: "B" holds record B as it would be sent (1900 bytes), "C" one
// line per detail item, "module|CODE1234value|" (a long value goes on in lines whose value starts
// with "+"). A layout ".DPD" (an ini: one section per printed field) says, for each field of a
// base PDF page, where its value comes from and how it is printed; each call fills and saves one
// page.

#include <QString>
#include <array>

// The number of the last page of the print run; the model print sets it before its first page.
extern int ContatorePagine;

// How one field of a layout is filled: a section of the ".DPD".
struct TConfronto {
    int Tipo = 0; // kind 3: 0 prints "X", other prints the value
    std::array<QString, 20> Valore;
    std::array<QString, 20> NomeCampoPdf;
};
struct TFilpdf {
    QString Nome;       // the item's code, or the name of a computed value
    int TipoRecord = 0; // 0 item by code, 1 positions of a record, 2 computed value
    int TipoCampo = 0;  // 0 to 7: how the value is printed
    QString PosTipo;    // the scratch file's extension
    int PosStart = 0;
    int PosLen = 0;
    QString NomeCampoPdf;
    QString Filtro;
    TConfronto Confronto;
    int Spazi = 0;
    // The "Test" key: set, a printed value does not make the page count as filled.
    QString NonTestareSeCompilato;
};

// Empties the 26 scratch files "A" to "Z" of CodFisc: every spelling of each name deleted, the
// upper-case one created again empty.
void EliminaFilediComodo(const QString& CodFisc);
// The highest module number among the item lines of the scratch file; 0 without the file.
int MaxModello(const QString& CodFisc, const QString& Estensione);
// The value of item Codice of module Modulo: its pieces in file order; empty when missing.
QString LeggiID(const QString& CodFisc, const QString& Estensione, const QString& Codice, int Modulo);
// Lunghezza characters from position Inizio (from 1) of the record in the scratch file, trailing
// blanks removed; empty without the file or beyond its end.
QString LeggiPosizionale(const QString& CodFisc, const QString& Estensione, int Inizio, int Lunghezza);
// The computed values: "CF"/"CF2".."CF10" the tax code, "NMOD".."NMOD10" the module in two
// digits, "COGNOMEIVA" the surname and first name of record B; else empty.
QString FiltroCostruzione(const QString& CodFisc, const QString& Nome, int Modulo);
QString TogliZeriIniziali(const QString& Testo);
// The filters of the layouts change nothing.
QString ApplicaFiltro(const QString& Filtro, const QString& Valore);

// The model file Nome (with its extension) in the work folder as the file tables hold it now, fetched
// again when the stored copy changed; its path. Raises "File non trovato... " when it is nowhere.
QString FileModelloAggiornato(const QString& Nome);

// Fills one page of base ModelloPdf following the layout Layout (names without extension) for
// module Modulo of CodFisc, and saves it into the document NomeUscita as page ContatorePagine+1.
// A page where nothing counted is saved apart and its number is used again. A failure (layout or
// page missing, a layout without sections) is reported, and no page is added.
void GeneraPdfDaTelematico(const QString& CodFisc, const QString& Layout, const QString& ModelloPdf,
                           const QString& NomeUscita, const QString& Produttore, int Modulo);
