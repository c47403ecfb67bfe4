#pragma once

// The program's exception hierarchy, the exception report with its log, and the small routines
// around exceptions that every unit uses. Public routines catch their own failures, report them
// here under their own name and return a neutral result.

#include <QList>
#include <QString>
#include <QStringList>
#include <exception>
#include <functional>
#include <memory>

// Root of the program's exceptions. ClassName() is the type name written in reports.
class Exception : public std::exception {
public:
    explicit Exception(const QString& Messaggio = {});
    const QString& Message() const { return FMessaggio; }
    void SetMessage(const QString& Messaggio);
    virtual QString ClassName() const { return QStringLiteral("Exception"); }
    const char* what() const noexcept override { return FUtf8.constData(); }

private:
    QString FMessaggio;
    QByteArray FUtf8;
};

#define ZOV_CLASSE_ECCEZIONE(Nome, Base)                                                                     \
    class Nome : public Base {                                                                               \
    public:                                                                                                  \
        using Base::Base;                                                                                    \
        QString ClassName() const override { return QStringLiteral(#Nome); }                                 \
    }

// Cancels an operation silently: never reported.
ZOV_CLASSE_ECCEZIONE(EAbort, Exception);
// A file could not be created.
ZOV_CLASSE_ECCEZIONE(EFCreateError, Exception);
// A value could not be converted.
ZOV_CLASSE_ECCEZIONE(EConvertError, Exception);
// Errors of the data-access layer. The report prints NumeroErrore() as the error code; the
// database layer derives its own errors from this class and gives the server's error number.
class EDatabaseError : public Exception {
public:
    using Exception::Exception;
    QString ClassName() const override { return QStringLiteral("EDatabaseError"); }
    virtual qint32 NumeroErrore() const { return 0; }
    // What could not be done and why, in the user's words, when the database layer can tell (a
    // write the engine refused); empty otherwise. The report then shows these lines first and the
    // engine's own words only under them.
    virtual QStringList RigheCausa() const { return {}; }
    // The cause was said to the user when it was found (a damaged database, into which nothing
    // more is written): each later failure it brings goes to the exception log only.
    virtual bool CausaGiaDetta() const { return false; }
};

// A failure whose message already names its cause in the user's words (a folder that cannot be
// written, a damaged file): it is shown as an error message, with Dettagli (the system's or a
// server's own words) under it, and logged as every report is.
class ECausaNota : public Exception {
public:
    ECausaNota(const QStringList& Righe, QString Dettagli = {});
    QString ClassName() const override { return QStringLiteral("ECausaNota"); }
    const QStringList& Righe() const { return FRighe; }
    const QString& Dettagli() const { return FDettagli; }

private:
    QStringList FRighe;
    QString FDettagli;
};

// The operating system's reason for an error number, in Italian words ("permesso negato", "il
// disco è pieno", ...); a code no file operation meets is named by its number, its system words
// left to DettaglioErroreSistema.
QString DescrizioneErroreSistema(int Codice);
// The system's own words for an error number, as the details of a message show them.
QString DettaglioErroreSistema(int Codice);

// An operating-system call failed; ErrorCode is the system's error number.
class EOSError : public Exception {
public:
    EOSError(const QString& Messaggio, quint32 Codice) : Exception(Messaggio), ErrorCode(Codice) {}
    QString ClassName() const override { return QStringLiteral("EOSError"); }
    quint32 ErrorCode = 0;
};

// One error of the legacy table engine.
struct TErroreDBEngine {
    QString Messaggio;
    quint16 ErrorCode = 0;
    quint8 Category = 0;
    quint8 SubCode = 0;
    qint32 NativeError = 0;
};

// An error of the legacy table engine, with its ordered list of engine errors.
class EDBEngineError : public EDatabaseError {
public:
    EDBEngineError(const QString& Messaggio, QList<TErroreDBEngine> Lista)
        : EDatabaseError(Messaggio), Errori(std::move(Lista)) {}
    QString ClassName() const override { return QStringLiteral("EDBEngineError"); }
    QList<TErroreDBEngine> Errori;
};

// Reports the exception being handled under the routine's name (dialog, report, log). Outside an
// exception handler, and for EAbort, it does nothing.
void SegnalaEccezione(const QString& NomeFunzione, const QString& Testo = {});
// While set, a failure it answers true for is written to the exception log only, not shown: the
// program closing with its server out of reach tells that once, at its end. It is asked inside the
// handler, with the reporting routine's name, so that it may look at the exception.
inline std::function<bool(const QString& NomeFunzione)> SegnalazioneTrattenuta;
void SegnalaEccezioneParametri(const QString& NomeFunzione, const QStringList& Righe);

// Builds the report of the exception being handled, shows it in the memo window when asked and
// appends it to PrgConf.NomeFileLogEccezioni as one entry.
void DettaglioEccezione(bool Mostra, const QString& NomeFunzione, const QStringList& Righe,
                        const QStringList& Suggerimenti, qint32 ErrorCode);

// The lines of the report as DettaglioEccezione builds them (without the log's separators).
QStringList RigheDettaglioEccezione(const QString& NomeFunzione, const QStringList& Righe,
                                    const QStringList& Suggerimenti, qint32 ErrorCode);

// The message (and the type name) of the exception being handled; empty outside a handler.
QString GetMessaggioEccezione();
QString GetTipoEccezione();

// Raise an Exception: "Eccezione generata dalla funzione: " + name + CR LF + message.
[[noreturn]] void RaiseEccezione(const QString& Messaggio, const QString& NomeFunzione = {});
[[noreturn]] void RaiseEccezioneRighe(const QStringList& Righe, const QString& NomeFunzione = {});

// Raise an EOSError for the code (0: the calling thread's last error, errno).
[[noreturn]] void RaiseErroreSistema(qint32 Codice, const QString& Messaggio = {},
                                     const QString& NomeFunzione = {});
[[noreturn]] void RaiseErroreSistemaRighe(qint32 Codice, const QStringList& Righe,
                                          const QString& NomeFunzione = {});

// Mode 0: nothing; mode 1: an error message naming the routine; any other mode: an exception.
void SegnalaErrore(quint8 Modo, const QStringList& Righe, const QString& NomeFunzione = {});

// Stops the program from inside an operation (after asking, when Chiedi): sets
// TerminazioneForzata, has the open windows closed as soon as the loops run again (which ends the
// program's loops and leads to the usual shutdown) and unwinds with EAbort. Answering "No" returns
// normally.
void TerminaApplicazione(bool Chiedi, const QString& Domanda = {});

// Appends the engine errors to the list (nothing when the list is missing).
void DumpErroriBDE(QStringList* Lista, const EDBEngineError& Errore);
// The engine's description of an engine error code.
QString GetTestoErroreBDE(quint16 Codice);

// Frees the object (when set) and always clears the variable; a failing destructor is reported
// under "FreeObject" and never escapes.
template <typename T> void FreeObject(T*& Oggetto) noexcept {
    T* o = Oggetto;
    Oggetto = nullptr;
    try {
        delete o;
    } catch (...) {
        SegnalaEccezione(QStringLiteral("FreeObject"));
    }
}
template <typename T> void FreeObject(std::unique_ptr<T>& Oggetto) noexcept {
    T* o = Oggetto.release();
    FreeObject(o);
}
