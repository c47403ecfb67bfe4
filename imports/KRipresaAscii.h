#pragma once

// The import of ASCII exchange files into the return's tables, and of their registry companions
// into the central registry: each row updated by its key or added, nothing deleted. Every row
// written carries "vlr-imp-ascii-" and the model code in username, so that an import's rows can be
// told apart.
//
// Each taxpayer of a file is written in one transaction: a failure leaves that taxpayer as it was
// and ends the run, the taxpayers before it stay imported, and the routine answers false with the
// cause (file, taxpayer, section, line, column and value) in Errore(). Nothing here shows a
// message except Importa, the click of the import window.

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

struct TElementoAscii;
struct TBloccoDichiarante;
class TScrittoreImportazione;

// What the other workstations read on the table locks of these imports.
inline constexpr const char* InfoLockRipresaAscii = "Lock ripresa da ascii";

// The companion of an exchange file with the extension Estensione ("aun", "au2"): same folder and
// base name, the extension in any case; empty when there is none.
QString FileCompagno(const QString& NomeFileAscii, const QString& Estensione);

// Writes "[#]" over the first three bytes of the file, without truncating it: its first
// taxpayer's "[3]" header is no longer one, so that a later import passes that taxpayer over.
// Raises ECausaNota when the file cannot be written.
void ModificaAscii(const QString& NomeAscii);

class TRipresaAscii {
public:
    // The window's progress bar (0 to 100) and phase label; unset without a window.
    std::function<void(int Percentuale)> Avanzamento;
    std::function<void(const QString& Fase)> Fase;

    // Tipo 1: from the window (progress shown); 2: without window, the file then marked done
    // (ModificaAscii) once every taxpayer is written. True when the whole file was imported.
    bool RipresaDaAscii(const QString& NomefileAscii, int Tipo);
    // A ".aun" (IdRes 0) or ".au2" (IdRes 500) file: each section updates its card or adds one;
    // a section without key1, or with key1 "00000000000" that is no card, is passed over.
    bool RipresaDaAsciiPerAU(const QString& FileName, int IdRes);
    // The click of "&Importa" on the file named: its checks, the three phases, and the outcome
    // said as it is ("Elaborazione terminata" only when everything was imported).
    bool Importa(const QString& NomeFile);

    // Why the last routine stopped: the lines of its message, and the engine's or system's words.
    const QStringList& Errore() const { return FErrore; }
    const QString& DettagliErrore() const { return FDettagli; }

private:
    void ScriviDichiarante(TScrittoreImportazione& S, const TBloccoDichiarante& Blocco);
    // Writes one row; gives its key1.
    QString ScriviElemento(TScrittoreImportazione& S, const TElementoAscii& Elemento);
    void ScriviSezioneRegistro(TScrittoreImportazione& S, const TElementoAscii& Sezione);
    // Runs Corpo and turns its failure into Errore(), with the place reached.
    bool Esegui(const QString& NomeFile, const std::function<void()>& Corpo);
    void Avanza(int Totale, int Fatti);

    QStringList FErrore;
    QString FDettagli;
    // Where the run is, for the message of a failure.
    QString FDichiarante;
    QString FQuadro;
    // The frontispiece number of each return of the taxpayer at hand.
    QHash<QString, QVariant> FKey3;
};
