#include "shell/LibImpostazioni.h"

#include "database/sessione/LibDB.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibCartelle.h"
#include "framework/LibEccezioni.h"
#include "framework/LibGlobals.h"
#include "framework/LibInternet.h"
#include "framework/LibUtils.h"
#include "framework/LibUtilsFile.h"
#include "framework/LibVer.h"
#include "shell/LibSemaforo.h"
#include "platform/Ambiente.h"

#include <QFile>
#include <QFileInfo>

namespace {

const QString KEY1 = QStringLiteral("key1");
const QString KEY2 = QStringLiteral("key2");
const QString APPLICAZIONE = QStringLiteral("applicazione");
const QString UTENTE = QStringLiteral("utente");
const QString IDENTIFICATIVO = QStringLiteral("identificativo");
const QString VALORE = QStringLiteral("valore");
constexpr int AnnoImpostazioni = 2025;

const char* const TestiScopo[] = {"globale", "utente", "applicazione", "applicazione_utente"};

bool EsisteTabellaDB(const QString& Nome) {
    return EsisteSessioneDB() && UniDB->EsisteTabella(Nome, false);
}

bool ScopoConApplicazione(quint8 Scopo) {
    return Scopo == siApplicazione || Scopo == siApplicazioneUtente;
}
bool ScopoConUtente(quint8 Scopo) {
    return Scopo == siUtente || Scopo == siApplicazioneUtente;
}

// Flags read from the table ("True"/"False") or from the settings file ("1"/"0").
bool TestoInFlag(const QString& Testo, bool Default) {
    const QString t = Testo.trimmed();
    if (t.isEmpty())
        return Default;
    bool Ok = false;
    const int n = t.toInt(&Ok);
    if (Ok)
        return n != 0;
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    return Default;
}

QString ConBarraFinale(const QString& Cartella) {
    return Cartella.isEmpty() || Cartella.endsWith(QLatin1Char('/')) ? Cartella : Cartella + QLatin1Char('/');
}

// Reads the keys of one scope, turning each value into the field's type; a value that does not
// read as that type takes the default.
struct TLettore {
    TDataSet* Query;
    quint8 Scopo;

    QString Testo(const QString& Nome, const QString& Default = {}) const {
        return LeggiImpostazione(Query, Scopo, Nome, Default).toString();
    }
    bool Flag(const QString& Nome, bool Default) const {
        return TestoInFlag(LeggiImpostazione(Query, Scopo, Nome, {}).toString(), Default);
    }
    int Intero(const QString& Nome, int Default) const {
        bool Ok = false;
        const int n = LeggiImpostazione(Query, Scopo, Nome, {}).toString().trimmed().toInt(&Ok);
        return Ok ? n : Default;
    }
};

struct TScrittore {
    TDataSet* Tabella;
    quint8 Scopo;

    void operator()(const QString& Nome, const QString& Valore) const {
        ScriviImpostazione(Tabella, Scopo, Nome, Valore);
    }
    void operator()(const QString& Nome, bool Valore) const {
        ScriviImpostazione(Tabella, Scopo, Nome, Valore);
    }
    void operator()(const QString& Nome, int Valore) const {
        ScriviImpostazione(Tabella, Scopo, Nome, Valore);
    }
};

QString Numerato(const char* Nome, int n) {
    return QLatin1String(Nome) + QString::number(n);
}

QString ChiaveDocumentoRecente(int n) {
    return Numerato("DocumentiRecenti", n);
}

// An entry of the recent taxpayers: tax code, surname, name and time of access joined by "*".
// It counts only with a tax code.
bool DocumentoRecenteValido(const QString& Voce) {
    QStringList Parti;
    SplitTextToArray(Voce, Parti, 3, QStringLiteral("*"));
    return !Parti.value(0).isEmpty();
}

// ---------------------------------------------------------------------------------------------
// The settings file

const QString DATABASE = QStringLiteral("Database");
const QString GLOBALE = QStringLiteral("Globale");
const QString ESEGUI_BACKUP = QStringLiteral("EseguiBackup");
const QString PATH_DESKTOP_TELEMATICO = QStringLiteral("PathDesktopTelematico");

bool FlagIni(const TIniFile& Ini, const QString& Sezione, const QString& Chiave, bool Default) {
    return TestoInFlag(Ini.ReadString(Sezione, Chiave), Default);
}

// The settings file may hold the server password: it is created readable by its owner alone, and
// an older file is narrowed to that before it is written again.
void ProteggiFileImpostazioni(const QString& NomeFile) {
    QFile f(NomeFile);
    const auto SoloProprietario = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (!f.exists()) {
        if (f.open(QIODevice::WriteOnly | QIODevice::NewOnly, SoloProprietario))
            f.close();
    }
    f.setPermissions(SoloProprietario);
}

bool ScriviFileImpostazioni(const TIniFile* Ini) {
    if (!Ini)
        return false;
    ProteggiFileImpostazioni(Ini->NomeFile());
    return UpdateMemIniFile(Ini);
}

// Opens a settings file behind the semaphore (its text is Azione and the file's name) and hands
// it to Corpo; false when the file does not open.
template <typename F> bool ConFileIni(const QString& Azione, const QString& NomeFile, F&& Corpo) {
    return ConSemaforo(Azione + NomeFile, [&] {
        const auto Ini = OpenMemIniFile(NomeFile);
        if (!Ini)
            return false;
        return Corpo(*Ini);
    });
}

// The workstation's own choices, under the general section.
void ScriviSceltePostazione(TIniFile& Ini) {
    Ini.WriteBool(GLOBALE, ESEGUI_BACKUP, PrgConf.Impostazioni.SuDisco.EseguiBackup);
    Ini.WriteString(GLOBALE, PATH_DESKTOP_TELEMATICO, PrgConf.Impostazioni.SuDisco.PathDesktopTelematico);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Rows of the settings table

bool TrovaImpostazione(TDataSet* DataSet, quint8 Scopo, const QString& Nome) {
    if (!DataSet || Scopo > siApplicazioneUtente)
        return false;
    QStringList Campi{KEY1, KEY2};
    QVariantList Valori{QLatin1String(TestiScopo[Scopo]), AnnoImpostazioni};
    if (ScopoConApplicazione(Scopo)) {
        Campi << APPLICAZIONE;
        Valori << PrgConf.AppInfo.Sigla;
    }
    if (ScopoConUtente(Scopo)) {
        Campi << UTENTE;
        Valori << PrgConf.AppInfo.UserName;
    }
    Campi << IDENTIFICATIVO;
    Valori << Nome;
    return DataSet->Locate(Campi, Valori, true);
}

QVariant LeggiImpostazione(TDataSet* Query, quint8 Scopo, const QString& Nome, const QVariant& Default) {
    if (!TrovaImpostazione(Query, Scopo, Nome))
        return Default;
    const QString Valore = Query->FieldByName(VALORE)->AsString();
    return Valore.isEmpty() ? Default : QVariant(Valore);
}

void ScriviImpostazione(TDataSet* Tabella, quint8 Scopo, const QString& Nome, const QVariant& Valore) {
    if (!Tabella || Scopo > siApplicazioneUtente)
        return;
    if (TrovaImpostazione(Tabella, Scopo, Nome))
        Tabella->Edit();
    else
        Tabella->Append();
    try {
        Tabella->FieldByName(KEY1)->SetAsString(QLatin1String(TestiScopo[Scopo]));
        Tabella->FieldByName(KEY2)->SetValue(AnnoImpostazioni);
        if (ScopoConApplicazione(Scopo))
            Tabella->FieldByName(APPLICAZIONE)->SetAsString(PrgConf.AppInfo.Sigla);
        if (ScopoConUtente(Scopo))
            Tabella->FieldByName(UTENTE)->SetAsString(PrgConf.AppInfo.UserName);
        Tabella->FieldByName(IDENTIFICATIVO)->SetAsString(Nome);
        const QString Testo = Valore.typeId() == QMetaType::Bool
                                  ? (Valore.toBool() ? QStringLiteral("True") : QStringLiteral("False"))
                                  : Valore.toString();
        Tabella->FieldByName(VALORE)->SetAsString(Testo);
        Tabella->Post();
    } catch (...) {
        Tabella->Cancel();
        throw;
    }
}

// ---------------------------------------------------------------------------------------------
// Carry-over from the previous year

bool CaricaImpostazioniAnnoPrecedente() {
    const QString Tabella = QLatin1String(TabellaImpostazioni);
    const QString TabellaPrecedente = QLatin1String(TabellaImpostazioniAnnoPrecedente);
    QString UltimoIdentificativo;
    TUniQuery* Sorgente = nullptr;
    TUniTable* Destinazione = nullptr;
    try {
        if (!EsisteTabellaDB(TabellaPrecedente) || GetNumeroRecords(TabellaPrecedente) == 0 ||
            GetNumeroRecords(Tabella) > 0)
            return true;
        Sorgente = EseguiQuery(QStringLiteral("select * from ") + TabellaPrecedente);
        Destinazione = Sorgente ? LockTabella(Tabella) : nullptr;
        if (!Sorgente || !Destinazione) {
            ChiudiQuery(Sorgente);
            return false;
        }
        // Each row comes over with this year in key2 and the two backup reminders switched back
        // on; a row that cannot be stored is left out and the others still come over.
        for (Sorgente->First(); !Sorgente->Eof(); Sorgente->Next()) {
            UltimoIdentificativo = Sorgente->FieldByName(IDENTIFICATIVO)->AsString();
            Destinazione->Append();
            try {
                for (int i = 0; i < Destinazione->FieldCount(); ++i) {
                    TCampo* Campo = Destinazione->Fields(i);
                    if (const TCampo* Origine = Sorgente->FindField(Campo->FieldName()))
                        Campo->SetValue(Origine->Value());
                }
                Destinazione->FieldByName(KEY2)->SetValue(AnnoImpostazioni);
                if (UltimoIdentificativo.compare(QLatin1String("RicordaPathBackupSupplementare"),
                                                 Qt::CaseInsensitive) == 0 ||
                    UltimoIdentificativo.compare(QLatin1String("RicordaInfoBackup"), Qt::CaseInsensitive) ==
                        0)
                    Destinazione->FieldByName(VALORE)->SetAsString(QStringLiteral("True"));
                Destinazione->Post();
            } catch (const EUniError&) {
                Destinazione->Cancel();
            }
        }
        ChiudiQuery(Sorgente);
        UnlockTabella(Destinazione);
        return true;
    } catch (...) {
        ChiudiQuery(Sorgente);
        UnlockTabella(Destinazione);
        SegnalaEccezioneParametri(QStringLiteral("CaricaImpostazioniAnnoPrecedente"),
                                  {QStringLiteral("Identificativo: ") + UltimoIdentificativo});
        return false;
    }
}

// ---------------------------------------------------------------------------------------------
// Loaders

void CaricaImpostazioniGlobale(TDataSet* Query) {
    const TLettore L{Query, siGlobale};
    auto& G = PrgConf.Impostazioni.Globale;
    G.CheckUpgradeOnStart = L.Flag(QStringLiteral("CheckUpgradeOnStart"), true);
    G.DisabilitaSchedaAC = L.Flag(QStringLiteral("DisabilitaSegnalazioneAC"), false);
    G.ControlloTelematico = L.Flag(QStringLiteral("ControlloTelematico"), true);
    G.StampaDataSuPdf = L.Flag(QStringLiteral("DataSuPdf"), true);
    // Backups on the server are kept at least a week.
    G.GiorniBackup = std::max(7, L.Intero(QStringLiteral("GiorniBackup"), 15));
    G.BackupDiTuttiIDatabase = L.Flag(QStringLiteral("BackupDiTuttiIDatabase"), true);
    G.BackupUscita = L.Flag(QStringLiteral("BackupUscita"), false);
    for (int n = 1; n <= 4; ++n)
        G.PathBackupSupp[n] = L.Testo(Numerato("PathBackup", n));
    for (int n = 1; n <= 4; ++n)
        G.AbilitaGiorniBackupSupp[n] = L.Flag(Numerato("AbilitaGiorniBackup", n), false);
    for (int n = 1; n <= 4; ++n)
        G.GiorniBackupSupp[n] = L.Intero(Numerato("GiorniBackup", n), 15);
}

void CaricaImpostazioniUtente(TDataSet* Query) {
    const TLettore L{Query, siUtente};
    auto& U = PrgConf.Impostazioni.Utente;
    U.PrintScreen = L.Flag(QStringLiteral("PrintScreen"), true);
    U.BoldInput = L.Flag(QStringLiteral("BoldInput"), false);
    U.VisualizzaNews = L.Flag(QStringLiteral("VisualizzaNews"), true);
    U.TestoEMail = L.Testo(QStringLiteral("EMail"));
    U.RicordaPathBackupSupplementare = L.Flag(QStringLiteral("RicordaPathBackupSupplementare"), true);
    U.CurrentSkin = L.Intero(QStringLiteral("Skin"), 0);
    PrgConf.Dirs.ImpExpDich =
        ConBarraFinale(L.Testo(QStringLiteral("PathImpExpDich"), PrgConf.Dirs.ImpExpDich));
}

void CaricaImpostazioniApplicazione(TDataSet* Query) {
    const TLettore L{Query, siApplicazione};
    auto& F = PrgConf.Impostazioni.Applicazione.F24;
    F.DisabilitaINPS = L.Flag(QStringLiteral("F24_DisabilitaINPS"), false);
    F.AbilitaLog = L.Flag(QStringLiteral("F24_AbilitaLog"), false);
    F.ConsideraGiorni = L.Flag(QStringLiteral("F24_ConsideraGiorni"), true);
    F.GiorniDaConsiderare = L.Intero(QStringLiteral("F24_GiorniDaConsiderare"), 365);
    F.DataDaConsiderare = L.Testo(QStringLiteral("F24_DataDaConsiderare"));
    if (F.DataDaConsiderare.isEmpty())
        F.DataDaConsiderare = FormatoData(Adesso().addDays(F.GiorniDaConsiderare).date());
    F.GenerazioneAutomatizzataMassiva = L.Flag(QStringLiteral("F24_GenerazioneAutomatizzataMassiva"), true);
    F.GenerazioneAutomatizzataSQ = L.Flag(QStringLiteral("F24_GenerazioneAutomatizzataSQ"), false);
    F.DisabilitaAutoCompensazione = L.Flag(QStringLiteral("F24_DisabilitaAutoCompensazione"), false);
}

void CaricaImpostazioniApplicazioneUtente(TDataSet* Query) {
    const TLettore L{Query, siApplicazioneUtente};
    auto& A = PrgConf.Impostazioni.ApplicazioneUtente;
    A.ChiediConfermaExitMaskForm = L.Flag(QStringLiteral("ChiediConfermaExitMaskForm"), false);
    A.UltimoCF = L.Testo(QStringLiteral("UltimoCF"));
    A.UltimoGruppo = L.Testo(QStringLiteral("UltimoGruppo"));
    A.NomeAccount = L.Testo(QStringLiteral("AccountUsername"));
    A.RicordaInfoBackup = L.Flag(QStringLiteral("RicordaInfoBackup"), true);
    // The list ends at the first missing number, whatever follows it.
    A.DocumentiRecenti.clear();
    for (int n = 1; n <= MaxDocumentiRecenti; ++n) {
        const QString Voce = L.Testo(ChiaveDocumentoRecente(n));
        if (Voce.isEmpty())
            break;
        if (DocumentoRecenteValido(Voce))
            A.DocumentiRecenti << Voce;
    }
    const QString Telematici = L.Testo(QStringLiteral("PathTelematici"));
    if (!Telematici.isEmpty())
        ImpostaPathTelematici(Telematici);
    const QString Documenti = L.Testo(QStringLiteral("PathDocumenti"));
    if (!Documenti.isEmpty())
        ImpostaPathDocumenti(Documenti);
}

// ---------------------------------------------------------------------------------------------
// Savers

void SalvaImpostazioniGlobale(TDataSet* Tabella) {
    const TScrittore S{Tabella, siGlobale};
    const auto& G = PrgConf.Impostazioni.Globale;
    S(QStringLiteral("CheckUpgradeOnStart"), G.CheckUpgradeOnStart);
    S(QStringLiteral("DisabilitaSegnalazioneAC"), G.DisabilitaSchedaAC);
    S(QStringLiteral("ControlloTelematico"), G.ControlloTelematico);
    S(QStringLiteral("DataSuPdf"), G.StampaDataSuPdf);
    S(QStringLiteral("GiorniBackup"), G.GiorniBackup);
    S(QStringLiteral("BackupUscita"), G.BackupUscita);
    S(QStringLiteral("BackupDiTuttiIDatabase"), G.BackupDiTuttiIDatabase);
    for (int n = 1; n <= 4; ++n)
        S(Numerato("PathBackup", n), G.PathBackupSupp[n]);
    for (int n = 1; n <= 4; ++n)
        S(Numerato("AbilitaGiorniBackup", n), G.AbilitaGiorniBackupSupp[n]);
    for (int n = 1; n <= 4; ++n)
        S(Numerato("GiorniBackup", n), G.GiorniBackupSupp[n]);
}

void SalvaImpostazioniUtente(TDataSet* Tabella) {
    const TScrittore S{Tabella, siUtente};
    const auto& U = PrgConf.Impostazioni.Utente;
    S(QStringLiteral("PrintScreen"), U.PrintScreen);
    S(QStringLiteral("BoldInput"), U.BoldInput);
    S(QStringLiteral("EMail"), U.TestoEMail);
    S(QStringLiteral("VisualizzaNews"), U.VisualizzaNews);
    S(QStringLiteral("RicordaPathBackupSupplementare"), U.RicordaPathBackupSupplementare);
    S(QStringLiteral("Skin"), U.CurrentSkin);
    S(QStringLiteral("PathImpExpDich"), ConBarraFinale(PrgConf.Dirs.ImpExpDich));
}

void SalvaImpostazioniApplicazione(TDataSet* Tabella) {
    const TScrittore S{Tabella, siApplicazione};
    const auto& F = PrgConf.Impostazioni.Applicazione.F24;
    S(QStringLiteral("F24_DisabilitaINPS"), F.DisabilitaINPS);
    S(QStringLiteral("F24_AbilitaLog"), F.AbilitaLog);
    S(QStringLiteral("F24_ConsideraGiorni"), F.ConsideraGiorni);
    S(QStringLiteral("F24_GiorniDaConsiderare"), F.GiorniDaConsiderare);
    S(QStringLiteral("F24_DataDaConsiderare"), F.DataDaConsiderare);
    S(QStringLiteral("F24_GenerazioneAutomatizzataMassiva"), F.GenerazioneAutomatizzataMassiva);
    S(QStringLiteral("F24_GenerazioneAutomatizzataSQ"), F.GenerazioneAutomatizzataSQ);
    S(QStringLiteral("F24_DisabilitaAutoCompensazione"), F.DisabilitaAutoCompensazione);
}

void SalvaImpostazioniApplicazioneUtente(TDataSet* Tabella) {
    const TScrittore S{Tabella, siApplicazioneUtente};
    const auto& A = PrgConf.Impostazioni.ApplicazioneUtente;
    S(QStringLiteral("ChiediConfermaExitMaskForm"), A.ChiediConfermaExitMaskForm);
    S(QStringLiteral("UltimoCF"), A.UltimoCF);
    S(QStringLiteral("UltimoGruppo"), A.UltimoGruppo);
    S(QStringLiteral("AccountUsername"), A.NomeAccount);
    S(QStringLiteral("RicordaInfoBackup"), A.RicordaInfoBackup);
    for (int n = 1; n <= MaxDocumentiRecenti; ++n)
        if (TrovaImpostazione(Tabella, siApplicazioneUtente, ChiaveDocumentoRecente(n)))
            Tabella->Delete();
    for (int n = 1; n <= std::min<int>(MaxDocumentiRecenti, A.DocumentiRecenti.size()); ++n)
        S(ChiaveDocumentoRecente(n), A.DocumentiRecenti[n - 1]);
    // A folder left at its default is stored empty, so that it follows the default if that moves.
    auto Cartella = [](const QString& Attuale, const QString& Predefinita) {
        return Attuale.compare(Predefinita, Qt::CaseInsensitive) == 0 ? QString() : Attuale;
    };
    S(QStringLiteral("PathTelematici"), Cartella(PrgConf.Dirs.Telematici, GetPathTelematiciPredefinito()));
    S(QStringLiteral("PathDocumenti"), Cartella(PrgConf.Dirs.Documenti, GetPathDocumentiPredefinito()));
}

// ---------------------------------------------------------------------------------------------
// The whole table

bool EsisteTabellaImpostazioni() {
    return EsisteTabellaDB(QLatin1String(TabellaImpostazioni));
}

bool CaricaImpostazioni() {
    TUniQuery* Query = nullptr;
    try {
        if (!EsisteTabellaImpostazioni() || !CaricaImpostazioniAnnoPrecedente())
            return false;
        // An earlier name of the e-mail text, in any scope.
        EseguiSQL(QStringLiteral("delete from ") + QLatin1String(TabellaImpostazioni) + u' ' +
                  SQLWhere(SQLConfrontoStr(IDENTIFICATIVO, 0, QStringLiteral("TestoEMail"))));
        Query = EseguiQuery(QStringLiteral("select * from ") + QLatin1String(TabellaImpostazioni) +
                            QStringLiteral(" where key2 = ") + QString::number(AnnoImpostazioni));
        if (!Query)
            return false;
        CaricaImpostazioniGlobale(Query);
        CaricaImpostazioniUtente(Query);
        CaricaImpostazioniApplicazione(Query);
        CaricaImpostazioniApplicazioneUtente(Query);
        ChiudiQuery(Query);
        return true;
    } catch (...) {
        ChiudiQuery(Query);
        SegnalaEccezione(QStringLiteral("CaricaImpostazioni"));
        return false;
    }
}

bool SalvaImpostazioni() {
    TUniTable* Tabella = nullptr;
    try {
        if (!EsisteTabellaImpostazioni())
            return false;
        Tabella = LockTabella(QLatin1String(TabellaImpostazioni),
                              QStringLiteral("Salvataggio impostazioni in corso..."));
        if (!Tabella)
            return false;
        SalvaImpostazioniGlobale(Tabella);
        SalvaImpostazioniUtente(Tabella);
        SalvaImpostazioniApplicazione(Tabella);
        SalvaImpostazioniApplicazioneUtente(Tabella);
        UnlockTabella(Tabella);
        return true;
    } catch (...) {
        UnlockTabella(Tabella);
        SegnalaEccezione(QStringLiteral("SalvaImpostazioni"));
        return false;
    }
}

// ---------------------------------------------------------------------------------------------
// The settings file

namespace {
const QString ChiaveLoginPredefinito = QStringLiteral("Software\\Quorvane\\Database");
}

QString UtenteServerPredefinito() {
    return ReadRegString(HKEY_LOCAL_MACHINE, ChiaveLoginPredefinito, QStringLiteral("UtentePredefinito"),
                         QStringLiteral("sa"), true);
}

QString PasswordServerPredefinita() {
    return ReadRegString(HKEY_LOCAL_MACHINE, ChiaveLoginPredefinito, QStringLiteral("PasswordPredefinita"),
                         qEnvironmentVariable("ZOV_PASSWORD_SERVER_PREDEFINITA"), true);
}

bool CaricaParametriDatabase(TDBParams& Params) {
    const QString NomeFile = PrgConf.Impostazioni.NomeFileSuDisco;
    try {
        return ConFileIni(QStringLiteral("Lettura file: "), NomeFile, [&](TIniFile& Ini) {
            Params.Server = Ini.ReadString(DATABASE, QStringLiteral("Server"));
            Params.LoginModificato = FlagIni(Ini, DATABASE, QStringLiteral("LoginModificato"), false);
            Params.Authentication = Ini.ReadString(DATABASE, QStringLiteral("Authentication"));
            Params.Username = Ini.ReadString(DATABASE, QStringLiteral("Username"));
            Params.Password = Ini.ReadString(DATABASE, QStringLiteral("Password"));
            Params.SalvaPassword = FlagIni(Ini, DATABASE, QStringLiteral("SalvaPassword"), false);
            if (Params.Istanza.isEmpty())
                Params.Istanza = QStringLiteral("VELMOR");
            Params.Database = QStringLiteral("Vareduz");
            if (Params.LoginModificato) {
                if (Params.Authentication.compare(QLatin1String("auServer"), Qt::CaseInsensitive) != 0)
                    Params.Authentication = QStringLiteral("auWindows");
                if (Params.SalvaPassword && !Params.Password.isEmpty())
                    Params.Password =
                        DecriptaStringa(QString::fromLatin1(HexToStr(Params.Password.toLatin1())));
                else
                    Params.Password.clear();
            } else {
                Params.Authentication = QStringLiteral("auServer");
                Params.Username = UtenteServerPredefinito();
                Params.Password = PasswordServerPredefinita();
                Params.SalvaPassword = false;
            }
            return true;
        });
    } catch (...) {
        SegnalaEccezione(QStringLiteral("CaricaParametriDatabase"), QStringLiteral("Nome file: ") + NomeFile);
        return false;
    }
}

bool SalvaParametriDatabase(const TDBParams& Params) {
    const QString NomeFile = PrgConf.Impostazioni.NomeFileSuDisco;
    try {
        return ConFileIni(QStringLiteral("Scrittura file: "), NomeFile, [&](TIniFile& Ini) {
            Ini.EraseSection(DATABASE);
            Ini.WriteString(DATABASE, QStringLiteral("Server"), Params.Server);
            Ini.WriteBool(DATABASE, QStringLiteral("LoginModificato"), Params.LoginModificato);
            if (Params.LoginModificato) {
                Ini.WriteString(DATABASE, QStringLiteral("Authentication"), Params.Authentication);
                // The engine's own login needs neither a name nor a password in the file.
                if (Params.Authentication.compare(QLatin1String("auWindows"), Qt::CaseInsensitive) != 0) {
                    Ini.WriteString(DATABASE, QStringLiteral("Username"), Params.Username);
                    Ini.WriteBool(DATABASE, QStringLiteral("SalvaPassword"), Params.SalvaPassword);
                    if (Params.SalvaPassword)
                        Ini.WriteString(
                            DATABASE, QStringLiteral("Password"),
                            QString::fromLatin1(StrToHex(CriptaStringa(Params.Password).toLatin1())));
                }
            }
            return ScriviFileImpostazioni(&Ini);
        });
    } catch (...) {
        SegnalaEccezione(QStringLiteral("SalvaParametriDatabase"), QStringLiteral("Nome file: ") + NomeFile);
        return false;
    }
}

bool CaricaImpostazioniDaDiscoAnnoPrecedente() {
    const QString NomeFile = PrgConf.Impostazioni.NomeFileSuDisco;
    const QString NomeFilePrecedente = PrgConf.Impostazioni.NomeFileSuDiscoAnnoPrecedente;
    try {
        if (QFileInfo::exists(NomeFile) || !QFileInfo::exists(NomeFilePrecedente))
            return true;
        QStringList RigheDatabase;
        const bool Letto =
            ConFileIni(QStringLiteral("Lettura file: "), NomeFilePrecedente, [&](TIniFile& Ini) {
                const QString CONFIGURAZIONE = QStringLiteral("Configurazione");
                auto& SuDisco = PrgConf.Impostazioni.SuDisco;
                SuDisco.EseguiBackup = FlagIni(Ini, CONFIGURAZIONE, ESEGUI_BACKUP, true);
                SuDisco.PathDesktopTelematico = Ini.ReadString(CONFIGURAZIONE, PATH_DESKTOP_TELEMATICO);
                RigheDatabase = Ini.ReadSectionValues(DATABASE);
                return true;
            });
        if (!Letto)
            return false;
        return ConFileIni(QStringLiteral("Lettura file: "), NomeFile, [&](TIniFile& Ini) {
            ScriviSceltePostazione(Ini);
            for (const QString& Riga : RigheDatabase) {
                const int p = Riga.indexOf(QLatin1Char('='));
                Ini.WriteString(DATABASE, Riga.left(p), p < 0 ? QString() : Riga.mid(p + 1));
            }
            return ScriviFileImpostazioni(&Ini);
        });
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("CaricaImpostazioniDaDiscoAnnoPrecedente"),
                                  {QStringLiteral("Nome file: ") + NomeFile,
                                   QStringLiteral("Nome file anno precedente: ") + NomeFilePrecedente});
        return false;
    }
}

bool CaricaImpostazioniDaDisco() {
    const QString NomeFile = PrgConf.Impostazioni.NomeFileSuDisco;
    try {
        if (!CaricaImpostazioniDaDiscoAnnoPrecedente())
            return false;
        return ConFileIni(QStringLiteral("Lettura file: "), NomeFile, [&](TIniFile& Ini) {
            PrgConf.Impostazioni.SuDisco.EseguiBackup = FlagIni(Ini, GLOBALE, ESEGUI_BACKUP, true);
            PrgConf.Impostazioni.SuDisco.PathDesktopTelematico =
                Ini.ReadString(GLOBALE, PATH_DESKTOP_TELEMATICO);
            return true;
        });
    } catch (...) {
        SegnalaEccezione(QStringLiteral("CaricaImpostazioniDaDisco"),
                         QStringLiteral("Nome file: ") + NomeFile);
        return false;
    }
}

bool SalvaImpostazioniSuDisco() {
    const QString NomeFile = PrgConf.Impostazioni.NomeFileSuDisco;
    try {
        return ConFileIni(QStringLiteral("Scrittura file: "), NomeFile, [](TIniFile& Ini) {
            ScriviSceltePostazione(Ini);
            return ScriviFileImpostazioni(&Ini);
        });
    } catch (...) {
        SegnalaEccezione(QStringLiteral("SalvaImpostazioniSuDisco"),
                         QStringLiteral("Nome file: ") + NomeFile);
        return false;
    }
}
