#include "framework/LibPagineBase.h"

#include "framework/LibCaratteriStampa.h"
#include "framework/LibUtils.h"
#include "platform/IniFile.h"
#include "platform/TiPelkQuickPDF.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRectF>
#include <QScopeGuard>
#include <QTemporaryFile>

#include <algorithm>
#include <cmath>
#include <cstdio>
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

QString Misura(double v) {
    return FloatToStr(v);
}

// The fonts of the drawing and their measures on the PDF's own device (72 points an inch), so
// that the boxes the layout reads are those the drawing fills. The fonts are the prints' own, the
// same on every machine: the boxes, and so the checks of the pages, do not change with it.
struct TCaratteri {
    TCaratteri() : Dispositivo(&Buffer) { Dispositivo.setResolution(72); }
    // False, with the reason in Errore, when a font is missing.
    bool Prepara(QString& Errore) {
        Titolo = CarattereStampa(TCarattereStampa::Testo, 12, true, Errore);
        if (Errore.isEmpty())
            Didascalia = CarattereStampa(TCarattereStampa::Testo, 6, false, Errore);
        return Errore.isEmpty();
    }
    QFont Titolo;
    QFont Didascalia;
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

// A page as drawn: what it shows, and each text with its baseline.
struct TPaginaComposta {
    TPaginaBase Pagina;
    std::vector<TDisegnoTesto> Disegni;
};

// How far a field's caption may reach: to the nearest field or text to its right that shares the
// caption's line or the field's row, else to the page's right edge.
double ColonnaDidascalia(const TPaginaLayout& p, const TVoceLayout& Campo, double CimaDidascalia) {
    double Destra = PaginaA4.right();
    for (const TVoceLayout& v : p.Voci)
        if (&v != &Campo && v.Riquadro.left() > Campo.Riquadro.left() && v.Riquadro.top() < Campo.Riquadro.bottom() &&
            v.Riquadro.bottom() > CimaDidascalia)
            Destra = std::min(Destra, v.Riquadro.left());
    return Destra - Campo.Riquadro.left();
}

// Where everything of the page goes: the fields, and each text with its baseline. Empty, or the
// first text wider than its column: the title than the room to the page's right edge, a line of text than its
// box, a caption than the room its field gives it.
QString Componi(const TCaratteri& c, const TPaginaLayout& p, TPaginaComposta& Composta) {
    TPaginaBase& Pagina = Composta.Pagina;
    std::vector<TDisegnoTesto>& Disegni = Composta.Disegni;
    const QFontMetricsF MisureTitolo(c.Titolo, &c.Dispositivo);
    const QFontMetricsF Misure(c.Didascalia, &c.Dispositivo);
    QString Errore;
    const auto Controlla = [&](const QString& Testo, const QRectF& Riquadro, double Spazio) {
        if (Errore.isEmpty() && Riquadro.width() > Spazio)
            Errore = QStringLiteral("il testo \"") + Testo + QStringLiteral("\" è largo ") + Misura(std::round(Riquadro.width() * 10) / 10) +
                     QStringLiteral(" punti, più della sua colonna (") + Misura(std::round(Spazio * 10) / 10) + QStringLiteral(" punti)");
    };
    Pagina.Titolo = p.Titolo;
    const QPointF OrigineTitolo = Centrata(MisureTitolo, SpazioTitolo);
    Disegni.push_back({p.Titolo, OrigineTitolo, true});
    Pagina.Testi.push_back({p.Titolo, RiquadroRiga(MisureTitolo, OrigineTitolo, p.Titolo)});
    Controlla(p.Titolo, Pagina.Testi.back().Riquadro, PaginaA4.right() - OrigineTitolo.x());
    for (const TVoceLayout& v : p.Voci) {
        if (EUnTesto(v)) {
            const QPointF o = Centrata(Misure, v.Riquadro);
            Disegni.push_back({v.Testo, o});
            Pagina.Testi.push_back({v.Testo, RiquadroRiga(Misure, o, v.Testo)});
            Controlla(v.Testo, Pagina.Testi.back().Riquadro, v.Riquadro.width());
            continue;
        }
        Pagina.Campi.push_back({v.Chiave, v.Riquadro});
        if (v.Testo.isEmpty())
            continue;
        const QPointF o(v.Riquadro.left(), v.Riquadro.top() - StaccoDidascalia);
        Disegni.push_back({v.Testo, o});
        Pagina.Testi.push_back({v.Testo, RiquadroRiga(Misure, o, v.Testo)});
        const QRectF& r = Pagina.Testi.back().Riquadro;
        Controlla(v.Testo, r, ColonnaDidascalia(p, v, r.top()));
    }
    return Errore;
}

// Every page of the layout composed; false, with the layout, the page and the text in Errore,
// when a font is missing or a text does not fit its column.
bool ComponiPagine(const QString& NomeFileLayout, const std::vector<TPaginaLayout>& Layout, TCaratteri& c,
                   std::vector<TPaginaComposta>& Pagine, QString& Errore) {
    if (!c.Prepara(Errore)) {
        Errore = QStringLiteral("Pagina base ") + NomeFileLayout + QStringLiteral(": ") + Errore;
        return false;
    }
    Pagine.clear();
    for (size_t i = 0; i < Layout.size(); ++i) {
        const QString e = Componi(c, Layout[i], Pagine.emplace_back());
        if (!e.isEmpty()) {
            Errore = QStringLiteral("Pagina base ") + NomeFileLayout + QStringLiteral(", pagina ") + QString::number(i + 1) +
                     QStringLiteral(" \"") + Layout[i].Titolo + QStringLiteral("\": ") + e;
            return false;
        }
    }
    return true;
}

// The printed look of the pages: titles, captions, texts and frames.
bool DisegnaPagine(const TCaratteri& c, const std::vector<TPaginaComposta>& Pagine, QIODevice* File) {
    QPdfWriter Writer(File);
    Writer.setResolution(72);
    Writer.setCreator(QStringLiteral("zov"));
    Writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    QPainter Painter;
    if (!Painter.begin(&Writer))
        return false;
    for (size_t i = 0; i < Pagine.size(); ++i) {
        if (i > 0)
            Writer.newPage();
        Painter.setPen(QColor(170, 170, 170));
        for (const TCampoPaginaBase& f : Pagine[i].Pagina.Campi)
            Painter.drawRect(f.Riquadro);
        for (const TDisegnoTesto& d : Pagine[i].Disegni) {
            Painter.setFont(d.Titolo ? c.Titolo : c.Didascalia);
            Painter.setPen(d.Titolo ? QColor(Qt::black) : QColor(60, 60, 60));
            Painter.drawText(d.Origine, d.Testo);
        }
    }
    return Painter.end();
}

// Renames the written file over the one it replaces, in one step.
bool SostituisciFile(const QString& Nuovo, const QString& NomeFile) {
    return std::rename(QFile::encodeName(Nuovo).constData(), QFile::encodeName(NomeFile).constData()) == 0;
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
    std::vector<TPaginaComposta> Composte;
    if (!ComponiPagine(NomeFileLayout, Layout, c, Composte, Errore))
        return false;
    Pagine.clear();
    for (TPaginaComposta& p : Composte)
        Pagine.push_back(std::move(p.Pagina));
    return true;
}

bool GeneraPaginaBase(const QString& NomeFileLayout, const QString& NomeFilePdf, const QString& NomeFileIni,
                      QString& Errore) {
    std::vector<TPaginaLayout> Pagine;
    if (!LeggiLayout(NomeFileLayout, Pagine, Errore))
        return false;
    TCaratteri Caratteri;
    std::vector<TPaginaComposta> Composte;
    if (!ComponiPagine(NomeFileLayout, Pagine, Caratteri, Composte, Errore))
        return false;
    // The drawing goes to the temporary folder: nothing of it is left beside the pages.
    QTemporaryFile Disegno(QDir::tempPath() + QStringLiteral("/zov-pagina-base-XXXXXX.pdf"));
    if (!Disegno.open() || !DisegnaPagine(Caratteri, Composte, &Disegno) || !Disegno.flush()) {
        Errore = QStringLiteral("Impossibile scrivere il file: ") + Disegno.fileName();
        return false;
    }
    TiPelkQuickPDF Engine;
    if (Engine.LoadFromFile(Disegno.fileName(), {}) <= 0) {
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
    // Both files are written whole under names of their own and only then take the old ones'
    // place: a failure leaves the pages and their coordinates as they were, never one without the
    // other.
    const QString PdfNuovo = NomeFilePdf + QStringLiteral(".nuovo");
    const QString IniNuovo = NomeFileIni + QStringLiteral(".nuovo");
    const auto Rimuovi = qScopeGuard([&] {
        QFile::remove(PdfNuovo);
        QFile::remove(IniNuovo);
    });
    if (Engine.SaveToFile(PdfNuovo) != 1) {
        Errore = Engine.UltimoErrore();
        return false;
    }
    TIniFile Coordinate;
    Coordinate.CaricaDaTesto(Testo);
    if (!Coordinate.SalvaSuFile(IniNuovo)) {
        Errore = QStringLiteral("Impossibile scrivere il file: ") + NomeFileIni;
        return false;
    }
    if (!SostituisciFile(PdfNuovo, NomeFilePdf)) {
        Errore = QStringLiteral("Impossibile scrivere il file: ") + NomeFilePdf;
        return false;
    }
    if (!SostituisciFile(IniNuovo, NomeFileIni)) {
        Errore = QStringLiteral("Impossibile scrivere il file: ") + NomeFileIni;
        return false;
    }
    return true;
}
