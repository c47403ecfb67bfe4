#pragma once

// The PDF engine of the program's prints: base pages are loaded, written on, stamped, saved and
// merged. It keeps the calling conventions the print routines were written for (documents and
// pages selected by number, a current font, size, alignment and colour, named file lists) over
// qpdf. What is drawn goes into a content stream appended to each page, the page's own content
// kept apart in a q/Q pair so that its graphics state cannot leak into ours; form fields stay.
//
// Measures are points. With SetOrigin(1) positions are taken from the top-left corner of the page
// (the only origin the prints use), with 0 from the bottom-left one. Texts are written in the
// standard fonts with the Windows-1252 encoding: a character outside it becomes '?'.

#include <QString>
#include <QStringList>

#include <map>
#include <memory>

class TiPelkQuickPDF {
public:
    TiPelkQuickPDF();
    ~TiPelkQuickPDF();
    TiPelkQuickPDF(const TiPelkQuickPDF&) = delete;
    TiPelkQuickPDF& operator=(const TiPelkQuickPDF&) = delete;

    // Loads the file as a new document, which becomes the selected one; its id, 0 when the file
    // cannot be read as a PDF (the reason in UltimoErrore()).
    int LoadFromFile(const QString& NomeFile, const QString& Password);
    // A new document of one blank A4 page, which becomes the selected one with that page: its id,
    // 0 on failure.
    int NewDocument();
    bool SelectDocument(int Id);
    int SelectedDocument() const { return FDocumentoScelto; }
    // Forgets the document; the selection moves to none.
    bool RemoveDocument(int Id);
    // Writes the selected document with what was drawn on it: 1 on success, 0 otherwise. The file
    // appears whole or not at all.
    int SaveToFile(const QString& NomeFile);

    int PageCount() const;
    // 1-based; false outside the document.
    bool SelectPage(int Pagina);
    double PageWidth() const;
    double PageHeight() const;
    // Appends a blank page the size of the last page (A4 when the document has none) and selects
    // it: its number, 0 on failure.
    int NewPage();
    // Sets an entry of the selected document's information ("Author", "Subject", "Keywords", ...);
    // false when there is no document.
    bool SetInformation(const QString& Chiave, const QString& Valore);

    void SetOrigin(int Origine) { FOrigineAlta = Origine == 1; }
    void SetMeasurementUnits(int) {} // points only

    // Standard fonts: 0 Courier, 1 Courier Bold, 2 Courier Bold Oblique, 3 Courier Oblique,
    // 4 Helvetica. The id of the added font, 0 for another number.
    int AddStandardFont(int NumeroStandard);
    bool SelectFont(int Id);
    int SelectedFont() const { return FFontScelto; }
    void SetTextSize(double Punti) { FDimensione = Punti; }
    double GetTextSize() const { return FDimensione; }
    // 0 left, 1 centred, 2 right.
    void SetTextAlign(int Allineamento) { FAllineamento = Allineamento; }
    // 0 fill, 1 outline.
    void SetTextMode(int Modo) { FModoTesto = Modo; }
    void SetTextColor(double Rosso, double Verde, double Blu);
    void SetLineColor(double Rosso, double Verde, double Blu);

    // In the current font and size.
    double GetTextWidth(const QString& Testo) const;
    // Ascender to descender of the current font at the current size.
    double GetTextHeight() const;

    // The text with its baseline at (Left, Top).
    bool DrawText(double Left, double Top, const QString& Testo);
    // The text turned counter-clockwise by Angolo degrees about its baseline's start.
    bool DrawRotatedText(double Left, double Top, double Angolo, const QString& Testo);
    // The text in the box, aligned as SetTextAlign says, broken into lines at blanks where it is
    // wider; Opzioni 0 puts the first line at the top, 1 centres the lines, 2 puts them at the
    // bottom.
    bool DrawTextBox(double Left, double Top, double Width, double Height, const QString& Testo, int Opzioni);
    // As DrawTextBox on one line, the size reduced as far as the text needs to fit its box.
    bool FitTextBox(double Left, double Top, double Width, double Height, const QString& Testo, int Opzioni);
    // The box's outline (Opzioni 0) or the box filled (1).
    bool DrawBox(double Left, double Top, double Width, double Height, int Opzioni);

    // Terminal form fields of the selected document, 1-based.
    int FormFieldCount() const;
    QString GetFormFieldTitle(int Indice) const;
    bool SetFormFieldChildTitle(int Indice, const QString& Titolo);
    // A borderless text field on the selected page; its index, 0 on failure.
    int NewFormField(const QString& Titolo, double Left, double Top, double Width, double Height);

    // Named file lists, and their merge into one file (1 on success): every page of every file in
    // list order, form fields kept; what the pages have alike (a base page's fonts, resources and
    // content) is written once and shared.
    void ClearFileList(const QString& Lista);
    int AddToFileList(const QString& Lista, const QString& NomeFile);
    int FileListCount(const QString& Lista) const;
    QString FileListItem(const QString& Lista, int Indice) const; // 1-based
    int MergeFileListFast(const QString& Lista, const QString& NomeFileOutput);

    // What went wrong in the last call that failed.
    QString UltimoErrore() const { return FUltimoErrore; }

private:
    struct TDocumento;
    TDocumento* Documento() const;
    bool PaginaPronta() const;
    // PDF coordinates of a point given in the caller's origin.
    double XPdf(double Left) const;
    double YPdf(double Top) const;
    // The selected page's drawing, to append to; the selected font becomes one the page uses.
    QByteArray& Disegno();
    void ScriviTesto(double X, double Y, double Angolo, const QString& Testo);
    bool Fallito(const std::exception& e);
    void RigheNelBox(double Left, double Top, double Width, double Height, const QStringList& Righe, int Opzioni);

    std::map<int, std::unique_ptr<TDocumento>> FDocumenti;
    int FProssimoDocumento = 1;
    int FDocumentoScelto = 0;
    std::map<int, int> FFont; // id -> standard number
    int FFontScelto = 0;
    double FDimensione = 12;
    int FAllineamento = 0;
    int FModoTesto = 0;
    double FColoreTesto[3] = {0, 0, 0};
    double FColoreLinea[3] = {0, 0, 0};
    bool FOrigineAlta = false;
    // What a text's operators open with (font, size, mode, colour, turn), for the state it was
    // written for.
    struct TStatoTesto {
        int Font;
        double Dimensione;
        int Modo;
        double Colore[3];
        double Angolo;
        bool operator==(const TStatoTesto&) const = default;
    };
    TStatoTesto FStatoApertura{};
    QByteArray FApertura;
    std::map<QString, QStringList> FListe;
    QString FUltimoErrore;
};
