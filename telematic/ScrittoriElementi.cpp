/*
 * Shared machinery that turns database rows into the items of a telematic record. RigheSezione or
 * SommeSezione supplies the values, PostoRiga and TContatori decide the module and line, and a
 * table of TVoceElemento says which calculation gives each item's value. ScriviVociRiga joins
 * these: it composes the field code, computes the value and passes it to ScriviVoce, which checks
 * formatted values before writing them. Errors travel as EValoreTelematico and gain the field
 * code, then the quadro, on the way up. TSchedeAnagrafiche keeps the registry cards already looked
 * up.
 */
#include "telematic/ScrittoriElementi.h"

#include "database/definizioni/LibResUtils.h"
#include "database/sessione/LibDBNomiCampi.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibImporti.h"
#include "framework/LibUtils.h"
#include "telematic/LibMappeTelematico.h"
#include "telematic/LibTelemBuffer.h"

#include <QDate>

TPosto PostoRiga(int k, int L, int Offset) {
    return {(k - 1) / L + 1, Offset + (k - 1) % L + 1};
}

void TContatori::AzzeraContatoriModulo() {
    FRighe = 0;
    FModulo = 1;
    FRiga = 0;
}

// FRiga leaves Offset out, so a value of 1 marks the first row of a module whatever line it is
// printed on; writers test this to add a heading.
TPosto TContatori::Avanza(int L, int Offset) {
    const TPosto p = PostoRiga(++FRighe, L, Offset);
    FModulo = p.Modulo;
    FRiga = p.Riga - Offset;
    return p;
}

// ---------------------------------------------------------------------------------------------
// Rows

QString TRigaValori::Testo(const TSorgente& Colonna) const {
    // Column numbers start at 1, the list at 0; a number outside the list gives an empty text
    // instead of failing.
    const qsizetype i = Colonna.Numero - 1;
    return i >= 0 && i < FValori.size() ? TestoValore(FValori[i]) : QString();
}

int TRigheSezione::Quante() const {
    return FQuery ? FQuery->RecordCount() : 0;
}

// Rows are numbered from 1. Nothing is moved when the cursor is already on the row, so callers may
// repeat the call freely.
void TRigheSezione::Vai(int NumeroRecord) {
    if (FQuery && NumeroRecord != FQuery->RecNo())
        FQuery->SetRecNo(NumeroRecord);
}

const TCampo* TRigheSezione::Campo(const TSorgente& Colonna) const {
    // One cache serves both kinds of source: a named column is keyed by the address of its name, a
    // numbered one by the number itself. The same name held at two addresses merely gets two
    // entries.
    const void* Chiave = Colonna.Nome ? static_cast<const void*>(Colonna.Nome) : reinterpret_cast<const void*>(qintptr(Colonna.Numero));
    if (const auto i = FCampi.constFind(Chiave); i != FCampi.cend())
        return *i;
    const TCampo* c = nullptr;
    if (FQuery) {
        c = Colonna.Nome ? FQuery->FindField(QLatin1String(Colonna.Nome)) : FQuery->Fields(Colonna.Numero - 1);
        // The database layer names the missing column, once for the query.
        if (!c && Colonna.Nome)
            GetValoreCampo(FQuery.get(), QLatin1String(Colonna.Nome), QVariant(), true);
        else if (!c)
            GetValoreCampo(FQuery.get(), 0, Colonna.Numero, QVariant(), true);
    }
    // A missing column is stored as nullptr too, which is what keeps it from being reported again
    // on the next row.
    FCampi.insert(Chiave, c);
    return c;
}

// A null field and a missing column both read as empty text; the value is that of the row the
// cursor is on.
QString TRigheSezione::Testo(const TSorgente& Colonna) const {
    const TCampo* c = Campo(Colonna);
    return c && !c->IsNull() ? c->AsString() : QString();
}

// Selecting all the columns is what makes reading by number possible. With PerElemento the rows
// are ordered by CampoKey2; without it their order is left to the engine, and line numbers follow
// that order.
TRigheSezione RigheSezione(const QString& Tabella, const QString& Chiave, const QString& Condizione, bool PerElemento) {
    QString Where = SQLConfrontoStr(CampoKey1, 0, Chiave);
    if (!Condizione.isEmpty())
        Where += SQLAnd(Condizione);
    TQueryAperta Q(EseguiQuery(SQLSelect({QStringLiteral("*")}) + SQLFrom(Tabella) + SQLWhere(Where) +
                               (PerElemento ? SQLOrderBy({CampoKey2}) : QString())));
    // A failed read must not pass for a section without rows, which would silently leave the
    // quadro out.
    if (!Q)
        throw EValoreTelematico(QStringLiteral("lettura della tabella ") + Tabella + QStringLiteral(" non riuscita"));
    return TRigheSezione(std::move(Q));
}

// The n-th expression becomes column n of the result. A sum such as 1234.50 has its point changed
// to a comma before NumeroVoce reads it, while an empty sum stays empty and does not become 0.
TRigaValori SommeSezione(const QString& Tabella, const QString& Chiave, const QStringList& Espressioni) {
    QVariantList Valori(Espressioni.size());
    if (!EseguiSQLSum(Tabella, Espressioni, Valori, SQLConfrontoStr(CampoKey1, 0, Chiave)))
        throw EValoreTelematico(QStringLiteral("somme della tabella ") + Tabella + QStringLiteral(" non lette"));
    // A sum comes as the engine gives it (PostgreSQL: an exact decimal): the program's number.
    for (QVariant& v : Valori)
        if (!ValoreVuoto(v))
            v = NumeroVoce(TestoValore(v).replace(u'.', u','));
    return TRigaValori(std::move(Valori));
}

QString TabellaSezione(int IdRes) {
    const QString Tabella = GetNomeTabellaDaIdRes(IdRes, 0);
    // Stops before a statement is built on an empty table name.
    if (Tabella.isEmpty())
        throw EValoreTelematico(QStringLiteral("tabella di IdRes ") + QString::number(IdRes) +
                                QStringLiteral(" assente dal modello"));
    return Tabella;
}

// ---------------------------------------------------------------------------------------------
// Values

double NumeroVoce(const QString& Testo) {
    // An empty text counts as 0 here, so callers that must tell empty from zero test the text
    // themselves, as Somma does.
    if (Testo.isEmpty())
        return 0;
    double v = 0;
    if (NumeroSemplice(Testo, {}, v))
        return v;
    // The flag separates an unreadable text, which throws, from a genuine 0.
    bool Ok = false;
    v = StrToFloatDef(Testo, 0, &Ok);
    if (!Ok)
        throw EValoreTelematico(u'"' + Testo + QStringLiteral("\" non è un numero"));
    return v;
}

namespace {

QString TestoNumero(double v) {
    return FloatToStr(v);
}

// Going through an integer gives plain digits: QString::number on a double would print 1234567 as
// 1.23457e+06.
QString Euro(double v) {
    return QString::number(qint64(RoundAmount(0, v)));
}

} // namespace

// Reads the first source alone, so the item must have at least one.
QString Copia(const TRigaElemento& Riga, const TVoceElemento& Voce) {
    return Riga.Testo(*Voce.Sorgenti.begin());
}

// The result is empty when all the sources are empty, but "0" if one of them holds a zero: empty
// and "5" give "5".
QString Somma(const TRigaElemento& Riga, const TVoceElemento& Voce) {
    double t = 0;
    bool Vuota = true;
    for (const TSorgente& s : Voce.Sorgenti) {
        const QString v = Riga.Testo(s);
        Vuota = Vuota && v.isEmpty();
        t += NumeroVoce(v);
    }
    return Vuota ? QString() : TestoNumero(t);
}

// Unlike Copia it never returns an empty text: an empty source counts as 0 and gives "0".
QString ArrotondaEuro(const TRigaElemento& Riga, const TVoceElemento& Voce) {
    return Euro(NumeroVoce(Copia(Riga, Voce)));
}

// Returns the source's own text, decimals included: from "0", empty and "12,50" it gives "12,50".
// Sources after the first hit are not read.
QString PrimoSopraZero(const TRigaElemento& Riga, const TVoceElemento& Voce) {
    for (const TSorgente& s : Voce.Sorgenti)
        if (const QString v = Riga.Testo(s); NumeroVoce(v) > 0)
            return v;
    return {};
}

QString PercentualeEuro(const TRigaElemento& Riga, const TVoceElemento& Voce) {
    // In hundredths the product keeps the decimal digits that the rounding reads: 1000,90 x 55
    // / 100 reads as 550,495 and goes to 551.
    return Euro(NumeroVoce(Copia(Riga, Voce)) * Voce.Centesimi / 100.0);
}

namespace {

[[noreturn]] void Rifiuta(const QString& Codice, const QString& Motivo) {
    throw EValoreTelematico(QStringLiteral("campo ") + Codice + QStringLiteral(": ") + Motivo);
}

// Formats whose values must be numbers not below 0; others, such as "N" or "CB", have just their
// length checked unless they are dates.
bool FormatoImporto(QLatin1String f) {
    for (const char* i : {"NU", "NP", "$", "PC", "FZ"})
        if (f == QLatin1String(i))
            return true;
    return false;
}

// A value the format cannot hold as it is: an amount that is no number or is below 0, a date
// that no calendar has, anything longer than an item's value.
void ControllaValore(const QString& Codice, const QString& Valore, QLatin1String Formato) {
    // Empty and these two spellings of zero pass for any format, before the number and date
    // checks.
    if (Valore.isEmpty() || Valore == QStringLiteral("0") || Valore == QStringLiteral("0,000"))
        return;
    if (FormatoImporto(Formato)) {
        double v = 0;
        // NumeroVoce does not know the field, so its message is raised again with the code in
        // front.
        try {
            v = NumeroVoce(Valore);
        } catch (const EValoreTelematico& e) {
            Rifiuta(Codice, e.Message());
        }
        if (v < 0)
            Rifiuta(Codice, QStringLiteral("importo negativo ") + Valore);
    } else if (Formato == QLatin1String("D") || Formato == QLatin1String("DT")) {
        // The length test demands two-digit days and months and a four-digit year; the calendar
        // test then turns down dates such as 31/02/2024.
        if (Valore.size() != 10 || !QDate::fromString(Valore, QStringLiteral("dd/MM/yyyy")).isValid())
            Rifiuta(Codice, QStringLiteral("data non valida \"") + Valore + QStringLiteral("\" (attesa gg/mm/aaaa)"));
    }
    if (Valore.size() > LunghezzaValoreVoce)
        Rifiuta(Codice, u'"' + Valore + QStringLiteral("\" supera ") + QString::number(LunghezzaValoreVoce) +
                            QStringLiteral(" caratteri"));
}

} // namespace

// An item without a format counts as alphanumeric and skips ControllaValore, whose length limit
// would refuse long texts.
void ScriviVoce(TCreaTelematico& w, const QString& Modulo, const QString& Codice, const QString& Valore,
                const char* Formato) {
    // An alphanumeric value goes on in continuation pieces when it is longer than one item.
    if (!Formato || QLatin1String(Formato) == QLatin1String("AN")) {
        w.ScrividettaglioSTR(Modulo, Codice, Valore);
        return;
    }
    // Checked before the write, so a refused value never reaches Scrividettaglio.
    ControllaValore(Codice, Valore, QLatin1String(Formato));
    w.Scrividettaglio(Modulo, Codice, Valore, QLatin1String(Formato), false);
}

namespace {

// Each item of the row with its field code and its value; a value that cannot be computed is
// refused naming the field.
template <typename F>
void PerVoce(const char* Quadro, TPosto Posto, const TRigaElemento& Riga, std::span<const TVoceElemento> Voci, F Azione) {
    const QString Linea = AddZeri(Posto.Riga, 3);
    for (const TVoceElemento& v : Voci) {
        const QString Codice = QLatin1String(Quadro) + (v.Riga ? AddZeri(v.Riga, 3) : Linea) + QLatin1String(v.Colonna);
        QString Valore;
        try {
            Valore = v.Calcolo(Riga, v);
        } catch (const EValoreTelematico& e) {
            Rifiuta(Codice, e.Message());
        }
        // Values are handed over one at a time, empty ones included, so the items before a refused
        // one have already been processed.
        Azione(Codice, Valore, v.Formato);
    }
}

} // namespace

void ScriviVociRiga(TCreaTelematico& w, const char* Quadro, TPosto Posto, const TRigaElemento& Riga,
                    std::span<const TVoceElemento> Voci) {
    const QString Modulo = QString::number(Posto.Modulo);
    PerVoce(Quadro, Posto, Riga, Voci, [&](const QString& Codice, const QString& Valore, const char* Formato) {
        ScriviVoce(w, Modulo, Codice, Valore, Formato);
    });
}

// Computes and checks a row exactly as ScriviVociRiga would, but writes nothing and needs no
// writer.
void ControllaVociRiga(const char* Quadro, TPosto Posto, const TRigaElemento& Riga, std::span<const TVoceElemento> Voci) {
    PerVoce(Quadro, Posto, Riga, Voci, [](const QString& Codice, const QString& Valore, const char* Formato) {
        // Free texts go on in continuation pieces: none is refused.
        if (Formato && QLatin1String(Formato) != QLatin1String("AN"))
            ControllaValore(Codice, Valore, QLatin1String(Formato));
    });
}

TPosto ScriviRigaSezione(TCreaTelematico& w, TContatori& Contatori, TRigheSezione& Query, int NumeroRecord,
                         const char* Quadro, int L, int Offset, std::span<const TVoceElemento> Voci) {
    // The cursor moves first because the items read the current row. The place is returned so that
    // a caller can add further items on the same line.
    Query.Vai(NumeroRecord);
    const TPosto Posto = Contatori.Avanza(L, Offset);
    ScriviVociRiga(w, Quadro, Posto, Query, Voci);
    return Posto;
}

// The counters are local, so numbering starts again at module 1 with each call. Scrittore receives
// row numbers from 1 and has to advance the counters itself.
void ScriviRighe(TCreaTelematico& w, TRigheSezione& Query, TScrittoreRiga Scrittore) {
    TContatori Contatori;
    Contatori.AzzeraContatoriModulo();
    const int Quante = Query.Quante();
    for (int n = 1; n <= Quante; ++n)
        Scrittore(w, Contatori, Query, n);
}

// Completes the message to the form "quadro RR: campo RR002005: ...". Exceptions of unrelated
// types pass through unchanged.
void EseguiSezione(const char* Quadro, TCreaTelematico& w, void (*Scrittore)(TCreaTelematico&)) {
    try {
        Scrittore(w);
    } catch (const EValoreTelematico& e) {
        throw EValoreTelematico(QStringLiteral("quadro ") + QLatin1String(Quadro) + QStringLiteral(": ") + e.Message());
    }
}

// Lists named sources once, in order of first appearance; those read by number have no name and
// are skipped.
QStringList NomiSorgenti(std::initializer_list<std::span<const TVoceElemento>> Tabelle) {
    QStringList Nomi;
    for (const auto& t : Tabelle)
        for (const TVoceElemento& v : t)
            for (const TSorgente& s : v.Sorgenti)
                if (s.Nome && !Nomi.contains(QLatin1String(s.Nome)))
                    Nomi << QLatin1String(s.Nome);
    return Nomi;
}

const TAUdati* TSchedeAnagrafiche::Scheda(const QString& CodFisc) {
    const QString Codice = CodFisc.trimmed().toUpper();
    if (Codice.isEmpty())
        return nullptr;
    auto i = FSchede.find(Codice);
    if (i == FSchede.end()) {
        // A code the registry lacks is stored as an empty entry, so it is not looked up again for
        // the next row. The pointer returned refers to the stored card, not to a copy the caller
        // owns.
        bool Trovata = false;
        TAUdati Dati = LeggiAnagraficaUnica(Codice, Trovata);
        i = FSchede.insert(Codice, Trovata ? std::optional<TAUdati>(std::move(Dati)) : std::nullopt);
    }
    return *i ? &**i : nullptr;
}

// Reports instead of throwing, so a missing card costs the personal data and not the whole return.
void AvvisaSchedaAssente(TCreaTelematico& w, const QString& Codice, const QString& CodFisc) {
    w.Avvisa(Codice, QStringLiteral("codice fiscale ") + CodFisc.trimmed() +
                         QStringLiteral(" assente dall'anagrafica centrale, dati anagrafici non scritti"));
}
