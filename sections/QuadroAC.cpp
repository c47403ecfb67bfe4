#include "sections/QuadroAC.h"

#include "database/definizioni/LibFileTabelle.h"
#include "database/definizioni/LibResUtils.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibCodiceFiscale.h"
#include "framework/LibUtilsMessaggi.h"
#include "masks/LibMaskFormCampi.h"
#include "sections/ElenchiCodici.h"
#include "sections/LibModuloQuadro.h"
#include "taxpayers/LibAnagraficaUnica.h"
#include "taxpayers/LibDatiDichiarante.h"
#include "taxpayers/LibLookupMaschere.h"

namespace LocaliQuadroAC {
using namespace CampoAC;

namespace {

constexpr TCodiceElenco Catasti[] = {
    {"T", "l’immobile è censito nel catasto terreni"},
    {"U", "l’immobile è censito nel catasto edilizio urbano"},
};
constexpr TCodiceElenco Porzioni[] = {
    {"I", "se si tratta di immobile intero (particella o unità immobiliare)"},
    {"P", "se si tratta di porzione di immobile"},
};

// The instructions by model code: any code not named has none.
QList<TVarianteQuadro> Varianti(const QString& Versione) {
    return {{QString(), Versione, {}, 0},
            {QStringLiteral("ZOV"), Versione, {}, 11},
            {QStringLiteral("ENC"), Versione, {}, 18},
            {QStringLiteral("USP"), Versione, {}, 14},
            {QStringLiteral("730"), Versione, {}, 6}};
}

// A refused save: the message, the focus on the field.
int Rifiuta(const QString& Messaggio, int IdMask) {
    ViewMessaggioStr(Messaggio, {}, mtError);
    SetFocusMaskObj(IdMask);
    return 2;
}

bool Vuoto(int IdMask) {
    return GetMaskString(IdMask).trimmed().isEmpty();
}

// ---- The condominiums ----

void InitAC() {
    // The registry's buttons on the code, no column of the card copied.
    AssignIdMaskToAnagrUnica(CodiceFiscale, {}, {});
}

int GestioneCampoAC(int IdMask, int, TFaseCampo Fase) {
    if (Fase == fcIngresso) {
        if (IdMask == Denominazione)
            return 1;
        if (IdMask == Catasto)
            CaricaElencoCodici(IdMask, Catasti);
        else if (IdMask == Porzione)
            CaricaElencoCodici(IdMask, Porzioni);
    } else if (Fase == fcUscita && IdMask == CodiceFiscale) {
        const QString codice = GetMaskString(CodiceFiscale).trimmed();
        ControllaCodiceFiscale(codice, {}, {}, false);
        if (!codice.isEmpty() && GetAnagraficaUnica(codice))
            SetMaskString(Denominazione, AUdati.Cognome_denominazione);
    }
    return 0;
}

int ControlloSalvataggioAC() {
    if (Vuoto(CodiceFiscale))
        return Rifiuta(QStringLiteral("Codice fiscale obbligatorio!!"), CodiceFiscale);
    return 0;
}

TDescrittoreQuadro CreaQuadroAC() {
    TDescrittoreQuadro q;
    q.IdRes = IdResAC;
    q.Varianti = Varianti(QStringLiteral("12.2.22"));
    q.NumeroDispatcher = 410;
    q.Routine.Init = InitAC;
    q.Routine.GestioneCampo = GestioneCampoAC;
    q.Routine.ControlloSalvataggio = ControlloSalvataggioAC;
    return q;
}

// ---- The supplier rows ----

// The condominium a new row starts with: that of the return's last row in element order, read at
// each ripresa and emptied whenever a mask starts, so that it never comes from another return.
QString CollegamentoPredefinito;

void InitDettaglio() {
    AddMaskEditButton(Condominio, 119, ImmagineBottone, QStringLiteral("Elenco"), true, QStringLiteral("Elenco"),
                      QStringLiteral("Elenco"));
}

void RipresaDettaglio() {
    CollegamentoPredefinito.clear();
    bool riuscito = false;
    const TQueryAperta q = RigheDichiarazione(IdResACDettaglio, {QStringLiteral("collegam")}, riuscito);
    if (q && !q->IsEmpty()) {
        q->Last();
        CollegamentoPredefinito = q->Fields(0)->AsString().trimmed();
    }
}

// The return's condominiums in a list; the chosen one's code goes into 200.
void ElencoCondomini() {
    const QString temporanea = QStringLiteral("#AC");
    {
        bool riuscito = false;
        const TQueryAperta q =
            RigheDichiarazione(IdResAC, {QStringLiteral("ac001001"), QStringLiteral("ac001002")}, riuscito);
        if (!q || !CreaTabellaTempDaDataSet(q.get(), temporanea))
            return;
    }
    VediTabella(temporanea, QStringLiteral("Dati identificativi del condominio"), Condominio, 1, 0);
}

int GestioneCampoDettaglio(int IdMask, int, TFaseCampo Fase) {
    if (IdMask != Condominio)
        return 0;
    if (Fase == fcIngresso && Vuoto(Condominio))
        SetMaskString(Condominio, CollegamentoPredefinito);
    else if (Fase == fcUscita)
        ControllaCodiceFiscale(GetMaskString(Condominio).trimmed(), {}, {}, false);
    else if (Fase == fcBottone)
        ElencoCondomini();
    return 0;
}

int ControlloSalvataggioDettaglio() {
    if (Vuoto(CodiceFiscaleRiga))
        return Rifiuta(QStringLiteral("Codice fiscale obbligatorio!!"), CodiceFiscaleRiga);
    if (Vuoto(Condominio))
        return Rifiuta(QStringLiteral("Codice fiscale CONDOMINIO obbligatorio!!"), Condominio);
    return 0;
}

TDescrittoreQuadro CreaQuadroACDettaglio() {
    TDescrittoreQuadro q;
    q.IdRes = IdResACDettaglio;
    q.Varianti = Varianti(QStringLiteral("8.2.5"));
    q.NumeroDispatcher = 411;
    q.AzzeraStato = [] { CollegamentoPredefinito.clear(); };
    q.Routine.Init = InitDettaglio;
    q.Routine.GestioneCampo = GestioneCampoDettaglio;
    q.Routine.Ripresa = RipresaDettaglio;
    q.Routine.ControlloSalvataggio = ControlloSalvataggioDettaglio;
    return q;
}

} // namespace
} // namespace LocaliQuadroAC

const TDescrittoreQuadro& QuadroAC() {
    using namespace LocaliQuadroAC;
    static const TDescrittoreQuadro quadro = CreaQuadroAC();
    return quadro;
}

const TDescrittoreQuadro& QuadroACDettaglio() {
    using namespace LocaliQuadroAC;
    static const TDescrittoreQuadro quadro = CreaQuadroACDettaglio();
    return quadro;
}

bool ApriQuadroAC() {
    // Model "730" has a layout of its own, used only when the database holds it; the definition
    // gets its own layout back afterwards, for the other models.
    const bool layout730 = PrgConf.AppInfo.Sigla == QLatin1String("730") && EsisteFileTabella(LayoutAC730);
    const QString layout = ReadStringRes(IdResAC, QStringLiteral("globale"), QStringLiteral("FileMSK"), {});
    if (layout730)
        SetFileMSKRes(IdResAC, LayoutAC730);
    const bool aperto = ApriQuadro(QuadroAC());
    if (layout730)
        SetFileMSKRes(IdResAC, layout);
    return aperto;
}

bool ApriQuadroACDettaglio() {
    return ApriQuadro(QuadroACDettaglio());
}
