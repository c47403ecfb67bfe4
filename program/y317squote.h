#pragma once

// The quota prospect of a family business (command 1303): for each chosen return, one page per
// participant listed in section RS, on the base page "ZOV-2025-Quote.pdf".

#include <QString>

// Chooses the returns in the batch window and prints them into one collection of documents, whose
// list opens when the window closed with OK.
bool ApriStampaModelloQuote();
// The batch step on the current return: its document of one page per participant (none without
// participants). Always 0, so that the batch goes on; a failure is reported.
qint32 StampaModelloQuote(const QString& Key, bool Checked, bool DocuWare);
// Fields 1 to 7 of the current page: the holder's name, tax code and tax domicile.
void ScriviIntestazioneQuote();
