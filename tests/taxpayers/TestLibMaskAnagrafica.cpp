// The central registry's masks on the shipped model and layouts, on both engines: what a card
// lets the user edit, what it fills and checks, what it stores, the other data's rates and region
// check, their list, their recalculation without a window and the carry-over of last year's rows.

#include "taxpayers/LibMaskAnagrafica.h"

#include "database/definizioni/LibResUtils.h"
#include "database/sessione/LibDBValori.h"
#include "masks/LibBldMaskForm.h"
#include "masks/LibMaskFormCampi.h"
#include "masks/LibMaskFormVista.h"
#include "program/Y317Prg.h"
#include "shell/LibServiziEsterni.h"
#include "tests/support/AnagraficaTest.h"
#include "tests/support/MaschereTest.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

namespace {

const QString SocietaMaschera = QStringLiteral("12345678903");

// The text of the label a callback placed at Left on line Riga of the section; "(nessuna)" when
// there is none.
QString Etichetta(TMaskForm& F, int Sezione, int Left, int Riga) {
    const TPannelloSezione* p = GetPanelSezione(&F, Sezione);
    if (!p)
        return QStringLiteral("(nessuna)");
    const int top = TopRigaSezione(&F, Sezione, Riga);
    for (const auto& l : p->Etichette)
        if (l->Geometria.left() == Left && l->Geometria.top() == top)
            return l->Caption;
    return QStringLiteral("(nessuna)");
}

// What each field answers when it is entered.
QList<int> Risposte(const QList<int>& IdMask) {
    QList<int> r;
    for (int id : IdMask)
        r << GestioneCampiAnagrafica(id, 0, ecIngresso);
    return r;
}

QList<int> Intervallo(int Da, int A) {
    QList<int> r;
    for (int i = Da; i <= A; ++i)
        r << i;
    return r;
}

} // namespace

class TestMaskAnagrafica : public TMaschereAnagraficaTest {
protected:
    void Riordina() override {
        RipristinaServiziEsterni();
        TMaschereAnagraficaTest::Riordina();
    }
    // A card's columns, joined by '|'.
    QString Scheda(const QString& Tabella, const QString& Codice, const QStringList& Colonne) {
        const QStringList r = RigheQuery(SQLSelect(Colonne) + SQLFrom(Tabella) +
                                         SQLWhere(SQLConfrontoStr(QStringLiteral("key1"), 0, Codice)));
        return r.isEmpty() ? QStringLiteral("(nessuna)") : r.join(u'\n');
    }
    // The main table's mask on every card, starting on Codice (the viewer's way in).
    bool ApriScheda(const QString& Codice, TVistaMaskFormTest::TCopione Copione) {
        PrgConf.Temp.CFModificaAU = Codice;
        return Apri(ApriMaskAnagraficaUnicaSelezione, std::move(Copione));
    }
    // The grid picks the row whose first column is Scelta; empty: it is closed without a choice.
    static void GrigliaSceglie(const QString& Scelta) {
        ServiziEsterni().ViewDBGridFormDefWidth = [=](const TGrigliaSelezione&, const QList<QStringList>&,
                                                      QString& s) {
            s = Scelta;
            return !Scelta.isEmpty();
        };
    }
};

// ---------------------------------------------------------------------------------------------
// The layouts

TEST_P(TestMaskAnagrafica, TheFourMasksOpenOnTheShippedLayouts) {
    const QList<int> principale = Intervallo(101, 107) + Intervallo(111, 115) + Intervallo(118, 129) +
                                  QList<int>{142} + Intervallo(151, 155) + Intervallo(217, 219) +
                                  Intervallo(221, 223);
    const QList<int> altri = {130, 131, 132, 133, 136, 139, 140, 316, 318, 320};
    const struct {
        const char* Nome;
        bool (*Apertura)();
        int IdRes;
        QList<int> Campi;
    } maschere[] = {{"0", ApriMaskAnagraficaUnica, 0, principale},
                    {"99", ApriMaskAnagraficaUnica99, 99, principale},
                    {"500", ApriMaskAnagraficaAltro500, 500, altri},
                    {"98", ApriMaskAnagraficaAltro, 98, altri}};
    for (const auto& m : maschere) {
        SCOPED_TRACE(m.Nome);
        bool aperta = false;
        ASSERT_TRUE(Apri(m.Apertura, [&](TMaskForm& F, TVistaMaskFormTest&) {
            aperta = true;
            EXPECT_EQ(F.CurrIdRes, m.IdRes);
            EXPECT_TRUE(F.AvvisiLayout.isEmpty()) << F.AvvisiLayout.join(u'\n').toStdString();
            // Every field is on its section with a caption in front of it.
            for (int id : m.Campi) {
                const TMaskObj* c = F.TrovaMaskObj(id);
                ASSERT_TRUE(c && c->HaControllo()) << id;
                ASSERT_NE(c->LabelLink, nullptr) << id;
                EXPECT_FALSE(c->LabelLink->Caption.left(c->Geometria.left() / 7).trimmed().isEmpty()) << id;
            }
            // No control (with its buttons) covers another one of its line.
            for (const auto& a : F.MaskObjList())
                for (const auto& b : F.MaskObjList()) {
                    if (a == b || !a->HaControllo() || !b->HaControllo() || a->Sezione != b->Sezione ||
                        a->Geometria.top() != b->Geometria.top() || !a->Visible() || !b->Visible())
                        continue;
                    QRect ra = a->Geometria;
                    for (const auto& p : a->EditButtons)
                        ra = ra.united(p->Geometria);
                    EXPECT_FALSE(ra.intersects(b->Geometria)) << a->IdMask() << " " << b->IdMask();
                }
            if (m.IdRes == 0 || m.IdRes == 99) {
                // The municipality codes on lines 1 and 2 of section 2, their labels at 690.
                EXPECT_EQ(F.TrovaMaskObj(caCodComune)->Sezione, SezioneComuniAnagrafica);
                EXPECT_EQ(F.TrovaMaskObj(caCodComuneDomicilio)->Sezione, SezioneComuniAnagrafica);
                EXPECT_LT(F.TrovaMaskObj(caCodComune)->Geometria.top(), TopRigaSezione(&F, 2, 2));
                EXPECT_GT(F.TrovaMaskObj(caCodComuneDomicilio)->Geometria.top(), TopRigaSezione(&F, 2, 1));
                EXPECT_LT(F.TrovaMaskObj(caCodComuneDomicilio)->Geometria.top(), TopRigaSezione(&F, 2, 3));
                EXPECT_EQ(Etichetta(F, 2, 690, 1), QString());
                EXPECT_EQ(Etichetta(F, 2, 690, 2), QString());
                for (int id : {112, 118, 122, 126, 151}) {
                    ASSERT_EQ(F.TrovaMaskObj(id)->EditButtons.size(), 1u) << id;
                    EXPECT_EQ(F.TrovaMaskObj(id)->EditButtons[0]->Hint, QStringLiteral("Elenco"));
                }
            } else {
                // Room for the name at 275 of line 3 and for the activity at 180 of section 2; the
                // section of the return names the current taxpayer, the table no card yet.
                EXPECT_LT(F.TrovaMaskObj(cdRegione)->Geometria.right(), 275);
                EXPECT_EQ(Etichetta(F, 1, 275, 3), m.IdRes == 98 ? QStringLiteral("ROSSI MARIO") : QString());
                // The name has a line of its own, captioned as such: never beside "Codice regione",
                // where the region's name would be read.
                // (A line's caption starts at 3.)
                EXPECT_EQ(Etichetta(F, 1, 3, 3).trimmed(), QStringLiteral("Nominativo"));
                EXPECT_TRUE(Etichetta(F, 1, 3, 4).startsWith(QStringLiteral("Codice regione")));
                const TMaskObj* attivita = F.TrovaMaskObj(cdAttivita);
                ASSERT_EQ(attivita->EditButtons.size(), 2u);
                EXPECT_LT(attivita->EditButtons[1]->Geometria.right(), 180);
                EXPECT_EQ(attivita->EditButtons[0]->Hint, QStringLiteral("\"Vecchi\" codici ATECO"));
                EXPECT_EQ(attivita->EditButtons[1]->Hint, QStringLiteral("\"Nuovi\" codici ATECO"));
                EXPECT_NE(GetGruppoSezione(&F, SezioneINPSAltro), nullptr);
                EXPECT_FALSE(GetGruppoSezione(&F, SezioneStudiAltro)->Visibile);
                EXPECT_TRUE(GetGruppoSezione(&F, SezioneINPSAltro)->Visibile);
                EXPECT_FALSE(F.TrovaMaskObj(cdAliquotaSaldo)->Visible());
                EXPECT_FALSE(F.TrovaMaskObj(cdAliquotaAcconto)->Visible());
            }
        }));
        EXPECT_TRUE(aperta);
        EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
    }
}

// ---------------------------------------------------------------------------------------------
// The main card

// A company edits neither birth data nor residence and place of business; a first name cleared
// for a moment costs nothing; only the stored card loses the other kind's fields.
TEST_P(TestMaskAnagrafica, EachKindOfCardKeepsOnlyItsOwnFields) {
    const TValori nascitaEResidenza = {{"datanascit", "12/03/1945"}, {"luogonasci", "MILANO"},
                                       {"prov_nasci", "MI"},         {"sesso", "M"},
                                       {"cap_r", "20121"},           {"comune_r", "MILANO"},
                                       {"prov_r", "MI"},             {"ind_r", "VIA ROMA 1"}};
    const TValori sedeEDomicilio = {{"cap_sl", "15020"},     {"comune_sl", "CERESETO"}, {"prov_sl", "AL"},
                                    {"ind_sl", "PIAZZA 2"},   {"cap_df", "10011"},       {"comune_df", "AGLIÈ"},
                                    {"prov_df", "TO"},        {"ind_df", "CORSO 3"}};
    ASSERT_NO_FATAL_FAILURE(InserisciScheda(SocietaMaschera, TValori{{"cogn_rag_s", "ROSSI SRL"}} + nascitaEResidenza +
                                                         sedeEDomicilio));
    const QList<int> nonDellaSocieta = Intervallo(104, 107) + Intervallo(112, 115) + Intervallo(118, 121);
    ASSERT_TRUE(ApriScheda(SocietaMaschera, [&](TMaskForm& F, TVistaMaskFormTest& V) {
        EXPECT_EQ(Risposte(nonDellaSocieta), QList<int>(nonDellaSocieta.size(), 1));
        EXPECT_EQ(Risposte(Intervallo(122, 129)), QList<int>(8, 0));
        ASSERT_TRUE(V.ImpostaFocus(cmCampo, F.TrovaMaskObj(caDataNascita)));
        EXPECT_TRUE(F.TrovaMaskObj(caDataNascita)->ReadOnly());
        // A first name typed and taken back while the card is edited.
        ASSERT_TRUE(V.Digita(caNome, QStringLiteral("X")));
        V.Esci();
        ASSERT_TRUE(V.Digita(caNome, QString()));
        V.Esci();
        EXPECT_EQ(GetMaskString(caComuneNascita), QStringLiteral("MILANO"));
        EXPECT_EQ(GetMaskString(caIndResidenza), QStringLiteral("VIA ROMA 1"));
        RisponditoreTest().Azzera();
        EXPECT_TRUE(F.SalvaMaschera(false, true)) << MessaggiMostrati();
    }));
    const QStringList colonneNascita = {"datanascit", "luogonasci", "prov_nasci", "sesso",
                                        "cap_r",      "comune_r",   "prov_r",     "ind_r"};
    const QStringList colonneSede = {"cap_sl", "comune_sl", "prov_sl", "ind_sl", "cap_df", "comune_df", "prov_df", "ind_df"};
    EXPECT_EQ(Scheda(TabellaScheda, SocietaMaschera, colonneNascita), QStringLiteral("|||||||"));
    EXPECT_EQ(Scheda(TabellaScheda, SocietaMaschera, colonneSede),
              QStringLiteral("15020|CERESETO|AL|PIAZZA 2|10011|AGLIÈ|TO|CORSO 3"));

    // A person: the registered office and the tax domicile go.
    ASSERT_TRUE(EseguiSQL(QStringLiteral("delete from ") + TabellaScheda + QStringLiteral(" where key1 = \"") +
                          Reale + u'"'));
    ASSERT_NO_FATAL_FAILURE(InserisciScheda(Reale, TValori{{"cogn_rag_s", "ROSSI"}, {"nome", "MARIO"}} +
                                                       nascitaEResidenza + sedeEDomicilio));
    ASSERT_TRUE(ApriScheda(Reale, [&](TMaskForm& F, TVistaMaskFormTest&) {
        EXPECT_EQ(Risposte(nonDellaSocieta), QList<int>(nonDellaSocieta.size(), 0));
        EXPECT_EQ(Risposte(Intervallo(122, 129)), QList<int>(8, 1));
        EXPECT_TRUE(F.SalvaMaschera(false, true)) << MessaggiMostrati();
    }));
    EXPECT_EQ(Scheda(TabellaScheda, Reale, colonneNascita),
              QStringLiteral("12/03/1945|MILANO|MI|M|20121|MILANO|MI|VIA ROMA 1"));
    EXPECT_EQ(Scheda(TabellaScheda, Reale, colonneSede), QStringLiteral("|||||||"));
}

// In the card's window, as a user types: Enter after the name fills the birth data from the tax
// code, and the keys the user goes on typing into each of those fields replace what was filled.
TEST_P(TestMaskAnagrafica, WhatIsTypedAfterTheNameReplacesTheBirthDataFilledFromTheCode) {
    InstallaFinestraMaskForm();
    QStringList riempiti, digitati;
    bool finestra = false;
    AccodaFinestraMaskForm([&](TFinestraMaskForm& f) {
        finestra = true;
        const auto campi = [] {
            return QStringList{GetMaskString(caDataNascita), GetMaskString(caComuneNascita),
                               GetMaskString(caProvNascita), GetMaskString(caSesso)};
        };
        SetFocusMaskObj(caNome);
        QCoreApplication::processEvents();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        riempiti = campi();
        for (const char* testo : {"12031945", "milano", "MI", "M"}) {
            QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(testo));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        }
        digitati = campi();
        f.Form().SetQuadroModificato(false);
    });
    ApriMaskAnagraficaUnica99();
    TVistaMaskFormTest::Installa();
    ASSERT_TRUE(finestra);
    EXPECT_EQ(riempiti, QStringList({"12/03/1945", "MILANO", "MI", "M"}));
    EXPECT_EQ(digitati, QStringList({"12/03/1945", "MILANO", "MI", "M"})) << MessaggiMostrati();
}

TEST_P(TestMaskAnagrafica, TheStreetPartsMakeTheAddressLine) {
    ASSERT_NO_FATAL_FAILURE(InserisciScheda(SocietaMaschera, {{"cogn_rag_s", "ROSSI SRL"}}));
    const struct {
        QString Codice;
        int Riga, AltraRiga;
        int Tipo, Via, Civico;
    } casi[] = {{Reale, caIndResidenza, caIndSedeLegale, caTipoVia1, caVia1, caCivico1},
                {Reale, caIndAttivita, caIndDomicilio, caTipoVia2, caVia2, caCivico2},
                {SocietaMaschera, caIndSedeLegale, caIndResidenza, caTipoVia1, caVia1, caCivico1},
                {SocietaMaschera, caIndDomicilio, caIndAttivita, caTipoVia2, caVia2, caCivico2}};
    for (const auto& c : casi) {
        SCOPED_TRACE(c.Codice.toStdString() + " " + std::to_string(c.Riga));
        ASSERT_TRUE(ApriScheda(c.Codice, [&](TMaskForm&, TVistaMaskFormTest& V) {
            SetMaskString(c.Riga, QStringLiteral("CORSO ITALIA 2"));
            SetMaskString(c.AltraRiga, QStringLiteral("VECCHIO"));
            // A part missing: the line stays.
            ASSERT_TRUE(V.Digita(c.Tipo, QStringLiteral("VIA")));
            ASSERT_TRUE(V.Digita(c.Via, QStringLiteral("ROMA")));
            V.Esci();
            EXPECT_EQ(GetMaskString(c.Riga), QStringLiteral("CORSO ITALIA 2"));
            ASSERT_TRUE(V.Digita(c.Civico, QStringLiteral("1")));
            V.Esci();
            EXPECT_EQ(GetMaskString(c.Riga), QStringLiteral("VIA ROMA 1"));
            EXPECT_EQ(GetMaskString(c.AltraRiga), QString());
        }));
    }
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
}

TEST_P(TestMaskAnagrafica, TheTaxCodeIsCheckedOnSaveAndWhenTheSelectorIsLeft) {
    const QString errato = QStringLiteral("RSSMRA45C12F205X");
    const QString nuovo = QStringLiteral("RSSMRA45C12F205C");
    ASSERT_TRUE(EseguiSQL(QStringLiteral("delete from ") + TabellaScheda));
    PrgConf.CurrDich = TPrgConfCurrDich();
    ASSERT_TRUE(Apri(ApriMaskAnagraficaUnica, [&](TMaskForm& F, TVistaMaskFormTest& V) {
        // Leaving the selector points the wrong code out and moves on, to the VAT number, whose
        // entry checks the card's code again.
        V.DigitaSelezione(errato);
        EXPECT_EQ(TestiDialoghi(), QStringList(2, QStringLiteral("Codice fiscale errato.")));
        EXPECT_TRUE(V.HaFocus(cmCampo));
        EXPECT_EQ(F.CurrKey1, errato);
        ASSERT_TRUE(V.Digita(caCognome, QStringLiteral("ROSSI")));
        ASSERT_TRUE(V.Digita(caNome, QStringLiteral("MARIO")));
        RisponditoreTest().Azzera();
        THandleEventParams p{};
        EXPECT_EQ(HandleEventAnagraficaUnica(MSG_ON_SAVE_DB, 0, 0, p), 2);
        EXPECT_FALSE(F.SalvaMaschera(false, true));
        EXPECT_TRUE(DialogoMostrato(QStringLiteral("Codice fiscale errato.")));
        EXPECT_EQ(GetNumeroRecords(TabellaScheda), 0);

        RisponditoreTest().Azzera();
        V.DigitaSelezione(nuovo);
        ASSERT_TRUE(V.Digita(caCognome, QStringLiteral("ROSSI")));
        ASSERT_TRUE(V.Digita(caNome, QStringLiteral("MARIO")));
        V.Esci();
        // The first name left: the birth data come from the code.
        EXPECT_EQ(GetMaskString(caDataNascita), QStringLiteral("12/03/1945"));
        EXPECT_EQ(GetMaskString(caSesso), QStringLiteral("M"));
        EXPECT_EQ(GetMaskString(caComuneNascita), QStringLiteral("MILANO"));
        EXPECT_TRUE(F.SalvaMaschera(false, true));
        EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
    }));
    EXPECT_EQ(Scheda(TabellaScheda, nuovo, {"cogn_rag_s", "nome", "datanascit", "luogonasci", "prov_nasci"}),
              QStringLiteral("ROSSI|MARIO|12/03/1945|MILANO|MI"));
    EXPECT_EQ(Scheda(TabellaScheda, errato, {"key1"}), QStringLiteral("(nessuna)"));
}

TEST_P(TestMaskAnagrafica, TheMunicipalityAndItsCapAgree) {
    ASSERT_NO_FATAL_FAILURE(InserisciScheda(SocietaMaschera, {{"cogn_rag_s", "ROSSI SRL"}}));
    GrigliaSceglie({});
    ASSERT_TRUE(ApriScheda(Reale, [&](TMaskForm& F, TVistaMaskFormTest& V) {
        // The municipality left with the CAP empty fills it; a CAP typed stays.
        ASSERT_TRUE(V.Digita(caCodComune, QStringLiteral("C503")));
        V.Esci();
        EXPECT_EQ(GetMaskString(caCapResidenza), QStringLiteral("15020"));
        EXPECT_EQ(Etichetta(F, 2, 690, 1), QString());
        SetMaskString(caCapAttivita, QStringLiteral("99999"));
        ASSERT_TRUE(V.Digita(caCodComuneDomicilio, QStringLiteral("A074")));
        V.Esci();
        EXPECT_EQ(GetMaskString(caCapAttivita), QStringLiteral("99999"));
        // A municipality with several CAPs.
        ASSERT_TRUE(V.Digita(caCodComuneDomicilio, QStringLiteral("F205")));
        V.Esci();
        EXPECT_EQ(Etichetta(F, 2, 690, 2), QStringLiteral("Comune multi cap"));
        EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();

        // A CAP of several municipalities, none typed, the list closed: the CAP is a real one,
        // nothing is said and nothing written.
        SetMaskStringFields({caComuneResidenza, caProvResidenza}, {});
        ASSERT_TRUE(V.Digita(caCapResidenza, QStringLiteral("10020")));
        V.Esci();
        EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
        EXPECT_EQ(GetMaskString(caComuneResidenza), QString());
        ASSERT_TRUE(V.Digita(caCapAttivita, QStringLiteral("10020")));
        V.Esci();
        EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
        // A CAP takes no letters (nor quotes): nothing is looked up.
        RisponditoreTest().Azzera();
        ASSERT_TRUE(V.Digita(caCapResidenza, QStringLiteral("AB\"1")));
        V.Esci();
        EXPECT_FALSE(GetMaskString(caCapResidenza).contains(QRegularExpression(QStringLiteral("[^0-9]"))));
        EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();

        // The CAP's button lists the municipalities in force under captions a user reads, never
        // the table's column names, and writes the CAP of the row chosen.
        TGrigliaSelezione mostrata;
        ServiziEsterni().ViewDBGridFormBySQLDefWidth = [&mostrata](const TGrigliaSelezione& g, QString& s) {
            mostrata = g;
            s = QStringLiteral("15020");
            return true;
        };
        GestioneCampiAnagrafica(caCapResidenza, 0, ecPulsante);
        EXPECT_EQ(mostrata.Didascalie, QStringList({"Cod.Cat.", "Prov.", "CAP", "Comune", "Più CAP"}));
        EXPECT_EQ(mostrata.CampoChiave, QStringLiteral("cap"));
        EXPECT_EQ(GetMaskString(caCapResidenza), QStringLiteral("15020"));
    }));
    // A company's municipality fills the registered office's CAP.
    ASSERT_TRUE(ApriScheda(SocietaMaschera, [&](TMaskForm&, TVistaMaskFormTest& V) {
        ASSERT_TRUE(V.Digita(caCodComune, QStringLiteral("C503")));
        V.Esci();
        EXPECT_EQ(GetMaskString(caCapSedeLegale), QStringLiteral("15020"));
        EXPECT_EQ(GetMaskString(caCapResidenza), QString());
        // An unknown municipality fills nothing.
        ASSERT_TRUE(V.Digita(caCodComuneDomicilio, QStringLiteral("Z\"99")));
        V.Esci();
        EXPECT_EQ(GetMaskString(caCapDomicilio), QString());
    }));
}

TEST_P(TestMaskAnagrafica, TheForeignStateComesFromItsCode) {
    // States are keyed by their cadastral code, as the shipped table has them.
    ASSERT_NO_FATAL_FAILURE(CaricaTabella(QStringLiteral("tbgen_paesi"), "key1:A:4;descr:A:60\nZ110;FRANCIA\n"));
    ASSERT_TRUE(ApriScheda(Reale, [&](TMaskForm&, TVistaMaskFormTest& V) {
        for (int id : Intervallo(caStatoEstero, caIndEstera))
            SetMaskString(id, QStringLiteral("X"));
        // Without the state's code its name and the foreign address are emptied and locked.
        EXPECT_EQ(Risposte(Intervallo(caStatoEstero, caIndEstera)), QList<int>({1, 1, 1, 1}));
        for (int id : Intervallo(caStatoEstero, caIndEstera))
            EXPECT_EQ(GetMaskString(id), QString()) << id;
        ASSERT_TRUE(V.Digita(caCodStatoEstero, QStringLiteral("Z110")));
        V.Esci();
        EXPECT_EQ(GetMaskString(caStatoEstero), QStringLiteral("FRANCIA"));
        EXPECT_EQ(Risposte(Intervallo(caStatoEstero, caIndEstera)), QList<int>({1, 0, 0, 0}));
        EXPECT_EQ(GetMaskString(caStatoEstero), QStringLiteral("FRANCIA"));
    }));
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
}

// ---------------------------------------------------------------------------------------------
// The other data

TEST_P(TestMaskAnagrafica, TheOtherDataShowTheRatesAndCheckTheRegion) {
    ASSERT_NO_FATAL_FAILURE(CaricaTabellaSpedita(QStringLiteral("tbgen_2014_addizionali2013")));
    ASSERT_NO_FATAL_FAILURE(CaricaTabellaSpedita(QStringLiteral("tbgen_2014_addizionali2014")));
    ASSERT_NO_FATAL_FAILURE(InserisciAltriDati(Reale, {}));
    const auto salva = [](TMaskForm& F, QList<int> Risposte) {
        RisponditoreTest().Azzera();
        for (int r : Risposte)
            RisponditoreTest().AccodaRisultato(r);
        EXPECT_TRUE(F.SalvaMaschera(false, true));
    };
    const QString domanda = QStringLiteral("Il comune al 01/01/2024 non fa parte della regione selezionata\n\r"
                                           "Aggiorno il codice regione ?");
    ASSERT_TRUE(Apri(ApriMaskAnagraficaAltro, [&](TMaskForm& F, TVistaMaskFormTest& V) {
        // The empty region follows the municipality of 01/01/2024 at once, without a question.
        ASSERT_TRUE(V.Digita(cdComuneSaldo, QStringLiteral("C503")));
        V.Esci();
        EXPECT_DOUBLE_EQ(GetMaskFloat(cdAliquotaSaldo), 0.5);
        EXPECT_DOUBLE_EQ(GetMaskFloat(cdAliquotaAcconto), 0.5);
        EXPECT_EQ(GetMaskString(cdRegione), QStringLiteral("13"));
        salva(F, {});
        EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
        // A region of the user's that differs is kept when the user answers "&No".
        ASSERT_TRUE(V.Digita(cdRegione, QStringLiteral("10")));
        V.Esci();
        salva(F, {RispostaNo});
        EXPECT_EQ(TestiDialoghi(), QStringList{domanda});
        EXPECT_EQ(RisponditoreTest().Dialoghi().front().Pulsanti, (QStringList{"&Si", "&No"}));
        EXPECT_EQ(GetMaskString(cdRegione), QStringLiteral("10"));
    }));
    EXPECT_EQ(Scheda(TabellaAltriDati, Reale, {"codcom3112", "cod_region"}), QStringLiteral("C503|10"));
    ASSERT_TRUE(Apri(ApriMaskAnagraficaAltro, [&](TMaskForm& F, TVistaMaskFormTest& V) {
        salva(F, {RispostaSi});
        EXPECT_EQ(GetMaskString(cdRegione), QStringLiteral("13"));
        // A 2025 municipality of another region is only pointed out; a known one's region asks nothing.
        ASSERT_TRUE(V.Digita(cdComuneAcconto, QStringLiteral("F205")));
        V.Esci();
        salva(F, {});
        EXPECT_EQ(TestiDialoghi(),
                  QStringList{QStringLiteral("Il comune al 01/01/2025 non fa parte della regione selezionata")});
        EXPECT_EQ(RisponditoreTest().Dialoghi().front().Icona, TIconaDialogo::Informazione);
        // Unknown municipalities name no region.
        ASSERT_TRUE(V.Digita(cdComuneSaldo, QStringLiteral("Z999")));
        ASSERT_TRUE(V.Digita(cdComuneAcconto, QStringLiteral("Z\"98")));
        V.Esci();
        salva(F, {});
        EXPECT_FALSE(DialogoMostrato(QStringLiteral("regione selezionata"))) << MessaggiMostrati();
    }));
    EXPECT_EQ(Scheda(TabellaAltriDati, Reale, {"codcom3112", "com0101ac", "cod_region"}),
              QStringLiteral("Z999|Z\"98|13"));
}

TEST_P(TestMaskAnagrafica, TheActivityAndTheNameAreShown) {
    ASSERT_NO_FATAL_FAILURE(CaricaTabella(QStringLiteral("tbgen_ateco2025"),
                                          "key1:A:6;descr:A:250\n691000;ATTIVITÀ LEGALI\n"));
    ASSERT_NO_FATAL_FAILURE(CaricaTabella(QStringLiteral("tbgen_2007_atecofin"),
                                          "key1:A:6;descr:A:250\n011100;COLTIVAZIONE DI CEREALI\n"));
    ASSERT_NO_FATAL_FAILURE(InserisciAltriDati(Reale, {{"cod_att_", "691000"}}));
    ASSERT_TRUE(Apri(ApriMaskAnagraficaAltro500, [&](TMaskForm& F, TVistaMaskFormTest& V) {
        V.DigitaSelezione(Reale);
        EXPECT_EQ(Etichetta(F, 1, 275, 3), QStringLiteral("ROSSI MARIO"));
        const auto attivita = [&F] {
            for (const auto& l : GetPanelSezione(&F, SezioneAttivitaAltro)->Etichette)
                if (l->Geometria.left() == 180 && l->Geometria.top() == 3)
                    return l->Caption;
            return QStringLiteral("(nessuna)");
        };
        EXPECT_EQ(attivita(), QStringLiteral("ATTIVITÀ LEGALI"));
        GrigliaSceglie(QStringLiteral("011100"));
        F.TrovaMaskObj(cdAttivita)->HandleOnEditButtonClick(0);
        EXPECT_EQ(GetMaskString(cdAttivita), QStringLiteral("011100"));
        EXPECT_EQ(attivita(), QStringLiteral("COLTIVAZIONE DI CEREALI"));
        // A card without a main card has no name.
        ASSERT_NO_FATAL_FAILURE(InserisciAltriDati(SocietaMaschera, {}));
        PrgConf.Impostazioni.Globale.DisabilitaSchedaAC = true;
        V.DigitaSelezione(SocietaMaschera);
        EXPECT_EQ(Etichetta(F, 1, 275, 3), QString());
    }));
}

// The list of the other data starts from them: a card without a main card is listed, and no
// column comes twice.
TEST_P(TestMaskAnagrafica, TheOtherDataListHasEveryCardOnce) {
    ASSERT_NO_FATAL_FAILURE(InserisciAltriDati(Reale, {{"cod_region", "13"}}));
    ASSERT_NO_FATAL_FAILURE(InserisciAltriDati(SocietaMaschera, {{"cod_region", "10"}}));
    ASSERT_NO_FATAL_FAILURE(InserisciScheda(QStringLiteral("BNCLCU90E45L219J"), {{"cogn_rag_s", "BIANCHI"}}));
    TGrigliaSelezione mostrata;
    QStringList righe;
    ServiziEsterni().ViewDBGridFormBySQLDefWidth = [&](const TGrigliaSelezione& g, QString& Scelta) {
        mostrata = g;
        righe = RigheQuery(g.SQL, true);
        Scelta = SocietaMaschera;
        return true;
    };
    PrgConf.Impostazioni.Globale.DisabilitaSchedaAC = true;
    ASSERT_TRUE(Apri(ApriMaskAnagraficaAltro500, [&](TMaskForm& F, TVistaMaskFormTest& V) {
        V.DigitaSelezione(Reale);
        F.ApriElenco();
        EXPECT_EQ(F.CurrKey1, SocietaMaschera);
        EXPECT_EQ(GetMaskString(cdRegione), QStringLiteral("10"));
    }));
    EXPECT_EQ(mostrata.Caption, QStringLiteral("Elenco"));
    EXPECT_EQ(mostrata.Didascalie, (QStringList{"Codice fiscale", "Cognome", " Nome"}));
    EXPECT_EQ(mostrata.IdResDidascalie, 500);
    EXPECT_EQ(mostrata.ValoreIniziale, Reale);
    ASSERT_EQ(righe.size(), 2) << righe.join(u'\n').toStdString();
    EXPECT_TRUE(righe[0].startsWith(QStringLiteral("key1=") + SocietaMaschera + QStringLiteral("|cogn_rag_s=<null>|nome=<null>|")));
    EXPECT_TRUE(righe[1].startsWith(QStringLiteral("key1=") + Reale + QStringLiteral("|cogn_rag_s=ROSSI|nome=MARIO|")));
    const QStringList colonne = righe[0].split(u'|').replaceInStrings(QRegularExpression(QStringLiteral("=.*")), {});
    EXPECT_EQ(colonne.size(), QSet<QString>(colonne.begin(), colonne.end()).size()) << righe[0].toStdString();
    EXPECT_EQ(colonne.size(), 2 + GetListaNomeCampiRes(500, 0).split(u',').size());
}

// Recomputed without a window, on the person's card also for a return with a suffix.
TEST_P(TestMaskAnagrafica, TheOtherDataAreRecomputedWithoutAWindow) {
    ASSERT_NO_FATAL_FAILURE(CaricaTabellaSpedita(QStringLiteral("tbgen_2014_addizionali2013")));
    ASSERT_NO_FATAL_FAILURE(CaricaTabellaSpedita(QStringLiteral("tbgen_2014_addizionali2014")));
    ASSERT_NO_FATAL_FAILURE(InserisciAltriDati(Reale, {{"codcom3112", "C503"}, {"cod_region", "08"}}));
    TVistaMaskFormTest::Disinstalla();
    PrgConf.CurrDich.CodFiscEsteso = Reale + QStringLiteral("_2");
    EXPECT_TRUE(RicalcolaAnagraficaAltro());
    EXPECT_EQ(PrgConf.CurrDich.CodFiscEsteso, Reale + QStringLiteral("_2"));
    EXPECT_EQ(Scheda(TabellaAltriDati, Reale, {"codcom3112", "cod_region", "username"}),
              QStringLiteral("C503|08|rossi"));
    EXPECT_EQ(GetNumeroRecords(TabellaAltriDati), 1);
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
}

// The cards opened from the sections of a further return of the person ("_2", beside the plain
// return) are the person's: they show the card of the real code and save into it; no card under
// the return's key appears.
TEST_P(TestMaskAnagrafica, TheCardsOfAFurtherReturnAreThePersons) {
    const QString ulteriore = Reale + QStringLiteral("_2");
    ASSERT_NO_FATAL_FAILURE(InserisciFrontespizio(ulteriore, {{"cognome", "ROSSI"}, {"nome", "MARIO"}}));
    ASSERT_NO_FATAL_FAILURE(InserisciAltriDati(Reale, {{"codcom3112", "C503"}, {"cod_region", "13"}}));
    PrgConf.CurrDich.CodFiscEsteso = ulteriore;
    ASSERT_TRUE(Apri(ApriMaskAnagraficaUnica99, [&](TMaskForm& F, TVistaMaskFormTest&) {
        EXPECT_EQ(F.EditMode(), emModifica);
        EXPECT_EQ(GetMaskString(caCognome), QStringLiteral("ROSSI"));
        EXPECT_EQ(GetMaskString(caNome), QStringLiteral("MARIO"));
        SetMaskString(caIndResidenza, QStringLiteral("VIA NUOVA 5"));
        EXPECT_TRUE(F.SalvaMaschera(false, true)) << MessaggiMostrati();
    }));
    ASSERT_TRUE(Apri(ApriMaskAnagraficaAltro, [&](TMaskForm& F, TVistaMaskFormTest&) {
        EXPECT_EQ(GetMaskString(cdComuneSaldo), QStringLiteral("C503"));
        EXPECT_EQ(GetMaskString(cdRegione), QStringLiteral("13"));
        SetMaskString(cdComuneSaldo, QStringLiteral("A074"));
        EXPECT_TRUE(F.SalvaMaschera(false, true)) << MessaggiMostrati();
    }));
    EXPECT_EQ(PrgConf.CurrDich.CodFiscEsteso, ulteriore);
    EXPECT_EQ(Scheda(TabellaScheda, Reale, {"cogn_rag_s", "nome", "ind_r"}), QStringLiteral("ROSSI|MARIO|VIA NUOVA 5"));
    EXPECT_EQ(Scheda(TabellaAltriDati, Reale, {"codcom3112", "cod_region"}), QStringLiteral("A074|13"));
    for (const QString& tabella : {TabellaScheda, TabellaAltriDati}) {
        EXPECT_EQ(Scheda(tabella, ulteriore, {"key1"}), QStringLiteral("(nessuna)")) << tabella.toStdString();
        EXPECT_EQ(GetNumeroRecords(tabella), 1) << tabella.toStdString();
    }
}

// The card of a return is saved with the frontispiece that keeps its state, in one transaction: a
// frontispiece that refuses the write leaves the card as it was, and the typed value in the window.
TEST_P(TestMaskAnagrafica, TheCardIsSavedWithItsFrontispieceOrNotAtAll) {
    const QString prima = Scheda(TabellaScheda, Reale, {"ind_r"});
    ASSERT_NO_FATAL_FAILURE(RifiutaInserimenti(TabellaFrontespizio, QStringLiteral("key1"), true, Reale));
    ASSERT_TRUE(Apri(ApriMaskAnagraficaUnica99, [&](TMaskForm& F, TVistaMaskFormTest& V) {
        ASSERT_TRUE(V.Digita(caIndResidenza, QStringLiteral("VIA NUOVA 5")));
        EXPECT_FALSE(F.SalvaMaschera(false, true));
        EXPECT_EQ(GetMaskString(caIndResidenza), QStringLiteral("VIA NUOVA 5"));
        F.SetQuadroModificato(false);
    }));
    EXPECT_EQ(Scheda(TabellaScheda, Reale, {"ind_r"}), prima);
}

TEST_P(TestMaskAnagrafica, TheOpenersNameTheirMasks) {
    const struct {
        const char* Sigla;
        bool (*Apertura)();
        int IdRes;
        QList<int> Dipendenze;
        const char* Versione;
    } casi[] = {{"ZOV", ApriMaskAnagraficaUnica99, 99, {-99}, "13.11.5"},
                {"ZOV", ApriMaskAnagraficaAltro, 98, {-98}, "13.11.4"},
                {"730", ApriMaskAnagraficaAltro, 98, {13, -98}, "13.11.4"},
                {"ZOV", ApriMaskAnagraficaAltro500, 500, {-500}, "13.11.4"}};
    PrgConf.CurrDich.CodFiscEsteso = Reale + QStringLiteral("_2");
    for (const auto& c : casi) {
        SCOPED_TRACE(c.IdRes);
        PrgConf.AppInfo.Sigla = QLatin1String(c.Sigla);
        ASSERT_TRUE(Apri(c.Apertura, [&](TMaskForm& F, TVistaMaskFormTest&) {
            EXPECT_EQ(F.CurrIdRes, c.IdRes);
            EXPECT_EQ(F.RelazioniDipendenze, c.Dipendenze);
            EXPECT_EQ(F.VersioneQuadro, QLatin1String(c.Versione));
            EXPECT_EQ(F.EditMode(), c.IdRes == 99 ? emModifica : emInserimento);
        }));
    }
}

// ---------------------------------------------------------------------------------------------
// Last year's other data

TEST_P(TestMaskAnagrafica, LastYearsOtherDataAreCarriedOverOnce) {
    const QString vecchia = QString::fromLatin1(TabellaAnagraficaAltroAnnoPrecedente);
    ASSERT_TRUE(EseguiSQL(QStringLiteral("create table ") + vecchia +
                          QStringLiteral(" (key1 varchar(16), codcom3112 varchar(4), cod_region varchar(2), "
                                         "vecchia varchar(10))")));
    ASSERT_NO_FATAL_FAILURE(Inserisci(vecchia, {{"key1", Reale}, {"codcom3112", "C503"}, {"cod_region", "13"},
                                                {"vecchia", "x"}}));
    ASSERT_NO_FATAL_FAILURE(Inserisci(vecchia, {{"key1", SocietaMaschera}, {"codcom3112", "F205"}}));
    // Another table, and this table again, leave it alone: it is no longer empty.
    THandleEventParams p{};
    OnProgramEvent(MSG_AFTER_CREATE_FILE_DBF, 3, 0, p);
    EXPECT_EQ(GetNumeroRecords(TabellaAltriDati), 0);
    OnProgramEvent(MSG_AFTER_CREATE_FILE_DBF, IdResAnagraficaAltroQuadro, 0, p);
    OnProgramEvent(MSG_IMPORTA_DA_TELEMATICO, IdResAnagraficaAltro, 0, p);
    TrascoAnagraficaAltroAnnoPrecedente(IdResAnagraficaAltroQuadro);
    EXPECT_EQ(RigheQuery(QStringLiteral("select key1, codcom3112, cod_region, com0101ac from ") + TabellaAltriDati +
                         QStringLiteral(" order by key1")),
              (QStringList{SocietaMaschera + QStringLiteral("|F205||"), Reale + QStringLiteral("|C503|13|")}));
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
}

ZOV_SU_ENTRAMBI_I_MOTORI(TestMaskAnagrafica);
