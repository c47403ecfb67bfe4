// Quadro RN: its entries, the event callback of its two records, the field handler and the
// arrangement's write into CP.

#include "computation/Y317RN.h"

#include "computation/DEBITI.h"
#include "computation/F24pass_2025.h"
#include "database/definizioni/LibResUtils.h"
#include "database/sessione/LibDB.h"
#include "database/sessione/LibDBNomiCampi.h"
#include "framework/LibEccezioni.h"
#include "framework/LibUtilsMessaggi.h"
#include "masks/LibMaskForm.h"
#include "masks/LibMaskFormCampi.h"
#include "program/Y317Servizi.h"
#include "taxpayers/LibDatiDichiarante.h"

#include <QRegularExpression>
#include <cmath>

bool FlagRNAcconti = false;

int IdResRN() {
    return FlagRNAcconti ? IdResRNAcconti : IdResRNSaldo;
}

TGuardiaRNAcconti::TGuardiaRNAcconti() {
    FlagRNAcconti = true;
}

TGuardiaRNAcconti::~TGuardiaRNAcconti() {
    FlagRNAcconti = false;
}

TTotaliRN& TotaliRN() {
    static TTotaliRN totali;
    return totali;
}

double TTotaliRN::CodiceCR(int Codice, int Somma) const {
    const auto i = CR.find(Codice);
    return i == CR.end() || Somma < 1 || Somma > 6 ? 0 : i->second[Somma - 1];
}

QString TestoColonna(const QVariant& Valore) {
    if (!Valore.isValid() || Valore.isNull())
        return {};
    if (Valore.typeId() == QMetaType::QString) {
        // A decimal column may come back as text with the column's scale ("365.00000").
        static const QRegularExpression decimale(QStringLiteral("^-?[0-9]+\\.[0-9]+$"));
        const QString t = Valore.toString().trimmed();
        return decimale.match(t).hasMatch() ? QString::number(t.toDouble(), 'g', 15) : t;
    }
    bool ok = false;
    const double v = Valore.toDouble(&ok);
    return ok && std::isfinite(v) ? QString::number(v, 'g', 15) : Valore.toString().trimmed();
}

QStringList ColonneLette(int IdRes, const QStringList& Colonne) {
    const TResInfo* res = GetResInfo(IdRes, 0);
    if (!res)
        return Colonne;
    QStringList lette;
    for (const QString& c : Colonne)
        lette << (res->IndexOfSection(c) >= 0 ? c : QStringLiteral("0"));
    return lette;
}

namespace LocaliY317RN {
namespace {

inline constexpr int IdResCP = 48;
inline const QString VersioneRN = QStringLiteral("25.4.15");
// The sections a save of RN marks to be recalculated (RV, Debiti, RX), RN's own mark cleared.
const QList<int> DipendenzeRN = {-19, 17, 28, 36};
const QList<int> DipendenzeRicalcoloRN = {17, 28, 36, -19};
const QList<int> DipendenzeRNAcconti = {-19, 28};
inline constexpr quint8 IstruzioniRN = 10;
inline constexpr int ImmagineBottoneRipresa = 87;

// A ripresa ended by a read that failed: the record then holds a mix of fresh and stale values
// and must not be saved.
bool RipresaInterrotta = false;
// The caption of field 102, placed once per opening of the advance-payment record.
TMaskLabel* EtichettaRedditiDigitati = nullptr;

bool MascheraAcconti() {
    return GetMaskIdRes() == IdResRNAcconti;
}

void AvvioMaschera() {
    if (MascheraAcconti()) {
        SetStatoSezioni({2, 3, 4, 5, 6, 7, 8}, csCompressa, vsNascosta, tsTitoloVisibile);
        if (!EtichettaRedditiDigitati)
            EtichettaRedditiDigitati = AddLabelSezione(
                1, 100, 45, QStringLiteral("Barrare la casella per modificare i redditi previsti dalla normativa della "
                                           "rideterminazione "),
                9, 0, -1, clBlu);
    } else {
        SetStatoSezioni({2, 3}, csCompressa, vsVisibile, tsTitoloVisibile);
        SetStatoSezioni({9}, csCompressa, vsNascosta, tsTitoloVisibile);
        SetMaskVisible({cRedditiDigitati}, false);
    }
    AddMaskEditButton(cEccedenzaCompensata, VK_F5, ImmagineBottoneRipresa, QStringLiteral("Ripresa utilizzo credito"));
    SetMaskVisible({cE80_6aResidua}, false);
}

// The ripresa of a load: a failed read or an exception leaves the record unsaveable until the
// next load succeeds.
void Ripresa() {
    RipresaInterrotta = true;
    try {
        RipresaInterrotta = !doripresa();
    } catch (const EAbort&) {
        throw;
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("doripresa"), {});
    }
}

bool CampoDiReddito(int IdMask) {
    return (IdMask >= cTerreni && IdMask <= cRedditoMinimoRedditi) || IdMask == cCreditiFondi ||
           IdMask == cRitenuteRS;
}

qint32 GestioneCampo(int IdMask, int Fase) {
    enum { Ingresso = 0, Bottone = 3, Click = 4 };
    if (Fase == Ingresso && CampoDiReddito(IdMask))
        return GetMaskString(cRedditiDigitati).isEmpty() ? 1 : 0;
    if (Fase == Ingresso && IdMask == cCasellaRedditiMinimi) {
        DisplayInfoMask(true, QStringLiteral("In caso di redditi di pensione e/o redditi fondiari inferiori ai limiti "
                                             "viene barrata automaticamente la casella e azzerata l'imposta lorda ( "
                                             "Vedere istruzioni ministeriali al \"Calcolo imposta lorda\" )"));
        return 1;
    }
    if (Fase == Bottone && IdMask == cEccedenzaCompensata) {
        SetMaskFloat(cEccedenzaCompensata,
                     RipresaTributoF24(PrgConf.CurrDich.CodFiscReale, QStringLiteral("4001"), 2023));
        return 0;
    }
    if (Fase == Click && IdMask == cRedditiDigitati && MascheraAcconti() &&
        GetMaskString(cRedditiDigitati).isEmpty()) {
        Ripresa();
        CalcoloRN();
    }
    return 0;
}

qint32 ControlloSalvataggio(bool Finestra) {
    if (!RipresaInterrotta)
        return 0;
    if (Finestra)
        ViewMessaggio({QStringLiteral("I dati degli altri quadri non sono stati letti per intero:"),
                       QStringLiteral("il quadro RN non viene salvato.")},
                      {}, mtWarning);
    return 2;
}

// The IRPEF balance of the record just written, where the list of the main balances reads it;
// the advance-payment record has none. False when the write failed.
bool ScriviSaldoIrpef() {
    return MascheraAcconti() ||
           ScriviSaldiDebiti({{QStringLiteral("rn"), GetMaskFloat(cImpostaDebito) - GetMaskFloat(cImpostaCredito)}});
}

void DopoSalvataggio() {
    if (TotaliRN().FlagConcordato)
        ScriviEffettiCPB();
    if (!MascheraAcconti())
        return;
    // RN's own recompute must not decide whether the advance-payment record may be saved.
    const bool interrotta = RipresaInterrotta;
    RicalcolaQuadroRN();
    RipresaInterrotta = interrotta;
}

} // namespace
} // namespace LocaliY317RN

bool RedditiAutomatici() {
    using namespace LocaliY317RN;
    return !(MascheraAcconti() && GetMaskString(cRedditiDigitati, false) == QStringLiteral("X"));
}

qint32 HandleEventRN(quint32 Msg, qint32 wParam, qint32 lParam, THandleEventParams& Params) {
    using namespace LocaliY317RN;
    Q_UNUSED(lParam);
    Q_UNUSED(Params);
    switch (Msg) {
    case MSG_INIT_MASK_FORM:
        AvvioMaschera();
        return 0;
    case MSG_FREE_MASK_FORM:
        if (MascheraAcconti())
            EtichettaRedditiDigitati = nullptr;
        return 0;
    case MSG_ON_ENTER:
    case MSG_ON_EXIT:
    case MSG_ON_KEY_DOWN:
    case MSG_ON_CLICK_EDIT_BUTTON:
    case MSG_ON_CLICK:
        return GestioneCampo(wParam, int(Msg - MSG_ON_ENTER));
    case MSG_ON_SAVE_DB:
        return ControlloSalvataggio(true);
    case MSG_ON_SAVE_DB_RICALCOLO:
        return ControlloSalvataggio(false);
    case MSG_ON_AFTER_SAVE_DB:
        if (!ScriviSaldoIrpef())
            return 2;
        DopoSalvataggio();
        return 0;
    case MSG_ON_AFTER_SAVE_DB_RICALCOLO:
        return ScriviSaldoIrpef() ? 0 : 2;
    case MSG_ON_AFTER_DELETE_DB:
        DopoSalvataggio();
        return 0;
    case MSG_DORIPRESA:
        Ripresa();
        return 0;
    case MSG_CALCOLO:
        CalcoloRN();
        return 0;
    default:
        return 0;
    }
}

bool ApriQuadroRN() {
    using namespace LocaliY317RN;
    FlagRNAcconti = false;
    return CreateMaskForm(IdResRNSaldo, {}, VersioneRN, HandleEventRN, DipendenzeRN, IstruzioniRN, 0, true, false);
}

bool ApriQuadroRNAcconti() {
    using namespace LocaliY317RN;
    const TGuardiaRNAcconti guardia;
    return CreateMaskForm(IdResRNAcconti, {}, VersioneRN, HandleEventRN, DipendenzeRNAcconti, IstruzioniRN, 0, true,
                          false);
}

bool RicalcolaQuadroRN() {
    using namespace LocaliY317RN;
    RipresaInterrotta = false;
    // A new return is computed without its RN having been opened first.
    if (!AggiungiRigaDichiarazione(IdResRNSaldo))
        return false;
    const bool riuscito =
        CreateMaskForm(IdResRNSaldo, {}, QString(), HandleEventRN, DipendenzeRicalcoloRN, 0, 0, false, true);
    // The engine counts a refused save as no error; a record left as stored is one here.
    return riuscito && !RipresaInterrotta;
}

bool ScriviEffettiCPB() {
    using namespace LocaliY317RN;
    const TResInfo* res = GetResInfo(IdResCP, 0);
    if (!res)
        return true;
    const TTotaliRN& t = TotaliRN();
    const std::array<double, 6> valori = {t.EffettiCPB[0], t.EffettiCPB[1], t.EffettiCPB[2],
                                          t.EffettiCPB[3], t.EffettiCPB[4], t.ComplessivoCPBNetto};
    QStringList assegnazioni;
    for (int i = 0; i < 6; ++i) {
        const QString colonna = QStringLiteral("cp01000") + QString::number(i + 1);
        if (res->IndexOfSection(colonna) >= 0)
            assegnazioni << colonna + QStringLiteral(" = ") +
                                QString::number(std::isfinite(valori[i]) ? valori[i] : 0.0, 'f', 2);
    }
    if (assegnazioni.isEmpty())
        return true;
    // The return's own row (a further return of the same person has a CP row of its own), one
    // keyed statement.
    QString condizione = SQLConfrontoStr(CampoKey1, 0, PrgConf.CurrDich.CodFiscEsteso);
    if (res->IndexOfSection(CampoKey2) >= 0)
        condizione += SQLAnd(SQLConfrontoInt(CampoKey2, 0, 1));
    return EseguiSQL(QStringLiteral("update ") + res->GetNomeTabella() + QStringLiteral(" set ") +
                     assegnazioni.join(u',') + u' ' + SQLWhere(condizione));
}

void RegistraServiziRN() {
    TServiziProgramma& s = ServiziProgramma();
    s.ApriQuadroRN = ApriQuadroRN;
    s.ApriQuadroRNAcconti = ApriQuadroRNAcconti;
    s.RicalcolaQuadroRN = RicalcolaQuadroRN;
}
