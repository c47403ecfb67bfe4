#include "taxpayers/LibLookupMaschere.h"

#include "database/sessione/LibDBValori.h"
#include "framework/LibEccezioni.h"
#include "framework/LibUtils.h"
#include "shell/LibServiziEsterni.h"

#include <optional>

namespace {

const QString TabellaComuni = QStringLiteral("tbgen_cfdati15");
const QString TabellaAddizionaliSaldo = QStringLiteral("tbgen_2014_addizionali2013");
const QString TabellaAddizionaliAcconto = QStringLiteral("tbgen_2014_addizionali2014");
// The advance takes a 2025 rate only when it was published by 20 December 2024.
const QString PubblicazioneAccontoEntro = QStringLiteral("21/12/2024");

QString TestoCampo(TDataSet* Q, int NumeroCampo) {
    return GetValoreCampo(Q, Q->RecNo(), NumeroCampo, QString(), true, varString).toString();
}

// "select * from <Tabella> where ( key1 = <Codice> ) ", opened; nothing without a table.
TUniQuery* ApriRigaCodice(const QString& Tabella, const QString& Codice, const QString& AltraCondizione = {}) {
    if (Tabella.isEmpty())
        return nullptr;
    return EseguiQuery(SQLSelect({}) + SQLFrom(Tabella) +
                       SQLWhere(SQLConfrontoStr(QStringLiteral("key1"), 0, Codice)) +
                       (AltraCondizione.isEmpty() ? QString() : SQLAnd(AltraCondizione)));
}

// The rate in the fourth column of the row found; nothing without a row.
std::optional<double> AliquotaTrovata(TUniQuery* Q) {
    if (!Q || Q->IsEmpty())
        return std::nullopt;
    return GetValoreCampo(Q, 1, 4, 0.0, true, varDouble).toDouble();
}

// The browse grid over the rows of an open query, every column shown; the first column is what
// the grid returns. True with the query left on the chosen row (the first with that value).
bool ScegliRigaTabella(TDataSet* Q, const QString& Caption, const QStringList& Didascalie) {
    if (!Q || Q->FieldCount() == 0)
        return false;
    TGrigliaSelezione griglia;
    griglia.Caption = Caption;
    griglia.Campi = Q->NomiCampi();
    griglia.CampoChiave = griglia.Campi.front();
    griglia.Didascalie = Didascalie;
    griglia.MessaggioVuota = QStringLiteral("Tabella vuota");
    QList<QStringList> righe;
    for (Q->First(); !Q->Eof(); Q->Next()) {
        QStringList riga;
        for (int i = 0; i < Q->FieldCount(); ++i)
            riga << Q->Fields(i)->AsString();
        righe << riga;
    }
    QString scelta;
    if (!ServiziEsterni().ViewDBGridFormDefWidth(griglia, righe, scelta))
        return false;
    for (Q->First(); !Q->Eof(); Q->Next())
        if (Q->Fields(0)->AsString() == scelta)
            return true;
    return false;
}

} // namespace

bool Get_Zona_Postale(const QString& CodComune) {
    bool multiCap = false;
    TUniQuery* q = nullptr;
    try {
        if (CodComune.isEmpty() || !EsisteCampo(TabellaComuni, {QStringLiteral("zonepostal")}))
            return false;
        q = EseguiQuery(SQLSelect({QStringLiteral("comune")}) + SQLFrom(TabellaComuni) +
                        SQLWhere(SQLConfrontoStr(QStringLiteral("key1"), 0, CodComune)) +
                        SQLAnd(SQLConfrontoStr(QStringLiteral("zonepostal"), 0, QStringLiteral("X"))));
        multiCap = q && !q->IsEmpty();
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("Get_Zona_Postale"), {CodComune});
    }
    ChiudiQuery(q);
    return multiCap;
}

void GetDescrizioneCodice(const QString& NomeTabella, const QString& Codice, QString& Descrizione) {
    Descrizione.clear();
    TUniQuery* q = ApriRigaCodice(NomeTabella, Codice);
    if (q && !q->IsEmpty())
        Descrizione = GetValoreCampo(q, 1, 2, QString(), true, varString).toString();
    ChiudiQuery(q);
}

bool SelezionaCodiceAteco(const QString& NomeTabella, QString& Codice, QString& Descrizione) {
    Codice.clear();
    Descrizione.clear();
    if (NomeTabella.isEmpty())
        return false;
    const QString caption = NomeTabella == QLatin1String("tbgen_2007_atecofin") ? QStringLiteral("\"Vecchi\" codici ATECO")
                            : NomeTabella == QLatin1String("tbgen_ateco2025")   ? QStringLiteral("\"Nuovi\" codici ATECO")
                                                                                : QString();
    TUniQuery* q = EseguiQuery(SQLSelect({}) + SQLFrom(NomeTabella));
    const bool scelto = ScegliRigaTabella(q, caption, {});
    if (scelto) {
        Codice = TestoCampo(q, 1);
        Descrizione = TestoCampo(q, 2);
    }
    ChiudiQuery(q);
    return scelto;
}

double GetPercentualeAddizionale(const QString& CodComune, bool Saldo) {
    if (CodComune.isEmpty() || !SessioneConnessa())
        return 0;
    if (!UniDB->EsisteTabella(TabellaAddizionaliAcconto, false)) {
        ViewMessaggio({QStringLiteral("Tabella addizionali non trovata"), TabellaAddizionaliAcconto,
                       QStringLiteral("è possibile effettuare il download dal sito internet")},
                      {}, mtWarning);
        return 0;
    }
    std::optional<double> aliquota;
    TUniQuery* q = nullptr;
    try {
        if (!Saldo) {
            q = ApriRigaCodice(TabellaAddizionaliAcconto, CodComune,
                               SQLConfrontoData(QStringLiteral("DATA_PUBBL"), 2, PubblicazioneAccontoEntro));
            aliquota = AliquotaTrovata(q);
            ChiudiQuery(q);
        }
        if (!aliquota && UniDB->EsisteTabella(TabellaAddizionaliSaldo, false)) {
            q = ApriRigaCodice(TabellaAddizionaliSaldo, CodComune);
            aliquota = AliquotaTrovata(q);
        }
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("GetPercentualeAddizionale"),
                                  {QStringLiteral("Codice comune: ") + CodComune});
    }
    ChiudiQuery(q);
    return aliquota.value_or(0);
}
