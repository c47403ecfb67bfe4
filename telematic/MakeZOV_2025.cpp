/*
 * Fills the fixed-position records of a tax return's telematic supply: record B in full, and the
 * heading of each detail record. Record B draws on the return's frontispiece row, the registry
 * cards of taxpayer, signer and intermediary, and the sections' own tables, which decide the
 * section boxes. Table names, column places and the detail heading are worked out at first use and
 * kept in the object, while rows are asked for again at each use. Legami ties it together: its
 * order is the order of the places kept for the row, so every reader of that row depends on it.
 * Values that do not fit are refused with an exception naming the field, not written in part.
 */
#include "telematic/MakeZOV_2025.h"

#include "database/definizioni/LibResUtils.h"
#include "database/sessione/LibDB.h"
#include "database/sessione/LibDBNomiCampi.h"
#include "framework/LibCodiceFiscale.h"
#include "framework/LibGlobals.h"
#include "program/ColonneFrontespizio.h"
#include "program/Y317Prg.h"
#include "shell/LibStatoQuadri.h"
#include "taxpayers/LibAnagraficaUnica.h"
#include "taxpayers/LibFlagFrontespizio.h"
#include "telematic/LibIntermediari.h"

#include <QDate>

#include <algorithm>
#include <cstring>

namespace {

// Each pair is the name this code asks for and the table column that holds it: F("integrat3")
// reads the column integr8ter. RigaFrontespizio asks for the columns in this order and
// TFrontespizio finds a value by the same index, so a pair may be added or moved freely, but the
// places must always be built from this same array. FlagFrontespizio counts on its length too,
// since the columns it needs are read right after these.
constexpr TLegameRecordB Legami[] = {
    {"key1", "key1"},
    {"key30", "key30"},
    {"key35", "key35"},
    {"comunicacpb", "comunicacpb"},
    {"key11", "key11"},
    {"key12", "key12"},
    {"key13", "key13"},
    {"key14", "key14"},
    {"quadriper730", "quadriper730"},
    {"rettif730", "rettif730"},
    {"correttiva", "correttiva"},
    {"integrativ", "integrativa"},
    {"integrat3", "integr8ter"},
    {"integratec", "integrvar"},
    {"statocivil", "statociv"},
    {"datavariaz", "datavar"},
    {"casipart_1", "casipart_1"},
    {"casipart_2", "casipart_2"},
    {"dal_period", "dal_period"},
    {"al_period", "al_period"},
    {"stato", "stato"},
    {"situazione", "situazione"},
    {"liq_volon", "liq_volon"},
    {"imm_seques", "imm_seques"},
    {"cessata_att", "cessata_att"},
    {"canonerai", "canonetv"},
    {"stato_opz", "stato8x1000"},
    {"chiesa", "scelta8x1000"},
    {"flag1_2002", "anom8x1000"},
    {"fir5mille", "fir5mille"},
    {"piva5mille", "piva5mille"},
    {"opz5mille", "scelta5x1000"},
    {"flag1_2006", "flag1_2006"},
    {"anom5mille", "anom5x1000"},
    {"key69", "partito2x1000"},
    // The section boxes in the frontispiece's order.
    {"x1", "qc_ra"},
    {"x2", "qc_rb"},
    {"x3", "qc_rc"},
    {"x4", "qc_fam"},
    {"x5", "qc_rp"},
    {"x6", "qc_rn"},
    {"x7", "qc_rv"},
    {"x8", "qc_cr"},
    {"x9", "qc_rx"},
    {"x10", "qc_re"},
    {"x11", "qc_rh"},
    {"x12", "qc_rl"},
    {"x13", "qc_rm"},
    {"x14", "qc_rr"},
    {"x15", "qc_rt"},
    {"x16", "qc_rf"},
    {"x17", "qc_rg"},
    {"x18", "qc_rd"},
    {"x19", "qc_rs"},
    {"x20", "qc_rq"},
    {"x21", "qc_lm"},
    {"x22", "qc_ce"},
    {"x23", "qc_tr"},
    {"x24", "qc_ru"},
    {"x25", "qc_fc"},
    {"x26", "qc_rb11"},
    {"x27", "qc_di"},
    {"x28", "qc_nr"},
    {"x29", "qc_cp"},
    {"x30", "x30"},
    {"key23", "key23"},
    {"key37", "key37"},
    // The taxpayer's signature, as the frontispiece or the signature command gives it.
    {"key16", ColonnaFirmaDichiarante.data()},
    {"estera", "estera"},
    {"italiana", "italiana"},
    {"codimpatriati", "codimpatriati"},
    {"eventi2002", "eventi2002"},
    {"situaz_par", "situaz_par"},
    {"vistosbonus", "vistosbonus"},
    {"key41", "key41"},
    {"key39", "key39"},
    {"cferede_ra", "cfrapp"},
    {"cferede_ca", "codcarica"},
    {"datanomina", "datanomina"},
    {"cfsocdich", "cfsocdich"},
    {"periodoliq", "datainizio"},
    {"liq_ocurat", "liq_ocurat"},
    {"fine", "datafine"},
    {"rapp_ester", "rapp_ester"},
    // The intermediary and the engagement as the frontispiece keeps them.
    {"key4", ColonnaIntermediario.data()},
    {"key5", ColonnaDataImpegno.data()},
    {"key6", ColonnaPredispostaDa.data()},
    {"key17", ColonnaFirmaIntermediario.data()},
    {"key19", "key19"},
    {"key38", "key38"},
    {"cfcaf_1", "cfcaf_1"},
    {"cfcaf_2", "cfcaf_2"},
    {"cfcaf_3", "cfcaf_3"},
    {"firmacaf", "firmacaf"},
    {"cf1_2006", "cf1_2006"},
    {"cf2_2006", "cf2_2006"},
    {"firma_2006", "firma_2006"},
};

// Record B's numeric fields, zero-filled before anything is written: position and length.
constexpr std::pair<int, int> CampiNumerici[] = {
    {90, 1},   {91, 1},   {93, 1},   {94, 1},   {95, 1},   {96, 1},   {97, 1},   {98, 1},   {99, 1},
    {103, 1},  {104, 1},  {105, 1},  {106, 1},  {211, 11}, {338, 8},  {347, 1},  {390, 5},  {499, 8},
    {507, 1},  {508, 1},  {615, 8},  {623, 8},  {631, 1},  {632, 1},  {633, 1},  {634, 1},  {635, 1},
    {636, 1},  {687, 1},  {688, 1},  {689, 1},  {690, 1},  {691, 1},  {692, 1},  {693, 1},  {694, 1},
    {695, 1},  {696, 1},  {697, 1},  {698, 1},  {699, 1},  {700, 1},  {701, 1},  {702, 1},  {703, 1},
    {704, 1},  {705, 11}, {716, 1},  {717, 11}, {728, 1},  {729, 11}, {740, 1},  {741, 11}, {752, 1},
    {753, 1},  {754, 11}, {765, 1},  {766, 11}, {777, 1},  {778, 1},  {779, 1},  {783, 1},  {784, 1},
    {785, 1},  {987, 1},  {988, 1},  {989, 1},  {990, 1},  {991, 1},  {992, 1},  {993, 1},  {994, 1},
    {997, 1},  {998, 1},  {999, 1},  {1001, 1}, {1002, 1}, {1003, 1}, {1004, 1}, {1005, 1}, {1006, 1},
    {1007, 1}, {1008, 1}, {1011, 1}, {1012, 1}, {1013, 1}, {1014, 1}, {1015, 1}, {1016, 1}, {1021, 1},
    {1023, 1}, {1024, 1}, {1025, 1}, {1036, 1}, {1037, 1}, {1038, 1}, {1095, 3}, {1181, 1}, {1182, 1},
    {1183, 1}, {1184, 3}, {1187, 2}, {1209, 2}, {1213, 1}, {1428, 1}, {1429, 1}, {1446, 2}, {1448, 8},
    {1456, 11}, {1512, 8}, {1604, 5}, {1656, 8}, {1664, 1}, {1665, 8}, {1673, 1}, {1690, 1}, {1691, 1},
    {1692, 1}, {1693, 8}, {1701, 1}, {1719, 11}, {1746, 1}, {1779, 1}, {1864, 7}, {1871, 3}, {1874, 5},
    {1880, 1}, {1881, 1}, {1882, 1}, {1883, 1}, {1884, 1},
};

// The section boxes: column, position, and whether the RW-only supply leaves it at zero.
struct TCasellaQuadro {
    // The first name of a pair in Legami, not the table's column. It is also the key
    // CaselleDaiQuadri answers under, so the two must agree: x3 here, qc_rc in the table.
    const char* Nome;
    // Position in record B, counted from 1; the box takes one digit.
    int Posizione;
    // True for a box that ScrivoRecordB passes over when SoloRW is set.
    bool SaltataSoloRW;
};
// Listed by position, not by name. Each position also stands in CampiNumerici, which is why a box
// that is passed over still reads zero.
constexpr TCasellaQuadro CaselleQuadri[] = {
    {"x1", 987, true},   {"x2", 988, true},   {"x3", 989, false},  {"x18", 990, false}, {"x10", 991, false},
    {"x16", 992, false}, {"x17", 993, false}, {"x11", 994, false}, {"x12", 997, false}, {"x13", 998, false},
    {"x6", 999, false},  {"x5", 1001, true},  {"x20", 1002, false}, {"x14", 1003, false}, {"x19", 1004, false},
    {"x15", 1005, false}, {"x24", 1006, false}, {"x7", 1007, false}, {"x9", 1008, false}, {"x4", 1011, true},
    {"x8", 1012, false}, {"x22", 1013, false}, {"x26", 1014, false}, {"x23", 1015, false}, {"x25", 1016, false},
    {"x28", 1021, true}, {"x27", 1023, false}, {"x29", 1024, false}, {"x30", 1025, false},
};

// The frontispiece row of the return, read by the layout's names: Posti gives each name's place
// among the row's values, in the order of Legami.
class TFrontespizio {
public:
    // Posti is held by reference on purpose: RigaFrontespizio, called for the first argument, may
    // be what fills that vector, and the order in which arguments are evaluated does not matter
    // then. Row and places must both outlive this object.
    TFrontespizio(const QStringList* Riga, const std::vector<int>& Posti) : FRiga(Riga), FPosti(Posti) {}
    // False when the return has no frontispiece row; every name then reads as empty.
    bool Presente() const { return FRiga; }
    // Looks the name up in Legami and takes the value at the same index of FPosti. A missing row,
    // a name not in Legami and a column the table lacks (a negative place) all give an empty
    // string, so callers cannot tell them from a field left blank. Values come back trimmed.
    QString operator()(const char* Nome) const {
        if (!FRiga)
            return {};
        for (size_t i = 0; i < std::size(Legami); ++i)
            if (qstrcmp(Legami[i].Nome, Nome) == 0)
                return FPosti[i] < 0 ? QString() : FRiga->at(FPosti[i]).trimmed();
        return {};
    }

private:
    const QStringList* FRiga;
    const std::vector<int>& FPosti;
};

// The checked writes of record B: each names its field when the value cannot go in, and in the
// model print where a character was printed "?".
class TScritturaB {
public:
    // Both members refer to the writer passed in: B is its record buffer, W gives access to its
    // list of unprintable characters. Nothing is buffered here, so a write takes effect at once.
    explicit TScritturaB(TCreaTelematico& w) : B(w.BufRec), W(w) {}

    // Text, cut to the field.
    void A(int Pos, int Lung, const QString& v, const char* Campo) {
        Scrivi(Campo, [&] { B.ScrivoBufferA(Pos, Lung, v); });
    }
    // Text over a zero-filled field: the whole field or nothing.
    void AZ(int Pos, int Lung, const QString& v, const char* Campo) {
        // The length is checked before A, which would cut a longer value and leave a plausible but
        // wrong code. Ten characters for an 11-byte field are refused as well; an empty value
        // passes.
        if (!v.isEmpty() && v.size() != Lung)
            Rifiuta(Campo, QStringLiteral("\"") + v + QStringLiteral("\" non ha ") + QString::number(Lung) +
                               QStringLiteral(" caratteri"));
        A(Pos, Lung, v, Campo);
    }
    // A date "dd/mm/yyyy" as its eight digits; empty leaves the zeros.
    void D(int Pos, const QString& v, const char* Campo) {
        // Has to come before the check below, which would refuse an empty text as a bad date.
        if (v.isEmpty())
            return;
        // The length test insists on two-digit days and months and a four-digit year, the calendar
        // test on a real day: "1/2/2024" fails the first, "30/02/2024" the second.
        if (v.size() != 10 || !QDate::fromString(v, QStringLiteral("dd/MM/yyyy")).isValid())
            Rifiuta(Campo, QStringLiteral("data non valida \"") + v + QStringLiteral("\" (attesa gg/mm/aaaa)"));
        // Without its slashes the text fills exactly eight bytes: "05/03/1970" becomes "05031970".
        A(Pos, 8, QString(v).remove(u'/'), Campo);
    }
    // A number that fits its field.
    void N(int Pos, int Lung, const QString& v, const char* Campo) {
        // A number is refused where a text would be cut, because a shortened number is a different
        // number. "123" for the two digits of eventi2002 gives: campo eventi2002: "123" supera 2
        // cifre.
        if (v.size() > Lung)
            Rifiuta(Campo, QStringLiteral("\"") + v + QStringLiteral("\" supera ") + QString::number(Lung) +
                               QStringLiteral(" cifre"));
        Scrivi(Campo, [&] { B.ScrivoBufferN(Pos, Lung, v); });
    }
    // A box takes no field name, so it goes straight to the buffer and not through Scrivi.
    void C(int Pos, const QString& v) { B.ScrivoBufferC(Pos, v); }

private:
    [[noreturn]] static void Rifiuta(const char* Campo, const QString& Motivo) {
        // Never returns, so the checks that call it need no return of their own. They run before
        // Scrivi is entered, hence a message gets its "campo ..." prefix once.
        throw EValoreTelematico(QStringLiteral("campo ") + QLatin1String(Campo) + QStringLiteral(": ") + Motivo);
    }
    // Wraps one buffer write so that whatever goes wrong in it can be traced to a field. The
    // buffer knows positions and not names, so the name is added here, both to a refusal and to
    // the characters replaced in print.
    template <typename F> void Scrivi(const char* Campo, F&& Scrittura) {
        // Taken before the write: entries of the list from this index on are the ones this write
        // added, and only those get the field's name below.
        const qsizetype Prima = W.NonStampabili().size();
        try {
            Scrittura();
        } catch (const EValoreTelematico& e) {
            // Thrown again as the same type with the field in front, so callers catch one kind of
            // exception whether the check was made here or in the buffer.
            Rifiuta(Campo, e.Message());
        }
        W.NominaCampo(Prima, QLatin1String(Campo));
    }
    TTelemBuffer& B;
    TCreaTelematico& W;
};

QString Telefono(const QString& v) {
    return TrasformoTel(v);
}

} // namespace

// The span points at a constant of static storage, so it stays valid for the whole run.
std::span<const TLegameRecordB> LegamiRecordB() {
    return Legami;
}

void LeggiDatiComune(const QString& Codice, QString& Comune, QString& Cap, QString& Provincia) {
    // Cleared before anything can return, because ScrivoRecordB passes the same three strings for
    // a second municipality: an unknown code must not show the first one's data.
    Comune.clear();
    Cap.clear();
    Provincia.clear();
    if (Codice.isEmpty())
        return;
    TQueryAperta Q(EseguiQuery(SQLSelect({QStringLiteral("comune"), QStringLiteral("cap"), QStringLiteral("prov")}) +
                               SQLFrom(QStringLiteral("tbgen_cfdati15")) +
                               SQLWhere(SQLConfrontoStr(QStringLiteral("key1"), 0, Codice))));
    // A query that failed and a code not in the table end alike, with the three outputs empty and
    // no error.
    if (!Q || Q->IsEmpty())
        return;
    Q->First();
    // The field numbers follow the order of the select above: comune, cap, prov.
    Comune = Q->Fields(0)->AsString().trimmed();
    Cap = Q->Fields(1)->AsString().trimmed();
    Provincia = Q->Fields(2)->AsString().trimmed();
}

MakeZOV_2025::MakeZOV_2025(const QString& NomeRisultato, TargetTelematico ATarget)
    : TCreaTelematico(NomeRisultato, ATarget) {
    // A supply is refused by the agency without a valid producer's number; the model print never
    // prints it, so a wrong number and a missing one alike leave it out and the print is made.
    const QString Errore = ErrorePartitaIvaProduttore();
    if (!Errore.isEmpty() && ATarget == TELEMATICO)
        throw EFornituraTelematica(Errore);
    if (Errore.isEmpty())
        FPartitaIva = PrgConf.Copyright.PartitaIva;
}

void MakeZOV_2025::Azzeranumerici() {
    // Has to run before any value is written, since it would wipe it. The fields that
    // ScrivoRecordB then skips, for want of a registry card or of a choice, keep these zeros.
    for (const auto& [Pos, Lung] : CampiNumerici)
        ScrivoBufferN(Pos, Lung, QStringLiteral("0"));
}

void MakeZOV_2025::Intestazione(const QString& Tipo) {
    // Writes bytes 1 to 17 and 54 to 89 only. Bytes 18 to 28 belong to the callers: the
    // progressive number at 18 and the module at 26 are written by ScrivoRecordB and
    // ScrivoGenerico_Posizionale themselves.
    ScrivoBufferA(1, 1, Tipo);
    ScrivoBufferA(2, 16, CodiceReale());
    ScrivoBufferA(54, 20, VersioneTelematico());
    ScrivoBufferA(74, 16, FPartitaIva);
}

void MakeZOV_2025::ScrivoRecordB() {
    // The base class goes first, then the zeros, then the values; each step writes over the one
    // before.
    TCreaTelematico::ScrivoRecordB();
    Azzeranumerici();
    // Without a frontispiece table the method ends here and ScrivoRecordHd is not called. A table
    // that has no row is another case: the fields are skipped, but ScrivoRecordHd still runs.
    if (TabellaFrontespizio().isEmpty())
        return;
    const TFrontespizio F(RigaFrontespizio(), FPostiFrontespizio);
    TScritturaB W(*this);
    if (F.Presente()) {
        Intestazione(QStringLiteral("B"));
        W.N(18, 8, QStringLiteral("1"), "progressivo");
        W.N(26, 3, QStringLiteral("1"), "progressivo");
        W.C(90, F("key30"));
        W.C(91, F("key35"));
        W.N(93, 1, F("comunicacpb"), "comunicacpb");
        W.C(94, F("key11"));
        W.C(95, F("key12"));
        W.C(96, F("key13"));
        W.C(97, F("key14"));
        W.C(98, F("quadriper730"));
        W.N(99, 1, F("rettif730"), "rettif730");
        W.C(103, F("correttiva"));
        W.N(104, 1, F("integrativ"), "integrativ");
        W.C(105, F("integrat3"));
        W.C(106, F("integratec"));
        const QString StatoCivile = F("statocivil");
        // Of the marital status codes only 6, 7 and 8 are carried; any other leaves the zero at
        // 347.
        if (StatoCivile == QStringLiteral("6") || StatoCivile == QStringLiteral("7") ||
            StatoCivile == QStringLiteral("8"))
            W.N(347, 1, StatoCivile, "statocivil");

        bool Trovata = false;
        // The personal data come from the registry and not from the frontispiece. Everything down
        // to position 1429 depends on this card, including the choices and section boxes that the
        // frontispiece holds.
        const TAUdati Au = LeggiAnagrafica(CodiceReale(), Trovata);
        if (Trovata) {
            W.A(107, 24, Au.Cognome_denominazione, "Cognome_denominazione");
            W.A(131, 20, Au.Nome, "Nome");
            W.N(211, 11, Au.Part_iva, "Part_iva");
            W.A(222, 12, Telefono(Au.Telefono), "Telefono");
            W.A(234, 12, Telefono(Au.Cellulare), "Cellulare");
            W.A(246, 50, Au.Email, "Email");
            W.A(296, 40, Au.Luogonascita, "Luogonascita");
            W.A(336, 2, Au.Prov_nascita, "Prov_nascita");
            W.D(338, Au.Datanascita, "Datanascita");
            W.A(346, 1, Au.Sesso, "Sesso");
            const QString DataVariazione = F("datavariaz");
            // The residence goes in only when the frontispiece gives a date of variation or has
            // casipart_2 filled; otherwise the block from 348 to 508 is left as it was.
            if (!DataVariazione.isEmpty() || !F("casipart_2").isEmpty()) {
                W.A(348, 40, Au.Comune_gruppo_1, "Comune_gruppo_1");
                W.A(388, 2, Au.Prov_gruppo_1, "Prov_gruppo_1");
                W.N(390, 5, Au.Cap_gruppo_1, "Cap_gruppo_1");
                W.A(395, 4, Au.Cod_comune_gruppo_1, "Cod_comune_gruppo_1");
                W.A(399, 20, Au.Tipo_gruppo_1, "Tipo_gruppo_1");
                W.A(419, 35, Au.Parte_ind_gruppo_1, "Parte_ind_gruppo_1");
                W.A(454, 10, Au.N_civico_gruppo_1, "N_civico_gruppo_1");
                W.A(464, 35, Au.Frazione_gruppo_1, "Frazione_gruppo_1");
                W.D(499, DataVariazione, "datavariaz");
                W.C(507, F("casipart_1"));
                W.C(508, F("casipart_2"));
            }
            QString Comune, Cap, Provincia;
            LeggiDatiComune(Au.Cod_com0101_saldo, Comune, Cap, Provincia);
            W.A(515, 40, Comune, "Cod_com0101_saldo");
            W.A(555, 2, Provincia, "Cod_com0101_saldo");
            W.A(557, 4, Au.Cod_com0101_saldo, "Cod_com0101_saldo");
            W.A(561, 4, Au.CodCom_Fusione, "CodCom_Fusione");
            // The second municipality is written only when it differs from the first. With equal
            // codes, or none, bytes 565 to 614 are not touched.
            if (!Au.Cod_com0101_acconto.isEmpty() && Au.Cod_com0101_acconto != Au.Cod_com0101_saldo) {
                LeggiDatiComune(Au.Cod_com0101_acconto, Comune, Cap, Provincia);
                W.A(565, 40, Comune, "Cod_com0101_acconto");
                W.A(605, 2, Provincia, "Cod_com0101_acconto");
                W.A(607, 4, Au.Cod_com0101_acconto, "Cod_com0101_acconto");
                W.A(611, 4, Au.CodCom_Fusione_Ac, "CodCom_Fusione_Ac");
            }
            W.D(615, F("dal_period"), "dal_period");
            W.D(623, F("al_period"), "al_period");
            W.N(631, 1, F("stato"), "stato");
            W.N(632, 1, F("situazione"), "situazione");
            W.C(633, F("liq_volon"));
            W.C(634, F("imm_seques"));
            W.C(635, F("cessata_att"));
            W.N(636, 1, F("canonerai"), "canonerai");
            W.N(687, 1, F("stato_opz"), "stato_opz");
            const QString Chiesa = F("chiesa");
            // Choice k has its box at 687 + k, so "3" marks 690 and "14" marks 701. The comparison
            // is on the text, so a value outside 1 to 14 marks none.
            for (int k = 1; k <= 14; ++k)
                if (Chiesa == QString::number(k))
                    W.C(687 + k, QStringLiteral("1"));
            // Position 702, right after the fourteen, is the box for no choice made. An
            // unrecognised value leaves it at zero too, because it is not empty.
            if (Chiesa.isEmpty())
                W.C(702, QStringLiteral("1"));
            W.N(703, 1, F("flag1_2002"), "flag1_2002");
            const QString Opzione = F("opz5mille");
            const QString Firma = F("fir5mille");
            const QString PartitaIva = F("piva5mille");
            // Each choice has its own 12-byte block, the signature box and then an 11-character
            // partita IVA. Choice "2" puts the signature at 716 and the number at 717 to 727.
            // Choice 5 is absent because it has a signature box only, at 752, between the blocks
            // of 4 and 6.
            constexpr std::pair<char, int> Blocchi5x1000[] = {{'1', 704}, {'2', 716}, {'3', 728}, {'4', 740},
                                                               {'6', 753}, {'7', 765}};
            for (const auto& [Scelta, Pos] : Blocchi5x1000)
                if (Opzione == QString(QLatin1Char(Scelta))) {
                    W.C(Pos, Firma);
                    W.AZ(Pos + 1, 11, PartitaIva, "piva5mille");
                }
            if (Opzione == QStringLiteral("5"))
                W.C(752, Firma);
            W.N(777, 1, F("flag1_2006"), "flag1_2006");
            // As at 702, a box of its own says that no choice was made; 783 does the same for
            // key69.
            if (Opzione.isEmpty())
                W.N(778, 1, QStringLiteral("1"), "opz5mille");
            W.N(779, 1, F("anom5mille"), "anom5mille");
            const QString Partito = F("key69");
            W.A(780, 3, Partito, "key69");
            W.C(783, Partito.isEmpty() ? QStringLiteral("1") : QString());
            W.C(784, Partito);
            // The boxes follow the sections the return holds, as its items carry them; an
            // integrative return's are the ones the user ticked.
            const bool Integrativa =
                !F("integrativ").isEmpty() || !F("integrat3").isEmpty() || !F("integratec").isEmpty();
            // For an integrative return the table is left empty, so no box is found in it below
            // and the frontispiece's value stands for all of them.
            const QHash<QString, QString> DaiQuadri = Integrativa ? QHash<QString, QString>() : CaselleDaiQuadri();
            for (const TCasellaQuadro& c : CaselleQuadri) {
                // Passing over the box leaves the zero that Azzeranumerici put there.
                if (SoloRW && c.SaltataSoloRW)
                    continue;
                // Starts from the stored value. If the sections have an answer for this box, an
                // empty answer clears it, and a filled one counts only where nothing was stored:
                // stored "2" with computed "X" stays "2", stored "" becomes "X", and stored "X"
                // with a computed blank is cleared. A box the sections say nothing about keeps
                // what was stored.
                QString v = F(c.Nome);
                // A box another program wrote with a code of its own keeps it while its section
                // holds data.
                if (const auto Calcolata = DaiQuadri.constFind(QLatin1String(c.Nome)); Calcolata != DaiQuadri.cend())
                    v = Calcolata->isEmpty() ? QString() : v.isEmpty() ? *Calcolata : v;
                // The position is numeric, so a tick stored as "X" goes out as 1; a digit is
                // written as it is.
                W.N(c.Posizione, 1, v == QStringLiteral("X") ? QStringLiteral("1") : v, c.Nome);
            }
            W.C(1036, F("key23"));
            W.C(1037, F("key37"));
            W.C(1038, F("key16"));
            W.A(1051, 20, Au.Cf_estero, "Cf_estero");
            W.A(1071, 24, Au.St_estero, "St_estero");
            W.N(1095, 3, Au.Cod_st_estero, "Cod_st_estero");
            W.A(1098, 24, Au.Contea, "Contea");
            W.A(1122, 24, Au.Res_estera, "Res_estera");
            W.A(1146, 35, Au.Ind_estera, "Ind_estera");
            W.C(1181, F("estera"));
            const QString Italiana = F("italiana");
            // One column feeds two boxes: "1" goes to 1182, "2" to 1183, and "3" to both.
            W.C(1182, Italiana == QStringLiteral("1") || Italiana == QStringLiteral("3") ? Italiana : QString());
            W.C(1183, Italiana == QStringLiteral("2") || Italiana == QStringLiteral("3") ? Italiana : QString());
            W.N(1184, 3, F("codimpatriati"), "codimpatriati");
            W.N(1187, 2, F("eventi2002"), "eventi2002");
            W.N(1209, 2, F("situaz_par"), "situaz_par");
            W.C(1213, F("vistosbonus"));
            W.C(1428, F("key41"));
            W.C(1429, F("key39"));
        }

        const QString Firmatario = F("cferede_ra");
        const TAUdati Fi = Firmatario.isEmpty() ? TAUdati() : LeggiAnagrafica(Firmatario, Trovata);
        // The code is tested as well as Trovata, because with no signer the registry is not read
        // and Trovata still holds the taxpayer's result, which would let an empty card through.
        if (!Firmatario.isEmpty() && Trovata) {
            const QString Carica = F("cferede_ca");
            W.A(1430, 16, Fi.Codice_Fiscale, "cferede_ra");
            W.N(1446, 2, Carica, "cferede_ca");
            W.D(1448, F("datanomina"), "datanomina");
            W.AZ(1456, 11, F("cfsocdich"), "cfsocdich");
            W.A(1467, 24, Fi.Cognome_denominazione, "Cognome_denominazione");
            W.A(1491, 20, Fi.Nome, "Nome");
            W.A(1511, 1, Fi.Sesso, "Sesso");
            W.D(1512, Fi.Datanascita, "Datanascita");
            W.A(1520, 40, Fi.Luogonascita, "Luogonascita");
            W.A(1560, 2, Fi.Prov_nascita, "Prov_nascita");
            // The postcode is set to zeros first; the block below replaces them only when the
            // signer's address is due.
            W.N(1604, 5, QStringLiteral("0"), "Cap_gruppo_2");
            // The signer's address is written only for office 11 or with rapp_ester ticked; the
            // other signers' data go out without it.
            if (Carica == QStringLiteral("11") || F("rapp_ester") == QStringLiteral("X")) {
                W.A(1562, 40, Fi.Comune_gruppo_2, "Comune_gruppo_2");
                W.A(1602, 2, Fi.Prov_gruppo_2, "Prov_gruppo_2");
                W.N(1604, 5, Fi.Cap_gruppo_2, "Cap_gruppo_2");
                W.A(1609, 35, Fi.Ind_gruppo_2, "Ind_gruppo_2");
            }
            W.A(1644, 12, Telefono(Fi.Telefono), "Telefono");
            W.D(1656, F("periodoliq"), "periodoliq");
            W.C(1664, F("liq_ocurat"));
            W.D(1665, F("fine"), "fine");
            W.C(1673, F("rapp_ester"));
        }

        const QString Intermediario = F("key4");
        const QString CodiceIntermediario =
            Intermediario.isEmpty() ? QString() : CodiceIntermediarioNoto(Intermediario);
        // The whole engagement, bytes 1674 to 1701, hangs on a known intermediary: without a code,
        // neither date nor signature is written.
        if (!CodiceIntermediario.isEmpty()) {
            W.A(1674, 16, CodiceIntermediario, "key4");
            W.N(1690, 1, F("key6"), "key6");
            W.C(1691, F("key19"));
            W.C(1692, F("key38"));
            W.D(1693, F("key5"), "key5");
            W.C(1701, F("key17"));
        }

        // The fields from here to 1779 need only the frontispiece row, so they are written even
        // when no registry card was found.
        W.A(1703, 16, F("cfcaf_1"), "cfcaf_1");
        W.AZ(1719, 11, F("cfcaf_2"), "cfcaf_2");
        W.A(1730, 16, F("cfcaf_3"), "cfcaf_3");
        W.C(1746, F("firmacaf"));
        W.A(1747, 16, F("cf1_2006"), "cf1_2006");
        W.A(1763, 16, F("cf2_2006"), "cf2_2006");
        W.C(1779, F("firma_2006"));
    }
    // Outside the block above, so it also runs when the return has no frontispiece row.
    ScrivoRecordHd();
}

QString MakeZOV_2025::CodiceIntermediarioNoto(const QString& Codice) {
    bool Trovata = false;
    const TAUdati In = LeggiAnagrafica(Codice, Trovata);
    // The registry comes first, and its own Codice_Fiscale is returned, not the code that was
    // asked for.
    if (Trovata)
        return In.Codice_Fiscale;
    // The office's own intermediary is entered among the intermediaries and need not have a
    // registry card: without this its returns would go out with no intermediary and no engagement.
    const std::optional<bool> Intermediario = EsisteIntermediario(Codice);
    // No value means the table could not be read, which is not the same as "not found": it stops
    // the supply, since going on would drop the engagement on a mere reading error.
    if (!Intermediario)
        throw EFornituraTelematica(QStringLiteral("Lettura della tabella degli intermediari non riuscita"));
    if (*Intermediario)
        return Codice;
    // Not found in either place is a warning and not an error: the empty code returned makes
    // ScrivoRecordB skip the engagement and go on with the return.
    Avvisa(QStringLiteral("key4"),
           QStringLiteral("l'intermediario ") + Codice +
               QStringLiteral(" non è né in Anagrafica centrale né tra gli intermediari: "
                              "impegno alla trasmissione non scritto"));
    return {};
}

// Where CaselleDaiQuadri looks for its answers: names of tables and places of columns, found once
// and then reused. No row is kept here, so each call sees the rows as they are then.
struct MakeZOV_2025::TFontiCaselle {
    // A box, and the tables of its sections with the places of their data columns among the
    // values read.
    struct TCasella {
        QString Nome;
        // An empty list of places means that the table's rows are counted; a filled one that their
        // values are looked into.
        std::vector<std::pair<QString, std::vector<int>>> Tabelle;
    };
    std::vector<TCasella> Quadri;
    // Land and buildings: the name of RA's and RB's box, the table, the places of soggirpef and
    // idcontinua among its read columns.
    struct TImmobili {
        QString Nome, Tabella;
        // In the order asked for: [0] is soggirpef, [1] is idcontinua. Left empty when the table
        // does not exist; a negative place marks a missing column.
        std::vector<int> Posti;
    };
    // [0] is land with RA's box, [1] buildings with RB's.
    TImmobili Immobili[2];
    QString NomeDebiti, TabellaDebiti;
    // Empty when the debts table does not exist, which leaves the debts box blank.
    std::vector<int> PostiDebiti;
};

namespace {

// The name in LegamiRecordB of the frontispiece column Colonna ("x3" for "qc_rc"); empty for one
// record B does not write.
QString NomeLegame(const char* Colonna) {
    for (const TLegameRecordB& l : Legami)
        if (qstrcmp(l.Colonna, Colonna) == 0)
            return QLatin1String(l.Nome);
    return {};
}

// An amount of the debts record as the engine gives its text ("1070.89" or "1070,89").
double Importo(const QString& Testo) {
    return QString(Testo).replace(u',', u'.').toDouble();
}

} // namespace

// Gives "X" or an empty string under each box's name in Legami. The empty string is an answer in
// itself: ScrivoRecordB clears the stored tick on it, whereas it keeps the stored value of a box
// that is not in the result.
QHash<QString, QString> MakeZOV_2025::CaselleDaiQuadri() {
    // The sources are built in a local object and stored only once complete. An exception on the
    // way leaves FFontiCaselle unset, and the next call starts again.
    if (!FFontiCaselle) {
        auto f = std::make_shared<TFontiCaselle>();
        for (const TCasellaQuadroCompilato& c : CaselleQuadriCompilati) {
            const QString Nome = NomeLegame(c.Colonna);
            // A section whose column is not in Legami has no box in record B to decide.
            if (Nome.isEmpty())
                continue;
            TFontiCaselle::TCasella Casella{Nome, {}};
            // Ids of zero or less, and ids with no table name, are passed over. Only computed
            // sections get places of data columns; the others are judged by their rows alone.
            for (const int IdRes : c.IdRes)
                if (const QString t = IdRes > 0 ? GetNomeTabellaDaIdRes(IdRes, 0) : QString(); !t.isEmpty())
                    Casella.Tabelle.emplace_back(t, QuadroCalcolatoFrontespizio(IdRes) ? ColonneDiDatiLette(t)
                                                                                        : std::vector<int>());
            // Added even if no table was found for it: such a section holds no data, and its box
            // comes out empty.
            f->Quadri.push_back(Casella);
        }
        const std::pair<const TCasellaQuadroCompilato*, int> Immobili[] = {{&CasellaQuadroRA, IdResTerreni},
                                                                            {&CasellaQuadroRB, IdResFabbricati}};
        for (int i = 0; i < 2; ++i) {
            TFontiCaselle::TImmobili& m = f->Immobili[i];
            m.Nome = NomeLegame(Immobili[i].first->Colonna);
            m.Tabella = GetNomeTabellaDaIdRes(Immobili[i].second, 0, QLatin1String(NomeFileResImmobili));
            // The columns are asked for only once the table is known to exist; without it Posti
            // stays empty and the box is left blank below.
            if (!m.Tabella.isEmpty() && UniDB->EsisteTabella(m.Tabella, false))
                m.Posti = ColonneLette(m.Tabella, {QStringLiteral("soggirpef"), QStringLiteral("idcontinua")});
        }
        f->NomeDebiti = NomeLegame(CasellaQuadroDebiti.Colonna);
        f->TabellaDebiti = GetNomeTabellaDaIdRes(IdResDebitiFrontespizio, 0);
        if (!f->TabellaDebiti.isEmpty() && UniDB->EsisteTabella(f->TabellaDebiti, false)) {
            QStringList Colonne;
            for (const char* c : CasellaDebitiColonne)
                Colonne << QLatin1String(c);
            f->PostiDebiti = ColonneLette(f->TabellaDebiti, Colonne);
        }
        FFontiCaselle = std::move(f);
    }
    const TFontiCaselle& f = *FFontiCaselle;
    // The same "X" that the frontispiece stores for a tick, so both kinds of value go through one
    // conversion in ScrivoRecordB.
    const auto Spunta = [](bool b) { return b ? QStringLiteral("X") : QString(); };
    QHash<QString, QString> Caselle;
    // A section counts when it has rows; a computed one only when a row of it holds data: saved with
    // nothing in it (an RX of no balances) it gives no item, and its box would deny the items the
    // supply carries.
    for (const TFontiCaselle::TCasella& c : f.Quadri) {
        bool Dati = false;
        for (const auto& [Tabella, Posti] : c.Tabelle) {
            if (Posti.empty()) {
                // Dati is tested first, so once one table has given data the others of the section
                // are not counted.
                Dati = Dati || ContaRighe(Tabella) > 0;
                continue;
            }
            for (const auto& [Key2, Valori] : RigheCorrenti(Tabella)) {
                Q_UNUSED(Key2);
                // One filled column in one row is enough; columns the table lacks have a negative
                // place and are skipped before the value is read.
                Dati = Dati || std::any_of(Posti.begin(), Posti.end(),
                                           [&](int p) { return p >= 0 && ValoreConDati(Valori.at(p)); });
            }
        }
        // Inserted for empty sections too, so that a tick left over from data since removed is
        // cleared.
        Caselle.insert(c.Nome, Spunta(Dati));
    }
    // A row subject to IRPEF that continues no other: the rows the IRPEF computation and the
    // sections RA and RB take.
    for (const TFontiCaselle::TImmobili& m : f.Immobili) {
        if (m.Nome.isEmpty())
            continue;
        bool Soggetto = false;
        // Without the column soggirpef no row can qualify, so the rows are not even read.
        if (m.Posti.size() == 2 && m.Posti[0] >= 0)
            for (const auto& [Key2, Valori] : RigheCorrenti(m.Tabella)) {
                Q_UNUSED(Key2);
                // If the table has no idcontinua, no row counts as a continuation. A row with
                // soggirpef "x" and a blank idcontinua ticks the box; one with "X" and idcontinua
                // filled does not.
                const bool Continua = m.Posti[1] >= 0 && !Valori.at(m.Posti[1]).trimmed().isEmpty();
                if (!Continua && Valori.at(m.Posti[0]).trimmed().compare(u"X", Qt::CaseInsensitive) == 0)
                    Soggetto = true;
            }
        Caselle.insert(m.Nome, Spunta(Soggetto));
    }
    if (!f.NomeDebiti.isEmpty()) {
        bool Debiti = false;
        // Only the table's first row is looked at. One amount above zero ticks the box; zero and
        // negative amounts do not.
        if (const QStringList* Riga = f.PostiDebiti.empty() ? nullptr : PrimaRiga(f.TabellaDebiti))
            for (const int p : f.PostiDebiti)
                Debiti = Debiti || (p >= 0 && Importo(Riga->at(p)) > 0);
        Caselle.insert(f.NomeDebiti, Spunta(Debiti));
    }
    return Caselle;
}

const QString& MakeZOV_2025::TabellaFrontespizio() {
    // An empty name is kept as well, so a missing table is looked up once and not at every call.
    if (!FTabellaFrontespizio)
        FTabellaFrontespizio = GetNomeTabellaDaIdRes(IdResFrontespizio, 0);
    return *FTabellaFrontespizio;
}

// Null when there is no table or no row. It also fills FPostiFrontespizio, so it must have run
// before anything uses those places.
const QStringList* MakeZOV_2025::RigaFrontespizio() {
    if (TabellaFrontespizio().isEmpty())
        return nullptr;
    // The places are found once, at the first call that has a table; the row itself is asked for
    // every time.
    if (FPostiFrontespizio.empty()) {
        // Record B's columns, then the boxes': one read for both.
        QStringList Colonne;
        for (const TLegameRecordB& l : Legami)
            Colonne << QString::fromLatin1(l.Colonna).toLower();
        // These must stay after Legami's columns: TFrontespizio indexes the places from 0 with
        // Legami's own index, FlagFrontespizio from Legami's length on.
        Colonne += ColonneFlagFrontespizio();
        FPostiFrontespizio = ColonneLette(*FTabellaFrontespizio, Colonne);
        // No places at all means the table could not be read. A single missing column is no error:
        // it has a negative place and reads as empty.
        if (FPostiFrontespizio.empty())
            throw EFornituraTelematica(QStringLiteral("Lettura della tabella ") + *FTabellaFrontespizio +
                                       QStringLiteral(" non riuscita"));
    }
    return PrimaRiga(*FTabellaFrontespizio);
}

quint32 MakeZOV_2025::FlagFrontespizio() {
    // Asked for first because this call also fills the places used below.
    const QStringList* Riga = RigaFrontespizio();
    if (!Riga)
        return 0;
    // Box i lies at Legami's length plus i, so box 0 is the place right after Legami's last pair.
    const size_t Primo = std::size(Legami);
    // The leading :: calls the free function of the same name, which asks for the boxes by number;
    // without it the name would mean this method.
    return ::FlagFrontespizio([&](int i) {
        const int p = FPostiFrontespizio[Primo + size_t(i)];
        return p < 0 ? QString() : Riga->at(p);
    });
}

void MakeZOV_2025::ScrivoGenerico_Posizionale(const QString& N_Quadro) {
    // Type, code, user and partita IVA are the same in every detail record of a return: written
    // once, then copied; only the module changes.
    if (FTipoIntestazione != Tipo_Record || FCodiceIntestazione != CodiceReale() || FIntestazione.isEmpty()) {
        // Taken when the record type or the taxpayer's code changes, and for the first record. The
        // kept copy is valid for that pair only.
        Intestazione(Tipo_Record);
        // The module's three bytes hold this mark in the kept copy too, so each detail record
        // starts out with it.
        ScrivoBufferA(26, 3, QStringLiteral("???"));
        // A real copy of the bytes, needed because the buffer is filled again for every record.
        // InizioVoci counts from 1, so the bytes before the first item are InizioVoci - 1.
        FIntestazione = QByteArray(BufRec.Dati(), InizioVoci - 1);
        FTipoIntestazione = Tipo_Record;
        FCodiceIntestazione = CodiceReale();
    } else {
        // Replaces everything before the first item in one go, bytes 18 to 28 included.
        std::memcpy(BufRec.Dati(), FIntestazione.constData(), size_t(FIntestazione.size()));
    }
    // Has to follow both branches: the copy covers these eight bytes and would overwrite a number
    // written earlier.
    ScrivoBufferN(18, 8, N_Quadro);
}

void MakeZOV_2025::ScrivoRecordZ() {
    ScrivoContatoriRecordZ();
}
