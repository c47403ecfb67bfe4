// The totals that RN, Debiti and the sections read of the current return's other sections.

#include "taxpayers/LibDatiDichiarante.h"

#include "database/definizioni/LibResUtils.h"
#include "database/sessione/LibDBNomiCampi.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibEccezioni.h"
#include "framework/LibGlobals.h"
#include "framework/LibUtils.h"
#include "shell/LibInfoPC.h"

#include <cmath>

namespace {

// IdRes numbers by which the definition index finds each section's table. They have to agree with
// that index, since a wrong number would sum another section's column or none. RH is spread over
// three of them, 22, 25 and 26, and the functions below pick the one that holds their columns.
constexpr int IdResRedditi730 = 10;
constexpr int IdResRC = 7;
constexpr int IdResLM = 9;
constexpr int IdResRE = 14;
constexpr int IdResRL = 15;
constexpr int IdResRM = 16;
constexpr int IdResRN = 19;
constexpr int IdResRHSocieta = 22;
constexpr int IdResRHPartecipazioni = 25;
constexpr int IdResRHTotali = 26;
constexpr int IdResRF = 27;
constexpr int IdResRD = 30;
constexpr int IdResRG = 32;
constexpr int IdResRS = 34;
constexpr int IdResCR = 42;
constexpr int IdResCP = 48;
constexpr int IdResDI = 84;

// The return's rows, the return being the current one (a further return of the same person has
// rows of its own).
QString CondizioneDichiarazione(const QString& Altro = {}) {
    const QString chiave = SQLConfrontoStr(CampoKey1, 0, PrgConf.CurrDich.CodFiscEsteso);
    return Altro.isEmpty() ? chiave : chiave + SQLAnd(Altro);
}

// The table of IdRes; empty when the model has no such section (or no return is current), whose
// rows then read as none.
QString TabellaSezione(int IdRes) {
    // The empty name stops the callers before they build a statement, so they return their neutral
    // result without a query when no return is current.
    return PrgConf.CurrDich.CodFiscEsteso.isEmpty() ? QString() : GetNomeTabellaDaIdRes(IdRes);
}

// The sums of the expressions over the return's rows of IdRes that also meet Condizione: all 0
// without rows. False when the query failed.
bool Somme(int IdRes, const QStringList& Espressioni, QList<double>& Risultati, const QString& Condizione = {}) {
    // One 0 per expression is set before anything can fail. Callers that ignore the return value,
    // such as recuperoCR31, rely on this when they index r by position.
    Risultati = QList<double>(Espressioni.size(), 0.0);
    const QString tabella = TabellaSezione(IdRes);
    if (tabella.isEmpty())
        return true;
    QVariantList valori(Espressioni.size());
    if (!EseguiSQLSum(tabella, Espressioni, valori, CondizioneDichiarazione(Condizione)))
        return false;
    // A SQL sum over no rows is null, which ValoreImporto turns into 0.
    for (int i = 0; i < valori.size(); ++i)
        Risultati[i] = ValoreImporto(valori[i]);
    return true;
}

// Drops the success flag, so a failed query and a section without rows both give 0. A caller that
// has to tell them apart needs SommeDichiarazione.
double Somma(int IdRes, const QString& Espressione, const QString& Condizione = {}) {
    QList<double> r;
    Somme(IdRes, {Espressione}, r, Condizione);
    return r.value(0);
}

double Totale(const QList<double>& Valori) {
    double t = 0;
    for (const double v : Valori)
        t += v;
    return t;
}

// Whether a row of the return in IdRes meets Condizione (false without the section). False in
// Riuscito when the query failed.
bool EsisteRiga(int IdRes, const QString& Condizione, bool& Riuscito) {
    Riuscito = true;
    const QString tabella = TabellaSezione(IdRes);
    if (tabella.isEmpty())
        return false;
    // The -1 is the value that marks a failed count: -1 clears Riuscito, 0 means no row meets the
    // condition, 3 means some do.
    const double n = ValoreImporto(EseguiSQLCount(tabella, QStringLiteral("*"), CondizioneDichiarazione(Condizione), -1));
    Riuscito = n >= 0;
    return n > 0;
}

// For callers to whom a failed query may count as no row.
bool EsisteRiga(int IdRes, const QString& Condizione) {
    bool riuscito = true;
    return EsisteRiga(IdRes, Condizione, riuscito);
}

// The columns of the return's first row in IdRes (by element number where the section has
// repeated rows); no values without a row. False when the query failed.
bool PrimaRiga(int IdRes, const QStringList& Colonne, QVariantList& Valori) {
    // True with empty Valori means that there is no row, so callers must test both the result and
    // isEmpty() before they index a value.
    Valori.clear();
    bool riuscito = true;
    const TQueryAperta q = RigheDichiarazione(IdRes, Colonne, riuscito);
    // A null handle stands for a missing section as well as for a failed query; riuscito is true
    // in the first case and false in the second, so returning it answers both.
    if (!q || q->IsEmpty())
        return riuscito;
    q->First();
    for (int i = 0; i < Colonne.size(); ++i)
        Valori << q->Fields(i)->Value();
    return true;
}

// The amounts of RC's income lines 1 to 3 whose type is Tipo.
QStringList RigheRCDiTipo(const QString& Tipo) {
    // One expression per line, so one row can give up to three amounts. For Tipo 9, a row with
    // types 9, 8, 9 and amounts 6000, 4000, 10000 yields 6000, 0 and 10000.
    QStringList espressioni;
    for (const char* riga : {"rc001", "rc002", "rc003"})
        espressioni << QStringLiteral("case when ") + QLatin1String(riga) + QStringLiteral("001 = ") + Letterale(Tipo) +
                           QStringLiteral(" then ") + QLatin1String(riga) + QStringLiteral("003 else 0 end");
    return espressioni;
}

// A text column holding something.
QString NonVuoto(const char* Colonna) {
    // In SQL a null compared with a text is not true, so a null column counts as not filled in,
    // like an empty one.
    return QLatin1String(Colonna) + QStringLiteral(" <> \"\"");
}

} // namespace

bool SommeDichiarazione(int IdRes, const QStringList& Espressioni, QList<double>& Risultati,
                        const QString& Condizione) {
    return Somme(IdRes, Espressioni, Risultati, Condizione);
}

bool PrimaRigaDichiarazione(int IdRes, const QStringList& Colonne, QVariantList& Valori) {
    return PrimaRiga(IdRes, Colonne, Valori);
}

double ValoreImporto(const QVariant& Valore) {
    if (!Valore.isValid() || Valore.isNull())
        return 0;
    bool ok = false;
    double v = 0;
    if (Valore.typeId() == QMetaType::QString) {
        const QString testo = Valore.toString().trimmed();
        // The form with a decimal point is tried first: "12.5" is read here, while "12,5" fails
        // and goes on to StrToFloatDef. It follows that "1.234" is a little over one, not a
        // thousand.
        v = testo.toDouble(&ok);
        if (!ok)
            v = StrToFloatDef(testo, 0, &ok);
    } else {
        v = Valore.toDouble(&ok);
    }
    return ok && std::isfinite(v) ? v : 0;
}

TQueryAperta RigheDichiarazione(int IdRes, const QStringList& Colonne, bool& Riuscito) {
    Riuscito = true;
    // The full section definition is needed here, not just its table name, to find out whether the
    // rows have an element number.
    const TResInfo* res = PrgConf.CurrDich.CodFiscEsteso.isEmpty() ? nullptr : GetResInfo(IdRes, 0);
    const QString tabella = res ? res->GetNomeTabella() : QString();
    if (tabella.isEmpty())
        return {};
    // Repeated rows are sorted by element number, otherwise the row that PrimaRiga takes as first
    // would be left to the database. A single-row section has no such column to sort by.
    const bool elementi = res->IndexOfSection(CampoKey2) >= 0;
    TQueryAperta q(EseguiQuery(SQLSelect(Colonne) + SQLFrom(tabella) + SQLWhere(CondizioneDichiarazione()) +
                               (elementi ? SQLOrderBy({CampoKey2}) : QString())));
    // From here a null handle can only be a failed query; the missing section has already returned
    // with Riuscito true.
    Riuscito = q.get() != nullptr;
    return q;
}

double recuperoRS03710_12() {
    return Somma(IdResRS, QStringLiteral("rs03710_12"));
}

double recuperoRS037010() {
    return Somma(IdResRS, QStringLiteral("rs037010"));
}

double recuperoRS037022_23() {
    return Somma(IdResRS, QStringLiteral("rs037022_23"));
}

double recuperoN1_1_12() {
    return Somma(IdResRN, QStringLiteral("n1_1_12"));
}

double GetRedditoRM35() {
    if (PrgConf.AppInfo.Sigla == u"730")
        return Somma(IdResRedditi730, QStringLiteral("d5redd"), SQLConfrontoStr(QStringLiteral("d5f"), 0, QStringLiteral("4")));
    if (PrgConf.AppInfo.Sigla == u"ZOV")
        return Somma(IdResRM, QStringLiteral("rm035001"));
    return 0;
}

double recuperoRHPartecipazioniBarrate() {
    return Somma(IdResRHPartecipazioni, QStringLiteral("c4"), SQLConfrontoStr(QStringLiteral("c6"), 0, QStringLiteral("X")));
}

double recuperoRC005000_24() {
    return Somma(IdResRC, QStringLiteral("rc005000_24"));
}

double recuperoRC016BaseSost_24() {
    return Somma(IdResRC, QStringLiteral("rc016basesost_24"));
}

double recuperoCP010006() {
    return Somma(IdResCP, QStringLiteral("cp010006"));
}

// NomeCampo becomes part of the statement as an expression, so it has to be a column of RS; Quadro
// is only compared as a text value.
double recuperors(const QString& Quadro, const QString& NomeCampo) {
    try {
        return Somma(IdResRS, NomeCampo, SQLConfrontoStr(QStringLiteral("quadrodico"), 0, Quadro));
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("recuperors"),
                                  {QStringLiteral("Quadro: ") + Quadro, QStringLiteral("Nome campo: ") + NomeCampo});
        return 0;
    }
}

void recuperoCedolareRL10(double& A, double& B) {
    QList<double> r;
    // The results follow the order of the expressions: l10_7_25 goes to A and l10_6_19 to B.
    // Swapping them here would exchange the two tax bases.
    Somme(IdResRL, {QStringLiteral("l10_7_25"), QStringLiteral("l10_6_19")}, r);
    A = r[0];
    B = r[1];
}

bool ImportiDI(const QStringList& Codici, QHash<QString, double>& Importi) {
    Importi.clear();
    const QString tabella = TabellaSezione(IdResDI);
    // An empty list of codes would give an "in ()" without values, so it returns early with no
    // amounts.
    if (tabella.isEmpty() || Codici.isEmpty())
        return true;
    QString codici;
    for (const QString& c : Codici)
        codici += (codici.isEmpty() ? QString() : QStringLiteral(", ")) + Letterale(c);
    const TQueryAperta q(EseguiQuery(
        SQLSelect({QStringLiteral("di001001"), QStringLiteral("sum(di001003)")}) + SQLFrom(tabella) +
        SQLWhere(CondizioneDichiarazione(QStringLiteral("di001001 in (") + codici + u')')) +
        QStringLiteral(" group by di001001")));
    if (!q)
        return false;
    // The keys are trimmed, and the addition joins groups whose codes differ only in surrounding
    // blanks, which the database may return as separate rows.
    for (q->First(); !q->Eof(); q->Next())
        Importi[q->Fields(0)->AsString().trimmed()] += ValoreImporto(q->Fields(1)->Value());
    return true;
}

double recuperoDI(const QString& Codice) {
    try {
        QHash<QString, double> importi;
        ImportiDI({Codice}, importi);
        // ImportiDI trims its keys, so the code has to be trimmed for the lookup as well. A code
        // without rows gives 0.
        return importi.value(Codice.trimmed());
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("recuperoDI"), {QStringLiteral("Codice: ") + Codice});
        return 0;
    }
}

void recuperoCR31(int Codice, double& Cr31_2_20, double& Cr31_3_21, double& Cr31_4_21, double& Cr31_5_25,
                  double& Cr31_3_20, double& Cr31_4_20) {
    QList<double> r;
    Somme(IdResCR,
          {QStringLiteral("cr31_2_20"), QStringLiteral("cr31_3_21"), QStringLiteral("cr31_4_21"),
           QStringLiteral("cr31_5_25"), QStringLiteral("cr31_3_20"), QStringLiteral("cr31_4_20")},
          r, SQLConfrontoStr(QStringLiteral("cr31_1_20"), 0, QString::number(Codice)));
    // The order is that of the expressions above and of the parameters, not of the column numbers:
    // cr31_5_25 comes before cr31_3_20. All three lists have to change together.
    Cr31_2_20 = r[0];
    Cr31_3_21 = r[1];
    Cr31_4_21 = r[2];
    Cr31_5_25 = r[3];
    Cr31_3_20 = r[4];
    Cr31_4_20 = r[5];
}

double recuperoRCTipo9() {
    QList<double> r;
    Somme(IdResRC, RigheRCDiTipo(QStringLiteral("9")), r);
    // The cap applies to the total of the three lines over all rows: 6000 and 10000 make 16000,
    // and 15000 is returned.
    return qMin(Totale(r), MassimoRCTipo9);
}

double recuperoLM38() {
    QList<double> r;
    Somme(IdResLM, {QStringLiteral("lm038001")}, r);
    QVariantList riga;
    if (!PrimaRiga(IdResLM,
                   {QStringLiteral("lm032001"), QStringLiteral("lm032002"), QStringLiteral("lm032003"),
                    QStringLiteral("lm033001"), QStringLiteral("lm38_eff_cpb")},
                   riga) ||
        riga.isEmpty())
        return r[0];
    const double righe32e33 =
        ValoreImporto(riga[0]) + ValoreImporto(riga[1]) + ValoreImporto(riga[2]) + ValoreImporto(riga[3]);
    // With 100 in lm032001 and 0 in the other three the result is lm38_eff_cpb, even if that is 0;
    // with all four at 0 it is the sum of lm038001.
    return righe32e33 > 0 ? ValoreImporto(riga[4]) : r[0];
}

bool EsistonoImportiQuadroCP() {
    QStringList colonne = {QStringLiteral("cp001001"), QStringLiteral("cp001002"), QStringLiteral("cp001003")};
    for (int i = 1; i <= 6; ++i)
        colonne << QStringLiteral("cp00700") + QString::number(i);
    QList<double> r;
    Somme(IdResCP, colonne, r);
    return Totale(r) > 0;
}

bool EsisteConcordatoPreventivo() {
    QList<double> cp;
    Somme(IdResCP,
          {QStringLiteral("cp001001"), QStringLiteral("cp007001"), QStringLiteral("cp002001"),
           QStringLiteral("cp009001")},
          cp);
    // The tests stop at the first that holds, so amounts in CP spare the four counts that follow.
    // A count that fails is taken as no.
    return Totale(cp) > 0 ||
           EsisteRiga(IdResRF, NonVuoto("f58_3d") + QStringLiteral(" or f58_3a > 0 or f58_3b > 0")) ||
           EsisteRiga(IdResRG, NonVuoto("g26_3d") + QStringLiteral(" or g26_3a > 0 or g26_3b > 0")) ||
           EsisteRiga(IdResRHPartecipazioni, NonVuoto("c13a") + QStringLiteral(" or c14 > 0")) ||
           EsisteRiga(IdResRHSocieta, NonVuoto("c14a") + QStringLiteral(" or c15 > 0"));
}

void DeterminaPercentualiAcconto(double& PercPrima, double& PercSeconda) {
    // The percentages for a taxpayer not subject to ISA are set before any read, so each early
    // return and the exception handler leave valid values. 50 and 50 are assigned only once every
    // read that was needed has succeeded.
    PercPrima = 40;
    PercSeconda = 60;
    try {
        bool riuscito = true;
        bool isa = EsisteRiga(IdResRHTotali, NonVuoto("part_isa"), riuscito);
        if (!riuscito)
            return;
        // Once RH has said yes, the query on RS is skipped and riuscito keeps its true from the
        // first read.
        isa = isa || EsisteRiga(IdResRS, NonVuoto("rs430000"), riuscito);
        if (!riuscito)
            return;
        if (!isa) {
            // The activity codes of the sections, each but those the taxpayer declared excluded
            // from ISA (exclusion code 3).
            const struct {
                int IdRes;
                QStringList Codici;
                QString Esclusione;
            } fonti[] = {
                {IdResLM,
                 {"cm1", "lm021004", "lm022001", "lm023001", "lm024001", "lm025001", "lm026001", "lm027001"},
                 {}},
                {IdResRD, {"codiceatti"}, {}},
                {IdResRE, {"codiceatti"}, QStringLiteral("e1esclusi2")},
                {IdResRF, {"cod_att_"}, QStringLiteral("esclusion2")},
                {IdResRG, {"cod_att_"}, QStringLiteral("esclusion2")},
            };
            QStringList codici;
            for (const auto& f : fonti) {
                QVariantList riga;
                // The exclusion column, where the section has one, is added after the codes. That
                // is why riga.last() is the exclusion and why the loop below stops at
                // f.Codici.size(): going on to riga.size() would take the exclusion for an
                // activity code.
                if (!PrimaRiga(f.IdRes, f.Esclusione.isEmpty() ? f.Codici : f.Codici + QStringList{f.Esclusione}, riga))
                    return;
                if (riga.isEmpty() || (!f.Esclusione.isEmpty() && riga.last().toString().trimmed() == QLatin1String("3")))
                    continue;
                for (int i = 0; i < f.Codici.size(); ++i)
                    if (const QString c = riga[i].toString().trimmed(); !c.isEmpty())
                        codici << c;
            }
            // The codes of all five sections are looked up together, and one found in the table is
            // enough.
            isa = EsisteCodiceISA(codici);
        }
        if (isa)
            PercPrima = PercSeconda = 50;
    } catch (...) {
        SegnalaEccezione(QStringLiteral("DeterminaPercentualiAcconto"));
    }
}

void LeggiRedditiFranchigia15000(double& C, double& L, double& E) {
    QList<double> r;
    // Same expressions as recuperoRCTipo9, but for type 8 and without a cap: the 15000 limit is
    // applied later, when the shares are computed.
    Somme(IdResRC, RigheRCDiTipo(QStringLiteral("8")), r);
    C = Totale(r);
    LeggiRedditiFranchigiaRLRE(L, E);
}

void LeggiRedditiFranchigiaRLRE(double& L, double& E) {
    QList<double> r;
    Somme(IdResRL, {QStringLiteral("l29col1"), QStringLiteral("l29col2")}, r);
    L = Totale(r);
    E = Somma(IdResRE, QStringLiteral("e21_4_24"));
}

void RipartisciFranchigia15000(double& QuotaRC, double& QuotaRL, double& QuotaRE) {
    double c = 0, l = 0, e = 0;
    // A section that cannot be read enters the split as 0.
    LeggiRedditiFranchigia15000(c, l, e);
    const TQuoteFranchigia15000 q = CalcolaQuoteFranchigia15000(c, l, e);
    QuotaRC = q.RC;
    QuotaRL = q.RL;
    QuotaRE = q.RE;
}
