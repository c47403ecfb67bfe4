#pragma once

// What section RS hands over to the returns of the two family members it names, when the user
// saves it: a participation row in each member's list of participations (RH, IdRes 25) with the
// member's quota, share and withholdings, and the ACE amount in element 1 of the member's own RS.
//
// A member's return is written only when it exists, is not marked verified and no other
// workstation holds it; the members failing one of these are named in one message and left as
// they are. Every write into the members' returns happens in one transaction: every member or
// none. The members the saved element named before this save lose the rows this holder gave them.

// Runs on RS's interactive save, before the engine writes the element: reads the member fields of
// the current mask and the element as stored. The holder's save goes on whatever happens here.
void PassaggioQuadroH();
