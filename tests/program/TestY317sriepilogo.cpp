// The summary page of the model print over the page layer: what each field shows and how it is
// placed, the instalment schedule from the F24 archive, a section without definition or row, a
// failed read; on both engines. The fields are read back from the PDF.

#include "database/definizioni/LibResUtils.h"
#include "database/sessione/LibDB.h"
#include "documents/LibPrnPDFForm.h"
#include "documents/ServiziDocumenti.h"
#include "framework/LibUtils.h"
#include "framework/LibPagineBase.h"
#include "platform/IniFile.h"
#include "program/Y317Prg.h"
#include "program/Y317Servizi.h"
#include "program/y317sriepilogo.h"
#include "shell/LibStatoQuadri.h"
#include "tests/support/AnagraficaTest.h"
#include "tests/support/CompilazioneUtente.h"
#include "tests/support/PdfTest.h"
#include "tests/support/PercorsiBuild.h"

#include <QDir>
#include <QSet>
#include <QFile>
#include <QRegularExpression>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <map>
#include <tuple>

namespace {

const QString TitolareRiepilogo = QStringLiteral("RSSMRA45C12F205C");
const QString EstesoRiepilogo = QStringLiteral("RSSMRA45C12F205C_2");

// The shipped plan "1" as the schedule reads it, and a plan "3" of its own.
const QByteArray Piani =
    "key1:S;descrizion:A:60;scadenza1:A:10;scadenza2:A:10;scadenza3:A:10;scadenza4:A:10;scadenza5:A:10;"
    "scadenza6:A:10;scadenza7:A:10;interessi2:$;interessi3:$;interessi4:$;interessi5:$;interessi6:$;interessi7:$\n"
    "1;Piano uno;30/06/2025;31/07/2025;01/09/2025;30/09/2025;31/10/2025;01/12/2025;16/12/2025;0,33;0,66;0,99;1,32;1,65;1,98\n"
    "3;Piano tre;16/07/2025;20/08/2025;;;;;;0,5;;;;;\n";

class TestY317sriepilogo : public TAnagraficaTest {
protected:
    void Prepara() override {
        ASSERT_NO_FATAL_FAILURE(TAnagraficaTest::Prepara());
        ASSERT_NO_FATAL_FAILURE(
            CaricaIndiceConFixture(QStringLiteral("program/"), QStringLiteral("RIEPILOGO-TEST.INF")));
        ASSERT_NO_FATAL_FAILURE(RendiCorrente(EstesoRiepilogo));
        PrgConf.CurrDich.CodFiscReale = TitolareRiepilogo;
        // The watermark is on: the summary never carries it.
        PrgConf.GestioneVerificata = true;
        RegistraServiziDocumenti();
        QString Errore;
        ASSERT_TRUE(GeneraPaginaBase(PercorsoSorgenti("/model/pdf/zov-2025-riepilogo.layout"),
                                     PrgConf.Dirs.Temp + QStringLiteral("zov-2025-riepilogo.pdf"),
                                     PrgConf.Dirs.Temp + QStringLiteral("zov-2025-riepilogo.ini"), Errore))
            << Errore.toStdString();
        Coordinate = std::make_unique<TIniFile>(PrgConf.Dirs.Temp + QStringLiteral("zov-2025-riepilogo.ini"));
        ASSERT_NO_FATAL_FAILURE(CaricaTabella(QStringLiteral("tbgen_f24_2025_rtupf"), Piani));

        ASSERT_NO_FATAL_FAILURE(InserisciScheda(TitolareRiepilogo, {{"cogn_rag_s", "ROSSI"}, {"nome", "MARIO"},
                                                           {"telefono", "0212345"}}));
        ASSERT_NO_FATAL_FAILURE(InserisciAltriDati(TitolareRiepilogo, {{"cod_region", "09"}, {"codcom3112", "F205"},
                                                              {"com0101ac", "H501"}}));
        // The further return's frontispiece as the user fills it: the intermediary typed, the box of
        // section RW (field 116) ticked; its protocol as the agency's receipts leave it.
        ASSERT_TRUE(InstallaTabelleImmobili()) << MessaggiMostrati();
        compilazione_utente::TFrontespizioUtente Fr;
        Fr.Intermediario = QStringLiteral("INTRMD80A01F205X");
        Fr.DallaTabella = false;
        Fr.DataImpegno = QStringLiteral("02/05/2025");
        Fr.Campi = {{116, QStringLiteral("X")}};
        ASSERT_TRUE(compilazione_utente::CompilaFrontespizio(Fr)) << MessaggiMostrati();
        ASSERT_TRUE(EseguiSQL(
            QStringLiteral("update ") + TabellaFrontespizio +
            QStringLiteral(" set key99 = \"25061012345678901\" where key1 = \"RSSMRA45C12F205C_2\"")));
        ASSERT_NO_FATAL_FAILURE(InserisciFrontespizio(TitolareRiepilogo, {}));
        TabellaDebiti = GetNomeTabellaDaIdRes(28);
        ASSERT_NO_FATAL_FAILURE(Inserisci(TabellaDebiti, {{"key1", EstesoRiepilogo}, {"flag", "1"}, {"x1irpef", "1000"},
                                                          {"x2irpef", "0"}, {"rrsez_2", "10"}, {"rrsez_3", "5"}}));
        ASSERT_NO_FATAL_FAILURE(Inserisci(TabellaDebiti, {{"key1", TitolareRiepilogo}, {"flag", "1"}, {"x1irpef", "777"}}));
        ASSERT_NO_FATAL_FAILURE(Inserisci(GetNomeTabellaDaIdRes(36), {{"key1", EstesoRiepilogo}, {"key2", "1"},
                                                                       {"rx001001", "0"}, {"rx052001", "ABC"}}));
        TabellaRR = GetNomeTabellaDaIdRes(37);
        ASSERT_NO_FATAL_FAILURE(Inserisci(TabellaRR, {{"key1", EstesoRiepilogo}, {"key2", "1"}, {"r1", "A"}, {"r2_21", "100,5"}}));
        ASSERT_NO_FATAL_FAILURE(Inserisci(TabellaRR, {{"key1", EstesoRiepilogo}, {"key2", "2"}, {"r1", "B"}, {"r2_33", "50"}}));
        // The archive keeps the debts under the plain code; a row of another provenance and one
        // under the return's key are not the schedule's.
        TabellaF24 = GetNomeTabellaDaIdRes(86);
        ASSERT_NO_FATAL_FAILURE(Inserisci(TabellaF24, {{"key1", TitolareRiepilogo}, {"key2", "1"}, {"provenienz", "1"},
                                                       {"scad1", "30/06/2025"}, {"rata1", "1000"},
                                                       {"scad2", "31/07/2025"}, {"rata2", "500"},
                                                       {"int_2n", "1,65"}}));
        ASSERT_NO_FATAL_FAILURE(Inserisci(TabellaF24, {{"key1", TitolareRiepilogo}, {"key2", "2"}, {"provenienz", "2"},
                                                       {"scad1", "30/06/2025"}, {"rata1", "9"}}));
        ASSERT_NO_FATAL_FAILURE(Inserisci(TabellaF24, {{"key1", EstesoRiepilogo}, {"key2", "1"}, {"provenienz", "1"},
                                                       {"scad1", "30/06/2025"}, {"rata1", "7"}}));
        RisponditoreTest().Azzera();
    }
    void Riordina() override {
        DonePdfTotale(false);
        RipristinaServiziProgramma();
        TAnagraficaTest::Riordina();
    }

    // The summary of the current return as a document of its own; its words.
    QList<TParolaPdf> Stampa(const QString& CodFisc) {
        InitPdfTotale();
        QString Uscita;
        EXPECT_TRUE(FastInizializzaPdf(QStringLiteral("ZOV"), CodFisc, QStringLiteral("2025"), false, 0, Uscita));
        StampaRiepilogo(CodFisc, 1);
        FastGeneraMostraPdf(Uscita, {});
        DonePdfTotale(false);
        Documento = Uscita;
        return ParolePdf(Uscita);
    }
    // A page of the schedule alone, on the summary's base page, every instalment chosen.
    QList<TParolaPdf> StampaPiano(const QString& Piano) {
        InitPdfTotale();
        QString Uscita;
        EXPECT_TRUE(FastInizializzaPdf(QStringLiteral("ZOV"), EstesoRiepilogo, QStringLiteral("piano"), false, 0, Uscita));
        EXPECT_TRUE(fastInitpagepdf(QStringLiteral("zov-2025-riepilogo.pdf"), {}, 1, true));
        StampaPianoRate(TitolareRiepilogo, QStringLiteral("1"), Piano, 7);
        EXPECT_TRUE(FastDonePagePdf({}, 1, false));
        FastGeneraMostraPdf(Uscita, {});
        DonePdfTotale(false);
        return ParolePdf(Uscita);
    }

    QRectF Riquadro(int Campo) const {
        const QStringList m = Coordinate->Sezioni()[0].ReadString(QString::number(Campo)).split(u';');
        return QRectF(StrToFloatDef(m[0], 0), StrToFloatDef(m[1], 0), StrToFloatDef(m[2], 0), StrToFloatDef(m[3], 0));
    }
    QString Campo(const QList<TParolaPdf>& Parole, int Numero) const {
        return TestoNelRiquadro(Parole, 1, Riquadro(Numero));
    }
    // The word printed in the field (there must be exactly one).
    TParolaPdf Parola(const QList<TParolaPdf>& Parole, int Numero) const {
        const QRectF r = Riquadro(Numero).adjusted(-0.5, -0.5, 0.5, 0.5);
        QList<TParolaPdf> p;
        for (const TParolaPdf& w : Parole)
            if (w.Pagina == 1 && r.contains(w.Riquadro))
                p << w;
        EXPECT_EQ(p.size(), 1) << Numero;
        return p.value(0);
    }
    // The field's fields 193 to 227 empty.
    void PianoVuoto(const QList<TParolaPdf>& Parole) const {
        for (int c = 193; c <= 227; ++c)
            EXPECT_EQ(Campo(Parole, c), QString()) << c;
    }

    QString TabellaDebiti, TabellaRR, TabellaF24, Documento;
    std::unique_ptr<TIniFile> Coordinate;
};

ZOV_SU_ENTRAMBI_I_MOTORI(TestY317sriepilogo);

// Every value of the return "…_2" where and how the page prints it.
TEST_P(TestY317sriepilogo, ValoriDellaDichiarazione) {
    const QList<TParolaPdf> Parole = Stampa(EstesoRiepilogo);
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << TestiDialoghi().join(u'\n').toStdString();
    ASSERT_EQ(PaginePdf(Documento), 1);
    EXPECT_EQ(ControlloQpdf(Documento), QString());
    QStringList Copie;
    for (const TCampoPdf& c : CampiPdf(Documento))
        if (c.Nome.startsWith(QStringLiteral("1__")))
            Copie << c.Nome;
    EXPECT_EQ(Copie, QStringList{QStringLiteral("1__1")});
    if (Parole.isEmpty())
        GTEST_SKIP() << "pdftotext non installato";
    for (const TParolaPdf& p : Parole)
        EXPECT_FALSE(p.Testo.contains(QStringLiteral("verificata"), Qt::CaseInsensitive)) << "no watermark";

    // Field, text, alignment (0 left, 1 centred, 2 right), size.
    const QList<std::tuple<int, QString, int, int>> Attesi = {
        {1, TitolareRiepilogo, 0, 10},
        {2, QStringLiteral("ROSSI"), 0, 10},
        {3, QStringLiteral("MARIO"), 0, 10},
        {4, QStringLiteral("0212345"), 0, 10},
        {5, QStringLiteral("INTRMD80A01F205X"), 0, 10},
        {6, QStringLiteral("25061012345678901"), 0, 8},
        {7, QStringLiteral("X"), 2, 10},
        {11, QStringLiteral("1"), 2, 10},
        {15, QStringLiteral("09"), 1, 10},
        {16, QStringLiteral("F205"), 1, 10},
        {17, QStringLiteral("H501"), 1, 10},
        {113, QStringLiteral("ABC"), 0, 10},
        {130, QStringLiteral("1000"), 2, 10},
        {149, QStringLiteral("15"), 2, 10},
        {150, QStringLiteral("150,5"), 2, 10},
    };
    for (const auto& [Numero, Testo, Allineamento, Dimensione] : Attesi) {
        SCOPED_TRACE(Numero);
        const TParolaPdf p = Parola(Parole, Numero);
        EXPECT_EQ(p.Testo, Testo);
        const QRectF r = Riquadro(Numero);
        if (Allineamento == 0)
            EXPECT_NEAR(p.Riquadro.left(), r.left() + 2, 0.5);
        else if (Allineamento == 1)
            EXPECT_NEAR(p.Riquadro.center().x(), r.center().x(), 1);
        else
            EXPECT_NEAR(p.Riquadro.right(), r.right() - 2, 0.5);
        // Courier: each character is 0.6 of the text size wide.
        EXPECT_NEAR(p.Riquadro.width(), 0.6 * Dimensione * Testo.size(), 0.5);
    }
    // Zero amounts are blank, as are the fields of a row that is not there (no RR section II,
    // no VAT definitions, no RF or RG module).
    for (const int c : {18, 131, 147, 151, 152, 153, 182, 183, 185, 186, 188, 189, 191, 192})
        EXPECT_EQ(Campo(Parole, c), QString()) << c;

    // The schedule of the plain code's debts of provenance 1: one instalment chosen, and the
    // second due date, on which the archive holds debts; nothing of the due dates after.
    const QList<std::pair<int, QString>> Piano = {
        {193, QStringLiteral("30/06/2025")}, {194, QStringLiteral("31/07/2025")}, {195, {}}, {199, {}},
        {200, QStringLiteral("1000,00")},    {201, QStringLiteral("500,00")},     {202, {}},
        {207, {}},                           {208, QStringLiteral("0,33%")},      {209, {}}, {213, {}},
        {214, {}},                           {215, QStringLiteral("1,65")},       {221, QStringLiteral("1000,00")},
        {222, QStringLiteral("501,65")},     {223, {}},
    };
    for (const auto& [Numero, Testo] : Piano)
        EXPECT_EQ(Campo(Parole, Numero), Testo) << Numero;
    const TParolaPdf Data = Parola(Parole, 193);
    EXPECT_NEAR(Data.Riquadro.center().x(), Riquadro(193).center().x(), 1);
    EXPECT_NEAR(Data.Riquadro.width(), 0.6 * 8 * 10, 0.5) << "size 8";
}

// What names a field of the page: the text on its row to its left (a table's row) and the nearest
// text above it (its caption, or a table's column), joined by " | ".
QString TitoloCampo(const TPaginaBase& p, const QRectF& Campo) {
    const TTestoPaginaBase* Riga = nullptr;
    const TTestoPaginaBase* Sopra = nullptr;
    for (const TTestoPaginaBase& t : p.Testi) {
        const QPointF c = t.Riquadro.center();
        if (c.y() > Campo.top() && c.y() < Campo.bottom() && t.Riquadro.right() <= Campo.left() &&
            (!Riga || t.Riquadro.right() > Riga->Riquadro.right()))
            Riga = &t;
        if (t.Riquadro.bottom() <= Campo.top() && t.Riquadro.left() < Campo.right() && t.Riquadro.right() > Campo.left() &&
            (!Sopra || t.Riquadro.bottom() > Sopra->Riquadro.bottom()))
            Sopra = &t;
    }
    QStringList r;
    for (const TTestoPaginaBase* t : {Riga, Sopra})
        if (t)
            r << t->Testo;
    return r.join(QStringLiteral(" | "));
}

// Every field of the page is named in the form's words: the line and its description, never a
// column of the definitions the page reads.
TEST_P(TestY317sriepilogo, DidascalieNelleParoleDelModulo) {
    std::vector<TPaginaBase> Pagine;
    QString Errore;
    ASSERT_TRUE(LeggiPagineBase(PercorsoSorgenti("/model/pdf/zov-2025-riepilogo.layout"), Pagine, Errore))
        << Errore.toStdString();
    ASSERT_EQ(Pagine.size(), 1u);
    const TPaginaBase& p = Pagine[0];
    QSet<QString> Colonne;
    for (const int IdRes : {IdResFrontespizio, 14, 19, 27, 28, 32, 36, 37})
        for (const QString& c : GetResInfo(IdRes, 0)->Sezioni)
            Colonne.insert(c.toLower());
    static const QRegularExpression Separatori(QStringLiteral("[^A-Za-z0-9_]+"));
    // A column's name is told from a word of the form by its digits or underscores ("key81",
    // "rx001001", "tot_rit").
    static const QRegularExpression NomeColonna(QStringLiteral("[0-9_]"));
    for (const TTestoPaginaBase& t : p.Testi)
        for (const QString& Parola : t.Testo.split(Separatori, Qt::SkipEmptyParts))
            EXPECT_FALSE(Colonne.contains(Parola.toLower()) && Parola.contains(NomeColonna))
                << Parola.toStdString() << " in " << t.Testo.toStdString();

    std::map<int, QString> Titoli;
    for (const TCampoPaginaBase& c : p.Campi)
        Titoli[c.Chiave.toInt()] = TitoloCampo(p, c.Riquadro);
    ASSERT_EQ(Titoli.size(), 227u);
    for (const auto& [Numero, Titolo] : Titoli)
        EXPECT_FALSE(Titolo.isEmpty()) << Numero;
    const std::map<int, QString> Attesi = {
        {1, QStringLiteral("Codice fiscale")},
        {14, QStringLiteral("Numero di rate scelto")},
        {18, QStringLiteral("RX1 - IRPEF | Debito")},
        {19, QStringLiteral("RX1 - IRPEF | Rimborso")},
        {24, QStringLiteral("RX3 - Addizionale comunale | Debito")},
        {113, QStringLiteral("RX52 - Credito anno precedente | Cod./importo")},
        {130, QStringLiteral("IRPEF - primo acconto")},
        {157, QStringLiteral("RC - Ritenute")},
        {181, QStringLiteral("Importo al calcolo ISA | Quadro RE")},
        {185, QStringLiteral("Componenti positivi ISA | Quadro RF")},
        {193, QStringLiteral("Rata 1 | Scadenza")},
        {227, QStringLiteral("Rata 7 | Totale")},
    };
    for (const auto& [Numero, Titolo] : Attesi)
        EXPECT_EQ(Titoli[Numero], Titolo) << Numero;
}

// The instalments the return chose: six show their due dates and rates, the seventh does not.
TEST_P(TestY317sriepilogo, RateScelte) {
    ASSERT_TRUE(EseguiSQL(QStringLiteral("update ") + TabellaDebiti +
                          QStringLiteral(" set nrate = 6 where key1 = \"RSSMRA45C12F205C_2\"")));
    const QList<TParolaPdf> Parole = Stampa(EstesoRiepilogo);
    if (Parole.isEmpty())
        GTEST_SKIP() << "pdftotext non installato";
    EXPECT_EQ(Campo(Parole, 14), QStringLiteral("6"));
    EXPECT_EQ(Campo(Parole, 198), QStringLiteral("01/12/2025"));
    EXPECT_EQ(Campo(Parole, 212), QStringLiteral("1,65%"));
    EXPECT_EQ(Campo(Parole, 199), QString());
    EXPECT_EQ(Campo(Parole, 213), QString());
}

// The base return and the further one read their own rows; without RR section I rows its
// totals stay blank.
TEST_P(TestY317sriepilogo, OgniDichiarazioneLeSueRighe) {
    PrgConf.CurrDich.CodFiscEsteso = TitolareRiepilogo;
    const QList<TParolaPdf> Parole = Stampa(TitolareRiepilogo);
    if (Parole.isEmpty())
        GTEST_SKIP() << "pdftotext non installato";
    EXPECT_EQ(Campo(Parole, 130), QStringLiteral("777"));
    for (const int c : {5, 7, 113, 149, 150, 151, 152, 153})
        EXPECT_EQ(Campo(Parole, c), QString()) << c;
    EXPECT_EQ(Campo(Parole, 200), QStringLiteral("1000,00")) << "the archive's debts are the person's";
    EXPECT_EQ(Campo(Parole, 1), TitolareRiepilogo);
}

// The schedule's plan: the return's, "1" without a Debiti row, none for a code that names no plan.
TEST_P(TestY317sriepilogo, PianoDelleRate) {
    if (Stampa(EstesoRiepilogo).isEmpty())
        GTEST_SKIP() << "pdftotext non installato";
    {
        SCOPED_TRACE("plan 3 of the Debiti row");
        ASSERT_TRUE(EseguiSQL(QStringLiteral("update ") + TabellaDebiti +
                              QStringLiteral(" set flag = 3, nrate = 3 where key1 = \"RSSMRA45C12F205C_2\"")));
        ASSERT_TRUE(EseguiSQL(QStringLiteral("update tbgen_f24_2025_rtupf set interessi3 = null where key1 = 3")));
        const QList<TParolaPdf> Parole = Stampa(EstesoRiepilogo);
        EXPECT_EQ(Campo(Parole, 11), QStringLiteral("3"));
        EXPECT_EQ(Campo(Parole, 193), QStringLiteral("16/07/2025"));
        EXPECT_EQ(Campo(Parole, 207), QString()) << "the first instalment bears no interest";
        EXPECT_EQ(Campo(Parole, 208), QStringLiteral("0,5%"));
        EXPECT_EQ(Campo(Parole, 209), QStringLiteral("%")) << "a rate that is empty";
        EXPECT_EQ(Campo(Parole, 200), QString());
    }
    {
        SCOPED_TRACE("no Debiti row: plan 1");
        ASSERT_TRUE(EseguiSQL(QStringLiteral("delete from ") + TabellaDebiti));
        const QList<TParolaPdf> Parole = Stampa(EstesoRiepilogo);
        EXPECT_EQ(Campo(Parole, 11), QString());
        EXPECT_EQ(Campo(Parole, 130), QString());
        EXPECT_EQ(Campo(Parole, 193), QStringLiteral("30/06/2025"));
        EXPECT_EQ(Campo(Parole, 222), QStringLiteral("501,65"));
    }
    {
        SCOPED_TRACE("a code that names no plan");
        PianoVuoto(StampaPiano(QStringLiteral("1\" or \"1\"=\"1")));
        PianoVuoto(StampaPiano(QStringLiteral("9")));
        EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << TestiDialoghi().join(u'\n').toStdString();
    }
}

// A plan whose first two due dates are the same starts from its second row; dates and rates of
// other shapes print as text and match no debt.
TEST_P(TestY317sriepilogo, PianoConPrimaScadenzaRipetuta) {
    ASSERT_NO_FATAL_FAILURE(CaricaTabella(
        QStringLiteral("tbgen_f24_2025_rtupf"),
        "key1:S;scadenza1:A:10;scadenza2:A:10;scadenza3:A:10;scadenza4:A:10;scadenza5:A:10;scadenza6:A:10;"
        "scadenza7:A:10;interessi2:$;interessi3:$;interessi4:$;interessi5:$;interessi6:$;interessi7:$\n"
        "1;30/06/2025;30/06/2025;a luglio;;;;;0;0,25;;;;\n"));
    const QList<TParolaPdf> Parole = StampaPiano(QStringLiteral("1"));
    if (Parole.isEmpty())
        GTEST_SKIP() << "pdftotext non installato";
    for (const int c : {193, 200, 207, 214, 221})
        EXPECT_EQ(Campo(Parole, c), QString()) << c;
    EXPECT_EQ(Campo(Parole, 194), QStringLiteral("30/06/2025"));
    EXPECT_EQ(Campo(Parole, 201), QStringLiteral("1000,00"));
    EXPECT_EQ(Campo(Parole, 208), QString()) << "a rate of 0";
    EXPECT_EQ(Campo(Parole, 195), QStringLiteral("a luglio"));
    EXPECT_EQ(Campo(Parole, 202), QString());
    EXPECT_EQ(Campo(Parole, 209), QStringLiteral("0,25%"));
}

// RF and RG as the model defines them: their ISA amounts print beside RE's, and the two columns
// the definitions do not have (key81, key85) stay blank instead of giving up the page.
TEST_P(TestY317sriepilogo, QuadriRFeRGDelModello) {
    ASSERT_FALSE(GetNomeTabellaDaIdRes(27).isEmpty());
    ASSERT_FALSE(GetNomeTabellaDaIdRes(32).isEmpty());
    ASSERT_NO_FATAL_FAILURE(Inserisci(GetNomeTabellaDaIdRes(14), {{"key1", EstesoRiepilogo}, {"key81", "100"}, {"key84", "200"},
                                                                   {"key85", "ESITO"}, {"key86", "300"}}));
    ASSERT_NO_FATAL_FAILURE(Inserisci(GetNomeTabellaDaIdRes(27), {{"key1", EstesoRiepilogo}, {"key2", "1"}, {"key84", "321"},
                                                                   {"key86", "654"}}));
    ASSERT_NO_FATAL_FAILURE(Inserisci(GetNomeTabellaDaIdRes(32), {{"key1", EstesoRiepilogo}, {"key2", "1"}, {"key84", "111"},
                                                                   {"key86", "222"}}));
    const QList<TParolaPdf> Parole = Stampa(EstesoRiepilogo);
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << TestiDialoghi().join(u'\n').toStdString();
    ASSERT_TRUE(QFileInfo::exists(Documento)) << "the page is saved";
    ASSERT_EQ(PaginePdf(Documento), 1);
    if (Parole.isEmpty())
        GTEST_SKIP() << "pdftotext non installato";
    const QList<std::pair<int, QString>> Attesi = {
        {181, QStringLiteral("100")}, {184, QStringLiteral("200")}, {187, QStringLiteral("ESITO")},
        {190, QStringLiteral("300")}, {185, QStringLiteral("321")}, {191, QStringLiteral("654")},
        {186, QStringLiteral("111")}, {192, QStringLiteral("222")}, {182, {}}, {183, {}}, {188, {}}, {189, {}},
    };
    for (const auto& [Numero, Testo] : Attesi)
        EXPECT_EQ(Campo(Parole, Numero), Testo) << Numero;
}

// A section I of RR whose definition lacks some of the columns the totals add: those count 0,
// without a database error on the print.
TEST_P(TestY317sriepilogo, ColonneRRMancantiContanoZero) {
    QFile f(PercorsoSorgenti("/model/zov-2025-rr1.res"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QString Testo = QString::fromLatin1(f.readAll());
    for (const char* Colonna : {"r2_33", "r2_34_2005", "r2_32_17"}) {
        const qsizetype i = Testo.indexOf(QStringLiteral("[%1]").arg(QLatin1String(Colonna)));
        ASSERT_GE(i, 0) << Colonna;
        const qsizetype j = Testo.indexOf(u'[', i + 1);
        Testo.remove(i, j - i);
    }
    // The columns after the ones taken away move up.
    int Posizione = 0;
    static const QRegularExpression Riga(QStringLiteral("^Posizione=\\d+"), QRegularExpression::MultilineOption);
    QString Rinumerato;
    qsizetype Da = 0;
    for (QRegularExpressionMatchIterator i = Riga.globalMatch(Testo); i.hasNext();) {
        const QRegularExpressionMatch m = i.next();
        Rinumerato += Testo.mid(Da, m.capturedStart() - Da) + QStringLiteral("Posizione=") + QString::number(++Posizione);
        Da = m.capturedEnd();
    }
    Testo = Rinumerato + Testo.mid(Da);
    ASSERT_TRUE(CambiaDefinizione(QStringLiteral("zov-2025-rr1.res"), Testo)) << MessaggiMostrati();
    FreeResInfoList();
    ASSERT_TRUE(CreaResInfoList(QStringLiteral("RIEPILOGO-TEST.INF"))) << MessaggiMostrati();
    ASSERT_TRUE(EseguiSQL(QStringLiteral("drop table ") + TabellaRR));
    ASSERT_TRUE(UniDB->CreaTabella(37, {}, {}, false, true)) << MessaggiMostrati();
    ASSERT_NO_FATAL_FAILURE(Inserisci(TabellaRR, {{"key1", EstesoRiepilogo}, {"key2", "1"}, {"r2_21", "100,5"},
                                                  {"r2_18_17", "7"}, {"r2_19_17", "8"}, {"r2_33_17", "9"}}));
    const QList<TParolaPdf> Parole = Stampa(EstesoRiepilogo);
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << TestiDialoghi().join(u'\n').toStdString();
    ASSERT_TRUE(QFileInfo::exists(Documento));
    if (Parole.isEmpty())
        GTEST_SKIP() << "pdftotext non installato";
    EXPECT_EQ(Campo(Parole, 150), QStringLiteral("100,5"));
    EXPECT_EQ(Campo(Parole, 151), QString());
    EXPECT_EQ(Campo(Parole, 152), QStringLiteral("7"));
    EXPECT_EQ(Campo(Parole, 153), QStringLiteral("17"));
}

// A section whose read fails stops the page: nothing is saved, the document has no file.
TEST_P(TestY317sriepilogo, LetturaFallitaNessunaPagina) {
    ASSERT_TRUE(EseguiSQL(QStringLiteral("drop table ") + GetNomeTabellaDaIdRes(36)));
    Stampa(EstesoRiepilogo);
    EXPECT_FALSE(RisponditoreTest().Dialoghi().empty()) << "the failed read is shown";
    EXPECT_FALSE(QFileInfo::exists(Documento));
    EXPECT_FALSE(QFileInfo::exists(PrgConf.Dirs.Temp + QStringLiteral("1.PDF")));
}

} // namespace
