// The property search run and its import, on both engines: a new search stored for the person,
// the cadastral rows matched against the return's lands and buildings (a further return "_2"
// beside the plain one), one row copied into the open mask, many rows written in one
// transaction with their IMU recomputed and the marks of the return.

#include "documents/LibRintraccioImmobili.h"

#include "database/definizioni/LibTabelleSistema.h"
#include "documents/LibElencoImmobili.h"
#include "framework/LibDesktop.h"
#include "framework/LibUtils.h"
#include "imu/icifabbr.h"
#include "imu/icifabbricati.h"
#include "masks/LibMaskForm.h"
#include "masks/LibFinestraSelect.h"
#include "masks/LibMaskFormCampi.h"
#include "masks/LibSelectForm.h"
#include "platform/Ambiente.h"
#include "shell/LibOperazioni.h"
#include "shell/LibServiziEsterni.h"
#include "taxpayers/LibDatiDichiarante.h"
#include "tests/documents/ServerPrepagatoTest.h"
#include "tests/support/TerreniTest.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>

namespace {

QString FixtureRintraccio(const char* Nome) {
    return QString::fromUtf8(LeggiFileTest(PercorsoDatiTest(QStringLiteral("documents/") + QLatin1String(Nome))));
}

const QString Riga = QStringLiteral("\r\n");

class TestRintraccioImmobili : public TTerreniTest {
protected:
    void Prepara() override {
        ASSERT_NO_FATAL_FAILURE(TTerreniTest::Prepara());
        ASSERT_TRUE(CreaTabellaElencoImmobili());
        // The search computes the rows it adds as their window's save does, which reads these.
        for (const char* t : {"tbgen_f24_codici_tributo", "tbgen_f24_2025_tdupf", "tbgen_f24_2025_rtupf"})
            ASSERT_NO_FATAL_FAILURE(CaricaTabellaSpedita(QLatin1String(t)));
        RegistraServiziRintraccioImmobili();
        Memorizza(FixtureRintraccio("elenco-immobili.xml"));
        RisponditoreTest().Azzera();
    }
    void Riordina() override {
        RipristinaServiziEsterni();
        TTerreniTest::Riordina();
    }

    void Memorizza(const QString& Documento, const QString& DataOra = QStringLiteral("20250715103000")) const {
        ASSERT_TRUE(AggiornaTabellaElencoImmobili(Reale, Documento, DataOra));
    }
    static QString Fabbricati() { return Tabella(IdResFabbricati); }
    static void Fabbricato(const QString& Key1, int Elemento, const TValori& Valori) {
        Inserisci(Fabbricati(), TValori{{QStringLiteral("key1"), Key1}, {QStringLiteral("key2"), QString::number(Elemento)},
                                        {QStringLiteral("idfabbrica"), QStringLiteral("FB000000%1").arg(Elemento)}} +
                                    Valori);
    }
    static QVariant ValoreFabbricato(const QString& Key1, int Elemento, const char* Colonna) {
        return SQLGetValoreCampo(Fabbricati(), {QStringLiteral("key1"), QStringLiteral("key2")}, {Key1, Elemento},
                                 QString::fromLatin1(Colonna), QVariant());
    }
    // The element that each cadastral row of the kind matches for the key, in list order.
    static QStringList Corrispondenze(const QString& Key1, int Tipo) {
        const std::unique_ptr<TElencoImmobili> elenco = GetElencoImmobili(Key1, Tipo);
        if (!elenco)
            return {QStringLiteral("(nessun elenco)")};
        const TQueryAperta q(CreaElencoImmobiliConElementoCorrispondente(
            Key1, elenco->ListaImmobili, Tipo == ElencoFabbricati ? IdResFabbricati : IdResTerreni, Tipo));
        if (!q)
            return {QStringLiteral("(nessuna query)")};
        QStringList e;
        for (q->First(); !q->Eof(); q->Next())
            e << q->FieldByName(QStringLiteral("Elemento_corrispondente"))->AsString();
        return e;
    }
    // The taxpayer's five buildings; element 3 is the first cadastral one (sheet 12, parcel 345, sub 6).
    void CinqueFabbricati(const QString& Key1) const {
        for (int e = 1; e <= 5; ++e)
            Fabbricato(Key1, e, {{"codicecomu", "H501"}, {"foglio", "12"}, {"numero", "345"},
                                 {"subalterno", e == 3 ? "6" : QString::number(20 + e)}, {"categoriac", "A2"}});
    }

    // The multi-select window of the next import: its heading and subheading recorded, the rows
    // Spunta says ticked, the cursor's row recorded, then confirmed.
    void AccodaSelezione() {
        RisponditoreTest().AccodaFinestra([this](QDialog& D) {
            auto& f = dynamic_cast<TFinestraSelect&>(D);
            Selezioni << f.LabelHeader->text() + u'|' + f.LabelSubHeader->text();
            TDataSet* righe = f.Form().VT;
            Cursore = righe->RecNo();
            QAbstractItemModel* m = f.Grid->model();
            for (int r = 0; r < m->rowCount(); ++r) {
                righe->SetRecNo(r + 1);
                if (Spunta(righe))
                    m->setData(m->index(r, 0), Qt::Checked, Qt::CheckStateRole);
            }
            f.ButtonConferma->click();
            return f.result();
        });
    }

    std::function<bool(TDataSet*)> Spunta = [](TDataSet*) { return true; };
    QStringList Selezioni;
    int Cursore = 0;
};

TEST_P(TestRintraccioImmobili, CorrispondenzeConGliElementiDellaSolaDichiarazione) {
    CinqueFabbricati(Reale);
    // The further return has its own element 9 on the second cadastral building.
    Fabbricato(Estesa, 9, {{"codicecomu", "H501"}, {"foglio", "12"}, {"numero", "345"}, {"subalterno", "7"}});
    EXPECT_EQ(Corrispondenze(Reale, ElencoFabbricati), (QStringList{QStringLiteral("3"), QStringLiteral("Nuovo")}));
    EXPECT_EQ(Corrispondenze(Estesa, ElencoFabbricati), (QStringList{QStringLiteral("Nuovo"), QStringLiteral("9")}));
    // Lands match on the land-register entry too; of two equal rows the lowest element wins.
    Terreno(Reale, 4, {{"codicecomu", "H501"}, {"foglio", "30"}, {"numero", "11"}, {"partitacat", "1234"}});
    Terreno(Reale, 7, {{"codicecomu", "H501"}, {"foglio", "30"}, {"numero", "11"}, {"partitacat", "1234"}});
    Terreno(Reale, 2, {{"codicecomu", "F205"}, {"foglio", "7"}, {"numero", "8"}, {"partitacat", "98"}});
    EXPECT_EQ(Corrispondenze(Reale, ElencoTerreni), (QStringList{QStringLiteral("4"), QStringLiteral("Nuovo")}));
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
}

TEST_P(TestRintraccioImmobili, QuotaDaTitolarita) {
    const std::pair<const char*, const char*> casi[] = {
        {"Proprieta' per 1/2", "50"},
        {"Proprieta' per 1000/1000", "100"},
        {"Proprieta' per 1/3", "33,3333333333333"},
        {"Proprieta' per 1/2 dal 01/01/2020", "50"},
        {"Usufrutto", ""},
        {"Proprieta' per 1/0", ""},
        {"Proprieta' per 3/2", "0"},
    };
    for (const auto& [testo, quota] : casi)
        EXPECT_EQ(QuotaDaTitolarita(QString::fromLatin1(testo)), QString::fromLatin1(quota)) << testo;
}

// A new building from a "Nuovo" row: the next element, a new identifier, its IMU recomputed and
// the marks of the return; then the row of the current element updates it and says so.
TEST_P(TestRintraccioImmobili, ImportDiUnFabbricatoNuovoEAggiornamentoDellElementoCorrente) {
    CinqueFabbricati(Reale);
    Spunta = [](TDataSet* R) { return R->FieldByName(QStringLiteral("Elemento_corrispondente"))->AsString() == "Nuovo"; };
    AccodaSelezione();
    RisponditoreTest().AccodaRisultato(RispostaSi);
    bool aggiornato = true;
    ASSERT_TRUE(AggiungiFabbricatiDaElencoImmobili(Reale, 2, IdResFabbricati, aggiornato)) << MessaggiMostrati();
    EXPECT_FALSE(aggiornato);
    EXPECT_EQ(Selezioni, QStringList{QStringLiteral("Aggiungi fabbricato da elenco visura catastale|"
                                                    "Ultima visura effettuata il: 2024-05-10 09:30:00")});
    EXPECT_EQ(RigheQuery("select key2 from " + Fabbricati() + " where key1 = \"" + Reale + "\" order by key2"),
              (QStringList{"1", "2", "3", "4", "5", "6"}));
    const QString id = ValoreFabbricato(Reale, 6, "idfabbrica").toString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^FB[0-9]{7}$")).match(id).hasMatch()) << id.toStdString();
    EXPECT_EQ(ValoreFabbricato(Reale, 6, "categoriac").toString(), QStringLiteral("C6"));
    EXPECT_EQ(ValoreFabbricato(Reale, 6, "subalterno").toString(), QStringLiteral("7"));
    EXPECT_DOUBLE_EQ(ValoreImporto(ValoreFabbricato(Reale, 6, "rendita")), 80);
    EXPECT_DOUBLE_EQ(ValoreImporto(ValoreFabbricato(Reale, 6, "possesso")), 100);
    EXPECT_EQ(ValoreFabbricato(Reale, 6, "soggici").toString(), QStringLiteral("X"));
    // Recomputed: the revalued rent comes from the rent the import wrote.
    EXPECT_DOUBLE_EQ(ValoreImporto(ValoreFabbricato(Reale, 6, "renditariv")), 84);
    // The IRPEF and IMU figures that read the buildings were brought up to date at once, as when
    // their window closes: no mark is left over for a later recomputation.
    EXPECT_FALSE(EsisteTraceLog(Reale + QStringLiteral("-IMMOBILI-2025.RIC")));
    EXPECT_FALSE(EsisteTraceLog(Reale + QStringLiteral("-IMMOBILI-2025.IMU")));
    ASSERT_GE(RisponditoreTest().Dialoghi().size(), 2u);
    EXPECT_EQ(TestiDialoghi().first(), QStringList({QStringLiteral("I fabbricati non presenti nell'archivio verranno inseriti."),
                                                    {}, QStringLiteral("Mentre le informazioni degli elementi già presenti saranno aggiornate."),
                                                    {}, QStringLiteral("Si vuole proseguire?")})
                                           .join(Riga));
    EXPECT_EQ(TestiDialoghi().last(), QStringLiteral("Operazione di importazione completata") + Riga +
                                          QStringLiteral("Totale elementi aggiunti: 1"));

    // The row of element 3, the current one: updated, and the caller told to reload.
    RisponditoreTest().Azzera();
    Spunta = [](TDataSet* R) { return R->FieldByName(QStringLiteral("Elemento_corrispondente"))->AsString() == "3"; };
    AccodaSelezione();
    RisponditoreTest().AccodaRisultato(RispostaSi);
    ASSERT_TRUE(AggiungiFabbricatiDaElencoImmobili(Reale, 3, IdResFabbricati, aggiornato)) << MessaggiMostrati();
    EXPECT_TRUE(aggiornato);
    EXPECT_EQ(Cursore, 1); // the row of the current element
    EXPECT_DOUBLE_EQ(ValoreImporto(ValoreFabbricato(Reale, 3, "renditair")), 1234.56);
    EXPECT_DOUBLE_EQ(ValoreImporto(ValoreFabbricato(Reale, 3, "possesso")), 50);
    EXPECT_EQ(ValoreFabbricato(Reale, 3, "indirizzo").toString(), QStringLiteral("VIA ROMA 1 piano 2"));
    EXPECT_EQ(ValoreFabbricato(Reale, 3, "idfabbrica").toString(), QStringLiteral("FB0000003"));
    EXPECT_EQ(GetNumeroRecords(Fabbricati()), 6);
}

// New rows more than one insert holds, their columns changing between rows (a title without a
// share leaves the share's columns out): every row written, in list order, each with its own
// values and an identifier of its own.
TEST_P(TestRintraccioImmobili, ImportDiMoltiFabbricatiNuovi) {
    constexpr int Nuovi = 23;
    QString aggiunti;
    for (int i = 1; i <= Nuovi; ++i)
        aggiunti += QStringLiteral("<Immobile tipo-catasto=\"F\"><Titolarita>%1</Titolarita><Ubicazione>VIA NUOVA</Ubicazione>"
                                   "<Foglio>900</Foglio><Mappale>1</Mappale><Sub>%2</Sub><Categoria codice=\"A/3\">A/3</Categoria>"
                                   "<RenditaCatastale divisa=\"EUR\">%2.50</RenditaCatastale></Immobile>")
                        .arg(i % 3 == 0 ? QStringLiteral("Usufrutto") : QStringLiteral("Proprieta' per 1/4"))
                        .arg(i);
    QString documento = Fixture("elenco-immobili.xml");
    documento.insert(documento.indexOf(QStringLiteral("</elenco-immobili>")), aggiunti);
    Memorizza(documento, QStringLiteral("20250715113000"));
    CinqueFabbricati(Reale);
    Spunta = [](TDataSet* R) { return R->FieldByName(QStringLiteral("Foglio"))->AsString() == "900"; };
    AccodaSelezione();
    RisponditoreTest().AccodaRisultato(RispostaSi);
    bool aggiornato = false;
    ASSERT_TRUE(AggiungiFabbricatiDaElencoImmobili(Reale, 0, IdResFabbricati, aggiornato)) << MessaggiMostrati();

    QStringList attese;
    for (int i = 1; i <= Nuovi; ++i)
        attese << QStringLiteral("%1|%2|A3").arg(5 + i).arg(i);
    EXPECT_EQ(RigheQuery("select key2, subalterno, categoriac from " + Fabbricati() + " where key1 = \"" + Reale +
                         "\" and foglio = \"900\" order by key2"),
              attese);
    for (int i = 1; i <= Nuovi; ++i) {
        EXPECT_DOUBLE_EQ(ValoreImporto(ValoreFabbricato(Reale, 5 + i, "rendita")), i + 0.5) << i;
        const QVariant quota = ValoreFabbricato(Reale, 5 + i, "possesso");
        if (i % 3 == 0)
            EXPECT_TRUE(quota.toString().isEmpty() || ValoreImporto(quota) == 0) << i; // "Usufrutto": no share
        else
            EXPECT_DOUBLE_EQ(ValoreImporto(quota), 25) << i;
    }
    EXPECT_EQ(RigheQuery("select count(distinct idfabbrica) from " + Fabbricati() + " where key1 = \"" + Reale + "\""),
              QStringList{QString::number(5 + Nuovi)});
    EXPECT_EQ(TestiDialoghi().last(), QStringLiteral("Operazione di importazione completata") + Riga +
                                          QStringLiteral("Totale elementi aggiunti: ") + QString::number(Nuovi));
}

// "No" to the question, a value too long in the third row: nothing is written.
TEST_P(TestRintraccioImmobili, NienteScrittoSeRifiutatoOConUnValoreTroppoLungo) {
    CinqueFabbricati(Reale);
    const QStringList prima = RigheTabella(Fabbricati(), QStringLiteral("key1, key2"), true);
    AccodaSelezione();
    RisponditoreTest().AccodaRisultato(RispostaNo);
    bool aggiornato = false;
    EXPECT_FALSE(AggiungiFabbricatiDaElencoImmobili(Reale, 3, IdResFabbricati, aggiornato));
    EXPECT_EQ(RigheTabella(Fabbricati(), QStringLiteral("key1, key2"), true), prima);

    // A third building with a section longer than the column: the first two are not written either.
    Memorizza(FixtureRintraccio("elenco-immobili.xml")
                  .replace(QStringLiteral("<Immobile tipo-catasto=\"U\">"),
                           QStringLiteral("<Immobile tipo-catasto=\"F\"><Ubicazione sezione=\"ABCDEFGH\">VIA LUNGA</Ubicazione>")),
              QStringLiteral("20250715113000"));
    RisponditoreTest().Azzera();
    AccodaSelezione();
    RisponditoreTest().AccodaRisultato(RispostaSi);
    EXPECT_FALSE(AggiungiFabbricatiDaElencoImmobili(Reale, 3, IdResFabbricati, aggiornato));
    EXPECT_EQ(RigheTabella(Fabbricati(), QStringLiteral("key1, key2"), true), prima);
    EXPECT_TRUE(TestiDialoghi().last().contains(QStringLiteral("Riga 3, colonna sezione: valore troppo lungo (massimo 5 caratteri)")))
        << MessaggiMostrati();
    EXPECT_FALSE(EsisteTraceLog(Reale + QStringLiteral("-IMMOBILI-2025.RIC")));
}

// An income that is no number, however near one: nothing is written, the message names its row
// and column.
TEST_P(TestRintraccioImmobili, NienteScrittoConUnImportoNonNumerico) {
    CinqueFabbricati(Reale);
    const QStringList prima = RigheTabella(Fabbricati(), QStringLiteral("key1, key2"), true);
    for (const char* importo : {"12.34.56", "-", "1234.56 EUR", ".5.", "1e400"}) {
        Memorizza(FixtureRintraccio("elenco-immobili.xml")
                      .replace(QStringLiteral(">1234.56</RenditaCatastale>"),
                               QStringLiteral(">%1</RenditaCatastale>").arg(QLatin1String(importo))),
                  QStringLiteral("20250715113000"));
        RisponditoreTest().Azzera();
        AccodaSelezione();
        RisponditoreTest().AccodaRisultato(RispostaSi);
        bool aggiornato = false;
        EXPECT_FALSE(AggiungiFabbricatiDaElencoImmobili(Reale, 0, IdResFabbricati, aggiornato)) << importo;
        EXPECT_EQ(RigheTabella(Fabbricati(), QStringLiteral("key1, key2"), true), prima) << importo;
        EXPECT_TRUE(TestiDialoghi().last().contains(QStringLiteral("Riga 1, colonna rendita: valore non numerico")))
            << importo << MessaggiMostrati();
    }
}

// Lands: the amounts with the decimal comma, the share of a title with a date, the land values,
// and the parcels whose kind for IMU is still to be given.
TEST_P(TestRintraccioImmobili, ImportDeiTerreniDellaDichiarazioneUlteriore) {
    Dichiarazione(Estesa);
    AccodaSelezione();
    RisponditoreTest().AccodaRisultato(RispostaSi);
    bool aggiornato = false;
    ASSERT_TRUE(AggiungiTerreniDaElencoImmobili(Estesa, 0, IdResTerreni, aggiornato)) << MessaggiMostrati();
    EXPECT_EQ(RigheQuery("select key2, codicecomu, foglio, numero, partitacat, qualita, soggirpef from " + Terreni() +
                         " where key1 = \"" + Estesa + "\" order by key2"),
              (QStringList{"1|H501|30|11|1234|SEMINATIVO|X", "2|F205|7|8|99|VIGNETO|X"}));
    EXPECT_DOUBLE_EQ(ValoreImporto(Valore(Estesa, 1, QStringLiteral("valoredom"))), 45.10);
    EXPECT_DOUBLE_EQ(ValoreImporto(Valore(Estesa, 1, QStringLiteral("valorevena"))), 45.10);
    EXPECT_DOUBLE_EQ(ValoreImporto(Valore(Estesa, 1, QStringLiteral("valoreagr"))), 30.20);
    EXPECT_NEAR(ValoreImporto(Valore(Estesa, 1, QStringLiteral("possesso"))), 100.0 / 3, 1e-3);
    EXPECT_TRUE(Valore(Estesa, 2, QStringLiteral("possesso")).toString().isEmpty() ||
                ValoreImporto(Valore(Estesa, 2, QStringLiteral("possesso"))) == 0); // "Usufrutto": no share
    EXPECT_EQ(GetNumeroRecords(Terreni()), 2); // the plain return has none
    // The further return's IRPEF was brought up to date at once; the plain return was not touched.
    EXPECT_FALSE(EsisteTraceLog(Estesa + QStringLiteral("-IMMOBILI-2025.RIC")));
    EXPECT_FALSE(EsisteTraceLog(Reale + QStringLiteral("-IMMOBILI-2025.RIC")));
    // The cadastre gives no kind for IMU: the closing message names each parcel to complete, and
    // the recomputation on the way says nothing of its own.
    const QString tipoMancante = QStringLiteral(": Indicare il \"Tipo terreno\" ai fini IMU.");
    EXPECT_EQ(TestiDialoghi().mid(1),
              QStringList{QStringList({QStringLiteral("Operazione di importazione completata"),
                                       QStringLiteral("Totale elementi aggiunti: 2"), {},
                                       QStringLiteral("IMU non calcolata per i terreni di ") + Estesa +
                                           QStringLiteral(" senza un \"Tipo terreno\" valido:"),
                                       QStringLiteral("Terreno n. 1, comune H501") + tipoMancante,
                                       QStringLiteral("Terreno n. 2, comune F205") + tipoMancante})
                              .join(Riga)});
}

TEST_P(TestRintraccioImmobili, SenzaElencoMemorizzatoIDueComandiLoDicono) {
    ASSERT_TRUE(EseguiSQL(QStringLiteral("delete from tbl_elencoimm")));
    bool aggiornato = false;
    EXPECT_FALSE(AggiornaFabbricatoDaRintraccioImmobili(Reale, 0, IdResFabbricati));
    EXPECT_FALSE(AggiungiTerreniDaElencoImmobili(Reale, 0, IdResTerreni, aggiornato));
    EXPECT_EQ(TestiDialoghi(),
              (QStringList{QStringList{QStringLiteral("Elenco immobili da visura non presente in tabella"),
                                       QStringLiteral("Per popolare la tabella elenco terreni/fabbricati,"),
                                       QStringLiteral("è necessario effettuare l'operazione di acquisto elenco immobili,"),
                                       QStringLiteral("attraverso il menù \"Nuova richiesta\"")}
                               .join(Riga),
                           QStringList{QStringLiteral("Elenco non presente in tabella"),
                                       QStringLiteral("Per popolare la tabella elenco terreni/fabbricati,"),
                                       QStringLiteral("è necessario effettuare l'operazione di rintraccio immobili"),
                                       QStringLiteral("attraverso il menù \"Nuova richiesta\"")}
                               .join(Riga)}));
}

// From the open buildings mask: one cadastral row copied into its fields; the import of many
// leaves the count and the next element number on the mask.
TEST_P(TestRintraccioImmobili, DallaMascheraAperta) {
    // The mask opens on element 1, the first cadastral building.
    for (int e = 1; e <= 5; ++e)
        Fabbricato(Reale, e, {{"codicecomu", "H501"}, {"foglio", "12"}, {"numero", "345"},
                              {"subalterno", e == 1 ? "6" : QString::number(20 + e)}, {"categoriac", "A2"}});
    ServiziEsterni().ViewDBGridFormDefWidth = [](const TGrigliaSelezione& G, const QList<QStringList>& Righe, QString& Scelta) {
        EXPECT_EQ(G.ValoreIniziale, QStringLiteral("1")); // the row of the current element
        EXPECT_EQ(Righe.size(), 2);
        Scelta = QStringLiteral("1");
        return true;
    };
    TVistaMaskFormTest::Accoda([&](TMaskForm& F, TVistaMaskFormTest&) {
        ASSERT_EQ(F.CurrKey2, 1);
        ASSERT_TRUE(AggiornaFabbricatoDaRintraccioImmobili(Reale, F.CurrKey2, IdResFabbricati)) << MessaggiMostrati();
        EXPECT_EQ(GetMaskString(GetIdMaskDaNomeCampo(QStringLiteral("categoriac"))), QStringLiteral("A2"));
        EXPECT_DOUBLE_EQ(GetMaskFloat(GetIdMaskDaNomeCampo(QStringLiteral("rendita"))), 1234.56);
        EXPECT_DOUBLE_EQ(GetMaskFloat(GetIdMaskDaNomeCampo(QStringLiteral("possesso"))), 50);
        EXPECT_EQ(GetMaskString(GetIdMaskDaNomeCampo(QStringLiteral("indirizzo"))), QStringLiteral("VIA ROMA 1 piano 2"));

        Spunta = [](TDataSet* R) { return R->FieldByName(QStringLiteral("Elemento_corrispondente"))->AsString() == "Nuovo"; };
        AccodaSelezione();
        RisponditoreTest().AccodaRisultato(RispostaSi);
        bool aggiornato = true;
        ASSERT_TRUE(AggiungiFabbricatiDaElencoImmobili(Reale, F.CurrKey2, IdResFabbricati, aggiornato)) << MessaggiMostrati();
        EXPECT_FALSE(aggiornato);
        EXPECT_EQ(F.MaxInputElemento, 7);
        EXPECT_EQ(F.LabelElementi.Testo, QStringLiteral("Totale elementi: 6"));
    });
    EXPECT_TRUE(ApriMascheraFabbricati()) << MessaggiMostrati();
}

// The run: the code asked when missing and checked; a refused connection or version stops
// silently; a search stores the answer under the person's code and says what it found.
TEST_P(TestRintraccioImmobili, NuovaRichiesta) {
    TServerPrepagatoTest server;
    TCartellaTest cartella;
    server.Documento = FixtureRintraccio("elenco-immobili.xml");
    server.Configura(cartella.Percorso(QStringLiteral("Configs/")));
    PrgConf.Dirs.Temp = cartella.Percorso();
    PrgConf.AppInfo.IdApplicazioneCaf = 3301;
    ASSERT_TRUE(EseguiSQL(QStringLiteral("delete from tbl_elencoimm")));

    // Settings missing: the search says which and where they are set, and contacts nobody.
    server.Configura(cartella.Percorso(QStringLiteral("Configs/")), false);
    WriteRegString(HKEY_LOCAL_MACHINE, ChiaveRegistroPrepagato, QStringLiteral("Indirizzo"), QString(), true);
    EXPECT_FALSE(AggiornaElencoImmobili(Estesa));
    EXPECT_EQ(TestiDialoghi(),
              QStringList{QStringLiteral("Servizio rintraccio immobili non configurato: mancano Indirizzo e "
                                         "ChiaveVelmor.\r\nSi impostano nel file ") +
                          cartella.Percorso(QStringLiteral("Configs/Registro.txt")) +
                          QStringLiteral(", sezione [Software\\Quorvane\\ServiziOnline\\Prepagato].")});
    EXPECT_TRUE(server.Richieste.isEmpty());
    server.Configura(cartella.Percorso(QStringLiteral("Configs/")));
    RisponditoreTest().Azzera();

    // No code: asked for; a wrong one gets the check's own message and nothing is sent.
    QStringList chieste;
    RisponditoreTest().AccodaFinestra([&](QDialog& D) {
        auto& f = dynamic_cast<TInputMessaggioForm&>(D);
        chieste << f.LabelContenuto->text();
        f.EditInput->setEditText(QStringLiteral("RSSMRA80A01H501X"));
        return 1;
    });
    EXPECT_FALSE(AggiornaElencoImmobili(QString()));
    EXPECT_EQ(chieste, QStringList{QStringLiteral("Inserire codice fiscale")});
    EXPECT_EQ(TestiDialoghi().size(), 1) << MessaggiMostrati();
    EXPECT_TRUE(server.Richieste.isEmpty());

    // A refused connection, then a refused version: no message, no search.
    for (const char* rifiutata : {"checkConnection", "checkVersion"}) {
        RisponditoreTest().Azzera();
        server.Richieste.clear();
        server.Rispondi = [&server, rifiutata](const TRichiestaPrepagato& R) {
            return R.Operazione == QLatin1String(rifiutata) ? TServerPrepagatoTest::TRisposta{QStringLiteral("false"), {}}
                                                            : server.Predefinita(R);
        };
        EXPECT_FALSE(AggiornaElencoImmobili(Estesa));
        EXPECT_TRUE(TestiDialoghi().isEmpty()) << MessaggiMostrati();
        EXPECT_FALSE(server.Operazioni().contains(QStringLiteral("RintraccioImmobiliVelmor")));
        if (QLatin1String(rifiutata) == QLatin1String("checkVersion")) {
            EXPECT_EQ(server.Richieste.last().Parametri.value(QStringLiteral("clientVersion")), QStringLiteral("1.0.0.0"));
        }
    }
    EXPECT_FALSE(EsisteElencoImmobili(Reale));

    // The search of a further return stores the list of the person.
    RisponditoreTest().Azzera();
    server.Richieste.clear();
    server.Rispondi = [&server](const TRichiestaPrepagato& R) { return server.Predefinita(R); };
    FissaAdesso(QDateTime(QDate(2025, 7, 15), QTime(10, 31, 5)));
    const bool esito = AggiornaElencoImmobili(Estesa);
    FissaAdesso(std::nullopt);
    ASSERT_TRUE(esito) << MessaggiMostrati();
    EXPECT_EQ(server.Operazioni(), (QStringList{"checkConnection", "checkVersion", "getTimeStamp", "RintraccioImmobiliVelmor"}));
    EXPECT_EQ(RigheQuery(QStringLiteral("select key1, ultmod from tbl_elencoimm")),
              QStringList{Reale + QStringLiteral("|20250715103105")});
    EXPECT_EQ(GetFileXMLElencoImmobili(Reale), server.Documento.trimmed());
    EXPECT_EQ(TestiDialoghi(), QStringList{QStringLiteral("Unità immobiliari trovate:") + Riga + QStringLiteral("Terreni 2") +
                                           Riga + QStringLiteral("Fabbricati 3")});
}

ZOV_SU_ENTRAMBI_I_MOTORI(TestRintraccioImmobili);

} // namespace
