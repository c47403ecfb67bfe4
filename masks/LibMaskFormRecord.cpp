#include "database/definizioni/LibResUtils.h"
#include "database/definizioni/LibStruttura.h"
#include "database/lock/LibLockUtils.h"
#include "database/lock/LibPossesso.h"
#include "database/sessione/LibDBNomiCampi.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibDesktop.h"
#include "framework/LibEccezioni.h"
#include "masks/LibDistinteForm.h"
#include "masks/LibMaskForm.h"
#include "platform/Ambiente.h"
#include "shell/LibInfoPC.h"
#include "shell/LibServiziEsterni.h"
#include "shell/LibDichiarazioniVerificate.h"
#include "shell/LibStatoQuadri.h"

#include <QScopeGuard>

// The row of a mask: how it is read into the fields, written back with its status columns,
// deleted and copied, and the events the section's callback receives around each step. Every
// step that writes more than one row runs in one transaction: either all of it is stored or
// none of it.

namespace {

const QString KEY42 = QStringLiteral("key42");

bool TipoNumerico(int TipoInput) {
    switch (TipoInput) {
    case 2: case 3: case 4: case 5: case 6: case 9: case 10: case 15: case 16: case 24: case 25: case 26:
        return true;
    default:
        return false;
    }
}

// The last change of a row as the status bar shows it: "rossi il: 01/03/2025 10:15".
QString UltimaModifica(const QString& Utente, const QString& Data) {
    if (Data.isEmpty() || Data.contains(QLatin1Char('/')) || Data.size() < 12)
        return {};
    return Utente.toLower() + QStringLiteral(" il: ") + Data.mid(6, 2) + u'/' + Data.mid(4, 2) + u'/' +
           Data.left(4) + u' ' + Data.mid(8, 2) + u':' + Data.mid(10, 2);
}

// The current row's values, column by column; none without a row.
QVariantList ValoriRiga(const TDataSet* Riga) {
    QVariantList valori;
    if (!Riga || Riga->IsEmpty())
        return valori;
    for (int i = 0; i < Riga->FieldCount(); ++i)
        valori << Riga->Fields(i)->Value();
    return valori;
}

// The text of a data column's value as the program shows it (a whole decimal reads alike whether
// an engine gives it back as an integer or not); a column without data (blank, a zero) reads as
// empty, so that a zero written where the row held none is no change.
QString DatoColonna(const TCampo& Campo) {
    // Nothing, an empty text or a numeric zero is no data: most columns of a section, read without
    // making a text of them.
    const QVariant& v = Campo.Valore();
    const bool numero =
        v.typeId() == QMetaType::Double || v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int;
    if (v.isNull() || (numero && v.toDouble() == 0) ||
        (v.typeId() == QMetaType::QString && v.toString().isEmpty()))
        return {};
    const QString testo = Campo.AsString();
    return ValoreConDati(testo) ? testo : QString();
}

// What another workstation did to the row (Attuale: as the table holds it now, nullptr when it could
// not be read again), as a refusal says it, naming who saved it last where the row says so.
QStringList RifiutoModifica(const TDataSet* Attuale) {
    if (Attuale && Attuale->IsEmpty())
        return {QStringLiteral("Dopo la lettura di questo quadro, un'altra postazione lo ha eliminato.")};
    const TCampo* utente = Attuale ? Attuale->FindField(CampoUserName) : nullptr;
    const TCampo* data = Attuale ? Attuale->FindField(CampoUltModDate) : nullptr;
    const QString chi = utente && data ? UltimaModifica(utente->AsString().trimmed(), data->AsString().trimmed())
                                       : QString();
    return {QStringLiteral("Dopo la lettura di questo quadro, un'altra postazione lo ha modificato") +
            (chi.isEmpty() ? QStringLiteral(".") : QStringLiteral(" (") + chi + QStringLiteral(").")),
            QStringLiteral("Salvarlo ora cancellerebbe quello che ha scritto.")};
}

} // namespace

int MassimoElemento(const QString& Tabella, const QString& Key1) {
    TQueryAperta q(EseguiQuery(QStringLiteral("select max(key2) as n ") + SQLFrom(Tabella) +
                               SQLWhere(SQLConfrontoStr(CampoKey1, 0, Key1))));
    if (!q)
        return -1;
    q->First();
    return q->IsEmpty() ? 0 : q->Fields(0)->AsInteger();
}

// ---------------------------------------------------------------------------------------------
// Keys and statements
// ---------------------------------------------------------------------------------------------

// The registry masks show one card per person: a return's key with its suffix reads the card of
// the code before the "_".
QString TMaskForm::ChiaveRecord() const {
    return IsIdResAnagraficaUnica(CurrIdRes) ? EstraiCodFiscReale(CurrKey1) : CurrKey1;
}

QString TMaskForm::SQLRecord(const QString& Chiave) const {
    return SQLSelect({}) + SQLFrom(CurrNomeTabella) + SQLWhere(CondizioneRecord(Chiave));
}

QString TMaskForm::CondizioneRecord(const QString& Chiave) const {
    QString condizione = SQLConfrontoStr(CampoKey1, 0, Chiave);
    if (FTipoQuadro == tqElementi)
        condizione += u' ' + SQLAnd(SQLConfrontoInt(CampoKey2, 0, CurrKey2));
    return condizione;
}

// ---------------------------------------------------------------------------------------------
// Load
// ---------------------------------------------------------------------------------------------

void TMaskForm::AssegnaValoriDefaultCampi() {
    for (const auto& c : FMaskObjList)
        c->AssignDefaultValues();
}

bool TMaskForm::CaricaQuadro(bool Ricalcola) {
    try {
        if (!FQuadroSolaConsultazione)
            AssegnaValoriDefaultCampi();
        SetQuadroDaRivedere(false);
        DoHandleEvent(MSG_SETUP_CAMPI);
        if (!LeggiRecord())
            return false;
        if (FCalcoloManuale) {
            CheckBoxDisabilitaControlli.Visibile = true;
        } else {
            if (!FQuadroSolaConsultazione && Ricalcola) {
                DoHandleEvent(MSG_DORIPRESA);
                DoHandleEvent(MSG_CALCOLO);
            }
            CheckBoxDisabilitaControlli.Visibile = PrgConf.Impostazioni.VisualizzaFlagDisabilitaControlli;
        }
        LeggiAnagrUnica();
        MemorizzaValoriAnagrafica(CampiSpecchioAnagrafica());
        SetQuadroModificato(false);
        if (FTipoQuadro == tqElementi) {
            AbilitaNavigazione();
            if (!FQuadroSolaConsultazione)
                AbilitaCampiPrimoElemento();
        }
        if (FTipoQuadro != tqFuoriSQ)
            Bottoni[bmNuovo].Abilitato = FEditMode == emModifica;
        Aggiorna();
        return true;
    } catch (const EAbort&) {
        throw;
    } catch (...) {
        SegnalaEccezione(QStringLiteral("CaricaQuadro"));
        return false;
    }
}

void TMaskForm::AbilitaNavigazione() {
    Bottoni[bmPrecedente].Abilitato = CurrKey2 > 1;
    Bottoni[bmSuccessivo].Abilitato = CurrKey2 < MaxInputElemento - 1;
}

bool TMaskForm::LeggiRecord() {
    FRigaRicalcolo.Chiudi();
    FElementoMancante = false;
    const QString chiave = ChiaveRecord();
    if (FTipoQuadro == tqFuoriSQ && chiave.trimmed().isEmpty()) {
        SetEditMode(emInserimento);
        FRigaLetta.reset();
        return true;
    }
    if (FTipoQuadro == tqElementi) {
        // A recalculation knows its elements from the start.
        if (!FRicalcolo) {
            const int n = MassimoElemento(CurrNomeTabella, chiave);
            if (n < 0)
                return false;
            MaxInputElemento = n + 1;
        }
        LabelElementi.Testo = QStringLiteral("Totale elementi: ") + QString::number(MaxInputElemento - 1);
        if (CurrKey2 == 0 && MaxInputElemento > 1) {
            CurrKey2 = 1;
            EditSelezione.Testo = QStringLiteral("1");
        }
        if (CurrKey2 == 0 || CurrKey2 == MaxInputElemento) {
            EditSelezione.Testo = QString::number(MaxInputElemento);
            CurrKey2 = MaxInputElemento;
            SetEditMode(emInserimento);
            SetCalcoloManuale(false);
            MemorizzaRigaLetta(nullptr);
            return true;
        }
    }
    const QString sql = SQLRecord(chiave);
    // A recalculation writes the row it reads: read with its identifier, the write needs no
    // look-up of the row by its values first.
    TQueryAperta query;
    TTabellaAperta tabella;
    if (FRicalcolo)
        tabella = RigaAttuale(chiave);
    else
        query = TQueryAperta(EseguiQuery(sql));
    TDataSet* q = FRicalcolo ? static_cast<TDataSet*>(tabella.get()) : query.get();
    if (!q)
        return false;
    if (q->RecordCount() > 1) {
        ViewMessaggio({QStringLiteral("Numero elementi > 1"),
                       QStringLiteral("Per risolvere il problema effettuare il controllo elementi dal menu Archivi.")},
                      {}, mtInformation);
        return false;
    }
    if (q->IsEmpty()) {
        if (FTipoQuadro == tqElementi) {
            ViewMessaggio({QStringLiteral("Numero elementi = 0"), QStringLiteral("SQL: ") + sql}, {}, mtInformation);
            FElementoMancante = true;
            return false;
        }
        SetEditMode(emInserimento);
        // A row that does not exist yet has no status of its own.
        if (FTipoQuadro != tqFuoriSQ)
            SetCalcoloManuale(false);
        MemorizzaRigaLetta(nullptr);
        return true;
    }
    SetEditMode(emModifica);
    q->First();
    CaricaCampi(q);
    MemorizzaRigaLetta(q);
    if (FRicalcolo)
        FRigaRicalcolo = std::move(tabella);
    return true;
}

void TMaskForm::MemorizzaRigaLetta(const TDataSet* Riga) {
    FRigaLetta = ValoriRiga(Riga);
    FChiaveLetta = SQLRecord(ChiaveRecord());
    FScrittureAllaLettura = UniDB->Connessione()->ScrittureTabella(CurrNomeTabella);
    FPresaAllaLettura = PresaLockChiave(ChiaveLockRecord());
}

bool TMaskForm::ScrittoDaQuestaSessione() const {
    return UniDB->Connessione()->ScrittureTabella(CurrNomeTabella) != FScrittureAllaLettura;
}

QStringList TMaskForm::ModificaDiAltri(const TDataSet* Attuale) const {
    if (!FRigaLetta || FChiaveLetta != SQLRecord(ChiaveRecord()))
        return {};
    if (ValoriRiga(Attuale) == *FRigaLetta)
        return {};
    // This program may have changed the row itself meanwhile (a section's own statements, another
    // of its windows): only where it wrote the table since, and its hold of the return is the one
    // it had at the read (held without a break, or never held by a program working alone), since
    // no other workstation writes a return another holds. Whoever the row names as its writer
    // proves nothing: every workstation of an office may run as one user. A hold that broke (the
    // list lost the lock and this workstation took it back) may have let another one save.
    if (ScrittoDaQuestaSessione() && FPresaAllaLettura == PresaLockChiave(ChiaveLockRecord()))
        return {};
    return RifiutoModifica(Attuale);
}

void TMaskForm::CaricaCampi(TDataSet* DataSet) {
    LeggiCampi(DataSet);
    if (FTipoQuadro == tqFuoriSQ)
        return;
    const QString stato = DataSet->FieldByName(CampoNewStatus)->AsString();
    SetCalcoloManuale(stato.contains(QLatin1Char('M')));
    SetQuadroDaRivedere(stato.contains(QLatin1Char('R')));
    PannelliStato[4] = UltimaModifica(DataSet->FieldByName(CampoUserName)->AsString(),
                                      DataSet->FieldByName(CampoUltModDate)->AsString().trimmed());
}

// Field i of the mask is column i of the row, as the definition's positions say; fields without
// a column or an input type are left alone. Copia moves one value by the column's type letter.
template <typename F> void TMaskForm::PerOgniColonna(TDataSet* DataSet, F&& Copia) const {
    const int colonne = std::min(DataSet->FieldCount(), int(FMaskObjList.size()));
    for (int i = 0; i < colonne; ++i) {
        TMaskObj* c = FMaskObjList[size_t(i)].get();
        if (c->NomeCampo().isEmpty() || c->TipoInput == 0)
            continue;
        TCampo* f = DataSet->Fields(i);
        if (c->ResInfoData().Posizione != i + 1)
            RaiseEccezioneRighe({QStringLiteral("Nome campo disallineato: ") + f->FieldName(),
                                 QStringLiteral("Posizione Res: ") + QString::number(c->ResInfoData().Posizione)});
        const QChar tipo = c->ResInfoData().TipoCampo;
        if (!QStringLiteral("$ENADMS").contains(tipo))
            RaiseEccezioneRighe({QStringLiteral("Campo non valido: ") + tipo});
        Copia(*c, *f, tipo.unicode());
    }
}

void TMaskForm::LeggiCampi(TDataSet* DataSet) {
    if (int(FMaskObjList.size()) < DataSet->FieldCount())
        RaiseEccezioneRighe({QStringLiteral("MaskObjList.Count < DataSet.Fields.Count")});
    PerOgniColonna(DataSet, [](TMaskObj& c, const TCampo& f, char16_t Tipo) {
        switch (Tipo) {
        case 'A':
            c.SetAsString(c.TipoInput == TIPO_INPUT_DATA_AAAA_MM_GG ? YYYYMMDDToDate(f.AsString().trimmed())
                                                                    : f.AsString());
            break;
        case 'D': case 'M':
            c.SetAsString(f.AsString());
            break;
        case 'S':
            c.SetAsInteger(f.AsInteger());
            break;
        default:
            c.SetAsFloat(f.AsFloat());
            break;
        }
    });
}

bool TMaskForm::QuadroCompilato() const {
    if (FMaskObjList.empty())
        return true;
    return std::any_of(FMaskObjList.begin(), FMaskObjList.end(), [](const auto& c) {
        return c->TipoInput != 0 && c->Visible() && !c->TestoControllo().isEmpty();
    });
}

bool TMaskForm::ControllaCampiObbligatori() {
    if (FRicalcolo)
        return true;
    for (const auto& campo : FMaskObjList) {
        TMaskObj* c = campo.get();
        if (c->TipoInput == 0 || c->TipoInput == TIPO_INPUT_CHECKBOX || c->TipoInput == 66 || !c->Obbligatorio())
            continue;
        const bool vuoto = TipoNumerico(c->TipoInput) ? c->AsFloat() == 0 : c->TestoControllo().isEmpty();
        if (vuoto) {
            SetFocusCampo(c);
            ViewMessaggio({QStringLiteral("Campo obbligatorio non compilato:"), c->DescrizioneCampo()}, {}, mtInformation);
            return false;
        }
    }
    return true;
}

QList<QStringList> TMaskForm::ValoriRifiutati() {
    QList<QStringList> rifiuti;
    // Where the user may keep such a value, nothing is refused.
    if (PrgConf.Impostazioni.DisabilitaControlloLimiti)
        return rifiuti;
    for (const auto& campo : FMaskObjList) {
        TMaskObj* c = campo.get();
        if (c->IdMask() == 0 || c->TipoInput == 0 || c->ResInfoData().SolaLettura || !c->Visible() || !c->Enabled())
            continue;
        const QString valore = c->TestoControllo();
        const bool bloccato = !FCalcoloManuale && DoHandleEvent(MSG_ON_ENTER, c->IdMask(), 0) == 1;
        if (c->TestoControllo() != valore)
            c->ScriviTestoControllo(valore);
        if (!bloccato)
            rifiuti += c->ValoriRifiutati();
    }
    return rifiuti;
}

// ---------------------------------------------------------------------------------------------
// Save
// ---------------------------------------------------------------------------------------------

QString TMaskForm::ChiaveLockRecord() const {
    if (FTipoQuadro == tqFuoriSQ)
        return CurrKey1.trimmed();
    const QString reale = EstraiCodFiscReale(CurrKey1);
    if (IsIdResAnagraficaUnica(CurrIdRes) && reale.compare(PrgConf.CurrDich.CodFiscReale, Qt::CaseInsensitive) != 0)
        return {};
    return reale;
}

QString TMaskForm::DescrizioneSalvataggio() const {
    // A registry card is the person's, not a section of a return.
    if (IsIdResAnagraficaUnica(CurrIdRes))
        return QStringLiteral("Scheda \"") + Caption + QStringLiteral("\" del contribuente ") +
               EstraiCodFiscReale(CurrKey1);
    // A section is named as its window is: the model's titles name it a section already ("Quadro RP -
    // Oneri e spese"); any other title is given the word.
    const QString quadro = Caption.startsWith(QLatin1String("Quadro "), Qt::CaseInsensitive)
                               ? Caption
                               : QStringLiteral("Quadro \"") + Caption + u'"';
    if (FTipoQuadro == tqFuoriSQ)
        return quadro + QStringLiteral(", codice ") + EditSelezione.Testo.trimmed();
    return quadro + QStringLiteral(" della dichiarazione ") + CurrKey1;
}

bool TMaskForm::VerificaPossesso(std::optional<TScritturaDichiarazioni>& Scrittura) {
    const QString chiave = ChiaveLockRecord();
    if (chiave.isEmpty())
        return true;
    const bool giaPerso = !LockChiavePerso(chiave).isEmpty();
    QString titolare;
    if (ColonnaDichiarazione(CurrNomeTabella).isEmpty()) {
        // A code of a table outside the returns is guarded by its own key lock, as it reads.
        const std::optional<QString> t = TitolareLockChiave(chiave);
        if (!t)
            return false;
        titolare = *t;
    } else {
        Scrittura.emplace(QStringList{FTipoQuadro == tqFuoriSQ ? chiave : CurrKey1});
        if (Scrittura->Concessa())
            return true;
        titolare = Scrittura->Titolare();
        Scrittura.reset();
        // Given up while the lock list could not be read: the user was asked, and the save may be
        // tried again.
        if (titolare.isEmpty())
            return false;
    }
    if (titolare.isEmpty())
        return true;
    // A recalculation says it when it finds it: the sections after it find it known, and fail with
    // no further word (the run's summary lists them).
    if (!FRicalcolo || !giaPerso)
        NegaSalvataggio({(FTipoQuadro == tqFuoriSQ ? QStringLiteral("Il codice ") + chiave
                                                   : QStringLiteral("La dichiarazione ") + CurrKey1) +
                             QStringLiteral(" è ora in uso da ") + titolare + u'.',
                         QStringLiteral("Questo programma non ne ha più il lock e non può scriverla.")});
    return false;
}

void TMaskForm::NegaSalvataggio(const QStringList& Motivo, bool Avvisa) {
    if (FRicalcolo) {
        if (Avvisa)
            ViewMessaggio(QStringList{QStringLiteral("Il ricalcolo del quadro non è stato salvato.")} + Motivo, {},
                          mtWarning);
        return;
    }
    if (!FSalvataggioNegato.isEmpty())
        return;
    FSalvataggioNegato = QStringList{QStringLiteral("Il quadro non è stato salvato.")} + Motivo;
    FSalvataggioNegato << QString()
                       << QStringLiteral("I valori digitati restano nella finestra, ora di sola consultazione: si "
                                         "possono copiare, per digitarli di nuovo ") +
                              (FTipoQuadro == tqFuoriSQ
                                   ? QStringLiteral("dopo aver aperto di nuovo il quadro.")
                                   : QStringLiteral("dopo aver selezionato di nuovo il contribuente."));
    if (Avvisa)
        ViewMessaggio(FSalvataggioNegato, {}, mtWarning);
    // Read-only, with the fields left enabled: what they show can still be selected and copied.
    FQuadroSolaConsultazione = true;
    for (const auto& c : FMaskObjList)
        if (c->TipoInput != 0)
            c->SetReadOnly(true);
    CheckBoxDaRivedere.Abilitata = false;
    CheckBoxDisabilitaControlli.Abilitata = false;
    ImpostaBottoni();
    MostraSolaConsultazione();
}

bool TMaskForm::ConfermaAbbandonoValori() {
    // What only the section's computations changed is no typing of the user's to lose.
    if (FSalvataggioNegato.isEmpty() || !FValoriDigitati)
        return true;
    return ViewQueryMessaggioRighe({QStringLiteral("I valori digitati in questo quadro non sono stati salvati e "
                                                   "andranno persi."),
                                    QStringLiteral("Procedere comunque?")},
                                   {}, mtWarning, {mbYes, mbNo}, mbNo) == mrYes;
}

bool TMaskForm::SalvaMaschera(bool Esci, bool Ricalcola) {
    if (FInSalva)
        return true;
    FInSalva = true;
    const auto fine = qScopeGuard([this] { FInSalva = false; });
    if (!FSalvataggioNegato.isEmpty()) {
        ViewMessaggio(FSalvataggioNegato, {}, mtWarning);
        return false;
    }
    if (FQuadroSolaConsultazione || !Bottoni[bmSalva].Abilitato)
        return true;
    if (!ControllaCampiObbligatori() ||
        !EseguiSalvataggio(DescrizioneSalvataggio(), [this] { return SalvaQuadro(); }))
        return false;
    if (IsIdResAnagraficaUnica(CurrIdRes))
        AggiornaTabellaLookupAnagraficaUnica();
    if (Esci) {
        ChiudiMaschera(1);
        return true;
    }
    switch (FTipoQuadro) {
    case tqSingolo:
        CaricaQuadro(Ricalcola);
        break;
    case tqElementi:
        CaricaQuadro(Ricalcola);
        if (FVista)
            FVista->FocusSuccessivo();
        break;
    case tqFuoriSQ:
        // The code saved stays shown, and so stays held (a code first typed at the save is
        // taken now).
        if (!CurrKey1.isEmpty())
            BloccaCodice(CurrKey1, QStringLiteral("Lettura elemento: ") + CurrKey1);
        EditSelezione.Testo = CurrKey1;
        CaricaQuadro(Ricalcola);
        break;
    }
    return true;
}

bool TMaskForm::SalvaQuadro() {
    return SalvaQuadroEsito() == esSalvato;
}

TMaskForm::TEsitoSalva TMaskForm::SalvaQuadroEsito() {
    if (FQuadroSolaConsultazione)
        return esRifiutato;
    if (FRicalcolo) {
        if (DoHandleEvent(MSG_ON_SAVE_DB_RICALCOLO) == 2)
            return esRifiutato;
    } else {
        // Leaving the field being edited runs its checks: a value refused there is not saved.
        const bool focus = FTipoQuadro == tqSingolo ? SetFocusEditInfoKey1() : SetFocusEditSelezione();
        if (!focus || DoHandleEvent(MSG_ON_SAVE_DB) == 2)
            return esRifiutato;
    }
    if (FTipoQuadro == tqFuoriSQ && EditSelezione.Testo.trimmed().isEmpty()) {
        ViewMessaggio({QStringLiteral("Codice non inserito")}, {}, mtInformation);
        return esRifiutato;
    }
    if (!QuadroCompilato()) {
        const qint32 r = DoHandleEvent(MSG_ON_QUADRO_VUOTO);
        if (r == 0)
            ViewMessaggio({QStringLiteral("Nessun campo compilato."), QStringLiteral("Il quadro non verrà salvato.")},
                          {}, mtInformation);
        if (r == 0 || r == 2)
            return esRifiutato;
    }
    // A recalculation that may not write the return has failed; a window's save was refused. A
    // window checks at every save; a recalculation once for its run.
    std::optional<TScritturaDichiarazioni> scrittura;
    std::optional<TScritturaDichiarazioni>& possesso = FRicalcolo ? FScritturaRicalcolo : scrittura;
    if (!possesso && !VerificaPossesso(possesso))
        return FRicalcolo ? esErrore : esRifiutato;
    // A return's section writes its row, the registry's linked fields, the marks and its state in
    // the frontispiece: one save, stored whole or not at all, so a write refused half-way (a full
    // disk, the user stopping a retry) never leaves the row apart from the frontispiece. Outside a
    // return the mask writes its row alone, in a transaction only when its section asks for one.
    // A transaction already open (the caller's) is used as it is, and left to its owner.
    bool transazione = false;
    if (!FRicalcolo) {
        const bool chiesta = DoHandleEvent(MSG_ON_SAVE_DB_INIT_TRANSACTION) == 1;
        if ((chiesta || FTipoQuadro != tqFuoriSQ) && !UniDB->Connessione()->InTransaction()) {
            if (!InizioTransazione())
                return esErrore;
            transazione = true;
        }
    }
    // A save that does not end saved leaves the window marked as it was.
    const auto Ripristina = [this, modificato = FQuadroModificato, digitati = FValoriDigitati] {
        SetQuadroModificato(modificato);
        FValoriDigitati = digitati;
    };
    TEsitoSalva esito = esErrore;
    try {
        esito = ScriviQuadro(transazione);
        if (esito == esSalvato && transazione && !ConsolidaTransazione())
            esito = esErrore;
    } catch (const EAbort&) {
        if (transazione)
            FineTransazione();
        FRifiuto.clear();
        Ripristina();
        throw;
    } catch (...) {
        SegnalaEccezione(QStringLiteral("SalvaQuadro"));
        esito = esErrore;
    }
    if (transazione)
        FineTransazione();
    // Said once the transaction is over: nothing stays held while the user reads.
    if (!FRifiuto.isEmpty()) {
        NegaSalvataggio(std::exchange(FRifiuto, {}));
        if (FRicalcolo)
            esito = esErrore;
    }
    if (!FRicalcolo)
        FScritturaNonRiuscita = esito == esErrore;
    if (esito != esSalvato) {
        Ripristina();
        return esito;
    }
    // What the registry holds now, for good: a later save writes only what changes after this.
    MemorizzaValoriAnagrafica(CampiSpecchioAnagrafica());
    // The other masks take up the values only once they are stored for good.
    if (!FRicalcolo && FTipoQuadro != tqFuoriSQ)
        AggiornaAltreMaschere();
    return esSalvato;
}

TMaskForm::TEsitoSalva TMaskForm::ScriviQuadro(bool InTransazione) {
    if (!ScriviRecord())
        return FRifiuto.isEmpty() ? esErrore : esRifiutato;
    if (FTipoQuadro != tqFuoriSQ) {
        if (!ScriviAnagrUnica())
            return esErrore;
        const bool marca = !(FRicalcolo && FMarcheScritte);
        QList<int> marche;
        if (marca) {
            // Only a save that changed the section's data leaves the sections that read it to
            // recalculate; one that stored what was there (a section recomputed as it opens and
            // closed unchanged) only clears its own mark.
            marche = MarcheDipendenze();
            if (!FDatiCambiati)
                marche.removeIf([](int d) { return d > 0; });
        }
        // The frontispiece takes the marks and the section's state in the same save, read and
        // written once.
        if (TieneStatoQuadro()) {
            // A single section is the one row just written, with its mark as written.
            const std::optional<QChar> stato =
                FTipoQuadro == tqSingolo && !FMaskObjList.empty()
                    ? std::optional<QChar>(StatoDaRighe(1, FQuadroDaRivedere ? 1 : 0))
                    : std::nullopt;
            if (!AggiornaStatoSalvataggio(CurrKey1, CurrIdRes, marche, stato))
                return esErrore;
        } else if (marca && !SegnaQuadriDaRivedere(CurrKey1, marche)) {
            return esErrore;
        }
        if (marca)
            FMarcheScritte = FRicalcolo && FDatiCambiati;
    }
    // A recompute has no one to refuse to: what the section writes beside its record failing is
    // a failed save.
    if (FRicalcolo)
        return DoHandleEvent(MSG_ON_AFTER_SAVE_DB_RICALCOLO) == 2 ? esErrore : esSalvato;
    if (DoHandleEvent(MSG_ON_AFTER_SAVE_DB) == 2 && InTransazione)
        return esRifiutato;
    return esSalvato;
}

bool TMaskForm::ScriviRecord() {
    const QString chiave = ChiaveRecord();
    const QString sql = SQLRecord(chiave);
    const bool tenuta = bool(FRigaRicalcolo);
    TTabellaAperta tabella = std::move(FRigaRicalcolo);
    TQueryAperta letta;
    if (!tenuta)
        letta = TQueryAperta(EseguiQuery(sql, !TabellaInRicalcolo(CurrNomeTabella),
                                         QStringLiteral("Aggiornamento record: ") + chiave));
    if (!tenuta && !letta)
        return false;
    // The row held since the load is written only over the values it had then, so that another
    // workstation's change is never overwritten. A change the section itself made meanwhile
    // (its own row updated while it recomputed) is no other user's: the row is read again first,
    // with its identifier, so that the write finds it without a second look-up.
    if (tenuta && ScrittoDaQuestaSessione()) {
        tabella = RigaAttuale(chiave);
        if (!tabella)
            return false;
    }
    TDataSet* q = tenuta ? static_cast<TDataSet*>(tabella.get()) : letta.get();
    // The dataset goes with this call: the row written is not read back.
    q->SetRileggiScritte(false);
    if (q->RecordCount() > 1) {
        ViewMessaggio({QStringLiteral("Impossibile salvare il quadro: RecordCount > 1!"),
                       QStringLiteral("Key1: ") + chiave, QStringLiteral("Key2: ") + QString::number(CurrKey2)},
                      {}, mtInformation);
        return false;
    }
    if (!q->IsEmpty())
        q->First();
    // Never over what another workstation saved after this mask read the row.
    FRifiuto = ModificaDiAltri(q);
    if (!FRifiuto.isEmpty())
        return false;
    if (q->IsEmpty()) {
        // A recalculation only runs on rows that exist: one gone meanwhile is not made again.
        if (FRicalcolo) {
            ViewMessaggio({QStringLiteral("Numero elementi = 0"), QStringLiteral("SQL: ") + sql}, {}, mtInformation);
            return false;
        }
        q->Append();
    } else {
        q->Edit();
    }
    try {
        if (!ScriviCampiEStato(q))
            return false;
    } catch (const EUniError& e) {
        // The row changed between its read and its write: the write found it no more.
        if (e.Tipo() != teRecordCambiato)
            throw;
        const TTabellaAperta ora = RigaAttuale(chiave);
        FRifiuto = RifiutoModifica(ora.get());
        return false;
    }
    SetQuadroModificato(false);
    return true;
}

TTabellaAperta TMaskForm::RigaAttuale(const QString& Chiave) const {
    TTabellaAperta t(UniDB->ApriTabella(CurrNomeTabella, {}, false, false, false, false));
    if (t) {
        t->SetFiltroSQL(PreparaTestoSQL(CondizioneRecord(Chiave)));
        ReExecuteDataSetOnError(t.get());
    }
    return t;
}

bool TMaskForm::ScriviCampiEStato(TDataSet* DataSet) {
    if (CurrKey1.isEmpty()) {
        QString codice;
        if (ViewInputMessaggio(QStringLiteral("Nuovo codice"), {}, codice, 0, {}, mtInformation, {2, 3}, 2, {}, {}) != mrOk)
            return false;
        CurrKey1 = codice;
    }
    CurrKey1 = CurrKey1.trimmed();
    if (CurrKey1.isEmpty()) {
        ViewMessaggio({QStringLiteral("Codice non assegnato")}, {}, mtWarning);
        return false;
    }
    FDatiCambiati = true;
    if (FMaskObjList.empty())
        return true;
    const bool nuova = DataSet->State() == dsInserimento;
    FDatiCambiati = ScriviCampi(DataSet) || nuova;
    // The key read is the key written: a registry card keeps the code without the suffix.
    DataSet->FieldByName(CampoKey1)->SetAsString(ChiaveRecord());
    if (FTipoQuadro == tqElementi)
        DataSet->FieldByName(CampoKey2)->SetValue(CurrKey2);
    if (FTipoQuadro != tqFuoriSQ)
        ScriviStato(DataSet);
    DataSet->Post();
    return true;
}

void TMaskForm::ScriviStato(TDataSet* DataSet) const {
    QString stato;
    if (FQuadroDaRivedere)
        stato += QLatin1Char('R');
    if (FCalcoloManuale)
        stato += QLatin1Char('M');
    DataSet->FieldByName(CampoUltModDate)->SetAsString(Adesso().toString(QStringLiteral("yyyyMMddHHmm")));
    DataSet->FieldByName(CampoNewStatus)->SetAsString(stato);
    DataSet->FieldByName(CampoUserName)->SetAsString(PrgConf.AppInfo.UserName);
}

bool TMaskForm::ScriviCampi(TDataSet* DataSet) {
    // Only the columns written can change: each data column is compared as it is written, and
    // none once one has changed. The whole row read twice cost more than its write.
    bool cambiati = false;
    PerOgniColonna(DataSet, [&cambiati](const TMaskObj& c, TCampo& f, char16_t Tipo) {
        const bool confronta = !cambiati && ColonnaDiDati(f.FieldName());
        const QVariant valore = confronta ? f.Valore() : QVariant();
        const QString prima = confronta ? DatoColonna(f) : QString();
        switch (Tipo) {
        case 'A':
            f.SetAsString(c.TipoInput == TIPO_INPUT_DATA_AAAA_MM_GG ? DateToYYYYMMDD(c.AsString()) : c.AsString());
            break;
        case 'D':
            // A text that is no date is stored empty.
            f.SetAsString(IsValidDateStr(c.AsString()) ? c.AsString() : QString());
            break;
        case 'M':
            f.SetAsString(c.AsString());
            break;
        case 'S':
            f.SetValue(c.AsInteger());
            break;
        default:
            f.SetValue(c.AsFloat());
            break;
        }
        // The same value stored again reads the same.
        if (confronta && !(f.Valore().typeId() == valore.typeId() && f.Valore() == valore))
            cambiati = DatoColonna(f) != prima;
    });
    return cambiati;
}

void TMaskForm::AggiornaAltreMaschere() {
    // A copy: a callback may open or close masks meanwhile.
    const QList<TMaskForm*> maschere = MaskFormEsistenti();
    for (TMaskForm* m : maschere)
        if (m != this && m->Vista() && MaskFormEsistenti().contains(m))
            m->MessaggioPrivato(WM_MASKFORM_DORIPRESA);
}

// ---------------------------------------------------------------------------------------------
// The central registry
// ---------------------------------------------------------------------------------------------

void TMaskForm::LeggiAnagrUnica() {
    if (FQuadroSolaConsultazione || CurrKey1.isEmpty() || NomeCampiAUExt.isEmpty())
        return;
    const QString chiave = EstraiCodFiscReale(CurrKey1);
    QStringList valori;
    try {
        CopiaDaAnagrafica(chiave, NomeCampiAUExt, IdMaskDestAUExt, false, valori);
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("LeggiAnagrUnica"),
                                  {QStringLiteral("Key1: ") + chiave,
                                   QStringLiteral("Valore campi AU: ") + valori.join(QLatin1String(CRLF)),
                                   QStringLiteral("Nome tabella: ") + GetNomeTabellaDaIdRes(0, 0)});
    }
}

QList<int> TMaskForm::CampiSpecchioAnagrafica() const {
    QList<int> campi = IdMaskDestAUExt;
    for (const auto& c : FMaskObjList)
        if (c->LinkAnagrUnica)
            campi += c->IdMaskDestAU;
    return campi;
}

void TMaskForm::MemorizzaValoriAnagrafica(const QList<int>& IdMask) {
    for (int id : IdMask)
        if (const TMaskObj* c = TrovaMaskObj(id))
            FValoriAnagrafica.insert(id, c->AsString());
}

// The registry is the master of what a mask mirrors from it: a recalculation only reads it, and a
// save writes back only the mirrored fields the user changed, so that a name corrected in the
// card is never put back by a mask that still showed the old one.
bool TMaskForm::ScriviAnagrUnica() {
    if (FRicalcolo || CurrKey1.isEmpty())
        return true;
    const auto scrivi = [this](const QString& Codice, const QStringList& Colonne, const QList<int>& IdMask) {
        QStringList cambiate;
        QVariantList valori;
        for (qsizetype i = 0; i < IdMask.size(); ++i) {
            const TMaskObj* c = TrovaMaskObj(IdMask[i]);
            if (!c || FValoriAnagrafica.value(IdMask[i]) == c->AsString())
                continue;
            cambiate << Colonne[i];
            valori << c->AsString();
        }
        return cambiate.isEmpty() || SetValoriAnagraficaUnica(Codice, cambiate, valori);
    };
    try {
        for (const auto& c : FMaskObjList) {
            const QString codice = c->TestoControllo().trimmed();
            if (!c->LinkAnagrUnica || codice.isEmpty() || c->NomeCampiAU.isEmpty())
                continue;
            if (!scrivi(codice, c->NomeCampiAU, c->IdMaskDestAU))
                return false;
        }
        return NomeCampiAUExt.isEmpty() || scrivi(EstraiCodFiscReale(CurrKey1), NomeCampiAUExt, IdMaskDestAUExt);
    } catch (const EAbort&) {
        throw;
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("ScriviAnagrUnica"), {QStringLiteral("Key1: ") + CurrKey1});
        return false;
    }
}

// ---------------------------------------------------------------------------------------------
// Delete
// ---------------------------------------------------------------------------------------------

bool TMaskForm::CancellaElemento() {
    if (FQuadroSolaConsultazione || !Bottoni[bmCancella].Abilitato)
        return false;
    if (FEditMode == emInserimento) {
        ViewMessaggio({QStringLiteral("Impossibile cancellare un quadro/elemento in fase di inserimento")}, {},
                      mtInformation);
        return false;
    }
    if (!ConfermaCancellazione())
        return false;
    switch (FTipoQuadro) {
    case tqSingolo:
        ChiudiMaschera(2);
        break;
    case tqElementi:
        CurrKey2 = 0;
        CaricaQuadro(true);
        break;
    case tqFuoriSQ:
        SbloccaCodice();
        CurrKey1.clear();
        EditSelezione.Testo.clear();
        CaricaQuadro(true);
        break;
    }
    return true;
}

bool TMaskForm::ConfermaCancellazione() {
    if (CurrIdRes == PrgConf.SelDich.IdRes) {
        ViewMessaggio({QStringLiteral("Per effettuare la cancellazione definitiva,"),
                       QStringLiteral("andare nel menu Archivi alla voce: Elimina ") + PrgConf.SelDich.LabelCaption},
                      {}, mtInformation);
        return false;
    }
    const QString domanda = FTipoQuadro == tqElementi
                                ? QStringLiteral("Si conferma la cancellazione dell'elemento n. ") +
                                      QString::number(CurrKey2) + u'?'
                                : QStringLiteral("Si conferma la cancellazione?");
    if (ViewQueryMessaggioStr(domanda, {}, mtWarning, {mbYes, mbNo}, mbNo) != mrYes)
        return false;
    if (DoHandleEvent(MSG_ON_DELETE_DB) == 3)
        return false;
    const bool r = EliminaRecord();
    if (FTipoQuadro != tqFuoriSQ)
        SegnaQuadriDaRivedere(CurrKey1, MarcheDipendenze());
    return r;
}

bool TMaskForm::EliminaRecord() {
    const QString chiave = ChiaveRecord();
    const QString condizione = SQLWhere(SQLConfrontoStr(CampoKey1, 0, chiave));
    const QString elimina = QStringLiteral("delete ") + SQLFrom(CurrNomeTabella) + condizione;
    const auto esegui = [this](const QString& SQL) { return EseguiSQL(SQL, {CurrNomeTabella}); };
    bool r = false;
    try {
        if (FTipoQuadro != tqElementi) {
            r = esegui(elimina);
        } else {
            // The element goes and the others are renumbered together, or nothing changes.
            r = UniDB->InTransazione([&] {
                if (!esegui(elimina + SQLAnd(SQLConfrontoInt(CampoKey2, 0, CurrKey2))))
                    return false;
                if (FCompattaElementi)
                    return RicompattaElementi(CurrNomeTabella, chiave);
                // The last element takes the number set free.
                const int n = MassimoElemento(CurrNomeTabella, chiave);
                if (n < 0)
                    return false;
                if (n < CurrKey2)
                    return true;
                return esegui(QStringLiteral("update ") + CurrNomeTabella + QStringLiteral(" set key2 = ") +
                              QString::number(CurrKey2) + u' ' + condizione + SQLAnd(SQLConfrontoInt(CampoKey2, 0, n)));
            });
        }
    } catch (const EAbort&) {
        throw;
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("EliminaRecord"), {QStringLiteral("Key1: ") + chiave});
        return false;
    }
    if (r)
        DoHandleEvent(MSG_ON_AFTER_DELETE_DB);
    return r;
}

// ---------------------------------------------------------------------------------------------
// Duplicate
// ---------------------------------------------------------------------------------------------

void TMaskForm::Duplica() {
    PrgConf.Key1Duplica.clear();
    const auto fine = qScopeGuard([] { PrgConf.Key1Duplica.clear(); });
    if (FQuadroSolaConsultazione || !Bottoni[bmDuplica].Abilitato || FTipoQuadro == tqFuoriSQ)
        return;
    if (FTipoQuadro == tqElementi && !SetFocusEditSelezione())
        return;
    if (DoHandleEvent(MSG_ON_SAVE_DB) == 2)
        return;

    QString destinazione;
    if (FTipoQuadro == tqElementi &&
        ViewQueryMessaggioStr(QStringLiteral("Effettuare la duplica sul dichiarante selezionato?"), {}, mtWarning,
                              {mbYes, mbNo}, mbNo) == mrYes) {
        destinazione = CurrKey1;
    } else {
        TGrigliaSelezione g;
        QStringList campi = {CampoKey1};
        for (const QString& c : {PrgConf.CurrDich.NomeCampoCognome, PrgConf.CurrDich.NomeCampoNome})
            if (!c.isEmpty())
                campi << c;
        g.Campi = campi;
        g.SQL = SQLSelect(campi) + SQLFrom(GetNomeTabellaDaIdRes(PrgConf.SelDich.IdRes)) +
                SQLOrderBy({PrgConf.CurrDich.NomeCampoCognome.isEmpty() ? CampoKey1 : PrgConf.CurrDich.NomeCampoCognome});
        g.Caption = QStringLiteral("Elenco");
        g.CampoChiave = CampoKey1;
        g.ValoreIniziale = CurrKey1;
        g.IdResDidascalie = PrgConf.SelDich.IdRes;
        if (!ServiziEsterni().ViewDBGridFormBySQLDefWidth(g, destinazione) || destinazione.trimmed().isEmpty())
            return;
    }
    const bool stesso = destinazione.compare(CurrKey1, Qt::CaseInsensitive) == 0;
    if (FTipoQuadro == tqSingolo && stesso) {
        ViewMessaggio({QStringLiteral("Impossibile effettuare la duplica del record su se stesso")}, {}, mtInformation);
        return;
    }
    // A verified return is read-only: a copy must not change it either.
    if (!stesso && !DichiarazioneScrivibile(destinazione, QStringLiteral("Duplica non effettuata"), TViaVerificata::Copia))
        return;
    // Nor is a return another workstation holds: the copy is not made, and its holder is named.
    std::optional<TScritturaDichiarazioni> possesso;
    if (!stesso && !DichiarazionePresa(possesso, destinazione, QStringLiteral("Duplica non effettuata")))
        return;
    int nuovo = 0;
    if (FTipoQuadro == tqElementi) {
        const int n = stesso ? MaxInputElemento - 1 : MassimoElemento(CurrNomeTabella, destinazione);
        if (n < 0)
            return;
        nuovo = n + 1;
    }
    if (DoHandleEvent(MSG_BEFORE_DUPLICA_ELEMENTO, CurrKey2, 0) == 4)
        return;
    try {
        if (!DuplicaSuDestinazione(destinazione, nuovo))
            return;
        if (FTipoQuadro == tqElementi && stesso) {
            const bool nuovoElemento = CurrKey2 == MaxInputElemento;
            ++MaxInputElemento;
            if (nuovoElemento) {
                CurrKey2 = MaxInputElemento;
                EditSelezione.Testo = QString::number(CurrKey2);
            }
            LabelElementi.Testo = QStringLiteral("Totale elementi: ") + QString::number(MaxInputElemento - 1);
        }
        PrgConf.Key1Duplica = destinazione;
        DoHandleEvent(MSG_AFTER_DUPLICA_ELEMENTO, nuovo, 0);
        if (FTipoQuadro == tqElementi)
            AbilitaNavigazione();
        Aggiorna();
        ViewMessaggio({QStringLiteral("Duplica effettuata"), QStringLiteral("Codice fiscale: ") + destinazione,
                       QStringLiteral("Elemento: ") + QString::number(nuovo)},
                      {}, mtInformation);
    } catch (const EAbort&) {
        throw;
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("Duplica"), {QStringLiteral("Key1: ") + destinazione});
    }
}

// The copy, with the row it replaces, its own itemized lists and the target's marks, is stored
// in one transaction under the table's lock; then the target's status follows.
bool TMaskForm::DuplicaSuDestinazione(const QString& Destinazione, int Nuovo) {
    TQueryAperta q(EseguiQuery(SQLSelect({}) + SQLFrom(CurrNomeTabella) + SQLWhere(SQLConfrontoStr(CampoKey1, 0, Destinazione)),
                               true, QStringLiteral("Duplica elemento in corso...: ") + CurrKey1));
    if (!q)
        return false;
    const bool sostituisci = FTipoQuadro == tqSingolo && !q->IsEmpty();
    if (sostituisci && ViewQueryMessaggioRighe({QStringLiteral("Identificativo già presente."),
                                                QStringLiteral("Si vuole sostituire?")},
                                               {}, mtWarning, {mbYes, mbNo}, mbNo) != mrYes)
        return false;
    const bool ok = UniDB->InTransazione([&] {
        if (sostituisci)
            while (!q->IsEmpty()) {
                q->First();
                q->Delete();
            }
        q->Append();
        ScriviCampi(q.get());
        q->FieldByName(CampoKey1)->SetAsString(Destinazione);
        if (FTipoQuadro == tqElementi)
            q->FieldByName(CampoKey2)->SetValue(Nuovo);
        ScriviStato(q.get());
        if (!CopiaDistinte(q.get(), Destinazione))
            return false;
        q->Post();
        return SegnaQuadriDaRivedere(Destinazione, RelazioniDipendenze);
    });
    if (ok)
        UpdateStatusSQ(CurrIdRes, Destinazione);
    return ok;
}

// A row's itemized lists are found by its return's key and its link key: the copy gets a key of
// its own and a copy of every list under its return, so that a change to one row's list never
// shows in the other's.
bool TMaskForm::CopiaDistinte(TDataSet* Copia, const QString& Destinazione) {
    TCampo* campo = Copia->FindField(KEY42);
    const QString vecchia = campo ? campo->AsString().trimmed() : QString();
    if (vecchia.isEmpty())
        return true;
    QDateTime ora = Adesso();
    QString nuova;
    do {
        nuova = FormattaDataOraCompatta(true, ora);
        ora = ora.addMSecs(1);
    } while (nuova == vecchia);
    campo->SetAsString(nuova);
    const QString tabella = GetNomeTabellaDaIdRes(IdResDistinte);
    if (tabella.isEmpty() || !UniDB->EsisteTabella(tabella, false))
        return true;
    const auto lista = [&tabella](const QString& Codice, const QString& Chiave) -> QString {
        return SQLSelect({}) + SQLFrom(tabella) + SQLWhere(SQLConfrontoStr(CampoKey1, 0, Codice)) +
               SQLAnd(SQLConfrontoStr(KEY42, 0, Chiave));
    };
    TQueryAperta origine(EseguiQuery(lista(CurrKey1, vecchia)));
    TQueryAperta copia(EseguiQuery(lista(Destinazione, nuova)));
    if (!origine || !copia)
        return false;
    for (origine->First(); !origine->Eof(); origine->Next()) {
        AccodaCopiaRecord(origine.get(), copia.get());
        copia->FieldByName(CampoKey1)->SetAsString(Destinazione);
        copia->FieldByName(KEY42)->SetAsString(nuova);
        copia->Post();
    }
    return true;
}
