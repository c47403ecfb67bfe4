/*
 * Turns a supply file into a text listing and that listing into a PDF. StampaFileTelematico asks
 * for the file, lets the TStampaTEL constructor write the text to the temporary folder and
 * converts it only when Scritta() confirms it was finished. The constructor reads one record at a
 * time and RigheStampaRecord lays it out, choosing the layout from the record's first byte.
 * Failures of the listing are told to the user where they occur; the caller gets only a bool.
 */
#include "telematic/LibStampaTelematico.h"

#include "framework/LibEccezioni.h"
#include "framework/LibFileIntero.h"
#include "framework/LibGlobals.h"
#include "framework/LibStampaPdf.h"
#include "framework/LibUtilsMessaggi.h"
#include "platform/Cp1252.h"
#include "platform/Risponditore.h"
#include "telematic/LibTelemBuffer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// In bytes. Record lines are at most 106 wide (5 digits, "|", 100 positions), so in practice only
// the heading with the file's path can be cut.
constexpr int LarghezzaMassima = 110;
constexpr qsizetype BloccoStampa = 1 << 20;

// The record's bytes from Posizione (1-based), CR and LF as blanks so that every listing line
// stays one line of the text.
QByteArray Posizioni(const QByteArray& Record, int Posizione, int Lunghezza) {
    // mid() stops at the end of the record, so a short or empty one gives shorter or empty lines
    // instead of a read past the end.
    QByteArray b = Record.mid(Posizione - 1, Lunghezza);
    for (char& c : b)
        if (c == '\r' || c == '\n')
            c = ' ';
    return b;
}

const QByteArray& Righello() {
    static const QByteArray r = "*****|----+----1----+----2----+----3----+----4----+----5"
                                "----+----6----+----7----+----8----+----9----+----0";
    return r;
}

} // namespace

bool RecordPosizionale(char Tipo) {
    return QByteArrayView("ABZSUTXV").contains(Tipo);
}

QList<QByteArray> RigheStampaRecord(const QByteArray& Record) {
    QList<QByteArray> r;
    // An empty record has no first byte to read; the blank sends it to the detail layout.
    const char tipo = Record.isEmpty() ? ' ' : Record[0];
    r << QByteArray("Record di tipo = ") + Posizioni(Record, 1, 1);
    if (RecordPosizionale(tipo)) {
        r << Righello();
        // 19 lines, numbered 1, 101 and so on up to 1801, each lined up with the ruler by its
        // 5-digit number and "|".
        for (int p = 1; p <= LunghezzaRecord; p += 100)
            r << QByteArray::number(p).rightJustified(5, ' ') + '|' + Posizioni(Record, p, 100);
        return r;
    }
    const QByteArray margine = "     |";
    r << margine + Posizioni(Record, 1, 89);
    // A line holds four items of 24 bytes. The 18 lines from 90 to 1817 show 72 of the 75 items.
    for (int p = 90; p < 1818; p += 96)
        r << margine + Posizioni(Record, p, 96);
    // The last 83 bytes: the remaining three items (1818 to 1889), then the 11 positions that end
    // the record.
    r << margine + Posizioni(Record, 1818, LunghezzaRecord - 1817);
    return r;
}

TStampaTEL::TStampaTEL(const QString& NomeRisultato, const QString& NomeTesto) {
    try {
        QFile f(NomeRisultato);
        if (!QFileInfo(NomeRisultato).isFile()) {
            ViewMessaggio({QStringLiteral("File da elaborare non trovato"), NomeRisultato}, {},
                          mtInformation);
            return;
        }
        if (!f.open(QIODevice::ReadOnly)) {
            ViewMessaggio(
                {QStringLiteral("File da elaborare non leggibile:"), NomeRisultato, f.errorString()}, {},
                mtError);
            return;
        }
        // An empty file passes this check: its listing is the two heading lines with a count of 0,
        // and it counts as written.
        if (f.size() % LunghezzaRecord != 0) {
            ViewMessaggio({QStringLiteral("Lunghezza Record non Conforme nel file!!"), NomeRisultato}, {},
                          mtInformation);
            return;
        }
        const qint64 n = f.size() / LunghezzaRecord;
        // The listing replaces the one of an earlier print: a PDF holds its own file only. It goes
        // out by large blocks.
        try {
            TFileIntero t(NomeTesto, TFileIntero::Sostituisce);
            QByteArray Testo;
            // Lines gather in Testo and go out once it reaches 1 MiB, so the last partial block
            // needs the Scrivi after the loop.
            const auto riga = [&](const QByteArray& r) {
                Testo += r.left(LarghezzaMassima) + "\r\n";
                if (Testo.size() >= BloccoStampa) {
                    t.Scrivi(Testo);
                    Testo.resize(0);
                }
            };
            riga(CodificaCp1252(QStringLiteral("Stampa del file: ") +
                                QFileInfo(NomeRisultato).absoluteFilePath()));
            riga("Numero record rilevati: " + QByteArray::number(n));
            for (qint64 i = 0; i < n; ++i) {
                const QByteArray record = f.read(LunghezzaRecord);
                // A read that fails midway leaves before Concludi, with FScritta still false, so
                // no PDF is made from a partial listing.
                if (record.size() != LunghezzaRecord) {
                    ViewMessaggio(
                        {QStringLiteral("File da elaborare non leggibile:"), NomeRisultato, f.errorString()},
                        {}, mtError);
                    return;
                }
                for (const QByteArray& r : RigheStampaRecord(record))
                    riga(r);
            }
            t.Scrivi(Testo);
            t.Concludi();
        } catch (const ECausaNota& e) {
            ViewMessaggio({QStringLiteral("Impossibile scrivere la stampa:"), e.Message()}, {}, mtError);
            return;
        }
        // Reached only after Concludi; every earlier exit leaves the flag false.
        FScritta = true;
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("stampatelematico"),
                                  {QStringLiteral("Nome file: ") + NomeRisultato});
    }
}

bool ApriDialogoFile(const QString& Cartella, const QString& Titolo, const QString& Filtro, QString& NomeFile,
                     const QString& Proposto) {
    TRichiestaFile r;
    r.Cartella = Cartella;
    r.Titolo = Titolo;
    r.Filtro = Filtro;
    r.NomeFile = Proposto;
    // NomeFile is overwritten even on cancel, so a name the caller held there before is lost.
    NomeFile = Risponditore().SceltaFile(r);
    return !NomeFile.isEmpty();
}

bool StampaFileTelematico() {
    try {
        QString nome;
        // Cancelling the dialog is not a failure, hence true.
        if (!ApriDialogoFile(PrgConf.Dirs.Telematici, QStringLiteral("Apri file telematico..."),
                             QStringLiteral("File telematico|*.*"), nome))
            return true;
        const QString testo = QDir(PrgConf.Dirs.Temp).filePath(QStringLiteral("tel2pdf"));
        if (!TStampaTEL(nome, testo).Scritta())
            return false;
        const QString pdf = QDir(PrgConf.Dirs.Documenti)
                                .filePath(QStringLiteral("Telematico-") + PrgConf.AppInfo.UserName + ".pdf");
        return ConvertTextFileToPDF(testo, pdf, 9, false, true, true);
    } catch (...) {
        SegnalaEccezione(QStringLiteral("StampaFileTelematico"));
        return false;
    }
}
