/*
 * Declares the program's settings once and moves them between live fields and their stores: the
 * settings table, the workstation's settings file and the registry files. Each declaration carries
 * the closures that read and set its value, so loaders and savers walk one list and pick a scope;
 * its order matters where one setting's default rests on another. The last part handles the
 * database login, whose scrambled password lives in the user's registry file, and the start, which
 * checks the settings file and brings last year's over before reading it. The loaders and savers
 * of a whole store report their own exceptions and answer false.
 */
#include "shell/LibImpostazioni.h"

#include "database/sessione/LibDB.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibCartelle.h"
#include "framework/LibControlliTelematici.h"
#include "framework/LibEccezioni.h"
#include "framework/LibGlobals.h"
#include "framework/LibInternet.h"
#include "framework/LibPermessiFile.h"
#include "framework/LibUtils.h"
#include "framework/LibUtilsFile.h"
#include "framework/LibVer.h"
#include "platform/Ambiente.h"
#include "platform/Cp1252.h"
#include "shell/LibSemaforo.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <type_traits>
#include <unistd.h>

namespace {

const QString KEY1 = QStringLiteral("key1");
const QString KEY2 = QStringLiteral("key2");
const QString APPLICAZIONE = QStringLiteral("applicazione");
const QString UTENTE = QStringLiteral("utente");
const QString IDENTIFICATIVO = QStringLiteral("identificativo");
const QString VALORE = QStringLiteral("valore");
// The year is part of each row's key, in key2: searches and writes use it, CaricaImpostazioni
// reads only its rows, and the carry-over stamps it on last year's rows. A row with another year
// is not seen.
constexpr int AnnoImpostazioni = 2025;

// Indexed by the scope's number, so the order must follow that of the four table scopes.
// TrovaImpostazione and ScriviImpostazione refuse a scope above siApplicazioneUtente before they
// index it, which keeps the file, registry and memory scopes from reading past the end.
const char* const TestiScopo[] = {"globale", "utente", "applicazione", "applicazione_utente"};

// The session is asked for first, so UniDB is not touched before a connection exists; without one
// the table counts as missing.
bool EsisteTabellaDB(const QString& Nome) {
    return EsisteSessioneDB() && UniDB->EsisteTabella(Nome, false);
}

// This and ScopoConUtente decide which key columns a scope uses. The search and the write both ask
// them, so the row that is written is the one a later search finds.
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
    // A number is tried before the words: "1", "2" and "-1" are true and "0" is false. "TRUE" and
    // "False" are taken whatever their case, and a text that is neither, such as "si", gives
    // Default instead of false.
    const int n = t.toInt(&Ok);
    if (Ok)
        return n != 0;
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    return Default;
}

// An empty folder stays empty, because adding the slash would turn "not set" into "/", the root of
// the file system.
QString ConBarraFinale(const QString& Cartella) {
    return Cartella.isEmpty() || Cartella.endsWith(QLatin1Char('/')) ? Cartella : Cartella + QLatin1Char('/');
}

// An entry of the recent taxpayers: tax code, surname, name and time of access joined by "*".
// It counts only with a tax code.
bool DocumentoRecenteValido(const QString& Voce) {
    // value(0) gives an empty text when the split yields no part, so an empty entry is refused
    // like one that starts with "*".
    QStringList Parti;
    SplitTextToArray(Voce, Parti, 3, QStringLiteral("*"));
    return !Parti.value(0).isEmpty();
}

// Builds stored names as well as control names: "PathBackup" and 2 give "PathBackup2". The numbers
// start at 1 in both uses, and changing them would leave the stored rows unread.
QString Numerato(const QString& Nome, int n) {
    return Nome + QString::number(n);
}

// ---------------------------------------------------------------------------------------------
// Declarations

// A setting held by a field of PrgConf of its own kind.
template <typename T>
TImpostazione Dichiara(TScopoImpostazione Scopo, const QString& Identificativo, T& Campo,
                       const T& Predefinito, TControlloImpostazione Controllo = {}) {
    // Without this check a field of another type would fall through to Testo below and be stored
    // as text. Accepting a new type means adding its kind here and in ValoreImpostazione.
    static_assert(std::is_same_v<T, bool> || std::is_same_v<T, qint32> || std::is_same_v<T, QString>);
    const TTipoImpostazione Tipo = std::is_same_v<T, bool>     ? TTipoImpostazione::Flag
                                   : std::is_same_v<T, qint32> ? TTipoImpostazione::Intero
                                                               : TTipoImpostazione::Testo;
    // The closures hold a reference to the field, so it must live as long as the list of
    // declarations, which is until the program ends: a local variable must not be passed. The
    // value is read at each call, so a save takes what the field holds at that moment. With no
    // InArchivio set, it is stored as it stands.
    return {Scopo,
            Identificativo,
            Tipo,
            QVariant::fromValue(Predefinito),
            [&Campo] { return QVariant::fromValue(Campo); },
            [&Campo](const QVariant& v) { Campo = v.value<T>(); },
            {},
            std::move(Controllo)};
}

// Members not named here keep their defaults. A caller that needs a hint, an enabling control or
// the read-only state sets it on the returned value before handing it to Dichiara, as the news and
// backup boxes do.
TControlloImpostazione Casella(const QString& Contenitore, int Riga, const QString& Nome,
                               const QString& Didascalia, int Colonne = 4) {
    return {.Forma = TFormaControllo::Casella,
            .Contenitore = Contenitore,
            .Riga = Riga,
            .Colonne = Colonne,
            .Nome = Nome,
            .Didascalia = Didascalia};
}

// A folder of the user's: set through its folder routine (an empty value leaves it as it is),
// stored empty while it is the default folder, so that it follows the default if that moves.
TImpostazione DichiaraCartella(const QString& Identificativo, QString& Campo,
                               void (*ImpostaCartella)(const QString&), QString (*Predefinita)(),
                               TControlloImpostazione Controllo) {
    // The declared default is empty on purpose: a missing or blank row gives an empty text, which
    // the setter below ignores, so the folder already in use stays.
    TImpostazione d = Dichiara(siApplicazioneUtente, Identificativo, Campo, QString(), std::move(Controllo));
    d.Imposta = [ImpostaCartella](const QVariant& v) {
        if (!v.toString().isEmpty())
            ImpostaCartella(v.toString());
    };
    // The default folder is asked for at each save and not once at declaration. While the field
    // equals it, a blank goes into the row; the next load finds the blank, sets nothing, and the
    // default in force that day applies.
    d.InArchivio = [Predefinita](const QVariant& v) {
        return v.toString().compare(Predefinita(), Qt::CaseInsensitive) == 0 ? QVariant(QString()) : v;
    };
    return d;
}

// A setting of a registry file (scope siRegistro: the machine's, or the user's for a secret) under
// the key Chiave: DaTesto reads the stored text as the setting's value, InTesto gives the text to
// store. A value equal to the stored one is not written again, so that saving the window leaves an
// untouched file as it was.
TImpostazione DichiaraRegistro(TChiaveRadice Radice, const QString& Chiave, const QString& Nome,
                               TTipoImpostazione Tipo, const QVariant& Predefinito,
                               TControlloImpostazione Controllo,
                               std::function<QVariant(const QString&)> DaTesto,
                               std::function<QString(const QVariant&)> InTesto) {
    // The registry file is read again at each call, both to give the value and to compare before a
    // write. No field of PrgConf mirrors these settings, so nothing has to be loaded at start, and
    // none of the loaders here picks their scope.
    const auto Letto = [Radice, Chiave, Nome] { return ReadRegString(Radice, Chiave, Nome, {}, true); };
    return {siRegistro,
            Nome,
            Tipo,
            Predefinito,
            [Letto, DaTesto] { return DaTesto(Letto()); },
            [Letto, InTesto, Radice, Chiave, Nome](const QVariant& v) {
                const QString Testo = InTesto(v);
                // The texts are compared, not the values: an absent entry reads as an empty text,
                // so saving an empty value does not create it.
                if (Testo != Letto())
                    WriteRegString(Radice, Chiave, Nome, Testo, true);
            },
            {},
            std::move(Controllo)};
}

// A text or integer, stored as it reads; the machine's unless Radice names the user's file.
TImpostazione DichiaraRegistro(const QString& Chiave, const QString& Nome, const QVariant& Predefinito,
                               TControlloImpostazione Controllo,
                               TChiaveRadice Radice = HKEY_LOCAL_MACHINE) {
    // A declaration with just a kind and a default, enough for ValoreImpostazione to apply the
    // same reading rules as for the table. The C++ type of the default picks the kind: 120 makes
    // an integer, while the text "120" would make a text setting with no number check.
    const TImpostazione Forma{.Tipo = Predefinito.typeId() == QMetaType::Int ? TTipoImpostazione::Intero
                                                                              : TTipoImpostazione::Testo,
                              .Predefinito = Predefinito};
    return DichiaraRegistro(
        Radice, Chiave, Nome, Forma.Tipo, Predefinito, std::move(Controllo),
        [Forma](const QString& Testo) { return ValoreImpostazione(Forma, Testo); },
        [](const QVariant& v) { return v.toString(); });
}

// The page "Servizi online": the account and address of the IMU rates service, which the program
// does not carry and the office sets once per machine.
void DichiaraServiziOnline(std::vector<TImpostazione>& d) {
    // One registry key holds the whole group, but in two files: the password goes to the user's
    // and the other values to the machine's. The rows run from 0 to 6 in the group, so a new one
    // takes the next number.
    const QString Chiave = QLatin1String(ChiaveServizioAliquoteImu);
    const QString Gruppo = QStringLiteral("GruppoAliquoteImu");
    auto Riga = [&](int Numero, const QString& Nome, const QString& Didascalia) {
        return TControlloImpostazione{.Forma = TFormaControllo::Riga,
                                      .Contenitore = Gruppo,
                                      .Riga = Numero,
                                      .Colonne = 2,
                                      .Nome = Nome,
                                      .Didascalia = Didascalia};
    };
    d.push_back(DichiaraRegistro(Chiave, QStringLiteral("Indirizzo"), QString(),
                                 Riga(0, QStringLiteral("EditIndirizzoAliquoteImu"), QStringLiteral("Indirizzo:"))));
    d.push_back(DichiaraRegistro(Chiave, QStringLiteral("Namespace"), QString(),
                                 Riga(1, QStringLiteral("EditNamespaceAliquoteImu"), QStringLiteral("Spazio dei nomi del servizio:"))));
    d.push_back(DichiaraRegistro(Chiave, QStringLiteral("Utente"), QString(),
                                 Riga(2, QStringLiteral("EditUtenteAliquoteImu"), QStringLiteral("Utente:"))));
    TControlloImpostazione Password =
        Riga(3, QStringLiteral("EditPasswordAliquoteImu"), QStringLiteral("Password:"));
    Password.Segreto = true;
    // The password is each user's, in the user's own registry file that only its owner reads: the
    // machine's file is read by every user of the workstation.
    d.push_back(DichiaraRegistro(Chiave, QStringLiteral("Password"), QString(), std::move(Password),
                                 HKEY_CURRENT_USER));
    TControlloImpostazione FileCA =
        Riga(4, QStringLiteral("EditFileCAAliquoteImu"), QStringLiteral("Certificati CA (file):"));
    FileCA.Suggerimento = QStringLiteral("Facoltativo: i certificati a cui deve risalire quello del servizio");
    d.push_back(DichiaraRegistro(Chiave, QStringLiteral("FileCA"), QString(), std::move(FileCA)));
    // A missing entry, or one that is no integer such as "abc", reads as 120. The default is
    // passed as a number so that the short form of DichiaraRegistro makes an integer setting of
    // it.
    d.push_back(DichiaraRegistro(Chiave, QStringLiteral("TempoMassimo"), 120,
                                 {.Forma = TFormaControllo::Numero,
                                  .Contenitore = Gruppo,
                                  .Riga = 5,
                                  .Nome = QStringLiteral("SpinTempoMassimoAliquoteImu"),
                                  .Didascalia = QStringLiteral("Tempo massimo per chiamata:"),
                                  .Dopo = QStringLiteral("secondi"),
                                  .Minimo = 1,
                                  .Massimo = 3600}));
    // Stored as the version's text, "1.1" or "1.2"; absent means 1.2.
    d.push_back(DichiaraRegistro(
        HKEY_LOCAL_MACHINE, Chiave, QStringLiteral("VersioneSoap"), TTipoImpostazione::Flag, false,
        {.Forma = TFormaControllo::Scelta,
         .Contenitore = Gruppo,
         .Riga = 6,
         .Colonne = 2,
         .Nome = QStringLiteral("RadioButtonSoap11AliquoteImu"),
         .Didascalia = QStringLiteral("Versione 1.1 del protocollo"),
         .NomeFalso = QStringLiteral("RadioButtonSoap12AliquoteImu"),
         .DidascaliaFalso = QStringLiteral("Versione 1.2 del protocollo")},
        [](const QString& Testo) { return QVariant(Testo.trimmed() == QLatin1String("1.1")); },
        [](const QVariant& v) { return v.toBool() ? QStringLiteral("1.1") : QStringLiteral("1.2"); }));
}

std::vector<TImpostazione> Dichiarazioni() {
    // These local references only shorten the names. A closure that captures one by reference is
    // bound to the object in PrgConf and not to the local name, so it stays valid after this
    // function returns.
    auto& Imp = PrgConf.Impostazioni;
    auto& G = Imp.Globale;
    auto& U = Imp.Utente;
    auto& F = Imp.Applicazione.F24;
    auto& A = Imp.ApplicazioneUtente;
    const QString Generale = QStringLiteral("TabGenerale");
    const QString Backup = QStringLiteral("TabBackup");
    const QString Supplementari = QStringLiteral("GruppoBackupSupplementari");
    const QString Utente = QStringLiteral("TabUtente");
    const QString PaginaF24 = QStringLiteral("TabF24");
    const QString ApplicazioneUtente = QStringLiteral("TabApplicazioneUtente");
    // One constant serves as the name of the daily backup box and as AbilitataDa of the two
    // settings that depend on it. Spelled separately, a change to one of them would break the link
    // without an error from the compiler.
    const QString EseguiBackup = QStringLiteral("CheckBoxEseguiBackup");
    std::vector<TImpostazione> d;

    // The office.
    d.push_back(Dichiara(siGlobale, QStringLiteral("CheckUpgradeOnStart"), G.CheckUpgradeOnStart, true,
                         Casella(Generale, 5, QStringLiteral("CheckBoxCheckUpgradeOnStart"),
                                 QStringLiteral("Controllo automatico ultimo aggiornamento"))));
    d.push_back(Dichiara(siGlobale, QStringLiteral("DisabilitaSegnalazioneAC"), G.DisabilitaSchedaAC, false,
                         Casella(Generale, 4, QStringLiteral("CheckBoxDisabilitaSegnalazione"),
                                 QStringLiteral("Disabilita segnalazione scheda anagrafica mancante"))));
    d.push_back(Dichiara(siGlobale, QStringLiteral("CodFiscElaboratoDa"), G.CodFiscElaboratoDa, QString(),
                         {.Forma = TFormaControllo::Riga,
                          .Contenitore = Generale,
                          .Riga = 6,
                          .Colonne = 2,
                          .Nome = QStringLiteral("EditCodFiscElaboratoDa"),
                          .Didascalia = QStringLiteral("Codice fiscale di chi elabora le dichiarazioni:"),
                          .Suggerimento = QStringLiteral("Stampato come \"Elaborato da\" con il nominativo della "
                                                         "sua scheda in anagrafica centrale")}));
    d.push_back(Dichiara(siGlobale, QStringLiteral("ControlloTelematico"), G.ControlloTelematico, true,
                         Casella(Generale, 0, QStringLiteral("CheckBoxControlloTelematico"),
                                 QStringLiteral("Controllo telematico"))));
    // Where Java and the modules' jars are is a fact of the workstation.
    d.push_back(Dichiara(siFileImpostazioni, QStringLiteral("PercorsoJava"), ImpostazioniControlliTelematici().PercorsoJava, QString(),
                         {.Forma = TFormaControllo::Riga,
                          .Contenitore = Generale,
                          .Riga = 7,
                          .Colonne = 2,
                          .Nome = QStringLiteral("EditPercorsoJava"),
                          .Didascalia = QStringLiteral("Programma Java dei controlli telematici:"),
                          .Suggerimento = QStringLiteral("Vuoto: JAVA_HOME, poi il percorso di ricerca")}));
    d.push_back(Dichiara(siFileImpostazioni, QStringLiteral("PathControlliTelematici"), ImpostazioniControlliTelematici().PathControlliTelematici,
                         QString(),
                         {.Forma = TFormaControllo::Cartella,
                          .Contenitore = Generale,
                          .Riga = 8,
                          .Colonne = 2,
                          .Nome = QStringLiteral("EditPathControlliTelematici"),
                          .Didascalia = QStringLiteral("Cartella dei controlli telematici:")}));
    {
        TImpostazioniControlliTelematici& c = ImpostazioniControlliTelematici();
        TImpostazione tempo = Dichiara(siGlobale, QStringLiteral("TempoMassimoControlli"), c.TempoMassimoControlli,
                                       10,
                                       {.Forma = TFormaControllo::Numero,
                                        .Contenitore = Generale,
                                        .Riga = 9,
                                        .Nome = QStringLiteral("EditTempoMassimoControlli"),
                                        .Didascalia = QStringLiteral("Durata massima dei controlli telematici:"),
                                        .Dopo = QStringLiteral("minuti"),
                                        .Minimo = 1,
                                        .Massimo = 240});
        // Replaces the plain setter so that a stored value is held to the same range as the
        // control: 0 loads as 1 and 500 as 240. The control's limits alone would not act on a
        // value that comes from the table.
        tempo.Imposta = [&c](const QVariant& v) { c.TempoMassimoControlli = std::clamp(v.toInt(), 1, 240); };
        d.push_back(std::move(tempo));
    }
    d.push_back(Dichiara(siGlobale, QStringLiteral("DataSuPdf"), G.StampaDataSuPdf, true,
                         Casella(Generale, 3, QStringLiteral("CheckBoxDatasuModelli"),
                                 QStringLiteral("Stampa data/ora sui modelli (in basso a sinistra)"))));
    {
        // Backups on the server are kept at least a week.
        TImpostazione giorni = Dichiara(siGlobale, QStringLiteral("GiorniBackup"), G.GiorniBackup, 15,
                                        {.Forma = TFormaControllo::Numero,
                                         .Contenitore = Backup,
                                         .Riga = 1,
                                         .Nome = QStringLiteral("EditGiorniBackup"),
                                         .Didascalia = QStringLiteral("Mantieni set di backup per:"),
                                         .Dopo = QStringLiteral("giorni"),
                                         .Minimo = 7,
                                         .Massimo = 60,
                                         .AbilitataDa = EseguiBackup});
        // The lower limit is applied on load as well, not just in the control: a row holding 3
        // gives 7 days, so a value changed directly in the table cannot shorten the time below a
        // week.
        giorni.Imposta = [&G](const QVariant& v) { G.GiorniBackup = std::max(7, v.toInt()); };
        d.push_back(std::move(giorni));
    }
    // A flag shown as two radio buttons: true belongs to the one called Nome, false to NomeFalso.
    // One row of the table stores the pair.
    d.push_back(Dichiara(
        siGlobale, QStringLiteral("BackupDiTuttiIDatabase"), G.BackupDiTuttiIDatabase, true,
        {.Forma = TFormaControllo::Scelta,
         .Contenitore = Backup,
         .Riga = 4,
         .Colonne = 4,
         .Nome = QStringLiteral("RadioButtonBackupTutti"),
         .Didascalia = QStringLiteral("Effettua il backup di tutti i database presenti nell'istanza"),
         .NomeFalso = QStringLiteral("RadioButtonBackupPredefinito")}));
    {
        TControlloImpostazione uscita =
            Casella(Backup, 2, QStringLiteral("CheckBoxBackupUscita"),
                    QStringLiteral("Esegui backup all'uscita dell'ultimo utente connesso"));
        uscita.AbilitataDa = EseguiBackup;
        d.push_back(
            Dichiara(siGlobale, QStringLiteral("BackupUscita"), G.BackupUscita, false, std::move(uscita)));
    }
    // The extra backup folders, rows 0 to 3 of their group.
    for (int n = 1; n <= 4; ++n)
        d.push_back(Dichiara(siGlobale, Numerato(QStringLiteral("PathBackup"), n), G.PathBackupSupp[n],
                             QString(),
                             {.Forma = TFormaControllo::Riga,
                              .Contenitore = Supplementari,
                              .Riga = n - 1,
                              .Colonna = 3,
                              .Nome = Numerato(QStringLiteral("EdiPathBackupSupp"), n),
                              .Didascalia = QStringLiteral("Percorso %1:").arg(n)}));
    // The fields are indexed from 1, like the stored names, while the rows of the group start at
    // 0. For n = 2 the row AbilitaGiorniBackup2 goes with element 2 and row 1, where the number of
    // days in column 1 and the path in column 3 stand beside it.
    for (int n = 1; n <= 4; ++n)
        d.push_back(Dichiara(siGlobale, Numerato(QStringLiteral("AbilitaGiorniBackup"), n),
                             G.AbilitaGiorniBackupSupp[n], false,
                             Casella(Supplementari, n - 1, Numerato(QStringLiteral("CheckBoxBackupSupp"), n),
                                     QStringLiteral("Mantieni set di backup per:"), 1)));
    // The stored names GiorniBackup1 to GiorniBackup4 are settings of their own, apart from
    // GiorniBackup without a number, which belongs to the main backup. Each number is enabled by
    // the check box with the same n, so both must build their names with Numerato.
    for (int n = 1; n <= 4; ++n)
        d.push_back(Dichiara(siGlobale, Numerato(QStringLiteral("GiorniBackup"), n), G.GiorniBackupSupp[n],
                             15,
                             {.Forma = TFormaControllo::Numero,
                              .Contenitore = Supplementari,
                              .Riga = n - 1,
                              .Colonna = 1,
                              .Nome = Numerato(QStringLiteral("EditGiorniBackupSupp"), n),
                              .Dopo = QStringLiteral("giorni"),
                              .Minimo = 1,
                              .Massimo = 60,
                              .AbilitataDa = Numerato(QStringLiteral("CheckBoxBackupSupp"), n)}));

    // The user.
    d.push_back(Dichiara(
        siUtente, QStringLiteral("PrintScreen"), U.PrintScreen, true,
        Casella(Utente, 0, QStringLiteral("CheckBoxPrintScreen"), QStringLiteral("Print Screen interno"))));
    d.push_back(Dichiara(
        siUtente, QStringLiteral("BoldInput"), U.BoldInput, false,
        Casella(Utente, 1, QStringLiteral("CheckBoxBoldInput"), QStringLiteral("Font bold su input"))));
    {
        TControlloImpostazione news =
            Casella(Utente, 2, QStringLiteral("CheckBoxVisualizzaNews"), QStringLiteral("Visualizza News"));
        news.Suggerimento = QStringLiteral("Verifica che non esistano quadri da ricalcolare");
        d.push_back(
            Dichiara(siUtente, QStringLiteral("VisualizzaNews"), U.VisualizzaNews, true, std::move(news)));
    }
    // The row is called EMail while the control is called TestoEMail. They must stay different:
    // CaricaImpostazioni deletes rows identified as TestoEMail at each load, so a text stored
    // under the control's name would be lost at the next start.
    d.push_back(Dichiara(siUtente, QStringLiteral("EMail"), U.TestoEMail, QString(),
                         {.Forma = TFormaControllo::Memo,
                          .Contenitore = Utente,
                          .Riga = 3,
                          .Colonne = 4,
                          .Nome = QStringLiteral("TestoEMail"),
                          .Didascalia = QStringLiteral("Testo messaggio predefinito EMail:")}));
    // Declared without a control: the loaders and savers treat it like the others, but it has no
    // place described in the window, so other code must change the field.
    d.push_back(Dichiara(siUtente, QStringLiteral("RicordaPathBackupSupplementare"),
                         U.RicordaPathBackupSupplementare, true));
    d.push_back(Dichiara(siUtente, QStringLiteral("Skin"), U.CurrentSkin, 0));
    {
        // Missing, the folder keeps its current value; stored and loaded with a closing "/".
        TImpostazione scambio =
            Dichiara(siUtente, QStringLiteral("PathImpExpDich"), PrgConf.Dirs.ImpExpDich, QString());
        scambio.Imposta = [](const QVariant& v) {
            PrgConf.Dirs.ImpExpDich =
                ConBarraFinale(v.toString().isEmpty() ? PrgConf.Dirs.ImpExpDich : v.toString());
        };
        // Applied on the way out too, because code may set the field without the closing slash:
        // "/srv/scambio" is stored as "/srv/scambio/".
        scambio.InArchivio = [](const QVariant& v) { return QVariant(ConBarraFinale(v.toString())); };
        d.push_back(std::move(scambio));
    }

    // The F24 model.
    d.push_back(Dichiara(siApplicazione, QStringLiteral("F24_DisabilitaINPS"), F.DisabilitaINPS, false,
                         Casella(PaginaF24, 1, QStringLiteral("CheckBoxF24DisabilitaINPS"),
                                 QStringLiteral("Disabilita compensazione crediti sezione 2 (INPS)"), 3)));
    d.push_back(Dichiara(siApplicazione, QStringLiteral("F24_AbilitaLog"), F.AbilitaLog, false,
                         Casella(PaginaF24, 0, QStringLiteral("CheckBoxF24AbilitaLog"),
                                 QStringLiteral("Abilita log di generazione F24"), 3)));
    // Chooses which of the two limits below can be edited: the true button enables the number of
    // days, the false one the date. Both limits are stored whichever is chosen, so switching back
    // finds the earlier value.
    d.push_back(Dichiara(siApplicazione, QStringLiteral("F24_ConsideraGiorni"), F.ConsideraGiorni, true,
                         {.Forma = TFormaControllo::Scelta,
                          .Contenitore = PaginaF24,
                          .Riga = 2,
                          .Nome = QStringLiteral("RadioButtonGiorniDaConsiderare"),
                          .NomeFalso = QStringLiteral("RadioButtonDataDaConsiderare"),
                          .Immediata = true}));
    // Must stay before F24_DataDaConsiderare in the list. CaricaScopo sets values in this order,
    // and the setter of the date reads this field when no date is stored; the other way round, the
    // date would be worked out from an old number of days.
    d.push_back(Dichiara(
        siApplicazione, QStringLiteral("F24_GiorniDaConsiderare"), F.GiorniDaConsiderare, 365,
        {.Forma = TFormaControllo::Numero,
         .Contenitore = PaginaF24,
         .Riga = 2,
         .Colonna = 1,
         .Nome = QStringLiteral("SpinEditF24GiorniDaConsiderare"),
         .Didascalia =
             QStringLiteral("Giorni da considerare come limite massimo nella generazione delle deleghe:"),
         .Minimo = 1,
         .Massimo = 365,
         .AbilitataDa = QStringLiteral("RadioButtonGiorniDaConsiderare")}));
    {
        // Missing, the limit date is today plus the days to consider (read just before).
        TImpostazione data =
            Dichiara(siApplicazione, QStringLiteral("F24_DataDaConsiderare"), F.DataDaConsiderare, QString(),
                     {.Forma = TFormaControllo::Data,
                      .Contenitore = PaginaF24,
                      .Riga = 3,
                      .Colonna = 1,
                      .Nome = QStringLiteral("EditF24DataDaConsiderare"),
                      .Didascalia = QStringLiteral("Data da considerare come limite massimo nella "
                                                   "generazione delle deleghe:"),
                      .AbilitataDa = QStringLiteral("RadioButtonDataDaConsiderare")});
        // The default depends on today, so it cannot be a fixed value of the declaration. With 30
        // days and no stored date, a start on the first of March gives the 31st of March. The next
        // save stores that date as text, and from then on it no longer moves with the day or with
        // the number of days.
        data.Imposta = [&F](const QVariant& v) {
            F.DataDaConsiderare = v.toString().isEmpty()
                                      ? FormatoData(Adesso().addDays(F.GiorniDaConsiderare).date())
                                      : v.toString();
        };
        d.push_back(std::move(data));
    }
    d.push_back(
        Dichiara(siApplicazione, QStringLiteral("F24_GenerazioneAutomatizzataMassiva"),
                 F.GenerazioneAutomatizzataMassiva, true,
                 Casella(PaginaF24, 4, QStringLiteral("CheckBoxF24GenerazioneAutomatizzataMassiva"),
                         QStringLiteral("Generazione delle compensazioni completamente automatizzate (senza "
                                        "intervento dell'utente) - Menu massiva"),
                         3)));
    d.push_back(Dichiara(
        siApplicazione, QStringLiteral("F24_GenerazioneAutomatizzataSQ"), F.GenerazioneAutomatizzataSQ, false,
        Casella(PaginaF24, 5, QStringLiteral("CheckBoxF24GenerazioneAutomatizzataSQ"),
                QStringLiteral("Generazione delle compensazioni completamente automatizzate (senza "
                               "intervento dell'utente) - Menu compilazione"),
                3)));
    d.push_back(
        Dichiara(siApplicazione, QStringLiteral("F24_DisabilitaAutoCompensazione"),
                 F.DisabilitaAutoCompensazione, false,
                 Casella(PaginaF24, 6, QStringLiteral("CheckBoxF24DisabilitaAutoCompensazione"),
                         QStringLiteral("Disabilita auto-compensazione (compensazione del debito in presenza "
                                        "di rateazione e/o maggiorazione)"),
                         3)));

    // The user in this model.
    d.push_back(Dichiara(siApplicazioneUtente, QStringLiteral("ChiediConfermaExitMaskForm"),
                         A.ChiediConfermaExitMaskForm, true,
                         Casella(ApplicazioneUtente, 0, QStringLiteral("CheckBoxChiediConfermaExitMaskForm"),
                                 QStringLiteral("Chiedi conferma all'uscita del quadro"))));
    d.push_back(Dichiara(siApplicazioneUtente, QStringLiteral("UltimoCF"), A.UltimoCF, QString()));
    d.push_back(Dichiara(siApplicazioneUtente, QStringLiteral("UltimoGruppo"), A.UltimoGruppo, QString()));
    // The identifier is what existing rows carry, and here it differs from the field's name.
    // Rename the field freely, but a changed identifier would make each user's stored value read
    // as missing.
    d.push_back(Dichiara(siApplicazioneUtente, QStringLiteral("AccountUsername"), A.NomeAccount, QString()));
    d.push_back(
        Dichiara(siApplicazioneUtente, QStringLiteral("RicordaInfoBackup"), A.RicordaInfoBackup, true));
    // Written out member by member because Dichiara takes only flags, integers and texts.
    // MassimoVoci bounds how many numbered rows are read, deleted and written for the list.
    d.push_back({.Scopo = siApplicazioneUtente,
                 .Identificativo = QStringLiteral("DocumentiRecenti"),
                 .Tipo = TTipoImpostazione::Elenco,
                 .Predefinito = QStringList(),
                 .Valore = [&A] { return QVariant(A.DocumentiRecenti); },
                 .Imposta =
                     [&A](const QVariant& v) {
                         // Cleared first, so that loading replaces the list and does not add to
                         // it. Entries without a tax code are dropped and the rest close up: if
                         // the second of three is invalid, two remain, and the next save writes
                         // them as numbers 1 and 2 with no third row.
                         A.DocumentiRecenti.clear();
                         for (const QString& voce : v.toStringList())
                             if (DocumentoRecenteValido(voce))
                                 A.DocumentiRecenti << voce;
                     },
                 .MassimoVoci = MaxDocumentiRecenti});
    d.push_back(DichiaraCartella(QStringLiteral("PathTelematici"), PrgConf.Dirs.Telematici,
                                 &ImpostaPathTelematici, &GetPathTelematiciPredefinito,
                                 {.Forma = TFormaControllo::Cartella,
                                  .Contenitore = ApplicazioneUtente,
                                  .Riga = 2,
                                  .Nome = QStringLiteral("EditPathTelematici"),
                                  .Didascalia = QStringLiteral("Percorso telematici:")}));
    d.push_back(DichiaraCartella(QStringLiteral("PathDocumenti"), PrgConf.Dirs.Documenti,
                                 &ImpostaPathDocumenti, &GetPathDocumentiPredefinito,
                                 {.Forma = TFormaControllo::Cartella,
                                  .Contenitore = ApplicazioneUtente,
                                  .Riga = 1,
                                  .Nome = QStringLiteral("EditPathDocumenti"),
                                  .Didascalia = QStringLiteral("Percorso stampe:")}));

    // The workstation's own choices, in its settings file: the daily backup is shown, never
    // changed, by the window.
    {
        TControlloImpostazione backup =
            Casella(Backup, 0, EseguiBackup, QStringLiteral("Backup giornaliero automatico"));
        // The window does not change this flag, yet ScriviSceltePostazione writes it back with the
        // others, so the value loaded from the file survives a save.
        backup.SoloLettura = true;
        d.push_back(Dichiara(siFileImpostazioni, QStringLiteral("EseguiBackup"), Imp.SuDisco.EseguiBackup,
                             true, std::move(backup)));
    }
    d.push_back(Dichiara(siFileImpostazioni, QStringLiteral("PathDesktopTelematico"),
                         Imp.SuDisco.PathDesktopTelematico, QString()));

    // Switches of the window kept for this run only.
    d.push_back(Dichiara(siMemoria, QStringLiteral("VisualizzaFlagDisabilitaControlli"),
                         Imp.VisualizzaFlagDisabilitaControlli, false,
                         Casella(Generale, 1, QStringLiteral("CheckBoxViewFlagDisabilitaControlli"),
                                 QStringLiteral("Mostra la casella \"Disabilita controlli\""))));
    d.push_back(Dichiara(siMemoria, QStringLiteral("DisabilitaControlloLimiti"),
                         Imp.DisabilitaControlloLimiti, false,
                         Casella(Generale, 2, QStringLiteral("CheckBoxDisabilitaControlloLimiti"),
                                 QStringLiteral("Disabilita controllo limiti"))));
    DichiaraServiziOnline(d);
    return d;
}

// The value of the setting read from the settings table (an open query over it).
QVariant LeggiDaTabella(TDataSet* Query, const TImpostazione& d) {
    // The empty default makes a missing row and a blank one look alike; ValoreImpostazione then
    // puts in the declared default by kind. Reading through it keeps the table and the settings
    // file under the same rules.
    if (d.Tipo != TTipoImpostazione::Elenco)
        return ValoreImpostazione(d, LeggiImpostazione(Query, d.Scopo, d.Identificativo, {}).toString());
    // The list ends at the first missing number, whatever follows it.
    QStringList voci;
    for (int n = 1; n <= d.MassimoVoci; ++n) {
        const QString voce = LeggiImpostazione(Query, d.Scopo, Numerato(d.Identificativo, n), {}).toString();
        if (voce.isEmpty())
            break;
        voci << voce;
    }
    return voci;
}

void ScriviInTabella(TDataSet* Tabella, const TImpostazione& d) {
    // InArchivio works on a copy on its way to the table, so the live field keeps its own form: a
    // default folder is stored blank while the program goes on using its full path.
    const QVariant valore = d.InArchivio ? d.InArchivio(d.Valore()) : d.Valore();
    if (d.Tipo != TTipoImpostazione::Elenco) {
        ScriviImpostazione(Tabella, d.Scopo, d.Identificativo, valore);
        return;
    }
    // A shorter list leaves no older entries behind.
    for (int n = 1; n <= d.MassimoVoci; ++n)
        if (TrovaImpostazione(Tabella, d.Scopo, Numerato(d.Identificativo, n)))
            Tabella->Delete();
    // Runs after the old rows are gone and numbers the entries from 1 without gaps, as the reader
    // stops at the first missing number. Entries beyond MassimoVoci are not stored: with a limit
    // of 10, a list of 12 keeps its first 10.
    const QStringList voci = valore.toStringList();
    for (int n = 1; n <= std::min<int>(d.MassimoVoci, voci.size()); ++n)
        ScriviImpostazione(Tabella, d.Scopo, Numerato(d.Identificativo, n), voci[n - 1]);
}

void CaricaScopo(TDataSet* Query, TScopoImpostazione Scopo) {
    // Each setting of the scope is set even when its row is missing, since the reading then yields
    // the default. Values left from an earlier load therefore do not linger, except where a setter
    // ignores an empty value, as the folders do.
    for (const TImpostazione& d : Impostazioni())
        if (d.Scopo == Scopo)
            d.Imposta(LeggiDaTabella(Query, d));
}

// Each scalar setting of the scope gets a row, changed or not. A default altered later in the
// declarations therefore reaches only the stores where the row is missing or blank.
void SalvaScopo(TDataSet* Tabella, TScopoImpostazione Scopo) {
    for (const TImpostazione& d : Impostazioni())
        if (d.Scopo == Scopo)
            ScriviInTabella(Tabella, d);
}

// ---------------------------------------------------------------------------------------------
// The settings file

const QString DATABASE = QStringLiteral("Database");
const QString GLOBALE = QStringLiteral("Globale");

bool FlagIni(const TIniFile& Ini, const QString& Sezione, const QString& Chiave, bool Default) {
    return TestoInFlag(Ini.ReadString(Sezione, Chiave), Default);
}

// The key of the server login in the registry files: the machine's default login, and the user's
// saved password in the user's own file.
const QString ChiaveLoginDatabase = QStringLiteral("Software\\Quorvane\\Database");
const QString SERVER = QStringLiteral("Server");
const QString USERNAME = QStringLiteral("Username");
const QString PASSWORD = QStringLiteral("Password");

// Reads whichever entry of the login key is named, not just the password: the server and the login
// kept beside it come through here as well.
QString LeggiPasswordUtente(const QString& Nome) {
    return ReadRegString(HKEY_CURRENT_USER, ChiaveLoginDatabase, Nome, {}, true);
}

// The saved password (its stored form) of the settings' login. Every user of the office reads the
// settings file, so the password is kept in the user's own registry file, which its owner alone
// reads, with the server and the login it was typed for: it is given to no other, so that whoever
// may change the office's settings cannot have it sent to a server of theirs. A file of an earlier
// version holds it itself until it is written again (ScriviFileImpostazioni).
QString PasswordSalvataDelLogin(const TIniFile& Ini) {
    const QString NelFile = Ini.ReadString(DATABASE, PASSWORD);
    if (!NelFile.isEmpty())
        return NelFile;
    // Both comparisons are exact. If the settings now say SRV2 and the password was typed for
    // SRV1, the result is empty and the password must be typed again; a difference in case alone
    // has the same effect.
    if (LeggiPasswordUtente(SERVER) != Ini.ReadString(DATABASE, SERVER) ||
        LeggiPasswordUtente(USERNAME) != Ini.ReadString(DATABASE, USERNAME))
        return {};
    return LeggiPasswordUtente(PASSWORD);
}

// Keeps the stored form of the password for that login in the user's own registry file; an empty
// one forgets it. The password is forgotten first, so that a save cut short never leaves it beside
// another server or login.
bool SalvaPasswordDelLogin(const QString& Server, const QString& Username, const QString& Salvata) {
    // An entry that already holds the value counts as written, so saving an unchanged login
    // succeeds without touching those entries.
    const auto Scrivi = [](const QString& Nome, const QString& Valore) {
        return LeggiPasswordUtente(Nome) == Valore ||
               WriteRegString(HKEY_CURRENT_USER, ChiaveLoginDatabase, Nome, Valore, true);
    };
    if (!Scrivi(PASSWORD, QString()))
        return false;
    // The password comes last. If the write of the login fails after the server was stored, the
    // file holds the new server, the old login and no password, which reads as nothing saved.
    return Salvata.isEmpty() || (Scrivi(SERVER, Server) && Scrivi(USERNAME, Username) && Scrivi(PASSWORD, Salvata));
}

// The permissions the system gives a new file of this process (0666 less its umask), as every file
// of the data folder gets them.
mode_t PermessiNuovoFile() {
    // The mask is read from the process status because umask() can report it only by setting a new
    // one, which would change the permissions of files that other threads create meanwhile.
    QFile Stato(QStringLiteral("/proc/self/status"));
    // Used when the status cannot be read or has no such line, and gives 0644 for a new file.
    mode_t Maschera = 022;
    if (Stato.open(QIODevice::ReadOnly))
        for (const QByteArray& Riga : Stato.readAll().split('\n'))
            if (Riga.startsWith("Umask:")) {
                bool Ok = false;
                // The digits are octal: "0002" gives 2, and 0666 without that bit is 0664,
                // readable and writable by the group. The six characters skipped are those of
                // "Umask:".
                const uint m = Riga.mid(6).trimmed().toUInt(&Ok, 8);
                if (Ok)
                    Maschera = mode_t(m);
            }
    return 0666 & ~Maschera;
}

// Earlier versions kept the settings file for its owner alone, so that another user of the office
// could not read it: its owner now gives it the permissions of a new file.
void ApriFileImpostazioni(const QString& NomeFile) {
    // The file must exist here, because a failed stat raises. ScriviFileImpostazioni makes sure of
    // it by treating a missing file as changed and writing it first.
    const QByteArray Nome = QFile::encodeName(NomeFile);
    struct stat st {};
    if (::stat(Nome.constData(), &st) != 0)
        RaiseErroreSistemaRighe(errno, {QStringLiteral("Impossibile leggere i permessi del file: ") + NomeFile});
    // The order of the tests matters, as chmod runs only when the first two hold. Another user's
    // file is left alone, since the system would refuse the change, and so is one that the group
    // or others can already read: 0600 becomes 0644 under a mask of 022, while 0640 stays as it
    // is.
    if (st.st_uid == ::geteuid() && (st.st_mode & (S_IRGRP | S_IROTH)) == 0 &&
        ::chmod(Nome.constData(), PermessiNuovoFile()) != 0)
        RaiseErroreSistemaRighe(errno, {QStringLiteral("Impossibile cambiare i permessi del file: ") + NomeFile});
}

// Every write of the settings file: a saved password never stays in it (one an earlier version
// wrote there moves to the user's own registry file), and every user who reaches its folder may
// read it. Settings that did not change are not written again, so that another user of the
// office, who may read the file but not write it, starts as well.
bool ScriviFileImpostazioni(TIniFile& Ini) {
    // The password is moved before it is taken out of the text. If the user's registry file cannot
    // be written, the function leaves with the settings file untouched on disk, so the password
    // still exists in one place.
    const QString Salvata = Ini.ReadString(DATABASE, PASSWORD);
    if (!Salvata.isEmpty() &&
        !SalvaPasswordDelLogin(Ini.ReadString(DATABASE, SERVER), Ini.ReadString(DATABASE, USERNAME), Salvata))
        return false;
    Ini.DeleteKey(DATABASE, PASSWORD);
    // The text in memory is compared with a fresh reading of the disk after the password was
    // removed, so a file that still held one counts as changed. The existence test comes first: a
    // missing file with nothing to say must still be created for the step below.
    const bool Cambiato = !QFileInfo::exists(Ini.NomeFile()) || TIniFile(Ini.NomeFile()).Testo() != Ini.Testo();
    if (Cambiato && !UpdateMemIniFile(&Ini))
        return false;
    // Runs even when nothing was written, so a file its owner kept private is opened to the office
    // although its settings are the same.
    ApriFileImpostazioni(Ini.NomeFile());
    return true;
}

// Opens a settings file behind the semaphore (its text is Azione and the file's name) and hands
// it to Corpo; false when the file does not open.
template <typename F> bool ConFileIni(const QString& Azione, const QString& NomeFile, F&& Corpo) {
    // Corpo works on the text in memory, and the disk changes only if it calls
    // ScriviFileImpostazioni, so a body that just reads leaves the file alone. Its answer becomes
    // the result, and exceptions pass through to the caller, which reports them with the file's
    // name.
    return ConSemaforo(Azione + NomeFile, [&] {
        const auto Ini = OpenMemIniFile(NomeFile);
        if (!Ini)
            return false;
        return Corpo(*Ini);
    });
}

// The workstation's own choices, from a section of a settings file and into its general section.
void LeggiSceltePostazione(const TIniFile& Ini, const QString& Sezione) {
    // The section is a parameter because last year's file keeps these choices under
    // "Configurazione" and this year's under "Globale". A key that is missing sets the declared
    // default.
    for (const TImpostazione& d : Impostazioni())
        if (d.Scopo == siFileImpostazioni)
            d.Imposta(ValoreImpostazione(d, Ini.ReadString(Sezione, d.Identificativo)));
}

void ScriviSceltePostazione(TIniFile& Ini) {
    for (const TImpostazione& d : Impostazioni()) {
        if (d.Scopo != siFileImpostazioni)
            continue;
        // Flags go through WriteBool and the rest as plain text; TestoInFlag reads either spelling
        // of a flag. Only the keys of this scope are set, so the other sections, the database
        // login among them, stay as they were opened.
        if (d.Tipo == TTipoImpostazione::Flag)
            Ini.WriteBool(GLOBALE, d.Identificativo, d.Valore().toBool());
        else
            Ini.WriteString(GLOBALE, d.Identificativo, d.Valore().toString());
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Rows of the settings table

bool TrovaImpostazione(TDataSet* DataSet, quint8 Scopo, const QString& Nome) {
    // A missing data set or a scope that is not kept in the table counts as "not found", so
    // readers fall back to the default.
    if (!DataSet || Scopo > siApplicazioneUtente)
        return false;
    // The key grows with the scope. For PrintScreen, a setting of the user, the search uses
    // "utente" in key1, 2025 in key2, the user's name and the identifier, but not the application.
    // A general setting is looked up by key1, key2 and identifier alone.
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
    // A blank value counts as absent. DichiaraCartella relies on this: a default folder is stored
    // blank and must read back as not set.
    return Valore.isEmpty() ? Default : QVariant(Valore);
}

void ScriviImpostazione(TDataSet* Tabella, quint8 Scopo, const QString& Nome, const QVariant& Valore) {
    if (!Tabella || Scopo > siApplicazioneUtente)
        return;
    // An existing row is changed in place and a new one is added only when the search fails, which
    // keeps one row for each key. On success the search has already moved the data set to that
    // row, so nothing may move it before Edit.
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
        // A flag is spelled out here because the variant's own text would be "true" or "false" in
        // lower case, while rows hold "True" and "False".
        const QString Testo = Valore.typeId() == QMetaType::Bool
                                  ? (Valore.toBool() ? QStringLiteral("True") : QStringLiteral("False"))
                                  : Valore.toString();
        Tabella->FieldByName(VALORE)->SetAsString(Testo);
        Tabella->Post();
    } catch (...) {
        // The half-filled row is given up before the error goes on, so that the data set does not
        // stay in edit state and a later move cannot post it.
        Tabella->Cancel();
        throw;
    }
}

// ---------------------------------------------------------------------------------------------
// Carry-over from the previous year

bool CaricaImpostazioniAnnoPrecedente() {
    // True also means that there was nothing to carry over: CaricaImpostazioni stops on false, and
    // a first start without last year's table must go on.
    const QString Tabella = QLatin1String(TabellaImpostazioni);
    const QString TabellaPrecedente = QLatin1String(TabellaImpostazioniAnnoPrecedente);
    // Kept outside the try block so that the report can name the row being copied when something
    // other than a database error stops the loop.
    QString UltimoIdentificativo;
    try {
        // Last year's settings go only into a table known to be empty.
        if (!EsisteTabellaDB(TabellaPrecedente) || GetNumeroRecords(TabellaPrecedente) <= 0 ||
            GetNumeroRecords(Tabella) != 0)
            return true;
        const TQueryAperta Sorgente(EseguiQuery(QStringLiteral("select * from ") + TabellaPrecedente));
        if (!Sorgente)
            return false;
        const TTabellaAperta Destinazione(LockTabella(Tabella));
        if (!Destinazione)
            return false;
        // Each row comes over with this year in key2 and the two backup reminders switched back
        // on; a row that cannot be stored is left out and the others still come over.
        for (Sorgente->First(); !Sorgente->Eof(); Sorgente->Next()) {
            UltimoIdentificativo = Sorgente->FieldByName(IDENTIFICATIVO)->AsString();
            Destinazione->Append();
            try {
                // Columns are matched by name and not by position, since the two years' tables may
                // differ: one that is new this year stays unset, and one that is gone is passed
                // over.
                for (int i = 0; i < Destinazione->FieldCount(); ++i) {
                    TCampo* Campo = Destinazione->Fields(i);
                    if (const TCampo* Origine = Sorgente->FindField(Campo->FieldName()))
                        Campo->SetValue(Origine->Value());
                }
                // Must follow the copy, which has just brought last year's key2 along. With the
                // old year the row would be stored but not found by any search here.
                Destinazione->FieldByName(KEY2)->SetValue(AnnoImpostazioni);
                if (UltimoIdentificativo.compare(QLatin1String("RicordaPathBackupSupplementare"),
                                                 Qt::CaseInsensitive) == 0 ||
                    UltimoIdentificativo.compare(QLatin1String("RicordaInfoBackup"), Qt::CaseInsensitive) ==
                        0)
                    Destinazione->FieldByName(VALORE)->SetAsString(QStringLiteral("True"));
                Destinazione->Post();
            } catch (const EUniError&) {
                // Only an error of the database skips the row, for example one refused when
                // posted. Any other exception reaches the outer handler, which ends the carry-over
                // and answers false.
                Destinazione->Cancel();
            }
        }
        return true;
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("CaricaImpostazioniAnnoPrecedente"),
                                  {QStringLiteral("Identificativo: ") + UltimoIdentificativo});
        return false;
    }
}

// ---------------------------------------------------------------------------------------------
// Declarations, loaders and savers

const std::vector<TImpostazione>& Impostazioni() {
    // Built at the first call and then shared, so PrgConf must be ready before anyone asks. The
    // list is constant: its closures and order hold for the whole run, and callers may keep
    // references to its elements.
    static const std::vector<TImpostazione> Tutte = Dichiarazioni();
    return Tutte;
}

QVariant ValoreImpostazione(const TImpostazione& Impostazione, const QString& Testo) {
    const QString t = Testo.trimmed();
    switch (Impostazione.Tipo) {
    case TTipoImpostazione::Flag:
        return TestoInFlag(t, Impostazione.Predefinito.toBool());
    case TTipoImpostazione::Intero: {
        bool Ok = false;
        const int n = t.toInt(&Ok);
        // The whole text must be a number: " 12 " gives 12, while "12x" and an empty text give the
        // default. No range is checked here; a setting that needs one limits the value in its
        // setter.
        return Ok ? QVariant(n) : Impostazione.Predefinito;
    }
    case TTipoImpostazione::Testo:
        // Returns the text as stored, not the trimmed copy, because spaces at the ends can belong
        // to a message or a path. Only a truly empty text gives the default, so a single space is
        // kept.
        return Testo.isEmpty() ? Impostazione.Predefinito : QVariant(Testo);
    case TTipoImpostazione::Elenco:
        break;
    }
    // A list is many stored texts, never one.
    return Impostazione.Predefinito;
}

// Query must hold this year's rows. With a null data set no row is found, and each setting of the
// scope takes its default instead of keeping its value.
void CaricaImpostazioniGlobale(TDataSet* Query) {
    CaricaScopo(Query, siGlobale);
}

void CaricaImpostazioniUtente(TDataSet* Query) {
    CaricaScopo(Query, siUtente);
}

void CaricaImpostazioniApplicazione(TDataSet* Query) {
    CaricaScopo(Query, siApplicazione);
}

void CaricaImpostazioniApplicazioneUtente(TDataSet* Query) {
    CaricaScopo(Query, siApplicazioneUtente);
}

// Tabella must be open for writing, as SalvaImpostazioni hands it over. With a null data set
// nothing is written and nothing is reported.
void SalvaImpostazioniGlobale(TDataSet* Tabella) {
    SalvaScopo(Tabella, siGlobale);
}

void SalvaImpostazioniUtente(TDataSet* Tabella) {
    SalvaScopo(Tabella, siUtente);
}

void SalvaImpostazioniApplicazione(TDataSet* Tabella) {
    SalvaScopo(Tabella, siApplicazione);
}

void SalvaImpostazioniApplicazioneUtente(TDataSet* Tabella) {
    SalvaScopo(Tabella, siApplicazioneUtente);
}

// ---------------------------------------------------------------------------------------------
// The whole table

bool EsisteTabellaImpostazioni() {
    return EsisteTabellaDB(QLatin1String(TabellaImpostazioni));
}

bool CaricaImpostazioni() {
    try {
        // The carry-over runs before anything is read, so on the first start of the year the query
        // below already finds last year's choices under the new year.
        if (!EsisteTabellaImpostazioni() || !CaricaImpostazioniAnnoPrecedente())
            return false;
        // An earlier name of the e-mail text, in any scope.
        EseguiSQL(QStringLiteral("delete from ") + QLatin1String(TabellaImpostazioni) + u' ' +
                  SQLWhere(SQLConfrontoStr(IDENTIFICATIVO, 0, QStringLiteral("TestoEMail"))));
        const TQueryAperta Query(EseguiQuery(QStringLiteral("select * from ") + QLatin1String(TabellaImpostazioni) +
                                             QStringLiteral(" where key2 = ") + QString::number(AnnoImpostazioni)));
        // Leaves the fields as they are, without applying the defaults; the caller learns of it
        // from the answer alone.
        if (!Query)
            return false;
        CaricaImpostazioniGlobale(Query);
        CaricaImpostazioniUtente(Query);
        CaricaImpostazioniApplicazione(Query);
        CaricaImpostazioniApplicazioneUtente(Query);
        return true;
    } catch (...) {
        SegnalaEccezione(QStringLiteral("CaricaImpostazioni"));
        return false;
    }
}

bool SalvaImpostazioni() {
    const TSalvataggio salvataggio(QStringLiteral("Impostazioni del programma"));
    try {
        if (!EsisteTabellaImpostazioni())
            return false;
        // One lock covers the four scopes, so another session that saves through this function
        // cannot write between them. When the lock is not granted nothing has been written yet.
        const TTabellaAperta Tabella(LockTabella(QLatin1String(TabellaImpostazioni),
                                                 QStringLiteral("Salvataggio impostazioni in corso...")));
        if (!Tabella)
            return false;
        SalvaImpostazioniGlobale(Tabella);
        SalvaImpostazioniUtente(Tabella);
        SalvaImpostazioniApplicazione(Tabella);
        SalvaImpostazioniApplicazioneUtente(Tabella);
        return true;
    } catch (...) {
        SegnalaEccezione(QStringLiteral("SalvaImpostazioni"));
        return false;
    }
}

// ---------------------------------------------------------------------------------------------
// The settings file

QString UtenteServerPredefinito(const QString& Server) {
    // Three sources in order of weight: the name set for this machine, the one that goes with this
    // server, and "sa" when that is empty. The second is passed as the default of the registry
    // reading, so it counts only where the machine sets none.
    const QString Motore = UtenteLoginPredefinito(Server);
    return ReadRegString(HKEY_LOCAL_MACHINE, ChiaveLoginDatabase, QStringLiteral("UtentePredefinito"),
                         Motore.isEmpty() ? QStringLiteral("sa") : Motore, true);
}

QString PasswordServerPredefinita() {
    // The environment variable is the fallback for a machine whose registry file holds no
    // password; if it is not set either, the result is empty.
    return ReadRegString(HKEY_LOCAL_MACHINE, ChiaveLoginDatabase, QStringLiteral("PasswordPredefinita"),
                         qEnvironmentVariable("ZOV_PASSWORD_SERVER_PREDEFINITA"), true);
}

// A password is scrambled as the code page's bytes, as earlier versions stored it, so that they
// read each other's files. One with a character the code page lacks is scrambled as UTF-8 behind
// a NUL byte, which no typed password holds. The scrambled bytes are written as they are: taken
// as text first, those that are no Latin-1 character became "?" and the password was lost.
QString PasswordSalvata(const QString& Password) {
    // Encoding and decoding again shows whether the code page can hold the password. One with "è"
    // comes back equal and keeps one byte for that letter; one with "Ω" does not, so its UTF-8
    // bytes are used after the NUL that marks them. PasswordDaSalvata looks for that first byte,
    // so the two must change together.
    const QByteArray CodePage = CodificaCp1252(Password);
    const QByteArray Byte = DecodificaCp1252(CodePage) == Password ? CodePage : '\0' + Password.toUtf8();
    return QString::fromLatin1(StrToHex(CriptaByte(Byte)));
}

std::optional<QString> PasswordDaSalvata(const QString& Salvata) {
    static const QRegularExpression Esadecimale(QStringLiteral("^(?:[0-9A-Fa-f]{2})+$"));
    // An empty text, an odd number of digits or a foreign character is refused before anything is
    // unscrambled. Callers get nullopt, which differs from an empty password.
    if (!Esadecimale.match(Salvata).hasMatch())
        return std::nullopt;
    const QByteArray Byte = DecriptaByte(HexToStr(Salvata.toLatin1()));
    QString Password;
    if (Byte.startsWith('\0')) {
        QStringDecoder Utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        // mid(1) skips the NUL marker. The decoder does its work when its result is assigned to
        // the text, so hasError can be asked only after this line.
        Password = Utf8(Byte.mid(1));
        if (Utf8.hasError())
            return std::nullopt;
    } else {
        Password = DecodificaCp1252(Byte);
    }
    // A stored form damaged (as earlier versions damaged it) unscrambles into bytes no keyboard
    // gives: control characters, or the code page's undefined bytes, which decode as such.
    const bool Digitabile = std::none_of(Password.begin(), Password.end(), [](QChar c) {
        return c.category() == QChar::Other_Control;
    });
    return Digitabile ? std::optional<QString>(Password) : std::nullopt;
}

// Fills Params from the settings file in two steps: first the values as stored, then the rules
// that make them usable. Without LoginModificato the stored authentication, login and password are
// replaced by the defaults, so leftovers in the file have no effect.
bool CaricaParametriDatabase(TDBParams& Params) {
    const QString NomeFile = PrgConf.Impostazioni.NomeFileSuDisco;
    try {
        return ConFileIni(QStringLiteral("Lettura file: "), NomeFile, [&](TIniFile& Ini) {
            Params.Server = Ini.ReadString(DATABASE, QStringLiteral("Server"));
            Params.LoginModificato = FlagIni(Ini, DATABASE, QStringLiteral("LoginModificato"), false);
            Params.Authentication = Ini.ReadString(DATABASE, QStringLiteral("Authentication"));
            Params.Username = Ini.ReadString(DATABASE, QStringLiteral("Username"));
            Params.Password = PasswordSalvataDelLogin(Ini);
            Params.SalvaPassword = FlagIni(Ini, DATABASE, QStringLiteral("SalvaPassword"), false);
            // The instance is set only when the caller brought none, whereas the database name
            // below is set each time.
            if (Params.Istanza.isEmpty())
                Params.Istanza = QStringLiteral("VELMOR");
            Params.Database = QStringLiteral("Vareduz");
            if (Params.LoginModificato) {
                // Whatever is not auServer, a missing entry included, becomes auWindows, so later
                // code meets just these two words.
                if (Params.Authentication.compare(QLatin1String("auServer"), Qt::CaseInsensitive) != 0)
                    Params.Authentication = QStringLiteral("auWindows");
                // Until here Params.Password holds the stored form; this line turns it into the
                // typed one. A stored form that cannot be read gives an empty password and no
                // error, and PasswordSalvataIlleggibile lets a caller tell that case from a
                // password that was not saved.
                if (Params.SalvaPassword && !Params.Password.isEmpty())
                    Params.Password = PasswordDaSalvata(Params.Password).value_or(QString());
                else
                    Params.Password.clear();
            } else {
                Params.Authentication = QStringLiteral("auServer");
                // Depends on Params.Server, which therefore has to be read from the file before
                // this point.
                Params.Username = UtenteServerPredefinito(Params.Server);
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

bool PasswordSalvataIlleggibile() {
    bool Illeggibile = false;
    try {
        ConFileIni(QStringLiteral("Lettura file: "), PrgConf.Impostazioni.NomeFileSuDisco, [&](TIniFile& Ini) {
            const QString Salvata = PasswordSalvataDelLogin(Ini);
            // True needs all four conditions: a login of the user's own, the choice to save its
            // password, something stored for this server and login, and a stored form that does
            // not read back. A password simply missing, or one kept for another server, is not
            // reported as unreadable.
            Illeggibile = FlagIni(Ini, DATABASE, QStringLiteral("LoginModificato"), false) &&
                          FlagIni(Ini, DATABASE, QStringLiteral("SalvaPassword"), false) && !Salvata.isEmpty() &&
                          !PasswordDaSalvata(Salvata);
            return true;
        });
    } catch (...) {
        SegnalaEccezione(QStringLiteral("PasswordSalvataIlleggibile"),
                         QStringLiteral("Nome file: ") + PrgConf.Impostazioni.NomeFileSuDisco);
    }
    // Stays false when the file does not open or an exception was reported, so a failed check does
    // not tell the user that the password is damaged.
    return Illeggibile;
}

bool SalvaParametriDatabase(const TDBParams& Params) {
    const QString NomeFile = PrgConf.Impostazioni.NomeFileSuDisco;
    try {
        return ConFileIni(QStringLiteral("Scrittura file: "), NomeFile, [&](TIniFile& Ini) {
            // Clearing the whole section drops keys that the new login no longer uses. It also
            // drops a password an earlier file held, so ScriviFileImpostazioni finds none and does
            // not put it back over the one kept below.
            Ini.EraseSection(DATABASE);
            Ini.WriteString(DATABASE, SERVER, Params.Server);
            Ini.WriteBool(DATABASE, QStringLiteral("LoginModificato"), Params.LoginModificato);
            // The engine's own login needs neither a name nor a password.
            const bool LoginDelServer =
                Params.LoginModificato &&
                Params.Authentication.compare(QLatin1String("auWindows"), Qt::CaseInsensitive) != 0;
            if (Params.LoginModificato) {
                Ini.WriteString(DATABASE, QStringLiteral("Authentication"), Params.Authentication);
                if (LoginDelServer) {
                    Ini.WriteString(DATABASE, USERNAME, Params.Username);
                    Ini.WriteBool(DATABASE, QStringLiteral("SalvaPassword"), Params.SalvaPassword);
                }
            }
            const bool Salva = LoginDelServer && Params.SalvaPassword;
            // The registry entry goes first and the file second: if the first fails, the file on
            // disk keeps the earlier login. When the password is not to be saved, or the login is
            // the system's, an empty text is passed and the one stored before is forgotten.
            return SalvaPasswordDelLogin(Params.Server, Params.Username,
                                         Salva ? PasswordSalvata(Params.Password) : QString()) &&
                   ScriviFileImpostazioni(Ini);
        });
    } catch (...) {
        SegnalaEccezione(QStringLiteral("SalvaParametriDatabase"), QStringLiteral("Nome file: ") + NomeFile);
        return false;
    }
}

namespace {

// Why the settings file cannot be read as one, in the user's words (System: the system's own); empty
// when it can, or when there is none.
QString DifettoFileImpostazioni(const QString& NomeFile, QString& Sistema) {
    // exists() follows a link, so a link whose target is gone would pass for no file. It is tested
    // on its own and goes on to fail at the opening below, which gives the reason.
    if (!QFileInfo::exists(NomeFile) && !QFileInfo(NomeFile).isSymLink())
        return {};
    // Opened through the system call because its errno is what the messages are built from. A
    // directory can be opened this way as well, so fstat is needed to tell it apart.
    const int fd = ::open(QFile::encodeName(NomeFile).constData(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    int errore = fd < 0 ? errno : (::fstat(fd, &st) != 0 ? errno : (S_ISDIR(st.st_mode) ? EISDIR : 0));
    QByteArray dati;
    if (fd >= 0) {
        QFile f;
        // A QFile opened on a descriptor does not own it and leaves it open, so the descriptor is
        // closed by hand after the block, also when fstat failed.
        if (errore == 0 && f.open(fd, QIODevice::ReadOnly)) {
            dati = f.readAll();
            if (f.error() != QFileDevice::NoError)
                errore = EIO;
        }
        ::close(fd);
    }
    if (errore != 0) {
        // Sistema is filled only for an error of the system. Wrong content has no such detail, and
        // the caller's text stays as it was.
        Sistema = DettaglioErroreSistema(errore);
        return DescrizioneErroreSistema(errore);
    }
    // Every line that says something is a section's name or a key's value within a section.
    if (dati.startsWith("\xEF\xBB\xBF"))
        dati.remove(0, 3);
    bool inSezione = false;
    for (const QByteArray& r : dati.split('\n')) {
        const QByteArray t = r.trimmed();
        // Empty lines and those starting with ";" are passed over, so an empty file is accepted.
        // "[Globale]" opens a section, after which "EseguiBackup=1" is fine; the same line before
        // a section, or a line with no "=", condemns the whole file.
        if (t.isEmpty() || t.startsWith(';'))
            continue;
        if (t.startsWith('[') && t.endsWith(']'))
            inSezione = true;
        else if (!inSezione || !t.contains('=') || t.contains('\0'))
            return QStringLiteral("il contenuto non è quello di un file di impostazioni");
    }
    return {};
}

// What keeps this user out of a path: the path itself, or the first folder above it this user
// cannot enter (the first one whose entry it may read, going up).
QString CartellaOFileChiuso(const QString& Percorso) {
    // stat needs no right to read the file itself, only to pass through the folders above. For
    // /srv/dati/x.ini with /srv/dati closed, the first call fails with EACCES, the one on
    // /srv/dati succeeds, and that folder is the answer. If the first call succeeds, the file's
    // own permissions are the obstacle.
    QString p = Percorso;
    struct stat st {};
    while (::stat(QFile::encodeName(p).constData(), &st) != 0 && errno == EACCES) {
        const QString Sopra = QFileInfo(p).path();
        // The parent of "/" is "/" itself, so without this test the loop would not end at the
        // root.
        if (Sopra == p)
            break;
        p = Sopra;
    }
    return p;
}

// A settings file this user may not read is not damaged: it is another user's, or a folder above
// it is closed, and setting it aside or writing over it would take the office's settings from
// everyone. The start stops there, saying whose it is and what to do.
void VerificaPermessoLettura(const QString& NomeFile) {
    const int fd = ::open(QFile::encodeName(NomeFile).constData(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        return;
    }
    // Saved at once, because the calls below set errno again and the message needs the first
    // error.
    const int Errore = errno;
    // Only a refusal for lack of rights stops the start. A missing file is normal at a first
    // start, and other errors are left to DifettoFileImpostazioni, which runs next for this year's
    // file.
    if (Errore != EACCES && Errore != EPERM)
        return;
    const QString Chiuso = CartellaOFileChiuso(NomeFile);
    // The owner of what is closed, which may be a folder and not the file: the lines below name
    // the one who can open the way.
    const uint IdProprietario = QFileInfo(Chiuso).ownerId();
    const QString Proprietario = NomeUtenteDi(IdProprietario);
    const QString DiChi = DescrizioneProprietario(IdProprietario);
    QStringList Righe{QStringLiteral("Il file delle impostazioni ") + NomeFile +
                      QStringLiteral(" non può essere letto dall'utente ") + NomeUtenteSistema() +
                      QStringLiteral(": ") + DescrizioneErroreSistema(Errore) + u'.'};
    if (Chiuso == NomeFile)
        Righe << QStringLiteral("Il file è ") + DiChi +
                     QStringLiteral(", e i suoi permessi non ne concedono la lettura a questo utente.");
    else
        Righe << QStringLiteral("La cartella ") + Chiuso + QStringLiteral(", ") + DiChi +
                     QStringLiteral(", non è accessibile a questo utente.");
    Righe << QStringLiteral("Il file non è danneggiato, e non è stato né messo da parte né modificato.") << QString();
    // Starting the program as the owner helps only if the file itself is closed, the owner has a
    // name to give and is someone else, since ApriFileImpostazioni changes the permissions just
    // for the owner. In the other cases the advice is to ask whoever administers the computer.
    if (Chiuso == NomeFile && !Proprietario.isEmpty() && IdProprietario != ::geteuid())
        Righe << QStringLiteral("Avviare una volta il programma come utente ") + Proprietario +
                     QStringLiteral(", che rende il file leggibile da ogni utente dell'ufficio, oppure chiedere "
                                    "all'amministratore del computer di concederne la lettura a questo utente; "
                                    "poi avviare di nuovo il programma.");
    else
        Righe << QStringLiteral("Chiedere all'amministratore del computer di concedere a questo utente ") +
                     (Chiuso == NomeFile ? QStringLiteral("la lettura del file") : QStringLiteral("l'accesso alla cartella")) +
                     QStringLiteral(", poi avviare di nuovo il programma.");
    throw ECausaNota(Righe, DettaglioErroreSistema(Errore));
}

// A settings file that cannot be read is not overwritten with defaults: it is kept beside itself
// under a dated name, the user is told, and the start goes on as without a file.
void ConservaFileImpostazioniIlleggibile(const QString& NomeFile) {
    // Must come first. Renaming needs rights on the folder and not on the file, so without this
    // check another user's readable settings could be moved away as if they were damaged.
    VerificaPermessoLettura(NomeFile);
    QString Sistema;
    const QString Difetto = DifettoFileImpostazioni(NomeFile, Sistema);
    if (Difetto.isEmpty())
        return;
    const QString Copia =
        NomeFile + QStringLiteral(".illeggibile-") + Adesso().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    // QFile::rename does not replace an existing file, so a copy kept earlier is not lost. When
    // the move fails the start stops with an exception, because going on would let a later save
    // write over the only copy.
    if (!QFile::rename(NomeFile, Copia))
        throw ECausaNota({QStringLiteral("Il file delle impostazioni ") + NomeFile +
                              QStringLiteral(" non può essere letto: ") + Difetto + u'.',
                          QStringLiteral("Non può nemmeno essere messo da parte: correggere o rimuovere il "
                                         "file e riavviare il programma.")},
                         Sistema);
    ViewMessaggioDettagli({QStringLiteral("Il file delle impostazioni ") + NomeFile +
                               QStringLiteral(" non può essere letto: ") + Difetto + u'.',
                           QStringLiteral("È stato conservato come ") + Copia + u'.', QString(),
                           QStringLiteral("Il programma parte con le impostazioni predefinite: indicare di "
                                          "nuovo il server del database, se non è quello predefinito.")},
                          Sistema, mtWarning);
}

} // namespace

bool CaricaImpostazioniDaDiscoAnnoPrecedente() {
    const QString NomeFile = PrgConf.Impostazioni.NomeFileSuDisco;
    const QString NomeFilePrecedente = PrgConf.Impostazioni.NomeFileSuDiscoAnnoPrecedente;
    try {
        // This year's file wins as soon as it exists, so the carry-over happens once. True also
        // stands for "nothing to carry over", as a first start has neither file.
        if (QFileInfo::exists(NomeFile) || !QFileInfo::exists(NomeFilePrecedente))
            return true;
        // Last year's file gets the same check: if this user may not read it, the exception ends
        // the start before a new file full of defaults is created, which would stop the carry-over
        // for good.
        VerificaPermessoLettura(NomeFilePrecedente);
        QStringList RigheDatabase;
        const bool Letto =
            ConFileIni(QStringLiteral("Lettura file: "), NomeFilePrecedente, [&](TIniFile& Ini) {
                // The choices travel through the live fields: they are set from the old section
                // here and written from the fields into the new file below. The database lines
                // have no field in the list and are carried as text in RigheDatabase. The two
                // files are opened one after the other, so their semaphores are not held together.
                LeggiSceltePostazione(Ini, QStringLiteral("Configurazione"));
                RigheDatabase = Ini.ReadSectionValues(DATABASE);
                return true;
            });
        if (!Letto)
            return false;
        return ConFileIni(QStringLiteral("Lettura file: "), NomeFile, [&](TIniFile& Ini) {
            ScriviSceltePostazione(Ini);
            for (const QString& Riga : RigheDatabase) {
                // Split at the first "=", so a value may contain others: "Server=a=b" gives "a=b".
                // Without one, p is -1, left(-1) returns the whole line as the key, and the value
                // is empty.
                const int p = Riga.indexOf(QLatin1Char('='));
                Ini.WriteString(DATABASE, Riga.left(p), p < 0 ? QString() : Riga.mid(p + 1));
            }
            // A password among the copied lines does not reach the new file: this call first moves
            // it to the user's registry file, together with the server and login copied with it.
            return ScriviFileImpostazioni(Ini);
        });
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("CaricaImpostazioniDaDiscoAnnoPrecedente"),
                                  {QStringLiteral("Nome file: ") + NomeFile,
                                   QStringLiteral("Nome file anno precedente: ") + NomeFilePrecedente});
        return false;
    }
}

// A developer's workstation opens the service tools without the service unlock: a choice of the
// machine's settings, set by whoever keeps the machine, never of the settings file that every user
// writes.
bool PostazioneSviluppatore() {
    // Only the text "1", with spaces around it or not, switches this on; "true" or an absent entry
    // leaves it off.
    return ReadRegString(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Quorvane\\Sviluppo"),
                         QStringLiteral("Sviluppatore"), QString(), true)
               .trimmed() == u'1';
}

bool CaricaImpostazioniDaDisco() {
    const QString NomeFile = PrgConf.Impostazioni.NomeFileSuDisco;
    try {
        // The order of the steps matters. A damaged file is set aside first, so the next step
        // finds none and may bring last year's over; only then is the file read. An exception from
        // the check is reported below and the answer is false.
        ConservaFileImpostazioniIlleggibile(NomeFile);
        if (!CaricaImpostazioniDaDiscoAnnoPrecedente())
            return false;
        PrgConf.Impostazioni.SuDisco.Sviluppatore = PostazioneSviluppatore();
        return ConFileIni(QStringLiteral("Lettura file: "), NomeFile, [&](TIniFile& Ini) {
            // The choices are set even when the section lacks them, so after a successful load
            // each holds either its stored value or its default.
            LeggiSceltePostazione(Ini, GLOBALE);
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
            // The file is opened with its present content and just the general keys are replaced,
            // so a login saved earlier by SalvaParametriDatabase stays in its section.
            ScriviSceltePostazione(Ini);
            return ScriviFileImpostazioni(Ini);
        });
    } catch (...) {
        SegnalaEccezione(QStringLiteral("SalvaImpostazioniSuDisco"),
                         QStringLiteral("Nome file: ") + NomeFile);
        return false;
    }
}
