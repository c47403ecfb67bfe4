#include "taxpayers/LibStatoCompilazione.h"

#include "database/definizioni/LibResUtils.h"
#include "database/sessione/LibDB.h"
#include "database/sessione/LibDBNomiCampi.h"
#include "framework/LibEccezioni.h"
#include "framework/LibGlobals.h"
#include "framework/LibWaitForm.h"
#include "shell/LibStatoQuadri.h"

#include <QCoreApplication>
#include <functional>

namespace {

// The sections that have a position in the status text.
constexpr int PrimoQuadro = 3;
constexpr int UltimoQuadro = 99;
// The central registry as a section of the return.
constexpr int IdResAnagraficaUnica = 99;
// The model code whose frontispiece has no registry section.
const QString SiglaSenzaAnagrafica = QStringLiteral("FDF");
// How often the rebuild of one section writes its progress.
constexpr int PassoAvanzamento = 50;

TWaitForm* FAttesa = nullptr;

// Calls Passo(key, i, n) for every row i of n of the frontispiece, in the query's order, until it
// answers false. False when the frontispiece cannot be read; a step's exception reaches the caller.
bool PerOgniDichiarante(const std::function<bool(const QString& Chiave, int i, int n)>& Passo) {
    const QString Frontespizio = GetNomeTabellaDaIdRes(IdResFrontespizio);
    if (Frontespizio.isEmpty())
        return false;
    const TQueryAperta q(EseguiQuery(SQLSelect({CampoKey1}) + SQLFrom(Frontespizio)));
    if (!q)
        return false;
    const int n = q->RecordCount();
    int i = 0;
    for (q->First(); !q->Eof(); q->Next())
        if (!Passo(q->Fields(0)->AsString(), ++i, n))
            break;
    return true;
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
        const bool ConAnagrafica =
            IdRes == IdResFrontespizio && PrgConf.AppInfo.Sigla != SiglaSenzaAnagrafica;
        // A taxpayer whose state could not be computed keeps the stored one; the others are
        // still done, and the rebuild as a whole then fails rather than report success.
        bool Aggiornati = true;
        Ok = TabellaEsistente(Tabella) && PerOgniDichiarante([&](const QString& Chiave, int i, int n) {
                 if (i % PassoAvanzamento == 0)
                     AggiornaTestoFormAttesa(QStringLiteral("Codice fiscale: ") + Chiave +
                                             QStringLiteral("    - Record: ") + QString::number(i) +
                                             QStringLiteral(" di ") + QString::number(n));
                 if (!Chiave.isEmpty()) {
                     Aggiornati &= UpdateStatusSQ(IdRes, Chiave);
                     if (ConAnagrafica)
                         Aggiornati &= UpdateStatusSQ(IdResAnagraficaUnica, Chiave);
                 }
                 return true;
             });
        Ok = Ok && Aggiornati;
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
        // Looked up once: the same for every taxpayer. A section without a table has no state.
        QString Tabelle[UltimoQuadro + 1];
        for (int q = PrimoQuadro; q <= UltimoQuadro; ++q) {
            const QString Nome = GetNomeTabellaDaIdRes(q);
            if (TabellaEsistente(Nome))
                Tabelle[q] = Nome;
        }
        PerOgniDichiarante([&](const QString& Chiave, int i, int n) {
            if (Chiave.isEmpty())
                return true;
            SetTextWaitForm(Attesa, 2, QStringLiteral("Record: %1 di %2").arg(i).arg(n));
            SetTextWaitForm(Attesa, 3, Chiave);
            for (int q = PrimoQuadro; q <= UltimoQuadro; ++q) {
                SetTextWaitForm(Attesa, 4, QStringLiteral("Quadro: %1 di 99").arg(q));
                if (!Tabelle[q].isEmpty()) {
                    SetTextWaitForm(Attesa, 5, QStringLiteral("Tabella: ") + Tabelle[q]);
                    UpdateStatusSQ(q, Chiave);
                }
                if (TerminazioneForzata)
                    return false;
            }
            return true;
        });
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
