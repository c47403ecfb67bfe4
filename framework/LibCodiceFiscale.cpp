#include "framework/LibCodiceFiscale.h"

#include "framework/LibEccezioni.h"
#include "framework/LibGlobals.h"
#include "framework/LibUtils.h"

#include <QChar>
#include <QStringList>
#include <array>
#include <cstdint>
#include <initializer_list>

// The checks run for every code typed or imported, so a valid code is checked on the caller's own
// text without a single allocation: texts are built only for a message that is shown.

namespace {

constexpr char16_t LettereMese[] = u"ABCDEHLMPRST";
// Omocodia: where codes would clash, digits of the code are replaced by these letters (0 to 9).
constexpr char16_t LettereOmocodia[] = u"LMNPQRSTUV";

// Value of A..Z in an odd position (1-based); a digit counts as the letter at its place in A..J.
// In an even position A..Z count 0..25 and a digit its own value.
constexpr int ValoriDispari[26] = {1,  0,  5,  7,  9,  13, 15, 17, 19, 21, 2,  4,  18,
                                   20, 11, 3,  6,  8,  12, 14, 16, 10, 22, 25, 24, 23};

// The code's positions (0-based) that hold digits, or omocodia letters in their place.
constexpr bool PosizioneCifra[16] = {false, false, false, false, false, false, true, true,
                                     false, true,  true,  false, true,  true,  true, false};
constexpr int PosizioneMese = 8;
constexpr int PosizioneGiorno = 9;
constexpr int PosizioneComune = 11;
constexpr int LunghezzaCodice = 16;
constexpr int LunghezzaPartitaIva = 11;

const QStringView Attenzione = u"Attenzione";

bool Lettera(char16_t c) {
    return c >= u'A' && c <= u'Z';
}

bool Cifra(char16_t c) {
    return c >= u'0' && c <= u'9';
}

bool Vocale(char16_t c) {
    return c == u'A' || c == u'E' || c == u'I' || c == u'O' || c == u'U';
}

// What a character means in a code; outside A..Z and 0..9 it means nothing.
enum class TClasse : std::uint8_t { Altro, Cifra, Lettera, Omocodia };

struct TCarattereCodice {
    TClasse Classe = TClasse::Altro;
    std::uint8_t Dispari = 0; // value in an odd position (1-based)
    std::uint8_t Pari = 0;    // value in an even position
    std::int8_t Cifra = -1;   // the digit it is, or stands for as an omocodia letter
    std::uint8_t Mese = 0;    // the month (1..12) of a month letter
};

constexpr int Indice(const char16_t* Testo, char16_t c) {
    for (int i = 0; Testo[i] != 0; ++i)
        if (Testo[i] == c)
            return i;
    return -1;
}

constexpr TCarattereCodice DescriviCarattere(char16_t c) {
    if (c >= u'0' && c <= u'9') {
        const int n = c - u'0';
        return {TClasse::Cifra, std::uint8_t(ValoriDispari[n]), std::uint8_t(n), std::int8_t(n), 0};
    }
    if (c >= u'A' && c <= u'Z') {
        const int n = c - u'A';
        const int omocodia = Indice(LettereOmocodia, c);
        return {omocodia >= 0 ? TClasse::Omocodia : TClasse::Lettera, std::uint8_t(ValoriDispari[n]),
                std::uint8_t(n), std::int8_t(omocodia), std::uint8_t(Indice(LettereMese, c) + 1)};
    }
    return {};
}

// Whole entries are assigned: GCC 12 evaluates a member assignment into a value-initialised array
// element as if the other members were zero, not their defaults.
constexpr std::array<TCarattereCodice, 128> CaratteriCodice = [] {
    std::array<TCarattereCodice, 128> t{};
    for (char16_t c = 0; c < t.size(); ++c)
        t[c] = DescriviCarattere(c);
    return t;
}();
static_assert(CaratteriCodice[u'A'].Cifra == -1 && CaratteriCodice[u'L'].Cifra == 0 &&
              CaratteriCodice[u'7'].Dispari == 17 && CaratteriCodice[u'T'].Mese == 12 &&
              CaratteriCodice[0].Classe == TClasse::Altro);

const TCarattereCodice& CarattereCodice(QChar c) {
    return CaratteriCodice[c.unicode() < CaratteriCodice.size() ? c.unicode() : 0];
}

// An accented Latin letter's base letter (È and è give E and e); any other character as it is.
char16_t LetteraBase(char16_t c) {
    constexpr char16_t Primo = 0xC0, Dopo = 0x250; // Latin-1 Supplement to Latin Extended-B
    static const std::array<char16_t, Dopo - Primo> Basi = [] {
        std::array<char16_t, Dopo - Primo> basi{};
        for (char16_t c = Primo; c < Dopo; ++c) {
            char32_t base = c;
            while (QChar::decompositionTag(base) == QChar::Canonical)
                base = QChar::decomposition(base).front().unicode();
            const bool ascii = (base >= u'A' && base <= u'Z') || (base >= u'a' && base <= u'z');
            basi[c - Primo] = ascii ? char16_t(base) : c;
        }
        return basi;
    }();
    return c >= Primo && c < Dopo ? Basi[c - Primo] : c;
}

// The three letters that stand for a surname, or for a name (Nome true), in a code: consonants
// first (a name of four or more consonants gives its 1st, 3rd and 4th), then vowels, then X.
// Characters other than A..Z are dropped; a text without letters gives no letters.
class TParteNominativo {
public:
    TParteNominativo(QStringView Testo, bool Nome) {
        char16_t consonanti[4];
        char16_t vocali[3];
        int nc = 0, nv = 0;
        for (const QChar ch : Testo) {
            const char16_t c = LetteraBase(ch.unicode());
            if (!Lettera(c))
                continue;
            if (Vocale(c)) {
                if (nv < 3)
                    vocali[nv++] = c;
            } else {
                if (nc < 4)
                    consonanti[nc] = c;
                ++nc;
            }
        }
        if (nc + nv == 0)
            return;
        if (Nome && nc >= 4) {
            consonanti[1] = consonanti[2];
            consonanti[2] = consonanti[3];
            nc = 3;
        }
        for (int i = 0; i < nc && FLunghezza < 3; ++i)
            FLettere[FLunghezza++] = consonanti[i];
        for (int i = 0; i < nv && FLunghezza < 3; ++i)
            FLettere[FLunghezza++] = vocali[i];
        while (FLunghezza < 3)
            FLettere[FLunghezza++] = u'X';
    }
    QStringView Vista() const { return QStringView(FLettere, FLunghezza); }

private:
    char16_t FLettere[3] = {};
    qsizetype FLunghezza = 0;
};

// What the first 15 characters of a code give: the expected check letter, whether an omocodia
// letter stands for a digit, and the first character at a digit position that is neither a digit
// nor an omocodia letter.
struct TAnalisiCodice {
    QChar CifraErrata;
    bool CifreValide = true;
    bool Omocodico = false;
    char16_t Controllo = 0; // 0 when a letter position holds no letter: no check letter can match

    bool ControlloCorretto(QChar Carattere) const { return Controllo != 0 && Carattere == QChar(Controllo); }
};

TAnalisiCodice AnalizzaCodice(QStringView Codice) {
    TAnalisiCodice a;
    int somma = 0;
    bool lettereValide = true;
    // Unrolled, every position's kind is known when compiled: the check costs a third less.
#pragma GCC unroll 15
    for (int i = 0; i < LunghezzaCodice - 1; ++i) {
        const TCarattereCodice& c = CarattereCodice(Codice[i]);
        if (PosizioneCifra[i]) {
            if (c.Cifra < 0) {
                a.CifreValide = false;
                a.CifraErrata = Codice[i];
                return a;
            }
            a.Omocodico |= c.Classe == TClasse::Omocodia;
        } else if (c.Classe != TClasse::Lettera && c.Classe != TClasse::Omocodia) {
            lettereValide = false;
            continue;
        }
        somma += i % 2 == 0 ? c.Dispari : c.Pari;
    }
    if (lettereValide)
        a.Controllo = char16_t(u'A' + somma % 26);
    return a;
}

// The number written at a code's two digit positions, omocodia letters read as their digits.
int NumeroCodice(QStringView Codice, int Posizione) {
    return CarattereCodice(Codice[Posizione]).Cifra * 10 + CarattereCodice(Codice[Posizione + 1]).Cifra;
}

bool GiornoValido(int Giorno) {
    return (Giorno >= 1 && Giorno <= 31) || (Giorno >= 41 && Giorno <= 71);
}

// The answer of a check to a fault: false, with the lines shown unless Silenzioso. An empty
// caption shows the program's title.
bool Rifiuta(bool Silenzioso, QStringView Caption, std::initializer_list<QStringView> Righe) {
    if (!Silenzioso) {
        QStringList righe;
        for (const QStringView r : Righe)
            righe << r.toString();
        ViewMessaggio(righe, Caption.toString(), mtError);
    }
    return false;
}

bool RifiutaCifraErrata(bool Silenzioso, QChar Carattere) {
    char16_t riga[] = u"Carattere: ?";
    riga[std::size(riga) - 2] = Carattere.unicode();
    return Rifiuta(Silenzioso, Attenzione,
                   {u"Codice fiscale errato: Omocodice non valido.", QStringView(riga, std::size(riga) - 1)});
}

// Surname and name, when given, against the code's first six letters.
bool ControllaNominativo(QStringView Codice, QStringView Cognome, QStringView Nome, bool Silenzioso) {
    if (!Cognome.isEmpty() && TParteNominativo(Cognome, false).Vista() != Codice.first(3))
        return Rifiuta(Silenzioso, Attenzione, {u"Controllo codice fiscale: cognome errato"});
    if (!Nome.isEmpty() && TParteNominativo(Nome, true).Vista() != Codice.sliced(3, 3))
        return Rifiuta(Silenzioso, Attenzione, {u"Controllo codice fiscale: nome errato"});
    return true;
}

// A surname or name as the builder codes it: upper case, accents folded, no blanks.
QString NominativoNormalizzato(QStringView Testo) {
    QString t;
    for (const QChar c : Testo.toString().toUpper())
        if (!c.isSpace())
            t += QChar(LetteraBase(c.unicode()));
    return t;
}

bool SoloLettere(QStringView Testo) {
    if (Testo.isEmpty())
        return false;
    for (const QChar c : Testo)
        if (!Lettera(c.unicode()))
            return false;
    return true;
}

bool SoloCifre(QStringView Testo) {
    for (const QChar c : Testo)
        if (!Cifra(c.unicode()))
            return false;
    return true;
}

// dd/mm/yyyy, digits in their places, a real date.
bool DataNascitaValida(const QString& Data) {
    return Data.size() == 10 && Data[2] == u'/' && Data[5] == u'/' && SoloCifre(QStringView(Data).first(2)) &&
           SoloCifre(QStringView(Data).sliced(3, 2)) && SoloCifre(QStringView(Data).sliced(6)) &&
           IsValidDateStr(Data);
}

// The birth date's part of a code: the year's last two digits, the month letter and the day, 40
// more for a woman.
QString ParteData(const QString& Data, bool Uomo) {
    const int giorno = Data.first(2).toInt();
    return Data.sliced(8) + QChar(LettereMese[Data.sliced(3, 2).toInt() - 1]) +
           QString::number(Uomo ? giorno : giorno + 40).rightJustified(2, u'0');
}

bool CodiceComuneValido(QStringView Codice) {
    return Codice.size() == 4 && Lettera(Codice[0].unicode()) && SoloCifre(Codice.sliced(1));
}

} // namespace

QString EstraiCodFiscReale(const QString& Chiave) {
    const qsizetype p = Chiave.indexOf(QLatin1Char('_'));
    return p < 0 ? Chiave : Chiave.left(p);
}

QString LettereNominativo(QStringView Testo) {
    QString t;
    for (const QChar c : NominativoNormalizzato(Testo))
        if (Lettera(c.unicode()))
            t += c;
    return t;
}

QString CreaCodiceFiscale(QStringView Cognome, QStringView Nome, QStringView Sesso, QStringView DataNascita,
                          QStringView CodiceComune, bool Parziale) {
    QString cognome, nome, sesso, data, comune;
    try {
        cognome = NominativoNormalizzato(Cognome);
        nome = NominativoNormalizzato(Nome);
        sesso = Sesso.trimmed().toString().toUpper();
        data = DataNascita.trimmed().toString();
        comune = CodiceComune.trimmed().toString().toUpper();

        // Without Parziale one invalid part leaves no code at all; with it the part is left out.
        const bool cognomeValido = SoloLettere(cognome);
        const bool nomeValido = SoloLettere(nome);
        const bool sessoValido = sesso.startsWith(u'F') || sesso.startsWith(u'M');
        const bool dataValida = DataNascitaValida(data);
        const bool comuneValido = CodiceComuneValido(comune);
        if (!Parziale && !(cognomeValido && nomeValido && sessoValido && dataValida && comuneValido))
            return {};
        QString codice;
        if (cognomeValido)
            codice += TParteNominativo(cognome, false).Vista();
        if (nomeValido)
            codice += TParteNominativo(nome, true).Vista();
        if (dataValida)
            codice += ParteData(data, sesso == u"M");
        if (comuneValido)
            codice += comune;
        if (codice.size() == LunghezzaCodice - 1)
            codice += QChar(AnalizzaCodice(codice).Controllo);
        return codice;
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("CreaCodiceFiscale"),
                                  {QStringLiteral("Cognome: ") + cognome, QStringLiteral("Nome: ") + nome,
                                   QStringLiteral("Sesso: ") + sesso, QStringLiteral("Data: ") + data,
                                   QStringLiteral("Codice comune: ") + comune});
        return {};
    }
}

bool ControllaCodiceFiscale(QStringView CodFisc, QStringView Cognome, QStringView Nome, bool Silenzioso) {
    try {
        if (CodFisc.isEmpty() || CodFisc.front() == u'#')
            return true;
        if (CodFisc.size() == LunghezzaPartitaIva)
            return ControllaPartitaIva(CodFisc, Silenzioso);
        if (CodFisc.size() != LunghezzaCodice)
            return Rifiuta(Silenzioso, Attenzione, {u"Controllo codice fiscale: lunghezza errata"});
        const TAnalisiCodice a = AnalizzaCodice(CodFisc);
        if (!a.CifreValide)
            return RifiutaCifraErrata(Silenzioso, a.CifraErrata);
        if (CarattereCodice(CodFisc[PosizioneMese]).Mese == 0)
            return Rifiuta(Silenzioso, Attenzione, {u"Codice fiscale errato: Mese non valido."});
        if (!GiornoValido(NumeroCodice(CodFisc, PosizioneGiorno)))
            return Rifiuta(Silenzioso, Attenzione, {u"Codice fiscale errato: Giorno non valido."});
        if (!a.ControlloCorretto(CodFisc[LunghezzaCodice - 1]))
            return Rifiuta(Silenzioso, Attenzione,
                           {a.Omocodico ? QStringView(u"Codice fiscale errato: Verificare Omocodice.")
                                        : QStringView(u"Codice fiscale errato.")});
        return ControllaNominativo(CodFisc, Cognome, Nome, Silenzioso);
    } catch (...) {
        return Rifiuta(Silenzioso, Attenzione, {u"Codice fiscale errato"});
    }
}

bool ControllaCodiceFiscaleEstraiDati(QStringView CodFisc, QStringView Cognome, QStringView Nome,
                                      QString& DataNascita, QString& Sesso, QString& CodiceComune) {
    try {
        if (CodFisc.size() == LunghezzaPartitaIva)
            return ControllaPartitaIva(CodFisc, false);
        if (CodFisc.isEmpty())
            return false;
        if (CodFisc.size() < LunghezzaCodice)
            return Rifiuta(false, {}, {u"Errore lunghezza (Codice fiscale / Partita Iva)"});
        const QStringView originale = CodFisc.first(LunghezzaCodice);
        const TAnalisiCodice a = AnalizzaCodice(originale);
        if (!a.CifreValide)
            return RifiutaCifraErrata(false, a.CifraErrata);
        if (!a.ControlloCorretto(originale.back())) {
            const QStringView errore = u"Controllo codice fiscale: caratteri inseriti (AAA AAA NN A NN A NNN A)";
            return a.Omocodico ? Rifiuta(false, Attenzione, {errore, u"Trovato omocodice"})
                               : Rifiuta(false, Attenzione, {errore});
        }

        // The birth data are read with every omocodia letter back to its digit.
        QString codice = originale.toString();
        for (int i = 0; i < LunghezzaCodice; ++i)
            if (PosizioneCifra[i] && !Cifra(codice[i].unicode()))
                codice[i] = QChar(u'0' + CarattereCodice(codice[i]).Cifra);

        // A given date is compared by its digits alone: day 1-2, month 3-4, year 7-8 of eight.
        const bool riempi = DataNascita.isEmpty();
        const QString cifre = KeepCharsInSet(DataNascita, TCharSet(u"0123456789"));
        const QString anno = codice.sliced(6, 2);
        if (riempi)
            DataNascita = QString::number(AnnoDaDueCifre(anno.toInt())).prepend(u"00/00/");
        else if (cifre.size() != 8 || cifre.sliced(6) != anno)
            return Rifiuta(false, Attenzione, {u"Controllo codice fiscale: anno nascita errato"});

        const int numeroGiorno = NumeroCodice(codice, PosizioneGiorno);
        if (!GiornoValido(numeroGiorno))
            return Rifiuta(false, Attenzione, {u"Codice fiscale errato: Giorno non valido."});
        Sesso = numeroGiorno <= 31 ? QStringLiteral("M") : QStringLiteral("F");
        const QString giorno =
            QString::number(numeroGiorno > 40 ? numeroGiorno - 40 : numeroGiorno).rightJustified(2, u'0');
        if (riempi)
            DataNascita.replace(0, 2, giorno);
        else if (cifre.first(2) != giorno)
            return Rifiuta(false, Attenzione, {u"Controllo codice fiscale: giorno nascita errato"});

        const int numeroMese = CarattereCodice(codice[PosizioneMese]).Mese;
        if (numeroMese == 0)
            return Rifiuta(false, Attenzione, {u"Codice fiscale errato: Mese non valido."});
        const QString mese = QString::number(numeroMese).rightJustified(2, u'0');
        if (riempi)
            DataNascita.replace(3, 2, mese);
        else if (cifre.sliced(2, 2) != mese)
            return Rifiuta(false, Attenzione, {u"Controllo codice fiscale: mese nascita errato"});

        CodiceComune = codice.sliced(PosizioneComune, 4);
        return ControllaNominativo(codice, Cognome, Nome, false);
    } catch (...) {
        return Rifiuta(false, Attenzione, {u"Verificare il formato del Codice Fiscale"});
    }
}

TNascitaCodiceFiscale LeggiNascitaCodiceFiscale(QStringView CodFisc) {
    if (CodFisc.size() != LunghezzaCodice)
        return {};
    const auto numero = [&](qsizetype Posizione) {
        const int decine = CarattereCodice(CodFisc[Posizione]).Cifra;
        const int unita = CarattereCodice(CodFisc[Posizione + 1]).Cifra;
        return decine >= 0 && unita >= 0 ? decine * 10 + unita : -1;
    };
    return {numero(6), CarattereCodice(CodFisc[PosizioneMese]).Mese, numero(PosizioneMese + 1)};
}

bool ControllaPartitaIva(QStringView Numero, bool Silenzioso) {
    if (Numero.isEmpty())
        return true;
    if (Numero.size() != LunghezzaPartitaIva)
        return Rifiuta(Silenzioso, {}, {u"Errore lunghezza (Partita Iva = 11 caratteri)"});
    // Digits in odd places count as they are, in even places doubled with their digits added up.
    int somma = 0;
    bool soloZeri = true;
    for (int i = 0; i < LunghezzaPartitaIva - 1; ++i) {
        const char16_t c = Numero[i].unicode();
        if (!Cifra(c))
            return Rifiuta(Silenzioso, Attenzione, {u"Partita IVA: errata"});
        int valore = c - u'0';
        soloZeri &= valore == 0;
        if (i % 2 == 1) {
            valore *= 2;
            if (valore > 9)
                valore -= 9;
        }
        somma += valore;
    }
    const QChar controllo(u'0' + (10 - somma % 10) % 10);
    if (soloZeri || Numero.back() != controllo)
        return Rifiuta(Silenzioso, Attenzione, {u"Partita IVA: errata"});
    return true;
}

QString ErrorePartitaIvaProduttore() {
    const QString& PartitaIva = PrgConf.Copyright.PartitaIva;
    const QString& File = PrgConf.NomeFileEsterni;
    const QString Impostazione = QStringLiteral(" nella configurazione (file ") +
                                 (File.isEmpty() ? QStringLiteral(".cfg accanto al programma") : File) +
                                 QStringLiteral(", sezione ") + QLatin1String(CfgSezioneProdotto) +
                                 QStringLiteral(", chiave ") + QLatin1String(CfgPartitaIva) + u')';
    if (PartitaIva.isEmpty())
        return QStringLiteral("Partita IVA del produttore mancante") + Impostazione;
    if (!ControllaPartitaIva(PartitaIva, true))
        return QStringLiteral("Partita IVA del produttore non valida") + Impostazione + QStringLiteral(": ") +
               PartitaIva;
    return {};
}
