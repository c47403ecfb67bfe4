/*
 * Turns CSV files into rows of database tables. The bytes are decoded as the first line declares,
 * the lines are split and typed against the columns line, and the typed rows are copied into a
 * virtual table that AggiornaTabella imports. Faults are gathered as messages, and a single one
 * stops the import, so a half-read file does not reach the database. The file's modification date,
 * as compact text, is the mark that decides whether a load is needed.
 */
#include "database/definizioni/LibTabelleGenerali.h"

#include "database/definizioni/LibFileTabelle.h"
#include "database/definizioni/LibStruttura.h"
#include "framework/LibDesktop.h"
#include "framework/LibEccezioni.h"
#include "framework/LibUtils.h"
#include "platform/Cp1252.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

namespace {

constexpr int MassimoErroriMostrati = 10;

// The line's values: ";" separates them, a value between double quotes may hold ";" and doubled
// double quotes. Nothing when a quote is left open or text follows a closing quote.
std::optional<QStringList> DividiRiga(QStringView Riga) {
    // For example 1;"A;B"; gives three values: 1, then A;B, then an empty one, because the last
    // ";" starts a further value. An empty line likewise gives one empty value, not an empty list.
    QStringList valori;
    QString valore;
    int i = 0;
    const int n = int(Riga.size());
    while (true) {
        valore.clear();
        if (i < n && Riga[i] == u'"') {
            ++i;
            while (true) {
                if (i >= n)
                    return std::nullopt;
                if (Riga[i] == u'"') {
                    // The pair must be looked for before the quote is taken as closing: in "x""y"
                    // the two inner quotes become one and the value is x"y.
                    if (i + 1 < n && Riga[i + 1] == u'"') {
                        valore += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                valore += Riga[i++];
            }
            // After the closing quote i stands on a ";" or at the end; without this test the ++i
            // below would swallow another character.
            if (i < n && Riga[i] != u';')
                return std::nullopt;
        } else {
            while (i < n && Riga[i] != u';') {
                if (Riga[i] == u'"')
                    return std::nullopt;
                valore += Riga[i++];
            }
        }
        valori << valore;
        if (i >= n)
            return valori;
        ++i; // the ";"
    }
}

// A column "name:type[:length]": a lower-case name that may reach SQL, a type letter of the
// definitions, and the length of a text column (only there).
std::optional<TCampoDef> LeggiColonna(const QString& Testo) {
    static const QRegularExpression Re(QStringLiteral("^([a-z][a-z0-9_]{0,62}):([ANS$DME])(?::([1-9][0-9]{0,3}))?$"));
    const QRegularExpressionMatch m = Re.match(Testo.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    TCampoDef c;
    c.Nome = m.captured(1);
    c.Tipo = ParadoxToTipoCampo(m.captured(2).front());
    const bool testo = c.Tipo == tcText;
    if (testo != m.hasCaptured(3))
        return std::nullopt;
    c.Size = testo ? m.captured(3).toInt() : 0;
    return c;
}

// Digits before and after the decimal comma that each numeric type holds.
std::pair<int, int> CifreNumero(TTipoCampo Tipo) {
    // The limits count written digits, leading zeros included: tcPercent takes 100,125 but neither
    // 1000 nor 0,1234.
    switch (Tipo) {
    case tcInteger:
        return {6, 0};
    case tcPercent:
        return {3, 3};
    case tcExtended:
        return {14, 6};
    default:
        return {10, 5};
    }
}

// The value of one field as its column holds it; Errore says why when it does not fit.
QVariant Valore(const TCampoDef& Campo, const QString& Testo, QString& Errore) {
    // Callers must look at Errore and not at the value returned, since a text that is too long
    // still comes back whole. Errore is written only on failure, so it has to be empty on entry.
    switch (Campo.Tipo) {
    case tcText:
        if (Testo.size() > Campo.Size)
            Errore = QStringLiteral("valore più lungo di ") + QString::number(Campo.Size) +
                     QStringLiteral(" caratteri");
        return Testo;
    case tcMemo:
        return Testo;
    case tcDate: {
        if (Testo.isEmpty())
            return QVariant(QMetaType::fromType<QDate>());
        const QDate d = QDate::fromString(Testo, QStringLiteral("dd/MM/yyyy"));
        if (!d.isValid())
            Errore = QStringLiteral("data non valida");
        return d;
    }
    default: {
        // An empty number becomes zero, while an empty date stays null, so the table cannot tell a
        // missing number from a real 0.
        if (Testo.isEmpty())
            return 0.0;
        const auto [interi, decimali] = CifreNumero(Campo.Tipo);
        // There is no thousands separator, and a comma needs digits on both sides: 1234,5 as
        // tcExtended passes and becomes 1234.5 below, while 1.234,5 and ,5 are refused.
        static const QRegularExpression Re(QStringLiteral("^-?([0-9]+)(?:,([0-9]+))?$"));
        const QRegularExpressionMatch m = Re.match(Testo);
        if (!m.hasMatch() || m.capturedLength(1) > interi || m.capturedLength(2) > decimali) {
            Errore = QStringLiteral("numero non valido");
            return {};
        }
        return QString(Testo).replace(u',', u'.').toDouble();
    }
    }
}

// The text of the file in its declared encoding; nothing when it is not declared or not kept.
std::optional<QString> DecodificaFile(QByteArray Dati, QString& Errore) {
    // The byte order mark has to go first, or the test for "#" below would fail on it.
    if (Dati.startsWith("\xEF\xBB\xBF"))
        Dati.remove(0, 3);
    const qsizetype fine = Dati.indexOf('\n');
    // The encoding is looked for in the first line alone and in lower case, so the same words
    // further down have no effect.
    const QByteArray prima = Dati.left(fine < 0 ? Dati.size() : fine).toLower();
    if (!prima.startsWith('#')) {
        Errore = QStringLiteral("Riga 1: manca la codifica del file (\"# UTF-8\" o \"# Windows-1252\")");
        return std::nullopt;
    }
    if (prima.contains("windows-1252"))
        return DecodificaCp1252(Dati);
    if (!prima.contains("utf-8")) {
        Errore = QStringLiteral("Riga 1: codifica non indicata (\"UTF-8\" o \"Windows-1252\")");
        return std::nullopt;
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString testo = utf8(Dati);
    if (utf8.hasError()) {
        Errore = QStringLiteral("Il file non è in UTF-8 come dichiara");
        return std::nullopt;
    }
    return testo;
}

QString NomeTabellaDaFile(const QString& NomeFile) {
    return QFileInfo(NomeFile).completeBaseName().toLower();
}

// The name comes from the file and the import replaces the table's rows, so the prefix keeps a
// file from overwriting a table outside this family.
bool NomeTabellaGenerale(const QString& Tabella) {
    return Tabella.startsWith(QLatin1String("tbgen_")) && NomeIdentificatoreValido(Tabella) &&
           !Tabella.contains(u'#');
}

void MostraErrori(const QString& Tabella, const QString& NomeFile, const QStringList& Errori) {
    ViewMessaggio(QStringList{QStringLiteral("Tabella generale non caricata: ") + Tabella,
                              QStringLiteral("File: ") + NomeFile} +
                      Errori,
                  {}, mtError);
}

} // namespace

std::optional<TTabellaGenerale> LeggiTabellaGenerale(const QString& NomeFile, QStringList& Errori) {
    Errori.clear();
    TTabellaGenerale t;
    t.Tabella = NomeTabellaDaFile(NomeFile);
    if (!NomeTabellaGenerale(t.Tabella)) {
        Errori << QStringLiteral("Nome tabella non valido: ") + t.Tabella;
        return std::nullopt;
    }
    QFile f(NomeFile);
    if (!f.open(QIODevice::ReadOnly)) {
        Errori << QStringLiteral("Impossibile leggere il file: ") + f.errorString();
        return std::nullopt;
    }
    QString errore;
    const std::optional<QString> testo = DecodificaFile(f.readAll(), errore);
    if (!testo) {
        Errori << errore;
        return std::nullopt;
    }

    int righeErrate = 0;
    // Counts beyond the limit but stops writing there: with 13 faults Errori gets ten lines and
    // the closing message says 3 more.
    const auto segnala = [&](int Riga, const QString& Motivo) {
        if (++righeErrate <= MassimoErroriMostrati)
            Errori << QStringLiteral("Riga ") + QString::number(Riga) + QStringLiteral(": ") + Motivo;
    };
    // Lines are cut before quotes are read, so a quoted value cannot run over a line break. The
    // views point into testo, which must outlive them.
    const QList<QStringView> righe = QStringView(*testo).split(u'\n');
    bool colonneLette = false;
    // Index 0 is the encoding line, already used by DecodificaFile. Messages add 1 to r so that
    // line numbers start from 1.
    for (int r = 1; r < righe.size(); ++r) {
        QStringView riga = righe[r];
        if (riga.endsWith(u'\r'))
            riga.chop(1);
        // A row whose first value begins with "#" must have that value quoted, or it is skipped as
        // a comment. An empty line is skipped at the very end, where a final line break leaves
        // one; elsewhere it is read as a row with one empty value.
        if (riga.startsWith(u'#') || (riga.isEmpty() && r == righe.size() - 1))
            continue;
        const std::optional<QStringList> valori = DividiRiga(riga);
        if (!valori) {
            segnala(r + 1, QStringLiteral("virgolette non chiuse"));
            continue;
        }
        if (!colonneLette) {
            colonneLette = true;
            for (const QString& v : *valori) {
                const std::optional<TCampoDef> c = LeggiColonna(v);
                if (!c || EsisteCampoLista(t.Campi, {c->Nome})) {
                    segnala(r + 1, QStringLiteral("colonna non valida: ") + v);
                    continue;
                }
                t.Campi << *c;
            }
            // Rows cannot be checked against faulty columns, so reading stops here.
            if (righeErrate > 0)
                break;
            continue;
        }
        if (valori->size() != t.Campi.size()) {
            segnala(r + 1, QString::number(valori->size()) + QStringLiteral(" valori invece di ") +
                               QString::number(t.Campi.size()));
            continue;
        }
        QVariantList valoriTipizzati;
        // The loop ends at the first bad field, so a row gives one message. errore is cleared
        // below, or the following rows would be refused unread.
        for (int i = 0; i < t.Campi.size() && errore.isEmpty(); ++i) {
            valoriTipizzati << Valore(t.Campi[i], valori->at(i), errore);
            if (!errore.isEmpty())
                errore = t.Campi[i].Nome + QStringLiteral(": ") + errore;
        }
        if (!errore.isEmpty()) {
            segnala(r + 1, errore);
            errore.clear();
            continue;
        }
        t.Righe << valoriTipizzati;
    }
    if (!colonneLette && righeErrate == 0)
        Errori << QStringLiteral("Manca la riga delle colonne");
    if (righeErrate > MassimoErroriMostrati)
        Errori << QStringLiteral("... e altre ") + QString::number(righeErrate - MassimoErroriMostrati) +
                      QStringLiteral(" righe non valide");
    if (!Errori.isEmpty())
        return std::nullopt;
    return t;
}

bool CaricaTabellaGenerale(const QString& NomeFile, const TProgressCallBack& CallBack) {
    if (!SessioneConnessa())
        return false;
    const QString tabella = NomeTabellaDaFile(NomeFile);
    TVirtualTable* dati = nullptr;
    bool risultato = false;
    try {
        const QDateTime modificato = QFileInfo(NomeFile).lastModified();
        const QString data = FormattaDataOraCompatta(false, modificato);
        QStringList errori;
        if (!modificato.isValid()) {
            errori << QStringLiteral("Impossibile leggere la data del file");
        } else if (NomeTabellaGenerale(tabella) && UniDB->EsisteTabella(tabella, false)) {
            // The mark counts only while the table exists: a dropped table is loaded again even if
            // its mark is still there. Marks are compared as text, which needs a compact form that
            // sorts by time; an equal mark means that this copy is already in.
            const std::optional<QString> marca = LeggiMarcaImportazione(tabella);
            if (marca && *marca >= data)
                return true;
        }
        const std::optional<TTabellaGenerale> t =
            errori.isEmpty() ? LeggiTabellaGenerale(NomeFile, errori) : std::nullopt;
        if (!t) {
            MostraErrori(tabella, NomeFile, errori);
            return false;
        }
        dati = CreaTabellaVirtuale(t->Campi);
        if (!dati)
            return false;
        for (const QVariantList& riga : t->Righe) {
            dati->Append();
            // Columns go by position, which holds because the virtual table was created from the
            // same Campi that the rows were checked against.
            for (int i = 0; i < riga.size(); ++i)
                dati->Fields(i)->SetValue(riga[i]);
            dati->Post();
        }
        risultato = AggiornaTabella(tabella, dati, data, CallBack);
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("CaricaTabellaGenerale"),
                                  {QStringLiteral("Nome tabella: ") + tabella, QStringLiteral("File: ") + NomeFile});
        risultato = false;
    }
    UnlockTabella(dati);
    return risultato;
}

bool CaricaTabelleGenerali(const QString& Cartella, const TProgressCallBack& CallBack) {
    const QString c = Cartella.isEmpty() ? CartellaModello() + QStringLiteral("tables/") : Cartella;
    // A folder that is not there counts as nothing to load, not as a failure.
    if (c.isEmpty() || !QFileInfo(c).isDir())
        return true;
    bool ok = true;
    const QDir d(c);
    // The load stands before "&& ok", so it runs even after a failure and one bad file does not
    // keep the others from loading.
    for (const QString& n : d.entryList(QDir::Files, QDir::Name))
        if (n.startsWith(QLatin1String("tbgen_"), Qt::CaseInsensitive) &&
            n.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive))
            ok = CaricaTabellaGenerale(d.filePath(n), CallBack) && ok;
    return ok;
}
