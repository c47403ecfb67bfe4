/*
 * Puts the imports' functions into three tables of callables that other layers call through: the
 * menu commands by number, the program's routines and the administration's routines. Nothing is
 * imported here; an entry runs when its command or routine is called.
 */
#include "imports/ServiziImportazioni.h"

#include "imports/ImportazioneContabilita.h"
#include "imports/KRipresaAsciiForm.h"
#include "imports/LibImpDaTelematico.h"
#include "imports/LibImportDichForm.h"
#include "imports/LibDeleteDichForm.h"
#include "imports/LibTrascoFormVista.h"
#include "imports/RipresaTelematico.h"
#include "imports/Trasco.h"
#include "imports/TrascoOneri.h"
#include "database/amministrazione/LibServiziAmministrazione.h"
#include "program/Y317Servizi.h"
#include "shell/LibServiziEsterni.h"

void RegistraServiziImportazioni() {
    TServiziEsterni& e = ServiziEsterni();
    e.ComandiMenuComune.insert(9303, CreateDeleteDichForm);
    e.ComandiMenuComune.insert(9304, CreateDeleteAnagUnicaForm);
    e.ComandiMenuComune.insert(9407, [] { CreateImportDichForm(); });
    e.ComandiMenuComune.insert(9600, OpenFormAscii);
    // The main window's "Porting" command, served through the same table.
    e.ComandiMenuComune.insert(50104, OpenTrascoForm);
    TServiziProgramma& s = ServiziProgramma();
    s.Riallineodati = Riallineodati;
    s.TrascoOneriAnnoPrecedente = TrascoOneriAnnoPrecedente;
    s.RideterminaRataRPIIIA = RideterminaRataRPIIIA;
    s.KRipresaAsciiImportazioneFromContabilita = KRipresaAscii::ImportazioneFromContabilita;
    s.ImportazioneFromContabilita = ImportazioneFromContabilita;
    // The wrapper gives the entry a plain signature, one folder in and nothing out, so a result of
    // ImportazioneDaTelematico, if it has one, does not reach the caller.
    ServiziAmministrazione().ImportazioneDaTelematico = [](const QString& Cartella) {
        ImportazioneDaTelematico(Cartella);
    };
}
