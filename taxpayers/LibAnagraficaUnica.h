#pragma once

// The central registry ("Anagrafica centrale"): one card per taxpayer code, persons and companies,
// shared by every return. The main card (IdRes 0) holds names, birth data, contacts, addresses and
// foreign data; the other data (IdRes 500) the municipalities of the municipal surcharge, region,
// activity and social-security data. Both are keyed by key1, the taxpayer's plain code.
//
// The sections, the computations, the telematic writers and the prints read one card at a time
// through the process-wide AUdati, right after GetAnagraficaUnica has filled it.

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

// One taxpayer's registry data. A card whose first name is empty is a company's: then the
// registered office and the tax domicile are filled and the residence and place of business stay
// empty; a person has the opposite. Address groups 1 and 2 always hold the two addresses that
// apply (residence and place of business, or registered office and tax domicile). Every address
// has the same nine parts in the same order: municipality code, CAP, municipality, province,
// address line, street type, street name, house number, hamlet.
struct TAUdati {
    // Identity
    QString Codice_Fiscale; // empty for a key beginning with "#", which is no tax code
    QString Part_iva;       // the code itself for an 11-character code without a VAT number
    QString Cognome_denominazione;
    QString Nome;
    QString Datanascita; // dd/mm/yyyy
    QString Luogonascita;
    QString Prov_nascita;
    QString Sesso;
    // Contacts
    QString Telefono;
    QString Fax;
    QString Cellulare;
    QString Email;
    // Residence, first part
    QString Cod_comune_residenza;
    QString Cap_residenza;
    QString Comune_residenza;
    QString Prov_residenza;
    QString Ind_residenza;
    // Municipal surcharge: the municipality of the balance (tax domicile at 1 January 2024) and of
    // the advance (at 1 January 2025, else the balance's). The rates stay 0: the surcharge
    // computation takes its rates from the surcharge tables.
    QString Cod_com0101_saldo;
    double _per_add0101_saldo = 0;
    QString Cod_com0101_acconto;
    double _per_add0101_acconto = 0;
    // Residence, second part
    QString Tipo_indirizzo_residenza;
    QString Parte_indirizz_residenza;
    QString N_civico_residenza;
    QString Frazione_residenza;
    // Place of business (a part left empty on the card is the residence's)
    QString Cod_comune_luogo_attivita;
    QString Cap_luogo_attivita;
    QString Comune_luogo_attivita;
    QString Prov_luogo_attivita;
    QString Ind_luogo_attivita;
    QString Tipo_indirizzo_luogo_attivita;
    QString Parte_indirizz_luogo_attivita;
    QString N_civico_luogo_attivita;
    QString Frazione_luogo_attivita;
    // Registered office
    QString Cod_comune_sede_Legale;
    QString Cap_sede_Legale;
    QString Comune_sede_Legale;
    QString Prov_sede_Legale;
    QString Ind_sede_Legale;
    QString Tipo_sede_Legale;
    QString Parte_sede_Legale;
    QString N_civico_sede_Legale;
    QString Frazione_sede_Legale;
    // Tax domicile (a part left empty on the card is the registered office's)
    QString Cod_comune_domicilio_fiscale;
    QString Cap_domicilio_fiscale;
    QString Comune_domicilio_fiscale;
    QString Prov_domicilio_fiscale;
    QString Ind_domicilio_fiscale;
    QString Tipo_domicilio_fiscale;
    QString Parte_domicilio_fiscale;
    QString N_civico_domicilio_fiscale;
    QString Frazione_domicilio_fiscale;
    // Other data
    QString Cod_regione;
    QString Cod_attivita;
    QString Cod_quadro;
    QString Studi;
    QString Parametri;
    QString Inapplicabilita;
    QString Cod_natura_giuridica;
    QString Liquidazione_Iva;
    QString C_separata;
    // Legal representative
    QString Cf_rappresentante_legale;
    // Foreign data
    QString Cf_estero;
    QString Cod_st_estero;
    QString St_estero;
    QString Contea;
    QString Res_estera;
    QString Ind_estera;
    // Address group 1: residence of a person, registered office of a company
    QString Cod_comune_gruppo_1;
    QString Cap_gruppo_1;
    QString Comune_gruppo_1;
    QString Prov_gruppo_1;
    QString Ind_gruppo_1;
    QString Tipo_gruppo_1;
    QString Parte_ind_gruppo_1;
    QString N_civico_gruppo_1;
    QString Frazione_gruppo_1;
    // Address group 2: place of business of a person, tax domicile of a company
    QString Cod_comune_gruppo_2;
    QString Cap_gruppo_2;
    QString Comune_gruppo_2;
    QString Prov_gruppo_2;
    QString Ind_gruppo_2;
    QString Tipo_gruppo_2;
    QString Parte_ind_gruppo_2;
    QString N_civico_gruppo_2;
    QString Frazione_gruppo_2;
    // Social security and merged municipalities
    QString MatricolaInps;
    QString SedeInps;
    QString CodCom_Fusione;
    QString CodCom_Fusione_Ac;
};

// The card read last; every reader uses it right after GetAnagraficaUnica.
extern TAUdati AUdati;

// Fills AUdati with the card of CodFisc; true when the main table has it. The other data are read
// whether or not the card exists. A missing card is shown as a warning, except in batch mode and
// when the setting "DisabilitaSegnalazioneAC" is on.
bool GetAnagraficaUnica(const QString& CodFisc);

// The same read into a record of the caller's own (for code that needs several cards at once);
// Trovata tells whether the main table has the card.
TAUdati LeggiAnagraficaUnica(const QString& CodFisc, bool& Trovata);

// The cards of codes asked for in a known order (the returns of a supply): each block of them is
// read with one statement per table instead of one per code, the same reads LeggiAnagraficaUnica
// makes. A code not foreseen, or a block whose read fails (the single read then says why), is read
// alone. The cards are read at most one block ahead of their use.
class TAnagraficheAnticipate {
public:
    // The codes in the order they will be asked for; duplicates are read once.
    void Prevedi(const QStringList& Codici);
    TAUdati Leggi(const QString& CodFisc, bool& Trovata);
    static constexpr qsizetype CodiciPerLettura = 64;

private:
    struct TScheda {
        bool Trovata = false;
        TAUdati Dati;
    };
    // False when a table's read failed: nothing of the block is kept.
    bool LeggiBlocco(const QStringList& Codici);
    bool LeggiBloccoDaTabelle(const QStringList& Codici);

    QStringList FPrevisti;
    QHash<QString, qsizetype> FPosto;
    QHash<QString, TScheda> FBlocco;
};

// The region code of a municipality (its cadastral code) from the general table of municipalities;
// nothing when the municipality is unknown or the table cannot be read.
std::optional<QString> RegioneComune(const QString& Comune);
// The region of the card: the one of its other data, else the region of the municipality of
// 01/01/2024, else of the municipality of residence; empty when none of them names one.
QString RegioneScheda(const TAUdati& Scheda);
