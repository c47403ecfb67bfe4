#pragma once

// Field values, records and aggregates: the everyday data access of every subsystem. Readers
// return a caller-given default for a missing field, row or empty value; writers return false
// after a message for a wrong call and change nothing then. Statements built here carry their
// values as bound values, never as text inside the SQL.
//
// This header also gives the table types of the session their global names.

#include "database/sessione/LibDB.h"
#include "framework/LibUtils.h"

using TTipoCampo = TUniDB::TTipoCampo;
inline constexpr TTipoCampo tcUnknown = TUniDB::tcUnknown;
inline constexpr TTipoCampo tcText = TUniDB::tcText;
inline constexpr TTipoCampo tcFloat = TUniDB::tcFloat;
inline constexpr TTipoCampo tcInteger = TUniDB::tcInteger;
inline constexpr TTipoCampo tcPercent = TUniDB::tcPercent;
inline constexpr TTipoCampo tcDate = TUniDB::tcDate;
inline constexpr TTipoCampo tcMemo = TUniDB::tcMemo;
inline constexpr TTipoCampo tcExtended = TUniDB::tcExtended;
using TCampoDef = TUniDB::TCampoDef;
using TListaCampiDef = TUniDB::TListaCampiDef;
using TGrowthType = TUniDB::TGrowthType;
inline constexpr TGrowthType gtInMB = TUniDB::gtInMB;
inline constexpr TGrowthType gtInPerc = TUniDB::gtInPerc;
using TUtenteConnesso = TUniDB::TUtenteConnesso;
using TListaUtentiConnessi = TUniDB::TListaUtentiConnessi;
using TBatchMode = TUniDB::TBatchMode;
inline constexpr TBatchMode batAppend = TUniDB::batAppend;
inline constexpr TBatchMode batCopy = TUniDB::batCopy;
using TProgressCallBack = TUniDB::TProgressCallBack;

// Result types of the readers: the value converted to an integer, a double or a text; any other
// code returns it as the field holds it (callers pass 12).
inline constexpr int varInteger = 3;
inline constexpr int varDouble = 5;
inline constexpr int varString = 256;
inline constexpr int varVariant = 12;

// ---------------------------------------------------------------------------------------------
// Reading

QVariant GetValoreCampo(TDataSet* DataSet, const QString& NomeCampo, const QVariant& Default,
                        bool ShowError = true, int TipoRisultato = varVariant);
// Record NumeroRecord (1-based; 0 or less: the current one).
QVariant GetValoreCampo(TDataSet* DataSet, int NumeroRecord, const QString& NomeCampo,
                        const QVariant& Default, bool ShowError = true, int TipoRisultato = varVariant);
// Field number NumeroCampo (1-based) of record NumeroRecord.
QVariant GetValoreCampo(TDataSet* DataSet, int NumeroRecord, int NumeroCampo, const QVariant& Default,
                        bool ShowError = true, int TipoRisultato = varVariant);
// The first record whose CampoChiave equals ValoreChiave (ignoring case); it stays current.
QVariant GetValoreCampo(TDataSet* DataSet, const QString& CampoChiave, const QVariant& ValoreChiave,
                        const QString& NomeCampo, const QVariant& Default, bool ShowError = true,
                        int TipoRisultato = varVariant);
QVariant SQLGetValoreCampo(const QString& NomeTabella, const QString& CampoChiave,
                           const QVariant& ValoreChiave, const QString& NomeCampo, const QVariant& Default,
                           bool ShowError = true, int TipoRisultato = varVariant);
QVariant SQLGetValoreCampo(const QString& NomeTabella, const QStringList& CampiChiave,
                           const QVariantList& ValoriChiave, const QString& NomeCampo,
                           const QVariant& Default, bool ShowError = true, int TipoRisultato = varVariant);
bool GetValoreCampi(const QString& NomeTabella, const QString& CampoChiave, const QVariant& ValoreChiave,
                    const QStringList& NomeCampi, QVariantList& Valori, bool ShowError = false,
                    bool Riservato = false);
bool SQLGetValoreCampi(const QString& NomeTabella, const QStringList& CampiChiave,
                       const QVariantList& ValoriChiave, const QStringList& NomeCampi, QVariantList& Valori,
                       bool ShowError = false, bool Riservato = false);
// The rows of the table; -1 when they cannot be counted (the error is reported).
int GetNumeroRecords(const QString& NomeTabella);

// ---------------------------------------------------------------------------------------------
// Writing and deleting

// Assigns to the current record of a dataset in edit or insert state; posts nothing.
bool SetValoreCampo(TDataSet* DataSet, const QStringList& NomeCampi, const QVariantList& Valori,
                    bool ShowError = true);
// Modo 0: change an existing record only; 1: add a new one only; other: change or add.
bool SetValoreCampo(TDataSet* DataSet, const QStringList& CampiChiave, const QVariantList& ValoriChiave,
                    const QStringList& NomeCampi, const QVariantList& Valori, quint8 Modo,
                    bool ShowError = true);
bool SetValoreCampo(const QString& NomeTabella, const QStringList& CampiChiave,
                    const QVariantList& ValoriChiave, const QStringList& NomeCampi,
                    const QVariantList& Valori, quint8 Modo, bool ShowError = true);
bool UpdateValoreCampo(const QString& NomeTabella, const QString& CampoChiave, const QVariant& ValoreChiave,
                       const QStringList& NomeCampi, const QVariantList& Valori);
bool InsertValoreCampo(const QString& NomeTabella, const QStringList& NomeCampi, const QVariantList& Valori);
bool EliminaRecords(const QString& NomeTabella, const QString& NomeCampo, const QVariant& Valore);
bool EliminaRecordsDaIdRes(int IdRes, const QString& NomeCampo, const QVariant& Valore);
// Operatore "or" or "and" (any case) joins the conditions.
bool DeleteRecords(const QString& NomeTabella, const QStringList& NomeCampi, const QVariantList& Valori,
                   const QString& Operatore);

// ---------------------------------------------------------------------------------------------
// Aggregates

// Where: a condition in the program's text (literals between double quotes), without "where".
QVariant EseguiSQLCount(const QString& NomeTabella, const QString& NomeCampo, const QString& Where,
                        const QVariant& Default);
QVariant EseguiSQLSumCampo(const QString& NomeTabella, const QString& NomeCampo, const QString& Where,
                           const QVariant& Default);
QVariant EseguiSQLMax(const QString& NomeTabella, const QString& NomeCampo, const QString& Where,
                      const QVariant& Default);
bool EseguiSQLSum(const QString& NomeTabella, const QStringList& NomeCampi, QVariantList& Risultati,
                  const QString& Where);

// ---------------------------------------------------------------------------------------------
// Copies of fields and records

// -1 stops the copy, 1 skips the current source record, any other value copies it.
using TCallBackCopiaRecords =
    std::function<int(const QString& Key1Source, TDataSet* Source, const QString& Key1Dest, TDataSet* Dest)>;

bool CopiaCampiComuni(TDataSet* Source, TDataSet* Dest, bool ShowError = true);
bool CopiaRecords(const QString& Key1Source, TDataSet* Source, const QString& Key1Dest, TDataSet* Dest,
                  const TCallBackCopiaRecords& CallBack = {});
bool CopiaRecord(TDataSet* Source, const QStringList& CampiChiave, const QVariantList& ValoriChiave,
                 TDataSet* Dest, quint8 Modo);

// ---------------------------------------------------------------------------------------------
// Wrappers over the session's copies, temporary and in-memory tables and table lists

bool CopiaDataSet(TDataSet* DataSetSrc, TDataSet* DataSetDest,
                  const TProgressCallBack& ProgressCallBack = {});
bool ImportaTabella(const QString& NomeTabellaDest, TDataSet* DataSetSrc,
                    const TProgressCallBack& ProgressCallBack = {});
bool CopiaTabella(const QString& NomeTabellaSource, const QString& NomeTabellaDest);
bool CopiaDataSetInTabella(TDataSet* DataSetSrc, const QString& NomeTabellaDest, TBatchMode Mode);
bool CreaTabellaTemp(const QString& NomeTabellaTemp, const TListaCampiDef& ListaCampi);
bool CreaTabellaTempDaDataSet(TDataSet* DataSet, const QString& NomeTabellaTemp, TBatchMode Mode = batCopy,
                              bool SoloStruttura = false);
TVirtualTable* CreaTabellaVirtuale(const TListaCampiDef& ListaCampi);
TVirtualTable* CreaTabellaVirtualeDaDataSet(TDataSet* DataSet, bool SoloStruttura);
TVirtualTable* CreaTabellaVirtualeDaTabella(const QString& NomeTabellaSource, bool SoloStruttura);

// Global wrappers of the session's table operations.
bool EsisteIndice(const QString& NomeTabella);
bool CreaIndice(const QString& NomeTabella);
bool CreaIndiceDaFileRes(const QString& NomeFileRes);
bool RebuildIndice(const QString& NomeTabella);
TListaCampiDef CreaListaCampi(const TListaCampiDef& CampiDef);
TListaCampiDef GetListaCampiDaFileRes(const class TIniFile& FileRes);
TListaCampiDef GetListaCampiTabella(const QString& NomeTabella);
TTipoCampo ParadoxToTipoCampo(QChar TipoCampo);
bool EsisteCampoLista(const TListaCampiDef& ListaCampi, const QStringList& NomeCampo);
bool EsisteCampo(const QString& NomeTabella, const QStringList& NomeCampo);
std::unique_ptr<QStringList> GetListaNomeCampi(const QString& NomeTabella);
int GetNumeroUtentiConnessi(const QString& ExeName);
TListaUtentiConnessi GetListaUtentiConnessi();
TListaUtentiConnessi GetListaUtentiRimasti(); // throws EUniError
bool GetNumeroVincoliTabella(const QString& NomeTabella, int& NumeroVincoli);
bool CreaVincoliTabella(const QString& NomeTabella);

// ---------------------------------------------------------------------------------------------
// Re-packing of the element numbers (key2) of repeated rows

// Renumbers key2 of the return's rows 1..n in the order of CampoOrdine (empty: "key2") and
// Verso (empty: "asc") when they are not already so: in one transaction, under the table lock.
// Rinumerati, when given, tells whether rows were written (false for rows already in order).
bool RicompattaElementi(const QString& NomeTabella, const QString& Key1, const QString& CampoOrdine = {},
                        const QString& Verso = {}, bool* Rinumerati = nullptr);
// The same for every return of the table, all at once under the table lock; when that fails,
// return by return: a return that cannot be packed keeps its rows and makes the result false,
// the others are packed.
bool RicompattaElementiTutti(const QString& NomeTabella, const QString& CampoOrdine = {},
                             const QString& Verso = {});

// ---------------------------------------------------------------------------------------------
// Helpers of the database layer's own units

bool SessioneConnessa();
// A value as the program writes it: dates "dd/mm/yyyy", numbers with decimal ",", null as "".
QString TestoValore(const QVariant& Valore);
// Null, an empty text or an invalid date.
bool ValoreVuoto(const QVariant& Valore);
bool ValoreNumerico(const QVariant& Valore);
QString RigaValori(const QVariantList& Valori);
QString NomeTabellaDataSet(TDataSet* DataSet);
void Messaggio(const QStringList& Righe, TMsgDlgType Tipo);
// The value converted by a reader's result type; throws when it does not convert.
QVariant ConvertiRisultato(const QVariant& Valore, int TipoRisultato);
// The values converted to the types of their columns (a number written as text with a decimal
// comma becomes a number, a date text a date), ready to be bound. Throws for a value that does
// not fit its column.
QVariantList ValoriTipizzati(const QString& NomeTabella, const QStringList& NomeCampi,
                             const QVariantList& Valori);
// Appends to Dest a copy of Source's current record, field by field by name (an empty value
// clears the field). A value that cannot be written raises, so that no row is posted with a
// field left out; the caller cancels the appended record.
void AccodaCopiaRecord(TDataSet* Source, TDataSet* Dest);
// The same into Dest's record already in edit or insert state.
void CopiaValoriRecord(TDataSet* Source, TDataSet* Dest);
