#!/usr/bin/python3
# Writes beside this script, to test the workbook reader: porting.xls, a legacy (BIFF8) workbook
# of two sheets with texts, numbers, dates and an empty cell; griglia.xls, one sheet of 500 rows of
# up to 10 cells, its texts all different, one row empty and the last column every seventh row
# only. Needs Debian's python3-xlwt.
import datetime
import os

import xlwt

libro = xlwt.Workbook(encoding="utf-8")
data = xlwt.easyxf(num_format_str="DD/MM/YYYY")

anagrafica = libro.add_sheet("Anagrafica")
anagrafica.write(0, 0, "Codice fiscale")
anagrafica.write(0, 1, "Cognome")
anagrafica.write(0, 2, "Importo")
anagrafica.write(0, 3, "Nascita")
anagrafica.write(1, 0, "RSSMRA45C12F205C")
anagrafica.write(1, 1, "  Rossì  ")
anagrafica.write(1, 2, 12.5)
anagrafica.write(1, 3, datetime.date(2024, 3, 15), data)
anagrafica.write(2, 0, "VRDNNA70A41H501X")
# B3 stays empty.
anagrafica.write(2, 2, 1500)
anagrafica.write(2, 3, "15/3/2024")

importi = libro.add_sheet("Importi 2024")
importi.write(0, 0, "00123")
importi.write(4, 2, -0.25)

cartella = os.path.dirname(os.path.abspath(__file__))
libro.save(os.path.join(cartella, "porting.xls"))

griglia = xlwt.Workbook(encoding="utf-8")
foglio = griglia.add_sheet("Griglia")
for r in range(500):
    if r == 100:
        continue
    for c in range(10 if r % 7 == 0 else 9):
        foglio.write(r, c, "t%d-%d" % (r, c) if c % 2 == 0 else r + c / 10)
griglia.save(os.path.join(cartella, "griglia.xls"))
