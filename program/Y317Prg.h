#pragma once

// The return program module: the product that runs on the application framework. The program's
// entry hands its event hook to the framework runner, and every product-specific step of
// start-up, of the main window's life and of shutdown reaches the module as a product event.

#include "framework/LibGlobals.h"
#include "shell/LibServiziEsterni.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class TRibbonToolbar;

// The previous year's definition index; empty until the identity event sets it.
extern QString NomeFileResAnnoPrecedente;

// The property archive's definition index and its two tables (land and buildings).
inline constexpr const char* NomeFileResImmobili = "ICI-2025.INF";
inline constexpr int IdResTerreni = 50;
inline constexpr int IdResFabbricati = 51;
// The municipal IMU rates, in the same index.
inline constexpr int IdResAliquoteImu = 111;
// The book values of a return's category D buildings, which the buildings mask takes as a base.
inline constexpr int IdResImmobiliD = 6;
// The previous year's property archive: the same two tables, read by the recoveries of last
// year's tax.
inline constexpr const char* NomeFileResImmobiliPrecedente = "ICI-2024.INF";

// The F24 payment archive's definition index; its taxpayers (3) and credits (75) tables are made
// here, its other tables come with the return's index.
inline constexpr const char* NomeFileResF24 = "F24-v12.INF";

// Hands OnProgramEvent to the runner; start-up, the message loop and shutdown run inside. False
// when the start stopped.
bool Start();
// What the lower layers call of the masks and the registry (their windows and openers), installed
// by Start before the runner.
void InstallaServiziProdotto();
qint32 OnProgramEvent(quint32 Msg, qint32 wParam, qint32 lParam, THandleEventParams& Params);

// Opens the section of the section tree's number; numbers of no section do nothing.
void OpenMaskByNumber(qint32 Numero);
// Runs the product's ribbon command; other numbers do nothing.
void ExecuteMenuCommand(qint32 Comando);
// The numbers ExecuteMenuCommand serves, in ascending order.
QList<qint32> ComandiProgrammaServiti();

// The product's ribbon: its "Home" tab, the common tabs, and its groups on them.
void CreaMenuProgramma();
// The button "Novità" on the toolbar and the group "Istruzioni Modelli" on the current tab.
void CreaGruppoDocumentazione(TRibbonToolbar* Bar);
// The product's buttons of the main window's bar "Avanzate".
void CreaBottoniRicalcolo();
// Enables the button "Passaggio F24" when a return is selected (the command itself tells why a return
// that is not verified is not handed over); its previous state.
bool AbilitaBottonePassaggioF24();

// The recomputation of the current return's sections, in the order their totals feed each other;
// false when a step failed (each step reports its own failure) or there is no current return.
bool RicalcoloGenerale();
// The sections that the recomputation makes for a return whose tax is computed (RN exists) and
// that the return lacks: their titles; nothing when they could not be counted (the database
// layer has said why).
std::optional<QStringList> QuadriCalcolatiMancanti(const QString& CodFisc);
// The signatures the return CodFisc lacks (FirmeMancanti), which keep it from being verified;
// nothing when its frontispiece could not be read (the database layer has said why). A return
// without a frontispiece lacks none: there is nothing to verify.
std::optional<QStringList> FirmeMancantiDichiarazione(const QString& CodFisc);
// The current return's key; empty, after telling the user that none is selected and what to do
// (Istruzione), when there is none.
QString DichiarazioneSelezionata(const QString& Istruzione);
// The command "Ricalcolo": the recomputation, then a message that says it is done, which sections
// could not be recomputed and which are still to be recalculated.
void ComandoRicalcolo();
// The command "Ricalcolo RP III-A/III-C": the expenses of RP section III recomputed; a return that
// has none is told to have nothing to recompute.
void ComandoRicalcoloRPSezIII();
// When the current return's land or building data changed since the last run, their IRPEF
// quotas and what depends on them; the mark of the change goes only when every step succeeded
// on a return not verified. False when a step failed.
bool RicalcolaIrpefSeImmobiliVariati();
// The IRPEF recomputation above, then the property-tax one of the buildings: what changed in the
// current return's property data is brought up to date (nothing without a current return). False
// when a step failed.
bool RicalcolaImmobiliVariati();
// What the program computes when the mask of IdRes closes on the current return; false when a
// step failed (each says why).
bool SeguitoChiusuraMaschera(int IdRes);
// The follow-up of the mask of IdRes just closed; always 0.
qint32 DopoChiusuraMaschera(qint32 IdRes);
// What every path that writes a return's sections without their windows (an import, the take-over
// of last year, the copy of a return, a batch, the property search) runs once it has written them:
// the sections Quadri of the return CodFisc, those that hold rows, computed as their windows' saves
// compute them and followed up as when their windows close, so that each section marks the sections
// that read it, as a save does. The sections the general recalculation computes whole (RN, RV, RX,
// Debiti) are left to it; the return's frontispiece is computed last, whatever the path wrote, as
// its save signs the return and ticks the sections filled. A section is computed after the sections its
// computation reads. What could not be computed is marked "Da ricalcolare", never left looking
// computed. For the path's closing message: the sections not computed with what was said of them,
// and apart what the computations of the others warned of; nothing when all went well without a
// word.
TEsitoQuadriScritti CalcolaQuadriScritti(const QString& CodFisc, const QList<int>& Quadri);
// The same, for a caller that has just written rows of the return into the sections ConRighe in the
// transaction it still holds: their rows are not counted again.
TEsitoQuadriScritti CalcolaQuadriScrittiConRighe(const QString& CodFisc, const QList<int>& Quadri,
                                                 const QList<int>& ConRighe);
// The sections a path wrote into many returns (Quadri, by the return's key), each return computed
// as CalcolaQuadriScritti computes it, within one series of table locks (TSerieLockTabelle) and one
// check that this workstation may write them. Avanza is told before each return how many of Totale
// are done; when it answers false the run stops there, and the returns not yet computed have their
// sections marked "Da ricalcolare", which the returns not computed say. For the path's closing
// message, as CalcolaQuadriScritti's.
TEsitoQuadriScritti CalcolaQuadriScrittiInSerie(const QMap<QString, QList<int>>& Quadri,
                                        const std::function<bool(int Fatti, int Totale)>& Avanza);
// A run that computes many returns (CalcolaQuadriScrittiInSerie's, or a path's that computes each
// return as it writes it, in the write's own transaction): while it lives, every table lock this
// process takes, the path's own among them, stays taken until its end, and each section's hidden
// mask is built once for all the returns. Runs do not nest: one made inside another leaves both to
// that one.
class TSerieCalcoloQuadri {
public:
    TSerieCalcoloQuadri();
    ~TSerieCalcoloQuadri();
    TSerieCalcoloQuadri(const TSerieCalcoloQuadri&) = delete;
    TSerieCalcoloQuadri& operator=(const TSerieCalcoloQuadri&) = delete;

private:
    struct TParti;
    std::unique_ptr<TParti> FParti;
};
// After a take-over (last year's data, a porting) wrote the table of IdRes for many returns: the
// section of every return that holds rows there computed as above. What could not be is said in
// one message; false then, and when the returns could not be read (reported).
bool CalcolaQuadroRiportato(int IdRes);

// Creates the tables IdRes of the definition index Indice when they are missing (the separate
// procedures that made them on the original platform do not exist here), each with its index on
// return and element. False when the index is not stored or a table cannot be made.
bool InstallaTabelleImmobili(const QString& Indice, const QList<int>& IdRes);
// The property archive's land, building and IMU rates tables, and last year's land and building tables.
bool InstallaTabelleImmobili();
// The F24 archive's taxpayers and credits tables.
bool InstallaTabelleF24();
