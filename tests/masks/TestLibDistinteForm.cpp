// Itemized lists behind an amount field, on both engines: the field's button and the row's link
// key, the count and the total, the list's window with its edits, deletes and closing question,
// the save in one transaction, and the lists of two returns of one person.

#include "database/definizioni/LibResUtils.h"
#include "database/lock/LibLockUtils.h"
#include "database/sessione/LibDB.h"
#include "database/sessione/LibDBValori.h"
#include "masks/LibDistinteForm.h"
#include "masks/LibFinestraDistinte.h"
#include "masks/LibMaskForm.h"
#include "masks/LibMaskFormCampi.h"
#include "masks/LibMaskObjs.h"
#include "platform/Ambiente.h"
#include "shell/LibServiziEsterni.h"
#include "tests/support/MaschereTest.h"
#include "tests/support/Tastiera.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTreeWidget>
#include <cstdio>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

constexpr int Importo = 102;
constexpr int Key42 = 142;
const QString IdRigo = QStringLiteral("rata");
constexpr int PulsanteSi = 100;
constexpr int PulsanteNo = 101;
constexpr int PulsanteAnnulla = 102;

class TestDistinte : public TSessioneMaschereTest {
protected:
    // The list's window, shown, plays Copione, then the window's result is what it set.
    static void AccodaDistinta(std::function<void(TFinestraDistinte&)> Copione) {
        RisponditoreTest().AccodaFinestra([Copione = std::move(Copione)](QDialog& d) {
            auto& f = dynamic_cast<TFinestraDistinte&>(d);
            f.show();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&f));
            Copione(f);
            return f.result();
        });
    }
    // Items typed as a user types them: "Nuova", then for each its description, Tab, its amount
    // and Enter, which opens the next item.
    static void Digita(TFinestraDistinte& F, const QList<std::pair<QString, QString>>& Voci) {
        QTest::mouseClick(F.ButtonNuova, Qt::LeftButton);
        for (const auto& [descrizione, importo] : Voci) {
            DigitaNelFocus(descrizione);
            PremiNelFocus(Qt::Key_Tab);
            DigitaNelFocus(importo);
            PremiNelFocus(Qt::Key_Return);
        }
    }
    // A click on a cell of the list.
    static void Clicca(TFinestraDistinte& F, int Voce, int Colonna) {
        const QRect cella = F.TreeListDistinte->visualRect(F.TreeListDistinte->model()->index(Voce, Colonna));
        QTest::mouseClick(F.TreeListDistinte->viewport(), Qt::LeftButton, {}, cella.center());
    }
    static int Immagine() {
        const int i = GetMaskEditButtonIndex(Importo, QStringLiteral("Distinta"));
        return i < 0 ? -1 : GetMaskObj(Importo)->EditButtons[i]->ImageIndex;
    }
    static QStringList Voci(const QString& Chiave = {}) {
        return RigheQuery(QStringLiteral("select descriz, importo from ") + Tabella(IdResDistinte) +
                          (Chiave.isEmpty() ? QString() : QStringLiteral(" where key42 = \"") + Chiave + u'"'));
    }
};

ZOV_SU_ENTRAMBI_I_MOTORI(TestDistinte);

TEST_P(TestDistinte, UnImportoDigitatoVaAzzeratoPrimaDellaDistinta) {
    struct TCaso {
        double Valore;
        bool Apre;
    } casi[] = {{150, false}, {0, true}, {-5, true}};
    Apri(14, [&](TMaskForm&, TVistaMaskFormTest&) {
        AggiornaBottoneDistinta(Importo, IdRigo, Key42);
        for (const TCaso& c : casi) {
            RisponditoreTest().Azzera();
            SetMaskFloat(Importo, c.Valore);
            ApriDistinta(Importo, IdRigo, Key42);
            EXPECT_EQ(RisponditoreTest().FinestreMostrate().contains(QStringLiteral("DistinteForm")), c.Apre) << c.Valore;
            EXPECT_EQ(DialogoMostrato(QStringLiteral("Per inserire le distinte è necessario azzerare il campo.")), !c.Apre)
                << c.Valore;
        }
    });
}

TEST_P(TestDistinte, LeVociDannoIlTotaleArrotondatoAlCampo) {
    QString chiave;
    Apri(14, [&](TMaskForm&, TVistaMaskFormTest&) {
        AggiornaBottoneDistinta(Importo, IdRigo, Key42);
        chiave = GetMaskString(Key42);
        EXPECT_EQ(chiave, QStringLiteral("20250301101500000"));
        EXPECT_EQ(Immagine(), ImmagineDistintaVuota);
        EXPECT_EQ(GetMaskObj(Importo)->EditButtons.back()->Hint, QStringLiteral("Distinta: rata"));
        AccodaDistinta([](TFinestraDistinte& f) {
            EXPECT_EQ(f.windowTitle(), QStringLiteral("Distinta - RSSMRA80A01H501U - Importo"));
            EXPECT_EQ(f.LabelHeader->text(), f.windowTitle());
            Digita(f, {{QStringLiteral("Farmacia"), QStringLiteral("10,40")},
                       {QStringLiteral("Visita"), QStringLiteral("20,30")},
                       {QStringLiteral("Scontrino illeggibile"), {}}});
            EXPECT_EQ(f.TreeListDistinte->topLevelItem(2)->text(1), QStringLiteral("0,00"));
            EXPECT_EQ(f.EditTotale->text(), QStringLiteral("31,00"));
            EXPECT_TRUE(f.Form().Modificato);
            // A word being typed where an amount goes: the save stops at it, nothing else changes.
            Clicca(f, 1, 1);
            DigitaNelFocus(QStringLiteral("venti"));
            f.ButtonSalvaEdEsci->click();
            EXPECT_TRUE(DialogoMostrato(QStringLiteral(
                "Riga 2, colonna \"Importo\": \"venti\" non è un importo. La riga resta com'era.")))
                << MessaggiMostrati();
            EXPECT_EQ(f.result(), 0);
            EXPECT_EQ(f.TreeListDistinte->topLevelItem(1)->text(1), QStringLiteral("20,30"));
            EXPECT_EQ(GetCountDistinte(IdRigo, Key42), 0);
            // Escape drops the word; the blank item Enter opened after the last is not kept.
            PremiNelFocus(Qt::Key_Escape);
            f.ButtonSalvaEdEsci->click();
        });
        ApriDistinta(Importo, IdRigo, Key42);
        EXPECT_EQ(GetMaskFloat(Importo), 31);
        EXPECT_EQ(Immagine(), ImmagineDistintaPiena);
        EXPECT_EQ(GetCountDistinte(IdRigo, Key42), 3);
        EXPECT_EQ(GetTotaleDistinte(IdRigo, Key42), 31);
        // An identifier is a value, never SQL.
        EXPECT_EQ(GetCountDistinte(QStringLiteral("rata\" or \"1\"=\"1"), Key42), 0);
        EXPECT_EQ(GetCountDistinte(QStringLiteral("rata' or '1'='1"), Key42), 0);

        // Reopened: the items in their order; amounts with thousands; the last one deleted.
        AccodaDistinta([](TFinestraDistinte& f) {
            ASSERT_EQ(f.TreeListDistinte->topLevelItemCount(), 3);
            EXPECT_EQ(f.TreeListDistinte->topLevelItem(0)->text(0), QStringLiteral("Farmacia"));
            EXPECT_EQ(f.TreeListDistinte->topLevelItem(1)->text(1), QStringLiteral("20,30"));
            Clicca(f, 2, 1);
            DigitaNelFocus(QStringLiteral("1.234,5"));
            PremiNelFocus(Qt::Key_Enter, Qt::KeypadModifier);
            EXPECT_EQ(f.TreeListDistinte->topLevelItem(2)->text(1), QStringLiteral("1.234,50"));
            f.ButtonSalva->click();
            EXPECT_EQ(GetMaskFloat(Importo), 1265);
            RisponditoreTest().AccodaRisultato(PulsanteSi);
            f.TreeListDistinte->setCurrentItem(f.TreeListDistinte->topLevelItem(2));
            f.ButtonElimina->click();
            EXPECT_EQ(f.TreeListDistinte->topLevelItemCount(), 2);
            EXPECT_FALSE(f.Form().Modificato);
            f.reject();
        });
        ApriDistinta(Importo, IdRigo, Key42);
        EXPECT_TRUE(DialogoMostrato(QStringLiteral("Elimina elemento: Scontrino illeggibile")));
        EXPECT_EQ(GetMaskFloat(Importo), 31);
    });
    EXPECT_EQ(Voci(chiave), QStringList({"Farmacia|10,4", "Visita|20,3"}));
}

// A word where an amount goes, however the cell is left (a click on a command, on another cell,
// the window's closing): the message names it, the editor keeps it with the focus, the list and
// the table keep what they held; the amount typed next goes in, and the row is stored with it.
TEST_P(TestDistinte, UnImportoRifiutatoRestaNellaCellaComunqueLaSiLasci) {
    struct TCaso {
        const char* Come;
        std::function<void(TFinestraDistinte&)> Lascia;
    };
    const TCaso casi[] = {
        {"Salva", [](TFinestraDistinte& f) { QTest::mouseClick(f.ButtonSalva, Qt::LeftButton); }},
        {"Salva ed esci", [](TFinestraDistinte& f) { QTest::mouseClick(f.ButtonSalvaEdEsci, Qt::LeftButton); }},
        {"Nuova", [](TFinestraDistinte& f) { QTest::mouseClick(f.ButtonNuova, Qt::LeftButton); }},
        {"un'altra cella", [](TFinestraDistinte& f) { Clicca(f, 0, 0); }},
        {"Su", [](TFinestraDistinte&) { PremiNelFocus(Qt::Key_Up); }},
        {"Maiusc+Tab", [](TFinestraDistinte&) { PremiNelFocus(Qt::Key_Backtab, Qt::ShiftModifier); }},
        {"Tab con Maiusc", [](TFinestraDistinte&) { PremiNelFocus(Qt::Key_Tab, Qt::ShiftModifier); }},
        {"chiusura", [](TFinestraDistinte& f) { f.close(); }},
    };
    Apri(14, [&](TMaskForm&, TVistaMaskFormTest&) {
        AggiornaBottoneDistinta(Importo, IdRigo, Key42);
        for (const TCaso& c : casi) {
            SCOPED_TRACE(c.Come);
            RisponditoreTest().Azzera();
            AccodaDistinta([&](TFinestraDistinte& f) {
                QTest::mouseClick(f.ButtonNuova, Qt::LeftButton);
                DigitaNelFocus(QStringLiteral("VISITA2"));
                PremiNelFocus(Qt::Key_Tab);
                DigitaNelFocus(QStringLiteral("venti"));
                c.Lascia(f);
                EXPECT_TRUE(DialogoMostrato(QStringLiteral("Riga 1, colonna \"Importo\": \"venti\" non è un importo.")))
                    << MessaggiMostrati();
                EXPECT_TRUE(f.isVisible());
                EXPECT_TRUE(EditorNelFocus(f.TreeListDistinte, f.TreeListDistinte->model()->index(0, 1),
                                           QStringLiteral("venti")));
                ASSERT_EQ(f.Form().Voci().size(), 1);
                EXPECT_EQ(f.Form().Voci()[0].Importo, 0);
                EXPECT_EQ(GetCountDistinte(IdRigo, Key42), 0);
                // What is typed next replaces the word.
                DigitaNelFocus(QStringLiteral("20"));
                c.Lascia(f);
                if (f.isVisible())
                    QTest::mouseClick(f.ButtonSalvaEdEsci, Qt::LeftButton);
                EXPECT_FALSE(f.isVisible()) << MessaggiMostrati();
            });
            ApriDistinta(Importo, IdRigo, Key42);
            EXPECT_EQ(Voci(), QStringList{"VISITA2|20"});
            EXPECT_EQ(GetMaskFloat(Importo), 20);
            RisponditoreTest().AccodaRisultato(PulsanteSi);
            AccodaDistinta([](TFinestraDistinte& f) { f.ButtonEliminaTutte->click(); f.reject(); });
            ApriDistinta(Importo, IdRigo, Key42);
        }
    });
}

// A description typed as a keyboard sends it (Shift pressed for each capital, AltGr for the dash,
// the accented letter's own key), Tab, its amount, Tab, saved by "Salva ed esci": the table holds
// every character typed.
TEST_P(TestDistinte, UnaDescrizioneDigitataComeDaTastieraRestaIntera) {
    const QString descrizione = QStringLiteral("Visita Dott. D'Amico – Città");
    Apri(14, [&](TMaskForm&, TVistaMaskFormTest&) {
        AggiornaBottoneDistinta(Importo, IdRigo, Key42);
        AccodaDistinta([&](TFinestraDistinte& f) {
            QTest::mouseClick(f.ButtonNuova, Qt::LeftButton);
            DigitaDaTastiera(descrizione);
            PremiNelFocus(Qt::Key_Tab);
            DigitaDaTastiera(QStringLiteral("12,50"));
            PremiNelFocus(Qt::Key_Tab);
            EXPECT_EQ(f.TreeListDistinte->topLevelItem(0)->text(0), descrizione);
            QTest::mouseClick(f.ButtonSalvaEdEsci, Qt::LeftButton);
            EXPECT_FALSE(f.isVisible()) << MessaggiMostrati();
        });
        ApriDistinta(Importo, IdRigo, Key42);
    });
    EXPECT_EQ(Voci(), QStringList{descrizione + QStringLiteral("|12,5")});
}

// Shift+Tab, sent as a keyboard sends it, goes from an item's amount to its description and from
// its description to the amount of the item before, never to the same column of the row above;
// what is typed after it changes that cell alone. A description longer than the table's column is
// refused as it is left, naming row, column and limit.
TEST_P(TestDistinte, MaiuscTabTornaAllaCellaPrecedente) {
    int limite = 0;
    Apri(14, [&](TMaskForm&, TVistaMaskFormTest&) {
        AggiornaBottoneDistinta(Importo, IdRigo, Key42);
        AccodaDistinta([&](TFinestraDistinte& f) {
            Digita(f, {{QStringLiteral("Farmacia"), QStringLiteral("10")},
                       {QStringLiteral("Visita OcULISTica"), QStringLiteral("20")}});
            QAbstractItemModel& m = *f.TreeListDistinte->model();
            Clicca(f, 1, 1);
            PremiConMaiuscolo(Qt::Key_Backtab);
            EXPECT_TRUE(EditorNelFocus(f.TreeListDistinte, m.index(1, 0), QStringLiteral("Visita OcULISTica")));
            PremiNelFocus(Qt::Key_End);
            DigitaDaTastiera(QStringLiteral(" bis"));
            PremiConMaiuscolo(Qt::Key_Backtab);
            EXPECT_TRUE(EditorNelFocus(f.TreeListDistinte, m.index(0, 1), QStringLiteral("10,00")));
            EXPECT_EQ(f.Form().Voci()[0].Descrizione, QStringLiteral("Farmacia"));
            EXPECT_EQ(f.Form().Voci()[1].Descrizione, QStringLiteral("Visita OcULISTica bis"));

            // The description's column holds so many characters: one more is refused at Tab.
            limite = f.Form().LunghezzaDescrizione();
            PremiConMaiuscolo(Qt::Key_Backtab);
            const QString lungo = QStringLiteral("a").repeated(limite + 1);
            DigitaDaTastiera(lungo);
            PremiNelFocus(Qt::Key_Tab);
            EXPECT_EQ(TestiDialoghi(), QStringList{QStringLiteral("Riga 1, colonna \"Elementi\": \"") + lungo +
                                                   QStringLiteral("\" ha %1 caratteri, il massimo è %2.\r\n"
                                                                  "La riga resta com'era.")
                                                       .arg(limite + 1)
                                                       .arg(limite)});
            EXPECT_TRUE(EditorNelFocus(f.TreeListDistinte, m.index(0, 0), lungo));
            EXPECT_EQ(f.Form().Voci()[0].Descrizione, QStringLiteral("Farmacia"));
            RisponditoreTest().Azzera();
            PremiNelFocus(Qt::Key_End);
            PremiNelFocus(Qt::Key_Backspace);
            PremiNelFocus(Qt::Key_Tab);
            EXPECT_EQ(f.Form().Voci()[0].Descrizione, lungo.left(limite));
            EXPECT_TRUE(TestiDialoghi().isEmpty()) << MessaggiMostrati();
            QTest::mouseClick(f.ButtonSalvaEdEsci, Qt::LeftButton);
            EXPECT_FALSE(f.isVisible()) << MessaggiMostrati();
        });
        ApriDistinta(Importo, IdRigo, Key42);
    });
    EXPECT_EQ(Voci(), (QStringList{QStringLiteral("a").repeated(limite) + QStringLiteral("|10"),
                                   QStringLiteral("Visita OcULISTica bis|20")}));
}

// After Enter opens a new item, the cell highlighted is the one typed into, not its row's amount.
TEST_P(TestDistinte, LaCellaEvidenziataEQuellaDigitata) {
    Apri(14, [&](TMaskForm&, TVistaMaskFormTest&) {
        AggiornaBottoneDistinta(Importo, IdRigo, Key42);
        AccodaDistinta([](TFinestraDistinte& f) {
            Digita(f, {{QStringLiteral("Farmacia"), QStringLiteral("10")}});
            const QModelIndex nuova = f.TreeListDistinte->model()->index(1, 0);
            EXPECT_EQ(f.TreeListDistinte->selectionModel()->selectedIndexes(), QModelIndexList{nuova});
            auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
            ASSERT_TRUE(editor);
            EXPECT_EQ(f.TreeListDistinte->indexAt(editor->geometry().center()), nuova);
            PremiNelFocus(Qt::Key_Tab);
            EXPECT_EQ(f.TreeListDistinte->selectionModel()->selectedIndexes(),
                      QModelIndexList{f.TreeListDistinte->model()->index(1, 1)});
            RisponditoreTest().AccodaRisultato(PulsanteNo);
            f.reject();
        });
        ApriDistinta(Importo, IdRigo, Key42);
    });
}

// The total is the items' sum in whole euro, as the field takes it, and says so beside it.
TEST_P(TestDistinte, IlTotaleDiceCheEArrotondato) {
    Apri(14, [&](TMaskForm&, TVistaMaskFormTest&) {
        AggiornaBottoneDistinta(Importo, IdRigo, Key42);
        AccodaDistinta([](TFinestraDistinte& f) {
            Digita(f, {{QStringLiteral("Visita"), QStringLiteral("100,40")}, {QStringLiteral("Analisi"), QStringLiteral("150,35")}});
            EXPECT_EQ(f.EditTotale->text(), QStringLiteral("251,00"));
            EXPECT_TRUE(f.LabelDidascaliaTotale->isVisible());
            EXPECT_EQ(f.LabelDidascaliaTotale->text(),
                      QStringLiteral("Totale arrotondato all'unità di euro, riportato nel campo ") +
                          GetMaskObj(Importo)->DescrizioneCampo());
            f.ButtonSalvaEdEsci->click();
        });
        ApriDistinta(Importo, IdRigo, Key42);
        EXPECT_EQ(GetMaskFloat(Importo), 251);
    });
}

TEST_P(TestDistinte, CancellareLUltimaVoceSalvaUnaDistintaVuota) {
    Apri(14, [&](TMaskForm&, TVistaMaskFormTest&) {
        AggiornaBottoneDistinta(Importo, IdRigo, Key42);
        AccodaDistinta([](TFinestraDistinte& f) {
            Digita(f, {{QStringLiteral("Unica"), QStringLiteral("12")}});
            f.ButtonSalva->click();
            // A question closed without an answer deletes nothing.
            f.TreeListDistinte->setCurrentItem(f.TreeListDistinte->topLevelItem(0));
            f.ButtonElimina->click();
            EXPECT_EQ(f.TreeListDistinte->topLevelItemCount(), 1);
            RisponditoreTest().AccodaRisultato(PulsanteSi);
            f.ButtonElimina->click();
            f.reject();
        });
        ApriDistinta(Importo, IdRigo, Key42);
        EXPECT_EQ(GetMaskFloat(Importo), 0);
        EXPECT_EQ(Immagine(), ImmagineDistintaVuota);
        EXPECT_EQ(GetCountDistinte(IdRigo, Key42), 0);

        AccodaDistinta([](TFinestraDistinte& f) {
            Digita(f, {{QStringLiteral("a"), QStringLiteral("1")}, {QStringLiteral("b"), QStringLiteral("2")}});
            f.ButtonSalva->click();
            RisponditoreTest().AccodaRisultato(PulsanteSi);
            f.ButtonEliminaTutte->click();
            EXPECT_EQ(f.TreeListDistinte->topLevelItemCount(), 0);
            f.reject();
        });
        ApriDistinta(Importo, IdRigo, Key42);
        EXPECT_TRUE(DialogoMostrato(QStringLiteral("Eliminare tutte le distinte?")));
        EXPECT_EQ(GetCountDistinte(IdRigo, Key42), 0);
        EXPECT_EQ(GetMaskFloat(Importo), 0);
    });
    EXPECT_TRUE(Voci().isEmpty());
}

TEST_P(TestDistinte, LaChiaveDiCollegamentoEIlBottoneUnaSolaVolta) {
    Apri(14, [&](TMaskForm&, TVistaMaskFormTest&) {
        AggiornaBottoneDistinta(Importo, IdRigo, Key42);
        const QString chiave = GetMaskString(Key42);
        EXPECT_EQ(chiave.size(), 17);
        FissaAdesso(QDateTime(QDate(2025, 3, 2), QTime(9, 0)));
        AggiornaBottoneDistinta(Importo, IdRigo, Key42);
        AggiornaBottoneDistinta(Importo, QStringLiteral("altro"), Key42);
        EXPECT_EQ(GetMaskString(Key42), chiave);
        int pulsanti = 0;
        for (const auto& b : GetMaskObj(Importo)->EditButtons)
            pulsanti += b->HelpKeyword == QStringLiteral("Distinta");
        EXPECT_EQ(pulsanti, 1);
    });

    // During a recalculation the button and the key are left alone.
    Riga(14, {QStringLiteral("testo")}, {QStringLiteral("riga")});
    bool toccato = true;
    Azione = [&](const TEvento& e) {
        if (e.Msg != MSG_CALCOLO)
            return;
        AggiornaBottoneDistinta(Importo, IdRigo, Key42);
        toccato = GetMaskEditButtonIndex(Importo, QStringLiteral("Distinta")) >= 0 || !GetMaskString(Key42).isEmpty();
    };
    ASSERT_TRUE(Ricalcola(14));
    EXPECT_FALSE(toccato);
}

TEST_P(TestDistinte, ChiudereDopoUnaModificaChiede) {
    Apri(14, [&](TMaskForm&, TVistaMaskFormTest&) {
        AggiornaBottoneDistinta(Importo, IdRigo, Key42);
        AccodaDistinta([](TFinestraDistinte& f) {
            Digita(f, {{QStringLiteral("Spesa"), QStringLiteral("7")}});
            RisponditoreTest().AccodaRisultato(PulsanteAnnulla);
            f.reject();
            EXPECT_EQ(RisponditoreTest().Dialoghi().back().Testo,
                      QStringLiteral("La distinta è stata variata.\r\nSalvare le modifiche?"));
            EXPECT_TRUE(f.Form().Modificato);
            // The item typed, and the one Enter opened after it.
            EXPECT_EQ(f.TreeListDistinte->topLevelItemCount(), 2);
            EXPECT_EQ(f.result(), 0);
            RisponditoreTest().AccodaRisultato(PulsanteNo);
            f.reject();
        });
        ApriDistinta(Importo, IdRigo, Key42);
        EXPECT_EQ(GetCountDistinte(IdRigo, Key42), 0);

        AccodaDistinta([](TFinestraDistinte& f) {
            Digita(f, {{QStringLiteral("Spesa"), QStringLiteral("7")}});
            RisponditoreTest().AccodaRisultato(PulsanteSi);
            f.reject();
        });
        ApriDistinta(Importo, IdRigo, Key42);
        EXPECT_EQ(GetCountDistinte(IdRigo, Key42), 1);
        EXPECT_EQ(GetMaskFloat(Importo), 7);
    });
}

TEST_P(TestDistinte, IdentificativiMancanti) {
    EXPECT_EQ(GetCountDistinte(IdRigo, Key42), 0); // no mask open
    Apri(14, [&](TMaskForm&, TVistaMaskFormTest&) {
        ApriDistinta(Importo, IdRigo, Key42);
        EXPECT_EQ(GetCountDistinte(IdRigo, 999), 0);
        EXPECT_EQ(GetCountDistinte(IdRigo, Key42), 0);
        AggiornaBottoneDistinta(Importo, QString(), Key42);
        EXPECT_EQ(GetCountDistinte(QString(), Key42), 0);
        EXPECT_EQ(GetTotaleDistinte(QString(), Key42), 0);
        SetMaskString(Key42, QStringLiteral("20250301101500000"));
        ApriDistinta(Importo, QString(), Key42);
    });
    for (const char* t : {"IdMask42 non assegnato", "IdRigo non assegnato: AggiornaBottoneDistinta",
                          "IdRigo non assegnato: GetCountDistinte", "IdRigo non assegnato: GetTotaleDistinte",
                          "IdRigo non assegnato: ApriDistinta"})
        EXPECT_TRUE(DialogoMostrato(QString::fromUtf8(t))) << t << "\n" << MessaggiMostrati();
    EXPECT_FALSE(RisponditoreTest().FinestreMostrate().contains(QStringLiteral("DistinteForm")));
}

TEST_P(TestDistinte, UnSalvataggioCheFallisceLasciaDistintaECampo) {
    ASSERT_NO_FATAL_FAILURE(RifiutaInserimenti(Tabella(IdResDistinte), QStringLiteral("descriz")));
    Apri(14, [&](TMaskForm&, TVistaMaskFormTest&) {
        AggiornaBottoneDistinta(Importo, IdRigo, Key42);
        AccodaDistinta([](TFinestraDistinte& f) {
            Digita(f, {{QStringLiteral("Buona"), QStringLiteral("5")}});
            f.ButtonSalva->click();
            Digita(f, {{QStringLiteral("FALLISCE"), QStringLiteral("9")}});
            f.ButtonSalvaEdEsci->click();
            // Not saved: the window stays with its edits.
            EXPECT_TRUE(f.Form().Modificato);
            EXPECT_EQ(f.result(), 0);
            EXPECT_EQ(f.TreeListDistinte->topLevelItemCount(), 2);
            RisponditoreTest().AccodaRisultato(PulsanteNo);
            f.reject();
        });
        ApriDistinta(Importo, IdRigo, Key42);
        EXPECT_EQ(GetMaskFloat(Importo), 5);
        EXPECT_EQ(GetCountDistinte(IdRigo, Key42), 1);
    });
    EXPECT_EQ(Voci(), QStringList({"Buona|5"}));
}

TEST_P(TestDistinte, DiecimilaVociInUnSalvataggio) {
    Apri(14, [&](TMaskForm&, TVistaMaskFormTest&) {
        AggiornaBottoneDistinta(Importo, IdRigo, Key42);
        TDistinteForm form(Importo, IdRigo, Key42, GetMaskString(Key42));
        for (int i = 0; i < 10000; ++i) {
            form.Nuova();
            form.ImpostaDescrizione(i, QStringLiteral("voce %1 ").arg(i) + QString(150, u'x'));
            form.ImpostaImporto(i, QStringLiteral("0,01"));
        }
        ASSERT_TRUE(form.SalvaDistinte());
        EXPECT_EQ(GetMaskFloat(Importo), 100);
        EXPECT_EQ(GetCountDistinte(IdRigo, Key42), 10000);
        TDistinteForm riletta(Importo, IdRigo, Key42, GetMaskString(Key42));
        ASSERT_TRUE(riletta.BuildDistinteForm());
        ASSERT_EQ(riletta.Voci().size(), 10000);
        // The description keeps to the table's length; the order is the list's.
        EXPECT_EQ(riletta.Voci()[9999].Descrizione.size(), 100);
        EXPECT_TRUE(riletta.Voci()[9999].Descrizione.startsWith(QStringLiteral("voce 9999 ")));
        EXPECT_EQ(riletta.Totale(), 100);
    });
}

TEST_P(TestDistinte, DueDichiarazioniDellaStessaPersonaHannoListeSeparate) {
    const QString seconda = CodFisc + QStringLiteral("_2");
    ASSERT_TRUE(InsertValoreCampo(Tabella(3), {QStringLiteral("key1")}, {seconda}));
    QString chiavi[2];
    for (int n = 0; n < 2; ++n) {
        PrgConf.CurrDich.CodFiscEsteso = n == 0 ? CodFisc : seconda;
        FissaAdesso(QDateTime(QDate(2025, 3, 1), QTime(10, 15 + n)));
        Apri(14, [&](TMaskForm&, TVistaMaskFormTest&) {
            AggiornaBottoneDistinta(Importo, IdRigo, Key42);
            chiavi[n] = GetMaskString(Key42);
            EXPECT_EQ(GetCountDistinte(IdRigo, Key42), 0);
            AccodaDistinta([n](TFinestraDistinte& f) {
                for (int i = 0; i <= n; ++i)
                    Digita(f, {{QStringLiteral("voce %1").arg(i), QStringLiteral("1")}});
                f.ButtonSalvaEdEsci->click();
            });
            ApriDistinta(Importo, IdRigo, Key42);
            EXPECT_TRUE(SalvaMaskForm());
        });
    }
    EXPECT_NE(chiavi[0], chiavi[1]);
    EXPECT_EQ(Voci(chiavi[0]).size(), 1);
    EXPECT_EQ(Voci(chiavi[1]).size(), 2);
    // Each return's row finds its own list again.
    PrgConf.CurrDich.CodFiscEsteso = CodFisc;
    Apri(14, [&](TMaskForm&, TVistaMaskFormTest&) {
        EXPECT_EQ(GetMaskString(Key42), chiavi[0]);
        EXPECT_EQ(GetCountDistinte(IdRigo, Key42), 1);
        EXPECT_EQ(GetMaskFloat(Importo), 1);
    });
}

// The other workstation's list: it selects the taxpayer, adds a row to the list of the field and
// saves it as its window does.
bool SalvaAltrove(TLockPeer& B, const QString& Chiave, const QString& Descrizione, int Importo) {
    return B.Comando(QStringLiteral("distinta %1 %2 %3 descriz=%4 importo=%5")
                         .arg(IdResDistinte)
                         .arg(IdRigo, Chiave, Descrizione)
                         .arg(Importo)) == 1;
}

// Another workstation saves the list after this window read it: this window's save writes nothing
// over it and says so, and what was typed stays in the window.
TEST_P(TestDistinte, UnaDistintaNonScriveSopraQuelloCheUnAltraPostazioneHaSalvatoDopoLaLettura) {
    const QString chiave = QStringLiteral("20250301101500000");
    auto b = AltraPostazione();
    ASSERT_EQ(b->Comando(QStringLiteral("indice MASCHERE-TEST.INF")), 1);
    TDistinteForm f(Importo, IdRigo, Key42, chiave);
    ASSERT_TRUE(f.BuildDistinteForm());
    ASSERT_EQ(b->Comando(QStringLiteral("seleziona ") + CodFisc), lrPreso);
    ASSERT_TRUE(SalvaAltrove(*b, chiave, QStringLiteral("altra"), 3000));
    ASSERT_EQ(b->Comando(QStringLiteral("end share ") + CodFisc), 1);
    f.Nuova();
    f.ImpostaDescrizione(0, QStringLiteral("mia"));
    ASSERT_TRUE(f.ImpostaImporto(0, QStringLiteral("2000")));
    RisponditoreTest().Azzera();
    EXPECT_FALSE(f.SalvaDistinte());
    const QStringList messaggi = TestiDialoghi();
    ASSERT_EQ(messaggi.size(), 1) << MessaggiMostrati();
    EXPECT_TRUE(messaggi[0].startsWith(QStringLiteral("La distinta non è stata salvata.\r\nDopo la lettura di questa "
                                                      "distinta, un'altra postazione l'ha modificata.")))
        << messaggi[0].toStdString();
    EXPECT_EQ(Voci(chiave), QStringList{QStringLiteral("altra|3000")});
    ASSERT_EQ(f.Voci().size(), 1);
    EXPECT_EQ(f.Voci()[0].Descrizione, QStringLiteral("mia"));
    EXPECT_TRUE(f.Modificato);
    // Read again, the list is saved with the other's row.
    ASSERT_TRUE(f.BuildDistinteForm());
    f.Nuova();
    f.ImpostaDescrizione(1, QStringLiteral("mia"));
    ASSERT_TRUE(f.ImpostaImporto(1, QStringLiteral("2000")));
    EXPECT_TRUE(f.SalvaDistinte()) << MessaggiMostrati();
    QStringList voci = Voci(chiave);
    voci.sort();
    EXPECT_EQ(voci, (QStringList{QStringLiteral("altra|3000"), QStringLiteral("mia|2000")}));
}

// Another workstation holds the return: the list's save is refused with one message, and the list
// turns read-only with its section. Nothing typed reaches the list any more, its commands that
// change or save it are off, and closing it asks nothing.
TEST_P(TestDistinte, UnaDistintaRifiutataPerLaDichiarazioneDiUnAltraPostazioneDiventaDiSolaConsultazione) {
    auto b = AltraPostazione();
    ASSERT_EQ(b->Comando(QStringLiteral("indice MASCHERE-TEST.INF")), 1);
    Apri(14, [&](TMaskForm& m, TVistaMaskFormTest&) {
        AggiornaBottoneDistinta(Importo, IdRigo, Key42);
        ASSERT_EQ(b->Comando(QStringLiteral("seleziona ") + CodFisc), lrPreso);
        AccodaDistinta([](TFinestraDistinte& f) {
            Digita(f, {{QStringLiteral("mia"), QStringLiteral("20")}});
            RisponditoreTest().Azzera();
            f.ButtonSalva->click();
            ASSERT_EQ(TestiDialoghi().size(), 1) << MessaggiMostrati();
            EXPECT_TRUE(TestiDialoghi()[0].startsWith(QStringLiteral("La distinta non è stata salvata.\r\nLa dichiarazione ") +
                                                      CodFisc + QStringLiteral(" è ora in uso da bianchi")))
                << MessaggiMostrati();
            EXPECT_TRUE(f.Form().SolaConsultazione());
            for (const QPushButton* b : {f.ButtonSalva, f.ButtonSalvaEdEsci, f.ButtonNuova, f.ButtonElimina, f.ButtonEliminaTutte})
                EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
            EXPECT_TRUE(f.ButtonExcel->isEnabled());
            Clicca(f, 0, 0);
            DigitaDaTastiera(QStringLiteral("altra"));
            PremiNelFocus(Qt::Key_Tab);
            EXPECT_EQ(f.TreeListDistinte->topLevelItem(0)->text(0), QStringLiteral("mia"));
            ASSERT_FALSE(f.Form().Voci().isEmpty());
            EXPECT_EQ(f.Form().Voci()[0].Descrizione, QStringLiteral("mia"));
            RisponditoreTest().Azzera();
            f.reject();
            EXPECT_FALSE(f.isVisible());
            EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
        });
        ApriDistinta(Importo, IdRigo, Key42);
        EXPECT_TRUE(m.QuadroSolaConsultazione());
        EXPECT_TRUE(m.Caption.endsWith(QStringLiteral(" (Quadro di sola consultazione)"))) << m.Caption.toStdString();
        // The section's own save says why, and writes nothing.
        RisponditoreTest().Azzera();
        EXPECT_FALSE(SalvaMaskForm());
        EXPECT_TRUE(DialogoMostrato(QStringLiteral("Il quadro non è stato salvato.\r\nLa dichiarazione ") + CodFisc))
            << MessaggiMostrati();
    });
    EXPECT_TRUE(Voci().isEmpty());
    ASSERT_EQ(b->Comando(QStringLiteral("end share ") + CodFisc), 1);
}

// The list has been saved twice, so this workstation's look at the lock list has the list as it
// read it; another workstation takes the return right before the next save. That save sees it:
// it writes nothing and says who holds the return.
TEST_P(TestDistinte, UnSalvataggioVedeLaDichiarazionePresaDaUnAltraPostazioneSubitoPrima) {
    const QString chiave = QStringLiteral("20250301101500000");
    auto b = AltraPostazione();
    ASSERT_EQ(b->Comando(QStringLiteral("indice MASCHERE-TEST.INF")), 1);
    TDistinteForm f(Importo, IdRigo, Key42, chiave);
    ASSERT_TRUE(f.BuildDistinteForm());
    f.Nuova();
    f.ImpostaDescrizione(0, QStringLiteral("mia"));
    for (const QString& importo : {QStringLiteral("1000"), QStringLiteral("2000")}) {
        ASSERT_TRUE(f.ImpostaImporto(0, importo));
        ASSERT_TRUE(f.SalvaDistinte()) << MessaggiMostrati();
    }
    ASSERT_EQ(b->Comando(QStringLiteral("seleziona ") + CodFisc), lrPreso);
    ASSERT_TRUE(f.ImpostaImporto(0, QStringLiteral("3000")));
    RisponditoreTest().Azzera();
    EXPECT_FALSE(f.SalvaDistinte());
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("La distinta non è stata salvata.\r\nLa dichiarazione ") + CodFisc +
                                QStringLiteral(" è ora in uso da bianchi sul computer pc-altro (")))
        << MessaggiMostrati();
    EXPECT_EQ(Voci(chiave), QStringList{QStringLiteral("mia|2000")});
    ASSERT_EQ(b->Comando(QStringLiteral("end share ") + CodFisc), 1);
}

// The server restarts while this workstation holds the taxpayer with a list open, and does not come
// back in time: another workstation takes the taxpayer. This window's save writes nothing and says
// who holds the return now, keeping what was typed; the other's list stays as it saves it.
class TestDistinteInterruzione : public TestDistinte {
protected:
    bool ServerProprio() const override { return true; }
    void Riordina() override {
        RiprendiServer();
        TestDistinte::Riordina();
    }
};

ZOV_SU_ENTRAMBI_I_MOTORI(TestDistinteInterruzione);

TEST_P(TestDistinteInterruzione, UnaDistintaDiUnaDichiarazionePresaDaUnAltraPostazioneNonSiSalva) {
    if (!IsPostgreSQL())
        GTEST_SKIP() << "la vita del server di SQLite è quella della sua macchina: un riavvio ferma ogni programma";
    const auto mantenimento = LockSenzaMantenimento();
    const QString chiave = QStringLiteral("20250301101500000");
    ASSERT_TRUE(StartLock(CodFisc, ltShareKey, QStringLiteral("Stato quadri"), false));
    TDistinteForm f(Importo, IdRigo, Key42, chiave);
    ASSERT_TRUE(f.BuildDistinteForm());
    ASSERT_NO_FATAL_FAILURE(RiavviaServer());
    auto b = AltraPostazione();
    ASSERT_EQ(b->Comando(QStringLiteral("indice MASCHERE-TEST.INF")), 1);
    ASSERT_EQ(b->Comando(QStringLiteral("riconferma 0")), 1);
    ASSERT_EQ(b->Comando(QStringLiteral("seleziona ") + CodFisc), lrPreso);
    f.Nuova();
    f.ImpostaDescrizione(0, QStringLiteral("mia"));
    ASSERT_TRUE(f.ImpostaImporto(0, QStringLiteral("2000")));
    RisponditoreTest().Azzera();
    EXPECT_FALSE(f.SalvaDistinte());
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("La distinta non è stata salvata.\r\nLa dichiarazione ") + CodFisc +
                                QStringLiteral(" è ora in uso da bianchi sul computer pc-altro (")))
        << MessaggiMostrati();
    EXPECT_TRUE(Voci(chiave).isEmpty());
    ASSERT_EQ(f.Voci().size(), 1);
    EXPECT_EQ(f.Voci()[0].Descrizione, QStringLiteral("mia"));
    // The other workstation's save is its own, and this one's next try writes nothing either.
    ASSERT_TRUE(SalvaAltrove(*b, chiave, QStringLiteral("altra"), 3000));
    EXPECT_FALSE(f.SalvaDistinte());
    EXPECT_EQ(Voci(chiave), QStringList{QStringLiteral("altra|3000")});
    EXPECT_TRUE(EndLock(CodFisc, ltShareKey));
}

// The server stops while a list holds a typed item: its save asks nothing step by step; one
// message names the list and the cause and offers to try again once, the second attempt ends with
// a message that only closes. The items stay in the window and are saved once the server is back.
TEST_P(TestDistinteInterruzione, UnaDistintaSalvataDuranteUnInterruzioneLoDiceInUnSoloMessaggio) {
    const QString chiave = QStringLiteral("20250301101500000");
    TDistinteForm f(Importo, IdRigo, Key42, chiave);
    ASSERT_TRUE(f.BuildDistinteForm());
    f.Nuova();
    f.ImpostaDescrizione(0, QStringLiteral("mia"));
    ASSERT_TRUE(f.ImpostaImporto(0, QStringLiteral("2000")));
    ASSERT_NO_FATAL_FAILURE(InterrompiServer());
    RisponditoreTest().Azzera();
    EXPECT_FALSE(f.SalvaDistinte());
    ASSERT_EQ(RisponditoreTest().Dialoghi().size(), 2u) << MessaggiMostrati();
    for (const TRichiestaDialogo& d : RisponditoreTest().Dialoghi()) {
        // How the list is named is in the table of the messages' words (tests/program).
        EXPECT_TRUE(d.Testo.startsWith(QStringLiteral("Non è stato possibile salvare:\r\n"))) << d.Testo.toStdString();
        EXPECT_FALSE(d.Dettagli.isEmpty());
    }
    EXPECT_EQ(RisponditoreTest().Dialoghi()[0].Pulsanti, (QStringList{QStringLiteral("Riprova"), QStringLiteral("Annulla")}));
    EXPECT_TRUE(RisponditoreTest().Dialoghi()[1].Pulsanti.isEmpty());
    ASSERT_EQ(f.Voci().size(), 1);
    EXPECT_EQ(f.Voci()[0].Descrizione, QStringLiteral("mia"));

    ASSERT_NO_FATAL_FAILURE(RiprendiServer());
    RisponditoreTest().Azzera();
    EXPECT_TRUE(f.SalvaDistinte()) << MessaggiMostrati();
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
    EXPECT_EQ(Voci(chiave), QStringList{QStringLiteral("mia|2000")});
}

// The processes of SalvataggiContemporaneiDellaStessaDistintaSiSeguono, and what each reports.
constexpr int ProcessiDistinta = 4;
constexpr int SalvataggiPerProcesso = 100;
const QString ChiaveContesa = QStringLiteral("20250301101500000");

// The list that process n saves: 4 or 5 items, each described by the process, of 1 euro.
int VociDelProcesso(int Processo) {
    return 4 + Processo % 2;
}

// A list read back is one process's list, whole: never the rows of two saves together.
bool DistintaIntera(const QStringList& Descrizioni) {
    if (Descrizioni.isEmpty() || Descrizioni.count(Descrizioni.front()) != Descrizioni.size())
        return false;
    const int processo = Descrizioni.front().mid(1).toInt();
    return Descrizioni.size() == VociDelProcesso(processo);
}

QStringList DescrizioniContese() {
    return RigheQuery(QStringLiteral("select descriz from ") + GetNomeTabellaDaIdRes(IdResDistinte) +
                      QStringLiteral(" where key42 = \"") + ChiaveContesa + u'"');
}

// Several workstations save the same field's list at once, over and over, each over the list as it
// read it (none yet): the saves follow each other, and once one is stored the others' reads are out
// of date: they are refused, never written over it. So one workstation stores all its saves, the
// others none, and every read-back, and the list left at the end, is one save's list whole.
TEST_P(TestDistinte, SalvataggiContemporaneiDellaStessaDistintaSiSeguono) {
    std::vector<std::unique_ptr<QProcess>> figli;
    for (int n = 1; n <= ProcessiDistinta; ++n) {
        auto figlio = std::make_unique<QProcess>();
        QProcessEnvironment ambiente = AmbienteFiglio();
        ambiente.insert(QStringLiteral("ZOV_FIGLIO_DISTINTA"), QString::number(n));
        figlio->setProcessEnvironment(ambiente);
        figlio->start(QCoreApplication::applicationFilePath(),
                      {QStringLiteral("--gtest_filter=TestDistinteFiglio.SalvaLaStessaDistinta")});
        figli.push_back(std::move(figlio));
    }
    int vincitori = 0;
    for (auto& figlio : figli) {
        ASSERT_TRUE(figlio->waitForFinished(600000));
        const QString uscita = QString::fromUtf8(figlio->readAllStandardOutput());
        const auto esito = QRegularExpression(QStringLiteral("^ESITO salvati=(\\d+) intere=(\\d+) rifiutati=(\\d+)$"),
                                              QRegularExpression::MultilineOption)
                               .match(uscita);
        ASSERT_TRUE(esito.hasMatch()) << uscita.toStdString();
        EXPECT_EQ(figlio->exitCode(), 0) << uscita.toStdString();
        const int salvati = esito.captured(1).toInt();
        EXPECT_TRUE(salvati == 0 || salvati == SalvataggiPerProcesso) << salvati;
        EXPECT_EQ(esito.captured(2).toInt(), salvati);
        EXPECT_EQ(esito.captured(3).toInt(), SalvataggiPerProcesso - salvati);
        vincitori += salvati > 0;
    }
    EXPECT_EQ(vincitori, 1);
    EXPECT_TRUE(DistintaIntera(DescrizioniContese())) << DescrizioniContese().join(u',').toStdString();
}

// One process of SalvataggiContemporaneiDellaStessaDistintaSiSeguono: saves its list over and
// over and reads back, after each save, the list the table holds.
TEST(TestDistinteFiglio, SalvaLaStessaDistinta) {
    const int processo = qEnvironmentVariableIntValue("ZOV_FIGLIO_DISTINTA");
    if (processo <= 0)
        GTEST_SKIP() << "solo come processo figlio di SalvataggiContemporaneiDellaStessaDistintaSiSeguono";
    ASSERT_FALSE(ConnettiDatabaseDelPadre().isEmpty());
    ASSERT_TRUE(CreaResInfoList(QStringLiteral("MASCHERE-TEST.INF")));
    PrgConf.CurrDich.CodFiscReale = QStringLiteral("RSSMRA80A01H501U");
    PrgConf.CurrDich.CodFiscEsteso = PrgConf.CurrDich.CodFiscReale;
    int salvati = 0, intere = 0;
    {
        TDistinteForm f(Importo, IdRigo, Key42, ChiaveContesa);
        for (int i = 0; i < VociDelProcesso(processo); ++i) {
            f.Nuova();
            f.ImpostaDescrizione(i, QStringLiteral("P%1").arg(processo));
            f.ImpostaImporto(i, QStringLiteral("1"));
        }
        for (int giro = 0; giro < SalvataggiPerProcesso; ++giro) {
            if (!f.SalvaDistinte())
                continue;
            ++salvati;
            if (DistintaIntera(DescrizioniContese()))
                ++intere;
        }
    }
    // Every save that was not stored was refused for another's list, and said so.
    const QStringList messaggi = TestiDialoghi();
    const auto rifiutati = std::count_if(messaggi.begin(), messaggi.end(), [](const QString& m) {
        return m.contains(QStringLiteral("Dopo la lettura di questa distinta, un'altra postazione l'ha modificata."));
    });
    std::printf("ESITO salvati=%d intere=%d rifiutati=%d\n", salvati, intere, int(rifiutati));
    std::fflush(stdout);
    FreeResInfoList();
    FreeConnessioneSQLServer(UniDB);
    AzzeraPrgConf();
    EXPECT_EQ(salvati + rifiutati, SalvataggiPerProcesso) << messaggi.join(u'\n').toStdString();
}

// A list belongs to its return, not to the person: two returns of one person whose rows hold the
// same link key (as a return copied whole keeps them) each see and save only their own list, and
// a row copied onto the other return takes a copy of its list under that return.
TEST_P(TestDistinte, OgniDichiarazioneVedeLaSuaDistinta) {
    const QString seconda = CodFisc + QStringLiteral("_2");
    const QString chiave = QStringLiteral("20250101000000000");
    ASSERT_TRUE(InsertValoreCampo(Tabella(3), {QStringLiteral("key1")}, {seconda}));
    Riga(14, {QStringLiteral("key42")}, {chiave});
    Riga(14, {QStringLiteral("key1"), QStringLiteral("key42")}, {seconda, chiave});
    const auto distinta = [&](const QString& Dichiarazione, int Viste, const QStringList& Aggiunte) {
        SCOPED_TRACE(Dichiarazione.toStdString());
        PrgConf.CurrDich.CodFiscEsteso = Dichiarazione;
        Apri(14, [&](TMaskForm&, TVistaMaskFormTest&) {
            AggiornaBottoneDistinta(Importo, IdRigo, Key42);
            EXPECT_EQ(GetMaskString(Key42), chiave);
            EXPECT_EQ(GetCountDistinte(IdRigo, Key42), Viste);
            AccodaDistinta([&](TFinestraDistinte& f) {
                EXPECT_EQ(f.TreeListDistinte->topLevelItemCount(), Viste);
                for (const QString& d : Aggiunte)
                    Digita(f, {{d, QStringLiteral("1")}});
                f.ButtonSalvaEdEsci->click();
            });
            ApriDistinta(Importo, IdRigo, Key42);
            EXPECT_EQ(GetMaskFloat(Importo), Viste + Aggiunte.size());
            EXPECT_TRUE(SalvaMaskForm());
        });
    };
    distinta(seconda, 0, {QStringLiteral("seconda 1"), QStringLiteral("seconda 2")});
    distinta(CodFisc, 0, {QStringLiteral("prima 1")});
    distinta(seconda, 2, {});
    distinta(CodFisc, 1, {});
    const QString voci = QStringLiteral("select key1, key42, descriz from ") + Tabella(IdResDistinte) +
                         QStringLiteral(" order by key1, key42, descriz");
    EXPECT_EQ(RigheQuery(voci), QStringList({CodFisc + u'|' + chiave + QStringLiteral("|prima 1"),
                                             seconda + u'|' + chiave + QStringLiteral("|seconda 1"),
                                             seconda + u'|' + chiave + QStringLiteral("|seconda 2")}));

    // The plain return's row copied onto the further return, in place of its row.
    ServiziEsterni().ViewDBGridFormBySQLDefWidth = [&](const TGrigliaSelezione&, QString& Scelta) {
        Scelta = seconda;
        return true;
    };
    RisponditoreTest().AccodaRisultato(PulsanteSi);
    PrgConf.CurrDich.CodFiscEsteso = CodFisc;
    Apri(14, [&](TMaskForm& F, TVistaMaskFormTest&) { F.Duplica(); });
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Duplica effettuata"))) << MessaggiMostrati();
    const QStringList righe = RigheQuery(QStringLiteral("select key42 from ") + Tabella(14) +
                                         QStringLiteral(" where key1 = \"") + seconda + u'"');
    ASSERT_EQ(righe.size(), 1);
    EXPECT_NE(righe[0], chiave);
    EXPECT_EQ(RigheQuery(voci).filter(righe[0]), QStringList({seconda + u'|' + righe[0] + QStringLiteral("|prima 1")}));
}

} // namespace
