#pragma once

// The property data's entries in the program module's routine table (the land and buildings
// masks, their recomputation, and the buildings' after a main home changed), and the routines of
// the IMU rates that the property masks' buttons call: the rates editor and the rates update.
// An empty slot makes a button say "<what>: funzione non disponibile" and do nothing else.

#include <QString>
#include <QStringList>
#include <functional>

struct TServiziImu {
    // The rates editor on the municipality's rows.
    std::function<bool(const QString& CodiceComune)> OpenAliquoteImuForm;
    // The rates of the municipalities taken again from the rates service.
    std::function<bool(const QStringList& Comuni)> AggiornaAliquoteImu;
};

TServiziImu& ServiziImu();

// Says that the routine of the slot Voce is not available.
void ServizioImuNonDisponibile(const void* Voce);

// Calls the slot with the arguments; an empty slot says it is not available. False when it was
// not available or failed.
template <typename... P, typename... A>
bool EseguiServizioImu(std::function<bool(P...)> TServiziImu::*Voce, A&&... Argomenti) {
    const std::function<bool(P...)> f = ServiziImu().*Voce;
    if (f)
        return f(std::forward<A>(Argomenti)...);
    ServizioImuNonDisponibile(&(ServiziImu().*Voce));
    return false;
}

// Fills the routine table's property entries and the IMU slots built so far (the rates update). Run once at the
// product's start, before Start().
void RegistraServiziImu();
