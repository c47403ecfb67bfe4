/*
 * Loads the table definitions listed in an index file, checks them, and answers questions about
 * them by IdRes or by table name. CreaResInfoList reads the stored index, adds the general
 * definitions and has CreaResInfo read and verify one TResInfo for each numbered section; the
 * results are kept in ResInfoList, which the lookups further down read. The checks also write
 * cleaned values back into the definition's ini, so the lookups see lower-case names and settled
 * lengths. The functions that take the name of another index go round that list and read the files
 * again at each call. Pointers from GetResInfo belong to the list and end with it, at the next
 * load or at FreeResInfoList.
 */
#include "database/definizioni/LibResUtils.h"

#include "database/sessione/LibDB.h"
#include "database/definizioni/LibFileTabelle.h"
#include "database/definizioni/LibTabelleSistema.h"
#include "database/tabelle/LibDBTipiCampo.h"
#include "framework/LibEccezioni.h"
#include "framework/LibGlobals.h"
#include "framework/LibSplashForm.h"
#include "framework/LibUtils.h"

#include <QDir>
#include <QHash>
#include <QFileInfo>
#include <algorithm>

// The position is the IdRes, and a number that the index does not define leaves a null slot:
// numeric sections 0, 3 and 7 alone would give eight slots, five of them null. Test a slot, or go
// through EsisteIdRes or GetResInfo, before using it.
std::unique_ptr<TResInfoList> ResInfoList;

namespace {

// Goes up when the list is loaded or freed, so that code keeping something derived from the list
// can compare numbers to learn that it is stale. Changes made in place by SetViewListaRes and
// SetFileMSKRes do not raise it.
quint64 Versione = 0;

// The section with the settings of the table as a whole; the other sections of a definition are
// its columns.
const QString GLOBALE = QStringLiteral("globale");

// Only "0", "7", "120"...: a section "007", "+7" or " 7" is not an IdRes, so that one IdRes
// can never be written in two ways that the loader would take for two different tables.
int NumeroSezione(const QString& Nome) {
    // Nine digits at most keep the final conversion within an int: the largest accepted is
    // 999999999, below 2147483647.
    if (Nome.isEmpty() || Nome.size() > 9)
        return -1;
    // Compared with the plain digits rather than through isDigit, which would also accept the
    // digits of other scripts.
    for (QChar c : Nome)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
    if (Nome.size() > 1 && Nome.front() == QLatin1Char('0'))
        return -1;
    return Nome.toInt();
}

// The length the loader fixes for a type letter (-1: the file gives it), -2 for no type letter.
int LunghezzaFissa(QChar Lettera) {
    const TInfoTipoCampo* Info = InfoTipoCampo(TipoCampoDaLettera(Lettera));
    return Info ? Info->LunghezzaFissa : -2;
}

// A list of ranges with gaps: 16 and 19 pass, 17, 18, 21 and 22 do not. VerificaColonna hands in
// -2 as its default, which lies outside the ranges and is therefore refused.
bool TipoInputValido(int Codice) {
    return (Codice >= 0 && Codice <= 16) || Codice == 19 || Codice == 20 || (Codice >= 23 && Codice <= 26) ||
           Codice == 50 || Codice == 60 || Codice == 65 || Codice == 66 || (Codice >= 100 && Codice <= 122);
}

// A present key whose value is not a whole number reads as the default.
int LeggiIntero(const TIniFile& Ini, const QString& Sezione, const QString& Chiave, int Default) {
    bool ok = false;
    // An empty text fails the conversion too and so gives the default. "12" reads as 12, while
    // "12a" and "1.5" give Default.
    const int v = Ini.ReadString(Sezione, Chiave).trimmed().toInt(&ok);
    return ok ? v : Default;
}

// Upper-case letters are refused, so the caller lower-cases the name first. An empty name would
// pass, as the loop finds nothing to refuse.
bool NomeTabellaAmmesso(const QString& Nome) {
    if (Nome.size() > 63)
        return false;
    for (QChar c : Nome)
        if (!((c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
              (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_')))
            return false;
    return true;
}

// The dot counts only after the last folder separator: "dati.v2/clienti" stays as it is, "a.b.res"
// becomes "a.b". With neither dot nor separator both positions are -1 and the name comes back
// whole.
QString SenzaEstensione(const QString& Nome) {
    const qsizetype punto = Nome.lastIndexOf(QLatin1Char('.'));
    const qsizetype barra = std::max(Nome.lastIndexOf(QLatin1Char('/')), Nome.lastIndexOf(QLatin1Char('\\')));
    return punto > barra ? Nome.left(punto) : Nome;
}

// Without a separator the position is -1 and mid(0) gives the whole name; a name that ends in a
// separator gives an empty text.
QString SenzaCartella(const QString& Nome) {
    const qsizetype barra = std::max(Nome.lastIndexOf(QLatin1Char('/')), Nome.lastIndexOf(QLatin1Char('\\')));
    return Nome.mid(barra + 1);
}

// Replaces an extension or adds the missing one: "clienti" and "clienti.inf" both give
// "clienti.res". A folder in the name is kept.
QString ConEstensioneRes(const QString& Nome) {
    return SenzaEstensione(Nome) + QStringLiteral(".res");
}

// The rule checks of one definition, in the order the loader applies them.
class TVerificaRes {
public:
    // Keeps references to the definition and to its ini, so the definition must outlive this
    // object, and MemIniFile must be set already because it is dereferenced here. IdRes must be
    // set before Esegui, which chooses the required columns by it.
    TVerificaRes(TResInfo& Res, const QString& FileRes, const QString& FileInf)
        : R(Res), Ini(*Res.MemIniFile), FFileRes(FileRes), FFileInf(FileInf) {}

    // The first broken rule raises and ends the checks; a ".dbf" in the table name and a repeated
    // IdMask only show a message. The global section comes first because the later steps read it
    // and take the columns to start at position 1.
    void Esegui() {
        VerificaGlobale();
        VerificaNomeTabella();
        VerificaFileMSK();
        if (R.SectionCount() < 2)
            RaiseEccezioneRighe({QStringLiteral("Nome file Res: ") + FFileRes,
                                 QStringLiteral("Nome file Inf: ") + FFileInf,
                                 QStringLiteral("Numero sezioni < 2")},
                                QString());
        // A definition from 1 to 99 must have these four columns; 0 and those from 100 on are
        // exempt through IsIdResDiSistema.
        if (!IsIdResDiSistema(R.IdRes))
            for (const char* campo : {"key1", "newstatus", "ultmoddate", "username"})
                if (R.IndexOfSection(QLatin1String(campo)) < 0)
                    RaiseEccezioneRighe({QStringLiteral("Sezione non trovata: ") + QLatin1String(campo),
                                         QStringLiteral("Nome file res: ") + FFileRes,
                                         QStringLiteral("Nome file Inf: ") + FFileInf},
                                        QString());
        // Each column's checks read its own section: found once here, not by name at every
        // read (a search through all the sections, for every read of every column).
        QHash<QString, int> primaPosizione;
        // Keeps the first position of each name, folded so that case makes no difference. With
        // "nome" at 2 and again at 5, both look up 2, and the section at 5 is recognised as a
        // duplicate because its own position differs.
        for (int i = 0; i < R.SectionCount(); ++i) {
            const QString nome = R.GetSection(i).toCaseFolded();
            if (!primaPosizione.contains(nome))
                primaPosizione.insert(nome, i);
        }
        // Shared by the column checks of one definition, so that an IdMask is compared with those
        // of the columns before it.
        QList<int> idMaskUsati;
        for (int i = 1; i < R.SectionCount(); ++i)
            VerificaColonna(i, primaPosizione.value(R.GetSection(i).toCaseFolded()), idMaskUsati);
    }

private:
    // Must not return: the checks go on after a call as if the condition just tested were settled.
    [[noreturn]] void ErroreR(const QString& Sezione, const QString& Messaggio) const {
        RaiseEccezioneRighe({QStringLiteral("Nome file Res: ") + FFileRes,
                             QStringLiteral("Nome file Inf: ") + FFileInf,
                             QStringLiteral("Sezione: ") + Sezione, Messaggio},
                            QString());
    }
    // Only builds the lines, as VerificaNomeTabella needs the same text both for a message that
    // lets the load go on and for an error that stops it.
    QStringList RigheG(const QString& Messaggio) const {
        return {Messaggio, QStringLiteral("Sezione: ") + GLOBALE,
                QStringLiteral("Nome file res: ") + FFileRes, QStringLiteral("Nome file Inf: ") + FFileInf};
    }
    // Adds the key to what ErroreR reports, and like it must not return: after the TipoCampo
    // check, for one, the code takes the first character of a text that has to be non-empty.
    [[noreturn]] void ErroreC(const QString& Sezione, const QString& Chiave, const QString& Messaggio) const {
        RaiseEccezioneRighe(
            {QStringLiteral("Nome file Res: ") + FFileRes, QStringLiteral("Nome file Inf: ") + FFileInf,
             QStringLiteral("Sezione: ") + Sezione, QStringLiteral("Identificativo: ") + Chiave, Messaggio},
            QStringLiteral("CreaResInfo"));
    }

    void VerificaGlobale() const {
        const QStringList dopo = {QStringLiteral("Nome file res: ") + FFileRes,
                                  QStringLiteral("Nome file Inf: ") + FFileInf};
        const int pos = R.IndexOfSection(GLOBALE);
        if (pos < 0)
            RaiseEccezioneRighe(QStringList{QStringLiteral("Sezione non trovata: ") + GLOBALE} + dopo,
                                QString());
        // The position is a rule, not a matter of style: the column loop, DatiColonne and
        // GetListaNomeCampiRes skip position 0 without looking at its name, so a column placed
        // there would be lost.
        if (pos != 0)
            RaiseEccezioneRighe(QStringList{QStringLiteral("La sezione [") + GLOBALE +
                                            QStringLiteral("] deve essere sempre la prima")} +
                                    dopo,
                                QString());
    }

    // An empty name is accepted, for a definition without a table. "Clienti.DBF" is lower-cased,
    // reported with a message, cut to "clienti" and written back in that form.
    void VerificaNomeTabella() const {
        QString nome = Ini.ReadString(GLOBALE, QStringLiteral("FileDBF")).toLower();
        if (!nome.isEmpty()) {
            const QStringList righe = RigheG(QStringLiteral("Nome tabella non valida: ") + nome);
            if (nome.front().isDigit() || nome.contains(QLatin1Char('-')))
                RaiseEccezioneRighe(righe, QString());
            // The test finds ".dbf" anywhere, but the cut is at the last dot: "a.dbf.x" becomes
            // "a.dbf" and is then refused for the dot that remains.
            if (nome.contains(QStringLiteral(".dbf"))) {
                ViewMessaggio(righe, QString(), mtInformation);
                nome = SenzaEstensione(nome);
            }
            // The name goes into SQL text as it stands: only letters, digits and "_".
            if (!NomeTabellaAmmesso(nome))
                RaiseEccezioneRighe(righe, QString());
        }
        // Written back so that GetNomeTabella and the comparisons by table name work on the
        // cleaned form.
        Ini.WriteString(GLOBALE, QStringLiteral("FileDBF"), nome);
    }

    // The mask layout is optional, but one that is named must be stored in the file tables. Only
    // its presence is checked here; its text is read at the first TestoMSK.
    void VerificaFileMSK() const {
        const QString msk = Ini.ReadString(GLOBALE, QStringLiteral("FileMSK")).toLower();
        if (msk.isEmpty())
            return;
        if (msk.contains(QLatin1Char('$')))
            RaiseEccezioneRighe(RigheG(QStringLiteral("Trovato identificativo $(DatiComuni)")), QString());
        if (!EsisteFileTabella(msk))
            ErroreR(GLOBALE, QStringLiteral("File non trovato: ") + msk);
        Ini.WriteString(GLOBALE, QStringLiteral("FileMSK"), msk);
    }

    // PrimaPosizione: where the first section of this name is.
    void VerificaColonna(int i, int PrimaPosizione, QList<int>& IdMaskUsati) const {
        const QString sez = R.GetSection(i);
        if (PrimaPosizione != i)
            ErroreR(sez, QStringLiteral("Sezione duplicata"));
        // Position i must mean the same section here and in R.Sezioni, which was read when the
        // definition was built. These checks write keys only into sections already present, so the
        // two stay in step and the reference is not disturbed by a new section.
        const TIniFile::TSezione& s = Ini.Sezioni()[size_t(i)];
        const auto esiste = [&s](const QString& Chiave) { return s.Trova(Chiave) != nullptr; };
        const auto intero = [&s](const QString& Chiave, int Default) {
            return IniValoreIntero(s.ReadString(Chiave), Default);
        };

        // Collects the refused characters instead of stopping at the first, so that the message
        // shows them together: "Data-Nascita" reports "D-N", since upper-case letters are refused
        // as well.
        QString resto;
        for (QChar c : sez)
            if (!((c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                  (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_')))
                resto += c;
        if (!resto.isEmpty())
            ErroreR(sez, QStringLiteral("Carattere non valido = ") + resto);
        // Whole names only: "at" is refused, "data_at" passes.
        for (const char* riservato : {"at", "is", "check"})
            if (sez.compare(QLatin1String(riservato), Qt::CaseInsensitive) == 0)
                ErroreR(sez, QStringLiteral("Nome campo = comando SQL"));

        const QString nonTrovato = QStringLiteral("Identificativo non trovato");
        const QString nonValido = QStringLiteral("Valore non valido");
        // The mere presence of this key is an error, whatever its value.
        if (esiste(QStringLiteral("Indicizzato")))
            ErroreC(sez, QStringLiteral("Indicizzato"),
                    QStringLiteral("Togliere l'identificato Indicizzato"));

        if (!esiste(QStringLiteral("Posizione")))
            ErroreC(sez, QStringLiteral("Posizione"), nonTrovato);
        // The declared position must equal the section's place in the file, counted from 1 after
        // the global section: the third column must say 3. A value that gives the default, -1, can
        // equal no column's place.
        if (intero(QStringLiteral("Posizione"), -1) != i)
            ErroreC(sez, QStringLiteral("Posizione"), nonValido);

        if (!esiste(QStringLiteral("TipoCampo")))
            ErroreC(sez, QStringLiteral("TipoCampo"), nonTrovato);
        const QString tipo = s.ReadString(QStringLiteral("TipoCampo")).toUpper();
        // The test for an empty text has to come before front(), which needs at least one
        // character. From here on the first character alone decides the type.
        if (tipo == QStringLiteral("X") || tipo.isEmpty() || LunghezzaFissa(tipo.front()) == -2)
            ErroreC(sez, QStringLiteral("TipoCampo"), nonValido);

        const int fissa = LunghezzaFissa(tipo.front());
        // When the type leaves the length to the file, LenCampo must be there and be at least 1
        // for text, 0 for the other types; the default of -1 fails both.
        if (fissa == -1) {
            const int minimo = TipoCampoDaLettera(tipo.front()) == tcText ? 1 : 0;
            if (!esiste(QStringLiteral("LenCampo")))
                ErroreC(sez, QStringLiteral("LenCampo"), nonTrovato);
            if (intero(QStringLiteral("LenCampo"), -1) < minimo)
                ErroreC(sez, QStringLiteral("LenCampo"), nonValido);
        } else {
            // The type decides the length, so a value in the file is overwritten and a missing one
            // is added: later readers of LenCampo need not know which types have a fixed length.
            Ini.WriteInteger(sez, QStringLiteral("LenCampo"), fissa);
        }

        if (esiste(QStringLiteral("TipoInput")) &&
            !TipoInputValido(intero(QStringLiteral("TipoInput"), -2)))
            ErroreC(sez, QStringLiteral("TipoInput"), nonValido);

        if (esiste(QStringLiteral("IdMask"))) {
            const int idMask = intero(QStringLiteral("IdMask"), 0);
            if (idMask < 0)
                ErroreC(sez, QStringLiteral("IdMask"), nonValido);
            // Zero stands for no mask number and may repeat. A positive number used twice is only
            // reported, and the load goes on.
            if (idMask > 0 && IdMaskUsati.contains(idMask))
                ViewMessaggio({QStringLiteral("Nome file Res: ") + FFileRes,
                               QStringLiteral("Nome file Inf: ") + FFileInf,
                               QStringLiteral("Sezione: ") + sez,
                               QStringLiteral("IdMask: ") + QString::number(idMask),
                               QStringLiteral("IdMask duplicata")},
                              QString(), mtInformation);
            IdMaskUsati.append(idMask);
        }
    }

    TResInfo& R;
    TIniFile& Ini;
    QString FFileRes;
    QString FFileInf;
};

// Fills ResInfoList from the index; gives false when no section is numeric or when definition 3 or
// one of its two required columns is missing, and raises on the other errors. The new list takes
// its place before the definitions are read, so a failure part way leaves in it the slots filled
// until then.
bool CaricaIndice(const QString& NomeFileInf) {
    std::unique_ptr<TIniFile> inf = FileTabellaToMemIni(NomeFileInf);
    // Null means that the read or the parsing failed. A file that is not stored gives an empty ini
    // instead, which is why CreaResInfoList checks for the index first.
    if (!inf)
        RaiseEccezioneRighe({QStringLiteral("Nome file Inf: ") + NomeFileInf}, QString());
    // The general definitions are written into the index in memory as further sections, so the
    // loop below loads them like the others. A number that the index already uses is an error,
    // since one would otherwise replace the other.
    for (const TDefinizioneGenerale& p : DefinizioniGenerali()) {
        const QString sez = QString::number(p.IdRes);
        if (inf->SectionExists(sez))
            RaiseEccezioneRighe({QStringLiteral("Res duplicata"), QStringLiteral("Id: ") + sez,
                                 QStringLiteral("Nome file Inf: ") + NomeFileInf},
                                QString());
        inf->WriteString(sez, QStringLiteral("FileRes"), QLatin1String(p.FileRes));
    }

    // Read after the general definitions were added, or they would be left out of the list.
    const QStringList sezioni = inf->ReadSections();
    ResInfoList = std::make_unique<TResInfoList>();
    int massimo = -1;
    for (const QString& s : sezioni)
        massimo = std::max(massimo, NumeroSezione(s));
    if (massimo < 0)
        return false;
    // The check must precede the resize: a section "999999999" would otherwise ask for a thousand
    // million slots.
    if (massimo > MAX_ID_RES)
        RaiseEccezioneRighe(
            {QStringLiteral("Max Section > 1000"), QStringLiteral("Nome file Inf: ") + NomeFileInf},
            QString());
    // One more than the highest number, as the IdRes is itself the position: a highest of 120
    // needs 121 slots.
    ResInfoList->resize(massimo + 1);

    for (int pos = 0; pos < sezioni.size(); ++pos) {
        // Sections whose name is not a number are passed over here, though they still count in the
        // progress shown on the splash.
        const int idRes = NumeroSezione(sezioni[pos]);
        if (idRes < 0)
            continue;
        const QString fileRes = inf->ReadString(sezioni[pos], QStringLiteral("FileRes"));
        if (fileRes.isEmpty())
            RaiseEccezioneRighe({QStringLiteral("Sezione: ") + sezioni[pos],
                                 QStringLiteral("Valore non trovato: ") + QStringLiteral("FileRes"),
                                 QStringLiteral("Nome file Inf: ") + NomeFileInf},
                                QString());
        SetSplashFormDescr(QStringLiteral("Caricamento file res: ") + fileRes + QLatin1Char(' ') +
                           QString::number(pos + 1) + QStringLiteral(" di ") +
                           QString::number(sezioni.size()));
        (*ResInfoList)[idRes] = CreaResInfo(fileRes, idRes, NomeFileInf);
    }

    // Definition 3 has to exist, with the two columns tested below.
    if (!GetResInfo(3, 1))
        return false;
    // CreaResInfo lets no column through without a TipoCampo, so an empty answer here means that
    // the column itself is missing.
    if (ReadStringRes(3, QStringLiteral("statosq"), QStringLiteral("TipoCampo"), QString()).isEmpty()) {
        ViewMessaggioStr(QStringLiteral("Manca il campo: statosq nel quadro frontespizio"), QString(),
                         mtInformation);
        return false;
    }
    if (ReadStringRes(3, QStringLiteral("relazsq"), QStringLiteral("TipoCampo"), QString()).isEmpty()) {
        ViewMessaggioStr(QStringLiteral("Manca il campo: relazsq nel quadro frontespizio"), QString(),
                         mtInformation);
        return false;
    }
    return true;
}

// Reads one key of a definition of another index: a file on disk when the index name has a
// folder, a stored file otherwise. Reports through SegnalaErrore and gives the default.
QString LeggiResEsterna(const QString& NomeFileInf, int ModoErrore, int IdRes, const QString& Sezione,
                        const QString& Chiave, const QString& Default) {
    const QString routine = QStringLiteral("ReadStringResEsterna");
    // The form of the index name decides for both files: an index on disk takes its definition
    // from disk too, a stored index takes a stored one.
    const bool suDisco = NomeFileInf.contains(QLatin1Char('/')) || NomeFileInf.contains(QLatin1Char('\\'));
    std::unique_ptr<TIniFile> inf;
    if (suDisco) {
        if (QFileInfo::exists(NomeFileInf))
            inf = std::make_unique<TIniFile>(NomeFileInf);
    } else if (EsisteFileTabella(NomeFileInf)) {
        inf = FileTabellaToMemIni(NomeFileInf);
    }
    // Reached when the index was not found and also when it was found but could not be read into
    // an ini.
    if (!inf) {
        SegnalaErrore(ModoErrore, {QStringLiteral("File non trovato: ") + NomeFileInf}, routine);
        return Default;
    }
    const QString fileRes = inf->ReadString(QString::number(IdRes), QStringLiteral("FileRes"));
    if (fileRes.isEmpty()) {
        SegnalaErrore(ModoErrore,
                      {QStringLiteral("Identificativo non assegnato: ") + QStringLiteral("FileRes"),
                       QStringLiteral("Sezione: ") + QString::number(IdRes),
                       QStringLiteral("Nome file inf: ") + NomeFileInf},
                      routine);
        return Default;
    }
    if (fileRes.contains(QLatin1Char('$'))) {
        SegnalaErrore(ModoErrore,
                      {QStringLiteral("Trovato identificativo $(DatiComuni"),
                       QStringLiteral("Sezione: ") + GLOBALE,
                       QStringLiteral("Nome file inf: ") + NomeFileInf},
                      routine);
        return QString();
    }
    std::unique_ptr<TIniFile> res;
    QString percorso = ConEstensioneRes(fileRes);
    if (suDisco) {
        // The definition is looked for in the configured folder of the old installation, not
        // beside the index file that names it.
        percorso = PrgConf.OldDirs.Info + percorso;
        if (QFileInfo::exists(percorso))
            res = std::make_unique<TIniFile>(percorso);
    } else if (EsisteFileTabella(percorso)) {
        res = FileTabellaToMemIni(percorso);
    }
    if (!res) {
        SegnalaErrore(ModoErrore,
                      {QStringLiteral("File non trovato: ") + percorso,
                       QStringLiteral("Nome file inf: ") + NomeFileInf},
                      routine);
        return Default;
    }
    // A key missing from a definition that was read gives the default without a report, unlike the
    // missing files above.
    return res->ReadString(Sezione, Chiave, Default);
}

} // namespace

// Reads and splits the file but checks none of the rules; CreaResInfo does that and also sets
// IdRes. A definition that is not stored raises here, and a failed read of the file tables raises
// in LeggiFileTabella, so the two causes keep different messages.
TResInfo::TResInfo(const QString& NomeFile) : NomeFileRes(NomeFile) {
    const std::optional<QString> testo = LeggiFileTabella(NomeFile);
    if (!testo)
        RaiseEccezione(QStringLiteral("File \"res\" non trovato: ") + NomeFile, QStringLiteral("TResInfo"));
    MemIniFile = std::make_unique<TIniFile>();
    MemIniFile->CaricaDaTesto(*testo);
    // A copy of the names as they are now: it does not follow sections added to the ini
    // afterwards.
    Sezioni = MemIniFile->ReadSections();
}

// Positions outside the list give an empty name, so callers may ask for a position without
// checking the count.
QString TResInfo::GetSection(int Indice) const {
    return Indice >= 0 && Indice < Sezioni.size() ? Sezioni[Indice] : QString();
}

// Gives the first match regardless of case, or -1.
int TResInfo::IndexOfSection(const QString& Nome) const {
    for (int i = 0; i < Sezioni.size(); ++i)
        if (Sezioni[i].compare(Nome, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool TResInfo::ValueExists(const QString& Sezione, const QString& Chiave) const {
    return MemIniFile && MemIniFile->ValueExists(Sezione, Chiave);
}

bool TResInfo::ValueExists(int Sezione, const QString& Chiave) const {
    return Sezione >= 0 && Sezione < Sezioni.size() && ValueExists(Sezioni[Sezione], Chiave);
}

// For a definition that went through CreaResInfo this is the cleaned name. For one built directly
// from a file it is the file's own value in lower case, extension included.
QString TResInfo::GetNomeTabella() const {
    return MemIniFile ? MemIniFile->ReadString(GLOBALE, QStringLiteral("FileDBF")).toLower() : QString();
}

QString TResInfo::GetFileMSK() const {
    return MemIniFile ? MemIniFile->ReadString(GLOBALE, QStringLiteral("FileMSK")) : QString();
}

// Built at the first call and kept for the life of the object, so later changes to the column
// sections of the ini would not show. Element 0 describes section 1, the first column, because the
// global section is skipped.
const std::vector<TResInfoData>& TResInfo::DatiColonne() const {
    if (!FDatiColonne) {
        std::vector<TResInfoData> dati;
        if (MemIniFile) {
            const auto& sezioni = MemIniFile->Sezioni();
            for (size_t i = 1; i < sezioni.size(); ++i)
                dati.push_back(LeggiDatiCampo(sezioni[i], IdRes, sezioni[i].Nome));
        }
        FDatiColonne = std::move(dati);
    }
    return *FDatiColonne;
}

// Keeps the text together with the name it was read for: after SetFileMSKRes gives another name,
// the next call reads again by itself. Rileggi is for a layout whose stored text has changed under
// the same name.
QString TResInfo::TestoMSK(bool Rileggi) const {
    const QString nome = GetFileMSK();
    if (nome.isEmpty())
        return {};
    // A layout not stored, or not read, is read again next time.
    if (Rileggi || !FTestoMSK || FNomeMSK != nome) {
        FNomeMSK = nome;
        FTestoMSK = TestoFileTabella(nome);
    }
    return FTestoMSK.value_or(QString());
}

// When the index is not stored, this gives false before touching the list, and Versione stays as
// it was. Errors raised while loading are reported here and become false, so none of them reaches
// the caller.
bool CreaResInfoList(const QString& NomeFileInf) {
    // Without its index nothing of the model can be read: the start stops, and says so.
    if (!EsisteFileTabella(NomeFileInf)) {
        ViewMessaggio({QStringLiteral("Funzione: CreaResInfoList"),
                       QStringLiteral("Nome file Inf ") + NomeFileInf + QStringLiteral(" non trovato"),
                       QStringLiteral("Nome tabella: ") + GetNomeTabellaFile(NomeFileInf), QString(),
                       QStringLiteral("Il programma non può proseguire: reinstallare il programma, oppure copiare i "
                                      "file del modello nella cartella di importazione ") +
                           PrgConf.Dirs.ImportaDati + QStringLiteral(" e riavviare il programma.")},
                      QString(), mtInformation);
        return false;
    }
    bool risultato = false;
    try {
        risultato = CaricaIndice(NomeFileInf);
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("CreaResInfoList"),
                                  {QStringLiteral("Nome file Inf: ") + NomeFileInf});
        risultato = false;
    }
    // Raised after a failed load as well, because CaricaIndice may already have replaced the list
    // before it failed.
    ++Versione;
    SetSplashFormDescr(QString());
    SetSplashProgress(QStringLiteral("Lettura file inf completata"), 100, 100);
    return risultato;
}

// Pointers and references taken from the list are invalid after this. The lookups by IdRes then
// answer as for an unknown number.
void FreeResInfoList() {
    ResInfoList.reset();
    ++Versione;
}

quint64 VersioneResInfoList() {
    return Versione;
}

// Gives a verified definition or raises, never null. It does not put the definition in
// ResInfoList: the caller owns it.
std::unique_ptr<TResInfo> CreaResInfo(const QString& NomeFileRes, int IdRes, const QString& NomeFileInf) {
    auto res = std::make_unique<TResInfo>(NomeFileRes);
    if (!res->MemIniFile)
        RaiseEccezione(QStringLiteral("Res non trovata: ") + NomeFileRes, QString());
    // Has to precede the checks: with IdRes 7 the four common columns are required, with 120 they
    // are not.
    res->IdRes = IdRes;
    TVerificaRes(*res, NomeFileRes, NomeFileInf).Esegui();
    return res;
}

// The order of the tests matters: the list and the range are settled before the slot is read. The
// functions below rely on this one before they dereference a slot.
bool EsisteIdRes(int IdRes) {
    return ResInfoList && IdRes >= 0 && IdRes < int(ResInfoList->size()) && (*ResInfoList)[IdRes];
}

// The pointer is lent, not given. Without a list the answer is null and nothing is reported; a
// number out of range or an empty slot goes through SegnalaErrore with ModoErrore.
TResInfo* GetResInfo(int IdRes, int ModoErrore) {
    if (!ResInfoList)
        return nullptr;
    QString errore;
    if (IdRes >= int(ResInfoList->size()))
        errore = QStringLiteral("IdRes > ResInfoList.Count");
    else if (IdRes < 0)
        errore = QStringLiteral("IdRes < 0");
    else if (!(*ResInfoList)[IdRes])
        errore = QStringLiteral("IdRes non trovata");
    else
        return (*ResInfoList)[IdRes].get();
    SegnalaErrore(ModoErrore, {errore, QStringLiteral("IdRes: ") + QString::number(IdRes)},
                  QStringLiteral("GetResInfo"));
    return nullptr;
}

// With an index name the answer comes from that index and may be the full path of a legacy file
// instead of a table name; see GetNomeTabellaResEsterna.
QString GetNomeTabellaDaIdRes(int IdRes, int ModoErrore, const QString& NomeFileInf) {
    if (!NomeFileInf.isEmpty())
        return GetNomeTabellaResEsterna(IdRes, ModoErrore, NomeFileInf);
    const TResInfo* res = GetResInfo(IdRes, ModoErrore);
    return res ? res->GetNomeTabella() : QString();
}

QString ReadStringResEsterna(const QString& NomeFileInf, int ModoErrore, int IdRes, const QString& Sezione,
                             const QString& Chiave, const QString& Default) {
    return LeggiResEsterna(NomeFileInf, ModoErrore, IdRes, Sezione, Chiave, Default);
}

// Gives one of two things: a path in the legacy data folder when the name contains "dbf", or the
// name of a table found in the connected database. An empty text means that neither was found, and
// the reason has been reported.
QString GetNomeTabellaResEsterna(int IdRes, int ModoErrore, const QString& NomeFileInf) {
    const QString routine = QStringLiteral("GetNomeTabellaResEsterna");
    const QString righeInf = QStringLiteral("Nome file inf: ") + NomeFileInf;
    const QString righeId = QStringLiteral("IdRes: ") + QString::number(IdRes);
    QString nome =
        ReadStringResEsterna(NomeFileInf, ModoErrore, IdRes, GLOBALE, QStringLiteral("FileDBF"), QString())
            .toLower();
    if (nome.isEmpty()) {
        SegnalaErrore(
            ModoErrore,
            {QStringLiteral("Identificativo non assegnato: ") + QStringLiteral("FileDBF"), righeId, righeInf},
            routine);
        return QString();
    }
    // "clienti.dbf" becomes the legacy data folder plus "clienti.dbf", and the file must exist
    // there. "clienti" goes on to the check against the database.
    if (nome.toUpper().contains(QStringLiteral("DBF"))) {
        const QString percorso = PrgConf.OldDirs.Dati + nome;
        // The name comes from a file of another installation: it may name a file of the legacy
        // data folder, never one elsewhere.
        if (SenzaCartella(nome) != nome || !QFileInfo::exists(percorso)) {
            SegnalaErrore(ModoErrore, {QStringLiteral("File non trovato: ") + percorso, righeInf, righeId},
                          routine);
            return QString();
        }
        return percorso;
    }
    nome = SenzaEstensione(nome);
    // Without a session there is nothing to check against, so the table counts as not found.
    if (!UniDB || !UniDB->EsisteTabella(nome, false)) {
        SegnalaErrore(ModoErrore, {QStringLiteral("Tabella non trovata: ") + nome, righeInf, righeId},
                      routine);
        return QString();
    }
    return nome;
}

QString GetNomeFileResDaIdRes(int IdRes, int ModoErrore) {
    const TResInfo* res = GetResInfo(IdRes, ModoErrore);
    return res ? res->NomeFileRes.toLower() : QString();
}

// Searches from 0 upwards, so when two definitions name the same table the lower IdRes wins. The
// name sought loses its folder but not its extension: pass "clienti", not "clienti.dbf".
int GetIdResDaNomeTabella(const QString& NomeTabella) {
    if (!ResInfoList)
        return -1;
    const QString cercato = SenzaCartella(NomeTabella);
    for (int i = 0; i < int(ResInfoList->size()); ++i) {
        const TResInfo* res = (*ResInfoList)[i].get();
        if (res &&
            SenzaEstensione(SenzaCartella(res->GetNomeTabella())).compare(cercato, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// Keeps the order in which the tables are given, drops those without a definition, and lists an
// IdRes once even when several names lead to it.
QList<int> IdResDaNomiTabelle(const QStringList& Tabelle) {
    QList<int> IdRes;
    for (const QString& t : Tabelle)
        if (const int i = GetIdResDaNomeTabella(t); i >= 0 && !IdRes.contains(i))
            IdRes << i;
    return IdRes;
}

// The system titles serve only tables without a definition. A defined table with no Titolo gives
// an empty text.
QString TitoloDefinitoTabella(const QString& NomeTabella) {
    const int IdRes = GetIdResDaNomeTabella(NomeTabella);
    return IdRes >= 0 ? ReadStringRes(IdRes, GLOBALE, QStringLiteral("Titolo"), {}).trimmed()
                      : TitoloTabellaDiSistema(NomeTabella);
}

// Tries in turn the table's own description, the fixed words for key1 and key2, the description in
// definition 0, and finally the field name itself. The order matters: with definition 0 asked
// earlier, its key1 would name the key of other tables.
QString TitoloDefinitoColonna(int IdRes, const QString& NomeCampo) {
    // A negative number gives an empty text, so a table without a definition passes on to the next
    // source. Only the first letter is raised; the rest stays as written.
    const auto Descritta = [&NomeCampo](int Definizione) -> QString {
        const QString Descrizione =
            Definizione >= 0 ? ReadStringRes(Definizione, NomeCampo.toLower(), QStringLiteral("Descrizione"), {}).trimmed()
                             : QString();
        return Descrizione.left(1).toUpper() + Descrizione.mid(1);
    };
    if (const QString Titolo = Descritta(IdRes); !Titolo.isEmpty())
        return Titolo;
    // The keys the table's own definition leaves undescribed are the general ones, never the
    // registry's taxpayer code.
    if (NomeCampo.compare(QStringLiteral("key1"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Codice");
    if (NomeCampo.compare(QStringLiteral("key2"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Elemento");
    // The registry is the definition 0.
    if (const QString Titolo = Descritta(0); !Titolo.isEmpty())
        return Titolo;
    // The last resort makes a title out of the name: "data_nascita" gives "Data nascita". A name
    // of underscores alone ends up empty, hence the test before its first character is touched.
    QString Titolo = NomeCampo.toLower().replace(QLatin1Char('_'), QLatin1Char(' ')).simplified();
    if (!Titolo.isEmpty())
        Titolo[0] = Titolo.front().toUpper();
    return Titolo;
}

// Position 0 is the global section, so position 2 is the second column: a definition counts here
// only if that column is key2, and key2 further down does not qualify. The exact comparison is
// enough because the checks admit only lower-case column names.
bool IsQuadroAdElementi(int IdRes) {
    if (!EsisteIdRes(IdRes))
        return false;
    const TResInfo& res = *(*ResInfoList)[IdRes];
    return res.SectionCount() >= 3 && res.GetSection(2) == QStringLiteral("key2");
}

bool IsIdResDiSistema(int IdRes) {
    return IdRes == 0 || IdRes >= 100;
}

// An IdRes that is not loaded gives the default without any report, so callers that must tell the
// two cases apart ask EsisteIdRes first.
QString ReadStringRes(int IdRes, const QString& Sezione, const QString& Chiave, const QString& Default) {
    if (!EsisteIdRes(IdRes))
        return Default;
    return (*ResInfoList)[IdRes]->MemIniFile->ReadString(Sezione, Chiave, Default);
}

// The default also stands in for a value that is there but is not a whole number.
int ReadIntegerRes(int IdRes, const QString& Sezione, const QString& Chiave, int Default) {
    if (!EsisteIdRes(IdRes))
        return Default;
    return LeggiIntero(*(*ResInfoList)[IdRes]->MemIniFile, Sezione, Chiave, Default);
}

bool ReadBoolRes(int IdRes, const QString& Sezione, const QString& Chiave, bool Default) {
    if (!EsisteIdRes(IdRes))
        return Default;
    return (*ResInfoList)[IdRes]->MemIniFile->ReadBool(Sezione, Chiave, Default);
}

// Changes the loaded definition only, through its ini: later reads by ReadStringRes see the new
// view settings, and the next load of the list brings back those of the file. An IdRes that is not
// loaded is ignored.
void SetViewListaRes(int IdRes, const QString& ListaCampi, int SortOrder, const QString& GroupField,
                     const QString& Detail) {
    if (!EsisteIdRes(IdRes))
        return;
    TIniFile& ini = *(*ResInfoList)[IdRes]->MemIniFile;
    // An empty list of fields is stored as "*", so the key does not end up empty.
    ini.WriteString(GLOBALE, QStringLiteral("ViewListaNomeCampi"),
                    ListaCampi.isEmpty() ? QStringLiteral("*") : ListaCampi);
    ini.WriteInteger(GLOBALE, QStringLiteral("ViewListaSortOrder"), SortOrder);
    ini.WriteString(GLOBALE, QStringLiteral("ViewListaGroupField"), GroupField);
    ini.WriteString(GLOBALE, QStringLiteral("ViewListaDetail"), Detail);
}

bool SetFileMSKRes(int IdRes, const QString& FileMSK) {
    // The name is stored as given, without the lower-casing and the check for a stored file that
    // VerificaFileMSK applies at load. TestoMSK notices the different name and reads the new
    // layout.
    if (EsisteIdRes(IdRes))
        (*ResInfoList)[IdRes]->MemIniFile->WriteString(GLOBALE, QStringLiteral("FileMSK"), FileMSK);
    return false;
}

QString GetListaNomeCampiRes(int IdRes, int MaxCampi) {
    if (!EsisteIdRes(IdRes))
        return QString();
    // Leaves out the global section. For sections globale, key1, key2 and nome, a MaxCampi of 2
    // gives "key1,key2"; zero, a negative number or one above the count gives the three columns.
    const QStringList colonne = (*ResInfoList)[IdRes]->Sezioni.mid(1);
    return (MaxCampi <= 0 ? colonne : colonne.mid(0, MaxCampi)).join(QLatin1Char(','));
}

// Reads the definition straight from the file tables, so it works without a loaded list, but the
// rules are not checked and the name is not cleaned. A failure is reported and gives an empty
// text.
QString GetNomeTabellaDaFileRes(const QString& NomeFileRes) {
    try {
        return TResInfo(NomeFileRes).GetNomeTabella();
    } catch (...) {
        SegnalaEccezione(QStringLiteral("GetNomeTabellaDaFileRes"),
                         QStringLiteral("Nome file res: ") + NomeFileRes);
    }
    return QString();
}

// Null means that no list is loaded, which differs from an empty list of tables. Definitions
// without a table name are left out.
std::unique_ptr<QStringList> GetListaTabelleRes(bool Ordinata) {
    if (!ResInfoList)
        return nullptr;
    auto lista = std::make_unique<QStringList>();
    for (const auto& res : *ResInfoList)
        if (res && !res->GetNomeTabella().isEmpty())
            lista->append(res->GetNomeTabella());
    // Duplicates go only from the sorted list; unsorted, a table named by two definitions appears
    // twice, in IdRes order. GetNomeTabella gives lower case, so equal names match exactly.
    if (Ordinata) {
        lista->sort(Qt::CaseInsensitive);
        lista->removeDuplicates();
    }
    return lista;
}
