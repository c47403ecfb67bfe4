/*
 * Turns button presses and keys into actions on the open section. ImpostaBottoni derives the
 * button states from the kind of section, CurrIdRes and the consultation flag, while FormKeyDown
 * maps function keys to button codes. Both meet in PremiBottone, which reads the enabled flag,
 * runs the command and then refreshes the mask. Commands added by section modules live in a list
 * of their own, ComandiAvanzate, and are answered with an event instead. The calculators and the
 * registry link mark the section as modified after they write to a field.
 */
#include "database/amministrazione/LibListEditDBGridForm.h"
#include "database/definizioni/LibResUtils.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibCartelle.h"
#include "framework/LibCalcForm.h"
#include "framework/LibDesktop.h"
#include "framework/LibEccezioni.h"
#include "framework/LibStampaPdf.h"
#include "framework/LibUtils.h"
#include "framework/LibUtilsFile.h"
#include "framework/LibWaitForm.h"
#include "masks/LibBldMaskForm.h"
#include "masks/LibMaskForm.h"
#include "platform/Ambiente.h"
#include "shell/LibServiziEsterni.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <algorithm>

// The window's commands as the mask runs them: which buttons it shows, what each button and each
// key does, the print of the sections, the instructions, the calculators, the links of fields to
// the central registry and the property search of the land and building masks.

namespace {

// A null field answers false, so callers can pass the focused field without testing it first.
bool CodiceFiscale(const TMaskObj* Campo) {
    return Campo && (Campo->TipoInput == TIPO_INPUT_CODICI_ANAGRAFICA_UNICA ||
                     Campo->TipoInput == TIPO_INPUT_CODICEFISCALE_ANAGRAFICA_UNICA);
}

// A file name of the manuals folder that stays inside it (followed through links when it exists).
bool NellaCartellaManuali(const QString& NomeFile) {
    // With no folder configured there is nothing to compare with, so every file is refused.
    if (PrgConf.Dirs.PdfManuali.isEmpty())
        return false;
    const QFileInfo file(NomeFile);
    const QFileInfo cartella(PrgConf.Dirs.PdfManuali);
    // canonicalFilePath resolves links and ".." but answers an empty string for a missing file,
    // hence the textual cleaning in that case. With the folder /m/pdf, the name /m/pdf/../x.pdf
    // becomes /m/x.pdf and is refused.
    const QString percorso = file.exists() ? file.canonicalFilePath() : QDir::cleanPath(file.absoluteFilePath());
    const QString radice = cartella.exists() ? cartella.canonicalFilePath() : QDir::cleanPath(cartella.absoluteFilePath());
    // The added slash makes the match end at a folder boundary: with the root /m/pdf, the file
    // /m/pdf2/a.pdf does not pass. The folder itself does not pass either.
    return percorso.startsWith(radice + u'/');
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Buttons
// ---------------------------------------------------------------------------------------------

void TMaskForm::ImpostaBottoni() {
    // Clears the visible flag alone. The enabled flag stays as it was, and that is the one
    // PremiBottone reads.
    const auto nascondi = [this](std::initializer_list<TBottoneMaskForm> Codici) {
        for (TBottoneMaskForm b : Codici)
            Bottoni[b].Visibile = false;
    };
    // The reset has to come first: the steps below mostly hide buttons, so without it a button
    // hidden by an earlier call would stay hidden.
    Bottoni.fill({});
    Bottoni[bmCreaCodFisc].Visibile = ShowButtonCreaCodFisc;
    // This flag is necessary but not sufficient: BarraAvanzateVisibile also wants at least one
    // visible command.
    BarreVisibili[bbAvanzate] = !FQuadroSolaConsultazione;
    if (FQuadroSolaConsultazione) {
        // Nothing can be changed, so nothing is offered to save.
        nascondi({bmNuovo, bmElenco, bmSalva, bmSalvaEdEsci, bmCancella, bmDuplica, bmCalcolatrice, bmCreaCodFisc});
        if (FTipoQuadro == tqSingolo)
            nascondi({bmPrecedente, bmSuccessivo});
    }
    // A section with elements hides nothing here, so in consultation it keeps the previous and
    // next buttons and its elements can still be browsed.
    switch (FTipoQuadro) {
    case tqSingolo:
        nascondi({bmNuovo, bmElenco, bmPrecedente, bmSuccessivo, bmDuplica});
        // The two numbers differ in one point: 98 keeps the delete button and 99 loses it, while
        // both lose the check box. The check box is not part of the reset above; this method
        // switches it off and never on again.
        if (CurrIdRes == 99)
            nascondi({bmCancella});
        if (CurrIdRes == 98 || CurrIdRes == 99)
            CheckBoxDaRivedere.Visibile = false;
        break;
    case tqFuoriSQ:
        nascondi({bmPrecedente, bmSuccessivo, bmDuplica});
        CheckBoxDaRivedere.Visibile = false;
        break;
    case tqElementi:
        break;
    }
    // Hides the button when the mask has no file of its own. F1 still reaches ApriIstruzioni,
    // which looks at the focused field's section first.
    if (NomeFileIstruzioni.isEmpty())
        nascondi({bmIstruzioni});
    // Assigned rather than hidden, so this line alone decides, whatever the steps above did. The
    // button is not tied to the consultation flag.
    Bottoni[bmElencoVariazioni].Visibile =
        FTipoQuadro == tqElementi && (CurrIdRes == PrgConf.ElencoVariazioniImmobili.IdResTerreni ||
                                      CurrIdRes == PrgConf.ElencoVariazioniImmobili.IdResFabbricati);
    // Enabled while a tax-code field has the focus.
    Bottoni[bmCreaCodFisc].Abilitato = false;

    const bool terreni = CurrIdRes == PrgConf.RintraccioImmobili.IdResTerreni;
    const bool fabbricati = CurrIdRes == PrgConf.RintraccioImmobili.IdResFabbricati;
    // Cleared before the test, so that a mask of another kind, or one in consultation, ends with
    // the bar in its default state and no texts left from before.
    BarraRintraccio = {};
    if (!FQuadroSolaConsultazione && (terreni || fabbricati)) {
        const QString cosa = terreni ? QStringLiteral("terreni") : QStringLiteral("fabbricati");
        BarraRintraccio.Visibile = true;
        BarraRintraccio.Caption =
            terreni ? QStringLiteral("Elenco terreni da visura") : QStringLiteral("Elenco immobili da visura");
        // The order of the hints is that of the three methods at the end: new request, update of
        // the current element, creation of new elements.
        BarraRintraccio.Hint = {QStringLiteral("Nuova richiesta di elenco ") + cosa +
                                    QStringLiteral(" da visura catastale (Servizio a pagamento)"),
                                QStringLiteral("Aggiorna elemento corrente da elenco ") + cosa,
                                QStringLiteral("Crea nuovo elemento/i da elenco ") + cosa};
    }
    AggiornaBarre();
}

// The code arrives as a plain int and is checked before it indexes the array: -1 converted to
// size_t would be a huge index. Aggiorna runs after the command whatever it was, so the mask must
// still exist when a save that also exits returns.
void TMaskForm::PremiBottone(int Codice) {
    // A hidden button's key still runs its command (the instructions of a section in a mask
    // without its own, a copy of a single-row section): each command checks the mask's state.
    if (Codice < 0 || Codice >= NumeroBottoniMaskForm || !Bottoni[size_t(Codice)].Abilitato)
        return;
    switch (TBottoneMaskForm(Codice)) {
    case bmNuovo:
        NuovoElemento();
        break;
    case bmElenco:
        // The list opens only if the selector could take the focus. F8 calls ApriElenco directly
        // because it already requires the focus to be there.
        if (SetFocusEditSelezione())
            ApriElenco();
        break;
    case bmPrecedente:
        NavigaElemento(false);
        break;
    case bmSuccessivo:
        NavigaElemento(true);
        break;
    case bmSalva:
        SalvaMaschera(false, true);
        break;
    case bmSalvaEdEsci:
        SalvaMaschera(true, true);
        break;
    case bmCancella:
        CancellaElemento();
        break;
    case bmDuplica:
        Duplica();
        break;
    case bmIstruzioni:
        ApriIstruzioni();
        break;
    case bmStampa:
        PrintQuadro();
        break;
    case bmCalcolatrice:
        // The focused field may be null or of the wrong kind; the called method tests it, as the
        // tax-code command below does.
        CalcolatriceCampo(CurrMaskObj);
        break;
    case bmElencoVariazioni:
        ElencoVariazioni();
        break;
    case bmCreaCodFisc:
        CreaCodiceFiscaleCampo(CurrMaskObj);
        break;
    }
    Aggiorna();
}

bool TMaskForm::BarraAvanzateVisibile() const {
    // A visible but disabled command still keeps the bar on screen. An empty list, or one with all
    // its commands hidden, removes it.
    return BarreVisibili[bbAvanzate] && std::any_of(ComandiAvanzate.begin(), ComandiAvanzate.end(),
                                                    [](const TComandoMaskForm& c) { return c.Visibile; });
}

void TMaskForm::AggiungiComando(const TComandoMaskForm& Comando) {
    // IdMenu is the key of the list. Adding the same one again replaces its texts and image but
    // keeps its place and its visible and enabled flags, so a state set through
    // SetStatoBottoneMenu survives.
    const auto c = std::find_if(ComandiAvanzate.begin(), ComandiAvanzate.end(),
                                [&](const TComandoMaskForm& e) { return e.IdMenu == Comando.IdMenu; });
    if (c == ComandiAvanzate.end()) {
        ComandiAvanzate << Comando;
    } else {
        c->Caption = Comando.Caption;
        c->Hint = Comando.Hint;
        c->Immagine = Comando.Immagine;
    }
    Aggiorna();
}

void TMaskForm::SetStatoBottoneMenu(int IdMenu, bool Visibile, bool Abilitato) {
    for (TComandoMaskForm& c : ComandiAvanzate) {
        if (c.IdMenu == IdMenu) {
            c.Visibile = Visibile;
            c.Abilitato = Abilitato;
        }
    }
    Aggiorna();
}

void TMaskForm::PremiComandoMenu(int IdMenu) {
    for (const TComandoMaskForm& c : std::as_const(ComandiAvanzate)) {
        if (c.IdMenu == IdMenu) {
            // The state is tested again at the press, so a command disabled or hidden in the
            // meantime sends nothing. The loop ends right after the event, so a handler that adds
            // commands does not disturb the iteration.
            if (c.Visibile && c.Abilitato && BarraAvanzateVisibile())
                DoHandleEvent(MSG_ON_MENU, IdMenu, 0);
            return;
        }
    }
}

QList<std::pair<int, QString>> TMaskForm::RiempiMenuSezioni() const {
    QList<std::pair<int, QString>> voci;
    for (size_t i = 0; i < LayoutSezioni.size(); ++i)
        if (LayoutSezioni[i]->Visibile)
            voci.append({int(i), LayoutSezioni[i]->Caption});
    return voci;
}

// ---------------------------------------------------------------------------------------------
// Keys
// ---------------------------------------------------------------------------------------------

bool TMaskForm::FormKeyDown(quint16 Key, Qt::KeyboardModifiers Shift) {
    // The result is true when the mask has taken the key and false when it is left to others;
    // without a view nothing is taken.
    if (!FVista)
        return false;
    // Other modifiers, such as the one Qt sets for the numeric keypad, are dropped, so a keypad
    // key counts as pressed without modifiers.
    const Qt::KeyboardModifiers modificatori = Shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const bool nessuno = modificatori == Qt::NoModifier;
    const bool ctrl = modificatori == Qt::ControlModifier;
    const bool ctrlShift = modificatori == (Qt::ControlModifier | Qt::ShiftModifier);
    const bool nelCampo = FVista->HaFocus(cmCampo) && CurrMaskObj;
    // The buttons of the focused field answer their own keys (F5 on a registry code: its card).
    if (nelCampo && Key != 0)
        for (const auto& b : CurrMaskObj->EditButtons)
            if (b->Tag == Key)
                return false;
    const bool memo = nelCampo && CurrMaskObj->TipoInput == TIPO_INPUT_MEMO;
    // Answers true even when the button is disabled and PremiBottone did nothing: the key counts
    // as taken all the same.
    const auto bottone = [this](TBottoneMaskForm Codice) {
        PremiBottone(Codice);
        return true;
    };
    switch (Key) {
    case VK_RETURN:
        // A memo field keeps Enter, and further down the arrows, for its own text.
        if (memo)
            return false;
        // The selector handles Enter before the focus moves on, while it still holds it. It
        // receives a local variable, so nothing it does there can change Key.
        if (FVista->HaFocus(cmSelezione)) {
            quint16 invio = VK_RETURN;
            EditSelezioneKeyDown(invio);
        }
        FVista->FocusSuccessivo();
        return true;
    case VK_ESCAPE:
        FVista->RichiediChiusura();
        return true;
    case VK_PRIOR:
    case VK_NEXT:
        if (!nessuno)
            return false;
        FVista->ScorriSezioni(Key == VK_NEXT ? 50 : -50);
        return true;
    case VK_UP:
    case VK_DOWN:
        // The information lines keep the arrows for themselves, like a memo.
        if (!nessuno || memo || FVista->HaFocus(cmInfo))
            return false;
        if (Key == VK_DOWN)
            FVista->FocusSuccessivo();
        else
            FVista->FocusPrecedente();
        return true;
    case VK_F1:
        if (ctrlShift) {
            CreaFileDiHelp();
            return true;
        }
        // The left side is evaluated first: with a modifier held the button is not pressed and the
        // answer is false. The function keys below follow the same pattern.
        return nessuno && bottone(bmIstruzioni);
    case VK_F2:
        if (ctrl) {
            MostraInfoCampo();
            return true;
        }
        return nessuno && bottone(bmNuovo);
    case VK_F3:
        if (ctrl) {
            ApriInfoMaschera();
            return true;
        }
        return nessuno && bottone(bmCalcolatrice);
    case VK_F4:
        // Takes the same road as Escape, a request to close made to the view.
        if (modificatori == Qt::AltModifier) {
            FVista->RichiediChiusura();
            return true;
        }
        return nessuno && bottone(bmStampa);
    case VK_F5:
        return nessuno && bottone(bmPrecedente);
    case VK_F6:
        return nessuno && bottone(bmSuccessivo);
    case VK_F7:
        return nessuno && bottone(bmDuplica);
    case VK_F8:
        if (!nessuno || FTipoQuadro == tqSingolo || !FVista->HaFocus(cmSelezione))
            return false;
        ApriElenco();
        return true;
    case VK_F9:
        return nessuno && bottone(bmCancella);
    case VK_F10:
        return nessuno && bottone(bmSalva);
    case VK_F11:
        return nessuno && bottone(bmSalvaEdEsci);
    case VK_F12:
        if (ctrlShift) {
            // The window guards its own access (developer's workstation or service unlock).
            ViewModificaTabelle();
            return true;
        }
        return nessuno && bottone(bmCreaCodFisc);
    case VK_K:
        if (!ctrlShift)
            return false;
        FillMaskObjs();
        return true;
    default:
        return false;
    }
}

// ---------------------------------------------------------------------------------------------
// Print and instructions
// ---------------------------------------------------------------------------------------------

// The section's print is kept among the user's documents, named so that it can be found again:
// the section, the element, the return and when it was printed. Characters that no file system
// takes in a name are shown as "_".
QString TMaskForm::NomeFileStampaQuadro() const {
    // A blank caption would leave the name without a beginning, so a fixed word replaces it. The
    // element number and the tax code join only when they are present.
    QStringList parti{Caption.trimmed().isEmpty() ? QStringLiteral("Quadro") : Caption.trimmed()};
    if (FTipoQuadro == tqElementi && !EditSelezione.Testo.trimmed().isEmpty())
        parti << QStringLiteral("elemento ") + EditSelezione.Testo.trimmed();
    if (!PrgConf.CurrDich.CodFiscEsteso.isEmpty())
        parti << PrgConf.CurrDich.CodFiscEsteso;
    // The time goes down to the second, so two prints of the same element get different names
    // unless both fall within one second.
    parti << Adesso().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString nome = parti.join(QStringLiteral(" - "));
    // Done on the bare name, before the folder is put in front: a caption such as "A/B" becomes
    // "A_B" and cannot point into a subfolder, while the separators of the path stay intact.
    for (QChar& c : nome)
        if (c.category() == QChar::Other_Control || QStringView(u"/\\:*?\"<>|").contains(c))
            c = u'_';
    AssicuraCartella(QStringLiteral("dei documenti"), PrgConf.Dirs.Documenti);
    return QDir(PrgConf.Dirs.Documenti).filePath(nome + QStringLiteral(".pdf"));
}

void TMaskForm::PrintQuadro() {
    if (FInStampa || !FVista)
        return;
    FInStampa = true;
    TWaitForm* attesa = nullptr;
    // Runs on every way out, exceptions included; otherwise a failed print would leave FInStampa
    // true and block later ones. The pointer is captured by reference because the window is
    // created afterwards, and it is still null here if that creation fails.
    const auto fine = qScopeGuard([this, &attesa] {
        FreeWaitForm(attesa);
        FInStampa = false;
    });
    // Declared outside the try so that the error report can show it; it is empty when the failure
    // came before the name was built.
    QString nome;
    try {
        attesa = CreateWaitForm(QStringLiteral("Creazione file di stampa in corso..."));
        // The wait window paints; a second press meanwhile finds the print running.
        QCoreApplication::processEvents();
        nome = NomeFileStampaQuadro();
        TExportPDFOptions opzioni;
        opzioni.TextReportTitle = QStringLiteral("Quadro: ") + Caption;
        if (FTipoQuadro == tqElementi)
            opzioni.TextReportTitle += QStringLiteral(" (Elemento ") + EditSelezione.Testo + u')';
        opzioni.TextFooterLeft = QStringLiteral("Programma: ") + PrgConf.AppInfo.Titolo;
        opzioni.TextHeaderLeft = LabelHeader;
        opzioni.NomeFilePDF = nome;
        opzioni.ApriPDFDopoEsportazione = true;
        const bool scritto = FVista->EsportaPdf(nome, opzioni, [&attesa](const QString& Sezione) {
            SetTextWaitForm(attesa, 2, Sezione);
        });
        if (!scritto)
            RaiseEccezione(QStringLiteral("Impossibile scrivere il file di stampa ") + nome);
        // The wait window goes away before the document opens, not at the end of the method.
        FreeWaitForm(attesa);
        ApriDocumentoSalvato(nome);
    } catch (const EAbort&) {
        throw;
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("PrintQuadro"), {QStringLiteral("Nome file: ") + nome});
    }
}

void TMaskForm::ApriPdfManuale(const QString& NomeFile, int Pagina) {
    if (NomeFile.isEmpty())
        return;
    // The layouts name a file of the manuals folder; nothing else is opened on their word.
    if (!NellaCartellaManuali(NomeFile)) {
        ViewMessaggio({QStringLiteral("Il file delle istruzioni deve trovarsi nella cartella dei manuali:"),
                       PrgConf.Dirs.PdfManuali, QStringLiteral("File: ") + NomeFile},
                      {}, mtInformation);
        return;
    }
    // A missing file is reported by the opener, with its own words.
    if (Pagina > 0 && QFileInfo::exists(NomeFile)) {
        const QString programma = GetProgrammaAssociato(NomeFile);
        if (!programma.isEmpty() &&
            QProcess::startDetached(programma, {QStringLiteral("/A"), QStringLiteral("page=") + QString::number(Pagina),
                                                NomeFile}))
            return;
    }
    ApriFile(NomeFile);
}

void TMaskForm::ApriIstruzioni() {
    if (FQuadroSolaConsultazione)
        return;
    QString file;
    int pagina = 0;
    if (CurrMaskObj) {
        const TGruppoSezione* g = GetGruppoSezione(this, CurrMaskObj->Sezione);
        if (!g || !g->InfoSezione)
            return;
        file = g->InfoSezione->NomeFilePDF;
        pagina = g->InfoSezione->PaginaPDF;
    }
    // The page belongs to the section's file, so it is dropped together with it: a section with
    // page 7 but no file opens the mask's instructions without a page.
    if (file.isEmpty()) {
        file = NomeFileIstruzioni;
        pagina = 0;
    }
    ApriPdfManuale(file, pagina);
}

void TMaskForm::ApriIstruzioniModello(int Sezione) {
    if (FQuadroSolaConsultazione)
        return;
    const TGruppoSezione* g = GetGruppoSezione(this, Sezione);
    if (!g || !g->InfoSezione)
        return;
    const QString& nome = g->InfoSezione->NomeFilePDFModello;
    // The section's name is relative to the manuals folder and is joined with no separator, so one
    // of the two has to bring it. NomeFileModello is used as it stands.
    ApriPdfManuale(nome.isEmpty() ? NomeFileModello : PrgConf.Dirs.PdfManuali + nome, g->InfoSezione->PaginaPDFModello);
}

// ---------------------------------------------------------------------------------------------
// Calculators
// ---------------------------------------------------------------------------------------------

void TMaskForm::CalcolatriceCampo(TMaskObj* Campo) {
    // The button can be pressed on whichever field has the focus, so the field must itself offer a
    // calculator and be writable.
    if (!Campo || !Campo->Calcolatrice() || Campo->ReadOnly())
        return;
    QString risultato;
    OpenCalcForm(Campo->TestoControllo(), true, risultato);
    // An empty result leaves the field alone, so the calculator cannot be used to clear a value.
    if (risultato.isEmpty())
        return;
    Campo->SetAsString(risultato);
    SetQuadroModificato(true);
}

void TMaskForm::CreaCodiceFiscaleCampo(TMaskObj* Campo) {
    if (!CodiceFiscale(Campo) || !Campo->Enabled() || Campo->ReadOnly())
        return;
    QString codice;
    // A refusal and an empty code end the same way: the field keeps its value and the section is
    // not marked as modified.
    if (!ServiziEsterni().CreaCodFiscDaForm(codice) || codice.isEmpty())
        return;
    Campo->SetAsString(codice);
    SetQuadroModificato(true);
}

// ---------------------------------------------------------------------------------------------
// Fields linked to the central registry
// ---------------------------------------------------------------------------------------------

bool TMaskForm::CopiaDaAnagrafica(const QString& Chiave, const QStringList& Colonne, const QList<int>& Destinazioni,
                                  bool Forza, QStringList& Valori) {
    // The result tells whether a field changed, not whether the card was found. Valori receives
    // one entry per column, empty ones included, and stays empty when there is no card.
    Valori.clear();
    TQueryAperta q(EseguiQuery(SQLSelect(Colonne) + SQLFrom(GetNomeTabellaDaIdRes(0, 2)) +
                               SQLWhere(SQLConfrontoStr(QStringLiteral("key1"), 0, Chiave))));
    if (!q || q->IsEmpty())
        return false;
    q->First();
    bool cambiato = false;
    for (qsizetype i = 0; i < Colonne.size(); ++i) {
        const QString valore = q->FieldByName(Colonne[i])->AsString();
        Valori << valore;
        // QList::value answers 0 past the end, so a destination list shorter than the columns is
        // not read out of bounds.
        TMaskObj* c = TrovaMaskObj(Destinazioni.value(i));
        // An empty value on the card never erases what the field holds, not even when forced.
        if (valore.isEmpty() || !c)
            continue;
        // The name always follows the card; other data only fill what is empty, unless forced.
        const QString colonna = Colonne[i].toLower();
        if (Forza || colonna == QStringLiteral("cogn_rag_s") || colonna == QStringLiteral("nome") ||
            c->AsString().isEmpty()) {
            // The comparison must come before the write, or the two would match. A town field
            // holding "ROMA" stays as it is when the card says "MILANO" and Forza is false; if
            // forced, it is overwritten and counts as changed.
            cambiato = cambiato || c->AsString() != valore;
            c->SetAsString(valore);
        }
    }
    // Reached whenever the card exists, even if no field changed, but not when it is missing.
    MemorizzaValoriAnagrafica(Destinazioni);
    return cambiato;
}

void TMaskForm::HandleIdMaskToAnagrUnica(TMaskObj* Campo, bool Forza) {
    if (!Campo || FQuadroSolaConsultazione)
        return;
    const QString codice = Campo->TestoControllo().trimmed();
    try {
        // An emptied code empties its linked fields too, so that data of the previous card do not
        // remain beside it. Forza only adds the message. The section is marked as modified only if
        // a field held something.
        if (codice.isEmpty()) {
            if (Forza)
                ViewMessaggioStr(QStringLiteral("Codice fiscale/Partita I.V.A. non inserita"), {}, mtInformation);
            bool svuotato = false;
            for (int id : Campo->IdMaskDestAU)
                if (TMaskObj* c = TrovaMaskObj(id); c && !c->AsString().isEmpty()) {
                    c->SetAsString({});
                    svuotato = true;
                }
            if (svuotato)
                SetQuadroModificato(true);
            return;
        }
        QStringList valori;
        // A code without a card answers false before any write, so the linked fields keep their
        // contents. The values read are not needed here.
        if (CopiaDaAnagrafica(codice, Campo->NomeCampiAU, Campo->IdMaskDestAU, Forza, valori))
            SetQuadroModificato(true);
    } catch (const EAbort&) {
        throw;
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("HandleIdMaskToAnagrUnica"), {QStringLiteral("Key: ") + codice});
    }
}

// ---------------------------------------------------------------------------------------------
// Property search
// ---------------------------------------------------------------------------------------------

void TMaskForm::NuovaRichiestaRintraccio() {
    ServiziEsterni().AggiornaElencoImmobili(CurrKey1);
}

void TMaskForm::AggiornaDaRintraccio() {
    // Whatever is not the buildings section is treated as land, so this relies on being called
    // from one of the two masks that show the bar.
    const bool fabbricato = CurrIdRes == PrgConf.RintraccioImmobili.IdResFabbricati;
    // The section is reloaded only after a successful update, to show what the service changed.
    if (ServiziEsterni().AggiornaDaRintraccioImmobili(fabbricato, CurrKey1, CurrKey2, CurrIdRes))
        CaricaQuadro(true);
}

void TMaskForm::AggiungiDaRintraccio() {
    const bool fabbricati = CurrIdRes == PrgConf.RintraccioImmobili.IdResFabbricati;
    bool aggiunti = false;
    // Both conditions count: the call can succeed without adding anything, and then no reload is
    // needed. The call stands on the left because it sets the flag read on the right.
    if (ServiziEsterni().AggiungiDaElencoImmobili(fabbricati, CurrKey1, CurrKey2, CurrIdRes, aggiunti) && aggiunti)
        CaricaQuadro(true);
}
