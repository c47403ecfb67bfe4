#include "shell/LibSelezione.h"

#include "database/sessione/LibDB.h"
#include "database/sessione/LibDBValori.h"
#include "database/lock/LibLockUtils.h"
#include "database/definizioni/LibResUtils.h"
#include "framework/LibDesktop.h"
#include "framework/LibEccezioni.h"
#include "framework/LibUtils.h"
#include "shell/LibNoteForm.h"
#include "shell/LibServiziEsterni.h"
#include "shell/LibStatoQuadri.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTableView>
#include <QTreeWidget>

namespace {

const QString Key1 = QStringLiteral("key1");

QString Virgolettato(const QString& Valore) {
    return QLatin1Char('"') + RaddoppiaVirgolette(Valore) + QLatin1Char('"');
}

QStringList CampiLista(const QString& Lista) {
    QStringList campi;
    for (const QString& c : Lista.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (!c.trimmed().isEmpty())
            campi << c.trimmed();
    return campi;
}

bool CodiceValido(const QString& Testo) {
    return ServiziEsterni().ControllaCodiceFiscale(EstraiCodFiscReale(Testo), {}, {}, true);
}

// The group filter of the lists: the group's taxpayers and those of no group.
QString CondizioneGruppo(const QString& Prefisso, const QString& Gruppo) {
    const QString campo = Prefisso + PrgConf.SelGruppo.NomeCampoLinkFRD;
    return QStringLiteral("((") + campo + QStringLiteral(" = ") + Virgolettato(Gruppo) +
           QStringLiteral(" or ") + campo + QStringLiteral(" = \"\"))");
}

bool EsisteInAnagraficaUnica(const QString& CodFisc) {
    const QString registro = GetNomeTabellaDaIdRes(0);
    return !registro.isEmpty() && EseguiSQLCount(registro, QStringLiteral("*"),
                                                 Key1 + QStringLiteral(" = ") + Virgolettato(CodFisc), 0)
                                          .toInt() > 0;
}

} // namespace

bool VerificaTipoDichiarante(TFiltroCF FiltroCF, const QString& Testo, bool Silenzioso) {
    if (Testo.contains(QLatin1Char('#')) || FiltroCF == tlNone || FiltroCF == tlAll)
        return true;
    const int lunghezza = int(Testo.section(QLatin1Char('_'), 0, 0).size());
    if ((FiltroCF == tlPersonaFisica && lunghezza == 16) || (FiltroCF == tlSocieta && lunghezza == 11))
        return true;
    if (!Silenzioso)
        ViewMessaggio({QStringLiteral("Tipo dichiarante incompatibile")}, {}, mtInformation);
    return false;
}

TPannelloSQ::TPannelloSQ(const TWidgetPannelloSQ& Widget, TInviaEvento InviaEvento, QObject* Parent)
    : QObject(Parent), W(Widget), FInviaEvento(std::move(InviaEvento)),
      FModelloLookup(new QStandardItemModel(this)), FFiltro(new QSortFilterProxyModel(this)) {
    NascondiPannelloSQ = [this] {
        if (W.PanelSQ)
            W.PanelSQ->hide();
    };
    MostraPannelloSQ = [this] {
        if (W.PanelSQ)
            W.PanelSQ->show();
    };
    FFiltro->setSourceModel(FModelloLookup);
    FFiltro->setFilterCaseSensitivity(Qt::CaseInsensitive);
    FFiltro->setFilterKeyColumn(1);
    // No inline completion: the box takes what is typed, the list filters by name.
    W.EditDich->setCompleter(nullptr);
    if (QLineEdit* edit = W.EditDich->lineEdit()) {
        // Tax codes, VAT numbers and names: letters, digits, blanks and "_" (upper-cased as typed).
        edit->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[A-Za-z0-9 _]*")), edit));
        edit->installEventFilter(this);
        connect(edit, &QLineEdit::textEdited, this, &TPannelloSQ::FiltraLookup);
    }
    if (W.EditGruppo && W.EditGruppo->lineEdit())
        W.EditGruppo->lineEdit()->installEventFilter(this);
    if (W.TreeListQuadri && W.ApriConDoppioClic)
        connect(W.TreeListQuadri, &QTreeWidget::itemDoubleClicked, this,
                [this](QTreeWidgetItem* Nodo) { ApriQuadroDaNodo(Nodo); });
    if (W.TreeListQuadri)
        W.TreeListQuadri->installEventFilter(this);
    if (W.CheckVerificata)
        connect(W.CheckVerificata, &QCheckBox::clicked, this, &TPannelloSQ::CheckVerificataClick);
    if (W.MemoAppunti)
        W.MemoAppunti->installEventFilter(this);
}

qint32 TPannelloSQ::Evento(quint32 Msg, qint32 wParam, qint32 lParam) const {
    return FInviaEvento ? FInviaEvento(Msg, wParam, lParam) : 0;
}

QString TPannelloSQ::TestoDich() const {
    return W.EditDich->currentText().trimmed().toUpper();
}

QString TPannelloSQ::TestoGruppo() const {
    return W.EditGruppo ? W.EditGruppo->currentText().trimmed() : QString();
}

void TPannelloSQ::ImpostaTestoDich(const QString& Testo) {
    W.EditDich->setEditText(Testo);
}

void TPannelloSQ::FocusDich() {
    W.EditDich->setFocus();
}

void TPannelloSQ::FocusAlbero() {
    if (!W.TreeListQuadri)
        return;
    W.TreeListQuadri->setFocus();
    if (!W.TreeListQuadri->currentItem() && W.TreeListQuadri->topLevelItemCount() > 0 &&
        W.TreeListQuadri->topLevelItem(0)->childCount() > 0)
        W.TreeListQuadri->setCurrentItem(W.TreeListQuadri->topLevelItem(0)->child(0));
}

void TPannelloSQ::AzzeraCorrente(bool AncheGruppo) {
    PrgConf.CurrDich.CodFiscReale.clear();
    PrgConf.CurrDich.CodFiscEsteso.clear();
    PrgConf.CurrDich.Cognome.clear();
    PrgConf.CurrDich.Nome.clear();
    PrgConf.CurrDich.CodFiscConiuge.clear();
    if (AncheGruppo) {
        PrgConf.CurrGruppo.Gruppo.clear();
        PrgConf.CurrGruppo.Cognome.clear();
    }
}

// ---------------------------------------------------------------------------------------------
// Validation

bool TPannelloSQ::ConvalidaDichiarante(bool Silenzioso, bool ChiediCreazione) {
    if (FConvalidaDichiaranteInCorso)
        return false;
    FSkipEventEditDich = true;
    FConvalidaDichiaranteInCorso = true;
    const QPointer<QWidget> focusPrima = QApplication::focusWidget();
    struct TFine {
        TPannelloSQ* P;
        QPointer<QWidget> Focus;
        ~TFine() {
            P->FConvalidaDichiaranteInCorso = false;
            P->FSkipEventEditDich = false;
            if (!QApplication::focusWidget() && Focus && Focus->isEnabled() && Focus->isVisible())
                Focus->setFocus();
        }
    } fine{this, focusPrima};

    if (PrgConf.SelGruppo.Visibile && TestoGruppo().isEmpty()) {
        ViewMessaggio(
            {QLatin1Char('"') + PrgConf.SelGruppo.LabelCaption + QStringLiteral("\" non selezionato")}, {},
            mtInformation);
        ChiudiDichiarante();
        if (W.EditGruppo)
            W.EditGruppo->setFocus();
        return false;
    }
    if (W.LabelSottoDich)
        W.LabelSottoDich->clear();
    QString testo = TestoDich();
    if (!CodiceValido(testo))
        testo = ConvDenomToCodFisc(testo);
    if (testo.isEmpty()) {
        if (Silenzioso)
            return false;
        ViewMessaggio({PrgConf.SelDich.LabelCaption + QStringLiteral(" non selezionato")}, {}, mtError);
        ChiudiDichiarante();
        return false;
    }
    ImpostaTestoDich(testo);
    AggiornaLabelDichiarante();
    if (!VerificaTipoDichiarante(PrgConf.SelDich.FiltroCF, testo, Silenzioso))
        return false;
    if (testo.compare(PrgConf.CurrDich.CodFiscEsteso, Qt::CaseInsensitive) == 0)
        return true;

    ChiudiDichiarante();
    if (Evento(MSG_BEFORE_CONVALIDA_DICHIARANTE) == -1)
        return false;
    if (!PrgConf.CurrDich.CodFiscReale.isEmpty())
        EndLock(PrgConf.CurrDich.CodFiscReale, ltShareKey);

    const QString reale = EstraiCodFiscReale(testo);
    if (PrgConf.CheckCFInStatoQuadri && !ServiziEsterni().ControllaCodiceFiscale(reale, {}, {}, false))
        return false;
    if (!EsisteInAnagraficaUnica(reale)) {
        const QStringList righe{
            PrgConf.SelDich.LabelCaption + QStringLiteral(" ") + testo +
                QStringLiteral(" non trovato in \"Anagrafica Unica\""),
            QString(),
            QStringLiteral("Per procedere è necessario compilare i dati della scheda \"Anagrafica unica\"."),
            QString(), QStringLiteral("Continuare con la compilazione?")};
        if (ViewQueryMessaggioRighe(righe, {}, mtConfirmation, {mbYes, mbNo}, mbYes) != mrYes)
            return false;
        ApriMaskForm(-1, 99, reale, false, false);
        if (!EsisteInAnagraficaUnica(reale))
            return false;
    }

    const QString tabella = GetNomeTabellaDaIdRes(PrgConf.SelDich.IdRes);
    if (tabella.isEmpty())
        return false;
    // The link, surname and name fields; a name not configured reads as empty.
    const QStringList nomiCampi{PrgConf.SelGruppo.NomeCampoLinkFRD, PrgConf.CurrDich.NomeCampoCognome,
                                PrgConf.CurrDich.NomeCampoNome};
    QStringList campiLetti;
    for (const QString& c : nomiCampi)
        if (!c.isEmpty())
            campiLetti << c;
    QString gruppo, cognome, nome;
    const bool trovato =
        EseguiSQLCount(tabella, QStringLiteral("*"), Key1 + QStringLiteral(" = ") + Virgolettato(testo), 0)
            .toInt() > 0;
    if (trovato) {
        QVariantList valori(campiLetti.size());
        if (!campiLetti.isEmpty() && GetValoreCampi(tabella, Key1, testo, campiLetti, valori)) {
            auto valore = [&](const QString& Campo) {
                const int i = int(campiLetti.indexOf(Campo));
                return Campo.isEmpty() || i < 0 ? QString() : valori.value(i).toString();
            };
            if (PrgConf.SelGruppo.Visibile)
                gruppo = valore(PrgConf.SelGruppo.NomeCampoLinkFRD).trimmed();
            cognome = valore(PrgConf.CurrDich.NomeCampoCognome);
            nome = valore(PrgConf.CurrDich.NomeCampoNome);
        }
    } else {
        if (ChiediCreazione &&
            ViewQueryMessaggioStr(QStringLiteral("Dichiarante non trovato, lo vuoi creare?"), {},
                                  mtConfirmation, {mbYes, mbNo}, mbYes) != mrYes)
            return false;
        if (!StartLock(reale, ltShareKey, QString::fromUtf8(InfoLockStatoQuadri), true))
            return false;
        PrgConf.CurrDich.CodFiscReale = reale;
        PrgConf.CurrDich.CodFiscEsteso = testo;
        PrgConf.CurrDich.Cognome.clear();
        PrgConf.CurrDich.Nome.clear();
        PrgConf.CurrGruppo.Gruppo = TestoGruppo();
        PrgConf.CurrGruppo.Cognome = W.EditGruppo ? W.EditGruppo->toolTip() : QString();
        AggiornaIntestazione();
        ApriMaskForm(0, PrgConf.SelDich.IdRes, {}, false, true);
        EndLock(reale, ltShareKey);
        AggiornaLookupAnagraficaDichiarante();
        AggiornaLabelDichiarante();
        if (!EsisteDichiarante(PrgConf.CurrDich.CodFiscReale, PrgConf.SelDich.IdRes)) {
            AzzeraCorrente(true);
            AggiornaIntestazione();
            return false;
        }
        gruppo = TestoGruppo();
    }

    if (PrgConf.SelGruppo.Visibile && !gruppo.isEmpty() && gruppo != TestoGruppo()) {
        ViewMessaggio({QStringLiteral("Anagrafica non appartente a: ") + PrgConf.SelGruppo.LabelCaption +
                       QStringLiteral(" selezionato")},
                      {}, mtError);
        ImpostaTestoDich({});
        return false;
    }
    if (!StartLock(reale, ltShareKey, QString::fromUtf8(InfoLockStatoQuadri), true))
        return false;
    PrgConf.CurrDich.CodFiscReale = reale;
    PrgConf.CurrDich.CodFiscEsteso = testo;
    PrgConf.CurrDich.Cognome = cognome;
    PrgConf.CurrDich.Nome = nome;
    PrgConf.CurrGruppo.Gruppo = TestoGruppo();
    PrgConf.CurrGruppo.Cognome = W.EditGruppo ? W.EditGruppo->toolTip() : QString();
    AggiornaIntestazione();
    FRecenti.AddDichiarantiRecenti(testo, cognome, nome);
    if (Evento(MSG_AFTER_CONVALIDA_DICHIARANTE) == -1)
        return false;
    Evento(MSG_REFRESH_SQ);
    LeggiStatoVerificata();
    AggiornaInfoSQ();
    PulisciAppunti();
    CaricaAppunti();
    SegnaQuadriDaRivedere(PrgConf.CurrDich.CodFiscEsteso, {});
    return true;
}

bool TPannelloSQ::ConvalidaGruppo(bool Silenzioso) {
    if (TestoGruppo().isEmpty()) {
        if (Silenzioso)
            return false;
        ViewMessaggio(
            {QLatin1Char('"') + PrgConf.SelGruppo.LabelCaption + QStringLiteral("\" non selezionato")}, {},
            mtInformation);
        ChiudiDichiarante();
        if (W.EditGruppo)
            W.EditGruppo->setFocus();
        return false;
    }
    if (TestoGruppo().compare(PrgConf.CurrGruppo.Gruppo, Qt::CaseInsensitive) == 0)
        return true;
    if (Evento(MSG_BEFORE_CONVALIDA_GRUPPO) == -1 || Evento(MSG_AFTER_CONVALIDA_GRUPPO) == -1) {
        if (W.EditGruppo)
            W.EditGruppo->setFocus();
        return false;
    }
    if (!TestoDich().isEmpty())
        return ConvalidaDichiarante(false, true);
    FocusDich();
    return false;
}

void TPannelloSQ::ChiudiDichiarante() {
    SalvaAppunti();
    PulisciAppunti();
    if (!PrgConf.CurrDich.CodFiscReale.isEmpty() && !EndLock(PrgConf.CurrDich.CodFiscReale, ltShareKey))
        return;
    AzzeraCorrente(false);
    MostraStatoVerificata({}, {}, true);
    AggiornaInfoSQ();
    if (W.LabelHeader)
        W.LabelHeader->clear();
}

void TPannelloSQ::AzzeraDichiarante() {
    AzzeraCorrente(false);
    AggiornaIntestazione();
}

// ---------------------------------------------------------------------------------------------
// Lookup

QString TPannelloSQ::ConvDenomToCodFisc(const QString& Denom) const {
    if (Denom.isEmpty())
        return {};
    if (CodiceValido(Denom))
        return Denom;
    for (const TRigaLookup& r : FLookup)
        if (r.Denominazione.compare(Denom, Qt::CaseInsensitive) == 0)
            return r.Key1;
    return {};
}

QString TPannelloSQ::ConvCodFiscToDenom(const QString& CodFisc) const {
    if (CodFisc.isEmpty())
        return {};
    if (CodiceValido(CodFisc)) {
        for (const TRigaLookup& r : FLookup)
            if (r.Key1.compare(CodFisc, Qt::CaseInsensitive) == 0)
                return r.Denominazione;
        return {};
    }
    return ConvDenomToCodFisc(CodFisc).compare(CodFisc, Qt::CaseInsensitive) == 0 ? CodFisc : QString();
}

void TPannelloSQ::FiltraLookup(const QString& Testo) {
    FFiltro->setFilterFixedString(Testo.trimmed());
}

void TPannelloSQ::AggiornaLookupAnagraficaDichiarante() {
    const QString tabella = GetNomeTabellaDaIdRes(PrgConf.SelDich.IdRes);
    const QString registro = GetNomeTabellaDaIdRes(0);
    if (!W.EditDich->isEnabled() || PrgConf.SelDich.DisabilitaListaCampi || tabella.isEmpty() ||
        registro.isEmpty())
        return;
    QString sql;
    TUniQuery* q = nullptr;
    try {
        // Names from the central registry, joined on the real code of extended keys.
        QHash<QString, QString> denominazioni;
        q = EseguiQuery(QStringLiteral("select key1,cogn_rag_s,nome from ") + registro);
        if (q)
            for (q->First(); !q->Eof(); q->Next())
                denominazioni.insert(
                    GetValoreCampo(q, Key1, QString()).toString().toUpper(),
                    GetValoreCampo(q, QStringLiteral("cogn_rag_s"), QString()).toString().trimmed() +
                        QLatin1Char(' ') +
                        GetValoreCampo(q, QStringLiteral("nome"), QString()).toString().trimmed());
        ChiudiQuery(q);

        QStringList campi = CampiLista(PrgConf.SelDich.View.ListaNomeCampi);
        if (!campi.contains(Key1, Qt::CaseInsensitive))
            campi.prepend(Key1);
        sql = QStringLiteral("select ") + campi.join(QLatin1Char(',')) + QStringLiteral(" from ") + tabella;
        if (PrgConf.SelGruppo.Visibile && !TestoGruppo().isEmpty())
            sql += QStringLiteral(" where ") + CondizioneGruppo({}, TestoGruppo());
        const QStringList lista = CampiLista(PrgConf.SelDich.View.ListaNomeCampi);
        if (lista.size() > 1)
            sql += QStringLiteral(" order by ") + lista.first() + QStringLiteral(" asc");
        q = EseguiQuery(sql);
        FLookup.clear();
        FModelloLookup->clear();
        QStringList intestazioni{QStringLiteral("Codice"), QStringLiteral("Cognome / Denominazione")};
        for (const QString& c : campi)
            if (c.compare(Key1, Qt::CaseInsensitive) != 0)
                intestazioni << ReadStringRes(PrgConf.SelDich.IdRes, c, QStringLiteral("Descrizione"), c);
        // Headers read "First letter upper case, the rest lower", with blanks for "_".
        for (QString& t : intestazioni)
            t = t.left(1).toUpper() + t.mid(1).toLower().replace(QLatin1Char('_'), QLatin1Char(' '));
        FModelloLookup->setHorizontalHeaderLabels(intestazioni);
        if (q) {
            for (q->First(); !q->Eof(); q->Next()) {
                const QString key1 = GetValoreCampo(q, Key1, QString()).toString();
                const TRigaLookup riga{key1,
                                       denominazioni.value(EstraiCodFiscReale(key1).toUpper()).trimmed()};
                FLookup << riga;
                QList<QStandardItem*> celle{new QStandardItem(riga.Key1),
                                            new QStandardItem(riga.Denominazione)};
                for (const QString& c : campi)
                    if (c.compare(Key1, Qt::CaseInsensitive) != 0)
                        celle << new QStandardItem(GetValoreCampo(q, c, QString(), false).toString());
                FModelloLookup->appendRow(celle);
            }
        }
        // The drop-down is a grid over the lookup; the box shows and returns key1.
        const QString testo = W.EditDich->currentText();
        {
            const QSignalBlocker b(W.EditDich);
            if (W.EditDich->model() != FFiltro) {
                auto* griglia = new QTableView(W.EditDich);
                griglia->setSelectionBehavior(QAbstractItemView::SelectRows);
                W.EditDich->setModel(FFiltro);
                W.EditDich->setView(griglia);
                FVistaLookup = griglia->window();
                FVistaLookup->installEventFilter(this);
                W.EditDich->setModelColumn(0);
                W.EditDich->setMaxVisibleItems(20);
            }
            if (auto* griglia = qobject_cast<QTableView*>(W.EditDich->view())) {
                griglia->setColumnWidth(0, 200);
                griglia->setColumnWidth(1, 300);
                for (int c = 2; c < FModelloLookup->columnCount(); ++c)
                    griglia->setColumnWidth(c, 100);
            }
            W.EditDich->setCurrentIndex(-1);
            W.EditDich->setEditText(testo);
        }
        AggiornaLabelDichiarante();
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("AggiornaLookupAnagraficaDichiarante;"),
                                  {QStringLiteral("SQL: ") + MascheraValoriSQL(sql)});
    }
    ChiudiQuery(q);
}

// ---------------------------------------------------------------------------------------------
// Lists

QString TPannelloSQ::SQLElencoDichiaranti() const {
    const QString tabella = GetNomeTabellaDaIdRes(PrgConf.SelDich.IdRes);
    const QStringList lista = CampiLista(PrgConf.SelDich.View.ListaNomeCampi);
    QString campi = lista.join(QLatin1Char(','));
    // The computed columns, computed in SQL: "X" for a section to review, to recalculate, a
    // verified return and the three marked keys.
    const quint8 filtro = PrgConf.SelDich.View.Filtro;
    auto contieneR = [](const QString& Campo) -> QString {
        return QStringLiteral("case when ") + Campo +
               QStringLiteral(" like \"%R%\" then \"X\" else \"\" end");
    };
    auto pieno = [](const QString& Campo) -> QString {
        return QStringLiteral("case when coalesce(") + Campo +
               QStringLiteral(",\"\") <> \"\" then \"X\" else \"\" end");
    };
    const QList<QPair<QString, QString>> colonne{
        {contieneR(QStringLiteral("statosq")), QStringLiteral("R__")},
        {contieneR(QStringLiteral("relazsq")), QStringLiteral("C__")},
        {QStringLiteral("key20"), QStringLiteral("V__")},
        {pieno(QStringLiteral("key98")), QStringLiteral("S__")},
        {pieno(QStringLiteral("key97")), QStringLiteral("G__")},
        {pieno(QStringLiteral("key99")), QStringLiteral("E__")}};
    for (int bit = 0; bit < colonne.size(); ++bit)
        if (filtro & (1u << bit))
            campi += QStringLiteral(" ,") + colonne[bit].first + QStringLiteral(" as ") + colonne[bit].second;
    QString sql = QStringLiteral("select ") + campi + QStringLiteral(" from ") + tabella;
    if (PrgConf.SelGruppo.Visibile && !TestoGruppo().isEmpty())
        sql += QStringLiteral(" where ") + CondizioneGruppo({}, TestoGruppo());
    if (lista.size() > 1)
        sql += QStringLiteral(" order by ") + lista.first() + QStringLiteral(" asc");
    return sql;
}

QString TPannelloSQ::SQLAnagraficaUnica() const {
    QString sql = QStringLiteral("select * from ") + GetNomeTabellaDaIdRes(0) + QLatin1Char(' ');
    switch (PrgConf.SelDich.FiltroCF) {
    case tlPersonaFisica:
        sql += QStringLiteral(" where (cogn_rag_s <> \"\") and (nome <> \"\")");
        break;
    case tlSocieta:
        sql += QStringLiteral(" where (cogn_rag_s <> \"\") and (coalesce(nome,\"\") = \"\")");
        break;
    case tlAll:
        sql += QStringLiteral(" where (cogn_rag_s <> \"\") ");
        break;
    case tlNone:
        break;
    }
    return sql + QStringLiteral(" order by cogn_rag_s asc");
}

QString TPannelloSQ::SQLElencoGruppi() const {
    const QStringList lista = CampiLista(PrgConf.SelGruppo.View.ListaNomeCampi);
    QString sql = QStringLiteral("select ") + lista.join(QLatin1Char(',')) + QStringLiteral(" from ") +
                  GetNomeTabellaDaIdRes(PrgConf.SelGruppo.IdRes) + QLatin1Char(' ');
    if (lista.size() > 1)
        sql += QStringLiteral(" order by ") + lista.first() + QStringLiteral(" asc");
    return sql;
}

bool TPannelloSQ::ValidaSceltaElenco(const QString& Key1Scelto, bool ChiediCreazione) {
    FocusDich();
    ImpostaTestoDich(Key1Scelto);
    const bool ok = ConvalidaDichiarante(false, ChiediCreazione);
    if (ok && !PrgConf.CurrDich.CodFiscEsteso.isEmpty())
        FocusAlbero();
    else
        FocusDich();
    return ok;
}

void TPannelloSQ::ApriDichiarante() {
    if (!W.EditDich->isEnabled() || PrgConf.SelDich.DisabilitaListaCampi ||
        GetNomeTabellaDaIdRes(PrgConf.SelDich.IdRes).isEmpty())
        return;
    FocusDich();
    const QString sql = SQLElencoDichiaranti();
    FSkipEventEditDich = true;
    try {
        TGrigliaSelezione griglia;
        griglia.SQL = sql;
        griglia.Caption = PrgConf.SelDich.LabelCaption;
        griglia.CampoChiave = Key1;
        griglia.ValoreIniziale = ConvDenomToCodFisc(TestoDich());
        griglia.MessaggioVuota =
            QStringLiteral("Nessun ") + PrgConf.SelDich.LabelCaption.toLower() + QStringLiteral(" trovato");
        griglia.IdResDidascalie = PrgConf.SelDich.IdRes;
        QString scelta;
        if (ServiziEsterni().ViewDBGridFormBySQLDefWidth(griglia, scelta))
            ValidaSceltaElenco(scelta, true);
        else
            FocusDich();
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("ApriDichiarante"),
                                  {QStringLiteral("SQL: ") + MascheraValoriSQL(sql)});
    }
    FSkipEventEditDich = false;
}

void TPannelloSQ::SelezionaDaAnagraficaUnica() {
    if (!W.EditDich->isEnabled() || PrgConf.SelDich.DisabilitaListaCampi)
        return;
    FocusDich();
    TGrigliaSelezione griglia;
    griglia.SQL = SQLAnagraficaUnica();
    griglia.Caption = QStringLiteral("Anagrafica centrale");
    griglia.CampoChiave = Key1;
    griglia.ValoreIniziale = ConvDenomToCodFisc(TestoDich());
    griglia.MessaggioVuota = QStringLiteral("Nessuna anagrafica trovata");
    griglia.Campi = {Key1, QStringLiteral("part_iva"), QStringLiteral("cogn_rag_s"), QStringLiteral("nome")};
    griglia.Didascalie = {QStringLiteral("Codice fiscale"), QStringLiteral("P.iva"),
                          QStringLiteral("Cognome/denominazione"), QStringLiteral("Nome")};
    FSkipEventEditDich = true;
    QString scelta;
    if (!ServiziEsterni().ViewDBGridFormBySQLDefWidth(griglia, scelta)) {
        FocusDich();
        return;
    }
    AggiornaLookupAnagraficaDichiarante();
    // A taxpayer chosen from the registry is created without a question.
    ValidaSceltaElenco(scelta, false);
    FSkipEventEditDich = false;
}

void TPannelloSQ::ApriGruppo() {
    if (PrgConf.SelDich.DisabilitaListaCampi || GetNomeTabellaDaIdRes(PrgConf.SelGruppo.IdRes).isEmpty() ||
        !W.EditGruppo)
        return;
    TGrigliaSelezione griglia;
    griglia.SQL = SQLElencoGruppi();
    griglia.Caption = PrgConf.SelGruppo.LabelCaption;
    griglia.CampoChiave = Key1;
    griglia.ValoreIniziale = TestoGruppo();
    griglia.IdResDidascalie = PrgConf.SelGruppo.IdRes;
    griglia.MessaggioVuota = QStringLiteral("Nessun \"") + PrgConf.SelGruppo.LabelCaption +
                             QStringLiteral("\" trovato.\r\nCompilare la scheda \"Dati Sostituto\"\r\n"
                                            "sotto il menu Home->Dati Sostituto");
    QString scelta;
    if (!ServiziEsterni().ViewDBGridFormBySQLDefWidth(griglia, scelta) ||
        scelta.compare(PrgConf.CurrGruppo.Gruppo, Qt::CaseInsensitive) == 0)
        return;
    W.EditGruppo->setEditText(scelta);
    W.EditGruppo->setToolTip(SQLGetValoreCampo(GetNomeTabellaDaIdRes(PrgConf.SelGruppo.IdRes), Key1, scelta,
                                               QStringLiteral("Cognome"), QString(), false)
                                 .toString());
    ChiudiDichiarante();
    AzzeraDichiarante();
    ConvalidaGruppo(true);
}

void TPannelloSQ::CreaCodiceFiscaleDichiarante() {
    if (!W.EditDich->isEnabled() || PrgConf.SelDich.DisabilitaListaCampi)
        return;
    FocusDich();
    QString codice;
    if (!ServiziEsterni().CreaCodFiscDaForm(codice) || codice.isEmpty())
        return;
    ImpostaTestoDich(codice);
    AggiornaLookupAnagraficaDichiarante();
    if (ConvalidaDichiarante(false, true) && !PrgConf.CurrDich.CodFiscEsteso.isEmpty())
        FocusAlbero();
}

bool TPannelloSQ::SelezionaRecente(const QString& Key1Recente) {
    FocusDich();
    ImpostaTestoDich(Key1Recente);
    return ConvalidaDichiarante(false, true);
}

void TPannelloSQ::ApriDichiarantiRecenti() {
    QList<QStringList> righe;
    for (const TDichiaranteRecente& r : FRecenti.Ordinati())
        righe << QStringList{r.Key1, r.Cognome, r.Nome, FormatoDataOra(r.LastAccess)};
    TGrigliaSelezione griglia;
    griglia.Caption = PrgConf.SelDich.LabelCaption;
    griglia.CampoChiave = Key1;
    griglia.Campi = {Key1, QStringLiteral("cognome"), QStringLiteral("nome"), QStringLiteral("lastaccess")};
    griglia.ValoreIniziale = ConvDenomToCodFisc(TestoDich());
    griglia.MessaggioVuota =
        QStringLiteral("Nessun ") + PrgConf.SelDich.LabelCaption.toLower() + QStringLiteral(" trovato");
    QString scelta;
    if (ServiziEsterni().ViewDBGridFormDefWidth(griglia, righe, scelta) && !scelta.isEmpty())
        SelezionaRecente(scelta);
}

// ---------------------------------------------------------------------------------------------
// Header and labels

void TPannelloSQ::AggiornaIntestazione() {
    const QString registro = GetNomeTabellaDaIdRes(0);
    auto pulisci = [this] {
        SetTextStatusBar(0, {});
        SetTextStatusBar(1, {});
        if (W.LabelHeader)
            W.LabelHeader->clear();
    };
    const QString reale = PrgConf.CurrDich.CodFiscReale;
    if (registro.isEmpty() || (reale.size() != 16 && reale.size() != 11)) {
        pulisci();
        return;
    }
    QVariantList valori(2);
    GetValoreCampi(registro, Key1, reale, {QStringLiteral("cogn_rag_s"), QStringLiteral("nome")}, valori);
    const QString cognome = valori.value(0).toString().trimmed();
    const QString nome = valori.value(1).toString().trimmed();
    QString gruppo;
    if (PrgConf.SelGruppo.Visibile)
        gruppo = QLatin1Char('[') + PrgConf.CurrGruppo.Gruppo + QStringLiteral("] ") +
                 SQLGetValoreCampo(registro, Key1, PrgConf.CurrGruppo.Gruppo, QStringLiteral("cogn_rag_s"),
                                   QString(), false)
                     .toString()
                     .trimmed() +
                 QStringLiteral("  *  ");
    const QString codice = QLatin1Char('[') + PrgConf.CurrDich.CodFiscEsteso + QStringLiteral("] ");
    if (reale.size() == 16) {
        SetTextStatusBar(0, QStringLiteral("Codice fiscale: ") + PrgConf.CurrDich.CodFiscEsteso, 100);
        SetTextStatusBar(1, cognome + QLatin1Char(' ') + nome, 100);
        if (W.LabelHeader)
            W.LabelHeader->setText(gruppo + codice + cognome + QLatin1Char(' ') + nome);
    } else {
        SetTextStatusBar(0, QStringLiteral("Partita I.V.A.: ") + PrgConf.CurrDich.CodFiscEsteso, 100);
        SetTextStatusBar(1, cognome, 100);
        if (W.LabelHeader)
            W.LabelHeader->setText(gruppo + codice + cognome);
    }
}

void TPannelloSQ::AggiornaLabelDichiarante() {
    if (W.LabelSottoDich)
        W.LabelSottoDich->setText(ConvCodFiscToDenom(EstraiCodFiscReale(TestoDich())));
}

void TPannelloSQ::InitSelezioneGruppo() {
    if (!W.EditGruppo)
        return;
    W.EditGruppo->setEditText(PrgConf.SelGruppo.EditTextValue);
    W.EditGruppo->setToolTip({});
    W.EditGruppo->setEnabled(PrgConf.SelGruppo.Visibile);
    // Groups are chosen from their list, never typed.
    if (QLineEdit* edit = W.EditGruppo->lineEdit())
        edit->setReadOnly(PrgConf.SelGruppo.Visibile);
}

void TPannelloSQ::InitSelezioneDichiarante() {
    W.EditDich->setEditText(PrgConf.SelDich.EditTextValue);
    if (QLineEdit* edit = W.EditDich->lineEdit()) {
        const int lunghezza = ReadIntegerRes(PrgConf.SelDich.IdRes, Key1, QStringLiteral("LenCampo"), 0);
        if (lunghezza > 0)
            edit->setMaxLength(lunghezza);
    }
}

// ---------------------------------------------------------------------------------------------
// Masks

void TPannelloSQ::ApriMaskForm(qint32 Valore, qint32 IdRes, const QString& CodFisc, bool Convalida,
                               bool Nuovo) {
    if (Convalida && !ConvalidaDichiarante(true, true))
        return;
    const QPointer<QWidget> focus = QApplication::focusWidget();
    NascondiPannelloSQ();
    try {
        if (Nuovo) {
            Evento(MSG_ON_NEW_DICH);
        } else if (IdRes != 98 && IdRes != 99) {
            Evento(MSG_OPEN_MASKFORM, Valore, IdRes);
        } else {
            // The registry masks open on the code given, then the current taxpayer comes back.
            FOldCurrDich = PrgConf.CurrDich;
            FOldCurrDichAttivo = true;
            if (!CodFisc.isEmpty()) {
                PrgConf.CurrDich.CodFiscReale = EstraiCodFiscReale(CodFisc);
                PrgConf.CurrDich.CodFiscEsteso = CodFisc;
            } else {
                PrgConf.CurrDich.CodFiscReale = EstraiCodFiscReale(PrgConf.CurrDich.CodFiscEsteso);
                PrgConf.CurrDich.CodFiscEsteso = PrgConf.CurrDich.CodFiscReale;
            }
            if (IdRes == 99)
                ServiziEsterni().ApriMaskAnagraficaUnica99();
            else
                ServiziEsterni().ApriMaskAnagraficaAltro();
            PrgConf.CurrDich = FOldCurrDich;
            FOldCurrDichAttivo = false;
        }
    } catch (...) {
        if (FOldCurrDichAttivo) {
            PrgConf.CurrDich = FOldCurrDich;
            FOldCurrDichAttivo = false;
        }
        SegnalaEccezione(QStringLiteral("ApriMaskForm"));
    }
    MostraPannelloSQ();
    if (!QApplication::focusWidget() && focus && focus->isEnabled() && focus->isVisible())
        focus->setFocus();
    if (!QApplication::focusWidget())
        FocusDich();
}

void TPannelloSQ::MaskFormChiusa(qint32 IdRes, bool Ricalcolo) {
    if (FOldCurrDichAttivo) {
        PrgConf.CurrDich = FOldCurrDich;
        FOldCurrDichAttivo = false;
    }
    Evento(MSG_AFTER_FREE_MASKFORM, IdRes, Ricalcolo ? 1 : 0);
    if (Ricalcolo) {
        if (PrgConf.CurrDich.CodFiscReale.compare(ConvDenomToCodFisc(TestoDich()), Qt::CaseInsensitive) == 0)
            AggiornaInfoSQ();
    } else if (!IsIdResDiSistema(IdRes)) {
        AggiornaInfoSQ();
        MostraPannelloSQ();
    }
    if (!QApplication::focusWidget())
        FocusAlbero();
}

void TPannelloSQ::ApriAnagraficaDichiarante() {
    QString testo = TestoDich();
    if (!CodiceValido(testo))
        testo = ConvDenomToCodFisc(testo);
    const QString reale = EstraiCodFiscReale(testo);
    if (!reale.isEmpty())
        ApriMaskForm(-1, 99, reale, true, false);
}

void TPannelloSQ::ApriAltroDichiarante() {
    QString testo = TestoDich();
    if (!CodiceValido(testo))
        testo = ConvDenomToCodFisc(testo);
    const QString reale = EstraiCodFiscReale(testo);
    if (!reale.isEmpty())
        ApriMaskForm(-1, 98, reale, true, false);
}

void TPannelloSQ::ApriAnagraficaGruppo() {
    const QString reale = EstraiCodFiscReale(TestoGruppo());
    if (!reale.isEmpty())
        ApriMaskForm(-1, 99, reale, true, false);
}

void TPannelloSQ::ApriAltroGruppo() {
    const QString reale = EstraiCodFiscReale(TestoGruppo());
    if (!reale.isEmpty())
        ApriMaskForm(-1, 98, reale, true, false);
}

// ---------------------------------------------------------------------------------------------
// Section tree

bool TPannelloSQ::CaricaAlberoQuadri() {
    return W.TreeListQuadri && ::CaricaAlberoQuadri(W.TreeListQuadri);
}

void TPannelloSQ::AggiornaInfoSQ() {
    if (W.TreeListQuadri)
        ::AggiornaInfoSQ(W.TreeListQuadri, W.Legenda, PrgConf.CurrDich.CodFiscEsteso);
    AggiornaIntestazione();
}

void TPannelloSQ::ApriQuadroDaNodo(QTreeWidgetItem* Nodo) {
    if (ValoreNodo(Nodo) != 0)
        ApriMaskForm(ValoreNodo(Nodo), IdResNodo(Nodo), {}, true, false);
}

void TPannelloSQ::ApriMaskFormByNodeElementi(QTreeWidgetItem* Nodo) {
    try {
        if (ValoreNodo(Nodo) == 0 || IdResNodo(Nodo) == 0)
            return;
        const TElencoElementi elenco = ElencoElementiNodo(IdResNodo(Nodo), ConvDenomToCodFisc(TestoDich()));
        if (elenco.SQL.isEmpty())
            return;
        TGrigliaSelezione griglia;
        griglia.SQL = elenco.SQL;
        griglia.Caption = elenco.Caption;
        griglia.CampoChiave = elenco.CampoChiave;
        griglia.CampoRaggruppamento = elenco.CampoRaggruppamento;
        griglia.IdResDidascalie = IdResNodo(Nodo);
        griglia.MessaggioVuota = QStringLiteral("Tabella vuota");
        QString scelta;
        if (!ServiziEsterni().ViewDBGridFormBySQLDefWidth(griglia, scelta))
            return;
        if (elenco.CampoChiave == QLatin1String("key2"))
            PrgConf.CurrDich.Elemento = scelta.toInt();
        ApriMaskForm(ValoreNodo(Nodo), IdResNodo(Nodo), {}, true, false);
    } catch (...) {
        SegnalaEccezione(QStringLiteral("ApriMaskFormByNodeElementi"));
    }
}

// ---------------------------------------------------------------------------------------------
// Verified return

void TPannelloSQ::LeggiStatoVerificata() {
    bool verificata = false;
    QString data, utente;
    if (!PrgConf.GestioneVerificata || PrgConf.CurrDich.CodFiscEsteso.isEmpty() ||
        !LeggiDichiarazioneVerificata(PrgConf.CurrDich.CodFiscEsteso, verificata, data, utente))
        return;
    if (W.CheckVerificata) {
        const QSignalBlocker b(W.CheckVerificata);
        W.CheckVerificata->setChecked(verificata);
    }
    MostraStatoVerificata(data, utente, false);
    Evento(MSG_DICHIARAZIONE_VERIFICATA, verificata ? 1 : 0);
}

void TPannelloSQ::MostraStatoVerificata(const QString& Data, const QString& Utente, bool Azzera) {
    const bool spuntata = !Azzera && W.CheckVerificata && W.CheckVerificata->isChecked();
    if (Azzera && W.CheckVerificata) {
        const QSignalBlocker b(W.CheckVerificata);
        W.CheckVerificata->setChecked(false);
    }
    if (W.LabelVerificata) {
        W.LabelVerificata->setText(spuntata ? QStringLiteral("Verificata il: ") + Data
                                            : QStringLiteral("Non verificata"));
        W.LabelVerificata->setProperty("immagine", spuntata ? imgVerificata : imgNonVerificata);
    }
    if (W.LabelVerificataDa)
        W.LabelVerificataDa->setText(spuntata ? QStringLiteral("da: ") + Utente : QString());
}

void TPannelloSQ::CheckVerificataClick() {
    if (!ConvalidaDichiarante(false, true)) {
        // Nothing to mark: the box goes back to the state it had.
        if (W.CheckVerificata) {
            const QSignalBlocker b(W.CheckVerificata);
            W.CheckVerificata->setChecked(!W.CheckVerificata->isChecked());
        }
        return;
    }
    CambiaStatoVerificata();
}

void TPannelloSQ::CambiaStatoVerificata() {
    if (!PrgConf.GestioneVerificata || PrgConf.CurrDich.CodFiscEsteso.isEmpty() || !W.CheckVerificata)
        return;
    const QString codice = PrgConf.CurrDich.CodFiscEsteso;
    auto sgancia = [this] {
        const QSignalBlocker b(W.CheckVerificata);
        W.CheckVerificata->setChecked(false);
    };
    const bool spuntata = W.CheckVerificata->isChecked();
    if (spuntata) {
        if (EsistonoQuadriDaRicalcolare(codice)) {
            ViewMessaggio({QStringLiteral("Impossibile eseguire l'operazione richiesta:"),
                           QStringLiteral("In quanto esistono quadri da ricalcolare")},
                          {}, mtInformation);
            sgancia();
            return;
        }
        if (!CheckQuadriDaRivedere()) {
            sgancia();
            return;
        }
    }
    bool verificata = false;
    QString data, utente;
    if (SetDichiarazioneVerificata(codice, spuntata, true) &&
        LeggiDichiarazioneVerificata(codice, verificata, data, utente)) {
        MostraStatoVerificata(data, utente, false);
        Evento(MSG_DICHIARAZIONE_VERIFICATA, verificata ? 1 : 0);
    }
}

bool TPannelloSQ::CheckQuadriDaRivedere() {
    try {
        const QString stato = ReadStatusSQ(PrgConf.CurrDich.CodFiscEsteso);
        if (stato.isEmpty())
            return false;
        QStringList daRivedere;
        if (W.TreeListQuadri)
            for (int g = 0; g < W.TreeListQuadri->topLevelItemCount(); ++g) {
                QTreeWidgetItem* gruppo = W.TreeListQuadri->topLevelItem(g);
                for (int i = 0; i < gruppo->childCount(); ++i) {
                    const int idRes = IdResNodo(gruppo->child(i));
                    if (idRes > 0 && idRes <= stato.size() && stato[idRes - 1] == QLatin1Char('R'))
                        daRivedere << gruppo->child(i)->text(colDescrizione) + QStringLiteral("\r\n");
                }
            }
        if (daRivedere.isEmpty())
            return true;
        const QStringList righe{
            QStringLiteral("Attenzione: sono presenti quadri con stato di compilazione \"Da rivedere\""),
            QString(), daRivedere.join(QString()), QStringLiteral("Continuare con l'operazione")};
        return ViewQueryMessaggioRighe(righe, {}, mtConfirmation, {mbYes, mbNo}, mbNo) == mrYes;
    } catch (...) {
        SegnalaEccezione(QStringLiteral("CheckQuadriDaRivedere"));
        return false;
    }
}

// ---------------------------------------------------------------------------------------------
// Notes

void TPannelloSQ::CaricaAppunti() {
    if (W.MemoAppunti && !PrgConf.CurrDich.CodFiscReale.isEmpty())
        W.MemoAppunti->setPlainText(::CaricaAppunti(PrgConf.CurrDich.CodFiscReale));
}

void TPannelloSQ::SalvaAppunti() {
    if (W.MemoAppunti && !PrgConf.CurrDich.CodFiscReale.isEmpty())
        ::SalvaAppunti(PrgConf.CurrDich.CodFiscReale, W.MemoAppunti->toPlainText());
}

void TPannelloSQ::PulisciAppunti() {
    if (W.MemoAppunti)
        W.MemoAppunti->clear();
}

void TPannelloSQ::ApriAppunti() {
    if (!W.MemoAppunti)
        return;
    W.MemoAppunti->setPlainText(OpenNoteForm(W.MemoAppunti->toPlainText()));
}

// ---------------------------------------------------------------------------------------------
// Keys

bool TPannelloSQ::eventFilter(QObject* Oggetto, QEvent* Evento) {
    if (W.MemoAppunti && Oggetto == W.MemoAppunti) {
        if (Evento->type() == QEvent::FocusIn)
            CaricaAppunti();
        else if (Evento->type() == QEvent::FocusOut)
            SalvaAppunti();
        return false;
    }
    if (W.TreeListQuadri && Oggetto == W.TreeListQuadri && Evento->type() == QEvent::KeyPress) {
        const int tasto = static_cast<QKeyEvent*>(Evento)->key();
        QTreeWidgetItem* nodo = W.TreeListQuadri->currentItem();
        if ((tasto != Qt::Key_Return && tasto != Qt::Key_Enter) || !nodo)
            return false;
        // Enter opens a line's section, or expands a closed group.
        if (ValoreNodo(nodo) != 0)
            ApriQuadroDaNodo(nodo);
        else if (nodo->childCount() > 0 && !nodo->isExpanded())
            nodo->setExpanded(true);
        return true;
    }
    if (Oggetto == FVistaLookup) {
        if (Evento->type() == QEvent::Show) {
            // The drop-down opens on every row, with the recent taxpayers' names refreshed.
            FRecenti.AggiornaDichiarantiRecenti();
            FiltraLookup({});
        } else if (Evento->type() == QEvent::Hide) {
            FiltraLookup({});
            if (!TestoDich().isEmpty())
                QMetaObject::invokeMethod(
                    this,
                    [this] {
                        if (ConvalidaDichiarante(false, true) && !PrgConf.CurrDich.CodFiscEsteso.isEmpty())
                            FocusAlbero();
                    },
                    Qt::QueuedConnection);
        }
        return false;
    }
    if (W.EditGruppo && Oggetto == W.EditGruppo->lineEdit() && Evento->type() == QEvent::KeyPress) {
        const int tasto = static_cast<QKeyEvent*>(Evento)->key();
        if (tasto == Qt::Key_Return || tasto == Qt::Key_Enter || tasto == Qt::Key_Down) {
            ConvalidaGruppo(true);
            return true;
        }
        if (tasto == Qt::Key_Delete) {
            W.EditGruppo->setEditText({});
            W.EditGruppo->setToolTip({});
            return true;
        }
        return false;
    }
    if (Oggetto != W.EditDich->lineEdit())
        return QObject::eventFilter(Oggetto, Evento);
    if (Evento->type() == QEvent::FocusOut) {
        // Leaving the box validates it while the panel shows; a failure keeps the focus in the
        // selection column rather than in the tree, the verified box or the notes.
        if (W.PanelSQ && W.PanelSQ->isVisible() && !FSkipEventEditDich) {
            QWidget* verso = QApplication::focusWidget();
            const bool ok = ConvalidaDichiarante(verso == nullptr, true);
            if (!ok && verso &&
                (verso == W.TreeListQuadri || verso == W.CheckVerificata || verso == W.MemoAppunti))
                FocusDich();
        }
        return false;
    }
    if (Evento->type() != QEvent::KeyPress)
        return false;
    const auto* k = static_cast<QKeyEvent*>(Evento);
    if (k->modifiers() != Qt::NoModifier && k->modifiers() != Qt::KeypadModifier)
        return false;
    switch (k->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (FVistaLookup && FVistaLookup->isVisible()) {
            // With one row left by the filter, the box takes it.
            if (FFiltro->rowCount() == 1)
                ImpostaTestoDich(FFiltro->index(0, 0).data().toString());
            return false;
        }
        if (ConvalidaDichiarante(false, true) && !PrgConf.CurrDich.CodFiscEsteso.isEmpty())
            FocusAlbero();
        else
            FocusDich();
        return true;
    case Qt::Key_Backspace:
        if (FVistaLookup && !FVistaLookup->isVisible() && W.EditDich->isVisible())
            W.EditDich->showPopup();
        return false;
    case Qt::Key_Up:
        if (W.EditGruppo && W.EditGruppo->isVisible()) {
            W.EditGruppo->setFocus();
            return true;
        }
        return false;
    default:
        return false;
    }
}
