/*
 * Manages the list of mortgages behind one line of the return: it computes what each row may
 * deduct, stores the rows, puts their total in the mask's field and prints the list to PDF.
 * TDistinteMutuiForm holds the rows and the rules without widgets and talks to the screen through
 * FVista, which TFinestraDistinteMutui implements. CalcolaDistintaMutui uses the form alone to
 * refresh stored amounts, while ApriDistintaMutui puts the window over it. Whatever reads the
 * typed rows must first call PostaCella, so that the cell still being edited reaches the list, and
 * the totals are recomputed before the rows are written or printed.
 */
#include "sections/Addistinta_mutui.h"

#include "database/definizioni/LibResUtils.h"
#include "database/sessione/LibDB.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibCaratteriStampa.h"
#include "framework/LibDesktop.h"
#include "framework/LibDigitazioneRighe.h"
#include "framework/LibEccezioni.h"
#include "framework/LibGlobals.h"
#include "framework/LibImporti.h"
#include "framework/LibUtils.h"
#include "framework/LibUtilsFile.h"
#include "framework/LibUtilsMessaggi.h"
#include "masks/LibDistinteForm.h"
#include "masks/LibFinestraDistinte.h"
#include "masks/LibMaskFormCampi.h"
#include "platform/Ambiente.h"
#include "platform/Risponditore.h"
#include "taxpayers/LibAnagraficaUnica.h"
#include "taxpayers/LibDatiDichiarante.h"

#include <QDialog>
#include <QFileInfo>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>
#include <QTextOption>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <numeric>

namespace LocaliAddistinta_mutui {
namespace {

// The position of each name is its TColonnaMutui value: rows read from the table are indexed by
// that enum and ScriviRighe lists its values in the same order. A new column has to be added here,
// in the headings, in LarghezzeColonne, in ScriviRighe and in the table's column count alike.
const QString Colonne[] = {QStringLiteral("descriz"), QStringLiteral("costoimm"), QStringLiteral("interessi"),
                           QStringLiteral("impmutuo"), QStringLiteral("percpossesso"), QStringLiteral("importo")};

// Same order as Colonne. ImpostaCella also picks a heading from here by column number when it
// checks a typed amount.
QStringList IntestazioniMutui() {
    return {QStringLiteral("Descrizione"), QStringLiteral("Costo imm."), QStringLiteral("Interessi"),
            QStringLiteral("Imp. mutuo"),  QStringLiteral("%Possesso"),  QStringLiteral("Deducibile")};
}

// Answers a reference, so the same lookup serves to read a row and to fill it. The default branch
// also catches cmDescrizione, so callers must handle the description themselves. The row cannot be
// const, which is why the code that only displays or prints works on a copy.
double& Importo(TRigaMutuo& R, TColonnaMutui C) {
    switch (C) {
    case cmCostoImmobile: return R.CostoImmobile;
    case cmInteressi: return R.Interessi;
    case cmImportoMutuo: return R.ImportoMutuo;
    case cmPossesso: return R.Possesso;
    default: return R.Deducibile;
    }
}

// ---- The print ----
// The line as the form names it: "E7" is line RP7.
QString RigoDelQuadro(const QString& IdRigo) {
    // Anchored at both ends: only "E" followed by nothing but digits is translated, and any other
    // code comes back unchanged.
    static const QRegularExpression RigoE(QStringLiteral("^E(\\d+)$"));
    const QRegularExpressionMatch m = RigoE.match(IdRigo);
    return m.hasMatch() ? QStringLiteral("RP") + m.captured(1) : IdRigo;
}

// The rows' amounts are in cents; the line takes their sum in whole euro.
QString DidascaliaTotaleMutui(const QString& IdRigo) {
    return DidascaliaTotaleDistinta(QStringLiteral("nel rigo ") + RigoDelQuadro(IdRigo));
}

// A row added and left blank (as the one Enter opens after the last) holds nothing: it is neither
// stored nor printed.
bool RigaVuota(const TRigaMutuo& R) {
    // The deductible amount is not tested, because it follows from the others and is 0 when they
    // are. A description of spaces alone counts as blank, while a row with just a description is
    // kept.
    return R.Descrizione.trimmed().isEmpty() && R.CostoImmobile == 0 && R.Interessi == 0 && R.ImportoMutuo == 0 &&
           R.Possesso == 0;
}

// The grid's print as the window's printer lays it out: A4 portrait, 12.7 mm margins, the page
// number in the footer 6.35 mm from the edge; the title on the first page; on every page a grey
// band with its caption over the grey column headers; grid lines both ways; the columns fitted to
// the page's width. All measures in points.
constexpr qreal MargineStampa = 36;           // 12.7 mm
// Counted from the page's lower edge, so the number stands inside the bottom margin, below the
// grid.
constexpr qreal DistanzaPiePagina = 18;       // 6.35 mm
// Shares of the width, not points. They add up to 7.2, so on the 523 points between the margins of
// an A4 page the description takes about 160 and each amount about 73.
constexpr qreal LarghezzeColonne[] = {2.2, 1, 1, 1, 1, 1};

// False, with the reason in Errore, when a font of the prints is missing (nothing is written) or
// the file cannot be written.
bool ScriviStampaDistinta(const QString& NomeFile, const QString& Titolo, const QString& Banda,
                          const QStringList& Intestazioni, const QList<QStringList>& Righe, QString& Errore) {
    // The prints' own fonts: the columns are measured, cut and embedded alike on every machine.
    const QFont carattere = CarattereStampa(TCarattereStampa::Testo, 8, false, Errore);
    // A text in Errore is the sign that the font is missing, so Errore must be empty when the
    // function is called. The three fonts are checked before the printer is set up, so a failure
    // here creates no file.
    if (!Errore.isEmpty())
        return false;
    const QFont grassetto = CarattereStampa(TCarattereStampa::Testo, 8, true, Errore);
    if (!Errore.isEmpty())
        return false;
    const QFont titolo = CarattereStampa(TCarattereStampa::Testo, 11, true, Errore);
    if (!Errore.isEmpty())
        return false;
    QPrinter stampante(QPrinter::ScreenResolution);
    stampante.setOutputFormat(QPrinter::PdfFormat);
    stampante.setOutputFileName(NomeFile);
    // At 72 dots per inch one unit of the painter is one point, so the measures in points can be
    // used as coordinates without conversion.
    stampante.setResolution(72);
    stampante.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                        QMarginsF(MargineStampa, MargineStampa, MargineStampa, MargineStampa),
                                        QPageLayout::Point));
    // Moves the origin to the corner of the sheet. The margins are then no longer applied by the
    // printer, and each coordinate below has to add them itself.
    stampante.setFullPage(true);
    stampante.setDocName(Titolo);
    QPainter p;
    if (!p.begin(&stampante)) {
        Errore = QStringLiteral("Impossibile scrivere il file: ") + NomeFile;
        return false;
    }
    const QRectF pagina = stampante.pageLayout().fullRectPoints();
    const qreal larghezza = pagina.width() - 2 * MargineStampa;
    const qreal fondo = pagina.height() - MargineStampa;
    // Height of a one-line row: the text plus 3 points above and 3 below, measured on the printer
    // and not on the screen.
    const qreal altezza = QFontMetricsF(carattere, &stampante).height() + 6;
    const qreal somma = std::accumulate(std::begin(LarghezzeColonne), std::end(LarghezzeColonne), 0.0);

    const auto larghezzaColonna = [&](int C) { return larghezza * LarghezzeColonne[C] / somma; };
    // The title and a description run over as many lines as they need, breaking a word only when
    // it alone is wider than the space; the amounts keep to one line.
    QTextOption aCapo(Qt::AlignLeft | Qt::AlignVCenter);
    aCapo.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // Measures with the painter's current font, so the row's font must be set before the call. The
    // 6 points taken from the width are the two insets that riga leaves at the sides; if they
    // differed, text could wrap at other points than measured. The space is ten pages high so that
    // the measure is not cut.
    const auto altezzaRiga = [&](const QStringList& Celle) {
        const QRectF spazio(0, 0, larghezzaColonna(cmDescrizione) - 6, 10 * pagina.height());
        return std::max(altezza, p.boundingRect(spazio, Celle[cmDescrizione], aCapo).height() + 6);
    };
    // Fills before it draws the border and the text, which the grey would otherwise cover. An
    // amount too wide for its cell is shortened with an ellipsis instead of running into the next
    // column.
    const auto riga = [&](qreal Y, qreal Altezza, const QStringList& Celle, bool Intestazione) {
        qreal x = MargineStampa;
        for (int c = 0; c < Celle.size(); ++c) {
            const QRectF cella(x, Y, larghezzaColonna(c), Altezza);
            if (Intestazione)
                p.fillRect(cella, QColor(0xd9, 0xd9, 0xd9));
            p.drawRect(cella);
            const QRectF testo = cella.adjusted(3, 0, -3, 0);
            if (Intestazione)
                p.drawText(testo, Qt::AlignCenter, Celle[c]);
            else if (c == cmDescrizione)
                p.drawText(testo, Celle[c], aCapo);
            else
                p.drawText(testo, int(Qt::AlignRight | Qt::AlignVCenter),
                           QFontMetricsF(p.font(), &stampante).elidedText(Celle[c], Qt::ElideRight, testo.width()));
            // The next cell starts on this one's right edge, so neighbours share one grid line.
            x = cella.right();
        }
    };
    int numero = 0;
    // Starting at the bottom makes the first row find no room, and so the first page is opened by
    // the same test as the others.
    qreal y = fondo;
    // The printer already stands on its first page, hence no newPage the first time; afterwards
    // numero is the number of the page being drawn. The function leaves the bold font set and y
    // below the headers, so the caller must restore its own font.
    const auto nuovaPagina = [&] {
        if (numero++ > 0)
            stampante.newPage();
        y = MargineStampa;
        if (numero == 1) {
            p.setFont(titolo);
            const qreal h = p.boundingRect(QRectF(MargineStampa, y, larghezza, pagina.height()), Titolo, aCapo).height() + 8;
            p.drawText(QRectF(MargineStampa, y, larghezza, h), Titolo, aCapo);
            y += h;
        }
        p.setFont(carattere);
        p.drawText(QRectF(MargineStampa, pagina.height() - DistanzaPiePagina - altezza, larghezza, altezza),
                   Qt::AlignRight | Qt::AlignBottom, QString::number(numero));
        p.setFont(grassetto);
        const QRectF banda(MargineStampa, y, larghezza, altezza);
        p.fillRect(banda, QColor(0xc0, 0xc0, 0xc0));
        p.drawRect(banda);
        p.drawText(banda, Qt::AlignCenter, Banda);
        riga(y + altezza, altezza, Intestazioni, true);
        // Skips the caption band and the column headers, each one line high.
        y += 2 * altezza;
    };
    for (int r = 0; r < Righe.size(); ++r) {
        // The last row is the total.
        p.setFont(r == Righe.size() - 1 ? grassetto : carattere);
        // Taken after the font is chosen, because the total's bold text may need more lines than
        // the normal one.
        const qreal h = altezzaRiga(Righe[r]);
        // A row that does not fit moves whole to the next page. Its font is put back after
        // nuovaPagina, or the row would be drawn in the headers' bold.
        if (y + h > fondo) {
            const QFont corrente = p.font();
            nuovaPagina();
            p.setFont(corrente);
        }
        riga(y, h, Righe[r], false);
        y += h;
    }
    // The document is completed when the painter ends, so a failure at this point is reported like
    // one at the start.
    if (!p.end()) {
        Errore = QStringLiteral("Impossibile scrivere il file: ") + NomeFile;
        return false;
    }
    return true;
}

// ---- The window ----
class TFinestraDistinteMutui : public QDialog, public TVistaDistinteMutuiForm {
public:
    // Form is kept by reference and must outlive the window, as it does in ApriDistintaMutui,
    // where it is declared first.
    explicit TFinestraDistinteMutui(TDistinteMutuiForm& Form) : FForm(Form) {
        setObjectName(QStringLiteral("DistinteMutuiForm"));
        setWindowTitle(Form.Caption);
        resize(640, 486);
        auto* layout = new QVBoxLayout(this);
        auto* barra = new QToolBar(this);
        const auto comando = [&](const QString& Testo, auto Azione) {
            QAction* a = barra->addAction(Testo, this, Azione);
            a->setToolTip(Testo);
            return a;
        };
        // These are the commands SolaConsultazione switches off. The lambdas read Tabella when a
        // command is used, so it does not matter that the table is created further down.
        FModifiche = {comando(QStringLiteral("Salva"), [this] { FForm.SalvaDistinteMutui(); }),
                      comando(QStringLiteral("Salva ed esci"), [this] { FForm.SalvaEdEsci(); }),
                      comando(QStringLiteral("Nuovo"), [this] { FForm.Nuova(); }),
                      comando(QStringLiteral("Elimina"), [this] { FForm.EliminaDistinta(Tabella->currentRow()); }),
                      comando(QStringLiteral("Elimina tutte"), [this] { FForm.EliminaTutte(); })};
        barra->addSeparator();
        // The print saves the rows typed first.
        FModifiche << comando(QStringLiteral("Stampa"), [this] { FForm.Stampa(); });
        // Left out of FModifiche so that the export still works on a list that can only be
        // consulted. The open cell is confirmed first, and a refused one stops the export.
        comando(QStringLiteral("Excel"), [this] {
            if (PostaCella())
                EsprtaInXLS(Tabella);
        });
        layout->addWidget(barra);
        layout->addWidget(new QLabel(Form.Caption, this));
        Tabella = new QTableWidget(0, 6, this);
        Tabella->setObjectName(QStringLiteral("TreeListDistinte"));
        Tabella->setHorizontalHeaderLabels(IntestazioniMutui());
        // The description is as long as the table's column may hold.
        Tabella->horizontalHeaderItem(cmDescrizione)->setData(RuoloLunghezzaMassima, Form.LunghezzaDescrizione());
        Tabella->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
        Tabella->verticalHeader()->hide();
        Tabella->setEditTriggers(QAbstractItemView::AllEditTriggers);
        // The row is shown again whether or not the text was taken: a refused amount gives way to
        // the value the list holds, and an accepted one updates the deductible cell beside it.
        FDigitazione = new TDigitazioneRighe(
            Tabella,
            [this](int Riga, int Colonna, const QString& Testo) {
                const bool presa = FForm.ImpostaCella(Riga, TColonnaMutui(Colonna), Testo);
                MostraRiga(Riga);
                return presa;
            },
            [this] { FForm.Nuova(); });
        layout->addWidget(Tabella, 1);
        EditTotale = new QLineEdit(this);
        EditTotale->setObjectName(QStringLiteral("EditTotale"));
        EditTotale->setReadOnly(true);
        EditTotale->setAlignment(Qt::AlignRight);
        layout->addLayout(RigaDelTotale(this, EditTotale, new QLabel(DidascaliaTotaleMutui(Form.IdRigo), this)));
        layout->addWidget(new QLabel(QStringLiteral("ATTENZIONE: Se il mutuo non eccede il costo sostenuto per "
                                                    "l’acquisto dell’immobile compilare solo gli \"Interessi\" e la "
                                                    "\"% Possesso\""),
                                     this));
        // Connected once the widgets exist, since the form's notices write to them. The rows were
        // read before the window was there to be told, so the two calls below fill it for the
        // first time.
        Form.ImpostaVista(this);
        RigheCambiate();
        TotaleCambiato();
    }
    // The form lives longer than the window and must not keep a pointer to it.
    ~TFinestraDistinteMutui() override { FForm.ImpostaVista(nullptr); }

    // Replaces each item with a new one; the table owns its items and deletes the old ones. New
    // items also take their editable flag afresh, which SolaConsultazione relies on. Text still in
    // an open editor would be lost, so callers that must keep it confirm the cell first.
    void RigheCambiate() override {
        Tabella->setRowCount(int(FForm.Righe().size()));
        for (int r = 0; r < FForm.Righe().size(); ++r) {
            for (int c = cmDescrizione; c <= cmDeducibile; ++c)
                Tabella->setItem(r, c, NuovaCella(TColonnaMutui(c)));
            MostraRiga(r);
        }
    }
    void RigaCorrente(int Riga) override {
        // What the user types next is the row's description.
        if (Riga >= 0 && Riga < Tabella->rowCount())
            FDigitazione->VaiACella(Tabella->model()->index(Riga, cmDescrizione));
    }
    void TotaleCambiato() override { EditTotale->setText(TestoImportoDistinta(FForm.Totale())); }
    // False means that the cell's text was refused; the caller then has to give up its action and
    // leave the user on that cell.
    bool PostaCella() override { return FDigitazione->ConfermaCella(); }
    // Used when the rows are already saved: it goes straight to QDialog::done and so skips the
    // question asked by PuoChiudere.
    void Chiudi(int Risultato) override {
        FChiusuraConsentita = true;
        QDialog::done(Risultato);
    }
    void SolaConsultazione() override {
        // The rows stay in sight to be selected and exported; what would change or save them goes.
        for (QAction* a : std::as_const(FModifiche))
            a->setEnabled(false);
        // The form has already set its flag when it calls here, so the rebuilt cells come out not
        // editable.
        RigheCambiate();
    }
    // Esc and the window's close button also arrive here through QDialog, so no way out skips the
    // question about unsaved rows. When PuoChiudere says no, nothing is called and the window
    // stays open.
    void done(int Risultato) override {
        if (FChiusuraConsentita || FForm.PuoChiudere()) {
            FChiusuraConsentita = true;
            QDialog::done(Risultato);
        }
    }

    QTableWidget* Tabella;
    QLineEdit* EditTotale;

private:
    // The deductible amount is computed, so its cell is never editable, even while the others are.
    QTableWidgetItem* NuovaCella(TColonnaMutui Colonna) const {
        auto* i = new QTableWidgetItem;
        if (Colonna == cmDeducibile || FForm.SolaConsultazione())
            i->setFlags(i->flags() & ~Qt::ItemIsEditable);
        if (Colonna != cmDescrizione)
            i->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return i;
    }
    // The row's cells as the list holds them (the deductible amount follows what was typed).
    void MostraRiga(int Riga) {
        if (Riga < 0 || Riga >= FForm.Righe().size())
            return;
        // A copy, because Importo needs a row it may change.
        TRigaMutuo riga = FForm.Righe()[Riga];
        for (int c = cmDescrizione; c <= cmDeducibile; ++c)
            if (QTableWidgetItem* i = Tabella->item(Riga, c))
                i->setText(c == cmDescrizione ? riga.Descrizione : TestoImportoDistinta(Importo(riga, TColonnaMutui(c))));
    }

    TDistinteMutuiForm& FForm;
    TDigitazioneRighe* FDigitazione;
    // The commands that change or save the rows.
    QList<QAction*> FModifiche;
    bool FChiusuraConsentita = false;
};

} // namespace
} // namespace LocaliAddistinta_mutui

// ---------------------------------------------------------------------------------------------
// The routines of the current mask

int GetCountDistinteMutui(const QString& IdRigo, int IdMaskKey42) {
    // This and the next two routines apply the shared list functions to the mortgage table; the
    // last argument passes on the name of the calling routine.
    return ContaDistinta(IdResDistinteMutui, IdRigo, IdMaskKey42, QStringLiteral("GetCountDistinteMutui"));
}

double GetTotaleDistinteMutui(const QString& IdRigo, int IdMaskKey42) {
    return TotaleDistinta(IdResDistinteMutui, IdRigo, IdMaskKey42, QStringLiteral("GetTotaleDistinteMutui"));
}

void AggiornaBottoneDistintaMutui(int IdMask, const QString& IdRigo, int IdMaskKey42) {
    AggiornaBottoneDistintaTabella(IdResDistinteMutui, IdMask, IdRigo, IdMaskKey42,
                                   QStringLiteral("AggiornaBottoneDistintaMutui"));
}

// Brings the stored deductible amounts up to date without a window, for instance after the cap has
// changed. An empty key means there is no list to refresh and counts as success. If the read
// fails, nothing is written. The mask's field is not set on this path; SalvaDistinteMutui does
// that.
bool CalcolaDistintaMutui(int IdMask, const QString& IdRigo, bool LimiteDaRapportare, double LimiteDeducibile,
                          int IdMaskKey42) {
    const QString key42 = GetMaskString(IdMaskKey42).trimmed();
    if (key42.isEmpty())
        return true;
    TDistinteMutuiForm form(IdMask, IdRigo, IdMaskKey42, key42, LimiteDeducibile, LimiteDaRapportare);
    return form.BuildDistinteForm() && form.ScriviDeducibiliCambiati();
}

void ApriDistintaMutui(int IdMask, const QString& IdRigo, bool LimiteDaRapportare, double LimiteDeducibile,
                       int IdMaskKey42) {
    using namespace LocaliAddistinta_mutui;
    try {
        const QString key42 =
            ChiaveAperturaDistinta(IdResDistinteMutui, IdMask, IdRigo, IdMaskKey42, QStringLiteral("ApriDistintaMutui"),
                                   QStringLiteral("Per inserire le distinte mutui è necessario azzerare il campo."));
        // No key means that the list cannot be opened for this line, so the routine ends without
        // building the form.
        if (key42.isEmpty())
            return;
        {
            TDistinteMutuiForm form(IdMask, IdRigo, IdMaskKey42, key42, LimiteDeducibile, LimiteDaRapportare);
            form.BuildDistinteForm();
            TFinestraDistinteMutui finestra(form);
            Risponditore().EseguiFinestra(finestra);
        }
        // Comes after the inner block, when window and form are gone, and runs however the window
        // was closed, because rows may have been saved while it was open.
        AggiornaBottoneDistintaMutui(IdMask, IdRigo, IdMaskKey42);
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("ApriDistintaMutui"),
                                  {QStringLiteral("Codice fiscale: ") + PrgConf.CurrDich.CodFiscEsteso,
                                   QStringLiteral("IdRigo: ") + IdRigo});
    }
}

// With a cost of 100000, a loan of 125000, interest of 3000 and 50% possession, the interest that
// counts is 100000 * 3000 / 125000 * 0.5 = 1200. If either cost or loan is 0, it is simply 3000 *
// 0.5 = 1500, which also avoids dividing by zero. At 0% possession nothing is deducted.
double DeducibileMutuo(const TRigaMutuo& R, double Limite, bool Rapportare) {
    const double quota = R.Possesso / 100;
    const double interessi = R.CostoImmobile != 0 && R.ImportoMutuo != 0
                                 ? R.CostoImmobile * R.Interessi / R.ImportoMutuo * quota
                                 : R.Interessi * quota;
    // A cap to be apportioned shrinks with the share owned: 4000 at 50% allows 2000. Otherwise the
    // row is held to the full cap.
    const double limite = Rapportare ? quota * Limite : Limite;
    // Never above the interest that counts, nor above the cap, nor above the interest paid; a
    // negative amount typed in a cell deducts nothing (it would take from the line's other rows).
    return std::max(0.0, std::min(RoundAmount(1, std::min(interessi, limite)), R.Interessi));
}

// ---------------------------------------------------------------------------------------------
// The list's window without widgets

TDistinteMutuiForm::TDistinteMutuiForm(int AIdMask, const QString& AIdRigo, int AIdMaskKey42, const QString& AKey42,
                                       double ALimiteDeducibile, bool ALimiteDaRapportare)
    : IdRigo(AIdRigo), Key42(AKey42), LimiteDeducibile(ALimiteDeducibile), IdMask(AIdMask),
      IdMaskKey42(AIdMaskKey42), LimiteDaRapportare(ALimiteDaRapportare),
      Caption(CaptionDistinta(QStringLiteral("Distinta Mutui"), AIdMask, AIdRigo)),
      FLunghezzaDescrizione(
          ReadIntegerRes(IdResDistinteMutui, QStringLiteral("descriz"), QStringLiteral("LenCampo"), 100)) {}

// FRighe and FLette are emptied first, so after a failed read the list is empty and the answer
// false. FLette keeps the values exactly as read, for comparison and for the rewrite, while FRighe
// is the copy the user edits.
bool TDistinteMutuiForm::BuildDistinteForm() {
    using namespace LocaliAddistinta_mutui;
    FRighe.clear();
    FLette.clear();
    bool ok = false;
    try {
        if (const auto righe = LeggiDistinta(IdResDistinteMutui, IdRigo, Key42, QStringList(std::begin(Colonne), std::end(Colonne)),
                                             QStringLiteral("BuildDistinteForm"))) {
            FLette = *righe;
            for (const QVariantList& v : FLette) {
                TRigaMutuo r;
                r.Descrizione = v.value(cmDescrizione).toString();
                for (const TColonnaMutui c : {cmCostoImmobile, cmInteressi, cmImportoMutuo, cmPossesso, cmDeducibile})
                    Importo(r, c) = ValoreImporto(v.value(c));
                FRighe << r;
            }
            ok = true;
        }
    } catch (...) {
        SegnalaEccezione(QStringLiteral("BuildDistinteForm"));
    }
    // Replaces the deductible amounts just read with newly computed ones. It does not set
    // Modificato, so merely opening the list leads to no question on closing.
    AggiornaInteressi();
    FVista->RigheCambiate();
    return ok;
}

// Rows are rounded to cents and only their sum to whole euro: 100.40 + 100.40 gives 200.80 and so
// 201, where rounding each row first would give 200. The view is told about the total alone;
// whoever changes rows has to have their cells shown again.
void TDistinteMutuiForm::AggiornaInteressi() {
    try {
        double somma = 0;
        for (TRigaMutuo& r : FRighe) {
            r.Deducibile = DeducibileMutuo(r, LimiteDeducibile, LimiteDaRapportare);
            somma += r.Deducibile;
        }
        FTotale = RoundAmount(0, somma);
        FVista->TotaleCambiato();
    } catch (...) {
        SegnalaEccezione(QStringLiteral("AggiornaInteressi"));
    }
}

// Confirms the open cell, drops blank rows, writes, and only then touches the mask. A false answer
// means that nothing was put in the mask's field and Modificato is unchanged, so callers can keep
// the window open.
bool TDistinteMutuiForm::SalvaDistinteMutui() {
    using namespace LocaliAddistinta_mutui;
    try {
        if (FSolaConsultazione || !FVista->PostaCella())
            return false;
        // Must follow PostaCella: the cell being typed may be the one thing that makes the last
        // row not blank.
        if (FRighe.removeIf(RigaVuota) > 0)
            FVista->RigheCambiate();
        bool negata = false;
        if (!ScriviRighe(&negata)) {
            // When the write was denied, and did not merely fail, the list turns to consultation
            // for as long as this form lives; later edits and saves are then refused at once.
            if (negata) {
                FSolaConsultazione = true;
                FVista->SolaConsultazione();
            }
            return false;
        }
        // Set after the rows are stored, so that the field does not show a total the table does
        // not hold.
        SetMaskFloat(IdMask, FTotale);
        Modificato = false;
        return true;
    } catch (...) {
        SegnalaEccezione(QStringLiteral("SalvaDistinteMutui"));
        return false;
    }
}

// Recomputes first, so each row is stored with the deductible amount that matches its other values
// and the cap in force. The values must follow the order of Colonne.
bool TDistinteMutuiForm::ScriviRighe(bool* Negata) {
    using namespace LocaliAddistinta_mutui;
    AggiornaInteressi();
    QList<QVariantList> righe;
    for (const TRigaMutuo& r : std::as_const(FRighe))
        righe << QVariantList{r.Descrizione, r.CostoImmobile, r.Interessi, r.ImportoMutuo, r.Possesso, r.Deducibile};
    return RiscriviDistinta(IdResDistinteMutui, IdRigo, Key42, QStringList(std::begin(Colonne), std::end(Colonne)),
                            FLette, righe, QStringLiteral("SalvaDistinteMutui"),
                            NomeDistinta(QStringLiteral("Distinta Mutui"), IdMask, IdRigo), Negata);
}

// Writes only when a recomputed amount differs from the stored one: a row stored with 1200 under a
// cap now lowered to 1000 causes a rewrite, and an unchanged list answers true without touching
// the table. Rows are compared by position, so it has to run right after BuildDistinteForm, before
// any row is added or removed.
bool TDistinteMutuiForm::ScriviDeducibiliCambiati() {
    AggiornaInteressi();
    bool cambiati = false;
    for (qsizetype i = 0; i < FRighe.size() && i < FLette.size(); ++i)
        cambiati = cambiati || ValoreImporto(FLette[i].value(cmDeducibile)) != FRighe[i].Deducibile;
    try {
        return !cambiati || ScriviRighe();
    } catch (...) {
        SegnalaEccezione(QStringLiteral("SalvaDistinteMutui"));
        return false;
    }
}

// A refused cell returns before Modificato is set. A description that is too long is cut, not
// refused. An accepted text marks the list as changed even when it equals the old value.
bool TDistinteMutuiForm::ImpostaCella(int Riga, TColonnaMutui Colonna, const QString& Testo) {
    using namespace LocaliAddistinta_mutui;
    if (FSolaConsultazione || Riga < 0 || Riga >= FRighe.size() || Colonna == cmDeducibile)
        return false;
    if (Colonna == cmDescrizione)
        FRighe[Riga].Descrizione = Testo.left(FLunghezzaDescrizione);
    else if (!ImportoDigitato(Testo, Riga, IntestazioniMutui()[Colonna], Importo(FRighe[Riga], Colonna)))
        return false;
    Modificato = true;
    AggiornaInteressi();
    return true;
}

// Confirms the open cell first, because showing the rows again rebuilds the cells and would
// discard it. Modificato stays as it was: a blank row is not a change worth saving.
void TDistinteMutuiForm::Nuova() {
    if (FSolaConsultazione || !FVista->PostaCella())
        return;
    FRighe << TRigaMutuo{};
    FVista->RigheCambiate();
    FVista->RigaCorrente(int(FRighe.size()) - 1);
}

// The window passes -1 when no row is selected, which the range test stops. The removal is saved
// at once; Modificato is set beforehand, so if that save fails the user is still asked on closing.
void TDistinteMutuiForm::EliminaDistinta(int Riga) {
    try {
        if (FSolaConsultazione || Riga < 0 || Riga >= FRighe.size() || !FVista->PostaCella())
            return;
        if (ViewQueryMessaggioStr(QStringLiteral("Elimina elemento: ") + FRighe[Riga].Descrizione, {}, mtConfirmation,
                                  {mbYes, mbNo}, mbNo) == mrNo)
            return;
        FRighe.removeAt(Riga);
        Modificato = true;
        AggiornaInteressi();
        FVista->RigheCambiate();
        SalvaDistinteMutui();
    } catch (...) {
        SegnalaEccezione(QStringLiteral("EliminaDistinta"));
    }
}

// With no rows left the total is 0, and the save that follows puts that 0 in the mask's field.
void TDistinteMutuiForm::EliminaTutte() {
    if (FSolaConsultazione)
        return;
    if (ViewQueryMessaggioStr(QStringLiteral("Eliminare tutte le distinte?"), {}, mtConfirmation, {mbYes, mbNo}, mbNo) ==
        mrNo)
        return;
    FRighe.clear();
    Modificato = true;
    AggiornaInteressi();
    FVista->RigheCambiate();
    SalvaDistinteMutui();
}

// A failed save leaves the window open with the rows still in it.
void TDistinteMutuiForm::SalvaEdEsci() {
    if (SalvaDistinteMutui())
        FVista->Chiudi(QDialog::Accepted);
}

// Answers true only when the file has been written. The file's name is declared outside the try so
// that the error report can include it.
bool TDistinteMutuiForm::Stampa() {
    using namespace LocaliAddistinta_mutui;
    QString nome;
    try {
        if (!FVista->PostaCella())
            return false;
        // The print is of the list the return holds, as its title says: what was typed since the
        // last save is saved first, or nothing is printed.
        if (Modificato &&
            (ViewQueryMessaggioRighe(
                 {QStringLiteral("La distinta mutui è stata variata."),
                  QStringLiteral("Si stampa la distinta salvata: salvare le modifiche e stampare?")},
                 {}, mtConfirmation, {mbYes, mbNo}, mbYes) != mrYes ||
             !SalvaDistinteMutui()))
            return false;
        // Prepares FTotale and the rows' deductible amounts, which are printed from memory and not
        // read again from the table.
        AggiornaInteressi();
        TRichiestaFile richiesta;
        richiesta.Cartella = PrgConf.Dirs.Documenti;
        // Named by the line as the form names it, never by its code in the tables ("E7").
        richiesta.NomeFile =
            QStringLiteral("Distinta mutui ") + RigoDelQuadro(IdRigo) + QStringLiteral(".pdf");
        richiesta.Filtro = QStringLiteral("Documento PDF (*.pdf)|*.pdf");
        richiesta.Salva = true;
        nome = Risponditore().SceltaFile(richiesta);
        // The user gave up choosing a file, so the print ends without a message.
        if (nome.isEmpty())
            return false;
        // A name typed without an extension gets one: "mutui" becomes "mutui.pdf". Any other
        // extension is left as typed.
        if (QFileInfo(nome).suffix().isEmpty())
            nome += QStringLiteral(".pdf");
        const QString banda = QStringLiteral("Distinta degli interessi sui mutui del rigo ") +
                              RigoDelQuadro(IdRigo) + QStringLiteral(" - ") + PrgConf.CurrDich.CodFiscReale;
        QString titolo = banda;
        // AUdati is read only after the lookup succeeds; without it the title is just the caption
        // with the tax code.
        if (GetAnagraficaUnica(PrgConf.CurrDich.CodFiscReale))
            titolo += QStringLiteral("   ") + AUdati.Cognome_denominazione + QStringLiteral("   ") + AUdati.Nome;
        QList<QStringList> righe;
        // A copy, because Importo needs a row it may change. Blank rows can still be here: adding
        // one does not set Modificato, so the save above may not have run to remove them.
        for (TRigaMutuo r : std::as_const(FRighe)) {
            if (RigaVuota(r))
                continue;
            QStringList celle = {r.Descrizione};
            for (const TColonnaMutui c : {cmCostoImmobile, cmInteressi, cmImportoMutuo, cmPossesso, cmDeducibile})
                celle << TestoImportoDistinta(Importo(r, c));
            righe << celle;
        }
        // Must stay last, since ScriviStampaDistinta prints the final row in bold as the total. It
        // also means that the list passed is never empty, so at least one page is drawn.
        righe << QStringList{DidascaliaTotaleMutui(IdRigo), {}, {}, {}, {}, TestoImportoDistinta(FTotale)};
        QString errore;
        // Thrown so that a failed print is reported by the handler below, together with the file's
        // name.
        if (!ScriviStampaDistinta(nome, titolo, banda, IntestazioniMutui(), righe, errore))
            throw ECausaNota({errore});
        ApriDocumentoSalvato(nome);
        return true;
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("Stampa"), {QStringLiteral("Nome file: ") + nome});
        return false;
    }
}

// The open cell is confirmed before Modificato is read, because confirming it may be what changes
// the list. A refused cell keeps the window open.
bool TDistinteMutuiForm::PuoChiudere() {
    if (FSolaConsultazione)
        return true;
    if (!FVista->PostaCella())
        return false;
    if (!Modificato)
        return true;
    switch (ViewQueryMessaggioRighe({QStringLiteral("La distinta mutui è stata variata."), QStringLiteral("Salvare le modifiche?")},
                                    {}, mtConfirmation, {mbYes, mbNo, mbCancel}, mbNo)) {
    case mrYes:
        // Choosing to save closes the window only if the save succeeds; otherwise the rows would
        // be lost.
        return SalvaDistinteMutui();
    case mrNo:
        return true;
    default:
        return false;
    }
}
