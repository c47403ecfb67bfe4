#!/usr/bin/env python3
"""Writes the telematic supply's field maps and the model print's item fields from
model/telematico/mappe.tsv:

- model/ZOV-2025-<map>.DEF: one line per field, "code|column|format|f4|f5|f6|", the column
  numbered in the order of the section table's definition (a reordered definition regenerates);
- in the page layouts model/<page>.DPD and model/pdf/<page>.layout, between the marker lines, one
  section and one field per code (field named by the code: kind 0 amounts, 5 dates, 4 boxes,
  1 texts): the maps' codes, then those of the element writers that the file's page part lists
  ("@page", code, format, caption; a line range in brackets, RA[001-022]005, stands for each line).
  The fields go on a grid, caption above field; a page whose fields do not fit one A4 sheet goes on
  in further sheets, model/<page>-2.DPD with model/pdf/<base>-2.layout and so on, each filled and
  dropped on its own by the model print; model/pdf/fogli.txt lists the sheets of every page.

Refuses (exit 1) a code twice in a map, a code outside [A-Z]{2}[0-9]{3}[0-9A-Z]{3}, a column the
definition does not have, an unknown format, a format that does not fit the
column's type (formato_del_tipo). With --verifica nothing is written: exit 1 when a file is not current.

    python3 scripts/mappe-telematico.py [--verifica]
"""
import os
import re
import sys

RADICE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "model")
FORMATI = {"O", "FZ", "NU", "NP", "VP", "VN", "NV", "D4", "D6", "D", "DT", "CB", "$", "PC", "Q", "QU",
           "P", "L", "C", "UG", "N1", "N2", "N3", "N5", "N6", "N10", "N11", "N4", "N", "DA", "AN", "CF", ""}
INTERI = {"NU", "NP", "O", "FZ"}
ALIQUOTE = {"$", "PC", "VP", "VN", "NV", "QU"}
CODICE = re.compile(r"^[A-Z]{2}[0-9]{3}[0-9A-Z]{3}$")
# The page of the model print that shows each map's items: its layout (.DPD) and its base page
# (pdf/<base>.layout), as the model print pairs them.
PAGINE = {
    "ZOV-2025-fa": ("ZOV-2025-ra", "zov-2025-ra-fmc"), "ZOV-2025-rp": ("ZOV-2025-RP-LC", "ZOV-2025-rp-lc"),
    "ZOV-2025-rN": ("ZOV-2025-RN", "ZOV-2025-RN"), "ZOV-2025-rN-debiti": ("ZOV-2025-RN", "ZOV-2025-RN"),
    "ZOV-2025-rN-acconti": ("ZOV-2025-RN", "ZOV-2025-RN"), "ZOV-2025-RV": ("ZOV-2025-RV", "ZOV-2025-RV"),
    "ZOV-2025-rc": ("zov-2025-rc-cr", "zov-2025-rc-cr"), "ZOV-2025-CR": ("zov-2025-rc-cr", "zov-2025-rc-cr"),
    "ZOV-2025-re": ("ZOV-2025-RE", "ZOV-2025-re"), "ZOV-2025-RH3": ("ZOV-2025-RH", "ZOV-2025-RH"),
    "ZOV-2025-rL": ("ZOV-2025-RL", "ZOV-2025-rL"), "ZOV-2025-rT": ("ZOV-2025-RT", "ZOV-2025-rT"),
    "ZOV-2025-rf": ("ZOV-2025-RF", "ZOV-2025-rF"), "ZOV-2025-rg": ("ZOV-2025-RG", "ZOV-2025-rG"),
    "ZOV-2025-rd": ("ZOV-2025-RD", "ZOV-2025-rD"), "ZOV-2025-rq": ("ZOV-2025-RQ", "ZOV-2025-rQ"),
    "ZOV-2025-rm": ("ZOV-2025-RM", "ZOV-2025-rM"), "ZOV-2025-rs": ("ZOV-2025-RS", "ZOV-2025-rS"),
    "ZOV-2025-rX": ("zov-2025-rx", "zov-2025-rx"), "ZOV-2025-rr2": ("ZOV-2025-RR", "ZOV-2025-rR"),
    "ZOV-2025-rr3": ("ZOV-2025-RR", "ZOV-2025-rR"), "ZOV-2025-lm": ("ZOV-2025-LM", "ZOV-2025-LM"),
    "ZOV-2025-nr": ("ZOV-2025-NR", "ZOV-2025-NR"), "ZOV-2025-tr": ("ZOV-2025-TR", "ZOV-2025-tr"),
    "ZOV-2025-ce": ("ZOV-2025-CE", "ZOV-2025-CE"), "ZOV-2025-fc": ("ZOV-2025-FC", "ZOV-2025-FC"),
    "ZOV-2025-RW": ("ZOV-2025-RW", "ZOV-2025-RW"), "ZOV-2025-cp": ("ZOV-2025-CP", "ZOV-2025-CP"),
    "ZOV-2025-ru": ("ZOV-2025-RU", "ZOV-2025-RU"), "iva-2025-U-VO": ("IVA-2025-U-vo", "IVA-2025-vo"),
}
# The pages of the element writers' items, by their base page.
PAGINE_SCRITTORI = {
    "zov-2025-ra-fmc": ("ZOV-2025-ra", "zov-2025-ra-fmc"), "zov-2025-rb": ("ZOV-2025-rb", "zov-2025-rb"),
    "ZOV-2025-rp-lc": ("ZOV-2025-RP-LC", "ZOV-2025-rp-lc"),
    "ZOV-2025-ac": ("ZOV-2025-ac", "ZOV-2025-ac"), "ZOV-2025-rR": ("ZOV-2025-RR", "ZOV-2025-rR"),
    "ZOV-2025-RH": ("ZOV-2025-RH", "ZOV-2025-RH"), "ZOV-2025-rL": ("ZOV-2025-RL", "ZOV-2025-rL"),
    "ZOV-2025-rM": ("ZOV-2025-RM", "ZOV-2025-rM"), "zov-2025-rc-cr": ("zov-2025-rc-cr", "zov-2025-rc-cr"),
    "ZOV-2025-rS": ("ZOV-2025-RS", "ZOV-2025-rS"), "ZOV-2025-RU": ("ZOV-2025-RU", "ZOV-2025-RU"),
    "ZOV-2025-RW": ("ZOV-2025-RW", "ZOV-2025-RW"), "ZOV-2025-NR": ("ZOV-2025-NR", "ZOV-2025-NR"),
    "ZOV-2025-DI": ("ZOV-2025-DI", "ZOV-2025-DI"),
}
INTERVALLO = re.compile(r"^([A-Z]{2})\[([0-9]{3})-([0-9]{3})\]([0-9A-Z]{3})$")
INIZIO = "; --- voci generate da scripts/mappe-telematico.py: non modificare a mano ---"
FINE = "; --- fine delle voci generate ---"


def leggi(percorso):
    with open(percorso, encoding="cp1252", newline="") as f:
        return f.read()


def indice():
    """IdRes -> definition file, from the model's index."""
    r, idres = {}, None
    for riga in leggi(os.path.join(RADICE, "ZOV-2025.INF")).splitlines():
        m = re.match(r"^\[(\d+)\]", riga.strip())
        if m:
            idres = int(m.group(1))
        elif idres is not None and riga.lower().startswith("fileres="):
            r[idres] = riga.split("=", 1)[1].strip()
    return r


def colonne(file_res):
    """The table's columns in its order: name -> (number, TipoCampo, TipoInput, Descrizione)."""
    sezioni, corrente = [], None
    for riga in leggi(os.path.join(RADICE, file_res)).splitlines():
        riga = riga.strip()
        m = re.match(r"^\[(.+)\]$", riga)
        if m:
            corrente = {"nome": m.group(1).lower()}
            if corrente["nome"] != "globale":
                sezioni.append(corrente)
        elif corrente is not None and "=" in riga:
            k, v = riga.split("=", 1)
            corrente[k.strip()] = v.strip()
    sezioni.sort(key=lambda s: int(s.get("Posizione", "0")))
    return {s["nome"]: (n + 1, s.get("TipoCampo", ""), s.get("TipoInput", ""), s.get("Descrizione", ""))
            for n, s in enumerate(sezioni)}


def formato_del_tipo(formato, tipo, input_):
    """Whether the format writes the column as the form carries it: an amount (in whole units, or
    kept in cents for the computations and written rounded) and an integer as a whole number, a
    rate or a percentage with its decimals right-aligned, a box, a date, a text as it is."""
    if tipo == "$" or (tipo == "N" and input_ in ("6", "16")):
        return formato in ALIQUOTE
    if tipo == "N":
        return input_ in ("2", "3", "4", "5", "24", "25", "") and formato in INTERI
    if tipo == "S":
        return formato in INTERI | {"N", "N1", "N2", "N3", "N4", "N5", "N6", "N10", "N11"}
    if tipo == "D":
        return formato in ("D", "DT", "D4", "D6")
    if input_ == "12":
        return formato in ("CB", "UG")
    return formato not in INTERI | ALIQUOTE


def tipo_campo(formato):
    if formato in ("D", "DT", "D4", "D6"):
        return 5
    if formato in ("CB", "UG", "C"):
        return 4
    if formato in ("AN", "CF", "", "P", "L", "Q"):
        return 1
    return 0


def codici(codice):
    """The codes a code of the page part stands for."""
    m = INTERVALLO.match(codice)
    if not m:
        return [codice]
    return ["%s%03d%s" % (m.group(1), n, m.group(4)) for n in range(int(m.group(2)), int(m.group(3)) + 1)]


def voce_pagina(campi, dove, errori, pagine):
    pagina, codice, formato, didascalia = (campi + [""] * 4)[:4]
    pagina = pagina[1:]
    if pagina not in PAGINE_SCRITTORI:
        errori.append("%s: pagina sconosciuta %r" % (dove, pagina))
        return
    if formato not in FORMATI:
        errori.append("%s: formato sconosciuto %r" % (dove, formato))
    for c in codici(codice):
        if not CODICE.match(c):
            errori.append("%s: codice non valido %r" % (dove, c))
        pagine.setdefault(PAGINE_SCRITTORI[pagina], []).append((c, 0, formato, "", "", "", didascalia))


def carica():
    errori, mappe, scrittori = [], {}, {}
    inf = indice()
    for n, riga in enumerate(leggi(os.path.join(RADICE, "telematico", "mappe.tsv")).splitlines(), 1):
        if not riga.strip() or riga.startswith("#"):
            continue
        if riga.startswith("@"):
            voce_pagina(riga.split("\t"), "mappe.tsv riga %d" % n, errori, scrittori)
            continue
        campi = (riga.split("\t") + [""] * 8)[:8]
        mappa, codice, idres, colonna, formato, c4, c5, c6 = campi
        dove = "mappe.tsv riga %d" % n
        if not CODICE.match(codice):
            errori.append("%s: codice non valido %r" % (dove, codice))
        if formato not in FORMATI:
            errori.append("%s: formato sconosciuto %r" % (dove, formato))
        res = inf.get(int(idres)) if idres.isdigit() else None
        if mappa not in PAGINE:
            errori.append("%s: mappa sconosciuta %r" % (dove, mappa))
            continue
        if not res:
            errori.append("%s: IdRes %r non nell'indice del modello" % (dove, idres))
            continue
        col = colonne(res).get(colonna.lower())
        if not col:
            errori.append("%s: colonna %r assente in %s" % (dove, colonna, res))
            continue
        if not formato_del_tipo(formato, col[1], col[2]):
            errori.append("%s: formato %r su %s (TipoCampo %s, TipoInput %s)" % (dove, formato, colonna, col[1], col[2]))
        voci = mappe.setdefault(mappa, [])
        if any(v[0] == codice for v in voci):
            errori.append("%s: codice %s due volte in %s" % (dove, codice, mappa))
        voci.append((codice, col[0], formato, c4, c5, c6, col[3]))
    return mappe, scrittori, errori


def testo_def(voci):
    return "".join("%s|%d|%s|%s|%s|%s|\r\n" % v[:6] for v in voci)


def sezioni_dpd(voci):
    r = []
    for v in voci:
        r += ["[%s]" % v[0], "Tipo Record=0", "Pos Tipo=C", "Tipo Campo=%d" % tipo_campo(v[2]),
              "Nome Campo PDF=%s" % v[0], ""]
    return r


# The item fields' grid on the model print's pages: cells of CELLA points from the left margin, a
# field RIGHE rows down from PRIMA, its caption above it. A field takes as many cells as its caption
# needs; a line of the form goes on the row begun when it fits there whole, else it starts a row of
# its own, and a line that does not fit the sheet's rows left goes to the next sheet of the page.
SINISTRA, CELLE, CELLA, STACCO = 40, 4, 130, 8
PRIMA, PASSO, ALTEZZA, RIGHE = 100, 22, 12, 32
# Advance widths of the captions' font (6 points) in thousandths of the size, a little over the
# widest face a desktop gives for Helvetica; what is not listed counts as the widest letter. The
# pages are drawn in DejaVu Sans, whose "e" and a few marks (".,:;|!") are a little wider, "!" by a
# tenth of the size: the gap between cells (STACCO) takes that up, and the build refuses a caption
# wider than its column.
LARGHEZZE = {}
for lettere, larghezza in (("il.,:;'|!", 300), ("fjtI ", 400), ("r()[]/-", 420), ("sz\"", 540),
                           ("cekvxy", 610), ("abdghnopqu0123456789", 650), ("FLTJ", 620),
                           ("ABEKPRSVXYZ", 700), ("CDGHNOQU", 790), ("w%", 960), ("mMW", 1000)):
    for c in lettere:
        LARGHEZZE[c] = larghezza


def didascalia(v):
    """The field's caption: its description, led by the form's line when it does not name it."""
    testo = (v[6] or v[0]).replace(";", ",")
    if re.match(r"^[A-Z]{2}[0-9]", testo):
        return testo
    return "%s%d - %s" % (v[0][:2], int(v[0][2:5]), testo)


def celle(testo):
    larghezza = sum(LARGHEZZE.get(c, 1000) for c in testo) * 6 / 1000.0
    return min(CELLE, max(1, -(-int(larghezza + STACCO) // CELLA)))


def disponi(voci):
    """Each line's fields placed from cell 0 of a row: (code, caption, row, cell, cells) and rows used."""
    posti, riga, cella = [], 0, 0
    for v in voci:
        testo = didascalia(v)
        n = celle(testo)
        if cella + n > CELLE:
            riga, cella = riga + 1, 0
        posti.append((v[0], testo, riga, cella, n))
        cella += n
    return posti, riga + 1


def fogli_layout(voci):
    """The fields in sheets: each sheet a list of layout lines."""
    righi = []
    for v in voci:
        if not righi or righi[-1][0] != v[0][:5]:
            righi.append((v[0][:5], []))
        righi[-1][1].append(v)
    fogli, riga, cella = [[]], 0, 0
    for _, campi in righi:
        posti, righe = disponi(campi)
        if righe == 1 and cella + sum(p[4] for p in posti) <= CELLE:
            inizio, scarto = riga, cella
        else:
            inizio, scarto = riga + (1 if cella else 0), 0
        if inizio + righe > RIGHE and (inizio > 0 or fogli[-1]):
            fogli.append([])
            inizio, scarto = 0, 0
        for codice, testo, r, c, n in posti:
            sinistra = SINISTRA + (scarto + c) * CELLA
            alto = PRIMA + (inizio + r) * PASSO
            fogli[-1].append("%s=%d;%d;%d;%d;%s" % (codice, sinistra, alto, n * CELLA - STACCO, ALTEZZA, testo))
        riga = inizio + righe - 1
        cella = (scarto + posti[-1][3] + posti[-1][4]) if righe == 1 else (posti[-1][3] + posti[-1][4])
        if cella >= CELLE:
            riga, cella = riga + 1, 0
    return fogli


def nome_foglio(nome, n):
    return nome if n == 1 else "%s-%d" % (nome, n)


INTESTAZIONE_DPD = ["[CF]", "Tipo Record=2", "Tipo Campo=1", "Nome Campo PDF=CF", "Test=S", "",
                    "[NMOD]", "Tipo Record=2", "Tipo Campo=1", "Nome Campo PDF=NMOD", "Test=S"]
INTESTAZIONE_LAYOUT = ["CF=40;60;160;14;Codice fiscale", "NMOD=480;60;40;14;Mod. N."]


def foglio_seguente(base, titolo, n, dpd, layout):
    """The whole files of sheet n (from 2) of a page: its layout (.DPD) and its base page."""
    nota = "; (Windows-1252 text.) Sheet %d of the page %s of the model print, written by scripts/mappe-telematico.py."
    testo_dpd = "\r\n".join([nota % (n, base), "; The tax code and module number never make a sheet count as filled."] +
                             INTESTAZIONE_DPD + [INIZIO] + dpd + [FINE]) + "\r\n"
    testo_layout = "\r\n".join([nota % (n, base), "[%s (segue)]" % titolo] + INTESTAZIONE_LAYOUT +
                                [INIZIO] + layout + [FINE]) + "\r\n"
    return testo_dpd, testo_layout


def sostituisci(testo, nuove):
    a_capo = "\r\n" if "\r\n" in testo else "\n"
    righe = testo.split(a_capo)
    if righe and righe[-1] == "":
        righe.pop()
    if INIZIO in righe:
        i = righe.index(INIZIO)
        j = righe.index(FINE, i)
        righe[i:j + 1] = []
    righe += [INIZIO] + nuove + [FINE] if nuove else []
    return a_capo.join(righe) + a_capo


def main():
    verifica = "--verifica" in sys.argv[1:]
    mappe, scrittori, errori = carica()
    if errori:
        print("\n".join(errori), file=sys.stderr)
        return 1
    attesi = {}
    for mappa, voci in mappe.items():
        attesi[os.path.join(RADICE, mappa + ".DEF")] = testo_def(voci)
    pagine = {}
    for mappa, voci in mappe.items():
        pagine.setdefault(PAGINE[mappa], []).extend(voci)
    for pagina, voci in scrittori.items():
        pagine.setdefault(pagina, []).extend(sorted(voci))
    for (pagina, base), voci in sorted(pagine.items()):
        visti = set()
        for v in voci:
            if v[0] in visti:
                errori.append("%s: codice %s due volte nella pagina" % (base, v[0]))
            visti.add(v[0])
    if errori:
        print("\n".join(errori), file=sys.stderr)
        return 1
    fogli_pagine, righe_fogli = {}, []
    for (pagina, base), voci in sorted(pagine.items()):
        dpd = os.path.join(RADICE, pagina + ".DPD")
        layout = os.path.join(RADICE, "pdf", base + ".layout")
        fogli = fogli_layout(voci)
        fogli_pagine[base] = len(fogli)
        righe_fogli.append("%s\t%s\t%d\n" % (pagina, base, len(fogli)))
        codici_foglio = [[riga.split("=", 1)[0] for riga in f] for f in fogli]
        voce = {v[0]: v for v in voci}
        attesi[dpd] = sostituisci(leggi(dpd), sezioni_dpd([voce[c] for c in codici_foglio[0]]))
        attuale = leggi(layout)
        attesi[layout] = sostituisci(attuale, fogli[0])
        titolo = re.search(r"^\[(.+)\]", attuale, re.M).group(1)
        for n in range(2, len(fogli) + 1):
            testo_dpd, testo_layout = foglio_seguente(base, titolo, n,
                                                      sezioni_dpd([voce[c] for c in codici_foglio[n - 1]]),
                                                      fogli[n - 1])
            attesi[os.path.join(RADICE, nome_foglio(pagina, n) + ".DPD")] = testo_dpd
            attesi[os.path.join(RADICE, "pdf", nome_foglio(base, n) + ".layout")] = testo_layout
    # The sheets a page no longer has.
    superflui = [os.path.join(RADICE, d, nome_foglio(nome, n) + est)
                 for (pagina, base) in pagine for d, nome, est in (("", pagina, ".DPD"), ("pdf", base, ".layout"))
                 for n in range(fogli_pagine[base] + 1, 100)]
    superflui = [f for f in superflui if os.path.exists(f)]
    attesi[os.path.join(RADICE, "pdf", "fogli.txt")] = (
        "# The sheets of the model print's pages (layout, base page, sheets), written by scripts/mappe-telematico.py.\n"
        + "".join(righe_fogli))
    diversi = []
    for percorso, testo in sorted(attesi.items()):
        attuale = leggi(percorso) if os.path.exists(percorso) else None
        if attuale == testo:
            continue
        diversi.append(os.path.relpath(percorso, os.path.join(RADICE, "..")))
        if not verifica:
            with open(percorso, "w", encoding="cp1252", newline="") as f:
                f.write(testo)
    for percorso in superflui:
        diversi.append(os.path.relpath(percorso, os.path.join(RADICE, "..")))
        if not verifica:
            os.remove(percorso)
    if verifica and diversi:
        print("Non aggiornati (python3 scripts/mappe-telematico.py):\n  " + "\n  ".join(diversi), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
