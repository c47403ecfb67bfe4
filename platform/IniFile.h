#pragma once

#include <QString>
#include <optional>
#include <QStringList>
#include <vector>

// Ini text as the model's definition files and the program's settings files use it: sections and
// keys compared without regard to case, order kept, duplicate sections kept in order (a key is
// read from the first section of that name), Windows-1252 text with CR LF line ends on disk
// (a file read in another encoding is written back in it).
// A value read as a whole number (the text trimmed), or the default when it is not one.
int IniValoreIntero(const QString& Valore, int Default);
// "1"/"0" and "true"/"false" (any case); an empty text or any other text gives the default.
bool IniValoreBool(const QString& Valore, bool Default);

class TIniFile {
public:
    struct TVoce {
        QString Chiave;
        QString Valore;
    };
    struct TSezione {
        QString Nome;
        std::vector<TVoce> Voci;
        // The readers of one section, for callers that walk Sezioni() instead of naming sections.
        const TVoce* Trova(const QString& Chiave) const;
        QString ReadString(const QString& Chiave, const QString& Default = {}) const;
        int ReadInteger(const QString& Chiave, int Default = 0) const;
        bool ReadBool(const QString& Chiave, bool Default = false) const;
    };

    TIniFile() = default;
    // Reads the file when it exists; a missing file gives an empty ini.
    explicit TIniFile(const QString& NomeFile);

    const QString& NomeFile() const { return FNomeFile; }

    // How the file's text was written: a save writes it back the same way.
    enum class TCodifica { Windows1252, Utf8, Utf8ConBom };
    // Windows-1252, or UTF-8 when the file starts with its byte-order mark. A file that people
    // write by hand with any editor (RiconosciUtf8) is also UTF-8 when its bytes are valid UTF-8:
    // Windows-1252 text with accented letters practically never is.
    bool CaricaDaFile(const QString& NomeFile, bool RiconosciUtf8 = false);
    TCodifica Codifica() const { return FCodifica; }
    // A byte that is not UTF-8 in a file whose other accented letters are (a UTF-8 file with one
    // byte of another encoding): its line (from 1) and value. Such a file is read as Windows-1252,
    // which turns its UTF-8 letters into others; the caller names the byte. Only with RiconosciUtf8.
    struct TByteNonUtf8 {
        qsizetype Riga = 0;
        quint8 Byte = 0;
    };
    const std::optional<TByteNonUtf8>& ByteNonUtf8() const { return FByteNonUtf8; }
    void CaricaDaTesto(const QString& Testo);
    // Written to a temporary file and renamed, so a failed save never leaves half a file.
    bool SalvaSuFile(const QString& NomeFile) const;
    bool Salva() const { return SalvaSuFile(FNomeFile); }
    QString Testo() const;

    QString ReadString(const QString& Sezione, const QString& Chiave, const QString& Default = {}) const;
    int ReadInteger(const QString& Sezione, const QString& Chiave, int Default = 0) const;
    // "1"/"0" as written by WriteBool; "true"/"false" accepted.
    bool ReadBool(const QString& Sezione, const QString& Chiave, bool Default = false) const;
    void WriteString(const QString& Sezione, const QString& Chiave, const QString& Valore);
    void WriteInteger(const QString& Sezione, const QString& Chiave, int Valore);
    void WriteBool(const QString& Sezione, const QString& Chiave, bool Valore);

    bool SectionExists(const QString& Sezione) const;
    bool ValueExists(const QString& Sezione, const QString& Chiave) const;
    // Every section name in file order, duplicates included.
    QStringList ReadSections() const;
    // Keys of the first section of that name.
    QStringList ReadSection(const QString& Sezione) const;
    // "key=value" lines of the first section of that name.
    QStringList ReadSectionValues(const QString& Sezione) const;
    void EraseSection(const QString& Sezione);
    void DeleteKey(const QString& Sezione, const QString& Chiave);
    void Clear() { FSezioni.clear(); }

    const std::vector<TSezione>& Sezioni() const { return FSezioni; }

private:
    const TSezione* Trova(const QString& Sezione) const;
    TSezione& TrovaOCrea(const QString& Sezione);

    QString FNomeFile;
    TCodifica FCodifica = TCodifica::Windows1252;
    std::optional<TByteNonUtf8> FByteNonUtf8;
    std::vector<TSezione> FSezioni;
};
