/*
 * Works out one tax credit element at a time and, on the first element, the summary over the whole
 * return. Ripresa stores in Somme what the database holds for the other elements; Calcolo copies
 * the mask's codes and amounts and those sums into a TDatiRU, hands it to CalcolaRU, which touches
 * neither mask nor database, and writes the result back. Somme and Azzerati carry state between
 * these calls, so the ripresa has to run before the calcolo and the calcolo before the save's
 * warning.
 */
#include "sections/QuadroRU.h"

#include "database/sessione/LibDB.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibEccezioni.h"
#include "framework/LibUtilsMessaggi.h"
#include "masks/LibDistinteForm.h"
#include "masks/LibMaskFormCampi.h"
#include "sections/ElenchiCodici.h"
#include "sections/LibModuloQuadro.h"
#include "taxpayers/LibDatiDichiarante.h"
#include "framework/LibImporti.h"

#include <algorithm>
#include <cmath>

namespace LocaliQuadroRU {
using namespace CampoRU;

namespace {

// Used twice: inside the SQL over the other elements and by CodiceSommatoRU for the element on the
// mask. A code changed here changes both, so a credit is counted alike wherever it stands.
constexpr const char* CodiciSommati[] = {
    "02", "03", "05", "09", "VS", "TS", "17", "24", "30", "34", "48", "50", "51", "53", "54",
    "55", "63", "74", "75", "77", "78", "87", "93", "96", "A4", "A5", "A6", "A7", "A8", "C7",
    "C2", "D1", "E9", "G1", "I8", "I9", "L2", "L6", "L9", "N7", "R3", "T2", "T8", "U1", "U5"};

constexpr double PrimaSoglia = 250000;
constexpr double SecondaSoglia = 2000000;

// The amounts of the residue of 131.
constexpr int AggiuntiResiduo[] = {107, 106, 115, 124};
constexpr int SottrattiResiduo[] = {117, 116, 118, 119, 120, 121, 122, 123, 125, 126, 127, 128, 129};

// The blocks: a total and its addends.
struct TBloccoRU {
    int Totale;
    // A block with fewer than six addends is filled up with 0, which is no field: readers have to
    // skip it, as in 187 with its three zeros.
    int Addendi[6];
};
constexpr TBloccoRU Blocchi[] = {
    {142, {132, 135, 137, 139, 140, 141}}, {153, {145, 148, 150, 151, 152}}, {163, {155, 158, 160, 161, 162}},
    {174, {166, 169, 171, 172, 173}},      {185, {177, 180, 182, 183, 184}}, {187, {188, 189, 190}},
};

// The eight code/amount pairs: code, amount, used, rest; the first four read by the summary's
// limit as stored before the calcolo works them out again.
struct TCoppiaRU {
    int Codice, Importo, Utilizzato, Differenza;
    const char* ColonnaCodice;
    const char* ColonnaImporto;
};
// The order matters: RipresaDaAltriElementi takes entries 0 to 3 for one sum and 4 to 7 for
// another, and CalcolaRU names the rests of the first four, 268, 274, 280 and 286, directly.
constexpr TCoppiaRU Coppie[] = {
    {264, 266, 267, 268, "ru523002", "ru523004"}, {270, 272, 273, 274, "ru524002", "ru524004"},
    {276, 278, 279, 280, "ru525002", "ru525004"}, {282, 284, 285, 286, "ru526002", "ru526004"},
    {287, 289, 290, 291, "ru527001", "ru527003"}, {292, 294, 295, 296, "ru528001", "ru528003"},
    {297, 299, 300, 301, "ru529001", "ru529003"}, {302, 304, 305, 306, "ru530001", "ru530003"},
};
const QString CodiceCoppieSommate = QStringLiteral("23");

// The code fields that take their check table from the credit codes, in the groups of the layout.
constexpr int CampiCodice[] = {103, 195, 200, 205, 210, 215, 220, 225, 230, 235, 240,
                               264, 270, 276, 282, 287, 292, 297, 302, 307, 310, 313, 316};

constexpr int CampiCessione[] = {196, 201, 206, 211, 216};
constexpr int CampiTrasferimento[] = {221, 226, 231, 236, 241};
constexpr int CampiAnno[] = {263, 269, 275, 281};
const QString RigoDistinta = QStringLiteral("RU512Altri");

template <typename C> bool Contiene(const C& Campi, int IdMask) {
    return std::ranges::find(Campi, IdMask) != std::end(Campi);
}

// ---- The mask ----

// What the ripresa of element 1 found, and the lines the last calcolo cleared.
TSommeRU Somme;
// Overwritten by each calcolo, not appended to, so the warning of a save tells of the last run
// only.
QString Azzerati;

void DopoInitLayout() {
    for (const int id : CampiCodice)
        AddMaskEditButton(id, 119, ImmagineBottone, QStringLiteral("Tabella crediti"), true, {}, {}, true);
    const QString& sigla = PrgConf.AppInfo.Sigla;
    QList<int> disabilitati;
    if (sigla == QLatin1String("ZOV"))
        disabilitati = {123, 126, 257};
    else if (sigla == QLatin1String("USP"))
        disabilitati = {120, 121, 123, 126, 257, 260, 261};
    else if (sigla == QLatin1String("ENC"))
        disabilitati = {123, 126};
    EnableMaskFields(disabilitati, false);
    SetMaskVisible({Collegamento}, false);
}

void DopoInit() {
    DopoInitLayout();
    SelezionaCodiceTributo();
}

QString ElencoCodici(std::span<const char* const> Codici) {
    QStringList l;
    for (const char* c : Codici)
        l << Letterale(QString::fromLatin1(c));
    return l.join(QStringLiteral(", "));
}

// The sums of element 1 over the return's other elements, in one statement.
void RipresaDaAltriElementi() {
    // The code is tested inside the sums and not in the where clause, because the "23" pairs count
    // on every row, whatever credit code the row itself has.
    const QString sommato = QStringLiteral("ru001001 in (") + ElencoCodici(CodiciSommati) + u')';
    const auto seSommato = [&sommato](const QString& Colonna) -> QString {
        return QStringLiteral("case when ") + sommato + QStringLiteral(" then coalesce(") + Colonna +
               QStringLiteral(", 0) else 0 end");
    };
    const auto coppie23 = [](int Primo, int Ultimo) {
        // The terms of a row are joined by +, where a single null would make the row's whole sum
        // null and lose the other pairs; coalesce turns it into 0.
        QStringList termini;
        for (int i = Primo; i <= Ultimo; ++i)
            termini << QStringLiteral("case when %1 = %2 then coalesce(%3, 0) else 0 end")
                           .arg(QLatin1String(Coppie[i].ColonnaCodice), Letterale(CodiceCoppieSommate),
                                QLatin1String(Coppie[i].ColonnaImporto));
        return termini.join(QStringLiteral(" + "));
    };
    // The order is that of the members of TSommeRU, A to E, which take s[0] to s[4] below.
    const QStringList espressioni = {seSommato(QStringLiteral("ru002001")), coppie23(0, 3), coppie23(4, 7),
                                     seSommato(QStringLiteral("ru003001")), seSommato(QStringLiteral("ru005003"))};
    QList<double> s;
    constexpr int OperatoreMaggiore = 3;
    // The condition on key2 leaves element 1 out: CalcolaRU adds that element's own amounts from
    // the mask, and reading it here too would count it twice.
    if (!SommeDichiarazione(IdResRU, espressioni, s, SQLConfrontoInt(QStringLiteral("key2"), OperatoreMaggiore, 1))) {
        SegnalaEccezione(QStringLiteral("RipresaDaAltriElementi"));
        return;
    }
    Somme = {s[0], s[1], s[2], s[3], s[4]};
}

void Ripresa() {
    AggiornaBottoneDistinta(AltriCrediti, RigoDistinta, Collegamento);
    if (GetMaskInteger(Elemento) == 1)
        RipresaDaAltriElementi();
}

// Every amount field the calcolo reads.
QList<int> CampiImporto() {
    // CalcolaRU takes a field that is missing from Importi as 0 without complaint, so an amount
    // that a formula starts to read has to appear in this list.
    QList<int> c(std::begin(AggiuntiResiduo), std::end(AggiuntiResiduo));
    c.append(QList<int>(std::begin(SottrattiResiduo), std::end(SottrattiResiduo)));
    for (const TBloccoRU& b : Blocchi)
        for (const int id : b.Addendi)
            if (id)
                c << id;
    for (const TCoppiaRU& p : Coppie)
        c << p.Importo << p.Utilizzato << p.Differenza;
    // The range holds results as well as inputs; CalcolaRU reads 245, 249, 251, 254 to 257 and 259
    // from it.
    for (int id = AltriCrediti; id <= UltimoRiepilogo; ++id)
        c << id;
    return c;
}

void Calcolo() {
    TDatiRU d;
    d.Elemento = GetMaskInteger(Elemento);
    d.Codice = GetMaskString(Codice).trimmed();
    for (const TCoppiaRU& p : Coppie)
        d.CodiciCoppie[p.Codice] = GetMaskString(p.Codice).trimmed();
    for (const int id : CampiImporto())
        d.Importi[id] = GetMaskFloat(id);
    d.Somme = Somme;
    const TRisultatoRU r = CalcolaRU(d);
    Azzerati = r.Azzerati;
    // Emptying comes before writing. On an element after the first the result holds no field of
    // this range, so the fields stay empty; 245 lies outside it and is kept.
    if (r.SvuotaRiepilogo)
        ClearMaskFieldsRange(PrimoRiepilogo, UltimoRiepilogo);
    for (const auto& [idMask, valore] : r.Importi)
        SetMaskFloat(idMask, valore);
    if (r.SuperaResiduoUtilizzabile)
        ViewMessaggioStr(QStringLiteral("RU522001 + RU522002 superiore al \"Credito Residuo Utilizzabile\""), {},
                         mtInformation);
}

constexpr TCodiceElenco Cessione[] = {
    {"1", "in caso di cessione del credito ai sensi dell’art. 1260 c.c."},
    {"2", "in caso di cessione del credito ai sensi dell’art. 43-ter del D.P.R. n. 602 del 1973"},
    {"3", "in caso di operazione straordinaria o di trasferimento d'azienda"},
    {"4", "in caso di attribuzione del credito dalla società “trasparente” o dal Trust"},
};
constexpr TCodiceElenco TrasferimentoPerTrasparenza = {"2", "in caso di trasferimento del credito per trasparenza"};
constexpr TCodiceElenco Trasferimento[] = {
    {"1", "in caso di cessione del credito ai sensi dell’art. 1260 c.c."},
    {"2", "in caso di cessione del credito ai sensi dell’art. 43-ter del D.P.R. n. 602 del 1973"},
    {"3", "in caso di trasferimento del credito unitamente all’azienda"},
};

// Code 2 of both lists by model code: the assignment of art. 43-ter for "USC", the transfer by
// transparency of "trasferimento" for "ZOV" and "USP"; no code 2 for the others.
QList<TCodiceElenco> ElencoPerModello(std::span<const TCodiceElenco> Elenco, bool Trasferimenti) {
    const QString& sigla = PrgConf.AppInfo.Sigla;
    QList<TCodiceElenco> voci;
    for (const TCodiceElenco& v : Elenco) {
        // For "ZOV" the first list gives codes 1, 3 and 4 and the second 1, 2 with the
        // transparency text, and 3; for "ENC" the second gives just 1 and 3.
        if (QLatin1String(v.Codice) != QLatin1String("2"))
            voci << v;
        else if (sigla == QLatin1String("USC"))
            voci << v;
        else if (Trasferimenti && (sigla == QLatin1String("ZOV") || sigla == QLatin1String("USP")))
            voci << TrasferimentoPerTrasparenza;
    }
    return voci;
}

void CaricaValori(int IdMask, const QStringList& Valori) {
    ClearMaskItemsComboBox(IdMask);
    for (const QString& v : Valori)
        AddMaskItemComboBox(IdMask, v, {});
}

// An empty code empties the description; a code that cannot be looked up leaves the text that was
// there.
void LeggiDescrizione() {
    const QString codice = GetMaskString(Codice).trimmed();
    if (codice.isEmpty()) {
        SetMaskString(Descrizione, QString());
        return;
    }
    QVariantList valori(1);
    if (UniDB && UniDB->EsisteTabella(TabellaCodiciRU, false) &&
        GetValoreCampi(TabellaCodiciRU, QStringLiteral("key1"), codice, {QStringLiteral("descriz")}, valori))
        SetMaskString(Descrizione, valori[0].toString().trimmed());
}

int GestioneCampo(int IdMask, int, TFaseCampo Fase) {
    // The order of the tests counts: AltriCrediti is caught in every phase before the entry lists
    // are reached, and the code fields react to their button only, apart from Codice, which also
    // refreshes the description when left.
    if (Fase == fcBottone && Contiene(CampiCodice, IdMask)) {
        ViewMaskTabellaDiControllo(IdMask);
    } else if (Fase == fcUscita && IdMask == Codice) {
        LeggiDescrizione();
    } else if (IdMask == AltriCrediti) {
        GestioneCampoDistinta(AltriCrediti, Fase, RigoDistinta, Collegamento);
    } else if (Fase == fcIngresso) {
        if (IdMask == 105)
            CaricaValori(IdMask, {QStringLiteral("1"), QStringLiteral("2")});
        else if (IdMask == 165)
            CaricaValori(IdMask, QStringLiteral("A B C D E F G H I L M N").split(u' '));
        else if (IdMask == 176)
            CaricaValori(IdMask, QStringLiteral("A B C D E F G").split(u' '));
        else if (Contiene(CampiCessione, IdMask))
            CaricaElencoCodici(IdMask, ElencoPerModello(Cessione, false));
        else if (Contiene(CampiTrasferimento, IdMask))
            CaricaElencoCodici(IdMask, ElencoPerModello(Trasferimento, true));
        else if (Contiene(CampiAnno, IdMask))
            CaricaComboIntervallo(IdMask, QStringLiteral("2022"), QStringLiteral("2008"));
    }
    return 0;
}

int ControlloSalvataggio() {
    const QString avviso = AvvisoAzzeratiRU(Azzerati);
    if (!avviso.isEmpty())
        ViewMessaggioStr(avviso, {}, mtWarning);
    return 0;
}

TDescrittoreQuadro CreaQuadroRU() {
    TDescrittoreQuadro q;
    q.IdRes = IdResRU;
    const QString versione = QStringLiteral("25.3.26");
    q.Varianti = {{QString(), versione, {}, 0},
                  {QStringLiteral("ZOV"), versione, {}, 12},
                  {QStringLiteral("ENC"), versione, {}, 18},
                  {QStringLiteral("USP"), versione, {}, 14},
                  {QStringLiteral("USC"), versione, {}, 16}};
    q.NumeroDispatcher = 126;
    // Clears what the section keeps outside the mask, so that the sums of one return do not enter
    // the summary of another.
    q.AzzeraStato = [] {
        Somme = {};
        Azzerati.clear();
    };
    q.Routine.DopoInit = DopoInit;
    q.Routine.GestioneCampo = GestioneCampo;
    q.Routine.Ripresa = Ripresa;
    q.Routine.Calcolo = Calcolo;
    q.Routine.ControlloSalvataggio = ControlloSalvataggio;
    return q;
}

} // namespace
} // namespace LocaliQuadroRU

// One read of the credit codes serves every code field: each gets a copy as its check table.
// Without the table the fields get none.
void SelezionaCodiceTributo() {
    using namespace LocaliQuadroRU;
    try {
        if (!UniDB || !UniDB->EsisteTabella(TabellaCodiciRU, false))
            return;
        const TQueryAperta q(
            EseguiQuery(SQLSelect({QStringLiteral("*")}) + SQLFrom(TabellaCodiciRU) + SQLOrderBy({QStringLiteral("key1")})));
        if (!q)
            return;
        AssignMaskTabellaDiControllo(QList<int>(std::begin(CampiCodice), std::end(CampiCodice)), q.get(), QStringLiteral("key1"));
    } catch (const EAbort&) {
        // EAbort goes on to the caller; any other error is reported and ends here, so DopoInit
        // still completes.
        throw;
    } catch (...) {
        SegnalaEccezione(QStringLiteral("SelezionaCodiceTributo"));
    }
}

std::span<const char* const> CodiciSommatiRU() {
    using namespace LocaliQuadroRU;
    return CodiciSommati;
}

bool CodiceSommatoRU(const QString& Codice) {
    using namespace LocaliQuadroRU;
    return std::ranges::any_of(CodiciSommati, [&Codice](const char* c) { return Codice == QLatin1String(c); });
}

TRisultatoRU CalcolaRU(const TDatiRU& Dati) {
    using namespace LocaliQuadroRU;
    TRisultatoRU r;
    // The amounts are read through v, so a field absent from Importi gives 0 instead of an error.
    const auto v = [&Dati](int IdMask) {
        const auto i = Dati.Importi.find(IdMask);
        return i == Dati.Importi.end() ? 0 : ImportoFinito(i->second);
    };
    double g = 0;
    for (const int id : AggiuntiResiduo)
        g += v(id);
    for (const int id : SottrattiResiduo)
        g -= v(id);
    // With 107 = 1,000 and 117 = 300 the residue is 700. With 117 = 1,200 it would be -200: 131
    // becomes 0 and the line is noted for the warning. Code "06" always gets 0, and is noted only
    // when the sum is negative.
    r.Importi[Residuo] = Dati.Codice == QLatin1String("06") || g < 0 ? 0 : g;
    if (g < 0)
        r.Azzerati += QStringLiteral("RU12 - ");
    for (const TBloccoRU& b : Blocchi) {
        double totale = 0;
        for (const int id : b.Addendi)
            totale += id ? v(id) : 0;
        r.Importi[b.Totale] = totale;
    }

    const bool sommato = CodiceSommatoRU(Dati.Codice);
    if (Dati.Elemento < 2) {
        const TSommeRU& s = Dati.Somme;
        // The own amounts of this element are added from the mask, 106 only when its code is
        // summed. The "23" pairs below count for every code.
        double crediti = ImportoFinito(s.A) + ImportoFinito(s.B) + ImportoFinito(s.C) + (sommato ? v(106) : 0);
        for (const TCoppiaRU& p : Coppie)
            if (Dati.CodiciCoppie.value(p.Codice) == CodiceCoppieSommate)
                crediti += v(p.Importo);
        const double c246 = v(AltriCrediti) + crediti;
        const double c247 = ImportoFinito(s.D) + ImportoFinito(s.E) + (sommato ? v(107) + v(115) : 0);
        const double c248 = c246 + c247;
        double c249 = v(249);
        double c250 = std::max(c248 - c249, 0.0);
        // At or under the limit a 249 entered by the user is overwritten with 0 too. Above it, 248
        // = 300,000 and 249 = 100,000 give 250 = 200,000.
        if (c248 <= PrimaSoglia) {
            c249 = 0;
            c250 = 0;
        }
        const double c251 = v(251);
        // With 250 = 3,000,000 and 251 = 500,000, 252 is 2,000,000 - 500,000 + 250,000 = 1,750,000
        // and 253 is 1,250,000. When 251 reaches 2,000,000, 252 is 0 and 253 takes all of 250.
        const double c252 = c250 > PrimaSoglia && SecondaSoglia - c251 > 0 ? SecondaSoglia - c251 + PrimaSoglia : 0;
        double c253 = c250 - c252;
        // 252 can exceed 250: with 250 = 280,000 and 251 = 0 it is 2,250,000, so 253 is set to 0
        // and RU515 is noted.
        if (c253 < 0) {
            c253 = 0;
            r.Azzerati += QStringLiteral("RU515 - ");
        }
        const double c258 = v(255) + v(254) + v(256) + v(257);
        const double m = std::min(v(259), SecondaSoglia);
        // The rests come from the input, as they stood before the loop at the end works them out
        // again. With all rests and 258 at 0 and 259 = 1,500,000 the usable residue is 2,250,000 -
        // 1,500,000 = 750,000.
        const double residuoUtilizzabile =
            std::max(v(268) + v(274) + v(280) + v(286) + SecondaSoglia + PrimaSoglia - c258 - m, 0.0);
        // For any other code 260 and 261 are 0, and as the usable residue is never negative the
        // notice cannot arise.
        const bool rigo522 = Dati.Codice == QLatin1String("17") || Dati.Codice == QLatin1String("99");
        const double c260 = rigo522 ? v(121) : 0;
        const double c261 = rigo522 ? v(122) : 0;
        r.Importi.insert({{246, c246}, {247, c247}, {248, c248}, {249, c249}, {250, c250}, {252, c252},
                          {253, c253}, {258, c258}, {260, c260}, {261, c261}, {262, c260 + c261}});
        r.SuperaResiduoUtilizzabile = c260 + c261 > residuoUtilizzabile;
    } else {
        r.SvuotaRiepilogo = true;
    }
    // Done for every element and not held at 0: a use above the amount gives a negative rest.
    for (const TCoppiaRU& p : Coppie)
        r.Importi[p.Differenza] = v(p.Importo) - v(p.Utilizzato);
    r.Importi[319] = v(120) + v(121);
    return r;
}

QString AvvisoAzzeratiRU(const QString& Azzerati) {
    if (Azzerati.isEmpty())
        return {};
    return QStringLiteral("I seguenti righi sono stati azzerati\n\rperchè risultano negativi: \n\r\n\r") + Azzerati;
}

const TDescrittoreQuadro& QuadroRU() {
    using namespace LocaliQuadroRU;
    static const TDescrittoreQuadro quadro = CreaQuadroRU();
    return quadro;
}

bool ApriQuadroRU() {
    return ApriQuadro(QuadroRU());
}
