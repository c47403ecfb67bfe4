/*
 * Fills the list beside the fields from the current field and one shared flag, FFlagCtrlF2, which
 * swaps help text or choices for the field's definition. MostraInfoCampo flips the flag and
 * redraws through MostraInfoIngresso, while TreeListInfoDblClick turns a listed choice back into
 * the field's value and does nothing while the flag is set, since the rows are then no choices.
 * CreaFileDiHelp stores edited help on disk before the field in memory takes it. FillMaskObjs
 * gives the fields sample values in memory and leaves storing them to a save.
 */
#include "database/definizioni/LibFileTabelle.h"
#include "database/definizioni/LibResUtils.h"
#include "framework/LibDesktop.h"
#include "framework/LibEccezioni.h"
#include "framework/LibFileIntero.h"
#include "framework/LibUtils.h"
#include "masks/LibCreaHelpForm.h"
#include "masks/LibInfoMaskForm.h"
#include "masks/LibMaskForm.h"
#include "platform/Ambiente.h"
#include "platform/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

// The information list beside the sections, and the window's developer functions: the view of a
// field's definition, the information window, the field-help editor and the test fill. The
// last two change shared files or a return's values: they act only on a workstation set up for
// the program's development.

namespace {

// Samples of the test fill: codes of the right form that belong to nobody in particular.
const QString CodiceFiscaleDiProva = QStringLiteral("RSSMRA80A01H501U");
const QString PartitaIvaDiProva = QStringLiteral("01234567897");

// The input type of a button field.
constexpr int TipoInputPulsante = 66;

// Guards CreaFileDiHelp and FillMaskObjs; the definition view and the information window open
// without it.
bool FunzioniSviluppatore() {
    return PrgConf.Impostazioni.SuDisco.Sviluppatore;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Information list
// ---------------------------------------------------------------------------------------------

void TMaskForm::MostraInfoIngresso(TMaskObj* Campo) {
    // In this mode each field shown replaces the clipboard's content with its column name.
    if (FFlagCtrlF2) {
        CopiaTestoNegliAppunti(Campo->NomeCampo());
        MostraInfo(RigheSviluppatore(*Campo));
        return;
    }
    if (!IsTipoInputLista(Campo->TipoInput)) {
        const QString info = Campo->ResInfoData().TextInfo;
        // An empty text is passed as no rows at all, because splitting it would give one blank
        // row.
        MostraInfo(info.isEmpty() ? QStringList() : info.split(QLatin1String(CRLF)));
        return;
    }
    QStringList righe;
    for (int i = 1; i <= Campo->GetCountComboBox(); ++i)
        righe << Campo->GetValoreComboBox(i, {}) + QStringLiteral(" - ") + Campo->GetDescrizioneComboBox(i, {});
    MostraInfo(righe, QStringLiteral("Doppio click per selezionare"));
    // Combo entries count from 1 and list rows from 0, so entry 3 selects row 2;
    // TreeListInfoDblClick adds the 1 back.
    RigaInfoSelezionata = Campo->IndexValoreComboBox(Campo->TestoControllo()) - 1;
}

// Mixes the stored definition with the field's live state: the enabled flag and the range are read
// from the field as it stands now.
QStringList TMaskForm::RigheSviluppatore(const TMaskObj& Campo) const {
    const TResInfoData& d = Campo.ResInfoData();
    QString minimo, massimo;
    Campo.GetStringRange(minimo, massimo);
    // A button has a name here, though the information window's table leaves it without one.
    const QString nomeTipo =
        Campo.TipoInput == TipoInputPulsante ? QStringLiteral("BUTTON") : NomeTipoInputMaschera(Campo.TipoInput);
    QStringList r = {QStringLiteral("Posizione = ") + QString::number(d.Posizione),
                     QStringLiteral("IdMask = ") + QString::number(d.IdMask),
                     QStringLiteral("Tipo campo DB = ") + d.TipoCampo,
                     QStringLiteral("Len campo DB = ") + QString::number(d.LenCampo),
                     QStringLiteral("Nome campo DB = ") + d.NomeCampo,
                     QStringLiteral("Contabilità = ") + d.Contabilita,
                     QStringLiteral("Disabilitato = ") + QString::number(Campo.Enabled() ? 0 : 1),
                     QStringLiteral("Disabilita dopo il primo = ") + QString::number(Campo.DisabilitaDopoIlPrimo ? 1 : 0),
                     QStringLiteral("Min = ") + minimo,
                     QStringLiteral("Max = ") + massimo,
                     QStringLiteral("Tipo input = ") + QString::number(Campo.TipoInput) + QStringLiteral(" : ") + nomeTipo};
    r << RigheLinkAnagrafica(Campo, false);
    r << QStringLiteral("IdRes = ") + QString::number(d.IdRes) << QStringLiteral("Tipo campo SQL: ") + TipoCampoSQL(d.TipoCampo)
      << QStringLiteral("Nome file: ") + CurrNomeTabella << QStringLiteral("Descrizione: ") + d.Descrizione
      << QStringLiteral("MaxViewChar: ") + QString::number(d.MaxViewChar);
    return r;
}

void TMaskForm::MostraInfoCampo() {
    // Flipped before the redraw, which reads it. Without a current field the list is emptied, but
    // the new mode stays on for the next field shown.
    FFlagCtrlF2 = !FFlagCtrlF2;
    if (CurrMaskObj && CurrMaskObj->IdMask() != 0)
        MostraInfoIngresso(CurrMaskObj);
    else
        MostraInfo({});
}

void TMaskForm::TreeListInfoDblClick(int Riga) {
    TMaskObj* c = CurrMaskObj;
    // A double click writes as typing would, so the field must be one the user could type in.
    if (FFlagCtrlF2 || !c || !c->Visible() || !c->Enabled() || c->ReadOnly() || !IsTipoInputLista(c->TipoInput))
        return;
    try {
        if (Riga < 0 || Riga >= c->GetCountComboBox())
            return;
        c->SetAsString(c->GetValoreComboBox(Riga + 1, {}));
        // This mark is what makes NuovoElemento ask whether to save before moving on.
        SetQuadroModificato(true);
        SetFocusCampo(c);
    } catch (const EAbort&) {
        throw;
    } catch (...) {
        SegnalaEccezione(QStringLiteral("TreeListInfo:SelezionaValore"));
    }
}

// ---------------------------------------------------------------------------------------------
// Developer functions
// ---------------------------------------------------------------------------------------------

void TMaskForm::ApriInfoMaschera() {
    const int id = OpenInfoMaskForm();
    if (id == -1)
        return;
    if (TMaskObj* c = TrovaMaskObj(id); c && c->TipoInput != 0)
        SetFocusCampo(c);
}

void TMaskForm::CreaFileDiHelp() {
    TMaskObj* c = CurrMaskObj;
    if (!FunzioniSviluppatore() || !c)
        return;
    QString titolo = c->HelpCaption;
    QString testo = c->HelpText;
    // Clearing both title and text counts as giving up: the stored help stays as it was.
    if (!ApriCreaHelpForm(titolo, testo) || (titolo.isEmpty() && testo.isEmpty()))
        return;
    // Declared outside the try so that the error report can name it.
    QString file;
    try {
        const TResInfo* res = GetResInfo(CurrIdRes, 2);
        // One help file per definition file, with only the last suffix replaced: "a.b.res" gives
        // "a.b.hfc".
        const QString nome = QFileInfo(res->NomeFileRes).completeBaseName() + QStringLiteral(".hfc");
        file = PrgConf.Dirs.Help + nome;
        TIniFile help;
        // The file holds a section per field. Going on after a failed read would save this field's
        // section alone and lose the others.
        if (QFileInfo::exists(file) && !help.CaricaDaFile(file))
            RaiseEccezione(QStringLiteral("Impossibile leggere il file"));
        help.EraseSection(c->NomeCampo());
        help.WriteString(c->NomeCampo(), QStringLiteral("Titolo"), titolo);
        // Line breaks become "$" to keep the value on one INI line; the replacement works on a
        // copy, since the field takes the text with its breaks below.
        help.WriteString(c->NomeCampo(), QStringLiteral("Testo"), QString(testo).replace(QLatin1String(CRLF), QStringLiteral("$")));
        QDir().mkpath(PrgConf.Dirs.Help);
        if (!help.SalvaSuFile(file))
            RaiseEccezione(QStringLiteral("Impossibile scrivere il file"));
        // The copy in the import folder reaches every workstation through the file table.
        const QString copia = PrgConf.Dirs.ImportaDati + nome;
        // The copy must succeed before the table is updated; if either step fails, the field keeps
        // its old help in memory.
        if (QString errore; !CopiaFileNuovo(file, copia, errore) ||
            !AggiornaFileTabella(GetNomeTabellaFile(nome), PrgConf.Dirs.ImportaDati + QStringLiteral("*.hfc")))
            return;
        c->HelpCaption = titolo;
        c->HelpText = testo;
    } catch (const EAbort&) {
        throw;
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("CreaFileDiHelp"), {QStringLiteral("Nome file: ") + file});
    }
}

void TMaskForm::FillMaskObjs() {
    if (!FunzioniSviluppatore())
        return;
    // With manual calculation on, a later CaricaQuadro skips MSG_CALCOLO, which could recompute
    // over the samples.
    SetCalcoloManuale(true);
    CheckBoxDisabilitaControlli.Visibile = true;
    GruppoStatoCompilazioneVisibile = true;
    int numero = 0;
    for (const auto& c : FMaskObjList) {
        if (c->TipoInput == 0)
            continue;
        // Fields given a date, an X or a sample code use up a number too: a text, a date and a
        // number field get 1, today and 3.
        const QString n = QString::number(++numero);
        switch (c->TipoInput) {
        case TIPO_INPUT_STRINGA: {
            const int lunghezza = c->MaxLength();
            // Fills the whole width so that a cut end shows: field 12 with length 8 gets
            // "12-----*". Where the number leaves no room for the star, it stands alone.
            c->SetAsString(lunghezza > n.size() ? n.leftJustified(lunghezza - 1, u'-') + u'*' : n);
            break;
        }
        case TIPO_INPUT_DATA:
        case TIPO_INPUT_DATA_DAY:
        case TIPO_INPUT_DATA_AAAA_MM_GG:
            // Set in display form for all three types; ScriviCampi converts the year-first one
            // when the row is written.
            c->SetAsString(FormatoData(Oggi()));
            break;
        case TIPO_INPUT_CHECKBOX:
            c->SetAsString(QStringLiteral("X"));
            break;
        case TIPO_INPUT_CODICI_ANAGRAFICA_UNICA:
        case TIPO_INPUT_CODICEFISCALE_ANAGRAFICA_UNICA:
            c->SetAsString(CodiceFiscaleDiProva);
            break;
        case TIPO_INPUT_PARTITAIVA_ANAGRAFICA_UNICA:
            c->SetAsString(PartitaIvaDiProva);
            break;
        default:
            c->SetAsString(n);
            break;
        }
    }
    SetQuadroModificato(true);
}
