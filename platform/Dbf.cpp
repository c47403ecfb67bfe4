/*
 * Reads a whole dBASE or FoxPro table into memory as a list of fields and rows of variants.
 * LeggiTabellaDbf checks the header and the sizes, then the field descriptors, opens the memo file
 * if a field needs it, and passes each field of the undeleted records to Valore. The pointer steps
 * rest on those early checks, so their order matters. A refusal leaves an empty table and a reason
 * in Errore, not a part of the rows.
 */
#include "platform/Dbf.h"

#include "platform/Cp1252.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <array>

namespace {

// Bytes 0x80..0xFF of the two DOS code pages of older installations.
constexpr std::array<char16_t, 128> Alti437 = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

constexpr std::array<char16_t, 128> Alti850 = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x00C1, 0x00C2, 0x00C0, 0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x00A4, 0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE, 0x00CF, 0x2518, 0x250C,
    0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580, 0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE,
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4, 0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6,
    0x00A7, 0x00F7, 0x00B8, 0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0};

// The casts to quint8 keep a byte of 0x80 or more from being extended with its sign where char is
// signed. Bytes 2C 01 give 300.
quint16 Le16(const char* p) {
    return quint16(quint8(p[0]) | quint8(p[1]) << 8);
}
quint32 Le32(const char* p) {
    return quint32(Le16(p)) | quint32(Le16(p + 2)) << 16;
}
quint32 Be32(const char* p) {
    return quint32(quint8(p[0])) << 24 | quint32(quint8(p[1])) << 16 | quint32(quint8(p[2])) << 8 |
           quint8(p[3]);
}

// The memo file beside the table: same name, extension ".dbt" or ".fpt" in any case.
QString FileMemo(const QString& NomeFile) {
    const QFileInfo Info(NomeFile);
    const QString Base = Info.completeBaseName();
    const QDir Cartella = Info.absoluteDir();
    // Lists the folder instead of trying names, because a file system that minds case would miss
    // CLIENTI.DBT beside clienti.dbf. The first match wins, and no match gives an empty name.
    for (const QString& Voce : Cartella.entryList(QDir::Files)) {
        const QFileInfo v(Voce);
        if (v.completeBaseName().compare(Base, Qt::CaseInsensitive) == 0 &&
            (v.suffix().compare(QLatin1String("dbt"), Qt::CaseInsensitive) == 0 ||
             v.suffix().compare(QLatin1String("fpt"), Qt::CaseInsensitive) == 0))
            return Cartella.filePath(Voce);
    }
    return {};
}

// Reads the memos of one table; every block number is checked against the file's size.
class TLettoreMemo {
public:
    bool Apri(const QString& NomeFile, QString& Errore) {
        QFile f(NomeFile);
        if (!f.open(QIODevice::ReadOnly)) {
            Errore = QStringLiteral("Impossibile aprire il file memo: ") + NomeFile;
            return false;
        }
        FDati = f.readAll();
        FFox = QFileInfo(NomeFile).suffix().compare(QLatin1String("fpt"), Qt::CaseInsensitive) == 0;
        if (FDati.size() < 512) {
            Errore = QStringLiteral("File memo troncato: ") + NomeFile;
            return false;
        }
        // FoxPro keeps the block size at offset 6, high byte first; the dBASE file keeps it at
        // offset 20, low byte first. Bytes 00 40 in an .fpt give 64.
        if (FFox)
            FBlocco = int(quint16(quint8(FDati[6]) << 8 | quint8(FDati[7])));
        else
            FBlocco = Le16(FDati.constData() + 20);
        // dBASE III leaves the block size unwritten: its blocks are always 512 bytes.
        if (FBlocco <= 0 || (!FFox && FDati[16] == 0x03))
            FBlocco = 512;
        return true;
    }

    // The memo's raw bytes; false when the block lies outside the file.
    bool Leggi(quint32 Blocco, QByteArray& Testo) const {
        // Computed in 64 bits, as a large block number times the block size does not fit in 32.
        // Block 3 of 512 bytes starts at 1536; block 0 is the file's header, so it holds no memo.
        const qint64 Inizio = qint64(Blocco) * FBlocco;
        if (Blocco == 0 || Inizio >= FDati.size())
            return false;
        const char* p = FDati.constData() + Inizio;
        const qint64 Resto = FDati.size() - Inizio;
        if (FFox) {
            // The block opens with 8 bytes, the last 4 holding the length of the text. With 100
            // bytes left a length of 92 passes and 93 is refused.
            if (Resto < 8 || qint64(Be32(p + 4)) > Resto - 8)
                return false;
            Testo = QByteArray(p + 8, qsizetype(Be32(p + 4)));
            return true;
        }
        // These four bytes mark a dBASE IV block. A length of 20 leaves 12 bytes of text; one
        // under 8 would wrap round in the subtraction, so it is refused.
        if (Resto >= 8 && quint8(p[0]) == 0xFF && quint8(p[1]) == 0xFF && p[2] == 0x08 && p[3] == 0x00) {
            // dBASE IV: the length counts the 8 bytes of the block's header.
            const quint32 Lunghezza = Le32(p + 4);
            if (Lunghezza < 8 || qint64(Lunghezza) > Resto)
                return false;
            Testo = QByteArray(p + 8, qsizetype(Lunghezza - 8));
            return true;
        }
        // dBASE III: the text runs to the first end-of-file mark.
        qsizetype Fine = FDati.indexOf('\x1A', Inizio);
        if (Fine < 0)
            Fine = FDati.size();
        Testo = FDati.mid(Inizio, Fine - Inizio);
        return true;
    }

private:
    QByteArray FDati;
    int FBlocco = 512;
    bool FFox = false;
};

// Cuts at the first zero byte, then drops trailing spaces; leading spaces stay as part of the
// value. Field names and character fields both pass through here.
QString TestoDestro(const QByteArray& Byte, TCodePageDbf CodePage) {
    QByteArray b = Byte;
    const qsizetype Nul = b.indexOf('\0');
    if (Nul >= 0)
        b.truncate(Nul);
    while (!b.isEmpty() && b.back() == ' ')
        b.chop(1);
    return DecodificaCodePageDbf(b, CodePage);
}

// One field's value; false (with Errore) for a value that the field's type cannot hold.
bool Valore(const TCampoDbf& Campo, const char* p, TCodePageDbf CodePage, const TLettoreMemo* Memo,
            QVariant& Risultato, QString& Errore) {
    const QByteArray Grezzo(p, Campo.Lunghezza);
    const QByteArray Testo = Grezzo.trimmed();
    switch (Campo.Tipo) {
    case 'C':
        Risultato = TestoDestro(Grezzo, CodePage);
        return true;
    case 'N':
    case 'F': {
        // A blank field, or one filled with asterisks as dBASE does when a number does not fit,
        // becomes null and not 0.
        if (Testo.isEmpty() || Testo.count('*') == Testo.size()) {
            Risultato = QVariant();
            return true;
        }
        bool Ok = false;
        // The type follows the text as well as the declaration: 12 gives an integer, while 12.5 in
        // a field without decimals gives a double. An integer beyond 64 bits fails the conversion
        // and refuses the table.
        if (Campo.Decimali == 0 && !Testo.contains('.')) {
            const qlonglong n = Testo.toLongLong(&Ok);
            Risultato = n;
        } else {
            const double d = Testo.toDouble(&Ok);
            Risultato = d;
        }
        if (!Ok)
            Errore = QStringLiteral("Valore numerico non valido nel campo ") + Campo.Nome +
                     QStringLiteral(": ") + QString::fromLatin1(Testo);
        return Ok;
    }
    case 'D': {
        if (Testo.isEmpty() || Testo == "00000000") {
            Risultato = QVariant();
            return true;
        }
        // The calendar is checked too: 20230230 has the right form but names no day, so the table
        // is refused.
        const QDate d = QDate::fromString(QString::fromLatin1(Testo), QStringLiteral("yyyyMMdd"));
        if (!d.isValid()) {
            Errore = QStringLiteral("Data non valida nel campo ") + Campo.Nome + QStringLiteral(": ") +
                     QString::fromLatin1(Testo);
            return false;
        }
        Risultato = d;
        return true;
    }
    case 'L': {
        const char c = Testo.isEmpty() ? '?' : Testo[0];
        if (QByteArray("TtYy").contains(c))
            Risultato = true;
        else if (QByteArray("FfNn").contains(c))
            Risultato = false;
        else
            Risultato = QVariant();
        return true;
    }
    case 'I':
        // Le32 reads 4 bytes whatever the declared length, so the length is checked first. The
        // cast to qint32 brings back the sign: FE FF FF FF gives -2.
        if (Campo.Lunghezza != 4) {
            Errore = QStringLiteral("Lunghezza non valida del campo intero ") + Campo.Nome;
            return false;
        }
        Risultato = qlonglong(qint32(Le32(p)));
        return true;
    case 'M': {
        // A width of 4 holds a binary block number, other widths hold decimal digits. Blank or 0
        // means no memo and gives an empty text, not a null.
        quint32 Blocco = 0;
        if (Campo.Lunghezza == 4) {
            Blocco = Le32(p); // Visual FoxPro keeps the block number in binary
        } else if (!Testo.isEmpty()) {
            bool Ok = false;
            Blocco = Testo.toUInt(&Ok);
            if (!Ok) {
                Errore = QStringLiteral("Riferimento memo non valido nel campo ") + Campo.Nome;
                return false;
            }
        }
        if (Blocco == 0) {
            Risultato = QString();
            return true;
        }
        QByteArray Contenuto;
        // A missing memo file matters only here, once a record really points to a block.
        if (!Memo) {
            Errore = QStringLiteral("File memo mancante per il campo ") + Campo.Nome;
            return false;
        }
        if (!Memo->Leggi(Blocco, Contenuto)) {
            Errore = QStringLiteral("Blocco memo fuori dal file nel campo ") + Campo.Nome;
            return false;
        }
        Risultato = DecodificaCodePageDbf(Contenuto, CodePage);
        return true;
    }
    // Reached only while a record is read, so a table whose records are all deleted still loads
    // with such a field.
    default:
        Errore = QStringLiteral("Tipo di campo non gestito: ") + QChar::fromLatin1(Campo.Tipo) +
                 QStringLiteral(" (campo ") + Campo.Nome + u')';
        return false;
    }
}

bool VersioneNota(quint8 v) {
    switch (v) {
    case 0x02: // FoxBASE
    case 0x03: // dBASE III and later without memo
    case 0x04: // dBASE IV without memo
    case 0x30: // Visual FoxPro
    case 0x31:
    case 0x83: // dBASE III with memo
    case 0x8B: // dBASE IV with memo
    case 0xF5: // FoxPro with memo
    case 0xFB:
        return true;
    default:
        return false;
    }
}

} // namespace

TCodePageDbf CodePageDaLinguaDbf(quint8 Lingua) {
    switch (Lingua) {
    case 0x01:
    case 0x0F: // Italian, DOS 437
        return cpDbf437;
    case 0x02:
    case 0x10: // Italian, DOS 850
    case 0x37:
        return cpDbf850;
    default:
        return cpDbf1252;
    }
}

QString DecodificaCodePageDbf(const QByteArray& Testo, TCodePageDbf CodePage) {
    // Any other value, cpDbfAutomatica included, is decoded as Windows-1252. Byte 0x8A is è in
    // both DOS pages but Š in 1252, so a wrong page changes letters without an error.
    if (CodePage != cpDbf437 && CodePage != cpDbf850)
        return DecodificaCp1252(Testo);
    const auto& Alti = CodePage == cpDbf437 ? Alti437 : Alti850;
    QString r(Testo.size(), Qt::Uninitialized);
    QChar* p = r.data();
    for (char c : Testo) {
        const auto b = static_cast<unsigned char>(c);
        *p++ = QChar(b < 0x80 ? char16_t(b) : Alti[b - 0x80]);
    }
    return r;
}

bool LeggiTabellaDbf(const QString& NomeFile, TTabellaDbf& Tabella, QString& Errore, TCodePageDbf CodePage) {
    Tabella = TTabellaDbf();
    Errore.clear();
    QFile f(NomeFile);
    if (!f.open(QIODevice::ReadOnly)) {
        Errore = QStringLiteral("Impossibile aprire il file: ") + NomeFile;
        return false;
    }
    const QByteArray Dati = f.readAll();
    const auto Rifiuta = [&](const QString& Motivo) {
        Errore = Motivo + QStringLiteral(": ") + NomeFile;
        Tabella = TTabellaDbf();
        return false;
    };
    // The 32 bytes of the header plus the mark that ends the field list: the fixed offsets read
    // below need them.
    if (Dati.size() < 33 || !VersioneNota(quint8(Dati[0])))
        return Rifiuta(QStringLiteral("Il file non è una tabella dBASE"));
    const char* h = Dati.constData();
    const quint32 NumeroRecord = Le32(h + 4);
    const int LunghezzaHeader = Le16(h + 8);
    const int LunghezzaRecord = Le16(h + 10);
    if (LunghezzaHeader < 33 || LunghezzaRecord < 1 || LunghezzaHeader > Dati.size())
        return Rifiuta(QStringLiteral("Intestazione della tabella dBASE non valida"));
    // From here on the record pointers stay inside Dati. The product is taken in 64 bits; a header
    // of 97 bytes and 10 records of 30 need 397 bytes, and bytes beyond that are allowed.
    if (qint64(LunghezzaHeader) + qint64(NumeroRecord) * LunghezzaRecord > Dati.size())
        return Rifiuta(QStringLiteral("Tabella dBASE troncata"));

    // Settled before the descriptors, because field names are decoded with it. A page given by the
    // caller wins over the header's language byte.
    Tabella.CodePage = CodePage == cpDbfAutomatica ? CodePageDaLinguaDbf(quint8(h[29])) : CodePage;
    // The year byte counts from 1900, so 124 is 2024. Bytes that make no date leave an invalid
    // date and do not refuse the table.
    Tabella.DataAggiornamento = QDate(1900 + quint8(h[1]), quint8(h[2]), quint8(h[3]));

    // Field descriptors: 32 bytes each up to the 0x0D mark.
    int Posizione = 1; // after the deletion flag
    bool Memo = false;
    for (int o = 32; o < LunghezzaHeader && h[o] != 0x0D; o += 32) {
        if (o + 32 > LunghezzaHeader)
            return Rifiuta(QStringLiteral("Intestazione della tabella dBASE non valida"));
        TCampoDbf c;
        c.Nome = TestoDestro(QByteArray(h + o, 11), Tabella.CodePage);
        c.Tipo = h[o + 11];
        c.Lunghezza = quint8(h[o + 16]);
        c.Decimali = quint8(h[o + 17]);
        // Bytes 44 and 1 make a length of 300. Decimali is cleared only after its use, as here it
        // was not a count of decimals.
        if (c.Tipo == 'C') // long character fields keep the high byte of the length there
            c.Lunghezza |= c.Decimali << 8, c.Decimali = 0;
        if (c.Nome.isEmpty() || c.Lunghezza == 0)
            return Rifiuta(QStringLiteral("Descrizione dei campi non valida"));
        Memo = Memo || c.Tipo == 'M';
        Posizione += c.Lunghezza;
        Tabella.Campi.append(c);
    }
    // Posizione now counts the flag and all the fields: fields of 10 and 8 bytes need records of
    // at least 19. This keeps the walk over the fields inside the record.
    if (Tabella.Campi.isEmpty() || Posizione > LunghezzaRecord)
        return Rifiuta(QStringLiteral("Descrizione dei campi non valida"));

    TLettoreMemo LettoreMemo;
    bool MemoAperto = false;
    if (Memo) {
        const QString NomeMemo = FileMemo(NomeFile);
        // No memo file is not an error yet: the table can be read while its memo fields are blank.
        // One that is found but cannot be opened refuses the table.
        if (!NomeMemo.isEmpty()) {
            QString ErroreMemo;
            if (!LettoreMemo.Apri(NomeMemo, ErroreMemo))
                return Rifiuta(ErroreMemo);
            MemoAperto = true;
        }
    }

    for (quint32 r = 0; r < NumeroRecord; ++r) {
        const char* p = h + LunghezzaHeader + qint64(r) * LunghezzaRecord;
        if (*p == '*')
            continue; // deleted
        QVariantList Riga;
        Riga.reserve(Tabella.Campi.size());
        const char* Campo = p + 1;
        for (const TCampoDbf& c : Tabella.Campi) {
            QVariant v;
            QString Motivo;
            // The record number in the message starts at 1 and counts deleted records too, so it
            // is the position in the file and may differ from the row in Righe.
            if (!Valore(c, Campo, Tabella.CodePage, MemoAperto ? &LettoreMemo : nullptr, v, Motivo))
                return Rifiuta(Motivo + QStringLiteral(" (record ") + QString::number(r + 1) + u')');
            Riga.append(v);
            Campo += c.Lunghezza;
        }
        Tabella.Righe.append(Riga);
    }
    return true;
}
