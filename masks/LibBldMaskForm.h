#pragma once

// The layout builder: fills an empty mask from its table definition and the .msk layout that the
// definition names, and reads the field help of the .hfc file.
//
// The .msk layout is ini text whose sections are the mask sections ("Pagina 1", "Pagina 2", ...:
// keys, a line "###", then the layout lines), the styles of layout lines ("L<line>-<section>"),
// fields of the layout's own ("#<digits>") and display attributes of fields ("I<IdMask>"). In a
// layout line ":" places the next field of the definition, "#<digits>" the layout field of that
// name, and the spaces after a marker give the room the field may use; "~...~" and "$...$" are
// runs of text in their own styles, and a line of underscores is a rule.

#include "masks/LibMaskCtrls.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

class TMaskForm;
class TMaskObj;
class TResInfo;

// The instructions and model PDFs of one mask section.
struct TInfoSezione {
    QString NomeFilePDF; // with the manuals folder in front
    int PaginaPDF = 1;
    QString NomeFilePDFModello;
    int PaginaPDFModello = 1;
};

// The layout as the builder reads it. Unlike the program's other ini files a line without "="
// keeps every space: the spacing of a layout line is the layout. Sections and keys are found
// without regard to case; a repeated section is found as its first occurrence.
class TMaskMemIniFile {
public:
    struct TSezione {
        QString Nome;
        QStringList Righe; // "name=value" with both parts trimmed, or the line unchanged
        // The keys of this section (its first line "key=..." of each key).
        QString ReadString(const QString& Chiave, const QString& Default = {}) const;
        int ReadInteger(const QString& Chiave, int Default = 0) const;
        bool ReadBool(const QString& Chiave, bool Default = false) const;
        const QString* Riga(const QString& Chiave) const;
    };

    void Clear();
    void AggiungiSezione(const QString& Nome);
    void AggiungiRiga(const QString& Riga);

    // The first section of that name holding at least one line; nullptr when there is none.
    const TSezione* Sezione(const QString& Nome) const;
    bool SectionExists(const QString& Nome) const { return Sezione(Nome) != nullptr; }
    QString ReadString(const QString& Sezione, const QString& Chiave, const QString& Default = {}) const;
    int ReadInteger(const QString& Sezione, const QString& Chiave, int Default = 0) const;
    bool ReadBool(const QString& Sezione, const QString& Chiave, bool Default = false) const;
    bool ValueExists(const QString& Sezione, const QString& Chiave) const;
    const std::vector<TSezione>& Sezioni() const { return FSezioni; }

private:
    std::vector<TSezione> FSezioni;
    QHash<QString, int> FPrime; // lower-case name -> first section of that name
};

// Clears the ini and fills it from the text; a failure is reported under "SetMaskMemIniFile"
// and the ini keeps what was read.
void SetMaskMemIniFile(TMaskMemIniFile& Ini, const QString& Testo);

// At most this many mask sections are read.
inline constexpr int MAX_SEZIONI_MASCHERA = 60;

// The mask sections of a layout: "Pagina 1", "Pagina 2", ... up to the first one missing (or
// empty), at most MAX_SEZIONI_MASCHERA.
int ContaSezioniMaschera(const TMaskMemIniFile& Ini);

// Builds the mask from the definition of IdRes and its stored layout. Layout errors are raised
// (their lines joined by CR LF); the definition reader raises for a missing definition. A
// definition without a layout, or a missing layout file, builds a mask without sections.
void BuildMaskForm(TMaskForm* Form, int IdRes);
// The same from a definition and a layout text at hand (NomeFileMsk names it in messages).
void BuildMaskForm(TMaskForm* Form, const TResInfo& Res, const QString& NomeFileMsk, const QString& Testo);

// Reads the field help of a stored .hfc file into the fields: "Titolo" and "Testo" ("$" for a
// line break) of the section named by each field's column. Nothing in recalculation mode;
// never raises.
void AssegnaHelpCampi(TMaskForm* Form, const QString& FileName);

// The top of layout line Riga (from 1) of mask section N as the builder placed it; past the last
// line, where further plain lines would go. -1 without that section.
int TopRigaSezione(TMaskForm* Form, int N, int Riga);

// Makes room on its layout line for a field that grew after the build (a button its handler
// added): the captions after it move right as far as it now reaches.
void FaiSpazioAlCampo(TMaskForm* Form, const TMaskObj& Campo);

// Mask section N (from 1), or nullptr.
TPannelloSezione* GetPanelSezione(TMaskForm* Form, int N);
TGruppoSezione* GetGruppoSezione(TMaskForm* Form, int N);
