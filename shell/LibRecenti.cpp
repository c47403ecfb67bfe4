/*
 * Keeps the recently used taxpayers in memory between a load from the settings and a save back to
 * them. InitDichiarantiRecenti parses the saved texts, drops those whose key is no longer in the
 * taxpayer table and refreshes the names; AddDichiarantiRecenti records an access;
 * DoneDichiarantiRecenti sorts and saves. Each list enters itself in a shared register when
 * constructed and leaves it when destroyed, which is how the free functions for a changed or
 * removed code reach all of them. Their changes stay in memory until DoneDichiarantiRecenti runs.
 */
#include "shell/LibRecenti.h"

#include "database/definizioni/LibResUtils.h"
#include "database/sessione/LibDB.h"
#include "database/sessione/LibDBNomiCampi.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibEccezioni.h"
#include "framework/LibGlobals.h"
#include "framework/LibUtils.h"
#include "platform/Ambiente.h"
#include "shell/LibImpostazioni.h"

#include <QSet>
#include <algorithm>
#include <optional>

namespace {

// Code, surname and name must not contain this character, because DaTesto splits at each one.
const QLatin1Char Separatore('*');

// Takes the date before the first blank and the time after it. A missing or unreadable time
// becomes midnight; an unreadable date gives an invalid value, which sorts as older than any valid
// one.
QDateTime TestoInDataOra(const QString& Testo) {
    const QString t = Testo.trimmed();
    const QDate data = TestoInData(t.section(QLatin1Char(' '), 0, 0));
    const QTime ora = QTime::fromString(t.section(QLatin1Char(' '), 1, 1), QStringLiteral("hh:mm:ss"));
    return data.isValid() ? QDateTime(data, ora.isValid() ? ora : QTime(0, 0)) : QDateTime();
}

// The lists alive in the program (the main window's, and any other), which a change of code in
// the database reaches.
QList<TDichiarantiRecenti*>& ListeVive() {
    static QList<TDichiarantiRecenti*> Liste;
    return Liste;
}

// The taxpayer table's keys in upper case; nothing when the table has no name or cannot be read.
std::optional<QSet<QString>> ChiaviDichiaranti() {
    const QString tabella = GetNomeTabellaDaIdRes(PrgConf.SelDich.IdRes);
    if (tabella.isEmpty())
        return std::nullopt;
    const TQueryAperta q(EseguiQuery(SQLSelect({CampoKey1}) + SQLFrom(tabella)));
    if (!q)
        return std::nullopt;
    QSet<QString> chiavi;
    for (q->First(); !q->Eof(); q->Next())
        chiavi.insert(GetValoreCampo(q, CampoKey1, QString()).toString().toUpper());
    return chiavi;
}

} // namespace

TDichiarantiRecenti::TDichiarantiRecenti() {
    ListeVive() << this;
}

TDichiarantiRecenti::~TDichiarantiRecenti() {
    ListeVive().removeOne(this);
}

QString TDichiarantiRecenti::InTesto(const TDichiaranteRecente& Riga) {
    return QStringList{Riga.Key1, Riga.Cognome, Riga.Nome, FormatoDataOra(Riga.LastAccess)}.join(Separatore);
}

// "K*S*N" has no fourth part, and value() and mid() then give empty text instead of failing, so
// the row gets an invalid access time.
TDichiaranteRecente TDichiarantiRecenti::DaTesto(const QString& Testo) {
    // The fourth part takes the rest of the text.
    const QStringList parti = Testo.split(Separatore);
    return {parti.value(0).trimmed(), parti.value(1).trimmed(), parti.value(2).trimmed(),
            TestoInDataOra(parti.mid(3).join(Separatore))};
}

void TDichiarantiRecenti::InitDichiarantiRecenti() {
    try {
        FRighe.clear();
        const std::optional<QSet<QString>> esistenti = ChiaviDichiaranti();
        if (!esistenti)
            return;
        for (const QString& testo : PrgConf.Impostazioni.ApplicazioneUtente.DocumentiRecenti) {
            const TDichiaranteRecente riga = DaTesto(testo);
            // The keys were collected in upper case, so the saved one has to be raised too before
            // the lookup.
            if (riga.Key1.isEmpty() || !esistenti->contains(riga.Key1.toUpper()))
                continue;
            FRighe << riga;
        }
        AggiornaDichiarantiRecenti();
    } catch (...) {
        SegnalaEccezione(QStringLiteral("InitDichiarantiRecenti"));
    }
}

// A code already listed, in whatever case, has its row overwritten in place; a new one goes to the
// end. The position does not matter, since Ordinati sorts by access time.
void TDichiarantiRecenti::AddDichiarantiRecenti(const QString& Key1, const QString& Cognome,
                                                const QString& Nome) {
    try {
        auto it = std::find_if(FRighe.begin(), FRighe.end(), [&](const TDichiaranteRecente& r) {
            return r.Key1.compare(Key1, Qt::CaseInsensitive) == 0;
        });
        if (it == FRighe.end())
            it = FRighe.insert(FRighe.end(), TDichiaranteRecente{});
        *it = {Key1, Cognome, Nome, Adesso()};
    } catch (...) {
        SegnalaEccezione(QStringLiteral("AddDichiarantiRecenti"));
    }
}

// One query fetches the names for all rows, its conditions joined with "or", and Locate then finds
// the record of each. A row without a record keeps the names it had.
void TDichiarantiRecenti::AggiornaDichiarantiRecenti() {
    try {
        const QString registro = GetNomeTabellaDaIdRes(0);
        // With no rows there would be no condition to put in the where clause.
        if (FRighe.isEmpty() || registro.isEmpty())
            return;
        QStringList condizioni;
        for (const TDichiaranteRecente& r : FRighe)
            condizioni << SQLConfrontoStr(CampoKey1, 0, r.Key1);
        const TQueryAperta q(EseguiQuery(QStringLiteral("select key1,cogn_rag_s,nome from ") + registro +
                                         QLatin1Char(' ') + SQLWhere(condizioni.join(QStringLiteral(" or ")))));
        if (q) {
            for (TDichiaranteRecente& r : FRighe) {
                if (!q->Locate(CampoKey1, r.Key1))
                    continue;
                r.Cognome = GetValoreCampo(q, QStringLiteral("cogn_rag_s"), QString()).toString();
                r.Nome = GetValoreCampo(q, QStringLiteral("nome"), QString()).toString();
            }
        }
    } catch (...) {
        SegnalaEccezione(QStringLiteral("AggiornaDichiarantiRecenti"));
    }
}

void TDichiarantiRecenti::RimuoviScomparsi() {
    try {
        if (FRighe.isEmpty())
            return;
        const std::optional<QSet<QString>> esistenti = ChiaviDichiaranti();
        if (!esistenti)
            return;
        FRighe.removeIf([&](const TDichiaranteRecente& r) { return !esistenti->contains(r.Key1.toUpper()); });
    } catch (...) {
        SegnalaEccezione(QStringLiteral("RimuoviScomparsi"));
    }
}

// Rebuilds the list row by row. If "A1" becomes "B2" while "B2" is already listed, one "B2"
// remains, with the data of the later access and the place of the row met first.
void TDichiarantiRecenti::CambiaCodice(const QString& Vecchio, const QString& Nuovo, bool ConUlteriori) {
    if (Vecchio.isEmpty())
        return;
    QList<TDichiaranteRecente> righe;
    for (TDichiaranteRecente r : std::as_const(FRighe)) {
        // Three outcomes: nothing leaves the row as it is, an empty text drops it, any other text
        // is its new code.
        if (const std::optional<QString> Seguito = CodiceSostituito(r.Key1, Vecchio, Nuovo, ConUlteriori)) {
            if (Seguito->isEmpty())
                continue;
            r.Key1 = *Seguito;
        }
        // A row that already had the new code (a return of that code deleted before) gives way
        // to the later accessed one.
        auto doppia = std::find_if(righe.begin(), righe.end(), [&](const TDichiaranteRecente& d) {
            return d.Key1.compare(r.Key1, Qt::CaseInsensitive) == 0;
        });
        if (doppia == righe.end())
            righe << r;
        else if (r.LastAccess > doppia->LastAccess)
            *doppia = r;
    }
    FRighe = righe;
}

// With Vecchio "ABC", Nuovo "XYZ" and ConUlteriori, "ABC_2" gives "XYZ_2": the part after the old
// code is kept. "ABCD" is not touched, because the prefix is tested together with the underscore.
// Without ConUlteriori "ABC_2" is left alone too.
std::optional<QString> CodiceSostituito(const QString& Codice, const QString& Vecchio, const QString& Nuovo,
                                        bool ConUlteriori) {
    if (Vecchio.isEmpty())
        return std::nullopt;
    const bool Esatto = Codice.compare(Vecchio, Qt::CaseInsensitive) == 0;
    if (!Esatto && !(ConUlteriori && Codice.startsWith(Vecchio + u'_', Qt::CaseInsensitive)))
        return std::nullopt;
    return Nuovo.isEmpty() ? QString() : Nuovo + Codice.mid(Vecchio.size());
}

void SostituisciDichiaranteRecente(const QString& Vecchio, const QString& Nuovo, bool ConUlteriori) {
    // CambiaCodice takes an empty new code as a removal, so without this test a replacement by
    // nothing would delete the rows.
    if (Nuovo.isEmpty())
        return;
    for (TDichiarantiRecenti* l : std::as_const(ListeVive()))
        l->CambiaCodice(Vecchio, Nuovo, ConUlteriori);
}

// Passes an empty new code, which makes CambiaCodice drop the matching rows. An empty Codice
// changes nothing, as CambiaCodice returns at once.
void RimuoviDichiaranteRecente(const QString& Codice, bool ConUlteriori) {
    for (TDichiarantiRecenti* l : std::as_const(ListeVive()))
        l->CambiaCodice(Codice, {}, ConUlteriori);
}

// Sorts a copy, so FRighe keeps its order. Rows with equal times, such as those without a readable
// date, stay in the order they had.
QList<TDichiaranteRecente> TDichiarantiRecenti::Ordinati() const {
    QList<TDichiaranteRecente> righe = FRighe;
    std::stable_sort(righe.begin(), righe.end(),
                     [](const TDichiaranteRecente& a, const TDichiaranteRecente& b) {
                         return a.LastAccess > b.LastAccess;
                     });
    return righe;
}

void TDichiarantiRecenti::DoneDichiarantiRecenti() {
    try {
        // Without the settings table neither the list in PrgConf nor the stored settings are
        // touched.
        if (!EsisteTabellaImpostazioni())
            return;
        // Newest first: the settings keep only the first MaxDocumentiRecenti entries, and they
        // must be the most recent ones, not the first ever added.
        QStringList testi;
        for (const TDichiaranteRecente& r : Ordinati()) {
            if (testi.size() == MaxDocumentiRecenti)
                break;
            testi << InTesto(r);
        }
        // The list must be in PrgConf before SalvaImpostazioni is called, as that call receives no
        // data of its own. Rows beyond the limit are left out here but remain in FRighe.
        PrgConf.Impostazioni.ApplicazioneUtente.DocumentiRecenti = testi;
        SalvaImpostazioni();
    } catch (...) {
        SegnalaEccezione(QStringLiteral("DoneDichiarantiRecenti"));
    }
}
