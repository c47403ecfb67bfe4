// The "Verificata" box of the running program with every subsystem registered as the program's
// start registers them, on both engines: a return is verified only when its computed sections are
// made and its frontispiece's boxes name the sections it holds; "Ricalcolo" makes it verifiable.

#include "database/definizioni/LibTabelleGenerali.h"
#include "masks/LibMaskForm.h"
#include "masks/LibMaskFormCampi.h"
#include "program/Y317Prg.h"
#include "program/Y317Servizi.h"
#include "sections/QuadroRC.h"
#include "shell/LibMainForm.h"
#include "shell/LibServiziEsterni.h"
#include "shell/LibStatoQuadri.h"
#include "tests/support/DatabaseTest.h"
#include "tests/support/MaschereTest.h"
#include "tests/support/PercorsiBuild.h"
#include "tests/support/ProgrammaCompletoTest.h"
#include "tests/support/Tastiera.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QTest>

namespace {

// Opens the section from the tree, plays Copione in it and saves it as the user does.
void ApriESalva(int Numero, const std::function<void(TVistaMaskFormTest&)>& Copione = {}) {
    EXPECT_TRUE(ApriESalvaQuadro(Numero, Copione)) << Numero << TestiDialoghi().join(u'|').toStdString();
}

// An employee's RC typed in its mask and saved.
void SalvaRC() {
    ApriESalva(406, [](TVistaMaskFormTest& V) {
        const std::pair<int, const char*> Digitati[] = {{101, "2"},   {102, "1"},    {103, "32000"}, {115, "365"},
                                                        {2132, "2"},  {1121, "3000"}, {122, "6400"}};
        for (const auto& [IdMask, Testo] : Digitati) {
            ASSERT_TRUE(V.Digita(IdMask, QLatin1String(Testo))) << IdMask;
            V.Esci();
        }
    });
}

// The user ticks "Verificata": whether the return Codice is verified afterwards, and what was said.
bool Verifica(const QString& Codice, QStringList& Detto) {
    RisponditoreTest().Azzera();
    MainForm->CheckVerificata->click();
    QCoreApplication::processEvents();
    Detto = TestiDialoghi();
    return IsDichiarazioneVerificata(Codice) && MainForm->CheckVerificata->isChecked();
}

} // namespace

class TestVerificata : public ProgrammaCompletoTest {
protected:

    // The values of the return's RN row, each "column=value", without the time and user of its
    // last write.
    static QStringList DatiRN() {
        const QStringList Righe =
            RigheQuery("select * from " + GetNomeTabellaDaIdRes(19) + " where key1 = " + Letterale(Reale), true);
        if (Righe.size() != 1)
            return {};
        QStringList Valori = Righe.front().split(u'|');
        Valori.removeIf([](const QString& v) { return v.startsWith(u"ultmoddate=") || v.startsWith(u"username="); });
        return Valori;
    }
};

// RC typed: refused, its box not ticked. RN made through its mask but not RX: refused, RX not
// computed. After "Ricalcolo" the return is verified.
TEST_P(TestVerificata, SoloUnaDichiarazioneCalcolataEConCaselleGiuste) {
    NelProgramma([] {
        MainForm->EditDich->setEditText(Reale);
        ASSERT_TRUE(MainForm->ConvalidaDichiarante(false, true));
        ASSERT_FALSE(MainForm->CheckVerificata->isHidden());
        SalvaRC();
        QStringList detto;
        EXPECT_FALSE(Verifica(Reale, detto));
        EXPECT_EQ(detto, QStringList{"Impossibile eseguire l'operazione richiesta:\r\nIn quanto le caselle dei quadri "
                                     "compilati del frontespizio non corrispondono ai quadri:\r\nRC\r\nEseguire il "
                                     "\"Ricalcolo\" della dichiarazione."});

        ApriESalva(122);
        EXPECT_FALSE(Verifica(Reale, detto));
        ASSERT_EQ(detto.size(), 1);
        EXPECT_TRUE(detto[0].startsWith(QStringLiteral("Impossibile eseguire l'operazione richiesta:\r\nIn quanto non "
                                                       "sono stati calcolati i quadri:\r\nQuadro RX")))
            << detto[0].toStdString();

        RisponditoreTest().Azzera();
        ExecuteMenuCommand(202);
        EXPECT_TRUE(Verifica(Reale, detto)) << detto.join(u'|').toStdString();
    });
}

// After "Ricalcolo", RN opened from the tree in its own window and closed with Esc: nothing was
// saved, so its row stays as it was, no section is marked to be recalculated and the return can
// still be verified.
TEST_P(TestVerificata, UnQuadroChiusoSenzaSalvareNonSegnaNulla) {
    NelProgramma([] {
        MainForm->EditDich->setEditText(Reale);
        ASSERT_TRUE(MainForm->ConvalidaDichiarante(false, true));
        SalvaRC();
        RisponditoreTest().Azzera();
        ExecuteMenuCommand(202);
        const QString Relazioni = ReadRelazioniQuadri(Reale);
        ASSERT_FALSE(Relazioni.contains(u'R')) << Relazioni.toStdString();
        const QStringList Prima = DatiRN();
        ASSERT_FALSE(Prima.isEmpty());

        // The window shows the instalment plan that RN names: the shipped table, as the start loads it.
        ASSERT_TRUE(CaricaTabellaGenerale(PercorsoSorgenti("/model/tables/tbgen_f24_2025_rtupf.csv")));
        InstallaFinestraMaskForm();
        RisponditoreTest().Azzera();
        bool Aperta = false;
        AccodaFinestraMaskForm([&](TFinestraMaskForm&) {
            Aperta = true;
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        });
        OpenMaskByNumber(122);
        TVistaMaskFormTest::Installa();
        ASSERT_TRUE(Aperta) << TestiDialoghi().join(u'|').toStdString() << "|"
                            << RisponditoreTest().FinestreMostrate().join(u'|').toStdString();
        EXPECT_EQ(TestiDialoghi(), QStringList{});
        EXPECT_EQ(DatiRN(), Prima);
        EXPECT_EQ(ReadRelazioniQuadri(Reale), Relazioni);
        QStringList detto;
        EXPECT_TRUE(Verifica(Reale, detto)) << detto.join(u'|').toStdString();
    });
}

// After "Ricalcolo", RC opened again and saved: a value typed as it stood marks no section to
// recalculate; one changed, whichever of the row's values it is, marks the sections that read RC.
TEST_P(TestVerificata, UnQuadroSalvatoSegnaIQuadriCheLoLeggonoSoloSeUnDatoCambia) {
    const std::tuple<int, const char*, bool> Casi[] = {
        {1121, "3000", false}, {1121, "3100", true}, {103, "32500", true}, {122, "6500", true}};
    NelProgramma([&] {
        MainForm->EditDich->setEditText(Reale);
        ASSERT_TRUE(MainForm->ConvalidaDichiarante(false, true));
        SalvaRC();
        for (const auto& [IdMask, Testo, Segna] : Casi) {
            SCOPED_TRACE(std::to_string(IdMask) + "=" + Testo);
            RisponditoreTest().Azzera();
            ExecuteMenuCommand(202);
            ASSERT_FALSE(ReadRelazioniQuadri(Reale).contains(u'R')) << ReadRelazioniQuadri(Reale).toStdString();
            ApriESalva(406, [&](TVistaMaskFormTest& V) {
                ASSERT_TRUE(V.Digita(IdMask, QLatin1String(Testo)));
                V.Esci();
            });
            EXPECT_EQ(ReadRelazioniQuadri(Reale).contains(u'R'), Segna) << ReadRelazioniQuadri(Reale).toStdString();
        }
    });
}

// A check that cannot read the return refuses the verification, naming what it could not read.
TEST_P(TestVerificata, UnControlloCheNonLeggeRifiuta) {
    using TControllo = std::function<std::optional<QStringList>(const QString&)> TServiziEsterni::*;
    const std::pair<TControllo, const char*> Casi[] = {
        {&TServiziEsterni::QuadriNonCalcolati,
         "In quanto non è stato possibile leggere i quadri della dichiarazione"},
        {&TServiziEsterni::CaselleQuadriDiscordanti,
         "In quanto non è stato possibile leggere il frontespizio della dichiarazione"},
    };
    NelProgramma([&] {
        MainForm->EditDich->setEditText(Reale);
        ASSERT_TRUE(MainForm->ConvalidaDichiarante(false, true));
        for (const auto& [Controllo, Causa] : Casi) {
            SCOPED_TRACE(Causa);
            const auto Prima = ServiziEsterni().*Controllo;
            ServiziEsterni().*Controllo = [](const QString&) { return std::optional<QStringList>(); };
            QStringList detto;
            EXPECT_FALSE(Verifica(Reale, detto));
            EXPECT_EQ(detto, QStringList{QStringLiteral("Impossibile eseguire l'operazione richiesta:\r\n") +
                                         QString::fromUtf8(Causa)});
            ServiziEsterni().*Controllo = Prima;
        }
    });
}

// A save of RC refused, by the section's own check (days beyond the year) or by the database (the
// frontispiece's state refused), is said once for each try, in the real window with keys: the
// closing question's "Sì" tries once more and says it once more, "No" closes the window without
// a further word, and nothing of the section is stored. "Verificata" ticked on the frontispiece
// the database refuses says it once, and the box shows the mark as stored.
TEST_P(TestVerificata, UnSalvataggioRifiutatoEDettoUnaVoltaPerTentativo) {
    NelProgramma(
        [this] {
            MainForm->EditDich->setEditText(Reale);
            ASSERT_TRUE(MainForm->ConvalidaDichiarante(false, true));
            // Signed by its computation: the verification then meets only the database's refusal.
            ASSERT_TRUE(RicalcoloGenerale()) << TestiDialoghi().join(u'\n').toStdString();
            PrgConf.Impostazioni.ApplicazioneUtente.ChiediConfermaExitMaskForm = true;
            InstallaFinestraMaskForm();
            const QString domanda = QStringLiteral("Salvare il quadro prima di uscire?");
            const QString giorni = QStringLiteral("La somma dei giorni di lavoro e pensione è superiore a 365");
            const QString frontespizio =
                QStringLiteral("Impossibile scrivere in \"Frontespizio\": i controlli della tabella non accettano i "
                               "valori.");
            const auto digita = [](int IdMask, const QString& Testo) {
                SetFocusMaskObj(IdMask);
                QCoreApplication::processEvents();
                DigitaDaTastiera(Testo);
                PremiNelFocus(Qt::Key_Tab);
            };
            // The days typed (Giorni2 empty: only the first), then "Salva", the closing answered
            // "Sì", then "No": what each step said.
            struct TPassi {
                QStringList Salva, Si, No;
                bool Aperta = false, ChiusaDalNo = false;
            };
            const auto prova = [&](const QString& Giorni1, const QString& Giorni2) {
                TPassi p;
                AccodaFinestraMaskForm([&](TFinestraMaskForm& F) {
                    p.Aperta = true;
                    digita(rcGiorniLavoro, Giorni1);
                    if (!Giorni2.isEmpty())
                        digita(rcGiorniPensione, Giorni2);
                    RisponditoreTest().Azzera();
                    PremiNelFocus(Qt::Key_F10);
                    p.Salva = TestiDialoghi();
                    RisponditoreTest().Azzera();
                    RisponditoreTest().AccodaRisultato(RispostaSi);
                    PremiNelFocus(Qt::Key_Escape);
                    p.Si = TestiDialoghi();
                    if (!F.Finestra()->isVisible())
                        return;
                    RisponditoreTest().Azzera();
                    RisponditoreTest().AccodaRisultato(RispostaNo);
                    PremiNelFocus(Qt::Key_Escape);
                    p.No = TestiDialoghi();
                    p.ChiusaDalNo = !F.Finestra()->isVisible();
                });
                OpenMaskByNumber(406);
                QCoreApplication::processEvents();
                return p;
            };
            const QString righeRC = QStringLiteral("select key2 from ") + GetNomeTabellaDaIdRes(IdResRC);
            // The refusal is said at "Salva" and after the closing question's "Sì", never at its
            // "No", which closes the window; nothing reaches the section's rows.
            const auto dettoUnaVolta = [&](const TPassi& p, const QString& rifiuto) {
                ASSERT_TRUE(p.Aperta);
                ASSERT_EQ(p.Salva, QStringList{rifiuto});
                EXPECT_EQ(p.Si, (QStringList{domanda, rifiuto}));
                EXPECT_EQ(p.No, QStringList{domanda});
                EXPECT_TRUE(p.ChiusaDalNo);
                EXPECT_EQ(RigheQuery(righeRC), QStringList());
            };

            {
                SCOPED_TRACE("the section's check");
                dettoUnaVolta(prova(QStringLiteral("200"), QStringLiteral("200")), giorni);
            }

            ASSERT_NO_FATAL_FAILURE(
                RifiutaScritture(GetParam(), GetNomeTabellaDaIdRes(IdResFrontespizio), "key1", true, Reale));
            {
                SCOPED_TRACE("the database's refusal");
                dettoUnaVolta(prova(QStringLiteral("300"), {}), frontespizio);
            }

            QStringList detto;
            EXPECT_FALSE(Verifica(Reale, detto));
            EXPECT_EQ(detto, QStringList{frontespizio});
            EXPECT_FALSE(MainForm->CheckVerificata->isChecked());
        },
        true);
}

INSTANTIATE_TEST_SUITE_P(Motori, TestVerificata, testing::Values(mdSQLite, mdPostgreSQL), NomeMotoreTest);
