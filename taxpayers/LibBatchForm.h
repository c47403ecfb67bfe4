#pragma once

// The batch window: the rows of a table within a key range, a tick for each, and the run of the
// caller's step over the ticked rows (supplies, signatures, prints of many returns). The window
// only shows the work of TElaborazioneBatch and passes the user's actions to it. While a run goes
// only "Interrompi" acts: the range, the ticks, the export and the pick lists wait for its end,
// since they would replace or change the rows the run walks.

#include "framework/LibGlobals.h"
#include "taxpayers/LibBatchFormElaborazione.h"

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableView;
class TModelloBatch;

class TBatchForm : public QDialog {
    Q_OBJECT
public:
    explicit TBatchForm(TParametriBatch Parametri, QWidget* Parent = nullptr);
    ~TBatchForm() override;

    TElaborazioneBatch* Elaborazione;

    QGroupBox* GruppoSelezione;
    QPushButton* ButtonSelezionaTutti;
    QPushButton* ButtonDeselezionaTutti;
    QGroupBox* GruppoLimiti;
    QLineEdit* EditStart; // "Da:"
    QLineEdit* EditEnd;   // "A:"
    QPushButton* ButtonAnagraficaStart;
    QPushButton* ButtonAnagraficaEnd;
    QPushButton* ButtonReimpostaLimiti;
    QGroupBox* GruppoEsporta;
    QPushButton* ButtonExcel;
    QGroupBox* GruppoAzioni;
    QPushButton* BtnElabora; // "Elabora", "Interrompi" while a run goes
    QGroupBox* GruppoOpzioni;
    QCheckBox* CheckBoxMain;
    QCheckBox* CheckBoxDocumentale; // "Archiviazione documentale"
    QCheckBox* CheckBoxEntratel;    // "Stampa protocollo Entratel"
    QCheckBox* CheckBoxDefinitiva;  // "Definitiva"
    QTableView* Griglia;            // the tick column "Selezione", then the data columns
    QLabel* LabelStato;
    QProgressBar* ProgressBar;

    // The option boxes: the main one captioned with its text and shown only with one (ticked from
    // the start for an archiving text, "rch" as in "&Archivia", which also shows the archive box);
    // the Entratel and Definitiva boxes only when offered. Without a visible box the group hides.
    void ImpostaOpzioni(const QString& TestoPrincipale, bool Entratel, bool Definitiva);
    // Just before the window shows: the limits' masks, the limits emptied, the two settings taken
    // from their boxes (visible or not); the rows are loaded once the window is up.
    void PreparaApertura();

    // "Elabora": runs the ticked rows; the window closes when any row was processed. While a run
    // goes it asks whether to stop it.
    void BtnElaboraClick();
    // "Excel": the export choice, then every row or the ticked ones to a workbook.
    void EsportaGriglia();
    // Leaving a limit that was typed in loads its range with every row ticked.
    void EditStartExit();
    void EditEndExit();

    // Closing the window while a run goes asks whether to stop it instead.
    void reject() override;

protected:
    bool eventFilter(QObject* Oggetto, QEvent* Evento) override;
    void resizeEvent(QResizeEvent* Evento) override;

private:
    void DopoApertura();
    void AssegnaMinMax();
    void AggiornaLimiti();
    void RigheCaricate();
    void AdattaColonne();
    void InizioFine(bool InElaborazione);
    void RigaInElaborazione(int Riga, const QString& Chiave);
    // Focus moves posted to the window, as the keys of the limits ask.
    void SpostaFocus(QWidget* Destinazione);

    TModelloBatch* FModello;
    QList<int> FLarghezze; // designed widths of the data columns
    bool FAnnullaAllaFine = false;
};

// Opens the batch window over NomeTabella (empty: the taxpayer table of the current selection)
// with the range on NomeCampo and runs BatchEvent, or when it is not set BatchEventParams with Data,
// on the ticked rows; true when the window closed with OK. Without either step it says so and
// answers false. In batch mode (PrgConf.CommandLine.ExpoDV) no window is shown: every row is
// ticked and run. ChiaviEscluse, when given, receives the keys the run left out because another
// user held them.
bool ViewBatchFormParams(const TBatchEventCallBack& BatchEvent,
                         const TBatchEventParamsCallBack& BatchEventParams, const TArrayOfPointer& Data,
                         bool Key1IsCodFisc, const TArrayOfString& NomeColonna, const QString& NomeTabella,
                         const QString& NomeCampo, bool TipoCampoInteger, const QString& Caption,
                         const QString& TestoPrincipale, bool Entratel, bool Definitiva, bool EnableLock,
                         QStringList* ChiaviEscluse = nullptr);
bool ViewBatchForm(const TBatchEventCallBack& BatchEvent, bool Key1IsCodFisc,
                   const TArrayOfString& NomeColonna, const QString& NomeTabella, const QString& NomeCampo,
                   bool TipoCampoInteger, const QString& Caption, const QString& TestoPrincipale,
                   bool Entratel, bool Definitiva, bool EnableLock, QStringList* ChiaviEscluse = nullptr);
