#pragma once

// Lookups that masks make from their field events in the general tables (tbgen_...): the CAP of a
// municipality, the multi-CAP test, the birth data in a tax code, a pick list over a table, a row's
// columns copied into fields, a code's description, the choice of an activity code and the rate
// of the municipal surcharge. They write into the current mask through the field API; every value
// reaches SQL as a bound value.

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// When the CAP field is left: the municipality and province of that CAP go into their fields (a
// different name already typed is replaced only when the user agrees; with several municipalities
// of that CAP the typed one stays, or the user picks one, and a pick given up leaves the fields as
// they are). A CAP of one of the zones of a city with several CAPs names that city. "CAP errato
// e/o inesistente" unless NoMessaggio when no municipality has that CAP.
void ControllaCapComune(int IdMaskCap, int IdMaskComune, int IdMaskProv, bool NoMessaggio);
// Whether the municipality (cadastral code) has several CAPs.
bool Get_Zona_Postale(const QString& CodComune);
// Birth date, sex, birth municipality and province from the tax code of IdMaskCF (0 or less: the
// current taxpayer's), checked against the surname and first name fields; a field numbered 0 or
// less is not written.
void CompilaDatiNascitaDaCodiceFiscale(int IdMaskCF, int IdMaskCognome, int IdMaskNome, int IdMaskDataNascita,
                                       int IdMaskSesso, int IdMaskComune, int IdMaskProv);
// A pick list over every column of the table: the chosen row's column NumeroCampo (from 1) goes
// into IdMask and, when IdMask2 is greater than 0, the next column into IdMask2.
void VediTabella(const QString& NomeTabella, const QString& Caption, int IdMask, int NumeroCampo, int IdMask2);
// The same with the column given by name.
void VediTabellaNomeCampo(const QString& NomeTabella, const QString& Caption, int IdMask, const QString& NomeCampo,
                          int IdMask2);
// The columns of the table's row whose CampoChiave equals the key, into the fields (the i-th
// column into the i-th field; columns without a field are read and dropped). False, writing
// nothing, for an empty or zero key or when there is no row.
bool GetValoriCampiInMaschera(const QString& NomeTabella, const QString& CampoChiave, const QVariant& ValoreChiave,
                              const QStringList& NomeCampi, const QList<int>& IdMasks, bool MostraErrore);
// The second column of the table's row keyed by the code; empty when there is none.
void GetDescrizioneCodice(const QString& NomeTabella, const QString& Codice, QString& Descrizione);
// A pick list over the activity codes of the table; true with the chosen code and description.
bool SelezionaCodiceAteco(const QString& NomeTabella, QString& Codice, QString& Descrizione);
// The advance of the municipal surcharge takes a rate of 2025 only when it was published by 20
// December 2024 (art. 1 c. 4 d.lgs. 360/1998); an invalid date was not published in time.
QDate PubblicazioneAccontoEntro();
bool AliquotaAccontoPubblicata(const QDate& DataPubblicazione);
// The municipal-surcharge rate of the municipality: for the balance the 2024 rate; for the advance
// the 2025 rate published before 21/12/2024, else the 2024 rate. 0 when not found.
double GetPercentualeAddizionale(const QString& CodComune, bool Saldo);
