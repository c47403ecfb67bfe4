#include "shell/LibSelezione.h"

#include "database/definizioni/LibResUtils.h"
#include "database/lock/LibLockUtils.h"
#include "database/sessione/LibDB.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibDesktop.h"
#include "framework/LibEccezioni.h"
#include "framework/LibUtils.h"
#include "shell/LibNoteForm.h"
#include "shell/LibServiziEsterni.h"
#include "shell/LibStatoQuadri.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTableView>
#include <QTreeWidget>
#include <utility>
#include <optional>

namespace {

const QString Key1 = QStringLiteral("key1");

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
QString CondizioneGruppo(const QString& Gruppo) {
    const QString& campo = PrgConf.SelGruppo.NomeCampoLinkFRD;
    return QLatin1Char('(') + SQLConfrontoStr(campo, 0, Gruppo) + QStringLiteral(" or ") + campo +
           QStringLiteral(" = \"\")");
}

// Whether the table has a row with key1 = Chiave; empty when the table could not be read (the
// read reports why): a failed read is never taken for a missing taxpayer.
std::optional<bool> EsisteKey1(const QString& Tabella, const QString& Chiave) {
    const int righe =
        EseguiSQLCount(Tabella, QStringLiteral("*"), SQLConfrontoStr(Key1, 0, Chiave), -1).toInt();
    if (righe < 0)
        return std::nullopt;
    return righe > 0;
}

std::optional<bool> EsisteInAnagraficaUnica(const QString& CodFisc) {
    const QString registro = GetNomeTabellaDaIdRes(0);
    return registro.isEmpty() ? std::optional<bool>(false) : EsisteKey1(registro, CodFisc);
}

// A name as names are compared: without regard to case or accents ("Nicolò" and "NICOLO" alike),
// the typographic apostrophe as the plain one, runs of blanks as one.
QString PiegaNome(const QString& Testo) {
    // The accents come apart from their letters and are dropped.
    const QString scomposto = Testo.simplified().normalized(QString::NormalizationForm_D);
    QString r;
    r.reserve(scomposto.size());
    for (const QChar c : scomposto) {
        if (c.category() == QChar::Mark_NonSpacing)
            continue;
        r += c == QChar(0x2019) ? QChar(u'\'') : c;
    }
    return r.toCaseFolded();
}

// The drop-down filters on the folded name kept in this role of its rows.
constexpr int RuoloNomePiegato = Qt::UserRole + 1;

// What the taxpayer box takes, in capitals as the registry stores codes and names, whatever case is
// typed: the text is changed where it is checked, never by a second write behind the key that
// typed it (which would leave the key's letter selected, for the next key to replace).
class TValidatoreDichiarante : public QRegularExpressionValidator {
public:
    explicit TValidatoreDichiarante(QObject* Parent)
        : QRegularExpressionValidator(
              // Tax codes, VAT numbers and names: letters with or without accents, digits, blanks,
              // "_", and the apostrophes, hyphens and dots of names.
              QRegularExpression(QStringLiteral("[\\p{L}0-9 _'\u2019.\\-]*")), Parent) {}
    State validate(QString& Testo, int& Posizione) const override {
        Testo = Testo.toUpper();
        return QRegularExpressionValidator::validate(Testo, Posizione);
    }
};

// The view of a selection that nobody shows.
TVistaSelezione NessunaVista;

// The selections alive in the program (the main window's panel, and any other), which a change
// of code in the database reaches.
QList<TSelezioneSQ*>& SelezioniVive() {
    static QList<TSelezioneSQ*> Selezioni;
    return Selezioni;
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

// =============================================================================================
// The selection

TSelezioneSQ::TSelezioneSQ(TInviaEvento InviaEvento, TVistaSelezione* Vista)
    : FInviaEvento(std::move(InviaEvento)), FVista(Vista ? Vista : &NessunaVista) {
    SelezioniVive() << this;
}

TSelezioneSQ::~TSelezioneSQ() {
    SelezioniVive().removeOne(this);
}

qint32 TSelezioneSQ::Evento(quint32 Msg, qint32 wParam, qint32 lParam) const {
    return FInviaEvento ? FInviaEvento(Msg, wParam, lParam) : 0;
}

void TSelezioneSQ::ImpostaTesti(const TTesti& Testi) {
    if (Testi.Dich == FTesti.Dich && Testi.Gruppo == FTesti.Gruppo &&
        Testi.SuggerimentoGruppo == FTesti.SuggerimentoGruppo && Testi.SottoDich == FTesti.SottoDich &&
        Testi.Intestazione == FTesti.Intestazione)
        return;
    FTesti = Testi;
    FVista->TestiCambiati();
}

void TSelezioneSQ::ImpostaTestoDich(const QString& Testo) {
    TTesti t = FTesti;
    t.Dich = Testo;
    ImpostaTesti(t);
}

void TSelezioneSQ::TestoDichTroppoLungo(int Massimo) const {
    ViewMessaggio({QStringLiteral("Codice troppo lungo: la casella accetta al massimo %1 caratteri.").arg(Massimo)},
                  {}, mtWarning);
}

void TSelezioneSQ::ImpostaTestoGruppo(const QString& Testo) {
    ImpostaGruppo(Testo, FTesti.SuggerimentoGruppo);
}

void TSelezioneSQ::ImpostaGruppo(const QString& Testo, const QString& Suggerimento) {
    TTesti t = FTesti;
    t.Gruppo = Testo;
    t.SuggerimentoGruppo = Suggerimento;
    ImpostaTesti(t);
}

QString TSelezioneSQ::TestoDich() const {
    return FTesti.Dich.trimmed().toUpper();
}

QString TSelezioneSQ::TestoGruppo() const {
    return FTesti.Gruppo.trimmed();
}

void TSelezioneSQ::AzzeraCorrente(bool AncheGruppo) {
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

// A taxpayer's text: itself when its real code is a valid code, else the code of the name.
QString TSelezioneSQ::CodiceDaTesto(const QString& Testo) const {
    return CodiceValido(Testo) ? Testo : ConvDenomToCodFisc(Testo);
}

// ---------------------------------------------------------------------------------------------
// Validation

void TSelezioneSQ::GruppoNonSelezionato() {
    ViewMessaggio({QLatin1Char('"') + PrgConf.SelGruppo.LabelCaption + QStringLiteral("\" non selezionato")},
                  {}, mtInformation);
    ChiudiDichiarante();
    FVista->Focus(TControlloSelezione::Gruppo);
}

// Another workstation has the taxpayer and the user gave up waiting: nothing is selected, and the
// box shows it, its code and name cleared with the header.
bool TSelezioneSQ::LockNonOttenuto() {
    ImpostaTestoDich({});
    AggiornaLabelDichiarante();
    AggiornaIntestazione();
    return false;
}

bool TSelezioneSQ::ConvalidaDichiarante(bool Silenzioso, bool ChiediCreazione) {
    if (FConvalidaDichiaranteInCorso)
        return false;
    FSkipEventEditDich = true;
    FConvalidaDichiaranteInCorso = true;
    const auto fine = qScopeGuard([this, ridaiFocus = FVista->RicordaFocus()] {
        FConvalidaDichiaranteInCorso = false;
        FSkipEventEditDich = false;
        if (ridaiFocus)
            ridaiFocus();
    });

    if (PrgConf.SelGruppo.Visibile && TestoGruppo().isEmpty()) {
        GruppoNonSelezionato();
        return false;
    }
    TTesti testi = FTesti;
    testi.SottoDich.clear();
    ImpostaTesti(testi);
    QString testo = CodiceDaTesto(TestoDich());
    if (testo.isEmpty()) {
        if (Silenzioso)
            return false;
        // A text with digits and no blank is a code typed wrong, not a name: the code's own check
        // says what is wrong with it.
        const QString digitato = TestoDich().trimmed();
        const QString voce = PrgConf.SelDich.LabelCaption.toLower();
        if (digitato.isEmpty())
            ViewMessaggio({PrgConf.SelDich.LabelCaption + QStringLiteral(" non selezionato")}, {}, mtError);
        else if (digitato.contains(QRegularExpression(QStringLiteral("^[^ ]*[0-9][^ ]*$"))))
            ServiziEsterni().ControllaCodiceFiscale(EstraiCodFiscReale(digitato), {}, {}, false);
        else if (const QStringList codici = CodiciDaNome(digitato); codici.isEmpty())
            ViewMessaggio({QStringLiteral("Nessun ") + voce + QStringLiteral(" con questo nome")}, {}, mtError);
        else
            testo = ScegliTraOmonimi(digitato, codici);
        if (testo.isEmpty()) {
            ChiudiDichiarante();
            return false;
        }
    }
    ImpostaTestoDich(testo);
    AggiornaLabelDichiarante();
    if (!VerificaTipoDichiarante(PrgConf.SelDich.FiltroCF, testo, Silenzioso))
        return false;
    // The same taxpayer again is nothing to do, unless another workstation took its lock: selecting
    // it is how this one asks for it back.
    if (testo.compare(PrgConf.CurrDich.CodFiscEsteso, Qt::CaseInsensitive) == 0 &&
        LockChiavePerso(PrgConf.CurrDich.CodFiscReale).isEmpty())
        return true;

    ChiudiDichiarante();
    if (Evento(MSG_BEFORE_CONVALIDA_DICHIARANTE) == -1)
        return false;
    if (!PrgConf.CurrDich.CodFiscReale.isEmpty())
        EndLock(PrgConf.CurrDich.CodFiscReale, ltShareKey);

    const QString reale = EstraiCodFiscReale(testo);
    if (PrgConf.CheckCFInStatoQuadri && !ServiziEsterni().ControllaCodiceFiscale(reale, {}, {}, false))
        return false;
    const std::optional<bool> inAnagrafica = EsisteInAnagraficaUnica(reale);
    if (!inAnagrafica)
        return false;
    if (!*inAnagrafica) {
        const QStringList righe{
            PrgConf.SelDich.LabelCaption + QStringLiteral(" ") + testo +
                QStringLiteral(" non trovato in \"Anagrafica centrale\""),
            QString(),
            QStringLiteral("Per procedere è necessario compilare i dati della scheda \"Anagrafica centrale\"."),
            QString(), QStringLiteral("Continuare con la compilazione?")};
        if (ViewQueryMessaggioRighe(righe, {}, mtConfirmation, {mbYes, mbNo}, mbYes) != mrYes)
            return false;
        ApriMaskForm(-1, 99, reale, false, false);
        if (EsisteInAnagraficaUnica(reale) != true)
            return false;
    }

    const QString tabella = GetNomeTabellaDaIdRes(PrgConf.SelDich.IdRes);
    if (tabella.isEmpty())
        return false;
    const std::optional<bool> trovato = EsisteKey1(tabella, testo);
    if (!trovato)
        return false;
    QString gruppo, cognome, nome;
    if (*trovato) {
        // The link, surname and name fields; a name not configured reads as empty.
        QStringList campiLetti;
        for (const QString& c : {PrgConf.SelGruppo.NomeCampoLinkFRD, PrgConf.CurrDich.NomeCampoCognome,
                                 PrgConf.CurrDich.NomeCampoNome})
            if (!c.isEmpty())
                campiLetti << c;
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
            return LockNonOttenuto();
        PrgConf.CurrDich.CodFiscReale = reale;
        PrgConf.CurrDich.CodFiscEsteso = testo;
        PrgConf.CurrDich.Cognome.clear();
        PrgConf.CurrDich.Nome.clear();
        PrgConf.CurrGruppo.Gruppo = FTesti.Gruppo;
        PrgConf.CurrGruppo.Cognome = FTesti.SuggerimentoGruppo;
        AggiornaIntestazione();
        ApriMaskForm(0, PrgConf.SelDich.IdRes, {}, false, true);
        EndLock(reale, ltShareKey);
        AggiornaLookupAnagraficaDichiarante();
        AggiornaLabelDichiarante();
        // The return's rows carry the key as typed: an extended key's rows are not the real code's.
        if (EsisteKey1(tabella, PrgConf.CurrDich.CodFiscEsteso) != true) {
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
        return LockNonOttenuto();
    PrgConf.CurrDich.CodFiscReale = reale;
    PrgConf.CurrDich.CodFiscEsteso = testo;
    PrgConf.CurrDich.Cognome = cognome;
    PrgConf.CurrDich.Nome = nome;
    PrgConf.CurrGruppo.Gruppo = FTesti.Gruppo;
    PrgConf.CurrGruppo.Cognome = FTesti.SuggerimentoGruppo;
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

void TSelezioneSQ::RiprendiDichiarante() {
    const QString testo = CodiceDaTesto(TestoDich());
    const QString tabella = GetNomeTabellaDaIdRes(PrgConf.SelDich.IdRes);
    if (!testo.isEmpty() && !tabella.isEmpty() && EsisteKey1(tabella, testo) == true)
        ConvalidaDichiarante(true, false);
}

bool TSelezioneSQ::ConvalidaGruppo(bool Silenzioso) {
    if (TestoGruppo().isEmpty()) {
        if (!Silenzioso)
            GruppoNonSelezionato();
        return false;
    }
    if (TestoGruppo().compare(PrgConf.CurrGruppo.Gruppo, Qt::CaseInsensitive) == 0)
        return true;
    if (Evento(MSG_BEFORE_CONVALIDA_GRUPPO) == -1 || Evento(MSG_AFTER_CONVALIDA_GRUPPO) == -1) {
        FVista->Focus(TControlloSelezione::Gruppo);
        return false;
    }
    if (!TestoDich().isEmpty())
        return ConvalidaDichiarante(false, true);
    FVista->Focus(TControlloSelezione::Dichiarante);
    return false;
}

void TSelezioneSQ::SeguiCodiceSostituito(const QString& Vecchio, const QString& Nuovo, bool ConUlteriori) {
    // The box may hold a name: its code is read from the lookup rows before they are read again.
    const std::optional<QString> Seguito = CodiceSostituito(CodiceDaTesto(TestoDich()), Vecchio, Nuovo, ConUlteriori);
    AggiornaLookupAnagraficaDichiarante();
    if (!Seguito)
        return;
    ImpostaTestoDich(*Seguito);
    AggiornaLabelDichiarante();
}

void SostituisciDichiarante(const QString& Vecchio, const QString& Nuovo, bool ConUlteriori) {
    if (Nuovo.isEmpty())
        return;
    for (TSelezioneSQ* s : std::as_const(SelezioniVive()))
        s->SeguiCodiceSostituito(Vecchio, Nuovo, ConUlteriori);
    QString& Ultimo = PrgConf.Impostazioni.ApplicazioneUtente.UltimoCF;
    if (const std::optional<QString> Seguito = CodiceSostituito(Ultimo, Vecchio, Nuovo, ConUlteriori))
        Ultimo = *Seguito;
    SostituisciDichiaranteRecente(Vecchio, Nuovo, ConUlteriori);
}

void TSelezioneSQ::ChiudiDichiarante() {
    SalvaAppunti();
    PulisciAppunti();
    if (!PrgConf.CurrDich.CodFiscReale.isEmpty() && !EndLock(PrgConf.CurrDich.CodFiscReale, ltShareKey))
        return;
    AzzeraCorrente(false);
    const bool eraVerificata = FVerificata.Verificata;
    MostraStatoVerificata({});
    // The verified mark goes with the taxpayer: what it locked (the registry buttons) is free again.
    if (eraVerificata)
        Evento(MSG_DICHIARAZIONE_VERIFICATA, 0);
    AggiornaInfoSQ();
}

void TSelezioneSQ::AzzeraDichiarante() {
    AzzeraCorrente(false);
    AggiornaIntestazione();
}

// ---------------------------------------------------------------------------------------------
// Lookup

QStringList TSelezioneSQ::CodiciDaNome(const QString& Nome) const {
    const QString cercato = PiegaNome(Nome);
    if (cercato.isEmpty())
        return {};
    // The whole name first; a part of it, as the drop-down filters, only when no name is whole.
    QStringList interi, parziali;
    for (const TRigaLookup& r : FLookup) {
        const QString nome = PiegaNome(r.Denominazione);
        if (nome == cercato)
            interi << r.Key1;
        else if (nome.contains(cercato))
            parziali << r.Key1;
    }
    return interi.isEmpty() ? parziali : interi;
}

QString TSelezioneSQ::ConvDenomToCodFisc(const QString& Denom) const {
    if (Denom.isEmpty())
        return {};
    if (CodiceValido(Denom))
        return Denom;
    // A name shared by several taxpayers names none of them.
    const QStringList codici = CodiciDaNome(Denom);
    return codici.size() == 1 ? codici.front() : QString();
}

QString TSelezioneSQ::ConvCodFiscToDenom(const QString& CodFisc) const {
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

void TSelezioneSQ::AggiornaLookupAnagraficaDichiarante() {
    const QString tabella = GetNomeTabellaDaIdRes(PrgConf.SelDich.IdRes);
    const QString registro = GetNomeTabellaDaIdRes(0);
    if (!FVista->DichiaranteModificabile() || PrgConf.SelDich.DisabilitaListaCampi || tabella.isEmpty() ||
        registro.isEmpty())
        return;
    QString sql;
    try {
        // Names from the central registry, joined on the real code of extended keys.
        QHash<QString, QString> denominazioni;
        if (const TQueryAperta q(EseguiQuery(QStringLiteral("select key1,cogn_rag_s,nome from ") + registro));
            q)
            for (q->First(); !q->Eof(); q->Next())
                denominazioni.insert(
                    GetValoreCampo(q, Key1, QString()).toString().toUpper(),
                    GetValoreCampo(q, QStringLiteral("cogn_rag_s"), QString()).toString().trimmed() +
                        QLatin1Char(' ') +
                        GetValoreCampo(q, QStringLiteral("nome"), QString()).toString().trimmed());

        const QStringList lista = CampiLista(PrgConf.SelDich.View.ListaNomeCampi);
        QStringList altri;
        for (const QString& c : lista)
            if (c.compare(Key1, Qt::CaseInsensitive) != 0)
                altri << c;
        sql = QStringLiteral("select ") + (QStringList{Key1} + altri).join(QLatin1Char(',')) +
              QStringLiteral(" from ") + tabella;
        if (PrgConf.SelGruppo.Visibile && !TestoGruppo().isEmpty())
            sql += QStringLiteral(" where ") + CondizioneGruppo(TestoGruppo());
        if (lista.size() > 1)
            sql += QStringLiteral(" order by ") + lista.first() + QStringLiteral(" asc");
        const TQueryAperta q(EseguiQuery(sql));
        FLookup.clear();
        FIntestazioniLookup = {QStringLiteral("Codice"), QStringLiteral("Cognome / Denominazione")};
        for (const QString& c : altri)
            FIntestazioniLookup << TitoloDefinitoColonna(PrgConf.SelDich.IdRes, c);
        if (q) {
            for (q->First(); !q->Eof(); q->Next()) {
                TRigaLookup riga;
                riga.Key1 = GetValoreCampo(q, Key1, QString()).toString();
                riga.Denominazione = denominazioni.value(EstraiCodFiscReale(riga.Key1).toUpper()).trimmed();
                for (const QString& c : altri)
                    riga.Altri << GetValoreCampo(q, c, QString(), false).toString();
                FLookup << riga;
            }
        }
        FVista->LookupCambiato();
        AggiornaLabelDichiarante();
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("AggiornaLookupAnagraficaDichiarante;"),
                                  {QStringLiteral("SQL: ") + MascheraValoriSQL(sql)});
    }
}

// ---------------------------------------------------------------------------------------------
// Header and labels

void TSelezioneSQ::AggiornaIntestazione() {
    const QString registro = GetNomeTabellaDaIdRes(0);
    const QString& reale = PrgConf.CurrDich.CodFiscReale;
    TTesti testi = FTesti;
    if (registro.isEmpty() || (reale.size() != 16 && reale.size() != 11)) {
        SetTextStatusBar(0, {});
        SetTextStatusBar(1, {});
        testi.Intestazione.clear();
        ImpostaTesti(testi);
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
    // Each panel as wide as its text: a fixed width cut the code after its first letter.
    if (reale.size() == 16) {
        SetTextStatusBar(0, QStringLiteral("Codice fiscale: ") + PrgConf.CurrDich.CodFiscEsteso);
        SetTextStatusBar(1, cognome + QLatin1Char(' ') + nome);
        testi.Intestazione = gruppo + codice + cognome + QLatin1Char(' ') + nome;
    } else {
        SetTextStatusBar(0, QStringLiteral("Partita I.V.A.: ") + PrgConf.CurrDich.CodFiscEsteso);
        SetTextStatusBar(1, cognome);
        testi.Intestazione = gruppo + codice + cognome;
    }
    ImpostaTesti(testi);
}

void TSelezioneSQ::AggiornaLabelDichiarante() {
    TTesti testi = FTesti;
    testi.SottoDich = ConvCodFiscToDenom(EstraiCodFiscReale(TestoDich()));
    ImpostaTesti(testi);
}

void TSelezioneSQ::AggiornaInfoSQ() {
    FVista->AggiornaStatiQuadri();
    AggiornaIntestazione();
}

// ---------------------------------------------------------------------------------------------
// Masks

void TSelezioneSQ::ApriMaskForm(qint32 Valore, qint32 IdRes, const QString& CodFisc, bool Convalida,
                                bool Nuovo) {
    // A card or a section would open on a database into which nothing is written any more: its
    // lock, its state and every save refused, each without a word after the damage was said.
    if (UniDB && UniDB->RifiutaSeDanneggiato(QStringLiteral("Schede e quadri delle dichiarazioni non vengono aperti.")))
        return;
    if (Convalida && !ConvalidaDichiarante(false, true))
        return;
    FVista->ConPannelloNascosto([&] {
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
    });
}

void TSelezioneSQ::MaskFormChiusa(qint32 IdRes, bool Ricalcolo) {
    if (FOldCurrDichAttivo) {
        PrgConf.CurrDich = FOldCurrDich;
        FOldCurrDichAttivo = false;
    }
    Evento(MSG_AFTER_FREE_MASKFORM, IdRes, Ricalcolo ? 1 : 0);
    // A computation runs on whatever return it computes, made current for its length (an import
    // computing the returns it brought): the box keeps the taxpayer it holds. A window closes on
    // the selected return.
    if (!Ricalcolo)
        MostraDichiarazioneCorrente();
    if (Ricalcolo) {
        if (PrgConf.CurrDich.CodFiscReale.compare(ConvDenomToCodFisc(TestoDich()), Qt::CaseInsensitive) == 0)
            AggiornaInfoSQ();
    } else if (!IsIdResDiSistema(IdRes)) {
        AggiornaInfoSQ();
        FVista->MostraPannelloSQ();
    }
    FVista->FocusSeLibero(TControlloSelezione::Albero);
}

void TSelezioneSQ::MostraDichiarazioneCorrente() {
    const QString& corrente = PrgConf.CurrDich.CodFiscEsteso;
    if (corrente.isEmpty() || CodiceDaTesto(TestoDich()).compare(corrente, Qt::CaseInsensitive) == 0)
        return;
    ImpostaTestoDich(corrente);
    AggiornaLabelDichiarante();
}

void TSelezioneSQ::ApriAnagraficaDichiarante() {
    const QString reale = EstraiCodFiscReale(CodiceDaTesto(TestoDich()));
    if (!reale.isEmpty())
        ApriMaskForm(-1, 99, reale, true, false);
}

void TSelezioneSQ::ApriAltroDichiarante() {
    const QString reale = EstraiCodFiscReale(CodiceDaTesto(TestoDich()));
    if (!reale.isEmpty())
        ApriMaskForm(-1, 98, reale, true, false);
}

void TSelezioneSQ::ApriAnagraficaGruppo() {
    const QString reale = EstraiCodFiscReale(TestoGruppo());
    if (!reale.isEmpty())
        ApriMaskForm(-1, 99, reale, true, false);
}

void TSelezioneSQ::ApriAltroGruppo() {
    const QString reale = EstraiCodFiscReale(TestoGruppo());
    if (!reale.isEmpty())
        ApriMaskForm(-1, 98, reale, true, false);
}

// ---------------------------------------------------------------------------------------------
// Lists

QString TSelezioneSQ::SQLElencoDichiaranti(const QStringList& Codici) const {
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
    QStringList condizioni;
    if (PrgConf.SelGruppo.Visibile && !TestoGruppo().isEmpty())
        condizioni << CondizioneGruppo(TestoGruppo());
    if (!Codici.isEmpty()) {
        QStringList uno;
        for (const QString& c : Codici)
            uno << SQLConfrontoStr(Key1, 0, c);
        condizioni << u'(' + uno.join(QStringLiteral(" or ")) + u')';
    }
    if (!condizioni.isEmpty())
        sql += QStringLiteral(" where ") + condizioni.join(QStringLiteral(" and "));
    if (lista.size() > 1)
        sql += QStringLiteral(" order by ") + lista.first() + QStringLiteral(" asc");
    return sql;
}

QString TSelezioneSQ::SQLAnagraficaUnica() const {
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

QString TSelezioneSQ::SQLElencoGruppi() const {
    const QStringList lista = CampiLista(PrgConf.SelGruppo.View.ListaNomeCampi);
    QString sql = QStringLiteral("select ") + lista.join(QLatin1Char(',')) + QStringLiteral(" from ") +
                  GetNomeTabellaDaIdRes(PrgConf.SelGruppo.IdRes) + QLatin1Char(' ');
    if (lista.size() > 1)
        sql += QStringLiteral(" order by ") + lista.first() + QStringLiteral(" asc");
    return sql;
}

bool TSelezioneSQ::ValidaSceltaElenco(const QString& Key1Scelto, bool ChiediCreazione) {
    FVista->Focus(TControlloSelezione::Dichiarante);
    ImpostaTestoDich(Key1Scelto);
    const bool ok = ConvalidaDichiarante(false, ChiediCreazione);
    FVista->Focus(ok && !PrgConf.CurrDich.CodFiscEsteso.isEmpty() ? TControlloSelezione::Albero
                                                                  : TControlloSelezione::Dichiarante);
    return ok;
}

void TSelezioneSQ::ApriDichiarante() {
    if (!FVista->DichiaranteModificabile() || PrgConf.SelDich.DisabilitaListaCampi ||
        GetNomeTabellaDaIdRes(PrgConf.SelDich.IdRes).isEmpty())
        return;
    FVista->Focus(TControlloSelezione::Dichiarante);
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
            FVista->Focus(TControlloSelezione::Dichiarante);
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("ApriDichiarante"),
                                  {QStringLiteral("SQL: ") + MascheraValoriSQL(sql)});
    }
    FSkipEventEditDich = false;
}

// A name several taxpayers share: the list shows just them, to pick one; empty when none was picked.
QString TSelezioneSQ::ScegliTraOmonimi(const QString& Nome, const QStringList& Codici) {
    TGrigliaSelezione griglia;
    griglia.SQL = SQLElencoDichiaranti(Codici);
    griglia.Caption = QStringLiteral("Più di un ") + PrgConf.SelDich.LabelCaption.toLower() +
                      QStringLiteral(" con il nome \"") + Nome + QStringLiteral("\": sceglierlo dall'elenco");
    griglia.CampoChiave = Key1;
    griglia.ValoreIniziale = Codici.front();
    griglia.MessaggioVuota =
        QStringLiteral("Nessun ") + PrgConf.SelDich.LabelCaption.toLower() + QStringLiteral(" trovato");
    griglia.IdResDidascalie = PrgConf.SelDich.IdRes;
    QString scelta;
    if (!ServiziEsterni().ViewDBGridFormBySQLDefWidth(griglia, scelta))
        return {};
    return scelta;
}

void TSelezioneSQ::SelezionaDaAnagraficaUnica() {
    if (!FVista->DichiaranteModificabile() || PrgConf.SelDich.DisabilitaListaCampi)
        return;
    FVista->Focus(TControlloSelezione::Dichiarante);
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
        FVista->Focus(TControlloSelezione::Dichiarante);
        return;
    }
    AggiornaLookupAnagraficaDichiarante();
    // A taxpayer chosen from the registry is created without a question.
    ValidaSceltaElenco(scelta, false);
    FSkipEventEditDich = false;
}

void TSelezioneSQ::ApriGruppo() {
    const QString tabella = GetNomeTabellaDaIdRes(PrgConf.SelGruppo.IdRes);
    if (PrgConf.SelDich.DisabilitaListaCampi || tabella.isEmpty())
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
    ImpostaGruppo(
        scelta,
        SQLGetValoreCampo(tabella, Key1, scelta, QStringLiteral("Cognome"), QString(), false).toString());
    ChiudiDichiarante();
    AzzeraDichiarante();
    ConvalidaGruppo(true);
}

void TSelezioneSQ::CreaCodiceFiscaleDichiarante() {
    if (!FVista->DichiaranteModificabile() || PrgConf.SelDich.DisabilitaListaCampi)
        return;
    FVista->Focus(TControlloSelezione::Dichiarante);
    QString codice;
    if (!ServiziEsterni().CreaCodFiscDaForm(codice) || codice.isEmpty())
        return;
    ImpostaTestoDich(codice);
    AggiornaLookupAnagraficaDichiarante();
    if (ConvalidaDichiarante(false, true) && !PrgConf.CurrDich.CodFiscEsteso.isEmpty())
        FVista->Focus(TControlloSelezione::Albero);
}

bool TSelezioneSQ::SelezionaRecente(const QString& Key1Recente) {
    FVista->Focus(TControlloSelezione::Dichiarante);
    ImpostaTestoDich(Key1Recente);
    return ConvalidaDichiarante(false, true);
}

void TSelezioneSQ::ApriDichiarantiRecenti() {
    // A return renamed or deleted by another workstation is not offered: picking it would start a
    // new, empty return under its old code.
    FRecenti.RimuoviScomparsi();
    QList<QStringList> righe;
    for (const TDichiaranteRecente& r : FRecenti.Ordinati())
        righe << QStringList{r.Key1, r.Cognome, r.Nome, FormatoDataOra(r.LastAccess)};
    TGrigliaSelezione griglia;
    griglia.Caption = PrgConf.SelDich.LabelCaption;
    griglia.CampoChiave = Key1;
    griglia.Campi = {Key1, QStringLiteral("cognome"), QStringLiteral("nome"), QStringLiteral("lastaccess")};
    griglia.Didascalie = {QStringLiteral("Codice fiscale"), QStringLiteral("Cognome"), QStringLiteral("Nome"),
                          QStringLiteral("Ultimo accesso")};
    griglia.ValoreIniziale = ConvDenomToCodFisc(TestoDich());
    griglia.MessaggioVuota =
        QStringLiteral("Nessun ") + PrgConf.SelDich.LabelCaption.toLower() + QStringLiteral(" trovato");
    QString scelta;
    if (ServiziEsterni().ViewDBGridFormDefWidth(griglia, righe, scelta) && !scelta.isEmpty())
        SelezionaRecente(scelta);
}

// ---------------------------------------------------------------------------------------------
// Verified return

void TSelezioneSQ::MostraStatoVerificata(const TStatoVerificata& Stato) {
    FVerificata = Stato;
    FVista->VerificataCambiata();
}

void TSelezioneSQ::LeggiStatoVerificata() {
    TStatoVerificata stato;
    if (!PrgConf.GestioneVerificata || PrgConf.CurrDich.CodFiscEsteso.isEmpty() ||
        !LeggiDichiarazioneVerificata(PrgConf.CurrDich.CodFiscEsteso, stato.Verificata, stato.Data,
                                      stato.Utente))
        return;
    MostraStatoVerificata(stato);
    Evento(MSG_DICHIARAZIONE_VERIFICATA, stato.Verificata ? 1 : 0);
}

namespace {

// Whether a check of the return found nothing against its verification (Trovati empty); otherwise
// says so and why: Illeggibile when what it checks could not be read, else Motivo, what it found and
// how to mend it.
bool NienteDaEccepire(const std::optional<QStringList>& Trovati, const QString& Illeggibile,
                      const QString& Motivo) {
    if (Trovati && Trovati->isEmpty())
        return true;
    QStringList righe{QStringLiteral("Impossibile eseguire l'operazione richiesta:")};
    if (!Trovati)
        righe << Illeggibile;
    else
        righe << Motivo << *Trovati << QStringLiteral("Eseguire il \"Ricalcolo\" della dichiarazione.");
    ViewMessaggio(righe, {}, mtInformation);
    return false;
}

// A return whose computation has not made all its sections is not verified: the supply and the
// F24 hand-over would lack what those sections carry (RX's balances).
bool QuadriCalcolatiPresenti(const QString& CodFisc) {
    return NienteDaEccepire(
        ServiziEsterni().QuadriNonCalcolati(CodFisc),
        QStringLiteral("In quanto non è stato possibile leggere i quadri della dichiarazione"),
        QStringLiteral("In quanto non sono stati calcolati i quadri:"));
}

// A return whose frontispiece boxes of the sections filled in deny or claim sections is not
// verified: its supply and its print would carry them so.
bool CaselleQuadriConcordi(const QString& CodFisc) {
    return NienteDaEccepire(
        ServiziEsterni().CaselleQuadriDiscordanti(CodFisc),
        QStringLiteral("In quanto non è stato possibile leggere il frontespizio della dichiarazione"),
        QStringLiteral(
            "In quanto le caselle dei quadri compilati del frontespizio non corrispondono ai quadri:"));
}

} // namespace

void TSelezioneSQ::CambiaStatoVerificata(bool Spuntata) {
    if (!PrgConf.GestioneVerificata || PrgConf.CurrDich.CodFiscEsteso.isEmpty())
        return;
    const QString codice = PrgConf.CurrDich.CodFiscEsteso;
    if (Spuntata) {
        bool rifiutata = false;
        if (EsistonoQuadriDaRicalcolare(codice)) {
            ViewMessaggio({QStringLiteral("Impossibile eseguire l'operazione richiesta:"),
                           QStringLiteral("In quanto esistono quadri da ricalcolare")},
                          {}, mtInformation);
            rifiutata = true;
        } else {
            rifiutata = !QuadriCalcolatiPresenti(codice) || !CaselleQuadriConcordi(codice) ||
                        !CheckQuadriDaRivedere();
        }
        if (rifiutata) {
            // The mark is not ticked after all.
            TStatoVerificata stato = FVerificata;
            stato.Verificata = false;
            MostraStatoVerificata(stato);
            return;
        }
    }
    TStatoVerificata stato;
    if (SetDichiarazioneVerificata(codice, Spuntata, true) &&
        LeggiDichiarazioneVerificata(codice, stato.Verificata, stato.Data, stato.Utente)) {
        MostraStatoVerificata(stato);
        Evento(MSG_DICHIARAZIONE_VERIFICATA, stato.Verificata ? 1 : 0);
        return;
    }
    // The mark was not written (said by the write): the box shows again what is stored.
    MostraStatoVerificata(FVerificata);
}

bool TSelezioneSQ::CheckQuadriDaRivedere() {
    try {
        const QString stato = ReadStatusSQ(PrgConf.CurrDich.CodFiscEsteso);
        if (stato.isEmpty())
            return false;
        const QStringList daRivedere = FVista->QuadriDaRivedere(stato);
        if (daRivedere.isEmpty())
            return true;
        const QStringList righe{
            QStringLiteral("Attenzione: sono presenti quadri con stato di compilazione \"Da rivedere\""),
            QString(), daRivedere.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"),
            QStringLiteral("Continuare con l'operazione")};
        return ViewQueryMessaggioRighe(righe, {}, mtConfirmation, {mbYes, mbNo}, mbNo) == mrYes;
    } catch (...) {
        SegnalaEccezione(QStringLiteral("CheckQuadriDaRivedere"));
        return false;
    }
}

// ---------------------------------------------------------------------------------------------
// Notes

void TSelezioneSQ::ImpostaAppunti(const QString& Testo) {
    if (Testo == FAppunti)
        return;
    FAppunti = Testo;
    FVista->AppuntiCambiati();
}

void TSelezioneSQ::CaricaAppunti() {
    if (PrgConf.CurrDich.CodFiscReale.isEmpty())
        return;
    FAppuntiSalvati = ::CaricaAppunti(PrgConf.CurrDich.CodFiscReale);
    ImpostaAppunti(FAppuntiSalvati);
}

void TSelezioneSQ::SalvaAppunti() {
    if (!PrgConf.CurrDich.CodFiscReale.isEmpty() && FAppunti != FAppuntiSalvati &&
        ::SalvaAppunti(PrgConf.CurrDich.CodFiscReale, FAppunti))
        FAppuntiSalvati = FAppunti;
}

void TSelezioneSQ::PulisciAppunti() {
    FAppuntiSalvati.clear();
    ImpostaAppunti({});
}

void TSelezioneSQ::ApriAppunti() {
    ImpostaAppunti(OpenNoteForm(FAppunti));
}

// =============================================================================================
// The panel

TPannelloSQ::TPannelloSQ(const TWidgetPannelloSQ& Widget, TSelezioneSQ::TInviaEvento InviaEvento,
                         QObject* Parent)
    : QObject(Parent), W(Widget), FSelezione(std::move(InviaEvento), this),
      FModelloLookup(new QStandardItemModel(this)), FFiltro(new QSortFilterProxyModel(this)) {
    NascondiPannello = [this] {
        if (W.PanelSQ)
            W.PanelSQ->hide();
    };
    MostraPannello = [this] {
        if (W.PanelSQ)
            W.PanelSQ->show();
    };
    FFiltro->setSourceModel(FModelloLookup);
    FFiltro->setFilterCaseSensitivity(Qt::CaseInsensitive);
    FFiltro->setFilterKeyColumn(1);
    FFiltro->setFilterRole(RuoloNomePiegato);
    // The selection starts from what the boxes already hold.
    FSelezione.ImpostaTestoDich(W.EditDich->currentText());
    if (W.EditGruppo)
        FSelezione.ImpostaGruppo(W.EditGruppo->currentText(), W.EditGruppo->toolTip());
    if (W.MemoAppunti)
        FSelezione.ImpostaAppunti(W.MemoAppunti->toPlainText());
    // What the user types reaches the selection at once; what the selection sets comes back
    // through TestiCambiati.
    connect(W.EditDich, &QComboBox::editTextChanged, this,
            [this](const QString& Testo) { FSelezione.ImpostaTestoDich(Testo); });
    // No inline completion: the box takes what is typed, the list filters by name.
    W.EditDich->setCompleter(nullptr);
    FTestoDich = W.EditDich->lineEdit();
    if (QLineEdit* edit = W.EditDich->lineEdit()) {
        edit->setValidator(new TValidatoreDichiarante(edit));
        edit->installEventFilter(this);
        connect(edit, &QLineEdit::textEdited, this, &TPannelloSQ::FiltraLookup);
        // A full box refuses the next character: say so. A character the box never takes is
        // refused by its validator without a word, as before.
        connect(edit, &QLineEdit::inputRejected, this, [this, edit] {
            if (edit->maxLength() > 0 && edit->text().size() >= edit->maxLength())
                FSelezione.TestoDichTroppoLungo(edit->maxLength());
        });
    }
    // The desktop delivers keys and the focus to the box itself, which hands them to its text field
    // without passing through that field's filter.
    W.EditDich->installEventFilter(this);
    if (W.EditGruppo) {
        connect(W.EditGruppo, &QComboBox::editTextChanged, this,
                [this](const QString& Testo) { FSelezione.ImpostaTestoGruppo(Testo); });
        if (QLineEdit* edit = W.EditGruppo->lineEdit()) {
            FTestoGruppo = edit;
            edit->installEventFilter(this);
        }
    }
    if (W.TreeListQuadri && W.ApriConDoppioClic)
        connect(W.TreeListQuadri, &QTreeWidget::itemDoubleClicked, this,
                [this](QTreeWidgetItem* Nodo) { ApriQuadroDaNodo(Nodo); });
    if (W.TreeListQuadri)
        W.TreeListQuadri->installEventFilter(this);
    if (W.CheckVerificata)
        connect(W.CheckVerificata, &QCheckBox::clicked, this, &TPannelloSQ::CheckVerificataClick);
    if (W.MemoAppunti) {
        connect(W.MemoAppunti, &QPlainTextEdit::textChanged, this,
                [this] { FSelezione.ImpostaAppunti(W.MemoAppunti->toPlainText()); });
        W.MemoAppunti->installEventFilter(this);
    }
}

void TPannelloSQ::TestiCambiati() {
    const TSelezioneSQ::TTesti& t = FSelezione.Testi();
    if (W.EditDich->currentText() != t.Dich) {
        W.EditDich->setEditText(t.Dich);
        // A text put in the box for the user is wholly replaced by what the user types next.
        if (QLineEdit* edit = W.EditDich->lineEdit())
            edit->selectAll();
    }
    if (W.EditGruppo) {
        if (W.EditGruppo->currentText() != t.Gruppo)
            W.EditGruppo->setEditText(t.Gruppo);
        W.EditGruppo->setToolTip(t.SuggerimentoGruppo);
    }
    if (W.LabelSottoDich)
        W.LabelSottoDich->setText(t.SottoDich);
    if (W.LabelHeader)
        W.LabelHeader->setText(t.Intestazione);
}

void TPannelloSQ::TestoDichFermo(const std::function<void()>& Azione) {
    // A box with no current row takes the first row that its drop-down gains, and shows that row's
    // code in place of what the user is typing: the box keeps its text, the cursor and the selection.
    QLineEdit* edit = W.EditDich->lineEdit();
    const QString testo = edit ? edit->text() : QString();
    const int cursore = edit ? edit->cursorPosition() : 0;
    const int inizioSelezione = edit ? edit->selectionStart() : -1;
    const int lunghezzaSelezione = edit ? int(edit->selectedText().size()) : 0;
    const QSignalBlocker b(W.EditDich);
    Azione();
    if (W.EditDich->model() == FFiltro && W.EditDich->currentIndex() != -1)
        W.EditDich->setCurrentIndex(-1);
    if (!edit || edit->text() == testo)
        return;
    const QSignalBlocker be(edit);
    edit->setText(testo);
    if (inizioSelezione >= 0 && lunghezzaSelezione > 0) {
        // The cursor at the end of the selection it was made from.
        if (cursore == inizioSelezione)
            edit->setSelection(inizioSelezione + lunghezzaSelezione, -lunghezzaSelezione);
        else
            edit->setSelection(inizioSelezione, lunghezzaSelezione);
    } else {
        edit->setCursorPosition(cursore);
    }
}

void TPannelloSQ::LookupCambiato() {
    // The rows are read again also while the user types in the box (a card saved, the start).
    TestoDichFermo([this] {
        FModelloLookup->clear();
        FModelloLookup->setHorizontalHeaderLabels(FSelezione.IntestazioniLookup());
        for (const TSelezioneSQ::TRigaLookup& r : FSelezione.RigheLookup()) {
            auto* nome = new QStandardItem(r.Denominazione);
            nome->setData(PiegaNome(r.Denominazione), RuoloNomePiegato);
            QList<QStandardItem*> celle{new QStandardItem(r.Key1), nome};
            for (const QString& v : r.Altri)
                celle << new QStandardItem(v);
            FModelloLookup->appendRow(celle);
        }
        // The drop-down is a grid over the lookup; the box shows and returns key1.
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
            // No column narrower than its title: the grid scrolls sideways instead.
            const int larghezze[] = {200, 300};
            for (int c = 0; c < FModelloLookup->columnCount(); ++c)
                griglia->setColumnWidth(c, qMax(c < 2 ? larghezze[c] : 100,
                                                griglia->horizontalHeader()->sectionSizeHint(c)));
            // The drop-down opens wide enough for all its columns, not as narrow as the box,
            // within the screen: a wider grid scrolls sideways there.
            int Larghezza = 2 * griglia->frameWidth() + griglia->verticalScrollBar()->sizeHint().width();
            if (!griglia->verticalHeader()->isHidden())
                Larghezza += griglia->verticalHeader()->sizeHint().width();
            for (int c = 0; c < FModelloLookup->columnCount(); ++c)
                Larghezza += griglia->columnWidth(c);
            if (const QScreen* Schermo = W.EditDich->screen())
                Larghezza = qMin(Larghezza, Schermo->availableGeometry().width());
            griglia->setMinimumWidth(Larghezza);
        }
        W.EditDich->setCurrentIndex(-1);
    });
}

void TPannelloSQ::VerificataCambiata() {
    const TStatoVerificata& v = FSelezione.Verificata();
    if (W.CheckVerificata) {
        const QSignalBlocker b(W.CheckVerificata);
        W.CheckVerificata->setChecked(v.Verificata);
    }
    if (W.LabelVerificata) {
        W.LabelVerificata->setText(v.Verificata ? QStringLiteral("Verificata il: ") + v.Data
                                                : QStringLiteral("Non verificata"));
        W.LabelVerificata->setProperty("immagine", v.Verificata ? imgVerificata : imgNonVerificata);
    }
    if (W.LabelVerificataDa)
        W.LabelVerificataDa->setText(v.Verificata ? QStringLiteral("da: ") + v.Utente : QString());
}

void TPannelloSQ::AppuntiCambiati() {
    if (W.MemoAppunti && W.MemoAppunti->toPlainText() != FSelezione.Appunti())
        W.MemoAppunti->setPlainText(FSelezione.Appunti());
}

void TPannelloSQ::AggiornaStatiQuadri() {
    if (W.TreeListQuadri)
        ::AggiornaInfoSQ(W.TreeListQuadri, W.Legenda, PrgConf.CurrDich.CodFiscEsteso);
}

QStringList TPannelloSQ::QuadriDaRivedere(const QString& Stato) const {
    QStringList daRivedere;
    if (!W.TreeListQuadri)
        return daRivedere;
    for (int g = 0; g < W.TreeListQuadri->topLevelItemCount(); ++g) {
        QTreeWidgetItem* gruppo = W.TreeListQuadri->topLevelItem(g);
        for (int i = 0; i < gruppo->childCount(); ++i) {
            const int idRes = IdResNodo(gruppo->child(i));
            if (idRes > 0 && idRes <= Stato.size() && Stato[idRes - 1] == QLatin1Char('R'))
                daRivedere << gruppo->child(i)->text(colDescrizione);
        }
    }
    return daRivedere;
}

void TPannelloSQ::ConPannelloNascosto(const std::function<void()>& Azione) {
    const QPointer<QWidget> focus = QApplication::focusWidget();
    NascondiPannello();
    Azione();
    MostraPannello();
    if (!QApplication::focusWidget() && focus && focus->isEnabled() && focus->isVisible())
        focus->setFocus();
    FocusSeLibero(TControlloSelezione::Dichiarante);
}

void TPannelloSQ::Focus(TControlloSelezione Controllo) {
    switch (Controllo) {
    case TControlloSelezione::Dichiarante:
        W.EditDich->setFocus();
        break;
    case TControlloSelezione::Gruppo:
        if (W.EditGruppo)
            W.EditGruppo->setFocus();
        break;
    case TControlloSelezione::Albero:
        if (!W.TreeListQuadri)
            break;
        W.TreeListQuadri->setFocus();
        if (!W.TreeListQuadri->currentItem() && W.TreeListQuadri->topLevelItemCount() > 0 &&
            W.TreeListQuadri->topLevelItem(0)->childCount() > 0)
            W.TreeListQuadri->setCurrentItem(W.TreeListQuadri->topLevelItem(0)->child(0));
        break;
    }
}

void TPannelloSQ::FocusSeLibero(TControlloSelezione Controllo) {
    if (!QApplication::focusWidget())
        Focus(Controllo);
}

std::function<void()> TPannelloSQ::RicordaFocus() {
    return [focus = QPointer<QWidget>(QApplication::focusWidget())] {
        if (!QApplication::focusWidget() && focus && focus->isEnabled() && focus->isVisible())
            focus->setFocus();
    };
}

// The box itself: the panel is only greyed while a mask is open, and what the mask saves (a name
// corrected in the registry card) must still reach the lookup and the name under the box.
bool TPannelloSQ::DichiaranteModificabile() const {
    return W.PanelSQ ? W.EditDich->isEnabledTo(W.PanelSQ) : W.EditDich->isEnabled();
}

void TPannelloSQ::FiltraLookup(const QString& Testo) {
    // The filter follows the keys: the rows it lets through never replace what is typed.
    TestoDichFermo([&] { FFiltro->setFilterFixedString(PiegaNome(Testo)); });
}

void TPannelloSQ::InitSelezioneGruppo() {
    if (!W.EditGruppo)
        return;
    FSelezione.ImpostaGruppo(PrgConf.SelGruppo.EditTextValue, {});
    W.EditGruppo->setEnabled(PrgConf.SelGruppo.Visibile);
    // Groups are chosen from their list, never typed.
    if (QLineEdit* edit = W.EditGruppo->lineEdit())
        edit->setReadOnly(PrgConf.SelGruppo.Visibile);
}

void TPannelloSQ::InitSelezioneDichiarante() {
    FSelezione.ImpostaTestoDich(PrgConf.SelDich.EditTextValue);
    if (QLineEdit* edit = W.EditDich->lineEdit()) {
        const int lunghezza = ReadIntegerRes(PrgConf.SelDich.IdRes, Key1, QStringLiteral("LenCampo"), 0);
        if (lunghezza > 0)
            edit->setMaxLength(lunghezza);
    }
}

// ---------------------------------------------------------------------------------------------
// Section tree

bool TPannelloSQ::CaricaAlberoQuadri() {
    return W.TreeListQuadri && ::CaricaAlberoQuadri(W.TreeListQuadri);
}

void TPannelloSQ::ApriQuadroDaNodo(QTreeWidgetItem* Nodo) {
    if (ValoreNodo(Nodo) != 0)
        FSelezione.ApriMaskForm(ValoreNodo(Nodo), IdResNodo(Nodo), {}, true, false);
}

void TPannelloSQ::ApriMaskFormByNodeElementi(QTreeWidgetItem* Nodo) {
    try {
        if (ValoreNodo(Nodo) == 0 || IdResNodo(Nodo) == 0)
            return;
        const TElencoElementi elenco =
            ElencoElementiNodo(IdResNodo(Nodo), FSelezione.ConvDenomToCodFisc(FSelezione.TestoDich()));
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
        FSelezione.ApriMaskForm(ValoreNodo(Nodo), IdResNodo(Nodo), {}, true, false);
    } catch (...) {
        SegnalaEccezione(QStringLiteral("ApriMaskFormByNodeElementi"));
    }
}

void TPannelloSQ::CheckVerificataClick() {
    if (!FSelezione.ConvalidaDichiarante(false, true)) {
        // Nothing to mark: the box goes back to the state it had.
        if (W.CheckVerificata) {
            const QSignalBlocker b(W.CheckVerificata);
            W.CheckVerificata->setChecked(!W.CheckVerificata->isChecked());
        }
        return;
    }
    FSelezione.CambiaStatoVerificata(W.CheckVerificata && W.CheckVerificata->isChecked());
}

// ---------------------------------------------------------------------------------------------
// Keys

bool TPannelloSQ::eventFilter(QObject* Oggetto, QEvent* Evento) {
    if (W.MemoAppunti && Oggetto == W.MemoAppunti) {
        if (Evento->type() == QEvent::FocusIn)
            FSelezione.CaricaAppunti();
        else if (Evento->type() == QEvent::FocusOut)
            FSelezione.SalvaAppunti();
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
            FSelezione.Recenti().AggiornaDichiarantiRecenti();
            FiltraLookup({});
        } else if (Evento->type() == QEvent::Hide) {
            FiltraLookup({});
            if (!FSelezione.TestoDich().isEmpty())
                QMetaObject::invokeMethod(
                    this,
                    [this] {
                        if (FSelezione.ConvalidaDichiarante(false, true) &&
                            !PrgConf.CurrDich.CodFiscEsteso.isEmpty())
                            Focus(TControlloSelezione::Albero);
                    },
                    Qt::QueuedConnection);
        }
        return false;
    }
    if (Oggetto == FTestoGruppo && Evento->type() == QEvent::KeyPress) {
        const int tasto = static_cast<QKeyEvent*>(Evento)->key();
        if (tasto == Qt::Key_Return || tasto == Qt::Key_Enter || tasto == Qt::Key_Down) {
            FSelezione.ConvalidaGruppo(true);
            return true;
        }
        if (tasto == Qt::Key_Delete) {
            FSelezione.ImpostaGruppo({}, {});
            return true;
        }
        return false;
    }
    if (Oggetto == W.EditDich || Oggetto == FTestoDich)
        return FiltroEditDich(Evento);
    return QObject::eventFilter(Oggetto, Evento);
}

bool TPannelloSQ::FiltroEditDich(QEvent* Evento) {
    switch (Evento->type()) {
    case QEvent::FocusIn:
        FPrimoClic = true;
        break;
    case QEvent::MouseButtonPress:
        // The first click into the box, whether it gave the box the focus or the box had it
        // already, selects its whole text as Tab does: the keys that follow replace the code it
        // holds instead of going into the middle of it. A second click places the cursor.
        FSelezionaAlRilascio = std::exchange(FPrimoClic, false);
        break;
    case QEvent::MouseButtonRelease:
        if (std::exchange(FSelezionaAlRilascio, false))
            if (QLineEdit* edit = W.EditDich->lineEdit(); edit && !edit->hasSelectedText())
                edit->selectAll();
        break;
    default:
        break;
    }
    if (Evento->type() == QEvent::FocusOut) {
        FSelezionaAlRilascio = false;
        // Leaving the box validates it while the panel shows; a failure keeps the focus in the
        // selection column rather than in the tree, the verified box or the notes. An empty box
        // has nothing to validate. Another window coming to the front (a wait, a question, a list,
        // another program) is no leaving: the box keeps its focus for when this window is back,
        // and validating then would start the same wait or question again.
        const Qt::FocusReason motivo = static_cast<QFocusEvent*>(Evento)->reason();
        if (motivo == Qt::ActiveWindowFocusReason || motivo == Qt::PopupFocusReason)
            return false;
        if (W.PanelSQ && W.PanelSQ->isVisible() && !FSelezione.SkipEventEditDich() &&
            !FSelezione.TestoDich().isEmpty()) {
            QWidget* verso = QApplication::focusWidget();
            const bool ok = FSelezione.ConvalidaDichiarante(verso == nullptr, true);
            if (!ok && verso &&
                (verso == W.TreeListQuadri || verso == W.CheckVerificata || verso == W.MemoAppunti))
                Focus(TControlloSelezione::Dichiarante);
        }
        return false;
    }
    if (Evento->type() != QEvent::KeyPress)
        return false;
    // Typing into the box is editing it: a click then places the cursor where the user aims.
    FPrimoClic = false;
    const auto* k = static_cast<QKeyEvent*>(Evento);
    if (k->modifiers() != Qt::NoModifier && k->modifiers() != Qt::KeypadModifier)
        return false;
    switch (k->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (FVistaLookup && FVistaLookup->isVisible()) {
            // With one row left by the filter, the box takes it.
            if (FFiltro->rowCount() == 1)
                FSelezione.ImpostaTestoDich(FFiltro->index(0, 0).data().toString());
            return false;
        }
        Focus(FSelezione.ConvalidaDichiarante(false, true) && !PrgConf.CurrDich.CodFiscEsteso.isEmpty()
                  ? TControlloSelezione::Albero
                  : TControlloSelezione::Dichiarante);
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
