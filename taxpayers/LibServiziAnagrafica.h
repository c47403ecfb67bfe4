#pragma once

// Puts the registry's windows into the slots through which the lower layers reach them (the
// taxpayer panel's calculator and registry masks, the mask engine's code prompts and registry
// card, the common menu's registry commands and its rebuild of the compilation status, the
// maintenance of a taxpayer's code and of the element numbers). Run once
// at the product's start.
void RegistraServiziAnagrafica();
