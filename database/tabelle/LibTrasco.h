#pragma once

// The year-to-year take-over of a table into the same table of the new year, column by column
// by name. The imports work builds its own transfers on this; the registry uses it for its other
// data.

#include <QString>
#include <memory>

class TSplashTrasco;

// The transfer window of one copy, shown while it lives: the new and the old table's names in
// lower case, and a bar over the old rows that moves every 50 rows.
class TFinestraTrasco {
public:
    TFinestraTrasco(const QString& NomeTabellaOld, const QString& NomeTabellaNew, int Righe);
    ~TFinestraTrasco();
    TFinestraTrasco(const TFinestraTrasco&) = delete;
    TFinestraTrasco& operator=(const TFinestraTrasco&) = delete;
    // Row Posizione (from 1) is being copied.
    void Riga(int Posizione) const;

private:
    std::unique_ptr<TSplashTrasco> FFinestra;
};

// Copies every row of NomeTabellaOld into NomeTabellaNew, every column the two share by name,
// only when the old table exists and the new one exists and holds no row. A row that cannot be
// written is reported ("Questo record non verrà importato") and left out; the others are written
// together, so that a copy cut short leaves the new table empty and the next start copies again.
// The transfer window shows the two tables and the progress.
void Trascofileaggiungendouncampo(const QString& NomeTabellaOld, const QString& NomeTabellaNew);
