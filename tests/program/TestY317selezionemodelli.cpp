// The model print: the selection window and its choice string, the pages of a return in their
// order from the records a stand-in writer leaves (the summary first, one page per module, pages
// that count nothing dropped), the print of the current return and of a batch, and the layouts
// and pages the model ships; on both engines.

#include "database/definizioni/LibResUtils.h"
#include "database/sessione/LibDBValori.h"
#include "documents/LibPrnPDFForm.h"
#include "documents/ServiziDocumenti.h"
#include "framework/LibEccezioni.h"
#include "platform/Ambiente.h"
#include "platform/IniFile.h"
#include "program/Y317Servizi.h"
#include "shell/LibStatoQuadri.h"
#include "program/y317selezionemodelli.h"
#include "taxpayers/LibBatchForm.h"
#include "telematic/ServiziTelematico.h"
#include "tests/support/AnagraficaTest.h"
#include "tests/support/PdfTest.h"
#include "tests/support/PercorsiBuild.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace {

const QString TitolareSelezione = QStringLiteral("RSSMRA45C12F205C");
const QString EstesoSelezione = QStringLiteral("RSSMRA45C12F205C_2");
const QString Terzo = QStringLiteral("BNCLGU70A01F205X");

// Where the build put the model's shipped files.
QString CartellaModelloBuild() {
    return QFileInfo(EseguibileProgramma()).path() + QStringLiteral("/model/");
}

// Record B as the writer leaves it: the tax code at 2, the surname at 107, the name at 131.
QByteArray RecordB(const QString& CodFisc, const char* Cognome) {
    QByteArray b(1900, ' ');
    b.replace(1, CodFisc.left(16).size(), CodFisc.left(16).toLatin1());
    b.replace(106, int(qstrlen(Cognome)), Cognome);
    return b;
}

// Layouts of the test: RB's and RN's pages count their items.
const QByteArray LayoutVoce(const char* Codice) {
    return QByteArray("[CF]\r\nTipo Record=2\r\nTipo Campo=1\r\nNome Campo PDF=CF\r\nTest=S\r\n[") + Codice +
           "]\r\nTipo Record=0\r\nPos Tipo=C\r\nTipo Campo=1\r\nNome Campo PDF=NMOD\r\n";
}

class TestY317selezionemodelli : public TAnagraficaTest {
protected:
    void Prepara() override {
        ASSERT_NO_FATAL_FAILURE(TAnagraficaTest::Prepara());
        ASSERT_NO_FATAL_FAILURE(
            CaricaIndiceConFixture(QStringLiteral("program/"), QStringLiteral("RIEPILOGO-TEST.INF")));
        ASSERT_NO_FATAL_FAILURE(RendiCorrente(EstesoSelezione));
        PrgConf.CurrDich.CodFiscReale = TitolareSelezione;
        PrgConf.Dirs.Documenti = Cartella.Percorso(QStringLiteral("documenti/"));
        QDir().mkpath(PrgConf.Dirs.Documenti);
        PrgConf.Copyright.Azienda = QStringLiteral("Produttore Srl");
        ASSERT_NO_FATAL_FAILURE(InserisciFrontespizio(TitolareSelezione, {}));
        ASSERT_NO_FATAL_FAILURE(InserisciScheda(TitolareSelezione, {{"cogn_rag_s", "ROSSI"}, {"nome", "MARIO"}}));
        ASSERT_NO_FATAL_FAILURE(CaricaTabellaSpedita(QStringLiteral("tbgen_f24_2025_rtupf")));
        RisponditoreTest().Azzera();

        // The shipped pages and layouts, as the file tables would hand them over; RB and RN read
        // one item of the test's records.
        const QDir Modello(CartellaModelloBuild());
        for (const QString& f : Modello.entryList({QStringLiteral("*.pdf"), QStringLiteral("*.ini"), QStringLiteral("*.DPD")},
                                                  QDir::Files))
            ASSERT_TRUE(QFile::copy(Modello.filePath(f), PrgConf.Dirs.Temp + f)) << f.toStdString();
        ASSERT_NO_FATAL_FAILURE(Memorizza(QStringLiteral("ZOV-2025-rb.DPD"), QString::fromLatin1(LayoutVoce("RB001001"))));
        ASSERT_NO_FATAL_FAILURE(Memorizza(QStringLiteral("ZOV-2025-RN.DPD"), QString::fromLatin1(LayoutVoce("RN001001"))));

        RegistraServiziDocumenti();
        RegistraServiziTelematico();
        TServiziProgramma& s = ServiziProgramma();
        s.CreaTelematicoStampa = [this](const QString& Codici) {
            Scrittore << QStringLiteral("crea ") + Codici;
            return ScrittoreDisponibile;
        };
        s.GeneraTelematicoupf = [this](const QString& Key, bool, bool) {
            Scrittore << Key;
            if (Key == Guasto)
                throw Exception(QStringLiteral("scrittore guasto"));
            const auto r = Record.find(Key);
            ScriviFileTest(PrgConf.Dirs.Temp + Key + QStringLiteral(".B"),
                           r == Record.end() ? RecordB(Key, "ROSSI") : r->second.first);
            ScriviFileTest(PrgConf.Dirs.Temp + Key + QStringLiteral(".C"), r == Record.end() ? QByteArray() : r->second.second);
            return true;
        };
        s.DeallocaTelematicoStampa = [this] {
            Scrittore << QStringLiteral("dealloca");
            return true;
        };
        const auto Pagina = s.GeneraPdfDaTelematico;
        s.GeneraPdfDaTelematico = [this, Pagina](const QString& CodFisc, const QString& Layout, const QString& Base,
                                                const QString& Uscita, const QString& Produttore, int Modulo) {
            Pagine << QStringLiteral("%1|%2|%3").arg(Layout, Base).arg(Modulo);
            Produttori << Produttore;
            return Pagina(CodFisc, Layout, Base, Uscita, Produttore, Modulo);
        };
        const auto Inizio = s.InitPdfTotale;
        s.InitPdfTotale = [this, Inizio] {
            ++Raccolte;
            return Inizio();
        };
        OpenPrnPDF() = [this](const QString& Lista) { ListeAperte << Lista; };
        Record[EstesoSelezione] = {RecordB(TitolareSelezione, "ROSSI"),
                          "1|RB001001uno|\r\n2|RB001001due|\r\n3|RB001001tre|\r\n1|RN001001x|\r\n"};
    }
    void Riordina() override {
        OpenPrnPDF() = nullptr;
        FissaAdesso(std::nullopt);
        PrgConf.Definitiva.Valore = false;
        ModelliSelezionati.clear();
        DonePdfTotale(false);
        RipristinaServiziProgramma();
        TAnagraficaTest::Riordina();
    }

    // The document of the current return for the choice, out of a batch; its fields' copies and
    // pages ("CF__3@3").
    QStringList StampaCorrente(const QString& Scelta) {
        ModelliSelezionati = Scelta;
        Pagine.clear();
        InitPdfTotale();
        EXPECT_EQ(GeneraStampaZOV2025(EstesoSelezione, false, false), 0);
        DonePdfTotale(false);
        return Copie(PrgConf.Dirs.Temp + QStringLiteral("RSSMRA45C12F205C_2-ZOV-2025.PDF"));
    }
    // The first field of each page, with its page: what was printed where.
    static QStringList Copie(const QString& Pdf) {
        QStringList c;
        int Pagina = 0;
        for (const TCampoPdf& f : CampiPdf(Pdf))
            if (f.Pagina != Pagina) {
                Pagina = f.Pagina;
                c << QStringLiteral("%1@%2").arg(f.Nome).arg(f.Pagina);
            }
        return c;
    }
    // Opens the window and lets Azione work it; its closing code. From the menu, the batch window
    // that follows is run (Elabora) or closed.
    int ApriFinestra(bool DaMenu, const std::function<void(TFormSelezioneModelli&)>& Azione, bool Elabora = true) {
        int Esito = -1;
        RisponditoreTest().AccodaFinestra([&](QDialog& d) {
            auto& f = dynamic_cast<TFormSelezioneModelli&>(d);
            EXPECT_EQ(&f, FormSelezioneModelli);
            EXPECT_EQ(f.E_stata_richiamata_da_menu, DaMenu);
            Azione(f);
            Esito = f.result();
            return Esito;
        });
        if (DaMenu)
            Lotto(Elabora);
        EXPECT_TRUE(ApriSelezioneModelli(DaMenu));
        EXPECT_EQ(FormSelezioneModelli, nullptr);
        return Esito;
    }
    // The batch window on its next opening: every row ticked and run, or closed.
    void Lotto(bool Elabora) {
        RisponditoreTest().AccodaFinestra([Elabora](QDialog& d) {
            auto& f = dynamic_cast<TBatchForm&>(d);
            QCoreApplication::processEvents();
            EXPECT_TRUE(f.CheckBoxMain->isChecked()) << "archived from the start";
            if (!Elabora)
                return int(QDialog::Rejected);
            f.ButtonSelezionaTutti->click();
            f.BtnElabora->click();
            return f.result();
        });
    }

    QStringList Scrittore, Pagine, Produttori, ListeAperte;
    std::map<QString, std::pair<QByteArray, QByteArray>> Record;
    QString Guasto;
    bool ScrittoreDisponibile = true;
    int Raccolte = 0;
};

ZOV_SU_ENTRAMBI_I_MOTORI(TestY317selezionemodelli);

// The choice the window builds, and what its buttons do to its boxes.
TEST_P(TestY317selezionemodelli, SceltaDeiModelli) {
    ScrittoreDisponibile = false;
    const QString Tutti = QStringLiteral(
        "FR#SC2#RA#RB#RP#RN#RV#RC#RX#RL#CE#RE#RH#RS#TR#RU#RM#RT#RR#RQ#RF#RG#RD#LM#RW#DI#NR#AC#CP#IV#**#");
    const struct {
        const char* Nome;
        std::function<void(TFormSelezioneModelli&)> Azione;
        QString Scelta;
    } Casi[] = {
        {"come si apre", [](TFormSelezioneModelli&) {}, Tutti},
        {"scelte con la X",
         [](TFormSelezioneModelli& f) { f.CheckBoxXSuScelte->setChecked(true); },
         QString(Tutti).replace(QStringLiteral("SC2#"), QStringLiteral("SC#"))},
        {"seleziona tutti",
         [](TFormSelezioneModelli& f) {
             f.Button2->click();
             f.Button1->click();
         },
         QString(Tutti).replace(QStringLiteral("LM#"), QStringLiteral("LM#FC#"))},
        {"solo il riepilogo e RB",
         [](TFormSelezioneModelli& f) {
             f.Button2->click();
             f.CheckBoxRB->setChecked(true);
             f.cxCheckBoxRiepilogo->setChecked(true);
         },
         QStringLiteral("RB#**#")},
    };
    for (const auto& c : Casi) {
        SCOPED_TRACE(c.Nome);
        Scrittore.clear();
        EXPECT_EQ(ApriFinestra(false, [&](TFormSelezioneModelli& f) {
                      c.Azione(f);
                      f.Button3->click();
                  }),
                  int(QDialog::Accepted));
        EXPECT_EQ(ModelliSelezionati, c.Scelta);
        EXPECT_EQ(Scrittore, QStringList{QStringLiteral("crea ") + c.Scelta}) << "the writer gets the choice";
    }
    EXPECT_EQ(Raccolte, 4);

    // Nothing chosen: no writer, no collection of documents; the window closes.
    Scrittore.clear();
    EXPECT_EQ(ApriFinestra(false, [](TFormSelezioneModelli& f) {
                  f.Button2->click();
                  EXPECT_FALSE(f.CheckBoxXSuScelte->isChecked());
                  f.Button3->click();
              }),
              int(QDialog::Accepted));
    EXPECT_EQ(ModelliSelezionati, QString());
    EXPECT_TRUE(Scrittore.isEmpty());
    EXPECT_EQ(Raccolte, 4);

    // "Stampa X su Scelte" goes with "Scelte".
    ApriFinestra(false, [](TFormSelezioneModelli& f) {
        EXPECT_FALSE(f.CheckBoxFC->isChecked());
        EXPECT_FALSE(f.CheckBoxXSuScelte->isChecked());
        EXPECT_TRUE(f.CheckBoxXSuScelte->isEnabled());
        f.CheckBoxXSuScelte->setChecked(true);
        f.CheckBoxScelte->setChecked(false);
        EXPECT_FALSE(f.CheckBoxXSuScelte->isChecked());
        EXPECT_FALSE(f.CheckBoxXSuScelte->isEnabled());
        f.CheckBoxScelte->setChecked(true);
        EXPECT_TRUE(f.CheckBoxXSuScelte->isEnabled());
        EXPECT_FALSE(f.CheckBoxXSuScelte->isChecked());
        f.Button4->click();
    });
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << TestiDialoghi().join(u'\n').toStdString();
}

// Without the writer the print says it is not available.
TEST_P(TestY317selezionemodelli, SenzaScrittore) {
    ServiziProgramma().CreaTelematicoStampa = TServizioAssente{QStringLiteral("Stampa modelli")};
    ApriFinestra(false, [](TFormSelezioneModelli& f) { f.Button3->click(); });
    ASSERT_EQ(TestiDialoghi().size(), 1);
    EXPECT_TRUE(TestiDialoghi()[0].contains(QStringLiteral("non disponibile"))) << TestiDialoghi()[0].toStdString();
    EXPECT_TRUE(Pagine.isEmpty());
}

// The pages of a return in the table's order, one per module where the section has several; the
// summary is page 1.
TEST_P(TestY317selezionemodelli, PagineDellaDichiarazione) {
    EXPECT_EQ(StampaCorrente(QStringLiteral("RN#FR#RB#**#")),
              (QStringList{QStringLiteral("1__1@1"), QStringLiteral("CF__2@2"), QStringLiteral("CF__3@3"),
                           QStringLiteral("CF__4@4"), QStringLiteral("CF__5@5"), QStringLiteral("CF__6@6")}));
    // RB's second sheet, as the model stores it, shows nothing of the test's records: it follows
    // each module's first and is dropped.
    EXPECT_EQ(Pagine, (QStringList{QStringLiteral("ZOV-2025-copertina|ZOV-2025-copertina|1"),
                                   QStringLiteral("ZOV-2025-rb|zov-2025-rb|1"), QStringLiteral("ZOV-2025-rb-2|zov-2025-rb-2|1"),
                                   QStringLiteral("ZOV-2025-rb|zov-2025-rb|2"), QStringLiteral("ZOV-2025-rb-2|zov-2025-rb-2|2"),
                                   QStringLiteral("ZOV-2025-rb|zov-2025-rb|3"), QStringLiteral("ZOV-2025-rb-2|zov-2025-rb-2|3"),
                                   QStringLiteral("ZOV-2025-RN|ZOV-2025-RN|1")}));
    EXPECT_EQ(Produttori.value(0),
              QStringLiteral("Produttore Srl - Conforme al provvedimento del 17/03/2025 e successive modificazioni"));
    EXPECT_EQ(Scrittore, QStringList{EstesoSelezione}) << "the return's own key";
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << TestiDialoghi().join(u'\n').toStdString();
    const QList<TParolaPdf> Parole = ParolePdf(PrgConf.Dirs.Temp + QStringLiteral("RSSMRA45C12F205C_2-ZOV-2025.PDF"));
    if (!Parole.isEmpty()) {
        EXPECT_EQ(ParoleUguali(Parole, 2, QStringLiteral("ROSSI")).size(), 1) << "the cover from record B";
        EXPECT_EQ(ParoleUguali(Parole, 4, QStringLiteral("due")).size(), 1) << "module 2";
        EXPECT_EQ(ParoleUguali(Parole, 5, QStringLiteral("tre")).size(), 1);
    }

    // A second sheet that shows an item prints where its module has one.
    ASSERT_NO_FATAL_FAILURE(Memorizza(QStringLiteral("ZOV-2025-rb-2.DPD"), QString::fromLatin1(LayoutVoce("RB002001"))));
    Record[EstesoSelezione].second += "2|RB002001bis|\r\n";
    EXPECT_EQ(StampaCorrente(QStringLiteral("RB#")),
              (QStringList{QStringLiteral("CF__1@1"), QStringLiteral("CF__2@2"), QStringLiteral("CF__3@3"),
                           QStringLiteral("CF__4@4")}));
    EXPECT_EQ(Pagine, (QStringList{QStringLiteral("ZOV-2025-rb|zov-2025-rb|1"), QStringLiteral("ZOV-2025-rb-2|zov-2025-rb-2|1"),
                                   QStringLiteral("ZOV-2025-rb|zov-2025-rb|2"), QStringLiteral("ZOV-2025-rb-2|zov-2025-rb-2|2"),
                                   QStringLiteral("ZOV-2025-rb|zov-2025-rb|3"), QStringLiteral("ZOV-2025-rb-2|zov-2025-rb-2|3")}));

    // A sheet left in the work folder that the stored model does not have is no sheet of its page.
    ScriviFileTest(PrgConf.Dirs.Temp + QStringLiteral("ZOV-2025-RN-2.DPD"), LayoutVoce("RN001001"));
    StampaCorrente(QStringLiteral("RN#"));
    EXPECT_EQ(Pagine, QStringList{QStringLiteral("ZOV-2025-RN|ZOV-2025-RN|1")});

    // A module without RB items gives no page, and its number goes to the next one.
    Record[EstesoSelezione].second = "1|RB001001uno|\r\n3|RB001001tre|\r\n1|RN001001x|\r\n";
    EXPECT_EQ(StampaCorrente(QStringLiteral("RN#FR#RB#**#")),
              (QStringList{QStringLiteral("1__1@1"), QStringLiteral("CF__2@2"), QStringLiteral("CF__3@3"),
                           QStringLiteral("CF__4@4"), QStringLiteral("CF__5@5")}));
    // No modules: no RB page; RN counts nothing and is left out too.
    Record[EstesoSelezione].second.clear();
    EXPECT_EQ(StampaCorrente(QStringLiteral("RN#FR#RB#")), (QStringList{QStringLiteral("CF__1@1")}));
    EXPECT_EQ(Pagine, (QStringList{QStringLiteral("ZOV-2025-copertina|ZOV-2025-copertina|1"),
                                   QStringLiteral("ZOV-2025-RN|ZOV-2025-RN|1")}));

    // The choices with or without the X: two layouts on one page.
    StampaCorrente(QStringLiteral("SC#"));
    EXPECT_EQ(Pagine, QStringList{QStringLiteral("ZOV-2025-scelte|ZOV-2025-scelte|1")});
    StampaCorrente(QStringLiteral("SC2#IV#"));
    EXPECT_EQ(Pagine, (QStringList{QStringLiteral("ZOV-2025-scelte2|ZOV-2025-scelte|1"),
                                   QStringLiteral("IVA-2025-U-vo|IVA-2025-vo|1"),
                                   QStringLiteral("IVA-2025-U-vo-2|IVA-2025-vo-2|1")}));
    EXPECT_TRUE(Produttori.last().endsWith(QStringLiteral(" - Conforme al provvedimento del 15/01/2025")));
}

// A page whose base is missing is named in a message; the other pages are printed.
TEST_P(TestY317selezionemodelli, PaginaMancante) {
    ASSERT_TRUE(QFile::remove(PrgConf.Dirs.Temp + QStringLiteral("ZOV-2025-copertina.pdf")));
    EXPECT_EQ(StampaCorrente(QStringLiteral("FR#RN#RB#**#")),
              (QStringList{QStringLiteral("1__1@1"), QStringLiteral("CF__2@2"), QStringLiteral("CF__3@3"),
                           QStringLiteral("CF__4@4"), QStringLiteral("CF__5@5")}));
    ASSERT_EQ(TestiDialoghi().size(), 1);
    EXPECT_TRUE(TestiDialoghi()[0].contains(QStringLiteral("File non trovato... ZOV-2025-copertina.PDF")))
        << TestiDialoghi()[0].toStdString();
}

// Command 998: the current return's document in the documents folder, opened, in the collection's
// list but with no list window; a definitive print of a verified return stamps its own row.
// Without a viewer the message says where the document is.
TEST_P(TestY317selezionemodelli, StampaDellaDichiarazioneCorrente) {
    PrgConf.Definitiva.Valore = true;
    FissaAdesso(QDateTime(QDate(2025, 5, 15), QTime(10, 0)));
    // Verified as the taxpayer panel's box marks it.
    ASSERT_TRUE(SetDichiarazioneVerificata(EstesoSelezione, true, true));
    auto Aperture = std::make_unique<TAperture>();
    ApriFinestra(false, [](TFormSelezioneModelli& f) {
        f.Button2->click();
        f.CheckBoxFrd->setChecked(true);
        f.cxCheckBoxRiepilogo->setChecked(true);
        f.Button3->click();
    });
    const QString Uscita = PrgConf.Dirs.Documenti + QStringLiteral("RSSMRA45C12F205C_2-ZOV-2025.PDF");
    EXPECT_EQ(Aperture->Percorsi, QStringList{Uscita});
    EXPECT_EQ(Copie(Uscita), (QStringList{QStringLiteral("1__1@1"), QStringLiteral("CF__2@2")}));
    EXPECT_FALSE(QFileInfo::exists(PrgConf.Dirs.Temp + QStringLiteral("RSSMRA45C12F205C_2-ZOV-2025.PDF")));
    EXPECT_TRUE(ListeAperte.isEmpty());
    const QStringList Elenchi = QDir(PrgConf.Dirs.Temp).entryList({QStringLiteral("2*.txt")}, QDir::Files);
    ASSERT_EQ(Elenchi.size(), 1);
    EXPECT_TRUE(QString::fromLatin1(LeggiFileTest(PrgConf.Dirs.Temp + Elenchi[0])).contains(Uscita))
        << "the produced-PDF list names the document";
    EXPECT_EQ(Scrittore, (QStringList{QStringLiteral("crea FR#**#"), EstesoSelezione, QStringLiteral("dealloca")}));
    EXPECT_EQ(SQLGetValoreCampo(TabellaFrontespizio, QStringLiteral("key1"), EstesoSelezione, QStringLiteral("key98"), {}).toString(),
              QStringLiteral("15/05/2025"));
    EXPECT_EQ(SQLGetValoreCampo(TabellaFrontespizio, QStringLiteral("key1"), TitolareSelezione, QStringLiteral("key98"), {}).toString(),
              QString());
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << TestiDialoghi().join(u'\n').toStdString();

    {
        SCOPED_TRACE("no viewer");
        Aperture.reset();
        ApriFinestra(false, [](TFormSelezioneModelli& f) {
            f.Button2->click();
            f.CheckBoxFrd->setChecked(true);
            f.Button3->click();
        });
        ASSERT_EQ(TestiDialoghi().size(), 1);
        EXPECT_TRUE(TestiDialoghi()[0].contains(QStringLiteral("RSSMRA45C12F205C_2-ZOV-2025.PDF"))) << TestiDialoghi()[0].toStdString();
        EXPECT_TRUE(TestiDialoghi()[0].contains(QDir::toNativeSeparators(QDir(PrgConf.Dirs.Documenti).absolutePath())))
            << TestiDialoghi()[0].toStdString();
        RisponditoreTest().Azzera();
    }

    // Without RX's table the summary is not printed; the rest is.
    ASSERT_TRUE(EseguiSQL(QStringLiteral("drop table ") + GetNomeTabellaDaIdRes(36)));
    EXPECT_EQ(StampaCorrente(QStringLiteral("FR#**#")), QStringList{QStringLiteral("CF__2@1")});
}

// Command 303: the chosen returns into the documents folder, one failure reported with its key
// and the batch going on, the list of what was produced.
TEST_P(TestY317selezionemodelli, StampaDiUnLotto) {
    ASSERT_NO_FATAL_FAILURE(InserisciFrontespizio(Terzo, {}));
    Guasto = TitolareSelezione;
    const auto Scegli = [](TFormSelezioneModelli& f) {
        f.Button2->click();
        f.CheckBoxFrd->setChecked(true);
        f.Button3->click();
    };
    TAperture Aperture;
    ApriFinestra(true, Scegli);
    EXPECT_EQ(Scrittore, (QStringList{QStringLiteral("crea FR#"), Terzo, TitolareSelezione, EstesoSelezione, QStringLiteral("dealloca")}));
    ASSERT_EQ(TestiDialoghi().size(), 1) << TestiDialoghi().join(u'\n').toStdString();
    EXPECT_TRUE(TestiDialoghi()[0].contains(QStringLiteral("GeneraStampaZOV2025")));
    EXPECT_TRUE(TestiDialoghi()[0].contains(TitolareSelezione));
    EXPECT_TRUE(QFileInfo::exists(PrgConf.Dirs.Documenti + Terzo + QStringLiteral("-ZOV-2025.PDF")));
    EXPECT_TRUE(QFileInfo::exists(PrgConf.Dirs.Documenti + EstesoSelezione + QStringLiteral("-ZOV-2025.PDF")));
    EXPECT_FALSE(QFileInfo::exists(PrgConf.Dirs.Documenti + TitolareSelezione + QStringLiteral("-ZOV-2025.PDF")));
    ASSERT_EQ(ListeAperte.size(), 1);
    EXPECT_EQ(QString::fromLatin1(LeggiFileTest(ListeAperte[0])).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts).size(), 2);
    EXPECT_TRUE(Aperture.Percorsi.isEmpty()) << "a batch opens no document";

    // Closed without running: no list.
    ListeAperte.clear();
    ApriFinestra(true, Scegli, false);
    EXPECT_TRUE(ListeAperte.isEmpty());
}

// Every layout and page of the table ships with all its sheets, and every field a layout names is
// on its page.
TEST_P(TestY317selezionemodelli, LayoutSpediti) {
    const QString Cartella = CartellaModelloBuild();
    ASSERT_EQ(PagineModello().size(), 32u);
    // The sheets the pages have, as the script that lays them out lists them.
    std::map<QString, int> Fogli;
    for (const QString& Riga : QString::fromLatin1(LeggiFileTest(PercorsoSorgenti("/model/pdf/fogli.txt"))).split(u'\n'))
        if (const QStringList c = Riga.split(u'\t'); c.size() == 3 && !Riga.startsWith(u'#'))
            Fogli[c[0]] = c[2].toInt();
    for (const TPaginaModello& p : PagineModello()) {
        const QString Layout = QLatin1String(p.Layout);
        const int Attesi = Fogli.count(Layout) ? Fogli[Layout] : 1;
        for (int f = 1; f <= Attesi + 1; ++f) {
            const QString Suffisso = f == 1 ? QString() : QStringLiteral("-%1").arg(f);
            SCOPED_TRACE(QString(Layout + Suffisso).toStdString());
            const QString Dpd = Cartella + Layout + Suffisso + QStringLiteral(".DPD");
            const QString Base = Cartella + QLatin1String(p.Base) + Suffisso;
            if (f > Attesi) {
                EXPECT_FALSE(QFileInfo::exists(Dpd)) << "no sheet beyond the last";
                continue;
            }
            ASSERT_TRUE(QFileInfo::exists(Dpd) && QFileInfo::exists(Base + QStringLiteral(".pdf")) &&
                        QFileInfo::exists(Base + QStringLiteral(".ini")));
            QStringList CampiPagina;
            for (const TCampoPdf& c : CampiPdf(Base + QStringLiteral(".pdf")))
                CampiPagina << c.Nome;
            const TIniFile Coordinate(Base + QStringLiteral(".ini"));
            ASSERT_EQ(Coordinate.Sezioni().size(), 1u);
            const TIniFile Sezioni(Dpd);
            ASSERT_FALSE(Sezioni.Sezioni().empty());
            for (const TIniFile::TSezione& s : Sezioni.Sezioni())
                for (const TIniFile::TVoce& v : s.Voci)
                    if (v.Chiave.startsWith(QStringLiteral("Nome Campo PDF"), Qt::CaseInsensitive) && !v.Valore.isEmpty()) {
                        EXPECT_TRUE(Coordinate.Sezioni()[0].Trova(v.Valore)) << v.Valore.toStdString();
                        EXPECT_TRUE(CampiPagina.contains(v.Valore)) << v.Valore.toStdString();
                    }
        }
    }
}

} // namespace
