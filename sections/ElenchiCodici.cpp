/*
 * Refills a mask field's list from a constant table, clearing it first so that re-entry leaves no
 * duplicates.
 */
#include "sections/ElenchiCodici.h"

#include "masks/LibMaskFormCampi.h"

#include <QString>

void CaricaElencoCodici(int IdMask, std::span<const TCodiceElenco> Elenco) {
    ClearMaskItemsComboBox(IdMask);
    for (const TCodiceElenco& c : Elenco)
        AddMaskItemComboBox(IdMask, QString::fromUtf8(c.Codice), QString::fromUtf8(c.Descrizione));
}
