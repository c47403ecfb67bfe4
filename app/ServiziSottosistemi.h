#pragma once

// Fills the program module's routine table with the subsystems above it (computation, sections,
// telematic, property data, documents, imports): the program's start and the tests that drive
// the whole program register the same ones.
void RegistraServiziSottosistemi();
