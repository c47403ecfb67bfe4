#include "shell/LibAccounts.h"

#include "database/definizioni/LibStruttura.h"
#include "database/definizioni/LibTabelleSistema.h"
#include "database/sessione/LibDB.h"
#include "database/sessione/LibDBNomiCampi.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibEccezioni.h"
#include "framework/LibInternet.h"
#include "framework/LibSplashForm.h"
#include "framework/LibUtils.h"
#include "framework/LibUtilsMessaggi.h"
#include "platform/Ambiente.h"
#include "platform/Cp1252.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <algorithm>
#include <openssl/evp.h>
#include <optional>

namespace {

const QString Tabella = QLatin1String(TabellaAccounts);

// The stored form of a password. The iterations travel with each digest, so that a later count
// applies to new passwords without invalidating the stored ones.
const QString AlgoritmoDigest = QStringLiteral("pbkdf2-sha256");
constexpr int IterazioniDigest = 600000;
constexpr int LunghezzaSale = 16;
constexpr int LunghezzaDigest = 32;
// A stored count above this is refused rather than run: a damaged row must not hang the login.
constexpr int IterazioniMassime = 10000000;

constexpr int LunghezzaNote = 50;

const QString KEY1Accounts = CampoKey1;
const QString TIPO = QStringLiteral("tipoaccount");
const QString SCADENZA_ACCOUNT = QStringLiteral("scadenzaaccount");
const QString SCADENZA_PSW = QStringLiteral("scadenzapsw");
const QString DISABILITA_SCADENZA_PSW = QStringLiteral("disabilitascadenzapsw");
const QString DIRITTI_STAMPA = QStringLiteral("dirittidistampa");
const QString PSW = QStringLiteral("psw");
const QString DESCRIZIONE = QStringLiteral("descrizione");
const QString INFO = QStringLiteral("info");
const QString RESERVED = QStringLiteral("reserved");

TListaCampiDef CampiAccounts() {
    return {{KEY1Accounts, tcText, LunghezzaMassimaNomeAccount},
            {TIPO, tcInteger, 0},
            {SCADENZA_ACCOUNT, tcDate, 0},
            {SCADENZA_PSW, tcDate, 0},
            {DISABILITA_SCADENZA_PSW, tcInteger, 0},
            {DIRITTI_STAMPA, tcInteger, 0},
            {PSW, tcText, 128},
            {DESCRIZIONE, tcText, LunghezzaMassimaDescrizioneAccount},
            {INFO, tcText, LunghezzaNote},
            {RESERVED, tcText, LunghezzaNote}};
}

// PBKDF2 with HMAC-SHA-256, as the stored forms were always derived. OpenSSL's derivation: with
// Qt's, the 600,000 rounds kept every login waiting over a second.
QByteArray Deriva(const QString& Password, const QByteArray& Sale, int Iterazioni, int Lunghezza) {
    const QByteArray Testo = Password.toUpper().toUtf8();
    QByteArray Chiave(Lunghezza, Qt::Uninitialized);
    if (PKCS5_PBKDF2_HMAC(Testo.constData(), int(Testo.size()), reinterpret_cast<const unsigned char*>(Sale.constData()),
                          int(Sale.size()), Iterazioni, EVP_sha256(), Lunghezza,
                          reinterpret_cast<unsigned char*>(Chiave.data())) != 1)
        RaiseEccezione(QStringLiteral("Calcolo dell'impronta della password non riuscito"));
    return Chiave;
}

bool UgualiATempoCostante(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size())
        return false;
    quint8 Differenza = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        Differenza |= quint8(a[i]) ^ quint8(b[i]);
    return Differenza == 0;
}

// The password an older layout of the table kept: scrambled with the program's reversible text
// scrambling, either as it came out or written as hexadecimal, always in upper case. Empty when the
// text is neither: what it gives back must look like a password that was stored, so a damaged
// value is never taken for one.
QString PasswordFormaPrecedente(const QString& Psw) {
    const auto Plausibile = [](const QString& p) {
        return p.size() >= LunghezzaMinimaPassword && p.size() <= LunghezzaMassimaPassword &&
               p == p.toUpper() && std::all_of(p.begin(), p.end(), [](QChar c) { return c.isPrint(); });
    };
    static const QRegularExpression Esadecimale(QStringLiteral("^(?:[0-9A-Fa-f]{2})+$"));
    if (Esadecimale.match(Psw).hasMatch()) {
        const QString p = DecodificaCp1252(DecriptaByte(HexToStr(Psw.toLatin1())));
        if (Plausibile(p))
            return p;
    }
    const QString p = DecriptaStringa(Psw);
    return Plausibile(p) ? p : QString();
}

// Inside the rebuild's transaction: every password still in an older form becomes a digest, so
// none stays at rest in a form that gives it back. One that cannot be read is emptied (the account
// cannot log in until it gets a new password) and its name added to Illeggibili. False when a row
// cannot be written.
bool ConvertiPasswordPrecedenti(QStringList& Illeggibili) {
    QList<QPair<QString, QString>> Righe;
    {
        const TQueryAperta Q(EseguiQuery(SQLSelect({KEY1Accounts, PSW}) + SQLFrom(Tabella)));
        if (!Q)
            return false;
        for (Q->First(); !Q->Eof(); Q->Next())
            Righe.append({GetValoreCampo(Q, KEY1Accounts, QString()).toString(),
                          GetValoreCampo(Q, PSW, QString()).toString()});
    }
    for (const auto& [Nome, Psw] : Righe) {
        if (Psw.isEmpty() || Psw.startsWith(AlgoritmoDigest + u'$'))
            continue;
        const QString Password = PasswordFormaPrecedente(Psw);
        if (Password.isEmpty())
            Illeggibili << Nome.trimmed();
        if (!UpdateValoreCampo(Tabella, KEY1Accounts, Nome, {PSW},
                               {Password.isEmpty() ? QString() : CalcolaDigestPassword(Password)}))
            return false;
    }
    return true;
}

// The account's row, handed to Leggi while the query is open; false when there is none or it
// cannot be read (the query reports that itself).
template <typename F> bool SuRigaAccount(const QString& Nome, F&& Leggi) {
    if (Nome.trimmed().isEmpty() || !VerificaTabellaAccounts())
        return false;
    const TQueryAperta Q(EseguiQuery(SQLSelect({}) + SQLFrom(Tabella) +
                                     SQLWhere(SQLConfrontoStr(KEY1Accounts, 0, Nome.trimmed()))));
    const bool Trovato = Q && !Q->IsEmpty();
    if (Trovato)
        Leggi(Q.get());
    return Trovato;
}

QString TestoData(TDataSet* Q, const QString& Campo) {
    return TestoValore(GetValoreCampo(Q, Campo, QVariant()));
}

// The account of the dataset's current row; the password is never read back.
TAccountData AccountDaRiga(TDataSet* Q) {
    TAccountData a;
    a.NomeAccount = GetValoreCampo(Q, KEY1Accounts, QString()).toString().trimmed();
    a.Tipo = GetValoreCampo(Q, TIPO, -1, true, varInteger).toInt();
    a.DataScadenzaAccount = TestoData(Q, SCADENZA_ACCOUNT);
    a.DataScadenzaPassword = TestoData(Q, SCADENZA_PSW);
    a.DisabilitaScadenzaPassword = GetValoreCampo(Q, DISABILITA_SCADENZA_PSW, 0, true, varInteger).toInt();
    a.DirittiDiStampa = GetValoreCampo(Q, DIRITTI_STAMPA, 0, true, varInteger).toInt();
    a.Descrizione = GetValoreCampo(Q, DESCRIZIONE, QString()).toString();
    a.Info = GetValoreCampo(Q, INFO, QString()).toString();
    a.Reserved = GetValoreCampo(Q, RESERVED, QString()).toString();
    return a;
}

bool DataValidaOVuota(const QString& Data) {
    return Data.trimmed().isEmpty() || TestoInData(Data.trimmed()).isValid();
}

void ControllaLunghezza(const QString& Campo, const QString& Testo, int Massimo) {
    if (Testo.size() > Massimo)
        throw Exception(QStringLiteral("Testo troppo lungo per il campo ") + Campo + QStringLiteral(": ") +
                        Testo);
}

void ControllaNomeAccount(const QString& Nome) {
    if (Nome.isEmpty())
        throw Exception(QStringLiteral("Nome account non inserito"));
    ControllaLunghezza(KEY1Accounts, Nome, LunghezzaMassimaNomeAccount);
}

// The record as it is stored: trimmed, with the rules of the account's type applied.
TAccountData Normalizzato(const TAccountData& Account) {
    TAccountData a = Account;
    a.NomeAccount = a.NomeAccount.trimmed();
    a.DataScadenzaAccount = a.DataScadenzaAccount.trimmed();
    a.DataScadenzaPassword = a.DataScadenzaPassword.trimmed();
    ControllaNomeAccount(a.NomeAccount);
    if (a.Tipo != taAmministratore && a.Tipo != taUtenteStandard)
        throw Exception(QStringLiteral("Tipo account non valido: ") + QString::number(a.Tipo));
    if (!a.Password.isEmpty() &&
        (a.Password.size() < LunghezzaMinimaPassword || a.Password.size() > LunghezzaMassimaPassword))
        throw Exception(QStringLiteral("Lunghezza password non valida."));
    if (a.Tipo == taAmministratore) {
        a.DirittiDiStampa = 1;
        a.DataScadenzaAccount.clear();
    }
    if (a.DisabilitaScadenzaPassword != 0) {
        a.DisabilitaScadenzaPassword = 1;
        a.DataScadenzaPassword.clear();
    }
    a.DirittiDiStampa = a.DirittiDiStampa != 0 ? 1 : 0;
    if (!DataValidaOVuota(a.DataScadenzaAccount))
        throw Exception(QStringLiteral("Data scadenza account non valida: ") + a.DataScadenzaAccount);
    if (!DataValidaOVuota(a.DataScadenzaPassword))
        throw Exception(QStringLiteral("Data scadenza password non valida: ") + a.DataScadenzaPassword);
    ControllaLunghezza(DESCRIZIONE, a.Descrizione, LunghezzaMassimaDescrizioneAccount);
    ControllaLunghezza(INFO, a.Info, LunghezzaNote);
    ControllaLunghezza(RESERVED, a.Reserved, LunghezzaNote);
    return a;
}

// Runs Azione on the whole accounts table, open under its table lock; a failed write leaves no row
// half assigned. Failures are reported under Funzione.
template <typename F> bool SuTabellaAccounts(const QString& Funzione, F&& Azione) {
    if (!VerificaTabellaAccounts())
        return false;
    TUniTable* T = nullptr;
    bool Risultato = false;
    try {
        T = LockTabella(Tabella);
        if (T) {
            try {
                Risultato = Azione(T);
            } catch (...) {
                if (T->State() != dsNavigazione)
                    T->Cancel();
                throw;
            }
        }
    } catch (...) {
        Risultato = false;
        SegnalaEccezione(Funzione, QStringLiteral("Nome tabella: ") + Tabella);
    }
    UnlockTabella(T);
    return Risultato;
}

} // namespace

QString CalcolaDigestPassword(const QString& Password) {
    QByteArray Sale(LunghezzaSale, Qt::Uninitialized);
    QRandomGenerator::system()->generate(Sale.begin(), Sale.end());
    return AlgoritmoDigest + u'$' + QString::number(IterazioniDigest) + u'$' +
           QString::fromLatin1(Sale.toBase64()) + u'$' +
           QString::fromLatin1(Deriva(Password, Sale, IterazioniDigest, LunghezzaDigest).toBase64());
}

namespace {

// A stored form taken apart; none when it cannot be read.
struct TDigestLetto {
    int Iterazioni = 0;
    QByteArray Sale;
    QByteArray Atteso;
};

std::optional<TDigestLetto> LeggiDigest(const QString& Digest) {
    const QStringList Parti = Digest.split(u'$');
    if (Parti.size() != 4 || Parti[0] != AlgoritmoDigest)
        return std::nullopt;
    bool Ok = false;
    const int Iterazioni = Parti[1].toInt(&Ok);
    const auto Sale =
        QByteArray::fromBase64Encoding(Parti[2].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const auto Atteso =
        QByteArray::fromBase64Encoding(Parti[3].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!Ok || Iterazioni < 1 || Iterazioni > IterazioniMassime || !Sale || Sale.decoded.isEmpty() ||
        !Atteso || Atteso.decoded.size() < LunghezzaSale)
        return std::nullopt;
    return TDigestLetto{Iterazioni, Sale.decoded, Atteso.decoded};
}

bool Corrisponde(const QString& Password, const TDigestLetto& d) {
    return UgualiATempoCostante(Deriva(Password, d.Sale, d.Iterazioni, int(d.Atteso.size())), d.Atteso);
}

// What a password is compared with when there is no stored form to compare it with (an unknown
// name, an account without a password): the same derivation as a real one, so the time of the
// answer does not tell whether the name exists. No password is expected to give its digest.
const TDigestLetto& DigestFittizio() {
    static const TDigestLetto d{IterazioniDigest, QByteArray(LunghezzaSale, '\x5a'),
                                QByteArray(LunghezzaDigest, '\0')};
    return d;
}

} // namespace

bool VerificaDigestPassword(const QString& Password, const QString& Digest) {
    const std::optional<TDigestLetto> d = LeggiDigest(Digest);
    return d && Corrisponde(Password, *d);
}

bool CreaTabellaAccounts() {
    if (!UniDB || !UniDB->Connesso())
        return false;
    try {
        if (!UniDB->EsisteTabella(Tabella, false))
            return CreaTabellaDiSistema(Tabella, CampiAccounts(), QStringLiteral("CreaTabellaAccounts"));
        if (ConfrontaListaCampi(GetListaCampiTabella(Tabella), CampiAccounts()))
            return true;
        // A table of other columns (an older layout) is rebuilt keeping its accounts, their
        // passwords turned into digests in the same transaction.
        SetSplashFormDescr(QStringLiteral("Creazione tabella: ") + Tabella + QStringLiteral(" in corso.."));
        QStringList Illeggibili;
        const bool Ok = RistrutturaTabella(Tabella, CampiAccounts(), {},
                                           [&] { return ConvertiPasswordPrecedenti(Illeggibili); });
        SetSplashFormDescr(QString());
        // Said once the table is released: the accounts named stay locked until they get a password.
        if (Ok && !Illeggibili.isEmpty())
            ViewMessaggio(QStringList{QStringLiteral("Password non leggibile per gli account:")} + Illeggibili +
                              QStringList{QStringLiteral("Questi account non possono accedere finché non "
                                                         "ricevono una nuova password.")},
                          {}, mtWarning);
        return Ok;
    } catch (...) {
        SegnalaEccezione(QStringLiteral("CreaTabellaAccounts"), QStringLiteral("Nome tabella: ") + Tabella);
        return false;
    }
}

bool VerificaTabellaAccounts() {
    return CreaTabellaAccounts();
}

int GetNumeroAmministratori() {
    if (!VerificaTabellaAccounts())
        return -1;
    bool Ok = false;
    const int n =
        EseguiSQLCount(Tabella, KEY1Accounts, SQLConfrontoInt(TIPO, 0, taAmministratore), -1).toInt(&Ok);
    return Ok ? n : -1;
}

bool EsisteAccount(const QString& Nome) {
    return SuRigaAccount(Nome, [](TUniQuery*) {});
}

bool GetAccount(const QString& Nome, TAccountData& Account) {
    Account = TAccountData();
    return SuRigaAccount(Nome, [&](TUniQuery* Q) { Account = AccountDaRiga(Q); });
}

int GetTipoAccount(const QString& Nome) {
    int Tipo = -1;
    SuRigaAccount(Nome, [&](TUniQuery* Q) { Tipo = GetValoreCampo(Q, TIPO, -1, true, varInteger).toInt(); });
    return Tipo == taAmministratore || Tipo == taUtenteStandard ? Tipo : -1;
}

bool VerificaPasswordAccount(const QString& Nome, const QString& Password) {
    QString Digest;
    SuRigaAccount(Nome, [&](TUniQuery* Q) { Digest = GetValoreCampo(Q, PSW, QString()).toString(); });
    const std::optional<TDigestLetto> d = LeggiDigest(Digest);
    // Without a stored form the dummy one costs the same time, and is never a match.
    const bool Uguale = Corrisponde(Password, d ? *d : DigestFittizio());
    return d && Uguale;
}

std::unique_ptr<QStringList> GetListaAccounts() {
    if (!VerificaTabellaAccounts())
        return nullptr;
    const TQueryAperta Q(
        EseguiQuery(SQLSelect({KEY1Accounts}) + SQLFrom(Tabella) + SQLOrderBy({KEY1Accounts})));
    if (!Q)
        return nullptr;
    auto Lista = std::make_unique<QStringList>();
    for (Q->First(); !Q->Eof(); Q->Next()) {
        const QString Nome = GetValoreCampo(Q, KEY1Accounts, QString()).toString().trimmed();
        if (!Nome.isEmpty())
            Lista->append(Nome);
    }
    return Lista;
}

bool GetElencoAccounts(QList<TAccountData>& Elenco) {
    Elenco.clear();
    return SuTabellaAccounts(QStringLiteral("GetElencoAccounts"), [&](TUniTable* T) {
        for (T->First(); !T->Eof(); T->Next())
            Elenco << AccountDaRiga(T);
        // The engines read a table in orders of their own.
        std::sort(Elenco.begin(), Elenco.end(), [](const TAccountData& a, const TAccountData& b) {
            return a.NomeAccount.compare(b.NomeAccount, Qt::CaseInsensitive) < 0;
        });
        return true;
    });
}

bool IsAccountScaduto(const QString& Nome) {
    bool Scaduto = false;
    SuRigaAccount(Nome, [&](TUniQuery* Q) {
        if (GetValoreCampo(Q, TIPO, -1, true, varInteger).toInt() != taUtenteStandard)
            return;
        // The field's own value: the readers would turn a date they cannot read into "no date".
        const QVariant Scadenza = Q->FieldByName(SCADENZA_ACCOUNT)->Value();
        if (Scadenza.isNull())
            return;
        Scaduto = Scadenza.typeId() != QMetaType::QDate || !Scadenza.toDate().isValid() ||
                  Scadenza.toDate() <= Oggi();
    });
    return Scaduto;
}

bool SalvaAccount(const TAccountData& Account) {
    TAccountData a;
    QString Digest;
    try {
        a = Normalizzato(Account);
        // Worked out before the table is locked: the derivation is slow on purpose.
        if (!a.Password.isEmpty())
            Digest = CalcolaDigestPassword(a.Password);
    } catch (...) {
        SegnalaEccezione(QStringLiteral("SalvaAccount"),
                         QStringLiteral("Nome account: ") + Account.NomeAccount);
        return false;
    }
    return SuTabellaAccounts(QStringLiteral("SalvaAccount"), [&](TUniTable* T) {
        const bool Esiste = T->Locate(KEY1Accounts, a.NomeAccount);
        if (!Esiste && Digest.isEmpty())
            throw Exception(QStringLiteral("Password non inserita"));
        Esiste ? T->Edit() : T->Append();
        QStringList Campi{
            KEY1Accounts, TIPO, SCADENZA_ACCOUNT, SCADENZA_PSW, DISABILITA_SCADENZA_PSW, DIRITTI_STAMPA,
            DESCRIZIONE,  INFO, RESERVED};
        QVariantList Valori{a.NomeAccount,
                            a.Tipo,
                            a.DataScadenzaAccount,
                            a.DataScadenzaPassword,
                            a.DisabilitaScadenzaPassword,
                            a.DirittiDiStampa,
                            a.Descrizione,
                            a.Info,
                            a.Reserved};
        if (!Digest.isEmpty()) {
            Campi << PSW;
            Valori << Digest;
        }
        if (!SetValoreCampo(T, Campi, Valori)) {
            T->Cancel();
            return false;
        }
        T->Post();
        return true;
    });
}

bool RinominaAccount(const QString& NomeVecchio, const QString& NomeNuovo) {
    const QString Nuovo = NomeNuovo.trimmed();
    return SuTabellaAccounts(QStringLiteral("RinominaAccount"), [&](TUniTable* T) {
        ControllaNomeAccount(Nuovo);
        // Another account of that name: only a change of case of the same account goes on.
        if (T->Locate(KEY1Accounts, Nuovo) && Nuovo.compare(NomeVecchio.trimmed(), Qt::CaseInsensitive) != 0)
            throw Exception(QStringLiteral("Esiste già un account con questo nome: ") + Nuovo);
        if (!T->Locate(KEY1Accounts, NomeVecchio.trimmed()))
            throw Exception(QStringLiteral("Nome account non trovato: ") + NomeVecchio);
        T->Edit();
        if (!SetValoreCampo(T, {KEY1Accounts}, {Nuovo})) {
            T->Cancel();
            return false;
        }
        T->Post();
        return true;
    });
}

bool CancellaAccount(const QString& Nome) {
    return !Nome.trimmed().isEmpty() && VerificaTabellaAccounts() &&
           EliminaRecords(Tabella, KEY1Accounts, Nome.trimmed());
}

TEsitoLoginAccount VerificaLoginAccount(const QString& Nome, const QString& Password) {
    if (IsAccountScaduto(Nome))
        return {QStringLiteral("Account scaduto")};
    if (Nome.trimmed().isEmpty())
        return {QStringLiteral("Nome account non assegnato")};
    if (!EsisteAccount(Nome)) {
        // Answered after the same work as a wrong password: the time does not tell the names apart.
        VerificaPasswordAccount(Nome, Password);
        return {QStringLiteral("Nome account non trovato")};
    }
    if (!VerificaPasswordAccount(Nome, Password))
        return {QStringLiteral("Password non valida"), true};
    return {};
}
