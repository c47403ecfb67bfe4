#pragma once

// Puts the registry's windows into the slots through which the lower layers reach them (the
// taxpayer panel's calculator, the mask engine's code prompts, the common menu's rebuild of the
// compilation status). Run once at the product's start.
void RegistraServiziAnagrafica();
