#pragma once

// Puts the model print's page filling from the supply records into the program module's routine
// table. Run once at the product's start, before Start().
void RegistraServiziTelematico();
