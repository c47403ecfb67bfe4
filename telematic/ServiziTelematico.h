#pragma once

// Puts the model print's page filling from the supply records into the program module's routine
// table, and the telematic commands of the common menu and the sending product's installation into
// the shell's. Run once at the product's start, before Start().
void RegistraServiziTelematico();
// Undoes RegistraServiziTelematico: the two routine tables as no product filled them, and no element
// writer, so a supply writes only the maps' records.
void RipristinaServiziTelematico();
