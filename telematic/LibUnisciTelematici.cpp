#include "telematic/LibUnisciTelematici.h"

#include "framework/LibEccezioni.h"
#include "framework/LibGlobals.h"
#include "framework/LibUtilsMessaggi.h"
#include "platform/Risponditore.h"
#include "taxpayers/LibStatoCompilazione.h"
#include "telematic/LibUniscifilesForm.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>

#include <optional>

namespace {

// Records read at a time: large enough that the reads cost nothing beside the copy.
constexpr qint64 RecordPerBlocco = 512;

QByteArray CodiceDelRecord(const char* Record) {
    return QByteArray(Record + 1, 16).trimmed().toUpper();
}

// The file as the user would find it: the real path when it exists, else its folder's.
QString PercorsoReale(const QString& NomeFile) {
    const QFileInfo f(NomeFile);
    if (f.exists())
        return f.canonicalFilePath();
    const QString Cartella = QFileInfo(f.absolutePath()).canonicalFilePath();
    return (Cartella.isEmpty() ? f.absolutePath() : Cartella) + u'/' + f.fileName();
}

// Why a file cannot be a supply: missing, or not a whole number of records. Empty when it can.
QString DifettoFornitura(const QString& NomeFile) {
    const QFileInfo f(NomeFile);
    if (!f.isFile())
        return QStringLiteral("Manca il file: ") + NomeFile;
    if (f.size() % LunghezzaRecord != 0)
        return QStringLiteral("Il file ") + NomeFile + QStringLiteral(" non è un file telematico: ") +
               QString::number(f.size()) + QStringLiteral(" byte, non un multiplo di ") +
               QString::number(LunghezzaRecord);
    return {};
}

// Each record of the file with its place, in blocks; the cause when the file cannot be read whole.
QString PerOgniRecord(const QString& NomeFile, const std::function<void(const char*, qint64)>& Record) {
    QFile f(NomeFile);
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("Impossibile leggere il file ") + NomeFile + QStringLiteral(": ") + f.errorString();
    QByteArray Blocco(RecordPerBlocco * LunghezzaRecord, Qt::Uninitialized);
    for (qint64 Inizio = 0;;) {
        const qint64 Letti = f.read(Blocco.data(), Blocco.size());
        if (Letti < 0 || Letti % LunghezzaRecord != 0)
            return QStringLiteral("Errore di lettura del file ") + NomeFile + QStringLiteral(": ") + f.errorString();
        if (Letti == 0)
            return {};
        for (qint64 p = 0; p < Letti; p += LunghezzaRecord)
            Record(Blocco.constData() + p, Inizio + p);
        Inizio += Letti;
    }
}

// A file written whole under its name, or not at all; the cause when it could not be.
QString ScriviFile(const QString& NomeFile, const QByteArray& Dati) {
    QSaveFile f(NomeFile);
    if (!f.open(QIODevice::WriteOnly) || f.write(Dati) != Dati.size() || !f.commit())
        return QStringLiteral("Impossibile scrivere il file ") + NomeFile + QStringLiteral(": ") + f.errorString();
    return {};
}

QString CopiaFile(const QString& Da, const QString& A) {
    QFile f(Da);
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("Impossibile leggere il file ") + Da + QStringLiteral(": ") + f.errorString();
    QSaveFile s(A);
    if (!s.open(QIODevice::WriteOnly))
        return QStringLiteral("Impossibile scrivere il file ") + A + QStringLiteral(": ") + s.errorString();
    QByteArray Blocco(RecordPerBlocco * LunghezzaRecord, Qt::Uninitialized);
    for (qint64 n; (n = f.read(Blocco.data(), Blocco.size())) != 0;)
        if (n < 0 || s.write(Blocco.constData(), n) != n)
            return QStringLiteral("Impossibile copiare il file ") + Da + QStringLiteral(" in ") + A;
    if (!s.commit())
        return QStringLiteral("Impossibile scrivere il file ") + A + QStringLiteral(": ") + s.errorString();
    return {};
}

void Errore(const QStringList& Righe) {
    ViewMessaggio(Righe, QStringLiteral("Errore"), mtError);
}

// The transfer file's records of the taxpayers asked (trimmed, in upper case), each taxpayer's in
// the file's order; read once whatever the number of taxpayers. Nothing, after saying why, when
// the file is not a whole number of records or cannot be read.
std::optional<QHash<QByteArray, QByteArray>> RecordISA(const QStringList& Codici) {
    const QString Nome = NomeFileISA();
    if (const QString d = DifettoFornitura(Nome); !d.isEmpty()) {
        Errore({d, QStringLiteral("Funzione: GetFileTelematicoISA2025")});
        return std::nullopt;
    }
    QHash<QByteArray, QByteArray> Record;
    for (const QString& c : Codici)
        if (const QByteArray k = c.trimmed().toUpper().toLatin1(); !k.isEmpty())
            Record.insert(k, {});
    const QString Causa = PerOgniRecord(Nome, [&](const char* r, qint64) {
        if (const auto it = Record.find(CodiceDelRecord(r)); it != Record.end())
            it->append(r, LunghezzaRecord);
    });
    if (!Causa.isEmpty()) {
        Errore({Causa, QStringLiteral("Funzione: GetFileTelematicoISA2025")});
        return std::nullopt;
    }
    return Record;
}

void AvvisoISA(const QStringList& Righe) {
    ViewMessaggio(Righe, QStringLiteral("Informazione"), mtInformation);
}

} // namespace

TUnisciTEL::TUnisciTEL(const QString& NomeRisultato, const QString& NomeFileTemp, const QString& NomeFile1,
                       const QString& NomeFile2)
    : TCreaTelematico(NomeRisultato, TELEMATICO), FNomeFile1(NomeFile1), FNomeFile2(NomeFile2) {
    Q_UNUSED(NomeFileTemp);
    for (const QString& f : {NomeFile1, NomeFile2})
        if (const QString d = DifettoFornitura(f); !d.isEmpty()) {
            Interrompi(d);
            return;
        }
    // Checked before anything is written: the result would otherwise destroy the input.
    const QString Risultato = PercorsoReale(NomeRisultato);
    for (const QString& f : {NomeFile1, NomeFile2})
        if (PercorsoReale(f) == Risultato) {
            Interrompi(QStringLiteral("Il file finale non può essere uno dei file d'origine: ") + NomeRisultato);
            return;
        }
}

bool TUnisciTEL::LeggiRecord(const QString& NomeFile, const std::function<void(const char*, quint8, qint64)>& Record) {
    QString Causa;
    try {
        const quint8 Sorgente = AggiungiSorgente(NomeFile);
        Causa = PerOgniRecord(NomeFile, [&](const char* r, qint64 p) { Record(r, Sorgente, p); });
    } catch (const EFornituraTelematica& e) {
        Causa = e.Message();
    }
    if (!Causa.isEmpty())
        Interrompi(Causa);
    return Causa.isEmpty();
}

bool TUnisciTEL::UnisciDisk(bool ConsideroStudi) {
    if (Fallita())
        return false;
    RiservaRecord((QFileInfo(FNomeFile1).size() + QFileInfo(FNomeFile2).size()) / LunghezzaRecord);
    const bool Primo = LeggiRecord(FNomeFile1, [&](const char* r, quint8 Sorgente, qint64 Posizione) {
        if (r[0] == 'A' && !FConTesta) {
            std::memcpy(BufRec.Dati(), r, LunghezzaRecord);
            ScrivoRecordHd();
        } else if (r[0] != 'A' && r[0] != 'Z') {
            FCodici.insert(CodiceDelRecord(r));
            AccodaRecordFornitura(r, Sorgente, Posizione);
        }
    });
    if (!Primo)
        return false;
    return LeggiRecord(FNomeFile2, [&](const char* r, quint8 Sorgente, qint64 Posizione) {
        switch (r[0]) {
        case 'A':
        case 'B':
        case 'Z':
            return;
        case 'Q':
        case 'R':
        case 'S':
        case 'T':
            if (!ConsideroStudi)
                return;
            break;
        default:
            break;
        }
        if (FCodici.contains(CodiceDelRecord(r)))
            AccodaRecordFornitura(r, Sorgente, Posizione);
    });
}

void TUnisciTEL::ScrivoRecordHd() {
    // Only the first record A is written from the buffer: the merged records are read in place.
    if (BufRec.Dati()[0] == 'A' && !FConTesta) {
        TCreaTelematico::ScrivoRecordHd();
        FConTesta = true;
    }
    BufRec.PulisciBuffer();
}

void TUnisciTEL::ScrivoRecordZ() {
    ScrivoContatoriRecordZ();
}

void TUnisci::ScrivoRecordZ() {
    // This model's trailer: the same counters as the generic merge today, kept apart so that the
    // model's trailer follows the model.
    ScrivoContatoriRecordZ();
}

QString NomeFileISA() {
    return PrgConf.Dirs.ISA + QStringLiteral("trasferito_isa_2025.txt");
}

bool EsisteFileISA() {
    return QFileInfo(NomeFileISA()).isFile();
}

bool GetFileTelematicoISA2025(const QString& CodFisc, const QString& NomeFile) {
    if (!EsisteFileISA())
        return false;
    if (NomeFile.isEmpty()) {
        Errore({QStringLiteral("Nome file telematico isa non assegnato."), QString(),
                QStringLiteral("Funzione: GetFileTelematicoISA2025"), QStringLiteral("Codice fiscale: ") + CodFisc});
        return false;
    }
    QFile::remove(NomeFile);
    const auto Record = RecordISA({CodFisc});
    if (!Record)
        return false;
    const QByteArray Dati = Record->value(CodFisc.trimmed().toUpper().toLatin1());
    if (Dati.isEmpty())
        return false;
    if (const QString Causa = ScriviFile(NomeFile, Dati); !Causa.isEmpty()) {
        Errore({Causa, QStringLiteral("Funzione: GetFileTelematicoISA2025")});
        return false;
    }
    return true;
}

bool generazionetelematico(const QString& NomeLavoro, const QString& NomeFinale, const QStringList& ListaISA) {
    const QString ISATMP = QFileInfo(NomeLavoro).dir().filePath(QStringLiteral("ISATMP"));
    QFile::remove(ISATMP);
    if (ListaISA.isEmpty()) {
        if (const QString Causa = CopiaFile(NomeLavoro, NomeFinale); !Causa.isEmpty()) {
            Errore({Causa});
            return false;
        }
        return true;
    }
    const QStringList NonTrovato{QStringLiteral("Il file ISA non è stato trovato o elaborato"),
                                 QStringLiteral("possibili cause:"),
                                 QStringLiteral("A) non è stato correttamente installato il programma fiscale ISA,"),
                                 QString(),
                                 QStringLiteral("B) nel programma ISA non è stata inserita la posizione,"),
                                 QString(),
                                 QStringLiteral("C) nel frontespizio è stata erroneamente barrata la casella \"ISA\"")};
    if (!EsisteFileISA()) {
        AvvisoISA(NonTrovato);
        return false;
    }
    const auto Record = RecordISA(ListaISA);
    if (!Record)
        return false;
    QByteArray Estratti;
    for (const QString& c : ListaISA) {
        const QByteArray r = Record->value(c.trimmed().toUpper().toLatin1());
        if (r.isEmpty())
            AvvisoISA({QStringLiteral("Il file ISA non è stato trovato"), QStringLiteral("Codice fiscale: ") + c,
                       QStringLiteral("possibili cause:"),
                       QStringLiteral("A) nel programma ISA non è stata inserita la posizione,"), QString(),
                       QStringLiteral("B) nel frontespizio è stata erroneamente barrata la casella \"ISA\"")});
        Estratti += r;
    }
    if (Estratti.isEmpty()) {
        AvvisoISA(NonTrovato);
        return false;
    }
    if (const QString Causa = ScriviFile(ISATMP, Estratti); !Causa.isEmpty()) {
        Errore({Causa});
        return false;
    }
    MostraFormAttesa(QStringLiteral("Fase finale di generazione (1)"));
    struct TChiudi {
        ~TChiudi() { ChiudiFormAttesa(); }
    } Chiudi;
    try {
        TUnisci u(NomeFinale, {}, NomeLavoro, ISATMP);
        if (u.UnisciDisk(true) && u.Dealloca(true))
            return true;
        Errore({QStringLiteral("Errore nella fase finale di generazione del file telematico:"), u.Errore()});
    } catch (const EFornituraTelematica& e) {
        Errore({QStringLiteral("Errore nella fase finale di generazione del file telematico:"), e.Message()});
    }
    return false;
}

bool ApriFormUnisciFiles(QString& NomeFile1, QString& NomeFile2, QString& NomeFinale) {
    NomeFile1.clear();
    NomeFile2.clear();
    NomeFinale.clear();
    TaduniscifilesForm Form;
    if (Risponditore().EseguiFinestra(Form) != QDialog::Accepted)
        return false;
    NomeFile1 = Form.NomeFile1();
    NomeFile2 = Form.NomeFile2();
    NomeFinale = Form.NomeFinale();
    return !NomeFile1.isEmpty() && !NomeFile2.isEmpty() && !NomeFinale.isEmpty();
}

void UnisciFileTelematici() {
    QString Primo, Secondo, Finale;
    if (!ApriFormUnisciFiles(Primo, Secondo, Finale))
        return;
    QString Causa;
    {
        MostraFormAttesa(PrgConf.AppInfo.Titolo);
        struct TChiudi {
            ~TChiudi() { ChiudiFormAttesa(); }
        } Chiudi;
        try {
            TUnisciTEL u(Finale, {}, Primo, Secondo);
            if (!u.UnisciDisk(false) || !u.Dealloca(false))
                Causa = u.Errore();
        } catch (const EFornituraTelematica& e) {
            Causa = e.Message();
        }
    }
    if (!Causa.isEmpty()) {
        Errore({QStringLiteral("Unione dei file telematici non eseguita:"), Causa});
        return;
    }
    ViewMessaggio({QStringLiteral("Operazione completata"), QStringLiteral("File finale: ") + Finale},
                  QStringLiteral("Informazione"), mtInformation);
}
