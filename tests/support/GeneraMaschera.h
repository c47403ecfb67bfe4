#pragma once

// A large definition and its layout, made by rule: Pagine mask sections of CampiPerPagina fields
// each (CampiPerRiga fields a line, each after its caption, with the few spaces a layout leaves
// after a field; a rule and an empty line after them), the fields cycling through the plain input
// types; with AdElementi a section of repeated rows (key2 after key1). Field n is column c<nnnn>
// with IdMask n. Shared by the tests and the benchmarks.

#include <QString>
#include <QStringList>

struct TMascheraGenerata {
    QString Res;
    QString Msk;
    int Righe = 0; // layout lines
    int Campi = 0;
};

inline TMascheraGenerata GeneraMaschera(int Pagine, int CampiPerPagina, const QString& NomeFileMsk,
                                        bool AdElementi = false, int CampiPerRiga = 1) {
    struct TTipo {
        int TipoInput;
        const char* TipoCampo;
        int LenCampo;
    };
    static const TTipo tipi[] = {{1, "A", 30}, {2, "N", 0}, {3, "N", 0}, {4, "N", 0},  {7, "D", 0},
                                 {9, "S", 0},  {12, "A", 1}, {14, "A", 1}, {15, "A", 2}, {24, "N", 0}};
    TMascheraGenerata m;
    QStringList res = {QStringLiteral("[globale]"), QStringLiteral("FileDBF=tab_generata"),
                       QStringLiteral("Titolo=Maschera generata"), QStringLiteral("FileMSK=") + NomeFileMsk,
                       QStringLiteral("[key1]"), QStringLiteral("Posizione=1"), QStringLiteral("TipoCampo=A"),
                       QStringLiteral("LenCampo=20")};
    int posizione = 1;
    if (AdElementi)
        res << QStringLiteral("[key2]") << QStringLiteral("Posizione=%1").arg(++posizione) << QStringLiteral("TipoCampo=S");
    QStringList msk;
    for (int p = 1; p <= Pagine; ++p) {
        msk << QStringLiteral("[Pagina %1]").arg(p) << QStringLiteral("Titolo=Pagina generata %1").arg(p)
            << QStringLiteral("###");
        QString riga;
        int righe = 0;
        for (int c = 0; c < CampiPerPagina; ++c) {
            const TTipo& t = tipi[m.Campi % std::size(tipi)];
            ++m.Campi;
            res << QStringLiteral("[c%1]").arg(m.Campi, 4, 10, QLatin1Char('0'))
                << QStringLiteral("Posizione=%1").arg(++posizione)
                << QStringLiteral("TipoCampo=") + QLatin1String(t.TipoCampo)
                << QStringLiteral("TipoInput=%1").arg(t.TipoInput) << QStringLiteral("IdMask=%1").arg(m.Campi);
            if (t.LenCampo)
                res << QStringLiteral("LenCampo=%1").arg(t.LenCampo);
            riga += c % CampiPerRiga == 0 ? QStringLiteral("~Rigo %1~ Campo numero %2 della pagina:").arg(c + 1).arg(m.Campi)
                                          : QStringLiteral("      Campo %1:").arg(m.Campi);
            if ((c + 1) % CampiPerRiga == 0 || c + 1 == CampiPerPagina) {
                msk << riga;
                riga.clear();
                ++righe;
            }
        }
        msk << QStringLiteral("________________________________________") << QStringLiteral("<>");
        m.Righe += righe + 2;
    }
    for (const char* stato : {"newstatus", "ultmoddate", "username"})
        res << QStringLiteral("[") + QLatin1String(stato) + u']' << QStringLiteral("Posizione=%1").arg(++posizione)
            << QStringLiteral("TipoCampo=A") << QStringLiteral("LenCampo=30");
    m.Res = res.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    m.Msk = msk.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    return m;
}
