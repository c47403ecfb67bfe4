#!/usr/bin/python3
"""The IRPEF formulas of income year 2024 transcribed from the law in exact decimal arithmetic.

TUIR art. 11 c. 1 (gross tax: 23 % to 28000, 35 % to 50000, 43 % above) and art. 13 (deductions),
2024 text: employment c. 1 and 1.1, pension c. 3 and 3.1, other income c. 5 and 5.1; the ratios of
the bands are taken to four decimals (c. 6), half up. Every figure is for a whole year (365 days).

Usage:
  OracoloFormuleIrpef.py            the incomes and the digest of the results, in blocks
  OracoloFormuleIrpef.py BLOCK      the results of one block, income by income

The incomes are 0 to 120000 by 7 cents, then 10,000 random ones of up to five decimals (fixed
seed). The first output writes the random incomes, one a line as "R<TAB>income", then for each
block of 10,000 incomes "B<TAB>number<TAB>SHA-256 of the block's text". The text of an income is
"tax|employment|pension by days|pension|other income" and a line feed: the tax with two decimals,
the deductions with four, which they hold exactly at 365 days.
"""

import hashlib
import random
import sys
from decimal import ROUND_HALF_UP, Decimal

SEME = 20240101
CASUALI = 10000
BLOCCO = 10000
PASSO_CENTESIMI = 7
MASSIMO_CENTESIMI = 12000000

CENTESIMO = Decimal("0.01")
DECIMILLESIMO = Decimal("0.0001")


def rapporto(limite, reddito, ampiezza):
    """(limite - reddito) / ampiezza, taken to four decimals half up (art. 13 c. 6)."""
    return ((limite - reddito) / ampiezza).quantize(DECIMILLESIMO, rounding=ROUND_HALF_UP)


def imposta_lorda(r):
    """Art. 11 c. 1: the gross tax, to cents."""
    if r <= 0:
        return Decimal(0)
    if r <= 28000:
        imposta = r * Decimal("0.23")
    elif r <= 50000:
        imposta = 6440 + (r - 28000) * Decimal("0.35")
    else:
        imposta = 14140 + (r - 50000) * Decimal("0.43")
    return imposta.quantize(CENTESIMO, rounding=ROUND_HALF_UP)


def detrazione_lavoro(r):
    """Art. 13 c. 1 and 1.1: employment income, a whole year."""
    if r <= 15000:
        return Decimal(1955)
    if r <= 28000:
        d = 1910 + 1190 * rapporto(28000, r, 13000)
    elif r <= 50000:
        d = 1910 * rapporto(50000, r, 22000)
    else:
        return Decimal(0)
    return d + (65 if 25000 < r <= 35000 else 0)


def detrazione_pensione(r, maggiorazione):
    """Art. 13 c. 3, and c. 3.1 with the addition: pension income, a whole year."""
    if r <= 8500:
        return Decimal(1955)
    if r <= 28000:
        d = 700 + 1255 * rapporto(28000, r, 19500)
    elif r <= 50000:
        d = 700 * rapporto(50000, r, 22000)
    else:
        return Decimal(0)
    return d + (50 if maggiorazione and 25000 < r <= 29000 else 0)


def detrazione_altri_redditi(r):
    """Art. 13 c. 5 and 5.1: other income."""
    if r <= 5500:
        return Decimal(1265)
    if r <= 28000:
        d = 500 + 765 * rapporto(28000, r, 22500) + (50 if 11000 < r <= 17000 else 0)
    elif r <= 50000:
        d = 500 * rapporto(50000, r, 22000)
    else:
        return Decimal(0)
    return d


def testo(r):
    return "%s|%s|%s|%s|%s\n" % (
        imposta_lorda(r).quantize(CENTESIMO),
        detrazione_lavoro(r).quantize(DECIMILLESIMO),
        detrazione_pensione(r, True).quantize(DECIMILLESIMO),
        detrazione_pensione(r, False).quantize(DECIMILLESIMO),
        detrazione_altri_redditi(r).quantize(DECIMILLESIMO),
    )


def casuali():
    """Incomes of up to five decimals, most of them inside the bands, a few negative."""
    caso = random.Random(SEME)
    redditi = []
    for _ in range(CASUALI):
        centomillesimi = caso.randrange(-100000000, 12000000000)
        redditi.append(Decimal(centomillesimi).scaleb(-5))
    return redditi


def redditi():
    for centesimi in range(0, MASSIMO_CENTESIMI + 1, PASSO_CENTESIMI):
        yield Decimal(centesimi).scaleb(-2)
    yield from casuali()


def main():
    if len(sys.argv) > 1:
        blocco = int(sys.argv[1])
        for i, r in enumerate(redditi()):
            if i // BLOCCO == blocco:
                sys.stdout.write("%s\t%s" % (r, testo(r)))
        return
    for r in casuali():
        print("R\t%s" % r)
    impronta = hashlib.sha256()
    numero = 0
    contati = 0
    for r in redditi():
        impronta.update(testo(r).encode())
        contati += 1
        if contati == BLOCCO:
            print("B\t%d\t%s" % (numero, impronta.hexdigest()))
            impronta = hashlib.sha256()
            numero += 1
            contati = 0
    if contati:
        print("B\t%d\t%s" % (numero, impronta.hexdigest()))


main()
