#pragma once

// The mask engine's database fixture: the repository's model and the masks' own test files
// (tests/data/masks) stored, and the test index "MASCHERE-TEST.INF" loaded: IdRes 10 a single-row
// section with one field of every input type and a three-page layout, 11 a section of repeated
// rows (key1, key2, a, b, c, d), 86 a section of repeated rows with a mandatory description (101),
// a year editable on the first element only (102), an amount (109), a read-only total (110) and a
// link key (142), 150 a system table without a layout.

#include "framework/LibGlobals.h"
#include "masks/LibModelloDataSet.h"
#include "tests/support/LockPeerClient.h"
#include "tests/support/ModelloTest.h"
#include "tests/support/VistaMaskFormTest.h"

class QWidget;
class TFinestraMaskForm;

#include <QHash>
#include <QList>
#include <QScopeGuard>
#include <QStringList>
#include <functional>
#include <memory>

// The captions of a grid's columns, in order.
QStringList Intestazioni(const QList<TColonnaGriglia>& Colonne);

class TMaschereTest : public TModelloTest {
protected:
    void Prepara() override;
    void Riordina() override;

    // Creates a table with text columns of the given lengths and fills it with the rows.
    static void CreaTabellaTesto(const QString& Tabella, const QList<std::pair<QString, int>>& Colonne,
                                 const QList<QStringList>& Righe);
    // The general tables and registry rows that the descriptions of coded fields read.
    static void CreaTabelleCodici();
};

// The sessions of masks on the test definitions, with IdRes 14 a single-row section of one field
// of each kind of column (testo 101, importo 102, centesimi 103, casella 104, data 105,
// datacompatta 106, numero 107, note 108, key42 142) and a second page of plain lines, 19 a
// single-row section (reddito 101) and 160 a table of codes outside the return (descr 1). Every
// table is created; the taxpayer RSSMRA80A01H501U is current with a frontispiece row, user
// "rossi" on "pc-prova", the clock at 01/03/2025 10:15; masks show through the test's view.
class TSessioneMaschereTest : public TMaschereTest {
protected:
    void Prepara() override;
    void Riordina() override;

    // One event the section's callback received.
    struct TEvento {
        quint32 Msg;
        qint32 wParam;
        qint32 lParam;
    };
    // The callback of the masks: records every event and answers from Risposte (0 when absent),
    // after Azione, when set, has run.
    THandleEventCallBack Callback();
    // The codes received, in order; with Da, from that position on.
    QList<quint32> Codici(qsizetype Da = 0) const;
    QList<TEvento> Eventi;
    QHash<quint32, qint32> Risposte;
    std::function<void(const TEvento&)> Azione;

    static QString Tabella(int IdRes);
    // A row of the table by column names; key1 the current taxpayer unless given.
    static void Riga(int IdRes, const QStringList& Campi, const QVariantList& Valori);
    static QString StatoSQ();
    static QString RelazSQ();
    // The taxpayer's status texts: statosq with the letters given, relazsq with the R given.
    static void StatoQuadri(const QList<std::pair<int, char>>& StatoSQ, const QList<int>& DaRicalcolare = {});

    // Opens the mask of IdRes in window mode playing the script.
    bool Apri(int IdRes, TVistaMaskFormTest::TCopione Copione, const QString& ValoreSelezione = {},
              const QList<int>& Relazioni = {});
    bool Ricalcola(int IdRes, const QList<int>& Chiavi = {}, const QList<int>& Relazioni = {});

    // The same database as another workstation holds it: its lock manager, through the lock peer,
    // run by the user Utente (an office may run every workstation as one user).
    std::unique_ptr<TLockPeer> AltraPostazione(const QString& Utente = QStringLiteral("bianchi"));
    // For a test that restarts the server: this workstation's lock manager started anew on the
    // test's database, keeping nothing alive by itself (its own return after the restart is the
    // test's to make) until the guard goes.
    [[nodiscard]] QScopeGuard<std::function<void()>> LockSenzaMantenimento();

    static inline const QString CodFisc = QStringLiteral("RSSMRA80A01H501U");
};

// Queues a script for the next mask window opened: it plays while the window is shown and active
// (not at all when the window holds no mask), and the window answers what the script left it.
void AccodaFinestraMaskForm(std::function<void(TFinestraMaskForm& Finestra)> Copione);
// In the mask window on screen, types Testo into the field as a user does: the focus taken to the
// field, the keys, then Tab, which leaves it through its rules.
void DigitaNelCampo(int IdMask, const QString& Testo);

// The same sessions shown in the program's own window, offscreen: each mask window opened plays
// the next script queued for it while it is shown and active, then closes as a user would unless
// the script closed it.
class TFinestraMaschereTest : public TSessioneMaschereTest {
protected:
    void Prepara() override;

    using TCopioneFinestra = std::function<void(TFinestraMaskForm& Finestra)>;
    // Opens the mask of IdRes on the current taxpayer with the script.
    bool ApriFinestra(int IdRes, TCopioneFinestra Copione, bool SolaLettura = false);
    // The control of a field (its section's controls made first).
    static QWidget* Controllo(TFinestraMaskForm& Finestra, int IdMask);
    // A key pressed where the focus is, as Qt Test sends it.
    static void Premi(TFinestraMaskForm& Finestra, Qt::Key Tasto, Qt::KeyboardModifiers Modificatori = Qt::NoModifier);
};
