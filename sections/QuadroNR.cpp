/*
 * Supplies the rules of the NR mask and hands them to the section framework in one descriptor.
 * Entering the position or relationship field loads its code list, a click that leaves a mark in
 * one field of an exclusive pair blanks the other, and the two years are checked before the save.
 * The click handling looks up partners through CompagnoNR, which reads the same table that
 * CoppieEsclusiveNR exposes, so a pair is changed in one place.
 */
#include "sections/QuadroNR.h"

#include "framework/LibUtilsMessaggi.h"
#include "masks/LibMaskFormCampi.h"
#include "sections/ElenchiCodici.h"
#include "sections/LibModuloQuadro.h"

#include <array>

namespace LocaliQuadroNR {
using namespace CampoNR;

namespace {

// The four named pairs, then every odd field from 129 to 167 with the next one.
constexpr auto Coppie = [] {
    std::array<std::pair<int, int>, 24> c{{{107, 108}, {110, 111}, {115, 116}, {120, 121}}};
    // Fills slots 4 to 23: i = 0 gives 129 and 130, i = 19 gives 167 and 168. Array size and loop
    // count go together, since a spare slot would hold the pair 0, 0.
    for (int i = 0; i < 20; ++i)
        c[4 + i] = {129 + 2 * i, 130 + 2 * i};
    return c;
}();

constexpr TCodiceElenco Posizioni[] = {
    {"1", "Se il soggetto esercita l’opzione in veste di contribuente principale"},
    {"2", "Se il soggetto intende confermare o modificare l’opzione esercitata da un altro contribuente principale, "
          "che lo ha incluso tra i propri familiari"},
};

constexpr TCodiceElenco Parentele[] = {
    {"1", "Coniuge"},          {"2", "Figlio"},          {"3", "Altro discendente"}, {"4", "Genitore"},
    {"5", "Altro ascendente"}, {"6", "Suocero/a"},       {"7", "Fratello/sorella"},  {"8", "Genero/nuora"},
};

constexpr int PrimoCampo = 103;
constexpr int UltimoCampo = 170;

int GestioneCampo(int IdMask, int, TFaseCampo Fase) {
    if (IdMask < PrimoCampo || IdMask > UltimoCampo)
        return 0;
    if (Fase == fcIngresso) {
        if (IdMask == Posizione)
            CaricaElencoCodici(IdMask, Posizioni);
        else if (IdMask == Parentela)
            CaricaElencoCodici(IdMask, Parentele);
    } else if (Fase == fcClick) {
        // Marking one of a pair clears the other; clearing it leaves the other as it was.
        const int compagno = CompagnoNR(IdMask);
        if (compagno && !GetMaskString(IdMask).trimmed().isEmpty())
            SetMaskString(compagno, QString());
    }
    return 0;
}

// A year filled below its minimum; a text that is no whole number counts as 0, and so is refused.
bool AnnoNonValido(int IdMask, int Minimo) {
    const QString testo = GetMaskString(IdMask).trimmed();
    // A blank year passes, so neither year is mandatory here. With the minimum 2018, "2017" is
    // refused and "2018" accepted.
    return !testo.isEmpty() && testo.toInt() < Minimo;
}

int ControlloSalvataggio() {
    const struct {
        int IdMask, Minimo;
        const char* Messaggio;
    } controlli[] = {
        {PrimoAnno, PrimoAnnoMinimo, "Rigo NR1 - Primo anno di esercizio opzione non corretto"},
        {AnnoResidenza, AnnoResidenzaMinimo, "Rigo NR1 - Anno di acquisizione della residenza non corretto"},
    };
    // Stops at the first wrong year, so one message appears at a time and the focus lands on the
    // field it speaks of.
    for (const auto& c : controlli) {
        if (AnnoNonValido(c.IdMask, c.Minimo)) {
            ViewMessaggioStr(QString::fromUtf8(c.Messaggio), {}, mtError);
            SetFocusMaskObj(c.IdMask);
            return 2;
        }
    }
    return 0;
}

TDescrittoreQuadro CreaQuadroNR() {
    TDescrittoreQuadro q;
    q.IdRes = IdResNR;
    q.Varianti = {{QStringLiteral("ZOV"), QStringLiteral("18.2.27"), {}, 12}};
    q.NumeroDispatcher = 124;
    q.Routine.GestioneCampo = GestioneCampo;
    q.Routine.ControlloSalvataggio = ControlloSalvataggio;
    return q;
}

} // namespace
} // namespace LocaliQuadroNR

std::span<const std::pair<int, int>> CoppieEsclusiveNR() {
    using namespace LocaliQuadroNR;
    return Coppie;
}

int CompagnoNR(int IdMask) {
    using namespace LocaliQuadroNR;
    // Works both ways: 107 gives 108 and 108 gives 107, while 109 gives 0. The first match ends
    // the search, so a field may belong to one pair at most.
    for (const auto& [a, b] : Coppie) {
        if (IdMask == a)
            return b;
        if (IdMask == b)
            return a;
    }
    return 0;
}

const TDescrittoreQuadro& QuadroNR() {
    using namespace LocaliQuadroNR;
    static const TDescrittoreQuadro quadro = CreaQuadroNR();
    return quadro;
}

bool ApriQuadroNR() {
    return ApriQuadro(QuadroNR());
}
