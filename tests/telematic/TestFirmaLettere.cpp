// The signature boxes ticked over many returns and the engagement letters, on both engines: the
// question, the ticked rows only, the intermediary's box only with a date of commitment; the
// letter's fields, the returns without an intermediary, the missing registry cards, a second
// return's letter of its own. The page layer is replaced by a recorder of its calls.

#include "database/definizioni/LibResUtils.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibPagineBase.h"
#include "imports/LibDeleteDichForm.h"
#include "platform/IniFile.h"
#include "program/Y317Prg.h"
#include "program/Y317Servizi.h"
#include "shell/LibMenuComune.h"
#include "shell/LibServiziEsterni.h"
#include "taxpayers/LibBatchForm.h"
#include "telematic/LibFirmaLettere.h"
#include "telematic/ServiziTelematico.h"
#include "tests/support/AnagraficaTest.h"
#include "tests/support/CompilazioneUtente.h"
#include "tests/support/PercorsiBuild.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QDate>
#include <QMap>
#include <QPushButton>
#include <QTemporaryDir>
#include <functional>
#include <optional>
#include <gtest/gtest.h>

namespace {

const QString Reale = QStringLiteral("RSSMRA45C12F205C");
const QString Secondo = QStringLiteral("RSSMRA45C12F205C_2");
const QString Altro = QStringLiteral("VRDGPP50A01H501U");
const QString Intermediario = QStringLiteral("BNCLRA70A41F205X");

// One letter as the page layer saw it: how it was started and the values of its fields.
struct TLettera {
    QString Prefisso;
    QString Suffisso;
    bool Archivia = false;
    QStringList Basi;
    QMap<QString, QString> Campi;
    int Generate = 0;
};

class TestFirmaLettere : public TAnagraficaTest {
protected:
    void Prepara() override {
        ASSERT_NO_FATAL_FAILURE(TAnagraficaTest::Prepara());
        ASSERT_NO_FATAL_FAILURE(RendiCorrente(Reale));
        // The property tables, which the frontispiece reads for its boxes.
        ASSERT_TRUE(InstallaTabelleImmobili()) << MessaggiMostrati();
        PrgConf.AppInfo.Titolo = QStringLiteral("Persone Fisiche - 2025");
        RegistraServiziTelematico();
        TServiziProgramma& s = ServiziProgramma();
        s.FastInizializzaPdf = [this](const QString&, const QString& Prefisso, const QString& Suffisso,
                                      bool Archivia, quint8, QString& NomeFile) {
            Lettere << TLettera{Prefisso, Suffisso, Archivia, {}, {}, 0};
            NomeFile = Prefisso + Suffisso + QStringLiteral(".PDF");
            return true;
        };
        s.fastInitpagepdf = [this](const QString& Base, const QString&, int, bool) {
            Lettere.back().Basi << Base;
            return true;
        };
        s.FastScrivodatopdf = [this](const QString& Campo, const QString& Valore, bool, quint8, int, bool,
                                     quint8) {
            Lettere.back().Campi[Campo] = Valore;
            return true;
        };
        s.FastDonePagePdf = [](const QString&, int, bool) { return true; };
        s.FastGeneraMostraPdf = [this](const QString& NomeFile, const QString&) {
            if (!NomeFile.isEmpty())
                ++Lettere.back().Generate;
            return true;
        };
        s.InitPdfTotale = [this] {
            ++Raccolte;
            return true;
        };
        s.DonePdfTotale = [this](bool) {
            --Raccolte;
            return true;
        };
        RisponditoreTest().Azzera();
    }
    void Riordina() override {
        RipristinaServiziTelematico();
        TAnagraficaTest::Riordina();
    }

    static QString Colonna(const QString& Key1, const QString& Nome) {
        return SQLGetValoreCampo(GetNomeTabellaDaIdRes(3), QStringLiteral("key1"), Key1, Nome, QString(),
                                 true, varString)
            .toString()
            .trimmed();
    }
    // The batch window answered by ticking only the rows of Chiavi and running them; Prima, when
    // given, happens between the ticks and the run.
    static void SpuntaEdElabora(const QStringList& Chiavi, const std::function<void()>& Prima = {}) {
        RisponditoreTest().AccodaFinestra([Chiavi, Prima](QDialog& d) {
            auto& f = dynamic_cast<TBatchForm&>(d);
            QCoreApplication::processEvents();
            for (int i = 0; i < f.Elaborazione->NumeroRighe(); ++i)
                f.Elaborazione->ImpostaSpunta(i, Chiavi.contains(f.Elaborazione->Testo(i, 0)));
            if (Prima)
                Prima();
            f.BtnElabora->click();
            return f.result();
        });
    }
    // The frontispiece of the return Key (a new one when it has no row) as the user fills it: the
    // intermediary typed, the date of the engagement, who prepared it; the question about missing
    // signatures answered "No" unless Firme.
    static void Frontespizio(const QString& Key, const QString& CodIntermediario, const QString& Data = {},
                             const QString& Predisposta = {}, bool Firme = false) {
        PrgConf.CurrDich.CodFiscEsteso = Key;
        PrgConf.CurrDich.CodFiscReale = Key.left(16);
        compilazione_utente::TFrontespizioUtente f;
        f.Intermediario = CodIntermediario;
        f.DallaTabella = false;
        f.DataImpegno = Data;
        f.PredispostaDa = Predisposta;
        f.FirmeAutomatiche = Firme;
        ASSERT_TRUE(compilazione_utente::CompilaFrontespizio(f)) << Key.toStdString() << MessaggiMostrati();
        RisponditoreTest().Azzera();
    }
    // The letter of Key with the current taxpayer set as the batch window sets it.
    void Lettera(const QString& Key) {
        PrgConf.CurrDich.CodFiscEsteso = Key;
        PrgConf.CurrDich.CodFiscReale = Key.left(16);
        EXPECT_EQ(LetteraImpegno(Key, true, false), 0);
    }

    QList<TLettera> Lettere;
    int Raccolte = 0;
};

ZOV_SU_ENTRAMBI_I_MOTORI(TestFirmaLettere);

TEST_P(TestFirmaLettere, FirmaSoloDopoIlSiESulleRigheSpuntate) {
    // Two returns given a date of engagement, their signatures refused; a row as created, and one
    // signed by the intermediary without a date, as only a return imported from another program
    // can be.
    ASSERT_NO_FATAL_FAILURE(Frontespizio(Reale, {}, QStringLiteral("02/05/2025")));
    ASSERT_NO_FATAL_FAILURE(InserisciFrontespizio(Secondo, {}));
    ASSERT_NO_FATAL_FAILURE(Frontespizio(Secondo, {}, QStringLiteral("02/05/2025")));
    ASSERT_NO_FATAL_FAILURE(InserisciFrontespizio(Altro, {{"firmaint", "X"}}));
    ASSERT_NO_FATAL_FAILURE(InserisciFrontespizio(QStringLiteral("BNCLRA70A41F205X"), {}));

    // "No": not even the batch window opens.
    RisponditoreTest().AccodaRisultato(RispostaNo);
    EseguiComandoMenuComune(9709);
    ASSERT_EQ(RisponditoreTest().Dialoghi().size(), 1u) << MessaggiMostrati();
    EXPECT_EQ(RisponditoreTest().Dialoghi().front().Titolo, QStringLiteral("Firma automatica"));
    EXPECT_EQ(Colonna(Reale, QStringLiteral("firmadich")), QString());

    RisponditoreTest().Azzera();
    RisponditoreTest().AccodaRisultato(RispostaSi);
    SpuntaEdElabora({Reale, Altro, QStringLiteral("bnclra70a41f205x")});
    EseguiComandoMenuComune(9709);
    const struct {
        QString Key1, Firma, FirmaIntermediario;
    } Attesi[] = {
        {Reale, "X", "X"}, // signed, with a date of commitment
        {Secondo, "", ""}, // not ticked: left as it was though it has a date
        {Altro, "X", "X"}, // no date: the intermediary's box keeps its value
        {"BNCLRA70A41F205X", "", ""},
    };
    for (const auto& a : Attesi) {
        EXPECT_EQ(Colonna(a.Key1, QStringLiteral("firmadich")), a.Firma) << a.Key1.toStdString();
        EXPECT_EQ(Colonna(a.Key1, QStringLiteral("firmaint")), a.FirmaIntermediario) << a.Key1.toStdString();
    }
    // The key found ignoring case is the callback's job: the window's own rows are upper case.
    EXPECT_EQ(FirmaDichiarazione(QStringLiteral("bnclra70a41f205x"), false, false), 0);
    EXPECT_EQ(Colonna(QStringLiteral("BNCLRA70A41F205X"), QStringLiteral("firmadich")), QStringLiteral("X"));
    EXPECT_EQ(Colonna(QStringLiteral("BNCLRA70A41F205X"), QStringLiteral("firmaint")), QString());
}

TEST_P(TestFirmaLettere, CampiDellaLettera) {
    ASSERT_NO_FATAL_FAILURE(InserisciScheda(Reale, {{"cogn_rag_s", "ROSSI"}, {"nome", "MARIO"}}));
    ASSERT_NO_FATAL_FAILURE(InserisciScheda(Intermediario, {{"cogn_rag_s", "BIANCHI"}, {"nome", "LAURA"}}));
    ASSERT_NO_FATAL_FAILURE(
        Frontespizio(Reale, Intermediario, QStringLiteral("02/05/2025"), QStringLiteral("1"), true));
    Lettera(Reale);
    ASSERT_EQ(Lettere.size(), 1);
    const TLettera& l = Lettere.front();
    EXPECT_EQ(l.Prefisso, Reale);
    EXPECT_EQ(l.Suffisso, QStringLiteral("Impegno"));
    EXPECT_TRUE(l.Archivia);
    EXPECT_EQ(l.Basi, QStringList{QStringLiteral("2025-letteraimpegno-red.pdf")});
    const QMap<QString, QString> Attesi{{"1", "Persone Fisiche - 2025"},
                                        {"2", "2025"},
                                        {"3", "BIANCHI LAURA"},
                                        {"4", Intermediario},
                                        {"5", "X"},
                                        {"6", ""},
                                        {"7", "ROSSI MARIO"},
                                        {"8", Reale},
                                        {"9", "02/05/2025"}};
    EXPECT_EQ(l.Campi, Attesi);
    EXPECT_EQ(l.Generate, 1);
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
}

TEST_P(TestFirmaLettere, ChiHaPredispostoLaDichiarazione) {
    ASSERT_NO_FATAL_FAILURE(InserisciScheda(Reale, {{"cogn_rag_s", "ROSSI"}, {"nome", "MARIO"}}));
    ASSERT_NO_FATAL_FAILURE(InserisciScheda(Intermediario, {{"cogn_rag_s", "BIANCHI"}, {"nome", "LAURA"}}));
    // The mask offers "1" and "2"; "C", "A" and any other code come only with a return imported
    // from another program, written here as it leaves them.
    const struct {
        const char* Predisposta;
        const char* Campo5;
        const char* Campo6;
        bool DallaMaschera;
    } Casi[] = {{"", "", "", true},    {"1", "X", "", true},  {"2", "", "X", true},
                {"C", "X", "", false}, {"A", "", "X", false}, {"B", "", "", false}};
    for (const auto& c : Casi) {
        Lettere.clear();
        if (c.DallaMaschera) {
            ASSERT_NO_FATAL_FAILURE(
                Frontespizio(Reale, Intermediario, {}, QString::fromLatin1(c.Predisposta)));
        } else {
            ASSERT_TRUE(UpdateValoreCampo(GetNomeTabellaDaIdRes(3), QStringLiteral("key1"), Reale,
                                          {QStringLiteral("impegno")}, {QString::fromLatin1(c.Predisposta)}));
        }
        Lettera(Reale);
        ASSERT_EQ(Lettere.size(), 1) << c.Predisposta;
        EXPECT_EQ(Lettere.front().Campi.value("5"), QLatin1String(c.Campo5)) << c.Predisposta;
        EXPECT_EQ(Lettere.front().Campi.value("6"), QLatin1String(c.Campo6)) << c.Predisposta;
    }
}

TEST_P(TestFirmaLettere, SenzaIntermediarioOSchedaInAnagrafica) {
    // No intermediary: no letter, nothing said.
    Lettera(Reale);
    EXPECT_TRUE(Lettere.isEmpty());
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();

    // Neither the intermediary nor the taxpayer has a registry card: both said, both names empty,
    // the letter still made.
    ASSERT_NO_FATAL_FAILURE(Frontespizio(Reale, Intermediario));
    Lettera(Reale);
    ASSERT_EQ(Lettere.size(), 1);
    EXPECT_EQ(Lettere.front().Campi.value("3"), QString());
    EXPECT_EQ(Lettere.front().Campi.value("7"), QString());
    EXPECT_EQ(Lettere.front().Campi.value("4"), Intermediario);
    EXPECT_EQ(Lettere.front().Generate, 1);
    EXPECT_EQ(TestiDialoghi(),
              (QStringList{QStringLiteral("I dati dell'intermediario non sono presenti in Anagrafica centrale"),
                           QStringLiteral("I dati del dichiarante non sono presenti in Anagrafica centrale")}));
}

// Through the command: the produced-PDF list around the run, one letter per ticked return with an
// intermediary, the second return's letter named by its own key so that it does not overwrite the
// first's.
TEST_P(TestFirmaLettere, LettereDelleDichiarazioniSpuntate) {
    ASSERT_NO_FATAL_FAILURE(InserisciScheda(Reale, {{"cogn_rag_s", "ROSSI"}, {"nome", "MARIO"}}));
    ASSERT_NO_FATAL_FAILURE(InserisciScheda(Intermediario, {{"cogn_rag_s", "BIANCHI"}, {"nome", "LAURA"}}));
    for (const QString& k : {Reale, Secondo, Altro})
        ASSERT_NO_FATAL_FAILURE(Frontespizio(k, Intermediario));
    SpuntaEdElabora({Reale, Secondo});
    EseguiComandoMenuComune(9710);
    EXPECT_EQ(Raccolte, 0);
    QStringList Prefissi;
    for (const TLettera& l : Lettere) {
        Prefissi << l.Prefisso;
        EXPECT_EQ(l.Campi.value("8"), Reale);
        EXPECT_EQ(l.Generate, 1);
    }
    EXPECT_EQ(Prefissi, (QStringList{Reale, Secondo}));
}

// Both commands end saying what they did: how many returns were signed or letters made, the
// returns without an intermediary, the letters not made, or that nothing was chosen (the window
// run with nothing ticked, or closed).
TEST_P(TestFirmaLettere, OgniComandoFinisceDicendoCosaHaFatto) {
    ASSERT_NO_FATAL_FAILURE(InserisciScheda(Reale, {{"cogn_rag_s", "ROSSI"}, {"nome", "MARIO"}}));
    ASSERT_NO_FATAL_FAILURE(InserisciScheda(Intermediario, {{"cogn_rag_s", "BIANCHI"}, {"nome", "LAURA"}}));
    for (const QString& k : {Reale, Secondo})
        ASSERT_NO_FATAL_FAILURE(Frontespizio(k, Intermediario));
    ASSERT_NO_FATAL_FAILURE(Frontespizio(Altro, {}));
    // The page layer fails to write the second return's letter (and says so itself).
    ServiziProgramma().FastGeneraMostraPdf = [this](const QString& NomeFile, const QString&) {
        if (NomeFile.startsWith(Secondo))
            return false;
        if (!NomeFile.isEmpty())
            ++Lettere.back().Generate;
        return true;
    };
    const QString SenzaIntermediario =
        QStringLiteral(" senza intermediario che si è impegnato alla trasmissione: nessuna lettera.");
    const struct {
        qint32 Comando;
        std::optional<QStringList> Spuntate; // none: the window closed without running
        QString Titolo;
        QString Testo;
    } Casi[] = {
        {9709, QStringList{}, "Firma automatica", "Nessuna dichiarazione scelta: nessuna firma apposta."},
        {9709, std::nullopt, "Firma automatica", "Nessuna dichiarazione scelta: nessuna firma apposta."},
        {9709, QStringList{Reale}, "Firma automatica", "Firma apposta su 1 dichiarazione."},
        {9709, QStringList{Reale, Secondo, Altro}, "Firma automatica", "Firma apposta su 3 dichiarazioni."},
        {9710, QStringList{}, "Lettere d'impegno", "Nessuna dichiarazione scelta: nessuna lettera d'impegno prodotta."},
        {9710, std::nullopt, "Lettere d'impegno", "Nessuna dichiarazione scelta: nessuna lettera d'impegno prodotta."},
        {9710, QStringList{Reale}, "Lettere d'impegno", "Prodotta 1 lettera d'impegno."},
        {9710, QStringList{Reale, Altro}, "Lettere d'impegno",
         "Prodotta 1 lettera d'impegno.\r\n1 dichiarazione" + SenzaIntermediario},
        {9710, QStringList{Reale, Secondo, Altro}, "Lettere d'impegno",
         "Prodotta 1 lettera d'impegno.\r\n1 dichiarazione" + SenzaIntermediario +
             "\r\n1 lettera non prodotta: vedere i messaggi precedenti."},
    };
    for (const auto& c : Casi) {
        SCOPED_TRACE(QString(QString::number(c.Comando) + u' ' + c.Spuntate.value_or(QStringList{"(chiusa)"}).join(u','))
                         .toStdString());
        RisponditoreTest().Azzera();
        if (c.Comando == 9709)
            RisponditoreTest().AccodaRisultato(RispostaSi);
        if (c.Spuntate)
            SpuntaEdElabora(*c.Spuntate);
        else
            RisponditoreTest().AccodaFinestra([](QDialog&) { return int(QDialog::Rejected); });
        EseguiComandoMenuComune(c.Comando);
        ASSERT_FALSE(RisponditoreTest().Dialoghi().empty());
        EXPECT_EQ(RisponditoreTest().Dialoghi().back().Titolo, c.Titolo);
        EXPECT_EQ(RisponditoreTest().Dialoghi().back().Testo, c.Testo) << MessaggiMostrati();
    }
}

// The closing words count the letters made without the intermediary's name (no registry card) and
// a ticked return deleted before its letter, which has none.
TEST_P(TestFirmaLettere, LettereSenzaNomeEDichiarazioniCancellate) {
    ASSERT_NO_FATAL_FAILURE(InserisciScheda(Reale, {{"cogn_rag_s", "ROSSI"}, {"nome", "MARIO"}}));
    for (const QString& k : {Reale, Secondo, Altro})
        ASSERT_NO_FATAL_FAILURE(Frontespizio(k, Intermediario));
    const QString SenzaNome = QStringLiteral(" senza il nome dell'intermediario: inserirlo in Anagrafica centrale.");
    const struct {
        QStringList Spuntate;
        QString Cancellata;
        QString Testo;
    } Casi[] = {
        {{Reale}, {}, "Prodotta 1 lettera d'impegno, 1" + SenzaNome},
        {{Reale, Altro}, Altro,
         "Prodotta 1 lettera d'impegno, 1" + SenzaNome + "\r\n1 dichiarazione non più in archivio: nessuna lettera."},
        {{Reale, Secondo}, {}, "Prodotte 2 lettere d'impegno, 2" + SenzaNome},
    };
    for (const auto& c : Casi) {
        SCOPED_TRACE(c.Spuntate.join(u',').toStdString());
        RisponditoreTest().Azzera();
        Lettere.clear();
        SpuntaEdElabora(c.Spuntate, [&c] {
            if (!c.Cancellata.isEmpty()) {
                EXPECT_EQ(EliminaDichiarazione(c.Cancellata, TabelleDichiarazione()), std::nullopt);
            }
        });
        EseguiComandoMenuComune(9710);
        EXPECT_EQ(Lettere.size(), c.Spuntate.size() - (c.Cancellata.isEmpty() ? 0 : 1));
        ASSERT_FALSE(RisponditoreTest().Dialoghi().empty());
        const auto& Fine = RisponditoreTest().Dialoghi().back();
        EXPECT_EQ(Fine.Titolo, QStringLiteral("Lettere d'impegno"));
        EXPECT_EQ(Fine.Testo, c.Testo) << MessaggiMostrati();
    }
}

// The letter's shipped base page: one page holding the nine fields the letter writes, each with
// room for its value.
TEST(PaginaLetteraImpegno, UnaPaginaConINoveCampi) {
    QTemporaryDir Cartella;
    ASSERT_TRUE(Cartella.isValid());
    const QString Ini = Cartella.filePath(QStringLiteral("2025-letteraimpegno-red.ini"));
    QString Errore;
    ASSERT_TRUE(GeneraPaginaBase(PercorsoSorgenti("/model/pdf/2025-letteraimpegno-red.layout"),
                                 Cartella.filePath(QStringLiteral("2025-letteraimpegno-red.pdf")), Ini, Errore))
        << Errore.toStdString();
    const TIniFile Coordinate(Ini);
    const QStringList Pagine = Coordinate.ReadSections();
    ASSERT_EQ(Pagine.size(), 1);
    EXPECT_EQ(Coordinate.ReadSection(Pagine[0]),
              (QStringList{"1", "2", "3", "4", "5", "6", "7", "8", "9"}));
    for (const QString& Campo : Coordinate.ReadSection(Pagine[0])) {
        const QStringList m = Coordinate.ReadString(Pagine[0], Campo).split(u';');
        EXPECT_GE(m.value(2).toDouble(), 16) << Campo.toStdString();
        EXPECT_GE(m.value(3).toDouble(), 10) << Campo.toStdString();
    }
}

} // namespace
