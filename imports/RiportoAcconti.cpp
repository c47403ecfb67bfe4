#include "imports/RiportoAcconti.h"

#include "database/definizioni/LibFileTabelle.h"
#include "database/definizioni/LibResUtils.h"
#include "database/sessione/LibDBNomiCampi.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibEccezioni.h"
#include "imports/Trasco.h"
#include "program/Y317Prg.h"
#include "shell/LibDichiarazioniVerificate.h"
#include "taxpayers/LibDatiDichiarante.h"

#include <QList>

namespace {

constexpr int IdResRV = 17;
constexpr int IdResRN = 19;
constexpr int IdResDebiti = 28;
constexpr int IdResRX = 36;
constexpr int IdResCR = 42;

struct TDefLettore {
    int IdRes; // of last year's table
    QStringList Colonne;
    const char* Tag; // nullptr: a failure reaches the caller
};

const TDefLettore& DefLettore(TLettoreAnnoPrecedente L) {
    static const TDefLettore Lettori[] = {
        {IdResDebiti, {QStringLiteral("x1irpef"), QStringLiteral("x2irpef")}, "riprendi acconti irpef anno precedente"},
        {IdResDebiti, {QStringLiteral("magg_cpb"), QStringLiteral("magg_cpb_forf")}, "riprendi maggiorazione acconti CPB"},
        {IdResDebiti, {QStringLiteral("x1comun")}, "Acconti Comun Anno Precedente"},
        {IdResDebiti, {QStringLiteral("x1cedol"), QStringLiteral("x2cedol")}, "Acconti Cedolare Anno Precedente"},
        {IdResRX, {QStringLiteral("rx001005")}, nullptr},
        {IdResRX, {QStringLiteral("rx002005")}, nullptr},
        {IdResRX, {QStringLiteral("rx003005")}, nullptr},
    };
    return Lettori[L];
}

// Last year's table of IdRes; empty when last year's index, its definition or the table itself
// is not there (that reads as no rows).
QString TabellaAnnoPrecedente(int IdRes) {
    if (NomeFileResAnnoPrecedente.isEmpty() || !EsisteFileTabella(NomeFileResAnnoPrecedente))
        return {};
    const QString tabella = GetNomeTabellaDaIdRes(IdRes, 0, NomeFileResAnnoPrecedente);
    if (tabella.isEmpty() || !NomeIdentificatoreValido(tabella) || !UniDB->EsisteTabella(tabella, false))
        return {};
    return tabella;
}

// The reader's sum over the row o of last year's table, each empty value as 0.
QString Somma(const TDefLettore& L) {
    QStringList parti;
    for (const QString& c : L.Colonne)
        parti << QStringLiteral("coalesce(o.") + c + QStringLiteral(", 0)");
    return parti.join(QStringLiteral(" + "));
}

// The reader's value for the row of the current table Tabella: the sum over the first row of
// last year's table with the same key1.
QString SommaCorrelata(const TDefLettore& L, const QString& Vecchia, const QString& Tabella) {
    const bool elementi = UniDB->EsisteCampo(Vecchia, {CampoKey2});
    return QStringLiteral("(select ") + Somma(L) + QStringLiteral(" from ") + Vecchia + QStringLiteral(" o where o.key1 = ") +
           Tabella + QStringLiteral(".key1") + (elementi ? QStringLiteral(" order by o.key2") : QString()) +
           QStringLiteral(" limit 1)");
}

// Runs session text (no literals) on the session's connection; raises on failure.
void Esegui(const QString& SQL) {
    UniDB->Connessione()->Esegui(SQL);
}

struct TColonnaRiportata {
    const char* Colonna;
    TLettoreAnnoPrecedente Lettore;
    const char* Condizione; // on the value v: when it holds the column is written
};

// One update per column, each reading last year's values for every row at once.
bool Riporta(const char* Tag, int IdRes, const QList<TColonnaRiportata>& Colonne) {
    try {
        const QString tabella = GetNomeTabellaDaIdRes(IdRes);
        if (tabella.isEmpty() || !NomeIdentificatoreValido(tabella) || !UniDB->EsisteTabella(tabella, false))
            return true;
        return UniDB->InTransazione([&] {
            for (const TColonnaRiportata& c : Colonne) {
                const TDefLettore& l = DefLettore(c.Lettore);
                const QString vecchia = TabellaAnnoPrecedente(l.IdRes);
                if (vecchia.isEmpty())
                    continue;
                const QString valore = SommaCorrelata(l, vecchia, tabella);
                Esegui(QStringLiteral("update ") + tabella + QStringLiteral(" set ") + QLatin1String(c.Colonna) +
                       QStringLiteral(" = ") + valore + QStringLiteral(" where ") + valore + u' ' +
                       QLatin1String(c.Condizione));
            }
            return true;
        });
    } catch (const EAbort&) {
        throw;
    } catch (...) {
        SegnalaEccezioneParametri(QString::fromLatin1(Tag), {});
        return false;
    }
}

} // namespace

double LeggiAnnoPrecedente(TLettoreAnnoPrecedente Lettore, const QString& Key1) {
    const TDefLettore& l = DefLettore(Lettore);
    const auto leggi = [&] {
        const QString vecchia = TabellaAnnoPrecedente(l.IdRes);
        if (vecchia.isEmpty())
            return 0.0;
        const bool elementi = UniDB->EsisteCampo(vecchia, {CampoKey2});
        const TQueryAperta q(EseguiQuery(QStringLiteral("select ") + Somma(l) + QStringLiteral(" from ") + vecchia +
                                             QStringLiteral(" o where o.key1 = ") + Letterale(Key1) +
                                             (elementi ? QStringLiteral(" order by o.key2") : QString()),
                                         false, {}, false));
        if (!q)
            RaiseEccezione(QStringLiteral("Tabella dell'anno precedente non leggibile: ") + vecchia);
        return q->IsEmpty() ? 0.0 : ValoreImporto(q->Fields(0)->Value());
    };
    if (!l.Tag)
        return leggi();
    try {
        return leggi();
    } catch (const EAbort&) {
        throw;
    } catch (...) {
        SegnalaEccezione(QString::fromLatin1(l.Tag));
        return 0;
    }
}

bool riprendoacconti() {
    return Riporta("riprendoacconti", IdResRN,
                   {{"n35_a", laAccontiIrpef, "<> 0"}, {"n35_2_10", laMaggiorazioneCPB, "<> 0"}, {"n33_a", laRX1, "<> 0"}});
}

bool riprendoaccontiaddizionali() {
    // Only an advance above 13 euro was due: 13 itself is not carried.
    return Riporta("riprendoaccontiaddizionali", IdResRV,
                   {{"v11_2_08", laAccontoComunale, "> 13"}, {"v4", laRX2, "<> 0"}, {"v12", laRX3, "<> 0"}});
}

bool riprendoacconticedolari() {
    return Riporta("riprendoacconticedolari", IdResDebiti, {{"rb011006", laAccontiCedolare, "<> 0"}});
}

bool TrascoCreditiDaRN() {
    try {
        const QString cr = GetNomeTabellaDaIdRes(IdResCR);
        const QString rn = TabellaAnnoPrecedente(IdResRN);
        if (rn.isEmpty() || cr.isEmpty() || !NomeIdentificatoreValido(cr) || !UniDB->EsisteTabella(cr, false))
            return true;
        const auto credito = [](const char* Alias) {
            return QStringLiteral("(%1.n42_2 > 0 or %1.n42_3 > 0)").arg(QLatin1String(Alias));
        };
        const auto valore = [&](const char* Colonna) -> QString {
            return QStringLiteral("(select coalesce(o.") + QLatin1String(Colonna) + QStringLiteral(", 0) from ") + rn +
                   QStringLiteral(" o where o.key1 = ") + cr + QStringLiteral(".key1 limit 1)");
        };
        // A verified return takes no credit: it stays as it was verified, and that is said.
        const std::optional<QStringList> verificate = NonRiportate(rn, credito("v"));
        if (!verificate)
            return false;
        const auto nonVerificata = [](const QString& Colonna) { return PreparaTestoSQL(CondizioneNonVerificata(Colonna)); };
        const bool elementi = UniDB->EsisteCampo(cr, {CampoKey2});
        const bool riportati = UniDB->InTransazione([&] {
            // CR holds one row per return: a row already there takes the credits, it is not
            // doubled by a second one.
            Esegui(QStringLiteral("update ") + cr + QStringLiteral(" set cr7_1 = ") + valore("n42_2") +
                   QStringLiteral(", cr9_1 = ") + valore("n42_3") + QStringLiteral(" where exists (select 1 from ") + rn +
                   QStringLiteral(" o where o.key1 = ") + cr + QStringLiteral(".key1 and ") + credito("o") +
                   QStringLiteral(") and ") + nonVerificata(cr + QStringLiteral(".key1")));
            Esegui(QStringLiteral("insert into ") + cr + QStringLiteral(" (key1, ") +
                   (elementi ? QStringLiteral("key2, ") : QString()) + QStringLiteral("cr7_1, cr9_1) select o.key1, ") +
                   (elementi ? QStringLiteral("1, ") : QString()) +
                   QStringLiteral("coalesce(o.n42_2, 0), coalesce(o.n42_3, 0) from ") + rn + QStringLiteral(" o where ") +
                   credito("o") + QStringLiteral(" and not exists (select 1 from ") + cr +
                   QStringLiteral(" c where c.key1 = o.key1) and ") + nonVerificata(QStringLiteral("o.key1")));
            return true;
        });
        SegnalaNonRiportate(cr, *verificate);
        return riportati;
    } catch (const EAbort&) {
        throw;
    } catch (...) {
        SegnalaEccezione(QStringLiteral("Riallineodati"));
        return false;
    }
}
