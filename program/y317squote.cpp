#include "program/y317squote.h"

#include "database/definizioni/LibResUtils.h"
#include "database/sessione/LibDB.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibEccezioni.h"
#include "framework/LibGlobals.h"
#include "framework/LibUtils.h"
#include "program/Y317Servizi.h"
#include "shell/LibStatoQuadri.h"
#include "taxpayers/LibAnagraficaUnica.h"
#include "taxpayers/LibBatchForm.h"
#include "taxpayers/LibUtilsAnagrafica.h"

#include <array>

namespace {

constexpr int IdResQuadroRS = 34;
const QString BaseQuote = QStringLiteral("ZOV-2025-Quote.pdf");
// The pages a run of the batch window wrote: a run that wrote none says why.
int PagineScritte = 0;

// Values at size 10, no letter spacing, written as they are.
void Scrivi(const QString& Campo, const QString& Valore, quint8 Allineamento) {
    EseguiServizio(&TServiziProgramma::FastScrivodatopdf, Campo, Valore, false, Allineamento, 10, false, quint8(0));
}

// A card's name, first name, tax code, town, province, street and postal code on seven fields in
// a row from the first, left-aligned.
void ScriviScheda(int PrimoCampo, const std::array<QString, 7>& Valori) {
    for (int i = 0; i < 7; ++i)
        Scrivi(QString::number(PrimoCampo + i), Valori[size_t(i)], 0);
}

// A column of the current RS row (record -1: the current one) as printed: amounts as the program writes numbers ("50", not
// the engine's "50.00000"), nothing for an empty one.
QString Importo(TDataSet* Righe, const QString& Colonna) {
    const QVariant v = GetValoreCampo(Righe, -1, Colonna, QVariant(), true, varVariant);
    if (v.isNull() || v.toString().trimmed().isEmpty())
        return {};
    return FloatToStr(v.toDouble());
}

QString Testo(TDataSet* Righe, const QString& Colonna) {
    return GetValoreCampo(Righe, -1, Colonna, QString(), true, varString).toString().trimmed();
}

// One page for participant k of the current RS row.
void PaginaPartecipante(TDataSet* Righe, int k, const QString& CodFiscPartecipante, int Pagina) {
    const QString n = QString::number(k);
    QString Produttore;
    GetElaboratoDa(true, {}, {}, 0, Produttore);
    EseguiServizio(&TServiziProgramma::fastInitpagepdf, BaseQuote, Produttore, Pagina, true);
    ScriviIntestazioneQuote();
    if (GetAnagraficaUnica(CodFiscPartecipante))
        ScriviScheda(8, {AUdati.Cognome_denominazione, AUdati.Nome, AUdati.Codice_Fiscale, AUdati.Comune_luogo_attivita,
                         AUdati.Prov_luogo_attivita, AUdati.Ind_luogo_attivita, AUdati.Cap_luogo_attivita});
    Scrivi(QStringLiteral("15"), Importo(Righe, QStringLiteral("possesso") + n), 0);
    Scrivi(QStringLiteral("16"), Testo(Righe, QStringLiteral("tipoh")), 2);
    // Field 20 stays empty.
    const std::pair<const char*, const char*> Importi[] = {
        {"17", "quotadiff"}, {"18", "ritenutaa"}, {"19", "ritdicui"}, {"21", "ace"}};
    for (const auto& [Campo, Colonna] : Importi)
        Scrivi(QLatin1String(Campo), Importo(Righe, QLatin1String(Colonna) + n), 2);
    EseguiServizio(&TServiziProgramma::FastDonePagePdf, QString(), Pagina, false);
}

} // namespace

void ScriviIntestazioneQuote() {
    if (!GetAnagraficaUnica(PrgConf.CurrDich.CodFiscReale))
        return;
    ScriviScheda(1, {AUdati.Cognome_denominazione, AUdati.Nome, AUdati.Codice_Fiscale, AUdati.Comune_gruppo_2,
                     AUdati.Prov_gruppo_2, AUdati.Ind_gruppo_2, AUdati.Cap_gruppo_2});
}

qint32 StampaModelloQuote(const QString&, bool Checked, bool DocuWare) {
    QString NomeFile;
    try {
        if (!EseguiServizio(&TServiziProgramma::FastInizializzaPdf, PrgConf.AppInfo.Sigla, PrgConf.CurrDich.CodFiscEsteso,
                            QStringLiteral("Prospetto quote"), Checked, quint8(DocuWare ? 1 : 0), NomeFile))
            return 0;
        // The rows of this return (a further return "…_2" has its own), in element order on
        // both engines.
        const QString Tabella = GetNomeTabellaDaIdRes(IdResQuadroRS);
        TQueryAperta Righe(Tabella.isEmpty() ? nullptr
                                             : EseguiQuery(SQLSelect({}) + SQLFrom(Tabella) +
                                                           SQLWhere(SQLConfrontoStr(QStringLiteral("key1"), 0,
                                                                                    PrgConf.CurrDich.CodFiscEsteso)) +
                                                           QStringLiteral(" order by key2")));
        if (!Righe) {
            // Nothing was read: the document ends without a file.
            EseguiServizio(&TServiziProgramma::FastGeneraMostraPdf, QString(), QString());
            return 0;
        }
        int Pagina = 0;
        for (Righe->First(); !Righe->Eof(); Righe->Next())
            for (int k = 1; k <= 2; ++k) {
                const QString CodFisc = Testo(Righe, QStringLiteral("cod_fisc_") + QString::number(k));
                if (!CodFisc.isEmpty())
                    PaginaPartecipante(Righe, k, CodFisc, ++Pagina);
            }
        Righe = TQueryAperta();
        PagineScritte += Pagina;
        QString Dati;
        GetDatiAnagraficiPdf(PrgConf.CurrDich.CodFiscEsteso, Dati);
        EseguiServizio(&TServiziProgramma::FastGeneraMostraPdf, NomeFile, Dati);
    } catch (...) {
        SegnalaEccezione(QStringLiteral("StampaModelloQuote"));
        // The document is given up: no file, no line in the collection.
        EseguiServizio(&TServiziProgramma::FastGeneraMostraPdf, QString(), QString());
    }
    return 0;
}

bool ApriStampaModelloQuote() {
    EseguiServizio(&TServiziProgramma::InitPdfTotale);
    PagineScritte = 0;
    const bool Ok = ViewBatchForm(StampaModelloQuote, true, {}, GetNomeTabellaDaIdRes(IdResFrontespizio),
                                  QStringLiteral("key1"), false, QStringLiteral("Selezione"),
                                  QStringLiteral("&Archivia stampa"), false, true, true);
    EseguiServizio(&TServiziProgramma::DonePdfTotale, Ok);
    if (Ok && PagineScritte == 0)
        ViewMessaggio({QStringLiteral("Nessun prospetto quote prodotto."),
                       QStringLiteral("Il prospetto riporta le quote dei collaboratori dell'impresa familiare indicati "
                                      "nel quadro RS (codice fiscale del collaboratore): nessuna delle dichiarazioni "
                                      "elaborate ne indica.")},
                      {}, mtInformation);
    return true;
}
