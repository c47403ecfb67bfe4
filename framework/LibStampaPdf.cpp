/*
 * Produces PDF files in two ways: through the TiPelkQuickPDF engine, for reports, merging and
 * document information, and through a QPainter on a QPdfWriter, for plain text, images and
 * rendered widgets. The painted routes for text and widgets share TDocumentoPdf and lay out their
 * pages before drawing, because headers and footers quote the page count. The widget export
 * finishes its file first and then reopens it with an engine of its own to add the information
 * entries. The report functions share the program-wide MotorePdf, which has to be created before
 * SalvaDocumentoPDF can save through it. Failures come back as false, 0 or nullptr, or are
 * reported to the user, depending on the function.
 */
#include "framework/LibStampaPdf.h"

#include "framework/LibCaratteriStampa.h"
#include "framework/LibEccezioni.h"
#include "framework/LibFileIntero.h"
#include "framework/LibUtils.h"
#include "framework/LibUtilsFile.h"
#include "framework/LibUtilsMessaggi.h"
#include "platform/Ambiente.h"
#include "platform/TiPelkQuickPDF.h"

#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QScopeGuard>
#include <QWidget>

#include <algorithm>
#include <memory>

namespace {

// All measures are in points: the writer works at 72 dots per inch.
constexpr int Risoluzione = 72;
// The writer's page layout has no margins, so the drawing code keeps these distances itself. On an
// A4 page of 595 by 842 points they leave a width of 555.
constexpr qreal MargineAlto = 25;
constexpr qreal MargineSinistro = 20;
constexpr qreal MargineBasso = 25;

// The fonts of the prints, the same on every machine; Errore, when empty, is given the reason a
// font is missing.
QFont FontStampa(TCarattereStampa Tipo, qreal Punti, QString& Errore, bool Grassetto = false) {
    QString e;
    const QFont Font = CarattereStampa(Tipo, Punti, Grassetto, e);
    // The first reason is kept, so a caller can ask for several fonts in a row with the same
    // Errore and test it once at the end.
    if (Errore.isEmpty())
        Errore = e;
    return Font;
}

// An A4 portrait PDF being written: the file replaced, the writer at 72 dots per inch so that
// every measure is in points, and the painter on it.
class TDocumentoPdf {
    QString FNomeFile;
    // Declared before the painter, which must end before its device goes.
    std::unique_ptr<QPdfWriter> FWriter;

public:
    explicit TDocumentoPdf(const QString& NomeFile) : FNomeFile(NomeFile) {}

    // The title and creator go into the document information, which the writer fixes when the
    // painting starts.
    bool Inizia(const QString& Titolo = {}, const QString& Creatore = {}) {
        // The old file goes before the writer is made; if it cannot be removed, nothing is opened
        // and the caller gets false.
        if (QFile::exists(FNomeFile) && !QFile::remove(FNomeFile))
            return false;
        FWriter = std::make_unique<QPdfWriter>(FNomeFile);
        FWriter->setResolution(Risoluzione);
        // Empty margins put the painter's origin at the corner of the sheet, which is what
        // Pagina() and the margin constants count from.
        FWriter->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
        FWriter->setCreator(Creatore.isEmpty() ? QStringLiteral("zov") : Creatore);
        FWriter->setTitle(Titolo);
        return Painter.begin(FWriter.get());
    }
    // Valid after Inizia has made the writer, as are Writer() and NuovaPagina(): they dereference
    // it without a test.
    QRectF Pagina() const { return QRectF(QPointF(0, 0), FWriter->pageLayout().fullRectPoints().size()); }
    QPdfWriter& Writer() { return *FWriter; }
    void NuovaPagina() { FWriter->newPage(); }
    // False when the file could not be completed.
    bool Fine() { return Painter.end(); }

    QPainter Painter;
};

// Pagina counts from 0 and Pagine is the total: 0 and 3 give "1 di 3".
QString TestoPagina(int Pagina, int Pagine) {
    return QString::number(Pagina + 1) + QStringLiteral(" di ") + QString::number(Pagine);
}

// The program-wide engine (one job at a time, main thread).
std::unique_ptr<TiPelkQuickPDF> MotorePdf;

} // namespace

TiPelkQuickPDF* InizializzaLibreriaPDF() {
    try {
        // A second call replaces the engine, so a pointer taken from an earlier call or from
        // LibreriaPDF must no longer be used. If the constructor throws, the error is reported and
        // the result is nullptr.
        MotorePdf = std::make_unique<TiPelkQuickPDF>();
    } catch (...) {
        MotorePdf.reset();
        SegnalaEccezione(QStringLiteral("InizializzaLibreriaPDF"));
    }
    return MotorePdf.get();
}

void RilasciaLibreriaPDF() {
    MotorePdf.reset();
}

TiPelkQuickPDF* LibreriaPDF() {
    return MotorePdf.get();
}

int CaricaDocumentoPDF(TiPelkQuickPDF* Engine, const QString& NomeFile, const QString& Password) {
    if (!Engine)
        return 0;
    // A result of 0 means that nothing was loaded, the same answer as for a missing engine.
    return Engine->LoadFromFile(NomeFile, Password);
}

bool SalvaDocumentoPDF(int IdDocumento, const QString& NomeFile) {
    // The number must belong to a document of the program-wide engine: one loaded into another
    // engine through CaricaDocumentoPDF cannot be saved here.
    if (!MotorePdf || !MotorePdf->SelectDocument(IdDocumento))
        return false;
    // The engine replaces the file only with a complete one: the old file stays until then.
    return MotorePdf->SaveToFile(NomeFile) == 1;
}

void StampaPiePaginaReport(TiPelkQuickPDF* Engine, int IdDocumento, const QString& Testo) {
    // An empty text is replaced by the current date and time, which is how CreaFileDiReport asks
    // for the standard signature.
    const QString firma = Testo.isEmpty() ? QStringLiteral("Stampato il: ") + FormatoDataOra(Adesso()) : Testo;
    if (!Engine || !Engine->SelectDocument(IdDocumento))
        return;
    const int pagine = Engine->PageCount();
    for (int n = 1; n <= pagine; ++n) {
        // The engine counts pages from 1. Each page is selected in turn, so this must run when the
        // document already has its last page, or the total would be wrong.
        Engine->SelectPage(n);
        Engine->SelectFont(Engine->AddStandardFont(4));
        Engine->SetTextSize(6);
        // With the origin CreaFileDiReport sets, y grows downwards: the signature stands 5 units
        // above the lower edge and the page number 10 below the upper one.
        Engine->DrawText(5, Engine->PageHeight() - 5, firma);
        Engine->SetTextSize(10);
        const QString numero = QStringLiteral("Pagina %1 di %2").arg(n).arg(pagine);
        // The size must be set before the text is measured: the measured width is subtracted from
        // the page's to align the number on the right.
        Engine->DrawText(Engine->PageWidth() - Engine->GetTextWidth(numero) - 5, 10, numero);
    }
}

void CreaFileDiReport(const QStringList& Righe, const QString& NomeFilePdf) {
    // Courier at 10 points: the columns the callers line up with blanks stay in line.
    constexpr double Dimensione = 10;
    constexpr double Sinistra = 33;
    try {
        QFile::remove(NomeFilePdf);
        TiPelkQuickPDF* Engine = InizializzaLibreriaPDF();
        if (!Engine)
            return;
        // Placed after the null test, the guard frees the engine on every later way out,
        // exceptions included. The error texts are read from the engine while building the
        // exception, before the guard runs.
        const auto Rilascia = qScopeGuard([] { RilasciaLibreriaPDF(); });
        const int Id = Engine->NewDocument();
        if (Id == 0)
            RaiseEccezione(Engine->UltimoErrore());
        // The origin and units come before any drawing, since Top below and the footer's
        // coordinates rely on them.
        Engine->SetOrigin(1);
        Engine->SetMeasurementUnits(0);
        Engine->SelectFont(Engine->AddStandardFont(0));
        Engine->SetTextSize(Dimensione);
        const double Altezza = Engine->PageHeight();
        const double Riga = Engine->GetTextHeight();
        double Top = 20;
        for (const QString& Testo : Righe) {
            // Top is the position of the last line drawn. With a page of 842 and lines of 12 the
            // limit is 790: the first page starts at 32 and holds 64 lines, down to 788. A later
            // page draws its first line at 30 without adding a line height.
            if (Top + Riga > Altezza - Riga - 40) {
                if (Engine->NewPage() == 0)
                    RaiseEccezione(Engine->UltimoErrore());
                Top = 30;
            } else {
                Top += Riga;
            }
            Engine->DrawText(Sinistra, Top, Testo);
        }
        // The footer comes after the last line because it needs the final page count, and before
        // saving because it is part of the document.
        StampaPiePaginaReport(Engine, Id, {});
        if (!SalvaDocumentoPDF(Id, NomeFilePdf))
            RaiseEccezione(Engine->UltimoErrore());
    } catch (...) {
        SegnalaEccezione(QStringLiteral("CreaFileDiReport"), QStringLiteral("Nome file Pdf: ") + NomeFilePdf);
    }
}

bool UnisciPDF(const QStringList& Files, const QString& NomeFileOutput, bool EliminaSorgenti) {
    if (Files.isEmpty())
        return false;
    try {
        TiPelkQuickPDF Engine;
        // Absolute paths are compared, so a relative and a full spelling of the same file count as
        // equal.
        const bool Stesso = QFileInfo(Files.first()).absoluteFilePath() == QFileInfo(NomeFileOutput).absoluteFilePath();
        if (Files.size() == 1 && Stesso) {
            // Already where it must be: nothing to copy, nothing to delete.
            return true;
        }
        // One source needs no merging: it is copied as it stands, and the engine does not touch
        // it.
        if (Files.size() == 1) {
            QString Errore;
            if (!CopiaFileNuovo(Files.first(), NomeFileOutput, Errore)) {
                ViewMessaggio({QStringLiteral("UnisciPDF"), QStringLiteral("Nome file: ") + NomeFileOutput,
                               QStringLiteral("Errore: ") + Errore});
                return false;
            }
        } else {
            Engine.ClearFileList(QStringLiteral("UnisciPDF"));
            for (const QString& f : Files)
                Engine.AddToFileList(QStringLiteral("UnisciPDF"), f);
            if (Engine.MergeFileListFast(QStringLiteral("UnisciPDF"), NomeFileOutput) != 1) {
                ViewMessaggio({QStringLiteral("UnisciPDF"), QStringLiteral("Nome file: ") + NomeFileOutput,
                               QStringLiteral("Errore: ") + Engine.UltimoErrore()});
                return false;
            }
        }
        // Sources go after the output has been written, so a failed copy or merge leaves them in
        // place. The output may itself be one of the sources and is then kept.
        if (EliminaSorgenti)
            for (const QString& f : Files)
                if (QFileInfo(f).absoluteFilePath() != QFileInfo(NomeFileOutput).absoluteFilePath())
                    QFile::remove(f);
        return true;
    } catch (...) {
        SegnalaEccezione(QStringLiteral("UnisciPDF"), QStringLiteral("FilePDF: ") + NomeFileOutput);
        return false;
    }
}

QFont FontMonospazio(const QString& Famiglia, qreal Punti) {
    QFont Font(Famiglia);
    Font.setStyleHint(QFont::TypeWriter);
    // Qt silently substitutes a family that is not installed, and the substitute might be
    // proportional; hence the explicit search, which ignores case.
    if (!QFontDatabase::families().contains(Famiglia, Qt::CaseInsensitive)) {
        Font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        // Some platforms (the offscreen one among them) answer a proportional font here: the
        // first fixed-pitch family installed keeps the columns aligned.
        if (!QFontInfo(Font).fixedPitch()) {
            const QStringList Famiglie = QFontDatabase::families();
            const auto Fissa = std::find_if(Famiglie.cbegin(), Famiglie.cend(),
                                            [](const QString& f) { return QFontDatabase::isFixedPitch(f); });
            // When no fixed-pitch family exists either, the system font already chosen stays.
            if (Fissa != Famiglie.cend())
                Font = QFont(*Fissa);
        }
    }
    // The size is set last because the steps above may have replaced the whole font, size
    // included.
    Font.setPointSizeF(Punti);
    return Font;
}

bool PelkImageToPDF(const QString& NomeFileImmagine, const QString& NomeFilePdf) {
    const QImage Immagine(NomeFileImmagine);
    if (Immagine.isNull())
        return false;
    // The data goes to a temporary file that takes the place of the old PDF at commit; every early
    // return leaves the old one as it was.
    QSaveFile File(NomeFilePdf);
    if (!File.open(QIODevice::WriteOnly))
        return false;
    {
        // The inner block ends the painter and then the writer before the file is committed; the
        // painter is declared second so that it goes first.
        QPdfWriter Writer(&File);
        Writer.setResolution(96);
        Writer.setCreator(QStringLiteral("zov"));
        // One pixel is 1/96 of an inch, both for the page and for the writer: an image of 960 by
        // 480 pixels gets a page of 720 by 360 points and is drawn without scaling, filling it.
        Writer.setPageLayout(QPageLayout(QPageSize(QSizeF(Immagine.size()) * 72.0 / 96.0, QPageSize::Point),
                                         QPageLayout::Portrait, QMarginsF()));
        QPainter Painter;
        if (!Painter.begin(&Writer))
            return false;
        Painter.drawImage(QPoint(0, 0), Immagine);
        if (!Painter.end())
            return false;
    }
    return File.commit();
}

namespace {

// How a text becomes pages: the font's size, long lines wrapped or cut at the margin, and the
// footer ("Stampato il:" with "Pagina n di N", or "Pagina n  del: <time>", or none).
enum class TPiePagina { StampatoDi, PaginaDel, Nessuno };
// The defaults are what CreaPdfTesto uses; ConvertTextFileToPDF sets all three.
struct TOpzioniTesto {
    int Dimensione = 10;
    bool ACapo = false;
    TPiePagina Piede = TPiePagina::StampatoDi;
};

// False, with the reason in Errore, when a font of the prints is missing (nothing is written) or
// the file cannot be written (Errore stays empty).
bool ScriviPdfTesto(QStringList Righe, const QString& NomeFile, const QDateTime& Stampato,
                    const TOpzioniTesto& Opzioni, QString& Errore) {
    Errore.clear();
    const QFont FontTesto = FontStampa(TCarattereStampa::Monospazio, Opzioni.Dimensione, Errore);
    const QFont FontData = FontStampa(TCarattereStampa::Testo, 6, Errore);
    const QFont FontPagina = FontStampa(TCarattereStampa::Testo, 10, Errore);
    if (!Errore.isEmpty())
        return false;
    TDocumentoPdf Documento(NomeFile);
    if (!Documento.Inizia())
        return false;
    QPdfWriter& Writer = Documento.Writer();
    QPainter& Painter = Documento.Painter;

    const QRectF Pagina = Documento.Pagina();
    // Measured against the writer, not the screen, so that widths and heights are in the page's
    // points.
    const QFontMetricsF MetricheTesto(FontTesto, &Writer);
    const qreal AltezzaRiga = MetricheTesto.height();
    if (Opzioni.ACapo) {
        // A monospaced font: the characters a line holds are the same on every line.
        const qreal Carattere = std::max<qreal>(1, MetricheTesto.horizontalAdvance(u'M'));
        // On a width of 595 the margins leave 555; characters 6 points wide give 92 to a line, and
        // a text of 200 becomes pieces of 92, 92 and 16. The lower bound of 1 keeps the loop below
        // advancing.
        const int PerRiga = std::max(1, int((Pagina.width() - 2 * MargineSinistro) / Carattere));
        QStringList Divise;
        for (const QString& r : std::as_const(Righe)) {
            // The first piece is added even when the line is empty, so blank lines survive the
            // wrapping.
            Divise << r.left(PerRiga);
            for (qsizetype i = PerRiga; i < r.size(); i += PerRiga)
                Divise << r.mid(i, PerRiga);
        }
        Righe = std::move(Divise);
    }

    // Paginate first: the footer of every page needs the page count.
    QList<int> InizioPagine = {0};
    qreal y = MargineAlto;
    for (int i = 0; i < Righe.size(); ++i) {
        // The second test gives each page at least one line, however tall the font. With a page
        // height of 842 and lines of 12, the 66 lines from index 0 to 65 end exactly at 817, and
        // index 66 opens page two. An empty text still has the one page that starts at 0.
        if (y + AltezzaRiga > Pagina.height() - MargineBasso && i > InizioPagine.last()) {
            InizioPagine << i;
            y = MargineAlto;
        }
        y += AltezzaRiga;
    }
    const int Pagine = int(InizioPagine.size());
    const QString TestoStampato = QStringLiteral("Stampato il: ") + FormatoDataOra(Stampato);

    for (int p = 0; p < Pagine; ++p) {
        if (p > 0)
            Writer.newPage();
        Painter.setFont(FontTesto);
        // One past the last line of this page: the start of the next page, or the end of the text
        // on the last one.
        const int Fine = p + 1 < Pagine ? InizioPagine[p + 1] : int(Righe.size());
        // QPainter places text given a point by its baseline, so the ascent is added to bring the
        // top of the first line to the margin.
        qreal Base = MargineAlto + MetricheTesto.ascent();
        for (int i = InizioPagine[p]; i < Fine; ++i) {
            Painter.drawText(QPointF(MargineSinistro, Base), Righe[i]);
            Base += AltezzaRiga;
        }
        if (Opzioni.Piede == TPiePagina::Nessuno)
            continue;
        if (Opzioni.Piede == TPiePagina::StampatoDi) {
            Painter.setFont(FontData);
            Painter.drawText(QPointF(5, Pagina.height() - 5 - QFontMetricsF(FontData, &Writer).descent()),
                             TestoStampato);
        }
        // Both remaining footer kinds write the page number at the top right of the page; the
        // printing time of the first kind stands at the bottom left.
        Painter.setFont(FontPagina);
        const QString Numero = Opzioni.Piede == TPiePagina::StampatoDi
                                   ? QString(QStringLiteral("Pagina ") + TestoPagina(p, Pagine))
                                   : QString(QStringLiteral("Pagina ") + QString::number(p + 1) +
                                             QStringLiteral("  del: ") + FormatoDataOra(Stampato));
        const QFontMetricsF MetrichePagina(FontPagina, &Writer);
        Painter.drawText(QPointF(Pagina.width() - 5 - MetrichePagina.horizontalAdvance(Numero),
                                 10 + MetrichePagina.ascent()),
                         Numero);
    }
    return Documento.Fine();
}

} // namespace

bool CreaPdfTesto(const QStringList& Righe, const QString& NomeFile, const QDateTime& Stampato) {
    QString Errore;
    if (ScriviPdfTesto(Righe, NomeFile, Stampato, {}, Errore))
        return true;
    // A message is shown for a missing font; when the file cannot be written Errore is empty and
    // the caller just receives false.
    if (!Errore.isEmpty())
        ViewMessaggio({Errore, QStringLiteral("Nome file: ") + NomeFile}, QStringLiteral("Errore"), mtError);
    return false;
}

bool ConvertTextFileToPDF(const QString& NomeFileTesto, const QString& NomeFilePDF, int Dimensione, bool ACapo,
                          bool Apri, bool NumeriPagina) {
    // Shows the reason with both file names and returns false, so that a failing step can report
    // and leave in one statement.
    const auto Fallita = [&](const QString& Riga) {
        ViewMessaggio({QStringLiteral("ConvertTextFileToPDF"), Riga, QStringLiteral("NomeFileTesto: ") + NomeFileTesto,
                       QStringLiteral("NomeFilePDF: ") + NomeFilePDF},
                      QStringLiteral("Errore"), mtError);
        return false;
    };
    if (!QFileInfo(NomeFileTesto).isFile()) {
        ViewMessaggio({QStringLiteral("File non trovato: ") + NomeFileTesto}, QStringLiteral("Errore"), mtError);
        return false;
    }
    // An old PDF that cannot go is held open by a viewer: the user may close it and retry.
    while (QFileInfo::exists(NomeFilePDF) && !QFile::remove(NomeFilePDF))
        if (ViewQueryMessaggioRighe({QStringLiteral("Impossibile sostituire il file ") + NomeFilePDF,
                                     QStringLiteral("Suggerimento: Chiudere l'applicazione Adobe Reader"),
                                     QStringLiteral("Riprovare?")},
                                    QStringLiteral("Attenzione"), mtConfirmation, {mbYes, mbNo}, mbYes) != mrYes)
            return false;
    QFile f(NomeFileTesto);
    if (!f.open(QIODevice::ReadOnly))
        return Fallita(f.errorString());
    QString Testo = TestoDaByte(f.readAll());
    // Removing the carriage returns first makes Windows and Unix line ends split into the same
    // lines.
    Testo.remove(u'\r');
    QStringList Righe = Testo.split(u'\n');
    // A closing line break is not a line of its own: "a", "b" and a final break split into three
    // parts, and the empty third is dropped. Just one is removed, so further blank lines at the
    // end stay.
    if (!Righe.isEmpty() && Righe.last().isEmpty())
        Righe.removeLast();
    QString Errore;
    if (!ScriviPdfTesto(Righe, NomeFilePDF, Adesso(), {Dimensione, ACapo, NumeriPagina ? TPiePagina::PaginaDel : TPiePagina::Nessuno},
                        Errore))
        return Fallita(Errore.isEmpty() ? QStringLiteral("Impossibile scrivere il PDF") : Errore);
    if (Apri)
        ApriDocumentoSalvato(NomeFilePDF);
    return true;
}

namespace {

// Writes Author, Subject and Keywords into the finished file's information: the writer has no
// way to set them. False when the file cannot be read or saved again.
bool ScriviInformazioni(const TExportPDFOptions& Opzioni) {
    const std::pair<const char*, QString> Voci[] = {
        {"Author", Opzioni.Author}, {"Subject", Opzioni.Subject}, {"Keywords", Opzioni.Keywords}};
    // With no value to write the file is not reopened or saved again, and that counts as success.
    if (std::all_of(std::begin(Voci), std::end(Voci), [](const auto& v) { return v.second.isEmpty(); }))
        return true;
    TiPelkQuickPDF Engine;
    if (Engine.LoadFromFile(Opzioni.NomeFilePDF, {}) == 0)
        return false;
    // An empty value is skipped, which leaves the entry in the file as the writer made it.
    for (const auto& [Chiave, Valore] : Voci)
        if (!Valore.isEmpty() && !Engine.SetInformation(QString::fromLatin1(Chiave), Valore))
            return false;
    return Engine.SaveToFile(Opzioni.NomeFilePDF) == 1;
}

} // namespace

bool ExportComponentToPDF(const TExportPDFOptions& Opzioni, const QDateTime& Stampato,
                          const std::function<void(int Indice)>& Avanzamento) {
    // The widgets are borrowed and drawn as they are at their current size; the list must hold no
    // null pointers.
    const QList<QWidget*>& Componenti = Opzioni.Component;
    if (Componenti.isEmpty())
        return false;
    try {
        QString ErroreCaratteri;
        const QFont FontTitolo = FontStampa(TCarattereStampa::Testo, 12, ErroreCaratteri, true);
        const QFont FontMargini = FontStampa(TCarattereStampa::Testo, 8, ErroreCaratteri);
        // Fonts are checked before the document is started, so a missing one leaves an existing
        // PDF untouched.
        if (!ErroreCaratteri.isEmpty())
            throw ECausaNota({ErroreCaratteri, QStringLiteral("Nome file: ") + Opzioni.NomeFilePDF});
        TDocumentoPdf Documento(Opzioni.NomeFilePDF);
        if (!Documento.Inizia(Opzioni.Title, Opzioni.Creator))
            RaiseEccezione(QStringLiteral("Impossibile scrivere il file: ") + Opzioni.NomeFilePDF);
        QPdfWriter& Writer = Documento.Writer();
        QPainter& Painter = Documento.Painter;

        const QFontMetricsF MetricheMargini(FontMargini, &Writer);
        const QFontMetricsF MetricheTitolo(FontTitolo, &Writer);
        const QRectF Pagina = Documento.Pagina();
        const qreal Larghezza = Pagina.width() - 2 * MargineSinistro;
        // Sopra and Sotto bound the area for the components, inside the header and footer lines.
        // With margin text 10 points high on a page of 842 they are 41 and 801.
        const qreal Sopra = MargineAlto + MetricheMargini.height() + 6;
        const qreal Sotto = Pagina.height() - MargineBasso - MetricheMargini.height() - 6;
        const qreal AltezzaNota = Opzioni.TextReportFooterTitle.isEmpty() ? 0 : MetricheMargini.height() + 8;

        // The widest component fills the page's width; nothing is drawn larger than on screen.
        int LarghezzaComponenti = 1;
        for (const QWidget* c : Componenti)
            LarghezzaComponenti = std::max(LarghezzaComponenti, c->width());
        // One scale serves all components, so their proportions to each other hold: with 555
        // points available, a widest one of 1110 pixels gives 0.5, and one of 400 stays at 1.
        const qreal Scala = std::min<qreal>(1, Larghezza / LarghezzaComponenti);

        // Paginate first: the header of every page needs the page count.
        struct TFetta {
            int Indice;
            int Da;      // first line of the component on this page, in pixels
            int Altezza; // its lines on this page
            int Pagina;
            qreal Y;
        };
        QList<TFetta> Fette;
        int Pagine = 1;
        // The title takes room on the first page alone; later pages start at Sopra.
        const qreal InizioPrimaPagina =
            Sopra + (Opzioni.TextReportTitle.isEmpty() ? 0 : MetricheTitolo.height() + 8);
        qreal y = InizioPrimaPagina;
        const auto NuovaPagina = [&] {
            ++Pagine;
            y = Sopra;
        };
        for (int i = 0; i < Componenti.size(); ++i) {
            const int Altezza = Componenti[i]->height();
            const qreal InizioPagina = Pagine == 1 ? InizioPrimaPagina : Sopra;
            // A component that does not fit in the rest of the page moves to a new one before it
            // is cut. If the page is still empty it starts there, since a new page would offer no
            // more room.
            if (y + Altezza * Scala > Sotto && y > InizioPagina)
                NuovaPagina();
            for (int Da = 0; Da < Altezza;) {
                // The free points are turned back into pixels: from 41 to 801 at scale 0.5 there
                // is room for 1520, so a component of 2000 becomes slices of 1520 and 480. At
                // least one pixel is taken each time, so the loop ends.
                const int Spazio = std::max(1, int((Sotto - y) / Scala));
                const int Parte = std::min(Altezza - Da, Spazio);
                Fette << TFetta{i, Da, Parte, Pagine - 1, y};
                Da += Parte;
                y += Parte * Scala;
                // A page is added just when something is left to place, so a component ending
                // exactly at the bottom brings no blank page.
                if (Da < Altezza)
                    NuovaPagina();
            }
        }
        // The footnote follows the content, on a page of its own when it does not fit.
        if (AltezzaNota > 0 && y + AltezzaNota > Sotto)
            NuovaPagina();
        // Read after the possible page change, so that position and page belong together; the 8
        // points of distance are already counted in AltezzaNota.
        const qreal YNota = y + 8;
        const int PaginaNota = Pagine - 1;

        // Three texts on a line: left, centred, right.
        const auto Riga = [&](qreal Base, const QString& Sinistra, const QString& Centro, const QString& Destra) {
            // The widths are those of the margin font, so the painter must have that font set when
            // this is called.
            Painter.drawText(QPointF(MargineSinistro, Base), Sinistra);
            Painter.drawText(QPointF((Pagina.width() - MetricheMargini.horizontalAdvance(Centro)) / 2, Base), Centro);
            Painter.drawText(
                QPointF(Pagina.width() - MargineSinistro - MetricheMargini.horizontalAdvance(Destra), Base), Destra);
        };
        const QString Data = FormatoDataOra(Stampato);
        const QWidget::RenderFlags Disegno =
            Opzioni.Transparents ? QWidget::RenderFlags(QWidget::DrawChildren)
                                 : QWidget::RenderFlags(QWidget::DrawChildren | QWidget::DrawWindowBackground);
        // Slices lie in component order, so comparing with the last index drawn reports each
        // component once, even when it spans pages. A component of height 0 has no slice and is
        // not reported.
        int Disegnato = -1;
        for (int p = 0; p < Pagine; ++p) {
            if (p > 0)
                Documento.NuovaPagina();
            // Set again on each page because the title changes the font on the first; the footnote
            // below relies on it too and is therefore drawn before the title.
            Painter.setFont(FontMargini);
            Riga(MargineAlto + MetricheMargini.ascent(), Opzioni.TextHeaderLeft, Opzioni.TextHeaderCenter,
                 Opzioni.TextHeaderRight.isEmpty() ? TestoPagina(p, Pagine) : Opzioni.TextHeaderRight);
            Riga(Pagina.height() - MargineBasso - MetricheMargini.descent(), Opzioni.TextFooterLeft,
                 Opzioni.TextFooterCenter, Opzioni.TextFooterRight.isEmpty() ? Data : Opzioni.TextFooterRight);
            if (p == PaginaNota && AltezzaNota > 0)
                Painter.drawText(QRectF(MargineSinistro, YNota, Larghezza, MetricheMargini.height()), Qt::AlignLeft,
                                 Opzioni.TextReportFooterTitle);
            if (p == 0 && !Opzioni.TextReportTitle.isEmpty()) {
                Painter.setFont(FontTitolo);
                Painter.drawText(QRectF(MargineSinistro, Sopra, Larghezza, MetricheTitolo.height()), Qt::AlignHCenter,
                                 Opzioni.TextReportTitle);
            }
            for (const TFetta& f : Fette) {
                if (f.Pagina != p)
                    continue;
                if (f.Indice != Disegnato && Avanzamento)
                    Avanzamento(f.Indice);
                Disegnato = f.Indice;
                QWidget* c = Componenti[f.Indice];
                Painter.save();
                // Read from the last step to the first: the slice is moved up by its first row,
                // scaled, then placed at its position. With Da 1520, scale 0.5 and Y 41, row 1520
                // lands at 41 and row 1540 at 51.
                Painter.translate(MargineSinistro, f.Y);
                Painter.scale(Scala, Scala);
                Painter.translate(0, -f.Da);
                const QRect Parte(0, f.Da, c->width(), f.Altezza);
                // The clip is in the component's own pixels, because it is set after the
                // transformations; it keeps rows of the neighbouring slices out of the margins.
                Painter.setClipRect(Parte);
                // The target offset equals the corner of the source region, so each pixel keeps
                // its own coordinates and the transformations above do the placing.
                c->render(&Painter, Parte.topLeft(), QRegion(Parte), Disegno);
                Painter.restore();
            }
        }
        // The file must be complete before ScriviInformazioni, which loads it from disk and saves
        // it again.
        if (!Documento.Fine())
            RaiseEccezione(QStringLiteral("Impossibile completare il file: ") + Opzioni.NomeFilePDF);
        if (!ScriviInformazioni(Opzioni))
            RaiseEccezione(QStringLiteral("Impossibile scrivere le informazioni del documento: ") + Opzioni.NomeFilePDF);
        return true;
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("ExportComponentToPDF"),
                                  {QStringLiteral("Nome file: ") + Opzioni.NomeFilePDF});
        return false;
    }
}
