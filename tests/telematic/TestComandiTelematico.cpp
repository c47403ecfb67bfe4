// The supply commands end to end on both engines, through the real writer, the batch window, the
// register and Java's stand-in: what the supply holds, the returns it leaves out, the register's
// states, the RW-only supply, the batch supply without a user and the check of the current return.

#include "database/definizioni/LibResUtils.h"
#include "database/sessione/LibDBValori.h"
#include "platform/Tentativi.h"
#include "program/Y317Prg.h"
#include "shell/LibAggCtrlTelem.h"
#include "shell/LibStatoQuadri.h"
#include "taxpayers/LibBatchForm.h"
#include "telematic/GeneraTelematicoupf.h"
#include "telematic/LibComandiTelematico.h"
#include "telematic/LibFirmaLettere.h"
#include "telematic/LibEsecuzioneControlli.h"
#include "telematic/LibFornituraRegistrata.h"
#include "telematic/LibPreparazioneFornitura.h"
#include "telematic/LibRegistroTelematico.h"
#include "telematic/LibUnisciTelematici.h"
#include "tests/support/AvvioTest.h"
#include "tests/support/CompilazioneUtente.h"
#include "tests/support/DiscoPienoTest.h"
#include "tests/support/PercorsiBuild.h"
#include "tests/support/RecordTelematicoTest.h"
#include "tests/support/TestSupport.h"
#include "tests/telematic/FornituraTest.h"
#include "tests/telematic/TelematicoTest.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QPushButton>
#include <algorithm>
#include <csignal>
#include <cstdio>

namespace test_comandi_telematico {

using namespace compilazione_utente;
using namespace fornitura_test;

const QString A = QStringLiteral("BNCLGU70A01F205X");
const QString B = QStringLiteral("VRDGNN80A01H501U");
const QString NonVerificata = QStringLiteral("NRIPLA80A01F205Y");
const QString Inviata = QStringLiteral("LBRCRL60A01F205Z");
const QString Rifiutata = QStringLiteral("GLLMRA75A01F205W");
const QString CausaRifiutata = QStringLiteral(
    "campo Cognome_denominazione: carattere non ammesso nel file telematico: \"\U0001F600\" (U+1F600)");

class TestComandiTelematico : public TTelematicoTest {
protected:
    void Prepara() override {
        ASSERT_NO_FATAL_FAILURE(TTelematicoTest::Prepara());
        ImpostaPartitaIvaProduttore(QStringLiteral("12345678903"));
        // Every table a step of the supply reads, the control table and the register's returns.
        // The debts' record too, which the frontispiece reads for its box.
        QSet<int> Tabelle{int(IdResControlliTelematici), int(IdResRegistroDichiarazioni), 28};
        for (const TPassoTelematico& p : GeneraTelematicoupfPassi()) {
            if (p.IdRes > 0)
                Tabelle << p.IdRes;
            if (p.Condizione == cpTabellaConRighe || p.Condizione == cpTabellaSenzaRighe)
                Tabelle << p.Valore;
        }
        for (const int IdRes : Tabelle)
            if (!GetNomeTabellaDaIdRes(IdRes, 0).isEmpty()) {
                ASSERT_TRUE(UniDB->CreaTabella(IdRes, {}, {}, false, true)) << IdRes << MessaggiMostrati();
            }
        TPrgConfDirs& d = PrgConf.Dirs;
        d.ControlliTelematici = Cartella.Percorso(QStringLiteral("controlli")) + u'/';
        ASSERT_NO_FATAL_FAILURE(InstallaControlli(Java));
        // The shipped maps, and maps of RW and RX of the test's own.
        const QDir Modello(QFileInfo(EseguibileProgramma()).path() + QStringLiteral("/model/"));
        for (const QString& f : Modello.entryList({QStringLiteral("*.DEF")}, QDir::Files))
            ASSERT_TRUE(QFile::copy(Modello.filePath(f), d.Temp + f)) << f.toStdString();
        ScriviFileTest(d.Temp + QStringLiteral("ZOV-2025-RW.DEF"), "RW001001|3|AN||||\r\n");
        ScriviFileTest(d.Temp + QStringLiteral("ZOV-2025-rX.DEF"), "RX001001|3|NU||||\r\n");

        ASSERT_TRUE(InstallaTabelleImmobili()) << MessaggiMostrati();
        // The office's intermediary as the user enters and activates it; each return's frontispiece
        // names it, signed and verified, as the user fills it.
        ASSERT_TRUE(RegistraIntermediario(Proprio, QStringLiteral("10"), QStringLiteral("ROSSI")))
            << MessaggiMostrati();
        AttivaIntermediario(Proprio);
        ASSERT_TRUE(IntermediarioAttivo().Presente());
        for (const QString& k : {A, B, NonVerificata, Inviata})
            ASSERT_NO_FATAL_FAILURE(InserisciScheda(k, {{"cogn_rag_s", "BIANCHI"}, {"nome", "LUIGI"}}));
        // A name that has no byte in the supply (an emoji, two halves in the program's text): that
        // return cannot be written.
        ASSERT_NO_FATAL_FAILURE(
            InserisciScheda(Rifiutata, {{"cogn_rag_s", QStringLiteral("GALL\U0001F600")}}));
        for (const QString& k : QStringList{A, A + QStringLiteral("_2"), B, Rifiutata, Inviata})
            ASSERT_NO_FATAL_FAILURE(Compila(k, true));
        ASSERT_NO_FATAL_FAILURE(Compila(NonVerificata, false));
        // The protocol of a return already sent, as the receipts of the agency's channel leave it.
        ASSERT_TRUE(EseguiSQL(QStringLiteral("update ") + TabellaFrontespizio +
                              QStringLiteral(" set key99 = \"25121009301234567\" where key1 = \"") + Inviata +
                              u'"'));
        PrgConf.CurrDich.CodFiscReale = PrgConf.CurrDich.CodFiscEsteso = Proprio;
        for (const QString& k : QStringList{A, A + QStringLiteral("_2"), B})
            Inserisci(GetNomeTabellaDaIdRes(19), {{"key1", k}, {"n4", "1000"}});
        // Six files already registered: the next is number 7.
        for (int n = 1; n <= 6; ++n)
            Registra(QStringLiteral("ZOV"), QString::number(n), QStringLiteral("f%1.tel").arg(n));
        RisponditoreTest().Azzera();
    }

    // The frontispiece of the return Key filled as the user fills it for the office's
    // intermediary, and marked verified when Verificata.
    void Compila(const QString& Key, bool Verificata) { Compila(Key, Verificata, Impegno()); }
    static void Compila(const QString& Key, bool Verificata, const TFrontespizioUtente& Dati) {
        PrgConf.CurrDich.CodFiscReale = Key.section(u'_', 0, 0);
        PrgConf.CurrDich.CodFiscEsteso = Key;
        ASSERT_TRUE(Verificata ? CompilaEVerifica(Dati) : CompilaFrontespizio(Dati))
            << Key.toStdString() << MessaggiMostrati();
    }
    TFrontespizioUtente Impegno() const {
        TFrontespizioUtente f;
        f.Intermediario = Proprio;
        f.DataImpegno = QStringLiteral("02/05/2025");
        f.PredispostaDa = QStringLiteral("2");
        f.FirmaIntermediario = true;
        return f;
    }

    // The batch window: every row ticked and run; the keys it listed.
    void Selezione() {
        Elencate.clear();
        RisponditoreTest().AccodaFinestra([this](QDialog& d) {
            auto& f = dynamic_cast<TBatchForm&>(d);
            QCoreApplication::processEvents();
            for (int i = 0; i < f.Elaborazione->NumeroRighe(); ++i)
                Elencate << f.Elaborazione->Testo(i, 0);
            f.ButtonSelezionaTutti->click();
            f.BtnElabora->click();
            return f.result();
        });
    }
    // Java's waits run to their end.
    static void Attese() {
        for (int i = 0; i < 2; ++i)
            RisponditoreTest().AccodaAttesa<TTentativi>([](TTentativi& a) {
                for (int n = 0; !a.Esito() && n < 600; ++n)
                    a.EseguiTentativo();
            });
    }
    QString Stato(const QString& Nome) const {
        return RigheQuery(QStringLiteral("select stcontroll from ") + TabellaRegistro +
                          QStringLiteral(" where nomefile = \"") + Nome + u'"')
            .value(0);
    }
    QString FileNonControllato(const QString& Nome) const { return PrgConf.Dirs.TelematiciTemp + Nome; }
    // The checked supply of that number, written today.
    static QByteArray Fornitura(int Numero) {
        return LeggiFileTest(PrgConf.Dirs.Telematici +
                             QStringLiteral("1012_%1_ZOV.tel").arg(Numero, 4, 10, QLatin1Char('0')));
    }
    // Record B of the return Key in a supply; empty when it has none.
    static QByteArray RecordB(const QByteArray& File, const QString& Key) {
        for (qsizetype p = 0; p + 1900 <= File.size(); p += 1900)
            if (File[p] == 'B' && QString::fromLatin1(File.mid(p + 1, 16)).trimmed() == Key)
                return File.mid(p, 1900);
        return {};
    }

    TJavaFinto Java;
    TAperture Aperture;
    QStringList Elencate;
    const QString Primo = QStringLiteral("1012_0007_ZOV.tel");
};

ZOV_SU_ENTRAMBI_I_MOTORI(TestComandiTelematico);

// "Generazione": the intermediary's verified, unsent returns listed; one return per person, a
// return that cannot be written left out whole and both listed with their causes (the character
// named whole, with its code point and field); records sorted by tax code under a Z that counts
// what is there; the register row and the control's verdict.
TEST_P(TestComandiTelematico, Generazione) {
    Java.ImpostaEsito(TJavaFinto::Errori);
    Selezione();
    Attese();
    ASSERT_TRUE(createlematicoupf()) << MessaggiMostrati();
    EXPECT_EQ(Elencate, (QStringList{A, A + QStringLiteral("_2"), Rifiutata, B}));
    EXPECT_EQ(Sommario(LeggiFileTest(FileNonControllato(Primo))),
              (QStringList{"A", "B " + A + " 1 001", "C " + A + " 1 001 RN004001", "B " + B + " 1 001",
                           "C " + B + " 1 001 RN004001", "Z B2 C2 P0 Q0 R0"}));
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Dichiarazioni non inserite nella fornitura:\r\n") + A +
                                QStringLiteral("_2: già nella fornitura con la dichiarazione ") + A +
                                QStringLiteral("\r\n") + Rifiutata + QStringLiteral(": ") + CausaRifiutata))
        << TestiDialoghi().join(u'\n').toStdString();
    // Said once, in that list: not again among the run's messages.
    EXPECT_EQ(TestiDialoghi().filter(CausaRifiutata).size(), 1) << TestiDialoghi().join(u'\n').toStdString();
    EXPECT_EQ(Stato(Primo), StatoPresenzaErrori);
    EXPECT_EQ(RigheQuery(QStringLiteral("select key2, codfisc from ") + GetNomeTabellaDaIdRes(IdResRegistroDichiarazioni) +
                         QStringLiteral(" order by key2")),
              (QStringList{A + u'|' + A, B + u'|' + B}));

    // A clean supply is moved and recorded as checked.
    Java.ImpostaEsito(TJavaFinto::Pulito);
    RisponditoreTest().Azzera();
    Selezione();
    Attese();
    ASSERT_TRUE(createlematicoupf());
    const QString Secondo = QStringLiteral("1012_0008_ZOV.tel");
    EXPECT_FALSE(QFileInfo::exists(FileNonControllato(Secondo)));
    EXPECT_TRUE(QFileInfo::exists(PrgConf.Dirs.Telematici + Secondo));
    EXPECT_EQ(Stato(Secondo), StatoControllato);
}

// "Generazione" with nothing to send says which rule left every return out, with how many returns
// the rules before it let through, and goes no further: no file is named, none registered.
TEST_P(TestComandiTelematico, GenerazioneSenzaDichiarazioniDiceLaRegola) {
    const QString nessuna =
        QStringLiteral("Nessuna dichiarazione trovata.\r\nLe esclude tutte la regola:\r\n");
    const auto genera = [] {
        RisponditoreTest().Azzera();
        EXPECT_TRUE(createlematicoupf()) << MessaggiMostrati();
        EXPECT_TRUE(RisponditoreTest().RichiesteFile().empty());
        return TestiDialoghi().value(TestiDialoghi().size() - 1);
    };
    // Only the return already sent is still verified.
    for (const QString& k : QStringList{A, A + QStringLiteral("_2"), B, Rifiutata})
        ASSERT_TRUE(SetDichiarazioneVerificata(k, false, true));
    EXPECT_EQ(genera(), nessuna + QStringLiteral("il campo protocollo ENTRATEL non deve essere compilato\r\n"
                                                 "Dichiarazioni che rispettano le regole precedenti: 1"));
    ASSERT_TRUE(SetDichiarazioneVerificata(Inviata, false, true));
    EXPECT_EQ(genera(),
              nessuna + QStringLiteral("la dichiarazione deve essere spuntata come \"Verificata\"\r\n"
                                       "Dichiarazioni che rispettano le regole precedenti: 6"));
    // An intermediary no return names.
    const QString Altro = QStringLiteral("BNCLGU70A01F205Y");
    ASSERT_TRUE(RegistraIntermediario(Altro, QStringLiteral("10"), QStringLiteral("VERDI")))
        << MessaggiMostrati();
    AttivaIntermediario(Altro);
    EXPECT_EQ(genera(),
              nessuna +
                  QStringLiteral("l'intermediario deve essere uguale al fornitore (Tipo fornitore 10 - 09)"));
    EXPECT_EQ(RigheQuery(QStringLiteral("select nomefile from ") + TabellaRegistro).size(), 6);
}

// A supply whose every selected return was left out makes no file of its header and tail alone,
// registers nothing and offers nothing for sending: it says, in one message, that no return was
// written and why each was left out.
TEST_P(TestComandiTelematico, GenerazioneSenzaDichiarazioniScritte) {
    PrgConf.Impostazioni.Globale.ControlloTelematico = false;
    for (const QString& k : QStringList{A, A + QStringLiteral("_2"), B})
        ASSERT_TRUE(SetDichiarazioneVerificata(k, false, true));
    Selezione();
    EXPECT_FALSE(createlematicoupf());
    EXPECT_EQ(Elencate, QStringList{Rifiutata});
    // After the rules of the selection, the one message of the run.
    ASSERT_EQ(TestiDialoghi().size(), 2) << MessaggiMostrati();
    EXPECT_EQ(TestiDialoghi().last(), QStringLiteral("Generazione del file telematico non eseguita:\r\n"
                                                     "nessuna dichiarazione è stata inserita nella fornitura.\r\n"
                                                     "Dichiarazioni non inserite nella fornitura:\r\n") +
                                          Rifiutata + QStringLiteral(": ") + CausaRifiutata)
        << MessaggiMostrati();
    EXPECT_FALSE(QFileInfo::exists(FileNonControllato(Primo)));
    EXPECT_FALSE(QFileInfo::exists(PrgConf.Dirs.Telematici + Primo));
    EXPECT_EQ(RigheQuery(QStringLiteral("select nomefile from ") + TabellaRegistro).size(), 6);
}

// "Generazione" ends saying the file it made and the folder it is in: the folder of files to check
// while the control found errors, that of checked files once it moved there. An amount with cents
// in a whole-euro item is noted with what the item holds.
TEST_P(TestComandiTelematico, GenerazioneDiceFileECartella) {
    ASSERT_TRUE(EseguiSQL(QStringLiteral("update ") + GetNomeTabellaDaIdRes(19) +
                          QStringLiteral(" set n4 = 1070.89 where key1 = \"") + A + u'"'));
    const struct {
        TJavaFinto::TEsito Esito;
        QString File, Cartella;
    } Casi[] = {{TJavaFinto::Errori, Primo, PrgConf.Dirs.TelematiciTemp},
                {TJavaFinto::Pulito, QStringLiteral("1012_0008_ZOV.tel"), PrgConf.Dirs.Telematici}};
    for (const auto& c : Casi) {
        SCOPED_TRACE(c.File.toStdString());
        Java.ImpostaEsito(c.Esito);
        RisponditoreTest().Azzera();
        Selezione();
        Attese();
        ASSERT_TRUE(createlematicoupf());
        ASSERT_TRUE(QFileInfo::exists(c.Cartella + c.File));
        const QStringList Detti = TestiDialoghi();
        ASSERT_FALSE(Detti.isEmpty());
        EXPECT_EQ(Detti.last(), QStringLiteral("Generazione del file telematico terminata.\r\nFile: ") + c.File +
                                    QStringLiteral("\r\nCartella: ") +
                                    QDir::toNativeSeparators(QDir(c.Cartella).absolutePath()));
        const QStringList Avvisi =
            Detti.filter(QStringLiteral("Avvisi sulle dichiarazioni inserite:")).value(0).split(QStringLiteral("\r\n"));
        EXPECT_TRUE(Avvisi.contains(A + QStringLiteral(" RN4 col. 1: 1.070,89 scritto 1070: il modello vuole euro interi")))
            << Detti.join(u'\n').toStdString();
    }
}

// Each supplier type, given in the intermediaries' window: "Generazione" takes the verified
// returns the type allows (the intermediary's own, or those whose frontispiece names it), and
// record B of a client's return carries the intermediary, the engagement and both signatures as
// the frontispiece gave them. A type without a rule selects nothing and says so.
TEST_P(TestComandiTelematico, TipiFornitore) {
    PrgConf.Impostazioni.Globale.ControlloTelematico = false;
    ASSERT_NO_FATAL_FAILURE(InserisciScheda(Proprio, {{"cogn_rag_s", "ROSSI"}, {"nome", "MARIO"}}));
    Inserisci(GetNomeTabellaDaIdRes(19), {{"key1", Proprio}, {"n4", "1000"}});
    ASSERT_NO_FATAL_FAILURE(Compila(Proprio, true, TFrontespizioUtente{}));
    const QList<TCampoRecord> Firmata{{1038, 1, "1"}, {1674, 16, ""}, {1690, 1, "0"}, {1701, 1, "0"}};
    const QList<TCampoRecord> ConImpegno{{1038, 1, "1"},
                                         {1674, 16, Proprio.toLatin1()},
                                         {1690, 1, "2"},
                                         {1693, 8, "02052025"},
                                         {1701, 1, "1"}};
    const struct {
        const char* Tipo;
        QStringList Fornitura;
    } Casi[] = {
        {"01", {Proprio}}, {"02", {Proprio}}, {"03", {A, B}}, {"05", {A, B}},
        {"09", {A, B}},    {"10", {A, B}},    {"99", {A, B}}, {"04", {}},
    };
    int Numero = 7;
    for (const auto& c : Casi) {
        SCOPED_TRACE(c.Tipo);
        RisponditoreTest().Azzera();
        ASSERT_TRUE(
            RegistraIntermediarioDiTipo(Proprio, QString::fromLatin1(c.Tipo), QStringLiteral("ROSSI")))
            << MessaggiMostrati();
        AttivaIntermediario(Proprio);
        ASSERT_EQ(IntermediarioAttivo().TipoUtente, QString::fromLatin1(c.Tipo));
        if (c.Fornitura.isEmpty()) {
            EXPECT_TRUE(createlematicoupf());
            EXPECT_TRUE(DialogoMostrato(
                QStringLiteral("Tipo fornitore non previsto: 04\r\nNessuna dichiarazione selezionata.")))
                << MessaggiMostrati();
            EXPECT_EQ(Registro().size(), Numero - 1);
            continue;
        }
        Selezione();
        ASSERT_TRUE(createlematicoupf()) << MessaggiMostrati();
        const QByteArray File = Fornitura(Numero++);
        QStringList Codici;
        for (const QString& r : Sommario(File))
            if (r.startsWith(u'B'))
                Codici << r.section(u' ', 1, 1);
        EXPECT_EQ(Codici, c.Fornitura);
        for (const QString& k : Codici)
            EXPECT_TRUE(CampiRecord(RecordB(File, k), k == Proprio ? Firmata : ConImpegno))
                << k.toStdString();
    }
}

// "Firma dichiarazione" on a return left unsigned: begun from a section (its frontispiece row made
// by the section's save), its frontispiece then given the intermediary and the engagement, the
// question about the missing signatures answered "No". Record B says it is unsigned until the
// command signs it for both.
TEST_P(TestComandiTelematico, FirmaDalComando) {
    PrgConf.Impostazioni.Globale.ControlloTelematico = false;
    const QString Nuova = QStringLiteral("VRDLCU85C03F205T");
    ASSERT_NO_FATAL_FAILURE(InserisciScheda(Nuova, {{"cogn_rag_s", "VERDI"}, {"nome", "LUCA"}}));
    Inserisci(GetNomeTabellaDaIdRes(19), {{"key1", Nuova}, {"n4", "1000"}});
    ASSERT_TRUE(UpdateStatusSQ(19, Nuova));
    TFrontespizioUtente Dati = Impegno();
    Dati.FirmaIntermediario = false;
    Dati.FirmeAutomatiche = false;
    ASSERT_NO_FATAL_FAILURE(Compila(Nuova, true, Dati));
    Selezione();
    ASSERT_TRUE(createlematicoupf()) << MessaggiMostrati();
    EXPECT_TRUE(
        CampiRecord(RecordB(Fornitura(7), Nuova),
                    {{1038, 1, "0"}, {1674, 16, Proprio.toLatin1()}, {1693, 8, "02052025"}, {1701, 1, "0"}}));

    RisponditoreTest().Azzera();
    RisponditoreTest().AccodaRisultato(RispostaSi);
    Selezione();
    FirmaAutomatica();
    Selezione();
    ASSERT_TRUE(createlematicoupf()) << MessaggiMostrati();
    EXPECT_TRUE(CampiRecord(RecordB(Fornitura(8), Nuova),
                            {{1038, 1, "1"}, {1674, 16, Proprio.toLatin1()}, {1701, 1, "1"}}));
}

// A producer's partita IVA missing, short or wrong refuses "Generazione" before anything is
// asked or made, naming the setting with the configuration file's full path: no file, no register
// row.
TEST_P(TestComandiTelematico, PartitaIvaProduttoreRifiutata) {
    const QString Cfg = PrgConf.NomeFileEsterni;
    PrgConf.NomeFileEsterni = QStringLiteral("/opt/studio/zov.cfg");
    const QString Impostazione =
        QStringLiteral(" nella configurazione (file /opt/studio/zov.cfg, sezione Prodotto, chiave PartitaIva)");
    const struct {
        QString PartitaIva;
        QString Causa;
    } Casi[] = {
        {{}, QStringLiteral("Partita IVA del produttore mancante") + Impostazione},
        {QStringLiteral("1234567890"), QStringLiteral("Partita IVA del produttore non valida") +
                                           Impostazione + QStringLiteral(": 1234567890")},
        {QStringLiteral("12345678901"), QStringLiteral("Partita IVA del produttore non valida") +
                                            Impostazione + QStringLiteral(": 12345678901")},
    };
    for (const auto& c : Casi) {
        SCOPED_TRACE(c.PartitaIva.toStdString());
        ImpostaPartitaIvaProduttore(c.PartitaIva);
        RisponditoreTest().Azzera();
        EXPECT_FALSE(createlematicoupf());
        EXPECT_EQ(TestiDialoghi(),
                  QStringList{QStringLiteral("Generazione del file telematico non eseguita:\r\n") + c.Causa});
        EXPECT_TRUE(RisponditoreTest().Inputs().empty());
        EXPECT_TRUE(RisponditoreTest().FinestreMostrate().isEmpty());
        for (const QString& Cartella : {PrgConf.Dirs.TelematiciTemp, PrgConf.Dirs.Telematici})
            EXPECT_TRUE(QDir(Cartella).isEmpty(QDir::Files)) << Cartella.toStdString();
        EXPECT_EQ(Registro().size(), 6);
    }
    PrgConf.NomeFileEsterni = Cfg;
}

// With the controls off the supply still moves to the checked folder, but its row stays "DA
// CONTROLLARE"; a run stopped with "Interrompi" leaves no file and no row.
TEST_P(TestComandiTelematico, SenzaControlliEInterrotta) {
    PrgConf.Impostazioni.Globale.ControlloTelematico = false;
    Selezione();
    ASSERT_TRUE(createlematicoupf());
    EXPECT_TRUE(QFileInfo::exists(PrgConf.Dirs.Telematici + Primo));
    EXPECT_EQ(Stato(Primo), StatoDaControllare);
    EXPECT_TRUE(Java.Esecuzioni().isEmpty());

    RisponditoreTest().Azzera();
    RisponditoreTest().AccodaFinestra([](QDialog& d) {
        auto& f = dynamic_cast<TBatchForm&>(d);
        QCoreApplication::processEvents();
        f.ButtonSelezionaTutti->click();
        // "Interrompi" and "Fine" at the first return.
        RisponditoreTest().AccodaRisposta({101, false});
        QObject::connect(f.Elaborazione, &TElaborazioneBatch::RigaInElaborazione, &f,
                         [&f] { f.BtnElaboraClick(); });
        f.BtnElabora->click();
        return f.result();
    });
    EXPECT_FALSE(createlematicoupf());
    const QString Secondo = QStringLiteral("1012_0008_ZOV.tel");
    EXPECT_FALSE(QFileInfo::exists(FileNonControllato(Secondo)));
    EXPECT_EQ(Stato(Secondo), QString());
}

// A return flagged ISA without the ISA program's transfer file: the final phase fails, so there
// is no file, no register row and no control run.
TEST_P(TestComandiTelematico, FaseFinaleFallita) {
    PrgConf.Dirs.ISA = Cartella.Percorso(QStringLiteral("isa")) + u'/';
    // The ISA box ticked: the verified mark taken away to edit the frontispiece, then given again.
    ASSERT_TRUE(SetDichiarazioneVerificata(B, false, true));
    TFrontespizioUtente Isa = Impegno();
    Isa.Campi = {{frQuadroISA, QStringLiteral("X")}};
    ASSERT_NO_FATAL_FAILURE(Compila(B, true, Isa));
    Selezione();
    EXPECT_FALSE(createlematicoupf());
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Il file ISA non è stato trovato o elaborato")));
    EXPECT_FALSE(QFileInfo::exists(FileNonControllato(Primo)));
    EXPECT_FALSE(QFileInfo::exists(PrgConf.Dirs.Telematici + Primo));
    EXPECT_EQ(Registro().size(), 6);
    EXPECT_TRUE(RigheTabella(GetNomeTabellaDaIdRes(IdResRegistroDichiarazioni), QStringLiteral("key1")).isEmpty());
    EXPECT_TRUE(Java.Esecuzioni().isEmpty());
}

// The register refuses the new file's row: "Generazione" ends as a failure naming the file and
// why, with no file in either folder, no returns registered, no control run and no "terminata".
TEST_P(TestComandiTelematico, RegistroCheRifiutaLaRiga) {
    ASSERT_NO_FATAL_FAILURE(RifiutaInserimenti(TabellaRegistro, QStringLiteral("key1"), false, QStringLiteral("ZOV")));
    for (const bool Controlli : {true, false}) {
        SCOPED_TRACE(Controlli);
        PrgConf.Impostazioni.Globale.ControlloTelematico = Controlli;
        RisponditoreTest().Azzera();
        Selezione();
        EXPECT_FALSE(createlematicoupf());
        EXPECT_FALSE(QFileInfo::exists(FileNonControllato(Primo)));
        EXPECT_FALSE(QFileInfo::exists(PrgConf.Dirs.Telematici + Primo));
        EXPECT_TRUE(QDir(PrgConf.Dirs.TelematiciTemp).entryList({QStringLiteral("*.tel")}, QDir::Files).isEmpty());
        EXPECT_TRUE(QDir(PrgConf.Dirs.Telematici).entryList({QStringLiteral("*.tel")}, QDir::Files).isEmpty());
        EXPECT_EQ(Registro().size(), 6);
        EXPECT_TRUE(RigheTabella(GetNomeTabellaDaIdRes(IdResRegistroDichiarazioni), QStringLiteral("key1")).isEmpty());
        EXPECT_TRUE(Java.Esecuzioni().isEmpty());
        const QStringList Detti = TestiDialoghi();
        ASSERT_FALSE(Detti.isEmpty());
        // The register's refusal in the user's words, the engine's only in its detail.
        const auto Rifiuto = std::find_if(RisponditoreTest().Dialoghi().begin(), RisponditoreTest().Dialoghi().end(),
                                          [](const TRichiestaDialogo& d) { return d.Testo.contains(QStringLiteral("Registro")); });
        ASSERT_NE(Rifiuto, RisponditoreTest().Dialoghi().end()) << Detti.join(u'\n').toStdString();
        EXPECT_EQ(Rifiuto->Testo, QStringLiteral("Impossibile scrivere in \"Registro telematico\": i controlli della "
                                                 "tabella non accettano i valori."));
        EXPECT_TRUE(Rifiuto->Dettagli.contains(QStringLiteral("rifiutato"))) << Rifiuto->Dettagli.toStdString();
        EXPECT_FALSE(Detti.join(u'\n').contains(QStringLiteral("terminata"))) << Detti.join(u'\n').toStdString();
        EXPECT_EQ(Detti.last(), QStringLiteral("Generazione del file telematico non eseguita:\r\nIl registro dei file "
                                               "telematici non ha accettato la riga del file ") +
                                    Primo + QStringLiteral(": il file non è stato creato."));
        EXPECT_EQ(RisponditoreTest().Dialoghi().back().Titolo, QStringLiteral("Errore"));
    }
}

// "Generazione" with the folder of files not yet checked on a full disk (a tiny file system of its
// own, filled), with and without an ISA return: the run ends as a failure naming the file and the
// cause, with no file in the folder, no register row, no return listed under it and no control
// run. Once space is freed the same run makes the file whole under the name proposed.
TEST_P(TestComandiTelematico, DiscoPieno) {
    PrgConf.Impostazioni.Globale.ControlloTelematico = false;
    PrgConf.Dirs.ISA = Cartella.Percorso(QStringLiteral("isa")) + u'/';
    ASSERT_TRUE(QDir().mkpath(PrgConf.Dirs.ISA));
    ScriviFileTest(NomeFileISA(), Record('P', B.toLatin1(), 1, "isa"));
    const struct {
        const char* Nome;
        bool Isa;
        const char* Ultimo;
    } Casi[] = {{"senza ISA", false, "Z B2 C2 P0 Q0 R0"}, {"con ISA", true, "Z B2 C2 P1 Q0 R0"}};
    for (const auto& c : Casi) {
        SCOPED_TRACE(c.Nome);
        if (c.Isa) {
            ASSERT_TRUE(SetDichiarazioneVerificata(B, false, true));
            TFrontespizioUtente Isa = Impegno();
            Isa.Campi = {{frQuadroISA, QStringLiteral("X")}};
            ASSERT_NO_FATAL_FAILURE(Compila(B, true, Isa));
        }
        const QString Nome = PropostaNomeFileTelematico(QStringLiteral("ZOV"));
        const int Righe = Registro().size();
        TDiscoPieno Disco(PrgConf.Dirs.TelematiciTemp);
        if (!Disco.Pronto())
            GTEST_SKIP() << Disco.Motivo().toStdString();
        RisponditoreTest().Azzera();
        Selezione();
        EXPECT_FALSE(createlematicoupf());
        const QStringList Detti = TestiDialoghi();
        EXPECT_FALSE(Detti.join(u'\n').contains(QStringLiteral("terminata")))
            << Detti.join(u'\n').toStdString();
        EXPECT_TRUE(Detti.join(u'\n').contains(QStringLiteral("Impossibile scrivere il file ") +
                                               FileNonControllato(Nome) +
                                               QStringLiteral(": il disco è pieno")))
            << Detti.join(u'\n').toStdString();
        EXPECT_EQ(RisponditoreTest().Dialoghi().back().Titolo, QStringLiteral("Errore"));
        EXPECT_EQ(QDir(PrgConf.Dirs.TelematiciTemp).entryList(QDir::Files | QDir::Hidden),
                  QStringList{QStringLiteral("riempimento")});
        EXPECT_EQ(Registro().size(), Righe);
        EXPECT_TRUE(RigheQuery(QStringLiteral("select key1 from ") +
                               GetNomeTabellaDaIdRes(IdResRegistroDichiarazioni) +
                               QStringLiteral(" where key1 = \"") + Nome + u'"')
                        .isEmpty());

        Disco.Libera();
        RisponditoreTest().Azzera();
        Selezione();
        ASSERT_TRUE(createlematicoupf()) << MessaggiMostrati();
        const QStringList Scritta = Sommario(LeggiFileTest(PrgConf.Dirs.Telematici + Nome));
        ASSERT_FALSE(Scritta.isEmpty());
        EXPECT_EQ(Scritta.back(), QLatin1String(c.Ultimo));
        EXPECT_EQ(Registro().size(), Righe + 1);
    }
    EXPECT_TRUE(Java.Esecuzioni().isEmpty());
}

// The name the user gives is only reserved: while the returns are chosen (after the name's OK,
// before "Elabora") no file of any name is in the folder, so a program ended there leaves none.
// A file that another workstation gave the same name meanwhile stays as it was, and a name it
// registered meanwhile is refused: each run ends as a failure that says why, with no register row
// and no file of its own left.
TEST_P(TestComandiTelematico, NomeSoloAFileIntero) {
    PrgConf.Impostazioni.Globale.ControlloTelematico = false;
    const auto Durante = [this](const std::function<void()>& Azione) {
        RisponditoreTest().Azzera();
        RisponditoreTest().AccodaFinestra([Azione](QDialog& d) {
            auto& f = dynamic_cast<TBatchForm&>(d);
            QCoreApplication::processEvents();
            Azione();
            f.ButtonSelezionaTutti->click();
            f.BtnElabora->click();
            return f.result();
        });
    };
    QStringList Presenti{QStringLiteral("non guardato")};
    Durante([&] { Presenti = QDir(PrgConf.Dirs.TelematiciTemp).entryList(QDir::Files | QDir::Hidden); });
    ASSERT_TRUE(createlematicoupf()) << MessaggiMostrati();
    EXPECT_TRUE(Presenti.isEmpty()) << Presenti.join(u',').toStdString();
    EXPECT_TRUE(QFileInfo::exists(PrgConf.Dirs.Telematici + Primo));

    const QString Secondo = QStringLiteral("1012_0008_ZOV.tel");
    Durante([&] { ScriviFileTest(FileNonControllato(Secondo), "dell'altra postazione"); });
    EXPECT_FALSE(createlematicoupf());
    EXPECT_EQ(LeggiFileTest(FileNonControllato(Secondo)), "dell'altra postazione");
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Impossibile dare il nome al file ") +
                                FileNonControllato(Secondo) +
                                QStringLiteral(": esiste già un file con lo stesso nome")))
        << MessaggiMostrati();
    EXPECT_EQ(Stato(Secondo), QString());
    ASSERT_TRUE(QFile::remove(FileNonControllato(Secondo)));

    Durante([&] { Registra(QStringLiteral("ZOV"), QStringLiteral("20"), Secondo); });
    EXPECT_FALSE(createlematicoupf());
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Il nome del file è già stato utilizzato: ") + Secondo))
        << MessaggiMostrati();
    EXPECT_EQ(TestiDialoghi().last(),
              QStringLiteral("Generazione del file telematico non eseguita:\r\nIl registro dei file "
                             "telematici non ha accettato la riga del file ") +
                  Secondo + QStringLiteral(": il file non è stato creato."));
    EXPECT_FALSE(QFileInfo::exists(FileNonControllato(Secondo)));
    EXPECT_EQ(Registro(QStringLiteral("nomefile")).count(Secondo), 1);
    EXPECT_TRUE(RigheTabella(GetNomeTabellaDaIdRes(IdResRegistroDichiarazioni), QStringLiteral("key1"))
                    .filter(Secondo)
                    .isEmpty());
}

// A supply killed at any step of its registering, naming and move into the checked folder never
// leaves a file that could be sent without the register knowing it, nor, once the next start has
// settled it, two sendable copies or a hidden copy under a provisional name: that start takes back
// the rows of a file that never took its name, keeps a file that did, removes the original a
// checked copy was made of (recording its check), finishes a move whose whole copy still had its
// provisional name, removes any other such copy, and says which in one message, naming the copies
// removed. The complete supply of a real run is registered and moved again under new names by a
// child process stopped dead at each step in turn, its files written without a name until they
// take theirs where the file system allows it, and under a provisional one from the start where
// it does not.
TEST_P(TestComandiTelematico, FornituraUccisaAOgniPasso) {
    PrgConf.Impostazioni.Globale.ControlloTelematico = false;
    Selezione();
    ASSERT_TRUE(createlematicoupf()) << MessaggiMostrati();
    const QString Completo = Cartella.Percorso(QStringLiteral("completo.tel"));
    ASSERT_TRUE(QFile::copy(PrgConf.Dirs.Telematici + Primo, Completo));
    const auto Note = [] {
        return QDir(PrgConf.Dirs.Telematici).entryList({QStringLiteral(".fornitura*")}, QDir::Files | QDir::Hidden);
    };
    // Every supply file in the two folders is one the register knows.
    const auto FileSconosciuti = [this] {
        const QStringList Registrati = Registro(QStringLiteral("nomefile"));
        QStringList Sconosciuti;
        for (const QString& c : {PrgConf.Dirs.TelematiciTemp, PrgConf.Dirs.Telematici})
            for (const QString& f : QDir(c).entryList({QStringLiteral("*.tel")}, QDir::Files))
                if (!Registrati.contains(f))
                    Sconosciuti << f;
        return Sconosciuti;
    };
    // The hidden files of the two folders: the notes and the provisional copies.
    const auto Nascosti = [] {
        QStringList r;
        for (const QString& c : {PrgConf.Dirs.TelematiciTemp, PrgConf.Dirs.Telematici})
            for (const QString& f : QDir(c).entryList(QDir::Files | QDir::Hidden | QDir::System))
                if (f.startsWith(u'.'))
                    r << f;
        return r;
    };
    QStringList Passi;
    for (int Prova = 0; Prova < 200; ++Prova) {
        const bool SempreConNome = Prova >= 100;
        const int Fermata = Prova % 100 + 1;
        const QString Nome = QStringLiteral("uccisa-%1%2.tel").arg(SempreConNome ? "n" : "").arg(Fermata);
        const QString Finale = FileNonControllato(Nome);
        QProcess Figlio;
        QProcessEnvironment Ambiente = AmbienteFiglio();
        Ambiente.insert(QStringLiteral("ZOV_FIGLIO_PASSO"), QString::number(Fermata));
        Ambiente.insert(QStringLiteral("ZOV_FIGLIO_COMPLETO"), Completo);
        Ambiente.insert(QStringLiteral("ZOV_FIGLIO_FINALE"), Finale);
        Ambiente.insert(QStringLiteral("ZOV_FIGLIO_NOTE"), PrgConf.Dirs.Telematici);
        if (SempreConNome)
            Ambiente.insert(QStringLiteral("ZOV_FIGLIO_SEMPRE_CON_NOME"), QStringLiteral("1"));
        Figlio.setProcessEnvironment(Ambiente);
        Figlio.start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--gtest_filter=TestFornituraUccisaFiglio.RegistraFinoAlPasso")});
        ASSERT_TRUE(Figlio.waitForFinished(120000));
        const QString Uscita = QString::fromUtf8(Figlio.readAllStandardOutput());
        const bool Fermato = Figlio.exitStatus() == QProcess::CrashExit;
        const auto Passo =
            QRegularExpression(QStringLiteral("^PASSO=(.*)$"), QRegularExpression::MultilineOption).match(Uscita);
        ASSERT_TRUE(Fermato ? Passo.hasMatch() : Uscita.contains(QStringLiteral("ESITO=1"))) << Uscita.toStdString();
        SCOPED_TRACE((SempreConNome ? "con nome provvisorio, " : "") +
                     (Fermato ? Passo.captured(1).toStdString() : std::string("fornitura completa")));
        EXPECT_TRUE(FileSconosciuti().isEmpty()) << FileSconosciuti().join(u',').toStdString();

        // The next start.
        const bool ConNota = !Note().isEmpty();
        const bool CopiaControllataProvvisoria =
            !QDir(PrgConf.Dirs.Telematici)
                 .entryList({u'.' + Nome + QStringLiteral(".parziale-*")}, QDir::Files | QDir::Hidden)
                 .isEmpty();
        // The provisional copies of the supply's files (a note's own, a run that had begun nothing,
        // goes without a word).
        QStringList Provvisorie;
        for (const QString& f : Nascosti())
            if (f.contains(QStringLiteral(".parziale-")) && !f.startsWith(QStringLiteral("..fornitura")))
                Provvisorie << f;
        RisponditoreTest().Azzera();
        SistemaFornitureInterrotte();
        EXPECT_TRUE(Nascosti().isEmpty()) << Nascosti().join(u',').toStdString();
        EXPECT_TRUE(FileSconosciuti().isEmpty()) << FileSconosciuti().join(u',').toStdString();
        const bool Registrata = Registro(QStringLiteral("nomefile")).contains(Nome);
        const QString Controllato = PrgConf.Dirs.Telematici + Nome;
        const bool Spostata = QFileInfo::exists(Controllato);
        EXPECT_FALSE(Spostata && QFileInfo::exists(Finale)) << "two sendable copies of one supply";
        EXPECT_EQ(Registrata, Spostata || QFileInfo::exists(Finale))
            << "a register row without its file, or a file without it";
        if (Registrata) {
            EXPECT_EQ(Stato(Nome), Spostata ? StatoControllato : StatoDaControllare);
        }
        EXPECT_EQ(RigheQuery(QStringLiteral("select key2 from ") + GetNomeTabellaDaIdRes(IdResRegistroDichiarazioni) +
                             QStringLiteral(" where key1 = \"") + Nome + QStringLiteral("\" order by key2")),
                  Registrata ? (QStringList{A, B}) : QStringList());
        if (ConNota) {
            ASSERT_EQ(TestiDialoghi().size(), 1) << MessaggiMostrati();
            EXPECT_TRUE(DialogoMostrato(Nome)) << MessaggiMostrati();
        } else {
            EXPECT_TRUE(TestiDialoghi().isEmpty()) << MessaggiMostrati();
        }
        // A whole copy stopped under its provisional name becomes the checked file; any other is
        // named as it goes.
        if (Passo.captured(1) == QLatin1String(SempreConNome ? "controllato" : "nome provvisorio") &&
            CopiaControllataProvvisoria) {
            EXPECT_TRUE(Spostata);
        }
        for (const QString& p : Provvisorie)
            if (!Spostata || LeggiFileTest(Controllato) != LeggiFileTest(Completo)) {
                EXPECT_TRUE(DialogoMostrato(QStringLiteral("la copia provvisoria ") + p)) << MessaggiMostrati();
            }
        if (!Fermato) {
            EXPECT_TRUE(Spostata);
            EXPECT_EQ(LeggiFileTest(Controllato), LeggiFileTest(Completo));
            if (SempreConNome)
                break;
            Prova = 99;
            continue;
        }
        Passi << (SempreConNome ? QStringLiteral("n:") : QString()) + Passo.captured(1);
    }
    // Every step was reached: the note written, the rows registered, the file named, then the move
    // noted, the checked copy given a provisional name and then its own, and the original removed;
    // with provisional names from the start, a copy stopped half written.
    for (const char* p : {"annotata", "registrata", "nominato", "nominata", "spostamento annotato", "nome provvisorio",
                          "copia controllata", "spostata", "n:scrittura", "n:controllato"})
        EXPECT_TRUE(Passi.contains(QLatin1String(p))) << p << " " << Passi.join(u',').toStdString();
}

// A move into the checked folder killed in the middle of its copy, with a copier that writes the
// name as it goes: the next start keeps the original, which was never checked, removes the copy cut
// short, which could otherwise be sent, and says so; the register still calls the file unchecked.
TEST_P(TestComandiTelematico, CopiaControllataTroncataNonPrendeIlPosto) {
    PrgConf.Impostazioni.Globale.ControlloTelematico = false;
    Selezione();
    ASSERT_TRUE(createlematicoupf()) << MessaggiMostrati();
    const QString Completo = Cartella.Percorso(QStringLiteral("completo.tel"));
    ASSERT_TRUE(QFile::copy(PrgConf.Dirs.Telematici + Primo, Completo));
    const QString Nome = QStringLiteral("troncata.tel");
    const QString Finale = FileNonControllato(Nome);
    const QString Controllato = PrgConf.Dirs.Telematici + Nome;
    QProcess Figlio;
    QProcessEnvironment Ambiente = AmbienteFiglio();
    Ambiente.insert(QStringLiteral("ZOV_FIGLIO_COMPLETO"), Completo);
    Ambiente.insert(QStringLiteral("ZOV_FIGLIO_FINALE"), Finale);
    Ambiente.insert(QStringLiteral("ZOV_FIGLIO_NOTE"), PrgConf.Dirs.Telematici);
    Figlio.setProcessEnvironment(Ambiente);
    Figlio.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_filter=TestFornituraUccisaFiglio.SpostaConCopiaTroncata")});
    ASSERT_TRUE(Figlio.waitForFinished(120000));
    ASSERT_EQ(Figlio.exitStatus(), QProcess::CrashExit) << Figlio.readAllStandardOutput().toStdString();
    const QByteArray Intero = LeggiFileTest(Completo);
    ASSERT_EQ(LeggiFileTest(Finale), Intero);
    ASSERT_EQ(LeggiFileTest(Controllato), Intero.left(Intero.size() / 2));

    RisponditoreTest().Azzera();
    SistemaFornitureInterrotte();
    EXPECT_FALSE(QFileInfo::exists(Controllato));
    EXPECT_EQ(LeggiFileTest(Finale), Intero);
    EXPECT_EQ(Stato(Nome), StatoDaControllare);
    ASSERT_EQ(TestiDialoghi().size(), 1) << MessaggiMostrati();
    EXPECT_TRUE(DialogoMostrato(Nome + QStringLiteral(": lo spostamento tra i file controllati non era stato "
                                                      "eseguito; il file resta nella cartella ") +
                                QDir::toNativeSeparators(QFileInfo(Finale).absolutePath()) +
                                QStringLiteral("; la copia incompleta nella cartella ") +
                                QDir::toNativeSeparators(QFileInfo(Controllato).absolutePath()) +
                                QStringLiteral(" è stata eliminata.")))
        << MessaggiMostrati();
    // Settled once: the note went with it.
    RisponditoreTest().Azzera();
    SistemaFornitureInterrotte();
    EXPECT_TRUE(TestiDialoghi().isEmpty()) << MessaggiMostrati();
}

// "Telematico SOLO RW": record B without the five section boxes though they are ticked, and of
// the sections only RW and RX.
TEST_P(TestComandiTelematico, SoloRW) {
    PrgConf.Impostazioni.Globale.ControlloTelematico = false;
    // The frontispiece ticks RA and RB from land and a building subject to IRPEF, RP, the
    // dependants and NR from the sections holding data, and the user ticks the RW box (116).
    const QString Immobili = QString::fromLatin1(NomeFileResImmobili);
    Inserisci(GetNomeTabellaDaIdRes(50, 0, Immobili),
              {{"key1", A}, {"key2", "1"}, {"idterreno", "T1"}, {"soggirpef", "X"}});
    Inserisci(GetNomeTabellaDaIdRes(51, 0, Immobili),
              {{"key1", A}, {"key2", "1"}, {"idfabbrica", "F1"}, {"soggirpef", "X"}});
    Inserisci(GetNomeTabellaDaIdRes(11), {{"key1", A}, {"key2", "1"}, {"e1dicui", "100"}});
    Inserisci(GetNomeTabellaDaIdRes(72), {{"key1", A}, {"key2", "1"}, {"gd001001", "C"}});
    Inserisci(GetNomeTabellaDaIdRes(39), {{"key1", A}, {"nr001001", "1"}});
    QString Stato = ReadStatusSQ(A);
    for (const int IdRes : {11, 72, 39})
        Stato[IdRes - 1] = u'C';
    ASSERT_TRUE(ScriviStatusSQ(A, Stato));
    ASSERT_TRUE(SetDichiarazioneVerificata(A, false, true));
    TFrontespizioUtente Rw = Impegno();
    Rw.Campi = {{116, QStringLiteral("X")}};
    ASSERT_NO_FATAL_FAILURE(Compila(A, true, Rw));
    EXPECT_EQ(RigheQuery(QStringLiteral("select qc_ra, qc_rb, qc_rp, qc_fam, qc_nr, key11 from ") +
                         TabellaFrontespizio + QStringLiteral(" where key1 = \"") + A + u'"'),
              QStringList{QStringLiteral("X|X|X|X|X|X")});
    ASSERT_TRUE(EseguiSQL(QStringLiteral("delete from ") + TabellaFrontespizio + QStringLiteral(" where key1 <> \"") +
                          A + u'"'));
    Inserisci(GetNomeTabellaDaIdRes(92), {{"key1", A}, {"key2", "1"}, {"rw0101", "1"}});
    Inserisci(GetNomeTabellaDaIdRes(36), {{"key1", A}, {"key2", "1"}, {"rx001001", "250"}});
    Selezione();
    ASSERT_TRUE(createlematicoupf_solo_rw());
    const QByteArray File = LeggiFileTest(PrgConf.Dirs.Telematici + Primo);
    EXPECT_EQ(Sommario(File), (QStringList{"A", "B " + A + " 1 001", "C " + A + " 1 001 RX001001", "Z B1 C1 P0 Q0 R0"}));
    EXPECT_TRUE(CampiRecord(RecordDelFile(File, 2),
                            {{987, 2, "00"}, {1001, 1, "0"}, {1011, 1, "0"}, {1021, 1, "0"}}));
    const QByteArray Voci = RecordDelFile(File, 3).mid(89, 48);
    EXPECT_EQ(Voci, QByteArray("RX001001") + QByteArray("250").rightJustified(16) + "RW001001" +
                        QByteArray("1").leftJustified(16));
}

// Event 200 without a user: every verified return into the porting folder's "RPF252025"; no
// window, no register row, no control.
TEST_P(TestComandiTelematico, Batch) {
    for (const QString& k : QStringList{A + QStringLiteral("_2"), Rifiutata})
        ASSERT_TRUE(EseguiSQL(QStringLiteral("delete from ") + TabellaFrontespizio + QStringLiteral(" where key1 = \"") +
                              k + u'"'));
    AzzeraIntermediarioAttivo();
    PrgConf.CommandLine.ExpoDV = true;
    const bool Ok = createlematicoDV();
    PrgConf.CommandLine.ExpoDV = false;
    ASSERT_TRUE(Ok);
    QStringList Codici;
    for (const QString& r : Sommario(LeggiFileTest(PrgConf.Dirs.Porting + QStringLiteral("RPF252025"))))
        if (r.startsWith(u'B'))
            Codici << r.section(u' ', 1, 1);
    EXPECT_EQ(Codici, (QStringList{A, Inviata, B}));
    EXPECT_TRUE(TestiDialoghi().isEmpty()) << TestiDialoghi().join(u'\n').toStdString();
    EXPECT_TRUE(RisponditoreTest().FinestreMostrate().isEmpty());
    EXPECT_EQ(Registro().size(), 6);
    EXPECT_TRUE(Java.Esecuzioni().isEmpty());
}

// The batch run without any intermediary says so once, as the reason the supply was not made.
TEST_P(TestComandiTelematico, BatchSenzaIntermediario) {
    ASSERT_TRUE(EseguiSQL(QStringLiteral("delete from ") + GetNomeTabellaDaIdRes(IdResIntermediari)));
    AzzeraIntermediarioAttivo();
    PrgConf.CommandLine.ExpoDV = true;
    const bool Ok = createlematicoDV();
    PrgConf.CommandLine.ExpoDV = false;
    EXPECT_FALSE(Ok);
    EXPECT_EQ(TestiDialoghi(), QStringList{QStringLiteral("Generazione del file telematico non eseguita:\r\n"
                                                          "Nessun intermediario attivo")})
        << MessaggiMostrati();
    EXPECT_FALSE(QFileInfo::exists(PrgConf.Dirs.Porting + QStringLiteral("RPF252025")));
}

// "Controllo Entratel": the current return alone in "Test" under the fictitious record A, then
// checked.
TEST_P(TestComandiTelematico, ControlloEntratel) {
    PrgConf.CurrDich.CodFiscReale = PrgConf.CurrDich.CodFiscEsteso = Inviata;
    // The folder of files not yet checked, gone since the start, is where the outputs go and where
    // the message looks.
    ASSERT_TRUE(QDir(PrgConf.Dirs.TelematiciTemp).removeRecursively());
    Attese();
    ASSERT_TRUE(verificatramitetelematicoupf());
    for (const char* e : {".DGN", ".DCM", ".WRI"})
        EXPECT_TRUE(QFileInfo::exists(PrgConf.Dirs.TelematiciTemp + QStringLiteral("Test") + QLatin1String(e))) << e;
    const QString Test = PrgConf.Dirs.Temp + QStringLiteral("Test");
    const QByteArray File = LeggiFileTest(Test);
    EXPECT_EQ(Sommario(File), (QStringList{"A", "B " + Inviata + " 1 001", "Z B1 C0 P0 Q0 R0"}));
    EXPECT_TRUE(CampiRecord(RecordDelFile(File, 1), {{16, 5, "RPF25"}, {21, 2, "01"}, {23, 16, Inviata.toLatin1()}}));
    ASSERT_EQ(Java.Esecuzioni().size(), 2);
    EXPECT_EQ(Java.Esecuzioni().first().value(5), Test);
}

// Batch mode for real: the program started offscreen with "/EXPODV=true" on a database that an
// earlier start filled writes the supply of every verified return into the porting folder and
// ends with status 0, its one message (the further return of a person left out) on standard error.
class TestFornituraBatch : public AvvioTest {};

TEST_F(TestFornituraBatch, ProgrammaAvviatoInBatch) {
    Registrazione.AlCiclo = [] {
        ASSERT_TRUE(InsertValoreCampo(GetNomeTabellaDaIdRes(201), {"key1", "cognome", "nome", "tipo_utent"},
                                      {QStringLiteral("RSSMRA45C12F205C"), QStringLiteral("ROSSI"),
                                       QStringLiteral("MARIO"), QStringLiteral("10")}));
        for (const QString& k : {A, B, NonVerificata})
            ASSERT_TRUE(InsertValoreCampo(GetNomeTabellaDaIdRes(0), {"key1", "cogn_rag_s", "nome"},
                                          {k, QStringLiteral("BIANCHI"), QStringLiteral("LUIGI")}));
        for (const QString& k : QStringList{A, A + QStringLiteral("_2"), B})
            ASSERT_TRUE(InsertValoreCampo(GetNomeTabellaDaIdRes(3), {"key1", "cognome", "key20"},
                                          {k, QStringLiteral("BIANCHI"), QStringLiteral("X")}));
        ASSERT_TRUE(InsertValoreCampo(GetNomeTabellaDaIdRes(3), {"key1", "cognome"},
                                      {NonVerificata, QStringLiteral("NERI")}));
    };
    Avvia({});
    ASSERT_TRUE(Registrazione.CicloEseguito);
    // The program as an office installs it: the model beside it, and the producer's partita IVA
    // in its .cfg file, without which no supply is written.
    const TCartellaTest Installazione;
    const QString Programma = Installazione.Percorso(QStringLiteral("zov"));
    ASSERT_TRUE(QFile::copy(EseguibileProgramma(), Programma));
    ASSERT_TRUE(QFile::link(QFileInfo(EseguibileProgramma()).path() + QStringLiteral("/model"),
                            Installazione.Percorso(QStringLiteral("model"))));
    ScriviFileTest(Installazione.Percorso(QStringLiteral("zov.cfg")),
                   "[Prodotto]\r\nPartitaIva=12345678903\r\n");
    const TEsitoProgramma e = AvviaProgramma(Dati.Percorso(), false, Programma);
    EXPECT_EQ(e.Stato, 0) << e.Messaggi.toStdString();
    EXPECT_TRUE(e.Messaggi.contains(A + QStringLiteral("_2: già nella fornitura con la dichiarazione ") + A))
        << e.Messaggi.toStdString();
    QDirIterator i(Dati.Percorso(), {QStringLiteral("RPF252025")}, QDir::Files, QDirIterator::Subdirectories);
    ASSERT_TRUE(i.hasNext()) << "no supply in the porting folder";
    QStringList Codici;
    for (const QString& r : Sommario(LeggiFileTest(i.next())))
        if (r.startsWith(u'B'))
            Codici << r.section(u' ', 1, 1);
    EXPECT_EQ(Codici, (QStringList{A, B}));
}

// The process FornituraUccisaAOgniPasso kills: it registers and names the complete supply it is
// told, moves it into the checked folder as a check that passed does, and stops dead at the step
// it is told (counting the steps of every file it writes), as a crash would end it there.
TEST(TestFornituraUccisaFiglio, RegistraFinoAlPasso) {
    const int Fermata = qEnvironmentVariableIntValue("ZOV_FIGLIO_PASSO");
    if (Fermata <= 0)
        GTEST_SKIP() << "solo come processo figlio di FornituraUccisaAOgniPasso";
    ASSERT_FALSE(ConnettiDatabaseDelPadre().isEmpty());
    ASSERT_TRUE(CreaResInfoList(QStringLiteral("ZOV-2025.INF")));
    PrgConf.AppInfo.Sigla = QStringLiteral("ZOV");
    PrgConf.Dirs.Telematici = qEnvironmentVariable("ZOV_FIGLIO_NOTE");
    int Contati = 0;
    const auto Ferma = [&](const char* Passo) {
        if (++Contati < Fermata)
            return;
        std::printf("PASSO=%s\n", Passo);
        std::fflush(stdout);
        ::kill(::getpid(), SIGKILL);
    };
    PassoFornituraRegistrata = Ferma;
    PassoFileIntero = Ferma;
    FileInteroSempreConNome = qEnvironmentVariableIsSet("ZOV_FIGLIO_SEMPRE_CON_NOME");
    const QString Finale = qEnvironmentVariable("ZOV_FIGLIO_FINALE");
    const bool Ok = RegistraENomina(qEnvironmentVariable("ZOV_FIGLIO_COMPLETO"), Finale, TFileIntero::SoloSeLibero,
                                    {A, B}) &&
                    FileControllatoProntoInvio(Finale, true);
    std::printf("ESITO=%d\n", Ok ? 1 : 0);
    std::fflush(stdout);
    std::_Exit(0);
}

// The process CopiaControllataTroncataNonPrendeIlPosto kills: it registers and names the complete
// supply, then moves it into the checked folder with a copier that writes half of it under the
// checked name and dies there.
TEST(TestFornituraUccisaFiglio, SpostaConCopiaTroncata) {
    const QString Finale = qEnvironmentVariable("ZOV_FIGLIO_FINALE");
    if (Finale.isEmpty() || qEnvironmentVariableIsSet("ZOV_FIGLIO_PASSO"))
        GTEST_SKIP() << "solo come processo figlio di CopiaControllataTroncataNonPrendeIlPosto";
    ASSERT_FALSE(ConnettiDatabaseDelPadre().isEmpty());
    ASSERT_TRUE(CreaResInfoList(QStringLiteral("ZOV-2025.INF")));
    PrgConf.AppInfo.Sigla = QStringLiteral("ZOV");
    PrgConf.Dirs.Telematici = qEnvironmentVariable("ZOV_FIGLIO_NOTE");
    ASSERT_TRUE(RegistraENomina(qEnvironmentVariable("ZOV_FIGLIO_COMPLETO"), Finale, TFileIntero::SoloSeLibero,
                                {A, B}));
    const QString Controllato = PrgConf.Dirs.Telematici + QFileInfo(Finale).fileName();
    SpostaFornituraControllata(Finale, Controllato, true, [&] {
        const QByteArray Intero = LeggiFileTest(Finale);
        ScriviFileTest(Controllato, Intero.left(Intero.size() / 2));
        ::kill(::getpid(), SIGKILL);
        return QString();
    });
    std::_Exit(0);
}

} // namespace test_comandi_telematico
