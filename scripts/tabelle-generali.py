#!/usr/bin/env python3
"""Converts the public data sets into the general tables shipped in model/tables.

    python3 scripts/tabelle-generali.py [DATA_FOLDER [OUTPUT_FOLDER]]

DATA_FOLDER holds anpr/, cap/ and mef/ as published (default: the shared data folder beside the
project); OUTPUT_FOLDER is model/tables unless given. The foreign states come from the extract in
scripts/fonti/. The published files are only read. Each table is written as a CSV file of the program's
own form (see model/tables/SOURCE); every published row that is not converted is listed with its
reason in model/tables/SCARTI.txt, so nothing is guessed silently.
"""

import csv
import re
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
OUT = Path(sys.argv[2]) if len(sys.argv) > 2 else ROOT / "model" / "tables"

# The return's region codes: alphabetical, with the two autonomous provinces of Trentino-Alto
# Adige apart. Keyed by the ISTAT region code; region 04 is split by province.
REGIONE_DICHIARAZIONE = {
    "13": "01",  # Abruzzo
    "17": "02",  # Basilicata
    "18": "04",  # Calabria
    "15": "05",  # Campania
    "08": "06",  # Emilia-Romagna
    "06": "07",  # Friuli-Venezia Giulia
    "12": "08",  # Lazio
    "07": "09",  # Liguria
    "03": "10",  # Lombardia
    "11": "11",  # Marche
    "14": "12",  # Molise
    "01": "13",  # Piemonte
    "16": "14",  # Puglia
    "20": "15",  # Sardegna
    "19": "16",  # Sicilia
    "09": "17",  # Toscana
    "10": "19",  # Umbria
    "02": "20",  # Valle d'Aosta
    "05": "21",  # Veneto
}
PROVINCIA_AUTONOMA = {"BZ": "03", "TN": "18"}
# The regions' names by ISTAT code, as ISTAT writes them.
NOME_REGIONE = {
    "01": "Piemonte", "02": "Valle d'Aosta", "03": "Lombardia", "04": "Trentino-Alto Adige",
    "05": "Veneto", "06": "Friuli-Venezia Giulia", "07": "Liguria", "08": "Emilia-Romagna",
    "09": "Toscana", "10": "Umbria", "11": "Marche", "12": "Lazio", "13": "Abruzzo", "14": "Molise",
    "15": "Campania", "16": "Puglia", "17": "Basilicata", "18": "Calabria", "19": "Sicilia",
    "20": "Sardegna",
}

MAX_FASCE = 4


def cartella_dati(argv):
    if len(argv) > 1:
        return Path(argv[1])
    for c in (ROOT.parent / "shared" / "data", ROOT.parent.parent / "shared" / "data"):
        if (c / "anpr").is_dir():
            return c
    sys.exit("cartella dei dati pubblici non trovata: indicarla come argomento")


def campo_csv(valore):
    valore = str(valore)
    if any(c in valore for c in ';"\n\r'):
        return '"' + valore.replace('"', '""') + '"'
    return valore


def scrivi_tabella(nome, descrizione, colonne, righe):
    with open(OUT / (nome + ".csv"), "w", encoding="utf-8", newline="") as f:
        f.write("# UTF-8 - " + descrizione + " (vedi SOURCE)\n")
        f.write(";".join(colonne) + "\n")
        for r in righe:
            f.write(";".join(campo_csv(v) for v in r) + "\n")


def data_italiana(iso):
    a, m, g = iso.split("-")
    return g + "/" + m + "/" + a


def comuni(dati, scarti):
    with open(dati / "anpr" / "ANPR_archivio_comuni.csv", encoding="utf-8-sig", newline="") as f:
        anpr = list(csv.DictReader(f))
    with open(dati / "cap" / "comuni_cap_2020.csv", encoding="utf-8", newline="") as f:
        cap = {r["codice_catastale"]: r["cap"].split() for r in csv.DictReader(f, delimiter=";")}

    periodi = {}
    for r in anpr:
        periodi.setdefault(r["CODCATASTALE"], []).append(r)
    righe = []
    senza_cap = []
    for codice in sorted(periodi):
        # The latest period gives the name, province and region; a code without a current
        # period is a ceased municipality.
        ultimo = max(periodi[codice], key=lambda r: r["DATAISTITUZIONE"])
        attivo = any(r["STATO"] == "A" for r in periodi[codice])
        prov = ultimo["SIGLAPROVINCIA"]
        regione = PROVINCIA_AUTONOMA.get(prov) if ultimo["IDREGIONE"] == "04" else None
        regione = regione or REGIONE_DICHIARAZIONE.get(ultimo["IDREGIONE"])
        if regione is None:
            # Territories that are no longer Italian (region "EX", "00"): the row stays, no region.
            scarti.append(("tbgen_cfdati15", codice, "regione ISTAT " + ultimo["IDREGIONE"] +
                           " fuori dalla tabella delle regioni: cocre vuoto"))
        caps = cap.get(codice, [])
        if attivo and not caps:
            senza_cap.append((codice, ultimo["DENOMINAZIONE_IT"]))
        fine = "" if attivo else data_italiana(ultimo["DATACESSAZIONE"])
        # A municipality with several CAPs lists them all: a CAP of one of its zones typed alone
        # is a real one and names it.
        righe.append([codice, ultimo["DENOMINAZIONE_IT"], prov, caps[0] if caps else "", regione or "",
                      "X" if len(caps) > 1 else "", fine, " ".join(caps) if len(caps) > 1 else ""])
    for codice, nome in senza_cap:
        scarti.append(("tbgen_cfdati15", codice, nome + " istituito dopo il 1/1/2020: CAP non disponibile"))
    scrivi_tabella(
        "tbgen_cfdati15", "Comuni per codice catastale",
        ["key1:A:4", "comune:A:50", "prov:A:2", "cap:A:5", "cocre:A:2", "zonepostal:A:1", "datafineval:D",
         "capzone:M"],
        righe)
    return len(righe)


def province(dati):
    """The provinces in force (those of at least one municipality in force) and their region."""
    with open(dati / "anpr" / "ANPR_archivio_comuni.csv", encoding="utf-8-sig", newline="") as f:
        regioni = {r["SIGLAPROVINCIA"]: r["IDREGIONE"] for r in csv.DictReader(f) if r["STATO"] == "A"}
    righe = [[p, NOME_REGIONE[regioni[p]]] for p in sorted(regioni)]
    scrivi_tabella("tbgen_2009_prov2reg", "Province e regioni", ["key1:A:2", "regione:A:30"], righe)
    return len(righe)


RE_ALIQUOTA = re.compile(r"\d*(,\d+)?")
RE_NUMERO = re.compile(r"\d[\d.,]*")
# An exemption that applies to every taxpayer up to a threshold, in the forms the files use
# ("Esenzione per redditi imponibili fino a euro 10.000,00", "... soggetti con reddito complessivo
# IRPEF non superiore a 10.000 euro", "... fino a 10000 euro"), blanks folded. An exemption for a
# category of taxpayers (pensioners, employees, families with children) does not match: the
# table has no place for it.
RE_ESENZIONE_GENERALE = re.compile(
    r"esenzione per (?:(?:tutti i contribuenti|soggetti) (?:con|che abbiano) (?:un )?)?(?:redditi|reddito)"
    r"(?: (?:imponibil[ei]|complessiv[oi]|irpef|annu[oi]|ai fini irpef))*"
    r" (?:fino a|fino ad|non superiore a|non superiore ad) (?:euro )?(\d(?:[\d.,]*\d)?)(?: euro)?\.?",
    re.IGNORECASE)
# An amount in Italian notation: thousands grouped by "." or not grouped, at most two decimals
# after ",". A slip such as "12.000.00" or "10000.00" matches neither and is not read.
RE_IMPORTO_ITALIANO = re.compile(r"(\d{1,3}(?:\.\d{3})+|\d+)(?:,(\d{1,2}))?")


def aliquota(testo):
    """The rate as the program writes it ("0,8"), or None when it cannot be read."""
    testo = testo.strip()
    if not testo or not RE_ALIQUOTA.fullmatch(testo) or not re.search(r"\d", testo):
        return None
    intero, _, decimali = testo.partition(",")
    intero = str(int(intero or "0"))
    decimali = decimali.rstrip("0")
    return intero + ("," + decimali if decimali else "")


def importo_italiano(testo):
    """The amount as the tables write it ("10000", "7500,5"), or None when it cannot be read."""
    m = RE_IMPORTO_ITALIANO.fullmatch(testo)
    if not m:
        return None
    decimali = (m.group(2) or "").rstrip("0")
    return str(int(m.group(1).replace(".", ""))) + ("," + decimali if decimali else "")


def esenzione_dal_testo(testi):
    """The exempt income stated by the exemption texts of a row (None when none is read) and the
    texts that state an exemption the converter cannot read."""
    letti, non_letti = set(), []
    for testo in testi:
        m = RE_ESENZIONE_GENERALE.fullmatch(" ".join(testo.split()))
        importo = importo_italiano(m.group(1)) if m else None
        if importo is None:
            non_letti.append(testo)
        else:
            letti.add(importo)
    if len(letti) > 1:
        # Two thresholds for everyone contradict each other: neither is taken.
        return None, [t for t in testi if t not in non_letti] + non_letti
    return (letti.pop() if letti else None), non_letti


def fasce_lette(coppie):
    """The bands (rate, text) without the exemptions, and the reason why they cannot be read."""
    fasce = [(a, t) for a, t in coppie if not t.strip().lower().startswith("esenzion")]
    if not fasce:
        return fasce, "nessuna aliquota"
    if len(fasce) == 1:
        if fasce[0][1].strip().lower() != "aliquota unica":
            return fasce, "aliquota unica senza la dicitura \"Aliquota unica\""
        return fasce, None
    if any("comune" in t.lower() for _, t in fasce):
        return fasce, "aliquote distinte per territorio del comune"
    if len(fasce) > MAX_FASCE:
        return fasce, "più di %d scaglioni" % MAX_FASCE
    # The top band is the last one and has no upper limit: its text names one amount only.
    if len(RE_NUMERO.findall(fasce[-1][1])) != 1:
        return fasce, "l'ultimo scaglione non è quello più alto: \"" + fasce[-1][1].strip() + "\""
    return fasce, None


def righe_addizionali(dati, anno, tabella, scarti):
    """The published rows that can be read, each as (row, bands, rates, exempt income); every other
    row is listed under the table's name with its reason."""
    with open(dati / "mef" / ("Add_comunale_irpef%d.csv" % anno), encoding="utf-8-sig", newline="") as f:
        righe_mef = list(csv.DictReader(f, delimiter=";"))
    lette = []
    for r in righe_mef:
        codice = r["CODICE_CATASTALE"]
        coppie = []
        for i in range(1, 13):
            s = "" if i == 1 else "_%d" % i
            if r["ALIQUOTA" + s] or r["FASCIA" + s]:
                coppie.append((r["ALIQUOTA" + s], r["FASCIA" + s]))
        if any(a.strip() == "0*" for a, _ in coppie):
            scarti.append((tabella, codice, "aliquota \"0*\" (nessuna delibera pubblicata)"))
            continue
        fasce, motivo = fasce_lette(coppie)
        aliquote = [aliquota(a) for a, _ in fasce]
        if motivo is None and None in aliquote:
            motivo = "aliquota illeggibile: " + ", ".join(a for a, _ in fasce)
        if motivo:
            scarti.append((tabella, codice, motivo))
            continue
        esente = r["IMPORTO_ESENTE"].strip()
        if esente and not re.fullmatch(r"\d+(,\d+)?", esente):
            scarti.append((tabella, codice, "importo esente illeggibile: " + esente))
            continue
        if esente in ("", "0"):
            # The published column is empty where the municipality states its threshold in the text.
            testi = [t for _, t in coppie if t.strip().lower().startswith("esenzion")]
            letta, non_lette = esenzione_dal_testo(testi)
            for testo in non_lette:
                scarti.append((tabella, codice, "esenzione non letta: \"" + " ".join(testo.split()) + "\""))
            esente = letta or esente
        lette.append((r, fasce, aliquote, esente))
    return lette


def addizionali(lette, anno, tabella):
    righe = []
    for r, fasce, aliquote, esente in lette:
        riga = [r["CODICE_CATASTALE"], r["COMUNE"], r["PR"], aliquote[-1], r["DATA_PUBBLICAZIONE"], esente]
        if len(fasce) > 1:
            for a, (_, testo) in zip(aliquote, fasce):
                riga += [a, " ".join(testo.split())]
        riga += [""] * (6 + 2 * MAX_FASCE - len(riga))
        righe.append(riga)
    colonne = ["key1:A:4", "comune:A:50", "prov:A:2", "aliquota:$", "data_pubbl:D", "esenzione:N"]
    for i in range(1, MAX_FASCE + 1):
        colonne += ["aliquota_%d:$" % i, "fascia_%d:A:100" % i]
    scrivi_tabella(tabella, "Addizionale comunale IRPEF %d" % anno, colonne, righe)
    return len(righe)


# The upper bound written for the top band, which has none.
SENZA_LIMITE = 999999999


def limiti_fascia(testo):
    """The bounds (lower, upper) a band's text states: upper None for "oltre", lower None for "fino a"
    alone (the band starts where the one before ends); None when the text cannot be read."""
    t = " ".join(testo.split()).lower()
    importi = [importo_italiano(n.rstrip(".,")) for n in RE_NUMERO.findall(t)]
    if None in importi:
        return None
    valori = [float(i.replace(",", ".")) for i in importi]
    if len(valori) == 2 and valori[0] < valori[1]:
        return valori[0], valori[1]
    if ("oltre" in t or "superior" in t) and len(valori) == 1:
        return valori[0], None
    if "fino" in t and len(valori) == 1:
        # Up to an amount: from the band before it, or from 0 for the first.
        return None, valori[0]
    return None


def scaglioni(fasce):
    """The bounds of the bands in order, the top one open, and why they cannot be taken: a band
    whose lower bound is not the upper bound of the one before leaves a gap or overlaps it (a
    cent above it, or a euro above a bound in whole euros, "da 28.001", is the same bound: the
    incomes charged are whole euros), and a top band with an upper bound would charge nothing on
    the income above it."""
    limiti = []
    for i, (_, testo) in enumerate(fasce):
        letti = limiti_fascia(testo)
        if letti is None:
            return None, "scaglione illeggibile: \"" + " ".join(testo.split()) + "\""
        inferiore, superiore = letti
        if inferiore is None:
            inferiore = limiti[-1][1] if limiti and limiti[-1][1] is not None else 0.0
        if limiti:
            precedente = limiti[-1][1]
            scarto = round(inferiore - precedente, 2) if precedente is not None else -1
            if not (0 <= scarto <= 0.01 or (scarto == 1 and precedente == int(precedente))):
                return None, "scaglioni non contigui: \"" + " ".join(testo.split()) + "\""
            inferiore = precedente
        limiti.append((inferiore, superiore))
    if limiti[-1][1] is not None:
        return None, "ultimo scaglione con un limite superiore"
    return limiti, None


def importo_tabella(valore):
    return ("%.2f" % valore).rstrip("0").rstrip(".").replace(".", ",")


def addizionali_per_anno(lette_per_anno, scarti):
    """The rates of the return's surcharge (one row per municipality and year) and their brackets."""
    tabella, tabella_scaglioni = "tbgen_2025_addiz2024", "tbgen_2025_addiz2024_sca"
    righe, righe_scaglioni = [], []
    for anno, lette in lette_per_anno:
        for r, fasce, aliquote, esente in lette:
            codice = r["CODICE_CATASTALE"]
            limiti = None
            if len(fasce) > 1:
                limiti, motivo = scaglioni(fasce)
                if motivo:
                    scarti.append((tabella, codice, str(anno) + ": " + motivo))
                    continue
            esenzione = esente not in ("", "0")
            righe.append([codice, str(anno), r["DATA_PUBBLICAZIONE"], "1" if limiti else "0", aliquote[-1],
                          "1" if esenzione else "", esente if esenzione else "", "", "0"])
            for n, ((inferiore, superiore), a) in enumerate(zip(limiti or [], aliquote), start=1):
                righe_scaglioni.append([codice, str(anno), str(n), importo_tabella(inferiore),
                                        importo_tabella(SENZA_LIMITE if superiore is None else superiore), a])
    scrivi_tabella(tabella, "Addizionale comunale IRPEF per codice catastale e anno",
                   ["key1:A:4", "key2:A:4", "data_pubbl:D", "flagmultialiquota:S", "aliquota:$",
                    "codesenzione:A:4", "limiteesenzione:N", "limiteterreni:N", "flagprimacasa:S"], righe)
    scrivi_tabella(tabella_scaglioni, "Scaglioni dell'addizionale comunale IRPEF",
                   ["key1:A:4", "anno:A:4", "key2:S", "importomin:N", "importomax:N", "aliquota:$"],
                   righe_scaglioni)
    return len(righe), len(righe_scaglioni)


def paesi(scarti):
    """Foreign states by cadastral code ("Z..."), from the extract of a Debian package kept beside
    this script (its first lines say where it comes from)."""
    nomi = {}
    with open(ROOT / "scripts" / "fonti" / "stati-esteri-codfis.csv", encoding="ascii", newline="") as f:
        for riga in f:
            riga = riga.rstrip("\r\n")
            if not riga or riga.startswith("#"):
                continue
            codice, _, nome = riga.partition(";")
            nomi.setdefault(codice, []).append(nome)
    righe = []
    for codice in sorted(nomi):
        # A state known under several names keeps the shortest (then the first in order); the
        # others are listed.
        scelto = min(nomi[codice], key=lambda n: (len(n), n))
        for altro in sorted(n for n in nomi[codice] if n != scelto):
            scarti.append(("tbgen_paesi", codice, "nome alternativo non usato: \"" + altro + "\""))
        righe.append([codice, scelto])
    scrivi_tabella("tbgen_paesi", "Stati esteri per codice catastale", ["key1:A:4", "descr:A:60"], righe)
    return len(righe)


def main():
    dati = cartella_dati(sys.argv)
    OUT.mkdir(parents=True, exist_ok=True)
    scarti = []
    conteggi = {"tbgen_cfdati15": comuni(dati, scarti)}
    saldo = righe_addizionali(dati, 2024, "tbgen_2014_addizionali2013", scarti)
    acconto = righe_addizionali(dati, 2025, "tbgen_2014_addizionali2014", scarti)
    conteggi.update({
        "tbgen_2014_addizionali2013": addizionali(saldo, 2024, "tbgen_2014_addizionali2013"),
        "tbgen_2014_addizionali2014": addizionali(acconto, 2025, "tbgen_2014_addizionali2014"),
    })
    conteggi["tbgen_2025_addiz2024"], conteggi["tbgen_2025_addiz2024_sca"] = addizionali_per_anno(
        [(2024, saldo), (2025, acconto)], scarti)
    conteggi["tbgen_paesi"] = paesi(scarti)
    conteggi["tbgen_2009_prov2reg"] = province(dati)
    # No public data set for these offline: shipped empty (SOURCE says so).
    scrivi_tabella("tbgen_2007_atecofin", "Codici attività ATECO 2007", ["key1:A:6", "descr:A:250"], [])
    scrivi_tabella("tbgen_ateco2025", "Codici attività ATECO 2025", ["key1:A:6", "descr:A:250"], [])
    scrivi_tabella("tbgen_2005_cct", "Tribunali e camere di commercio", ["key1:A:5", "descr:A:100"], [])
    scrivi_tabella("tbgen_2025_isa", "Codici attività soggetti agli ISA 2024", ["key1:A:6", "descr:A:250"], [])

    with open(OUT / "SCARTI.txt", "w", encoding="utf-8", newline="\n") as f:
        f.write("Righe dei dati pubblici non convertite o convertite in parte (tabella, codice catastale,\n")
        f.write("motivo).\n")
        f.write("Generato da scripts/tabelle-generali.py: non modificare a mano.\n\n")
        for t, c, m in scarti:
            f.write("%s;%s;%s\n" % (t, c, m))
    for t, n in conteggi.items():
        print("%s: %d righe" % (t, n))
    print("scarti: %d (model/tables/SCARTI.txt)" % len(scarti))


if __name__ == "__main__":
    main()
