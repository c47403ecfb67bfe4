#pragma once

// The F24 archive's test bed: the computation's test bed with the clock fixed at 15/06/2025 and
// the shipped tax-code table loaded. The F24 program that issues and pays forms is not here: the
// tests insert its forms and usages themselves.

#include "computation/EF24Nomi.h"
#include "platform/Ambiente.h"
#include "tests/support/CalcoloTest.h"

class TF24Test : public TCalcoloTest {
protected:
    void Prepara() override {
        ASSERT_NO_FATAL_FAILURE(TCalcoloTest::Prepara());
        FissaAdesso(QDateTime(QDate(2025, 6, 15), QTime(10, 30)));
        ASSERT_NO_FATAL_FAILURE(CaricaTabellaSpedita(QStringLiteral("tbgen_f24_codici_tributo")));
        RisponditoreTest().Azzera();
    }
    void Riordina() override {
        FissaAdesso(std::nullopt);
        NomiF24Correnti = {};
        TCalcoloTest::Riordina();
    }
};
