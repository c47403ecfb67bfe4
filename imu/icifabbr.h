#pragma once

// What the land and building masks share: the exempt municipalities of farm land, the return
// type, the property identifiers and their continuations, the trace marks that ask the return
// program to recompute, and the recoveries of last year's IMU.
//
// A property table is described once (TTabellaImmobili): the routines take the description of
// the land table or of the buildings table. Every statement binds its values; the rows read and
// written are always those of the current return (PrgConf.CurrDich.CodFiscEsteso) unless a key
// is given.

#include "database/sessione/LibDB.h"

#include <QString>
#include <QStringList>

class TMaskLabel;

// One of the two property tables and the fields of its mask.
struct TTabellaImmobili {
    int IdRes;
    // The identifier: its column, its field and its prefix.
    const char* CampoId;
    int IdMaskId;
    // The main property's identifier (empty on a main property) and the continuation flag.
    const char* CampoPrincipale;
    int IdMaskPrincipale;
    const char* CampoFlag;
    int IdMaskFlag;
    // The subject-to-IMU flag.
    int IdMaskImu;
    // "Terreno N.: ", the word of the questions ("terreno"), the log tag of the choice.
    const char* Etichetta;
    const char* Nome;
    const char* TagScelta;
    // The list of main properties: columns and captions.
    QStringList ColonneElenco;
    QStringList DidascalieElenco;
    // Last year's columns of the recoveries: the value shown and its caption, the municipal first
    // instalment, and the State's third instalment (empty where the table has none).
    const char* ColonnaValore;
    const char* DidascaliaValore;
    const char* ColonnaAccontoComune;
    const char* ColonnaTerzaStato;
};
const TTabellaImmobili& TabellaTerreni();
const TTabellaImmobili& TabellaFabbricati();

// The table's name in the current definition index (this year) or in last year's property
// index; empty when the index has none.
QString NomeTabellaImmobili(const TTabellaImmobili& T);
QString NomeTabellaImmobiliPrecedente(const TTabellaImmobili& T);

// Farm land ("0") of one of the municipalities whose farm land pays no IMU.
bool IsTerrenoEsenteComune(const QString& CodiceComune, const QString& TipoTerreno);

// The return type the masks test: the model code, except for the model "ICI", where it is the
// frontispiece's `tipodich` of the return Key1 (empty when none, or after a report).
QString GetTipoDichiarazione(const QString& Key1);

// Whether the current return has a row of the table of IdRes with Campo = Valore (false for an
// empty text, or after a report).
bool EsisteIdUnivoco(int IdRes, const QString& Campo, const QString& Valore);
// The element number of the first row of the current return with Campo = Valore; empty when
// Valore is empty or no row matches.
QString LeggiNumeroPrincipale(int IdRes, const QString& Campo, const QString& Valore);
// "Terreno N.: " (or "Fabbricato N.: ") followed by Numero on the label.
void MostraNumeroPrincipale(int IdRes, TMaskLabel* Etichetta, const QString& Numero);

// The rows of the table (land or buildings) of Key1 whose identifier is Valore; 0 after a
// report under "checkid".
int ContaIdUnivoco(const QString& Valore, bool Fabbricati, const QString& Key1);
// A new identifier for a property of Key1: drawn again while this year's or last year's table
// already holds it for that return.
QString NuovoIdImmobile(const TTabellaImmobili& T, const QString& Key1);
// After a duplication into Key1: the copy (its highest element) gets a new identifier when its
// identifier is no longer unique in that return.
void RigeneraIdDopoDuplica(bool Fabbricati, const QString& Key1);

// The delete check of a property: when continuations refer to it, the question whether they
// should become main properties; 3 (the delete is cancelled) on "No", else 0.
int ControlloCancellazioneImmobile(int IdRes, const QString& Campo, const QString& Valore);
// The continuations of the deleted property Valore become main properties: Campo and CampoFlag
// emptied in one statement under the table's lock.
void PulisciIdPrincipale(int IdRes, const QString& Campo, const QString& Valore, const QString& CampoFlag);

// Leaving the main-property field: an identifier no property of the return has is cleared
// ("Identificativo inesistente"), a typed one is put back to Ingresso (the value when the user
// entered the field), the continuation flag follows the field and the label shows the main
// property's element. True when the property is now a continuation.
bool UscitaImmobilePrincipale(const TTabellaImmobili& T, const QString& Ingresso, TMaskLabel* Etichetta);
// The label: the element number of the main property, none on a main property.
void AggiornaEtichettaPrincipale(const TTabellaImmobili& T, TMaskLabel* Etichetta);

// The IRPEF days of the property on screen with its main property and the main property's other
// continuations, the stored row of the property itself replaced by the days on screen (counted
// only while its IRPEF flag IdMaskIrpef is "X"). A failed read is reported under Routine.
int TotaleGiorniPossessoImmobile(const TTabellaImmobili& T, const char* ColonnaGiorni, int IdMaskIrpef,
                                 int IdMaskGiorni, const QString& Routine);

struct TPeriodiImmobile;
// Leaving the purchase or sale date IdMaskData: a date past the return's deadline is pointed out
// and the focus goes back to it; then the periods the two dates give (false when none).
bool PeriodiDaDate(int IdMaskData, int IdMaskAcquisto, int IdMaskCessione, TPeriodiImmobile& Periodi);

// The IRPEF and IMU shares are usually the same: leaving one (Da) with both flags "X", the other
// (A) takes it on a new property when still 0, and otherwise is offered to follow it.
void AllineaPercentualiImmobile(int Da, int A, int IdMaskIrpef, int IdMaskImu);

// The fields of a property mask that the rates table's lookups read and fill.
struct TCampiAliquota {
    int Comune;
    int Codice;
    int SubCodice;
    int SoggettoImu;
};
// The rate rows ("A") of the municipality in the rates table Tabella; with a code, of that code
// only; with SoloSenzaSubCodice, only the rows without a sub-code. Empty when it cannot be read
// (the session reports it).
TQueryAperta RigheAliquote(const QString& Tabella, const QString& Comune, const QString& Codice,
                           bool SoloSenzaSubCodice);
// Moves Q to the rate row of the sub-code; false when none has it.
bool TrovaSubCodice(TDataSet* Q, const QString& SubCodice);
// The rate of the row Q stands on (0 when null), and its description with the rate.
double AliquotaRiga(TDataSet* Q);
QString DescrizioneAliquota(TDataSet* Q);
// The check that the code and sub-code exist: a code whose only row has no sub-code empties the
// sub-code; none found warns, unless the mask recomputes or the property pays no IMU.
void VerificaCodiciAliquota(const TCampiAliquota& C, const QString& Tabella);
// The pick lists of the codes (rows without sub-code) and of the sub-codes of the code; the
// second is false when the code has only a row without sub-code (the field is then read-only).
void CaricaCodiciAliquota(const TCampiAliquota& C, const QString& Tabella);
bool CaricaSubCodiciAliquota(const TCampiAliquota& C, const QString& Tabella);

// The field events of a property mask (MSG_ON_ENTER to MSG_ON_CLICK), each phase to the mask's
// own routine: entering answers 1 to make the field read-only for this visit.
struct TRoutineCampiImmobile {
    int (*Ingresso)(int IdMask);
    void (*Uscita)(int IdMask);
    void (*Bottone)(int IdMask, int Indice);
    void (*Click)(int IdMask);
};
qint32 GestioneCampiImmobile(const TRoutineCampiImmobile& R, quint32 Msg, qint32 wParam, qint32 lParam);

// The events of a property mask: the dispatch is the same for land and buildings, the routines
// are each mask's own. IdCancellato keeps the identifier (field Identificativo) of the row being
// deleted from the question before the delete to the clean-up after it.
struct TEventiImmobile {
    int IdRes;
    bool Fabbricati; // the identifiers regenerated after a duplicate are the buildings'
    TRoutineCampiImmobile Campi;
    int Identificativo;
    QString* IdCancellato;
    void (*Inizializza)();
    int (*Controlli)();
    void (*DopoSalvataggio)();
    void (*DopoCancellazione)();
    void (*Predefiniti)();
    void (*Ripresa)();
    void (*Calcolo)();
};
qint32 GestioneEventiImmobile(const TEventiImmobile& E, quint32 Msg, qint32 wParam, qint32 lParam);

// The instalment fields of a property mask that last year's recoveries fill.
struct TCampiRateImu {
    int Identificativo;
    int AccontoManuale;
    int RipresaAcconto;
    int AccontoStato;
    int AccontoComune;
    int SaldoStato;
    int SaldoComune;
};
// The click on "first instalment as half of last year's tax": the halves, to the cent, when the
// first instalment is not typed by hand.
void RipresaAccontoImu(const TTabellaImmobili& T, const TCampiRateImu& C);
// The button of a non-commercial body: first instalment and balance as halves of last year's.
void RipresaEncImu(const TTabellaImmobili& T, const TCampiRateImu& C);

// The choice of the main property from the list (edit button of the main-property field); true
// when one was taken and its values copied into the mask. ValoreIngresso: the field's value when
// the user entered it, which becomes the chosen identifier.
bool SelezionaImmobilePrincipale(const TTabellaImmobili& T, QString& ValoreIngresso);

// The marks that make the return program recompute the return CodiceFiscale (the return's key):
// ".RIC" the IRPEF of land and buildings, ".IMU" the buildings' IMU. Today's date as text; a mark
// written again only gets the new date. False when it could not be written.
QString MarcaRicalcoloImmobili(const QString& CodiceFiscale);
bool ScriviTraceRicalcoloImmobili(const QString& CodiceFiscale);
bool ScriviTraceVariazioneImu(const QString& CodiceFiscale);

// The recoveries of last year's IMU of the property Id of the return Key1: the State's and the
// municipality's totals (first instalment plus balance, and the third where the table has one).
// The ordinary one: one row found gives its totals (0 when it was not subject to IMU); none or
// several show the grid "Elenco" (with MostraElenco) and take the row confirmed. The one of
// non-commercial bodies acts only for the return type "ENC". False when nothing was taken, also
// when last year's archive is missing ("Archivio IMU 2024 non presente").
bool RipresaImuTerreno(const QString& Key1, const QString& Id, bool MostraElenco, double& TotaleComune,
                       double& TotaleStato);
bool RipresaImuFabbricato(const QString& Key1, const QString& Id, bool MostraElenco, double& TotaleComune,
                          double& TotaleStato);
bool RipresaImuEncTerreno(const QString& Key1, const QString& Id, bool MostraElenco, double& TotaleComune,
                          double& TotaleStato);
bool RipresaImuEncFabbricato(const QString& Key1, const QString& Id, bool MostraElenco, double& TotaleComune,
                             double& TotaleStato);
