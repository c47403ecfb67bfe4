/*
 * Drives the entry and recalculation of a tax debt paid in up to ten instalments through F24
 * forms, with the mask's fields as the working data and Stato as the memory kept between events.
 * HandleEventDebitiF24 turns the mask's messages into calls: the setup builds labels and defaults,
 * the ripresa marks the rows already on paid or blocked forms, and the calculation spreads the
 * debt over the unmarked rows. The ripresa must come before the calculation, which relies on its
 * marks. In a recalculation it also loads the yearly tables and flags the row as loaded or
 * skipped.
 */
#include "computation/EF24RATE_v12.h"

#include "computation/EF24Nomi.h"
#include "computation/F24pass_2025.h"
#include "database/sessione/LibDB.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibEccezioni.h"
#include "framework/LibImporti.h"
#include "framework/LibUtils.h"
#include "framework/LibUtilsMessaggi.h"
#include "masks/LibDistinteForm.h"
#include "masks/LibMaskForm.h"
#include "masks/LibMaskFormCampi.h"
#include "platform/Ambiente.h"
#include "shell/LibServiziEsterni.h"
#include "shell/LibStatoQuadri.h"
#include "taxpayers/LibDatiDichiarante.h"
#include "taxpayers/LibLookupMaschere.h"

#include <QHash>

#include <array>
#include <cmath>
#include <optional>
#include <utility>

namespace LocaliEF24RATE_v12 {
namespace {

// Fields of mask 86.
enum : int {
    fElemento = 15,
    fProvenienza = 100,
    fTipologia = 101,
    fTipologiaDescr = 102,
    fPiano = 103,
    fPianoDescr = 104,
    fMaggiorazionePerc = 106,
    fCodiceRegione = 107,
    fPercentuale = 108,
    fImporto = 109,
    fCompensato = 110,
    fMaggiorazione = 111,
    fDebito = 112,
    fRate = 113,
    fScadenza1 = 114,
    fRata1 = 115,
    fCodiceTributo = 148,
    fTributoInteressi = 149,
    fPeriodo = 150,
    fSezione = 151,
    fFormato = 152,
    // Comes from the chosen plan and caps fRate in the calculation.
    fMassimoRate = 153,
    fMatricola = 155,
    fInailRiferimento = 203,
    // Worked out again at each ripresa as the sum of the rows on paid forms, the offset part
    // included.
    fPagato = 302,
    // A non-empty value makes the calculation leave the amounts of instalments 2 to 10 as typed.
    fRateManuali = 303,
    fAncoraDistinta = 999,
    fAnno = 1100,
    fMinimo = 1150,
    fUfficio = 2251,
    fAtto = 2252,
};

constexpr int NumeroRighe = 11; // row 0, the offset part, and instalments 1 to 10
// The last year without a calculation: the tests use >, so a 2013 row is left alone and 2014 is
// the first year worked out.
constexpr int AnnoSenzaCalcolo = 2013;
// Also compared with >: a 2023 row loads nine instalments from its plan, a 2024 row loads ten.
constexpr int AnnoConDecimaRata = 2023;
constexpr int ProvenienzaInps = 7;
constexpr int ProvenienzaIva = 5;
constexpr quint16 TastoBottone = 116;
const QString IdRigoDistinta = QStringLiteral("rata");

// The amount field of a payment row (0: the offset part).
int CampoImporto(int Riga) {
    if (Riga == 0)
        return fCompensato;
    if (Riga == 1)
        return fRata1;
    // The middle rows advance by four ids, so row 2 is 117 and row 9 is 145. Row 10 has to leave
    // the series: the formula would give 149, which is fTributoInteressi.
    return Riga == 10 ? 1444 : 117 + 4 * (Riga - 2);
}
int CampoScadenza(int Rata) {
    if (Rata == 1)
        return fScadenza1;
    // Due dates run from 116 for instalment 2 to 144 for instalment 9. A tenth in the series would
    // land on 148, fCodiceTributo.
    return Rata == 10 ? 1442 : 116 + 4 * (Rata - 2);
}
// Valid from instalment 2: passing 1 would give 114, the field of the first due date.
int CampoPercInteressi(int Rata) {
    return Rata == 10 ? 1446 : 118 + 4 * (Rata - 2);
}
// Valid from instalment 2 as well: passing 1 would give 115, the amount of the first instalment.
int CampoInteressi(int Rata) {
    return Rata == 10 ? 1448 : 119 + 4 * (Rata - 2);
}
int CampoIdentificativo(int Riga) {
    if (Riga == 0)
        return 1110;
    // Rows 1 to 9 go from 1115 to 1147 in steps of four; rows 0 and 10 sit outside the series.
    return Riga == 10 ? 1450 : 1115 + 4 * (Riga - 1);
}

// What the events of one open mask must remember between calls. Init replaces the whole object, so
// nothing cached for an earlier mask, table rows included, reaches the next one.
struct TStatoMaschera {
    // Taken from the tax code's row by Tabella_CT_versamenti. A non-empty value in either opens
    // section 11 for tax sections 1, 4 and 7; exactly "X" makes the matching field required.
    QString FlagAtto, FlagUfficio;
    // This value and the next two are noted on entering a field and compared on leaving it, so
    // that a visit without a change can be told from an edit.
    QString CodiceEntrato;
    double ImportoEntrato = 0;
    // -1 matches no number of instalments, so leaving the field without a noted entry counts as a
    // change and the sections are set up again.
    int RateEntrate = -1;
    TMaskLabel* Nota = nullptr;
    TMaskLabel* Squadratura = nullptr;
    std::array<TMaskLabel*, NumeroRighe> EtichetteMarche{};
    // The text shown beside a payment row doubles as its state: Marcata takes a non-empty one as
    // the sign that the row is on a paid or blocked form.
    std::array<QString, NumeroRighe> Marche;
    // Narrower than a mark on row 1: it follows the blocked forms alone, and it locks the first
    // due date, the period and the tax code.
    bool PrimaRataBloccata = false;
    // The recalculated row's year names no table: the row is left as stored.
    bool RigaSaltata = false;
    // The row's tables, tax type and plan were reloaded by the ripresa of this recalculation.
    bool RigaCaricata = false;
    // The yearly tables looked for while the mask is open, and whether they exist.
    QHash<QString, bool> TabelleEsistenti;
    // The rows of the yearly tables and of the tax codes read while the mask is open: a
    // recalculation meets the same tax types, plans and codes on many debts.
    QHash<QString, QVariantList> Righe;
    // The answer of Get_CT_versamenti for one tax code, stored once it has been found.
    struct TCodice {
        bool Trovato;
        QString Sezione, Formato;
        double Minimo;
    };
    QHash<QString, TCodice> Codici;
    // The person's forms and their states, read once by a recalculation.
    std::optional<TStatiFormePersona> FormePersona;
};
// A single instance shared by the functions below, so they serve one open mask at a time.
TStatoMaschera Stato;

bool Marcata(int Riga) {
    return !Stato.Marche[size_t(Riga)].isEmpty();
}

bool QualcunaMarcata() {
    for (const QString& m : Stato.Marche)
        if (!m.isEmpty())
            return true;
    return false;
}

// Keeps the remembered mark and its label in step; an empty text clears both.
void Marca(int Riga, const QString& Testo) {
    Stato.Marche[size_t(Riga)] = Testo;
    SetMaskLabelCaption(Stato.EtichetteMarche[size_t(Riga)], Testo);
}

// Position r of the list is payment row r, blanks included. The ripresa depends on this to match
// identifiers with amounts, and takes index 1 as the first instalment.
QStringList Identificativi() {
    QStringList id;
    for (int r = 0; r < NumeroRighe; ++r)
        id << GetMaskString(CampoIdentificativo(r)).trimmed();
    return id;
}

// Compares as text, without regard to case. The equal length is needed for this to work as a
// range: without it "E0755" would sort between E075 and E082 and be accepted.
bool CodiceTra(const QString& Codice, const QString& Primo, const QString& Ultimo) {
    return Codice.size() == Primo.size() && Codice.compare(Primo, Qt::CaseInsensitive) >= 0 &&
           Codice.compare(Ultimo, Qt::CaseInsensitive) <= 0;
}
bool CodiceE075(const QString& C) {
    return CodiceTra(C, QStringLiteral("E075"), QStringLiteral("E082"));
}
bool CodiceE100(const QString& C) {
    return CodiceTra(C, QStringLiteral("E100"), QStringLiteral("E103"));
}

// Without a name or a database the answer is false and is not stored, so a later call can still
// find the table. Answers from the database are kept until the next Init.
bool TabellaEsistente(const QString& Tabella) {
    if (Tabella.isEmpty() || !UniDB)
        return false;
    const auto i = Stato.TabelleEsistenti.constFind(Tabella);
    if (i != Stato.TabelleEsistenti.constEnd())
        return *i;
    return *Stato.TabelleEsistenti.insert(Tabella, UniDB->EsisteTabella(Tabella, false));
}

// The row of a yearly table keyed by Codice. Nothing for a table that is not there (its fields
// are then left as they are); an empty list when the table has no such row.
std::optional<QVariantList> RigaTabella(const QString& Tabella, int Codice, const QStringList& Colonne) {
    if (!TabellaEsistente(Tabella))
        return std::nullopt;
    // The column count is part of the key because a plan is read with 20 columns for nine
    // instalments and 22 for ten. It does not tell apart two reads of equal count but different
    // columns, so a new caller must not reuse a count on the same table.
    const QString chiave = Tabella + u'|' + QString::number(Codice) + u'|' + QString::number(Colonne.size());
    const auto i = Stato.Righe.constFind(chiave);
    if (i != Stato.Righe.constEnd())
        return *i;
    QVariantList valori(Colonne.size());
    // A missing row is stored as an empty list, so it is not queried again while the mask is open.
    if (!GetValoreCampi(Tabella, QStringLiteral("key1"), Codice, Colonne, valori, true))
        valori.clear();
    return *Stato.Righe.insert(chiave, valori);
}

// The person's archive is keyed by the plain tax code.
class TChiavePersona {
public:
    // The extended code is saved in the initialiser list, before the body overwrites it.
    TChiavePersona() : FEsteso(PrgConf.CurrDich.CodFiscEsteso) {
        PrgConf.CurrDich.CodFiscEsteso = PrgConf.CurrDich.CodFiscReale;
    }
    // Restoring in the destructor covers early returns and exceptions too.
    ~TChiavePersona() { PrgConf.CurrDich.CodFiscEsteso = FEsteso; }
    // A copy would put the extended code back when destroyed, while the first object still needs
    // the plain one in place.
    TChiavePersona(const TChiavePersona&) = delete;
    TChiavePersona& operator=(const TChiavePersona&) = delete;

private:
    QString FEsteso;
};

// Three runs of codes are computed: iva months 11 to 22, iva quarters 23 to 26, and compensi 30 to
// 41. A new fixed code must stay clear of them. The empty code is the debt managed by the user,
// which the rest of the code tests as 0.
void ListaProvenienze() {
    static const char* const voci[][2] = {
        {"", "Pagamento gestito dall'utente"}, {"1", "Unico PF"}, {"2", "Unico SP"}, {"3", "Unico SC"},
        {"4", "Unico ENC"}, {"5", "Dichiarazione iva"}, {"6", "Consolidato nazionale"},
        {"7", "Minimale INPS (Commercianti/Artigiani)"}, {"8", "Imu/Tasi acconto"}, {"9", "Imu/Tasi saldo"},
        {"95", "Imu/Tasi 2° acconto"}, {"10", "Irap"}};
    // The list is filled at each entry into the field, so the old items go first or they would
    // pile up.
    ClearMaskItemsComboBox(fProvenienza);
    for (const auto& v : voci)
        AddMaskItemComboBox(fProvenienza, QString::fromUtf8(v[0]), QString::fromUtf8(v[1]));
    for (int m = 1; m <= 12; ++m)
        AddMaskItemComboBox(fProvenienza, QString::number(10 + m),
                            QStringLiteral("Liquid. iva /") + QString::number(m).rightJustified(2, u'0'));
    for (int t = 1; t <= 4; ++t)
        AddMaskItemComboBox(fProvenienza, QString::number(22 + t),
                            QStringLiteral("Liquid. iva /Trim.") + QString::number(t).rightJustified(2, u'0'));
    for (int m = 1; m <= 12; ++m)
        AddMaskItemComboBox(fProvenienza, QString::number(29 + m),
                            QStringLiteral("Compensi /") + QString::number(m).rightJustified(2, u'0'));
    static const char* const altre[][2] = {
        {"58", "Acconto Tasi Giugno"}, {"59", "Acconto Tasi Ottobre"}, {"60", "Saldo Tasi"},
        {"61", "Diritto camerale ZOV"}, {"62", "Diritto camerale USP"}, {"63", "Diritto camerale USC"},
        {"64", "Diritto camerale ENC"}, {"90", "Cedolare secca immobili"}, {"96", "Credito SX 770"}};
    for (const auto& v : altre)
        AddMaskItemComboBox(fProvenienza, QString::fromUtf8(v[0]), QString::fromUtf8(v[1]));
}

void Init() {
    // The state is reset before the labels are created; done later, it would wipe the pointers
    // just stored.
    Stato = {};
    AddMaskEditButton(fTipologia, TastoBottone, -1, QStringLiteral("Elenco tipologie imposte"));
    AddMaskEditButton(fPiano, TastoBottone, -1, QStringLiteral("Elenco Rate"));
    AddMaskEditButton(fCodiceRegione, TastoBottone, -1, QStringLiteral("Apri Tabella"));
    AddMaskEditButton(fCodiceTributo, TastoBottone, -1, QStringLiteral("Elenco"));
    Stato.Nota = AddLabelSezione(1, 400, 45, QString(), 8, 0, -1, clBlu);
    Stato.Squadratura = AddLabelSezioneRiga(3, 450, 5, QString(), 8, 0, -1, clBlu);
    Stato.EtichetteMarche[0] = AddLabelSezioneRiga(3, 670, 3, QString(), 8, 0, -1, clBlu);
    Stato.EtichetteMarche[1] = AddLabelSezioneRiga(3, 670, 6, QString(), 8, 0, -1, clBlu);
    // The marks of the offset part and of instalment 1 sit in section 3; instalments 2 to 10 take
    // rows 1 to 9 of section 4.
    for (int r = 2; r < NumeroRighe; ++r)
        Stato.EtichetteMarche[size_t(r)] = AddLabelSezioneRiga(4, 670, r - 1, QString(), 8, 0, -1, clBlu);
    SetMaskVisible({fAncoraDistinta}, false);
}

// A new debt starts as the user's own, at 100 percent and in one instalment. The maximum of 1
// holds until a plan supplies another, because the calculation cuts fRate down to it.
void Setup() {
    SetMaskInteger(fPercentuale, 100);
    SetMaskInteger(fRate, 1);
    SetMaskInteger(fMassimoRate, 1);
    SetMaskString(fProvenienza, {});
    ImpostaSezioniMaschera();
}

// ---- Field rules ----

int IngressoCampo(int IdMask) {
    // The result tells the mask whether the field is locked: 1 for read-only, 0 for editable. Some
    // cases also note the value on entry or show a hint before answering. A provenienza of 0 is
    // the user's own debt; a positive one was passed by a program and leaves less open to change.
    const int provenienza = GetMaskInteger(fProvenienza);
    const bool bloccataPrima = Stato.PrimaRataBloccata;
    switch (IdMask) {
    case fProvenienza:
        ListaProvenienze();
        return 1;
    case fTipologia:
        // Clears a type left on a user's own debt. With 0 there, LeggiTipologiaImposta goes
        // straight to the tax code.
        if (provenienza == 0)
            ClearMaskFieldsRange(fTipologia, fTipologiaDescr);
        return 1;
    case fPiano:
        if (provenienza == 0)
            ClearMaskFieldsRange(fPiano, fPianoDescr);
        return 1;
    case fCodiceRegione: {
        // In section 1 the field is open for the listed codes alone. With another code it is
        // emptied as well as locked, so a value chosen for an earlier code cannot stay behind.
        // Outside section 1 it is open.
        if (GetMaskString(fSezione) != QLatin1String("1"))
            return 0;
        const QString ct = GetMaskString(fCodiceTributo);
        static const QList<int> numerici = {9415, 9417, 9453, 9454, 9469, 9476, 9477, 9478};
        // toInt gives 0 for a code with letters, so PF33 and PF34 need their own comparison as
        // text.
        if (numerici.contains(ct.toInt()) || ct == QLatin1String("PF33") || ct == QLatin1String("PF34"))
            return 0;
        SetMaskString(fCodiceRegione, {});
        return 1;
    }
    case fImporto:
        if (provenienza == 0)
            DisplayInfoMask(true, QStringLiteral("Per abilitare e gestire la distinta si deve compilare in via preliminare il "
                                                 "codice tributo e la scadenza. Utile per esempio per caricare più tributi "
                                                 "con la stessa scadenza (es. 1040)"));
        Stato.ImportoEntrato = GetMaskFloat(fImporto);
        // One paid or blocked row is enough to fix the amount, since part of it has already gone
        // into a form.
        return provenienza >= 1 || QualcunaMarcata() ? 1 : 0;
    case fRate:
        Stato.RateEntrate = GetMaskInteger(fRate);
        return 0;
    case fScadenza1:
        return provenienza > 0 || bloccataPrima ? 1 : 0;
    case fPeriodo: {
        const QString sezione = GetMaskString(fSezione);
        const QString formato = GetMaskString(fFormato);
        // The previous hint is cleared first because some cases put nothing in its place: section
        // 5, and section 6 with a code outside the two ranges.
        DisplayInfoMask(true, {});
        if (sezione == QLatin1String("1")) {
            static const QHash<QString, QString> righe = {
                {QStringLiteral("00T0"), QStringLiteral("INDICARE il formato RRAAAA dove RR = Codice Regione, AAAA = anno di riferimento")},
                {QStringLiteral("00T1"), QStringLiteral("INDICARE il formato EEAAAA dove EE = Codice Ente Locale, AAAA = anno di riferimento")},
                {QStringLiteral("00T2"), QStringLiteral("INDICARE il formato PPAAAA dove PP = Provincia, AAAA = anno di riferimento")},
                {QStringLiteral("00T3"), QStringLiteral("INDICARE il formato TTAAAA dove TT = Ente territoriale es. F704, AAAA = anno di riferimento")}};
            DisplayInfoMask(true, righe.value(formato, QStringLiteral("INDICARE il formato MMAAAA ovvero AAAA a seconda della "
                                                                     "modalità di compilazione del tributo")));
        } else if (sezione == QLatin1String("3") || sezione == QLatin1String("4")) {
            DisplayInfoMask(true, QStringLiteral("INDICARE il formato MMAAAA nei casi previsti"));
        } else if (sezione == QLatin1String("2")) {
            DisplayInfoMaskLines(true, {QStringLiteral("INPS: indicare XXYYAAAA dove XX=mese da - YY=mese a - AAAA=anno"), QString(),
                                        QStringLiteral("Inoltre nella sezione INPS nei casi previsti indicare XXYYAAA1AAA2 (es. "
                                                       "dove AAA1 = 2010 - dove AAA2 = 2011)")});
        } else if (sezione == QLatin1String("6")) {
            const QString ct = GetMaskString(fCodiceTributo);
            if (CodiceE075(ct) || CodiceE100(ct))
                DisplayInfoMask(true, QStringLiteral("indicare XXYYAAAA dove XX=mese da - YY=mese a - AAAA=anno"));
        } else if (sezione == QLatin1String("7")) {
            DisplayInfoMask(true, QStringLiteral("Indicare l'anno nel formato AAAA"));
        }
        return provenienza > 0 || bloccataPrima ? 1 : 0;
    }
    case fCodiceTributo:
        Stato.CodiceEntrato = GetMaskString(fCodiceTributo);
        return provenienza >= 1 || bloccataPrima ? 1 : 0;
    case fFormato: {
        const QString f = GetMaskString(fFormato);
        return f == QLatin1String("NNRR") || f == QLatin1String("0000") ? 1 : 0;
    }
    default:
        break;
    }
    // The condition groups as (not marked and "X") ? 0 : 1, so an instalment opens when manual
    // amounts are on and its row is not on a paid or blocked form.
    for (int r = 1; r < NumeroRighe; ++r)
        if (IdMask == CampoImporto(r))
            return !Marcata(r) && GetMaskString(fRateManuali) == QLatin1String("X") ? 0 : 1;
    static const QList<int> soloLettura = {fTipologiaDescr, fPianoDescr, fMaggiorazionePerc, fPercentuale, fCompensato,
                                           fMaggiorazione, fDebito, fTributoInteressi, fSezione, fMassimoRate, fPagato,
                                           fAnno, fMinimo};
    if (soloLettura.contains(IdMask))
        return 1;
    for (int r = 0; r < NumeroRighe; ++r)
        if (IdMask == CampoIdentificativo(r))
            return 1;
    // From the second instalment on, due dates and rates come from the plan and interest from the
    // calculation, so typing there is not allowed.
    for (int k = 2; k <= 10; ++k)
        if (IdMask == CampoScadenza(k) || IdMask == CampoPercInteressi(k) || IdMask == CampoInteressi(k))
            return 1;
    return 0;
}

void UscitaImporto() {
    const double importo = GetMaskFloat(fImporto);
    // Once the detail list has entries, its total must match the amount. On a mismatch the focus
    // goes back to the field and the checks below wait for the next exit.
    if (GetCountDistinte(IdRigoDistinta, fAncoraDistinta) > 0 &&
        GetTotaleDistinte(IdRigoDistinta, fAncoraDistinta) != RoundAmount(0, importo)) {
        ViewMessaggio({QStringLiteral("L'importo è diverso da quanto indicato nella distinta, modificare la distinta")});
        SetFocusMaskObj(fImporto);
        return;
    }
    if (importo > 0 && importo < GetMaskFloat(fMinimo)) {
        ViewMessaggio({QStringLiteral("Importo inferiore al minimo")});
        SetMaskFloat(fRata1, 0);
    }
    if (importo != Stato.ImportoEntrato) {
        // One identifier is enough for the reminder, hence the break: the message does not repeat
        // for several rows.
        for (const QString& id : Identificativi())
            if (!id.isEmpty()) {
                ViewMessaggio({QStringLiteral("L'importo originale è già confluito in una"), QStringLiteral("delega non bloccata"),
                               QStringLiteral("si ricorda di rigenerare la delega")});
                break;
            }
    }
}

int UscitaCampo(int IdMask) {
    switch (IdMask) {
    case fTipologia:
        LeggiTipologiaImposta();
        break;
    case fPiano:
        AggiornaPianoRate();
        break;
    case fImporto:
        UscitaImporto();
        break;
    case fRate:
        // The count decides whether section 4 is open, so a change needs the sections laid out
        // again.
        if (GetMaskInteger(fRate) != Stato.RateEntrate)
            ImpostaSezioniMaschera();
        break;
    case fCodiceTributo:
        if (GetMaskInteger(fProvenienza) == 0) {
            const QString codice = GetMaskString(fCodiceTributo);
            // The second argument asks for the table's format when the code has changed; otherwise
            // a format already in the mask is kept.
            Tabella_CT_versamenti(codice, codice != Stato.CodiceEntrato);
            // An unknown code or a cancelled choice leaves the section blank, and the user is sent
            // back to the field.
            if (GetMaskString(fSezione).isEmpty())
                SetFocusMaskObj(fCodiceTributo);
        }
        break;
    default:
        break;
    }
    return 0;
}

// fCodiceRegione holds a different kind of code from one tax section to another, so the section
// picks the list. Section 1 decides further by tax code: 9453, 9454 and 9469 can be typed in but
// have no list, and the button does nothing for them.
void TabellaRiferimento() {
    const QString sezione = GetMaskString(fSezione);
    const QString ct = GetMaskString(fCodiceTributo);
    const int n = ct.toInt();
    QString tabella, titolo;
    if (sezione == QLatin1String("1")) {
        if (n == 9415 || n == 9477 || n == 9478 || ct == QLatin1String("PF33") || ct == QLatin1String("PF34"))
            tabella = QStringLiteral("tbgen_regioni"), titolo = QStringLiteral("Elenco regioni");
        else if (n == 9417 || n == 9476)
            tabella = QStringLiteral("tbgen_eintiloc"), titolo = QStringLiteral("Enti locali");
    } else if (sezione == QLatin1String("2")) {
        tabella = QStringLiteral("tbgen_inps"), titolo = QStringLiteral("Elenco sedi inps");
    } else if (sezione == QLatin1String("3")) {
        tabella = QStringLiteral("tbgen_regioni"), titolo = QStringLiteral("Elenco regioni");
    } else if (sezione == QLatin1String("4")) {
        tabella = QStringLiteral("tbgen_cfdati15"), titolo = QStringLiteral("Elenco comuni");
    } else if (sezione == QLatin1String("5")) {
        tabella = QStringLiteral("tbgen_inail"), titolo = QStringLiteral("Elenco sedi inail");
    } else if (sezione == QLatin1String("6")) {
        tabella = QStringLiteral("tbgen_inpdai"), titolo = QStringLiteral("Elenco codice altri enti");
    }
    if (!tabella.isEmpty())
        VediTabella(tabella, titolo, fCodiceRegione, 1, 0);
}

int BottoneCampo(int IdMask) {
    switch (IdMask) {
    case fTipologia:
        if (!NomiF24Correnti.TipologiaImposta.isEmpty())
            VediTabella(NomiF24Correnti.TipologiaImposta, QStringLiteral("Elenco tipologie imposte"), fTipologia, 1, fTipologiaDescr);
        break;
    case fPiano:
        if (!NomiF24Correnti.PianoRate.isEmpty())
            VediTabella(NomiF24Correnti.PianoRate, QStringLiteral("Elenco Rate"), fPiano, 1, fPianoDescr);
        break;
    case fCodiceRegione:
        TabellaRiferimento();
        break;
    case fImporto:
        ApriDistinta(fImporto, IdRigoDistinta, fAncoraDistinta);
        break;
    case fCodiceTributo:
        // A debt passed by a program keeps its tax code, so the choice is offered for provenienza
        // 0. The empty code asks for the grid.
        if (GetMaskInteger(fProvenienza) == 0)
            Tabella_CT_versamenti({}, true);
        break;
    default:
        break;
    }
    return 0;
}

// ---- Removal and copy ----

QString ChiaveArchivio() {
    return PrgConf.CurrDich.CodFiscReale;
}

} // namespace
} // namespace LocaliEF24RATE_v12

// Rebuilds the layout from nothing at each call: collapse the sections, drop the required marks,
// then open and require what the tax section needs. Repeated calls therefore leave nothing over
// from an earlier code. It reads the two flags in Stato, which Tabella_CT_versamenti must set
// before calling it.
void ImpostaSezioniMaschera() {
    using namespace LocaliEF24RATE_v12;
    SetStatoSezioni({4, 6, 7, 8, 9, 10, 11}, csCompressa, vsVisibile, tsTitoloNascosto);
    RimuoviMaskObbligatori();
    SetMaskObbligatorio({fCodiceTributo, fSezione, fScadenza1, fImporto}, true);
    const auto apri = [](const QList<int>& Gruppi) { SetStatoSezioni(Gruppi, csEspansa, vsVisibile, tsTitoloVisibile); };
    const bool attoOUfficio = !Stato.FlagAtto.isEmpty() || !Stato.FlagUfficio.isEmpty();
    const QString sezione = GetMaskString(fSezione);
    const QString ct = GetMaskString(fCodiceTributo);
    if (sezione == QLatin1String("1")) {
        if (attoOUfficio)
            apri({11});
        SetMaskObbligatorio({fPeriodo}, true);
    } else if (sezione == QLatin1String("2")) {
        apri({6});
        SetMaskObbligatorio({fCodiceRegione, fPeriodo}, true);
        // The matricola is not demanded for a debt that came from the INPS calculation; other
        // section 2 debts need it.
        if (GetMaskInteger(fProvenienza) != ProvenienzaInps)
            SetMaskObbligatorio({fMatricola}, true);
    } else if (sezione == QLatin1String("3")) {
        SetMaskObbligatorio({fCodiceRegione, fPeriodo}, true);
    } else if (sezione == QLatin1String("4")) {
        if (attoOUfficio)
            apri({11});
        apri({9});
        SetMaskObbligatorio({fCodiceRegione, fPeriodo}, true);
    } else if (sezione == QLatin1String("5")) {
        apri({7});
        SetMaskObbligatorio({201, 202, fInailRiferimento}, true);
    } else if (sezione == QLatin1String("6")) {
        apri({8});
        // Codes in the two ranges do not need fields 206 and 208, and their region code is fixed
        // here, 0010 or 0013, over whatever the field held.
        if (!CodiceE075(ct) && !CodiceE100(ct))
            SetMaskObbligatorio({206, 208}, true);
        if (CodiceE075(ct))
            SetMaskString(fCodiceRegione, QStringLiteral("0010"));
        else if (CodiceE100(ct))
            SetMaskString(fCodiceRegione, QStringLiteral("0013"));
    } else if (sezione == QLatin1String("7")) {
        apri({10});
        if (attoOUfficio)
            apri({11});
        SetMaskObbligatorio({fPeriodo}, true);
    }
    // Section 4 holds instalments 2 to 10, so a single payment leaves it collapsed.
    if (GetMaskInteger(fRate) > 1)
        apri({4});
    SetMaskObbligatorio({fAtto}, Stato.FlagAtto == QLatin1String("X"));
    SetMaskObbligatorio({fUfficio}, Stato.FlagUfficio == QLatin1String("X"));
}

// Loads a tax code into the mask, from the given code or, if that is empty, from a grid. Code,
// section and both flags are cleared at the start, so a cancelled grid or an unknown code leaves
// them blank; UscitaCampo relies on the blank section to notice it.
void Tabella_CT_versamenti(const QString& Codice, bool Rinnova) {
    using namespace LocaliEF24RATE_v12;
    try {
        Stato.FlagAtto.clear();
        Stato.FlagUfficio.clear();
        SetMaskString(fCodiceTributo, {});
        SetMaskString(fSezione, {});
        const QString tabella = NomeTabellaF24(IdResF24Codici);
        if (tabella.isEmpty())
            return;
        QString codice = Codice;
        if (codice.isEmpty()) {
            TGrigliaSelezione g;
            // The grid offers codes whose mod_utiliz is D, E or blank, with null counted as blank
            // by coalesce. A code passed in by the caller does not go through this filter.
            g.SQL = SQLSelect({}) + SQLFrom(tabella) +
                    SQLWhere(QStringLiteral("coalesce(mod_utiliz, \"\") in (\"D\", \"E\", \"\")")) + SQLOrderBy({QStringLiteral("key1")});
            g.Caption = QStringLiteral("Elento tributi a DEBITO");
            g.CampoChiave = QStringLiteral("key1");
            if (!ServiziEsterni().ViewDBGridFormBySQLDefWidth(g, codice) || codice.isEmpty())
                return;
        }
        const QStringList colonne = {QStringLiteral("key1"),     QStringLiteral("sezione"),    QStringLiteral("format_rat"),
                                     QStringLiteral("minimo"),   QStringLiteral("cod_atto"),   QStringLiteral("cod_uffici"),
                                     QStringLiteral("cod_ente")};
        QVariantList v(colonne.size());
        if (!GetValoreCampi(tabella, QStringLiteral("key1"), codice, colonne, v, false))
            return;
        SetMaskString(fCodiceTributo, TestoValore(v[0]));
        SetMaskString(fSezione, TestoValore(v[1]));
        // Without Rinnova a format already in the mask wins over the table's. The minimum below is
        // rewritten either way.
        if (GetMaskString(fFormato).isEmpty() || Rinnova)
            SetMaskString(fFormato, TestoValore(v[2]));
        SetMaskFloat(fMinimo, ValoreImporto(v[3]));
        Stato.FlagAtto = TestoValore(v[4]);
        Stato.FlagUfficio = TestoValore(v[5]);
        // A blank cod_ente must not wipe a code the user has typed.
        if (!TestoValore(v[6]).isEmpty())
            SetMaskString(fCodiceRegione, TestoValore(v[6]));
        ImpostaSezioniMaschera();
    } catch (const EAbort&) {
        // EAbort has to keep travelling: the handler below would turn it into a reported error and
        // end it here.
        throw;
    } catch (...) {
        SegnalaEccezione(QStringLiteral("Tabella_CT_versamenti"));
    }
}

// The tax type is applied first and the tax code looked up second, because the type's row can
// replace the code whose section, format and minimum are then needed. With type 0 the code in the
// mask is used as it stands.
void LeggiTipologiaImposta() {
    using namespace LocaliEF24RATE_v12;
    const int tipo = GetMaskInteger(fTipologia);
    if (tipo != 0 && !NomiF24Correnti.TipologiaImposta.isEmpty()) {
        const auto v = RigaTabella(NomiF24Correnti.TipologiaImposta, tipo,
                                   {QStringLiteral("descrizion"), QStringLiteral("ct"), QStringLiteral("ctinteress"),
                                    QStringLiteral("percentual")});
        // The type is not in the year's table: its number is cleared, while the tax code and the
        // percentage stay.
        if (v && v->isEmpty()) {
            SetMaskString(fTipologia, {});
        } else if (v) {
            SetMaskString(fTipologiaDescr, TestoValore((*v)[0]));
            if (!TestoValore((*v)[1]).isEmpty())
                SetMaskString(fCodiceTributo, TestoValore((*v)[1]));
            SetMaskString(fTributoInteressi, TestoValore((*v)[2]));
            // A zero percentage is not copied, so the one in the mask stands; if that is zero too,
            // the calculation puts 100.
            if (ValoreImporto((*v)[3]) != 0)
                SetMaskFloat(fPercentuale, ValoreImporto((*v)[3]));
        }
    }
    const QString ct = GetMaskString(fCodiceTributo);
    TStatoMaschera::TCodice c = Stato.Codici.value(ct, {false, {}, {}, 0});
    // A code not found (or not read) is asked for again next time.
    if (!c.Trovato && Get_CT_versamenti(ct, c.Sezione, c.Formato, c.Minimo)) {
        c.Trovato = true;
        Stato.Codici.insert(ct, c);
    }
    SetMaskString(fSezione, c.Sezione);
    // For 8126 and 8127 the format in the mask is kept; for other codes the looked-up one replaces
    // it.
    if (ct != QLatin1String("8126") && ct != QLatin1String("8127"))
        SetMaskString(fFormato, c.Formato);
    SetMaskFloat(fMinimo, c.Minimo);
}

void AggiornaPianoRate() {
    using namespace LocaliEF24RATE_v12;
    const int anno = GetMaskInteger(fAnno);
    // With no plan, or a year up to 2013, the stored due dates and rates are left alone.
    if (GetMaskInteger(fPiano) != 0 && !NomiF24Correnti.PianoRate.isEmpty() && anno > AnnoSenzaCalcolo)
        CaricaPianoRate(anno > AnnoConDecimaRata ? 10 : 9);
}

// NumeroRate shapes the row that is read: three fixed columns, NumeroRate due dates, then
// NumeroRate - 1 interest rates, since the first instalment has none. With nine, the fields of the
// tenth are not touched.
void CaricaPianoRate(int NumeroRate) {
    using namespace LocaliEF24RATE_v12;
    QStringList colonne = {QStringLiteral("descrizion"), QStringLiteral("maggiorazi"), QStringLiteral("numerorate")};
    for (int k = 1; k <= NumeroRate; ++k)
        colonne << QStringLiteral("scadenza") + QString::number(k);
    for (int k = 2; k <= NumeroRate; ++k)
        colonne << QStringLiteral("interessi") + QString::number(k);
    const auto v = RigaTabella(NomiF24Correnti.PianoRate, GetMaskInteger(fPiano), colonne);
    if (!v)
        return;
    if (v->isEmpty()) {
        // A plan missing from the table loses its number, but the due dates already in the mask
        // remain.
        SetMaskString(fPiano, {});
        return;
    }
    SetMaskString(fPianoDescr, TestoValore((*v)[0]));
    SetMaskFloat(fMaggiorazionePerc, ValoreImporto((*v)[1]));
    SetMaskInteger(fMassimoRate, int(ValoreImporto((*v)[2])));
    for (int k = 1; k <= NumeroRate; ++k)
        SetMaskString(CampoScadenza(k), TestoValore((*v)[2 + k]));
    // The interest rates follow the due dates. With ten instalments, k = 2 reads index 13 and k =
    // 10 reads 21, the last of the 22 columns; with nine, k = 2 reads index 12. Adding a fixed
    // column above shifts these offsets.
    for (int k = 2; k <= NumeroRate; ++k)
        SetMaskFloat(CampoPercInteressi(k), ValoreImporto((*v)[2 + NumeroRate + k - 1]));
}

// Works on the mask in stages: complete the inputs, net the debt, add the surcharge, share the
// total over the rows, put the remainder on one of them, then compute the interest and show what
// still does not add up. Amounts on marked rows count in the sums, so the open rows take up the
// difference.
void CalcoloRateDebitiF24() {
    using namespace LocaliEF24RATE_v12;
    if (GetMaskRicalcolo() && Stato.RigaSaltata)
        return;
    if (GetMaskInteger(fAnno) == 0)
        SetMaskInteger(fAnno, AnnoF24Predefinito());
    // With nothing offset there is no offset payment, so row 0 must not keep pointing at a form.
    if (GetMaskFloat(fCompensato) == 0)
        SetMaskString(CampoIdentificativo(0), {});
    const int anno = GetMaskInteger(fAnno);
    // An old row keeps its stored instalments; the steps above have still been applied to it.
    if (anno <= AnnoSenzaCalcolo)
        return;
    // The flag is consumed here: true means the ripresa has just loaded this row's tables, so they
    // are not read twice. Resetting it makes a calculation without a preceding ripresa load them
    // itself. Outside a recalculation the exchange is not reached.
    if (GetMaskRicalcolo() && !std::exchange(Stato.RigaCaricata, false)) {
        if (!DeterminaNomiF24())
            return;
        LeggiTipologiaImposta();
        AggiornaPianoRate();
    }
    const int provenienza = GetMaskInteger(fProvenienza);
    if (GetMaskInteger(fPercentuale) == 0)
        SetMaskInteger(fPercentuale, 100);
    if (GetMaskInteger(fRate) == 0)
        SetMaskInteger(fRate, 1);
    // The cap comes after the default of 1 and before the INPS rule, so the four INPS instalments
    // stand even if the plan allows fewer. A maximum of 0 brings the count to 0.
    if (GetMaskInteger(fRate) > GetMaskInteger(fMassimoRate))
        SetMaskInteger(fRate, GetMaskInteger(fMassimoRate));
    if (provenienza == ProvenienzaInps)
        SetMaskInteger(fRate, 4);
    const int rate = GetMaskInteger(fRate);
    const QString sezione = GetMaskString(fSezione);
    const bool manuali = !GetMaskString(fRateManuali).isEmpty();

    // What is left to pay after the offset, held at zero. An amount of 1000 at 40 percent with 100
    // offset gives 400 - 100 = 300.
    const double d = std::max(0.0, GetMaskFloat(fImporto) * GetMaskFloat(fPercentuale) / 100 - GetMaskFloat(fCompensato));
    double maggiorazione = GetMaskFloat(fMaggiorazionePerc) * d / 100;
    const int piano = GetMaskInteger(fPiano);
    // These plans add 0.4 percent on debt and surcharge together. With d = 1000 and a surcharge of
    // 1.2 percent, 1012 grows by 4.048 to 1016.048, and the surcharge becomes 16.048.
    if (provenienza == ProvenienzaIva && (piano == 6 || piano == 8)) {
        double t = maggiorazione + d;
        t += 0.4 * t / 100;
        maggiorazione = t - d;
    }
    SetMaskFloat(fMaggiorazione, maggiorazione);
    // In sections 2 and 7 the surcharge stays out of the debt. Section 2 brings it back further
    // down, as part of the base for the interest.
    const double debito = sezione == QLatin1String("2") || sezione == QLatin1String("7") ? d : maggiorazione + d;
    SetMaskFloat(fDebito, debito);
    // Removes what an earlier count of instalments left behind: going from 5 to 3, rows 4 and 5
    // would otherwise still count in the sum.
    if (!manuali)
        for (int k = 1; k <= 10; ++k)
            if (!Marcata(k)) {
                SetMaskFloat(CampoImporto(k), 0);
                // For k = 1 the interest id is that of the first amount, hence the test.
                if (k > 1)
                    SetMaskFloat(CampoInteressi(k), 0);
            }
    // The count can be 0 when the plan's maximum is; the whole debt then goes to the first
    // instalment.
    const double q = debito / (rate == 0 ? 1 : rate);
    // Done even with manual amounts, because the first instalment is the one that takes up the
    // remainder.
    if (!Marcata(1))
        SetMaskFloat(fRata1, q);
    for (int k = 2; k <= 10; ++k)
        if (rate >= k && !Marcata(k) && !manuali)
            SetMaskFloat(CampoImporto(k), q);
    const auto somma = [] {
        double s = 0;
        for (int k = 1; k <= 10; ++k)
            s += GetMaskFloat(CampoImporto(k));
        return s;
    };
    // The remainder comes from marked rows, manual amounts or rounding. For 1000 in 3 with row 2
    // marked at 400, to the cent, 333.33 + 400 + 333.33 leaves -66.66 and the first instalment
    // drops to 266.67. For 1000 in 2 with row 2 typed as 700, it becomes 500 - 200 = 300.
    const double resto = debito - somma();
    double v = 0;
    // For INPS debts of 2025 the fourth instalment takes the remainder and the first keeps its
    // share.
    if (provenienza == ProvenienzaInps && anno == 2025) {
        SetMaskFloat(CampoImporto(4), GetMaskFloat(CampoImporto(4)) + resto);
        v = GetMaskFloat(fRata1);
    } else {
        v = GetMaskFloat(fRata1) + resto;
    }
    // Held at zero: when the other rows exceed the debt, the excess appears in the Squadratura
    // label instead of as a negative payment.
    if (!Marcata(1))
        SetMaskFloat(fRata1, v > 0 ? v : 0);
    // The surcharge of section 2, spread evenly, joins the base for the interest. A surcharge of
    // 40 in 4 instalments gives a quota of 10, and a row of 500 at 1 percent yields 510 * 1 / 100
    // = 5.10 before rounding. Past the last instalment the quota drops to 0, so an empty row bears
    // no interest.
    double quota = sezione == QLatin1String("2") ? maggiorazione / (rate < 1 ? 1 : rate) : 0;
    for (int k = 2; k <= 10; ++k) {
        if (rate < k)
            quota = 0;
        if (!Marcata(k))
            SetMaskFloat(CampoInteressi(k),
                         RoundAmount(1, (GetMaskFloat(CampoImporto(k)) + quota) * GetMaskFloat(CampoPercInteressi(k)) / 100));
    }
    // Summed again because a row has changed since resto was taken. A difference can remain when
    // the first instalment is marked or was held at zero.
    const double differenza = debito - somma();
    SetMaskLabelCaption(Stato.Squadratura, RoundAmount(1, differenza) != 0
                                               ? QStringLiteral("Squadratura tra DEBITO e Totale Versamenti = ") +
                                                     QString::number(differenza, 'f', 2).replace(u'.', u',')
                                               : QString());
}

// The states of the row's forms. A recalculation meets every debt of the person, whose forms it
// reads once; a window reads them at each row, as they stand when it is shown.
void LeggiStatiRiga(const QStringList& Id, TStatiF24& Stati) {
    using namespace LocaliEF24RATE_v12;
    const QString funzione = QStringLiteral("RipresaStatoDeleghe");
    if (!GetMaskRicalcolo()) {
        LeggiStatiF24(Id, Stati, funzione);
        return;
    }
    if (!Stato.FormePersona) {
        TStatiFormePersona forme;
        // A failed read leaves Stati as it was and FormePersona empty, so the next row tries
        // again.
        if (!forme.Leggi(funzione))
            return;
        Stato.FormePersona = std::move(forme);
    }
    Stati = Stato.FormePersona->Di(Id);
}

// The row's identifiers go to the state reader as one list, and its two answers decide the marks,
// the note and the paid total. Labels are written even when blank, so nothing from the row shown
// before stays on screen.
void RipresaStatoDeleghe() {
    using namespace LocaliEF24RATE_v12;
    AggiornaBottoneDistinta(fImporto, IdRigoDistinta, fAncoraDistinta);
    Stato.RateEntrate = -1;
    ImpostaSezioniMaschera();
    const QStringList id = Identificativi();
    TStatiF24 stati;
    LeggiStatiRiga(id, stati);
    SetMaskLabelCaption(Stato.Nota, stati.Bloccate.isEmpty()
                                        ? QString()
                                        : QStringLiteral("Il pagamento è inserito in una delega bloccata o con data inferiore"));
    SetMaskLabelCaption(Stato.Squadratura, {});
    double pagato = 0;
    for (int r = 0; r < NumeroRighe; ++r) {
        const QString& i = id[r];
        QString marca;
        // Paid is tested first, so an identifier found in both lists is shown as paid and counted
        // in fPagato. A blank identifier means the row has no form.
        if (!i.isEmpty() && stati.Pagate.contains(i, Qt::CaseInsensitive)) {
            marca = QStringLiteral("F24 pagata");
            pagato += GetMaskFloat(CampoImporto(r));
        } else if (!i.isEmpty() && stati.Bloccate.contains(i, Qt::CaseInsensitive)) {
            marca = QStringLiteral("F24 bloccata");
        }
        Marca(r, marca);
    }
    SetMaskFloat(fPagato, pagato);
    // Looks at the blocked list and not at the mark: a first instalment shown as paid but also
    // listed as blocked still locks its fields.
    Stato.PrimaRataBloccata = !id[1].isEmpty() && stati.Bloccate.contains(id[1], Qt::CaseInsensitive);
    // The short circuit keeps DeterminaNomiF24 to recalculations. When it fails, the calculation
    // leaves the row alone.
    Stato.RigaSaltata = GetMaskRicalcolo() && !DeterminaNomiF24();
    if (GetMaskRicalcolo() && !Stato.RigaSaltata) {
        LeggiTipologiaImposta();
        AggiornaPianoRate();
        Stato.RigaCaricata = true;
    }
}

// Returns 2 to stop the save when the debt is already present, 0 to let it go on. The amount is
// not compared, so two debts that differ in amount alone still clash. A database error is reported
// and does not stop the save.
int CheckInputMaschera() {
    using namespace LocaliEF24RATE_v12;
    try {
        const QString tabella = NomeTabellaF24(IdResF24Debiti);
        if (tabella.isEmpty())
            return 0;
        // coalesce makes a null column match a blank field; a plain comparison with null would
        // find nothing and let a duplicate through.
        const auto testo = [](const char* Colonna, int IdMask) {
            return SQLAnd(QStringLiteral("coalesce(") + QLatin1String(Colonna) + QStringLiteral(", \"\") = ") +
                          Letterale(GetMaskString(IdMask)));
        };
        const QString scadenza = GetMaskString(fScadenza1);
        const QDate data = TestoInData(scadenza);
        // A due date that is blank or not a valid date is matched against rows without one.
        const QString condizioneScadenza = data.isValid() ? SQLAnd(SQLConfrontoData(QStringLiteral("scad1"), 0, FormatoData(data)))
                                                          : SQLAnd(QStringLiteral("scad1 is null"));
        const TQueryAperta q(EseguiQuery(SQLSelect({QStringLiteral("key2")}) + SQLFrom(tabella) +
                                         SQLWhere(SQLConfrontoStr(QStringLiteral("key1"), 0, ChiaveArchivio())) +
                                         SQLAnd(SQLConfrontoInt(QStringLiteral("key2"), 1, GetMaskInteger(fElemento))) +
                                         testo("provenienz", fProvenienza) + testo("cod_trib_", fCodiceTributo) +
                                         condizioneScadenza + testo("periodo", fPeriodo) + testo("codiceregi", fCodiceRegione) +
                                         testo("matricolai", fMatricola) + testo("cod_atto", fAtto) +
                                         testo("inailrifer", fInailRiferimento)));
        if (!q || q->IsEmpty())
            return 0;
        ViewMessaggio({QStringLiteral("È già stato inserito un debito "),
                       QStringLiteral("con codice tributo: ") + GetMaskString(fCodiceTributo),
                       QStringLiteral("e scadenza: ") + scadenza, QStringLiteral("salvataggio non possibile !!!")},
                      {}, mtError);
        return 2;
    } catch (const EAbort&) {
        throw;
    } catch (...) {
        SegnalaEccezione(QStringLiteral("CheckInputMaschera"));
        return 0;
    }
}

// Returns 3 to refuse the deletion. Otherwise it returns 0 after removing the forms that carry the
// debt, which would go on paying it once it is gone.
int ControlloCancellazioneDebitoF24() {
    using namespace LocaliEF24RATE_v12;
    const QStringList id = Identificativi();
    TStatiF24 stati;
    // States that cannot be read refuse the deletion too, since a blocked form might be among
    // them.
    if (!LeggiStatiF24(id, stati, QStringLiteral("ControlloCancellazioneDebitoF24")) || !stati.Bloccate.isEmpty()) {
        ViewMessaggio({QStringLiteral("Elemento non cancellabile in quanto già inserito in una delega \"BLOCCATA\" o con data "
                                      "inferiore a: ") +
                       FormatoData(Oggi())});
        return 3;
    }
    bool riferimenti = false;
    for (const QString& i : id) {
        // Remembers that a form was involved, so the closing notice is not shown for a debt that
        // had none.
        riferimenti = riferimenti || !i.isEmpty();
        RimuovoF24ERiferimenti(i);
    }
    UpdateStatusSQ(IdResF24Deleghe, PrgConf.CurrDich.CodFiscEsteso);
    if (riferimenti)
        ViewMessaggio({QStringLiteral("Nota L'elemento appena cancellato "), QStringLiteral("era confluito in una delega"),
                       QStringLiteral("è stata eliminata anche la delega"),
                       QStringLiteral("per evitare l'erroneo versamento del tributo")});
    return 0;
}

// Empties, in the stored copy, what belongs to the original's payments. The form identifiers
// matter here: ControlloCancellazioneDebitoF24 removes forms by identifier, so deleting a copy
// that kept them would take away the original's forms.
void PuliscoCampiDuplicato(int Elemento) {
    using namespace LocaliEF24RATE_v12;
    try {
        const QString tabella = NomeTabellaF24(IdResF24Debiti);
        if (tabella.isEmpty())
            return;
        // Every value bound, the emptied ones too: the statement keeps one shape.
        QStringList a = {QStringLiteral("annoprove"), QStringLiteral("username")};
        QVariantList v = {QString::fromLatin1(AnnoF24Modello), QStringLiteral("elemento duplicato")};
        for (int i = 0; i < NumeroRighe; ++i) {
            a << QStringLiteral("id_f24_") + QString::number(i);
            v << QString();
        }
        for (int k = 1; k <= 10; ++k) {
            a << QStringLiteral("scad") + QString::number(k) << QStringLiteral("rata") + QString::number(k);
            // A null of type date empties the due date as a date and not as text.
            v << QVariant(QMetaType::fromType<QDate>()) << 0.0;
        }
        for (const char* c : {"impostadeb", "credito", "maggior", "debito"}) {
            a << QLatin1String(c);
            v << 0.0;
        }
        for (QString& c : a)
            c += QStringLiteral(" = ''");
        // Names and values have grown in step, 37 of each; the two key values go last, matching
        // their place in the where clause. A column added without its value would shift the rest.
        v << ChiaveArchivio() << Elemento;
        const QString sql = QStringLiteral("update ") + tabella + QStringLiteral(" set ") + a.join(QStringLiteral(", ")) +
                            QStringLiteral(" where key1 = '' and key2 = ''");
        UniDB->EseguiSQLValori(sql, v, QStringLiteral("PuliscoCampiDuplicato"), true);
    } catch (const EAbort&) {
        throw;
    } catch (...) {
        SegnalaEccezione(QStringLiteral("PuliscoCampiDuplicato"));
    }
}

// wParam carries the field id on enter, exit and button click, and the number of the new element
// after a copy. On enter the result is the lock on the field; on save, delete and copy a non-zero
// result stands for a refusal.
qint32 HandleEventDebitiF24(quint32 Msg, qint32 wParam, qint32 lParam, THandleEventParams& Params) {
    using namespace LocaliEF24RATE_v12;
    Q_UNUSED(lParam);
    Q_UNUSED(Params);
    switch (Msg) {
    case MSG_INIT_MASK_FORM:
        Init();
        return 0;
    case MSG_SETUP_CAMPI:
        Setup();
        return 0;
    case MSG_DORIPRESA:
        RipresaStatoDeleghe();
        return 0;
    case MSG_CALCOLO:
        CalcoloRateDebitiF24();
        return 0;
    case MSG_ON_ENTER:
        return IngressoCampo(wParam);
    case MSG_ON_EXIT:
        return UscitaCampo(wParam);
    case MSG_ON_CLICK_EDIT_BUTTON:
        return BottoneCampo(wParam);
    case MSG_ON_SAVE_DB:
        return CheckInputMaschera();
    case MSG_ON_DELETE_DB:
        return ControlloCancellazioneDebitoF24();
    case MSG_BEFORE_DUPLICA_ELEMENTO:
        if (GetMaskInteger(fProvenienza) > 0) {
            ViewMessaggio({QStringLiteral("È consentita la duplica di elementi inseriti e gestiti dall'utente, e non quelli "
                                          "passati dai programmi")});
            return 4;
        }
        return 0;
    case MSG_AFTER_DUPLICA_ELEMENTO:
        PuliscoCampiDuplicato(wParam);
        return 0;
    default:
        return 0;
    }
}

namespace LocaliEF24RATE_v12 {
namespace {

bool MascheraDebitiF24(bool Ricalcolo) {
    // Without a plain tax code there is no key for the archive, so no mask is created.
    if (PrgConf.CurrDich.CodFiscReale.isEmpty())
        return false;
    // Must live until CreateMaskForm returns: handlers called meanwhile read CodFiscEsteso, as the
    // deletion does for UpdateStatusSQ, and need the plain code there.
    const TChiavePersona chiave;
    return CreateMaskForm(IdResF24Debiti, {}, QStringLiteral("1.0"), HandleEventDebitiF24, {}, 0, 0, true, Ricalcolo);
}

} // namespace
} // namespace LocaliEF24RATE_v12

// Uses the same handler as the window, so both modes share one set of rules and differ where
// GetMaskRicalcolo is tested.
bool RicalcolaMascheraDebitiF24() {
    using namespace LocaliEF24RATE_v12;
    return MascheraDebitiF24(true);
}

bool ApriMascheraDebitiF24() {
    using namespace LocaliEF24RATE_v12;
    return MascheraDebitiF24(false);
}
