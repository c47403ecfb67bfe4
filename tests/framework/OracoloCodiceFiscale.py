#!/usr/bin/python3
"""Tax-code and VAT-number cases for the tests, answered by Debian's python3-stdnum and
python3-codicefiscale (used as they are, as an independent opinion).

Usage: OracoloCodiceFiscale.py ANPR_ARCHIVE_CSV > cases

One case a line, fields separated by tabs:
  C surname name sex dd/mm/yyyy municipality code       the code built from the data
  V code valid dd/mm/yyyy sex municipality              a code checked (0/1); birth data when valid
  P number valid                                        an 11-digit number checked (0/1)

Where the program differs on purpose, the case is left out or its answer is the program's, and the
reason is named here:
  - impossible dates (30 February, 31 April, 29 February of a common year): the library refuses
    them, the program only checks the day number (1-31, 41-71) and the month letter: left out;
  - lower case: the library reads it as upper case, the program refuses it: answer 0;
  - VAT numbers: the library also checks the VAT office code (digits 8-10), the program only the
    check digit, so they are answered by the Luhn check of stdnum.luhn; a number of eleven zeros
    passes that check and is refused by the program: answer 0.

Exit status 3, with the reason on standard error, when a module is missing.
"""

import csv
import datetime
import random
import sys

try:
    import codicefiscale
    from stdnum import luhn
    from stdnum.it import codicefiscale as cf
except ImportError as errore:
    print("modulo Python mancante: %s (pacchetti python3-stdnum, python3-codicefiscale)" % errore.name,
          file=sys.stderr)
    sys.exit(3)

SEME = 20250612
CODICI = 5000
OMOCODICI = 200
MUTAZIONI = 20000
PARTITE_IVA = 3000

LETTERE = "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
OMOCODIA = "LMNPQRSTUV"
MESI = "ABCDEHLMPRST"
POSIZIONI_CIFRA = (6, 7, 9, 10, 12, 13, 14)

caso = random.Random(SEME)


def comuni_anpr(percorso):
    with open(percorso, encoding="utf-8-sig", newline="") as f:
        return sorted({riga["CODCATASTALE"] for riga in csv.DictReader(f) if riga["CODCATASTALE"]})


def nominativo():
    return "".join(caso.choice(LETTERE) for _ in range(caso.randint(1, 12)))


def data_nascita():
    inizio = datetime.date(1926, 1, 1)
    return inizio + datetime.timedelta(days=caso.randrange((datetime.date(2025, 12, 31) - inizio).days + 1))


def data_impossibile(codice):
    """True when the code's day and month letter are in range but name no real date."""
    cifre = "".join(str(OMOCODIA.index(c)) if c in OMOCODIA else c for c in codice[6:15])
    if codice[8] not in MESI or not cifre[:2].isdigit() or not cifre[3:5].isdigit():
        return False
    giorno = int(cifre[3:5]) % 40
    if not 1 <= giorno <= 31:
        return False
    anno = int(cifre[:2])
    try:
        datetime.date(2000 + anno if anno <= 25 else 1900 + anno, MESI.index(codice[8]) + 1, giorno)
        return False
    except ValueError:
        return True


def riga(*campi):
    print("\t".join(campi))


def verifica(codice):
    """The V line of a code: the library's verdict and, when valid, its birth data."""
    if codice != codice.upper():
        riga("V", codice, "0", "", "", "")
    elif cf.is_valid(codice):
        nascita = cf.get_birth_date(codice, minyear=1926).strftime("%d/%m/%Y")
        # get_gender reads the day's digits as they stand: it is asked about the decoded code.
        decodificato = "".join(str(OMOCODIA.index(c)) if i in POSIZIONI_CIFRA and c in OMOCODIA else c
                               for i, c in enumerate(codice[:15]))
        decodificato += cf.calc_check_digit(decodificato)
        riga("V", codice, "1", nascita, cf.get_gender(decodificato), decodificato[11:15])
    else:
        riga("V", codice, "0", "", "", "")


def main():
    comuni = comuni_anpr(sys.argv[1])
    esteri = ["Z%03d" % caso.randint(100, 999) for _ in range(20)]
    codici = []
    for i in range(CODICI):
        cognome, nome = nominativo(), nominativo()
        sesso = caso.choice("MF")
        nascita = data_nascita()
        comune = caso.choice(esteri) if i % 50 == 0 else caso.choice(comuni)
        codice = codicefiscale.build(cognome, nome, datetime.datetime.combine(nascita, datetime.time()), sesso,
                                     comune)
        riga("C", cognome, nome, sesso, nascita.strftime("%d/%m/%Y"), comune, codice)
        verifica(codice)
        codici.append(codice)

    # Every omocodia variant: any set of the seven digits replaced by their letters.
    for codice in caso.sample(codici, OMOCODICI):
        for maschera in range(1, 1 << len(POSIZIONI_CIFRA)):
            variante = list(codice[:15])
            for bit, posizione in enumerate(POSIZIONI_CIFRA):
                if maschera >> bit & 1:
                    variante[posizione] = OMOCODIA[int(variante[posizione])]
            variante = "".join(variante)
            verifica(variante + cf.calc_check_digit(variante))

    # One character changed: mostly code characters, now and then a lower-case letter.
    alfabeto = LETTERE + "0123456789"
    escluse = 0
    for _ in range(MUTAZIONI):
        codice = caso.choice(codici)
        posizione = caso.randrange(16)
        nuovo = caso.choice(alfabeto) if caso.random() < 0.95 else caso.choice(LETTERE.lower())
        if nuovo == codice[posizione]:
            continue
        mutato = codice[:posizione] + nuovo + codice[posizione + 1:]
        if data_impossibile(mutato):
            escluse += 1
            continue
        verifica(mutato)

    for _ in range(PARTITE_IVA):
        numero = "".join(caso.choice("0123456789") for _ in range(10))
        numero += luhn.calc_check_digit(numero) if caso.random() < 0.5 else caso.choice("0123456789")
        riga("P", numero, "1" if luhn.is_valid(numero) and numero != "0" * 11 else "0")
    riga("P", "0" * 11, "0")

    print("%d casi di data impossibile esclusi" % escluse, file=sys.stderr)


main()
