#pragma once

// Import of returns from a folder of XML table files (common menu 9407): one file per table,
// named "2025" + model code + "@" + table + ".xml", holding the rows of every exported taxpayer.
// TImportazioneDichiaranti lists the folder's taxpayers and imports the checked ones without any
// widget; TImportDichForm shows it.
//
// Only the tables of a return and the two registry tables are imported, each file checked against
// the loaded definitions: a file's name never names a table of its own choosing. Each taxpayer is
// imported in one transaction (the rows deleted first, the copies, the registry card): a failure
// leaves that taxpayer as it was and stops the run. Its sections are then computed as their
// windows' saves compute them.

#include "imports/LibElencoSelezione.h"
#include "shell/LibServiziEsterni.h"

#include <QDialog>
#include <QSet>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTreeWidget;

class TImportazioneDichiaranti {
public:
    TImportazioneDichiaranti();
    ~TImportazioneDichiaranti();

    TElencoSelezione Elenco;
    // Whether each row's taxpayer has a central-registry card ("Si" or "No"), by row.
    QStringList GiaPresente;
    // "Modifica codice fiscale" and "Elimina quadri prima dell'importazione".
    bool ModificaCodiceFiscale = false;
    bool EliminaQuadri = true;
    // The status bar: panel 2 (tax code) and 3 (table), and the progress.
    std::function<void(int Pannello, const QString& Testo)> Pannello;
    std::function<void(int Posizione, int Massimo)> Avanzamento;

    // The folder, with its trailing '/'.
    QString Cartella() const;
    void ImpostaCartella(const QString& Cartella);

    // The taxpayers of the folder's list file; false when it is missing or unreadable (said).
    bool LoadDichiaranti();
    // Every table file of the folder loaded into its "#imp_" table; the tables loaded, or nothing
    // when a file could not be loaded: a file refused for what it holds (malformed, cut short, a
    // value its column does not take, a document type) or any other failure leaves the place and
    // cause for the run's one closing message (the whole report in the exception log). Files of
    // another year or model are ignored; files naming no table of the model are listed in
    // TabelleScartate.
    std::optional<QStringList> CaricaTabelleXml(const QString& Cartella);
    // One taxpayer's rows of one table copied under the destination code (its rows there deleted
    // first); true when there was nothing to copy. Raises on failure.
    bool ImportaDati(const QString& CodFiscSrc, const QString& TabellaSrc, const QString& TabellaDest,
                     const QString& CodFiscDest);
    // The import run over the checked rows, then the trace row and the one closing message
    // ("Operazione completata", "Operazione interrotta" when the user stopped it, or "Importazione
    // non completata" after a failure, with its cause), which says what was done: the taxpayers
    // imported, those left out and why, those not reached. A long one is shown in the scrollable
    // window. True when everything checked was imported.
    bool ImportaDichiaranti();
    // Drops the "#imp_" tables of the list and empties it.
    static void EliminaTabelleImportate(QStringList& Tabelle);

    const QStringList& TabelleScartate() const { return FScartate; }
    // The run's stop request, as the "Interrompi" click makes it.
    void Interrompi() { FInterrompi = true; }

private:
    struct TCorsa;
    struct TCopia;

    // One table's copy as ImportaDati makes it; Eliminate when the taxpayer's rows there are
    // already gone in this transaction.
    bool CopiaDati(const QString& CodFiscSrc, const QString& TabellaSrc, const QString& TabellaDest,
                   const QString& CodFiscDest, bool Eliminate);
    // How the rows of one source table go into one destination table: learnt once per run.
    TCopia Copia(const QString& TabellaSrc, const QString& TabellaDest);
    // Deletes the rows of the code from the table; raises when it cannot.
    void EliminaRighe(const QString& Tabella, const QString& CodFisc);
    // The code the checked row is imported under: asked when the user renames; nothing to skip
    // the row.
    std::optional<QString> NuovoCodice(const QString& CodFisc);
    // One taxpayer, in one transaction.
    bool ImportaDichiarante(const QString& CodFisc, const QString& Nuovo, const QStringList& Tabelle);
    // The registry rows of the source code, under the destination's real code: added when
    // missing, replaced when the sections are deleted before the import.
    void ImportaTabellaAnagrafica(const QString& Tabella, const QString& CodFisc, const QString& Nuovo);
    // The land parcels of the return Nuovo, when the folder brought some, whose IMU cannot be
    // computed from their kind: kept for the closing message.
    void VerificaTerreni(const QString& Nuovo, const QStringList& Tabelle);

    QString FCartella;
    QStringList FScartate;
    // The parcels of the run's returns left without their kind, a block each, blank lines between.
    QStringList FTerreniSenzaTipo;
    // What the computation of the run's returns said: those whose sections could not all be
    // computed, and apart the warnings, a block each, blank lines between.
    TEsitoQuadriScritti FCalcolo;
    // The file the last load refused and why (the lines of the message, the reader's own words).
    QStringList FErroreFile;
    QString FDettagliErroreFile;
    // Where and why the last taxpayer's rows could not be written (its details in
    // FDettagliErroreFile).
    QStringList FErroreDichiarante;
    // What a run learns once of the destination tables (their shapes do not change meanwhile);
    // none outside a run.
    std::unique_ptr<TCorsa> FCorsa;
    bool FInterrompi = false;
};

class TImportDichForm : public QDialog {
    Q_OBJECT
public:
    explicit TImportDichForm(QWidget* Parent = nullptr);

    QLabel* LabelPercorso = nullptr;
    QTreeWidget* cxTreeList1 = nullptr;
    QPushButton* ButtonSelTutti = nullptr;
    QPushButton* ButtonDeselTutti = nullptr;
    QCheckBox* CheckBoxModCF = nullptr;
    QCheckBox* CheckBoxEraseDich = nullptr;
    QPushButton* ButtonSelPath = nullptr;
    QPushButton* ButtonImporta = nullptr;
    QPushButton* ButtonEsportaElenco = nullptr;
    QLabel* Pannello[4] = {};
    QProgressBar* cxProgressBar1 = nullptr;
    TImportazioneDichiaranti& Importazione() { return FImportazione; }

    void LoadDichiaranti();
    void ButtonSelTuttiClick();
    void ButtonDeselTuttiClick();
    void ButtonSelPathClick();
    void ButtonImportaClick();
    void ButtonEsportaElencoClick();

protected:
    void showEvent(QShowEvent* Evento) override;

private:
    void Contatori();
    void Esecuzione(bool Attiva);

    TImportazioneDichiaranti FImportazione;
    bool FInEsecuzione = false;
};

// Common menu 9407: the window, modal. False when it could not be shown (reported).
bool CreateImportDichForm();
