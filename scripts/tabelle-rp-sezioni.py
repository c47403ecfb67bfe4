#!/usr/bin/env python3
"""Writes the tables of valid combinations of section RP, sections III and IV
(model/tables/tbgen_2025_eseziii.csv and tbgen_2025_eseziv.csv) from the rules listed in
model/tables/SOURCE, one function per group of rows. The ministerial instructions of the model
are not available on this machine: every group is marked there as not checked against them.

    python3 scripts/tabelle-rp-sezioni.py model/tables
"""
import sys

ANNO_DICHIARAZIONE = 2025


def rata(anno):
    """The instalment of the year 2024 of an expense of that year (1 for 2024, 10 for 2015)."""
    return ANNO_DICHIARAZIONE - anno


# ---- Section III: key1, antisismico, intervpart, rateizzatoap, detraz110, numerorata, maggsisma
def sez3():
    r = []
    def add(anno, codice, detraz, numero, casi=("0",), rateizz=("0",), magg=("",)):
        for c in casi:
            for z in rateizz:
                for m in magg:
                    r.append((str(anno), codice, c, z, detraz, str(numero), m))
    # G1: renovation without code, ten instalments.
    for a in range(2015, 2025):
        add(a, "0", "0", rata(a), casi=("0", "1", "4"), rateizz=("0", "4") if a < 2024 else ("0",))
    # G2: code 4, 2015 and 2016, ten instalments.
    for a in (2015, 2016):
        add(a, "4", "0", rata(a))
    # G3: codes 5 to 11, 2020 to 2024: five instalments (four for 2022 and 2023 at 110%, 90%, 70%),
    # ten from 2024; the higher ceiling for codes 5, 6, 7, 10, 11 at 110%, 90% and 70%.
    for codice in range(5, 12):
        for a in range(2020, 2025):
            add(a, str(codice), "0", rata(a))
            maggiorato = ("", "X") if codice in (5, 6, 7, 10, 11) else ("",)
            if a <= 2022 or codice <= 9:
                add(a, str(codice), "1", rata(a), magg=maggiorato)
            if a >= 2023 and codice <= 9:
                add(a, str(codice), "2", rata(a), magg=maggiorato if codice <= 7 else ("",))
    # G4: codes 12 and 13 (green areas), 2018 to 2024, ten instalments.
    for codice in ("12", "13"):
        for a in range(2018, 2025):
            add(a, codice, "0", rata(a))
    # G5: code 15 (façades), 2020 to 2022, ten instalments.
    for a in range(2020, 2023):
        add(a, "15", "0", rata(a))
    # G6: codes 16, 17, 18 joined to the Superbonus works, 2020 to 2024, at 110% (90% in 2023, 70% in 2024).
    for codice in ("16", "17", "18"):
        for a in range(2020, 2025):
            add(a, codice, "1", rata(a))
            if a >= 2023:
                add(a, codice, "2", rata(a))
    # G7: code 19, 2020 to 2024, at 50%.
    for a in range(2020, 2025):
        add(a, "19", "0", rata(a))
    # G8: code 20 (architectural barriers with Superbonus works), 2021 to 2024.
    for a in range(2021, 2025):
        add(a, "20", "0", rata(a))
        add(a, "20", "1", rata(a))
        if a >= 2023:
            add(a, "20", "2", rata(a))
    # G9: codes 21 and 22 (architectural barriers at 75%), 2022 to 2024.
    for codice in ("21", "22"):
        for a in range(2022, 2025):
            add(a, codice, "0", rata(a))
    return r


# ---- Section IV: tipointerv, key1, casoparticolare, annoridet, ridetrate, detraz110, numerorata, maggsisma
def sez4():
    r = []
    def add(tipo, anno, detraz, numero, casi=None, magg=("",), annoridet="0", ridetrate="0"):
        for c in casi or (("0", "1", "2", "3") if anno < 2024 else ("0", "1")):
            for m in magg:
                r.append((str(tipo), str(anno), c, annoridet, ridetrate, detraz, str(numero), m))
    def anni(tipo):
        if tipo in (1, 2, 3, 4):
            return range(2015, 2025)
        if tipo in (5, 6):
            return range(2015, 2025)
        if tipo == 7:
            return [2016, 2017, 2018, 2019, 2020, 2021, 2023]
        if tipo in (8, 9):
            return range(2017, 2025)
        if tipo in (10, 11, 12, 13, 14):
            return range(2018, 2025)
        if tipo == 15:
            return range(2020, 2023)
        return range(2020, 2025)  # 16, 30 to 33
    # E1: the ordinary percentage, ten instalments.
    for tipo in list(range(1, 17)):
        for a in anni(tipo):
            add(tipo, a, "0", rata(a))
    # E2: the Superbonus choices: 110% from 2020 (90% in 2023 and 70% in 2024 with choice 2), five
    # instalments (four from 2022), ten from 2024; the higher ceiling for the works that have one.
    for tipo in (2, 3, 4, 5, 6, 7, 12, 13, 14, 16, 30, 31, 32, 33):
        for a in anni(tipo):
            if a < 2020:
                continue
            magg = ("", "X") if tipo in (2, 3, 4, 5, 6, 12, 13, 14, 16, 30, 33) else ("",)
            add(tipo, a, "1", rata(a), magg=magg)
            if a >= 2023 and tipo != 7:
                add(tipo, a, "2", rata(a), magg=magg)
    # E3: the Superbonus works of 2020 and 2021 whose five instalments were spread again over ten
    # from 2022.
    for tipo in (30, 31, 32, 33):
        for a in (2020, 2021):
            add(tipo, a, "1", 2024 - 2022 + 1, casi=("0",), annoridet="2022", ridetrate="10")
    return r


def scrivi(nome, descrizione, colonne, righe):
    with open(nome, "w", encoding="utf-8", newline="\n") as f:
        f.write("# UTF-8 - compilata a mano - " + descrizione + " (vedi SOURCE)\n")
        f.write(colonne + "\n")
        for riga in sorted(set(righe), key=lambda t: tuple(int(x) if x.isdigit() else -1 for x in t)):
            f.write(";".join(riga) + "\n")


if __name__ == "__main__":
    cartella = sys.argv[1] if len(sys.argv) > 1 else "model/tables"
    scrivi(cartella + "/tbgen_2025_eseziii.csv",
           "Combinazioni valide del quadro RP sezione III",
           "key1:A:4;antisismico:A:2;intervpart:A:1;rateizzatoap:A:1;detraz110:A:1;numerorata:A:2;maggsisma:A:1",
           sez3())
    scrivi(cartella + "/tbgen_2025_eseziv.csv",
           "Combinazioni valide del quadro RP sezione IV",
           "tipointerv:A:2;key1:A:4;casoparticolare:A:1;annoridet:A:4;ridetrate:A:2;detraz110:A:1;numerorata:A:2;"
           "maggsisma:A:1",
           sez4())
