#include "imu/PeriodiImu.h"

#include "framework/LibUtilsMessaggi.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace LocaliPeriodiImu {
namespace {

QString TestoNumero(int Numero) {
    return Numero == 0 ? QString() : QString::number(Numero);
}

// A date of the masks: "dd/mm/yyyy" of a year the date fields accept. Empty text: no date (an
// invalid QDate); anything else that is not such a date: nothing.
std::optional<QDate> LeggiData(const QString& Testo) {
    const QString t = Testo.trimmed();
    if (t.isEmpty())
        return QDate();
    const QDate d = QDate::fromString(t, QStringLiteral("dd/MM/yyyy"));
    if (!d.isValid() || d.year() < 1900 || d.year() > 2099)
        return std::nullopt;
    return d;
}

QDate DataOVuota(const QString& Testo) {
    return LeggiData(Testo).value_or(QDate());
}

// The open ends of a holding: no purchase, no sale.
constexpr qint64 Sempre = std::numeric_limits<qint64>::min();
constexpr qint64 Mai = std::numeric_limits<qint64>::max();

// The first day of each month of a year as a Julian day number (Mese[13]: 1 January of the next
// year). A computation over many properties asks for the same few years again and again (the
// IRPEF year and the IMU year): each of four neighbouring years keeps a place of its own.
struct TCalendario {
    int Anno = std::numeric_limits<int>::min();
    qint64 Mese[14] = {};
};

const TCalendario& Calendario(int Anno) {
    thread_local TCalendario calendari[4];
    TCalendario& c = calendari[Anno & 3];
    if (c.Anno != Anno) {
        for (int m = 1; m <= 12; ++m)
            c.Mese[m] = QDate(Anno, m, 1).toJulianDay();
        c.Mese[13] = QDate(Anno + 1, 1, 1).toJulianDay();
        c.Anno = Anno;
    }
    return c;
}

qint64 Giorno(const QDate& Data, qint64 SeVuota) {
    return Data.isValid() ? Data.toJulianDay() : SeVuota;
}

// The months Primo to Ultimo of the calendar's year held in [Da, A): a month counts when more than
// half of its days are held, or exactly half when the purchase (Acquisto) falls in it.
int MesiTenuti(const TCalendario& C, qint64 Da, qint64 A, int Primo, int Ultimo, qint64 Acquisto) {
    int mesi = 0;
    for (int m = Primo; m <= Ultimo; ++m) {
        const qint64 giorniMese = C.Mese[m + 1] - C.Mese[m];
        const qint64 tenuti = std::min(A, C.Mese[m + 1]) - std::max(Da, C.Mese[m]);
        if (tenuti > 0 && (2 * tenuti > giorniMese ||
                           (2 * tenuti == giorniMese && Acquisto >= C.Mese[m] && Acquisto < C.Mese[m + 1])))
            ++mesi;
    }
    return mesi;
}

} // namespace
} // namespace LocaliPeriodiImu

int GiorniPossesso(const QDate& Acquisto, const QDate& Cessione, int Anno) {
    using namespace LocaliPeriodiImu;
    const TCalendario& c = Calendario(Anno);
    const qint64 da = std::max(Giorno(Acquisto, Sempre), c.Mese[1]);
    const qint64 a = std::min(Giorno(Cessione, Mai), c.Mese[13]);
    if (a <= da)
        return 0;
    // The count of the ministerial tables: a year of 365 days, 29 February left out.
    const bool bisestile = c.Mese[3] - c.Mese[2] == 29;
    return int(a - da - (bisestile && da < c.Mese[3] && a >= c.Mese[3] ? 1 : 0));
}

int MesiTraDate(const QDate& Inizio, const QDate& Fine, bool IniziaNelMese) {
    using namespace LocaliPeriodiImu;
    if (!Inizio.isValid() || !Fine.isValid() || Fine <= Inizio)
        return 0;
    const qint64 da = Inizio.toJulianDay();
    return MesiTenuti(Calendario(Inizio.year()), da, Fine.toJulianDay(), Inizio.month(), 12, IniziaNelMese ? da : Sempre);
}

int MesiSemestre(const QDate& Acquisto, const QDate& Cessione, int Anno, int Semestre) {
    using namespace LocaliPeriodiImu;
    const TCalendario& c = Calendario(Anno);
    const int primo = Semestre == 1 ? 1 : 7;
    const qint64 acquisto = Giorno(Acquisto, Sempre);
    const qint64 da = std::max(acquisto, c.Mese[primo]);
    const qint64 a = std::min(Giorno(Cessione, Mai), c.Mese[primo + 6]);
    return da < a ? MesiTenuti(c, da, a, primo, primo + 5, acquisto) : 0;
}

QString CalcolaGiorniPossesso(const QString& Acquisto, const QString& Cessione, int Anno) {
    using namespace LocaliPeriodiImu;
    return TestoNumero(GiorniPossesso(DataOVuota(Acquisto), DataOVuota(Cessione), Anno));
}

QString CalcolaMesiPossesso(const QDate& Inizio, const QDate& Fine) {
    using namespace LocaliPeriodiImu;
    return TestoNumero(MesiTraDate(Inizio, Fine, true));
}

QString MesiPrimoSemestre(const QString& Acquisto, const QString& Cessione, int Anno) {
    using namespace LocaliPeriodiImu;
    return TestoNumero(MesiSemestre(DataOVuota(Acquisto), DataOVuota(Cessione), Anno, 1));
}

QString MesiSecondoSemestre(const QString& Acquisto, const QString& Cessione, int Anno) {
    using namespace LocaliPeriodiImu;
    return TestoNumero(MesiSemestre(DataOVuota(Acquisto), DataOVuota(Cessione), Anno, 2));
}

bool AssegnaPeriodiDaDate(const QString& Acquisto, const QString& Cessione, int Anno, TPeriodiImmobile& Periodi) {
    using namespace LocaliPeriodiImu;
    if (Acquisto.trimmed().isEmpty() && Cessione.trimmed().isEmpty())
        return false;
    const std::optional<QDate> acquisto = LeggiData(Acquisto);
    const std::optional<QDate> cessione = LeggiData(Cessione);
    for (const auto& [data, testo, nome] : {std::tuple{acquisto, Acquisto, "acquisto"}, std::tuple{cessione, Cessione, "cessione"}})
        if (!data) {
            ViewMessaggioStr(QStringLiteral("Data ") + QLatin1String(nome) + QStringLiteral(" non valida: \"") +
                                 testo.trimmed() + QStringLiteral("\" (indicare gg/mm/aaaa)"),
                             {}, mtWarning);
            return false;
        }
    if (acquisto->isValid() && cessione->isValid() && *acquisto > *cessione) {
        ViewMessaggioStr(QStringLiteral("Data acquisto più recente di data cessione"), {}, mtWarning);
        return false;
    }
    Periodi.Giorni = TestoNumero(GiorniPossesso(*acquisto, *cessione, Anno - 1));
    Periodi.SoggettoIrpef = Periodi.Giorni.isEmpty() ? QString() : QStringLiteral("X");
    Periodi.MesiPrimo = TestoNumero(MesiSemestre(*acquisto, *cessione, Anno, 1));
    Periodi.MesiSecondo = TestoNumero(MesiSemestre(*acquisto, *cessione, Anno, 2));
    Periodi.SoggettoImu = Periodi.MesiPrimo.isEmpty() && Periodi.MesiSecondo.isEmpty() ? QString() : QStringLiteral("X");
    return true;
}
