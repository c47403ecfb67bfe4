#include "program/Y317Servizi.h"

#include "framework/LibEccezioni.h"
#include "shell/LibComandi.h"

namespace {

TServiziProgramma ServiziAssenti() {
    TServiziProgramma s;
    PerOgniServizioProgramma(s, [](auto& Voce, const char*, const TServizioAssente& Sostituto) { Voce = Sostituto; });
    return s;
}

// The name and the stand-in of the entry at that address of the table in use.
bool TrovaServizio(const void* Voce, QString& Nome, TServizioAssente& Sostituto) {
    bool trovato = false;
    PerOgniServizioProgramma(ServiziProgramma(), [&](auto& v, const char* n, const TServizioAssente& s) {
        if (!trovato && static_cast<const void*>(&v) == Voce) {
            trovato = true;
            Nome = QString::fromLatin1(n);
            Sostituto = s;
        }
    });
    return trovato;
}

} // namespace

bool TServizioAssente::Esegui() const {
    if (Descrizione.isEmpty())
        return true;
    FunzioneNonDisponibile(Descrizione);
    return false;
}

TServiziProgramma& ServiziProgramma() {
    static TServiziProgramma servizi = ServiziAssenti();
    return servizi;
}

void RipristinaServiziProgramma() {
    ServiziProgramma() = ServiziAssenti();
}

QString NomeServizioProgramma(const void* Voce) {
    QString nome;
    TServizioAssente sostituto;
    TrovaServizio(Voce, nome, sostituto);
    return nome;
}

bool ServizioNonImpostato(const void* Voce) {
    // An entry emptied by mistake is a function missing all the same: the user is told, whatever
    // its stand-in would have answered.
    QString nome;
    TServizioAssente sostituto;
    TrovaServizio(Voce, nome, sostituto);
    FunzioneNonDisponibile(sostituto.Descrizione.isEmpty() ? nome : sostituto.Descrizione);
    return false;
}

void SegnalaEccezioneServizio(const void* Voce) {
    try {
        throw;
    } catch (const EAbort&) {
        throw;
    } catch (...) {
        SegnalaEccezione(NomeServizioProgramma(Voce));
    }
}
