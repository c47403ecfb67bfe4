/*
 * Hands a person's debts and credits over to the F24 archive and answers what became of the forms
 * that hold them. PassaDebito_V12_x2025 and PassaCredito_V12_x2025 look up the archived row, ask
 * how much of it sits in blocked forms, then insert, update, delete or warn. Form states come from
 * one query, LeggiForme, which also feeds the checks by identifier and the per-person cache.
 * Deletions go form first, references after, because a reference is cleared only once its form can
 * no longer be found. Forms are looked up under the current person's tax code, while debts and
 * credits carry their own Key1.
 */
#include "computation/F24pass_2025.h"

#include "computation/EF24Nomi.h"
#include "computation/LibUtilizzoCrediti.h"
#include "database/sessione/LibDB.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibDesktop.h"
#include "framework/LibEccezioni.h"
#include "framework/LibGlobals.h"
#include "framework/LibUtils.h"
#include "framework/LibUtilsMessaggi.h"
#include "masks/LibMaskForm.h"
#include "platform/Ambiente.h"
#include "program/MinimiF24.h"
#include "shell/LibOperazioni.h"
#include "taxpayers/LibAnagraficaUnica.h"
#include "taxpayers/LibDatiDichiarante.h"

#include <cmath>
#include <optional>

namespace LocaliF24pass_2025 {
namespace {

// These two are the comparison codes the SQLConfronto helpers expect, so the values have to stay
// in step with those helpers.
constexpr int OpUguale = 0;
constexpr int OpMinore = 2;
constexpr int NumeroIdentificativi = 11; // id_f24_0 (offset part) to id_f24_10
// Debts of this type are told apart by region as well; see CondizioneDebito.
constexpr int TipoImpostaConRegione = 99;

const QString ColonnaImporto = QStringLiteral("impostadeb");

// Index i is column id_f24_i. LeggiDebito and PuliscoStringa_IDf24_inRate read the columns back by
// position and rely on this order.
QStringList ColonneIdentificativi() {
    QStringList c;
    for (int i = 0; i < NumeroIdentificativi; ++i)
        c << QStringLiteral("id_f24_") + QString::number(i);
    return c;
}

// The archive's rows belong to the person.
QString ChiaveArchivio() {
    // The form and credit-use deletions by identifier and all reads of form states are restricted
    // to this key. A caller passing another Key1 would not find that person's forms, so Key1 is
    // expected to be the current person's.
    return PrgConf.CurrDich.CodFiscReale;
}

// Turns a missing table name into an exception, for routines that cannot go on without it. Those
// that may quietly do nothing call NomeTabellaF24 themselves and test for an empty name.
QString Tabella(int IdRes, const char* Routine) {
    const QString t = NomeTabellaF24(IdRes);
    if (t.isEmpty())
        RaiseEccezione(QStringLiteral("NTable = \"\" in ") + QLatin1String(Routine));
    return t;
}

QString Uguale(const QString& Colonna, const QString& Valore) {
    return SQLConfrontoStr(Colonna, OpUguale, Valore);
}

// A text column as stored by the archive's program: a missing value reads as empty.
QString UgualeTesto(const QString& Colonna, const QString& Valore) {
    return QStringLiteral("coalesce(") + Colonna + QStringLiteral(", \"\") = ") + Letterale(Valore) + u' ';
}

// An amount from outside: not a number, or below 0, counts as nothing to pay.
double ImportoValido(double Importo) {
    // An infinite amount becomes 0 as well. The callers take 0 as a request to remove what is
    // archived, so a broken amount has the same effect as no amount due.
    return std::isfinite(Importo) && Importo > 0 ? Importo : 0;
}

QString Numero(double Valore) {
    return FloatToStr(Valore);
}

// QString::number writes a dot whatever the locale, so the replacement is reliable: 1234.5 becomes
// 1234,50, with no thousands separator.
QString DueDecimali(double Valore) {
    return QString::number(Valore, 'f', 2).replace(u'.', u',');
}

// One keyed write of a statement with "''" placeholders; false when it failed (reported).
bool Scrivi(const QString& SQL, const QVariantList& Valori, const QString& Routine) {
    // Only a negative result is a failure; 0 still counts as success.
    return UniDB->EseguiSQLValori(SQL, Valori, Routine, true) >= 0;
}

// The values must follow the order of Colonne and end with key1 and key2. Two columns a and b give
// "set a = '', b = ''" plus the two keys, hence four values.
QString Update(const QString& Tabella, const QStringList& Colonne) {
    QStringList a;
    for (const QString& c : Colonne)
        a << c + QStringLiteral(" = ''");
    return QStringLiteral("update ") + Tabella + QStringLiteral(" set ") + a.join(QStringLiteral(", ")) +
           QStringLiteral(" where key1 = '' and key2 = ''");
}

// Writes one placeholder for each column, so the list of values must have the same length and
// order as Colonne, keys included.
QString Insert(const QString& Tabella, const QStringList& Colonne) {
    return QStringLiteral("insert into ") + Tabella + QStringLiteral(" (") + Colonne.join(u',') +
           QStringLiteral(") values (") + QStringList(Colonne.size(), QStringLiteral("''")).join(u',') + u')';
}

// Takes two values, key1 and then key2.
QString Delete(const QString& Tabella) {
    return QStringLiteral("delete from ") + Tabella + QStringLiteral(" where key1 = '' and key2 = ''");
}

// The next element number of the person in the table; throws when it cannot be read.
int NuovoElemento(const QString& Tabella, const QString& Key1) {
    // A highest element of 7 gives 8, and 0 gives 1. The number is read first and used afterwards,
    // so the caller must hold the table's lock, or another writer could take the same one in
    // between; both callers here do.
    const int massimo = MassimoElemento(Tabella, Key1);
    if (massimo < 0)
        RaiseEccezione(QStringLiteral("Impossibile leggere gli elementi di ") + Tabella);
    return massimo + 1;
}

// The trace is a mark that the instalments need recomputing. It is written once and left alone
// while it exists, so several debts handed over in a row leave a single mark. Failing to write it
// throws, which makes the hand-over of the debt report failure.
void SegnaRicalcoloRateF24(const QString& Key1) {
    const QString id = Key1 + QStringLiteral(".SFF");
    if (!EsisteTraceLog(id) && !ScriviTraceLog(id, QStringLiteral("Devo effettuare ricalcolo Rate in F24")))
        RaiseEccezione(QStringLiteral("Impossibile scrivere la traccia ") + id);
}

// ---- Forms ----

// The current person's forms that Condizione (an SQLAnd, or empty for all of them) selects, with
// their states; nullopt when unreadable.
std::optional<QList<TStatoForma>> LeggiForme(const QString& Condizione) {
    const QString tabella = NomeTabellaF24(IdResF24Deleghe);
    if (tabella.isEmpty())
        return std::nullopt;
    // The fields are read back by position: 0 identifier, 1 storico, 2 f24pagata, 3 key99, 4 the
    // flag computed from the date. The comparison of mese with today is left to the database and
    // arrives as 1 or 0.
    const QString sql =
        QStringLiteral("select identif, coalesce(storico, \"\"), coalesce(f24pagata, \"\"), coalesce(key99, \"\"), "
                       "case when ") + SQLConfrontoData(QStringLiteral("mese"), OpMinore, FormatoData(Oggi())) +
        QStringLiteral(" then 1 else 0 end ") + SQLFrom(tabella) + SQLWhere(Uguale(QStringLiteral("key1"), ChiaveArchivio())) +
        Condizione;
    // A failed read is shown by the query itself and stops the caller.
    const TQueryAperta q(EseguiQuery(sql));
    if (!q)
        return std::nullopt;
    QList<TStatoForma> forme;
    // Blocked and paid are worked out independently. A form dated before today with no marks is
    // blocked but not paid; one with f24pagata set and a later date is paid but not blocked. For
    // key99 any content counts, whereas storico and f24pagata must hold an X in either case.
    for (q->First(); !q->Eof(); q->Next())
        forme << TStatoForma{q->Fields(0)->AsString(),
                             q->Fields(1)->AsString().compare(QLatin1String("X"), Qt::CaseInsensitive) == 0 ||
                                 q->Fields(4)->AsInteger() == 1,
                             q->Fields(2)->AsString().compare(QLatin1String("X"), Qt::CaseInsensitive) == 0 ||
                                 !q->Fields(3)->AsString().isEmpty()};
    return forme;
}

// A form can land in both lists, or in neither when it is still open.
void AggiungiStato(TStatiF24& Stati, const TStatoForma& Forma) {
    if (Forma.Bloccata)
        Stati.Bloccate << Forma.Identificativo;
    if (Forma.Pagata)
        Stati.Pagate << Forma.Identificativo;
}

// The identifiers of Id that name a form, each once.
QStringList IdentificativiDistinti(const QStringList& Id) {
    // The comparison is case-sensitive here; TStatiFormePersona::Di folds the case on top of it.
    QStringList id;
    for (const QString& i : Id)
        if (!i.isEmpty() && !id.contains(i))
            id << i;
    return id;
}

// The forms of Id among the current person's, with their states; nullopt when unreadable.
std::optional<TStatiF24> StatiForme(const QStringList& Id, QStringList* Esistenti) {
    // An empty answer and nullopt mean different things: no form is blocked or paid, against
    // nothing being known. Callers must keep them apart before they delete or overwrite anything.
    TStatiF24 s;
    const QStringList id = IdentificativiDistinti(Id);
    // Without this exit the query would contain "in ()", an empty list that standard SQL does not
    // accept.
    if (id.isEmpty())
        return s;
    QStringList letterali;
    for (const QString& i : id)
        letterali << Letterale(i);
    const auto forme = LeggiForme(SQLAnd(QStringLiteral("identif in (") + letterali.join(u',') + u')'));
    if (!forme)
        return std::nullopt;
    for (const TStatoForma& f : *forme) {
        // The identifiers are passed on as the archive spells them, not as the caller did, so a
        // later comparison should ignore case.
        if (Esistenti)
            *Esistenti << f.Identificativo;
        AggiungiStato(s, f);
    }
    return s;
}

// Three answers: true, false, or nullopt when the forms could not be read. An empty identifier
// counts as existing without a query.
std::optional<bool> Esiste(const QString& Id) {
    if (Id.isEmpty())
        return true;
    QStringList esistenti;
    if (!StatiForme({Id}, &esistenti))
        return std::nullopt;
    return !esistenti.isEmpty();
}

// ---- Debts ----

struct TDebitoArchiviato {
    bool Trovato = false;
    int Key2 = 0;
    double Importo = 0;
    QStringList Identificativi;
};

// Defines when a handed-over debt is the same as an archived one: person, origin, year, tax type
// and matricola. The amount is left out, since a change of amount has to find the old row.
QString CondizioneDebito(const TDebitoF24& D) {
    QString w = SQLWhere(Uguale(QStringLiteral("key1"), D.Key1)) + SQLAnd(UgualeTesto(QStringLiteral("provenienz"), D.Provenienza)) +
                SQLAnd(UgualeTesto(QStringLiteral("annoprove"), D.AnnoDichiarazione)) +
                SQLAnd(SQLConfrontoInt(QStringLiteral("tipoimpost"), OpUguale, D.TipoImposta)) +
                SQLAnd(UgualeTesto(QStringLiteral("matricolai"), D.Matricola));
    // A debt handed over without a tax code matches whatever code the archived row has.
    if (!D.CodiceTributo.isEmpty())
        w += SQLAnd(UgualeTesto(QStringLiteral("cod_trib_"), D.CodiceTributo));
    // For type 99 a debt of region 05 does not match an archived one of region 12, so each region
    // gets its own row. For the other types the region is only stored and a different one finds
    // the same row.
    if (D.TipoImposta == TipoImpostaConRegione)
        w += SQLAnd(UgualeTesto(QStringLiteral("codiceregi"), D.CodiceRegione));
    return w;
}

// When several rows match, the one with the lowest key2 is taken. No match returns Trovato false
// with amount 0 and no identifiers; a failed read throws, so it cannot be mistaken for a debt not
// yet archived.
TDebitoArchiviato LeggiDebito(const QString& Tabella, const TDebitoF24& D) {
    TDebitoArchiviato r;
    const TQueryAperta q(EseguiQuery(SQLSelect(QStringList{QStringLiteral("key2"), ColonnaImporto} + ColonneIdentificativi()) +
                                     SQLFrom(Tabella) + CondizioneDebito(D) + SQLOrderBy({QStringLiteral("key2")})));
    if (!q)
        RaiseEccezione(QStringLiteral("Impossibile leggere i debiti F24"));
    if (q->IsEmpty())
        return r;
    q->First();
    r.Trovato = true;
    r.Key2 = q->Fields(0)->AsInteger();
    r.Importo = ValoreImporto(q->Fields(1)->Value());
    // Fields 0 and 1 are key2 and the amount, so id_f24_i is field 2 + i. Empty columns are kept,
    // so that the list has eleven entries for a row that was found.
    for (int i = 0; i < NumeroIdentificativi; ++i)
        r.Identificativi << q->Fields(2 + i)->AsString().trimmed();
    return r;
}

// Goes in parallel with ValoriDebito: the nineteen names and the nineteen values must stay in the
// same order. The id_f24_ columns are left out on purpose of the update, so rewriting a debt does
// not cut its links to the forms.
const QStringList ColonneDebito = {"provenienz", "annoprove", "tipoimpost", "flagrate", "codiceregi", "reg_rip_",
                                   "impostadeb", "rate", "periodo", "matricolai", "ici_ravved", "ici_immob",
                                   "ici_accont", "ici_saldo", "ici_n_immo", "ici_detraz", "accise_pr",
                                   "accise_mes", "accise_id"};

// Importo is passed separately because D.Importo may still be negative or not a number. A
// percentage of 0 is stored as 100, meaning the whole amount.
QVariantList ValoriDebito(const TDebitoF24& D, double Importo) {
    return {D.Provenienza, D.AnnoDichiarazione, D.TipoImposta, D.FlagRate, D.CodiceRegione,
            D.Percentuale == 0 ? 100 : D.Percentuale, Importo, D.NumeroRate, D.Periodo, D.Matricola,
            D.IciRavvedimento, D.IciImmobiliVariati, D.IciAcconto, D.IciSaldo, D.IciNumeroImmobili,
            ImportoValido(D.IciDetrazione), D.AccisePr, D.AcciseMese, D.AcciseId};
}

bool ScriviDebito(const QString& Tabella, const TDebitoF24& D, double Importo, const TDebitoArchiviato& A) {
    QStringList colonne = ColonneDebito;
    QVariantList valori = ValoriDebito(D, Importo);
    // The column joins the statement only when there is a code, so an update without one leaves
    // the archived code in place instead of blanking it.
    if (!D.CodiceTributo.isEmpty()) {
        colonne << QStringLiteral("cod_trib_");
        valori << D.CodiceTributo;
    }
    // The keys go last for the update, where they fill the where clause, and first for the insert,
    // where they lead the column list. Swapping the two would put values in the wrong columns
    // without any error from the text of the statement.
    if (A.Trovato)
        return Scrivi(Update(Tabella, colonne), valori + QVariantList{D.Key1, A.Key2}, QStringLiteral("PassaDebito_V12_x2025"));
    colonne = QStringList{QStringLiteral("key1"), QStringLiteral("key2")} + colonne;
    valori = QVariantList{D.Key1, NuovoElemento(Tabella, D.Key1)} + valori;
    return Scrivi(Insert(Tabella, colonne), valori, QStringLiteral("PassaDebito_V12_x2025"));
}

// A debt falling to its threshold: its open forms go first, so that none is left payable.
bool EliminaDebito(const QString& Tabella, const TDebitoF24& D, const TDebitoArchiviato& A) {
    // The list holds all eleven columns, the empty ones included; RimuovoF24ERiferimenti returns
    // at once for these.
    for (const QString& id : A.Identificativi)
        RimuovoF24ERiferimenti(id);
    return Scrivi(Delete(Tabella), {D.Key1, A.Key2}, QStringLiteral("PassaDebito_V12_x2025")) &&
           RicompattaElementi(Tabella, D.Key1);
}

// Archiviato is the amount read before the write, not what the archive holds when the message
// appears. The closing advice depends on the direction: 500 against an archived 400 warns of
// instalments paid too low, 300 against 400 of instalments paid too high.
void AvvisoDebitoBloccato(const TDebitoF24& D, double Nuovo, double Archiviato) {
    QStringList r = {QStringLiteral("Le deleghe F24 contenenti il "),
                     QStringLiteral("debito: ") + D.Etichetta,
                     QStringLiteral("risultano BLOCCATE o con data antecedente!!"),
                     QStringLiteral("il nuovo valore è pari a: ") + Numero(Nuovo),
                     QStringLiteral("mentre nell'archivio è presente: ") + Numero(Archiviato),
                     QStringLiteral(" "),
                     QStringLiteral("Si consiglia di sbloccare le deleghe non versate."),
                     QStringLiteral(" ")};
    if (Nuovo > Archiviato)
        r << QStringLiteral("Nel caso di rate versate in misura inferiore, ") << QStringLiteral("verificare la situazione !!! ");
    else
        r << QStringLiteral("Nel caso di rate versate in misura superiore compilare l'apposito quadro RX o VX (se IVA "
                            "presentata autonoma), presente nella dichiarazione !!!");
    ViewMessaggio(r, {}, mtWarning);
}

// ---- Credits ----

struct TCreditoArchiviato {
    bool Trovato = false;
    int Key2 = 0;
    // Stays 0 when no row is found. PassaCredito_V12_x2025 relies on it: a new amount of 0 then
    // equals the archived one and there is nothing to do.
    double Importo = 0;
    QString IdUnico;
};

// The origin is not part of a credit's identity, unlike a debt's. The same code, year and
// matricola from another origin updates the row and replaces its origin.
QString CondizioneCredito(const TCreditoF24& C) {
    return SQLWhere(Uguale(QStringLiteral("key1"), C.Key1)) + SQLAnd(UgualeTesto(QStringLiteral("c_t_"), C.CodiceTributo)) +
           SQLAnd(UgualeTesto(QStringLiteral("anno"), C.Anno)) + SQLAnd(UgualeTesto(QStringLiteral("matricolai"), C.Matricola));
}

TCreditoArchiviato LeggiCredito(const QString& Tabella, const TCreditoF24& C) {
    TCreditoArchiviato r;
    const TQueryAperta q(EseguiQuery(SQLSelect({QStringLiteral("key2"), QStringLiteral("importo"), QStringLiteral("id_unico")}) +
                                     SQLFrom(Tabella) + CondizioneCredito(C) + SQLOrderBy({QStringLiteral("key2")})));
    if (!q)
        RaiseEccezione(QStringLiteral("Impossibile leggere i crediti F24"));
    if (q->IsEmpty())
        return r;
    q->First();
    r = {true, q->Fields(0)->AsInteger(), ValoreImporto(q->Fields(1)->Value()), q->Fields(2)->AsString()};
    return r;
}

// The part of the credit used in blocked forms or already historic.
double UtilizzatoBloccato(const QString& Key1, const QString& IdUnico) {
    // A credit not found in the archive has no identifier, hence no uses.
    if (IdUnico.isEmpty())
        return 0;
    const QString tabella = Tabella(IdResF24Utilizzi, "PassaCredito_V12_x2025");
    // Adds up the uses dated before today or marked historic. The or must stay inside a single
    // SQLAnd, since it is one condition next to the two keys.
    const TQueryAperta q(EseguiQuery(QStringLiteral("select sum(importo) ") + SQLFrom(tabella) +
                                     SQLWhere(Uguale(QStringLiteral("key1"), Key1)) + SQLAnd(Uguale(QStringLiteral("id_unico"), IdUnico)) +
                                     SQLAnd(SQLConfrontoData(QStringLiteral("data_rif"), OpMinore, FormatoData(Oggi())) +
                                            QStringLiteral(" or ") + Uguale(QStringLiteral("storico"), QStringLiteral("X")))));
    if (!q)
        RaiseEccezione(QStringLiteral("Impossibile leggere gli utilizzi dei crediti F24"));
    return q->IsEmpty() ? 0 : ValoreImporto(q->Fields(0)->Value());
}

// The identifier of a new credit: the moment as 17 digits, or the next value not yet in the
// archive when two credits are made within one millisecond (or under a fixed clock).
QString NuovoIdUnico(const QString& Tabella) {
    // Seventeen digits fit in a qint64, so the moment can be counted up as a plain number. After
    // an increment it may no longer be a valid time, which does no harm, as only its being unique
    // matters here.
    qint64 id = FormattaDataOraCompatta(true, Adesso()).toLongLong();
    for (;;) {
        const QString testo = QString::number(id).rightJustified(17, u'0');
        // The search covers the whole table, not one person, so an identifier is not shared
        // between persons either.
        const TQueryAperta q(EseguiQuery(SQLSelect({QStringLiteral("key1")}) + SQLFrom(Tabella) +
                                         SQLWhere(Uguale(QStringLiteral("id_unico"), testo))));
        if (!q)
            RaiseEccezione(QStringLiteral("Impossibile leggere i crediti F24"));
        if (q->IsEmpty())
            return testo;
        ++id;
    }
}

QStringList RigheAvvisoCredito(const TCreditoF24& C, double N, double O, double U) {
    return {QStringLiteral("Gli utilizzi dei crediti con CT: ") + C.CodiceTributo +
                QStringLiteral(" risultano BLOCCATI o utilizzati con data antecedente!!"),
            QStringLiteral(" il nuovo valore è pari a: ") + Numero(N),
            QStringLiteral(" mentre nell'archivio è presente: ") + Numero(O),
            QStringLiteral(" risulta un utilizzo pari a: ") + Numero(U)};
}

void AvvisoCredito(const QStringList& Righe, const QStringList& Consiglio) {
    ViewMessaggio(Righe + QStringList{QStringLiteral(" ")} + Consiglio +
                      QStringList{QStringLiteral(" "), QStringLiteral("Nel caso di reale utilizzo verificare attentamente la situazione !!!")},
                  {}, mtWarning);
}

// A VAT credit is offset automatically only when the user says so; in batch mode, and whenever
// nobody answers, it is blocked.
QString FlagBlocco(const TCreditoF24& C, double N) {
    // Other codes are left unblocked without a question. ScriviCredito calls this for updates too,
    // so a changed amount of such a credit asks again and the new answer replaces the old mark.
    if (C.CodiceTributo != QLatin1String("6099") || N <= 0)
        return {};
    const int r = ViewQueryMessaggioStr(QStringLiteral("Devo trasferire un credito iva di un importo pari a: ") + Numero(N) +
                                            QStringLiteral(" lo vuoi utilizzare automaticamente in compensazione?"),
                                        {}, mtConfirmation, {mbYes, mbNo}, mbNo);
    // Anything but an explicit yes blocks the credit.
    return r == mrYes ? QString() : QStringLiteral("X");
}

// Runs in its own transaction when it writes, but not when it deletes: with Cancella the caller
// has to supply one, as PassaCredito_V12_x2025 does.
bool ScriviCredito(const QString& Tabella, const TCreditoF24& C, double N, const TCreditoArchiviato& A, bool Cancella) {
    const QString routine = QStringLiteral("PassaCredito_V12_x2025");
    if (Cancella) {
        // The uses go before the credit, as they are found through its identifier.
        RimuovoUtilizzoCrediti_byID(A.IdUnico);
        return Scrivi(Delete(Tabella), {C.Key1, A.Key2}, routine) && RicompattaElementi(Tabella, C.Key1);
    }
    // Asked before the transaction opens, so that none stays open while the user makes up their
    // mind.
    const QString blocca = FlagBlocco(C, N);
    return UniDB->InTransazione([&] {
        // An update touches only these four columns. The identifier stays the same, which keeps
        // the existing uses tied to the credit.
        if (A.Trovato)
            return Scrivi(Update(Tabella, {QStringLiteral("provenienz"), QStringLiteral("importo"), QStringLiteral("maximporto"),
                                           QStringLiteral("blocca")}),
                          {C.Provenienza, N, N, blocca, C.Key1, A.Key2}, routine);
        QString sezione, formato;
        double minimo = 0;
        // Fills the section and the format from the tax code; a new row needs them, while an
        // existing one keeps its own.
        Get_CT_versamenti(C.CodiceTributo, sezione, formato, minimo);
        const QStringList colonne = {"key1",       "key2",     "datariferi", "c_t_",       "anno",       "sezionef24",
                                     "rateazione", "maxdata",  "blocca",     "comune",     "regione",    "sede_inps",
                                     "matricolai", "periododal", "periodoal", "inailcc",  "inailrifer", "inailnumer",
                                     "ente",       "entecodice", "provenienz", "id_unico", "importo",    "maximporto"};
        // Must match the twenty-four columns above one by one. The five empty strings stand for
        // the three inail columns, ente and entecodice.
        const QVariantList valori = {C.Key1, NuovoElemento(Tabella, C.Key1), C.DataRiferimento, C.CodiceTributo, C.Anno,
                                     sezione, formato, C.DataMassima, blocca, C.Comune, C.Regione, C.SedeInps,
                                     C.Matricola, C.PeriodoDal, C.PeriodoAl, QString(), QString(), QString(), QString(),
                                     QString(), C.Provenienza, NuovoIdUnico(Tabella), N, N};
        return Scrivi(Insert(Tabella, colonne), valori, routine);
    });
}

} // namespace
} // namespace LocaliF24pass_2025

// Makes sure the person has a row among the archive's taxpayers, and does nothing when it is
// already there. A failure throws, so PassaDebito_V12_x2025, which calls it first, does not go on
// to write a debt for a person missing from the archive.
void Esiste_FRD(const QString& Key1) {
    using namespace LocaliF24pass_2025;
    const QString tabella = Tabella(IdResF24Contribuenti, "Esiste_FRD");
    {
        // The inner block closes this query before the table is locked and written.
        const TQueryAperta q(EseguiQuery(SQLSelect({QStringLiteral("key1")}) + SQLFrom(tabella) +
                                         SQLWhere(Uguale(QStringLiteral("key1"), Key1))));
        if (!q)
            RaiseEccezione(QStringLiteral("Impossibile leggere i contribuenti F24"));
        if (!q->IsEmpty())
            return;
    }
    bool trovata = false;
    const TAUdati scheda = LeggiAnagraficaUnica(Key1, trovata);
    const TTabellaAperta blocco(LockTabella(tabella, {}, false));
    // A person unknown to the registry is still added, with empty surname and name, because the
    // key is what matters.
    if (!blocco || !Scrivi(Insert(tabella, {QStringLiteral("key1"), QStringLiteral("cognome"), QStringLiteral("nome")}),
                           {Key1, trovata ? scheda.Cognome_denominazione : QString(), trovata ? scheda.Nome : QString()},
                           QStringLiteral("Esiste_FRD")))
        RaiseEccezione(QStringLiteral("Impossibile aggiungere il contribuente all'archivio F24"));
}

// Writes the debt, or removes it when the amount no longer exceeds its threshold, and marks the
// instalments for recalculation. False means refused or failed; true also covers the case where
// there was nothing to write. NonDovuto, when given, tells the caller that the debt was left out
// as not due.
bool PassaDebito_V12_x2025(const TDebitoF24& D, bool* NonDovuto) {
    using namespace LocaliF24pass_2025;
    const double importo = ImportoValido(D.Importo);
    // Set before any exit, so that the caller reads a defined value after a refusal too.
    if (NonDovuto)
        *NonDovuto = false;
    try {
        if (D.Key1.isEmpty())
            return false;
        // An origin that is not a number converts to 0 and is therefore checked too.
        if (D.Provenienza.toInt() < 11 && D.TipoImposta == 0)
            RaiseEccezioneRighe({QStringLiteral("errore interno (n. 1705)... contattare il servizio assistenza"),
                                 Numero(importo), D.Key1});
        // A debt of 0 passes without a plan, since it can still serve to remove an archived row.
        if (D.FlagRate <= 0 && importo > 0) {
            ViewMessaggio({QStringLiteral("Non è stato indicato il piano di rateizzazione nel quadro \"Debiti\".")}, {}, mtError);
            return false;
        }
        Esiste_FRD(D.Key1);
        const QString tabella = Tabella(IdResF24Debiti, "PassaDebito_V12_x2025");
        const TTabellaAperta blocco(LockTabella(tabella, {}, false));
        if (!blocco)
            return false;
        const TDebitoArchiviato archiviato = LeggiDebito(tabella, D);
        TStatiF24 stati;
        if (archiviato.Trovato) {
            const auto s = StatiForme(archiviato.Identificativi, nullptr);
            // If the forms cannot be read, nobody knows whether the debt is blocked, so nothing is
            // written.
            if (!s)
                return false;
            stati = *s;
        }
        const bool bloccato = !stati.Bloccate.isEmpty();
        // A changed amount on a blocked debt is written even below the threshold, with a warning,
        // because deleting the row would lose the debt its blocked forms refer to.
        const bool avviso = bloccato && importo != archiviato.Importo;
        // With a threshold of 10, for instance, 25 is written and 10 is not, as the comparison is
        // strict. An archived 25 falling to 8 is deleted if its forms are open, but updated to 8
        // if one is blocked.
        const bool scrivi = avviso || importo > SogliaMinimoF24(D.TipoMinimo);
        const bool riuscito = UniDB->InTransazione([&] {
            // A debt under the threshold that was never archived needs no write and counts as a
            // success; the recalculation is marked all the same.
            if (scrivi ? !ScriviDebito(tabella, D, importo, archiviato)
                       : archiviato.Trovato && !EliminaDebito(tabella, D, archiviato))
                return false;
            SegnaRicalcoloRateF24(D.Key1);
            return true;
        });
        // Told once the archive is written and its lock given back.
        if (riuscito && avviso)
            AvvisoDebitoBloccato(D, importo, archiviato.Importo);
        // Three things must hold: the operation succeeded, no row was written, and NonDovutoF24
        // confirms it for this kind of minimum.
        if (NonDovuto)
            *NonDovuto = riuscito && !scrivi && NonDovutoF24(importo, D.TipoMinimo);
        return riuscito;
    } catch (const EAbort&) {
        // EAbort passes through to the caller unreported; other exceptions are reported and become
        // a plain false. The other handlers here follow the same rule.
        throw;
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("PassaDebito_V12_x2025"),
                                  {QStringLiteral("Key1: ") + D.Key1, QStringLiteral("Debito: ") + D.Etichetta});
        return false;
    }
}

// Compares the new amount n with the archived o and the part u already tied up in past or historic
// uses. The credit may rise freely, but may not drop below u, because those uses would then exceed
// it.
bool PassaCredito_V12_x2025(const TCreditoF24& C) {
    using namespace LocaliF24pass_2025;
    if (C.Key1.isEmpty())
        return false;
    const double n = ImportoValido(C.Importo);
    QString tabella;
    bool riuscito = false;
    try {
        tabella = Tabella(IdResF24Crediti, "PassaCredito_V12_x2025");
        const TTabellaAperta blocco(LockTabella(tabella, {}, false));
        if (!blocco)
            return false;
        const TCreditoArchiviato a = LeggiCredito(tabella, C);
        const double o = a.Importo;
        const double u = UtilizzatoBloccato(C.Key1, a.IdUnico);
        // Covers both an unchanged credit and a credit of 0 that is not in the archive. It also
        // avoids asking again about a credit whose amount has not moved.
        if (n == o)
            return true;
        if (n > o) {
            // Also the path for a new credit, since o is 0 when no row was found.
            riuscito = ScriviCredito(tabella, C, n, a, false);
        } else if (n == 0 && u > 0) {
            AvvisoCredito(RigheAvvisoCredito(C, n, o, u),
                          {QStringLiteral("Si consiglia di sbloccare le deleghe non versate dove è presente il credito ")});
            return false;
        } else if (n == 0) {
            // Reached with nothing tied up, so the credit and its uses can go together in one
            // transaction.
            riuscito = UniDB->InTransazione([&] { return ScriviCredito(tabella, C, n, a, true); });
        } else if (u > n) {
            // With o at 1000 and u at 700, a new amount of 600 is refused here and the archive
            // keeps 1000. With u at 500 the same 600 reaches the last branch and is written.
            AvvisoCredito(RigheAvvisoCredito(C, n, o, u),
                          {QStringLiteral("Si consiglia di sbloccare l'utilizzo dei crediti per tutte "),
                           QStringLiteral("le deleghe non ancora versate.")});
            return false;
        } else {
            riuscito = ScriviCredito(tabella, C, n, a, false);
        }
    } catch (const EAbort&) {
        throw;
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("PassaCredito_V12_x2025"),
                                  {QStringLiteral("Key1: ") + C.Key1, QStringLiteral("Codice tributo: ") + C.CodiceTributo});
        return false;
    }
    return riuscito;
}

// A failed read looks like 0 here; callers that must tell the two apart use TributoF24Utilizzato.
double RipresaTributoF24(const QString& Key1, const QString& CodiceTributo, int Anno) {
    return TributoF24Utilizzato(Key1, CodiceTributo, Anno).value_or(0);
}

// Adds up what has been used of one tax code and year: uses in paid forms plus uses marked as
// external. Missing tables or an empty Key1 give 0, while a query that fails gives nullopt.
std::optional<double> TributoF24Utilizzato(const QString& Key1, const QString& CodiceTributo, int Anno) {
    using namespace LocaliF24pass_2025;
    const QString crediti = NomeTabellaF24(IdResF24Crediti);
    const QString utilizzi = NomeTabellaF24(IdResF24Utilizzi);
    const QString deleghe = NomeTabellaF24(IdResF24Deleghe);
    if (crediti.isEmpty() || utilizzi.isEmpty() || deleghe.isEmpty() || Key1.isEmpty())
        return 0;
    const QString anno = QString::number(Anno);
    const QString credito = SQLWhere(Uguale(QStringLiteral("A.key1"), Key1)) + SQLAnd(Uguale(QStringLiteral("A.c_t_"), CodiceTributo)) +
                            SQLAnd(Uguale(QStringLiteral("A.anno"), anno));
    // Joined on the person as well as on the credit's identifier, so only uses filed under the
    // same person count.
    const QString unione = utilizzi + QStringLiteral(" B inner join ") + crediti +
                           QStringLiteral(" A on A.id_unico = B.id_unico and A.key1 = B.key1");
    const auto somma = [](const QString& SQL) -> std::optional<double> {
        const TQueryAperta q(EseguiQuery(SQL));
        if (!q)
            return std::nullopt;
        return q->IsEmpty() ? 0 : ValoreImporto(q->Fields(0)->Value());
    };
    // Inner joins drop the uses whose form is no longer in the archive. A form counts as paid by
    // the same two marks LeggiForme looks at.
    const auto pagate = somma(QStringLiteral("select sum(B.importo) ") +
                              SQLFrom(unione + QStringLiteral(" inner join ") + deleghe +
                                      QStringLiteral(" C on C.identif = B.id_f24 and C.key1 = B.key1")) +
                              credito + SQLAnd(UgualeTesto(QStringLiteral("B.altro_sw"), {})) +
                              SQLAnd(Uguale(QStringLiteral("C.f24pagata"), QStringLiteral("X")) +
                                     QStringLiteral(" or coalesce(C.key99, \"\") <> \"\"")));
    // External uses are counted without looking for a form. The first sum takes only rows with
    // altro_sw empty and this one only those with X, so no use is added twice.
    const auto esterni = somma(QStringLiteral("select sum(B.importo) ") + SQLFrom(unione) + credito +
                               SQLAnd(Uguale(QStringLiteral("B.altro_sw"), QStringLiteral("X"))));
    if (!pagate || !esterni)
        return std::nullopt;
    const double totale = *pagate + *esterni;
    // The user sees the breakdown only when there is something to take over: 120.5 and 30 are
    // shown as 120,50 and 30,00, with a total of 150,50.
    if (totale > 0) {
        const QString a = QStringLiteral("\n\r\n\r");
        ViewMessaggioStr(QStringLiteral("Ripresa del tributo: ") + CodiceTributo + u'/' + anno + a +
                         QStringLiteral("Deleghe F24 pagate: ") + DueDecimali(*pagate) + a +
                         QStringLiteral("Utilizzi esterni: ") + DueDecimali(*esterni) + a +
                         QStringLiteral("TOTALE CALCOLATO..: ") + DueDecimali(totale) + QStringLiteral("\n\r"));
    }
    return totale;
}

namespace LocaliF24pass_2025 {
namespace {

// Leggi's answer; a failure it throws is reported under NomeFunzione and reads false.
template <typename F> bool LetturaSegnalata(const QString& NomeFunzione, F&& Leggi) {
    try {
        return Leggi();
    } catch (const EAbort&) {
        throw;
    } catch (...) {
        SegnalaEccezione(NomeFunzione);
        return false;
    }
}

} // namespace
} // namespace LocaliF24pass_2025

// Stati is assigned only after a successful read; on false it keeps what the caller had in it.
bool LeggiStatiF24(const QStringList& Id, TStatiF24& Stati, const QString& NomeFunzione) {
    using namespace LocaliF24pass_2025;
    return LetturaSegnalata(NomeFunzione, [&] {
        const auto s = StatiForme(Id, nullptr);
        if (s)
            Stati = *s;
        return s.has_value();
    });
}

// Loads all the person's forms with one query, so that Di can then answer for many debts without
// going back to the database. The states are a snapshot: after forms are changed or removed it
// must be called again.
bool TStatiFormePersona::Leggi(const QString& NomeFunzione) {
    using namespace LocaliF24pass_2025;
    return LetturaSegnalata(NomeFunzione, [&] {
        const auto forme = LeggiForme({});
        if (!forme)
            return false;
        // Cleared only once the new forms have been read, so a failed read leaves the earlier
        // snapshot in place.
        FForme.clear();
        // Each folded identifier keeps a list, because rows that differ only in case end up under
        // the same key.
        for (const TStatoForma& f : *forme)
            FForme[f.Identificativo.toCaseFolded()] << f;
        return true;
    });
}

// Works on what Leggi last loaded and makes no query. Identifiers it does not know add nothing, so
// before a first successful Leggi the answer is empty.
TStatiF24 TStatiFormePersona::Di(const QStringList& Id) const {
    using namespace LocaliF24pass_2025;
    TStatiF24 s;
    QStringList piegati;
    // Duplicates are dropped a second time after folding: ab1 and AB1 are distinct for
    // IdentificativiDistinti, but would add the same forms twice here.
    for (const QString& i : IdentificativiDistinti(Id))
        if (const QString p = i.toCaseFolded(); !piegati.contains(p)) {
            piegati << p;
            for (const TStatoForma& f : FForme.value(p))
                AggiungiStato(s, f);
        }
    return s;
}

// False also stands for an empty identifier and for a failed read, so it does not prove that the
// form is unpaid.
bool Check_F24byID_Pagato(const QString& Id) {
    TStatiF24 s;
    return !Id.isEmpty() && LeggiStatiF24({Id}, s, QStringLiteral("Check_F24byID_Pagato")) && !s.Pagate.isEmpty();
}

// As with the paid check, a failed read gives false; code that must not touch a blocked form
// should call LeggiStatiF24 and look at its result.
bool Check_F24byID_Bloccato(const QString& Id) {
    TStatiF24 s;
    return !Id.isEmpty() && LeggiStatiF24({Id}, s, QStringLiteral("Check_F24byID_Bloccato")) && !s.Bloccate.isEmpty();
}

// Leans the opposite way from the two checks above: an empty identifier, an unreadable table and
// an exception all give true.
bool Check_F24byID_Esiste(const QString& Id) {
    using namespace LocaliF24pass_2025;
    // A form that cannot be read is not known to be gone: nothing that points to it is removed.
    try {
        return Esiste(Id).value_or(true);
    } catch (const EAbort&) {
        throw;
    } catch (...) {
        SegnalaEccezione(QStringLiteral("Check_F24byID_Esiste"));
        return true;
    }
}

// Deletes only a form of the current person with storico, f24pagata and key99 all empty. The date
// is not tested, so a form that counts as blocked just for being past can be deleted. Nothing is
// returned: to learn whether the form is gone, callers have to look for it again.
void RimuovoF24_byID(const QString& Id) {
    using namespace LocaliF24pass_2025;
    try {
        const QString tabella = NomeTabellaF24(IdResF24Deleghe);
        if (Id.isEmpty() || tabella.isEmpty() || ChiaveArchivio().isEmpty())
            return;
        // A form the archive's program marked paid (f24pagata or its own mark key99) stays.
        if (EseguiSQL(QStringLiteral("delete ") + SQLFrom(tabella) + SQLWhere(Uguale(QStringLiteral("key1"), ChiaveArchivio())) +
                          SQLAnd(Uguale(QStringLiteral("identif"), Id)) + SQLAnd(UgualeTesto(QStringLiteral("storico"), {})) +
                          SQLAnd(UgualeTesto(QStringLiteral("f24pagata"), {})) + SQLAnd(UgualeTesto(QStringLiteral("key99"), {})),
                      {tabella}, QStringLiteral("Elimina F24")))
            RicompattaElementi(tabella, ChiaveArchivio());
    } catch (const EAbort&) {
        throw;
    } catch (...) {
        SegnalaEccezione(QStringLiteral("RimuovoF24_byID"));
    }
}

// Removes the current person's uses of one credit, except those marked historic, which stay even
// though the credit itself may be deleted next.
void RimuovoUtilizzoCrediti_byID(const QString& IdUnico) {
    using namespace LocaliF24pass_2025;
    try {
        const QString tabella = NomeTabellaF24(IdResF24Utilizzi);
        if (IdUnico.isEmpty() || tabella.isEmpty() || ChiaveArchivio().isEmpty())
            return;
        if (EseguiSQL(QStringLiteral("delete ") + SQLFrom(tabella) + SQLWhere(Uguale(QStringLiteral("key1"), ChiaveArchivio())) +
                          SQLAnd(Uguale(QStringLiteral("id_unico"), IdUnico)) + SQLAnd(UgualeTesto(QStringLiteral("storico"), {})),
                      {tabella}, QStringLiteral("Elimina Utilizzo Crediti")))
            RicompattaElementi(tabella, ChiaveArchivio());
    } catch (const EAbort&) {
        throw;
    } catch (...) {
        SegnalaEccezione(QStringLiteral("RimuovoUtilizzoCrediti_byID"));
    }
}

// Empties the id_f24_ columns of the person's debts that name a form no longer in the archive. It
// takes no list of deleted forms: it compares all references with the forms still present, so it
// can be run at any time and a second run finds nothing to do.
void PuliscoStringa_IDf24_inRate(const std::function<void(const QString&)>& Progresso) {
    using namespace LocaliF24pass_2025;
    try {
        const QString tabella = NomeTabellaF24(IdResF24Debiti);
        const QString key1 = ChiaveArchivio();
        if (tabella.isEmpty() || key1.isEmpty())
            return;
        if (Progresso)
            Progresso(QStringLiteral("Elaboro il prospetto rate eliminando tutti i riferimenti agli ID_F24 eliminati"));
        // Locked before the read, so the rows written below are those that were read.
        const TTabellaAperta blocco(LockTabella(tabella, {}, false));
        if (!blocco)
            return;
        const QStringList colonne = ColonneIdentificativi();
        QList<std::pair<int, QStringList>> righe;
        // Gathers the identifiers of all the debts, so that one query settles which forms exist.
        QStringList tutti;
        {
            const TQueryAperta q(EseguiQuery(SQLSelect(QStringList{QStringLiteral("key2")} + colonne) + SQLFrom(tabella) +
                                             SQLWhere(Uguale(QStringLiteral("key1"), key1))));
            if (!q)
                return;
            for (q->First(); !q->Eof(); q->Next()) {
                QStringList id;
                for (int i = 0; i < NumeroIdentificativi; ++i)
                    id << q->Fields(1 + i)->AsString().trimmed();
                tutti << id;
                righe.append({q->Fields(0)->AsInteger(), id});
            }
        }
        QStringList esistenti;
        // An unreadable list of forms must stop here: taken as empty, it would make all the
        // references look orphaned and wipe them.
        if (!StatiForme(tutti, &esistenti))
            return;
        // One transaction for all the rows. If a row names A1 and B2 and only A1 still exists,
        // only B2's column is emptied; the others keep their position, since the column number
        // ties a form to its instalment.
        UniDB->InTransazione([&] {
            for (const auto& [key2, id] : righe)
                for (int i = 0; i < NumeroIdentificativi; ++i)
                    if (!id[i].isEmpty() && !esistenti.contains(id[i], Qt::CaseInsensitive) &&
                        !Scrivi(Update(tabella, {colonne[i]}), {QString(), key1, key2}, QStringLiteral("PuliscoStringa_IDf24_inRate")))
                        return false;
            return true;
        });
    } catch (const EAbort&) {
        throw;
    } catch (...) {
        SegnalaEccezione(QStringLiteral("PuliscoStringa_IDf24_inRate"));
    }
}

// The order matters. The form goes first, because the second step recognises dead references by
// the form's absence. If the form stays, being paid or historic, its references are kept as well.
// Credit uses left without a form are dealt with last.
void RimuovoF24ERiferimenti(const QString& Id) {
    if (Id.isEmpty())
        return;
    RimuovoF24_byID(Id);
    PuliscoStringa_IDf24_inRate();
    EliminaUtilizzoCrediti_SenzaF24();
}
