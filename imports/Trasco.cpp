/*
 * Carries last year's rows of a table into this year's, matching columns by position.
 * Riallineodati finds the table's entry by id, asks the user where the entry has a question, and
 * passes both table names and the map's file name to TrascoFiles. That reads the map, leaves out
 * the verified returns and runs a TCopiaTrasco inside one transaction, where each value goes
 * through ValorePerColonna before it is written. An entry with a map gets its follow-up only after
 * a copy that wrote rows; an entry without one is just its follow-up.
 */
#include "imports/Trasco.h"

#include "database/definizioni/LibFileTabelle.h"
#include "database/definizioni/LibResUtils.h"
#include "database/sessione/LibDBNomiCampi.h"
#include "database/tabelle/LibDBTipiCampo.h"
#include "database/tabelle/LibTrasco.h"
#include "framework/LibEccezioni.h"
#include "framework/LibGlobals.h"
#include "framework/LibUtils.h"
#include "framework/LibUtilsMessaggi.h"
#include "imports/RiportoAcconti.h"
#include "program/Y317Prg.h"
#include "shell/LibDichiarazioniVerificate.h"
#include "taxpayers/LibStatoCompilazione.h"

#include <QLocale>
#include <cmath>
#include <optional>

// ---------------------------------------------------------------------------------------------
// Maps

namespace {

// Empty text, letters and negative numbers give nullopt. Zero is let through because the map
// reader uses it to mark a line to be skipped.
std::optional<int> Posizione(QStringView Testo) {
    bool ok = false;
    const int n = Testo.trimmed().toInt(&ok);
    if (!ok || n < 0)
        return std::nullopt;
    return n;
}

} // namespace

// Reads one "old>new" pair per line, positions counted from 1: "5>7" takes old column 5 into new
// column 7, and "5>" stands for "5>5". The first bad line ends the reading with no pairs at all,
// so a half-read map cannot be applied.
TMappaTrasco LeggiMappaTrasco(QStringView Testo, int ColonneVecchie, int ColonneNuove) {
    TMappaTrasco m;
    int numero = 0;
    // Works on the line being read through the captured counter. Blank lines are counted too, so
    // RigaErrata is the line number an editor would show.
    const auto errore = [&](const QString& Causa) {
        m.Coppie.clear();
        m.RigaErrata = numero;
        m.Causa = Causa;
        return m;
    };
    // CR LF, LF and a lone CR all end a line.
    QString testo = Testo.toString();
    // The pair CR LF must be replaced first: were the lone CR handled before it, each CR LF would
    // become two line ends and the reported line numbers would be wrong.
    testo.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    const QStringList righe = testo.split(u'\n');
    for (const QString& riga : righe) {
        ++numero;
        const QString r = riga.trimmed();
        if (r.isEmpty())
            continue;
        const qsizetype segno = r.indexOf(u'>');
        // Both "57" and "5>7>9" are refused here.
        if (segno < 0 || r.indexOf(u'>', segno + 1) >= 0)
            return errore(QStringLiteral("Riga senza un solo \">\": ") + r.left(40));
        const QStringView sinistra = QStringView(r).left(segno);
        const QStringView destra = QStringView(r).mid(segno + 1);
        const std::optional<int> vecchia = Posizione(sinistra);
        const std::optional<int> nuova = destra.trimmed().isEmpty() ? vecchia : Posizione(destra);
        if (!vecchia || !nuova)
            return errore(QStringLiteral("Posizione non numerica: ") + r.left(40));
        // Tested before the column limits and after the number check: "0>999" is skipped even if
        // the table has no column 999, while "0>x" has already been refused.
        if (*vecchia == 0 || *nuova == 0)
            continue;
        if (*vecchia > ColonneVecchie)
            return errore(QStringLiteral("Posizione %1 oltre l'ultima colonna della tabella dell'anno precedente (%2)")
                              .arg(*vecchia)
                              .arg(ColonneVecchie));
        if (*nuova > ColonneNuove)
            return errore(QStringLiteral("Posizione %1 oltre l'ultima colonna della tabella corrente (%2)")
                              .arg(*nuova)
                              .arg(ColonneNuove));
        // The later line wins: an earlier one for the same column is dropped.
        m.Coppie.removeIf([&](const TCoppiaTrasco& c) { return c.Nuova == *nuova; });
        // The pair keeps the map's positions from 1; TCopiaTrasco::Prepara turns them into indices
        // from 0.
        m.Coppie.append({*vecchia, *nuova});
    }
    return m;
}

// ---------------------------------------------------------------------------------------------
// Values

namespace {

// The types that Decimale can handle, since it needs a scale and a precision from InfoTipoCampo.
bool ColonnaNumerica(TTipoCampo Tipo) {
    return Tipo == tcFloat || Tipo == tcInteger || Tipo == tcPercent || Tipo == tcExtended;
}

// A number written as text: "1234.56" (as an engine gives a decimal) or "1234,56".
std::optional<double> NumeroDaTesto(QString Testo) {
    Testo = Testo.trimmed();
    bool ok = false;
    // The C locale keeps the reading independent of the workstation's regional settings.
    double d = QLocale::c().toDouble(Testo, &ok);
    if (!ok && !Testo.contains(u'.'))
        d = QLocale::c().toDouble(QString(Testo).replace(u',', u'.'), &ok);
    // The parser also accepts words such as "inf" and "nan", which would otherwise go on to the
    // rounding as numbers.
    if (!ok || !std::isfinite(d))
        return std::nullopt;
    return d;
}

// Tries the formats in order and returns the first valid date. The last one takes day and month
// without a leading zero, day first: "1/2/2024" is 1 February. An impossible day such as
// "31/02/2024" fits none and gives nullopt.
std::optional<QDate> DataDaTesto(const QString& Testo) {
    for (const QString& formato : {QStringLiteral("dd/MM/yyyy"), QStringLiteral("yyyy-MM-dd"), QStringLiteral("d/M/yyyy")}) {
        const QDate d = QDate::fromString(Testo.trimmed(), formato);
        if (d.isValid())
            return d;
    }
    return std::nullopt;
}

// Brings the value to a number, rounds it to the column's scale, checks that its whole digits fit
// and returns it as text. A QDate is kept out of the numeric conversion and ends in the "non è un
// numero" error.
bool Decimale(const QVariant& Valore, const TCampoDef& Colonna, QVariant& Risultato, QString& Errore) {
    std::optional<double> numero;
    if (Valore.typeId() == QMetaType::QString)
        numero = NumeroDaTesto(Valore.toString());
    else if (Valore.canConvert<double>() && Valore.typeId() != QMetaType::QDate)
        numero = Valore.toDouble();
    if (!numero) {
        Errore = QStringLiteral("\"") + TestoValore(Valore).left(40) + QStringLiteral("\" non è un numero");
        return false;
    }
    const TInfoTipoCampo* info = InfoTipoCampo(Colonna.Tipo);
    const int decimali = info->Scala;
    // With a scale of 2 the factor is 100: 0.125 becomes 12.5, rounds to 13 and gives 0.13, and
    // -0.125 gives -0.13.
    const double scala = std::pow(10.0, decimali);
    // Half away from zero, as the program rounds its amounts.
    const double arrotondato = std::round(*numero * scala) / scala;
    // The rounded value is tested, not the original, because rounding can add a digit. With
    // precision 5 and scale 2 the limit is 1000: 999.994 becomes 999.99 and passes, 999.996
    // becomes 1000.00 and is refused.
    if (std::fabs(arrotondato) >= std::pow(10.0, info->Precisione - decimali)) {
        Errore = QStringLiteral("%1 supera le %2 cifre intere della colonna")
                     .arg(QLocale::c().toString(*numero, 'f', decimali))
                     .arg(info->Precisione - decimali);
        return false;
    }
    // As text at the column's scale: exact on both engines whatever its digits.
    Risultato = QLocale::c().toString(arrotondato, 'f', decimali);
    return true;
}

} // namespace

// Converts a value of last year into one the current column takes. True with a null Risultato
// means that null is to be written; false comes with the reason in Errore. Blank text counts as
// empty for number and date columns, whereas a text or memo column leaves that to ValoreVuoto.
// Empty values return before the switch, so they pass whatever the column's type.
bool ValorePerColonna(const QVariant& Valore, const TCampoDef& Colonna, QVariant& Risultato, QString& Errore) {
    Risultato = QVariant();
    if (ValoreVuoto(Valore) || (Valore.typeId() == QMetaType::QString && Valore.toString().trimmed().isEmpty() &&
                                Colonna.Tipo != tcText && Colonna.Tipo != tcMemo))
        return true;
    switch (Colonna.Tipo) {
    case tcText:
    case tcMemo: {
        const QString testo = Valore.typeId() == QMetaType::QString ? Valore.toString() : TestoValore(Valore);
        // Text that is too long is refused, not cut, because it is the taxpayer's data: 101
        // characters for a column of 100 stop the copy. A Size of 0 means no limit, and memo
        // columns are not measured.
        if (Colonna.Tipo == tcText && Colonna.Size > 0 && testo.size() > Colonna.Size) {
            Errore = QStringLiteral("%1 caratteri in una colonna di %2").arg(testo.size()).arg(Colonna.Size);
            return false;
        }
        Risultato = testo;
        return true;
    }
    case tcDate: {
        // Of a date with a time only the day is kept.
        if (Valore.typeId() == QMetaType::QDate || Valore.typeId() == QMetaType::QDateTime) {
            Risultato = Valore.toDate();
            return true;
        }
        const std::optional<QDate> d = DataDaTesto(Valore.toString());
        if (!d) {
            Errore = QStringLiteral("\"") + Valore.toString().left(40) + QStringLiteral("\" non è una data");
            return false;
        }
        Risultato = *d;
        return true;
    }
    default:
        // A type handled neither above nor by ColonnaNumerica makes the copy fail on the first
        // value that is not empty, so a new column type needs its own case here.
        if (ColonnaNumerica(Colonna.Tipo))
            return Decimale(Valore, Colonna, Risultato, Errore);
        Errore = QStringLiteral("tipo di colonna sconosciuto");
        return false;
    }
}

// ---------------------------------------------------------------------------------------------
// Verified returns

void SegnalaNonRiportate(const QString& Tabella, const QStringList& Chiavi) {
    if (Chiavi.isEmpty())
        return;
    QStringList Righe{QStringLiteral("Dati dell'anno precedente non riportati nella tabella ") + Tabella + u':'};
    for (const QString& c : Chiavi)
        Righe << RigaDichiarazioneVerificata(c, TViaVerificata::UnaVolta);
    ViewMessaggio(Righe, {}, mtWarning);
}

// Returns the verified returns found in last year's table. An empty list means there is nothing to
// leave out; nullopt means the list could not be read and the user has been told, so the caller
// must stop rather than copy without it. Exceptions other than ECausaNota go on to the caller.
std::optional<QStringList> NonRiportate(const QString& Vecchia, const QString& Condizione) {
    try {
        return DichiarazioniVerificateNellaTabella(Vecchia, Condizione);
    } catch (const ECausaNota& e) {
        ViewMessaggioDettagli(QStringList{QStringLiteral("Dati dell'anno precedente non riportati: ") + Vecchia} + e.Righe(),
                              e.Dettagli());
        return std::nullopt;
    }
}

// ---------------------------------------------------------------------------------------------
// The copy

namespace {

const QString FunzioneTrasco = QStringLiteral("TrascoFiles");

// Returns an index from 0, or -1 when the column is missing. Case is ignored, so "KEY1" matches
// "key1".
int IndiceColonna(const TListaCampiDef& Campi, QLatin1String Nome) {
    for (int i = 0; i < Campi.size(); ++i)
        if (Campi[i].Nome.compare(Nome, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// A failure of the copy, with the map line being applied.
struct TPosizioneTrasco {
    // Positions counted from 1, as in the map. Both are 0 until a first value is reached, and
    // Vecchia is 0 for a trace column, which has no map line.
    int Nuova = 0;
    int Vecchia = 0;
};

// Copies one table, once per object: Esegui opens last year's rows, Prepara fixes the columns and
// the insert's text, and Valori builds the parameters row by row. Prepara appends to FColonne, so
// a second Esegui on the same object would name each column twice.
class TCopiaTrasco {
public:
    // Filtro: the condition on last year's rows that are taken (empty: all).
    TCopiaTrasco(QString Old, QString New, const TMappaTrasco& Mappa, bool AggiornaStato, QString Filtro)
        : FOld(std::move(Old)), FNew(std::move(New)), FMappa(Mappa), FAggiornaStato(AggiornaStato),
          FFiltro(std::move(Filtro)) {}

    // Still readable after Esegui has raised, which is how TrascoFiles names the failing map line.
    TPosizioneTrasco Posizione() const { return FPosizione; }

    // Inside the caller's transaction; raises on the first row the current table cannot take.
    bool Esegui(bool Accoda, const TListaCampiDef& CampiOld, const TListaCampiDef& CampiNew) {
        // The map's positions index the row as it is read here, so the select must return the
        // columns in the order GetListaCampiTabella gives them.
        TQueryAperta vecchia(EseguiQuery(SQLSelect({}) + SQLFrom(FOld) + (FFiltro.isEmpty() ? QString() : SQLWhere(FFiltro)),
                                         false, {}, false));
        if (!vecchia)
            RaiseEccezione(QStringLiteral("Tabella dell'anno precedente non leggibile: ") + FOld);
        // Left before the delete below, so an empty source does not touch the current table.
        if (vecchia->IsEmpty())
            return false;
        Prepara(CampiOld, CampiNew);
        const TFinestraTrasco finestra(FOld, FNew, vecchia->RecordCount());
        TUniConnection* c = UniDB->Connessione();
        // Shares the transaction with the inserts that follow. With Accoda the rows already
        // present stay and the new ones are added.
        if (!Accoda)
            c->Esegui(QStringLiteral("delete from ") + FNew);
        int p = 0;
        for (vecchia->First(); !vecchia->Eof(); vecchia->Next()) {
            finestra.Riga(++p);
            // The insert's text stays the same for the whole copy; only its parameters change.
            // Valori raises before the row is sent if one of its values cannot be converted.
            FInsert.Parametri = Valori(vecchia.get(), CampiNew, p);
            c->EseguiPreparato(FInsert);
        }
        return true;
    }

private:
    // The columns written, in order: the mapped ones, then the trace columns the map left out.
    void Prepara(const TListaCampiDef& CampiOld, const TListaCampiDef& CampiNew) {
        // From positions to indices: the pair 5>7 becomes 4 and 6.
        for (const TCoppiaTrasco& c : FMappa.Coppie)
            FColonne.append({c.Vecchia - 1, c.Nuova - 1, false});
        // The trace columns are status, last modification date and user name, found by name in
        // both tables and not through the map.
        if (FAggiornaStato) {
            FStatoOld = IndiceColonna(CampiOld, CampoNewStatus);
            FDataOld = IndiceColonna(CampiOld, CampoUltModDate);
            FUtenteOld = IndiceColonna(CampiOld, CampoUserName);
            for (QLatin1String nome : {CampoNewStatus, CampoUltModDate, CampoUserName}) {
                const int n = IndiceColonna(CampiNew, nome);
                // A table without this trace column is copied without it.
                if (n < 0)
                    continue;
                // A mapped pair for the same column gives way to the computed trace value; keeping
                // both would name the column twice and the insert would be refused.
                FColonne.removeIf([&](const TColonna& c) { return c.Nuova == n; });
                FColonne.append({-1, n, true});
            }
        }
        QStringList colonne, segnaposto;
        // Valori follows this same order, so the n-th "?" receives the n-th column's value. Three
        // columns A, B and C give "(A,B,C) values (?,?,?)".
        for (const TColonna& c : FColonne) {
            colonne << CampiNew[c.Nuova].Nome;
            segnaposto << QStringLiteral("?");
        }
        FInsert.Testo = QStringLiteral("insert into ") + FNew + QStringLiteral(" (") + colonne.join(u',') +
                        QStringLiteral(") values (") + segnaposto.join(u',') + u')';
    }

    // An index of -1, a trace column that last year's table lacks, reads as an empty value and not
    // as an error.
    QVariant Vecchio(TDataSet* Vecchia, int Indice) const {
        return Indice < 0 ? QVariant() : Vecchia->Fields(Indice)->Value();
    }

    // The trace column Nuova of the new row, from last year's.
    QVariant Traccia(TDataSet* Vecchia, const TCampoDef& Colonna) const {
        // "UTENTE1" becomes "UTENTE1 VLR-" followed by the program's Sigla; a column of 10
        // characters keeps "UTENTE1 VL".
        if (Colonna.Nome.compare(CampoUserName, Qt::CaseInsensitive) == 0) {
            // A trace, not data: cut to the column rather than lose the row.
            const QString utente = TestoValore(Vecchio(Vecchia, FUtenteOld)) + QStringLiteral(" VLR-") + PrgConf.AppInfo.Sigla;
            return Colonna.Size > 0 ? utente.left(Colonna.Size) : utente;
        }
        // Whatever is not the status is taken as the date, which holds because Prepara marks just
        // three columns as trace.
        const QString testo = TestoValore(Vecchio(Vecchia, Colonna.Nome.compare(CampoNewStatus, Qt::CaseInsensitive) == 0
                                                               ? FStatoOld
                                                               : FDataOld));
        // The status gets an "R" in front unless it already holds one in either case: "AB" becomes
        // "RAB", an empty status becomes "R", and "r" stays as it is.
        if (Colonna.Nome.compare(CampoNewStatus, Qt::CaseInsensitive) == 0 && !testo.contains(u'R', Qt::CaseInsensitive))
            return QString(QStringLiteral("R") + testo);
        return testo;
    }

    // Builds the parameters of one row in the order of FColonne, or raises with the row and column
    // at fault.
    QVariantList Valori(TDataSet* Vecchia, const TListaCampiDef& CampiNew, int Riga) {
        QVariantList valori;
        valori.reserve(FColonne.size());
        for (const TColonna& c : FColonne) {
            // Set before the conversion, so that an exception leaves it on the column that failed.
            FPosizione = {c.Nuova + 1, c.Vecchia + 1};
            const TCampoDef& colonna = CampiNew[c.Nuova];
            const QVariant valore = c.Traccia ? Traccia(Vecchia, colonna) : Vecchio(Vecchia, c.Vecchia);
            QVariant scritto;
            QString errore;
            if (!ValorePerColonna(valore, colonna, scritto, errore))
                RaiseEccezione(Motivo(Vecchia, Riga, colonna, errore));
            // A row without its key would belong to no return, so it stops the copy instead of
            // being written with a null key.
            if (scritto.isNull() && colonna.Nome.compare(CampoKey1, Qt::CaseInsensitive) == 0)
                RaiseEccezione(Motivo(Vecchia, Riga, colonna, QStringLiteral("valore mancante")));
            valori << scritto;
        }
        return valori;
    }

    // Riga counts from 1 in reading order. The key shown is the value in the row's first column,
    // cut to 40 characters.
    QString Motivo(TDataSet* Vecchia, int Riga, const TCampoDef& Colonna, const QString& Errore) const {
        return QStringLiteral("Tabella %1, riga %2 (key1 \"%3\"), colonna %4: %5")
            .arg(FNew)
            .arg(Riga)
            .arg(TestoValore(Vecchia->Fields(0)->Value()).left(40), Colonna.Nome, Errore);
    }

    struct TColonna {
        int Vecchia; // index in last year's row; -1 for a trace column
        int Nuova;   // index in the current table
        bool Traccia;
    };

    QString FOld, FNew;
    // A reference, so the map must outlive the copier; TrascoFiles keeps both as locals and
    // declares the map first.
    const TMappaTrasco& FMappa;
    bool FAggiornaStato;
    QString FFiltro;
    QList<TColonna> FColonne;
    // These stay at -1 when AggiornaStato is false or last year's table lacks the column.
    int FStatoOld = -1, FDataOld = -1, FUtenteOld = -1;
    TTestoSQL FInsert;
    TPosizioneTrasco FPosizione;
};

} // namespace

// True means that at least one row was written. Missing tables, a filled target, a bad map, no
// rows to take and a failed copy all give false, some of them without a message. EAbort goes
// through to the caller.
bool TrascoFiles(const QString& NomeTabellaOld, const QString& NomeTabellaNew, const QString& FileTrasferimento,
                 bool AggiornaStato, bool Accoda) {
    // The names are joined into the SQL text as they are, so they must pass the identifier check
    // before a statement uses them.
    if (NomeTabellaOld.isEmpty() || !SessioneConnessa() || !NomeIdentificatoreValido(NomeTabellaOld) ||
        !NomeIdentificatoreValido(NomeTabellaNew) || !UniDB->EsisteTabella(NomeTabellaOld, false))
        return false;
    // Without Accoda a table that already holds rows is left alone.
    if (!Accoda && GetNumeroRecords(NomeTabellaNew) != 0)
        return false;
    const std::optional<QString> testo = TestoFileTabella(FileTrasferimento);
    if (!testo) {
        ViewMessaggio({QStringLiteral("File trasferimento non trovato: ") + FileTrasferimento}, {}, mtError);
        return false;
    }
    // The sizes of these lists are the limits for the map's positions, and the lists give the copy
    // its column names and types.
    const TListaCampiDef campiOld = GetListaCampiTabella(NomeTabellaOld);
    const TListaCampiDef campiNew = GetListaCampiTabella(NomeTabellaNew);
    if (campiOld.isEmpty() || campiNew.isEmpty())
        return false;
    const TMappaTrasco mappa = LeggiMappaTrasco(*testo, int(campiOld.size()), int(campiNew.size()));
    if (!mappa.Valida()) {
        ViewMessaggio({QStringLiteral("File trasferimento non valido: ") + FileTrasferimento + QStringLiteral(" riga ") +
                           QString::number(mappa.RigaErrata),
                       mappa.Causa},
                      {}, mtError);
        return false;
    }
    // Rows that name no return (a table without key1) are no return's to keep.
    const bool PerDichiarazione = IndiceColonna(campiOld, CampoKey1) >= 0;
    // A table without key1 gets an empty list and, below, an empty filter, so all its rows are
    // taken.
    const std::optional<QStringList> verificate = PerDichiarazione ? NonRiportate(NomeTabellaOld) : QStringList{};
    if (!verificate)
        return false;
    // Declared outside the try block because the handler below reads its Posizione.
    TCopiaTrasco copia(NomeTabellaOld, NomeTabellaNew, mappa, AggiornaStato,
                       PerDichiarazione ? CondizioneNonVerificata(NomeTabellaOld + QStringLiteral(".key1")) : QString());
    try {
        const bool copiate = UniDB->InTransazione([&] { return copia.Esegui(Accoda, campiOld, campiNew); });
        // Runs once the transaction is over, and also when nothing was copied: if every return is
        // verified the copy finds no rows, yet the user still sees which ones were left out.
        SegnalaNonRiportate(NomeTabellaNew, *verificate);
        return copiate;
    } catch (const EAbort&) {
        throw;
    } catch (...) {
        SegnalaEccezioneParametri(FunzioneTrasco,
                                  {QStringLiteral("NewFld: ") + QString::number(copia.Posizione().Nuova),
                                   QStringLiteral("OldFld: ") + QString::number(copia.Posizione().Vecchia), QString(),
                                   QStringLiteral("File Transfer: ") + FileTrasferimento,
                                   QStringLiteral("Nome tabella: ") + NomeTabellaNew});
        return false;
    }
}

// ---------------------------------------------------------------------------------------------
// The per-table take-over

namespace {

// One table's take-over. Where Mappa is null Seguito must be set, since Riallineodati then calls
// it without a check.
struct TRiallineamento {
    int IdRes;
    const char* Mappa; // nullptr: no transfer, the follow-up only
    void (*Seguito)();
    const char* Domanda; // the question's second line; nullptr: no question
};

// The sections whose status follows the frontispiece, in the order they are rebuilt.
void StatoDopoFrontespizio() {
    for (int IdRes : {72, 50, 51, 71, 74, 73, 83, 92, 93, 94, 95, 96})
        RicostuisciStatusCompletoByIdFile(IdRes);
}

// Each id should appear once, because the search in Riallineodati keeps the last match. The
// follow-ups are plain function pointers, so a lambda here cannot capture anything.
const TRiallineamento Riallineamenti[] = {
    {3, "ZOV-2025-FRD.TRC", StatoDopoFrontespizio, nullptr},
    {4, "ZOV-2025-PERDITE.TRC", nullptr, nullptr},
    {9, "ZOV-2025-CM.TRC", nullptr, nullptr},
    {14, "ZOV-2025-RE.TRC", nullptr, nullptr},
    {17, "ZOV-2025-RV.TRC", [] { riprendoaccontiaddizionali(); }, nullptr},
    {19, "ZOV-2025-RN.TRC", [] { riprendoacconti(); }, nullptr},
    {25, "ZOV-2025-Rh1.TRC", nullptr, nullptr},
    {27, "ZOV-2025-RF.TRC", nullptr, nullptr},
    {28, "ZOV-2025-DEB.TRC", [] { riprendoacconticedolari(); }, nullptr},
    {32, "ZOV-2025-RG.TRC", nullptr, nullptr},
    {33, "ZOV-2025-RR2.TRC", nullptr, nullptr},
    {34, "ZOV-2025-RS.TRC", nullptr, nullptr},
    {37, "ZOV-2025-RR1.TRC", nullptr, nullptr},
    {42, nullptr, [] { TrascoCreditiDaRN(); }, nullptr},
    {92, "RW-2025.TRC", nullptr, "l'eventuale dettaglio del quadro RW?"},
    {95, "qac-2025-anag.TRC", nullptr, nullptr},
    {96, "qac-2025-ac.TRC", nullptr, "l'eventuale dettaglio del quadro AC?"},
};

// Any answer other than mrYes counts as a no.
bool Richiesto(const TRiallineamento& R) {
    if (!R.Domanda)
        return true;
    return ViewQueryMessaggioRigheEtichette({QStringLiteral("Si vogliono riportare in questa versione anche"),
                                             QString::fromUtf8(R.Domanda)},
                                            QStringLiteral("Riservato agli utenti dell'anno precedente"), mtConfirmation,
                                            {mbYes, mbNo}, mbNo, {QStringLiteral("Si"), QStringLiteral("No")}) == mrYes;
}

// Last year's table has rows and this year's none.
bool DaRiportare(const QString& Vecchia, const QString& Nuova) {
    // The order matters: the name and the table's existence are checked before its rows are
    // counted, so a missing table is not queried.
    return !Vecchia.isEmpty() && !Nuova.isEmpty() && NomeIdentificatoreValido(Vecchia) &&
           UniDB->EsisteTabella(Vecchia, false) && GetNumeroRecords(Vecchia) > 0 && GetNumeroRecords(Nuova) == 0;
}

// Closes the shared wait window however the take-over ends.
struct TAttesaRiallineamento {
    TAttesaRiallineamento() { MostraFormAttesa({}); }
    ~TAttesaRiallineamento() { ChiudiFormAttesa(); }
    // A copy would close the wait window a second time.
    TAttesaRiallineamento(const TAttesaRiallineamento&) = delete;
    TAttesaRiallineamento& operator=(const TAttesaRiallineamento&) = delete;
};

} // namespace

// True means that no exception was caught here, not that rows were carried over: it is also the
// result when the id has no entry, when the user declines and when TrascoFiles returns false.
bool Riallineodati(int IdRes) {
    const TRiallineamento* r = nullptr;
    for (const TRiallineamento& voce : Riallineamenti)
        if (voce.IdRes == IdRes)
            r = &voce;
    try {
        // Without last year's resource file there is no way to name its tables, so even an entry
        // made of a follow-up alone is skipped.
        if (!r || NomeFileResAnnoPrecedente.isEmpty() || !EsisteFileTabella(NomeFileResAnnoPrecedente))
            return true;
        const TAttesaRiallineamento attesa;
        if (!r->Mappa) {
            r->Seguito();
            return true;
        }
        // The same id is looked up in last year's resource file and in the current one, so it must
        // stand for the same table in both.
        const QString vecchia = GetNomeTabellaDaIdRes(IdRes, 0, NomeFileResAnnoPrecedente);
        const QString nuova = GetNomeTabellaDaIdRes(IdRes);
        // A new office has no archive of last year, and the take-over never writes into a table
        // that holds rows: with nothing to carry over the question would only puzzle the user.
        if (r->Domanda && !DaRiportare(vecchia, nuova))
            return true;
        if (!Richiesto(*r))
            return true;
        // The follow-ups read what the transfer wrote: after a failed or empty one there is
        // nothing of last year's to complete.
        if (!vecchia.isEmpty() && !nuova.isEmpty() &&
            TrascoFiles(vecchia, nuova, QString::fromLatin1(r->Mappa), true, false) && r->Seguito)
            r->Seguito();
        return true;
    } catch (const EAbort&) {
        // An abort is passed on without a message; other exceptions are reported and become false.
        throw;
    } catch (...) {
        SegnalaEccezione(QStringLiteral("Riallineodati"));
        return false;
    }
}
