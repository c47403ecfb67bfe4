/*
 * Reads and completes the data of the current taxpayer's return. Most reads go through ApriRighe,
 * which selects the rows whose key1 is the given code, and PrimoValore, which turns a missing row
 * into an empty text, so that an absent frontispiece counts as one with no box ticked.
 * PrgConf.CurrDich supplies two codes that must not be swapped: CodFiscEsteso finds the rows of
 * the return, CodFiscReale the person's card. The remaining functions work on mask fields, share
 * out the 15000 allowance and give a section its first row.
 */
#include "taxpayers/LibDatiDichiarante.h"
#include "taxpayers/LibFlagFrontespizio.h"

#include "database/definizioni/LibFileTabelle.h"
#include "database/definizioni/LibResUtils.h"
#include "database/sessione/LibDBNomiCampi.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibEccezioni.h"
#include "framework/LibGlobals.h"
#include "framework/LibImporti.h"
#include "framework/LibUtils.h"
#include "masks/LibMaskFormCampi.h"
#include "shell/LibStatoQuadri.h"
#include "taxpayers/LibAnagraficaUnica.h"

#include <algorithm>

namespace {

const QString IndiceIVA = QStringLiteral("IVA-2025.INF");
const QString IndiceModello = QStringLiteral("ZOV-2025.INF");
constexpr int IdResArchivioIVA = 90;

struct TColonnaFlag {
    quint8 Flag;
    const char* Colonna;
    const char* Etichetta;
};

// The order of the rows is a contract: ColonneFlagFrontespizio lists the columns in this order,
// and FlagFrontespizio expects the value at index i to belong to row i.
constexpr TColonnaFlag ColonneFlag[] = {
    {ffIVA, "key9", "\"IVA\""},          {ffIndicatori, "key10", "\"INDICATORI\""},
    {ffRW, "key11", "\"RW\""},           {ffVO, "key12", "\"VO\""},
    {ffAC, "key13", "\"AC\""},           {ffISA, "key14", "\"ISA\""},
    {ffParametri, "key15", "\"PARAMETRI\""}};

// Null for a flag the table lacks; CheckFlagFrontespizio answers false to it without a message.
const TColonnaFlag* ColonnaFlag(quint8 Flag) {
    for (const TColonnaFlag& c : ColonneFlag)
        if (c.Flag == Flag)
            return &c;
    return nullptr;
}

// "select <Colonne> from <Tabella> where ( key1 = <Codice> ) ", opened; nothing without a table
// or a code (there is then no row to read).
TQueryAperta ApriRighe(const QString& Colonne, const QString& Tabella, const QString& Codice) {
    if (Tabella.isEmpty() || Codice.isEmpty())
        return {};
    return TQueryAperta(EseguiQuery(SQLSelect({Colonne}) + SQLFrom(Tabella) +
                                    SQLWhere(SQLConfrontoStr(QStringLiteral("key1"), 0, Codice))));
}

// The column of the first row as text; empty without a row.
QString PrimoValore(TUniQuery* Q, int NumeroCampo) {
    // Covers both a query that was not opened and one without rows. NumeroCampo counts from 1 in
    // the order of the select list: with "key14,key15", 2 is key15.
    if (!Q || Q->IsEmpty())
        return {};
    return GetValoreCampo(Q, 1, NumeroCampo, QString(), true, varString).toString();
}

const QString& CodiceDichiarazione() {
    return PrgConf.CurrDich.CodFiscEsteso;
}

} // namespace

bool CheckFlagFrontespizio(quint8 Flag, bool Segnala, const QString& CodFisc) {
    const TColonnaFlag* c = ColonnaFlag(Flag);
    if (!c)
        return false;
    // The frontispiece is a row of the return: a further return of the same person has its own.
    const QString codice = CodFisc.isEmpty() ? CodiceDichiarazione() : CodFisc;
    TQueryAperta q;
    // An empty code skips the query and goes on as a box not ticked, with the message if Segnala
    // asks for it; a query that cannot be opened returns false without one.
    if (!codice.isEmpty()) {
        q = ApriRighe(QLatin1String(c->Colonna), GetNomeTabellaDaIdRes(IdResFrontespizio), codice);
        if (!q)
            return false;
    }
    const bool barrato = !PrimoValore(q, 1).isEmpty();
    // Closed before the message, so the query is not held open while the user reads it.
    q.Chiudi();
    if (!barrato && Segnala)
        ViewMessaggio({QStringLiteral("Casella ") + QLatin1String(c->Etichetta) +
                           QStringLiteral(" non barrata nel frontespizio"),
                       QString(), QStringLiteral("Verificare la sezione \"Tipo dichiarazione\"")},
                      {}, mtWarning);
    return barrato;
}

QStringList ColonneFlagFrontespizio() {
    QStringList Colonne;
    for (const TColonnaFlag& c : ColonneFlag)
        Colonne << QLatin1String(c.Colonna);
    return Colonne;
}

quint32 FlagFrontespizio(const std::function<QString(int)>& Valore) {
    quint32 Barrati = 0;
    // The flag's value is the position of its bit, not the mask itself: a flag of value 3 would
    // set 1u << 3, that is 8. Flags must therefore stay below 32.
    for (int i = 0; i < int(std::size(ColonneFlag)); ++i)
        if (!Valore(i).isEmpty())
            Barrati |= 1u << ColonneFlag[i].Flag;
    return Barrati;
}

double GetSommaCampoDichiarante(const QString& NomeTabella, const QString& NomeCampo) {
    // SUM returns one row even when no row matches, with NULL in it, so the test for an empty
    // result does not cover that case; hence the 0.0 handed to GetValoreCampo.
    const TQueryAperta q = ApriRighe(QStringLiteral("SUM(") + NomeCampo + u')', NomeTabella, CodiceDichiarazione());
    return q && !q->IsEmpty() ? GetValoreCampo(q, 1, 1, 0.0, true, varDouble).toDouble() : 0;
}

void GetValoreCampoDichiarante(const QString& NomeTabella, const QString& NomeCampo, QString& Valore) {
    // Valore is always assigned: without a row it becomes empty and does not keep what the caller
    // had in it.
    Valore = PrimoValore(ApriRighe(NomeCampo, NomeTabella, CodiceDichiarazione()), 1);
}

void CosaHoBarratoParametriOStudiFRD(const QString& CodFisc, bool& ISA, bool& Parametri,
                                     const QString& NomeFileInf) {
    Q_UNUSED(CodFisc);
    ISA = false;
    Parametri = false;
    try {
        const TQueryAperta q = ApriRighe(QStringLiteral("key14,key15"),
                                         GetNomeTabellaDaIdRes(IdResFrontespizio, 0, NomeFileInf), CodiceDichiarazione());
        ISA = !PrimoValore(q, 1).isEmpty();
        // ISA comes first: with both boxes ticked ISA is true and Parametri false, so the two are
        // never true together.
        Parametri = !ISA && !PrimoValore(q, 2).isEmpty();
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("CosaHoBarratoParametriOStudiFRD"), {});
    }
}

bool BarratoParametriOStudiFRD(const QString& CodFisc) {
    bool isa = false, parametri = false;
    try {
        CosaHoBarratoParametriOStudiFRD(CodFisc, isa, parametri);
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("BarratoParametriOStudiFRD"), {});
    }
    return isa || parametri;
}

double CalcolaValoreDaISA(quint8 Tipo, const QString& CodFisc, const QString& Campo, double& Valore) {
    Q_UNUSED(Tipo);
    Q_UNUSED(Campo);
    Valore = 0;
    if (!BarratoParametriOStudiFRD(CodFisc))
        ViewMessaggio({QStringLiteral("Non è stata barrata la casella \"ISA\" nel frontespizio")}, {},
                      mtInformation);
    return 0;
}

void RegistraImportiMaschera(quint8 Flag, double Valore1, double Valore2) {
    Q_UNUSED(Flag);
    Q_UNUSED(Valore1);
    Q_UNUSED(Valore2);
}

int ContaRecordIVA() {
    // Only the number of rows matters, so the key alone is selected. A query that cannot be opened
    // counts as 0.
    const TQueryAperta q = ApriRighe(QStringLiteral("key1"), GetNomeTabellaDaIdRes(IdResArchivioIVA, 0, IndiceIVA),
                                     CodiceDichiarazione());
    return q ? q->RecordCount() : 0;
}

bool IsContribuenteNonResidente() {
    bool nonResidente = false;
    try {
        if (!EsisteFileTabella(IndiceModello))
            return false;
        // The card is the person's, found by the plain code; the frontispiece is the return's.
        // The foreign state is its code: the name is only looked up from the states table and stays
        // empty for a code the table lacks. A card that carries the name alone (from elsewhere)
        // still counts.
        const bool conScheda = GetAnagraficaUnica(PrgConf.CurrDich.CodFiscReale);
        // AUdati is read only when GetAnagraficaUnica has found the card. The state's code is
        // preferred to its name, and blanks alone do not count as a code.
        const QString stato = !conScheda                          ? QString()
                              : !AUdati.Cod_st_estero.trimmed().isEmpty() ? AUdati.Cod_st_estero
                                                                          : AUdati.St_estero;
        // The alias is the name by which the value is read just below: the two must change
        // together.
        const TQueryAperta q = ApriRighe(QStringLiteral("estera AS shummy"), GetNomeTabellaDaIdRes(IdResFrontespizio, 0, IndiceModello),
                      CodiceDichiarazione());
        const QString estera =
            q && !q->IsEmpty() ? GetValoreCampo(q, QStringLiteral("shummy"), QString(), true, varString).toString()
                               : QString();
        // Two conditions are needed: a foreign state on the card and an empty "estera" on the
        // frontispiece. A frontispiece without a row counts as empty.
        nonResidente = !stato.isEmpty() && estera.isEmpty();
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("IsContribuenteNonResidente"), {});
    }
    return nonResidente;
}

void ControllaCampoDiCui(const QList<int>& IdMaskDiCui, int IdMaskTotale) {
    double somma = 0;
    for (const int idMask : IdMaskDiCui)
        somma += GetMaskFloat(idMask);
    // Amounts of cents: a sum such as 0,10 + 0,20 is compared as the 0,30 it is.
    somma = RoundAmount(1, somma);
    // Equal amounts pass. With parts of 100 and 50, a total of 150 returns here, while 149 brings
    // the question, and a yes writes 150 into the total.
    if (GetMaskFloat(IdMaskTotale) >= somma)
        return;
    if (ViewQueryMessaggioRighe({QStringLiteral("Il campo di cui è superiore"), QStringLiteral("Lo vuoi riportare?")},
                                {}, mtWarning, {mbYes, mbNo}, mbYes) == mrYes)
        SetMaskFloat(IdMaskTotale, somma);
}

void CaricaComboIntervallo(int IdMask, const QString& Inizio, const QString& Fine) {
    // Cleared before the bounds are read, so bounds that are not whole numbers leave the box empty
    // and not with its former items.
    ClearMaskItemsComboBox(IdMask);
    bool inizioNumero = false, fineNumero = false;
    const qint64 inizio = Inizio.trimmed().toLongLong(&inizioNumero);
    const qint64 fine = Fine.trimmed().toLongLong(&fineNumero);
    if (!inizioNumero || !fineNumero)
        return;
    // Counts downwards with both ends included: from 2025 to 2022 gives 2025, 2024, 2023, 2022. An
    // Inizio lower than Fine gives no items.
    for (qint64 n = inizio; n >= fine; --n)
        AddMaskItemComboBox(IdMask, QString::number(n), {});
}

namespace {

constexpr double Franchigia = 15000;

} // namespace

// Shares 15000 in proportion to the three incomes. C 10000, L 5000 and E 5000 total 20000: RC is
// half, 7500, RL a quarter, 3750, and RE the remaining 3750. Below the allowance each income is
// covered whole: C 4000 and L 2000 with E 0 give RC 4000 and RL 2000, since 11000 is still left
// for RL. With all three at zero no division is made.
TQuoteFranchigia15000 CalcolaQuoteFranchigia15000(double C, double L, double E) {
    C = ImportoPositivo(C);
    L = ImportoPositivo(L);
    E = ImportoPositivo(E);
    const double totale = C + L + E;
    TQuoteFranchigia15000 quote;
    if (C > 0)
        quote.RC = std::min(RoundAmount(0, C / totale * Franchigia), C);
    // Every share stops at its own income: an RL share of what RC leaves, unbounded, would exempt
    // more than the RL income itself.
    if (L > 0)
        quote.RL = std::min(E != 0 ? RoundAmount(0, L / totale * Franchigia) : Franchigia - quote.RC, L);
    // RE takes what the other two leave and not a proportion of its own, so their rounding is
    // absorbed here and does not change the sum.
    if (E > 0)
        quote.RE = std::min(Franchigia - quote.RC - quote.RL, E);
    return quote;
}

bool AggiungiRigaDichiarazione(int IdRes) {
    const QString chiave = PrgConf.CurrDich.CodFiscEsteso;
    // True also when nothing is written: no current return, no such section, or a verified return,
    // which is left as it is.
    if (chiave.isEmpty() || !EsisteIdRes(IdRes) || IsDichiarazioneVerificata(chiave))
        return true;
    constexpr quint8 SoloAggiunta = 1;
    QStringList colonne{CampoKey1};
    QVariantList valori{chiave};
    // A section of elements gets its first element, as its window's first save would number it.
    if (const TResInfo* res = GetResInfo(IdRes, 0); res && res->IndexOfSection(CampoKey2) > 0) {
        // Columns and values are matched by position, so each column added needs its value added
        // to the other list.
        colonne << CampoKey2;
        valori << 1;
    }
    // The key to match is key1 alone even when key2 is written: what counts is whether the return
    // has a row in this section, not whether element 1 is there.
    return SetValoreCampo(GetNomeTabellaDaIdRes(IdRes), {CampoKey1}, {chiave}, colonne, valori, SoloAggiunta);
}
