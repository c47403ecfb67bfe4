#include "shell/LibStatoQuadri.h"

#include "database/dialetti/LibDBDialetto.h"
#include "database/sessione/LibDB.h"
#include "database/sessione/LibDBNomiCampi.h"
#include "database/lock/LibLockUtils.h"
#include "database/definizioni/LibResUtils.h"
#include "framework/LibEccezioni.h"
#include "framework/LibGlobals.h"
#include "framework/LibProgressForm.h"
#include "framework/LibUtils.h"
#include "framework/LibUtilsFile.h"
#include "framework/LibUtilsMessaggi.h"
#include "platform/Ambiente.h"
#include "shell/LibDichiarazioniVerificate.h"
#include "shell/LibServiziEsterni.h"

#include <QSet>

#include <algorithm>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <vector>

std::function<void(quint32 Msg, qint32 wParam, qint32 lParam)> NotificaMainForm;

namespace {

QString TestoTuttoVuoto() {
    return QString(LunghezzaStatoQuadri, QLatin1Char('V'));
}

// Puts c at the 1-based position; a position outside the text is an error of the caller's data,
// reported by the caller's handler rather than silently stretching the text.
void ImpostaPosizione(QString& Testo, int Posizione, QChar c) {
    if (Posizione < 1 || Posizione > Testo.size())
        throw std::out_of_range(QStringLiteral("Posizione %1 fuori dal testo di %2 caratteri")
                                    .arg(Posizione)
                                    .arg(Testo.size())
                                    .toStdString());
    Testo[Posizione - 1] = c;
}

QString CondizioneKey1(const QString& CodFisc) {
    return SQLWhere(SQLConfrontoStr(CampoKey1, 0, CodFisc));
}

QString SelectRigheDichiarante(const QString& NomeTabella, const QString& CodFisc) {
    return SQLSelect({QStringLiteral("*")}) + SQLFrom(NomeTabella) + CondizioneKey1(CodFisc);
}

// Texts of the columns of the taxpayer's first row, in one statement (empty texts without a row);
// nullopt when the query failed (already reported).
std::optional<QStringList> LeggiColonneDichiarante(const QString& NomeTabella, const QString& CodFisc,
                                                   const QStringList& Colonne, bool* Presente = nullptr) {
    const TQueryAperta q(EseguiQuery(SQLSelect(Colonne) + SQLFrom(NomeTabella) + CondizioneKey1(CodFisc)));
    if (!q)
        return std::nullopt;
    QStringList testi;
    if (Presente)
        *Presente = !q->IsEmpty();
    if (q->IsEmpty()) {
        testi.resize(Colonne.size());
        return testi;
    }
    q->First();
    for (const QString& c : Colonne)
        testi << q->FieldByName(c)->AsString();
    return testi;
}

std::optional<QString> LeggiColonnaDichiarante(const QString& NomeTabella, const QString& CodFisc,
                                               const QString& Colonna) {
    const auto testi = LeggiColonneDichiarante(NomeTabella, CodFisc, {Colonna});
    return testi ? std::optional<QString>(testi->front()) : std::nullopt;
}

// Number of the taxpayer's rows of the table; nullopt when the query failed.
std::optional<int> ContaRigheDichiarante(const QString& NomeTabella, const QString& CodFisc) {
    const TQueryAperta q(EseguiQuery(QStringLiteral("select count(*) as n ") + SQLFrom(NomeTabella) + CondizioneKey1(CodFisc)));
    if (!q)
        return std::nullopt;
    q->First();
    return q->Fields(0)->AsInteger();
}

// The state of each section from the taxpayer's rows in it, all sections in one statement: a
// status refresh touches many tables, and asking each for its rows and, apart, for those to be
// reviewed cost two round trips per section. The rows of every section are gathered first and
// counted by one grouping: the server then sets up one count for all, not one for each section,
// which cost it more than reading the rows, and each table's scan carries the row's state alone. A
// section without a table, or without rows, is empty. nullopt when the rows could not be read
// (already reported).
std::optional<QHash<int, QChar>> StatiQuadri(const QList<int>& Quadri, const QString& CodFisc) {
    QHash<int, QChar> Stati;
    QStringList Righe;
    const QString Condizione = CondizioneKey1(CodFisc);
    for (const int IdRes : Quadri) {
        Stati.insert(IdRes, QLatin1Char('V'));
        const QString Tabella = GetNomeTabellaDaIdRes(IdRes);
        if (!Tabella.isEmpty())
            Righe << QStringLiteral("select %1 as idres, ").arg(IdRes) + CampoNewStatus + u' ' + SQLFrom(Tabella) +
                         Condizione;
    }
    if (Righe.isEmpty())
        return Stati;
    const TQueryAperta q(EseguiQuery(QStringLiteral("select idres, count(*) as righe, sum(case when ") +
                                     CondizioneRigaDaRivedere() +
                                     QStringLiteral(" then 1 else 0 end) as darivedere from (") +
                                     Righe.join(QStringLiteral(" union all ")) +
                                     QStringLiteral(") righe group by idres")));
    if (!q)
        return std::nullopt;
    for (q->First(); !q->Eof(); q->Next())
        Stati.insert(q->Fields(0)->AsInteger(), StatoDaRighe(q->Fields(1)->AsInteger(), q->Fields(2)->AsInteger()));
    return Stati;
}

// Writes the named columns of the taxpayer's first row through a locked dataset; a code without a
// row gets nothing written. False when the row could not be read or written.
bool ScriviCampiRigaEsistente(const QString& NomeTabella, const QString& CodFisc, const QStringList& NomiCampi,
                              const QVariantList& Valori) {
    // A failure leaves no half-written row: closing the query drops the record being edited.
    const TQueryAperta q(EseguiQuery(SelectRigheDichiarante(NomeTabella, CodFisc), true));
    if (!q)
        return false;
    if (q->IsEmpty())
        return true;
    q->First();
    q->Edit();
    for (int i = 0; i < NomiCampi.size(); ++i)
        q->FieldByName(NomiCampi[i])->SetValue(Valori.value(i));
    q->Post();
    return true;
}

// The table's lock around one write, taken through the lock manager the locked datasets use. A
// caller that holds the lock for a whole run (an import) has it neither taken nor given back
// here: the lock manager keeps one entry per table, and giving it back would end the caller's
// hold in the middle of its run.
class TLockScrittura {
public:
    TLockScrittura(QString Tabella, bool GiaTenuto) : FTabella(std::move(Tabella)) {
        TGestoreLockTabelle* g = GiaTenuto ? nullptr : GestoreLockTabelle();
        FPreso = !g || g->StartLockNomeTabella(FTabella, {}, false);
        FDaRilasciare = g && FPreso;
    }
    ~TLockScrittura() {
        if (TGestoreLockTabelle* g = GestoreLockTabelle(); g && FDaRilasciare)
            g->EndLockNomeTabella(FTabella);
    }
    TLockScrittura(const TLockScrittura&) = delete;
    TLockScrittura& operator=(const TLockScrittura&) = delete;
    bool Preso() const { return FPreso; }

private:
    QString FTabella;
    bool FPreso = false, FDaRilasciare = false;
};

// Writes the named columns of the taxpayer's first row (the one the readers above read) under the
// table's lock: one update of that row by its key, and the row added only when the update finds
// none. The whole row is never read: every status refresh comes here, and the frontispiece row
// is wide. False when the lock was refused or a statement failed (reported); raises when the row
// kept changing under the write.
bool ScriviCampiDichiarante(const QString& NomeTabella, const QString& CodFisc, const QStringList& NomiCampi,
                            const QVariantList& Valori, bool LockTenuto) {
    const TLockScrittura Lock(NomeTabella, LockTenuto);
    if (!Lock.Preso())
        return false;
    QStringList Assegnazioni, Segnaposti{QStringLiteral("''")};
    for (const QString& Nome : NomiCampi) {
        Assegnazioni << Nome + QStringLiteral(" = ''");
        Segnaposti << QStringLiteral("''");
    }
    // A key may have several rows: only the first one is the taxpayer's, as for the readers.
    const QString IdRiga = UniDB->Dialetto()->EspressioneIdRiga();
    const QString Aggiorna = QStringLiteral("update ") + NomeTabella + QStringLiteral(" set ") +
                             Assegnazioni.join(QStringLiteral(", ")) + QStringLiteral(" where ") + IdRiga +
                             QStringLiteral(" = (select ") + IdRiga + QStringLiteral(" from ") + NomeTabella +
                             QStringLiteral(" where ") + CampoKey1 + QStringLiteral(" = '' limit 1)");
    const QString Aggiungi = QStringLiteral("insert into ") + NomeTabella + QStringLiteral(" (") + CampoKey1 +
                             QStringLiteral(", ") + NomiCampi.join(QStringLiteral(", ")) +
                             QStringLiteral(") values (") + Segnaposti.join(QStringLiteral(", ")) + u')';
    const QString Funzione = QStringLiteral("ScriviCampiDichiarante");
    // An update that finds no row adds one only when the key really has none: on PostgreSQL a row
    // another workstation rewrote between the two halves of the update is missed, and is then
    // updated once more instead of doubled.
    for (int Tentativo = 0; Tentativo < 2; ++Tentativo) {
        const int Scritte = UniDB->EseguiSQLValori(Aggiorna, Valori + QVariantList{CodFisc}, Funzione, true);
        if (Scritte != 0)
            return Scritte > 0;
        const std::optional<int> Righe = ContaRigheDichiarante(NomeTabella, CodFisc);
        if (!Righe)
            return false;
        if (*Righe == 0)
            return UniDB->EseguiSQLValori(Aggiungi, QVariantList{CodFisc} + Valori, Funzione, true) > 0;
    }
    throw EUniError(QStringLiteral("Record non trovato: modificato o eliminato da un altro utente (tabella ") +
                    NomeTabella + u')');
}

// Writes status texts of the frontispiece (Colonne and Testi pair up), with the time and user of
// the change, in one write of the row.
bool ScriviTestiStato(const QString& NomeFunzione, const QStringList& Colonne, const QString& CodFisc,
                      const QStringList& Testi, bool LockTenuto = false) {
    if (CodFisc.isEmpty())
        return true;
    try {
        const QString Tabella = GetNomeTabellaDaIdRes(IdResFrontespizio);
        if (Tabella.isEmpty())
            return false;
        QVariantList Valori(Testi.cbegin(), Testi.cend());
        Valori << UltimaModificaAdesso() << PrgConf.AppInfo.UserName;
        return ScriviCampiDichiarante(Tabella, CodFisc, Colonne + QStringList{CampoUltModDate, CampoUserName}, Valori,
                                      LockTenuto);
    } catch (...) {
        SegnalaEccezioneParametri(NomeFunzione, {QStringLiteral("CodFisc: ") + CodFisc});
        return false;
    }
}

// The section's state, or nullopt when its rows could not be read.
std::optional<QChar> StatoQuadro(int IdRes, const QString& CodFisc) {
    if (CodFisc.isEmpty())
        return QLatin1Char('V');
    const auto Stati = StatiQuadri({IdRes}, CodFisc);
    return Stati ? std::optional<QChar>(Stati->value(IdRes)) : std::nullopt;
}

QString TitoloQuadro(int IdRes) {
    return ReadStringRes(IdRes, QStringLiteral("globale"), QStringLiteral("Titolo"), {});
}

// Clears the first "R" of the current row's newstatus; the other letters stay.
void RimuoviFlagRigaCorrente(TDataSet& Righe) {
    TCampo* Campo = Righe.FieldByName(CampoNewStatus);
    QString Stato = Campo->AsString();
    const int p = Stato.indexOf(QLatin1Char('R'), 0, Qt::CaseInsensitive);
    if (p < 0)
        return;
    Stato.remove(p, 1);
    Righe.Edit();
    Campo->SetAsString(Stato);
    Righe.Post();
}

using TPassoRimozione = void (*)(TDataSet& Righe, const QString& Titolo, TProgressForm* Progress);

bool RimuoviFlagQuadro(const char* NomeFunzione, const QString& CodFisc, int IdRes, TProgressForm* Progress,
                       TPassoRimozione Passo) {
    QString Tabella;
    try {
        Tabella = GetNomeTabellaDaIdRes(IdRes);
        if (Tabella.isEmpty())
            return false;
        const TQueryAperta q(EseguiQuery(SelectRigheDichiarante(Tabella, CodFisc), true));
        if (!q)
            return false;
        SetProgressFormDescr(Progress, {}, 0);
        Passo(*q, TitoloQuadro(IdRes), Progress);
        return true;
    } catch (...) {
        SegnalaEccezioneParametri(QLatin1String(NomeFunzione),
                                  {QStringLiteral("NomeTabella: ") + Tabella,
                                   QStringLiteral("CodFisc: ") + CodFisc,
                                   QStringLiteral("IdRes: ") + QString::number(IdRes)});
        return false;
    }
}

} // namespace

QString StatoQuadriLetto(const QString& Testo) {
    return Testo.isEmpty() ? TestoTuttoVuoto() : Testo;
}

QString RelazioniQuadriLette(const QString& Testo) {
    const bool Valido = !Testo.isEmpty() && std::all_of(Testo.begin(), Testo.end(), [](QChar c) {
        return c == QLatin1Char('R') || c == QLatin1Char('V');
    });
    return Valido ? Testo : TestoTuttoVuoto();
}

QString UltimaModificaAdesso() {
    return Adesso().toString(QStringLiteral("yyyyMMddHHmm"));
}

QString CondizioneRigaDaRivedere() {
    return SQLLike(CampoNewStatus, 1, QStringLiteral("R"));
}

QChar StatoDaRighe(qint64 Righe, qint64 DaRivedere) {
    return QLatin1Char(DaRivedere > 0 ? 'R' : Righe > 0 ? 'C' : 'V');
}

void ApplicaStatoQuadro(QString& Stato, QString& Relazioni, int IdRes, QChar s, bool MantieniAnnoPrecedente) {
    const bool Vuoto = s == QLatin1Char('V');
    if (!(Vuoto && MantieniAnnoPrecedente && IdRes <= Stato.size() && Stato[IdRes - 1] == QLatin1Char('O')))
        ImpostaPosizione(Stato, IdRes, s);
    if (Vuoto)
        ImpostaPosizione(Relazioni, IdRes, QLatin1Char('V'));
}

namespace {

// The marks of a save (SegnaQuadriDaRivedere's list) applied to the texts read: an empty section is
// never pending.
void ApplicaMarche(const QString& Stato, QString& Relazioni, const QList<int>& Quadri) {
    // The texts may differ in length (a damaged or older row): only positions both hold count.
    const int Comuni = std::min(Relazioni.size(), Stato.size());
    for (int p = 0; p < Comuni; ++p)
        if (Stato[p] == QLatin1Char('V'))
            Relazioni[p] = QLatin1Char('V');
    for (const int d : Quadri) {
        const int k = std::abs(d);
        if (d == 0 || k > Comuni)
            continue;
        if (d < 0)
            Relazioni[k - 1] = QLatin1Char('V');
        else if (Stato[k - 1] != QLatin1Char('V'))
            Relazioni[k - 1] = QLatin1Char('R');
    }
}

} // namespace

QString ReadStatusSQ(const QString& CodFisc, const QString& NomeFileInf) {
    if (CodFisc.isEmpty())
        return {};
    try {
        const QString Tabella = GetNomeTabellaDaIdRes(IdResFrontespizio, 0, NomeFileInf);
        if (Tabella.isEmpty())
            return {};
        const auto Stato = LeggiColonnaDichiarante(Tabella, CodFisc, QLatin1String(CampoStatoSQ));
        if (!Stato)
            return {};
        return StatoQuadriLetto(*Stato);
    } catch (...) {
        SegnalaEccezioneParametri(
            QStringLiteral("ReadStatusSQ"),
            {QStringLiteral("CodFisc: ") + CodFisc, QStringLiteral("NomeFileInf: ") + NomeFileInf});
        return {};
    }
}

namespace {

// The status texts of one return as this session's open transaction last wrote them into the
// frontispiece row, with the session's count of its writes into that table then: while that
// transaction is open and the session has written nothing else into the table since, they are
// what the row holds, since a row a transaction wrote is written by no other until it ends, and
// are taken without reading the row again. One return's, the last written: the saves and the
// computations of a return follow one another.
struct TTestiScritti {
    const TUniConnection* Connessione;
    quint64 Transazione, Scritture;
    QString CodFisc;
    QStringList Testi;
};
std::optional<TTestiScritti> TestiScritti;

// The texts of the return as its open transaction wrote them; none where they must be read.
std::optional<QStringList> TestiStatoScritti(const QString& CodFisc, const QString& Tabella) {
    const TUniConnection* c = UniDB ? UniDB->Connessione() : nullptr;
    if (!TestiScritti || !c || TestiScritti->Connessione != c || TestiScritti->CodFisc != CodFisc ||
        !c->InTransaction() || TestiScritti->Transazione != c->NumeroTransazioni() ||
        TestiScritti->Scritture != c->ScrittureTabella(Tabella))
        return std::nullopt;
    return TestiScritti->Testi;
}

} // namespace

void NotaTestiStatoScritti(const QString& CodFisc, const QStringList& Testi) {
    TestiScritti.reset();
    const TUniConnection* c = UniDB ? UniDB->Connessione() : nullptr;
    if (!c || !c->InTransaction() || CodFisc.isEmpty() || Testi.size() != 2)
        return;
    const QString Tabella = GetNomeTabellaDaIdRes(IdResFrontespizio);
    if (!Tabella.isEmpty())
        TestiScritti = TTestiScritti{c, c->NumeroTransazioni(), c->ScrittureTabella(Tabella), CodFisc, Testi};
}

namespace {

// statosq and relazsq of the taxpayer as ReadStatusSQ and ReadRelazioniQuadri give them, read in
// one statement: both empty when the read failed. Letti, when given, receives the texts as stored
// (empty without the row), Presente whether the frontispiece has the row.
void LeggiStatoERelazioni(const QString& CodFisc, QString& Stato, QString& Relazioni, QStringList* Letti = nullptr,
                          bool* Presente = nullptr) {
    Stato.clear();
    Relazioni.clear();
    if (CodFisc.isEmpty())
        return;
    try {
        const QString Tabella = GetNomeTabellaDaIdRes(IdResFrontespizio);
        if (Tabella.isEmpty())
            return;
        std::optional<QStringList> Testi = TestiStatoScritti(CodFisc, Tabella);
        if (Testi && Presente)
            *Presente = true;
        if (!Testi)
            Testi = LeggiColonneDichiarante(Tabella, CodFisc, {QLatin1String(CampoStatoSQ), QLatin1String(CampoRelazSQ)},
                                            Presente);
        if (!Testi)
            return;
        if (Letti)
            *Letti = *Testi;
        Stato = StatoQuadriLetto(Testi->at(0));
        Relazioni = RelazioniQuadriLette(Testi->at(1));
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("LeggiStatoERelazioni"), {QStringLiteral("CodFisc: ") + CodFisc});
        Stato.clear();
        Relazioni.clear();
    }
}

} // namespace

namespace {

// Stores both texts and tells the main window.
bool ScriviStatoERelazioni(const QString& CodFisc, const QString& Stato, const QString& Relazioni,
                           bool LockTenuto = false) {
    if (!ScriviTestiStato(QStringLiteral("ScriviStatoERelazioni"), {QLatin1String(CampoStatoSQ), QLatin1String(CampoRelazSQ)},
                          CodFisc, {Stato, Relazioni}, LockTenuto))
        return false;
    NotaTestiStatoScritti(CodFisc, {Stato, Relazioni});
    if (NotificaMainForm)
        NotificaMainForm(MSG_AGGIORNA_STATO_QUADRI, WPARAM_AGGIORNA_STATO_QUADRI, 0);
    return true;
}

// An update of the state: texts that stay as Letti holds them (every close of a window that saved
// nothing) cost no write, nor the row's lock, so a database refusing the frontispiece is not asked,
// and its refusal not said, once more for nothing; the main window is told all the same.
bool AggiornaStatoERelazioni(const QString& CodFisc, const QStringList& Letti, const QString& Stato,
                             const QString& Relazioni, bool LockTenuto = false) {
    if (Letti != QStringList{Stato, Relazioni})
        return ScriviStatoERelazioni(CodFisc, Stato, Relazioni, LockTenuto);
    if (NotificaMainForm)
        NotificaMainForm(MSG_AGGIORNA_STATO_QUADRI, WPARAM_AGGIORNA_STATO_QUADRI, 0);
    return true;
}

} // namespace

QString ReadRelazioniQuadri(const QString& CodFisc) {
    QString Stato, Relazioni;
    LeggiStatoERelazioni(CodFisc, Stato, Relazioni);
    return Relazioni;
}

bool ScriviStatusSQ(const QString& CodFisc, const QString& Testo) {
    return ScriviTestiStato(QStringLiteral("ScriviStatusSQ"), {QLatin1String(CampoStatoSQ)}, CodFisc, {Testo});
}

bool ScriviRelazioniQuadri(const QString& CodFisc, const QString& Testo) {
    return ScriviTestiStato(QStringLiteral("ScriviRelazioniQuadri"), {QLatin1String(CampoRelazSQ)}, CodFisc,
                            {Testo});
}

QChar GetStatusCompilazione(int IdRes, const QString& CodFisc) {
    try {
        return StatoQuadro(IdRes, CodFisc).value_or(QLatin1Char('V'));
    } catch (...) {
        SegnalaEccezioneParametri(
            QStringLiteral("GetStatusCompilazione"),
            {QStringLiteral("IdRes: ") + QString::number(IdRes), QStringLiteral("CodFisc: ") + CodFisc});
        return QLatin1Char('V');
    }
}

namespace {

// The status update as a closing that could not save it names it.
QString SalvataggioStato(const QString& CodFisc) {
    return QStringLiteral("Stato di compilazione dei quadri della dichiarazione ") + CodFisc;
}

} // namespace

bool UpdateStatusSQ(int IdRes, const QString& CodFisc) {
    if (IdRes != 0)
        return UpdateStatusSQ(QList<int>{IdRes}, CodFisc);
    if (CodFisc.isEmpty())
        return true;
    const TSalvataggio salvataggio(SalvataggioStato(CodFisc));
    TProgressForm* Progress = nullptr;
    try {
        QString Stato, Relazioni;
        QStringList Letti;
        LeggiStatoERelazioni(CodFisc, Stato, Relazioni, &Letti);
        if (Stato.isEmpty() || Relazioni.isEmpty())
            return false;
        QList<int> Quadri;
        for (int Id = 3; Id <= 99; ++Id)
            if (EsisteIdRes(Id))
                Quadri << Id;
        // A section whose rows could not be read keeps its stored state: the update then fails
        // instead of storing "empty" for it.
        const auto Stati = StatiQuadri(Quadri, CodFisc);
        if (!Stati)
            return false;
        Progress = CreateProgressForm(QStringLiteral("Aggiornamento stato compilazione"));
        for (const int Id : std::as_const(Quadri)) {
            SetProgressFormDescr(Progress, QStringLiteral(" Quadro: ") + TitoloQuadro(Id), Id);
            ApplicaStatoQuadro(Stato, Relazioni, Id, Stati->value(Id), false);
        }
        FreeProgressForm(Progress);
        return AggiornaStatoERelazioni(CodFisc, Letti, Stato, Relazioni);
    } catch (...) {
        FreeProgressForm(Progress);
        SegnalaEccezione(QStringLiteral("UpdateStatusSQ"));
        return false;
    }
}

namespace {

// UpdateStatusSQ for several sections; with SoloFrontespizioFatto, nothing (true) for a return whose
// frontispiece row is not made, which is then not made either.
bool AggiornaStati(const QList<int>& Quadri, const QString& CodFisc, bool LockTenuto, bool SoloFrontespizioFatto) {
    if (CodFisc.isEmpty() || Quadri.isEmpty())
        return true;
    const TSalvataggio salvataggio(SalvataggioStato(CodFisc));
    try {
        QString Stato, Relazioni;
        QStringList Letti;
        bool Presente = false;
        LeggiStatoERelazioni(CodFisc, Stato, Relazioni, &Letti, &Presente);
        if (Stato.isEmpty() || Relazioni.isEmpty())
            return false;
        if (SoloFrontespizioFatto && !Presente)
            return true;
        QList<int> Sezioni;
        for (const int Id : Quadri) {
            if (!EsisteIdRes(Id))
                return false;
            if (!IsIdResDiSistema(Id))
                Sezioni << Id;
        }
        const auto Stati = StatiQuadri(Sezioni, CodFisc);
        if (!Stati)
            return false;
        for (const int Id : std::as_const(Sezioni))
            ApplicaStatoQuadro(Stato, Relazioni, Id, Stati->value(Id), true);
        return AggiornaStatoERelazioni(CodFisc, Letti, Stato, Relazioni, LockTenuto);
    } catch (...) {
        SegnalaEccezione(QStringLiteral("UpdateStatusSQ"));
        return false;
    }
}

} // namespace

bool UpdateStatusSQ(const QList<int>& Quadri, const QString& CodFisc, bool LockTenuto) {
    return AggiornaStati(Quadri, CodFisc, LockTenuto, false);
}

bool AggiornaStatiFrontespizioFatto(const QList<int>& Quadri, const QString& CodFisc) {
    return AggiornaStati(Quadri, CodFisc, false, true);
}

bool SegnaQuadriDaRivedere(const QString& CodFisc, const QList<int>& Quadri) {
    if (CodFisc.isEmpty())
        return true;
    QString Stato, Lette;
    QStringList Letti;
    LeggiStatoERelazioni(CodFisc, Stato, Lette, &Letti);
    if (Lette.isEmpty() || Stato.isEmpty())
        return false;
    QString Relazioni = Lette;
    ApplicaMarche(Stato, Relazioni, Quadri);
    // Marks that stay as they were cost no write, nor the row's lock: every save of a section
    // comes here, and most leave them unchanged.
    if (Relazioni == Lette)
        return true;
    if (!ScriviRelazioniQuadri(CodFisc, Relazioni))
        return false;
    NotaTestiStatoScritti(CodFisc, {Letti.value(0), Relazioni});
    return true;
}

bool AggiornaStatoSalvataggio(const QString& CodFisc, int IdRes, const QList<int>& Quadri, std::optional<QChar> Stato) {
    if (CodFisc.isEmpty())
        return true;
    const TSalvataggio salvataggio(SalvataggioStato(CodFisc));
    try {
        QString Stati, Relazioni;
        QStringList letti;
        bool presente = false;
        LeggiStatoERelazioni(CodFisc, Stati, Relazioni, &letti, &presente);
        // A return whose frontispiece is not made yet has no state to keep.
        if (!Stati.isEmpty() && !presente)
            return true;
        if (Stati.isEmpty() || Relazioni.isEmpty())
            return false;
        ApplicaMarche(Stati, Relazioni, Quadri);
        if (!IsIdResDiSistema(IdRes)) {
            if (!Stato) {
                const auto Letti = StatiQuadri({IdRes}, CodFisc);
                if (!Letti)
                    return false;
                Stato = Letti->value(IdRes);
            }
            ApplicaStatoQuadro(Stati, Relazioni, IdRes, *Stato, true);
        }
        // A save that leaves both as stored (most do) writes nothing, nor takes the row's lock.
        if (letti == QStringList{Stati, Relazioni})
            return true;
        return ScriviStatoERelazioni(CodFisc, Stati, Relazioni);
    } catch (...) {
        SegnalaEccezione(QStringLiteral("AggiornaStatoSalvataggio"));
        return false;
    }
}

bool EsistonoQuadriDaRicalcolare(const QString& CodFisc) {
    if (CodFisc.isEmpty())
        return true;
    return ReadRelazioniQuadri(CodFisc).contains(QLatin1Char('R'));
}

bool RimuoviFlagDaRivedereQuadroAdElementi(const QString& CodFisc, int IdRes, TProgressForm* Progress) {
    return RimuoviFlagQuadro("RimuoviFlagDaRivedereQuadroAdElementi", CodFisc, IdRes, Progress,
                             [](TDataSet& Righe, const QString& Titolo, TProgressForm* Progress) {
                                 const int n = Righe.RecordCount();
                                 Righe.First();
                                 for (int k = 1; k <= n && !Righe.Eof(); ++k) {
                                     SetProgressFormDescr(Progress, QStringLiteral("Quadro: ") + Titolo,
                                                          PercentualeSuTotale(n, k));
                                     RimuoviFlagRigaCorrente(Righe);
                                     Righe.Next();
                                 }
                             });
}

bool RimuoviFlagDaRivedereQuadroSingolo(const QString& CodFisc, int IdRes, TProgressForm* Progress) {
    return RimuoviFlagQuadro("RimuoviFlagDaRivedereQuadroSingolo", CodFisc, IdRes, Progress,
                             [](TDataSet& Righe, const QString& Titolo, TProgressForm* Progress) {
                                 if (!Righe.IsEmpty()) {
                                     Righe.First();
                                     RimuoviFlagRigaCorrente(Righe);
                                 }
                                 SetProgressFormDescr(Progress, QStringLiteral("Quadro: ") + Titolo, 100);
                             });
}

bool RimuoviFlagDaRivedere(const QString& CodFisc, int IdRes, TProgressForm* Progress) {
    if (CodFisc.isEmpty())
        return true;
    if (IsIdResDiSistema(IdRes))
        return false;
    const bool Rimossi = IsQuadroAdElementi(IdRes)
                             ? RimuoviFlagDaRivedereQuadroAdElementi(CodFisc, IdRes, Progress)
                             : RimuoviFlagDaRivedereQuadroSingolo(CodFisc, IdRes, Progress);
    return Rimossi && UpdateStatusSQ(IdRes, CodFisc);
}

void RimuoviFlagDaRivedereTutti(const QString& CodFisc) {
    if (CodFisc.isEmpty())
        return;
    TProgressForm* Progress = CreateProgressForm(QStringLiteral("Rimozione dello stato \"da rivedere\" in corso"));
    for (int Id = 3; Id <= 99; ++Id)
        if (EsisteIdRes(Id))
            RimuoviFlagDaRivedere(CodFisc, Id, Progress);
    FreeProgressForm(Progress);
}

namespace {

// The marks a TVerificheLette read: the returns it answers for, and the verified ones among them.
struct TMarcheLette {
    QSet<QString> Chiavi, Verificate;
};
std::optional<TMarcheLette> MarcheLette;

QString ChiaveMarca(const QString& CodFisc) {
    return CodFisc.trimmed().toUpper();
}

} // namespace

TVerificheLette::TVerificheLette(const QStringList& Chiavi) {
    if (MarcheLette)
        return;
    QStringList verificate;
    try {
        const QString tabella = GetNomeTabellaDaIdRes(PrgConf.SelDich.IdRes);
        if (tabella.isEmpty())
            return;
        verificate = DichiarazioniVerificateNellaTabella(tabella);
    } catch (...) {
        // Each return's mark is read on its own, and its failure said there.
        return;
    }
    Attiva(Chiavi, verificate);
}

TVerificheLette::TVerificheLette(const QStringList& Chiavi, const QStringList& Verificate) {
    if (!MarcheLette)
        Attiva(Chiavi, Verificate);
}

void TVerificheLette::Attiva(const QStringList& Chiavi, const QStringList& Verificate) {
    TMarcheLette marche;
    for (const QString& c : Chiavi)
        marche.Chiavi.insert(ChiaveMarca(c));
    for (const QString& c : Verificate)
        marche.Verificate.insert(ChiaveMarca(c));
    MarcheLette = std::move(marche);
    FAttiva = true;
}

TVerificheLette::~TVerificheLette() {
    if (FAttiva)
        MarcheLette.reset();
}

bool IsDichiarazioneVerificata(const QString& CodFisc) {
    if (MarcheLette && MarcheLette->Chiavi.contains(ChiaveMarca(CodFisc)))
        return MarcheLette->Verificate.contains(ChiaveMarca(CodFisc));
    bool Verificata = false;
    QString Data, Utente;
    return LeggiDichiarazioneVerificata(CodFisc, Verificata, Data, Utente) && Verificata;
}

bool LeggiDichiarazioneVerificata(const QString& CodFisc, bool& Verificata, QString& Data, QString& Utente) {
    Verificata = false;
    Data.clear();
    Utente.clear();
    if (CodFisc.isEmpty())
        return false;
    try {
        const QString Tabella = GetNomeTabellaDaIdRes(PrgConf.SelDich.IdRes);
        if (Tabella.isEmpty())
            return false;
        // The mark's three columns only: the frontispiece row is wide, and every recalculation
        // asks.
        const TQueryAperta q(EseguiQuery(SQLSelect({QLatin1String(CampoKey20), CampoKey21, CampoKey22}) +
                                             SQLFrom(Tabella) + CondizioneKey1(CodFisc),
                                         false, {}, false));
        if (!q || q->IsEmpty())
            return false;
        q->First();
        Verificata = q->FieldByName(QLatin1String(CampoKey20))->AsString() == QLatin1String("X");
        Data = q->FieldByName(CampoKey21)->AsString();
        Utente = q->FieldByName(CampoKey22)->AsString();
        return true;
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("LeggiDichiarazioneVerificata"),
                                  {QStringLiteral("CodFisc: ") + CodFisc});
        return false;
    }
}

namespace {

// A return is verified signed, whichever way marks it: its supply would go out without the
// signatures. The computation of its frontispiece signs it; said otherwise.
bool FirmataPerLaVerifica(const QString& CodFisc) {
    const std::optional<QStringList> Mancanti = ServiziEsterni().FirmeMancanti(CodFisc);
    if (Mancanti && Mancanti->isEmpty())
        return true;
    QStringList Righe{QStringLiteral("Impossibile eseguire l'operazione richiesta:")};
    if (!Mancanti)
        Righe << QStringLiteral("In quanto non è stato possibile leggere le firme del frontespizio");
    else
        Righe << QStringLiteral("In quanto la dichiarazione non è firmata: manca la firma ") +
                     Mancanti->join(QStringLiteral(" e la firma "))
              << QStringLiteral("Eseguire il \"Ricalcolo\" della dichiarazione, che compila le firme, oppure "
                                "indicarle nel frontespizio.");
    ViewMessaggio(Righe, {}, mtInformation);
    return false;
}

} // namespace

bool SetDichiarazioneVerificata(const QString& CodFisc, bool Verificata, bool Registra) {
    if (Verificata && !FirmataPerLaVerifica(CodFisc))
        return false;
    if (MarcheLette)
        MarcheLette->Chiavi.remove(ChiaveMarca(CodFisc));
    QString Tabella;
    try {
        Tabella = GetNomeTabellaDaIdRes(PrgConf.SelDich.IdRes);
        if (Tabella.isEmpty() || CodFisc.isEmpty())
            return false;
        const TQueryAperta q(EseguiQuery(SelectRigheDichiarante(Tabella, CodFisc), true));
        if (!q)
            return false;
        // Without a row there is nothing to mark: that is not a success.
        const bool Trovato = !q->IsEmpty();
        if (Trovato) {
            q->First();
            q->Edit();
            q->FieldByName(QLatin1String(CampoKey20))
                ->SetAsString(Verificata ? QStringLiteral("X") : QString());
            if (Registra) {
                q->FieldByName(CampoKey21)->SetAsString(Verificata ? FormatoDataOra(Adesso()) : QString());
                q->FieldByName(CampoKey22)->SetAsString(Verificata ? PrgConf.AppInfo.UserName : QString());
            }
            q->Post();
        }
        return Trovato;
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("SetDichiarazioneVerificata"),
                                  {QStringLiteral("Nome tabella: ") + Tabella});
        return false;
    }
}

bool CancellaDichiarante(const QString& CodFisc) {
    if (CodFisc.isEmpty() || !EsisteSessioneDB())
        return false;
    if (!StartLock(CodFisc, ltKey, QStringLiteral("Cancellazione dichiarante in corso (") + CodFisc + u')',
                   true))
        return false;
    bool Cancellati = false;
    try {
        const QString Tabella =
            EsisteIdRes(PrgConf.SelDich.IdRes) ? GetNomeTabellaDaIdRes(PrgConf.SelDich.IdRes) : QString();
        if (!Tabella.isEmpty()) {
            // Success means rows were deleted: a failed statement, or a taxpayer that was not
            // there, is reported to the caller as nothing done.
            int Righe = 0;
            Cancellati =
                UniDB->EseguiSQL(
                    PreparaTestoSQL(QStringLiteral("delete ") + SQLFrom(Tabella) + CondizioneKey1(CodFisc)),
                    {Tabella}, Righe, {}, QStringLiteral("CancellaDichiarante"), true) &&
                Righe > 0;
        }
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("CancellaDichiarante"),
                                  {QStringLiteral("CodFisc: ") + CodFisc});
        Cancellati = false;
    }
    EndLock(CodFisc, ltKey);
    return Cancellati;
}

std::optional<int> RigheDichiarante(const QString& CodFisc, int IdRes) {
    try {
        const QString Tabella = GetNomeTabellaDaIdRes(IdRes);
        if (Tabella.isEmpty())
            return 0;
        return ContaRigheDichiarante(Tabella, CodFisc);
    } catch (...) {
        SegnalaEccezioneParametri(
            QStringLiteral("EsisteDichiarante"),
            {QStringLiteral("CodFisc: ") + CodFisc, QStringLiteral("IdRes: ") + QString::number(IdRes)});
        return std::nullopt;
    }
}

bool ColonnaDiDati(const QString& Colonna) {
    static const QLatin1String NonDiDati[] = {CampoKey1, CampoKey2, CampoNewStatus, CampoUltModDate, CampoUserName};
    return std::none_of(std::begin(NonDiDati), std::end(NonDiDati), [&](QLatin1String c) {
        return Colonna.compare(c, Qt::CaseInsensitive) == 0;
    });
}

bool ValoreConDati(const QString& Testo) {
    const QString t = Testo.trimmed();
    if (t.isEmpty())
        return false;
    // Either engine's text of a decimal ("0.00", "0,00000"); a code such as "A1" is data.
    bool Numero = false;
    const double v = QString(t).replace(u',', u'.').toDouble(&Numero);
    return !Numero || v != 0;
}

std::optional<bool> QuadroConDati(const QString& CodFisc, int IdRes) {
    QString Tabella;
    try {
        Tabella = GetNomeTabellaDaIdRes(IdRes);
        if (Tabella.isEmpty())
            return false;
        const TQueryAperta q(EseguiQuery(SelectRigheDichiarante(Tabella, CodFisc)));
        if (!q)
            return std::nullopt;
        std::vector<int> Dati;
        for (int i = 0; i < q->FieldCount(); ++i)
            if (ColonnaDiDati(q->Fields(i)->FieldName()))
                Dati.push_back(i);
        for (q->First(); !q->Eof(); q->Next())
            for (const int i : Dati)
                if (ValoreConDati(q->Fields(i)->AsString()))
                    return true;
        return false;
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("QuadroConDati"),
                                  {QStringLiteral("CodFisc: ") + CodFisc, QStringLiteral("IdRes: ") + QString::number(IdRes),
                                   QStringLiteral("NomeTabella: ") + Tabella});
        return std::nullopt;
    }
}

bool EsisteDichiarante(const QString& CodFisc, int IdRes) {
    return RigheDichiarante(CodFisc, IdRes).value_or(0) > 0;
}

bool SetValoriAnagraficaUnica(const QString& CodFisc, const QStringList& NomiCampi,
                              const QVariantList& Valori) {
    // Mode 2: a central registry without definition raises to the caller.
    const QString Tabella = GetNomeTabellaDaIdRes(0, 2);
    if (Tabella.isEmpty() || CodFisc.isEmpty() || NomiCampi.size() != Valori.size())
        return false;
    try {
        // A card is made in the registry, never by a field that names a code: a code without
        // one gets nothing written.
        return ScriviCampiRigaEsistente(Tabella, CodFisc, NomiCampi, Valori);
    } catch (...) {
        SegnalaEccezioneParametri(
            QStringLiteral("SetValoriAnagraficaUnica"),
            {QStringLiteral("Nome tabella: ") + Tabella, QStringLiteral("CodFisc: ") + CodFisc});
        return false;
    }
}

