/*
 * Turns the bytes of an exchange file into numbered lines and cuts them by their "[n]" headers.
 * RigheAscii checks and decodes the bytes; BlocchiDichiaranti then groups the lines by taxpayer
 * and ElementiTabella takes one table's sections out of a block, while SezioniRegistro cuts a
 * companion file into cards. The functions keep no state between calls, and each line carries its
 * number in the file so that messages can name it. Those working on QStringList wrap the same
 * steps for callers that hold plain text lines.
 */
#include "imports/KRipresaAsciiLettura.h"

#include "framework/LibEccezioni.h"
#include "framework/LibUtilsFile.h"
#include "platform/Cp1252.h"

#include <QStringDecoder>

namespace {

// Looser than IdResIntestazione: a malformed header such as "[0003]" has no number but still
// counts as a bracketed line, not as a field.
bool IniziaConParentesi(const QString& Riga) {
    return Riga.startsWith(QLatin1Char('['));
}

// The tax code a "[3]" header gives to its block: the value of the line after it, upper case;
// nothing when the header is the last line or another header follows.
QString CodiceDopoIntestazione(const TRigheAscii& Righe, qsizetype i) {
    if (i + 1 >= Righe.size() || IniziaConParentesi(Righe[i + 1].Testo))
        return {};
    const QString& r = Righe[i + 1].Testo;
    const qsizetype uguale = r.indexOf(QLatin1Char('='));
    // Without "=" the whole line is the code, so "abc" and "x=abc" both give "ABC". Trimming and
    // upper case let BlocchiDichiaranti compare codes directly.
    return (uguale < 0 ? r : r.mid(uguale + 1)).trimmed().toUpper();
}

TRigheAscii RigheDaLista(const QStringList& Lista) {
    TRigheAscii r;
    r.reserve(Lista.size());
    for (qsizetype i = 0; i < Lista.size(); ++i)
        if (!Lista[i].isEmpty())
            r.append({int(i + 1), Lista[i]});
    return r;
}

QStringList TestiRighe(const TRigheAscii& Righe) {
    QStringList r;
    r.reserve(Righe.size());
    for (const TRigaAscii& Riga : Righe)
        r << Riga.Testo;
    return r;
}

// The header is rebuilt from its number. This gives back the same text, since IdResIntestazione
// accepts a single spelling for each number.
TRigheAscii RigheElemento(const TElementoAscii& e) {
    return TRigheAscii{{e.Riga, QLatin1Char('[') + QString::number(e.IdRes) + QLatin1Char(']')}} + e.Campi;
}

} // namespace

TRigheAscii RigheAscii(const QByteArray& Dati, const QString& NomeFile) {
    // Binary data and UTF-16 text normally hold zero bytes, which would otherwise decode into
    // meaningless lines.
    if (Dati.contains('\0'))
        throw ECausaNota({QStringLiteral("Il file ") + NomeFile + QStringLiteral(" non è un file di testo")});
    bool AltiByte = false;
    for (const char c : Dati)
        if (static_cast<unsigned char>(c) >= 0x80) {
            AltiByte = true;
            break;
        }
    // Plain ASCII reads the same in both encodings, so only a file with high bytes is tried as
    // UTF-8. Accented Windows-1252 text normally fails that test: "à" is the single byte E0 there,
    // but C3 A0 in UTF-8.
    if (AltiByte) {
        QStringDecoder Utf8(QStringDecoder::Utf8);
        const QString Prova = Utf8.decode(Dati);
        if (!Utf8.hasError())
            throw ECausaNota({QStringLiteral("Il file ") + NomeFile +
                                  QStringLiteral(" è in codifica UTF-8: salvarlo in codifica Windows-1252 (ANSI)")});
    }
    const QString Testo = DecodificaCp1252(Dati);
    TRigheAscii Righe;
    int Numero = 0;
    // Blank lines are counted though not kept, so numbers match those of a text editor. Numero
    // ends as the number of the last piece, which lets the test below mark a line as cut short
    // only when it is that piece.
    for (QStringView Riga : QStringView(Testo).split(QLatin1Char('\n'))) {
        ++Numero;
        if (Riga.endsWith(QLatin1Char('\r')))
            Riga.chop(1);
        if (!Riga.isEmpty())
            Righe.append({Numero, Riga.toString()});
    }
    // Text after the last line feed is a line the file did not finish.
    if (!Righe.isEmpty() && !Testo.endsWith(QLatin1Char('\n')) && Righe.back().Numero == Numero)
        Righe.back().Troncata = true;
    return Righe;
}

TRigheAscii LeggiFileAscii(const QString& NomeFile) {
    return RigheAscii(LeggiFileIntero(NomeFile), NomeFile);
}

int IdResIntestazione(const QString& Riga) {
    // The shortest header is "[3]"; twelve characters are the brackets and ten digits, as many as
    // the largest int has. The result -1 means no header.
    if (Riga.size() < 3 || Riga.size() > 12 || !Riga.startsWith(QLatin1Char('[')) ||
        !Riga.endsWith(QLatin1Char(']')))
        return -1;
    const QStringView Numero = QStringView(Riga).mid(1, Riga.size() - 2);
    // Exactly as the writer of the file puts it: "[0003]" or "[ 3]" is no header.
    if (Numero.size() > 1 && Numero.front() == QLatin1Char('0'))
        return -1;
    // Digits are checked one by one because toInt would also accept a sign or spaces, as in
    // "[+3]".
    for (const QChar c : Numero)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
    // Ten digits can still exceed an int: "[9999999999]" fails here and gives -1.
    bool Ok = false;
    const int n = Numero.toInt(&Ok);
    return Ok ? n : -1;
}

QString NomeRigaCampo(const QString& Riga) {
    const qsizetype uguale = Riga.indexOf(QLatin1Char('='));
    return uguale < 0 ? Riga : Riga.left(uguale);
}

// Only the first "=" separates, so "a=b=c" has the value "b=c". A line without "=" gives a null
// string, while "a=" gives an empty one.
QString ValoreRigaCampo(const QString& Riga) {
    const qsizetype uguale = Riga.indexOf(QLatin1Char('='));
    return uguale < 0 ? QString() : Riga.mid(uguale + 1);
}

// The first line with the name wins, whatever its case or surrounding spaces; the value is not
// trimmed. A null result means that the field is absent, so a line found without "=" is turned
// into an empty, non-null value.
QString ValoreCampoAscii(const TRigheAscii& Righe, const QString& Nome) {
    for (const TRigaAscii& r : Righe)
        if (NomeRigaCampo(r.Testo).trimmed().compare(Nome, Qt::CaseInsensitive) == 0) {
            const QString v = ValoreRigaCampo(r.Testo);
            return v.isNull() ? QStringLiteral("") : v;
        }
    return {};
}

QList<TBloccoDichiarante> BlocchiDichiaranti(const TRigheAscii& Righe) {
    QList<TBloccoDichiarante> Blocchi;
    // A file marked imported (ModificaAscii) begins with its first taxpayer passed over; any other
    // line before the first frontespizio belongs to nobody: the file is not what it should be.
    const bool SegnatoImportato = !Righe.isEmpty() && Righe.front().Testo == QLatin1String("[#]");
    for (qsizetype i = 0; i < Righe.size(); ++i) {
        if (Blocchi.isEmpty() && !SegnatoImportato && IdResIntestazione(Righe[i].Testo) != 3) {
            QString Testo = Righe[i].Testo;
            if (Testo.size() > 80)
                Testo = Testo.left(80) + QStringLiteral("…");
            throw ECausaNota({QStringLiteral("Riga ") + QString::number(Righe[i].Numero) + QStringLiteral(": \"") +
                                  Testo + u'"',
                              QStringLiteral("La riga precede l'intestazione [3] del frontespizio del primo dichiarante: "
                                             "il file non è un file di scambio valido e non è stato importato")});
        }
        if (IdResIntestazione(Righe[i].Testo) == 3) {
            const QString Codice = CodiceDopoIntestazione(Righe, i);
            // Only neighbouring headers with the same code share a block: codes A, A, B, A give
            // three blocks, A, B and A. The block keeps the number of its first header.
            if (Blocchi.isEmpty() || Blocchi.back().CodFisc != Codice)
                Blocchi.append({Codice, Righe[i].Numero, {}});
        }
        // In a file marked imported, the lines before the next "[3]" header are dropped here.
        if (!Blocchi.isEmpty())
            Blocchi.back().Righe.append(Righe[i]);
    }
    return Blocchi;
}

// Takes only the first unbroken run of the table's sections. With IdRes 5, the headers [5], [5],
// [7], [5] give two elements, because [7] ends the search.
QList<TElementoAscii> ElementiTabella(const TRigheAscii& Blocco, int IdRes) {
    QList<TElementoAscii> Elementi;
    for (const TRigaAscii& r : Blocco) {
        if (IdResIntestazione(r.Testo) == IdRes)
            Elementi.append({IdRes, r.Numero, {}});
        else if (IniziaConParentesi(r.Testo)) {
            if (!Elementi.isEmpty())
                break;
        } else if (!Elementi.isEmpty())
            Elementi.back().Campi.append(r);
    }
    return Elementi;
}

// Unlike in ElementiTabella, another bracketed line does not end a section but is added to its
// lines. Lines before the first matching header are dropped.
QList<TElementoAscii> SezioniRegistro(const TRigheAscii& Righe, int IdRes) {
    QList<TElementoAscii> Sezioni;
    for (const TRigaAscii& r : Righe) {
        if (IdResIntestazione(r.Testo) == IdRes)
            Sezioni.append({IdRes, r.Numero, {}});
        else if (!Sezioni.isEmpty())
            Sezioni.back().Campi.append(r);
    }
    return Sezioni;
}

// A null list, a missing field and an empty value all give DefaultValue.
QString GetCampoTxt(const QStringList* List, const QString& NomeCampo, const QString& DefaultValue) {
    if (!List)
        return DefaultValue;
    const QString v = ValoreCampoAscii(RigheDaLista(*List), NomeCampo);
    return v.isEmpty() ? DefaultValue : v;
}

// One entry for each "[3]" header, repeats included: where the blocks would be A and B, this may
// give A, A, B. Lines before the first header raise nothing here.
QStringList ListCFfromFile(const QString& FileName) {
    const TRigheAscii Righe = LeggiFileAscii(FileName);
    QStringList Codici;
    for (qsizetype i = 0; i < Righe.size(); ++i)
        if (IdResIntestazione(Righe[i].Testo) == 3)
            Codici << CodiceDopoIntestazione(Righe, i);
    return Codici;
}

// Gives the first block with the code; a later separate block of the same taxpayer is not reached.
QStringList ListRESfromFile(const QString& FileName, const QString& CF) {
    for (const TBloccoDichiarante& b : BlocchiDichiaranti(LeggiFileAscii(FileName)))
        if (b.CodFisc == CF.toUpper())
            return TestiRighe(b.Righe);
    return {};
}

// Cursore restarts at 0 because it indexes the list returned here, which ListExctractFinal then
// walks element by element. NumOfEle is set even when nothing is found.
std::optional<QStringList> ListExctractRes(const QStringList& List, int Numres, int& NumOfEle, int& Cursore) {
    const QList<TElementoAscii> Elementi = ElementiTabella(RigheDaLista(List), Numres);
    NumOfEle = int(Elementi.size());
    Cursore = 0;
    if (Elementi.isEmpty())
        return std::nullopt;
    TRigheAscii Run;
    for (const TElementoAscii& e : Elementi)
        Run += RigheElemento(e);
    return TestiRighe(Run);
}

// Cursore moves to the next bracketed line. On "[5]", "a=1", "[5]", "b=2" the first call leaves it
// at 2; the second reaches the end and leaves it there, so a third would give the last element
// again. The caller counts its calls with NumOfEle.
std::optional<QStringList> ListExctractFinal(const QStringList& List, int Numres, int& Cursore) {
    qsizetype i = qMax(0, Cursore);
    while (i < List.size() && IdResIntestazione(List[i]) != Numres)
        ++i;
    if (i >= List.size())
        return std::nullopt;
    QStringList Elemento{List[i]};
    for (++i; i < List.size(); ++i) {
        if (IniziaConParentesi(List[i])) {
            Cursore = int(i);
            return Elemento;
        }
        if (!List[i].isEmpty())
            Elemento << List[i];
    }
    return Elemento;
}

// k counts from 0, and outside the range the list is empty. The file is read again at each call.
QStringList ListCFfromAU(const QString& FileName, int IdRes, int k) {
    const QList<TElementoAscii> Sezioni = SezioniRegistro(LeggiFileAscii(FileName), IdRes);
    return k >= 0 && k < Sezioni.size() ? TestiRighe(RigheElemento(Sezioni[k])) : QStringList();
}
