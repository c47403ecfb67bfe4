#include "telematic/LibSendora.h"

#include "database/definizioni/LibResUtils.h"
#include "database/sessione/LibDB.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibEccezioni.h"
#include "framework/LibGlobals.h"
#include "framework/LibLoginForm.h"
#include "framework/LibUtilsMessaggi.h"
#include "platform/IniFile.h"
#include "telematic/LibAcquisizioneRicevute.h"
#include "telematic/LibIntermediari.h"
#include "telematic/LibProdottoInvio.h"
#include "telematic/LibRegistroTelematico.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <functional>

namespace {

constexpr int IdResRegistro = 496;
const QString NomeFileCredenziali = QStringLiteral("Sendora.txt");
constexpr QFileDevice::Permissions SoloProprietario = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// The product's local path as the last connection read it; every login hands it back.
QString LocalPathSendora;

QString FileCredenziali() {
    return PrgConf.Dirs.Configs.Configs + NomeFileCredenziali;
}

QString SenzaEstensione(const QString& Nome) {
    return QFileInfo(Nome).completeBaseName();
}

// How a login goes on when the stored credentials are refused: the dialog (exports, sendings) or
// on without it (receipts).
enum class TRifiuto { Dialogo, Prosegui };

// How a login ended: on with the product, no product to drive on this machine (said), or stopped
// by the user (a dialog cancelled, typed credentials refused).
enum class TEsitoLogin { Riuscito, NonDisponibile, Interrotto };

// The login dialog; true when confirmed, with the values typed and the box's state.
bool ChiediCredenziali(QString& Utente, QString& Password, bool& Salva) {
    Salva = true;
    return ViewLoginForm(QStringLiteral("Nome utente"), QStringLiteral("Password"), Utente, true, Salva,
                         Password);
}

// Connects and logs in with the stored credentials, else as Rifiuto says.
TEsitoLogin Login(TRifiuto Rifiuto) {
    if (!ConnettiSendora())
        return TEsitoLogin::NonDisponibile;
    QString Utente, Password;
    const bool Memorizzate = LoadParametriDatabase(Utente, Password);
    if (Memorizzate && LoginInterfacciaSendora(Utente, Password))
        return TEsitoLogin::Riuscito;
    if (Memorizzate && Rifiuto == TRifiuto::Prosegui)
        return TEsitoLogin::Riuscito;
    bool Salva = true;
    // A cancelled dialog stops the operation: going on without a login would only fail later.
    if (!ChiediCredenziali(Utente, Password, Salva) || !LoginInterfacciaSendora(Utente, Password))
        return TEsitoLogin::Interrotto;
    if (Salva)
        StoreParametriDatabase(Utente, Password);
    return TEsitoLogin::Riuscito;
}

// One register row of the active intermediary and the model: its file and its sending date.
struct TFornituraRegistro {
    QString NomeFile, DataInvio;
};

// The active intermediary's register rows of the model that also meet Condizione, in table order.
QList<TFornituraRegistro> ForniturePerIntermediario(const QString& Condizione) {
    TQueryAperta Righe(
        EseguiQuery(SQLSelect({QStringLiteral("nomefile"), QStringLiteral("dtinvio")}) +
                    SQLFrom(GetNomeTabellaDaIdRes(IdResRegistro)) +
                    SQLWhere(SQLConfrontoStr(QStringLiteral("intermed"), 0, IntermediarioAttivo().Key)) +
                    SQLAnd(SQLConfrontoStr(QStringLiteral("key1"), 0, PrgConf.AppInfo.Sigla)) +
                    SQLAnd(Condizione)));
    if (!Righe)
        throw Exception(QStringLiteral("Registro telematico non leggibile"));
    QList<TFornituraRegistro> Forniture;
    for (Righe->First(); !Righe->Eof(); Righe->Next())
        Forniture.append({TestoValore(GetValoreCampo(Righe, QStringLiteral("nomefile"), QString())),
                          TestoValore(GetValoreCampo(Righe, QStringLiteral("dtinvio"), QString())).trimmed()});
    return Forniture;
}

// The rows sent (a sending date) that have no receipt yet (no protocol).
QList<TFornituraRegistro> InviateSenzaRicevuta() {
    return ForniturePerIntermediario(
        QStringLiteral("(dtinvio is not null and dtinvio <> \"\" and (protocollo is null or protocollo = \"\"))"));
}

// The rows' names without extension, each followed by ";". A name holding ";" would split the
// list: it is left out and named, with what the list was for.
QString ElencoNomi(const QList<TFornituraRegistro>& Forniture, const QString& Scopo) {
    QString Elenco;
    QStringList Scartati;
    for (const TFornituraRegistro& f : Forniture) {
        const QString Nome = SenzaEstensione(f.NomeFile);
        if (Nome.contains(u';'))
            Scartati << Nome;
        else if (!Nome.isEmpty())
            Elenco += Nome + u';';
    }
    if (!Scartati.isEmpty())
        ViewMessaggio(QStringList{QStringLiteral("Nomi di file non ") + Scopo +
                                  QStringLiteral(" (contengono \";\"):")} +
                          Scartati,
                      {}, mtWarning);
    return Elenco;
}

QDate DataRegistro(const QString& Testo) {
    return QDate::fromString(Testo, QStringLiteral("dd/MM/yyyy"));
}

// The earliest (Minore) or latest sending date of the rows, compared as dates: as texts
// "10/12/2025" would come before "02/01/2025". Dates that are not dates are left out.
QDate DataInvioEstrema(const QList<TFornituraRegistro>& Forniture, bool Minore) {
    QDate Estrema;
    for (const TFornituraRegistro& f : Forniture) {
        const QDate d = DataRegistro(f.DataInvio);
        if (d.isValid() && (!Estrema.isValid() || (Minore ? d < Estrema : d > Estrema)))
            Estrema = d;
    }
    return Estrema;
}

// A register query of the download: its failure is reported under its own name and counts as none.
template <typename T> T QueryRegistro(const QString& Routine, const std::function<T()>& Query) {
    try {
        return Query();
    } catch (...) {
        SegnalaEccezione(Routine);
        return T();
    }
}

// The sending date of one answer's item after the name's comma: the first "dd/mm/yyyy" in it.
QString DataDellaVoce(const QString& Resto) {
    static const QRegularExpression Data(QStringLiteral("(\\d{2}/\\d{2}/\\d{4})"));
    const QRegularExpressionMatch m = Data.match(Resto);
    if (!m.hasMatch())
        return {};
    const QString Testo = m.captured(1);
    return QDate::fromString(Testo, QStringLiteral("dd/MM/yyyy")).isValid() ? Testo : QString();
}

} // namespace

QString TipoFornituraSendora(const QString& Modello) {
    return Modello == QLatin1String("ZOV") ? QStringLiteral("Redditi PF") : QString();
}

QStringList SplitPuntoEVirgola(const QString& Testo) {
    return Testo.split(u';');
}

bool LoadParametriDatabase(QString& Utente, QString& Password) {
    Utente.clear();
    Password.clear();
    const QString Nome = FileCredenziali();
    QFile File(Nome);
    if (!File.exists())
        return false;
    try {
        // Credentials others could read are made private again, and the user is told.
        if (File.permissions() & ~(SoloProprietario | QFileDevice::ReadUser | QFileDevice::WriteUser)) {
            if (!File.setPermissions(SoloProprietario))
                throw Exception(QStringLiteral("Permessi del file non modificabili"));
            ViewMessaggio(
                {QStringLiteral("Il file delle credenziali di Sendora era leggibile da altri utenti:"),
                 QStringLiteral("ora è leggibile solo dal suo proprietario."),
                 QStringLiteral("NomeFile: ") + Nome},
                {}, mtWarning);
        }
        TIniFile Ini;
        if (!Ini.CaricaDaFile(Nome))
            throw Exception(QStringLiteral("File non leggibile"));
        Utente = Ini.ReadString(PrgConf.AppInfo.UserName, QStringLiteral("par1"));
        Password = Ini.ReadString(PrgConf.AppInfo.UserName, QStringLiteral("par2"));
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("LoadParametriDatabase"),
                                  {QStringLiteral("NomeFile: ") + Nome});
        Utente.clear();
        Password.clear();
        return false;
    }
    return !Utente.isEmpty() && !Password.isEmpty();
}

bool StoreParametriDatabase(const QString& Utente, const QString& Password) {
    const QString Nome = FileCredenziali();
    try {
        TIniFile Ini(Nome);
        Ini.EraseSection(PrgConf.AppInfo.UserName);
        Ini.WriteString(PrgConf.AppInfo.UserName, QStringLiteral("par1"), Utente);
        Ini.WriteString(PrgConf.AppInfo.UserName, QStringLiteral("par2"), Password);
        if (!Ini.SalvaSuFile(Nome) || !QFile::setPermissions(Nome, SoloProprietario))
            throw Exception(QStringLiteral("File non scrivibile"));
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("StoreParametriDatabase"),
                                  {QStringLiteral("NomeFile: ") + Nome});
        return false;
    }
    return true;
}

bool ConnettiSendora() {
    TProdottoInvio& p = ProdottoInvio();
    if (!p.Automazione()) {
        ViewMessaggio({QStringLiteral("Sendora non disponibile")}, QStringLiteral("Attenzione"), mtWarning);
        return false;
    }
    LocalPathSendora = p.LocalPath();
    return true;
}

bool LoginInterfacciaSendora(const QString& Utente, const QString& Password) {
    return ProdottoInvio().Initialize(LocalPathSendora, Utente, Password);
}

void LoginSendora() {
    if (!ConnettiSendora())
        return;
    QString Utente, Password;
    LoadParametriDatabase(Utente, Password);
    bool Salva = true;
    if (!ChiediCredenziali(Utente, Password, Salva))
        return;
    if (LoginInterfacciaSendora(Utente, Password) && Salva)
        StoreParametriDatabase(Utente, Password);
}

bool EsportaInSendora(const QString& Percorso) {
    if (Login(TRifiuto::Dialogo) != TEsitoLogin::Riuscito)
        return false;
    if (!ProdottoInvio().ImportForniture2_1(Percorso)) {
        ViewMessaggio({QStringLiteral("ERRORE NELL'IMPORTAZIONE"), Percorso}, {}, mtError);
        return false;
    }
    return MemorizzaEsportatoInSendora(Percorso);
}

bool InviaInSendora(const QString& NomeFile) {
    if (Login(TRifiuto::Dialogo) != TEsitoLogin::Riuscito)
        return false;
    TProdottoInvio& p = ProdottoInvio();
    if (!p.ImportForniture2_1(PrgConf.Dirs.Telematici + NomeFile)) {
        ViewMessaggio({QStringLiteral("ERRORE NELL'IMPORTAZIONE"), NomeFile}, {}, mtError);
        return false;
    }
    MemorizzaEsportatoInSendora(NomeFile);
    if (!p.InviaFornitureEx(IntermediarioAttivo().Key, TipoFornituraSendora(PrgConf.AppInfo.Sigla),
                            SenzaEstensione(NomeFile), QStringLiteral("Controllo ok"))) {
        ViewMessaggio({QStringLiteral("ERRORE NELL'INVIO DELLA FORNITURA"), NomeFile}, {}, mtError);
        return false;
    }
    return true;
}

void SincronizzaForniture() {
    try {
        const QString Elenco = ElencoNomi(
            ForniturePerIntermediario(QStringLiteral("(dtinvio is null or dtinvio = \"\")")),
            QStringLiteral("sincronizzabili"));
        if (Elenco.isEmpty())
            return;
        for (const QString& Voce : SplitPuntoEVirgola(ProdottoInvio().GetDtInvioFornituraEx(Elenco))) {
            const qsizetype Virgola = Voce.indexOf(u',');
            if (Virgola <= 0)
                continue;
            const QString Data = DataDellaVoce(Voce.mid(Virgola + 1));
            if (!Data.isEmpty())
                MemorizzaDataInvioNelRegistroTelematici(Voce.left(Virgola).trimmed(), Data);
        }
    } catch (...) {
        SegnalaEccezione(QStringLiteral("SincronizzaForniture"));
    }
}

QString GetStringaTelematici() {
    return QueryRegistro<QString>(QStringLiteral("GetStringaTelematici"), [] {
        return ElencoNomi(InviateSenzaRicevuta(), QStringLiteral("scaricabili"));
    });
}

QDate datainvioMinore() {
    return QueryRegistro<QDate>(QStringLiteral("datainvioMinore"),
                                [] { return DataInvioEstrema(InviateSenzaRicevuta(), true); });
}

QDate datainvioMaggiore() {
    return QueryRegistro<QDate>(QStringLiteral("datainvioMaggiore"),
                                [] { return DataInvioEstrema(InviateSenzaRicevuta(), false); });
}

QString CartellaArchivioSendora() {
    const QString Cartella = TProdottoInvio::CartellaRegistrata();
    return Cartella.isEmpty() ? QString()
                              : Cartella + QStringLiteral("archivi/pvxarc-1/") + QLatin1String(AnnoApplicazione) + u'/';
}

bool ElaboraFileRicevutaSendora(const QString& Percorso, QStringList* Errori) {
    TAcquisizioneRicevute Lettura(TFonteRicevute::ArchivioSendora);
    const bool Scritta = Lettura.ElaboraFileRicevuta(Percorso);
    if (Errori)
        *Errori << Lettura.Errori();
    return Scritta;
}

QStringList ScansioneArchivioSendora() {
    const QString Cartella = CartellaArchivioSendora();
    if (Cartella.isEmpty())
        return {};
    // The product writes the year's folder with its first receipt: none yet is nothing to read.
    if (!QFileInfo(Cartella).isDir())
        return {};
    TAcquisizioneRicevute Lettura(TFonteRicevute::ArchivioSendora);
    Lettura.ScandisciRicevute(Cartella);
    return Lettura.Errori();
}

void PrelevaRicevuteSendora() {
    if (!IntermediarioAttivo().Presente())
        SelezionaIntermediario();
    if (!IntermediarioAttivo().Presente())
        return;
    // Without the product (this platform) its calls are skipped, said once; its archive, written
    // by a machine that has it, is still read.
    const TEsitoLogin Esito = Login(TRifiuto::Prosegui);
    if (Esito == TEsitoLogin::Interrotto)
        return;
    if (Esito == TEsitoLogin::Riuscito) {
        SincronizzaForniture();
        const QDate Primo = datainvioMinore();
        const QDate Ultimo = datainvioMaggiore();
        const QString Elenco = GetStringaTelematici();
        if (Elenco.isEmpty())
            ViewMessaggio({QStringLiteral("Non ci sono ricevute da elaborare")});
        else if (!ProdottoInvio().ScaricaRicevuteEx(IntermediarioAttivo().Key,
                                                    TipoFornituraSendora(PrgConf.AppInfo.Sigla), Elenco, Primo,
                                                    Ultimo))
            ViewMessaggio({QStringLiteral("ERRORE NELLO SCARICO DELLE RICEVUTE")}, {}, mtError);
    }
    const QStringList Errori = ScansioneArchivioSendora();
    if (!Errori.isEmpty())
        ViewMessaggio(QStringList{QStringLiteral("Ricevute non elaborate:")} + Errori, {}, mtWarning);
}
