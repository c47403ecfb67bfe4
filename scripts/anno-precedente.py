#!/usr/bin/env python3
"""Writes last year's layout and the transfer maps of the year-to-year take-over.

The program has no earlier edition: last year's layout, which the porting workbooks follow too, is
this year's with the tables named zov_2024_*:

- model/ZOV-2024.INF and one model/zov-2024-<x>.res per zov-2025-<x>.res of model/ZOV-2025.INF
  (no mask file; RX, IdRes 36, is one row per return: key1, rx001005, rx002005, rx003005, then the
  rest in this year's order);
- model/trasco/<map>.TRC, the maps of the take-over (one "old>new" line per column of last year's
  table found by name in this year's, "old>" when the position is the same), less the columns of
  model/trasco/esclusioni.tsv (map, column, reason): those the new year must not inherit, and those
  that the carry-over of last year's advances and credits fills.

Text files in Windows-1252 with CR LF, as the model's definition files. With --verifica nothing is
written: exit 1 when a file is not current.

    python3 scripts/anno-precedente.py [--verifica]
"""
import os
import re
import sys

RADICE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "model")
TRASCO = os.path.join(RADICE, "trasco")
ANNO, PRECEDENTE = "2025", "2024"
IDRES_RX = 36
RX_IN_TESTA = ["rx001005", "rx002005", "rx003005"]
# The maps of the take-over: IdRes of both indexes, map name.
MAPPE = [
    (3, "ZOV-2025-FRD.TRC"), (4, "ZOV-2025-PERDITE.TRC"), (9, "ZOV-2025-CM.TRC"), (14, "ZOV-2025-RE.TRC"),
    (17, "ZOV-2025-RV.TRC"), (19, "ZOV-2025-RN.TRC"), (25, "ZOV-2025-Rh1.TRC"), (27, "ZOV-2025-RF.TRC"),
    (28, "ZOV-2025-DEB.TRC"), (32, "ZOV-2025-RG.TRC"), (33, "ZOV-2025-RR2.TRC"), (34, "ZOV-2025-RS.TRC"),
    (37, "ZOV-2025-RR1.TRC"), (92, "RW-2025.TRC"), (95, "qac-2025-anag.TRC"), (96, "qac-2025-ac.TRC"),
]


def leggi(percorso):
    with open(percorso, encoding="cp1252", newline="") as f:
        return f.read()


def righe(testo):
    return testo.replace("\r\n", "\n").replace("\r", "\n").split("\n")


def testo_windows(linee):
    return "\r\n".join(linee) + "\r\n"


def indice():
    """IdRes -> definition file of this year's index, in the index's order."""
    r, idres = [], None
    for riga in righe(leggi(os.path.join(RADICE, "ZOV-2025.INF"))):
        m = re.match(r"^\[(\d+)\]", riga.strip())
        if m:
            idres = int(m.group(1))
        elif idres is not None and riga.lower().startswith("fileres="):
            r.append((idres, riga.split("=", 1)[1].strip()))
    return r


def sezioni(testo):
    """The definition's sections in file order: (name, lines without the blank ones)."""
    r, nome, corpo = [], None, []
    for riga in righe(testo):
        m = re.match(r"^\[([^\]]+)\]\s*$", riga)
        if m:
            if nome is not None:
                r.append((nome, corpo))
            nome, corpo = m.group(1), []
        elif riga.strip() and nome is not None:
            corpo.append(riga)
    if nome is not None:
        r.append((nome, corpo))
    return r


def colonne(sez):
    """Column names in stored order (by Posizione)."""
    campi = []
    for nome, corpo in sez:
        if nome.lower() == "globale":
            continue
        pos = [int(c.split("=", 1)[1]) for c in corpo if c.lower().startswith("posizione=")]
        if pos:
            campi.append((pos[0], nome.lower()))
    return [n for _, n in sorted(campi)]


def res_precedente(idres, testo):
    """Last year's definition of this year's text."""
    sez = sezioni(testo)
    globale = [s for s in sez if s[0].lower() == "globale"]
    campi = [s for s in sez if s[0].lower() != "globale"]
    if idres == IDRES_RX:
        per_nome = {n.lower(): (n, c) for n, c in campi}
        ordine = ["key1"] + RX_IN_TESTA + [n.lower() for n, _ in
                                           sorted(campi, key=lambda s: posizione(s[1]))
                                           if n.lower() not in ["key1", "key2"] + RX_IN_TESTA]
        campi = [per_nome[n] for n in ordine]
    else:
        campi = sorted(campi, key=lambda s: posizione(s[1]))
    linee = []
    for nome, corpo in globale:
        linee.append("[" + nome + "]")
        for c in corpo:
            chiave = c.split("=", 1)[0].strip().lower()
            if chiave == "filemsk":
                continue
            if chiave == "filedbf":
                c = c.replace("_" + ANNO + "_", "_" + PRECEDENTE + "_")
            linee.append(c)
        linee.append("")
    for i, (nome, corpo) in enumerate(campi, start=1):
        linee.append("[" + nome + "]")
        for c in corpo:
            linee.append("Posizione=%d" % i if c.lower().startswith("posizione=") else c)
        linee.append("")
    return testo_windows(linee[:-1])


def posizione(corpo):
    for c in corpo:
        if c.lower().startswith("posizione="):
            return int(c.split("=", 1)[1])
    return 0


def esclusioni():
    r = {}
    for n, riga in enumerate(righe(leggi(os.path.join(TRASCO, "esclusioni.tsv"))), start=1):
        if not riga.strip() or riga.startswith("#"):
            continue
        parti = riga.split("\t")
        if len(parti) != 3 or not parti[2].strip():
            sys.exit("esclusioni.tsv riga %d: attese tre colonne (mappa, colonna, motivo)" % n)
        r.setdefault(parti[0], set()).add(parti[1].lower())
    return r


def mappa(vecchie, nuove, escluse):
    linee = []
    for i, nome in enumerate(vecchie, start=1):
        if nome in escluse or nome not in nuove:
            continue
        j = nuove.index(nome) + 1
        linee.append("%d>" % i if i == j else "%d>%d" % (i, j))
    return testo_windows(linee)


def file_attesi():
    attesi = {}
    defs = dict(indice())
    inf = []
    for idres, res in indice():
        if not res.lower().startswith("zov-" + ANNO + "-"):
            continue
        nome = "zov-" + PRECEDENTE + res[len("zov-" + ANNO):]
        attesi[os.path.join(RADICE, nome)] = res_precedente(idres, leggi(os.path.join(RADICE, res)))
        inf += ["[%d]" % idres, "FileRes=" + nome, ""]
    attesi[os.path.join(RADICE, "ZOV-" + PRECEDENTE + ".INF")] = testo_windows(inf[:-1])
    escl = esclusioni()
    for nome_mappa in escl:
        if nome_mappa not in [m for _, m in MAPPE]:
            sys.exit("esclusioni.tsv: mappa sconosciuta " + nome_mappa)
    for idres, nome_mappa in MAPPE:
        res = defs[idres]
        vecchio = "zov-" + PRECEDENTE + res[len("zov-" + ANNO):]
        vecchie = colonne(sezioni(attesi[os.path.join(RADICE, vecchio)]))
        nuove = colonne(sezioni(leggi(os.path.join(RADICE, res))))
        for c in escl.get(nome_mappa, ()):
            if c not in nuove:
                sys.exit("esclusioni.tsv: colonna %s assente in %s" % (c, res))
        attesi[os.path.join(TRASCO, nome_mappa)] = mappa(vecchie, nuove, escl.get(nome_mappa, set()))
    return attesi


def main():
    verifica = "--verifica" in sys.argv[1:]
    vecchi = []
    for percorso, testo in sorted(file_attesi().items()):
        attuale = leggi(percorso) if os.path.exists(percorso) else None
        if attuale == testo:
            continue
        if verifica:
            vecchi.append(os.path.relpath(percorso, os.path.join(RADICE, "..")))
            continue
        with open(percorso, "w", encoding="cp1252", newline="") as f:
            f.write(testo)
    if vecchi:
        print("Non aggiornati (python3 scripts/anno-precedente.py): " + ", ".join(vecchi))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
