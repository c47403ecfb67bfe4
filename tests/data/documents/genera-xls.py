#!/usr/bin/python3
# Writes porting.xls beside this script: a legacy (BIFF8) workbook of two sheets with texts,
# numbers, dates and an empty cell, to test the workbook reader. Needs Debian's python3-xlwt.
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

libro.save(os.path.join(os.path.dirname(os.path.abspath(__file__)), "porting.xls"))
