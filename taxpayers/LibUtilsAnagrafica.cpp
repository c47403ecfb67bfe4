#include "taxpayers/LibUtilsAnagrafica.h"

#include "database/definizioni/LibResUtils.h"
#include "database/sessione/LibDB.h"
#include "database/sessione/LibDBNomiCampi.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibEccezioni.h"
#include "framework/LibGlobals.h"
#include "framework/LibUtils.h"
#include "shell/LibStatoQuadri.h"
#include "taxpayers/LibAnagraficaUnica.h"

void GetElaboratoDa(bool ConPrefisso, const QString&, const QString&, int, QString& Risultato) {
    Risultato.clear();
    const QString codice = PrgConf.Impostazioni.Globale.CodFiscElaboratoDa;
    if (codice.isEmpty())
        return;
    // A record of its own: the caller may be reading the return's card in AUdati.
    bool trovata = false;
    const TAUdati preparatore = LeggiAnagraficaUnica(codice, trovata);
    if (!trovata)
        return;
    Risultato = (ConPrefisso ? QStringLiteral("Elaborato da: ") : QString()) +
                (preparatore.Cognome_denominazione + u' ' + preparatore.Nome).toUpper();
}

void GetDatiAnagraficiPdf(const QString& CodFisc, QString& Testo) {
    Testo = CodFisc + QStringLiteral("|||");
    try {
        // The central registry's main table.
        const QString tabella = GetNomeTabellaDaIdRes(0);
        if (tabella.isEmpty())
            return;
        TQueryAperta q(EseguiQuery(SQLSelect({}) + SQLFrom(tabella) +
                                   SQLWhere(SQLConfrontoStr(QStringLiteral("key1"), 0, CodFisc))));
        if (!q || q->IsEmpty())
            return;
        const auto valore = [&](const char* Colonna) {
            return GetValoreCampo(q, 1, QLatin1String(Colonna), QString(), true, varString).toString();
        };
        Testo = CodFisc + u'|' + valore("cogn_rag_s") + u'|' +
                (CodFisc.size() == 16 ? valore("nome") : QString()) + u'|';
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("GetDatiAnagraficiPdf"), {QStringLiteral("CodFisc: ") + CodFisc});
    }
}

void MemorizzaTarga(const QString& CodFisc, bool Primo, const QString& Valore) {
    try {
        if (CodFisc.isEmpty() || !PrgConf.Definitiva.Valore || !IsDichiarazioneVerificata(CodFisc))
            return;
        const QString tabella = GetNomeTabellaDaIdRes(IdResFrontespizio, 1);
        if (tabella.isEmpty())
            return;
        EseguiSQL(QStringLiteral("update ") + tabella + QStringLiteral(" set ") +
                      QLatin1String(Primo ? CampoKey97 : CampoKey98) + QStringLiteral(" = ") +
                      Letterale(Valore) + u' ' + SQLWhere(SQLConfrontoStr(CampoKey1, 0, CodFisc)),
                  {tabella}, QStringLiteral("Aggiornamento informazioni ") + CodFisc + QStringLiteral(" )"));
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("MemorizzaTarga"), {QStringLiteral("CodFisc: ") + CodFisc});
    }
}

bool VerificaCodiceNonPartitaIva(const QString& Codice) {
    if (Codice.size() != 11)
        return false;
    ViewMessaggio({QStringLiteral("Il codice non può essere una partita IVA")}, {}, mtError);
    return true;
}

void FormattaImportoNonZero(const QString& Testo, QString& Risultato) {
    const QString t = Testo.trimmed().replace(u'.', u',');
    if (StrToFloatDef(t, 0) == 0) {
        Risultato.clear();
        return;
    }
    Risultato = t;
    const qsizetype virgola = t.indexOf(u',');
    if (virgola < 0)
        Risultato += QStringLiteral(",00");
    else if (t.size() - virgola - 1 == 1)
        Risultato += u'0';
}
