#include "tests/support/FixtureShell.h"
#include "tests/support/CaricamentoCartelle.h"
#include "tests/support/PercorsiBuild.h"

#include "database/definizioni/LibFileTabelle.h"
#include "database/definizioni/LibResUtils.h"
#include "database/definizioni/LibTabelleSistema.h"
#include "database/lock/LibLockUtils.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibCartelle.h"
#include "framework/LibInternet.h"
#include "platform/Ambiente.h"
#include "platform/Cp1252.h"
#include "platform/IniFile.h"
#include "shell/LibAccounts.h"
#include "shell/LibImpostazioni.h"
#include "shell/LibNoteForm.h"
#include "shell/LibServiziEsterni.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <algorithm>

namespace {

// A column as ScriviRes writes it: Tipo goes to "TipoCampo" and Lunghezza to "LenCampo".
struct TColonna {
    const char* Nome;
    const char* Tipo;
    int Lunghezza;
};

// The four columns every return table has, after key1 (and key2 for a repeated section).
const TColonna ColonneQuadro[] = {{"newstatus", "A", 10}, {"ultmoddate", "A", 12}, {"username", "A", 30}};

// Writes a table's definition: the section "globale" names the table, then each column has a
// section of its own. Positions start at 1 and follow the list, so for st_q10 key1 is 1, importo 2
// and newstatus 3.
void ScriviRes(const QString& Percorso, const QString& NomeTabella, const QString& Titolo,
               QList<TColonna> Colonne) {
    TIniFile Ini;
    Ini.WriteString(QStringLiteral("globale"), QStringLiteral("FileDBF"), NomeTabella);
    Ini.WriteString(QStringLiteral("globale"), QStringLiteral("Titolo"), Titolo);
    int Posizione = 0;
    for (const TColonna& c : Colonne) {
        const QString Sezione = QLatin1String(c.Nome);
        Ini.WriteInteger(Sezione, QStringLiteral("Posizione"), ++Posizione);
        Ini.WriteString(Sezione, QStringLiteral("TipoCampo"), QLatin1String(c.Tipo));
        Ini.WriteInteger(Sezione, QStringLiteral("LenCampo"), c.Lunghezza);
    }
    ASSERT_TRUE(Ini.SalvaSuFile(Percorso));
}

QList<TColonna> ConColonneQuadro(QList<TColonna> Colonne) {
    for (const TColonna& c : ColonneQuadro)
        Colonne << c;
    return Colonne;
}

} // namespace

// The steps depend on each other: the tbl_file_ tables and the definition files come before the
// load, the load before the section list, and the list before the section tables are created.
void ModelloStatoQuadri::Prepara() {
    AzzeraPrgConf();
    PrgConf.AppInfo.UserName = QStringLiteral("mario");
    PrgConf.SelDich.IdRes = 3;
    FissaAdesso(QDateTime(QDate(2025, 5, 6), QTime(7, 8, 9)));
    const QString Importa = Cartella.Percorso(QStringLiteral("importa/"));
    PrgConf.Dirs.ImportaDati = Importa;
    PrgConf.Dirs.Temp = Cartella.Percorso(QStringLiteral("temp/"));
    QDir().mkpath(PrgConf.Dirs.Temp);
    QDir().mkpath(Importa);
    for (const char* t : {"tbl_file_inf", "tbl_file_res", "tbl_file_msk", "tbl_file_gen"})
        ASSERT_TRUE(CreaFileTabella(QLatin1String(t)));

    // The model's definitions come in with the load below, alongside these.
    TIniFile Indice;
    // Each section of the index is a section's number and gives its definition file: "10" leads to
    // st_q10.res.
    for (const auto& [IdRes, File] :
         {std::pair{3, "st_fr.res"}, {10, "st_q10.res"}, {20, "st_q20.res"}, {25, "st_q25.res"}})
        Indice.WriteString(QString::number(IdRes), QStringLiteral("FileRes"), QLatin1String(File));
    ASSERT_TRUE(Indice.SalvaSuFile(Importa + QStringLiteral("stato.inf")));
    ScriviRes(Importa + QStringLiteral("st_fr.res"), QStringLiteral("st_fr"), QStringLiteral("Frontespizio"),
              ConColonneQuadro({{"key1", "A", 20},
                                {"statosq", "A", 100},
                                {"relazsq", "A", 100},
                                {"key20", "A", 1},
                                {"key21", "A", 20},
                                {"key22", "A", 30},
                                {"cognome", "A", 30}}));
    ScriviRes(Importa + QStringLiteral("st_q10.res"), QStringLiteral("st_q10"),
              QStringLiteral("Quadro dieci"), ConColonneQuadro({{"key1", "A", 20}, {"importo", "N", 0}}));
    ScriviRes(Importa + QStringLiteral("st_q20.res"), QStringLiteral("st_q20"),
              QStringLiteral("Quadro venti"),
              ConColonneQuadro({{"key1", "A", 20}, {"key2", "S", 0}, {"descr", "A", 30}}));
    ScriviRes(Importa + QStringLiteral("st_q25.res"), QStringLiteral("st_q25"),
              QStringLiteral("Quadro venticinque"),
              ConColonneQuadro({{"key1", "A", 20}, {"importo", "N", 0}}));
    ASSERT_TRUE(FissaUltimaModifica(Importa));
    // Loading the model files takes an operation lock: the lock manager must be there.
    ASSERT_TRUE(InitLocks(NomeDatabase()));
    ASSERT_TRUE(CaricaCartelle({PercorsoSorgenti("/model/")}, Importa))
        << TestiDialoghi().join(u'\n').toStdString();
    // Reads back by name the index written above; Riordina frees this list.
    ASSERT_TRUE(CreaResInfoList(QStringLiteral("stato.inf")));
    // Every return section, central registry included (99 shares the table of 0).
    for (int IdRes : {0, 3, 10, 20, 25, 98, 99}) {
        // Without this check 99 would try to create again the table already made for 0.
        if (!UniDB->EsisteTabella(Tabella(IdRes), false)) {
            ASSERT_TRUE(UniDB->CreaTabella(IdRes, {}, {}, false, false)) << IdRes;
        }
    }
    // Done last, so that the test does not find what the preparation left in the answerer.
    RisponditoreTest().Azzera();
}

void ModelloStatoQuadri::Riordina() {
    FreeResInfoList();
    DoneLocks();
    FissaAdesso(std::nullopt);
}

QString ModelloStatoQuadri::Tabella(int IdRes) {
    return GetNomeTabellaDaIdRes(IdRes);
}

// Makes a text of Lunghezza characters, all Base but for the given letters. Positions count from 1
// and must not go past Lunghezza: the letter X at 3, with length 5 and base 0, gives "00X00".
QString ModelloStatoQuadri::Testo(const QList<QPair<int, char>>& Lettere, int Lunghezza, char Base) {
    QString t(Lunghezza, QLatin1Char(Base));
    for (const auto& [Posizione, Lettera] : Lettere)
        t[Posizione - 1] = QLatin1Char(Lettera);
    return t;
}

void ModelloStatoQuadri::Frontespizio(const QString& CodFisc, const QString& StatoSQ,
                                      const QString& RelazSQ) {
    Riga(3, {QStringLiteral("key1"), QStringLiteral("statosq"), QStringLiteral("relazsq")},
         {CodFisc, StatoSQ, RelazSQ});
}

// Valori follows the order of Campi: the two lists are matched by position.
void ModelloStatoQuadri::Riga(int IdRes, const QStringList& Campi, const QVariantList& Valori) {
    ASSERT_TRUE(InsertValoreCampo(Tabella(IdRes), Campi, Valori));
}

QString ModelloStatoQuadri::Valore(int IdRes, const QString& CodFisc, const QString& Campo) {
    return SQLGetValoreCampo(Tabella(IdRes), QStringLiteral("key1"), CodFisc, Campo, QString(), false)
        .toString();
}

// Counts by key1 alone, so for a repeated section it gives the rows of that person whatever their
// key2.
int ModelloStatoQuadri::NumeroRighe(int IdRes, const QString& CodFisc) {
    return EseguiSQLCount(Tabella(IdRes), QStringLiteral("*"),
                          SQLConfrontoStr(QStringLiteral("key1"), 0, CodFisc), 0)
        .toInt();
}

void ModelloSelezione::Prepara() {
    // A failed assertion only leaves the function it is in: without this wrapper the preparation
    // would go on over a half-made database.
    ASSERT_NO_FATAL_FAILURE(ModelloStatoQuadri::Prepara());
    ASSERT_TRUE(UniDB->CreaTabella(IdResAppunti, {}, {}, false, false));
    PrgConf.AppInfo.Sigla = QStringLiteral("ZOV");
    PrgConf.AppInfo.Titolo = QStringLiteral("Persone Fisiche - 2025");
    PrgConf.SelDich.LabelCaption = QStringLiteral("Dichiarante");
    PrgConf.SelDich.FiltroCF = tlPersonaFisica;
    PrgConf.SelDich.View.ListaNomeCampi = QStringLiteral("key1,cognome");
    PrgConf.SelGruppo.LabelCaption = QStringLiteral("Gruppo");
    PrgConf.SelGruppo.NomeCampoLinkFRD = QStringLiteral("key21");
    PrgConf.CurrDich.NomeCampoCognome = QStringLiteral("cognome");
    PrgConf.GestioneVerificata = true;
    PrgConf.NomeFileSQ = QStringLiteral("test-sq.msk");
    // Stores the sections file under the very name just put in PrgConf.NomeFileSQ; the two must
    // stay the same. The table it goes into was created by the base preparation.
    ASSERT_TRUE(AggiornaFileTabella(QStringLiteral("tbl_file_msk"), PrgConf.NomeFileSQ,
                                    QString::fromLatin1(FileSezioni), QStringLiteral("20250101000000")));
    // Three people are in the registry but only Rossi and Verdi get a return below, so Bianchi is
    // the case of a person without one. Rossi's key21, the field named in NomeCampoLinkFRD, holds
    // G1, while Verdi's is null.
    const QStringList au{QStringLiteral("key1"), QStringLiteral("cogn_rag_s"), QStringLiteral("nome")};
    Riga(0, au, {Rossi, QStringLiteral("ROSSI"), QStringLiteral("MARIO")});
    Riga(0, au, {Verdi, QStringLiteral("VERDI"), QStringLiteral("GIUSEPPE")});
    Riga(0, au, {Bianchi, QStringLiteral("BIANCHI"), QStringLiteral("LUCIA")});
    const QStringList fr{QStringLiteral("key1"), QStringLiteral("cognome"), QStringLiteral("statosq"),
                         QStringLiteral("relazsq"), QStringLiteral("key21")};
    Riga(3, fr, {Rossi, QStringLiteral("Rossi"), Testo({}), Testo({}), QStringLiteral("G1")});
    Riga(3, fr, {Verdi, QStringLiteral("Verdi"), Testo({}), Testo({}), QString()});
    RisponditoreTest().Azzera();
}

void ModelloSelezione::Riordina() {
    RipristinaServiziEsterni();
    ModelloStatoQuadri::Riordina();
}

// Keeps the list of the messages received, in order, but the parameters of the last one only.
// SuEvento runs before the answer is looked up, so it can still set the answer to the message
// being handled; a message with no entry in Risposte gets 0.
qint32 ModelloSelezione::Prodotto(quint32 Msg, qint32 wParam, qint32 lParam) {
    Eventi << Msg;
    UltimiParametri = {wParam, lParam};
    if (SuEvento)
        SuEvento(Msg);
    return Risposte.value(Msg, 0);
}

// Takes the place of any SuEvento set before. The tax code is read when the message arrives, not
// when this is called, so the row belongs to the return being created then.
void ModelloSelezione::ProdottoCreaIlNuovo() {
    SuEvento = [](quint32 Msg) {
        if (Msg == MSG_ON_NEW_DICH)
            Riga(3, {QStringLiteral("key1")}, {PrgConf.CurrDich.CodFiscEsteso});
    };
}

// AzzeraPrgConf has to come first, or it would wipe the values set here. The clock stays fixed
// after the return: the fixtures that call this release it in their clean-up.
void PreparaPrgConfImpostazioni(const TCartellaTest& Cartella) {
    AzzeraPrgConf();
    PrgConf.AppInfo.Sigla = QStringLiteral("ZOV");
    PrgConf.AppInfo.Titolo = QStringLiteral("Persone Fisiche - 2025");
    PrgConf.AppInfo.UserName = QStringLiteral("Mario");
    PrgConf.Dirs.App = Cartella.Percorso(QStringLiteral("app/"));
    // The machine's settings (Registro.txt) of the test, never the workstation's.
    PrgConf.Dirs.Configs.Configs = Cartella.Percorso(QStringLiteral("configs/"));
    PrgConf.Dirs.Telematici = GetPathTelematiciPredefinito();
    PrgConf.Dirs.Documenti = GetPathDocumentiPredefinito();
    PrgConf.Impostazioni.NomeFileSuDisco = Cartella.Percorso(QStringLiteral("Impostazioni_2025.txt"));
    PrgConf.Impostazioni.NomeFileSuDiscoAnnoPrecedente =
        Cartella.Percorso(QStringLiteral("Impostazioni_2024.txt"));
    PrgConf.FileSemaforo.NomeFile = Cartella.Percorso(QStringLiteral("semaforo.txt"));
    PrgConf.Impostazioni.Utente.CurrentSkin = -1;
    FissaAdesso(QDateTime(QDate(2025, 3, 1), QTime(10, 0)));
}

// Gives two different values for a setting, for Variante 0 and 1, so that a test can tell a change
// from the value it had.
QVariant ValoreDiProva(const TImpostazione& Impostazione, int Variante, const TCartellaTest& Cartella) {
    switch (Impostazione.Tipo) {
    case TTipoImpostazione::Flag:
        // Variante 1 gives the default and 0 its opposite: for a default of true, 1 gives true and
        // 0 gives false.
        return Impostazione.Predefinito.toBool() == (Variante == 1);
    case TTipoImpostazione::Intero:
        return 42 + Variante; // inside every spin editor's range
    case TTipoImpostazione::Testo:
        if (Impostazione.Controllo.Forma == TFormaControllo::Data)
            return Variante == 0 ? QStringLiteral("31/12/2025") : QStringLiteral("01/01/2026");
        // Other texts get a path under the test's folder ending in a slash, with the variant's
        // digit after the setting's identifier.
        return Cartella.Percorso(Impostazione.Identificativo + QString::number(Variante) + u'/');
    case TTipoImpostazione::Elenco:
        break;
    }
    // The second variant is the empty list, so that emptying a filled list is covered too.
    return Variante == 0 ? QStringList{QStringLiteral("CF1*A*B*"), QStringLiteral("CF2*C*D*")}
                         : QStringList();
}

// Registry settings are not read, but still take a null place in the list, so that the index of a
// value stays that of its setting.
void TImpostazioniTrovate::Conserva() {
    FValori.clear();
    for (const TImpostazione& d : Impostazioni())
        FValori << (d.Scopo == siRegistro ? QVariant() : d.Valore());
}

// Matches values to settings by index, so it relies on Impostazioni() keeping the order it had in
// Conserva. If Conserva was not called the list is empty and nothing is changed.
void TImpostazioniTrovate::Ripristina() const {
    const auto& tutte = Impostazioni();
    for (qsizetype i = 0; i < FValori.size() && i < qsizetype(tutte.size()); ++i)
        if (tutte[i].Scopo != siRegistro)
            tutte[i].Imposta(FValori[i]);
}

void FixtureImpostazioni::SetUp() {
    // Must come before the next call, which resets PrgConf.
    Trovate.Conserva();
    PreparaPrgConfImpostazioni(Cartella);
}

void FixtureImpostazioni::TearDown() {
    FissaAdesso(std::nullopt);
    Trovate.Ripristina();
}

void FixtureImpostazioniDB::Prepara() {
    Trovate.Conserva();
    PreparaPrgConfImpostazioni(Cartella);
    // Checked last: if it fails, the values found are already kept and Riordina can restore them.
    ASSERT_TRUE(CreaTabellaImpostazioni());
}

void FixtureImpostazioniDB::Riordina() {
    FissaAdesso(std::nullopt);
    Trovate.Ripristina();
}

// Computed at the first call and then shared by the accounts that Riga adds, which therefore all
// have the password Segreto1.
const QString& FixtureAccounts::DigestProva() {
    static const QString d = CalcolaDigestPassword(QStringLiteral("Segreto1"));
    return d;
}

void FixtureAccounts::Riga(const QString& Nome, int Tipo, const QString& Scadenza) {
    ASSERT_TRUE(VerificaTabellaAccounts());
    ASSERT_TRUE(InsertValoreCampo(QLatin1String(TabellaAccounts),
                                  {"key1", "tipoaccount", "scadenzaaccount", "psw"},
                                  {Nome, Tipo, Scadenza, DigestProva()}));
}

// Works backwards: it composes the scrambled bytes and unscrambles them to learn the password that
// would produce them. Each value from 0 to 255 is added as a pair, a filler byte and then the
// value. With a filler found for each value, 16 pairs fill the 32 bytes of a password, so values 0
// to 15 go into the first and 16 passwords come out.
QStringList PasswordConOgniByteCifrato() {
    // Unscrambles the whole sequence, not just the new pair, and refuses it if a control character
    // comes out, since nobody could type it.
    const auto Digitabile = [](const QByteArray& Cifrati) {
        const QString Testo = DecodificaCp1252(DecriptaByte(Cifrati));
        return std::none_of(Testo.begin(), Testo.end(), [](QChar c) { return c.category() == QChar::Other_Control; });
    };
    // Each value is scrambled after a byte of its own choice: the one that makes both come from
    // typed characters (the key of a byte follows the scrambled bytes before it).
    QStringList Password;
    QByteArray Cifrati;
    for (int Valore = 0; Valore < 256; ++Valore) {
        for (int Riempitivo = 0; Riempitivo < 256; ++Riempitivo)
            if (const QByteArray c = Cifrati + char(Riempitivo) + char(Valore); Digitabile(c)) {
                Cifrati = c;
                break;
            }
        // Closes the password at 32 bytes, and after the last value whatever its length, so that
        // no pair is left behind. The next one starts again from an empty sequence.
        if (Cifrati.size() >= 32 || Valore == 255) {
            Password << DecodificaCp1252(DecriptaByte(Cifrati));
            Cifrati.clear();
        }
    }
    return Password;
}

// Saves through SalvaParametriDatabase and gives back its result; the fields not set here keep the
// values a new TDBParams has.
bool SalvaLoginConPassword(const QString& Server, const QString& Utente, const QString& Password) {
    TDBParams Salvati;
    Salvati.Server = Server;
    Salvati.LoginModificato = true;
    Salvati.Authentication = QStringLiteral("auServer");
    Salvati.Username = Utente;
    Salvati.Password = Password;
    Salvati.SalvaPassword = true;
    return SalvaParametriDatabase(Salvati);
}
