#pragma once

// Puts the computation's routines into the program module's routine table (the IRPEF of land and
// buildings, the RC exempt quotas, the property working tables, the Campione abatement that the
// sections ask for, the Debiti section, the hand-over to F24). Run once at the product's start, before Start().
void RegistraServiziCalcolo();
