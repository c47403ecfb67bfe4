// Reading and writing single field values and whole rows, on a dataset the caller holds or on a
// table by key.

#include "database/sessione/LibDBValori.h"

#include "database/dialetti/LibDBDialetto.h"

#include "database/definizioni/LibResUtils.h"
#include "framework/LibEccezioni.h"
#include "framework/LibUtils.h"

#include <algorithm>
#include <cmath>
#include <functional>

// ---------------------------------------------------------------------------------------------
// Helpers shared by the field-value units

bool SessioneConnessa() {
    // The pointer is tested first, so a call made before the session object exists answers false
    // instead of dereferencing null. ValoriTipizzati uses UniDB with no test of its own and relies
    // on its callers having passed this one.
    return UniDB && UniDB->Connesso();
}

// The one text form of a value in this unit: key literals, messages and text columns all go
// through it, so a change to a format here also changes which rows a key search finds.
QString TestoValore(const QVariant& Valore) {
    // A null or invalid value gives a null QString, for which isEmpty() is true.
    // SQLGetValoreCampo, GetValoreCampi and EliminaRecords depend on that to recognise a missing
    // key.
    if (Valore.isNull() || !Valore.isValid())
        return {};
    switch (Valore.typeId()) {
    case QMetaType::QDate:
        return FormatoData(Valore.toDate());
    case QMetaType::QDateTime:
        return FormatoDataOra(Valore.toDateTime());
    case QMetaType::Double:
    case QMetaType::Float:
        return FloatToStr(Valore.toDouble());
    case QMetaType::Bool:
        // QVariant::toString() would give "true" and "false" in lower case; the capitalised words
        // are spelled out because this text may be compared with stored data.
        return Valore.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return Valore.toString();
    }
}

// Decides when a reader gives back Default. Zero and False are values, not empties: numbers and
// booleans reach the default branch and count as empty only when null. A text of blanks is not
// empty either, since nothing is trimmed.
bool ValoreVuoto(const QVariant& Valore) {
    switch (Valore.typeId()) {
    // Read in place: the reader calls this for every field it reads. A null text or date holds
    // its type's empty value, so these need no test of their own for null.
    case QMetaType::QString:
        // The cast of constData() is valid only because typeId() has just matched this exact type;
        // a new case must cast to the type it names.
        return static_cast<const QString*>(Valore.constData())->isEmpty();
    case QMetaType::QDate:
        return !static_cast<const QDate*>(Valore.constData())->isValid();
    case QMetaType::QDateTime:
        return !static_cast<const QDateTime*>(Valore.constData())->isValid();
    default:
        return Valore.isNull() || !Valore.isValid();
    }
}

// Looks at the type held, not at the content: the text "12" and a boolean both answer false.
bool ValoreNumerico(const QVariant& Valore) {
    switch (Valore.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
        // A variant can carry a numeric type and still be null; that one does not count as a
        // number.
        return !Valore.isNull();
    default:
        return false;
    }
}

// Gives one line per value. A null gives an empty line and is not skipped, so the lines stay level
// with those that Righe makes of the field names.
QString RigaValori(const QVariantList& Valori) {
    QStringList Righe;
    for (const QVariant& v : Valori)
        Righe << TestoValore(v);
    return Righe.join(QStringLiteral("\r\n"));
}

// Fits each value to the kind of its column before it is handed to a statement. The column kinds
// come from a select whose condition no row meets, so only the definitions are read. The result
// has as many values as Valori, in the same order, because the callers pair them by position. A
// text that does not fit its column throws EConvertError, so the call belongs inside the caller's
// try.
QVariantList ValoriTipizzati(const QString& NomeTabella, const QStringList& NomeCampi,
                             const QVariantList& Valori) {
    QList<TDefCampo> Colonne;
    try {
        const std::vector<TTestoSQL> t =
            AnalizzaTestoSQL(QStringLiteral("select * from ") + NomeTabella + QStringLiteral(" where 1=0"));
        // front() on an empty vector is undefined, so the parsed statements are counted first.
        // With none, Colonne stays empty and the values pass through unchanged.
        if (!t.empty())
            Colonne = UniDB->Connessione()->Apri(t.front()).Colonne;
    } catch (const EUniError&) {
        // An unknown table: the statement itself will fail and be reported.
    }
    QVariantList Risultato = Valori;
    // Stops at the shorter of the two lists; a value without a name stays in the result as it
    // came.
    for (int i = 0; i < NomeCampi.size() && i < Valori.size(); ++i) {
        const QVariant& v = Valori[i];
        // Case is ignored because the engine may report a column name in another case than the
        // caller wrote it.
        const auto c = std::find_if(Colonne.cbegin(), Colonne.cend(), [&](const TDefCampo& d) {
            return d.Nome.compare(NomeCampi[i], Qt::CaseInsensitive) == 0;
        });
        // A name that is not among the columns, or a failed lookup, leaves the value as given, and
        // the statement that follows decides about it.
        if (c == Colonne.cend())
            continue;
        // A text column gets the empty text for a null, as the program's readers take it: the row
        // then answers a search for "" like one written with an empty text.
        if (c->Tipo == tdStringa || c->Tipo == tdMemo) {
            // A null QString and an empty one are different things in Qt. TestoValore gives the
            // null one for a null value, so it is replaced here by a text that exists and has no
            // characters. Numbers and dates bound for a text column also become text at this
            // point.
            const QString Testo = TestoValore(v);
            Risultato[i] = Testo.isNull() ? QStringLiteral("") : Testo;
            continue;
        }
        // For every column kind other than text, a null stays a null: it becomes neither 0 nor a
        // date.
        if (v.isNull() || !v.isValid())
            continue;
        switch (c->Tipo) {
        case tdIntero:
        case tdFloat:
        case tdBCD:
        case tdFMTBcd:
            // Only text needs parsing; a value that already holds a number goes on as it is. For a
            // numeric column, blank text means 0, while a null has already been passed over above
            // and stays null.
            if (v.typeId() == QMetaType::QString) {
                bool Ok = false;
                const QString Testo = v.toString().trimmed();
                // Ok stays false for blank text because the parser is not called, which is why the
                // test below asks for non-blank text before it throws.
                const double n = Testo.isEmpty() ? 0.0 : StrToFloatDef(Testo, 0, &Ok);
                if (!Testo.isEmpty() && !Ok)
                    throw EConvertError(QStringLiteral("'") + Testo +
                                        QStringLiteral("' non è un numero valido per il campo ") + c->Nome);
                Risultato[i] = n;
            }
            // A decimal goes as the text its column keeps, on both engines alike.
            if (c->Tipo == tdBCD || c->Tipo == tdFMTBcd) {
                // Reads Risultato[i] and not v, so a text parsed just above arrives here as its
                // number. Blank text on a decimal column thus becomes 0.0 first and then the text
                // of zero for that column's Size. A value with no numeric reading is left alone.
                bool Ok = false;
                const double n = Risultato[i].toDouble(&Ok);
                if (Ok)
                    Risultato[i] = TestoDecimale(n, c->Size);
            }
            break;
        case tdData:
            // A value that already holds a date passes unchanged. Columns of date and time do not
            // come here: they fall to the default branch and keep the value as given.
            if (v.typeId() == QMetaType::QString) {
                const QString Testo = v.toString().trimmed();
                const QDate d = TestoInData(Testo);
                if (!Testo.isEmpty() && !d.isValid())
                    throw EConvertError(QStringLiteral("'") + Testo +
                                        QStringLiteral("' non è una data valida per il campo ") + c->Nome);
                // Blank text becomes a null that still carries the date type, not an invalid date,
                // so that the column receives a null.
                Risultato[i] = Testo.isEmpty() ? QVariant(QMetaType::fromType<QDate>()) : QVariant(d);
            }
            break;
        default:
            break;
        }
    }
    return Risultato;
}

QString NomeTabellaDataSet(TDataSet* DataSet) {
    // Accepts a missing session or dataset and gives an empty name, so the message code can call
    // it without checking first.
    return UniDB && DataSet ? UniDB->GetNomeTabellaFromDataSet(DataSet) : QString();
}

void Messaggio(const QStringList& Righe, TMsgDlgType Tipo) {
    ViewMessaggio(Righe, {}, Tipo);
}

// Text and numbers are treated differently for varInteger. A number is rounded, while a text must
// already be whole. The value is expected not to be empty: LeggiValore answers Default before it
// gets here.
QVariant ConvertiRisultato(const QVariant& Valore, int TipoRisultato) {
    switch (TipoRisultato) {
    case varInteger: {
        if (Valore.typeId() == QMetaType::QString) {
            bool Ok = false;
            const double n = StrToFloatDef(Valore.toString().trimmed(), 0, &Ok);
            // Comparing with the truncated number refuses a fraction: a text worth 12 passes,
            // while one worth 12 and a half throws.
            if (!Ok || n != std::trunc(n))
                throw EConvertError(QStringLiteral("'") + Valore.toString() +
                                    QStringLiteral("' non è un valore intero valido"));
            return int(n);
        }
        bool Ok = false;
        const double n = Valore.toDouble(&Ok);
        if (!Ok)
            throw EConvertError(QStringLiteral("Valore non convertibile in intero"));
        // llround rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3. A plain cast would
        // cut both towards zero.
        return int(std::llround(n));
    }
    case varDouble: {
        bool Ok = false;
        // Text goes through StrToFloatDef, as in the integer case, and not through QVariant's own
        // conversion, so one parser decides which texts are numbers.
        const double n = Valore.typeId() == QMetaType::QString
                             ? StrToFloatDef(Valore.toString().trimmed(), 0, &Ok)
                             : Valore.toDouble(&Ok);
        if (!Ok)
            throw EConvertError(QStringLiteral("'") + TestoValore(Valore) +
                                QStringLiteral("' non è un numero valido"));
        return n;
    }
    case varString:
        return TestoValore(Valore);
    default:
        // A kind that is not listed asks for no conversion, and the value keeps its own type.
        return Valore;
    }
}

// ---------------------------------------------------------------------------------------------
// Reading

namespace {

// The value as the reader gives it: Default when it is empty, else converted to the kind asked.
QVariant LeggiValore(const QVariant& Valore, const QVariant& Default, int TipoRisultato) {
    // The empty test comes before any conversion, so Default goes back exactly as the caller gave
    // it, even when its type is not the one asked for by TipoRisultato.
    if (ValoreVuoto(Valore))
        return Default;
    if (TipoRisultato != varInteger && TipoRisultato != varDouble && TipoRisultato != varString)
        return Valore;
    return ConvertiRisultato(Valore, TipoRisultato);
}

// "dd/mm/yyyy", written directly: readers turn every date they read into this text.
QString TestoData(const QVariant& Valore) {
    // A field declared as a date may hold something else, such as a null or a text. The cast below
    // needs a real QDate, so the rest takes the general path.
    if (Valore.typeId() != QMetaType::QDate)
        return TestoValore(Valore);
    int a = 0, m = 0, g = 0;
    const QDate d = *static_cast<const QDate*>(Valore.constData());
    // An invalid date gives a null text, which LeggiValore then takes as empty and answers with
    // Default.
    if (!d.isValid())
        return {};
    d.getDate(&a, &m, &g);
    // The layout below has room for exactly four year digits; years outside 1 to 9999 go to the
    // general formatter.
    if (a < 1 || a > 9999)
        return FormatoData(d);
    // Each digit is cut out by division. For 5 March 2024 the day gives 0 and 5, the month 0 and
    // 3, and the year 2024/1000=2, 20%10=0, 202%10=2 and 2024%10=4, hence "05/03/2024". The array
    // has no terminator, so its length of 10 is passed to QString.
    const char16_t t[10] = {
        char16_t(u'0' + g / 10),   char16_t(u'0' + g % 10),       u'/',
        char16_t(u'0' + m / 10),   char16_t(u'0' + m % 10),       u'/',
        char16_t(u'0' + a / 1000), char16_t(u'0' + a / 100 % 10), char16_t(u'0' + a / 10 % 10),
        char16_t(u'0' + a % 10)};
    return QString(reinterpret_cast<const QChar*>(t), 10);
}

// Steps 3 to 5 of every reader: the field's value, Default when it is empty. The value is read
// in place and copied once, into the result.
QVariant LeggiCampo(const TCampo* Campo, const QVariant& Default, int TipoRisultato) {
    // Dates are turned into text before the empty test, so a caller that asks for varVariant
    // receives a text for a date field, not a QDate. Every other kind keeps its own type unless a
    // conversion is asked for.
    if (Campo->DataType() == tdData || Campo->DataType() == tdDataOra) {
        const QVariant Testo = Campo->DataType() == tdData ? TestoData(Campo->Valore()) : Campo->AsString();
        return LeggiValore(Testo, Default, TipoRisultato);
    }
    return LeggiValore(Campo->Valore(), Default, TipoRisultato);
}

// Moves to record NumeroRecord (1-based) unless the dataset already stands on it.
void VaiAlRecord(TDataSet* DataSet, int NumeroRecord) {
    // Zero or a negative number means "stay on the current record". To reach record 5 from record
    // 2 it goes to the first and moves on by 4. The old position is not restored, so after the
    // read the dataset stands on the new record.
    if (NumeroRecord > 0 && NumeroRecord != DataSet->RecNo()) {
        DataSet->First();
        DataSet->MoveBy(NumeroRecord - 1);
    }
}

QVariant LeggiPerNome(TDataSet* DataSet, const QString& NomeCampo, const QVariant& Default, bool ShowError,
                      int TipoRisultato) {
    // A missing field is no exception here: it gives Default, and ShowError decides only whether
    // the user is told.
    const TCampo* Campo = DataSet->FindField(NomeCampo);
    if (!Campo) {
        if (ShowError)
            Messaggio({QStringLiteral("Nome campo non trovato"), QStringLiteral("Nome campo: ") + NomeCampo,
                       QStringLiteral("Nome tabella: ") + NomeTabellaDataSet(DataSet)},
                      mtInformation);
        return Default;
    }
    return LeggiCampo(Campo, Default, TipoRisultato);
}

} // namespace

// Reads from the current record without moving. In this and the other dataset readers, failures
// inside the try, such as a text that is no number when varInteger is asked, are reported and
// answered with Default. ShowError does not silence those reports; it governs only the message
// about a field that is not found.
QVariant GetValoreCampo(TDataSet* DataSet, const QString& NomeCampo, const QVariant& Default, bool ShowError,
                        int TipoRisultato) {
    if (!SessioneConnessa() || !DataSet)
        return Default;
    try {
        return LeggiPerNome(DataSet, NomeCampo, Default, ShowError, TipoRisultato);
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("GetValoreCampo"),
                                  {QStringLiteral("Nome campo: ") + NomeCampo,
                                   QStringLiteral("Nome tabella: ") + NomeTabellaDataSet(DataSet)});
        return Default;
    }
}

QVariant GetValoreCampo(TDataSet* DataSet, int NumeroRecord, const QString& NomeCampo,
                        const QVariant& Default, bool ShowError, int TipoRisultato) {
    if (!SessioneConnessa() || !DataSet)
        return Default;
    try {
        // The move is inside the try because it can fail like the read itself, and the report then
        // names the record number.
        VaiAlRecord(DataSet, NumeroRecord);
        return LeggiPerNome(DataSet, NomeCampo, Default, ShowError, TipoRisultato);
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("GetValoreCampo"),
                                  {QStringLiteral("Numero record: ") + QString::number(NumeroRecord),
                                   QStringLiteral("Nome campo: ") + NomeCampo,
                                   QStringLiteral("Nome tabella: ") + NomeTabellaDataSet(DataSet)});
        return Default;
    }
}

QVariant GetValoreCampo(TDataSet* DataSet, int NumeroRecord, int NumeroCampo, const QVariant& Default,
                        bool ShowError, int TipoRisultato) {
    if (!SessioneConnessa() || !DataSet)
        return Default;
    try {
        VaiAlRecord(DataSet, NumeroRecord);
        // Callers count fields from 1 and the dataset from 0: NumeroCampo 1 reads Fields(0).
        const TCampo* Campo = DataSet->Fields(NumeroCampo - 1);
        if (!Campo) {
            if (ShowError)
                Messaggio({QStringLiteral("Numero campo non trovato"),
                           QStringLiteral("Numero campo: ") + QString::number(NumeroCampo),
                           QStringLiteral("Nome tabella: ") + NomeTabellaDataSet(DataSet)},
                          mtInformation);
            return Default;
        }
        return LeggiCampo(Campo, Default, TipoRisultato);
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("GetValoreCampo"),
                                  {QStringLiteral("Numero records: ") + QString::number(NumeroRecord),
                                   QStringLiteral("Numero campo: ") + QString::number(NumeroCampo),
                                   QStringLiteral("Nome tabella: ") + NomeTabellaDataSet(DataSet)});
        return Default;
    }
}

// Searches the open dataset for the key, then reads from the record found. The dataset is left on
// that record, so a caller that loops over it must keep its own position.
QVariant GetValoreCampo(TDataSet* DataSet, const QString& CampoChiave, const QVariant& ValoreChiave,
                        const QString& NomeCampo, const QVariant& Default, bool ShowError,
                        int TipoRisultato) {
    if (!SessioneConnessa() || !DataSet)
        return Default;
    try {
        // No matching record gives Default without a message, even with ShowError set; the message
        // is only for a missing field.
        if (!DataSet->Locate(CampoChiave, ValoreChiave, true))
            return Default;
        return LeggiPerNome(DataSet, NomeCampo, Default, ShowError, TipoRisultato);
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("GetValoreCampo"),
                                  {QStringLiteral("Nome campo: ") + NomeCampo,
                                   QStringLiteral("Nome tabella: ") + NomeTabellaDataSet(DataSet)});
        return Default;
    }
}

namespace {

// "(k1 = "v1") and (k2 = "v2") ": the key conditions of the multi-key routines.
QString CondizioniChiavi(const QStringList& CampiChiave, const QVariantList& ValoriChiave) {
    // The two lists must be of equal length, as ValoriChiave is indexed by the position in
    // CampiChiave; every caller checks this before. Values go in as literals of their text, so a
    // null key is compared with the empty text and not with "is null".
    QStringList Condizioni;
    for (int i = 0; i < CampiChiave.size(); ++i)
        Condizioni << u'(' + CampiChiave[i] + QStringLiteral(" = ") +
                          Letterale(TestoValore(ValoriChiave[i])) + u')';
    return Condizioni.join(QStringLiteral(" and ")) + u' ';
}

QString Righe(const QStringList& Nomi) {
    return Nomi.join(QStringLiteral("\r\n"));
}

// The lines that name the fields a routine writes and their values, for its messages.
QStringList DettaglioCampi(const QStringList& NomeCampi, const QVariantList& Valori) {
    return {QStringLiteral("Nome campo: ") + Righe(NomeCampi),
            QStringLiteral("Valore campo: ") + RigaValori(Valori)};
}

// The same, after the key fields and their values.
QStringList DettaglioChiaviCampi(const QStringList& CampiChiave, const QVariantList& ValoriChiave,
                                 const QStringList& NomeCampi, const QVariantList& Valori) {
    return QStringList{QStringLiteral("Nome campo chiave: ") + Righe(CampiChiave),
                       QStringLiteral("Valore campo chiave: ") + RigaValori(ValoriChiave)} +
           DettaglioCampi(NomeCampi, Valori);
}

} // namespace

namespace {

// The common body of both SQLGetValoreCampo, once the call is checked: the field of the first
// row, a warning with the given lines when no row answers, an exception report otherwise. The
// statement is built inside, so that a failure building it is reported like any other (callers
// give a lambda returning QString: a string-builder expression would outlive its parts).
QVariant LeggiPrimoValore(const std::function<QString()>& CostruisciSQL, const QString& NomeCampo,
                          const QVariant& Default, bool ShowError, int TipoRisultato,
                          const QStringList& RigheNonTrovato, const QStringList& RigheEccezione) {
    // Starts as Default, so every path that reads nothing, including a query that does not open,
    // ends with the caller's default.
    QVariant Risultato = Default;
    // Declared outside the try so that the report below can show the statement. If building it
    // failed, the line after "SQL Text: " is empty.
    QString SQL;
    try {
        SQL = CostruisciSQL();
        if (TQueryAperta Q(EseguiQuery(SQL)); Q) {
            if (!Q->IsEmpty()) {
                Q->First();
                // GetValoreCampo catches its own exceptions, so a value that cannot be converted
                // is reported under that name and comes back as Default; the catch below serves
                // building and opening the query.
                Risultato = GetValoreCampo(Q, NomeCampo, Default, ShowError, TipoRisultato);
            } else if (ShowError) {
                Messaggio(QStringList{QStringLiteral("Funzione: SQLGetValoreCampo"),
                                      QStringLiteral("Record non trovato")} +
                              RigheNonTrovato,
                          mtWarning);
            }
        }
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("SQLGetValoreCampo"),
                                  RigheEccezione + QStringList{QStringLiteral("SQL Text: ") + SQL});
    }
    return Risultato;
}

} // namespace

// Reads one field by a single key, directly from the table. The key becomes text once, and the
// same text serves the check, the statement and the messages.
QVariant SQLGetValoreCampo(const QString& NomeTabella, const QString& CampoChiave,
                           const QVariant& ValoreChiave, const QString& NomeCampo, const QVariant& Default,
                           bool ShowError, int TipoRisultato) {
    const QString Chiave = TestoValore(ValoreChiave);
    // An empty key returns Default without running a query or showing a message, whatever
    // ShowError says.
    if (!SessioneConnessa() || Chiave.isEmpty())
        return Default;
    // The lambda captures by reference, which holds because LeggiPrimoValore calls it before
    // returning and does not keep it.
    return LeggiPrimoValore(
        [&]() -> QString {
            return SQLSelect({NomeCampo}) + SQLFrom(NomeTabella) +
                   SQLWhere(SQLConfrontoStr(CampoChiave, 0, Chiave));
        },
        NomeCampo, Default, ShowError, TipoRisultato,
        {QStringLiteral("Tabella: ") + NomeTabella, QStringLiteral("Nome campo chiave: ") + CampoChiave,
         QStringLiteral("Valore campo chiave: ") + Chiave, QStringLiteral("Nome campo: ") + NomeCampo},
        {QStringLiteral("NomeTabella: ") + NomeTabella, QStringLiteral("CampoChiave: ") + CampoChiave,
         QStringLiteral("ValoreCampoChiave: ") + Chiave, QStringLiteral("NomeCampo: ") + NomeCampo});
}

// Reads one field by several keys joined with "and". Unlike the single-key form, it does not stop
// at an empty key value: that becomes a comparison with the empty text.
QVariant SQLGetValoreCampo(const QString& NomeTabella, const QStringList& CampiChiave,
                           const QVariantList& ValoriChiave, const QString& NomeCampo,
                           const QVariant& Default, bool ShowError, int TipoRisultato) {
    if (!SessioneConnessa())
        return Default;
    // Returns Default as well as showing the message, so each check below can leave in one
    // statement. Lists that do not match are a mistake in the call and are shown even when
    // ShowError is false.
    auto ErroreChiamata = [&](const QString& Motivo) {
        Messaggio({QStringLiteral("Funzione: SQLGetValoreCampo"), Motivo,
                   QStringLiteral("Nome tabella: ") + NomeTabella, QStringLiteral("Nome campo: ") + NomeCampo,
                   QStringLiteral("Nome campo chiave: ") + Righe(CampiChiave),
                   QStringLiteral("Valore campo chiave: ") + RigaValori(ValoriChiave)},
                  mtError);
        return Default;
    };
    if (CampiChiave.isEmpty())
        return ErroreChiamata(QStringLiteral("Nome campo chiave non assegnato"));
    // Must come before the statement is built, because CondizioniChiavi indexes the values by the
    // position of the names.
    if (CampiChiave.size() != ValoriChiave.size())
        return ErroreChiamata(QStringLiteral("Size nome campi <> Valori"));
    return LeggiPrimoValore(
        [&]() -> QString {
            return SQLSelect({NomeCampo}) + SQLFrom(NomeTabella) + QStringLiteral("where ") +
                   CondizioniChiavi(CampiChiave, ValoriChiave);
        },
        NomeCampo, Default, ShowError, TipoRisultato,
        {QStringLiteral("Tabella: ") + NomeTabella, QStringLiteral("Nome campo: ") + NomeCampo,
         QStringLiteral("Nome campo chiave: ") + Righe(CampiChiave),
         QStringLiteral("Valore campo chiave: ") + RigaValori(ValoriChiave)},
        {QStringLiteral("Tabella: ") + NomeTabella, QStringLiteral("Nome campo: ") + NomeCampo,
         QStringLiteral("Nome Campo chiave: ") + Righe(CampiChiave),
         QStringLiteral("Valore campo chiave: ") + RigaValori(ValoriChiave)});
}

namespace {

// The common body of GetValoreCampi and SQLGetValoreCampi, once the statement is built.
bool LeggiValoriCampi(const QString& Funzione, const QString& NomeTabella, const QString& SQL,
                      const QString& ValoreChiave, const QStringList& NomeCampi, QVariantList& Valori,
                      bool ShowError) {
    bool Risultato = false;
    // A lambda and not a ready list, so that the lines show Valori as it stands when the message
    // is made: emptied, or filled up to the field that failed.
    const auto Dettaglio = [&] {
        return QStringList{QStringLiteral("Nome tabella: ") + NomeTabella,
                           QStringLiteral("Valore campo chiave: ") + ValoreChiave,
                           QStringLiteral("Nome campi: ") + Righe(NomeCampi),
                           QStringLiteral("Valore campi: ") + RigaValori(Valori),
                           QStringLiteral("SQL: ") + SQL};
    };
    try {
        // The caller's old values are cleared before the query, so a record that is not found
        // cannot be mistaken for one whose values are those left from an earlier call.
        for (QVariant& v : Valori)
            v = QVariant();
        if (TQueryAperta Q(EseguiQuery(SQL)); Q) {
            Q->First();
            if (!Q->IsEmpty()) {
                // Valori must already be as long as NomeCampi, which both callers check. An empty
                // field comes back as a null text and a date field as its text. A name missing
                // from the row also leaves a null text and does not turn the result into false.
                for (int i = 0; i < NomeCampi.size(); ++i)
                    Valori[i] = GetValoreCampo(Q, NomeCampi[i], QString(), ShowError, varVariant);
                Risultato = true;
            } else if (ShowError) {
                Messaggio(QStringList{QStringLiteral("Funzione: ") + Funzione,
                                      QStringLiteral("Dato inesistente in tabella: ") + NomeTabella} +
                              Dettaglio(),
                          mtWarning);
            }
        }
    } catch (...) {
        SegnalaEccezioneParametri(Funzione, Dettaglio());
        Risultato = false;
    }
    return Risultato;
}

} // namespace

// Valori is both input and output: the caller passes it already sized to NomeCampi and it is
// filled by position. The early exits below leave it untouched, while a search that has started
// clears it first. The last parameter has no name and no effect.
bool GetValoreCampi(const QString& NomeTabella, const QString& CampoChiave, const QVariant& ValoreChiave,
                    const QStringList& NomeCampi, QVariantList& Valori, bool ShowError, bool) {
    const QString Chiave = TestoValore(ValoreChiave);
    if (!SessioneConnessa() || Chiave.isEmpty())
        return false;
    // Checked here because the fill loop writes Valori[i] for each name and would run past the end
    // of a shorter list.
    if (NomeCampi.size() != Valori.size()) {
        Messaggio({QStringLiteral("Funzione: GetValoreCampi"), QStringLiteral("Size campi <> valori"),
                   QStringLiteral("Nome tabella: ") + NomeTabella,
                   QStringLiteral("Valore campo chiave: ") + Chiave,
                   QStringLiteral("Nome campi: ") + Righe(NomeCampi),
                   QStringLiteral("Valore campi: ") + RigaValori(Valori)},
                  mtError);
        return false;
    }
    const QString SQL = QStringLiteral("select * from ") + NomeTabella + QStringLiteral(" where ") +
                        CampoChiave + u'=' + Letterale(Chiave);
    return LeggiValoriCampi(QStringLiteral("GetValoreCampi"), NomeTabella, SQL, Chiave, NomeCampi, Valori,
                            ShowError);
}

// The multi-key form of GetValoreCampi, with the same rules for Valori and the same unused last
// parameter. The keys are checked first, then the fields, and the first mismatch ends the call
// with a message whatever ShowError says.
bool SQLGetValoreCampi(const QString& NomeTabella, const QStringList& CampiChiave,
                       const QVariantList& ValoriChiave, const QStringList& NomeCampi, QVariantList& Valori,
                       bool ShowError, bool) {
    if (!SessioneConnessa())
        return false;
    auto ErroreChiavi = [&](const QString& Motivo) {
        Messaggio({QStringLiteral("Funzione: SQLGetValoreCampi"), Motivo,
                   QStringLiteral("Nome tabella: ") + NomeTabella,
                   QStringLiteral("Nome campo chiave: ") + Righe(CampiChiave),
                   QStringLiteral("Valore campo chiave: ") + RigaValori(ValoriChiave),
                   QStringLiteral("Nome campi: ") + Righe(NomeCampi)},
                  mtError);
        return false;
    };
    if (CampiChiave.isEmpty())
        return ErroreChiavi(QStringLiteral("Nome campo chiave non assegnato"));
    if (CampiChiave.size() != ValoriChiave.size())
        return ErroreChiavi(QStringLiteral("Size nome campo chiave <> Valore campo chiave"));
    if (NomeCampi.size() != Valori.size()) {
        Messaggio({QStringLiteral("Funzione: SQLGetValoreCampi"), QStringLiteral("Size campi <> valori"),
                   QStringLiteral("Nome tabella: ") + NomeTabella,
                   QStringLiteral("Valore campo chiave: ") + RigaValori(ValoriChiave),
                   QStringLiteral("Nome campi: ") + Righe(NomeCampi),
                   QStringLiteral("Valore campi: ") + RigaValori(Valori)},
                  mtError);
        return false;
    }
    const QString SQL = QStringLiteral("select * from ") + NomeTabella + QStringLiteral(" where ") +
                        CondizioniChiavi(CampiChiave, ValoriChiave);
    return LeggiValoriCampi(QStringLiteral("SQLGetValoreCampi"), NomeTabella, SQL, RigaValori(ValoriChiave),
                            NomeCampi, Valori, ShowError);
}

int GetNumeroRecords(const QString& NomeTabella) {
    if (!SessioneConnessa())
        return -1;
    // A table that cannot be counted is no empty one: callers must not fill it as if it were.
    int Risultato = -1;
    const QString SQL = QStringLiteral("select count(*) cnt from ") + NomeTabella;
    try {
        TQueryAperta Q(EseguiQuery(SQL));
        // The count has no column name of its own, so the statement gives it the alias cnt and it
        // is read by that name. If the query does not open or the column is absent, the result
        // stays -1, which callers must tell apart from 0.
        if (Q && Q->FindField(QStringLiteral("cnt")))
            Risultato = Q->FieldByName(QStringLiteral("cnt"))->AsInteger();
    } catch (...) {
        SegnalaEccezioneParametri(
            QStringLiteral("GetNumeroRecord"),
            {QStringLiteral("Nome tabella: ") + NomeTabella, QStringLiteral("SQL: ") + SQL});
    }
    return Risultato;
}

// ---------------------------------------------------------------------------------------------
// Writing through a dataset

namespace {

// Assigns one value by the field's kind: decimals take 0 for an empty value, dates their text.
void AssegnaValore(TCampo* Campo, const QVariant& Valore) {
    switch (Campo->DataType()) {
    case tdBCD:
    case tdFMTBcd:
        // The test is made on the text, so null, invalid and "" all become 0.0. Any other value is
        // passed to the field as it is.
        Campo->SetValue(TestoValore(Valore).isEmpty() ? QVariant(0.0) : Valore);
        break;
    case tdData:
    case tdDataOra:
        // Real dates are handed over as dates, with no trip through text. Anything else goes as
        // text, so an empty value is written as an empty text.
        if (Valore.typeId() == QMetaType::QDate || Valore.typeId() == QMetaType::QDateTime)
            Campo->SetValue(Valore);
        else
            Campo->SetAsString(TestoValore(Valore));
        break;
    default:
        Campo->SetValue(Valore);
        break;
    }
}

} // namespace

// Only assigns values to the current record: it neither opens it for editing nor posts it. The
// caller must have called Edit or Append, and must then Post on true or Cancel on false, as the
// two forms by key do.
bool SetValoreCampo(TDataSet* DataSet, const QStringList& NomeCampi, const QVariantList& Valori,
                    bool ShowError) {
    if (!SessioneConnessa() || !DataSet)
        return false;
    const QString Tabella = NomeTabellaDataSet(DataSet);
    if (NomeCampi.size() != Valori.size()) {
        Messaggio(QStringList{QStringLiteral("Funzione: SetValoreCampo"),
                              QStringLiteral("Numero campi differente da numero valori"),
                              QStringLiteral("Dataset: ") + Tabella} +
                      DettaglioCampi(NomeCampi, Valori),
                  mtInformation);
        return false;
    }
    try {
        for (int i = 0; i < NomeCampi.size(); ++i) {
            TCampo* Campo = DataSet->FindField(NomeCampi[i]);
            // The names are looked up one at a time, so the fields before a missing one have
            // already been assigned when this returns false. That is why the callers must cancel
            // the record.
            if (!Campo) {
                if (ShowError)
                    Messaggio({QStringLiteral("Funzione: SetValoreCampo"),
                               QStringLiteral("Nome campo non trovato"),
                               QStringLiteral("Dataset: ") + Tabella,
                               QStringLiteral("Nome campo: ") + Righe(NomeCampi)},
                              mtInformation);
                return false;
            }
            AssegnaValore(Campo, Valori[i]);
        }
        return true;
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("SetValoreCampo"),
                                  QStringList{QStringLiteral("Dataset: ") + Tabella} +
                                      DettaglioCampi(NomeCampi, Valori));
        return false;
    }
}

namespace {

// Edits the found record or appends one with its keys, as Modo says; false when nothing is to
// be written (Modo 0 without a record, Modo 1 with one).
bool PreparaRecord(TDataSet* DataSet, bool Trovato, const QStringList& CampiChiave,
                   const QVariantList& ValoriChiave, quint8 Modo) {
    // Modo 0 only updates, Modo 1 only inserts, and any other value does whichever fits. With Modo
    // 2, for example, a record that was found is edited and a missing one is appended.
    if (Trovato) {
        if (Modo == 1)
            return false;
        DataSet->Edit();
        return true;
    }
    if (Modo == 0)
        return false;
    DataSet->Append();
    // A new record needs its keys, or the next search by them would not find it. They are written
    // before the other fields, so a key that is also listed in NomeCampi ends with the value given
    // there.
    for (int i = 0; i < CampiChiave.size(); ++i)
        DataSet->FieldByName(CampiChiave[i])->SetAsString(TestoValore(ValoriChiave[i]));
    return true;
}

bool ChiaviValide(const QStringList& CampiChiave) {
    // An empty list is refused as well as an empty name: with no conditions, the statement built
    // from the keys would end at its "where".
    for (const QString& c : CampiChiave)
        if (c.isEmpty())
            return false;
    return !CampiChiave.isEmpty();
}

} // namespace

// Finds a record of the open dataset by its keys, then writes the fields into it or into a new
// one, as Modo says. The record is posted only when every field was assigned. The dataset does not
// return to the record it stood on.
bool SetValoreCampo(TDataSet* DataSet, const QStringList& CampiChiave, const QVariantList& ValoriChiave,
                    const QStringList& NomeCampi, const QVariantList& Valori, quint8 Modo, bool ShowError) {
    const QString Tabella = NomeTabellaDataSet(DataSet);
    // Evaluated only where a message needs it, so a normal call does not pay for composing these
    // lines.
    const auto Dettaglio = [&] { return DettaglioChiaviCampi(CampiChiave, ValoriChiave, NomeCampi, Valori); };
    // Wrong keys are reported before the dataset and the session are checked; the table name in
    // the message may then be empty.
    if (!ChiaviValide(CampiChiave) || CampiChiave.size() != ValoriChiave.size()) {
        Messaggio(QStringList{QStringLiteral("Funzione: SetValoreCampo"),
                              QStringLiteral("Nome campo chiave non assegnato"),
                              QStringLiteral("DataSet: ") + Tabella} +
                      Dettaglio(),
                  mtInformation);
        return false;
    }
    if (!DataSet || !SessioneConnessa())
        return false;
    try {
        DataSet->First();
        const bool Trovato = DataSet->Locate(CampiChiave, ValoriChiave, true);
        // True means that nothing went wrong, not that something was written: a record missing
        // under Modo 0, or present under Modo 1, also ends here.
        if (!PreparaRecord(DataSet, Trovato, CampiChiave, ValoriChiave, Modo))
            return true;
        if (!SetValoreCampo(DataSet, NomeCampi, Valori, ShowError)) {
            // A value that could not be assigned is not written half-way.
            DataSet->Cancel();
            return false;
        }
        DataSet->Post();
        return true;
    } catch (...) {
        // The exception may come from the search, when no edit is open, or from the assignment or
        // the Post, when one may be. Cancel is called only in the second case, so that the dataset
        // is not left in the middle of an edit.
        if (DataSet->State() != dsNavigazione && DataSet->State() != dsInattivo)
            DataSet->Cancel();
        SegnalaEccezioneParametri(QStringLiteral("SetValoreCampo"),
                                  QStringList{QStringLiteral("DataSet: ") + Tabella} + Dettaglio());
        return false;
    }
}

// The same operation on a table instead of an open dataset: the rows that match the keys are
// opened as a query, and the record is edited or appended there.
bool SetValoreCampo(const QString& NomeTabella, const QStringList& CampiChiave,
                    const QVariantList& ValoriChiave, const QStringList& NomeCampi,
                    const QVariantList& Valori, quint8 Modo, bool ShowError) {
    const auto Dettaglio = [&] { return DettaglioChiaviCampi(CampiChiave, ValoriChiave, NomeCampi, Valori); };
    if (!ChiaviValide(CampiChiave) || CampiChiave.size() != ValoriChiave.size()) {
        Messaggio(QStringList{QStringLiteral("Funzione: SetValoreCampo"),
                              QStringLiteral("Nome tabella: ") + NomeTabella,
                              QStringLiteral("Nome campo chiave non assegnato")} +
                      Dettaglio(),
                  mtInformation);
        return false;
    }
    if (!SessioneConnessa())
        return false;
    bool Risultato = false;
    try {
        const QString SQL = QStringLiteral("select * from ") + NomeTabella + QStringLiteral(" where ") +
                            CondizioniChiavi(CampiChiave, ValoriChiave);
        // Closing the query drops a record left half-edited by a failure.
        if (TQueryAperta Q(EseguiQuery(SQL, true)); Q) {
            Q->First();
            // The query holds only rows with these keys, so any row means the record was found. If
            // several match, only the first is edited. With none, the new record is appended
            // through the same query.
            if (!PreparaRecord(Q, !Q->IsEmpty(), CampiChiave, ValoriChiave, Modo)) {
                Risultato = true;
            } else if (SetValoreCampo(Q, NomeCampi, Valori, ShowError)) {
                Q->Post();
                Risultato = true;
            } else {
                Q->Cancel();
            }
        }
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("SetValoreCampo"),
                                  QStringList{QStringLiteral("Nome tabella: ") + NomeTabella} + Dettaglio());
        Risultato = false;
    }
    return Risultato;
}

// ---------------------------------------------------------------------------------------------
// Statements by key

namespace {

// Returns true when the lists can be used; otherwise it shows one message and returns false. The
// message puts Intestazione after the reason and Coda at the end.
bool ControllaNomiValori(const QString& Funzione, const QStringList& Intestazione,
                         const QStringList& NomeCampi, const QVariantList& Valori, const QString& MotivoVuoto,
                         const QString& MotivoSize, const QStringList& Coda) {
    // An empty Motivo means no error, so the callers must pass reasons that are not empty, or a
    // bad list would be let through.
    QString Motivo;
    if (NomeCampi.isEmpty())
        Motivo = MotivoVuoto;
    else if (NomeCampi.size() != Valori.size())
        Motivo = MotivoSize;
    if (Motivo.isEmpty())
        return true;
    Messaggio(QStringList{QStringLiteral("Funzione: ") + Funzione, Motivo} + Intestazione + Coda, mtError);
    return false;
}

// Reports an exception of a statement that writes NomeCampi in NomeTabella.
void SegnalaEccezioneScrittura(const QString& Funzione, const QString& NomeTabella,
                               const QStringList& NomeCampi, const QVariantList& Valori) {
    SegnalaEccezioneParametri(Funzione, QStringList{QStringLiteral("Nome tabella: ") + NomeTabella} +
                                            DettaglioCampi(NomeCampi, Valori));
}

} // namespace

// Updates by statement, with no dataset involved. The lists are checked before the session, so a
// wrong call is shown even when not connected.
bool UpdateValoreCampo(const QString& NomeTabella, const QString& CampoChiave, const QVariant& ValoreChiave,
                       const QStringList& NomeCampi, const QVariantList& Valori) {
    if (!ControllaNomiValori(QStringLiteral("UpdateValoreCampo"),
                             {QStringLiteral("Nome tabella: ") + NomeTabella,
                              QStringLiteral("Nome campo chiave: ") + CampoChiave,
                              QStringLiteral("Valore campo chiave: ") + TestoValore(ValoreChiave)},
                             NomeCampi, Valori, QStringLiteral("NomeCampo non assegnato"),
                             QStringLiteral("Size NomeCampi <> Valori"), DettaglioCampi(NomeCampi, Valori)))
        return false;
    if (!SessioneConnessa())
        return false;
    // Each '' in the text marks the place of one value, in order. For fields A and B and key K the
    // statement is "update T set A='', B='' where K=''", and Parametri holds the values of A, B
    // and K in that sequence.
    QStringList Assegnazioni;
    for (const QString& Nome : NomeCampi)
        Assegnazioni << Nome + QStringLiteral("=''");
    const QString SQL = QStringLiteral("update ") + NomeTabella + QStringLiteral(" set ") +
                        Assegnazioni.join(QStringLiteral(", ")) + QStringLiteral(" where ") + CampoChiave +
                        QStringLiteral("=''");
    try {
        QVariantList Parametri = ValoriTipizzati(NomeTabella, NomeCampi, Valori);
        // The key goes last because its '' is the last in the statement. It is added after the
        // conversion, so it is passed on as the caller gave it.
        Parametri << ValoreChiave;
        // A result of 0 counts as success, so true does not prove that a row with this key
        // existed.
        return UniDB->EseguiSQLValori(SQL, Parametri, QString(), true) >= 0;
    } catch (...) {
        SegnalaEccezioneScrittura(QStringLiteral("UpdateValoreCampo"), NomeTabella, NomeCampi, Valori);
        return false;
    }
}

bool InsertValoreCampo(const QString& NomeTabella, const QStringList& NomeCampi, const QVariantList& Valori) {
    if (!ControllaNomiValori(QStringLiteral("InsertValoreCampo"),
                             {QStringLiteral("Nome tabella: ") + NomeTabella}, NomeCampi, Valori,
                             QStringLiteral("NomeCampo non assegnato"),
                             QStringLiteral("Size NomeCampi <> Valori"), DettaglioCampi(NomeCampi, Valori)))
        return false;
    if (!SessioneConnessa())
        return false;
    // One '' for each column, in the same order as the values: two fields A and B give "insert
    // into T (A, B) values('', '')".
    QStringList Segnaposti;
    for (int i = 0; i < NomeCampi.size(); ++i)
        Segnaposti << QStringLiteral("''");
    const QString SQL = QStringLiteral("insert into ") + NomeTabella + QStringLiteral(" (") +
                        NomeCampi.join(QStringLiteral(", ")) + QStringLiteral(") values(") +
                        Segnaposti.join(QStringLiteral(", ")) + u')';
    try {
        // The conversion is inside the try because a text that does not fit its column throws; the
        // insert is then not run, and the failure is reported with the names and values.
        return UniDB->EseguiSQLValori(SQL, ValoriTipizzati(NomeTabella, NomeCampi, Valori), QString(),
                                      true) >= 0;
    } catch (...) {
        SegnalaEccezioneScrittura(QStringLiteral("InsertValoreCampo"), NomeTabella, NomeCampi, Valori);
        return false;
    }
}

bool EliminaRecords(const QString& NomeTabella, const QString& NomeCampo, const QVariant& Valore) {
    // An empty value is refused, so a caller whose key was never filled in does not delete the
    // rows where the field is empty. No message is shown.
    if (!SessioneConnessa() || TestoValore(Valore).isEmpty())
        return false;
    const QString SQL = QStringLiteral("delete from ") + NomeTabella + QStringLiteral(" where ") + NomeCampo +
                        QStringLiteral(" = ''");
    // There is no try here, nor in DeleteRecords, unlike in the insert and the update: an
    // exception from the statement goes on to the caller.
    return UniDB->EseguiSQLValori(SQL, {Valore}, QString(), true) >= 0;
}

bool EliminaRecordsDaIdRes(int IdRes, const QString& NomeCampo, const QVariant& Valore) {
    const QString Tabella = GetNomeTabellaDaIdRes(IdRes, 1);
    // When the id gives no table name, the answer is false and no statement is built.
    return !Tabella.isEmpty() && EliminaRecords(Tabella, NomeCampo, Valore);
}

// Deletes the rows that meet the conditions, all joined by the one operator. Here a null value is
// a condition of its own, whereas EliminaRecords refuses it.
bool DeleteRecords(const QString& NomeTabella, const QStringList& NomeCampi, const QVariantList& Valori,
                   const QString& Operatore) {
    if (!SessioneConnessa())
        return false;
    // Built once, before the checks, because both error messages end with these lines.
    const QStringList Coda = QStringList{QStringLiteral("Nome tabella: ") + NomeTabella} +
                             DettaglioCampi(NomeCampi, Valori) +
                             QStringList{QStringLiteral("Operatore: ") + Operatore};
    if (!ControllaNomiValori(QStringLiteral("DeleteRecords"), {}, NomeCampi, Valori,
                             QStringLiteral("Nome campo non assegnato"),
                             QStringLiteral("Numero nome campi <>  valore campi: DeleteRecords"), Coda))
        return false;
    // Operatore goes into the statement as text and not as a parameter, so only these two words
    // are accepted, in upper or lower case.
    if (Operatore.compare(QLatin1String("or"), Qt::CaseInsensitive) != 0 &&
        Operatore.compare(QLatin1String("and"), Qt::CaseInsensitive) != 0) {
        Messaggio(QStringList{QStringLiteral("Funzione: DeleteRecords"),
                              QStringLiteral("Operatore non valido"),
                              QStringLiteral("Valori ammessi: \"or\", \"and\"")} +
                      Coda,
                  mtError);
        return false;
    }
    // For fields A and B, values 5 and null, and "or", the conditions become ( A = '') or ( B is
    // null), and Parametri holds only the 5.
    QString SQL = QStringLiteral("delete from ") + NomeTabella + QStringLiteral(" where");
    QVariantList Parametri;
    // Runs at least once, since an empty list of names was refused above; the "where" therefore
    // always has a condition after it.
    for (int i = 0; i < NomeCampi.size(); ++i) {
        if (i > 0)
            SQL += u' ' + Operatore;
        // In SQL a comparison with null is never true, so a null needs "is null". That condition
        // has no '' and adds no parameter, which keeps the marks and the values equal in number.
        if (Valori[i].isNull() || !Valori[i].isValid()) {
            SQL += QStringLiteral(" ( ") + NomeCampi[i] + QStringLiteral(" is null) ");
        } else {
            SQL += QStringLiteral(" ( ") + NomeCampi[i] + QStringLiteral(" = '') ");
            Parametri << Valori[i];
        }
    }
    return UniDB->EseguiSQLValori(SQL, Parametri, QString(), true) >= 0;
}

// Leaves the new record of Dest open and not posted, so the caller can still change fields, such
// as a key, before calling Post.
void AccodaCopiaRecord(TDataSet* Source, TDataSet* Dest) {
    Dest->Append();
    CopiaValoriRecord(Source, Dest);
}

// Copies by field name into the current record of Dest, which must already be open for editing or
// appending, and does not post it. The loop runs over the fields of Dest, so those found only in
// Source are ignored.
void CopiaValoriRecord(TDataSet* Source, TDataSet* Dest) {
    for (int i = 0; i < Dest->FieldCount(); ++i) {
        TCampo* Campo = Dest->Fields(i);
        // Fields are matched by name and not by position, so the two datasets may order their
        // columns differently. A field of Dest that Source lacks keeps what it holds.
        const TCampo* Origine = Source->FindField(Campo->FieldName());
        if (!Origine)
            continue;
        const QVariant Valore = Origine->Value();
        // An empty source field is written and not skipped, otherwise a copy over an existing
        // record would keep the old content of that field.
        if (ValoreVuoto(Valore))
            Campo->SetAsString(QString());
        else
            Campo->SetValue(Valore);
    }
}
