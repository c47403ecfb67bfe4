#pragma once

// The compilation status of a taxpayer's return, section by section, and the verified-return mark.
//
// Both status texts live in the taxpayer's frontispiece row (IdRes 3), one character per IdRes
// (position n, 1-based, is IdRes n):
//  - statosq: "V" empty section, "C" compiled, "R" a row to be reviewed, "O" previous year's data;
//  - relazsq: "V" nothing pending, "R" to be recalculated because a section it depends on changed.
// A row of a return table flags itself "to be reviewed" with an "R" in its newstatus column.

#include "framework/LibCodiceFiscale.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

class TProgressForm;

// IdRes of the frontispiece, the table that holds the status texts.
inline constexpr int IdResFrontespizio = 3;
// Length of the status texts that an empty or damaged column stands for.
inline constexpr int LunghezzaStatoQuadri = 100;

// The private message on which the main window refreshes its section list (WM_USER + 123), and
// its wParam.
inline constexpr quint32 MSG_AGGIORNA_STATO_QUADRI = 1147;
inline constexpr qint32 WPARAM_AGGIORNA_STATO_QUADRI = 50058;
// Set by the main window while it exists; called with the message above after every stored
// status update.
extern std::function<void(quint32 Msg, qint32 wParam, qint32 lParam)> NotificaMainForm;

// The statosq text of the taxpayer (NomeFileInf: the definition index, empty for the current
// one). Empty for an empty tax code, a missing table or a failed read; 100 times "V" for an
// empty column.
QString ReadStatusSQ(const QString& CodFisc, const QString& NomeFileInf = {});
// The relazsq text: empty for an empty tax code, a missing table or a failed read; 100 times "V"
// for an empty column or one holding anything but "R" and "V".
QString ReadRelazioniQuadri(const QString& CodFisc);
// Store the text with the time and the user of the write, adding the frontispiece row when
// missing. True for an empty tax code; false when the frontispiece table is missing.
bool ScriviStatusSQ(const QString& CodFisc, const QString& Testo);
bool ScriviRelazioniQuadri(const QString& CodFisc, const QString& Testo);
// The status texts (statosq, relazsq, as stored) that a write of the open transaction has just left
// in the taxpayer's frontispiece row, as a save of that row knows them: the reads of the texts that
// follow in the same transaction take them, until the session writes the frontispiece table again.
// Outside a transaction nothing is kept.
void NotaTestiStatoScritti(const QString& CodFisc, const QStringList& Testi);

// The stored texts as they are read: an empty statosq, and an empty or damaged relazsq (anything
// but "R" and "V"), stand for 100 times "V".
QString StatoQuadriLetto(const QString& Testo);
QString RelazioniQuadriLette(const QString& Testo);
// The time of a write as ultmoddate keeps it ("yyyymmddhhmm").
QString UltimaModificaAdesso();
// The condition on a return table's rows that marks one to be reviewed (newstatus holds "R").
QString CondizioneRigaDaRivedere();
// The state of a section from the taxpayer's rows in it and those to be reviewed among them.
QChar StatoDaRighe(qint64 Righe, qint64 DaRivedere);
// Puts the section's state s at position IdRes of statosq (an empty section keeps the previous
// year's "O" when MantieniAnnoPrecedente) and, for an empty section, "V" into relazsq; throws
// std::out_of_range when a position it writes lies beyond its text.
void ApplicaStatoQuadro(QString& Stato, QString& Relazioni, int IdRes, QChar s, bool MantieniAnnoPrecedente);

// "V", "C" or "R" for the taxpayer's rows of that table ("V" also on failure).
QChar GetStatusCompilazione(int IdRes, const QString& CodFisc);
// Recomputes and stores the state of one section (IdRes 0: every loaded section 3 to 99, under
// a progress window) and tells the main window.
bool UpdateStatusSQ(int IdRes, const QString& CodFisc);
// The same for several sections of one return at once (IdRes 0 not among them): one read and one
// write of the status texts, as the imports that write many sections of a return need. The write
// takes the frontispiece table's lock unless LockTenuto: the caller holds it for its whole run,
// and it is then neither taken nor given back.
bool UpdateStatusSQ(const QList<int>& Quadri, const QString& CodFisc, bool LockTenuto = false);
// The same for a return whose frontispiece row is made, as the states' read finds it: for one
// without it, nothing is done (true), and no row is made.
bool AggiornaStatiFrontespizioFatto(const QList<int>& Quadri, const QString& CodFisc);
// After a section was saved or deleted: n marks IdRes n to be recalculated (unless it is empty),
// -n clears its mark; empty sections are never pending.
bool SegnaQuadriDaRivedere(const QString& CodFisc, const QList<int>& Quadri);
// A section's save in the frontispiece: the marks Quadri as SegnaQuadriDaRivedere sets them and the
// state of IdRes as UpdateStatusSQ stores it, from one read and in one write, none when both stay as
// stored. Nothing to do (true) for a return whose frontispiece is not made yet. Stato, when the
// caller knows it (the one row of a single section, just written), spares the read of the rows.
bool AggiornaStatoSalvataggio(const QString& CodFisc, int IdRes, const QList<int>& Quadri,
                              std::optional<QChar> Stato = std::nullopt);
// relazsq holds an "R"; true for an empty tax code.
bool EsistonoQuadriDaRicalcolare(const QString& CodFisc);

// Clear the first "R" of newstatus in the taxpayer's rows of a repeated section (every row) or a
// single section (its first row); true when the rows could be read.
bool RimuoviFlagDaRivedereQuadroAdElementi(const QString& CodFisc, int IdRes, TProgressForm* Progress);
bool RimuoviFlagDaRivedereQuadroSingolo(const QString& CodFisc, int IdRes, TProgressForm* Progress);
// Clears the row flags of one section and updates its state. Progress may be null.
bool RimuoviFlagDaRivedere(const QString& CodFisc, int IdRes, TProgressForm* Progress = nullptr);
// The same for every loaded section 3 to 99, under a progress window.
void RimuoviFlagDaRivedereTutti(const QString& CodFisc);

// The verified-return mark: key20 = "X" on the taxpayer's row of the taxpayer table
// (PrgConf.SelDich.IdRes), key21 the time of the marking, key22 the user.
bool IsDichiarazioneVerificata(const QString& CodFisc);
// The verified marks of the returns Chiavi, read by one statement for a run that computes them one
// after another (an import's computation), which holds them for its whole length, so that no other
// workstation marks them meanwhile: while it lives, IsDichiarazioneVerificata answers for them
// without a read of its own. A mark this program sets or clears meanwhile is read again; marks
// that could not be read leave every answer to a read of its own. Runs do not nest.
class TVerificheLette {
public:
    explicit TVerificheLette(const QStringList& Chiavi);
    // The marks of the returns Chiavi as the caller has just read them, holding the returns
    // (Verificate: those marked): nothing is read.
    TVerificheLette(const QStringList& Chiavi, const QStringList& Verificate);
    ~TVerificheLette();
    TVerificheLette(const TVerificheLette&) = delete;
    TVerificheLette& operator=(const TVerificheLette&) = delete;

private:
    void Attiva(const QStringList& Chiavi, const QStringList& Verificate);

    bool FAttiva = false;
};
bool LeggiDichiarazioneVerificata(const QString& CodFisc, bool& Verificata, QString& Data, QString& Utente);
// Sets or clears the mark; with Registra also the time and the user (cleared with the mark).
// False when the taxpayer has no row or the row could not be written, and when a return to mark
// lacks a signature (ServiziEsterni().FirmeMancanti), said with what to do: every way that marks a
// return verified goes through here.
bool SetDichiarazioneVerificata(const QString& CodFisc, bool Verificata, bool Registra);

// Deletes the taxpayer's rows of the taxpayer table under the taxpayer's key lock; true only when
// rows were deleted.
bool CancellaDichiarante(const QString& CodFisc);
// The taxpayer has at least one row in the table of that IdRes.
bool EsisteDichiarante(const QString& CodFisc, int IdRes);
// The taxpayer's rows in the table of that IdRes (0 for a section the model does not hold);
// nothing when they could not be counted (reported).
std::optional<int> RigheDichiarante(const QString& CodFisc, int IdRes);
// Whether a column of a return table holds the section's data: every one but the keys and the
// row's review flags, change time and user.
bool ColonnaDiDati(const QString& Colonna);
// Whether a value read from a section's row is data: not blank and, when a number, not zero (a
// computed section saved with nothing in it holds zeros).
bool ValoreConDati(const QString& Testo);
// Whether the taxpayer's rows of the table of that IdRes hold data in one of their data columns
// (false for a section the model does not hold); nothing when they could not be read (reported).
std::optional<bool> QuadroConDati(const QString& CodFisc, int IdRes);
// Writes the named columns of the taxpayer's central-registry row (IdRes 0); a code without a
// card gets nothing written and is no failure. Raises when the central registry has no definition.
bool SetValoriAnagraficaUnica(const QString& CodFisc, const QStringList& NomiCampi,
                              const QVariantList& Valori);

