#pragma once

// The IRPEF income of the current return's land parcels (TImpTer) and buildings (TImpFab). The
// rows come from the working tables "#TerreniIrpef" and "#FabbricatiIrpef" (each main row followed
// by its continuation rows); a parcel or a building is a main row with its continuations. The
// quotas of every row are computed by pure functions, the parcel's or building's totals stored on
// its first row and 0 on the others, and the taxpayer's totals kept in the object.
//
// Calling protocol: create, Run once, read the totals. Run holds the property table's lock for the
// whole run and writes, in one transaction, only the rows whose stored values change.

#include <QString>
#include <array>
#include <vector>

// One row of a property table to bring to the given values: its key2 and nine amounts.
struct TScritturaImmobile {
    int Elemento = 0;
    std::array<double, 9> Valori{};
};

// ---- Land ----

// One land row of a parcel: what is read of it and its computed quotas.
struct TCampiA {
    int Elemento = 0;               // the row's key2 in the land table
    double ValoreDominicale = 0;    // cadastral owner's income, whole euro
    int Titolo = 0;                 // title of possession
    double ValoreAgrario = 0;       // cadastral farming income, whole euro
    int GGPossesso = 0;             // days of possession
    double PercPossesso = 0;        // percentage of possession
    double CanoneAffitto = 0;       // yearly rent
    int CasiParticolari = 0;        // special-case code
    double ConduzAssociata = 0;     // percentage of associated farming (0: none)
    QString EsenteIMU;
    QString ColtivDiretto;          // "X": farmed by the taxpayer as a direct farmer or IAP
    double TotaleDominicale = 0;
    double QuotaDominicale = 0;
    double Affitto = 0;
    double QuotaDominicaleIAP = 0;
    double TotaleAgrario = 0;
    double QuotaAgrario = 0;
    double QuotaAgrarioIAP = 0;
    double DominicaleNonSogg = 0;
    double AgrarioNonSogg = 0;
    double DominicaleAcconti = 0;
    double AgrarioAcconti = 0;
};

// The quotas of one land row (Riga's computed fields). The land of a direct farmer or IAP
// ("X") goes to the IAP quotas only: its exemption and half taxation are applied to the
// taxpayer's total, not row by row.
void CalcoloDominicale(TCampiA& Riga);
void CalcoloAgrario(TCampiA& Riga);

// The nine amounts of a parcel, in the order of their columns (whole euro once rounded).
struct TTotaliParticella {
    double QuotaDominicale = 0;      // quotadom
    double Affitto = 0;              // quotacan
    double QuotaDominicaleIAP = 0;   // quotadomiap
    double DominicaleNonSoggetto = 0; // domnonsogg
    double DominicaleAcconti = 0;    // domxacc
    double QuotaAgrario = 0;         // quotaagr
    double QuotaAgrarioIAP = 0;      // quotaagriap
    double AgrarioNonSoggetto = 0;   // agrnonsogg
    double AgrarioAcconti = 0;       // agrxacc
};
// The parcel's rows computed and summed; the rent replaces the owner's income when it is lower
// than 80 % of it.
TTotaliParticella CalcoloParticella(std::vector<TCampiA>& Righe);

class TImpTer {
public:
    TImpTer();
    // The whole computation of the current return; false after a reported failure or when the
    // wait for the land table was given up (nothing written then).
    bool Run();
    // Computes the parcel in CampiA, adds it to the totals and lists its writes.
    void Calcolo();

    std::vector<TCampiA> CampiA;
    QString NomeFile;
    double Imp_Dominicale = 0;
    double Imp_Agrario = 0;
    double Imp_DominicaleIAP = 0;
    double Imp_AgrarioIAP = 0;
    double Imp_DominicaleNonSoggetto = 0;
    double Imp_AgrarioNonSoggetto = 0;
    double Imp_DominicaleAcconti = 0;
    double Imp_AgrarioAcconti = 0;

    // The writes of the parcels computed so far (every row, changed or not): quotadom, quotacan,
    // quotadomiap, domnonsogg, domxacc, quotaagr, quotaagriap, agrnonsogg, agrxacc.
    std::vector<TScritturaImmobile> Scritture;
};

// ---- Buildings ----

struct TCampiB {
    int Elemento = 0;            // the row's key2 in the building table
    double Rendita = 0;          // cadastral rent, whole euro
    int Utilizzo = 0;            // use code (1..17 take part)
    int GGPossesso = 0;
    double PercPossesso = 0;
    double CanoneAffitto = 0;
    int CasiParticolari = 0;
    QString CedolareSecca;       // "", "1", "2", "3"
    QString EsenteIMU;           // "", "1", "2", "3", "X"
    QString ImmobileStorico;
    double QuotaRendita = 0;
    double QuotaAffitto = 0;
};

// The two quotas of one building row.
void CalcoloFabbricato(TCampiB& Riga);

// The seven amounts of a building, in the order of their columns.
struct TTotaliFabbricato {
    double Imponibile = 0;          // impirpef
    double ImpAbitPrinc = 0;        // impabpr
    double ImpAbitPrincNonSogg = 0; // impabprns
    double ImpNonSoggetto = 0;      // impnonsogg
    double ImpCedSecca21 = 0;       // cedsecca21
    double ImpCedSecca10 = 0;       // cedsecca19
    double ImpCedSecca26 = 0;       // cedsecca26
};
// The building's rows up to the first without a use code computed (the later ones keep quotas
// of 0) and sorted by use, IMU case and flat tax into the seven amounts.
TTotaliFabbricato CalcoloEdificio(std::vector<TCampiB>& Righe);

class TImpFab {
public:
    TImpFab();
    bool Run();
    void Calcolo();

    std::vector<TCampiB> CampiB;
    QString NomeFile;
    double Imponibile_Fabbricati = 0;
    double Imponibile_Cedolare21 = 0;
    double Imponibile_Cedolare10 = 0;
    double Imponibile_Cedolare26 = 0;
    double Imponibile_AbitPrinc = 0;
    double Imponibile_AbitPrincNonSogg = 0;
    double Imponibile_NonSoggetto = 0;

    // The writes of the buildings computed so far: the row's quotairpef and quotacan, then
    // impirpef, impabpr, impabprns, impnonsogg, cedsecca21, cedsecca19, cedsecca26.
    std::vector<TScritturaImmobile> Scritture;
};

// The entries of the recalculation chain: a TImpTer or TImpFab run on the current return.
bool RicalcolaTerreniIrpef();
bool RicalcolaFabbricatiIrpef();
