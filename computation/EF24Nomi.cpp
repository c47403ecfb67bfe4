/*
 * Turns a debt's year and provenance into the names of the F24 tables that hold its tax types and
 * instalment plans, and looks up tax codes and plans in the archive. DeterminaNomiF24 rebuilds the
 * yearly names, picks two suffixes by provenance and leaves the resulting names in
 * NomiF24Correnti. Both the yearly names and that pair are shared state: they reflect the last
 * successful rebuild, so a name for another year needs its own rebuild first. The archive's fixed
 * tables follow a separate path, resolved by IdRes and cached.
 */
#include "computation/EF24Nomi.h"

#include "database/definizioni/LibResUtils.h"
#include "database/sessione/LibDB.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibEccezioni.h"
#include "framework/LibUtilsMessaggi.h"
#include "masks/LibMaskFormCampi.h"
#include "shell/LibServiziEsterni.h"
#include "taxpayers/LibDatiDichiarante.h"

#include <QHash>
#include <QRegularExpression>

// One pair for the whole program: working on another debt overwrites it, so copy the names if they
// must outlive the next call.
TNomiF24Correnti NomiF24Correnti;

namespace LocaliEF24Nomi {
namespace {

constexpr int OpUguale = 0;
constexpr int IdMaskProvenienza = 100;
constexpr int IdMaskAnno = 1100;

// Every suffix that SuffissiProvenienza returns must be listed here, because Nome only finds names
// built from this list and an unlisted one reads as empty.
const char* const Suffissi[] = {"_tdupf", "_rtupf", "_tdusp",  "_rtusp",  "_tdusc", "_rtusc", "_tdenc",
                                "_rtenc", "_tdiva", "_rtiva",  "_tdici",  "_rtici", "_tdinps", "_rtinps",
                                "_tdper", "_rtper", "_tdirap", "_rtirap", "_tdced", "_rtsk"};

struct TStatoNomi {
    QHash<QString, QString> Nomi; // by suffix
    int AnnoPredefinito = 0;
};

// Keyed by bare suffix, so callers need not know the year: for "2025", "_tdupf" maps to
// "tbgen_f24_2025_tdupf".
QHash<QString, QString> NomiAnno(const QString& Anno) {
    QHash<QString, QString> nomi;
    for (const char* suffisso : Suffissi)
        nomi.insert(QString::fromLatin1(suffisso), QStringLiteral("tbgen_f24_") + Anno + QLatin1String(suffisso));
    return nomi;
}

// The unit's start: the program's year as default year, its names built.
TStatoNomi& Stato() {
    // Built on first use, so yearly names can be read before any year has been set.
    static TStatoNomi s{NomiAnno(QString::fromLatin1(AnnoF24Modello)), QString::fromLatin1(AnnoF24Modello).toInt()};
    return s;
}

bool AnnoValido(const QString& Anno) {
    static const QRegularExpression re(QStringLiteral("^[0-9]{4}$"));
    return re.match(Anno).hasMatch();
}

// The suffixes of the tax-type and plan tables of a provenance; empty for none.
std::pair<const char*, const char*> SuffissiProvenienza(int P) {
    // The pairs need not match: 90 has its own tax types but borrows the plans of 1, and 30 to 42
    // have plans only. Numbers in no range, such as 27 or 57, fall through to two empty suffixes.
    if (P == 1 || P == 61)
        return {"_tdupf", "_rtupf"};
    if (P == 2 || P == 62)
        return {"_tdusp", "_rtusp"};
    if (P == 3 || P == 6 || P == 63)
        return {"_tdusc", "_rtusc"};
    if (P == 4 || P == 64)
        return {"_tdenc", "_rtenc"};
    if (P == 5)
        return {"_tdiva", "_rtiva"};
    if (P == 7)
        return {"_tdinps", "_rtinps"};
    if (P == 8 || P == 9 || P == 95 || (P >= 58 && P <= 60))
        return {"_tdici", "_rtici"};
    if (P == 10)
        return {"_tdirap", "_rtirap"};
    if (P >= 11 && P <= 26)
        return {"_tdper", "_rtper"};
    if (P >= 30 && P <= 42)
        return {"", "_rtsk"};
    if (P == 90)
        return {"_tdced", "_rtupf"};
    return {"", ""};
}

QString Nome(const char* Suffisso) {
    // The empty suffix means the provenance has no such table and gives an empty name without a
    // lookup.
    return *Suffisso ? NomeTabellaAnnoF24(QString::fromLatin1(Suffisso)) : QString();
}

} // namespace
} // namespace LocaliEF24Nomi

QString NomeTabellaF24(int IdRes) {
    // Resolving a name reads the index and the definition from the database: once per database
    // and IdRes is enough, the writers ask for them on every amount.
    static QHash<QString, QHash<int, QString>> nomi;
    QHash<int, QString>& database = nomi[GetNomeDatabase()];
    const auto i = database.constFind(IdRes);
    if (i != database.constEnd())
        return *i;
    const QString nome = GetNomeTabellaDaIdRes(IdRes, 0, QString::fromLatin1(NomeFileResF24));
    // An empty result is not cached, so a table that could not be resolved is tried again at the
    // next call.
    if (!nome.isEmpty())
        database.insert(IdRes, nome);
    return nome;
}

bool InizializzaAnnoF24(const QString& Anno) {
    using namespace LocaliEF24Nomi;
    if (!AnnoValido(Anno))
        return false;
    // Changes only the default year; the yearly names already built stay until
    // ImpostaNomiTabelleF24 runs.
    Stato().AnnoPredefinito = Anno.toInt();
    return true;
}

int AnnoF24Predefinito() {
    using namespace LocaliEF24Nomi;
    return Stato().AnnoPredefinito;
}

bool ImpostaNomiTabelleF24(const QString& Anno) {
    using namespace LocaliEF24Nomi;
    TStatoNomi& s = Stato();
    // Cleared before the check, so a refused year cannot leave the previous year's names in use.
    s.Nomi.clear();
    if (!AnnoValido(Anno))
        return false;
    s.Nomi = NomiAnno(Anno);
    return true;
}

QString NomeTabellaAnnoF24(const QString& Suffisso) {
    using namespace LocaliEF24Nomi;
    return Stato().Nomi.value(Suffisso);
}

bool DeterminaNomiF24(int Provenienza, const QString& Anno) {
    using namespace LocaliEF24Nomi;
    if (Provenienza == 0 || (Provenienza >= 45 && Provenienza <= 56))
        return true;
    // Emptied before the year is checked, so a refused row does not keep the tables of the debt
    // before it.
    NomiF24Correnti = {};
    // The year names tables: a row whose year is not four digits names none and is left alone,
    // which a silent recalculation can go on from.
    if (!AnnoValido(Anno)) {
        ViewMessaggio({QStringLiteral("Errore interno non recuperabile"), QString(), QStringLiteral("Determina Nomi F24")});
        return false;
    }
    // Must come before the two Nome calls, which read the names built here. Provenance 90 with
    // year 2025 ends as "tbgen_f24_2025_tdced" and "tbgen_f24_2025_rtupf".
    ImpostaNomiTabelleF24(Anno);
    const auto [tipologie, rate] = SuffissiProvenienza(Provenienza);
    NomiF24Correnti.TipologiaImposta = Nome(tipologie);
    NomiF24Correnti.PianoRate = Nome(rate);
    return true;
}

bool DeterminaNomiF24() {
    using namespace LocaliEF24Nomi;
    return DeterminaNomiF24(GetMaskInteger(IdMaskProvenienza), GetMaskString(IdMaskAnno));
}

bool Get_CT_versamenti(const QString& CodiceTributo, QString& Sezione, QString& FormatoRata, double& Minimo) {
    using namespace LocaliEF24Nomi;
    // Reset up front so that each early false return leaves the outputs empty and zero, whatever
    // the caller passed in.
    Sezione.clear();
    FormatoRata.clear();
    Minimo = 0;
    if (CodiceTributo.isEmpty())
        return false;
    try {
        const QString tabella = NomeTabellaF24(IdResF24Codici);
        if (tabella.isEmpty())
            return false;
        const TQueryAperta q(EseguiQuery(SQLSelect({QStringLiteral("sezione"), QStringLiteral("format_rat"), QStringLiteral("minimo")}) +
                                         SQLFrom(tabella) + SQLWhere(SQLConfrontoStr(QStringLiteral("key1"), OpUguale, CodiceTributo))));
        if (!q || q->IsEmpty())
            return false;
        Sezione = q->Fields(0)->AsString();
        FormatoRata = q->Fields(1)->AsString();
        Minimo = ValoreImporto(q->Fields(2)->Value());
        return true;
    } catch (const EAbort&) {
        // An abort is passed on to the caller unreported, unlike the other exceptions, which end
        // here as a false result.
        throw;
    } catch (...) {
        SegnalaEccezione(QStringLiteral("Get_CT_versamenti"));
        // Reset again because the exception may come after some outputs were already assigned, for
        // instance while the minimum is converted.
        Sezione.clear();
        FormatoRata.clear();
        Minimo = 0;
        return false;
    }
}

void SelezionaPianoRate(const QString& Tabella, int IdMaskCodice, int IdMaskDescrizione, int IdMaskNumero) {
    using namespace LocaliEF24Nomi;
    if (!NomeIdentificatoreValido(Tabella))
        return;
    // The order matters: valori is filled by these columns and read below by position as code,
    // description and number.
    const QStringList colonne = {QStringLiteral("key1"), QStringLiteral("descrizion"), QStringLiteral("numerorate")};
    TGrigliaSelezione g;
    // The general tables keep an empty text as null.
    g.SQL = SQLSelect(colonne) + SQLFrom(Tabella) +
            SQLWhere(QStringLiteral("(") + SQLConfrontoStr(QStringLiteral("usointerno"), OpUguale, {}) +
                     QStringLiteral(" or usointerno is null)")) +
            SQLOrderBy({QStringLiteral("key1")});
    g.Caption = QStringLiteral("Seleziona rate");
    g.CampoChiave = QStringLiteral("key1");
    g.Campi = colonne;
    QString scelta;
    if (!ServiziEsterni().ViewDBGridFormBySQLDefWidth(g, scelta))
        return;
    // The grid hands back only the key, so the row is read again; the mask is written only once
    // that succeeds, never half filled.
    QVariantList valori(colonne.size());
    if (!GetValoreCampi(Tabella, QStringLiteral("key1"), scelta.toInt(), colonne, valori, true))
        return;
    SetMaskString(IdMaskCodice, TestoValore(valori[0]));
    SetMaskString(IdMaskDescrizione, TestoValore(valori[1]));
    SetMaskString(IdMaskNumero, TestoValore(valori[2]));
}
