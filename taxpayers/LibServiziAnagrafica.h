#pragma once

// Puts the registry's windows into the slots through which the lower layers reach them (the
// taxpayer panel's calculator, the mask engine's code prompts). Run once at the product's start.
void RegistraServiziAnagrafica();
