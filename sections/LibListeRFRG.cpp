#include "sections/LibListeRFRG.h"

#include <algorithm>
#include <iterator>

namespace {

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

constexpr TCodiceElenco RiduzioneReddito[] = {
    {"1", "Se il reddito concorre alla formazione del reddito complessivo nella misura del 50 per cento"},
    {"2", "Per coloro che fruiscono dell’agevolazione prevista dal comma 1 dell'articolo 16. In tal caso il reddito "
          "concorre alla formazione del reddito complessivo limitatamente al 30% del relativo ammontare"},
    {"4", "Per coloro che fruiscono dell’agevolazione prevista dal comma 5-bis dell'articolo 16, in quanto hanno "
          "trasferito la residenza in una delle seguenti regioni: Abruzzo, Molise, Campania, Puglia, Basilicata, "
          "Calabria, Sardegna e Sicilia. In tal caso il reddito concorre alla formazione del reddito complessivo "
          "limitatamente al 10% del relativo ammontare"},
};
// The factors of the codes of RiduzioneReddito, in its order.
constexpr double CoefficientiRiduzione[] = {0.5, 0.3, 0.1};
static_assert(std::size(CoefficientiRiduzione) == std::size(RiduzioneReddito));

} // namespace

const std::span<const TCodiceElenco> ListaCauseEsclusioneISA(CauseEsclusioneISA);
const std::span<const TCodiceElenco> ListaRiduzioneReddito(RiduzioneReddito);

double CoefficienteRiduzioneReddito(const QString& Codice) {
    const auto v = std::find_if(std::begin(RiduzioneReddito), std::end(RiduzioneReddito),
                                [&](const TCodiceElenco& c) { return Codice == QLatin1String(c.Codice); });
    return v == std::end(RiduzioneReddito) ? 1 : CoefficientiRiduzione[v - std::begin(RiduzioneReddito)];
}
