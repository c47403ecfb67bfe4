/*
 * Keeps one active intermediary in memory and provides the mask, the pick list and the checks that
 * work on the intermediaries' table. Reads of the table go through LeggiIntermediari, which tells
 * an unreadable table (nullptr) from an empty one. The pick list and the first-row choice both end
 * in CaricaIntermediarioAttivo, which fills the shared record and then redraws the main window's
 * title from it. The mask works apart from that record: its events reach IntermediarioHandleEvent,
 * which hands the field events on to GestioneCampiIntermediario.
 */
#include "telematic/LibIntermediari.h"

#include "database/definizioni/LibResUtils.h"
#include "database/sessione/LibDB.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibCodiceFiscale.h"
#include "framework/LibUtilsMessaggi.h"
#include "masks/LibMaskCtrls.h"
#include "masks/LibMaskForm.h"
#include "masks/LibMaskFormCampi.h"
#include "shell/LibMainForm.h"
#include "shell/LibServiziEsterni.h"
#include "taxpayers/LibLookupMaschere.h"

namespace {

const QString TabellaComuni = QStringLiteral("tbgen_cfdati15");
const QString Elenco = QStringLiteral("Elenco");
constexpr int ImmaginePulsante = 0;
// Each CAP field must be followed by its municipality and province at the next two ids, as 107 is
// by 108 and 109: GestioneCampiIntermediario reaches them by adding 1 and 2.
constexpr int CampiCap[] = {ciCap, ciCapSedeLegale, ciCapCaf};

// Field 115's lists: model "730", model "77O", then every other model code ("").
constexpr TTipoFornitore TabellaTipiFornitore[] = {
    {"730", "01", "Soggetti che inviano le proprie dichiarazione"},
    {"730", "02", "Soggetti che inviano i propri dati usando il canale Entratel"},
    {"730", "03", "C.A.F. dipendenti e pensionati"},
    {"730", "05", "C.A.F. imprese"},
    {"730", "06", "Amministrazione dello Stato"},
    {"730", "09", "Società ed enti di cui all'art.3, comma 2 DPR 322/98 (se tale società appartiene ad un gruppo "
                  "può trasmettere la propria dichiarazione e quelle del gruppo)"},
    {"730", "10", "Altri intermediari di cui all'art.3, comma 3 DPR 322/98"},
    {"730", "10", "Società degli ordini di cui all'art.3 Decr. Dir 18/2/99"},
    {"730", "10", "Soggetto che trasmette le dichiarazioni per le quali l'impegno è stato assunto da un "
                  "professionista deceduto"},
    {"77O", "01", "Soggetti che inviano le proprie dichiarazioni"},
    {"77O", "06", "Amministrazione dello Stato"},
    {"77O", "07", "Ente Poste"},
    {"77O", "08", "Banche convenzionate"},
    {"77O", "10", "C.A.F. dipendenti e pensionati"},
    {"77O", "10", "C.A.F. imprese"},
    {"77O", "10", "Società ed enti di cui all'art.3, comma 2 del DPR 322/98(se tale società appartiene ad un "
                  "gruppo può trasmettere la propria dichiarazione e quelle del gruppo)"},
    {"77O", "10", "Altri intermediari di cui all'art.3, comma 3 lett a),b),c) ed e) del DPR 322/98 "},
    {"77O", "10", "Società degli ordini di cui all'art.3 Decr. Dir 18/2/99"},
    {"77O", "10", "Soggetto che trasmette le dichiarazioni per le quali l'impegno è stato assunto da un "
                  "professionista deceduto"},
    {"", "01", "Soggetti che inviano le proprie dichiarazioni"},
    {"", "10", "C.A.F. dipendenti e pensionati"},
    {"", "10", "C.A.F. imprese"},
    {"", "10", "Società ed enti di cui all'art.3, comma 2 del DPR 322/98(se tale società appartiene ad un "
               "gruppo può trasmettere la propria dichiarazione e quelle del gruppo)"},
    {"", "10", "Altri intermediari di cui all'art.3, comma 3 lett a),b),c) ed e) del DPR 322/98 "},
    {"", "10", "Società degli ordini di cui all'art.3 Decr. Dir 18/2/99"},
    {"", "10", "Soggetto che trasmette le dichiarazioni per le quali l'impegno è stato assunto da un "
               "professionista deceduto"},
};

// The one record behind every accessor, built at first use. IntermediarioAttivo hands out a
// reference to it, so a reference kept by a caller changes when another intermediary is loaded or
// the record is cleared.
TIntermediarioAttivo& Attivo() {
    static TIntermediarioAttivo a;
    return a;
}

QString TabellaIntermediari() {
    return GetNomeTabellaDaIdRes(IdResIntermediari, 0);
}

void NessunIntermediario() {
    ViewMessaggio({QStringLiteral("Nessun Intermediario trovato!!!")}, QStringLiteral("Attenzione"), mtError);
}

void AggiornaCaption() {
    if (MainForm)
        MainForm->setWindowTitle(CaptionIntermediarioAttivo());
}

// The intermediaries' rows, key first; nullptr when the table cannot be read.
TUniQuery* LeggiIntermediari(const QString& Key) {
    // An empty name counts as a table that cannot be read, so no statement is built without a
    // table.
    const QString tabella = TabellaIntermediari();
    if (tabella.isEmpty())
        return nullptr;
    QString sql = QStringLiteral("select * ") + SQLFrom(tabella);
    // An empty Key adds no condition and yields the whole table, so a caller looking for one
    // precise row must rule out the empty key first.
    if (!Key.isEmpty())
        sql += SQLWhere(SQLConfrontoStr(QStringLiteral("key1"), 0, Key));
    return EseguiQuery(sql + SQLOrderBy({QStringLiteral("key1")}), false, {}, false);
}

// Trimmed, so that a key made only of blanks becomes empty and Presente() does not take it for an
// intermediary.
QString Testo(TDataSet* d, const char* Campo) {
    return TestoValore(GetValoreCampo(d, QString::fromLatin1(Campo), QString())).trimmed();
}

} // namespace

QList<TTipoFornitore> TipiFornitore(const QString& Sigla) {
    // Only these two codes have lists of their own, and "77O" ends with the letter O, not a zero.
    // Any other code, say "750", is matched against the empty code and gets the seven general
    // rows. The supplier code does not identify a row: "10" comes back with several descriptions.
    const bool propria = Sigla == QLatin1String("730") || Sigla == QLatin1String("77O");
    QList<TTipoFornitore> l;
    for (const TTipoFornitore& t : TabellaTipiFornitore)
        if (QLatin1String(t.Sigla) == (propria ? Sigla : QString()))
            l << t;
    return l;
}

const TIntermediarioAttivo& IntermediarioAttivo() {
    return Attivo();
}

void AzzeraIntermediarioAttivo() {
    Attivo() = {};
}

QString CaptionIntermediarioAttivo() {
    const TIntermediarioAttivo& a = Attivo();
    if (!a.Presente())
        return PrgConf.AppInfo.Titolo;
    // A company has no first name: no blank is left for it.
    const QString nominativo = a.Nome.isEmpty() ? a.Cognome : a.Cognome + u' ' + a.Nome;
    return PrgConf.AppInfo.Titolo + QStringLiteral(" - intermediario attivo: ") + nominativo +
           QStringLiteral(" - Tipo:") + a.TipoUtente;
}

bool CaricaIntermediarioAttivo(const QString& Key) {
    // Cleared before the read, so a failed load leaves no intermediary active rather than the
    // previous one.
    Attivo() = {};
    const TQueryAperta q(LeggiIntermediari(Key));
    if (!q || q->IsEmpty())
        return false;
    // With an empty Key the rows come ordered by key1, so this is the lowest key.
    q->First();
    Attivo() = {Testo(q, "key1"), Testo(q, "cognome"), Testo(q, "nome"), Testo(q, "tipo_utent")};
    AggiornaCaption();
    return true;
}

std::optional<bool> EsisteIntermediario(const QString& Key) {
    // Answered here because LeggiIntermediari takes an empty key for the whole table, and any row
    // in it would then pass for a match.
    if (Key.isEmpty())
        return false;
    const TQueryAperta q(LeggiIntermediari(Key));
    if (!q)
        return std::nullopt;
    return !q->IsEmpty();
}

void SelezionaIntermediario() {
    bool righe = false;
    {
        // The block ends the life of this probing query before the mask or the grid opens.
        const TQueryAperta q(LeggiIntermediari({}));
        righe = q && !q->IsEmpty();
    }
    if (!righe) {
        // Nothing to choose from: the mask, so that one can be entered.
        NessunIntermediario();
        ApriMascheraIntermediario();
        return;
    }
    TGrigliaSelezione g;
    g.SQL = QStringLiteral("select key1, cognome, nome, tipo_utent from ") + TabellaIntermediari() +
            QStringLiteral(" order by key1");
    g.Caption = QStringLiteral("Elenco Intermediari");
    g.CampoChiave = QStringLiteral("key1");
    g.IdResDidascalie = IdResIntermediari;
    QString scelta;
    // Closing the list without a choice stops the test before the load, so the active intermediary
    // stays. The message appears only when the chosen row can no longer be loaded, and by then
    // none is active.
    if (ServiziEsterni().ViewDBGridFormBySQLDefWidth(g, scelta) && !scelta.isEmpty() &&
        !CaricaIntermediarioAttivo(scelta))
        NessunIntermediario();
}

void SelezionaPrimoIntermediario() {
    const TQueryAperta q(LeggiIntermediari({}));
    if (q && !q->IsEmpty()) {
        q->First();
        // Loaded by key in a second read, so that record and title are set in one place. Calling
        // it directly with an empty key would clear the active intermediary when the table has no
        // rows; here that case changes nothing.
        CaricaIntermediarioAttivo(Testo(q, "key1"));
    }
}

bool ApriMascheraIntermediario() {
    return CreateMaskForm(IdResIntermediari, {}, VersioneMascheraIntermediario, IntermediarioHandleEvent, {});
}

void AggiungiBottoniElenco() {
    for (const int IdMask : CampiCap)
        AddMaskEditButton(IdMask, VK_F8, ImmaginePulsante, Elenco);
}

void GestioneCampiIntermediario(int IdMask, qint32, int Tipo) {
    const bool cap = std::find(std::begin(CampiCap), std::end(CampiCap), IdMask) != std::end(CampiCap);
    switch (Tipo) {
    case 0:
        if (IdMask == ciTipoUtente) {
            // The list is rebuilt each time the field is entered; without clearing it first the
            // items would pile up.
            ClearMaskItemsComboBox(ciTipoUtente);
            for (const TTipoFornitore& t : TipiFornitore(PrgConf.AppInfo.Sigla))
                AddMaskItemComboBox(ciTipoUtente, QString::fromUtf8(t.Codice), QString::fromUtf8(t.Descrizione));
        }
        return;
    case 1:
        // Leaving field 111, for example, checks it together with 112 and 113.
        if (cap)
            ControllaCapComune(IdMask, IdMask + 1, IdMask + 2, false);
        return;
    case 3:
        if (cap)
            VediTabellaNomeCampo(TabellaComuni, Elenco, IdMask, QStringLiteral("cap"), 0);
        return;
    default:
        return;
    }
}

qint32 IntermediarioHandleEvent(quint32 Msg, qint32 wParam, qint32 lParam, THandleEventParams&) {
    switch (Msg) {
    case MSG_INIT_MASK_FORM:
        AggiungiBottoniElenco();
        break;
    case MSG_ON_ENTER:
    case MSG_ON_EXIT:
    case MSG_ON_KEY_DOWN:
    case MSG_ON_CLICK_EDIT_BUTTON:
        // The subtraction gives the kinds 0 to 3, so the four messages must keep consecutive
        // values in the order of these cases. wParam carries the field's id.
        GestioneCampiIntermediario(wParam, lParam, int(Msg - MSG_ON_ENTER));
        break;
    case MSG_ON_EXIT_EDIT_EXTERNAL:
        // The outcome is only shown: the control modules refuse a wrong code later.
        ControllaCodiceFiscale(GetMaskString(ciCodiceFiscale), {}, {}, false);
        break;
    default:
        break;
    }
    return 0;
}
