#include "database/definizioni/LibResUtils.h"
#include "database/lock/LibLockUtils.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibEccezioni.h"
#include "framework/LibUtils.h"
#include "masks/LibMaskForm.h"
#include "shell/LibServiziEsterni.h"

#include <QScopeGuard>

// Moving between rows: the selector, the element numbers and the slot of a new element, the
// commands "Nuovo", "Precedente", "Successivo" and "Elenco", and the key lock by which a table
// outside the return keeps the code it shows from other workstations.

namespace {

const QString KEY1 = QStringLiteral("key1");
const QString KEY2 = QStringLiteral("key2");
const QString GLOBALE = QStringLiteral("globale");

int NumeroSelettore(const QString& Testo, int SeNonNumero) {
    bool ok = false;
    const int n = Testo.trimmed().toInt(&ok);
    return ok ? n : SeNonNumero;
}

// The list of a table as its definition configures it: the columns (every one when none are
// named, the return's key left out), the order of the first one and a column to group by.
struct TConfigurazioneElenco {
    QStringList Campi;
    int Ordine = 0; // 0 none, 1 ascending, 2 descending
    QString Raggruppamento;
};

TConfigurazioneElenco ConfigurazioneElenco(int IdRes, bool Sezione) {
    TConfigurazioneElenco c;
    const QString campi = ReadStringRes(IdRes, GLOBALE, QStringLiteral("ViewListaNomeCampi"), {});
    c.Campi = (campi.isEmpty() ? GetListaNomeCampiRes(IdRes, 0) : campi).split(u',', Qt::SkipEmptyParts);
    for (QString& n : c.Campi)
        n = n.trimmed();
    if (campi.isEmpty() && Sezione && !c.Campi.isEmpty())
        c.Campi.removeFirst();
    c.Ordine = ReadIntegerRes(IdRes, GLOBALE, QStringLiteral("ViewListaSortOrder"), 0);
    c.Raggruppamento = ReadStringRes(IdRes, GLOBALE, QStringLiteral("ViewListaGroupField"), {});
    return c;
}

// The columns selected: those listed, with the key the grid returns.
QString SQLElenco(const TConfigurazioneElenco& C, const QString& Chiave, const QString& Tabella) {
    QStringList campi = C.Campi;
    if (!campi.contains(Chiave, Qt::CaseInsensitive))
        campi << Chiave;
    return SQLSelect(campi) + SQLFrom(Tabella);
}

QString OrdineElenco(const TConfigurazioneElenco& C, const QString& Chiave) {
    if (C.Campi.size() <= 1)
        return SQLOrderBy({Chiave});
    if (C.Ordine == 1 || C.Ordine == 2)
        return SQLOrderBy({C.Campi.first()}, C.Ordine == 1);
    return {};
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Key locks of codes
// ---------------------------------------------------------------------------------------------

// The new code is taken before the old one is let go: a refusal leaves the mask holding what it
// shows.
bool TMaskForm::BloccaCodice(const QString& Codice, const QString& Info) {
    if (Codice.compare(FCodiceBloccato, Qt::CaseInsensitive) == 0)
        return true;
    if (!StartLock(Codice, ltKey, Info, true))
        return false;
    SbloccaCodice();
    FCodiceBloccato = Codice;
    return true;
}

void TMaskForm::SbloccaCodice() {
    if (FCodiceBloccato.isEmpty())
        return;
    EndLock(FCodiceBloccato, ltKey);
    FCodiceBloccato.clear();
}

// One lock for the run instead of one per row: a recalculation writes many rows of one table in
// a moment, and each lock taken and given back costs more than the row's own write.
bool TMaskForm::BloccaTabellaRicalcolo() {
    FTabellaBloccata =
        StartLockNomeTabella(CurrNomeTabella, QStringLiteral("Ricalcolo in corso per: ") + CurrKey1, true);
    return FTabellaBloccata;
}

// A row written meanwhile by another mask (a callback's) must not take and give back the lock
// the run holds: locks are not counted, and the run would go on without it.
bool TMaskForm::TabellaInRicalcolo(const QString& NomeTabella) {
    const QList<TMaskForm*>& maschere = MaskFormEsistenti();
    return std::any_of(maschere.begin(), maschere.end(), [&NomeTabella](const TMaskForm* m) {
        return m->FTabellaBloccata && m->CurrNomeTabella.compare(NomeTabella, Qt::CaseInsensitive) == 0;
    });
}

// ---------------------------------------------------------------------------------------------
// The selector
// ---------------------------------------------------------------------------------------------

bool TMaskForm::ControllaSelezione() {
    const int n = NumeroSelettore(EditSelezione.Testo, -1);
    // A read-only mask has no slot for a new element.
    const int limite = FQuadroSolaConsultazione ? MaxInputElemento - 1 : MaxInputElemento;
    const int minimo = FQuadroSolaConsultazione ? 1 : 0;
    if (n >= minimo && n <= limite)
        return true;
    ViewMessaggio({MotivoNelCampo(QStringLiteral("Valore fuori dai limiti"), EditSelezione.Caption, EditSelezione.Testo),
                   QStringLiteral("Min: 1"),
                   QStringLiteral("Max: ") + QString::number(limite)},
                  {}, mtInformation);
    EditSelezione.Testo = QString::number(CurrKey2);
    Aggiorna();
    SetFocusEditSelezione();
    return false;
}

bool TMaskForm::ConvalidaSelezione() {
    if (FTipoQuadro != tqFuoriSQ) {
        EditSelezione.Testo = QString::number(NumeroSelettore(EditSelezione.Testo, 0));
        if (!ControllaSelezione())
            return false;
        const int n = EditSelezione.Testo.toInt();
        if (n == CurrKey2) {
            if (FVista && FVista->HaFocus(cmSelezione))
                FVista->FocusSuccessivo();
            return true;
        }
        if (!ConfermaAbbandonoValori()) {
            EditSelezione.Testo = QString::number(CurrKey2);
            Aggiorna();
            return false;
        }
        CurrKey2 = n;
        return CaricaQuadro(true);
    }
    const QString codice = EditSelezione.Testo;
    if (codice == CurrKey1 && !CurrKey1.isEmpty())
        return true;
    if (!ConfermaAbbandonoValori()) {
        EditSelezione.Testo = CurrKey1;
        Aggiorna();
        return false;
    }
    if (codice.isEmpty()) {
        SbloccaCodice();
    } else if (!BloccaCodice(codice, QStringLiteral("Lettura elemento: ") + CurrKey1)) {
        // Giving up leaves the mask on the code it showed.
        EditSelezione.Testo = CurrKey1;
        Aggiorna();
        return false;
    }
    CurrKey1 = codice;
    const bool r = CaricaQuadro(true);
    if (!CurrKey1.isEmpty() && FVista && FVista->HaFocus(cmSelezione))
        FVista->FocusSuccessivo();
    return r;
}

void TMaskForm::EditSelezioneEnter() {
    MostraInfo({FTipoQuadro == tqFuoriSQ ? QStringLiteral("F8-Elenco") : QStringLiteral("F8-Lista elementi")});
    DoHandleEvent(MSG_ON_ENTER_EDIT_EXTERNAL);
}

bool TMaskForm::EditSelezioneExit() {
    if (DoHandleEvent(MSG_ON_EXIT_EDIT_EXTERNAL) == 1)
        return false;
    MostraInfo({});
    ConvalidaSelezione();
    return true;
}

void TMaskForm::EditSelezioneKeyDown(quint16& Key) {
    // In an editable mask Enter moves on, which leaves the selector and validates it.
    if (Key == VK_RETURN && FQuadroSolaConsultazione)
        ConvalidaSelezione();
}

void TMaskForm::EditSelezioneKeyPress(QChar& Key) {
    if (EditSelezione.SoloCifre)
        return;
    if (Key >= QLatin1Char('a') && Key <= QLatin1Char('z'))
        Key = Key.toUpper();
    const bool accettato = Key == QChar(VK_BACK) || Key == QChar(VK_RETURN) || Key == QLatin1Char('#') ||
                           (Key >= QLatin1Char('0') && Key <= QLatin1Char('9')) ||
                           (Key >= QLatin1Char('A') && Key <= QLatin1Char('Z'));
    if (!accettato)
        Key = QChar(CarattereRifiutato);
}

void TMaskForm::AbilitaCampiPrimoElemento() {
    for (const auto& c : FMaskObjList)
        if (c->DisabilitaDopoIlPrimo)
            c->SetEnabled(CurrKey2 == 1);
}

// ---------------------------------------------------------------------------------------------
// Commands
// ---------------------------------------------------------------------------------------------

void TMaskForm::NuovoElemento() {
    if (!Bottoni[bmNuovo].Abilitato || FTipoQuadro == tqSingolo || FQuadroSolaConsultazione || !SetFocusEditSelezione())
        return;
    if (FQuadroModificato) {
        const int r = ViewQueryMessaggioStr(QStringLiteral("Salvare il quadro prima di continuare?"), {},
                                            mtConfirmation, {mbYes, mbNo, mbCancel}, mbCancel);
        if (r == mrYes ? !SalvaMaschera(false, true) : r != mrNo)
            return;
    }
    SetCalcoloManuale(false);
    if (FTipoQuadro == tqElementi) {
        EditSelezione.Testo = QString::number(MaxInputElemento);
        ConvalidaSelezione();
        return;
    }
    TInfoCodiceFiscale info;
    QString codice;
    if (IsIdResAnagraficaUnica(CurrIdRes)) {
        if (!ServiziEsterni().InputNuovoCodice(info, CurrIdRes == 0))
            return;
        codice = info.CodiceFiscale;
    } else if (!ServiziEsterni().InputCodiceForm(codice, QStringLiteral("Nuovo codice"),
                                                 QStringLiteral("Inserimento nuovo codice"))) {
        return;
    }
    codice = codice.trimmed();
    if (codice.isEmpty() || codice.compare(CurrKey1, Qt::CaseInsensitive) == 0)
        return;
    // A new code that another workstation holds leaves the mask on the code it showed.
    const QString precedente = CurrKey1;
    EditSelezione.Testo = codice;
    CurrKey1.clear();
    if (!ConvalidaSelezione() && CurrKey1.isEmpty()) {
        CurrKey1 = precedente;
        EditSelezione.Testo = precedente;
        Aggiorna();
        return;
    }
    if (CurrIdRes != 0)
        return;
    const QList<std::pair<int, QString>> anagrafica = {{102, info.Cognome},         {103, info.Nome},
                                                       {104, info.DataDiNascita},   {105, info.ComuneDiNascita},
                                                       {106, info.Provincia},       {107, info.Sesso}};
    for (const auto& [idMask, valore] : anagrafica)
        if (TMaskObj* c = TrovaMaskObj(idMask); c && c->AsString().isEmpty())
            c->SetAsString(valore);
    Aggiorna();
}

void TMaskForm::NavigaElemento(bool Avanti) {
    if (!FQuadroSolaConsultazione && PrgConf.Impostazioni.ApplicazioneUtente.ChiediConfermaExitMaskForm &&
        FQuadroModificato) {
        const int r = ViewQueryMessaggioStr(QStringLiteral("Salvare il quadro prima di uscire?"), {}, mtConfirmation,
                                            {mbYes, mbNo, mbCancel}, mbYes);
        // The navigation goes on whether or not the save succeeded.
        if (r == mrYes)
            SalvaMaschera(false, true);
        else if (r != mrNo)
            return;
    }
    TMaskObj* ricordato =
        PrevMaskObj && FVista && FVista->PuoRicevereFocus(cmCampo, PrevMaskObj) ? PrevMaskObj : nullptr;
    if (!SetFocusEditSelezione())
        return;
    if (FTipoQuadro == tqElementi) {
        const int n = NumeroSelettore(EditSelezione.Testo, 0);
        // Never onto the slot of a new element.
        if (n != 0 && Avanti && n + 1 < MaxInputElemento)
            EditSelezione.Testo = QString::number(n + 1);
        else if (n != 0 && !Avanti && n - 1 > 0)
            EditSelezione.Testo = QString::number(n - 1);
    }
    if (FQuadroSolaConsultazione || !FVista) {
        ConvalidaSelezione();
        return;
    }
    // Leaving the selector validates it; the cursor comes back on the same field.
    if (ricordato)
        SetFocusCampo(ricordato);
    else
        FVista->FocusSuccessivo();
}

void TMaskForm::ApriElenco() {
    if (FTipoQuadro == tqFuoriSQ)
        ElencoCodici();
    else
        ElencoElementi();
}

// The grid of a table's list, as its definition configures it (a section's list leaves the
// return's key out).
TGrigliaSelezione TMaskForm::GrigliaElenco(int IdRes, const QString& Tabella, bool Sezione, const QString& Caption,
                                           const QString& Chiave, const QString& Valore, const QString& Condizione) {
    const TConfigurazioneElenco c = ConfigurazioneElenco(IdRes, Sezione);
    TGrigliaSelezione g;
    g.SQL = SQLElenco(c, Chiave, Tabella) + Condizione + OrdineElenco(c, Chiave);
    g.Caption = Caption;
    g.CampoChiave = Chiave;
    g.ValoreIniziale = Valore;
    g.Campi = c.Campi;
    g.IdResDidascalie = IdRes;
    g.CampoRaggruppamento = c.Raggruppamento;
    return g;
}

TGrigliaSelezione TMaskForm::GrigliaElenco(const QString& Caption, const QString& Chiave, const QString& Valore,
                                           const QString& Condizione) const {
    return GrigliaElenco(CurrIdRes, CurrNomeTabella, FTipoQuadro != tqFuoriSQ, Caption, Chiave, Valore, Condizione);
}

// The section's own choice when it answers 1 to 96 (emptied once the choice is shown), else the
// one picked in the grid; empty when none.
TMaskForm::TSceltaElenco TMaskForm::SceltaElenco(const TGrigliaSelezione& Griglia) {
    if (DoHandleEvent(MSG_BEFORE_CONVALIDA_DICHIARANTE) == 1)
        return {PrgConf.CustomKey.Value, true};
    QString scelta;
    return {ServiziEsterni().ViewDBGridFormBySQLDefWidth(Griglia, scelta) ? scelta : QString(), false};
}

TMaskForm::TSceltaElenco::~TSceltaElenco() {
    if (DellaSezione)
        PrgConf.CustomKey.Value.clear();
}

void TMaskForm::MostraScelta() {
    CaricaQuadro(true);
    SetFocusEditSelezione();
    DoHandleEvent(MSG_AFTER_CONVALIDA_DICHIARANTE);
    if (FVista)
        FVista->FocusSuccessivo();
}

void TMaskForm::ElencoElementi() {
    const TSceltaElenco scelta =
        SceltaElenco(GrigliaElenco(QStringLiteral("Lista elementi"), KEY2, EditSelezione.Testo,
                                   SQLWhere(SQLConfrontoStr(KEY1, 0, CurrKey1))));
    const int n = NumeroSelettore(scelta.Valore, 0);
    if (n == 0)
        return;
    EditSelezione.Testo = QString::number(n);
    CurrKey2 = n;
    MostraScelta();
}

void TMaskForm::ElencoCodici() {
    const TSceltaElenco scelta = SceltaElenco(GrigliaElenco(QStringLiteral("Elenco"), KEY1, CurrKey1, {}));
    const QString& codice = scelta.Valore;
    if (codice.isEmpty() || !BloccaCodice(codice, QStringLiteral("Lettura elemento: ") + codice))
        return;
    EditSelezione.Testo = codice;
    CurrKey1 = codice;
    MostraScelta();
}

void TMaskForm::HandleIdMaskTabellaAnagrUnica(TMaskObj* Campo) {
    if (!Campo)
        return;
    try {
        QString scelta;
        const TGrigliaSelezione g = GrigliaElenco(0, GetNomeTabellaDaIdRes(0, 2), false,
                                                  QStringLiteral("Anagrafica centrale"), KEY1, Campo->AsString(), {});
        if (!ServiziEsterni().ViewDBGridFormBySQLDefWidth(g, scelta) || scelta.isEmpty())
            return;
        Campo->SetAsString(scelta);
        SetQuadroModificato(true);
    } catch (const EAbort&) {
        throw;
    } catch (...) {
        SegnalaEccezione(QStringLiteral("HandleIdMaskTabellaAnagrUnica"));
    }
}

// The property whose variations are listed: its own identifier, or the one it continues.
void TMaskForm::ElencoVariazioni() {
    const auto valore = [this](const QString& Colonna) {
        for (const auto& c : FMaskObjList)
            if (c->NomeCampo().compare(Colonna, Qt::CaseInsensitive) == 0)
                return c->AsString();
        return QString();
    };
    const bool terreni = CurrIdRes == PrgConf.ElencoVariazioniImmobili.IdResTerreni;
    QString immobile = valore(terreni ? QStringLiteral("idterreno") : QStringLiteral("idfabbrica"));
    if (const QString continua = valore(QStringLiteral("idcontinua")); !continua.isEmpty())
        immobile = continua;
    int elemento = 0;
    if (!ServiziEsterni().OpenElencoVariazioniImmobiliForm(CurrKey1, immobile, CurrNomeTabella, elemento, CurrIdRes) ||
        elemento == 0 || elemento == CurrKey2 || !SetFocusEditSelezione())
        return;
    EditSelezione.Testo = QString::number(elemento);
    CurrKey2 = elemento;
    MostraScelta();
}
