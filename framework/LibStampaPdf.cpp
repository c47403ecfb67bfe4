#include "framework/LibStampaPdf.h"

#include "framework/LibUtils.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include <algorithm>

namespace {

// All measures are in points: the writer works at 72 dots per inch.
constexpr int Risoluzione = 72;
constexpr qreal MargineAlto = 25;
constexpr qreal MargineSinistro = 20;
constexpr qreal MargineBasso = 25;

QFont FontProporzionale(qreal Punti) {
    QFont Font(QStringLiteral("Helvetica"));
    Font.setStyleHint(QFont::SansSerif);
    Font.setPointSizeF(Punti);
    return Font;
}

} // namespace

QFont FontMonospazio(const QString& Famiglia, qreal Punti) {
    QFont Font(Famiglia);
    Font.setStyleHint(QFont::TypeWriter);
    if (!QFontDatabase::families().contains(Famiglia, Qt::CaseInsensitive)) {
        Font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        // Some platforms (the offscreen one among them) answer a proportional font here: the
        // first fixed-pitch family installed keeps the columns aligned.
        if (!QFontInfo(Font).fixedPitch()) {
            const QStringList Famiglie = QFontDatabase::families();
            const auto Fissa = std::find_if(Famiglie.cbegin(), Famiglie.cend(),
                                            [](const QString& f) { return QFontDatabase::isFixedPitch(f); });
            if (Fissa != Famiglie.cend())
                Font = QFont(*Fissa);
        }
    }
    Font.setPointSizeF(Punti);
    return Font;
}

bool PelkImageToPDF(const QString& NomeFileImmagine, const QString& NomeFilePdf) {
    const QImage Immagine(NomeFileImmagine);
    if (Immagine.isNull())
        return false;
    QSaveFile File(NomeFilePdf);
    if (!File.open(QIODevice::WriteOnly))
        return false;
    {
        QPdfWriter Writer(&File);
        Writer.setResolution(96);
        Writer.setCreator(QStringLiteral("zov"));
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

bool CreaPdfTesto(const QStringList& Righe, const QString& NomeFile, const QDateTime& Stampato) {
    if (QFile::exists(NomeFile) && !QFile::remove(NomeFile))
        return false;
    QPdfWriter Writer(NomeFile);
    Writer.setResolution(Risoluzione);
    Writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    Writer.setCreator(QStringLiteral("zov"));
    QPainter Painter;
    if (!Painter.begin(&Writer))
        return false;

    const QFont FontTesto = FontMonospazio(QStringLiteral("Courier New"), 10);
    const QFont FontData = FontProporzionale(6);
    const QFont FontPagina = FontProporzionale(10);
    const QRectF Pagina(QPointF(0, 0), Writer.pageLayout().fullRectPoints().size());
    const qreal AltezzaRiga = QFontMetricsF(FontTesto, &Writer).height();

    // Paginate first: the footer of every page needs the page count.
    QList<int> InizioPagine = {0};
    qreal y = MargineAlto;
    for (int i = 0; i < Righe.size(); ++i) {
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
        const QFontMetricsF Metriche(FontTesto, &Writer);
        const int Fine = p + 1 < Pagine ? InizioPagine[p + 1] : int(Righe.size());
        qreal Base = MargineAlto + Metriche.ascent();
        for (int i = InizioPagine[p]; i < Fine; ++i) {
            Painter.drawText(QPointF(MargineSinistro, Base), Righe[i]);
            Base += AltezzaRiga;
        }

        Painter.setFont(FontData);
        Painter.drawText(QPointF(5, Pagina.height() - 5 - QFontMetricsF(FontData, &Writer).descent()),
                         TestoStampato);

        Painter.setFont(FontPagina);
        const QString TestoPagina = QStringLiteral("Pagina ") + QString::number(p + 1) +
                                    QStringLiteral(" di ") + QString::number(Pagine);
        const QFontMetricsF MetrichePagina(FontPagina, &Writer);
        Painter.drawText(QPointF(Pagina.width() - 5 - MetrichePagina.horizontalAdvance(TestoPagina),
                                 10 + MetrichePagina.ascent()),
                         TestoPagina);
    }
    return Painter.end();
}
