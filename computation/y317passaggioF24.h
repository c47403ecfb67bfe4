#pragma once

// "Passaggio F24": every amount the return leaves to pay and every credit it lets the taxpayer
// use is handed to the person's F24 archive, one entry per amount, from the saved rows of the
// Debiti section, of RR, RW and RX, while a log window shows what was passed. Running it again
// replaces the earlier entries of the same tax types: each group of tax types is passed whole,
// the one that applies with the amount and the others with 0.

class TLogForm;

// The hand-over of the current return into Log. False when a section could not be read: the
// hand-over stops there, after a red line naming the table.
bool PassaggioF24(TLogForm* Log);

// The command: nothing without a current return; otherwise the hand-over in the log window, then
// the recalculation of the F24 debts. False when the hand-over or the recalculation failed.
bool EseguiPassaggioF24();
