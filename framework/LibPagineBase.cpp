#include "framework/LibPagineBase.h"

#include "framework/LibUtils.h"
#include "platform/IniFile.h"
#include "platform/TiPelkQuickPDF.h"

#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRectF>

#include <vector>

namespace {

struct TCampoLayout {
    QString Chiave;
    QRectF Riquadro; // normalised: positive width and height
    QString Didascalia;
};

struct TPaginaLayout {
    QString Titolo;
    std::vector<TCampoLayout> Campi;
};

bool LeggiLayout(const QString& NomeFile, std::vector<TPaginaLayout>& Pagine, QString& Errore) {
    TIniFile Layout;
    if (!Layout.CaricaDaFile(NomeFile)) {
        Errore = QStringLiteral("Impossibile leggere il file: ") + NomeFile;
        return false;
    }
    for (const TIniFile::TSezione& s : Layout.Sezioni()) {
        TPaginaLayout p{s.Nome, {}};
        for (const TIniFile::TVoce& v : s.Voci) {
            const QStringList Parti = v.Valore.split(u';');
            bool Ok = Parti.size() >= 4;
            double m[4] = {0, 0, 0, 0};
            for (int i = 0; Ok && i < 4; ++i)
                m[i] = StrToFloatDef(Parti[i].trimmed(), 0, &Ok);
            if (!Ok) {
                Errore = QStringLiteral("Misure non valide del campo ") + v.Chiave + QStringLiteral(" in ") + s.Nome;
                return false;
            }
            p.Campi.push_back({v.Chiave, QRectF(m[0], m[1], m[2], m[3]).normalized(),
                               Parti.mid(4).join(u';').trimmed()});
        }
        Pagine.push_back(std::move(p));
    }
    if (Pagine.empty()) {
        Errore = QStringLiteral("Nessuna pagina nel file: ") + NomeFile;
        return false;
    }
    return true;
}

// The printed look of the pages: titles, captions and frames.
bool DisegnaPagine(const std::vector<TPaginaLayout>& Pagine, const QString& NomeFile) {
    QPdfWriter Writer(NomeFile);
    Writer.setResolution(72);
    Writer.setCreator(QStringLiteral("zov"));
    Writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    QPainter Painter;
    if (!Painter.begin(&Writer))
        return false;
    QFont Titolo(QStringLiteral("Helvetica"));
    Titolo.setPointSizeF(12);
    Titolo.setBold(true);
    QFont Didascalia(QStringLiteral("Helvetica"));
    Didascalia.setPointSizeF(6);
    for (size_t i = 0; i < Pagine.size(); ++i) {
        if (i > 0)
            Writer.newPage();
        Painter.setFont(Titolo);
        Painter.setPen(Qt::black);
        Painter.drawText(QRectF(40, 20, 515, 20), Qt::AlignLeft | Qt::AlignVCenter, Pagine[i].Titolo);
        Painter.setFont(Didascalia);
        for (const TCampoLayout& c : Pagine[i].Campi) {
            Painter.setPen(QColor(170, 170, 170));
            Painter.drawRect(c.Riquadro);
            Painter.setPen(QColor(60, 60, 60));
            Painter.drawText(QPointF(c.Riquadro.left(), c.Riquadro.top() - 1.5), c.Didascalia);
        }
    }
    return Painter.end();
}

QString Misura(double v) {
    return FloatToStr(v);
}

} // namespace

bool GeneraPaginaBase(const QString& NomeFileLayout, const QString& NomeFilePdf, const QString& NomeFileIni,
                      QString& Errore) {
    std::vector<TPaginaLayout> Pagine;
    if (!LeggiLayout(NomeFileLayout, Pagine, Errore))
        return false;
    const QString Disegno = NomeFilePdf + QStringLiteral(".disegno");
    if (!DisegnaPagine(Pagine, Disegno)) {
        QFile::remove(Disegno);
        Errore = QStringLiteral("Impossibile scrivere il file: ") + Disegno;
        return false;
    }
    TiPelkQuickPDF Engine;
    const bool Caricato = Engine.LoadFromFile(Disegno, {}) > 0;
    QFile::remove(Disegno);
    if (!Caricato) {
        Errore = Engine.UltimoErrore();
        return false;
    }
    Engine.SetOrigin(1);
    // Written as text: a page without fields, and two pages of one title, keep their sections.
    QString Testo;
    for (size_t i = 0; i < Pagine.size(); ++i) {
        Engine.SelectPage(int(i) + 1);
        Testo += u'[' + Pagine[i].Titolo + QStringLiteral("]\n");
        for (const TCampoLayout& c : Pagine[i].Campi) {
            const QRectF& r = c.Riquadro;
            if (Engine.NewFormField(c.Chiave, r.left(), r.top(), r.width(), r.height()) == 0) {
                Errore = Engine.UltimoErrore();
                return false;
            }
            Testo += c.Chiave + u'=' + Misura(r.left()) + u';' + Misura(r.top()) + u';' + Misura(r.width()) + u';' +
                     Misura(r.height()) + QStringLiteral(";\n");
        }
    }
    if (Engine.SaveToFile(NomeFilePdf) != 1) {
        Errore = Engine.UltimoErrore();
        return false;
    }
    TIniFile Coordinate;
    Coordinate.CaricaDaTesto(Testo);
    if (!Coordinate.SalvaSuFile(NomeFileIni)) {
        Errore = QStringLiteral("Impossibile scrivere il file: ") + NomeFileIni;
        return false;
    }
    return true;
}
