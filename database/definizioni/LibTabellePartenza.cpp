/*
 * Brings the tables of the model to their defined structure and shows the progress on the splash
 * window. One routine handles a single definition: it creates the table when missing, otherwise
 * has it compared and, if different, rebuilt. The full run calls it for the trace table and then
 * for the other ids in ascending order, stopping at the first failure. ResInfoList must be filled
 * beforehand, since its size sets how many ids are visited.
 */
#include "database/definizioni/LibTabellePartenza.h"

#include "database/definizioni/LibResUtils.h"
#include "database/definizioni/LibStruttura.h"
#include "database/definizioni/LibTabelleSistema.h"
#include "framework/LibEccezioni.h"
#include "framework/LibGlobals.h"
#include "framework/LibSplashForm.h"
#include "framework/LibUtilsFile.h"

bool CreaTabella(const QString& NomeTabella, TListaCampiDef& ListaCampi) {
    return UniDB && UniDB->CreaTabella(NomeTabella, ListaCampi);
}

bool CreaTabellaDaIdRes(int IdRes, const QString& PathAlternativa, const QString& NomeAlternativo,
                        bool GeneraMessaggio, bool GeneraIndice) {
    return UniDB &&
           UniDB->CreaTabella(IdRes, PathAlternativa, NomeAlternativo, GeneraMessaggio, GeneraIndice);
}

bool CreaTabellaDiPartenza(int IdRes, bool Messaggi, const TProgressCallBack& CallBack, int Totale) {
    // An id without a definition is passed over as done, so gaps in the numbering do not stop the
    // run.
    if (!EsisteIdRes(IdRes))
        return true;
    if (!UniDB)
        return false;
    QString nome;
    try {
        nome = GetResInfo(IdRes, 2)->GetNomeTabella();
        if (nome.isEmpty())
            return false;
        if (Messaggi)
            InviaEventoApp(MSG_BEFORE_CHECK_FILE_DBF, IdRes, 0);
        if (!UniDB->EsisteTabella(nome, false)) {
            if (CallBack)
                CallBack(QStringLiteral("Creazione tabella: ") + nome, IdRes + 1, Totale);
            return CreaTabellaDaIdRes(IdRes, QString(), QString(), Messaggi, true);
        }
        if (CallBack)
            CallBack(QStringLiteral("Verifica tabella: ") + nome, IdRes + 1, Totale);
        // -1 ends the routine, because a table that could not be compared must not be rebuilt; 0
        // goes straight on to the closing message.
        switch (VerificaStruttura(IdRes)) {
        case -1:
            return false;
        case 1:
            // The rebuild's own progress goes to the splash description and not to CallBack, which
            // has just been told of the table.
            if (!RistrutturaTabella(IdRes, Messaggi, [](const QString& Testo, int Posizione, int Massimo) {
                    ProgressRistrutturazione(Testo, Posizione, Massimo);
                    return 0;
                }))
                return false;
            break;
        default:
            break;
        }
        if (Messaggi)
            InviaEventoApp(MSG_AFTER_CHECK_FILE_DBF, IdRes, 0);
        return true;
    } catch (...) {
        SegnalaEccezioneParametri(
            QStringLiteral("CreaTabellaDiPartenza"),
            {QStringLiteral("Nome tabella: ") + nome, QStringLiteral("IdRes: ") + QString::number(IdRes)});
    }
    return false;
}

bool CreaTabelleDiPartenza(bool Messaggi, const TProgressCallBack& CallBack) {
    if (!UniDB || !UniDB->Connesso())
        return false;
    // Stays -1 until the loop starts, so an error report with -1 points to the steps before it.
    int idRes = -1;
    try {
        SetSplashProgress(QStringLiteral("Analisi tabelle in corso..."), 0, 100);
        const int totale = ResInfoList ? int(ResInfoList->size()) : 0;
        if (!CreaTabellaDiPartenza(ID_RES_LOG_TRACE, Messaggi, CallBack, totale))
            return false;
        for (idRes = 0; idRes < totale; ++idRes)
            if (idRes != ID_RES_LOG_TRACE && !CreaTabellaDiPartenza(idRes, Messaggi, CallBack, totale))
                return false;
        // An empty text with a zero total clears what the last rebuild left in the splash
        // description.
        ProgressRistrutturazione(QString(), 0, 0);
        SetSplashProgress(QStringLiteral("Analisi tabelle completata"), 100, 100);
        if (CallBack)
            CallBack(QStringLiteral("Analisi tabelle completata"), 0, 0);
        return true;
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("CreaTabelleDiPartenza"),
                                  {QStringLiteral("IdRes: ") + QString::number(idRes)});
    }
    return false;
}

bool CreaTabelleSpeciali() {
    SetSplashFormDescr(QStringLiteral("Verifica tabella: Log trace"));
    if (!CreaTabellaDiPartenza(ID_RES_LOG_TRACE, true, nullptr, 0))
        return false;
    SetSplashFormDescr(QStringLiteral("Verifica tabella: Elenco immobili"));
    // Unlike the trace table, this one is created when missing but not compared with its column
    // list when it exists.
    if (!CreaTabellaElencoImmobili())
        return false;
    SetSplashFormDescr(QString());
    return true;
}

// A Totale of zero or less means that the progress has no measure, and the text is shown without a
// percentage.
void ProgressRistrutturazione(const QString& Testo, int Posizione, int Totale) {
    SetSplashFormDescr(Totale > 0
                           ? Testo + QLatin1Char(' ') +
                                 QString::number(PercentualeSuTotale(Totale, Posizione)) + QLatin1Char('%')
                           : Testo);
}
