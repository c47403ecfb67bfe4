/*
 * Delegates to one registration function per subsystem, so callers need none of the subsystem
 * headers.
 */
#include "app/ServiziSottosistemi.h"

#include "computation/ServiziCalcolo.h"
#include "documents/ServiziDocumenti.h"
#include "imports/ServiziImportazioni.h"
#include "imu/ServiziImu.h"
#include "sections/ServiziQuadri.h"
#include "telematic/ServiziTelematico.h"

// main calls this before Start, so the routines are registered when the product starts.
void RegistraServiziSottosistemi() {
    RegistraServiziCalcolo();
    RegistraServiziQuadri();
    RegistraServiziTelematico();
    RegistraServiziImu();
    RegistraServiziDocumenti();
    RegistraServiziImportazioni();
}
