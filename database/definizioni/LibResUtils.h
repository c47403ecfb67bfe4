#pragma once

#include "platform/IniFile.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

// Table definitions. Every table of the return model is described by a ".res" file listed under an
// integer IdRes in the definition index (".inf"); both kinds of file are kept in the database's
// file tables. The index and its definitions are loaded and checked once at start-up into
// ResInfoList, and from then on every subsystem names a table by its IdRes.

// The definition index may not use sections above this number.
constexpr int MAX_ID_RES = 1000;

// The per-column data the mask engine reads through ReadStringRes and its siblings.
struct TResInfoData {
    int IdRes = 0;
    QString Section;
    QString NomeCampo;
    int Posizione = 0;
    QChar TipoCampo = QLatin1Char('X');
    int LenCampo = 0;
    int TipoInput = 0;
    int IdMask = 0;
    QString Descrizione;
    bool Obbligatorio = false;
    QString Contabilita;
    bool SolaLettura = false;
    bool Disabilitato = false;
    bool DisabilitaDopoIlPrimo = false;
    QString Caption;
    QString Hint;
    int ImageIndex = -1;
    int ImageSize = 0;
    int NumRighe = 1;
    int NumCol = 5;
    QString TextInfo;
    int MaxViewChar = 0;
    int ShortView = 0;
};

// A field's data from its section of a definition (a ".res" column) or of a layout (a field of
// the mask's own): the same keys and defaults in both. TSezione reads like TIniFile::TSezione.
template <typename TSezione> TResInfoData LeggiDatiCampo(const TSezione& S, int IdRes, const QString& NomeCampo) {
    TResInfoData d;
    d.IdRes = IdRes;
    d.Section = S.Nome;
    d.NomeCampo = NomeCampo;
    d.Posizione = S.ReadInteger(QStringLiteral("Posizione"), 0);
    const QString tipo = S.ReadString(QStringLiteral("TipoCampo"), QStringLiteral("X"));
    d.TipoCampo = tipo.isEmpty() ? QChar() : tipo.front();
    d.LenCampo = S.ReadInteger(QStringLiteral("LenCampo"), 0);
    d.TipoInput = S.ReadInteger(QStringLiteral("TipoInput"), 0);
    d.IdMask = S.ReadInteger(QStringLiteral("IdMask"), 0);
    d.Descrizione = S.ReadString(QStringLiteral("Descrizione"));
    d.Obbligatorio = S.ReadBool(QStringLiteral("Obbligatorio"), false);
    d.Contabilita = S.ReadString(QStringLiteral("Contabilita"));
    d.SolaLettura = S.ReadBool(QStringLiteral("SolaLettura"), false);
    d.Disabilitato = S.ReadBool(QStringLiteral("Disabilitato"), false);
    d.DisabilitaDopoIlPrimo = S.ReadBool(QStringLiteral("DisabilitaDopoIlPrimo"), false);
    d.Caption = S.ReadString(QStringLiteral("Caption"));
    d.Hint = S.ReadString(QStringLiteral("Hint"));
    d.ImageIndex = S.ReadInteger(QStringLiteral("ImageIndex"), -1);
    d.ImageSize = S.ReadInteger(QStringLiteral("ImageSize"), 0);
    d.NumRighe = S.ReadInteger(QStringLiteral("NumRighe"), 1);
    d.NumCol = S.ReadInteger(QStringLiteral("NumCol"), 5);
    d.TextInfo = S.ReadString(QStringLiteral("Info"));
    d.MaxViewChar = S.ReadInteger(QStringLiteral("MaxViewChar"), 0);
    d.ShortView = S.ReadInteger(QStringLiteral("ShortView"), 0);
    return d;
}

// One parsed definition.
class TResInfo {
public:
    // Loads the stored ".res" file; raises when the file is not in the file tables.
    explicit TResInfo(const QString& NomeFile);

    // The definition's text; also where the loader writes its corrections (lower-cased FileDBF
    // and FileMSK, fixed LenCampo) and where SetViewListaRes writes at run time. The stored file
    // never changes.
    std::unique_ptr<TIniFile> MemIniFile;
    // Section names in file order: 0 is "globale", 1 to n are the columns.
    QStringList Sezioni;
    int IdRes = -1;
    QString NomeFileRes;

    int SectionCount() const { return int(Sezioni.size()); }
    int GetSectionCount() const { return SectionCount(); }
    QString GetSection(int Indice) const;
    // -1 when absent; compared without regard to case.
    int IndexOfSection(const QString& Nome) const;
    bool ValueExists(const QString& Sezione, const QString& Chiave) const;
    bool ValueExists(int Sezione, const QString& Chiave) const;
    QString GetNomeTabella() const;
    QString GetFileMSK() const;
    // The field data of columns 1 to n, in file order, read from the definition at the first
    // call: every mask built on it reads them, and no write after the loader's touches a
    // column's section.
    const std::vector<TResInfoData>& DatiColonne() const;
    // The stored text of the layout the definition names (empty when it names none, or none is
    // stored). A recalculation takes it as this process last read it, as it takes the definition
    // read once at start; Rileggi reads the stored copy again, as a window that shows it does.
    QString TestoMSK(bool Rileggi) const;

private:
    mutable std::optional<std::vector<TResInfoData>> FDatiColonne;
    mutable QString FNomeMSK;
    mutable std::optional<QString> FTestoMSK;
};

using TResInfoList = std::vector<std::unique_ptr<TResInfo>>;
// Indexed by IdRes; empty positions hold nothing. Null before CreaResInfoList and after
// FreeResInfoList.
extern std::unique_ptr<TResInfoList> ResInfoList;


bool CreaResInfoList(const QString& NomeFileInf);
void FreeResInfoList();
// Changes whenever the list is loaded or freed: what is worked out of it once is kept until then.
quint64 VersioneResInfoList();
// Loads and checks one definition; raises on the first broken rule.
std::unique_ptr<TResInfo> CreaResInfo(const QString& NomeFileRes, int IdRes, const QString& NomeFileInf);

bool EsisteIdRes(int IdRes);
// Error mode: 0 silent, 1 an error message, any other value an exception.
TResInfo* GetResInfo(int IdRes, int ModoErrore);
QString GetNomeTabellaDaIdRes(int IdRes, int ModoErrore = 0, const QString& NomeFileInf = {});
QString GetNomeTabellaResEsterna(int IdRes, int ModoErrore, const QString& NomeFileInf);
QString ReadStringResEsterna(const QString& NomeFileInf, int ModoErrore, int IdRes, const QString& Sezione,
                             const QString& Chiave, const QString& Default);
QString GetNomeFileResDaIdRes(int IdRes, int ModoErrore);
int GetIdResDaNomeTabella(const QString& NomeTabella);
// The IdRes of the tables, each once; a table the definitions do not give is left out.
QList<int> IdResDaNomiTabelle(const QStringList& Tabelle);
// The title the definitions give the table (as the user knows it: "Registro telematico"), or that of
// a system table of the program's own (TitoloTabellaDiSistema); empty for any other.
QString TitoloDefinitoTabella(const QString& NomeTabella);
// The title a column is shown under: the description the definition of IdRes gives it, else
// "Codice" and "Elemento" for the keys, else the registry's description (whose columns the lists
// of returns and of the registry show), and only for a column no definition describes its name
// made readable ("Note_libere" as "Note libere").
QString TitoloDefinitoColonna(int IdRes, const QString& NomeCampo);
bool IsQuadroAdElementi(int IdRes);
bool IsIdResDiSistema(int IdRes);

QString ReadStringRes(int IdRes, const QString& Sezione, const QString& Chiave, const QString& Default);
int ReadIntegerRes(int IdRes, const QString& Sezione, const QString& Chiave, int Default);
bool ReadBoolRes(int IdRes, const QString& Sezione, const QString& Chiave, bool Default);
void SetViewListaRes(int IdRes, const QString& ListaCampi, int SortOrder, const QString& GroupField,
                     const QString& Detail);
bool SetFileMSKRes(int IdRes, const QString& FileMSK);
QString GetListaNomeCampiRes(int IdRes, int MaxCampi);
QString GetNomeTabellaDaFileRes(const QString& NomeFileRes);
// Null when the list does not exist.
std::unique_ptr<QStringList> GetListaTabelleRes(bool Ordinata);
