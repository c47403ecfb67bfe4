#pragma once

// Section RC: employment and pension income, one element per employer's certification. Its two
// reduced-rate computations (performance bonuses, then the second one of fields 2400 to 2510) are
// plain arithmetic on the element's fields, kept apart from the mask so that every case can be
// shown without a window. Members are named after the field they carry. The mask has one element
// per certification; the per-taxpayer values (days, totals, withholdings) live in element 1.

#include <QString>

struct TDescrittoreQuadro;

inline constexpr int IdResRC = 7;

// The fields of the mask, by IdMask.
enum TCampoRC : int {
    rcElemento = 15,
    rcTipoRC1 = 101, rcContrattoRC1 = 102, rcRedditoRC1 = 103,
    rcTipoRC2 = 104, rcContrattoRC2 = 105, rcRedditoRC2 = 106,
    rcTipoRC3 = 107, rcContrattoRC3 = 108, rcRedditoRC3 = 109,
    rcCodiceRC1 = 1034, rcCodiceRC2 = 1064, rcCodiceRC3 = 1094,
    rcCasiParticolari = 1112,
    rcQuotaFrontalieri = 113, rcQuotaPensioni = 1113, rcAbbattimentoCampione = 1114, rcLavoriSocialmenteUtili = 1116,
    rcQuotaSportivi = 1118, rcTotaleRedditi = 114,
    rcGiorniLavoro = 115, rcGiorniPensione = 215,
    rcRedditoRC7 = 117, rcCodiceRC7 = 1174, rcRedditoRC8 = 119, rcCodiceRC8 = 1194, rcTotaleRC9 = 120,
    rcRitenuteCertificate = 1121, rcRitenuteIrpef = 121,
    rcRitenuteRegionale = 122, rcAccontoComunale = 123, rcSaldoComunale = 124, rcAccontoComunaleSuccessivo = 126,
    rcRitenuteIrpefLSU = 127, rcRitenuteRegionaleLSU = 128,
    rcLimitePremi = 901, rcPremiOrdinari = 902, rcPremiSostitutiva = 903, rcRitenutePremi = 904, rcBenefit = 905,
    rcBenefitOltre = 1905, rcOpzioneOrdinaria = 906, rcOpzioneSostitutiva = 907, rcTassazioneIntegrale = 1908,
    rcPremiATassazioneOrdinaria = 908, rcPremiASostitutiva = 909, rcSostitutivaADebito = 910,
    rcSostitutivaACredito = 911,
    rcCodiceIntegrativo = 2132, rcIntegrativoErogato = 2134,
    rcManceReddito = 2400, rcManceOrdinarie = 2410, rcManceSostitutiva = 2420, rcManceRitenute = 2430,
    rcManceCasella1 = 2440, rcManceOpzione = 2450, rcManceCasella3 = 2460,
    rcManceATassazioneOrdinaria = 2470, rcManceASostitutiva = 2480, rcManceADebito = 2490, rcManceACredito = 2500,
    rcManceBase = 2510,
};

// The performance bonuses of one element: the limit code 901 ("1" for 3,000 euro, "2" for 4,000),
// the amounts 902 to 1905 and the boxes 906, 907, 1908 (true when ticked).
struct TDatiPremiRisultato {
    QString c901;
    double c902 = 0;
    double c903 = 0;
    double c904 = 0;
    double c905 = 0;
    double c1905 = 0;
    bool c906 = false;
    bool c907 = false;
    bool c1908 = false;
};

struct TRisultatoPremiRisultato {
    double c908 = 0;
    double c909 = 0;
    double c910 = 0;
    double c911 = 0;
};

// Fields 908 to 911 from the element's bonus fields. An amount that is not a finite number counts
// as 0, so the results are always finite.
TRisultatoPremiRisultato CalcolaPremiRisultato(const TDatiPremiRisultato& Dati);

// The second reduced-rate computation of one element: amounts 2400 to 2430, boxes 2440 to 2460.
struct TDatiSecondaAgevolazione {
    double c2400 = 0;
    double c2410 = 0;
    double c2420 = 0;
    double c2430 = 0;
    bool c2440 = false;
    bool c2450 = false;
    bool c2460 = false;
};

struct TRisultatoSecondaAgevolazione {
    double c2470 = 0;
    double c2480 = 0;
    double c2490 = 0;
    double c2500 = 0;
    double c2510 = 0;
};

// Fields 2470 to 2510: at most a quarter of 2400 (whole euro) taxed at 5 %, the rest in the
// ordinary way, and the tax still due or to be credited against 2430. An amount that is not a
// finite number counts as 0.
TRisultatoSecondaAgevolazione CalcolaSecondaAgevolazione(const TDatiSecondaAgevolazione& Dati);

// The section's mask (dispatcher number 406). There is no recompute entry: after the window closes
// the return program recomputes the exempt quotas of the rows.
const TDescrittoreQuadro& QuadroRC();
bool ApriQuadroRC();
