#include "telematic/LibSendora.h"

#include "database/definizioni/LibResUtils.h"
#include "database/sessione/LibDB.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibEccezioni.h"
#include "framework/LibGlobals.h"
#include "framework/LibLoginForm.h"
#include "framework/LibUtilsMessaggi.h"
#include "platform/IniFile.h"
#include "telematic/LibIntermediari.h"
#include "telematic/LibProdottoInvio.h"
#include "telematic/LibRegistroTelematico.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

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

// The login dialog; true when confirmed, with the values typed and the box's state.
bool ChiediCredenziali(QString& Utente, QString& Password, bool& Salva) {
    Salva = true;
    return ViewLoginForm(QStringLiteral("Nome utente"), QStringLiteral("Password"), Utente, true, Salva,
                         Password);
}

// Connects and logs in with the stored credentials, else as Rifiuto says. False stops the
// operation: no link, a dialog cancelled, or typed credentials refused.
bool Login(TRifiuto Rifiuto) {
    if (!ConnettiSendora())
        return false;
    QString Utente, Password;
    const bool Memorizzate = LoadParametriDatabase(Utente, Password);
    if (Memorizzate && LoginInterfacciaSendora(Utente, Password))
        return true;
    if (Memorizzate && Rifiuto == TRifiuto::Prosegui)
        return true;
    bool Salva = true;
    // A cancelled dialog stops the operation: going on without a login would only fail later.
    if (!ChiediCredenziali(Utente, Password, Salva) || !LoginInterfacciaSendora(Utente, Password))
        return false;
    if (Salva)
        StoreParametriDatabase(Utente, Password);
    return true;
}

// The active intermediary's register rows of the model without a known sending date: their names
// without extension, each followed by ";". A name holding ";" would split the list: it is left out
// and named.
QString ElencoDaSincronizzare() {
    TQueryAperta Righe(
        EseguiQuery(SQLSelect({QStringLiteral("nomefile")}) + SQLFrom(GetNomeTabellaDaIdRes(IdResRegistro)) +
                    SQLWhere(SQLConfrontoStr(QStringLiteral("intermed"), 0, IntermediarioAttivo().Key)) +
                    SQLAnd(SQLConfrontoStr(QStringLiteral("key1"), 0, PrgConf.AppInfo.Sigla)) +
                    QStringLiteral(" and (dtinvio is null or dtinvio = \"\")")));
    if (!Righe)
        throw Exception(QStringLiteral("Registro telematico non leggibile"));
    QString Elenco;
    QStringList Scartati;
    for (Righe->First(); !Righe->Eof(); Righe->Next()) {
        const QString Nome = SenzaEstensione(
            GetValoreCampo(Righe, -1, QStringLiteral("nomefile"), QString(), true, varString).toString());
        if (Nome.contains(u';'))
            Scartati << Nome;
        else if (!Nome.isEmpty())
            Elenco += Nome + u';';
    }
    if (!Scartati.isEmpty())
        ViewMessaggio(QStringList{QStringLiteral("Nomi di file non sincronizzabili (contengono \";\"):")} +
                          Scartati,
                      {}, mtWarning);
    return Elenco;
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
    if (!Login(TRifiuto::Dialogo))
        return false;
    if (!ProdottoInvio().ImportForniture2_1(Percorso)) {
        ViewMessaggio({QStringLiteral("ERRORE NELL'IMPORTAZIONE"), Percorso}, {}, mtError);
        return false;
    }
    return MemorizzaEsportatoInSendora(Percorso);
}

bool InviaInSendora(const QString& NomeFile) {
    if (!Login(TRifiuto::Dialogo))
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
        const QString Elenco = ElencoDaSincronizzare();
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
