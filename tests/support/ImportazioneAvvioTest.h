#pragma once

// Watches the window of the imports the program makes at start, each time events run: shows it as
// the program shows it to a user and notes what it shows; once Quando holds for it, the user stops
// the import: a click on "Interrompi" answered "Fine", or (Chiusura) a close of the main window.

#include <QObject>
#include <QStringList>
#include <QTimer>
#include <functional>

class TProgressForm;

class TSondaImportazioneAvvio : public QObject {
public:
    TSondaImportazioneAvvio(std::function<bool(const TProgressForm&)> Quando, bool Chiusura);

    // What the window showed: its titles (the file at hand with its count), the highest the bar
    // went, whether "Interrompi" was there, and whether, while it showed, the main window took no
    // command and no modal window kept its close from it.
    QStringList Titoli;
    int BarraMassima = 0;
    bool Interrompi = false;
    bool MainFormBloccata = true;
    // The user stopped the import; the lines of the closing message that followed, in its memo.
    bool Fermato = false;
    QStringList Resoconto;

private:
    void Guarda();

    std::function<bool(const TProgressForm&)> FQuando;
    bool FChiusura;
    QTimer FTimer;
};
