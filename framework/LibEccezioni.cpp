#include "framework/LibEccezioni.h"

#include "framework/LibGlobals.h"
#include "framework/LibMsgMemoForm.h"
#include "framework/LibTaskDialogForm.h"
#include "framework/LibUtils.h"
#include "platform/Ambiente.h"
#include "platform/Cp1252.h"
#include "platform/Risponditore.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QTimer>
#include <QDir>
#include <QSysInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cxxabi.h>
#include <fcntl.h>
#include <typeinfo>
#include <unistd.h>

Exception::Exception(const QString& Messaggio) {
    SetMessage(Messaggio);
}

void Exception::SetMessage(const QString& Messaggio) {
    FMessaggio = Messaggio;
    FUtf8 = Messaggio.toUtf8();
}

ECausaNota::ECausaNota(const QStringList& Righe, QString Dettagli)
    : Exception(Righe.join(QStringLiteral("\r\n"))), FRighe(Righe), FDettagli(std::move(Dettagli)) {}

QString DescrizioneErroreSistema(int Codice) {
    switch (Codice) {
    case EACCES:
    case EPERM:
        return QStringLiteral("permesso negato");
    case EROFS:
        return QStringLiteral("il disco è in sola lettura");
    case ENOSPC:
        return QStringLiteral("il disco è pieno");
    case EDQUOT:
        return QStringLiteral("la quota del disco è esaurita");
    case ENOENT:
        return QStringLiteral("il percorso non esiste");
    case ENOTDIR:
        return QStringLiteral("una parte del percorso non è una cartella");
    case EEXIST:
        return QStringLiteral("esiste già un file con lo stesso nome");
    case EIO:
        return QStringLiteral("errore di lettura o scrittura del disco");
    case EISDIR:
        return QStringLiteral("è una cartella");
    case ELOOP:
        return QStringLiteral("è un collegamento che rimanda a se stesso o forma un ciclo");
    case ENAMETOOLONG:
        return QStringLiteral("il nome del percorso è troppo lungo");
    case ENXIO:
    case ENODEV:
        return QStringLiteral("il dispositivo non è disponibile");
    case EBUSY:
    case ETXTBSY:
        return QStringLiteral("il file è in uso");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("troppi file aperti");
    case ENOMEM:
        return QStringLiteral("memoria insufficiente");
    case EFBIG:
    case EOVERFLOW:
        return QStringLiteral("il file è troppo grande");
    case ENOTEMPTY:
        return QStringLiteral("la cartella non è vuota");
    case EXDEV:
        return QStringLiteral("origine e destinazione sono su dischi diversi");
    case ESTALE:
        return QStringLiteral("il file sul disco di rete non è più disponibile");
    case ETIMEDOUT:
        return QStringLiteral("il disco non ha risposto in tempo");
    case EAGAIN:
        return QStringLiteral("la risorsa è momentaneamente occupata");
    case EINVAL:
        return QStringLiteral("operazione non valida per questo file");
    case EMLINK:
        return QStringLiteral("troppi collegamenti");
    default:
        // Codes no file operation of the program meets in practice: their number lets them be
        // looked up, the system's words are in the details.
        return QStringLiteral("errore di sistema ") + QString::number(Codice);
    }
}

QString DettaglioErroreSistema(int Codice) {
    return QStringLiteral("Errore di sistema ") + QString::number(Codice) + QStringLiteral(": ") +
           QString::fromLocal8Bit(std::strerror(Codice));
}

namespace {

const QString A_CAPO = QStringLiteral("\r\n");

// Engine error codes that point at file rights or a virus scanner rather than at the program.
constexpr quint16 CodiciSuggerimentoBDE[] = {11013, 11846, 11847, 9218, 11868, 14924};

QStringList SuggerimentiCreazioneFile() {
    return {QStringLiteral("Questo errore si verifica per i seguenti motivi"),
            QStringLiteral("Nome file non valido"),
            QStringLiteral("Attributo del file impostato a sola lettura"),
            QStringLiteral("Verificare i diritti di lettura/scrittura del Server di rete"),
            QStringLiteral("Antivirus che interferisce con gli attributi del file (Provare a disabilitare "
                           "l'antivirus)")};
}

QStringList SuggerimentiBDE() {
    QStringList s = SuggerimentiCreazioneFile();
    s.removeAt(1);
    return s;
}

QString NomeTipoStandard(const std::type_info& Tipo) {
    int stato = 0;
    char* nome = abi::__cxa_demangle(Tipo.name(), nullptr, nullptr, &stato);
    const QString r = QString::fromLatin1(stato == 0 && nome ? nome : Tipo.name());
    std::free(nome);
    return r;
}

// What the report needs of the exception being handled.
struct TEccezioneCorrente {
    bool Presente = false;
    bool Abort = false;
    QString Tipo;
    QString Messaggio;
    qint32 ErrorCode = 0;
    QStringList Suggerimenti;
    // A database error whose cause the database layer tells in the user's words.
    QStringList Causa;
    bool CausaGiaDetta = false;
    const EDBEngineError* ErroreBDE = nullptr;
    const ECausaNota* Nota = nullptr;
    std::exception_ptr Puntatore; // keeps ErroreBDE and Nota alive
};

TEccezioneCorrente EccezioneCorrente() {
    TEccezioneCorrente r;
    r.Puntatore = std::current_exception();
    if (!r.Puntatore)
        return r;
    r.Presente = true;
    try {
        std::rethrow_exception(r.Puntatore);
    } catch (const Exception& e) {
        r.Tipo = e.ClassName();
        r.Messaggio = e.Message();
        r.Abort = dynamic_cast<const EAbort*>(&e) != nullptr;
        if (auto* nota = dynamic_cast<const ECausaNota*>(&e)) {
            r.Nota = nota;
        } else if (auto* os = dynamic_cast<const EOSError*>(&e)) {
            r.ErrorCode = qint32(os->ErrorCode);
        } else if (dynamic_cast<const EFCreateError*>(&e)) {
            r.Suggerimenti = SuggerimentiCreazioneFile();
        } else if (auto* bde = dynamic_cast<const EDBEngineError*>(&e)) {
            r.ErroreBDE = bde;
            for (const TErroreDBEngine& err : bde->Errori) {
                r.ErrorCode = err.ErrorCode;
                if (std::find(std::begin(CodiciSuggerimentoBDE), std::end(CodiciSuggerimentoBDE),
                              err.ErrorCode) != std::end(CodiciSuggerimentoBDE)) {
                    r.Suggerimenti = SuggerimentiBDE();
                    break;
                }
            }
        } else if (auto* db = dynamic_cast<const EDatabaseError*>(&e)) {
            r.ErrorCode = db->NumeroErrore();
            r.Causa = db->RigheCausa();
            r.CausaGiaDetta = db->CausaGiaDetta();
        }
    } catch (const std::exception& e) {
        // A foreign exception: the library's description, cut as the report allows.
        r.Tipo = NomeTipoStandard(typeid(e));
        r.Messaggio = QString::fromLocal8Bit(e.what()).left(255);
    } catch (...) {
        r.Tipo = QStringLiteral("Eccezione sconosciuta");
        r.Messaggio = QStringLiteral("Eccezione sconosciuta");
    }
    r.Messaggio = r.Messaggio.trimmed();
    return r;
}

// The last-resort box when reporting itself fails.
void MessaggioUltimaIstanza(const QString& Testo) {
    try {
        TRichiestaDialogo r;
        r.TaskDialog = false;
        r.Titolo = QStringLiteral("Errore");
        r.Testo = Testo;
        r.Icona = TIconaDialogo::Errore;
        r.PulsanteOk = true;
        Risponditore().Dialogo(r);
    } catch (...) {
    }
}

// One entry in one write() on a file opened for appending: entries of processes sharing the
// configuration folder never interleave.
void AccodaAlLog(const QString& NomeFile, const QStringList& Righe) {
    QString voce = QString(50, QLatin1Char('#')) + A_CAPO + A_CAPO;
    for (const QString& riga : Righe)
        voce += riga + A_CAPO;
    voce += A_CAPO + A_CAPO;
    const QByteArray byte = CodificaCp1252(voce);
    // Made as the settings files beside it: every user of the office appends to it.
    const int fd =
        ::open(QFile::encodeName(NomeFile).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        RaiseErroreSistema(errno, NomeFile, QStringLiteral("DettaglioEccezione"));
    const ssize_t scritti = ::write(fd, byte.constData(), size_t(byte.size()));
    const int erroreScrittura = errno;
    ::close(fd);
    if (scritti != byte.size())
        RaiseErroreSistema(scritti < 0 ? erroreScrittura : ENOSPC, NomeFile,
                           QStringLiteral("DettaglioEccezione"));
}

// The report's expandable detail: type, routine, message, error code, the caller's lines and the
// suggestions, each block apart.
QString TestoDettaglioReport(const TEccezioneCorrente& Ecc, const QString& NomeFunzione, const QStringList& Righe) {
    QStringList esteso{QLatin1String("Tipo eccezione: ") + Ecc.Tipo,
                       QString(),
                       QLatin1String("Eccezione catturata dalla funzione: ") + NomeFunzione,
                       QString(),
                       QLatin1String("Messaggio: ") + Ecc.Messaggio,
                       QString(),
                       QLatin1String("ErrorCode: ") + QString::number(Ecc.ErrorCode),
                       QString(),
                       QLatin1String("Parametro: ") + Righe.join(A_CAPO)};
    if (!Ecc.Suggerimenti.isEmpty())
        esteso << QString() << QLatin1String("Suggerimento: ") + Ecc.Suggerimenti.join(A_CAPO);
    return esteso.join(A_CAPO);
}

QString PercorsoCompleto(const QString& Percorso) {
    if (Percorso.isEmpty())
        return Percorso;
    const bool barra = Percorso.endsWith(QLatin1Char('/'));
    QString r = QDir::cleanPath(QDir::current().absoluteFilePath(Percorso));
    if (barra && !r.endsWith(QLatin1Char('/')))
        r += QLatin1Char('/');
    return r;
}

} // namespace

QString GetMessaggioEccezione() {
    return EccezioneCorrente().Messaggio;
}

QString GetTipoEccezione() {
    return EccezioneCorrente().Tipo;
}

void DumpErroriBDE(QStringList* Lista, const EDBEngineError& Errore) {
    if (!Lista)
        return;
    *Lista << QLatin1String("Numero di errori: ") + QString::number(Errore.Errori.size()) << QString();
    for (const TErroreDBEngine& e : Errore.Errori) {
        *Lista << QString(40, QLatin1Char('*')) << QLatin1String("Messaggio: ") + e.Messaggio
               << QLatin1String("Errore : ") + GetTestoErroreBDE(e.ErrorCode)
               << QLatin1String("Categoria: ") + QString::number(e.Category)
               << QLatin1String("Error code: ") + QString::number(e.ErrorCode)
               << QLatin1String("Sub code: ") + QString::number(e.SubCode)
               << QLatin1String("Native error: ") + QString::number(e.NativeError) << QString();
    }
    *Lista << QString();
}

QString GetTestoErroreBDE(quint16 Codice) {
    // The legacy engine does not exist here: our own reader of its tables raises with its own
    // messages, so there is no engine to ask for the text of a code.
    Q_UNUSED(Codice);
    return QStringLiteral("Eccezione in DbiGetErrorString");
}

QStringList RigheDettaglioEccezione(const QString& NomeFunzione, const QStringList& Righe,
                                    const QStringList& Suggerimenti, qint32 ErrorCode) {
    const TEccezioneCorrente ecc = EccezioneCorrente();
    QStringList r;
    r << QLatin1String("Data: ") + FormatoDataOra(Adesso()) << QString()
      << QLatin1String("Applicazione: ") + PrgConf.AppInfo.Titolo
      << QLatin1String("Nome utente: ") + PrgConf.AppInfo.UserName
      << QLatin1String("Nome macchina: ") + PrgConf.AppInfo.NomeComputer << QString()
      << QLatin1String("Tipo eccezione: ") + ecc.Tipo
      << QLatin1String("Eccezione catturata dalla funzione: ") + NomeFunzione
      << QLatin1String("Messaggio: ") + ecc.Messaggio
      << QLatin1String("ErrorCode: ") + QString::number(ErrorCode) << QString();
    r << Righe;
    if (!Suggerimenti.isEmpty())
        r << QString() << QStringLiteral("Suggerimento:") << Suggerimenti;
    if (ecc.ErroreBDE) {
        try {
            DumpErroriBDE(&r, *ecc.ErroreBDE);
        } catch (...) {
            r << QString() << QStringLiteral(" GetDBEngineError: Failed");
        }
    }
    r << QString() << QStringLiteral("***Informazioni di sistema***") << QString()
      << QLatin1String("Ver. lib. ") + QLatin1String(DataLibreria)
      << QStringLiteral("Ambiente di lavoro ver: ") << QString() << QStringLiteral("Sistema operativo")
      << QLatin1String("Nome prodotto: ") + QSysInfo::prettyProductName() << QStringLiteral("ServicePack: ")
      << (PrgConf.AppInfo.Windows64 ? QStringLiteral("64Bit: Si") : QStringLiteral("64Bit: No")) << QString()
      << QLatin1String("Versione applicazione: ") + PrgConf.AppInfo.Build
      << QLatin1String("Percorso applicazione: ") + QCoreApplication::applicationFilePath().toLower()
      << QLatin1String("Percorso temp: ") + PercorsoCompleto(PrgConf.Dirs.Temp) << QString();
    if (UltimoEvento.Occupato)
        r << QStringLiteral("Parametri HandleEvent")
          << QLatin1String("Msg: ") + QString::number(UltimoEvento.Msg)
          << QLatin1String("wParam: ") + QString::number(UltimoEvento.WParam)
          << QLatin1String("lParam: ") + QString::number(UltimoEvento.LParam) << QString();
    return r;
}

void DettaglioEccezione(bool Mostra, const QString& NomeFunzione, const QStringList& Righe,
                        const QStringList& Suggerimenti, qint32 ErrorCode) {
    QStringList report;
    try {
        report = RigheDettaglioEccezione(NomeFunzione, Righe, Suggerimenti, ErrorCode);
        if (Mostra)
            ViewMsgMemo(report, QStringLiteral("Errore"), false);
    } catch (...) {
        MessaggioUltimaIstanza(QLatin1String("Doppia eccezione in *DettaglioEccezione*: (") + NomeFunzione +
                               QLatin1Char(')'));
        return;
    }
    if (PrgConf.NomeFileLogEccezioni.isEmpty())
        return;
    try {
        AccodaAlLog(PrgConf.NomeFileLogEccezioni, report);
    } catch (...) {
        // The log lives on the disk that usually just failed the program (full, read-only): the
        // user has been told of the failure itself, and a box about its log would only add the
        // program's internals. The report goes to standard error instead, with why.
        const TEccezioneCorrente log = EccezioneCorrente();
        const QString causa = log.ErrorCode ? DescrizioneErroreSistema(log.ErrorCode) : log.Messaggio;
        const QString testo = QStringLiteral("Rapporto non scritto nel registro delle eccezioni ") +
                              PrgConf.NomeFileLogEccezioni + QStringLiteral(": ") + causa + u'\n' +
                              report.join(u'\n') + u'\n';
        std::fputs(testo.toLocal8Bit().constData(), stderr);
    }
}

void SegnalaEccezioneParametri(const QString& NomeFunzione, const QStringList& Righe) {
    TEccezioneCorrente ecc;
    try {
        ecc = EccezioneCorrente();
    } catch (...) {
        return;
    }
    if (!ecc.Presente || ecc.Abort)
        return;
    if (ecc.CausaGiaDetta || (SegnalazioneTrattenuta && SegnalazioneTrattenuta(NomeFunzione))) {
        DettaglioEccezione(false, NomeFunzione, Righe, ecc.Suggerimenti, ecc.ErrorCode);
        return;
    }

    if (ecc.Nota) {
        // The cause is known and said in the user's words: a message, not a report.
        try {
            ViewMessaggioDettagli(ecc.Nota->Righe(), ecc.Nota->Dettagli(), mtError);
        } catch (...) {
        }
        DettaglioEccezione(false, NomeFunzione, Righe + QStringList{ecc.Nota->Dettagli()}, {}, 0);
        return;
    }

    if (!ecc.Causa.isEmpty()) {
        // A refusal the database layer can name: what was refused and why come first, the report
        // (the engine's words, the statement) stays under them and goes whole to the log.
        try {
            ViewMessaggioDettagli(ecc.Causa, TestoDettaglioReport(ecc, NomeFunzione, Righe), mtError);
        } catch (...) {
        }
        DettaglioEccezione(false, NomeFunzione, Righe, ecc.Suggerimenti, ecc.ErrorCode);
        return;
    }

    if (!ModalitaTaskDialog()) {
        // During start-up checks and after the loop: a plain information box, and no log.
        try {
            ViewMessaggio({QLatin1String("Tipo eccezione: ") + ecc.Tipo,
                           QLatin1String("Eccezione catturata dalla funzione: ") + NomeFunzione,
                           QLatin1String("Messaggio: ") + ecc.Messaggio,
                           QLatin1String("Messaggio supp.: ") + Righe.join(A_CAPO),
                           QLatin1String("Suggerimento: ") + ecc.Suggerimenti.join(A_CAPO),
                           QLatin1String("ErrorCode: ") + QString::number(ecc.ErrorCode)},
                          QString(), mtInformation);
        } catch (...) {
        }
        return;
    }

    bool dettaglio = false;
    try {
        TRichiestaDialogo r;
        r.Titolo = PrgConf.AppInfo.Titolo;
        r.Intestazione = IntestazioneTipoMessaggio(mtError);
        r.Testo = ecc.Messaggio;
        r.Icona = TIconaDialogo::Errore;
        r.PulsanteOk = true;
        r.Pulsanti << QStringLiteral("Dettaglio");
        r.Dettagli = TestoDettaglioReport(ecc, NomeFunzione, Righe);
        TTaskDialogForm finestra(r);
        finestra.setObjectName(QStringLiteral("EccezioneForm"));
        dettaglio = Risponditore().EseguiFinestra(finestra) == 100;
    } catch (...) {
        MessaggioUltimaIstanza(QLatin1String("Doppia eccezione: (") + NomeFunzione + QLatin1Char(')'));
    }
    DettaglioEccezione(dettaglio, NomeFunzione, Righe, ecc.Suggerimenti, ecc.ErrorCode);
}

void SegnalaEccezione(const QString& NomeFunzione, const QString& Testo) {
    SegnalaEccezioneParametri(NomeFunzione, QStringList{Testo});
}

void RaiseEccezione(const QString& Messaggio, const QString& NomeFunzione) {
    if (NomeFunzione.isEmpty())
        throw Exception(Messaggio);
    throw Exception(QLatin1String("Eccezione generata dalla funzione: ") + NomeFunzione + A_CAPO + Messaggio);
}

void RaiseEccezioneRighe(const QStringList& Righe, const QString& NomeFunzione) {
    RaiseEccezione(Righe.join(A_CAPO), NomeFunzione);
}

void RaiseErroreSistema(qint32 Codice, const QString& Messaggio, const QString& NomeFunzione) {
    if (Codice == 0)
        Codice = errno;
    QString suffisso;
    if (!NomeFunzione.isEmpty())
        suffisso += QLatin1String(" Eccezione generata dalla funzione: ") + NomeFunzione + A_CAPO;
    if (!Messaggio.isEmpty())
        suffisso += QLatin1Char(' ') + Messaggio + A_CAPO;
    if (Codice == 0)
        throw EOSError(QStringLiteral("A call to an OS function failed"), 0);
    throw EOSError(QLatin1String("System Error.  Code: ") + QString::number(Codice) + QLatin1Char('.') +
                       A_CAPO + QString::fromLocal8Bit(std::strerror(Codice)) + suffisso,
                   quint32(Codice));
}

void RaiseErroreSistemaRighe(qint32 Codice, const QStringList& Righe, const QString& NomeFunzione) {
    RaiseErroreSistema(Codice, Righe.join(A_CAPO), NomeFunzione);
}

void SegnalaErrore(quint8 Modo, const QStringList& Righe, const QString& NomeFunzione) {
    if (Modo == 0)
        return;
    if (Modo == 1) {
        QString testo;
        if (!NomeFunzione.isEmpty())
            testo = QLatin1String("Nome funzione : ") + NomeFunzione + A_CAPO;
        ViewMessaggioStr(testo + Righe.join(A_CAPO), QString(), mtError);
        return;
    }
    RaiseEccezioneRighe(Righe, NomeFunzione);
}

namespace {

// The program runs its own loops (the main window's, each modal window's), which a quit request of
// the application does not end; and ending every loop of the process at once would leave nothing
// running for the shutdown. So the windows close one per turn, innermost first, each turn from
// the loop that shows it: a modal window ends its loop and lets the code that opened it unwind;
// once none is left, closing the main window ends the main loop, and the shutdown runs as after
// any other exit (settings saved, locks released). A flag cleared meanwhile stops the closing.
void ChiudiFinestreDopoTerminazione() {
    if (!TerminazioneForzata)
        return;
    if (QWidget* modale = QApplication::activeModalWidget()) {
        if (auto* dialogo = qobject_cast<QDialog*>(modale))
            dialogo->done(QDialog::Rejected);
        else
            modale->close();
        QTimer::singleShot(0, qApp, ChiudiFinestreDopoTerminazione);
        return;
    }
    QApplication::closeAllWindows();
}

} // namespace

void TerminaApplicazione(bool Chiedi, const QString& Domanda) {
    if (TerminazioneForzata)
        return;
    if (!Chiedi)
        ViewMessaggioStr(QStringLiteral("Applicazione terminata"), QString(), mtInformation);
    else if (ViewQueryMessaggioStr(Domanda, QString(), mtConfirmation, {mbYes, mbNo}, mbYes) == mrNo)
        return;
    TerminazioneForzata = true;
    QTimer::singleShot(0, qApp, ChiudiFinestreDopoTerminazione);
    throw EAbort(QStringLiteral("Operation aborted"));
}
