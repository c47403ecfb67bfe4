// The table through which the program module reaches the subsystems above it: what each entry
// does before its subsystem fills it, and how a call through the table meets an empty or a
// throwing entry.

#include "framework/LibEccezioni.h"
#include "program/Y317Servizi.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <type_traits>

namespace {

template <typename... P> bool ChiamaConValoriVuoti(const std::function<bool(P...)>& Voce) {
    return Voce(std::decay_t<P>{}...);
}

QStringList TestiMostrati() {
    QStringList r;
    for (const TRichiestaDialogo& d : RisponditoreTest().Dialoghi())
        r << d.Testo;
    return r;
}

class TestServiziProgramma : public testing::Test {
protected:
    void SetUp() override { RisponditoreTest().Azzera(); }
    void TearDown() override { RipristinaServiziProgramma(); }
};

} // namespace

// Openers, commands and prints say that they are missing and fail; recomputations, take-overs and
// imports have nothing to do and succeed without a word.
TEST_F(TestServiziProgramma, OgniVoceNonRegistrataDiceCheNonEDisponibileOppureNonHaNullaDaFare) {
    int assenti = 0, senzaLavoro = 0;
    PerOgniServizioProgramma(ServiziProgramma(), [&](auto& Voce, const char* Nome, const TServizioAssente& Sostituto) {
        SCOPED_TRACE(Nome);
        RisponditoreTest().Azzera();
        EXPECT_FALSE(ServizioDisponibile(Voce));
        const bool esito = ChiamaConValoriVuoti(Voce);
        if (Sostituto.Descrizione.isEmpty()) {
            ++senzaLavoro;
            EXPECT_TRUE(esito);
            EXPECT_TRUE(TestiMostrati().isEmpty());
        } else {
            ++assenti;
            EXPECT_FALSE(esito);
            ASSERT_EQ(TestiMostrati().size(), 1);
            EXPECT_TRUE(TestiMostrati()[0].startsWith(Sostituto.Descrizione + QStringLiteral(": funzione non disponibile")))
                << TestiMostrati()[0].toStdString();
        }
    });
    EXPECT_GT(assenti, 0);
    EXPECT_GT(senzaLavoro, 0);

    // The check of the property procedure lets the start go on.
    EXPECT_TRUE(ServiziProgramma().VerificaVersioneGestioneImmobili());
    RisponditoreTest().Azzera();
    EXPECT_FALSE(ServiziProgramma().ApriQuadroRN());
    EXPECT_EQ(TestiMostrati().value(0).left(36), QStringLiteral("Quadro RN: funzione non disponibile "));
}

TEST_F(TestServiziProgramma, UnaVoceRegistrataEDisponibileFinoAlRipristino) {
    QStringList chiamate;
    ServiziProgramma().RicalcolaSeImmobiliVariati = [&](const QString& CodFisc) {
        chiamate << CodFisc;
        return false;
    };
    EXPECT_TRUE(ServizioDisponibile(ServiziProgramma().RicalcolaSeImmobiliVariati));
    EXPECT_FALSE(ServizioDisponibile(ServiziProgramma().RicalcolaQuadroRN));
    EXPECT_FALSE(EseguiServizio(&TServiziProgramma::RicalcolaSeImmobiliVariati, QStringLiteral("RSS_2")));
    EXPECT_EQ(chiamate, QStringList{QStringLiteral("RSS_2")});

    RipristinaServiziProgramma();
    EXPECT_FALSE(ServizioDisponibile(ServiziProgramma().RicalcolaSeImmobiliVariati));
    EXPECT_TRUE(EseguiServizio(&TServiziProgramma::RicalcolaSeImmobiliVariati, QStringLiteral("RSS_2")));
    EXPECT_EQ(chiamate.size(), 1);
}

// An entry emptied by mistake is missing all the same, also one whose stand-in has nothing to do;
// an entry that throws is reported under its name and counts as failed; a stop the user asked
// for goes on unwinding.
TEST_F(TestServiziProgramma, VoceVuotaOEccezioneSonoSegnalateEFalliscono) {
    ServiziProgramma().RicalcolaQuadroRN = nullptr;
    EXPECT_FALSE(ServizioDisponibile(ServiziProgramma().RicalcolaQuadroRN));
    EXPECT_FALSE(EseguiServizio(&TServiziProgramma::RicalcolaQuadroRN));
    ASSERT_EQ(TestiMostrati().size(), 1);
    EXPECT_TRUE(TestiMostrati()[0].startsWith(QStringLiteral("RicalcolaQuadroRN: funzione non disponibile")));

    RisponditoreTest().Azzera();
    ServiziProgramma().EseguiPassaggioF24 = []() -> bool { throw Exception(QStringLiteral("archivio F24 guasto")); };
    EXPECT_FALSE(EseguiServizio(&TServiziProgramma::EseguiPassaggioF24));
    ASSERT_FALSE(RisponditoreTest().Dialoghi().empty());
    const TRichiestaDialogo& d = RisponditoreTest().Dialoghi().back();
    const QString segnalato = d.Testo + d.Dettagli;
    EXPECT_TRUE(segnalato.contains(QStringLiteral("archivio F24 guasto")));
    EXPECT_TRUE(segnalato.contains(QStringLiteral("EseguiPassaggioF24")));

    ServiziProgramma().ApriQuadroRE = []() -> bool { throw EAbort(); };
    EXPECT_THROW(EseguiServizio(&TServiziProgramma::ApriQuadroRE), EAbort);
}
