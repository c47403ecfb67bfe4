#pragma once

// The writer of this model's supply: record B (the frontispiece of one return, from its
// frontispiece row and the registry cards of the taxpayer, the signer and the intermediary), the
// header of every detail record and record Z. Everything else is the generic writer's.
//
// Record B reads the frontispiece's columns by the names the layout gives them; LegamiRecordB
// binds those names to the columns of the model's frontispiece table. Values that the layout
// cannot hold as they are (a number longer than its field, a code of the wrong length over a
// zero-filled field, a date not "dd/mm/yyyy") are refused, naming the field: the return is not
// written rather than written wrong.

#include "framework/LibCodiceFiscale.h"
#include "telematic/LibCreaTelematico.h"

#include <QHash>

#include <memory>
#include <optional>
#include <span>
#include <vector>

// A name of record B's layout and the frontispiece column it reads.
struct TLegameRecordB {
    const char* Nome;
    const char* Colonna;
};
std::span<const TLegameRecordB> LegamiRecordB();

// The municipality of code Codice (tbgen_cfdati15): name, CAP and province; all empty for an
// empty or unknown code.
void LeggiDatiComune(const QString& Codice, QString& Comune, QString& Cap, QString& Provincia);

class MakeZOV_2025 : public TCreaTelematico {
public:
    // The producer's partita IVA at 74 of every record is PrgConf.Copyright.PartitaIva, read once
    // here. A supply (target TELEMATICO) raises EFornituraTelematica, with
    // ErrorePartitaIvaProduttore, when it is missing or not a valid one; the print target then
    // leaves the position blank.
    MakeZOV_2025(const QString& NomeRisultato, TargetTelematico ATarget);

    void ScrivoRecordB() override;
    void ScrivoRecordZ() override;
    void ScrivoGenerico_Posizionale(const QString& N_Quadro) override;
    // The zeros of record B's numeric fields.
    void Azzeranumerici();

    // Set while the RW-only supply writes record B: five section flags are then left at zero.
    bool SoloRW = false;
    // The frontispiece boxes of the return being written (bit 1 << TFlagFrontespizio), read once
    // when it begins.
    quint32 FlagBarrati = 0;
    // The boxes of the current return's frontispiece, from the row record B reads (read ahead
    // with the other returns'). Throws EFornituraTelematica when the table cannot be read.
    quint32 FlagFrontespizio();

private:
    void Intestazione(const QString& Tipo);
    // The intermediary's tax code for record B: from the registry card of Codice, else Codice
    // itself when the intermediaries' table holds it; empty, with a warning, when neither does.
    QString CodiceIntermediarioNoto(const QString& Codice);
    const QString& TabellaFrontespizio();
    // The current return's frontispiece row (nullptr: none): record B's columns in the order of
    // LegamiRecordB, then the boxes' in the order of ColonneFlagFrontespizio.
    const QStringList* RigaFrontespizio();
    // Record B's boxes of the sections filled in (by their names in LegamiRecordB, "x3"...), "X"
    // or empty, as the return's sections tick them: a section that holds rows, land and buildings
    // subject to IRPEF, an amount of the rents under the flat tax in the debts record. Read with
    // the other returns' rows (reads ahead).
    QHash<QString, QString> CaselleDaiQuadri();
    struct TFontiCaselle;
    // Where those boxes are read, looked up with the run's first return.
    std::shared_ptr<TFontiCaselle> FFontiCaselle;
    std::optional<QString> FTabellaFrontespizio;
    std::vector<int> FPostiFrontespizio;
    QString FPartitaIva;
    // The last detail header written (positions 1-89) and the type and code it was written for.
    QByteArray FIntestazione;
    QString FTipoIntestazione, FCodiceIntestazione;
};
