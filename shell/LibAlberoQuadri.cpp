/*
 * Builds the two-level tree of groups and rows from the section file, then paints on it the state
 * of one taxpayer: a coloured dot per row, the number of records and a legend with totals. Each
 * row carries two 16-bit numbers packed into one, and its IdRes leads to the table to count and to
 * the row's letter in the state strings. CaricaAlberoQuadri must run before AggiornaInfoSQ, which
 * changes the existing items and adds none. ElencoElementiNodo works apart from the tree and
 * prepares the query that lists the records behind an IdRes.
 */
#include "shell/LibAlberoQuadri.h"

#include "database/definizioni/LibFileTabelle.h"
#include "database/definizioni/LibResUtils.h"
#include "database/sessione/LibDB.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibEccezioni.h"
#include "framework/LibGlobals.h"
#include "framework/LibUtils.h"
#include "platform/IniFile.h"
#include "shell/LibStatoQuadri.h"

#include <QHash>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QSet>
#include <QTreeWidget>

namespace {

// The highest entry number looked for in a section: Name50 is read, Name51 is not.
constexpr int MaxRigheGruppo = 50;

const QString CaptionVuoti = QStringLiteral("Non compilati");
const QString CaptionCompilati = QStringLiteral("Compilati");
const QString CaptionDaRivedere = QStringLiteral("Da rivedere");
const QString CaptionDaRicalcolare = QStringLiteral("Da ricalcolare");
const QString CaptionAnnoPrecedente = QStringLiteral("Anno precedente");

// Zero for a null node and for a group, which never receives the number; callers take a zero IdRes
// as "no table here".
quint32 NumeroNodo(const QTreeWidgetItem* Nodo) {
    return Nodo ? Nodo->data(colDescrizione, RuoloNumeroNodo).toUInt() : 0;
}

// The state's picture: a dot in the state's colour.
QIcon IconaStato(int Immagine) {
    // Each state's icon is painted once and then shared by the rows that show it.
    static QHash<int, QIcon> icone;
    if (!icone.contains(Immagine)) {
        QPixmap p(16, 16);
        p.fill(Qt::transparent);
        QPainter pittore(&p);
        pittore.setRenderHint(QPainter::Antialiasing);
        pittore.setPen(Qt::NoPen);
        pittore.setBrush(ColoreStatoQuadro(Immagine));
        pittore.drawEllipse(3, 3, 10, 10);
        // The painter must let go of the pixmap before the icon takes it.
        pittore.end();
        icone.insert(Immagine, QIcon(p));
    }
    return icone.value(Immagine);
}

// The role holds the state that ImmagineNodo reads back, the icon is just its picture. Both are
// set here together, so a state should not be changed by any other way.
void ImpostaImmagine(QTreeWidgetItem* Nodo, int Immagine) {
    if (Nodo->data(colDescrizione, RuoloImmagineNodo).toInt() == Immagine)
        return;
    Nodo->setData(colDescrizione, RuoloImmagineNodo, Immagine);
    Nodo->setIcon(colDescrizione, IconaStato(Immagine));
}

// Visits the rows under the groups, not the groups themselves. The action also gets the group, so
// that a row can pass its state up.
template <typename F> void PerOgniRiga(QTreeWidget* Albero, F Azione) {
    for (int g = 0; g < Albero->topLevelItemCount(); ++g) {
        QTreeWidgetItem* gruppo = Albero->topLevelItem(g);
        for (int i = 0; i < gruppo->childCount(); ++i)
            Azione(gruppo, gruppo->child(i));
    }
}

// A legend entry: the state's dot in the colour the tree draws it, then the caption and the count.
void ImpostaVoceLegenda(QLabel* Label, int Immagine, const QString& Caption, int Numero, bool Visibile) {
    // A legend may lack some of its labels.
    if (!Label)
        return;
    Label->setTextFormat(Qt::RichText);
    // The text is HTML because of the coloured dot, so the caption is escaped. A count of 3 gives
    // "Compilati(3)", a count of 0 just "Compilati".
    Label->setText(
        QStringLiteral("<span style=\"color:%1\">&#9679;</span>&nbsp;")
            .arg(ColoreStatoQuadro(Immagine).name()) +
        (Numero > 0 ? Caption + QLatin1Char('(') + QString::number(Numero) + QLatin1Char(')') : Caption)
            .toHtmlEscaped());
    Label->setVisible(Visibile);
}

// The taxpayer's rows: "where" with key1 bound to the code.
QString CondizioneKey1Albero(const QString& CodFisc) {
    return SQLWhere(SQLConfrontoStr(QStringLiteral("key1"), 0, CodFisc));
}

// A taxpayer without a saved string is read as all 'V', so the rows show as empty; in the
// relations string the same 'V' asks for no recalculation.
QString StatoOVuoto(const QString& Testo) {
    return Testo.isEmpty() ? QString(LunghezzaStatoQuadri, QLatin1Char('V')) : Testo;
}

} // namespace

QColor ColoreStatoQuadro(int Immagine) {
    static const QHash<int, QColor> colori{{imgQuadroVuoto, QColor(200, 200, 200)},
                                           {imgQuadroCompilato, QColor(60, 170, 60)},
                                           {imgQuadroDaRicalcolare, QColor(210, 40, 40)},
                                           {imgQuadroDaRivedere, QColor(240, 150, 20)},
                                           {imgQuadroAnnoPrecedente, QColor(50, 110, 210)}};
    return colori.value(Immagine, Qt::gray);
}

// The upper 16 bits of the packed number: 196613 is 3 * 65536 + 5, so IdRes is 3 and ValoreNodo
// gives 5.
int IdResNodo(const QTreeWidgetItem* Nodo) {
    return int(NumeroNodo(Nodo) >> 16);
}

int ValoreNodo(const QTreeWidgetItem* Nodo) {
    return int(NumeroNodo(Nodo) & 0xFFFF);
}

int ImmagineNodo(const QTreeWidgetItem* Nodo) {
    return Nodo ? Nodo->data(colDescrizione, RuoloImmagineNodo).toInt() : 0;
}

// No value means that the file could not be opened; an empty list means that it was opened but
// gave no groups. If reading throws halfway, the groups already finished are returned and the one
// in progress is lost, since it is added after its last entry.
std::optional<QList<TGruppoQuadri>> LeggiFileQuadri() {
    const std::unique_ptr<TIniFile> ini = FileTabellaToMemIni(PrgConf.NomeFileSQ);
    if (!ini)
        return std::nullopt;
    QList<TGruppoQuadri> gruppi;
    try {
        for (const QString& sezione : ini->ReadSections()) {
            if (sezione.trimmed().isEmpty())
                continue;
            TGruppoQuadri gruppo{sezione, {}};
            for (int n = 1; n <= MaxRigheGruppo; ++n) {
                const QString numero = QString::number(n);
                TVoceQuadro voce;
                voce.Nome = ini->ReadString(sezione, QStringLiteral("Name") + numero);
                // A missing number is skipped and does not end the section: Name1 and Name3
                // without Name2 give two entries.
                if (voce.Nome.isEmpty())
                    continue;
                voce.Descrizione = ini->ReadString(sezione, QStringLiteral("Descr") + numero);
                // Both numbers are cut to 16 bits because CaricaAlberoQuadri packs them side by
                // side; a larger Value would spill into IdRes. For example, 65537 becomes 1.
                voce.IdRes = ini->ReadInteger(sezione, QStringLiteral("IdRes") + numero, 0) & 0xFFFF;
                voce.Valore = ini->ReadInteger(sezione, QStringLiteral("Value") + numero, 0) & 0xFFFF;
                gruppo.Voci << voce;
            }
            gruppi << gruppo;
        }
    } catch (...) {
        // A damaged file gives whatever was read.
    }
    return gruppi;
}

// Reads the file again at each call and returns the first match in file order. Entries without a
// Value key count as 0, so a search for 0 finds the first of them.
QString CaptionQuadro(int Valore) {
    for (const TGruppoQuadri& g : LeggiFileQuadri().value_or(QList<TGruppoQuadri>()))
        for (const TVoceQuadro& v : g.Voci)
            if (v.Valore == Valore)
                return v.Caption();
    return {};
}

bool CaricaAlberoQuadri(QTreeWidget* Albero) {
    // Without the section file there is no tree to show: an error that says where it was looked for.
    if (!EsisteFileTabella(PrgConf.NomeFileSQ)) {
        ViewMessaggio(RigheFileModelloMancante(PrgConf.NomeFileSQ), {}, mtError);
        return false;
    }
    // Checked before the tree is cleared, so a failed read leaves the old tree in place.
    const std::optional<QList<TGruppoQuadri>> gruppi = LeggiFileQuadri();
    if (!gruppi)
        return false;
    Albero->setUpdatesEnabled(false);
    // Deletes the old items; pointers to them held elsewhere are no longer valid after this.
    Albero->clear();
    for (const TGruppoQuadri& g : *gruppi) {
        auto* gruppo = new QTreeWidgetItem(Albero, {g.Titolo});
        QFont grassetto = gruppo->font(colDescrizione);
        grassetto.setBold(true);
        gruppo->setFont(colDescrizione, grassetto);
        ImpostaImmagine(gruppo, imgQuadroVuoto);
        for (const TVoceQuadro& v : g.Voci) {
            auto* riga = new QTreeWidgetItem(gruppo, {v.Caption()});
            // The cast comes before the shift because an IdRes of 32768 or more would overflow a
            // signed int.
            riga->setData(colDescrizione, RuoloNumeroNodo, (quint32(v.IdRes) << 16) | quint32(v.Valore));
            if (v.IdRes != 0 && v.Valore != 0)
                riga->setText(colTabella, QStringLiteral("..."));
            ImpostaImmagine(riga, imgQuadroVuoto);
        }
    }
    Albero->setUpdatesEnabled(true);
    if (Albero->topLevelItemCount() > 0)
        Albero->topLevelItem(0)->setExpanded(true);
    // The names take the width they need; the state column has the rest.
    Albero->header()->setSectionResizeMode(colDescrizione, QHeaderView::ResizeToContents);
    return true;
}

// Asks for all the counts in a single select, one subquery per table, so the tree needs one trip
// to the database. The result is null without a taxpayer code or when no row has a table, and the
// caller must allow for it.
TUniQuery* ApriQueryConteggioElementi(QTreeWidget* Albero, const QString& CodFisc) {
    if (CodFisc.isEmpty())
        return nullptr;
    QStringList colonne;
    QSet<int> fatti;
    PerOgniRiga(Albero, [&](QTreeWidgetItem*, QTreeWidgetItem* Riga) {
        const int idRes = IdResNodo(Riga);
        // Several rows can share an IdRes; a second subquery would repeat the column name and
        // count the same table twice.
        if (idRes == 0 || fatti.contains(idRes))
            return;
        fatti.insert(idRes);
        const QString tabella = GetNomeTabellaDaIdRes(idRes);
        if (tabella.isEmpty())
            return;
        // The column name carries the IdRes, which is how AggiornaInfoSQ finds the count again:
        // IdRes 12 is read from ID12.
        colonne << QStringLiteral("(select count(*) from ") + tabella + QLatin1Char(' ') +
                       CondizioneKey1Albero(CodFisc) + QStringLiteral(") as ID") + QString::number(idRes);
    });
    if (colonne.isEmpty())
        return nullptr;
    return EseguiQuery(QStringLiteral("select ") + colonne.join(QStringLiteral(",\r\n")));
}

void AzzeraLegendaQuadri(const TLegendaQuadri& Legenda) {
    ImpostaVoceLegenda(Legenda.Vuoti, imgQuadroVuoto, CaptionVuoti, 0, true);
    ImpostaVoceLegenda(Legenda.Compilati, imgQuadroCompilato, CaptionCompilati, 0, true);
    ImpostaVoceLegenda(Legenda.DaRivedere, imgQuadroDaRivedere, CaptionDaRivedere, 0, true);
    ImpostaVoceLegenda(Legenda.DaRicalcolare, imgQuadroDaRicalcolare, CaptionDaRicalcolare, 0, true);
    ImpostaVoceLegenda(Legenda.AnnoPrecedente, imgQuadroAnnoPrecedente, CaptionAnnoPrecedente, 0, true);
}

// Resets the legend and the groups, then makes one pass over the rows that sets pictures, counts
// and totals, and writes the legend last. An exception is reported here and does not reach the
// caller, so the tree may then be partly refreshed.
void AggiornaInfoSQ(QTreeWidget* Albero, const TLegendaQuadri& Legenda, const QString& CodFisc) {
    try {
        const TQueryAperta conteggi(ApriQueryConteggioElementi(Albero, CodFisc));
        const QString stato = StatoOVuoto(ReadStatusSQ(CodFisc));
        const QString relazioni = StatoOVuoto(ReadRelazioniQuadri(CodFisc));
        AzzeraLegendaQuadri(Legenda);
        int vuoti = 0, compilati = 0, daRivedere = 0, daRicalcolare = 0, annoPrecedente = 0;
        // Groups go back to empty first, because the pass below only raises their state and would
        // otherwise keep that of the previous taxpayer.
        for (int g = 0; g < Albero->topLevelItemCount(); ++g)
            ImpostaImmagine(Albero->topLevelItem(g), imgQuadroVuoto);
        PerOgniRiga(Albero, [&](QTreeWidgetItem* Gruppo, QTreeWidgetItem* Riga) {
            const int idRes = IdResNodo(Riga);
            if (idRes == 0)
                return;
            // IdRes counts from 1 and the string from 0, so IdRes 3 reads stato[2]. Past the end
            // the letter is a null character, which matches no branch: the picture is left alone
            // and nothing is counted.
            const QChar lettera = idRes <= stato.size() ? stato[idRes - 1] : QChar();
            if (lettera == QLatin1Char('V')) {
                ImpostaImmagine(Riga, imgQuadroVuoto);
                ++vuoti;
            } else if (lettera == QLatin1Char('C')) {
                ImpostaImmagine(Riga, imgQuadroCompilato);
                // A filled row replaces only the empty picture, so it does not hide a state that
                // an earlier row has given the group.
                if (ImmagineNodo(Gruppo) == imgQuadroVuoto)
                    ImpostaImmagine(Gruppo, imgQuadroCompilato);
                ++compilati;
            } else if (lettera == QLatin1Char('R')) {
                ImpostaImmagine(Riga, imgQuadroDaRivedere);
                ImpostaImmagine(Gruppo, imgQuadroDaRivedere);
                ++daRivedere;
            } else if (lettera == QLatin1Char('O')) {
                // This state stays on the row; the group's picture is not touched.
                ImpostaImmagine(Riga, imgQuadroAnnoPrecedente);
                ++annoPrecedente;
            }
            // Runs after the letter and covers its picture. The row then counts twice: with 'C' in
            // one string and 'R' in the other it adds to both Compilati and Da ricalcolare.
            if (idRes <= relazioni.size() && relazioni[idRes - 1] == QLatin1Char('R')) {
                ImpostaImmagine(Riga, imgQuadroDaRicalcolare);
                ImpostaImmagine(Gruppo, imgQuadroDaRicalcolare);
                ++daRicalcolare;
            }
            // Cleared first, so that the previous taxpayer's number does not remain when there is
            // no count.
            Riga->setText(colElementi, QString());
            if (conteggi) {
                // The default of -1 and a count of zero both leave the cell blank.
                const int n = GetValoreCampo(conteggi, QStringLiteral("ID") + QString::number(idRes), -1,
                                             false, varInteger)
                                  .toInt();
                if (n > 0)
                    Riga->setText(colElementi, QString::number(n));
            }
        });
        // Empty rows are never numbered: 0 is passed as the count, and the total just decides
        // whether the entry is visible.
        ImpostaVoceLegenda(Legenda.Vuoti, imgQuadroVuoto, CaptionVuoti, 0, vuoti > 0);
        ImpostaVoceLegenda(Legenda.Compilati, imgQuadroCompilato, CaptionCompilati, compilati, compilati > 0);
        ImpostaVoceLegenda(Legenda.DaRivedere, imgQuadroDaRivedere, CaptionDaRivedere, daRivedere,
                           daRivedere > 0);
        ImpostaVoceLegenda(Legenda.DaRicalcolare, imgQuadroDaRicalcolare, CaptionDaRicalcolare, daRicalcolare,
                           daRicalcolare > 0);
        ImpostaVoceLegenda(Legenda.AnnoPrecedente, imgQuadroAnnoPrecedente, CaptionAnnoPrecedente,
                           annoPrecedente, annoPrecedente > 0);
        Albero->viewport()->update();
    } catch (...) {
        SegnalaEccezione(QStringLiteral("AggiornaInfoSQ"));
    }
}

// Puts together the select for the records of one taxpayer, from the view settings of the IdRes
// or, without them, from its full field list. With no table the result comes back with no SQL,
// which the caller has to check.
TElencoElementi ElencoElementiNodo(int IdRes, const QString& CodFisc) {
    TElencoElementi elenco;
    const QString tabella = GetNomeTabellaDaIdRes(IdRes);
    if (IdRes == 0 || tabella.isEmpty())
        return elenco;
    const bool adElementi = IsQuadroAdElementi(IdRes);
    QString campi = ReadStringRes(IdRes, QStringLiteral("globale"), QStringLiteral("ViewListaNomeCampi"), {});
    const int ordine =
        ReadIntegerRes(IdRes, QStringLiteral("globale"), QStringLiteral("ViewListaSortOrder"), 0);
    elenco.CampoRaggruppamento =
        ReadStringRes(IdRes, QStringLiteral("globale"), QStringLiteral("ViewListaGroupField"), {});
    if (campi.isEmpty()) {
        campi = GetListaNomeCampiRes(IdRes, 0);
        // For a table of elements the first field of the full list is dropped: "a,b,c" becomes
        // "b,c". A list from the view settings is used as written.
        if (adElementi)
            campi = campi.section(QLatin1Char(','), 1);
    }
    QString ordinamento;
    // With several fields the first one sorts, as the setting says: "nome,anno" with 2 orders by
    // nome descending, and a value other than 1 or 2 adds no order. A single field ignores the
    // setting and sorts by key.
    if (campi.contains(QLatin1Char(','))) {
        const QString primo = campi.section(QLatin1Char(','), 0, 0).trimmed();
        if (ordine == 1)
            ordinamento = QStringLiteral(" order by ") + primo + QStringLiteral(" asc");
        else if (ordine == 2)
            ordinamento = QStringLiteral(" order by ") + primo + QStringLiteral(" desc");
    } else {
        ordinamento = adElementi ? QStringLiteral("ORDER BY key2") : QStringLiteral("order by key1");
    }
    elenco.SQL = QStringLiteral("select ") + campi + QStringLiteral(" from ") + tabella + QLatin1Char(' ') +
                 CondizioneKey1Albero(CodFisc) + ordinamento;
    // In a table of elements key1 is the same for all the rows listed, since the condition binds
    // it to the taxpayer, so key2 has to tell them apart.
    elenco.CampoChiave = adElementi ? QStringLiteral("key2") : QStringLiteral("key1");
    elenco.Caption = adElementi ? QStringLiteral("Lista elementi") : QStringLiteral("Elenco");
    return elenco;
}
