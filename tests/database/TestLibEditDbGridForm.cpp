// The table maintenance grid on both engines: labels, caption, count and column widths; the filter
// on a column; the check of key1 before a row is written; the pending row written at closing; the
// capital letters typed; removal, navigation and search; the table lock held while it is open; the
// cell typing goes to after a command, a key or a click.

#include "database/amministrazione/LibEditDbGridForm.h"
#include "database/amministrazione/LibModelloTabella.h"
#include "database/amministrazione/LibServiziAmministrazione.h"
#include "database/sessione/LibDBValori.h"
#include "tests/support/DatabaseTest.h"
#include "tests/support/Tastiera.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTest>

namespace {

// The buttons of a question "Si" / "No", as the answerer numbers them.
constexpr int RispostaSi = 100;
constexpr int RispostaNo = 101;

// Records the table locks taken and given back.
class TLockRegistrati : public TGestoreLockTabelle {
public:
    bool StartLockNomeTabella(const QString& NomeTabella, const QString& InfoLock, bool) override {
        Eventi << QStringLiteral("start ") + NomeTabella + QStringLiteral(" ") + InfoLock;
        return Concedi;
    }
    bool EndLockNomeTabella(const QString& NomeTabella) override {
        Eventi << QStringLiteral("end ") + NomeTabella;
        return true;
    }
    QStringList Eventi;
    bool Concedi = true;
};

class TestEditDbGrid : public DatabaseTest {
protected:
    void Prepara() override {
        FPrecedente = ImpostaGestoreLockTabelle(&FLock);
        TListaCampiDef Campi;
        TUniDB::AggiungiCampoListaCampi(Campi, QStringLiteral("key1"), tcText, 10);
        TUniDB::AggiungiCampoListaCampi(Campi, QStringLiteral("descrizione"), tcText, 30);
        TUniDB::AggiungiCampoListaCampi(Campi, QStringLiteral("importo"), tcFloat, 0);
        ASSERT_TRUE(UniDB->CreaTabella(QStringLiteral("codici"), Campi));
        TUniDB::AggiungiCampoListaCampi(Campi, QStringLiteral("c4"), tcText, 5);
        TUniDB::AggiungiCampoListaCampi(Campi, QStringLiteral("c5"), tcText, 5);
        ASSERT_TRUE(UniDB->CreaTabella(QStringLiteral("cinque"), Campi));
        TUniDB::AggiungiCampoListaCampi(Campi, QStringLiteral("c6"), tcText, 5);
        ASSERT_TRUE(UniDB->CreaTabella(QStringLiteral("sei"), Campi));
        RipristinaCodici();
        FLock.Eventi.clear();
    }
    // The table "codici" as every case starts from: three rows, the last without an amount.
    static void RipristinaCodici() {
        ASSERT_TRUE(EseguiSQL(QStringLiteral("delete from codici")));
        for (const char* Riga :
             {"\"A1\", \"Primo\", 1.5", "\"B2\", \"Secondo\", 2", "\"C3\", \"Terzo\", null"})
            ASSERT_TRUE(EseguiSQL(QStringLiteral("insert into codici (key1, descrizione, importo) values (") +
                                  QString::fromUtf8(Riga) + u')'));
    }
    void Riordina() override {
        ImpostaGestoreLockTabelle(FPrecedente);
        RipristinaServiziAmministrazione();
    }

    // Opens the grid on the table and runs Prova in it; the window's result.
    bool Apri(const QString& Tabella, const std::function<void(TEditDbGridForm&)>& Prova,
              const QStringList& Captions = {QStringLiteral("Codice")}, const QString& LocateField = {},
              const QString& LocateValue = {}) {
        RisponditoreTest().AccodaFinestra([&](QDialog& d) {
            auto& f = dynamic_cast<TEditDbGridForm&>(d);
            Prova(f);
            if (!f.isHidden() || f.result() == 0)
                f.reject();
            return f.result();
        });
        return ViewEditDBGridForm(Tabella, Captions, -1, {}, true, LocateField, LocateValue);
    }

    // Apri with the window shown and active, as the user meets it: keys and clicks reach it.
    bool ApriAVideo(const QString& Tabella, const std::function<void(TEditDbGridForm&)>& Prova) {
        return Apri(Tabella, [&](TEditDbGridForm& f) {
            f.show();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
            Prova(f);
        });
    }

    static void Scrivi(TEditDbGridForm& f, int Colonna, const QString& Testo) {
        const QModelIndex i = f.Modello->index(f.Modello->RigaCorrente(), Colonna);
        ASSERT_TRUE(f.Modello->setData(i, Testo)) << Colonna;
    }

    TLockRegistrati FLock;
    TGestoreLockTabelle* FPrecedente = nullptr;
};

TEST_P(TestEditDbGrid, EtichetteTitoloConteggioELock) {
    bool Aperta = false;
    EXPECT_FALSE(Apri(QStringLiteral("codici"), [&](TEditDbGridForm& f) {
        Aperta = true;
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Manutenzione della tabella: codici"));
        EXPECT_GE(f.width(), 786);
        // Columns without a caption of their own show their name in a readable form.
        EXPECT_EQ(f.Etichette(), (QStringList{QStringLiteral("Codice"), QStringLiteral("Descrizione"),
                                              QStringLiteral("Importo")}));
        EXPECT_EQ(f.Modello->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Codice"));
        EXPECT_EQ(f.ModelloRecord->headerData(1, Qt::Vertical).toString(), QStringLiteral("Descrizione"));
        EXPECT_EQ(f.TestoStato(0), QStringLiteral(" Totale elementi: 3"));
        EXPECT_EQ(f.Modello->rowCount(), 3);
        EXPECT_EQ(f.Modello->index(0, 2).data().toString(), QStringLiteral("1,5"));
        EXPECT_EQ(FLock.Eventi, QStringList{QStringLiteral("start codici Tabella in fase di modifica")});
        // Nothing can be typed until a command starts editing.
        EXPECT_FALSE(f.Modello->flags(f.Modello->index(0, 1)) & Qt::ItemIsEditable);
        EXPECT_FALSE(f.Modello->setData(f.Modello->index(0, 1), QStringLiteral("X")));
    }));
    EXPECT_TRUE(Aperta);
    EXPECT_EQ(FLock.Eventi.back(), QStringLiteral("end codici")) << "the lock goes with the window";
}

TEST_P(TestEditDbGrid, FinoACinqueColonneRiempionoLaLarghezza) {
    for (const auto& [Tabella, Condivisa] : {std::pair{"cinque", true}, std::pair{"sei", false}})
        Apri(QString::fromLatin1(Tabella), [Condivisa](TEditDbGridForm& f) {
            EXPECT_EQ(f.cxGrid1DBTableView1->horizontalHeader()->sectionResizeMode(0) == QHeaderView::Stretch,
                      Condivisa)
                << f.Modello->columnCount();
        });
}

TEST_P(TestEditDbGrid, TabellaMancanteOBloccataNonApre) {
    EXPECT_FALSE(ViewEditDBGridForm(QStringLiteral("mancante")));
    EXPECT_EQ(TestiDialoghi(), QStringList{QStringLiteral("Tabella non trovata\r\nmancante")});
    FLock.Concedi = false;
    EXPECT_FALSE(ViewEditDBGridForm(QStringLiteral("codici")));
    EXPECT_TRUE(RisponditoreTest().FinestreMostrate().isEmpty());
}

TEST_P(TestEditDbGrid, FiltroSullaColonnaONessunoSeLaColonnaManca) {
    Apri(
        QStringLiteral("codici"),
        [](TEditDbGridForm& f) {
            EXPECT_EQ(f.FiltroGriglia->rowCount(), 3);
            EXPECT_FALSE(f.cxDBVerticalGrid1->isHidden());
        },
        {}, QStringLiteral("nessuna"), QStringLiteral("B2"));
    Apri(
        QStringLiteral("codici"),
        [](TEditDbGridForm& f) {
            ASSERT_EQ(f.FiltroGriglia->rowCount(), 1);
            EXPECT_EQ(f.FiltroGriglia->index(0, 1).data().toString(), QStringLiteral("Secondo"));
            EXPECT_EQ(f.Tabella()->FieldByName(QStringLiteral("key1"))->AsString(), QStringLiteral("B2"));
            EXPECT_TRUE(f.cxDBVerticalGrid1->isHidden());
        },
        {}, QStringLiteral("KEY1"), QStringLiteral("b2"));
}

TEST_P(TestEditDbGrid, UnaRigaSenzaKey1EAnnullata) {
    // However the row is left (saved, another row added, the window closed), a new row without
    // key1 is cancelled after the message, and a changed row whose key1 was emptied keeps its values.
    const std::function<void(TEditDbGridForm&)> Uscite[] = {
        [](TEditDbGridForm& f) { f.ButtonSalva->click(); },
        [](TEditDbGridForm& f) {
            f.ButtonAggiungi->click();
            EXPECT_EQ(f.Tabella()->State(), dsInserimento) << "a fresh row follows";
            f.ButtonAnnulla->click();
        },
        [](TEditDbGridForm& f) { f.reject(); },
    };
    for (const auto& Esci : Uscite)
        for (const bool Nuova : {true, false}) {
            RisponditoreTest().Azzera();
            Apri(QStringLiteral("codici"), [&](TEditDbGridForm& f) {
                if (Nuova)
                    f.ButtonAggiungi->click();
                else
                    f.ButtonModifica->click();
                EXPECT_EQ(f.Modello->rowCount(), Nuova ? 4 : 3);
                Scrivi(f, 1, QStringLiteral("Senza codice"));
                Scrivi(f, 0, QStringLiteral("   "));
                Esci(f);
                EXPECT_EQ(TestiDialoghi(), QStringList{QStringLiteral("Campo [Codice] non assegnato")});
                EXPECT_NE(f.Tabella()->State(), dsModifica);
                EXPECT_EQ(f.Modello->rowCount(), 3);
                EXPECT_EQ(f.TestoStato(0), QStringLiteral(" Totale elementi: 3"));
            });
            EXPECT_EQ(RigheTabella(QStringLiteral("codici"), QStringLiteral("key1")),
                      (QStringList{QStringLiteral("A1|Primo|1,5"), QStringLiteral("B2|Secondo|2"),
                                   QStringLiteral("C3|Terzo|")}));
        }

    // With its code the new row is written.
    Apri(QStringLiteral("codici"), [](TEditDbGridForm& f) {
        f.ButtonAggiungi->click();
        Scrivi(f, 0, QStringLiteral("D4"));
        Scrivi(f, 1, QStringLiteral("Quarto"));
        f.ButtonSalva->click();
        EXPECT_EQ(f.TestoStato(0), QStringLiteral(" Totale elementi: 4"));
    });
    EXPECT_EQ(RigheTabella(QStringLiteral("codici"), QStringLiteral("key1")).back(),
              QStringLiteral("D4|Quarto|0"));
}

TEST_P(TestEditDbGrid, LaChiusuraScriveLaRigaInModifica) {
    Apri(QStringLiteral("codici"), [](TEditDbGridForm& f) {
        f.ButtonUltimo->click();
        f.ButtonModifica->click();
        // Typed in the record panel, it shows in the grid at once.
        ASSERT_TRUE(f.ModelloRecord->setData(f.ModelloRecord->index(1, 0), QStringLiteral("Cambiato")));
        EXPECT_EQ(f.Modello->index(2, 1).data().toString(), QStringLiteral("Cambiato"));
        EXPECT_EQ(RigheTabella(QStringLiteral("codici"), QStringLiteral("key1")).back(),
                  QStringLiteral("C3|Terzo|"));
    });
    EXPECT_EQ(RigheTabella(QStringLiteral("codici"), QStringLiteral("key1")).back(),
              QStringLiteral("C3|Cambiato|"));
}

// A number is taken as an Italian types it; any other text is refused naming the column and the
// text, and the field keeps its value.
TEST_P(TestEditDbGrid, UnValoreCheNonEntraNelCampoESegnalato) {
    const std::pair<const char*, const char*> casi[] = {
        {"non un numero", nullptr}, {"2.50", nullptr}, {"1e9", nullptr}, {"1,2,3", nullptr},
        {"1.234,5", "1234,5"},      {"1.500", "1500"},  {"7", "7"},       {"", ""},
    };
    for (const auto& [testo, salvato] : casi) {
        SCOPED_TRACE(testo);
        RisponditoreTest().Azzera();
        Apri(
            QStringLiteral("codici"),
            [&](TEditDbGridForm& f) {
                f.ButtonModifica->click();
                const QModelIndex importo = f.Modello->index(f.Modello->RigaCorrente(), 2);
                EXPECT_EQ(f.Modello->setData(importo, QString::fromUtf8(testo)), salvato != nullptr);
                if (!salvato) {
                    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Valore non valido nel campo Importo: \"") +
                                                QString::fromUtf8(testo) + u'"'));
                }
                f.ButtonSalva->click();
            },
            {QStringLiteral("Codice")}, QStringLiteral("key1"), QStringLiteral("A1"));
        EXPECT_EQ(RigheTabella(QStringLiteral("codici"), QStringLiteral("key1")).front(),
                  QStringLiteral("A1|Primo|") + QString::fromUtf8(salvato ? salvato : "1,5"));
        ASSERT_TRUE(EseguiSQL(QStringLiteral("update codici set importo = 1.5 where key1 = \"A1\"")));
    }
}

TEST_P(TestEditDbGrid, RimuoviChiedeConfermaNavigaECerca) {
    QStringList Cercato;
    ServiziAmministrazione().ViewFindDBForm = [&](TDataSet* DataSet, const QString& Campo,
                                                  const QString& Etichetta) {
        Cercato << Campo << Etichetta;
        DataSet->Last();
    };
    Apri(QStringLiteral("codici"), [](TEditDbGridForm& f) {
        f.ButtonUltimo->click();
        EXPECT_EQ(f.cxGrid1DBTableView1->currentIndex().row(), 2);
        f.ButtonPrecedente->click();
        EXPECT_EQ(f.Tabella()->FieldByName(QStringLiteral("key1"))->AsString(), QStringLiteral("B2"));
        RisponditoreTest().AccodaRisultato(RispostaNo);
        f.ButtonRimuovi->click();
        EXPECT_EQ(f.Modello->rowCount(), 3);
        RisponditoreTest().AccodaRisultato(RispostaSi);
        f.ButtonRimuovi->click();
        EXPECT_EQ(f.Modello->rowCount(), 2);
        EXPECT_EQ(f.TestoStato(0), QStringLiteral(" Totale elementi: 2"));
        f.ButtonPrimo->click();
        f.cxGrid1DBTableView1->setCurrentIndex(f.FiltroGriglia->index(0, 1));
        f.ButtonCerca->click();
        EXPECT_EQ(f.cxGrid1DBTableView1->currentIndex().row(), 1) << "the grid stands on the row found";
    });
    EXPECT_EQ(Cercato, (QStringList{QStringLiteral("descrizione"), QStringLiteral("Descrizione")}));
    EXPECT_EQ(RigheTabella(QStringLiteral("codici"), QStringLiteral("key1")),
              (QStringList{QStringLiteral("A1|Primo|1,5"), QStringLiteral("C3|Terzo|")}));
}

// A row typed into the grid as a keyboard sends it (Shift pressed for each capital, AltGr for the
// dash, the accented letter's own key), Tab between its cells, saved by "Salva": the table holds
// every character typed, the letters a to z in capitals.
TEST_P(TestEditDbGrid, UnaRigaDigitataComeDaTastieraRestaIntera) {
    ApriAVideo(QStringLiteral("codici"), [](TEditDbGridForm& f) {
        f.ButtonAggiungi->click();
        DigitaDaTastiera(QStringLiteral("d4"));
        PremiNelFocus(Qt::Key_Tab);
        DigitaDaTastiera(QStringLiteral("Visita Dott. D'Amico – Città"));
        f.ButtonSalva->click();
        EXPECT_EQ(f.TestoStato(0), QStringLiteral(" Totale elementi: 4")) << TestiDialoghi().join(u'\n').toStdString();
    });
    EXPECT_EQ(RigheTabella(QStringLiteral("codici"), QStringLiteral("key1")).back(),
              QStringLiteral("D4|VISITA DOTT. D'AMICO – CITTà|0"));
}

// The warnings Qt gives while a test runs.
class TAvvisiQt {
public:
    TAvvisiQt() : FPrecedente(qInstallMessageHandler(&Annota)) { Avvisi().clear(); }
    ~TAvvisiQt() { qInstallMessageHandler(FPrecedente); }
    static QStringList& Avvisi() {
        static QStringList avvisi;
        return avvisi;
    }

private:
    static void Annota(QtMsgType Tipo, const QMessageLogContext&, const QString& Testo) {
        if (Tipo != QtDebugMsg && Tipo != QtInfoMsg)
            Avvisi() << Testo;
    }
    QtMessageHandler FPrecedente;
};

// A double-click on a cell, as the user opens it, and Ctrl+A: what is typed next replaces its text.
void ApriCella(QTableView& Vista, const QModelIndex& Cella) {
    QTest::mouseDClick(Vista.viewport(), Qt::LeftButton, {}, Vista.visualRect(Cella).center());
    PremiDaSolo(Qt::Key_Control);
    PremiNelFocus(Qt::Key_A, Qt::ControlModifier);
}

// The same on a cell of the record being edited in the grid.
void ApriCella(TEditDbGridForm& f, int Colonna) {
    ApriCella(*f.cxGrid1DBTableView1, f.FiltroGriglia->index(f.Modello->RigaCorrente(), Colonna));
}

// The records as the table holds them, by code.
QStringList Righe() {
    return RigheTabella(QStringLiteral("codici"), QStringLiteral("key1"));
}

// The grid's own Tab path, as a keyboard sends it: "Modifica", a double-click on the description, a
// text, then Tab and Shift+Tab along the row and past its ends. Leaving a record writes it once, with
// what was typed, and the grid goes on editing in the cell the key reached: the last one of the row
// before (Shift+Tab from the first cell) or the first one of the next (Tab from the last), where
// what is typed next is stored in its turn. No editor is committed twice, nor after the rows were
// read again.
TEST_P(TestEditDbGrid, TabEShiftTabPassanoDaUnaRigaAllAltraEProseguonoNellaCellaRaggiunta) {
    const TAvvisiQt avvisi;
    ApriAVideo(QStringLiteral("codici"), [](TEditDbGridForm& f) {
        QTableView& v = *f.cxGrid1DBTableView1;
        const auto cella = [&f](int Riga, int Colonna) { return f.FiltroGriglia->index(Riga, Colonna); };
        f.ButtonSuccessivo->click();
        f.ButtonModifica->click();
        ASSERT_EQ(f.Modello->RigaCorrente(), 1);
        ApriCella(f, 1);
        DigitaDaTastiera(QStringLiteral("Nuova"));
        PremiNelFocus(Qt::Key_Tab);
        EXPECT_TRUE(EditorNelFocus(&v, cella(1, 2), QStringLiteral("2")));
        PremiConMaiuscolo(Qt::Key_Backtab);
        EXPECT_TRUE(EditorNelFocus(&v, cella(1, 1), QStringLiteral("NUOVA")));
        PremiConMaiuscolo(Qt::Key_Backtab);
        EXPECT_TRUE(EditorNelFocus(&v, cella(1, 0), QStringLiteral("B2")));
        EXPECT_EQ(Righe()[1], QStringLiteral("B2|Secondo|2")) << "nothing is written within the row";

        PremiConMaiuscolo(Qt::Key_Backtab);
        EXPECT_TRUE(EditorNelFocus(&v, cella(0, 2), QStringLiteral("1,5")));
        EXPECT_EQ(f.Tabella()->State(), dsModifica);
        EXPECT_EQ(f.Modello->RigaCorrente(), 0);
        EXPECT_EQ(Righe()[1], QStringLiteral("B2|NUOVA|2"));
        DigitaDaTastiera(QStringLiteral("99,99"));

        PremiNelFocus(Qt::Key_Tab);
        EXPECT_TRUE(EditorNelFocus(&v, cella(1, 0), QStringLiteral("B2")));
        EXPECT_EQ(f.Tabella()->State(), dsModifica);
        EXPECT_EQ(f.Modello->RigaCorrente(), 1);
        EXPECT_EQ(Righe()[0], QStringLiteral("A1|Primo|99,99"));
        PremiNelFocus(Qt::Key_Tab);
        DigitaDaTastiera(QStringLiteral("Due"));
        PremiNelFocus(Qt::Key_Tab);
        PremiNelFocus(Qt::Key_Tab);
        EXPECT_TRUE(EditorNelFocus(&v, cella(2, 0), QStringLiteral("C3")));
        PremiNelFocus(Qt::Key_Tab);
        DigitaDaTastiera(QStringLiteral("Tre"));
        EXPECT_TRUE(TestiDialoghi().isEmpty()) << TestiDialoghi().join(u'\n').toStdString();
    });
    // The record still being typed is written as the window closes.
    EXPECT_EQ(Righe(), (QStringList{QStringLiteral("A1|Primo|99,99"), QStringLiteral("B2|DUE|2"),
                                    QStringLiteral("C3|TRE|")}));
    EXPECT_TRUE(avvisi.Avvisi().filter(QStringLiteral("commitData")).isEmpty())
        << avvisi.Avvisi().join(u'\n').toStdString();
    EXPECT_TRUE(avvisi.Avvisi().filter(QStringLiteral("closeEditor")).isEmpty())
        << avvisi.Avvisi().join(u'\n').toStdString();
}

// A click on a cell of another row while the grid edits a record, as the mouse gives it, then keys
// as a keyboard sends them: the record left is written, the clicked cell is the current one with
// its editor open, and what is typed goes into it, never into the row's code; Tab from the row's
// last cell goes on to the next row. Also when the click leaves a cell being typed, and for a
// double click.
TEST_P(TestEditDbGrid, UnClicSuUnAltraRigaFaDigitareNellaCellaCliccata) {
    const struct {
        const char* Caso;
        int Colonna;      // the clicked cell of row 2
        bool Doppio;      // a double click
        bool CellaAperta; // a text typed into row 1's description, still in its editor
        const char* Digitato;
        const char* Riga1;
        const char* Riga2;
    } casi[] = {
        {"importo", 2, false, false, "55,5", "A1|Primo|1,5", "B2|Secondo|55,5"},
        {"descrizione", 1, false, false, "Nuova", "A1|Primo|1,5", "B2|NUOVA|2"},
        {"importo, lasciando una cella in digitazione", 2, false, true, "7", "A1|UNO|1,5", "B2|Secondo|7"},
        {"importo, doppio clic", 2, true, false, "55,5", "A1|Primo|1,5", "B2|Secondo|55,5"},
    };
    const TAvvisiQt avvisi;
    for (const auto& c : casi) {
        SCOPED_TRACE(c.Caso);
        RisponditoreTest().Azzera();
        ApriAVideo(QStringLiteral("codici"), [&](TEditDbGridForm& f) {
            QTableView& v = *f.cxGrid1DBTableView1;
            f.ButtonModifica->click();
            if (c.CellaAperta) {
                ApriCella(f, 1);
                DigitaDaTastiera(QStringLiteral("Uno"));
            }
            const QModelIndex cliccata = f.FiltroGriglia->index(1, c.Colonna);
            const QString prima = cliccata.data().toString();
            CliccaDaMouse(*v.viewport(), v.visualRect(cliccata).center(), c.Doppio);
            EXPECT_EQ(f.Modello->RigaCorrente(), 1);
            EXPECT_EQ(f.Tabella()->State(), dsModifica);
            EXPECT_TRUE(EditorNelFocus(&v, f.FiltroGriglia->index(1, c.Colonna), prima));
            DigitaDaTastiera(QString::fromUtf8(c.Digitato));
            PremiNelFocus(Qt::Key_Tab);
            f.ButtonSalva->click();
            EXPECT_TRUE(TestiDialoghi().isEmpty()) << TestiDialoghi().join(u'\n').toStdString();
        });
        EXPECT_EQ(Righe(), (QStringList{QString::fromUtf8(c.Riga1), QString::fromUtf8(c.Riga2),
                                        QStringLiteral("C3|Terzo|")}));
        RipristinaCodici();
    }
    EXPECT_TRUE(avvisi.Avvisi().filter(QStringLiteral("edit")).isEmpty())
        << avvisi.Avvisi().join(u'\n').toStdString();
}

// "Modifica" and "Aggiungi" clicked with the mouse hand the keyboard to the record they edit: a new
// row from its first cell, a record changed from the cell the user stands on, its first when no
// other was chosen; the keys typed next go there (never into the code when another cell was
// clicked), and Tab goes on along the row.
TEST_P(TestEditDbGrid, ModificaEAggiungiPortanoLaTastieraNelRecord) {
    const struct {
        const char* Caso;
        bool Aggiungi;
        int Cliccata; // the column of row 2 clicked before the command; -1 for none
        int Riga, Colonna;
        QStringList Digitati; // one text a cell, Tab between them
        const char* Scritta;
    } casi[] = {
        {"Modifica", false, -1, 0, 0, {"x9", "Nuovo"}, "X9|NUOVO|1,5"},
        {"Modifica dopo un clic sull'importo", false, 2, 1, 2, {"7"}, "B2|Secondo|7"},
        {"Aggiungi dopo un clic sull'importo", true, 2, 3, 0, {"x9", "Nuovo"}, "X9|NUOVO|0"},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.Caso);
        RisponditoreTest().Azzera();
        ApriAVideo(QStringLiteral("codici"), [&](TEditDbGridForm& f) {
            QTableView& v = *f.cxGrid1DBTableView1;
            if (c.Cliccata >= 0)
                CliccaDaMouse(*v.viewport(), v.visualRect(f.FiltroGriglia->index(1, c.Cliccata)).center());
            QPushButton& comando = c.Aggiungi ? *f.ButtonAggiungi : *f.ButtonModifica;
            CliccaDaMouse(comando, comando.rect().center());
            const QModelIndex cella = f.FiltroGriglia->index(c.Riga, c.Colonna);
            EXPECT_TRUE(EditorNelFocus(&v, cella, cella.data().toString()));
            for (qsizetype i = 0; i < c.Digitati.size(); ++i) {
                if (i > 0)
                    PremiNelFocus(Qt::Key_Tab);
                DigitaDaTastiera(c.Digitati[i]);
            }
            CliccaDaMouse(*f.ButtonSalva, f.ButtonSalva->rect().center());
            EXPECT_TRUE(TestiDialoghi().isEmpty()) << TestiDialoghi().join(u'\n').toStdString();
        });
        EXPECT_TRUE(Righe().contains(QString::fromUtf8(c.Scritta))) << Righe().join(u',').toStdString();
        RipristinaCodici();
    }
}

// The record panel's own Tab path, as a keyboard sends it: Tab and Shift+Tab take the field's value
// once, show it in the grid and go on to the next or the previous field, whose editor takes what is
// typed next; "Salva" stores every value typed. No editor is closed by a view that no longer has it.
TEST_P(TestEditDbGrid, NelPannelloDelRecordTabEShiftTabPassanoDaUnCampoAllAltro) {
    const TAvvisiQt avvisi;
    ApriAVideo(QStringLiteral("codici"), [](TEditDbGridForm& f) {
        QTableView& p = *f.cxDBVerticalGrid1;
        const auto campo = [&f](int Campo) { return f.ModelloRecord->index(Campo, 0); };
        f.ButtonModifica->click();
        ApriCella(p, campo(1));
        DigitaDaTastiera(QStringLiteral("Uno"));
        PremiNelFocus(Qt::Key_Tab);
        EXPECT_TRUE(EditorNelFocus(&p, campo(2), QStringLiteral("1,5")));
        EXPECT_EQ(f.Modello->index(0, 1).data().toString(), QStringLiteral("UNO"));
        DigitaDaTastiera(QStringLiteral("5,55"));
        PremiConMaiuscolo(Qt::Key_Backtab);
        EXPECT_TRUE(EditorNelFocus(&p, campo(1), QStringLiteral("UNO")));
        EXPECT_EQ(f.Modello->index(0, 2).data().toString(), QStringLiteral("5,55"));
        PremiConMaiuscolo(Qt::Key_Backtab);
        EXPECT_TRUE(EditorNelFocus(&p, campo(0), QStringLiteral("A1")));
        DigitaDaTastiera(QStringLiteral("a0"));
        f.ButtonSalva->click();
        EXPECT_EQ(f.Tabella()->State(), dsNavigazione);
        EXPECT_TRUE(TestiDialoghi().isEmpty()) << TestiDialoghi().join(u'\n').toStdString();
    });
    EXPECT_EQ(Righe().front(), QStringLiteral("A0|UNO|5,55"));
    EXPECT_TRUE(avvisi.Avvisi().filter(QStringLiteral("closeEditor")).isEmpty())
        << avvisi.Avvisi().join(u'\n').toStdString();
}

// The text a view paints in Cella, as its delegate makes it.
QString TestoDipinto(const QAbstractItemView& Vista, const QModelIndex& Cella) {
    const auto* delegato = qobject_cast<const QStyledItemDelegate*>(Vista.itemDelegateForIndex(Cella));
    return delegato ? delegato->displayText(Cella.data(), Vista.locale()) : QString();
}

// The editor open in a view, if any.
const QLineEdit* EditorAperto(const QAbstractItemView& Vista) {
    for (const QLineEdit* e : Vista.viewport()->findChildren<QLineEdit*>())
        if (e->isVisible())
            return e;
    return nullptr;
}

// An amount typed in the record panel shows in the grid at once as the user writes it, with its
// decimal comma, also in the grid's own editor left open on the cell (the grid edits the cell a
// click on its row chose); "Salva" stores it, never the text that editor held before.
TEST_P(TestEditDbGrid, UnImportoDigitatoNelPannelloSiVedeSubitoNellaGriglia) {
    ApriAVideo(QStringLiteral("codici"), [](TEditDbGridForm& f) {
        QTableView& v = *f.cxGrid1DBTableView1;
        f.ButtonModifica->click();
        const QModelIndex importo = f.FiltroGriglia->index(1, 2);
        CliccaDaMouse(*v.viewport(), v.visualRect(importo).center());
        ASSERT_TRUE(EditorNelFocus(&v, importo, QStringLiteral("2")));
        ApriCella(*f.cxDBVerticalGrid1, f.ModelloRecord->index(2, 0));
        DigitaDaTastiera(QStringLiteral("6,66"));
        PremiNelFocus(Qt::Key_Tab);
        EXPECT_EQ(TestoDipinto(v, importo), QStringLiteral("6,66"));
        EXPECT_EQ(TestoDipinto(*f.cxDBVerticalGrid1, f.ModelloRecord->index(2, 0)), QStringLiteral("6,66"));
        const QLineEdit* editor = EditorAperto(v);
        ASSERT_TRUE(editor);
        EXPECT_EQ(editor->text(), QStringLiteral("6,66"));
        f.ButtonSalva->click();
        EXPECT_TRUE(TestiDialoghi().isEmpty()) << TestiDialoghi().join(u'\n').toStdString();
    });
    EXPECT_EQ(Righe()[1], QStringLiteral("B2|Secondo|6,66"));
}

// The record panel shows each value of the record it stands on whole, also one with no space to
// wrap at (a tax code), and a longer one once the grid moves to its record; the grid keeps its
// share of the window. A record of many fields scrolls in the panel, which leaves its values the
// room beside the scroll bar only.
TEST_P(TestEditDbGrid, IlPannelloDelRecordMostraIValoriInteri) {
    const QString Codice = QStringLiteral("BBDSLC74M01H501X");
    const QString Lungo = QStringLiteral("BBDSLC74M01H501XBBDSLC74M01H50");
    ASSERT_TRUE(EseguiSQL(QStringLiteral("update codici set descrizione = \"") + Codice + QStringLiteral("\" where key1 = \"A1\"")));
    ASSERT_TRUE(EseguiSQL(QStringLiteral("update codici set descrizione = \"") + Lungo + QStringLiteral("\" where key1 = \"C3\"")));
    TListaCampiDef Campi;
    TUniDB::AggiungiCampoListaCampi(Campi, QStringLiteral("key1"), tcText, 10);
    TUniDB::AggiungiCampoListaCampi(Campi, QStringLiteral("descrizione"), tcText, 30);
    for (int c = 1; c <= 38; ++c)
        TUniDB::AggiungiCampoListaCampi(Campi, QStringLiteral("c%1").arg(c), tcText, 5);
    ASSERT_TRUE(UniDB->CreaTabella(QStringLiteral("anagrafe"), Campi));
    for (const QString& Riga : QStringList{QStringLiteral("\"A1\", \"") + Codice, QStringLiteral("\"B2\", \"") + Lungo})
        ASSERT_TRUE(EseguiSQL(QStringLiteral("insert into anagrafe (key1, descrizione) values (") + Riga +
                              QStringLiteral("\")")));

    const struct {
        const char* Tabella;
        int Righe;
        bool Scorre;
    } Casi[] = {{"codici", 3, false}, {"anagrafe", 2, true}};
    for (const auto& Caso : Casi) {
        SCOPED_TRACE(Caso.Tabella);
        Apri(QString::fromLatin1(Caso.Tabella), [&](TEditDbGridForm& f) {
            f.resize(900, 500);
            f.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
            QTableView& p = *f.cxDBVerticalGrid1;
            EXPECT_EQ(p.verticalScrollBar()->isVisible(), Caso.Scorre);
            // The room a cell gives its text: the column less the grid's line and the style's
            // margin on each side, against the text's width to the fraction of a pixel, as the cell
            // cuts it.
            const int Margini = 2 * (p.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &p) + 1) +
                                (p.showGrid() ? 1 : 0);
            const QFontMetricsF Metrica(p.font());
            // Every record in turn, in the order the engine gives them.
            QStringList Visti;
            f.ButtonPrimo->click();
            for (int r = 0; r < Caso.Righe; ++r, f.ButtonSuccessivo->click()) {
                const QString Testo = f.ModelloRecord->index(1, 0).data().toString();
                Visti << Testo;
                EXPECT_GE(p.columnWidth(0) - Margini, Metrica.horizontalAdvance(Testo))
                    << Testo.toStdString() << ": panel " << p.width() << ", column " << p.columnWidth(0);
                EXPECT_LE(p.width(), f.cxSplitter1->width() / 2) << "the grid keeps its share";
            }
            EXPECT_TRUE(Visti.contains(Codice) && Visti.contains(Lungo)) << Visti.join(u',').toStdString();
        });
    }
}

// Past the first cell of the table or the last, in the grid and in the record panel, Tab and
// Shift+Tab have nowhere to go: the record is not left, and what is typed next goes into the same
// cell.
TEST_P(TestEditDbGrid, OltreLaPrimaEOltreLUltimaCellaIlTastoNonSposta) {
    struct TCaso {
        const char* Dove;
        bool Pannello;
        bool Ultima; // the table's last cell, else its first
    } const casi[] = {
        {"griglia, prima cella", false, false},
        {"griglia, ultima cella", false, true},
        {"pannello, primo campo", true, false},
        {"pannello, ultimo campo", true, true},
    };
    for (const TCaso& c : casi) {
        SCOPED_TRACE(c.Dove);
        QStringList record;
        ApriAVideo(QStringLiteral("codici"), [&](TEditDbGridForm& f) {
            QTableView& v = c.Pannello ? *f.cxDBVerticalGrid1 : *f.cxGrid1DBTableView1;
            (c.Ultima ? f.ButtonUltimo : f.ButtonPrimo)->click();
            f.ButtonModifica->click();
            const int riga = f.Modello->RigaCorrente();
            for (int i = 0; i < 3; ++i)
                record << f.Modello->index(riga, i).data().toString();
            const int campo = c.Ultima ? 2 : 0;
            const QModelIndex cella = c.Pannello ? f.ModelloRecord->index(campo, 0) : f.FiltroGriglia->index(riga, campo);
            ApriCella(v, cella);
            if (c.Ultima)
                PremiNelFocus(Qt::Key_Tab);
            else
                PremiConMaiuscolo(Qt::Key_Backtab);
            EXPECT_TRUE(EditorNelFocus(&v, cella, record[campo]));
            EXPECT_EQ(f.Modello->RigaCorrente(), riga);
            record[campo] = c.Ultima ? QStringLiteral("4") : QStringLiteral("X1");
            DigitaDaTastiera(c.Ultima ? QStringLiteral("4") : QStringLiteral("x1"));
            f.ButtonSalva->click();
        });
        EXPECT_TRUE(Righe().contains(record.join(u'|'))) << Righe().join(u',').toStdString();
        RipristinaCodici();
    }
}

// A text longer than its field, in the grid or in the record panel, is refused as the cell is left,
// naming the row and column (the field in the panel) and the limit; the record is not written
// until it is mended.
TEST_P(TestEditDbGrid, UnTestoPiuLungoDelCampoERifiutatoAllUscita) {
    const QString lungo = QStringLiteral("X").repeated(31);
    ApriAVideo(QStringLiteral("codici"), [&](TEditDbGridForm& f) {
        f.ButtonModifica->click();
        ApriCella(f, 1);
        DigitaDaTastiera(lungo);
        PremiNelFocus(Qt::Key_Tab);
        EXPECT_EQ(TestiDialoghi(), QStringList{QStringLiteral("Riga 1, colonna \"Descrizione\": \"") + lungo +
                                               QStringLiteral("\" ha 31 caratteri, il massimo è 30.\r\n"
                                                              "La riga resta com'era.")});
        EXPECT_TRUE(EditorNelFocus(f.cxGrid1DBTableView1, f.FiltroGriglia->index(0, 1), lungo));
        RisponditoreTest().Azzera();
        f.ButtonSalva->click();
        EXPECT_EQ(TestiDialoghi().size(), 1);
        EXPECT_EQ(f.Tabella()->State(), dsModifica);
        EXPECT_TRUE(EditorNelFocus(f.cxGrid1DBTableView1, f.FiltroGriglia->index(0, 1), lungo));
        PremiNelFocus(Qt::Key_End);
        PremiNelFocus(Qt::Key_Backspace);
        f.ButtonSalva->click();
        EXPECT_EQ(f.Tabella()->State(), dsNavigazione);

        // The record panel: each row a field of its own length.
        RisponditoreTest().Azzera();
        f.ButtonModifica->click();
        ApriCella(*f.cxDBVerticalGrid1, f.ModelloRecord->index(0, 0));
        DigitaDaTastiera(QStringLiteral("K").repeated(11));
        PremiNelFocus(Qt::Key_Tab);
        EXPECT_EQ(TestiDialoghi(), QStringList{QStringLiteral("Campo \"Codice\": \"KKKKKKKKKKK\" ha 11 caratteri, "
                                                              "il massimo è 10.\r\nLa riga resta com'era.")});
        f.ButtonAnnulla->click();
    });
    EXPECT_EQ(RigheTabella(QStringLiteral("codici"), QStringLiteral("key1")).front(),
              QStringLiteral("A1|") + lungo.left(30) + QStringLiteral("|1,5"));
}

// Notes the text of every key that reaches the watched widget.
class TTastiRicevuti : public QObject {
public:
    QString Testo;
    bool eventFilter(QObject*, QEvent* Evento) override {
        if (Evento->type() == QEvent::KeyPress)
            Testo += static_cast<QKeyEvent*>(Evento)->text();
        return false;
    }
};

TEST_P(TestEditDbGrid, LeMinuscoleDigitateDiventanoMaiuscole) {
    Apri(QStringLiteral("codici"), [](TEditDbGridForm& f) {
        TTastiRicevuti Ricevuti;
        f.cxGrid1DBTableView1->installEventFilter(&Ricevuti);
        for (const QString& t : {QStringLiteral("a"), QStringLiteral("z"), QStringLiteral("1"),
                                 QStringLiteral("è"), QStringLiteral("Q")}) {
            QKeyEvent Tasto(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, t);
            QCoreApplication::sendEvent(f.cxGrid1DBTableView1, &Tasto);
        }
        EXPECT_EQ(Ricevuti.Testo, QStringLiteral("AZ1èQ"));
    });
}

} // namespace

ZOV_SU_ENTRAMBI_I_MOTORI(TestEditDbGrid);
