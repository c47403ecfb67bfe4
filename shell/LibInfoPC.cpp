/*
 * Keeps track of which build of a program was last registered in the shared database, and answers
 * a few other startup questions from the same connection. The version check reads the row for a
 * program and year, then adds it, refreshes it or warns the user that a newer build is registered.
 * The version reader uses the same row condition to give another program's build as four numbers.
 * Separate functions test whether ISA codes exist and rebuild the temporary table behind the
 * taxpayer lookup, whose name is shared through PrgConf.LookupAU. Two hooks let other units run an
 * update check and reload the main form's lookups without this unit depending on them.
 */
#include "shell/LibInfoPC.h"

#include "database/definizioni/LibResUtils.h"
#include "database/sessione/LibDB.h"
#include "database/sessione/LibDBNomiCampi.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibEccezioni.h"
#include "framework/LibUtils.h"
#include "framework/LibVer.h"
#include "platform/Ambiente.h"

// Both hooks are empty until some unit assigns them, so they are tested before being called:
// calling an empty std::function throws.
std::function<void()> ControlloAggiornamentiProgramma;
std::function<void()> RicaricaLookupMainForm;

namespace {

const QString TabellaVersioni = QStringLiteral("tbl_app_version");

// Reading and writing must take the year from here, otherwise a row saved under one year would be
// looked for under another. The program code is compared without regard to case, so "f24" also
// gives the empty year.
QString AnnoApplicazioneDi(const QString& Sigla) {
    return Sigla.compare(QLatin1String("F24"), Qt::CaseInsensitive) == 0
               ? QString()
               : QString::fromLatin1(AnnoApplicazione);
}

// The year of "F24" is empty: a row written without one (null) counts as empty too.
QString CondizioneApplicazione(const QString& Sigla, const QString& Anno) {
    const QString anno = SQLConfrontoStr(CampoAnno, 0, Anno);
    // The leading space lets the condition be appended directly to a table name or to the last
    // assignment of an update.
    return QLatin1Char(' ') + SQLWhere(SQLConfrontoStr(CampoKey1, 0, Sigla)) +
           SQLAnd(Anno.isEmpty() ? anno + QStringLiteral(" or ") + CampoAnno + QStringLiteral(" is null")
                                 : anno);
}

// Gives a date for display from either a real date column or a text one. Text is cut to its first
// ten characters, so "2025-03-14 10:20:00" is read as "2025-03-14"; text that is not a date is
// returned trimmed, as it was stored.
QString DataDaCampo(const QVariant& Valore) {
    if (Valore.metaType().id() == QMetaType::QDate || Valore.metaType().id() == QMetaType::QDateTime)
        return FormatoData(Valore.toDate());
    const QString t = Valore.toString().trimmed();
    const QDate iso = QDate::fromString(t.left(10), Qt::ISODate);
    return iso.isValid() ? FormatoData(iso) : t;
}

// Writes this program's build, today, user and computer into the row (adding it when asked).
bool RegistraVersione(const QString& Sigla, const QString& Anno, bool Nuova) {
    const TPrgConfAppInfo& a = PrgConf.AppInfo;
    const QStringList Colonne{CampoKey1, CampoAnno, CampoBuild, CampoFirstRun, CampoUserName, CampoComputer};
    // Values and column names are paired by position, so a new column needs its value at the same
    // index. The two keys must stay first, because the update skips indexes 0 and 1.
    const QStringList Valori{Letterale(Sigla),      Letterale(Anno),
                             Letterale(a.Build),    Letterale(Oggi().toString(QStringLiteral("yyyy/MM/dd"))),
                             Letterale(a.UserName), Letterale(a.NomeComputer)};
    if (Nuova)
        return EseguiSQL(QStringLiteral("insert into ") + TabellaVersioni + QStringLiteral(" (") +
                         Colonne.join(QStringLiteral(", ")) + QStringLiteral(") values (") +
                         Valori.join(QStringLiteral(", ")) + QLatin1Char(')'));
    // The row of the program and year keeps its keys; the rest is this installation's.
    QStringList Assegnazioni;
    for (int i = 2; i < Colonne.size(); ++i)
        Assegnazioni << Colonne[i] + QStringLiteral(" = ") + Valori[i];
    return EseguiSQL(QStringLiteral("update ") + TabellaVersioni + QStringLiteral(" set ") +
                     Assegnazioni.join(QStringLiteral(", ")) + CondizioneApplicazione(Sigla, Anno));
}

} // namespace

// True means the program may go on: its build is accepted or has just been registered. False
// covers an older build, a failed write and an error alike.
bool VerificaVersioneApplicazione() {
    const QString sigla = PrgConf.AppInfo.Sigla;
    const QString anno = AnnoApplicazioneDi(sigla);
    const QString build = PrgConf.AppInfo.Build;
    try {
        QString registrata, primoAvvio, utente, computer;
        {
            const TQueryAperta q(
                EseguiQuery(SQLSelect({CampoBuild, CampoFirstRun, CampoUserName, CampoComputer}) +
                            SQLFrom(TabellaVersioni) + CondizioneApplicazione(sigla, anno)));
            // A query that did not open must not pass for an empty result, which would insert a
            // row. The exception is caught below and ends in false.
            if (!q)
                RaiseEccezione(QStringLiteral("Lettura della tabella non riuscita"),
                               QStringLiteral("VerificaVersioneApplicazione"));
            // No row yet for this program and year: this build becomes the registered one, and the
            // outcome of the insert is the answer.
            if (q->IsEmpty())
                return RegistraVersione(sigla, anno, true);
            // The values are copied out because the query object ends with this block, before the
            // row may be updated and before any message waits for the user.
            registrata = q->FieldByName(CampoBuild)->AsString().trimmed();
            primoAvvio = DataDaCampo(q->FieldByName(CampoFirstRun)->Value());
            utente = q->FieldByName(CampoUserName)->AsString().trimmed();
            computer = q->FieldByName(CampoComputer)->AsString().trimmed();
        }

        // Result 1 leaves the row untouched and 2 overwrites it with this installation's data,
        // including the date. Anything else is handled as a build older than the registered one.
        switch (ConfrontaBuild(build, registrata)) {
        case 1:
            return true;
        case 2:
            return RegistraVersione(sigla, anno, false);
        default:
            break;
        }
        if (registrata.contains(QLatin1String(".0.0")))
            ViewMessaggio(
                {QStringLiteral(
                     "Attenzione: per un corretto funzionamento con le altre procedure già installate,"),
                 QStringLiteral("è necessario aggiornare l'applicazione corrente alla versione: ") +
                     registrata + QStringLiteral(" o superiore"),
                 QString(), QStringLiteral("Versione corrente: ") + build},
                QString(), mtInformation);
        else
            ViewMessaggio({QStringLiteral("Attenzione: l'applicazione corrente ha una versione"),
                           QStringLiteral("precedente all'ultima installata."), QString(),
                           QStringLiteral("Versione corrente: ") + build,
                           QStringLiteral("Ultima versione installata: ") + registrata, QString(),
                           QStringLiteral("Installata il: ") + primoAvvio,
                           QStringLiteral("Nome utente: ") + utente,
                           QStringLiteral("Nome computer: ") + computer, QString(),
                           QStringLiteral("Aggiornare l'applicazione alla versione: ") + registrata +
                               QStringLiteral(" o superiore")},
                          QString(), mtInformation);
        if (ControlloAggiornamentiProgramma)
            ControlloAggiornamentiProgramma();
        return false;
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("VerificaVersioneApplicazione"),
                                  {QStringLiteral("Nome tabella: tbl_app_version"),
                                   QStringLiteral("Sigla: ") + sigla, QStringLiteral("Anno: ") + anno,
                                   QStringLiteral("Build: ") + build});
        return false;
    }
}

void GetVersioneApplicazione(int IdApplicazione, TBuildWord& Versione) {
    Versione = {};
    const QString riga = QStringLiteral("Id applicazione: ") + QString::number(IdApplicazione);
    const TApplicazione* app = nullptr;
    for (const TApplicazione& a : ElencoApplicazioni())
        if (a.Numero == IdApplicazione)
            app = &a;
    if (!app) {
        ViewMessaggio({QStringLiteral("Funzione: SetMinVersionApp"),
                       QStringLiteral("Index applicazione non trovata"), riga},
                      QString(), mtInformation);
        return;
    }
    try {
        const QString sigla = QString::fromLatin1(app->Sigla);
        QString build;
        {
            const TQueryAperta q(EseguiQuery(SQLSelect({CampoBuild}) + SQLFrom(TabellaVersioni) +
                                             CondizioneApplicazione(sigla, AnnoApplicazioneDi(sigla))));
            if (!q)
                RaiseEccezione(QStringLiteral("Lettura della tabella non riuscita"),
                               QStringLiteral("GetVersioneApplicazione"));
            if (!q->IsEmpty())
                build = q->FieldByName(CampoBuild)->AsString();
        }
        const QStringList parti = build.split(QLatin1Char('.'));
        quint16 numeri[4] = {};
        // Missing parts stay 0 and a part that is not a number counts as 0: "2.5.x" gives 2, 5, 0,
        // 0. A number that does not fit 16 bits, as in "2.70000", raises an exception instead of
        // being cut, and the whole version becomes zeros.
        for (int i = 0; i < 4 && i < parti.size(); ++i) {
            bool ok = false;
            const qlonglong n = parti[i].trimmed().toLongLong(&ok);
            if (ok && (n < 0 || n > 65535))
                RaiseEccezione(QStringLiteral("Valore fuori intervallo: ") + parti[i],
                               QStringLiteral("GetVersioneApplicazione"));
            numeri[i] = ok ? quint16(n) : 0;
        }
        Versione = {numeri[0], numeri[1], numeri[2], numeri[3]};
    } catch (...) {
        Versione = {};
        SegnalaEccezioneParametri(QStringLiteral("GetVersioneApplicazione"), {riga});
    }
}

// True when at least one of the codes is in this year's ISA table, not necessarily all of them.
// False can also mean that the query failed.
bool EsisteCodiceISA(const QStringList& Codici) {
    // Without codes the statement would end in a bare "where".
    if (Codici.isEmpty())
        return false;
    try {
        QStringList condizioni;
        for (const QString& c : Codici)
            condizioni << SQLConfrontoStr(CampoKey1, 0, c);
        const TQueryAperta q(EseguiQuery(QStringLiteral("select count(*) as conteggio from tbgen_") +
                                         QString::fromLatin1(AnnoApplicazione) +
                                         QStringLiteral("_isa where ") +
                                         condizioni.join(QStringLiteral(" or "))));
        return q && q->Fields(0) && q->Fields(0)->AsInteger() > 0;
    } catch (...) {
        SegnalaEccezione(QStringLiteral("EsisteCodiceISA"));
        return false;
    }
}

void AggiornaTabellaLookupAnagraficaUnica() {
    QString nome;
    try {
        const QString tabella = GetNomeTabellaDaIdRes(0);
        if (tabella.isEmpty())
            return;
        // The lower-casing covers the whole name: table "Anag" in database "Studio" gives
        // "#anag_studio". It is built before the checks so that the error report can show it.
        nome = QLatin1Char('#') + (tabella + QLatin1Char('_') + GetNomeDatabase()).toLower();
        // Both names come from outside the program's text (definition files, the server).
        if (!NomeIdentificatoreValido(tabella) || !NomeIdentificatoreValido(nome))
            RaiseEccezione(QStringLiteral("Nome di tabella non valido"),
                           QStringLiteral("AggiornaTabellaLookupAnagraficaUnica"));
        // A table left by an earlier call is dropped first, so the copy starts from the current
        // rows.
        if (UniDB->EsisteTabella(nome, false))
            UniDB->EliminaTabella(nome);
        // The name stays empty unless the copy succeeds, so readers of PrgConf are not pointed at
        // the table just dropped.
        PrgConf.LookupAU.NomeTabella.clear();
        TQueryAperta q(EseguiQuery(SQLSelect({CampoKey1, QStringLiteral("part_iva"),
                                              QStringLiteral("cogn_rag_s"), QStringLiteral("nome")}) +
                                   SQLFrom(tabella)));
        if (q) {
            PrgConf.LookupAU.NomeTabella = nome;
            if (!UniDB->CreaTabellaTemp(q, nome, TUniDB::batCopy, false))
                PrgConf.LookupAU.NomeTabella.clear();
            q.Chiudi();
            // The reload comes after the query is closed and runs even when the copy failed; the
            // form then finds an empty table name.
            if (RicaricaLookupMainForm)
                RicaricaLookupMainForm();
        }
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("AggiornaTabellaLookupAnagraficaUnica"),
                                  {QStringLiteral("LookupAU: ") + nome});
        PrgConf.LookupAU.NomeTabella.clear();
    }
}

bool AggiornaInfoPC() {
    return false;
}
