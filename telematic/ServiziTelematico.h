#pragma once

// Puts the model print's page filling from the supply records into the program module's routine
// table, and the telematic commands of the common menu and the sending product's installation into
// the shell's. Run once at the product's start, before Start().
void RegistraServiziTelematico();
