#include "taxpayers/LibStatoCompilazione.h"

#include "database/definizioni/LibResUtils.h"
#include "database/dialetti/LibDBDialetto.h"
#include "database/sessione/LibDB.h"
#include "database/sessione/LibDBNomiCampi.h"
#include "framework/LibEccezioni.h"
#include "framework/LibGlobals.h"
#include "framework/LibWaitForm.h"
#include "shell/LibStatoQuadri.h"

#include <QCoreApplication>
#include <QHash>
#include <functional>
#include <optional>
#include <stdexcept>

namespace {

// The sections that have a position in the status text.
constexpr int PrimoQuadro = 3;
constexpr int UltimoQuadro = 99;
// The central registry as a section of the return.
constexpr int IdResAnagraficaUnicaStato = 99;
// The model code whose frontispiece has no registry section.
const QString SiglaSenzaAnagrafica = QStringLiteral("FDF");
// How often a rebuild writes its progress.
constexpr int PassoAvanzamento = 50;
// The taxpayers whose texts one transaction writes: the database is free again between two
// batches, so other workstations wait for one batch at most.
constexpr int DichiarantiPerTransazione = 1000;
// The taxpayers whose texts one statement writes (see ScriviLotto).
constexpr int RighePerIstruzione = 50;

TWaitForm* FAttesa = nullptr;

// Called with each taxpayer's key, its number i and the total n, in the frontispiece's order;
// false stops the rebuild once the current batch is stored.
using TAvanzamento = std::function<bool(const QString& Chiave, int i, int n)>;

// A taxpayer's frontispiece row, the texts as stored.
struct TRigaFrontespizio {
    QString Chiave, Stato, Relazioni;
};

// The frontispiece's rows that have a key, in the query's order; nullopt when they cannot be
// read (reported).
std::optional<QList<TRigaFrontespizio>> RigheFrontespizio(const QString& Frontespizio) {
    const TQueryAperta q(EseguiQuery(SQLSelect({CampoKey1, QLatin1String(CampoStatoSQ), QLatin1String(CampoRelazSQ)}) +
                                     SQLFrom(Frontespizio)));
    if (!q)
        return std::nullopt;
    QList<TRigaFrontespizio> Righe;
    Righe.reserve(q->RecordCount());
    // A null text is kept as an empty one: it is compared as such when the row is written.
    const auto Testo = [&q](int Colonna) {
        const QString t = q->Fields(Colonna)->AsString();
        return t.isNull() ? QStringLiteral("") : t;
    };
    for (q->First(); !q->Eof(); q->Next())
        if (QString Chiave = q->Fields(0)->AsString(); !Chiave.isEmpty())
            Righe.append({std::move(Chiave), Testo(1), Testo(2)});
    return Righe;
}

// A key as both engines compare keys: without regard to case.
QString ChiaveConfronto(const QString& Chiave) {
    return Chiave.toCaseFolded();
}

// The state of the section for every key that has rows in it (ChiaveConfronto), from one query
// over the whole table; nullopt when its rows cannot be read (reported).
std::optional<QHash<QString, QChar>> StatiSezione(const QString& Tabella) {
    const TQueryAperta q(EseguiQuery(
        SQLSelect({CampoKey1, QStringLiteral("count(*)"),
                   QStringLiteral("sum(case when ") + CondizioneRigaDaRivedere() +
                       QStringLiteral(" then 1 else 0 end)")}) +
        SQLFrom(Tabella) + QStringLiteral("group by ") + CampoKey1));
    if (!q)
        return std::nullopt;
    QHash<QString, QPair<qint64, qint64>> Righe;
    for (q->First(); !q->Eof(); q->Next()) {
        auto& r = Righe[ChiaveConfronto(q->Fields(0)->AsString())];
        r.first += q->Fields(1)->AsInteger();
        r.second += q->Fields(2)->AsInteger();
    }
    QHash<QString, QChar> Stati;
    Stati.reserve(Righe.size());
    for (auto it = Righe.cbegin(); it != Righe.cend(); ++it)
        Stati.insert(it.key(), StatoDaRighe(it->first, it->second));
    return Stati;
}

// Whether the taxpayer's stored texts can take state s at position IdRes; with the new texts.
bool NuoviTesti(const TRigaFrontespizio& Riga, int IdRes, QChar s, QString& Stato, QString& Relazioni) {
    Stato = StatoQuadriLetto(Riga.Stato);
    Relazioni = RelazioniQuadriLette(Riga.Relazioni);
    try {
        ApplicaStatoQuadro(Stato, Relazioni, IdRes, s, true);
        return true;
    } catch (const std::out_of_range&) {
        return false;
    }
}

// The new texts of up to RighePerIstruzione taxpayers in one statement, each row written only
// while it still holds what was read. The keys whose texts cannot take the state are added to
// DaRifare, and so are all those of the statement when another workstation changed any of its rows
// meanwhile. False when the statement failed (reported); it then wrote nothing.
bool ScriviTesti(const QString& Frontespizio, int IdRes, const QHash<QString, QChar>& Stati,
                 const QList<TRigaFrontespizio>& Righe, qsizetype Da, qsizetype A, QStringList& DaRifare) {
    QVariantList Valori{UltimaModificaAdesso(), PrgConf.AppInfo.UserName};
    QStringList Chiavi;
    QString Stato, Relazioni;
    for (qsizetype k = Da; k < A; ++k) {
        const TRigaFrontespizio& r = Righe[k];
        if (!NuoviTesti(r, IdRes, Stati.value(ChiaveConfronto(r.Chiave), QLatin1Char('V')), Stato, Relazioni)) {
            DaRifare << r.Chiave;
            continue;
        }
        Valori << r.Chiave << Stato << Relazioni << r.Stato << r.Relazioni;
        Chiavi << r.Chiave;
    }
    const int n = int(Chiavi.size());
    if (n == 0)
        return true;
    // The empty texts that a null one is read as, compared with the texts as read.
    const QString Vuoto = QStringLiteral("");
    Valori << Vuoto << Vuoto;
    // The values as a table of the statement (both engines name its columns column1, column2, ...):
    // key, new statosq, new relazsq, statosq and relazsq as read.
    QStringList Tupla;
    Tupla.reserve(n);
    for (int k = 0; k < n; ++k)
        Tupla << QStringLiteral("('', '', '', '', '')");
    const QString Update =
        QStringLiteral("update %1 set %2 = v.column2, %3 = v.column3, %4 = '', %5 = '' from (values %6) as v "
                       "where %1.%7 = v.column1 and coalesce(%1.%2, '') = v.column4 and "
                       "coalesce(%1.%3, '') = v.column5")
            .arg(Frontespizio, QLatin1String(CampoStatoSQ), QLatin1String(CampoRelazSQ), CampoUltModDate,
                 CampoUserName, Tupla.join(QStringLiteral(", ")), CampoKey1);
    const int Scritte = UniDB->EseguiSQLValori(Update, Valori, QStringLiteral("UpdateStatusSQ"), true);
    if (Scritte < 0)
        return false;
    if (Scritte < n)
        DaRifare << Chiavi;
    return true;
}

// One batch of taxpayers in one transaction, RighePerIstruzione to a statement: few enough that a
// statement's values stay small (the memory of a large one goes back to the system and is asked for
// again by the next), many enough that a server is asked once for many rows. False when a statement
// failed (reported): the whole batch is then undone.
bool ScriviLotto(const QString& Frontespizio, int IdRes, const QHash<QString, QChar>& Stati,
                 const QList<TRigaFrontespizio>& Righe, qsizetype Da, qsizetype A, QStringList& DaRifare) {
    QStringList Rifare;
    const bool Ok = UniDB->InTransazione([&] {
        for (qsizetype k = Da; k < A; k += RighePerIstruzione)
            if (!ScriviTesti(Frontespizio, IdRes, Stati, Righe, k, qMin(A, k + RighePerIstruzione), Rifare))
                return false;
        return true;
    });
    if (Ok)
        DaRifare << Rifare;
    return Ok;
}

// Every taxpayer's state of a section that has no row at all, in one statement: "V" at its
// position in both texts, the previous year's "O" kept. Rows whose texts are too short for the
// position are left to the caller.
bool SvuotaStatoSezione(const QString& Frontespizio, int IdRes) {
    const QString TuttoVuoto = StatoQuadriLetto({});
    const QString Lunghezza = UniDB->Dialetto()->FunzioneLunghezza();
    // The texts compared character by character as the program reads them: replace() and a
    // plain text ignore no case on either engine.
    const QString Carattere = QStringLiteral("cast(substr(%1, %2, 1) as varchar)")
                                  .arg(QLatin1String(CampoStatoSQ))
                                  .arg(IdRes);
    const QString RelazioniValide =
        QStringLiteral("(coalesce(%1, \"\") <> \"\" and replace(replace(cast(%1 as varchar), \"R\", \"\"), "
                       "\"V\", \"\") = \"\")")
            .arg(QLatin1String(CampoRelazSQ));
    const auto Posizione = [&](const char* Colonna, const QString& Nuovo) {
        return QStringLiteral("substr(%1, 1, %2) || %3 || substr(%1, %4)")
            .arg(QLatin1String(Colonna))
            .arg(IdRes - 1)
            .arg(Nuovo)
            .arg(IdRes + 1);
    };
    const QString SQL =
        QStringLiteral("update ") + Frontespizio + QStringLiteral(" set ") + QLatin1String(CampoStatoSQ) +
        QStringLiteral(" = case when coalesce(%1, \"\") = \"\" then %2 else %3 end, ")
            .arg(QLatin1String(CampoStatoSQ), Letterale(TuttoVuoto),
                 Posizione(CampoStatoSQ, QStringLiteral("case when replace(") + Carattere +
                                             QStringLiteral(", \"O\", \"\") = \"\" then \"O\" else \"V\" end"))) +
        QLatin1String(CampoRelazSQ) +
        QStringLiteral(" = case when %1 then %2 else %3 end, ")
            .arg(RelazioniValide, Posizione(CampoRelazSQ, QStringLiteral("\"V\"")), Letterale(TuttoVuoto)) +
        CampoUltModDate + QStringLiteral(" = ") + Letterale(UltimaModificaAdesso()) + QStringLiteral(", ") +
        CampoUserName + QStringLiteral(" = ") + Letterale(PrgConf.AppInfo.UserName) + QStringLiteral(" where ") +
        CampoKey1 + QStringLiteral(" <> \"\" and (coalesce(%1, \"\") = \"\" or %2(%1) >= %3) and (not %4 or %2(%5) >= %3)")
            .arg(QLatin1String(CampoStatoSQ), Lunghezza)
            .arg(IdRes)
            .arg(RelazioniValide, QLatin1String(CampoRelazSQ));
    return EseguiSQL(SQL);
}

// The state of section IdRes (3 to 99, its table existing) for every taxpayer of the frontispiece,
// as UpdateStatusSQ(IdRes, key) computes it for one: the section read in one query, the texts
// written in transactions of DichiarantiPerTransazione taxpayers by statements prepared once that
// carry RighePerIstruzione taxpayers each, a section without rows in one statement. A taxpayer whose texts cannot take the state, or whose
// row another workstation changed meanwhile, goes through UpdateStatusSQ (which reports it). The
// main window is told once. False when the section or the frontispiece cannot be read, a batch
// could not be written (reported and undone) or any taxpayer's state could not be stored;
// Interrotto when Avanzamento stopped it.
bool AggiornaStatoSezione(int IdRes, const TAvanzamento& Avanzamento, bool& Interrotto) {
    Interrotto = false;
    const QString Frontespizio = GetNomeTabellaDaIdRes(IdResFrontespizio);
    const QString Tabella = GetNomeTabellaDaIdRes(IdRes);
    if (Frontespizio.isEmpty() || Tabella.isEmpty())
        return false;
    const auto Stati = StatiSezione(Tabella);
    if (!Stati)
        return false;
    const auto Righe = RigheFrontespizio(Frontespizio);
    if (!Righe)
        return false;
    const qsizetype n = Righe->size();
    bool Ok = true;
    QStringList DaRifare;
    if (Stati->isEmpty()) {
        Ok = SvuotaStatoSezione(Frontespizio, IdRes);
        QString Stato, Relazioni;
        for (const TRigaFrontespizio& r : *Righe)
            if (Ok && !NuoviTesti(r, IdRes, QLatin1Char('V'), Stato, Relazioni))
                DaRifare << r.Chiave;
        if (Avanzamento && n > 0)
            Interrotto = !Avanzamento(Righe->last().Chiave, int(n), int(n));
    } else {
        for (qsizetype Da = 0; Da < n && Ok && !Interrotto; Da += DichiarantiPerTransazione) {
            const qsizetype A = qMin(n, Da + DichiarantiPerTransazione);
            for (qsizetype k = Da; k < A && Avanzamento; ++k)
                if (!Avanzamento((*Righe)[k].Chiave, int(k + 1), int(n)))
                    Interrotto = true;
            Ok = ScriviLotto(Frontespizio, IdRes, *Stati, *Righe, Da, A, DaRifare);
        }
    }
    for (const QString& Chiave : std::as_const(DaRifare))
        Ok &= UpdateStatusSQ(IdRes, Chiave);
    if (NotificaMainForm)
        NotificaMainForm(MSG_AGGIORNA_STATO_QUADRI, WPARAM_AGGIORNA_STATO_QUADRI, 0);
    return Ok;
}

QString StatoReimpostato(const QString& Stato, const QList<int>& Posizioni) {
    QString r = Stato;
    for (QChar& c : r)
        c = c == u'O' || c == u'V' ? u'V' : u'O';
    for (int p : Posizioni)
        if (p >= 4 && p <= UltimoQuadro && p <= r.size())
            r[p - 1] = u'V';
    return r;
}

bool TabellaEsistente(const QString& Tabella) {
    return !Tabella.isEmpty() && UniDB && UniDB->EsisteTabella(Tabella, false);
}

} // namespace

bool ReimpostaStatoCompilazione(int IdRes, const QList<int>& Posizioni) {
    if (IdRes != IdResFrontespizio)
        return false;
    try {
        const TTabellaAperta t(
            LockTabella(GetNomeTabellaDaIdRes(IdResFrontespizio), {}, true, true, true, true));
        if (!t)
            return false;
        // One transaction: a second run after a failure half way would turn the rows already
        // rewritten from "O" into "V" and lose their previous-year marks.
        return UniDB->InTransazione([&] {
            TCampo* Stato = t->FieldByName(QLatin1String(CampoStatoSQ));
            for (t->First(); !t->Eof(); t->Next()) {
                const QString Vecchio = Stato->AsString();
                const QString Nuovo = StatoReimpostato(Vecchio, Posizioni);
                if (Nuovo == Vecchio)
                    continue;
                t->Edit();
                Stato->SetAsString(Nuovo);
                t->Post();
            }
            return true;
        });
    } catch (...) {
        SegnalaEccezioneParametri({}, {});
        return false;
    }
}

bool RicostuisciStatusCompletoByIdFile(int IdRes) {
    if (IdRes < PrimoQuadro || IdRes > UltimoQuadro)
        return false;
    const QString Tabella = GetNomeTabellaDaIdRes(IdRes);
    MostraFormAttesa(QStringLiteral("Ricostruzione stato di compilazione: ") + Tabella);
    bool Ok = false;
    try {
        const auto Avanzamento = [](const QString& Chiave, int i, int n) {
            if (i % PassoAvanzamento == 0)
                AggiornaTestoFormAttesa(QStringLiteral("Codice fiscale: ") + Chiave +
                                        QStringLiteral("    - Record: ") + QString::number(i) +
                                        QStringLiteral(" di ") + QString::number(n));
            return true;
        };
        // A section whose state could not be computed for a taxpayer keeps the stored one; the
        // others are still done, and the rebuild as a whole then fails rather than report success.
        bool Interrotto = false;
        Ok = TabellaEsistente(Tabella);
        if (Ok) {
            Ok = AggiornaStatoSezione(IdRes, Avanzamento, Interrotto);
            if (IdRes == IdResFrontespizio && PrgConf.AppInfo.Sigla != SiglaSenzaAnagrafica)
                Ok = TabellaEsistente(GetNomeTabellaDaIdRes(IdResAnagraficaUnicaStato)) &&
                     AggiornaStatoSezione(IdResAnagraficaUnicaStato, Avanzamento, Interrotto) && Ok;
        }
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("RicostuisciStatusCompletoByIdFile"), {});
        Ok = false;
    }
    ChiudiFormAttesa();
    return Ok;
}

void RicostuisciStatusCompleto() {
    TWaitForm* Attesa = CreateWaitForm(QStringLiteral("Ricostruzione stati di compilazione"));
    try {
        // Section by section, each over every taxpayer: one pass over each table.
        for (int q = PrimoQuadro; q <= UltimoQuadro && !TerminazioneForzata; ++q) {
            SetTextWaitForm(Attesa, 4, QStringLiteral("Quadro: %1 di 99").arg(q));
            const QString Tabella = GetNomeTabellaDaIdRes(q);
            if (!TabellaEsistente(Tabella))
                continue;
            SetTextWaitForm(Attesa, 5, QStringLiteral("Tabella: ") + Tabella);
            bool Interrotto = false;
            AggiornaStatoSezione(
                q,
                [Attesa](const QString& Chiave, int i, int n) {
                    if (i % PassoAvanzamento == 0 || i == n) {
                        SetTextWaitForm(Attesa, 2, QStringLiteral("Record: %1 di %2").arg(i).arg(n));
                        SetTextWaitForm(Attesa, 3, Chiave);
                    }
                    return !TerminazioneForzata;
                },
                Interrotto);
        }
    } catch (...) {
        SegnalaEccezione(QStringLiteral("RicostuisciStatusCompleto"));
    }
    FreeWaitForm(Attesa);
}

void MostraFormAttesa(const QString& Testo) {
    if (FAttesa)
        return;
    FAttesa = CreateWaitForm(Testo, 100, 100);
    if (!FAttesa)
        return;
    FAttesa->setWindowTitle(QStringLiteral("Attenzione"));
    // A window still open when the program ends is freed before the widgets go.
    static const bool Registrato = (qAddPostRoutine(ChiudiFormAttesa), true);
    Q_UNUSED(Registrato);
}

void AggiornaTestoFormAttesa(const QString& Testo) {
    AggiornaFormAttesa(1, Testo);
}

void AggiornaFormAttesa(int Riga, const QString& Testo) {
    SetTextWaitForm(FAttesa, Riga, Testo);
}

void ChiudiFormAttesa() {
    FreeWaitForm(FAttesa);
}

TWaitForm* FormAttesa() {
    return FAttesa;
}
