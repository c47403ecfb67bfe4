#include "telematic/LibFirmaLettere.h"

#include "database/definizioni/LibResUtils.h"
#include "database/sessione/LibDB.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibEccezioni.h"
#include "framework/LibGlobals.h"
#include "framework/LibUtilsMessaggi.h"
#include "program/ColonneFrontespizio.h"
#include "program/Y317Servizi.h"
#include "taxpayers/LibBatchForm.h"
#include "taxpayers/LibUtilsAnagrafica.h"

#include <QDate>
#include <QVariantList>
#include <optional>

namespace {

constexpr int IdResAnagraficaUnica = 0;
const QString BaseLettera = QStringLiteral("2025-letteraimpegno-red.pdf");

QString TabellaDichiaranti() {
    return GetNomeTabellaDaIdRes(PrgConf.SelDich.IdRes);
}

QString Testo(TDataSet* Righe, const QString& Colonna) {
    const QVariant v = GetValoreCampo(Righe, -1, Colonna, QVariant(), true, varVariant);
    // A date column prints as the program writes dates, whatever the engine hands back.
    if (v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime)
        return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    return v.toString().trimmed();
}

// Values at size 10, no letter spacing; Allineamento 0 left, 2 centred.
void Scrivi(const QString& Campo, const QString& Valore, quint8 Allineamento) {
    EseguiServizio(&TServiziProgramma::FastScrivodatopdf, Campo, Valore, false, Allineamento, 10, false,
                   quint8(0));
}

// "surname name" of the registry card of CodFisc; nothing when the registry has no card.
std::optional<QString> NomeInAnagrafica(const QString& CodFisc) {
    TQueryAperta Scheda(EseguiQuery(SQLSelect({QStringLiteral("cogn_rag_s"), QStringLiteral("nome")}) +
                                    SQLFrom(GetNomeTabellaDaIdRes(IdResAnagraficaUnica)) +
                                    SQLWhere(SQLConfrontoStr(QStringLiteral("key1"), 0, CodFisc))));
    if (!Scheda)
        throw Exception(QStringLiteral("Anagrafica centrale non leggibile"));
    if (Scheda->IsEmpty())
        return std::nullopt;
    Scheda->First();
    return Testo(Scheda, QStringLiteral("cogn_rag_s")) + u' ' + Testo(Scheda, QStringLiteral("nome"));
}

// Field Campo with the registry name of CodFisc, or empty with Errore shown when there is no card:
// whether the name was written.
bool ScriviNome(const QString& Campo, const QString& CodFisc, const QString& Errore) {
    const std::optional<QString> Nome = NomeInAnagrafica(CodFisc);
    if (!Nome)
        ViewMessaggio({Errore}, {}, mtError);
    Scrivi(Campo, Nome.value_or(QString()), 0);
    return Nome.has_value();
}

// "1 dichiarazione" or "N dichiarazioni" (any noun phrase with its two forms).
QString Numero(int n, const QString& Singolare, const QString& Plurale) {
    return QString::number(n) + u' ' + (n == 1 ? Singolare : Plurale);
}

QString Dichiarazioni(int n) {
    return Numero(n, QStringLiteral("dichiarazione"), QStringLiteral("dichiarazioni"));
}

// Ticks the flags of the return Key: true when its row was found and written.
bool Firma(const QString& Key) {
    // One keyed update: the batch window already holds this return's lock, so the table is neither
    // opened nor locked as a whole. A failed statement is reported by the database layer under
    // "firma" and the run goes on with the next return.
    try {
        const QString Aggiorna = QStringLiteral("update ") + TabellaDichiaranti() + QStringLiteral(" set ") +
                                 ColonnaFirmaDichiarante + QStringLiteral(" = '', ") +
                                 ColonnaFirmaIntermediario + QStringLiteral(" = case when ") +
                                 ColonnaDataImpegno + QStringLiteral(" is not null then '' else ") +
                                 ColonnaFirmaIntermediario + QStringLiteral(" end where ");
        const QVariantList Firme{QStringLiteral("X"), QStringLiteral("X")};
        // The window hands over the table's own keys, which the key's index finds; only a key
        // written in another case needs the comparison that reads the whole table.
        int Righe = UniDB->EseguiSQLValori(Aggiorna + QStringLiteral("key1 = ''"), Firme + QVariantList{Key},
                                           QStringLiteral("firma"), true);
        if (Righe == 0)
            Righe = UniDB->EseguiSQLValori(Aggiorna + QStringLiteral("upper(key1) = ''"),
                                           Firme + QVariantList{Key.toUpper()}, QStringLiteral("firma"), true);
        return Righe > 0;
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("firma"), {Key});
        return false;
    }
}

// A letter made without the intermediary's name (no registry card) is counted apart, for the user
// to complete the card and make it again.
enum class TEsitoLettera { Prodotta, ProdottaSenzaNomeIntermediario, SenzaIntermediario, NonTrovata, NonProdotta };

TEsitoLettera Lettera(const QString& Key, bool Checked, bool DocuWare) {
    QString NomeFile;
    bool Iniziata = false;
    try {
        TQueryAperta Riga(EseguiQuery(
            SQLSelect({ColonnaIntermediario, ColonnaDataImpegno, ColonnaPredispostaDa}) +
            SQLFrom(TabellaDichiaranti()) + SQLWhere(SQLConfrontoStr(QStringLiteral("key1"), 0, Key))));
        if (!Riga)
            throw Exception(QStringLiteral("Dichiarazione non leggibile"));
        if (Riga->IsEmpty())
            return TEsitoLettera::NonTrovata;
        Riga->First();
        const QString Intermediario = Testo(Riga, ColonnaIntermediario);
        if (Intermediario.isEmpty())
            return TEsitoLettera::SenzaIntermediario;
        const QString DataImpegno = Testo(Riga, ColonnaDataImpegno);
        const QString Preparata = Testo(Riga, ColonnaPredispostaDa);
        Riga.Chiudi();

        // Named by the return's key: the tax code alone would let a second return overwrite the first's
        // letter.
        if (!EseguiServizio(&TServiziProgramma::FastInizializzaPdf, PrgConf.AppInfo.Sigla, Key,
                            QStringLiteral("Impegno"), Checked, quint8(DocuWare ? 1 : 0), NomeFile))
            return TEsitoLettera::NonProdotta;
        Iniziata = true;
        EseguiServizio(&TServiziProgramma::fastInitpagepdf, BaseLettera, QStringLiteral(" "), 1, true);
        Scrivi(QStringLiteral("1"), PrgConf.AppInfo.Titolo, 2);
        Scrivi(QStringLiteral("2"), QStringLiteral("2025"), 2);
        Scrivi(QStringLiteral("4"), Intermediario, 0);
        const bool NomeIntermediario =
            ScriviNome(QStringLiteral("3"), Intermediario,
                       QStringLiteral("I dati dell'intermediario non sono presenti in Anagrafica centrale"));
        const bool DalContribuente = Preparata == QLatin1String("C") || Preparata == QLatin1String("1");
        const bool DallIntermediario = Preparata == QLatin1String("A") || Preparata == QLatin1String("2");
        Scrivi(QStringLiteral("5"), DalContribuente ? QStringLiteral("X") : QString(), 2);
        Scrivi(QStringLiteral("6"), DallIntermediario ? QStringLiteral("X") : QString(), 2);
        ScriviNome(QStringLiteral("7"), PrgConf.CurrDich.CodFiscReale,
                   QStringLiteral("I dati del dichiarante non sono presenti in Anagrafica centrale"));
        Scrivi(QStringLiteral("8"), PrgConf.CurrDich.CodFiscReale, 0);
        Scrivi(QStringLiteral("9"), DataImpegno, 2);
        EseguiServizio(&TServiziProgramma::FastDonePagePdf, NomeFile, 1, false);
        QString Dati;
        GetDatiAnagraficiPdf(Key, Dati);
        if (!EseguiServizio(&TServiziProgramma::FastGeneraMostraPdf, NomeFile, Dati))
            return TEsitoLettera::NonProdotta;
        return NomeIntermediario ? TEsitoLettera::Prodotta : TEsitoLettera::ProdottaSenzaNomeIntermediario;
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("LetteraImpegno"), {Key});
        // The letter is given up: no file, no line in the produced-PDF list.
        if (Iniziata)
            EseguiServizio(&TServiziProgramma::FastGeneraMostraPdf, QString(), QString());
        return TEsitoLettera::NonProdotta;
    }
}

} // namespace

void FirmaAutomatica() {
    if (ViewQueryMessaggioRighe({QStringLiteral("Con questa funzione viene barrata automaticamente"),
                                 QStringLiteral("la casella della FIRMA della dichiarazione, inoltre"),
                                 QStringLiteral("se il campo DATA IMPEGNO risulta compilato viene"),
                                 QStringLiteral("barrata la casella della FIRMA dell'intermediario"),
                                 QStringLiteral("Vuoi continuare....?")},
                                QStringLiteral("Firma automatica"), mtConfirmation, {mbYes, mbNo},
                                mbNo) != mrYes)
        return;
    int Scelte = 0;
    int Firmate = 0;
    const auto Conta = [&Scelte, &Firmate](const QString& Key, bool, bool) {
        ++Scelte;
        Firmate += Firma(Key) ? 1 : 0;
        return 0;
    };
    ViewBatchForm(Conta, true, {}, TabellaDichiaranti(), QStringLiteral("key1"), false, QStringLiteral("Selezione"),
                  QString(), false, true, true);
    // The run ends saying what it did, also when nothing was chosen or the window was closed.
    if (Scelte == 0) {
        ViewMessaggio({QStringLiteral("Nessuna dichiarazione scelta: nessuna firma apposta.")},
                      QStringLiteral("Firma automatica"), mtInformation);
        return;
    }
    QStringList Righe{QStringLiteral("Firma apposta su ") + Dichiarazioni(Firmate) + u'.'};
    if (Firmate < Scelte)
        Righe << Dichiarazioni(Scelte - Firmate) +
                     (Scelte - Firmate == 1 ? QStringLiteral(" non firmata") : QStringLiteral(" non firmate")) +
                     QStringLiteral(" (non più in archivio, o per l'errore segnalato).");
    ViewMessaggio(Righe, QStringLiteral("Firma automatica"), Firmate < Scelte ? mtWarning : mtInformation);
}

qint32 FirmaDichiarazione(const QString& Key, bool, bool) {
    Firma(Key);
    return 0;
}

void StampaLettereImpegno() {
    int Scelte = 0;
    int Prodotte = 0;
    int SenzaNomeIntermediario = 0;
    int SenzaIntermediario = 0;
    int NonTrovate = 0;
    const auto Conta = [&](const QString& Key, bool Checked, bool DocuWare) {
        ++Scelte;
        switch (Lettera(Key, Checked, DocuWare)) {
        case TEsitoLettera::Prodotta:
            ++Prodotte;
            break;
        case TEsitoLettera::ProdottaSenzaNomeIntermediario:
            ++Prodotte;
            ++SenzaNomeIntermediario;
            break;
        case TEsitoLettera::SenzaIntermediario:
            ++SenzaIntermediario;
            break;
        case TEsitoLettera::NonTrovata:
            ++NonTrovate;
            break;
        case TEsitoLettera::NonProdotta:
            break;
        }
        return 0;
    };
    EseguiServizio(&TServiziProgramma::InitPdfTotale);
    const bool Ok = ViewBatchForm(Conta, true, {}, TabellaDichiaranti(), QStringLiteral("key1"), false,
                                  QStringLiteral("Selezione"), QStringLiteral("&Archivia"), false, false, true);
    EseguiServizio(&TServiziProgramma::DonePdfTotale, Ok);
    // The run ends saying what it did, also when nothing was chosen or the window was closed.
    const QString Caption = QStringLiteral("Lettere d'impegno");
    if (Scelte == 0) {
        ViewMessaggio({QStringLiteral("Nessuna dichiarazione scelta: nessuna lettera d'impegno prodotta.")},
                      Caption, mtInformation);
        return;
    }
    const int NonProdotte = Scelte - Prodotte - SenzaIntermediario - NonTrovate;
    QStringList Righe{
        (Prodotte == 1 ? QStringLiteral("Prodotta ") : QStringLiteral("Prodotte ")) +
        Numero(Prodotte, QStringLiteral("lettera d'impegno"), QStringLiteral("lettere d'impegno")) +
        (SenzaNomeIntermediario > 0 ? QStringLiteral(", ") + QString::number(SenzaNomeIntermediario) +
                                          QStringLiteral(" senza il nome dell'intermediario: inserirlo in Anagrafica centrale.")
                                    : QStringLiteral("."))};
    if (SenzaIntermediario > 0)
        Righe << Dichiarazioni(SenzaIntermediario) +
                     QStringLiteral(" senza intermediario che si è impegnato alla trasmissione: nessuna lettera.");
    if (NonTrovate > 0)
        Righe << Dichiarazioni(NonTrovate) + QStringLiteral(" non più in archivio: nessuna lettera.");
    if (NonProdotte > 0)
        Righe << Numero(NonProdotte, QStringLiteral("lettera non prodotta"), QStringLiteral("lettere non prodotte")) +
                     QStringLiteral(": vedere i messaggi precedenti.");
    ViewMessaggio(Righe, Caption, NonProdotte > 0 || SenzaNomeIntermediario > 0 ? mtWarning : mtInformation);
}

qint32 LetteraImpegno(const QString& Key, bool Checked, bool DocuWare) {
    Lettera(Key, Checked, DocuWare);
    return 0;
}
