// A second workstation for the lock tests: a separate process that takes and releases locks, the
// lock manager's semaphore and the semaphore file, and saves a section in its window, when the test
// tells it to. It reads one command per line on standard input and answers each with one line
// "= <result>" on standard output.
//
// Arguments: server user password database user-name computer-name semaphore-file [option...]
// Options, each "name=value", fix what the peer reads of its machine before anything else:
//   avvio=<text>              the machine's boot (the life of an SQLite lock store)
//   macchina=<text>           the machine of its print in the lock list, as another machine's
//   impronta=<text>           its whole print in the lock list (a process whose id is another's)
// Commands:
//   init                      the start's steps: the database made when missing, connected, and
//                             InitLocks on it                      -> 1 / 0
//   fine                      the shutdown's steps: DoneLocks, the session closed -> 1
//   conta <item> <n>          n times: takes the key <item> (waiting for it), adds one to the row
//                             of the table "contatore" by reading and writing it, releases the
//                             key                                  -> the value written last, -1
//   start <kind> <item> <info...>   Start... method, 1000 ms        -> the method's result
//   end <kind> <item>         End... method, 1000 ms                -> 1 / 0
//   sem                       takes the lock manager's semaphore and keeps it -> 1 / 0
//   file                      takes the semaphore file and keeps it -> 1 / 0
//   endfile                   releases the semaphore file           -> 1
//   riconferma <ms>           how long after a server's restart the entries of its earlier life
//                             stay their holders' (TLocks::AttesaRiconfermaMs) -> 1
//   seleziona <code>          the taxpayer selected as the taxpayer box does: its shared key taken
//                             (1000 ms) and the taxpayer made current -> the method's result
//   indice <file>             the model's index stored in the database loaded -> 1 / 0
//   salva <idres> <idmask> <value>   the section opened in its window (offscreen) on the current
//                             taxpayer, the field set to the value and "Salva" -> 1 saved / 0
//   distinta <idres> <idrigo> <key42> <column>=<value>...   a row added to a list of the current
//                             return (the columns after its keys, values without blanks) as a list's
//                             window saves it: read, then written back whole -> 1 saved / 0
// <kind> is key, share, tbl or full; an item "-" stands for an empty one.

#include "database/definizioni/LibResUtils.h"
#include "database/sessione/LibDB.h"
#include "database/lock/LibLockUtils.h"
#include "database/lock/LibUnlockForm.h"
#include "framework/LibGlobals.h"
#include "masks/LibDistinteForm.h"
#include "masks/LibMaskForm.h"
#include "masks/LibMaskFormCampi.h"
#include "masks/LibMaskFormVista.h"
#include "shell/LibSelezione.h"
#include "shell/LibSemaforo.h"
#include "platform/Ambiente.h"
#include "platform/Processi.h"
#include "platform/Risponditore.h"
#include "platform/Tentativi.h"

#include <QApplication>
#include <QDialog>
#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QTextStream>
#include <QThread>
#include <cstdio>
#include <iostream>
#include <string>

namespace {

// The scripted answerer that also writes down what it was shown, as batch mode would.
class TRisponditorePeer : public TRisponditoreScritto {
public:
    TRispostaDialogo Dialogo(const TRichiestaDialogo& Richiesta) override {
        FRegistro->Dialogo(Richiesta);
        return TRisponditoreScritto::Dialogo(Richiesta);
    }
    int EseguiFinestra(QDialog& Finestra) override {
        FRegistro->EseguiFinestra(Finestra);
        return TRisponditoreScritto::EseguiFinestra(Finestra);
    }
    // A wait for this workstation's own release (the semaphore kept by others) runs its attempts
    // as its window does on its timer, bounded; any other wait is given up at once.
    int EseguiAttesa(TTentativi& Attesa) override {
        FRegistro->EseguiAttesa(Attesa);
        if (!dynamic_cast<TTentativiUnlock*>(&Attesa))
            return TRisponditoreScritto::EseguiAttesa(Attesa);
        for (QDeadlineTimer limite(120000); !Attesa.Esito() && !limite.hasExpired();) {
            Attesa.EseguiTentativo();
            if (!Attesa.Esito())
                QThread::msleep(Attesa.Intervallo());
        }
        return Attesa.Esito().value_or(TTentativi::RisultatoAnnullato);
    }

private:
    std::unique_ptr<TRisponditore> FRegistro = CreaRisponditoreBatch([](const QString& Testo) {
        for (const QString& riga : Testo.split(QRegularExpression(QStringLiteral("\\r?\\n"))))
            std::cout << "# " << riga.toStdString() << '\n';
    });
};

int Start(const QString& Tipo, const QString& Item, const QString& Info) {
    if (Tipo == QLatin1String("share"))
        return Locks->StartLockShareKey(Item, Info, 1000);
    if (Tipo == QLatin1String("tbl"))
        return Locks->StartLockTabella(Item, Info, 1000);
    if (Tipo == QLatin1String("full"))
        return Locks->StartLockFull(Info, 1000);
    return Locks->StartLockKey(Item, Info, 1000);
}

bool End(const QString& Tipo, const QString& Item) {
    if (Tipo == QLatin1String("share"))
        return Locks->EndLockShareKey(Item, 1000);
    if (Tipo == QLatin1String("tbl"))
        return Locks->EndLockTabella(Item, 1000);
    if (Tipo == QLatin1String("full"))
        return Locks->EndLockFull(1000);
    return Locks->EndLockKey(Item, 1000);
}

// Adds one to the shared counter with a read and a write of its own, so that two processes that
// both believed they held the key would lose an addition: the value written, -1 on a failure. The
// key is waited for within a bound.
int AggiungiAlContatore(const QString& Item) {
    QDeadlineTimer Limite(60000);
    int Esito;
    while ((Esito = Locks->StartLockKey(Item, QStringLiteral("Contatore"), 1000)) != lrPreso) {
        if (Esito != lrOccupato || Limite.hasExpired())
            return -1;
        QThread::msleep(5);
    }
    int Scritto = -1;
    if (EseguiSQL(QStringLiteral("create table if not exists contatore (valore int)"))) {
        if (TUniQuery* q = EseguiQuery(QStringLiteral("select valore from contatore"))) {
            const bool Vuota = q->RecordCount() == 0;
            const int Valore = Vuota ? 1 : q->FieldByName(QStringLiteral("valore"))->AsInteger() + 1;
            ChiudiQuery(q);
            if (EseguiSQL(Vuota ? QStringLiteral("insert into contatore (valore) values (1)")
                                : QStringLiteral("update contatore set valore = ") + QString::number(Valore)))
                Scritto = Valore;
        }
    }
    return Locks->EndLockKey(Item, 1000) ? Scritto : -1;
}

// The taxpayer box's own steps: the shared key, then the taxpayer made current.
int Seleziona(const QString& Codice) {
    const int Esito = Locks->StartLockShareKey(Codice, QString::fromUtf8(InfoLockStatoQuadri), 1000);
    if (Esito == lrPreso) {
        PrgConf.CurrDich.CodFiscReale = Codice;
        PrgConf.CurrDich.CodFiscEsteso = Codice;
    }
    return Esito;
}

qint32 SezioneSenzaCalcoli(quint32, qint32, qint32, THandleEventParams&) {
    return 0;
}

// A value typed into a field of the section's window and "Salva", as a user does.
bool SalvaQuadro(int IdRes, int IdMask, const QString& Valore) {
    bool Salvato = false;
    dynamic_cast<TRisponditoreScritto&>(Risponditore()).AccodaFinestra([&](QDialog&) {
        SetMaskString(IdMask, Valore);
        Salvato = MaskFormCorrente->SalvaMaschera(false, true);
        return int(QDialog::Accepted);
    });
    return CreateMaskForm(IdRes, {}, QStringLiteral("25.4.15"), SezioneSenzaCalcoli, {}, 0, 0, true, false) &&
           Salvato;
}

// A row added to a list of the current return and the list saved, as its window does.
bool AggiungiADistinta(const QStringList& Parti) {
    QStringList colonne;
    QVariantList riga;
    for (const QString& p : Parti.mid(4)) {
        colonne << p.section(u'=', 0, 0);
        riga << p.section(u'=', 1);
    }
    const int idRes = Parti.value(1).toInt();
    std::optional<QList<QVariantList>> lette = LeggiDistinta(idRes, Parti.value(2), Parti.value(3), colonne, {});
    return lette && RiscriviDistinta(idRes, Parti.value(2), Parti.value(3), colonne, *lette,
                                     QList<QVariantList>(*lette) << riga, QStringLiteral("LockPeer"),
                                     QStringLiteral("Distinta ") + Parti.value(2));
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ImpostaRisponditore(std::make_unique<TRisponditorePeer>());
    InstallaFinestraMaskForm();
    const QStringList a = app.arguments();
    if (a.size() < 8) {
        std::cerr << "argomenti: server utente password database nome-utente computer file-semaforo\n";
        return 2;
    }
    PrgConf.AppInfo.UserName = a[5];
    PrgConf.AppInfo.NomeComputer = a[6];
    PrgConf.AppInfo.Sigla = QStringLiteral("ZOV");
    PrgConf.AppInfo.Titolo = QStringLiteral("Persone Fisiche - 2025");
    PrgConf.FileSemaforo.NomeFile = a[7];
    InterfacciaPronta = true;
    for (const QString& opzione : a.mid(8)) {
        const QString nome = opzione.section(u'=', 0, 0), valore = opzione.section(u'=', 1);
        if (nome == QLatin1String("avvio"))
            FissaAvvioSistema(valore);
        else if (nome == QLatin1String("macchina"))
            FissaImprontaProcesso(ImprontaProcesso().section(u'@', 0, 0) + u'@' + valore);
        else if (nome == QLatin1String("impronta"))
            FissaImprontaProcesso(valore);
    }

    TDBParams parametri;
    parametri.Server = a[1];
    parametri.Username = a[2];
    parametri.Password = a[3];
    parametri.Database = a[4];
    parametri.Authentication = QStringLiteral("auServer");

    std::string riga;
    while (std::getline(std::cin, riga)) {
        const QStringList parti = QString::fromStdString(riga).split(QLatin1Char(' '));
        const QString comando = parti.value(0);
        const QString item = parti.value(2) == QLatin1String("-") ? QString() : parti.value(2);
        const QString info = parti.mid(3).join(QLatin1Char(' '));
        long long risultato = 0;
        if (comando == QLatin1String("init")) {
            UniDB = CreaConnessioneSQLServer(parametri);
            risultato = UniDB && CreaDatabase(parametri.Database) && ConnettiDatabase(parametri.Database) &&
                        InitLocks(parametri.Database);
        } else if (comando == QLatin1String("start")) {
            risultato = Start(parti.value(1), item, info);
        } else if (comando == QLatin1String("end")) {
            risultato = End(parti.value(1), item);
        } else if (comando == QLatin1String("fine")) {
            DoneLocks();
            FreeConnessioneSQLServer(UniDB);
            risultato = 1;
        } else if (comando == QLatin1String("conta")) {
            for (int i = parti.value(2).toInt(); i > 0 && risultato >= 0; --i)
                risultato = AggiungiAlContatore(parti.value(1));
        } else if (comando == QLatin1String("sem")) {
            risultato = Locks->CreaSemaforo(1000);
        } else if (comando == QLatin1String("file")) {
            risultato = CreaFileSemaforo();
        } else if (comando == QLatin1String("endfile")) {
            ChiudiFileSemaforo();
            risultato = 1;
        } else if (comando == QLatin1String("riconferma")) {
            TLocks::AttesaRiconfermaMs = parti.value(1).toInt();
            risultato = 1;
        } else if (comando == QLatin1String("seleziona")) {
            risultato = Seleziona(parti.value(1));
        } else if (comando == QLatin1String("indice")) {
            risultato = CreaResInfoList(parti.value(1));
        } else if (comando == QLatin1String("salva")) {
            risultato = SalvaQuadro(parti.value(1).toInt(), parti.value(2).toInt(), parti.value(3));
        } else if (comando == QLatin1String("distinta")) {
            risultato = AggiungiADistinta(parti);
        } else if (comando == QLatin1String("quit")) {
            break;
        }
        std::cout << "= " << risultato << std::endl;
    }
    return 0;
}
