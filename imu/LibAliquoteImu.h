#pragma once

// The update of the IMU rates table from the rates service: the extract of the requested
// municipalities is downloaded, read, compared with the table kind by kind (municipality, rates,
// deductions, documents) and merged into it municipality by municipality; two PDF reports list the changes with the properties they touch and the
// taxpayers who paid there.
//
// The service account and address come from the machine's settings (key
// Software\Quorvane\ServiziOnline\AliquoteImu): without them nothing is contacted.

#include "platform/Soap.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TDataSet;
class TUniQuery;
class TUniTable;
class TVirtualTable;
class TWaitForm;

// The rates table the update writes.
inline constexpr const char* NomeTabellaAliquoteImu = "ici_2025_aliquote_imu";
// The tax year sent to the service.
inline constexpr const char* AnnoAliquoteImu = "2025";
// The named lock that one workstation at a time holds for the whole update.
inline constexpr const char* LockAggiornaAliquotaImu = "Lock_Aggiorna_Aliquota_IMU";

// The settings of the rates service.
struct TImpostazioniAliquoteImu {
    QString Indirizzo;  // https endpoint (http only to the loopback)
    QString Namespace;  // the SOAP namespace of the operations
    QString Utente;
    QString Password;
    QString FileCA;     // optional CA certificates that the server's certificate must chain to
    int TempoMassimo = 120; // seconds per call
    bool Soap11 = false;    // SOAP 1.1 instead of 1.2
    bool Configurato() const { return !Indirizzo.isEmpty() && !Utente.isEmpty() && !Password.isEmpty(); }
};
// Read from the machine's settings each time.
TImpostazioniAliquoteImu LeggiImpostazioniAliquoteImu();

// A SOAP caller bound to the rates service of the settings (address, namespace, version, time
// allowed, CA); Chiamante, when given, is bound in place of a new one.
TClientSoap GetServizioAliquote(const TImpostazioniAliquoteImu& Impostazioni, TClientSoap Chiamante = {});

// The rates service's operations that the program calls, each one call with its outcome; the
// bytes sent and received show on line 7 of the wait window when one is given.
class TWebServiceAliquote {
public:
    TWebServiceAliquote(const TImpostazioniAliquoteImu& Impostazioni, TWaitForm* WaitForm);
    TEsitoSoap EstrattoXmlAliquoteImu(const QString& Username, const QString& Password, const QString& Anno,
                                      const QString& Province, const QString& Comuni) const;
    TEsitoSoap EstrattoCompletoAliquoteImu(const QString& Username, const QString& Password, const QString& Anno,
                                           const QString& Formato) const;

private:
    TClientSoap FWSSoap;
};

// The update for the municipalities Codici (cadastral codes); an empty list means every
// municipality that the office's properties or rates use. False when the update did not run to
// its end (the user has been told why); true otherwise, also when there was nothing to ask for.
// Callers reload their views only on true. This is the routine of the rates editor's buttons
// "Aggiorna selezionato" and "Aggiorna tutti" and of the property masks' "Aggiorna comuni IMU".
bool AggiornaAliquoteImu(const QStringList& Codici);

// The cadastral codes the land parcels, the buildings (of the taxpayer CodiceFiscale, of all when
// empty) and the rates table NomeTabella use, joined by ",".
void GetCodiceComuni(const QString& CodiceFiscale, const QString& NomeTabella, QString& Codici);

// One update run for the codes joined by ",".
bool EstrattoAliquoteImu(const QString& CodiciComuni, const QString& NomeTabella);

// The cadastral codes of a list joined by ",": the well-formed ones (a letter and three digits)
// in Validi, every other non-empty piece in Scartati.
void SeparaCodiciComuni(const QString& CodiciComuni, QStringList& Validi, QStringList& Scartati);

// Loads the extract file into Table (the rates table's structure) for the requested codes only;
// QCfDati gives the municipalities' names and provinces. False when the file is missing, is no
// XML extract or a value is refused.
// The file is read through once, the requested municipalities' values kept compact; nothing is
// written before it has proved well-formed to its end (an extract that is not XML loads nothing).
// With PerComune the table then holds one municipality at a time: its rows are loaded, handed to
// PerComune with its code, and dropped; so an extract of any size never sits in memory whole.
bool CaricaFileXML(const QString& FileName, TDataSet* Table, TDataSet* QCfDati, const QStringList& CodiciComuni,
                   TWaitForm* WaitForm, const std::function<void(const QString&)>& PerComune = {});

// A date of the extract as the table keeps it: the part before the first blank when it reads as
// "dd/mm/yyyy" with a year from 2000 to 2050, empty otherwise.
void NormalizzaDataEstratto(const QString& Attributo, QString& Data);

// Downloads the extract of Comuni (one code: that municipality; several or none: the complete
// extract) into FileName. False when nothing was written (the user has been told why).
bool ScaricaFileXML(const QString& FileName, const TImpostazioniAliquoteImu& Impostazioni, const QString& Anno,
                    const QString& Province, const QString& Comuni, TWaitForm* WaitForm);

// "Da esaminare", "Esaminata", "Non valida", "Fuori termine", or the number.
QString DescrizioneStatoDocumento(int Stato);

// One update run: the datasets it reads and writes, and its two reports.
class TEstrattoAliquoteImu {
public:
    TEstrattoAliquoteImu(const QString& ACodiceComuniDaEstrarre, const QString& ANomeTabellaAliquoteImu);
    ~TEstrattoAliquoteImu();
    TEstrattoAliquoteImu(const TEstrattoAliquoteImu&) = delete;
    TEstrattoAliquoteImu& operator=(const TEstrattoAliquoteImu&) = delete;

    bool ElaboraEstratto();
    // The same update from an extract already on disk, in place of the download.
    bool ElaboraFileEstratto(const QString& FileName);

    // The checks of one municipality, on its rows as loaded from the extract and as the table
    // holds them (read for a block of municipalities at a time): each reports its kind's changes
    // and marks the kind for the municipality's merge, which replaces every kind marked in one
    // transaction.
    bool CheckVariazioneComune(const QString& CodiceComune);
    bool CheckVariazioneAliquota(const QString& CodiceComune);
    bool CheckVariazioneDetrazione(const QString& CodiceComune);
    bool CheckVariazioneDocumento(const QString& CodiceComune);
    bool ReportTerreni(const QString& CodiceComune, const QString& CodiceAliquota, const QString& SubCodiceAliquota);
    bool ReportFabbricati(const QString& CodiceComune, const QString& CodiceAliquota,
                          const QString& SubCodiceAliquota, const QString& CodiceDetrazione);
    QString GetCognomeNome(const QString& CodFisc);
    void ElaboraComuniNonTrovati(const QStringList& CodiceComuniEstratti);
    void ElaboraImporti(QStringList& ReportImporti, const QStringList& CodiceComuneImporti);

    const QStringList& Report() const { return FReport; }
    const QStringList& ReportImporti() const { return FReportImporti; }
    // The PDFs the last run wrote (empty when it wrote none).
    const QString& FilePdfReport() const { return FFilePdfReport; }
    const QString& FilePdfImporti() const { return FFilePdfImporti; }
    // The codes of the request that were no cadastral code.
    const QStringList& CodiciScartati() const { return FCodiciScartati; }

private:
    struct TDati;
    enum TTipoRecord { trComune, trAliquota, trDetrazione, trDocumento };
    bool CheckVariazione(TTipoRecord Tipo, const QString& CodiceComune);
    bool Sostituisci(const QString& CodiceComune);
    bool ElencoImmobili(bool Fabbricati, const QString& CodiceComune, const QString& CodiceAliquota,
                        const QString& SubCodiceAliquota, const QString& CodiceDetrazione, const QString& Routine);
    bool Elabora(const QString& FileEstratto);
    bool Esegui(const QString& FileEstratto);
    void ScriviReport(const QDateTime& Adesso);

    std::unique_ptr<TDati> D;
    QString FCodiceComuniDaEstrarre;
    QStringList FCodiciRichiesti;
    QStringList FCodiciScartati;
    QString FNomeTabellaAliquoteImu;
    TImpostazioniAliquoteImu FImpostazioni;
    QString FAnno = QString::fromLatin1(AnnoAliquoteImu);
    QString FProvince;
    bool FComuneBloccato = false;
    QStringList FReport;
    QStringList FReportImporti;
    QString FFilePdfReport;
    QString FFilePdfImporti;
};
