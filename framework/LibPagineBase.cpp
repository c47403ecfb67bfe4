#include "framework/LibPagineBase.h"

#include "framework/LibUtils.h"
#include "platform/IniFile.h"
#include "platform/TiPelkQuickPDF.h"

#include <QBuffer>
#include <QFile>
#include <QFontMetricsF>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRectF>

#include <vector>

namespace {

const QRectF PaginaA4(0, 0, 595, 842);
const QRectF SpazioTitolo(40, 20, 515, 20);
// The caption's baseline stands this far above its field.
constexpr double StaccoDidascalia = 1.5;

struct TVoceLayout {
    QString Chiave;
    QRectF Riquadro; // normalised: positive width and height
    QString Testo;
};

struct TPaginaLayout {
    QString Titolo;
    std::vector<TVoceLayout> Voci;
};

bool EUnTesto(const TVoceLayout& v) {
    return v.Chiave.startsWith(u'@');
}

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
            p.Voci.push_back({v.Chiave, QRectF(m[0], m[1], m[2], m[3]).normalized(), Parti.mid(4).join(u';').trimmed()});
        }
        Pagine.push_back(std::move(p));
    }
    if (Pagine.empty()) {
        Errore = QStringLiteral("Nessuna pagina nel file: ") + NomeFile;
        return false;
    }
    return true;
}

// The fonts of the drawing and their measures on the PDF's own device (72 points an inch), so
// that the boxes the layout reads are those the drawing fills.
struct TCaratteri {
    TCaratteri() : Dispositivo(&Buffer) {
        Dispositivo.setResolution(72);
        Titolo.setPointSizeF(12);
        Titolo.setBold(true);
        Didascalia.setPointSizeF(6);
    }
    QFont Titolo{QStringLiteral("Helvetica")};
    QFont Didascalia{QStringLiteral("Helvetica")};
    QBuffer Buffer;
    QPdfWriter Dispositivo;
};

// One line of text whose baseline starts at Origine: the box its words fill.
QRectF RiquadroRiga(const QFontMetricsF& m, const QPointF& Origine, const QString& Testo) {
    return QRectF(Origine.x(), Origine.y() - m.ascent(), m.horizontalAdvance(Testo), m.ascent() + m.descent());
}
// The baseline of a line centred in the box.
QPointF Centrata(const QFontMetricsF& m, const QRectF& r) {
    return QPointF(r.left(), r.center().y() + (m.ascent() - m.descent()) / 2);
}

struct TDisegnoTesto {
    QString Testo;
    QPointF Origine;
    bool Titolo = false;
};

// Where everything of the page goes: the fields, and each text with its baseline.
void Componi(const TCaratteri& c, const TPaginaLayout& p, TPaginaBase& Pagina, std::vector<TDisegnoTesto>& Disegni) {
    const QFontMetricsF MisureTitolo(c.Titolo, &c.Dispositivo);
    const QFontMetricsF Misure(c.Didascalia, &c.Dispositivo);
    Pagina.Titolo = p.Titolo;
    const QPointF OrigineTitolo = Centrata(MisureTitolo, SpazioTitolo);
    Disegni.push_back({p.Titolo, OrigineTitolo, true});
    Pagina.Testi.push_back({p.Titolo, RiquadroRiga(MisureTitolo, OrigineTitolo, p.Titolo)});
    for (const TVoceLayout& v : p.Voci) {
        if (EUnTesto(v)) {
            const QPointF o = Centrata(Misure, v.Riquadro);
            Disegni.push_back({v.Testo, o});
            Pagina.Testi.push_back({v.Testo, RiquadroRiga(Misure, o, v.Testo)});
            continue;
        }
        Pagina.Campi.push_back({v.Chiave, v.Riquadro});
        if (v.Testo.isEmpty())
            continue;
        const QPointF o(v.Riquadro.left(), v.Riquadro.top() - StaccoDidascalia);
        Disegni.push_back({v.Testo, o});
        Pagina.Testi.push_back({v.Testo, RiquadroRiga(Misure, o, v.Testo)});
    }
}

// The printed look of the pages: titles, captions, texts and frames.
bool DisegnaPagine(TCaratteri& c, const std::vector<TPaginaLayout>& Pagine, const QString& NomeFile) {
    QPdfWriter Writer(NomeFile);
    Writer.setResolution(72);
    Writer.setCreator(QStringLiteral("zov"));
    Writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    QPainter Painter;
    if (!Painter.begin(&Writer))
        return false;
    for (size_t i = 0; i < Pagine.size(); ++i) {
        if (i > 0)
            Writer.newPage();
        TPaginaBase Pagina;
        std::vector<TDisegnoTesto> Disegni;
        Componi(c, Pagine[i], Pagina, Disegni);
        Painter.setPen(QColor(170, 170, 170));
        for (const TCampoPaginaBase& f : Pagina.Campi)
            Painter.drawRect(f.Riquadro);
        for (const TDisegnoTesto& d : Disegni) {
            Painter.setFont(d.Titolo ? c.Titolo : c.Didascalia);
            Painter.setPen(d.Titolo ? QColor(Qt::black) : QColor(60, 60, 60));
            Painter.drawText(d.Origine, d.Testo);
        }
    }
    return Painter.end();
}

QString Misura(double v) {
    return FloatToStr(v);
}

} // namespace

QRectF RiquadroPaginaBase() {
    return PaginaA4;
}

bool LeggiPagineBase(const QString& NomeFileLayout, std::vector<TPaginaBase>& Pagine, QString& Errore) {
    std::vector<TPaginaLayout> Layout;
    if (!LeggiLayout(NomeFileLayout, Layout, Errore))
        return false;
    TCaratteri c;
    Pagine.clear();
    for (const TPaginaLayout& p : Layout) {
        std::vector<TDisegnoTesto> Disegni;
        Componi(c, p, Pagine.emplace_back(), Disegni);
    }
    return true;
}

bool GeneraPaginaBase(const QString& NomeFileLayout, const QString& NomeFilePdf, const QString& NomeFileIni,
                      QString& Errore) {
    std::vector<TPaginaLayout> Pagine;
    if (!LeggiLayout(NomeFileLayout, Pagine, Errore))
        return false;
    const QString Disegno = NomeFilePdf + QStringLiteral(".disegno");
    TCaratteri Caratteri;
    if (!DisegnaPagine(Caratteri, Pagine, Disegno)) {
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
        for (const TVoceLayout& c : Pagine[i].Voci) {
            if (EUnTesto(c))
                continue;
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
