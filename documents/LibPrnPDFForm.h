#pragma once

// The page-by-page filling of base PDF pages. A print starts one document (FastInizializzaPdf),
// loads each page from its base file (fastInitpagepdf), writes its values where the base's ".ini"
// says (FastScrivodatopdf), saves it (FastDonePagePdf), and ends the document by merging the saved
// pages into one file (FastGeneraMostraPdf). Around a batch of documents a collection lists what
// was produced (InitPdfTotale ... DonePdfTotale) instead of opening each file. One document at a
// time, on the main thread.

#include "framework/LibRidisegno.h"

#include <QLabel>
#include <QProgressBar>
#include <QString>
#include <QWidget>

#include <functional>

class TIniFile;
class TiPelkQuickPDF;

// Starts a document: the output name is Prefisso-Nome[-Suffisso without "/"], cut to 35
// characters, with ".PDF", in the documents folder when Archivia, else in the temporary one. A
// name that would not be a plain file of that folder is refused with a message, and the document
// writes nothing (NomeFileOutput empty, false). DocuWare 1 files the document for the DocuWare
// archive too, when that program is installed.
bool FastInizializzaPdf(const QString& Nome, const QString& Prefisso, const QString& Suffisso, bool Archivia,
                        quint8 DocuWare, QString& NomeFileOutput);
// Loads the base page (from the file tables when it is not in the temporary folder) with its
// coordinates, stamps it, and tells its fields apart from other copies by "__" and Copia.
bool fastInitpagepdf(const QString& NomeFileBase, const QString& Produttore, int Copia, bool Verificata);
// Writes the value where the coordinates place the field, on every page that lists it. Spaced:
// each character followed by a blank, in 12-point text. Alignment 0 left, 1 centred, 2 right.
bool FastScrivodatopdf(const QString& Campo, const QString& Valore, bool Spaziato, quint8 Allineamento,
                       int Dimensione, bool Adatta, quint8 OpzioniBox);
// Saves the page as <Pagina>.PDF in the temporary folder; unless Escludi it joins the document.
// A page that cannot be saved is reported, and its document will not be recorded.
bool FastDonePagePdf(const QString& NomeFileOutput, int Pagina, bool Escludi);
// Merges the saved pages into the output file (one page is copied) and records it in the
// collection, or opens it when there is none.
bool FastGeneraMostraPdf(const QString& NomeFileOutput, const QString& DatiAnagrafici);
bool InitPdfTotale();
// Writes the collection to "<17 digits>.txt" in the temporary folder and, with Mostra and at least
// one document, opens the list window on it.
bool DonePdfTotale(bool Mostra);

// Places one value on every page whose section of the coordinates lists the field. False only
// when an error was raised (logged).
bool DrawTextPDF(TiPelkQuickPDF* Engine, const TIniFile* Coordinate, const QString& Campo, const QString& Valore,
                 int Font, quint8 Allineamento, int Dimensione, bool Adatta, quint8 OpzioniBox);

// The list window of the produced PDFs on a list file; until it exists it says it is not available.
// Replaceable (tests, the window's own library).
std::function<void(const QString& NomeFileLista)>& OpenPrnPDF();

// The progress splash of one document.
class TAdSplashCrea_PDF : public QWidget {
    Q_OBJECT
public:
    explicit TAdSplashCrea_PDF(QWidget* Parent = nullptr);
    QLabel* LabelCaption;
    QLabel* LMDLabel1;
    QLabel* LMDLabel2;
    QLabel* LMDLabel3;
    QProgressBar* SbMeter;
    // A document of many pages changes the labels at every page.
    TRidisegnoCadenzato Ridisegno{*this};
};
// Creates and shows the splash and lets pending events run; none in batch mode (nullptr).
TAdSplashCrea_PDF* CreaSplashPDF();
// The splash of the document being produced (tests look at it); nullptr when none.
TAdSplashCrea_PDF* SplashPDF();
