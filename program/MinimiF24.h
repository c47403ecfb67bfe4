#pragma once

// The least amount of a debt that is paid with an F24 form, by the minimum kind the hand-over
// names for it: the F24 archive's writer keeps no debt that does not exceed it, and the hand-over's
// log and the summary page of the model print show such a debt as not due, so that neither counts
// what nobody will pay.

#include <QtGlobal>

// Kind 1: a tax of 12,00 € or less is not paid (the municipal surcharge's advance, the flat-rate
// rent tax's advances, RX's balances).
inline constexpr quint8 MinimoDodiciEuro = 1;

// What a debt of the kind must exceed to be paid: 12,00 € for kind 1, 10,33 € for kinds 2 and 3,
// nothing for the others.
inline double SogliaMinimoF24(quint8 TipoMinimo) {
    switch (TipoMinimo) {
    case 1:
        return 12.00;
    case 2:
    case 3:
        return 10.33;
    default:
        return 0;
    }
}

// An amount to pay that the minimum of its kind keeps out.
inline bool NonDovutoF24(double Importo, quint8 TipoMinimo) {
    return Importo > 0 && Importo <= SogliaMinimoF24(TipoMinimo);
}
