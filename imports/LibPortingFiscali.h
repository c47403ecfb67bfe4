#pragma once

// The tab "Porting fiscali" of the porting window without its widgets: the runs that carry the
// office's tax data into the installation product. Each run exports (the porting files, or the
// telematic supplies that the office's return programs write), imports (through the porting
// utility) or does both, inside one frame: no second operation of the window, the operation lock
// "Lock_Trasco_Dati" across workstations, "Interrompi" enabled while it runs and a closing message
// "Porting "<run>" completata" or "interrotta".
//
// The return programs are outside programs named in the machine's settings; each is started from
// an argument vector and waited for with the event loop running, so that the window stays alive
// and "Interrompi" ends that program (and only it) at once.

#include "imports/LibTrascoDati.h"

#include <QList>
#include <QString>

#include <functional>

// What a run does: export only, import only, export then import.
enum TModoPorting : quint8 { mpEsporta = 0, mpImporta = 1, mpEsportaImporta = 2 };

// The operation lock of the runs, shared with the management product's import.
inline constexpr const char* LockTrascoDati = "Lock_Trasco_Dati";

// The return program of a telematic supply, by index 0 to 4 (value "Programma<i>" of the porting
// settings; a relative name lies in the program folder); empty when none is set.
QString ProgrammaTelematico(int Indice);

// The runs; true when every step completed. Each shows its closing message.
bool PortingAnagraficaETelematici(TTrascoDati& Dati);
bool PortingAnagrafica(TTrascoDati& Dati, TModoPorting Modo);
bool PortingCreditiF24(TTrascoDati& Dati, TModoPorting Modo);
bool PortingTelematici(TTrascoDati& Dati, TModoPorting Modo);
bool PortingImmobili(TTrascoDati& Dati, TModoPorting Modo);

// Has the return program write the telematic supply of the index into the porting folder: a row
// of the run list tells how it went. True when the supply was written, and also when the program
// is not installed or is this program itself (the run goes on); false when the program could not
// start, did not write the file or was stopped by "Interrompi".
bool GeneraTelematico(TTrascoDati& Dati, const QString& FileProgramma, const QString& Parametri, int Indice);

// The thirteen buttons of the tab ("Avanzate": the items of its sub-menu), each running its run.
struct TPulsantePorting {
    QString Nome;    // the button's name
    QString Caption;
    QString Hint;
    bool Avanzate;   // an item of the sub-menu "Avanzate"
    bool Abilitato;  // "Importa F24" is not: the F24 credits have no import
    std::function<bool(TTrascoDati&)> Esegui;
};
const QList<TPulsantePorting>& PulsantiPortingFiscali();
