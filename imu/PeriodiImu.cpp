#include "imu/PeriodiImu.h"

#include "framework/LibUtilsMessaggi.h"

#include <algorithm>
#include <optional>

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

} // namespace

int GiorniPossesso(const QDate& Acquisto, const QDate& Cessione, int Anno) {
    if (Acquisto.isValid() && Acquisto.year() > Anno)
        return 0;
    if (Cessione.isValid() && Cessione.year() < Anno)
        return 0;
    const QDate inizio = !Acquisto.isValid() || Acquisto.year() < Anno ? QDate(Anno, 1, 1) : Acquisto;
    const bool aFineAnno = !Cessione.isValid() || Cessione.year() > Anno;
    const QDate fine = aFineAnno ? QDate(Anno, 12, 31) : Cessione;
    qint64 giorni = inizio.daysTo(fine) + (aFineAnno ? 1 : 0);
    // The count of the ministerial tables: a year of 365 days, 29 February left out.
    if (QDate::isLeapYear(Anno) && inizio.month() <= 2 && fine.month() > 2)
        --giorni;
    return int(std::max<qint64>(giorni, 0));
}

int MesiTraDate(const QDate& Inizio, const QDate& Fine, bool IniziaNelMese) {
    if (!Inizio.isValid() || !Fine.isValid() || Fine <= Inizio)
        return 0;
    const qint64 inizio = Inizio.toJulianDay();
    const qint64 fine = Fine.toJulianDay();
    const int anno = Inizio.year();
    int mesi = 0;
    QDate primo(anno, Inizio.month(), 1);
    for (int m = Inizio.month(); m <= 12; ++m) {
        const int giorniMese = primo.daysInMonth();
        const qint64 da = std::max(inizio, primo.toJulianDay());
        if (da >= fine)
            break;
        const qint64 a = std::min(fine, primo.toJulianDay() + giorniMese);
        const qint64 tenuti = a - da;
        if (2 * tenuti > giorniMese || (2 * tenuti == giorniMese && IniziaNelMese && m == Inizio.month()))
            ++mesi;
        primo = primo.addMonths(1);
    }
    return mesi;
}

int MesiSemestre(const QDate& Acquisto, const QDate& Cessione, int Anno, int Semestre) {
    const QDate apertura(Anno, Semestre == 1 ? 1 : 7, 1);
    const QDate chiusura = Semestre == 1 ? QDate(Anno, 7, 1) : QDate(Anno + 1, 1, 1);
    const bool acquistoNelSemestre = Acquisto.isValid() && Acquisto >= apertura;
    const QDate inizio = acquistoNelSemestre ? Acquisto : apertura;
    const QDate fine = Cessione.isValid() && Cessione < chiusura ? Cessione : chiusura;
    if (inizio >= chiusura || fine <= inizio)
        return 0;
    return MesiTraDate(inizio, fine, acquistoNelSemestre);
}

QString CalcolaGiorniPossesso(const QString& Acquisto, const QString& Cessione, int Anno) {
    return TestoNumero(GiorniPossesso(DataOVuota(Acquisto), DataOVuota(Cessione), Anno));
}

QString CalcolaMesiPossesso(const QDate& Inizio, const QDate& Fine) {
    return TestoNumero(MesiTraDate(Inizio, Fine, true));
}

QString MesiPrimoSemestre(const QString& Acquisto, const QString& Cessione, int Anno) {
    return TestoNumero(MesiSemestre(DataOVuota(Acquisto), DataOVuota(Cessione), Anno, 1));
}

QString MesiSecondoSemestre(const QString& Acquisto, const QString& Cessione, int Anno) {
    return TestoNumero(MesiSemestre(DataOVuota(Acquisto), DataOVuota(Cessione), Anno, 2));
}

bool AssegnaPeriodiDaDate(const QString& Acquisto, const QString& Cessione, int Anno, TPeriodiImmobile& Periodi) {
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
