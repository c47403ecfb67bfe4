// The link to the sending product with a double in its place, on both engines: the credentials
// file, the login rules, a file handed over from the register or after a clean control run, the
// sending dates brought back; and this platform's product, which cannot be driven.

#include "framework/LibLoginForm.h"
#include "shell/LibMenuComune.h"
#include "telematic/LibSendora.h"
#include "telematic/ServiziTelematico.h"
#include "tests/support/ProdottoInvioTest.h"
#include "tests/support/TestSupport.h"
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

// This platform's product: the commands and an export say it cannot be driven.
TEST_P(TestSendora, ProdottoDellaPiattaforma) {
    ImpostaProdottoInvio(nullptr);
    RegistraServiziTelematico();
    EseguiComandoMenuComune(9729);
    EXPECT_FALSE(EsportaInSendora(PrgConf.Dirs.Telematici + QStringLiteral("x.tel")));
    EXPECT_EQ(TestiDialoghi(), (QStringList{QStringLiteral("Sendora non disponibile"),
                                            QStringLiteral("Sendora non disponibile")}));
}

} // namespace test_sendora
