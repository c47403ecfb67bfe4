#include "taxpayers/LibBatchFormElaborazione.h"

#include "database/definizioni/LibResUtils.h"
#include "database/lock/LibLockUtils.h"
#include "database/sessione/LibDB.h"
#include "database/sessione/LibDBNomiCampi.h"
#include "framework/LibEccezioni.h"
#include "framework/LibMsgMemoForm.h"
#include "framework/LibUtils.h"
#include "shell/LibServiziEsterni.h"
#include "shell/LibStatoQuadri.h"

#include <QRegularExpression>

namespace {

const QString NessunoElaborato = QStringLiteral("Nessun identificativo elaborato");

// Reads or writes another row and puts the table back on the row it stood on: the grid paints
// while a step runs on the current row.
class TSuRiga {
public:
    TSuRiga(TDataSet& Tabella, int Riga) : FTabella(Tabella), FRecNo(Tabella.RecNo()) {
        Tabella.SetRecNo(Riga + 1);
    }
    ~TSuRiga() {
        if (FRecNo > 0)
            FTabella.SetRecNo(FRecNo);
    }
    TSuRiga(const TSuRiga&) = delete;
    TSuRiga& operator=(const TSuRiga&) = delete;

private:
    TDataSet& FTabella;
    int FRecNo;
};

// The columns of the rows in the order they are kept: the first (the key), then the taxpayer's
// surname and name where the rows have them, then the others as the table has them.
QList<int> OrdineColonne(const QList<TDefCampo>& Colonne) {
    QList<int> Ordine;
    if (Colonne.isEmpty())
        return Ordine;
    Ordine << 0;
    for (const QString& Nome : {PrgConf.CurrDich.NomeCampoCognome, PrgConf.CurrDich.NomeCampoNome})
        for (int i = 1; i < Colonne.size(); ++i)
            if (!Nome.isEmpty() && !Ordine.contains(i) && Colonne[i].Nome.compare(Nome, Qt::CaseInsensitive) == 0)
                Ordine << i;
    for (int i = 1; i < Colonne.size(); ++i)
        if (!Ordine.contains(i))
            Ordine << i;
    return Ordine;
}

// The rows in memory with the tick column after their own columns, every tick clear; with
// NomiDopoChiave the surname and name columns come right after the key.
std::unique_ptr<TVirtualTable> RigheInMemoria(TDataSet& Righe, bool NomiDopoChiave) {
    auto V = std::make_unique<TVirtualTable>();
    const QList<TDefCampo> Definite = Righe.DefinizioniCampi();
    QList<int> Ordine = NomiDopoChiave ? OrdineColonne(Definite) : QList<int>();
    if (!NomiDopoChiave)
        for (int i = 0; i < Definite.size(); ++i)
            Ordine << i;
    QList<TDefCampo> Colonne;
    for (const int i : Ordine)
        Colonne << Definite[i];
    const int n = int(Colonne.size());
    Colonne << TDefCampo{QLatin1String(TElaborazioneBatch::CampoSelezione), tdBooleano};
    V->CreaColonne(Colonne);
    V->SetSolaLettura(false);
    for (Righe.First(); !Righe.Eof(); Righe.Next()) {
        V->Append();
        for (int i = 0; i < n; ++i)
            V->ImpostaValoreCorrente(i, Righe.Fields(Ordine[i])->Value());
        V->ImpostaValoreCorrente(n, false);
        V->Post();
    }
    V->First();
    return V;
}

void ControllaNome(const QString& Nome) {
    if (!NomeIdentificatoreValido(Nome))
        RaiseEccezione(QStringLiteral("Nome non valido: ") + Nome);
}

} // namespace

TElaborazioneBatch::TElaborazioneBatch(TParametriBatch Parametri, QObject* Parent)
    : QObject(Parent), FParametri(std::move(Parametri)) {
    FParametri.NomeColonna = FParametri.NomeColonna.mid(0, NumeroMassimoColonne);
    FParamsEvent.Data = FParametri.Data;
}

TElaborazioneBatch::~TElaborazioneBatch() = default;

QString TElaborazioneBatch::Tabella() const {
    return ModalitaDichiaranti() ? GetNomeTabellaDaIdRes(PrgConf.SelDich.IdRes) : FParametri.NomeTabella;
}

// ---------------------------------------------------------------------------------------------
// Rows and columns

int TElaborazioneBatch::NumeroRighe() const {
    return FTV ? FTV->RecordCount() : 0;
}

int TElaborazioneBatch::NumeroCampi() const {
    return FTV ? qMin(FIndiceSelezione, NumeroMassimoColonne) : 0;
}

// A column without a caption of the caller's is captioned by the description its table's
// definition gives it; only a column no definition describes shows its own name.
QStringList TElaborazioneBatch::Didascalie() const {
    int IdRes = ModalitaDichiaranti() ? PrgConf.SelDich.IdRes : GetIdResDaNomeTabella(Tabella());
    // A selection of returns copied into a work table has no definition of its own: its columns
    // are those of the returns' table.
    if (IdRes < 0 && FParametri.Key1IsCodFisc)
        IdRes = PrgConf.SelDich.IdRes;
    QStringList r;
    for (int i = 0; i < NumeroCampi(); ++i) {
        const QString Nome = FTV->Fields(i)->FieldName();
        // A caption that only repeats the column's name is no title.
        const QString d = FParametri.NomeColonna.value(i).trimmed();
        r << (d.isEmpty() || d.compare(Nome, Qt::CaseInsensitive) == 0 ? TitoloDefinitoColonna(IdRes, Nome)
                                                                        : d.left(1).toUpper() + d.mid(1));
    }
    return r;
}

QString TElaborazioneBatch::Testo(int Riga, int Campo) const {
    if (!FTV || Riga < 0 || Riga >= FTV->RecordCount() || Campo < 0 || Campo >= NumeroCampi())
        return {};
    TSuRiga Su(*FTV, Riga);
    return FTV->Fields(Campo)->AsString();
}

QString TElaborazioneBatch::CampoChiave() const {
    if (ModalitaDichiaranti())
        return QString(CampoKey1);
    return FTV && FTV->FieldCount() > 1 ? FTV->Fields(0)->FieldName() : FParametri.NomeCampo;
}

QStringList TElaborazioneBatch::CampiDichiaranti() const {
    QStringList r{QString(CampoKey1)};
    for (const QString& c :
         {FParametri.NomeCampo, PrgConf.CurrDich.NomeCampoCognome, PrgConf.CurrDich.NomeCampoNome})
        if (!c.isEmpty() && !r.contains(c, Qt::CaseInsensitive))
            r << c;
    return r;
}

// ---------------------------------------------------------------------------------------------
// Limits and the statement

QString TElaborazioneBatch::MascheraLimiti() const {
    return FParametri.TipoCampoInteger ? QStringLiteral("[0-9]*") : QStringLiteral("[a-zA-Z0-9]*");
}

bool TElaborazioneBatch::LimiteValido(const QString& Testo) const {
    const QRegularExpression Maschera(QRegularExpression::anchoredPattern(MascheraLimiti()));
    return Maschera.match(Testo).hasMatch();
}

bool TElaborazioneBatch::ImpostaLimite(QString& Limite, bool& Modificato, const QString& Testo) {
    if (FInElaborazione || !LimiteValido(Testo))
        return false;
    Limite = Testo;
    Modificato = true;
    return true;
}

bool TElaborazioneBatch::ImpostaDa(const QString& Testo) {
    return ImpostaLimite(FDa, DaModificato, Testo);
}

bool TElaborazioneBatch::ImpostaA(const QString& Testo) {
    return ImpostaLimite(FA, AModificato, Testo);
}

QString TElaborazioneBatch::Confronto(int Operatore, const QString& Limite) const {
    const QString& Campo = FParametri.NomeCampo;
    if (!FParametri.TipoCampoInteger)
        return SQLConfrontoStr(Campo, Operatore, Limite);
    // A number is written from its value, never from the text: an empty limit leaves that side
    // of the range open.
    if (Limite.isEmpty())
        return {};
    bool Ok = false;
    const qint64 Valore = Limite.toLongLong(&Ok);
    if (!Ok)
        RaiseEccezione(QStringLiteral("Limite non numerico: ") + Limite);
    return SQLConfrontoInt(Campo, Operatore, Valore);
}

QString TElaborazioneBatch::CondizioneIntervallo(bool ConA) const {
    QStringList Parti{Confronto(5, FDa)};
    if (ConA)
        Parti << Confronto(4, FA);
    Parti.removeAll(QString());
    return Parti.join(QStringLiteral("and "));
}

QString TElaborazioneBatch::SelectRighe(const QString& Condizione) const {
    const QString Tabella = this->Tabella();
    ControllaNome(Tabella);
    ControllaNome(FParametri.NomeCampo);
    QStringList Campi;
    if (ModalitaDichiaranti()) {
        Campi = CampiDichiaranti();
        for (const QString& c : Campi)
            ControllaNome(c);
    }
    return SQLSelect(Campi) + SQLFrom(Tabella) + (Condizione.isEmpty() ? QString() : SQLWhere(Condizione)) +
           SQLOrderBy({FParametri.NomeCampo});
}

bool TElaborazioneBatch::Minore(const QString& Primo, const QString& Secondo) const {
    if (FParametri.TipoCampoInteger)
        return Primo.toLongLong() < Secondo.toLongLong();
    return Primo.compare(Secondo, Qt::CaseInsensitive) < 0;
}

// ---------------------------------------------------------------------------------------------
// Loading and ticks

void TElaborazioneBatch::AssegnaMinMax() {
    if (FInElaborazione)
        return;
    const QString Tabella = this->Tabella();
    ControllaNome(Tabella);
    ControllaNome(FParametri.NomeCampo);
    const TQueryAperta q(
        EseguiQuery(QStringLiteral("select min(%1), max(%1) ").arg(FParametri.NomeCampo) + SQLFrom(Tabella)));
    if (!q)
        RaiseEccezione({}, QStringLiteral("AssegnaMinMax"));
    q->First();
    FDa = q->Fields(0)->AsString();
    FA = q->Fields(1)->AsString();
    Q_EMIT LimitiCambiati();
    CreateBatchQuery(false);
    DaModificato = false;
    AModificato = false;
}

bool TElaborazioneBatch::CreateBatchQuery(bool SelezionaTutti) {
    if (FInElaborazione)
        return false;
    try {
        std::unique_ptr<TVirtualTable> Nuova;
        {
            const TQueryAperta q(EseguiQuery(SelectRighe(CondizioneIntervallo(true))));
            if (!q)
                return false;
            // The callers' captions go by position: their columns stay where the table has them.
            Nuova = RigheInMemoria(*q, FParametri.NomeColonna.isEmpty());
        }
        // The rows loaded before live until the grid is bound to the new ones.
        std::swap(FTV, Nuova);
        FIndiceSelezione = FTV->FieldCount() - 1;
        if (SelezionaTutti)
            for (int r = 0; r < FTV->RecordCount(); ++r)
                ScriviSpunta(r, true);
        FTV->First();
        Q_EMIT RigheCaricate();
        return true;
    } catch (...) {
        SegnalaEccezione(QStringLiteral("CreateBatchQuery"));
        return false;
    }
}

bool TElaborazioneBatch::Spuntata(int Riga) const {
    if (!FTV || Riga < 0 || Riga >= FTV->RecordCount())
        return false;
    TSuRiga Su(*FTV, Riga);
    return FTV->Fields(FIndiceSelezione)->Value().toBool();
}

void TElaborazioneBatch::ScriviSpunta(int Riga, bool Valore) {
    TSuRiga Su(*FTV, Riga);
    FTV->Edit();
    FTV->Fields(FIndiceSelezione)->SetValue(Valore);
    FTV->Post();
}

void TElaborazioneBatch::ImpostaSpunta(int Riga, bool Valore) {
    if (FInElaborazione || !FTV || Riga < 0 || Riga >= FTV->RecordCount())
        return;
    ScriviSpunta(Riga, Valore);
    Q_EMIT SpunteCambiate();
}

void TElaborazioneBatch::SelDeselTutti(bool Seleziona) {
    if (FInElaborazione || !FTV)
        return;
    try {
        for (int r = 0; r < FTV->RecordCount(); ++r)
            ScriviSpunta(r, Seleziona);
    } catch (...) {
        SegnalaEccezione(QStringLiteral("SelDeselTutti"));
    }
    Q_EMIT SpunteCambiate();
}

int TElaborazioneBatch::NumeroSpuntate() const {
    int n = 0;
    for (int r = 0; r < NumeroRighe(); ++r)
        n += Spuntata(r);
    return n;
}

// ---------------------------------------------------------------------------------------------
// Options

void TElaborazioneBatch::ImpostaEntratel(bool Valore) {
    PrgConf.ProtocolloEntratel.StampaProtocollo = Valore;
}

void TElaborazioneBatch::ImpostaDefinitiva(bool Valore) {
    PrgConf.Definitiva.Valore = Valore;
}

bool TElaborazioneBatch::TestoArchiviazione(const QString& TestoPrincipale) {
    return TestoPrincipale.contains(QLatin1String("rch"));
}

void TElaborazioneBatch::ImpostaOpzioniIniziali(const QString& TestoPrincipale) {
    Principale = TestoArchiviazione(TestoPrincipale);
    Documentale = false;
    ImpostaEntratel(false);
    ImpostaDefinitiva(true);
}

// ---------------------------------------------------------------------------------------------
// Pick lists

bool TElaborazioneBatch::Scegli(const QString& Caption, const QString& Condizione, const QString& Iniziale,
                                QString& Scelta) {
    TGrigliaSelezione g;
    g.SQL = SelectRighe(Condizione);
    g.Caption = Caption;
    g.CampoChiave = CampoChiave();
    g.ValoreIniziale = Iniziale;
    return ServiziEsterni().ViewDBGridFormBySQLDefWidth(g, Scelta);
}

bool TElaborazioneBatch::ScegliLimite(bool Inizio) {
    if (FInElaborazione)
        return false;
    QString& Limite = Inizio ? FDa : FA;
    QString& Altro = Inizio ? FA : FDa;
    try {
        if (Minore(FA, FDa)) {
            Altro = Limite;
            Q_EMIT LimitiCambiati();
        }
        // "Da:" lists its range (all of it without "A:"), "A:" every key from "Da:" on.
        const QString Condizione = !Inizio        ? CondizioneIntervallo(false)
                                   : FA.isEmpty() ? QString()
                                                  : CondizioneIntervallo(true);
        QString Scelta;
        if (!Scegli(Inizio ? QStringLiteral("Selezione:") : QStringLiteral("Selezione"), Condizione, Limite,
                    Scelta))
            return false;
        Limite = Scelta;
        if (Minore(FA, FDa))
            Altro = Limite;
        Q_EMIT LimitiCambiati();
        CreateBatchQuery(true);
        (Inizio ? DaModificato : AModificato) = false;
        return true;
    } catch (...) {
        SegnalaEccezione(Inizio ? QStringLiteral("EditStartButtonClick")
                                : QStringLiteral("EditEndButtonClick"));
        return false;
    }
}

bool TElaborazioneBatch::ScegliDa() {
    return ScegliLimite(true);
}

bool TElaborazioneBatch::ScegliA() {
    return ScegliLimite(false);
}

// ---------------------------------------------------------------------------------------------
// The run

void TElaborazioneBatch::ImpostaInElaborazione(bool Valore) {
    FInElaborazione = Valore;
    Q_EMIT InElaborazioneCambiato(Valore);
}

int TElaborazioneBatch::CallBatchEvent(const QString& Key, bool Checked, bool DocuWare) {
    try {
        if (FParametri.BatchEvent)
            return FParametri.BatchEvent(Key, Checked, DocuWare);
        FParamsEvent.Key = Key;
        FParamsEvent.Checked = Checked;
        FParamsEvent.DocuWare = DocuWare;
        FParamsEvent.DataSet = FTV.get();
        return FParametri.BatchEventParams(FParamsEvent);
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("CallBatchEvent"), {QStringLiteral("Key: ") + Key});
        return -1;
    }
}

bool TElaborazioneBatch::ElaboraRiga(int Riga) {
    FTV->SetRecNo(Riga + 1);
    const QString Chiave = FTV->Fields(0)->AsString();
    TPrgConfCurrDich& c = PrgConf.CurrDich;
    c.CodFiscEsteso = Chiave;
    c.CodFiscReale = FParametri.Key1IsCodFisc ? EstraiCodFiscReale(Chiave) : Chiave;
    if (ModalitaDichiaranti()) {
        const auto Testo = [&](const QString& Campo) {
            const TCampo* f = Campo.isEmpty() ? nullptr : FTV->FindField(Campo);
            return f ? f->AsString() : QString();
        };
        c.Cognome = Testo(c.NomeCampoCognome);
        c.Nome = Testo(c.NomeCampoNome);
    }
    FRigaCorrente = DescrizioneRiga();
    Q_EMIT RigaInElaborazione(Riga + 1, Chiave);
    FTV->SetRecNo(Riga + 1);

    int Risultato = 0;
    const QString Lock = ChiaveLock(Riga);
    if (FParametri.EnableLock)
        PrendiBloccoLock(Riga);
    // The lock manager names keys in upper case.
    if (!FParametri.EnableLock || FLockBlocco.contains(Lock.toUpper())) {
        Risultato = CallBatchEvent(Chiave, Principale, Documentale);
    } else if (StartLock(Lock, ltKey, FParametri.Caption, true)) {
        // A key the block could not take (in use elsewhere when it was taken) waits here, in the
        // lock window, like any other.
        Risultato = CallBatchEvent(Chiave, Principale, Documentale);
        EndLock(Lock, ltKey);
    } else {
        // In use elsewhere: not processed, and said at the end rather than dropped in silence.
        FChiaviEscluse << Chiave;
        return true;
    }
    if (Risultato == -1)
        return false;
    ++FElaborati;
    return true;
}

QString TElaborazioneBatch::ChiaveLock(int Riga) const {
    TSuRiga Su(*FTV, Riga);
    const QString Chiave = FTV->Fields(0)->AsString();
    // Workstations lock a taxpayer by the real code: a further return of the same person
    // ("…_2") is guarded by the same lock as the first.
    return FParametri.Key1IsCodFisc ? EstraiCodFiscReale(Chiave) : Chiave;
}

// One key lock per row would cost four round trips to the lock store for each return: a block of
// rows takes its keys, and lets the previous block's go, in one hold of the lock list. Keys are
// thus held from their block's start to the next block's, never while another workstation holds
// them: one in use when its block starts is left to the row's own lock, as before.
void TElaborazioneBatch::PrendiBloccoLock(int Riga) {
    if (Riga <= FFineBloccoLock)
        return;
    QStringList Chiavi;
    int Spuntate = 0;
    int r = Riga;
    for (; r < FTV->RecordCount() && Spuntate < RighePerBloccoLock; ++r)
        if (Spuntata(r)) {
            ++Spuntate;
            if (const QString k = ChiaveLock(r).toUpper(); !k.isEmpty() && !Chiavi.contains(k))
                Chiavi << k;
        }
    FFineBloccoLock = r - 1;
    QStringList Rilascia, Prendi;
    for (const QString& k : FLockBlocco)
        if (!Chiavi.contains(k))
            Rilascia << k;
    for (const QString& k : Chiavi)
        if (!FLockBlocco.contains(k))
            Prendi << k;
    const std::optional<QStringList> Presi = ScambiaLockChiavi(Rilascia, Prendi, FParametri.Caption);
    if (!Presi) {
        // Each row then takes its own lock, where a failure is reported.
        RilasciaBloccoLock();
        FFineBloccoLock = r - 1;
        return;
    }
    QStringList Tenute;
    for (const QString& k : FLockBlocco)
        if (Chiavi.contains(k))
            Tenute << k;
    FLockBlocco = Tenute + *Presi;
}

void TElaborazioneBatch::RilasciaBloccoLock() {
    FFineBloccoLock = -1;
    if (FLockBlocco.isEmpty())
        return;
    if (!ScambiaLockChiavi(FLockBlocco, {}, FParametri.Caption))
        for (const QString& k : std::as_const(FLockBlocco))
            EndLock(k, ltKey);
    FLockBlocco.clear();
}

TElaborazioneBatch::TEsito TElaborazioneBatch::Elabora() {
    if (FInElaborazione || !FTV || FTV->IsEmpty() || NumeroCampi() == 0)
        return esNessunaRiga;
    FElaborati = 0;
    FChiaviEscluse.clear();
    FAvvisi.clear();
    TEsito Esito = esOk;
    const TPrgConfCurrDich Salvato = PrgConf.CurrDich;
    ImpostaInElaborazione(true);
    {
        // Nobody need stay at the keyboard for a run over many returns: what the steps say is
        // listed at its end.
        const TRaccoltaAvvisi Raccolta([this] { return FRigaCorrente; });
        try {
            const int n = FTV->RecordCount();
            for (int r = 0; r < n; ++r) {
                if (FInterrompiElabora) {
                    Esito = esAnnullato;
                    break;
                }
                if (Spuntata(r) && !ElaboraRiga(r)) {
                    Esito = esAnnullato;
                    break;
                }
            }
        } catch (...) {
            SegnalaEccezioneParametri(QStringLiteral("BtnElaboraClick"), {});
            Esito = esAnnullato;
        }
        try {
            RilasciaBloccoLock();
        } catch (...) {
            SegnalaEccezioneParametri(QStringLiteral("BtnElaboraClick"), {});
            Esito = esAnnullato;
        }
        FAvvisi = Raccolta.Avvisi();
    }
    FRigaCorrente.clear();
    PrgConf.CurrDich = Salvato;
    ImpostaInElaborazione(false);
    // A run that processed nothing and already said why in its closing messages adds no bare box.
    const bool Avvisi = MostraAvvisi();
    const bool Escluse = SegnalaEscluse();
    if (FElaborati > 0)
        return Esito;
    if (!Avvisi && !Escluse)
        ViewMessaggioStr(NessunoElaborato, {}, mtInformation);
    return esNessunoElaborato;
}

QString TElaborazioneBatch::DescrizioneRiga() const {
    QStringList Parti{FTV->Fields(0)->AsString()};
    for (const QString& Campo : {PrgConf.CurrDich.NomeCampoCognome, PrgConf.CurrDich.NomeCampoNome})
        if (const TCampo* f = Campo.isEmpty() ? nullptr : FTV->FindField(Campo))
            Parti << f->AsString().trimmed();
    Parti.removeAll(QString());
    return Parti.size() > 1 ? Parti.first() + QStringLiteral(" - ") + QStringList(Parti.mid(1)).join(u' ')
                            : Parti.value(0);
}

bool TElaborazioneBatch::MostraAvvisi() const {
    if (FAvvisi.isEmpty())
        return false;
    // Each row once, in the order of the run, with each of its messages once (a step may say the
    // same for every page it prints).
    QList<std::pair<QString, QStringList>> Righe;
    for (const TAvvisoRaccolto& a : FAvvisi) {
        auto r = std::find_if(Righe.begin(), Righe.end(), [&](const auto& g) { return g.first == a.Contesto; });
        if (r == Righe.end())
            r = Righe.insert(Righe.end(), {a.Contesto, {}});
        const QString Testo = a.Richiesta.Testo.trimmed();
        if (!r->second.contains(Testo))
            r->second << Testo;
    }
    QStringList Testo{QStringLiteral("Identificativi elaborati: %1, con segnalazioni: %2").arg(FElaborati).arg(Righe.size())};
    for (const auto& [Riga, Messaggi] : std::as_const(Righe)) {
        Testo << QString() << (Riga.isEmpty() ? QStringLiteral("Elaborazione") : Riga);
        for (const QString& m : Messaggi)
            for (const QString& l : m.split(QRegularExpression(QStringLiteral("\\r?\\n"))))
                Testo << (l.isEmpty() ? l : QStringLiteral("    ") + l);
    }
    ViewMsgMemo(Testo, QStringLiteral("Segnalazioni dell'elaborazione"));
    return true;
}

bool TElaborazioneBatch::SegnalaEscluse() const {
    if (FChiaviEscluse.isEmpty())
        return false;
    QStringList Testo{QStringLiteral("Identificativi non elaborati perché in uso:")};
    if (FElaborati == 0)
        Testo.prepend(NessunoElaborato);
    ViewMessaggio(Testo + FChiaviEscluse, {}, mtWarning);
    return true;
}

bool TElaborazioneBatch::ChiediInterruzione() {
    if (!FInElaborazione)
        return false;
    if (ViewQueryMessaggio(QStringLiteral("Ripredere l'esecuzione?"), PrgConf.AppInfo.Titolo, mtWarning,
                           {mbYes, mbNo}, mbYes,
                           {QStringLiteral("Riprendi"), QStringLiteral("Fine")}) != mrNo)
        return false;
    FInterrompiElabora = true;
    return true;
}
