/*
 * Holds the code and description tables behind the pick lists of the RF and RG sections, and turns
 * an income reduction code into the factor it stands for. The tables are compile-time arrays
 * hidden in an unnamed namespace; read-only spans at the end give other code its view of them, in
 * the form CaricaElencoCodici takes. One table has a second role: the codes it offers in a list
 * are also searched by the factor lookup, which uses the row's position to read a parallel array
 * of factors. There is no state that changes, so nothing has to be loaded or called first.
 */
#include "sections/LibListeRFRG.h"

#include <algorithm>
#include <iterator>

namespace LocaliLibListeRFRG {
namespace {

// Rows stand in the order the list shows them, because CaricaElencoCodici adds them as they come
// and does not sort. The codes are text: sorted as strings, "10" would land between "1" and "2",
// so a new cause has to be put at its numeric place by hand. Long descriptions are adjacent
// literals that the compiler joins with nothing in between, which is why a piece that breaks
// between words ends with a blank; without it the two words would run together on screen. The
// amounts and percentages quoted are wording only and no calculation here reads them.
constexpr TCodiceElenco CauseEsclusioneISA[] = {
    {"1", "inizio dell’attività nel corso del periodo d’imposta"},
    {"2", "cessazione dell’attività nel corso del periodo d’imposta"},
    {"3", "ammontare di ricavi dichiarati di cui all’articolo 85, comma 1, esclusi quelli di cui alla lettera c), d) "
          "ed e) o compensi di cui all’articolo 54, comma 1, del TUIR, superiore a 5.164.569 euro"},
    {"4", "periodo di non normale svolgimento dell’attività"},
    {"5", "determinazione del reddito con criteri “forfetari”"},
    {"6", "classificazione in una categoria reddituale diversa da quella prevista dal quadro degli elementi contabili "
          "contenuto nel Modello ISA approvato per l’attività esercitata"},
    {"7", "esercizio di due o più attività di impresa, non rientranti nel medesimo indice sintetico di affidabilità "
          "fiscale, qualora l’importo dei ricavi dichiarati relativi alle attività non rientranti tra quelle prese in "
          "considerazione dall’indice sintetico di affidabilità fiscale relativo all’attività prevalente superi il 30 "
          "per cento dell’ammontare totale dei ricavi dichiarati"},
    {"8", "enti del Terzo settore non commerciali che optano per la determinazione forfetaria del reddito di impresa ai "
          "sensi dell’art. 80 del decreto legislativo n. 117 del 3 luglio 2017"},
    {"9", "organizzazioni di volontariato e associazioni di promozione sociale che applicano il regime forfetario ai "
          "sensi dell’art. 86 del decreto legislativo n. 117 del 3 luglio 2017"},
    {"10", "imprese sociali di cui al decreto legislativo n. 112 del 3 luglio 2017"},
    {"11", "società cooperative, società consortili e consorzi che operano esclusivamente a favore delle imprese socie "
           "o associate e società cooperative costituite da utenti non imprenditori che operano esclusivamente a favore "
           "degli utenti stessi"},
    {"12", "imprese che esercitano, in ogni forma di società cooperativa le attività di “Trasporto con taxi” - codice "
           "attività 49.33.10 e di “Trasporto mediante noleggio di autovetture da rimessa con conducente” - codice "
           "attività 49.33.20, di cui all’ISA DG72U"},
    {"13", "corporazioni dei piloti di porto esercenti le attività di cui all’ISA DG77U"},
    {"14", "soggetti che svolgono attività d’impresa, arte o professione partecipanti a un gruppo IVA di cui al Titolo "
           "V-bis del decreto del Presidente della Repubblica 26 ottobre 1972, n. 633"},
};

// The position of a row matters here as well as its code, since CoefficienteRiduzioneReddito uses
// it to pick the factor from CoefficientiRiduzione. The codes skip from "1" and "2" to "4", so the
// code cannot serve as the index: "4" is the third row, at index 2. Adding, removing or moving a
// row calls for the same change in the factor array. The percentage in each description and its
// factor state one fact twice, 50, 30 and 10 per cent against 0.5, 0.3 and 0.1, and have to be
// changed together.
constexpr TCodiceElenco RiduzioneReddito[] = {
    {"1", "Se il reddito concorre alla formazione del reddito complessivo nella misura del 50 per cento"},
    {"2", "Per coloro che fruiscono dell’agevolazione prevista dal comma 1 dell'articolo 16. In tal caso il reddito "
          "concorre alla formazione del reddito complessivo limitatamente al 30% del relativo ammontare"},
    {"4", "Per coloro che fruiscono dell’agevolazione prevista dal comma 5-bis dell'articolo 16, in quanto hanno "
          "trasferito la residenza in una delle seguenti regioni: Abruzzo, Molise, Campania, Puglia, Basilicata, "
          "Calabria, Sardegna e Sicilia. In tal caso il reddito concorre alla formazione del reddito complessivo "
          "limitatamente al 10% del relativo ammontare"},
};
// Code "3" is a combination: it covers the case where amounts come from both kinds of source, so
// one code is enough to describe it and the first two need not be given together. Its description
// speaks of the preceding points instead of naming codes, so it makes sense only while the rows
// for "1" and "2" stand above it. A further source added to the list would also leave open which
// points that wording covers.
constexpr TCodiceElenco ProvenienzaTrasparenza[] = {
    {"1", "qualora gli importi siano ricevuti da società trasparenti"},
    {"2", "qualora gli importi siano ricevuti da Trust trasparente o misto"},
    {"3", "qualora gli importi siano ricevuti da entrambi i soggetti di cui ai precedenti punti"},
};

// As in the table above, "3" stands for "1" and "2" together, so code that asks whether the column
// 3A case applies has to accept "1" and "3", and for column 3B "2" and "3". Here the description
// of the combined case names the other two codes by number, so renumbering them means rewording it
// too. The column names in the text are also plain wording: nothing links them to the fields of a
// mask, and a renamed column has to be followed here by hand.
constexpr TCodiceElenco PartecipazioniCPB[] = {
    {"1", "se tali soggetti partecipati CPB sono quelli di cui alla colonna 3A"},
    {"2", "se tali soggetti partecipati CPB sono quelli di cui alla colonna 3B"},
    {"3", "se si tratta di entrambi i soggetti di cui ai codici 1 e 2"},
};

// The two codes exclude each other by whether the ruling request was filed: "1" when it was not,
// "2" when it was but brought no favourable answer. Both take for granted that the conditions for
// setting the CFC rules aside are met, so neither describes a taxpayer who lacks them. A request
// that was answered favourably has no code in this list. CFCQuadroRG carries the same two cases
// under the same codes, so a change of meaning made here has to be repeated there.
constexpr TCodiceElenco CFCQuadroRF[] = {
    {"1", "in caso di mancata presentazione dell’istanza di interpello e sussistenza delle condizioni per la "
          "disapplicazione della disciplina CFC"},
    {"2", "in caso di presentazione dell’istanza di interpello, in assenza di risposta favorevole, e "
          "sussistenza delle condizioni per la disapplicazione della disciplina CFC"},
};

// Codes and cases match CFCQuadroRF row for row; the descriptions differ just in their closing
// punctuation, a semicolon and a full stop here and none there. Code that interprets a chosen
// value can therefore treat "1" and "2" alike for both sections. Because the arrays are separate,
// the compiler does not notice when one is edited and the other is not, and the two sections would
// then explain the same code differently.
constexpr TCodiceElenco CFCQuadroRG[] = {
    {"1", "in caso di mancata presentazione dell’istanza di interpello e sussistenza delle condizioni per la "
          "disapplicazione della disciplina CFC;"},
    {"2", "in caso di presentazione dell’istanza di interpello, in assenza di risposta favorevole, e "
          "sussistenza delle condizioni per la disapplicazione della disciplina CFC."},
};

// The numbering has gaps, so a code says nothing about its row: "3" is the second row and "99",
// the catch-all for increases not listed elsewhere, closes the table. Find rows by comparing
// codes, not by indexing. A number has its meaning within one table only: "34" here concerns
// business assets lent for private use, while in AltreVariazioniDiminuzione it concerns deductible
// lease payments. The description of "35" sends the reader to that other "34", so renumbering the
// decrease table would leave this text pointing at the wrong entry.
constexpr TCodiceElenco AltreVariazioniAumento[] = {
    {"1", "il 40 per cento dei dividendi formati con utili prodotti dalla società o ente partecipato fino "
          "all’esercizio in corso al 31 dicembre 2007 ovvero il 49,72 per cento dei dividendi formati con "
          "utili prodotti dalla società o ente partecipato a partire dall’esercizio successivo a quello in "
          "corso al 31 dicembre 2007 e fino all’esercizio in corso al 31 dicembre 2016 ovvero la quota pari al "
          "58,14 per cento dei dividendi formati con utili prodotti dalla società o ente partecipato a partire "
          "dall’esercizio successivo a quello in corso al 31 dicembre 2016 (art. 1, comma 1, del d.m. 26 "
          "maggio 2017), qualora imputati per competenza negli esercizi precedenti ed incassati nel periodo di "
          "imposta oggetto della presente dichiarazione"},
    {"3", "l’ammontare delle spese di vitto e alloggio sostenute per le trasferte effettuate fuori dal "
          "territorio comunale dai lavoratori dipendenti e assimilati, per la parte eccedente i limiti "
          "stabiliti dall’art. 95, comma 3 del TUIR"},
    {"4", "l’ammontare non deducibile dei canoni di locazione, anche finanziaria, e delle spese relative al "
          "funzionamento di strutture recettive (art. 95, comma 2, del TUIR)"},
    {"5", "il valore normale dei beni destinati al consumo personale o familiare dell’imprenditore o destinati "
          "a finalità estranee all’esercizio dell’impresa"},
    {"6", "l’ammontare delle svalutazioni delle partecipazioni in società di tipo personale o in GEIE – Gruppo "
          "europeo di interesse economico – residenti nel territorio dello Stato ovvero non residenti ma con "
          "stabile organizzazione;"},
    {"7", "i redditi imputati da trust trasparenti o misti;"},
    {"9", "dai contribuenti che nel periodo d’imposta successivo intendono avvalersi del regime forfetario di "
          "cui all’articolo 1, commi da 54 a 89 della legge 23 dicembre 2014, n. 190, l’ammontare delle quote "
          "residue dei componenti positivi di reddito relativi ad esercizi precedenti a quello da cui ha "
          "effetto il nuovo regime, la cui tassazione o deduzione è stata rinviata in conformità alle "
          "disposizioni del TUIR"},
    {"10", "l’ammontare della differenza positiva risultante dal realizzo entro la fine del terzo periodo "
           "d’imposta successivo a quello di esercizio dell’opzione di cui all’art. 1, comma 48, della legge 24 "
           "dicembre 2007, n. 244 (finanziaria 2008), dei beni oggetto di riallineamento ai sensi dell’art. 2, "
           "comma 2, del decreto del Ministro dell’Economia e delle Finanze 3 marzo 2008"},
    {"13", "l’ammontare delle plusvalenze patrimoniali e delle sopravvenienze attive determinate ai sensi degli "
           "artt. 86 e 88 del TUIR, qualora non sia stato imputato al conto economico o vi sia stato in misura "
           "inferiore a quello determinato in base agli stessi articoli, tenendo conto in tal caso della "
           "differenza"},
    {"15", "la differenza negativa tra il valore determinato ai sensi del comma 7 dell’art. 110, del TUIR dei "
           "beni ceduti e/o dei servizi prestati e il ricavo contabilizzato (ovvero la differenza tra il costo "
           "contabilizzato e il valore determinato ai sensi del citato comma 7 dei beni e/o dei servizi "
           "ricevuti)"},
    {"17", "l’intero ammontare dei costi e delle spese di beni e servizi direttamente utilizzati per il "
           "compimento di atti o attività che configurano condotte delittuose non colpose (decreto-legge 2 "
           "marzo 2012, n. 16"},
    {"18", "l’ammontare dei contributi ad associazioni non corrisposti nel periodo d’imposta oggetto della "
           "presente dichiarazione ovvero corrisposti indipendentemente da una formale deliberazione da parte "
           "dell’associazione a cui affluiscono, in quanto indeducibili ai sensi dell’art. 99, comma 3, del TUIR"},
    {"29", "l’ammontare dei costi e delle spese sostenute relative all’attività di noleggio occasionale di "
           "imbarcazioni e navi da diporto per cui è stata richiesta l’applicazione dell’imposta sostitutiva di "
           "cui all’art. 49-bis del decreto legislativo 18 luglio 2005, n. 171"},
    {"30", "gli utili che sono stati oggetto di agevolazione per le imprese che hanno sottoscritto o aderito a "
           "un contratto di rete, nell’ipotesi in cui, ai sensi dell’articolo 42, comma 2-quater del D.L. n. 78 "
           "del 2010, nel periodo d’imposta oggetto della presente dichiarazione, la riserva appositamente "
           "istituita sia stata utilizzata per scopi diversi dalla copertura di perdite ovvero sia venuta meno "
           "l’adesione al contratto di rete"},
    {"33", "i redditi imputati per trasparenza dai fondi immobiliari, anche di diritto estero (art. 13 del "
           "d.lgs. 4 marzo 2014, n. 44), diversi da quelli di cui al comma 3 dell’art. 32 del decreto legge 31 "
           "maggio 2010 n. 78, come modificato dall’art. 8 del decreto legge 13 maggio 2011, n. 70, e dalle "
           "società di investimento a capitale fisso (SICAF) che investono in beni immobili nelle misure "
           "indicate dalle disposizioni civilistiche (art. 9 del d.lgs. 4 marzo 2014, n. 44), qualora il "
           "partecipante, diverso dai soggetti indicati nel suddetto comma 3, possieda quote di partecipazione "
           "in misura superiore al 5 per cento del patrimonio del fondo o della società;"},
    {"34", "costi relativi ai beni dell’impresa, concessi in godimento all’imprenditore e/o ai propri "
           "familiari, per fini privati, per un corrispettivo annuo inferiore al valore di mercato del diritto "
           "di godimento, non deducibili dal reddito imponibile ai sensi dell’art. 2, comma 36-quaterdecies, "
           "del decreto-legge 13 agosto 2011, n. 138 (circolare dell’Agenzia delle entrate n. 24/E del 15 "
           "giugno 2012)"},
    {"35", "l’ammontare dei canoni di locazione finanziaria indeducibile ai sensi dell’art.102, comma 7, del "
           "TUIR (per l’ammontare deducibile si vedano le istruzioni al codice 34 del rigo RF55 “Altre "
           "variazioni in diminuzione”)"},
    {"39", "i redditi di cui al comma 3 dell’art. 166 del TUIR, determinati a seguito del trasferimento "
           "all’estero. Tale ammontare non deve tener conto della plusvalenza soggetta a tassazione separata"},
    {"41", "l’eccedenza delle svalutazioni dei crediti e degli accantonamenti per rischi su crediti, rispetto "
           "all’importo deducibile ai sensi dell’art. 106, comma 1, del TUIR"},
    {"43", "l’ammontare degli utili provenienti da imprese o enti residenti o localizzati in Stati o territori "
           "a regime fiscale privilegiato individuati in base ai criteri di cui all’art. 47-bis comma 1, del "
           "TUIR, qualora imputati per competenza negli esercizi precedenti ed incassati nel periodo d’imposta "
           "oggetto della presente dichiarazione, sempreché gli stessi utili non siano già stati imputati al "
           "socio ai sensi del comma 6 dell’art. 167 del TUIR."},
    {"44", "la quota imponibile degli utili, imputati per competenza negli esercizi precedenti ed incassati nel "
           "periodo d’imposta oggetto della presente dichiarazione, provenienti da partecipazioni in imprese o "
           "enti esteri residenti o localizzati in Stati o territori a regime fiscale privilegiato individuati "
           "in base ai criteri di cui all’art. 47-bis, comma 1, del TUIR, qualora il contribuente intenda far "
           "valere la sussistenza, sin dal primo periodo di possesso della partecipazione, della condizione "
           "indicata nel comma 2 lett. b) del citato art. 47-bis, ma non abbia presentato l’istanza di "
           "interpello prevista dal comma 3 del medesimo articolo, ovvero, avendola presentata, non abbia "
           "ricevuto risposta favorevole, sempreché gli stessi utili non siano già stati imputati al socio ai "
           "sensi del comma 6 dell’art. 167 del TUIR. Tale quota è pari al 40 per cento dei dividendi formati "
           "con utili prodotti fino all’esercizio in corso al 31 dicembre 2007 ovvero pari al 49,72 per cento "
           "dei dividendi formati con utili prodotti a partire dall’esercizio successivo a quello in corso al "
           "31 dicembre 2007 e fino all’esercizio in corso al 31 dicembre 2016 ovvero al 58,14 per cento dei "
           "dividendi formati con utili prodotti a partire dall’esercizio successivo a quello in corso al 31 "
           "dicembre 2016 (art. 1, comma 1, del d.m. 26 maggio 2017)"},
    {"45", "in caso di esercizio dell’opzione di cui all’art. 168-ter del TUIR, la somma algebrica, se "
           "negativa, dei redditi e delle perdite di tutte le stabili organizzazioni all’estero, comprese "
           "quelle che soddisfano le condizioni di cui al comma 4 dell’art. 167 del TUIR, in assenza "
           "dell’esimente di cui al comma 5 del citato art. 167"},
    {"46", "l’ammontare del reddito imponibile delle stabili organizzazioni all’estero, a seguito "
           "dell’applicazione della disciplina di cui al comma 7 dell’art. 168-ter del TUIR, pari alla somma "
           "degli importi indicati nella colonna 10 del rigo RF130 di tutti i moduli compilati"},
    {"47", "la variazione fiscale conseguente all’applicazione del comma 7 dell’art. 110 del TUIR alle "
           "transazioni intercorse tra l’impresa residente e le proprie stabili organizzazioni all’estero per "
           "le quali è stata esercitata l’opzione per l’esenzione degli utili e delle perdite ai sensi "
           "dell’art. 168-ter del TUIR"},
    {"53", "Per i soggetti che sono transitati dal regime forfetario al regime ordinario, l’importo dei ricavi "
           "che, ancorché di competenza di periodi in cui il reddito è stato determinato in base alle regole "
           "del regime forfetario, concorrono alla determinazione del reddito, in quanto hanno avuto "
           "manifestazione finanziaria nel presente periodo d’imposta (art. 1, comma 72, legge 23 dicembre "
           "2014, n. 190, primo periodo, cfr. Circolare 4 aprile 2016, n. 10, § 4.3.6)"},
    {"54", "Per i soggetti che sono transitati dal regime forfetario e/o dal regime d’impresa minore “per "
           "cassa” al regime ordinario, l’importo dei costi e delle spese di competenza del presente periodo "
           "d’imposta, che non assumono rilevanza nella determinazione del reddito in quanto sostenute nel "
           "periodo di applicazione del regime forfetario (art. 1, comma 72, legge 23 dicembre 2014, n. 190, "
           "cfr. Circolare 4 aprile 2016, n. 10, § 4.3.6), e/o d’impresa minore “per cassa” (Circolare 13 "
           "aprile 2017, n. 11/E)"},
    {"56", "l’importo corrispondente all’adeguamento del costo fiscale al valore determinato ai sensi dell’art. "
           "110, comma 7, del TUIR delle attività e/o passività nonché delle funzioni e rischi ricevuti dalla "
           "branch (si veda il punto 6.1 del provvedimento del direttore dell’Agenzia delle entrate del 28 "
           "agosto 2017)"},
    {"57", "l’importo corrispondente all’adeguamento del costo fiscale al valore determinato ai sensi dell’art. "
           "110, comma 7, del TUIR delle attività e/o passività nonché delle funzioni e rischi ricevuti dalla "
           "casa madre (si veda il punto 6.2 del provvedimento del direttore dell’Agenzia delle entrate del 28 "
           "agosto 2017)"},
    {"58", "nel caso di trasferimento di attività, passività, funzioni e rischi dalla branch esente alla casa "
           "madre o alle altre sue stabili organizzazioni, l’importo corrispondente all’adeguamento del costo "
           "fiscale al valore determinato ai sensi dell’art. 110, comma 7, del TUIR delle predette attività e/o "
           "passività nonché delle funzioni e rischi (si veda il punto 7.5 del provvedimento del direttore "
           "dell’Agenzia delle entrate del 28 agosto 2017)"},
    {"59", "gli utili provenienti dalla branch esente che soddisfa le condizioni di cui al comma 4 dell’art. "
           "167 del TUIR prelevati all’atto del pagamento o del prelevamento (si vedano i punti 9.3 e 9.4 del "
           "provvedimento del direttore dell’Agenzia delle entrate del 28 agosto 2017)"},
    {"62", "l’importo pari alle maggiorazioni delle quote di ammortamento complessivamente dedotte qualora nel "
           "corso del periodo di fruizione della maggiorazione i beni agevolati vengano ceduti a titolo oneroso "
           "o destinati a strutture produttive situate all’estero, anche se appartenenti alla stessa impresa "
           "(art. 7, comma 2, del decreto legge 12 luglio 2018, n. 87)"},
    {"63", "l’importo delle plusvalenze che non ha concorso alla formazione del reddito d’impresa in periodi "
           "d’imposta precedenti, derivanti dalla cessione dei beni immateriali per i quali si è fruito "
           "dell’agevolazione “patent box”, qualora almeno il 90 per cento del corrispettivo derivante dalla "
           "cessione dei predetti beni non sia reinvestito, prima della chiusura del secondo periodo d’imposta "
           "successivo a quello nel quale si è verificata la cessione, in attività di ricerca e sviluppo "
           "finalizzate allo sviluppo, mantenimento e accrescimento di altri beni immateriali (art. 10, comma "
           "4, del decreto interministeriale del 30 luglio 2015)"},
    {"66", "l’importo delle riserve in sospensione d’imposta, da assoggettare a tassazione nell’ipotesi di cui "
           "all’art. 166, comma 5, del TUIR (cfr. istruzioni al quadro TR);"},
    {"67", "per i soggetti che non hanno effettuato l’ammortamento annuo del costo delle immobilizzazioni "
           "materiali e immateriali in applicazione delle disposizioni di cui al comma 7-bis dell’art. 60 del "
           "decreto-legge n. 104 del 2020, la quota di ammortamento dedotta alle stesse condizioni e con gli "
           "stessi limiti previsti dagli articoli 102, 102-bis e 103 del TUIR, a prescindere dall’imputazione "
           "al conto economico non deducibile nel presente periodo d’imposta in quanto il costo fiscale del "
           "bene è già stato ammortizzato"},
    {"68", "la variazione in aumento in applicazione dell’art. 8, comma 1, comma 2, lett. a) e b), e comma 3, e "
           "art. 10, commi 1 e 2, del decreto legislativo 29 novembre 2018, n. 142"},
    {"69", "le quote di ammortamento del maggior valore imputato ai sensi dei commi 4, 8 e 8-bis dell’art. 110 "
           "del decreto-legge 14 agosto 2020, n. 104, alle attività immateriali eccedenti la misura prevista "
           "dal comma 8-ter del medesimo art. 110"},
    {"70", "le spese e gli altri componenti negativi derivanti da operazioni, che hanno avuto concreta "
           "esecuzione, intercorse con imprese residenti ovvero localizzate in Paesi o territori non "
           "cooperativi a fini fiscali nonché derivanti da prestazioni di servizi rese dai professionisti "
           "domiciliati nei predetti Paesi o territori (art. 110, commi da 9-bis a 9-quinquies, del TUIR)"},
    {"71", "i componenti negativi che risultano dalla valutazione delle cripto-attività alla data di chiusura "
           "del periodo di imposta che non concorrono alla formazione del reddito (art. 110, comma 3-bis del "
           "TUIR)"},
    {"99", "le altre variazioni in aumento non espressamente elencate nel quadro"},
};

// Codes whose ministerial wording is not available here show the code alone.
constexpr TCodiceElenco AltreVariazioniDiminuzione[] = {
    {"1", "l’importo degli utili imputati per competenza al conto economico del periodo di imposta oggetto "
          "della presente dichiarazione non ancora percepiti"},
    {"3", ""},
    {"4", ""},
    {"5", ""},
    {"6", ""},
    {"10", ""},
    {"12", "L’importo pari al 10 per cento dell’Irap versata nel periodo d’imposta oggetto della presente "
           "dichiarazione a titolo di saldo, deducibile dal reddito d’impresa (art. 6 del decreto-legge n. 185 "
           "del 2008)."},
    {"14", ""},
    {"15", ""},
    {"21", ""},
    {"24", ""},
    {"25", ""},
    {"28", ""},
    {"29", ""},
    {"31", ""},
    {"32", ""},
    {"33", ""},
    {"34", "l’ammontare dei canoni di locazione finanziaria deducibile ai sensi dell’art. 102, comma 7, del "
           "TUIR, qualora già imputato a conto economico nei precedenti periodi d’imposta; Per i contratti di "
           "locazione finanziaria stipulati a decorrere dal 1° gennaio 2015, la deduzione per l’impresa "
           "utilizzatrice che imputa a conto economico i canoni di locazione finanziaria, è ammessa per un "
           "periodo non inferiore alla metà del periodo di ammortamento (non inferiore ai due terzi, per "
           "contratti stipulati a decorrere dal 29 aprile 2012 e fino al 31 dicembre 2013) corrispondente al "
           "coefficiente stabilito con decreto del Ministro dell’economia e delle finanze. In caso di beni "
           "immobili, la deduzione è ammessa: – per un periodo non inferiore a undici anni, ovvero pari almeno "
           "a diciotto anni, qualora l’applicazione della regola di cui al periodo precedente determini un "
           "risultato inferiore, rispettivamente, a undici anni ovvero superiore a diciotto anni, per i "
           "contratti stipulati a decorrere dal 29 aprile 2012 e fino al 31 dicembre 2013– per un periodo non "
           "inferiore a dodici anni, per i contratti di locazione finanziaria stipulati a decorrere dal 1° "
           "gennaio 2014"},
    {"40", ""},
    {"41", ""},
    {"43", ""},
    {"44", ""},
    {"47", ""},
    {"50", ""},
    {"53", ""},
    {"55", ""},
    {"56", ""},
    {"57", ""},
    {"58", ""},
    {"59", ""},
    {"60", ""},
    {"61", ""},
    {"62", ""},
    {"63", ""},
    {"66", ""},
    {"67", ""},
    {"68", ""},
    {"69", ""},
    {"71", ""},
    {"75", ""},
    {"76", ""},
    {"77", ""},
    {"79", ""},
    {"80", ""},
    {"82", ""},
    {"83", ""},
    {"85", ""},
    {"86", ""},
    {"89", ""},
    {"91", ""},
    {"92", ""},
    {"93", ""},
    {"94", ""},
    {"98", ""},
    {"99", "le altre variazioni in diminuzione non espressamente elencate"},
};

// Several entries share their wording with AltreVariazioniAumento under another number: "11"
// matches "39" there, "22" matches "62" and "25" matches "63". A corrected text has to be carried
// across by content, since equal numbers do not correspond: "10" is about network contracts here
// and about realigned assets there. Even close pairs can differ in a detail that must stay
// different, as with "16" here and "46" there, which refer to line RG41 and line RF130. "99" is
// again the catch-all in last place.
constexpr TCodiceElenco AltriComponentiPositivi[] = {
    {"1", "i dividendi diversi da quelli indicati con il codice 8 e gli interessi attivi di cui all’art. 89 "
          "del TUIR. Gli utili comunque distribuiti dai soggetti di cui all’art. 73, comma 1, del TUIR "
          "rilevano per il 40 per cento del loro ammontare se formati con utili prodotti dalla società o ente "
          "partecipato fino all’esercizio in corso al 31 dicembre 2007 ovvero per il 49,72 per cento se "
          "formati con utili prodotti dalla società o ente partecipato a partire dall’esercizio successivo a "
          "quello in corso al 31 dicembre 2007 e fino all’esercizio in corso al 31 dicembre 2016, ovvero per "
          "il 58,14 per cento, se formati con utili prodotti dall’esercizio successivo a quello in corso al 31 "
          "dicembre 2016 (art. 1, comma 1, del d.m. 26 maggio 2017). La stessa concorrenza limitata si applica "
          "alla remunerazione percepita relativamente ai contratti di associazione in partecipazione e "
          "cointeressenza allorché sia previsto un apporto di capitale o misto"},
    {"2", "i redditi degli immobili relativi all’impresa che non costituiscono beni strumentali per "
          "l’esercizio della stessa, né beni alla cui produzione o al cui scambio è diretta l’attività "
          "dell’impresa medesima. Detti immobili concorrono a formare il reddito nell’ammontare determinato in "
          "base alle disposizioni concernenti i redditi fondiari, per quelli situati nel territorio dello "
          "Stato, o ai sensi dell’art. 70, comma 2, del TUIR, per quelli situati all’estero. Tale disciplina "
          "non si applica per i redditi, dominicali e agrari, dei terreni derivanti dall’esercizio delle "
          "attività agricole di cui all’art. 32 del TUIR, pur se nei limiti ivi stabiliti."},
    {"3", "in caso di locazione di alloggi sociali, il cui reddito non concorre nella misura del 40 per cento, "
          "il 60 per cento di detto reddito. L’agevolazione è subordinata all’autorizzazione della commissione "
          "europea (art. 6, commi 1 e 2, del decreto-legge 28 marzo 2014, n. 47)"},
    {"4", "i canoni derivanti dalla locazione di immobili “strumentali per natura”, non suscettibili, quindi, "
          "di diversa utilizzazione senza radicali trasformazioni qualora gli stessi risultino relativi "
          "all’impresa. In tale ipotesi i canoni vanno assunti nella determinazione del reddito d’impresa "
          "senza alcun abbattimento"},
    {"6", "i proventi conseguiti in sostituzione di redditi derivanti dall’esercizio di attività di impresa e "
          "le indennità conseguite, anche in forma assicurativa, per il risarcimento di danni consistenti "
          "nella perdita dei citati redditi (salvo che trattasi di indennità relative a redditi prodotti in "
          "più anni, per le quali è stata richiesta la tassazione separata), con esclusione dei danni "
          "dipendenti da invalidità permanente o da morte"},
    {"8", "gli utili provenienti da soggetti residenti o localizzati in Stati o territori a regime "
          "privilegiato individuati in base ai criteri di cui all’art. 47-bis, comma 1, del TUIR, se relativi "
          "a redditi non assoggettati a tassazione separata (quadro RM). Si considerano provenienti da imprese "
          "o enti residenti o localizzati in Stati o territori a regime privilegiato gli utili relativi al "
          "possesso di partecipazioni dirette in tali soggetti o di partecipazioni di controllo ai sensi del "
          "comma 2 dell’art. 167 del TUIR, in società residenti all’estero che conseguono utili dalla "
          "partecipazione in imprese o enti residenti o localizzati in Stati o territori a regime privilegiato "
          "e nei limiti di tali utili"},
    {"9", "i redditi imputati da Trust trasparenti o misti di cui l’impresa risulta beneficiaria;"},
    {"10", "gli utili che sono stati oggetto di agevolazione per le imprese che hanno sottoscritto o hanno "
           "aderito a un contratto di rete, nell’ipotesi in cui, ai sensi dell’articolo 42, comma 2-quater del "
           "D.L. n. 78 del 2010, nel periodo d’imposta oggetto della presente dichiarazione, la riserva "
           "appositamente istituita sia stata utilizzata per scopi diversi dalla copertura di perdite ovvero "
           "sia venuta meno l’adesione al contratto di rete"},
    {"11", "i redditi di cui al comma 3 dell’art. 166 del TUIR, determinati a seguito del trasferimento "
           "all’estero. Tale ammontare non deve tener conto della plusvalenza soggetta a tassazione separata"},
    {"12", "i redditi imputati per trasparenza dai fondi immobiliari, anche di diritto estero (art. 13 del "
           "d.lgs. 4 marzo 2014, n. 44), diversi da quelli di cui al comma 3 dell’art. 32 del decreto legge 31 "
           "maggio 2010 n. 78 e dalle società di investimento a capitale fisso (SICAF) che investono in beni "
           "immobili nelle misure indicate dalle disposizioni civilistiche (art. 9 del d.lgs. 4 marzo 2014, n. "
           "44), qualora il partecipante, diverso dai soggetti indicati nel suddetto comma 3, possieda quote di "
           "partecipazione in misura superiore al 5 per cento del patrimonio del fondo o della società"},
    {"13", "la quota dei contributi destinati all’acquisto di beni ammortizzabili, nell’ipotesi in cui il costo "
           "dei beni sia registrato al lordo dei contributi ricevuti"},
    {"14", "gli interessi e altri proventi derivanti dal possesso di obbligazioni e titoli similari. Nel caso "
           "in cui tali interessi e proventi siano stati assoggettati ad imposta sostitutiva, gli stessi "
           "concorrono a formare il reddito d’impresa e l’imposta sostitutiva si intende versata a titolo "
           "d’acconto"},
    {"15", "la quota imponibile degli utili provenienti da partecipazioni in imprese o enti esteri residenti o "
           "localizzati in Stati o territori a regime fiscale privilegiato, individuati in base ai criteri di "
           "cui all’art. 47-bis, comma 1, del TUIR, qualora il contribuente intenda far valere la sussistenza, "
           "sin dal primo periodo di possesso della partecipazione, della condizione indicata nel comma 2, "
           "lett. b), del citato art. 47-bis, ma non abbia presentato l’istanza di interpello prevista dal "
           "comma 3 del medesimo articolo ovvero, avendola presentata, non abbia ricevuto risposta favorevole. "
           "Tale quota è pari al 40 per cento dei dividendi formati con utili prodotti fino all’esercizio in "
           "corso al 31 dicembre 2007 ovvero la quota pari al 49,72 per cento dei dividendi formati con utili "
           "prodotti a partire dall’esercizio successivo a quello in corso al 31 dicembre 2007 e fino "
           "all’esercizio in corso al 31 dicembre 2016, ovvero al 58,14 per cento dei dividendi formati con "
           "utili prodotti a partire dall’esercizio successivo a quello in corso al 31 dicembre 2016 (art. 1, "
           "comma 1, del d.m. 26 maggio 2017)"},
    {"16", "l’ammontare del reddito imponibile delle stabili organizzazioni all’estero, a seguito "
           "dell’applicazione della disciplina di cui al comma 7 dell’art. 168-ter del TUIR, pari alla somma "
           "degli importi indicati nella colonna 10 del rigo RG41 di tutti i moduli compilati"},
    {"17", "da parte dei contribuenti che nel periodo d’imposta successivo intendono avvalersi del regime "
           "forfetario di cui all’articolo 1, commi da 54 a 75 della legge 23 dicembre 2014, n. 190, "
           "l’ammontare delle quote residue dei componenti positivi di reddito relativi ad esercizi precedenti "
           "a quello da cui ha effetto il nuovo regime, la cui tassazione o deduzione è stata rinviata in "
           "conformità alle disposizioni del TUIR"},
    {"21", "gli utili provenienti dalla branch esente che soddisfa le condizioni di cui al comma 4 dell’art. "
           "167 del TUIR distribuiti ai soci di casa madre (si vedano i punti 9.3 e 9.4 del provvedimento del "
           "Direttore dell’Agenzia delle Entrate del 28 agosto 2017)"},
    {"22", "l’importo pari alle maggiorazioni delle quote di ammortamento complessivamente dedotte qualora nel "
           "corso del periodo di fruizione della maggiorazione i beni agevolati vengano ceduti a titolo oneroso "
           "o destinati a strutture produttive situate all’estero, anche se appartenenti alla stessa impresa "
           "(art. 7, comma 2, del decreto legge 12 luglio 2018, n. 87)"},
    {"24", "i contributi, gli indennizzi e i risarcimenti, connessi al crollo di un tratto del viadotto "
           "Polcevera dell’autostrada A10, nel Comune di Genova, avvenuto il 14 agosto 2018, di qualsiasi "
           "natura e indipendentemente dalle modalità di fruizione e contabilizzazione, percepiti dai soggetti "
           "privati, proprietari o titolari di diritti di godimento o residenti o domiciliati o che hanno sede "
           "o unità locali in immobili che abbiano subito danni direttamente conseguenti al crollo, verificati "
           "con perizia asseverata (art. 3, comma 2, del decreto-legge 28 settembre 2018, n. 109)"},
    {"25", "l’importo delle plusvalenze che non ha concorso alla formazione del reddito d’impresa in periodi "
           "d’imposta precedenti, derivanti dalla cessione dei beni immateriali per i quali si è fruito "
           "dell’agevolazione “patent box”, qualora almeno il 90 per cento del corrispettivo derivante dalla "
           "cessione dei predetti beni non sia reinvestito, prima della chiusura del secondo periodo d’imposta "
           "successivo a quello nel quale si è verificata la cessione, in attività di ricerca e sviluppo "
           "finalizzate allo sviluppo, mantenimento e accrescimento di altri beni immateriali (art. 10, comma "
           "4, del decreto interministeriale del 30 luglio 2015)"},
    {"26", "in caso di contratti di locazione con clausola di trasferimento della proprietà vincolante per "
           "ambedue le parti e di vendita con riserva di proprietà di alloggi sociali, il cui reddito non "
           "concorre nella misura del 40 per cento, il 60 per cento del reddito. L’efficacia della disposizione "
           "è subordinata al positivo perfezionamento del procedimento di autorizzazione della Commissione "
           "Europea di cui all’art. 107 del TFUE (art. 8, comma 5-bis, del D.L. 28 marzo 2014, n. 47)"},
    {"99", "gli altri componenti positivi non espressamente elencati"},
};

// Codes whose ministerial wording is not available here show the code alone.
constexpr TCodiceElenco AltriComponentiNegativi[] = {
    {"2", ""},
    {"3", "i canoni di locazione non finanziaria e/o di noleggio nonché i canoni di locazione finanziaria "
          "diversi da quelli indicati nel rigo RG20"},
    {"4", ""},
    {"5", ""},
    {"6", ""},
    {"7", ""},
    {"8", ""},
    {"9", ""},
    {"10", ""},
    {"11", ""},
    {"12", ""},
    {"13", ""},
    {"14", "l’importo pari al 10 per cento dell’IRAP, versata nel periodo d’imposta oggetto della presente "
           "dichiarazione a titolo di saldo, deducibile dal reddito d’impresa per effetto delle disposizioni di "
           "cui all’articolo 6, comma 1, del decreto legge n. 185 del 29 novembre 2008, convertito, con "
           "modificazioni, dalla legge 28 gennaio 2009, n. 2. Con gli stessi criteri si potrà tener conto anche "
           "dell’IRAP versata a seguito di ravvedimento operoso, ovvero di iscrizione a ruolo di imposte dovute "
           "per effetto della riliquidazione della dichiarazione o di attività di accertamento (circolare n. 16 "
           "del 14 aprile 2009); "},
    {"15", ""},
    {"16", ""},
    {"17", ""},
    {"19", ""},
    {"20", ""},
    {"21", ""},
    {"22", ""},
    {"23", ""},
    {"26", ""},
    {"27", ""},
    {"28", ""},
    {"29", ""},
    {"30", ""},
    {"31", ""},
    {"34", ""},
    {"35", ""},
    {"36", ""},
    {"37", ""},
    {"38", ""},
    {"41", ""},
    {"42", ""},
    {"43", ""},
    {"44", ""},
    {"45", ""},
    {"47", ""},
    {"49", ""},
    {"50", ""},
    {"53", ""},
    {"54", ""},
    {"55", ""},
    {"56", ""},
    {"57", ""},
    {"99", "gli altri componenti negativi non espressamente elencati. "},
};

// The factors of the codes of RiduzioneReddito, in its order.
constexpr double CoefficientiRiduzione[] = {0.5, 0.3, 0.1};
// Stops the build when a reduction code is added without a factor, or a factor without a code;
// otherwise the lookup could read past the end of the factors. It compares lengths, 3 and 3 at
// present, and cannot see the order. If a row "3" were inserted between "2" and "4" but its factor
// appended at the end, the check would pass, yet "3" would get 0.1 and "4" the new factor. The
// test works at compile time because both are true arrays, whose size is part of their type.
static_assert(std::size(CoefficientiRiduzione) == std::size(RiduzioneReddito));

} // namespace
} // namespace LocaliLibListeRFRG

// The spans from here on are built from constant arrays by a constexpr constructor, so they are
// ready before any run-time initialisation starts. A static object in another source file can
// therefore use them in its own constructor, whatever the order in which the files are
// initialised. That holds while the tables stay constexpr arrays; a container filled at run time
// would bring the order of initialisation back into play. For this table the span covers codes "1"
// to "14" without gaps, though index 0 holds "1".
const std::span<const TCodiceElenco> ListaCauseEsclusioneISA(LocaliLibListeRFRG::CauseEsclusioneISA);
// Views the same array that CoefficienteRiduzioneReddito searches, so the codes offered to the
// user and the codes that have a factor cannot drift apart: whatever is picked from this list is
// found by the lookup. Giving the list an array of its own would lose that, and a code present
// just in the list would then be computed with factor 1, as if no reduction had been chosen.
const std::span<const TCodiceElenco> ListaRiduzioneReddito(LocaliLibListeRFRG::RiduzioneReddito);
// A span owns nothing; it is a pointer and a length. It stays valid because the array behind it
// has static storage and lives as long as the program, and copying the span, as passing it by
// value to CaricaElencoCodici does, copies no rows. The qualified name reaches the array although
// it sits in a nested unnamed namespace, because the members of such a namespace can be found
// through the one around it. Outside this source file the array itself cannot be named, and the
// span is the way to it.
const std::span<const TCodiceElenco> ListaProvenienzaTrasparenza(LocaliLibListeRFRG::ProvenienzaTrasparenza);
// The length is taken from the array, 3 here, and is held in the span at run time, not in its
// type. A row added to the table is therefore picked up by a loop over the span with no change on
// this line, and a list filled through CaricaElencoCodici grows with it. Code that tests
// particular codes does not follow by itself: a new combined case, for example, would have to be
// added wherever "3" is treated as covering both of the others.
const std::span<const TCodiceElenco> ListaPartecipazioniCPB(LocaliLibListeRFRG::PartecipazioniCPB);
// The span's element type is const, so a user of the list can read the rows but not alter them,
// and several masks can share one table without affecting each other. Though this list and the RG
// one accept the same codes, each belongs with its own section: swapping them would compile and
// give the same values, with just the punctuation of the text to show for it.
const std::span<const TCodiceElenco> ListaCFCQuadroRF(LocaliLibListeRFRG::CFCQuadroRF);
// Has the same type and the same length as the RF list, 2 rows, so neither the compiler nor a
// count tells them apart. To check that the right one is in use, look at the descriptions, which
// here end with punctuation. If the two sections ever need different cases, the separate names
// already allow it: changing the RG array leaves the RF list as it is, and callers keep the span
// they use now.
const std::span<const TCodiceElenco> ListaCFCQuadroRG(LocaliLibListeRFRG::CFCQuadroRG);
// Pairs with ListaAltreVariazioniDiminuzione, which covers the opposite direction: a code from
// this list stands for an addition to income, one from the other for a subtraction. Many numbers
// occur in both with unrelated meanings and the span types are identical, so exchanging the two
// compiles and yields codes that look valid. A stored code can be explained correctly only
// together with the list it was chosen from; the number alone does not say which one that was.
const std::span<const TCodiceElenco> ListaAltreVariazioniAumento(LocaliLibListeRFRG::AltreVariazioniAumento);
// Code "12" here and code "14" of ListaAltriComponentiNegativi both concern the 10 per cent of
// Irap paid as balance, each under the number of its own section. A rule about that deduction has
// to test the code that fits the section in hand: "14" in this list is a different entry. Code
// "34" is the one the increase list refers to for the deductible share of lease payments, so its
// number and its subject have to stay together.
const std::span<const TCodiceElenco>
    ListaAltreVariazioniDiminuzione(LocaliLibListeRFRG::AltreVariazioniDiminuzione);
// The RG counterpart of the increase list, with numbers of its own, so a code cannot be copied
// from one section to the other as it stands. Profits of a business network that lose their
// relief, for instance, are "30" in the RF list and "10" here; a conversion needs an explicit
// table of pairs. Some entries may have no partner on the other side, so such a table also has to
// provide for a code that is not found.
const std::span<const TCodiceElenco>
    ListaAltriComponentiPositivi(LocaliLibListeRFRG::AltriComponentiPositivi);
// Covers the deductions of section RG, as the previous list covers its income items, and here too
// one number has two meanings: "3" is rent and hire charges in this list and social housing rents
// in the positive one. The gaps and the closing "99" follow the pattern of the other long tables,
// so the last code is not the number of rows and must not be used as a loop limit. Take the limit
// from the span's size instead.
const std::span<const TCodiceElenco>
    ListaAltriComponentiNegativi(LocaliLibListeRFRG::AltriComponentiNegativi);

double CoefficienteRiduzioneReddito(const QString& Codice) {
    using namespace LocaliLibListeRFRG;
    // The match is exact, character by character: "2" is found, while " 2" or "02" is not and
    // would end up with factor 1, so the text has to arrive trimmed and without leading zeros.
    // Reading the table's code as Latin-1 spares building a QString for each row and is right
    // because these codes are plain digits, which are the same bytes in UTF-8. A code with an
    // accented character would no longer compare equal to the text CaricaElencoCodici puts in the
    // list.
    const auto v = std::find_if(std::begin(RiduzioneReddito), std::end(RiduzioneReddito),
                                [&](const TCodiceElenco& c) { return Codice == QLatin1String(c.Codice); });
    // The test for the end has to come before the subtraction is used: with no match the distance
    // would be 3, one past the last factor. With a match the distance is the row number, so "4"
    // gives index 2 and factor 0.1. The int 1 is converted to double by the conditional, so both
    // outcomes have one type. As 0.3 and 0.1 have no exact binary form, a product with them may be
    // off in its last digits and should be rounded before it is compared with an amount in cents.
    return v == std::end(RiduzioneReddito) ? 1 : CoefficientiRiduzione[v - std::begin(RiduzioneReddito)];
}
