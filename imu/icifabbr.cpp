/*
 * Holds the rules that the land and building masks share, each run on a descriptor that gives a
 * property kind its table, columns, mask fields and captions. Mask messages come in through the
 * event dispatcher, which passes them to the mask's own callbacks or to the shared routines for
 * deletion and duplication. The routines read and write the open mask, and query the rows of one
 * return by its key, this year's archive for links and identifiers and last year's for the IMU
 * amounts. A property is either principal or a continuation that carries its principal's
 * identifier, and the selection, exit, deletion and duplication routines keep that link, its flag
 * and its label in step. In the routines that catch errors, EAbort is passed on, while other
 * exceptions are reported and turned into an empty, zero or false result.
 */
#include "imu/icifabbr.h"

#include "database/definizioni/LibResUtils.h"
#include "database/sessione/LibDB.h"
#include "database/sessione/LibDBNomiCampi.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibDesktop.h"
#include "framework/LibEccezioni.h"
#include "framework/LibGlobals.h"
#include "framework/LibUtils.h"
#include "framework/LibUtilsMessaggi.h"
#include "imu/PeriodiImu.h"
#include "masks/LibDBGridForm.h"
#include "masks/LibMaskForm.h"
#include "masks/LibMaskFormCampi.h"
#include "framework/LibImporti.h"
#include "sections/LibModuloQuadro.h"
#include "platform/Ambiente.h"
#include "program/Y317Prg.h"
#include "shell/LibOperazioni.h"
#include "taxpayers/LibDatiDichiarante.h"

#include <QSet>

namespace Localiicifabbr {
namespace {

QString L(const char* Testo) {
    return QString::fromUtf8(Testo);
}

// Any resource other than land and buildings gives nullptr, which the callers take as nothing to
// do.
const TTabellaImmobili* TabellaDaIdRes(int IdRes) {
    if (IdRes == IdResTerreni)
        return &TabellaTerreni();
    if (IdRes == IdResFabbricati)
        return &TabellaFabbricati();
    return nullptr;
}

// The key1 of the return now open. Routines that take a Key1 argument can work on another return;
// those that call this one cannot.
QString ChiaveDichiarazione() {
    return PrgConf.CurrDich.CodFiscEsteso;
}

// "where key1 = <Key1> and <Campo> = <Valore>": the rows of one return with one value.
QString RigheConValore(const QString& Key1, const QString& Campo, const QString& Valore) {
    return SQLWhere(SQLConfrontoStr(CampoKey1, 0, Key1)) + SQLAnd(SQLConfrontoStr(Campo, 0, Valore));
}

// An empty text: stored as empty or as null.
QString CondizioneVuoto(const QString& Campo) {
    return SQLConfrontoStr(Campo, 0, QString()) + QStringLiteral("or ") + Campo + QStringLiteral(" is null");
}

// The mark of a set flag, both in the mask fields and in the table columns; an empty text is a
// flag not set.
const QString X = QStringLiteral("X");

QString Testo(TDataSet* Q, const char* Colonna) {
    return GetValoreCampo(Q, QLatin1String(Colonna), QString()).toString().trimmed();
}

// An empty column name counts as 0. The land descriptor relies on this, since it has no column for
// the State's third instalment.
double Importo(TDataSet* Q, const char* Colonna) {
    if (!*Colonna)
        return 0;
    return ValoreImporto(GetValoreCampo(Q, QLatin1String(Colonna), QVariant()));
}

// An empty table name or value gives 0 without a query, so a missing archive simply holds no
// match. A query that fails is reported and also gives 0.
int ContaRighe(const QString& Tabella, const QString& Campo, const QString& Valore, const QString& Key1) {
    if (Tabella.isEmpty() || Valore.isEmpty())
        return 0;
    const QString sql = QStringLiteral("select count(*) as n ") + SQLFrom(Tabella) + RigheConValore(Key1, Campo, Valore);
    try {
        const TQueryAperta q(EseguiQuery(sql));
        return q && !q->IsEmpty() ? GetValoreCampo(q, QStringLiteral("n"), 0, true, varInteger).toInt() : 0;
    } catch (const EAbort&) {
        throw;
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("checkid"), {QStringLiteral("Identificativo: ") + Valore,
                                                              QStringLiteral("Codice fiscale: ") + Key1});
        return 0;
    }
}

// The values of the chosen main property go into every field of the mask bound to a column of
// the row; amounts as numbers, so that no text form of the engine's decimals is read as typed.
void CopiaRigaNeiCampi(TDataSet* Riga) {
    if (!MaskFormCorrente)
        return;
    // The two key columns are left out so that the mask keeps its own return and element number;
    // copying them would turn the edited row into the chosen one.
    for (const auto& c : MaskFormCorrente->MaskObjList()) {
        const QString colonna = c->NomeCampo();
        if (c->TipoInput == 0 || colonna.compare(CampoKey1, Qt::CaseInsensitive) == 0 ||
            colonna.compare(CampoKey2, Qt::CaseInsensitive) == 0)
            continue;
        // A control whose column is not in the row keeps its present value.
        const TCampo* campo = Riga->FindField(colonna);
        if (!campo)
            continue;
        if (IsTipoInputImporto(c->TipoInput) || IsTipoInputIntero(c->TipoInput))
            c->SetAsFloat(campo->AsFloat());
        else
            c->SetAsString(campo->IsNull() ? QString() : campo->Value().toString());
    }
}

// The grid "Elenco" on the rows of a query; true when the user confirmed a row, on which the
// query then stands.
bool ScegliDaElenco(TDataSet* Q, const QStringList& Colonne, const QStringList& Didascalie, int IdRes) {
    return ViewDBGridFormDefWidth(Q, Colonne, Didascalie, QStringLiteral("Elenco"), CampoKey2, QString(), IdRes);
}

struct TTotaliImu {
    double Comune = 0;
    double Stato = 0;
};

// Last year's totals of the row the query stands on. The ordinary recovery counts the third
// instalments and nothing for a row that was not subject to IMU.
TTotaliImu TotaliRiga(const TTabellaImmobili& T, TDataSet* Q, bool Ordinaria) {
    // With the building columns accstato 100, sdostato 80 and sdosta_as 20, the ordinary recovery
    // gives a State total of 200 and the other one 180. A row with an empty soggici stays at 0 in
    // the ordinary recovery only.
    TTotaliImu t;
    if (Ordinaria && GetValoreCampo(Q, QStringLiteral("soggici"), QString()).toString().trimmed().isEmpty())
        return t;
    t.Stato = Importo(Q, "accstato") + Importo(Q, "sdostato") + (Ordinaria ? Importo(Q, T.ColonnaTerzaStato) : 0);
    t.Comune = Importo(Q, T.ColonnaAccontoComune) + Importo(Q, "sdocomune") + (Ordinaria ? Importo(Q, "sdocom_as") : 0);
    return t;
}

// Finds the property in last year's archive by its identifier and returns its municipality and
// State totals. Ordinaria selects the recovery open to any return; the other one works only for
// returns of type ENC. Both totals are zeroed first, so a false result never leaves old amounts in
// the caller's variables.
bool RipresaImu(const TTabellaImmobili& T, const QString& Key1, const QString& Id, bool MostraElenco, bool Ordinaria,
                double& TotaleComune, double& TotaleStato) {
    TotaleComune = 0;
    TotaleStato = 0;
    if (!Ordinaria && GetTipoDichiarazione(Key1) != QLatin1String("ENC"))
        return false;
    // An empty name means that last year's archive is not there: the user is told and nothing is
    // recovered.
    const QString tabella = NomeTabellaImmobiliPrecedente(T);
    if (tabella.isEmpty()) {
        ViewMessaggioStr(QStringLiteral("Archivio IMU 2024 non presente"), {}, mtInformation);
        return false;
    }
    // The municipality's advance has a different column in each table, acccomune for land and
    // acc1comune for buildings, so its name comes from the descriptor.
    const QString accontoComune = QLatin1String(T.ColonnaAccontoComune);
    const QStringList colonne = {CampoKey2,          QLatin1String(T.CampoId), QLatin1String(T.ColonnaValore),
                                 QStringLiteral("accstato"), QStringLiteral("sdostato"), accontoComune,
                                 QStringLiteral("sdocomune")};
    // The ordinary recovery selects without a column list because TotaliRiga then also reads
    // soggici and the third instalments, which are not among the columns of the grid.
    const TQueryAperta q(EseguiQuery((Ordinaria ? SQLSelect({}) : SQLSelect(colonne)) + SQLFrom(tabella) +
                                     RigheConValore(Key1, QLatin1String(T.CampoId), Id) + SQLOrderBy({CampoKey2})));
    if (!q)
        return false;
    const TTotaliImu unica = q->RecordCount() == 1 ? TotaliRiga(T, q, Ordinaria) : TTotaliImu{};
    // A single match needs no choice, so the ordinary recovery takes it without opening the grid.
    if (Ordinaria && q->RecordCount() == 1) {
        TotaleComune = unica.Comune;
        TotaleStato = unica.Stato;
        return true;
    }
    // When the list may not be shown, the ordinary recovery with no row or several rows returns
    // true with both totals at 0, while the ENC one returns false.
    if (!MostraElenco)
        return Ordinaria;
    // These captions pair with colonne by position: a column added or moved there needs the same
    // change here.
    const QStringList didascalie = {QStringLiteral("Elemento"), QStringLiteral("Identificativo"),
                                    L(T.DidascaliaValore), QStringLiteral("Acconto stato"), QStringLiteral("Saldo stato"),
                                    Ordinaria ? QStringLiteral("Acconto IMU comune") : QStringLiteral("Acconto comune"),
                                    Ordinaria ? QStringLiteral("Saldo IMU comune") : QStringLiteral("Saldo comune")};
    if (!ScegliDaElenco(q, colonne, didascalie, T.IdRes))
        return false;
    const TTotaliImu scelta = Ordinaria ? TotaliRiga(T, q, true) : unica;
    TotaleComune = scelta.Comune;
    TotaleStato = scelta.Stato;
    return true;
}

} // namespace
} // namespace Localiicifabbr

// The initialiser is positional, so its values must follow the order of the fields of
// TTabellaImmobili. The object is built at the first call and lives until the program ends, so
// callers may keep the reference.
const TTabellaImmobili& TabellaTerreni() {
    // The two lists are the columns of the selection grid and their captions, paired by position.
    // The last text is empty because land has no State third instalment, and Importo reads that as
    // 0.
    static const TTabellaImmobili t = {
        IdResTerreni, "idterreno", 103, "idcontinua", 104, "continuaz", 129, 110,
        "Terreno N.: ", "terreno", "Continuazione terreni",
        {QStringLiteral("key2"), QStringLiteral("idterreno"), QStringLiteral("codicecomu"), QStringLiteral("comuneloc_"),
         QStringLiteral("valoredom"), QStringLiteral("valoreagr")},
        {QStringLiteral("Elemento"), QStringLiteral("Identificativo"), QStringLiteral("Cod. comune"),
         QStringLiteral("Comune"), QStringLiteral("Reddito dominicale"), QStringLiteral("Reddito agrario")},
        "valorevena", "Valore dominicale", "acccomune", ""};
    return t;
}

// Same layout as the land descriptor. Here the last text names a real column, so the State total
// of the ordinary recovery has a third addend.
const TTabellaImmobili& TabellaFabbricati() {
    static const TTabellaImmobili t = {
        IdResFabbricati, "idfabbrica", 101, "idcontinua", 201, "continuaz", 401, 206,
        "Fabbricato N.: ", "fabbricato", "Continuazione fabbricati",
        {QStringLiteral("key2"), QStringLiteral("idfabbrica"), QStringLiteral("codicecomu"), QStringLiteral("indirizzo"),
         QStringLiteral("categoriac"), QStringLiteral("renditair")},
        {QStringLiteral("Elemento"), QStringLiteral("ID Univoco"), QStringLiteral("Cod. comune"),
         QStringLiteral("Indirizzo"), QStringLiteral("Categoria"), QStringLiteral("Rendita irpef")},
        "rendita", "Rendita", "acc1comune", "sdosta_as"};
    return t;
}

QString NomeTabellaImmobili(const TTabellaImmobili& T) {
    // The current index names the table where a mask of it is open; the property archive's
    // index names it everywhere.
    if (EsisteIdRes(T.IdRes))
        return GetNomeTabellaDaIdRes(T.IdRes);
    return GetNomeTabellaDaIdRes(T.IdRes, 0, QString::fromLatin1(NomeFileResImmobili));
}

// The name is empty when last year's archive is missing; RipresaImu turns that into a message and
// ContaRighe into a count of 0.
QString NomeTabellaImmobiliPrecedente(const TTabellaImmobili& T) {
    return GetNomeTabellaDaIdRes(T.IdRes, 0, QString::fromLatin1(NomeFileResImmobiliPrecedente));
}

// Only land of type "0" in one of the listed municipalities is exempt. The municipality code is
// trimmed and put in upper case before the lookup, so " e363" matches E363, while the type must
// match exactly.
bool IsTerrenoEsenteComune(const QString& CodiceComune, const QString& TipoTerreno) {
    static const QSet<QString> comuni = {"E363", "G315", "E431", "D518", "L519", "E606", "I294", "E425",
                                         "B696", "E329", "H072", "G871", "B553", "B669", "E930", "E931",
                                         "E680", "G912", "H305", "H297", "E348", "B685", "F532", "G925"};
    return TipoTerreno == QLatin1String("0") && comuni.contains(CodiceComune.trimmed().toUpper());
}

// Outside the ICI program the program's own code is the type of return; inside it the type is read
// from the taxpayer's row. A failed read gives an empty type, which is not ENC, so RipresaImu then
// refuses the non-ordinary recovery.
QString GetTipoDichiarazione(const QString& Key1) {
    if (PrgConf.AppInfo.Sigla != QLatin1String("ICI"))
        return PrgConf.AppInfo.Sigla;
    try {
        return SQLGetValoreCampo(GetNomeTabellaDaIdRes(3), CampoKey1, Key1, QStringLiteral("tipodich"), QString())
            .toString()
            .trimmed();
    } catch (const EAbort&) {
        throw;
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("Tipo dichiarazione"), {QStringLiteral("Codice fiscale: ") + Key1});
        return {};
    }
}

// Tells whether the current return has a row with Valore in Campo. The column decides the
// question: on the identifier column it asks whether a property exists, on the principal
// identifier's column whether a property has continuations.
bool EsisteIdUnivoco(int IdRes, const QString& Campo, const QString& Valore) {
    using namespace Localiicifabbr;
    const TTabellaImmobili* t = TabellaDaIdRes(IdRes);
    if (!t || Campo.isEmpty() || Valore.trimmed().isEmpty())
        return false;
    try {
        const TQueryAperta q(EseguiQuery(SQLSelect({CampoKey2}) + SQLFrom(NomeTabellaImmobili(*t)) +
                                         RigheConValore(ChiaveDichiarazione(), Campo, Valore.trimmed())));
        return q && !q->IsEmpty();
    } catch (const EAbort&) {
        throw;
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("Esiste ID Univoco"), {Campo + QStringLiteral(": ") + Valore});
        return false;
    }
}

// Turns an identifier into the element number the user knows. If several rows carry the value, the
// order by key2 makes the lowest number win; no row gives an empty text.
QString LeggiNumeroPrincipale(int IdRes, const QString& Campo, const QString& Valore) {
    using namespace Localiicifabbr;
    const TTabellaImmobili* t = TabellaDaIdRes(IdRes);
    if (!t || Valore.trimmed().isEmpty())
        return {};
    try {
        const TQueryAperta q(EseguiQuery(SQLSelect({CampoKey2}) + SQLFrom(NomeTabellaImmobili(*t)) +
                                         RigheConValore(ChiaveDichiarazione(), Campo, Valore.trimmed()) +
                                         SQLOrderBy({CampoKey2})));
        return q && !q->IsEmpty() ? QString::number(GetValoreCampo(q, 1, CampoKey2, 0, true, varInteger).toInt())
                                  : QString();
    } catch (const EAbort&) {
        throw;
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("LeggiNumeroPrincipale"), {Campo + QStringLiteral(": ") + Valore});
        return {};
    }
}

// An unknown resource leaves the label as it is. An empty number leaves just the fixed text, such
// as "Terreno N.: ".
void MostraNumeroPrincipale(int IdRes, TMaskLabel* Etichetta, const QString& Numero) {
    using namespace Localiicifabbr;
    if (const TTabellaImmobili* t = TabellaDaIdRes(IdRes))
        SetMaskLabelCaption(Etichetta, L(t->Etichetta) + Numero);
}

// Unlike EsisteIdUnivoco it takes the return's key from the caller, so a duplicated return can be
// checked while another one is current.
int ContaIdUnivoco(const QString& Valore, bool Fabbricati, const QString& Key1) {
    using namespace Localiicifabbr;
    const TTabellaImmobili& t = Fabbricati ? TabellaFabbricati() : TabellaTerreni();
    return ContaRighe(NomeTabellaImmobili(t), QLatin1String(t.CampoId), Valore, Key1);
}

// The identifier must be free in last year's archive too: RipresaImu matches the two years by
// identifier alone, so a reused one would bring another property's amounts into the new row.
QString NuovoIdImmobile(const TTabellaImmobili& T, const QString& Key1) {
    using namespace Localiicifabbr;
    const bool fabbricati = T.IdRes == IdResFabbricati;
    const QString precedente = NomeTabellaImmobiliPrecedente(T);
    // Draws identifiers until one is found in neither archive. ContaRighe gives 0 for an empty
    // table name, so without last year's archive only the current table decides.
    for (;;) {
        const QString id = fabbricati ? GeneraIdFabbricato() : GeneraIdTerreno();
        if (ContaIdUnivoco(id, fabbricati, Key1) == 0 && ContaRighe(precedente, QLatin1String(T.CampoId), id, Key1) == 0)
            return id;
    }
}

// A duplicated row carries the identifier of its source. This gives the copy a new one and leaves
// the source alone, so continuations that point to the source stay attached to it.
void RigeneraIdDopoDuplica(bool Fabbricati, const QString& Key1) {
    using namespace Localiicifabbr;
    const TTabellaImmobili& t = Fabbricati ? TabellaFabbricati() : TabellaTerreni();
    const QString tabella = NomeTabellaImmobili(t);
    const QString campoId = QLatin1String(t.CampoId);
    // The copy is taken to be the row with the highest element number, so this must run right
    // after the duplication, before another row is added to the return.
    const int copia = MassimoElemento(tabella, Key1);
    if (copia <= 0)
        return;
    const QString condizione =
        SQLWhere(SQLConfrontoStr(CampoKey1, 0, Key1)) + SQLAnd(SQLConfrontoInt(CampoKey2, 0, copia));
    const QString id = SQLGetValoreCampo(tabella, {CampoKey1, CampoKey2}, {Key1, copia}, campoId, QString()).toString();
    // The count includes the copy itself: 2 means that the source shares the identifier, 1 that it
    // is already unique. An empty identifier counts 0 and stays empty.
    if (ContaIdUnivoco(id, Fabbricati, Key1) <= 1)
        return;
    // The condition holds both keys, so the copy's row alone is updated.
    EseguiSQL(QStringLiteral("update ") + tabella + QStringLiteral(" set ") + campoId + QStringLiteral(" = ") +
                  Letterale(NuovoIdImmobile(t, Key1)) + u' ' + condizione,
              {tabella}, QStringLiteral("Duplicazione ") + L(t.Nome));
}

// Gives 0 when no row has this property as its principal or when the user agrees, 3 when the user
// declines; No is the default button. It only asks: the links are cleared by PulisciIdPrincipale.
int ControlloCancellazioneImmobile(int IdRes, const QString& Campo, const QString& Valore) {
    if (!EsisteIdUnivoco(IdRes, Campo, Valore))
        return 0;
    const QStringList righe = {QStringLiteral("Sono presenti uno o più immobili con il campo "),
                               QStringLiteral("\"Identificativo principale\" uguale al campo "),
                               QStringLiteral("\"Identificativo univoco\" di questo immobile "),
                               QStringLiteral("( Immobile con continuazione )."),
                               QStringLiteral("Cancellando questo immobile, gli immobili \"continuazione\" "),
                               QStringLiteral("diventeranno principali in quanto il campo "),
                               QStringLiteral("\"Identificativo principale\" verrà pulito."),
                               QStringLiteral("Si vuole continuare ?")};
    return ViewQueryMessaggioRighe(righe, {}, mtConfirmation, {mbYes, mbNo}, mbNo) == mrYes ? 0 : 3;
}

// Turns the continuations of a property into principal ones. The identifier and the flag are
// emptied in one statement because a flag left at "X" without an identifier would mark a
// continuation of nothing.
void PulisciIdPrincipale(int IdRes, const QString& Campo, const QString& Valore, const QString& CampoFlag) {
    using namespace Localiicifabbr;
    const TTabellaImmobili* t = TabellaDaIdRes(IdRes);
    if (!t || Valore.trimmed().isEmpty())
        return;
    const QString tabella = NomeTabellaImmobili(*t);
    try {
        EseguiSQL(QStringLiteral("update ") + tabella + QStringLiteral(" set ") + Campo + QStringLiteral(" = \"\", ") +
                      CampoFlag + QStringLiteral(" = \"\" ") + RigheConValore(ChiaveDichiarazione(), Campo, Valore),
                  {tabella}, QStringLiteral("Pulisci ID principale"));
    } catch (const EAbort&) {
        throw;
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("Pulisci ID principale"),
                                  {QStringLiteral("Codice fiscale: ") + PrgConf.CurrDich.CodFiscReale});
    }
}

// Checks the principal's identifier when the user leaves the field, and returns true when the
// property is a continuation. Ingresso is the value the field had on entry. If it was A1, typing
// an unknown identifier empties the field, typing the existing B2 puts A1 back, and emptying the
// field is accepted.
bool UscitaImmobilePrincipale(const TTabellaImmobili& T, const QString& Ingresso, TMaskLabel* Etichetta) {
    using namespace Localiicifabbr;
    // Read again from the mask at each use, because the checks below may change the field and the
    // later ones must see the new value.
    const auto principale = [&] { return GetMaskString(T.IdMaskPrincipale).trimmed(); };
    if (!principale().isEmpty() && !EsisteIdUnivoco(T.IdRes, QLatin1String(T.CampoId), principale())) {
        ViewMessaggioStr(QStringLiteral("Identificativo inesistente"), {}, mtError);
        SetMaskString(T.IdMaskPrincipale, QString());
    }
    // An identifier that exists but was typed is refused: choosing from the list also copies the
    // principal's data into the mask, which typing would skip.
    if (!principale().isEmpty() && principale() != Ingresso) {
        ViewMessaggioStr(QStringLiteral("Non è possibile inserire l'identificativo manualmente, selezionare il ") +
                             L(T.Nome) + QStringLiteral(" dall'elenco"),
                         {}, mtError);
        SetMaskString(T.IdMaskPrincipale, Ingresso);
    }
    // The flag is derived from the identifier left after the checks, so the two cannot disagree.
    const bool continuazione = !principale().isEmpty();
    SetMaskString(T.IdMaskFlag, continuazione ? QStringLiteral("X") : QString());
    AggiornaEtichettaPrincipale(T, Etichetta);
    return continuazione;
}

void AggiornaEtichettaPrincipale(const TTabellaImmobili& T, TMaskLabel* Etichetta) {
    MostraNumeroPrincipale(T.IdRes, Etichetta,
                           LeggiNumeroPrincipale(T.IdRes, QLatin1String(T.CampoId),
                                                 GetMaskString(T.IdMaskPrincipale).trimmed()));
}

// Adds up the IRPEF days of a property and its continuations. The days of the property on the mask
// come from its fields, so edits not yet saved count: with 200 days stored in a continuation and
// 165 on the mask the total is 365.
int TotaleGiorniPossessoImmobile(const TTabellaImmobili& T, const char* ColonnaGiorni, int IdMaskIrpef,
                                 int IdMaskGiorni, const QString& Routine) {
    using namespace Localiicifabbr;
    const QString proprio = GetMaskString(T.IdMaskId).trimmed();
    const QString principale = GetMaskString(T.IdMaskPrincipale).trimmed();
    // The group goes by the principal's identifier: a continuation uses the one it points to, a
    // principal uses its own.
    const QString gruppo = principale.isEmpty() ? proprio : principale;
    const QString campoId = QLatin1String(T.CampoId);
    int totale = 0;
    try {
        const TQueryAperta q(EseguiQuery(
            QStringLiteral("select sum(") + QLatin1String(ColonnaGiorni) + QStringLiteral(") as giorni ") +
            SQLFrom(NomeTabellaImmobili(T)) + SQLWhere(SQLConfrontoStr(CampoKey1, 0, ChiaveDichiarazione())) +
            SQLAnd(SQLConfrontoStr(campoId, 1, proprio)) + SQLAnd(SQLConfrontoStr(QStringLiteral("soggirpef"), 0, X)) +
            SQLAnd(SQLConfrontoStr(campoId, 0, gruppo) + QStringLiteral("or ") +
                   SQLConfrontoStr(QLatin1String(T.CampoPrincipale), 0, gruppo))));
        if (q && !q->IsEmpty())
            totale = qRound(ValoreImporto(GetValoreCampo(q, QStringLiteral("giorni"), QVariant())));
    } catch (const EAbort&) {
        throw;
    } catch (...) {
        SegnalaEccezione(Routine);
    }
    // The mask's days follow the same rule as the stored ones: they count only with the IRPEF flag
    // set. They are added even when the query failed, in which case they are the whole total.
    if (GetMaskString(IdMaskIrpef).trimmed() == X && !GetMaskString(IdMaskGiorni).trimmed().isEmpty())
        totale += GetMaskInteger(IdMaskGiorni);
    return totale;
}

bool PeriodiDaDate(int IdMaskData, int IdMaskAcquisto, int IdMaskCessione, TPeriodiImmobile& Periodi) {
    // The tax year's periods come from the return of the year after, due by the end of April.
    if (IsDataSuccessiva(GetMaskString(IdMaskData).trimmed(), QStringLiteral("30/04/2026"))) {
        // This only warns and moves the focus; the periods are computed all the same.
        ViewMessaggioStr(QStringLiteral("Attenzione: data maggiore dell'anno della dichiarazione"), {}, mtInformation);
        SetFocusMaskObj(IdMaskData);
    }
    // Year 2025 gives IMU months of 2025 and IRPEF days of 2024. A purchase on 16/04/2025 with no
    // sale gives no days and an empty IRPEF flag, then 3 months in the first half (April has 15
    // days of 30 held and is the month of purchase) and 6 in the second.
    return AssegnaPeriodiDaDate(GetMaskString(IdMaskAcquisto).trimmed(), GetMaskString(IdMaskCessione).trimmed(), 2025,
                                Periodi);
}

// Copies the possession percentage from field Da to field A, and only for a property subject to
// both taxes; with one of the flags missing the two percentages may differ freely.
void AllineaPercentualiImmobile(int Da, int A, int IdMaskIrpef, int IdMaskImu) {
    using namespace Localiicifabbr;
    if (GetMaskString(IdMaskIrpef).trimmed() != X || GetMaskString(IdMaskImu).trimmed() != X)
        return;
    // On a new row a target still at 0 is filled without asking. The two values are then equal, so
    // the question below does not appear.
    if (IsEditModeInserimento() && GetMaskFloat(A) == 0)
        SetMaskFloat(A, GetMaskFloat(Da));
    if (GetMaskFloat(A) != GetMaskFloat(Da) &&
        ViewQueryMessaggioRighe({QStringLiteral("La percentuale di possesso IMU è diversa da"),
                                 QStringLiteral("quella Irpef"), QString(),
                                 QStringLiteral("Vuoi la compilazione automatica del campo")},
                                {}, mtInformation, {mbYes, mbNo}, mbYes) == mrYes)
        SetMaskFloat(A, GetMaskFloat(Da));
}

// Returns the rate rows of a municipality, in table order and then by subcode. An empty Codice
// takes all the codes; SoloSenzaSubCodice keeps the rows without a subcode, whether stored as
// empty or as null. The result must be tested before use.
TQueryAperta RigheAliquote(const QString& Tabella, const QString& Comune, const QString& Codice,
                           bool SoloSenzaSubCodice) {
    using namespace Localiicifabbr;
    QString sql = SQLSelect({QStringLiteral("a_codaliq"), QStringLiteral("a_subaliq"), QStringLiteral("a_aliquota"),
                             QStringLiteral("a_descraliq")}) +
                  SQLFrom(Tabella) + SQLWhere(SQLConfrontoStr(CampoKey1, 0, Comune)) +
                  SQLAnd(SQLConfrontoStr(QStringLiteral("tiporec"), 0, QStringLiteral("A")));
    if (!Codice.isEmpty())
        sql += SQLAnd(SQLConfrontoStr(QStringLiteral("a_codaliq"), 0, Codice));
    if (SoloSenzaSubCodice)
        sql += SQLAnd(CondizioneVuoto(QStringLiteral("a_subaliq")));
    return TQueryAperta(EseguiQuery(sql + SQLOrderBy({CampoKey2, QStringLiteral("a_subaliq")})));
}

// Starts from the first row wherever the query stood. On true the query stays on the matching row,
// ready for AliquotaRiga and DescrizioneAliquota; on false it is at the end. An empty subcode
// matches a row that has none.
bool TrovaSubCodice(TDataSet* Q, const QString& SubCodice) {
    using namespace Localiicifabbr;
    for (Q->First(); !Q->Eof(); Q->Next())
        if (Testo(Q, "a_subaliq").compare(SubCodice, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

double AliquotaRiga(TDataSet* Q) {
    using namespace Localiicifabbr;
    return Importo(Q, "a_aliquota");
}

// Works on the row the query stands on, so the caller must have placed it on a valid one.
QString DescrizioneAliquota(TDataSet* Q) {
    using namespace Localiicifabbr;
    return Testo(Q, "a_descraliq") + QStringLiteral(" (") + FloatToStr(AliquotaRiga(Q)) + QStringLiteral("%)");
}

// Checks the code and subcode on the mask against the municipality's rates. It corrects the
// subcode in one case and otherwise only warns; the codes the user entered stay.
void VerificaCodiciAliquota(const TCampiAliquota& C, const QString& Tabella) {
    using namespace Localiicifabbr;
    if (Tabella.isEmpty())
        return;
    const TQueryAperta q = RigheAliquote(Tabella, GetMaskString(C.Comune).trimmed(), GetMaskString(C.Codice).trimmed(), false);
    if (!q)
        return;
    // When the code's only row has no subcode, one left on the mask from an earlier code is stale.
    // Emptying it first lets the search below find that row instead of warning.
    if (q->RecordCount() == 1 && Testo(q, "a_subaliq").isEmpty())
        SetMaskString(C.SubCodice, QString());
    // No warning during a recomputation, nor for a property not subject to IMU, for which the rate
    // does not matter.
    if (!TrovaSubCodice(q, GetMaskString(C.SubCodice).trimmed()) && !GetMaskRicalcolo() &&
        GetMaskString(C.SoggettoImu).trimmed() == X)
        ViewMessaggioStr(QStringLiteral("Attenzione: codice e/o subcodice aliquota assenti in tabella aliquote"), {},
                         mtInformation);
}

// Offers the codes through their rows without a subcode, so the variants of a code do not crowd
// this list; they belong to CaricaSubCodiciAliquota. The old items go first, so that a change of
// municipality, or an empty one, leaves none behind.
void CaricaCodiciAliquota(const TCampiAliquota& C, const QString& Tabella) {
    using namespace Localiicifabbr;
    ClearMaskItemsComboBox(C.Codice);
    const QString comune = GetMaskString(C.Comune).trimmed();
    if (Tabella.isEmpty() || comune.isEmpty())
        return;
    const TQueryAperta q = RigheAliquote(Tabella, comune, QString(), true);
    if (!q)
        return;
    for (q->First(); !q->Eof(); q->Next())
        AddMaskItemComboBox(C.Codice, Testo(q, "a_codaliq"), DescrizioneAliquota(q));
}

// Returns false only when the code has a single row without a subcode, which leaves nothing to
// choose; the subcode field is then emptied. Missing data or no rows give true with an empty list.
bool CaricaSubCodiciAliquota(const TCampiAliquota& C, const QString& Tabella) {
    using namespace Localiicifabbr;
    ClearMaskItemsComboBox(C.SubCodice);
    const QString comune = GetMaskString(C.Comune).trimmed();
    const QString codice = GetMaskString(C.Codice).trimmed();
    if (Tabella.isEmpty() || comune.isEmpty() || codice.isEmpty())
        return true;
    const TQueryAperta q = RigheAliquote(Tabella, comune, codice, false);
    if (!q || q->IsEmpty())
        return true;
    if (q->RecordCount() == 1 && Testo(q, "a_subaliq").isEmpty()) {
        SetMaskString(C.SubCodice, QString());
        return false;
    }
    for (q->First(); !q->Eof(); q->Next())
        AddMaskItemComboBox(C.SubCodice, Testo(q, "a_subaliq"), DescrizioneAliquota(q));
    return true;
}

// Only the entry routine can give the mask a result; the other messages answer 0 whatever their
// routine does.
qint32 GestioneCampiImmobile(const TRoutineCampiImmobile& R, quint32 Msg, qint32 wParam, qint32 lParam) {
    switch (Msg) {
    case MSG_ON_ENTER:
        return R.Ingresso(wParam);
    case MSG_ON_EXIT:
        R.Uscita(wParam);
        break;
    case MSG_ON_CLICK_EDIT_BUTTON:
        R.Bottone(wParam, lParam);
        break;
    case MSG_ON_CLICK:
        R.Click(wParam);
        break;
    default:
        break;
    }
    return 0;
}

// Entry, save and deletion return what their routine decided; the remaining messages answer 0. An
// unknown message is ignored.
qint32 GestioneEventiImmobile(const TEventiImmobile& E, quint32 Msg, qint32 wParam, qint32 lParam) {
    switch (Msg) {
    case MSG_INIT_MASK_FORM:
        E.Inizializza();
        return 0;
    case MSG_ON_ENTER: case MSG_ON_EXIT: case MSG_ON_KEY_DOWN: case MSG_ON_CLICK_EDIT_BUTTON: case MSG_ON_CLICK:
        return GestioneCampiImmobile(E.Campi, Msg, wParam, lParam);
    case MSG_ON_SAVE_DB:
        return E.Controlli();
    // The identifier is stored through the caller's pointer, which must be valid, before the row
    // goes: it is then still at hand when MSG_ON_AFTER_DELETE_DB arrives.
    case MSG_ON_DELETE_DB:
        *E.IdCancellato = GetMaskString(E.Identificativo).trimmed();
        // The column idcontinua is the same in both tables; the search is for rows that name this
        // property as their principal.
        return ControlloCancellazioneImmobile(E.IdRes, QStringLiteral("idcontinua"), *E.IdCancellato);
    case MSG_ON_AFTER_SAVE_DB:
        E.DopoSalvataggio();
        return 0;
    case MSG_ON_AFTER_DELETE_DB:
        E.DopoCancellazione();
        return 0;
    case MSG_SETUP_CAMPI:
        E.Predefiniti();
        return 0;
    case MSG_DORIPRESA:
        E.Ripresa();
        return 0;
    case MSG_CALCOLO:
        E.Calcolo();
        return 0;
    // The copy may belong to a return other than the current one, so its key is taken from the
    // duplication's own setting.
    case MSG_AFTER_DUPLICA_ELEMENTO:
        RigeneraIdDopoDuplica(E.Fabbricati, PrgConf.Key1Duplica);
        return 0;
    default:
        return 0;
    }
}

// Sets this year's advance to half of last year's full tax: a State total of 200 gives 100. It
// runs only when the recovery is asked for and the advance is not marked as entered by hand, and a
// recovery that fails or is cancelled leaves the fields untouched.
void RipresaAccontoImu(const TTabellaImmobili& T, const TCampiRateImu& C) {
    using namespace Localiicifabbr;
    if (!GetMaskString(C.AccontoManuale).trimmed().isEmpty() || GetMaskString(C.RipresaAcconto).trimmed().isEmpty())
        return;
    double comune = 0;
    double stato = 0;
    if (!RipresaImu(T, ChiaveDichiarazione(), GetMaskString(C.Identificativo).trimmed(), true, true, comune, stato))
        return;
    SetMaskFloat(C.AccontoStato, RoundAmount(1, stato / 2));
    SetMaskFloat(C.AccontoComune, RoundAmount(1, comune / 2));
}

// The ENC counterpart fills the balance as well as the advance, and does not look at the manual or
// recovery marks.
void RipresaEncImu(const TTabellaImmobili& T, const TCampiRateImu& C) {
    using namespace Localiicifabbr;
    double comune = 0;
    double stato = 0;
    if (!RipresaImu(T, ChiaveDichiarazione(), GetMaskString(C.Identificativo).trimmed(), true, false, comune, stato))
        return;
    // Half of each total in cents, the balance the rest of it: the two add up to the total.
    const double accontoStato = RoundAmount(1, stato / 2);
    // With a total of 100.01, an advance rounded to 50.01 leaves a balance of 50.00; rounding both
    // halves alike would give 100.02.
    const double accontoComune = RoundAmount(1, comune / 2);
    SetMaskFloat(C.AccontoStato, accontoStato);
    SetMaskFloat(C.AccontoComune, accontoComune);
    SetMaskFloat(C.SaldoStato, RoundAmount(1, stato - accontoStato));
    SetMaskFloat(C.SaldoComune, RoundAmount(1, comune - accontoComune));
}

// Makes the property on the mask a continuation of one chosen from the list, taking over its data.
// It returns true only when the link was made; leaving the list or answering No to the first
// question changes nothing on the mask. The continuation flag and the label are not set here but
// by UscitaImmobilePrincipale.
bool SelezionaImmobilePrincipale(const TTabellaImmobili& T, QString& ValoreIngresso) {
    using namespace Localiicifabbr;
    try {
        const QString tabella = NomeTabellaImmobili(T);
        const QString campoId = QLatin1String(T.CampoId);
        const QString campoPrincipale = QLatin1String(T.CampoPrincipale);
        // Read before the copy below, which overwrites the identifier field with the principal's.
        const QString proprio = GetMaskString(T.IdMaskId);
        // Only properties without a principal of their own are listed, so a continuation never
        // hangs from another continuation.
        const TQueryAperta q(EseguiQuery(SQLSelect(T.ColonneElenco) + SQLFrom(tabella) +
                                         SQLWhere(SQLConfrontoStr(CampoKey1, 0, ChiaveDichiarazione())) +
                                         SQLAnd(SQLConfrontoStr(campoId, 1, proprio)) +
                                         SQLAnd(CondizioneVuoto(campoPrincipale)) + SQLOrderBy({CampoKey2})));
        if (!q || !ScegliDaElenco(q, T.ColonneElenco, T.DidascalieElenco, T.IdRes))
            return false;
        const QString scelto = GetValoreCampo(q, campoId, QString()).toString().trimmed();
        // While editing, choosing the principal already set does nothing. On a new row the same
        // choice goes on, so its data can be taken again.
        if (scelto.isEmpty() || (!IsEditModeInserimento() && scelto == ValoreIngresso))
            return false;
        const QString domanda = QStringLiteral("Attenzione: verranno ripresi tutti i dati dal ") + L(T.Nome) +
                                QStringLiteral(" principale\n\rContinuare ? ");
        const QStringList siNo = {QStringLiteral("SI"), QStringLiteral("NO")};
        if (ViewQueryMessaggio(domanda, {}, mtConfirmation, {mbYes, mbNo}, mbNo, siNo) != mrYes)
            return false;
        // The grid's query has just the listed columns, so the chosen row is read again in full
        // for the copy.
        const TQueryAperta riga(EseguiQuery(SQLSelect({}) + SQLFrom(tabella) +
                                            RigheConValore(ChiaveDichiarazione(), campoId, scelto)));
        if (!riga || riga->IsEmpty())
            return false;
        CopiaRigaNeiCampi(riga);
        // Puts back the property's own identifier; without this two rows would share the
        // principal's.
        SetMaskString(T.IdMaskId, proprio);
        // The IMU flag has just been copied from the principal. If it is set the user decides
        // whether it holds for the continuation too, and any answer but Yes clears it.
        if (!GetMaskString(T.IdMaskImu).trimmed().isEmpty() &&
            ViewQueryMessaggio(QStringLiteral("Il ") + L(T.Nome) +
                                   QStringLiteral(" che si sta inserendo come\n\r\"continuazione\" è soggetto anche ad IMU ? "),
                               {}, mtConfirmation, {mbYes, mbNo}, mbNo, siNo) != mrYes)
            SetMaskString(T.IdMaskImu, QString());
        // Must follow the copy: the chosen row has no principal, so copying it afterwards would
        // empty this field.
        SetMaskString(T.IdMaskPrincipale, scelto);
        // The caller's entry value follows the choice; otherwise UscitaImmobilePrincipale would
        // take the new identifier for a typed one and put the old one back.
        ValoreIngresso = scelto;
        return true;
    } catch (const EAbort&) {
        throw;
    } catch (...) {
        SegnalaEccezioneParametri(L(T.TagScelta), {QStringLiteral("Codice fiscale: ") + PrgConf.CurrDich.CodFiscReale});
        return false;
    }
}

// The name of the recompute mark, one for each return. The writer below uses it too, so a reader
// that calls this function always looks for the same name.
QString MarcaRicalcoloImmobili(const QString& CodiceFiscale) {
    return CodiceFiscale + QStringLiteral("-IMMOBILI-2025.RIC");
}

// The mark's content is today's date. It is written after changes to land and to buildings alike;
// false means that it could not be written.
bool ScriviTraceRicalcoloImmobili(const QString& CodiceFiscale) {
    return ScriviTraceLog(MarcaRicalcoloImmobili(CodiceFiscale), FormatoData(Oggi()));
}

// A separate mark for changes that touch IMU. When the program recomputes rows written outside the
// masks, buildings leave both marks and land only the first.
bool ScriviTraceVariazioneImu(const QString& CodiceFiscale) {
    return ScriviTraceLog(CodiceFiscale + QStringLiteral("-IMMOBILI-2025.IMU"), FormatoData(Oggi()));
}

// The ordinary recovery for callers that have no mask at hand: the return and the identifier are
// arguments. With MostraElenco false no grid opens, and true with both totals at 0 can mean that
// there was no single match.
bool RipresaImuTerreno(const QString& Key1, const QString& Id, bool MostraElenco, double& TotaleComune,
                       double& TotaleStato) {
    using namespace Localiicifabbr;
    return RipresaImu(TabellaTerreni(), Key1, Id, MostraElenco, true, TotaleComune, TotaleStato);
}

bool RipresaImuFabbricato(const QString& Key1, const QString& Id, bool MostraElenco, double& TotaleComune,
                          double& TotaleStato) {
    using namespace Localiicifabbr;
    return RipresaImu(TabellaFabbricati(), Key1, Id, MostraElenco, true, TotaleComune, TotaleStato);
}

// The recovery for ENC returns; for another type it gives false with both totals at 0 before last
// year's archive is even looked up. It leaves out the third instalments and does not check whether
// the row was subject to IMU.
bool RipresaImuEncTerreno(const QString& Key1, const QString& Id, bool MostraElenco, double& TotaleComune,
                          double& TotaleStato) {
    using namespace Localiicifabbr;
    return RipresaImu(TabellaTerreni(), Key1, Id, MostraElenco, false, TotaleComune, TotaleStato);
}

bool RipresaImuEncFabbricato(const QString& Key1, const QString& Id, bool MostraElenco, double& TotaleComune,
                             double& TotaleStato) {
    using namespace Localiicifabbr;
    return RipresaImu(TabellaFabbricati(), Key1, Id, MostraElenco, false, TotaleComune, TotaleStato);
}
