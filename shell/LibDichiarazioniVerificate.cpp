/*
 * Reads the mark key20 "X" that makes a return read only and turns it, or a refused write, into an
 * answer the caller acts on and lines the user reads. Checks on one return fetch its row, while
 * statements over many returns embed the same test as an exists condition. The two collector
 * classes gather what a pass left out, verified returns in one and returns held elsewhere in the
 * other, for one closing message. An unreadable mark raises ECausaNota, which
 * DichiarazioneScrivibile alone turns into a message and a refusal.
 */
#include "shell/LibDichiarazioniVerificate.h"

#include "database/definizioni/LibResUtils.h"
#include "database/sessione/LibDB.h"
#include "framework/LibEccezioni.h"
#include "framework/LibGlobals.h"
#include "framework/LibUtilsMessaggi.h"

namespace {

// The taxpayer table, whose row of a return carries its mark (key20 "X"); empty when the model
// has none, or gives it no place for the mark, and then no return is verified.
QString TabellaDelSegno() {
    const TResInfo* Definizione = GetResInfo(PrgConf.SelDich.IdRes, 0);
    if (!Definizione || Definizione->IndexOfSection(QStringLiteral("key20")) < 0)
        return {};
    return GetNomeTabellaDaIdRes(PrgConf.SelDich.IdRes);
}

// The rows of a query in the program's text; a failure raises naming what could not be read.
QList<QVector<QVariant>> Leggi(const QString& SQL) {
    const QString Causa = QStringLiteral("Impossibile leggere quali dichiarazioni sono verificate");
    TTestoSQL Testo;
    // The statement can hold a taxpayer's key, so its text goes into the details through
    // MascheraValoriSQL.
    if (!AnalizzaTestoProgramma(SQL, Testo))
        throw ECausaNota({Causa}, MascheraValoriSQL(SQL));
    try {
        return UniDB->Connessione()->Apri(Testo).Righe;
    } catch (const EUniError& e) {
        throw ECausaNota({Causa}, e.Message());
    }
}

// Colonna must be qualified, as "v.key1": a bare key1 would resolve to the inner table, and the
// condition would then hold for every outer row as soon as one return is verified.
QString EsisteVerificata(const QString& Tabella, const QString& Colonna) {
    return QStringLiteral("exists (select 1 from ") + Tabella + QStringLiteral(" verificata where verificata.key1 = ") +
           Colonna + QStringLiteral(" and verificata.key20 = \"X\")");
}

} // namespace

QString RigaDichiarazioneVerificata(const QString& Chiave, TViaVerificata Via) {
    const auto Cosa = [Via] {
        switch (Via) {
        case TViaVerificata::UnaVolta:
            return QStringLiteral("dati non riportati, da inserire nei quadri dopo aver tolto la spunta");
        case TViaVerificata::Copia:
            return QStringLiteral("togliere la spunta per copiarvi i dati");
        case TViaVerificata::Aggiornamento:
            return QStringLiteral("togliere la spunta per aggiornarla");
        case TViaVerificata::Importazione:
            break;
        }
        return QStringLiteral("togliere la spunta per importare");
    };
    return QStringLiteral("Dichiarante ") + Chiave + QStringLiteral(": verificata: ") + Cosa();
}

QString ConteggioDichiarazioniEscluse(qsizetype Numero) {
    return QStringLiteral("Dichiaranti esclusi: ") + QString::number(Numero);
}

bool DichiarazioneVerificata(const QString& Chiave) {
    // A model without the mark, or a blank key, answers false without a query.
    const QString Tabella = TabellaDelSegno();
    if (Tabella.isEmpty() || Chiave.trimmed().isEmpty())
        return false;
    const QList<QVector<QVariant>> Righe = Leggi(QStringLiteral("select key20 from ") + Tabella +
                                                 QStringLiteral(" where key1 = ") + Letterale(Chiave.trimmed()));
    // The comparison is exact: a lower-case "x", a null or a missing row leaves the return
    // writable.
    return !Righe.isEmpty() && Righe.front().value(0).toString() == QLatin1String("X");
}

bool DichiarazioneScrivibile(const QString& Chiave, const QString& Intestazione, TViaVerificata Via) {
    try {
        if (!DichiarazioneVerificata(Chiave))
            return true;
        ViewMessaggio({Intestazione, RigaDichiarazioneVerificata(Chiave, Via)}, {}, mtInformation);
    } catch (const ECausaNota& e) {
        ViewMessaggioDettagli(QStringList{Intestazione} + e.Righe(), e.Dettagli());
    }
    return false;
}

bool DichiarazionePresa(std::optional<TScritturaDichiarazioni>& Scrittura, const QString& Chiave,
                        const QString& Intestazione) {
    // On a refusal the lines are read before the reset, and the caller gets back an empty
    // Scrittura, so a filled one means the write was granted.
    Scrittura.emplace(QStringList{Chiave});
    if (Scrittura->Concessa())
        return true;
    ViewMessaggio(QStringList{Intestazione} + Scrittura->Rifiuto(), {}, mtWarning);
    Scrittura.reset();
    return false;
}

QString CondizioneNonVerificata(const QString& Colonna) {
    const QString Tabella = TabellaDelSegno();
    // "1 = 1" keeps the caller's statement valid after a "where" or an "and" when there is no mark
    // to test.
    return Tabella.isEmpty() ? QStringLiteral("1 = 1") : QStringLiteral("not ") + EsisteVerificata(Tabella, Colonna);
}

QStringList DichiarazioniVerificateNellaTabella(const QString& Tabella, const QString& Condizione) {
    const QString Segno = TabellaDelSegno();
    if (Segno.isEmpty())
        return {};
    QStringList Chiavi;
    // Condizione is joined with a plain "and", so one with an "or" at its top level must bring its
    // own parentheses.
    for (const QVector<QVariant>& r :
         Leggi(QStringLiteral("select distinct v.key1 from ") + Tabella + QStringLiteral(" v where ") +
               EsisteVerificata(Segno, QStringLiteral("v.key1")) +
               (Condizione.isEmpty() ? QString() : QStringLiteral(" and ") + Condizione) +
               QStringLiteral(" order by v.key1")))
        Chiavi << r.value(0).toString().trimmed();
    return Chiavi;
}

bool TDichiarazioniEscluse::Esclusa(const QString& Chiave) {
    // A return already recorded stays out without a new query, even if its mark is taken away
    // while the pass runs.
    if (Contiene(Chiave))
        return true;
    if (!DichiarazioneVerificata(Chiave))
        return false;
    FChiavi << Chiave.trimmed();
    return true;
}

void TDichiarazioniEscluse::Aggiungi(const QStringList& Chiavi) {
    for (const QString& c : Chiavi)
        if (!Contiene(c))
            FChiavi << c.trimmed();
}

bool TDichiarazioniEscluse::Contiene(const QString& Chiave) const {
    // Keys are stored trimmed and compared without regard to case, which keeps each return listed
    // once.
    return FChiavi.contains(Chiave.trimmed(), Qt::CaseInsensitive);
}

QStringList TDichiarazioniEscluse::Righe(TViaVerificata Via) const {
    QStringList Righe;
    for (const QString& c : FChiavi)
        Righe << RigaDichiarazioneVerificata(c, Via);
    return Righe;
}

QString ConteggioDichiarazioniInUso(qsizetype Numero) {
    return QStringLiteral("Dichiaranti in uso da altri programmi: ") + QString::number(Numero);
}

bool TDichiarazioniInUso::Esclusa(std::optional<TScritturaDichiarazioni>& Scrittura, const QStringList& Chiavi) {
    Scrittura.reset();
    Scrittura.emplace(Chiavi);
    if (Scrittura->Concessa())
        return false;
    // Both answers are taken before the reset destroys the object that gives them. An empty holder
    // means the list could not be read, and that raises instead of counting as a taxpayer in use.
    const QStringList Rifiuto = Scrittura->Rifiuto();
    const bool Illeggibile = Scrittura->Titolare().isEmpty();
    Scrittura.reset();
    if (Illeggibile)
        throw ECausaNota(Rifiuto);
    ++FNumero;
    // A taxpayer adds several lines here, so the count is kept in FNumero and not taken from
    // FRighe.
    FRighe << QStringLiteral("Dichiarante ") + Chiavi.value(0).trimmed() + QStringLiteral(" non importato.") << Rifiuto;
    return true;
}
