#pragma once

// Section RP, section III (IdRes 71): one element per expense for the recovery of buildings. The
// codes of each expense cascade from the table of valid combinations; the computation puts the
// admitted expense, the instalment count and the year's instalment in the column of its
// percentage, and works out the other expenses (redemption of periods, charging points,
// furniture, the young couples' furniture, the VAT on a dwelling) and the element's totals. The
// cadastral data of a property live on the first element that names it. RN reads the columns.

#include <QString>

struct TDescrittoreQuadro;
struct TCatenaCascata;

namespace CampiRPSezIII {
inline constexpr int Elemento = 15;
inline constexpr int Anno = 103;
inline constexpr int Codice = 104;
inline constexpr int CodiceFiscale = 105;
inline constexpr int CasoParticolare = 106;
inline constexpr int Rateizzazione = 107;
inline constexpr int Maggiorato = 108;
inline constexpr int Percentuale = 109;
inline constexpr int NumeroRata = 110;
inline constexpr int Opzione = 111;
inline constexpr int SpesaSostenuta = 112;
inline constexpr int SpesaAmmessa = 113;
// The instalment by percentage: 60, 50, 65, 70, 75, 80, 85, 36 (green areas), 90, 110.
inline constexpr int Spetta60 = 114;
inline constexpr int Spetta50 = 115;
inline constexpr int Spetta65 = 116;
inline constexpr int Spetta70 = 117;
inline constexpr int Spetta75 = 118;
inline constexpr int Spetta80 = 119;
inline constexpr int Spetta85 = 120;
inline constexpr int SpettaVerde = 121;
inline constexpr int Spetta90 = 122;
inline constexpr int Spetta110 = 123;
inline constexpr int NumeroImmobile = 124;
// The cadastral block (layout section 4): 125 to 144.
inline constexpr int CatastoNumero = 125;
inline constexpr int CatastoCondominio = 126;
inline constexpr int CatastoComune = 127;
inline constexpr int CatastoTerreniUrbano = 128;
inline constexpr int CatastoFoglio = 130;
inline constexpr int CatastoParticella1 = 131;
inline constexpr int CatastoParticella2 = 132;
inline constexpr int CatastoSubalterno = 133;
inline constexpr int AltriNumero = 134;
inline constexpr int AltriCondominio = 135;
inline constexpr int ConduttoreData = 136;
inline constexpr int ConduttoreSerie = 137;
inline constexpr int ConduttoreNumero = 138;
inline constexpr int ConduttoreUfficio = 140;
inline constexpr int ConduttoreContratto = 141;
inline constexpr int DomandaData = 142;
inline constexpr int DomandaNumero = 143;
inline constexpr int DomandaProvincia = 144;
// The two groups of other expenses, seven fields each from these.
inline constexpr int PrimoGruppo = 145;
inline constexpr int SecondoGruppo = 153;
// Furniture, young couples' furniture, VAT on a dwelling.
inline constexpr int ArredoAnno = 160;
inline constexpr int ArredoNumeroRata = 161;
inline constexpr int ArredoSostenuta = 162;
inline constexpr int ArredoAmmessa = 163;
inline constexpr int ArredoRata = 164;
inline constexpr int GiovaniSostenuta = 166;
inline constexpr int GiovaniAmmessa = 167;
inline constexpr int GiovaniRata = 168;
inline constexpr int IvaAnno = 169;
inline constexpr int IvaNumeroRata = 170;
inline constexpr int IvaPagata = 171;
inline constexpr int IvaRata = 172;
// The element's totals.
inline constexpr int Rata50 = 173;
inline constexpr int Rata110 = 174;
inline constexpr int Rata90 = 175;
inline constexpr int Rata70 = 176;
} // namespace CampiRPSezIII

// The command of the mask's "Avanzate" bar that prints the summary.
inline constexpr int ComandoRiepilogoRPSezIII = 500;
// The layout section of the cadastral block.
inline constexpr int SezioneDatiCatastali = 4;
// The base page of the summary print.
inline const QString PaginaBaseRiepilogoRPSezIII = QStringLiteral("2025-3641.pdf");

const TDescrittoreQuadro& DescrittoreQuadroRPSezIII();
// The chain of the codes of an expense over tbgen_2025_eseziii.
const TCatenaCascata& CatenaRPSezIII();
bool ApriQuadroRPSezIII();
// Recomputes and saves every element of the current return (RN and menu command 205).
bool RicalcolaQuadroRPSezIII();
