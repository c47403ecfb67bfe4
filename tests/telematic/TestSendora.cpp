// The link to the sending product with a double in its place, on both engines: the credentials
// file, the login rules, a file handed over from the register or after a clean control run, the
// sending dates brought back, the receipts downloaded and read from the product's archive; and
// this platform's product, which cannot be driven while its archive is still read.

#include "framework/LibLoginForm.h"
#include "framework/LibUtilsFile.h"
#include "telematic/LibComandiTelematico.h"
#include "shell/LibMenuComune.h"
#include "telematic/LibSendora.h"
#include "telematic/ServiziTelematico.h"
#include "tests/support/ProdottoInvioTest.h"
#include "tests/support/TestSupport.h"
#include "tests/telematic/RicevuteTest.h"
#include "tests/telematic/TelematicoTest.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace test_sendora {

// The double that accepts only the password "giusta".
class TProdottoSendora : public TProdottoInvioTest {
public:
    bool Initialize(const QString& PercorsoLocale, const QString& Utente, const QString& Password) override {
        TProdottoInvioTest::Initialize(PercorsoLocale, Utente, Password);
        return Password == QLatin1String("giusta");
    }
};

class TestSendora : public TTelematicoTest {
protected:
    void Prepara() override {
        ASSERT_NO_FATAL_FAILURE(TTelematicoTest::Prepara());
        auto p = std::make_unique<TProdottoSendora>();
        Prodotto = p.get();
        ImpostaProdottoInvio(std::move(p));
        PrgConf.AppInfo.UserName = QStringLiteral("rossi");
        InserisciIntermediario(Proprio, {{"cognome", "ROSSI"}, {"nome", "MARIO"}, {"tipo_utent", "10"}});
        ASSERT_TRUE(CaricaIntermediarioAttivo(Proprio));
        ASSERT_TRUE(UniDB->CreaTabella(IdResRegistroDichiarazioni, {}, {}, false, true)) << MessaggiMostrati();
        RisponditoreTest().Azzera();
    }
    QString FileCredenziali() const { return PrgConf.Dirs.Configs.Configs + QStringLiteral("Sendora.txt"); }
    // The login dialog answered with the values given, the box as given; or cancelled.
    static void Dialogo(const QString& Utente, const QString& Password, bool Salva, bool Conferma = true) {
        RisponditoreTest().AccodaFinestra([=](QDialog& d) {
            auto& f = dynamic_cast<TLoginForm&>(d);
            f.EditUtente->setText(Utente);
            f.EditPassword->setText(Password);
            f.CheckBoxImpostazioni->setChecked(Salva);
            (Conferma ? f.ButtonConferma : f.ButtonAnnulla)->click();
            return f.result();
        });
    }
    // The product's folder in the machine's registry, and its archive of the year.
    QString RegistraArchivio() {
        const QString Sendora = Cartella.Percorso(QStringLiteral("sendora")) + u'/';
        EXPECT_TRUE(WriteRegString(HKEY_LOCAL_MACHINE, QStringLiteral("\\SOFTWARE\\AutoSetupInfo\\PVXQUIB"),
                                   QStringLiteral("programpath"), Sendora, false));
        const QString Archivio = Sendora + QStringLiteral("archivi/pvxarc-1/2025/");
        EXPECT_TRUE(QDir().mkpath(Archivio + QStringLiteral("sotto")));
        return Archivio;
    }
    // A receipt of the archive for the file Nome sent on Data, with one accepted document of
    // CodFisc: its number at 33 differs from the one at 553 that the receipts import takes.
    static QByteArray Ricevuta(const QString& Nome, const QByteArray& Data, const QString& CodFisc,
                               const QByteArray& Esito = "P") {
        return ricevute_test::Intestazione(Nome.toLatin1(), Esito, "RPF25", Data) +
               RecordRicevuta({{1, 17, ricevute_test::Protocollo},
                               {18, 1, "R"},
                               {33, 6, "000033"},
                               {39, 16, CodFisc.toLatin1()},
                               {553, 6, "000553"}});
    }
    QString Key99(const QString& Chiave) const {
        return RigheQuery(QStringLiteral("select key99 from ") + TabellaFrontespizio +
                          QStringLiteral(" where key1 = ") + Letterale(Chiave))
            .value(0);
    }
    static inline const QString Protocollato =
        QString::fromLatin1(ricevute_test::Protocollo) + QStringLiteral(" - 000033  DEL: 15/07/2025-10:30");

    TProdottoSendora* Prodotto = nullptr;
};

ZOV_SU_ENTRAMBI_I_MOTORI(TestSendora);

// Stored values as typed, in a file only its owner reads; a file others could read is made
// private again and the user told.
TEST_P(TestSendora, CredenzialiInUnFilePrivato) {
    ASSERT_TRUE(StoreParametriDatabase(QStringLiteral("mario"), QStringLiteral("p=ss;€")));
    const QFileDevice::Permissions Altri = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                           QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    EXPECT_FALSE(QFile::permissions(FileCredenziali()) & Altri);
    QString Utente, Password;
    ASSERT_TRUE(LoadParametriDatabase(Utente, Password));
    EXPECT_EQ(Utente, QStringLiteral("mario"));
    EXPECT_EQ(Password, QStringLiteral("p=ss;€"));
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();

    ASSERT_TRUE(QFile::setPermissions(FileCredenziali(),
                                      QFile::permissions(FileCredenziali()) | QFileDevice::ReadOther));
    ASSERT_TRUE(LoadParametriDatabase(Utente, Password));
    EXPECT_FALSE(QFile::permissions(FileCredenziali()) & QFileDevice::ReadOther);
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("leggibile da altri utenti"))) << MessaggiMostrati();
    EXPECT_FALSE(DialogoMostrato(QStringLiteral("p=ss")));
}

// Rule A on export: stored and accepted, no dialog; refused, the dialog; typed and accepted,
// stored only with the box ticked; cancelled, the export stops and the row stays as it was.
TEST_P(TestSendora, LoginPrimaDellEsportazione) {
    Registra(QStringLiteral("ZOV"), QStringLiteral("1"), QStringLiteral("1012_0001_ZOV.tel"));
    const QString Percorso = PrgConf.Dirs.Telematici + QStringLiteral("1012_0001_ZOV.tel");
    const QString Esportato = QStringLiteral("1012_0001_ZOV.tel|10/12/2025|ESPORTATO IN SENDORA");
    const QString Colonne = QStringLiteral("nomefile, dtinvio, stcontroll");

    // Nothing stored, dialog cancelled: nothing handed over.
    Dialogo(QStringLiteral("mario"), QStringLiteral("giusta"), true, false);
    EXPECT_FALSE(EsportaInSendora(Percorso));
    EXPECT_FALSE(Prodotto->Chiamate.join(u'\n').contains(QStringLiteral("ImportForniture2_1")));
    EXPECT_NE(Registro(Colonne), QStringList{Esportato});

    // Typed with the box clear: logged in, handed over, not stored.
    Dialogo(QStringLiteral("mario"), QStringLiteral("giusta"), false);
    EXPECT_TRUE(EsportaInSendora(Percorso));
    EXPECT_TRUE(Prodotto->Chiamate.contains(QStringLiteral("ImportForniture2_1 ") + Percorso));
    EXPECT_EQ(Registro(Colonne), QStringList{Esportato});
    EXPECT_FALSE(QFile::exists(FileCredenziali()));

    // Typed with the box ticked: stored; the next export needs no dialog.
    Dialogo(QStringLiteral("mario"), QStringLiteral("giusta"), true);
    EXPECT_TRUE(EsportaInSendora(Percorso));
    EXPECT_TRUE(QFile::exists(FileCredenziali()));
    EXPECT_TRUE(EsportaInSendora(Percorso)); // no dialog queued: one would fail the test
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();

    // Stored values refused: the dialog; a wrong password typed stops the export.
    ASSERT_TRUE(StoreParametriDatabase(QStringLiteral("mario"), QStringLiteral("scaduta")));
    Prodotto->Chiamate.clear();
    Dialogo(QStringLiteral("mario"), QStringLiteral("sbagliata"), true);
    EXPECT_FALSE(EsportaInSendora(Percorso));
    EXPECT_EQ(Prodotto->Chiamate.filter(QStringLiteral("Initialize")).size(), 2);
    EXPECT_TRUE(Prodotto->Chiamate.filter(QStringLiteral("ImportForniture2_1")).isEmpty());
}

// The row is marked only when the product took the file.
TEST_P(TestSendora, EsportazioneFallita) {
    ASSERT_TRUE(StoreParametriDatabase(QStringLiteral("mario"), QStringLiteral("giusta")));
    Registra(QStringLiteral("ZOV"), QStringLiteral("1"), QStringLiteral("1012_0001_ZOV.tel"));
    const QStringList Prima = Registro(QStringLiteral("nomefile, dtinvio, stcontroll"));
    // Initialize still accepts; the import is refused.
    struct TRifiutaImport : TProdottoSendora {
        bool ImportForniture2_1(const QString&) override { return false; }
    };
    ImpostaProdottoInvio(std::make_unique<TRifiutaImport>());
    EXPECT_FALSE(EsportaInSendora(PrgConf.Dirs.Telematici + QStringLiteral("1012_0001_ZOV.tel")));
    EXPECT_EQ(Registro(QStringLiteral("nomefile, dtinvio, stcontroll")), Prima);
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("ERRORE NELL'IMPORTAZIONE"))) << MessaggiMostrati();
}

TEST_P(TestSendora, InvioDopoIlControllo) {
    ASSERT_TRUE(StoreParametriDatabase(QStringLiteral("mario"), QStringLiteral("giusta")));
    Registra(QStringLiteral("ZOV"), QStringLiteral("2"), QStringLiteral("1012_0002_ZOV.tel"));
    EXPECT_TRUE(InviaInSendora(QStringLiteral("1012_0002_ZOV.tel")));
    EXPECT_EQ(Prodotto->Chiamate.filter(QStringLiteral("Import")).join(u'\n') + u'\n' +
                  Prodotto->Chiamate.filter(QStringLiteral("Invia")).join(u'\n'),
              QStringLiteral("ImportForniture2_1 ") + PrgConf.Dirs.Telematici +
                  QStringLiteral("1012_0002_ZOV.tel\nInviaFornitureEx ") + Proprio +
                  QStringLiteral("|Redditi PF|1012_0002_ZOV|Controllo ok"));
    // In this order: the file is in the product before it is asked to send it.
    EXPECT_EQ(Prodotto->Chiamate.filter(QRegularExpression(QStringLiteral("^(Import|Invia)"))).size(), 2);
    EXPECT_TRUE(Prodotto->Chiamate.filter(QRegularExpression(QStringLiteral("^(Import|Invia)")))
                    .first()
                    .startsWith(QStringLiteral("Import")));
    EXPECT_EQ(TipoFornituraSendora(QStringLiteral("IRI")), QString());
}

// The intermediary's rows of the model with no sending date are asked for; each answer's date
// found after the name's comma, any year; an item without a valid date changes nothing.
TEST_P(TestSendora, SincronizzazioneDelleDateDiInvio) {
    InserisciIntermediario(Cliente, {{"cognome", "BIANCHI"}});
    Registra(QStringLiteral("ZOV"), QStringLiteral("1"), QStringLiteral("a.tel"), {{"intermed", Proprio}});
    Registra(QStringLiteral("ZOV"), QStringLiteral("2"), QStringLiteral("b.tel"), {{"intermed", Proprio}});
    Registra(QStringLiteral("ZOV"), QStringLiteral("3"), QStringLiteral("c.tel"), {{"intermed", Proprio}});
    Registra(QStringLiteral("ZOV"), QStringLiteral("4"), QStringLiteral("d.tel"), {{"intermed", Proprio}});
    Registra(QStringLiteral("ZOV"), QStringLiteral("5"), QStringLiteral("e.tel"),
             {{"intermed", Proprio}, {"dtinvio", "01/07/2025"}});
    Registra(QStringLiteral("ZOV"), QStringLiteral("6"), QStringLiteral("f.tel"), {{"intermed", Cliente}});
    Registra(QStringLiteral("ZSP"), QStringLiteral("7"), QStringLiteral("g.tel"), {{"intermed", Proprio}});
    Prodotto->TestoRisposta = QStringLiteral(
        "a,INVIATA,15/07/2025 10:30;b,16/07/2025;c,xx;d,INVIATA,03/03/2024 09:00;zz,01/01/2025;senzavirgola");
    SincronizzaForniture();
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
    EXPECT_TRUE(Prodotto->Chiamate.contains(QStringLiteral("GetDtInvioFornituraEx a;b;c;d;")))
        << Prodotto->Chiamate.join(u'\n').toStdString();
    EXPECT_EQ(Registro(QStringLiteral("nomefile, dtinvio")),
              (QStringList{"a.tel|15/07/2025", "b.tel|16/07/2025", "c.tel|", "d.tel|03/03/2024",
                           "e.tel|01/07/2025", "f.tel|", "g.tel|"}));
}

// The download: stored credentials refused go on without a dialog; the product is asked for the
// receipts of the files sent without a protocol, between their earliest and latest sending dates
// compared as dates; its archive's accepted receipts of the year write the register and each
// return's key99 with the document's number at 33 (the further return "_2" by the register's
// returns of its file), a receipt of 2023 or a rejected one is left alone. Nothing is remembered:
// the next download, with nothing left to ask for, says so and writes the archive again.
TEST_P(TestSendora, PrelievoDelleRicevute) {
    const QString P = Cliente, P2 = Cliente + QStringLiteral("_2");
    ASSERT_NO_FATAL_FAILURE(InserisciFrontespizio(P, {}));
    ASSERT_NO_FATAL_FAILURE(InserisciFrontespizio(P2, {}));
    Registra(QStringLiteral("ZOV"), QStringLiteral("7"), QStringLiteral("1012_0007_ZOV.tel"),
             {{"intermed", Proprio}, {"dtinvio", "10/12/2025"}});
    Registra(QStringLiteral("ZOV"), QStringLiteral("8"), QStringLiteral("1012_0008_ZOV.tel"),
             {{"intermed", Proprio}, {"dtinvio", "02/01/2025"}});
    Registra(QStringLiteral("ZOV"), QStringLiteral("9"), QStringLiteral("x;y.tel"),
             {{"intermed", Proprio}, {"dtinvio", "03/01/2025"}});
    Registra(QStringLiteral("ZOV"), QStringLiteral("10"), QStringLiteral("1012_0010_ZOV.tel"),
             {{"intermed", Proprio}, {"dtinvio", "01/01/2025"}, {"protocollo", "gia ricevuta"}});
    Registra(QStringLiteral("ZOV"), QStringLiteral("11"), QStringLiteral("1012_0011_ZOV.tel"),
             {{"intermed", Cliente}, {"dtinvio", "01/01/2024"}});
    const QString Dichiarazioni = GetNomeTabellaDaIdRes(IdResRegistroDichiarazioni);
    Inserisci(Dichiarazioni, {{"key1", "1012_0007_ZOV.tel"}, {"key2", P}, {"codfisc", P}});
    Inserisci(Dichiarazioni, {{"key1", "1012_0008_ZOV.tel"}, {"key2", P2}, {"codfisc", P}});
    const QString Archivio = RegistraArchivio();
    ScriviFileTest(Archivio + QStringLiteral("1012_0007_ZOV.rel"),
                   Ricevuta(QStringLiteral("1012_0007_ZOV.tel"), "20250715", P));
    ScriviFileTest(Archivio + QStringLiteral("sotto/1012_0008_ZOV.REL"),
                   Ricevuta(QStringLiteral("1012_0008_ZOV.tel"), "20250715", P));
    ScriviFileTest(Archivio + QStringLiteral("vecchia.rel"),
                   Ricevuta(QStringLiteral("1012_0007_ZOV.tel"), "20230715", P2));
    // The archive of the year holds the receipts of the year only: one of the year before is left.
    ScriviFileTest(Archivio + QStringLiteral("precedente.rel"),
                   Ricevuta(QStringLiteral("1012_0010_ZOV.tel"), "20240715", P));
    ScriviFileTest(Archivio + QStringLiteral("respinta.rel"),
                   Ricevuta(QStringLiteral("1012_0008_ZOV.tel"), "20250715", P2, "Z"));
    ScriviFileTest(Archivio + QStringLiteral("estranea.rel"),
                   Ricevuta(QStringLiteral("1012_0099_ZOV.tel"), "20250715", P));
    ASSERT_TRUE(StoreParametriDatabase(QStringLiteral("mario"), QStringLiteral("scaduta")));
    RegistraServiziTelematico();

    EseguiComandoMenuComune(9728); // no dialog queued: a login dialog would fail the test
    EXPECT_EQ(Prodotto->Chiamate.filter(QStringLiteral("Initialize")).size(), 1);
    EXPECT_TRUE(Prodotto->Chiamate.contains(QStringLiteral("ScaricaRicevuteEx ") + Proprio +
                                            QStringLiteral("|Redditi PF|1012_0007_ZOV;1012_0008_ZOV;|2025-01-02|2025-12-10")))
        << Prodotto->Chiamate.join(u'\n').toStdString();
    EXPECT_EQ(TestiDialoghi().size(), 2) << MessaggiMostrati();
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("x;y"))) << MessaggiMostrati();
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("estranea.rel: file 1012_0099_ZOV.tel non presente"))) << MessaggiMostrati();
    EXPECT_EQ(Key99(P), Protocollato);
    EXPECT_EQ(Key99(P2), Protocollato);
    EXPECT_EQ(Registro(QStringLiteral("nomefile, protocollo, stato")).mid(0, 2),
              (QStringList{QStringLiteral("1012_0007_ZOV.tel|") + QString::fromLatin1(ricevute_test::Protocollo) +
                               QStringLiteral("|FILE ACCOLTO"),
                           QStringLiteral("1012_0008_ZOV.tel|") + QString::fromLatin1(ricevute_test::Protocollo) +
                               QStringLiteral("|FILE ACCOLTO")}));
    EXPECT_TRUE(Registro(QStringLiteral("nomefile, protocollo")).contains(QStringLiteral("1012_0010_ZOV.tel|gia ricevuta")))
        << Registro(QStringLiteral("nomefile, protocollo")).join(u'\n').toStdString();

    ASSERT_TRUE(EseguiSQL(QStringLiteral("update ") + TabellaFrontespizio + QStringLiteral(" set key99 = null")));
    ASSERT_TRUE(EseguiSQL(QStringLiteral("update ") + TabellaRegistro +
                          QStringLiteral(" set protocollo = \"p\" where nomefile = \"x;y.tel\"")));
    RisponditoreTest().Azzera();
    Prodotto->Chiamate.clear();
    EseguiComandoMenuComune(9728);
    EXPECT_TRUE(Prodotto->Chiamate.filter(QStringLiteral("ScaricaRicevuteEx")).isEmpty());
    EXPECT_EQ(TestiDialoghi().value(0), QStringLiteral("Non ci sono ricevute da elaborare")) << MessaggiMostrati();
    EXPECT_EQ(Key99(P), Protocollato);
    EXPECT_EQ(Key99(P2), Protocollato);
}

// This platform's product: the commands and an export say it cannot be driven; the download
// still reads the archive that a machine with the product wrote into the registered folder.
TEST_P(TestSendora, ProdottoDellaPiattaforma) {
    ImpostaProdottoInvio(nullptr);
    RegistraServiziTelematico();
    EseguiComandoMenuComune(9729);
    EXPECT_FALSE(EsportaInSendora(PrgConf.Dirs.Telematici + QStringLiteral("x.tel")));
    EseguiComandoMenuComune(9728);
    EXPECT_EQ(TestiDialoghi(), QStringList(3, QStringLiteral("Sendora non disponibile")));

    ASSERT_NO_FATAL_FAILURE(InserisciFrontespizio(Cliente, {}));
    Registra(QStringLiteral("ZOV"), QStringLiteral("7"), QStringLiteral("1012_0007_ZOV.tel"), {{"intermed", Proprio}});
    ScriviFileTest(RegistraArchivio() + QStringLiteral("1012_0007_ZOV.rel"),
                   Ricevuta(QStringLiteral("1012_0007_ZOV.tel"), "20250715", Cliente));
    RisponditoreTest().Azzera();
    EseguiComandoMenuComune(9728);
    EXPECT_EQ(TestiDialoghi(), QStringList{QStringLiteral("Sendora non disponibile")});
    EXPECT_EQ(Key99(Cliente), Protocollato);
}

} // namespace test_sendora
