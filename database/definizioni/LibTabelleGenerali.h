#pragma once

#include "database/sessione/LibDBValori.h"

#include <QString>
#include <QStringList>
#include <optional>

// The general tables (municipalities, surcharge rates, states, activity codes) ship with the
// program as CSV files of the model ("tables" beside the definition files, one file per table,
// named after it). Each start loads a file into its table when the table is missing or holds an
// older copy: the file's date is the import mark that the XML table updates use too, so the newer
// of the two wins. A file that cannot be read whole is reported and changes nothing.
//
// Form of a file: a first line "# " with its encoding ("UTF-8" or "Windows-1252"); a line of
// columns "name:type[:length]" (the type letters of the table definitions); then one row per line,
// values separated by ";" (between double quotes when they hold ";" or a double quote, which is
// then doubled), decimals with ",", dates dd/mm/yyyy. Other lines beginning with "#" are comments.

// A general table read from its file.
struct TTabellaGenerale {
    QString Tabella; // the table's name: the file's name without ".csv", in lower case
    TListaCampiDef Campi;
    QList<QVariantList> Righe; // each value of its column's type; an empty date is null
};

// Reads a file of the form above. Nothing when it cannot be read whole; Errori then names the
// file and the lines at fault (at most ten, then how many more).
std::optional<TTabellaGenerale> LeggiTabellaGenerale(const QString& NomeFile, QStringList& Errori);

// Loads the file into its table when the table is missing or older than the file (a failure is
// shown, the table stays as it was). True when the table is up to date.
bool CaricaTabellaGenerale(const QString& NomeFile, const TProgressCallBack& CallBack = {});

// Every "tbgen_*.csv" of the folder (empty: the model's "tables" folder), whatever the case of the
// name. True when every table is up to date.
bool CaricaTabelleGenerali(const QString& Cartella = {}, const TProgressCallBack& CallBack = {});
