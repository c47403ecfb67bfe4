/*
 * Spreads available losses over the incomes of the other sections and warns when a share exceeds
 * the loss or the income behind it. Three row tables name the mask fields by id, and reading,
 * computing and locking all walk them. Ripresa collects incomes and losses from the other sections
 * into Stato.Redditi and fields 119 and 120. Calcolo then copies the mask into a TValoriPerdite,
 * lets CalcolaPerdite work on that copy, and writes back what changed. After a save or a deletion,
 * RicalcolaQuadriDaPerdite recomputes the sections that take the shares.
 */
#include "sections/QuadroPerdite.h"

#include "sections/QuadroLM.h"

#include "database/definizioni/LibResUtils.h"
#include "framework/LibGlobals.h"
#include "framework/LibUtils.h"
#include "framework/LibUtilsMessaggi.h"
#include "masks/LibMaskCtrls.h"
#include "masks/LibMaskFormCampi.h"
#include "sections/LibModuloQuadro.h"
#include "sections/QuadroLM.h"
#include "sections/QuadroRD.h"
#include "sections/QuadroRE.h"
#include "sections/QuadroRF.h"
#include "sections/QuadroRG.h"
#include "sections/QuadroRH.h"
#include "taxpayers/LibDatiDichiarante.h"
#include "taxpayers/LibUtilsAnagrafica.h"

#include <cmath>
#include <functional>

namespace LocaliQuadroPerdite {
namespace {

QList<TRigaPerdite> Blocco(int Disponibile, int Ulteriore, int Flag, int RF, int LM, int RG, int RH, int RD,
                           int RE, int Residuo) {
    QList<TRigaPerdite> righe;
    for (int r = 0; r < 7; ++r) {
        // Row r uses each column's first id plus r, so the ids of a column must be consecutive. A
        // first id of 0 means that the block lacks the column, and it has to stay 0 instead of
        // becoming r. In block 1 the last row (r = 6) has its available losses at 120 plus the
        // further field 1118, and its residual at 155.
        const auto campo = [r](int Primo) { return Primo ? Primo + r : 0; };
        righe << TRigaPerdite{campo(Disponibile), r == 6 ? Ulteriore : 0,
                              campo(Flag),        campo(RF),
                              campo(LM),          campo(RG),
                              campo(RH),          campo(RD),
                              campo(RE),          campo(Residuo)};
    }
    return righe;
}

double Disponibile(const TRigaPerdite& Riga, const TValoriPerdite& V) {
    return V[Riga.Disponibile] + (Riga.Ulteriore ? V[Riga.Ulteriore] : 0.0);
}

// Leaves out the columns whose id is 0, so callers can treat each returned id as a real field. The
// first professional row gives 1106, 109 and 106.
QList<int> Quote(const TRigaPerdite& Riga) {
    QList<int> q;
    for (const int c : {Riga.RF, Riga.LM, Riga.RG, Riga.RH, Riga.RD, Riga.RE})
        if (c)
            q << c;
    return q;
}

// The shares and the residual: what a row without available losses clears.
QList<int> QuoteEResiduo(const TRigaPerdite& Riga) {
    QList<int> q = Quote(Riga);
    q << Riga.Residuo;
    return q;
}

// The pointer to member lets one loop total whichever share column is asked for. Rows with id 0 in
// that column are skipped, so a block without the column totals 0.
double SommaColonna(const QList<TRigaPerdite>& Righe, int TRigaPerdite::*Colonna, const TValoriPerdite& V) {
    double s = 0;
    for (const TRigaPerdite& r : Righe)
        if (r.*Colonna)
            s += V[r.*Colonna];
    return s;
}

// An amount as the warnings write it: the shortest decimal form, comma as separator.
QString Importo(double Valore) {
    return FloatToStr(Valore);
}

const QString TestoReddito =
    QStringLiteral("Quota delle perdite indicate da utilizzare, superiore al reddito del quadro ");

} // namespace
} // namespace LocaliQuadroPerdite

const QList<TRigaPerdite>& RighePerditeProfessionali() {
    // The members follow the order that Blocco fills. Here only LM, RH and RE can take a share:
    // the first row has its available losses at 103, the shares at 1106, 109 and 106, and the
    // residual at 112.
    static const QList<TRigaPerdite> righe = {{103, 0, 0, 0, 1106, 0, 109, 0, 106, 112},
                                              {1102, 0, 0, 0, 1107, 0, 110, 0, 107, 113}};
    return righe;
}

const QList<TRigaPerdite>& RighePerditeBlocco1() {
    using namespace LocaliQuadroPerdite;
    // The last two rows have their available losses at 119 and 120, the fields that Ripresa fills
    // from RH and RF. This block has neither flags nor an RE column.
    static const QList<TRigaPerdite> righe = Blocco(114, 1118, 0, 121, 1142, 128, 135, 142, 0, 149);
    return righe;
}

const QList<TRigaPerdite>& RighePerditeBlocco2() {
    using namespace LocaliQuadroPerdite;
    // The only rows with a flag, at 3107 to 3113, which decides whether RE or the business
    // sections may take the row's losses. The available losses of the last two rows, 3119 and
    // 3120, are written by CalcolaPerdite from the LM loss.
    static const QList<TRigaPerdite> righe =
        Blocco(3114, 31118, 3107, 3121, 31142, 3128, 3135, 3142, 32142, 3149);
    return righe;
}

QStringList CalcolaPerdite(TValoriPerdite& V, const TRedditiPerdite& Redditi) {
    using namespace LocaliQuadroPerdite;
    // A NaN would fail the "<= 0" tests below, so its row would not be cleared, and it would then
    // spread into the residual and the column totals.
    for (auto i = V.Importi.begin(); i != V.Importi.end(); ++i)
        if (!std::isfinite(i.value()))
            i.value() = 0;
    const TRigaPerdite& professionale1 = RighePerditeProfessionali().first();
    // Setup hides the fields of this row, so shares left here without available losses could not
    // be removed by hand. The second professional row is not cleared: its shares stay and show up
    // as a negative residual with a warning.
    if (V[professionale1.Disponibile] <= 0)
        for (const int c : QuoteEResiduo(professionale1))
            V.Importi[c] = 0;
    for (const auto* blocco : {&RighePerditeBlocco1(), &RighePerditeBlocco2()})
        for (const TRigaPerdite& r : *blocco)
            if (Disponibile(r, V) <= 0)
                for (const int c : QuoteEResiduo(r))
                    V.Importi[c] = 0;

    const bool flagLM = !Redditi.FlagLM.trimmed().isEmpty();
    // The whole LM loss goes to one of two rows: a loss of 800 gives 3120 = 800 and 3119 = 0 with
    // the flag set, and the reverse with it blank. Both fields are overwritten on each run, and
    // this must come before the residuals, which read them.
    V.Importi[3120] = flagLM ? Redditi.PerditaLM : 0;
    V.Importi[3119] = flagLM ? 0 : Redditi.PerditaLM;

    // Each row over-used is a warning of its own.
    QStringList avvisi;
    for (const auto* righe : {&RighePerditeProfessionali(), &RighePerditeBlocco1(), &RighePerditeBlocco2()})
        for (const TRigaPerdite& r : *righe) {
            // With 1000 available and shares of 600 and 500 the residual is -100. It is stored as
            // it is and adds a warning; the shares are not reduced to fit.
            double residuo = Disponibile(r, V);
            for (const int c : Quote(r))
                residuo -= V[c];
            V.Importi[r.Residuo] = residuo;
            if (residuo < 0)
                avvisi << QStringLiteral("Quota delle perdite indicate da utilizzare, superiore alla perdita disponibile");
        }

    const auto& p = RighePerditeProfessionali();
    const auto& b1 = RighePerditeBlocco1();
    const auto& b2 = RighePerditeBlocco2();
    const auto entrambi = [&](int TRigaPerdite::*Colonna) {
        return SommaColonna(b1, Colonna, V) + SommaColonna(b2, Colonna, V);
    };
    // Business shares are totalled over both blocks before they are compared: RF shares of 300 and
    // 250 against an income of 500 make 550, and so a warning. Shares equal to the income pass. RH
    // has two separate limits, one for the professional rows and one for the blocks. RE takes only
    // the second block, as the first has no such column.
    const struct {
        double Quote;
        double Reddito;
        const char* Quadro;
    } controlli[] = {
        {SommaColonna(p, &TRigaPerdite::RE, V), Redditi.RE, "RE"},
        {SommaColonna(p, &TRigaPerdite::LM, V), Redditi.LM, "LM"},
        {SommaColonna(p, &TRigaPerdite::RH, V), Redditi.RHProfessionisti, "RH (professionisti)"},
        {entrambi(&TRigaPerdite::RF), Redditi.RF, "RF"},
        {entrambi(&TRigaPerdite::LM), Redditi.LM, "LM"},
        {entrambi(&TRigaPerdite::RG), Redditi.RG, "RG"},
        {entrambi(&TRigaPerdite::RD), Redditi.RD, "RD"},
        {SommaColonna(b2, &TRigaPerdite::RE, V), Redditi.RE, "RE"},
        {entrambi(&TRigaPerdite::RH), Redditi.RHImpresa, "RH (impresa)"},
    };
    for (const auto& c : controlli)
        if (c.Quote > c.Reddito)
            avvisi << TestoReddito + QLatin1String(c.Quadro) + QStringLiteral(": ") + Importo(c.Reddito);
    return avvisi;
}

bool CampoPerditeBloccato(int IdMask, const TValoriPerdite& V) {
    // With 3107 blank, the shares 3121, 3128, 3135 and 3142 are locked and 32142 is open; with
    // 3107 marked it is the other way round. The LM share of the row stays open in both cases, as
    // do the fields outside this block. A flag missing from V counts as blank.
    for (const TRigaPerdite& r : RighePerditeBlocco2()) {
        const bool spuntata = !V.Flag.value(r.Flag).trimmed().isEmpty();
        if (IdMask == r.RF || IdMask == r.RG || IdMask == r.RH || IdMask == r.RD)
            return !spuntata;
        if (IdMask == r.RE)
            return spuntata;
    }
    return false;
}

namespace LocaliQuadroPerdite {
namespace {

// LM's step: nothing to recompute in a model without the LM section.
bool RicalcolaLM() {
    return !GetResInfo(9, 0) || RicalcolaQuadroLM();
}

} // namespace
} // namespace LocaliQuadroPerdite

bool RicalcolaQuadriDaPerdite() {
    using namespace LocaliQuadroPerdite;
    const struct {
        const char* Quadro;
        bool (*Ricalcola)();
    } catena[] = {
        {"RE", RicalcolaQuadroRE},     {"RF", RicalcolaQuadroRF}, {"RG", RicalcolaQuadroRG},
        {"RH", RicalcolaQuadroRHSez3}, {"RD", RicalcolaQuadroRD}, {"LM", RicalcolaLM},
    };
    QStringList falliti;
    // Each step runs even after an earlier one has failed, so one failing section does not keep
    // the rest on outdated shares. The failures are gathered into a single message.
    for (const auto& passo : catena)
        if (!passo.Ricalcola())
            falliti << QLatin1String(passo.Quadro);
    if (falliti.isEmpty())
        return true;
    ViewMessaggioStr(
        QStringLiteral("Il prospetto perdite è stato registrato, ma non è stato possibile ricalcolare i "
                       "quadri che ne leggono le quote: ") +
            falliti.join(QStringLiteral(", ")) +
            QStringLiteral(". Aprire e registrare quei quadri per aggiornarli."),
        {}, mtWarning);
    return false;
}

// ---- The mask ----

namespace LocaliQuadroPerdite {
namespace {

// The labels the ripresa fills: where each one is, in mask section and top.
enum TEtichettaPerdite : quint8 {
    // These values index PosizioniEtichette and Stato.Etichette, so a new label needs its position
    // inserted at the same place in the table. epNumero must stay last, because it is the count.
    epRE,
    epLMRF,
    epRG,
    epRD,
    epRHImpresa,
    epRHProfessionisti,
    // The Vuota labels are created and emptied with the others, but Ripresa gives them no text.
    epVuota1,
    epRFNonCompensate,
    epRFPerdita,
    epVuota2,
    epVuota3,
    epRHPerdite,
    epVuota4,
    epVuota5,
    epRHPerditeProfessionisti,
    epNumero
};
constexpr struct {
    int Sezione;
    int Top;
} PosizioniEtichette[epNumero] = {{1, 50},  {1, 65},  {1, 80},  {1, 95},  {1, 110},
                                  {1, 125}, {1, 140}, {5, 95},  {5, 110}, {5, 125},
                                  {5, 140}, {5, 155}, {5, 170}, {5, 225}, {5, 240}};

// Carries the incomes from the last Ripresa to each following Calcolo, and the labels from one
// load of the window to the next.
struct TStatoPerdite {
    TMaskLabel* Etichette[epNumero] = {};
    TRedditiPerdite Redditi;
} Stato;

void Etichetta(TEtichettaPerdite Quale, const QString& Testo, double Valore) {
    QString importo;
    // The sign is dropped because the text already tells income from loss: an h15 of -500 is
    // formatted as 500 beside the words for a loss.
    FormattaImportoNonZero(FloatToStr(std::abs(Valore)), importo);
    SetMaskLabelCaption(Stato.Etichette[Quale], Testo + QStringLiteral(": ") + importo);
}

void Setup() {
    // These are the fields of the first professional row. Though hidden, they are still read by
    // LeggiValori and computed by CalcolaPerdite.
    for (const int idMask : {103, 106, 109, 1106, 112})
        SetMaskVisibleRange(idMask, idMask, false);
    // Made on the first load of the window, emptied on the next ones.
    for (int i = 0; i < epNumero; ++i)
        if (Stato.Etichette[i])
            SetMaskLabelCaption(Stato.Etichette[i], QString());
        else
            Stato.Etichette[i] = AddLabelSezione(PosizioniEtichette[i].Sezione, 10, PosizioniEtichette[i].Top,
                                                 QString(), 9, 0, -1, clBlu);
}

// The first row of the return in the section; false when it could not be read (the database layer
// said why), an empty list without a row.
bool Leggi(int IdRes, const QStringList& Colonne, QVariantList& Valori) {
    return PrimaRigaDichiarazione(IdRes, Colonne, Valori);
}

double Positivo(double Valore) {
    return Valore > 0 ? Valore : 0.0;
}

void Ripresa() {
    // The RF step adds to whatever these two fields hold. Without the reset, repeating the ripresa
    // for a return with no RH row would count the RF losses again.
    SetMaskFloat(119, 0);
    SetMaskFloat(120, 0);
    TRedditiPerdite& r = Stato.Redditi;
    // The flag is carried over the reset of the incomes and changes only when an LM row is read
    // below.
    const QString flagLM = r.FlagLM;
    r = {};
    r.FlagLM = flagLM;
    QVariantList v;
    // A failed read ends the ripresa here, as in the steps below, and leaves the incomes not yet
    // read at their reset values. A section without a row is merely skipped.
    if (!Leggi(26, {"h15", "perdnoprof", "perdita", "perdnoimp", "h9", "perdimp"}, v))
        return;
    if (!v.isEmpty()) {
        // The values come by position in the column list passed to Leggi, so a column added in the
        // middle of that list shifts these indices.
        const double h15 = ValoreImporto(v[0]), perdnoimp = std::abs(ValoreImporto(v[3]));
        const double h9 = ValoreImporto(v[4]), perdimp = std::abs(ValoreImporto(v[5]));
        r.RHImpresa = Positivo(h9);
        if (h9 > 0)
            Etichetta(epRHImpresa,
                      QStringLiteral("RH Redditi di partecipazione in società esercenti attività d’impresa"),
                      h9);
        if (perdimp + perdnoimp > 0)
            Etichetta(epRHPerdite,
                      QStringLiteral("Perdite di partecipazione in società esercenti attività d’impresa"),
                      perdimp + perdnoimp);
        r.RHProfessionisti = Positivo(h15);
        if (h15 > 0)
            Etichetta(
                epRHProfessionisti,
                QStringLiteral("RH Redditi di partecipazione in associazioni tra artisti e professionisti"),
                h15);
        else if (h15 < 0)
            Etichetta(
                epRHPerditeProfessionisti,
                QStringLiteral("RH Perdite di partecipazione in associazioni tra artisti e professionisti"),
                h15);
        // RH overwrites these fields while RF adds to them, so RH has to be read first. A perdimp
        // of 200 and a perdnoimp of 300 share one label showing 500, but go to separate rows.
        SetMaskFloat(119, perdimp);
        SetMaskFloat(120, perdnoimp);
    }
    if (!Leggi(14, {"e23"}, v))
        return;
    if (!v.isEmpty() && ValoreImporto(v[0]) > 0) {
        r.RE = ValoreImporto(v[0]);
        Etichetta(epRE, QStringLiteral("RE Reddito delle attività professionali e artistiche"), r.RE);
    }
    if (!Leggi(9, {"cm6", "perd_no_l"}, v))
        return;
    if (!v.isEmpty()) {
        // The sign tells income from loss: 800 sets r.LM to 800, while -800 sets PerditaLM to 800
        // and leaves r.LM at its reset value.
        const double cm6 = ValoreImporto(v[0]);
        if (cm6 > 0) {
            r.LM = cm6;
            Etichetta(epLMRF, QStringLiteral("LM Reddito"), cm6);
        } else if (cm6 < 0) {
            r.PerditaLM = -cm6;
            Etichetta(epLMRF, QStringLiteral("LM Perdita"), cm6);
        }
        r.FlagLM = v[1].toString();
    }
    if (!Leggi(27, {"f46_flag", "f46_1_08", "f48_2"}, v))
        return;
    if (!v.isEmpty()) {
        const bool aParte = !v[0].toString().trimmed().isEmpty();
        const double nonCompensate = ValoreImporto(v[1]), f48 = ValoreImporto(v[2]);
        // One flag chooses the row for both RF losses. If 119 holds 200 from RH, the flag is
        // blank, nonCompensate is 100 and f48 is -50, field 119 ends at 350.
        const int riga = aParte ? 120 : 119;
        if (f48 > 0) {
            r.RF = f48;
            // This label is shared with LM. RF is read later, so an RF income replaces the LM
            // text, while r.LM keeps its value for the check of the shares.
            Etichetta(epLMRF, QStringLiteral("RF Reddito d’impresa di spettanza dell’imprenditore"), f48);
        }
        if (nonCompensate > 0) {
            Etichetta(epRFNonCompensate, QStringLiteral("RF Perdite non compensate"), nonCompensate);
            SetMaskFloat(riga, GetMaskFloat(riga) + nonCompensate);
        }
        if (f48 < 0) {
            Etichetta(epRFPerdita, QStringLiteral("RF Perdita d’impresa di spettanza dell’imprenditore"),
                      f48);
            SetMaskFloat(riga, GetMaskFloat(riga) - f48);
        }
    }
    if (!Leggi(32, {"g34_2"}, v))
        return;
    if (!v.isEmpty() && ValoreImporto(v[0]) > 0) {
        r.RG = ValoreImporto(v[0]);
        Etichetta(epRG, QStringLiteral("RG Reddito d’impresa di spettanza dell’imprenditore"), r.RG);
    }
    if (!Leggi(30, {"rd015001"}, v))
        return;
    if (!v.isEmpty() && ValoreImporto(v[0]) > 0) {
        r.RD = ValoreImporto(v[0]);
        Etichetta(epRD, QStringLiteral("RD Reddito dell’impresa di spettanza dell’imprenditore"), r.RD);
    }
}

// Every field of the rows as the mask holds it.
TValoriPerdite LeggiValori() {
    TValoriPerdite v;
    for (const auto* righe : {&RighePerditeProfessionali(), &RighePerditeBlocco1(), &RighePerditeBlocco2()})
        for (const TRigaPerdite& r : *righe) {
            // Values are keyed by field id, which lets Calcolo write them back without knowing the
            // rows. The further amount and the flag are tested first because an id of 0 means that
            // the row has none.
            v.Importi[r.Disponibile] = GetMaskFloat(r.Disponibile);
            for (const int c : QuoteEResiduo(r))
                v.Importi[c] = GetMaskFloat(c);
            if (r.Ulteriore)
                v.Importi[r.Ulteriore] = GetMaskFloat(r.Ulteriore);
            if (r.Flag)
                v.Flag[r.Flag] = GetMaskString(r.Flag);
        }
    return v;
}

void Calcolo() {
    TValoriPerdite v = LeggiValori();
    const QStringList avvisi = CalcolaPerdite(v, Stato.Redditi);
    // Only fields whose value differs are written. All of them are set before the first warning
    // appears, so the mask already holds the new residuals by then.
    for (auto i = v.Importi.cbegin(); i != v.Importi.cend(); ++i)
        if (GetMaskFloat(i.key()) != i.value())
            SetMaskFloat(i.key(), i.value());
    for (const QString& avviso : avvisi)
        ViewMessaggioStr(avviso, {}, mtInformation);
}

int GestioneCampo(int IdMask, int, TFaseCampo Fase) {
    if (Fase != fcIngresso)
        return 0;
    // The flags are all that CampoPerditeBloccato looks at, so no amounts are read. They are taken
    // afresh at each entry, and a flag just changed therefore counts at once.
    TValoriPerdite v;
    for (const TRigaPerdite& r : RighePerditeBlocco2())
        v.Flag[r.Flag] = GetMaskString(r.Flag);
    return CampoPerditeBloccato(IdMask, v) ? 1 : 0;
}

TDescrittoreQuadro DescrittorePerdite() {
    TDescrittoreQuadro q;
    q.IdRes = IdResPerdite;
    q.Varianti = {{QStringLiteral("ZOV"), QStringLiteral("14.3.10"), {}, 0}};
    q.NumeroDispatcher = 129;
    // The incomes its ripresa reads: RH's third section, RE, LM, RF, RG and RD.
    q.QuadriLetti = {26, 14, 9, 27, 32, 30};
    // Forgets the label pointers together with the incomes, so the next Setup adds new labels
    // instead of writing to the earlier ones.
    q.AzzeraStato = [] { Stato = {}; };
    q.Routine.Setup = Setup;
    q.Routine.Ripresa = Ripresa;
    q.Routine.Calcolo = Calcolo;
    q.Routine.GestioneCampo = GestioneCampo;
    // The row stays saved whatever the chain gives: its failures are named in its own message.
    q.Routine.DopoSalvataggio = [] {
        RicalcolaQuadriDaPerdite();
        return 0;
    };
    // A deletion takes the shares away from the sections that read them, so it needs the same
    // chain as a save.
    q.Routine.DopoCancellazione = [] { RicalcolaQuadriDaPerdite(); };
    q.SeguitoCalcolo = RicalcolaQuadriDaPerdite;
    return q;
}

} // namespace
} // namespace LocaliQuadroPerdite

const TDescrittoreQuadro& MascheraPerdite() {
    using namespace LocaliQuadroPerdite;
    static const TDescrittoreQuadro quadro = DescrittorePerdite();
    return quadro;
}

bool ApriMascheraPerdite() {
    return ApriQuadro(MascheraPerdite());
}
