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

#include <optional>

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

namespace {

struct TNomi {
    QString Cognome, Nome;
    bool Presenti() const { return !Cognome.isEmpty() || !Nome.isEmpty(); }
};

// The surname (or company name) and the first name in the row of Chiave of the table, from the
// columns named (a column not named reads as empty); empty for a table not named and for no row;
// nothing when the read failed (the query reports it).
std::optional<TNomi> LeggiNomi(const QString& Tabella, const QString& Chiave, const QString& ColonnaCognome,
                               const QString& ColonnaNome) {
    QStringList Colonne{ColonnaCognome, ColonnaNome};
    Colonne.removeAll(QString());
    if (Tabella.isEmpty() || Colonne.isEmpty())
        return TNomi{};
    const TQueryAperta q(EseguiQuery(SQLSelect(Colonne) + SQLFrom(Tabella) +
                                     SQLWhere(SQLConfrontoStr(QString(CampoKey1), 0, Chiave))));
    if (!q)
        return std::nullopt;
    if (q->IsEmpty())
        return TNomi{};
    const auto valore = [&](const QString& Colonna) {
        return Colonna.isEmpty() ? QString()
                                 : GetValoreCampo(q, 1, Colonna, QString(), true, varString).toString().trimmed();
    };
    return TNomi{valore(ColonnaCognome), valore(ColonnaNome)};
}

} // namespace

void GetDatiAnagraficiPdf(const QString& Chiave, QString& Testo) {
    const QString CodFisc = EstraiCodFiscReale(Chiave);
    Testo = CodFisc + QStringLiteral("|||");
    try {
        std::optional<TNomi> Nomi =
            LeggiNomi(GetNomeTabellaDaIdRes(0), CodFisc, QStringLiteral("cogn_rag_s"), QStringLiteral("nome"));
        // A return whose person has no card (imported, or the card never filled in) holds the
        // names in its own taxpayer row, where its frontispiece keeps them.
        if (Nomi && !Nomi->Presenti())
            Nomi = LeggiNomi(GetNomeTabellaDaIdRes(PrgConf.SelDich.IdRes), Chiave, PrgConf.CurrDich.NomeCampoCognome,
                             PrgConf.CurrDich.NomeCampoNome);
        if (!Nomi)
            return;
        Testo = CodFisc + u'|' + Nomi->Cognome + u'|' + (CodFisc.size() == 16 ? Nomi->Nome : QString()) + u'|';
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("GetDatiAnagraficiPdf"), {QStringLiteral("Chiave: ") + Chiave});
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
