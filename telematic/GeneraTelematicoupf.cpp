/*
 * Writes one tax return at a time by walking a fixed table of steps, each tied to section codes,
 * an action and an optional condition. A step applies a named map to a section's table, calls a
 * function registered by name, or writes or packs records on the current writer. That writer and
 * the functions must therefore be set before a return is generated. The outcome is 0 for a return
 * written, 1 for one left out and -1 when there is no usable writer or the whole supply has to
 * stop.
 */
#include "telematic/GeneraTelematicoupf.h"

#include "database/definizioni/LibResUtils.h"
#include "database/sessione/LibDB.h"
#include "database/sessione/LibDBNomiCampi.h"
#include "framework/LibGlobals.h"
#include "framework/LibUtilsMessaggi.h"
#include "taxpayers/LibDatiDichiarante.h"
#include "taxpayers/LibStatoCompilazione.h"
#include "telematic/LibPdfDaTelematico.h"

#include <QHash>
#include <QSet>

namespace {

using P = TPassoTelematico;

// Valore is what the condition asks about, a table number or a flag number, and need not match
// IdRes: the RN debts step reads table 19 when table 20 has no rows.
P Mappa(int Ordine, const char* Codice, const char* Mappa, int IdRes, bool OgniRiga,
        TCondizionePasso Condizione = cpSempre, int Valore = 0) {
    return {Ordine, Codice, apMappa, Mappa, IdRes, OgniRiga, "", Condizione, Valore};
}
// IdRes stays 0 because the registered function receives only the writer and finds its own data.
P Slot(int Ordine, const char* Codice, const char* Scrittore, TCondizionePasso Condizione = cpSempre,
       int Valore = 0) {
    return {Ordine, Codice, apScrittore, "", 0, false, Scrittore, Condizione, Valore};
}

// Steps run in array order; Ordine is not used to sort them here. Several steps may share a code,
// and each is tested on its own. The paired RN steps exclude each other: with 0 rows in table 20
// the map reads table 19, with 1 or more it reads table 20. The packing step has no code, so it
// does not depend on the selected sections, and a step placed below it, as AC is, runs once the
// packing is done.
const P Passi[] = {
    {1, "FR#|SC#|SC2#", apRecordB},
    Mappa(2, "RA#", "ZOV-2025-fa", 72, true),
    Slot(2, "RA#", "ScriviQuadroRA"),
    Slot(3, "RB#", "ScriviQuadroRB"),
    Mappa(4, "RP#", "ZOV-2025-rp", 11, true),
    Slot(4, "RP#", "ScriviSpeseRP"),
    Slot(4, "RP#", "ScriviTotaliRPDaRN"),
    Slot(4, "RP#", "ScriviSezioneIIIRP"),
    Slot(4, "RP#", "ScriviSezioneIVRP"),
    Slot(4, "RP#", "ScriviQuadroLC"),
    Mappa(5, "RN#", "ZOV-2025-rN", 19, false),
    Mappa(5, "RN#", "ZOV-2025-rN-debiti", 20, false, cpTabellaConRighe, 20),
    Mappa(5, "RN#", "ZOV-2025-rN-debiti", 19, false, cpTabellaSenzaRighe, 20),
    // The advances too come from the saved RN when no advance-payment record was made: they are
    // the ones Debiti hands to the F24, and the form declares what is paid.
    Mappa(5, "RN#", "ZOV-2025-rN-acconti", 20, false, cpTabellaConRighe, 20),
    Mappa(5, "RN#", "ZOV-2025-rN-acconti", 19, false, cpTabellaSenzaRighe, 20),
    Mappa(6, "RV#", "ZOV-2025-RV", 17, false),
    Mappa(7, "RC#", "ZOV-2025-rc", 7, true),
    Slot(7, "RC#", "ScriviTotaleRC"),
    Mappa(7, "RC#", "ZOV-2025-CR", 42, true),
    Mappa(8, "RX#", "ZOV-2025-rX", 36, true),
    Mappa(9, "RE#", "ZOV-2025-re", 14, false),
    Slot(10, "RH#", "ScriviSezioneRH1"),
    Slot(10, "RH#", "ScriviSezioneRH5"),
    Mappa(10, "RH#", "ZOV-2025-RH3", 26, false),
    Mappa(11, "RL#", "ZOV-2025-rL", 15, true),
    Slot(11, "RL#", "ScriviTotaliRL"),
    Mappa(12, "RT#", "ZOV-2025-rT", 73, true),
    Slot(13, "RR#", "ScriviRigheRR"),
    Mappa(13, "RR#", "ZOV-2025-rr2", 33, true),
    Slot(13, "RR#", "ScriviTotaliRR"),
    Mappa(13, "RR#", "ZOV-2025-rr3", 33, false, cpTabellaConRighe, 33),
    Mappa(14, "RF#", "ZOV-2025-rf", 27, true),
    Mappa(15, "LM#", "ZOV-2025-lm", 9, true),
    Mappa(16, "NR#", "ZOV-2025-nr", 39, true),
    Slot(16, "NR#", "ScriviRigoNR28"),
    Mappa(17, "RG#", "ZOV-2025-rg", 32, true),
    Mappa(18, "RD#", "ZOV-2025-rd", 30, false),
    Mappa(19, "RQ#", "ZOV-2025-rq", 23, false),
    Mappa(20, "RM#", "ZOV-2025-rm", 16, true),
    Slot(20, "RM#", "ScriviTotaliRM"),
    Mappa(21, "RS#", "ZOV-2025-rs", 34, true),
    Slot(21, "RS#", "ScriviQuadroRS"),
    Mappa(22, "TR#", "ZOV-2025-tr", 38, true),
    Mappa(23, "CE#", "ZOV-2025-ce", 10, true),
    Slot(24, "DI#", "ScriviQuadroDI"),
    Mappa(25, "FC#", "ZOV-2025-fc", 83, true),
    Mappa(26, "RW#", "ZOV-2025-RW", 92, true, cpFlagFrontespizio, ffRW),
    Slot(26, "RW#", "ScriviQuadroRW", cpFlagFrontespizio, ffRW),
    Slot(27, "IV#", "ScriviQuadroVO", cpFlagFrontespizio, ffVO),
    Slot(28, "RU#", "ScriviQuadroRU", cpTabellaConRighe, 89),
    Mappa(29, "CP#", "ZOV-2025-cp", 48, true),
    {30, "", apImpacchetta},
    Slot(31, "AC#", "ScriviQuadroAC", cpFlagFrontespizio, ffAC),
};

// Not owned: this code only stores the pointer and never frees the writer, so whoever sets it must
// reset it before the writer goes away.
MakeZOV_2025* Corrente = nullptr;

// Built on the first call, so a registration made during static initialisation of another source
// file still finds the table ready.
QHash<QString, TScrittoreElementi>& Scrittori() {
    static QHash<QString, TScrittoreElementi> s;
    return s;
}

// One selected code is enough: "FR#|SC#|SC2#" is split into three codes and the search stops at
// the first one the writer accepts. An empty list counts as selected.
bool Selezionato(const MakeZOV_2025& w, const char* Codici) {
    if (!*Codici)
        return true;
    for (const QString& c : QString::fromLatin1(Codici).split(u'|'))
        if (w.ElaboroQuadro(c))
            return true;
    return false;
}

// The table rows the step's condition asks about, counted once per return with the writer's reads
// ahead, else (a table the writer cannot read) by a count.
class TConteggi {
public:
    // Make a new one for each return: the counts kept here belong to the return being written.
    explicit TConteggi(MakeZOV_2025& w) : FScrittore(w) {}
    int Righe(int IdRes) {
        auto it = FRighe.constFind(IdRes);
        if (it == FRighe.cend()) {
            // Only a negative count falls back to the database; 0 is a real answer and is kept
            // like the others. Once stored, a count does not follow rows that a later step adds or
            // removes.
            int n = FScrittore.ContaRighe(GetNomeTabellaDaIdRes(IdRes, 0));
            it = FRighe.insert(IdRes, n >= 0 ? n : QuantiElementi(IdRes));
        }
        return *it;
    }
    // Flag is a bit number, not a mask: with FlagBarrati at 5 (binary 101), flags 0 and 2 give
    // true and flag 1 gives false.
    bool Barrato(int Flag) const { return (FScrittore.FlagBarrati >> Flag) & 1u; }

private:
    MakeZOV_2025& FScrittore;
    QHash<int, int> FRighe;
};

// The condition decides how Valore is read: as a flag number for cpFlagFrontespizio, as a table
// number for the two row conditions.
bool CondizioneVera(const P& p, TConteggi& Conteggi) {
    switch (p.Condizione) {
    case cpSempre:
        return true;
    case cpFlagFrontespizio:
        return Conteggi.Barrato(p.Valore);
    case cpTabellaConRighe:
        return Conteggi.Righe(p.Valore) > 0;
    case cpTabellaSenzaRighe:
        return Conteggi.Righe(p.Valore) == 0;
    }
    // Reached only by a condition not handled above, whose step is then skipped.
    return false;
}

void EseguiPasso(MakeZOV_2025& w, const P& p) {
    switch (p.Azione) {
    case apRecordB:
        w.ScrivoRecordB();
        break;
    case apMappa: {
        const QString Tabella = GetNomeTabellaDaIdRes(p.IdRes, 0);
        // A section whose table has no name is skipped without stopping the return.
        if (Tabella.isEmpty())
            break;
        if (p.OgniRiga)
            w.Crea_DettaglioOgniRiga(QLatin1String(p.Mappa), Tabella);
        else
            w.Crea_Dettaglio(QLatin1String(p.Mappa), Tabella, QStringLiteral("1"), 0);
        break;
    }
    case apScrittore:
        // A name that was never registered and one registered with an empty function are both
        // passed over, and the remaining steps still run.
        if (const auto it = Scrittori().constFind(QLatin1String(p.Scrittore)); it != Scrittori().cend() && *it)
            (*it)(w);
        break;
    case apImpacchetta:
        // The type must be set before ScrivoGenerico, which receives no argument to tell it which
        // record to write.
        w.Tipo_Record = QStringLiteral("C");
        w.ScrivoGenerico();
        break;
    }
}

} // namespace

// The span refers to a static array, so it stays valid for the whole program.
std::span<const TPassoTelematico> GeneraTelematicoupfPassi() {
    return Passi;
}

// Registering a name again replaces its earlier function.
void RegistraScrittoreElementi(const QString& Nome, TScrittoreElementi Scrittore) {
    Scrittori().insert(Nome, std::move(Scrittore));
}

// From here on the steps made by Slot do nothing until functions are registered again.
void AzzeraScrittoriElementi() {
    Scrittori().clear();
}

MakeZOV_2025* ScrittoreCorrente() {
    return Corrente;
}

// Passing nullptr detaches the writer; generating a return then gives -1.
void ImpostaScrittoreCorrente(MakeZOV_2025* Scrittore) {
    Corrente = Scrittore;
}

// Counts the rows of the current return, taken from PrgConf and not from a parameter. No table
// name, no current return and a failed query all give 0, the same as an empty table.
int QuantiElementi(int IdRes) {
    const QString Tabella = GetNomeTabellaDaIdRes(IdRes, 0);
    if (Tabella.isEmpty() || PrgConf.CurrDich.CodFiscEsteso.isEmpty())
        return 0;
    TQueryAperta Q(EseguiQuery(SQLSelect({QStringLiteral("count(*)")}) + SQLFrom(Tabella) +
                               SQLWhere(SQLConfrontoStr(CampoKey1, 0, PrgConf.CurrDich.CodFiscEsteso))));
    if (!Q || Q->IsEmpty())
        return 0;
    Q->First();
    return Q->Fields(0)->AsInteger();
}

namespace {

// The steps of the RW-only supply: record B, the sections RW and RX, the packing.
bool PassoSoloRW(const P& p) {
    // The whole code list is compared, so a step listing "RW#" among several codes would not be
    // taken.
    if (p.Azione == apRecordB || p.Azione == apImpacchetta)
        return true;
    const QLatin1String Codici(p.Codici);
    return Codici == QLatin1String("RW#") || Codici == QLatin1String("RX#");
}

// One return through the steps (all of them, or the RW-only ones); reported under Routine.
int GeneraDichiarazione(const QString& Key, const QString& Routine, bool SoloRW) {
    MakeZOV_2025* w = Corrente;
    // Checked before the wait window opens and before the writer is touched, so this exit has
    // nothing to undo.
    if (!w || w->Fallita())
        return -1;
    // The return's rows, its records and its files all go by its own key.
    const QString Chiave = PrgConf.CurrDich.CodFiscEsteso.isEmpty() ? Key : PrgConf.CurrDich.CodFiscEsteso;
    // The run's one wait window: the return's text in the window that is open, else in one of its
    // own, closed when the return is written.
    const QString Testo = QStringLiteral("elaborazione dati: ") + PrgConf.AppInfo.Titolo;
    // Must be read before the window is opened below, otherwise a window opened here would look
    // like someone else's and stay open.
    const bool AttesaPropria = !FormAttesa();
    if (AttesaPropria)
        MostraFormAttesa(Testo);
    else
        AggiornaTestoFormAttesa(Testo);
    // The destructor closes the window on every way out, including the returns inside the
    // handlers. A window that was already open is left to its opener.
    struct TChiudiAttesa {
        bool Chiudi;
        ~TChiudiAttesa() {
            if (Chiudi)
                ChiudiFormAttesa();
        }
    } ChiudiAttesa{AttesaPropria};
    try {
        w->IniziaDichiarazione(Chiave);
        if (w->Target() == STAMPA)
            EliminaFilediComodo(Chiave);
        // Must precede the loop: the flag conditions read these bits through Conteggi.
        w->FlagBarrati = w->FlagFrontespizio();
        TConteggi Conteggi(*w);
        for (const P& p : Passi) {
            if (SoloRW && !PassoSoloRW(p))
                continue;
            // Record B of the RW-only supply is that of the FR code alone, with its five
            // section flags left at zero.
            if (SoloRW && p.Azione == apRecordB) {
                // The ordinary test of this step would also accept SC# or SC2#; here, without FR#,
                // no record B is written.
                if (w->ElaboroQuadro(QStringLiteral("FR#"))) {
                    w->SoloRW = true;
                    // Clears SoloRW even when writing record B throws, so the mode cannot leak
                    // into the next return written with the same writer.
                    struct TRipristina {
                        MakeZOV_2025* w;
                        ~TRipristina() { w->SoloRW = false; }
                    } Ripristina{w};
                    EseguiPasso(*w, p);
                }
                // Keeps record B from reaching the ordinary test below and being written a second
                // time.
                continue;
            }
            // The selection is tested first, so tables asked about only by unselected sections are
            // not counted.
            if (Selezionato(*w, p.Codici) && CondizioneVera(p, Conteggi))
                EseguiPasso(*w, p);
        }
        w->ConcludiDichiarazione();
    } catch (const EValoreTelematico& e) {
        // A bad value costs only this return: it is discarded and 1 is returned, which keeps it
        // distinct from the -1 of a supply that must stop.
        w->ScartaDichiarazione(e.Message());
        // A supply's run lists every return it leaves out, with its cause, once at its end; the
        // model print is no supply and says so in its own words.
        if (w->Target() == STAMPA)
            ViewMessaggio({QStringLiteral("Stampa del modello non eseguita per la dichiarazione ") + Chiave + u':',
                           e.Message()},
                          QStringLiteral("Attenzione"), mtError);
        return 1;
    } catch (const EFornituraTelematica& e) {
        // Here the fault concerns the whole supply, so the message is shown for both targets and
        // only its opening words change.
        const QString Esito = w->Target() == STAMPA
                                  ? QStringLiteral("Stampa del modello interrotta")
                                  : QStringLiteral("Generazione del file telematico interrotta");
        ViewMessaggio(
            {Esito + QStringLiteral(" (dichiarazione ") + Chiave + QStringLiteral("):"), e.Message()},
            QStringLiteral("Errore"), mtError);
        return -1;
    } catch (...) {
        // Any other exception is also charged to this return alone, with the routine's name and
        // the key added to the report.
        w->ScartaDichiarazione(GetMessaggioEccezione());
        SegnalaEccezioneParametri(Routine, {Chiave});
        return 1;
    }
    // Only a return that was concluded gets here; unprintable characters raise a warning and the
    // result is still 0.
    if (!w->NonStampabili().isEmpty())
        ViewMessaggio(
            QStringList{QStringLiteral("Dichiarazione ") + Chiave +
                        QStringLiteral(": caratteri non stampabili nel modello, stampati come \"?\":")} +
                w->NonStampabili(),
            QStringLiteral("Attenzione"), mtWarning);
    return 0;
}

} // namespace

// Checked and DocuWare have no effect on the result.
int GeneraTelematicoupf(const QString& Key, bool Checked, bool DocuWare) {
    Q_UNUSED(Checked);
    Q_UNUSED(DocuWare);
    return GeneraDichiarazione(Key, QStringLiteral("GeneraTelematicoupf"), false);
}

// Takes the same path as the full generation, but the steps are filtered by PassoSoloRW; the RW
// steps still need their frontispiece flag.
int GeneraTelematicoupf_solo_rw(const QString& Key, bool Checked, bool DocuWare) {
    Q_UNUSED(Checked);
    Q_UNUSED(DocuWare);
    return GeneraDichiarazione(Key, QStringLiteral("GeneraTelematicoupf_solo_rw"), true);
}
