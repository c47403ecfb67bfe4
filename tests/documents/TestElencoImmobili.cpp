// The property-search client against a scripted prepaid-services endpoint on 127.0.0.1 (the
// signed request, the answers and their messages, hostile answers and tax codes), and the
// cadastral lists read from a stored provider document, on both engines.

#include "documents/LibElencoImmobili.h"

#include "database/definizioni/LibTabelleSistema.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibGlobals.h"
#include "tests/documents/ServerPrepagatoTest.h"
#include "tests/support/DatabaseTest.h"
#include "tests/support/TestSupport.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// The code in its normal form, upper case and without blanks. The first test passes it in lower
// case with blanks around it and expects this form in the request.
const QString CodFisc = QStringLiteral("RSSMRA80A01H501U");

// Latin1 must agree with the bytes of the stored file. Read as UTF-8, the single byte of an
// accented letter in an ISO-8859-1 file would be invalid and the letter lost.
QString Fixture(const char* Nome, bool Latin1 = false) {
    const QByteArray dati = LeggiFileTest(PercorsoDatiTest(QStringLiteral("documents/") + QLatin1String(Nome)));
    return Latin1 ? QString::fromLatin1(dati) : QString::fromUtf8(dati);
}

// Works out the expected signature apart from the client's own code: the MD5 of the Latin-1 bytes,
// written as lower-case hex digits.
QString Md5(const QString& Testo) {
    return QString::fromLatin1(QCryptographicHash::hash(Testo.toLatin1(), QCryptographicHash::Md5).toHex());
}

// Each test gets its own server, folder and settings. The test changes the server's answer or the
// settings, runs Cerca, then looks at three things: the requests recorded, the dialogs shown and
// whether File() exists.
class ClientElencoImmobili : public testing::Test {
protected:
    void SetUp() override {
        // Has to come first: the next lines, and Configura too, change the global PrgConf.
        FSalvato = PrgConf;
        // This number travels as the software parameter and is also part of the signed text.
        PrgConf.AppInfo.IdApplicazioneCaf = 3301;
        Server.Documento = Fixture("elenco-immobili.xml");
        // Points the program's settings folder at the test folder before writing the address,
        // namespace and keys, so the values end up there.
        Server.Configura(Cartella.Percorso(QStringLiteral("Configs/")));
        RisponditoreTest().Azzera();
    }
    // googletest runs this after a failed ASSERT in the test body too, so the changed
    // configuration doesn't reach the next test.
    void TearDown() override { PrgConf = FSalvato; }

    // Builds a new client for each search, so no client state passes from one case to the next.
    // The empty first argument is the customer code.
    bool Cerca(const QString& Codice = CodFisc) {
        TWebServiceElencoImmobili client(nullptr);
        return client.RintraccioImmobiliVelmor(QString(), Codice, File());
    }
    // Only forms the name. Whether the file exists after a search tells if the client stored an
    // answer.
    QString File() const { return Cartella.Percorso(QStringLiteral("ri_prova.xml")); }
    static QStringList Messaggi() { return TestiDialoghi(); }

    TCartellaTest Cartella;
    TServerPrepagatoTest Server;

private:
    TPrgConf FSalvato;
};

TEST_F(ClientElencoImmobili, LaRichiestaPortaFirmaSoftwareClienteERigheDellaRicerca) {
    // The code goes in with blanks and in lower case; the checks below find it cleaned in both the
    // signature and the request document.
    ASSERT_TRUE(Cerca(QStringLiteral(" rssmra80a01h501u "))) << Messaggi().join(u'|').toStdString();
    // The time stamp must be fetched first because it is part of the signature. This ASSERT also
    // guards the index 1 used next.
    ASSERT_EQ(Server.Operazioni(), (QStringList{QStringLiteral("getTimeStamp"), QStringLiteral("RintraccioImmobiliVelmor")}));
    const TRichiestaPrepagato& r = Server.Richieste[1];
    // The signed text is key, time stamp, software number, customer code and tax code joined
    // without separators. The customer code is empty here, so 3301 is followed directly by the tax
    // code.
    EXPECT_EQ(r.Parametri.value(QStringLiteral("auth")), Md5(QStringLiteral("chiave-velmor20250715103000") +
                                                             QStringLiteral("3301") + QString() + CodFisc));
    EXPECT_EQ(r.Parametri.value(QStringLiteral("timeStamp")), QStringLiteral("20250715103000"));
    EXPECT_EQ(r.Parametri.value(QStringLiteral("software")), QStringLiteral("3301"));
    // The value of a missing key is an empty string too, so only this check shows that the
    // parameter was really sent.
    EXPECT_TRUE(r.Parametri.contains(QStringLiteral("CodiceFiscale")));
    EXPECT_EQ(r.Parametri.value(QStringLiteral("CodiceFiscale")), QString()); // the customer code
    const QString righe = QStringLiteral("<?xml version=\"1.0\"?>\r\n<XmlRintraccioImmobili>\r\n <CodiceFiscale>RSSMRA80A01H501U"
                                         "</CodiceFiscale>\r\n <Riferimento></Riferimento>\r\n <Tipo>RintraccioImmobiliConElenco</Tipo>"
                                         "\r\n</XmlRintraccioImmobili>");
    // Checked directly on the function as well, because the carriage returns can no longer be seen
    // in what the server receives.
    EXPECT_EQ(TWebServiceElencoImmobili::XmlRintraccioImmobili(CodFisc), righe);
    // On the wire the service's XML reader sees the line ends as line feeds.
    EXPECT_EQ(r.Parametri.value(QStringLiteral("xml")), QString(righe).remove(u'\r'));
    // The header value is the namespace, a slash and the operation, with the double quotes as part
    // of it.
    EXPECT_EQ(r.Azione, QByteArray("\"http://prepagato.test/WSPrepagato/RintraccioImmobiliVelmor\""));

    // The signature: the same inputs and time stamp give the same 32 digits, another time stamp others.
    const QString a = TWebServiceElencoImmobili::GetAuthentication(QStringLiteral("k"), QStringLiteral("1"),
                                                                   QStringLiteral("3301"), {}, CodFisc);
    EXPECT_EQ(a, TWebServiceElencoImmobili::GetAuthentication(QStringLiteral("k"), QStringLiteral("1"),
                                                              QStringLiteral("3301"), {}, CodFisc));
    EXPECT_NE(a, TWebServiceElencoImmobili::GetAuthentication(QStringLiteral("k"), QStringLiteral("2"),
                                                              QStringLiteral("3301"), {}, CodFisc));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(a).hasMatch()) << a.toStdString();

    // The other variant signs with its own key and passes the customer code under its own name.
    Server.Richieste.clear();
    TWebServiceElencoImmobili client(nullptr);
    ASSERT_TRUE(client.RintraccioImmobiliMurel(QStringLiteral("C01"), CodFisc, File()));
    // Richieste was emptied before this call, so index 1 is again the search that follows a new
    // time stamp request.
    const TRichiestaPrepagato& m = Server.Richieste.at(1);
    // The operation on the wire has no suffix here, unlike the method that sends it and unlike the
    // other variant.
    EXPECT_EQ(m.Operazione, QStringLiteral("RintraccioImmobili"));
    EXPECT_EQ(m.Parametri.value(QStringLiteral("CodiceCliente")), QStringLiteral("C01"));
    // The customer code C01 takes its place between the software number and the tax code, giving
    // 3301C01 before the code.
    EXPECT_EQ(m.Parametri.value(QStringLiteral("auth")),
              Md5(QStringLiteral("chiave-murel20250715103000") + QStringLiteral("3301C01") + CodFisc));
}

TEST_F(ClientElencoImmobili, TestiDeiCodiciDiErrore) {
    // A code with no text of its own comes back unchanged, whether it is a number, letters or
    // empty, so a message can still show what the service sent.
    const std::pair<const char*, const char*> casi[] = {
        {"4600", "conto prepagato con credito non sufficiente per effettuare la richiesta"},
        {"2900", "password errata"},
        {"12005", "Codice fiscale errato"},
        {"0", "Ok"},
        {"1", "1"},
        {"abc", "abc"},
        {"", ""},
    };
    for (const auto& [codice, testo] : casi)
        EXPECT_EQ(TWebServiceElencoImmobili::GetMsgCodiceErrore(QString::fromLatin1(codice)), QString::fromUtf8(testo))
            << codice;
}

// A search passes two checks, first the service's own code and then the provider's ESITO code
// inside the document. Both must be 0 before the file is written.
TEST_F(ClientElencoImmobili, EsitiDellaRicercaEFileDelFornitore) {
    const QString riga = QStringLiteral("\r\n");
    struct TCaso {
        const char* Nome;
        // RispostaRicerca leaves the Code element out when this is null, which is different from
        // sending an empty one.
        QString Codice;           // the service's Result/Code (null: none)
        QString CodiceFornitore;  // the provider's ESITO codice
        QString Messaggio;        // the message expected, empty on success
    };
    // When the service refuses, its code is turned into text and its own message is shown: 2900
    // becomes "password errata". When the provider refuses, its code appears as it is, 12, with
    // the message from its document.
    const TCaso casi[] = {
        {"codice 2900", QStringLiteral("2900"), QStringLiteral("0"),
         QStringLiteral("Funzione: RintraccioImmobili") + riga + riga + QStringLiteral("Codice errore: password errata") +
             riga + riga + QStringLiteral("Messaggio: messaggio del servizio")},
        {"senza codice", QString(), QStringLiteral("0"),
         QStringLiteral("Funzione: RintraccioImmobili") + riga + riga + QStringLiteral("Codice errore: ") + riga + riga +
             QStringLiteral("Messaggio: messaggio del servizio")},
        {"esito 12", QStringLiteral("0"), QStringLiteral("12"),
         QStringLiteral("Funzione: RintraccioImmobili") + riga + riga + QStringLiteral("Codice errore: 12") + riga + riga +
             QStringLiteral("Messaggio: Elaborazione completata")},
        {"riuscita", QStringLiteral("0"), QStringLiteral("0"), QString()},
    };
    // Each case starts from this untouched copy. After the case with 12, the server's document no
    // longer contains codice="0", so a replacement made on it would find nothing and the last case
    // would fail.
    const QString documento = Server.Documento;
    for (const TCaso& c : casi) {
        SCOPED_TRACE(c.Nome);
        RisponditoreTest().Azzera();
        // Removes any earlier file, so its presence below can only come from this case.
        QFile::remove(File());
        Server.Codice = c.Codice;
        Server.Documento = QString(documento).replace(QStringLiteral("<ESITO codice=\"0\">"),
                                                      QStringLiteral("<ESITO codice=\"") + c.CodiceFornitore + u'"' + u'>');
        EXPECT_EQ(Cerca(), c.Messaggio.isEmpty());
        if (c.Messaggio.isEmpty()) {
            EXPECT_TRUE(Messaggi().isEmpty()) << Messaggi().join(u'|').toStdString();
            // The provider's document, not the service's envelope.
            EXPECT_EQ(QString::fromUtf8(LeggiFileTest(File())), Server.Documento.trimmed());
        } else {
            // Compares the complete list, so a second dialog would fail the test as well as a
            // different text.
            EXPECT_EQ(Messaggi(), QStringList{c.Messaggio});
            EXPECT_FALSE(QFile::exists(File()));
        }
    }
}

// The document declares ISO-8859-1 but reaches the client as text already decoded. Since the file
// is written in UTF-8, the declaration has to change with it, or a reader would decode the
// accented letters wrongly.
TEST_F(ClientElencoImmobili, DocumentoDichiaratoIso88591ScrittoInUtf8) {
    Server.Documento = Fixture("elenco-immobili-iso.xml", true);
    ASSERT_TRUE(Cerca(QStringLiteral("VRDLGU70B02F205X"))) << Messaggi().join(u'|').toStdString();
    const QByteArray scritto = LeggiFileTest(File());
    EXPECT_TRUE(scritto.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")) << scritto.left(60).constData();
    // Parses the written file again, to show that it is still a readable document and not only
    // that it starts correctly.
    const std::unique_ptr<TNodoXml> radice = XMLLoadData(QString::fromUtf8(scritto));
    ASSERT_TRUE(radice);
    const TNodoXml* soggetti = radice->Nodo(u"WSRBS/TRANSAZIONE/RISPOSTA/Prodotto/Soggetti");
    ASSERT_TRUE(soggetti);
    // Takes the first subject and follows the path down to its property; the accented letter shows
    // that no wrong conversion took place on the way.
    EXPECT_EQ(soggetti->Figli[0]->Nodo(u"elenco-comuni/Comune/elenco-immobili/Immobile")->TestoFiglio(u"Titolarita"),
              QStringLiteral("Proprietà per 1/2"));
}

// Hostile tax codes and answers: a message in Italian, nothing sent for a wrong code, no file.
TEST_F(ClientElencoImmobili, InputOstiliDannoUnMessaggioENonScrivonoNulla) {
    // The first two codes keep the usual 16 characters but have a markup character in place of a
    // letter; the third is made of letters only but is 40 long. Length and characters both have to
    // be checked.
    for (const QString& codice : {QStringLiteral("RSSMRA80<01H501U"), QStringLiteral("RSSMRA80&01H501U"),
                                  QString(40, u'A')}) {
        RisponditoreTest().Azzera();
        EXPECT_FALSE(Cerca(codice));
        // Not even the time stamp is requested, so the check on the code comes before the first
        // call.
        EXPECT_TRUE(Server.Richieste.isEmpty());
        ASSERT_EQ(Messaggi().size(), 1);
        EXPECT_TRUE(Messaggi()[0].startsWith(QStringLiteral("Codice fiscale non valido"))) << Messaggi()[0].toStdString();
    }
    QString profondo;
    // The 10,000 elements are opened and never closed. The expected message is about depth, so the
    // limit must act before the parser reaches the missing end tags.
    for (int i = 0; i < 10000; ++i)
        profondo += QStringLiteral("<a>");
    const QString documento = Server.Documento;
    struct TCaso {
        const char* Nome;
        std::function<TServerPrepagatoTest::TRisposta(const TRichiestaPrepagato&)> Risposta;
        const char* Messaggio;
    };
    // Builds an answering function that gives a good time stamp and then Testo as the search
    // result, so the client gets as far as the answer under test.
    const auto ricerca = [&](const QString& Testo) {
        // Testo is captured by value because the parameter refers to a temporary that is gone by
        // the time the server calls this function.
        return [&, Testo](const TRichiestaPrepagato& r) {
            if (r.Operazione == QLatin1String("getTimeStamp"))
                return Server.Predefinita(r);
            return TServerPrepagatoTest::TRisposta{Testo, {}};
        };
    };
    // Both the opening and the closing tags are renamed, so the document stays well formed and
    // only the expected path is missing.
    const QString senzaTransazione = QString(documento).replace(QStringLiteral("TRANSAZIONE"), QStringLiteral("ALTRO"));
    const QString zeroSuZero = QString(documento).replace(QStringLiteral("1/2"), QStringLiteral("1/0"));
    // The cases fail at different stages: reading the result, finding ESITO in the document, the
    // parser's depth limit, the time stamp before anything is signed with it, and the size of the
    // HTTP answer.
    const TCaso casi[] = {
        {"risposta non XML", ricerca(QStringLiteral("servizio non disponibile")), "Risposta del servizio non leggibile"},
        {"senza TRANSAZIONE", ricerca(TServerPrepagatoTest::RispostaRicerca(QStringLiteral("0"), {}, &senzaTransazione)),
         "Percorso non trovato: WSRBS/TRANSAZIONE/ESITO"},
        {"10.000 livelli", ricerca(TServerPrepagatoTest::RispostaRicerca(QStringLiteral("0"), {}, &profondo)),
         "documento con troppi livelli"},
        {"time stamp con CR LF",
         [](const TRichiestaPrepagato&) { return TServerPrepagatoTest::TRisposta{QStringLiteral("2025\r\n0715"), {}}; },
         "Time-stamp del servizio non valido"},
        {"50 MB",
         [](const TRichiestaPrepagato& r) {
             if (r.Operazione == QLatin1String("getTimeStamp"))
                 return TServerPrepagatoTest::TRisposta{QStringLiteral("20250715103000"), {}};
             // 50 * 1024 * 1024 characters make 52,428,800 bytes, well past the limit even before
             // the envelope is added.
             return TServerPrepagatoTest::TRisposta{QString(50 * 1024 * 1024, u'x'), {}};
         },
         "oltre 32 MB"},
        // 33 MB announced, a first part sent and the rest held back: refused on the announcement,
        // not after a wait for the whole.
        {"33 MB annunciati",
         [](const TRichiestaPrepagato& r) {
             if (r.Operazione == QLatin1String("getTimeStamp"))
                 return TServerPrepagatoTest::TRisposta{QStringLiteral("20250715103000"), {}};
             // The header announces 34,603,008 bytes while 1024 are sent. Because a length is
             // declared, the server leaves the connection open, so a client that waited for the
             // rest would show a different message.
             return TServerPrepagatoTest::TRisposta{{}, QByteArray(1024, 'x'), 33LL * 1024 * 1024};
         },
         "oltre 32 MB"},
    };
    // A wait for the whole answer would end in the time-out.
    WriteRegString(HKEY_LOCAL_MACHINE, ChiaveRegistroPrepagato, QStringLiteral("TempoMassimo"), QStringLiteral("3"), true);
    for (const TCaso& c : casi) {
        SCOPED_TRACE(c.Nome);
        RisponditoreTest().Azzera();
        // Replaces the whole answering function, so each case also decides what the time stamp
        // request receives.
        Server.Rispondi = c.Risposta;
        EXPECT_FALSE(Cerca());
        EXPECT_FALSE(QFile::exists(File()));
        EXPECT_TRUE(Messaggi().join(u'|').contains(QLatin1String(c.Messaggio))) << Messaggi().join(u'|').toStdString();
    }
    // A share of 1/0 is no fault of the document: the search stores it, the share is left empty.
    RisponditoreTest().Azzera();
    // The last case left its own function in place; the default one must return before a search
    // can succeed again.
    Server.Rispondi = [this](const TRichiestaPrepagato& r) { return Server.Predefinita(r); };
    Server.Documento = zeroSuZero;
    EXPECT_TRUE(Cerca());
}

// The wait allowed for a call is read from the settings, two minutes at most.
TEST_F(ClientElencoImmobili, IlTempoMassimoNonSuperaDueMinuti) {
    // Values from 1 to 120 are kept, as 30 shows. A larger number, zero, a negative number, a text
    // that isn't a number and an empty one give 120, so no setting produces an endless or
    // immediate time-out.
    const struct {
        const char* Scritto;
        int Letto;
    } casi[] = {{"30", 30}, {"120", 120}, {"121", 120}, {"100000", 120}, {"0", 120}, {"-5", 120}, {"abc", 120}, {"", 120}};
    for (const auto& c : casi) {
        WriteRegString(HKEY_LOCAL_MACHINE, ChiaveRegistroPrepagato, QStringLiteral("TempoMassimo"),
                       QString::fromLatin1(c.Scritto), true);
        EXPECT_EQ(LeggiImpostazioniPrepagato().TempoMassimo, c.Letto) << c.Scritto;
    }
}

TEST_F(ClientElencoImmobili, SenzaChiaveNessunContatto) {
    // Writes the settings again with both keys empty, while the address stays valid; the missing
    // key alone has to stop the search.
    Server.Configura(Cartella.Percorso(QStringLiteral("Configs/")), false);
    EXPECT_FALSE(Cerca());
    EXPECT_TRUE(Server.Richieste.isEmpty());
    // The message names the key of the variant that was called, then the file and the section
    // where it belongs, so the user can correct the setting.
    EXPECT_EQ(Messaggi(), QStringList{QStringLiteral("Servizio rintraccio immobili non configurato: manca ChiaveVelmor.\r\n"
                                                     "Si impostano nel file ") +
                                      Cartella.Percorso(QStringLiteral("Configs/Registro.txt")) +
                                      QStringLiteral(", sezione [Software\\Quorvane\\ServiziOnline\\Prepagato].")});
    // Without an address there is no proxy: nothing is checked or sent.
    WriteRegString(HKEY_LOCAL_MACHINE, ChiaveRegistroPrepagato, QStringLiteral("Indirizzo"), QString(), true);
    // Built after the address was emptied. Both calls below must then return their negative
    // result, false and an empty text, without throwing.
    TWebServiceElencoImmobili client(nullptr);
    EXPECT_FALSE(client.CheckConnection());
    EXPECT_TRUE(client.GetTimeStamp().isEmpty());
    EXPECT_TRUE(Server.Richieste.isEmpty());
    // Keys and signatures never travel in the clear to another host.
    PrepagatoSoap remoto(TImpostazioniPrepagato{QStringLiteral("http://192.0.2.1/WebService/Prepagato.asmx"),
                                                QStringLiteral("urn:x"), {}, {}, {}, {}, {}, 1});
    // The other tests use plain http to the local host; the same scheme towards another host must
    // make the call throw.
    EXPECT_THROW(remoto.getTimeStamp(), Exception);
}

// ---------------------------------------------------------------------------------------------
// The lists, on both engines

class ElencoImmobiliDB : public DatabaseTest {
protected:
    // Creates the table for the stored documents and the category table the lists take
    // descriptions from. The keys there have no slash, so the provider's "A/2" has to be searched
    // as "A2".
    void Prepara() override {
        ASSERT_TRUE(CreaTabellaElencoImmobili());
        ASSERT_TRUE(EseguiSQL(QStringLiteral("create table tbgen_tabb (key1 varchar(3), descr varchar(250))")));
        // A category found with an empty description, and one with its own.
        ASSERT_TRUE(EseguiSQL(QStringLiteral("insert into tbgen_tabb (key1, descr) values (\"A2\", \"\")")));
        ASSERT_TRUE(EseguiSQL(
            QStringLiteral("insert into tbgen_tabb (key1, descr) values (\"C6\", \"Stalle, scuderie, rimesse, autorimesse\")")));
        // Clears what the preparation may have shown, so the checks for no dialogs concern only
        // the test itself.
        RisponditoreTest().Azzera();
    }
    // Stores a provider document under a code with a fixed time stamp. The lists are then read
    // from the database, with no server involved.
    static void Memorizza(const QString& Key1, const QString& Documento) {
        ASSERT_TRUE(AggiornaTabellaElencoImmobili(Key1, Documento, QStringLiteral("20250715103000")));
    }
    // Reads the row the cursor is on, so the same call gives another property after Next.
    static QString V(TDataSet* D, const char* Campo) { return D->FieldByName(QLatin1String(Campo))->AsString(); }
};

TEST_P(ElencoImmobiliDB, ListeDeiFabbricatiEDeiTerreni) {
    Memorizza(CodFisc, Fixture("elenco-immobili.xml"));
    // The list belongs to the person: a further return of the same code reads it too.
    const std::unique_ptr<TElencoImmobili> fabbricati = GetElencoImmobili(CodFisc + QStringLiteral("_2"), ElencoFabbricati);
    ASSERT_TRUE(fabbricati);
    // The information about the transaction and the product comes from the stored document and is
    // returned beside the list of properties.
    EXPECT_EQ(fabbricati->Info.Transazione.Data, QStringLiteral("2024-05-10 09:30:00"));
    EXPECT_EQ(fabbricati->Info.TickedId, QStringLiteral("TK-0001"));
    EXPECT_EQ(fabbricati->Info.RecAccount.Qta, QStringLiteral("1"));
    EXPECT_EQ(fabbricati->Info.Prodotto.Cd, QStringLiteral("RIM"));
    // Taken from the result object and used only while fabbricati is alive.
    TDataSet* f = fabbricati->ListaImmobili;
    // The two kinds have different layouts: 38 columns for buildings and 41 for lands.
    ASSERT_EQ(f->FieldCount(), 38);
    ASSERT_EQ(f->RecordCount(), 2); // the "U" property is in neither list
    // The list is returned on its first row, so the values can be read without moving the cursor
    // first.
    EXPECT_EQ(f->RecNo(), 1);
    EXPECT_EQ(V(f, "Elemento_corrispondente"), QString());
    EXPECT_EQ(V(f, "Codice_comune"), QStringLiteral("H501"));
    EXPECT_EQ(V(f, "titolarita"), QStringLiteral("Proprieta' per 1/2"));
    // The code keeps the provider's slash; the form without it serves only to search the category
    // table.
    EXPECT_EQ(V(f, "Categoria_codice"), QStringLiteral("A/2"));
    EXPECT_EQ(V(f, "Categoria_descr"), QStringLiteral("ABITAZIONE CIVILE")); // empty in the table: the provider's
    EXPECT_EQ(V(f, "Rendita_catastale"), QStringLiteral("1234.56"));
    EXPECT_EQ(V(f, "Dati_aggiornati_al"), QStringLiteral("2025-07-01"));
    EXPECT_EQ(V(f, "PF_PG"), QStringLiteral("P"));
    f->Next();
    EXPECT_EQ(V(f, "Categoria_descr"), QStringLiteral("Stalle, scuderie, ri")); // "C/6" found as "C6", cut to 20
    EXPECT_EQ(V(f, "Elemento_corrispondente"), QString());

    const std::unique_ptr<TElencoImmobili> terreni = GetElencoImmobili(CodFisc, ElencoTerreni);
    ASSERT_TRUE(terreni);
    TDataSet* t = terreni->ListaImmobili;
    ASSERT_EQ(t->FieldCount(), 41);
    // The letter for the kind is compared without regard to case.
    ASSERT_EQ(t->RecordCount(), 2); // "T" and "t"
    EXPECT_EQ(V(t, "Partita"), QStringLiteral("1234"));
    EXPECT_EQ(V(t, "Rendita_dominicale"), QStringLiteral("45.10"));
    EXPECT_EQ(V(t, "Rendita_agraria"), QStringLiteral("30.20"));
    EXPECT_EQ(V(t, "Categoria_descr"), QString()); // lands keep the provider's (none)

    // Starting from -1 shows that the function sets both counters, as a value it left alone would
    // still be negative.
    int nTerreni = -1;
    int nFabbricati = -1;
    EXPECT_TRUE(GetCountElencoImmobili(CodFisc, nTerreni, nFabbricati));
    EXPECT_EQ(nTerreni, 2);
    // The two listed buildings plus the "U" property make 3, so this count can be higher than the
    // number of rows in the list.
    EXPECT_EQ(nFabbricati, 3); // the other kind counts as a building
    EXPECT_TRUE(TestiDialoghi().isEmpty()) << TestiDialoghi().join(u'|').toStdString();
}

TEST_P(ElencoImmobiliDB, SoloFabbricatiOAltraFormaOppureNessunElenco) {
    Memorizza(QStringLiteral("VRDLGU70B02F205X"), Fixture("elenco-immobili-iso.xml", true));
    // With no property of the kind asked for, the result is null and not an empty list.
    EXPECT_FALSE(GetElencoImmobili(QStringLiteral("VRDLGU70B02F205X"), ElencoTerreni));
    const std::unique_ptr<TElencoImmobili> f = GetElencoImmobili(QStringLiteral("VRDLGU70B02F205X"), ElencoFabbricati);
    ASSERT_TRUE(f);
    // The accented letter has to survive being stored and read back on both engines.
    EXPECT_EQ(V(f->ListaImmobili, "titolarita"), QStringLiteral("Proprietà per 1/2"));

    // A document of another shape gives nothing, silently; no stored list neither.
    Memorizza(CodFisc, QStringLiteral("<radice><altro/></radice>"));
    int t = -1;
    int b = -1;
    EXPECT_FALSE(GetElencoImmobili(CodFisc, ElencoFabbricati));
    EXPECT_FALSE(GetCountElencoImmobili(CodFisc, t, b));
    // Both counters must have been set to 0: left at their starting values they would add up to
    // -2.
    EXPECT_EQ(t + b, 0);
    // Nothing was stored for this code, which gives the same null result as a document of the
    // wrong shape.
    EXPECT_FALSE(GetElencoImmobili(QStringLiteral("BNCLRA90C03L219Y"), ElencoFabbricati));
    EXPECT_TRUE(TestiDialoghi().isEmpty()) << TestiDialoghi().join(u'|').toStdString();
}

// Only the list tests need a database and run on each engine; the client tests above are plain
// TEST_F and run once.
ZOV_SU_ENTRAMBI_I_MOTORI(ElencoImmobiliDB);

} // namespace
