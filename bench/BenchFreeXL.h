#pragma once

// The reference of the workbook readers' benchmarks: FreeXL alone opening a .xls and handing out
// every cell of its first sheet.

#include <QByteArray>

#include <freexl.h>

// The sum of the cells' types, which keeps the walk from being optimised away; -1 when FreeXL
// cannot open the file or its sheet.
inline long long LeggiCelleConFreeXL(const QByteArray& NomeFile) {
    const void* h = nullptr;
    if (freexl_open(NomeFile.constData(), &h) != FREEXL_OK)
        return -1;
    long long Somma = -1;
    if (freexl_select_active_worksheet(h, 0) == FREEXL_OK) {
        unsigned int Righe = 0;
        unsigned short Colonne = 0;
        freexl_worksheet_dimensions(h, &Righe, &Colonne);
        Somma = 0;
        for (unsigned int r = 0; r < Righe; ++r)
            for (unsigned short c = 0; c < Colonne; ++c) {
                FreeXL_CellValue v;
                freexl_get_cell_value(h, r, c, &v);
                Somma += v.type;
            }
    }
    freexl_close(h);
    return Somma;
}
