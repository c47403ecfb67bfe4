/*
 * Holds the one sending-product object the program talks to and reads the product's installation
 * data. ProdottoCorrente owns the object, ProdottoInvio lends it and ImpostaProdottoInvio swaps
 * it. The implementation here refuses each action with the same warning. The folder and version
 * readers go straight to the registry entry and the ini file, whichever object is in place, while
 * GetPathSendora first asks that object whether it can be driven.
 */
#include "telematic/LibProdottoInvio.h"

#include "framework/LibEccezioni.h"
#include "framework/LibUtilsFile.h"
#include "framework/LibUtilsMessaggi.h"
#include "platform/IniFile.h"

#include <QFileInfo>

namespace {

const QString ChiaveInstallazione = QStringLiteral("\\SOFTWARE\\AutoSetupInfo\\PVXQUIB");

void NonDisponibile() {
    ViewMessaggio({QStringLiteral("Sendora non disponibile")}, QStringLiteral("Attenzione"), mtWarning);
}

// This platform has no automation object for the product: nothing can be driven, so every call
// tells the user and does nothing.
class TProdottoInvioPiattaforma final : public TProdottoInvio {
public:
    bool Automazione() const override { return false; }
    bool Avvia() override { return Rifiuta(); }
    // The comma operator gives the warning first and then yields the empty text.
    QString LocalPath() override { return Rifiuta(), QString(); }
    bool Initialize(const QString&, const QString&, const QString&) override { return Rifiuta(); }
    bool ImportForniture2_1(const QString&) override { return Rifiuta(); }
    bool InviaFornitureEx(const QString&, const QString&, const QString&, const QString&) override {
        return Rifiuta();
    }
    QString GetDtInvioFornituraEx(const QString&) override { return Rifiuta(), QString(); }
    bool ScaricaRicevuteEx(const QString&, const QString&, const QString&, const QDate&, const QDate&) override {
        return Rifiuta();
    }

private:
    static bool Rifiuta() {
        NonDisponibile();
        return false;
    }
};

// Returns the owning pointer by reference, so that a replacement lands in the same static.
std::unique_ptr<TProdottoInvio>& ProdottoCorrente() {
    static std::unique_ptr<TProdottoInvio> p = CreaProdottoInvioPiattaforma();
    return p;
}

} // namespace

QString TProdottoInvio::CartellaRegistrata() {
    QString c = ReadRegString(HKEY_LOCAL_MACHINE, ChiaveInstallazione, QStringLiteral("programpath"), {}, false);
    // The slash lets callers append a file name directly; an empty value stays empty, so it does
    // not turn into the root folder.
    if (!c.isEmpty() && !c.endsWith(QLatin1Char('/')))
        c += QLatin1Char('/');
    return c;
}

TProdottoInvio& ProdottoInvio() {
    return *ProdottoCorrente();
}

std::unique_ptr<TProdottoInvio> ImpostaProdottoInvio(std::unique_ptr<TProdottoInvio> Nuovo) {
    // The old object is moved out before the slot is refilled. A reference obtained earlier from
    // ProdottoInvio stays valid only while the returned pointer is kept.
    auto vecchio = std::move(ProdottoCorrente());
    ProdottoCorrente() = Nuovo ? std::move(Nuovo) : CreaProdottoInvioPiattaforma();
    return vecchio;
}

std::unique_ptr<TProdottoInvio> CreaProdottoInvioPiattaforma() {
    return std::make_unique<TProdottoInvioPiattaforma>();
}

QString GetPathSendora() {
    return ProdottoInvio().Automazione() ? TProdottoInvio::CartellaRegistrata() : QString();
}

QString getVerDaFileINI(const QString& NomeFile) {
    try {
        TIniFile ini;
        // Thrown to reach the handler below, which reports the file name and gives an empty text.
        if (!ini.CaricaDaFile(NomeFile))
            throw Exception(QStringLiteral("File non leggibile"));
        return ini.ReadString(QStringLiteral("APPLICATION"), QStringLiteral("GROUPTYPE")) +
               ini.ReadString(QStringLiteral("APPLICATION"), QStringLiteral("PASSWORDID"));
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("getVerDaFileINI"), {QStringLiteral("NomeFile: ") + NomeFile});
        return {};
    }
}

QString GetVersioneSendora() {
    const QString cartella = TProdottoInvio::CartellaRegistrata();
    if (cartella.isEmpty())
        return {};
    const QString file = cartella + QStringLiteral("Lastver.ini");
    return QFileInfo::exists(file) ? getVerDaFileINI(file) : QString();
}

bool AvviaSendora() {
    return ProdottoInvio().Avvia();
}
