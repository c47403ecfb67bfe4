#pragma once

// The data-entry masks of the central registry: the main card (tables IdRes 0 and 99) and its
// other data (IdRes 500 and 98), the routines that open them, their two event callbacks and the
// field handler they share, and the carry-over of last year's other data.
//
// A card whose first name is empty is a company's. The fields that do not apply to the kind of
// card are read-only while it is edited and emptied when it is saved; the municipality and its
// CAP are kept consistent, the street parts make the address lines, the tax code is checked, and
// the other data show the surcharge rates and the activity, and check the region.

#include "framework/LibGlobals.h"

// The registry under its four numbers: the main card and the other data, each as a table outside
// the return and as a section of the return.
inline constexpr int IdResAnagraficaUnica = 0;
inline constexpr int IdResAnagraficaUnicaQuadro = 99;
inline constexpr int IdResAnagraficaAltro = 500;
inline constexpr int IdResAnagraficaAltroQuadro = 98;

// The fields of the main card (masks 0 and 99).
enum TCampoAnagrafica : int {
    caSelettore = 15, // the card's code
    caPartitaIva = 101,
    caCognome = 102, // or the company's name
    caNome = 103,    // empty for a company
    caDataNascita = 104,
    caComuneNascita = 105,
    caProvNascita = 106,
    caSesso = 107,
    // Municipality codes: residence or registered office, place of business or tax domicile.
    caCodComune = 111,
    caCodComuneDomicilio = 142,
    // CAP, municipality, province and address line of the four addresses.
    caCapResidenza = 112,
    caComuneResidenza = 113,
    caProvResidenza = 114,
    caIndResidenza = 115,
    caCapAttivita = 118,
    caComuneAttivita = 119,
    caProvAttivita = 120,
    caIndAttivita = 121,
    caCapSedeLegale = 122,
    caComuneSedeLegale = 123,
    caProvSedeLegale = 124,
    caIndSedeLegale = 125,
    caCapDomicilio = 126,
    caComuneDomicilio = 127,
    caProvDomicilio = 128,
    caIndDomicilio = 129,
    // Foreign residence: the state's code and name, then the address.
    caCodStatoEstero = 151,
    caStatoEstero = 152,
    caContea = 153,
    caResEstera = 154,
    caIndEstera = 155,
    // Street type, street and number of the first address (residence or registered office) and of
    // the second (place of business or tax domicile).
    caTipoVia1 = 217,
    caVia1 = 218,
    caCivico1 = 219,
    caTipoVia2 = 221,
    caVia2 = 222,
    caCivico2 = 223
};

// The fields of the other data (masks 500 and 98).
enum TCampoAltriDati : int {
    cdRegione = 130,
    cdAttivita = 131,
    cdQuadro = 132, // where the business income is declared
    cdStudi = 133,
    cdParametri = 136,
    cdLiquidazione = 139, // VAT settlement periodicity
    cdContabilitaSeparata = 140,
    // The surcharge's municipalities and their rates: the balance (1 January 2024) and the
    // advance (1 January 2025).
    cdComuneSaldo = 316,
    cdAliquotaSaldo = 317,
    cdComuneAcconto = 318,
    cdAliquotaAcconto = 319,
    cdComuneFusione = 320
};

// The mask sections the callbacks address.
inline constexpr int SezioneComuniAnagrafica = 2;   // main card: the two municipality codes
inline constexpr int SezioneAddizionaleAltro = 1;   // other data: municipalities and region
inline constexpr int SezioneAttivitaAltro = 2;
inline constexpr int SezioneStudiAltro = 4;          // hidden in every model
inline constexpr int SezioneINPSAltro = 5;           // hidden in the companies' model

// Where the user fills a field of the current taxpayer's other data, as messages name it: the
// ribbon tab, the button and the field's caption ("Compilazione › Altri dati › Codice regione").
QString DoveAltriDati(const QString& Campo);

// The previous year's other data, carried over once into the new table.
inline constexpr const char* TabellaAnagraficaAltroAnnoPrecedente = "au_2024_altro";

// The openers; each answers whether the mask ran.
// Every card (common menu 9300, the section opener of the registry, the grids' "Anagrafica centrale").
bool ApriMaskAnagraficaUnica();
// The current taxpayer's card as a section of the return (section 999).
bool ApriMaskAnagraficaUnica99();
// Every card, starting on PrgConf.Temp.CFModificaAU (the card the viewer hands over).
bool ApriMaskAnagraficaUnicaSelezione();
// The current taxpayer's other data as a section of the return (section 997).
bool ApriMaskAnagraficaAltro();
// Every card's other data (common menu 9301).
bool ApriMaskAnagraficaAltro500();
// The current taxpayer's other data recomputed and written back without a window.
bool RicalcolaAnagraficaAltro();

// The callbacks of the two masks, with the mask events' results.
qint32 HandleEventAnagraficaUnica(quint32 Msg, qint32 wParam, qint32 lParam, THandleEventParams& Params);
qint32 HandleEventAnagraficaAltro(quint32 Msg, qint32 wParam, qint32 lParam, THandleEventParams& Params);

// The field events that the callbacks pass on.
enum TEventoCampoAnagrafica : int { ecIngresso = 0, ecUscita = 1, ecTasto = 2, ecPulsante = 3 };
// The field handler of both masks: entering answers 1 to make the field read-only for the visit.
// Param: the key pressed, or the edit button's index (from 0).
qint32 GestioneCampiAnagrafica(int IdMask, int Param, int Evento);

// The surcharge rates of the other data's two municipalities.
void AggiornaPercentualiAddizionali();

// After the table of IdRes was created or ported: the other data (98, 500) take last year's rows
// when the new table is still empty.
void TrascoAnagraficaAltroAnnoPrecedente(int IdRes);
