#include "tests/support/MaschereLeggibili.h"

#include "framework/LibGlobals.h"
#include "framework/LibTaskDialogForm.h"
#include "masks/LibMaskCtrlsQt.h"
#include "masks/LibMaskForm.h"
#include "masks/LibMaskObjs.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QLayout>
#include <QMessageBox>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QScreen>
#include <QSet>
#include <QTabBar>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QRegularExpression>
#include <QTableView>
#include <QTreeView>
#include <QTreeWidget>
#include <algorithm>
#include <map>
#include <memory>

namespace {

QString Descrivi(const QRect& r) {
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// One word of a layout line where the window draws it.
struct TParola {
    QString Testo;
    QRect Geometria;
};

// The words of a section's labels, by the top of their line.
std::map<int, std::vector<TParola>> ParoleDelleRighe(const TMaskForm& Form, const TPannelloSezione& Pannello) {
    static const QRegularExpression Parola(QStringLiteral("\\S+"));
    static const QRegularExpression Marcatore(QStringLiteral("^#\\d+$"));
    std::map<int, std::vector<TParola>> righe;
    for (const auto& l : Pannello.Etichette)
        for (const auto& m : Parola.globalMatch(l->Caption)) {
            if (Marcatore.match(m.captured()).hasMatch())
                continue;
            const QRect g(l->Geometria.left() + Form.MisuraTesto().Larghezza(l->Caption.left(m.capturedStart()), l->Font),
                          l->Geometria.top(), Form.MisuraTesto().Larghezza(m.captured(), l->Font),
                          l->Geometria.height());
            righe[l->Geometria.top()].push_back({m.captured(), g});
        }
    return righe;
}

// The fields of a section that show a control, by the top of the line whose label placed them.
std::map<int, std::vector<const TMaskObj*>> CampiDelleRighe(const TMaskForm& Form, const TPannelloSezione& Pannello) {
    std::map<int, std::vector<const TMaskObj*>> righe;
    for (const auto& c : Form.MaskObjList())
        if (c->Sezione == Pannello.Sezione && c->HaControllo() && c->TipoInput != 0 && c->Visible() && c->LabelLink)
            righe[c->LabelLink->Geometria.top()].push_back(c.get());
    for (auto& [top, campi] : righe)
        std::sort(campi.begin(), campi.end(),
                  [](const TMaskObj* a, const TMaskObj* b) { return a->Geometria.left() < b->Geometria.left(); });
    return righe;
}

QString Nome(const TMaskObj& Campo) {
    return QStringLiteral("campo ") + QString::number(Campo.IdMask()) + QStringLiteral(" (") +
           Campo.ResInfoData().Descrizione + QStringLiteral(") ") + Descrivi(Campo.Geometria);
}

} // namespace

QSize SchermoRichiesto() {
    const QStringList parti = qEnvironmentVariable("ZOV_SCHERMO").split(QLatin1Char('x'));
    return parti.size() == 2 ? QSize(parti[0].toInt(), parti[1].toInt()) : QSize();
}

QStringList ParoleCoperte(const TMaskForm& Form) {
    QStringList coperte;
    for (const auto& g : Form.LayoutSezioni) {
        if (!g->Pannello)
            continue;
        const TPannelloSezione& pannello = *g->Pannello;
        QList<QRect> campi;
        for (const auto& c : Form.MaskObjList()) {
            if (c->Sezione != pannello.Sezione || !c->HaControllo() || c->TipoInput == 0 || !c->Visible())
                continue;
            campi << c->Geometria;
            for (const auto& b : c->EditButtons)
                campi << b->Geometria;
            if (c->LabelInput() && c->LabelInput()->Geometria.width() > 0)
                campi << c->LabelInput()->Geometria;
        }
        for (const auto& [top, parole] : ParoleDelleRighe(Form, pannello))
            for (const TParola& p : parole) {
                const QString dove = g->Caption + QStringLiteral(": \"") + p.Testo + QStringLiteral("\" ") + Descrivi(p.Geometria);
                for (const QRect& r : campi)
                    if (const QRect comune = r.intersected(p.Geometria); comune.width() > 0 && comune.height() > 0)
                        coperte << dove + QStringLiteral(" coperta da ") + Descrivi(r);
                if (p.Geometria.right() > pannello.Geometria.width())
                    coperte << dove + QStringLiteral(" fuori dalla sezione");
            }
        for (const auto& c : Form.MaskObjList())
            if (c->Sezione == pannello.Sezione && c->HaControllo() && c->TipoInput != 0 && c->Visible() &&
                c->Geometria.right() > pannello.Geometria.width())
                coperte << g->Caption + QStringLiteral(": ") + Nome(*c) + QStringLiteral(" fuori dalla sezione");
    }
    return coperte;
}

QStringList CampiSenzaDidascalia(const TMaskForm& Form) {
    QStringList senza;
    for (const auto& g : Form.LayoutSezioni) {
        if (!g->Pannello)
            continue;
        const auto parole = ParoleDelleRighe(Form, *g->Pannello);
        const auto campi = CampiDelleRighe(Form, *g->Pannello);
        for (const auto& [top, riga] : campi) {
            if (riga.size() < 2)
                continue;
            // The line just above, when it holds words and no field: the columns' headings.
            const std::vector<TParola>* intestazioni = nullptr;
            if (auto sopra = parole.lower_bound(top); sopra != parole.begin() && (--sopra, !campi.contains(sopra->first)))
                intestazioni = &sopra->second;
            const auto& proprie = parole.contains(top) ? parole.at(top) : std::vector<TParola>{};
            int inizio = 0;
            for (const TMaskObj* c : riga) {
                const int fine = c->Geometria.left() + 3;
                const bool didascalia = std::any_of(proprie.begin(), proprie.end(), [&](const TParola& p) {
                    return p.Geometria.left() >= inizio && p.Geometria.right() <= fine;
                });
                const bool intestazione =
                    intestazioni && std::any_of(intestazioni->begin(), intestazioni->end(), [&](const TParola& p) {
                        return p.Geometria.right() >= c->Geometria.left() && p.Geometria.left() <= c->Destra();
                    });
                if (!didascalia && !intestazione)
                    senza << g->Caption + QStringLiteral(": ") + Nome(*c) + QStringLiteral(" senza didascalia");
                inizio = c->Destra();
            }
        }
    }
    return senza;
}

const QHeaderView* IntestazioneColonne(const QAbstractItemView& Vista) {
    if (const auto* t = qobject_cast<const QTableView*>(&Vista))
        return t->horizontalHeader();
    if (const auto* t = qobject_cast<const QTreeView*>(&Vista))
        return t->header();
    return nullptr;
}

QStringList ColonneTagliate(const QAbstractItemView& Vista) {
    QStringList r;
    const QHeaderView* h = IntestazioneColonne(Vista);
    if (!h || !Vista.model())
        return r;
    for (int c = 0; c < Vista.model()->columnCount(); ++c) {
        if (h->isSectionHidden(c))
            continue;
        const int serve = Vista.sizeHintForColumn(c);
        if (h->sectionSize(c) < serve)
            r << QStringLiteral("%1: %2 < %3")
                     .arg(Vista.model()->headerData(c, Qt::Horizontal).toString())
                     .arg(h->sectionSize(c))
                     .arg(serve);
    }
    return r;
}

namespace {

// The room a line edit leaves to its text, as the style draws it: the contents less the inner
// margin of 2 pixels each side, the text margins and the cursor's pixel.
int SpazioDelTesto(const QLineEdit& Casella) {
    QStyleOptionFrame o;
    o.initFrom(&Casella);
    o.rect = QRect(QPoint(0, 0), Casella.size());
    o.lineWidth = Casella.hasFrame() ? Casella.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &o, &Casella) : 0;
    o.midLineWidth = 0;
    o.state |= QStyle::State_Sunken;
    o.features = QStyleOptionFrame::None;
    const QMargins margini = Casella.textMargins();
    return Casella.style()->subElementRect(QStyle::SE_LineEditContents, &o, &Casella).width() - 4 -
           margini.left() - margini.right() - 1;
}

// The longest value a field shows: a tax code of the widest letters for a code of 16 characters,
// a date, the largest amount its type takes (as many digits as the field holds) with its sign,
// separators and decimals. Empty for the others.
QString ValorePiuLungo(const TMaskObj& Campo) {
    const int n = Campo.ResInfoData().MaxViewChar != 0 ? Campo.ResInfoData().MaxViewChar : Campo.MaxLength();
    if (IsTipoInputData(Campo.TipoInput))
        return QStringLiteral("28/02/2025");
    if (Campo.ClasseControllo() == ccCurrencyEdit) {
        switch (Campo.TipoInput) {
        case TIPO_INPUT_DECIMAL_0_100:
            return QStringLiteral("100,00");
        case TIPO_INPUT_DOUBLE_0_MAX_NO_ARR:
        case TIPO_INPUT_DOUBLE_MIN_MAX_NO_ARR:
        case TIPO_INPUT_DOUBLE_0_MAX_ARR:
        case TIPO_INPUT_DOUBLE_MIN_MAX_ARR:
            return n >= 10 ? QStringLiteral("-9.999.999.999,00") : QString();
        default:
            return n >= 10 ? QStringLiteral("-9.999.999.999") : QString();
        }
    }
    if (Campo.ClasseControllo() == ccTextEdit && n == 16)
        return QStringLiteral("MMMMMM80M15M501M");
    return {};
}

} // namespace

QStringList CampiTroncati(const TMaskForm& Form) {
    QStringList r;
    TFontMaschera font;
    font.Grassetto = PrgConf.Impostazioni.Utente.BoldInput;
    const QFontMetrics metriche(FontQt(font));
    // The room a line edit of the field's width leaves to its text, as the style draws it.
    QLineEdit prova;
    prova.setFont(FontQt(font));
    for (const auto& c : Form.MaskObjList()) {
        if (!c->HaControllo() || !c->Visible() || c->Geometria.width() <= 0)
            continue;
        const QString valore = ValorePiuLungo(*c);
        if (valore.isEmpty())
            continue;
        prova.resize(c->Geometria.size());
        // The popup's button.
        const int spazio = SpazioDelTesto(prova) - (c->ClasseControllo() == ccPopupEdit ? 17 : 0);
        if (metriche.horizontalAdvance(valore) > spazio)
            r << QStringLiteral("campo %1 (%2): \"%3\" largo %4 in %5")
                     .arg(c->IdMask())
                     .arg(c->ResInfoData().Descrizione, valore)
                     .arg(metriche.horizontalAdvance(valore))
                     .arg(spazio);
    }
    return r;
}

QStringList VociNonDistinte(const QTreeWidget& Lista) {
    QStringList r;
    const QFontMetrics metriche(Lista.font());
    // The text of an entry as its row shows it: each column in the room it is given, the last
    // up to the list's visible edge, cut with an ellipsis where it is longer. Where a column of
    // descriptions follows the codes, the descriptions tell the entries apart.
    const int prima = Lista.columnCount() > 1 && !Lista.isColumnHidden(1) ? 1 : 0;
    const auto mostrato = [&](const QTreeWidgetItem& Voce) {
        QStringList parti;
        for (int c = prima; c < Lista.columnCount(); ++c) {
            if (Lista.isColumnHidden(c))
                continue;
            const int inizio = Lista.header()->sectionViewportPosition(c);
            const int fine = std::min(inizio + Lista.columnWidth(c), Lista.viewport()->width());
            const int margine = 2 * (Lista.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &Lista) + 1);
            parti << metriche.elidedText(Voce.text(c), Qt::ElideRight, std::max(0, fine - inizio - margine));
        }
        return parti.join(u'|');
    };
    for (int i = 1; i < Lista.topLevelItemCount(); ++i) {
        const QString sopra = mostrato(*Lista.topLevelItem(i - 1));
        const QString questa = mostrato(*Lista.topLevelItem(i));
        if (questa == sopra)
            r << Lista.topLevelItem(i)->text(0) + QStringLiteral(": ") + questa;
    }
    return r;
}

QStringList TitoliTagliati(const QAbstractItemView& Vista) {
    QStringList r;
    const QHeaderView* h = IntestazioneColonne(Vista);
    if (!h || h->isHidden() || !Vista.model())
        return r;
    for (int c = 0; c < Vista.model()->columnCount(); ++c)
        if (!h->isSectionHidden(c) && h->sectionSize(c) < h->sectionSizeHint(c) &&
            // The last column may stretch to the view's edge.
            !(h->stretchLastSection() && h->visualIndex(c) == h->count() - 1))
            r << QStringLiteral("titolo %1: %2 < %3")
                     .arg(Vista.model()->headerData(c, Qt::Horizontal).toString())
                     .arg(h->sectionSize(c))
                     .arg(h->sectionSizeHint(c));
    return r;
}

QStringList TitoliDoppiOVuoti(const QAbstractItemView& Vista) {
    QStringList r;
    const QHeaderView* h = IntestazioneColonne(Vista);
    if (!h || h->isHidden() || !Vista.model())
        return r;
    QSet<QString> visti;
    for (int c = 0; c < Vista.model()->columnCount(); ++c) {
        if (h->isSectionHidden(c))
            continue;
        const QString titolo = Vista.model()->headerData(c, Qt::Horizontal).toString().trimmed();
        if (titolo.isEmpty())
            r << QStringLiteral("colonna %1 senza titolo").arg(c);
        else if (visti.contains(titolo))
            r << QStringLiteral("colonna %1: titolo \"%2\" ripetuto").arg(c).arg(titolo);
        visti.insert(titolo);
    }
    return r;
}

QStringList CaselleTagliate(const QWidget& Finestra) {
    QStringList r;
    for (const QLineEdit* e : Finestra.findChildren<QLineEdit*>()) {
        // A spin box's number is its own: the box is as wide as its range. A folder's or file's
        // full path may be longer than any box: it scrolls.
        if (!e->isVisible() || e->echoMode() != QLineEdit::Normal ||
            qobject_cast<QAbstractSpinBox*>(e->parentWidget()) || QDir::isAbsolutePath(e->text()))
            continue;
        const int largo = e->fontMetrics().horizontalAdvance(e->text());
        if (largo > SpazioDelTesto(*e))
            r << QStringLiteral("casella %1: \"%2\" largo %3 in %4")
                     .arg(e->objectName(), e->text())
                     .arg(largo)
                     .arg(SpazioDelTesto(*e));
    }
    return r;
}

QStringList SchedeTagliate(const QWidget& Finestra) {
    QStringList r;
    for (const QTabBar* b : Finestra.findChildren<QTabBar*>()) {
        if (!b->isVisible())
            continue;
        for (int i = 0; i < b->count(); ++i) {
            if (!b->isTabVisible(i))
                continue;
            const QString testo = b->tabText(i);
            const QRect g = b->tabRect(i);
            // The caption, the tab's padding on both sides and its icon.
            const int serve = b->fontMetrics().horizontalAdvance(QString(testo).remove(u'&')) +
                              b->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, b) +
                              (b->tabIcon(i).isNull() ? 0 : b->iconSize().width() + 4);
            if (g.width() < serve)
                r << QStringLiteral("scheda \"%1\": %2 < %3").arg(testo).arg(g.width()).arg(serve);
            else if (!b->rect().contains(g))
                r << QStringLiteral("scheda \"%1\" fuori vista").arg(testo);
        }
    }
    return r;
}

QString TitoloMostrato(const QWidget& Finestra) {
    QString t = Finestra.windowTitle();
    const QString nome = QGuiApplication::applicationDisplayName();
    if (nome != QCoreApplication::applicationName() && !t.endsWith(nome))
        t += (t.isEmpty() ? QString() : QStringLiteral(" \u2014 ")) + nome;
    return t;
}

QStringList TitoloNonLeggibile(const QWidget& Finestra) {
    QStringList r;
    const QString mostrato = TitoloMostrato(Finestra);
    const QString titolo = Finestra.windowTitle();
    if (const qsizetype volte = PrgConf.AppInfo.Titolo.isEmpty() ? 0 : mostrato.count(PrgConf.AppInfo.Titolo); volte > 1)
        r << QStringLiteral("\"%1\" nomina il programma %2 volte").arg(mostrato).arg(volte);
    if (titolo != titolo.trimmed())
        r << QStringLiteral("\"%1\" ha spazi in testa o in coda").arg(titolo);
    // The frame's title in a bold face; its icon and three buttons take some 100 pixels.
    QFont grassetto = QApplication::font();
    grassetto.setBold(true);
    const int serve = QFontMetrics(grassetto).horizontalAdvance(mostrato) + 100;
    const int schermo = Finestra.screen() ? Finestra.screen()->availableGeometry().width() : serve;
    if (Finestra.frameGeometry().width() < std::min(serve, schermo))
        r << QStringLiteral("\"%1\" in una finestra larga %2 < %3")
                 .arg(mostrato)
                 .arg(Finestra.frameGeometry().width())
                 .arg(std::min(serve, schermo));
    return r;
}

QStringList TitoliMessaggiNonLeggibili(const std::vector<TRichiestaDialogo>& Richieste) {
    QStringList r;
    for (const TRichiestaDialogo& d : Richieste) {
        std::unique_ptr<QDialog> f;
        if (d.TaskDialog)
            f = std::make_unique<TTaskDialogForm>(d);
        else
            f = CreaMessageBox(d);
        f->show();
        QCoreApplication::processEvents();
        f->layout()->invalidate();
        QCoreApplication::processEvents();
        for (const QString& t : TitoloNonLeggibile(*f))
            r << QStringLiteral("messaggio \"%1\": %2").arg(d.Testo.section(u'\r', 0, 0), t);
    }
    return r;
}
