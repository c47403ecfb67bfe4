#pragma once

// The routines of the subsystems above the program module (computation, sections, telematic
// file, imports, property data, documents) that the event hook, the dispatcher, the commands and
// the recalculation chain call. Those libraries sit above this one, so the module reaches them
// through this table, which each of them fills at start in a Registra... routine of its own that
// the program block runs before Start().
//
// An entry nobody has filled yet keeps its stand-in: an opener, a command or a print says
// "<its description>: funzione non disponibile" and answers false (a failure the user was told
// about); a recomputation, a take-over or an import has nothing to do without its subsystem and
// answers true. Every entry answers true on success and false on a failure it has reported.

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

struct TServiziProgramma {
    // Sections, opened in their window on the current return.
    std::function<bool()> ApriMascheraFrontespizio;
    std::function<bool()> ApriMascheraFamiliari;
    std::function<bool()> ApriMascheraPerdite;
    std::function<bool()> ApriMascheraPrevidenzaComplementare;
    std::function<bool()> ApriMascheraTerreni;
    std::function<bool()> ApriMascheraFabbricati;
    std::function<bool()> ApriQuadroAC;
    std::function<bool()> ApriQuadroACDettaglio;
    std::function<bool()> ApriQuadroCE;
    std::function<bool()> ApriQuadroCP;
    std::function<bool()> ApriQuadroCR;
    std::function<bool()> ApriQuadroDebiti;
    std::function<bool()> ApriQuadroDI;
    std::function<bool()> ApriQuadroFC;
    std::function<bool()> ApriQuadroLM;
    std::function<bool()> ApriQuadroNR;
    std::function<bool()> ApriQuadroRC;
    std::function<bool()> ApriQuadroRD;
    std::function<bool()> ApriQuadroRE;
    std::function<bool()> ApriQuadroRF;
    std::function<bool()> ApriQuadroRG;
    std::function<bool()> ApriQuadroRH;
    std::function<bool()> ApriQuadroRHSez2;
    std::function<bool()> ApriQuadroRHSez3;
    std::function<bool()> ApriQuadroRL;
    std::function<bool()> ApriQuadroRM;
    std::function<bool()> ApriQuadroRN;
    std::function<bool()> ApriQuadroRNAcconti;
    std::function<bool()> ApriQuadroRP;
    std::function<bool()> ApriQuadroRPSezIII;
    std::function<bool()> ApriQuadroRPSezIV;
    std::function<bool()> ApriQuadroRQ;
    std::function<bool()> ApriQuadroRRSez1;
    std::function<bool()> ApriQuadroRRSez2;
    std::function<bool()> ApriQuadroRS;
    std::function<bool()> ApriQuadroRT;
    std::function<bool()> ApriQuadroRU;
    std::function<bool()> ApriQuadroRV;
    std::function<bool()> ApriQuadroRW;
    std::function<bool()> ApriQuadroRX;
    std::function<bool()> ApriQuadroTR;
    std::function<bool()> ApriQuadroVO;

    // Sections recomputed without a window on the current return.
    std::function<bool()> RicalcolaMascheraTerreni;
    std::function<bool()> RicalcolaMascheraFabbricati;
    std::function<bool()> RicalcolaQuadroRN;
    std::function<bool()> RicalcolaQuadroRV;
    std::function<bool()> RicalcolaQuadroRX;
    std::function<bool()> RicalcolaQuadroDebiti;
    std::function<bool()> RicalcolaMascheraFrontespizio;
    // Section RP recomputed with the five RN amounts its limits depend on: the land income, a
    // second land amount, the total income, a fourth RN amount and the gross tax.
    std::function<bool(double A, double B, double C, double D, double E)> RicalcolaQuadroRP;
    std::function<bool()> RicalcolaQuadroRPSezIII;
    std::function<bool()> RicalcolaMascheraFamiliari;
    // The IRPEF quotas of the land and building rows, and the exempt quotas of the RC rows.
    std::function<bool()> RicalcolaTerreniIrpef;
    std::function<bool()> RicalcolaFabbricatiIrpef;
    std::function<bool()> RicalcoloQuotaEsenteRC;
    // A section of the current return whose values a path other than its window wrote (an import,
    // a take-over, a copy, a batch), computed as its window's save computes it: its rows on a hidden
    // mask, then what the save does beside them. True with nothing done for a section none of the
    // libraries computes. Each library that owns sections puts its own in front of the entry it
    // finds, handing on the others.
    std::function<bool(int IdRes)> CalcolaQuadroScritto;
    // The sections whose computed rows the computation of IdRes reads (the losses of previous years
    // read the incomes of RE, RF, RG, RH, RD and LM), into Letti: a path that computes several
    // sections computes those first, as the user saves them before the section that reads them.
    // Nothing for a section that reads none. Each library that owns sections answers for its own.
    std::function<bool(int IdRes, QList<int>& Letti)> QuadriLettiDalCalcolo;
    // The property-tax recomputation of the buildings of the return CodFisc, when their mark
    // says they changed.
    std::function<bool(const QString& CodFisc)> RicalcolaSeImmobiliVariati;
    // The sections of the current return CodFisc whose frontispiece box differs from what their
    // data tick, by the names the user knows them by, into Discordanti; false when the return
    // could not be read (reported).
    std::function<bool(const QString& CodFisc, QStringList& Discordanti)> CaselleQuadriDiscordanti;

    // Take-overs and imports.
    std::function<bool()> TrascoOneriAnnoPrecedente;
    // Writes the rent-contract references of the current return's building rows back into the
    // buildings table, RighePerModello rows to a page of the printed model.
    std::function<bool(int RighePerModello)> ScrivoRiferimentoAffitto;
    // The months of the tax year in which the holder of the code was 21 or older ("0", "01" to
    // "12"), for the dependants carried over from the previous year.
    std::function<bool(const QString& CodiceFiscale, QString& Mesi)> CalcolaMesiOltre21Anni;
    std::function<bool(int IdRes)> Riallineodati;
    std::function<bool()> KRipresaAsciiImportazioneFromContabilita;
    std::function<bool()> ImportazioneFromContabilita;
    // The land parcels of the return CodFisc whose IMU cannot be computed from their kind ("Tipo
    // terreno"), a line each naming the parcel and why, into Terreni; false when they could not be
    // read (reported). What an import says after writing parcels.
    std::function<bool(const QString& CodFisc, QStringList& Terreni)> TerreniSenzaTipoImu;
    // Whether the property procedure's tables are of the version this program needs.
    std::function<bool()> VerificaVersioneGestioneImmobili;
    // Builds the temporary table of the current return's land (Tipo 0) or buildings (Tipo 1).
    std::function<bool(int Tipo, const QString& NomeTabella)> GeneraTabellaImmobiliIrpef;
    // The Campione d'Italia abatement of the income category Codice ("1" to "13") of the current
    // return, into Abbattimento (left as it is when the computation is absent).
    std::function<bool(const QString& Codice, double& Abbattimento)> AbbattimentoReddito;
    // The part of the credit of tax code CodiceTributo of year Anno already used in the F24 forms
    // of the taxpayer Key1 (paid forms and uses outside the archive), into Importo.
    std::function<bool(const QString& Key1, const QString& CodiceTributo, int Anno, double& Importo)>
        RipresaTributoF24;
    // The hidden command 19.
    std::function<bool()> RideterminaRataRPIIIA;

    // Hand-over, telematic file and prints.
    std::function<bool()> EseguiPassaggioF24;
    std::function<bool()> createlematicoDV;
    std::function<bool()> createlematicoupf;
    std::function<bool()> createlematicoupf_solo_rw;
    std::function<bool()> verificatramitetelematicoupf;
    // At start: the supply runs of this machine that ended between registering their file and
    // naming it, settled and said.
    std::function<bool()> SistemaFornitureInterrotte;
    std::function<bool()> ApriStampaModelloQuote;

    // The telematic writer in its print target, for the model print: created with the codes of
    // the chosen sections, run on one return (which leaves the return's scratch files; false when
    // the return cannot be printed, its cause said), freed.
    std::function<bool(const QString& StringaElaborazione)> CreaTelematicoStampa;
    std::function<bool(const QString& Key, bool Checked, bool DocuWare)> GeneraTelematicoupf;
    std::function<bool()> DeallocaTelematicoStampa;
    // The pages filled from those scratch files: the number of modules of a return (the highest
    // module among the items of the file of Estensione), one page of a layout, and the number of
    // the last page of the run.
    std::function<bool(const QString& CodFisc, const QString& Estensione, int& Moduli)> MaxModello;
    std::function<bool(const QString& CodFisc, const QString& Layout, const QString& ModelloPdf,
                       const QString& NomeUscita, const QString& Produttore, int Modulo)>
        GeneraPdfDaTelematico;
    std::function<bool(int Pagina)> ImpostaContatorePagine;

    // The page-by-page filling of base PDF pages, in its calling order: one document started,
    // pages loaded, written, saved, and the document finished by merging them; around a batch of
    // documents a collection that lists what was produced.
    std::function<bool(const QString& Nome, const QString& Prefisso, const QString& Suffisso, bool Archivia,
                       quint8 DocuWare, QString& NomeFileOutput)>
        FastInizializzaPdf;
    std::function<bool(const QString& NomeFileBase, const QString& Produttore, int Copia, bool Verificata)>
        fastInitpagepdf;
    std::function<bool(const QString& Campo, const QString& Valore, bool Spaziato, quint8 Allineamento,
                       int Dimensione, bool Adatta, quint8 OpzioniBox)>
        FastScrivodatopdf;
    std::function<bool(const QString& NomeFileOutput, int Pagina, bool Escludi)> FastDonePagePdf;
    std::function<bool(const QString& NomeFileOutput, const QString& DatiAnagrafici)> FastGeneraMostraPdf;
    std::function<bool()> InitPdfTotale;
    std::function<bool(bool Mostra)> DonePdfTotale;
};

// The stand-in of an entry not filled yet: with a description it says "<Descrizione>: funzione
// non disponibile" and answers false; without one it answers true.
struct TServizioAssente {
    QString Descrizione;
    template <typename... A> bool operator()(A&&...) const { return Esegui(); }
    bool Esegui() const;
};

// Calls Visita(entry, its name, its stand-in) for every entry, in declaration order.
template <typename T, typename F> void PerOgniServizioProgramma(T& Servizi, F&& Visita) {
    const auto apri = [&](auto& Voce, const char* Nome, const char* Descrizione) {
        Visita(Voce, Nome, TServizioAssente{QString::fromUtf8(Descrizione)});
    };
    const auto calcola = [&](auto& Voce, const char* Nome) { Visita(Voce, Nome, TServizioAssente{}); };
    apri(Servizi.ApriMascheraFrontespizio, "ApriMascheraFrontespizio", "Frontespizio");
    apri(Servizi.ApriMascheraFamiliari, "ApriMascheraFamiliari", "Familiari a carico");
    apri(Servizi.ApriMascheraPerdite, "ApriMascheraPerdite", "Perdite pregresse");
    apri(Servizi.ApriMascheraPrevidenzaComplementare, "ApriMascheraPrevidenzaComplementare",
         "Previdenza complementare");
    apri(Servizi.ApriMascheraTerreni, "ApriMascheraTerreni", "Terreni");
    apri(Servizi.ApriMascheraFabbricati, "ApriMascheraFabbricati", "Fabbricati");
    apri(Servizi.ApriQuadroAC, "ApriQuadroAC", "Quadro AC");
    apri(Servizi.ApriQuadroACDettaglio, "ApriQuadroACDettaglio", "Quadro AC dettaglio");
    apri(Servizi.ApriQuadroCE, "ApriQuadroCE", "Quadro CE");
    apri(Servizi.ApriQuadroCP, "ApriQuadroCP", "Quadro CP");
    apri(Servizi.ApriQuadroCR, "ApriQuadroCR", "Quadro CR");
    apri(Servizi.ApriQuadroDebiti, "ApriQuadroDebiti", "Debiti");
    apri(Servizi.ApriQuadroDI, "ApriQuadroDI", "Quadro DI");
    apri(Servizi.ApriQuadroFC, "ApriQuadroFC", "Quadro FC");
    apri(Servizi.ApriQuadroLM, "ApriQuadroLM", "Quadro LM");
    apri(Servizi.ApriQuadroNR, "ApriQuadroNR", "Quadro NR");
    apri(Servizi.ApriQuadroRC, "ApriQuadroRC", "Quadro RC");
    apri(Servizi.ApriQuadroRD, "ApriQuadroRD", "Quadro RD");
    apri(Servizi.ApriQuadroRE, "ApriQuadroRE", "Quadro RE");
    apri(Servizi.ApriQuadroRF, "ApriQuadroRF", "Quadro RF");
    apri(Servizi.ApriQuadroRG, "ApriQuadroRG", "Quadro RG");
    apri(Servizi.ApriQuadroRH, "ApriQuadroRH", "Quadro RH");
    apri(Servizi.ApriQuadroRHSez2, "ApriQuadroRHSez2", "Quadro RH sezione II");
    apri(Servizi.ApriQuadroRHSez3, "ApriQuadroRHSez3", "Quadro RH sezione III");
    apri(Servizi.ApriQuadroRL, "ApriQuadroRL", "Quadro RL");
    apri(Servizi.ApriQuadroRM, "ApriQuadroRM", "Quadro RM");
    apri(Servizi.ApriQuadroRN, "ApriQuadroRN", "Quadro RN");
    apri(Servizi.ApriQuadroRNAcconti, "ApriQuadroRNAcconti", "Quadro RN acconti");
    apri(Servizi.ApriQuadroRP, "ApriQuadroRP", "Quadro RP");
    apri(Servizi.ApriQuadroRPSezIII, "ApriQuadroRPSezIII", "Quadro RP sezione III");
    apri(Servizi.ApriQuadroRPSezIV, "ApriQuadroRPSezIV", "Quadro RP sezione IV");
    apri(Servizi.ApriQuadroRQ, "ApriQuadroRQ", "Quadro RQ");
    apri(Servizi.ApriQuadroRRSez1, "ApriQuadroRRSez1", "Quadro RR sezione I");
    apri(Servizi.ApriQuadroRRSez2, "ApriQuadroRRSez2", "Quadro RR sezioni II e III");
    apri(Servizi.ApriQuadroRS, "ApriQuadroRS", "Quadro RS");
    apri(Servizi.ApriQuadroRT, "ApriQuadroRT", "Quadro RT");
    apri(Servizi.ApriQuadroRU, "ApriQuadroRU", "Quadro RU");
    apri(Servizi.ApriQuadroRV, "ApriQuadroRV", "Quadro RV");
    apri(Servizi.ApriQuadroRW, "ApriQuadroRW", "Quadro RW");
    apri(Servizi.ApriQuadroRX, "ApriQuadroRX", "Quadro RX");
    apri(Servizi.ApriQuadroTR, "ApriQuadroTR", "Quadro TR");
    apri(Servizi.ApriQuadroVO, "ApriQuadroVO", "Quadro VO");
    calcola(Servizi.RicalcolaMascheraTerreni, "RicalcolaMascheraTerreni");
    calcola(Servizi.RicalcolaMascheraFabbricati, "RicalcolaMascheraFabbricati");
    calcola(Servizi.RicalcolaQuadroRN, "RicalcolaQuadroRN");
    calcola(Servizi.RicalcolaQuadroRV, "RicalcolaQuadroRV");
    calcola(Servizi.RicalcolaQuadroRX, "RicalcolaQuadroRX");
    calcola(Servizi.RicalcolaQuadroDebiti, "RicalcolaQuadroDebiti");
    calcola(Servizi.RicalcolaMascheraFrontespizio, "RicalcolaMascheraFrontespizio");
    calcola(Servizi.RicalcolaQuadroRP, "RicalcolaQuadroRP");
    calcola(Servizi.RicalcolaQuadroRPSezIII, "RicalcolaQuadroRPSezIII");
    calcola(Servizi.RicalcolaMascheraFamiliari, "RicalcolaMascheraFamiliari");
    calcola(Servizi.RicalcolaTerreniIrpef, "RicalcolaTerreniIrpef");
    calcola(Servizi.RicalcolaFabbricatiIrpef, "RicalcolaFabbricatiIrpef");
    calcola(Servizi.RicalcoloQuotaEsenteRC, "RicalcoloQuotaEsenteRC");
    calcola(Servizi.CalcolaQuadroScritto, "CalcolaQuadroScritto");
    calcola(Servizi.QuadriLettiDalCalcolo, "QuadriLettiDalCalcolo");
    calcola(Servizi.RicalcolaSeImmobiliVariati, "RicalcolaSeImmobiliVariati");
    calcola(Servizi.CaselleQuadriDiscordanti, "CaselleQuadriDiscordanti");
    calcola(Servizi.TrascoOneriAnnoPrecedente, "TrascoOneriAnnoPrecedente");
    calcola(Servizi.ScrivoRiferimentoAffitto, "ScrivoRiferimentoAffitto");
    apri(Servizi.CalcolaMesiOltre21Anni, "CalcolaMesiOltre21Anni", "Mesi oltre i 21 anni");
    calcola(Servizi.Riallineodati, "Riallineodati");
    calcola(Servizi.KRipresaAsciiImportazioneFromContabilita, "KRipresaAsciiImportazioneFromContabilita");
    calcola(Servizi.ImportazioneFromContabilita, "ImportazioneFromContabilita");
    calcola(Servizi.TerreniSenzaTipoImu, "TerreniSenzaTipoImu");
    calcola(Servizi.VerificaVersioneGestioneImmobili, "VerificaVersioneGestioneImmobili");
    apri(Servizi.GeneraTabellaImmobiliIrpef, "GeneraTabellaImmobiliIrpef", "Elenco immobili IRPEF");
    calcola(Servizi.AbbattimentoReddito, "AbbattimentoReddito");
    apri(Servizi.RipresaTributoF24, "RipresaTributoF24", "Ripresa utilizzo credito");
    apri(Servizi.RideterminaRataRPIIIA, "RideterminaRataRPIIIA", "Rideterminazione rata RP III-A");
    apri(Servizi.EseguiPassaggioF24, "EseguiPassaggioF24", "Passaggio F24");
    apri(Servizi.createlematicoDV, "createlematicoDV", "Creazione telematico senza interfaccia");
    apri(Servizi.createlematicoupf, "createlematicoupf", "Generazione telematico");
    apri(Servizi.createlematicoupf_solo_rw, "createlematicoupf_solo_rw", "Telematico SOLO RW");
    apri(Servizi.verificatramitetelematicoupf, "verificatramitetelematicoupf", "Controllo Entratel");
    calcola(Servizi.SistemaFornitureInterrotte, "SistemaFornitureInterrotte");
    apri(Servizi.ApriStampaModelloQuote, "ApriStampaModelloQuote", "Prospetto quote Imp.Fam.");
    apri(Servizi.CreaTelematicoStampa, "CreaTelematicoStampa", "Stampa modelli");
    apri(Servizi.GeneraTelematicoupf, "GeneraTelematicoupf", "Stampa modelli");
    apri(Servizi.DeallocaTelematicoStampa, "DeallocaTelematicoStampa", "Stampa modelli");
    apri(Servizi.MaxModello, "MaxModello", "Stampa modelli");
    apri(Servizi.GeneraPdfDaTelematico, "GeneraPdfDaTelematico", "Stampa modelli");
    apri(Servizi.ImpostaContatorePagine, "ImpostaContatorePagine", "Stampa modelli");
    apri(Servizi.FastInizializzaPdf, "FastInizializzaPdf", "Stampa PDF");
    apri(Servizi.fastInitpagepdf, "fastInitpagepdf", "Stampa PDF");
    apri(Servizi.FastScrivodatopdf, "FastScrivodatopdf", "Stampa PDF");
    apri(Servizi.FastDonePagePdf, "FastDonePagePdf", "Stampa PDF");
    apri(Servizi.FastGeneraMostraPdf, "FastGeneraMostraPdf", "Stampa PDF");
    apri(Servizi.InitPdfTotale, "InitPdfTotale", "Stampa PDF");
    apri(Servizi.DonePdfTotale, "DonePdfTotale", "Stampa PDF");
}

// The table in use; every entry is set (to its stand-in until its subsystem fills it).
TServiziProgramma& ServiziProgramma();
// Puts every stand-in back (tests and shutdown).
void RipristinaServiziProgramma();

// An entry filled by its subsystem: set, and not its stand-in.
template <typename F> bool ServizioDisponibile(const std::function<F>& Voce) {
    return Voce && !Voce.template target<TServizioAssente>();
}

// The name of an entry of ServiziProgramma() ("" for anything else).
QString NomeServizioProgramma(const void* Voce);

// What EseguiServizio does when the entry is empty, or raised an exception.
bool ServizioNonImpostato(const void* Voce);
void SegnalaEccezioneServizio(const void* Voce);

// Calls the entry of ServiziProgramma() with the arguments. An entry left empty says it is not
// available; an exception it raises is reported under its name. Both answer false. A run the
// user stopped (EAbort) goes on unwinding.
template <typename... P, typename... A>
bool EseguiServizio(std::function<bool(P...)> TServiziProgramma::*Voce, A&&... Argomenti) {
    const std::function<bool(P...)>& voce = ServiziProgramma().*Voce;
    // A copy: the entry may be replaced while it runs (a registration from inside a window).
    const std::function<bool(P...)> f = voce;
    if (!f)
        return ServizioNonImpostato(&voce);
    try {
        return f(std::forward<A>(Argomenti)...);
    } catch (...) {
        SegnalaEccezioneServizio(&voce);
        return false;
    }
}
