#pragma once

// Rounding of amounts in euro.

#include <QString>
#include <cmath>

// Works on the absolute value and gives the sign back: first to the cent, the third decimal
// rounding half up; mode 0 then goes on to whole units (50 cents and more round up).
inline double RoundAmount(unsigned char Modo, double Valore) {
    const double assoluto = std::fabs(Valore);
    const qint64 millesimi = qint64(QString::number(assoluto, 'f', 3).remove(QLatin1Char('.')).toLongLong());
    qint64 centesimi = millesimi / 10 + (millesimi % 10 >= 5 ? 1 : 0);
    if (Modo == 0)
        centesimi = (centesimi / 100 + (centesimi % 100 >= 50 ? 1 : 0)) * 100;
    const double r = double(centesimi) / 100.0;
    return Valore < 0 ? -r : r;
}
