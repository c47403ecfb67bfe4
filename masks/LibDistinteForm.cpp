#include "masks/LibDistinteForm.h"

#include "database/definizioni/LibResUtils.h"
#include "database/lock/LibLockUtils.h"
#include "database/lock/LibPossesso.h"
#include "database/sessione/LibDB.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibCodiceFiscale.h"
#include "framework/LibDesktop.h"
#include "framework/LibEccezioni.h"
#include "framework/LibGlobals.h"
#include "framework/LibImporti.h"
#include "framework/LibUtils.h"
#include "masks/LibFinestraDistinte.h"
#include "masks/LibMaskFormCampi.h"
#include "masks/LibMaskObjs.h"
#include "platform/Ambiente.h"
#include "platform/Risponditore.h"

#include <QDialog>
#include <QHash>

namespace {

const QString Identificativo = QStringLiteral("Distinta");
// Rows written by one statement of a save: few statements, and well under every engine's limit of
// bound values.
constexpr qsizetype VociPerInserimento = 100;
// The key that presses the button from its field: F5, as every button that fetches a value does.
// A letter would open the list while an amount is typed.
constexpr quint16 TastoDistinta = VK_F5;

// The columns of an item after the list's keys.
QStringList ColonneDistinta() {
    return {QStringLiteral("descriz"), QStringLiteral("importo")};
}

// A list belongs to the current return, like the section row that owns it: a further return of
// the same person ("_N") keeps lists of its own, even where its rows hold the same link keys.
const QString& ChiaveDichiarazione() {
    return PrgConf.CurrDich.CodFiscEsteso;
}

// The condition of the list of the current mask's row in the table of IdRes, or empty (with the
// message when IdRigo is missing) when there is none.
QString CondizioneCorrente(int IdRes, const QString& IdRigo, int IdMaskKey42, const QString& Routine) {
    if (IdRigo.isEmpty()) {
        ViewMessaggioStr(QStringLiteral("IdRigo non assegnato: ") + Routine);
        return {};
    }
    if (!EsisteMaskObj(IdMaskKey42))
        return {};
    const QString key42 = GetMaskString(IdMaskKey42, false).trimmed();
    if (key42.isEmpty() || GetNomeTabellaDaIdRes(IdRes).isEmpty())
        return {};
    return CondizioneDistinta(IdRigo, key42);
}

// Where the total goes, as the user reads the field's name.
QString CampoDelTotale(int IdMask) {
    const TMaskObj* campo = GetMaskObj(IdMask, false);
    return campo ? QStringLiteral("nel campo ") + campo->DescrizioneCampo() : QStringLiteral("nel campo");
}

QString TabellaDefinita(int IdRes) {
    const QString tabella = GetNomeTabellaDaIdRes(IdRes);
    if (tabella.isEmpty())
        RaiseEccezione(QStringLiteral("Tabella delle distinte non definita (IdRes ") + QString::number(IdRes) + u')');
    return tabella;
}

} // namespace

QString TestoImportoDistinta(double Importo) {
    return FormatThousands(QString::number(Importo, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(',')));
}

QString DidascaliaTotaleDistinta(const QString& Dove) {
    return QStringLiteral("Totale arrotondato all'unità di euro, riportato ") + Dove;
}

bool ImportoDigitato(const QString& Testo, int Riga, const QString& Colonna, double& Importo) {
    if (LeggiImportoDigitato(Testo, Importo))
        return true;
    ViewMessaggio({QStringLiteral("Riga ") + QString::number(Riga + 1) + QStringLiteral(", colonna \"") + Colonna +
                       QStringLiteral("\": \"") + Testo + QStringLiteral("\" non è un importo. La riga resta com'era."),
                   FormaImportoDigitato()},
                  {}, mtWarning);
    return false;
}

// ---------------------------------------------------------------------------------------------
// What every list of the same keys shares

namespace {

// The field the list stands behind, as the mask describes it.
QString CampoDistinta(int IdMask, const QString& IdRigo) {
    const TMaskObj* Campo = GetMaskObj(IdMask, false);
    return Campo ? Campo->DescrizioneCampo() : IdRigo;
}

} // namespace

QString NomeDistinta(const QString& Titolo, int IdMask, const QString& IdRigo) {
    return Titolo + QStringLiteral(" \"") + CampoDistinta(IdMask, IdRigo) + u'"';
}

QString CaptionDistinta(const QString& Titolo, int IdMask, const QString& IdRigo) {
    return Titolo + QStringLiteral(" - ") + PrgConf.CurrDich.CodFiscReale + QStringLiteral(" - ") +
           CampoDistinta(IdMask, IdRigo);
}

// The rows of one list: the three keys, each a literal of the program's text.
QString CondizioneDistinta(const QString& IdRigo, const QString& Key42) {
    return QStringLiteral("key1 = ") + Letterale(ChiaveDichiarazione()) + QStringLiteral(" and key2 = ") +
           Letterale(IdRigo) + QStringLiteral(" and key42 = ") + Letterale(Key42);
}

int ContaDistinta(int IdRes, const QString& IdRigo, int IdMaskKey42, const QString& Routine) {
    const QString condizione = CondizioneCorrente(IdRes, IdRigo, IdMaskKey42, Routine);
    if (condizione.isEmpty())
        return 0;
    return EseguiSQLCount(GetNomeTabellaDaIdRes(IdRes), QStringLiteral("key1"), condizione, 0).toInt();
}

double TotaleDistinta(int IdRes, const QString& IdRigo, int IdMaskKey42, const QString& Routine) {
    const QString condizione = CondizioneCorrente(IdRes, IdRigo, IdMaskKey42, Routine);
    if (condizione.isEmpty())
        return 0;
    return RoundAmount(
        0, EseguiSQLSumCampo(GetNomeTabellaDaIdRes(IdRes), QStringLiteral("importo"), condizione, 0).toDouble());
}

void AggiornaBottoneDistintaTabella(int IdRes, int IdMask, const QString& IdRigo, int IdMaskKey42,
                                    const QString& Routine) {
    if (GetMaskRicalcolo())
        return;
    if (IdRigo.isEmpty()) {
        ViewMessaggioStr(QStringLiteral("IdRigo non assegnato: ") + Routine);
        return;
    }
    int pulsante = GetMaskEditButtonIndex(IdMask, Identificativo);
    if (pulsante < 0) {
        AddMaskEditButton(IdMask, TastoDistinta, ImmagineDistintaVuota, QStringLiteral("Distinta: ") + IdRigo, true,
                          Identificativo);
        pulsante = GetMaskEditButtonIndex(IdMask, Identificativo);
    }
    if (pulsante < 0 || !EsisteMaskObj(IdMaskKey42))
        return;
    if (GetMaskString(IdMaskKey42, false).trimmed().isEmpty())
        SetMaskString(IdMaskKey42, FormattaDataOraCompatta(true, Adesso()));
    SetMaskImageEditButton(IdMask,
                           ContaDistinta(IdRes, IdRigo, IdMaskKey42, Routine) > 0 ? ImmagineDistintaPiena
                                                                                  : ImmagineDistintaVuota,
                           pulsante);
}

QString ChiaveAperturaDistinta(int IdRes, int IdMask, const QString& IdRigo, int IdMaskKey42, const QString& Routine,
                               const QString& MessaggioImporto) {
    const QString key42 = GetMaskString(IdMaskKey42, false).trimmed();
    if (key42.isEmpty()) {
        ViewMessaggioStr(QStringLiteral("IdMask42 non assegnato"));
        return {};
    }
    if (IdRigo.isEmpty()) {
        ViewMessaggioStr(QStringLiteral("IdRigo non assegnato: ") + Routine);
        return {};
    }
    // A hand-typed amount must be cleared before a list can replace it.
    if (ContaDistinta(IdRes, IdRigo, IdMaskKey42, Routine) == 0 && GetMaskFloat(IdMask) > 0) {
        ViewMessaggioStr(MessaggioImporto);
        return {};
    }
    return key42;
}

namespace {

// A value as the list's rows compare it: a number the window holds and the one an engine gives
// back of the same column (of another kind, or as text) read alike.
QString ValoreImpronta(const QVariant& Valore) {
    if (Valore.isNull())
        return QStringLiteral("\x01");
    switch (Valore.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return QString::number(Valore.toDouble(), 'g', 15);
    default:
        return Valore.toString();
    }
}

// The rows of a list whatever their order: the server gives them in none.
QStringList Impronta(const QList<QVariantList>& Righe) {
    QStringList impronta;
    for (const QVariantList& riga : Righe) {
        QStringList valori;
        for (const QVariant& v : riga)
            valori << ValoreImpronta(v);
        impronta << valori.join(u'\x1f');
    }
    impronta.sort();
    return impronta;
}

// One list of the current return in its table, as its saves name it.
QString IdentitaDistinta(const QString& Tabella, const QString& IdRigo, const QString& Key42) {
    return Tabella + u'|' + ChiaveDichiarazione() + u'|' + IdRigo + u'|' + Key42;
}

// The rows of each list as this process last read or stored them, with its hold of the return's
// key lock then (PresaLockChiave): while it holds the key without a break, no other workstation
// writes the return, so a save over rows unchanged since needs no second look at them.
struct TDistintaVista {
    quint64 Presa = 0;
    QList<QVariantList> Righe;
};

QHash<QString, TDistintaVista>& DistinteViste() {
    static QHash<QString, TDistintaVista> viste;
    return viste;
}

quint64 PresaDichiarazione() {
    return PresaLockChiave(EstraiCodFiscReale(ChiaveDichiarazione()));
}

void RicordaDistinta(const QString& Identita, const QList<QVariantList>& Righe) {
    if (const quint64 presa = PresaDichiarazione())
        DistinteViste().insert(Identita, {presa, Righe});
    else
        DistinteViste().remove(Identita);
}

// Whether the rows Lette are the list as this process last saw it, with the return's key held
// since without a break. The window's rows are those it was given, so that they compare as they are.
bool InvariataDaAllora(const QString& Identita, const QList<QVariantList>& Lette) {
    const auto v = DistinteViste().constFind(Identita);
    return v != DistinteViste().cend() && v->Presa != 0 && v->Presa == PresaDichiarazione() && v->Righe == Lette;
}

} // namespace

std::optional<QList<QVariantList>> LeggiDistinta(int IdRes, const QString& IdRigo, const QString& Key42,
                                                 const QStringList& Colonne, const QString& Routine) {
    const TQueryAperta q(EseguiQuery(SQLSelect(Colonne) + SQLFrom(TabellaDefinita(IdRes)) +
                                     SQLWhere(CondizioneDistinta(IdRigo, Key42)),
                                     false, {}, true));
    if (!q) {
        ViewMessaggioStr(QStringLiteral("Impossibile leggere la distinta: ") + Routine, {}, mtError);
        return std::nullopt;
    }
    QList<QVariantList> righe;
    for (q->First(); !q->Eof(); q->Next()) {
        QVariantList riga;
        for (int i = 0; i < q->FieldCount(); ++i)
            riga << q->Fields(i)->Value();
        righe << riga;
    }
    RicordaDistinta(IdentitaDistinta(TabellaDefinita(IdRes), IdRigo, Key42), righe);
    return righe;
}

namespace {

void DistintaNonSalvata(const QStringList& Motivo, const QString& Righe = QStringLiteral("Le righe digitate restano nella finestra.")) {
    ViewMessaggio(QStringList{QStringLiteral("La distinta non è stata salvata.")} + Motivo + QStringList{QString(), Righe},
                  {}, mtWarning);
}

// Another workstation holds the return: no save of it can succeed from here, neither of the list
// nor of its section, and both turn read-only with one message.
void DistintaNegata(const QStringList& Motivo) {
    DistintaNonSalvata(Motivo, QStringLiteral("Le righe digitate restano nella finestra, ora di sola consultazione come "
                                              "il quadro: si possono copiare, per digitarle di nuovo dopo aver "
                                              "selezionato di nuovo il contribuente."));
    NegaSalvataggioMaschera(Motivo);
}

// RiscriviDistinta's writes, whose save the user asked for.
bool ScriviDistinta(int IdRes, const QString& IdRigo, const QString& Key42, const QStringList& Colonne,
                    QList<QVariantList>& Lette, const QList<QVariantList>& Righe, const QString& Routine,
                    bool* Negata) {
    const QString tabella = TabellaDefinita(IdRes);
    const QString segnaposti = QStringLiteral("('', '', ''") + QStringLiteral(", ''").repeated(Colonne.size()) + u')';
    bool cambiata = false;
    QStringList rifiuto;
    const QString chiave = IdentitaDistinta(tabella, IdRigo, Key42);
    const auto scrivi = [&] {
        // Asked inside the transaction, whose start sent the look at the lock list: its answer
        // came back while the transaction began.
        const TScritturaDichiarazioni scrittura({ChiaveDichiarazione()});
        if (!scrittura.Concessa()) {
            // A lock list that could not be read is told by the save's end, with the server's
            // reason; a holder once the transaction is over, as nothing stays held while the user
            // reads.
            if (!scrittura.Titolare().isEmpty())
                rifiuto = scrittura.Rifiuto();
            return false;
        }
        // Never over what another workstation saved after this window read the list.
        if (!InvariataDaAllora(chiave, Lette)) {
            const std::optional<QList<QVariantList>> ora = LeggiDistinta(IdRes, IdRigo, Key42, Colonne, Routine);
            if (!ora)
                return false;
            if (Impronta(*ora) != Impronta(Lette)) {
                cambiata = true;
                return false;
            }
        }
        if (!EseguiSQL(QStringLiteral("delete from ") + tabella + QStringLiteral(" where ") +
                           CondizioneDistinta(IdRigo, Key42),
                       {tabella}))
            return false;
        // The rows go in batches, each value bound, in the list's order.
        for (qsizetype inizio = 0; inizio < Righe.size(); inizio += VociPerInserimento) {
            const qsizetype fine = qMin(Righe.size(), inizio + VociPerInserimento);
            QStringList righe;
            QVariantList valori;
            for (qsizetype i = inizio; i < fine; ++i) {
                righe << segnaposti;
                valori << ChiaveDichiarazione() << IdRigo << Key42 << Righe[i];
            }
            const int scritte = UniDB->EseguiSQLValori(QStringLiteral("insert into ") + tabella +
                                                           QStringLiteral(" (key1, key2, key42, ") +
                                                           Colonne.join(QStringLiteral(", ")) +
                                                           QStringLiteral(") values ") + righe.join(QStringLiteral(", ")),
                                                       valori, Routine, true);
            if (scritte < 0)
                return false;
            // The engine's own count of the rows the insert wrote: no read after it is needed to
            // know that the list is stored whole.
            if (scritte != fine - inizio)
                throw EUniError(QStringLiteral("Righe della distinta scritte: ") + QString::number(inizio + scritte) +
                                QStringLiteral(" su ") + QString::number(Righe.size()));
        }
        return true;
    };
    bool ok = false;
    try {
        // Saves of one list follow each other: one that ran meanwhile would otherwise leave its
        // rows beside these.
        ok = UniDB->InTransazioneSuChiave(chiave, Routine, scrivi);
    } catch (const EUniError& e) {
        // A server lost as the transaction begins, before the look at the lock list, is one more
        // step the save could not do: its end tells it with the others and offers to try again.
        if (e.Tipo() != teConnessionePersa)
            throw;
        SegnalaEccezione(Routine);
    }
    if (!rifiuto.isEmpty()) {
        DistintaNegata(rifiuto);
        if (Negata)
            *Negata = true;
    }
    if (cambiata)
        DistintaNonSalvata({QStringLiteral("Dopo la lettura di questa distinta, un'altra postazione l'ha modificata."),
                            QStringLiteral("Salvarla ora cancellerebbe quello che ha scritto.")});
    if (!ok)
        return false;
    // What the next save compares with: the rows as written.
    Lette = Righe;
    RicordaDistinta(IdentitaDistinta(tabella, IdRigo, Key42), Lette);
    return true;
}

} // namespace

bool RiscriviDistinta(int IdRes, const QString& IdRigo, const QString& Key42, const QStringList& Colonne,
                      QList<QVariantList>& Lette, const QList<QVariantList>& Righe, const QString& Routine,
                      const QString& Nome, bool* Negata) {
    return EseguiSalvataggio(Nome + QStringLiteral(" della dichiarazione ") + ChiaveDichiarazione(),
                             [&] { return ScriviDistinta(IdRes, IdRigo, Key42, Colonne, Lette, Righe, Routine, Negata); });
}

// ---------------------------------------------------------------------------------------------
// The routines of the current mask

int GetCountDistinte(const QString& IdRigo, int IdMaskKey42) {
    return ContaDistinta(IdResDistinte, IdRigo, IdMaskKey42, QStringLiteral("GetCountDistinte"));
}

double GetTotaleDistinte(const QString& IdRigo, int IdMaskKey42) {
    return TotaleDistinta(IdResDistinte, IdRigo, IdMaskKey42, QStringLiteral("GetTotaleDistinte"));
}

void AggiornaBottoneDistinta(int IdMask, const QString& IdRigo, int IdMaskKey42) {
    AggiornaBottoneDistintaTabella(IdResDistinte, IdMask, IdRigo, IdMaskKey42, QStringLiteral("AggiornaBottoneDistinta"));
}

void ApriDistinta(int IdMask, const QString& IdRigo, int IdMaskKey42) {
    try {
        const QString key42 = ChiaveAperturaDistinta(IdResDistinte, IdMask, IdRigo, IdMaskKey42, QStringLiteral("ApriDistinta"),
                                                     QStringLiteral("Per inserire le distinte è necessario azzerare il campo."));
        if (key42.isEmpty())
            return;
        {
            TDistinteForm form(IdMask, IdRigo, IdMaskKey42, key42);
            form.BuildDistinteForm();
            TFinestraDistinte finestra(form);
            Risponditore().EseguiFinestra(finestra);
        }
        AggiornaBottoneDistinta(IdMask, IdRigo, IdMaskKey42);
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("ApriDistinta"),
                                  {QStringLiteral("Codice fiscale: ") + PrgConf.CurrDich.CodFiscReale,
                                   QStringLiteral("IdRigo: ") + IdRigo});
    }
}

// ---------------------------------------------------------------------------------------------
// The list's window without widgets

TDistinteForm::TDistinteForm(int AIdMask, const QString& AIdRigo, int AIdMaskKey42, const QString& AKey42)
    : IdRigo(AIdRigo), Key42(AKey42), IdMask(AIdMask), IdMaskKey42(AIdMaskKey42),
      Caption(CaptionDistinta(QStringLiteral("Distinta"), AIdMask, AIdRigo)),
      DidascaliaTotale(DidascaliaTotaleDistinta(CampoDelTotale(AIdMask))),
      FLunghezzaDescrizione(ReadIntegerRes(IdResDistinte, QStringLiteral("descriz"), QStringLiteral("LenCampo"), 100)) {}

bool TDistinteForm::BuildDistinteForm() {
    FVoci.clear();
    FLette.clear();
    FTotale = 0;
    bool ok = false;
    try {
        if (const auto righe = LeggiDistinta(IdResDistinte, IdRigo, Key42, ColonneDistinta(), QStringLiteral("BuildDistinteForm"))) {
            FLette = *righe;
            for (const QVariantList& r : FLette)
                FVoci << TVoceDistinta{r.value(0).toString(), r.value(1).toDouble()};
            ok = true;
        }
    } catch (...) {
        SegnalaEccezione(QStringLiteral("BuildDistinteForm"));
    }
    AggiornaTotale();
    FVista->VociCambiate();
    return ok;
}

void TDistinteForm::AggiornaTotale() {
    try {
        double somma = 0;
        for (const TVoceDistinta& v : std::as_const(FVoci))
            somma += v.Importo;
        FTotale = RoundAmount(0, somma);
        FVista->TotaleCambiato();
    } catch (...) {
        SegnalaEccezione(QStringLiteral("AggiornaTotale"));
    }
}

bool TDistinteForm::SalvaDistinte() {
    try {
        if (FSolaConsultazione || !FVista->PostaCella())
            return false;
        // An item added and left blank (as the one Enter opens after the last) holds nothing.
        if (FVoci.removeIf([](const TVoceDistinta& v) { return v.Descrizione.trimmed().isEmpty() && v.Importo == 0; }) > 0)
            FVista->VociCambiate();
        QList<QVariantList> righe;
        for (const TVoceDistinta& v : std::as_const(FVoci))
            righe << QVariantList{v.Descrizione, v.Importo};
        bool negata = false;
        if (!RiscriviDistinta(IdResDistinte, IdRigo, Key42, ColonneDistinta(), FLette, righe, QStringLiteral("SalvaDistinte"),
                              NomeDistinta(QStringLiteral("Distinta"), IdMask, IdRigo), &negata)) {
            if (negata) {
                FSolaConsultazione = true;
                FVista->SolaConsultazione();
            }
            return false;
        }
        AggiornaTotale();
        SetMaskFloat(IdMask, FTotale);
        Modificato = false;
        return true;
    } catch (...) {
        SegnalaEccezione(QStringLiteral("SalvaDistinte"));
        return false;
    }
}

void TDistinteForm::ImpostaDescrizione(int Voce, const QString& Testo) {
    if (FSolaConsultazione || Voce < 0 || Voce >= FVoci.size())
        return;
    FVoci[Voce].Descrizione = Testo.left(FLunghezzaDescrizione);
    Modificato = true;
    AggiornaTotale();
}

bool TDistinteForm::ImpostaImporto(int Voce, const QString& Testo) {
    if (FSolaConsultazione || Voce < 0 || Voce >= FVoci.size())
        return false;
    if (!ImportoDigitato(Testo, Voce, QStringLiteral("Importo"), FVoci[Voce].Importo))
        return false;
    Modificato = true;
    AggiornaTotale();
    return true;
}

void TDistinteForm::Nuova() {
    if (FSolaConsultazione || !FVista->PostaCella())
        return;
    FVoci << TVoceDistinta{};
    FVista->VociCambiate();
    FVista->VoceCorrente(int(FVoci.size()) - 1);
}

void TDistinteForm::Elimina(int Voce) {
    try {
        if (FSolaConsultazione || Voce < 0 || Voce >= FVoci.size() || !FVista->PostaCella())
            return;
        // Only a yes deletes: a question closed without an answer keeps the item.
        if (ViewQueryMessaggioStr(QStringLiteral("Elimina elemento: ") + FVoci[Voce].Descrizione, {}, mtConfirmation,
                                  {mbYes, mbNo}, mbNo) != mrYes)
            return;
        FVoci.removeAt(Voce);
        Modificato = true;
        FVista->VociCambiate();
        SalvaDistinte();
    } catch (...) {
        SegnalaEccezione(QStringLiteral("EliminaDistinta"));
    }
}

void TDistinteForm::EliminaTutte() {
    if (FSolaConsultazione)
        return;
    if (ViewQueryMessaggioStr(QStringLiteral("Eliminare tutte le distinte?"), {}, mtConfirmation, {mbYes, mbNo},
                              mbNo) != mrYes)
        return;
    FVoci.clear();
    Modificato = true;
    FVista->VociCambiate();
    SalvaDistinte();
}

void TDistinteForm::SalvaEdEsci() {
    if (SalvaDistinte())
        FVista->Chiudi(QDialog::Accepted);
}

bool TDistinteForm::PuoChiudere() {
    if (FSolaConsultazione)
        return true;
    if (!FVista->PostaCella())
        return false;
    if (!Modificato)
        return true;
    switch (ViewQueryMessaggioRighe({QStringLiteral("La distinta è stata variata."), QStringLiteral("Salvare le modifiche?")},
                                    {}, mtConfirmation, {mbYes, mbNo, mbCancel}, mbYes)) {
    case mrYes:
        return SalvaDistinte();
    case mrNo:
        return true;
    default:
        return false;
    }
}
