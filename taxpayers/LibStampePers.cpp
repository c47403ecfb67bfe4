/*
 * Builds a printout from the taxpayers, sections and fields the user ticks, and writes it in
 * several file formats. LoadDichiaranti comes first: it fills the taxpayers' rows and the sections
 * with their fields, whose ticks the SelDesel methods set. The ViewEsporta methods turn the ticked
 * items into a TGriglia, reading a section once for all the chosen taxpayers and formatting values
 * with FormattaStringa. ButtonExcelClick and EsportaGriglia work from that finished grid. Row 0 of
 * a grid holds its captions, which the plain workbook, XML and text outputs leave out.
 */
#include "taxpayers/LibStampePers.h"

#include "database/backup/LibXMLTabelle.h"
#include "database/definizioni/LibResUtils.h"
#include "database/sessione/LibDBNomiCampi.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibCaratteriStampa.h"
#include "framework/LibEccezioni.h"
#include "framework/LibGlobals.h"
#include "framework/LibImporti.h"
#include "framework/LibUtils.h"
#include "framework/LibUtilsFile.h"
#include "framework/LibUtilsMessaggi.h"
#include "shell/LibStatoQuadri.h"
#include "taxpayers/LibSqlManutenzione.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentWriter>
#include <QTextTable>
#include <xlsxwriter.h>

namespace {

const QString TabellaDichStampe = QStringLiteral("#stampe_dich");
constexpr int IdResAUAltro = 98, IdResAU = 99;
// Progress of the workbook's writing, in rows.
constexpr int PassoExcel = 50;

// The number a raw text holds once only its signs, commas and digits are kept; 0 when none.
double Numero(const QString& Testo, const QString& Tenuti) {
    bool Ok = false;
    // The sets passed in hold no dot, so a dot is dropped as a thousands sign and the comma marks
    // the decimals: "1.234,50" becomes "1234,50", then 1234.5. Two commas or a sign in the middle
    // make the conversion fail and give 0.
    const double v = KeepCharsInSet(Testo, TCharSet(Tenuti)).replace(u',', u'.').toDouble(&Ok);
    return Ok ? v : 0;
}

// A number as the program writes it: decimal comma, no trailing zeros.
QString TestoNumero(double Valore) {
    // The ten fixed decimals guarantee a point, so the pattern cannot eat the zeros of a whole
    // number: 100 is written "100.0000000000" and ends as "100", while 1234.5 ends as "1234,5".
    return QString::number(Valore, 'f', 10).remove(QRegularExpression(QStringLiteral("\\.?0+$"))).replace(u'.', u',');
}

qint64 Intero(const QString& Testo, const QString& Tenuti) {
    bool Ok = false;
    // Meant for text without decimals: the sets used here drop a comma too, which would join the
    // digits on its two sides.
    const qint64 v = KeepCharsInSet(Testo, TCharSet(Tenuti)).toLongLong(&Ok);
    return Ok ? v : 0;
}

const QString CifreSegniVirgola = QStringLiteral("+,-0123456789");
const QString CifreSegni = QStringLiteral("+-0123456789");
const QString Cifre = QStringLiteral("0123456789");

bool FermatoStampe(const TAvanzamentoElementi& Avanzamento) {
    // The callback may be empty, as when EsportaGriglia passes none; that counts as not stopped.
    return Avanzamento.Interrotto && Avanzamento.Interrotto();
}

// The rows of one section for the chosen taxpayers, by the key they are stored under.
using TRigheQuadro = QHash<QString, QList<QHash<QString, QString>>>;

} // namespace

// Picks the layout of a value from its field's TipoInput and returns text and alignment together.
// Types without a case keep the raw text, and the check after the switch may still move it to the
// right.
TTestoFormattato FormattaStringa(int TipoInput, const QString& Testo) {
    TTestoFormattato r{Testo, alSinistra};
    switch (TipoInput) {
    case 2:
    case 3:
    case 4:
    case 5:
        // The raw text is first reduced to a number, rounded, and only then given decimals and
        // thousands signs; the separators have to come last, since TestoNumero works on a plain
        // number.
        r.Testo = FormatThousands(FormattaDueDecimali(
            TestoNumero(RoundAmount(TipoInput <= 3 ? 1 : 0, Numero(Testo, CifreSegniVirgola)))));
        r.Allineamento = alDestra;
        break;
    case 6:
        // Removing the sign before adding it leaves exactly one, whether or not the formatted
        // number already carries it.
        r.Testo = FormattaDueDecimali(TestoNumero(Numero(Testo, CifreSegniVirgola))).remove(u'%') + u'%';
        r.Allineamento = alDestra;
        break;
    case 7:
    case 11:
    case 50: {
        // A date typed without leading zeros ("5/10/1985") is one the normaliser's digit count
        // does not read: its parts are taken as they are separated.
        const QDate Giorno = QDate::fromString(Testo.trimmed(), QStringLiteral("d/M/yyyy"));
        const QString Data = Giorno.isValid() ? Giorno.toString(QStringLiteral("dd/MM/yyyy")) : NormalizzaData(Testo);
        // A text that is no valid date stays as it was typed, but is still aligned as a date.
        if (IsValidDateStr(Data))
            r.Testo = Data;
        r.Allineamento = alDestra;
        break;
    }
    case 9:
    case 10:
        // An empty or unreadable text becomes "0", and leading zeros go: "007" gives "7".
        r.Testo = QString::number(Intero(Testo, CifreSegni));
        r.Allineamento = alDestra;
        break;
    case 12:
        // Just a capital X counts as ticked; an empty text or a small x reads "No".
        r.Testo = Testo == QLatin1String("X") ? QStringLiteral("Si") : QStringLiteral("No");
        r.Allineamento = alCentro;
        break;
    case 15:
        // The set has no signs here, so "-5" gives "5".
        r.Testo = QString::number(Intero(Testo, Cifre));
        r.Allineamento = alDestra;
        break;
    case 24:
    case 25:
        // Cut, not rounded: these fields hold whole amounts typed without decimals.
        r.Testo = FormatThousands(TestoNumero(Numero(Testo, CifreSegniVirgola)).section(u',', 0, 0));
        r.Allineamento = alDestra;
        break;
    case 26:
        r.Testo = FormatThousands(TestoNumero(Numero(Testo, CifreSegniVirgola)));
        r.Allineamento = alDestra;
        break;
    default:
        break;
    }
    // Catches the codes and counters that no case above has aligned. The whole text has to read as
    // an integer: "007" goes right with its zeros kept, "12,5" stays left, and so does -1, which
    // is excluded by value.
    if (!r.Testo.isEmpty() && r.Allineamento == alSinistra) {
        bool Ok = false;
        const qint64 n = r.Testo.toLongLong(&Ok);
        if (Ok && n != -1)
            r.Allineamento = alDestra;
    }
    return r;
}

// Grows the grid as needed, so callers may write cells in any order. On an empty grid, writing row
// 2, column 3 makes three rows, two of them empty, and sets Colonne to 4. Rows are not padded to
// Colonne, so readers fetch cells with value(c), which gives an empty cell past the end of a row.
void TGriglia::Scrivi(int Riga, int Colonna, const TCella& Cella) {
    while (Righe.size() <= Riga)
        Righe.append(QList<TCella>());
    // Taken after the rows have been added, because append may move the list's storage and leave
    // an earlier reference dangling.
    QList<TCella>& r = Righe[Riga];
    while (r.size() <= Colonna)
        r.append(TCella());
    r[Colonna] = Cella;
    Colonne = qMax(Colonne, Colonna + 1);
}

// Reloads from scratch, which also drops the ticks of taxpayers, sections and fields. Columns come
// from the selection view's settings, taxpayers from its table, sections from the resource
// definitions. It answers false as soon as the taxpayers cannot be read, and the sections then
// stay empty.
bool TStampePers::LoadDichiaranti() {
    Colonne.clear();
    Didascalie.clear();
    Righe.clear();
    Selezionati.clear();
    Quadri.clear();
    const int IdRes = PrgConf.SelDich.IdRes;
    try {
        for (const QString& c : PrgConf.SelDich.View.ListaNomeCampi.split(u',', Qt::SkipEmptyParts)) {
            const QString Nome = c.trimmed();
            // The list is a setting: only checked names reach SQL.
            if (!NomeIdentificatoreValido(Nome) || Nome.startsWith(u'#')) {
                ViewMessaggio({QStringLiteral("Campo non valido: ") + Nome}, {}, mtError);
                Colonne.clear();
                return false;
            }
            Colonne << Nome.toLower();
        }
        // The key has to be column 0, because CostruisciGriglia takes the taxpayer's key from the
        // first value of the row. It is added when the view does not list it and moved to the
        // front when it does.
        if (!Colonne.contains(QString(CampoKey1)))
            Colonne.prepend(QString(CampoKey1));
        else
            Colonne.move(Colonne.indexOf(QString(CampoKey1)), 0);
        const QString Tabella = GetNomeTabellaDaIdRes(IdRes);
        if (!NomeIdentificatoreValido(Tabella)) {
            Colonne.clear();
            return false;
        }
        for (const QString& c : std::as_const(Colonne)) {
            const QString d = ReadStringRes(IdRes, c, QStringLiteral("Descrizione"), c);
            // A description that comes back empty gives way to the column's name, so no caption is
            // blank.
            Didascalie << (d.isEmpty() ? c : d);
        }
        const TQueryAperta Q(EseguiQuery(SQLSelect(Colonne) + SQLFrom(Tabella)));
        if (!Q) {
            Colonne.clear();
            Didascalie.clear();
            return false;
        }
        for (Q->First(); !Q->Eof(); Q->Next()) {
            QStringList r;
            for (const QString& c : std::as_const(Colonne))
                r << TestoValore(Q->FieldByName(c)->Value());
            // Righe and Selezionati grow together: the same index stands for the same taxpayer in
            // both, and sorting or removing in one must be done in the other.
            Righe << r;
            Selezionati << false;
        }
    } catch (...) {
        // A failed load leaves the lists as far as they were filled, as the window shows them.
        return false;
    }
    // Sections: the return's own (system definitions and the first three are not sections).
    for (int i = 3; i <= 99; ++i)
        if (EsisteIdRes(i))
            Quadri.push_back(std::make_unique<TQuadro>(
                i, ReadStringRes(i, QStringLiteral("globale"), QStringLiteral("Titolo"), QStringLiteral("Titolo non assegnato"))));
    for (const auto& q : Quadri) {
        const TResInfo* Res = GetResInfo(q->IdRes, 1);
        if (!Res)
            continue;
        for (int s = 1; s < Res->GetSectionCount(); ++s) {
            auto c = std::make_unique<TCampo>();
            // A plain pointer back to the owner. The section sits behind a unique_ptr, so its
            // address holds while Quadri grows, but the next load frees it together with its
            // fields.
            c->Quadro = q.get();
            c->NomeCampo = Res->GetSection(s);
            c->DescrCampo = ReadStringRes(q->IdRes, c->NomeCampo, QStringLiteral("Descrizione"), c->NomeCampo);
            if (c->DescrCampo.isEmpty())
                c->DescrCampo = c->NomeCampo;
            q->ListaCampi.push_back(std::move(c));
        }
    }
    return true;
}

void TStampePers::SelDeselDich(bool Valore) {
    for (bool& s : Selezionati)
        s = Valore;
}

// Sets the fields along with their section because the grid needs both ticks: the fields of an
// unticked section are not read, and a ticked section without ticked fields gives rows with no
// values.
void TStampePers::SelDeselQuadri(bool Valore) {
    for (const auto& q : Quadri) {
        q->Checked = Valore;
        SelDeselCampi(*q, Valore);
    }
}

void TStampePers::SelDeselCampi(TQuadro& Quadro, bool Valore) {
    for (const auto& c : Quadro.ListaCampi)
        c->Checked = Valore;
}

TGriglia TStampePers::ViewEsportaVert(const TAvanzamentoElementi& Avanzamento) {
    return CostruisciGriglia(false, Avanzamento);
}

TGriglia TStampePers::ViewEsportaHorz(const TAvanzamentoElementi& Avanzamento) {
    return CostruisciGriglia(true, Avanzamento);
}

// Works in two passes: first the ticked sections are read for all the chosen taxpayers, then the
// rows are laid out taxpayer by taxpayer. Take one taxpayer with one stored row and two fields.
// Upright, row 1 has the key, row 2 the section's title in column 1, rows 3 and 4 a caption in
// column 2 and its value in column 3. Sideways, row 2 has the title and both captions from column
// 2 on, and row 3 the two values beneath them.
TGriglia TStampePers::CostruisciGriglia(bool Orizzontale, const TAvanzamentoElementi& Avanzamento) {
    TGriglia g;
    const QStringList Intestazioni = Orizzontale ? QStringList{QStringLiteral("Dichiarante"), QStringLiteral("Quadro")}
                                                 : QStringList{QStringLiteral("Dichiarante"), QStringLiteral("Quadro"),
                                                               QStringLiteral("Campo"), QStringLiteral("Valore")};
    for (int i = 0; i < Intestazioni.size(); ++i)
        g.Scrivi(0, i, {Intestazioni[i], true, alSinistra});
    QStringList Scelti;
    for (int i = 0; i < Righe.size(); ++i)
        if (Selezionati.value(i))
            Scelti << Righe[i].value(0);
    // With nobody chosen, or when the table of keys cannot be made, the grid returned holds the
    // captions alone.
    if (Scelti.isEmpty())
        return g;
    // One statement per section for all the chosen taxpayers, through a table of their keys and
    // real codes (the registry's sections are read by the real code).
    QHash<int, TRigheQuadro> Dati;
    QHash<int, QString> NonTrovati;
    try {
        if (!CreaTabellaTemp(TabellaDichStampe, {TCampoDef{QString(CampoKey1), tcText, 20},
                                                 TCampoDef{QStringLiteral("codreale"), tcText, 20}}))
            return g;
        // This Righe hides the member of the same name: it holds the key and real code of each
        // chosen taxpayer, for the temporary table.
        QList<QStringList> Righe;
        for (const QString& k : std::as_const(Scelti))
            Righe << QStringList{k, EstraiCodFiscReale(k)};
        InserisciRighe(TabellaDichStampe, {QString(CampoKey1), QStringLiteral("codreale")}, Righe);
    } catch (...) {
        SegnalaEccezione(QStringLiteral("ViewEsportaVert"));
        return g;
    }
    for (const auto& q : Quadri) {
        if (!q->Checked)
            continue;
        // The registry's two sections are matched on codreale, the others on key1. The look-up in
        // the second pass makes the same distinction, and the two must stay in step or the rows
        // are read but not found.
        const bool Registro = q->IdRes == IdResAU || q->IdRes == IdResAUAltro;
        const QString Tabella = GetNomeTabellaDaIdRes(q->IdRes);
        try {
            // Raised to reach the catch below, which marks this section as not found and lets the
            // loop go on with the next.
            if (!NomeIdentificatoreValido(Tabella))
                throw EUniError(QStringLiteral("Tabella non valida"));
            // Ordering by a column the table lacks would make the read fail, so key2 is used only
            // where it exists. It also settles the order in which the elements of a taxpayer are
            // numbered.
            const bool ConKey2 = EsisteCampoLista(GetListaCampiTabella(Tabella), {QString(CampoKey2)});
            const TQueryAperta Q(EseguiQuery(
                QStringLiteral("select * from ") + Tabella + QStringLiteral(" where key1 in (select ") +
                (Registro ? QStringLiteral("codreale") : QStringLiteral("key1")) + QStringLiteral(" from ") +
                TabellaDichStampe + QStringLiteral(") order by key1") +
                (ConKey2 ? QStringLiteral(",key2") : QString())));
            if (!Q) {
                NonTrovati.insert(q->IdRes, Tabella);
                continue;
            }
            TRigheQuadro& r = Dati[q->IdRes];
            for (Q->First(); !Q->Eof(); Q->Next()) {
                QHash<QString, QString> Riga;
                for (const auto& c : q->ListaCampi)
                    if (c->Checked)
                        if (::TCampo* f = Q->FindField(c->NomeCampo))
                            Riga.insert(c->NomeCampo, TestoValore(f->Value()));
                // Trimmed and upper-cased because the look-up below uses an upper-case key: a code
                // stored with padding or small letters would not be matched otherwise. Appending
                // keeps the order of the read.
                r[Q->FieldByName(CampoKey1)->AsString().trimmed().toUpper()].append(Riga);
            }
        } catch (...) {
            NonTrovati.insert(q->IdRes, Tabella);
        }
    }
    const QString Testo = Orizzontale ? QStringLiteral("Attendere creazione griglia orizzontale in corso... ")
                                      : QStringLiteral("Attendere creazione griglia verticale in corso... ");
    int Riga = 0, n = 0;
    for (const QString& Key1 : std::as_const(Scelti)) {
        // A stop is not an error: the caller gets the grid as far as it was built.
        if (FermatoStampe(Avanzamento))
            break;
        ++n;
        if (Avanzamento.Passo)
            Avanzamento.Passo(Testo + QString::number(n) + QStringLiteral(" di ") + QString::number(Scelti.size()) +
                                  QStringLiteral(" (") + Key1 + u')',
                              PercentualeSuTotale(Scelti.size(), n));
        g.Scrivi(++Riga, 0, {Key1, true, alSinistra});
        for (const auto& q : Quadri) {
            if (!q->Checked || FermatoStampe(Avanzamento))
                continue;
            if (NonTrovati.contains(q->IdRes)) {
                g.Scrivi(Riga, 1, {QStringLiteral("Quadro non trovato"), false, alSinistra});
                continue;
            }
            const bool Registro = q->IdRes == IdResAU || q->IdRes == IdResAUAltro;
            // A taxpayer without rows in this section gets an empty list, and nothing is written
            // for the section.
            const QList<QHash<QString, QString>> RigheQuadro =
                Dati.value(q->IdRes).value((Registro ? EstraiCodFiscReale(Key1) : Key1).toUpper());
            const bool AdElementi = IsQuadroAdElementi(q->IdRes);
            // The position in this list fixes the column in the sideways layout, k + 2 for the
            // caption and for the value alike, so both loops must run over the same list.
            QList<const TStampePers::TCampo*> Spuntati;
            for (const auto& c : q->ListaCampi)
                if (c->Checked)
                    Spuntati << c.get();
            if (Orizzontale && !RigheQuadro.isEmpty()) {
                g.Scrivi(++Riga, 1, {q->DescrQuadro, true, alSinistra});
                for (int k = 0; k < Spuntati.size(); ++k)
                    g.Scrivi(Riga, k + 2, {Spuntati[k]->DescrCampo, true, alSinistra});
            }
            int Elemento = 0;
            for (const auto& Valori : RigheQuadro) {
                if (FermatoStampe(Avanzamento))
                    break;
                // Counts the rows from 1 in the order read; it is not the stored key2.
                ++Elemento;
                const QString Etichetta = QStringLiteral("Elemento ") + QString::number(Elemento);
                if (Orizzontale)
                    g.Scrivi(++Riga, 1, {AdElementi ? Etichetta : QString(), false, alSinistra});
                else
                    g.Scrivi(++Riga, 1,
                             {AdElementi ? q->DescrQuadro + QStringLiteral(" - ") + Etichetta : q->DescrQuadro, true,
                              alSinistra});
                for (int k = 0; k < Spuntati.size(); ++k) {
                    if (FermatoStampe(Avanzamento))
                        break;
                    const TStampePers::TCampo* c = Spuntati[k];
                    TTestoFormattato v;
                    // A field missing from the row leaves the cell blank, while one stored empty
                    // is still formatted: with type 12 it reads "No".
                    if (Valori.contains(c->NomeCampo))
                        v = FormattaStringa(ReadIntegerRes(q->IdRes, c->NomeCampo, QStringLiteral("TipoInput"), 0),
                                            Valori.value(c->NomeCampo));
                    if (Orizzontale) {
                        g.Scrivi(Riga, k + 2, {v.Testo, false, v.Allineamento});
                    } else {
                        g.Scrivi(++Riga, 2, {c->DescrCampo, false, alSinistra});
                        g.Scrivi(Riga, 3, {v.Testo, false, v.Allineamento});
                    }
                }
            }
        }
    }
    if (Orizzontale && g.Righe.size() > 1) {
        // Without section rows only the taxpayer column remains.
        int Usate = 1;
        // Starts from row 1 so that the two captions do not count as used columns. With three
        // ticked fields the widest row reaches column 4, and the grid is five columns wide.
        for (int i = 1; i < g.Righe.size(); ++i)
            Usate = qMax(Usate, int(g.Righe[i].size()));
        g.Colonne = Usate;
        if (g.Righe[0].size() > Usate)
            g.Righe[0].resize(Usate);
    }
    return g;
}

namespace {

// The grid as a workbook. With Formati the captions are bold on tan, the rows light yellow and
// white in turn and the value columns aligned as their cells; without, plain texts from row 1.
// The file is written beside its name and takes it only when complete.
bool ScriviXLSX(const TGriglia& g, const QString& NomeFile, bool Formati, const TAvanzamentoElementi& Avanzamento,
                bool& Interrotto, QString& Errore) {
    Interrotto = false;
    const QString Temporaneo = NomeFile + QStringLiteral(".parziale");
    const QByteArray Nome = QFile::encodeName(Temporaneo);
    lxw_workbook* w = workbook_new(Nome.constData());
    if (!w) {
        Errore = QStringLiteral("Impossibile creare il file: ") + NomeFile;
        return false;
    }
    lxw_worksheet* s = workbook_add_worksheet(w, "Sheet 1");
    worksheet_set_footer(s, "&CPage &P of &N");
    worksheet_set_default_row(s, 12.75, LXW_FALSE);
    QHash<int, lxw_format*> Formato;
    const auto FormatoDi = [&](bool Grassetto, quint32 Colore, int Allineamento) {
        // Packs the look into one number so that a format is created once and reused over the
        // sheet. Bit 0 is bold, bits 1 and 2 the alignment, 8 tan and 16 light yellow; bold on tan
        // gives 9 before the alignment is added. White is the remaining case, so a further colour
        // needs a bit of its own or it would share white's formats.
        const int Chiave = int(Grassetto) | (Allineamento << 1) | (Colore == 0xD2B48C ? 8 : Colore == 0xFFFFE0 ? 16 : 0);
        if (lxw_format* f = Formato.value(Chiave))
            return f;
        lxw_format* f = workbook_add_format(w);
        if (Grassetto)
            format_set_bold(f);
        format_set_pattern(f, LXW_PATTERN_SOLID);
        format_set_bg_color(f, Colore);
        if (Allineamento == alDestra)
            format_set_align(f, LXW_ALIGN_RIGHT);
        else if (Allineamento == alCentro)
            format_set_align(f, LXW_ALIGN_CENTER);
        Formato.insert(Chiave, f);
        return f;
    };
    // Without formats the captions are skipped and the sheet closes the gap: grid row 1 goes to
    // sheet row 0, since cells are written at n and not at r.
    const int Prima = Formati ? 0 : 1;
    for (int r = Prima; r < g.Righe.size(); ++r) {
        const int n = r - Prima;
        // Progress and the stop request are looked at once in 50 rows: the first time at n = 50,
        // reported as row 51.
        if (n > 0 && n % PassoExcel == 0) {
            if (Avanzamento.Passo)
                Avanzamento.Passo(QStringLiteral("Esportazione in corso... ") + QString::number(n + 1) +
                                      QStringLiteral(" di ") + QString::number(g.Righe.size()),
                                  PercentualeSuTotale(g.Righe.size(), n));
            // The assignment is intended: it records the stop for the caller, which then shows no
            // error message.
            if ((Interrotto = FermatoStampe(Avanzamento)))
                break;
        }
        for (int c = 0; c < g.Colonne; ++c) {
            const TCella Cella = g.Righe[r].value(c);
            lxw_format* f = nullptr;
            if (Formati)
                f = r == 0 ? FormatoDi(true, 0xD2B48C, alSinistra)
                           : FormatoDi(Cella.Grassetto, r % 2 ? 0xFFFFE0 : 0xFFFFFF, c >= 3 ? Cella.Allineamento : alSinistra);
            // With formats, empty cells are written too, so that the background runs across the
            // full width; without them, empty cells are skipped.
            if (!Cella.Testo.isEmpty() || f)
                worksheet_write_string(s, lxw_row_t(n), lxw_col_t(c), Cella.Testo.toUtf8().constData(), f);
        }
    }
    // Closing both writes the file and frees the workbook, so it is needed after a stop as well;
    // the partial file is removed afterwards.
    const lxw_error e = workbook_close(w);
    if (Interrotto || e != LXW_NO_ERROR) {
        QFile::remove(Temporaneo);
        if (!Interrotto)
            Errore = QStringLiteral("Impossibile scrivere il file: ") + NomeFile + QStringLiteral(" (") +
                     QString::fromUtf8(lxw_strerror(e)) + u')';
        return false;
    }
    // QFile::rename does not replace an existing file, so the old one has to go first. By now the
    // new workbook is complete on disk.
    QFile::remove(NomeFile);
    if (!QFile::rename(Temporaneo, NomeFile)) {
        QFile::remove(Temporaneo);
        Errore = QStringLiteral("Impossibile scrivere il file: ") + NomeFile;
        return false;
    }
    return true;
}

// The grid as a document for the word-processor, web and PDF formats: the print's title, then one
// table whose heading, repeated on every page, is the grid's row of captions.
void RiempiDocumento(const TGriglia& g, QTextDocument& Doc) {
    QTextCursor Cursore(&Doc);
    QTextCharFormat Titolo;
    Titolo.setFontWeight(QFont::Bold);
    Titolo.setProperty(QTextFormat::FontSizeAdjustment, 2);
    Cursore.insertText(QStringLiteral("Stampe personalizzate"), Titolo);
    const int n = int(g.Righe.size());
    // A grid with nothing below its captions gives a document with the title alone.
    if (n <= 1 || g.Colonne <= 0)
        return;
    Cursore.insertBlock();
    QTextTableFormat Formato;
    Formato.setHeaderRowCount(1);
    Formato.setCellPadding(2);
    QTextTable* t = Cursore.insertTable(n, g.Colonne, Formato);
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < g.Colonne; ++c) {
            // value(c) supplies an empty cell where the row is shorter than the table.
            const TCella Cella = g.Righe[r].value(c);
            QTextCursor Cc = t->cellAt(r, c).firstCursorPosition();
            QTextBlockFormat b;
            b.setAlignment(Cella.Allineamento == alDestra ? Qt::AlignRight
                           : Cella.Allineamento == alCentro ? Qt::AlignHCenter
                                                             : Qt::AlignLeft);
            Cc.setBlockFormat(b);
            QTextCharFormat f;
            f.setFontWeight(Cella.Grassetto || r == 0 ? QFont::Bold : QFont::Normal);
            Cc.insertText(Cella.Testo, f);
        }
}

bool ScriviTesto(const QString& NomeFile, const QByteArray& Dati, QString& Errore) {
    // QSaveFile writes to a temporary file and commit() puts it in place: when any of the three
    // steps fails, a file already there keeps its contents.
    QSaveFile f(NomeFile);
    if (!f.open(QIODevice::WriteOnly) || f.write(Dati) != Dati.size() || !f.commit()) {
        Errore = QStringLiteral("Impossibile scrivere il file: ") + NomeFile + QStringLiteral(" (") + f.errorString() + u')';
        return false;
    }
    return true;
}

bool ScriviXML(const TGriglia& g, const QString& NomeFile) {
    TListaCampiDef Campi;
    // Columns are named by position, colonna1 onwards, because captions are not fit to be field
    // names; the caption row itself is not exported.
    for (int c = 0; c < g.Colonne; ++c)
        Campi << TCampoDef{QStringLiteral("colonna") + QString::number(c + 1), tcMemo, 0};
    TVirtualTable* t = CreaTabellaVirtuale(Campi);
    if (!t)
        return false;
    for (int r = 1; r < g.Righe.size(); ++r) {
        t->Append();
        for (int c = 0; c < g.Colonne; ++c)
            t->Fields(c)->SetAsString(g.Righe[r].value(c).Testo);
        t->Post();
    }
    // The result is kept aside so that the table is released whether or not the file was written.
    const bool Ok = DataSetToXML(t, NomeFile, true);
    UnlockTabella(t);
    return Ok;
}

} // namespace

bool TStampePers::ButtonExcelClick(const TGriglia& Griglia, const TAvanzamentoElementi& Avanzamento) {
    const QString NomeFile = PrgConf.Dirs.Documenti + QStringLiteral("Export.xlsx");
    try {
        // exists() follows links and is false for a broken one, hence the second test. A broken
        // link or a folder then fails isFile() and ends in the message instead of being removed.
        if (QFileInfo(NomeFile).exists() || QFileInfo(NomeFile).isSymLink()) {
            if (!QFileInfo(NomeFile).isFile() || !QFile::remove(NomeFile)) {
                ViewMessaggio({QStringLiteral("Impossibile cancellare il file: ") + NomeFile}, {}, mtInformation);
                return false;
            }
        }
        bool Interrotto = false;
        QString Errore;
        if (!ScriviXLSX(Griglia, NomeFile, true, Avanzamento, Interrotto, Errore)) {
            // After a stop there is no error text, and the user, who asked for it, gets no
            // message.
            if (!Interrotto)
                ViewMessaggio({Errore}, {}, mtError);
            return false;
        }
        if (Avanzamento.Passo)
            Avanzamento.Passo(QStringLiteral("Apertura documento Excel in corso..."), 100);
        ApriDocumentoSalvato(NomeFile);
        return true;
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("EsportazioneExcel"), {QStringLiteral("Nome file: ") + NomeFile});
        return false;
    }
}

bool TStampePers::EsportaGriglia(const TGriglia& Griglia, const QString& NomeFile) {
    // The file's extension alone decides the format, in any case: "Stampa.PDF" is written as pdf.
    const QString Formato = QFileInfo(NomeFile).suffix().toLower();
    QString Errore;
    bool Ok = false;
    try {
        if (Formato == QLatin1String("xlsx")) {
            bool Interrotto = false;
            // No callbacks are passed, so this export cannot be stopped and Interrotto stays
            // false.
            Ok = ScriviXLSX(Griglia, NomeFile, false, {}, Interrotto, Errore);
        } else if (Formato == QLatin1String("odt") || Formato == QLatin1String("html") || Formato == QLatin1String("htm") ||
                   Formato == QLatin1String("pdf")) {
            QTextDocument Doc;
            // The prints' own font, not the desktop's: the table is laid out alike on every machine.
            if (Formato == QLatin1String("pdf"))
                Doc.setDefaultFont(CarattereStampa(TCarattereStampa::Testo, 9, false, Errore));
            RiempiDocumento(Griglia, Doc);
            if (Formato == QLatin1String("odt")) {
                QTextDocumentWriter w(NomeFile, "odf");
                Ok = w.write(&Doc);
                if (!Ok)
                    Errore = QStringLiteral("Impossibile scrivere il file: ") + NomeFile;
            } else if (Formato == QLatin1String("pdf")) {
                if (Errore.isEmpty()) {
                    QPdfWriter w(NomeFile);
                    w.setTitle(QStringLiteral("Stampe personalizzate"));
                    Doc.print(&w);
                    // print() returns nothing, so a file with some content is taken as the sign of
                    // success.
                    Ok = QFileInfo(NomeFile).size() > 0;
                    if (!Ok)
                        Errore = QStringLiteral("Impossibile scrivere il file: ") + NomeFile;
                }
            } else {
                Ok = ScriviTesto(NomeFile, Doc.toHtml().toUtf8(), Errore);
            }
        } else if (Formato == QLatin1String("xml")) {
            Ok = ScriviXML(Griglia, NomeFile);
            // ScriviXML hands back no reason, so Errore is empty here and the common message would
            // have nothing to show.
            if (!Ok)
                return false;
        } else if (Formato == QLatin1String("txt")) {
            QStringList Linee;
            for (int r = 1; r < Griglia.Righe.size(); ++r) {
                QStringList Celle;
                // Runs to the grid's width, not the row's, so that lines have the same number of
                // fields: a row with just a key in a four-column grid becomes the key followed by
                // ";;;".
                for (int c = 0; c < Griglia.Colonne; ++c)
                    Celle << Griglia.Righe[r].value(c).Testo;
                Linee << Celle.join(u';');
            }
            Ok = ScriviTesto(NomeFile, (Linee.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8(), Errore);
        } else {
            ViewMessaggio({QStringLiteral("Formato ") + Formato.toUpper() + QStringLiteral(" non disponibile")}, {},
                          mtInformation);
            return false;
        }
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("EsportaGriglia"), {QStringLiteral("Nome file: ") + NomeFile});
        return false;
    }
    // Shared end of the branches that report through Errore: one message for the failure, one for
    // the file written.
    if (!Ok) {
        ViewMessaggio({Errore}, {}, mtError);
        return false;
    }
    ViewMessaggio({QStringLiteral("Esportazione completata:"), NomeFile}, {}, mtInformation);
    return true;
}
