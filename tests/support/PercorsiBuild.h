#pragma once

#include <QString>

// Where the build found the sources, the public data sets and the programs the tests start. They
// are compiled into one small generated file rather than passed as compile definitions: a path in
// the flags of every test would make each clone in another folder miss the compiler cache.

// The source tree, without a trailing slash.
QString CartellaSorgenti();
// A path inside the source tree; Relativo starts with "/".
QString PercorsoSorgenti(const char* Relativo);
// The public data sets beside the project; empty when the build did not find them.
QString CartellaDatiPubblici();
// The second workstation's program and the program itself, as built.
QString EseguibileLockPeer();
QString EseguibileProgramma();
// The stand-in for the desktop program ZuzodaZE.
QString EseguibileFakeZuzodaZE();
// The build's program that turns a layout into a base page (zov_pagine_base).
QString EseguibilePagineBase();
// The library that stops a process it is loaded into right after a chosen operation (Fermata.cpp).
QString LibreriaFermata();
