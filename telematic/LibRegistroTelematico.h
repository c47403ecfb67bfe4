#pragma once

// The telematic register: one row per supply file the program produced, per model code, followed
// from its creation through the control run, the hand-over to the sending product and the
// receipt. These are its store operations, without windows; each is complete in itself, takes
// the register's table lock for its writes and leaves the register as it was when it fails.
//
// Dates are "dd/mm/yyyy" texts. A NULL and an empty sending date both mean "not sent".

#include "database/sessione/LibDB.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariantList>
#include <functional>
#include <optional>

inline constexpr int IdResRegistroTelematici = 496;

// The control states of a file.
inline const QString StatoDaControllare = QStringLiteral("DA CONTROLLARE");
inline const QString StatoControllato = QStringLiteral("CONTROLLATO");
inline const QString StatoPresenzaErrori = QStringLiteral("PRESENZA ERRORI");
inline const QString StatoEsportatoInSendora = QStringLiteral("ESPORTATO IN SENDORA");

// The register's table; empty, after saying so, when its definition or its table is missing.
QString TabellaRegistroTelematici();

// The longest file name the register holds: its column's length as the table's definition gives
// it; nothing when the definition cannot be read (the cause said).
std::optional<int> LunghezzaNomeFileRegistroTelematici();

// The highest number of the model's files, 0 when there is none; nothing when the register could
// not be read (the cause said), which is never "no file yet".
std::optional<int> GetUltimoNumeroRegistroTelematici();
// Whether a file of that name (the folder of Percorso left out) is registered under any model
// code, ignoring case; nothing when the register could not be read (the cause said).
std::optional<bool> EsisteFileNelRegistroTelematici(const QString& Percorso);
// Registers a new file of the model: the next number, read under the register's lock so that two
// workstations never share one, and AltreRighe (the rows that go with it) in the same
// transaction. A name already registered is refused. False when nothing was written (the cause
// said).
bool MemorizzaRegistroTelematici(const QString& Percorso, const std::function<bool()>& AltreRighe = {});
// The file's row (named exactly) and AltreRighe (the rows that go with it) removed in one
// transaction, under the register's lock: what a run registered for a file that never took its
// name. False when nothing was removed (the cause said).
bool EliminaDalRegistroTelematici(const QString& Percorso, const std::function<bool()>& AltreRighe = {});
// The control state of the file's row (found ignoring case). A name without a row changes nothing.
bool MemorizzaDataControlloNelRegistroTelematici(const QString& Percorso, const QString& Stato);
// The file's row handed to the sending product today.
bool MemorizzaEsportatoInSendora(const QString& Percorso);
// The sending date of the row of Nome + ".tel".
bool MemorizzaDataInvioNelRegistroTelematici(const QString& Nome, const QString& Data);
// A receipt: the row of Nome with its extension made ".tel" gets the sending and receipt dates,
// the protocol and the outcome in upper case. IgnoraMaiuscole false finds the name exactly (the
// sending product's receipts).
bool ScriviEsitoNelRegistroTelematici(const QString& Nome, const QString& Protocollo, const QString& DataInvio,
                                      const QString& DataRicevuta, const QString& Esito,
                                      bool IgnoraMaiuscole = true);

// The register held for a run of receipts: its table found and locked once, then each receipt's
// row found and written with one read and one update, rather than the table looked up and locked
// again for each. Not Valido() when the register is missing or another workstation holds it (the
// cause said); the lock is given back when it goes.
class TRegistroBloccato {
public:
    TRegistroBloccato();
    bool Valido() const;
    const QString& Tabella() const { return FTabella; }
    // ScriviEsitoNelRegistroTelematici's writing: false when the register has no row of the file,
    // empty when it could not be read or written (reported).
    std::optional<bool> ScriviEsito(const QString& Nome, const QString& Protocollo, const QString& DataInvio,
                                    const QString& DataRicevuta, const QString& Esito, bool IgnoraMaiuscole);

private:
    QString FTabella;
    TTabellaAperta FBlocco;
    // Every row's key and name by the name in lower case, read at the first receipt.
    std::optional<QHash<QString, QList<QVariantList>>> FRighe;
};
