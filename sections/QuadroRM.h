/*
 * Gives the mask numbers of the section's fields as named constants and declares the two entry
 * points that describe the section and open it. The names are grouped by section of the form
 * rather than strictly by number, and the numbers have gaps, so a number taken from a neighbour
 * plus one may belong to no name here. Because the constants are constexpr, they can serve as case
 * labels and as members of static tables. The descriptor type is only forward declared, so code
 * that reads its members needs the full definition from elsewhere.
 */
#pragma once

// Section RM (IdRes 16): income taxed separately or under substitute taxes - indemnities with their
// option for ordinary taxation, income received by heirs, foreign capital income, amounts taxed
// at fixed rates and one at the taxpayer's average IRPEF rate, taken from RN.

struct TDescrittoreQuadro;

// The fields of the section by their IdMask.
namespace CampiRM {
// Section I: indemnities and other separately taxed income; X boxes send a row to ordinary
// taxation.
inline constexpr int CodiceIndennita = 103;
inline constexpr int AnnoIndennita = 104;
inline constexpr int Indennita = 105;
inline constexpr int IndennitaSuccessiva = 106;
inline constexpr int RitenuteIndennita = 107;
inline constexpr int RitenuteIndennitaSuccessive = 108;
inline constexpr int OrdinariaIndennita = 109;
inline constexpr int CodiceAltriRedditi = 110;
inline constexpr int AnnoAltriRedditi = 111;
inline constexpr int AltriRedditi = 112;
inline constexpr int RitenuteAltriRedditi = 113;
inline constexpr int OrdinariaAltriRedditi = 114;
inline constexpr int CodiceOneriRimborsati = 115;
inline constexpr int AnnoOneriRimborsati = 116;
inline constexpr int OneriRimborsati = 117;
inline constexpr int OrdinariaOneriRimborsati = 118;
inline constexpr int AltriOneriRimborsati = 119;
inline constexpr int OrdinariaAltriOneri = 120;
inline constexpr int CodiceEredi = 121;
inline constexpr int AnnoEredi = 122;
inline constexpr int RedditiEredi = 123;
inline constexpr int SpeseEredi = 124;
inline constexpr int RitenuteEredi = 125;
inline constexpr int OrdinariaEredi = 126;
inline constexpr int AltriSeparati = 127;
inline constexpr int RitenuteAltriSeparati = 128;
inline constexpr int AnnoAltriSeparati = 129;
inline constexpr int AltriSeparatiSuccessivi = 130;
// The numbering skips 131 here, as it does at several later points (138, 142 and 150 among them).
// Code that walks or clears a span of numbers therefore also passes over numbers without a name in
// this list.
inline constexpr int TotaleSeparati = 132;
inline constexpr int RitenuteSeparati = 133;
inline constexpr int ImpostaSeparati = 134;
inline constexpr int RedditiOrdinaria = 135;
inline constexpr int RitenuteOrdinaria = 136;
// Section II: foreign capital income and amounts at fixed rates.
inline constexpr int TipoEstero = 137;
inline constexpr int AliquotaEstero = 139;
inline constexpr int ImportoEstero = 140;
inline constexpr int DetrazioneEstero = 141;
inline constexpr int OpzioneEstero = 143;
inline constexpr int ImpostaEstero = 144;
inline constexpr int AliquotaLibera = 145;
inline constexpr int ImportoLibero = 146;
inline constexpr int ImpostaLibera = 147;
inline constexpr int Importo20 = 148;
inline constexpr int Imposta20 = 149;
inline constexpr int Importo10 = 151;
inline constexpr int Ritenute10 = 152;
inline constexpr int Imposta10 = 153;
inline constexpr int Dovuto10 = 154;
inline constexpr int ImportoB20 = 155;
inline constexpr int DiCuiB20 = 156;
inline constexpr int ImpostaB20 = 157;
inline constexpr int Importo23 = 158;
inline constexpr int Imposta23 = 159;
inline constexpr int Importo15 = 160;
inline constexpr int Acconti15 = 161;
inline constexpr int Eccedenza15 = 162;
inline constexpr int Compensata15 = 163;
inline constexpr int Esclusione15 = 165;
inline constexpr int Imposta15 = 166;
inline constexpr int Debito15 = 167;
inline constexpr int Credito15 = 168;
inline constexpr int PrimoAcconto15 = 169;
inline constexpr int SecondoAcconto15 = 170;
inline constexpr int Importo25 = 172;
inline constexpr int Ritenute25 = 173;
inline constexpr int Imposta25 = 174;
inline constexpr int AliquotaDoppia = 175;
inline constexpr int PrimoImportoDoppio = 176;
inline constexpr int PrimaImpostaDoppia = 177;
inline constexpr int SecondoImportoDoppio = 178;
inline constexpr int SecondaImpostaDoppia = 179;
inline constexpr int TotaleDoppio = 180;
inline constexpr int AnnoDoppio = 182;
// The jump from 182 to 195 is the widest gap in the list. Nothing here names the numbers between,
// so they should not be taken as free for a new constant before the mask's own layout has been
// checked.
inline constexpr int Importo7 = 195;
inline constexpr int Imposta7 = 196;
// Section III: the amount taxed at the average IRPEF rate, and the later bands.
inline constexpr int ImportoAliquotaMedia = 198;
inline constexpr int RitenuteAliquotaMedia = 199;
inline constexpr int AliquotaMedia = 201;
inline constexpr int ImpostaAliquotaMedia = 202;
inline constexpr int DifferenzaAliquotaMedia = 203;
inline constexpr int CreditiSaldo = 204;
inline constexpr int EccedenzaSaldo = 205;
inline constexpr int VersamentiSaldo = 206;
inline constexpr int ImpostaSaldo = 207;
inline constexpr int DebitoSaldo = 208;
inline constexpr int CreditoSaldo = 209;
inline constexpr int ImportoC15 = 211;
inline constexpr int ImpostaC15 = 212;
inline constexpr int Importo16 = 216;
inline constexpr int Imposta16 = 217;
inline constexpr int Detrazione16 = 218;
inline constexpr int Dovuto16 = 219;
inline constexpr int ImportoB16 = 222;
inline constexpr int ImpostaB16 = 223;
inline constexpr int DetrazioneB16 = 224;
inline constexpr int DovutoB16 = 225;
inline constexpr int QuadroRiferimento = 228;
inline constexpr int RigoRiferimento = 229;
inline constexpr int ImportoRiferimento = 231;
inline constexpr int DetrazioneRiferimento = 232;
inline constexpr int CategoriaReddito = 233;
inline constexpr int PercentualeCategoria = 234;
inline constexpr int CodiceTassazione = 235;
inline constexpr int ImportoCategoria = 236;
inline constexpr int ImpostaCategoria = 237;
inline constexpr int VersatoCategoria = 238;
inline constexpr int DebitoCategoria = 239;
inline constexpr int CreditoCategoria = 240;
inline constexpr int DataInizio = 241;
inline constexpr int DataFine = 242;
// Follows 244, the number of Mesi1, and not 242, the number of DataFine listed just above. The
// pair of numbers skipped in between belongs to the first period, named further down.
inline constexpr int Percentuale = 245;
// Years (0-99) and months (0-11) of the periods of the 20 % bands.
inline constexpr int Anni1 = 243;
inline constexpr int Mesi1 = 244;
inline constexpr int Anni2 = 251;
inline constexpr int Mesi2 = 252;
inline constexpr int Anni3 = 253;
inline constexpr int Mesi3 = 254;
// From the fourth period the order turns round: months come before years (270 then 271, 272 then
// 273), while in the first three periods years come first (243 then 244). Reaching the months as
// years plus one works for periods 1 to 3 and would read the wrong field for 4 and 5.
inline constexpr int Mesi4 = 270;
inline constexpr int Anni4 = 271;
inline constexpr int Mesi5 = 272;
inline constexpr int Anni5 = 273;
// Payment kinds (advance, balance, instalment).
inline constexpr int TipoPagamento1 = 249;
inline constexpr int TipoPagamento2 = 257;
inline constexpr int TipoPagamento3 = 267;
inline constexpr int TipoPagamento4 = 276;
inline constexpr int ImportoC20 = 248;
inline constexpr int ImportoC20Bis = 250;
inline constexpr int ImportoC20Ter = 256;
inline constexpr int ImportoC20Quater = 258;
inline constexpr int RiduzioneC20 = 259;
inline constexpr int BaseC20 = 260;
inline constexpr int ImpostaC20 = 261;
inline constexpr int MinimoC20 = 262;
inline constexpr int VersatoC20 = 263;
inline constexpr int DovutoC20 = 264;
// The second block repeats the pattern of the first, though not at a constant distance: ImportoC20
// to ImportoC20Quater spans 248 to 258, and ImportoD20 to ImportoD20Quater spans 266 to 277. One
// set cannot be derived from the other by adding a fixed offset.
inline constexpr int ImportoD20 = 266;
inline constexpr int ImportoD20Bis = 268;
inline constexpr int ImportoD20Ter = 275;
inline constexpr int ImportoD20Quater = 277;
inline constexpr int BaseD20 = 278;
inline constexpr int ImpostaD20 = 279;
inline constexpr int DetrazioneD20 = 280;
inline constexpr int VersatoD20 = 281;
inline constexpr int CreditiD20 = 282;
inline constexpr int DovutoD20 = 283;
inline constexpr int Importo17 = 284;
inline constexpr int Imposta17 = 285;
} // namespace CampiRM

// Returns a reference, so the forward declaration above is enough for files that only pass the
// descriptor on.
const TDescrittoreQuadro& DescrittoreQuadroRM();
// Opens section RM of the current return.
bool ApriQuadroRM();
