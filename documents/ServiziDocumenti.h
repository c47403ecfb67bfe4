#pragma once

// Puts the page-by-page PDF filling, and the prints made on it, into the program module's
// routine table. Run once at the product's start, before Start().
void RegistraServiziDocumenti();
