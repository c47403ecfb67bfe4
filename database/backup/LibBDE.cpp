/*
 * Loads a dBASE file into an in-memory table of the session. QueryDBFDaFile finds the file and
 * wraps its path in a select statement; QueryDBF takes the path out again, reads the file, turns
 * its fields into columns and appends the rows. Failures to read or convert the file are reported
 * and give a null pointer.
 */
#include "database/backup/LibBDE.h"

#include "database/sessione/LibDBValori.h"
#include "framework/LibEccezioni.h"
#include "database/tabelle/LibDBTipiCampo.h"
#include "framework/LibUtilsMessaggi.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

// Only the last extension is replaced: "dati.2004.xml" looks for "dati.2004.dbf". The scan of the
// folder matters where file names are case-sensitive and the file is, say, "DATI.2004.DBF".
QString FileDbf(const QString& FileName) {
    const QFileInfo Info(FileName);
    const QString Nome = Info.completeBaseName() + QStringLiteral(".dbf");
    const QDir Cartella = Info.absoluteDir();
    if (Cartella.exists(Nome))
        return Cartella.filePath(Nome);
    for (const QString& Voce : Cartella.entryList(QDir::Files))
        if (Voce.compare(Nome, Qt::CaseInsensitive) == 0)
            return Cartella.filePath(Voce);
    return {};
}

bool InitBDEConRiprova() {
    return true;
}

bool GetFieldDescListDBF(const QList<TCampoDbf>& Campi, TListaCampiDef& ListaCampi) {
    ListaCampi.clear();
    for (const TCampoDbf& c : Campi) {
        TCampoDef d{c.Nome.left(31), tcUnknown, 0};
        switch (c.Tipo) {
        case 'C':
            d.Tipo = tcText, d.Size = c.Lunghezza;
            break;
        case 'D':
            d.Tipo = tcDate;
            break;
        case 'M':
            d.Tipo = tcMemo;
            break;
        case 'L':
            d.Tipo = tcText, d.Size = 1;
            break;
        case 'N':
        case 'F':
            // Width is tested before decimals: N 8,2 and N 10,0 both become float, N 5,2 percent
            // and N 4,0 integer.
            d.Tipo = c.Lunghezza >= 7 ? tcFloat : c.Decimali > 0 ? tcPercent : tcInteger;
            break;
        default:
            ViewMessaggio({QStringLiteral("Tipo campo non valido"), QStringLiteral("Nome campo: ") + c.Nome,
                           QString(QLatin1Char(c.Tipo))},
                          {}, mtInformation);
            // Drops the columns gathered so far, so a refused table never leaves a partial list.
            ListaCampi.clear();
            return false;
        }
        ListaCampi.append(d);
    }
    return true;
}

namespace {

// The value as the column takes it: a flag as "T" or "F", the rest as read.
QVariant ValoreDbf(const QVariant& Valore) {
    // Matches the one-character text column that GetFieldDescListDBF makes for a logical field.
    if (Valore.typeId() == QMetaType::Bool)
        return Valore.toBool() ? QStringLiteral("T") : QStringLiteral("F");
    return Valore;
}

// A first field of blanks alone counts as empty, and so does a row with no values.
bool PrimoCampoVuoto(const QVariantList& Riga) {
    return Riga.isEmpty() || Riga.first().isNull() || Riga.first().toString().trimmed().isEmpty();
}

// The path of select * from "<path>"; empty for any other statement.
QString PercorsoIstruzione(const QString& SQL) {
    // The pattern is anchored at both ends and the path cannot contain a quote, so a where clause
    // or a column list makes the statement unsupported.
    static const QRegularExpression Istruzione(QStringLiteral(R"re(^\s*select\s+\*\s+from\s+"([^"]+)"\s*$)re"),
                                               QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = Istruzione.match(SQL);
    return m.hasMatch() ? m.captured(1) : QString();
}

} // namespace

TVirtualTable* QueryDBF(const QString& SQL) {
    const QString File = PercorsoIstruzione(SQL);
    if (File.isEmpty()) {
        ViewMessaggio({QStringLiteral("QueryDBF: istruzione non supportata"), QStringLiteral("SQL: ") + SQL}, {},
                      mtInformation);
        return nullptr;
    }
    // UniDB is used below without another test, so the session must be connected here.
    if (!InitBDEConRiprova() || !SessioneConnessa())
        return nullptr;
    // Declared outside the try block so that the handler can delete a half-filled table; while it
    // is still null the delete does nothing.
    TVirtualTable* V = nullptr;
    try {
        TTabellaDbf Tabella;
        QString Errore;
        if (!LeggiTabellaDbf(File, Tabella, Errore))
            throw EDatabaseError(Errore);
        TListaCampiDef Campi;
        // GetFieldDescListDBF has already shown its message, so nothing more is reported.
        if (!GetFieldDescListDBF(Tabella.Campi, Campi))
            return nullptr;
        QList<TDefCampo> Colonne;
        for (TCampoDef c : Campi) {
            c.Nome = c.Nome.toLower();
            Colonne.append(DefinizioneCampo(c));
        }
        V = new TVirtualTable();
        V->SetOnNewRecord(&TUniDB::HandleOnNewRecord);
        // Columns are created in field order because the loop below uses a value's position in the
        // row as its column index.
        V->CreaColonne(Colonne);
        QString PrimoErrore;
        for (const QVariantList& Riga : Tabella.Righe) {
            if (PrimoCampoVuoto(Riga))
                continue;
            V->Append();
            for (int i = 0; i < Riga.size(); ++i) {
                try {
                    // Empty values are skipped, so the column keeps what the new record started
                    // with.
                    if (!ValoreVuoto(Riga[i]))
                        V->ImpostaValoreCorrente(i, ValoreDbf(Riga[i]));
                } catch (const EAbort&) {
                    // An abort ends the whole load through the outer handler. Other failures cost
                    // only their own value: three bad values in 500 rows keep all the rows and
                    // show one message, the first.
                    throw;
                } catch (...) {
                    if (PrimoErrore.isEmpty())
                        PrimoErrore = GetMessaggioEccezione();
                }
            }
            V->Post();
        }
        V->First();
        // Registered only once filled, so a table whose load fails is deleted without the session
        // having received it.
        UniDB->AggiungiElemento(V, false);
        if (!PrimoErrore.isEmpty())
            ViewMessaggio({QStringLiteral("Funzione: QueryDBF"), QStringLiteral("SQL: ") + SQL,
                           QStringLiteral("Errore: ") + PrimoErrore},
                          {}, mtInformation);
        return V;
    } catch (...) {
        delete V;
        SegnalaEccezioneParametri(QStringLiteral("QueryDBF"), {QStringLiteral("SQL:") + SQL});
        return nullptr;
    }
}

TVirtualTable* QueryDBFDaFile(const QString& FileName) {
    const QString File = FileDbf(FileName);
    if (File.isEmpty())
        return nullptr;
    // The text must keep the exact form that PercorsoIstruzione accepts, quotes around the path
    // included.
    return QueryDBF(QStringLiteral("select * from \"") + File + u'"');
}
