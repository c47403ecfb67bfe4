#pragma once

// The imports' entries in the routine tables the lower layers call through.

// Fills the routine tables' import entries. Run once at the product's start, before Start().
void RegistraServiziImportazioni();
