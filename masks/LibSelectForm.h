#pragma once

// The multi-select grid: the user ticks any number of rows of a dataset and gets back an in-memory
// copy of its rows with the Boolean column "camposelezione" telling which were ticked.
//
// TSelectForm is the selection without any widget: the copy (VT), its columns, the preselection,
// the ticks, the search and the status bar's texts. The window (LibFinestraSelect.h) shows it;
// tests drive it directly. The caller's dataset is never changed.

#include "masks/LibModelloDataSet.h"

#include <QList>
#include <QString>
#include <QStringList>

class TDataSet;
class TVirtualTable;

inline constexpr const char* CampoSelezione = "camposelezione";

// What the selection needs of its window. Every method does nothing unless replaced.
class TVistaSelectForm {
public:
    virtual ~TVistaSelectForm() = default;
    // The copy shows other rows (loaded, searched).
    virtual void RigheCambiate() {}
    // Ticks changed on rows the window did not change itself.
    virtual void SpunteCambiate() {}
    virtual void StatusBarCambiata() {}
};

class TSelectForm {
public:
    explicit TSelectForm(TDataSet* DataSet);
    // The copy is closed unless it was handed over.
    ~TSelectForm();
    TSelectForm(const TSelectForm&) = delete;
    TSelectForm& operator=(const TSelectForm&) = delete;

    void ImpostaVista(TVistaSelectForm* Vista) { FVista = Vista ? Vista : &FNessunaVista; }

    TDataSet* DataSet;
    TVirtualTable* VT = nullptr;
    QStringList ColumnText;
    bool ShowAllFields = false;
    QList<bool> Preselected;
    QString LocateKeyField;
    QString LocateKeyValue;

    QString Caption;
    QString Header;
    QString SubHeader;
    QString CaptionSelezione; // the check-box column's caption; empty: "Selezione"

    // The check-box column first, then the data columns.
    const QList<TColonnaGriglia>& Colonne() const { return FColonne; }
    // Unless every field is shown, the columns share the grid's width.
    bool ColonneCondividonoLarghezza() const { return !ShowAllFields; }
    // "Totale: ", "Selezionati: ", "Non selezionati: " with their counts.
    const QStringList& StatusBar() const { return FStatusBar; }
    const QString& ColonnaRicerca() const { return FColonnaRicerca; }
    const QString& TestoRicerca() const { return FTestoRicerca; }

    // Makes the copy and its columns, ticks the preselection and stands on the key's row.
    bool LoadDataSet();
    void ElaboraPreselezione();
    void AggiornaStatusBar();
    // "Seleziona tutti" (true) and "Deseleziona tutti": every row shown.
    void SelDeselTutti(bool Seleziona);
    // The user ticked or cleared row Numero (1-based, among the rows shown).
    void ImpostaSelezione(int Numero, bool Spuntata);
    // The search bar (ElaboraRicerca): the rows shown before are unticked first.
    void ElaboraRicerca(const QString& Colonna, const QString& Testo);
    void LocateValue(const QString& KeyField, const QString& KeyValue);
    // Hands the copy over to the caller, who closes it with UnlockTabella.
    TVirtualTable* Rilascia();

private:
    void Spunta(bool Spuntata);

    TVistaSelectForm FNessunaVista;
    TVistaSelectForm* FVista = &FNessunaVista;
    QList<TColonnaGriglia> FColonne;
    QStringList FStatusBar;
    QString FColonnaRicerca;
    QString FTestoRicerca;
    int FCampoSelezione = -1;
};

// The selection window; the copy when it was closed with "Conferma", else nullptr. The header frame
// shows only when the header or the sub-header is not empty. Failures are reported under
// "ViewSelectForm" and give nullptr.
TVirtualTable* ViewSelectForm(const QString& Caption, const QString& Header, const QString& CaptionSelezione,
                              const QStringList& ColumnText, TDataSet* DataSet, const QList<bool>& Preselected,
                              bool ShowAllFields, const QString& SubHeader = {}, const QString& KeyField = {},
                              const QString& KeyValue = {});
