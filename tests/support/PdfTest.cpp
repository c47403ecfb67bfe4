/*
 * Reads PDF files back for the tests, and writes a plain one for them. Text and word boxes come
 * from the pdftotext program, while fields, page counts, raw content and font names come from
 * qpdf. Pages count from 1 throughout. Word boxes measure y downwards from the top of the page,
 * field boxes upwards from the bottom as PDF does, so the two cannot be compared without
 * conversion.
 */
#include "tests/support/PdfTest.h"

#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QXmlStreamReader>

#include <qpdf/Pl_Buffer.hh>
#include <qpdf/Pl_Discard.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFAcroFormDocumentHelper.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

namespace {

QString EseguiPdfToText(const QStringList& Argomenti) {
    const QString Programma = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    // A missing program gives the same empty text as a page without words, so a test that expects
    // no text should first know that the program is there.
    if (Programma.isEmpty())
        return {};
    QProcess p;
    p.start(Programma, Argomenti);
    // Also false when the program could not start; the wait ends after 60000 ms, one minute.
    if (!p.waitForFinished(60000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

std::string Locale(const QString& NomeFile) {
    return QFile::encodeName(NomeFile).toStdString();
}

} // namespace

QString ControlloQpdf(const QString& NomeFile) {
    try {
        QPDF pdf;
        // This only stops the printing of warnings: qpdf still collects them, and anyWarnings
        // below sees them.
        pdf.setSuppressWarnings(true);
        pdf.processFile(Locale(NomeFile).c_str());
        Pl_Discard scarto;
        QPDFWriter w(pdf);
        w.setOutputPipeline(&scarto);
        // Writing the whole document to a pipeline that throws the bytes away makes qpdf go
        // through the objects the document uses without leaving a file.
        w.write();
        for (QPDFPageObjectHelper& p : QPDFPageDocumentHelper(pdf).getAllPages()) {
            Pl_Discard contenuto;
            // Piping a page decodes its content streams, so damaged data shows up as a warning or
            // an exception.
            p.pipeContents(&contenuto);
        }
        return pdf.anyWarnings() ? QStringLiteral("avvisi di qpdf") : QString();
    } catch (const std::exception& e) {
        return QString::fromLocal8Bit(e.what());
    }
}

QString TestoPdf(const QString& NomeFile) {
    return EseguiPdfToText({QStringLiteral("-layout"), NomeFile, QStringLiteral("-")});
}

QList<TParolaPdf> ParolePdf(const QString& NomeFile) {
    QList<TParolaPdf> r;
    QXmlStreamReader x(EseguiPdfToText({QStringLiteral("-bbox"), NomeFile, QStringLiteral("-")}));
    int Pagina = 0;
    while (!x.atEnd()) {
        if (x.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (x.name() == QLatin1String("page")) {
            // The word elements carry no page number, so it is counted from the page elements met
            // so far.
            ++Pagina;
        } else if (x.name() == QLatin1String("word")) {
            const auto a = x.attributes();
            TParolaPdf p;
            p.Pagina = Pagina;
            p.Riquadro = QRectF(QPointF(a.value(QLatin1String("xMin")).toDouble(), a.value(QLatin1String("yMin")).toDouble()),
                                QPointF(a.value(QLatin1String("xMax")).toDouble(), a.value(QLatin1String("yMax")).toDouble()));
            // Reading the text moves the reader on to the end of the element, so the attributes
            // are taken before it.
            p.Testo = x.readElementText();
            r << p;
        }
    }
    return r;
}

QString TestoNelRiquadro(const QList<TParolaPdf>& Parole, int Pagina, const QRectF& Riquadro) {
    // Half a point of slack on each side absorbs rounding, but a word must lie wholly inside: for
    // a box starting at x 100, a word starting at 99.6 counts and one at 99.4 does not.
    const QRectF Largo = Riquadro.adjusted(-0.5, -0.5, 0.5, 0.5);
    QStringList r;
    for (const TParolaPdf& p : Parole)
        if (p.Pagina == Pagina && Largo.contains(p.Riquadro))
            r << p.Testo;
    return r.join(QLatin1Char(' '));
}

QList<TParolaPdf> ParoleUguali(const QList<TParolaPdf>& Parole, int Pagina, const QString& Testo) {
    QList<TParolaPdf> r;
    for (const TParolaPdf& p : Parole)
        if (p.Pagina == Pagina && p.Testo == Testo)
            r << p;
    return r;
}

QList<TCampoPdf> CampiPdf(const QString& NomeFile) {
    QList<TCampoPdf> r;
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        pdf.processFile(Locale(NomeFile).c_str());
        QPDFAcroFormDocumentHelper af(pdf);
        int n = 0;
        for (QPDFPageObjectHelper& p : QPDFPageDocumentHelper(pdf).getAllPages()) {
            ++n;
            for (QPDFAnnotationObjectHelper& w : af.getWidgetAnnotationsForPage(p)) {
                const QPDFObjectHandle::Rectangle b = w.getRect();
                // One entry per widget: a field shown in several places appears once for each,
                // under the same name. A rectangle may name its corners in either order, hence
                // normalized. If reading fails midway, the fields found so far are returned.
                r << TCampoPdf{QString::fromStdString(af.getFieldForAnnotation(w).getFullyQualifiedName()), n,
                               QRectF(QPointF(b.llx, b.lly), QPointF(b.urx, b.ury)).normalized()};
            }
        }
    } catch (const std::exception&) {
    }
    return r;
}

int PaginePdf(const QString& NomeFile) {
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        pdf.processFile(Locale(NomeFile).c_str());
        return int(QPDFPageDocumentHelper(pdf).getAllPages().size());
    } catch (const std::exception&) {
        // Tells an unreadable file apart from a document with no pages, which gives 0.
        return -1;
    }
}

QString ContenutoPagina(const QString& NomeFile, int Pagina) {
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        pdf.processFile(Locale(NomeFile).c_str());
        auto Pagine = QPDFPageDocumentHelper(pdf).getAllPages();
        if (Pagina < 1 || Pagina > int(Pagine.size()))
            return {};
        Pl_Buffer b("contenuto");
        Pagine[size_t(Pagina - 1)].pipeContents(&b);
        auto Buf = b.getBufferSharedPointer();
        // Latin-1 maps each byte to one character, so binary bytes survive and positions in the
        // text equal those in the stream.
        return QString::fromLatin1(reinterpret_cast<const char*>(Buf->getBuffer()), qsizetype(Buf->getSize()));
    } catch (const std::exception&) {
        return {};
    }
}

QStringList CaratteriPdf(const QString& NomeFile) {
    QStringList r;
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        pdf.processFile(Locale(NomeFile).c_str());
        // A subset's name starts with six capitals and "+".
        static const QRegularExpression Sottoinsieme(QStringLiteral("^[A-Z]{6}\\+"));
        for (QPDFPageObjectHelper& p : QPDFPageDocumentHelper(pdf).getAllPages()) {
            // Resources may be inherited from a parent node of the page tree, which getAttribute
            // follows.
            QPDFObjectHandle Risorse = p.getAttribute("/Resources", false);
            QPDFObjectHandle Fonti = Risorse.isDictionary() ? Risorse.getKey("/Font") : QPDFObjectHandle::newNull();
            if (!Fonti.isDictionary())
                continue;
            for (auto [Nome, Font] : Fonti.getDictAsMap()) {
                QPDFObjectHandle Base = Font.isDictionary() ? Font.getKey("/BaseFont") : QPDFObjectHandle::newNull();
                // The name comes with its leading slash, which mid drops: /ABCDEF+Prova becomes
                // ABCDEF+Prova, then Prova. A font without a base name is listed as a question
                // mark.
                QString Testo = Base.isName() ? QString::fromStdString(Base.getName()).mid(1) : QStringLiteral("?");
                Testo.remove(Sottoinsieme);
                if (!r.contains(Testo))
                    r << Testo;
            }
        }
    } catch (const std::exception&) {
    }
    // Sorted, so the result does not depend on the order of pages or resources.
    r.sort();
    return r;
}

void CreaPdfPagine(const QString& NomeFile, const QStringList& Titoli) {
    QPdfWriter w(NomeFile);
    // At 72 dots per inch one painter unit is one point; with no margins, each title's baseline
    // starts 40 points from the left and top edges.
    w.setResolution(72);
    w.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    // Declared after the writer, so it is destroyed first and ends the document while the writer
    // still exists.
    QPainter p(&w);
    for (qsizetype i = 0; i < Titoli.size(); ++i) {
        // The writer starts with a page already open, so a new one is needed only between titles;
        // an empty list still gives one blank page.
        if (i > 0)
            w.newPage();
        p.drawText(QPointF(40, 40), Titoli[i]);
    }
}
