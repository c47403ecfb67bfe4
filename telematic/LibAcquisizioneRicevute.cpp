#include "telematic/LibAcquisizioneRicevute.h"

#include "database/definizioni/LibResUtils.h"
#include "database/sessione/LibDB.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibEccezioni.h"
#include "framework/LibGlobals.h"
#include "framework/LibUtils.h"
#include "framework/LibUtilsFile.h"
#include "framework/LibUtilsMessaggi.h"
#include "framework/LibVer.h"
#include "framework/LibWaitForm.h"
#include "platform/Ambiente.h"
#include "telematic/LibComandiTelematico.h"
#include "telematic/LibProdottoInvio.h"
#include "telematic/LibRegistroTelematico.h"
#include "telematic/LibRicevute.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace {

constexpr int IdResFrontespizioRicevute = 3;

QString TabellaEsistente(int IdRes) {
    const QString nome = IdRes > 0 ? GetNomeTabellaDaIdRes(IdRes, 0) : QString();
    return !nome.isEmpty() && UniDB && UniDB->EsisteTabella(nome, false) ? nome : QString();
}

// The receipt's key in the cache: its name without folder, in lower case.
QString ChiaveCache(const QString& Percorso) {
    return QFileInfo(Percorso).fileName().toLower();
}

} // namespace

QString CodiceFornituraF24(const QString& Codice) {
    return Codice == QLatin1String("I24A0") ? QStringLiteral("F24A0") : QString();
}

QString TestoProtocolloRicevuta(const QString& Protocollo, const QString& Numero, const QString& Etichetta,
                                const QString& DataInvio, const QString& OraInvio) {
    return Protocollo + QStringLiteral(" - ") + Numero + u' ' + Etichetta + QStringLiteral(" DEL: ") +
           DataInvio + u'-' + OraInvio;
}

namespace {

// One row of the register's returns added to the returns of its file.
void AggiungiDichiarazione(QHash<QString, QString>& Dichiarazioni, const TQueryAperta& q) {
    Dichiarazioni.insert(TestoValore(GetValoreCampo(q, QStringLiteral("codfisc"), QString())).trimmed().toUpper(),
                         TestoValore(GetValoreCampo(q, QStringLiteral("key2"), QString())).trimmed());
}

QString SelezioneDichiarazioni(const QString& tabella) {
    return SQLSelect({QStringLiteral("key1"), QStringLiteral("key2"), QStringLiteral("codfisc")}) + SQLFrom(tabella);
}

// DichiarazioniDelFile on the register's table of returns already found (empty: none).
std::optional<QHash<QString, QString>> DichiarazioniInTabella(const QString& tabella, const QString& NomeFile) {
    QHash<QString, QString> r;
    if (tabella.isEmpty())
        return r;
    const TQueryAperta q(EseguiQuery(SelezioneDichiarazioni(tabella) +
                                     SQLWhere(SQLConfrontoStr(QStringLiteral("key1"), 0, NomeFile))));
    if (!q)
        return std::nullopt;
    for (q->First(); !q->Eof(); q->Next())
        AggiungiDichiarazione(r, q);
    return r;
}

// The engines compare a file's name without regard to case: so does the register read whole.
QString ChiaveFile(const QString& NomeFile) {
    return NomeFile.toLower();
}

// Every file's returns, by the file's name as ChiaveFile gives it (empty: no table of returns).
std::optional<TDichiarazioniPerFile> TutteLeDichiarazioni(const QString& tabella) {
    TDichiarazioniPerFile r;
    if (tabella.isEmpty())
        return r;
    const TQueryAperta q(EseguiQuery(SelezioneDichiarazioni(tabella)));
    if (!q)
        return std::nullopt;
    // A file's returns were written together: a row of the same file as the one before is added
    // where that one went, without looking its file up again.
    QString file;
    QHash<QString, QString>* delFile = nullptr;
    for (q->First(); !q->Eof(); q->Next()) {
        const QString f = TestoValore(GetValoreCampo(q, QStringLiteral("key1"), QString()));
        if (!delFile || f != file) {
            file = f;
            delFile = &r[ChiaveFile(f)];
        }
        AggiungiDichiarazione(*delFile, q);
    }
    return r;
}

} // namespace

std::optional<QHash<QString, QString>> DichiarazioniDelFile(const QString& NomeFile) {
    return DichiarazioniInTabella(TabellaEsistente(IdResRegistroDichiarazioni), NomeFile);
}

// ---------------------------------------------------------------------------------------------

TAcquisizioneRicevute::TAcquisizioneRicevute(TFonteRicevute Fonte) : FFonte(Fonte) {
    const QString& sigla = PrgConf.AppInfo.SiglaTel;
    FSiglaAttesa = sigla == QLatin1String("F24A0") && Fonte == TFonteRicevute::Importazione
                       ? QStringLiteral("I24A0")
                       : sigla;
}

void TAcquisizioneRicevute::Segnala(const QString& Percorso, const QString& Causa) {
    FErrori << QFileInfo(Percorso).fileName() + QStringLiteral(": ") + Causa;
}

void TAcquisizioneRicevute::Mostra() {
    if (Avanzamento)
        Avanzamento();
}

bool TAcquisizioneRicevute::ElaboraRicevute() {
    FContatori = {};
    FErrori.clear();
    FNonRegistrati.clear();
    FileCorrente.clear();
    CodiceCorrente.clear();
    // Only a source that exists is offered: without the sending product there is nothing to ask.
    const QString sendora = GetPathSendora();
    bool daSendora = false;
    if (!sendora.isEmpty()) {
        // A choice between two sources, not a confirmation: the question stands alone, with no
        // "Conferma" heading.
        const int r =
            ViewQueryMessaggio(QStringLiteral("Vuoi importare le ricevute da DeskTop Telematico o da Sendora?"),
                               QStringLiteral("Attenzione"), mtCustom, {mbYes, mbNo, mbCancel}, mbYes,
                               {QStringLiteral("DeskTop Telematico"), QStringLiteral("Sendora")});
        if (r != mrYes && r != mrNo)
            return false;
        daSendora = r == mrNo;
    }
    QString cartella;
    if (daSendora) {
        cartella = sendora + QStringLiteral("archivi/pvxarc-1/") + QLatin1String(AnnoApplicazione) + u'/';
    } else {
        // The lookup of Desktop Telematico says itself what it misses (its program, its log, the
        // user's choice), or the user cancelled it: one message is enough.
        QString utente, percorso;
        if (!GetPathDaDesktopTelematico(utente, percorso) || percorso.isEmpty())
            return false;
        cartella = percorso + QStringLiteral("entratel/documenti/ricevute/");
    }
    if (!QFileInfo(cartella).isDir()) {
        ViewMessaggio({QStringLiteral("Cartella delle ricevute non disponibile"),
                       QStringLiteral("Le ricevute sono cercate in: ") + cartella},
                      {}, mtInformation);
        return false;
    }
    ScandisciRicevute(cartella);
    return true;
}

void TAcquisizioneRicevute::ScandisciRicevute(const QString& Cartella) {
    if (Cartella.isEmpty())
        return;
    const QString c = Cartella.endsWith(u'/') ? Cartella : Cartella + u'/';
    FInScansione = true;
    ScandisciCartella(c, 1, [this](const QString& Dove, const QFileInfo& Voce, qint64, qint64) {
        ScansioneRicevuta(Dove, Voce);
    });
    FInScansione = false;
    // The register is given back to the other workstations as soon as the scan ends; the next
    // scan reads the returns again.
    FRegistro.reset();
    FDichiarazioni.reset();
}

void TAcquisizioneRicevute::ScansioneRicevuta(const QString& Cartella, const QFileInfo& Voce) {
    if (!Voce.fileName().toLower().contains(QLatin1String(".rel")))
        return;
    // The file is opened by its own name: only the cache keeps it in lower case.
    const QString percorso = Cartella + Voce.fileName();
    FileCorrente = percorso;
    CodiceCorrente.clear();
    Mostra();
    if (!Voce.isFile()) {
        Segnala(percorso, QStringLiteral("non è un file"));
        return;
    }
    // The file is read once: its header says whether it is a receipt of ours, the rest is its
    // documents. Its length is taken from the bytes read: the folder's listing does not hold it,
    // and asking the file system for it again costs as much as the reading.
    if (!LeggiRicevuta(percorso))
        return;
    const QByteArray& h = FDati;
    // Too short to hold a header: no supply code tells whose it is.
    if (h.size() < LunghezzaRecordRicevuta(lrIntestazione, PrgConf.AppInfo.SiglaTel)) {
        Segnala(percorso, QStringLiteral("ricevuta incompleta (%1 byte)").arg(h.size()));
        return;
    }
    // Receipts of other supplies, and of years this program does not keep, are not its own.
    if (LeggiCampoRicevuta(h, 28, 5) != FSiglaAttesa)
        return;
    const TCampoRicevuta anno = LayoutIntestazione(PrgConf.AppInfo.SiglaTel).Anno;
    const QString a = LeggiCampoRicevuta(h, anno.Posizione, anno.Lunghezza);
    const bool archivio = FFonte == TFonteRicevute::ArchivioSendora;
    if (a != QLatin1String(AnnoApplicazione) && (archivio || a != QLatin1String(AnnoPrecedente)))
        return;
    // The archive's rejected supplies are left to the import, which records them.
    if (archivio) {
        if (LeggiCampoRicevuta(h, 18, 1) == QLatin1String("P"))
            ElaboraDatiRicevuta(percorso, h);
        return;
    }
    const std::optional<bool> fatta = RicevutaGiaElaborata(percorso);
    if (!fatta) {
        Segnala(percorso, QStringLiteral("archivio delle ricevute non leggibile"));
        return;
    }
    if (*fatta)
        return;
    ElaboraDatiRicevuta(percorso, h);
}

bool TAcquisizioneRicevute::LeggiRicevuta(const QString& Percorso) {
    // Unbuffered, into the buffer of the previous receipt: the bytes go once from the file to
    // where they are read, and a scan does not allocate a buffer per receipt.
    QFile f(Percorso);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        Segnala(Percorso, f.errorString());
        return false;
    }
    FDati.resize(f.size());
    const qint64 letti = f.read(FDati.data(), FDati.size());
    if (letti < 0 || f.error() != QFileDevice::NoError) {
        Segnala(Percorso, f.errorString());
        return false;
    }
    // A file cut short while it was read is what it now holds.
    FDati.truncate(letti);
    return true;
}

bool TAcquisizioneRicevute::ElaboraFileRicevuta(const QString& Percorso) {
    FileCorrente = Percorso;
    const bool scritta = LeggiRicevuta(Percorso) && ElaboraDatiRicevuta(Percorso, FDati);
    if (!FInScansione)
        FRegistro.reset();
    return scritta;
}

std::optional<QHash<QString, QString>> TAcquisizioneRicevute::DichiarazioniFornitura(const QString& NomeFile) {
    if (!FTabellaDichiarazioni)
        FTabellaDichiarazioni = TabellaEsistente(IdResRegistroDichiarazioni);
    if (!FInScansione)
        return DichiarazioniInTabella(*FTabellaDichiarazioni, NomeFile);
    // A file's returns are written when the file is made, before it is sent: those its receipts
    // name stay as they are while a scan runs, so one read serves every receipt of the scan. A
    // failed read is tried again at the next receipt.
    if (!FDichiarazioni)
        FDichiarazioni = TutteLeDichiarazioni(*FTabellaDichiarazioni);
    if (!FDichiarazioni)
        return std::nullopt;
    return FDichiarazioni->value(ChiaveFile(NomeFile));
}

TRegistroBloccato* TAcquisizioneRicevute::Registro() {
    if (!FRegistro || !FRegistro->Valido())
        FRegistro.emplace();
    return FRegistro->Valido() ? &*FRegistro : nullptr;
}

bool TAcquisizioneRicevute::ElaboraDatiRicevuta(const QString& Percorso, const QByteArray& dati) {
    try {
        FileCorrente = Percorso;
        const QString& sigla = PrgConf.AppInfo.SiglaTel;
        const bool archivio = FFonte == TFonteRicevute::ArchivioSendora;
        const int lunghezza = LunghezzaRecordRicevuta(archivio ? lrProdottoInvio : lrAcquisizione, sigla);
        if (dati.size() < lunghezza || dati.size() % lunghezza != 0) {
            Segnala(Percorso, QStringLiteral("lunghezza non conforme (%1 byte)").arg(dati.size()));
            return false;
        }
        if (!LayoutIntestazione(sigla).Registro) {
            Segnala(Percorso, QStringLiteral("ricevute di questo tipo non gestite"));
            return false;
        }
        const QList<QByteArrayView> record = RecordRicevuta(dati, lunghezza);
        const TIntestazioneRicevuta h = IntestazioneRicevuta(record.front(), sigla);
        const bool accolta = h.Esito == QLatin1String("P");
        if (!accolta && h.Esito != QLatin1String("Z")) {
            Segnala(Percorso, QStringLiteral("esito della fornitura non riconosciuto: \"%1\"").arg(h.Esito));
            return false;
        }
        const QString base = QFileInfo(h.NomeFile).completeBaseName();
        if (base.isEmpty()) {
            Segnala(Percorso, QStringLiteral("nome del file inviato mancante"));
            return false;
        }
        const QString nomeFile = base + QStringLiteral(".tel");
        const std::optional<QHash<QString, QString>> dichiarazioni = DichiarazioniFornitura(nomeFile);
        if (!dichiarazioni) {
            Segnala(Percorso,
                    QStringLiteral("dichiarazioni del file ") + nomeFile + QStringLiteral(" non leggibili"));
            return false;
        }

        TContatoriRicevute parziali;
        // What could not be written is named and the rest still written: the receipt is then read
        // again by the next run (no cache row), which writes the same values over what this one did.
        QStringList nonScritti;
        bool nonRegistrato = false;
        const bool scritta = UniDB->InTransazione([&] {
            // Two workstations importing the same folder: the second waits, then finds the row. The
            // archive keeps no cache row to wait for: its receipts are written under the register's
            // lock alone, which the scan holds.
            if (!archivio) {
                if (!UniDB->BloccaChiaveTransazione(QStringLiteral("ricevuta ") + ChiaveCache(Percorso),
                                                    QStringLiteral("AcquisisciRicevute"))) {
                    nonScritti << QStringLiteral("ricevuta in uso da un'altra postazione");
                    return false;
                }
                const std::optional<bool> fatta = RicevutaGiaElaborata(Percorso);
                if (!fatta) {
                    nonScritti << QStringLiteral("archivio delle ricevute non leggibile");
                    return false;
                }
                if (*fatta)
                    return true;
            }
            TRegistroBloccato* registro = Registro();
            const std::optional<bool> registrata =
                registro ? registro->ScriviEsito(nomeFile, h.Protocollo, h.DataInvio, h.DataRicevuta,
                                                 accolta ? QStringLiteral("File accolto")
                                                         : QStringLiteral("File respinto"),
                                                 !archivio)
                         : std::nullopt;
            if (!registrata)
                nonScritti << QStringLiteral("registro telematico non aggiornato");
            // A file the register does not know still has its returns: their protocols keep them
            // from being offered for sending again.
            nonRegistrato = registrata && !*registrata;
            if (accolta) {
                for (qsizetype i = 1; i < record.size(); ++i) {
                    const TDocumentoRicevuta d = DocumentoRicevuta(record[i]);
                    if (d.Esito == QLatin1String("Q"))
                        continue;
                    const QString codice = QString(d.CodiceFiscale).remove(u' ').toUpper();
                    CodiceCorrente = codice;
                    Mostra();
                    // A file written before the register kept its returns, or one it does not know,
                    // names them by the code: the return keyed by the code itself, never its "_2".
                    const QString ritorno = dichiarazioni->isEmpty() ? codice : dichiarazioni->value(codice);
                    if (ritorno.isEmpty()) {
                        ++parziali.Perse;
                        continue;
                    }
                    const std::optional<bool> trovata = scrivofrontespizioprotocolloentratel(
                        ritorno, TestoProtocolloRicevuta(h.Protocollo, archivio ? d.Progressivo : d.Numero, {},
                                                         h.DataInvio, h.OraInvio));
                    if (!trovata) {
                        nonScritti << QStringLiteral("frontespizio di ") + ritorno + QStringLiteral(" non aggiornato");
                        continue;
                    }
                    ++(*trovata ? parziali.Trovate : parziali.Perse);
                }
            } else {
                ++parziali.Respinte;
            }
            if (!archivio && nonScritti.isEmpty() && !ScriviCacheNomeFile(Percorso))
                nonScritti << QStringLiteral("archivio delle ricevute non aggiornato");
            ++parziali.Ricevute;
            return true;
        });
        if (!scritta) {
            Segnala(Percorso, nonScritti.isEmpty() ? QStringLiteral("scrittura non riuscita") : nonScritti.join(QStringLiteral("; ")));
            return false;
        }
        if (nonRegistrato) {
            FNonRegistrati << nomeFile;
            // The archive's reading has no summary: the file is named with the receipt.
            if (archivio)
                Segnala(Percorso, QStringLiteral("file ") + nomeFile +
                                      QStringLiteral(" non presente nel registro telematico (protocolli scritti nelle "
                                                     "dichiarazioni per codice fiscale)"));
        }
        if (!nonScritti.isEmpty() && !archivio)
            nonScritti << QStringLiteral("la ricevuta sarà elaborata di nuovo alla prossima acquisizione");
        if (!nonScritti.isEmpty())
            Segnala(Percorso, nonScritti.join(QStringLiteral("; ")));
        FContatori.Ricevute += parziali.Ricevute;
        FContatori.Trovate += parziali.Trovate;
        FContatori.Perse += parziali.Perse;
        FContatori.Respinte += parziali.Respinte;
        return nonScritti.isEmpty();
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("ElaboraFileRicevuta"),
                                  {QStringLiteral("file: ") + Percorso});
        Segnala(Percorso, QStringLiteral("errore durante l'elaborazione"));
        return false;
    }
}

std::optional<bool> TAcquisizioneRicevute::RicevutaGiaElaborata(const QString& Percorso) {
    if (FTabellaCache.isEmpty())
        FTabellaCache = TabellaEsistente(PrgConf.AppInfo.ResRicevute);
    if (FTabellaCache.isEmpty())
        return std::nullopt;
    const TQueryAperta q(
        EseguiQuery(SQLSelect({QStringLiteral("key1")}) + SQLFrom(FTabellaCache) +
                    SQLWhere(SQLConfrontoStr(QStringLiteral("key1"), 0, ChiaveCache(Percorso)))));
    if (!q)
        return std::nullopt;
    return !q->IsEmpty();
}

bool TAcquisizioneRicevute::ScriviCacheNomeFile(const QString& Percorso) {
    if (FTabellaCache.isEmpty())
        FTabellaCache = TabellaEsistente(PrgConf.AppInfo.ResRicevute);
    if (FTabellaCache.isEmpty())
        return false;
    return UniDB->EseguiSQLValori(
               QStringLiteral("insert into ") + FTabellaCache +
                   QStringLiteral(" (key1, key2) values ('', '')"),
               QVariantList{ChiaveCache(Percorso),
                            QString(QStringLiteral("Elaborato il: ") + FormatoDataOra(Adesso()))},
               QStringLiteral("ScriviCacheNomeFile"), true) > 0;
}

std::optional<bool> TAcquisizioneRicevute::scrivofrontespizioprotocolloentratel(const QString& Chiave,
                                                                                const QString& Testo) {
    if (FTabellaFrontespizio.isEmpty())
        FTabellaFrontespizio = TabellaEsistente(IdResFrontespizioRicevute);
    if (FTabellaFrontespizio.isEmpty())
        return std::nullopt;
    const int righe = UniDB->EseguiSQLValori(
        QStringLiteral("update ") + FTabellaFrontespizio + QStringLiteral(" set key99 = '' where key1 = ''"),
        QVariantList{Testo, Chiave}, QStringLiteral("scrivofrontespizioprotocolloentratel"), true);
    if (righe < 0)
        return std::nullopt;
    return righe > 0;
}

QStringList TAcquisizioneRicevute::Riepilogo() const {
    QStringList r{QStringLiteral("Elaborazione terminata"), QString(),
                  QStringLiteral("N. ricevute: %1").arg(FContatori.Ricevute), QString(),
                  QStringLiteral("N. anagrafiche trovate: %1").arg(FContatori.Trovate)};
    if (PrgConf.AppInfo.SiglaTel == QLatin1String("F24A0"))
        r << QStringLiteral("N. mancati addebiti: %1").arg(FContatori.MancatiAddebiti);
    else
        r << QStringLiteral("N. anagrafiche perse: %1").arg(FContatori.Perse);
    r << QStringLiteral("N. forniture respinte: %1").arg(FContatori.Respinte);
    if (!FNonRegistrati.isEmpty())
        r << QString() << QStringLiteral("File non presenti nel registro telematico (protocolli scritti nelle "
                                         "dichiarazioni per codice fiscale):")
          << FNonRegistrati;
    return r;
}

void AcquisisciRicevute() {
    TWaitForm* attesa = nullptr;
    try {
        TAcquisizioneRicevute a;
        a.Avanzamento = [&] {
            if (!attesa)
                attesa = CreateWaitForm(QStringLiteral("Elabora ricevute entratel"));
            SetTextWaitForm(attesa, 2, QStringLiteral("Nome file ricevuta: ") + a.FileCorrente);
            SetTextWaitForm(attesa, 3, QStringLiteral("Codice fiscale ") + a.CodiceCorrente);
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        };
        const bool scansione = a.ElaboraRicevute();
        FreeWaitForm(attesa);
        // Without a scan the cause was said already: a summary of nothing would only repeat it.
        if (!scansione)
            return;
        if (!a.Errori().isEmpty())
            ViewMessaggio(QStringList{QStringLiteral("Ricevute non elaborate:")} + a.Errori(), {}, mtWarning);
        ViewMessaggio(a.Riepilogo(), {}, mtInformation);
    } catch (...) {
        FreeWaitForm(attesa);
        SegnalaEccezione(QStringLiteral("AcquisisciRicevute"));
    }
}
