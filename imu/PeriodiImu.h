#pragma once

// The possession periods of a property: the IRPEF days of the income year and the IMU months of
// each half of the tax year, from a purchase date and a sale date. A holding is the half-open
// span [purchase, sale): the day of the sale is the buyer's.
//
// The date routines work on QDate (an invalid date means "none"); the text ones take the
// "dd/mm/yyyy" texts of the masks, an empty text meaning no date.

#include <QDate>
#include <QString>

// The IRPEF days held in year Anno (0 to 365 or 366, less 29 February as the ministerial count
// has it).
int GiorniPossesso(const QDate& Acquisto, const QDate& Cessione, int Anno);

// The IMU months held in the first (Semestre 1) or second (2) half of year Anno. A month counts
// when more than half of its days are held, or exactly half when the holding starts in it
// (art. 1 c. 761 L. 160/2019: the day of the transfer and equal days go to the buyer).
int MesiSemestre(const QDate& Acquisto, const QDate& Cessione, int Anno, int Semestre);

// The months held between two dates of the same year (Fine excluded), by the same rule; the
// holding starts in Inizio's month when IniziaNelMese.
int MesiTraDate(const QDate& Inizio, const QDate& Fine, bool IniziaNelMese);

// The same as texts: the number, or empty when it is 0.
QString CalcolaGiorniPossesso(const QString& Acquisto, const QString& Cessione, int Anno);
QString CalcolaMesiPossesso(const QDate& Inizio, const QDate& Fine);
QString MesiPrimoSemestre(const QString& Acquisto, const QString& Cessione, int Anno);
QString MesiSecondoSemestre(const QString& Acquisto, const QString& Cessione, int Anno);

// What a purchase date and a sale date give a property: the IRPEF days (of the year before
// Anno) and the IMU months of each half of Anno, each as text (empty for 0), with the subject
// flags ("X" or empty) that follow from them.
struct TPeriodiImmobile {
    QString Giorni;
    QString SoggettoIrpef;
    QString MesiPrimo;
    QString MesiSecondo;
    QString SoggettoImu;
};

// Both dates empty: false, nothing assigned. A date that is not a date of the form dd/mm/yyyy
// between 1900 and 2099, or a purchase later than the sale: a message naming the field, false.
bool AssegnaPeriodiDaDate(const QString& Acquisto, const QString& Cessione, int Anno, TPeriodiImmobile& Periodi);
