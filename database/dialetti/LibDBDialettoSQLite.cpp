// SQLite's connection, statements and reading (the dialect's other half is in
// LibDBDialettoSQLiteServer.cpp).

#include "database/dialetti/LibDBDialettoSQLite.h"
#include "framework/LibPermessiFile.h"
#include "platform/Ambiente.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSqlDriver>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <QUuid>
#include <algorithm>
#include <tuple>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sqlite3.h>
#include <unistd.h>

namespace {

sqlite3* Handle(const QSqlDatabase& Db) {
    const QVariant h = Db.driver()->handle();
    if (h.isValid() && qstrcmp(h.typeName(), "sqlite3*") == 0)
        return *static_cast<sqlite3* const*>(h.data());
    return nullptr;
}

void Esegui(QSqlDatabase& Db, const QString& Testo) {
    QSqlQuery q(Db);
    if (!q.exec(Testo))
        throw EUniError(q.lastError().text(), teGenerico, q.lastError().nativeErrorCode());
}

TDefCampo DefinizioneDaTipo(const QString& Nome, const QString& Dichiarato,
                            TTipoDatoCampo (*TipoDecimale)(int, int)) {
    TDefCampo d;
    d.Nome = Nome;
    const QString t = Dichiarato.toLower().trimmed();
    static const QRegularExpression Num(QStringLiteral("\\((\\d+)(?:\\s*,\\s*(\\d+))?\\)"));
    const auto m = Num.match(t);
    const int a = m.hasMatch() ? m.captured(1).toInt() : 0;
    const int b = m.hasMatch() && !m.captured(2).isEmpty() ? m.captured(2).toInt() : 0;
    if (t.isEmpty()) {
        d.Tipo = tdSconosciuto;
    } else if (t.startsWith(QLatin1String("decimal")) || t.startsWith(QLatin1String("numeric"))) {
        d.Precisione = a ? a : 18;
        d.Size = b;
        d.Tipo = TipoDecimale(d.Precisione, d.Size);
    } else if (t.contains(QLatin1String("char"))) {
        d.Tipo = tdStringa;
        d.Size = a;
    } else if (t.startsWith(QLatin1String("text")) || t.contains(QLatin1String("clob")) ||
               t.startsWith(QLatin1String("memo"))) {
        d.Tipo = tdMemo;
    } else if (t.startsWith(QLatin1String("datetime")) || t.startsWith(QLatin1String("timestamp"))) {
        d.Tipo = tdDataOra;
    } else if (t.startsWith(QLatin1String("date"))) {
        d.Tipo = tdData;
    } else if (t.startsWith(QLatin1String("bool")) || t == QLatin1String("bit")) {
        d.Tipo = tdBooleano;
    } else if (t.contains(QLatin1String("int"))) {
        d.Tipo = tdIntero;
    } else if (t.contains(QLatin1String("real")) || t.contains(QLatin1String("floa")) ||
               t.contains(QLatin1String("doub"))) {
        d.Tipo = tdFloat;
    } else if (t.contains(QLatin1String("blob"))) {
        d.Tipo = tdBlob;
    }
    return d;
}

TFattiMotore FattiSQLite() {
    TFattiMotore f;
    f.Motore = mdSQLite;
    f.NomeProdotto = QStringLiteral("SQLite");
    f.NomeDriver = QStringLiteral("QSQLITE");
    f.NomeClient = QStringLiteral("SQLite");
    f.VersioneClientMinima = f.VersioneServerMinima = QStringLiteral("3.35");
    f.FunzioneLunghezza = QStringLiteral("length");
    // The write lock is taken at the start, so a transaction never waits half-way through.
    f.InizioTransazione = QStringLiteral("begin immediate");
    f.TransazioneDiretta = true;
    f.LetturaSoloAvanti = true;
    // Qt's driver cannot take a statement that SQLite prepared again for a table of a new shape.
    f.RiusaLetture = false;
    f.IdRiga = QStringLiteral("rowid");
    f.SelectTabelle = QStringLiteral("select name from sqlite_master where type in ('table', 'view') and "
                                     "name not like 'sqlite\\_%' escape '\\' and name not in (?, ?) "
                                     "order by rowid");
    f.SelectIndici = QStringLiteral("select name from (select name, tbl_name from sqlite_master where "
                                    "type = 'index' union all select name, tbl_name from "
                                    "sqlite_temp_master where type = 'index') where tbl_name = ? collate "
                                    "nocase order by name");
    f.SelectColonneConDefault =
        QStringLiteral("select name from pragma_table_info(?) where dflt_value is not null order by cid");
    f.RebuildIndice = QStringLiteral("reindex %1");
    // Without a condition the engine drops the table's pages at once.
    f.EliminaRighe = QStringLiteral("delete from %1");
    f.SvuotaLog = QStringLiteral("pragma wal_checkpoint(truncate)");
    f.FileAccessori = {QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")};
    // LIKE reads any value as text and ignores the case of ASCII letters.
    f.ColonnaComeTesto = QStringLiteral("%1");
    // The sessions are the presences, those of ended processes dropped first (InfoServer).
    f.SelectInfoServer[isSessioni] =
        QStringLiteral("select sessione, host, programma, processo, utente from ") + TabellaPresenze +
        QStringLiteral(" order by rowid");
    f.SelectInfoServer[isConnessioni] = QStringLiteral(
        "select file as database_file, (select journal_mode from pragma_journal_mode) as "
        "journal_mode, (select timeout from pragma_busy_timeout) as busy_timeout, (select "
        "encoding from pragma_encoding) as encoding from pragma_database_list where name = 'main'");
    // The engine runs inside the program: it is its only service.
    f.SelectInfoServer[isServizi] = QStringLiteral("select 'SQLite' as servicename, 'In esecuzione nel "
                                                   "programma' as status_desc, sqlite_version() as version");
    f.SelectInfoServer[isFileDatabase] =
        QStringLiteral("select d.seq as file_id, d.name, d.file as physical_name, (select page_count from "
                       "pragma_page_count) * (select page_size from pragma_page_size) / 1048576.0 as size_mb "
                       "from pragma_database_list d where d.name = 'main'");
    f.SelectInfoServer[isTipiDati] = QStringLiteral(
        "select 'NULL' as name, 'Valore nullo' as descrizione union all select 'INTEGER', 'Numero intero con "
        "segno, fino a 8 byte' union all select 'REAL', 'Numero in virgola mobile, 8 byte' union all select "
        "'TEXT', 'Testo' union all select 'BLOB', 'Dati binari, come scritti'");
    return f;
}

// The UTF-8 copies of a run's short ASCII texts, each with its terminator, bound in place: they
// live as long as the statement's bindings, and the room for all of them is made before the
// first is bound, so that none moves.
using TTestiLegati = std::vector<char>;
constexpr qsizetype TestoCorto = 255;

void RiservaTesti(TTestiLegati& Testi, const QVariantList& Valori) {
    size_t n = 0;
    for (const QVariant& v : Valori)
        if (v.typeId() == QMetaType::QString)
            if (const qsizetype l = static_cast<const QString*>(v.constData())->size(); l <= TestoCorto)
                n += size_t(l) + 1;
    Testi.reserve(n);
}

// A short ASCII text (a code, a key, a name) narrowed into Testi, where room was made for it,
// with its terminator: the engine's own UTF-8, given to it as its conversion would leave it (the
// length checks of the columns read it as a C string). Null for any other text.
const char* TestoAscii(const QString& t, TTestiLegati& Testi) {
    const size_t Inizio = Testi.size();
    if (t.size() > TestoCorto || Testi.capacity() - Inizio < size_t(t.size()) + 1)
        return nullptr;
    Testi.resize(Inizio + size_t(t.size()) + 1);
    char* Ascii = Testi.data() + Inizio;
    const char16_t* u = reinterpret_cast<const char16_t*>(t.utf16());
    char16_t Bit = 0;
    for (qsizetype k = 0; k < t.size(); ++k) {
        Bit |= u[k];
        Ascii[k] = char(u[k]);
    }
    Ascii[t.size()] = 0;
    if (Bit < 0x80 && !std::memchr(Ascii, 0, size_t(t.size())))
        return Ascii;
    Testi.resize(Inizio);
    return nullptr;
}

// Binds a value as Qt's driver does; false for a value this path leaves to Qt's driver. Texts are
// bound in place, short ASCII ones from their copies in Testi: the values outlive the statement's
// execution, and their binding is cleared after it.
bool Lega(sqlite3_stmt* s, int i, const QVariant& v, TTestiLegati& Testi) {
    if (ValoreLegatoNullo(v))
        return sqlite3_bind_null(s, i) == SQLITE_OK;
    int Esito;
    switch (v.typeId()) {
    case QMetaType::QString: {
        const QString& t = *static_cast<const QString*>(v.constData());
        // Narrowed here, the engine neither converts nor copies it.
        if (const char* Ascii = TestoAscii(t, Testi))
            Esito = sqlite3_bind_text(s, i, Ascii, -1, SQLITE_STATIC);
        else
            Esito = sqlite3_bind_text16(s, i, t.utf16(), int(t.size() * sizeof(QChar)), SQLITE_STATIC);
        break;
    }
    case QMetaType::LongLong:
    case QMetaType::UInt:
        Esito = sqlite3_bind_int64(s, i, v.toLongLong());
        break;
    case QMetaType::Int:
    case QMetaType::Bool:
        Esito = sqlite3_bind_int(s, i, v.toInt());
        break;
    case QMetaType::Double:
        Esito = sqlite3_bind_double(s, i, *static_cast<const double*>(v.constData()));
        break;
    case QMetaType::QDate: {
        // "yyyy-mm-dd", as Qt writes an ISO date of the years it writes so.
        int Anno, Mese, Giorno;
        static_cast<const QDate*>(v.constData())->getDate(&Anno, &Mese, &Giorno);
        if (Anno < 1 || Anno > 9999)
            return false;
        char t[] = {'0', '0', '0', '0', '-', '0', '0', '-', '0', '0'};
        const auto Cifre = [&t](int Da, int Quante, int Valore) {
            for (int k = Da + Quante - 1; k >= Da; --k, Valore /= 10)
                t[k] = char('0' + Valore % 10);
        };
        Cifre(0, 4, Anno);
        Cifre(5, 2, Mese);
        Cifre(8, 2, Giorno);
        Esito = sqlite3_bind_text(s, i, t, sizeof t, SQLITE_TRANSIENT);
        break;
    }
    default:
        return false;
    }
    if (Esito != SQLITE_OK)
        throw EUniError(QString::fromUtf8(sqlite3_errstr(Esito)), teGenerico, QString::number(Esito));
    return true;
}

// The engine could not give a row's value: its own words for the cause, which it does not keep
// for the statement.
EUniError ErroreMemoria() {
    return EUniError(QString::fromUtf8(sqlite3_errstr(SQLITE_NOMEM)), teGenerico,
                     QString::number(SQLITE_NOMEM));
}

EUniError ErroreSQLite(sqlite3* h, int Codice) {
    const int Primario = Codice & 0xff;
    return EUniError(QString::fromUtf8(sqlite3_errmsg(h)),
                     Primario == SQLITE_BUSY || Primario == SQLITE_LOCKED ? teTimeoutLock : teGenerico,
                     QString::number(sqlite3_extended_errcode(h)));
}

template <typename T> T Leggi(const char* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// A value kept by TCellaGrezza as the column's type keeps it: what Qt's driver reads (an integer,
// a double, a text, bytes) taken by the dialect's reading rules, with the common cases done here
// without an intermediate value.
QVariant ValoreCella(const TDialettoDB& Dialetto, const char* Cella, const TDefCampo& Def) {
    const char* p = Cella + 1;
    switch (*Cella) {
    case SQLITE_INTEGER: {
        const qlonglong v = Leggi<qint64>(p);
        switch (Def.Tipo) {
        case tdIntero:
        case tdSconosciuto:
            return v;
        case tdFloat:
        case tdBCD:
        case tdFMTBcd:
            return double(v);
        default:
            return Dialetto.ValoreLetto(v, Def);
        }
    }
    case SQLITE_FLOAT: {
        const double v = Leggi<double>(p);
        return Def.Tipo == tdFloat || Def.Tipo == tdBCD || Def.Tipo == tdFMTBcd ? QVariant(v)
                                                                               : Dialetto.ValoreLetto(v, Def);
    }
    case SQLITE_BLOB:
        return Dialetto.ValoreLetto(QByteArray(p + sizeof(qint32), Leggi<qint32>(p)), Def);
    case SQLITE_TEXT:
        break;
    default:
        return {};
    }
    const qint32 n = Leggi<qint32>(p);
    const char* Testo = p + sizeof n;
    if (Def.Tipo == tdData) {
        const QDate d = DataIsoGrezza(Testo, n);
        if (d.isValid())
            return d;
    }
    // Straight from the engine's UTF-8, without its own UTF-16 copy.
    QString t = QString::fromUtf8(Testo, n);
    // An expression without a declared type (min or max of a date) is left to the dialect's rule.
    if (Def.Tipo == tdStringa || Def.Tipo == tdMemo)
        return t;
    return Dialetto.ValoreLetto(t, Def);
}

// The rules that convert what the engine gave, the same for every connection: a read converts
// its values by them even after its connection has gone.
const TDialettoDB& RegoleLettura() {
    static const TDialettoSQLite Regole;
    return Regole;
}
} // namespace

// The rows of a read. A result of up to RigheSubito rows is read whole when the statement runs,
// leaving no lock held, and its values converted at once, for readers that come back to them. A
// longer one keeps its statement, out of the connection's kept statements, and steps it as the
// reader asks for rows, letting go those it has passed, until the last row gives the statement
// back; its rows stay as the engine gave them (TCellaGrezza), each value converted when it is read:
// a reader that looks at two columns of 100,000 rows pays for those.
class TDialettoSQLite::TLettura final : public TSorgenteFlusso {
public:
    static constexpr int RigheSubito = 256;

    TLettura(TDialettoSQLite& Dialetto, sqlite3* Handle, TTestoSQL Testo, const QList<TDefCampo>& Colonne)
        : FDialetto(&Dialetto), FHandle(Handle), FTesto(std::move(Testo)), FColonne(Colonne) {}
    ~TLettura() override { Chiudi(); }
    TLettura(const TLettura&) = delete;
    TLettura& operator=(const TLettura&) = delete;

    // Reads the rows of the statement just stepped to its first result (Codice) up to RigheSubito;
    // when more follow, the read keeps the statement and stays open on the connection.
    void Inizia(sqlite3_stmt* s, int Codice) {
        FStmt = s;
        for (; Codice == SQLITE_ROW; Codice = sqlite3_step(s)) {
            if (!Aggiungi()) {
                FStmt = nullptr;
                throw ErroreMemoria();
            }
            if (Tenute() > RigheSubito) {
                FIstruzione = FDialetto->PrendiIstruzione(FTesto.Testo);
                FDialetto->FLetture.push_back(this);
                return;
            }
        }
        FStmt = nullptr;
        if (Codice != SQLITE_DONE)
            throw ErroreSQLite(FHandle, Codice);
        FNumero = Tenute();
        Converti();
    }

    int NumeroRighe() const override {
        if (FNumero < 0) {
            FNumero = Conta();
            // A reader that asks for the count mostly reads that many rows: their room is made
            // once, rather than grown and copied on the way.
            if (FStmt && Tenute() > 0) {
                const qsizetype Righe = FNumero - FPrimo;
                FCelle.reserve(size_t(Righe * FColonne.size()));
                FDati.reserve(size_t(Righe * qsizetype(FDati.size()) / Tenute()));
            }
        }
        return FNumero;
    }
    QVariant Valore(int Riga, int Colonna) const override {
        if (!Tenuta(Riga, Colonna))
            return {};
        if (FConvertite)
            return FValori[Cella(Riga, Colonna)];
        return ValoreCella(RegoleLettura(), FDati.data() + FCelle[Cella(Riga, Colonna)], FColonne[Colonna]);
    }
    const QVariant* ValoreInPosto(int Riga, int Colonna) const override {
        return FConvertite && Tenuta(Riga, Colonna) ? &FValori[Cella(Riga, Colonna)] : nullptr;
    }

    bool Completo() const override { return !FStmt; }
    bool Presente(int Riga) override {
        while (FStmt && Riga >= FPrimo + Tenute())
            Passo();
        if (FErrore)
            throw *FErrore;
        return Riga >= FPrimo && Riga < FPrimo + Tenute();
    }
    void Rilascia(int Riga) override { FRilascio = qMax(FRilascio, Riga); }
    int Primo() const override { return FPrimo; }
    // The rows a reader comes back to are converted once: searches and filters compare them many
    // times.
    void Completa() override {
        LeggiResto();
        Converti();
    }

    // Steps the statement to its end, keeping the rows not let go as they come.
    void LeggiResto() {
        while (FStmt)
            Passo();
        if (FErrore)
            throw *FErrore;
    }
    // The copies of the short texts bound to the statement, kept while it is open.
    void TieniTesti(TTestiLegati Testi) { FTesti = std::move(Testi); }
    // The connection closes: the read ends where it is, and says so to a reader that goes on.
    void Interrompi() {
        FErrore = EUniError(QStringLiteral("Lettura interrotta: la connessione al database è stata chiusa"));
        Chiudi();
    }

private:
    // A value of a row as the engine gave it, kept in a read's buffer until it is asked for: its type
    // (a byte), then an integer or a double (8 bytes), or the length (4 bytes) and bytes of a text.
    struct TCellaGrezza {
        int Tipo = SQLITE_NULL;
        qint64 Intero = 0;
        double Reale = 0;
        const char* Byte = nullptr;
        qint32 Lunghezza = 0;

        // The cell's value, taken from the column's own value: the connection and its statements are
        // used by one thread only, and one call to the engine per cell rather than three costs less
        // than the values themselves. False when the engine had no memory left to give a text.
        bool Prendi(sqlite3_value* v) {
            Tipo = sqlite3_value_type(v);
            switch (Tipo) {
            case SQLITE_INTEGER:
                Intero = sqlite3_value_int64(v);
                return true;
            case SQLITE_FLOAT:
                Reale = sqlite3_value_double(v);
                return true;
            case SQLITE_TEXT:
            case SQLITE_BLOB:
                // The text first: its length is then that of its UTF-8.
                Byte = Tipo == SQLITE_TEXT ? reinterpret_cast<const char*>(sqlite3_value_text(v))
                                           : static_cast<const char*>(sqlite3_value_blob(v));
                Lunghezza = sqlite3_value_bytes(v);
                return Byte || (Tipo == SQLITE_BLOB && Lunghezza == 0);
            default:
                return true;
            }
        }
        size_t Dimensione() const {
            switch (Tipo) {
            case SQLITE_INTEGER:
            case SQLITE_FLOAT:
                return 1 + sizeof(qint64);
            case SQLITE_TEXT:
            case SQLITE_BLOB:
                return 1 + sizeof(qint32) + size_t(Lunghezza);
            default:
                return 1;
            }
        }
        char* Scrivi(char* p) const {
            *p++ = char(Tipo);
            const auto Copia = [&](const void* Da, size_t n) {
                std::memcpy(p, Da, n);
                p += n;
            };
            switch (Tipo) {
            case SQLITE_INTEGER:
                Copia(&Intero, sizeof Intero);
                break;
            case SQLITE_FLOAT:
                Copia(&Reale, sizeof Reale);
                break;
            case SQLITE_TEXT:
            case SQLITE_BLOB:
                Copia(&Lunghezza, sizeof Lunghezza);
                if (Lunghezza > 0)
                    Copia(Byte, size_t(Lunghezza));
                break;
            default:
                break;
            }
            return p;
        }
    };

    int Tenute() const {
        if (FColonne.isEmpty())
            return 0;
        return int((FConvertite ? qsizetype(FValori.size()) : qsizetype(FCelle.size())) / FColonne.size());
    }
    bool Tenuta(int Riga, int Colonna) const {
        return Riga >= FPrimo && Riga < FPrimo + Tenute() && Colonna >= 0 && Colonna < FColonne.size();
    }
    qsizetype Cella(int Riga, int Colonna) const { return qsizetype(Riga - FPrimo) * FColonne.size() + Colonna; }

    // The row the statement stands on, after those held: its cells are taken first and then
    // written in one piece, the buffer grown once a row. False when the engine could not give a
    // value.
    bool Aggiungi() {
        const int n = int(FColonne.size());
        FRiga.resize(size_t(n));
        size_t Byte = 0;
        for (int c = 0; c < n; ++c) {
            if (!FRiga[size_t(c)].Prendi(sqlite3_column_value(FStmt, c)))
                return false;
            Byte += FRiga[size_t(c)].Dimensione();
        }
        const size_t Inizio = FDati.size(), PrimaCella = FCelle.size();
        FDati.resize(Inizio + Byte);
        FCelle.resize(PrimaCella + size_t(n));
        char* p = FDati.data() + Inizio;
        for (int c = 0; c < n; ++c) {
            FCelle[PrimaCella + size_t(c)] = qsizetype(p - FDati.data());
            p = FRiga[size_t(c)].Scrivi(p);
        }
        return true;
    }

    void Converti() {
        if (FConvertite)
            return;
        FValori.reserve(qsizetype(FCelle.size()));
        for (size_t i = 0; i < FCelle.size(); ++i)
            FValori.emplaceBack(ValoreCella(RegoleLettura(), FDati.data() + FCelle[i],
                                            FColonne[int(i % size_t(FColonne.size()))]));
        FDati = {};
        FCelle = {};
        FConvertite = true;
    }

    // One more row, after the rows let go have gone.
    void Passo() {
        if (FRilascio > FPrimo) {
            const int Via = qMin(FRilascio - FPrimo, Tenute());
            const size_t Celle = size_t(Via) * size_t(FColonne.size());
            const qsizetype Byte = Celle < FCelle.size() ? FCelle[Celle] : qsizetype(FDati.size());
            FDati.erase(FDati.begin(), FDati.begin() + Byte);
            FCelle.erase(FCelle.begin(), FCelle.begin() + qsizetype(Celle));
            for (qsizetype& c : FCelle)
                c -= Byte;
            FPrimo += Via;
        }
        const int Codice = sqlite3_step(FStmt);
        if (Codice == SQLITE_ROW) {
            if (Aggiungi())
                return;
            FErrore = ErroreMemoria();
        } else if (Codice != SQLITE_DONE) {
            FErrore = ErroreSQLite(FHandle, Codice);
        } else {
            FNumero = FPrimo + Tenute();
        }
        Chiudi();
    }

    // The statement made ready for its next run and given back to the connection.
    void Chiudi() {
        if (!FStmt)
            return;
        sqlite3_reset(FStmt);
        sqlite3_clear_bindings(FStmt);
        FStmt = nullptr;
        auto& Letture = FDialetto->FLetture;
        Letture.erase(std::remove(Letture.begin(), Letture.end(), this), Letture.end());
        FDialetto->RestituisciIstruzione(FTesto.Testo, std::move(FIstruzione));
    }

    // The rows of the whole result, counted by the engine in the snapshot the open statement
    // reads; where it cannot count them, the rows are read.
    int Conta() const {
        if (!FStmt)
            return FPrimo + Tenute();
        const QString Testo = QStringLiteral("select count(*) from (") + FTesto.Testo + u')';
        sqlite3_stmt* s = nullptr;
        qlonglong n = -1;
        if (sqlite3_prepare16_v2(FHandle, Testo.utf16(), int(Testo.size() * sizeof(QChar)), &s, nullptr) ==
            SQLITE_OK) {
            TTestiLegati Testi;
            RiservaTesti(Testi, FTesto.Parametri);
            bool Legati = true;
            for (int k = 0; k < FTesto.Parametri.size() && Legati; ++k)
                Legati = Lega(s, k + 1, FTesto.Parametri[k], Testi);
            if (Legati && sqlite3_step(s) == SQLITE_ROW)
                n = sqlite3_column_int64(s, 0);
        }
        sqlite3_finalize(s);
        if (n >= 0)
            return int(n);
        const_cast<TLettura*>(this)->LeggiResto();
        return FPrimo + Tenute();
    }

    TDialettoSQLite* FDialetto; // that keeps the statement while the read is open
    sqlite3* FHandle;
    // The statement's text and values: its texts are bound in place, and live as long as it runs;
    // so do the copies of the short ones.
    TTestoSQL FTesto;
    TTestiLegati FTesti;
    QList<TDefCampo> FColonne;
    sqlite3_stmt* FStmt = nullptr; // while the read is open
    TIstruzione FIstruzione;
    // The rows held, from FPrimo: as the engine gave them (each value's start in FDati), or
    // converted.
    mutable std::vector<char> FDati;
    mutable std::vector<qsizetype> FCelle;
    QVector<QVariant> FValori;
    bool FConvertite = false;
    int FPrimo = 0;
    int FRilascio = 0;
    mutable int FNumero = -1;
    std::optional<EUniError> FErrore;
    // The cells of the row being taken, kept for the next row.
    std::vector<TCellaGrezza> FRiga;
};

TDialettoSQLite::TDialettoSQLite() : TDialettoDB(FattiSQLite()) {}

TDialettoSQLite::~TDialettoSQLite() {
    DimenticaIstruzioni();
}

// The engine would make a new file readable by its owner alone, whatever the umask and the folder
// (and its journals follow the file): the file is made first as every file of the data folder, and
// the engine opens it empty.
void TDialettoSQLite::CreaFile(const QString& File) {
    if (!CreaFileVuoto(File))
        throw EUniError(QStringLiteral("Impossibile creare il file ") + File + QStringLiteral(": ") +
                        DescrizioneErroreSistema(errno));
}

// A file the engine could open only for reading: said with whose it is and what to do, where this
// user may not write it.
void TDialettoSQLite::RifiutaSolaLettura(const QString& Testo, const QString& File) {
    EUniError e(Testo + File);
    e.ImpostaRigheCausa(CausaNonScrivibile(File));
    throw e;
}

QString TDialettoSQLite::FileDatabase(const QString& Server, const QString& Nome) {
    return QDir(AnalizzaNomeServer(Server).Host).filePath(Nome.toLower() + QStringLiteral(".db"));
}

void TDialettoSQLite::ConfiguraConnessione(QSqlDatabase& Db, const QString& Server, const QString&,
                                           const QString&, const QString& Database) const {
    const QString Cartella = AnalizzaNomeServer(Server).Host;
    if (Cartella.isEmpty() || !QFileInfo(Cartella).isDir())
        throw EUniError(QStringLiteral("Cartella del server inesistente: ") + Cartella);
    if (Database.isEmpty()) {
        // The engine writes its journals and the lock manager's store beside the databases: a
        // folder it cannot write is no server to work on.
        if (::access(QFile::encodeName(Cartella).constData(), W_OK | X_OK) != 0)
            throw EUniError(QStringLiteral("La cartella del server ") + Cartella +
                            QStringLiteral(" non può essere scritta: ") + DescrizioneErroreSistema(errno) +
                            u'.');
        Db.setDatabaseName(QStringLiteral(":memory:"));
        return;
    }
    const QString File = FileDatabase(Server, Database);
    if (!QFileInfo::exists(File))
        throw EUniError(QStringLiteral("Database inesistente: ") + Database);
    Db.setDatabaseName(File);
}

void TDialettoSQLite::DopoConnessione(QSqlDatabase& Db, int TimeoutLockMs) const {
    ImpostaTimeoutLock(Db, TimeoutLockMs);
    sqlite3* h = Handle(Db);
    if (!h || !RegistraFunzioni(h))
        throw EUniError(QStringLiteral("Impossibile preparare la connessione al database: ") +
                        Db.databaseName());
    if (Db.databaseName() == QLatin1String(":memory:"))
        return;
    // A file that is not a database, or that cannot be written, is refused here rather than at
    // the first statement.
    Esegui(Db, QStringLiteral("select count(*) from sqlite_master"));
    if (sqlite3_db_readonly(h, "main") == 1)
        RifiutaSolaLettura(QStringLiteral("Database in sola lettura: "), Db.databaseName());
    // The engine's own cache of pages (2 MB unless told) is far smaller than an office's tables
    // of returns and properties: a list read through an index would fetch most pages from the
    // file again at every statement. Memory is taken as pages are read.
    Esegui(Db, QStringLiteral("pragma cache_size=-65536"));
}

void TDialettoSQLite::ImpostaTimeoutLock(QSqlDatabase& Db, int TimeoutLockMs) const {
    if (sqlite3* h = Handle(Db))
        sqlite3_busy_timeout(h, TimeoutLockMs);
}

TTipoErroreDB TDialettoSQLite::ClassificaErrore(const QSqlDatabase&, const QSqlError& Errore) const {
    const int Codice = Errore.nativeErrorCode().toInt();
    if ((Codice & 0xff) == SQLITE_BUSY || (Codice & 0xff) == SQLITE_LOCKED)
        return teTimeoutLock;
    return teGenerico;
}

// The folder's own messages are already the user's words; the engine's own about a file are told
// in them.
TCausaConnessione TDialettoSQLite::CausaConnessioneRifiutata(const QString& Errore) const {
    const auto Contiene = [&Errore](const char* Testo) {
        return Errore.contains(QLatin1String(Testo), Qt::CaseInsensitive);
    };
    if (Contiene("file is not a database") || Contiene("malformed"))
        return {QStringLiteral("Il file del database è illeggibile: non è un database o è danneggiato."), false};
    if (Contiene("unable to open database file"))
        return {QStringLiteral("Il file del database non può essere aperto."), false};
    if (Contiene("readonly database"))
        return {QStringLiteral("Il file del database è in sola lettura."), false};
    if (Contiene("disk I/O error"))
        return {QStringLiteral("Errore di lettura o scrittura del file del database."), false};
    return {Errore, false};
}

QString TDialettoSQLite::UtenteLoginPredefinito() const {
    return {};
}

bool TDialettoSQLite::DatabaseDanneggiato(const QString& CodiceErrore) const {
    const int Codice = CodiceErrore.toInt() & 0xff;
    return Codice == SQLITE_CORRUPT || Codice == SQLITE_NOTADB;
}

TCausaRifiuto TDialettoSQLite::CausaRifiuto(const QString& CodiceErrore) const {
    // The statements the engine runs itself give the extended code; those through Qt's driver
    // the primary one, which tells a constraint but not which.
    switch (CodiceErrore.toInt()) {
    case SQLITE_CONSTRAINT_UNIQUE:
    case SQLITE_CONSTRAINT_PRIMARYKEY:
    case SQLITE_CONSTRAINT_ROWID:
        return crChiaveDuplicata;
    case SQLITE_CONSTRAINT_NOTNULL:
        return crValoreMancante;
    case SQLITE_CONSTRAINT_CHECK:
    case SQLITE_TOOBIG:
        // The tables' checks are this dialect's own: a text's length, a decimal's range.
        return crFuoriIntervallo;
    default:
        break;
    }
    switch (CodiceErrore.toInt() & 0xff) {
    case SQLITE_CONSTRAINT:
        return crVincolo;
    case SQLITE_FULL:
        return crDiscoPieno;
    case SQLITE_IOERR:
        return crErroreDisco;
    case SQLITE_READONLY:
        return crSolaLettura;
    case SQLITE_PERM:
        return crPermesso;
    default:
        return crSconosciuta;
    }
}

namespace {

// Beside a database file, what the file was when a connection of this program last closed it
// sound: "<name>.db-chiuso".
QString FileChiusura(const QString& File) {
    return File + QStringLiteral("-chiuso");
}

// Which file it is (device and inode), whatever is written into it: a copy put in its place is
// another. Empty when the file cannot be read; St receives what the file system keeps of it.
QByteArray FileFisico(const QString& File, struct stat& St) {
    if (::stat(QFile::encodeName(File).constData(), &St) != 0)
        return {};
    return QByteArray::number(quint64(St.st_dev)) + ' ' + QByteArray::number(quint64(St.st_ino));
}
QByteArray FileFisico(const QString& File) {
    struct stat d {};
    return FileFisico(File, d);
}

// The file's identity as the file system keeps it: any write, a copy put in its place or a change
// of its log changes it. Empty when the file cannot be read.
QByteArray IdentitaFile(const QString& File) {
    struct stat d {};
    const QByteArray Fisico = FileFisico(File, d);
    if (Fisico.isEmpty())
        return {};
    // An empty log is the same as none: opening the database makes one.
    struct stat w {};
    const qint64 Log = ::stat(QFile::encodeName(File + QStringLiteral("-wal")).constData(), &w) == 0 ? w.st_size : 0;
    return Fisico + ' ' + QByteArray::number(qint64(d.st_size)) + ' ' + QByteArray::number(qint64(d.st_mtim.tv_sec)) + '.' +
           QByteArray::number(qint64(d.st_mtim.tv_nsec)) + ' ' + QByteArray::number(qint64(d.st_ctim.tv_sec)) +
           '.' + QByteArray::number(qint64(d.st_ctim.tv_nsec)) + ' ' + QByteArray::number(Log);
}

// Beside a database file found damaged, which file that was (device and inode): "<name>.db-danneggiato".
// While that file is under the database's name no close records it as sound and no record of it
// is trusted, whichever connection or process found the damage and whichever closes it last: its
// next opening checks it, and only a check that finds it sound takes the mark away.
QString FileDanno(const QString& File) {
    return File + QStringLiteral("-danneggiato");
}

// Whether the file under the database's name is the one found damaged. The mark of a file no longer
// there (a restored one, or another put in its place) goes.
bool TrovatoDanneggiato(const QString& File) {
    QFile f(FileDanno(File));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray Segnato = f.read(128);
    f.close();
    if (!Segnato.isEmpty() && Segnato == FileFisico(File))
        return true;
    QFile::remove(FileDanno(File));
    return false;
}

// Whether the record was written after the database's last change: the file system's clock moves
// in steps of some milliseconds, and a change made in the same step as the record would leave the
// database's times as recorded.
bool RegistrataDopo(const QString& File, const QString& Registro) {
    struct stat d {}, r {};
    if (::stat(QFile::encodeName(File).constData(), &d) != 0 ||
        ::stat(QFile::encodeName(Registro).constData(), &r) != 0)
        return false;
    return std::tie(d.st_ctim.tv_sec, d.st_ctim.tv_nsec) < std::tie(r.st_mtim.tv_sec, r.st_mtim.tv_nsec);
}

// The database is as a connection of this program left it at its last sound close. The record is
// used once: a program stopped before its own close leaves none, and its database is read again.
bool LasciatoIntatto(const QString& File) {
    const QString Registro = FileChiusura(File);
    QFile f(Registro);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray Registrata = f.read(512);
    f.close();
    const bool Intatto =
        !TrovatoDanneggiato(File) && RegistrataDopo(File, Registro) && Registrata == IdentitaFile(File);
    return QFile::remove(Registro) && Intatto;
}

} // namespace

// Writes what the file is now. A record that cannot be written, or not in a later step of the
// clock than the database's last change, is left out: the next opening then reads the file whole,
// which is all it costs.
void TDialettoSQLite::DopoChiusura(const QString& Server, const QString& Nome) const {
    const QString File = FileDatabase(Server, Nome);
    const QString Registro = FileChiusura(File);
    const QByteArray Identita = IdentitaFile(File);
    QSaveFile f(Registro);
    if (Identita.isEmpty() || TrovatoDanneggiato(File) || !f.open(QIODevice::WriteOnly) ||
        f.write(Identita) != Identita.size() || !f.commit()) {
        QFile::remove(Registro);
        return;
    }
    const QByteArray Percorso = QFile::encodeName(Registro);
    for (int Passo = 0; Passo < 20 && !RegistrataDopo(File, Registro); ++Passo) {
        ::usleep(1000);
        ::utimensat(AT_FDCWD, Percorso.constData(), nullptr, 0);
    }
    if (!RegistrataDopo(File, Registro) || IdentitaFile(File) != Identita)
        QFile::remove(Registro);
}

// The quick check reads every page of the file once and matches every row with its table, but not
// the indexes with their rows: what a damaged page gives. It stops at the first fault. A file left
// as this program closed it is not read again: what the check looks for comes from outside, a copy
// put in its place or a disk that failed while the program was closed.
void TDialettoSQLite::VerificaDatabase(QSqlDatabase& Db) const {
    if (LasciatoIntatto(Db.databaseName()))
        return;
    QSqlQuery q(Db);
    if (!q.exec(QStringLiteral("pragma quick_check(1)")))
        throw EUniError(q.lastError().text(), teGenerico, q.lastError().nativeErrorCode());
    const QString Esito = q.next() ? q.value(0).toString() : QString();
    if (Esito != QLatin1String("ok"))
        throw EUniError(Esito, teGenerico, QString::number(SQLITE_CORRUPT));
    // Read whole and sound, the file is not the one a mark beside it names: a disk gives a removed
    // file's number to the next file made, and a mark left so would keep every close of this one
    // from being recorded, and every opening reading it whole.
    QFile::remove(FileDanno(Db.databaseName()));
}

// Queries only; and the last connection to close does not fold the write-ahead log into the file.
// The file is marked as found damaged, and a record of a sound close goes.
void TDialettoSQLite::ProteggiDatabase(QSqlDatabase& Db) const {
    if (sqlite3* h = Handle(Db))
        sqlite3_db_config(h, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    Esegui(Db, QStringLiteral("pragma query_only=1"));
    const QString File = Db.databaseName();
    if (const QByteArray Fisico = FileFisico(File); !Fisico.isEmpty()) {
        QSaveFile Segno(FileDanno(File));
        if (Segno.open(QIODevice::WriteOnly) && Segno.write(Fisico) == Fisico.size())
            Segno.commit();
        QFile::remove(FileChiusura(File));
    }
}

QString TDialettoSQLite::PosizioneDatabase(const QString& Server, const QString& Nome) const {
    return QStringLiteral("File: ") + FileDatabase(Server, Nome);
}

QString TDialettoSQLite::PosizioneStoreLocks(const QString& Server) const {
    return PosizioneDatabase(Server, DatabaseStoreLocks);
}

bool TDialettoSQLite::EsisteDatabase(const QString& Server, QSqlDatabase&, const QString& Nome) const {
    return QFileInfo::exists(FileDatabase(Server, Nome));
}

namespace {

// The file Nome complete: the program's version of an empty database, and the write-ahead log.
void PreparaFileDatabase(const QString& Nome) {
    TDialettoSQLite::CreaFile(Nome);
    sqlite3* h = nullptr;
    int Codice = sqlite3_open_v2(QFile::encodeName(Nome).constData(), &h,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (Codice == SQLITE_OK)
        Codice = sqlite3_exec(h, "pragma user_version=1", nullptr, nullptr, nullptr);
    QString Errore, CodiceErrore;
    if (Codice != SQLITE_OK) {
        Errore = QString::fromUtf8(h ? sqlite3_errmsg(h) : sqlite3_errstr(Codice));
        CodiceErrore = QString::number(h ? sqlite3_extended_errcode(h) : Codice);
    } else {
        try {
            TDialettoSQLite::AttivaLog(h);
        } catch (const EUniError& e) {
            Errore = e.Messaggio();
            CodiceErrore = e.CodiceErrore();
        }
    }
    if (sqlite3_close(h) != SQLITE_OK && Errore.isEmpty())
        Errore = QString::fromUtf8(sqlite3_errmsg(h));
    if (!Errore.isEmpty())
        throw EUniError(Errore, teGenerico, CodiceErrore);
}

// Gives the file Da the name A only while no file has that name, in one step of the file system,
// so that a file another process put there meanwhile is never replaced: Da then stays as it is.
// Throws EUniError on any other failure.
void MettiAlPostoSeLibero(const QString& Da, const QString& A) {
    const QByteArray da = QFile::encodeName(Da), a = QFile::encodeName(A);
    if (::renameat2(AT_FDCWD, da.constData(), AT_FDCWD, a.constData(), RENAME_NOREPLACE) == 0)
        return;
    // A file system that cannot rename so (a network one) still makes a second name only where
    // none is; the private one then goes.
    if (errno == EINVAL && ::link(da.constData(), a.constData()) == 0) {
        ::unlink(da.constData());
        return;
    }
    if (errno != EEXIST)
        throw EUniError(DescrizioneErroreSistema(errno));
}

} // namespace

// Switched on last, the log stays empty, so that the file holds everything once closed.
void TDialettoSQLite::AttivaLog(sqlite3* Handle) {
    QString Modo;
    if (sqlite3_exec(
            Handle, "pragma journal_mode=wal",
            [](void* m, int, char** v, char**) {
                *static_cast<QString*>(m) = QString::fromUtf8(v[0]);
                return 0;
            },
            &Modo, nullptr) != SQLITE_OK)
        throw EUniError(QString::fromUtf8(sqlite3_errmsg(Handle)), teGenerico,
                        QString::number(sqlite3_extended_errcode(Handle)));
    // The engine keeps its old journal where the folder cannot hold the log's shared index.
    if (Modo.compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0)
        throw EUniError(QStringLiteral("la cartella non consente il registro write-ahead (modo \"") + Modo +
                        QStringLiteral("\")"));
}

// Built whole under a name of this process's own in the same folder and put in place only while
// the name is free: no process ever opens a database half made, and a database that another
// process made meanwhile is used as made, never removed. A failure leaves nothing of this
// process's behind.
void TDialettoSQLite::CreaDatabase(const QString& Server, QSqlDatabase&, const QString& Nome) const {
    const QString File = FileDatabase(Server, Nome);
    const QString Privato =
        File + QStringLiteral(".nuovo-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    try {
        PreparaFileDatabase(Privato);
        MettiAlPostoSeLibero(Privato, File);
    } catch (const EUniError& e) {
        RimuoviFileDatabase(Privato);
        throw EUniError(QStringLiteral("Impossibile creare il database ") + Nome + QStringLiteral(": ") +
                            e.Messaggio(),
                        teGenerico, e.CodiceErrore());
    }
    // Where the name was taken the file is still under the private name; where it was put in
    // place nothing is left there.
    RimuoviFileDatabase(Privato);
}

void TDialettoSQLite::EliminaDatabase(const QString& Server, QSqlDatabase&, const QString& Nome) const {
    const QString File = FileDatabase(Server, Nome);
    if (!QFileInfo::exists(File))
        throw EUniError(QStringLiteral("Database inesistente: ") + Nome);
    if (!QFile::remove(File))
        throw EUniError(QStringLiteral("Impossibile eliminare il database ") + Nome);
    RimuoviFileDatabase(File);
}

// The file of a database, the journals the engine keeps beside it and the record of its last close.
void TDialettoSQLite::RimuoviFileDatabase(const QString& File) {
    for (const char* s : {"", "-wal", "-shm", "-journal", "-chiuso", "-danneggiato"})
        QFile::remove(File + QLatin1String(s));
}

QStringList TDialettoSQLite::ListaDatabase(const QString& Server, QSqlDatabase&) const {
    QStringList r;
    const auto Files = QDir(AnalizzaNomeServer(Server).Host)
                           .entryInfoList({QStringLiteral("*.db")}, QDir::Files, QDir::Name);
    for (const QFileInfo& f : Files)
        r << f.completeBaseName();
    return r;
}

int TDialettoSQLite::IdSessione(QSqlDatabase&) const {
    return int(QCoreApplication::applicationPid());
}

QString TDialettoSQLite::VersioneClient() const {
    return QString::fromLatin1(sqlite3_libversion());
}

namespace {

// "999999.5" for decimal(6,0): the smallest value PostgreSQL's numeric(p,s) refuses, once
// rounded to its scale.
QString LimiteDecimale(int Cifre, int Decimali) {
    const int Interi = qMax(0, Cifre - Decimali);
    return (Interi == 0 ? QStringLiteral("0") : QString(Interi, u'9')) + u'.' + QString(Decimali, u'9') +
           u'5';
}

} // namespace

// Each column's type with what makes SQLite keep and compare its values as PostgreSQL does: text
// with the program's collation and, with a length, a check of it; dates with theirs; decimals
// with a check of their range that also refuses what is not a number (the rounding to the scale
// is done by the statements that write them, see AdattaScrittura).
QString TDialettoSQLite::AdattaTipi(QSqlDatabase&, const QString& Testo) const {
    static const QRegularExpression Colonna(
        QStringLiteral(R"(("(?:[^"]|"")+"|\b\w+)\s+(?:n?(?:var)?char\s*\(\s*(\d+)\s*\)|(n?text|memo)\b|)"
                       R"((date)\b|(?:decimal|numeric)\s*\(\s*(\d+)\s*(?:,\s*(\d+)\s*)?\)))"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression Collazione(QStringLiteral("\\s+collate\\b"),
                                               QRegularExpression::CaseInsensitiveOption);
    QString r;
    qsizetype Ultimo = 0;
    for (auto it = Colonna.globalMatch(Testo); it.hasNext();) {
        const auto m = it.next();
        const QString Nome = m.captured(1);
        r += Testo.mid(Ultimo, m.capturedEnd() - Ultimo);
        Ultimo = m.capturedEnd();
        // "cast(x as varchar(10))" names no column.
        if (Nome.compare(QLatin1String("as"), Qt::CaseInsensitive) == 0)
            continue;
        const bool ConCollazione = Collazione
                                       .match(Testo, m.capturedEnd(), QRegularExpression::NormalMatch,
                                              QRegularExpression::AnchorAtOffsetMatchOption)
                                       .hasMatch();
        if (m.capturedLength(5) > 0) {
            const int Cifre = m.captured(5).toInt(), Decimali = m.captured(6).toInt();
            // SQLite orders any text after every number: the range refuses a text too.
            r += QStringLiteral(" check (%1 > -%2 and %1 < %2)").arg(Nome, LimiteDecimale(Cifre, Decimali));
            continue;
        }
        const bool Data = m.capturedLength(4) > 0;
        if (!ConCollazione)
            r += QStringLiteral(" collate ") + QLatin1String(Data ? CollazioneData : CollazioneTesto);
        if (m.capturedLength(2) > 0)
            r += QStringLiteral(" check (length(%1) <= %2)").arg(Nome, m.captured(2));
    }
    return r + Testo.mid(Ultimo);
}

// A date kept as text; also an expression of a date (min, max), which has no declared type.
QVariant TDialettoSQLite::ValoreLetto(const QVariant& Grezzo, const TDefCampo& Def) const {
    if (Def.Tipo == tdSconosciuto && Grezzo.typeId() == QMetaType::QString) {
        const QString& t = *static_cast<const QString*>(Grezzo.constData());
        static const QRegularExpression Data(QStringLiteral("^\\d{4}([-/])\\d{2}\\1\\d{2}$"));
        if (t.size() == 10 && Data.match(t).hasMatch()) {
            const QVariant d = TDialettoDB::ValoreLetto(Grezzo, {Def.Nome, tdData});
            if (d.toDate().isValid())
                return d;
        }
    }
    return TDialettoDB::ValoreLetto(Grezzo, Def);
}

// SQLite checks whether another connection changed a table only when a statement runs, and then
// prepares it again with the new columns, which Qt's driver does not expect. A small statement
// run first makes the connection read the new shape before the real one is prepared.
void TDialettoSQLite::PrimaDiLeggere(QSqlDatabase& Db) const {
    QSqlQuery q(Db);
    q.exec(QStringLiteral("select 1 from sqlite_master limit 1"));
}

QList<TDefCampo> TDialettoSQLite::DescriviColonne(QSqlDatabase&, QSqlQuery& Q) const {
    QList<TDefCampo> r;
    const QSqlRecord Rec = Q.record();
    sqlite3_stmt* Stmt = nullptr;
    const QVariant h = Q.result()->handle();
    if (h.isValid() && qstrcmp(h.typeName(), "sqlite3_stmt*") == 0)
        Stmt = *static_cast<sqlite3_stmt* const*>(h.data());
    for (int i = 0; i < Rec.count(); ++i) {
        const char* Tipo = Stmt ? sqlite3_column_decltype(Stmt, i) : nullptr;
        r << DefinizioneDaTipo(Rec.fieldName(i), Tipo ? QString::fromUtf8(Tipo) : QString(), &TipoDecimale);
    }
    return r;
}

void TDialettoSQLite::CompletaLetture() {
    while (!FLetture.empty())
        FLetture.back()->LeggiResto();
}

void TDialettoSQLite::DimenticaIstruzioni() {
    // The reads still open keep their rows: the connection is about to close under them.
    while (!FLetture.empty()) {
        TLettura* l = FLetture.back();
        try {
            l->LeggiResto();
        } catch (const EUniError&) {
            l->Interrompi();
        }
    }
    for (const TIstruzione& i : std::as_const(FIstruzioni))
        sqlite3_finalize(i.Stmt);
    FIstruzioni.clear();
    FOrdine.clear();
    FHandle = nullptr;
}

TDialettoSQLite::TIstruzione TDialettoSQLite::PrendiIstruzione(const QString& Testo) {
    FOrdine.removeOne(Testo);
    return FIstruzioni.take(Testo);
}

void TDialettoSQLite::RestituisciIstruzione(const QString& Testo, TIstruzione Istruzione) {
    // Another read of the same text, prepared while this one was open, may hold its place.
    if (FIstruzioni.contains(Testo))
        sqlite3_finalize(Istruzione.Stmt);
    else
        Tieni(Testo, std::move(Istruzione));
}

void TDialettoSQLite::Tieni(const QString& Testo, TIstruzione Istruzione) {
    if (FOrdine.size() >= IstruzioniTenute) {
        const QString Vecchia = FOrdine.takeFirst();
        sqlite3_finalize(FIstruzioni.take(Vecchia).Stmt);
    }
    FOrdine.push_back(Testo);
    FIstruzioni.insert(Testo, std::move(Istruzione));
}

TDialettoSQLite::TIstruzione& TDialettoSQLite::Istruzione(QSqlDatabase& Db, sqlite3* Handle, const QString& Testo,
                                                        bool Lettura) {
    if (Handle != FHandle) {
        DimenticaIstruzioni();
        FHandle = Handle;
    }
    auto it = FIstruzioni.find(Testo);
    if (it != FIstruzioni.end())
        return *it;
    // A write is prepared as the engine must run it: its values at their columns' scale.
    const QString Preparato = Lettura ? Testo : AdattaScrittura(Db, Testo);
    sqlite3_stmt* Stmt = nullptr;
    const int Esito = sqlite3_prepare16_v3(Handle, Preparato.utf16(), int(Preparato.size() * sizeof(QChar)),
                                           SQLITE_PREPARE_PERSISTENT, &Stmt, nullptr);
    if (Esito != SQLITE_OK) {
        sqlite3_finalize(Stmt);
        throw ErroreSQLite(Handle, Esito);
    }
    Tieni(Testo, TIstruzione{Stmt, -1, {}});
    return FIstruzioni[Testo];
}

// The columns as Qt's driver names them and as their declared types make them: described again
// only after SQLite prepared the statement anew (another connection changed a table).
void TDialettoSQLite::DescriviColonne(TIstruzione& Istruzione) const {
    sqlite3_stmt* s = Istruzione.Stmt;
    const int Preparazioni = sqlite3_stmt_status(s, SQLITE_STMTSTATUS_REPREPARE, 0);
    if (Preparazioni == Istruzione.Preparazioni)
        return;
    Istruzione.Colonne.clear();
    for (int i = 0; i < sqlite3_column_count(s); ++i) {
        const QString Nome = QString::fromUtf16(static_cast<const char16_t*>(sqlite3_column_name16(s, i)));
        const char* Tipo = sqlite3_column_decltype(s, i);
        Istruzione.Colonne << DefinizioneDaTipo(QString(Nome).remove(u'"'),
                                                Tipo ? QString::fromUtf8(Tipo) : QString(), &TipoDecimale);
    }
    Istruzione.Preparazioni = Preparazioni;
}

bool TDialettoSQLite::EseguiDiretto(QSqlDatabase& Db, const TTestoSQL& Testo, bool Lettura, TSavepoint,
                                    bool ConId, TEsitoDiretto& Esito) {
    sqlite3* h = Handle(Db);
    if (!h)
        return false;
    // Rows must not change under a read still being stepped.
    if (!Lettura)
        CompletaLetture();
    TIstruzione& i = Istruzione(Db, h, Testo.Testo, Lettura);
    sqlite3_stmt* s = i.Stmt;
    // Made before the bindings' clearing below, so that it outlives them.
    TTestiLegati Testi;
    RiservaTesti(Testi, Testo.Parametri);
    // Left ready for the next run however this one ends: no read lock held, no value bound. A
    // read left open takes the statement with it.
    struct TRiordino {
        sqlite3_stmt* s;
        ~TRiordino() {
            if (!s)
                return;
            sqlite3_reset(s);
            sqlite3_clear_bindings(s);
        }
    } Riordino{s};
    if (sqlite3_bind_parameter_count(s) != Testo.Parametri.size())
        return false;
    for (int k = 0; k < Testo.Parametri.size(); ++k)
        if (!Lega(s, k + 1, ValoreParametro(Testo.Parametri[k]), Testi))
            return false;
    int Codice = sqlite3_step(s);
    if (Lettura) {
        DescriviColonne(i);
        TUniConnection::TRisultato& r = Esito.Letto;
        r.Colonne = i.Colonne;
        // The read keeps its own copy of the values: texts are bound in place, and a read left
        // open outlives the caller's; it takes the copies of the short ones along.
        auto Letti = std::make_shared<TLettura>(*this, h, Testo, r.Colonne);
        Letti->Inizia(s, Codice);
        if (!Letti->Completo()) {
            Riordino.s = nullptr;
            Letti->TieniTesti(std::move(Testi));
        }
        r.Sorgente = std::move(Letti);
        return true;
    }
    while (Codice == SQLITE_ROW)
        Codice = sqlite3_step(s);
    if (Codice != SQLITE_DONE)
        throw ErroreSQLite(h, Codice);
    Esito.Righe = sqlite3_changes(h);
    // As Qt's driver gives it: no id when no row was ever inserted.
    if (const qlonglong Id = sqlite3_last_insert_rowid(h); ConId && Id != 0)
        Esito.IdInserito = Id;
    return true;
}

namespace {

// ---------------------------------------------------------------------------------------------
// Decimals at their column's scale. SQLite keeps any number as it comes, where PostgreSQL's
// numeric(p,s) rounds it to s decimals: every value an insert or an update writes to a decimal
// column goes through the program's rounding ("zov_scala(value, s)") in the statement itself.

// A name as the statement writes it: quoted, or a plain word ("#name" is always quoted).
const QString NomeSQL = QStringLiteral(R"(("(?:[^"]|"")+"|[\w#$]+))");

QString SenzaVirgolette(const QString& Nome) {
    const QString n = Nome.trimmed();
    if (!n.startsWith(u'"'))
        return n;
    return n.mid(1, n.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
}

// The scale of each column of a table, in order; -1 for a column that is not a decimal.
// What ScaleColonne gives for a column that is not a decimal: a date, or any other type.
constexpr int ColonnaData = -2, AltraColonna = -1;

QList<QPair<QString, int>> ScaleColonne(QSqlDatabase& Db, const QString& Tabella) {
    static const QRegularExpression Decimale(
        QStringLiteral(R"(^(?:decimal|numeric)\s*\(\s*\d+\s*(?:,\s*(\d+)\s*)?\))"),
        QRegularExpression::CaseInsensitiveOption);
    QList<QPair<QString, int>> r;
    QSqlQuery q(Db);
    q.prepare(QStringLiteral("select name, type from pragma_table_info(?)"));
    q.addBindValue(Tabella);
    if (!q.exec())
        return r;
    while (q.next()) {
        const QString Tipo = q.value(1).toString().trimmed();
        const auto m = Decimale.match(Tipo);
        r << qMakePair(q.value(0).toString(), m.hasMatch() ? m.captured(1).toInt()
                                              : Tipo.compare(QLatin1String("date"), Qt::CaseInsensitive) == 0
                                                  ? ColonnaData
                                                  : AltraColonna);
    }
    return r;
}

int ScalaDi(const QList<QPair<QString, int>>& Colonne, const QString& Nome) {
    for (const auto& [Colonna, Scala] : Colonne)
        if (Colonna.compare(Nome, Qt::CaseInsensitive) == 0)
            return Scala;
    return -1;
}

// A value as its column keeps it: a decimal at its scale, a date in ISO form however it was written.
QString Arrotondato(const QString& Espressione, int Scala) {
    if (Scala == ColonnaData)
        return QLatin1String(TDialettoSQLite::FunzioneDataIso) + u'(' + Espressione.trimmed() + u')';
    if (Scala < 0)
        return Espressione;
    return QLatin1String(TDialettoSQLite::FunzioneScala) + u'(' + Espressione.trimmed() +
           QStringLiteral(", ") + QString::number(Scala) + u')';
}

// Reads a statement's text from a position, outside quotes and parentheses.
class TScansione {
public:
    TScansione(const QString& Testo, qsizetype Da) : t(Testo), i(Da) {}

    qsizetype Posizione() const { return i; }
    void Spazi() {
        while (i < t.size() && t[i].isSpace())
            ++i;
    }
    bool Parola(QLatin1String p) {
        Spazi();
        if (t.mid(i, p.size()).compare(p, Qt::CaseInsensitive) != 0)
            return false;
        const qsizetype Fine = i + p.size();
        if (Fine < t.size() && DiNome(t[Fine]))
            return false;
        i = Fine;
        return true;
    }
    bool Carattere(QChar c) {
        Spazi();
        if (i >= t.size() || t[i] != c)
            return false;
        ++i;
        return true;
    }
    // The pieces up to the end (or to the first of Fini, a word outside parentheses), split at
    // the commas outside parentheses; at a ")" outside them it stops in front of it. False for
    // text that does not close its quotes or parentheses.
    bool Elementi(QStringList& Pezzi, const QStringList& Fini = {}) {
        qsizetype Inizio = i;
        int Livello = 0;
        for (; i < t.size(); ++i) {
            const QChar c = t[i];
            if (c == u'"' || c == u'\'') {
                const qsizetype j = t.indexOf(c, i + 1);
                if (j < 0)
                    return false;
                i = j;
            } else if (c == u'(') {
                ++Livello;
            } else if (c == u')') {
                if (Livello == 0)
                    break;
                --Livello;
            } else if (c == u',' && Livello == 0) {
                Pezzi << t.mid(Inizio, i - Inizio);
                Inizio = i + 1;
            } else if (Livello == 0 && c.isLetter() && (i == 0 || !DiNome(t[i - 1])) && InizioDi(Fini)) {
                break;
            }
        }
        if (Livello != 0)
            return false;
        Pezzi << t.mid(Inizio, i - Inizio);
        return true;
    }

private:
    static bool DiNome(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#'; }
    bool InizioDi(const QStringList& Parole) const {
        for (const QString& p : Parole) {
            const qsizetype Fine = i + p.size();
            if (t.mid(i, p.size()).compare(p, Qt::CaseInsensitive) == 0 &&
                (Fine >= t.size() || !DiNome(t[Fine])))
                return true;
        }
        return false;
    }

    const QString& t;
    qsizetype i;
};

// "insert into t [(columns)] values (...), (...)" or "insert into t [(columns)] select ...".
QString ArrotondaInsert(QSqlDatabase& Db, const QString& Testo, const QRegularExpressionMatch& m) {
    const QList<QPair<QString, int>> Colonne = ScaleColonne(Db, SenzaVirgolette(m.captured(1)));
    TScansione s(Testo, m.capturedEnd());
    QList<int> Scale;
    if (s.Carattere(u'(')) {
        QStringList Nomi;
        if (!s.Elementi(Nomi) || !s.Carattere(u')'))
            return Testo;
        for (const QString& n : Nomi)
            Scale << ScalaDi(Colonne, SenzaVirgolette(n));
    } else {
        for (const auto& c : Colonne)
            Scale << c.second;
    }
    if (std::all_of(Scale.cbegin(), Scale.cend(), [](int x) { return x == AltraColonna; }))
        return Testo;
    s.Spazi();
    QString r = Testo.left(s.Posizione());
    if (s.Parola(QLatin1String("values"))) {
        r += QStringLiteral("values ");
        for (bool Primo = true;; Primo = false) {
            QStringList Valori;
            if (!s.Carattere(u'(') || !s.Elementi(Valori) || !s.Carattere(u')') ||
                Valori.size() != Scale.size())
                return Testo;
            for (int k = 0; k < Valori.size(); ++k)
                Valori[k] = Arrotondato(Valori[k], Scale[k]);
            r += (Primo ? QStringLiteral("(") : QStringLiteral(", (")) + Valori.join(QStringLiteral(", ")) +
                 u')';
            if (!s.Carattere(u','))
                break;
        }
        return r + Testo.mid(s.Posizione());
    }
    // The rows of a query: named in a common table expression, then rounded.
    const QString Query = Testo.mid(s.Posizione());
    static const QRegularExpression Coda(QStringLiteral(R"(\b(?:returning|on\s+conflict)\b)"),
                                         QRegularExpression::CaseInsensitiveOption);
    if (!(s.Parola(QLatin1String("select")) || s.Parola(QLatin1String("with"))) || Query.contains(Coda))
        return Testo;
    QStringList Nomi, Valori;
    for (int k = 0; k < Scale.size(); ++k) {
        Nomi << QStringLiteral("zov_v") + QString::number(k + 1);
        Valori << Arrotondato(Nomi.back(), Scale[k]);
    }
    return r + QStringLiteral("with zov_valori (") + Nomi.join(QStringLiteral(", ")) +
           QStringLiteral(") as (") + Query + QStringLiteral(") select ") +
           Valori.join(QStringLiteral(", ")) + QStringLiteral(" from zov_valori");
}

// "update t set column = expression, ... [where | from | returning ...]".
QString ArrotondaUpdate(QSqlDatabase& Db, const QString& Testo, const QRegularExpressionMatch& m) {
    const QList<QPair<QString, int>> Colonne = ScaleColonne(Db, SenzaVirgolette(m.captured(1)));
    if (std::all_of(Colonne.cbegin(), Colonne.cend(), [](const auto& c) { return c.second == AltraColonna; }))
        return Testo;
    TScansione s(Testo, m.capturedEnd());
    QStringList Assegnazioni;
    if (!s.Elementi(Assegnazioni,
                    {QStringLiteral("where"), QStringLiteral("from"), QStringLiteral("returning"),
                     QStringLiteral("order"), QStringLiteral("limit")}))
        return Testo;
    static const QRegularExpression Assegnazione(QStringLiteral("^\\s*%1\\s*=(.*)$").arg(NomeSQL),
                                                 QRegularExpression::DotMatchesEverythingOption);
    QStringList Nuove;
    for (const QString& a : Assegnazioni) {
        const auto ma = Assegnazione.match(a);
        if (!ma.hasMatch())
            return Testo;
        Nuove << ma.captured(1) + QStringLiteral(" = ") +
                     Arrotondato(ma.captured(2), ScalaDi(Colonne, SenzaVirgolette(ma.captured(1))));
    }
    return Testo.left(m.capturedEnd()) + Nuove.join(QStringLiteral(", ")) + u' ' + Testo.mid(s.Posizione());
}

} // namespace

QString TDialettoSQLite::AdattaScrittura(QSqlDatabase& Db, const QString& Testo) const {
    static const QRegularExpression Insert(
        QStringLiteral(R"(^\s*insert\s+(?:or\s+\w+\s+)?into\s+%1\s*)").arg(NomeSQL),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression Update(
        QStringLiteral(R"(^\s*update\s+(?:or\s+\w+\s+)?%1\s+set\s+)").arg(NomeSQL),
        QRegularExpression::CaseInsensitiveOption);
    if (const auto m = Insert.match(Testo); m.hasMatch())
        return ArrotondaInsert(Db, Testo, m);
    if (const auto m = Update.match(Testo); m.hasMatch())
        return ArrotondaUpdate(Db, Testo, m);
    return Testo;
}

bool TDialettoSQLite::EsisteTabella(QSqlDatabase& Db, const QString& Nome) const {
    QSqlQuery q(Db);
    q.prepare(QStringLiteral("select 1 from sqlite_master where type in ('table','view') and name = ? "
                             "collate nocase union all select 1 from sqlite_temp_master where type = "
                             "'table' and name = ? collate nocase"));
    q.addBindValue(Nome);
    q.addBindValue(Nome);
    if (!q.exec())
        throw EUniError(q.lastError().text(), teGenerico, q.lastError().nativeErrorCode());
    return q.next();
}

namespace {

// The file's data version: it changes with every commit of another connection, and a look at it
// reads only the write-ahead log's index, not the list. Each save looks at it, so the statement is
// prepared once; it is reset at once after each look, as a statement left open would hold the
// store's snapshot of the moment and keep its log from being emptied.
class TVersioneFile final : public TVersioneStore {
public:
    explicit TVersioneFile(sqlite3_stmt* Istruzione) : FIstruzione(Istruzione) {}
    ~TVersioneFile() override { sqlite3_finalize(FIstruzione); }
    TVersioneFile(const TVersioneFile&) = delete;
    TVersioneFile& operator=(const TVersioneFile&) = delete;

    std::optional<qint64> Leggi() override {
        std::optional<qint64> versione;
        if (sqlite3_step(FIstruzione) == SQLITE_ROW)
            versione = sqlite3_column_int64(FIstruzione, 0);
        sqlite3_reset(FIstruzione);
        return versione;
    }

private:
    sqlite3_stmt* FIstruzione;
};

} // namespace

std::unique_ptr<TVersioneStore> TDialettoSQLite::VersioneStoreLocks(QSqlDatabase& Db) const {
    sqlite3* h = Handle(Db);
    sqlite3_stmt* s = nullptr;
    if (!h || sqlite3_prepare_v3(h, "pragma data_version", -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) !=
                  SQLITE_OK) {
        sqlite3_finalize(s);
        return nullptr;
    }
    return std::make_unique<TVersioneFile>(s);
}

void TDialettoSQLite::PreparaConnessioneLocks(QSqlDatabase& Db) const {
    // The first read of the store waits, within a bound, while another process holds the whole
    // file for a moment (a store of an earlier version being switched to the write-ahead log,
    // the log's recovery after a crash): several programs starting at once all get in.
    ImpostaTimeoutLock(Db, AttesaAperturaLocksMs);
    // A store the engine could open only for reading would refuse every lock later on.
    sqlite3* h = Handle(Db);
    if (h && sqlite3_db_readonly(h, "main") == 1)
        RifiutaSolaLettura(QStringLiteral("Archivio in sola lettura: "), Db.databaseName());
    // Each lock taken or given back is a commit of the store: waiting for the disk at each one
    // (an fsync) costs more than the work it guards. The write-ahead log keeps the store whole
    // without it, and a process that dies keeps what it committed; only a crash of the machine
    // may take back the last changes, and that ends every process holding a lock here (one
    // machine per server folder), whose entries the next start removes. The pragma reads the
    // store's schema: that is the first read.
    Esegui(Db, QStringLiteral("pragma synchronous=normal"));
    // From here on nothing waits: the lock manager tries its semaphore again by itself.
    ImpostaTimeoutLock(Db, 0);
}

bool TDialettoSQLite::ProvaSemaforoLocks(QSqlDatabase& Db, const QString&) const {
    // A write transaction: with no busy time-out a second holder is refused at once, and the
    // file lock behind it goes with the holder's process. Any other refusal (a store that cannot
    // be opened or written) is no holder to wait for.
    QSqlQuery q(Db);
    if (q.exec(QStringLiteral("BEGIN IMMEDIATE")))
        return true;
    const int Codice = q.lastError().nativeErrorCode().toInt() & 0xff;
    if (Codice == SQLITE_BUSY || Codice == SQLITE_LOCKED)
        return false;
    throw EUniError(q.lastError().text(), teGenerico, q.lastError().nativeErrorCode());
}

// The folder's databases are shared through the memory of one machine (the write-ahead log's
// index): the server's life is that machine's, and every process holding a lock ends with it.
QString TDialettoSQLite::AvvioServerLocks(QSqlDatabase&) const {
    return AvvioSistema();
}

std::unique_ptr<TDialettoDB> CreaDialettoSQLite() {
    return std::make_unique<TDialettoSQLite>();
}
