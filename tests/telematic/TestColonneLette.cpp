// Over the shipped definitions: every column that the supply, the model print, the selection of the
// returns to send, the signature command and the engagement letters read is one that something
// fills. The columns read are the code's own lists of them (record B's layout, the frontispiece's
// boxes, the intermediary's and the signatures' columns, the supplier types' rule) and the field
// maps of model/telematico/mappe.tsv, from which the supply's detail records and the model's
// pages (.DPD) take their values. A column is filled when its section's mask has a field for it
// (an IdMask in the definition) or when it is in the table below, with what fills it.

#include "platform/IniFile.h"
#include "program/ColonneFrontespizio.h"
#include "shell/LibStatoQuadri.h"
#include "taxpayers/LibFlagFrontespizio.h"
#include "telematic/LibPreparazioneFornitura.h"
#include "telematic/MakeZOV_2025.h"
#include "tests/support/PercorsiBuild.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QTextStream>
#include <gtest/gtest.h>

namespace {

// Columns that no mask field writes, and what does.
struct TScrittaAltrove {
    int IdRes;
    const char* Colonna;
    const char* Scrittore;
};

// Record B's fields for which the frontispiece has no box: the mask never offers them, and they
// come only with a return imported from another program's tables.
const char* const SoloDaImportazione = "solo da una dichiarazione importata da un altro programma";
// clang-format off
const char* const CampiRecordBSenzaCasella[] = {
    "key30", "key35", "comunicacpb", "quadriper730", "rettif730", "casipart_1", "casipart_2", "dal_period",
    "al_period", "stato", "situazione", "liq_volon", "imm_seques", "cessata_att", "flag1_2006", "fir5mille",
    "piva5mille", "x30", "key23", "key37", "italiana", "codimpatriati", "situaz_par", "vistosbonus", "key41",
    "key39", "datanomina", "cfsocdich", "liq_ocurat", "rapp_ester", "key19", "key38", "cfcaf_1", "cfcaf_2",
    "cfcaf_3", "firmacaf", "cf1_2006", "cf2_2006", "firma_2006", "estera",
    // The box of a return filed with the VAT one, which this model's frontispiece does not offer.
    "key9",
};
// clang-format on

const TScrittaAltrove ScritteDaRoutine[] = {
    // The return's key, given when the return is created.
    {IdResFrontespizio, "key1", "creazione della dichiarazione"},
    // The effects of the two-year arrangement, written by the computation of section CP.
    {48, "cp010001", "ScriviEffettiCPB"},
    {48, "cp010002", "ScriviEffettiCPB"},
    {48, "cp010003", "ScriviEffettiCPB"},
    {48, "cp010004", "ScriviEffettiCPB"},
    {48, "cp010005", "ScriviEffettiCPB"},
    {48, "cp010006", "ScriviEffettiCPB"},
};

// A column some routine reads, and which one.
struct TLettura {
    int IdRes;
    QString Colonna;
    QString Lettore;
};

// The shipped model's file of that name, found without regard to case.
QString FileModello(const QString& Nome) {
    const QDir Modello(PercorsoSorgenti("/model"));
    const QStringList f = Modello.entryList({Nome}, QDir::Files);
    return f.isEmpty() ? QString() : Modello.filePath(f.front());
}

// The shipped definitions by IdRes: each column (lower case) and whether a mask field is bound to
// it.
QHash<int, QHash<QString, bool>> Definizioni() {
    QHash<int, QHash<QString, bool>> d;
    const TIniFile Indice(FileModello(QStringLiteral("ZOV-2025.INF")));
    for (const TIniFile::TSezione& s : Indice.Sezioni()) {
        bool Numero = false;
        const int IdRes = s.Nome.toInt(&Numero);
        const QString Res = s.ReadString(QStringLiteral("FileRes"));
        if (!Numero || Res.isEmpty())
            continue;
        const TIniFile Definizione(FileModello(Res));
        for (const TIniFile::TSezione& c : Definizione.Sezioni())
            if (c.Nome.compare(QLatin1String("globale"), Qt::CaseInsensitive) != 0)
                d[IdRes][c.Nome.toLower()] = c.ReadInteger(QStringLiteral("IdMask")) != 0;
    }
    return d;
}

// What the code reads, by its own lists.
QList<TLettura> LettureDelCodice() {
    QList<TLettura> l;
    for (const TLegameRecordB& b : LegamiRecordB())
        l << TLettura{IdResFrontespizio, QString::fromLatin1(b.Colonna),
                      QStringLiteral("record B, ") + QLatin1String(b.Nome)};
    for (const QString& c : ColonneFlagFrontespizio())
        l << TLettura{IdResFrontespizio, c, QStringLiteral("caselle del frontespizio della fornitura")};
    for (const QLatin1String c : {ColonnaIntermediario, ColonnaDataImpegno, ColonnaPredispostaDa,
                                  ColonnaFirmaDichiarante, ColonnaFirmaIntermediario})
        l << TLettura{IdResFrontespizio, c, QStringLiteral("firma, lettera d'impegno, riepilogo")};
    for (int Tipo = 0; Tipo <= 99; ++Tipo) {
        const QString t = QString::number(Tipo).rightJustified(2, u'0');
        if (const QString c = RegolaFornitore(t).Colonna; !c.isEmpty())
            l << TLettura{IdResFrontespizio, c, QStringLiteral("selezione, tipo fornitore ") + t};
    }
    return l;
}

// What the field maps read: map, IdRes and column of each line that maps a column (the lines of
// the element writers, "@...", name no column).
QList<TLettura> LettureDelleMappe() {
    QList<TLettura> l;
    QFile f(PercorsoSorgenti("/model/telematico/mappe.tsv"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly | QIODevice::Text)) << f.fileName().toStdString();
    QTextStream t(&f);
    while (!t.atEnd()) {
        const QString Riga = t.readLine();
        if (Riga.startsWith(u'#') || Riga.startsWith(u'@') || Riga.isEmpty())
            continue;
        const QStringList c = Riga.split(u'\t');
        bool Numero = false;
        const int IdRes = c.value(2).toInt(&Numero);
        EXPECT_TRUE(Numero && c.size() >= 4) << Riga.toStdString();
        if (Numero && c.size() >= 4)
            l << TLettura{IdRes, c[3].toLower(), c[0] + u' ' + c[1]};
    }
    return l;
}

} // namespace

// Every column read exists in its section's definition and is filled by a mask field or by what
// the table names; every entry of the table is still read.
TEST(ColonneLette, OgniColonnaLettaHaChiLaScrive) {
    const QHash<int, QHash<QString, bool>> Def = Definizioni();
    ASSERT_TRUE(Def.contains(IdResFrontespizio));
    QHash<QPair<int, QString>, QString> Altrove;
    for (const char* c : CampiRecordBSenzaCasella)
        Altrove.insert({IdResFrontespizio, QString::fromLatin1(c)}, QString::fromLatin1(SoloDaImportazione));
    for (const TScrittaAltrove& s : ScritteDaRoutine)
        Altrove.insert({s.IdRes, QString::fromLatin1(s.Colonna)}, QString::fromLatin1(s.Scrittore));

    QSet<QPair<int, QString>> Lette;
    for (const TLettura& l : LettureDelCodice() + LettureDelleMappe()) {
        const QPair<int, QString> Chiave{l.IdRes, l.Colonna.toLower()};
        Lette.insert(Chiave);
        const QHash<QString, bool> Colonne = Def.value(l.IdRes);
        if (!Colonne.contains(Chiave.second)) {
            ADD_FAILURE() << l.Lettore.toStdString() << " reads " << l.Colonna.toStdString()
                          << ", which IdRes " << l.IdRes << " does not define";
            continue;
        }
        EXPECT_TRUE(Colonne.value(Chiave.second) || Altrove.contains(Chiave))
            << l.Lettore.toStdString() << " reads " << l.Colonna.toStdString() << " of IdRes " << l.IdRes
            << ", which no mask field, routine or import writes";
    }
    for (auto i = Altrove.cbegin(); i != Altrove.cend(); ++i) {
        EXPECT_TRUE(Lette.contains(i.key())) << i.key().second.toStdString() << " of IdRes " << i.key().first
                                             << " is listed but nothing reads it";
        EXPECT_FALSE(Def.value(i.key().first).value(i.key().second))
            << i.key().second.toStdString() << " of IdRes " << i.key().first
            << " has a mask field: not to be listed";
    }
}
