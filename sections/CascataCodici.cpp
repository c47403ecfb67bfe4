#include "sections/CascataCodici.h"

#include "database/sessione/LibDB.h"
#include "masks/LibMaskFormCampi.h"

#include <algorithm>
#include <optional>

namespace LocaliCascataCodici {
namespace {

const QString Zero = QStringLiteral("0");
const QString Spuntata = QStringLiteral("X");
const QString ColonnaAnno = QStringLiteral("key1");

QString Testo(int IdMask) {
    return GetMaskString(IdMask).trimmed();
}

// One condition of a query: the column equal to the value bound; an empty value also matches a
// column left without one.
QString Uguale(const QString& Colonna, const QString& Valore) {
    if (Valore.isEmpty())
        return QStringLiteral("(") + Colonna + QStringLiteral(" is null or ") + SQLConfrontoStr(Colonna, 0, Valore) +
               QStringLiteral(")");
    return SQLConfrontoStr(Colonna, 0, Valore);
}

// The distinct values of Colonna over the rows matching every condition; none when a value that
// must be a whole number is not one. nullopt when the read failed.
std::optional<QStringList> Valori(const QString& Tabella, const QString& Colonna,
                                  const QList<std::pair<QString, QString>>& Interi,
                                  const QList<std::pair<QString, QString>>& Testi = {}) {
    QString where;
    for (const auto& [colonna, valore] : Interi) {
        if (!CodiceIntero(valore))
            return QStringList();
        where += (where.isEmpty() ? QString() : QStringLiteral(" and ")) + Uguale(colonna, valore);
    }
    for (const auto& [colonna, valore] : Testi)
        where += (where.isEmpty() ? QString() : QStringLiteral(" and ")) + Uguale(colonna, valore);
    const TQueryAperta q(EseguiQuery(QStringLiteral("select distinct ") + Colonna + QStringLiteral(" as risultato ") +
                                     SQLFrom(Tabella) + (where.isEmpty() ? QString() : SQLWhere(where))));
    if (!q)
        return std::nullopt;
    QStringList r;
    for (q->First(); !q->Eof(); q->Next())
        if (const TCampo* c = q->Fields(0))
            r << c->Value().toString().trimmed();
    r.removeDuplicates();
    return r;
}

// Numeric order of codes; texts that are no number after them.
void OrdinaCodici(QStringList& Codici, bool Decrescente) {
    std::stable_sort(Codici.begin(), Codici.end(), [Decrescente](const QString& a, const QString& b) {
        bool okA = false, okB = false;
        const qlonglong na = a.toLongLong(&okA), nb = b.toLongLong(&okB);
        if (okA != okB)
            return okA;
        if (!okA)
            return a < b;
        return Decrescente ? na > nb : na < nb;
    });
}

const TAnelloCascata* Anello(const TCatenaCascata& C, int IdMask) {
    for (const TAnelloCascata& a : C.Anelli)
        if (a.IdMask == IdMask)
            return &a;
    return nullptr;
}

// What a field selects in the queries of the fields after it: an empty code is the tables' "0".
QString Selezione(const TAnelloCascata& A) {
    const QString v = Testo(A.IdMask);
    if (A.Regola == raCasella)
        return v.isEmpty() ? QString() : Spuntata;
    return v.isEmpty() ? Zero : v;
}

QList<std::pair<QString, QString>> FiltriBase(const TCatenaCascata& C) {
    QList<std::pair<QString, QString>> f;
    for (const auto& [idMask, colonna] : C.Base)
        f << std::pair{colonna, Testo(idMask)};
    return f;
}

QList<int> CampiConElenco(const TCatenaCascata& C) {
    QList<int> r;
    for (const TAnelloCascata& a : C.Anelli)
        if (a.Regola != raCasella)
            r << a.IdMask;
    return r;
}

QList<int> CampiAnelli(const TCatenaCascata& C) {
    QList<int> r;
    for (const TAnelloCascata& a : C.Anelli)
        r << a.IdMask;
    return r;
}

// Refills the year list; false when the chain stops there (no year, a year not listed, a failed
// read).
bool ElencoAnni(const TCatenaCascata& C) {
    std::optional<QStringList> anni = Valori(C.Tabella, ColonnaAnno, FiltriBase(C));
    if (!anni)
        return false;
    OrdinaCodici(*anni, true);
    ClearMaskItemsComboBox(C.CampoAnno);
    for (const QString& a : std::as_const(*anni))
        AddMaskItemComboBox(C.CampoAnno, a, {});
    const QString anno = Testo(C.CampoAnno);
    if (anno.isEmpty()) {
        EnableMaskFields(CampiAnelli(C), false);
        ClearMaskItemsComboBoxList(CampiConElenco(C));
        for (const int id : CampiAnelli(C))
            SetMaskString(id, {});
        return false;
    }
    if (!anni->contains(anno)) {
        // The values stay for the user to see what was stored.
        EnableMaskFields(CampiAnelli(C), false);
        ClearMaskItemsComboBoxList(CampiConElenco(C));
        return false;
    }
    return true;
}

// On a mask computed without its window the values are the ones stored or brought in, which
// nobody is there to see change: one its list does not hold is left as it is, in a field open to
// the check that refuses it in the window's own words ("Valore non presente nella lista"), as the
// window refuses it when typed. True when the value was left so.
bool LasciaNonElencato(int IdMask, const QString& Valore, const QStringList& Elenco) {
    if (!GetMaskRicalcolo() || Valore.isEmpty() || Elenco.contains(Valore))
        return false;
    EnableMaskField(IdMask, true);
    return true;
}

void Assesta(const TAnelloCascata& A, const QStringList& Elenco) {
    QString v = Testo(A.IdMask);
    if (A.ZeroVuoto && v == Zero)
        v.clear();
    if (LasciaNonElencato(A.IdMask, v, Elenco))
        return;
    if (Elenco.size() > 1) {
        EnableMaskField(A.IdMask, true);
        if (!Elenco.contains(v))
            SetMaskString(A.IdMask, {});
        else if (v != Testo(A.IdMask))
            SetMaskString(A.IdMask, v);
    } else if (Elenco.size() == 1) {
        SetMaskString(A.IdMask, Elenco.front());
        EnableMaskField(A.IdMask, false);
    } else {
        SetMaskString(A.IdMask, {});
        EnableMaskField(A.IdMask, false);
    }
}

void AggiornaAnello(const TCatenaCascata& C, const TAnelloCascata& A) {
    QList<std::pair<QString, QString>> interi = FiltriBase(C), testi;
    interi << std::pair{ColonnaAnno, Testo(C.CampoAnno)};
    for (const int id : A.Filtri)
        if (const TAnelloCascata* f = Anello(C, id))
            (f->Regola == raCasella ? testi : interi) << std::pair{f->Colonna, Selezione(*f)};
    std::optional<QStringList> elenco = Valori(C.Tabella, A.Colonna, interi, testi);
    if (!elenco)
        return;
    if (A.Regola == raCasella) {
        const bool x = std::any_of(elenco->begin(), elenco->end(),
                                   [](const QString& v) { return v.compare(Spuntata, Qt::CaseInsensitive) == 0; });
        const bool abilita = elenco->size() > 1 || (elenco->size() == 1 && x);
        if (!abilita)
            SetMaskString(A.IdMask, {});
        EnableMaskField(A.IdMask, abilita);
        return;
    }
    OrdinaCodici(*elenco, false);
    if (A.ZeroVuoto)
        std::replace(elenco->begin(), elenco->end(), Zero, QString());
    ClearMaskItemsComboBox(A.IdMask);
    for (const QString& v : std::as_const(*elenco))
        AddMaskItemComboBox(A.IdMask, v, A.Descrizioni ? A.Descrizioni->value(v) : QString());
    if (A.Regola == raAssesta) {
        Assesta(A, *elenco);
        return;
    }
    if (LasciaNonElencato(A.IdMask, Testo(A.IdMask), *elenco))
        return;
    EnableMaskField(A.IdMask, !elenco->isEmpty());
    if (elenco->isEmpty() || !elenco->contains(Testo(A.IdMask)))
        SetMaskString(A.IdMask, {});
}

} // namespace
} // namespace LocaliCascataCodici

bool CodiceIntero(const QString& Testo) {
    static constexpr qsizetype MassimaLunghezza = 9;
    return !Testo.isEmpty() && Testo.size() <= MassimaLunghezza &&
           std::all_of(Testo.begin(), Testo.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

int CodiceNumerico(int IdMask) {
    using namespace LocaliCascataCodici;
    const QString s = Testo(IdMask);
    if (s.isEmpty())
        return 0;
    bool ok = false;
    const int n = s.toInt(&ok);
    return ok ? n : -1;
}

void EseguiCascata(const TCatenaCascata& Catena, int IdMask) {
    using namespace LocaliCascataCodici;
    for (const auto& [idMask, colonna] : Catena.Base)
        if (Testo(idMask).isEmpty())
            return;
    qsizetype primo = 0;
    if (Catena.RipartonoDallAnno.contains(IdMask)) {
        if (!ElencoAnni(Catena))
            return;
    } else {
        // A field of the chain: only the fields after it.
        const auto a = std::find_if(Catena.Anelli.begin(), Catena.Anelli.end(),
                                    [IdMask](const TAnelloCascata& x) { return x.IdMask == IdMask; });
        if (a == Catena.Anelli.end())
            return;
        primo = a - Catena.Anelli.begin() + 1;
        if (Testo(Catena.CampoAnno).isEmpty())
            return;
    }
    for (qsizetype i = primo; i < Catena.Anelli.size(); ++i)
        AggiornaAnello(Catena, Catena.Anelli[i]);
}

bool EsisteCombinazione(const QString& Tabella, const QList<std::pair<QString, QString>>& Valori) {
    QString where;
    for (const auto& [colonna, valore] : Valori) {
        if (!CodiceIntero(valore))
            return false;
        where += (where.isEmpty() ? QString() : QStringLiteral(" and ")) + SQLConfrontoStr(colonna, 0, valore);
    }
    const TQueryAperta q(EseguiQuery(QStringLiteral("select count(*) ") + SQLFrom(Tabella) + SQLWhere(where)));
    return q && !q->IsEmpty() && q->Fields(0) && q->Fields(0)->Value().toLongLong() > 0;
}
