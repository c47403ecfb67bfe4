#include "telematic/LibUnisciTelematici.h"

#include "framework/LibEccezioni.h"
#include "framework/LibFileIntero.h"
#include "framework/LibGlobals.h"
#include "framework/LibUtilsMessaggi.h"
#include "platform/Risponditore.h"
#include "taxpayers/LibStatoCompilazione.h"
#include "telematic/LibUniscifilesForm.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

// Records read at a time: large enough that the reads cost nothing beside the copy.
constexpr qint64 RecordPerBloccoUnione = 512;

// A record's taxpayer as the transfer file is searched: trimmed, in upper case.
QByteArray CodiceDelRecordUnione(const char* Record) {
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

// A supply read front to back by large blocks, a record at a time.
class TLetturaFornitura {
public:
    explicit TLetturaFornitura(const QString& NomeFile) : FFile(NomeFile) {
        if (!FFile.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
            FErrore = QStringLiteral("Impossibile leggere il file ") + NomeFile + QStringLiteral(": ") + FFile.errorString();
    }
    // The next record; nullptr at the end of the file or when it cannot be read (Errore()).
    const char* Prossimo() {
        if (FPosto == FLetti) {
            if (!FErrore.isEmpty())
                return nullptr;
            FBlocco.resize(RecordPerBloccoUnione * LunghezzaRecord);
            FLetti = FFile.read(FBlocco.data(), FBlocco.size());
            FPosto = 0;
            if (FLetti < 0 || FLetti % LunghezzaRecord != 0) {
                FErrore = QStringLiteral("Errore di lettura del file ") + FFile.fileName() + QStringLiteral(": ") +
                          FFile.errorString();
                FLetti = 0;
            }
            if (FLetti == 0)
                return nullptr;
        }
        const char* const r = FBlocco.constData() + FPosto;
        FPosto += LunghezzaRecord;
        return r;
    }
    const QString& Errore() const { return FErrore; }

private:
    QFile FFile;
    QString FErrore;
    QByteArray FBlocco;
    qint64 FLetti = 0, FPosto = 0;
};

// Each record of the file; the cause when the file cannot be read whole.
QString PerOgniRecord(const QString& NomeFile, const std::function<void(const char*)>& Record) {
    TLetturaFornitura f(NomeFile);
    while (const char* r = f.Prossimo())
        Record(r);
    return f.Errore();
}

// A file written whole under its name, in place of an earlier one, or not at all; the cause when
// it could not be.
QString ScriviFile(const QString& NomeFile, const QByteArray& Dati) {
    try {
        TFileIntero f(NomeFile, TFileIntero::Sostituisce);
        f.Scrivi(Dati);
        f.Concludi();
    } catch (const Exception& e) {
        return e.Message();
    }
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
    const QString Causa = PerOgniRecord(Nome, [&](const char* r) {
        if (const auto it = Record.find(CodiceDelRecordUnione(r)); it != Record.end())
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

bool TUnisciTEL::UnisciDisk(bool ConsideroStudi) {
    if (Fallita())
        return false;
    FConsideroStudi = ConsideroStudi;
    // A supply opens with its record A: the two files are then merged while the result is written.
    QFile f(FNomeFile1);
    std::array<char, LunghezzaRecord> r;
    if (!f.open(QIODevice::ReadOnly)) {
        Interrompi(QStringLiteral("Impossibile leggere il file ") + FNomeFile1 + QStringLiteral(": ") + f.errorString());
        return false;
    }
    if (f.read(r.data(), LunghezzaRecord) == LunghezzaRecord && r[0] == 'A') {
        std::memcpy(BufRec.Dati(), r.data(), LunghezzaRecord);
        ScrivoRecordHd();
        FInOrdine = true;
        return true;
    }
    if (const QString Causa = LeggiInMemoria(); !Causa.isEmpty()) {
        Interrompi(Causa);
        return false;
    }
    return true;
}

bool TUnisciTEL::DelSecondo(const char* r) const {
    switch (r[0]) {
    case 'A':
    case 'B':
    case 'Z':
        return false;
    case 'Q':
    case 'R':
    case 'S':
    case 'T':
        return FConsideroStudi;
    default:
        return true;
    }
}

QString TUnisciTEL::LeggiInMemoria() {
    RiservaRecord((QFileInfo(FNomeFile1).size() + QFileInfo(FNomeFile2).size()) / LunghezzaRecord);
    const QString Causa = LeggiFornitura(FNomeFile1, [&](const char* r) {
        if (r[0] == 'A' && !FConTesta) {
            std::memcpy(BufRec.Dati(), r, LunghezzaRecord);
            ScrivoRecordHd();
        }
        if (r[0] == 'A' || r[0] == 'Z')
            return false;
        FCodici.insert(Codice(r));
        return true;
    });
    if (!Causa.isEmpty())
        return Causa;
    return LeggiFornitura(FNomeFile2, [&](const char* r) { return DelSecondo(r) && FCodici.contains(Codice(r)); });
}

bool TUnisciTEL::ScrivoRecordInOrdine(const std::function<void(const char*)>& Scrivi,
                                      const std::function<void()>& Riparti) {
    if (!FInOrdine)
        return false;
    TLetturaFornitura Uno(FNomeFile1), Due(FNomeFile2);
    // The next record of each file that may join, and where it goes; false when the file goes
    // backwards.
    const char* r1 = nullptr;
    const char* r2 = nullptr;
    TPostoRecord p1{}, p2{};
    const auto Avanza = [](TLetturaFornitura& f, const char*& r, TPostoRecord& p, const auto& Entra) {
        while ((r = f.Prossimo()) && !Entra(r)) {
        }
        if (!f.Errore().isEmpty())
            throw EFornituraTelematica(f.Errore());
        if (!r)
            return true;
        const TPostoRecord Prima = p;
        p = PostoRecord(r);
        return !(p < Prima);
    };
    const auto DelPrimo = [](const char* r) { return r[0] != 'A' && r[0] != 'Z'; };
    const auto Secondo = [this](const char* r) { return DelSecondo(r); };
    bool InOrdine = Avanza(Uno, r1, p1, DelPrimo) && Avanza(Due, r2, p2, Secondo);
    // The code of the first file's record written last: with both files in order, a taxpayer of the
    // second file is in the first when it is that or the code of the first file's next record.
    std::optional<std::array<char, 16>> Ultimo;
    while (InOrdine && (r1 || r2)) {
        if (r1 && (!r2 || !(p2 < p1))) {
            Scrivi(r1);
            Ultimo = p1.CodiceFiscale;
            InOrdine = Avanza(Uno, r1, p1, DelPrimo);
        } else {
            if (Ultimo == p2.CodiceFiscale || (r1 && p1.CodiceFiscale == p2.CodiceFiscale))
                Scrivi(r2);
            InOrdine = Avanza(Due, r2, p2, Secondo);
        }
    }
    if (InOrdine)
        return true;
    // Out of order: both files kept in memory and sorted, as records of no particular order.
    Riparti();
    FInOrdine = false;
    if (const QString Causa = LeggiInMemoria(); !Causa.isEmpty())
        throw EFornituraTelematica(Causa);
    return false;
}

void TUnisciTEL::ScrivoRecordHd() {
    // Only the first record A is written from the buffer: the merged records are kept by the reading.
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

QString CopiaFornitura(const QString& Da, const QString& A, TFileIntero::TNome Modo) {
    try {
        CopiaFileIntero(Da, A, Modo, DifettoFornituraScritta);
    } catch (const Exception& e) {
        return e.Message();
    }
    return {};
}

bool generazionetelematico(const QString& NomeLavoro, const QString& NomeFinale, const QStringList& ListaISA,
                           TFileIntero::TNome Modo) {
    const QString ISATMP = QFileInfo(NomeLavoro).dir().filePath(QStringLiteral("ISATMP"));
    QFile::remove(ISATMP);
    if (ListaISA.isEmpty()) {
        if (const QString Causa = CopiaFornitura(NomeLavoro, NomeFinale, Modo); !Causa.isEmpty()) {
            Errore({QStringLiteral("Generazione del file telematico non eseguita:"), Causa});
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
    // The taxpayers' records in the list's order, then sorted as the supply is (by code, type and
    // module, each taxpayer's in the transfer file's order among equals): the merge then reads the
    // work supply and the extract once each, in step.
    std::vector<std::pair<TPostoRecord, const char*>> Estratti;
    for (const QString& c : ListaISA) {
        const auto r = Record->constFind(c.trimmed().toUpper().toLatin1());
        if (r == Record->cend() || r->isEmpty()) {
            AvvisoISA({QStringLiteral("Il file ISA non è stato trovato"), QStringLiteral("Codice fiscale: ") + c,
                       QStringLiteral("possibili cause:"),
                       QStringLiteral("A) nel programma ISA non è stata inserita la posizione,"), QString(),
                       QStringLiteral("B) nel frontespizio è stata erroneamente barrata la casella \"ISA\"")});
            continue;
        }
        for (qsizetype p = 0; p < r->size(); p += LunghezzaRecord)
            Estratti.emplace_back(PostoRecord(r->constData() + p), r->constData() + p);
    }
    if (Estratti.empty()) {
        AvvisoISA(NonTrovato);
        return false;
    }
    std::stable_sort(Estratti.begin(), Estratti.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QByteArray Ordinati;
    Ordinati.reserve(qsizetype(Estratti.size()) * LunghezzaRecord);
    for (const auto& e : Estratti)
        Ordinati.append(e.second, LunghezzaRecord);
    if (const QString Causa = ScriviFile(ISATMP, Ordinati); !Causa.isEmpty()) {
        Errore({Causa});
        return false;
    }
    MostraFormAttesa(QStringLiteral("Fase finale di generazione (1)"));
    struct TChiudi {
        ~TChiudi() { ChiudiFormAttesa(); }
    } Chiudi;
    try {
        TUnisci u(NomeFinale, {}, NomeLavoro, ISATMP);
        u.ModoRisultato = Modo;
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
