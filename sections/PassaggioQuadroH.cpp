/*
 * Carries the family members' figures from the RS mask into their own returns, or takes back what
 * an earlier save put there. The data moves as a list of TMembro: the codes come from the mask and
 * the stored element, a check gives each member an outcome and may take a lock, then a single
 * transaction does the writing. The order matters: reading and locking come before the first
 * write, the message on excluded members after the transaction, the release of the locks last.
 * Failures travel up as false to Trasferisci, which turns them into an exception that the entry
 * point reports.
 */
#include "sections/PassaggioQuadroH.h"

#include "database/definizioni/LibResUtils.h"
#include "database/lock/LibLockUtils.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibEccezioni.h"
#include "framework/LibGlobals.h"
#include "framework/LibUtilsMessaggi.h"
#include "masks/LibMaskFormCampi.h"
#include "sections/QuadroRH.h"
#include "sections/QuadroRS.h"
#include "shell/LibOperazioni.h"
#include "shell/LibStatoQuadri.h"

#include <QSet>

namespace LocaliPassaggioQuadroH {
namespace {

constexpr int IdResFrontespizio = 3;
constexpr int IdResRH = 25;
constexpr int IdResRS = 34;
const QString NomeRoutine = QStringLiteral("PassaggioQuadroH");

// The family members' fields of RS and the columns their codes are stored in.
constexpr const CampiRS::TFamiliare* CampiFamiliari[] = {&CampiRS::Familiare1, &CampiRS::Familiare2};
// The order gives the column positions read in CodiciSalvati, whose loop bound of 2 must match the
// length of this list.
const QStringList ColonneCodici = {QStringLiteral("cod_fisc_1"), QStringLiteral("cod_fisc_2")};

// Scrivibile gets the full write and SenzaDichiarazione only the removals; the other three keep
// the member out of the transaction.
enum class TEsito { Scrivibile, SenzaDichiarazione, Verificata, InUso, Dichiarante };

struct TMembro {
    QString Codice;
    // Named in this save (false: named only before it, it loses what this holder gave it).
    bool Nuovo = false;
    // These stay 0 for a member named only in the stored element.
    double Quota = 0, Reddito = 0, Ritenute = 0, ACE = 0;
    TEsito Esito = TEsito::Scrivibile;
    // True only when Controlla obtained the lock itself, so the release at the end leaves alone a
    // lock held elsewhere.
    bool Bloccato = false;
};

struct TTabelle {
    QString RH, RS, Frontespizio;
};

// ElencoFamiliari compares codes as case-sensitive text, so "ab1 " and "AB1" must become the same
// string first, or one member would be listed twice.
QString Normalizzato(const QString& Codice) {
    return Codice.trimmed().toUpper();
}

// The member codes the element holds as stored, before this save writes it.
bool CodiciSalvati(const TTabelle& T, QStringList& Codici) {
    const TQueryAperta q(EseguiQuery(SQLSelect(ColonneCodici) +
                                     SQLFrom(T.RS) +
                                     SQLWhere(SQLConfrontoStr(QStringLiteral("key1"), 0, PrgConf.CurrDich.CodFiscEsteso)) +
                                     SQLAnd(SQLConfrontoInt(QStringLiteral("key2"), 0, GetMaskInteger(CampiRS::Elemento)))));
    if (!q)
        return false;
    // No row means the element is not stored yet: the list stays empty and the result is still
    // true, since false is kept for a failed read.
    if (!q->IsEmpty())
        for (int i = 0; i < 2; ++i)
            Codici << Normalizzato(GetValoreCampo(q.get(), 1, i + 1, QString(), true, varString).toString());
    return true;
}

// A frontispiece row stands for the whole return. Esiste is set only when the query ran, so it
// counts only after a true result.
bool HaDichiarazione(const TTabelle& T, const QString& Codice, bool& Esiste) {
    const TQueryAperta q(EseguiQuery(SQLSelect({QStringLiteral("key1")}) + SQLFrom(T.Frontespizio) +
                                     SQLWhere(SQLConfrontoStr(QStringLiteral("key1"), 0, Codice))));
    if (!q)
        return false;
    Esiste = !q->IsEmpty();
    return true;
}

// The members named now, then those named only before; each once.
QList<TMembro> ElencoFamiliari(const QStringList& Precedenti) {
    QList<TMembro> f;
    QSet<QString> visti;
    for (const CampiRS::TFamiliare* c : CampiFamiliari) {
        TMembro m;
        m.Codice = Normalizzato(GetMaskString(c->CodiceFiscale));
        m.Nuovo = true;
        m.Quota = GetMaskFloat(c->Quota);
        m.Reddito = GetMaskFloat(c->QuotaReddito);
        m.Ritenute = GetMaskFloat(c->QuotaRitenute);
        m.ACE = GetMaskFloat(c->ACE);
        // When both fields hold the same code the first one wins, and the amounts of the second
        // are not carried.
        if (!m.Codice.isEmpty() && !visti.contains(m.Codice)) {
            visti.insert(m.Codice);
            f << m;
        }
    }
    // With A and B stored and B and C in the mask, the list becomes B, C, A: B was already seen
    // and keeps Nuovo and its mask amounts, while A enters with Nuovo false and zero amounts.
    for (const QString& codice : Precedenti)
        if (!codice.isEmpty() && !visti.contains(codice)) {
            visti.insert(codice);
            TMembro m;
            m.Codice = codice;
            f << m;
        }
    return f;
}

// Whether the member's return may be written: it exists (else it only loses the rows this holder
// gave it), it is not verified, no other workstation holds it; the lock taken stays until the end.
bool Controlla(const TTabelle& T, TMembro& M) {
    const QString reale = EstraiCodFiscReale(M.Codice);
    // The holder's own code stops here, before a lock is requested. Both sides are real codes,
    // because the code typed in the mask may be an extended one.
    if (reale.compare(PrgConf.CurrDich.CodFiscReale, Qt::CaseInsensitive) == 0) {
        M.Esito = TEsito::Dichiarante;
        return true;
    }
    bool esiste = false;
    if (!HaDichiarazione(T, M.Codice, esiste))
        return false;
    if (esiste && IsDichiarazioneVerificata(M.Codice)) {
        M.Esito = TEsito::Verificata;
        return true;
    }
    // The lock goes on the real code, the same key EndLock receives later. It is requested for a
    // missing return too, since rows under that code may still be deleted. If it is refused the
    // outcome is InUso, whether or not the return exists.
    M.Bloccato = StartLock(reale, ltKey,
                           QStringLiteral("Passaggio dati dal quadro RS di ") + PrgConf.CurrDich.CodFiscEsteso, true);
    if (!M.Bloccato)
        M.Esito = TEsito::InUso;
    else if (!esiste)
        M.Esito = TEsito::SenzaDichiarazione;
    return true;
}

// The next element number of the member's list.
bool ProssimoElemento(const TTabelle& T, const QString& Codice, int& Elemento) {
    const TQueryAperta q(EseguiQuery(QStringLiteral("select max(key2) as ultimo ") + SQLFrom(T.RH) +
                                     SQLWhere(SQLConfrontoStr(QStringLiteral("key1"), 0, Codice))));
    if (!q)
        return false;
    // The number follows the highest one in use and gaps are not refilled: 1, 2 and 5 give 6.
    // ScriviFamiliare deletes the holder's row first, so when that row was the last one the new
    // row gets the same number back.
    Elemento = GetValoreCampo(q.get(), 1, 1, 0, true, varInteger).toInt() + 1;
    return true;
}

// The member's ACE amount from this holder in element 1 of its RS: an amount adds the element when
// it is missing; none clears only what this holder gave before, never another holder's amount.
bool ScriviACE(const TTabelle& T, const TMembro& M, double ACE) {
    const QString titolare = PrgConf.CurrDich.CodFiscReale;
    if (ACE > 0)
        return SetValoreCampo(T.RS, {QStringLiteral("key1"), QStringLiteral("key2")}, {M.Codice, 1},
                              {QStringLiteral("rs037005"), QStringLiteral("rs037006")}, {titolare, ACE}, 2);
    // Only the amount goes to 0; the holder's code in rs037005 stays. The values follow the order
    // of the statement: amount, member, element, holder. A result of 0 passes as success, only a
    // negative one fails.
    return UniDB->EseguiSQLValori(QStringLiteral("update ") + T.RS +
                                      QStringLiteral(" set rs037006 = '' where key1 = '' and key2 = '' and rs037005 = ''"),
                                  {0.0, M.Codice, 1, titolare}, NomeRoutine, true) >= 0;
}

bool ScriviFamiliare(const TTabelle& T, const TMembro& M, const QString& Regime) {
    const QString titolare = PrgConf.CurrDich.CodFiscReale;
    // The delete runs first for named and dropped members alike, so saving the element again
    // replaces the holder's row instead of adding a second one.
    if (!DeleteRecords(T.RH, {QStringLiteral("key1"), QStringLiteral("cod_fisc_")}, {M.Codice, titolare},
                       QStringLiteral("and")))
        return false;
    // False for a dropped member or a missing return: nothing is inserted, and ScriviACE receives
    // 0, which leads it to its clearing branch.
    const bool scrive = M.Nuovo && M.Esito == TEsito::Scrivibile;
    if (scrive) {
        int elemento = 0;
        if (!ProssimoElemento(T, M.Codice, elemento) ||
            !InsertValoreCampo(T.RH,
                               {QStringLiteral("key1"), QStringLiteral("key2"), QStringLiteral("cod_fisc_"),
                                QStringLiteral("tipo"), QStringLiteral("quota"), QStringLiteral("c4"),
                                QStringLiteral("c9")},
                               {M.Codice, elemento, titolare, Regime, M.Quota, M.Reddito, M.Ritenute}) ||
            !ScriviTraceLog(MarcaRicompattaRH(M.Codice), QStringLiteral("Quadro RS di ") + titolare))
            return false;
    }
    if (!ScriviACE(T, M, scrive ? M.ACE : 0))
        return false;
    // A return without a frontispiece keeps no compilation state to update.
    return M.Esito == TEsito::SenzaDichiarazione ||
           (UpdateStatusSQ(IdResRH, M.Codice) && UpdateStatusSQ(IdResRS, M.Codice) &&
            SegnaQuadriDaRivedere(M.Codice, {26, 19, 37}));
}

QString Motivo(TEsito Esito) {
    switch (Esito) {
    case TEsito::SenzaDichiarazione:
        return QStringLiteral("dichiarazione non presente");
    case TEsito::Verificata:
        return QStringLiteral("dichiarazione verificata");
    case TEsito::InUso:
        return QStringLiteral("dichiarazione in uso su un'altra postazione");
    case TEsito::Dichiarante:
        return QStringLiteral("codice fiscale del dichiarante");
    case TEsito::Scrivibile:
        break;
    }
    return {};
}

void SegnalaEsclusi(const QList<TMembro>& Familiari) {
    QStringList righe;
    for (const TMembro& m : Familiari)
        // A member no longer named whose return does not exist has nothing to be told about.
        if (m.Esito != TEsito::Scrivibile && (m.Nuovo || m.Esito != TEsito::SenzaDichiarazione))
            righe << m.Codice + QStringLiteral(": ") + Motivo(m.Esito);
    if (!righe.isEmpty())
        ViewMessaggio(QStringList{QStringLiteral("Quadro RH dei familiari non aggiornato per:")} + righe, {},
                      mtWarning);
}

// The list belongs to the caller so that the locks recorded in it outlive an exception thrown here
// and can still be released.
void Trasferisci(QList<TMembro>& Familiari) {
    const TTabelle t{GetNomeTabellaDaIdRes(IdResRH), GetNomeTabellaDaIdRes(IdResRS),
                     GetNomeTabellaDaIdRes(IdResFrontespizio)};
    QStringList precedenti;
    if (!CodiciSalvati(t, precedenti))
        throw Exception(QStringLiteral("Familiari salvati non letti"));
    Familiari = ElencoFamiliari(precedenti);
    // All the members are checked before the transaction opens, so an unreadable return stops the
    // transfer with nothing written.
    for (TMembro& m : Familiari)
        if (!Controlla(t, m))
            throw Exception(QStringLiteral("Dichiarazione del familiare non letta: ") + m.Codice);
    const QString regime = GetMaskString(CampiRS::Regime);
    // A false from one member ends the loop and fails the transaction as a whole, which also
    // undoes the members already written.
    const bool scritti = UniDB->InTransazione([&] {
        for (const TMembro& m : Familiari)
            if ((m.Esito == TEsito::Scrivibile || m.Esito == TEsito::SenzaDichiarazione) &&
                !ScriviFamiliare(t, m, regime))
                return false;
        return true;
    });
    if (!scritti)
        throw Exception(QStringLiteral("Nessuna dichiarazione dei familiari modificata"));
    SegnalaEsclusi(Familiari);
}

} // namespace
} // namespace LocaliPassaggioQuadroH

void PassaggioQuadroH() {
    using namespace LocaliPassaggioQuadroH;
    QList<TMembro> familiari;
    try {
        Trasferisci(familiari);
    } catch (const EAbort&) {
        // An abort has to reach the caller, so it is kept apart from the other errors, which are
        // reported and end here to let the holder's save go on.
        throw;
    } catch (...) {
        SegnalaEccezioneParametri(NomeRoutine, {QStringLiteral("Dichiarante: ") + PrgConf.CurrDich.CodFiscEsteso});
    }
    // The transaction is closed by now, so no other workstation can lock a member while its rows
    // are half written.
    for (const TMembro& m : familiari)
        if (m.Bloccato)
            EndLock(EstraiCodFiscReale(m.Codice), ltKey);
}
