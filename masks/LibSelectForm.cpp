/*
 * Copies a dataset into an in-memory table, adds a Boolean tick column to the copy, and keeps
 * ticks, search filter and status texts in step with the window that shows them. LoadDataSet comes
 * first: it sets VT, the columns and the tick field's index, on which the other methods rest.
 * Spunta writes the tick of the copy's current row, so its callers move to the row beforehand.
 * ViewSelectForm runs the whole course and hands the copy over when the window is accepted.
 */
#include "masks/LibSelectForm.h"

#include "database/sessione/LibDB.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibEccezioni.h"
#include "framework/LibGlobals.h"
#include "masks/LibDBGridForm.h"
#include "masks/LibFinestraSelect.h"
#include "platform/Risponditore.h"

#include <QDialog>

TSelectForm::TSelectForm(TDataSet* ADataSet) : DataSet(ADataSet) {}

TSelectForm::~TSelectForm() {
    UnlockTabella(VT);
}

bool TSelectForm::LoadDataSet() {
    try {
        UnlockTabella(VT);
        FColonne.clear();
        if (!DataSet || !DataSet->Active())
            return false;
        VT = CreaTabellaVirtualeDaDataSet(DataSet, false);
        if (!VT)
            return false;
        // Counted before the tick field is added, so that field does not turn up again among the
        // data columns. Without ShowAllFields a copy of 14 fields gives 10 columns.
        const int n = ShowAllFields ? VT->FieldCount() : qMin(10, VT->FieldCount());
        TColonnaGriglia selezione;
        selezione.NomeCampo = QLatin1String(CampoSelezione);
        selezione.Caption = CaptionSelezione.isEmpty() ? QStringLiteral("Selezione") : CaptionSelezione;
        selezione.Pixel = 80;
        selezione.Selezione = true;
        FColonne << selezione;
        for (int i = 0; i < n; ++i) {
            TColonnaGriglia c;
            c.Campo = i;
            c.NomeCampo = VT->Fields(i)->FieldName();
            // The caption comes by position from ColumnText, or from the field name past the end
            // of that list. Underscores become spaces in both: DATA_NASCITA shows as DATA NASCITA.
            c.Caption = QString(i < ColumnText.size() ? ColumnText[i] : c.NomeCampo).replace(QLatin1Char('_'), QLatin1Char(' '));
            c.Pixel = 120;
            c.Centrata = true;
            FColonne << c;
        }
        if (!UniDB->AggiungiCampoTabellaVirtuale(VT, TDefCampo{QLatin1String(CampoSelezione), tdBooleano}))
            return false;
        // The field has an index only from here on. The tick column was put in front earlier with
        // Campo -1 and gets it now.
        FCampoSelezione = VT->FieldByName(QLatin1String(CampoSelezione))->Indice();
        FColonne.front().Campo = FCampoSelezione;
        ElaboraPreselezione();
        VT->SetFiltroIgnoraMaiuscole(true);
        VT->First();
        LocateValue(LocateKeyField, LocateKeyValue);
        FColonnaRicerca = FColonne.value(1).Caption;
        FTestoRicerca.clear();
        AggiornaStatusBar();
        FVista->RigheCambiate();
        return true;
    } catch (...) {
        SegnalaEccezione(QStringLiteral("LoadDataSet"));
        return false;
    }
}

void TSelectForm::Spunta(bool Spuntata) {
    VT->Edit();
    VT->Fields(FCampoSelezione)->SetValue(Spuntata);
    VT->Post();
}

// Pairs ticks with rows by position: Preselected[0] goes to row 1. The shorter of the two sets the
// end, so 3 values on 5 rows leave rows 4 and 5 untouched.
void TSelectForm::ElaboraPreselezione() {
    try {
        if (!VT)
            return;
        VT->First();
        for (int i = 0; i < qMin(VT->RecordCount(), int(Preselected.size())); ++i) {
            VT->SetRecNo(i + 1);
            Spunta(Preselected[i]);
        }
        VT->First();
        AggiornaStatusBar();
    } catch (...) {
        SegnalaEccezione(QStringLiteral("ElaboraPreselezione"));
    }
}

void TSelectForm::AggiornaStatusBar() {
    try {
        const int totale = VT ? VT->RecordCount() : 0;
        int spuntati = 0;
        for (int i = 1; i <= totale; ++i)
            spuntati += VT->ValoreRiga(i, FCampoSelezione).toBool();
        FStatusBar = {QStringLiteral("Totale: ") + QString::number(totale),
                      QStringLiteral("Selezionati: ") + QString::number(spuntati),
                      QStringLiteral("Non selezionati: ") + QString::number(totale - spuntati)};
        FVista->StatusBarCambiata();
    } catch (...) {
        SegnalaEccezione(QStringLiteral("AggiornaStatusBar"));
    }
}

// Writes only the rows whose tick differs, then returns to the row that was current, since Spunta
// needs each changed row to be the current one in turn.
void TSelectForm::SelDeselTutti(bool Seleziona) {
    try {
        if (!VT)
            return;
        const int corrente = VT->RecNo();
        for (int i = 1; i <= VT->RecordCount(); ++i)
            if (VT->ValoreRiga(i, FCampoSelezione).toBool() != Seleziona) {
                VT->SetRecNo(i);
                Spunta(Seleziona);
            }
        if (corrente > 0)
            VT->SetRecNo(corrente);
        FVista->SpunteCambiate();
        AggiornaStatusBar();
    } catch (...) {
        SegnalaEccezione(QStringLiteral("SelDeselTutti"));
    }
}

// A row number outside the copy is ignored. SpunteCambiate is not called, because the window made
// this change itself.
void TSelectForm::ImpostaSelezione(int Numero, bool Spuntata) {
    try {
        if (!VT || Numero < 1 || Numero > VT->RecordCount())
            return;
        VT->SetRecNo(Numero);
        Spunta(Spuntata);
        AggiornaStatusBar();
    } catch (...) {
        SegnalaEccezione(QStringLiteral("ImpostaSelezione"));
    }
}

void TSelectForm::ElaboraRicerca(const QString& Colonna, const QString& Testo) {
    if (!VT)
        return;
    FColonnaRicerca = Colonna;
    FTestoRicerca = Testo;
    // Runs while the old filter still holds: under the new one a ticked row that it hides could
    // not be reached here and would stay ticked in the result.
    SelDeselTutti(false);
    QString condizione;
    try {
        for (const TColonnaGriglia& c : FColonne)
            if (!c.Selezione && !Testo.isEmpty() && !Colonna.isEmpty() &&
                c.Caption.compare(Colonna, Qt::CaseInsensitive) == 0)
                condizione = FiltroRicerca(c.NomeCampo, Testo);
        // An empty text or an unknown caption leaves the condition empty, which switches the
        // filter off.
        VT->SetFilter(condizione);
        VT->SetFiltered(!condizione.isEmpty());
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("ElaboraRicerca"), {QStringLiteral("Filtro = ") + condizione});
    }
    FVista->RigheCambiate();
    AggiornaStatusBar();
}

void TSelectForm::LocateValue(const QString& KeyField, const QString& KeyValue) {
    ::LocateValue(VT, KeyField, KeyValue);
}

TVirtualTable* TSelectForm::Rilascia() {
    // VT becomes null, so the destructor no longer closes the table that the caller now owns.
    return std::exchange(VT, nullptr);
}

TVirtualTable* ViewSelectForm(const QString& Caption, const QString& Header, const QString& CaptionSelezione,
                              const QStringList& ColumnText, TDataSet* DataSet, const QList<bool>& Preselected,
                              bool ShowAllFields, const QString& SubHeader, const QString& KeyField,
                              const QString& KeyValue) {
    try {
        TSelectForm form(DataSet);
        form.Caption = Caption.isEmpty() ? PrgConf.AppInfo.Titolo : Caption;
        form.Header = Header;
        form.SubHeader = SubHeader;
        form.CaptionSelezione = CaptionSelezione;
        form.ColumnText = ColumnText;
        form.Preselected = Preselected;
        form.ShowAllFields = ShowAllFields;
        form.LocateKeyField = KeyField;
        form.LocateKeyValue = KeyValue;
        form.LoadDataSet();
        int risultato = QDialog::Rejected;
        {
            // The window is built on the form and ends with this block, before Rilascia takes the
            // copy out of the form. Without an acceptance the copy stays there and the form's
            // destructor closes it.
            TFinestraSelect finestra(form);
            risultato = Risponditore().EseguiFinestra(finestra);
        }
        return risultato == QDialog::Accepted ? form.Rilascia() : nullptr;
    } catch (...) {
        SegnalaEccezione(QStringLiteral("ViewSelectForm"));
        return nullptr;
    }
}
