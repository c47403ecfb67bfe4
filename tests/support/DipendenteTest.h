#pragma once

// The employee's return that the filing road's tests drive: the sections' test bed on a fixed day,
// with the computation's and the sections' routines in the program's table, the property and F24
// archives, the shipped F24 and surcharge tables, a municipal surcharge for Milan and the
// taxpayer's region and municipalities. Header only: the support library sits below the
// computation and the sections, which these tests link themselves.

#include "computation/ServiziCalcolo.h"
#include "program/Y317Prg.h"
#include "platform/Ambiente.h"
#include "sections/AddizionaleComunale.h"
#include "sections/ServiziQuadri.h"
#include "tests/support/QuadriTest.h"
#include "tests/support/VistaMaskFormTest.h"

#include <QDateTime>
#include <functional>
#include <utility>

class TDipendenteTest : public TQuadriTest {
protected:
    void Prepara() override {
        ASSERT_NO_FATAL_FAILURE(TQuadriTest::Prepara());
        FissaAdesso(QDateTime(QDate(2025, 6, 15), QTime(10, 30)));
        RegistraServiziCalcolo();
        RegistraServiziQuadri();
        ASSERT_TRUE(InstallaTabelleImmobili()) << MessaggiMostrati();
        // The F24 archive the hand-over writes into.
        ASSERT_TRUE(InstallaTabelleF24()) << MessaggiMostrati();
        for (const char* t : {"tbgen_f24_codici_tributo", "tbgen_f24_2025_tdupf", "tbgen_f24_2025_rtupf",
                              "tbgen_2014_addizionali2013", "tbgen_2014_addizionali2014"})
            ASSERT_NO_FATAL_FAILURE(CaricaTabellaSpedita(QLatin1String(t)));
        ASSERT_NO_FATAL_FAILURE(CaricaTabella(QLatin1String(TabellaAddizionaliComunali),
                                              "key1:A:4;key2:A:4;data_pubbl:D;flagmultialiquota:S;aliquota:$;"
                                              "codesenzione:A:4;limiteesenzione:N;limiteterreni:N;flagprimacasa:S\n"
                                              "F205;2024;01/03/2024;0;0,8;0;;;0\n"));
        ASSERT_NO_FATAL_FAILURE(
            InserisciAltriDati(Reale, {{"cod_region", "10"}, {"codcom3112", "F205"}, {"com0101ac", "F205"}}));
    }
    void Riordina() override {
        FissaAdesso(std::nullopt);
        TQuadriTest::Riordina();
    }

    // "Ricalcolo" from the ribbon: the messages it ended with, one after another.
    static QString Ricalcolo() {
        RisponditoreTest().Azzera();
        ExecuteMenuCommand(202);
        return TestiDialoghi().join(QStringLiteral("\n---\n"));
    }
    // "Ricalcolo" from the ribbon, none of its messages saying that something could not be done.
    static void RicalcoloRiuscito() {
        const QString detto = Ricalcolo();
        EXPECT_FALSE(detto.contains(QStringLiteral("Non è stato possibile"))) << detto.toStdString();
    }
    // Opens the section from the tree, plays Copione in it and saves it as the user does.
    static void ApriESalva(int Numero, const std::function<void(TVistaMaskFormTest&)>& Copione = {}) {
        EXPECT_TRUE(ApriESalvaQuadro(Numero, Copione)) << Numero << MessaggiMostrati();
    }
    // RC as typed for the employee of the whole year in Milan: the integrative treatment's code, the
    // withholdings of the surcharges and the municipal advance withheld as given.
    static void DigitaRC(const char* AccontoComunaleTrattenuto) {
        ApriESalva(406, [&](TVistaMaskFormTest& V) {
            const std::pair<int, const char*> Digitati[] = {
                {101, "2"},     {102, "1"},   {103, "32000"}, {115, "365"}, {2132, "2"},
                {1121, "3000"}, {122, "380"}, {123, "150"},   {124, "40"},  {126, AccontoComunaleTrattenuto}};
            for (const auto& [IdMask, Testo] : Digitati) {
                ASSERT_TRUE(V.Digita(IdMask, QLatin1String(Testo))) << IdMask;
                V.Esci();
            }
        });
    }
    // The dependants (a spouse for the whole year), RC with 45 of municipal advance withheld and RP's
    // medical expenses, as typed.
    static void DigitaSezioni() {
        ApriESalva(108, [](TVistaMaskFormTest& V) {
            SetMaskString(103, QStringLiteral("X"));
            ASSERT_TRUE(V.Digita(104, QStringLiteral("BNCLRA50A41F205A")));
            V.Esci();
            ASSERT_TRUE(V.Digita(105, QStringLiteral("12")));
        });
        DigitaRC("45");
        ApriESalva(109, [](TVistaMaskFormTest& V) { ASSERT_TRUE(V.Digita(106, QStringLiteral("1200"))); });
    }
};
