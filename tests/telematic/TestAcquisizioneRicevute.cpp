// The receipts import on both engines, from the fake Desktop Telematico folders: the register row
// and the frontispieces' key99 of each supply, a further return "_2" sent in its own supply, the
// cache that makes a second run read nothing, the receipts skipped or counted, the sources that
// give no folder, the bad files reported by name while the scan goes on, a failed write that keeps
// the rest, and a file the register does not know.

#include "database/definizioni/LibResUtils.h"
#include "database/sessione/LibDB.h"
#include "framework/LibUtilsFile.h"
#include "telematic/LibAcquisizioneRicevute.h"
#include "telematic/LibComandiTelematico.h"
#include "tests/support/DatabaseTest.h"
#include "tests/support/ProdottoInvioTest.h"
#include "tests/support/TestSupport.h"
#include "tests/telematic/RicevuteTest.h"
#include "tests/telematic/TelematicoTest.h"

#include <QComboBox>
#include <QDialog>
#include <unistd.h>

namespace test_acquisizione_ricevute {

using namespace ricevute_test;

const QString P = QStringLiteral("BNCLGU70A01F205X");
const QString P2 = P + QStringLiteral("_2");
const QString V = QStringLiteral("VRDGNN80A01H501U");
const QByteArray Protocollo2 = "25071611451234599";

class TestAcquisizioneRicevute : public TTelematicoTest {
protected:
    void Prepara() override {
        ASSERT_NO_FATAL_FAILURE(TTelematicoTest::Prepara());
        PrgConf.AppInfo.ResRicevute = 202;
        for (const int IdRes : {202, int(IdResRegistroDichiarazioni)})
            ASSERT_TRUE(UniDB->CreaTabella(IdRes, {}, {}, false, true)) << IdRes << MessaggiMostrati();
        TabellaCache = GetNomeTabellaDaIdRes(202);
        TabellaDichiarazioni = GetNomeTabellaDaIdRes(IdResRegistroDichiarazioni);
        ASSERT_NO_FATAL_FAILURE(InserisciFrontespizio(P, {}));
        ASSERT_NO_FATAL_FAILURE(InserisciFrontespizio(P2, {}));
        ASSERT_NO_FATAL_FAILURE(InserisciFrontespizio(V, {{"key99", "VECCHIO"}}));
        // The plain return and V in file 7, the further return of the same person in file 8.
        for (int n = 7; n <= 9; ++n)
            ASSERT_NO_FATAL_FAILURE(Registra(QStringLiteral("ZOV"), QString::number(n), Nome(n)));
        Dichiarazione(Nome(7), P);
        Dichiarazione(Nome(7), V);
        Dichiarazione(Nome(8), P2);
        Dichiarazione(Nome(9), V);
        InstallaDesktopTelematico(Cartella.Percorso(QStringLiteral("dt")),
                                  Cartella.Percorso(QStringLiteral("dati")));
        Ricevute = Cartella.Percorso(QStringLiteral("dati/entratel/documenti/ricevute")) + u'/';
        QDir().mkpath(Ricevute);
        RisponditoreTest().Azzera();
    }

    static QString Nome(int n) { return QStringLiteral("1012_%1_ZOV.tel").arg(n, 4, 10, QLatin1Char('0')); }
    void Dichiarazione(const QString& File, const QString& Chiave) {
        Inserisci(TabellaDichiarazioni,
                  {{"key1", File}, {"key2", Chiave}, {"codfisc", Chiave.section(u'_', 0, 0)}});
    }
    void Ricevuta(const QString& NomeFile, const QByteArray& Dati) {
        ScriviFileTest(Ricevute + NomeFile, Dati);
    }

    // The command with the answers given: the source when the sending product is installed and
    // asks for it (first button Desktop Telematico, second Sendora, 0 cancel; nothing queued
    // otherwise) and, for Desktop Telematico, its only user chosen or the choice closed. The
    // messages shown after the question.
    QStringList Importa(std::optional<int> Fonte = std::nullopt, bool SceltaUtente = true) {
        RisponditoreTest().Azzera();
        if (Fonte)
            RisponditoreTest().AccodaRisultato(*Fonte);
        if (Fonte.value_or(RispostaSi) == RispostaSi)
            RisponditoreTest().AccodaFinestra([SceltaUtente](QDialog& d) {
                if (auto* u = d.findChild<QComboBox*>(); u && SceltaUtente)
                    u->setCurrentIndex(0);
                return SceltaUtente ? 1 : 0;
            });
        AcquisisciRicevute();
        return TestiDialoghi().mid(Fonte ? 1 : 0);
    }
    static QString Riepilogo(int Ricevute, int Trovate, int Perse, int Respinte = 0) {
        return QStringLiteral(
                   "Elaborazione terminata\r\n\r\nN. ricevute: %1\r\n\r\nN. anagrafiche trovate: %2\r\n"
                   "N. anagrafiche perse: %3\r\nN. forniture respinte: %4")
            .arg(Ricevute)
            .arg(Trovate)
            .arg(Perse)
            .arg(Respinte);
    }
    QString Key99(const QString& Chiave) const {
        return RigheQuery(QStringLiteral("select key99 from ") + TabellaFrontespizio +
                          QStringLiteral(" where key1 = ") + Letterale(Chiave))
            .value(0);
    }
    QString Esito(int n) const {
        return RigheQuery(QStringLiteral("select protocollo, dtinvio, dtricevuta, stato from ") +
                          TabellaRegistro + QStringLiteral(" where nomefile = ") + Letterale(Nome(n)))
            .value(0);
    }
    QStringList Cache() const {
        return RigheQuery(QStringLiteral("select key1, key2 from ") + TabellaCache +
                          QStringLiteral(" order by key1"));
    }
    static QString Testo(const QByteArray& Prot, const char* Numero) {
        return QString::fromLatin1(Prot) + QStringLiteral(" - ") + QLatin1String(Numero) +
               QStringLiteral("  DEL: 15/07/2025-10:30");
    }

    QString TabellaCache, TabellaDichiarazioni, Ricevute;
};

// The receipt of file 7 writes its register row and the protocol of its returns; the plain return's
// further "_2", sent in file 8, keeps its key99 until file 8's receipt comes, which leaves the
// plain one's. A second run on the same folder reads nothing.
TEST_P(TestAcquisizioneRicevute, RegistroEProtocolloDelleDichiarazioni) {
    Ricevuta(QStringLiteral("1012_0007_ZOV.rel"), Intestazione(Nome(7).toLatin1()) +
                                                      Documento("R", P.toLatin1(), "000001") +
                                                      Documento("R", V.toLatin1(), "000002"));
    EXPECT_EQ(Importa(), QStringList{Riepilogo(1, 2, 0)});
    EXPECT_EQ(Esito(7),
              QString::fromLatin1(Protocollo) + QStringLiteral("|15/07/2025|16/07/2025|FILE ACCOLTO"));
    EXPECT_EQ(Key99(P), Testo(Protocollo, "000001"));
    EXPECT_EQ(Key99(V), Testo(Protocollo, "000002"));
    EXPECT_EQ(Key99(P2), QString());
    EXPECT_EQ(Esito(8), QStringLiteral("|||"));
    EXPECT_EQ(Cache(), QStringList{QStringLiteral("1012_0007_zov.rel|Elaborato il: 10/12/2025 09:00:00")});

    Ricevuta(QStringLiteral("1012_0008_ZOV.rel"),
             Intestazione(Nome(8).toLatin1(), "P", "RPF25", "20250715", Protocollo2) +
                 Documento("R", P.toLatin1(), "000001", "BIANCHI LUIGI", Protocollo2));
    EXPECT_EQ(Importa(), QStringList{Riepilogo(1, 1, 0)});
    EXPECT_EQ(Key99(P2), Testo(Protocollo2, "000001"));
    EXPECT_EQ(Key99(P), Testo(Protocollo, "000001"));
    EXPECT_EQ(Esito(8),
              QString::fromLatin1(Protocollo2) + QStringLiteral("|15/07/2025|16/07/2025|FILE ACCOLTO"));

    EXPECT_EQ(Importa(), QStringList{Riepilogo(0, 0, 0)});
    EXPECT_EQ(Cache().size(), 2);
}

// A receipt of 2023 is skipped and one of 2024 processed; a rejected document leaves key99 and
// counts nowhere; a code without a return in the file is lost; a rejected supply records its
// outcome and protocol in the register, writes no key99 and is counted; another supply's receipt,
// of whatever record length, is not this program's and is passed over without a word.
TEST_P(TestAcquisizioneRicevute, RicevuteSaltateEContate) {
    Ricevuta(QStringLiteral("del2023.rel"),
             Intestazione(Nome(7).toLatin1(), "P", "RPF25", "20230715") + Documento("R", P.toLatin1()));
    Ricevuta(QStringLiteral("del2024.rel"), Intestazione(Nome(8).toLatin1(), "P", "RPF25", "20240715") +
                                                Documento("Q", P.toLatin1()) +
                                                Documento("R", "NSSNTN00A01F205X"));
    Ricevuta(QStringLiteral("respinta.rel"),
             Intestazione(Nome(9).toLatin1(), "Z") + Documento("R", V.toLatin1()));
    Ricevuta(QStringLiteral("altra.rel"),
             Intestazione(Nome(7).toLatin1(), "P", "SC250") + Documento("R", P.toLatin1()));
    // The suite's F24 receipts, of records of 2002 bytes.
    Ricevuta(QStringLiteral("f24.rel"), Intestazione(Nome(7).toLatin1(), "P", "I24A0").left(2002) +
                                            Documento("R", P.toLatin1()).left(2002));
    EXPECT_EQ(Importa(), QStringList{Riepilogo(2, 0, 1, 1)});
    EXPECT_EQ(Esito(7), QStringLiteral("|||"));
    EXPECT_EQ(Esito(8),
              QString::fromLatin1(Protocollo) + QStringLiteral("|15/07/2024|16/07/2025|FILE ACCOLTO"));
    EXPECT_EQ(Esito(9),
              QString::fromLatin1(Protocollo) + QStringLiteral("|15/07/2025|16/07/2025|FILE RESPINTO"));
    EXPECT_EQ(Key99(P), QString());
    EXPECT_EQ(Key99(P2), QString());
    EXPECT_EQ(Key99(V), QStringLiteral("VECCHIO"));
    EXPECT_EQ(Cache().size(), 2);
}

// Without the sending product nothing is asked: the receipts come from Desktop Telematico. A
// source that gives no folder, or a choice cancelled, scans nothing and says at most once why,
// with no summary after it. With the product installed both sources are offered, and a cancelled
// question does nothing.
TEST_P(TestAcquisizioneRicevute, FontiSenzaCartella) {
    Ricevuta(QStringLiteral("1012_0007_ZOV.rel"),
             Intestazione(Nome(7).toLatin1()) + Documento("R", P.toLatin1()));
    EXPECT_EQ(Importa(std::nullopt, false), QStringList());
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();

    ASSERT_TRUE(QDir(Ricevute).removeRecursively());
    EXPECT_EQ(Importa(), QStringList{QStringLiteral("Cartella delle ricevute non disponibile\r\nLe ricevute sono "
                                                    "cercate in: ") +
                                     Ricevute});

    // Desktop Telematico's program missing where the settings put it and where the user points.
    PrgConf.Impostazioni.SuDisco.PathDesktopTelematico = Cartella.Percorso(QStringLiteral("dati")) + u'/';
    RisponditoreTest().Azzera();
    RisponditoreTest().AccodaFile(Cartella.Percorso(QStringLiteral("dati")));
    AcquisisciRicevute();
    ASSERT_EQ(TestiDialoghi().size(), 1) << MessaggiMostrati();
    EXPECT_TRUE(TestiDialoghi()[0].endsWith(QStringLiteral(" non trovato"))) << MessaggiMostrati();
    EXPECT_EQ(Key99(P), QString());
    EXPECT_TRUE(Cache().isEmpty());

    TProdottoInvioTest::Installa();
    const QString Sendora = Cartella.Percorso(QStringLiteral("sendora")) + u'/';
    ASSERT_TRUE(WriteRegString(HKEY_LOCAL_MACHINE, QStringLiteral("\\SOFTWARE\\AutoSetupInfo\\PVXQUIB"),
                               QStringLiteral("programpath"), Sendora, false));
    EXPECT_EQ(Importa(0), QStringList());
    ASSERT_EQ(RisponditoreTest().Dialoghi().size(), 1u);
    EXPECT_EQ(RisponditoreTest().Dialoghi()[0].Testo,
              QStringLiteral("Vuoi importare le ricevute da DeskTop Telematico o da Sendora?"));
    EXPECT_EQ(RisponditoreTest().Dialoghi()[0].Pulsanti.mid(0, 2),
              (QStringList{QStringLiteral("DeskTop Telematico"), QStringLiteral("Sendora")}));
    EXPECT_EQ(RisponditoreTest().Dialoghi()[0].Intestazione, QString()) << "the choice of a source is no confirmation";
    const QString Archivio = Sendora + QStringLiteral("archivi/pvxarc-1/2025/");
    EXPECT_EQ(Importa(RispostaNo), QStringList{QStringLiteral("Cartella delle ricevute non disponibile\r\nLe "
                                                              "ricevute sono cercate in: ") +
                                               Archivio});
    QDir().mkpath(Archivio);
    EXPECT_EQ(Importa(RispostaNo), QStringList{Riepilogo(0, 0, 0)});
}

// Files that are no receipt (one ending in part of a record among them), a receipt of an outcome
// that is neither accepted nor rejected and one that cannot be read are each named, with nothing
// written for them; a receipt in a sub-folder
// named like a receipt is read, and its file name and tax code in lower case still find their row
// and return.
TEST_P(TestAcquisizioneRicevute, FileCattiviSegnalati) {
    Ricevuta(QStringLiteral("vuota.rel"), {});
    Ricevuta(QStringLiteral("cento.rel"), QByteArray(100, 'P'));
    Ricevuta(QStringLiteral("quasi.rel"), Intestazione(Nome(8).toLatin1()).left(2501));
    Ricevuta(QStringLiteral("strana.rel"), Intestazione(Nome(9).toLatin1(), "X") + Documento("R", V.toLatin1()));
    Ricevuta(QStringLiteral("mezza.rel"), Intestazione(Nome(8).toLatin1()) + Documento("R", V.toLatin1()).left(100));
    QDir().mkpath(Cartella.Percorso(QStringLiteral("altrove")));
    ASSERT_TRUE(QFile::link(Cartella.Percorso(QStringLiteral("altrove")),
                            Ricevute + QStringLiteral("collegata.rel")));
    QDir().mkpath(Ricevute + QStringLiteral("x.rel"));
    Ricevuta(QStringLiteral("x.rel/1012_0007_ZOV.rel"),
             Intestazione("1012_0007_zov.TEL") + Documento("R", P.toLower().toLatin1()));
    const bool Amministratore = geteuid() == 0;
    if (!Amministratore) {
        Ricevuta(QStringLiteral("chiusa.rel"),
                 Intestazione(Nome(9).toLatin1()) + Documento("R", V.toLatin1()));
        QFile(Ricevute + QStringLiteral("chiusa.rel")).setPermissions({});
    }
    const QStringList Messaggi = Importa();
    ASSERT_EQ(Messaggi.size(), 2) << Messaggi.join(u'\n').toStdString();
    QStringList Segnalate = Messaggi[0].split(QStringLiteral("\r\n"));
    EXPECT_EQ(Segnalate.takeFirst(), QStringLiteral("Ricevute non elaborate:"));
    QStringList Nomi;
    for (const QString& s : Segnalate)
        Nomi << s.section(u':', 0, 0);
    Nomi.sort();
    QStringList Attesi{"cento.rel", "collegata.rel", "mezza.rel", "quasi.rel", "strana.rel", "vuota.rel"};
    if (!Amministratore)
        Attesi << QStringLiteral("chiusa.rel");
    Attesi.sort();
    EXPECT_EQ(Nomi, Attesi);
    EXPECT_TRUE(Messaggi[0].contains(QStringLiteral("cento.rel: ricevuta incompleta (100 byte)")));
    EXPECT_TRUE(Messaggi[0].contains(QStringLiteral("mezza.rel: lunghezza non conforme (2602 byte)")));
    EXPECT_TRUE(Messaggi[0].contains(QStringLiteral("strana.rel: esito della fornitura non riconosciuto: \"X\"")));
    EXPECT_EQ(Messaggi[1], Riepilogo(1, 1, 0));
    EXPECT_EQ(Key99(P), Testo(Protocollo, "000001"));
    EXPECT_EQ(Key99(V), QStringLiteral("VECCHIO"));
    EXPECT_EQ(Esito(9), QStringLiteral("|||"));
    EXPECT_EQ(Cache(), QStringList{QStringLiteral("1012_0007_zov.rel|Elaborato il: 10/12/2025 09:00:00")});
}

// A file made before the register kept its returns finds them by the code itself.
TEST_P(TestAcquisizioneRicevute, FileSenzaDichiarazioni) {
    ASSERT_TRUE(EseguiSQL(QStringLiteral("delete from ") + TabellaDichiarazioni));
    Ricevuta(QStringLiteral("vecchia.rel"), Intestazione(Nome(7).toLatin1()) + Documento("R", P.toLatin1()) +
                                                Documento("R", "NSSNTN00A01F205X", "000002"));
    TAcquisizioneRicevute a;
    a.ScandisciRicevute(Ricevute);
    EXPECT_TRUE(a.Errori().isEmpty()) << a.Errori().join(u'\n').toStdString();
    EXPECT_EQ(a.Contatori().Trovate, 1);
    EXPECT_EQ(a.Contatori().Perse, 1);
    EXPECT_EQ(Key99(P), Testo(Protocollo, "000001"));
}

// A return whose protocol cannot be written is named and loses nothing else: the register row and
// the other return are written, the receipt gets no cache row, and the next run writes the rest.
TEST_P(TestAcquisizioneRicevute, UnaScritturaFallitaNonPerdeIlResto) {
    // A unique index that V's protocol would break, as another return already holds it.
    const QString TestoV = Testo(Protocollo, "000002");
    ASSERT_NO_FATAL_FAILURE(InserisciFrontespizio(QStringLiteral("GLLNNA90A41F205P"), {{"key99", TestoV}}));
    ASSERT_TRUE(EseguiSQL(QStringLiteral("update ") + TabellaFrontespizio + QStringLiteral(" set key99 = key1 where key1 <> ") +
                          Letterale(QStringLiteral("GLLNNA90A41F205P"))));
    ASSERT_TRUE(EseguiSQL(QStringLiteral("create unique index protocollo_unico on ") + TabellaFrontespizio +
                          QStringLiteral(" (key99)")));
    Ricevuta(QStringLiteral("fallita.rel"), Intestazione(Nome(7).toLatin1()) + Documento("R", P.toLatin1(), "000001") +
                                                Documento("R", V.toLatin1(), "000002"));
    TAcquisizioneRicevute b;
    RisponditoreTest().Azzera();
    EXPECT_FALSE(b.ElaboraFileRicevuta(Ricevute + QStringLiteral("fallita.rel")));
    EXPECT_EQ(b.Errori(), QStringList{QStringLiteral("fallita.rel: frontespizio di ") + V +
                                      QStringLiteral(" non aggiornato; la ricevuta sarà elaborata di nuovo alla "
                                                     "prossima acquisizione")});
    EXPECT_EQ(Key99(P), Testo(Protocollo, "000001"));
    EXPECT_EQ(Key99(V), V);
    EXPECT_EQ(Esito(7),
              QString::fromLatin1(Protocollo) + QStringLiteral("|15/07/2025|16/07/2025|FILE ACCOLTO"));
    EXPECT_TRUE(Cache().isEmpty());
    EXPECT_EQ(b.Contatori().Trovate, 1);

    ASSERT_TRUE(EseguiSQL(QStringLiteral("drop index protocollo_unico")));
    ASSERT_TRUE(EseguiSQL(QStringLiteral("delete from ") + TabellaFrontespizio + QStringLiteral(" where key1 = ") +
                          Letterale(QStringLiteral("GLLNNA90A41F205P"))));
    EXPECT_EQ(Importa(), QStringList{Riepilogo(1, 2, 0)});
    EXPECT_EQ(Key99(V), TestoV);
    EXPECT_EQ(Key99(P), Testo(Protocollo, "000001"));
    EXPECT_EQ(Cache().size(), 1);
}

// A receipt of a file the register does not know writes its returns' protocols by their tax
// codes, the plain return's further "_2" keeping its own, and the summary names the file.
TEST_P(TestAcquisizioneRicevute, FileNonRegistratoScriveIProtocolli) {
    ASSERT_TRUE(EseguiSQL(QStringLiteral("update ") + TabellaFrontespizio + QStringLiteral(" set key99 = ") +
                          Letterale(QStringLiteral("SUO")) + QStringLiteral(" where key1 = ") + Letterale(P2)));
    Ricevuta(QStringLiteral("ignota.rel"), Intestazione("9999_0001_ZOV.tel") + Documento("R", P.toLatin1(), "000001") +
                                               Documento("R", V.toLatin1(), "000002") +
                                               Documento("R", "NSSNTN00A01F205X", "000003"));
    EXPECT_EQ(Importa(), QStringList{Riepilogo(1, 2, 1) +
                                     QStringLiteral("\r\n\r\nFile non presenti nel registro telematico (protocolli "
                                                    "scritti nelle dichiarazioni per codice fiscale):\r\n"
                                                    "9999_0001_ZOV.tel")});
    EXPECT_EQ(Key99(P), Testo(Protocollo, "000001"));
    EXPECT_EQ(Key99(V), Testo(Protocollo, "000002"));
    EXPECT_EQ(Key99(P2), QStringLiteral("SUO"));
    EXPECT_EQ(Esito(7), QStringLiteral("|||"));
    EXPECT_EQ(Cache(), QStringList{QStringLiteral("ignota.rel|Elaborato il: 10/12/2025 09:00:00")});
}

// One reader takes receipt after receipt into the same buffer: a shorter receipt after a longer
// one is its own documents only.
TEST_P(TestAcquisizioneRicevute, RicevutaCortaDopoUnaLunga) {
    Ricevuta(QStringLiteral("lunga.rel"), Intestazione(Nome(7).toLatin1()) + Documento("R", P.toLatin1(), "000001") +
                                              Documento("R", V.toLatin1(), "000002"));
    Ricevuta(QStringLiteral("corta.rel"), Intestazione(Nome(9).toLatin1(), "P", "RPF25", "20250715", Protocollo2) +
                                              Documento("R", V.toLatin1(), "000001", "VERDI GIOVANNI", Protocollo2));
    TAcquisizioneRicevute a;
    EXPECT_TRUE(a.ElaboraFileRicevuta(Ricevute + QStringLiteral("lunga.rel")));
    EXPECT_TRUE(a.ElaboraFileRicevuta(Ricevute + QStringLiteral("corta.rel")));
    EXPECT_TRUE(a.Errori().isEmpty()) << a.Errori().join(u'\n').toStdString();
    EXPECT_EQ(a.Contatori().Trovate, 3);
    EXPECT_EQ(a.Contatori().Perse, 0);
    EXPECT_EQ(Key99(P), Testo(Protocollo, "000001"));
    EXPECT_EQ(Key99(V), Testo(Protocollo2, "000001"));
}

// A register whose returns cannot be read names every receipt of the scan and writes nothing for
// any: no receipt falls back to the return keyed by the code, which would give file 8's protocol
// to the plain return instead of its "_2".
TEST_P(TestAcquisizioneRicevute, DichiarazioniNonLeggibili) {
    ASSERT_TRUE(EseguiSQL(QStringLiteral("alter table ") + TabellaDichiarazioni + QStringLiteral(" drop column codfisc")));
    Ricevuta(QStringLiteral("1012_0007_ZOV.rel"), Intestazione(Nome(7).toLatin1()) + Documento("R", V.toLatin1()));
    Ricevuta(QStringLiteral("1012_0008_ZOV.rel"), Intestazione(Nome(8).toLatin1()) + Documento("R", P.toLatin1()));
    TAcquisizioneRicevute a;
    a.ScandisciRicevute(Ricevute);
    QStringList Errori = a.Errori();
    Errori.sort();
    EXPECT_EQ(Errori, (QStringList{QStringLiteral("1012_0007_ZOV.rel: dichiarazioni del file ") + Nome(7) +
                                       QStringLiteral(" non leggibili"),
                                   QStringLiteral("1012_0008_ZOV.rel: dichiarazioni del file ") + Nome(8) +
                                       QStringLiteral(" non leggibili")}));
    EXPECT_EQ(Key99(P), QString());
    EXPECT_EQ(Key99(V), QStringLiteral("VECCHIO"));
    EXPECT_EQ(Esito(7), QStringLiteral("|||"));
    EXPECT_EQ(Esito(8), QStringLiteral("|||"));
    EXPECT_TRUE(Cache().isEmpty());
}

ZOV_SU_ENTRAMBI_I_MOTORI(TestAcquisizioneRicevute);

} // namespace test_acquisizione_ricevute
