#pragma once

// A company's corporate data: identity from the central registry, R.E.A. and register numbers,
// legal form, share capital, administration, statutory auditors and accounting control. They are
// kept per company in "<code>.soc" (ini text) in the extra folder, and fill the markers of the
// office's corporate document masters (.docx, .odt).
//
// TDatiSocieta holds the values and the rules without a window; the window "Dati Società"
// (LibDatiSocietaForm) shows them.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

class TIniFile;

// The person grids, in the order of the file's sections.
enum TGrigliaCariche {
    gcPresidente,
    gcDelegato,
    gcConsiglieri,
    gcPresidenteCollegio,
    gcSindaciEffettivi,
    gcSindaciSupplenti,
    gcControlloContabile,
    gcNumeroGriglie
};

// One corporate document: the number of its choice and the master's name (without extension).
struct TModelloDocumento {
    int Numero;
    QString Gruppo;
    QString Scelta;
    QString Master;
};
// The documents offered, in the order shown.
const QList<TModelloDocumento>& ModelliDocumento();

class TDatiSocieta {
public:
    static constexpr int RigheAzioniSpa = 10; // header, seven named kinds, one unnamed, "TOTALE"
    static constexpr int RigaTotale = 9;
    static constexpr int ColonneAzioni = 4; // names, "Numero", "Nominale", "Totale"

    // A person grid: row 0 is the header; each row holds the name (column 0) and the tax code.
    struct TGriglia {
        QString Sezione;
        QList<QPair<QString, QString>> Righe;
        int RowCount() const { return int(Righe.size()); }
    };

    TDatiSocieta();

    // Values of the window's controls.
    QString CF, Denominazione, SedeLegale;
    QString SedeRea, NumeroRea, RegImprese, RegImpreseNumero;
    bool Unipersonale = false;
    QString Governance = DataVuota();
    int TipoSocieta = 0;        // "S.p.A.", "S.r.l.", "S.a.s.", "S.n.c."
    int TipoAmministrazione = 1; // "Amministratore unico", "C.d.A.", "Liquidatore"
    QString ScadenzaAmministrazione = DataVuota();
    QString ScadenzaCollegio = DataVuota();
    int ControlloContabile = -1; // "Collegio sindacale", "Società di revisione", "Revisore contabile"; -1 none
    QString ScadenzaControllo;
    // The share grid, RigheAzioniSpa rows of ColonneAzioni texts; only RigheAzioni() are shown.
    std::array<std::array<QString, ColonneAzioni>, RigheAzioniSpa> Azioni;
    std::array<TGriglia, gcNumeroGriglie> Cariche;
    // After a company was read, its code cannot be changed in the window.
    bool CFBloccato = false;
    bool SalvaAbilitato = false;

    // The layout as the types ask for it.
    int RigheAzioni() const { return TipoSocieta == 0 ? RigheAzioniSpa : 2; }
    QString CaptionAzioniQuote() const;
    QString CaptionAmm1() const;
    bool AmministratoriVisibili() const { return TipoAmministrazione == 1; }
    bool ControlloContabileVisibile() const { return ControlloContabile != 0; }
    QString CaptionControlloContabile() const;
    bool GovernanceAbilitata() const { return TipoSocieta == 0; }

    void AggiornaLayout();
    void CambiaTipoAmministrazione(int Tipo);
    void CambiaTipoSocieta(int Tipo);
    void CambiaControlloContabile(int Tipo);

    // Checks CF, fills name and office from the registry and reads the company's file; a wrong
    // code is refused saying why.
    bool ValidaCodiceSocieta();
    // The code as the window's field holds it. While it is typed only a right VAT number is taken;
    // when the field is left a wrong code is refused saying why. A code is checked once: a box
    // that takes the focus from the field, or leaving it again, brings no second box.
    bool DigitaCodice(const QString& Testo, bool CampoLasciato);
    QString NomeFileSocieta() const;
    void CaricaFileSocieta(const QString& NomeFile);
    // Writes the company's file whole, holding the company's key lock meanwhile; false (said)
    // when the file cannot be written, when another workstation saved it after this one read it,
    // or when the lock was not obtained.
    bool SalvaFileSocieta();
    void CalcolaTotaliAzioni();
    // A number typed into the share grid's cell, taken only as an Italian writes it and kept in
    // the file's own form ("   1234.50"); any other text is refused, said naming row, column and
    // text, and the cell keeps what it held. A blank text empties the cell.
    bool DigitaAzioni(int Riga, int Colonna, const QString& Testo);
    // The share grid's cell as the window shows it: its number written as an Italian reads it
    // ("1.234,50"), the captions as they are.
    QString AzioniMostrate(int Riga, int Colonna) const;
    static QString ChiaveCella(int Colonna, int Riga);
    void ScriviGrigliaCariche(TIniFile& Ini, TGrigliaCariche Griglia) const;
    void LeggiGrigliaCariche(const TIniFile& Ini, TGrigliaCariche Griglia);
    void AggiornaNomeCarica(TGrigliaCariche Griglia, const QString& Codice, int Riga);
    void AggiornaNomiCariche();

    // The markers of a document and their values, in the order they are replaced.
    QList<QPair<QString, QString>> Marcatori() const;
    // Fills the master of the document Numero into the documents folder, behind the please-wait
    // window; the document made, or empty (the failure said).
    QString Genera(int Numero) const;

    static QString DataVuota() { return QStringLiteral("01/01/1900"); }

private:
    // The company's file as this window last read or wrote it; nullopt when there was none.
    static std::optional<QByteArray> ContenutoFile(const QString& NomeFile);
    std::optional<QByteArray> FLetto;
    bool FFileInLettura = false;
    QString FCodiceControllato;
};

// "Dati Società" (command 9302).
void ApriDatiSocieta();
