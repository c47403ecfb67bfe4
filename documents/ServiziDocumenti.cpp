#include "documents/ServiziDocumenti.h"

#include "documents/LibPrnPDFForm.h"
#include "program/Y317Servizi.h"

void RegistraServiziDocumenti() {
    TServiziProgramma& s = ServiziProgramma();
    s.FastInizializzaPdf = FastInizializzaPdf;
    s.fastInitpagepdf = fastInitpagepdf;
    s.FastScrivodatopdf = FastScrivodatopdf;
    s.FastDonePagePdf = FastDonePagePdf;
    s.FastGeneraMostraPdf = FastGeneraMostraPdf;
    s.InitPdfTotale = InitPdfTotale;
    s.DonePdfTotale = DonePdfTotale;
}
