#pragma once

// The gallery of the other applications installed on the workstation ("Programmi installati"),
// read from the applications-menu file (PrgConf.Apps.FileNameMenu) under the semaphore file, and
// the start of one of them on the taxpayer being worked on.
//
// In the file a section whose name contains "*" is a group (its header is the text after the
// first "*"), whose keys "1", "2", ... up to "20" list application codes until the first missing
// number; the section named after a code holds "Descr" and "ExeName".

#include <QList>
#include <QString>

// Image numbers of the items.
enum : int { imgProceduraNonDisponibile = 86, imgProceduraAttiva = 215 };

struct TProceduraInstallata {
    QString Sigla;       // the item's caption
    QString Descrizione; // "Descr"
    QString Percorso;    // the executable: the program folder + "ExeName"
    int Immagine = imgProceduraNonDisponibile;
    bool Abilitata = true;
    bool Selezionata = false; // the running program's own item
};

struct TGruppoProcedure {
    QString Intestazione;
    QList<TProceduraInstallata> Voci;
};

// The groups of the file; empty when the file is missing or the semaphore cannot be taken.
QList<TGruppoProcedure> AggiornaProceduteInstallate();

// The command line for the started program: "/CF=" + the code (when the panel shows one), then
// "/RUNHANDLE=" + the calling window's handle.
QString ParametriProceduraInstallata(const QString& CodFisc, quint64 Handle);

// Starts the item's program with the parameters; nothing for the running program's own item or
// an item without caption; a missing executable gives "Applicazione non trovata" and its path; a
// program already running is brought to the front instead. True when a program was started.
bool RunProceduraInstallata(const TProceduraInstallata& Voce, const QString& Parametri);
