#pragma once

// The land parcels' test bed: the sections' one with the property archive's tables (this year's
// land, buildings and IMU rates, last year's land and buildings) and the property data's routines
// in the program's table. Header only: the support library sits below the property layer, which
// the land tests link themselves.

#include "computation/ServiziCalcolo.h"
#include "database/sessione/LibDB.h"
#include "database/sessione/LibDBValori.h"
#include "imu/ServiziImu.h"
#include "imu/iciterreni.h"
#include "program/Y317Prg.h"
#include "tests/support/QuadriTest.h"
#include "tests/support/VistaMaskFormTest.h"

class TTerreniTest : public TQuadriTest {
protected:
    void Prepara() override {
        ASSERT_NO_FATAL_FAILURE(TQuadriTest::Prepara());
        ASSERT_TRUE(InstallaTabelleImmobili()) << MessaggiMostrati();
        // The program's table as the program fills it: the check of a changed main home belongs
        // to the computation, the masks it recomputes to the property data.
        RegistraServiziCalcolo();
        RegistraServiziImu();
    }

    static QString Terreni() { return Tabella(IdResTerreni); }
    // Adds element Elemento of the return Key1 to this year's land table, or to Tabella.
    static void Terreno(const QString& Key1, int Elemento, const TValori& Valori, const QString& Tabella = Terreni()) {
        Inserisci(Tabella, TValori{{QStringLiteral("key1"), Key1}, {QStringLiteral("key2"), QString::number(Elemento)}} +
                               Valori);
    }
    // Column Colonna of element Elemento of Key1 (null without the row).
    static QVariant Valore(const QString& Key1, int Elemento, const QString& Colonna) {
        return SQLGetValoreCampo(Terreni(), {QStringLiteral("key1"), QStringLiteral("key2")}, {Key1, Elemento}, Colonna,
                                 QVariant());
    }
    // The land mask on the current return, playing the script.
    static bool Apri(TVistaMaskFormTest::TCopione Copione) {
        TVistaMaskFormTest::Accoda(std::move(Copione));
        return ApriMascheraTerreni();
    }
    // The texts of the messages and questions shown, in order.
    static QStringList Testi() {
        QStringList t;
        for (const auto& d : RisponditoreTest().Dialoghi())
            t << d.Testo;
        return t;
    }
};
