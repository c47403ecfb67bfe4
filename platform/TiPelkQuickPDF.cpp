#include "platform/TiPelkQuickPDF.h"

#include "platform/Cp1252.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSaveFile>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFAcroFormDocumentHelper.hh>
#include <qpdf/QPDFFormFieldObjectHelper.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>
#include <qpdf/Pl_Buffer.hh>

#include <array>
#include <cmath>
#include <cstdio>
#include <optional>
#include <set>
#include <stdexcept>
#include <vector>

namespace {

struct TMetricaFont {
    const char* Nome;
    int Ascendente;
    int Discendente;
    bool Monospazio;
};

// The standard fonts the prints use, with their AFM ascender and descender.
constexpr std::array<TMetricaFont, 5> FontStandard = {{
    {"Courier", 629, -157, true},
    {"Courier-Bold", 629, -157, true},
    {"Courier-BoldOblique", 629, -157, true},
    {"Courier-Oblique", 629, -157, true},
    {"Helvetica", 718, -207, false},
}};

// Helvetica's advance widths (1/1000 em) of the printable ASCII characters from the blank on.
constexpr std::array<short, 95> LarghezzeHelvetica = {
    278, 278, 355, 556, 556, 889, 667, 191, 333, 333, 389, 584, 278, 333, 278, 278, // ' ' .. '/'
    556, 556, 556, 556, 556, 556, 556, 556, 556, 556, 278, 278, 584, 584, 584, 556, // '0' .. '?'
    1015, 667, 667, 722, 722, 667, 611, 778, 722, 278, 500, 667, 556, 833, 722, 778, // '@' .. 'O'
    667, 778, 722, 667, 611, 722, 667, 944, 667, 667, 611, 278, 278, 278, 469, 556, // 'P' .. '_'
    333, 556, 556, 500, 556, 556, 278, 556, 556, 222, 222, 500, 222, 833, 556, 556, // '`' .. 'o'
    556, 556, 333, 500, 278, 556, 500, 722, 500, 500, 500, 334, 260, 334, 584};     // 'p' .. '~'

int LarghezzaCarattere(const TMetricaFont& Font, unsigned char c) {
    if (Font.Monospazio)
        return 600;
    if (c >= 32 && c <= 126)
        return LarghezzeHelvetica[c - 32];
    // Accented letters and signs of the code page: the width of an ordinary letter.
    return 556;
}

// Appends v with three decimals, a value that rounds to zero as 0, as QByteArray::number(v, 'f', 3)
// writes it: every line of a report passes here twice, and Qt's formatting costs more than the
// rest of the line. The thousandths are the product v * 1000 rounded, which rounds as the exact
// value does unless the product lies within its own error of a half (and Qt rounds an exact half
// away from zero): values that near a half, and those too large for the integer, go to Qt.
void AggiungiNumero(QByteArray& r, double v) {
    if (std::abs(v) < 0.0005)
        v = 0;
    const double Millesimi = std::abs(v) * 1000;
    const double Frazione = Millesimi - std::floor(Millesimi);
    if (!(Millesimi < 1e12) || std::abs(Frazione - 0.5) < 1e-3) {
        r += QByteArray::number(v, 'f', 3);
        return;
    }
    auto n = static_cast<unsigned long long>(Millesimi + 0.5);
    char Cifre[24];
    char* p = std::end(Cifre);
    for (int i = 0; i < 3; ++i, n /= 10)
        *--p = char('0' + n % 10);
    *--p = '.';
    do {
        *--p = char('0' + n % 10);
        n /= 10;
    } while (n != 0);
    if (v < 0)
        *--p = '-';
    r.append(p, std::end(Cifre) - p);
}

QByteArray Numero(double v) {
    QByteArray r;
    AggiungiNumero(r, v);
    return r;
}

// Appends the text as a PDF literal string of Windows-1252 bytes. The buffer is grown once for the
// longest escape of every character and cut back after.
void AggiungiLetterale(QByteArray& r, const QString& Testo) {
    const qsizetype Inizio = r.size();
    r.resize(Inizio + 4 * Testo.size() + 2);
    char* p = r.data() + Inizio;
    *p++ = '(';
    for (const QChar Carattere : Testo) {
        const char16_t u = Carattere.unicode();
        // The characters of Latin-1's printable half are their own byte; the code page's table
        // places the others.
        const auto b = static_cast<unsigned char>(u < 0x80 || (u >= 0xA0 && u <= 0xFF) ? char(u)
                                                                                      : CodificaCp1252(QString(Carattere))[0]);
        if (b == '(' || b == ')' || b == '\\') {
            *p++ = '\\';
            *p++ = char(b);
        } else if (b < 32) {
            *p++ = '\\';
            *p++ = char('0' + (b >> 6));
            *p++ = char('0' + ((b >> 3) & 7));
            *p++ = char('0' + (b & 7));
        } else {
            *p++ = char(b);
        }
    }
    *p++ = ')';
    r.truncate(p - r.data());
}

QString Testo(const std::exception& e) {
    return QString::fromLocal8Bit(e.what());
}

std::string NomeFileLocale(const QString& NomeFile) {
    return QFile::encodeName(NomeFile).toStdString();
}

// A file's bytes, for qpdf to parse from memory: from a file it seeks and reads a few bytes per
// object, and a merge of a thousand page files spent a third of its time in those reads.
QByteArray ContenutoFile(const QString& NomeFile) {
    QFile f(NomeFile);
    QByteArray Dati;
    if (f.open(QIODevice::ReadOnly))
        Dati = f.readAll();
    if (!f.isOpen() || f.error() != QFileDevice::NoError)
        throw std::runtime_error((NomeFile + QStringLiteral(": ") + f.errorString()).toLocal8Bit().toStdString());
    return Dati;
}

} // namespace

struct TiPelkQuickPDF::TDocumento {
    // The loaded file's bytes, which the document reads in place: declared first, to go last.
    QByteArray Dati;
    QPDF Pdf;
    std::vector<QPDFPageObjectHelper> Pagine;
    // What was drawn on each page (index 0-based) and not yet written into it, and the fonts that
    // drawing names.
    std::map<int, QByteArray> Disegnato;
    std::map<int, std::map<int, int>> FontUsati;
    std::vector<QPDFFormFieldObjectHelper> Campi;
    int Pagina = 0; // selected, 1-based
    // The pages' media boxes, read once: qpdf parses a box's numbers from their text on every
    // read, and each line drawn needs its page's box. Pages are only appended, and nothing here
    // changes a box.
    std::vector<std::optional<QPDFObjectHandle::Rectangle>> Riquadri;

    const QPDFObjectHandle::Rectangle& Riquadro(int Indice) {
        if (Riquadri.size() < Pagine.size())
            Riquadri.resize(Pagine.size());
        std::optional<QPDFObjectHandle::Rectangle>& r = Riquadri[size_t(Indice)];
        if (!r)
            r = Pagine[size_t(Indice)].getMediaBox().getArrayAsRectangle();
        return *r;
    }
    const QPDFObjectHandle::Rectangle& RiquadroScelto() { return Riquadro(Pagina - 1); }

    // The drawing goes into the pages: their own content in q/Q, then ours, and our fonts in
    // their resources.
    void ScriviDisegni() {
        for (auto& [Indice, Operazioni] : Disegnato) {
            QPDFPageObjectHelper& Pagina = Pagine[size_t(Indice)];
            QPDFObjectHandle Risorse = Pagina.getAttribute("/Resources", true);
            if (!Risorse.isDictionary()) {
                Risorse = QPDFObjectHandle::newDictionary();
                Pagina.getObjectHandle().replaceKey("/Resources", Risorse);
            }
            QPDFObjectHandle Font = Risorse.getKey("/Font");
            if (!Font.isDictionary()) {
                Font = QPDFObjectHandle::newDictionary();
            } else {
                // A font dictionary may be shared with other pages: the page gets its own copy.
                Font = Font.shallowCopy();
            }
            Risorse.replaceKey("/Font", Font);
            for (const auto& [Id, NumeroStandard] : FontUsati[Indice]) {
                QPDFObjectHandle f = QPDFObjectHandle::newDictionary();
                f.replaceKey("/Type", QPDFObjectHandle::newName("/Font"));
                f.replaceKey("/Subtype", QPDFObjectHandle::newName("/Type1"));
                f.replaceKey("/BaseFont", QPDFObjectHandle::newName(std::string("/") +
                                                                     FontStandard[size_t(NumeroStandard)].Nome));
                f.replaceKey("/Encoding", QPDFObjectHandle::newName("/WinAnsiEncoding"));
                Font.replaceKey("/ZovF" + std::to_string(Id), Pdf.makeIndirectObject(f));
            }
            Pagina.addPageContents(QPDFObjectHandle::newStream(&Pdf, "q\n"), true);
            Pagina.addPageContents(QPDFObjectHandle::newStream(&Pdf, QByteArray(QByteArray("Q\n") + Operazioni).toStdString()), false);
        }
        Disegnato.clear();
        FontUsati.clear();
    }
};

TiPelkQuickPDF::TiPelkQuickPDF() = default;
TiPelkQuickPDF::~TiPelkQuickPDF() = default;

bool TiPelkQuickPDF::Fallito(const std::exception& e) {
    FUltimoErrore = Testo(e);
    return false;
}

int TiPelkQuickPDF::LoadFromFile(const QString& NomeFile, const QString& Password) {
    auto d = std::make_unique<TDocumento>();
    try {
        d->Pdf.setSuppressWarnings(true);
        d->Dati = ContenutoFile(NomeFile);
        d->Pdf.processMemoryFile(NomeFileLocale(NomeFile).c_str(), d->Dati.constData(), size_t(d->Dati.size()),
                                 Password.isEmpty() ? nullptr : Password.toStdString().c_str());
        QPDFPageDocumentHelper Pagine(d->Pdf);
        // Every page carries its resources itself, so that adding our fonts touches no other page.
        Pagine.pushInheritedAttributesToPage();
        d->Pagine = Pagine.getAllPages();
        d->Campi = QPDFAcroFormDocumentHelper(d->Pdf).getFormFields();
    } catch (const std::exception& e) {
        Fallito(e);
        return 0;
    }
    d->Pagina = d->Pagine.empty() ? 0 : 1;
    const int Id = FProssimoDocumento++;
    FDocumenti[Id] = std::move(d);
    FDocumentoScelto = Id;
    return Id;
}

int TiPelkQuickPDF::NewDocument() {
    auto d = std::make_unique<TDocumento>();
    try {
        d->Pdf.emptyPDF();
    } catch (const std::exception& e) {
        Fallito(e);
        return 0;
    }
    const int Id = FProssimoDocumento++;
    FDocumenti[Id] = std::move(d);
    FDocumentoScelto = Id;
    if (NewPage() == 0) {
        RemoveDocument(Id);
        return 0;
    }
    return Id;
}

bool TiPelkQuickPDF::SelectDocument(int Id) {
    if (!FDocumenti.count(Id))
        return false;
    FDocumentoScelto = Id;
    return true;
}

bool TiPelkQuickPDF::RemoveDocument(int Id) {
    if (!FDocumenti.erase(Id))
        return false;
    if (FDocumentoScelto == Id)
        FDocumentoScelto = 0;
    return true;
}

TiPelkQuickPDF::TDocumento* TiPelkQuickPDF::Documento() const {
    const auto d = FDocumenti.find(FDocumentoScelto);
    return d == FDocumenti.end() ? nullptr : d->second.get();
}

int TiPelkQuickPDF::SaveToFile(const QString& NomeFile) {
    TDocumento* d = Documento();
    if (!d) {
        FUltimoErrore = QStringLiteral("Nessun documento selezionato");
        return 0;
    }
    QSaveFile File(NomeFile);
    try {
        d->ScriviDisegni();
        QPDFWriter w(d->Pdf);
        w.setOutputMemory();
        w.write();
        const std::shared_ptr<Buffer> b = w.getBufferSharedPointer();
        if (!File.open(QIODevice::WriteOnly) ||
            File.write(reinterpret_cast<const char*>(b->getBuffer()), qint64(b->getSize())) != qint64(b->getSize()) ||
            !File.commit()) {
            FUltimoErrore = File.errorString();
            return 0;
        }
    } catch (const std::exception& e) {
        Fallito(e);
        return 0;
    }
    return 1;
}

int TiPelkQuickPDF::PageCount() const {
    const TDocumento* d = Documento();
    return d ? int(d->Pagine.size()) : 0;
}

bool TiPelkQuickPDF::SelectPage(int Pagina) {
    TDocumento* d = Documento();
    if (!d || Pagina < 1 || Pagina > int(d->Pagine.size()))
        return false;
    d->Pagina = Pagina;
    return true;
}

bool TiPelkQuickPDF::PaginaPronta() const {
    const TDocumento* d = Documento();
    return d && d->Pagina >= 1;
}

double TiPelkQuickPDF::PageWidth() const {
    if (!PaginaPronta())
        return 0;
    const auto& r = Documento()->RiquadroScelto();
    return r.urx - r.llx;
}

double TiPelkQuickPDF::PageHeight() const {
    if (!PaginaPronta())
        return 0;
    const auto& r = Documento()->RiquadroScelto();
    return r.ury - r.lly;
}

int TiPelkQuickPDF::NewPage() {
    TDocumento* d = Documento();
    if (!d) {
        FUltimoErrore = QStringLiteral("Nessun documento selezionato");
        return 0;
    }
    try {
        const QPDFObjectHandle::Rectangle Formato =
            d->Pagine.empty() ? QPDFObjectHandle::Rectangle(0, 0, 595.28, 841.89) : d->Riquadro(int(d->Pagine.size()) - 1);
        QPDFObjectHandle Pagina = QPDFObjectHandle::newDictionary();
        Pagina.replaceKey("/Type", QPDFObjectHandle::newName("/Page"));
        Pagina.replaceKey("/MediaBox", QPDFObjectHandle::newFromRectangle(Formato));
        Pagina.replaceKey("/Resources", QPDFObjectHandle::newDictionary());
        Pagina.replaceKey("/Contents", QPDFObjectHandle::newStream(&d->Pdf, std::string()));
        QPDFPageDocumentHelper(d->Pdf).addPage(QPDFPageObjectHelper(d->Pdf.makeIndirectObject(Pagina)), false);
        d->Pagine = QPDFPageDocumentHelper(d->Pdf).getAllPages();
    } catch (const std::exception& e) {
        Fallito(e);
        return 0;
    }
    d->Pagina = int(d->Pagine.size());
    return d->Pagina;
}

bool TiPelkQuickPDF::SetInformation(const QString& Chiave, const QString& Valore) {
    TDocumento* d = Documento();
    if (!d)
        return false;
    try {
        QPDFObjectHandle Trailer = d->Pdf.getTrailer();
        QPDFObjectHandle Info = Trailer.getKey("/Info");
        if (!Info.isDictionary()) {
            Info = d->Pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
            Trailer.replaceKey("/Info", Info);
        }
        Info.replaceKey("/" + Chiave.toStdString(), QPDFObjectHandle::newUnicodeString(Valore.toStdString()));
    } catch (const std::exception& e) {
        return Fallito(e);
    }
    return true;
}

double TiPelkQuickPDF::XPdf(double Left) const {
    return Documento()->RiquadroScelto().llx + Left;
}

double TiPelkQuickPDF::YPdf(double Top) const {
    const auto& r = Documento()->RiquadroScelto();
    return FOrigineAlta ? r.ury - Top : r.lly + Top;
}

int TiPelkQuickPDF::AddStandardFont(int NumeroStandard) {
    if (NumeroStandard < 0 || NumeroStandard >= int(FontStandard.size()))
        return 0;
    const int Id = int(FFont.size()) + 1;
    FFont[Id] = NumeroStandard;
    return Id;
}

bool TiPelkQuickPDF::SelectFont(int Id) {
    if (!FFont.count(Id))
        return false;
    FFontScelto = Id;
    return true;
}

void TiPelkQuickPDF::SetTextColor(double Rosso, double Verde, double Blu) {
    FColoreTesto[0] = Rosso;
    FColoreTesto[1] = Verde;
    FColoreTesto[2] = Blu;
}

void TiPelkQuickPDF::SetLineColor(double Rosso, double Verde, double Blu) {
    FColoreLinea[0] = Rosso;
    FColoreLinea[1] = Verde;
    FColoreLinea[2] = Blu;
}

double TiPelkQuickPDF::GetTextWidth(const QString& Testo) const {
    const auto f = FFont.find(FFontScelto);
    if (f == FFont.end())
        return 0;
    const TMetricaFont& Metrica = FontStandard[size_t(f->second)];
    qint64 Millesimi = 0;
    for (const char c : CodificaCp1252(Testo))
        Millesimi += LarghezzaCarattere(Metrica, static_cast<unsigned char>(c));
    return double(Millesimi) * FDimensione / 1000.0;
}

double TiPelkQuickPDF::GetTextHeight() const {
    const auto f = FFont.find(FFontScelto);
    if (f == FFont.end())
        return 0;
    const TMetricaFont& Metrica = FontStandard[size_t(f->second)];
    return double(Metrica.Ascendente - Metrica.Discendente) * FDimensione / 1000.0;
}

QByteArray& TiPelkQuickPDF::Disegno() {
    TDocumento* d = Documento();
    if (const auto f = FFont.find(FFontScelto); f != FFont.end())
        d->FontUsati[d->Pagina - 1][f->first] = f->second;
    return d->Disegnato[d->Pagina - 1];
}

void TiPelkQuickPDF::ScriviTesto(double X, double Y, double Angolo, const QString& Testo) {
    // Font, size, mode, colour and turn are the same from one line to the next: their operators
    // are written once and copied.
    const TStatoTesto Stato{FFontScelto, FDimensione, FModoTesto == 1 ? 1 : 0,
                            {FColoreTesto[0], FColoreTesto[1], FColoreTesto[2]}, Angolo};
    if (FApertura.isEmpty() || Stato != FStatoApertura) {
        const double Rad = Angolo * M_PI / 180.0;
        const double c = std::cos(Rad), s = std::sin(Rad);
        QByteArray Colore = Numero(FColoreTesto[0]) + ' ' + Numero(FColoreTesto[1]) + ' ' + Numero(FColoreTesto[2]);
        FApertura = "BT /ZovF" + QByteArray::number(Stato.Font) + ' ' + Numero(FDimensione) + " Tf " +
                    QByteArray::number(Stato.Modo) + " Tr " + Colore + " rg " + Colore + " RG " + Numero(c) + ' ' +
                    Numero(s) + ' ' + Numero(-s) + ' ' + Numero(c) + ' ';
        FStatoApertura = Stato;
    }
    QByteArray& r = Disegno();
    r += FApertura;
    AggiungiNumero(r, X);
    r += ' ';
    AggiungiNumero(r, Y);
    r += " Tm ";
    AggiungiLetterale(r, Testo);
    r += " Tj ET\n";
}

bool TiPelkQuickPDF::DrawText(double Left, double Top, const QString& Testo) {
    return DrawRotatedText(Left, Top, 0, Testo);
}

bool TiPelkQuickPDF::DrawRotatedText(double Left, double Top, double Angolo, const QString& Testo) {
    if (!PaginaPronta() || !FFont.count(FFontScelto))
        return false;
    // Turning counter-clockwise on the page is the same angle in PDF space, whose y runs upwards.
    ScriviTesto(XPdf(Left), YPdf(Top), Angolo, Testo);
    return true;
}

void TiPelkQuickPDF::RigheNelBox(double Left, double Top, double Width, double Height, const QStringList& Righe,
                                 int Opzioni) {
    const auto f = FFont.find(FFontScelto);
    const TMetricaFont& Metrica = FontStandard[size_t(f->second)];
    const double AltezzaRiga = GetTextHeight();
    const double Ascendente = Metrica.Ascendente * FDimensione / 1000.0;
    const double Occupato = AltezzaRiga * double(Righe.size());
    double Alto = Top;
    if (Opzioni == 1)
        Alto = Top + (Height - Occupato) / 2;
    else if (Opzioni == 2)
        Alto = Top + Height - Occupato;
    for (const QString& Riga : Righe) {
        double x = Left;
        if (FAllineamento == 1)
            x = Left + (Width - GetTextWidth(Riga)) / 2;
        else if (FAllineamento == 2)
            x = Left + Width - GetTextWidth(Riga);
        // With the top-left origin the baseline lies an ascender below the line's top.
        const double Base = FOrigineAlta ? Alto + Ascendente : Alto + AltezzaRiga - Ascendente;
        ScriviTesto(XPdf(x), YPdf(Base), 0, Riga);
        Alto += AltezzaRiga;
    }
}

bool TiPelkQuickPDF::DrawTextBox(double Left, double Top, double Width, double Height, const QString& Testo,
                                 int Opzioni) {
    if (!PaginaPronta() || !FFont.count(FFontScelto))
        return false;
    // Lines break at blanks where the text is wider than the box; a word wider than the box keeps
    // its line.
    QStringList Righe;
    for (const QString& Paragrafo : Testo.split(QLatin1Char('\n'))) {
        QString Riga;
        for (const QString& Parola : Paragrafo.split(QLatin1Char(' '))) {
            const QString Prova = Riga.isEmpty() ? Parola : Riga + QLatin1Char(' ') + Parola;
            if (!Riga.isEmpty() && GetTextWidth(Prova) > Width) {
                Righe << Riga;
                Riga = Parola;
            } else {
                Riga = Prova;
            }
        }
        Righe << Riga;
    }
    RigheNelBox(Left, Top, Width, Height, Righe, Opzioni);
    return true;
}

bool TiPelkQuickPDF::FitTextBox(double Left, double Top, double Width, double Height, const QString& Testo,
                                int Opzioni) {
    if (!PaginaPronta() || !FFont.count(FFontScelto))
        return false;
    const double Dimensione = FDimensione;
    const double Larghezza = GetTextWidth(Testo);
    if (Larghezza > Width && Larghezza > 0)
        FDimensione = FDimensione * Width / Larghezza;
    if (GetTextHeight() > Height && GetTextHeight() > 0)
        FDimensione = FDimensione * Height / GetTextHeight();
    RigheNelBox(Left, Top, Width, Height, {Testo}, Opzioni);
    FDimensione = Dimensione;
    return true;
}

bool TiPelkQuickPDF::DrawBox(double Left, double Top, double Width, double Height, int Opzioni) {
    if (!PaginaPronta())
        return false;
    const double Basso = FOrigineAlta ? YPdf(Top + Height) : YPdf(Top);
    const QByteArray Colore = Numero(FColoreLinea[0]) + ' ' + Numero(FColoreLinea[1]) + ' ' + Numero(FColoreLinea[2]);
    Disegno() += "q " + Colore + " RG " + Colore + " rg 0.5 w " + Numero(XPdf(Left)) + ' ' + Numero(Basso) + ' ' +
                 Numero(Width) + ' ' + Numero(Height) + (Opzioni == 1 ? " re f Q\n" : " re S Q\n");
    return true;
}

int TiPelkQuickPDF::FormFieldCount() const {
    const TDocumento* d = Documento();
    return d ? int(d->Campi.size()) : 0;
}

QString TiPelkQuickPDF::GetFormFieldTitle(int Indice) const {
    TDocumento* d = Documento();
    if (!d || Indice < 1 || Indice > int(d->Campi.size()))
        return {};
    return QString::fromStdString(d->Campi[size_t(Indice - 1)].getPartialName());
}

bool TiPelkQuickPDF::SetFormFieldChildTitle(int Indice, const QString& Titolo) {
    TDocumento* d = Documento();
    if (!d || Indice < 1 || Indice > int(d->Campi.size()))
        return false;
    try {
        d->Campi[size_t(Indice - 1)].setFieldAttribute("/T", Titolo.toStdString());
    } catch (const std::exception& e) {
        return Fallito(e);
    }
    return true;
}

int TiPelkQuickPDF::NewFormField(const QString& Titolo, double Left, double Top, double Width, double Height) {
    if (!PaginaPronta())
        return 0;
    TDocumento* d = Documento();
    try {
        QPDF& Pdf = d->Pdf;
        QPDFPageObjectHelper& Pagina = d->Pagine[size_t(d->Pagina - 1)];
        QPDFObjectHandle Radice = Pdf.getRoot();
        QPDFObjectHandle Modulo = Radice.getKey("/AcroForm");
        if (!Modulo.isDictionary()) {
            Modulo = Pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
            Modulo.replaceKey("/Fields", QPDFObjectHandle::newArray());
            QPDFObjectHandle Helv = QPDFObjectHandle::newDictionary();
            Helv.replaceKey("/Type", QPDFObjectHandle::newName("/Font"));
            Helv.replaceKey("/Subtype", QPDFObjectHandle::newName("/Type1"));
            Helv.replaceKey("/BaseFont", QPDFObjectHandle::newName("/Helvetica"));
            Helv.replaceKey("/Encoding", QPDFObjectHandle::newName("/WinAnsiEncoding"));
            QPDFObjectHandle Font = QPDFObjectHandle::newDictionary();
            Font.replaceKey("/Helv", Pdf.makeIndirectObject(Helv));
            QPDFObjectHandle Risorse = QPDFObjectHandle::newDictionary();
            Risorse.replaceKey("/Font", Font);
            Modulo.replaceKey("/DR", Risorse);
            Modulo.replaceKey("/DA", QPDFObjectHandle::newString("/Helv 0 Tf 0 g"));
            Radice.replaceKey("/AcroForm", Modulo);
        }
        const double x = XPdf(Left);
        const double y1 = FOrigineAlta ? YPdf(Top + Height) : YPdf(Top);
        QPDFObjectHandle Campo = QPDFObjectHandle::newDictionary();
        Campo.replaceKey("/Type", QPDFObjectHandle::newName("/Annot"));
        Campo.replaceKey("/Subtype", QPDFObjectHandle::newName("/Widget"));
        Campo.replaceKey("/FT", QPDFObjectHandle::newName("/Tx"));
        Campo.replaceKey("/T", QPDFObjectHandle::newUnicodeString(Titolo.toStdString()));
        Campo.replaceKey("/F", QPDFObjectHandle::newInteger(4));
        Campo.replaceKey("/DA", QPDFObjectHandle::newString("/Helv 0 Tf 0 g"));
        Campo.replaceKey("/Border", QPDFObjectHandle::parse("[0 0 0]"));
        Campo.replaceKey("/MK", QPDFObjectHandle::newDictionary());
        Campo.replaceKey("/Rect", QPDFObjectHandle::newFromRectangle(
                                      QPDFObjectHandle::Rectangle(x, y1, x + Width, y1 + Height)));
        Campo.replaceKey("/P", Pagina.getObjectHandle());
        Campo = Pdf.makeIndirectObject(Campo);
        QPDFObjectHandle Annotazioni = Pagina.getObjectHandle().getKey("/Annots");
        if (!Annotazioni.isArray()) {
            Annotazioni = QPDFObjectHandle::newArray();
            Pagina.getObjectHandle().replaceKey("/Annots", Annotazioni);
        }
        Annotazioni.appendItem(Campo);
        Modulo.getKey("/Fields").appendItem(Campo);
        d->Campi = QPDFAcroFormDocumentHelper(Pdf).getFormFields();
    } catch (const std::exception& e) {
        Fallito(e);
        return 0;
    }
    return int(d->Campi.size());
}

void TiPelkQuickPDF::ClearFileList(const QString& Lista) {
    FListe[Lista.toLower()].clear();
}

int TiPelkQuickPDF::AddToFileList(const QString& Lista, const QString& NomeFile) {
    QStringList& l = FListe[Lista.toLower()];
    l << NomeFile;
    return int(l.size());
}

int TiPelkQuickPDF::FileListCount(const QString& Lista) const {
    const auto l = FListe.find(Lista.toLower());
    return l == FListe.end() ? 0 : int(l->second.size());
}

QString TiPelkQuickPDF::FileListItem(const QString& Lista, int Indice) const {
    const auto l = FListe.find(Lista.toLower());
    if (l == FListe.end() || Indice < 1 || Indice > l->second.size())
        return {};
    return l->second[Indice - 1];
}

namespace {

// A text equal for equal objects of different files: the object with everything it reaches, an
// indirect object by a hash of its own text, a stream by its dictionary and raw data. One file's
// objects are hashed once.
class TImpronte {
public:
    std::string Di(QPDFObjectHandle o) {
        if (!o.isIndirect())
            return Testo(o);
        const QPDFObjGen og = o.getObjGen();
        if (const auto f = FFatte.find(og); f != FFatte.end())
            return f->second;
        // An object reached again from inside itself: named by its place in the file, so that
        // objects around a loop are shared only with a loop laid out the same way.
        if (!FInCorso.insert(og).second)
            return "@" + og.unparse();
        const std::string t = Testo(o);
        FInCorso.erase(og);
        return FFatte[og] = Hash(t.data(), t.size());
    }

private:
    static std::string Hash(const void* Dati, size_t Dimensione) {
        return QCryptographicHash::hash(QByteArrayView(static_cast<const char*>(Dati), qsizetype(Dimensione)),
                                        QCryptographicHash::Sha256)
            .toStdString();
    }
    std::string Testo(QPDFObjectHandle o) {
        if (o.isStream()) {
            const std::shared_ptr<Buffer> Dati = o.getRawStreamData();
            return "S" + Testo(o.getDict()) + Hash(Dati->getBuffer(), Dati->getSize());
        }
        if (o.isDictionary()) {
            std::string t = "<<";
            for (auto& [Chiave, Valore] : o.ditems())
                t += Chiave + ' ' + Di(Valore) + ' ';
            return t + ">>";
        }
        if (o.isArray()) {
            std::string t = "[";
            for (auto& Valore : o.aitems())
                t += Di(Valore) + ' ';
            return t + "]";
        }
        return o.unparseResolved();
    }

    std::map<QPDFObjGen, std::string> FFatte;
    std::set<QPDFObjGen> FInCorso;
};

// The merge of page files into one document, where what the pages have alike (the base page's
// fonts and other resources, its content, the defaults of its form) is written once and
// shared by every page: each page file is a copy of one base page, and a copy of its resources
// per page would make a long document's size and memory grow by a whole base page a page. Each
// file is read, copied and closed in turn.
class TUnione {
public:
    TUnione() {
        FUscita.setSuppressWarnings(true);
        FUscita.emptyPDF();
        // The helpers read the document when made: after it exists.
        FPagine.emplace(FUscita);
        FModulo.emplace(FUscita);
    }

    void Aggiungi(const QString& File) {
        // Outlives the parse below: qpdf reads the bytes in place.
        const QByteArray Dati = ContenutoFile(File);
        QPDF Ingresso;
        Ingresso.setSuppressWarnings(true);
        // Its streams are copied as they are reached: the bytes are let go before the output is written.
        Ingresso.setImmediateCopyFrom(true);
        Ingresso.processMemoryFile(NomeFileLocale(File).c_str(), Dati.constData(), size_t(Dati.size()));
        FVersioni.emplace(Ingresso.getPDFVersion(), Ingresso.getExtensionLevel());
        QPDFPageDocumentHelper Pagine(Ingresso);
        Pagine.pushInheritedAttributesToPage();
        TImpronte Impronte;
        const bool ConModulo = Ingresso.getRoot().getKey("/AcroForm").isDictionary();
        const bool ModuloUguale = ConModulo && ModuloComeUscita(Ingresso, Impronte);
        QPDFAcroFormDocumentHelper Modulo(Ingresso);
        for (QPDFPageObjectHelper& Pagina : Pagine.getAllPages()) {
            std::vector<TPosto> Posti = StaccaCondivisi(Pagina.getObjectHandle(), Impronte);
            FPagine->addPage(Pagina, false);
            // The copy made by addPage: the output keeps what it copied from each object.
            QPDFObjectHandle Copia = FUscita.copyForeignObject(Pagina.getObjectHandle());
            RiattaccaCondivisi(Copia, Posti);
            if (ModuloUguale)
                AggiungiCampi(Copia);
            else if (ConModulo)
                FModulo->fixCopiedAnnotations(Copia, Pagina.getObjectHandle(), Modulo);
        }
        if (ModuloUguale)
            FModulo->invalidateCache();
    }

    void Scrivi(const std::string& File) {
        QPDFWriter w(FUscita, File.c_str());
        for (const auto& [Versione, Estensione] : FVersioni)
            w.setMinimumPDFVersion(Versione, Estensione);
        w.write();
    }

private:
    // Where a page holds an object it may share: a resource (category and name) or a content
    // stream (its place in /Contents, -1 for /Contents itself).
    struct TPosto {
        std::string Categoria;
        std::string Nome;
        int Indice = -1;
        std::string Impronta;
        // The output's equal object, taken out of the page before its copy; none when this page
        // brings it first.
        QPDFObjectHandle Condiviso;
    };

    // Whether the file's form has the defaults (default resources and appearance) of the output's
    // form, which takes them from the first file: then the fields copied with its pages are
    // complete as they are (qpdf's general merge of two forms renames resources and keeps a copy
    // of every field, a large part of a long document's memory).
    bool ModuloComeUscita(QPDF& Ingresso, TImpronte& Impronte) {
        QPDFObjectHandle Modulo = Ingresso.getRoot().getKey("/AcroForm");
        std::string Impronta;
        for (auto& [Chiave, Valore] : Modulo.ditems())
            if (Chiave != "/Fields")
                Impronta += Chiave + ' ' + Impronte.Di(Valore) + ' ';
        if (FUscita.getRoot().getKey("/AcroForm").isDictionary())
            return !FImprontaModulo.empty() && Impronta == FImprontaModulo;
        QPDFObjectHandle Uscita = QPDFObjectHandle::newDictionary();
        for (auto& [Chiave, Valore] : Modulo.ditems())
            if (Chiave != "/Fields")
                Uscita.replaceKey(Chiave, FUscita.copyForeignObject(Valore.isIndirect() ? Valore : Ingresso.makeIndirectObject(Valore)));
        Uscita.replaceKey("/Fields", QPDFObjectHandle::newArray());
        FUscita.getRoot().replaceKey("/AcroForm", FUscita.makeIndirectObject(Uscita));
        FImprontaModulo = Impronta;
        return true;
    }

    // The fields of the copied page's widgets into the output's form: the top of each one's
    // field tree, once.
    void AggiungiCampi(QPDFObjectHandle Copia) {
        QPDFObjectHandle Campi = FUscita.getRoot().getKey("/AcroForm").getKey("/Fields");
        QPDFObjectHandle Annotazioni = Copia.getKey("/Annots");
        if (!Annotazioni.isArray())
            return;
        for (QPDFObjectHandle Campo : Annotazioni.aitems()) {
            if (!Campo.isDictionary() || !Campo.getKey("/Subtype").isNameAndEquals("/Widget"))
                continue;
            std::set<QPDFObjGen> Visti;
            while (Campo.getKey("/Parent").isDictionary() && Visti.insert(Campo.getObjGen()).second)
                Campo = Campo.getKey("/Parent");
            if (Campo.isIndirect() && FCampiAggiunti.insert(Campo.getObjGen()).second)
                Campi.appendItem(Campo);
        }
    }

    // The page's resources and content streams the output already has are taken out of it, so
    // that its copy does not copy them again.
    std::vector<TPosto> StaccaCondivisi(QPDFObjectHandle Pagina, TImpronte& Impronte) {
        std::vector<TPosto> Posti;
        const auto Posto = [&](TPosto p, QPDFObjectHandle o) {
            p.Impronta = Impronte.Di(o);
            if (const auto c = FCondivisi.find(p.Impronta); c != FCondivisi.end())
                p.Condiviso = c->second;
            Posti.push_back(std::move(p));
            return Posti.back().Condiviso.isInitialized();
        };
        QPDFObjectHandle Risorse = Pagina.getKey("/Resources");
        if (Risorse.isDictionary())
            for (const std::string& Categoria : Risorse.getKeys()) {
                QPDFObjectHandle Voci = Risorse.getKey(Categoria);
                if (!Voci.isDictionary())
                    continue;
                for (const std::string& Nome : Voci.getKeys())
                    if (QPDFObjectHandle o = Voci.getKey(Nome); o.isIndirect() && Posto({Categoria, Nome, -1, {}, {}}, o))
                        Voci.removeKey(Nome);
            }
        QPDFObjectHandle Contenuto = Pagina.getKey("/Contents");
        if (Contenuto.isArray()) {
            for (int i = 0, n = Contenuto.getArrayNItems(); i < n; ++i)
                if (QPDFObjectHandle o = Contenuto.getArrayItem(i); o.isIndirect() && o.isStream() && Posto({{}, {}, i, {}, {}}, o))
                    Contenuto.setArrayItem(i, QPDFObjectHandle::newNull());
        } else if (Contenuto.isIndirect() && Contenuto.isStream() && Posto({}, Contenuto)) {
            Pagina.removeKey("/Contents");
        }
        return Posti;
    }

    // The shared objects back into the copied page; those it brought first become shared.
    void RiattaccaCondivisi(QPDFObjectHandle Copia, const std::vector<TPosto>& Posti) {
        for (const TPosto& p : Posti) {
            if (!p.Categoria.empty()) {
                QPDFObjectHandle Voci = Copia.getKey("/Resources").getKey(p.Categoria);
                if (p.Condiviso.isInitialized())
                    Voci.replaceKey(p.Nome, p.Condiviso);
                else
                    FCondivisi.emplace(p.Impronta, Voci.getKey(p.Nome));
            } else if (p.Indice >= 0) {
                QPDFObjectHandle Contenuto = Copia.getKey("/Contents");
                if (p.Condiviso.isInitialized())
                    Contenuto.setArrayItem(p.Indice, p.Condiviso);
                else
                    FCondivisi.emplace(p.Impronta, Contenuto.getArrayItem(p.Indice));
            } else if (p.Condiviso.isInitialized()) {
                Copia.replaceKey("/Contents", p.Condiviso);
            } else {
                FCondivisi.emplace(p.Impronta, Copia.getKey("/Contents"));
            }
        }
    }

    QPDF FUscita;
    std::optional<QPDFPageDocumentHelper> FPagine;
    std::optional<QPDFAcroFormDocumentHelper> FModulo;
    std::map<std::string, QPDFObjectHandle> FCondivisi;
    // The defaults of the output's form when it took them from a file; the fields added to it.
    std::string FImprontaModulo;
    std::set<QPDFObjGen> FCampiAggiunti;
    std::set<std::pair<std::string, int>> FVersioni;
};

} // namespace

int TiPelkQuickPDF::MergeFileListFast(const QString& Lista, const QString& NomeFileOutput) {
    const auto l = FListe.find(Lista.toLower());
    if (l == FListe.end() || l->second.isEmpty()) {
        FUltimoErrore = QStringLiteral("Lista vuota");
        return 0;
    }
    // Written beside the output and renamed over it: a merge that fails leaves no half file.
    const QString Provvisorio = NomeFileOutput + QStringLiteral(".zovtmp");
    try {
        TUnione Unione;
        for (const QString& f : l->second)
            Unione.Aggiungi(f);
        Unione.Scrivi(NomeFileLocale(Provvisorio));
    } catch (const std::exception& e) {
        QFile::remove(Provvisorio);
        Fallito(e);
        return 0;
    }
    if (std::rename(NomeFileLocale(Provvisorio).c_str(), NomeFileLocale(NomeFileOutput).c_str()) != 0) {
        QFile::remove(Provvisorio);
        FUltimoErrore = QStringLiteral("Impossibile scrivere ") + NomeFileOutput;
        return 0;
    }
    return 1;
}
