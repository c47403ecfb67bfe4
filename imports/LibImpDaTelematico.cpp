#include "imports/LibImpDaTelematico.h"

#include "database/definizioni/LibFileTabelle.h"
#include "database/definizioni/LibResUtils.h"
#include "database/definizioni/LibStruttura.h"
#include "database/lock/LibLockUtils.h"
#include "database/sessione/LibDB.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibDesktop.h"
#include "framework/LibEccezioni.h"
#include "framework/LibFileXLS.h"
#include "framework/LibGlobals.h"
#include "framework/LibUtilsFile.h"
#include "framework/LibUtilsMessaggi.h"
#include "framework/LibWaitForm.h"
#include "imports/Trasco.h"
#include "platform/IniFile.h"
#include "platform/Risponditore.h"
#include "shell/LibInfoPC.h"
#include "shell/LibStatoQuadri.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString PrefissoAnnoPrecedente = QStringLiteral("_2024_");
const QString PrefissoAnnoCorrente = QStringLiteral("_2025_");

// Line numbers of the wait window, one per step.
enum : int {
    RigaBackupPrecedente = 2,
    RigaImportazione = 3,
    RigaRicompatta = 4,
    RigaBackupCorrente = 5,
    RigaPorting = 6,
    RigaRestoreCorrente = 7,
    RigaRestorePrecedente = 8,
};

bool HaColonna(const TListaCampiDef& Campi, QLatin1String Nome) {
    return std::any_of(Campi.cbegin(), Campi.cend(),
                       [&](const TCampoDef& c) { return c.Nome.compare(Nome, Qt::CaseInsensitive) == 0; });
}

// A number as a workbook gives it: "1.234,56" (points group the thousands when a comma is the
// decimal mark) or "1234.56".
QString NumeroNormalizzato(QString Testo) {
    if (Testo.contains(u',')) {
        Testo.remove(u'.');
        Testo.replace(u',', u'.');
    }
    return Testo;
}

// The porting holds the full lock: no other workstation works on the database meanwhile, so the
// copies take no table locks of their own.
bool Accoda(const QString& Sorgente, const QString& Destinazione) {
    return EseguiSQL(QStringLiteral("insert into ") + Destinazione + QStringLiteral(" select * from ") + Sorgente);
}
bool Svuota(const QString& Tabella) {
    return EseguiSQL(QStringLiteral("delete from ") + Tabella);
}

bool Elimina(const QString& Tabella) {
    return EseguiSQL(QStringLiteral("drop table ") + Tabella);
}

// Saves Tabella aside as Copia and empties it. The copy is made by the statement that fills it:
// it takes the table's columns in their order and the types its rows keep on either engine, all
// the restore needs. Each statement more per table is felt over a hundred tables, and on a
// server each is a round trip.
bool SalvaESvuota(const QString& Tabella, const QString& Copia) {
    return EseguiSQL(QStringLiteral("create table ") + Copia + QStringLiteral(" as select * from ") + Tabella) &&
           Svuota(Tabella);
}

// The entries among File that cannot be read as workbooks, each by its path and its cause; nothing
// when all can. One the porting passed over would leave its table's returns replaced without the
// rows it holds.
QStringList FileIlleggibili(const QStringList& File) {
    QStringList Righe;
    for (const QString& f : File)
        if (const QString Causa = CausaFileNonLeggibile(f); !Causa.isEmpty())
            Righe << QStringLiteral("File: ") + f
                  << QStringLiteral("Il file non può essere aperto: ") + Causa;
    return Righe;
}

// A ported return is the return it replaces: it keeps the sequence number (key3) it had here, not
// last year's number the take-over brought, which may be another return's here; a return new to
// this year, or one that had none, gets the next number, as the frontispiece's save gives one.
// Tabella holds the ported returns' rows, Copia every row it held before the porting. The porting
// holds the full lock: nobody else gives out a number meanwhile.
bool NumeriProgressivi(const QString& Tabella, const QString& Copia) {
    if (!UniDB->EsisteCampo(Tabella, {QStringLiteral("key3")}))
        return true;
    // The key compared by the table's column, on the left: the copy does not compare without
    // regard to case on SQLite.
    if (!EseguiSQL(QStringLiteral("update ") + Tabella + QStringLiteral(" set key3 = (select c.key3 from ") +
                   Copia + QStringLiteral(" c where ") + Tabella + QStringLiteral(".key1 = c.key1)")))
        return false;
    QStringList Nuove;
    {
        const TQueryAperta q(EseguiQuery(QStringLiteral("select key1 from ") + Tabella +
                                         QStringLiteral(" where coalesce(key3, 0) = 0 order by key1")));
        if (!q)
            return false;
        for (q->First(); !q->Eof(); q->Next())
            Nuove << q->Fields(0)->AsString();
    }
    const QString Prossimo =
        QStringLiteral("update ") + Tabella +
        QStringLiteral(" set key3 = (select coalesce(max(n), 0) + 1 from (select key3 as n from ") + Tabella +
        QStringLiteral(" union all select key3 from ") + Copia + QStringLiteral(") numeri) where key1 = ''");
    return std::all_of(Nuove.cbegin(), Nuove.cend(), [&](const QString& k) {
        return UniDB->EseguiSQLValori(Prossimo, {k}, QStringLiteral("Porting"), true) >= 0;
    });
}

// Keys in the order the user reads them, alike on both engines.
void OrdinaChiavi(QStringList& Chiavi) {
    std::sort(Chiavi.begin(), Chiavi.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
}

} // namespace

TImportaDaTelematico::TImportaDaTelematico(const QString& APathXLS)
    : WaitForm(CreateWaitForm(QStringLiteral("Importazione da telematico"))), PathXLS(APathXLS) {}

bool TImportaDaTelematico::EsisteTabella(const QString& Tabella) {
    if (!FTabelleDatabase) {
        const std::unique_ptr<QStringList> Lista = UniDB->GetListaTabelle({}, false);
        if (!Lista)
            RaiseEccezione(QStringLiteral("Elenco delle tabelle del database illeggibile"));
        FTabelleDatabase.emplace();
        for (const QString& t : *Lista)
            FTabelleDatabase->insert(t.toLower());
    }
    return FTabelleDatabase->contains(Tabella.toLower());
}

bool TImportaDaTelematico::SalvaCopia(const QString& Tabella, const QString& Copia) {
    // A copy left by a porting of old is not ours to restore from.
    if (EsisteTabella(Copia) && !Elimina(Copia))
        return false;
    FTabelleDatabase->remove(Copia.toLower());
    if (!SalvaESvuota(Tabella, Copia))
        return false;
    FTabelleDatabase->insert(Copia.toLower());
    return true;
}

TImportaDaTelematico::~TImportaDaTelematico() {
    FreeWaitForm(WaitForm);
}

void TImportaDaTelematico::Riga(int Numero, const QString& Testo) {
    SetTextWaitForm(WaitForm, Numero, Testo);
}

QList<int> TImportaDaTelematico::IdResTabelleCorrenti() {
    // The return's own sections: the registry's cards (98, 99) are shared by a person's returns
    // and the program's general tables (100 and above) are no return's rows, so emptying and
    // putting them back around the take-over would lose the imported persons' cards and
    // registers and write the trace marks twice.
    QList<int> r;
    const int Ultimo = ResInfoList ? std::min(int(ResInfoList->size()) - 1, 99) : -1;
    for (int IdRes = 3; IdRes <= Ultimo; ++IdRes)
        if (EsisteIdRes(IdRes) &&
            std::none_of(DefinizioniGenerali().cbegin(), DefinizioniGenerali().cend(),
                         [&](const TDefinizioneGenerale& d) { return d.IdRes == IdRes; }))
            r << IdRes;
    return r;
}

bool TImportaDaTelematico::BackupTabelleAnnoPrecedente() {
    Riga(RigaBackupPrecedente, QStringLiteral("Backup tabelle anno precedente in corso..."));
    bool Ok = false;
    try {
        const QString Indice = QString(PrgConf.NomeFileRes).replace(QStringLiteral("2025"), QStringLiteral("2024"));
        if (!EsisteFileTabella(Indice)) {
            ViewMessaggio({QStringLiteral("File tabella non trovata: ") + Indice}, {}, mtInformation);
        } else if (BackupTabellaAnnoPrecedente(
                       GetNomeFileResDaIdRes(500, 0).replace(QStringLiteral("2025"), QStringLiteral("2024")))) {
            const std::unique_ptr<TIniFile> Inf = FileTabellaToMemIni(Indice);
            if (!Inf)
                RaiseEccezione(QStringLiteral("File tabella illeggibile: ") + Indice);
            Ok = true;
            for (const QString& Sezione : Inf->ReadSections()) {
                const QString FileRes = Inf->ReadString(Sezione, QStringLiteral("FileRes"));
                if (!FileRes.isEmpty() && !BackupTabellaAnnoPrecedente(FileRes)) {
                    Ok = false;
                    break;
                }
            }
        }
    } catch (...) {
        SegnalaEccezione(QStringLiteral("BackupTabelleAnnoPrecedente"));
        Ok = false;
    }
    Riga(RigaBackupPrecedente, QStringLiteral("Backup tabelle anno precedente completato"));
    return Ok;
}

bool TImportaDaTelematico::BackupTabellaAnnoPrecedente(const QString& NomeFileRes) {
    QString Tabella;
    try {
        const std::unique_ptr<TIniFile> Res = FileTabellaToMemIni(NomeFileRes);
        if (!Res)
            RaiseEccezione(QStringLiteral("File tabella illeggibile: ") + NomeFileRes);
        Tabella = Res->ReadString(QStringLiteral("globale"), QStringLiteral("FileDBF")).trimmed().toLower();
        if (Tabella.isEmpty())
            return true;
        if (ListaTabelleAnnoPrecedente.contains(Tabella, Qt::CaseInsensitive))
            return true;
        if (!NomeIdentificatoreValido(Tabella))
            RaiseEccezione(QStringLiteral("Nome tabella non valido"));
        Riga(RigaBackupPrecedente, QStringLiteral("Backup tabelle anno precedente: ") + Tabella);
        if (EsisteTabella(Tabella)) {
            if (!SalvaCopia(Tabella, PrefissoAnnoPrecedente + Tabella))
                return false;
            FCopiePrecedenti << Tabella;
        } else {
            const TListaCampiDef Campi = GetListaCampiDaFileRes(*Res);
            if (Campi.isEmpty()) {
                ViewMessaggio({QStringLiteral("Lista campi vuota!"), QStringLiteral("Nome file res: ") + NomeFileRes}, {},
                              mtError);
                return false;
            }
            if (!UniDB->CreaTabella(Tabella, Campi) || !CreaIndice(Tabella))
                return false;
            FTabelleDatabase->insert(Tabella);
        }
        ListaTabelleAnnoPrecedente << Tabella;
        return true;
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("BackupTabellaAnnoPrecedente"),
                                  {QStringLiteral("Nome file res: ") + NomeFileRes,
                                   QStringLiteral("Nome tabella: ") + Tabella});
        return false;
    }
}

bool TImportaDaTelematico::LeggiFileXls() {
    Riga(RigaImportazione, QStringLiteral("Importazione file XLS in corso..."));
    bool Ok = false;
    try {
        // Every entry named like a workbook, whatever its kind, is read or the porting stops
        // before any of them is loaded.
        const QStringList Voci = GetListaFile(PathXLS);
        const QStringList Illeggibili = FileIlleggibili(Voci);
        if (!Illeggibili.isEmpty())
            ViewMessaggio(
                QStringList{QStringLiteral("Porting non eseguito: la cartella contiene file che non "
                                           "possono essere letti.")} +
                    Illeggibili +
                    QStringList{QStringLiteral("Togliere o sostituire questi file e ripetere il porting.")},
                {}, mtError);
        Ok = Illeggibili.isEmpty();
        for (const QString& File : Ok ? Voci : QStringList{}) {
            const QString Nome = QFileInfo(File).completeBaseName();
            const qsizetype i = ListaTabelleAnnoPrecedente.indexOf(Nome.toLower());
            if (i < 0) {
                // Never deleted: the user's folder is not ours to change, and a rollback could not
                // give a deleted file back.
                FFileNonImportati << QFileInfo(File).fileName();
                continue;
            }
            const QString Testo = QStringLiteral("Importazione file XLS: ") + QFileInfo(File).fileName();
            Riga(RigaImportazione, Testo);
            if (!ImportaDatiXLS(File, ListaTabelleAnnoPrecedente[i], Testo)) {
                Ok = false;
                break;
            }
            FTabelleImportate << ListaTabelleAnnoPrecedente[i];
        }
        if (Ok && FTabelleImportate.isEmpty()) {
            QStringList Righe{QStringLiteral("Nessun file xls valido per il porting")};
            if (!FFileNonImportati.isEmpty())
                Righe << QStringLiteral("File senza tabella corrispondente: ") + FFileNonImportati.join(QStringLiteral(", "));
            ViewMessaggio(Righe, {}, mtInformation);
            Ok = false;
        }
    } catch (...) {
        SegnalaEccezione(QStringLiteral("LeggiFileXls"));
        Ok = false;
    }
    Riga(RigaImportazione, QStringLiteral("Importazione file XLS completato"));
    return Ok;
}

bool TImportaDaTelematico::ImportaDatiXLS(const QString& NomeFileXLS, const QString& NomeTabella,
                                          const QString& WaitMsg) {
    QString Campo;
    QString Foglio;
    int Riga = 0;
    const auto Errore = [&](const QStringList& Testa) {
        ViewMessaggio(Testa + QStringList{QStringLiteral("Nome file XLS: ") + NomeFileXLS,
                                          QStringLiteral("Nome tabella: ") + NomeTabella,
                                          QStringLiteral("Foglio: ") + Foglio,
                                          QStringLiteral("Riga: ") + QString::number(Riga)},
                      {}, mtError);
        return false;
    };
    try {
        TFileXLS Xls(NomeFileXLS);
        Foglio = Xls.GetActiveSheetName();
        const int Righe = Xls.GetRowCount();
        const int Colonne = Xls.GetColCount();
        QStringList Intestazioni;
        for (int c = 1; c <= Colonne; ++c)
            Intestazioni << Xls.ReadText(1, c);
        const TListaCampiDef Campi = UniDB->GetListaCampiTabella(NomeTabella);
        if (Campi.isEmpty())
            RaiseEccezione(QStringLiteral("Colonne della tabella illeggibili"));
        const bool ConKey2 = HaColonna(Campi, QLatin1String("key2"));
        if (Righe < 2)
            return true;

        // Header columns with a name, and the table column each goes into (-1: none).
        QList<int> ColonneXls, ColonneTabella;
        int ColonnaKey1 = 0;
        for (int c = 1; c <= Colonne; ++c) {
            const QString& Nome = Intestazioni[c - 1];
            if (Nome.isEmpty())
                continue;
            int t = -1;
            for (int i = 0; i < Campi.size() && t < 0; ++i)
                if (Campi[i].Nome.compare(Nome, Qt::CaseInsensitive) == 0)
                    t = i;
            if (t >= 0 && Campi[t].Nome.compare(QLatin1String("key1"), Qt::CaseInsensitive) == 0)
                ColonnaKey1 = c;
            ColonneXls << c;
            ColonneTabella << t;
        }
        QStringList Nomi, Segnaposti;
        for (int t : std::as_const(ColonneTabella))
            if (t >= 0) {
                Nomi << Campi[t].Nome;
                Segnaposti << QStringLiteral("''");
            }
        const QString SQL = QStringLiteral("insert into ") + NomeTabella + QStringLiteral(" (") +
                            Nomi.join(QStringLiteral(", ")) + QStringLiteral(") values (") +
                            Segnaposti.join(QStringLiteral(", ")) + u')';

        QSet<QString> Chiavi;
        QStringList Testi(ColonneXls.size());
        const QString TotaleRighe = QString::number(Righe);
        SetTextWaitForm(WaitForm, RigaImportazione, WaitMsg + QStringLiteral(" Riga 0 di ") + TotaleRighe);
        for (Riga = 2; Riga <= Righe; ++Riga) {
            if (Riga % 25 == 0)
                SetTextWaitForm(WaitForm, RigaImportazione,
                                WaitMsg + QStringLiteral(" Riga ") + QString::number(Riga) + QStringLiteral(" di ") +
                                    TotaleRighe);
            bool AltriValori = false;
            for (int i = 0; i < ColonneXls.size(); ++i) {
                Testi[i] = Xls.ReadText(Riga, ColonneXls[i]);
                AltriValori = AltriValori || (ColonneXls[i] != ColonnaKey1 && !Testi[i].isEmpty());
            }
            if (ColonnaKey1 == 0)
                return Errore({QStringLiteral("Nome campo Key1 non presente.")});
            const QString Key1 = Xls.ReadText(Riga, ColonnaKey1);
            if (Key1.isEmpty())
                return Errore({QStringLiteral("Valore campo Key1 non presente.")});
            // One row per return in a table without elements: the first one counts.
            if (!ConKey2 && Chiavi.contains(Key1))
                continue;
            if (!AltriValori)
                continue;
            QVariantList Valori;
            for (int i = 0; i < ColonneXls.size(); ++i) {
                Campo = Intestazioni[ColonneXls[i] - 1];
                const int t = ColonneTabella[i];
                if (t < 0)
                    return Errore({QStringLiteral("Campo non trovato in tabella."), QStringLiteral("Nome campo: ") + Campo,
                                   QStringLiteral("Colonna: ") + QString::number(ColonneXls[i])});
                QString Testo = Testi[i];
                if (!Testo.isEmpty() && Campi[t].Tipo == tcDate) {
                    const auto Data = TFileXLS::DataDaTesto(Testo);
                    Testo = Data.value_or(Testo);
                } else if (Campi[t].Tipo != tcText && Campi[t].Tipo != tcMemo)
                    Testo = NumeroNormalizzato(Testo);
                QVariant Valore;
                QString Causa;
                if (!ValorePerColonna(Testo, Campi[t], Valore, Causa))
                    return Errore({QStringLiteral("Valore non valido: ") + Causa, QStringLiteral("Nome campo: ") + Campo,
                                   QStringLiteral("Colonna: ") + QString::number(ColonneXls[i])});
                Valori << Valore;
            }
            if (UniDB->EseguiSQLValori(SQL, Valori, QStringLiteral("ImportaDatiXLS"), true) < 0)
                return Errore({QStringLiteral("Riga non scritta.")});
            Chiavi.insert(Key1);
        }
        return true;
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("ImportaDatiXLS"),
                                  {QStringLiteral("Nome file XLS: ") + NomeFileXLS,
                                   QStringLiteral("Nome tabella: ") + NomeTabella,
                                   QStringLiteral("Foglio: ") + Foglio, QStringLiteral("Riga: ") + QString::number(Riga),
                                   QStringLiteral("Nome campo: ") + Campo});
        return false;
    }
}

bool TImportaDaTelematico::EscludiVerificate() {
    QString Tabella;
    try {
        for (const QString& t : std::as_const(FTabelleImportate)) {
            Tabella = t;
            const QStringList Verificate = DichiarazioniVerificateNellaTabella(t);
            if (Verificate.isEmpty())
                continue;
            FEscluse.Aggiungi(Verificate);
            if (!EseguiSQL(QStringLiteral("delete from ") + t + QStringLiteral(" where not ") +
                           CondizioneNonVerificata(t + QStringLiteral(".key1"))))
                return false;
        }
        return true;
    } catch (const ECausaNota& e) {
        ViewMessaggioDettagli(QStringList{QStringLiteral("Nome tabella: ") + Tabella} + e.Righe(), e.Dettagli());
        return false;
    }
}

QStringList TImportaDaTelematico::ChiaviImportate() const {
    QStringList Chiavi;
    for (const QString& t : std::as_const(FTabelleImportate))
        Chiavi << QStringLiteral("select key1 from ") + t;
    return Chiavi;
}

bool TImportaDaTelematico::Togli(const QStringList& Chiavi) {
    for (const QString& t : std::as_const(FTabelleImportate))
        for (const QString& c : Chiavi)
            if (UniDB->EseguiSQLValori(QStringLiteral("delete from ") + t +
                                           QStringLiteral(" where key1 = ''"),
                                       {c}, QStringLiteral("Porting"), true) < 0)
                return false;
    return true;
}

std::optional<QStringList> TImportaDaTelematico::DichiarazioniPresenti() {
    const QStringList Chiavi = ChiaviImportate();
    if (Chiavi.isEmpty())
        return QStringList{};
    // Compared by the current tables' column, on the left: as the rest of the program compares keys.
    QStringList Presenti;
    for (int IdRes : IdResTabelleCorrenti())
        Presenti << QStringLiteral("exists (select 1 from ") + GetNomeTabellaDaIdRes(IdRes) +
                        QStringLiteral(" c where c.key1 = i.key1)");
    if (Presenti.isEmpty())
        return QStringList{};
    const TQueryAperta q(EseguiQuery(QStringLiteral("select key1 from (") +
                                     Chiavi.join(QStringLiteral(" union ")) + QStringLiteral(") i where ") +
                                     Presenti.join(QStringLiteral(" or "))));
    if (!q)
        return std::nullopt;
    QStringList r;
    for (q->First(); !q->Eof(); q->Next())
        r << q->Fields(0)->AsString();
    OrdinaChiavi(r);
    return r;
}

std::optional<int> TImportaDaTelematico::DichiarazioniImportate() {
    const QStringList Chiavi = ChiaviImportate();
    if (Chiavi.isEmpty())
        return 0;
    const TQueryAperta q(EseguiQuery(QStringLiteral("select count(*) from (") + Chiavi.join(QStringLiteral(" union ")) +
                                     QStringLiteral(") importate")));
    if (!q)
        return std::nullopt;
    return q->Fields(0)->AsInteger();
}

void TImportaDaTelematico::RicompattaElementiTabelleAnnoPrecedente() {
    Riga(RigaRicompatta, QStringLiteral("Ricompatta elementi in corso..."));
    QString Tabella;
    try {
        for (const QString& t : std::as_const(ListaTabelleAnnoPrecedente)) {
            Tabella = t;
            if (!EsisteCampo(Tabella, {QStringLiteral("key2")}))
                continue;
            Riga(RigaRicompatta, QStringLiteral("Ricompatta elementi: ") + Tabella);
            RicompattaElementiTutti(Tabella);
        }
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("RicompattaElementiInterno"), {QStringLiteral("Nome tabella: ") + Tabella});
    }
    Riga(RigaRicompatta, QStringLiteral("Ricompatta elementi completato"));
}

bool TImportaDaTelematico::BackupTabelleAnnoCorrente() {
    Riga(RigaBackupCorrente, QStringLiteral("Backup tabelle anno corrente in corso..."));
    bool Ok = true;
    try {
        for (int IdRes : IdResTabelleCorrenti()) {
            const QString Tabella = GetNomeTabellaDaIdRes(IdRes);
            Riga(RigaBackupCorrente, QStringLiteral("Backup tabelle anno corrente: ") + Tabella);
            if (Tabella.isEmpty() || !SalvaCopia(Tabella, PrefissoAnnoCorrente + Tabella)) {
                Ok = false;
                break;
            }
            FCopieCorrenti << Tabella;
        }
    } catch (...) {
        SegnalaEccezione(QStringLiteral("BackupTabelleAnnoCorrente"));
        Ok = false;
    }
    Riga(RigaBackupCorrente, QStringLiteral("Backup tabelle anno corrente completato"));
    return Ok;
}

bool TImportaDaTelematico::Importa() {
    Riga(RigaPorting, QStringLiteral("Porting in corso..."));
    bool Ok = true;
    try {
        // The product's answers count: a take-over it could not prepare or make fails the porting.
        Ok = InviaEventoApp(MSG_INIZIO_IMPORTA_DA_TELEMATICO, -1, 0) != -1;
        for (int IdRes : Ok ? IdResTabelleCorrenti() : QList<int>{}) {
            const QString Tabella = GetNomeTabellaDaIdRes(IdRes);
            Riga(RigaPorting, QStringLiteral("Porting: ") + Tabella);
            if (Tabella.isEmpty() || InviaEventoApp(MSG_IMPORTA_DA_TELEMATICO, IdRes, 0) == -1) {
                Ok = false;
                break;
            }
        }
        if (Ok)
            InviaEventoApp(MSG_FINE_IMPORTA_DA_TELEMATICO, -1, 0);
    } catch (...) {
        SegnalaEccezione(QStringLiteral("Importa"));
        Ok = false;
    }
    Riga(RigaPorting, QStringLiteral("Porting completato"));
    return Ok;
}

bool TImportaDaTelematico::RestoreTabelleAnnoCorrente() {
    Riga(RigaRestoreCorrente, QStringLiteral("Restore tabelle anno corrente in corso..."));
    bool Ok = true;
    try {
        // The imported returns: every key1 of the workbooks, whatever tables they came with. A
        // return's old rows go also from the tables its workbooks lack. The key is compared by last year's
        // table's column, on the left: the copy made by a select keeps the column's type but, on SQLite, not
        // its comparison without regard to case, and a key spelt otherwise in the workbook would keep the old
        // rows there and not here.
        QStringList Condizioni;
        for (const QString& t : std::as_const(FTabelleImportate))
            Condizioni << QStringLiteral("exists (select 1 from ") + t +
                              QStringLiteral(" i where i.key1 = %1.key1)");
        const QString Importate = Condizioni.join(QStringLiteral(" or "));
        const QString Frontespizio = GetNomeTabellaDaIdRes(IdResFrontespizio);
        // The copies the backup made, and only those.
        for (const QString& Tabella : std::as_const(FCopieCorrenti)) {
            Riga(RigaRestoreCorrente, QStringLiteral("Restore tabelle anno corrente: ") + Tabella);
            const QString Copia = PrefissoAnnoCorrente + Tabella;
            if ((Tabella.compare(Frontespizio, Qt::CaseInsensitive) == 0 &&
                 !NumeriProgressivi(Tabella, Copia)) ||
                (!Importate.isEmpty() &&
                 !EseguiSQL(QStringLiteral("delete from ") + Copia + QStringLiteral(" where ") +
                            QString(Importate).replace(QStringLiteral("%1"), Copia))) ||
                !Accoda(Copia, Tabella) || !Elimina(Copia)) {
                Ok = false;
                break;
            }
        }
        FCopieCorrenti.clear();
    } catch (...) {
        SegnalaEccezione(QStringLiteral("RestoreTabelleAnnoCorrente"));
        Ok = false;
    }
    Riga(RigaRestoreCorrente, QStringLiteral("Restore tabelle anno corrente completato"));
    return Ok;
}

bool TImportaDaTelematico::RestoreTabelleAnnoPrecedente() {
    Riga(RigaRestorePrecedente, QStringLiteral("Restore tabelle anno precedente in corso..."));
    bool Ok = true;
    try {
        for (const QString& Tabella : std::as_const(ListaTabelleAnnoPrecedente)) {
            Riga(RigaRestorePrecedente, QStringLiteral("Restore tabelle anno precedente: ") + Tabella);
            const QString Copia = PrefissoAnnoPrecedente + Tabella;
            const bool Fatto = FCopiePrecedenti.contains(Tabella)
                                   ? Svuota(Tabella) && Accoda(Copia, Tabella) && Elimina(Copia)
                                   : Elimina(Tabella);
            if (!Fatto) {
                Ok = false;
                break;
            }
        }
    } catch (...) {
        SegnalaEccezione(QStringLiteral("RestoreTabelleAnnoPrecedente"));
        Ok = false;
    }
    Riga(RigaRestorePrecedente, QStringLiteral("Restore tabelle anno precedente completato"));
    return Ok;
}

// ---------------------------------------------------------------------------------------------
// The entry

namespace {

// What the porting takes and must give back whatever happens: the open transaction, the full
// lock and the registry table the desktop channel reads.
class TSessionePorting {
public:
    TSessionePorting() : FTabellaAU(PrgConf.NomeTabellaAUPerSivra) { PrgConf.NomeTabellaAUPerSivra.clear(); }
    ~TSessionePorting() {
        FineTransazione();
        EndLock({}, ltFull);
        PrgConf.NomeTabellaAUPerSivra = FTabellaAU;
    }
    TSessionePorting(const TSessionePorting&) = delete;
    TSessionePorting& operator=(const TSessionePorting&) = delete;

private:
    QString FTabellaAU;
};

// The answers to the question about the returns the porting would replace.
enum class TSceltaPresenti { Sostituisci, SoloAltri, Annulla };

// Whether the return Chiave is the one selected in this program's panel.
bool Selezionata(const QString& Chiave) {
    return !PrgConf.CurrDich.CodFiscEsteso.isEmpty() &&
           Chiave.compare(PrgConf.CurrDich.CodFiscEsteso, Qt::CaseInsensitive) == 0;
}

// A return of a list the porting says, marked when it is the one selected in this program.
QString RigaPresente(const QString& Chiave) {
    return Selezionata(Chiave) ? Chiave + QStringLiteral(" (selezionato in questa postazione)") : Chiave;
}

TSceltaPresenti ChiediPresenti(const QStringList& Presenti) {
    QStringList Righe{QStringLiteral(
        "Dichiarazioni già presenti nell'anno corrente, che il porting sostituirebbe per intero:")};
    for (const QString& c : Presenti)
        Righe << RigaPresente(c);
    Righe << QString() << QStringLiteral("Sostituirle, oppure importare solo gli altri dichiaranti?");
    switch (ViewQueryMessaggioRigheEtichette(
        Righe, QStringLiteral("Porting da XLS"), mtConfirmation, {mbYes, mbNo, mbCancel}, mbNo,
        {QStringLiteral("&Sostituisci"), QStringLiteral("Solo gli &altri"), QStringLiteral("&Annulla")})) {
    case mrYes:
        return TSceltaPresenti::Sostituisci;
    case mrNo:
        return TSceltaPresenti::SoloAltri;
    default:
        return TSceltaPresenti::Annulla;
    }
}

} // namespace

bool ImportazioneDaTelematico(const QString& Cartella) {
    QString Percorso = Cartella.trimmed();
    if (Percorso.isEmpty())
        Percorso = Risponditore().SceltaCartella(QStringLiteral("Selezione percorso file XLS"), PrgConf.Dirs.Documenti).trimmed();
    if (Percorso.isEmpty())
        return false;
    if (!Percorso.endsWith(u'/'))
        Percorso += u'/';
    if (!QDir(Percorso).exists()) {
        ViewMessaggio({QStringLiteral("Percorso non trovato: ") + Percorso}, {}, mtInformation);
        return false;
    }
    bool Ok = false;
    QStringList NonImportati;
    TDichiarazioniEscluse Escluse;
    QStringList Mantenute, Sostituite;
    std::optional<int> Importate;
    try {
        if (!StartLock({}, ltFull, QStringLiteral("Porting in corso..."), true))
            return false;
        const TSessionePorting Sessione;
        TImportaDaTelematico Importazione(Percorso + QStringLiteral("*.xls"));
        std::optional<QStringList> Presenti;
        if (InizioTransazione() && Importazione.BackupTabelleAnnoPrecedente() &&
            Importazione.LeggiFileXls() && Importazione.EscludiVerificate() &&
            (Presenti = Importazione.DichiarazioniPresenti())) {
            // Nothing is replaced before the user says so.
            const TSceltaPresenti Scelta =
                Presenti->isEmpty() ? TSceltaPresenti::Sostituisci : ChiediPresenti(*Presenti);
            if (Scelta == TSceltaPresenti::SoloAltri)
                Mantenute = *Presenti;
            else
                Sostituite = *Presenti;
            if (Scelta != TSceltaPresenti::Annulla && Importazione.Togli(Mantenute)) {
                Importazione.RicompattaElementiTabelleAnnoPrecedente();
                Importate = Importazione.DichiarazioniImportate();
                Ok = Importate && Importazione.BackupTabelleAnnoCorrente() && Importazione.Importa() &&
                     Importazione.RestoreTabelleAnnoCorrente() &&
                     Importazione.RestoreTabelleAnnoPrecedente() && ConsolidaTransazione();
            }
        }
        NonImportati = Importazione.FileNonImportati();
        Escluse = Importazione.Escluse();
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("ImportazioneDaTelematico"), {QStringLiteral("Path XLS: ") + Percorso});
        Ok = false;
    }
    if (!Ok)
        return false;
    QStringList Righe{QStringLiteral("Operazione di porting completata")};
    if (!NonImportati.isEmpty())
        Righe << QStringLiteral("File senza tabella corrispondente: ") + NonImportati.join(QStringLiteral(", "));
    Righe << QString() << QStringLiteral("Dichiaranti importati: ") + QString::number(*Importate)
          << QStringLiteral("Dichiaranti mantenuti: ") + QString::number(Mantenute.size())
          << ConteggioDichiarazioniEscluse(Escluse.Numero());
    for (const QString& c : std::as_const(Sostituite))
        Righe << QStringLiteral("Dichiarante ") + RigaPresente(c) +
                     QStringLiteral(": dichiarazione sostituita");
    for (const QString& c : std::as_const(Mantenute))
        Righe << QStringLiteral("Dichiarante ") + RigaPresente(c) +
                     QStringLiteral(": dichiarazione mantenuta, non importato");
    Righe << Escluse.Righe();
    ViewMessaggio(Righe, {}, Escluse.Vuota() ? mtInformation : mtWarning);
    AggiornaTabellaLookupAnagraficaUnica();
    return true;
}
