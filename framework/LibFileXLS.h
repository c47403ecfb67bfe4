#pragma once

// The workbook wrapper: every sheet of a workbook in memory as a map of cells, read from an .xlsx
// or a legacy .xls file and saved as .xlsx. Rows, columns and sheets count from 1. Cells are
// reached by number or by name ("B12": one letter A..Z for the column, then the row). Every
// operation but opening reports its failure under its own name and answers its neutral value.
// Numbers read as text with the decimal comma in their shortest form; dates are day numbers
// (day 0 = 30 December 1899), as the workbook keeps them.

#include <QList>
#include <QStringList>
#include <QHash>
#include <QString>

#include <memory>
#include <optional>
#include <utility>

class TRigheXLS;

class TFileXLS {
public:
    // A new workbook of one sheet; nothing is written until Save.
    TFileXLS();
    // Opens the file when it exists (.xls or .xlsx); raises, naming the cause, when it cannot be
    // read. A missing file starts a new workbook of one sheet.
    explicit TFileXLS(const QString& NomeFile);

    // Writes the workbook as .xlsx: sheets in order, texts as texts, numbers as numbers, formulas
    // as formulas (formatting is not kept). A ".xls" target is refused. False, reported under
    // "Save (XLS)", when it cannot be written; no partial file is left.
    bool Save(const QString& NomeFile);

    // Stores the value as a text cell, also when it looks like a number or a date.
    void WriteText(int Row, int Col, const QString& Value);
    void WriteText(const QString& Cell, const QString& Value);
    // The cell as text, trimmed of blanks around it.
    QString ReadText(int Row, int Col);
    QString ReadText(const QString& Cell);
    // The text as a whole number; Default when it is not one (also when empty).
    int ReadInteger(int Row, int Col, int Default);
    int ReadInteger(const QString& Cell, int Default);
    // The text read with the decimal comma; Default when it is not a number.
    double ReadFloat(int Row, int Col, double Default);
    double ReadFloat(const QString& Cell, double Default);
    // The cell's date as "dd/mm/yyyy" (a date text is given back as written, once checked); a
    // day number is converted. Default when empty; reported and Default when not a date.
    QString ReadDate(int Row, int Col, const QString& Default);
    QString ReadDate(const QString& Cell, const QString& Default);
    // A cell's text as ReadDate reads it (empty is no date); nothing when it is not a date.
    static std::optional<QString> DataDaTesto(QString Testo);
    // The formula without its "=", empty when the cell holds none.
    QString ReadFormula(int Row, int Col);
    QString ReadFormula(const QString& Cell);

    QString GetSheetName(int SheetIndex);
    int GetActiveSheet() const { return FAttivo + 1; }
    void SetActiveSheet(int Value);
    QString GetActiveSheetName() const;
    // Makes the sheet of that name active (it does not rename).
    void SetActiveSheetName(const QString& Name);
    bool SheetExists(const QString& Name) const;
    // Appends a new sheet at the end.
    bool AddSheet();
    int GetSheetCount() const { return int(FFogli.size()); }
    // The last used row and column of the active sheet; 0 when it is empty.
    int GetRowCount() const;
    int GetColCount() const;

    // Cell names as row and column: false after the "Parametro non valido" message.
    static bool CellToRowCol(const QString& Cell, int& Row, int& Col);

    // Vuota marks the columns a row holds between its cells.
    enum class TTipoCella : quint8 { Vuota, Testo, Numero, Booleano, Errore };
    // A cell in 16 bytes: its number, or where its text is in the workbook's table of texts.
    struct TCella {
        double Numero = 0;  // number, boolean (0 or 1)
        qint32 Testo = -1;  // text, or an error's code: its index in the table of texts; -1 none
        TTipoCella Tipo = TTipoCella::Vuota;
    };
    // A row that holds cells: its cells, by column from column 1 to its last used one, are a
    // stretch of one of the sheet's blocks. Rows are reached by position, not hashed: a workbook is
    // read row by row, and a sheet's rows are most often all there, so row n is found at place n - 1.
    struct TRiga {
        int Numero = 0;
        qint32 Quante = 0;  // its last used column
        qint32 Posti = 0;   // the room it has, its cells and the empty places after them
        qint32 Blocco = 0;  // the block its cells are in, and where they start there
        qint32 Inizio = 0;
    };
    struct TFoglio {
        explicit TFoglio(const QString& Nome) : Nome(Nome) {}
        QString Nome;
        // The rows holding a cell, in order of their number; the last cell of each is used.
        QList<TRiga> Righe;
        // The rows' cells in blocks of a few thousand: not an allocation per row, and not one the
        // size of the sheet, which the C library maps afresh for every workbook where blocks are
        // taken from the memory it keeps. A row read goes at the end; a row that outgrows its room
        // moves to the end with twice the room, and the places rows leave are taken back once they
        // are half of all.
        QList<QList<TCella>> Blocchi;
        qsizetype Posti = 0;     // the places given to rows, left ones included
        qsizetype Lasciati = 0;  // the places left
        // The formulas (without "=") of the few cells that have one; row in the high half of the
        // key, column in the low one.
        QHash<quint64, QString> Formule;

        const TCella* Cella(int Row, int Col) const;
        // The cell's place, made (empty) when the sheet has none there.
        TCella& Poni(int Row, int Col);
        // Empties the cell; a row left without cells goes.
        void Togli(int Row, int Col);
        // The row's cells, Quante of them.
        const TCella* CelleDi(const TRiga& Riga) const { return Blocchi[Riga.Blocco].constData() + Riga.Inizio; }
        // Posti places at the end, the first Quante of them copies of Celle and the others empty:
        // their block and where they start in it.
        std::pair<qint32, qint32> Spazio(const TCella* Celle, qint32 Quante, qint32 Posti);
        // Gives the row at place i its cells up to column Col.
        void Allarga(qsizetype i, int Col);
        // Closes up the places rows have left.
        void Compatta();
    };

private:
    bool Dentro(int Row, int Col) const;
    // Keeps the row the reader holds, its texts joining the workbook's.
    void Conserva(const TRigheXLS& Righe, TFoglio& Foglio);

    QList<TFoglio> FFogli;
    // Every text of the workbook's cells once: a shared string is kept once however many cells
    // show it.
    QStringList FTesti;
    int FAttivo = 0;
};

// A workbook read one row at a time, holding only the row in hand and the workbook's shared
// texts: the way through a file too large to keep whole (a registry of 100,000 records), and the
// reading TFileXLS itself is built on. Sheets and columns count from 1; the content tells .xlsx
// from .xls, as for TFileXLS. Raises, naming the cause, when the file cannot be read.
class TRigheXLS {
public:
    explicit TRigheXLS(const QString& NomeFile);
    ~TRigheXLS();
    TRigheXLS(const TRigheXLS&) = delete;
    TRigheXLS& operator=(const TRigheXLS&) = delete;

    // The row in hand as it is kept: its cells, whose texts are in Testi, the first Condivisi of
    // them the workbook's shared ones, the others the row's own; its formulas (without "=") by
    // column.
    struct TRigaLetta {
        int Numero = 0;
        QList<TFileXLS::TCella> Celle;
        QStringList Testi;
        qsizetype Condivisi = 0;
        QList<std::pair<int, QString>> Formule;
    };

    int GetSheetCount() const { return int(FNomi.size()); }
    QString GetSheetName(int SheetIndex) const { return FNomi.value(SheetIndex - 1); }
    // The sheet the workbook opens on, from 1.
    int FoglioIniziale() const { return FIniziale + 1; }
    // Starts the sheet over from its first row.
    void SetActiveSheet(int Value);
    // The last row the active sheet declares it uses; 0 when it declares none.
    int GetRowCount() const { return FDichiarate; }

    // Moves to the active sheet's next row holding a cell, in the order of the file; false after
    // its last one.
    bool ProssimaRiga();
    int Riga() const { return FRiga.Numero; }
    // The row's last used column.
    int GetColCount() const { return int(FRiga.Celle.size()); }
    // As TFileXLS reads them, from the row in hand.
    QString ReadText(int Col) const;
    QString ReadDate(int Col, const QString& Default) const;
    const TRigaLetta& RigaLetta() const { return FRiga; }

    // Where the rows come from: the parts of an .xlsx, or FreeXL's walk of an .xls.
    class TSorgente {
    public:
        virtual ~TSorgente() = default;
        // Starts sheet Indice (from 0); the last row it declares, 0 when none.
        virtual int Apri(int Indice) = 0;
        // The sheet's next row holding a cell into Riga (its texts after the shared ones);
        // false after the last.
        virtual bool Prossima(TRigaLetta& Riga) = 0;
    };

private:
    std::unique_ptr<TSorgente> FSorgente;
    QStringList FNomi;
    int FIniziale = 0;
    int FDichiarate = 0;
    bool FAperto = false;
    TRigaLetta FRiga;
};
