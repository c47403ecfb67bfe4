#include "telematic/ServiziTelematico.h"

#include "program/Y317Servizi.h"
#include "telematic/LibPdfDaTelematico.h"

void RegistraServiziTelematico() {
    TServiziProgramma& s = ServiziProgramma();
    s.MaxModello = [](const QString& CodFisc, const QString& Estensione, int& Moduli) {
        Moduli = MaxModello(CodFisc, Estensione);
        return true;
    };
    s.GeneraPdfDaTelematico = [](const QString& CodFisc, const QString& Layout, const QString& ModelloPdf,
                                 const QString& NomeUscita, const QString& Produttore, int Modulo) {
        GeneraPdfDaTelematico(CodFisc, Layout, ModelloPdf, NomeUscita, Produttore, Modulo);
        return true;
    };
    s.ImpostaContatorePagine = [](int Pagina) {
        ContatorePagine = Pagina;
        return true;
    };
}
