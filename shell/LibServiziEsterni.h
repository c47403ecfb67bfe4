#pragma once

// The services that the taxpayer panel and the common menu ask of the data-entry mask engine and
// of the taxpayers' subsystem. Those subsystems plug their routines in here when they start; until
// they do, each service answers "non disponibile" (a message and a neutral result), except the
// tax-code check, which is the framework's own from the start because selecting a taxpayer cannot
// work without it.

#include "framework/LibCodiceFiscale.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// Arguments of the modal selection grid over an SQL text.
struct TGrigliaSelezione {
    QString SQL;              // the program's SQL text (literals between double quotes)
    QString Caption;          // window caption
    QString CampoChiave;      // the field whose value the grid returns ("key1", "key2")
    QString ValoreIniziale;   // the row to position on
    QString MessaggioVuota;   // shown when the SQL gives no rows
    QStringList Campi;        // shown columns (empty: all)
    QStringList Didascalie;   // their captions (empty: from the definition of IdResDidascalie)
    int IdResDidascalie = -1; // the definition that captions the columns
    QString CampoRaggruppamento;
};

// What the computation of the sections a path wrote without their windows has to say, in blocks
// of one return each (the first line "Dichiarante: " and its key): the returns with sections that
// could not be computed, which stay "Da ricalcolare", with why; and the returns computed whole whose
// computations warned of something, which leaves nothing to recalculate.
struct TEsitoQuadriScritti {
    QStringList NonCalcolati;
    QStringList Avvisi;

    bool Vuoto() const { return NonCalcolati.isEmpty() && Avvisi.isEmpty(); }
    // Altro's blocks after these, a blank line between two blocks.
    void Aggiungi(const TEsitoQuadriScritti& Altro);
};

struct TServiziEsterni {
    // Registry: the tax code or VAT number check. True for an empty text and for a text that
    // begins with "#"; with Silenzioso no message is shown.
    std::function<bool(const QString& CodFisc, const QString& Cognome, const QString& Nome, bool Silenzioso)>
        ControllaCodiceFiscale;
    // Registry: the tax-code computation window; false when cancelled.
    std::function<bool(QString& CodFisc)> CreaCodFiscDaForm;
    // Registry: the prompt for the code of a new row of an ordinary table ("Inserimento nuovo
    // codice"); true when confirmed, with the code typed in Codice.
    std::function<bool(QString& Codice, const QString& Etichetta, const QString& Caption)> InputCodiceForm;
    // Registry: the window "Inserimento nuovo codice fiscale" for a new registry card (the code
    // checked when asked); true when confirmed, with the data typed in Info.
    std::function<bool(TInfoCodiceFiscale& Info, bool ControllaCodice)> InputNuovoCodice;
    // Registry: the central-registry mask (IdRes 0) for a new card; a card confirmed with OK
    // leaves its code in PrgConf.LastCodFiscMaskForm.
    std::function<bool()> ApriMaskAnagraficaUnica;
    // Registry: the central-registry masks of IdRes 99 and 98, on PrgConf.CurrDich.
    std::function<bool()> ApriMaskAnagraficaUnica99;
    std::function<bool()> ApriMaskAnagraficaAltro;
    // Registry: the other data of every card (IdRes 500).
    std::function<bool()> ApriMaskAnagraficaAltro500;
    // Registry: the read-only card of a code, with "Modifica" when asked.
    std::function<void(const QString& CodFisc, bool ShowModifica)> ViewAUFormByCF;
    // Mask engine: the modal selection grid; true with the chosen key in Scelta.
    std::function<bool(const TGrigliaSelezione& Griglia, QString& Scelta)> ViewDBGridFormBySQLDefWidth;
    // Mask engine: the same grid over rows held in memory (Griglia.SQL unused); the first column
    // is the key returned.
    std::function<bool(const TGrigliaSelezione& Griglia, const QList<QStringList>& Righe, QString& Scelta)>
        ViewDBGridFormDefWidth;
    // Mask engine: the export choice of a grid, "Esporta" ("Tutto" or "Solo quello selezionato")
    // and "Espandi tutto" ("Si" or "No"); false when cancelled.
    std::function<bool(bool& EspandiTutto, bool& TutteLeRighe)> GetOpzioniEsportaGriglia;
    // Taxpayers: the rebuild of every taxpayer's compilation status (common menu 9307).
    std::function<void()> RicostuisciStatusCompleto;
    // Property search: a new search of the taxpayer's properties; the element shown updated from
    // the stored result (true when something changed); new elements from it (Aggiunti: at least
    // one); the variations of a property (true with the element chosen in Elemento).
    std::function<bool(const QString& CodFisc)> AggiornaElencoImmobili;
    std::function<bool(bool Fabbricato, const QString& CodFisc, int Elemento, int IdRes)> AggiornaDaRintraccioImmobili;
    std::function<bool(bool Fabbricati, const QString& CodFisc, int Elemento, int IdRes, bool& Aggiunti)>
        AggiungiDaElencoImmobili;
    std::function<bool(const QString& CodFisc, const QString& IdImmobile, const QString& Tabella, int& Elemento,
                       int IdRes)>
        OpenElencoVariazioniImmobiliForm;
    // Commands of the common menu that the subsystems above serve, by number; the common menu runs
    // them before its own. Each subsystem adds its own numbers when it starts.
    QHash<qint32, std::function<void()>> ComandiMenuComune;
    // Telematic file: the sending product's installation folder and its version text; empty while
    // the product is not installed.
    std::function<QString()> PathSendora;
    std::function<QString()> VersioneSendora;
    // Program module: the titles of the sections that the return's computation makes and that the
    // return still lacks, which keep it from being verified; nothing when they could not be
    // counted (the database layer has said why).
    std::function<std::optional<QStringList>(const QString& CodFisc)> QuadriNonCalcolati;
    // Program module: the signatures the return lacks ("del dichiarante", "dell'intermediario"),
    // which keep it from being verified; nothing when they could not be read (already said why).
    // None until the module sets it.
    std::function<std::optional<QStringList>(const QString& CodFisc)> FirmeMancanti;
    // Program module: the sections Quadri of the return CodFisc, just written without their
    // windows, computed as their windows' saves compute them; what could not be, and what the
    // computations warned of (CalcolaQuadriScritti). Nothing to compute, and nothing said, until
    // the module sets it.
    std::function<TEsitoQuadriScritti(const QString& CodFisc, const QList<int>& Quadri)> CalcolaQuadriScritti;
    // Program module: the sections whose box among the frontispiece's sections filled in differs
    // from what their data tick, which keep the return from being verified (a supply or a print
    // would deny or claim them); nothing when the return could not be read (already said why).
    std::function<std::optional<QStringList>(const QString& CodFisc)> CaselleQuadriDiscordanti;
};

// The services in use; every member is set (to the "non disponibile" form until replaced).
TServiziEsterni& ServiziEsterni();
// Puts back the "non disponibile" forms (tests and shutdown).
void RipristinaServiziEsterni();
