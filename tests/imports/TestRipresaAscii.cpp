#include "tests/support/ImportazioniTest.h"
#include "tests/support/ListaLockTest.h"

#include "database/sessione/LibDBValori.h"
#include "framework/LibEccezioni.h"
#include "imports/KRipresaAscii.h"
#include "imports/KRipresaAsciiLettura.h"
#include "imports/KRipresaAsciiScrittura.h"
#include "platform/Cp1252.h"
#include "program/Y317Servizi.h"
#include "shell/LibMenuComune.h"
#include "shell/LibStatoQuadri.h"
#include "imports/ServiziImportazioni.h"
#include "shell/LibServiziEsterni.h"
#include "imports/KRipresaAsciiForm.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <gtest/gtest.h>

namespace {

const QString CF = QStringLiteral("RSSMRA80A01H501U");
const QString CF2 = QStringLiteral("RSSMRA80A01H501U_2");
const QString VERDI = QStringLiteral("VRDGPP85M10F205V");

QStringList Codici(const QList<TBloccoDichiarante>& Blocchi) {
    QStringList r;
    for (const TBloccoDichiarante& b : Blocchi)
        r << b.CodFisc;
    return r;
}

// The blocks, the runs of a table and the lines that mean nothing.
TEST(TestLetturaAscii, DichiarantiElementiERighe) {
    const TRigheAscii Righe = RigheAscii(TestoAscii({
        "[3]", "key1=rssmra80a01h501u", "cognome=rossi", "",
        "[22]", "key1=RSSMRA80A01H501U", "key2=1", "[22]", "key2=2", "", "[22]", "key2=3",
        "[23]", "importo=1", "[22]", "key2=4", "[150]", "x=1", "[0003]", "key1=ALTRO",
        "[3]", "key1=RSSMRA80A01H501U", "nome=mario",
        "[3]", "BNCLCU90E45L219J", "riga senza uguale", "[3]"}), QStringLiteral("prova.zov"));
    const QList<TBloccoDichiarante> Blocchi = BlocchiDichiaranti(Righe);
    EXPECT_EQ(Codici(Blocchi), (QStringList{CF, QStringLiteral("BNCLCU90E45L219J"), QString()}))
        << "a line without \"=\" is the code; \"[3]\" as last line has none";
    const TRigheAscii& Primo = Blocchi[0].Righe;
    EXPECT_TRUE(std::any_of(Primo.cbegin(), Primo.cend(), [](const TRigaAscii& r) { return r.Testo == "nome=mario"; }))
        << "\"[3]\" with the same code continues the block";
    const QList<TElementoAscii> q22 = ElementiTabella(Primo, 22);
    ASSERT_EQ(q22.size(), 3) << "[22] after [23] is not read";
    EXPECT_EQ(ValoreCampoAscii(q22[2].Campi, QStringLiteral("KEY2")), QStringLiteral("3"));
    EXPECT_EQ(q22[1].Riga, 8);
    EXPECT_EQ(ElementiTabella(Primo, 3).size(), 1);
    EXPECT_EQ(IdResIntestazione(QStringLiteral("[150]")), 150);
    for (const char* NonIntestazione : {"[0003]", "[ 3]", "[3] ", "[]", "[#]", "[-3]", "3"})
        EXPECT_EQ(IdResIntestazione(QLatin1String(NonIntestazione)), -1) << NonIntestazione;
    EXPECT_EQ(NomeRigaCampo(QStringLiteral("riga senza uguale")), QStringLiteral("riga senza uguale"));
    EXPECT_EQ(ValoreRigaCampo(QStringLiteral("descr=a=b")), QStringLiteral("a=b"));

    // A line before the first frontispiece belongs to nobody: the file is refused, the line named;
    // one marked imported ("[#]" over its first header) passes its first taxpayer over.
    try {
        BlocchiDichiaranti(RigheAscii(TestoAscii({"", "riga prima di ogni dichiarante", "[3]", "key1=" + CF}),
                                      QStringLiteral("prova.zov")));
        ADD_FAILURE() << "a line before the first [3] is refused";
    } catch (const ECausaNota& e) {
        EXPECT_EQ(e.Righe().value(0), QStringLiteral("Riga 2: \"riga prima di ogni dichiarante\""));
        EXPECT_TRUE(e.Righe().value(1).contains(QStringLiteral("precede l'intestazione [3]"))) << e.Righe().join(u'\n').toStdString();
    }
    const QList<TBloccoDichiarante> Segnato = BlocchiDichiaranti(RigheAscii(
        TestoAscii({"[#]", "key1=" + CF, "[3]", "key1=BNCLCU90E45L219J"}), QStringLiteral("prova.zov")));
    EXPECT_EQ(Codici(Segnato), QStringList{QStringLiteral("BNCLCU90E45L219J")});

    // The same readings over plain lists.
    int n = 0, Cursore = -1;
    const QStringList Blocco = {"[3]", "key1=X", "[22]", "a=1", "[22]", "a=2", "[23]", "[22]", "a=3"};
    const std::optional<QStringList> Run = ListExctractRes(Blocco, 22, n, Cursore);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(Cursore, 0);
    EXPECT_EQ(Run, (QStringList{"[22]", "a=1", "[22]", "a=2"}));
    EXPECT_EQ(ListExctractFinal(Blocco, 22, Cursore), (QStringList{"[22]", "a=1"}));
    EXPECT_EQ(ListExctractFinal(Blocco, 22, Cursore), (QStringList{"[22]", "a=2"}));
    EXPECT_FALSE(ListExctractRes(Blocco, 40, n, Cursore));
    const QStringList Lista{"KEY1=abc", "vuoto="};
    EXPECT_EQ(GetCampoTxt(&Lista, QStringLiteral("key1"), QStringLiteral("d")), QStringLiteral("abc"));
    EXPECT_EQ(GetCampoTxt(&Lista, QStringLiteral("vuoto"), QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_EQ(GetCampoTxt(nullptr, QStringLiteral("key1"), QStringLiteral("d")), QStringLiteral("d"));
}

TEST(TestLetturaAscii, FileCheNonSonoTestoWindows1252) {
    const auto Causa = [](const QByteArray& Dati) -> QString {
        try {
            RigheAscii(Dati, QStringLiteral("dati.zov"));
            return {};
        } catch (const ECausaNota& e) {
            return e.Righe().join(u' ');
        }
    };
    EXPECT_TRUE(Causa(QByteArray("[3]\r\nkey1=A\0B", 13)).contains(QStringLiteral("dati.zov non è un file di testo")));
    EXPECT_TRUE(Causa(QStringLiteral("[3]\nnome=NICOLÒ\n").toUtf8()).contains(QStringLiteral("UTF-8")));
    EXPECT_EQ(Causa(CodificaCp1252(QStringLiteral("[3]\nnome=NICOLÒ\n"))), QString());
    const QByteArray Lunga = "[3]\nkey1=A\nnote=" + QByteArray(1 << 20, 'x') + "\n";
    EXPECT_EQ(RigheAscii(Lunga, {}).back().Testo.size(), (1 << 20) + 5);
}

class TestRipresaAscii : public ModelloImportazioni {
protected:
    QString Scrivi(const QString& Nome, const QStringList& Righe) {
        const QString Percorso = Cartella.Percorso(Nome);
        File(Percorso, TestoAscii(Righe));
        return Percorso;
    }
};

// Rows found by key are updated, others added; key3, username and the typed values as the
// program keeps them; the status follows the new rows.
TEST_P(TestRipresaAscii, ScritturaDegliElementi) {
    Riga(3, {"key1", "key3"}, {"AAAAAA00A00A000A", 2});
    Riga(3, {"key1", "key3"}, {"BBBBBB00B00B000B", 10});
    Riga(3, {"key1", "key3", "cognome"}, {VERDI, 7, "VERDI"});
    Riga(10, {"key1", "importo", "note"}, {CF.toLower(), 5, "VECCHIA"});
    Riga(22, {"key1", "key2", "descr", "importo"}, {VERDI, 1, "UNO", 1});
    Riga(22, {"key1", "key2", "descr", "importo"}, {VERDI, 2, "DUE", 2});
    const QString f = Scrivi("dati.zov", {
        "[3]", "key1=rssmra80a01h501u", "cognome= rossi ", "KEY3=99", "username=pippo",
        "[10]", "key1=RSSMRA80A01H501U", "importo=1.234,56", "note=", " IMPORTO = 7 ",
        "[22]", "key1=RSSMRA80A01H501U", "key2=1", "descr=abc", "data=01/02/2024",
        "[22]", "key1=RSSMRA80A01H501U", "key2=2", "descr=O\"Brien's", "importo=",
        "[150]", "key1=RSSMRA80A01H501U",
        "[3]", "key1=RSSMRA80A01H501U_2", "[10]", "key1=RSSMRA80A01H501U_2", "importo=3",
        "[3]", "key1=VRDGPP85M10F205V", "key3=99", "nome=giuseppe", "[22]", "key1=VRDGPP85M10F205V", "descr=primo"});
    TRipresaAscii r;
    QList<int> Avanzamento;
    r.Avanzamento = [&](int p) { Avanzamento << p; };
    ASSERT_TRUE(r.RipresaDaAscii(f, 1)) << r.Errore().join(u'\n').toStdString();
    EXPECT_EQ(Avanzamento, (QList<int>{0, 33, 67, 100}));

    EXPECT_EQ(Valore(3, CF, "key3"), "11") << "the highest key3 plus one, whatever the file says";
    EXPECT_EQ(Valore(3, CF2, "key3"), "12");
    EXPECT_EQ(Valore(3, VERDI, "key3"), "7") << "an existing row keeps its key3";
    EXPECT_EQ(Valore(3, VERDI, "cognome"), "VERDI") << "an element that leaves a column out keeps it";
    EXPECT_EQ(Valore(3, VERDI, "nome"), "GIUSEPPE");
    EXPECT_EQ(Valore(3, CF, "cognome"), "ROSSI");
    EXPECT_EQ(Valore(10, CF, "username"), "vlr-imp-ascii-ZOV");
    EXPECT_EQ(Valore(22, CF, "username"), "vlr-imp-ascii-ZOV");
    EXPECT_EQ(NumeroRighe(10, CF), 1) << "the row keyed in lower case is the same row";
    EXPECT_EQ(Valore(10, CF, "importo"), "1234,56") << "a column's first line wins";
    EXPECT_EQ(Valore(10, CF, "note"), "VECCHIA") << "an empty value keeps the column";
    EXPECT_EQ(Valore(10, CF2, "importo"), "3") << "each return its own rows";
    EXPECT_EQ(Righe(22).filter(CF).size(), 2);
    EXPECT_EQ(Valore(22, CF, "key3"), "11") << "a new row takes its frontispiece's number";
    EXPECT_EQ(Valore(22, CF, "descr"), "ABC");
    EXPECT_EQ(Valore(22, CF, "data"), "01/02/2024");
    EXPECT_TRUE(Righe(22).filter("descr=O\"BRIEN'S").size() == 1) << Righe(22).join(u'\n').toStdString();
    EXPECT_EQ(Valore(22, VERDI, "descr"), "PRIMO") << "no key2: the first row of the key1";
    EXPECT_EQ(Righe(22).filter("descr=DUE").size(), 1);
    EXPECT_EQ(ReadStatusSQ(CF).mid(21, 1), "C");
    EXPECT_FALSE(DialogoMostrato(QStringLiteral("Errore")));
}

// The frontispiece's lock, which keeps a new key3 unique among workstations, stays held from the
// first taxpayer to the end of the file: a taxpayer's status write does not give it back.
TEST_P(TestRipresaAscii, LockDelFrontespizioPerTuttoIlFile) {
    const QString f = Scrivi("dati.zov", {"[3]", "key1=" + CF, "[10]", "key1=" + CF, "importo=1",
                                          "[3]", "key1=" + VERDI, "[10]", "key1=" + VERDI, "importo=2"});
    QList<bool> Bloccata;
    NotificaMainForm = [&](quint32, qint32, qint32) { Bloccata << TabellaBloccata(Tabella(3)); };
    TRipresaAscii r;
    const bool Ok = r.RipresaDaAscii(f, 1);
    NotificaMainForm = nullptr;
    ASSERT_TRUE(Ok) << r.Errore().join(u'\n').toStdString();
    EXPECT_EQ(Bloccata, (QList<bool>{true, true})) << "after each taxpayer's status write";
    EXPECT_FALSE(TabellaBloccata(Tabella(3))) << "given back at the end of the file";
    EXPECT_EQ(ReadStatusSQ(VERDI).mid(9, 1), "C");
}

// The registry companions: a card updated or added; no code, or the placeholder code of no
// card, writes nothing; the status of the return is not touched.
TEST_P(TestRipresaAscii, AnagraficheDeiFileCompagni) {
    const QString Nessuno = QStringLiteral("00000000000");
    const QString aun = Scrivi("dati.aun", {"[0]", "key1=" + Nessuno, "cogn_rag_s=fantasma", "[0]",
                                            "cogn_rag_s=senza codice", "[0]", "key1=" + CF, "cogn_rag_s=rossi",
                                            "nome=mario", "colonna_ignota=1", "username=x"});
    TRipresaAscii r;
    ASSERT_TRUE(r.RipresaDaAsciiPerAU(aun, 0)) << r.Errore().join(u'\n').toStdString();
    EXPECT_EQ(NumeroRighe(0, Nessuno), 0);
    EXPECT_EQ(Righe(0).size(), 1) << Righe(0).join(u'\n').toStdString();
    EXPECT_EQ(Valore(0, CF, "cogn_rag_s"), "ROSSI");
    EXPECT_EQ(Valore(0, CF, "username"), "vlr-imp-ascii-ZOV");

    Riga(0, {"key1", "cogn_rag_s"}, {Nessuno, "SEGNAPOSTO"});
    ASSERT_TRUE(r.RipresaDaAsciiPerAU(aun, 0));
    EXPECT_EQ(Valore(0, Nessuno, "cogn_rag_s"), "FANTASMA") << "present, it is updated";

    const QString au2 = Scrivi("dati.au2", {"[500]", "key1=" + CF, "cod_att_=692000"});
    ASSERT_TRUE(r.RipresaDaAsciiPerAU(au2, 500));
    EXPECT_EQ(Valore(500, CF, "cod_att_"), "692000");
    EXPECT_EQ(NumeroRighe(3, CF), 0) << "no compilation status for the registry";
}

// The window's click: the file's checks, the outcome said as it is, a taxpayer written whole or
// not at all.
TEST_P(TestRipresaAscii, ImportaDallaFinestra) {
    TRipresaAscii r;
    EXPECT_FALSE(r.Importa(Cartella.Percorso("manca.zov")));
    EXPECT_EQ(TestiDialoghi(), QStringList{"File non trovato"});
    RisponditoreTest().Azzera();
    EXPECT_FALSE(r.Importa(Scrivi("x.txt", {"[3]", "key1=" + CF})));
    EXPECT_EQ(TestiDialoghi(), QStringList{"File non compatibile con l'applicazione"});

    RisponditoreTest().Azzera();
    const QString f = Scrivi("x.zov", {"[3]", "key1=" + CF, "[10]", "key1=" + CF, "importo=4"});
    Scrivi("x.AUN", {"[0]", "key1=" + CF, "cogn_rag_s=rossi"});
    QStringList Fasi;
    r.Fase = [&](const QString& t) { Fasi << t; };
    EXPECT_TRUE(r.Importa(f));
    EXPECT_EQ(TestiDialoghi(),
              QStringList{"Elaborazione terminata\r\nDichiaranti importati: 1\r\n\r\nAnagrafiche centrali importate: 1"});
    EXPECT_EQ(Valore(3, CF, "key3"), "1") << "the first frontispiece of an empty table";
    EXPECT_EQ(Valore(0, CF, "cogn_rag_s"), "ROSSI");
    // The sections, the two registry files, the computation of the sections written, then none.
    ASSERT_EQ(Fasi.size(), 5);
    EXPECT_TRUE(Fasi[3].contains(QStringLiteral("calcolo dei quadri"))) << Fasi[3].toStdString();
    EXPECT_EQ(Fasi.back(), QString());

    RisponditoreTest().Azzera();
    QList<int> Avanzamento;
    r.Avanzamento = [&](int p) { Avanzamento << p; };
    const QString g = Scrivi("y.ZOV", {"[3]", "key1=" + VERDI, "[10]", "key1=" + VERDI, "importo=8",
                                       "[3]", "key1=" + CF2, "cognome=rossi", "[10]", "key1=" + CF2, "importo=12,3,4"});
    EXPECT_FALSE(r.Importa(g));
    // The taxpayers written, each computed with its write (the file brings no registry card):
    // nothing is left to compute after them, and the bar ends full.
    EXPECT_EQ(Avanzamento, (QList<int>{0, 50, 100, 100}));
    ASSERT_EQ(RisponditoreTest().Dialoghi().size(), 1u);
    const QString Messaggio = RisponditoreTest().Dialoghi().front().Testo;
    for (const QString& Parte : {QStringLiteral("Importazione non completata"), QStringLiteral("Dichiaranti importati: 1"),
                                 QStringLiteral("Dichiaranti rifiutati: 1"), CF2, QStringLiteral("[10] alla riga 9"),
                                 QStringLiteral("Riga 11: \"importo=12,3,4\""), QStringLiteral("campo importo")})
        EXPECT_TRUE(Messaggio.contains(Parte)) << Messaggio.toStdString();
    EXPECT_FALSE(Messaggio.contains(QStringLiteral("Elaborazione terminata")));
    EXPECT_EQ(Valore(10, VERDI, "importo"), "8") << "the first taxpayer is written";
    EXPECT_EQ(NumeroRighe(3, CF2), 0) << "the second is left as it was, its frontispiece too";
}

// A file that writes land parcels: the closing message lists, for each return written with some,
// the parcels whose kind for IMU is still to be given; a return without land is not looked at.
TEST_P(TestRipresaAscii, ITerreniSenzaTipoSonoElencatiAllaFine) {
    const QStringList Terreni = {"IMU non calcolata per i terreni di " + CF + " senza un \"Tipo terreno\" valido:",
                                 "Terreno n. 1, comune F205: Indicare il \"Tipo terreno\" ai fini IMU."};
    SimulaTerreniSenzaTipo({{CF, Terreni}});
    const QString f = Scrivi("t.zov", {"[3]", "key1=" + CF, "[50]", "key1=" + CF, "key2=1", "reddito=200",
                                       "[3]", "key1=" + VERDI, "[10]", "key1=" + VERDI, "importo=8"});
    TRipresaAscii r;
    EXPECT_TRUE(r.Importa(f));
    EXPECT_EQ(TerreniChiesti, QStringList{CF});
    EXPECT_EQ(TestiDialoghi(), QStringList{(QStringList{"Elaborazione terminata", "Dichiaranti importati: 2", {}} + Terreni)
                                               .join(QStringLiteral("\r\n"))});
    EXPECT_EQ(Valore(50, CF, "reddito"), "200");
}

TEST_P(TestRipresaAscii, FileSegnatoComeImportato) {
    const QString f = Scrivi("d.zov", {"[3]", "key1=" + CF, "[3]", "key1=" + VERDI});
    const QByteArray Prima = LeggiFileTest(f);
    TRipresaAscii r;
    ASSERT_TRUE(r.RipresaDaAscii(f, 2));
    const QByteArray Dopo = LeggiFileTest(f);
    EXPECT_EQ(Dopo.left(3), "[#]");
    EXPECT_EQ(Dopo.size(), Prima.size()) << "nothing truncated";
    EXPECT_EQ(Dopo.mid(3), Prima.mid(3));
    ASSERT_TRUE(EliminaRecords(Tabella(3), "key1", CF));
    ASSERT_TRUE(EliminaRecords(Tabella(3), "key1", VERDI));
    ASSERT_TRUE(r.RipresaDaAscii(f, 1));
    EXPECT_EQ(NumeroRighe(3, CF), 0) << "the first taxpayer is passed over";
    EXPECT_EQ(NumeroRighe(3, VERDI), 1);
}

// A file of which a taxpayer was left out (its return verified) is not marked imported: its bytes
// stay as they were, and what of it is to be tried again is that taxpayer's lines alone.
TEST_P(TestRipresaAscii, UnFileConUnDichiaranteLasciatoFuoriNonESegnato) {
    Riga(3, {"key1", "key20"}, {CF, "X"});
    const QString f = Scrivi("v.zov", {"[3]", "key1=" + VERDI, "[10]", "key1=" + VERDI, "importo=1", "[3]", "key1=" + CF,
                                       "[10]", "key1=" + CF, "importo=2"});
    const QByteArray Prima = LeggiFileTest(f);
    TRipresaAscii r;
    EXPECT_TRUE(r.RipresaDaAscii(f, 2)) << r.Errore().join(u'\n').toStdString();
    EXPECT_FALSE(r.Escluse().Vuota());
    EXPECT_EQ(LeggiFileTest(f), Prima) << "no done mark over a file with a taxpayer left out";
    const TRipresaAscii::TResto Resto = r.Resto();
    EXPECT_TRUE(Resto.Letto);
    EXPECT_FALSE(Resto.Intero);
    EXPECT_EQ(Resto.DaRiprovare, TestoAscii({"[3]", "key1=" + CF, "[10]", "key1=" + CF, "importo=2"}));
    EXPECT_TRUE(Resto.NonImportate.isEmpty());
    EXPECT_EQ(Valore(10, VERDI, "importo"), "1");
    EXPECT_EQ(NumeroRighe(10, CF), 0);
}

// Files that cannot be imported say why, with file, taxpayer, section and line; nothing of the
// taxpayer at hand is written.
TEST_P(TestRipresaAscii, IngressiNonValidi) {
    struct TCaso {
        const char* Nome;
        QByteArray Dati;
        QStringList Parti;
    };
    const QList<TCaso> Casi = {
        {"binario", QByteArray("[3]\nkey1=A\0\1\2", 13), {"non è un file di testo"}},
        {"utf-8", QStringLiteral("[3]\nkey1=%1\ncognome=NICOLÒ\n").arg(CF).toUtf8(), {"UTF-8"}},
        {"elemento senza key1", TestoAscii({"[3]", "key1=" + CF, "[10]", "importo=1"}), {CF, "[10] alla riga 3", "key1"}},
        {"[3] come ultima riga", TestoAscii({"[3]"}), {"Manca il codice fiscale"}},
        {"quadro senza tabella", TestoAscii({"[3]", "key1=" + CF, "[40]", "key1=" + CF}), {CF, "[40]", "tabella"}},
        {"testo troppo lungo", TestoAscii({"[3]", "key1=" + CF, "[10]", "key1=" + CF, "note=" + QString(5000, 'x')}),
         {"note", "più di 10 caratteri"}},
        {"data non valida", TestoAscii({"[3]", "key1=" + CF, "[22]", "key1=" + CF, "data=31/02/2024"}), {"data", "31/02/2024"}},
    };
    for (const TCaso& c : Casi) {
        SCOPED_TRACE(c.Nome);
        const QString f = Cartella.Percorso("bad.zov");
        File(f, c.Dati);
        TRipresaAscii r;
        EXPECT_FALSE(r.RipresaDaAscii(f, 2));
        const QString Errore = r.Errore().join(u'\n');
        EXPECT_TRUE(Errore.contains(f)) << Errore.toStdString();
        for (const QString& p : c.Parti)
            EXPECT_TRUE(Errore.contains(p)) << Errore.toStdString();
        EXPECT_EQ(NumeroRighe(3, CF), 0);
        EXPECT_NE(LeggiFileTest(f).left(3), "[#]") << "no done mark";
    }
}

// A taxpayer with a line that cannot be read (no "=", no name, a name that is no column, the
// file's last line cut short) is refused whole, naming file, line and text; the taxpayers around
// it are imported and the counts say so. An empty value, or blanks around the name, are read.
TEST_P(TestRipresaAscii, UnaRigaIllegibileRifiutaIlSuoDichiarante) {
    const QString BIANCHI = QStringLiteral("BNCLCU90E45L219J");
    const struct {
        const char* Caso;
        QStringList Righe; // the lines of CF's section 10 after its key1
        bool Troncata;     // the last line written without its line break: CF is the file's last
        const char* Riga;
        const char* Causa;
    } Casi[] = {
        {"riga senza uguale", {"importo 5"}, false, "\"importo 5\"", "Manca il segno \"=\""},
        {"riga senza nome", {"=5"}, false, "\"=5\"", "Manca il nome del campo"},
        {"campo che non esiste", {"note=x", "imponibile=5"}, false, "\"imponibile=5\"",
         "Il campo \"imponibile\" non esiste nel quadro"},
        {"troncata nel nome", {"importo=5", "no"}, true, "\"no\"", "Il file finisce a metà di questa riga"},
        {"troncata dopo l'uguale", {"note="}, true, "\"note=\"", "finisce a metà"},
        {"troncata nel valore", {"importo=21"}, true, "\"importo=21\"", "finisce a metà"},
    };
    for (const auto& c : Casi) {
        SCOPED_TRACE(c.Caso);
        const QStringList Buono = {"[3]", "key1=" + VERDI, "[10]", "key1=" + VERDI, "importo=1"};
        const QStringList Altro = {"[3]", "key1=" + BIANCHI, "[10]", "key1=" + BIANCHI, "importo=2"};
        const QStringList Cattivo = QStringList{"[3]", "key1=" + CF, "cognome=ROSSI", "[10]", "key1=" + CF} + c.Righe;
        const QStringList Righe = c.Troncata ? Buono + Altro + Cattivo : Buono + Cattivo + Altro;
        const int Numero = int(c.Troncata ? Righe.size() : Buono.size() + Cattivo.size());
        const QString f = Cartella.Percorso("illeggibile.zov");
        QByteArray Dati = TestoAscii(Righe);
        if (c.Troncata)
            Dati.chop(2);
        File(f, Dati);
        TRipresaAscii r;
        EXPECT_FALSE(r.RipresaDaAscii(f, 2));
        EXPECT_FALSE(r.Fermata());
        const QString Errore = r.Errore().join(u'\n');
        for (const QString& Parte :
             QStringList{QStringLiteral("File: ") + f, QStringLiteral("Dichiaranti importati: 2"),
                         QStringLiteral("Dichiaranti rifiutati: 1"), QStringLiteral("Dichiarante: ") + CF,
                         QStringLiteral("Riga %1: ").arg(Numero) + QLatin1String(c.Riga), QString::fromUtf8(c.Causa)})
            EXPECT_TRUE(Errore.contains(Parte)) << Parte.toStdString() << "\n" << Errore.toStdString();
        EXPECT_EQ(NumeroRighe(3, CF), 0) << "nothing of the refused taxpayer";
        EXPECT_EQ(NumeroRighe(10, CF), 0);
        EXPECT_EQ(Valore(10, VERDI, "importo"), "1");
        EXPECT_EQ(Valore(10, BIANCHI, "importo"), "2");
        EXPECT_NE(LeggiFileTest(f).left(3), "[#]") << "a file not wholly imported keeps no done mark";
        for (const QString& t : {Tabella(3), Tabella(10)})
            ASSERT_TRUE(EseguiSQL("delete from " + t));
    }
}

// A write the database refuses is no fault of the file: the run stops there, the taxpayer at hand
// is left as it was, those before it stay imported, and the counts say how many were not reached.
TEST_P(TestRipresaAscii, UnaScritturaRifiutataFermaLImportazione) {
    RifiutaInserimenti(Tabella(10), QStringLiteral("note"));
    const QString f = Scrivi("stop.zov", {"[3]", "key1=" + VERDI, "[10]", "key1=" + VERDI, "importo=1",
                                          "[3]", "key1=" + CF, "[10]", "key1=" + CF, "note=FALLISCE",
                                          "[3]", "key1=BNCLCU90E45L219J"});
    TRipresaAscii r;
    EXPECT_FALSE(r.RipresaDaAscii(f, 1));
    EXPECT_TRUE(r.Fermata());
    const QString Errore = r.Errore().join(u'\n');
    for (const QString& Parte :
         QStringList{QStringLiteral("Dichiaranti importati: 1"), QStringLiteral("Dichiaranti non elaborati: 2"),
                     QStringLiteral("L'importazione si è fermata qui:\nDichiarante: ") + CF,
                     QStringLiteral("Scrittura nel database non riuscita")})
        EXPECT_TRUE(Errore.contains(Parte)) << Parte.toStdString() << "\n" << Errore.toStdString();
    EXPECT_FALSE(Errore.contains(QStringLiteral("rifiutati")));
    EXPECT_EQ(Valore(10, VERDI, "importo"), "1");
    EXPECT_EQ(NumeroRighe(3, CF), 0);
    EXPECT_EQ(NumeroRighe(3, QStringLiteral("BNCLCU90E45L219J")), 0);
}

// A new frontispiece's number under the run's lock: the highest plus one, looked up once while
// the number given last is in the table; one given in a transaction undone is given again, and
// without the lock every number is looked up.
TEST_P(TestRipresaAscii, NumeriDeiNuoviFrontespizi) {
    Riga(3, {"key1", "key3"}, {"AAAAAA00A00A000A", 4});
    TScrittoreImportazione S(QStringLiteral("prova"));
    const TTabellaImportazione& T = S.Tabella(3);
    TRegistroSQL Registro;
    int n = 0;
    const auto Nuovo = [&](bool Conferma) {
        TUniConnection* c = UniDB->Connessione();
        c->StartTransaction();
        const QVariant k = S.NuovoKey3(T);
        TValoriRiga Valori{{T.Key1, QStringLiteral("NUOVO%1").arg(++n)}, {T.Key3, k}};
        std::sort(Valori.begin(), Valori.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        S.Inserisci(T, Valori);
        Conferma ? c->Commit() : c->Rollback();
        return k.toString();
    };
    const auto Letture = [&] { return Registro.Testi.filter(QStringLiteral("max(key3)")).size(); };
    S.Blocca(T);
    EXPECT_EQ(Nuovo(true), QStringLiteral("5"));
    EXPECT_EQ(Nuovo(true), QStringLiteral("6"));
    EXPECT_EQ(Letture(), 1);
    EXPECT_EQ(Nuovo(false), QStringLiteral("7"));
    EXPECT_EQ(Nuovo(true), QStringLiteral("7")) << "a number whose row was undone is free";
    EXPECT_EQ(Letture(), 2);
    S.RilasciaBlocchi();
    EXPECT_EQ(Nuovo(true), QStringLiteral("8"));
    EXPECT_EQ(Nuovo(true), QStringLiteral("9"));
    EXPECT_EQ(Letture(), 4) << "without the lock another workstation may add one meanwhile";
}

// The registry companions of a file with a refused taxpayer: the card of that person is not
// written, the others are; a companion cut short refuses its last card.
TEST_P(TestRipresaAscii, LeAnagraficheSeguonoIDichiarantiImportati) {
    const QString f = Scrivi("c.zov", {"[3]", "key1=" + VERDI, "[3]", "key1=" + CF, "x"});
    const QString aun = Cartella.Percorso("c.aun");
    QByteArray Dati = TestoAscii({"[0]", "key1=" + CF, "cogn_rag_s=rossi", "[0]", "key1=" + VERDI, "cogn_rag_s=verdi",
                                  "[0]", "key1=BNCLCU90E45L219J", "cogn_rag_s=bian"});
    Dati.chop(2);
    File(aun, Dati);
    TRipresaAscii r;
    EXPECT_FALSE(r.Importa(f));
    EXPECT_EQ(Valore(0, VERDI, "cogn_rag_s"), "VERDI");
    EXPECT_EQ(NumeroRighe(0, CF), 0);
    EXPECT_EQ(NumeroRighe(0, QStringLiteral("BNCLCU90E45L219J")), 0);
    ASSERT_EQ(RisponditoreTest().Dialoghi().size(), 1u);
    const QString Messaggio = RisponditoreTest().Dialoghi().front().Testo;
    for (const QString& Parte :
         QStringList{QStringLiteral("Dichiaranti importati: 1"), QStringLiteral("Dichiaranti rifiutati: 1"),
          QStringLiteral("Anagrafiche centrali importate: 1"), QStringLiteral("Anagrafiche centrali rifiutate: 2"),
          QStringLiteral("Nessuna dichiarazione di questo codice fiscale"), QStringLiteral("Riga 9: \"cogn_rag_s=bian\"")})
        EXPECT_TRUE(Messaggio.contains(Parte)) << Parte.toStdString() << "\n" << Messaggio.toStdString();
}


// A verified further return ("_2") of a person whose main return is not verified: neither a block
// of its own nor rows under the main return's block write it, and the block that names it is left
// out whole, named by the verified return.
TEST_P(TestRipresaAscii, UnaDichiarazioneSuccessivaVerificataNonEScritta) {
    TRipresaAscii r;
    ASSERT_TRUE(r.RipresaDaAscii(Scrivi("prima.zov", {"[3]", "key1=" + CF, "[10]", "key1=" + CF, "importo=1", "[3]",
                                                      "key1=" + CF2, "[10]", "key1=" + CF2, "importo=3"}),
                                 1))
        << r.Errore().join(u'\n').toStdString();
    ASSERT_TRUE(SetDichiarazioneVerificata(CF2, true, false));
    const struct {
        const char* Nome;
        QStringList Righe;
    } Casi[] = {
        {"un blocco suo", {"[3]", "key1=" + CF2, "[10]", "key1=" + CF2, "importo=9"}},
        {"sotto la principale", {"[3]", "key1=" + CF, "[10]", "key1=" + CF, "importo=8", "[10]", "key1=" + CF2,
                                 "importo=9"}},
    };
    for (const auto& c : Casi) {
        SCOPED_TRACE(c.Nome);
        EXPECT_TRUE(r.RipresaDaAscii(Scrivi("verificata.zov", c.Righe), 1)) << r.Errore().join(u'\n').toStdString();
        EXPECT_EQ(Valore(10, CF2, "importo"), "3");
        EXPECT_EQ(Valore(10, CF, "importo"), "1");
        EXPECT_TRUE(r.Errore().contains(QStringLiteral("Dichiaranti esclusi: 1"))) << r.Errore().join(u'\n').toStdString();
        EXPECT_TRUE(r.Errore().contains(
            QStringLiteral("Dichiarante RSSMRA80A01H501U_2: verificata: togliere la spunta per importare")))
            << r.Errore().join(u'\n').toStdString();
    }
}
// The common menu's 9600 opens the window, whose button imports the file named in it.
TEST_P(TestRipresaAscii, ComandoDelMenu) {
    RegistraServiziImportazioni();
    const QString f = Scrivi("m.zov", {"[3]", "key1=" + CF});
    QString Finestra;
    RisponditoreTest().AccodaFinestra([&](QDialog& d) {
        auto& w = dynamic_cast<TFormAscii&>(d);
        Finestra = w.objectName();
        w.LMDFileOpenEdit1->setText(f);
        w.Button1->click();
        EXPECT_FALSE(w.cxLabel1->isVisible());
        EXPECT_EQ(w.cxProgressBar1->value(), 100);
        return int(QDialog::Accepted);
    });
    EseguiComandoMenuComune(9600);
    RipristinaServiziEsterni();
    EXPECT_EQ(Finestra, "FormAscii");
    EXPECT_EQ(NumeroRighe(3, CF), 1);
    EXPECT_EQ(TestiDialoghi(), QStringList{"Elaborazione terminata\r\nDichiaranti importati: 1"});
}

// With the registry companions read after the returns, the window's bar still ends full.
TEST_P(TestRipresaAscii, LaBarraDellaFinestraArrivaInFondoDopoLeAnagrafiche) {
    RegistraServiziImportazioni();
    const QString f = Scrivi("b.zov", {"[3]", "key1=" + CF, "[3]", "key1=" + VERDI});
    File(Cartella.Percorso("b.aun"), TestoAscii({"[0]", "key1=" + CF, "cogn_rag_s=rossi", "[0]", "key1=" + VERDI,
                                                 "cogn_rag_s=verdi"}));
    int Barra = -1;
    RisponditoreTest().AccodaFinestra([&](QDialog& d) {
        auto& w = dynamic_cast<TFormAscii&>(d);
        w.LMDFileOpenEdit1->setText(f);
        w.Button1->click();
        Barra = w.cxProgressBar1->value();
        return int(QDialog::Accepted);
    });
    EseguiComandoMenuComune(9600);
    RipristinaServiziEsterni();
    EXPECT_EQ(Barra, 100) << TestiDialoghi().join(u'\n').toStdString();
    EXPECT_EQ(Valore(0, VERDI, "cogn_rag_s"), "VERDI");
}

// The window's import computes each return in the transaction that writes it: the computation
// finds the return's rows written, and what it writes, a section it could not compute marked "Da
// ricalcolare" among it, is committed with them. A file with registry cards has its returns
// computed after the cards, which the computations read. A computation that ended the transaction
// took the return's rows with it: the taxpayer is then not imported, and the run says so.
TEST_P(TestRipresaAscii, OgniDichiarazioneSiCalcolaNellaTransazioneCheLaScrive) {
    // What the computation of section 10 found, return by return.
    QStringList Visti;
    std::function<bool()> Esito;
    ServiziProgramma().CalcolaQuadroScritto = [&](int IdRes) {
        const QString k = PrgConf.CurrDich.CodFiscEsteso;
        if (IdRes == 10)
            Visti << k + (UniDB->Connessione()->InTransaction() ? " nella transazione" : " dopo") + " importo=" +
                         Valore(10, k, "importo") + " cognome=" + Valore(0, EstraiCodFiscReale(k), "cogn_rag_s");
        return Esito();
    };
    ServiziProgramma().RicalcolaMascheraFrontespizio = [] { return true; };
    const auto Ripristina = qScopeGuard([] { RipristinaServiziProgramma(); });
    const struct {
        const char* Nome;
        std::function<bool()> Esito;
        bool ConAnagrafica;
        QStringList Visti;
        bool Riuscita;
        QStringList Detto;
        QString Importo;
        bool DaRicalcolare;
    } Casi[] = {
        {"calcolata con la sua scrittura", [] { return true; }, false,
         {CF + " nella transazione importo=1 cognome=<nessuna riga>",
          VERDI + " nella transazione importo=2 cognome=<nessuna riga>"},
         true, {"Elaborazione terminata", "Dichiaranti importati: 2"}, "1", false},
        {"calcolata dopo le anagrafiche del file", [] { return true; }, true,
         {CF + " dopo importo=1 cognome=ROSSI", VERDI + " dopo importo=2 cognome=<nessuna riga>"},
         true, {"Elaborazione terminata", "Dichiaranti importati: 2", "Anagrafiche centrali importate: 1"}, "1", false},
        {"non calcolata, segnata con i dati del file", [] { return false; }, false,
         {CF + " nella transazione importo=1 cognome=<nessuna riga>",
          VERDI + " nella transazione importo=2 cognome=<nessuna riga>"},
         false, {"Elaborazione terminata, con quadri da ricalcolare", "Dichiaranti importati: 2",
                 "Dichiarante: " + CF, "Quadri non calcolati, restano da ricalcolare: "},
         "1", true},
        {"un calcolo che chiude la transazione",
         [] {
             UniDB->Connessione()->Rollback();
             return false;
         },
         false, {CF + " nella transazione importo=1 cognome=<nessuna riga>"}, false,
         {"Importazione non completata", "Dichiaranti importati: 0", "Dichiarante: " + CF,
          "Salvataggio dei dati del dichiarante non riuscito"},
         "<nessuna riga>", false},
    };
    int n = 0;
    for (const auto& c : Casi) {
        SCOPED_TRACE(c.Nome);
        ASSERT_TRUE(EseguiSQL(QStringLiteral("delete from ") + Tabella(10)));
        ASSERT_TRUE(EseguiSQL(QStringLiteral("delete from ") + Tabella(3)));
        ASSERT_TRUE(EseguiSQL(QStringLiteral("delete from ") + Tabella(0)));
        const QString Nome = QStringLiteral("calcolo%1").arg(n++);
        const QString f = Scrivi(Nome + ".zov", {"[3]", "key1=" + CF, "[10]", "key1=" + CF, "importo=1", "[3]",
                                                 "key1=" + VERDI, "[10]", "key1=" + VERDI, "importo=2"});
        if (c.ConAnagrafica)
            Scrivi(Nome + ".aun", {"[0]", "key1=" + CF, "cogn_rag_s=rossi"});
        Visti.clear();
        Esito = c.Esito;
        RisponditoreTest().Azzera();
        TRipresaAscii r;
        EXPECT_EQ(r.Importa(f), c.Riuscita);
        EXPECT_EQ(Visti, c.Visti);
        ASSERT_EQ(TestiDialoghi().size(), 1) << TestiDialoghi().join(u'\n').toStdString();
        for (const QString& Parte : c.Detto)
            EXPECT_TRUE(TestiDialoghi().front().contains(Parte)) << Parte.toStdString() << "\n"
                                                                  << TestiDialoghi().front().toStdString();
        EXPECT_EQ(Valore(10, CF, "importo"), c.Importo);
        EXPECT_EQ(ReadRelazioniQuadri(CF).mid(9, 1) == QStringLiteral("R"), c.DaRicalcolare);
    }
}

ZOV_SU_ENTRAMBI_I_MOTORI(TestRipresaAscii);

} // namespace
