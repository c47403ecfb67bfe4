// The register window: the model code's rows, corrections checked and saved to the rows they came
// from, the export, and the hand-over to the sending product when it is installed; on both
// engines.

#include "framework/LibUtilsFile.h"
#include "telematic/LibRegTelForm.h"
#include "telematic/LibRegistroTelematico.h"
#include "telematic/LibSendora.h"
#include "tests/support/MaschereLeggibili.h"
#include "tests/support/ProdottoInvioTest.h"
#include "tests/support/Tastiera.h"
#include "tests/telematic/TelematicoTest.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QTest>
#include <QTreeView>

namespace test_reg_tel_form {

constexpr int PulsanteAnnulla = 102;

class TestRegTelForm : public TTelematicoTest {
protected:
    void Prepara() override {
        ASSERT_NO_FATAL_FAILURE(TTelematicoTest::Prepara());
        Registra(QStringLiteral("ZOV"), QStringLiteral("1"), QStringLiteral("1012_0001_ZOV.tel"),
                 {{"intermed", Proprio}, {"dtcreazion", "10/12/2025"}, {"stcontroll", "DA CONTROLLARE"}});
        Registra(QStringLiteral("zov"), QStringLiteral("2"), QStringLiteral("1012_0002_zov.tel"));
        Registra(QStringLiteral("ZSP"), QStringLiteral("3"), QStringLiteral("altro.tel"));
        Registra(QStringLiteral("ZOV"), {}, QStringLiteral("senza-numero.tel"));
        RisponditoreTest().Azzera();
    }
    // The window as RegistroTelematico shows it, loaded as on screen, handed to Prova.
    void Finestra(const std::function<void(TRegTelForm&)>& Prova) {
        bool vista = false;
        RisponditoreTest().AccodaFinestra([&](QDialog& d) {
            auto& f = dynamic_cast<TRegTelForm&>(d);
            f.show();
            QApplication::processEvents();
            vista = true;
            Prova(f);
            return 0;
        });
        EXPECT_TRUE(RegistroTelematico());
        EXPECT_TRUE(vista);
    }
    // A click on the cell of the window's list at Riga, Colonna.
    static void Clicca(TRegTelForm& f, int Riga, int Colonna) {
        QTreeView& v = *f.TreeListReg;
        QTest::mouseClick(v.viewport(), Qt::LeftButton, {}, v.visualRect(f.Modello()->index(Riga, Colonna)).center());
    }
    static QStringList Colonna(const TModelloRegistroTelematico& m, int c) {
        QStringList l;
        for (int r = 0; r < m.rowCount(); ++r)
            l << m.data(m.index(r, c)).toString();
        return l;
    }
};

ZOV_SU_ENTRAMBI_I_MOTORI(TestRegTelForm);

TEST_P(TestRegTelForm, CorrezioniSalvateNelleRigheDiOrigine) {
    TModelloRegistroTelematico m;
    ASSERT_TRUE(m.Carica());
    // The model code's rows in other letters too; the keys shown, not editable.
    EXPECT_EQ(Colonna(m, crNomeFile), (QStringList{QStringLiteral("senza-numero.tel"), QStringLiteral("1012_0001_ZOV.tel"),
                                                   QStringLiteral("1012_0002_zov.tel")}));
    EXPECT_EQ(Colonna(m, crKey2), (QStringList{QString(), QStringLiteral("1"), QStringLiteral("2")}));
    EXPECT_EQ(m.headerData(crDataInvio, Qt::Horizontal).toString(), QStringLiteral("Data invio"));
    // The keys by the register definition's descriptions, never by their raw names.
    EXPECT_EQ(m.headerData(crKey1, Qt::Horizontal).toString(), QStringLiteral("Modello"));
    EXPECT_EQ(m.headerData(crKey2, Qt::Horizontal).toString(), QStringLiteral("Progressivo"));
    EXPECT_FALSE(m.flags(m.index(1, crKey1)) & Qt::ItemIsEditable);
    EXPECT_FALSE(m.setData(m.index(1, crKey2), QStringLiteral("5")));

    // The sending and receipt dates: not before 01/01/2025, empty accepted.
    const struct {
        const char* Testo;
        bool Ammessa;
    } Date[] = {{"31/12/2024", false}, {"", true}, {"01/01/2025", true}, {"31/02/2025", false}, {"domani", false}};
    for (const auto& d : Date) {
        SCOPED_TRACE(d.Testo);
        EXPECT_EQ(m.setData(m.index(1, crDataInvio), QString::fromLatin1(d.Testo)), d.Ammessa);
        EXPECT_EQ(m.setData(m.index(1, crDataRicevuta), QString::fromLatin1(d.Testo)), d.Ammessa);
    }

    // Every editable column of the row, and the row without a number, saved where they came from.
    const QStringList valori{QStringLiteral("nuovo.tel"),   QStringLiteral("BNCLGU70A01F205X"),
                             QStringLiteral("11/12/2025"),  QStringLiteral("CONTROLLATO"),
                             QStringLiteral("12/12/2025"),  QStringLiteral("13/12/2025"),
                             QStringLiteral("P123"),        QStringLiteral("FILE ACCOLTO")};
    const int colonne[] = {crNomeFile,  crIntermediario, crDataCreazione, crStatoControllo,
                           crDataInvio, crDataRicevuta,  crProtocollo,    crEsito};
    for (int i = 0; i < 8; ++i)
        ASSERT_TRUE(m.setData(m.index(1, colonne[i]), valori[i]));
    ASSERT_TRUE(m.setData(m.index(0, crProtocollo), QStringLiteral("P0")));
    // The two rows changed are written, and counted; the third, left as it was, is not.
    EXPECT_EQ(m.Salva(), 2);
    const QString tutte = QStringLiteral("key1, key2, nomefile, intermed, dtcreazion, stcontroll, dtinvio, dtricevuta, "
                                         "protocollo, stato");
    EXPECT_TRUE(Registro(tutte).contains(QStringLiteral("ZOV|1|") + valori.join(u'|')));
    EXPECT_EQ(RigheQuery(QStringLiteral("select protocollo from ") + TabellaRegistro +
                         QStringLiteral(" where nomefile = \"senza-numero.tel\"")),
              QStringList{QStringLiteral("P0")});
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();

    // Saved again, after another workstation changed one of the rows: that row is named, the
    // others are saved.
    ASSERT_TRUE(EseguiSQL(QStringLiteral("update ") + TabellaRegistro +
                          QStringLiteral(" set stato = \"FILE RESPINTO\" where key2 = 2")));
    ASSERT_TRUE(m.setData(m.index(1, crProtocollo), QStringLiteral("P456")));
    ASSERT_TRUE(m.setData(m.index(2, crProtocollo), QStringLiteral("PERSO")));
    EXPECT_EQ(m.Salva(), 1);
    EXPECT_EQ(TestiDialoghi(), QStringList{QStringLiteral("Record non trovato:\r\nTabella: ") + TabellaRegistro +
                                           QStringLiteral("\r\nNome file telematico: 1012_0002_zov.tel")});
    EXPECT_EQ(RigheQuery(QStringLiteral("select key2, protocollo, stato from ") + TabellaRegistro +
                         QStringLiteral(" where key2 in (1, 2) order by key2")),
              (QStringList{QStringLiteral("1|P456|FILE ACCOLTO"), QStringLiteral("2||FILE RESPINTO")}));
}

TEST_P(TestRegTelForm, FinestraSenzaProdottoDInvio) {
    const QString xlsx = Cartella.Percorso(QStringLiteral("registro.xlsx"));
    Finestra([&](TRegTelForm& f) {
        EXPECT_EQ(f.Modello()->rowCount(), 3);
        EXPECT_EQ(f.PannelloTesto->text(), QStringLiteral("Totale: 3"));
        // File names and dates are read whole.
        EXPECT_EQ(ColonneTagliate(*f.TreeListReg), QStringList());
        EXPECT_TRUE(f.TreeListReg->isColumnHidden(crSelezione));
        EXPECT_TRUE(f.ButtonSendora->isHidden());
        EXPECT_TRUE(f.BarSelezione->isHidden());
        EXPECT_EQ(f.Modello()->StatiControllo().size(), 3);
        RisponditoreTest().AccodaFile(xlsx);
        RisponditoreTest().AccodaRisultato(RispostaNo); // "Vuoi aprire il file"
        f.EsportaLista();
    });
    EXPECT_TRUE(QFile::exists(xlsx)) << MessaggiMostrati();
    EXPECT_TRUE(LeggiFileTest(xlsx).startsWith("PK"));

    // A model code without rows: nothing to export or save.
    PrgConf.AppInfo.Sigla = QStringLiteral("ZIV");
    RisponditoreTest().Azzera();
    Finestra([](TRegTelForm& f) {
        EXPECT_EQ(f.Modello()->rowCount(), 0);
        f.EsportaLista();
        f.Salva();
    });
    EXPECT_EQ(TestiDialoghi(), (QStringList{QStringLiteral("Nessun dato da esportare"), QStringLiteral("Nessun dato da salvare")}));
}

// The list typed with the keys as the other typed lists are: Tab and Enter go across the row and
// on to the next one, past the keys; a value refused as its cell is left names row, column, value
// and the real reason, and typing goes on in that cell; a date typed whole is shown whole; closing
// asks before unsaved corrections are dropped ("Annulla" stays, "No" drops them, "Sì" saves).
TEST_P(TestRegTelForm, DigitazioneDaTastiera) {
    const QString Riga2 = QStringLiteral("Riga 2 (1012_0001_ZOV.tel), colonna \"Data invio\": ");
    Finestra([&](TRegTelForm& f) {
        QTreeView& v = *f.TreeListReg;
        TModelloRegistroTelematico& m = *f.Modello();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
        Clicca(f, 1, crNomeFile);
        ASSERT_EQ(v.currentIndex(), m.index(1, crNomeFile));
        QStringList Percorso;
        for (const Qt::Key Tasto : {Qt::Key_Tab, Qt::Key_Return, Qt::Key_Tab, Qt::Key_Enter, Qt::Key_Tab,
                                    Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Tab}) {
            PremiNelFocus(Tasto);
            Percorso << QStringLiteral("%1:%2").arg(v.currentIndex().row()).arg(v.currentIndex().column());
        }
        EXPECT_EQ(Percorso, (QStringList{"1:2", "1:3", "1:4", "1:5", "1:6", "1:9", "1:10", "2:1"}));

        Clicca(f, 1, crDataInvio);
        const struct {
            const char* Testo;
            QString Motivo;
        } Rifiutate[] = {{"ABC", QStringLiteral("non è una data (gg/mm/aaaa).")},
                         {"31/12/2024", QStringLiteral("è anteriore al 01/01/2025, la prima data ammessa.")}};
        for (const auto& r : Rifiutate) {
            SCOPED_TRACE(r.Testo);
            RisponditoreTest().Azzera();
            // A refused text stays selected: what is typed next replaces it.
            DigitaNelFocus(QString::fromLatin1(r.Testo));
            PremiNelFocus(Qt::Key_Tab);
            EXPECT_EQ(TestiDialoghi(),
                      QStringList{Riga2 + u'"' + QLatin1String(r.Testo) + QStringLiteral("\" ") + r.Motivo});
            EXPECT_EQ(v.currentIndex(), m.index(1, crDataInvio));
            const auto* Editore = qobject_cast<QLineEdit*>(QApplication::focusWidget());
            ASSERT_NE(Editore, nullptr);
            EXPECT_EQ(Editore->selectedText(), QLatin1String(r.Testo)) << "the text typed stays to be mended";
            EXPECT_EQ(m.data(m.index(1, crDataInvio)).toString(), QString());
            EXPECT_FALSE(m.Modificato());
        }
        // The window does not close over a refused cell: it is said once more and stays.
        RisponditoreTest().Azzera();
        EXPECT_FALSE(f.close());
        EXPECT_EQ(
            TestiDialoghi(),
            QStringList{Riga2 +
                        QStringLiteral("\"31/12/2024\" è anteriore al 01/01/2025, la prima data ammessa.")});
        DigitaNelFocus(QStringLiteral("17/12/2025"));
        PremiNelFocus(Qt::Key_Tab);
        EXPECT_EQ(v.currentIndex(), m.index(1, crDataRicevuta));
        EXPECT_EQ(m.data(m.index(1, crDataInvio)).toString(), QStringLiteral("17/12/2025"));
        EXPECT_EQ(ColonneTagliate(v), QStringList());

        // "Annulla" keeps the window and the correction; "No" closes it and drops it.
        RisponditoreTest().Azzera();
        RisponditoreTest().AccodaRisultato(PulsanteAnnulla);
        EXPECT_FALSE(f.close());
        EXPECT_EQ(TestiDialoghi(),
                  QStringList{QStringLiteral("Il registro è stato variato.\r\nSalvare le modifiche?")});
        EXPECT_TRUE(f.isVisible());
        EXPECT_TRUE(m.Modificato());
        RisponditoreTest().AccodaRisultato(RispostaNo);
        EXPECT_TRUE(f.close());
    });
    EXPECT_EQ(Registro(QStringLiteral("key2, dtinvio")).filter(QStringLiteral("1|")),
              QStringList{QStringLiteral("1|")});

    // "Sì" saves before closing; a window without corrections closes without asking.
    RisponditoreTest().Azzera();
    Finestra([&](TRegTelForm& f) {
        ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
        Clicca(f, 1, crDataInvio);
        DigitaNelFocus(QStringLiteral("17/12/2025"));
        RisponditoreTest().AccodaRisultato(RispostaSi);
        EXPECT_TRUE(f.close());
    });
    EXPECT_EQ(Registro(QStringLiteral("key2, dtinvio")).filter(QStringLiteral("1|")),
              QStringList{QStringLiteral("1|17/12/2025")});
    RisponditoreTest().Azzera();
    Finestra([](TRegTelForm& f) { EXPECT_TRUE(f.close()); });
    EXPECT_TRUE(TestiDialoghi().isEmpty()) << MessaggiMostrati();
}

// A value typed and then a click on "Salva modifiche", with no key to leave the cell: a date
// refused is said and nothing is saved, the text stays in its cell to be mended; a date taken is
// saved.
TEST_P(TestRegTelForm, SalvaConUnClicPrendeLaCella) {
    Finestra([&](TRegTelForm& f) {
        QTreeView& v = *f.TreeListReg;
        TModelloRegistroTelematico& m = *f.Modello();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
        Clicca(f, 1, crDataInvio);
        DigitaNelFocus(QStringLiteral("ABC"));
        QTest::mouseClick(f.ButtonSalva, Qt::LeftButton);
        EXPECT_EQ(TestiDialoghi(), QStringList{QStringLiteral("Riga 2 (1012_0001_ZOV.tel), colonna \"Data invio\": "
                                                              "\"ABC\" non è una data (gg/mm/aaaa).")});
        const auto* Editore = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(Editore, nullptr);
        EXPECT_EQ(Editore->text(), QStringLiteral("ABC"));
        EXPECT_EQ(v.currentIndex(), m.index(1, crDataInvio));
        EXPECT_EQ(Registro(QStringLiteral("key2, dtinvio")).filter(QStringLiteral("1|")),
                  QStringList{QStringLiteral("1|")});

        RisponditoreTest().Azzera();
        DigitaNelFocus(QStringLiteral("17/12/2025"));
        QTest::mouseClick(f.ButtonSalva, Qt::LeftButton);
        EXPECT_EQ(TestiDialoghi(), QStringList{QStringLiteral("Operazione completata\r\nRighe salvate: 1")});
        EXPECT_FALSE(m.Modificato());
        EXPECT_TRUE(f.close());
    });
    EXPECT_EQ(Registro(QStringLiteral("key2, dtinvio")).filter(QStringLiteral("1|")),
              QStringList{QStringLiteral("1|17/12/2025")});
}

// A file name typed as a keyboard sends it (Shift pressed for each capital, AltGr for the dash, the
// accented letter's own key), Tab: the cell holds every character typed, and "Salva modifiche"
// stores it so.
TEST_P(TestRegTelForm, UnTestoDigitatoComeDaTastieraRestaIntero) {
    const QString testo = QStringLiteral("Visita Dott. D'Amico – Città");
    Finestra([&](TRegTelForm& f) {
        TModelloRegistroTelematico& m = *f.Modello();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
        Clicca(f, 1, crNomeFile);
        DigitaDaTastiera(testo);
        PremiNelFocus(Qt::Key_Tab);
        EXPECT_EQ(m.data(m.index(1, crNomeFile)).toString(), testo);
        QTest::mouseClick(f.ButtonSalva, Qt::LeftButton);
        EXPECT_EQ(TestiDialoghi(), QStringList{QStringLiteral("Operazione completata\r\nRighe salvate: 1")});
        EXPECT_TRUE(f.close());
    });
    EXPECT_EQ(Registro(QStringLiteral("key2, nomefile")).filter(QStringLiteral("1|")),
              QStringList{QStringLiteral("1|") + testo});
}

// A protocol longer than its column (17 characters), typed as a keyboard sends it: refused as the
// cell is left, naming row, column and limit, the text kept in the cell to be mended; the one
// typed next is taken and saved, and the save says how many rows it wrote.
TEST_P(TestRegTelForm, UnProtocolloPiuLungoDellaColonnaERifiutatoAllUscita) {
    const QString lungo = QStringLiteral("Ab Cd Visita Dott. D'Amico – Città È");
    Finestra([&](TRegTelForm& f) {
        QTreeView& v = *f.TreeListReg;
        TModelloRegistroTelematico& m = *f.Modello();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
        Clicca(f, 1, crProtocollo);
        DigitaDaTastiera(lungo);
        PremiNelFocus(Qt::Key_Tab);
        EXPECT_EQ(TestiDialoghi(), QStringList{QStringLiteral("Riga 2, colonna \"Protocollo invio\": \"") + lungo +
                                               QStringLiteral("\" ha 36 caratteri, il massimo è 17.\r\n"
                                                              "La riga resta com'era.")});
        EXPECT_TRUE(EditorNelFocus(&v, m.index(1, crProtocollo), lungo));
        EXPECT_EQ(m.data(m.index(1, crProtocollo)).toString(), QString());
        EXPECT_FALSE(m.Modificato());
        RisponditoreTest().Azzera();
        DigitaDaTastiera(QStringLiteral("Città È 25"));
        PremiNelFocus(Qt::Key_Tab);
        EXPECT_EQ(v.currentIndex(), m.index(1, crEsito));
        QTest::mouseClick(f.ButtonSalva, Qt::LeftButton);
        EXPECT_EQ(TestiDialoghi(), QStringList{QStringLiteral("Operazione completata\r\nRighe salvate: 1")});
        EXPECT_FALSE(m.Modificato());
    });
    EXPECT_EQ(Registro(QStringLiteral("key2, protocollo")).filter(QStringLiteral("1|")),
              QStringList{QStringLiteral("1|Città È 25")});
}

// A row the database refuses to write: the refusal is said with its cause, never as a row not
// found; the other rows are saved, the refused one keeps what was typed and the list stays
// changed, and the save ends saying how many rows it wrote, never "Operazione completata".
TEST_P(TestRegTelForm, UnaRigaRifiutataDalDatabaseRestaNellaFinestra) {
    ASSERT_NO_FATAL_FAILURE(RifiutaInserimenti(TabellaRegistro, QStringLiteral("protocollo"), true));
    Finestra([&](TRegTelForm& f) {
        TModelloRegistroTelematico& m = *f.Modello();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
        Clicca(f, 1, crProtocollo);
        DigitaDaTastiera(QStringLiteral("FALLISCE"));
        PremiNelFocus(Qt::Key_Tab);
        Clicca(f, 2, crProtocollo);
        DigitaDaTastiera(QStringLiteral("P2"));
        QTest::mouseClick(f.ButtonSalva, Qt::LeftButton);
        const QStringList dialoghi = TestiDialoghi();
        ASSERT_EQ(dialoghi.size(), 2) << MessaggiMostrati();
        EXPECT_TRUE(dialoghi[0].startsWith(QStringLiteral("Impossibile scrivere in \"Registro telematico\": i "
                                                          "controlli della tabella non accettano i valori.")))
            << dialoghi[0].toStdString();
        EXPECT_TRUE(RisponditoreTest().Dialoghi()[0].Dettagli.contains(
            QStringLiteral("Nome file telematico: 1012_0001_ZOV.tel")));
        EXPECT_EQ(dialoghi[1], QStringLiteral("Righe salvate: 1 su 2.\r\nNon salvate, restano nella finestra:\r\n"
                                              "1012_0001_ZOV.tel"));
        EXPECT_EQ(m.data(m.index(1, crProtocollo)).toString(), QStringLiteral("FALLISCE"));
        EXPECT_TRUE(m.Modificato());
        // Closing still asks before the row not written is dropped.
        RisponditoreTest().Azzera();
        RisponditoreTest().AccodaRisultato(RispostaNo);
        EXPECT_TRUE(f.close());
        EXPECT_EQ(TestiDialoghi(),
                  QStringList{QStringLiteral("Il registro è stato variato.\r\nSalvare le modifiche?")});
    });
    EXPECT_EQ(Registro(QStringLiteral("key2, protocollo")).filter(QRegularExpression(QStringLiteral("^[12]\\|"))),
              (QStringList{QStringLiteral("1|"), QStringLiteral("2|P2")}));
}

// Shift+Tab, sent as a keyboard sends it, goes back one editable cell along the row (over the keys,
// which are not typed), and from a row's first cell to the last one of the row before; what is
// typed there changes that cell alone.
TEST_P(TestRegTelForm, MaiuscTabTornaAllaCellaPrecedente) {
    Finestra([&](TRegTelForm& f) {
        QTreeView& v = *f.TreeListReg;
        TModelloRegistroTelematico& m = *f.Modello();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
        Clicca(f, 2, crNomeFile);
        QStringList Percorso;
        for (int i = 0; i < 3; ++i) {
            PremiConMaiuscolo(Qt::Key_Backtab);
            Percorso << QStringLiteral("%1:%2").arg(v.currentIndex().row()).arg(v.currentIndex().column());
        }
        EXPECT_EQ(Percorso, (QStringList{"1:10", "1:9", "1:6"}));
        DigitaDaTastiera(QStringLiteral("18/12/2025"));
        PremiNelFocus(Qt::Key_Tab);
        EXPECT_EQ(v.currentIndex(), m.index(1, crProtocollo));
        EXPECT_EQ(Colonna(m, crDataRicevuta), (QStringList{QString(), QStringLiteral("18/12/2025"), QString()}));
        RisponditoreTest().AccodaRisultato(RispostaNo);
        EXPECT_TRUE(f.close());
    });
}

// A state its pick list does not offer (exported to the sending product, no longer installed here)
// stays when its cell is passed over with Tab and Shift+Tab: the row is not changed, nor saved so.
TEST_P(TestRegTelForm, UnoStatoCheLElencoNonOffreRestaQuandoSiPassaLaCella) {
    ASSERT_TRUE(EseguiSQL(QStringLiteral("update ") + TabellaRegistro + QStringLiteral(" set stcontroll = \"") +
                          StatoEsportatoInSendora + QStringLiteral("\" where key2 = 2")));
    Finestra([&](TRegTelForm& f) {
        QTreeView& v = *f.TreeListReg;
        TModelloRegistroTelematico& m = *f.Modello();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
        Clicca(f, 2, crDataCreazione);
        PremiNelFocus(Qt::Key_Tab);
        ASSERT_EQ(v.currentIndex(), m.index(2, crStatoControllo));
        PremiNelFocus(Qt::Key_Tab);
        PremiConMaiuscolo(Qt::Key_Backtab);
        PremiConMaiuscolo(Qt::Key_Backtab);
        EXPECT_EQ(v.currentIndex(), m.index(2, crDataCreazione));
        EXPECT_EQ(m.data(m.index(2, crStatoControllo)).toString(), StatoEsportatoInSendora);
        EXPECT_FALSE(m.Modificato());
        f.Salva();
    });
    EXPECT_EQ(Registro(QStringLiteral("key2, stcontroll")).filter(QStringLiteral("2|")),
              QStringList{QStringLiteral("2|") + StatoEsportatoInSendora});
}

// A date far down a long register, out of sight when the list is read, is shown whole once in
// sight: the columns are as wide as every row's texts, not only those near the screen.
TEST_P(TestRegTelForm, ColonneLargheQuantoIlContenuto) {
    ASSERT_TRUE(EseguiSQL(
        QStringLiteral("with recursive n(i) as (select 10 union all select i + 1 from n where i < 1209) "
                       "insert into ") +
        TabellaRegistro +
        QStringLiteral(" (key1, key2, nomefile) select \"ZOV\", i, \"f\" || i || \".tel\" from n")));
    ASSERT_TRUE(EseguiSQL(
        QStringLiteral("update ") + TabellaRegistro +
        QStringLiteral(" set dtinvio = \"17/12/2025\", dtricevuta = \"18/12/2025\" where key2 = 1209")));
    Finestra([](TRegTelForm& f) {
        const QTreeView& v = *f.TreeListReg;
        for (const int c : {int(crDataInvio), int(crDataRicevuta)}) {
            const QModelIndex Ultima = f.Modello()->index(f.Modello()->rowCount() - 1, c);
            // The room the list's cell gives its text: the text and the margin either side.
            const int Serve = v.fontMetrics().horizontalAdvance(Ultima.data().toString()) +
                              2 * (v.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &v) + 1);
            EXPECT_GE(v.header()->sectionSize(c), Serve) << c;
        }
    });
}

TEST_P(TestRegTelForm, EsportazioneNelProdottoDInvio) {
    const QString installazione = Cartella.Percorso(QStringLiteral("sendora"));
    ASSERT_TRUE(WriteRegString(HKEY_LOCAL_MACHINE, QStringLiteral("\\SOFTWARE\\AutoSetupInfo\\PVXQUIB"),
                               QStringLiteral("programpath"), installazione, false));
    TProdottoInvioTest* doppio = TProdottoInvioTest::Installa();
    // Stored credentials the product accepts: each export logs in without a dialog.
    ASSERT_TRUE(StoreParametriDatabase(QStringLiteral("mario"), QStringLiteral("segreta")));
    const QString presente = PrgConf.Dirs.Telematici + QStringLiteral("1012_0001_ZOV.tel");
    QFile file(presente);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    Finestra([&](TRegTelForm& f) {
        EXPECT_FALSE(f.TreeListReg->isColumnHidden(crSelezione));
        EXPECT_FALSE(f.ButtonSendora->isHidden());
        EXPECT_FALSE(f.BarSelezione->isHidden());
        EXPECT_FALSE(f.ButtonSendora->isEnabled());
        EXPECT_TRUE(f.Modello()->StatiControllo().contains(StatoEsportatoInSendora));
        // A tick enables the button, the last one taken away disables it.
        TModelloRegistroTelematico& m = *f.Modello();
        ASSERT_TRUE(m.setData(m.index(1, crSelezione), Qt::Checked, Qt::CheckStateRole));
        EXPECT_TRUE(f.ButtonSendora->isEnabled());
        ASSERT_TRUE(m.setData(m.index(1, crSelezione), Qt::Unchecked, Qt::CheckStateRole));
        EXPECT_FALSE(f.ButtonSendora->isEnabled());
        f.SelDeselTutti(true);
        EXPECT_EQ(m.Selezionate(), 3);
        EXPECT_TRUE(f.ButtonSendora->isEnabled());
        // A correction not yet saved is saved first, as the user says; the files not in the
        // folder are named and the others go on; the list is read again.
        ASSERT_EQ(m.Imposta(2, crDataInvio, QStringLiteral("18/12/2025")), QString());
        RisponditoreTest().AccodaRisultato(RispostaSi);
        f.ButtonSendoraClick();
        EXPECT_EQ(m.Selezionate(), 0);
        EXPECT_FALSE(f.ButtonSendora->isEnabled());
    });
    EXPECT_EQ(doppio->Chiamate.filter(QStringLiteral("ImportForniture2_1")),
              QStringList{QStringLiteral("ImportForniture2_1 ") + presente});
    const QString mancante = QStringLiteral("Errore file non trovato\r\nNome file: ") + PrgConf.Dirs.Telematici;
    EXPECT_EQ(TestiDialoghi(), (QStringList{QStringLiteral("Il registro è stato variato.\r\nSalvare le modifiche?"),
                                            QStringLiteral("Operazione completata\r\nRighe salvate: 1"),
                                            mancante + QStringLiteral("senza-numero.tel"),
                                            mancante + QStringLiteral("1012_0002_zov.tel"),
                                            QStringLiteral("Operazione completata")}));
    EXPECT_EQ(Registro(QStringLiteral("key2, stcontroll, dtinvio")),
              (QStringList{QStringLiteral("||"), QStringLiteral("1|ESPORTATO IN SENDORA|10/12/2025"),
                           QStringLiteral("2||18/12/2025"), QStringLiteral("3||")}));

    // A name in the register that is a path is never joined to the folder, even when the file it
    // points to exists.
    ASSERT_TRUE(EseguiSQL(QStringLiteral("update ") + TabellaRegistro +
                          QStringLiteral(" set nomefile = \"../fuori.tel\" where key2 = 2")));
    QFile fuori(PrgConf.Dirs.Telematici + QStringLiteral("../fuori.tel"));
    ASSERT_TRUE(fuori.open(QIODevice::WriteOnly));
    fuori.close();
    doppio->Chiamate.clear();
    RisponditoreTest().Azzera();
    Finestra([&](TRegTelForm& f) {
        ASSERT_TRUE(f.Modello()->setData(f.Modello()->index(2, crSelezione), Qt::Checked, Qt::CheckStateRole));
        f.ButtonSendoraClick();
    });
    EXPECT_TRUE(doppio->Chiamate.isEmpty());
    EXPECT_EQ(TestiDialoghi().front(), mancante + QStringLiteral("../fuori.tel"));
}

} // namespace test_reg_tel_form
