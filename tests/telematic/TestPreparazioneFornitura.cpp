// The returns that the active intermediary may send and the name of a supply file, on both
// engines.

#include "program/Y317Prg.h"
#include "taxpayers/LibBatchFormElaborazione.h"
#include "telematic/LibPreparazioneFornitura.h"
#include "tests/support/CompilazioneUtente.h"
#include "tests/telematic/TelematicoTest.h"

#include <QFile>

namespace test_preparazione_fornitura {

using namespace compilazione_utente;

class TestPreparazioneFornitura : public TTelematicoTest {
protected:
    void Prepara() override {
        ASSERT_NO_FATAL_FAILURE(TTelematicoTest::Prepara());
        // The property and debts' tables, which the frontispiece reads for its boxes.
        ASSERT_TRUE(InstallaTabelleImmobili()) << MessaggiMostrati();
        ASSERT_TRUE(UniDB->CreaTabella(28, {}, {}, false, true)) << MessaggiMostrati();
        ASSERT_TRUE(RegistraIntermediario(Proprio, QStringLiteral("10"), QStringLiteral("ROSSI")))
            << MessaggiMostrati();
        // The intermediary's own returns, its clients' (verified or not, sent or not) and another
        // intermediary's client, whose code was typed with blanks and small letters; each
        // frontispiece filled as the user fills it.
        TFrontespizioUtente PerProprio;
        PerProprio.Intermediario = Proprio;
        PerProprio.DataImpegno = QStringLiteral("02/05/2025");
        TFrontespizioUtente PerCliente;
        PerCliente.Intermediario = QStringLiteral(" bnclgu70a01 f205x ");
        PerCliente.DallaTabella = false;
        PerCliente.DataImpegno = QStringLiteral("02/05/2025");
        const struct {
            QString Key;
            TFrontespizioUtente Dati;
            bool Verificata;
        } Dichiarazioni[] = {
            {Proprio, {}, true},
            {Proprio + QStringLiteral("_2"), {}, true},
            {Cliente, PerProprio, true},
            {Cliente + QStringLiteral("_2"), PerProprio, true},
            {NonVerificato, PerProprio, false},
            {AltroCliente, PerCliente, true},
        };
        for (const auto& d : Dichiarazioni) {
            PrgConf.CurrDich.CodFiscReale = d.Key.section(u'_', 0, 0);
            PrgConf.CurrDich.CodFiscEsteso = d.Key;
            ASSERT_TRUE(d.Verificata ? CompilaEVerifica(d.Dati) : CompilaFrontespizio(d.Dati))
                << d.Key.toStdString() << MessaggiMostrati();
        }
        // A return already sent, as the receipts of the agency's channel leave it.
        ASSERT_TRUE(EseguiSQL(QStringLiteral("update ") + TabellaFrontespizio +
                              QStringLiteral(" set key99 = \"25121009301234567\" where key1 = \"") + Cliente +
                              QStringLiteral("_2\"")));
        PrgConf.CurrDich.CodFiscReale = PrgConf.CurrDich.CodFiscEsteso = Proprio;
        RisponditoreTest().Azzera();
    }

    // The intermediary Codice of that type, as its window saves it, made active; the keys
    // selected, in order.
    QStringList Seleziona(const QString& Tipo, const QString& Codice = {}) {
        const QString Intermediario = Codice.isEmpty() ? Proprio : Codice;
        EXPECT_TRUE(RegistraIntermediarioDiTipo(Intermediario, Tipo, QStringLiteral("ROSSI")))
            << MessaggiMostrati();
        AzzeraIntermediarioAttivo();
        AttivaIntermediario(Intermediario);
        EXPECT_EQ(IntermediarioAttivo().TipoUtente, Tipo);
        RisponditoreTest().Azzera();
        const int n = SelezionaDichiarazioniIntermediario(QStringLiteral("key1,cognome,nome"));
        const QStringList chiavi = n > 0 ? RigheQuery(QStringLiteral("select key1 from #Selezione order by key1"))
                                         : QStringList();
        EXPECT_EQ(n, chiavi.size());
        return chiavi;
    }

    const QString NonVerificato = QStringLiteral("VRDGNN80A01H501U");
    const QString AltroCliente = QStringLiteral("BNCLGU70A01F205Y");
};

ZOV_SU_ENTRAMBI_I_MOTORI(TestPreparazioneFornitura);

TEST_P(TestPreparazioneFornitura, DichiarazioniDellIntermediario) {
    const QString regole = QStringLiteral("La selezione avviene tramite le seguenti regole:\r\n");
    const QString protocollo =
        QStringLiteral("\r\n - la dichiarazione deve essere spuntata come \"Verificata\""
                       "\r\n - il campo protocollo ENTRATEL non deve essere compilato");
    const struct {
        const char* Tipo;
        QStringList Chiavi;
        QString Spiegazione;
    } Casi[] = {
        {"01", {Proprio, Proprio + "_2"},
         regole + " - il dichiarante deve essere uguale al fornitore (Tipo fornitore 01 - 02)" + protocollo},
        {"03", {Cliente}, regole + " - l'intermediario deve essere uguale al fornitore (Tipo fornitore 03 - 05)" + protocollo},
        {"10", {Cliente}, regole + " - l'intermediario deve essere uguale al fornitore (Tipo fornitore 10 - 09)" + protocollo},
        // A stored "99" is sent as "10" and follows its rule.
        {"99", {Cliente}, regole + " - l'intermediario deve essere uguale al fornitore (Tipo fornitore 10 - 09)" + protocollo},
        // A type without a rule selects nothing and says so.
        {"07", {}, "Tipo fornitore non previsto: 07\r\nNessuna dichiarazione selezionata."},
    };
    for (const auto& c : Casi) {
        SCOPED_TRACE(c.Tipo);
        EXPECT_EQ(Seleziona(QString::fromLatin1(c.Tipo)), c.Chiavi);
        EXPECT_EQ(TestiDialoghi(), QStringList{c.Spiegazione});
    }
    // The returns' columns asked for, and the return's intermediary, go along.
    Seleziona(QStringLiteral("10"));
    EXPECT_EQ(RigheQuery(QStringLiteral("select key1, cfintermed from #Selezione")),
              QStringList{Cliente + u'|' + Proprio});
    // The selection's grid, as the supply shows it, names the intermediary's column as the
    // returns' definition does.
    {
        TParametriBatch p;
        p.Key1IsCodFisc = true;
        p.NomeTabella = QStringLiteral("#Selezione");
        p.NomeCampo = QStringLiteral("key1");
        TElaborazioneBatch e(p);
        ASSERT_TRUE(e.CreateBatchQuery(true));
        EXPECT_TRUE(e.Didascalie().contains(QStringLiteral("Codice fiscale dell'intermediario")))
            << e.Didascalie().join(u'|').toStdString();
        EXPECT_FALSE(e.Didascalie().contains(QStringLiteral("Cfintermed"), Qt::CaseInsensitive))
            << e.Didascalie().join(u'|').toStdString();
    }
    // A code typed with blanks and small letters is the intermediary's all the same.
    EXPECT_EQ(Seleziona(QStringLiteral("10"), Cliente), QStringList{AltroCliente});

    // A table without the protocol column also selects the returns already sent.
    ASSERT_TRUE(EseguiSQL(QStringLiteral("alter table ") + TabellaFrontespizio + QStringLiteral(" drop column key99")));
    EXPECT_EQ(Seleziona(QStringLiteral("10")), (QStringList{Cliente, Cliente + QStringLiteral("_2")}));
    EXPECT_FALSE(TestiDialoghi().front().contains(QStringLiteral("protocollo")));
    EXPECT_TRUE(TestiDialoghi().front().endsWith(QStringLiteral("spuntata come \"Verificata\"")));

    // Without an active intermediary nothing is selected.
    AzzeraIntermediarioAttivo();
    RisponditoreTest().Azzera();
    EXPECT_EQ(SelezionaDichiarazioniIntermediario(QStringLiteral("key1")), 0);
    EXPECT_EQ(TestiDialoghi(), QStringList{QStringLiteral("Nessun intermediario attivo")});
}

TEST_P(TestPreparazioneFornitura, NomeDelFileTelematico) {
    Registra(QStringLiteral("ZOV"), QStringLiteral("6"), QStringLiteral("gia.tel"));
    EXPECT_EQ(PropostaNomeFileTelematico(QStringLiteral("ZOV")), QStringLiteral("1012_0007_ZOV.tel"));

    // The proposal accepted: the name in the folder of files not yet checked, only reserved (the
    // supply takes it once written whole).
    QString nome;
    bool sostituisci = true;
    NomeFileTelematico(true, QStringLiteral("ZOV"), nome, sostituisci);
    EXPECT_EQ(nome, PrgConf.Dirs.TelematiciTemp + QStringLiteral("1012_0007_ZOV.tel"));
    EXPECT_FALSE(sostituisci);
    EXPECT_FALSE(QFile::exists(nome));
    ASSERT_EQ(RisponditoreTest().Inputs().size(), 1u);
    EXPECT_EQ(RisponditoreTest().Inputs().front().Titolo, QStringLiteral("Salva file telematico..."));
    EXPECT_EQ(RisponditoreTest().Inputs().front().Domanda, QStringLiteral("Nome del file telematico"));

    // A registered name is refused and asked again with the proposal; so are names that are not
    // plain file names, and names longer than the register's column takes (its own length, said
    // with the name's), each said with its own cause; Cancel gives up.
    RisponditoreTest().Azzera();
    const QString Lungo = QStringLiteral("Nome del file troppo lungo: %1 caratteri.\r\nIl registro dei file "
                                         "telematici accetta nomi di al massimo 100 caratteri.");
    const struct {
        QString Nome, Messaggio;
    } Rifiutati[] = {
        {QStringLiteral("GIA.tel"), QStringLiteral("Il nome del file è già stato utilizzato: GIA.tel")},
        {QStringLiteral("../a.tel"), {}},
        {QStringLiteral("a/b.tel"), {}},
        {QString(), {}},
        {QStringLiteral("a\x01" "b.tel"), {}},
        {QString(97, u'x') + QStringLiteral(".tel"), Lungo.arg(101)},
        {QString(200, u'x') + QStringLiteral(".tel"), Lungo.arg(204)},
        {QString(270, u'x') + QStringLiteral(".tel"), Lungo.arg(274)},
    };
    for (const auto& r : Rifiutati)
        RisponditoreTest().AccodaInput(r.Nome);
    RisponditoreTest().AccodaInput(std::nullopt);
    NomeFileTelematico(true, QStringLiteral("ZOV"), nome, sostituisci);
    EXPECT_EQ(nome, QString());
    EXPECT_EQ(RisponditoreTest().Inputs().size(), std::size(Rifiutati) + 1);
    for (const auto& r : RisponditoreTest().Inputs())
        EXPECT_EQ(r.Valore, QStringLiteral("1012_0007_ZOV.tel"));
    const QStringList d = TestiDialoghi();
    ASSERT_EQ(d.size(), qsizetype(std::size(Rifiutati))) << MessaggiMostrati();
    for (qsizetype i = 0; i < d.size(); ++i)
        if (Rifiutati[i].Messaggio.isEmpty())
            EXPECT_EQ(d[i], QStringLiteral("Nome del file non valido: ") + Rifiutati[i].Nome +
                                QStringLiteral("\r\nIndicare solo il nome del file, senza cartelle."));
        else
            EXPECT_EQ(d[i], Rifiutati[i].Messaggio);
    EXPECT_FALSE(QFile::exists(PrgConf.Dirs.TelematiciTemp + QStringLiteral("../a.tel")));

    // A name as long as the column takes, of letters of two bytes each, is taken and registered.
    const QString Massimo = QString(96, u'\u00e8') + QStringLiteral(".tel");
    RisponditoreTest().Azzera();
    RisponditoreTest().AccodaInput(Massimo);
    NomeFileTelematico(true, QStringLiteral("ZOV"), nome, sostituisci);
    EXPECT_EQ(nome, PrgConf.Dirs.TelematiciTemp + Massimo) << MessaggiMostrati();
    EXPECT_TRUE(MemorizzaRegistroTelematici(nome)) << MessaggiMostrati();
    EXPECT_EQ(EsisteFileNelRegistroTelematici(nome), std::optional<bool>(true));

    // A file of that name already checked, or one left unregistered among those not yet checked
    // (a run that never ended): replaced only when the user agrees; neither is touched here.
    const struct {
        const char* Nome;
        QString Cartella, Testo;
        bool Sostituisci;
    } Doppi[] = {
        {"controllato", PrgConf.Dirs.Telematici, QStringLiteral("TELEMATICI"), false},
        {"non controllato", PrgConf.Dirs.TelematiciTemp, QStringLiteral("dei file NON controllati"), true},
    };
    for (const auto& c : Doppi) {
        SCOPED_TRACE(c.Nome);
        const QString doppio = c.Cartella + QStringLiteral("doppio.tel");
        ScriviFileTest(doppio, "vecchio");
        for (const int risposta : {RispostaNo, RispostaSi}) {
            RisponditoreTest().Azzera();
            RisponditoreTest().AccodaInput(QStringLiteral("doppio.tel"));
            RisponditoreTest().AccodaRisultato(risposta);
            NomeFileTelematico(true, QStringLiteral("ZOV"), nome, sostituisci);
            EXPECT_EQ(nome, risposta == RispostaNo
                                ? QString()
                                : PrgConf.Dirs.TelematiciTemp + QStringLiteral("doppio.tel"));
            if (risposta == RispostaSi) {
                EXPECT_EQ(sostituisci, c.Sostituisci);
            }
            EXPECT_EQ(TestiDialoghi(), QStringList{QStringLiteral("Il file: ") + doppio +
                                                   QStringLiteral("\r\nè già presente nella cartella ") +
                                                   c.Testo + QStringLiteral("!\r\nSovrascrivo?")});
            EXPECT_EQ(LeggiFileTest(doppio), "vecchio");
        }
        QFile::remove(doppio);
    }

    // Batch mode asks nothing: the porting folder and the supply code with the year, rewritten by
    // every run.
    RisponditoreTest().Azzera();
    PrgConf.CommandLine.ExpoDV = true;
    NomeFileTelematico(true, QStringLiteral("ZOV"), nome, sostituisci);
    EXPECT_EQ(nome, PrgConf.Dirs.Porting + QStringLiteral("RPF252025"));
    EXPECT_TRUE(sostituisci);
    EXPECT_FALSE(QFile::exists(nome));
    EXPECT_TRUE(RisponditoreTest().Inputs().empty());
    PrgConf.CommandLine.ExpoDV = false;

    // The 12th file of the year written on 3 January.
    Registra(QStringLiteral("ZOV"), QStringLiteral("11"), QStringLiteral("undici.tel"));
    FissaAdesso(QDateTime(QDate(2026, 1, 3), QTime(8, 0)));
    EXPECT_EQ(PropostaNomeFileTelematico(QStringLiteral("ZOV")), QStringLiteral("0301_0012_ZOV.tel"));

    // A register that cannot be read proposes no number (never the first again) and asks nothing:
    // the cause is said and no file is made.
    ASSERT_TRUE(EseguiSQL(QStringLiteral("alter table ") + TabellaRegistro + QStringLiteral(" rename column key2 to numero")));
    RisponditoreTest().Azzera();
    EXPECT_EQ(PropostaNomeFileTelematico(QStringLiteral("ZOV")), QString());
    EXPECT_EQ(TestiDialoghi().size(), 1) << MessaggiMostrati();
    RisponditoreTest().Azzera();
    NomeFileTelematico(true, QStringLiteral("ZOV"), nome, sostituisci);
    EXPECT_EQ(nome, QString());
    EXPECT_TRUE(RisponditoreTest().Inputs().empty());
    EXPECT_EQ(TestiDialoghi().size(), 1) << MessaggiMostrati();
    EXPECT_FALSE(MemorizzaRegistroTelematici(QStringLiteral("nuovo.tel")));
}

} // namespace test_preparazione_fornitura
