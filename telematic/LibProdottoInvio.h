#pragma once

// The separate sending product (Sendora): its installation folder, its version, its start and
// the automation calls through which the program hands it supply files and asks for receipts.
// The product is one replaceable object: on this platform it offers no automation, so it counts
// as not installed and every call says "Sendora non disponibile"; tests put a double in its place.

#include <QDate>
#include <QString>
#include <memory>

class TProdottoInvio {
public:
    virtual ~TProdottoInvio() = default;

    // Whether the product can be driven at all (its automation object exists on this machine).
    virtual bool Automazione() const = 0;
    // Starts the product's program; false, after saying why, when it cannot.
    virtual bool Avvia() = 0;

    // The six automation calls, in the order a sending uses them. Each answers false or an empty
    // text, after saying why, when the call cannot be made.
    virtual QString LocalPath() = 0;
    virtual bool Initialize(const QString& PercorsoLocale, const QString& Utente, const QString& Password) = 0;
    virtual bool ImportForniture2_1(const QString& Percorso) = 0;
    virtual bool InviaFornitureEx(const QString& Intermediario, const QString& TipoFornitura, const QString& Nome,
                                  const QString& Testo) = 0;
    virtual QString GetDtInvioFornituraEx(const QString& Elenco) = 0;
    virtual bool ScaricaRicevuteEx(const QString& Intermediario, const QString& TipoFornitura, const QString& Elenco,
                                   const QDate& Primo, const QDate& Ultimo) = 0;

    // The installation folder kept in the machine's registry (with a trailing "/"); empty when the
    // entry is missing or empty.
    static QString CartellaRegistrata();
};

// The product in use (this platform's until replaced) and its replacement; the previous one is
// handed back. nullptr puts this platform's back.
TProdottoInvio& ProdottoInvio();
std::unique_ptr<TProdottoInvio> ImpostaProdottoInvio(std::unique_ptr<TProdottoInvio> Nuovo);
// This platform's product: no automation.
std::unique_ptr<TProdottoInvio> CreaProdottoInvioPiattaforma();

// The installation folder when the product can be used, empty otherwise: the ribbon, the register
// window and the supply run ask it whether the product is installed.
QString GetPathSendora();
// GROUPTYPE and PASSWORDID of section "APPLICATION" of "Lastver.ini" in the registered folder,
// joined (an edition code such as "SD23"); empty without the folder or the file.
QString GetVersioneSendora();
// The same for one file; a file that cannot be read is reported under "getVerDaFileINI".
QString getVerDaFileINI(const QString& NomeFile);
// The common menu's "Avvia Sendora".
bool AvviaSendora();
