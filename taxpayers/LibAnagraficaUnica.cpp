/*
 * Reads a taxpayer's card from the central registry into a TAUdati record, joining the main card
 * (IdRes 0) with the optional other data (IdRes 500). Tables of member pointers and column names
 * drive the copying, so most fields are added there and not in code. LeggiAnagraficaUnica reads
 * one code by itself. TAnagraficheAnticipate reads a run of announced codes in blocks: Prevedi
 * must be given the codes first, and Leggi then answers from the current block or falls back to
 * the single read. Both ways fill the record through the same two functions, so their results
 * agree. RegioneScheda works on a record already read.
 */
#include "taxpayers/LibAnagraficaUnica.h"

#include "database/definizioni/LibResUtils.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibEccezioni.h"
#include "framework/LibGlobals.h"
#include "framework/LibUtils.h"

#include <QSet>

#include <array>

// The shared record that GetAnagraficaUnica fills; each call replaces the whole of it.
TAUdati AUdati;

namespace {

constexpr int IdResSchedaPrincipale = 0;
constexpr int IdResAltriDati = 500;

// The nine parts of an address in the record, and the nine columns they are read from.
using TIndirizzo = std::array<QString TAUdati::*, 9>;
using TColonneIndirizzo = std::array<const char*, 9>;

// The order of the nine parts is a rule for every address table here: municipality code, postal
// code, municipality, province, street, type, street part, number, hamlet. Fields and columns are
// paired by position alone, so a swapped entry still compiles and puts a value in the wrong field.
constexpr TIndirizzo Residenza = {
    &TAUdati::Cod_comune_residenza,     &TAUdati::Cap_residenza,
    &TAUdati::Comune_residenza,         &TAUdati::Prov_residenza,
    &TAUdati::Ind_residenza,            &TAUdati::Tipo_indirizzo_residenza,
    &TAUdati::Parte_indirizz_residenza, &TAUdati::N_civico_residenza,
    &TAUdati::Frazione_residenza};
constexpr TIndirizzo LuogoAttivita = {
    &TAUdati::Cod_comune_luogo_attivita,     &TAUdati::Cap_luogo_attivita,
    &TAUdati::Comune_luogo_attivita,         &TAUdati::Prov_luogo_attivita,
    &TAUdati::Ind_luogo_attivita,            &TAUdati::Tipo_indirizzo_luogo_attivita,
    &TAUdati::Parte_indirizz_luogo_attivita, &TAUdati::N_civico_luogo_attivita,
    &TAUdati::Frazione_luogo_attivita};
constexpr TIndirizzo SedeLegale = {
    &TAUdati::Cod_comune_sede_Legale, &TAUdati::Cap_sede_Legale,   &TAUdati::Comune_sede_Legale,
    &TAUdati::Prov_sede_Legale,       &TAUdati::Ind_sede_Legale,   &TAUdati::Tipo_sede_Legale,
    &TAUdati::Parte_sede_Legale,      &TAUdati::N_civico_sede_Legale, &TAUdati::Frazione_sede_Legale};
constexpr TIndirizzo DomicilioFiscale = {
    &TAUdati::Cod_comune_domicilio_fiscale, &TAUdati::Cap_domicilio_fiscale,
    &TAUdati::Comune_domicilio_fiscale,     &TAUdati::Prov_domicilio_fiscale,
    &TAUdati::Ind_domicilio_fiscale,        &TAUdati::Tipo_domicilio_fiscale,
    &TAUdati::Parte_domicilio_fiscale,      &TAUdati::N_civico_domicilio_fiscale,
    &TAUdati::Frazione_domicilio_fiscale};
// The two groups have no column table of their own: they are copied from the addresses already
// read.
constexpr TIndirizzo Gruppo1 = {
    &TAUdati::Cod_comune_gruppo_1, &TAUdati::Cap_gruppo_1,   &TAUdati::Comune_gruppo_1,
    &TAUdati::Prov_gruppo_1,       &TAUdati::Ind_gruppo_1,   &TAUdati::Tipo_gruppo_1,
    &TAUdati::Parte_ind_gruppo_1,  &TAUdati::N_civico_gruppo_1, &TAUdati::Frazione_gruppo_1};
constexpr TIndirizzo Gruppo2 = {
    &TAUdati::Cod_comune_gruppo_2, &TAUdati::Cap_gruppo_2,   &TAUdati::Comune_gruppo_2,
    &TAUdati::Prov_gruppo_2,       &TAUdati::Ind_gruppo_2,   &TAUdati::Tipo_gruppo_2,
    &TAUdati::Parte_ind_gruppo_2,  &TAUdati::N_civico_gruppo_2, &TAUdati::Frazione_gruppo_2};

// A company's registered office and tax domicile keep their street parts in the columns of the
// residence and of the place of business.
constexpr TColonneIndirizzo ColonneResidenza = {"codcom",   "cap_r",      "comune_r",   "prov_r",    "ind_r",
                                                "tipo_r",   "indirizz_r", "n_civico_r", "frazione_r"};
constexpr TColonneIndirizzo ColonneLuogoAttivita = {"codcom_df",  "cap_la",     "comune_la",
                                                    "prov_la",    "ind_la",     "tipo_la",
                                                    "indiriz_la", "n_civic_la", "frazion_la"};
// The municipality code is shared too: codcom serves both residence and registered office,
// codcom_df both place of business and tax domicile.
constexpr TColonneIndirizzo ColonneSedeLegale = {"codcom",   "cap_sl",     "comune_sl",  "prov_sl",   "ind_sl",
                                                 "tipo_r",   "indirizz_r", "n_civico_r", "frazione_r"};
constexpr TColonneIndirizzo ColonneDomicilioFiscale = {"codcom_df",  "cap_df",     "comune_df",
                                                       "prov_df",    "ind_df",     "tipo_la",
                                                       "indiriz_la", "n_civic_la", "frazion_la"};

// Pairs a field of the record with the column it is read from. Unlike the address tables, the
// order of the pairs does not matter.
struct TCampoScheda {
    QString TAUdati::*Campo;
    const char* Colonna;
};

// The size must equal the number of pairs. A size too large still compiles, but leaves null
// entries at the end, which LeggiCampi would then use.
constexpr std::array<TCampoScheda, 10> CampiAnagrafici = {{{&TAUdati::Cognome_denominazione, "cogn_rag_s"},
                                                           {&TAUdati::Nome, "nome"},
                                                           {&TAUdati::Datanascita, "datanascit"},
                                                           {&TAUdati::Luogonascita, "luogonasci"},
                                                           {&TAUdati::Prov_nascita, "prov_nasci"},
                                                           {&TAUdati::Sesso, "sesso"},
                                                           {&TAUdati::Telefono, "telefono"},
                                                           {&TAUdati::Cellulare, "cellulare"},
                                                           {&TAUdati::Fax, "fax"},
                                                           {&TAUdati::Email, "email"}}};

constexpr std::array<TCampoScheda, 7> CampiEsteroERappresentante = {{{&TAUdati::Cf_estero, "cf_estero"},
                                                      {&TAUdati::Cod_st_estero, "cod_estero"},
                                                      {&TAUdati::St_estero, "st_estero"},
                                                      {&TAUdati::Contea, "contea"},
                                                      {&TAUdati::Res_estera, "res_estera"},
                                                      {&TAUdati::Ind_estera, "ind_estera"},
                                                      {&TAUdati::Cf_rappresentante_legale, "cfrapprleg"}}};

constexpr std::array<TCampoScheda, 13> CampiAltriDati = {{{&TAUdati::Cod_regione, "cod_region"},
                                                          {&TAUdati::Cod_attivita, "cod_att_"},
                                                          {&TAUdati::Cod_quadro, "cod_quadro"},
                                                          {&TAUdati::Studi, "studi"},
                                                          {&TAUdati::Parametri, "parametri"},
                                                          {&TAUdati::Inapplicabilita, "inapplicab"},
                                                          {&TAUdati::Cod_natura_giuridica, "cod_nat_gi"},
                                                          {&TAUdati::Liquidazione_Iva, "liquidaz"},
                                                          {&TAUdati::C_separata, "c_separata"},
                                                          {&TAUdati::MatricolaInps, "matr_inps"},
                                                          {&TAUdati::SedeInps, "sede_inps"},
                                                          {&TAUdati::CodCom_Fusione, "codcomfus2017"},
                                                          {&TAUdati::CodCom_Fusione_Ac, "codcomfusac"}}};

// The column of the card's row as text (dates dd/mm/yyyy); a missing column is reported and
// reads empty.
// The current row's column: a read ahead walks the cards of many codes.
QString Valore(TDataSet* Scheda, const char* Colonna) {
    return GetValoreCampo(Scheda, QLatin1String(Colonna), QString(), true, varString).toString();
}

template <std::size_t N> void LeggiCampi(TDataSet* Scheda, TAUdati& Dati, const std::array<TCampoScheda, N>& Campi) {
    for (const TCampoScheda& c : Campi)
        Dati.*c.Campo = Valore(Scheda, c.Colonna);
}

void LeggiIndirizzo(TDataSet* Scheda, TAUdati& Dati, const TIndirizzo& Indirizzo, const TColonneIndirizzo& Colonne) {
    for (std::size_t i = 0; i < Indirizzo.size(); ++i)
        Dati.*Indirizzo[i] = Valore(Scheda, Colonne[i]);
}

// Fills the gaps part by part, not the address as a whole. A place of business that holds only its
// street keeps that street and takes the other eight parts from the residence.
void CompletaIndirizzo(TAUdati& Dati, const TIndirizzo& Indirizzo, const TIndirizzo& DaIndirizzo) {
    for (std::size_t i = 0; i < Indirizzo.size(); ++i)
        if ((Dati.*Indirizzo[i]).isEmpty())
            Dati.*Indirizzo[i] = Dati.*DaIndirizzo[i];
}

// Empty parts are copied as well, so the target ends up equal to the source.
void CopiaIndirizzo(TAUdati& Dati, const TIndirizzo& Indirizzo, const TIndirizzo& DaIndirizzo) {
    for (std::size_t i = 0; i < Indirizzo.size(); ++i)
        Dati.*Indirizzo[i] = Dati.*DaIndirizzo[i];
}

void LeggiSchedaPrincipale(TDataSet* Scheda, TAUdati& Dati) {
    Dati.Codice_Fiscale = Valore(Scheda, "key1");
    // A key starting with "#" is not passed on as a tax code. It is cleared before the length test
    // below, so it cannot end up as the VAT number either.
    if (Dati.Codice_Fiscale.startsWith(u'#'))
        Dati.Codice_Fiscale.clear();
    Dati.Part_iva = Valore(Scheda, "part_iva");
    // An 11-character tax code doubles as the VAT number when the card has none; a 16-character
    // personal code leaves Part_iva empty.
    if (Dati.Part_iva.isEmpty() && Dati.Codice_Fiscale.size() == 11)
        Dati.Part_iva = Dati.Codice_Fiscale;
    LeggiCampi(Scheda, Dati, CampiAnagrafici);
    // The first name alone tells a person from a company, so this must come after CampiAnagrafici
    // has been read. The pair of addresses belonging to the other kind is not touched.
    const bool persona = !Dati.Nome.isEmpty();
    if (persona) {
        LeggiIndirizzo(Scheda, Dati, Residenza, ColonneResidenza);
        LeggiIndirizzo(Scheda, Dati, LuogoAttivita, ColonneLuogoAttivita);
        CompletaIndirizzo(Dati, LuogoAttivita, Residenza);
    } else {
        LeggiIndirizzo(Scheda, Dati, SedeLegale, ColonneSedeLegale);
        LeggiIndirizzo(Scheda, Dati, DomicilioFiscale, ColonneDomicilioFiscale);
        CompletaIndirizzo(Dati, DomicilioFiscale, SedeLegale);
    }
    LeggiCampi(Scheda, Dati, CampiEsteroERappresentante);
    // Copied after the completion above, so the second group holds the filled-in address. Readers
    // of the two groups find the addresses there for a person and for a company alike.
    CopiaIndirizzo(Dati, Gruppo1, persona ? Residenza : SedeLegale);
    CopiaIndirizzo(Dati, Gruppo2, persona ? LuogoAttivita : DomicilioFiscale);
}

void LeggiAltriDati(TDataSet* Scheda, TAUdati& Dati) {
    Dati.Cod_com0101_saldo = Valore(Scheda, "codcom3112");
    Dati._per_add0101_saldo = 0;
    Dati.Cod_com0101_acconto = Valore(Scheda, "com0101ac");
    Dati._per_add0101_acconto = 0;
    // Without a municipality of its own, the advance payment takes that of the balance: codcom3112
    // "H501" with an empty com0101ac gives "H501" for both.
    if (Dati.Cod_com0101_acconto.isEmpty())
        Dati.Cod_com0101_acconto = Dati.Cod_com0101_saldo;
    LeggiCampi(Scheda, Dati, CampiAltriDati);
}

QString SelezioneScheda(const QString& Tabella, const QString& CodFisc) {
    return SQLSelect({}) + SQLFrom(Tabella) + SQLWhere(SQLConfrontoStr(QStringLiteral("key1"), 0, CodFisc));
}

// Codici must not be empty, since "in ()" is not valid SQL in general. The rows come back in no
// promised order, and codes without a card bring none, so the reader matches them by key1.
QString SelezioneSchede(const QString& Tabella, const QStringList& Codici) {
    QStringList Letterali;
    for (const QString& c : Codici)
        Letterali << Letterale(c);
    return SQLSelect({}) + SQLFrom(Tabella) + QStringLiteral(" where key1 in (") + Letterali.join(u',') + u')';
}

// Both the single read and the block read warn through here, so the export switch and the user's
// setting silence them alike.
void AvvisaSchedaMancante(const QString& CodFisc) {
    if (PrgConf.CommandLine.ExpoDV || PrgConf.Impostazioni.Globale.DisabilitaSchedaAC)
        return;
    ViewMessaggio({QStringLiteral("È stata richiesta la scheda anagrafica relativa al"),
                   QStringLiteral("codice fiscale: ") + CodFisc + QStringLiteral(" la scheda non è "),
                   QStringLiteral("presente in Anagrafica centrale"), QString(),
                   QStringLiteral("Per disabilitare questa segnalazione: Strumenti › Impostazioni › Modifica,"),
                   QStringLiteral("pagina \"Generale\", casella \"Disabilita segnalazione scheda anagrafica "
                                  "mancante\"")},
                  {}, mtWarning);
}

// The other data's row. A missing table is no error (the reader stops there): only when the
// table exists is a failed query shown, by running it again with its error.
TUniQuery* ApriAltriDati(const QString& CodFisc) {
    const QString tabella = GetNomeTabellaDaIdRes(IdResAltriDati);
    if (tabella.isEmpty())
        return nullptr;
    const QString sql = SelezioneScheda(tabella, CodFisc);
    TUniQuery* q = EseguiQuery(sql, false, {}, false);
    // The result of the second run is kept: if it succeeds, its row is used as if the first had.
    // Null is returned for a missing table and after a failed rerun.
    if (!q && UniDB->EsisteTabella(tabella, false))
        q = EseguiQuery(sql, false, {}, true);
    return q;
}

} // namespace

// Trovata speaks of the main card only. An exception is reported here and does not reach the
// caller, who gets whatever had been read up to then.
TAUdati LeggiAnagraficaUnica(const QString& CodFisc, bool& Trovata) {
    TAUdati dati;
    Trovata = false;
    if (CodFisc.isEmpty() || !SessioneConnessa())
        return dati;
    try {
        const QString principale = GetNomeTabellaDaIdRes(IdResSchedaPrincipale);
        if (principale.isEmpty())
            return dati;
        TQueryAperta q(EseguiQuery(SelezioneScheda(principale, CodFisc), false, {}, true));
        if (!q)
            return dati;
        if (q->IsEmpty()) {
            AvvisaSchedaMancante(CodFisc);
        } else {
            Trovata = true;
            LeggiSchedaPrincipale(q, dati);
        }
        // The other data are read even when the main card is missing, so a record can hold them
        // while Trovata is false.
        q = TQueryAperta(ApriAltriDati(CodFisc));
        if (q && !q->IsEmpty())
            LeggiAltriDati(q, dati);
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("GetAnagraficaUnica"), {});
    }
    return dati;
}

// Starts a new run and drops the block of the previous one. Empty and repeated codes are left out:
// A, "", B, A gives the list A, B with positions 0 and 1.
void TAnagraficheAnticipate::Prevedi(const QStringList& Codici) {
    FPrevisti.clear();
    FPosto.clear();
    FBlocco.clear();
    for (const QString& c : Codici)
        if (!c.isEmpty() && !FPosto.contains(c)) {
            // The size before the append is the position the code is about to take.
            FPosto.insert(c, FPrevisti.size());
            FPrevisti << c;
        }
}

// A code found in the block costs no query, and its card is answered as it stood when the block
// was read. A code that was not announced goes to the single read and leaves the block in place
// for those that follow.
TAUdati TAnagraficheAnticipate::Leggi(const QString& CodFisc, bool& Trovata) {
    auto s = FBlocco.constFind(CodFisc);
    if (s == FBlocco.cend()) {
        const auto Posto = FPosto.constFind(CodFisc);
        // The new block starts at the code asked for, not at a fixed boundary. Asking in the
        // announced order therefore reads each stretch once, while jumping back reads again from
        // there.
        if (Posto == FPosto.cend() || !SessioneConnessa() || !LeggiBlocco(FPrevisti.mid(*Posto, CodiciPerLettura)))
            return LeggiAnagraficaUnica(CodFisc, Trovata);
        // The earlier iterator is void once the block has been replaced. The search finds the code
        // because the block has an entry for each code requested, with or without a card.
        s = FBlocco.constFind(CodFisc);
    }
    Trovata = s->Trovata;
    // The warning comes when the code is asked for, so cards read ahead but never requested cause
    // no message.
    if (!Trovata)
        AvvisaSchedaMancante(CodFisc);
    return s->Dati;
}

bool TAnagraficheAnticipate::LeggiBlocco(const QStringList& Codici) {
    // The old block goes first, so a failed read leaves none behind. The failure is not
    // remembered: the next announced code tries a block again.
    FBlocco.clear();
    try {
        return LeggiBloccoDaTabelle(Codici);
    } catch (...) {
        // The single read of each code meets the same fault and reports it.
        FBlocco.clear();
        return false;
    }
}

bool TAnagraficheAnticipate::LeggiBloccoDaTabelle(const QStringList& Codici) {
    const QString principale = GetNomeTabellaDaIdRes(IdResSchedaPrincipale);
    if (principale.isEmpty())
        return false;
    // Built aside and moved into FBlocco only at the end, so a return on the way never leaves a
    // half-read block in use.
    QHash<QString, TScheda> Blocco;
    for (const QString& c : Codici)
        Blocco.insert(c, {});
    // A row is its code's as the engine matched it: the same text, else the same but for case
    // where the engine compares texts that way.
    const auto SchedaDi = [&Blocco](const QString& Chiave) -> TScheda* {
        // The exact match is a hash lookup; the scan below runs only for a key stored in another
        // case, such as "ABC" for a requested "abc". The returned pointer stays valid because
        // nothing is inserted into Blocco after this.
        if (const auto i = Blocco.find(Chiave); i != Blocco.end())
            return &*i;
        for (auto i = Blocco.begin(); i != Blocco.end(); ++i)
            if (i.key().compare(Chiave, Qt::CaseInsensitive) == 0)
                return &*i;
        return nullptr;
    };
    // The first row of a code counts, as in the single read.
    QSet<QString> Lette;
    const auto Leggi = [&](TDataSet& Q, bool Principale) {
        // The set serves both passes. Without emptying it, the second pass would skip the other
        // data of each code already met in the first.
        Lette.clear();
        for (Q.First(); !Q.Eof(); Q.Next()) {
            const QString Chiave = Q.FieldByName(QStringLiteral("key1"))->AsString();
            TScheda* s = SchedaDi(Chiave);
            if (!s || Lette.contains(Chiave))
                continue;
            Lette.insert(Chiave);
            if (Principale) {
                s->Trovata = true;
                LeggiSchedaPrincipale(&Q, s->Dati);
            } else {
                LeggiAltriDati(&Q, s->Dati);
            }
        }
    };
    {
        // A failure is kept quiet here because Leggi then falls back to the single read, which
        // runs its own query with the error shown.
        TQueryAperta q(EseguiQuery(SelezioneSchede(principale, Codici), false, {}, false));
        if (!q)
            return false;
        Leggi(*q, true);
    }
    // The other data are optional: a missing table adds nothing, as in the single read.
    if (const QString altri = GetNomeTabellaDaIdRes(IdResAltriDati); !altri.isEmpty()) {
        // When this query fails although the table exists, the whole block is given up. Keeping it
        // would make cards whose other data could not be read look like cards that have none.
        TQueryAperta q(EseguiQuery(SelezioneSchede(altri, Codici), false, {}, false));
        if (q)
            Leggi(*q, false);
        else if (UniDB->EsisteTabella(altri, false))
            return false;
    }
    FBlocco = std::move(Blocco);
    return true;
}

// The shared record is overwritten whatever the outcome, so a false result also wipes the card
// read before.
bool GetAnagraficaUnica(const QString& CodFisc) {
    bool trovata = false;
    AUdati = LeggiAnagraficaUnica(CodFisc, trovata);
    return trovata;
}

// Looks up the region code of a municipality code. A blank code, a failed lookup and a blank
// region all give no value, which lets RegioneScheda go on to its next candidate.
std::optional<QString> RegioneComune(const QString& Comune) {
    if (Comune.trimmed().isEmpty())
        return std::nullopt;
    // One slot for the one column requested.
    QVariantList regione(1);
    if (!GetValoreCampi(QStringLiteral("tbgen_cfdati15"), QStringLiteral("key1"), Comune.trimmed(),
                        {QStringLiteral("cocre")}, regione, false))
        return std::nullopt;
    const QString codice = regione.front().toString().trimmed();
    return codice.isEmpty() ? std::nullopt : std::optional<QString>(codice);
}

// The card's own region wins, then that of the balance's municipality, then that of the residence.
// With Cod_regione blank and a balance municipality that is not found, the residence decides. A
// company's card has no residence filled in, so for it the search ends at the balance.
QString RegioneScheda(const TAUdati& Scheda) {
    if (!Scheda.Cod_regione.trimmed().isEmpty())
        return Scheda.Cod_regione.trimmed();
    for (const QString& comune : {Scheda.Cod_com0101_saldo, Scheda.Cod_comune_residenza})
        if (const std::optional<QString> regione = RegioneComune(comune))
            return *regione;
    return {};
}
