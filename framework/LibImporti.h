#pragma once

// Rounding and display of amounts in euro, shared by the masks, the computations, the sections and
// the prints.

#include <QString>

// Rounds an amount to cents (Modo 1, and any mode but 0) or to whole euro (Modo 0). The value's
// decimal text with 15 significant digits decides, never its binary form: the third decimal of
// that text (later decimals dropped) rounds the cents up from 5, and whole euro are rounded from
// the cents so reached (50 and above round up). Halves go away from zero. The result is the double
// nearest the decimal result; NaN and infinities come back unchanged.
double RoundAmount(unsigned char Modo, double Valore);

// An amount as the program writes it to the user: two decimals after "," and a "." before every
// three digits of the units ("1.221,00", "-12.345,67").
QString ImportoScritto(double Valore);

// Completes the decimal part of an amount text to two digits: "12" gives "12,00", "12,5" gives
// "12,50"; a text with no digit or with two or more after the comma is returned as it is.
QString FormattaDueDecimali(const QString& Testo);

// An amount as an Italian user types it: an optional leading "-", the units in plain digits
// ("1234") or with a "." before each group of three ("1.234.567", never after a leading 0), then
// optionally the decimal "," and its digits ("1234,56", "1.234,5", ",5"); blanks at the ends are
// passed over and a blank text is 0. Without Decimali a "," is refused too. Any other text is
// none: a "." as a decimal point or out of its place ("2.50", "1.5", "1234.567"), two commas,
// blanks inside, an exponent, a "+"; false then, and Valore keeps what it held. The value is the
// double nearest the decimal number typed, never -0.
bool LeggiImportoDigitato(QStringView Testo, double& Valore, bool Decimali = true);
// How an amount (a whole number without Decimali) is written, said beside every refusal of
// LeggiImportoDigitato.
QString FormaImportoDigitato(bool Decimali = true);

// An amount as a print shows it: the text when it reads as a number other than 0 (decimal ","),
// else empty, so that a zero amount prints as a blank. An empty text stays empty; any other text
// that is not a number raises EConvertError: a value of the wrong kind must not vanish from a
// print unseen.
QString ValoreNonZero(const QString& Testo);

// The value, or 0 when it is not a finite number: a NaN or an infinity read from a damaged row
// must not spread through every sum it enters.
double ImportoFinito(double Valore);

// The amount when it is a finite number above zero, else 0: the formulas that take it never hand
// a NaN or an infinity on.
double ImportoPositivo(double Valore);

// A x P / 100, unrounded: a percentage P of the amount A. 0 when either is 0 or less, or not a
// number.
double CalcolaPercentuale(double A, double P);

// The age reached in Anno by someone born on Data ("dd/mm/yyyy"): only the year, its last four
// characters, is read, so a day that no month has does not matter. 0 when the text is not ten
// characters long or its year is not four ASCII digits.
int CalcolaEta(const QString& Data, int Anno);

// 43 % of X, unrounded; 0 when X is negative or not a number.
double CalcolaImposta43(double X);

// The two instalments of an advance on Base: none below 52; of the advance T (PercTotale % of
// Base) the first takes PercPrima % only when that exceeds 103, else the second takes all of T;
// otherwise the second takes PercSeconda %. Unrounded; an amount that is not a number gives none.
void CalcolaRateAcconto(double& Prima, double& Seconda, double PercTotale, double PercPrima, double PercSeconda,
                        double Base);
