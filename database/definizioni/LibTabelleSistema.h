#pragma once

#include "database/sessione/LibDBValori.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <memory>

// System tables with fixed columns (application versions, settings, workstations, property
// lists), the upkeep of every table's index and default values, and the global forms of a few
// session services.

// Creates the table and its index unless it exists, naming it in the splash window meanwhile;
// failures are reported under NomeRoutine.
bool CreaTabellaDiSistema(const QString& NomeTabella, TListaCampiDef Campi, const QString& NomeRoutine);
bool CreaTabellaVersioneApplicazione();
bool CreaTabellaImpostazioni();
// The title the messages give a system table whose writes the user meets ("Impostazioni del
// programma"); empty for the others.
QString TitoloTabellaDiSistema(const QString& NomeTabella);
bool CreaTabellaInfoPC();
bool CreaTabellaElencoImmobili();

// Stores a taxpayer's property list when DataOra is newer than the stored one.
bool AggiornaTabellaElencoImmobili(const QString& Key1, const QString& FileXML, const QString& DataOra);
QString GetFileXMLElencoImmobili(const QString& Key1);
bool EsisteElencoImmobili(const QString& Key1);

bool VerificaIndici();
bool RebuildIndici();
void VerificaVincoliTabelle();
bool RistrutturaVincoliTabella(const QString& NomeTabella);
bool CompattaDatabase();
bool ConfrontaListaCampi(const TListaCampiDef& Lista1, const TListaCampiDef& Lista2);

QString GetNomeServer();
QString GetAuthentication();
QString GetNomeUtenteDB();
QString GetPasswordDB();
// Null when not connected or the list cannot be read.
std::unique_ptr<QStringList> GetListaTabelle(const QString& NomeDatabase, bool Ordinata);
TTipoCampo GetTipoCampo(const QString& NomeTabella, const QString& NomeCampo);
QString GetNomeIstanza();
// Invalid when not connected.
QDateTime GetDataOraServer();
// Null when not connected.
std::unique_ptr<QStringList> GetListaDatabase();
bool AggiungiCampoTabellaVirtuale(TDataSet* DataSet, const QString& NomeCampo, TTipoCampo TipoCampo, int Len);
bool FilterSQL(TDataSet* DataSet, const QString& Filtro);
double GetSizeDatabaseFile(const QString& NomeDatabase, const QString& NomeFile);
