/*
 * Reads and writes a taxpayer's note through the generic field functions, finding the table by its
 * definition number and turning exceptions into a report plus an empty or false answer.
 */
#include "shell/LibNoteForm.h"

#include "database/sessione/LibDBValori.h"
#include "database/definizioni/LibResUtils.h"
#include "framework/LibEccezioni.h"

// A failed read gives the same empty text as a missing note; only the report from SegnalaEccezione
// tells them apart.
QString CaricaAppunti(const QString& CodFiscReale) {
    try {
        const QString tabella = GetNomeTabellaDaIdRes(IdResAppunti);
        if (CodFiscReale.isEmpty() || tabella.isEmpty())
            return {};
        return SQLGetValoreCampo(tabella, QStringLiteral("key1"), CodFiscReale, QStringLiteral("descriz"),
                                 QString(), false)
            .toString();
    } catch (...) {
        SegnalaEccezione(QStringLiteral("CaricaAppunti"));
        return {};
    }
}

bool SalvaAppunti(const QString& CodFiscReale, const QString& Testo) {
    const TSalvataggio salvataggio(QStringLiteral("Appunti del contribuente ") + CodFiscReale);
    try {
        const QString tabella = GetNomeTabellaDaIdRes(IdResAppunti);
        if (CodFiscReale.isEmpty() || tabella.isEmpty())
            return false;
        // A text of blanks alone becomes empty through trimmed() and is still passed on for
        // storing.
        return SetValoreCampo(tabella, {QStringLiteral("key1")}, {CodFiscReale}, {QStringLiteral("descriz")},
                              {Testo.trimmed()}, 2);
    } catch (...) {
        SegnalaEccezione(QStringLiteral("SalvaAppunti"));
        return false;
    }
}
