// Moving between rows: element numbers and their limits, deleting with and without renumbering,
// the section's own choice of element, the element asked by the opener, and the codes of a table
// outside the return held against another workstation, on both engines.

#include "database/lock/LibLockUtils.h"
#include "database/sessione/LibDBValori.h"
#include "masks/LibMaskForm.h"
#include "masks/LibMaskFormCampi.h"
#include "shell/LibServiziEsterni.h"
#include "shell/LibStatoQuadri.h"
#include "tests/support/MaschereTest.h"

#include <gtest/gtest.h>

namespace {

// Each test hands a script to a mask window, and the script's lambda runs while that window is
// open. Expectations on the live form therefore sit inside the lambda, and those on stored rows or
// on state left behind follow it. Rows are seeded before opening. Dialog answers, section replies
// and service hooks must be in place before the call that asks for them.
class TestMaskFormElementi : public TSessioneMaschereTest {
protected:
    // The text is built from the number given at insertion, so a row can still be recognised after
    // renumbering: "3|A5" is the row that was element 5.
    static void Elementi(const QList<int>& Numeri) {
        for (int n : Numeri)
            Riga(11, {QStringLiteral("key2"), QStringLiteral("a")}, {n, QStringLiteral("A%1").arg(n)});
    }
    // Reads the whole table with no filter on the taxpayer, so leftover rows would show up too.
    // Each row comes back as "key2|a".
    static QStringList Righe() {
        return RigheQuery(QStringLiteral("select key2, a from ") + Tabella(11) + QStringLiteral(" order by key2"));
    }
    // The script is queued first because CreateMaskForm runs it before returning. That is also why
    // scripts may capture the caller's locals by reference and the caller may read them right
    // afterwards.
    bool ApriElementi(TVistaMaskFormTest::TCopione Copione, bool Compatta = true) {
        TVistaMaskFormTest::Accoda(std::move(Copione));
        return CreateMaskForm(11, {}, {}, Callback(), {}, 0, 0, Compatta);
    }
    // An empty string means that no dialog has been shown since the last Azzera.
    static QString UltimoMessaggio() {
        const auto& d = RisponditoreTest().Dialoghi();
        return d.empty() ? QString() : d.back().Testo;
    }
};

ZOV_SU_ENTRAMBI_I_MOTORI(TestMaskFormElementi);

TEST_P(TestMaskFormElementi, NumeriDiElementoELoroLimiti) {
    Elementi({1, 2, 3});
    ApriElementi([&](TMaskForm& F, TVistaMaskFormTest& V) {
        EXPECT_EQ(F.CurrKey2, 1);
        EXPECT_EQ(F.LabelElementi.Testo, QStringLiteral("Totale elementi: 3"));
        EXPECT_FALSE(F.Bottoni[bmPrecedente].Abilitato);
        EXPECT_TRUE(F.Bottoni[bmSuccessivo].Abilitato);

        // With 3 stored elements the limit is 4, since one slot past the last is reserved for a
        // new element. 5 is refused and the box goes back to the element on screen.
        V.DigitaSelezione(QStringLiteral("5"));
        EXPECT_EQ(UltimoMessaggio(), QStringLiteral("Valore fuori dai limiti nel campo Numero elemento: \"5\".\r\nMin: 1\r\nMax: 4"));
        EXPECT_EQ(F.EditSelezione.Testo, QStringLiteral("1"));
        EXPECT_EQ(F.CurrKey2, 1);

        V.DigitaSelezione(QStringLiteral("4"));
        EXPECT_EQ(F.PannelliStato[0], QStringLiteral("Inserimento"));
        EXPECT_EQ(F.CurrKey2, 4);
        EXPECT_TRUE(F.TrovaMaskObj(101)->AsString().isEmpty());

        // 0 does not leave the mask on slot 4: it goes to element 1 and loads its row.
        V.DigitaSelezione(QStringLiteral("0"));
        EXPECT_EQ(F.CurrKey2, 1);
        EXPECT_EQ(F.TrovaMaskObj(101)->AsString(), QStringLiteral("A1"));

        // Two steps go from 1 to 3 and the third has no effect: stepping stops at the last stored
        // element and does not enter slot 4, which typing the number did reach.
        F.NavigaElemento(true);
        F.NavigaElemento(true);
        EXPECT_EQ(F.CurrKey2, 3);
        F.NavigaElemento(true);
        EXPECT_EQ(F.CurrKey2, 3);
        EXPECT_EQ(F.TrovaMaskObj(101)->AsString(), QStringLiteral("A3"));
    });

    // A verified return offers no new-element slot, so for the same three rows the maximum drops
    // from 4 to 3.
    ASSERT_TRUE(SetDichiarazioneVerificata(CodFisc, true, false));
    RisponditoreTest().Azzera();
    ApriElementi([&](TMaskForm& F, TVistaMaskFormTest& V) {
        V.DigitaSelezione(QStringLiteral("4"));
        EXPECT_EQ(UltimoMessaggio(), QStringLiteral("Valore fuori dai limiti nel campo Numero elemento: \"4\".\r\nMin: 1\r\nMax: 3"));
        EXPECT_EQ(F.CurrKey2, 1);
    });
}

TEST_P(TestMaskFormElementi, CancellazioneConESenzaRinumerazione) {
    struct TCaso {
        const char* Nome;
        QList<int> Elementi;
        int Cancellato;
        // True closes gaps keeping the order: deleting 2 from 1, 2, 3, 5 turns 3 into 2 and 5 into
        // 3. False moves only the last element into the freed number, and nothing moves when the
        // last one is deleted.
        bool Compatta;
        // Expected rows in the form returned by Righe; their count is also the total the label
        // must show.
        QStringList Restano;
        TEditMode Dopo; // element 1, or the new-element slot when none is left
    };
    const TCaso casi[] = {
        {"l'ultimo prende il numero", {1, 2, 3}, 2, false, {"1|A1", "2|A3"}, emModifica},
        {"rinumerati in ordine", {1, 2, 3, 5}, 2, true, {"1|A1", "2|A3", "3|A5"}, emModifica},
        {"l'ultimo senza rinumerare", {1, 2, 3}, 3, false, {"1|A1", "2|A2"}, emModifica},
        {"l'unico senza rinumerare", {1}, 1, false, {}, emInserimento},
    };
    for (const TCaso& c : casi) {
        // Cases share the table, so the rows left by the previous one must go before new ones are
        // seeded.
        ASSERT_TRUE(EseguiSQL(QStringLiteral("delete from ") + Tabella(11)));
        Elementi(c.Elementi);
        RisponditoreTest().Azzera();
        RisponditoreTest().AccodaRisultato(RispostaSi);
        bool cancellato = false;
        ApriElementi([&](TMaskForm& F, TVistaMaskFormTest& V) {
            V.DigitaSelezione(QString::number(c.Cancellato));
            cancellato = F.CancellaElemento();
            // Whichever element was deleted, the mask returns to number 1. With no rows left, 1 is
            // the new-element slot, hence insertion mode in the last case.
            EXPECT_EQ(F.CurrKey2, 1) << c.Nome;
            EXPECT_EQ(F.EditMode(), c.Dopo) << c.Nome;
            EXPECT_EQ(F.LabelElementi.Testo, QStringLiteral("Totale elementi: %1").arg(c.Restano.size())) << c.Nome;
        }, c.Compatta);
        EXPECT_TRUE(cancellato) << c.Nome;
        // The confirmation must be the first dialog since Azzera, so moving to the element
        // beforehand may not raise one.
        EXPECT_EQ(RisponditoreTest().Dialoghi().front().Testo,
                  QStringLiteral("Si conferma la cancellazione dell'elemento n. %1?").arg(c.Cancellato));
        EXPECT_EQ(Righe(), c.Restano) << c.Nome;
    }
}

// "Nuovo" on a modified element asks first: Annulla keeps the element and what was typed, No goes
// to the new-element slot and leaves the stored row as it was.
TEST_P(TestMaskFormElementi, NuovoSuUnElementoModificato) {
    // A dialog answer, unrelated to the field 101 used below.
    constexpr int PulsanteNo = 101;
    constexpr int PulsanteAnnulla = 102;
    Elementi({1, 2, 3});
    ApriElementi([&](TMaskForm& F, TVistaMaskFormTest& V) {
        V.DigitaSelezione(QStringLiteral("2"));
        ASSERT_TRUE(V.Digita(101, QStringLiteral("cambiato")));
        RisponditoreTest().Azzera();
        RisponditoreTest().AccodaRisultato(PulsanteAnnulla);
        F.NuovoElemento();
        EXPECT_EQ(UltimoMessaggio(), QStringLiteral("Salvare il quadro prima di continuare?"));
        EXPECT_EQ(F.CurrKey2, 2);
        EXPECT_TRUE(F.QuadroModificato());
        EXPECT_EQ(F.TrovaMaskObj(101)->AsString(), QStringLiteral("cambiato"));

        // Annulla left the edit pending, so the second call asks again and needs its own answer.
        RisponditoreTest().AccodaRisultato(PulsanteNo);
        F.NuovoElemento();
        EXPECT_EQ(F.CurrKey2, 4);
        EXPECT_EQ(F.EditMode(), emInserimento);
        EXPECT_FALSE(F.QuadroModificato());
        EXPECT_TRUE(F.TrovaMaskObj(101)->AsString().isEmpty());
    });
    // Neither the discarded text nor an empty fourth element was stored.
    EXPECT_EQ(Righe(), QStringList({QStringLiteral("1|A1"), QStringLiteral("2|A2"), QStringLiteral("3|A3")}));
}

// A field that only the first element may set is enabled there and nowhere else.
TEST_P(TestMaskFormElementi, CampoAbilitatoSoloSulPrimoElemento) {
    ASSERT_TRUE(UniDB->CreaTabella(86, {}, {}, false, false));
    for (int n = 1; n <= 2; ++n)
        Riga(86, {QStringLiteral("key2"), QStringLiteral("descr")}, {n, QStringLiteral("Rata %1").arg(n)});
    QList<bool> abilitato;
    Apri(86, [&](TMaskForm& F, TVistaMaskFormTest& V) {
        // With two rows, 3 is the new-element slot. Coming back to 1 shows that the field is
        // enabled again, not just disabled once.
        for (const char* n : {"1", "2", "3", "1"}) {
            V.DigitaSelezione(QLatin1String(n));
            abilitato << F.TrovaMaskObj(102)->Enabled();
        }
    });
    EXPECT_EQ(abilitato, QList<bool>({true, false, false, true}));
}

TEST_P(TestMaskFormElementi, SceltaDellaSezioneEdElementoChiestoDaChiApre) {
    Elementi({1, 2, 3, 4});
    bool griglia = false;
    ServiziEsterni().ViewDBGridFormBySQLDefWidth = [&](const TGrigliaSelezione&, QString&) {
        griglia = true;
        return false;
    };
    // The section makes its choice by writing the key while it handles this message, and the reply
    // of 1 set below goes with it. Together they select element 2 without the grid.
    Azione = [](const TEvento& e) {
        if (e.Msg == MSG_BEFORE_CONVALIDA_DICHIARANTE)
            PrgConf.CustomKey.Value = QStringLiteral("2");
    };
    Risposte[MSG_BEFORE_CONVALIDA_DICHIARANTE] = 1;
    PrgConf.CurrDich.Elemento = 4;
    qsizetype prima = 0;
    ApriElementi([&](TMaskForm& F, TVistaMaskFormTest&) {
        EXPECT_EQ(F.CurrKey2, 4);
        EXPECT_EQ(F.EditSelezione.Testo, QStringLiteral("4"));
        // Marks the event count so that the later check sees only what happened from ApriElenco
        // onwards.
        prima = Eventi.size();
        F.ApriElenco();
        EXPECT_EQ(F.CurrKey2, 2);
        EXPECT_EQ(F.TrovaMaskObj(101)->AsString(), QStringLiteral("A2"));
    });
    // The opener's request is good for one opening. It is cleared, as is the section's key, so
    // neither steers a later choice.
    EXPECT_EQ(PrgConf.CurrDich.Elemento, 0);
    EXPECT_FALSE(griglia);
    EXPECT_TRUE(PrgConf.CustomKey.Value.isEmpty());
    EXPECT_TRUE(Codici(prima).contains(MSG_AFTER_CONVALIDA_DICHIARANTE));

    // Without the section's choice the grid lists the taxpayer's elements.
    Risposte.clear();
    Azione = nullptr;
    TGrigliaSelezione vista;
    // The request is copied out so it can be checked after the window closes; the choice goes back
    // through Scelta.
    ServiziEsterni().ViewDBGridFormBySQLDefWidth = [&](const TGrigliaSelezione& G, QString& Scelta) {
        vista = G;
        Scelta = QStringLiteral("3");
        return true;
    };
    ApriElementi([&](TMaskForm& F, TVistaMaskFormTest&) {
        F.ApriElenco();
        EXPECT_EQ(F.CurrKey2, 3);
    });
    EXPECT_EQ(vista.Caption, QStringLiteral("Lista elementi"));
    EXPECT_EQ(vista.CampoChiave, QStringLiteral("key2"));
    EXPECT_TRUE(vista.SQL.contains(CodFisc));
}

// ---------------------------------------------------------------------------------------------
// Codes of a table outside the return

TEST_P(TestMaskFormElementi, CodiceTenutoMentreEMostrato) {
    for (const char* codice : {"AB_1", "CD"})
        ASSERT_TRUE(InsertValoreCampo(Tabella(160), {QStringLiteral("key1"), QStringLiteral("descr")},
                                      {QLatin1String(codice), QStringLiteral("prima")}));
    auto altra = AltraPostazione();
    // Probes a lock by trying to take it. A lock obtained is released at once, otherwise the probe
    // itself would keep the mask off that code. Results other than lrOccupato count as not held.
    const auto occupato = [&](const QString& Codice) {
        const long long r = altra->Comando(QStringLiteral("start key ") + Codice + QStringLiteral(" prova"));
        if (r == lrPreso)
            altra->Comando(QStringLiteral("end key ") + Codice);
        return r == lrOccupato;
    };
    QList<bool> stati;
    Apri(160, [&](TMaskForm& F, TVistaMaskFormTest& V) {
        EXPECT_EQ(F.TipoQuadro(), tqFuoriSQ);
        EXPECT_EQ(F.CurrKey1, QStringLiteral("AB_1"));
        EXPECT_EQ(F.EditSelezione.Caption, QStringLiteral("Codice"));
        stati << occupato(QStringLiteral("AB_1"));
        ASSERT_TRUE(V.Digita(1, QStringLiteral("seconda")));
        EXPECT_TRUE(F.SalvaMaschera(false, true));
        stati << occupato(QStringLiteral("AB_1"));
        V.DigitaSelezione(QStringLiteral("CD"));
        EXPECT_EQ(F.TrovaMaskObj(1)->AsString(), QStringLiteral("prima"));
        stati << occupato(QStringLiteral("AB_1")) << occupato(QStringLiteral("CD"));
        RisponditoreTest().AccodaRisultato(RispostaSi);
        EXPECT_TRUE(F.CancellaElemento());
        stati << occupato(QStringLiteral("CD"));
        V.DigitaSelezione(QStringLiteral("AB_1"));
        stati << occupato(QStringLiteral("AB_1"));
    }, QStringLiteral("AB_1"));
    stati << occupato(QStringLiteral("AB_1")) << occupato(QStringLiteral("AB"));
    // In order: AB_1 is held once opened and still held after saving; moving to CD frees AB_1 and
    // holds CD; deleting CD frees it; returning to AB_1 holds it again; closing frees it. The last
    // value shows that the shorter code AB is not held either.
    EXPECT_EQ(stati, QList<bool>({true, true, false, true, false, true, false, false}));
    EXPECT_EQ(RigheQuery(QStringLiteral("select key1, descr from ") + Tabella(160)),
              QStringList({QStringLiteral("AB_1|seconda")}));

    // A code another workstation holds is not opened: the mask stays on its own.
    ASSERT_EQ(altra->Comando(QStringLiteral("start key AB_1 Import")), lrPreso);
    // Answers for the two NuovoElemento calls, used up in order: EF is accepted, then AB_1 is
    // refused because the other workstation holds it. A third call would find the list empty.
    QStringList nuovi = {QStringLiteral("EF"), QStringLiteral("AB_1")};
    ServiziEsterni().InputCodiceForm = [&](QString& Codice, const QString& Etichetta, const QString&) {
        EXPECT_EQ(Etichetta, QStringLiteral("Nuovo codice"));
        Codice = nuovi.takeFirst();
        return true;
    };
    Apri(160, [&](TMaskForm& F, TVistaMaskFormTest& V) {
        // The window was asked to open on AB_1, which is held elsewhere, so it starts with no
        // code.
        EXPECT_TRUE(F.CurrKey1.isEmpty());
        F.NuovoElemento();
        EXPECT_EQ(F.CurrKey1, QStringLiteral("EF"));
        EXPECT_EQ(F.EditMode(), emInserimento);
        // Typing a held code and entering it as a new one are both refused, and each time the box
        // is put back to EF.
        V.DigitaSelezione(QStringLiteral("AB_1"));
        EXPECT_EQ(F.CurrKey1, QStringLiteral("EF"));
        EXPECT_EQ(F.EditSelezione.Testo, QStringLiteral("EF"));
        F.NuovoElemento();
        EXPECT_EQ(F.CurrKey1, QStringLiteral("EF"));
        EXPECT_EQ(F.EditSelezione.Testo, QStringLiteral("EF"));
        // EF is locked although no row was saved for it. The probe has to run inside the script,
        // since closing the window releases the code.
        stati = {occupato(QStringLiteral("EF"))};
    }, QStringLiteral("AB_1"));
    EXPECT_EQ(stati, QList<bool>({true}));
    EXPECT_FALSE(occupato(QStringLiteral("EF")));
    EXPECT_EQ(altra->Comando(QStringLiteral("end key AB_1")), 1);
}

} // namespace
