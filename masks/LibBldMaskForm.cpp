#include "masks/LibBldMaskForm.h"

#include "database/definizioni/LibFileTabelle.h"
#include "database/definizioni/LibResUtils.h"
#include "framework/LibEccezioni.h"
#include "framework/LibGlobals.h"
#include "framework/LibProgressForm.h"
#include "framework/LibUtilsFile.h"
#include "masks/LibMaskForm.h"

#include <QFileInfo>

// ---------------------------------------------------------------------------------------------
// The layout ini
// ---------------------------------------------------------------------------------------------

void TMaskMemIniFile::Clear() {
    FSezioni.clear();
    FPrime.clear();
}

void TMaskMemIniFile::AggiungiSezione(const QString& Nome) {
    const QString chiave = Nome.toLower();
    if (!FPrime.contains(chiave))
        FPrime.insert(chiave, int(FSezioni.size()));
    FSezioni.push_back({Nome, {}});
}

void TMaskMemIniFile::AggiungiRiga(const QString& Riga) {
    if (!FSezioni.empty())
        FSezioni.back().Righe.append(Riga);
}

const TMaskMemIniFile::TSezione* TMaskMemIniFile::Sezione(const QString& Nome) const {
    const auto i = FPrime.constFind(Nome.toLower());
    if (i == FPrime.cend())
        return nullptr;
    const TSezione& s = FSezioni[size_t(*i)];
    return s.Righe.isEmpty() ? nullptr : &s;
}

const QString* TMaskMemIniFile::TSezione::Riga(const QString& Chiave) const {
    for (const QString& r : Righe)
        if (r.size() > Chiave.size() && r.at(Chiave.size()) == QLatin1Char('=') &&
            QStringView(r).left(Chiave.size()).compare(Chiave, Qt::CaseInsensitive) == 0)
            return &r;
    return nullptr;
}

QString TMaskMemIniFile::TSezione::ReadString(const QString& Chiave, const QString& Default) const {
    const QString* r = Riga(Chiave);
    return r ? r->mid(Chiave.size() + 1) : Default;
}

int TMaskMemIniFile::TSezione::ReadInteger(const QString& Chiave, int Default) const {
    const QString* r = Riga(Chiave);
    return r ? IniValoreIntero(r->mid(Chiave.size() + 1), Default) : Default;
}

bool TMaskMemIniFile::TSezione::ReadBool(const QString& Chiave, bool Default) const {
    const QString* r = Riga(Chiave);
    return r ? IniValoreBool(r->mid(Chiave.size() + 1), Default) : Default;
}

QString TMaskMemIniFile::ReadString(const QString& NomeSezione, const QString& Chiave,
                                    const QString& Default) const {
    const TSezione* s = Sezione(NomeSezione);
    return s ? s->ReadString(Chiave, Default) : Default;
}

int TMaskMemIniFile::ReadInteger(const QString& NomeSezione, const QString& Chiave, int Default) const {
    const TSezione* s = Sezione(NomeSezione);
    return s ? s->ReadInteger(Chiave, Default) : Default;
}

bool TMaskMemIniFile::ReadBool(const QString& NomeSezione, const QString& Chiave, bool Default) const {
    const TSezione* s = Sezione(NomeSezione);
    return s ? s->ReadBool(Chiave, Default) : Default;
}

bool TMaskMemIniFile::ValueExists(const QString& NomeSezione, const QString& Chiave) const {
    const TSezione* s = Sezione(NomeSezione);
    return s && s->Riga(Chiave);
}

void SetMaskMemIniFile(TMaskMemIniFile& Ini, const QString& Testo) {
    try {
        Ini.Clear();
        bool inSezione = false;
        qsizetype inizio = 0;
        const qsizetype n = Testo.size();
        while (inizio <= n) {
            // Lines end at CR, LF or CR LF.
            qsizetype fine = inizio;
            while (fine < n && Testo.at(fine) != QLatin1Char('\r') && Testo.at(fine) != QLatin1Char('\n'))
                ++fine;
            const QStringView riga = QStringView(Testo).mid(inizio, fine - inizio);
            inizio = fine + (fine + 1 < n && Testo.at(fine) == QLatin1Char('\r') &&
                                     Testo.at(fine + 1) == QLatin1Char('\n')
                                 ? 2
                                 : 1);
            const QStringView pulita = riga.trimmed();
            if (pulita.isEmpty() || pulita.startsWith(QLatin1Char(';')))
                continue;
            if (pulita.startsWith(QLatin1Char('[')) && pulita.endsWith(QLatin1Char(']'))) {
                Ini.AggiungiSezione(pulita.mid(1, pulita.size() - 2).trimmed().toString());
                inSezione = true;
                continue;
            }
            if (!inSezione)
                continue;
            const qsizetype uguale = riga.indexOf(QLatin1Char('='));
            if (uguale < 0)
                Ini.AggiungiRiga(riga.toString());
            else
                Ini.AggiungiRiga(riga.left(uguale).trimmed().toString() + QLatin1Char('=') +
                                 riga.mid(uguale + 1).trimmed().toString());
        }
    } catch (...) {
        SegnalaEccezione(QStringLiteral("SetMaskMemIniFile"));
    }
}

// ---------------------------------------------------------------------------------------------
// The builder
// ---------------------------------------------------------------------------------------------

namespace {

const QString PAGINA = QStringLiteral("Pagina ");

} // namespace

int ContaSezioniMaschera(const TMaskMemIniFile& Ini) {
    int n = 0;
    while (n < MAX_SEZIONI_MASCHERA && Ini.SectionExists(PAGINA + QString::number(n + 1)))
        ++n;
    return n;
}

namespace {

const QChar TILDE = QLatin1Char('~');
const QChar DOLLARO = QLatin1Char('$');

// Layout measures, in pixels.
constexpr int PRIMA_RIGA = 6;
constexpr int STACCO_RIGHE = 11;
constexpr int MARGINE_SINISTRO = 3;
constexpr int MARGINE_DESTRO = 8;
constexpr int ALTEZZA_RIGA_SEPARATRICE = 13;
// Between the last thing a field shows and the caption that follows it on its line.
constexpr int STACCO_CAMPO = 6;
// Between a caption's last letter and the field it names.
constexpr int STACCO_DIDASCALIA = 2;
// What a text control takes of its width besides its text: frame, inner margins and cursor.
constexpr int CORNICE_TESTO = 9;

// One run of a layout line: its text and whether it stood between "~" or "$".
struct TSpezzone {
    QString Testo;
    bool Tilde = false;
    bool Dollaro = false;
};

// A layout line with the room its trailing markers need: a line that starts with a space keeps
// as many spaces again; one ending in "_" gets underscores for its length and for the markers
// that the runs will take away.
QString RigaCompleta(const QString& Riga) {
    const qsizetype l = Riga.size();
    if (l > 0 && Riga.front() == QLatin1Char(' '))
        return Riga + QString(l, QLatin1Char(' '));
    if (!Riga.endsWith(QLatin1Char('_')))
        return Riga;
    if (!Riga.contains(TILDE) && !Riga.contains(DOLLARO))
        return Riga + QString(l, QLatin1Char('_'));
    const qsizetype primo = Riga.indexOf(Riga.contains(TILDE) ? TILDE : DOLLARO);
    qsizetype marcatori = 1;
    for (qsizetype i = primo + 1; i < l; ++i)
        if (Riga.at(i) == TILDE || Riga.at(i) == DOLLARO)
            ++marcatori;
    return Riga + QString(l + marcatori, QLatin1Char('_'));
}

// The runs of a line. An unclosed marker ends the line: an empty run is left in its place and
// the rest is not shown. A plain run ends before the first "~" or, without one, the first "$".
std::vector<TSpezzone> Spezzoni(const QString& Riga) {
    std::vector<TSpezzone> r;
    QStringView resto(Riga);
    while (!resto.isEmpty()) {
        const QChar c = resto.front();
        if (c == TILDE || c == DOLLARO) {
            resto = resto.mid(1);
            const qsizetype chiusura = resto.indexOf(c);
            if (chiusura < 0) {
                r.push_back({});
                break;
            }
            r.push_back({resto.left(chiusura).toString(), c == TILDE, c == DOLLARO});
            resto = resto.mid(chiusura + 1);
            continue;
        }
        qsizetype fine = resto.indexOf(TILDE);
        if (fine < 0)
            fine = resto.indexOf(DOLLARO);
        if (fine < 0) {
            r.push_back({resto.toString()});
            break;
        }
        r.push_back({resto.left(fine).toString()});
        resto = resto.mid(fine);
    }
    return r;
}

bool SoloCaratteri(QStringView Testo, QChar c) {
    for (QChar x : Testo)
        if (x != c)
            return false;
    return true;
}

int MultiploDiCinque(int Valore) {
    return Valore - Valore % 5;
}

// A colour of a layout style: "$" and a hexadecimal value, or a colour identifier; an empty text
// or an unknown identifier leaves the colour as it is.
void LeggiColore(const QString& Testo, TColore& Colore) {
    const QString t = Testo.trimmed();
    if (t.startsWith(DOLLARO)) {
        bool ok = false;
        const quint32 v = t.mid(1).toUInt(&ok, 16);
        if (!ok)
            throw EConvertError(QStringLiteral("'") + t + QStringLiteral("' is not a valid integer value"));
        Colore = TColore(v);
        return;
    }
    const qint32 c = GetColoreDaTesto(t);
    if (c != -1)
        Colore = c;
}

// Where the text after a field's marker starts: past the marker (the digits of a "#" marker
// stay under its field) and the spaces after it; the text's end when nothing follows.
qsizetype InizioTestoSeguente(const QString& Testo, qsizetype Marcatore) {
    qsizetype i = Marcatore;
    if (i < Testo.size() && Testo.at(i) == QLatin1Char('#'))
        for (++i; i < Testo.size() && Testo.at(i).isDigit();)
            ++i;
    while (i < Testo.size() && Testo.at(i) == QLatin1Char(' '))
        ++i;
    return i;
}

// How far a field placed at its marker reaches into the caption before the marker: the
// rounding of the offset and the control's shift to the left put it a few pixels into the last
// word, and a narrow last letter ("i", "l") would lie wholly under the control. The field starts
// STACCO_DIDASCALIA pixels after the caption's last letter.
int RientroNellaDidascalia(const TMisuraTesto& M, const TMaskLabel& L, qsizetype Marcatore, const TMaskObj& C) {
    qsizetype fine = Marcatore;
    while (fine > 0 && L.Caption.at(fine - 1) == QLatin1Char(' '))
        --fine;
    if (fine == 0)
        return 0;
    const int fineParola = L.Geometria.left() + M.Larghezza(L.Caption.left(fine), L.Font);
    return std::max(0, fineParola + STACCO_DIDASCALIA - C.Geometria.left());
}

// A label that reaches the panel's right edge ends 8 pixels before it.
void EntroIlPannello(TMaskLabel& L, int Larghezza, int LarghezzaPannello) {
    L.Geometria.setWidth(L.Geometria.left() + Larghezza >= LarghezzaPannello
                             ? std::max(0, LarghezzaPannello - MARGINE_DESTRO - L.Geometria.left())
                             : Larghezza);
}

// The spaces a layout leaves after a field were counted in another font and for other widths,
// and a handler may give a field buttons the layout never counted: where the field, its buttons
// or its description reach into the caption that follows (on its label or on the next label of
// the line), the spaces before that caption grow, and whatever follows on the line moves with
// it. So no caption lies under a field, whatever the font measures. A line already spaced is
// left as it is.
void FaiSpazioNellaRiga(const TMisuraTesto& M, TRigaLayout& Riga, int LarghezzaPannello) {
    int spostamento = 0;
    for (size_t i = 0; i < Riga.Etichette.size(); ++i) {
        TMaskLabel* l = Riga.Etichette[i];
        const bool seguita = i + 1 < Riga.Etichette.size();
        l->Geometria.translate(spostamento, 0);
        bool cresciuta = false;
        for (TCampoLayout& c : Riga.Campi) {
            if (c.Etichetta != l)
                continue;
            c.Campo->SpostaOrizzontale(spostamento);
            c.Campo->SpostaOrizzontale(RientroNellaDidascalia(M, *l, c.Posizione, *c.Campo));
            if (TMaskLabelInput* d = c.Campo->LabelInput(); d && d->Geometria.right() > LarghezzaPannello - 5)
                d->Geometria.setRight(LarghezzaPannello - 5);
            const qsizetype seguito = InizioTestoSeguente(l->Caption, c.Posizione);
            if (seguito >= l->Caption.size() && !seguita)
                continue;
            const QString prima = l->Caption.left(seguito);
            const int larghezzaPrima = M.Larghezza(prima, l->Font);
            const int manca = c.Campo->Destra() + 1 + STACCO_CAMPO - (l->Geometria.left() + larghezzaPrima);
            if (manca <= 0)
                continue;
            // As many spaces as the font's space width asks, one more where the text's measure
            // rounds short; never more than one a pixel.
            const int spazio = std::max(1, M.Larghezza(QStringLiteral(" "), l->Font));
            QString spazi((manca + spazio - 1) / spazio, QLatin1Char(' '));
            int guadagno = M.Larghezza(prima + spazi, l->Font) - larghezzaPrima;
            while (guadagno < manca && spazi.size() < manca) {
                spazi += QLatin1Char(' ');
                guadagno = M.Larghezza(prima + spazi, l->Font) - larghezzaPrima;
            }
            l->Caption.insert(seguito, spazi);
            // The markers further on in this caption moved with its text.
            for (TCampoLayout& dopo : Riga.Campi)
                if (dopo.Etichetta == l && dopo.Posizione >= seguito)
                    dopo.Posizione += spazi.size();
            cresciuta = true;
            spostamento += guadagno;
        }
        if (cresciuta)
            EntroIlPannello(*l, M.Larghezza(l->Caption, l->Font), LarghezzaPannello);
    }
}

class TCostruttore {
public:
    TCostruttore(TMaskForm& Form, const TResInfo& Res, const QString& NomeFileMsk)
        : F(Form), R(Res), FNomeFileMsk(NomeFileMsk) {}

    void Esegui(const QString& Testo) {
        F.Caption = R.MemIniFile->ReadString(QStringLiteral("globale"), QStringLiteral("Titolo"));
        F.CurrIdRes = R.IdRes;
        SetMaskMemIniFile(Ini, Testo);
        const int sezioni = ContaSezioniMaschera(Ini);

        SetProgressFormCaption(F.ProgressForm, F.Caption);
        SetProgressFormTitolo(F.ProgressForm, F.Caption);
        SetProgressFormFooter(F.ProgressForm, QStringLiteral("Elabora sezioni"), 20);
        for (int n = 1; n <= sezioni; ++n)
            CreaSezione(n);
        SetProgressFormFooter(F.ProgressForm, QStringLiteral("Elabora descrizioni"), 40);
        for (int n = 1; n <= sezioni; ++n)
            CreaEtichette(n);
        CreaCampi();
        SetProgressFormFooter(F.ProgressForm, QStringLiteral("Elabora campi"), 80);
        PosizionaCampi();
        CompletaCampi();
        FaiSpazioAiCampi();
        AssegnaHelpCampi(&F, QFileInfo(R.NomeFileRes).completeBaseName() + QStringLiteral(".hfc"));
        SetProgressFormFooter(F.ProgressForm, QStringLiteral("Elaborazione completata"), 100);
    }

private:
    void CreaSezione(int N) {
        const QString nome = PAGINA + QString::number(N);
        auto g = std::make_unique<TGruppoSezione>();
        g->Nome = QStringLiteral("ScrPanel") + QString::number(N);
        g->Caption = nome;
        g->Pannello = std::make_unique<TPannelloSezione>();
        g->Pannello->Sezione = N;
        g->Pannello->Geometria = QRect(0, 0, F.LarghezzaPannelli, 0);

        auto info = std::make_unique<TInfoSezione>();
        const QString pdf = Ini.ReadString(nome, QStringLiteral("FilePDF"));
        // The instructions live in one folder, the manuals', as the model instructions do.
        if (!pdf.isEmpty())
            info->NomeFilePDF = PrgConf.Dirs.PdfManuali + pdf;
        info->PaginaPDF = Ini.ReadInteger(nome, QStringLiteral("PaginaPDF"), 1);
        info->NomeFilePDFModello = Ini.ReadString(nome, QStringLiteral("FilePDFModello"));
        info->PaginaPDFModello = Ini.ReadInteger(nome, QStringLiteral("PaginaPDFModello"), 1);
        const QString titolo = Ini.ReadString(nome, QStringLiteral("Titolo"));
        if (!titolo.isEmpty())
            g->Caption = titolo;
        if (!info->NomeFilePDFModello.isEmpty())
            g->PulsantiIntestazione.push_back({217, QStringLiteral("Istruzioni modello"), N});
        g->InfoSezione = std::move(info);
        F.LayoutSezioni.push_back(std::move(g));
    }

    // The layout lines of a section: what follows its "###" line.
    QStringList RigheLayout(int N) const {
        const QString nome = PAGINA + QString::number(N);
        const QStringList& righe = Ini.Sezione(nome)->Righe;
        const qsizetype inizio = righe.indexOf(QStringLiteral("###"));
        if (inizio < 0)
            RaiseEccezioneRighe({QStringLiteral("Nome file: ") + FNomeFileMsk, QStringLiteral("Sezione: ") + nome,
                                 QStringLiteral("Campo ### non trovato")});
        return righe.mid(inizio + 1);
    }

    void CreaEtichette(int N) {
        TPannelloSezione* p = GetPanelSezione(&F, N);
        if (!p)
            return;
        const QStringList righe = RigheLayout(N);
        const int larghezza = p->Geometria.width();
        int y = PRIMA_RIGA;
        for (int numero = 1; numero <= righe.size(); ++numero) {
            p->TopRighe.push_back(y);
            QString riga = righe[numero - 1];
            if (riga == QStringLiteral("<>"))
                riga = QStringLiteral(" ");
            riga = RigaCompleta(riga);
            const bool separatrice = SoloCaratteri(riga, QLatin1Char('_'));
            const TMaskMemIniFile::TSezione* stile =
                Ini.Sezione(QStringLiteral("L") + QString::number(numero) + u'-' + QString::number(N));
            std::vector<TMaskLabel*> etichette;
            int altezza = 0;
            int x = MARGINE_SINISTRO;
            for (const TSpezzone& s : Spezzoni(riga)) {
                if (separatrice) {
                    p->Righe.push_back({QRect(MARGINE_SINISTRO, y, larghezza - MARGINE_DESTRO, 2)});
                    altezza = ALTEZZA_RIGA_SEPARATRICE;
                    continue;
                }
                auto l = std::make_unique<TMaskLabel>();
                l->Caption = s.Testo;
                l->FSezione = N;
                ApplicaStile(*l, s, stile);
                const int w = F.MisuraTesto().Larghezza(s.Testo, l->Font);
                const int h = F.MisuraTesto().Altezza(l->Font);
                l->Geometria = QRect(x, y, w, h);
                EntroIlPannello(*l, w, larghezza);
                altezza = std::max(altezza, h);
                x += w;
                etichette.push_back(l.get());
                p->Etichette.push_back(std::move(l));
            }
            p->RigheLayout.push_back({numero, std::move(etichette), {}});
            y += altezza + STACCO_RIGHE;
        }
        p->TopRighe.push_back(y);
        p->Geometria.setHeight(y - MARGINE_DESTRO);
    }

    // The fixed style of the run, then the line's own style from the layout.
    static void ApplicaStile(TMaskLabel& L, const TSpezzone& S, const TMaskMemIniFile::TSezione* Stile) {
        if (S.Tilde || S.Dollaro) {
            L.Colore = clFacciaPulsante;
            L.Font.Colore = S.Tilde ? TColore(0x00984E00) : TColore(0x00FF8000);
            L.Font.Grassetto = S.Tilde;
        }
        const TMaskMemIniFile::TSezione* sez = Stile;
        if (!sez)
            return;
        const QString prefisso = S.Tilde ? QStringLiteral("Tilde") : QString();
        LeggiColore(sez->ReadString(prefisso + QStringLiteral("Color")), L.Colore);
        LeggiColore(sez->ReadString(prefisso + QStringLiteral("FontColor")), L.Font.Colore);
        const int size = sez->ReadInteger(prefisso + QStringLiteral("FontSize"), 0);
        if (size != 0)
            L.Font.Size = size;
        const QString s = sez->ReadString(prefisso + QStringLiteral("FontStyle")).toUpper();
        if (!s.isEmpty()) {
            L.Font.Grassetto = s.contains(QStringLiteral("FSBOLD"));
            L.Font.Corsivo = s.contains(QStringLiteral("FSITALIC"));
            L.Font.Sottolineato = s.contains(QStringLiteral("FSUNDERLINE"));
            L.Font.Barrato = s.contains(QStringLiteral("FSSTRIKEOUT"));
        }
    }

    // The definition's columns in file order, then the layout's own fields.
    void CreaCampi() {
        for (const TResInfoData& d : R.DatiColonne())
            F.AggiungiMaskObj(std::make_unique<TMaskObj>(d));
        for (const TMaskMemIniFile::TSezione& s : Ini.Sezioni()) {
            if (!s.Nome.startsWith(QLatin1Char('#')))
                continue;
            // A header with nothing under it defines nothing; a repeated one reads as its first
            // occurrence, and so reuses its IdMask.
            const TMaskMemIniFile::TSezione* prima = Ini.Sezione(s.Nome);
            if (!prima)
                continue;
            TResInfoData d = LeggiDatiCampo(*prima, R.IdRes, QString());
            d.Section = s.Nome;
            if (F.TrovaMaskObj(d.IdMask))
                RaiseEccezioneRighe({QStringLiteral("IdMask duplicato!!!"),
                                     QStringLiteral("IdMask: ") + QString::number(d.IdMask),
                                     QStringLiteral("Section: ") + s.Nome});
            F.AggiungiMaskObj(std::make_unique<TMaskObj>(d));
        }
    }

    static bool Posizionabile(const TMaskObj& C) {
        return C.TipoInput != 0 && C.IdMask() != 0 &&
               C.NomeCampo().compare(QLatin1String("key1"), Qt::CaseInsensitive) != 0 &&
               C.NomeCampo().compare(QLatin1String("key2"), Qt::CaseInsensitive) != 0;
    }

    // The layout field named by "#" and its digits, ignoring case.
    TMaskObj* CampoLayout(const QString& Nome) {
        if (CampiLayout.isEmpty())
            for (const auto& c : F.MaskObjList())
                if (!CampiLayout.contains(c->ResInfoData().Section.toLower()))
                    CampiLayout.insert(c->ResInfoData().Section.toLower(), c.get());
        TMaskObj* c = CampiLayout.value(Nome.toLower(), nullptr);
        if (!c)
            RaiseEccezioneRighe(
                {QStringLiteral("Sezione non trovata nel file Msk!!!."), QStringLiteral("Sezione: ") + Nome});
        return c;
    }

    void PosizionaCampi() {
        Cursore = 0;
        for (const auto& g : F.LayoutSezioni)
            for (TRigaLayout& r : g->Pannello->RigheLayout)
                for (TMaskLabel* l : r.Etichette)
                    PosizionaCampiEtichetta(*l, *g->Pannello, r);
    }

    void PosizionaCampiEtichetta(TMaskLabel& L, TPannelloSezione& P, TRigaLayout& Riga) {
        if (!L.Caption.contains(QLatin1Char('#')) && !L.Caption.contains(QLatin1Char(':')))
            return;
        QString copia = L.Caption;
        const auto& campi = F.MaskObjList();
        for (;;) {
            qsizetype a = copia.indexOf(QLatin1Char('#'));
            const qsizetype dp = copia.indexOf(QLatin1Char(':'));
            if (a < 0 || (dp >= 0 && dp < a))
                a = dp;
            if (a < 0)
                break;
            TMaskObj* campo = nullptr;
            if (copia.at(a) == QLatin1Char('#')) {
                copia[a] = QLatin1Char(' ');
                qsizetype fine = a + 1;
                while (fine < copia.size() && copia.at(fine).isDigit() && copia.at(fine).unicode() < 128)
                    ++fine;
                campo = CampoLayout(QLatin1Char('#') + copia.mid(a + 1, fine - a - 1));
                for (qsizetype i = a + 1; i < fine; ++i)
                    copia[i] = QLatin1Char(' ');
                if (!Posizionabile(*campo))
                    continue;
            } else {
                if (++Cursore >= campi.size())
                    break;
                campo = campi[Cursore].get();
                if (!Posizionabile(*campo))
                    continue;
                copia[a] = QLatin1Char(' ');
            }
            Posiziona(*campo, L, copia, int(a), P, Riga);
        }
        // The markers only place the fields: a caption never shows them ("Aliquote #317"), even
        // where its field is hidden or the caption is printed.
        L.Caption = copia;
        L.Caption.replace(QLatin1Char(':'), QLatin1Char(' '));
    }

    void Posiziona(TMaskObj& C, TMaskLabel& L, const QString& Copia, int A, TPannelloSezione& P, TRigaLayout& Riga) {
        if (C.HaControllo()) {
            // A second marker for the same field would give it a second control.
            F.AvvisiLayout << QStringLiteral("Campo posizionato due volte: ") + C.ResInfoData().Section +
                                  QStringLiteral(" (IdMask ") + QString::number(C.IdMask()) +
                                  QStringLiteral("), Pagina ") + QString::number(P.Sezione) +
                                  QStringLiteral(" riga ") + QString::number(Riga.Numero);
            return;
        }
        const TMisuraTesto& m = F.MisuraTesto();
        const int offset = MultiploDiCinque(m.Larghezza(Copia.left(A), L.Font) + 6);
        C.CreateControl(&P, &F);
        if (C.TipoInput != 0) {
            const bool spostamentoCorto = C.TipoInput == TIPO_INPUT_CHECKBOX || C.TipoInput == TIPO_INPUT_MEMO ||
                                          C.TipoInput == TIPO_INPUT_DBLOOKUP;
            C.Geometria.moveTo(L.Geometria.left() + offset + (spostamentoCorto ? -5 : -4),
                               L.Geometria.top() + (spostamentoCorto ? -3 : -5));
        }
        qsizetype spazi = 0;
        while (A + spazi < Copia.size() && Copia.at(A + spazi) == QLatin1Char(' '))
            ++spazi;
        if (A + spazi < Copia.size())
            C.MaxWidth = MultiploDiCinque(m.Larghezza(Copia.mid(A, spazi), L.Font) + 6);
        else
            C.MaxWidth = P.Geometria.width() - 5 - offset;
        C.Sezione = P.Sezione;
        C.LabelLink = &L;
        Riga.Campi.push_back({&L, A, &C});
    }

    void FaiSpazioAiCampi() {
        for (const auto& g : F.LayoutSezioni)
            for (TRigaLayout& r : g->Pannello->RigheLayout)
                FaiSpazioNellaRiga(F.MisuraTesto(), r, g->Pannello->Geometria.width());
    }

    void CompletaCampi() {
        for (const auto& campo : F.MaskObjList()) {
            TMaskObj& c = *campo;
            if (c.TipoInput == 0)
                continue;
            if (!c.HaControllo()) {
                c.TipoInput = 0;
                continue;
            }
            TResInfoData d = c.ResInfoData();
            const TMaskMemIniFile::TSezione* attributi = Ini.Sezione(QStringLiteral("I") + QString::number(d.IdMask));
            const TMaskMemIniFile::TSezione nessuno;
            const TMaskMemIniFile::TSezione& a = attributi ? *attributi : nessuno;
            d.TextInfo = a.ReadString(QStringLiteral("Info"));
            d.MaxViewChar = a.ReadInteger(QStringLiteral("MaxViewChar"), 0);
            d.ShortView = a.ReadInteger(QStringLiteral("ShortView"), 0);
            d.NumRighe = a.ReadInteger(QStringLiteral("NumRighe"), 1);
            d.NumCol = a.ReadInteger(QStringLiteral("NumCol"), 5);
            c.SetResInfoData(d);
            Dimensiona(c);
            c.CompleteSetup();
        }
    }

    // The widest text a field of N characters shows: a date, an amount of as many digits as the
    // field takes (never more than the largest amount) with its sign, separators and decimals,
    // and for a code of up to 16 characters as many of the widest capital in common use. A longer
    // text is a description or a name: it keeps 7 pixels a character and scrolls past them.
    static QString TestoPiuLargo(const TMaskObj& C, int N) {
        if (IsTipoInputData(C.TipoInput))
            return QStringLiteral("00/00/0000");
        if (C.ClasseControllo() == ccCurrencyEdit) {
            if (C.TipoInput == TIPO_INPUT_DECIMAL_0_100)
                return QStringLiteral("100,00");
            QString cifre(std::clamp(N, 1, 10), QLatin1Char('9'));
            for (qsizetype i = cifre.size() - 3; i > 0; i -= 3)
                cifre.insert(i, QLatin1Char('.'));
            const bool decimali = C.TipoInput == TIPO_INPUT_DOUBLE_0_MAX_NO_ARR ||
                                  C.TipoInput == TIPO_INPUT_DOUBLE_MIN_MAX_NO_ARR ||
                                  C.TipoInput == TIPO_INPUT_DOUBLE_0_MAX_ARR || C.TipoInput == TIPO_INPUT_DOUBLE_MIN_MAX_ARR;
            return u'-' + cifre + (decimali ? QStringLiteral(",00") : QString());
        }
        return N <= 16 ? QString(N, QLatin1Char('M')) : QString();
    }

    // A text control is as wide as its widest text in the font it is drawn in, never narrower
    // than the 7 pixels a character the layouts were drawn for.
    void Dimensiona(TMaskObj& C) const {
        const TResInfoData& d = C.ResInfoData();
        const int n = d.MaxViewChar != 0 ? d.MaxViewChar : C.MaxLength();
        TFontMaschera font;
        font.Grassetto = PrgConf.Impostazioni.Utente.BoldInput;
        const int larghezzaTesto =
            std::max(n > 2 ? 7 * n : 9 * n, F.MisuraTesto().Larghezza(TestoPiuLargo(C, n), font) + CORNICE_TESTO - 6);
        switch (C.ClasseControllo()) {
        case ccTextEdit:
        case ccCurrencyEdit:
            C.Geometria.setWidth(larghezzaTesto + 6);
            break;
        case ccPopupEdit:
            C.Geometria.setWidth(larghezzaTesto + 24);
            break;
        case ccMemo:
            C.Geometria.setSize(QSize(7 * d.NumCol + 6, 20 * d.NumRighe));
            break;
        case ccCheckBox:
        case ccButton:
            break;
        case ccNessuno:
            RaiseEccezioneRighe({QStringLiteral("Tipo input non trovato:") + QString::number(C.TipoInput)});
        }
    }

    TMaskForm& F;
    const TResInfo& R;
    QString FNomeFileMsk;
    TMaskMemIniFile Ini;
    // The ":" markers' place in the field list.
    size_t Cursore = 0;
    QHash<QString, TMaskObj*> CampiLayout;
};

} // namespace

void BuildMaskForm(TMaskForm* Form, int IdRes) {
    if (!Form)
        return;
    const TResInfo* res = GetResInfo(IdRes, 2);
    // A recalculation shows nothing: the layout as last read serves it, with the definition it
    // belongs to; a window shows the stored one.
    BuildMaskForm(Form, *res, res->GetFileMSK(), res->TestoMSK(!Form->FRicalcolo));
}

void BuildMaskForm(TMaskForm* Form, const TResInfo& Res, const QString& NomeFileMsk, const QString& Testo) {
    if (!Form)
        return;
    TCostruttore(*Form, Res, NomeFileMsk).Esegui(Testo);
}

void AssegnaHelpCampi(TMaskForm* Form, const QString& FileName) {
    try {
        if (!Form || Form->FRicalcolo || !EsisteFileTabella(FileName))
            return;
        TMaskMemIniFile help;
        SetMaskMemIniFile(help, FileTabellaToString(FileName));
        for (const auto& c : Form->MaskObjList()) {
            if ((!c->HaControllo() && c->TipoInput == 0) || !help.SectionExists(c->NomeCampo()))
                continue;
            c->HelpCaption = help.ReadString(c->NomeCampo(), QStringLiteral("Titolo"));
            c->HelpText = help.ReadString(c->NomeCampo(), QStringLiteral("Testo")).replace(DOLLARO, QLatin1String(CRLF));
        }
    } catch (...) {
        SegnalaEccezione(QStringLiteral("AssegnaHelpCampi"));
    }
}

void FaiSpazioAlCampo(TMaskForm* Form, const TMaskObj& Campo) {
    TPannelloSezione* p = Form ? GetPanelSezione(Form, Campo.Sezione) : nullptr;
    if (!p)
        return;
    for (TRigaLayout& r : p->RigheLayout)
        for (const TCampoLayout& c : r.Campi)
            if (c.Campo == &Campo) {
                FaiSpazioNellaRiga(Form->MisuraTesto(), r, p->Geometria.width());
                return;
            }
}

TGruppoSezione* GetGruppoSezione(TMaskForm* Form, int N) {
    if (!Form || N < 1 || N > int(Form->LayoutSezioni.size()))
        return nullptr;
    TGruppoSezione* g = Form->LayoutSezioni[size_t(N - 1)].get();
    return g->Pannello ? g : nullptr;
}

TPannelloSezione* GetPanelSezione(TMaskForm* Form, int N) {
    TGruppoSezione* g = GetGruppoSezione(Form, N);
    return g ? g->Pannello.get() : nullptr;
}

int TopRigaSezione(TMaskForm* Form, int N, int Riga) {
    const TPannelloSezione* p = GetPanelSezione(Form, N);
    if (!p || p->TopRighe.empty())
        return -1;
    const int righe = int(p->TopRighe.size()) - 1;
    if (Riga <= righe)
        return p->TopRighe[size_t(std::max(Riga, 1) - 1)];
    // Past the layout: lines of plain text one under the other.
    const int passo = Form->MisuraTesto().Altezza(TFontMaschera()) + STACCO_RIGHE;
    return p->TopRighe.back() + (Riga - righe - 1) * passo;
}

TGruppoSezione::TGruppoSezione() = default;
TGruppoSezione::~TGruppoSezione() = default;
