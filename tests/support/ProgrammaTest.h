#pragma once

// The return program module's fixture: the mask sessions of TSessioneMaschereTest with three
// more sections of the test index (9 a section of repeated rows like LM, 27 the model's RF, 28 a
// single-row section with the amounts of the Debiti section), every section's table and the trace
// table, and every entry of
// ServiziProgramma() (plus the registry's two openers the dispatcher reaches) replaced by a spy
// that logs its name and arguments, "Nome(arg, ...)", and answers from EsitiServizi. The current
// return is the further return Estesa ("…_2") of the fixture's taxpayer, with a frontispiece row
// of its own beside the plain return's: rows of the plain return must never be touched. A stored
// status update of the return logs "UpdateStatusSQ" among the calls.

#include "tests/support/MaschereTest.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>

class TProgrammaTest : public TSessioneMaschereTest {
protected:
    void Prepara() override;
    void Riordina() override;

    // The calls of the spies, in order, each "Nome(arg, ...)" ("Nome()" without arguments).
    QStringList Chiamate;
    // Only the names of Chiamate.
    QStringList NomiChiamati() const;
    // A spy answers EsitiServizi[name], true when absent.
    QHash<QString, bool> EsitiServizi;
    // Runs inside the spy of that name before it answers (it may throw).
    QHash<QString, std::function<void()>> AzioniServizi;

    static qint32 Evento(quint32 Msg, qint32 wParam);
    static QString ValoreFrontespizio(const QString& Key1, const QString& Campo);
    static void ImpostaFrontespizio(const QString& Key1, const QString& Campo, const QString& Valore);
    // The mark the property masks leave for a return.
    static QString Marca(const QString& Key1) { return Key1 + QStringLiteral("-IMMOBILI-2025.RIC"); }
    // "key1|key2" of the rows of a table of repeated rows, in order.
    static QStringList Elementi(int IdRes);

    static inline const QString Estesa = CodFisc + QStringLiteral("_2");

    // The test definitions added to the index of the mask tests.
    static inline const int IdResLM = 9;
    static inline const int IdResRF = 27;
    static inline const int IdResDebiti = 28;
};
