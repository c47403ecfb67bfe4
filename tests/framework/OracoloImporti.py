#!/usr/bin/python3
"""Amounts and their roundings for the tests, computed in exact decimal arithmetic.

Usage: OracoloImporti.py > cases

One case a line, separated by tabs: the amount, its rounding to whole euro, its rounding to cents,
each written as the shortest text that reads back as the same double.

The rounding works on the amount's decimal text: the absolute value written with 15 significant
digits is cut after its third decimal (an integer or exponent text stays as it is); the value read
back, written with three decimals, gives the cents (its first two decimals) and the digit that
rounds them up from 5; whole euro round up from 50 cents. The sign comes back last, and the answer
is the double nearest the exact decimal result.
"""

import math
import random
from decimal import ROUND_HALF_EVEN, Decimal

SEME = 20250612
IMPORTI = 100000

caso = random.Random(SEME)


def arrotonda(modo, valore):
    assoluto = abs(valore)
    testo = "%.15g" % assoluto
    if "." in testo and "e" not in testo:
        assoluto = float(testo[:testo.index(".") + 4])
    tre_decimali = Decimal(assoluto).quantize(Decimal("0.001"), rounding=ROUND_HALF_EVEN)
    millesimi = int(tre_decimali.scaleb(3))
    centesimi = millesimi // 10 + (1 if millesimi % 10 >= 5 else 0)
    if modo == 0:
        risultato = Decimal(centesimi // 100 + (1 if centesimi % 100 >= 50 else 0))
    else:
        risultato = Decimal(centesimi).scaleb(-2)
    if risultato == 0:
        return 0.0
    return float(-risultato if valore < 0 else risultato)


def importo():
    """Amounts as the program meets them, and the awkward ones around half a cent."""
    tipo = caso.randrange(6)
    grandezza = 10 ** caso.randint(0, 11)
    if tipo == 0:  # typed amounts: up to six decimals
        valore = round(caso.uniform(0, grandezza), caso.randint(0, 6))
    elif tipo == 1:  # thousandths: half cents among them
        valore = caso.randrange(grandezza * 1000) / 1000
    elif tipo == 2:  # results of computations: any double
        valore = caso.uniform(0, grandezza)
    elif tipo == 3:  # the doubles next to a half cent
        valore = (caso.randrange(grandezza * 100) + 0.5) / 100
        verso = caso.choice((-math.inf, math.inf))
        for _ in range(caso.randint(0, 3)):
            valore = math.nextafter(valore, verso)
    elif tipo == 4:  # products and quotients as tax computations make them
        valore = caso.randrange(1, 10 ** 7) / 100 * caso.choice((0.23, 0.19, 1.5, 0.4, 1 / 3, 0.0123))
    else:  # tiny and huge values, written in exponent form
        valore = caso.choice((caso.uniform(0, 1e-4), caso.uniform(1e14, 1e17), caso.uniform(0, 1e-2)))
    return -valore if caso.random() < 0.3 else valore


for _ in range(IMPORTI):
    x = importo()
    print("%r\t%r\t%r" % (x, arrotonda(0, x), arrotonda(1, x)))
