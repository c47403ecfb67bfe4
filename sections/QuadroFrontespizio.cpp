#include "sections/QuadroFrontespizio.h"

#include "computation/LibTabelleImmobiliIrpef.h"
#include "database/definizioni/LibResUtils.h"
#include "database/sessione/LibDB.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibCodiceFiscale.h"
#include "framework/LibGlobals.h"
#include "framework/LibUtils.h"
#include "framework/LibUtilsMessaggi.h"
#include "masks/LibMaskCtrls.h"
#include "masks/LibMaskForm.h"
#include "masks/LibMaskFormCampi.h"
#include "platform/Ambiente.h"
#include "program/ColonneFrontespizio.h"
#include "sections/ElenchiCodici.h"
#include "sections/LibModuloQuadro.h"
#include "shell/LibOperazioni.h"
#include "shell/LibStatoQuadri.h"
#include "taxpayers/LibLookupMaschere.h"

#include <QDate>
#include <QScopeGuard>
#include <span>

QString NomeLockNumeroProgressivo(const QString& Tabella) {
    return QStringLiteral("progressivo_") + Tabella;
}

bool CasellaDaStato(const QString& StatoSQ, const int (&IdRes)[3]) {
    if (StatoSQ.size() < 99)
        return false;
    for (const int idRes : IdRes) {
        if (idRes <= 0 || idRes > StatoSQ.size())
            continue;
        const QChar c = StatoSQ.at(idRes - 1);
        if (c != u'V' && c != u'O')
            return true;
    }
    return false;
}

namespace LocaliQuadroFrontespizio {
namespace {

// A box of sections the status text gives as filled is ticked when one of them is filled: a section
// the recalculation computes only when it holds data in the current return (an RX of no balances is
// in the status, but the supply carries none of its items). A section whose rows cannot be read
// (reported) keeps what its state says.
bool CasellaConDati(const QString& StatoSQ, const int (&IdRes)[3]) {
    for (const int idRes : IdRes) {
        const int Solo[3] = {idRes, 0, 0};
        if (CasellaDaStato(StatoSQ, Solo) &&
            (!QuadroCalcolatoFrontespizio(idRes) || QuadroConDati(PrgConf.CurrDich.CodFiscEsteso, idRes).value_or(true)))
            return true;
    }
    return false;
}

constexpr int IdResIntermediari = 201;
const QString FineAnnoImposta = QStringLiteral("31/12/2025");
const QString InizioDate = QStringLiteral("01/01/1901");
// The mask's own key: its registry link fills the surname and name of the return's person.
constexpr int IdMaskSelettore = 15;

// ---- Pick lists ----

constexpr TCodiceElenco ElencoStatoCivile[] = {
    {"1", "celibe/nubile"}, {"2", "coniugato/a"}, {"3", "vedovo/a"}, {"4", "separato/a"},
    {"5", "divorziato/a"},  {"6", "deceduto/a"},  {"7", "tutelato/a"}, {"8", "minore"}};

constexpr TCodiceElenco ElencoIntegrativa[] = {
    {"1", "nell’ipotesi prevista dall’art. 2, comma 8 del d.P.R. n. 322 del 1998, entro il 31 dicembre del quarto "
          "anno successivo a quello in cui è stata presentata la dichiarazione, per correggere errori od omissioni "
          "che abbiano determinato l’indicazione di minor reddito o, comunque, di un minor debito d’imposta o di un "
          "maggior credito, fatta salva l’applicazione delle sanzioni, e ferma restando l’applicazione dell’art. 13 "
          "del decreto legislativo n. 472 del 1997; "},
    {"2", "nell’ipotesi in cui il contribuente intenda rettificare la dichiarazione già presentata in base alle "
          "comunicazioni inviate dall’Agenzia delle Entrate, ai sensi dell’art. 1, commi 634 - 636, della legge 23 "
          "dicembre 2014, n. 190, salva l’applicazione delle sanzioni e ferma restando l’applicazione dell’art. 13 "
          "del decreto legislativo 18 dicembre 1997, n. 472. L’Agenzia delle Entrate, infatti, mette a disposizione "
          "del contribuente le informazioni che sono in suo possesso (riferibili allo stesso contribuente, acquisite "
          "direttamente o pervenute da terzi, relative anche ai ricavi o compensi, ai redditi, al volume d’affari e al "
          "valore della produzione, a lui imputabili, alle agevolazioni, deduzioni o detrazioni, nonché ai crediti "
          "d’imposta, anche qualora gli stessi non risultino spettanti) dando la possibilità di correggere "
          "spontaneamente eventuali errori od omissioni, anche dopo la presentazione della dichiarazione. "}};

constexpr TCodiceElenco ElencoEventi[] = {{"1", "Vittime di richieste estorsive e dell’usura"},
                                          {"99", "Soggetti colpiti da altri eventi eccezionali"}};

constexpr TCodiceElenco ElencoCittadinanza[] = {{"1", "Estera"}, {"2", "Italiana"}, {"3", "Entrambi"}};

constexpr TCodiceElenco ElencoEredita[] = {
    {"1", "se chi accetta l’eredità giacente opta per la liquidazione definitiva dell’imposta su tali redditi, con "
          "le modalità previste per i redditi a tassazione separata"},
    {"2", "se, invece, opta per la liquidazione definitiva dell’imposta su tali redditi con tassazione ordinaria"}};

constexpr TCodiceElenco ElencoPredisposta[] = {{"1", " se la dichiarazione è stata predisposta dal contribuente"},
                                               {"2", " se la dichiarazione è stata predisposta da chi effettua l'invio"}};

constexpr TCodiceElenco ElencoPeriodo[] = {
    {"1", "periodo \"Ante liquidazione\" - per il liquidatore"},
    {"2", "periodo \"Post liquidazione\" - per il liquidatore"},
    {"3", "periodo \"Provvisorio\" - per il liquidatore"},
    {"4", "periodo di liquidazione \"Finale\" - per il liquidatore"},
    {"5", "periodo \"Ante Fallimento\" - per il curatore fallimentare"},
    {"6", "periodo di \"Chiusura Fallimento\" - per il curatore fallimentare"}};

constexpr TCodiceElenco ElencoRettificaVisto[] = {
    {"1", "La rettifica riguarda errori che NON hanno comportato l’apposizione di un visto infedele"},
    {"2", "La rettifica riguarda errori che hanno comportato l’apposizione di un visto infedele"},
    {"3", "La rettifica riguarda sia errori che hanno comportato l’apposizione di un visto infedele, sia errori che "
          "NON hanno comportato l’apposizione di un visto infedele"}};

constexpr TCodiceElenco Elenco8x1000[] = {
    {"1", "Stato"},
    {"2", "Chiesa Cattolica"},
    {"3", "Unione Chiese cristiane avventiste del 7 giorno"},
    {"4", "Assemblee di Dio in Italia"},
    {"5", "Chiesa Valdese unione delle chiese metodiste e valdesi"},
    {"6", "Chiesa Evangelica Luterana in Italia"},
    {"7", "Unione Comunità Ebraiche Italiane"},
    {"8", "Sacra arcidiocesi ortodossa d'Italia ed Esarcato per l'Europa Meridionale"},
    {"9", "Chiesa Apostolica in Italia"},
    {"10", "Unione Cristiana Evangelica Battista d'Italia"},
    {"11", "Unione Buddhista Italiana"},
    {"12", "Unione Induista Italiana"},
    {"13", "Istituto Buddista Italiano Soka Gakkai(IBISG)"},
    {"14", "Associazione Chiesa d'Inghilterra in Italia"}};

constexpr TCodiceElenco ElencoFinalita8x1000[] = {
    {"1", "Fame nel mondo"},         {"2", "Calamità"},       {"3", "Edilizia scolastica"},
    {"4", "Assistenza ai rifugiati"}, {"5", "Beni culturali"},
    {"6", "Recupero da tossicodipendenze e altre dipendenze patologiche"}};

constexpr TCodiceElenco ElencoAnomalie8x1000[] = {
    {"1", "Presenza di più firme"},
    {"2", "Unica firma su più caselle"},
    {"3", "Segno non riconducibile a firma"},
    {"4", "Presenza del codice nella casella Stato in assenza della firma nel relativo riquadro"},
    {"5", "Presenza del codice nella casella Stato corrispondente ad un valore non ammesso"},
    {"6", "Contestuale presenza di due o più anomalie di cui ai punti 2, 4 e 5"}};

constexpr TCodiceElenco Elenco5x1000[] = {
    {"1", "Sostegno degli enti del terzo settore iscritti nel runts di cui all'art. 46, c. 1, del DLGS. 3 Luglio 2017 "
          "n. 117, comprese le cooperative sociali ed escluse le imprese sociali costituite in forma di società, "
          "nonchè sostegno delle ONLUS iscritte all'anagrafe"},
    {"2", "Finanziamento della ricerca scientifica e della università"},
    {"3", "Finanziamento della ricerca sanitaria"},
    {"4", "Finanziamento delle attività di tutela, promozione e valorizzazione dei beni culturali e paesaggistici"},
    {"5", "Sostegno attività sociali svolte dal comune di residenza"},
    {"6", "Sostegno alle associazioni sportive dilettantistiche iscritte al registro Nazionale delle attività "
          "sportive dilettantistiche a norma di legge che svolgono una rilevante attività di interesse sociale"},
    {"7", "Sostegno degli enti gestori delle aree protette"}};

constexpr TCodiceElenco ElencoAnomalie5x1000[] = {
    {"1", "(presenza di più firme)"},
    {"2", "(unica firma su più caselle)"},
    {"3", "(segno non riconducibile a firma)"},
    {"4", "(presenza del codice fiscale in assenza della firma nel relativo riquadro)"},
    {"5", "(contestuale presenza dell'anomalia \"2\" e dell'anomalia \"4\" - presenza di più firme ed indicazione del "
          "codice fiscale in un riquadro nel quale risulta assente la firma )"}};

constexpr TCodiceElenco ElencoCanone[] = {
    {"1", "apparecchi atti o adattabili alla ricezione di trasmissioni radio o radio televisive"},
    {"2", "in esercizi pubblici, in locali aperti al pubblico o impiegati a scopo di lucro diretto o indiretto"},
    {"3", "qualora il contribuente non detenga alcun apparecchio"}};

constexpr TCodiceElenco ElencoTrasmissioneCanone[] = {{"1", "Trasmissione autonoma"}, {"2", "Revoca"}};

// The official names of A58 and D43 in this year's list could not be checked: the codes stand
// for themselves until they are.
constexpr TCodiceElenco ElencoPartiti[] = {
    {"S48", "Azione"},
    {"S56", "Campobase"},
    {"A10", "Centro Democratico"},
    {"A52", "Coraggio Italia"},
    {"A58", "Partito politico A58"},
    {"A41", "Democrazia Solidale - Demo. S"},
    {"B30", "Europa Verde - Verdi"},
    {"C12", "Fratelli d'Italia - Alleanza Nazionale"},
    {"C31", "Italia dei Valori"},
    {"C46", "Italia Viva"},
    {"D13", "Lega Nord per l’Indipendenza della Padania"},
    {"D43", "Partito politico D43"},
    {"D57", "L'Italia c'e"},
    {"E14", "Movimento Associativo Italiani all’Estero"},
    {"E54", "Movimento 5 Stelle"},
    {"F15", "Movimento Politico Forza Italia"},
    {"E50", "Noi Moderati"},
    {"K18", "Partito Autonomista Trentino Tirolese"},
    {"M20", "Partito Democratico"},
    {"R22", "Partito Socialista Italiano"},
    {"R45", "+ Europa"},
    {"S36", "Possibile"},
    {"S47", "Radicali Italiani"},
    {"T44", "Sinistra Italiana"},
    {"U37", "Stella Alpina"},
    {"U55", "Sud chiama Nord"},
    {"W26", "Südtiroler Volkspartei"},
    {"Z38", "Unione Sudamericana Emigrati Italiani"},
    {"Y27", "Union Valdôtaine"},
    {"Y59", "Volt Italia"}};

constexpr TCodiceElenco ElencoDichiarazioneDaCompilare[] = {{"X", "dichiarazione da compilare"}};
constexpr TCodiceElenco ElencoQuadroDaCompilare[] = {{"X", "quadro da compilare"}};
constexpr TCodiceElenco ElencoSoloRMRURSRX[] = {{"X", "compilare solo i quadri RM-RU-RS-RX"}};

struct TElencoCampo {
    int IdMask;
    std::span<const TCodiceElenco> Elenco;
};

// The fields whose list is all they do when entered.
const TElencoCampo ElenchiCampi[] = {
    {frIntegrativa, ElencoIntegrativa},        {frEventiEccezionali, ElencoEventi},
    {frCittadinanza, ElencoCittadinanza},      {frEreditaGiacente, ElencoEredita},
    {frPredispostaDa, ElencoPredisposta},      {frAnomalie8x1000, ElencoAnomalie8x1000},
    {frPeriodoLiquidazione, ElencoPeriodo},    {frScelta5x1000, Elenco5x1000},
    {frAnomalie5x1000, ElencoAnomalie5x1000},  {frRettificaVisto, ElencoRettificaVisto},
    {frPartito2x1000, ElencoPartiti},          {frCanoneCasi, ElencoCanone},
    {frCanoneTrasmissione, ElencoTrasmissioneCanone}, {frScelta8x1000, Elenco8x1000},
    {frSoloRMRURSRX, ElencoSoloRMRURSRX}};

bool Compilato(int IdMask) {
    return !GetMaskString(IdMask).trimmed().isEmpty();
}

// The section boxes: 154 to 180 but 174, and three more.
bool CasellaQuadro(int IdMask) {
    return (IdMask >= frBoxRA && IdMask <= frBoxDebiti && IdMask != 174) || IdMask == 1180 || IdMask == 1182 ||
           IdMask == 1184;
}

QDate DataCampo(int IdMask) {
    return QDate::fromString(GetMaskString(IdMask), QStringLiteral("dd/MM/yyyy"));
}

void Errore(const QString& Testo) {
    ViewMessaggio({Testo}, {}, mtError);
}

// ---- Section boxes ----

// The debts record of the current return holds an amount in one of the columns of its section
// II; a section the model does not define has none.
bool HaDebiti() {
    QStringList colonne;
    for (const char* c : CasellaDebitiColonne)
        colonne << QLatin1String(c);
    const QString tabella = GetNomeTabellaDaIdRes(IdResDebitiFrontespizio);
    if (tabella.isEmpty())
        return false;
    const TQueryAperta q(EseguiQuery(SQLSelect(colonne) + SQLFrom(tabella) +
                                     SQLWhere(SQLConfrontoStr(QStringLiteral("key1"), 0, PrgConf.CurrDich.CodFiscEsteso))));
    if (!q || q->IsEmpty())
        return false;
    for (int i = 0; i < colonne.size(); ++i)
        if (q->Fields(i)->AsFloat() > 0)
            return true;
    return false;
}

QString Spunta(bool Spuntata) {
    return Spuntata ? QStringLiteral("X") : QString();
}

// The states of the sections whose boxes the frontispiece ticks, and of the debts, from the rows
// they hold now: the sections the general recalculation makes are written without a window, whose
// closing would otherwise store their state, and the recompute ticks the boxes from these states.
// A return without a frontispiece row gets none, and a verified one is left as it is. False when
// the states could not be read or stored (reported).
bool AggiornaStatiQuadri(const QString& CodFisc) {
    if (CodFisc.isEmpty() || IsDichiarazioneVerificata(CodFisc))
        return true;
    QList<int> quadri;
    const auto aggiungi = [&](int IdRes) {
        if (IdRes > 0 && !quadri.contains(IdRes) && EsisteIdRes(IdRes))
            quadri << IdRes;
    };
    for (const TCasellaQuadroCompilato& c : CaselleQuadriCompilati)
        for (const int IdRes : c.IdRes)
            aggiungi(IdRes);
    aggiungi(IdResDebitiFrontespizio);
    return quadri.isEmpty() || AggiornaStatiFrontespizioFatto(quadri, CodFisc);
}

// Whether the return is an integrative one: its boxes are then the user's to tick.
bool Integrativa() {
    return Compilato(frIntegrativa) || Compilato(frIntegrativa8Ter) || Compilato(frIntegrativaFavore);
}

// The mask's boxes as the current return's data tick them; a box they do not name is cleared. Each
// box is written once with its final value, so that one already right leaves the mask unchanged.
void SpuntaCaselleQuadri() {
    const QHash<int, QString> caselle = CaselleDaiQuadri(GetMaskString(frStatoSQ));
    for (const auto& c : MaskFormCorrente->MaskObjList())
        if (CasellaQuadro(c->IdMask()))
            SetMaskString(c->IdMask(), caselle.value(c->IdMask()));
}

// In the general recalculation: the boxes follow the sections, whose states the recalculation
// has just brought up to date; a return printed or sent with boxes that deny the sections it
// holds would be wrong. An integrative return keeps the user's.
void CaselleQuadriRicalcolo() {
    if (GetMaskRicalcolo() && !Integrativa())
        SpuntaCaselleQuadri();
}

// ---- The field handler ----

void ControllaDate() {
    const QDate fine = DataCampo(frDataFine);
    if (!fine.isValid())
        return;
    const QDate inizio = DataCampo(frDataInizio);
    if (inizio.isValid() && fine < inizio)
        Errore(QStringLiteral("Date incompatibili"));
    if (!inizio.isValid())
        Errore(QStringLiteral("Date inizio non inserita"));
}

int Ingresso(int IdMask) {
    switch (IdMask) {
    case frCognome: case frNome: case frFirmaDichiarante: case frVerificata: case frDataVerifica:
        return 1;
    case frDataVariazione:
        SetMaskStringRange(IdMask, InizioDate, FormatoData(Oggi()));
        return 0;
    case frDomicilioDiverso:
        DisplayInfoMask(true, QStringLiteral("Barrare la casella se il domicilio fiscale è diverso dalla residenza "
                                             "anagrafica"));
        return 0;
    case frPrimaDichiarazione:
        DisplayInfoMask(true, QStringLiteral("Barrare la casella nel caso in cui presentate la dichiarazione per la "
                                             "prima volta"));
        return 0;
    case frStatoCivile:
        CaricaElencoCodici(IdMask, ElencoStatoCivile);
        DisplayInfoMask(true, QStringLiteral("Ricordarsi di inserire il codice fiscale del coniuge anche se non "
                                             "fiscalmente a carico nel quadro \"Familiari a carico\""));
        return 0;
    case frDataInizio:
        SetMaskStringRange(IdMask, InizioDate, FineAnnoImposta);
        return 0;
    case frDataFine:
        SetMaskStringRange(IdMask, GetMaskString(frDataInizio), FineAnnoImposta);
        return 0;
    case frDataImpegno:
        SetMaskStringRange(IdMask, QStringLiteral("01/01/2025"), FineAnnoImposta);
        return 0;
    case frFinalita8x1000:
        if (GetMaskString(frScelta8x1000) != u"1")
            return 1;
        CaricaElencoCodici(IdMask, ElencoFinalita8x1000);
        return 0;
    case frNumeroProgressivo:
        // What a new return would get now; the number it keeps is given when it is saved.
        if (IsEditModeInserimento())
            SetMaskInteger(IdMask, EseguiSQLMax(GetNomeTabellaDaIdRes(IdResFrontespizio), QStringLiteral("key3"), {}, 0)
                                           .toInt() +
                                       1);
        return 1;
    default:
        break;
    }
    if (IdMask >= frQuadroVO && IdMask <= frQuadroISA) {
        CaricaElencoCodici(IdMask, ElencoDichiarazioneDaCompilare);
        return 0;
    }
    if (CasellaQuadro(IdMask)) {
        // The boxes follow the sections filled in; only an integrative return may change them.
        if (!Integrativa())
            return 1;
        CaricaElencoCodici(IdMask, ElencoQuadroDaCompilare);
        return 0;
    }
    for (const TElencoCampo& e : ElenchiCampi)
        if (e.IdMask == IdMask)
            CaricaElencoCodici(IdMask, e.Elenco);
    return 0;
}

// A tax code has no blanks and no small letters. One pasted with them, or with small letters
// (only keys typed into the field become capitals), is kept as the intermediaries' table and the
// registry hold it: otherwise the supply would not find the return nor its intermediary.
void NormalizzaIntermediario() {
    const QString Scritto = GetMaskString(frCodFiscIntermediario);
    QString Codice;
    for (const QChar c : Scritto)
        if (!c.isSpace())
            Codice += c.toUpper();
    if (Codice != Scritto)
        SetMaskString(frCodFiscIntermediario, Codice);
}

void Uscita(int IdMask) {
    switch (IdMask) {
    case frStatoCivile: {
        // Whoever is deceased, under guardianship or a minor needs the person who signs for them.
        const QString stato = GetMaskString(frStatoCivile);
        if (!Compilato(frCodFiscFirmatario) && (stato == u"6" || stato == u"7" || stato == u"8"))
            SetMaskString(frStatoCivile, QString());
        break;
    }
    case frDataInizio: case frDataFine:
        ControllaDate();
        break;
    case frCodFiscIntermediario:
        NormalizzaIntermediario();
        ControllaCodiceFiscale(GetMaskString(frCodFiscIntermediario), {}, {}, false);
        break;
    case frScelta8x1000:
        if (GetMaskString(frScelta8x1000) != u"1")
            SetMaskString(frFinalita8x1000, QString());
        break;
    default:
        break;
    }
}

int GestioneCampo(int IdMask, int, TFaseCampo Fase) {
    int risultato = 0;
    if (Fase == fcIngresso)
        risultato = Ingresso(IdMask);
    else if (Fase == fcUscita)
        Uscita(IdMask);
    else if (Fase == fcBottone && IdMask == frCodFiscIntermediario)
        VediTabella(GetNomeTabellaDaIdRes(IdResIntermediari), QStringLiteral("Elenco"), frCodFiscIntermediario, 1, 0);
    // A period with its end date is over; a return corrected in time is no integrative one.
    if (Compilato(frDataFine))
        SetMaskString(frNonTerminata, QString());
    if (Compilato(frCorrettiva))
        SetMaskString(frIntegrativa, QString());
    return risultato;
}

// ---- Save ----

bool FirmeMancanti() {
    return !::FirmeMancanti(GetMaskString(frFirmaDichiarante), GetMaskString(frCodFiscIntermediario),
                            GetMaskString(frFirmaIntermediario))
                .isEmpty();
}

void CompilaFirme() {
    SetMaskString(frFirmaDichiarante, QStringLiteral("X"));
    if (Compilato(frCodFiscIntermediario))
        SetMaskString(frFirmaIntermediario, QStringLiteral("X"));
}

void ControllaFirme() {
    if (FirmeMancanti() && ViewQueryMessaggioRighe({QStringLiteral("Non sono state indicate le firme"),
                                                    QStringLiteral("Vuoi la compilazione automatica delle firme")},
                                                   {}, mtConfirmation, {mbYes, mbNo}, mbYes) == mrYes)
        CompilaFirme();
}

// A return computed without the window (imported, copied, recalculated) is signed as the window's
// save signs it by its default answer: there is no one to ask.
void CalcoloSenzaFinestra() {
    CaselleQuadriRicalcolo();
    if (GetMaskRicalcolo() && FirmeMancanti())
        CompilaFirme();
}

int Rifiuta(const QString& Testo, int IdMask) {
    Errore(Testo);
    SetFocusMaskObj(IdMask);
    return 2;
}

int ControlloSalvataggio() {
    // The field may be saved without being left.
    NormalizzaIntermediario();
    ControllaFirme();
    if (Compilato(frCodFiscFirmatario) && !Compilato(frCodiceCarica))
        return Rifiuta(QStringLiteral("Non è stato indicato il CODICE CARICA"), frCodiceCarica);
    if (Compilato(frFirmaIntermediario) && !Compilato(frCodFiscIntermediario))
        return Rifiuta(QStringLiteral("Non è stato indicato il CODICE FISCALE DELL'INTERMEDIARIO"),
                       frCodFiscIntermediario);
    if (Compilato(frFirmaIntermediario) && !Compilato(frDataImpegno))
        return Rifiuta(QStringLiteral("Non è stata indicata la DATA DELL'IMPEGNO"), frDataImpegno);
    if ((Compilato(frBoxRE) || Compilato(frBoxRF) || Compilato(frBoxRG)) && !Compilato(frQuadroISA))
        Errore(QStringLiteral("Casella \"ISA\" assente in presenza di quadri E-F-G"));
    // A new return is written without a number: it gets one once its row exists, under the lock
    // of the table (DopoSalvataggio), so that two workstations never give out the same one.
    if (IsEditModeInserimento())
        SetMaskString(frNumeroProgressivo, QString());
    return 0;
}

// Gives the return's row the next sequence number when it has none. The highest number is read
// and the row written in one statement while this workstation holds the table's lock, which
// another creation waits for: read outside the lock, two workstations creating a return at the
// same time would both take the same number.
int AssegnaNumeroProgressivo() {
    if (!IsEditModeInserimento() && GetMaskInteger(frNumeroProgressivo) > 0)
        return 0;
    const QString tabella = GetNomeTabellaDaIdRes(IdResFrontespizio);
    // A lock of its own: the table's rows stay writable by the other workstations meanwhile.
    const QString nomeLock = NomeLockNumeroProgressivo(tabella);
    if (!StartLockOperazione(nomeLock, QStringLiteral("Assegnazione del numero progressivo del dichiarante"), true)) {
        ViewMessaggio({QStringLiteral("Numero progressivo del dichiarante non assegnato: la tabella è occupata da "
                                      "un'altra postazione."),
                       QStringLiteral("Il numero verrà assegnato al prossimo salvataggio del frontespizio.")},
                      {}, mtError);
        return 0;
    }
    const auto rilascia = qScopeGuard([&] { EndLockOperazione(nomeLock); });
    EseguiSQL(QStringLiteral("update ") + tabella + QStringLiteral(" set key3 = (select coalesce(max(key3), 0) + 1 from ") +
              tabella + QStringLiteral(") ") +
              SQLWhere(SQLConfrontoStr(QStringLiteral("key1"), 0, PrgConf.CurrDich.CodFiscEsteso) +
                       QStringLiteral(" and coalesce(key3, 0) = 0")));
    return 0;
}

const TDescrittoreQuadro& QuadroFrontespizio() {
    static const TDescrittoreQuadro q = [] {
        TDescrittoreQuadro d;
        d.IdRes = IdResFrontespizio;
        d.Varianti = {{QString(), QStringLiteral("25.3.21"), {}, 10}};
        d.NumeroDispatcher = 100;
        d.Routine.Init = [] {
            AssignIdMaskToAnagrUnica(IdMaskSelettore, {QStringLiteral("cogn_rag_s"), QStringLiteral("nome")},
                                     {frCognome, frNome});
            AddMaskEditButton(frCodFiscIntermediario, VK_F8, 0, QStringLiteral("Tabella Fornitori"));
            SetMaskVisible({frIndicatori, frParametri}, false);
        };
        d.Routine.Setup = [] {
            SetMaskString(frFirmaDichiarante, QStringLiteral("X"));
            SetStatoSezioni({frSezioneServizio}, csCompressa, vsNascosta, tsTitoloVisibile);
        };
        d.Routine.DopoInit = SpuntaCaselleQuadri;
        d.Routine.Calcolo = CalcoloSenzaFinestra;
        d.Routine.GestioneCampo = GestioneCampo;
        d.Routine.ControlloSalvataggio = ControlloSalvataggio;
        d.Routine.DopoSalvataggio = AssegnaNumeroProgressivo;
        return d;
    }();
    return q;
}

} // namespace
} // namespace LocaliQuadroFrontespizio

QHash<int, QString> CaselleDaiQuadri(const QString& StatoSQ) {
    using namespace LocaliQuadroFrontespizio;
    QHash<int, QString> caselle;
    caselle.insert(CasellaQuadroRA.IdMask, Spunta(HaImmobiliIrpef(ttiTerreni)));
    caselle.insert(CasellaQuadroRB.IdMask, Spunta(HaImmobiliIrpef(ttiFabbricati)));
    // A status text too short to hold every section ticks nothing, not even the debts' box.
    const bool statoCompleto = StatoSQ.size() >= 99;
    for (const TCasellaQuadroCompilato& c : CaselleQuadriCompilati)
        caselle.insert(c.IdMask, Spunta(statoCompleto && CasellaConDati(StatoSQ, c.IdRes)));
    caselle.insert(CasellaQuadroDebiti.IdMask, Spunta(statoCompleto && HaDebiti()));
    return caselle;
}

std::optional<QStringList> CaselleQuadriDiscordanti(const QString& CodFisc) {
    // The property and debts boxes are read for the current return, the one being verified.
    if (CodFisc.isEmpty() || CodFisc != PrgConf.CurrDich.CodFiscEsteso)
        return std::nullopt;
    const QString tabella = GetNomeTabellaDaIdRes(IdResFrontespizio);
    if (tabella.isEmpty())
        return std::nullopt;
    std::vector<const TCasellaQuadroCompilato*> caselle{&CasellaQuadroRA, &CasellaQuadroRB};
    for (const TCasellaQuadroCompilato& c : CaselleQuadriCompilati)
        caselle.push_back(&c);
    caselle.push_back(&CasellaQuadroDebiti);
    QStringList colonne;
    for (const char* c : ColonneIntegrativa)
        colonne << QLatin1String(c);
    for (const TCasellaQuadroCompilato* c : caselle)
        colonne << QLatin1String(c->Colonna);
    const TQueryAperta q(EseguiQuery(SQLSelect(colonne) + SQLFrom(tabella) +
                                     SQLWhere(SQLConfrontoStr(QStringLiteral("key1"), 0, CodFisc))));
    if (!q)
        return std::nullopt;
    const auto memorizzata = [&](const QString& Colonna) {
        return q->IsEmpty() ? QString() : q->FieldByName(Colonna)->AsString().trimmed();
    };
    if (!q->IsEmpty())
        q->First();
    for (const char* c : ColonneIntegrativa)
        if (!memorizzata(QLatin1String(c)).isEmpty())
            return QStringList{};
    // A section counts as filled when it holds data, whatever its stored state says: the sections
    // the recalculation makes are written without their state.
    QString stato(LunghezzaStatoQuadri, u'V');
    for (const TCasellaQuadroCompilato& c : CaselleQuadriCompilati)
        for (const int idRes : c.IdRes)
            if (idRes > 0 && EsisteIdRes(idRes)) {
                std::optional<bool> dati;
                if (QuadroCalcolatoFrontespizio(idRes))
                    dati = QuadroConDati(CodFisc, idRes);
                else if (const std::optional<int> righe = RigheDichiarante(CodFisc, idRes))
                    dati = *righe > 0;
                if (!dati)
                    return std::nullopt;
                if (*dati)
                    stato[idRes - 1] = u'C';
            }
    const QHash<int, QString> attese = CaselleDaiQuadri(stato);
    QStringList discordanti;
    for (const TCasellaQuadroCompilato* c : caselle)
        if (memorizzata(QLatin1String(c->Colonna)).isEmpty() != attese.value(c->IdMask).isEmpty())
            discordanti << QString::fromUtf8(c->Quadro);
    return discordanti;
}

bool ApriMascheraFrontespizio() {
    using namespace LocaliQuadroFrontespizio;
    return ApriQuadro(QuadroFrontespizio());
}

bool RicalcolaMascheraFrontespizio() {
    using namespace LocaliQuadroFrontespizio;
    return AggiornaStatiQuadri(PrgConf.CurrDich.CodFiscEsteso) && RicalcolaQuadro(QuadroFrontespizio());
}
