// The layout file and the builder: parsing, sections, labels and rules, placement of fields by
// their markers, sizes, the listed layout errors, help, and layouts that are broken on purpose.

#include "database/definizioni/LibFileTabelle.h"
#include "database/definizioni/LibResUtils.h"
#include "framework/LibEccezioni.h"
#include "masks/LibBldMaskForm.h"
#include "masks/LibMaskForm.h"
#include "tests/support/GeneraMaschera.h"
#include "tests/support/MaschereTest.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {

QString Righe(const QStringList& r) {
    return r.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

QString Pagine(int Quante) {
    QStringList r;
    for (int p = 1; p <= Quante; ++p)
        r << QStringLiteral("[Pagina %1]").arg(p) << QStringLiteral("###") << QStringLiteral("Riga");
    return Righe(r);
}

// ---------------------------------------------------------------------------------------------
// Parsing

TEST(SetMaskMemIniFile, SezioniRigheEChiavi) {
    struct TCaso {
        const char* Nome;
        QString Testo;
        int SezioniMaschera;
    };
    const TCaso casi[] = {
        {"pagine 1, 2 e 4", Righe({"[Pagina 1]", "###", "a", "[Pagina 2]", "###", "b", "[Pagina 4]", "###", "c"}), 2},
        {"pagina 3 vuota", Righe({"[Pagina 1]", "###", "a", "[Pagina 2]", "###", "b", "[Pagina 3]", "[Pagina 4]", "###", "d"}), 2},
        {"61 pagine", Pagine(61), 60},
        {"fine riga CR", QStringLiteral("[Pagina 1]\r###\rRiga\r[Pagina 2]\r###\rAltra"), 2},
        {"nessuna sezione", QStringLiteral("Reddito:\r\n###\r\n"), 0},
    };
    for (const TCaso& c : casi) {
        TMaskMemIniFile ini;
        SetMaskMemIniFile(ini, c.Testo);
        EXPECT_EQ(ContaSezioniMaschera(ini), c.SezioniMaschera) << c.Nome;
    }

    TMaskMemIniFile ini;
    SetMaskMemIniFile(ini, Righe({"; commento", "fuori sezione", "[Pagina 1]", "Titolo = Redditi", "###",
                                  "  Reddito:   ", "; commento", "[ pagina 1 ]", "Titolo=Secondo", "###"}));
    ASSERT_EQ(ini.Sezioni().size(), 2u);
    EXPECT_EQ(ini.Sezione(QStringLiteral("PAGINA 1"))->Righe,
              QStringList({"Titolo=Redditi", "###", "  Reddito:   "}));
    EXPECT_EQ(ini.ReadString(QStringLiteral("pagina 1"), QStringLiteral("titolo")), QStringLiteral("Redditi"));
    EXPECT_EQ(ini.Sezioni()[1].Nome, QStringLiteral("pagina 1"));
}

// ---------------------------------------------------------------------------------------------
// The builder over the test definitions

class TestBuildMaskForm : public TMaschereTest {
protected:
    // Builds the repeated-rows definition (key1, key2, a type 1 LenCampo 10, b type 0, c without
    // IdMask, d type 2) with a layout of the test's own.
    void Costruisci(const QStringList& Layout, int IdRes = 11) {
        BuildMaskForm(&Form, *GetResInfo(IdRes, 2), QStringLiteral("prova.msk"), Righe(Layout));
    }
    // The build's error as its lines.
    static QStringList Errore(const QString& FileMsk) {
        SetFileMSKRes(11, FileMsk);
        TMaskForm f;
        try {
            BuildMaskForm(&f, 11);
        } catch (const Exception& e) {
            return e.Message().split(QStringLiteral("\r\n"));
        }
        return {};
    }
    TMaskObj* Campo(int IdMask) { return Form.TrovaMaskObj(IdMask); }
    TPannelloSezione* Pannello(int N = 1) { return GetPanelSezione(&Form, N); }
    TMaskLabel* Etichetta(int Indice, int N = 1) { return Pannello(N)->Etichette[size_t(Indice)].get(); }

    TMaskForm Form;
};

TEST_P(TestBuildMaskForm, PosizioniELarghezzeConMisuraFissa) {
    Costruisci({"[Pagina 1]", "###", "Reddito:", "Reddito#1", "Data #2  Sesso #3  Note #4",
                "__________", "Dopo la riga", "[#1]", "TipoInput=12", "IdMask=301", "[#2]", "TipoInput=7",
                "LenCampo=10", "IdMask=302", "[#3]", "TipoInput=13", "IdMask=303", "[#4]", "TipoInput=60",
                "LenCampo=200", "IdMask=304", "[I304]", "NumRighe=3", "NumCol=40"});
    const int pannello = Form.LarghezzaPannelli;
    ASSERT_NE(Pannello(), nullptr);
    EXPECT_EQ(Etichetta(0)->Geometria.topLeft(), QPoint(3, 6));
    EXPECT_EQ(Etichetta(0)->Caption, QStringLiteral("Reddito "));
    EXPECT_EQ(Etichetta(1)->Geometria.topLeft(), QPoint(3, 30));

    TMaskObj* a = Campo(101);
    EXPECT_EQ(a->Geometria, QRect(54, 1, 79, 19));
    EXPECT_EQ(a->MaxWidth, pannello - 60);
    EXPECT_EQ(a->LabelLink, Etichetta(0));
    EXPECT_EQ(a->Sezione, 1);
    EXPECT_EQ(Campo(301)->Geometria.topLeft(), QPoint(54, 27));
    EXPECT_EQ(Campo(302)->Geometria.width(), 97);
    EXPECT_EQ(Campo(303)->Geometria.width(), 34);
    EXPECT_EQ(Campo(304)->Geometria.size(), QSize(286, 60));

    ASSERT_EQ(Pannello()->Righe.size(), 1u);
    const int yRiga = 6 + 3 * 24;
    EXPECT_EQ(Pannello()->Righe[0].Geometria, QRect(3, yRiga, pannello - 8, 2));
    EXPECT_EQ(Pannello()->Etichette.back()->Geometria.top(), yRiga + 24);
    EXPECT_EQ(Pannello()->Geometria.height(), yRiga + 48 - 8);
}

TEST_P(TestBuildMaskForm, SpazioDopoIlMarcatoreEMaxViewChar) {
    Costruisci({"[Pagina 1]", "###", "Reddito:     Spese:", "[I101]", "MaxViewChar=4"});
    EXPECT_EQ(Campo(101)->MaxWidth, 45);
    EXPECT_EQ(Campo(101)->Geometria.width(), 37);
    EXPECT_EQ(Campo(104)->Geometria.left(), 138);
    EXPECT_EQ(Campo(104)->MaxWidth, Form.LarghezzaPannelli - 5 - 130);
}

// A caption that a field would cover, on its label or on the next label of the line, gets the
// spaces it lacks: it starts 6 pixels after the field, and what follows on the line moves with it.
TEST_P(TestBuildMaskForm, LeDidascalieDopoUnCampoNeHannoLoSpazio) {
    Costruisci({"[Pagina 1]", "###", "Reddito:     ~Spese~:", "Testo #5     Altro #6", "[#5]", "TipoInput=1",
                "LenCampo=10", "IdMask=305", "[#6]", "TipoInput=1", "LenCampo=2", "IdMask=306"});
    const auto& e = Pannello()->Etichette;
    ASSERT_EQ(e.size(), 4u);
    // The text field (10 characters, 76 pixels) before the tilde run "Spese".
    EXPECT_EQ(e[1]->Caption, QStringLiteral("Spese"));
    EXPECT_GE(e[1]->Geometria.left(), Campo(101)->Geometria.right() + 1 + 6);
    EXPECT_EQ(e[2]->Geometria.left(), e[1]->Geometria.right() + 1);
    EXPECT_GT(Campo(104)->Geometria.left(), e[1]->Geometria.right());
    // The same on one label (7 pixels a character): the spaces go before "Altro", its field after it.
    const int altro = e[3]->Geometria.left() + 7 * int(e[3]->Caption.indexOf(u'A'));
    EXPECT_LE(Campo(305)->Geometria.right() + 1 + 6, altro);
    EXPECT_GT(Campo(306)->Geometria.left(), altro);
}

TEST_P(TestBuildMaskForm, MarcatoriDuePuntiECancelletto) {
    // The stored layout "x: y:" places a, then d (b and c cannot be placed).
    BuildMaskForm(&Form, 11);
    EXPECT_EQ(Form.Caption, QStringLiteral("Elementi di prova"));
    EXPECT_TRUE(Campo(101)->HaControllo());
    EXPECT_TRUE(Campo(104)->HaControllo());
    for (const QString& nome : {QStringLiteral("key1"), QStringLiteral("key2"), QStringLiteral("b"), QStringLiteral("c")}) {
        const TMaskObj* c = nullptr;
        for (const auto& o : Form.MaskObjList())
            if (o->NomeCampo() == nome)
                c = o.get();
        ASSERT_NE(c, nullptr);
        EXPECT_FALSE(c->HaControllo()) << nome.toStdString();
        EXPECT_EQ(c->TipoInput, 0) << nome.toStdString();
    }

    // A third ":" finds nothing left to place and shows as a space; the captions after the
    // fields get the room the fields take.
    TMaskForm tre;
    BuildMaskForm(&tre, *GetResInfo(11, 2), QStringLiteral("prova.msk"), Righe({"[Pagina 1]", "###", "x: y: z:"}));
    const QString riga = GetPanelSezione(&tre, 1)->Etichette[0]->Caption;
    EXPECT_EQ(riga.simplified(), QStringLiteral("x y z"));
    EXPECT_TRUE(riga.endsWith(QStringLiteral("z "))) << riga.toStdString();
    EXPECT_LT(tre.TrovaMaskObj(101)->Geometria.right(), 3 + 7 * riga.indexOf(u'y'));
    EXPECT_TRUE(tre.TrovaMaskObj(104)->HaControllo());

    // "#7" places the layout's own field [#7]; a second marker for it places nothing and is
    // recorded.
    TMaskForm altro;
    BuildMaskForm(&altro, *GetResInfo(11, 2), QStringLiteral("prova.msk"),
                  Righe({"[Pagina 1]", "###", "Campo #7", "Di nuovo #7", "[#7]", "TipoInput=1", "LenCampo=5", "IdMask=307"}));
    const auto& etichette = GetPanelSezione(&altro, 1)->Etichette;
    // The marker leaves no text behind: a hidden or printed field shows no "#7".
    EXPECT_EQ(etichette[0]->Caption, QStringLiteral("Campo   "));
    const TMaskObj* sette = altro.TrovaMaskObj(307);
    EXPECT_TRUE(sette->HaControllo());
    EXPECT_EQ(sette->ResInfoData().Section, QStringLiteral("#7"));
    EXPECT_EQ(sette->NomeCampo(), QString());
    EXPECT_EQ(sette->Geometria.topLeft(), QPoint(3 + 45 - 4, 1));
    EXPECT_EQ(sette->LabelLink, etichette[0].get());
    EXPECT_EQ(altro.AvvisiLayout, QStringList({"Campo posizionato due volte: #7 (IdMask 307), Pagina 1 riga 2"}));
}

// The key columns get no control even when their definition gives them an input type and an
// IdMask: ":" passes over them to the next field. ":" never reaches the first column, so key1 is
// also tried after a column of its own, as a definition may order them.
TEST_P(TestBuildMaskForm, LeChiaviNonSonoMaiPosizionate) {
    const QStringList chiavi = {"[key1]", "TipoCampo=A", "LenCampo=20", "TipoInput=1", "IdMask=110",
                                "[key2]", "TipoCampo=S", "TipoInput=2", "IdMask=111"};
    const QStringList campi = {"[a]", "TipoCampo=A", "LenCampo=10", "TipoInput=1", "IdMask=101",
                               "[d]", "TipoCampo=N", "TipoInput=2", "IdMask=104"};
    const QStringList globale = {"[globale]", "FileDBF=tab_elementi_test", "Titolo=Elementi di prova"};
    const QStringList progressivo = {"[progressivo]", "TipoCampo=N", "TipoInput=2", "IdMask=100"};
    const std::pair<const char*, QStringList> definizioni[] = {
        {"chiavi in testa", globale + chiavi + campi},
        {"chiavi dopo una colonna", globale + progressivo + chiavi + campi},
    };
    for (const auto& [nome, definizione] : definizioni) {
        SCOPED_TRACE(nome);
        GetResInfo(11, 2)->MemIniFile->CaricaDaTesto(Righe(definizione));
        TMaskForm f;
        BuildMaskForm(&f, *GetResInfo(11, 2), QStringLiteral("prova.msk"), Righe({"[Pagina 1]", "###", "x: y: z:"}));
        EXPECT_FALSE(f.TrovaMaskObj(110)->HaControllo());
        EXPECT_FALSE(f.TrovaMaskObj(111)->HaControllo());
        const TMaskObj* a = f.TrovaMaskObj(101);
        const TMaskObj* d = f.TrovaMaskObj(104);
        ASSERT_TRUE(a->HaControllo() && d->HaControllo());
        EXPECT_LT(a->Geometria.left(), d->Geometria.left());
        EXPECT_EQ(GetPanelSezione(&f, 1)->Etichette[0]->Caption.simplified(), QStringLiteral("x y z"));
    }
}

TEST_P(TestBuildMaskForm, ErroriDelLayout) {
    EXPECT_EQ(Errore(QStringLiteral("errori-senza-hash.msk")),
              QStringList({"Nome file: errori-senza-hash.msk", "Sezione: Pagina 2", "Campo ### non trovato"}));
    EXPECT_EQ(Errore(QStringLiteral("errori-sezione.msk")),
              QStringList({"Sezione non trovata nel file Msk!!!.", "Sezione: #12"}));
    EXPECT_EQ(Errore(QStringLiteral("errori-idmask.msk")),
              QStringList({"IdMask duplicato!!!", "IdMask: 101", "Section: #5"}));
    EXPECT_EQ(Errore(QStringLiteral("errori-tipo.msk")), QStringList({"Tipo input non trovato:99"}));
    // No layout at all, or one that is not stored: a mask without sections.
    SetFileMSKRes(11, QStringLiteral("mancante.msk"));
    BuildMaskForm(&Form, 11);
    EXPECT_TRUE(Form.LayoutSezioni.empty());
    TMaskForm sistema;
    BuildMaskForm(&sistema, 150);
    EXPECT_TRUE(sistema.LayoutSezioni.empty());
    for (const auto& c : sistema.MaskObjList())
        EXPECT_EQ(c->TipoInput, 0);
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
}

TEST_P(TestBuildMaskForm, MascheraConOgniTipoDiInput) {
    BuildMaskForm(&Form, 10);
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
    EXPECT_TRUE(Form.AvvisiLayout.isEmpty());
    ASSERT_EQ(Form.LayoutSezioni.size(), 3u);
    const TGruppoSezione* g1 = GetGruppoSezione(&Form, 1);
    EXPECT_EQ(g1->Nome, QStringLiteral("ScrPanel1"));
    EXPECT_EQ(g1->Caption, QStringLiteral("Testi e importi"));
    EXPECT_EQ(g1->InfoSezione->NomeFilePDF, PrgConf.Dirs.PdfManuali + QStringLiteral("istruzioni-singolo.pdf"));
    EXPECT_EQ(g1->InfoSezione->PaginaPDF, 3);
    EXPECT_TRUE(g1->PulsantiIntestazione.empty());
    const TGruppoSezione* g2 = GetGruppoSezione(&Form, 2);
    EXPECT_EQ(g2->Caption, QStringLiteral("Pagina 2"));
    ASSERT_EQ(g2->PulsantiIntestazione.size(), 1u);
    EXPECT_EQ(g2->PulsantiIntestazione[0].Hint, QStringLiteral("Istruzioni modello"));
    EXPECT_EQ(g2->PulsantiIntestazione[0].Tag, 2);
    EXPECT_EQ(g2->InfoSezione->PaginaPDFModello, 2);
    EXPECT_EQ(GetGruppoSezione(&Form, 4), nullptr);

    // Every column with an input type got its control, on the page its line is on.
    int posizionati = 0;
    for (const auto& c : Form.MaskObjList())
        if (c->IdMask() > 1000) {
            EXPECT_TRUE(c->HaControllo()) << c->NomeCampo().toStdString();
            EXPECT_EQ(c->Sezione, c->ResInfoData().TipoInput < 11 ? 1 : c->ResInfoData().TipoInput < 100 ? 2 : 3);
            ++posizionati;
        }
    EXPECT_EQ(posizionati, 49);
    EXPECT_EQ(Form.TrovaMaskObj(1060)->Geometria.size(), QSize(286, 60));

    // The first line: a tilde run (bold, its colour from the line's style) and a dollar run.
    const TMaskLabel* tilde = GetPanelSezione(&Form, 1)->Etichette[0].get();
    const TMaskLabel* dollaro = GetPanelSezione(&Form, 1)->Etichette[2].get();
    EXPECT_EQ(tilde->Caption, QStringLiteral("Testi e importi"));
    EXPECT_TRUE(tilde->Font.Grassetto);
    EXPECT_EQ(tilde->Font.Colore, ColoreRGB(255, 0, 0));
    EXPECT_EQ(dollaro->Caption, QStringLiteral("(righi 1-10)"));
    EXPECT_EQ(dollaro->Font.Colore, TColore(0x00FF8000));
    EXPECT_TRUE(dollaro->Font.Corsivo);
    EXPECT_FALSE(dollaro->Font.Grassetto);

    // Help from the .hfc: "$" is a line break; none is read in recalculation.
    EXPECT_EQ(Form.TrovaMaskObj(1001)->HelpText, QStringLiteral("uno\r\ndue"));
    EXPECT_EQ(Form.TrovaMaskObj(1001)->HelpCaption, QStringLiteral("Stringa"));
    TMaskForm ricalcolo;
    ricalcolo.FRicalcolo = true;
    BuildMaskForm(&ricalcolo, 10);
    EXPECT_EQ(ricalcolo.TrovaMaskObj(1001)->HelpText, QString());
}

TEST_P(TestBuildMaskForm, OltreDieciSpezzoniSuUnaRiga) {
    // Each run is a label of its own; the marker in the twelfth still places its field.
    Costruisci({"[Pagina 1]", "###", "~1~$2$~3~$4$~5~$6$~7~$8$~9~$10$~11~ Ultimo:"});
    EXPECT_EQ(Pannello()->Etichette.size(), 12u);
    EXPECT_TRUE(Campo(101)->HaControllo());
    EXPECT_EQ(Campo(101)->LabelLink, Pannello()->Etichette.back().get());
}

TEST_P(TestBuildMaskForm, SpezzoniEMarcatoriNonChiusi) {
    Costruisci({"[Pagina 1]", "###", "~Titolo~ seguito", "Testo ~resto perso: ", "$uno$ e ~due~", "<>", "  rientro"});
    const auto& e = Pannello()->Etichette;
    ASSERT_EQ(e.size(), 9u);
    EXPECT_EQ(e[0]->Caption, QStringLiteral("Titolo"));
    EXPECT_TRUE(e[0]->Font.Grassetto);
    EXPECT_EQ(e[1]->Caption, QStringLiteral(" seguito"));
    EXPECT_EQ(e[1]->Geometria.left(), 3 + 6 * 7);
    EXPECT_EQ(e[2]->Caption, QStringLiteral("Testo "));
    EXPECT_EQ(e[3]->Caption, QString());
    EXPECT_FALSE(Campo(101)->HaControllo()); // its marker was in the lost rest
    EXPECT_EQ(e[4]->Caption, QStringLiteral("uno"));
    EXPECT_EQ(e[5]->Caption, QStringLiteral(" e "));
    EXPECT_EQ(e[6]->Caption, QStringLiteral("due"));
    // "<>" is an empty line; a line that starts with a space keeps as many spaces again.
    EXPECT_EQ(e[7]->Caption, QStringLiteral("  "));
    EXPECT_EQ(e[7]->Geometria.top(), 6 + 3 * 24);
    EXPECT_EQ(e[8]->Caption, QStringLiteral("  rientro") + QString(9, QLatin1Char(' ')));
}

TEST_P(TestBuildMaskForm, IngressiOstili) {
    // A malformed "$" colour ends the build with the conversion error.
    EXPECT_THROW(Costruisci({"[Pagina 1]", "###", "Riga", "[L1-1]", "FontColor=$zz"}), EConvertError);
    // "#" without digits names the section "#".
    TMaskForm senzaCifre;
    try {
        BuildMaskForm(&senzaCifre, *GetResInfo(11, 2), QStringLiteral("prova.msk"), Righe({"[Pagina 1]", "###", "Nota # a piè"}));
        ADD_FAILURE() << "nessun errore";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Sezione non trovata nel file Msk!!!.\r\nSezione: #"));
    }
    // Ten thousand sections, lines of 5,000 characters, letters of Windows-1252, CR line ends.
    QString testo = QStringLiteral("[Pagina 1]\r###\rPiù però così: ") + QString(5000, QLatin1Char('x')) +
                    QStringLiteral(" Città:\r");
    for (int i = 0; i < 10000; ++i)
        testo += QStringLiteral("[#%1]\rTipoInput=1\rIdMask=%2\r").arg(i + 1000).arg(i + 5000);
    TMaskForm grande;
    BuildMaskForm(&grande, *GetResInfo(11, 2), QStringLiteral("prova.msk"), testo);
    EXPECT_EQ(grande.MaskObjList().size(), 9u + 10000u);
    EXPECT_TRUE(grande.TrovaMaskObj(101)->HaControllo());
    EXPECT_TRUE(grande.TrovaMaskObj(104)->HaControllo());
    EXPECT_EQ(GetPanelSezione(&grande, 1)->Etichette[0]->Caption.left(15), QStringLiteral("Più però così  "));
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
}

TEST_P(TestBuildMaskForm, SessantaPagineGenerate) {
    const TMascheraGenerata m = GeneraMaschera(60, 10, QStringLiteral("generata.msk"));
    Memorizza(QStringLiteral("generata.msk"), m.Msk);
    Memorizza(QStringLiteral("generata.res"), m.Res);
    const std::unique_ptr<TResInfo> res = CreaResInfo(QStringLiteral("generata.res"), 40, QString());
    BuildMaskForm(&Form, *res, QStringLiteral("generata.msk"), m.Msk);
    EXPECT_EQ(Form.LayoutSezioni.size(), 60u);
    int posizionati = 0;
    for (const auto& c : Form.MaskObjList())
        posizionati += c->HaControllo();
    EXPECT_EQ(posizionati, 600);
    EXPECT_EQ(GetGruppoSezione(&Form, 60)->Caption, QStringLiteral("Pagina generata 60"));
}

// Mutated layouts: only the listed errors, never a message, never a crash.
TEST_P(TestBuildMaskForm, LayoutMutati) {
    if (IsPostgreSQL())
        GTEST_SKIP() << "il layout non passa dal motore: basta una volta";
    const QString base = FileTabellaToString(QStringLiteral("maschera-elementi.msk")) +
                         Righe({"[Pagina 2]", "Titolo=Due", "###", "~Titolo~ $nota$ voce: #7", "____", "<>",
                                "[#7]", "TipoInput=2", "IdMask=307", "[L1-2]", "FontColor=clBlue", "[I307]",
                                "MaxViewChar=3"});
    const QString alfabeto = QStringLiteral("[]#:~$_=<>;\r\n 0123456789PaginL-I");
    const TResInfo& res = *GetResInfo(11, 2);
    QRandomGenerator caso(20250101);
    int errori = 0;
    for (int i = 0; i < 100000; ++i) {
        QString t = base;
        for (int m = caso.bounded(1, 4); m > 0; --m) {
            const int p = caso.bounded(int(t.size()) + 1);
            const QChar c = alfabeto.at(caso.bounded(int(alfabeto.size())));
            switch (caso.bounded(3)) {
            case 0: t.insert(p, c); break;
            case 1: t.remove(p, 1); break;
            default: t.replace(p, 1, c); break;
            }
        }
        TMaskForm f;
        f.FRicalcolo = true;
        try {
            BuildMaskForm(&f, res, QStringLiteral("mutato.msk"), t);
        } catch (const EConvertError&) {
            ++errori;
        } catch (const Exception& e) {
            const QString primo = e.Message().section(QStringLiteral("\r\n"), 0, 0);
            ASSERT_TRUE(primo == QStringLiteral("Nome file: mutato.msk") ||
                        primo == QStringLiteral("Sezione non trovata nel file Msk!!!.") ||
                        primo == QStringLiteral("IdMask duplicato!!!") ||
                        primo.startsWith(QStringLiteral("Tipo input non trovato:")))
                << e.Message().toStdString() << "\n" << t.toStdString();
            ++errori;
        }
    }
    EXPECT_GT(errori, 0);
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
}

ZOV_SU_ENTRAMBI_I_MOTORI(TestBuildMaskForm);

// ---------------------------------------------------------------------------------------------
// The model of the repository

class TestMascheraModello : public TModelloTest {};

TEST_P(TestMascheraModello, OgniDefinizioneSiCostruisceSenzaMessaggi) {
    ASSERT_TRUE(CaricaModello()) << MessaggiMostrati();
    RisponditoreTest().Azzera();
    int costruite = 0;
    for (int id = 0; id < int(ResInfoList->size()); ++id) {
        if (!EsisteIdRes(id))
            continue;
        TMaskForm f;
        ASSERT_NO_THROW(BuildMaskForm(&f, id)) << id;
        EXPECT_TRUE(f.AvvisiLayout.isEmpty()) << id << ": " << f.AvvisiLayout.join(QLatin1Char('\n')).toStdString();
        ++costruite;
    }
    EXPECT_GE(costruite, 13);
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
}

ZOV_SU_ENTRAMBI_I_MOTORI(TestMascheraModello);

} // namespace
