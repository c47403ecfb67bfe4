#pragma once

// The intermediaries (the subjects that send supply files to the revenue agency): the mask of
// their table and the active one, whose row fills record A of every supply and whose name the
// main window's caption shows.

#include "framework/LibGlobals.h"

#include <QString>
#include <optional>

inline constexpr int IdResIntermediari = 201;
inline const QString VersioneMascheraIntermediario = QStringLiteral("5.2.1");

// Fields of mask 201 that the program handles.
enum TCampoIntermediario : int {
    ciCodiceFiscale = 15, // the row's key, edited in the element selector
    ciCap = 107,          // residence: CAP, municipality 108, province 109
    ciCapSedeLegale = 111, // registered office: 112, 113
    ciTipoUtente = 115,
    ciCapCaf = 117, // CAF office: 118, 119
};

// One supplier type of field 115's list: the model codes it is offered for ("" every other).
struct TTipoFornitore {
    const char* Sigla;
    const char* Codice;
    const char* Descrizione;
};
// The supplier types offered under the model code, in their order.
QList<TTipoFornitore> TipiFornitore(const QString& Sigla);

// The active intermediary: empty until one is chosen; then the values read from its row, kept as
// they were read until another is chosen.
struct TIntermediarioAttivo {
    QString Key, Cognome, Nome, TipoUtente;
    bool Presente() const { return !Key.isEmpty(); }
};
const TIntermediarioAttivo& IntermediarioAttivo();
// No intermediary active (program start, tests).
void AzzeraIntermediarioAttivo();
// The main window's caption for the active intermediary (the title alone without one).
QString CaptionIntermediarioAttivo();

// Loads the row of Key (the first row when Key is empty) as the active intermediary and names it
// in the main window's caption; false without a row (or when the table cannot be read), which the
// caller says in its own words.
bool CaricaIntermediarioAttivo(const QString& Key);
// Whether the intermediaries' table holds Key; nothing when the table cannot be read.
std::optional<bool> EsisteIntermediario(const QString& Key);
// The pick list "Elenco Intermediari"; the mask opens when the table cannot be read or is empty.
void SelezionaIntermediario();
// The first intermediary of the table becomes active, without a question (runs without a user).
void SelezionaPrimoIntermediario();

// Mask 201 (command 9700).
bool ApriMascheraIntermediario();
qint32 IntermediarioHandleEvent(quint32 Msg, qint32 wParam, qint32 lParam, THandleEventParams& Params);
// The field work of the callback by kind: 0 entered, 1 left, 2 key pressed, 3 edit button clicked.
void GestioneCampiIntermediario(int IdMask, qint32 lParam, int Tipo);
// The lookup buttons of the three CAP fields.
void AggiungiBottoniElenco();
