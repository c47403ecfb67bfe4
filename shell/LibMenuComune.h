#pragma once

// The ribbon commands that the return models of the family share: the "Stampe", "Telematico" and
// "Archivi" tabs, built for the model code in PrgConf.AppInfo.Sigla, and their commands.

#include <QList>
#include <QString>

class TRibbonTab;
class TRibbonToolbar;

// The tab that the last builder created or found, and the toolbar of the last group it added:
// the product adds its own groups there.
extern TRibbonTab* TabMenuComune;
extern TRibbonToolbar* BarMenuComune;

void CreaMenuStampe();
void CreaMenuTelematico();
void CreaMenuSendora();
void CreaMenuArchivi();
// Executes one common command; other numbers do nothing.
void EseguiComandoMenuComune(qint32 Comando);
// The numbers of the common commands served: the menu's own and those the subsystems registered,
// in ascending order.
QList<qint32> ComandiMenuComuneServiti();
// The list "Anagrafiche inserite": Ordine 1 by surname, 3 by key1, other values unordered.
void ElencoAnagraficheInserite(qint32 Ordine);
// The SQL text of that list (for its callers and tests).
QString SQLAnagraficheInserite(qint32 Ordine);

