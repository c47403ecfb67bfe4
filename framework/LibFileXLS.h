#pragma once

// The spreadsheet wrapper: a workbook of one sheet whose cells take texts, saved in the XLSX
// format. Rows and columns are counted from 1. An existing file is not read: saving replaces it.

#include <QHash>
#include <QString>

class TFileXLS {
public:
    // A cell outside the sheet is logged under "WriteText (XLS)" and not written.
    void WriteText(int Riga, int Colonna, const QString& Testo);
    // False, with the reason logged under "Save (XLS)", when the file cannot be written; no
    // partial file is left.
    bool Save(const QString& NomeFile);

private:
    QHash<quint64, QString> FCelle;
};
