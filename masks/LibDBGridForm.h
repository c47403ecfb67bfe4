#pragma once

// The browse and lookup grid: the modal window with which the program lets the user pick a row of
// an open dataset, or of an SQL query that it opens itself, with a search bar, filters on the row
// status letters and exports.
//
// TDBGridForm is the grid without any widget: the columns and their captions, the filters it puts
// on the dataset, the row it positions on, the exports and the new registry code. It tells a view
// (TVistaDBGridForm) what changed. The window (LibFinestraDBGrid.h) shows it and hands it what
// the user does; tests drive it directly.
//
// The search text is a literal: it is quoted into the filter, and "%" and "_" in it match
// themselves. A dataset that arrives filtered keeps the caller's filter under every filter the
// grid adds, and gets it back whole when the window closes, its chosen row still current.

#include "masks/LibModelloDataSet.h"

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

class TDataSet;

// What the grid needs of its window. Every method does nothing unless replaced.
class TVistaDBGridForm {
public:
    virtual ~TVistaDBGridForm() = default;
    // The dataset shows other rows (a filter changed): read them again.
    virtual void RigheCambiate() {}
    // The dataset's current row moved (a row located, a row found).
    virtual void RigaCorrenteCambiata() {}
    // The search text or the status boxes were changed by the grid itself.
    virtual void RicercaCambiata() {}
    // The grid closes the window with this result ("Nuova").
    virtual void Chiudi(int Risultato) {}
};

// A check box of the filter bar: the status letter of a column and its caption.
struct TCasellaFiltro {
    QChar Lettera;
    QString Caption;
    bool Spuntata = false;
};

// A status column's name: a letter of C, E, G, R, S, V and two underscores ("G__").
bool IsColonnaStato(const QString& NomeCampo);
// The caption of a status letter's check box ("[G] Generato").
QString CaptionCasellaStato(QChar Lettera);

// The filter condition that keeps the rows whose field begins with the text, ignoring nothing of
// it: quoted, with "%" and "_" matching themselves.
QString FiltroRicerca(const QString& NomeCampo, const QString& Testo);

// Positions the dataset on the first row whose field equals the value, ignoring case; both are
// trimmed, and a value longer than a text field is cut to the field's size. Nothing happens when
// either is empty or the field does not exist. A failure is reported under "LocateValue".
void LocateValue(TDataSet* DataSet, const QString& KeyField, const QString& KeyValue);

class TDBGridForm {
public:
    explicit TDBGridForm(TDataSet* DataSet);
    TDBGridForm(const TDBGridForm&) = delete;
    TDBGridForm& operator=(const TDBGridForm&) = delete;

    TDataSet* DataSet() const { return FDataSet; }
    void ImpostaVista(TVistaDBGridForm* Vista) { FVista = Vista ? Vista : &FNessunaVista; }

    // The tax code of a taxpayer created with "Nuova".
    QString NuovoCodiceFiscale;
    // The dataset's filter as it arrived; given back when the window closes.
    QString Filter;
    bool Filtered = false;

    // What the window shows.
    QString Caption;
    QString Header;
    QString SubHeader;
    bool BarRicercaVisibile = true;
    bool BarEsportaVisibile = true;
    bool BarAnagUnicaVisibile = false;
    bool BarFiltroVisibile() const { return !FCaselleStato.isEmpty(); }
    const QList<TColonnaGriglia>& Colonne() const { return FColonne; }
    // Up to 13 columns share the grid's width; more keep their own.
    bool ColonneCondividonoLarghezza() const { return FColonne.size() <= 13; }
    // The column the rows are grouped by, -1 for none.
    int ColonnaGruppo() const { return FColonnaGruppo; }
    const QList<TCasellaFiltro>& CaselleStato() const { return FCaselleStato; }
    const QString& ColonnaRicerca() const { return FColonnaRicerca; }
    const QString& TestoRicerca() const { return FTestoRicerca; }
    // " Totale elementi: " and the number of rows shown.
    QString TestoContatore() const;

    // The row to stand on (a key field and its value).
    void LocateValue(const QString& KeyField, const QString& KeyValue);
    // The search bar: the column caption chosen and the text typed (ElaboraRicerca).
    void ElaboraRicerca(const QString& Colonna, const QString& Testo);
    // A status box ticked or cleared; the filter follows the boxes (ElaboraFiltro).
    void SpuntaCasellaStato(QChar Lettera, bool Spuntata);
    void ElaboraFiltro();
    // The condition of the ticked boxes in the order G, S, V, R, C, E, joined by " or ".
    QString FiltroStato() const;
    // The user stands on row Numero (1-based, among the rows shown).
    void ScegliRiga(int Numero);
    // "Cerca": the text search on column Colonna (an index of Colonne()).
    void Cerca(int Colonna);
    // "XML": the dataset written to an XML file the user names.
    void EsportaInXML();
    // "Nuova": a new taxpayer in the central registry; its code closes the window with OK.
    void NuovaAnagraficaUnica();
    // The window closes: the caller's filter comes back, the chosen row stays current.
    void FormClose();

    // The columns: every field, or the named fields in their order (names that are not fields
    // are left out), captioned from the definition of IdRes (-1: none) or the labels, then
    // written as the grid shows them; Larghezze go to the dataset's fields in field order. The
    // status columns bring their boxes.
    void CreaColonne(const QStringList& NomiColonne, const QStringList& Etichette, const QList<int>& Larghezze,
                     int IdRes);
    void ImpostaRaggruppamento(const QString& CampoRaggruppamento);

private:
    // Puts the grid's condition on the dataset, under the caller's filter when it arrived
    // filtered; an empty condition gives the caller's filter back.
    void ApplicaFiltro(const QString& Condizione);

    TDataSet* FDataSet;
    TVistaDBGridForm FNessunaVista;
    TVistaDBGridForm* FVista = &FNessunaVista;
    QList<TColonnaGriglia> FColonne;
    int FColonnaGruppo = -1;
    QList<TCasellaFiltro> FCaselleStato;
    QString FColonnaRicerca;
    QString FTestoRicerca;
    bool FFiltroIgnoraMaiuscole = false;
};

// The grid prepared on the dataset (the arguments of ViewDBGridForm), or nullptr when the dataset
// is missing or closed, and when it has no rows, after the empty message (MessaggioVuota, else
// "Tabella vuota"). Failures are reported under "CreateDBGridForm".
std::unique_ptr<TDBGridForm> CreateDBGridForm(TDataSet* DataSet, const QStringList& NomiColonne,
                                              const QStringList& Etichette, const QList<int>& Larghezze,
                                              const QString& Caption, const QString& KeyField,
                                              const QString& KeyValue, int IdRes,
                                              const QString& MessaggioVuota = {},
                                              const QString& CampoRaggruppamento = {}, bool Esporta = true,
                                              const QString& Header = {}, const QString& SubHeader = {});

// Shows the prepared grid in its modal window; the window's result (QDialog::Accepted on OK).
int MostraDBGridForm(TDBGridForm& Form);

// The modal grid on an open dataset; true when the user closed it with OK, the dataset standing
// on the chosen row. Larghezze are display widths in characters of the dataset's fields in field
// order. False when no window was shown.
bool ViewDBGridForm(TDataSet* DataSet, const QStringList& NomiColonne, const QStringList& Etichette,
                    const QList<int>& Larghezze, const QString& Caption, const QString& KeyField,
                    const QString& KeyValue, int IdRes, const QString& MessaggioVuota = {},
                    const QString& CampoRaggruppamento = {}, bool Esporta = true, const QString& Header = {},
                    const QString& SubHeader = {});
bool ViewDBGridFormDefWidth(TDataSet* DataSet, const QStringList& NomiColonne, const QStringList& Etichette,
                            const QString& Caption, const QString& KeyField, const QString& KeyValue, int IdRes,
                            const QString& MessaggioVuota = {}, const QString& CampoRaggruppamento = {},
                            bool Esporta = true, const QString& Header = {}, const QString& SubHeader = {});

// The same on the rows of an SQL text (the program's text), opened for the call. On OK Risultato
// receives the code of a taxpayer created with "Nuova" (offered with IdRes 0 when no other grid is
// open), else the value of CampoRitorno in the chosen row.
bool ViewDBGridFormBySQL(const QString& SQL, const QStringList& NomiColonne, const QStringList& Etichette,
                         const QList<int>& Larghezze, const QString& Caption, const QString& KeyField,
                         const QString& KeyValue, int IdRes, const QString& CampoRitorno, QVariant& Risultato,
                         const QString& MessaggioVuota = {}, const QString& CampoRaggruppamento = {},
                         bool Esporta = true, const QString& Header = {}, const QString& SubHeader = {});
bool ViewDBGridFormBySQLDefWidth(const QString& SQL, const QStringList& NomiColonne, const QStringList& Etichette,
                                 const QString& Caption, const QString& KeyField, const QString& KeyValue,
                                 int IdRes, const QString& CampoRitorno, QVariant& Risultato,
                                 const QString& MessaggioVuota = {}, const QString& CampoRaggruppamento = {},
                                 bool Esporta = true, const QString& Header = {}, const QString& SubHeader = {});
