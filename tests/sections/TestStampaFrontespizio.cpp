// The frontispiece page of the model print: a return whose registry card, other data and
// frontispiece are typed in their masks, printed through the real writer and page layer; every
// item of the frontispiece is read back from the PDF in its field. On both engines.

#include "database/sessione/LibDB.h"
#include "database/sessione/LibDBValori.h"
#include "documents/LibPrnPDFForm.h"
#include "documents/ServiziDocumenti.h"
#include "framework/LibUtils.h"
#include "masks/LibMaskFormCampi.h"
#include "platform/IniFile.h"
#include "program/Y317Servizi.h"
#include "program/y317selezionemodelli.h"
#include "sections/QuadroFrontespizio.h"
#include "taxpayers/LibMaskAnagrafica.h"
#include "telematic/ServiziTelematico.h"
#include "tests/support/PdfTest.h"
#include "tests/support/PercorsiBuild.h"
#include "tests/support/QuadriTest.h"
#include "tests/support/VistaMaskFormTest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

const QString Intermediario = QStringLiteral("BNCLGU70A01F205B");
const QString Rappresentante = QStringLiteral("VRDGPP60A01F205T");

class TestStampaFrontespizio : public TQuadriTest {
protected:
    void Prepara() override {
        ASSERT_NO_FATAL_FAILURE(TQuadriTest::Prepara());
        // The general tables the masks look the municipalities and surcharges up in.
        for (const char* t : {"tbgen_cfdati15", "tbgen_2014_addizionali2014", "tbgen_2025_addiz2024", "tbgen_regioni"})
            ASSERT_NO_FATAL_FAILURE(CaricaTabellaSpedita(QLatin1String(t)));
        ASSERT_NO_FATAL_FAILURE(InserisciScheda(Intermediario, {{"cogn_rag_s", "BIANCHI"}, {"nome", "LUIGI"}}));
        ASSERT_NO_FATAL_FAILURE(InserisciScheda(Rappresentante, {{"cogn_rag_s", "VERDI"}, {"nome", "GIUSEPPE"}}));
        // The shipped page and its layout, as the file tables would hand them over.
        const QString Modello = QFileInfo(EseguibileProgramma()).path() + QStringLiteral("/model/");
        for (const char* f : {"ZOV-2025-copertina.DPD", "ZOV-2025-copertina.pdf", "ZOV-2025-copertina.ini"})
            ASSERT_TRUE(QFile::copy(Modello + QLatin1String(f), PrgConf.Dirs.Temp + QLatin1String(f))) << f;
        PrgConf.Dirs.Documenti = PrgConf.Dirs.Temp + QStringLiteral("documenti/");
        QDir().mkpath(PrgConf.Dirs.Documenti);
        RegistraServiziDocumenti();
        RegistraServiziTelematico();
        RisponditoreTest().Azzera();
    }
    void Riordina() override {
        ModelliSelezionati.clear();
        TQuadriTest::Riordina();
    }
    static bool Apri(bool (*Apertura)(), TVistaMaskFormTest::TCopione Copione) {
        TVistaMaskFormTest::Accoda(std::move(Copione));
        return Apertura();
    }
};

ZOV_SU_ENTRAMBI_I_MOTORI(TestStampaFrontespizio);

TEST_P(TestStampaFrontespizio, OgniVoceDelFrontespizioNelSuoCampo) {
    // The card: birth data from the code, contacts, the residence.
    ASSERT_TRUE(Apri(ApriMaskAnagraficaUnica99, [](TMaskForm& F, TVistaMaskFormTest& V) {
        ASSERT_TRUE(V.Digita(caNome, QStringLiteral("MARIO")));
        V.Esci();
        ASSERT_TRUE(V.Digita(108, QStringLiteral("02-1234567")));
        ASSERT_TRUE(V.Digita(109, QStringLiteral("333.1234567")));
        ASSERT_TRUE(V.Digita(116, QStringLiteral("mario.rossi@example.it")));
        ASSERT_TRUE(V.Digita(caCodComune, QStringLiteral("F205")));
        V.Esci();
        ASSERT_TRUE(V.Digita(caComuneResidenza, QStringLiteral("MILANO")));
        ASSERT_TRUE(V.Digita(caProvResidenza, QStringLiteral("MI")));
        V.Esci();
        ASSERT_TRUE(V.Digita(caTipoVia1, QStringLiteral("VIA")));
        ASSERT_TRUE(V.Digita(caVia1, QStringLiteral("ROMA")));
        ASSERT_TRUE(V.Digita(caCivico1, QStringLiteral("1")));
        V.Esci();
        EXPECT_TRUE(F.SalvaMaschera(false, true)) << MessaggiMostrati();
    }));
    // The other data: the tax domicile of the balance and of the advance.
    ASSERT_TRUE(Apri(ApriMaskAnagraficaAltro, [](TMaskForm& F, TVistaMaskFormTest& V) {
        ASSERT_TRUE(V.Digita(316, QStringLiteral("F205")));
        V.Esci();
        ASSERT_TRUE(V.Digita(318, QStringLiteral("B157")));
        V.Esci();
        EXPECT_TRUE(F.SalvaMaschera(false, true)) << MessaggiMostrati();
    }));
    // The frontispiece: the residence's change, the marital status of a represented person, the
    // intermediary's box; a status text that says RC is filled ticks its box in the mask, but the
    // print, like the supply, ticks only the sections the return holds rows of.
    ASSERT_TRUE(UpdateValoreCampo(Tabella(3), QStringLiteral("key1"), Reale, {QStringLiteral("statosq")},
                                  QVariantList{QVariant(QString(QString(6, u'V') + u'C' + QString(92, u'V')))}));
    ASSERT_TRUE(Apri(ApriMascheraFrontespizio, [](TMaskForm& F, TVistaMaskFormTest& V) {
        const std::pair<int, QString> Campi[] = {
            {105, QStringLiteral("01/02/2025")}, {130, Rappresentante},           {131, QStringLiteral("2")},
            {109, QStringLiteral("6")},          {137, Intermediario},            {139, QStringLiteral("10/06/2025")},
            {140, QStringLiteral("1")},          {194, QStringLiteral("X")}};
        for (const auto& [IdMask, Testo] : Campi) {
            ASSERT_TRUE(V.Digita(IdMask, Testo)) << IdMask;
            V.Esci();
        }
        // The signatures the mask offers to fill.
        RisponditoreTest().AccodaRisultato(RispostaSi);
        EXPECT_TRUE(F.SalvaMaschera(false, true)) << MessaggiMostrati();
    }));
    RisponditoreTest().Azzera();

    ModelliSelezionati = QStringLiteral("FR#");
    InitPdfTotale();
    StampaModelliCorrente();
    DonePdfTotale(false);
    const QString Pdf = PrgConf.Dirs.Documenti + Reale + QStringLiteral("-ZOV-2025.PDF");
    ASSERT_TRUE(QFileInfo::exists(Pdf)) << MessaggiMostrati();
    const QList<TParolaPdf> Parole = ParolePdf(Pdf);
    if (Parole.isEmpty())
        GTEST_SKIP() << "pdftotext non installato";
    const TIniFile Coordinate(PrgConf.Dirs.Temp + QStringLiteral("ZOV-2025-copertina.ini"));
    ASSERT_EQ(Coordinate.Sezioni().size(), 1u);
    const auto Campo = [&](const char* Nome) {
        const QStringList m = Coordinate.Sezioni()[0].ReadString(QLatin1String(Nome)).split(u';');
        if (m.size() < 4)
            return QStringLiteral("(campo assente)");
        return TestoNelRiquadro(Parole, 1, QRectF(StrToFloatDef(m[0], 0), StrToFloatDef(m[1], 0), StrToFloatDef(m[2], 0),
                                                  StrToFloatDef(m[3], 0)));
    };
    const std::pair<const char*, QString> Attesi[] = {
        {"CODICE_FISCALE", Reale},
        {"COGNOME", QStringLiteral("ROSSI")},
        {"NOME", QStringLiteral("MARIO")},
        {"SESSO", QStringLiteral("M")},
        {"DATA_NASCITA", QStringLiteral("12 03 1945")},
        {"COMUNE_NASCITA", QStringLiteral("MILANO")},
        {"PROV_NASCITA", QStringLiteral("MI")},
        {"STATO_CIVILE", QStringLiteral("6")},
        {"TELEFONO", QStringLiteral("021234567")},
        {"CELLULARE", QStringLiteral("3331234567")},
        {"EMAIL", QStringLiteral("mario.rossi@example.it")},
        {"RES_COMUNE", QStringLiteral("MILANO")},
        {"RES_PROV", QStringLiteral("MI")},
        {"RES_CODICE_COMUNE", QStringLiteral("F205")},
        {"RES_TIPOLOGIA", QStringLiteral("VIA")},
        {"RES_INDIRIZZO", QStringLiteral("ROMA")},
        {"RES_CIVICO", QStringLiteral("1")},
        {"RES_DATA_VARIAZIONE", QStringLiteral("01 02 2025")},
        {"DOM_CODICE", QStringLiteral("F205")},
        {"DOM_AC_CODICE", QStringLiteral("B157")},
        {"RAP_CF", Rappresentante},
        {"RAP_CARICA", QStringLiteral("02")},
        {"RAP_COGNOME", QStringLiteral("VERDI")},
        {"INT_CF", Intermediario},
        {"INT_IMPEGNO", QStringLiteral("1")},
        {"INT_DATA", QStringLiteral("10 06 2025")},
        {"INT_FIRMA", QStringLiteral("X")},
        {"QC_RC", QString()},
        {"QC_RA", QString()},
    };
    for (const auto& [Nome, Valore] : Attesi)
        EXPECT_EQ(Campo(Nome), Valore) << Nome;
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
}

} // namespace
