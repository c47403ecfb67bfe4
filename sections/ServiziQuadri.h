#pragma once

// Puts the section modules' open and recompute entries into the program module's routine table,
// and the average VAT rate calculator behind the button of field 1115. Run once at the product's
// start, before Start().
void RegistraServiziQuadri();
