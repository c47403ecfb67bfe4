/*
 * Works out the municipal surcharge on income for one municipality, for the balance or for the
 * advance. LeggiTariffe checks the municipality code, picks the row of each year asked for and
 * loads its brackets; CalcolaSuTariffa turns a rate into an amount and then sets it to zero when
 * an exemption applies. Exemptions come from two tables of tests, one keyed by the code stored
 * with the rate and one by municipality, both run on the figures gathered in a TContesto. Those
 * tests compare amounts in whole cents. A failed read ends in a message and an empty result, which
 * ComputeMunicipalSurcharge returns as 0.
 */
#include "sections/AddizionaleComunale.h"

#include "database/sessione/LibDB.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibEccezioni.h"
#include "framework/LibImporti.h"
#include "framework/LibUtilsMessaggi.h"
#include "taxpayers/LibAnagraficaUnica.h"
#include "taxpayers/LibDatiDichiarante.h"
#include "taxpayers/LibLookupMaschere.h"
#include "taxpayers/LibMaskAnagrafica.h"

#include <QDate>
#include <QRegularExpression>
#include <array>
#include <cmath>
#include <functional>

namespace LocaliAddizionaleComunale {
namespace {

// Compared as text with the trimmed key2 of the rates table. The messages in LeggiTariffe spell
// out 2024 on their own, so a change of year must reach them too.
const QString AnnoSaldo = QStringLiteral("2024");
const QString AnnoAcconto = QStringLiteral("2025");

// Only shows the warning; what is returned stays with the caller, which after a missing row still
// hands back the year it did find.
void AvvisaNonCalcolata(const QString& Comune, const QString& Causa) {
    ViewMessaggio({QStringLiteral("Addizionale comunale non calcolata per il comune \"") + Comune + u'"', Causa},
                  QStringLiteral("Addizionale comunale"), mtWarning);
}

// ---- Reading ----

QString Chiave(const QString& Comune) {
    // Must come first after the FROM, since it opens the WHERE; further conditions are appended
    // with SQLAnd, as LeggiScaglioni does.
    return SQLWhere(SQLConfrontoStr(QStringLiteral("key1"), 0, Comune));
}

// The municipality's rows, the one of the year taken; false when the read failed. The reads are
// quiet: a failure is told once, with its cause, by the caller.
// The municipality's rows, one per year: the balance takes 2024; the advance 2025 when it was
// published by the date the law sets, else 2024.
bool LeggiRighe(const QString& Comune, TTariffeComunali& Tariffe) {
    const TQueryAperta q(EseguiQuery(
        SQLSelect({QStringLiteral("key2"), QStringLiteral("data_pubbl"), QStringLiteral("flagmultialiquota"),
                   QStringLiteral("aliquota"), QStringLiteral("codesenzione"), QStringLiteral("limiteesenzione"),
                   QStringLiteral("limiteterreni"), QStringLiteral("flagprimacasa")}) +
            SQLFrom(QLatin1String(TabellaAddizionaliComunali)) + Chiave(Comune),
        false, {}, false));
    if (!q)
        return false;
    // The query sets no order, so the loop must give the same result whichever year comes first.
    for (q->First(); !q->Eof(); q->Next()) {
        TTariffaComunale r;
        r.Anno = q->FieldByName(QStringLiteral("key2"))->AsString().trimmed();
        const bool acconto =
            r.Anno == AnnoAcconto && AliquotaAccontoPubblicata(q->FieldByName(QStringLiteral("data_pubbl"))->Value().toDate());
        // Drops other years and also a 2025 row that AliquotaAccontoPubblicata refuses; the
        // advance then rests on the 2024 row.
        if (!acconto && r.Anno != AnnoSaldo)
            continue;
        r.Scaglioni = q->FieldByName(QStringLiteral("flagmultialiquota"))->AsInteger() != 0;
        r.Aliquota = q->FieldByName(QStringLiteral("aliquota"))->AsFloat();
        r.CodEsenzione = q->FieldByName(QStringLiteral("codesenzione"))->AsString().trimmed();
        r.LimiteEsenzione = q->FieldByName(QStringLiteral("limiteesenzione"))->AsFloat();
        r.LimiteTerreni = q->FieldByName(QStringLiteral("limiteterreni"))->AsFloat();
        // Only the value 1 allows the main residence, while for flagmultialiquota above any
        // non-zero value counts.
        r.PrimaCasa = q->FieldByName(QStringLiteral("flagprimacasa"))->AsInteger() == 1;
        if (acconto) {
            Tariffe.Acconto = r;
        } else {
            Tariffe.Saldo = r;
            // The 2024 row stands in for the advance unless a 2025 row is already there. If 2024
            // is read first, a later accepted 2025 row overwrites it above; if 2025 is read first,
            // this test keeps it.
            if (!Tariffe.Acconto || Tariffe.Acconto->Anno != AnnoAcconto)
                Tariffe.Acconto = r;
        }
    }
    // No matching row is still a successful read: the optionals stay empty and LeggiTariffe
    // reports the missing municipality.
    return true;
}

// Appends to the list, so it must run once per rate. Tariffa.Anno must already be set, because it
// selects the year's brackets, and the order by key2 is the order ComputeBracketSurcharge walks
// them in.
bool LeggiScaglioni(const QString& Comune, TTariffaComunale& Tariffa) {
    const TQueryAperta q(EseguiQuery(
        SQLSelect({QStringLiteral("importomin"), QStringLiteral("importomax"), QStringLiteral("aliquota")}) +
            SQLFrom(QLatin1String(TabellaScaglioniComunali)) + Chiave(Comune) +
            SQLAnd(SQLConfrontoStr(QStringLiteral("anno"), 0, Tariffa.Anno)) + SQLOrderBy({QStringLiteral("key2")}),
        false, {}, false));
    if (!q)
        return false;
    // Fields are taken by position, so the SELECT list above and the members of TScaglioneComunale
    // must keep the same order.
    for (q->First(); !q->Eof(); q->Next())
        Tariffa.ListaScaglioni << TScaglioneComunale{q->Fields(0)->AsFloat(), q->Fields(1)->AsFloat(),
                                                     q->Fields(2)->AsFloat()};
    return true;
}

// Why a read failed: a table that is missing, else the read itself. The tables are looked up only
// then: a look-up in the catalog costs more than the reads.
QString CausaLetturaFallita() {
    for (const char* t : {TabellaAddizionaliComunali, TabellaScaglioniComunali})
        if (!UniDB->EsisteTabella(QLatin1String(t), false))
            return QStringLiteral("Tabella non trovata: ") + QLatin1String(t);
    return QStringLiteral("Lettura delle aliquote non riuscita");
}

// ---- Exemptions ----

qint64 Centesimi(double Importo) {
    // Rounds to the nearest cent, so residues of floating-point sums cannot tip a comparison:
    // 15000.004 becomes 1500000 and still counts as 15000, while 15000.01 becomes 1500001 and
    // exceeds it.
    return std::llround(Importo * 100);
}
bool Uguale(double a, double b) {
    return Centesimi(a) == Centesimi(b);
}
bool NonOltre(double a, double b) {
    return Centesimi(a) <= Centesimi(b);
}
bool Sotto(double a, double b) {
    return Centesimi(a) < Centesimi(b);
}
bool Positivo(double a) {
    return Centesimi(a) > 0;
}
// Anything that rounds to zero cents counts as zero, including a small negative residue such as
// -0.004.
bool Nullo(double a) {
    return Centesimi(a) == 0;
}

// The figures the tests compare. Under the two-year arrangement the reference income and the
// arrangement's overall income stand for the taxable and the overall income.
struct TContesto {
    // Held by reference: the data and the rate must outlive the context, which CalcolaSuTariffa
    // ensures by using it only as a local.
    const TDatiAddizionaleComunale& d;
    const TTariffaComunale& t;
    // The declaration order matters, because members are initialised in it: X and Y are built from
    // TI and XT from TOT, so those two must come first.
    double TI, TOT, X, XT, Y, EM, Z;

    // The Concordato switch affects only the exemption tests; the amount itself is still computed
    // on Dati.TI. Y is X without FT, and Z is EM without L9 and O9, less Uc and D5.
    TContesto(const TDatiAddizionaleComunale& Dati, const TTariffaComunale& Tariffa)
        : d(Dati), t(Tariffa), TI(Dati.Concordato ? Dati.AltIncome : Dati.TI),
          TOT(Dati.Concordato ? Dati.CPB : Dati.TOT), X(TI + Dati.FT + Dati.RC016 + Dati.LM38),
          XT(TOT + Dati.FT + Dati.RC016 + Dati.LM38), Y(TI + Dati.RC016 + Dati.LM38),
          EM(Dati.E + Dati.P + Dati.U + Dati.L9 + Dati.O9), Z(Dati.E + Dati.P + Dati.U - Dati.Uc - Dati.D5) {}

    double LIM() const { return t.LimiteEsenzione; }
    bool Rel(std::initializer_list<const char*> Codici) const {
        for (const char* c : Codici)
            if (d.REL == QLatin1String(c))
                return true;
        return false;
    }
    // Strict, and false when the age is unknown: for EtaOltre(70) a person of 70 fails and one of
    // 71 passes.
    bool EtaOltre(int Anni) const { return d.Eta && *d.Eta > Anni; }
    // Land within its limit and the main residence absent or allowed.
    bool TerreniECasa() const {
        // With H at zero the PrimaCasa flag is not needed; a negative H fails whatever the flag
        // says.
        return NonOltre(d.A, t.LimiteTerreni) && (Nullo(d.H) || (Positivo(d.H) && t.PrimaCasa));
    }
};

using TTest = std::function<bool(const TContesto&)>;

// Pairs a value of codesenzione with the test that decides whether the taxpayer is exempt.
struct TVariante {
    const char* Codice;
    TTest Esente;
};

// Codes are matched whole, so "A1" and "A1M" do not clash. They differ at the limit itself: with a
// limit of 12000 an X of exactly 12000 passes NonOltre but not Sotto. The array size must match
// the rows, since a larger one would leave an entry with an empty test, which throws when called.
const std::array<TVariante, 23> Varianti{{
    {"1", [](const TContesto& c) { return NonOltre(c.X, c.LIM()); }},
    {"2", [](const TContesto& c) { return NonOltre(c.X, c.LIM()); }},
    {"1C", [](const TContesto& c) { return NonOltre(c.XT, c.LIM()); }},
    {"2C", [](const TContesto& c) { return NonOltre(c.XT, c.LIM()); }},
    {"3", [](const TContesto& c) { return NonOltre(c.X, c.LIM()) || c.Rel({"2"}); }},
    {"A", [](const TContesto& c) { return Uguale(c.EM, c.TOT) && NonOltre(c.X, c.LIM()); }},
    {"A1", [](const TContesto& c) { return Uguale(c.d.E, c.TOT) && NonOltre(c.X, c.LIM()); }},
    {"A1M", [](const TContesto& c) { return Uguale(c.d.E, c.TOT) && Sotto(c.X, c.LIM()); }},
    {"A1B",
     [](const TContesto& c) {
         return Uguale(c.d.E + c.d.H, c.TOT) && NonOltre(c.d.E, c.LIM()) && NonOltre(c.X, c.LIM());
     }},
    {"AA1", [](const TContesto& c) { return Positivo(c.d.E) && NonOltre(c.X, c.LIM()); }},
    {"A2", [](const TContesto& c) { return Uguale(c.EM - c.d.E, c.TOT) && NonOltre(c.X, c.LIM()); }},
    {"AA", [](const TContesto& c) { return Positivo(c.EM) && NonOltre(c.X, c.LIM()); }},
    {"AB", [](const TContesto& c) { return Uguale(c.EM + c.d.H, c.TOT) && NonOltre(c.XT, c.LIM()); }},
    {"ACM", [](const TContesto& c) { return Uguale(c.EM, c.TOT) && Sotto(c.XT, c.LIM()); }},
    {"AD", [](const TContesto& c) { return Uguale(c.d.E + c.d.P + c.d.U, c.TOT) && NonOltre(c.X, c.LIM()); }},
    {"AM", [](const TContesto& c) { return Uguale(c.EM, c.TOT) && Sotto(c.X, c.LIM()); }},
    {"C1", [](const TContesto& c) { return c.Rel({"1"}); }},
    {"C2", [](const TContesto& c) { return c.Rel({"2", "3"}); }},
    {"D",
     [](const TContesto& c) {
         // A is taken off before the limit is applied. With a limit of 8000, a land limit of 200,
         // A 150, EM 7900, H 0, and X and TOT both 8050, the test compares 7900 and exempts.
         return c.TerreniECasa() && Uguale(c.EM + c.d.A + c.d.H, c.TOT) && NonOltre(c.EM, c.LIM()) &&
                NonOltre(c.X - c.d.A, c.LIM());
     }},
    {"D1",
     [](const TContesto& c) {
         return NonOltre(c.d.A, c.t.LimiteTerreni) && Uguale(c.d.A + c.d.E, c.TOT) && NonOltre(c.d.E, c.LIM()) &&
                NonOltre(c.X - c.d.A, c.LIM());
     }},
    {"D2",
     [](const TContesto& c) {
         return c.TerreniECasa() && Uguale(c.d.A + c.d.H + c.d.E, c.TOT) && NonOltre(c.X - c.d.A, c.LIM());
     }},
    {"D3",
     [](const TContesto& c) {
         // Like "D", but Q joins both the sum that must make up TOT and the one held within the
         // limit.
         return c.TerreniECasa() && Uguale(c.EM + c.d.A + c.d.H + c.d.Q, c.TOT) &&
                NonOltre(c.EM + c.d.Q, c.LIM()) && NonOltre(c.X - c.d.A, c.LIM());
     }},
    {"D4", [](const TContesto& c) { return Uguale(c.EM + c.d.Q, c.TOT) && NonOltre(c.X, c.LIM()); }},
}};

// Variant "E" serves two municipalities, each with an income and an age limit of its own.
bool EsenteVarianteE(const QString& Comune, const TContesto& c) {
    // Both ceilings are fixed here and LimiteEsenzione is not consulted; 15000 and 9499 themselves
    // still qualify.
    if (Comune == u"G264")
        return NonOltre(c.X, 15000) && c.EtaOltre(70);
    if (Comune == u"L109")
        return NonOltre(c.X, 9499) && c.EtaOltre(65);
    return false;
}

// "E" is handled apart because its test needs the municipality, which a TTest does not receive. An
// unknown code is not an error: it gives no exemption here, and the caller goes on to the
// municipality rules.
bool EsenteVariante(const QString& Comune, const TContesto& c) {
    if (c.t.CodEsenzione == u"E")
        return EsenteVarianteE(Comune, c);
    for (const TVariante& v : Varianti)
        if (c.t.CodEsenzione == QLatin1String(v.Codice))
            return v.Esente(c);
    return false;
}

// The rules of single municipalities, by the shape they share and their thresholds t1, t2.
TTest SogliaOTotale(double t1, double t2, double TContesto::*Reddito) {
    // Up to t1 the make-up of the income is irrelevant; between t1 and t2 the chosen TContesto
    // figure must equal TOT. With 13000 and 15000, an X of 12900 is exempt, 14000 only if Z is the
    // whole of TOT, and 15001 is not. The thresholds are captured by value, so the test outlives
    // this call.
    return [=](const TContesto& c) { return NonOltre(c.X, t1) || (NonOltre(c.X, t2) && Uguale(c.*Reddito, c.TOT)); };
}
TTest SogliaOZO9(double t1, double t2) {
    // Same shape as SogliaOTotale, but the sum compared with TOT is not held in a single TContesto
    // member, so no member pointer can select it.
    return [=](const TContesto& c) {
        return NonOltre(c.X, t1) || (NonOltre(c.X, t2) && Uguale(c.Z + c.d.O9, c.TOT));
    };
}
TTest RedditiFondiari(double t1, double t2) {
    return [=](const TContesto& c) {
        const double fondiari = c.d.A + c.d.B + c.d.H;
        // Both ceilings are strict and each goes with its own make-up of TOT. With 10000 and 8000,
        // an X of 9000 can pass only through Z, while 7000 can pass through either sum.
        return (Sotto(c.X, t1) && Uguale(c.Z + fondiari, c.TOT)) ||
               (Sotto(c.X, t2) && Uguale(c.d.O9 + c.d.Q + fondiari, c.TOT));
    };
}
TTest SenzaCedolare(double t1, double t2, bool ConO9) {
    return [=](const TContesto& c) {
        const double altri = ConO9 ? c.d.O9 + c.d.Q : c.d.Q;
        // Any FT other than zero rules the exemption out altogether, whatever the income. ConO9
        // decides whether O9 may count towards the second sum.
        return Nullo(c.d.FT) &&
               ((Sotto(c.Y, t1) && Uguale(c.Z, c.TOT)) || (Sotto(c.Y, t2) && Uguale(altri, c.TOT)));
    };
}
TTest LavoroEImmobili(double t1) {
    // Two separate routes: a positive E raises the ceiling to t1, and without it the stored limit
    // applies. With t1 12000 and a limit of 8000, an X of 11000 is exempt only when E is positive.
    return [=](const TContesto& c) { return (Positivo(c.d.E) && NonOltre(c.X, t1)) || NonOltre(c.X, c.LIM()); };
}

// Pairs a municipality code with the test used when the stored exemption code grants nothing.
struct TRegolaComune {
    const char* Comune;
    TTest Esente;
};

// Built once, on the first call, and kept for the life of the program, so the returned reference
// stays valid. As with Varianti, the size must follow the rows.
const std::array<TRegolaComune, 29>& RegoleComuni() {
    static const std::array<TRegolaComune, 29> Regole{{
        {"B939",
         [](const TContesto& c) {
             return Positivo(c.d.E) || (Centesimi(c.d.P + c.d.U - c.d.D5) > Centesimi(0.8 * c.XT) &&
                                        NonOltre(c.XT, c.LIM()));
         }},
        {"F592", RedditiFondiari(10000, 8000)},
        {"L339",
         [](const TContesto& c) {
             // Leaves FT and RC016 out of the income. The route by age accepts an income equal to
             // the limit; the route by REL "1" does not.
             const double ti = c.TI + c.d.LM38;
             return (NonOltre(ti, c.LIM()) && Uguale(c.d.E + c.d.H, c.TOT) && Nullo(c.d.FT) && c.EtaOltre(65)) ||
                    (Sotto(ti, c.LIM()) && Uguale(c.d.P + c.d.U - c.d.Uc, c.TOT) && Nullo(c.d.FT) && c.Rel({"1"}));
         }},
        {"G535", [](const TContesto& c) { return NonOltre(c.X, c.LIM()) || c.Rel({"2", "3"}); }},
        {"A568",
         [](const TContesto& c) {
             return NonOltre(c.TI + c.d.LM38, c.LIM()) && Uguale(c.d.E, c.TOT) && c.EtaOltre(65) && Nullo(c.d.FT);
         }},
        {"H010", [](const TContesto& c) { return NonOltre(c.X, c.LIM()) && Centesimi(c.Z) >= Centesimi(0.7 * c.XT); }},
        {"G843",
         [](const TContesto& c) {
             // The sums are those of SenzaCedolare with O9, but FT need not be zero here; it is
             // merely left out of Y.
             return (Sotto(c.Y, 10000) && Uguale(c.Z, c.TOT)) || (Sotto(c.Y, 10000) && Uguale(c.d.O9 + c.d.Q, c.TOT));
         }},
        {"L752", [](const TContesto& c) { return NonOltre(c.X, 10000) || (NonOltre(c.XT, 0) && c.LIM() >= 0); }},
        {"H996",
         [](const TContesto& c) {
             // 90% of TOT is the share that one kind of income must reach. With TOT and XT at
             // 10000, v is 9000: an E of 9000 exempts under the 12000 ceiling, while the first
             // route fails because XT is not below 8000.
             const double v = RoundAmount(2, 0.9 * c.TOT);
             return (Centesimi(c.d.P + c.d.U - c.d.D5) >= Centesimi(v) && Sotto(c.XT, 8000)) ||
                    (NonOltre(v, c.d.E) && Sotto(c.XT, 12000));
         }},
        {"G822", SenzaCedolare(10000, 7500, true)},
        {"F930", LavoroEImmobili(12000)},
        {"A616", SenzaCedolare(10000, 4000, true)},
        {"F686", SogliaOZO9(12000, 13000)},
        {"I177", SogliaOZO9(12000, 13000)},
        {"C113", SogliaOZO9(10000, 12000)},
        {"B390",
         [](const TContesto& c) {
             // The first route leaves RC016 out of the income and ignores the stored limit; the
             // second uses the full X with the stored limit, and needs REL "2" or "3".
             return NonOltre(c.TI + c.d.FT + c.d.LM38, 10000) || (NonOltre(c.X, c.LIM()) && c.Rel({"2", "3"}));
         }},
        {"A535", SenzaCedolare(8000, 4000, false)},
        {"M327", SogliaOTotale(13000, 15000, &TContesto::Z)},
        {"B647", SogliaOZO9(10000, 12000)},
        {"I232", SogliaOTotale(10000, 11000, &TContesto::Z)},
        {"G702", SogliaOTotale(12000, 14000, &TContesto::Z)},
        {"B303", SogliaOZO9(10000, 12000)},
        {"G254", SogliaOTotale(10000, 12000, &TContesto::Z)},
        {"I046", SogliaOTotale(10500, 12500, &TContesto::Z)},
        {"D412",
         [](const TContesto& c) {
             return Uguale(c.d.B + c.d.H + c.d.A + c.EM, c.TOT) && NonOltre(c.X, c.LIM());
         }},
        {"L702", LavoroEImmobili(12000)},
        {"I422",
         [](const TContesto& c) {
             return NonOltre(c.X, c.LIM()) && (Uguale(c.Z + c.d.O9, c.TOT) || Uguale(c.d.E + c.d.H, c.TOT));
         }},
        {"B950", SogliaOZO9(11000, 12000)},
        {"I445", RedditiFondiari(12000, 10000)},
    }};
    return Regole;
}

// The first entry with the code decides, so a second one for the same municipality would never
// run. A municipality not listed gets no exemption here.
bool EsenteRegolaComune(const QString& Comune, const TContesto& c) {
    for (const TRegolaComune& r : RegoleComuni())
        if (Comune == QLatin1String(r.Comune))
            return r.Esente(c);
    return false;
}

} // namespace
} // namespace LocaliAddizionaleComunale

// One capital letter and three digits, nothing around them. The anchors are needed because match()
// would otherwise accept the pattern inside a longer text.
bool CodiceCatastaleValido(const QString& Codice) {
    static const QRegularExpression Re(QStringLiteral("^[A-Z][0-9]{3}$"));
    return Re.match(Codice).hasMatch();
}

// In each pair the CodCom_Fusione field wins over the Cod_com0101 one. The advance uses its own
// pair when either field is filled, else it falls back on the balance's municipality.
QString ComuneAddizionale(const TAUdati& Scheda, bool Saldo) {
    QString comune = Scheda.CodCom_Fusione.isEmpty() ? Scheda.Cod_com0101_saldo : Scheda.CodCom_Fusione;
    if (!Saldo && (!Scheda.Cod_com0101_acconto.isEmpty() || !Scheda.CodCom_Fusione_Ac.isEmpty()))
        comune = Scheda.CodCom_Fusione_Ac.isEmpty() ? Scheda.Cod_com0101_acconto : Scheda.CodCom_Fusione_Ac;
    return comune.trimmed();
}

namespace LocaliAddizionaleComunale {
namespace {

// The rates asked for: the rows read once, the brackets of each year asked for read once.
TTariffeComunali LeggiTariffe(const QString& Comune, bool Saldo, bool Acconto) {
    // Must precede the validity check, which an empty code would also fail, giving a message that
    // quotes an empty name.
    if (Comune.isEmpty()) {
        ViewMessaggio({QStringLiteral("Addizionale comunale non calcolata: comune non indicato."),
                       QStringLiteral("Indicarlo in ") + DoveAltriDati(QStringLiteral("Comune al 01/01/2024 (saldo)"))},
                      QStringLiteral("Addizionale comunale"), mtWarning);
        return {};
    }
    if (!CodiceCatastaleValido(Comune)) {
        AvvisaNonCalcolata(Comune, QStringLiteral("Codice catastale non valido: correggerlo in ") +
                                       DoveAltriDati(QStringLiteral("Comune al 01/01/2024 (saldo)")));
        return {};
    }
    try {
        TTariffeComunali t;
        bool letta = LeggiRighe(Comune, t);
        // LeggiRighe fills both years; dropping the one not asked for avoids reading its brackets
        // and reporting it as missing.
        if (!Saldo)
            t.Saldo.reset();
        if (!Acconto)
            t.Acconto.reset();
        if (letta && t.Saldo && t.Saldo->Scaglioni)
            letta = LeggiScaglioni(Comune, *t.Saldo);
        if (letta && t.Acconto && t.Acconto->Scaglioni) {
            // When the advance rests on the 2024 row, its brackets are those just read for the
            // balance and are copied, which is why the balance goes first. If the balance was
            // dropped above, they are read here.
            if (t.Saldo && t.Saldo->Anno == t.Acconto->Anno)
                t.Acconto->ListaScaglioni = t.Saldo->ListaScaglioni;
            else
                letta = LeggiScaglioni(Comune, *t.Acconto);
        }
        // One failed read discards everything, even a year already complete, so no rate goes out
        // without its brackets.
        if (!letta) {
            AvvisaNonCalcolata(Comune, CausaLetturaFallita());
            return {};
        }
        // Only warns: if just an accepted 2025 row exists, the balance is reported missing but the
        // advance is still returned.
        if ((Saldo && !t.Saldo) || (Acconto && !t.Acconto))
            AvvisaNonCalcolata(Comune, QStringLiteral("Il comune non è presente nella tabella delle aliquote ") +
                                           QLatin1String(TabellaAddizionaliComunali));
        return t;
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("ComputeMunicipalSurcharge"),
                                  {QStringLiteral("Codice comune: ") + Comune});
        return {};
    }
}

} // namespace
} // namespace LocaliAddizionaleComunale

std::optional<TTariffaComunale> LeggiTariffaComunale(const QString& Comune, bool Saldo) {
    using namespace LocaliAddizionaleComunale;
    TTariffeComunali t = LeggiTariffe(Comune, Saldo, !Saldo);
    return Saldo ? t.Saldo : t.Acconto;
}

// Meant for callers needing both years: the rows are queried once, where two calls to
// LeggiTariffaComunale would query them twice.
TTariffeComunali LeggiTariffeComunali(const QString& Comune) {
    using namespace LocaliAddizionaleComunale;
    return LeggiTariffe(Comune, true, true);
}

// Adds up the slice of x falling in each bracket, unrounded; brackets must be ascending and
// adjoining, since each counts only its own width. With 0-15000 at 0.5%, 15000-28000 at 0.7% and x
// 20000, it gives 75 + 35 = 110.
double ComputeBracketSurcharge(const QList<TScaglioneComunale>& Scaglioni, double x) {
    using namespace LocaliAddizionaleComunale;
    // The empty check must come first, because front() needs an element. An x at or below the
    // first minimum owes nothing.
    if (Scaglioni.isEmpty() || !Sotto(Scaglioni.front().Minimo, x))
        return 0;
    double totale = 0;
    for (qsizetype i = 0; i < Scaglioni.size(); ++i) {
        const TScaglioneComunale& s = Scaglioni.at(i);
        // The last bracket is open, whatever upper bound it was given.
        const bool ultimo = i == Scaglioni.size() - 1;
        // An x equal to the upper bound ends in this bracket. Without the check for the last one,
        // a final bracket from 28000 with a stored maximum of 0 would add a negative width of
        // -28000.
        if (ultimo || NonOltre(x, s.Massimo)) {
            totale += (x - s.Minimo) * s.Aliquota / 100;
            break;
        }
        totale += (s.Massimo - s.Minimo) * s.Aliquota / 100;
    }
    return totale;
}

// Computes the amount before the exemption, which is all or nothing: an exempt taxpayer gets 0,
// never a reduced amount. Testo and Aliquota report which case applied, and the result is not
// rounded.
double CalcolaSuTariffa(const QString& Comune, const TTariffaComunale& Tariffa, const TDatiAddizionaleComunale& Dati,
                        QString& Testo, double& Aliquota) {
    using namespace LocaliAddizionaleComunale;
    double risultato = 0;
    if (Tariffa.Scaglioni) {
        risultato = ComputeBracketSurcharge(Tariffa.ListaScaglioni, Dati.TI);
        // Several rates apply at once, so no single one can be reported.
        Aliquota = 0;
        Testo = TestoScaglioni;
    } else {
        risultato = Dati.TI * Tariffa.Aliquota / 100;
        Aliquota = Tariffa.Aliquota;
        Testo = TestoAliquotaOrdinaria;
    }
    // "0" skips the municipality rules as well as the variants; an empty code does not, so a rule
    // in RegoleComuni can still exempt.
    if (Tariffa.CodEsenzione == u"0")
        return risultato;
    const TContesto c(Dati, Tariffa);
    if (EsenteVariante(Comune, c) || EsenteRegolaComune(Comune, c)) {
        Aliquota = 0;
        Testo = TestoEsenzione;
        return 0;
    }
    return risultato;
}

double ComputeMunicipalSurcharge(const QString& Comune, bool Saldo, const TDatiAddizionaleComunale& Dati,
                                 QString& Testo, double& Aliquota) {
    // Cleared first so that, when no rate is found, the caller gets 0 with an empty Testo instead
    // of values left from an earlier call.
    Testo.clear();
    Aliquota = 0;
    const std::optional<TTariffaComunale> t = LeggiTariffaComunale(Comune, Saldo);
    if (!t)
        return 0;
    return CalcolaSuTariffa(Comune, *t, Dati, Testo, Aliquota);
}
