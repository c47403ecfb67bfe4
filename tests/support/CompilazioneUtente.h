#pragma once

// What a user does in the windows that fill the columns the supply, the prints and the signature
// command read: the office's intermediaries entered in their window and one made active, a return's
// frontispiece filled and saved in its mask, the return marked verified. Through the test's view of
// the masks, so that a mask that writes another column than a reader reads fails the reader's test.
// For the test groups that link the sections and the telematic file.

#include "database/definizioni/LibResUtils.h"
#include "database/sessione/LibDBValori.h"
#include "masks/LibMaskForm.h"
#include "masks/LibMaskFormCampi.h"
#include "masks/LibMaskObjs.h"
#include "platform/Risponditore.h"
#include "sections/QuadroFrontespizio.h"
#include "shell/LibServiziEsterni.h"
#include "shell/LibStatoQuadri.h"
#include "telematic/LibIntermediari.h"
#include "tests/support/TestSupport.h"
#include "tests/support/VistaMaskFormTest.h"

#include <gtest/gtest.h>

namespace compilazione_utente {

// The pick lists of the shell answer Scelta while it lives, then are as they were.
class TGriglieScelgono {
public:
    explicit TGriglieScelgono(const QString& Scelta)
        : FPerTabella(ServiziEsterni().ViewDBGridFormDefWidth),
          FPerSQL(ServiziEsterni().ViewDBGridFormBySQLDefWidth) {
        ServiziEsterni().ViewDBGridFormDefWidth = [Scelta](const TGrigliaSelezione&,
                                                           const QList<QStringList>&, QString& s) {
            s = Scelta;
            return true;
        };
        ServiziEsterni().ViewDBGridFormBySQLDefWidth = [Scelta](const TGrigliaSelezione&, QString& s) {
            s = Scelta;
            return true;
        };
    }
    ~TGriglieScelgono() {
        ServiziEsterni().ViewDBGridFormDefWidth = FPerTabella;
        ServiziEsterni().ViewDBGridFormBySQLDefWidth = FPerSQL;
    }
    TGriglieScelgono(const TGriglieScelgono&) = delete;
    TGriglieScelgono& operator=(const TGriglieScelgono&) = delete;

private:
    decltype(TServiziEsterni::ViewDBGridFormDefWidth) FPerTabella;
    decltype(TServiziEsterni::ViewDBGridFormBySQLDefWidth) FPerSQL;
};

// An intermediary entered in the intermediaries' window (command 9700): its tax code in the
// selector, the supplier type and the surname; true when the window saved it.
inline bool RegistraIntermediario(const QString& Codice, const QString& Tipo, const QString& Cognome) {
    bool Salvato = false;
    TVistaMaskFormTest::Accoda([&](TMaskForm& F, TVistaMaskFormTest& V) {
        V.DigitaSelezione(Codice);
        if (!V.Digita(ciTipoUtente, Tipo) || !V.Digita(101, Cognome))
            return;
        V.Esci();
        Salvato = F.SalvaMaschera(false, true);
    });
    return ApriMascheraIntermediario() && Salvato;
}

// An intermediary of supplier type Tipo. The window offers the types of this model only; another
// type is one that the window of another product sharing the table stored, written here as that
// window leaves it over the row entered in this one.
inline bool RegistraIntermediarioDiTipo(const QString& Codice, const QString& Tipo, const QString& Cognome) {
    const QList<TTipoFornitore> Offerti = TipiFornitore(PrgConf.AppInfo.Sigla);
    bool Offerto = false;
    for (const TTipoFornitore& t : Offerti)
        Offerto |= Tipo == QLatin1String(t.Codice);
    if (!RegistraIntermediario(Codice, Offerto ? Tipo : QString::fromLatin1(Offerti.front().Codice), Cognome))
        return false;
    return Offerto || UpdateValoreCampo(GetNomeTabellaDaIdRes(IdResIntermediari), QStringLiteral("key1"),
                                        Codice, {QStringLiteral("tipo_utent")}, {Tipo});
}

// The intermediary chosen from the pick list "Elenco Intermediari".
inline void AttivaIntermediario(const QString& Codice) {
    const TGriglieScelgono Scelta(Codice);
    SelezionaIntermediario();
}

// The frontispiece as a user fills it.
struct TFrontespizioUtente {
    // Field 137: picked with its button from the intermediaries' table, or typed as it is written
    // here (DallaTabella false). Empty: no intermediary.
    QString Intermediario;
    bool DallaTabella = true;
    QString DataImpegno;   // 139
    QString PredispostaDa; // 140
    // Field 194 ticked.
    bool FirmaIntermediario = false;
    // Other fields typed, in this order.
    QList<std::pair<int, QString>> Campi;
    // The answer to the save's question when a signature is missing ("Vuoi la compilazione
    // automatica delle firme"): Sì signs for both.
    bool FirmeAutomatiche = true;
};

// Opens the frontispiece of the current return (a new one when it has no row), fills it and saves
// it; true when the mask saved it.
inline bool CompilaFrontespizio(const TFrontespizioUtente& Dati) {
    bool Salvato = false;
    TVistaMaskFormTest::Accoda([&](TMaskForm& F, TVistaMaskFormTest& V) {
        const auto Digita = [&V](int IdMask, const QString& Testo) {
            const bool Ok = V.Digita(IdMask, Testo);
            if (!Ok)
                ADD_FAILURE() << "field " << IdMask << " of the frontispiece takes no typing";
            return Ok;
        };
        if (!Dati.Intermediario.isEmpty()) {
            if (Dati.DallaTabella) {
                const TGriglieScelgono Scelta(Dati.Intermediario);
                TMaskObj* Campo = F.TrovaMaskObj(frCodFiscIntermediario);
                if (!V.ImpostaFocus(cmCampo, Campo)) {
                    ADD_FAILURE() << "the intermediary's field of the frontispiece takes no focus";
                    return;
                }
                Campo->HandleOnEditButtonClick(0);
            } else if (!Digita(frCodFiscIntermediario, Dati.Intermediario)) {
                return;
            }
            V.Esci();
        }
        if (!Dati.DataImpegno.isEmpty() && !Digita(frDataImpegno, Dati.DataImpegno))
            return;
        if (!Dati.PredispostaDa.isEmpty() && !Digita(frPredispostaDa, Dati.PredispostaDa))
            return;
        if (Dati.FirmaIntermediario && !Digita(frFirmaIntermediario, QStringLiteral("X")))
            return;
        for (const auto& [IdMask, Testo] : Dati.Campi)
            if (!Digita(IdMask, Testo))
                return;
        V.Esci();
        // The question comes only when a signature is missing.
        if (GetMaskString(frFirmaDichiarante) != u"X" ||
            (!GetMaskString(frCodFiscIntermediario).trimmed().isEmpty() &&
             GetMaskString(frFirmaIntermediario) != u"X"))
            RisponditoreTest().AccodaRisultato(Dati.FirmeAutomatiche ? RispostaSi : RispostaNo);
        Salvato = F.SalvaMaschera(false, true);
    });
    return ApriMascheraFrontespizio() && Salvato;
}

// The current return's frontispiece filled as Dati says and marked verified, as the taxpayer
// panel's "Verificata" box does.
inline bool CompilaEVerifica(const TFrontespizioUtente& Dati) {
    return CompilaFrontespizio(Dati) &&
           SetDichiarazioneVerificata(PrgConf.CurrDich.CodFiscEsteso, true, true);
}

} // namespace compilazione_utente
