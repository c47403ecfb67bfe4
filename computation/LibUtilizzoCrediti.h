#pragma once

// The clean-up of the usages of credits (the F24 archive's usages table): a usage points to the
// form in which the credit is offset, and when that form is gone its usages must go too. Both
// work on the current return's person (the archive is the person's).

#include <QString>
#include <QStringList>

// Deletes the usages of the form IdF24 (nothing for an empty identifier) and packs the element
// numbers. A failure is reported under "PulisciUtilizzoCrediti_ByIDF24".
void PulisciUtilizzoCrediti_ByIDF24(const QString& IdF24);

// Deletes the usages, not historic, whose form no longer exists (with every other usage of that
// form); Log, when given, receives the line that says so. The element numbers are packed also
// after a failure, which is reported under "EliminaUtilizzoCrediti_SenzaF24".
void EliminaUtilizzoCrediti_SenzaF24(QStringList* Log = nullptr);
