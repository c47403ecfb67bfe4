#include "shell/LibServiziEsterni.h"

#include "framework/LibUtils.h"

#include <QRegularExpression>

namespace {

void NonDisponibile(const QString& Nome) {
    ViewMessaggio({Nome + QStringLiteral(": non disponibile")}, {}, mtInformation);
}

TServiziEsterni ServiziNonDisponibili() {
    TServiziEsterni s;
    s.ControllaCodiceFiscale = [](const QString& CodFisc, const QString&, const QString&, bool Silenzioso) {
        return ControllaCodiceFiscaleStrutturale(CodFisc, Silenzioso);
    };
    s.CreaCodFiscDaForm = [](QString&) {
        NonDisponibile(QStringLiteral("Calcolo codice fiscale"));
        return false;
    };
    s.ApriMaskAnagraficaUnica99 = [] {
        NonDisponibile(QStringLiteral("Anagrafica unica"));
        return false;
    };
    s.ApriMaskAnagraficaAltro = [] {
        NonDisponibile(QStringLiteral("Altri dati anagrafici"));
        return false;
    };
    s.ViewDBGridFormBySQLDefWidth = [](const TGrigliaSelezione& Griglia, QString&) {
        NonDisponibile(Griglia.Caption);
        return false;
    };
    s.ViewDBGridFormDefWidth = [](const TGrigliaSelezione& Griglia, const QList<QStringList>&, QString&) {
        NonDisponibile(Griglia.Caption);
        return false;
    };
    return s;
}

// Omocodia: the digits of a tax code may be replaced by these letters, in this order.
const QString LettereOmocodia = QStringLiteral("LMNPQRSTUV");
const QString LettereMese = QStringLiteral("ABCDEHLMPRST");

int ValoreCifra(QChar c) {
    return c.isDigit() ? c.digitValue() : int(LettereOmocodia.indexOf(c));
}

QChar CarattereControllo(const QString& Codice) {
    // Values of the characters in odd places (1-based), for 0-9 and A-Z alike.
    static const int Dispari[26] = {1,  0,  5, 7, 9, 13, 15, 17, 19, 21, 2,  4,  18,
                                    20, 11, 3, 6, 8, 12, 14, 16, 10, 22, 25, 24, 23};
    int somma = 0;
    for (int i = 0; i < 15; ++i) {
        const QChar c = Codice[i];
        const int v = c.isDigit() ? c.digitValue() : c.unicode() - 'A';
        somma += i % 2 == 0 ? Dispari[v] : v;
    }
    return QChar('A' + somma % 26);
}

QString ErroreCodiceFiscale(const QString& CodFisc) {
    if (CodFisc.size() == 11) {
        static const QRegularExpression cifre(QStringLiteral("^[0-9]{11}$"));
        if (!cifre.match(CodFisc).hasMatch())
            return QStringLiteral("Partita IVA errata: sono ammesse solo cifre.");
        int somma = 0;
        for (int i = 0; i < 10; ++i) {
            int v = CodFisc[i].digitValue();
            if (i % 2 == 1) {
                v *= 2;
                if (v > 9)
                    v -= 9;
            }
            somma += v;
        }
        return (10 - somma % 10) % 10 == CodFisc[10].digitValue()
                   ? QString()
                   : QStringLiteral("Partita IVA errata: carattere di controllo non valido.");
    }
    if (CodFisc.size() != 16)
        return QStringLiteral("Controllo codice fiscale: lunghezza errata");
    static const QRegularExpression forma(
        QStringLiteral("^[A-Z]{6}[0-9LMNPQRSTUV]{2}[A-Z][0-9LMNPQRSTUV]{2}[A-Z][0-9LMNPQRSTUV]{3}[A-Z]$"));
    if (!forma.match(CodFisc).hasMatch())
        return QStringLiteral("Codice fiscale errato: caratteri non validi.");
    if (!LettereMese.contains(CodFisc[8]))
        return QStringLiteral("Codice fiscale errato: Mese non valido.");
    const int giorno = ValoreCifra(CodFisc[9]) * 10 + ValoreCifra(CodFisc[10]);
    if (giorno < 1 || (giorno > 31 && giorno < 41) || giorno > 71)
        return QStringLiteral("Codice fiscale errato: Giorno non valido.");
    if (CarattereControllo(CodFisc) != CodFisc[15])
        return QStringLiteral("Codice fiscale errato: carattere di controllo non valido.");
    return {};
}

} // namespace

TServiziEsterni& ServiziEsterni() {
    static TServiziEsterni servizi = ServiziNonDisponibili();
    return servizi;
}

void RipristinaServiziEsterni() {
    ServiziEsterni() = ServiziNonDisponibili();
}

bool ControllaCodiceFiscaleStrutturale(const QString& CodFisc, bool Silenzioso) {
    const QString codice = CodFisc.trimmed().toUpper();
    if (codice.isEmpty() || codice.startsWith(QLatin1Char('#')))
        return true;
    const QString errore = ErroreCodiceFiscale(codice);
    if (!errore.isEmpty() && !Silenzioso)
        ViewMessaggio({errore}, QStringLiteral("Attenzione"), mtWarning);
    return errore.isEmpty();
}
