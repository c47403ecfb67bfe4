#pragma once

// The IMU rates editor without its widgets: the municipalities of the rates table with their
// rates, deductions and documents as four lists, the panel of the record being edited, and every
// routine of the window (load, focus, saves, deletes, property searches, rates download, the
// ministry's page). The window (LibFinestraAliquoteImu.h) shows what this object holds and reports
// what the user does; tests drive the object directly.
//
// The rows of the table are read once per LoadInfo and indexed by municipality, so that a focus
// change reads the municipality's own rows, never the whole table again.

#include "database/sessione/LibDB.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <initializer_list>

// The four lists, by the place they hold in the window.
enum TListaAliquoteImu { laComuni, laAliquote, laDetrazioni, laDocumenti, laNessuna };

// The pages of the panel, one per kind of record.
enum TPaginaAliquoteImu { paComune, paAliquota, paDetrazione, paDocumento };

// Which keys an edit lets through (the other keys are swallowed). An amount takes every key, as
// every amount field of the program does: what is no amount ("1e9", "12 345") is refused whole at
// the save, naming the field, where dropping the keys made it another number (19, 12345).
enum TTastiCampo {
    ttTutti,         // any key
    ttCodiceComune,  // backspace and Enter only: the code comes from the picker
    ttCifre,         // backspace, Enter and the digits
    ttData,          // backspace, Enter, "/" and the digits
};

// Whether an edit of that kind accepts the character typed.
bool TastoAccettato(TTastiCampo Tasti, QChar Carattere);

// An amount typed as LeggiImportoDigitato takes it, as the program writes it ("1.060,50" gives
// "1060,5"); a text that is no amount gives "0" (a save refuses it first).
QString NormalizzaImporto(const QString& Testo);

// What leaving a document date leaves in the edit: the date written "dd/mm/yyyy" (or nothing),
// or, when it is not a date, the text as typed and Valida false.
struct TUscitaData {
    QString Testo;
    bool Valida = true;
};
TUscitaData UscitaData(const QString& Testo);

// The ten rates a new municipality receives: code and description.
struct TAliquotaPredefinita {
    const char* Codice;
    const char* Descrizione;
};
const std::array<TAliquotaPredefinita, 10>& ElencoAliquotePredefinite();

// The controls of the four panels.
enum TCampoAliquoteImu {
    // municipality
    caComuneCodice, caComuneComune, caComuneProvincia, caComuneTipo, caComuneHaDeliberato,
    caComuneFinoADecorrenza, caComuneApplicaMinimo, caComuneImportoMinimo, caComuneNumAbitanti,
    caComuneSuperficie, caComuneAltitudine, caComuneZona, caComuneDataAgg, caComuneBloccato, caComuneStato,
    // rate
    caAliquotaCodice, caAliquotaSubCodice, caAliquotaAliquota, caAliquotaDescrizione, caAliquotaDataAgg,
    caAliquotaDataElim, caAliquotaAbitPrinc, caAliquotaCondDir, caAliquotaAssimilato,
    caAliquotaAssimilatoParametro, caAliquotaAssimilatoOperatore, caAliquotaAssimilatoImporto,
    // deduction
    caDetrazCodice, caDetrazDetrazione, caDetrazDescrizione, caDetrazCodiceAliquota,
    caDetrazSubCodiceAliquota, caDetrazDataAgg, caDetrazDataElim,
    // document
    caDocTipo, caDocNumero, caDocDataPubb, caDocDataDoc, caDocDataElim, caDocIdent, caDocStato,
    caNumeroCampi
};

enum TTipoControllo {
    tcoTesto,        // an edit
    tcoSoloLettura,  // an edit the user cannot change, never written back
    tcoPulsante,     // an edit whose button opens the municipality picker
    tcoScelta,       // a fixed list
    tcoFlag,         // a check box: its value is "X" or empty
};

// One control of a panel: where it sits, what it shows and which column fills it.
struct TDefCampoAliquoteImu {
    TPaginaAliquoteImu Pagina;
    const char* Etichetta;
    const char* Colonna; // column of the rates table
    TTipoControllo Tipo;
    TTastiCampo Tasti;
    int Lunghezza;       // the most characters the edit takes (0: no limit)
    QStringList Voci;    // the items of a fixed list
};
const TDefCampoAliquoteImu& DefCampo(TCampoAliquoteImu Campo);

// A list as data: each row's texts, the hidden columns included, and the focused row.
struct TListaDati {
    QStringList Didascalie; // the captions of the visible columns, in order
    int ColonneVisibili = 0;
    QList<QStringList> Righe;
    int Corrente = -1;
    const QStringList* RigaCorrente() const { return Corrente >= 0 && Corrente < Righe.size() ? &Righe[Corrente] : nullptr; }
    // The text of column Colonna of the focused row, empty when none is focused.
    QString Testo(int Colonna) const;
};

// What the window does when the object changes.
class TVistaAliquoteImu {
public:
    virtual ~TVistaAliquoteImu() = default;
    // The rows of the list changed (refilled or cleared).
    virtual void ListaCambiata(TListaAliquoteImu Lista) { Q_UNUSED(Lista); }
    // The focused row of the list changed.
    virtual void RigaCorrenteCambiata(TListaAliquoteImu Lista) { Q_UNUSED(Lista); }
    // The active page, its captions or the panel's values changed.
    virtual void PannelloCambiato() {}
    // The status text changed: shown and painted at once (loads report their progress).
    virtual void StatoCambiato() {}
    // The list receives the input focus.
    virtual void FocusLista(TListaAliquoteImu Lista) { Q_UNUSED(Lista); }
    // The control receives the input focus (after a message that names it).
    virtual void FocusCampo(TCampoAliquoteImu Campo) { Q_UNUSED(Campo); }
};

class TAliquoteImu {
public:
    explicit TAliquoteImu(TVistaAliquoteImu* Vista = nullptr);
    ~TAliquoteImu();
    TAliquoteImu(const TAliquoteImu&) = delete;
    TAliquoteImu& operator=(const TAliquoteImu&) = delete;

    void ImpostaVista(TVistaAliquoteImu* Vista) { FVista = Vista ? Vista : &FNessunaVista; }

    QString NomeTabellaAliquoteImu = QStringLiteral("ici_2025_aliquote_imu");
    QString NomeTabellaAU;
    QString NomeTabellaTerreni;
    QString NomeTabellaFabbricati;
    // The municipality focused at the first load; emptied once used.
    QString CodiceComuneDiDefault;

    // Reads the table again and refills the lists, keeping CodiceComune focused when it is there.
    void LoadInfo(const QString& CodiceComune);
    void FocusPanelComune();
    void FocusPanelAliquota();
    void FocusPanelDetrazione();
    void FocusPanelDocumento();
    void ClearPanel(TPaginaAliquoteImu Pagina);
    // The focus on a list shows its page: emptied, the list's total after Totale, and filled from
    // the first table row that RigheDellaRiga gives for the list's current row (which may also
    // refill the lists below it); a failure is reported under Routine.
    void MostraPannello(TListaAliquoteImu Lista, TPaginaAliquoteImu Pagina, const QString& Totale,
                        const QString& Routine, const std::function<QList<int>(const QStringList&)>& RigheDellaRiga);

    void SalvaComune();
    void SalvaAliquota();
    void SalvaDetrazione();
    void SalvaDocumento();
    void EliminaComune();
    void EliminaAliquota();
    void EliminaDetrazione();
    void EliminaDocumento();

    void TrovaImmobiliPerComune(bool Terreni);
    void TrovaImmobiliPerAliquota(bool Terreni);
    void TrovaImmobiliPerDetrazione(bool Terreni);
    void TrovaImmobiliPerDocumento(bool Terreni);
    // "<comune> - <prov>" of the municipality, empty when the municipalities do not have it.
    static QString GetInfoComune(const QString& CodiceComune);

    // The ribbon's buttons.
    void Nuovo();
    void Salva();
    void Elimina();
    void TrovaTerreni();
    void TrovaFabbricati();
    void AggiornaSelezionato();
    void AggiornaTutti();
    void SitoWebMef();
    void ApriCartella();
    // The button of the municipality's code: the municipality picker.
    void SelezioneComune();

    // What the window reports: the list that holds the input focus, a row focused by the user, a
    // value typed into a control, a document date left.
    void ImpostaListaConFocus(TListaAliquoteImu Lista) { FListaConFocus = Lista; }
    void ImpostaRigaCorrente(TListaAliquoteImu Lista, int Riga);
    void ImpostaValore(TCampoAliquoteImu Campo, const QString& Valore) { FValori[Campo] = Valore; }
    void EsciDaData(TCampoAliquoteImu Campo);

    // What the window shows.
    const TListaDati& Lista(TListaAliquoteImu Lista) const { return FListe[Lista]; }
    TListaAliquoteImu ListaConFocus() const { return FListaConFocus; }
    TPaginaAliquoteImu PaginaAttiva() const { return FPagina; }
    const QString& Valore(TCampoAliquoteImu Campo) const { return FValori[Campo]; }
    const QString& Stato() const { return FStato; }
    // Captions of the bottom panel, of the actions' group and of the searches' group.
    const QString& DidascaliaPannello() const { return FDidascaliaPannello; }
    const QString& DidascaliaAzioni() const { return FDidascaliaAzioni; }
    const QString& DidascaliaTrova() const { return FDidascaliaTrova; }

private:
    // The rows of one municipality in Q: row numbers (1-based) by kind.
    struct TRigheComune {
        QList<int> C, A, D, P;
    };
    struct TCondizione {
        QString Colonna;
        QString Valore; // compared as text, ignoring case; an empty text also matches null
    };

    void MostraStato(const QString& Testo);
    void ImpostaPagina(TPaginaAliquoteImu Pagina);
    void SvuotaLista(TListaAliquoteImu Lista);
    int TrovaRigaLista(TListaAliquoteImu Lista, const QList<std::pair<int, QString>>& Colonne, bool Maiuscole) const;
    QString TestoQ(int Riga, const QString& Colonna) const;
    const TRigheComune* RigheComune(const QString& Codice) const;
    // The rows of the municipality of that kind whose columns equal the values, in table order.
    QList<int> Filtra(const QString& Codice, QChar Tipo, const QList<TCondizione>& Condizioni) const;
    void RiempiLista(TListaAliquoteImu Lista, const QList<int>& Righe);
    QStringList RigaLista(TListaAliquoteImu Lista, int Riga) const;
    void RiempiPannello(TPaginaAliquoteImu Pagina, int Riga);

    // Saves: the table opened under its lock on the municipality's rows; the row found by its
    // key columns (or appended with them); its values checked and written.
    bool Messaggio(const QString& Testo, TCampoAliquoteImu Campo = caNumeroCampi);
    // Whether the amounts typed into Campi read as amounts; else the first that does not is named,
    // with what was typed, and takes the focus.
    bool ImportiLeggibili(std::initializer_list<TCampoAliquoteImu> Campi);
    // Whether the amount typed into Campo (read already) lies within Minimo and Massimo; else it is
    // named with what was typed and its limits, and takes the focus.
    bool ImportoNeiLimiti(TCampoAliquoteImu Campo, double Minimo, double Massimo);
    // The amount typed into Campo refused: the reason, the field and what was typed, then Righe;
    // the field takes the focus. Always false.
    bool RifiutaImporto(TCampoAliquoteImu Campo, const QString& Motivo, const QStringList& Righe);
    TTabellaAperta ApriTabella(const QString& Codice);
    static bool TrovaRiga(TDataSet* Tabella, const QList<TCondizione>& Condizioni);
    bool ScriviRiga(TDataSet* Tabella, const QList<TCondizione>& Chiavi, const QStringList& CampiNuovi,
                    const QVariantList& ValoriNuovi, const QStringList& Campi, const QVariantList& Valori);
    bool ComuneSelezionato(QString& Codice, QString& Comune, QString& Provincia, TListaAliquoteImu Lista,
                           int ColonnaComune);
    bool Conferma(const QStringList& Righe);
    void EliminaRighe(const QList<TCondizione>& Condizioni, const QStringList& ColonneData);

    void MostraImmobili(bool Terreni, const QList<TCondizione>& Condizioni, const QString& Codice,
                        const QString& SecondaRiga);

    TVistaAliquoteImu FNessunaVista;
    TVistaAliquoteImu* FVista;
    TQueryAperta Q;
    QHash<QString, TRigheComune> FIndice; // by municipality code in capitals
    QHash<QString, int> FColonne;         // column of Q by name
    std::array<TListaDati, 4> FListe;
    TListaAliquoteImu FListaConFocus = laNessuna;
    TPaginaAliquoteImu FPagina = paComune;
    std::array<QString, caNumeroCampi> FValori;
    QString FStato = QStringLiteral("Totale comuni:");
    QString FDidascaliaPannello, FDidascaliaAzioni, FDidascaliaTrova;
};
