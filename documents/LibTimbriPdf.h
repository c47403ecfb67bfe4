#pragma once

// The stamps every printed page carries: the producer line along the left margin, the print
// date or the Entratel protocol at the bottom, and the warning of a return not yet verified. Each
// stamps every page of the engine's selected document; positions are from the top-left corner.

#include <QString>

class TiPelkQuickPDF;

// The caller's text, or, on an installation under another root folder, its own company name,
// address and town; Helvetica 6, turned upwards at left 13, top 450.
void StampaProduttorePdf(TiPelkQuickPDF* Engine, const QString& Produttore);
// "data/ora di stampa: " and the time when the setting asks for it; the current return's Entratel
// protocol instead when that setting is on (no line when it has none).
void StampaDataProtocolloPdf(TiPelkQuickPDF* Engine);
void StampaDichiarazioneNonVerificata(TiPelkQuickPDF* Engine);
