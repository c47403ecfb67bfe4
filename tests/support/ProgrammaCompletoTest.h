#pragma once

// The running program (ProgrammaTest) with every subsystem registered as the program's own start
// registers them. Header only: the support library sits below the subsystems, which these tests
// link themselves (app).

#include "app/ServiziSottosistemi.h"
#include "program/Y317Servizi.h"
#include "tests/support/ProgrammaAvviatoTest.h"

class ProgrammaCompletoTest : public ProgrammaTest {
protected:
    void SetUp() override {
        RegistraServiziSottosistemi();
        ProgrammaTest::SetUp();
    }
    void TearDown() override {
        ProgrammaTest::TearDown();
        RipristinaServiziProgramma();
    }
};
