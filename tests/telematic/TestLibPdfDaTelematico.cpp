// The pages filled from the supply records' scratch files: how each kind of field is printed, the
// items and positions read back, the pages that count and those left out, the layouts and pages
// found ignoring case, the failures reported; on both engines. The page layer is replaced by a
// recorder of its calls.

#include "program/Y317Servizi.h"
#include "telematic/LibPdfDaTelematico.h"
#include "telematic/ServiziTelematico.h"
#include "tests/support/AnagraficaTest.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

const QString Esteso = QStringLiteral("RSSMRA45C12F205C_2");

// One value written on a page.
struct TScrittura {
    QString Campo;
    QString Valore;
    bool Spaziato = false;
    int Allineamento = 0;
    int Dimensione = 0;
    bool Adatta = false;
    bool operator==(const TScrittura&) const = default;
};
void PrintTo(const TScrittura& s, std::ostream* os) {
    *os << s.Campo.toStdString() << "=\"" << s.Valore.toStdString() << "\" sp" << s.Spaziato << " al"
        << s.Allineamento << " dim" << s.Dimensione << " ad" << s.Adatta;
}

class TestLibPdfDaTelematico : public TAnagraficaTest {
protected:
    void Prepara() override {
        ASSERT_NO_FATAL_FAILURE(TAnagraficaTest::Prepara());
        ASSERT_NO_FATAL_FAILURE(RendiCorrente(Esteso));
        RegistraServiziTelematico();
        TServiziProgramma& s = ServiziProgramma();
        s.fastInitpagepdf = [this](const QString& Base, const QString&, int Copia, bool) {
            Basi << Base;
            Copie << Copia;
            const QString Pagina = PrgConf.Dirs.Temp + Base;
            PagineLette << LeggiFileTest(Pagina) + " | " +
                               LeggiFileTest(Pagina.left(Pagina.lastIndexOf(u'.')) + QStringLiteral(".ini"));
            return true;
        };
        s.FastScrivodatopdf = [this](const QString& Campo, const QString& Valore, bool Spaziato, quint8 Allineamento,
                                     int Dimensione, bool Adatta, quint8) {
            Scritture << TScrittura{Campo, Valore, Spaziato, Allineamento, Dimensione, Adatta};
            return true;
        };
        s.FastDonePagePdf = [this](const QString&, int Pagina, bool Escludi) {
            Salvate << std::make_pair(Pagina, Escludi);
            return true;
        };
        ScriviFileTest(PrgConf.Dirs.Temp + QStringLiteral("P.PDF"), "%PDF-1.4");
        ContatorePagine = 0;
    }
    void Riordina() override {
        RipristinaServiziTelematico();
        TAnagraficaTest::Riordina();
    }

    void Comodo(const QString& Estensione, const QByteArray& Dati) const {
        ScriviFileTest(PrgConf.Dirs.Temp + Esteso + u'.' + Estensione, Dati);
    }
    // One page of layout "T" (its sections as ini text) on the base "P", for Modulo.
    QList<TScrittura> Pagina(const QByteArray& Layout, int Modulo = 1) {
        ScriviFileTest(PrgConf.Dirs.Temp + QStringLiteral("T.DPD"), Layout);
        Scritture.clear();
        GeneraPdfDaTelematico(Esteso, QStringLiteral("T"), QStringLiteral("P"), QStringLiteral("uscita.PDF"), {}, Modulo);
        return Scritture;
    }

    // The failures reported so far, and what their reports say.
    static qsizetype Rapporti() { return TestiDialoghi().size(); }
    static QString LogRapporti() { return TestiDialoghi().join(u'\n'); }

    QStringList Basi;
    QList<int> Copie;
    // Each page's base and field placement as the page layer finds them.
    QList<QByteArray> PagineLette;
    QList<TScrittura> Scritture;
    QList<std::pair<int, bool>> Salvate;
};

ZOV_SU_ENTRAMBI_I_MOTORI(TestLibPdfDaTelematico);

// Each kind of field as it prints an item of module 1.
TEST_P(TestLibPdfDaTelematico, TipiDiStampa) {
    const auto Sezione = [](int Tipo, const char* Altro = "") -> QByteArray {
        return QByteArray("[AA000001]\nTipo Record=0\nPos Tipo=C\nNome Campo PDF=F\nTipo Campo=") +
               QByteArray::number(Tipo) + '\n' + Altro;
    };
    const TScrittura Destra10{QStringLiteral("F"), {}, false, 2, 10, false};
    const auto Con = [](TScrittura s, const char* Valore, int Allineamento, int Dimensione, bool Adatta = false) {
        s.Valore = QString::fromLatin1(Valore);
        s.Allineamento = Allineamento;
        s.Dimensione = Dimensione;
        s.Adatta = Adatta;
        return s;
    };
    const struct {
        const char* Nome;
        QByteArray Layout;
        QByteArray Valore;
        QList<TScrittura> Attese;
    } Casi[] = {
        {"importo", Sezione(0), "0000012,50", {Con(Destra10, "12,50", 2, 10, true)}},
        {"decimali soli", Sezione(0), ",50", {Con(Destra10, "0,50", 2, 10, true)}},
        {"importo di soli zeri", Sezione(0), "00000000", {}},
        {"importo spaziato", Sezione(0, "Spazi=1\n"), "0042", {{QStringLiteral("F"), QStringLiteral("42"), true, 2, 10, true}}},
        {"testo", Sezione(1), "ROSSI<MARIO", {Con(Destra10, "ROSSI MARIO", 0, 10)}},
        {"testo corto", Sezione(1), "AB", {Con(Destra10, "AB", 1, 10)}},
        {"testo di zeri", Sezione(1), "000", {}},
        {"testo breve", Sezione(6), "ABCD", {Con(Destra10, "ABCD", 0, 8)}},
        {"data", Sezione(2), "01022025", {Con(Destra10, "01 02 2025", 1, 12)}},
        {"data d'altra forma", Sezione(2), "1/2/25", {Con(Destra10, "1/2/25", 1, 12)}},
        {"scelta", Sezione(3, "Val 1=A\nVal 2=B\nVal 3=C\nNome Campo PDF 1=FA\nNome Campo PDF 2=FB\nNome Campo PDF 3=FC\n"),
         "AB",
         {{QStringLiteral("FA"), QStringLiteral("X"), false, 2, 10, false},
          {QStringLiteral("FB"), QStringLiteral("X"), false, 2, 10, false}}},
        {"scelta col valore", Sezione(3, "Tipo=1\nVal 1=B\nNome Campo PDF 1=FB\n"), "AB",
         {{QStringLiteral("FB"), QStringLiteral("AB"), false, 2, 10, false}}},
        {"casella", Sezione(4), " 2 ", {Con(Destra10, "X", 2, 10)}},
        {"casella d'altro valore", Sezione(4), "4", {}},
        {"data rigorosa", Sezione(5), "  01022025", {Con(Destra10, "01 02 2025", 1, 12)}},
        {"data rigorosa corta", Sezione(5), "010225", {}},
        {"data rigorosa a zero", Sezione(5), "00000000", {}},
        {"data con le barre", Sezione(7), "01022025", {Con(Destra10, "01/02/2025", 1, 10)}},
    };
    for (const auto& c : Casi) {
        SCOPED_TRACE(c.Nome);
        Comodo(QStringLiteral("C"), "1|AA000001" + c.Valore + "|\r\n2|AA000001altro|\r\n");
        EXPECT_EQ(Pagina(c.Layout), c.Attese);
    }
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << TestiDialoghi().join(u'\n').toStdString();
}

// A text wider than its field (Courier, 0.6 of the size a character, 2 points of margin) is
// shrunk into it and named, page and field, in one message for the page; one that fits is not.
TEST_P(TestLibPdfDaTelematico, TestoPiuLungoDelCampo) {
    ScriviFileTest(PrgConf.Dirs.Temp + QStringLiteral("P.ini"), "[Pagina]\r\nF=10;10;62;12;\r\nG=10;40;62;12;\r\n");
    const QByteArray Layout = "[AA000001]\nTipo Record=0\nPos Tipo=C\nTipo Campo=1\nNome Campo PDF=F\n"
                              "[AA000002]\nTipo Record=0\nPos Tipo=C\nTipo Campo=1\nNome Campo PDF=G\n";
    Comodo(QStringLiteral("C"), "1|AA000001ABCDEFGHIJ|\r\n1|AA000002ABCDEFGHIJK|\r\n");
    EXPECT_EQ(Pagina(Layout), (QList<TScrittura>{{QStringLiteral("F"), QStringLiteral("ABCDEFGHIJ"), false, 0, 10, false},
                                                 {QStringLiteral("G"), QStringLiteral("ABCDEFGHIJK"), false, 0, 10, true}}));
    ASSERT_EQ(Rapporti(), 1);
    const QString Messaggio = LogRapporti();
    EXPECT_TRUE(Messaggio.contains(QStringLiteral("Pagina T del modulo 1"))) << Messaggio.toStdString();
    EXPECT_TRUE(Messaggio.contains(QStringLiteral("G: ABCDEFGHIJK"))) << Messaggio.toStdString();
    EXPECT_FALSE(Messaggio.contains(QStringLiteral("F: "))) << Messaggio.toStdString();
    EXPECT_EQ(Salvate, (QList<std::pair<int, bool>>{{1, false}})) << "the page is printed";
}

// Items, positions and computed values as the layouts read them; the bad lines of a scratch file.
TEST_P(TestLibPdfDaTelematico, LetturaDeiFileDiComodo) {
    Comodo(QStringLiteral("C"),
           "1|RB001001Un testo |\r\n"
           "2|RB001001secondo|\r\n"
           "1|RB001001+lungo |\r\n"
           "1|RB001001+e intero|\r\n"
           "riga senza barra\r\n"
           "X|RB001001lettera|\r\n"
           "12|RB002001dodici|\n");
    EXPECT_EQ(LeggiID(Esteso, QStringLiteral("C"), QStringLiteral("RB001001"), 1), QStringLiteral("Un testo lungo e intero"));
    EXPECT_EQ(LeggiID(Esteso, QStringLiteral("c"), QStringLiteral("RB001001"), 2), QStringLiteral("secondo"));
    EXPECT_EQ(LeggiID(Esteso, QStringLiteral("C"), QStringLiteral("RB001001"), 3), QString());
    EXPECT_EQ(MaxModello(Esteso, QStringLiteral("C")), 12);
    EXPECT_EQ(MaxModello(Esteso, QStringLiteral("D")), 0) << "no file";
    EXPECT_EQ(MaxModello(QStringLiteral("../") + Esteso, QStringLiteral("C")), 0) << "a key never leaves the folder";

    // Record B: a short one reads empty past its end; the name of the file is found ignoring case.
    QByteArray B(300, ' ');
    B.replace(1, 16, "RSSMRA45C12F205C");
    B.replace(106, 5, "ROSSI");
    B.replace(130, 5, "MARIO");
    ScriviFileTest(PrgConf.Dirs.Temp + QStringLiteral("rssmra45c12f205c_2.b"), B);
    EXPECT_EQ(LeggiPosizionale(Esteso, QStringLiteral("B"), 2, 16), QStringLiteral("RSSMRA45C12F205C"));
    EXPECT_EQ(LeggiPosizionale(Esteso, QStringLiteral("B"), 107, 24), QStringLiteral("ROSSI"));
    EXPECT_EQ(LeggiPosizionale(Esteso, QStringLiteral("B"), 1800, 10), QString());

    const struct {
        const char* Nome;
        int Modulo;
        QString Atteso;
    } Calcolati[] = {{"CF", 1, Esteso},  {"cf10", 1, Esteso},         {"CF11", 1, {}},
                     {"NMOD", 7, "07"},  {"NMOD2", 12, "12"},         {"ALTRO", 1, {}},
                     {"COGNOMEIVA", 1, QStringLiteral("ROSSI MARIO")},
                     {"BENI_SOCI_CODICE_STATO_ESTERO_DICHIARANTE_PF", 1, {}}};
    for (const auto& c : Calcolati)
        EXPECT_EQ(FiltroCostruzione(Esteso, QLatin1String(c.Nome), c.Modulo), c.Atteso) << c.Nome;
    EXPECT_EQ(TogliZeriIniziali(QStringLiteral("000120")), QStringLiteral("120"));
    EXPECT_EQ(ApplicaFiltro(QStringLiteral("QUALSIASI"), QStringLiteral("v")), QStringLiteral("v"));
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << TestiDialoghi().join(u'\n').toStdString();
}

// A page counts only for a value without "Test"; one that does not is saved apart and gives its
// number to the next page.
TEST_P(TestLibPdfDaTelematico, PagineCheContano) {
    Comodo(QStringLiteral("C"), "1|AA000001valore|\r\n");
    const QByteArray Modulo = "[NMOD]\nTipo Record=2\nTipo Campo=1\nNome Campo PDF=N\nTest=S\n";
    const QByteArray Voce = "[AA000001]\nTipo Record=0\nPos Tipo=C\nTipo Campo=1\nNome Campo PDF=V\n";
    Pagina(Modulo + Voce, 1);
    Pagina(Modulo + Voce, 2);
    EXPECT_EQ(Scritture, (QList<TScrittura>{{QStringLiteral("N"), QStringLiteral("02"), false, 1, 10, false}}))
        << "printed, though it does not count";
    Pagina(Modulo + "[AA000001]\nTipo Record=0\nPos Tipo=C\nTipo Campo=1\nNome Campo PDF=V\nTest=S\n", 1);
    Pagina(Modulo + Voce, 1);
    EXPECT_EQ(Copie, (QList<int>{1, 2, 2, 2}));
    EXPECT_EQ(Salvate, (QList<std::pair<int, bool>>{{1, false}, {2, true}, {2, true}, {2, false}}));
    EXPECT_EQ(ContatorePagine, 2);
    // A source the layouts do not use keeps the value before it.
    EXPECT_EQ(Pagina(Voce + "[ALTRO]\nTipo Record=9\nTipo Campo=1\nNome Campo PDF=W\n"),
              (QList<TScrittura>{{QStringLiteral("V"), QStringLiteral("valore"), false, 0, 10, false},
                                 {QStringLiteral("W"), QStringLiteral("valore"), false, 0, 10, false}}));
}

// Layouts and pages are found ignoring case; a missing one, or a layout without sections, is
// reported and adds no page, and the next page prints.
TEST_P(TestLibPdfDaTelematico, LayoutEPagine) {
    Comodo(QStringLiteral("C"), "1|AA000001valore|\r\n");
    const QByteArray Voce = "[AA000001]\nTipo Record=0\nPos Tipo=C\nTipo Campo=1\nNome Campo PDF=V\n";
    ScriviFileTest(PrgConf.Dirs.Temp + QStringLiteral("zov-2025-rl.pdf"), "%PDF-1.4");
    Memorizza(QStringLiteral("zov-2025-rl.dpd"), QString::fromLatin1(Voce));
    GeneraPdfDaTelematico(Esteso, QStringLiteral("ZOV-2025-RL"), QStringLiteral("ZOV-2025-rL"), {}, {}, 1);
    EXPECT_EQ(Basi, QStringList{QStringLiteral("zov-2025-rl.pdf")});

    GeneraPdfDaTelematico(Esteso, QStringLiteral("ZOV-2025-XN"), QStringLiteral("ZOV-2025-rL"), {}, {}, 1);
    EXPECT_EQ(Rapporti(), 1);
    EXPECT_TRUE(LogRapporti().contains(QStringLiteral("File non trovato... ZOV-2025-XN.DPD"))) << LogRapporti().toStdString();
    EXPECT_TRUE(LogRapporti().contains(QStringLiteral("Generazione PDF da telematico")));
    GeneraPdfDaTelematico(Esteso, QStringLiteral("ZOV-2025-RL"), QStringLiteral("ZOV-2025-XY"), {}, {}, 1);
    EXPECT_EQ(Rapporti(), 2);
    EXPECT_TRUE(LogRapporti().contains(QStringLiteral("File non trovato... ZOV-2025-XY.PDF")));
    ScriviFileTest(PrgConf.Dirs.Temp + QStringLiteral("VUOTO.DPD"), "; nessuna sezione\r\n");
    GeneraPdfDaTelematico(Esteso, QStringLiteral("VUOTO"), QStringLiteral("ZOV-2025-rL"), {}, {}, 1);
    EXPECT_EQ(Rapporti(), 3);
    EXPECT_TRUE(LogRapporti().contains(QStringLiteral("Sezioni non trovate... VUOTO.DPD")));
    EXPECT_EQ(Copie, QList<int>{1}) << "no page for a failure";

    GeneraPdfDaTelematico(Esteso, QStringLiteral("ZOV-2025-rl"), QStringLiteral("ZOV-2025-RL"), {}, {}, 1);
    EXPECT_EQ(Copie, (QList<int>{1, 2}));
    EXPECT_EQ(Salvate, (QList<std::pair<int, bool>>{{1, false}, {2, false}}));
}

// The layout, the page and its field placement print as the file tables hold them now: copies
// left in the work folder give way to them, and a model update reaches the next page.
TEST_P(TestLibPdfDaTelematico, LayoutEPaginaDalleTabelleDeiFile) {
    Comodo(QStringLiteral("C"), "1|AA000001valore|\r\n");
    const auto Layout = [](const char* Campo) -> QString {
        return QStringLiteral("[AA000001]\nTipo Record=0\nPos Tipo=C\nTipo Campo=1\nNome Campo PDF=") +
               QLatin1String(Campo) + u'\n';
    };
    const auto Stampata = [this] {
        Scritture.clear();
        GeneraPdfDaTelematico(Esteso, QStringLiteral("T"), QStringLiteral("P"), QStringLiteral("uscita.PDF"), {}, 1);
        return Scritture.size() == 1 ? Scritture[0].Campo : QStringLiteral("%1 valori").arg(Scritture.size());
    };
    const auto Modello = [this, &Layout](const char* Campo, const char* Versione, const QString& UltMod) {
        Memorizza(QStringLiteral("T.DPD"), Layout(Campo), UltMod);
        Memorizza(QStringLiteral("P.PDF"), QStringLiteral("%PDF-1.4 ") + QLatin1String(Versione), UltMod);
        Memorizza(QStringLiteral("P.ini"), QStringLiteral("[Pagina]\n") + QLatin1String(Campo) + QStringLiteral("=1;2;300;4;\n"), UltMod);
    };
    // Left by an earlier run ("%PDF-1.4" too).
    ScriviFileTest(PrgConf.Dirs.Temp + QStringLiteral("t.dpd"), Layout("VECCHIO").toLatin1());
    ScriviFileTest(PrgConf.Dirs.Temp + QStringLiteral("P.ini"), "[Pagina]\nVECCHIO=1;2;300;4;\n");

    Modello("NUOVO", "nuova", QStringLiteral("20250101000000"));
    EXPECT_EQ(Stampata(), QStringLiteral("NUOVO"));
    EXPECT_EQ(Stampata(), QStringLiteral("NUOVO"));
    Modello("AGGIORNATO", "aggiornata", QStringLiteral("20250301120000"));
    EXPECT_EQ(Stampata(), QStringLiteral("AGGIORNATO"));
    // A copy changed in the work folder after it was fetched.
    ScriviFileTest(PrgConf.Dirs.Temp + QStringLiteral("t.dpd"), Layout("VECCHIO").toLatin1());
    EXPECT_EQ(Stampata(), QStringLiteral("AGGIORNATO"));
    EXPECT_EQ(PagineLette, (QList<QByteArray>{"%PDF-1.4 nuova | [Pagina]\nNUOVO=1;2;300;4;\n",
                                              "%PDF-1.4 nuova | [Pagina]\nNUOVO=1;2;300;4;\n",
                                              "%PDF-1.4 aggiornata | [Pagina]\nAGGIORNATO=1;2;300;4;\n",
                                              "%PDF-1.4 aggiornata | [Pagina]\nAGGIORNATO=1;2;300;4;\n"}));
    EXPECT_EQ(Basi, QStringList(4, QStringLiteral("P.PDF")));
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << TestiDialoghi().join(u'\n').toStdString();
}

// The scratch files are emptied, whatever the case of the names found.
TEST_P(TestLibPdfDaTelematico, FileDiComodoSvuotati) {
    Comodo(QStringLiteral("c"), "1|AA000001valore|\r\n");
    Comodo(QStringLiteral("C"), "1|RB001001vecchio|\r\n");
    EliminaFilediComodo(Esteso);
    EXPECT_FALSE(QFile::exists(PrgConf.Dirs.Temp + Esteso + QStringLiteral(".c"))) << "every spelling removed";
    for (char c = 'A'; c <= 'Z'; ++c) {
        const QString f = PrgConf.Dirs.Temp + Esteso + u'.' + QLatin1Char(c);
        ASSERT_TRUE(QFile::exists(f)) << c;
        EXPECT_EQ(QFile(f).size(), 0) << c;
    }
    EXPECT_EQ(MaxModello(Esteso, QStringLiteral("C")), 0);
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << TestiDialoghi().join(u'\n').toStdString();
    EliminaFilediComodo(QStringLiteral("../fuori"));
    EXPECT_EQ(Rapporti(), 1) << "refused, and said";
    EXPECT_TRUE(LogRapporti().contains(QStringLiteral("EliminaFilediComodo")));
}

} // namespace
