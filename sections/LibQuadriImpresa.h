#pragma once

// What the business sections RF (ordinary accounting) and RG (simplified accounting) share: the
// activity and ISA data, the take-over of RS amounts, the losses of previous years, the two-year
// arrangement (CPB) and the CP amounts, the family members' shares with the income reduction, the
// amounts imputed through transparency, the CFC rules and the save checks. Each section describes
// its fields here and keeps its own totals of positive and negative components.

#include "sections/LibModuloQuadro.h"
#include "sections/ElenchiCodici.h"

#include <QList>
#include <QString>

#include <functional>
#include <span>

// A box that stops the take-over of RS columns into fields while it is ticked.
struct TRipresaRS {
    int Casella;
    QList<std::pair<int, QString>> Campi; // field, RS column
};

struct TQuadroImpresa {
    QString Sigla;              // "RF", "RG": the RS rows' section code
    QString CodiceAbbattimento; // the Campione d'Italia abatement's income category
    QString ColonnePerdite;     // the letter of the losses table's columns of this section
    int SezioneModuliSuccessivi = 0;
    QList<int> CampiNascosti;
    // RG shows the holder's full share on a new module and takes the registry's activity code on
    // every setup; RF only into an empty field.
    bool TitolareAllInit = false;
    bool AttivitaSempre = false;

    int Familiari = 0, Titolare = 0;
    QList<TRipresaRS> RipreseRS;

    // The two-year arrangement: columns 3A and 3B, the amount, the participation code and the
    // further amount.
    int CPB3A = 0, CPB3B = 0, CPBImporto = 0, CPBCodice = 0, CPBUlteriore = 0;
    // The result after the arrangement (and its effect 970).
    int Reddito = 0;
    // The minimum 965 is limited to 963 + 964 before the arrangement's steps (RG) or after (RF).
    bool MinimoLimitatoPrima = false;
    // The activity's income: replaced by the CP total when the CP flag is set; A is worked out from
    // L less Sottratto plus Aggiunto.
    int RedditoCP = 0, Sottratto = 0, Aggiunto = 0;
    // The amount capped at half of A, and those taken from T and from P.
    int LimiteCP = 0, RiduzioneT = 0, RiduzioneP = 0;
    // P starts from the positive part of A (RF) or from A (RG).
    bool PDaAPositivo = false;
    // The income the family members' share is taken of, and that share.
    int Base = 0, QuotaFamiliari = 0;
    // Amounts taken before the reduction: those not given back, and those added back after it.
    QList<int> NonRestituiti, Restituiti;
    // An amount given back that is never negative (RG's 1644); 0: none.
    int RestituitoMaiNegativo = 0;
    int RedditoRidotto = 0;
    int Perdite = 0, PerditeColonna1 = 0, PerditeColonna2 = 0;
    QString TestoPerdite;
    int RedditoNetto = 0;
    int BaseCFC = 0;

    std::span<const TCodiceElenco> ListaCFC, ListaAumenti, ListaDiminuzioni;
    // The code fields of the coded rows of other increases and decreases; the amount of each row is
    // the field given with it.
    QList<std::pair<int, int>> RigheAumenti, RigheDiminuzioni;
    // Fields the user does not type into.
    QList<int> CampiCalcolati;

    // The section's own totals, from the shares to the result of the year (962).
    std::function<void()> CalcolaComponenti;
    // The activity's income after the arrangement's result and the abatement.
    std::function<void(double Abbattimento)> CalcolaRedditoAttivita;
    // The section's own fields of the field handler; answers as GestioneCampo does.
    std::function<int(int IdMask, TFaseCampo Fase)> GestioneCampoSezione;
};

// The fields both sections number alike.
namespace CampiImpresa {
inline constexpr int Elemento = 15;
inline constexpr int Attivita = 102;
inline constexpr int CausaEsclusione = 1104;
inline constexpr int RiduzioneReddito = 1106;
inline constexpr int ImportoDaISA = 1113;
inline constexpr int ImportoPerISA = 1126;
inline constexpr int SecondoRisultatoISA = 8888;
inline constexpr int ImponibileIVA = 1114;
inline constexpr int AliquotaMedia = 1115;
inline constexpr int ImpostaIVA = 1116;
inline constexpr int Provenienza = 190;
inline constexpr int Risultato = 962;
inline constexpr int Aumento1 = 963, Aumento2 = 964, Minimo = 965, TotaleAumenti = 966;
inline constexpr int Riduzione1 = 967, Riduzione2 = 968, TotaleRiduzioni = 969;
inline constexpr int EffettoCPB = 970;
inline constexpr int CasellaP = 3850, ImportoP = 3854;
inline constexpr int CodiceCFC = 99202;
inline constexpr int PerditaCFC = 99212, UtilizzataCFC = 99213, ResiduaCFC = 99215;
// Amount and the holder's part of it, for the amounts imputed through transparency.
inline constexpr std::pair<int, int> Quote[] = {{191, 192},   {193, 194}, {1195, 1196}, {1191, 1192},
                                                {195, 196},   {197, 198}, {199, 200},   {201, 202}};
inline constexpr int ImportiCFC[] = {99207, 99208, 99209, 99210, 99211};
} // namespace CampiImpresa

// The routines of a business section made from its description; the descriptor's gate is the
// section's code. The description must outlive the descriptor.
TDescrittoreQuadro CreaQuadroImpresa(const TQuadroImpresa& Q, int IdRes, const QString& Versione,
                                     int NumeroDispatcher);
