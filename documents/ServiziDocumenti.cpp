#include "documents/ServiziDocumenti.h"

#include "documents/LibPrnPDFForm.h"
#include "documents/LibRintraccioImmobili.h"
#include "documents/PrnPDFForm.h"
#include "program/Y317Servizi.h"
#include "program/y317squote.h"

void RegistraServiziDocumenti() {
    TServiziProgramma& s = ServiziProgramma();
    s.FastInizializzaPdf = FastInizializzaPdf;
    s.fastInitpagepdf = fastInitpagepdf;
    s.FastScrivodatopdf = FastScrivodatopdf;
    s.FastDonePagePdf = FastDonePagePdf;
    s.FastGeneraMostraPdf = FastGeneraMostraPdf;
    s.InitPdfTotale = InitPdfTotale;
    s.DonePdfTotale = DonePdfTotale;
    // The quota print is the first print on these pages: with them it becomes available.
    s.ApriStampaModelloQuote = ApriStampaModelloQuote;
    // A batch of prints ends in the list of what it produced.
    OpenPrnPDF() = [](const QString& NomeFileLista) { ApriElencoPdf(NomeFileLista); };
    // The property search and the variations list, which the property masks call.
    RegistraServiziRintraccioImmobili();
}
