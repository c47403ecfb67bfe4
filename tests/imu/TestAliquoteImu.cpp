// The update of the IMU rates from the rates service, on both engines, against a local SOAP
// server: the requests sent, the replies and archives taken or refused, the extract loaded, the
// municipalities compared and merged kind by kind, and the reports written.

#include "imu/LibAliquoteImu.h"

#include "database/lock/LibLockForm.h"
#include "database/lock/LibLockUtils.h"
#include "database/sessione/LibDB.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibGlobals.h"
#include "framework/LibUtilsFile.h"
#include "imu/ServiziImu.h"
#include "program/Y317Prg.h"
#include "tests/support/AnagraficaTest.h"
#include "tests/support/LockPeerClient.h"
#include "tests/support/PdfTest.h"
#include "tests/support/ServerHttpTest.h"
#include "tests/support/ServerHttpsTest.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <zip.h>

namespace {

using TRotta = TServerHttpTest::TRotta;
using TRichiesta = TServerHttpTest::TRichiesta;

const QString Namespace = QStringLiteral("http://servizio.test/");

QString Estratto(const char* Nome) {
    return QString::fromUtf8(LeggiFileTest(PercorsoDatiTest(QStringLiteral("imu/") + QString::fromLatin1(Nome))));
}

// A ZIP archive of the entries (name, bytes) as bytes.
QByteArray Zip(const QList<std::pair<QString, QByteArray>>& Voci) {
    TCartellaTest cartella;
    const QByteArray nome = cartella.Percorso(QStringLiteral("a.zip")).toLocal8Bit();
    int errore = 0;
    zip_t* z = zip_open(nome.constData(), ZIP_CREATE | ZIP_TRUNCATE, &errore);
    if (!z)
        return {};
    for (const auto& [voce, dati] : Voci) {
        zip_source_t* s = zip_source_buffer(z, dati.constData(), zip_uint64_t(dati.size()), 0);
        zip_file_add(z, voce.toUtf8().constData(), s, ZIP_FL_OVERWRITE);
    }
    zip_close(z);
    return LeggiFileTest(QString::fromLocal8Bit(nome));
}

// The SOAP answer of an operation whose result is Testo.
QByteArray RispostaSoap(const QString& Operazione, const QString& Testo) {
    QString t = Testo.toHtmlEscaped();
    return ("<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\">"
            "<soap:Body><" + Operazione + "Response xmlns=\"" + Namespace + "\"><" + Operazione + "Result>" + t + "</" +
            Operazione + "Result></" + Operazione + "Response></soap:Body></soap:Envelope>")
        .toUtf8();
}

QString Operazione(const TRichiesta& R) {
    return R.Corpo.contains("EstrattoCompletoAliquoteImu") ? QStringLiteral("EstrattoCompletoAliquoteImu")
                                                            : QStringLiteral("EstrattoXmlAliquoteImu");
}

// The text of a parameter in a request's envelope.
QString Parametro(const TRichiesta& R, const QString& Nome) {
    const QRegularExpression re(u'<' + Nome + QStringLiteral(">([^<]*)</") + Nome + u'>');
    const auto m = re.match(QString::fromUtf8(R.Corpo));
    return m.hasMatch() ? m.captured(1) : QStringLiteral("<assente>");
}

} // namespace

class TestAliquoteImu : public TAnagraficaTest {
protected:
    void Prepara() override {
        ASSERT_NO_FATAL_FAILURE(TAnagraficaTest::Prepara());
        ASSERT_TRUE(InstallaTabelleImmobili()) << MessaggiMostrati();
        ASSERT_NO_FATAL_FAILURE(CaricaTabella(QStringLiteral("tbgen_cfdati15"),
                                              "key1:A:4;comune:A:50;prov:A:2;cap:A:5\n"
                                              "E363;ISOLE TREMITI;FG;71040\n"
                                              "G315;PANTELLERIA;TP;91017\n"
                                              "H501;ROMA;RM;00100\n"
                                              "F205;MILANO;MI;20121\n"));
        PrgConf.Dirs.Configs.Configs = Cartella.Percorso(QStringLiteral("Configs/"));
        QDir().mkpath(PrgConf.Dirs.Configs.Configs);
        PrgConf.Dirs.DocumentiImmobili = Cartella.Percorso(QStringLiteral("documenti/"));
        Imposta("Indirizzo", Server.Url(QStringLiteral("/WS.asmx")));
        Imposta("Namespace", Namespace);
        Imposta("Utente", QStringLiteral("studio.prova"));
        Imposta("Password", QStringLiteral("segreta-123"));
        Imposta("TempoMassimo", QStringLiteral("5"));
        Server.AggiungiRisponditore(QStringLiteral("/WS.asmx"), [this](const TRichiesta& R) { return Risposta(R); });
        InserisciScheda(QStringLiteral("RSSMRA45C12F205C"), {{"cogn_rag_s", "ROSSI"}, {"nome", "MARIO"}});
        RisponditoreTest().Azzera();
    }

    static void Imposta(const char* Nome, const QString& Valore) {
        ASSERT_TRUE(WriteRegString(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Quorvane\\ServiziOnline\\AliquoteImu"),
                                   QString::fromLatin1(Nome), Valore, true));
    }

    // The service: one municipality from Uno, the complete extract from Completo as the archive's
    // complete file; a test may put its own answer in Sostituta.
    TRotta Risposta(const TRichiesta& R) {
        std::lock_guard g(Mutex);
        if (Sostituta)
            return Sostituta(R);
        const QString op = Operazione(R);
        if (op == QLatin1String("EstrattoXmlAliquoteImu"))
            return {RispostaSoap(op, Uno)};
        const QByteArray zip = Zip({{QStringLiteral("EstrattoImuCompleto.2025.xml"), Completo.toUtf8()}});
        return {RispostaSoap(op, QString::fromLatin1(zip.toBase64()))};
    }

    void ImpostaEstratti(const QString& UnoNuovo, const QString& CompletoNuovo) {
        std::lock_guard g(Mutex);
        Uno = UnoNuovo;
        Completo = CompletoNuovo;
    }

    QString Aliquote() const { return QString::fromLatin1(NomeTabellaAliquoteImu); }
    QStringList Righe(const QString& Comune, const char* Tipo, const QString& Colonne) const {
        return RigheQuery(QStringLiteral("select ") + Colonne + QStringLiteral(" from ") + Aliquote() +
                          QStringLiteral(" where key1 = ") + Letterale(Comune) + QStringLiteral(" and tiporec = ") +
                          Letterale(QString::fromLatin1(Tipo)) + QStringLiteral(" order by key2"));
    }
    static QStringList Testi() {
        QStringList t;
        for (const auto& d : RisponditoreTest().Dialoghi())
            t << d.Testo;
        return t;
    }
    // The change report's text (its lines as the run kept them).
    static QString Testo(const TEstrattoAliquoteImu& E) { return E.Report().join(u'\n'); }

    TServerHttpTest Server;
    TAperture Aperte;
    std::mutex Mutex;
    QString Uno = Estratto("estratto-E363.xml");
    QString Completo = Estratto("estratto-completo.xml");
    std::function<TRotta(const TRichiesta&)> Sostituta;
    const QString E363 = QStringLiteral("E363 - ISOLE TREMITI - FG");
};

// One code asks for that municipality, with the account and the year; the reply is saved as
// UTF-8 with CR LF line ends. Several codes or none ask for the complete extract in XML; an
// archive holding only the partial extract is taken as well. SOAP 1.1 travels as text/xml with a
// SOAPAction header, 1.2 with the action in the content type.
TEST_P(TestAliquoteImu, RequestsFollowTheCodesAndTheSoapVersion) {
    const TImpostazioniAliquoteImu imp = LeggiImpostazioniAliquoteImu();
    const QString file = Cartella.Percorso(QStringLiteral("uno.xml"));
    ASSERT_TRUE(ScaricaFileXML(file, imp, QStringLiteral("2025"), {}, QStringLiteral("E363"), nullptr)) << MessaggiMostrati();
    auto r = Server.RichiesteRicevute();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].Intestazione("content-type"),
              QByteArray("application/soap+xml; charset=utf-8; action=\"http://servizio.test/EstrattoXmlAliquoteImu\""));
    EXPECT_TRUE(r[0].Corpo.contains("<EstrattoXmlAliquoteImu xmlns=\"http://servizio.test/\">")) << r[0].Corpo.toStdString();
    EXPECT_EQ(Parametro(r[0], "Username"), QStringLiteral("studio.prova"));
    EXPECT_EQ(Parametro(r[0], "Password"), QStringLiteral("segreta-123"));
    // The user's own password, as the settings window keeps it, comes before the machine's.
    ASSERT_TRUE(WriteRegString(HKEY_CURRENT_USER, QStringLiteral("Software\\Quorvane\\ServiziOnline\\AliquoteImu"),
                               QStringLiteral("Password"), QStringLiteral("dell'utente"), true));
    EXPECT_EQ(LeggiImpostazioniAliquoteImu().Password, QStringLiteral("dell'utente"));
    EXPECT_EQ(Parametro(r[0], "Anno"), QStringLiteral("2025"));
    EXPECT_EQ(Parametro(r[0], "Comuni"), QStringLiteral("E363"));
    EXPECT_TRUE(r[0].Corpo.contains("<Province></Province>") || r[0].Corpo.contains("<Province/>"));
    const QByteArray salvato = LeggiFileTest(file);
    EXPECT_EQ(salvato, Uno.toUtf8().replace("\n", "\r\n"));

    ImpostaEstratti(Uno, Completo);
    Sostituta = [](const TRichiesta& R) {
        return TRotta{RispostaSoap(Operazione(R), QString::fromLatin1(Zip({{QStringLiteral("EstrattoImuParziale.2025.xml"),
                                                                             QByteArray("<estratto/>")}})
                                                                          .toBase64()))};
    };
    const QString tutti = Cartella.Percorso(QStringLiteral("tutti.xml"));
    for (const char* codici : {"E363,G315", ""}) {
        QFile::remove(tutti);
        ASSERT_TRUE(ScaricaFileXML(tutti, imp, QStringLiteral("2025"), {}, QString::fromLatin1(codici), nullptr))
            << MessaggiMostrati();
        EXPECT_EQ(LeggiFileTest(tutti), QByteArray("<estratto/>"));
        r = Server.RichiesteRicevute();
        EXPECT_TRUE(r.back().Corpo.contains("<EstrattoCompletoAliquoteImu")) << codici;
        EXPECT_EQ(Parametro(r.back(), "Formato"), QStringLiteral("XML"));
        EXPECT_EQ(Parametro(r.back(), "Comuni"), QStringLiteral("<assente>"));
    }

    Imposta("VersioneSoap", QStringLiteral("1.1"));
    Sostituta = nullptr;
    QFile::remove(file);
    ASSERT_TRUE(ScaricaFileXML(file, LeggiImpostazioniAliquoteImu(), QStringLiteral("2025"), {}, QStringLiteral("E363"), nullptr));
    r = Server.RichiesteRicevute();
    EXPECT_EQ(r.back().Intestazione("content-type"), QByteArray("text/xml; charset=utf-8"));
    EXPECT_EQ(r.back().Intestazione("soapaction"), QByteArray("\"http://servizio.test/EstrattoXmlAliquoteImu\""));
    EXPECT_TRUE(Testi().isEmpty()) << MessaggiMostrati();
}

// The service's error texts are shown as they came, the missing complete extract with the fixed
// advice; an archive that is not Base64, holds no extract or declares a huge entry, a fault, a
// result that is malformed or cut short, a stall past the time allowed or a cut connection each
// end in a message that names the cause, without a file. Nothing is contacted without settings.
TEST_P(TestAliquoteImu, ABadReplyWritesNoFileAndSaysWhy) {
    const QString file = Cartella.Percorso(QStringLiteral("estratto.xml"));
    QByteArray enorme = Zip({{QStringLiteral("EstrattoImuCompleto.2025.xml"), QByteArray("<estratto/>")}});
    // The entry declares 1 GB in the central directory.
    const qsizetype centrale = enorme.indexOf("PK\x01\x02");
    ASSERT_GT(centrale, 0);
    const char unGiga[] = {0, 0, 0, 0x40};
    enorme.replace(centrale + 24, 4, QByteArray(unGiga, 4));
    const struct {
        const char* Comuni;
        TRotta Rotta;
        QString Atteso;
    } casi[] = {
        {"E363", {RispostaSoap("EstrattoXmlAliquoteImu", "Errore: comune sconosciuto\nriprovare")},
         "Errore: comune sconosciuto"},
        {"", {RispostaSoap("EstrattoCompletoAliquoteImu", "ERRORE: FILE NON DISPONIBILE")},
         "Funzione non ancora disponibile.\r\n\r\nUtilizzare il comando \"Aggiorna selezionato\""},
        {"", {RispostaSoap("EstrattoCompletoAliquoteImu", "non è base64 !")}, "Archivio del servizio non valido"},
        {"", {RispostaSoap("EstrattoCompletoAliquoteImu", QString::fromLatin1(Zip({{"../evil.xml", "<x/>"}}).toBase64()))},
         "Archivio del servizio non valido"},
        {"", {RispostaSoap("EstrattoCompletoAliquoteImu", QString::fromLatin1(enorme.toBase64()))}, "Archivio del servizio non valido"},
        {"", {RispostaSoap("EstrattoCompletoAliquoteImu", QString())}, "Archivio del servizio non valido"},
        {"E363",
         {"<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body><soap:Fault><soap:Reason>"
          "<soap:Text>Utente non abilitato</soap:Text></soap:Reason></soap:Fault></soap:Body></soap:Envelope>",
          TServerHttpTest::mdNormale, 500},
         "Utente non abilitato"},
        // A result the reader cannot take whole: a tag closed by another, a text cut short.
        {"E363",
         {"<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body><EstrattoXmlAliquoteImuResponse>"
          "<EstrattoXmlAliquoteImuResult>E363;<a>0,86</b></EstrattoXmlAliquoteImuResult></EstrattoXmlAliquoteImuResponse>"
          "</soap:Body></soap:Envelope>"},
         "Risposta del servizio non leggibile (EstrattoXmlAliquoteImu)"},
        {"E363",
         {"<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body><EstrattoXmlAliquoteImuResponse>"
          "<EstrattoXmlAliquoteImuResult>E363;A;0,86"},
         "Risposta del servizio non leggibile (EstrattoXmlAliquoteImu)"},
        {"E363", {RispostaSoap("EstrattoXmlAliquoteImu", Uno), TServerHttpTest::mdBlocca}, "entro 1 secondi"},
        {"E363", {RispostaSoap("EstrattoXmlAliquoteImu", Uno), TServerHttpTest::mdTronca}, "ScaricaFileXML"},
    };
    Imposta("TempoMassimo", QStringLiteral("1"));
    for (const auto& c : casi) {
        RisponditoreTest().Azzera();
        QFile::remove(file);
        const TRotta rotta = c.Rotta;
        Sostituta = [rotta](const TRichiesta&) { return rotta; };
        QStringList scritte;
        EXPECT_FALSE(ScaricaFileXML(file, LeggiImpostazioniAliquoteImu(), QStringLiteral("2025"), {},
                                    QString::fromLatin1(c.Comuni), nullptr))
            << c.Atteso.toStdString();
        EXPECT_FALSE(QFile::exists(file)) << c.Atteso.toStdString();
        EXPECT_TRUE(DialogoMostrato(c.Atteso)) << c.Atteso.toStdString() << "\n" << MessaggiMostrati();
        EXPECT_FALSE(DialogoMostrato(QStringLiteral("segreta-123"))) << MessaggiMostrati();
        // Nothing beside the run's folder, which goes with the run.
        EXPECT_EQ(QDir(PrgConf.Dirs.Temp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList())
            << c.Atteso.toStdString();
    }

    RisponditoreTest().Azzera();
    const int prima = int(Server.RichiesteRicevute().size());
    // What is missing, and where it is set.
    const QString Dove = QStringLiteral("\r\nSi impostano nella finestra \"Impostazioni\", pagina \"Servizi online\", "
                                        "riquadro \"Servizio aliquote IMU\" (la password è di ciascun utente).");
    Imposta("Indirizzo", QString());
    EXPECT_FALSE(ScaricaFileXML(file, LeggiImpostazioniAliquoteImu(), QStringLiteral("2025"), {}, QStringLiteral("E363"), nullptr));
    EXPECT_EQ(Testi(), QStringList{QStringLiteral("Le aliquote IMU non possono essere scaricate: manca l'indirizzo del "
                                                  "servizio delle aliquote.") + Dove});
    RisponditoreTest().Azzera();
    Imposta("Utente", QString());
    Imposta("Password", QString());
    EXPECT_FALSE(ScaricaFileXML(file, LeggiImpostazioniAliquoteImu(), QStringLiteral("2025"), {}, QStringLiteral("E363"), nullptr));
    EXPECT_EQ(Testi(), QStringList{QStringLiteral("Le aliquote IMU non possono essere scaricate: mancano l'indirizzo, "
                                                  "l'utente e la password del servizio delle aliquote.") + Dove});
    Imposta("Utente", QStringLiteral("studio.prova"));
    Imposta("Password", QStringLiteral("segreta-123"));
    // An address that is neither https nor the loopback is refused before anything is sent.
    Imposta("Indirizzo", QStringLiteral("http://192.0.2.1/WS.asmx"));
    EXPECT_FALSE(ScaricaFileXML(file, LeggiImpostazioniAliquoteImu(), QStringLiteral("2025"), {}, QStringLiteral("E363"), nullptr));
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("solo https"))) << MessaggiMostrati();
    EXPECT_EQ(int(Server.RichiesteRicevute().size()), prima);
}

// The load takes only the requested municipalities, by exact code, converts flags and dates, and
// numbers the municipality rows by their place among all the extract's elements.
TEST_P(TestAliquoteImu, TheLoadTakesTheRequestedMunicipalitiesOnly) {
    const QString file = Cartella.Percorso(QStringLiteral("completo.xml"));
    ScriviFileTest(file, Completo.toUtf8());
    TTabellaVirtualeAperta t(CreaTabellaVirtualeDaTabella(Aliquote(), true));
    TQueryAperta cf(EseguiQuery(QStringLiteral("select key1,comune,prov from tbgen_cfdati15 order by key1 asc")));
    ASSERT_TRUE(t && cf);
    ASSERT_TRUE(CaricaFileXML(file, t, cf, {QStringLiteral("E36"), QStringLiteral("H501"), QStringLiteral("A001")}, nullptr))
        << MessaggiMostrati();
    QStringList comuni;
    for (t->First(); !t->Eof(); t->Next())
        if (t->FieldByName("tiporec")->AsString() == QLatin1String("C"))
            comuni << t->FieldByName("key1")->AsString() + u'|' + t->FieldByName("key2")->AsString() + u'|' +
                          t->FieldByName("comune")->AsString() + u'|' + t->FieldByName("provincia")->AsString();
    EXPECT_EQ(comuni, QStringList({"H501|3|ROMA|RM", "A001|5||"}));

    t->SetFilter(QStringLiteral("key1 = 'A001'"));
    t->SetFiltered(true);
    EXPECT_EQ(t->RecordCount(), 1 + 10 + 3 + 5);

    TTabellaVirtualeAperta e(CreaTabellaVirtualeDaTabella(Aliquote(), true));
    ScriviFileTest(file, Uno.toUtf8());
    ASSERT_TRUE(CaricaFileXML(file, e, cf, {QStringLiteral("E363")}, nullptr));
    ASSERT_TRUE(e->Locate(QStringLiteral("tiporec"), QStringLiteral("C")));
    EXPECT_EQ(e->FieldByName("c_delibera")->AsString(), QStringLiteral("X"));
    EXPECT_EQ(e->FieldByName("dataagg")->AsString(), QStringLiteral("31/12/2024"));
    EXPECT_EQ(e->FieldByName("c_tipo")->AsString(), QStringLiteral("MN"));
    QStringList scadenze;
    for (int codice = 1; codice <= 4; ++codice) {
        ASSERT_TRUE(e->Locate({QStringLiteral("tiporec"), QStringLiteral("a_codaliq")}, {QStringLiteral("A"), QString::number(codice)}));
        scadenze << e->FieldByName("dataelimin")->AsString() + u'|' + e->FieldByName("a_abit_princ")->AsString();
    }
    EXPECT_EQ(scadenze, QStringList({"|", "|X", "|", "|"}));

    // Not an extract: one error naming the file, the line where the reading stopped and the cause
    // in Italian (the reader's own words under the details); nothing loaded.
    const struct {
        QByteArray Dati;
        QStringList Righe;
    } rotti[] = {
        {"non xml", {"Riga del file: 1", "Il testo non è XML ben formato"}},
        {"<estratto>\n<comune codicecatasto=\"E363\">\n<<", {"Riga del file: 3", "Il testo non è XML ben formato"}},
        {QByteArray(QByteArray("<a>\n") + QByteArray(10000, 'x')),
         {"Riga del file: 2", "Il file finisce prima della chiusura dei suoi elementi: è incompleto"}},
    };
    for (const auto& r : rotti) {
        SCOPED_TRACE(r.Dati.left(40).toStdString());
        TTabellaVirtualeAperta v(CreaTabellaVirtualeDaTabella(Aliquote(), true));
        ScriviFileTest(file, r.Dati);
        RisponditoreTest().Azzera();
        EXPECT_FALSE(CaricaFileXML(file, v, cf, {QStringLiteral("E363")}, nullptr));
        EXPECT_EQ(v->RecordCount(), 0);
        ASSERT_EQ(RisponditoreTest().Dialoghi().size(), 1u) << MessaggiMostrati();
        EXPECT_EQ(RisponditoreTest().Dialoghi().front().Testo,
                  (QStringList{QStringLiteral("Estratto aliquote IMU non leggibile: ") + file} + r.Righe)
                      .join(QStringLiteral("\r\n")));
        EXPECT_FALSE(RisponditoreTest().Dialoghi().front().Dettagli.isEmpty());
    }
    // An empty file, and a folder of its name.
    ScriviFileTest(file, QByteArray());
    RisponditoreTest().Azzera();
    EXPECT_FALSE(CaricaFileXML(file, e, cf, {QStringLiteral("E363")}, nullptr));
    EXPECT_EQ(TestiDialoghi(), QStringList{QStringLiteral("Estratto aliquote IMU non leggibile: ") + file +
                                           QStringLiteral("\r\nRiga del file: 1\r\nIl file finisce prima della "
                                                          "chiusura dei suoi elementi: è incompleto")});
    const QString cartella = Cartella.Percorso(QStringLiteral("cartella.xml"));
    ASSERT_TRUE(QDir().mkpath(cartella));
    RisponditoreTest().Azzera();
    EXPECT_FALSE(CaricaFileXML(cartella, e, cf, {QStringLiteral("E363")}, nullptr));
    EXPECT_EQ(TestiDialoghi(), QStringList{QStringLiteral("Estratto aliquote IMU non leggibile: ") + cartella +
                                           QStringLiteral("\r\nIl file non può essere aperto: è una cartella")});
    // A 10 MB attribute of a municipality not asked for and 10,000 levels below one asked for are
    // read through, never held.
    {
        QByteArray grande = "<estratto><comune codicecatasto=\"G315\" nota=\"" + QByteArray(10 * 1024 * 1024, 'x') +
                            "\"/><comune codicecatasto=\"E363\"><dati>";
        for (int i = 0; i < 10000; ++i)
            grande += "<l>";
        for (int i = 0; i < 10000; ++i)
            grande += "</l>";
        grande += "</dati></comune></estratto>";
        ScriviFileTest(file, grande);
        TTabellaVirtualeAperta v(CreaTabellaVirtualeDaTabella(Aliquote(), true));
        ASSERT_TRUE(CaricaFileXML(file, v, cf, {QStringLiteral("E363")}, nullptr)) << MessaggiMostrati();
        ASSERT_EQ(v->RecordCount(), 1);
        EXPECT_EQ(v->FieldByName("key2")->AsString(), QStringLiteral("2"));
    }
    RisponditoreTest().Azzera();
    EXPECT_FALSE(CaricaFileXML(Cartella.Percorso(QStringLiteral("manca.xml")), e, cf, {QStringLiteral("E363")}, nullptr));
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("File non trovato: "))) << MessaggiMostrati();
}

TEST_P(TestAliquoteImu, CodesAndDatesAreReadStrictly) {
    QStringList validi, scartati;
    SeparaCodiciComuni(QStringLiteral("E363,,G315,"), validi, scartati);
    EXPECT_EQ(validi, QStringList({"E363", "G315"}));
    EXPECT_TRUE(scartati.isEmpty());
    SeparaCodiciComuni(QStringLiteral("E363'--,e363, H501 ,E3631"), validi, scartati);
    EXPECT_EQ(validi, QStringList({"H501"}));
    EXPECT_EQ(scartati, QStringList({"E363'--", "e363", "E3631"}));

    const struct {
        const char* Testo;
        const char* Atteso;
    } date[] = {{"31/12/2024 10:00:00", "31/12/2024"}, {"01/01/1999", ""}, {"31/12/2051", ""}, {"abc", ""},
                {"01/01/2000", "01/01/2000"}, {"31/12/2050", "31/12/2050"}, {"", ""}};
    for (const auto& d : date) {
        QString r = QStringLiteral("x");
        NormalizzaDataEstratto(QString::fromLatin1(d.Testo), r);
        EXPECT_EQ(r, QString::fromLatin1(d.Atteso)) << d.Testo;
    }
    EXPECT_EQ(DescrizioneStatoDocumento(3), QStringLiteral("Non valida"));
    EXPECT_EQ(DescrizioneStatoDocumento(2), QStringLiteral("2"));
}

// A run with nothing to ask for contacts nobody; a first download adds the municipality with all
// its rows (the service's code 11 left out) and reports it; the same download again changes
// nothing and writes no PDF.
TEST_P(TestAliquoteImu, AFirstDownloadAddsAndASecondFindsNothing) {
    EXPECT_TRUE(AggiornaAliquoteImu({}));
    EXPECT_EQ(Testi(), QStringList{QStringLiteral("Nessun comune specificato")});
    EXPECT_TRUE(Server.RichiesteRicevute().empty());

    RisponditoreTest().Azzera();
    {
        TEstrattoAliquoteImu e(QStringLiteral("E363"), Aliquote());
        ASSERT_TRUE(e.ElaboraEstratto()) << MessaggiMostrati();
        EXPECT_TRUE(Testo(e).contains(QStringLiteral("\n\nComune aggiunto: ") + E363)) << Testo(e).toStdString();
        EXPECT_FALSE(Testo(e).contains(QStringLiteral("Nuova aliquota"))) << Testo(e).toStdString();
        EXPECT_TRUE(e.Report().first().startsWith(QStringLiteral("Estratto Aliquote IMU 2025 del: ")));
        EXPECT_TRUE(QFileInfo(e.FilePdfReport()).fileName().contains(QRegularExpression(QStringLiteral("^EstrattoAliquoteImu_\\d{14}\\.pdf$"))))
            << e.FilePdfReport().toStdString();
        const QString pdf = TestoPdf(e.FilePdfReport());
        EXPECT_TRUE(pdf.isEmpty() || (pdf.contains(QStringLiteral("Estratto Aliquote IMU 2025 del: ")) &&
                                      pdf.contains(QStringLiteral("Comune aggiunto: ") + E363)))
            << pdf.toStdString();
        EXPECT_TRUE(QFile::exists(e.FilePdfReport()));
        EXPECT_TRUE(e.FilePdfImporti().isEmpty());
    }
    EXPECT_EQ(Righe(QStringLiteral("E363"), "A", QStringLiteral("a_codaliq")).size(), 10) << MessaggiMostrati();
    EXPECT_FALSE(Righe(QStringLiteral("E363"), "A", QStringLiteral("a_codaliq")).contains(QStringLiteral("11")));
    EXPECT_EQ(Righe(QStringLiteral("E363"), "D", QStringLiteral("d_coddetraz")).size(), 3);
    EXPECT_EQ(Righe(QStringLiteral("E363"), "P", QStringLiteral("p_ident")).size(), 5);
    EXPECT_EQ(Righe(QStringLiteral("E363"), "C", QStringLiteral("comune, provincia, c_delibera")),
              QStringList{QStringLiteral("ISOLE TREMITI|FG|X")});

    RisponditoreTest().Azzera();
    TEstrattoAliquoteImu e(QStringLiteral("E363"), Aliquote());
    ASSERT_TRUE(e.ElaboraEstratto()) << MessaggiMostrati();
    EXPECT_TRUE(e.Report().isEmpty()) << Testo(e).toStdString();
    EXPECT_TRUE(e.FilePdfReport().isEmpty());
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Aggiornamento tabella aliquote IMU completato\r\nNon sono state trovate variazioni")))
        << MessaggiMostrati();
}

// The merge, kind by kind: the municipality's own flags survive its replacement; a change only in
// its state shows nothing; one changed rate rewrites all ten standard rates and lists the parcels
// that use it (a "_2" return's parcel under its key, with the name); the user's rate 11 stays; a
// document whose state changes is new and replaces the old ones; a blocked municipality is left
// alone.
TEST_P(TestAliquoteImu, ChangesAreReportedAndMerged) {
    const QString reale = QStringLiteral("RSSMRA45C12F205C");
    {
        QString primo = Uno;
        primo.replace(QStringLiteral("hadeliberato=\"s\""), QStringLiteral("hadeliberato=\"\""));
        ImpostaEstratti(primo, Completo);
        TEstrattoAliquoteImu e(QStringLiteral("E363"), Aliquote());
        ASSERT_TRUE(e.ElaboraEstratto()) << MessaggiMostrati();
    }
    ASSERT_TRUE(EseguiSQL(QStringLiteral("update ") + Aliquote() +
                          QStringLiteral(" set c_detrmax = \"X\", c_checkmin = \"X\" where tiporec = \"C\"")));
    Inserisci(Aliquote(), {{"key1", "E363"}, {"key2", "99"}, {"tiporec", "A"}, {"a_codaliq", "11"}, {"a_subaliq", "001"},
                           {"a_aliquota", "0,99"}, {"a_descraliq", "Dell'utente"}});
    const QString terreni = GetNomeTabellaDaIdRes(IdResTerreni, 0, QString::fromLatin1(NomeFileResImmobili));
    Inserisci(terreni, {{"key1", reale + QStringLiteral("_2")}, {"key2", "1"}, {"codicecomu", "E363"}, {"codaliq", "3"}, {"subaliq", "001"}});
    Inserisci(terreni, {{"key1", reale}, {"key2", "3"}, {"codicecomu", "E363"}, {"codaliq", "3"}, {"subaliq", "001"}});
    Inserisci(terreni, {{"key1", reale}, {"key2", "7"}, {"codicecomu", "E363"}, {"codaliq", "4"}, {"subaliq", "001"}});
    ASSERT_TRUE(EseguiSQL(QStringLiteral("insert into ici_2025_bollettino_28 (key1, key2, codicecomu) values (\"") + reale +
                          QStringLiteral("\", 1, \"E363\")")));

    // A change only in the municipality's state: nothing shown, nothing replaced.
    QString nuovo = Uno;
    nuovo.replace(QStringLiteral("hadeliberato=\"s\""), QStringLiteral("hadeliberato=\"\""));
    nuovo.replace(QStringLiteral("stato=\"0\" perrata"), QStringLiteral("stato=\"1\" perrata"));
    ImpostaEstratti(nuovo, Completo);
    {
        TEstrattoAliquoteImu e(QStringLiteral("E363"), Aliquote());
        ASSERT_TRUE(e.ElaboraEstratto()) << MessaggiMostrati();
        EXPECT_TRUE(e.Report().isEmpty()) << Testo(e).toStdString();
        EXPECT_EQ(Righe(QStringLiteral("E363"), "C", QStringLiteral("c_stato")), QStringList{QStringLiteral("0")});
    }

    nuovo.replace(QStringLiteral("hadeliberato=\"\""), QStringLiteral("hadeliberato=\"s\""));
    nuovo.replace(QStringLiteral("codice=\"3\" sub=\"001\" valore=\"0,70\""), QStringLiteral("codice=\"3\" sub=\"001\" valore=\"0,76\""));
    nuovo.replace(QStringLiteral("descrizione=\"Aliquota 5\""), QStringLiteral("descrizione=\"Aliquota cinque\""));
    nuovo.replace(QStringLiteral("id=\"E363-1\" stato=\"0\""), QStringLiteral("id=\"E363-1\" stato=\"3\""));
    ImpostaEstratti(nuovo, Completo);
    RisponditoreTest().Azzera();
    TEstrattoAliquoteImu e(QStringLiteral("E363"), Aliquote());
    ASSERT_TRUE(e.ElaboraEstratto()) << MessaggiMostrati();
    const QString r = Testo(e);
    EXPECT_TRUE(r.contains(QStringLiteral("Comune variato: ") + E363 +
                           QStringLiteral("\nIl comune ha deliberato : precedente = No; attuale = Si")))
        << r.toStdString();
    // The rate's change lists the parcels on that rate only, a "_2" return's under its own key.
    EXPECT_TRUE(r.contains(QStringLiteral("Aliquota variata: ") + E363 +
                           QStringLiteral("\nCodice: 3 - Sub codice: 001\nAliquota: precedente = 0,7; attuale = 0,76\n\n"
                                          "Elenco terreni:\n\nElemento: 3     - RSSMRA45C12F205C - ROSSI - MARIO\n"
                                          "Elemento: 1     - RSSMRA45C12F205C_2 - ROSSI - MARIO\n\nNuovo documento: ")))
        << r.toStdString();
    EXPECT_TRUE(r.contains(QStringLiteral("Nuovo documento: ") + E363 +
                           QStringLiteral("\nDelibera numero: 1; Data doc.=01/01/2025; Data pubb.=11/01/2025")))
        << r.toStdString();
    EXPECT_FALSE(r.contains(QStringLiteral("Stato"))) << r.toStdString();

    EXPECT_EQ(Righe(QStringLiteral("E363"), "C", QStringLiteral("c_delibera, c_detrmax, c_checkmin, c_stato")),
              QStringList{QStringLiteral("X|X|X|1")});
    const QStringList aliquote = Righe(QStringLiteral("E363"), "A", QStringLiteral("a_codaliq, a_descraliq"));
    EXPECT_EQ(aliquote.size(), 11);
    EXPECT_TRUE(aliquote.contains(QStringLiteral("5|Aliquota cinque")));
    EXPECT_TRUE(aliquote.contains(QStringLiteral("11|Dell'utente")));
    EXPECT_EQ(Righe(QStringLiteral("E363"), "P", QStringLiteral("p_ident, p_stato")).first(), QStringLiteral("E363-1|3"));
    EXPECT_EQ(Righe(QStringLiteral("E363"), "P", QStringLiteral("p_ident")).size(), 5);

    EXPECT_TRUE(QFile::exists(e.FilePdfImporti())) << e.FilePdfImporti().toStdString();
    EXPECT_EQ(e.ReportImporti().mid(2, 3),
              QStringList({QStringLiteral("Comune: E363 - ISOLE TREMITI - FG"), QString(),
                           QStringLiteral("RSSMRA45C12F205C - ROSSI - MARIO")}));
    // The first download's report may share the second's name when both come in the same second.
    EXPECT_EQ(Aperte.Percorsi.mid(Aperte.Percorsi.size() - 2), QStringList({e.FilePdfReport(), e.FilePdfImporti()}));

    // Blocked: nothing compared, nothing changed.
    ASSERT_TRUE(EseguiSQL(QStringLiteral("update ") + Aliquote() + QStringLiteral(" set c_bloccato = \"x\" where tiporec = \"C\"")));
    nuovo.replace(QStringLiteral("valore=\"0,76\""), QStringLiteral("valore=\"0,86\""));
    nuovo.replace(QStringLiteral("importominimo=\"12\""), QStringLiteral("importominimo=\"15\""));
    ImpostaEstratti(nuovo, Completo);
    const QStringList prima = RigheTabella(Aliquote(), QStringLiteral("tiporec, key2, a_codaliq"));
    TEstrattoAliquoteImu b(QStringLiteral("E363"), Aliquote());
    ASSERT_TRUE(b.ElaboraEstratto()) << MessaggiMostrati();
    EXPECT_TRUE(b.Report().isEmpty()) << Testo(b).toStdString();
    EXPECT_EQ(RigheTabella(Aliquote(), QStringLiteral("tiporec, key2, a_codaliq")), prima);
}

// The complete extract, for several municipalities: those the service does not have are listed;
// a municipality whose rows the table refuses keeps its old rows while the others are merged.
TEST_P(TestAliquoteImu, AFailedMunicipalityKeepsItsRowsAndTheOthersMerge) {
    QString completo = Completo;
    // Only Rome's fourth rate is refused.
    const qsizetype roma = completo.indexOf(QStringLiteral("codicecatasto=\"H501\""));
    const qsizetype quarta = completo.indexOf(QStringLiteral("descrizione=\"Aliquota 4\""), roma);
    completo.replace(quarta, 24, QStringLiteral("descrizione=\"FALLISCE\""));
    ImpostaEstratti(Uno, completo);
    Inserisci(Aliquote(), {{"key1", "H501"}, {"key2", "1"}, {"tiporec", "A"}, {"a_codaliq", "1"}, {"a_subaliq", "001"},
                           {"a_aliquota", "0,1"}});
    RifiutaInserimenti(Aliquote(), QStringLiteral("a_descraliq"));
    TEstrattoAliquoteImu e(QStringLiteral("H501,F205,B999"), Aliquote());
    ASSERT_TRUE(e.ElaboraEstratto()) << MessaggiMostrati();
    const QString r = Testo(e);
    EXPECT_TRUE(r.contains(QStringLiteral("Lista comuni non estratti\n\nB999 -  - \n\nTotale comuni: 3\nTotale comuni non estratti: 1\n") +
                           QString(40, u'*')))
        << r.toStdString();
    EXPECT_TRUE(r.contains(QStringLiteral("Comune non aggiornato: H501 - ROMA - RM"))) << r.toStdString();
    // Compared as they are read, the municipalities' changes still follow the list of those missing.
    EXPECT_LT(r.indexOf(QStringLiteral("Lista comuni non estratti")), r.indexOf(QStringLiteral("Comune non aggiornato")));
    EXPECT_EQ(Righe(QStringLiteral("H501"), "A", QStringLiteral("a_codaliq")), QStringList{QStringLiteral("1")});
    // Its other kinds, new as well, went back with the refused rate: one transaction per municipality.
    EXPECT_TRUE(Righe(QStringLiteral("H501"), "C", QStringLiteral("key1")).isEmpty());
    EXPECT_TRUE(Righe(QStringLiteral("H501"), "P", QStringLiteral("key1")).isEmpty());
    EXPECT_EQ(Righe(QStringLiteral("F205"), "C", QStringLiteral("comune")), QStringList{QStringLiteral("MILANO")});
    EXPECT_EQ(Righe(QStringLiteral("F205"), "A", QStringLiteral("a_codaliq")).size(), 10);
    EXPECT_EQ(Righe(QStringLiteral("F205"), "P", QStringLiteral("key1")).size(), 5);
}

// A municipality whose records did not change is neither rewritten nor reported, beside one whose
// rate changed and whose ten rates are all rewritten.
TEST_P(TestAliquoteImu, AnUnchangedMunicipalityIsLeftAsItIs) {
    {
        TEstrattoAliquoteImu e(QStringLiteral("H501,F205"), Aliquote());
        ASSERT_TRUE(e.ElaboraEstratto()) << MessaggiMostrati();
    }
    // A column the checks do not compare: a rewrite brings back the extract's text.
    ASSERT_TRUE(EseguiSQL(QStringLiteral("update ") + Aliquote() + QStringLiteral(" set a_descraliq = \"Mia\" where tiporec = \"A\"")));
    QString completo = Completo;
    const qsizetype milano = completo.indexOf(QStringLiteral("codicecatasto=\"F205\""));
    const qsizetype terza = completo.indexOf(QStringLiteral("codice=\"3\" sub=\"001\" valore=\"0,70\""), milano);
    ASSERT_GT(terza, milano);
    completo.replace(terza, 34, QStringLiteral("codice=\"3\" sub=\"001\" valore=\"0,75\""));
    ImpostaEstratti(Uno, completo);
    TEstrattoAliquoteImu e(QStringLiteral("H501,F205"), Aliquote());
    ASSERT_TRUE(e.ElaboraEstratto()) << MessaggiMostrati();
    const QString r = Testo(e);
    EXPECT_TRUE(r.contains(QStringLiteral("Aliquota variata: F205 - MILANO - MI\nCodice: 3 - Sub codice: 001\n"
                                          "Aliquota: precedente = 0,7; attuale = 0,75")))
        << r.toStdString();
    EXPECT_FALSE(r.contains(QStringLiteral("H501"))) << r.toStdString();
    EXPECT_EQ(Righe(QStringLiteral("H501"), "A", QStringLiteral("a_descraliq")), QStringList(10, QStringLiteral("Mia")));
    const QStringList milanoDopo = Righe(QStringLiteral("F205"), "A", QStringLiteral("a_descraliq"));
    EXPECT_EQ(milanoDopo.size(), 10);
    EXPECT_FALSE(milanoDopo.contains(QStringLiteral("Mia"))) << milanoDopo.join(u',').toStdString();
}

// The table's rows are read for a block of municipalities at a time: past the first block each
// municipality is still compared with its own rows, its dates as well, and only the changed one is
// reported and rewritten.
TEST_P(TestAliquoteImu, EveryBlockOfMunicipalitiesIsComparedWithItsOwnRows) {
    constexpr int Comuni = 205;
    const auto estratto = [](const QString& ValoreCambiato) {
        QString x = QStringLiteral("<estratto>");
        for (int i = 0; i < Comuni; ++i)
            x += QStringLiteral("<comune codicecatasto=\"Z%1\" importominimo=\"12\" hadeliberato=\"s\"><aliquote>"
                                "<aliquota codice=\"3\" sub=\"001\" valore=\"%2\" dataeliminazione=\"\"/></aliquote>"
                                "<documenti><documento tipo=\"D\" numero=\"1\" data=\"01/01/2025\" datapubblicazione=\"11/01/2025\" "
                                "id=\"Z%1-1\" stato=\"1\"/></documenti></comune>")
                     .arg(i, 3, 10, QChar(u'0'))
                     .arg(i == Comuni - 2 ? ValoreCambiato : QStringLiteral("0,70"));
        return (x + QStringLiteral("</estratto>")).toUtf8();
    };
    QStringList codici;
    for (int i = 0; i < Comuni; ++i)
        codici << QStringLiteral("Z%1").arg(i, 3, 10, QChar(u'0'));
    const QString file = Cartella.Percorso(QStringLiteral("blocchi.xml"));
    ScriviFileTest(file, estratto(QStringLiteral("0,70")));
    {
        TEstrattoAliquoteImu e(codici.join(u','), Aliquote());
        ASSERT_TRUE(e.ElaboraFileEstratto(file)) << MessaggiMostrati();
        EXPECT_EQ(Testo(e).count(QStringLiteral("Comune aggiunto: ")), Comuni);
    }
    ScriviFileTest(file, estratto(QStringLiteral("0,76")));
    TEstrattoAliquoteImu e(codici.join(u','), Aliquote());
    ASSERT_TRUE(e.ElaboraFileEstratto(file)) << MessaggiMostrati();
    const QString r = Testo(e);
    EXPECT_EQ(r.count(QStringLiteral("Aliquota variata: ")), 1) << r.toStdString();
    EXPECT_TRUE(r.contains(QStringLiteral("Aliquota variata: Z203 -  - \nCodice: 3 - Sub codice: 001\n"
                                          "Aliquota: precedente = 0,7; attuale = 0,76")))
        << r.toStdString();
    EXPECT_FALSE(r.contains(QStringLiteral("aggiunto"))) << r.toStdString();
    EXPECT_FALSE(r.contains(QStringLiteral("documento"))) << r.toStdString();
    EXPECT_EQ(Righe(QStringLiteral("Z203"), "A", QStringLiteral("a_aliquota")), QStringList{QStringLiteral("0,76")});
    EXPECT_EQ(Righe(QStringLiteral("Z204"), "A", QStringLiteral("a_aliquota")), QStringList{QStringLiteral("0,7")});
    EXPECT_EQ(RigheTabella(Aliquote(), QStringLiteral("key1")).size(), Comuni * 3);
}

// A rate is kept as the number the extract writes, whichever form it takes: a comma or a point,
// a sign, blanks around it, leading zeros, an exponent, more decimals than the column keeps.
TEST_P(TestAliquoteImu, RatesAreStoredAsTheExtractWritesThem) {
    const struct {
        const char* Scritto;
        const char* Tenuto;
    } Casi[] = {{"0,76", "0,76"}, {"1.5", "1,5"},  {"-2", "-2"},         {" 0,5 ", "0,5"},
                {"007", "7"},     {"1e1", "10"},   {"0,123456", "0,12346"}, {"-0,000004", "0"}};
    QString x = QStringLiteral("<estratto>");
    QStringList codici;
    for (int i = 0; i < int(std::size(Casi)); ++i) {
        codici << QStringLiteral("Z%1").arg(i, 3, 10, QChar(u'0'));
        x += QStringLiteral("<comune codicecatasto=\"%1\"><aliquote><aliquota codice=\"3\" sub=\"001\" valore=\"%2\"/>"
                            "</aliquote></comune>")
                 .arg(codici.last(), QString::fromLatin1(Casi[i].Scritto));
    }
    const QString file = Cartella.Percorso(QStringLiteral("valori.xml"));
    ScriviFileTest(file, (x + QStringLiteral("</estratto>")).toUtf8());
    TEstrattoAliquoteImu e(codici.join(u','), Aliquote());
    ASSERT_TRUE(e.ElaboraFileEstratto(file)) << MessaggiMostrati();
    for (int i = 0; i < int(std::size(Casi)); ++i)
        EXPECT_EQ(Righe(codici[i], "A", QStringLiteral("a_aliquota")), QStringList{QString::fromLatin1(Casi[i].Tenuto)})
            << Casi[i].Scritto;
}

// Each municipality is compared and merged as soon as it is read, yet an extract cut short after
// some of them is refused whole: the run stops with the cause and merges none.
TEST_P(TestAliquoteImu, AnExtractCutShortMergesNothing) {
    const qsizetype terzo = Completo.indexOf(QStringLiteral("codicecatasto=\"H501\""));
    ASSERT_GT(terzo, 0);
    ImpostaEstratti(Uno, Completo.left(terzo + 40));
    TEstrattoAliquoteImu e(QStringLiteral("E363,G315,H501"), Aliquote());
    EXPECT_FALSE(e.ElaboraEstratto());
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Estratto aliquote IMU non leggibile"))) << MessaggiMostrati();
    EXPECT_TRUE(RigheTabella(Aliquote(), QStringLiteral("key1")).isEmpty());
}

// A value the load refuses stops the run there: what was merged before it is still reported, and
// the run is not said to be complete.
TEST_P(TestAliquoteImu, ALoadStoppedHalfWayReportsWhatItMerged) {
    QString completo = Completo;
    const qsizetype secondo = completo.indexOf(QStringLiteral("codicecatasto=\"G315\""));
    const qsizetype minimo = completo.indexOf(QStringLiteral("importominimo=\"12\""), secondo);
    completo.replace(minimo, 18, QStringLiteral("importominimo=\"abc\""));
    ImpostaEstratti(Uno, completo);
    TEstrattoAliquoteImu e(QStringLiteral("E363,G315"), Aliquote());
    EXPECT_FALSE(e.ElaboraEstratto());
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("CaricaFileXML"))) << MessaggiMostrati();
    EXPECT_FALSE(DialogoMostrato(QStringLiteral("completato"))) << MessaggiMostrati();
    EXPECT_EQ(Righe(QStringLiteral("E363"), "A", QStringLiteral("a_codaliq")).size(), 10) << MessaggiMostrati();
    EXPECT_TRUE(Righe(QStringLiteral("G315"), "C", QStringLiteral("key1")).isEmpty());
    EXPECT_TRUE(Testo(e).contains(QStringLiteral("Comune aggiunto: ") + E363)) << Testo(e).toStdString();
    EXPECT_TRUE(QFile::exists(e.FilePdfReport()));
}

// A rates table of an older layout, without a column the extract feeds: the load names the
// column and merges nothing.
TEST_P(TestAliquoteImu, AColumnTheTableLacksIsNamed) {
    ASSERT_TRUE(EseguiSQL(QStringLiteral("alter table ") + Aliquote() + QStringLiteral(" drop column a_ridaliq")));
    TEstrattoAliquoteImu e(QStringLiteral("E363"), Aliquote());
    EXPECT_FALSE(e.ElaboraEstratto());
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("a_ridaliq"))) << MessaggiMostrati();
    EXPECT_TRUE(RigheTabella(Aliquote(), QStringLiteral("key1")).isEmpty());
}

// A rates table that cannot be opened stops the run before the merge, the cause said; the
// extract's read, begun beside the tables' load, ends with the run.
TEST_P(TestAliquoteImu, ARatesTableThatCannotBeOpenedStopsTheRun) {
    ASSERT_TRUE(EseguiSQL(QStringLiteral("drop table ") + Aliquote()));
    TEstrattoAliquoteImu e(QStringLiteral("E363"), Aliquote());
    EXPECT_FALSE(e.ElaboraEstratto());
    EXPECT_TRUE(DialogoMostrato(Aliquote())) << MessaggiMostrati();
    EXPECT_FALSE(DialogoMostrato(QStringLiteral("completato"))) << MessaggiMostrati();
}

// Bad codes are never sent: they are named in the report, or in the message when none is left.
TEST_P(TestAliquoteImu, OnlyWellFormedCodesAreRequested) {
    EXPECT_TRUE(AggiornaAliquoteImu({QStringLiteral("E363'--"), QStringLiteral("e363")}));
    EXPECT_TRUE(Server.RichiesteRicevute().empty());
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Codici comune non validi: E363'--, e363"))) << MessaggiMostrati();

    RisponditoreTest().Azzera();
    TEstrattoAliquoteImu e(QStringLiteral("E363,,e363,"), Aliquote());
    ASSERT_TRUE(e.ElaboraEstratto()) << MessaggiMostrati();
    ASSERT_EQ(Server.RichiesteRicevute().size(), 1u);
    EXPECT_EQ(Parametro(Server.RichiesteRicevute()[0], "Comuni"), QStringLiteral("E363"));
    EXPECT_TRUE(Testo(e).contains(QStringLiteral("Codice comune non valido, non richiesto: e363"))) << Testo(e).toStdString();
}

// A server whose certificate chains to a CA that no system trusts is refused before anything is
// sent, unless the settings name that CA.
TEST_P(TestAliquoteImu, AnUntrustedCertificateIsRefused) {
    TServerHttpsTest https(RispostaSoap(QStringLiteral("EstrattoXmlAliquoteImu"), Uno));
    if (!https.Disponibile())
        GTEST_SKIP() << https.Errore().toStdString();
    Imposta("Indirizzo", https.Url(QStringLiteral("/WS.asmx")));
    const QString file = Cartella.Percorso(QStringLiteral("uno.xml"));
    EXPECT_FALSE(ScaricaFileXML(file, LeggiImpostazioniAliquoteImu(), QStringLiteral("2025"), {}, QStringLiteral("E363"), nullptr));
    EXPECT_EQ(https.Richieste(), 0);
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("ScaricaFileXML"))) << MessaggiMostrati();

    Imposta("FileCA", https.FileCA());
    RisponditoreTest().Azzera();
    EXPECT_TRUE(ScaricaFileXML(file, LeggiImpostazioniAliquoteImu(), QStringLiteral("2025"), {}, QStringLiteral("E363"), nullptr))
        << MessaggiMostrati();
    EXPECT_EQ(https.Richieste(), 1);
    EXPECT_EQ(LeggiFileTest(file), Uno.toUtf8().replace("\n", "\r\n"));
}

// Another workstation running the update holds its lock: this one waits; given up, it asks the
// service nothing; once the other lets the lock go, the update runs.
TEST_P(TestAliquoteImu, ASecondWorkstationWaitsForTheUpdate) {
    TLockPeer altra({Parametri().Server, Parametri().Username, Parametri().Password, NomeDatabase()},
                    QStringLiteral("utenteA"), QStringLiteral("pcA"), Cartella.Percorso(QStringLiteral("semaforo.txt")));
    ASSERT_EQ(altra.Comando(QStringLiteral("init")), 1);
    const QString lock = QString::fromLatin1(LockAggiornaAliquotaImu).toUpper();
    ASSERT_EQ(altra.Comando(QStringLiteral("start tbl ") + lock + QStringLiteral(" Aggiornamento")), lrPreso);

    EXPECT_FALSE(AggiornaAliquoteImu({QStringLiteral("E363")}));
    EXPECT_TRUE(Server.RichiesteRicevute().empty());
    EXPECT_TRUE(Righe(QStringLiteral("E363"), "C", QStringLiteral("key1")).isEmpty());

    RisponditoreTest().AccodaAttesa<TTentativiLock>([&](TTentativiLock& t) {
        t.EseguiTentativo();
        EXPECT_FALSE(t.Ottenuto());
        EXPECT_EQ(altra.Comando(QStringLiteral("end tbl ") + lock), 1);
        t.EseguiTentativo();
        EXPECT_TRUE(t.Ottenuto());
    });
    EXPECT_TRUE(AggiornaAliquoteImu({QStringLiteral("E363")})) << MessaggiMostrati();
    EXPECT_EQ(Server.RichiesteRicevute().size(), 1u);
    EXPECT_EQ(Righe(QStringLiteral("E363"), "C", QStringLiteral("key1")), QStringList{QStringLiteral("E363")});
}

ZOV_SU_ENTRAMBI_I_MOTORI(TestAliquoteImu);
