#include "masks/LibMaskForm.h"

#include "database/definizioni/LibResUtils.h"
#include "database/lock/LibLockUtils.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibDesktop.h"
#include "framework/LibEccezioni.h"
#include "framework/LibProgressForm.h"
#include "framework/LibRibbon.h"
#include "framework/LibUtils.h"
#include "masks/LibBldMaskForm.h"
#include "masks/LibMaskFormCampi.h"
#include "shell/LibMainForm.h"
#include "shell/LibStatoQuadri.h"

#include <QCoreApplication>
#include <QScopeGuard>
#include <algorithm>

// The mask's lifecycle: creation and destruction, the session of nested masks, the entries that
// open a mask or recompute a section, the dispatch of the mask events and the handlers of the
// fields. Loading and saving are in LibMaskFormRecord.cpp, elements and codes in
// LibMaskFormElementi.cpp.

TMaskForm* MaskFormCorrente = nullptr;
std::function<std::unique_ptr<TVistaMaskForm>(TMaskForm& Form)> CreaVistaMaskForm;

namespace {

// A code with no frontispiece row has no return yet: a new return's frontispiece closed before it
// was saved, or the registry card filled in for a code the taxpayer box does not know. A status
// update would make that row, and with it a return that never went through the frontispiece. A
// count that fails lets the update run as for a return that exists.
bool DichiarazioneNonCreata(const QString& Key1) {
    const QString tabella = GetNomeTabellaDaIdRes(IdResFrontespizio);
    return !tabella.isEmpty() &&
           EseguiSQLCount(tabella, QStringLiteral("key1"), SQLConfrontoStr(QStringLiteral("key1"), 0, Key1), 1).toInt() == 0;
}

QList<TMaskForm*>& Esistenti() {
    static QList<TMaskForm*> l;
    return l;
}

// Gives the current mask back when an entry ends, however it ends: masks nest, and a callback
// that opened or recomputed another section finds its own mask current again.
class TSessioneMaskForm {
public:
    TSessioneMaskForm() : FPrecedente(MaskFormCorrente) { MaskFormCorrente = nullptr; }
    ~TSessioneMaskForm() { MaskFormCorrente = FPrecedente; }
    TSessioneMaskForm(const TSessioneMaskForm&) = delete;
    TSessioneMaskForm& operator=(const TSessioneMaskForm&) = delete;

private:
    TMaskForm* FPrecedente;
};

// Makes a mask current for one event and gives the previous one back however the event ends;
// a previous mask freed meanwhile is not given back.
class TMaskFormCorrenteDurante {
public:
    explicit TMaskFormCorrenteDurante(TMaskForm* Form) : FPrecedente(MaskFormCorrente) { MaskFormCorrente = Form; }
    ~TMaskFormCorrenteDurante() {
        MaskFormCorrente = FPrecedente && Esistenti().contains(FPrecedente) ? FPrecedente : nullptr;
    }
    TMaskFormCorrenteDurante(const TMaskFormCorrenteDurante&) = delete;
    TMaskFormCorrenteDurante& operator=(const TMaskFormCorrenteDurante&) = delete;

private:
    TMaskForm* FPrecedente;
};

void MessaggioErrore(const QString& Funzione, const QString& Riga) {
    ViewMessaggio({QStringLiteral("Errore nella funzione: ") + Funzione, Riga}, {}, mtInformation);
}

QString NonTrovato(int IdRes) {
    return QStringLiteral("IdRes: ") + QString::number(IdRes) + QStringLiteral(" non trovato");
}

TTipoQuadro TipoQuadroDaIdRes(int IdRes) {
    if (IsIdResDiSistema(IdRes))
        return tqFuoriSQ;
    return IsQuadroAdElementi(IdRes) ? tqElementi : tqSingolo;
}

// What every entry gives the mask before it is built.
struct TImpostazioniMaskForm {
    int IdRes;
    QString NomeTabella;
    QString VersioneQuadro;
    THandleEventCallBack HandleEvent;
    QList<int> RelazioniDipendenze;
    quint8 IndiceIstruzioni;
    quint8 IndiceModello;
    bool CompattaElementi;
    bool Ricalcolo;
};

// What an entry gives a mask, built now or kept by a series for another return.
void ImpostaMaskForm(TMaskForm& F, TTipoQuadro Tipo, const TImpostazioniMaskForm& I) {
    F.SetTipoQuadro(Tipo);
    F.FRicalcolo = I.Ricalcolo;
    if (PrgConf.ShowProgressMaskForm && !F.ProgressForm)
        F.ProgressForm = CreateProgressForm();
    F.VersioneQuadro = I.VersioneQuadro;
    F.HandleEvent = I.HandleEvent;
    F.CurrNomeTabella = I.NomeTabella;
    F.NomeFileIstruzioni = GetFileIstruzioniPdf(I.IndiceIstruzioni);
    F.NomeFileModello = GetFilePdfAggiuntivo(I.IndiceModello);
    F.CurrIdRes = I.IdRes;
    F.CreaRelazioniDipendenze(I.RelazioniDipendenze, I.IdRes);
    F.FCompattaElementi = I.CompattaElementi;
}

std::unique_ptr<TMaskForm> NuovaMaskForm(TTipoQuadro Tipo, const TImpostazioniMaskForm& I) {
    auto f = std::make_unique<TMaskForm>();
    ImpostaMaskForm(*f, Tipo, I);
    return f;
}

// The taxpayer's rows of the table; -1 when they could not be counted (reported).
int ContaRighe(const QString& Tabella, const QString& Key1) {
    return EseguiSQLCount(Tabella, QStringLiteral("*"), SQLConfrontoStr(QStringLiteral("key1"), 0, Key1), -1)
        .toInt();
}

// Element by element: every one, or those asked for that exist, with the progress of the run.
void RicalcolaElementi(TMaskForm& Form, int N, const QList<int>& Chiavi, const QString& ValoreSelezione,
                       bool QuadroDiSolaConsultazione) {
    const QString key = Form.CurrKey1;
    const auto ricalcola = [&](int Elemento, int Posizione, int Totale, const QString& Piede) {
        Form.CurrKey1 = key;
        Form.CurrKey2 = Elemento;
        SetProgressFormDescr(Form.ProgressForm, QStringLiteral("Ricalcolo in corso per: ") + key,
                             qRound(100.0 * Posizione / Totale));
        SetProgressFormFooter(Form.ProgressForm, Piede);
        Form.Start(ValoreSelezione, QuadroDiSolaConsultazione);
    };
    if (Chiavi.isEmpty()) {
        for (int i = 1; i <= N; ++i)
            ricalcola(i, i, N, QStringLiteral("Elemento ") + QString::number(i) + QStringLiteral(" di ") + QString::number(N));
        return;
    }
    const int totale = int(Chiavi.size());
    for (int p = 1; p <= totale; ++p) {
        const int k = Chiavi[p - 1];
        if (k >= 1 && k <= N)
            ricalcola(k, p, totale,
                      QStringLiteral("Elemento ") + QString::number(k) + QStringLiteral(" [ ") + QString::number(p) +
                          QStringLiteral(" di ") + QString::number(totale) + QStringLiteral(" ]"));
    }
}

// Lets the posted messages run (the main window's answer to a closed mask), then frees the mask.
void LiberaMaskForm(std::unique_ptr<TMaskForm>& Form) {
    QCoreApplication::processEvents();
    TMaskForm* f = Form.release();
    LiberaMaskFormSeAperta(f);
}

// A recalculation: the taxpayer's rows counted first (none: nothing is created, no event is
// sent; unreadable: no success), then the mask without a window runs under its table's lock, and
// the current mask is given back. The mask is built for the recalculation and freed after it, or,
// in a series, built at the section's first recalculation and kept for the next return.
bool EseguiRicalcolo(const QString& Funzione, TTipoQuadro Tipo, TImpostazioniMaskForm I,
                     const std::function<int(const QString& Tabella, const QString& Key1)>& Conta,
                     const std::function<void(TMaskForm& Form, int Righe)>& Esegui) {
    I.NomeTabella = GetNomeTabellaDaIdRes(I.IdRes, 1);
    if (I.NomeTabella.isEmpty()) {
        MessaggioErrore(Funzione, NonTrovato(I.IdRes));
        return false;
    }
    const QString key = PrgConf.CurrDich.CodFiscEsteso;
    const int righe = Conta(I.NomeTabella, key);
    if (righe <= 0)
        return righe == 0;

    const TSessioneMaskForm sessione;
    std::unique_ptr<TMaskForm> propria;
    TMaskForm* form = nullptr;
    bool risultato = false;
    try {
        form = TSerieMaschereRicalcolo::Prendi(I.IdRes);
        if (form)
            ImpostaMaskForm(*form, Tipo, I);
        else
            propria = NuovaMaskForm(Tipo, I);
        SetProgressFormDescr((form ? form : propria.get())->ProgressForm,
                             QStringLiteral("Ricalcolo in corso per: ") + key, 0);
        if (!form) {
            BuildMaskForm(propria.get(), I.IdRes);
            form = TSerieMaschereRicalcolo::Tiene(I.IdRes) ? TSerieMaschereRicalcolo::Tieni(std::move(propria))
                                                           : propria.get();
        }
        form->CurrKey1 = key;
        if (form->BloccaTabellaRicalcolo()) {
            Esegui(*form, righe);
            risultato = !form->ErroreRicalcolo();
        }
    } catch (...) {
        SegnalaEccezione(Funzione);
    }
    if (form && !propria) {
        // What freeing it does, the mask kept.
        QCoreApplication::processEvents();
        TSerieMaschereRicalcolo::Rendi(form);
    } else {
        LiberaMaskForm(propria);
    }
    return risultato;
}

TSerieMaschereRicalcolo* SerieMaschereAttiva = nullptr;

} // namespace

bool IsIdResAnagraficaUnica(int IdRes) {
    return IdRes == 0 || IdRes == 98 || IdRes == 99 || IdRes == 500;
}

const QList<TMaskForm*>& MaskFormEsistenti() {
    return Esistenti();
}

int NumeroMaskFormAperte() {
    if (!MainForm)
        return 0;
    int n = 0;
    for (const TMaskForm* f : Esistenti())
        n += f->Vista() != nullptr;
    return n;
}

// ---------------------------------------------------------------------------------------------
// Creation and destruction
// ---------------------------------------------------------------------------------------------

// What a section may set up on a mask as built, as values: its fields, its sections' state and
// labels, its commands and its links to the registry.
struct TMaskForm::TStatoCostruito {
    struct TSezione {
        bool Espanso, Visibile, TitoloVisibile;
        std::vector<TMaskLabel> Etichette;
    };
    std::vector<TMaskObj::TStatoCostruito> Campi;
    std::vector<TSezione> Sezioni;
    QString Caption;
    std::array<TStatoComando, NumeroBottoniMaskForm> Bottoni;
    std::array<bool, NumeroBarreMaskForm> BarreVisibili;
    QList<TComandoMaskForm> ComandiAvanzate;
    QStringList NomeCampiAUExt;
    QList<int> IdMaskDestAUExt;
    bool ShowButtonCreaCodFisc;
    TCasellaTesto EditInfoKey1;
    TSelettore EditSelezione;
    TCasellaTesto LabelElementi;
    TCasellaStato CheckBoxDaRivedere;
    TCasellaStato CheckBoxDisabilitaControlli;
};

namespace {

// The window's settings that a section's start may change, copied between the mask and what it
// kept of them as built: one list for both ways, so that neither forgets one.
template <typename Da, typename A> void CopiaImpostazioni(const Da& d, A& a) {
    a.Caption = d.Caption;
    a.Bottoni = d.Bottoni;
    a.BarreVisibili = d.BarreVisibili;
    a.ComandiAvanzate = d.ComandiAvanzate;
    a.NomeCampiAUExt = d.NomeCampiAUExt;
    a.IdMaskDestAUExt = d.IdMaskDestAUExt;
    a.ShowButtonCreaCodFisc = d.ShowButtonCreaCodFisc;
    a.EditInfoKey1 = d.EditInfoKey1;
    a.EditSelezione = d.EditSelezione;
    a.LabelElementi = d.LabelElementi;
    a.CheckBoxDaRivedere = d.CheckBoxDaRivedere;
    a.CheckBoxDisabilitaControlli = d.CheckBoxDisabilitaControlli;
}

} // namespace

TMaskForm::TMaskForm() : FMisuraTesto(std::make_unique<TMisuraTestoFissa>()) {
    MaskFormCorrente = this;
    Esistenti().append(this);
    EditSelezione.Hint = QStringLiteral("Per inserire un nuovo codice, premere il pulsante \"Nuovo\"");
}

TMaskForm::~TMaskForm() {
    try {
        FreeProgressForm(ProgressForm);
        // A section that was told of the mask is told of its end.
        if (HandleEvent && StartInizializzata)
            DoHandleEvent(MSG_FREE_MASK_FORM);
        SbloccaCodice();
        if (FTabellaBloccata)
            EndLockNomeTabella(CurrNomeTabella);
        if (MaskFormCorrente == this)
            MaskFormCorrente = nullptr;
        // The last window to close, or any recalculation, tells the main window.
        const bool avvisa = HandleEvent && MainForm && FTipoQuadro != tqFuoriSQ &&
                            (FRicalcolo || (FVista && NumeroMaskFormAperte() == 1));
        Esistenti().removeOne(this);
        // The window goes first, so that no control outlives the field it shows; then the
        // fields, which close their lookups while the panels they name still exist.
        FVista.reset();
        FMaskObjList.clear();
        if (avvisa) {
            MainForm->PostaMessaggio(WM_MAINFORM_MASKFORM_CHIUSA, CurrIdRes, FRicalcolo ? 1 : 0);
            // The closing ends once the main window has taken the taxpayer back.
            if (FChiusura)
                QMetaObject::invokeMethod(
                    MainForm, [Chiusura = std::move(FChiusura)] { Chiusura->Concludi(); }, Qt::QueuedConnection);
        }
        FChiusura.reset();
    } catch (...) {
        Esistenti().removeOne(this);
        if (MaskFormCorrente == this)
            MaskFormCorrente = nullptr;
        SegnalaEccezione(QStringLiteral("FormDestroy"));
    }
}

void TMaskForm::MemorizzaStatoCostruito() {
    auto s = std::make_unique<TStatoCostruito>();
    for (const auto& c : FMaskObjList)
        s->Campi.push_back(c->StatoCostruito());
    for (const auto& g : LayoutSezioni) {
        TStatoCostruito::TSezione sezione{g->Espanso, g->Visibile, g->TitoloVisibile, {}};
        if (g->Pannello)
            for (const auto& e : g->Pannello->Etichette)
                sezione.Etichette.push_back(*e);
        s->Sezioni.push_back(std::move(sezione));
    }
    CopiaImpostazioni(*this, *s);
    FStatoCostruito = std::move(s);
}

void TMaskForm::RipristinaStatoCostruito() {
    if (!FStatoCostruito)
        return;
    const TStatoCostruito& s = *FStatoCostruito;
    for (size_t i = 0; i < FMaskObjList.size() && i < s.Campi.size(); ++i)
        FMaskObjList[i]->RipristinaStatoCostruito(s.Campi[i]);
    for (size_t i = 0; i < LayoutSezioni.size() && i < s.Sezioni.size(); ++i) {
        TGruppoSezione& g = *LayoutSezioni[i];
        const TStatoCostruito::TSezione& sezione = s.Sezioni[i];
        g.Espanso = sezione.Espanso;
        g.Visibile = sezione.Visibile;
        g.TitoloVisibile = sezione.TitoloVisibile;
        if (!g.Pannello)
            continue;
        // The labels a section added go (the lines' own stay where the layout put them).
        std::vector<std::unique_ptr<TMaskLabel>>& etichette = g.Pannello->Etichette;
        etichette.resize(std::min(etichette.size(), sezione.Etichette.size()));
        for (size_t e = 0; e < etichette.size(); ++e)
            *etichette[e] = sezione.Etichette[e];
    }
    CopiaImpostazioni(s, *this);
    // Nothing of the return before: its rows, its marks, its check of the lock, its start.
    StartInizializzata = false;
    ExitInProgress = false;
    ExitResult = 0;
    CurrMaskObj = PrevMaskObj = nullptr;
    CurrKey1.clear();
    CurrKey2 = 0;
    MaxInputElemento = 1;
    FValoriAnagrafica.clear();
    FQuadroDaRivedere = false;
    FQuadroModificato = false;
    FEditMode = emInserimento;
    FCalcoloManuale = false;
    FQuadroSolaConsultazione = false;
    FMarcheScritte = false;
    FDatiCambiati = true;
    FVerificata = -1;
    FErroreRicalcolo = false;
    FElementoMancante = false;
    FRigaRicalcolo.Chiudi();
    FScrittureAllaLettura = 0;
    FPresaAllaLettura = 0;
    FRigaLetta.reset();
    FChiaveLetta.clear();
    FRifiuto.clear();
    FSalvataggioNegato.clear();
    FScritturaNonRiuscita = false;
    FScritturaRicalcolo.reset();
}

void TMaskForm::ConcludiRicalcolo() {
    FreeProgressForm(ProgressForm);
    ProgressForm = nullptr;
    if (HandleEvent && StartInizializzata)
        DoHandleEvent(MSG_FREE_MASK_FORM);
    if (FTabellaBloccata)
        EndLockNomeTabella(CurrNomeTabella);
    FTabellaBloccata = false;
    FRigaRicalcolo.Chiudi();
    FScritturaRicalcolo.reset();
    if (HandleEvent && MainForm && FTipoQuadro != tqFuoriSQ)
        MainForm->PostaMessaggio(WM_MAINFORM_MASKFORM_CHIUSA, CurrIdRes, 1);
    // The section's routine is not called again until the mask serves another recompute.
    HandleEvent = nullptr;
    StartInizializzata = false;
}

TMaskObj* TMaskForm::AggiungiMaskObj(std::unique_ptr<TMaskObj> Campo) {
    TMaskObj* c = Campo.get();
    FMaskObjList.push_back(std::move(Campo));
    if (FIndiceValido)
        IndicizzaMaskObj(c);
    c->SetMaskForm(this);
    return c;
}

namespace {

// Beyond it a field's number goes to the hash: the plain table holds a pointer per number below.
constexpr int LimiteIndiceDiretto = 1 << 16;

bool IndiceDiretto(int IdMask) {
    return IdMask >= 0 && IdMask < LimiteIndiceDiretto;
}

} // namespace

// The first field with a number keeps it.
void TMaskForm::IndicizzaMaskObj(TMaskObj* Campo) const {
    const int id = Campo->IdMask();
    if (!IndiceDiretto(id)) {
        if (!FIndiceAltriIdMask.contains(id))
            FIndiceAltriIdMask.insert(id, Campo);
        return;
    }
    if (size_t(id) >= FIndiceIdMask.size())
        FIndiceIdMask.resize(size_t(id) + 1, nullptr);
    if (!FIndiceIdMask[size_t(id)])
        FIndiceIdMask[size_t(id)] = Campo;
}

// The look-up past the plain table, rebuilding the index first when a number changed.
TMaskObj* TMaskForm::TrovaMaskObjIndice(int IdMask) const {
    if (!FIndiceValido) {
        FIndiceIdMask.clear();
        FIndiceAltriIdMask.clear();
        for (const auto& c : FMaskObjList)
            IndicizzaMaskObj(c.get());
        FIndiceValido = true;
    }
    if (!IndiceDiretto(IdMask))
        return FIndiceAltriIdMask.value(IdMask, nullptr);
    return size_t(IdMask) < FIndiceIdMask.size() ? FIndiceIdMask[size_t(IdMask)] : nullptr;
}

void TMaskForm::CreaRelazioniDipendenze(const QList<int>& RD, int AIdRes) {
    RelazioniDipendenze = RD;
    RelazioniDipendenze.append(-AIdRes);
}

QList<int> TMaskForm::MarcheDipendenze() const {
    const auto esterna = [this](int IdRes) {
        return std::any_of(Esistenti().cbegin(), Esistenti().cend(), [&](const TMaskForm* f) {
            return f != this && f->CurrIdRes == IdRes && f->CurrKey1.compare(CurrKey1, Qt::CaseInsensitive) == 0;
        });
    };
    QList<int> marche;
    for (const int d : RelazioniDipendenze)
        if (d <= 0 || !esterna(d))
            marche << d;
    return marche;
}

// ---------------------------------------------------------------------------------------------
// Properties
// ---------------------------------------------------------------------------------------------

void TMaskForm::Aggiorna() const {
    if (FVista)
        FVista->Aggiorna();
}

void TMaskForm::SetQuadroDaRivedere(bool Valore) {
    FQuadroDaRivedere = Valore;
    CheckBoxDaRivedere.Spuntata = Valore;
    Aggiorna();
}

void TMaskForm::SetCalcoloManuale(bool Valore) {
    FCalcoloManuale = Valore;
    CheckBoxDisabilitaControlli.Spuntata = Valore;
    Aggiorna();
}

void TMaskForm::SetQuadroModificato(bool Valore) {
    FQuadroModificato = Valore;
    FValoriDigitati = Valore;
    PannelliStato[1] = Valore ? QStringLiteral("Modificato") : QString();
    Aggiorna();
}

void TMaskForm::SegnaValoreCalcolato() {
    const bool digitati = FValoriDigitati;
    SetQuadroModificato(true);
    FValoriDigitati = digitati;
}

void TMaskForm::SetEditMode(TEditMode Valore) {
    FEditMode = Valore;
    PannelliStato[0] = Valore == emModifica ? QStringLiteral("Variazione") : QStringLiteral("Inserimento");
    if (Valore == emInserimento)
        PannelliStato[4].clear();
    Aggiorna();
}

void TMaskForm::SetQuadroSolaConsultazione(bool Valore) {
    FQuadroSolaConsultazione = Valore;
    for (const auto& c : FMaskObjList) {
        if (c->TipoInput == 0)
            continue;
        c->SetReadOnly(Valore);
        c->SetEnabled(!Valore);
    }
    CheckBoxDaRivedere.Abilitata = !Valore;
    if (Valore)
        CheckBoxDisabilitaControlli.Abilitata = false;
    Aggiorna();
}

void TMaskForm::CheckBoxDaRivedereCambiata(bool Spuntata) {
    SetQuadroDaRivedere(Spuntata);
    SetQuadroModificato(true);
}

void TMaskForm::CheckBoxDisabilitaControlliCambiata(bool Spuntata) {
    SetCalcoloManuale(Spuntata);
    SetQuadroModificato(true);
}

void TMaskForm::AggiornaBarre() {
    const auto visibili = [this](std::initializer_list<TBottoneMaskForm> Codici) {
        return std::any_of(Codici.begin(), Codici.end(), [this](TBottoneMaskForm b) { return Bottoni[b].Visibile; });
    };
    BarreVisibili[bbComandi] = visibili({bmNuovo, bmElenco, bmPrecedente, bmSuccessivo, bmSalva, bmSalvaEdEsci,
                                         bmCancella, bmDuplica, bmElencoVariazioni});
    BarreVisibili[bbOperazioni] = visibili({bmIstruzioni, bmStampa, bmCalcolatrice, bmCreaCodFisc});
    Aggiorna();
}

// ---------------------------------------------------------------------------------------------
// The window
// ---------------------------------------------------------------------------------------------

void TMaskForm::SetVista(std::unique_ptr<TVistaMaskForm> Vista) {
    FVista = std::move(Vista);
}

bool TMaskForm::SetFocusEditSelezione() {
    if (!FVista)
        return true;
    return FVista->PuoRicevereFocus(cmSelezione, nullptr) && FVista->ImpostaFocus(cmSelezione, nullptr);
}

bool TMaskForm::SetFocusEditInfoKey1() {
    if (!FVista)
        return true;
    return FVista->PuoRicevereFocus(cmInfoKey1, nullptr) && FVista->ImpostaFocus(cmInfoKey1, nullptr);
}

bool TMaskForm::SetFocusCampo(TMaskObj* Campo) {
    return FVista && Campo && FVista->PuoRicevereFocus(cmCampo, Campo) && FVista->ImpostaFocus(cmCampo, Campo);
}

void TMaskForm::ChiudiMaschera(int Risultato) {
    if (ExitInProgress)
        return;
    ExitInProgress = true;
    ExitResult = Risultato;
    if (FVista)
        FVista->Chiudi();
}

bool TMaskForm::FormCloseQuery() {
    if (ExitInProgress)
        return true;
    // A save that runs finishes first: the window is not taken from under it.
    if (FInSalva)
        return false;
    // A window that may save no more can only drop what it holds.
    if (!FSalvataggioNegato.isEmpty())
        return ConfermaAbbandonoValori();
    if (!FQuadroModificato || !PrgConf.Impostazioni.ApplicazioneUtente.ChiediConfermaExitMaskForm)
        return true;
    // Saving is the answer that loses nothing.
    const int r = ViewQueryMessaggioStr(QStringLiteral("Salvare il quadro prima di uscire?"), {}, mtConfirmation,
                                        {mbYes, mbNo, mbCancel}, mbYes);
    if (r == mrYes)
        return SalvaMaschera(false, true);
    // A question closed without an answer keeps the window, as "Annulla" does.
    return r == mrNo;
}

void TMaskForm::FormClose() {
    if (!FChiusura)
        FChiusura = std::make_shared<TChiusuraFinestra>(Caption);
    SbloccaCodice();
    if (!FScritturaNonRiuscita)
        AggiornaStatoQuadro();
}

bool TMaskForm::TieneStatoQuadro() const {
    return !FRicalcolo && !FQuadroSolaConsultazione && !IsIdResDiSistema(CurrIdRes);
}

bool TMaskForm::AggiornaStatoQuadro() {
    if (!TieneStatoQuadro() || DichiarazioneNonCreata(CurrKey1))
        return true;
    return UpdateStatusSQ(CurrIdRes, CurrKey1);
}

void TMaskForm::FormShow() {
    PannelliStato[5] = QStringLiteral("Ver. ") + VersioneQuadro;
    if (FTipoQuadro != tqSingolo)
        SetFocusEditSelezione();
    AggiornaBarre();
    if (FVista && !FQuadroSolaConsultazione && CurrIdRes == 0 && CurrKey1.isEmpty() && EditSelezione.Testo.isEmpty())
        FVista->PostaMessaggio(WM_MASKFORM_PREMI_BOTTONE, bmNuovo, 0);
}

void TMaskForm::MostraInfo(const QStringList& Righe, const QString& Caption) {
    CaptionInfo = Caption;
    RigheInfo = Righe;
    RigaInfoSelezionata = -1;
    Aggiorna();
}

// ---------------------------------------------------------------------------------------------
// Dispatch
// ---------------------------------------------------------------------------------------------

qint32 TMaskForm::DoHandleEvent(quint32 Msg, qint32 wParam, qint32 lParam) {
    THandleEventParams p{};
    return DoHandleEvent(Msg, wParam, lParam, p);
}

qint32 TMaskForm::DoHandleEvent(quint32 Msg, qint32 wParam, qint32 lParam, THandleEventParams& Params) {
    // The mask that receives an event is the one its field routines act on, for as long as the
    // event lasts: another mask's save asking this one to take up values (1126) must not write
    // into the mask that saved.
    const TMaskFormCorrenteDurante corrente(this);
    try {
        if (Msg == MSG_CALCOLO && FRicalcolo && DoHandleEvent(MSG_IF_ESEGUI_RICALCOLO, wParam, lParam, Params) == 1)
            return 0;
        return HandleEvent ? HandleEvent(Msg, wParam, lParam, Params) : 0;
    } catch (const EAbort&) {
        // The program is being ended: that must reach the entry that opened the mask.
        throw;
    } catch (...) {
        QStringList righe;
        try {
            righe = GetStatusInfo(Msg, wParam, lParam);
        } catch (...) {
            SegnalaEccezioneParametri(QStringLiteral("DoHandleEvent.GetStatusInfo"),
                                      {QStringLiteral("Messaggio: ") + QString::number(Msg),
                                       QStringLiteral("WParam: ") + QString::number(wParam),
                                       QStringLiteral("LParam: ") + QString::number(lParam)});
            return 0;
        }
        SegnalaEccezioneParametri(QStringLiteral("DoHandleEvent (TMaskForm)"), righe);
        return 0;
    }
}

QStringList TMaskForm::GetStatusInfo(quint32 Msg, qint32 wParam, qint32 lParam) const {
    QStringList r = {QStringLiteral("Quadro: ") + Caption, QStringLiteral("Messaggio: ") + GetNomeMessaggio(qint32(Msg)),
                     QStringLiteral("WParam: ") + QString::number(wParam),
                     QStringLiteral("LParam: ") + QString::number(lParam)};
    if (CurrMaskObj) {
        const TResInfoData& d = CurrMaskObj->ResInfoData();
        r << QString() << QStringLiteral("Nome campo: ") + d.NomeCampo
          << QStringLiteral("Tipo input: ") + GetNomeTipoInput(CurrMaskObj->TipoInput)
          << QStringLiteral("IdMask: ") + QString::number(d.IdMask) << QStringLiteral("Tipo campo: ") + d.TipoCampo;
    }
    r << QString() << QStringLiteral("IdRes: ") + QString::number(CurrIdRes)
      << QStringLiteral("Quadro da rivere: ") + BoolToSiNo(FQuadroDaRivedere)
      << QStringLiteral("Quadro modificato: ") + BoolToSiNo(FQuadroModificato)
      << QStringLiteral("Calcolo manuale: ") + BoolToSiNo(FCalcoloManuale)
      << QStringLiteral("Ricalcolo: ") + BoolToSiNo(FRicalcolo)
      << QStringLiteral("Quadro di sola consultazione: ") + BoolToSiNo(FQuadroSolaConsultazione)
      << QStringLiteral("Key1: ") + CurrKey1 << QStringLiteral("Key2: ") + QString::number(CurrKey2)
      << QStringLiteral("Nome tabella: ") + CurrNomeTabella << QStringLiteral("Versione quadro: ") + VersioneQuadro
      << (FEditMode == emModifica ? QStringLiteral("Edit mode: Modifica") : QStringLiteral("Edit mode: Inserimento"));
    return r;
}

void TMaskForm::MessaggioPrivato(quint32 Numero, qint32 wParam, qint32) {
    if (Numero == WM_MASKFORM_DORIPRESA)
        DoHandleEvent(MSG_DORIPRESA, 0, 0);
    // A button the section hid is not there to be pressed, by a message either (its key still
    // runs an enabled command: PremiBottone).
    else if (Numero == WM_MASKFORM_PREMI_BOTTONE && wParam >= 0 && wParam < NumeroBottoniMaskForm &&
             Bottoni[size_t(wParam)].Visibile)
        PremiBottone(wParam);
}

// ---------------------------------------------------------------------------------------------
// Start
// ---------------------------------------------------------------------------------------------

void TMaskForm::Start(const QString& ValoreSelezione, bool QuadroDiSolaConsultazione) {
    const bool primo = !StartInizializzata;
    const auto fine = qScopeGuard([this] { StartInizializzata = true; });
    if (primo)
        CollegaEventiCampi();

    bool solaLettura = QuadroDiSolaConsultazione;
    if (!solaLettura && FTipoQuadro != tqFuoriSQ) {
        // In recalculation every element belongs to the same return: its mark is read once.
        if (!FRicalcolo || FVerificata < 0)
            FVerificata = IsDichiarazioneVerificata(CurrKey1) ? 1 : 0;
        solaLettura = FVerificata == 1;
        if (solaLettura && !FRicalcolo)
            ViewMessaggio({QStringLiteral("Quadro di sola consultazione"), QString(),
                           QStringLiteral("Per riattivare il quadro togliere la spunta da \"Verificata\"")},
                          {}, mtInformation);
        // A return another workstation took from this one is shown, never written, until the
        // taxpayer is selected again.
        if (const QString titolare = FRicalcolo || solaLettura ? QString() : LockChiavePerso(ChiaveLockRecord());
            !titolare.isEmpty()) {
            solaLettura = true;
            ViewMessaggio({QStringLiteral("Quadro di sola consultazione"), QString(),
                           QStringLiteral("La dichiarazione ") + CurrKey1 + QStringLiteral(" è ora in uso da ") +
                               titolare + u'.',
                           QStringLiteral("Per riprendere il lavoro selezionare di nuovo il contribuente.")},
                          {}, mtInformation);
        }
    }
    SetQuadroSolaConsultazione(solaLettura);
    if (!FRicalcolo)
        ImpostaBottoni();
    if (primo)
        DoHandleEvent(MSG_INIT_MASK_FORM);

    if (FRicalcolo) {
        // A number missing among the elements (deleted without renumbering) is no failure of the
        // run: there is nothing to recompute there.
        if (CaricaQuadro(true) ? SalvaQuadroEsito() == esErrore : !FElementoMancante)
            FErroreRicalcolo = true;
        return;
    }

    if (!PreparaPannelloSinistro(ValoreSelezione))
        return;
    if (solaLettura) {
        CaricaQuadro(false);
        MostraSolaConsultazione();
    } else {
        CaricaQuadro(true);
    }
    if (CurrKey2 > 0)
        EditSelezione.Testo = QString::number(CurrKey2);
    AggiornaBarre();
    GruppoStatoCompilazioneVisibile = CheckBoxDaRivedere.Visibile || CheckBoxDisabilitaControlli.Visibile;
    if (primo)
        DoHandleEvent(MSG_AFTER_INIT_MASK_FORM);
    LabelHeader = PrgConf.CurrDich.CodFiscEsteso.compare(CurrKey1, Qt::CaseInsensitive) == 0
                      ? GetIntestazioneMainForm()
                      : QString();
    // Fields that the callback enabled at 56 are locked again.
    if (solaLettura)
        SetQuadroSolaConsultazione(true);
    Aggiorna();
}

bool TMaskForm::PreparaPannelloSinistro(const QString& ValoreSelezione) {
    EditSelezione.Grassetto = PrgConf.Impostazioni.Utente.BoldInput;
    EditInfoKey1.Caption = PrgConf.SelDich.LabelCaption;
    EditInfoKey1.Testo = CurrKey1;
    switch (FTipoQuadro) {
    case tqSingolo:
        EditSelezione.Visibile = false;
        LabelElementi.Visibile = false;
        return true;
    case tqElementi:
        EditSelezione.SoloCifre = true;
        EditSelezione.MaxLength = 5;
        EditSelezione.Caption = QStringLiteral("Numero elemento");
        return true;
    case tqFuoriSQ:
        break;
    }
    EditInfoKey1.Visibile = false;
    LabelElementi.Visibile = false;
    const TResInfo* res = GetResInfo(CurrIdRes, 0);
    if (!res || res->SectionCount() < 2)
        return false;
    const QString primo = res->GetSection(1);
    const QString descrizione = res->MemIniFile->ReadString(primo, QStringLiteral("Descrizione"));
    EditSelezione.Caption = descrizione.isEmpty() ? primo : descrizione;
    if (res->MemIniFile->ReadString(primo, QStringLiteral("TipoCampo")) == QStringLiteral("A")) {
        EditSelezione.MaxLength = res->MemIniFile->ReadInteger(primo, QStringLiteral("LenCampo"), 0);
        EditSelezione.Maiuscole = true;
        EditSelezione.SoloCifre = false;
        if (EditSelezione.Testo.isEmpty())
            EditSelezione.Testo = ValoreSelezione;
    } else {
        EditSelezione.SoloCifre = true;
        EditSelezione.MaxLength = 5;
        if (EditSelezione.Testo.isEmpty()) {
            bool ok = false;
            const int n = ValoreSelezione.trimmed().toInt(&ok);
            EditSelezione.Testo = QString::number(ok ? n : 0);
        }
    }
    if (CurrIdRes >= 100)
        CurrKey1.clear();
    if (!EditSelezione.Testo.isEmpty())
        CurrKey1 = EditSelezione.Testo;
    else
        EditSelezione.Testo = CurrKey1;
    CurrKey2 = 0;
    // A code is held while it is shown; one held by another workstation is not opened.
    if (!CurrKey1.isEmpty() && !BloccaCodice(CurrKey1, QStringLiteral("Lettura elemento: ") + CurrKey1)) {
        CurrKey1.clear();
        EditSelezione.Testo.clear();
    }
    return true;
}

void TMaskForm::MostraSolaConsultazione() {
    Hint = QStringLiteral("Quadro di sola consultazione");
    if (!Caption.endsWith(QStringLiteral(" (Quadro di sola consultazione)")))
        Caption += QStringLiteral(" (Quadro di sola consultazione)");
    PannelliStato[2] = QStringLiteral("Quadro di sola consultazione");
    Aggiorna();
}

// ---------------------------------------------------------------------------------------------
// The fields' handlers
// ---------------------------------------------------------------------------------------------

void TMaskForm::CollegaEventiCampi() {
    for (const auto& c : FMaskObjList) {
        c->OnKeyDown = [this](TMaskObj* Campo, quint16& Key, Qt::KeyboardModifiers) {
            if (Campo->IdMask() != 0)
                DoHandleEvent(MSG_ON_KEY_DOWN, Campo->IdMask(), Key);
        };
        c->OnEnter = [this](TMaskObj* Campo) { OnEnterCampo(Campo); };
        c->OnExit = [this](TMaskObj* Campo) { OnExitCampo(Campo); };
        c->OnChange = [this](TMaskObj* Campo) { OnChangeCampo(Campo); };
        c->OnEditButtonClick = [this](TMaskObj* Campo, int Indice) { OnEditButtonClickCampo(Campo, Indice); };
        c->OnClick = [this](TMaskObj* Campo) {
            if (Campo->IdMask() != 0)
                DoHandleEvent(MSG_ON_CLICK, Campo->IdMask(), 0);
        };
        c->OnCloseUp = [this](TMaskObj* Campo) {
            if (Campo->IdMask() != 0)
                DoHandleEvent(MSG_ON_CLOSEUP, Campo->IdMask(), 0);
        };
        ShowButtonCreaCodFisc = ShowButtonCreaCodFisc || c->TipoInput == TIPO_INPUT_CODICI_ANAGRAFICA_UNICA ||
                                c->TipoInput == TIPO_INPUT_CODICEFISCALE_ANAGRAFICA_UNICA;
    }
}

void TMaskForm::OnEnterCampo(TMaskObj* Campo) {
    CurrMaskObj = Campo;
    if (Campo->IdMask() == 0)
        return;
    if (ShowButtonCreaCodFisc)
        Bottoni[bmCreaCodFisc].Abilitato = Campo->TipoInput == TIPO_INPUT_CODICI_ANAGRAFICA_UNICA ||
                                           Campo->TipoInput == TIPO_INPUT_CODICEFISCALE_ANAGRAFICA_UNICA;
    // Each visit starts editable (as its definition says): the callback may lock it for this one.
    // With the checks off the section is not asked, and the user may override a computed field.
    Campo->SetReadOnly(FQuadroSolaConsultazione || (!FCalcoloManuale && Campo->ResInfoData().SolaLettura));
    const quint32 scrittureInfo = ScrittureInfo;
    if (!FCalcoloManuale && DoHandleEvent(MSG_ON_ENTER, Campo->IdMask(), 0) == 1 && !FQuadroSolaConsultazione)
        Campo->SetReadOnly(true);
    ImpostaStatoCampo(Campo);
    if (ScrittureInfo == scrittureInfo)
        MostraInfoIngresso(Campo);
    Aggiorna();
}

void TMaskForm::ImpostaStatoCampo(const TMaskObj* Campo) {
    if (FQuadroSolaConsultazione) {
        PannelliStato[2] = QStringLiteral("Quadro di sola consultazione");
        return;
    }
    QStringList stato;
    if (Campo->Obbligatorio())
        stato << QStringLiteral("Campo Obbligatorio");
    if (Campo->ReadOnly())
        stato << QStringLiteral("Campo di sola lettura");
    PannelliStato[2] = stato.join(QStringLiteral(" - "));
}

void TMaskForm::OnExitCampo(TMaskObj* Campo) {
    PrevMaskObj = Campo;
    // "Crea C.F." follows the focus: it serves the tax-code field being edited only.
    if (ShowButtonCreaCodFisc && Bottoni[bmCreaCodFisc].Abilitato) {
        Bottoni[bmCreaCodFisc].Abilitato = false;
        Aggiorna();
    }
    if (Campo->TipoInput == 0)
        return;
    if (Campo->LinkAnagrUnica && Campo->TipoInput == TIPO_INPUT_STRINGA)
        HandleIdMaskToAnagrUnica(Campo, false);
    if (FCalcoloManuale)
        return;
    if (Campo->IdMask() != 0)
        DoHandleEvent(MSG_ON_EXIT, Campo->IdMask(), 0);
    DoHandleEvent(MSG_CALCOLO, Campo->IdMask(), 0);
}

void TMaskForm::OnChangeCampo(TMaskObj*) {
    if (!FValoriDigitati)
        SetQuadroModificato(true);
}

void TMaskForm::OnEditButtonClickCampo(TMaskObj* Campo, int Indice) {
    if (Campo->TipoInput == 0)
        return;
    const bool codiceFiscale = Campo->TipoInput == TIPO_INPUT_CODICI_ANAGRAFICA_UNICA ||
                               Campo->TipoInput == TIPO_INPUT_CODICEFISCALE_ANAGRAFICA_UNICA;
    // The second button of a registry code: its card, or the columns it gives to linked fields.
    const auto schedaORipresa = [this, Campo] {
        const QString codice = Campo->AsString().trimmed();
        if (Campo->NomeCampiAU.isEmpty() && Campo->IdMaskDestAU.isEmpty())
            ServiziEsterni().ViewAUFormByCF(codice, codice.compare(CurrKey1, Qt::CaseInsensitive) != 0);
        else
            HandleIdMaskToAnagrUnica(Campo, true);
    };
    if (codiceFiscale) {
        if (Indice == 1)
            schedaORipresa();
    } else if (Campo->TipoInput != TIPO_INPUT_PARTITAIVA_ANAGRAFICA_UNICA && Campo->LinkAnagrUnica) {
        if (Indice == 0)
            HandleIdMaskTabellaAnagrUnica(Campo);
        else if (Indice == 1)
            schedaORipresa();
    }
    if (Campo->IdMask() != 0)
        DoHandleEvent(MSG_ON_CLICK_EDIT_BUTTON, Campo->IdMask(), Indice);
}

// ---------------------------------------------------------------------------------------------
// The entries
// ---------------------------------------------------------------------------------------------

bool CreateMaskForm(int IdRes, const QList<int>& ChiaviRicalcolo, const QString& VersioneQuadro,
                    const THandleEventCallBack& HandleEvent, const QList<int>& RelazioniDipendenze,
                    quint8 IndiceIstruzioni, quint8 Riservato, bool CompattaElementi, bool Ricalcolo,
                    const QString& ValoreSelezione, bool QuadroDiSolaConsultazione, quint8 IndiceModello) {
    const QString funzione = QStringLiteral("CreateMaskForm");
    if (!HandleEvent) {
        MessaggioErrore(funzione, QStringLiteral("HandleEvent = nil"));
        return false;
    }
    if (IsIdResDiSistema(IdRes) && IsQuadroAdElementi(IdRes)) {
        MessaggioErrore(funzione,
                        QStringLiteral("Impossibile gestire un quadro fuori SQ ed un quadro ad elementi)"));
        return false;
    }
    const TTipoQuadro tipo = TipoQuadroDaIdRes(IdRes);
    if (Ricalcolo) {
        switch (tipo) {
        case tqSingolo:
            return RicalcoloMaskForm(tipo, IdRes, VersioneQuadro, HandleEvent, RelazioniDipendenze,
                                     IndiceIstruzioni, Riservato, CompattaElementi, ValoreSelezione,
                                     QuadroDiSolaConsultazione, IndiceModello);
        case tqElementi:
            return RicalcoloQuadroAdElementi(tipo, IdRes, ChiaviRicalcolo, VersioneQuadro, HandleEvent,
                                             RelazioniDipendenze, IndiceIstruzioni, Riservato, CompattaElementi,
                                             ValoreSelezione, QuadroDiSolaConsultazione, IndiceModello);
        case tqFuoriSQ:
            MessaggioErrore(funzione, QStringLiteral("Quadro fuori SQ e ricalcolo?"));
            return false;
        }
    }
    const QString tabella = GetNomeTabellaDaIdRes(IdRes, 1);
    if (tabella.isEmpty()) {
        MessaggioErrore(funzione, NonTrovato(IdRes));
        return false;
    }
    if (!CreaVistaMaskForm) {
        ViewMessaggio({QStringLiteral("Finestra della maschera: non disponibile")}, {}, mtInformation);
        return false;
    }

    const TSessioneMaskForm sessione;
    std::unique_ptr<TMaskForm> form;
    bool risultato = false;
    try {
        PrgConf.LastCodFiscMaskForm.clear();
        const QString key = PrgConf.CurrDich.CodFiscEsteso;
        const int elemento = PrgConf.CurrDich.Elemento;
        PrgConf.CurrDich.Elemento = 0;
        form = NuovaMaskForm(tipo, {IdRes, tabella, VersioneQuadro, HandleEvent, RelazioniDipendenze,
                                    IndiceIstruzioni, IndiceModello, CompattaElementi, false});
        form->SetVista(CreaVistaMaskForm(*form));
        ShowStatusBarMain(false);
        form->PannelliStato[5] = QStringLiteral("Ver. ") + VersioneQuadro;
        SetProgressFormDescr(form->ProgressForm, QStringLiteral("Caricamento quadro in corso per: ") + key, 0);
        SetProgressFormFooter(form->ProgressForm, {});
        BuildMaskForm(form.get(), IdRes);
        form->Vista()->CreaControlli();
        form->CurrKey1 = key;
        form->CurrKey2 = elemento;
        form->Start(ValoreSelezione, QuadroDiSolaConsultazione);
        FreeProgressForm(form->ProgressForm);
        form->Vista()->EseguiModale();
        if (form->ExitResult == 1)
            PrgConf.LastCodFiscMaskForm = form->CurrKey1;
        risultato = true;
    } catch (...) {
        SegnalaEccezione(funzione);
    }
    ShowStatusBarMain(true);
    LiberaMaskForm(form);
    return risultato;
}

bool RicalcoloMaskForm(TTipoQuadro Tipo, int IdRes, const QString& VersioneQuadro,
                       const THandleEventCallBack& HandleEvent, const QList<int>& RelazioniDipendenze,
                       quint8 IndiceIstruzioni, quint8, bool CompattaElementi, const QString& ValoreSelezione,
                       bool QuadroDiSolaConsultazione, quint8 IndiceModello) {
    return EseguiRicalcolo(QStringLiteral("RicalcoloMaskForm"), Tipo,
                           {IdRes, {}, VersioneQuadro, HandleEvent, RelazioniDipendenze, IndiceIstruzioni,
                            IndiceModello, CompattaElementi, true},
                           ContaRighe, [&](TMaskForm& Form, int) {
                               Form.CurrKey2 = 0;
                               Form.Start(ValoreSelezione, QuadroDiSolaConsultazione);
                           });
}

bool RicalcoloQuadroAdElementi(TTipoQuadro Tipo, int IdRes, const QList<int>& ChiaviRicalcolo,
                               const QString& VersioneQuadro, const THandleEventCallBack& HandleEvent,
                               const QList<int>& RelazioniDipendenze, quint8 IndiceIstruzioni, quint8,
                               bool CompattaElementi, const QString& ValoreSelezione,
                               bool QuadroDiSolaConsultazione, quint8 IndiceModello) {
    return EseguiRicalcolo(QStringLiteral("RicalcoloQuadroAdElementi"), Tipo,
                           {IdRes, {}, VersioneQuadro, HandleEvent, RelazioniDipendenze, IndiceIstruzioni,
                            IndiceModello, CompattaElementi, true},
                           MassimoElemento, [&](TMaskForm& Form, int N) {
                               Form.MaxInputElemento = N + 1;
                               RicalcolaElementi(Form, N, ChiaviRicalcolo, ValoreSelezione,
                                                 QuadroDiSolaConsultazione);
                           });
}

// ---------------------------------------------------------------------------------------------
// A series of recomputes
// ---------------------------------------------------------------------------------------------

TSerieMaschereRicalcolo::TSerieMaschereRicalcolo() : FAttiva(!SerieMaschereAttiva) {
    if (FAttiva)
        SerieMaschereAttiva = this;
}

TSerieMaschereRicalcolo::~TSerieMaschereRicalcolo() {
    if (!FAttiva)
        return;
    SerieMaschereAttiva = nullptr;
    // Each mask was concluded when its last return's run ended: it is only freed.
    const TSessioneMaskForm sessione;
    FMaschere.clear();
}

TMaskForm* TSerieMaschereRicalcolo::Prendi(int IdRes) {
    if (!SerieMaschereAttiva)
        return nullptr;
    for (TVoce& v : SerieMaschereAttiva->FMaschere)
        if (v.Form->CurrIdRes == IdRes) {
            if (v.Occupata)
                return nullptr;
            v.Occupata = true;
            TMaskForm* f = v.Form.get();
            f->RipristinaStatoCostruito();
            Esistenti().append(f);
            MaskFormCorrente = f;
            return f;
        }
    return nullptr;
}

bool TSerieMaschereRicalcolo::Tiene(int IdRes) {
    return SerieMaschereAttiva &&
           std::none_of(SerieMaschereAttiva->FMaschere.cbegin(), SerieMaschereAttiva->FMaschere.cend(),
                        [IdRes](const TVoce& v) { return v.Form->CurrIdRes == IdRes; });
}

TMaskForm* TSerieMaschereRicalcolo::Tieni(std::unique_ptr<TMaskForm> Form) {
    TMaskForm* f = Form.get();
    f->MemorizzaStatoCostruito();
    SerieMaschereAttiva->FMaschere.push_back({std::move(Form), true});
    ++SerieMaschereAttiva->FCostruite;
    return f;
}

void TSerieMaschereRicalcolo::Rendi(TMaskForm* Form) {
    Form->ConcludiRicalcolo();
    Esistenti().removeOne(Form);
    if (MaskFormCorrente == Form)
        MaskFormCorrente = nullptr;
    if (SerieMaschereAttiva)
        for (TVoce& v : SerieMaschereAttiva->FMaschere)
            if (v.Form.get() == Form)
                v.Occupata = false;
}
