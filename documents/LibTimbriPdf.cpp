/*
 * Stamps producer details, print date or protocol, and an unverified notice on the pages of a PDF
 * already open in the engine. The three functions are independent; each does nothing without an
 * engine and reports its own exceptions, so a failed stamp does not throw into the caller's
 * printing. They leave the last page selected.
 */
#include "documents/LibTimbriPdf.h"

#include "database/definizioni/LibResUtils.h"
#include "database/sessione/LibDB.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibEccezioni.h"
#include "framework/LibGlobals.h"
#include "framework/LibUtils.h"
#include "platform/Ambiente.h"
#include "platform/TiPelkQuickPDF.h"
#include "shell/LibStatoQuadri.h"

#include <cmath>

namespace {

// Font numbers as AddStandardFont takes them; SelectFont instead wants the number that call
// returns.
constexpr int CourierGrassettoTimbri = 1;
constexpr int Helvetica = 4;

// Draws the text on every page of the selected document in Helvetica 6.
void SuOgniPagina(TiPelkQuickPDF* Engine, double Left, double Top, double Angolo, const QString& Testo) {
    // Added once, then selected on each page by the returned number.
    const int Font = Engine->AddStandardFont(Helvetica);
    for (int p = 1, n = Engine->PageCount(); p <= n; ++p) {
        Engine->SelectPage(p);
        Engine->SelectFont(Font);
        Engine->SetTextSize(6);
        Engine->DrawRotatedText(Left, Top, Angolo, Testo);
    }
}

// The protocol stored on the current return's frontispiece row (the return's own key, so that a
// further return of the same person shows its own); false when the row cannot be read.
bool LeggiProtocollo(QString& Protocollo) {
    const QString Tabella = GetNomeTabellaDaIdRes(IdResFrontespizio);
    if (Tabella.isEmpty())
        return false;
    TQueryAperta q(EseguiQuery(SQLSelect({QStringLiteral("key99")}) + SQLFrom(Tabella) +
                               SQLWhere(SQLConfrontoStr(QStringLiteral("key1"), 0, PrgConf.CurrDich.CodFiscEsteso))));
    // A failed query answers false, unlike a missing row, which answers true with an empty
    // protocol. StampaDataProtocolloPdf treats the two differently.
    if (!q)
        return false;
    Protocollo = q->IsEmpty() ? QString()
                              : GetValoreCampo(q, 1, QStringLiteral("key99"), QString(), true, varString).toString().trimmed();
    return true;
}

} // namespace

void StampaProduttorePdf(TiPelkQuickPDF* Engine, const QString& Produttore) {
    try {
        if (!Engine)
            return;
        QString Testo = Produttore;
        // Under a different RootBase the text passed in is ignored and the company, address and
        // city of the configuration are printed. The comparison ignores case.
        if (PrgConf.AppInfo.RootBase.compare(QStringLiteral("Quorvane/"), Qt::CaseInsensitive) != 0) {
            const TPrgConfCopyright& c = PrgConf.Copyright;
            Testo = c.Azienda + u' ' + c.Indirizzo + u' ' + c.Citta;
        }
        SuOgniPagina(Engine, 13, 450, 90, Testo);
    } catch (...) {
        SegnalaEccezione(QStringLiteral("StampaProduttorePdf"));
    }
}

void StampaDataProtocolloPdf(TiPelkQuickPDF* Engine) {
    try {
        if (!Engine)
            return;
        QString Testo;
        if (PrgConf.Impostazioni.Globale.StampaDataSuPdf)
            Testo = QStringLiteral("data/ora di stampa: ") + FormatoDataOra(Adesso());
        if (PrgConf.ProtocolloEntratel.StampaProtocollo) {
            QString Protocollo;
            // The protocol takes the place of the date. If it was read but is empty, the date goes
            // too and nothing is stamped; if it could not be read, the date line stays.
            if (LeggiProtocollo(Protocollo))
                Testo = Protocollo.isEmpty() ? QString() : QStringLiteral("Protocollo Entratel: ") + Protocollo;
        }
        if (!Testo.isEmpty())
            SuOgniPagina(Engine, 13, 830, 0, Testo);
    } catch (...) {
        SegnalaEccezione(QStringLiteral("StampaDataProtocolloPdf"));
    }
}

void StampaDichiarazioneNonVerificata(TiPelkQuickPDF* Engine) {
    try {
        if (!Engine)
            return;
        const int Grassetto = Engine->AddStandardFont(CourierGrassettoTimbri);
        const QString Nota = QStringLiteral("NOTA: Per eliminare la dicitura \"Dichiarazione non verificata\" spuntare "
                                            "la casella \"Verificata\" della dichiarazione");
        for (int p = 1, n = Engine->PageCount(); p <= n; ++p) {
            Engine->SelectPage(p);
            // Size and font are noted for each page and put back at its end, so that text drawn
            // later keeps its look. Text mode and colour are not saved: they end as 0 and black.
            const double Dimensione = Engine->GetTextSize();
            const int Font = Engine->SelectedFont();
            // Positions the large text from the page height: 841.89 rounds to 842, Base is 817 and
            // the text starts at 667. The note below uses a fixed position.
            const double Base = std::round(Engine->PageHeight()) - 25;
            Engine->SelectFont(Grassetto);
            Engine->SetTextSize(45);
            Engine->SetTextMode(1);
            Engine->SetTextColor(1, 0, 0);
            Engine->DrawRotatedText(40, Base - 150, 45, QStringLiteral("Dichiarazione non verificata"));
            // Mode 1 is for the large text only; the small note is drawn in mode 0, still in red.
            Engine->SetTextMode(0);
            Engine->SetTextSize(8);
            Engine->DrawText(5, 20, Nota);
            Engine->SetTextColor(0, 0, 0);
            Engine->SetTextSize(Dimensione);
            // With 0 there is no earlier font to return to, and the bold one stays selected.
            if (Font)
                Engine->SelectFont(Font);
        }
    } catch (...) {
        SegnalaEccezione(QStringLiteral("StampaDichiarazioneNonVerificata"));
    }
}
